/*
 * Checks moving one side of a wall with two clicks, first as plain geometry and then through the
 * tool. PickWallSide turns a ring and a click into a side number and a track of four corners,
 * EditedWallCorners moves the track's last two corners to the cursor, RingToStore gives the ring
 * to write, and ShiftedOpeningFootprint carries a door along. The tool tests need a fixed order:
 * select a wall, execute the command to arm, call the finish hook to pick a side, then call it
 * again or type a distance to apply. Map, selection and state are shared through the fixture.
 */
#include "tests/support/test_support.h"
#include "tests/walls/wall_edit_fixture.h"
#include "walls/opening_symbols.h"
#include "walls/wall_side_edit.h"

#include <QImage>

using namespace walls;
using engine::Point;
using engine::Points;

namespace {

// The rings are closed: the first corner is repeated at the end, so five points stand for four
// corners. Lengths are in metres, which makes this wall 10 m long and 20 cm thick.
const Points kLong{{0, 0}, {10, 0}, {10, 0.2}, {0, 0.2}, {0, 0}};
// The same wall stored clockwise.
const Points kLongClockwise{{0, 0}, {0, 0.2}, {10, 0.2}, {10, 0}, {0, 0}};
const Points kTall{{0, 0}, {0.2, 0}, {0.2, 10}, {0, 10}, {0, 0}};

// One row of the table. With the corners P1 to P4 taken counter-clockwise, side 1 is P1-P2, side 2
// is P3-P4, side 3 is P2-P3 and side 4 is P4-P1. So 1 and 2 are the long pair in these rows, and 3
// and 4 are the ends.
struct PickCase {
    const char* name;
    Points ring;
    Point click;
    int side;
    // The four corners in walking order, turned so that the fixed side comes first and the picked
    // side last. For side 1 of kLong that is P3, P4, P1, P2: (10, 0.2) and (0, 0.2) stay, (0, 0)
    // and (10, 0) move.
    Points track;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of the bytes of the struct.
void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

class SidePickTable : public ::testing::TestWithParam<PickCase> {};

TEST_P(SidePickTable, SideAndCorners)
{
    const PickCase& c = GetParam();
    const auto pick = PickWallSide(c.ring, c.click);
    // Stops the row when nothing was picked, since the next lines dereference the optional.
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->Side, c.side);
    EXPECT_EQ(pick->Track, c.track);
}

// The lambda at the end names the tests after their rows, so row names have to be unique and free
// of spaces and punctuation. In the tie row the nearest point of both sides is the corner (0, 0),
// about 0.141 from the click.
INSTANTIATE_TEST_SUITE_P(
    Walls, SidePickTable,
    ::testing::Values(
        // P1 is the origin, P1-P2 the long bottom side.
        PickCase{"LongBottom", kLong, {5, -0.05}, 1, {{10, 0.2}, {0, 0.2}, {0, 0}, {10, 0}}},
        PickCase{"LongTop", kLong, {5, 0.3}, 2, {{0, 0}, {10, 0}, {10, 0.2}, {0, 0.2}}},
        PickCase{"RightEnd", kLong, {10.1, 0.1}, 3, {{0, 0.2}, {0, 0}, {10, 0}, {10, 0.2}}},
        PickCase{"LeftEnd", kLong, {-0.1, 0.1}, 4, {{10, 0}, {10, 0.2}, {0, 0.2}, {0, 0}}},
        // Clockwise storage walks the same corners.
        PickCase{
            "Clockwise", kLongClockwise, {5, -0.05}, 1, {{10, 0.2}, {0, 0.2}, {0, 0}, {10, 0}}},
        // A vertical wall starts at its lower-right corner: side 1 is again a long side.
        PickCase{"TallRight", kTall, {0.3, 5}, 1, {{0, 10}, {0, 0}, {0.2, 0}, {0.2, 10}}},
        // Exactly between the bottom and the left end: the short side wins.
        PickCase{"TieGoesShort", kLong, {-0.1, -0.1}, 4, {{10, 0}, {10, 0.2}, {0, 0.2}, {0, 0}}}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST(WallSideEdit, DegenerateRingsAreNotPicked)
{
    // A repeated corner leaves three corners; a ring of one point none.
    EXPECT_FALSE(PickWallSide(Points{{0, 0}, {10, 0}, {10, 0}, {0, 0.2}, {0, 0}}, {5, 0}));
    EXPECT_FALSE(PickWallSide(Points{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {5, 0}));
}

TEST(WallSideEdit, NewCornersFollowTheCursorAndCrossingOverIsStoredCounterClockwise)
{
    const Points track{{0, 0}, {10, 0}, {10, 0.2}, {0, 0.2}}; // side 2 picked
    // What counts is the distance from the fixed line. The cursor's x of 3 leaves the ends at x =
    // 0 and 10, and its y of 0.5 becomes the new thickness.
    const auto thicker = EditedWallCorners(track, {3, 0.5});
    ASSERT_TRUE(thicker);
    EXPECT_EQ(*thicker, (Points{{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}}));
    // For side 2 the track already runs from P1 to P4, so wall order changes nothing, and a
    // counter-clockwise ring is stored as it is.
    EXPECT_EQ(RingToStore(CornersInWallOrder(*thicker, 2), 2), *thicker);

    // Pulled past the fixed side: the corners run clockwise and are stored reversed.
    const auto over = EditedWallCorners(track, {3, -0.3});
    ASSERT_TRUE(over);
    EXPECT_EQ(*over, (Points{{0, 0}, {10, 0}, {10, -0.3}, {0, -0.3}}));
    EXPECT_EQ(RingToStore(CornersInWallOrder(*over, 2), 2),
              (Points{{0, -0.3}, {10, -0.3}, {10, 0}, {0, 0}}));

    // On the fixed side the wall would have no thickness; a side of no length has no line.
    EXPECT_FALSE(EditedWallCorners(track, {4, 0}));
    // The first two corners coincide at (1, 1), which leaves no direction for the moved side to be
    // parallel to.
    EXPECT_FALSE(EditedWallCorners(Points{{1, 1}, {1, 1}, {1, 2}, {1, 2}}, {3, 3}));
}

TEST(WallSideEdit, OpeningPointsOnTheMovedSideShift)
{
    const Points oldRing{{0, 0}, {10, 0}, {10, 0.2}, {0, 0.2}};
    // The door is given closed, with five points, while the walls have four corners; the shifted
    // footprint comes back open, with four.
    const Points door{{2, 0}, {2.9, 0}, {2.9, 0.2}, {2, 0.2}, {2, 0}};
    // Side 2 (top) moved up by 0.3: points 3 and 4 follow corner 4.
    const Points up{{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}};
    // The shift is new corner 4 minus old corner 4: (0, 0.5) - (0, 0.2) = (0, 0.3). The points on
    // the bottom side keep their place, so the door still spans the full thickness.
    EXPECT_EQ(ShiftedOpeningFootprint(door, oldRing, up, 2),
              (Points{{2, 0}, {2.9, 0}, {2.9, 0.5}, {2, 0.5}}));
    // Side 1 (bottom) moved down by 0.1: points 1 and 2 follow corner 1.
    const Points down{{0, -0.1}, {10, -0.1}, {10, 0.2}, {0, 0.2}};
    EXPECT_EQ(ShiftedOpeningFootprint(door, oldRing, down, 1),
              (Points{{2, -0.1}, {2.9, -0.1}, {2.9, 0.2}, {2, 0.2}}));
}

class WallSideEditTool : public test::WallEditFixture {};

TEST_F(WallSideEditTool, ArmingRefusals)
{
    const qint64 wall = AddWall(kLong);
    const qint64 other = AddWall(Points{{0, 3}, {10, 3}, {10, 3.2}, {0, 3.2}, {0, 3}});
    const qint64 line = Add(engine::GeoLine(Points{{0, 5}, {3, 5}}), {{"type_", "wall"}});
    // The top edge rises from 6.5 to 7 over 4 m while the bottom is level: four corners, but long
    // sides that are not parallel.
    const qint64 skew = AddWall(Points{{0, 6}, {4, 6}, {4, 7}, {0, 6.5}, {0, 6}});
    const qint64 column =
        Add(engine::GeoRegion(Points{{5, 5}, {5.4, 5}, {5.4, 5.4}, {5, 5.4}, {5, 5}}),
            {{"type_", "column"}});
    // Runs the command on whatever is selected now. It is called six times and adds one message
    // each time, so the order of the calls is the order of the expected list.
    const auto arm = [&] { edit->ACT_WALL_GEOM_EDIT3Execute(); };
    arm();
    Select({wall, other});
    arm();
    // The same ring as the wall, but recorded in Main() and selected from there: the right shape
    // alone does not qualify a record.
    const qint64 layerRecord = AddRecord(*OpenAddRecordset(*Main()), engine::GeoRegion(kLong), {});
    Map().Selection().SetDataset(Main());
    Map().Selection().Add(layerRecord);
    arm();
    for (qint64 id : {line, skew, column}) {
        Select({id});
        arm();
    }
    EXPECT_EQ(editor->refusals,
              QStringList({QString::fromUtf8("Не выделен 1 объект."),
                           QString::fromUtf8("Не выделен 1 объект."),
                           QString::fromUtf8("К этим выделенным объектам функция неприменима."),
                           QString::fromUtf8("Стена не является многоугольником."),
                           QString::fromUtf8("Стороны в стене не параллельны."),
                           QString::fromUtf8("Выделена не стена.")}));
    EXPECT_TRUE(editor->project_.armed.empty());
}

TEST_F(WallSideEditTool, TwoClicksMoveTheSideAndTheDoorFollows)
{
    const qint64 wall = AddWall(kLong);
    const qint64 other = AddWall(Points{{0, 3}, {10, 3}, {10, 3.2}, {0, 3.2}, {0, 3}});
    // The door fills the wall's whole thickness, so two of its points lie on the top side that is
    // about to move.
    const qint64 door = Add(engine::GeoRegion(Points{{2, 0}, {2.9, 0}, {2.9, 0.2}, {2, 0.2}}),
                            {{"type_", "door"}, {"obj_name", "Распашная"}});
    Select({wall});
    edit->ACT_WALL_GEOM_EDIT3Execute();
    ASSERT_EQ(editor->project_.armed, std::vector<project::ToolCode>{kToolWallSideEdit});

    // The hooks take the place of mouse events: preview is a move, finish a click. One finish hook
    // serves both clicks, so what it does depends on whether a side has been picked yet.
    const project::ToolHooks& hooks = Hooks(kToolWallSideEdit);
    hooks.finish(engine::GeoPoint(5, 0.25)); // picks the top side
    EXPECT_FALSE(State().ToolArmed);
    EXPECT_EQ(edit->WallEditSide(), 2);

    hooks.preview(false, 4, 0.5);
    engine::TrackingLayer& tracking = Map().TrackingLayer();
    ASSERT_EQ(tracking.Count(), 3);
    // Items count from 1. The outline is an open line that starts and ends on the fixed side: up
    // from (0, 0), along the new top and down to (10, 0).
    EXPECT_EQ(static_cast<const engine::GeoLine*>(tracking.Item(1))->GetPart(1),
              (Points{{0, 0}, {0, 0.5}, {10, 0.5}, {10, 0}}));
    EXPECT_EQ(tracking.ItemStyle(1)->LineStyle, 1);
    // Measured from the fixed side at y = 0. Measured from the old top at 0.2 it would be 0.3.
    EXPECT_NEAR(editor->project_.lastLength, 0.5, 1e-12) << "the new thickness goes to the panel";
    EXPECT_EQ(State().TrackAngle, 90);
    EXPECT_EQ(tracking.Item(3)->GeometryType(), engine::kGeoText);
    EXPECT_EQ(State().PickedPoint1.Y, 0.5);

    // The second click edits the wall picked at arming, even with another one selected now.
    Select({other});
    hooks.finish(engine::GeoPoint(4, 0.5));
    EXPECT_EQ(Ring(wall), (Points{{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}, {0, 0}}));
    EXPECT_EQ(Ring(other), (Points{{0, 3}, {10, 3}, {10, 3.2}, {0, 3.2}, {0, 3}}));
    EXPECT_EQ(Field(wall, "perimeter2"), QString()) << "the thickness comes from the geometry";
    EXPECT_EQ(Field(wall, "obj_name"), QString::fromUtf8("Капитальная"));
    EXPECT_EQ(State().ToolMode, ToolCode{0}) << "the tool ends";
    EXPECT_EQ(tracking.Count(), 0);

    // The door's points on the moved side followed; a second step holds that.
    const engine::GeometryPtr symbol = Record(door)->GetGeometry();
    const auto footprint = OpeningFootprint(*symbol, QStringLiteral("door"));
    ASSERT_TRUE(footprint);
    EXPECT_EQ(footprint->GetPart(1), (Points{{2, 0}, {2.9, 0}, {2.9, 0.5}, {2, 0.5}, {2, 0}}));
    EXPECT_GT(symbol->PartCount(), 1) << "the swing door's symbol is drawn on it";
    // The wall and the door are separate steps, the door's being the later one. The first undo
    // therefore restores the door alone, and the second one the wall with its stored thickness.
    EXPECT_EQ(History().Count(), 2);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Ring(door), (Points{{2, 0}, {2.9, 0}, {2.9, 0.2}, {2, 0.2}, {2, 0}}));
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Ring(wall), kLong);
    EXPECT_EQ(Field(wall, "perimeter2"), QStringLiteral("20"));
}

TEST_F(WallSideEditTool, RestyledOpeningsKeepTheirStyleWhenTheSideMoves)
{
    const qint64 wall = AddWall(kLong);
    // A door and a window given their own colour and width, as the property panel does.
    engine::Style own;
    own.Color = 0x0000FF;
    own.LineWidth = 4;
    own.FillColor = 0x00FFFF;
    // Makes an opening 0.9 m wide starting at x and as deep as the wall. The style is set on the
    // geometry itself, and own is captured by reference, so it has to be filled in before the
    // first call.
    const auto opening = [&](double x, const char* type, const char* kind) {
        engine::GeoRegion g(Points{{x, 0}, {x + 0.9, 0}, {x + 0.9, 0.2}, {x, 0.2}});
        g.SetStyle(own);
        return Add(g, {{"type_", type}, {"obj_name", QString::fromUtf8(kind)}});
    };
    const qint64 door = opening(2, "door", "Распашная");
    const qint64 window = opening(5, "window", "Одинарное");
    Select({wall});
    edit->ACT_WALL_GEOM_EDIT3Execute();
    const project::ToolHooks& hooks = Hooks(kToolWallSideEdit);
    hooks.finish(engine::GeoPoint(5, 0.25));
    ASSERT_EQ(edit->WallEditSide(), 2);
    // No preview comes before this click: the edit takes its distance from the point given to
    // finish.
    hooks.finish(engine::GeoPoint(4, 0.5));
    for (qint64 id : {door, window}) {
        const engine::GeometryPtr symbol = Record(id)->GetGeometry();
        ASSERT_TRUE(symbol);
        EXPECT_GT(symbol->PartCount(), 1) << "the symbol is drawn again";
        // The footprint now reaches from 0 to 0.5, which proves the opening was rebuilt before its
        // style is compared.
        EXPECT_NEAR(OpeningFootprint(*symbol, Field(id, "type_"))->Bounds().Height(), 0.5, 1e-9);
        ASSERT_TRUE(symbol->GetStyle());
        EXPECT_EQ(symbol->GetStyle()->Color, own.Color) << Field(id, "type_").toStdString();
        EXPECT_EQ(symbol->GetStyle()->LineWidth, own.LineWidth);
        EXPECT_EQ(symbol->GetStyle()->FillColor, own.FillColor);
    }
}

TEST_F(WallSideEditTool, TypedDistanceAndAShortSideLeaveOpeningsAlone)
{
    const qint64 wall = AddWall(kLong);
    const qint64 door = Add(engine::GeoRegion(Points{{2, 0}, {2.9, 0}, {2.9, 0.2}, {2, 0.2}}),
                            {{"type_", "door"}, {"obj_name", "Распашная"}});
    Select({wall});
    edit->ACT_WALL_GEOM_EDIT3Execute();
    const project::ToolHooks& hooks = Hooks(kToolWallSideEdit);
    hooks.finish(engine::GeoPoint(10.05, 0.1)); // the right end
    ASSERT_EQ(edit->WallEditSide(), 3);
    // This position would make the wall 11 m long; the typed value below replaces it.
    hooks.preview(false, 11, 0.1);
    // "12" typed: the wall becomes 12 m long; its left end stays.
    EXPECT_FALSE(edit->ApplyTypedWallGeomEdit(QStringLiteral("-")));
    // A lone minus and a zero give no usable length. Both are turned down without ending the edit,
    // as the next call still applies to the picked side.
    EXPECT_FALSE(edit->ApplyTypedWallGeomEdit(QStringLiteral("0")));
    ASSERT_TRUE(edit->ApplyTypedWallGeomEdit(QStringLiteral("12")));
    const Points ring = Ring(wall);
    ASSERT_EQ(ring.Count(), 5);
    EXPECT_NEAR(engine::GeoRegion(ring).Area(), 12 * 0.2, 1e-9);
    EXPECT_EQ(ring.Item(1), (Point{0, 0}));
    // Moving an end changes the length of the long sides but not their lines, so the door's points
    // have nothing to follow.
    EXPECT_EQ(Ring(door), (Points{{2, 0}, {2.9, 0}, {2.9, 0.2}, {2, 0.2}, {2, 0}}));
    EXPECT_EQ(Record(door)->GetGeometry()->PartCount(), 1) << "not rebuilt";
    EXPECT_EQ(History().Count(), 1);

    WaitForPass();
    // Arms the tool a second time, now on the 12 m wall, and the hooks fetched for the first edit
    // serve again.
    edit->ACT_WALL_GEOM_EDIT3Execute(); // the wall is still selected
    hooks.finish(engine::GeoPoint(6, 0.25));
    hooks.finish(engine::GeoPoint(6, 0.6));
    WaitForPass();
    walls->ApplyWallThematic(false, QStringLiteral("-1"));
    // From x = -1 to 13 and from y = 2 down to -1, so the 12 m wall fits with a margin.
    Map().SetViewBounds({-1, 2, 13, -1});
    const QString file = kvz::test::outputPath(QStringLiteral("walls_side_edit.png"));
    ASSERT_TRUE(Map().OutputMapToFile(file, engine::kMapFilePng));
    // Proves that a readable picture was written; its content is not compared.
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
