// The print layout: its model, its .lyt file, its drawing on pictures and PDF printers, and the
// control's mouse and keys.

#include "tests/engine/map_fixture.h"

#include "engine/layout_control.h"
#include "engine/layout_dialogs.h"
#include "engine/layout_file.h"
#include "engine/layout_model.h"
#include "engine/layout_render.h"
#include "engine/stored_maps.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace kvz::test {
namespace {

using namespace engine;

// The three colour tests leave wide margins for smoothed edges and leave gaps between them: a
// middle grey such as 150, 150, 150 is neither red, dark nor white.
bool IsRed(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
bool IsDark(QColor c)
{
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}
bool IsWhite(QColor c)
{
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

// The seed varies the style so that two elements do not share one by chance. FillEveryKind passes
// 0 to 7; seed 5, for example, gives line style 0, fill style 5 and a transparent fill.
Style FullStyle(int seed)
{
    Style s;
    s.Color = 0x102030u + static_cast<ColorRef>(seed);
    s.LineWidth = 3 + seed;
    s.LineStyle = seed % 5;
    s.FillColor = 0xABCDEFu;
    s.FillBackColor = 0x010203u;
    s.FillStyle = seed % 8;
    s.FillTransparent = seed % 2 == 1;
    s.Field12 = static_cast<std::int16_t>(-7 - seed);
    s.Field13 = 123456 + seed;
    // 0.1 has no exact binary form, so the file has to carry enough digits for the same double to
    // come back. The comparison in ExpectSame is exact.
    s.Field14 = 0.1 + seed;
    s.Field15 = 5;
    s.Field16 = -6;
    s.SymbolAngle = 12.5;
    s.SymbolSize = 150 + seed;
    s.SymbolCode = 100001;
    return s;
}

// Every field of two elements, groups with their members.
void ExpectSame(const LytElement& a, const LytElement& b, const std::string& where)
{
    SCOPED_TRACE(where);
    // This has to stop the function and not merely report: the static casts of b below rely on b
    // being of the same kind as a.
    ASSERT_EQ(a.ElementType(), b.ElementType());
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Option9(), b.Option9());
    EXPECT_EQ(a.Bounds(), b.Bounds());
    EXPECT_EQ(a.Style(), b.Style());
    // The class of a picks the branch, and the parts common to all elements have been compared
    // above. A new element class with fields of its own needs a branch here, or its fields go
    // unchecked.
    if (auto* pa = dynamic_cast<const LytPolyShape*>(&a)) {
        EXPECT_EQ(pa->PointList(), static_cast<const LytPolyShape&>(b).PointList());
    } else if (auto* ta = dynamic_cast<const LytText*>(&a)) {
        const auto& tb = static_cast<const LytText&>(b);
        EXPECT_EQ(ta->Text(), tb.Text());
        EXPECT_EQ(ta->TextStyle(), tb.TextStyle());
        EXPECT_EQ(ta->Option12(), tb.Option12());
        EXPECT_EQ(ta->Option13(), tb.Option13());
        EXPECT_EQ(ta->Option14(), tb.Option14());
        EXPECT_EQ(ta->Option16(), tb.Option16());
    } else if (auto* ma = dynamic_cast<const LytMap*>(&a)) {
        const auto& mb = static_cast<const LytMap&>(b);
        EXPECT_EQ(ma->MapName(), mb.MapName());
        EXPECT_EQ(ma->Scale(), mb.Scale());
        EXPECT_EQ(ma->Center(), mb.Center());
        EXPECT_EQ(ma->Option12(), mb.Option12());
        EXPECT_EQ(ma->Option13(), mb.Option13());
        EXPECT_EQ(ma->Option16(), mb.Option16());
        EXPECT_EQ(ma->ViewBounds(), mb.ViewBounds());
    } else if (auto* ga = dynamic_cast<const LytGroup*>(&a)) {
        const auto& gb = static_cast<const LytGroup&>(b);
        ASSERT_EQ(ga->Count(), gb.Count());
        // Members are compared by the same function, so nested groups are followed to any depth.
        // The trace grows on the way, to something like "element 13 member 1", and tells where a
        // difference lies.
        for (int i = 1; i <= ga->Count(); ++i)
            ExpectSame(*ga->Item(i), *gb.Item(i), where + " member " + std::to_string(i));
    } else if (auto* da = dynamic_cast<const LytDirection*>(&a)) {
        EXPECT_EQ(da->Option11(), static_cast<const LytDirection&>(b).Option11());
        EXPECT_EQ(da->Option12(), static_cast<const LytDirection&>(b).Option12());
    } else if (auto* pic = dynamic_cast<const LytPicture*>(&a)) {
        EXPECT_EQ(pic->Option11(), static_cast<const LytPicture&>(b).Option11());
    }
}

// A layout with one element of every kind, a nested group, a non-default page and guides.
void FillEveryKind(LayoutDocument& doc)
{
    // Lengths in the layout are tenths of a millimetre, so the A3 page in landscape is 4200 wide.
    // The damaged-text cases search the written file for that width.
    doc.Page().SetOption1(kPaperA3);
    doc.Page().SetOption8(kLandscape);
    doc.Page().SetMargins({51.5, 60, 70, 80.25});
    doc.SetGridSpacing(2.5);
    doc.SetPageBreak(true);
    doc.SetGridSnapable(true);
    // Direction 1 is a guide at an x position: in the snapping test such a guide catches the right
    // edge of a rectangle.
    doc.RulerLines().Add(1, 150.5);
    doc.RulerLines().Add(2, 2000);

    int seed = 0;
    // Each kind gets another seed and with it other bounds, another style and another name, so
    // elements that changed places in the file would not compare equal.
    for (int kind : {kLytLine, kLytRectangle, kLytEllipse, kLytRoundRect, kLytLineUp, kLytPoint}) {
        LytElement* e = doc.Elements().Add(kind);
        e->Operation4({100.0 + seed, 200.25, 400.0 + seed, 333.125});
        e->SetStyle(FullStyle(seed));
        e->SetOption9(seed % 2 == 0);
        e->SetName(QStringLiteral("фигура %1").arg(seed));
        ++seed;
    }
    for (int kind : {kLytPolygon, kLytPolyline}) {
        auto* e = static_cast<LytPolyShape*>(doc.Elements().Add(kind));
        // 410 / 3 has no finite decimal form. The point compares equal only if the file keeps the
        // full precision of a double.
        e->Operation13(Points{{10.5, 20.25}, {300.125, 40}, {150, 410.0 / 3.0}});
        e->SetStyle(FullStyle(seed++));
    }
    auto* text = static_cast<LytText*>(doc.Elements().Add(kLytText));
    text->Operation4({500, 600, 1500, 900});
    text->SetName(QStringLiteral("Адрес"));
    // The text holds what XML handles specially: a double space, a carriage return with line feed,
    // quotes, angle brackets and an ampersand. Without escaping, a parser would turn the line
    // break into something else or reject the text.
    text->SetText(QStringLiteral("Московская обл.,  \r\n г. Клин, \"ул.\" <Ленина> & Д.5"));
    text->TextStyle().FontName = QStringLiteral("DejaVu Sans");
    text->TextStyle().Align = 4;
    text->TextStyle().FixedFontSize = 42;
    text->TextStyle().FontHeight = 0.27;
    text->TextStyle().Bold = true;
    text->TextStyle().Flag15 = true;
    text->TextStyle().Field18 = 9;
    text->TextStyle().Color = 0xFF0000;
    text->SetOption12(2);
    text->SetOption13(-3);
    text->SetOption14(7);
    text->SetOption16(270);

    auto* map = static_cast<LytMap*>(doc.Elements().Add(kLytMap));
    map->Operation4({1000, 100, 3000, 1900});
    // The scale 0.002 and the left edge 3100 of the direction element below are searched for as
    // text by DamagedTextsChangeNothing. Changing them here means changing them there.
    map->SetScale(0.002);
    map->ZoomTo(12345.678901234, -0.1);
    map->SetOption12(true);
    map->SetOption13(3);
    map->SetOption16(4);

    auto* dir = static_cast<LytDirection*>(doc.Elements().Add(kLytDirection));
    dir->Operation4({3100, 100, 3250, 350});
    dir->SetOption11(-45);
    dir->SetOption12(0);

    auto* pic = static_cast<LytPicture*>(doc.Elements().Add(kLytPicture));
    pic->Operation4({3300, 100, 3800, 500});
    pic->SetOption11(QStringLiteral("/tmp/нет такой/картинки.png"));

    // A group of a line and a group of two rectangles.
    doc.Selection().Clear();
    LytElement* a = doc.Elements().Add(kLytRectangle);
    a->Operation4({100, 2000, 200, 2100});
    LytElement* b = doc.Elements().Add(kLytRectangle);
    b->Operation4({300, 2000, 400, 2150});
    doc.Selection().Add(a);
    doc.Selection().Add(b);
    doc.Selection().Group();
    // Group leaves the new group as the one selected element, so Item(1) is the way to get hold of
    // it. The selection is then cleared and refilled with this group and the line to nest one
    // inside the other.
    LytElement* inner = doc.Selection().Item(1);
    LytElement* c = doc.Elements().Add(kLytLine);
    c->Operation4({500, 2000, 700, 2200});
    doc.Selection().Clear();
    doc.Selection().Add(inner);
    doc.Selection().Add(c);
    doc.Selection().Group();
    doc.Selection().Item(1)->SetName(QStringLiteral("группа"));
    doc.Selection().Clear();
}

TEST(LayoutFile, EveryKindComesBackAsItWas)
{
    LayoutDocument doc;
    FillEveryKind(doc);
    const QByteArray xml = WriteLayoutXml(doc);

    LayoutDocument back;
    ASSERT_TRUE(ReadLayoutXml(xml, back)) << EngineError().Description().toStdString();
    EXPECT_EQ(back.Page(), doc.Page());
    EXPECT_EQ(back.Page().Option1(), kPaperA3);
    EXPECT_EQ(back.Page().Option8(), kLandscape);
    EXPECT_EQ(back.Page().PageWidth(), 4200);
    EXPECT_EQ(back.GridSpacing(), 2.5);
    EXPECT_TRUE(back.PageBreak());
    EXPECT_TRUE(back.GridSnapable());
    EXPECT_EQ(back.RulerLines().List(), doc.RulerLines().List());
    // The counts must agree before the loop, which asks both layouts for elements 1 to Count and
    // dereferences the results.
    ASSERT_EQ(back.Elements().Count(), doc.Elements().Count());
    for (int i = 1; i <= doc.Elements().Count(); ++i)
        ExpectSame(*doc.Elements().Item(i), *back.Elements().Item(i),
                   "element " + std::to_string(i));
    // Written again, the text is the same to the byte.
    EXPECT_EQ(WriteLayoutXml(back), xml);
    // The kinds the layout holds, all of them.
    std::set<int> kinds;
    for (int i = 1; i <= back.Elements().Count(); ++i)
        kinds.insert(back.Elements().Item(i)->ElementType());
    // The layout has 13 elements at its top level and 13 kinds are expected, so each kind stands
    // there once. The rectangles and the line inside the groups are not counted here.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16}));
}

TEST(LayoutFile, ThroughAFileAndItsBackup)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("шаблон.lyt"));
    LayoutDocument doc;
    FillEveryKind(doc);
    ASSERT_TRUE(SaveLayoutFile(doc, path));
    LayoutDocument back;
    ASSERT_TRUE(LoadLayoutFile(path, back));
    EXPECT_EQ(back.Elements().Count(), doc.Elements().Count());
    // The target already holds a loaded layout. A load that fails has to leave it as it was, which
    // the count on the next line checks.
    EXPECT_FALSE(LoadLayoutFile(QDir(dir.path()).filePath(QStringLiteral("нет.lyt")), back));
    EXPECT_EQ(back.Elements().Count(), doc.Elements().Count());
}

