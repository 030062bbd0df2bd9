// The DXF export of a floor as an outside reader (python3 ezdxf) sees it: every fill a hatch of
// the map's pattern, angle, spacing and colour; texts as high as their capitals on the map,
// with the map's background behind them; header extents that hold every text; and, drawn by
// ezdxf's drawing add-on, the look of the floor's image export.

#include "tests/output/ezdxf_reader.h"
#include "tests/output/output_fixture.h"

#include "engine/geometry_text.h"
#include "engine/resource_library.h"
#include "project/action_names.h"
#include "walls/opening_symbols.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <set>
#include <vector>

using namespace project::action_names;

namespace kvz::test {
namespace {

// 0x00BBGGRR as the 0xRRGGBB a DXF reader gives.
int Rgb(engine::ColorRef c)
{
    return static_cast<int>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

class DxfExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed.MakeProject(1);
        ed.Manager();
        // The main map at 1:100 sets the scale the export measures hatches and fixed-size
        // texts at.
        ASSERT_TRUE(ed.map->SetViewScale(0.01));
        ed.map->SetCenter({5, 3.5});
        ASSERT_DOUBLE_EQ(engine::TextViewScale(), ed.map->ViewScale());
    }
    void AddObject(const engine::Geometry& g, const QString& type = QStringLiteral("cosmetic"))
    {
        ed.Add(QStringLiteral("object_1"), g, type);
    }
    QString ExportDxf(const QString& name)
    {
        const QString file = ed.Path(name);
        ed.ChooseFile(file);
        EXPECT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_DXF));
        EXPECT_EQ(ed.messages.value(ed.messages.size() - 1),
                  QString::fromUtf8("Экспорт завершен успешно."));
        return file;
    }
    static engine::GeoText Text(const char* text, double x, double y, int align,
                                engine::ColorRef color, double angle = 0)
    {
        engine::TextStyle ts;
        ts.FontName = QStringLiteral("Arial");
        ts.FontHeight = 0.8;
        ts.Align = align;
        ts.Color = color;
        ts.BackColor = 0xFFFFFF;
        engine::GeoText t;
        t.SetTextStyle(ts);
        t.AddPart({QString::fromUtf8(text), x, y, angle});
        return t;
    }

    OutputEditor ed;
};

