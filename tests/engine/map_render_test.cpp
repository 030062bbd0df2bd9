/*
 * Checks the map's drawing by looking at the pixels it produces. A test stores shapes with known
 * styles as records, adds their dataset as a layer, refreshes, and then samples single points,
 * counts pixels of a colour or measures the box they fill. Positions are given in map metres and
 * go through Px, which at the fixture's scale puts (x, y) at pixel (10x, 300 - 10y) until the view
 * is moved. Colours are compared with a tolerance so that smoothed edges do not matter. The images
 * saved along the way are for viewing; no assertion reads them.
 */
#include "tests/engine/map_fixture.h"

#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace engine;
using kvz::test::CountPixels;
using kvz::test::InkBox;
using kvz::test::Near;

namespace {

// Colour values hold red in the lowest byte and blue in the highest, the reverse of the usual RGB
// notation: 0x00FFFF is yellow and 0xFFFF00 is cyan.
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x00C000;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kBlack = 0x000000;
const QColor kWhite(255, 255, 255);

Style FillStyle(ColorRef fill, int fillStyle = kFillSolid, ColorRef line = kBlack)
{
    Style s;
    s.FillColor = fill;
    s.FillStyle = fillStyle;
    s.Color = line;
    s.LineStyle = kLineSolid;
    s.LineWidth = 1;
    return s;
}

// The corners run counter-clockwise with y pointing up; the first point is not repeated at the
// end.
GeoRegion Box(double x0, double y0, double x1, double y1, const Style& style)
{
    GeoRegion r(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    r.SetStyle(style);
    return r;
}

// Builds a predicate for CountPixels and InkBox. The tolerance applies to each channel separately,
// so a small one such as 10 keeps blended edge pixels out.
auto IsColor(ColorRef c, int tolerance = 40)
{
    return [c, tolerance](QColor q) { return Near(q, ToQColor(c), tolerance); };
}

// Ink is a pixel with at least one channel more than 60 away from the background. On white, a grey
// of 200 differs by 55 and is ignored as a faint edge, while 190 counts.
auto IsInk(QColor background = kWhite)
{
    return [background](QColor q) { return !Near(q, background, 60); };
}

class MapRender : public kvz::test::MapTest {};

// The three boxes are stored with the same red style, so any other colour in them must come from
// the theme.
TEST_F(MapRender, ThemeOverridesRecordStylesByFieldValue)
{
    auto d = MakeDataset(QStringLiteral("main_1"));
    AddRecord(d, Box(2, 2, 12, 12, FillStyle(kRed)), QStringLiteral("wall_1"));
    AddRecord(d, Box(14, 2, 24, 12, FillStyle(kRed)), QStringLiteral("wall_2"));
    AddRecord(d, Box(26, 2, 36, 12, FillStyle(kRed)), QStringLiteral("NULL"));
    Layer* layer = map.Layers().Add(d, true);
    ASSERT_TRUE(layer);
    LayerTheme& theme = layer->Theme();
    theme.Clear();
    theme.SetVisible(true);
    theme.SetExpression(QStringLiteral("type_"));
    // Items are numbered from 1, and SetItemStyle takes the same number. "wall" is a prefix of the
    // other two values and gets no style here, so green in the first box also shows that the whole
    // value is matched.
    EXPECT_EQ(theme.AddValue(QStringLiteral("wall")), 1);
    EXPECT_EQ(theme.AddValue(QStringLiteral("wall_1")), 2);
    EXPECT_EQ(theme.AddValue(QStringLiteral("wall_2")), 3);
    Style green = FillStyle(kGreen);
    ASSERT_TRUE(theme.SetItemStyle(2, green));
    Style hatched = FillStyle(kBlue, kFillCross);
    ASSERT_TRUE(theme.SetItemStyle(3, hatched));
    // The theme keeps its own copy.
    green.FillColor = kBlack;
    EXPECT_EQ(theme.ItemStyle(2)->FillColor, kGreen);
    map.Refresh();

    EXPECT_TRUE(Near(At(7, 7), ToQColor(kGreen))) << "themed value";
    // Map y grows upwards, so the corner with the larger y is the top left one. The rectangle lies
    // one metre inside the box, which keeps the white map around it out of the white count below.
    const QRect second(Px(15, 11), Px(23, 3));
    EXPECT_GT(CountPixels(map.MapImage(), second, IsColor(kBlue)), 10) << "hatched theme value";
    // White between the blue lines tells a hatch from a solid fill.
    EXPECT_GT(CountPixels(map.MapImage(), second, IsColor(0xFFFFFF, 10)), 10);
    EXPECT_TRUE(Near(At(31, 7), ToQColor(kRed))) << "no matching value keeps the own style";
    Keep(QStringLiteral("map_theme.png"));

    theme.SetVisible(false);
    map.Refresh();
    EXPECT_TRUE(Near(At(7, 7), ToQColor(kRed))) << "an invisible theme does nothing";
}

// The region has no outline, so a column through it can hold only the hatch colour and the back
// colour; anything else is a blurred line.
TEST_F(MapRender, HatchedFillIsCrispAndStaysOnTheMapWhilePanning)
{
    auto d = MakeDataset(QStringLiteral("room_1"));
    Style hatch = FillStyle(kBlue, kFillHorizontal);
    hatch.FillBackColor = 0xFFFFFF;
    hatch.LineStyle = kLineNone;
    AddRecord(d, Box(5, 5, 35, 25, hatch));
    ASSERT_TRUE(map.Layers().Add(d, true));
    map.Refresh();
    // A copy of the image, so it still shows the old view after the map is panned and drawn again.
    const QImage image = map.MapImage();
    Keep(QStringLiteral("map_hatch.png"));

    // Down one column inside the region: rows of pure hatch colour between white rows.
    const int x = Px(20, 15).x();
    int lineRows = 0, whiteRows = 0, blurred = 0;
    // Rows 60 to 240, ten pixels inside the region's edges at rows 50 and 250.
    for (int y = Px(20, 24).y(); y <= Px(20, 6).y(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (Near(c, ToQColor(kBlue), 3))
            ++lineRows;
        else if (Near(c, kWhite, 3))
            ++whiteRows;
        else
            ++blurred;
    }
    EXPECT_GT(lineRows, 5);
    EXPECT_GT(whiteRows, lineRows);
    EXPECT_EQ(blurred, 0) << "hatch lines fall on whole pixels";

    // A whole-pixel pan moves the hatch with the region: the content moves 3 pixels right
    // and 7 down, and every pixel of the column comes along.
    map.SetCenter({20 - 0.3, 15 + 0.7});
    const QImage moved = map.MapImage();
    int same = 0, total = 0;
    // Px now answers for the panned view, so y runs from 67 to 247. Both reads stay inside the
    // region: the old image has it on rows 50 to 250, and y + 7 gives 74 to 254 where the new one
    // has it on 57 to 257.
    for (int y = Px(20, 24).y(); y <= Px(20, 6).y(); ++y, ++total)
        same += moved.pixelColor(x + 3, y + 7) == image.pixelColor(x, y);
    EXPECT_EQ(same, total);
}

TEST_F(MapRender, TransparentHatchShowsWhatLiesBelow)
{
    auto d = MakeDataset(QStringLiteral("room_1"));
    map.BackStyle().FillColor = 0x00FFFF; // yellow
    Style hatch = FillStyle(kBlue, kFillVertical);
    hatch.FillTransparent = true;
    hatch.LineStyle = kLineNone;
    AddRecord(d, Box(5, 5, 35, 25, hatch));
    ASSERT_TRUE(map.Layers().Add(d, true));
    map.Refresh();
    const QRect inside(Px(10, 20), Px(30, 10));
    // The rectangle is 201 by 101 pixels. More yellow than one full row and more blue than one
    // full vertical line means both are spread over the area, and no white at all means the hatch
    // did not paint a background.
    EXPECT_GT(CountPixels(map.MapImage(), inside, IsColor(0x00FFFF, 10)), inside.width());
    EXPECT_GT(CountPixels(map.MapImage(), inside, IsColor(kBlue, 10)), inside.height());
    EXPECT_EQ(CountPixels(map.MapImage(), inside, IsColor(0xFFFFFF, 10)), 0);
}

TEST_F(MapRender, DashedLineAlternatesInkAndGapsOnOnePixelRow)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    GeoLine line(Points{{2, 15}, {38, 15}});
    Style s;
    s.Color = kRed;
    s.LineStyle = kLineDash;
    s.LineWidth = 1;
    line.SetStyle(s);
    AddRecord(d, line);
    ASSERT_TRUE(map.Layers().Add(d, true));
    map.Refresh();
    const QImage image = map.MapImage();
    Keep(QStringLiteral("map_dashed_line.png"));

    const int y = Px(20, 15).y();
    int ink = 0, gaps = 0, runs = 0;
    bool inRun = false;
    // Scans 321 pixels. A dash and its gap take about 13.2, which gives some 24 runs, well within
    // the limits of 15 and 30.
    for (int x = Px(4, 15).x(); x <= Px(36, 15).x(); ++x) {
        const bool on = Near(image.pixelColor(x, y), ToQColor(kRed));
        ink += on;
        // Only pure white counts as a gap, so a half-covered pixel at the end of a dash may be in
        // neither sum.
        gaps += image.pixelColor(x, y) == kWhite;
        // A run is counted where ink starts, once per dash.
        if (on && !inRun)
            ++runs;
        inRun = on;
    }
    // 2.5 mm dashes and 1 mm gaps at 96 dpi: about 9.4 and 3.8 pixels.
    EXPECT_GT(runs, 15);
    EXPECT_LT(runs, 30);
    // Dashes are 2.5 times as long as gaps, so a factor of 2 leaves room for rounding.
    EXPECT_GT(ink, 2 * gaps);
    EXPECT_GT(gaps, runs);
    // One pixel row: the rows beside it stay clean.
    EXPECT_EQ(CountPixels(image, QRect(Px(4, 15).x(), y - 1, 300, 1), IsInk()), 0);
    EXPECT_EQ(CountPixels(image, QRect(Px(4, 15).x(), y + 1, 300, 1), IsInk()), 0);
}

// One alignment code with the side of the anchor on which the text has to appear.
struct AlignCase {
    int align;
    int col; // -1 ink left of the anchor, 0 around it, 1 right of it
    int row; // -1 ink above the anchor, 0 around it, 1 below it
};

TEST_F(MapRender, TextAlignmentPlacesTheTextAroundItsAnchor)
{
    // The codes go row by row: align % 3 picks the column and align / 3 the row. Code 5 gives
    // column 2, ink left of the anchor, and row 1, ink centred on its height.
    const AlignCase cases[] = {{0, 1, 1},  {1, 0, 1},  {2, -1, 1}, {3, 1, 0},  {4, 0, 0},
                               {5, -1, 0}, {6, 1, -1}, {7, 0, -1}, {8, -1, -1}};
    auto d = MakeDataset(QStringLiteral("object_1"));
    ASSERT_TRUE(map.Layers().Add(d, true));
    auto rs = d->Query(QString());
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.align);
        // Leaves a single text on the map, so the ink box of the whole image is the box of that
        // text.
        ASSERT_TRUE(d->DeleteAllRecords());
        GeoText text;
        TextStyle ts;
        ts.Align = c.align;
        ts.FontName = QStringLiteral("DejaVu Sans");
        ts.FontHeight = 3.0; // 30 pixels
        ts.Color = kBlack;
        ts.Transparent = true;
        text.SetTextStyle(ts);
        text.AddPart({QStringLiteral("НН"), 20, 15, 0});
        AddRecord(d, text);
        map.Refresh();
        const QImage image = map.MapImage();
        Keep(QStringLiteral("map_text_align_%1.png").arg(c.align));
        const QRect ink = InkBox(image, IsInk());
        ASSERT_FALSE(ink.isNull());
        const QPoint a = Px(20, 15);
        // Places the span lo..hi relative to the anchor with 3 pixels of slack. With the anchor at
        // 200, 202..240 gives 1, 160..198 gives -1 and 180..220 gives 0, as its middle is the
        // anchor. An off-centre span across the anchor gives 2, which no case expects.
        const auto side = [](int lo, int hi, int at) {
            if (lo > at - 3)
                return 1;
            if (hi < at + 3)
                return -1;
            return std::abs((lo + hi) / 2 - at) <= 3 ? 0 : 2;
        };
        EXPECT_EQ(side(ink.left(), ink.right(), a.x()), c.col);
        EXPECT_EQ(side(ink.top(), ink.bottom(), a.y()), c.row);
        // Capital letters fill most of the 30 pixel line.
        EXPECT_GT(ink.height(), 15);
        EXPECT_LT(ink.height(), 31);
    }
}

