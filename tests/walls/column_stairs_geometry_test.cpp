// The column and stairs drawings as the tools build them, without a map.

#include "engine/geometry_group.h"
#include "tests/support/qt_printers.h"
#include "walls/column_tools.h"
#include "walls/stairs_geometry.h"
#include "walls/wall_records.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace walls;
using engine::GeoCompound;
using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// For values that come straight from arithmetic in metres; it only absorbs floating-point
// rounding.
constexpr double kEps = 1e-9;

void ExpectPoint(const Point& got, Point want, const char* what)
{
    EXPECT_NEAR(got.X, want.X, kEps) << what;
    EXPECT_NEAR(got.Y, want.Y, kEps) << what;
}

engine::Style WallStyleForTest()
{
    engine::Style s;
    s.Color = 0x123456;
    s.FillColor = 0x654321;
    s.LineStyle = 3;
    return s;
}

engine::Style PreviewForTest()
{
    engine::Style s;
    s.Color = 0x0000FF;
    s.FillStyle = 0;
    s.LineStyle = 2;
    return s;
}

// The sizes are in centimetres and the points in metres: 10 by 60 around (-3, 2) has half sizes
// 0.05 and 0.3, so x runs from -3.05 to -2.95 and y from 1.7 to 2.3.
struct ColumnCase {
    double size1, size2;
    Point centre;
    Points ring; // the four corners in ring order
};

class RectColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(RectColumn, CornersRunUpRightDownFromTheLowestCorner)
{
    const ColumnCase& c = GetParam();
    const GeoRegion region = ColumnGeometry(c.centre, c.size1, c.size2, WallStyleForTest());
    ASSERT_EQ(region.PartCount(), 1);
    const Points ring = region.GetPart(1);
    // Four corners and the first one repeated to close the ring; the loop below compares the four.
    ASSERT_EQ(ring.Count(), 5) << "closed ring";
    for (int i = 1; i <= 4; ++i)
        ExpectPoint(ring.Item(i), c.ring.Item(i), "corner");
    ASSERT_NE(region.GetStyle(), nullptr);
    EXPECT_EQ(region.GetStyle()->Color, 0x123456u);
    EXPECT_EQ(region.GetStyle()->FillColor, 0x654321u);
    // The style passed in has line style 3, so a 0 here shows that the column replaces it while
    // keeping both colours.
    EXPECT_EQ(region.GetStyle()->LineStyle, 0) << "the outline is solid";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RectColumn,
    ::testing::Values(
        // The defaults: a 0.20 square.
        ColumnCase{20, 20, {1, 1}, Points{{0.9, 0.9}, {0.9, 1.1}, {1.1, 1.1}, {1.1, 0.9}}},
        // 40 along x and 20 along y, never turned.
        ColumnCase{40, 20, {0, 0}, Points{{-0.2, -0.1}, {-0.2, 0.1}, {0.2, 0.1}, {0.2, -0.1}}},
        ColumnCase{
            10, 60, {-3, 2}, Points{{-3.05, 1.7}, {-3.05, 2.3}, {-2.95, 2.3}, {-2.95, 1.7}}}));

// The segments asked for and the vertices expected differ where the request is out of range: 0
// gives a triangle and 1000 gives 360 vertices.
struct RoundCase {
    double size1, size2;
    int segments;
    int distinct; // vertices of the polygon
};

