/*
 * Checks the constructions that derive a point, an angle, line pieces or a ring direction from
 * plain coordinates, with no map or dialog involved. Most tests walk a table of named cases, so a
 * failure is reported under the case's name. Point constructions return either a point or a
 * refusal, and one shared helper judges both outcomes. Since that helper ignores the refusal
 * wording, texts that matter are compared separately after the loops. The tests share no state and
 * can run in any order.
 */
#include "drawing/construction_geometry.h"
#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace drawing {
namespace {

using engine::Point;

// An empty expected value means the construction has to refuse. The early return keeps that branch
// from reading a point that isn't there, and the ASSERT below guards the success branch likewise;
// it leaves only this helper, so the caller's remaining cases still run.
void ExpectNear(const ConstructedPoint& c, std::optional<Point> expected, double tol = 1e-9)
{
    if (!expected) {
        EXPECT_FALSE(c.Ok());
        return;
    }
    ASSERT_TRUE(c.Ok()) << c.refusal.toStdString();
    EXPECT_NEAR(c.point->X, expected->X, tol);
    EXPECT_NEAR(c.point->Y, expected->Y, tol);
}

TEST(ConstructionGeometry, SideOfTheDirectionPoint)
{
    // Side 1 is left of the walk from the first point to the second, side 2 is right. The cross
    // product gives 10*3 = 30 for (5, 3) and -30 for (5, -3).
    EXPECT_EQ(ConstructionSide({0, 0}, {10, 0}, {5, 3}), 1);
    EXPECT_EQ(ConstructionSide({0, 0}, {10, 0}, {5, -3}), 2);
    // On the line counts as the right side.
    EXPECT_EQ(ConstructionSide({0, 0}, {10, 0}, {5, 0}), 2);
}

// The builders are lambdas without captures, because only those convert to a plain function
// pointer. Each one therefore spells out its own coordinates and runs only inside the loop, after
// the trace is set.
struct DistanceCase {
    const char* name;
    ConstructedPoint (*build)();
    std::optional<Point> expected;
};

TEST(ConstructionGeometry, PointsByDistanceAndDirection)
{
    const DistanceCase cases[] = {
        {"502 along the direction",
         [] {
             // The direction vector (3, 4) has length 5, so a distance of 10 doubles it to (6, 8),
             // which is added to the start (1, 1).
             return PointByDistance({1, 1}, {4, 5}, 10);
         },
         Point{7, 9}},
        {"502 without direction",
         [] {
             return PointByDistance({1, 1}, {1, 1}, 10);
         },
         std::nullopt},
        {"503 middle",
         [] {
             return MiddlePoint({0, 0}, {3, 4});
         },
         Point{1.5, 2}},
        {"503 same points",
         [] {
             return MiddlePoint({2, 2}, {2, 2});
         },
         std::nullopt},
        {"506 left",
         [] {
             // Go 4 along the base, then 2 square to it. The direction point (5, 3) only picks the
             // side; how far off the base it lies has no effect.
             return PerpendicularPoint({0, 0}, {10, 0}, {5, 3}, 4, 2);
         },
         Point{4, 2}},
        {"506 right",
         [] {
             return PerpendicularPoint({0, 0}, {10, 0}, {5, -3}, 4, 2);
         },
         Point{4, -2}},
        {"506 on the line",
         [] {
             // A direction point on the base falls to the right side, as in ConstructionSide,
             // hence y = -2 and no refusal.
             return PerpendicularPoint({0, 0}, {10, 0}, {5, 0}, 4, 2);
         },
         Point{4, -2}},
        {"506 at A",
         [] {
             return PerpendicularPoint({0, 0}, {10, 0}, {5, 3}, 0, 2);
         },
         Point{0, 2}},
        {"506 same base",
         [] {
             return PerpendicularPoint({1, 1}, {1, 1}, {5, 3}, 0, 2);
         },
         std::nullopt},
        {"507 east",
         [] {
             // The angle counts from the y axis: 90 gives (5, 0) and 0 gives (0, 5). The direction
             // point decides between east and west, so the same 90 yields (-5, 0) in the next
             // case.
             return ConstructedPoint::At(SurveyPoint({0, 0}, {3, 1}, 90, 5));
         },
         Point{5, 0}},
        {"507 west",
         [] {
             return ConstructedPoint::At(SurveyPoint({0, 0}, {-3, 1}, 90, 5));
         },
         Point{-5, 0}},
        {"507 north",
         [] {
             return ConstructedPoint::At(SurveyPoint({0, 0}, {-3, 1}, 0, 5));
         },
         Point{0, 5}},
        {"508 clockwise",
         [] {
             // The base points along +y and (1, 1) lies to its right, so the turn is clockwise: x
             // = 2*sin 30 = 1, y = 2*cos 30 = sqrt(3).
             return PolarPoint({0, 0}, {0, 10}, {1, 1}, 30, 2);
         },
         Point{1, std::sqrt(3.0)}},
        {"508 same base",
         [] {
             return PolarPoint({0, 0}, {0, 0}, {1, 1}, 30, 2);
         },
         std::nullopt},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.build(), c.expected);
    }
    EXPECT_EQ(MiddlePoint({2, 2}, {2, 2}).refusal, QString::fromUtf8("Опорные точки совпадают."));
}

