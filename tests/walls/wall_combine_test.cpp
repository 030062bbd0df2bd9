/*
 * Checks how the walls and columns of a floor are united into the main_1 layer, one shape for each
 * kind and material key plus "wall" for all of them together. The pattern tests turn a partition's
 * cells back to the axes and compare them with a computed layout, and the group test compares
 * WallGroups with one direct union. The pass tests fill the object layer, run a WallCombiner and
 * read main_1 back; their Pump callback is the way to edit, switch floors or close the project in
 * the middle of a pass. The last pass test repeats random edits and holds the combiner that
 * remembers earlier passes against a fresh one that reads the whole floor.
 */
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/spatial_operator.h"
#include "tests/walls/walls_fixture.h"
#include "walls/wall_building.h"
#include "walls/wall_combine.h"
#include "walls/wall_records.h"
#include "walls/wall_thematic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

using namespace walls;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// ------------------------------------------------------------------------ partition pattern

struct Cell {
    // An upright rectangle, so a cell can be described this way only after the wall has been
    // turned back to lie along the x axis.
    double x0, x1, y0, y1;
};

// Rounded to a nanometre, so that turned coordinates sort as the plain ones.
double Round(double x)
{
    // Without the rounding, two cells of one row could differ by a trace in y0 after a turn and
    // sort by that trace instead of by x0. Adding 0.0 turns a negative zero into a plain one, so
    // Show does not print "-0.000000".
    return std::round(x * 1e9) / 1e9 + 0.0;
}

// Orders cells by row from below and then from left to right. Same compares index by index, so
// both of its lists have to pass through here.
void SortCells(std::vector<Cell>& cells)
{
    for (Cell& c : cells)
        c = {Round(c.x0), Round(c.x1), Round(c.y0), Round(c.y1)};
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0);
    });
}

std::vector<Cell> CellsOf(const GeoRegion& pattern)
{
    std::vector<Cell> cells;
    // Part 1 is the outline, so the cells begin at part 2. Bounds gives the true cell only for an
    // upright pattern, and the caller has to undo any turn first.
    for (int i = 2; i <= pattern.PartCount(); ++i) {
        const engine::Rect b = GeoRegion(pattern.GetPart(i)).Bounds();
        cells.push_back({b.Left, b.Right, b.Bottom, b.Top});
    }
    SortCells(cells);
    return cells;
}

// Cells of a partition laid from one end: intervals along the wall measured from the start
// corner, the first row on the face the walk starts on, the second row on the other face.
struct Layout {
    std::vector<std::pair<double, double>> first;
    std::vector<std::pair<double, double>> second;
};

// The cells of a horizontal wall 0…length × 0…thickness for a walk from (0, 0) (first row
// below) or from (length, thickness) (first row above, distances running back).
std::vector<Cell> Expected(const Layout& layout, double length, double thickness, bool fromEnd)
{
    const double h = thickness / 2;
    std::vector<Cell> cells;
    // Distances along the walk are mirrored when it starts at the far end. For a length of 2, the
    // interval 0.5 to 1.0 then becomes x from 1.0 to 1.5.
    auto add = [&](const std::pair<double, double>& d, bool firstRow) {
        const double x0 = fromEnd ? length - d.second : d.first;
        const double x1 = fromEnd ? length - d.first : d.second;
        // The first row is below when the walk starts at (0, 0) and above when it starts at the
        // far end, and the second row is the reverse, so the two flags only have to differ.
        const bool below = firstRow != fromEnd;
        cells.push_back({x0, x1, below ? 0.0 : h, below ? h : thickness});
    };
    for (const auto& d : layout.first)
        add(d, true);
    for (const auto& d : layout.second)
        add(d, false);
    SortCells(cells);
    return cells;
}

// Takes sorted lists and allows 1e-9 on each side. A different number of cells is a mismatch at
// once.
bool Same(const std::vector<Cell>& a, const std::vector<Cell>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x0 - b[i].x0) > 1e-9 || std::abs(a[i].x1 - b[i].x1) > 1e-9 ||
            std::abs(a[i].y0 - b[i].y0) > 1e-9 || std::abs(a[i].y1 - b[i].y1) > 1e-9)
            return false;
    return true;
}

std::string Show(const std::vector<Cell>& cells)
{
    std::string s;
    for (const Cell& c : cells)
        s += "[" + std::to_string(c.x0) + "," + std::to_string(c.x1) + "]x[" +
             std::to_string(c.y0) + "," + std::to_string(c.y1) + "] ";
    return s;
}

struct PartitionCase {
    double length;
    Layout layout;
};