TEST(LayoutFile, DamagedTextsChangeNothing)
{
    LayoutDocument doc;
    FillEveryKind(doc);
    const QByteArray good = WriteLayoutXml(doc);
    const int count = doc.Elements().Count();
    // Each case takes the good text and spoils one thing in it. The replacements look for values
    // written by FillEveryKind and for kind numbers; 11 is a number that no element of the full
    // layout has.
    struct Case {
        const char* name;
        QByteArray xml;
    } cases[] = {
        {"cut short", good.left(good.size() / 2)},
        {"not XML", QByteArray("TOP=300,300\r\n")},
        {"another format", QByteArray(good).replace("quonkvzru-layout", "other")},
        {"newer version", QByteArray(good).replace("version=\"1\"", "version=\"2\"")},
        {"unknown kind", QByteArray(good).replace("kind=\"14\"", "kind=\"11\"")},
        {"bad number", QByteArray(good).replace("left=\"3100\"", "left=\"x\"")},
        {"map scale zero", QByteArray(good).replace("scale=\"0.002\"", "scale=\"0\"")},
        {"tiny page", QByteArray(good).replace("width=\"4200\"", "width=\"5\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A replacement whose search text is missing returns the text unchanged, and the case
        // would then test a good file. This stops the test when the written form changes.
        ASSERT_NE(c.xml, good);
        // The damaged text is read into the filled document itself and not into an empty one, so a
        // reader that cleared or half filled its target before failing would change the count or
        // the paper.
        EXPECT_FALSE(ReadLayoutXml(c.xml, doc));
        EXPECT_FALSE(EngineError().Description().isEmpty());
        EXPECT_EQ(doc.Elements().Count(), count);
        EXPECT_EQ(doc.Page().Option1(), kPaperA3);
    }
}

TEST(LayoutModel, PageSizesFollowPaperAndOrientation)
{
    LytPage page;
    EXPECT_EQ(page.Option1(), kPaperA4);
    EXPECT_EQ(page.PageWidth(), 2100);
    EXPECT_EQ(page.PageHeight(), 2970);
    EXPECT_TRUE(page.SetOption8(kLandscape));
    EXPECT_EQ(page.PageWidth(), 2970);
    // Changing the paper keeps the orientation: A3 comes out as 4200 x 2970 because the page was
    // turned to landscape before.
    EXPECT_TRUE(page.SetOption1(kPaperA3));
    EXPECT_EQ(page.PageWidth(), 4200);
    EXPECT_EQ(page.PageHeight(), 2970);
    EXPECT_FALSE(page.SetOption8(3));
    // A size given in numbers is matched back to a known paper and orientation. 1000 x 500 matches
    // none, so it becomes custom paper, and landscape because it is wider than high.
    EXPECT_TRUE(page.SetPageSize(2100, 2970));
    EXPECT_EQ(page.Option1(), kPaperA4);
    EXPECT_EQ(page.Option8(), kPortrait);
    EXPECT_TRUE(page.SetPageSize(1000, 500));
    EXPECT_EQ(page.Option1(), kPaperCustom);
    EXPECT_EQ(page.Option8(), kLandscape);
    // A width of 50, which is 5 mm, is below what a page accepts.
    EXPECT_FALSE(page.SetPageSize(50, 500));
}

TEST(LayoutModel, GroupsKeepOrderAndPlaces)
{
    LayoutDocument doc;
    LytElement* a = doc.Elements().Add(kLytRectangle);
    a->Operation4({0, 0, 100, 100});
    LytElement* b = doc.Elements().Add(kLytEllipse);
    b->Operation4({200, 50, 300, 150});
    LytElement* c = doc.Elements().Add(kLytText);
    c->Operation4({0, 500, 100, 600});
    // Selected in reverse: the group still draws them in layout order.
    doc.Selection().Add(b);
    doc.Selection().Add(a);
    doc.Selection().Group();
    ASSERT_EQ(doc.Elements().Count(), 2);
    // The group takes the place of its members at the front, and the text that was third moves up
    // to second.
    auto* g = dynamic_cast<LytGroup*>(doc.Elements().Item(1));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Item(1)->ElementType(), kLytRectangle);
    EXPECT_EQ(g->Item(2)->ElementType(), kLytEllipse);
    EXPECT_EQ(g->Bounds(), (LytRect{0, 0, 300, 150}));
    EXPECT_EQ(doc.Selection().Count(), 1);

    // Stretching the group stretches its members.
    g->Operation4({0, 0, 600, 300});
    // The group grew from 300 x 150 to 600 x 300, a factor of 2 both ways, so the ellipse at 200,
    // 50, 300, 150 doubles each coordinate.
    EXPECT_EQ(g->Item(2)->Bounds(), (LytRect{400, 100, 600, 300}));

    doc.Selection().Ungroup();
    ASSERT_EQ(doc.Elements().Count(), 3);
    EXPECT_EQ(doc.Elements().Item(1)->ElementType(), kLytRectangle);
    EXPECT_EQ(doc.Elements().Item(2)->ElementType(), kLytEllipse);
    EXPECT_EQ(doc.Elements().Item(3), c);
    // Ungrouping leaves the former members selected, so the Delete that follows removes both of
    // them and the text alone remains.
    EXPECT_EQ(doc.Selection().Count(), 2);
    doc.Selection().Delete();
    EXPECT_EQ(doc.Elements().Count(), 1);
    EXPECT_EQ(doc.Selection().Count(), 0);
}

TEST(LayoutModel, AlignmentAndSizeFollowTheFirstSelected)
{
    LayoutDocument doc;
    LytElement* a = doc.Elements().Add(kLytRectangle);
    a->Operation4({100, 100, 300, 200});
    LytElement* b = doc.Elements().Add(kLytRectangle);
    b->Operation4({500, 400, 550, 480});
    doc.Selection().Add(a);
    doc.Selection().Add(b);
    // The first selected element, 200 x 100, is the model, and the second, 50 x 80, is moved or
    // resized to fit. For "right" the left edge becomes 300 - 50 = 250. For "vertical centres" the
    // middle of 100 to 200 is 150, so a height of 80 runs from 110 to 190.
    struct Case {
        const char* name;
        void (LytSelection::*op)();
        LytRect expected;
    } cases[] = {
        {"top", &LytSelection::AlignTop, {500, 100, 550, 180}},
        {"bottom", &LytSelection::AlignBottom, {500, 120, 550, 200}},
        {"left", &LytSelection::AlignLeft, {100, 400, 150, 480}},
        {"right", &LytSelection::AlignRight, {250, 400, 300, 480}},
        {"same width", &LytSelection::SameWidth, {500, 400, 700, 480}},
        {"same height", &LytSelection::SameHeight, {500, 400, 550, 500}},
        {"vertical centres", &LytSelection::CenterVertical, {500, 110, 550, 190}},
        {"horizontal centres", &LytSelection::CenterHorizontal, {175, 400, 225, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the second element back to its start before each operation, so the expected
        // rectangles do not depend on the order of the cases.
        b->Operation4({500, 400, 550, 480});
        (doc.Selection().*c.op)();
        EXPECT_EQ(b->Bounds(), c.expected);
        EXPECT_EQ(a->Bounds(), (LytRect{100, 100, 300, 200}));
    }
    // Alone, an element is centred on the page.
    doc.Selection().Clear();
    doc.Selection().Add(b);
    doc.Selection().CenterHorizontal();
    doc.Selection().CenterVertical();
    // The default page is A4 portrait, 2100 x 2970, so its centre is at 1050, 1485.
    EXPECT_EQ(b->Bounds().CenterX(), 1050);
    EXPECT_EQ(b->Bounds().CenterY(), 1485);
}

TEST(LayoutModel, PolyShapesStretchAndMapsKeepTheirCentre)
{
    LytPolyShape poly(kLytPolyline);
    poly.Operation13(Points{{0, 0}, {100, 50}, {200, 100}});
    EXPECT_EQ(poly.Bounds(), (LytRect{0, 0, 200, 100}));
    poly.Operation4({100, 100, 500, 200});
    // The shape went from 200 x 100 to 400 x 100 and its corner to 100, 100. The middle point
    // follows: 100 + 100 * 2 = 300 and 100 + 50 = 150.
    EXPECT_EQ(poly.PointList().Item(2), (Point{300, 150}));

    LytMap map;
    map.Operation4({0, 0, 1000, 500}); // 100 x 50 mm
    map.SetScale(0.01);                // 1:100: 10 m x 5 m
    map.ZoomTo(20, 15);
    // The view reaches half of 10 m and of 5 m to each side of the centre 20, 15. In Rect the top
    // comes second and is the larger y, unlike in LytRect, where y grows downwards.
    EXPECT_EQ(map.ViewBounds(), (Rect{15, 17.5, 25, 12.5}));
    EXPECT_FALSE(map.SetScale(0));
    EXPECT_FALSE(map.SetScale(-1));
    EXPECT_EQ(map.Scale(), 0.01);
    // A rectangle twice as wide as the view halves the scale and takes its centre.
    ASSERT_TRUE(map.SetViewBounds({0, 10, 20, 0}));
    // 20 m across 100 mm of paper is 1:200, which is 0.005. The height of 10 m on 50 mm gives the
    // same scale, so neither side has to give way.
    EXPECT_DOUBLE_EQ(map.Scale(), 0.005);
    EXPECT_EQ(map.Center(), (Point{10, 5}));
}

// ---------------------------------------------------------------------------------------------
// Drawing: a page with a map element over a stored view, as a picture and printed as PDF.

class LayoutRenderTest : public MapTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below use the workspace and the map it
        // provides.
        MapTest::SetUp();
        auto d = MakeDataset(QStringLiteral("room_1"));
        GeoRegion square = Square(18, 13, 4); // 4 m about (20, 15)
        Style red;
        red.FillStyle = 0;
        // Colours keep red in the low byte, so 0x0000FF is pure red. Outline and fill share it,
        // and the red area found in the pictures is the whole square.
        red.FillColor = 0x0000FF;
        red.Color = 0x0000FF;
        square.SetStyle(red);
        AddRecord(d, square);
        ASSERT_TRUE(map.Layers().Add(d));
        map.Refresh();
        // The view is saved into the workspace before the control connects to it and gets its map
        // element, so there is a stored map to draw.
        ASSERT_TRUE(map.SaveMapAs(QStringLiteral("План")));

        control.resize(600, 800);
        control.Connect(&ws);
        // A map 100 x 80 mm at 1:100 whose centre (20, 15) falls at (70, 70) mm.
        auto* m = static_cast<LytMap*>(control.Elements().Add(kLytMap));
        m->Operation4({200, 300, 1200, 1100});
        m->SetScale(0.01);
        m->ZoomTo(20, 15);
        m->Style().LineWidth = 5;
        auto* t = static_cast<LytText*>(control.Elements().Add(kLytText));
        t->Operation4({200, 1200, 1800, 1500});
        t->SetText(QStringLiteral("ПОЭТАЖНЫЙ ПЛАН"));
        t->TextStyle().FixedFontSize = 100; // 10 mm letters
        t->TextStyle().Bold = true;
    }

    // Page millimetres at a resolution, as a pixel.
    static QPoint Mm(double x, double y, double dpi)
    {
        // There are 25.4 mm to the inch. 70 mm at 96 dpi is 264.6, and the cast cuts it to pixel
        // 264; the points probed lie far enough from edges for that not to matter.
        return QPoint(static_cast<int>(x * dpi / 25.4), static_cast<int>(y * dpi / 25.4));
    }

    // As a member of the derived class the control is destroyed before the base class members, so
    // the workspace it is connected to outlives it.
    LayoutControl control;
};

TEST_F(LayoutRenderTest, PageToPngShowsTheStoredMap)
{
    const QString png = outputPath(QStringLiteral("layout_page.png"));
    ASSERT_TRUE(control.OutputToFile(png, kLytFilePng))
        << EngineError().Description().toStdString();
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(794, 1123)); // A4 at 96 dpi
    // The square's middle is red, the map beside it white, the paper outside the map white.
    EXPECT_TRUE(IsRed(image.pixelColor(Mm(70, 70, 96))));
    // The frame spans 20 to 120 mm across and 30 to 110 mm down, and the square covers 50 to 90 mm
    // each way. This point is inside the frame beside the square, the next one right of the frame.
    EXPECT_TRUE(IsWhite(image.pixelColor(Mm(30, 50, 96))));
    EXPECT_TRUE(IsWhite(image.pixelColor(Mm(150, 50, 96))));
    // The square is 4 m at 1:100: 40 mm, about 151 pixels.
    const QRect red = InkBox(image, IsRed);
    EXPECT_NEAR(red.width(), 40 * 96 / 25.4, 3);
    EXPECT_NEAR(red.center().x(), 70 * 96 / 25.4, 3);
    // The map's frame line and the letters are dark.
    EXPECT_GT(CountPixels(image, QRect(Mm(20, 70, 96) - QPoint(2, 0), QSize(5, 1)), IsDark), 0);
    // The rectangle is the text element's box, 20 to 180 mm by 120 to 150 mm. Letters 10 mm high
    // leave far more than 500 dark pixels there, while a stray line or speck would not.
    EXPECT_GT(CountPixels(image, QRect(Mm(20, 120, 96), Mm(180, 150, 96)), IsDark), 500);

    // A picture at another resolution draws the same page.
    QImage big(1268, 1794, QImage::Format_RGB32);
    ASSERT_TRUE(control.OutputToImage(big, {0, 0, 2100, 2970}, 1.5, false));
    big.save(outputPath(QStringLiteral("layout_page_150dpi.png")));
    // The resolution follows from the picture's width over the 210 mm of the page and comes to
    // about 153 dpi. The expected positions are computed from this value, not from the number in
    // the file name.
    const double dpi = 1268 / (210 / 25.4);
    EXPECT_TRUE(IsRed(big.pixelColor(Mm(70, 70, dpi))));
    EXPECT_NEAR(InkBox(big, IsRed).width(), 40 * dpi / 25.4, 4);
}

