/*
 * Checks the plane geometry behind the drawing tools without a map or a project. Most tests run a
 * table of inputs through one function and compare the resulting point, ring, arc or circle with
 * values worked out by hand. Input that defines no shape must come back as an empty optional or a
 * null pointer, so the refusals are tested beside the results. The unset point is also used as
 * input, because a cursor that was never recorded still has to give a direction.
 */
#include "drawing/drawing_geometry.h"

#include "engine/geometry_shapes.h"
#include "project/main_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using drawing::Circle;
using engine::Point;
using engine::Points;

namespace {

constexpr double kEps = 1e-9;

void ExpectPoint(const Point& actual, const Point& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, kEps) << what;
    EXPECT_NEAR(actual.Y, expected.Y, kEps) << what;
}

// Compares vertex by vertex, so the starting vertex and the direction of the ring matter as well
// as its shape. Points counts from 1 and the vector from 0, hence the shift in the index.
void ExpectRing(const std::optional<Points>& actual, const std::vector<Point>& expected,
                const char* what)
{
    ASSERT_TRUE(actual.has_value()) << what;
    ASSERT_EQ(actual->Count(), static_cast<int>(expected.size())) << what;
    for (int i = 1; i <= actual->Count(); ++i)
        ExpectPoint(actual->Item(i), expected[static_cast<std::size_t>(i - 1)], what);
}

TEST(SnapToAxis, HorizontalWithinFortyFiveDegreesDiagonalsIncluded)
{
    struct Case {
        Point cursor;
        Point expected;
    };
    const Point v{0, 0};
    const Case cases[] = {
        {{10, 0.4}, {10, 0}},                                    // nearly east
        {{1, 1}, {1, 0}},                                        // 45°: horizontal
        {{std::cos(46 * M_PI / 180), std::sin(46 * M_PI / 180)}, // 46°: vertical
         {0, std::sin(46 * M_PI / 180)}},
        {{-1, 1}, {-1, 0}},    // 135°
        {{-1, -1}, {-1, 0}},   // 225°
        {{1, -1}, {1, 0}},     // 315°
        {{0.2, 5}, {0, 5}},    // north
        {{-0.3, -4}, {0, -4}}, // south
    };
    for (const Case& c : cases)
        ExpectPoint(drawing::SnapToAxis(v, c.cursor), c.expected, "snap");

    // The same diagonals from a vertex off the origin, whose legs differ in the last digit
    // once subtracted; just past them the segment is vertical.
    const Point w{10.3, 7.7};
    // On paper 12.6 - 10.3 and 10.0 - 7.7 are both 2.3, but in floating point they can differ
    // slightly, so a bare comparison of the legs could turn a diagonal vertical. The tolerance has
    // to stay small: with legs of 2.3 and 2.301 the result is already vertical.
    const Case offOrigin[] = {
        {{12.6, 10.0}, {12.6, 7.7}}, // 45°
        {{8.0, 10.0}, {8.0, 7.7}},   // 135°
        {{8.0, 5.4}, {8.0, 7.7}},    // 225°
        {{12.6, 5.4}, {12.6, 7.7}},  // 315°
        {{12.6, 10.001}, {10.3, 10.001}}, {{8.0, 5.399}, {10.3, 5.399}},
    };
    for (const Case& c : offOrigin)
        ExpectPoint(drawing::SnapToAxis(w, c.cursor), c.expected, "snap off the origin");
}

TEST(OrthoNextVertex, FreeOrSnappedSecondVertexThenPerpendicular)
{
    struct Case {
        Points vertices;
        Point cursor;
        bool snap;
        Point expected;
    };
    // From the second side on, the cursor is projected onto the perpendicular through the last
    // vertex. With the last side (0,0)-(10,0) and the cursor at (12,5), the 2 along the side is
    // dropped and (10,5) remains. In the slanted case the offset (-4,3) is already perpendicular
    // to (3,4), so the cursor comes back unchanged.
    const Case cases[] = {
        {{{0, 0}}, {10, 0.4}, true, {10, 0}},
        {{{0, 0}}, {10, 0.4}, false, {10, 0.4}},
        {{{0, 0}, {10, 0}}, {12, 5}, false, {10, 5}},
        {{{0, 0}, {10, 0}}, {8, -3}, false, {10, -3}},
        // Snapping plays no part after the first side.
        {{{0, 0}, {10, 0}}, {8, -3}, true, {10, -3}},
        // A slanted first side: the second one leaves at a right angle.
        {{{0, 0}, {3, 4}}, {3 - 4, 4 + 3}, false, {3 - 4, 4 + 3}},
        {{{0, 0}, {10, 0}, {10, 5}}, {3, 9}, false, {3, 5}},
    };
    for (const Case& c : cases) {
        const std::optional<Point> p = drawing::OrthoNextVertex(c.vertices, c.cursor, c.snap);
        ASSERT_TRUE(p.has_value());
        ExpectPoint(*p, c.expected, "next vertex");
    }
    // The last side without length gives no direction.
    EXPECT_FALSE(drawing::OrthoNextVertex(Points{{1, 1}, {1, 1}}, {5, 5}, false));
}