// Blocks of 0.5 are cut alternately from the two rows, starting in the second, and the last one
// takes whatever length is left. For 2.25 the second row gets 0 to 0.5, 1.0 to 1.5 and the rest,
// 2.0 to 2.25. A wall of 0.4 is shorter than one block and has a single cell.
const PartitionCase kPartitions[] = {
    {2.0, {{{0.5, 1.0}, {1.5, 2.0}}, {{0, 0.5}, {1.0, 1.5}}}},
    {2.25, {{{0.5, 1.0}, {1.5, 2.0}}, {{0, 0.5}, {1.0, 1.5}, {2.0, 2.25}}}},
    {0.75, {{{0.5, 0.75}}, {{0, 0.5}}}},
    {0.4, {{}, {{0, 0.4}}}},
};

// The parameter is the angle in degrees by which the wall is turned before the pattern is laid.
class PartitionPattern : public ::testing::TestWithParam<double> {};

TEST_P(PartitionPattern, StaggeredCellsInsideTheOutline)
{
    const double angle = GetParam();
    const double t = 0.25;
    for (const PartitionCase& c : kPartitions) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " at " << angle << "°");
        GeoRegion wall(Points{{0, 0}, {c.length, 0}, {c.length, t}, {0, t}});
        // The turn is about the origin, and the same centre is used to turn the result back, so
        // the cells return to the coordinates that Expected computes.
        wall.Rotate({0, 0}, angle);
        std::unique_ptr<GeoRegion> pattern = PartitionWallPattern(wall);
        ASSERT_TRUE(pattern);
        // Taken before the pattern is turned back: the containment check compares cells and
        // outline in the turned position, where rounding could push a cell over the edge.
        const Points outline = pattern->GetPart(1);
        for (int i = 2; i <= pattern->PartCount(); ++i)
            EXPECT_TRUE(engine::RingInsideRing(pattern->GetPart(i), outline)) << "cell " << i;
        // The outline is the wall grown by a millimetre.
        GeoRegion grown(outline);
        grown.Rotate({0, 0}, -angle);
        EXPECT_NEAR(grown.Bounds().Left, -0.001, 1e-9);
        EXPECT_NEAR(grown.Bounds().Top, t + 0.001, 1e-9);

        pattern->Rotate({0, 0}, -angle);
        const std::vector<Cell> cells = CellsOf(*pattern);
        // The corner where the walk starts is left open, so a layout from either end is accepted.
        // The rows and offsets still have to belong to the same end.
        const bool fits = Same(cells, Expected(c.layout, c.length, t, false)) ||
                          Same(cells, Expected(c.layout, c.length, t, true));
        EXPECT_TRUE(fits) << Show(cells);
    }
}

// One upright wall and two turned ones, the last pointing into the second quadrant so that its x
// coordinates run backwards.
INSTANTIATE_TEST_SUITE_P(Angles, PartitionPattern, ::testing::Values(0.0, 30.0, 135.0));

TEST(PartitionPatternShape, OtherOutlinesStayPlain)
{
    // Five real corners leave no plain pair of long faces to lay blocks along, so the ring comes
    // back exactly as given, without even the millimetre of growth.
    const GeoRegion five(Points{{0, 0}, {2, 0}, {2, 0.25}, {1, 0.3}, {0, 0.25}});
    std::unique_ptr<GeoRegion> same = PartitionWallPattern(five);
    EXPECT_EQ(same->PartCount(), 1);
    EXPECT_EQ(same->GetPart(1), five.GetPart(1));

    // A clockwise ring gets its cells inside it too.
    const GeoRegion clockwise(Points{{0, 0}, {0, 0.25}, {2, 0.25}, {2, 0}});
    std::unique_ptr<GeoRegion> pattern = PartitionWallPattern(clockwise);
    // One outline and four cells, the same count as the 2.0 case of the table, so the direction of
    // the ring does not change the layout.
    ASSERT_EQ(pattern->PartCount(), 5);
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(engine::RingInsideRing(pattern->GetPart(i), pattern->GetPart(1)));
    // A repeated corner is not a fifth corner.
    const GeoRegion repeated(Points{{0, 0}, {2, 0}, {2, 0}, {2, 0.25}, {0, 0.25}});
    EXPECT_EQ(PartitionWallPattern(repeated)->PartCount(), 5);
}

// ------------------------------------------------------------------------------ the groups

