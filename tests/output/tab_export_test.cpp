// The MapInfo TAB export of a floor, read back with GDAL: geometry to a micrometre, the
// attribute table in code page 1251, styles through the mapping, walls in their thematic
// style; and the command's messages.

#include "tests/output/output_fixture.h"

#include "common/text_file.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "output/tab_export.h"
#include "output/tab_text.h"
#include "project/action_names.h"
#include "styles/style_set.h"
#include "walls/wall_thematic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <memory>

using namespace project::action_names;

namespace kvz::test {
namespace {

using output::TabFieldValues;

// Each test starts with a fresh editor, project and mapping file. Records go into object_1 and
// room_1, Context() describes floor 1 to the exporter, and the written table is read back by GDAL
// or its tools, so a mistake in the export cannot be hidden by a matching mistake in the reading.
class TabExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvz = ed.MakeProject(1);
        // The mapping file of the program folder.
        QFile map(ed.Path(QStringLiteral("quontomapinfostyles.dat")));
        // The file is closed, and so flushed to disk, when map goes out of scope at the end of
        // SetUp. A test that rewrites the file in its own body has to close it before it exports.
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // Solid and empty fills need entries of their own: MapInfo has no brush pattern 0.
        map.write("[POINT]\r\nstyle_0=2360***36***Wingdings\r\n[LINE]\r\nstyle_0=1***5\r\n"
                  "[REGION]\r\nstyle_0=4***12\r\nstyle_1=0***2\r\nstyle_2=1***1\r\n");
    }

    // Adds one record to object_1 and returns its ID. The checks are EXPECT and not ASSERT because
    // ASSERT needs a function that returns void. Records are exported in the order they are added
    // here, which the tests rely on when they index the features.
    qint64 AddObject(const engine::Geometry& g, std::initializer_list<std::pair<const char*, QString>>
                                                    fields)
    {
        // The condition is never true, so the recordset comes back empty and serves just for
        // adding.
        auto rs = ed.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
        // AddNew opens the record with its geometry, the fields are set on it, and Update stores
        // it; the ID is read after that.
        EXPECT_TRUE(rs->AddNew(g));
        for (const auto& [name, value] : fields)
            EXPECT_TRUE(rs->SetFieldValue(QString::fromLatin1(name), value)) << name;
        EXPECT_TRUE(rs->Update());
        return rs->GetID();
    }
    // The same as AddObject, but into room_1. Rooms follow the objects in the exported table even
    // when they were added first.
    qint64 AddRoom(const engine::Geometry& g, std::initializer_list<std::pair<const char*, QString>>
                                                  fields)
    {
        auto rs = ed.Dataset(QStringLiteral("room_1"))->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs->AddNew(g));
        for (const auto& [name, value] : fields)
            EXPECT_TRUE(rs->SetFieldValue(QString::fromLatin1(name), value)) << name;
        EXPECT_TRUE(rs->Update());
        return rs->GetID();
    }

    // Builds the context anew at each call, so a test may spoil its copy and ask for another. The
    // callbacks capture this and the theme is a pointer into the wall layer, so a context must not
    // be used after the fixture or that layer is gone.
    output::TabExportContext Context()
    {
        output::TabExportContext ctx;
        ctx.Project = kvz;
        ctx.FloorSuffix = QStringLiteral("1");
        if (engine::Layer* walls = ed.map->Layers().Item(QStringLiteral("main_1@kvz")))
            ctx.WallTheme = &walls->Theme();
        // The number of segments a circle is cut into. Its ring then has 101 points, as the last
        // repeats the first.
        ctx.CirclePrecision = 100;
        ctx.ViewScale = [this] { return ed.map->ViewScale(); };
        ctx.StepProgress = [this] { ++steps; };
        return ctx;
    }

    // Members are destroyed in reverse order, so kvz is let go before the editor it came from.
    OutputEditor ed;
    engine::DataSourcePtr kvz;
    int steps = 0;
};

// Colours keep red in the lowest byte, the reverse of the #rrggbb that OGR reports: 0x0000FF reads
// back as #ff0000 and 0x204080 as #804020. Fill style 0 is the solid one.
engine::Style Solid(engine::ColorRef fill, int fillStyle = 0)
{
    engine::Style s;
    s.FillColor = fill;
    s.FillStyle = fillStyle;
    return s;
}

