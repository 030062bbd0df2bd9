/*
 * Draws symbols, lines and fills from the shipped resource libraries into small in-memory images
 * and judges them by reading pixels back. The fixture loads the libraries before each test, and
 * its three drawing helpers use fixed canvases and positions, so the tests can work out which
 * pixel should hold ink. Colour comparison allows a tolerance because anti-aliased edges blend
 * with the background. The last test puts the codes on two large sheets saved as PNG files, and
 * also counts the ink of each symbol.
 */
#include "engine/engine_error.h"
#include "engine/resource_library.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace engine;

namespace {

const QColor kWhite(Qt::white);
// The low byte is red and the high byte blue, the reverse of the order in which QColor takes its
// arguments. That is why kBlue is 0xFF0000 here while the checks compare with QColor(0, 0, 255).
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kGreen = 0x008000;

QImage blankImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without the fill the counts of white would depend on
    // leftover memory.
    image.fill(kWhite);
    return image;
}

// Each channel is compared on its own, the limit is inclusive and alpha is ignored. With the
// default 40, (215, 40, 0) still passes for pure red, while (214, 0, 0) does not.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int countPixels(const QImage& image, QColor color, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance))
                ++n;
    return n;
}

class LibraryRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test draws with
        // half-loaded libraries. The path starts at the source folder, which keeps the tests
        // independent of the working directory.
        ASSERT_TRUE(resources.LoadDefaultLibraries(
            QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources"))))
            << EngineError().Description().toStdString();
    }

    // Size is in tenths of a point and angle in tenths of a degree. With the defaults the symbol's
    // 40-pixel box spans 10 to 50 on a 60-pixel canvas, so ink just outside the box would still be
    // visible.
    QImage symbol(int code, ColorRef color, int size = 300, double angle = 0, int side = 60)
    {
        QImage image = blankImage(side, side);
        QPainter p(&image);
        Style s;
        s.SymbolCode = code;
        s.Color = color;
        s.SymbolSize = size;
        s.SymbolAngle = angle;
        resources.SymbolLibrary().DrawSymbol(p, QPointF(side / 2.0, side / 2.0), s, 1.0, 96);
        return image;
    }

    // The line runs along y = 20 from x = 10 to x = 190, and the tests' pixel positions rely on
    // these numbers. Width is in tenths of a millimetre.
    QImage line(int lineStyle, ColorRef color, int width = 1)
    {
        QImage image = blankImage(200, 40);
        QPainter p(&image);
        Style s;
        s.LineStyle = lineStyle;
        s.Color = color;
        s.LineWidth = width;
        resources.LineLibrary().DrawLine(p, QPolygonF{{10, 20}, {190, 20}}, s, 1.0, 96);
        return image;
    }

    QImage fill(int fillStyle, ColorRef fore, ColorRef back, bool transparent)
    {
        QImage image = blankImage(64, 64);
        image.fill(QColor(0, 255, 0)); // shows through a transparent fill
        QPainter p(&image);
        Style s;
        s.FillStyle = fillStyle;
        s.FillColor = fore;
        s.FillBackColor = back;
        s.FillTransparent = transparent;
        QPainterPath path;
        // The square covers pixels 8 to 55 both ways, leaving a green frame that no fill may
        // touch. Tests that count inside the fill first cut this square out.
        path.addRect(8, 8, 48, 48);
        resources.FillLibrary().DrawFill(p, path, s, 1.0, 96);
        return image;
    }

    Resources resources;
};