// Every kind of fill the map draws, read back: the hatches under each region from the bottom
// up (a solid background below a pattern that is not transparent), each pattern's standard
// name, the directions of its lines and their spacing on the plan, and the colours.
TEST_F(DxfExportTest, EveryFillIsAHatchOfTheMapsPatternAndEveryBackedTextAMask)
{
    const double s = 25.4 * 8 / 96; // the built-in hatches' tile, millimetres
    struct Case {
        const char* what;
        int fill;
        bool transparent;
        std::vector<const char*> hatches; // bottom up
        std::set<int> angles;             // of the pattern's lines, degrees
        double spacing;                   // millimetres on the plan
        bool ownColor;                    // the magenta of a code no library holds
    };
    const Case cases[] = {
        {"solid", engine::kFillSolid, false, {"SOLID"}, {}, 0, false},
        {"solid marked transparent", engine::kFillSolid, true, {"SOLID"}, {}, 0, false},
        {"none", engine::kFillNone, false, {}, {}, 0, false},
        {"horizontal", engine::kFillHorizontal, false, {"SOLID", "LINE"}, {0}, s, false},
        {"vertical", engine::kFillVertical, false, {"SOLID", "LINE"}, {90}, s, false},
        {"\\\\\\",
         engine::kFillForwardDiagonal,
         false,
         {"SOLID", "ANSI31"},
         {135},
         s / M_SQRT2,
         false},
        {"/// transparent",
         engine::kFillBackwardDiagonal,
         true,
         {"ANSI31"},
         {45},
         s / M_SQRT2,
         false},
        {"cross", engine::kFillCross, false, {"SOLID", "NET"}, {0, 90}, s, false},
        {"diagonal cross",
         engine::kFillDiagonalCross,
         false,
         {"SOLID", "ANSI37"},
         {45, 135},
         s / M_SQRT2,
         false},
        {"library: two materials", 953022, false, {"SOLID", "ANSI31"}, {45}, M_SQRT2, false},
        {"a code no library holds", 424242, false, {"NET"}, {0, 90}, 2.5, true},
    };
    const int count = static_cast<int>(std::size(cases));
    for (int i = 0; i < count; ++i) {
        engine::GeoRegion r = Square(10.0 * i, 0, 4);
        engine::Style st;
        st.FillStyle = cases[i].fill;
        st.FillTransparent = cases[i].transparent;
        st.FillColor = 0x102030 + static_cast<engine::ColorRef>(i);
        st.FillBackColor = 0x405060 + static_cast<engine::ColorRef>(i);
        r.SetStyle(st);
        AddObject(r);
    }
    engine::GeoText backed = Text("Кухня", 0, 10, 6, 0x0000FF);
    backed.GetTextStyle().BackColor = 0x00FFFF;
    engine::GeoText clear = Text("Коридор", 10, 10, 6, 0x0000FF);
    clear.GetTextStyle().Transparent = true;
    engine::GeoText fixed = Text("Санузел", 20, 10, 6, 0x0000FF);
    fixed.GetTextStyle().FixedSize = true;
    fixed.GetTextStyle().FixedFontSize = 35;
    for (const engine::GeoText* t : {&backed, &clear, &fixed})
        AddObject(*t);

    const QJsonObject dxf = ReadDxfWithEzdxf(ExportDxf(QStringLiteral("fills.dxf")));
    ASSERT_FALSE(dxf.isEmpty());
    EXPECT_EQ(dxf[QStringLiteral("audit")].toInt(), 0);
    std::vector<std::vector<QJsonObject>> hatches(static_cast<std::size_t>(count));
    std::vector<QJsonObject> texts;
    for (const QJsonValue& v : dxf[QStringLiteral("entities")].toArray()) {
        const QJsonObject e = v.toObject();
        if (e[QStringLiteral("type")] == QStringLiteral("MTEXT"))
            texts.push_back(e);
        if (e[QStringLiteral("type")] != QStringLiteral("HATCH"))
            continue;
        const double x = e[QStringLiteral("paths")][0][0][0].toDouble();
        hatches[static_cast<std::size_t>(std::lround(x / 10))].push_back(e);
    }
    const double mmPerUnit = 1000.0 * engine::TextViewScale();
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto& got = hatches[static_cast<std::size_t>(i)];
        ASSERT_EQ(got.size(), c.hatches.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k][QStringLiteral("pattern")].toString(), QLatin1String(c.hatches[k]));
        if (got.empty())
            continue;
        const QJsonObject& top = got.back();
        EXPECT_EQ(top[QStringLiteral("color")].toInt(),
                  c.ownColor ? 0xFF00FF : Rgb(0x102030 + static_cast<engine::ColorRef>(i)));
        if (got.size() == 2 || c.fill == engine::kFillSolid) {
            EXPECT_EQ(got.front()[QStringLiteral("color")].toInt(),
                      Rgb((c.fill == engine::kFillSolid ? 0x102030 : 0x405060) +
                          static_cast<engine::ColorRef>(i)));
        }
        std::set<int> angles;
        for (const QJsonValue& l : top[QStringLiteral("lines")].toArray()) {
            const QJsonArray line = l.toArray();
            const double a = line[0].toDouble() * M_PI / 180;
            angles.insert(static_cast<int>(std::lround(line[0].toDouble())) % 180);
            const double across =
                std::abs(-line[1].toDouble() * std::sin(a) + line[2].toDouble() * std::cos(a));
            EXPECT_NEAR(across * mmPerUnit, c.spacing, c.spacing * 0.01);
        }
        EXPECT_EQ(angles, c.angles);
    }

    // Texts stand as high as the map letters their capitals; the background the map draws
    // behind a text is its mask.
    ASSERT_EQ(texts.size(), 3u);
    const engine::GeoText* sources[] = {&backed, &clear, &fixed};
    for (std::size_t i = 0; i < 3; ++i) {
        const engine::TextStyle& ts = sources[i]->GetTextStyle();
        const double cap = engine::MeasureTextLine(ts, engine::TextViewScale()).CapHeight;
        EXPECT_NEAR(texts[i][QStringLiteral("height")].toDouble(), cap, cap * 0.001) << i;
        EXPECT_EQ(texts[i][QStringLiteral("text")].toString(), sources[i]->GetPart(1)->Text);
        EXPECT_EQ(texts[i][QStringLiteral("bg")].toInt(), ts.Transparent ? 0 : 1) << i;
        if (!ts.Transparent) {
            EXPECT_EQ(texts[i][QStringLiteral("bgcolor")].toInt(), Rgb(ts.BackColor)) << i;
        }
    }
}