TEST_F(TabExportTest, EveryShapeWithItsAttributesAndStyles)
{
    // A room with a hole too short to keep, letter and flat missing, its number padded.
    engine::GeoRegion room = Square(0.125, 0.25, 4.5);
    // Two points enclose no area, so this part must vanish, while the four-point part after it
    // must stay as the one inner ring.
    room.AddPart(engine::Points{{1, 1}, {2, 1}});
    room.AddPart(engine::Points{{2, 2}, {3, 2}, {3, 3}, {2, 3}});
    AddRoom(room, {{"room_name", QString::fromUtf8("Кухня")},
                   {"room_number", QStringLiteral("0007")},
                   {"height", QStringLiteral("2.7")},
                   {"area_user", QStringLiteral("12.5")},
                   {"area_calc", QStringLiteral("2.5*5")}});
    engine::GeoPoint point(10.1234567, 20.7654321);
    engine::Style sym;
    sym.SymbolCode = 2360;
    // Red in the engine's byte order, expected back as #ff0000. The green of the pen below reads
    // the same in both orders, so it could not show a swap.
    sym.Color = 0x0000FF;
    point.SetStyle(sym);
    // The kind text comes from level_ here and from type_ for the door below; both end up in the
    // first column of the table.
    AddObject(point, {{"level_", QStringLiteral("house")},
                      {"obj_name", QString::fromUtf8("Сарай")},
                      {"letter", QString::fromUtf8("Г")},
                      {"height", QStringLiteral("3")},
                      {"area_user", QStringLiteral("15")},
                      {"area_calc", QStringLiteral("3*5")}});
    engine::GeoLine line(engine::Points{{1.000001, 2.000002}, {33.333333, 44.444444}});
    engine::Style pen;
    pen.LineStyle = 1;
    pen.LineWidth = 6;
    pen.Color = 0x00FF00;
    line.SetStyle(pen);
    AddObject(line, {{"type_", QStringLiteral("door")}, {"obj_name", QStringLiteral("ДГ-21")}});
    engine::GeoCircle circle({50, 50}, 3);
    circle.SetStyle(Solid(0xFF0000, 4));
    AddObject(circle, {{"level_", QStringLiteral("land")}});

    const QString file = ed.Path(QStringLiteral("floor.tab"));
    // The export reports failure by its return value and leaves the reason in LastError, which is
    // printed if the assertion fails.
    ASSERT_TRUE(output::ExportFloorToTab(file, Context()))
        << common::LastError().toStdString();
    EXPECT_EQ(steps, 4); // one step per record, objects and rooms

    // The attribute table holds the Russian names and texts in code page 1251.
    const QByteArray tab = [&] {
        // The raw bytes are searched because OGR hands names and values back as UTF-8, which would
        // not show the code page on disk. If the file could not be opened, the array is empty and
        // the searches below fail.
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_TRUE(tab.contains("!charset WindowsCyrillic"));
    EXPECT_TRUE(tab.contains(common::ToCp1251(QString::fromUtf8("Тип_элемента"))));
    const QByteArray dat = [&] {
        QFile f(ed.Path(QStringLiteral("floor.dat")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_TRUE(dat.contains(common::ToCp1251(QString::fromUtf8("Сооружение"))));

    // The layer definition belongs to the open dataset and the feature list is held by reference,
    // so out has to live as long as defn, f and the geometry pointers taken from them.
    OgrFile out(file);
    ASSERT_TRUE(out.ds);
    OGRFeatureDefn* defn = out.ds->GetLayer(0)->GetLayerDefn();
    // An ASSERT, because the loop below asks for seven field definitions by index.
    ASSERT_EQ(defn->GetFieldCount(), 7);
    const char* names[] = {"Тип_элемента", "Название", "Литера", "Номер",
                           "Высота",       "Площадь",  "Формула"};
    const int widths[] = {50, 200, 50, 50, 20, 20, 200};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(defn->GetFieldDefn(i)->GetNameRef(), names[i]);
        EXPECT_EQ(defn->GetFieldDefn(i)->GetWidth(), widths[i]);
        // Heights and areas are text columns too, so "2.7" comes back exactly as it was typed,
        // with no rounding or padding.
        EXPECT_EQ(defn->GetFieldDefn(i)->GetType(), OFTString);
    }
    const std::vector<OGRFeature*>& f = out.Features();
    // Three objects in the order they were added, then the room, although the room was added
    // first.
    ASSERT_EQ(f.size(), 4u);

    // The point: a font symbol of the mapping, red as MapInfo writes it, size 12.
    const auto* p = f[0]->GetGeometryRef()->toPoint();
    EXPECT_NEAR(p->getX(), 10.1234567, 1e-6);
    EXPECT_NEAR(p->getY(), 20.7654321, 1e-6);
    EXPECT_TRUE(out.Style(f[0]).contains(QStringLiteral("font-sym-36")))
        << out.Style(f[0]).toStdString();
    EXPECT_TRUE(out.Style(f[0]).contains(QStringLiteral("f:\"Wingdings\"")));
    EXPECT_TRUE(out.Style(f[0]).contains(QStringLiteral("c:#ff0000")));
    EXPECT_TRUE(out.Style(f[0]).contains(QStringLiteral("s:12pt")));
    // The fourth column, the number, stays empty for an object; the room below fills it.
    const QStringList house = {QString::fromUtf8("Сооружение"), QString::fromUtf8("Сарай"),
                               QString::fromUtf8("Г"), QString(), QStringLiteral("3"),
                               QStringLiteral("15"), QStringLiteral("3*5")};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out.Field(f[0], i), house[i]) << i;

    // The door: only its kind and name; the pen of the mapping (engine style 1 -> 5).
    const auto* l = f[1]->GetGeometryRef()->toLineString();
    // The count is asserted before points 0 and 1 are read. Checking x of the first point and y of
    // the second also shows that the direction of the line is kept.
    ASSERT_EQ(l->getNumPoints(), 2);
    EXPECT_NEAR(l->getX(0), 1.000001, 1e-6);
    EXPECT_NEAR(l->getY(1), 44.444444, 1e-6);
    EXPECT_TRUE(out.Style(f[1]).contains(QStringLiteral("mapinfo-pen-5")))
        << out.Style(f[1]).toStdString();
    EXPECT_TRUE(out.Style(f[1]).contains(QStringLiteral("w:3px"))); // 6 / 3 + 1
    EXPECT_TRUE(out.Style(f[1]).contains(QStringLiteral("c:#00ff00")));
    EXPECT_EQ(out.Field(f[1], 0), QString::fromUtf8("Дверь"));
    EXPECT_EQ(out.Field(f[1], 1), QString::fromUtf8("ДГ-21"));
    EXPECT_EQ(out.Field(f[1], 2), QString());

    // The circle: a polygon of 100 segments on the circle, brush of the mapping.
    const OGRGeometry* c = f[2]->GetGeometryRef();
    // wkbFlatten drops a possible Z flag from the type. The type is asserted first because
    // toPolygon is a plain cast that needs a real polygon.
    ASSERT_EQ(wkbFlatten(c->getGeometryType()), wkbPolygon);
    const OGRLinearRing* ring = c->toPolygon()->getExteriorRing();
    EXPECT_EQ(ring->getNumPoints(), 101);
    // Checking each vertex's distance from the centre proves the shape without fixing at which
    // angle the ring starts or which way it runs.
    for (int i = 0; i < ring->getNumPoints(); ++i)
        EXPECT_NEAR(std::hypot(ring->getX(i) - 50, ring->getY(i) - 50), 3.0, 1e-6);
    EXPECT_TRUE(out.Style(f[2]).contains(QStringLiteral("mapinfo-brush-12")))
        << out.Style(f[2]).toStdString();
    EXPECT_TRUE(out.Style(f[2]).contains(QStringLiteral("fc:#0000ff")));
    EXPECT_EQ(out.Field(f[2], 0), QString::fromUtf8("Угодие"));

    // The room last: the short hole left out, red outline, no fill.
    const OGRGeometry* r = f[3]->GetGeometryRef();
    ASSERT_EQ(wkbFlatten(r->getGeometryType()), wkbPolygon);
    // Of the two inner parts the two-point one is gone and the four-point one is left.
    EXPECT_EQ(r->toPolygon()->getNumInteriorRings(), 1);
    OGREnvelope e;
    r->getEnvelope(&e);
    // Square takes a corner and a side: the left edge is 0.125 and the top is 0.25 + 4.5 = 4.75.
    EXPECT_NEAR(e.MinX, 0.125, 1e-6);
    EXPECT_NEAR(e.MaxY, 4.75, 1e-6);
    // The room was given no style, so the red outline and the missing fill come from the export.
    // In an OGR brush "bc" is the background colour, and its absence means a transparent one.
    EXPECT_TRUE(out.Style(f[3]).contains(QStringLiteral("c:#ff0000")));
    EXPECT_FALSE(out.Style(f[3]).contains(QStringLiteral("bc:"))); // transparent
    // The room has no letter and no flat, yet its third column reads "А, помещ.№ 1". The padded
    // number "0007" loses its zeros and goes out as "7".
    const QStringList roomValues = {QString::fromUtf8("Комната"), QString::fromUtf8("Кухня"),
                                    QString::fromUtf8("А, помещ.№ 1"), QStringLiteral("7"),
                                    QStringLiteral("2.7"), QStringLiteral("12.5"),
                                    QStringLiteral("2.5*5")};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out.Field(f[3], i), roomValues[i]) << i;
}

TEST_F(TabExportTest, GroupsAreWrittenMemberByMemberAndWallsTakeTheirThematicStyle)
{
    engine::GeoCompound inner;
    engine::GeoPoint a(1, 1);
    engine::Style green;
    green.Color = 0x00FF00;
    // The mapping file has no entry for this code, so the symbol has to be found without it; it is
    // expected back as MapInfo symbol 67.
    green.SymbolCode = 100050;
    a.SetStyle(green);
    inner.AddGeometry(a);
    engine::GeoCompound outer;
    engine::GeoLine first(engine::Points{{0, 0}, {1, 0}});
    outer.AddGeometry(first);
    outer.AddGeometry(inner);
    // A Rect is left, top, right, bottom with y growing upwards, so the top 6 is above the bottom
    // 5. The rectangle goes out as a polygon.
    outer.AddGeometry(engine::GeoRect(engine::Rect{5, 6, 7, 5}));
    // One record becomes three features. The group nested in the middle is opened in its place,
    // giving line, point, polygon, and the checks below find the record's kind and name on its
    // members.
    AddObject(outer, {{"level_", QStringLiteral("room")}, {"obj_name", QStringLiteral("Шкаф")}});

    // The wall layer's theme: capital brick walls in grey, a facing in brown.
    engine::Layer* walls = ed.map->Layers().Item(QStringLiteral("main_1@kvz"));
    ASSERT_TRUE(walls);
    engine::LayerTheme& theme = walls->Theme();
    // The walls added below carry plain "wall" in type_, which is no value of this theme. The
    // export looks them up by the key WallExportKey makes from obj_name and field1, for example
    // "Капитальная" with "Бетон+металл" gives wall_1_1.
    theme.SetExpression(QStringLiteral("type_"));
    const int brick = theme.AddValue(QStringLiteral("wall_1_1"));
    theme.SetItemStyle(brick, Solid(0x808080));
    const int facing = theme.AddValue(QStringLiteral("wall_4"));
    theme.SetItemStyle(facing, Solid(0x204080));
    engine::GeoRegion w1 = Square(10, 10, 1);
    // An almost black fill of the wall's own, expected back as #010000. It differs from both theme
    // colours, so the result tells whether the theme or the wall's own style was used.
    w1.SetStyle(Solid(0x000001));
    AddObject(w1, {{"type_", QStringLiteral("wall")},
                   {"obj_name", QString::fromUtf8("Капитальная")},
                   {"field1", QString::fromUtf8("Бетон+металл")}});
    // Facing gives wall_4 even for the kind "Неполная", so this wall turns brown.
    AddObject(w1, {{"type_", QStringLiteral("wall")},
                   {"obj_name", QString::fromUtf8("Неполная")},
                   {"field1", QString::fromUtf8("Облицовка")}});
    // With no theme value for its key, the wall keeps its own style.
    AddObject(w1, {{"type_", QStringLiteral("wall")},
                   {"obj_name", QString::fromUtf8("Перегородка")},
                   {"field1", QString::fromUtf8("Дерево")}}); // wall_3_2 is not in the theme

    const QString file = ed.Path(QStringLiteral("groups.tab"));
    ASSERT_TRUE(output::ExportFloorToTab(file, Context())) << common::LastError().toStdString();
    OgrFile out(file);
    const std::vector<OGRFeature*>& f = out.Features();
    // Three members of the group and three walls. The count is asserted because the features are
    // indexed below.
    ASSERT_EQ(f.size(), 6u);
    // Member order, nested groups opened; each member with its own style and the group's
    // attributes.
    EXPECT_EQ(wkbFlatten(f[0]->GetGeometryRef()->getGeometryType()), wkbLineString);
    EXPECT_EQ(wkbFlatten(f[1]->GetGeometryRef()->getGeometryType()), wkbPoint);
    EXPECT_TRUE(out.Style(f[1]).contains(QStringLiteral("mapinfo-sym-67")))
        << out.Style(f[1]).toStdString();
    EXPECT_TRUE(out.Style(f[1]).contains(QStringLiteral("c:#00ff00")));
    EXPECT_EQ(wkbFlatten(f[2]->GetGeometryRef()->getGeometryType()), wkbPolygon);
    EXPECT_EQ(out.Field(f[1], 0), QString::fromUtf8("Интерьер"));
    EXPECT_EQ(out.Field(f[2], 1), QString::fromUtf8("Шкаф"));
    EXPECT_TRUE(out.Style(f[3]).contains(QStringLiteral("fc:#808080")))
        << out.Style(f[3]).toStdString();
    EXPECT_TRUE(out.Style(f[4]).contains(QStringLiteral("fc:#804020")))
        << out.Style(f[4]).toStdString();
    EXPECT_TRUE(out.Style(f[5]).contains(QStringLiteral("fc:#010000")))
        << out.Style(f[5]).toStdString();
    // For a wall the name column joins the kind and the material with "; ".
    EXPECT_EQ(out.Field(f[3], 1), QString::fromUtf8("Капитальная; Бетон+металл"));
}

TEST(WallExportKey, RulesInOrder)
{
    // Kind and material are the texts of the record's obj_name and field1; key is the theme value
    // they must lead to.
    struct Case {
        const char* kind;
        const char* material;
        const char* key;
    };
    // Without a material, where "Не задан" counts as empty, the key holds the kind alone: 1
    // capital, 2 partition, 0 none. With a material it is material, then kind, so concrete in a
    // capital wall is wall_0_1 and brick in a partition wall_1_2. Facing is wall_4 for both kinds
    // tried, and the material "Перегородка" in a capital wall is wall_10_0. Reinforced concrete
    // and concrete with brick count as brick. The kind "Неполная" otherwise gives plain "wall", as
    // does a material the rules do not know.
    const Case cases[] = {
        {"Перегородка", "", "wall_2"},          {"Капитальная", "Не задан", "wall_1"},
        {"", "", "wall_0"},                     {"Не задан", "", "wall_0"},
        {"Капитальная", "Бетон", "wall_0_1"},   {"Перегородка", "Кирпич", "wall_1_2"},
        {"", "Камень", "wall_2_0"},             {"Капитальная", "Бетон+металл", "wall_1_1"},
        {"Капитальная", "Бетон+кирпич", "wall_1_1"},
        {"Перегородка", "Настраиваемый", "wall_6_2"},
        {"Не задан", "Металл", "wall_8_0"},     {"Капитальная", "Ракушняк", "wall_9_1"},
        {"Неполная", "Кирпич", "wall"},         {"Неполная", "", "wall"},
        {"Неполная", "Облицовка", "wall_4"},    {"Капитальная", "Облицовка", "wall_4"},
        {"Капитальная", "Перегородка", "wall_10_0"},
        {"Неполная", "Перегородка", "wall"},    {"Капитальная", "Стекло", "wall"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output::WallExportKey(QString::fromUtf8(c.kind), QString::fromUtf8(c.material)),
                  QString::fromLatin1(c.key))
            << c.kind << " / " << c.material;
}

// Each step breaks the context a little more, and the message shows which check comes first: the
// project, then the object dataset, then the room dataset, then whether there is anything to
// export.
TEST_F(TabExportTest, FailuresSayWhy)
{
    output::TabExportContext ctx = Context();
    const QString file = ed.Path(QStringLiteral("x.tab"));
    // The datasets of floor 1 exist but hold no records, which counts as a failure and not as an
    // empty table.
    EXPECT_FALSE(output::ExportFloorToTab(file, ctx));
    EXPECT_EQ(common::LastError(), QString::fromUtf8("Карта пустая. Нет данных для экспорта."));
    // Floor 7 has no datasets. The message names the prefix "object_" without the floor.
    ctx.FloorSuffix = QStringLiteral("7");
    EXPECT_FALSE(output::ExportFloorToTab(file, ctx));
    EXPECT_EQ(common::LastError(), QString::fromUtf8("Утерян источник данных \"object_\"."));
    // The floor is still 7, so the answer "kvz" shows that the project is checked before its
    // datasets.
    ctx.Project = nullptr;
    EXPECT_FALSE(output::ExportFloorToTab(file, ctx));
    EXPECT_EQ(common::LastError(), QString::fromUtf8("Утерян источник данных \"kvz\"."));
    // This comes last because the dataset is not put back. The fresh context restores the project
    // and floor 1, so object_1 is found and the lost room_1 is what gets reported.
    ASSERT_TRUE(kvz->DeleteDataset(QStringLiteral("room_1")));
    ctx = Context();
    EXPECT_FALSE(output::ExportFloorToTab(file, ctx));
    EXPECT_EQ(common::LastError(), QString::fromUtf8("Утерян источник данных \"room_\"."));
    // None of the four failures may leave a table file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(TabExportTest, CommandReplacesTheWholeTableAndSetsTheScale)
{
    AddObject(Square(0, 0, 1), {{"type_", QStringLiteral("column")}});
    ed.Manager();
    const QString file = ed.Path(QStringLiteral("plan.tab"));
    // An old table of another shape beside it, with an index: its files must not survive.
    WriteMapInfoTable(file, 3);
    {
        // The inner block closes the file, so its bytes are on disk and nothing holds it open when
        // the export runs. The index describes the old table and would be wrong beside the new
        // one.
        QFile old(ed.Path(QStringLiteral("plan.ind")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ed.combo->addItem(QString::fromUtf8("межевой план"));
    ed.ChooseFile(file);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
    ASSERT_EQ(ed.messages.size(), 1);
    EXPECT_EQ(ed.messages[0], QString::fromUtf8("Экспорт завершен успешно."));
    EXPECT_FALSE(QFileInfo::exists(ed.Path(QStringLiteral("plan.ind"))));
    // Comparing the whole list shows that the scale was set once, and to 500.
    EXPECT_EQ(ed.outputServices.scales, std::vector<double>{500});
    // The caption shows the file name without its folder. value(0) gives an empty string for an
    // empty list, so a missing caption fails the check and does not crash the test.
    EXPECT_EQ(ed.progressCaptions.value(0), QStringLiteral("Экспорт plan.tab ..."));
    EXPECT_FALSE(ed.progressShown);
    OgrFile out(file);
    // A single feature with the new kind text shows that the old table was replaced and not added
    // to.
    EXPECT_EQ(out.Features().size(), 1u);
    EXPECT_EQ(out.Field(out.Features()[0], 0), QString::fromUtf8("Колонна"));

    // A cancelled dialog does nothing; an empty floor fails with the text of its reason.
    ed.messages.clear();
    // No file has been chosen since the last export, which stands for a cancelled dialog: the
    // command still runs but shows no message.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
    EXPECT_TRUE(ed.messages.isEmpty());
    // Floor 5 has no datasets, so the export fails, and the command puts its own words in front of
    // the reason taken from the export.
    ed.outputServices.floor = QStringLiteral("5");
    ed.ChooseFile(ed.Path(QStringLiteral("other.tab")));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
    EXPECT_EQ(ed.messages.value(0),
              QString::fromUtf8("Ошибка с сообщением : Утерян источник данных \"object_\"."));
}

// The corners (x1, y1, x2, y2) of every text of a table, in order, from the MIF file the
// outside converter writes of it.
std::vector<std::array<double, 4>> MifTextBoxes(const QString& table)
{
    QTemporaryDir dir;
    const QString mif = dir.filePath(QStringLiteral("texts.mif"));
    QProcess convert;
    // The .mif ending of the target makes GDAL's driver write the text form of the format, which
    // can be parsed line by line. The program must be on the search path.
    convert.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("MapInfo File"), mif, table});
    // The exit code is read only after the process has finished; a program that cannot start or
    // runs over a minute fails here with its error output.
    EXPECT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0)
        << convert.readAllStandardError().toStdString();
    QFile f(mif);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << mif.toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    std::vector<std::array<double, 4>> boxes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // The word has to stand alone: "Text" and "Text (...)" pass, while a longer word that
        // merely begins with these letters is skipped.
        if (!line.startsWith(QLatin1String("Text"), Qt::CaseInsensitive) ||
            (line.size() > 4 && !line[4].isSpace()))
            continue;
        // The quoted text, then the corners.
        for (qsizetype j = i + 1; j < lines.size() && j <= i + 3; ++j) {
            // The first of the next three lines that is exactly four numbers is taken. A line
            // "Кухня" in quotes is one word and is passed over; "10 9 12 10" becomes the box {10,
            // 9, 12, 10}. A text without such a line adds no box, so callers must check the count
            // before they index.
            const QStringList n = lines[j].simplified().split(QLatin1Char(' '));
            bool ok = n.size() == 4;
            std::array<double, 4> box{};
            for (int k = 0; ok && k < 4; ++k)
                box[static_cast<std::size_t>(k)] = n[k].toDouble(&ok);
            if (ok) {
                boxes.push_back(box);
                break;
            }
        }
    }
    return boxes;
}

// Gives an empty array for a missing file as well as for an empty one, so a before and after
// comparison also holds for a file that never existed.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void so that ASSERT can be used; a failure leaves this helper but not the test that
// called it. The file is closed on return.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A table named x.tab keeps its attributes in x.dat, and a project x.sdb keeps its own data in
// x.dat too, so an export under the project's name would overwrite it. The command has to refuse
// before it touches a file.
TEST_F(TabExportTest, ExportsNeverWriteOrDeleteAFileOfAProject)
{
    AddObject(Square(0, 0, 1), {{"type_", QStringLiteral("column")}});
    ed.Manager();
    ASSERT_TRUE(QDir(ed.dir.path()).mkpath(QStringLiteral("proj")));
    // The open project as saved, and another project in the same folder.
    const QByteArray floors = common::ToCp1251(
        QString::fromUtf8("[DATA]\r\nAdres=ул. Ленина, 1\r\n[LAYER_1]\r\nName=1 этаж\r\n"));
    // Only dom is set as the open project below. The refusal for other must therefore come from
    // the files that lie beside the target.
    for (const char* name : {"dom", "other"}) {
        const QString base = ed.Path(QStringLiteral("proj/") + QLatin1String(name));
        WriteFile(base + QStringLiteral(".sdb"), "sdb");
        WriteFile(base + QStringLiteral(".sdd"), "sdd");
        WriteFile(base + QStringLiteral(".dat"), floors);
    }
    ed.state.ProjectFileName = ed.Path(QStringLiteral("proj/dom.sdb"));

    struct Case {
        const char* target;
        bool oldTable;
        const char* projectFile; // the file the refusal names
    };
    const Case cases[] = {
        {"proj/dom.tab", false, "proj/dom.dat"},
        {"proj/dom.tab", true, "proj/dom.dat"},
        {"proj/other.tab", true, "proj/other.dat"},
        // Beside the datasource open in the workspace, whose .dat does not exist yet.
        {"kvz.tab", false, "kvz.dat"},
    };
    // The table's own files without .dat, since that name is the project's and is checked apart,
    // by its contents.
    const QStringList tableExts = {QStringLiteral(".tab"), QStringLiteral(".map"),
                                   QStringLiteral(".id"), QStringLiteral(".ind")};
    for (const Case& c : cases) {
        const QString target = ed.Path(QString::fromLatin1(c.target));
        const QString base = target.chopped(4);
        for (const QString& ext : tableExts) {
            // The first two cases share one base name, so each case first clears the files and
            // then lays down an old table if it asks for one.
            QFile::remove(base + ext);
            if (c.oldTable)
                WriteFile(base + ext, "old table");
        }
        const QByteArray datBefore = FileBytes(base + QStringLiteral(".dat"));
        ed.messages.clear();
        ed.ChooseFile(target);
        // The command counts as executed even when it refuses; the refusal shows only in the
        // message.
        ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
        ASSERT_EQ(ed.messages.size(), 1) << c.target;
        EXPECT_EQ(ed.messages[0],
                  QString::fromUtf8("Экспорт в файл \"") + target +
                      QString::fromUtf8("\" невозможен: файл \"") +
                      ed.Path(QString::fromLatin1(c.projectFile)) +
                      QString::fromUtf8("\" принадлежит проекту.\rВыберите для экспорта другое "
                                        "имя файла или другую папку."))
            << c.target;
        // For kvz.tab there is no .dat beforehand, so both sides are empty and a file with any
        // contents written by the export would show.
        EXPECT_EQ(FileBytes(base + QStringLiteral(".dat")), datBefore) << c.target;
        // A refusal must neither create table files nor delete the old ones: they exist afterwards
        // exactly when they existed before.
        for (const QString& ext : tableExts)
            EXPECT_EQ(QFileInfo::exists(base + ext), c.oldTable) << c.target << ext.toStdString();
        if (c.oldTable) {
            EXPECT_EQ(FileBytes(base + QStringLiteral(".tab")), QByteArray("old table"));
        }
    }
    EXPECT_EQ(FileBytes(ed.Path(QStringLiteral("proj/dom.dat"))), floors);

    // The DXF export guards its one file the same way.
    ed.messages.clear();
    // The chosen target is itself the project file, so its contents must still be "sdb" after the
    // refusal.
    ed.ChooseFile(ed.Path(QStringLiteral("proj/other.sdb")));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_DXF));
    ASSERT_EQ(ed.messages.size(), 1);
    EXPECT_TRUE(ed.messages[0].contains(QString::fromUtf8("принадлежит проекту")));
    EXPECT_EQ(FileBytes(ed.Path(QStringLiteral("proj/other.sdb"))), QByteArray("sdb"));

    // A table of its own name beside no project is written as before.
    ed.messages.clear();
    // The folder still holds two projects; what matters is the name, as no project there is called
    // plan.
    ed.ChooseFile(ed.Path(QStringLiteral("proj/plan.tab")));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Экспорт завершен успешно."));
}