TEST_F(LibraryRender, SymbolsTakeTheStyleColourSizeAndAngle)
{
    // The dot symbol fills its centre in the style's colour.
    EXPECT_TRUE(near(symbol(0, kRed).pixelColor(30, 30), QColor(255, 0, 0)));
    // Size 300 is 30 points: a 40-pixel box at 96 dpi; the manhole's outer ring has radius
    // 0.42 of it, about 17 pixels.
    const QImage manhole = symbol(36, kBlue);
    EXPECT_TRUE(near(manhole.pixelColor(30 + 17, 30), QColor(0, 0, 255)));
    // The box reaches 20 pixels from the centre, so 24 lies outside it and must stay white.
    // Together with the check at 17 this bounds the symbol's size from both sides.
    EXPECT_TRUE(near(manhole.pixelColor(30 + 24, 30), kWhite));
    // Without a DPI the painter's device gives it: a 192 dpi image doubles the ring.
    QImage fine = blankImage(120, 120);
    // 7559 dots per metre times 0.0254 is 192 dots per inch.
    fine.setDotsPerMeterX(7559);
    fine.setDotsPerMeterY(7559);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&fine);
        Style s;
        s.SymbolCode = 36;
        s.SymbolSize = 300;
        s.Color = kBlue;
        resources.SymbolLibrary().DrawSymbol(p, QPointF(60, 60), s);
    }
    // Twice the 17-pixel radius is 34. The check at 12 would meet ink if the ring had been drawn
    // much too small or filled in.
    EXPECT_TRUE(near(fine.pixelColor(60 + 34, 60), QColor(0, 0, 255)));
    EXPECT_TRUE(near(fine.pixelColor(60 + 12, 60), kWhite));
    // Twice the DPI, twice the pixels.
    EXPECT_DOUBLE_EQ(SymbolLibrary::SymbolSidePixels(Style{}, 1.0, 192),
                     2 * SymbolLibrary::SymbolSidePixels(Style{}, 1.0, 96));

    // The right arrow's wide head lies right of the centre, where the left side has only the
    // narrow shaft; turned 90 degrees counter-clockwise the head is above the centre.
    const QImage east = symbol(100043, 0);
    const QImage north = symbol(100043, 0, 300, 900); // tenths of a degree
    EXPECT_TRUE(near(east.pixelColor(35, 22), Qt::black));
    EXPECT_TRUE(near(east.pixelColor(24, 22), kWhite));
    // These two points are the earlier ones turned about the centre. Pixel (35, 22) has its middle
    // 5.5 right of and 7.5 above (30, 30); a quarter turn counter-clockwise makes that 7.5 left
    // and 5.5 above, which is pixel (22, 24). In the same way (24, 22) goes to (22, 35).
    EXPECT_TRUE(near(north.pixelColor(22, 24), Qt::black));
    EXPECT_TRUE(near(north.pixelColor(22, 35), kWhite));
}

TEST_F(LibraryRender, UnknownCodesAreDrawnInMagenta)
{
    const QColor magenta(255, 0, 255);
    EXPECT_GT(countPixels(symbol(424242, kBlue), magenta), 20);
    // The replacement must ignore the style's own colour. Magenta cannot be counted as blue here,
    // since their red channels differ by 255.
    EXPECT_EQ(countPixels(symbol(424242, kBlue), QColor(0, 0, 255), 10), 0);
    EXPECT_GT(countPixels(line(424242, kBlue), magenta), 50);
    const QImage hatch = fill(424242, kBlue, 0xFFFFFF, false);
    EXPECT_GT(countPixels(hatch, magenta), 50);
}

