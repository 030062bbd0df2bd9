// The figures of the point-taking Actions, without a map.

#include "engine/geometry_shapes.h"
#include "engine/map_tracking.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace engine;

// Checks the geometry behind the map's pointing Actions by calling free functions with literal
// points. MakeFigure takes an Action with its finished points and returns a geometry, or null when
// the points make none. Between clicks, TrackingFigures and MakeRubberBand take the points clicked
// so far plus the cursor, and return the measurements and the lines to show. ResizedBox is the odd
// one out: it moves the sides of an existing box by a handle number. The tests share no state.
TEST(MapTracking, AzimuthRunsClockwiseFromNorth)
{
    // Two rows are special. Equal points have no direction and give 0, and {-1e-12, 1} lies a hair
    // west of north, so it must wrap to about 5.7e-11 degrees under 360 instead of coming out
    // slightly negative.
    struct Case {
        Point to;
        double azimuth;
    } cases[] = {{{0, 1}, 0},    {{1, 1}, 45},   {{1, 0}, 90}, {{0, -1}, 180},
                 {{-1, 0}, 270}, {{-1, 1}, 315}, {{0, 0}, 0},  {{-1e-12, 1}, 360 - 5.7e-11}};
    for (const Case& c : cases)
        EXPECT_NEAR(Azimuth({0, 0}, c.to), c.azimuth, 1e-9) << c.to.X << " " << c.to.Y;
    // Always below 360, so that the program's conversion never sees 360 itself.
    EXPECT_LT(Azimuth({0, 0}, {-1e-300, 1}), 360.0);
}

TEST(MapTracking, FiguresOfEachAction)
{
    // The three points are not collinear and c lies higher than b, so a figure that leaves c out
    // has a top of 3 instead of 5.
    const Point a{1, 1}, b{4, 3}, c{2, 5};
    // Bounds are Left, Top, Right, Bottom with y growing upwards, so Top is the larger number. The
    // parallelogram's fourth corner is a + c - b = (-1, 3), hence Left -1. A circle from the
    // centre through (3, 4) has radius 5, while {0, 0} and {0, 4} as a diameter give centre (0, 2)
    // and radius 2.
    struct Case {
        int action;
        std::vector<Point> points;
        int type;
        Rect bounds;
    } cases[] = {
        {kActionPointSymbol, {a}, kGeoPoint, {1, 1, 1, 1}},
        {kActionTrackClicks, {a}, kGeoPoint, {1, 1, 1, 1}},
        {kActionDirection, {a, b}, kGeoLine, {1, 3, 4, 1}},
        {kActionTrackLine, {a, b}, kGeoLine, {1, 3, 4, 1}},
        {kActionPolyline, {a, b, c}, kGeoLine, {1, 5, 4, 1}},
        {kActionRectangle, {a, b}, kGeoRect, {1, 3, 4, 1}},
        {kActionTrackRectangle, {b, a}, kGeoRect, {1, 3, 4, 1}},
        {kActionRoundRectangle, {a, b}, kGeoRoundRect, {1, 3, 4, 1}},
        {kActionParallelogram, {a, b, c}, kGeoParallelogram, {-1, 5, 4, 1}},
        {kActionCircleFromCentre, {{0, 0}, {3, 4}}, kGeoCircle, {-5, 5, 5, -5}},
        {kActionTrackCircleRadius, {{0, 0}, {3, 4}}, kGeoCircle, {-5, 5, 5, -5}},
        {kActionCircleFromSide, {{0, 0}, {0, 4}}, kGeoCircle, {-2, 4, 2, 0}},
        {kActionTrackCircleDiameter, {{0, 0}, {0, 4}}, kGeoCircle, {-2, 4, 2, 0}},
        {kActionOval, {a, b}, kGeoEllipse, {1, 3, 4, 1}},
        {kActionPolygon, {a, b, c}, kGeoRegion, {1, 5, 4, 1}},
        {kActionTrackCut, {a, b, c}, kGeoRegion, {1, 5, 4, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.action);
        GeometryPtr g = MakeFigure(k.action, k.points);
        // Null means no figure, and the lines below dereference g, so the test has to stop here.
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GeometryType(), k.type);
        const Rect r = g->Bounds();
        EXPECT_NEAR(r.Left, k.bounds.Left, 1e-9);
        EXPECT_NEAR(r.Top, k.bounds.Top, 1e-9);
        EXPECT_NEAR(r.Right, k.bounds.Right, 1e-9);
        EXPECT_NEAR(r.Bottom, k.bounds.Bottom, 1e-9);
    }
    // The curve passes through its points.
    auto curve = MakeFigure(kActionCurve, {a, b, c});
    ASSERT_TRUE(curve);
    // The static_cast that follows is unchecked, so the type must be proved first.
    ASSERT_EQ(curve->GeometryType(), kGeoCurve);
    EXPECT_EQ(static_cast<GeoCurve&>(*curve).GetPointList(1).Data(), (std::vector<Point>{a, b, c}));
    // Parallel lines: the axis and its parallel through the third point's distance.
    auto lines = MakeFigure(kActionParallelLines, {{0, 0}, {10, 0}, {3, 2}});
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->GeometryType(), kGeoParallelLines);
    const auto& pl = static_cast<GeoParallelLines&>(*lines);
    EXPECT_EQ(pl.GetPart(1).Data(), (std::vector<Point>{{0, 0}, {10, 0}}));
    // The third point (3, 2) lies 2 away from the axis on y = 0, so the parallel runs from (0, 2)
    // to (10, 2). Only its distance counts, not its x of 3. Parts and items are numbered from 1.
    EXPECT_NEAR(pl.GetPart(2).Item(1).Y, 2.0, 1e-12);
    EXPECT_NEAR(pl.GetPart(2).Item(2).X, 10.0, 1e-12);
    // The rounded rectangle's corners take a fifth of the shorter side.
    auto round = MakeFigure(kActionRoundRectangle, {{0, 0}, {10, 5}});
    // The shorter side is 5 and a fifth of it is 1. Taking the longer side would give 2.
    EXPECT_DOUBLE_EQ(static_cast<GeoRoundRect&>(*round).Coord34, 1.0);
}

