/*
 * Checks the polygons that WallOutline builds from a WallToolState, with coordinates in metres and
 * thicknesses in centimetres. Most tests fill a state through Straight, call WallOutline with the
 * tracked geometry or with a null pointer for the live preview, and compare corners, bounds or
 * areas. An empty result means there is nothing to draw, so the result is asserted before a part
 * is read. Parts and ring corners count from 1. With FixXY set the call also writes to the state
 * it is given, which then no longer holds the original input.
 */
#include "engine/geometry_shapes.h"
#include "engine/spatial_operator.h"
#include "tests/support/qt_printers.h"
#include "walls/wall_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

using namespace walls;
using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

std::string Show(const Points& pts)
{
    std::ostringstream s;
    for (const Point& p : pts.Data())
        s << "(" << p.X << ", " << p.Y << ") ";
    return s.str();
}

// The first corners of ring i equal the expected ones within a micrometre.
void ExpectRing(const GeoRegion& region, int i, const Points& expected)
{
    const Points ring = region.GetPart(i);
    // A ring can repeat its first corner at the end, so four expected corners may meet a ring of
    // five; hence a lower bound and not equality. The assertion leaves only this helper, before
    // Item could run past the last corner.
    ASSERT_GE(ring.Count(), expected.Count()) << Show(ring);
    for (int k = 1; k <= expected.Count(); ++k) {
        EXPECT_NEAR(ring.Item(k).X, expected.Item(k).X, 1e-9)
            << "corner " << k << ": " << Show(ring);
        EXPECT_NEAR(ring.Item(k).Y, expected.Item(k).Y, 1e-9)
            << "corner " << k << ": " << Show(ring);
    }
}

// The angle and FixXY keep their defaults, so a test of snapping has to set both itself.
WallToolState Straight(ToolCode tool, Point a, Point b, int position, double thickness = 20)
{
    WallToolState s;
    s.ToolMode = tool;
    s.Params.WallPosition = position;
    s.Params.WallThickness = thickness;
    s.Track.StartPoint = a;
    s.Track.CurrentPoint = b;
    return s;
}

struct StraightCase {
    ToolCode tool;
    int position;
    Points ring;
};

TEST(WallOutline, StraightWallOnEachSideOfTheAxis)
{
    // Looking from start to end, position 0 lays the wall to the left of the axis, 1 to the right
    // and 2 half on each side. At 20 cm that is y from 0 to 0.2, from −0.2 to 0 and from −0.1 to
    // 0.1. The ring begins at the start of the right-hand face and runs counter-clockwise.
    const StraightCase cases[] = {
        {kToolWall, 0, {{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}}},
        {kToolWall, 1, {{0, -0.2}, {4, -0.2}, {4, 0}, {0, 0}}},
        {kToolWall, 2, {{0, -0.1}, {4, -0.1}, {4, 0.1}, {0, 0.1}}},
        {kToolWallEnd, 0, {{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}}},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " position " << c.position);
        // Through the tracked line and through the tracking points (the preview): the same.
        WallToolState s = Straight(c.tool, {0, 0}, {4, 0}, c.position);
        const GeoLine axis(Points{{0, 0}, {4, 0}});
        auto built = WallOutline(&axis, s);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->PartCount(), 1);
        ExpectRing(*built, 1, c.ring);
        auto preview = WallOutline(nullptr, s);
        ASSERT_TRUE(preview);
        ExpectRing(*preview, 1, c.ring);
    }
}

TEST(WallOutline, DifferentSidedWall)
{
    // At positions 0 and 1 the axis is the straight face, and the far face slopes from 0.2 m at
    // the start to 0.4 m at the end. Position 1 lists the axis first, so its ring runs clockwise,
    // unlike that of a plain wall. Position 2 halves each end: 0.1 m and 0.2 m to either side.
    const StraightCase cases[] = {
        {kToolDiffSideWall, 0, {{0, 0}, {4, 0}, {4, 0.4}, {0, 0.2}}},
        {kToolDiffSideWall, 1, {{0, 0}, {4, 0}, {4, -0.4}, {0, -0.2}}},
        {kToolDiffSideWall, 2, {{0, -0.1}, {4, -0.2}, {4, 0.2}, {0, 0.1}}},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(c.position);
        WallToolState s = Straight(c.tool, {0, 0}, {4, 0}, c.position);
        s.Params.WallThicknessStart = 20;
        s.Params.WallThicknessEnd = 40;
        s.Params.WallThickness = 5; // not used by this tool
        auto outline = WallOutline(nullptr, s);
        ASSERT_TRUE(outline);
        ExpectRing(*outline, 1, c.ring);
    }
}