// What any MapInfo reader sees, read with GDAL's own API: texts as high as their boxes, fills
// with their MapInfo brushes without a mapping file, and a shape without geometry left out
// and counted while the rest is written.
TEST_F(TabExportTest, AMapInfoReaderSeesTheBoxHeightsFillsAndEveryShapeThatHasAGeometry)
{
    // Takes away the mapping file SetUp wrote, so the brushes checked below come from the export's
    // own defaults.
    ASSERT_TRUE(QFile::remove(ed.Path(QStringLiteral("quontomapinfostyles.dat"))));
    engine::TextStyle ts;
    ts.FontName = QStringLiteral("Arial");
    ts.FontHeight = 0.8;
    engine::GeoText oneLine;
    oneLine.SetTextStyle(ts);
    oneLine.AddPart({QString::fromUtf8("Кухня"), 10, 10, 0});
    engine::GeoText twoLines;
    twoLines.SetTextStyle(ts);
    twoLines.AddPart({QString::fromUtf8("Жилая\r\nкомната"), 20, 10, 0});
    // The two texts go in first, so they are features 0 and 1 and the boxes in the MIF file come
    // in the same order.
    AddObject(oneLine, {});
    AddObject(twoLines, {});
    engine::GeoRegion solid = Square(0, 0, 4);
    solid.SetStyle(Solid(0x0000FF)); // red
    AddObject(solid, {{"level_", QStringLiteral("house")}});
    engine::GeoRegion hatched = Square(5, 0, 4);
    hatched.SetStyle(Solid(0x00FF00, engine::kFillBackwardDiagonal)); // green "///"
    AddObject(hatched, {{"level_", QStringLiteral("land")}});
    // A line of one point has no length. Together with the flat region below it makes the two
    // shapes the message counts.
    AddObject(engine::GeoLine(engine::Points{{1, 1}}), {{"level_", QStringLiteral("line")}});
    engine::GeoRegion flat;
    // The ring runs out and straight back over two distinct points, so it is closed but encloses
    // nothing.
    flat.AddPart(engine::Points{{0, 0}, {1, 1}, {0, 0}});
    AddObject(flat, {{"level_", QStringLiteral("land")}});
    // Added after the two skipped shapes, to show that the export goes on past them.
    AddObject(engine::GeoLine(engine::Points{{0, 5}, {9, 5}}),
              {{"level_", QStringLiteral("line")}});

    ed.Manager();
    const QString file = ed.Path(QStringLiteral("floor.tab"));
    ed.ChooseFile(file);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
    ASSERT_EQ(ed.messages.size(), 1);
    EXPECT_EQ(ed.messages[0],
              QString::fromUtf8("Экспорт завершен. Пропущено объектов без геометрии: 2"));

    OgrFile out(file);
    ASSERT_TRUE(out.ds);
    const std::vector<OGRFeature*>& f = out.Features();
    // Seven records were added and two left out, so the last line is feature 4.
    ASSERT_EQ(f.size(), 5u);
    // The boxes of the texts as a MapInfo reader has them: the interchange file ogr2ogr makes
    // of the table gives each text's corners.
    const std::vector<std::array<double, 4>> boxes = MifTextBoxes(file);
    ASSERT_EQ(boxes.size(), 2u);
    const engine::GeoText* texts[] = {&oneLine, &twoLines};
    for (int i = 0; i < 2; ++i) {
        const auto [x1, y1, x2, y2] = boxes[static_cast<std::size_t>(i)];
        double x = 0, y = 0, box = 0, width = 0;
        // The export's own calculation gives the corner where the text box starts. The other two
        // results are not needed here, as the height is compared with the text's bounds.
        ASSERT_TRUE(output::ComputeTabTextAnchor(*texts[i], x, y, box, width));
        EXPECT_NEAR(x1, x, 1e-4) << i;
        EXPECT_NEAR(y1, y, 1e-4) << i;
        // As high as the map draws the text, every line of it.
        EXPECT_NEAR(y2 - y1, texts[i]->Bounds().Height(), 1e-4) << i;
        EXPECT_GT(x2, x1) << i;
    }
    // The comma ends the number, so brush 2 is not confused with brush 20 or higher.
    EXPECT_TRUE(out.Style(f[2]).contains(QStringLiteral("mapinfo-brush-2,")))
        << out.Style(f[2]).toStdString();
    EXPECT_TRUE(out.Style(f[2]).contains(QStringLiteral("fc:#ff0000")));
    EXPECT_TRUE(out.Style(f[3]).contains(QStringLiteral("mapinfo-brush-6,")))
        << out.Style(f[3]).toStdString();
    EXPECT_TRUE(out.Style(f[3]).contains(QStringLiteral("fc:#00ff00")));
    EXPECT_EQ(out.Field(f[3], 0), QString::fromUtf8("Угодие"));
    EXPECT_EQ(wkbFlatten(f[4]->GetGeometryRef()->getGeometryType()), wkbLineString);
    EXPECT_EQ(out.Field(f[4], 0), QString::fromUtf8("Линейный"));
}