TEST_F(LibraryRender, BuiltinLineStyles)
{
    // Solid: an unbroken run along the line; 5: nothing at all.
    const QImage solid = line(kLineSolid, kRed);
    int run = 0;
    for (int x = 10; x < 190; ++x)
        run += near(solid.pixelColor(x, 20), QColor(255, 0, 0)) ? 1 : 0;
    // 180 pixels are sampled, so at most two may be missing, which leaves room for softened ends
    // but not for a dash gap.
    EXPECT_GE(run, 178);
    EXPECT_EQ(countPixels(line(kLineNone, kRed), QColor(255, 0, 0)), 0);

    // Dashes alternate ink and gaps along the line.
    const QImage dashed = line(kLineDash, kRed);
    // Counts switches between ink and gap, starting from the assumption that the line begins
    // inked. Ten switches mean about five gaps over the 176 sampled pixels; the wider tolerance of
    // 80 keeps softened dash ends from being misjudged.
    int changes = 0;
    bool inked = true;
    for (int x = 12; x < 188; ++x) {
        const bool now = near(dashed.pixelColor(x, 20), QColor(255, 0, 0), 80);
        changes += now != inked ? 1 : 0;
        inked = now;
    }
    EXPECT_GE(changes, 10);

    // A thick line is thick: 10 tenths of a mm is about 4 pixels at 96 dpi.
    const QImage thick = line(kLineSolid, kRed, 10);
    // One millimetre is 96 / 25.4, or 3.8 pixels, so the stroke spans about 18.1 to 21.9. Row 18
    // is mostly covered, and row 26 is well clear.
    EXPECT_TRUE(near(thick.pixelColor(100, 18), QColor(255, 0, 0)));
    EXPECT_TRUE(near(thick.pixelColor(100, 26), kWhite));
}

TEST_F(LibraryRender, LibraryLinesDrawTheirDecorations)
{
    // The direction arrow (142) has a head beside the end point that a plain line lacks.
    const QImage arrow = line(142, 0);
    const QImage plain = line(kLineSolid, 0);
    // This pixel lies six before the line's end and two below its axis, out of reach of a thin
    // stroke. The tolerance of 120 admits the partly covered edge of the arrow head.
    EXPECT_TRUE(near(arrow.pixelColor(184, 22), Qt::black, 120));
    EXPECT_TRUE(near(plain.pixelColor(184, 22), kWhite));
    // The double-pen history style (22) has two rows of ink off the axis.
    const QImage history = line(22, kRed);
    EXPECT_GT(countPixels(history, QColor(255, 0, 0), 60), 100);
    EXPECT_TRUE(near(history.pixelColor(100, 20), kWhite, 60));
}

TEST_F(LibraryRender, FillStyles)
{
    const QColor green(0, 255, 0);
    const QColor blue(0, 0, 255);
    // Solid fills everything in FillColor; 1 fills nothing.
    EXPECT_TRUE(near(fill(kFillSolid, kBlue, 0xFFFFFF, false).pixelColor(32, 32), blue));
    // The count is for the full canvas, so it also proves that nothing was drawn around the
    // square.
    EXPECT_EQ(countPixels(fill(kFillNone, kBlue, 0xFFFFFF, false), green), 64 * 64);

    // Horizontal hatch: rows of ink with rows of background between; transparent keeps what
    // was there.
    const QImage opaque = fill(kFillHorizontal, kBlue, 0xFFFFFF, false);
    const QImage clear = fill(kFillHorizontal, kBlue, 0xFFFFFF, true);
    // Walks down one column and counts inked rows among 48. Between 5 and 12 of them means a hatch
    // of thin lines: fewer would be an almost empty fill, more would approach a solid one.
    int inkRows = 0;
    for (int y = 8; y < 56; ++y)
        inkRows += near(opaque.pixelColor(30, y), blue) ? 1 : 0;
    EXPECT_GE(inkRows, 5);
    EXPECT_LE(inkRows, 12);
    // No green left means the gaps were painted with the background colour.
    EXPECT_EQ(countPixels(opaque.copy(8, 8, 48, 48), green), 0);
    // At least 30 of the 48 rows' worth of pixels must keep the canvas colour. As that canvas is
    // green, the next check shows that the white background was left unpainted.
    EXPECT_GT(countPixels(clear.copy(8, 8, 48, 48), green), 48 * 30);
    EXPECT_EQ(countPixels(clear, QColor(Qt::white), 10), 0);
    // Vertical hatch runs the other way: a whole row of the tile is inked somewhere.
    const QImage vertical = fill(kFillVertical, kBlue, 0xFFFFFF, false);
    int inkColumns = 0;
    for (int x = 8; x < 56; ++x)
        inkColumns += near(vertical.pixelColor(x, 30), blue) ? 1 : 0;
    EXPECT_GE(inkColumns, 5);

    // The two-material wall hatch shows both colours.
    const QImage wall = fill(953022, kRed, 0xDFDFDF, false);
    EXPECT_GT(countPixels(wall, QColor(255, 0, 0), 60), 100);
    // The tolerance of 10 matters: 0xDF is 223, only 32 below white, so the default of 40 would
    // accept white as this grey.
    EXPECT_GT(countPixels(wall, QColor(0xDF, 0xDF, 0xDF), 10), 300);
}