TEST_F(LayoutRenderTest, PrintToPdfAsAUserReadsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
    const QString pdf = outputPath(QStringLiteral("layout_print.pdf"));
    // An earlier run may have left this file. With it removed, the existence check below proves
    // that this print wrote one.
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    control.ApplyPageTo(printer);
    ASSERT_TRUE(control.PrintTo(printer));
    ASSERT_TRUE(QFile::exists(pdf));

    const QString base = outputPath(QStringLiteral("layout_print"));
    // The printed page is turned back into a picture at 100 dpi, so the same pixel checks apply.
    // With -singlefile the tool writes base.png without a page number, which is the name loaded
    // below.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QStringLiteral("100"),
                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base}),
              0);
    QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 210 * 100 / 25.4, 2);
    EXPECT_NEAR(page.height(), 297 * 100 / 25.4, 2);
    EXPECT_TRUE(IsRed(page.pixelColor(Mm(70, 70, 100))));
    EXPECT_TRUE(IsWhite(page.pixelColor(Mm(30, 50, 100))));
    EXPECT_NEAR(InkBox(page, IsRed).width(), 40 * 100 / 25.4, 3);
    // The letters come out at their size: 10 mm lines, so the ink of one line is less than
    // 10 mm high and far more than a pixel (a point-size font would come out many times larger).
    const QRect ink = InkBox(page, IsDark, QRect(Mm(20, 120, 100), Mm(180, 150, 100)));
    ASSERT_FALSE(ink.isNull());
    // At 100 dpi the limits are about 16 and 39 pixels. Ink is searched for in the text box alone,
    // so the dark frame of the map does not count.
    EXPECT_GT(ink.height(), 4 * 100 / 25.4);
    EXPECT_LT(ink.height(), 10 * 100 / 25.4);
}