TEST_F(MapRender, RotatedTextRunsAlongItsAngle)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    GeoText text;
    TextStyle ts;
    ts.Align = 6; // bottom-left: the text runs from its anchor
    ts.FontName = QStringLiteral("DejaVu Sans");
    ts.FontHeight = 2.0;
    // The filled background makes the text box measurable whatever the shapes of the letters.
    ts.Transparent = false;
    ts.BackColor = 0x00FFFF;
    text.SetTextStyle(ts);
    text.AddPart({QStringLiteral("ПРОМЕР"), 20, 5, 90});
    AddRecord(d, text);
    ASSERT_TRUE(map.Layers().Add(d, true));
    map.Refresh();
    const QImage image = map.MapImage();
    Keep(QStringLiteral("map_text_rotated.png"));

    const QRect back = InkBox(image, IsColor(0x00FFFF, 10));
    ASSERT_FALSE(back.isNull());
    EXPECT_GT(back.height(), 3 * back.width()) << "the box stands upright";
    // Turned counter-clockwise by 90 degrees: the line's bottom edge is on the anchor's
    // right and the text runs up from the anchor.
    const QPoint a = Px(20, 5);
    EXPECT_NEAR(back.bottom(), a.y(), 2);
    EXPECT_NEAR(back.right(), a.x(), 2);
    // The box's thickness is the font height: 2.0 metres at 10 pixels a metre.
    EXPECT_NEAR(back.width(), 20, 2);
    // QRect::contains is false for a null rectangle, so the check below also fails when no letters
    // were drawn.
    const QRect ink = InkBox(image, IsColor(kBlack, 80));
    EXPECT_TRUE(back.contains(ink)) << "letters inside their background box";

    // The view turned by -90 degrees lays the same text level again.
    map.SetRotationAngle(-90);
    const QImage level = map.MapImage();
    map.MapImage().save(kvz::test::outputPath(QStringLiteral("map_text_rotated_view.png")));
    // The text's 90 degrees and the view's -90 cancel out, so the box that was upright must now be
    // wide.
    const QRect back2 = InkBox(level, IsColor(0x00FFFF, 10));
    EXPECT_GT(back2.width(), 3 * back2.height());
}