TEST(ConstructionGeometry, AngularNotches)
{
    const DistanceCase cases[] = {
        {"above",
         [] {
             return NotchByAngle({0, 0}, {10, 0}, {5, 8}, 45, 45);
         },
         Point{5, 5}},
        {"below",
         [] {
             return NotchByAngle({0, 0}, {10, 0}, {5, -8}, 45, 45);
         },
         Point{5, -5}},
        {"ray along the base",
         [] {
             // This case pins which angle belongs to which end. The 0 is measured at the first
             // point, so its ray follows the base and meets the other ray at the second point,
             // (10, 0); swapped angles would give (0, 0).
             return NotchByAngle({0, 0}, {10, 0}, {5, 8}, 0, 30);
         },
         Point{10, 0}},
        {"parallel rays",
         [] {
             // Both rays lie on the base line, so they have no single crossing point.
             return NotchByAngle({0, 0}, {10, 0}, {5, 8}, 0, 0);
         },
         std::nullopt},
        {"same base",
         [] {
             return NotchByAngle({0, 0}, {0, 0}, {5, 8}, 45, 45);
         },
         std::nullopt},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.build(), c.expected, 1e-9);
    }
    EXPECT_EQ(NotchByAngle({0, 0}, {10, 0}, {5, 8}, 0, 0).refusal,
              QString::fromUtf8("Невозможно создать точку пересечения."));
}

TEST(ConstructionGeometry, CircleIntersections)
{
    struct Case {
        const char* name;
        Point c1;
        double r1;
        Point c2;
        double r2;
        std::size_t count;
    };
    // The count follows from the centre distance d: one point when d equals r1 + r2 (3 + 7 = 10)
    // or the difference of the radii (10 - 6 = 4), none beyond those limits. Coinciding circles
    // share every point, yet count as zero.
    const Case cases[] = {
        {"two points", {0, 0}, 5, {6, 0}, 5, 2},
        {"touching outside", {0, 0}, 3, {10, 0}, 7, 1},
        {"touching inside", {0, 0}, 10, {4, 0}, 6, 1},
        {"apart", {0, 0}, 1, {10, 0}, 1, 0},
        {"one inside the other", {0, 0}, 10, {1, 0}, 2, 0},
        {"same centre", {0, 0}, 3, {0, 0}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CircleIntersections(c.c1, c.r1, c.c2, c.r2).size(), c.count);
    }
    const auto touch = CircleIntersections({0, 0}, 3, {10, 0}, 7);
    ASSERT_EQ(touch.size(), 1u);
    EXPECT_NEAR(touch[0].X, 3, 1e-9);
    EXPECT_NEAR(touch[0].Y, 0, 1e-9);
}

TEST(ConstructionGeometry, LinearNotches)
{
    const DistanceCase cases[] = {
        {"above",
         [] {
             // The radii 5 and 5 over a base of 6 meet at x = 3, y = ±4, and the direction point
             // chooses the sign.
             return NotchByLine({0, 0}, {6, 0}, {3, 9}, 5, 5);
         },
         Point{3, 4}},
        {"below",
         [] {
             return NotchByLine({0, 0}, {6, 0}, {3, -9}, 5, 5);
         },
         Point{3, -4}},
        {"touching, any side",
         [] {
             // Here 4 + 6 equals the base length, so the only common point lies on the base
             // itself. It is accepted although the direction point is below.
             return NotchByLine({0, 0}, {10, 0}, {3, -9}, 4, 6);
         },
         Point{4, 0}},
        {"one circle inside the other",
         [] {
             return NotchByLine({0, 0}, {1, 0}, {3, 9}, 10, 2);
         },
         std::nullopt},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.build(), c.expected, 1e-9);
    }
    EXPECT_EQ(NotchByLine({0, 0}, {1, 0}, {3, 9}, 10, 2).refusal, CirclesMissRefusal());
    EXPECT_TRUE(CirclesSideRefusal().contains(QStringLiteral("переcечения")));
    EXPECT_TRUE(CirclesSideRefusal().contains(QLatin1Char('\r')));
}