// A wall without a material is drawn by the wall layer's thematic without a fill, a brick wall
// filled: a MapInfo reader of the table gets the same, read with ogrinfo.
TEST_F(TabExportTest, WallsGoOutWithTheFillTheMapDrawsThem)
{
    ASSERT_TRUE(QFile::remove(ed.Path(QStringLiteral("quontomapinfostyles.dat"))));
    styles::StyleSet set;
    styles::InitDefaultStyles(set);
    engine::Layer* wallLayer = ed.map->Layers().Item(QStringLiteral("main_1@kvz"));
    ASSERT_TRUE(wallLayer);
    // Fills the wall layer's theme from the default styles. The map drawing and the export both
    // take their wall styles from this one theme, which is what makes them comparable.
    walls::FillWallTheme(wallLayer->Theme(), set.WallThematicBaseStyle(), set.WallMaterialColors,
                         {.FloorSpecColor = QStringLiteral("clBlack")});
    // Green under the walls, to tell a white fill from none.
    const engine::DatasetPtr under = kvz->CreateDataset(
        QStringLiteral("under"), engine::kDatasetRegion, 0, engine::Rect{-100, 100, 100, -100});
    ASSERT_TRUE(under);
    // Reaches from -10 to 30 both ways, so it lies under the entire view set below.
    engine::GeoRegion ground = Square(-10, -10, 40);
    ground.SetStyle(Solid(0x00FF00));
    ed.Add(QStringLiteral("under"), ground);
    ASSERT_TRUE(ed.map->Layers().Add(under, false));

    // The key is the theme value for a capital wall of that material: wall_1 without one, whether
    // it is empty or "Не задан", and wall_1_1 for brick.
    const struct {
        const char* material;
        const char* key;
        bool filled;
    } cases[] = {
        {"Не задан", "wall_1", false}, {"", "wall_1", false}, {"Кирпич", "wall_1_1", true}};
    for (int i = 0; i < 3; ++i) {
        // Squares of side 2 start at x = 0, 3 and 6, which leaves a gap of 1 between them.
        engine::GeoRegion wall = Square(i * 3.0, 0, 2);
        wall.SetStyle(set.WallStyle);
        // Each wall is stored twice: as an object with kind and material, which the export reads,
        // and in main_1 under its theme key, which the map draws.
        AddObject(wall, {{"type_", QStringLiteral("wall")},
                         {"obj_name", QString::fromUtf8("Капитальная")},
                         {"field1", QString::fromUtf8(cases[i].material)}});
        ed.Add(QStringLiteral("main_1"), wall, QLatin1String(cases[i].key));
    }
    // The view, x from -1 to 9 and y from -1 to 3, holds all three walls. It must be set before
    // the drawing and stay unchanged, because MapToPixel below has to use the same view as the
    // image.
    ed.map->SetViewBounds({-1, 3, 9, -1});
    const QImage drawn = ed.map->MapImage();

    const QString file = ed.Path(QStringLiteral("walls.tab"));
    ASSERT_TRUE(output::ExportFloorToTab(file, Context())) << common::LastError().toStdString();
    QProcess info;
    info.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), file});
    ASSERT_TRUE(info.waitForFinished(60000) && info.exitCode() == 0);
    QStringList brushes;
    static const QRegularExpression brush(QStringLiteral("mapinfo-brush-(\\d+)"));
    // One style line is collected per feature, in the order of the cases. A style without a brush
    // gives an empty string, so the count still matches and the comparison below shows it.
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.trimmed().startsWith(QLatin1String("Style =")))
            brushes << brush.match(line).captured(1);
    ASSERT_EQ(brushes.size(), 3) << brushes.join(QLatin1Char(' ')).toStdString();
    for (int i = 0; i < 3; ++i) {
        // The centre of the wall, one unit from each edge, so that the outline does not colour the
        // pixel. For the third wall this is the point (7, 1).
        const QColor inside = drawn.pixelColor(ed.map->MapToPixel({i * 3.0 + 1, 1}).toPoint());
        // Where the wall has no fill the green ground shows through; any other colour means it was
        // filled.
        EXPECT_EQ(inside != QColor(Qt::green), cases[i].filled) << cases[i].material;
        // MapInfo's pattern 1 is no fill.
        EXPECT_EQ(brushes[i] != QLatin1String("1"), cases[i].filled)
            << cases[i].material << ": brush " << brushes[i].toStdString();
    }
}

