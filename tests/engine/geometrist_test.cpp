/*
 * Checks the plane geometry helpers of Geometrist against results worked out by hand: parallel
 * lines, points at a distance, intersections, perpendiculars and the test for a point on a line.
 * Helpers that build a point or a line return nothing when the input gives no direction or no
 * single answer, and several cases also expect an error text. Distances and sides follow the
 * direction from the first point to the second, so swapping the two points flips the result.
 */
#include "engine/engine_error.h"
#include "engine/geometrist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

// The ASSERT leaves this helper before p is dereferenced; the calling test carries on with its
// next check.
void ExpectPoint(const std::optional<Point>& p, double x, double y, const char* what)
{
    ASSERT_TRUE(p) << what;
    EXPECT_NEAR(p->X, x, 1e-12) << what;
    EXPECT_NEAR(p->Y, y, 1e-12) << what;
}

} // namespace

// A positive distance shifts to the left of p1 to p2, a negative one to the right. For the
// diagonal the direction (3, 4) has length 5 and its left normal is (-4, 3) / 5, so a distance of
// 5 moves both ends by (-4, 3).
TEST(Geometrist, ParallelLineSides)
{
    struct Case {
        const char* name;
        Point p1, p2;
        double d;
        Point q1, q2;
    };
    const Case cases[] = {
        {"east, left is north", {0, 0}, {4, 0}, 0.2, {0, 0.2}, {4, 0.2}},
        {"east, right is south", {0, 0}, {4, 0}, -0.2, {0, -0.2}, {4, -0.2}},
        {"north, left is west", {1, 1}, {1, 5}, 0.5, {0.5, 1}, {0.5, 5}},
        {"west, left is south", {4, 0}, {0, 0}, 1, {4, -1}, {0, -1}},
        {"diagonal", {0, 0}, {3, 4}, 5, {-4, 3}, {-1, 7}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GeoLine> q = Geometrist::ParallelLine(GeoLine(Points{c.p1, c.p2}), c.d);
        ASSERT_TRUE(q) << c.name;
        ASSERT_EQ(q->PartCount(), 1) << c.name;
        const Points part = q->GetPart(1);
        ASSERT_EQ(part.Count(), 2) << c.name;
        EXPECT_NEAR(part.Item(1).X, c.q1.X, 1e-12) << c.name;
        EXPECT_NEAR(part.Item(1).Y, c.q1.Y, 1e-12) << c.name;
        EXPECT_NEAR(part.Item(2).X, c.q2.X, 1e-12) << c.name;
        EXPECT_NEAR(part.Item(2).Y, c.q2.Y, 1e-12) << c.name;
    }
    EngineError().Clear();
    // Two equal points have no direction and so no side to shift to; a line without parts is
    // refused as well.
    EXPECT_EQ(Geometrist::ParallelLine(GeoLine(Points{{1, 1}, {1, 1}}), 1), nullptr);
    EXPECT_FALSE(EngineError().Description().isEmpty());
    EXPECT_EQ(Geometrist::ParallelLine(GeoLine(), 1), nullptr);
}

TEST(Geometrist, PointAtDistance)
{
    ExpectPoint(Geometrist::PointAtDistance({0, 0}, {4, 0}, 1), 1, 0, "short of q");
    ExpectPoint(Geometrist::PointAtDistance({0, 0}, {4, 0}, 10), 10, 0, "beyond q");
    // The distance is measured from p towards q and may be negative: the unit direction (0.6, 0.8)
    // times -5 gives (-3, -4).
    ExpectPoint(Geometrist::PointAtDistance({0, 0}, {3, 4}, -5), -3, -4, "behind p");
    ExpectPoint(Geometrist::PointAtDistance({0, 200}, {200, 200}, 250), 250, 200, "grid frame");
    EngineError().Clear();
    EXPECT_FALSE(Geometrist::PointAtDistance({2, 2}, {2, 2}, 1));
    EXPECT_FALSE(EngineError().Description().isEmpty());
    // A NaN distance must be refused, not passed on into the coordinates.
    EXPECT_FALSE(Geometrist::PointAtDistance({0, 0}, {1, 0}, std::nan("")));
}

TEST(Geometrist, LineIntersection)
{
    // The infinite lines of two wall faces meet beyond both ends.
    ExpectPoint(Geometrist::LineIntersection({0, 0}, {1, 0}, {5, 1}, {5, 2}, true), 5, 0,
                "infinite");
    // The same lines as above, but with false the meeting point has to lie on both segments, and
    // (5, 0) lies on neither.
    EXPECT_FALSE(Geometrist::LineIntersection({0, 0}, {1, 0}, {5, 1}, {5, 2}, false));
    ExpectPoint(Geometrist::LineIntersection({0, 0}, {4, 4}, {0, 4}, {4, 0}, false), 2, 2,
                "segments");
    // Segments that merely touch at their ends do intersect.
    ExpectPoint(Geometrist::LineIntersection({0, 0}, {4, 0}, {4, 0}, {4, 3}, false), 4, 0,
                "end on end");
    EngineError().Clear();
    EXPECT_FALSE(Geometrist::LineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, true));
    EXPECT_FALSE(EngineError().Description().isEmpty());
    // Lines on top of each other share endless points, so there is no single one to return, just
    // as for parallel lines.
    EXPECT_FALSE(Geometrist::LineIntersection({0, 0}, {1, 0}, {2, 0}, {3, 0}, true));
    EXPECT_FALSE(Geometrist::LineIntersection({0, 0}, {0, 0}, {2, 0}, {3, 1}, true));
}