TEST(ConstructionGeometry, RotationByThreePoints)
{
    struct Case {
        const char* name;
        Point c, f, t;
        std::optional<double> angle;
        const char* refusal;
    };
    // Angles run counterclockwise from the second point to the third and are brought into 0 to
    // 360: 0 - 90 becomes 270. The last case would also give a zero angle, so its text shows that
    // coinciding points are tested before the angle.
    const Case cases[] = {
        {"quarter turn", {0, 0}, {1, 0}, {0, 1}, 90.0, ""},
        {"three quarters", {0, 0}, {0, 1}, {1, 0}, 270.0, ""},
        {"same ray", {0, 0}, {1, 1}, {3, 3}, std::nullopt, "Угол = 0."},
        {"centre on from", {1, 1}, {1, 1}, {3, 3}, std::nullopt, "Точки совпадают."},
        {"from on to", {0, 0}, {3, 3}, {3, 3}, std::nullopt, "Точки совпадают."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RotationAngle r = RotationBy3Points(c.c, c.f, c.t);
        if (c.angle) {
            ASSERT_TRUE(r.angle);
            EXPECT_NEAR(*r.angle, *c.angle, 1e-9);
        } else {
            EXPECT_FALSE(r.angle);
            EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal));
        }
    }
    EXPECT_DOUBLE_EQ(SegmentDirection({0, 0}, {0, 5}), 90);
    EXPECT_DOUBLE_EQ(SegmentDirection({5, 0}, {0, 0}), 180);
    EXPECT_DOUBLE_EQ(SegmentDirection({1, 1}, {1, 1}), 0);
}

TEST(ConstructionGeometry, LineSplitAtNode)
{
    // Two parts of different length, so a split has to find the right part and also carry the
    // other one over.
    engine::GeoLine line(engine::Points{{0, 0}, {1, 0}, {2, 0}});
    line.AddPart(engine::Points{{10, 0}, {11, 0}, {12, 0}, {13, 0}});
    struct Case {
        const char* name;
        Point click;
        std::size_t pieces;
        const char* refusal;
    };
    // Pieces are counted over the whole line: one untouched part plus two halves makes 3, while a
    // refusal leaves none. End points are judged per part, as (10, 0) shows, and (1.5, 0) is
    // refused because lying on a segment is not enough.
    const Case cases[] = {
        {"inner vertex of part 2", {12, 0}, 3, ""},
        {"within rounding", {1.0004, 0.0004}, 3, ""},
        {"first point of part 2", {10, 0}, 0, "Точка раздела совпадает с первой точкой."},
        {"last point", {2, 0}, 0, "Точка раздела совпадает с последней точкой."},
        {"no vertex", {1.5, 0}, 0, "Точка не принадлежит узлам линии."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineSplit s = SplitLineAtVertex(line, c.click);
        EXPECT_EQ(s.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(s.pieces.size(), c.pieces);
    }
    const LineSplit s = SplitLineAtVertex(line, {12, 0});
    ASSERT_EQ(s.pieces.size(), 3u);
    EXPECT_EQ(s.pieces[0].Count(), 3);
    // The split vertex (12, 0) ends one piece and starts the next, so no gap opens between them.
    EXPECT_EQ(s.pieces[1], (engine::Points{{10, 0}, {11, 0}, {12, 0}}));
    EXPECT_EQ(s.pieces[2], (engine::Points{{12, 0}, {13, 0}}));
}

TEST(ConstructionGeometry, TraversalDirection)
{
    // The same unit square walked both ways; the result is 4 for counterclockwise and 3 for
    // clockwise.
    const engine::Points ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const engine::Points cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(TraversalDirectionOfRing(ccw), 4);
    EXPECT_EQ(TraversalDirectionOfRing(cw), 3);
    // Passing the ring through a region must not reverse it.
    EXPECT_EQ(TraversalDirectionOfRing(engine::GeoRegion(ccw).GetPart(1)), 4);
    // Two points enclose no area, so there is no direction to report and the result is 0.
    EXPECT_EQ(TraversalDirectionOfRing(engine::Points{{0, 0}, {1, 0}}), 0);
}

} // namespace
} // namespace drawing