class RoundColumn : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundColumn, EllipseWithTheHalfSizesAsAxes)
{
    const RoundCase& c = GetParam();
    const Point centre{2, 3};
    const GeoRegion region =
        RoundColumnGeometry(centre, c.size1, c.size2, c.segments, WallStyleForTest());
    ASSERT_EQ(region.PartCount(), 1);
    const Points ring = region.GetPart(1);
    EXPECT_EQ(ring.Count(), c.distinct + 1);
    // Half the size, turned from centimetres to metres: 40 gives a half axis of 0.2.
    const double a = c.size1 / 2 * 0.01;
    const double b = c.size2 / 2 * 0.01;
    for (int i = 1; i <= ring.Count(); ++i) {
        const double dx = (ring.Item(i).X - centre.X) / a;
        const double dy = (ring.Item(i).Y - centre.Y) / b;
        // The ellipse equation in units of the half axes. It holds for every vertex whatever the
        // number of segments, so the triangle is checked by the same line as the polygon of 360.
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-9) << "vertex " << i << " on the ellipse";
    }
    const engine::Rect box = region.Bounds();
    // An upper limit and not an equality, because a polygon with few vertices need not reach the
    // ellipse's extremes on both axes.
    EXPECT_LE(box.Width(), 2 * a + kEps);
    EXPECT_LE(box.Height(), 2 * b + kEps);
    EXPECT_EQ(region.GetStyle()->LineStyle, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundColumn,
                         ::testing::Values(RoundCase{20, 20, 100, 100}, RoundCase{40, 20, 100, 100},
                                           RoundCase{30, 30, 36, 36},
                                           // The precision setting's range: 3..360.
                                           RoundCase{20, 20, 0, 3}, RoundCase{20, 20, 1000, 360}));

// ---------------------------------------------------------------------------------------------
// Stairs

GeoCompound Flight(Point a, Point b, StairsParams p)
{
    const auto g = StairsFor(a, b, p, PreviewForTest());
    EXPECT_TRUE(g.has_value());
    return g ? *g : GeoCompound();
}

// The points of a member that must be a line, counted from 1. The type is checked before the cast;
// a missing member or another type gives an empty list and a failure.
Points LinePoints(const GeoCompound& g, int member)
{
    const engine::Geometry* m = g.Member(member);
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(m ? m->GeometryType() : 0, engine::kGeoLine) << "member " << member;
    return m && m->GeometryType() == engine::kGeoLine ? static_cast<const GeoLine*>(m)->GetPart(1)
                                                      : Points();
}

Points RegionRing(const GeoCompound& g, int member)
{
    const engine::Geometry* m = g.Member(member);
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(m ? m->GeometryType() : 0, engine::kGeoRegion) << "member " << member;
    return m && m->GeometryType() == engine::kGeoRegion
               ? static_cast<const GeoRegion*>(m)->GetPart(1)
               : Points();
}

// The step lines expected for a flight along x. By length, 3.0 m at 0.4 has lines from 0.4 to 2.8,
// seven in all; 2.8 m also has seven, the last on the end edge. A flight of exactly one step
// length has none, while 0.5 m has one at 0.4.
struct FlightCase {
    const char* name;
    double length; // along +x from the origin
    StairsParams params;
    int steps;         // step lines
    double firstStep;  // x of the first step line
    double stepLength; // spacing
};

class StraightFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(StraightFlight, OutlineStepsAndArrow)
{
    const FlightCase& c = GetParam();
    const GeoCompound g = Flight({0, 0}, {c.length, 0}, c.params);
    // The member order the rest relies on: the outline is member 1, the step lines follow from
    // member 2, and the arrow is last.
    ASSERT_EQ(g.PartCount(), 1 + c.steps + 1) << c.name;
    const Points ring = RegionRing(g, 1);
    ASSERT_EQ(ring.Count(), 5);
    // Side A is the tracked line, side B lies 1.50 to its left.
    ExpectPoint(ring.Item(1), {0, 0}, "A1");
    ExpectPoint(ring.Item(2), {c.length, 0}, "A2");
    ExpectPoint(ring.Item(3), {c.length, 1.5}, "B2");
    ExpectPoint(ring.Item(4), {0, 1.5}, "B1");
    for (int k = 1; k <= c.steps; ++k) {
        const Points step = LinePoints(g, 1 + k);
        ASSERT_EQ(step.Count(), 2);
        // The lines are evenly spaced from the first: with 0.4 and 0.4 the third one lies at 1.2.
        const double x = c.firstStep + (k - 1) * c.stepLength;
        ExpectPoint(step.Item(1), {x, 0}, "step on side A first");
        ExpectPoint(step.Item(2), {x, 1.5}, "step on side B");
    }
    const Points arrow = LinePoints(g, g.PartCount());
    ExpectPoint(arrow.Item(1), {0, 0.75}, "arrow starts at the start middle");
    ExpectPoint(arrow.Item(2), {c.length, 0.75}, "arrow ends at the end middle");
    // The arrow alone is asked for the direction line style; the outline keeps the style of the
    // preview, as the last check shows.
    EXPECT_EQ(g.Member(g.PartCount())->GetStyle()->LineStyle, kStairsDirectionLineStyle);
    for (int i = 1; i <= g.PartCount(); ++i) {
        EXPECT_EQ(g.Member(i)->GetStyle()->FillStyle, kStairsFillStyle);
        EXPECT_EQ(g.Member(i)->GetStyle()->Color, 0x0000FFu);
    }
    EXPECT_EQ(g.Member(1)->GetStyle()->LineStyle, 2) << "the preview's own line style";
}