TEST_F(LayoutRenderTest, LargePageInPartsOrShrunk)
{
    control.Page().SetOption1(kPaperA3); // the page is A3, the paper stays A4
    const QString pdf = outputPath(QStringLiteral("layout_print_parts.pdf"));
    for (bool parts : {true, false}) {
        SCOPED_TRACE(parts ? "in parts" : "shrunk");
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The paper is set by hand and ApplyPageTo is not called, since that would hand the
        // printer the A3 page and leave nothing to split or shrink.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        control.SetPageBreak(parts);
        ASSERT_TRUE(control.PrintTo(printer));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Sheets are counted by their page objects in the raw PDF. The character after "Page" is
        // part of each search, because "/Type /Pages", the page tree, would be counted too. A3 is
        // 1.41 times as wide and as high as A4, which takes 2 x 2 = 4 sheets.
        const QByteArray bytes = f.readAll();
        // A3 portrait over A4 portrait paper: two sheets across, two down.
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                      bytes.count("/Type /Page "),
                  parts ? 4 : 1);
    }
}

TEST(LayoutDialogs, PageSettingsAndAnElementLeftAsItWas)
{
    LayoutDocument doc;
    LytPageSetupForm page(doc);
    // The entry is looked up by the paper constant stored with it, so the order of the list may
    // change. The form is not shown: Apply does what accepting it would do.
    page.PaperBox()->setCurrentIndex(page.PaperBox()->findData(kPaperA3));
    page.OrientationBox()->setCurrentIndex(page.OrientationBox()->findData(kLandscape));
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(doc.Page().Option1(), kPaperA3);
    EXPECT_EQ(doc.Page().PageWidth(), 4200);
    EXPECT_EQ(doc.Page().PageHeight(), 2970);

    // Accepted without a change, a dialog changes nothing, odd values included.
    auto* map = static_cast<LytMap*>(doc.Elements().Add(kLytMap));
    // Sizes, scale and centre have more digits than a box shows. A form that wrote back its
    // displayed numbers would change them, so Apply has to leave values alone whose boxes were not
    // touched.
    map->Operation4({123.45, 50, 1000.05, 600});
    map->SetScale(1.0 / 333.3);
    map->ZoomTo(10.12345, -5.5);
    auto* text = static_cast<LytText*>(doc.Elements().Add(kLytText));
    text->SetText(QStringLiteral("две\r\nстроки"));
    text->SetOption16(12.345);
    // Values whose shown rounding differs from rounding their tenths.
    auto* odd = static_cast<LytText*>(doc.Elements().Add(kLytText));
    odd->Operation4({1.5, 0.15, 2.25, 100.15});
    odd->SetOption16(0.15);
    for (LytElement* e : {static_cast<LytElement*>(map), static_cast<LytElement*>(text),
                          static_cast<LytElement*>(odd)}) {
        // The whole layout is compared as text, so a change to some other element or to the page
        // would be noticed as well.
        const QByteArray before = WriteLayoutXml(doc);
        LytPropertiesForm form(*e, nullptr, {});
        form.Apply();
        EXPECT_EQ(WriteLayoutXml(doc), before) << e->ElementType();
    }
    doc.Page().SetMargins({12.34, 0.15, 7.77, 100.05});
    doc.SetGridSpacing(2.25);
    {
        const QByteArray before = WriteLayoutXml(doc);
        LytPageSetupForm same(doc);
        ASSERT_TRUE(same.Apply());
        EXPECT_EQ(WriteLayoutXml(doc), before);
    }
    LytPropertiesForm form(*map, nullptr, {});
    form.MapScaleBox()->setValue(500);
    // The box shows millimetres while the layout keeps tenths, so 50 becomes a width of 500. In
    // the same way the scale box takes the 500 of 1:500 and stores 0.002.
    form.FrameBox(2)->setValue(50); // 50 mm wide
    form.Apply();
    EXPECT_DOUBLE_EQ(map->Scale(), 0.002);
    EXPECT_NEAR(map->Bounds().Width(), 500, 1e-9);
    // Scale and width were edited, the centre was not. It keeps all its digits although the form
    // was applied with changes.
    EXPECT_NEAR(map->Center().X, 10.12345, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// The control's mouse and keys

class LayoutControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.resize(700, 900);
        control.show();
        // The simulated mouse and key events need a window that is really on the screen, and the
        // layout of its viewport is settled by then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
        control.SetViewScale(1.0);
        control.horizontalScrollBar()->setValue(0);
        control.verticalScrollBar()->setValue(0);
    }
    // Turns page tenths of a millimetre into a viewport pixel. Rounding to whole pixels shifts the
    // point slightly, which is why the results of a drag are compared within 3 units.
    QPoint At(double x, double y) const { return control.ToViewport(QPointF(x, y)).toPoint(); }
    void Drag(QPoint from, QPoint to)
    {
        QWidget* v = control.viewport();
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        // The stop halfway gives the control two move events between press and release, as a real
        // drag would, instead of one jump.
        QTest::mouseMove(v, (from + to) / 2);
        QTest::mouseMove(v, to);
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    }
    LayoutControl control;
};