TEST(Geometrist, PerpendicularFootAndPointOnLine)
{
    // The foot is taken on the infinite line through the last two points, so it may fall beyond
    // them, as in the next case.
    ExpectPoint(Geometrist::Operation6({2, 5}, {0, 0}, {4, 0}), 2, 0, "foot");
    ExpectPoint(Geometrist::Operation6({10, 5}, {0, 0}, {4, 0}), 10, 0, "foot beyond the end");
    ExpectPoint(Geometrist::Operation6({0, 2}, {0, 0}, {2, 2}), 1, 1, "diagonal");
    EXPECT_FALSE(Geometrist::Operation6({1, 1}, {3, 3}, {3, 3}));

    // Operation3: [foot, foot + |ab| along the left normal of a->b].
    std::unique_ptr<GeoLine> l = Geometrist::Operation3({2, 0}, {0, 0}, {4, 0});
    ASSERT_TRUE(l);
    // The point is already on the line and is its own foot. The line a to b has length 4 and
    // points east, so the second point lies 4 to the north; with a and b swapped it lies 4 to the
    // south.
    EXPECT_EQ(l->GetPart(1).Item(1), (Point{2, 0}));
    EXPECT_EQ(l->GetPart(1).Item(2), (Point{2, 4}));
    l = Geometrist::Operation3({2, 0}, {4, 0}, {0, 0});
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetPart(1).Item(2), (Point{2, -4}));
    EXPECT_EQ(Geometrist::Operation3({2, 0}, {1, 1}, {1, 1}), nullptr);

    struct OnCase {
        const char* name;
        Point p, a, b;
        bool segment, line;
    };
    // The two flags are the expected answers for the segment and for the infinite line. An offset
    // of 5e-7 is accepted and 1e-4 is not, so the tolerance has to stay between them. Coinciding
    // ends are no failure here: the point equal to both counts as on the line.
    const OnCase on[] = {
        {"middle", {2, 0}, {0, 0}, {4, 0}, true, true},
        {"end", {4, 0}, {0, 0}, {4, 0}, true, true},
        {"beyond the end", {6, 0}, {0, 0}, {4, 0}, false, true},
        {"within tolerance", {2, 5e-7}, {0, 0}, {4, 0}, true, true},
        {"off the line", {2, 1e-4}, {0, 0}, {4, 0}, false, false},
        {"collinear vertex of a slanted side", {2, 3}, {0, 0}, {4, 6}, true, true},
        {"far away on a long wall", {1e5, 1e5}, {0, 0}, {2e5, 2e5}, true, true},
        {"coinciding ends", {1, 1}, {1, 1}, {1, 1}, true, true},
        {"nan", {std::nan(""), 0}, {0, 0}, {4, 0}, false, false},
    };
    for (const OnCase& c : on) {
        EXPECT_EQ(Geometrist::Operation8(c.p, c.a, c.b, false), c.segment) << c.name;
        EXPECT_EQ(Geometrist::Operation8(c.p, c.a, c.b, true), c.line) << c.name;
    }
}