TEST_F(LibraryRender, DegenerateInputDrawsNothingAndDoesNotFail)
{
    QImage image = blankImage(40, 40);
    QPainter p(&image);
    Style s;
    s.LineStyle = 142;
    s.FillStyle = 953022;
    s.SymbolSize = 0;
    const double nan = std::nan("");
    resources.LineLibrary().DrawLine(p, QPolygonF{}, s);
    resources.LineLibrary().DrawLine(p, QPolygonF{{5, 5}}, s);
    // Three equal points have a count that looks valid but a length of zero, so there is no
    // direction along which to place decorations.
    resources.LineLibrary().DrawLine(p, QPolygonF{{5, 5}, {5, 5}, {5, 5}}, s);
    resources.LineLibrary().DrawLine(p, QPolygonF{{5, 5}, {nan, 5}}, s);
    resources.FillLibrary().DrawFill(p, QPainterPath(), s);
    resources.SymbolLibrary().DrawSymbol(p, QPointF(20, 20), s);
    // With the size valid again, the NaN position is the sole reason to draw nothing; in the next
    // call it is the NaN angle.
    s.SymbolSize = 100;
    resources.SymbolLibrary().DrawSymbol(p, QPointF(nan, 20), s);
    s.SymbolAngle = nan;
    resources.SymbolLibrary().DrawSymbol(p, QPointF(20, 20), s);
    // An image takes one active painter at a time, so this one must end before the next begins.
    p.end();
    // At most the dot of the zero-length line near (5, 5); nothing else.
    QPainter clear(&image);
    clear.fillRect(0, 0, 10, 10, kWhite);
    clear.end();
    // Zero tolerance over all 1600 pixels catches even a faint trace outside the cleared corner.
    EXPECT_EQ(countPixels(image, kWhite, 0), 40 * 40);
}