GeoRegion Box(double x0, double y0, double x1, double y1)
{
    // The corners run counter-clockwise from the lower left one.
    return GeoRegion(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

TEST(WallGroupsUnion, SameAsUnitingThePatternedRegions)
{
    // Partitions crossing brick walls and each other, a turned one, a round wall, and enough
    // walls that "wall" is united in chunks.
    std::vector<std::pair<GeoRegion, QString>> walls;
    // The two loops give 12 * 11 = 132 walls each. With the four special ones added below, that
    // makes 268, above the 256 asserted before the union starts.
    for (int r = 0; r <= 11; ++r)
        for (int c = 0; c < 11; ++c)
            walls.emplace_back(Box(c * 3 - 0.1, r * 2.5 - 0.1, c * 3 + 3.1, r * 2.5 + 0.1),
                               (r + c) % 3 ? QStringLiteral("Кирпич")
                                           : QStringLiteral("Перегородка"));
    for (int c = 0; c <= 11; ++c)
        for (int r = 0; r < 11; ++r)
            walls.emplace_back(Box(c * 3 - 0.1, r * 2.5 - 0.1, c * 3 + 0.1, r * 2.5 + 2.6),
                               (r * c) % 4 ? QStringLiteral("Бетон")
                                           : QStringLiteral("Перегородка"));
    // Starts at a point inside the grid and is turned by 30 degrees, so its cells cross the other
    // walls at slanted edges.
    GeoRegion turned = Box(1, 1, 6, 1.25);
    turned.Rotate({1, 1}, 30);
    walls.emplace_back(turned, QStringLiteral("Перегородка"));
    walls.emplace_back(Box(2, 0.9, 2.3, 3), QStringLiteral("Перегородка"));  // across partitions
    walls.emplace_back(Box(4.4, 0.95, 4.6, 1.05), QStringLiteral("Кирпич")); // inside cells
    GeoRegion round;
    round.AddPart(engine::GeoCircle({10, 10}, 1.2).Outline(72));
    round.AddPart(engine::GeoCircle({10, 10}, 1.0).Outline(72));
    walls.emplace_back(round, QStringLiteral("Перегородка")); // no four corners: plain
    ASSERT_GT(walls.size(), 256u);

    WallGroups groups;
    std::map<QString, std::vector<std::unique_ptr<GeoRegion>>> expected;
    for (const auto& [wall, material] : walls) {
        // The flag tells a partition that received cells from one that stayed plain, such as the
        // round wall with its two rings.
        bool patterned = false;
        std::unique_ptr<GeoRegion> region = material == QStringLiteral("Перегородка")
                                                ? PartitionWallPattern(wall, &patterned)
                                                : std::make_unique<GeoRegion>(wall);
        const QString key = WallThematicKey(QStringLiteral("wall"), QString(), material);
        // The cells of a patterned region begin at part 2. Add receives 2 for such a region and 0
        // for a plain one.
        ASSERT_TRUE(groups.Add(*region, key, patterned ? 2 : 0));
        // The caller names one key, yet the groups also collect the wall under "wall", so the
        // expected list has to hold a copy in both places.
        expected[QStringLiteral("wall")].push_back(std::make_unique<GeoRegion>(*region));
        expected[key].push_back(std::move(region));
    }
    const auto results = groups.Results();
    // "wall" itself and one group for each of the three materials used.
    ASSERT_EQ(results.size(), 4u);
    for (const auto& [key, united] : results) {
        SCOPED_TRACE(key.toStdString());
        std::vector<const engine::Geometry*> parts;
        for (const auto& r : expected.at(key))
            parts.push_back(r.get());
        // The reference unites all regions of a key in one call, without chunks. The bounds must
        // then match exactly, while the area may differ by rounding.
        const auto reference = engine::UnionAll(parts);
        ASSERT_TRUE(reference);
        // Any cell kept or lost, any wall missing, shows in the area.
        EXPECT_NEAR(united->Area(), reference->Area(), 1e-9);
        EXPECT_EQ(united->Bounds(), reference->Bounds());
    }
}

// ------------------------------------------------------------------------------- group keys

TEST(WallGroupKeys, FirstMatchingRule)
{
    // In a key with two numbers the first follows the material and the second the kind: "Кирпич"
    // with "Капитальная" gives wall_1_1, and without a kind wall_1_0. Without a material the
    // single number is the kind, as in wall_3. An empty key means that the wall has no group of
    // its own.
    struct Case {
        const char *type, *kind, *material, *key;
    } cases[] = {
        {"wall", "Неполная", "", "wall_3"},
        {"wall", "Перегородка", "NULL", "wall_2"},
        {"wall", "Капитальная", "Не задан", "wall_1"},
        {"wall", "", "", "wall_0"},
        {"wall", "Не задан", "Бетон", "wall_0_0"},
        {"wall", "Капитальная", "Кирпич", "wall_1_1"},
        {"wall", "Неполная", "Дерево", "wall_3_3"},
        {"wall", "Условная", "Облицовка", "wall_4"},
        {"wall", "Капитальная", "Бетон+кирпич", "wall_5_1"},
        {"wall", "", "Настраиваемый", "wall_6_0"},
        {"wall", "Перегородка", "Бетон+металл", "wall_7_2"},
        {"wall", "Неполная", "Ракушняк", "wall_9_3"},
        {"wall", "Неполная", "Перегородка", "wall_10_0"},
        {"wall", "Условная", "", ""},
        {"wall", "", "Гранит", ""},
        {"wall", "капитальная", "", ""}, // texts compare exactly
        {"column", "", "Кирпич", "wall_1_0"},
        {"column", "", "Облицовка", "wall_4"},
        {"column", "", "Перегородка", "column"},
        {"column", "", "Металл", "column"},
        {"column", "Условная", "", "column"},
        {"column", "", "", "wall_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " / " << c.kind << " / " << c.material);
        // The material passes through StoredText first, while type and kind are given as they are.
        EXPECT_EQ(WallThematicKey(QString::fromUtf8(c.type), QString::fromUtf8(c.kind),
                                  StoredText(QString::fromUtf8(c.material))),
                  QString::fromUtf8(c.key));
    }
    EXPECT_EQ(WallGroupWriteOrder().size(), 44);
    EXPECT_EQ(WallGroupWriteOrder().first(), QStringLiteral("wall"));
    EXPECT_EQ(WallGroupWriteOrder().last(), QStringLiteral("wall_10_0"));
    // The write order is a drawing order and differs from the theme's own, so both lists are
    // sorted before they are compared. A key on one side only, or listed twice, makes them
    // unequal.
    QStringList sorted = WallGroupWriteOrder(), values = WallThematicValues();
    sorted.sort();
    values.sort();
    EXPECT_EQ(sorted, values) << "the pass writes exactly the theme's values";
}

// --------------------------------------------------------------------------------- the pass

class WallPassTest : public test::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        combiner = std::make_unique<WallCombiner>(workspace);
        // The floor is asked for through a callback rather than copied, so a test can switch it
        // while a pass is running.
        combiner->CurrentFloor = [this] { return floor; };
        combiner->ShowProgress = [this](const QString& t) { progress << t; };
        combiner->RefreshMap = [this] { ++refreshes; };
        // The counter goes up before onPump is called, so the first call passes 1. A test picks
        // the moment of its interference by this number.
        combiner->Pump = [this] {
            ++pumps;
            if (onPump)
                onPump(pumps);
        };
    }

    // Opens a recordset for this one record and returns its new QmID, where 0 stands for failure.
    qint64 Add(const engine::Geometry& g, const FieldValues& fields)
    {
        engine::RecordsetPtr rs = OpenAddRecordset(*Objects());
        return AddRecord(*rs, g, fields);
    }
    // The rectangle is written as left, top, right, bottom, so {4, 3, 4.2, 0} is a wall 0.2 wide
    // and 3 high. All records share one id_, as the tests here tell them apart by QmID.
    qint64 Wall(const engine::Rect& r, const QString& kind, const QString& material,
                const char* type = "wall")
    {
        const GeoRegion g(
            Points{{r.Left, r.Bottom}, {r.Right, r.Bottom}, {r.Right, r.Top}, {r.Left, r.Top}});
        return Add(g, {{"type_", QString::fromLatin1(type)},
                       {"obj_name", kind},
                       {"field1", material},
                       {"id_", QStringLiteral("1000000")}});
    }

    // The fixture floor: walls of two materials and kinds, a partition, a conventional line,
    // columns, openings and stairs.
    void FillFloor()
    {
        // This wall and the next meet along x = 4 from y = 0 to 0.2. They have the same kind and
        // material, so their union has to become a single part.
        Wall({0, 0.2, 4, 0}, QStringLiteral("Капитальная"), QStringLiteral("Кирпич"));
        Wall({4, 3, 4.2, 0}, QStringLiteral("Капитальная"), QStringLiteral("Кирпич"));
        Wall({10, 0.25, 12.25, 0}, QStringLiteral("Перегородка"), QStringLiteral("Перегородка"));
        Wall({0, 10.3, 5, 10}, QString(), QStringLiteral("Бетон"));
        Add(engine::GeoLine(Points{{20, 20}, {23, 20}}),
            {{"type_", "wall"}, {"obj_name", ConventionalWallKind()}, {"perimeter2", "1"}});
        Wall({30, 0.4, 30.4, 0}, QString(), QStringLiteral("Кирпич"), "column");
        // A column stored as a rectangle instead of a region, and with no kind or material set at
        // all.
        Add(engine::GeoRect({32, 0.4}, {32.4, 0}), {{"type_", "column"}});
        Wall({34, 0.4, 34.4, 0}, QString(), QStringLiteral("Перегородка"), "column");
        // The openings lie inside the two brick walls and carry types that are neither wall nor
        // column.
        Wall({1, 0.2, 1.9, 0}, QStringLiteral("Распашная"), QString(), "door");
        Wall({2, 0.2, 2.9, 0}, QStringLiteral("Одинарное"), QString(), "window");
        Wall({4, 1.5, 4.2, 0.6}, QStringLiteral("Арка"), QString(), "empty");
        // Stands at x = 40 to 41, beyond the last column. Had it been taken in, the right bound of
        // "wall" would exceed the expected 34.401.
        Add(engine::GeoRegion(Points{{40, 0}, {41, 0}, {41, 3}}), {{"field1", "stair_single"}});
        Add(engine::GeoText(), {{"type_", "label"}});
    }

    // The map keeps the last record of a key, so a repeated key would be hidden there. The
    // optional order list has one entry for each record and shows such a repeat.
    std::map<QString, std::unique_ptr<engine::Geometry>> MainGroups(QStringList* order = nullptr)
    {
        std::map<QString, std::unique_ptr<engine::Geometry>> groups;
        engine::RecordsetPtr rs = Main()->Query(QString());
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            const QString key = rs->GetFieldValueText(QStringLiteral("type_"));
            if (order)
                *order << key;
            groups[key] = rs->GetGeometry();
        }
        return groups;
    }

    // Puts a triangle under a key that the fixture floor does not produce. It is gone after a pass
    // that wrote the layer and still there after one that gave up, which is how the tests tell
    // them apart.
    void StaleMainRecord()
    {
        engine::RecordsetPtr rs = OpenAddRecordset(*Main());
        ASSERT_NE(AddRecord(*rs, GeoRegion(Points{{-5, -5}, {-4, -5}, {-4, -4}}),
                            {{"type_", "wall_9_9"}}),
                  0);
    }

    QString floor = QStringLiteral("1");
    std::unique_ptr<WallCombiner> combiner;
    QStringList progress;
    int refreshes = 0;
    int pumps = 0;
    std::function<void(int)> onPump;
};