TEST(OrthoClosingRing, ClosesThroughTheCornerLevelWithTheLastVertex)
{
    // The added corner is the last vertex projected onto the perpendicular to the first side
    // through the first vertex: (10,5) moves to X 0 and gives (0,5).
    ExpectRing(drawing::OrthoClosingRing({{0, 0}, {10, 0}, {10, 5}}),
               {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, "three vertices");
    // The last side runs parallel to the first: it stays as a collinear vertex.
    const std::optional<Points> four =
        drawing::OrthoClosingRing({{0, 0}, {10, 0}, {10, 5}, {3, 5}});
    ExpectRing(four, {{0, 0}, {10, 0}, {10, 5}, {3, 5}, {0, 5}}, "four vertices");
    EXPECT_NEAR(std::abs(engine::GeoRegion(*four).Area()), 50.0, 1e-9);
    // The last vertex on the line of the first side needs no corner.
    ExpectRing(drawing::OrthoClosingRing({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}}),
               {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}}, "closed on the first side");
    // An L-shape whose last vertex lies on the perpendicular through the first: no corner.
    ExpectRing(drawing::OrthoClosingRing({{0, 0}, {10, 0}, {10, 5}, {0, 5}}),
               {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, "corner on the last vertex");

    EXPECT_FALSE(drawing::OrthoClosingRing({{0, 0}, {10, 0}})) << "two vertices";
    EXPECT_FALSE(drawing::OrthoClosingRing({{0, 0}, {0, 0}, {10, 5}})) << "first side of length 0";
    // The last vertex lies on the line of the first side, so no corner is added, and the three
    // collinear points enclose nothing.
    EXPECT_FALSE(drawing::OrthoClosingRing({{0, 0}, {5, 0}, {10, 0}})) << "no area";
}

TEST(TypedVertex, SignedLengthAlongXTurnedCounterClockwise)
{
    struct Case {
        Point from;
        double length;
        double angle;
        Point expected;
    };
    // The new point is the start plus length times (cos, sin) of the angle in degrees. The angle
    // is measured from the X axis and not from an earlier side; a negative length goes the
    // opposite way, and a full extra turn changes nothing.
    const Case cases[] = {
        {{0, 0}, 2, 90, {0, 2}},       {{0, 0}, -2, 0, {-2, 0}},  {{10, 0}, 5, 90, {10, 5}},
        {{10, 0}, 5, 0, {15, 0}},      {{1, 1}, 2, 180, {-1, 1}}, {{0, 0}, 0, 30, {0, 0}},
        {{0, 0}, 5, 90 + 360, {0, 5}},
    };
    for (const Case& c : cases) {
        const Point p = drawing::TypedVertex(c.from, c.length, c.angle);
        EXPECT_NEAR(p.X, c.expected.X, 1e-9);
        EXPECT_NEAR(p.Y, c.expected.Y, 1e-9);
    }
    const Points line = drawing::DirectionLine({0, 0}, 5, 90);
    ASSERT_EQ(line.Count(), 2);
    ExpectPoint(line.Item(1), {0, 0}, "direction start");
    EXPECT_NEAR(line.Item(2).X, 0, 1e-9);
    EXPECT_NEAR(line.Item(2).Y, 5, 1e-9);
    ExpectPoint(drawing::DirectionLine({0, 0}, 5, 0).Item(2), {5, 0}, "unturned direction");
}

TEST(ArcThroughThreePoints, MiddleOnTheBisectorAndCollinearRefused)
{
    struct Case {
        Point p1, p2, r;
        std::optional<Point> middle;
    };
    // The third point sets only the rise of the arc. Its offset across the chord is applied at the
    // chord's midpoint and its position along the chord is dropped, so for (0,0)-(4,0) both (3,1)
    // and (1,1) give the middle (2,1).
    const Case cases[] = {
        {{0, 0}, {4, 0}, {3, 1}, Point{2, 1}},
        {{0, 0}, {4, 0}, {1, 1}, Point{2, 1}},
        {{0, 0}, {4, 0}, {2, -1.5}, Point{2, -1.5}}, // below the chord: bulges downwards
        {{0, 0}, {0, 4}, {3, 3}, Point{3, 2}},
        {{0, 0}, {4, 0}, {7, 0}, std::nullopt}, // on the chord's line: rise 0
        {{0, 0}, {4, 0}, {2, 0}, std::nullopt}, // on the chord itself
        {{1, 1}, {1, 1}, {3, 3}, std::nullopt}, // chord of length 0
    };
    for (const Case& c : cases) {
        const std::optional<Point> h = drawing::ArcMiddle(c.p1, c.p2, c.r);
        const std::unique_ptr<engine::GeoArc> arc = drawing::ArcThrough(c.p1, c.p2, c.r);
        // Both functions must refuse the same input, one with an empty optional and the other with
        // a null pointer.
        ASSERT_EQ(h.has_value(), c.middle.has_value());
        ASSERT_EQ(arc != nullptr, c.middle.has_value());
        if (!c.middle)
            continue;
        ExpectPoint(*h, *c.middle, "middle");
        ExpectPoint(arc->StartPoint(), c.p1, "arc start");
        ExpectPoint(arc->MiddlePoint(), *c.middle, "arc middle");
        ExpectPoint(arc->EndPoint(), c.p2, "arc end");
    }
    // Chord (0,0)-(4,0) with rise 1: radius (4 + 1) / 2 = 2.5, centre (2, -1.5).
    const auto arc = drawing::ArcThrough({0, 0}, {4, 0}, {3, 1});
    EXPECT_NEAR(arc->Coord31(), 2.5, 1e-9);
    EXPECT_NEAR(arc->Coord29(), 2.0, 1e-9);
    // The centre lies one radius below the arc's middle: 1 - 2.5 = -1.5.
    EXPECT_NEAR(arc->Coord30(), -1.5, 1e-9);
}