TEST_F(MapRender, FixedTextsKeepTheirSizeWhileScalableTextsGrow)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    // Stores one text, centred on its anchor. Each kind has its own background colour, yellow for
    // fixed and cyan for scalable, so both can be measured in the same image.
    auto make = [&](bool fixed, double y) {
        GeoText text;
        TextStyle ts;
        ts.Align = 4;
        ts.FontName = QStringLiteral("DejaVu Sans");
        ts.FixedSize = fixed;
        ts.FixedFontSize = 40; // 4 mm on screen
        ts.FontHeight = 1.5;
        ts.Transparent = false;
        ts.BackColor = fixed ? 0x00FFFF : 0xFFFF00;
        text.SetTextStyle(ts);
        text.AddPart({QStringLiteral("Кухня"), 20, y, 0});
        AddRecord(d, text);
    };
    make(true, 18);
    make(false, 12);
    ASSERT_TRUE(map.Layers().Add(d, true));
    map.Refresh();
    const int fixedH = InkBox(map.MapImage(), IsColor(0x00FFFF, 10)).height();
    const int scalableH = InkBox(map.MapImage(), IsColor(0xFFFF00, 10)).height();
    // 4 mm at 96 dpi is about 15 pixels, and the scalable text's 1.5 metres are 15 pixels as well.
    // The two start out alike, and only the zoom tells them apart.
    EXPECT_NEAR(fixedH, 4.0 / 25.4 * map.View().Dpi(), 2);
    EXPECT_NEAR(scalableH, 15, 2);
    ASSERT_TRUE(map.Zoom(2));
    // At twice the scale the fixed text keeps its height, while the scalable one goes from about
    // 15 to 30 pixels.
    EXPECT_NEAR(InkBox(map.MapImage(), IsColor(0x00FFFF, 10)).height(), fixedH, 1);
    EXPECT_NEAR(InkBox(map.MapImage(), IsColor(0xFFFF00, 10)).height(), 2 * scalableH, 2);
}