TEST_F(WallPassTest, GroupsOfTheFloorByKindAndMaterial)
{
    FillFloor();
    StaleMainRecord();
    const int steps = history->Count();
    combiner->UpdateWalls();

    // The order matters as well as the content, because the records are written in the sequence of
    // WallGroupWriteOrder, with "wall" first.
    QStringList order;
    const auto groups = MainGroups(&order);
    EXPECT_EQ(order, QStringList({"wall", "wall_0", "wall_0_0", "wall_1_0", "wall_1_1", "column",
                                  "wall_10_0"}));
    // The two touching load-bearing brick walls became one shape.
    ASSERT_TRUE(groups.at("wall_1_1"));
    EXPECT_EQ(groups.at("wall_1_1")->PartCount(), 1);
    // The walls only touch, so the areas add up: 0.8 + 0.6 = 1.4.
    EXPECT_NEAR(groups.at("wall_1_1")->Area(), 4 * 0.2 + 0.2 * 3, 1e-9);
    EXPECT_NEAR(groups.at("wall_0_0")->Area(), 5 * 0.3, 1e-9);
    EXPECT_NEAR(groups.at("wall_1_0")->Area(), 0.16, 1e-9); // the brick column
    EXPECT_NEAR(groups.at("wall_0")->Area(), 0.16, 1e-9);   // the column with no material
    // The partition column carries its one cell as a hole in the outline grown by 1 mm.
    EXPECT_NEAR(groups.at("column")->Area(), 0.402 * 0.402 - 0.4 * 0.2, 1e-9);
    // The partition: four whole and one partial half-thickness block cut out of its outline.
    const auto& partition = groups.at("wall_10_0");
    EXPECT_GT(partition->PartCount(), 1);
    // The outline has grown by 1 mm on each side, 2.252 * 0.252 = 0.567504. The blocks take away
    // 2.25 * 0.125 = 0.28125, which leaves 0.286254.
    EXPECT_NEAR(partition->Area(), 2.252 * 0.252 - (4 * 0.5 + 0.25) * 0.125, 1e-9);

    // "wall" holds every wall and column, the conventional line included, and nothing else.
    double sum = 0;
    // No two shapes on this floor overlap, so the areas of the single groups add up to that of
    // "wall", apart from the conventional line, which has no group of its own.
    for (const auto& [key, g] : groups)
        if (key != QLatin1String("wall"))
            sum += g->Area();
    // The line counts as a strip 0.0002 m wide, 0.0006 in all. That is well above the tolerance of
    // 1e-5, so leaving it out would show.
    const double line = 3 * 0.0002;
    EXPECT_NEAR(groups.at("wall")->Area(), sum + line, 1e-5);
    EXPECT_GT(groups.at("wall")->Area(), sum + line * 0.9);
    const engine::Rect all = groups.at("wall")->Bounds();
    // The last column ends at 34.4 and its pattern outline adds 1 mm. The top comes from the line
    // at y = 20 plus half the strip's width.
    EXPECT_NEAR(all.Right, 34.401, 1e-9);
    EXPECT_NEAR(all.Top, 20.0001, 1e-6);

    // Never a history step.
    EXPECT_EQ(history->Count(), steps);
    EXPECT_EQ(refreshes, 1);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), QStringLiteral("Обновление стен...0%"));
    // 99% is the highest figure shown. The empty text after it clears the message.
    EXPECT_EQ(progress.at(progress.size() - 2), QStringLiteral("Обновление стен...99%"));
    EXPECT_EQ(progress.last(), QString());
    EXPECT_FALSE(combiner->IsRunning());

    // A second pass gives the same layer, not a second copy of it.
    combiner->UpdateWalls();
    EXPECT_EQ(Main()->RecordCount(), 7);
}