TEST_F(LayoutControlTest, DrawMoveResizeAndDeleteWithTheMouse)
{
    QSignalSpy edits(&control, &LayoutControl::LayoutEdited);
    ASSERT_TRUE(control.SetLytAction(kLytActionRectangle));
    Drag(At(100, 100), At(600, 400));
    ASSERT_EQ(control.Elements().Count(), 1);
    LytElement* e = control.Elements().Item(1);
    EXPECT_EQ(e->ElementType(), kLytRectangle);
    const LytRect drawn = e->Bounds();
    EXPECT_NEAR(drawn.Left, 100, 3);
    EXPECT_NEAR(drawn.Bottom, 400, 3);
    EXPECT_EQ(control.Selection().Count(), 1);
    // A drag reports one edit, on release, however many moves it had.
    EXPECT_EQ(edits.count(), 1);

    // A click without a drag draws no rectangle.
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, At(1000, 1000));
    EXPECT_EQ(control.Elements().Count(), 1);

    control.SetLytAction(kLytActionSelect);
    Drag(At(300, 250), At(500, 450));
    EXPECT_NEAR(e->Bounds().Left, drawn.Left + 200, 3);
    // A move shifts both edges by the same amount, so the width is held to a much tighter limit
    // than the position, which depends on pixels.
    EXPECT_NEAR(e->Bounds().Width(), drawn.Width(), 1e-9);
    EXPECT_EQ(edits.count(), 2);

    // The bottom-right handle makes it larger.
    const LytRect moved = e->Bounds();
    Drag(At(moved.Right, moved.Bottom), At(moved.Right + 100, moved.Bottom + 50));
    EXPECT_NEAR(e->Bounds().Width(), moved.Width() + 100, 3);
    EXPECT_NEAR(e->Bounds().Height(), moved.Height() + 50, 3);
    // The bottom-right handle moves two edges. The left edge is not recomputed and stays exactly
    // equal.
    EXPECT_EQ(e->Bounds().Left, moved.Left);

    // Arrow keys move by a millimetre; Delete deletes.
    const double left = e->Bounds().Left;
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(e->Bounds().Left, left + 10);
    QTest::keyClick(&control, Qt::Key_Delete);
    EXPECT_EQ(control.Elements().Count(), 0);
    // Draw, move, resize, arrow key and delete make five edits. The click that drew nothing is not
    // among them.
    EXPECT_EQ(edits.count(), 5);
}