TEST_F(MapRender, PointSymbolsDrawFromTheLibraryAndUnknownCodesInMagenta)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    GeoPoint well(10, 15);
    Style s;
    s.SymbolCode = 36;
    s.SymbolSize = 200; // 20 points
    s.Color = kBlue;
    well.SetStyle(s);
    AddRecord(d, well);
    GeoPoint unknown(30, 15);
    s.SymbolCode = 987654;
    unknown.SetStyle(s);
    AddRecord(d, unknown);
    Layer* layer = map.Layers().Add(d, true);
    ASSERT_TRUE(layer);
    map.Refresh();
    Keep(QStringLiteral("map_symbols.png"));

    // The symbol size in pixels: 20 points are 20/72 inch, about 26.7 pixels at 96 dpi.
    const double side = 20.0 / 72.0 * map.View().Dpi();
    const QRect around(Px(10, 15) - QPoint(side, side), Px(10, 15) + QPoint(side, side));
    const QRect ink = InkBox(map.MapImage(), IsColor(kBlue, 80), around);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.center().x(), Px(10, 15).x(), 2);
    EXPECT_NEAR(ink.center().y(), Px(10, 15).y(), 2);
    // A symbol need not fill its square, so the width is only held between a third of the size and
    // the size plus rounding.
    EXPECT_LE(ink.width(), side + 2);
    EXPECT_GT(ink.width(), side / 3);
    const QRect far(Px(30, 15) - QPoint(side, side), Px(30, 15) + QPoint(side, side));
    // The unknown code has blue as its style colour too, so magenta can only come from the
    // replacement mark.
    EXPECT_GT(CountPixels(map.MapImage(), far, IsColor(0xFF00FF, 60)), 10);

    // Scalable symbols grow with the map from the scale of their base.
    layer->SetSymbolScaleBase(map.ViewScale());
    layer->SetSymbolScalable(true);
    ASSERT_TRUE(map.Zoom(2));
    map.SetCenter({10, 15});
    // No search area is needed: at 20 pixels a metre the view is 20 metres wide, and the unknown
    // symbol, 20 metres from the new centre, is outside it.
    const QRect big = InkBox(map.MapImage(), IsColor(kBlue, 80));
    EXPECT_NEAR(big.width(), 2 * ink.width(), 3);
}