TEST_F(WallPassTest, FloorWithoutWallsEndsEmpty)
{
    StaleMainRecord();
    // With nothing to unite, the pass still has to remove the old record and refresh the map.
    combiner->UpdateWalls();
    EXPECT_EQ(Main()->RecordCount(), 0);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(WallPassTest, EditDuringThePassStartsItOver)
{
    FillFloor();
    WallSite site;
    site.Kvz = kvz;
    site.Floor = floor;
    site.History = history.get();
    // A wall built during the pass reports back to the same combiner, as it would in the program,
    // and this is what makes the running attempt start over.
    site.WallUpdate = [this] { combiner->WallUpdate(); };
    WallToolState state;
    state.ToolMode = kToolWall;
    state.Params.WallMaterialIndex = 10; // Ракушняк
    onPump = [&](int n) {
        // The pump count runs on through the second attempt, so the edit happens once only. If it
        // came again in each attempt, the pass would be restarted again and again.
        if (n == 3) {
            const engine::GeoLine axis(Points{{50, 0}, {54, 0}});
            ASSERT_TRUE(BuildWalls(site, state, &axis).Built());
        }
    };
    combiner->UpdateWalls();
    EXPECT_EQ(combiner->LastPassAttempts(), 2);
    const auto groups = MainGroups();
    ASSERT_TRUE(groups.count("wall_9_0"));
    // The new wall is 4 long and 0.2 thick, and it reaches further right than the rest of the
    // floor, so both its own group and the bounds of "wall" prove that the second attempt read it.
    EXPECT_NEAR(groups.at("wall_9_0")->Area(), 0.8, 1e-9);
    EXPECT_NEAR(groups.at("wall")->Bounds().Right, 54, 1e-9);
    EXPECT_EQ(refreshes, 1) << "the interrupted attempt wrote nothing";
    EXPECT_FALSE(combiner->IsArmed()) << "the message went to the running pass, not the timer";
}

TEST_F(WallPassTest, GivesUpWhenTheProjectOrFloorChanged)
{
    FillFloor();
    StaleMainRecord();
    onPump = [this](int n) {
        if (n == 2)
            combiner->ProjectOrFloorChanged();
    };
    combiner->UpdateWalls();
    // Giving up is different from starting over: after a project or floor change there is no
    // second attempt, no write and no refresh.
    EXPECT_EQ(combiner->LastPassAttempts(), 1);
    EXPECT_EQ(refreshes, 0);
    QStringList order;
    MainGroups(&order);
    EXPECT_EQ(order, QStringList({"wall_9_9"})) << "main_1 is left as it was";
    EXPECT_EQ(progress.last(), QString());
    EXPECT_FALSE(combiner->IsRunning());

    // The shown floor switched under the pass.
    pumps = 0;
    onPump = [this](int n) {
        if (n == 2)
            floor = QStringLiteral("2");
    };
    combiner->UpdateWalls();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(Main()->RecordCount(), 1);

    // The project closed under the pass: nothing is read or written any more.
    floor = QStringLiteral("1");
    pumps = 0;
    onPump = [this](int n) {
        if (n == 2)
            workspace.Datasources().Close(QStringLiteral("kvz"));
    };
    combiner->UpdateWalls();
    // Only the combiner's own state is checked here, since the layer belongs to the datasource
    // that has just been closed.
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(combiner->IsRunning());
}

TEST_F(WallPassTest, MessagesArmOneTimerPass)
{
    FillFloor();
    combiner->Pump = nullptr;
    // Three messages in a row must be folded into one pass, which the single refresh at the end
    // confirms.
    combiner->WallUpdate();
    combiner->WallUpdate();
    combiner->WallUpdate();
    EXPECT_TRUE(combiner->IsArmed());
    EXPECT_EQ(combiner->TimerWallCombine().interval(), 10);
    EXPECT_EQ(Main()->RecordCount(), 0) << "the message only arms the timer";
    QElapsedTimer clock;
    clock.start();
    // The timer fires only while events are processed, so the loop waits in short steps and gives
    // up after five seconds if no pass comes.
    while (refreshes == 0 && clock.elapsed() < 5000)
        QTest::qWait(5);
    // Three more timer intervals of 10 ms, long enough for a second pass to show itself if one had
    // been armed.
    QTest::qWait(30);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Main()->RecordCount(), 7);
    EXPECT_FALSE(combiner->IsArmed());
}