// Zoom to extents in a CAD program shows every label: the header's extents hold what ezdxf
// finds in the file, texts of every alignment, turn and line count included, also those far
// from any line.
TEST_F(DxfExportTest, HeaderExtentsHoldEveryText)
{
    AddObject(engine::GeoLine(engine::Points{{0, 0}, {3, 2}}));
    int n = 0;
    for (int align = 0; align <= 8; ++align)
        for (double angle : {0.0, 37.0, 90.0, 200.0}) {
            AddObject(Text(n % 2 ? "Кухня 12,5" : "Жилая\r\nкомната", 40.0 + align * 6,
                           -30.0 + angle / 10, align, 0, angle));
            ++n;
        }
    const QJsonObject dxf = ReadDxfWithEzdxf(ExportDxf(QStringLiteral("extents.dxf")));
    ASSERT_FALSE(dxf.isEmpty());
    const QJsonArray lo = dxf[QStringLiteral("extmin")].toArray();
    const QJsonArray hi = dxf[QStringLiteral("extmax")].toArray();
    const QJsonArray box = dxf[QStringLiteral("bbox")].toArray();
    const double eps = 1e-9;
    EXPECT_LE(lo[0].toDouble(), box[0][0].toDouble() + eps);
    EXPECT_LE(lo[1].toDouble(), box[0][1].toDouble() + eps);
    EXPECT_GE(hi[0].toDouble(), box[1][0].toDouble() - eps);
    EXPECT_GE(hi[1].toDouble(), box[1][1].toDouble() - eps);
    // The texts reach beyond the line on every side.
    EXPECT_LT(lo[1].toDouble(), -31.0);
    EXPECT_GT(hi[0].toDouble(), 88.0);
}

// Pixels of a picture inside a rectangle.
struct Window {
    QImage image;
    QRect rect;

    // Nearer to the colour than halfway from white.
    bool Ink(int x, int y, QColor c) const
    {
        if (!rect.contains(x, y))
            return false;
        const QColor p = image.pixelColor(x, y);
        const auto d2 = [](QColor a, QColor b) {
            const int r = a.red() - b.red(), g = a.green() - b.green(), bl = a.blue() - b.blue();
            return r * r + g * g + bl * bl;
        };
        return 4 * d2(p, c) < d2(QColor(Qt::white), c);
    }
    double Coverage(QColor c) const
    {
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ink += Ink(x, y, c);
        return double(ink) / (rect.width() * rect.height());
    }
    // The directions (degrees, counter-clockwise on the map) hatch lines run in: from an ink
    // pixel, three pixels on along the line lie on ink too (for a cross, from half of them).
    std::set<int> Directions(QColor c) const
    {
        std::set<int> out;
        for (int angle : {0, 45, 90, 135}) {
            const int dx = angle == 90 ? 0 : angle == 135 ? -3 : 3;
            const int dy = angle == 0 ? 0 : -3;
            int ink = 0, on = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (Ink(x, y, c) && rect.contains(x + dx, y + dy)) {
                        ++ink;
                        on += Ink(x + dx, y + dy, c);
                    }
            if (ink > 0 && on > 0.35 * ink)
                out.insert(angle);
        }
        return out;
    }
    // The first and last rows holding ink; {-1, -1} for none.
    std::pair<int, int> InkRows(QColor c) const
    {
        int first = -1, last = -1;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (Ink(x, y, c)) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        return {first, last};
    }
};