TEST_F(MapRender, EveryGeometryTypeIsDrawn)
{
    auto d = MakeDataset(QStringLiteral("cosmetic_1"));
    Style s = FillStyle(kGreen);
    s.Color = kRed;
    std::vector<GeometryPtr> shapes;
    // The rectangle is given as left, top, right, bottom, with top the larger value because y
    // points up.
    auto rect = std::make_unique<GeoRect>(Rect{1, 29, 7, 23});
    shapes.push_back(std::move(rect));
    shapes.push_back(std::make_unique<GeoCircle>(Point{14, 26}, 3));
    shapes.push_back(std::make_unique<GeoEllipse>(Point{24, 26}, 4, 2, 30));
    shapes.push_back(std::make_unique<GeoSector>(Point{33, 24}, 5, 0, 90));
    shapes.push_back(std::make_unique<GeoRoundRect>(Rect{1, 20, 8, 14}, 2));
    auto arc = std::make_unique<GeoArc>();
    ASSERT_TRUE(arc->MakeBy3Points({11, 15}, {14, 19}, {17, 15}));
    shapes.push_back(std::move(arc));
    auto curve = std::make_unique<GeoCurve>();
    curve->AddPointList(Points{{20, 15}, {23, 19}, {26, 15}, {29, 19}});
    shapes.push_back(std::move(curve));
    auto bezier = std::make_unique<GeoBezier>();
    bezier->AddPointList(Points{{31, 15}, {33, 20}, {36, 20}, {38, 15}});
    shapes.push_back(std::move(bezier));
    GeoCompound group;
    // One member brings its own blue style, the line below has none and depends on the style of
    // the group.
    group.AddGeometry(Box(2, 2, 8, 8, FillStyle(kBlue)));
    GeoLine member(Points{{10, 2}, {18, 10}});
    group.AddGeometry(member);
    shapes.push_back(std::make_unique<GeoCompound>(group));
    for (auto& g : shapes) {
        // Only shapes without a style get the common one: green fill, red lines.
        if (!g->GetStyle())
            g->SetStyle(s);
        AddRecord(d, *g);
    }
    ASSERT_TRUE(map.Layers().Add(d, true));
    map.Refresh();
    Keep(QStringLiteral("map_every_type.png"));
    // Each stored shape must be drawn, and a type that was skipped would make the count fall
    // short.
    EXPECT_EQ(map.LastReport().RecordsDrawn, static_cast<int>(shapes.size()));
    EXPECT_TRUE(map.LastReport().Problems.isEmpty())
        << map.LastReport().Problems.join("; ").toStdString();

    // Counts ink in a box given by its lower left and upper right map corners; y1 and y0 change
    // places because pixel rows run downwards.
    const auto inked = [&](double x0, double y0, double x1, double y1) {
        return CountPixels(map.MapImage(), QRect(Px(x0, y1), Px(x1, y0)), IsInk());
    };
    EXPECT_GT(inked(2, 24, 6, 28), 100) << "rectangle";
    EXPECT_TRUE(Near(At(14, 26), ToQColor(kGreen))) << "circle";
    EXPECT_TRUE(Near(At(24, 26), ToQColor(kGreen))) << "ellipse";
    // The point is 2 metres right of and above the sector's centre, about 2.8 away, so it lies
    // within the radius of 5 and in the quarter from 0 to 90 degrees.
    EXPECT_TRUE(Near(At(35, 26), ToQColor(kGreen))) << "sector";
    EXPECT_TRUE(Near(At(4.5, 17), ToQColor(kGreen))) << "rounded rectangle";
    EXPECT_GT(inked(13, 18, 15, 20), 3) << "arc";
    EXPECT_GT(inked(20, 15, 29, 19), 30) << "curve";
    EXPECT_GT(inked(31, 15, 38, 20), 30) << "bezier";
    EXPECT_TRUE(Near(At(5, 5), ToQColor(kBlue))) << "group member with its own style";
    // The line from (10, 2) to (18, 10) passes through (14, 6), the middle of this rectangle, well
    // away from the blue member.
    EXPECT_GT(CountPixels(map.MapImage(), QRect(Px(13, 7), Px(15, 5)), IsInk()), 2)
        << "group member with the group's style";
}

