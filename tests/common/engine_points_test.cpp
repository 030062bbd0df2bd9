/*
 * Checks the helpers that read engine geometry: copying points, telling a ring's direction,
 * recognising parallelograms and finding the midpoint of the nearest segment. Results come back
 * through output arguments that the tests reuse from call to call, so both replacing and leaving
 * old contents are part of what is checked. The parallelogram test also changes the region it is
 * given.
 */
#include "common/engine_points.h"

#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"

#include <gtest/gtest.h>

using namespace common;
using engine::Points;

namespace {

const Points kSquareRing{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

} // namespace

TEST(EnginePoints, ReadGeometryPointsOptions)
{
    TDinArrayOfPoints out;
    // With both flags on, the closing (0, 0) is dropped and 4 points remain; with both off all 5
    // are copied.
    ReadGeometryPoints(kSquareRing, out, true, true);
    EXPECT_EQ(out.size(), 4u);
    ReadGeometryPoints(kSquareRing, out, false, false);
    EXPECT_EQ(out.size(), 5u);

    // Only repeated points are dropped here, so the doubled (1, 0) appears once. The 3 points
    // replace the earlier 5 and are not appended to them.
    ReadGeometryPoints(Points{{0, 0}, {1, 0}, {1, 0}, {1, 1}}, out, true, false);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].X, 1.0);
    EXPECT_EQ(out[2].Y, 1.0);

    // A lone point is its own successor, so it counts as repeated but never as closing.
    const Points one{{5, 5}};
    EXPECT_TRUE(IsRepeatedPoint(one, 1));
    EXPECT_FALSE(IsClosingPoint(1, 1, 5, 5, 5, 5));
    ReadGeometryPoints(one, out, true, false);
    EXPECT_TRUE(out.empty());
}

TEST(EnginePoints, Orientation)
{
    EXPECT_EQ(PointsOrientation(kSquareRing), kOrientationCounterClockwise);
    EXPECT_EQ(PointsOrientation(Points{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}),
              kOrientationClockwise);
    EXPECT_EQ(PointsOrientation(Points{}), kOrientationUnknown);
}

TEST(EnginePoints, ParallelogramTestRoundsInPlace)
{
    struct Case {
        const char* name;
        Points ring;
        bool expected;
    } cases[] = {
        {"rectangle", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, true},
        {"sides equal at 4 decimals", {{0, 0}, {3.00004, 0}, {2.99996, 2}, {0, 2}}, true},
        {"sides differ at 4 decimals", {{0, 0}, {3.00006, 0}, {2.99996, 2}, {0, 2}}, false},
        {"trapezoid", {{0, 0}, {4, 0}, {3, 2}, {1, 2}}, false},
        {"six points", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}, false},
    };
    for (auto& c : cases) {
        engine::GeoRegion region(c.ring);
        EXPECT_EQ(IsParallelogramRegion(region), c.expected) << c.name;
    }

    engine::GeoRegion r(Points{{0.123456789, 0}, {3, 0}, {3, 2}, {0.123456789, 2}});
    (void)IsParallelogramRegion(r);
    EXPECT_DOUBLE_EQ(r.GetPart(1).Item(1).X, 0.12346);
    // Items count from 1, and the fifth is the closing point the region added. It must be rounded
    // with the first, or the ring would no longer close.
    EXPECT_EQ(r.GetPart(1).Item(5), r.GetPart(1).Item(1));

    // A ring with the wrong number of points is turned down before the rounding, so its
    // coordinates keep all their digits.
    engine::GeoRegion six(Points{{0.123456789, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}});
    (void)IsParallelogramRegion(six);
    EXPECT_DOUBLE_EQ(six.GetPart(1).Item(1).X, 0.123456789);
}

TEST(EnginePoints, NearestSegmentMidpointByType)
{
    // Neither start value is an expected result, so an output that was never written shows up.
    double x = -1, y = -1;
    engine::GeoLine line(Points{{0, 0}, {10, 0}});
    NearestSegmentMidpoint({4, 1}, line, x, y);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 0.0);

    // Inside a room the answer is the room's inner point; outside, the nearest side midpoint.
    engine::GeoRegion room(Points{{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    NearestSegmentMidpoint({2, 2}, room, x, y);
    EXPECT_TRUE(room.Operation17({x, y}, 1.0));
    NearestSegmentMidpoint({12, 1}, room, x, y);
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, 2.0);

    // A group answers for its first member.
    engine::GeoCompound group;
    group.AddGeometry(line);
    group.AddGeometry(room);
    // The room's side midpoint (10, 2) is nearer to (12, 1), yet the line added first decides: (5,
    // 0).
    NearestSegmentMidpoint({12, 1}, group, x, y);
    EXPECT_DOUBLE_EQ(x, 5.0);

    // A text has no segments: the outputs stay as the caller left them.
    x = 7;
    y = 8;
    engine::GeoRegion empty;
    NearestSegmentMidpoint({0, 0}, empty, x, y);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 8.0);
}