// Draws every shipped code with its label; a person looks at the PNGs.
TEST_F(LibraryRender, SheetOfEveryShippedCode)
{
    const SymbolLibrary& symbols = resources.SymbolLibrary();
    const int columns = 20;
    const int cell = 64;
    // Rounds up so that a partly filled last row gets its space: 45 symbols give (45 + 19) / 20 =
    // 3 rows.
    const int rows = (symbols.Count() + columns - 1) / columns;
    QImage sheet = blankImage(columns * cell, rows * cell);
    {
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        p.setFont(font);
        // CodeAt counts from 1, hence the i - 1 in the cell arithmetic. The checking loop below
        // must use the same layout.
        for (int i = 1; i <= symbols.Count(); ++i) {
            const int code = symbols.CodeAt(i);
            const int col = (i - 1) % columns;
            const int row = (i - 1) / columns;
            const QRect box(col * cell, row * cell, cell, cell);
            p.setPen(QColor(220, 220, 220));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            Style s;
            s.SymbolCode = code;
            s.SymbolSize = 300;
            s.Color = 0;
            // The symbol's centre is 26 below the cell's top and its box 40 high, so it spans 6 to
            // 46, clear of the label that starts at 49.
            symbols.DrawSymbol(p, QPointF(box.center().x() + 0.5, box.top() + 26), s, 1.0, 96);
            p.setPen(Qt::black);
            p.drawText(QRect(box.left(), box.bottom() - 14, cell, 14), Qt::AlignCenter,
                       QString::number(code));
        }
    }
    EXPECT_TRUE(sheet.save(kvz::test::outputPath(QStringLiteral("library_symbols.png"))));
    // Every cell holds ink of its own symbol above the label.
    for (int i = 1; i <= symbols.Count(); ++i) {
        const int col = (i - 1) % columns;
        const int row = (i - 1) / columns;
        // The inset of 2 leaves out the cell's frame, and the height of 46 ends the copy at row
        // 47. Label digits therefore cannot pass for symbol ink.
        const QImage symbolArea = sheet.copy(col * cell + 2, row * cell + 2, cell - 4, 46);
        EXPECT_GT(countPixels(symbolArea, Qt::black, 100), 8) << symbols.CodeAt(i);
    }

    // Lines and fills: the built-in codes first, then the library's, as the lists show them.
    const LineLibrary& lines = resources.LineLibrary();
    const FillLibrary& fills = resources.FillLibrary();
    std::vector<int> lineCodes = {0, 1, 2, 3, 4, 5};
    for (int i = 1; i <= lines.Count(); ++i)
        lineCodes.push_back(lines.CodeAt(i));
    std::vector<int> fillCodes = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 1; i <= fills.Count(); ++i)
        fillCodes.push_back(fills.CodeAt(i));
    const int rowHeight = 56;
    // Lines take the left part and fills start at x = 400. The two lists share the rows, so the
    // longer one sets the height.
    QImage styles =
        blankImage(760, rowHeight * static_cast<int>(std::max(lineCodes.size(), fillCodes.size())));
    {
        QPainter p(&styles);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        p.setFont(font);
        for (std::size_t i = 0; i < lineCodes.size(); ++i) {
            const int y = static_cast<int>(i) * rowHeight;
            const int code = lineCodes[i];
            p.setPen(Qt::black);
            const QString label = lines.Name(code).isEmpty()
                                      ? QString::number(code)
                                      : QStringLiteral("%1 %2").arg(code).arg(lines.Name(code));
            p.drawText(QRect(8, y + 2, 360, 16), Qt::AlignLeft, label);
            Style s;
            s.LineStyle = code;
            s.Color = 0;
            s.LineWidth = 1;
            lines.DrawLine(p, QPolygonF{{12, y + 36.0}, {190, y + 36.0}}, s, 1.0, 96);
            // The second sample is wide, coloured and bent, to show how a style behaves at a
            // corner, which the straight one cannot.
            s.LineWidth = 5;
            s.Color = kRed;
            lines.DrawLine(p, QPolygonF{{210, y + 46.0}, {270, y + 26.0}, {350, y + 40.0}}, s, 1.0,
                           96);
        }
        for (std::size_t i = 0; i < fillCodes.size(); ++i) {
            const int y = static_cast<int>(i) * rowHeight;
            const int code = fillCodes[i];
            p.setPen(Qt::black);
            const QString label = fills.Name(code).isEmpty()
                                      ? QString::number(code)
                                      : QStringLiteral("%1 %2").arg(code).arg(fills.Name(code));
            p.drawText(QRect(400, y + 2, 360, 16), Qt::AlignLeft, label);
            Style s;
            s.FillStyle = code;
            // Red sets this two-colour hatch apart from the grey behind it; the others are drawn
            // in black.
            s.FillColor = code == 953022 ? kRed : 0;
            s.FillBackColor = 0xDFDFDF;
            s.LineStyle = 0;
            QPainterPath path;
            path.addRect(404, y + 20, 150, 32);
            resources.DrawRegion(p, path, s, 1.0, 96);
            // The ring reuses the style, so it differs from the rectangle in transparency and fill
            // colour while the outline stays the same.
            s.FillTransparent = true;
            s.FillColor = kGreen;
            QPainterPath ring;
            ring.addEllipse(QRectF(580, y + 20, 120, 32));
            resources.DrawRegion(p, ring, s, 1.0, 96);
        }
    }
    EXPECT_TRUE(styles.save(kvz::test::outputPath(QStringLiteral("library_lines_fills.png"))));
}

} // namespace