TEST_F(WallPassTest, WaitsWhileAHistoryStepIsOpen)
{
    FillFloor();
    bool open = true;
    // The combiner asks this on each try. The first answer puts the pass off and arms the timer,
    // and the later answer lets it through.
    combiner->BatchOpen = [&] { return open; };
    combiner->UpdateWalls();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(combiner->IsArmed()) << "it tries again shortly";
    open = false;
    QElapsedTimer clock;
    clock.start();
    while (refreshes == 0 && clock.elapsed() < 5000)
        QTest::qWait(5);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(WallPassTest, UnreadableRecordIsLeftOut)
{
    Wall({0, 0.2, 4, 0}, QStringLiteral("Капитальная"), QStringLiteral("Кирпич"));
    engine::RecordsetPtr rs = OpenAddRecordset(*Objects());
    // Creates a wall record without a geometry. The type alone would put it into the pass, but
    // there is no shape to unite.
    ASSERT_TRUE(rs->AddNew(nullptr));
    ASSERT_TRUE(rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("wall")));
    ASSERT_TRUE(rs->Update());
    combiner->UpdateWalls();
    const auto groups = MainGroups();
    // Only "wall" and the brick wall's own key, so the record without a shape neither stops the
    // pass nor creates a group of its own.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NEAR(groups.at("wall")->Area(), 0.8, 1e-9);
}