TEST(TypedRectangle, LaidOutTowardsTheLastCursor)
{
    const Point unset = project::UnsetPoint();
    struct Case {
        Point b;
        double h, w;
        std::vector<Point> ring;
    };
    // The cursor gives only the direction on each axis, and the sign of the typed size is applied
    // on top. With the cursor at (-5,-5), height -2 turns downwards into upwards and ends at Y 2,
    // while width 3 still runs left to X -3. The ring starts at the given point and takes the
    // height side first.
    const std::vector<Case> cases = {
        {{5, 5}, 2, 3, {{0, 0}, {0, 2}, {3, 2}, {3, 0}}},
        {{-5, -5}, 2, 3, {{0, 0}, {0, -2}, {-3, -2}, {-3, 0}}},
        {{-5, -5}, -2, 3, {{0, 0}, {0, 2}, {-3, 2}, {-3, 0}}},
        {{5, 5}, 2, -3, {{0, 0}, {0, 2}, {-3, 2}, {-3, 0}}},
        // Live dimensions off: the cursor was never seen, down and to the left.
        {unset, 2, 3, {{0, 0}, {0, -2}, {-3, -2}, {-3, 0}}},
    };
    for (const Case& c : cases)
        ExpectRing(drawing::TypedRectangle({0, 0}, c.b, c.h, c.w), c.ring, "rectangle");
    EXPECT_FALSE(drawing::TypedRectangle({0, 0}, {5, 5}, 0, 3)) << "zero height";
    EXPECT_FALSE(drawing::TypedRectangle({0, 0}, {5, 5}, 2, 0)) << "zero width";
    // At the same Y as the point the cursor gives no vertical direction, so a valid height has
    // nowhere to go.
    EXPECT_FALSE(drawing::TypedRectangle({0, 0}, {5, 0}, 2, 3)) << "cursor level with the point";
}

TEST(CircleBySide, DiameterFromThePointTowardsTheCursor)
{
    struct Case {
        Point a, b;
        double d;
        std::optional<Circle> expected;
    };
    // Each component of a unit vector along the diagonal, about 0.7071. The unset point lies in
    // that direction, down and to the left.
    const double s = std::sqrt(0.5);
    // The centre is one radius from the first point towards the cursor, and the cursor's distance
    // plays no part: with diameter 6 and the cursor at (3,0) the circle is centred on (3,0) and
    // reaches X 6.
    const Case cases[] = {
        {{0, 0}, {0, 4}, 4, Circle{{0, 2}, 2}},
        {{0, 0}, {3, 0}, 6, Circle{{3, 0}, 3}},
        {{0, 0}, project::UnsetPoint(), 2, Circle{{-s, -s}, 1}},
        {{0, 0}, {0, 4}, 0, std::nullopt},
        {{0, 0}, {0, 4}, -1, std::nullopt},
        {{1, 1}, {1, 1}, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Circle> circle = drawing::CircleBySide(c.a, c.b, c.d);
        ASSERT_EQ(circle.has_value(), c.expected.has_value());
        if (!circle)
            continue;
        EXPECT_NEAR(circle->centre.X, c.expected->centre.X, 1e-6);
        EXPECT_NEAR(circle->centre.Y, c.expected->centre.Y, 1e-6);
        EXPECT_DOUBLE_EQ(circle->radius, c.expected->radius);
    }
}

TEST(RulerTextSize, FollowsTheSetting)
{
    // An empty or unknown name falls back to the smallest size instead of failing.
    const std::pair<const char*, int> cases[] = {{"Мелкий", 35},  {"Стандартный", 46},
                                                 {"Средний", 46}, {"Крупный", 57},
                                                 {"", 35},        {"другой", 35}};
    for (const auto& [name, size] : cases)
        EXPECT_EQ(drawing::RulerTextSize(QString::fromUtf8(name)), size) << name;
}

} // namespace