// The style tool writes a symbol's kind, and a bitmap's picture file, after its font: a vector
// symbol goes out as a MapInfo shape and a bitmap as a custom symbol of that picture, never as
// a character of the font.
TEST_F(TabExportTest, SymbolsGoOutAsTheKindTheMappingFileNames)
{
    // WriteOnly cuts off the mapping SetUp wrote, so only these three entries apply.
    QFile map(ed.Path(QStringLiteral("quontomapinfostyles.dat")));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    // After the font comes the kind, 1 for a bitmap followed by its picture file and 2 for a
    // vector symbol. An entry that stops at the font is a character of that font.
    map.write("[POINT]\r\nstyle_0=2360***43***ROvovezovu***1***PIN1-32.BMP\r\n"
              "style_1=84***35***ROvovezovu***2\r\nstyle_2=36***40***Wingdings\r\n");
    // The export reads this file while map is still in scope, so it has to be closed and flushed
    // first.
    map.close();
    const int codes[] = {2360, 84, 36};
    for (int i = 0; i < 3; ++i) {
        engine::GeoPoint p(i, i);
        engine::Style st;
        st.SymbolCode = codes[i];
        p.SetStyle(st);
        AddObject(p, {});
    }
    const QString file = ed.Path(QStringLiteral("symbols.tab"));
    ASSERT_TRUE(output::ExportFloorToTab(file, Context())) << common::LastError().toStdString();
    OgrFile out(file);
    const std::vector<OGRFeature*>& f = out.Features();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_TRUE(out.Style(f[0]).contains(QStringLiteral("mapinfo-custom-sym-0-PIN1-32.BMP")))
        << out.Style(f[0]).toStdString();
    EXPECT_TRUE(out.Style(f[1]).contains(QStringLiteral("mapinfo-sym-35,")))
        << out.Style(f[1]).toStdString();
    EXPECT_TRUE(out.Style(f[2]).contains(QStringLiteral("font-sym-40")))
        << out.Style(f[2]).toStdString();
    EXPECT_TRUE(out.Style(f[2]).contains(QStringLiteral("f:\"Wingdings\"")));

    // And the bitmap comes back by its picture.
    const output::StyleMappingList list = output::LoadStyleMapping();
    // The symbol number passed is 0 and not the 43 of the entry, so the picture's name alone leads
    // back to code 2360.
    EXPECT_EQ(
        output::FromMapInfoStyle(list, output::kMapInfoSymbol, 0, QStringLiteral("PIN1-32.BMP")),
        2360);
}