// Kind 1 divides the length by a number of steps instead of using a step length: 3.0 m by 10 gives
// a spacing of 0.3.
StairsParams ByCount(int n)
{
    StairsParams p;
    p.KindIndex = 1;
    p.StepCount = n;
    return p;
}

// The cases are named by index, since gtest does not accept the spaces and punctuation of the
// descriptive names in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, StraightFlight,
    ::testing::Values(FlightCase{"3.00 m by 40 cm steps", 3.0, {}, 7, 0.4, 0.4},
                      FlightCase{"2.80 m: the last step on the end edge", 2.8, {}, 7, 0.4, 0.4},
                      FlightCase{"one step length: no step lines", 0.4, {}, 0, 0, 0},
                      FlightCase{"0.50 m: exactly one", 0.5, {}, 1, 0.4, 0.4},
                      FlightCase{"10 by count, the last on the end edge", 3.0, ByCount(10), 10, 0.3,
                                 0.3}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(StairsGeometry, TruncatedFlightIsCutAtTheDiagonal)
{
    StairsParams p = ByCount(10);
    p.Truncated = true;
    const GeoCompound g = Flight({0, 0}, {3, 0}, p);
    // Ten steps by count leave nine lines: the tenth would lie at x = 3, where the diagonal meets
    // side A and the line would have no length.
    ASSERT_EQ(g.PartCount(), 1 + 9 + 1);
    const Points triangle = RegionRing(g, 1);
    // Three corners and the closing point. The corner B2 of a full flight is gone, and the edge
    // from A2 to B1 is the cut.
    ASSERT_EQ(triangle.Count(), 4);
    ExpectPoint(triangle.Item(1), {0, 0}, "A1");
    ExpectPoint(triangle.Item(2), {3, 0}, "A2");
    ExpectPoint(triangle.Item(3), {0, 1.5}, "B1");
    for (int k = 1; k <= 9; ++k) {
        const Points step = LinePoints(g, 1 + k);
        ExpectPoint(step.Item(1), {0.3 * k, 0}, "side A");
        // The diagonal falls from 1.5 to 0 over 3 m, which is 0.15 for each step of 0.3. The
        // fourth line therefore ends at (1.2, 0.9).
        ExpectPoint(step.Item(2), {0.3 * k, 1.5 - 0.15 * k}, "on the diagonal");
    }
    const Points arrow = LinePoints(g, 11);
    ExpectPoint(arrow.Item(1), {0, 0.75}, "start middle");
    // The arrow stops halfway, at the point where the diagonal crosses the middle height of 0.75.
    ExpectPoint(arrow.Item(2), {1.5, 0.75}, "the band's centre");
}

// Where the 1.5 m band lies for a line drawn along +x: position 0 is left of it, 1 is right of it
// and 2 straddles it by 0.75 on each side.
struct SideCase {
    int position;
    double lowY, highY;
};

class StairsSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(StairsSide, TheBandLiesWhereTheWallSideSays)
{
    StairsParams p;
    p.WallPosition = GetParam().position;
    const GeoCompound g = Flight({0, 0}, {3, 0}, p);
    const engine::Rect box = g.Member(1)->Bounds();
    EXPECT_NEAR(box.Bottom, GetParam().lowY, kEps);
    EXPECT_NEAR(box.Top, GetParam().highY, kEps);
    const Points arrow = LinePoints(g, g.PartCount());
    // The arrow follows the band and not the tracked line: for position 1 it runs at -0.75, and
    // only for position 2 do the two coincide.
    EXPECT_NEAR(arrow.Item(1).Y, (GetParam().lowY + GetParam().highY) / 2, kEps);
}

INSTANTIATE_TEST_SUITE_P(Positions, StairsSide,
                         ::testing::Values(SideCase{0, 0, 1.5}, SideCase{1, -1.5, 0},
                                           SideCase{2, -0.75, 0.75}));

TEST(StairsGeometry, PlatformIsTheOutlineOnlyAndZeroLengthGivesNothing)
{
    StairsParams p;
    p.ToolMode = kToolStairsPlatform;
    const GeoCompound g = Flight({1, 1}, {1, 4}, p);
    ASSERT_EQ(g.PartCount(), 1);
    EXPECT_NEAR(g.Member(1)->Area(), 3 * 1.5, 1e-9);
    // Equal end points give no direction to lay a band along, so each of the three tools must
    // return no geometry at all.
    for (ToolCode tool : {kToolStairsFlight, kToolStairsPlatform, kToolStairsTurned}) {
        p.ToolMode = tool;
        EXPECT_FALSE(StairsFor({2, 2}, {2, 2}, p, PreviewForTest())) << tool;
    }
}

TEST(StairsGeometry, TurnedPlatformFansFromTheFirstCorner)
{
    StairsParams p;
    p.ToolMode = kToolStairsTurned;
    p.Width = 120;
    const GeoCompound g = Flight({0, 0}, {2.1, 0}, p);
    ASSERT_EQ(g.PartCount(), 2 + 8);
    EXPECT_EQ(RegionRing(g, 1).Count(), 5);
    EXPECT_EQ(RegionRing(g, 2).Count(), 5) << "the outline again";
    // The fan ends are 0.4 apart, measured along side B and on down the end edge. After (2.0, 1.2)
    // only 0.1 is left to the corner, so the other 0.3 goes down to y = 0.9, then 0.5 and 0.1. The
    // path is 2.1 + 1.2 = 3.3 m long, which holds eight such steps.
    const Point ends[] = {{0.4, 1.2}, {0.8, 1.2}, {1.2, 1.2}, {1.6, 1.2},
                          {2.0, 1.2}, {2.1, 0.9}, {2.1, 0.5}, {2.1, 0.1}};
    for (int k = 0; k < 8; ++k) {
        const Points fan = LinePoints(g, 3 + k);
        ExpectPoint(fan.Item(1), {0, 0}, "from A1");
        ExpectPoint(fan.Item(2), ends[k], "fan end");
    }
    ASSERT_NE(g.GetStyle(), nullptr);
    EXPECT_EQ(g.GetStyle()->FillStyle, kStairsFillStyle);

    // A path not longer than one step has no fan.
    const GeoCompound shortOne = Flight({0, 0}, {0.1, 0}, [] {
        StairsParams q;
        q.ToolMode = kToolStairsTurned;
        q.Width = 20;
        return q;
    }());
    EXPECT_EQ(shortOne.PartCount(), 1);
}

TEST(StairsGeometry, LiveLabelReadsTheLengthAndTurnsWithTheTrack)
{
    const GeoCompound g = Flight({0, 0}, {3, 0}, {});
    const auto line = StairsMeasureLine(g, false);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->Length(), 3.0, kEps);
    ExpectPoint(line->GetPart(1).Item(1), {0, 0.75}, "middle of the start edge");
    engine::TextStyle ts;
    ts.Color = 0xABCDEF;
    // The turn is 90 less the track angle, brought into the full circle: 300 gives -210 and so
    // 150. The difference of 0.3 for 89.7 must come out as 1, not as 0.3 or 0.
    for (const auto& [track, turn] : {std::pair{0.0, 90.0}, std::pair{90.0, 0.0},
                                      std::pair{300.0, 150.0}, std::pair{89.7, 1.0}}) {
        const engine::GeoText label = StairsLengthLabel(*line, track, ts);
        ASSERT_EQ(label.PartCount(), 1);
        EXPECT_EQ(label.GetPart(1)->Text, QStringLiteral("3.00"));
        EXPECT_DOUBLE_EQ(label.GetPart(1)->Angle, turn) << track;
        // The label sits at the middle of the measured line, half of 3 m.
        EXPECT_NEAR(label.GetPart(1)->X, 1.5, kEps);
        EXPECT_EQ(label.GetTextStyle().Color, 0xABCDEFu);
    }
    // A truncated flight measures side B.
    StairsParams p;
    p.Truncated = true;
    const auto sideB = StairsMeasureLine(Flight({0, 0}, {3, 0}, p), true);
    ASSERT_TRUE(sideB);
    ExpectPoint(sideB->GetPart(1).Item(1), {0, 1.5}, "B1");
}

