/*
 * Draws pens, brushes and vector symbols, and the samples built on them, into small white images
 * and judges the result by its pixels. Render makes a picture, CountNotWhite and HasColour measure
 * it, and ExpectAllDistinct compares a whole set keyed by number. Three of the catalogue tests
 * also write their set as a sheet to the test output, which no check reads. The sample tests pass
 * a MapInfoStyle through the draw functions and look at colours, amounts of ink and equality of
 * pictures.
 */
#include "stylesync/mapinfo_catalogue.h"
#include "stylesync/mapinfo_painter.h"
#include "stylesync/mapinfo_style.h"

#include "tests/support/test_support.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace stylesync;

namespace {

QImage Render(QSize size, const std::function<void(QPainter&)>& draw)
{
    // RGB32 pixels are fully opaque, so they compare directly with qRgb values, whose alpha is 255
    // too.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p);
    return image;
}

// Counts any shade other than pure white, so the pale edge pixels of smoothed shapes are ink as
// well. Compare two counts rather than rely on an exact one, unless the area is blank or solid.
int CountNotWhite(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

// The match is exact: a colour that appears just as a blend at an edge is not found, so the shape
// needs at least one pixel of the pure colour.
bool HasColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Every picture of the set differs from every other one; the first pair that does not is
// named.
void ExpectAllDistinct(const std::map<int, QImage>& pictures, const char* what)
{
    // b starts one past a, so a pair is compared once and no picture is compared with itself.
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_NE(a->second, b->second)
                << what << " " << a->first << " and " << b->first << " look the same";
}

// A picture sheet for a person to look at: every entry with its number.
void SaveSheet(const std::map<int, QImage>& pictures, int columns, const QString& name)
{
    // The first picture sets the cell size, so the map must not be empty and the pictures should
    // share one size. The 30 extra pixels of width hold the number, the 6 of height leave 3 above
    // and 3 below.
    const QSize cell = pictures.begin()->second.size() + QSize(30, 6);
    // Rounds up so that a last, partly filled row still fits: 68 pictures in 8 columns give (68 +
    // 7) / 8 = 9 rows.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    QImage sheet(cell.width() * columns, cell.height() * rows, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int i = 0;
    for (const auto& [number, picture] : pictures) {
        const QPoint at((i % columns) * cell.width(), (i / columns) * cell.height());
        p.drawText(QRect(at, QSize(28, cell.height())), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(number));
        p.drawImage(at + QPoint(30, 3), picture);
        ++i;
    }
    sheet.save(kvz::test::outputPath(name));
}

} // namespace

TEST(MapInfoCatalogue, EveryPenPatternIsDefinedAndLooksOfItsOwn)
{
    std::map<int, QImage> pictures;
    for (int n = 1; n <= kPenPatternCount; ++n) {
        // Checked before drawing, because a number outside the catalogue still draws something and
        // the picture alone would not give it away.
        ASSERT_TRUE(IsPenPattern(n));
        ASSERT_NE(FindPenPattern(n), nullptr) << n;
        pictures[n] = Render(QSize(140, 24), [n](QPainter& p) {
            DrawPenPattern(p, QPolygonF({QPointF(4, 12), QPointF(136, 12)}), n, Qt::black, 1);
        });
    }
    // The blank picture stays in the set, so the comparison below also fails if another pen draws
    // nothing.
    EXPECT_EQ(CountNotWhite(pictures[kPenNone]), 0);
    // Solid: one unbroken row of pixels.
    for (int x = 5; x < 135; ++x)
        EXPECT_EQ(pictures[kPenSolid].pixel(x, 12), qRgb(0, 0, 0)) << x;
    // Pattern 3 has gaps along the same path, hence less ink than the solid pen.
    EXPECT_LT(CountNotWhite(pictures[3]), CountNotWhite(pictures[kPenSolid]));
    ExpectAllDistinct(pictures, "pens");
    SaveSheet(pictures, 6, QStringLiteral("mapinfo_pens.png"));
    EXPECT_FALSE(IsPenPattern(0));
    EXPECT_FALSE(IsPenPattern(119));
    EXPECT_EQ(static_cast<int>(PenPatternNumbers().size()), kPenPatternCount);
}

TEST(MapInfoCatalogue, WiderPensDrawWider)
{
    // The image is 40 high instead of 24 to leave room for the wide pen; the path and pattern are
    // the same in both calls, so width alone makes the difference.
    const auto ink = [](int pattern, double width) {
        return CountNotWhite(Render(QSize(140, 40), [&](QPainter& p) {
            DrawPenPattern(p, QPolygonF({QPointF(4, 20), QPointF(136, 20)}), pattern, Qt::black,
                           width);
        }));
    };
    for (int pattern : {2, 6, 26, 32, 59, 113})
        EXPECT_GT(ink(pattern, 4), ink(pattern, 1)) << pattern;
}

TEST(MapInfoCatalogue, EveryBrushPatternIsDefinedAndLooksOfItsOwn)
{
    std::map<int, QImage> pictures;
    // The numbers come from the list and not from a running count, because 9 to 11 are not
    // brushes.
    for (int n : BrushPatternNumbers()) {
        pictures[n] = Render(QSize(32, 32), [n](QPainter& p) {
            QPainterPath area;
            area.addRect(QRectF(0, 0, 32, 32));
            FillBrushPattern(p, area, n, Qt::black, Qt::white, false);
        });
    }
    EXPECT_EQ(pictures.size(), 68u);
    for (int n = 9; n <= 11; ++n)
        EXPECT_FALSE(IsBrushPattern(n));
    EXPECT_EQ(CountNotWhite(pictures[kBrushNone]), 0);
    // All 1024 pixels are covered, so a solid brush leaves no gap at the border of the area.
    EXPECT_EQ(CountNotWhite(pictures[kBrushSolid]), 32 * 32);
    // Horizontal lines for 3, vertical for 4.
    EXPECT_EQ(pictures[3].pixel(0, 7), qRgb(0, 0, 0));
    EXPECT_EQ(pictures[3].pixel(5, 7), qRgb(0, 0, 0));
    // Row 6 is white next to the black row 7, which tells a line from a filled patch.
    EXPECT_EQ(pictures[3].pixel(5, 6), qRgb(255, 255, 255));
    EXPECT_EQ(pictures[4].pixel(7, 0), qRgb(0, 0, 0));
    EXPECT_EQ(pictures[4].pixel(7, 5), qRgb(0, 0, 0));
    ExpectAllDistinct(pictures, "brushes");
    SaveSheet(pictures, 8, QStringLiteral("mapinfo_brushes.png"));
}

TEST(MapInfoCatalogue, BrushesPaintForeOverBackUnlessTransparent)
{
    QPainterPath area;
    area.addRect(QRectF(0, 0, 16, 16));
    const QImage opaque = Render(QSize(16, 16), [&](QPainter& p) {
        FillBrushPattern(p, area, 3, Qt::red, Qt::blue, false);
    });
    // Brush 3 has its line on row 7, so that pixel shows the fore colour, while row 2 lies between
    // lines and shows the back colour.
    EXPECT_EQ(opaque.pixelColor(2, 7), QColor(Qt::red));
    EXPECT_EQ(opaque.pixelColor(2, 2), QColor(Qt::blue));
    const QImage clear = Render(
        QSize(16, 16), [&](QPainter& p) { FillBrushPattern(p, area, 3, Qt::red, Qt::blue, true); });
    EXPECT_EQ(clear.pixelColor(2, 7), QColor(Qt::red));
    // The same gap now shows the white that Render laid down, not the blue passed as back colour.
    EXPECT_EQ(clear.pixelColor(2, 2), QColor(Qt::white));
}

TEST(MapInfoCatalogue, EveryVectorSymbolLooksOfItsOwn)
{
    std::map<int, QImage> pictures;
    for (int n = kFirstVectorSymbol; n <= kLastVectorSymbol; ++n) {
        ASSERT_NE(FindVectorSymbol(n), nullptr) << n;
        pictures[n] = Render(QSize(32, 32), [n](QPainter& p) {
            DrawVectorSymbol(p, QPointF(16, 16), 28, n, Qt::black);
        });
    }
    EXPECT_EQ(CountNotWhite(pictures[31]), 0);
    // 32 is a filled square, 38 its outline.
    EXPECT_EQ(pictures[32].pixel(16, 16), qRgb(0, 0, 0));
    EXPECT_EQ(pictures[38].pixel(16, 16), qRgb(255, 255, 255));
    // A symbol that drew nothing would have a white centre too, so the outline must also leave
    // ink.
    EXPECT_GT(CountNotWhite(pictures[38]), 0);
    // 31 draws nothing on purpose and is left out of the comparison and of the sheet.
    pictures.erase(31);
    ExpectAllDistinct(pictures, "vector symbols");
    SaveSheet(pictures, 8, QStringLiteral("mapinfo_vector_symbols.png"));
    // 30 and 68 lie outside the range looped over above, where a lookup has to return null.
    EXPECT_EQ(FindVectorSymbol(30), nullptr);
    EXPECT_EQ(FindVectorSymbol(68), nullptr);
    EXPECT_EQ(kLastVectorSymbol, kVectorSymbolMax);
}

TEST(MapInfoCatalogue, NumbersTheCatalogueLacksAreDrawnInMagenta)
{
    // The shapes below are asked for in black, and the brush on white, so magenta can come from
    // nothing but the mark for an unknown number.
    const QColor magenta(255, 0, 255);
    EXPECT_TRUE(HasColour(
        Render(
            QSize(60, 20),
            [](QPainter& p) {
                DrawPenPattern(p, QPolygonF({QPointF(2, 10), QPointF(58, 10)}), 150, Qt::black, 1);
            }),
        magenta));
    QPainterPath area;
    area.addRect(QRectF(0, 0, 20, 20));
    // 10 falls in the gap from 9 to 11, so an unknown number may also lie between valid ones.
    EXPECT_TRUE(HasColour(
        Render(QSize(20, 20),
               [&](QPainter& p) { FillBrushPattern(p, area, 10, Qt::black, Qt::white, false); }),
        magenta));
    EXPECT_TRUE(HasColour(
        Render(QSize(30, 30),
               [](QPainter& p) { DrawVectorSymbol(p, QPointF(15, 15), 24, 80, Qt::black); }),
        magenta));
}

TEST(MapInfoSamples, TheVectorSymbolFontDrawsTheVectorSymbols)
{
    MapInfoStyle font;
    font.SymbolKind = kFontSymbol;
    font.SymbolFont = {QStringLiteral("Map Symbols"), 20};
    font.SymbolCharacter = 35;
    MapInfoStyle vector;
    vector.SymbolKind = kVectorSymbol;
    vector.VectorSize = 20;
    vector.SymbolCharacter = 35;
    const auto sample = [](const MapInfoStyle& s) {
        return Render(QSize(60, 40),
                      [&](QPainter& p) { DrawSymbolSample(p, NewMapXRectangle(1, 1, 58, 38), s); });
    };
    EXPECT_EQ(sample(font), sample(vector));
    // Two blank pictures would be equal as well; this makes sure that something was drawn.
    EXPECT_GT(CountNotWhite(sample(font)), 20);
    EXPECT_TRUE(SymbolFontAvailable(QStringLiteral("Map Symbols")));
}

TEST(MapInfoSamples, AFontThatIsNotInstalledGetsItsMark)
{
    const QColor mark(255, 140, 0);
    MapInfoStyle s;
    s.SymbolFont = {QStringLiteral("ROvovezovu"), 14};
    s.SymbolCharacter = 43;
    // Captures s by reference, so the later change of font name shows up in the next call.
    const auto sample = [&] {
        return Render(QSize(60, 30),
                      [&](QPainter& p) { DrawSymbolSample(p, NewMapXRectangle(1, 1, 58, 28), s); });
    };
    // If the font were installed there would be no mark to look for, so the test stops here.
    ASSERT_FALSE(QFontDatabase::hasFamily(s.SymbolFont.Name));
    const QImage missing = sample();
    EXPECT_TRUE(HasColour(missing, mark));
    EXPECT_GT(CountNotWhite(missing), 10);
    s.SymbolFont.Name = QStringLiteral("DejaVu Sans");
    // The second half needs DejaVu Sans on the machine that runs the tests.
    ASSERT_TRUE(QFontDatabase::hasFamily(s.SymbolFont.Name));
    EXPECT_FALSE(HasColour(sample(), mark));
}

TEST(MapInfoSamples, ShadowHaloAndBoxChangeTheSymbol)
{
    MapInfoStyle plain;
    plain.SymbolFont = {QStringLiteral("DejaVu Sans"), 18};
    plain.SymbolCharacter = 'A';
    plain.SymbolBackColor = 0x00FF00; // a green halo or box in BBGGRR
    const auto sample = [](const MapInfoStyle& s) {
        return Render(QSize(40, 40),
                      [&](QPainter& p) { DrawSymbolSample(p, NewMapXRectangle(1, 1, 38, 38), s); });
    };
    const QImage base = sample(plain);
    MapInfoStyle shadow = plain;
    shadow.SymbolShadow = true;
    EXPECT_TRUE(HasColour(sample(shadow), QColor(128, 128, 128)));
    MapInfoStyle halo = plain;
    halo.SymbolHalo = true;
    EXPECT_GT(CountNotWhite(sample(halo)), CountNotWhite(base));
    MapInfoStyle box = plain;
    box.SymbolBox = true;
    const QImage boxed = sample(box);
    // Ink grows from plain to halo to box, as the box fills the area behind the character and the
    // halo just follows its outline.
    EXPECT_GT(CountNotWhite(boxed), CountNotWhite(sample(halo)));
    EXPECT_TRUE(HasColour(boxed, QColor(0, 255, 0)));
}

TEST(MapInfoSamples, LineAndRegionSamplesUseTheirColoursAndPatterns)
{
    MapInfoStyle s;
    s.LinePattern = kPenSolid;
    s.LineColor = 0x0000FF; // red
    s.LineWidth = 3;
    const QImage line = Render(QSize(150, 30), [&](QPainter& p) {
        DrawLineSample(p, NewMapXRectangle(1, 15, 148, 15), s);
    });
    EXPECT_EQ(line.pixelColor(75, 15), QColor(255, 0, 0));
    EXPECT_EQ(line.pixelColor(75, 5), QColor(Qt::white));

    s.FillPattern = kBrushSolid;
    s.FillColor = 0xFF0000; // blue
    s.BorderPattern = kPenSolid;
    // Green is the middle byte and reads the same in either byte order; the red line and the blue
    // fill are what prove that colours are BBGGRR.
    s.BorderColor = 0x00FF00;
    s.BorderWidth = 2;
    const QImage region = Render(QSize(150, 30), [&](QPainter& p) {
        DrawRegionSample(p, NewMapXRectangle(1, 1, 148, 28), s);
    });
    EXPECT_EQ(region.pixelColor(75, 15), QColor(0, 0, 255));
    EXPECT_EQ(region.pixelColor(75, 2), QColor(0, 255, 0));
    // The rectangle starts at 1, so the border may not spill onto pixel 0.
    EXPECT_EQ(region.pixelColor(0, 0), QColor(Qt::white));
}

TEST(MapInfoSamples, WidthsInPointsFollowTheDeviceResolution)
{
    EXPECT_DOUBLE_EQ(WidthPixels(3, kWidthPixels, 96), 3.0);
    // A point is 1/72 inch: 72 points are one inch, which is 96 pixels at 96 per inch. Widths in
    // pixels ignore the resolution, and a width of 0 still gives 1 so that the line stays visible.
    EXPECT_DOUBLE_EQ(WidthPixels(72, kWidthPoints, 96), 96.0);
    EXPECT_DOUBLE_EQ(WidthPixels(0, kWidthPixels, 96), 1.0);
}

TEST(MapInfoSamples, HighCharacterCodesAreCp1251InTextFonts)
{
    // 0xC0 is the Cyrillic capital А in code page 1251, while codes below 128 are plain ASCII. For
    // Map Symbols the code is kept as the character number, with no conversion.
    EXPECT_EQ(SymbolCharacterText(0xC0, QStringLiteral("DejaVu Sans")), QString::fromUtf8("А"));
    EXPECT_EQ(SymbolCharacterText(65, QStringLiteral("DejaVu Sans")), QStringLiteral("A"));
    EXPECT_EQ(SymbolCharacterText(0xC0, QStringLiteral("Map Symbols")), QString(QChar(0xC0)));
}