// A MapInfo reader takes a text's box from the table: as wide as the map letters the text, not
// the driver's guess from the length of its bytes (twice too wide for Russian). The table alone
// with one text has that text's box for its bounds, as GDAL reads them.
TEST_F(TabExportTest, TextBoxesAreAsWideAsTheMapLettersThem)
{
    struct Case {
        const char* text;
        double angle;
        bool fixedSize;
    };
    // Russian and Latin letters, two lines, a turned text and one of fixed size: the cases in
    // which a width guessed from the byte count goes wrong in different ways.
    const Case cases[] = {
        {"Кухня Ёж 12", 0, false}, {"KITCHEN 12", 0, false}, {"Жилая\r\nкомната 18,5", 0, false},
        {"Санузел", 30, false},    {"Коридор", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text of the case before has to go, or the table's bounds would span both texts.
        ASSERT_TRUE(ed.Dataset(QStringLiteral("object_1"))->Query(QString())->DeleteRecords());
        engine::TextStyle ts;
        ts.FontName = QStringLiteral("Arial");
        ts.FontHeight = 0.6;
        ts.FixedSize = c.fixedSize;
        ts.FixedFontSize = 40; // 4 mm on the plan
        ts.Align = 6;
        engine::GeoText text;
        text.SetTextStyle(ts);
        text.AddPart({QString::fromUtf8(c.text), 3, 4, c.angle});
        AddObject(text, {});

        const QString file = ed.Path(QStringLiteral("text.tab"));
        // The cases share one file name, so the old table is removed before the next is written.
        for (const char* ext : {"tab", "dat", "map", "id"})
            QFile::remove(ed.Path(QStringLiteral("text.") + QLatin1String(ext)));
        ASSERT_TRUE(output::ExportFloorToTab(file, Context())) << common::LastError().toStdString();

        // The box the map letters the text in at the scale of the export.
        engine::TextStyle flat = ts;
        // The angle belongs to the text part and not to the style, so this measures the box before
        // it is turned. The scale is the one the context hands to the export.
        const engine::TextExtent box =
            engine::MeasureText(QString::fromUtf8(c.text), flat, ed.map->ViewScale());
        const double a = c.angle * M_PI / 180;
        // The upright box around a turned one. At 0 degrees it is just Width by Height; at 30
        // degrees it is 0.87 Width + 0.5 Height wide. The formula holds from 0 to 90 degrees,
        // where sine and cosine are not negative.
        const double wide = box.Width * std::cos(a) + box.Height * std::sin(a);
        const double high = box.Width * std::sin(a) + box.Height * std::cos(a);
        OgrFile out(file);
        ASSERT_TRUE(out.ds);
        OGREnvelope e;
        // TRUE makes GDAL work the bounds out even when that means reading the features.
        ASSERT_EQ(out.ds->GetLayer(0)->GetExtent(&e, TRUE), OGRERR_NONE);
        // A tenth leaves room for small differences in measuring, yet a box twice too wide is far
        // outside it.
        EXPECT_NEAR(e.MaxX - e.MinX, wide, wide * 0.1);
        EXPECT_NEAR(e.MaxY - e.MinY, high, high * 0.1);
        ASSERT_EQ(out.Features().size(), 1u);
    }
}

// A kind the export knows gets its Russian text; one it does not know, such as "stairs", gets an
// empty string.
TEST(TabFieldValuesOf, KindsWithoutTextGetNoValues)
{
    EXPECT_EQ(output::TabKindText(QStringLiteral("line-el")), QString::fromUtf8("Линейный - лэп"));
    EXPECT_EQ(output::TabKindText(QStringLiteral("stairs")), QString());
}

} // namespace
} // namespace kvz::test
