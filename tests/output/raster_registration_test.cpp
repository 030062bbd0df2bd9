// Placing a picture from its world file or raster table, and the rectangle helpers.

#include "output/raster_registration.h"
#include "output/raster_tab_export.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvz::test {
namespace {

using namespace output;

TEST(WorldFile, ExtentOfThePicture)
{
    // The lines hold the pixel width, two turning terms, the pixel height, then the left and top
    // coordinates. The sizes after the list are the picture's in pixels.
    const auto r = ReadWorldFile({"1", "0", "0", "-1", "100", "200", ""}, 50, 40);
    ASSERT_TRUE(r);
    // Right is 100 + 1 * 50 = 150 and bottom is 200 - 1 * 40 = 160. The origin is taken as the
    // corner itself, with no half-pixel shift.
    EXPECT_EQ(*r, (engine::Rect{100, 200, 150, 160}));
    // Blank lines anywhere are dropped; values are trimmed of tabs, carriage returns, bells.
    const auto spaced = ReadWorldFile({"", "0.5\r", "\t0", "", "0 ", "-0.25", "10\x07", "", "20"},
                                      100, 80);
    ASSERT_TRUE(spaced);
    // With the blanks gone, 10 + 0.5 * 100 = 60 and 20 - 0.25 * 80 = 0.
    EXPECT_EQ(*spaced, (engine::Rect{10, 20, 60, 0}));
    // A value that is no number, or a missing line, gives no extent.
    EXPECT_FALSE(ReadWorldFile({"1", "0", "0", "-1", "abc", "200"}, 50, 40));
    EXPECT_FALSE(ReadWorldFile({"1", "0", "0", "-1", "100"}, 50, 40));
}

// A round trip: the extent is written as table lines, the lines are parsed into control points,
// and the points are fitted back to a rectangle.
TEST(RasterTable, ControlPointsOfOurOwnTableGiveItsExtentBack)
{
    // The extent is 80 by 60 for 800 by 600 pixels, so a pixel is 0.1 in both directions.
    const engine::Rect b{1234.5, 987.25, 1314.5, 927.25};
    const QStringList lines = RasterTabLines(QStringLiteral("plan.jpg"), b, 800, 600);
    const auto points = ReadRasterTabControlPoints(lines);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 4u);
    EXPECT_EQ((*points)[1].Label, QString::fromUtf8("Точка 2"));
    // The points go round the picture from the top left, so the third is the bottom right corner,
    // at the full pixel size.
    EXPECT_EQ((*points)[2].PixelX, 800);
    EXPECT_EQ((*points)[2].PixelY, 600);
    common::TMapRect rect;
    // Zero means success. The corners of the result are top left, bottom left, top right and
    // bottom right, an order the checks below and the rotation helpers rely on.
    ASSERT_EQ(RasterBoundsFromControlPoints(*points, 800, 600, rect), 0);
    EXPECT_NEAR(RectRotationAngle(rect), 0, 1e-9);
    EXPECT_NEAR(rect[0].X, b.Left, 1e-9);
    EXPECT_NEAR(rect[0].Y, b.Top, 1e-9);
    EXPECT_NEAR(rect[3].X, b.Right, 1e-9);
    EXPECT_NEAR(rect[3].Y, b.Bottom, 1e-9);
    EXPECT_NEAR(rect[1].Y, b.Bottom, 1e-9);
    EXPECT_NEAR(rect[2].X, b.Right, 1e-9);
}