// Degenerate input has to come back as null, not as an empty or flat geometry. The rows cover
// repeated points, too few points, zero width, height or area, a NaN coordinate, and an Action
// that builds no shape at all.
TEST(MapTracking, PointsThatMakeNoFigure)
{
    const Point a{1, 1};
    struct Case {
        int action;
        std::vector<Point> points;
    } cases[] = {
        {kActionTrackLine, {a, a}},
        {kActionDirection, {a}},
        {kActionRectangle, {a, {5, 1}}},      // no height
        {kActionTrackRectangle, {a, {1, 5}}}, // no width
        {kActionCircleFromCentre, {a, a}},
        {kActionCircleFromSide, {a, a}},
        {kActionParallelogram, {a, {2, 2}, {3, 3}}}, // collinear
        {kActionParallelLines, {a, {5, 1}, {9, 1}}}, // on the axis
        {kActionPolygon, {a, {2, 2}}},               // too few
        {kActionPolygon, {a, {2, 2}, {3, 3}}},       // no area
        {kActionTrackCut, {a, {2, 1}, {3, 1}}},
        {kActionPolyline, {a, a}},
        {kActionTrackLine, {a, {std::numeric_limits<double>::quiet_NaN(), 0}}},
        {kActionPan, {a, {2, 2}}},
    };
    for (const Case& k : cases)
        EXPECT_FALSE(MakeFigure(k.action, k.points)) << k.action;
}

TEST(MapTracking, TrackingFiguresOfTheFigureSoFar)
{
    // A unit square traced click by click: the closing click reports the whole outline.
    TrackingEvent e = TrackingFigures(kActionTrackClicks, {{0, 0}, {1, 0}, {1, 1}}, {0, 1});
    EXPECT_DOUBLE_EQ(e.x, 0);
    EXPECT_DOUBLE_EQ(e.y, 1);
    // The current length and angle describe just the leg from the last click (1, 1) to the cursor
    // (0, 1): one unit due west, which is 270 clockwise from north.
    EXPECT_DOUBLE_EQ(e.dCurrentLength, 1);
    EXPECT_DOUBLE_EQ(e.dCurrentAngle, 270);
    // Three legs have been walked, and the side back to the start is not counted in the length.
    // The area does treat the outline as closed, which gives the full 1.
    EXPECT_DOUBLE_EQ(e.dTotalLength, 3);
    EXPECT_DOUBLE_EQ(e.dTotalArea, 1);

    // Dragging down and to the right still gives positive figures: sides 3 and 2, perimeter 10,
    // area 6.
    e = TrackingFigures(kActionTrackRectangle, {{0, 0}}, {3, -2});
    EXPECT_DOUBLE_EQ(e.dTotalLength, 10);
    EXPECT_DOUBLE_EQ(e.dTotalArea, 6);

    e = TrackingFigures(kActionTrackCircleRadius, {{0, 0}}, {0, 2});
    EXPECT_DOUBLE_EQ(e.dCurrentLength, 2);
    EXPECT_DOUBLE_EQ(e.dCurrentAngle, 0);
    EXPECT_DOUBLE_EQ(e.dTotalArea, 4 * std::numbers::pi);

    // The same two points now span the diameter, so the radius is 1 and the area a quarter of the
    // one above.
    e = TrackingFigures(kActionTrackCircleDiameter, {{0, 0}}, {0, 2});
    EXPECT_DOUBLE_EQ(e.dTotalArea, std::numbers::pi);

    // The first point: nothing measured yet.
    e = TrackingFigures(kActionTrackLine, {}, {5, 6});
    EXPECT_DOUBLE_EQ(e.x, 5);
    EXPECT_DOUBLE_EQ(e.dCurrentLength, 0);
    EXPECT_DOUBLE_EQ(e.dTotalLength, 0);
}

