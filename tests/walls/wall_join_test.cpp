/*
 * Checks the piece that closes the open corner between two walls, first as pure geometry and then
 * as a command. The table test passes two rings and a method to WallCornerJoin and compares the
 * outcome, the area and the overlap with both walls. The command tests work on stored records:
 * they cover the refusals, then follow one join from the dialog through the stored record and the
 * wall pass to the undo. Both parts start from the same pair of rings, so the area of 0.04 for the
 * extended corner appears in each.
 */
#include "engine/spatial_operator.h"
#include "tests/support/test_support.h"
#include "tests/walls/wall_edit_fixture.h"
#include "walls/wall_join.h"
#include "project/action_names.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include <cmath>

using namespace project::action_names;

using namespace walls;
using engine::Points;

namespace {

// A horizontal wall [0, 5] × [0, 0.2], its ring along the bottom face first.
const Points kHorizontal{{0, 0}, {5, 0}, {5, 0.2}, {0, 0.2}, {0, 0}};
// A vertical wall [5, 5.2] × [0.2, 5] touching it at (5, 0.2) only: the L corner leaves the
// square [5, 5.2] × [0, 0.2] open.
const Points kVertical{{5.2, 0.2}, {5.2, 5}, {5, 5}, {5, 0.2}, {5.2, 0.2}};

struct JoinCase {
    // Also becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    Points ring1;
    Points ring2;
    // One of kJoinChamfer, kJoinExtend and kJoinRound.
    int method;
    JoinOutcome outcome;
    double area; // of the join, when built
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no project or map, since the builder works on bare rings.
class CornerJoinTable : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CornerJoinTable, Outcome)
{
    const JoinCase& c = GetParam();
    const CornerJoin join = WallCornerJoin(c.ring1, c.ring2, c.method, 100);
    EXPECT_EQ(join.Outcome, c.outcome);
    // A region must exist exactly when the outcome is Built. A mismatch ends the test here, before
    // the region is used.
    ASSERT_EQ(join.Region.has_value(), c.outcome == JoinOutcome::Built);
    if (join.Region) {
        EXPECT_NEAR(join.Region->Area(), c.area, 1e-3);
        // The join fills the gap only: it never covers either wall.
        for (const Points* ring : {&c.ring1, &c.ring2}) {
            // Walls and join may share edges, so the intersection itself can exist; it is its area
            // that has to be zero.
            const engine::GeometryPtr common =
                engine::SpatialOperator(*join.Region).Intersection(engine::GeoRegion(*ring));
            ASSERT_TRUE(common);
            EXPECT_NEAR(common->Area(), 0, 1e-9);
        }
    }
}

// The chamfer is the triangle (5, 0), (5, 0.2), (5.2, 0.2) with area 0.2 · 0.2 / 2 = 0.02, and the
// extension is the whole square, 0.04. The round join adds to the triangle a half disc whose
// diameter is the long side, 0.2·√2, about 0.0314 more and 0.0514 in all.
const double kHalfDisc = M_PI * 0.02 / 2; // r² = (0.2·√2 / 2)² = 0.02

// The first three cases close the same corner in the three ways; the other five each lead to no
// region. The corner match is exact: 0.20000000000000004 is the next double after 0.2 and already
// counts as not touching. A closed ring repeats its first point, so four corners are five points
// and the FiveCorners ring has six.
INSTANTIATE_TEST_SUITE_P(
    Walls, CornerJoinTable,
    ::testing::Values(
        JoinCase{"LChamfer", kHorizontal, kVertical, kJoinChamfer, JoinOutcome::Built, 0.02},
        JoinCase{"LExtended", kHorizontal, kVertical, kJoinExtend, JoinOutcome::Built, 0.04},
        JoinCase{"LRound", kHorizontal, kVertical, kJoinRound, JoinOutcome::Built,
                 0.02 + kHalfDisc},
        // The second wall stands on the end of the first: the triangle lies in the first wall.
        JoinCase{"TOnTheEnd", kHorizontal, Points{{5, 0.2}, {5, 5}, {4.8, 5}, {4.8, 0.2}, {5, 0.2}},
                 kJoinChamfer, JoinOutcome::Overlaps, 0},
        // Crossing walls share no corner.
        JoinCase{"XCrossing", kHorizontal, Points{{2, -1}, {2.2, -1}, {2.2, 1}, {2, 1}, {2, -1}},
                 kJoinChamfer, JoinOutcome::NotTouching, 0},
        // Corners that differ in the last digit do not touch.
        JoinCase{"AlmostTouching", kHorizontal,
                 Points{{5.2, 0.2}, {5.2, 5}, {5, 5}, {5, 0.20000000000000004}, {5.2, 0.2}},
                 kJoinChamfer, JoinOutcome::NotTouching, 0},
        // Two walls in one line, stepped by their thickness: the outer faces never meet.
        JoinCase{"ParallelExtended", kHorizontal,
                 Points{{5, 0.2}, {10, 0.2}, {10, 0.4}, {5, 0.4}, {5, 0.2}}, kJoinExtend,
                 JoinOutcome::NoCrossing, 0},
        JoinCase{"FiveCorners", kHorizontal,
                 Points{{5.2, 0.2}, {5.2, 5}, {5.1, 5.1}, {5, 5}, {5, 0.2}, {5.2, 0.2}},
                 kJoinChamfer, JoinOutcome::NotFourCorners, 0}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

class WallJoinCommand : public test::WallEditFixture {};

TEST_F(WallJoinCommand, RefusalsOfTheCommand)
{
    const qint64 a = AddWall(kHorizontal);
    const qint64 door = Add(engine::GeoRegion(kVertical), {{"type_", "door"}});
    // No dialog answer is prepared in this test, because the command must refuse, or do nothing,
    // before it opens the dialog.
    editor->Actions().Execute(ACT_WALL_CONJION);
    EXPECT_TRUE(editor->refusals.isEmpty()) << "nothing selected: nothing said";
    Select({a});
    editor->Actions().Execute(ACT_WALL_CONJION);
    Select({a, door});
    editor->Actions().Execute(ACT_WALL_CONJION);
    EXPECT_EQ(editor->refusals, QStringList({QString::fromUtf8("Не выделено две стены."),
                                             QString::fromUtf8("Выделены не стены.")}));

    // The builder's own refusals.
    editor->refusals.clear();
    // Shares no corner with the first wall, while the next one touches it at (5, 0.2) but has a
    // corner too many. FormWallCorner is called directly to get past the command's own checks and
    // the dialog.
    const qint64 far = AddWall(Points{{7, 7}, {8, 7}, {8, 7.2}, {7, 7.2}, {7, 7}});
    const qint64 five =
        AddWall(Points{{5.2, 0.2}, {5.2, 5}, {5.1, 5.1}, {5, 5}, {5, 0.2}, {5.2, 0.2}});
    Select({a, far});
    edit->FormWallCorner(kJoinChamfer);
    Select({a, five});
    edit->FormWallCorner(kJoinChamfer);
    Select({a, door});
    edit->FormWallCorner(kJoinChamfer);
    EXPECT_EQ(editor->refusals,
              QStringList({QString::fromUtf8("стены должны соприкасаться в одной точке."),
                           QString::fromUtf8("стены должны иметь по 4 узла."),
                           QString::fromUtf8("Действие возможно только для стен.")}));
    // The two walls, the door and the five-cornered wall made above, with no join among them.
    EXPECT_EQ(Objects()->RecordCount(), 4);
    // Records written by the fixture leave no undo step, so any step found here would come from a
    // refused join.
    EXPECT_FALSE(Map().EditHistory() && History().Count() > 0);
}

TEST_F(WallJoinCommand, JoinChosenInTheDialogIsStoredRebuiltAndUndoneInOneStep)
{
    // The two walls differ in kind, material and thickness, so the texts of the join show which
    // wall they were taken from.
    const qint64 a = AddWall(kHorizontal, QStringLiteral("Капитальная"), QStringLiteral("Кирпич"),
                             QStringLiteral("20"));
    const qint64 b = AddWall(kVertical, QStringLiteral("Перегородка"), QStringLiteral("Бетон"),
                             QStringLiteral("12"));
    Select({a, b});

    // Cancel changes nothing.
    OnDialog([](common::TFormDialog& d) { d.CancelButton()->click(); });
    // Returns after the prepared answer has closed the dialog, so the result can be checked at
    // once.
    edit->ACT_WALL_CONJIONExecute();
    EXPECT_EQ(Objects()->RecordCount(), 2);

    OnDialog([](common::TFormDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Состыковка стен"));
        auto* combo = qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B0")));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentIndex(), 0);
        // Index 1 selects the extension, which the area of 0.04 further down confirms; a chamfer
        // would give 0.02.
        combo->setCurrentIndex(1); // "Путем продления до пересечения"
        d.SaveButton()->click();
    });
    edit->ACT_WALL_CONJIONExecute();
    // Asserted because the lines below take the last record for the join.
    ASSERT_EQ(Objects()->RecordCount(), 3);
    EXPECT_EQ(Map().Selection().Count(), 0);
    EXPECT_EQ(History().Count(), 1);

    engine::RecordsetPtr rs = Objects()->Query(QString());
    rs->MoveLast();
    const qint64 join = rs->GetID();
    EXPECT_EQ(Field(join, "type_"), QStringLiteral("wall"));
    // The first wall's texts, whatever the second holds.
    EXPECT_EQ(Field(join, "obj_name"), QString::fromUtf8("Капитальная"));
    EXPECT_EQ(Field(join, "field1"), QString::fromUtf8("Кирпич"));
    EXPECT_EQ(Field(join, "perimeter2"), QStringLiteral("20"));
    // The join gets an id_ of its own, seven characters long like those the fixture gives.
    EXPECT_EQ(Field(join, "id_").size(), 7);
    const engine::GeometryPtr g = Record(join)->GetGeometry();
    EXPECT_NEAR(g->Area(), 0.04, 1e-9);
    ASSERT_TRUE(g->GetStyle());
    EXPECT_EQ(g->GetStyle()->LineStyle, 5) << "the first wall's style";

    // The wall layer is rebuilt by a pass that runs after the command has returned, so its keys
    // can be read only after this wait.
    WaitForPass();
    const QStringList keys = MainKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("wall_1_1"))) << keys.join(',').toStdString();

    walls->ApplyWallThematic(false, QStringLiteral("-1"));
    // Left, top, right, bottom: the view takes in the corner at x 5 to 5.2 and y 0 to 0.2 with
    // some margin. The picture is checked for being readable, not for its content.
    Map().SetViewBounds({-0.5, 1.5, 6.5, -1});
    const QString file = kvz::test::outputPath(QStringLiteral("walls_corner_join.png"));
    ASSERT_TRUE(Map().OutputMapToFile(file, engine::kMapFilePng));
    EXPECT_FALSE(QImage(file).isNull());

    // One undo is enough even after the pass, so the rebuilt wall layer puts no step of its own on
    // top of the join.
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Objects()->RecordCount(), 2);
}

} // namespace