TEST(RasterTable, TurnedControlPointsGiveATurnedRectangle)
{
    // A 100 x 50 picture laid at 2 m a pixel and turned 30° counter-clockwise about (0, 0).
    const double a = 30.0 * M_PI / 180.0;
    // Pixel rows grow downwards and map Y upwards, hence the minus. Pixel (10, 10) becomes (20,
    // -20) and, turned by 30°, about (27.32, -7.32).
    const auto map = [&](double px, double py) {
        const double x = px * 2, y = -py * 2;
        return std::pair{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
    };
    std::vector<mxRastrPoint> pts;
    // Three points off one line are enough to fix the placement. None is a corner, so the corners
    // have to be worked out from the fit.
    for (const auto& [px, py] : {std::pair{10, 10}, std::pair{90, 20}, std::pair{80, 45}}) {
        const auto [x, y] = map(px, py);
        pts.push_back({QString(), x, y, px, py});
    }
    common::TMapRect rect;
    ASSERT_EQ(RasterBoundsFromControlPoints(pts, 100, 50, rect), 0);
    const auto tl = map(0, 0), br = map(100, 50), bl = map(0, 50), tr = map(100, 0);
    EXPECT_NEAR(rect[0].X, tl.first, 1e-6);
    EXPECT_NEAR(rect[0].Y, tl.second, 1e-6);
    EXPECT_NEAR(rect[3].X, br.first, 1e-6);
    EXPECT_NEAR(rect[3].Y, br.second, 1e-6);
    EXPECT_NEAR(rect[1].X, bl.first, 1e-6);
    EXPECT_NEAR(rect[2].Y, tr.second, 1e-6);
    EXPECT_NEAR(RectRotationAngle(rect), 30, 1e-6);
    // Turned back about its centre it is an upright 200 x 100 m rectangle.
    common::TMapRect flat;
    // False turns clockwise, which undoes the counter-clockwise angle the rectangle reports.
    RotateRectAbout(rect, RectCentre(rect), false, RectRotationAngle(rect), flat);
    EXPECT_NEAR(flat[3].X - flat[0].X, 200, 1e-6);
    EXPECT_NEAR(flat[0].Y - flat[3].Y, 100, 1e-6);
}

TEST(RasterTable, TooFewOrFlatControlPoints)
{
    common::TMapRect rect;
    std::vector<mxRastrPoint> two = {{{}, 0, 0, 0, 0}, {{}, 10, 0, 100, 0}};
    // Two points can't fix a placement, which gives code 1.
    EXPECT_EQ(RasterBoundsFromControlPoints(two, 100, 100, rect), 1);
    // These points share pixel row 5, so nothing tells the vertical scale: code 3. The column
    // below shares pixel X 5 and gives code 2.
    std::vector<mxRastrPoint> row = {{{}, 0, 0, 0, 5}, {{}, 10, 0, 100, 5}, {{}, 20, 0, 200, 5}};
    EXPECT_EQ(RasterBoundsFromControlPoints(row, 300, 100, rect), 3);
    std::vector<mxRastrPoint> column = {{{}, 0, 0, 5, 0}, {{}, 0, 10, 5, 100}, {{}, 0, 20, 5, 200}};
    EXPECT_EQ(RasterBoundsFromControlPoints(column, 100, 300, rect), 2);
}

TEST(RasterTable, ValuesThatAreNoPlainNumbersAreRefused)
{
    // The refused forms are a space after the comma, an exponent, a number without a leading digit
    // and a fractional pixel. One such line makes the whole result empty, unlike a table without
    // control points, which gives an empty list.
    for (const char* bad : {"  (10, 20) (0,0) Label \"a\",", "  (1e5,20) (0,0) Label \"a\",",
                            "  (.5,20) (0,0) Label \"a\",", "  (10,20) (0.5,0) Label \"a\","})
        EXPECT_FALSE(ReadRasterTabControlPoints({QString::fromLatin1(bad)})) << bad;
    // Lines without a label or not starting with "(" are no control points.
    const auto none = ReadRasterTabControlPoints({"  File \"x.jpg\"", "x (1,2) (3,4) Label \"a\""});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // The keyword's case does not matter, and negative values are accepted for map and pixel
    // coordinates alike.
    const auto lower = ReadRasterTabControlPoints({"(-1.5,2) (3,-4) label \"Точка\","});
    ASSERT_TRUE(lower);
    ASSERT_EQ(lower->size(), 1u);
    EXPECT_EQ((*lower)[0].Label, QString::fromUtf8("Точка"));
    EXPECT_DOUBLE_EQ((*lower)[0].MapX, -1.5);
    EXPECT_EQ((*lower)[0].PixelY, -4);
}

TEST(RectHelpers, RotationAngleOfTheLeftEdge)
{
    // Only the side edges lean; the bottom edge stays level. An answer of 10 can therefore come
    // only from the sides. The 90 is added because cosine and sine measure from east, not north.
    const auto rectWithLeftEdge = [](double angleFromNorth) {
        common::TMapRect r;
        const double a = (90 + angleFromNorth) * M_PI / 180.0;
        MakeMapPoint(r[1], 0, 0);
        MakeMapPoint(r[0], std::cos(a), std::sin(a));
        MakeMapPoint(r[3], 1, 0);
        MakeMapPoint(r[2], 1 + std::cos(a), std::sin(a));
        return r;
    };
    EXPECT_NEAR(RectRotationAngle(rectWithLeftEdge(10)), 10, 1e-9);  // north-west
    // A lean to the east is reported as 360 - 10, not as a negative angle.
    EXPECT_NEAR(RectRotationAngle(rectWithLeftEdge(-10)), 350, 1e-9); // north-east
    common::TMapPoint p, c, out;
    MakeMapPoint(p, 2, 1);
    MakeMapPoint(c, 1, 1);
    // True is counter-clockwise: (2, 1) about (1, 1) goes to (1, 2). False takes it to (1, 0).
    RotatePointAbout(p, c, true, 90, out);
    EXPECT_NEAR(out.X, 1, 1e-12);
    EXPECT_NEAR(out.Y, 2, 1e-12);
    RotatePointAbout(p, c, false, 90, out);
    EXPECT_NEAR(out.Y, 0, 1e-12);
}

TEST(RasterTabFile, ExactLinesAndBytes)
{
    const QStringList lines =
        RasterTabLines(QString::fromUtf8("план.jpg"), engine::Rect{0, 60, 80, 0}, 800, 600);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[8], QString::fromUtf8("  (80,60) (800,0) Label \"Точка 2\","));
    // The last control point has no comma after it, unlike the three before.
    EXPECT_EQ(lines[10], QString::fromUtf8("  (0,0) (0,600) Label \"Точка 4\""));
    // The text becomes one byte a letter in code page 1251, and CR LF follows each line, the last
    // one included.
    const QByteArray bytes = RasterTabBytes(lines);
    const QByteArray expected =
        QByteArray("!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\n"
                   "Definition Table\r\n  File \"\xef\xeb\xe0\xed.jpg\"\r\n  Type \"RASTER\"\r\n"
                   "  (0,60) (0,0) Label \"\xd2\xee\xf7\xea\xe0 1\",\r\n"
                   "  (80,60) (800,0) Label \"\xd2\xee\xf7\xea\xe0 2\",\r\n"
                   "  (80,0) (800,600) Label \"\xd2\xee\xf7\xea\xe0 3\",\r\n"
                   "  (0,0) (0,600) Label \"\xd2\xee\xf7\xea\xe0 4\"\r\n"
                   "  CoordSys NonEarth Units \"m\"\r\n  Units \"m\"\r\n");
    EXPECT_EQ(bytes, expected);
}

TEST(RasterTabFile, NumbersNeverTakeAnExponent)
{
    EXPECT_EQ(RasterTabNumber(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(RasterTabNumber(-1234567.125), QStringLiteral("-1234567.125"));
    // Common shortest formatting would give 5e-06 here, and the control point reader refuses
    // exponents, so the table could not be read back.
    EXPECT_EQ(RasterTabNumber(0.000005), QStringLiteral("0.000005"));
    EXPECT_EQ(RasterTabNumber(2e15), QStringLiteral("2000000000000000"));
    // What the table holds reads back as control points.
    const QStringList lines =
        RasterTabLines(QStringLiteral("a.tif"), engine::Rect{0.000001, 1e16, 5, -0.00002}, 10, 10);
    const auto points = ReadRasterTabControlPoints(lines);
    ASSERT_TRUE(points);
    EXPECT_EQ(points->size(), 4u);
}

} // namespace
} // namespace kvz::test