TEST(WallOutline, NothingToOutline)
{
    WallToolState zero = Straight(kToolWall, {2, 3}, {2, 3}, 0);
    EXPECT_FALSE(WallOutline(nullptr, zero)) << "a click without a drag";
    const GeoLine point(Points{{1, 1}, {1, 1}});
    EXPECT_FALSE(WallOutline(&point, zero));

    WallToolState unset;
    unset.ToolMode = kToolWall;
    EXPECT_FALSE(WallOutline(nullptr, unset)) << "no tracking points yet";

    // The track is long enough here; it is the tool code, which has no outline, that empties the
    // result.
    WallToolState other = Straight(ToolCode{901}, {0, 0}, {4, 0}, 0);
    EXPECT_FALSE(WallOutline(nullptr, other));

    WallToolState round = Straight(kToolRoundWallRadius, {1, 1}, {1, 1}, 0);
    EXPECT_FALSE(WallOutline(nullptr, round)) << "a round wall of no radius";

    // A rectangle of no height has no sides to offset.
    WallToolState flat = Straight(kToolFourWalls, {0, 0}, {5, 0}, 0);
    const engine::GeoRect line({0, 0}, {5, 0});
    EXPECT_FALSE(WallOutline(&line, flat));
}

TEST(WallOutline, FourWallsTileTheFrameLikeAPinwheel)
{
    WallToolState s = Straight(kToolFourWalls, {0, 0}, {10, 5}, 0, 100);
    const GeoRegion ring(Points{{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    auto walls = WallOutline(&ring, s);
    ASSERT_TRUE(walls);
    ASSERT_EQ(walls->PartCount(), 4);
    // The fields run left, top, right, bottom. Each wall takes the corner at the end of its own
    // side, so the lengths are 11, 6, 11 and 6, and at 1 m thick they cover 34 m².
    const engine::Rect expected[] = {
        {0, 0, 11, -1}, // along the bottom, owning the corner 10…11 × −1…0
        {10, 6, 11, 0},
        {-1, 6, 10, 5},
        {-1, 5, 0, -1},
    };
    double area = 0;
    std::vector<const engine::Geometry*> parts;
    std::vector<GeoRegion> single;
    // The list is filled before the next loop takes the addresses of its elements: a later
    // emplace_back could move them and leave the pointers in parts dangling.
    for (int i = 1; i <= 4; ++i)
        single.emplace_back(walls->GetPart(i));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const engine::Rect b = single[static_cast<std::size_t>(i)].Bounds();
        EXPECT_NEAR(b.Left, expected[i].Left, 1e-9);
        EXPECT_NEAR(b.Top, expected[i].Top, 1e-9);
        EXPECT_NEAR(b.Right, expected[i].Right, 1e-9);
        EXPECT_NEAR(b.Bottom, expected[i].Bottom, 1e-9);
        area += single[static_cast<std::size_t>(i)].Area();
        parts.push_back(&single[static_cast<std::size_t>(i)]);
    }
    // No overlap: the pieces' areas add up to the frame between the rectangle and the one
    // grown by 1 on every side.
    EXPECT_NEAR(area, 12 * 7 - 10 * 5, 1e-9);
    // The sum counts an overlap twice, the union counts it once, so 34 in both shows that the
    // walls only touch.
    auto united = engine::UnionAll(parts);
    ASSERT_TRUE(united);
    EXPECT_NEAR(united->Area(), 34, 1e-9);
    EXPECT_EQ(united->PartCount(), 2); // outer ring and the hole

    // The tracked rectangle gives the same walls.
    const engine::GeoRect rect({0, 5}, {10, 0});
    auto fromRect = WallOutline(&rect, s);
    ASSERT_TRUE(fromRect);
    EXPECT_EQ(fromRect->PartCount(), 4);
    EXPECT_NEAR(fromRect->Area(), 34, 1e-9);
}

TEST(WallOutline, FourWallsPreviewIsOneFrame)
{
    WallToolState s = Straight(kToolFourWalls, {0, 0}, {10, 5}, 1, 100);
    auto frame = WallOutline(nullptr, s);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->PartCount(), 2);
    EXPECT_EQ(frame->GetPart(1).Count(), 5);
    // Position 1: the drawn rectangle is the outer face, the walls lie inside it.
    EXPECT_EQ(GeoRegion(frame->GetPart(1)).Bounds(), (engine::Rect{0, 5, 10, 0}));
    EXPECT_EQ(GeoRegion(frame->GetPart(2)).Bounds(), (engine::Rect{1, 4, 9, 1}));

    // Walls thicker than half the room leave no inner face.
    s.Params.WallThickness = 300;
    // Walls of 3 m from both sides need 6 m, but the rectangle is only 5 m high. The whole result
    // is then empty, not a filled rectangle.
    EXPECT_FALSE(WallOutline(nullptr, s));
}

TEST(WallOutline, RoundWallSegmentsComeFromThePrecisionSetting)
{
    // A setting within the range is taken as it stands, like 100 and 360; 3 is raised to 36 and
    // 5000 is cut to 720.
    EXPECT_EQ(RoundWallSegments(100), 100);
    EXPECT_EQ(RoundWallSegments(3), 36);
    EXPECT_EQ(RoundWallSegments(360), 360);
    EXPECT_EQ(RoundWallSegments(5000), 720);

    // A radius under 1 m still gives a ring: two circles of the set number of segments.
    for (double radius : {0.8, 2.5}) {
        SCOPED_TRACE(radius);
        WallToolState s = Straight(kToolRoundWallRadius, {1, 1}, {1 + radius, 1}, 0);
        s.CircleRoundPrecision = 120;
        auto ring = WallOutline(nullptr, s);
        ASSERT_TRUE(ring);
        ASSERT_EQ(ring->PartCount(), 2);
        EXPECT_EQ(ring->GetPart(1).Count(), 121);
        EXPECT_EQ(ring->GetPart(2).Count(), 121);
        // Position 0: the tracked circle is the inner face, the first ring.
        EXPECT_NEAR(GeoRegion(ring->GetPart(1)).Bounds().Width(), 2 * radius, 1e-9);
        EXPECT_NEAR(GeoRegion(ring->GetPart(2)).Bounds().Width(), 2 * radius + 0.4, 1e-9);
        const double expected =
            std::numbers::pi * ((radius + 0.2) * (radius + 0.2) - radius * radius);
        // The corners lie on the circles, so the polygons cover slightly less than the circles do,
        // about 0.05 % at 120 segments; the 1 % margin absorbs that. For the radius 0.8 the
        // expected area is π · (1 − 0.64), about 1.131.
        EXPECT_NEAR(ring->Area(), expected, expected * 0.01);
    }
}

TEST(WallOutline, RoundWallByDiameterIsCentredOnTheSegment)
{
    WallToolState s = Straight(kToolRoundWallDiameter, {0, 0}, {4, 0}, 2);
    const engine::GeoCircle tracked({2, 0}, 2);
    auto ring = WallOutline(&tracked, s);
    ASSERT_TRUE(ring);
    // Position 2: first the outer circle (r + w/2), then the inner (r − w/2).
    const engine::Rect outer = GeoRegion(ring->GetPart(1)).Bounds();
    const engine::Rect inner = GeoRegion(ring->GetPart(2)).Bounds();
    EXPECT_NEAR(outer.CenterPoint().X, 2, 1e-9);
    EXPECT_NEAR(outer.Width(), 4.2, 1e-9);
    EXPECT_NEAR(inner.Width(), 3.8, 1e-9);
}

// The first two fields go into the state, the others are expected back. The two angles are kept
// apart because they can differ: for 400 the track gets 270, while the text reads 90, the
// direction from the origin to (0, 0.5).
struct SnapCase {
    double angle;
    Point end;
    double snappedAngle;
    Point snappedEnd;
    const char* editAngle;
};

TEST(WallOutline, FixXYSnapsToHorizontalOrVertical)
{
    const SnapCase cases[] = {
        {30, {3, 1.7}, 0, {3, 0}, "0"},
        {45, {2, 2}, 0, {2, 0}, "0"},
        {100, {-0.5, 3}, 90, {0, 3}, "90"},
        {200, {-3, -1}, 180, {-3, 0}, "180"},
        {300, {1, -3}, 270, {0, -3}, "270"},
        {400, {3, 0.5}, 270, {0, 0.5}, "90"}, // outside 0…360 counts as vertical
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.angle);
        WallToolState s = Straight(kToolWall, {0, 0}, c.end, 0);
        s.FixXY = true;
        s.Track.Angle = c.angle;
        WallSnap snap;
        // The call overwrites the track's angle and current point, and fills snap with the texts
        // for the edit fields.
        auto outline = WallOutline(nullptr, s, &snap);
        ASSERT_TRUE(outline);
        EXPECT_EQ(s.Track.Angle, c.snappedAngle);
        EXPECT_NEAR(s.Track.CurrentPoint.X, c.snappedEnd.X, 1e-12);
        EXPECT_NEAR(s.Track.CurrentPoint.Y, c.snappedEnd.Y, 1e-12);
        EXPECT_TRUE(snap.Applied);
        EXPECT_EQ(snap.EditWallAngle, QString::fromLatin1(c.editAngle));
        // The length is that of the snapped wall: the first case reads 3.00, not the 3.45 of the
        // drawn segment.
        const double len = std::hypot(c.snappedEnd.X, c.snappedEnd.Y);
        EXPECT_EQ(snap.EditWallLen, QString::number(len, 'f', 2));
        EXPECT_NEAR(outline->GetPart(1).Item(2).X, c.snappedEnd.X, 1e-12);
    }

    // Round walls and the four walls are never snapped.
    WallToolState round = Straight(kToolRoundWallRadius, {0, 0}, {3, 1.7}, 0);
    round.FixXY = true;
    round.Track.Angle = 30;
    WallSnap none;
    ASSERT_TRUE(WallOutline(nullptr, round, &none));
    EXPECT_FALSE(none.Applied);
    EXPECT_EQ(round.Track.CurrentPoint.Y, 1.7);
}