TEST_F(LayoutControlTest, PolylinesFinishOnDoubleClickAndLinesKeepTheirDirection)
{
    control.SetLytAction(kLytActionPolyline);
    QWidget* v = control.viewport();
    QTest::mouseClick(v, Qt::LeftButton, {}, At(100, 100));
    QTest::mouseClick(v, Qt::LeftButton, {}, At(300, 100));
    QTest::mouseClick(v, Qt::LeftButton, {}, At(300, 400));
    // The double click falls on the last point and ends the line without adding it again, so 3
    // points are expected and not 4.
    QTest::mouseDClick(v, Qt::LeftButton, {}, At(300, 400));
    ASSERT_EQ(control.Elements().Count(), 1);
    auto* poly = dynamic_cast<LytPolyShape*>(control.Elements().Item(1));
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->PointList().Count(), 3);

    control.SetLytAction(kLytActionLine);
    Drag(At(100, 800), At(400, 600)); // from the bottom-left up to the right
    ASSERT_EQ(control.Elements().Count(), 2);
    // Bounds hold a rectangle and cannot tell which diagonal was drawn. The kind does: page y
    // grows downwards, so 100, 800 to 400, 600 rises to the right and becomes the line-up kind.
    EXPECT_EQ(control.Elements().Item(2)->ElementType(), kLytLineUp);
}