// A small floor drawn from its DXF by ezdxf's drawing add-on and in the floor's image export,
// at the same extent and size: each hatched shape shows its pattern's lines in their colour
// and directions, about as dense, and each text's capitals stand as high, within a tenth.
// Both pictures stay in the build tree (test-output) beside the DXF.
TEST_F(DxfExportTest, DrawnByAnOutsideReaderTheFloorLooksAsTheMap)
{
    engine::Style wallStyle;
    wallStyle.FillStyle = engine::kFillSolid;
    wallStyle.FillColor = 0x808080;
    for (const engine::GeoRegion& wall :
         {engine::GeoRegion(engine::Points{{0, 0}, {10, 0}, {10, 0.3}, {0, 0.3}}),
          engine::GeoRegion(engine::Points{{0, 6.7}, {10, 6.7}, {10, 7}, {0, 7}}),
          engine::GeoRegion(engine::Points{{0, 0.3}, {0.3, 0.3}, {0.3, 6.7}, {0, 6.7}}),
          engine::GeoRegion(engine::Points{{9.7, 0.3}, {10, 0.3}, {10, 6.7}, {9.7, 6.7}})}) {
        engine::GeoRegion w = wall;
        w.SetStyle(wallStyle);
        AddObject(w, QStringLiteral("wall"));
    }
    const engine::GeoRegion footprint(engine::Points{{4, 0}, {4.9, 0}, {4.9, 0.3}, {4, 0.3}});
    std::unique_ptr<engine::Geometry> door = walls::DoorSymbolGeometry(footprint, 1);
    ASSERT_TRUE(door);
    engine::Style doorStyle;
    doorStyle.FillStyle = engine::kFillSolid;
    doorStyle.FillColor = 0xFFFFFF;
    door->SetStyle(doorStyle);
    AddObject(*door, QStringLiteral("door"));

    struct Hatched {
        engine::Rect at;
        int fill;
        engine::ColorRef color;
        std::set<int> directions;
    };
    const Hatched hatched[] = {
        {{1, 4, 4, 1}, engine::kFillBackwardDiagonal, 0x0000FF, {45}},
        {{6, 4, 9, 1}, engine::kFillCross, 0x00A000, {0, 90}},
    };
    for (const Hatched& h : hatched) {
        engine::GeoRegion r(engine::Points{{h.at.Left, h.at.Bottom},
                                           {h.at.Right, h.at.Bottom},
                                           {h.at.Right, h.at.Top},
                                           {h.at.Left, h.at.Top}});
        engine::Style st;
        st.FillStyle = h.fill;
        st.FillColor = h.color;
        r.SetStyle(st);
        AddObject(r);
    }
    const engine::GeoText texts[] = {
        Text("КУХНЯ 12", 1, 4.6, 6, 0xFF0000),
        Text("ЖИЛАЯ 18", 7.5, 5.3, 4, 0xFF0000),
        Text("САНУЗЕЛ 3", 0.15, 6.9, 0, 0xFF0000),
    };
    for (const engine::GeoText& t : texts)
        AddObject(t);

    const QString png = ed.Path(QStringLiteral("plan.png"));
    ed.ChooseFile(png);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGE));
    const QImage plan = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(plan.isNull());
    const QString dxf = ExportDxf(QStringLiteral("plan.dxf"));
    const QImage drawn = DrawDxfWithEzdxf(dxf, plan.size(), ed.map->ViewBounds(),
                                          outputPath(QStringLiteral("dxf_export_ezdxf.png")));
    ASSERT_EQ(drawn.size(), plan.size());
    plan.save(outputPath(QStringLiteral("dxf_export_plan.png")));
    QFile::remove(outputPath(QStringLiteral("dxf_export.dxf")));
    QFile::copy(dxf, outputPath(QStringLiteral("dxf_export.dxf")));

    const auto pixels = [&](const engine::Rect& r, int inset) {
        const QPointF a = ed.map->MapToPixel({r.Left, r.Top});
        const QPointF b = ed.map->MapToPixel({r.Right, r.Bottom});
        return QRect(QPoint(std::lround(a.x()) + inset, std::lround(a.y()) + inset),
                     QPoint(std::lround(b.x()) - inset, std::lround(b.y()) - inset));
    };
    for (const Hatched& h : hatched) {
        SCOPED_TRACE(h.fill);
        const QColor ink = engine::ToQColor(h.color);
        const Window mine{plan, pixels(h.at, 4)}, theirs{drawn, pixels(h.at, 4)};
        const double want = mine.Coverage(ink), got = theirs.Coverage(ink);
        EXPECT_GT(want, 0.05);
        EXPECT_LT(want, 0.6);
        EXPECT_GT(got, want / 2.5) << want;
        EXPECT_LT(got, want * 2.5) << want;
        EXPECT_EQ(mine.Directions(ink), h.directions);
        EXPECT_EQ(theirs.Directions(ink), h.directions);
    }
    const double pxPerUnit = ed.map->MapToPixel({1, 0}).x() - ed.map->MapToPixel({0, 0}).x();
    for (const engine::GeoText& t : texts) {
        SCOPED_TRACE(t.GetPart(1)->Text.toStdString());
        engine::Rect box = t.BoundsAt(ed.map->ViewScale());
        const double margin = box.Height() / 2;
        box = {box.Left - margin, box.Top + margin, box.Right + margin, box.Bottom - margin};
        const QColor ink = engine::ToQColor(t.GetTextStyle().Color);
        const auto [top, bottom] = Window{plan, pixels(box, 0)}.InkRows(ink);
        const auto [dTop, dBottom] = Window{drawn, pixels(box, 0)}.InkRows(ink);
        ASSERT_GE(top, 0);
        ASSERT_GE(dTop, 0);
        const double cap = bottom - top + 1, drawnCap = dBottom - dTop + 1;
        const double planCap =
            engine::MeasureTextLine(t.GetTextStyle(), ed.map->ViewScale()).CapHeight * pxPerUnit;
        EXPECT_NEAR(cap, planCap, planCap * 0.1);
        EXPECT_NEAR(drawnCap, cap, cap * 0.1);
        // Where the capitals stand.
        EXPECT_NEAR((dTop + dBottom) / 2.0, (top + bottom) / 2.0, cap * 0.15);
    }
}

} // namespace
} // namespace kvz::test