TEST(StairsGeometry, JoinRunsOneArrowThroughTheParts)
{
    // The parts own their geometry, so each gets a clone, and the text beside it tells the join
    // what kind of part it is. The platform begins where the flight ends, at x = 3.
    std::vector<StairsPart> parts;
    parts.push_back({Flight({0, 0}, {3, 0}, {}).Clone(), QString::fromLatin1(kStairSingle)});
    StairsParams platform;
    platform.ToolMode = kToolStairsPlatform;
    parts.push_back(
        {Flight({3, 0}, {4.5, 0}, platform).Clone(), QString::fromLatin1(kStairPlatform)});
    // A group that is no stairs part is left out.
    GeoCompound other;
    other.AddGeometry(GeoRegion(Points{{9, 9}, {9, 10}, {10, 10}}));
    parts.push_back({other.Clone(), QString()});

    const StairsJoin join = JoinStairs(parts, PreviewForTest());
    ASSERT_EQ(join.Error, StairsJoinError::None);
    // One flag for each part passed in, in the same order, so a caller can tell which records went
    // into the staircase.
    EXPECT_EQ(join.Used, (std::vector<bool>{true, true, false}));
    // The flight, the platform and the common arrow; the group left out adds no member.
    ASSERT_EQ(join.Joined.PartCount(), 3);
    const auto* flight = static_cast<const GeoCompound*>(join.Joined.Member(1));
    ASSERT_EQ(flight->GeometryType(), engine::kGeoCompound);
    EXPECT_EQ(flight->PartCount(), 1 + 7) << "the flight without its arrow";
    const Points path = LinePoints(join.Joined, 3);
    // The flight gives both ends of its arrow. The platform from 3 to 4.5 adds its centre, 3.75,
    // and its end edge, which makes four points.
    ASSERT_EQ(path.Count(), 4);
    ExpectPoint(path.Item(1), {0, 0.75}, "flight arrow start");
    ExpectPoint(path.Item(2), {3, 0.75}, "flight arrow end");
    ExpectPoint(path.Item(3), {3.75, 0.75}, "platform centre");
    ExpectPoint(path.Item(4), {4.5, 0.75}, "platform end edge");
    EXPECT_EQ(join.Joined.Member(3)->GetStyle()->LineStyle, kStairsDirectionLineStyle);

    // A flight that lost its arrow is not standard.
    GeoCompound broken = Flight({0, 0}, {3, 0}, {});
    // Two members go, the arrow and the last step line. With the arrow alone removed, a step line
    // would be last, itself a line of two points; the region added next makes the last member no
    // line.
    broken.RemoveLast();
    broken.RemoveLast();
    broken.AddGeometry(GeoRegion(Points{{0, 0}, {1, 0}, {1, 1}}));
    parts[0] = {broken.Clone(), QString::fromLatin1(kStairSingle)};
    EXPECT_EQ(JoinStairs(parts, PreviewForTest()).Error, StairsJoinError::NotStandard);
    // A bare region is refused even when it is named as a platform, since a part has to be a
    // group.
    parts[0] = {std::make_unique<GeoRegion>(Points{{0, 0}, {1, 0}, {1, 1}}),
                QString::fromLatin1(kStairPlatform)};
    EXPECT_EQ(JoinStairs(parts, PreviewForTest()).Error, StairsJoinError::NotStandard);
}

} // namespace