TEST_F(LayoutControlTest, SnappingToTheGridAndGuides)
{
    control.SetGridSnapable(true);
    control.SetGridSpacing(10); // 10 mm
    control.RulerLines().Add(1, 333);
    control.SetLytAction(kLytActionRectangle);
    Drag(At(104, 96), At(331, 412));
    ASSERT_EQ(control.Elements().Count(), 1);
    // The grid step is 10 mm, or 100 units, so 104 and 96 go to 100 and 412 goes to 400. The right
    // edge at 331 has the guide at 333 much nearer than the grid line at 300, and takes it.
    EXPECT_EQ(control.Elements().Item(1)->Bounds(), (LytRect{100, 100, 333, 400}));
}

TEST_F(LayoutControlTest, MapNavigationZoomsTheMapUnderTheCursor)
{
    auto* map = static_cast<LytMap*>(control.Elements().Add(kLytMap));
    map->Operation4({100, 100, 1100, 900});
    map->SetScale(0.01);
    map->ZoomTo(0, 0);
    map->SetOption12(true);
    map->SetOption13(kLytMapZoomIn);
    QSignalSpy edits(&control, &LayoutControl::LayoutEdited);
    // A click 10 mm right of the centre: 1 m there stays under the cursor.
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, At(700, 500));
    EXPECT_DOUBLE_EQ(map->Scale(), 0.02);
    // 10 mm at 1:100 is 1 m, so the click hits x = 1. At the doubled scale the same 10 mm is 0.5
    // m, and the centre must move to 1 - 0.5 = 0.5 to keep that place under the cursor. The
    // tolerance covers the pixel rounding of the click.
    EXPECT_NEAR(map->Center().X, 0.5, 0.05);
    EXPECT_EQ(edits.count(), 1);
    // Outside the element nothing happens.
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, At(1500, 1500));
    EXPECT_DOUBLE_EQ(map->Scale(), 0.02);
    map->SetOption13(kLytMapZoomOut);
    // This click is on the centre of the element, and zooming out halves the scale from 0.02 back
    // to 0.01.
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, At(600, 500));
    EXPECT_DOUBLE_EQ(map->Scale(), 0.01);
}

} // namespace
} // namespace kvz::test