// The boxes overlap between x 15 and 25: x = 20 shows which layer wins, x = 10 has only the lower
// one and x = 30 only the upper.
TEST_F(MapRender, LayerOrderOpacityAndDefaultStyle)
{
    auto below = MakeDataset(QStringLiteral("main_1"));
    auto above = MakeDataset(QStringLiteral("room_1"));
    AddRecord(below, Box(5, 5, 25, 25, FillStyle(kRed)));
    GeoRegion plain(Points{{15, 5}, {35, 5}, {35, 25}, {15, 25}}); // no own style
    AddRecord(above, plain);
    // The second argument decides the place: true puts the layer on top, false underneath,
    // although this one is added later.
    Layer* a = map.Layers().Add(above, true);
    Layer* b = map.Layers().Add(below, false);
    ASSERT_TRUE(a && b);
    // The default for records without a style of their own; the red box below keeps its own.
    a->Style() = FillStyle(kBlue);
    map.Refresh();
    EXPECT_TRUE(Near(At(20, 15), ToQColor(kBlue))) << "the top layer covers the bottom one";
    EXPECT_TRUE(Near(At(10, 15), ToQColor(kRed)));

    a->SetOpacity(50);
    map.Refresh();
    const QColor mixed = At(20, 15);
    // Half blue over red gives about 128 in both channels. Over white at x = 30 red drops to 128,
    // while blue stays at 255 because both colours have it in full.
    EXPECT_NEAR(mixed.red(), 128, 8);
    EXPECT_NEAR(mixed.blue(), 128, 8);
    const QColor overWhite = At(30, 15);
    EXPECT_NEAR(overWhite.red(), 128, 8);
    EXPECT_EQ(overWhite.blue(), 255);

    // Layers are numbered from the top starting at 1, so 2 is the red one.
    ASSERT_TRUE(map.Layers().MoveToTop(2));
    // Back to full opacity, so the colours below depend on order and visibility alone.
    a->SetOpacity(100);
    map.Refresh();
    EXPECT_TRUE(Near(At(20, 15), ToQColor(kRed))) << "moved to the top";
    b->SetVisible(false);
    map.Refresh();
    EXPECT_TRUE(Near(At(20, 15), ToQColor(kBlue))) << "a hidden layer is not drawn";
}

} // namespace