// --------------------------------------------------------------- the pass after a change

// The wall layer as a multiset of (type_, geometry), QmID and order aside.
struct LayerRecord {
    QString key;
    std::unique_ptr<engine::Geometry> geometry;
};

std::vector<LayerRecord> LayerOf(const engine::DatasetPtr& main)
{
    std::vector<LayerRecord> out;
    engine::RecordsetPtr rs = main->Query(QString());
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        out.push_back({rs->GetFieldValueText(QStringLiteral("type_")), rs->GetGeometry()});
    // Sorting by key lets two layers be compared index by index, whatever order their records were
    // written in. A pass writes one record for each key, so equal keys need no further rule.
    std::sort(out.begin(), out.end(),
              [](const LayerRecord& a, const LayerRecord& b) { return a.key < b.key; });
    return out;
}

// Random adds, moves, deletes and changes of material and kind, a few at a time: after each
// round the pass that takes in only the change leaves main_1 exactly as a pass over the whole
// floor leaves it, and it read only the records written.
TEST_F(WallPassTest, AfterRandomEditsThePassEqualsAWholePass)
{
    const QString kinds[] = {QString(), QStringLiteral("Капитальная"),
                             QStringLiteral("Перегородка"), QStringLiteral("Неполная")};
    const QString materials[] = {QString(),
                                 QStringLiteral("Бетон"),
                                 QStringLiteral("Кирпич"),
                                 QStringLiteral("Перегородка"),
                                 QStringLiteral("Облицовка"),
                                 QStringLiteral("Ракушняк")};
    // A fixed seed repeats the same edits on each run of the same program, so a failing round can
    // be traced again by its number.
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // A floor of rooms 4 x 3 m, walls 0.2 m thick, some turned, some partitions, columns.
    std::vector<qint64> ids;
    // Walls start at the nodes of a 12 by 12 grid and reach 0.1 past them, so that neighbours
    // overlap. About one in eight is turned by 10 to 69 degrees. About one in ten becomes a square
    // column, which replaces the wall's shape and any turn it had.
    auto addWall = [&] {
        const double x = pick(12) * 4.0, y = pick(12) * 3.0;
        GeoRegion wall = pick(2) ? Box(x - 0.1, y - 0.1, x + 4.1, y + 0.1)
                                 : Box(x - 0.1, y - 0.1, x + 0.1, y + 3.1);
        if (pick(8) == 0)
            wall.Rotate({x, y}, 10.0 + pick(60));
        const char* type = pick(10) == 0 ? "column" : "wall";
        if (type[0] == 'c')
            wall = Box(x - 0.2, y - 0.2, x + 0.2, y + 0.2);
        ids.push_back(Add(wall, {{"type_", QString::fromLatin1(type)},
                                 {"obj_name", kinds[pick(4)]},
                                 {"field1", materials[pick(6)]},
                                 {"id_", QStringLiteral("1000000")}}));
    };
    for (int i = 0; i < 300; ++i)
        addWall();
    combiner->Pump = nullptr;
    combiner->UpdateWalls();
    // The first pass knows nothing yet and has to read all 300 records. The later rounds are
    // measured against this.
    ASSERT_EQ(combiner->LastPass().recordsRead, 300);

    int kept = 0, worked = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int edits = 1 + pick(4);
        // A set, because one round can hit the same record twice and the pass should still read it
        // once.
        std::set<qint64> written;
        for (int e = 0; e < edits; ++e) {
            // 0 adds a wall, 1 deletes one, 2 moves it, 3 changes the material and 4 the kind.
            // With no records left, the round can only add.
            const int what = pick(5);
            if (what == 0 || ids.empty()) {
                addWall();
                written.insert(ids.back());
                continue;
            }
            const std::size_t k = static_cast<std::size_t>(pick(static_cast<int>(ids.size())));
            engine::RecordsetPtr rs = Objects()->Query(QStringLiteral("QmID=%1").arg(ids[k]));
            ASSERT_TRUE(rs && rs->MoveFirst());
            // Noted before the kind of edit is known, so a deleted record is in the set as well
            // and is filtered out again by ids further down.
            written.insert(ids[k]);
            if (what == 1) {
                ASSERT_TRUE(rs->Delete());
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            ASSERT_TRUE(rs->Edit());
            if (what == 2) {
                engine::GeometryPtr g = rs->GetGeometry();
                // Moves by -2 to 2 in x and -1.5 to 1.5 in y, in steps of 0.5. A move by zero is
                // possible and still counts as a written record.
                g->Offset(pick(9) * 0.5 - 2, pick(7) * 0.5 - 1.5);
                ASSERT_TRUE(rs->SetGeometry(*g));
            } else if (what == 3) {
                ASSERT_TRUE(rs->SetFieldValue(QStringLiteral("field1"), materials[pick(6)]));
            } else {
                ASSERT_TRUE(rs->SetFieldValue(QStringLiteral("obj_name"), kinds[pick(4)]));
            }
            ASSERT_TRUE(rs->Update());
        }
        combiner->UpdateWalls();
        // The pass should read the written records that still exist. If a wall is added, another
        // moved and a third deleted, it reads two.
        EXPECT_EQ(combiner->LastPass().recordsRead,
                  static_cast<int>(std::count_if(written.begin(), written.end(), [&](qint64 id) {
                      return std::find(ids.begin(), ids.end(), id) != ids.end();
                  })));
        // An edit can take a record out of one key and put it into another, and "wall" is touched
        // as well. The limit depends on the edits alone: four of them allow 17 groups, however
        // many walls the floor has.
        EXPECT_LE(combiner->LastPass().groupsWorked, 4 * edits + 1);
        kept += combiner->LastPass().unionsKept;
        worked += combiner->LastPass().unionsWorked;
        // The layer has to be copied before the second combiner runs, as that one works on the
        // same main_1.
        const std::vector<LayerRecord> after = LayerOf(Main());

        // A new combiner remembers no earlier pass, so it reads every record and works out the
        // floor from the beginning. Writing nothing means that it found each group already equal
        // to its own result.
        WallCombiner whole(workspace);
        whole.CurrentFloor = [this] { return floor; };
        whole.Pump = nullptr;
        whole.UpdateWalls();
        EXPECT_EQ(whole.LastPass().recordsRead, static_cast<int>(ids.size()));
        EXPECT_EQ(whole.LastPass().recordsWritten, 0) << "the whole pass found main_1 current";
        const std::vector<LayerRecord> expected = LayerOf(Main());
        ASSERT_EQ(after.size(), expected.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(expected[i].key.toStdString());
            ASSERT_EQ(after[i].key, expected[i].key);
            ASSERT_TRUE(after[i].geometry && expected[i].geometry);
            ASSERT_EQ(after[i].geometry->GeometryType(), engine::kGeoRegion);
            ASSERT_EQ(expected[i].geometry->GeometryType(), engine::kGeoRegion);
            // Compares the rings themselves, point by point, not just area or bounds. A union kept
            // from an earlier pass must give the same parts in the same order as a new one.
            EXPECT_EQ(static_cast<const GeoRegion&>(*after[i].geometry).Parts(),
                      static_cast<const GeoRegion&>(*expected[i].geometry).Parts());
        }
    }
    // More than two thirds of all unions over the 30 rounds have to be reused, otherwise the pass
    // would be right but not save any work.
    EXPECT_GT(kept, 2 * worked) << "most unions were kept from one pass to the next";
}

TEST(WallRecordRegion, LinesAndRectanglesTakePart)
{
    // A line has no area of its own, so it takes part as a strip 0.0002 wide. A circle is not
    // accepted as a wall record and gives no region.
    const engine::GeoLine line(Points{{0, 0}, {2, 0}});
    auto thin = WallRecordRegion(line);
    ASSERT_TRUE(thin);
    EXPECT_NEAR(thin->Bounds().Height(), 0.0002, 1e-9);
    EXPECT_NEAR(WallRecordRegion(engine::GeoRect({0, 1}, {2, 0}))->Area(), 2, 1e-12);
    EXPECT_FALSE(WallRecordRegion(engine::GeoCircle({0, 0}, 1)));
    // A finished count shows 99%, not 100%, and one of three shows 32%.
    EXPECT_EQ(WallUpdateProgressText(3, 3), QStringLiteral("Обновление стен...99%"));
    EXPECT_EQ(WallUpdateProgressText(1, 3), QStringLiteral("Обновление стен...32%"));
}

} // namespace