TEST(WallOutline, ConventionalWallIsATenthOfAMillimetre)
{
    WallToolState s = Straight(kToolWall, {0, 0}, {4, 0}, 0, 20);
    s.Params.ConventionalWallMode = 1;
    auto outline = WallOutline(nullptr, s);
    ASSERT_TRUE(outline);
    // The mode overrides the 20 cm in the state. The 1e-9 tolerance of ExpectRing is fine enough
    // to tell this sliver from a wall of no width.
    ExpectRing(*outline, 1, {{0, 0}, {4, 0}, {4, 0.0001}, {0, 0.0001}});
}

TEST(WallOutline, InflateAndProjectHelpers)
{
    engine::GeometryPtr g = std::make_unique<GeoRegion>(Points{{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    InflateGeometry(g, 0.5);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Bounds(), (engine::Rect{-0.5, 2.5, 4.5, -0.5}));
    // The region is already grown to 5 × 3, so taking 2.5 from every side exceeds its height, and
    // the helper resets the caller's pointer.
    InflateGeometry(g, -2.5);
    EXPECT_FALSE(g) << "shrunk past its middle";

    // The foot lies at 28/32 = 0.875 of the way along the line, and 0.875 · 4 = 3.5. Two equal end
    // points give no direction, hence the empty result below.
    const auto foot = ProjectPointOnLine({2, 5}, {0, 0}, {4, 4});
    ASSERT_TRUE(foot);
    EXPECT_NEAR(foot->X, 3.5, 1e-12);
    EXPECT_NEAR(foot->Y, 3.5, 1e-12);
    EXPECT_FALSE(ProjectPointOnLine({2, 5}, {1, 1}, {1, 1}));
}

} // namespace