TEST(MapTracking, ResizedBoxFollowsTheHandle)
{
    // With y upwards, a drag of (1, -1) moves right and down. Handles 1 to 3 move the top, 6 to 8
    // the bottom, 1, 4 and 6 the left side, and 3, 5 and 8 the right. Handle 3 therefore turns Top
    // 2 into 1 and Right 4 into 5. Handle 11 belongs to no side and leaves the box as it was.
    const Rect box{0, 2, 4, 0};
    struct Case {
        int handle;
        Rect expected;
    } cases[] = {
        {1, {1, 1, 4, 0}},  {2, {0, 1, 4, 0}},  {3, {0, 1, 5, 0}},
        {4, {1, 2, 4, 0}},  {5, {0, 2, 5, 0}},  {6, {1, 2, 4, -1}},
        {7, {0, 2, 4, -1}}, {8, {0, 2, 5, -1}}, {11, {0, 2, 4, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedBox(box, c.handle, 1, -1), c.expected) << c.handle;
    // Dragged past the opposite side, the sides swap.
    EXPECT_EQ(ResizedBox(box, 5, -6, 0), (Rect{-2, 2, 0, 0}));
}

TEST(MapTracking, RubberBands)
{
    // The last side runs east along y = 0, which makes square to it mean straight up or down from
    // (4, 0).
    const std::vector<Point> two{{0, 0}, {4, 0}};
    // Polygon under 71: from the last click to the cursor and back to the first.
    RubberBand b = MakeRubberBand(kActionTrackClicks, kTrackShapePolygon, two, {4, 3});
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(b.lines[0], (std::vector<Point>{{4, 0}, {4, 3}, {0, 0}}));
    // Orthogonal: the cursor's side turns square to the last one.
    b = MakeRubberBand(kActionTrackClicks, kTrackShapeOrtho, two, {6, 3});
    ASSERT_EQ(b.lines.size(), 1u);
    // The cursor (6, 3) is 2 along the last side and 3 across it. The part along is dropped,
    // leaving (4, 3).
    EXPECT_NEAR(b.lines[0][1].X, 4.0, 1e-12);
    EXPECT_NEAR(b.lines[0][1].Y, 3.0, 1e-12);
    // No shape: nothing under 71; 72 always shows its line.
    EXPECT_TRUE(MakeRubberBand(kActionTrackClicks, kTrackShapeNone, two, {1, 1}).IsEmpty());
    b = MakeRubberBand(kActionTrackLine, kTrackShapeNone, {{0, 0}}, {1, 1});
    EXPECT_EQ(b.lines.size(), 1u);
    b = MakeRubberBand(kActionTrackLine, kTrackShapePoint, {{0, 0}}, {1, 1});
    ASSERT_TRUE(b.marker);
    // Before the first point a shape shows nothing.
    EXPECT_TRUE(MakeRubberBand(kActionRectangle, kTrackShapeNone, {}, {1, 1}).IsEmpty());
    b = MakeRubberBand(kActionTrackRectangle, kTrackShapeNone, {{0, 0}}, {2, 1});
    ASSERT_EQ(b.lines.size(), 1u);
    // Five points close a four-cornered outline, the start corner being repeated at the end.
    EXPECT_EQ(b.lines[0].size(), 5u);
}
