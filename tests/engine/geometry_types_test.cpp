#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

#include <cmath>
#include <functional>
#include <numbers>

using namespace engine;

namespace {

constexpr double kPi = std::numbers::pi;

Points Ring(std::initializer_list<Point> pts)
{
    return Points(pts);
}

GeoRegion Rectangle(double x0, double y0, double x1, double y1)
{
    return GeoRegion(Ring({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
}

struct TypeCase {
    const char* name;
    std::function<GeometryPtr()> make;
    int type;
    int parts;
    Rect bounds;     // expected bounds (within tol)
    double area;     // expected area
    double length;   // expected length / perimeter
    double tol;      // tolerance of the approximated measures
    bool regionLike; // has a region form
    bool lineLike;   // has a line form
};

std::vector<TypeCase> TypeCases()
{
    std::vector<TypeCase> cases;
    cases.push_back({"point",
                     [] { return std::make_unique<GeoPoint>(2, 3); },
                     1,
                     1,
                     {2, 3, 2, 3},
                     0,
                     0,
                     0,
                     false,
                     false});
    cases.push_back({"line",
                     [] {
                         auto l = std::make_unique<GeoLine>(Ring({{0, 0}, {3, 4}}));
                         l->AddPart(Ring({{10, 0}, {10, 2}}));
                         return l;
                     },
                     3,
                     2,
                     {0, 4, 10, 0},
                     0,
                     7,
                     0,
                     false,
                     true});
    cases.push_back({"region with a hole",
                     [] {
                         auto r = std::make_unique<GeoRegion>(Rectangle(0, 0, 10, 10));
                         r->AddPart(Rectangle(2, 2, 4, 4).GetPart(1));
                         return r;
                     },
                     5,
                     2,
                     {0, 10, 10, 0},
                     96,
                     48,
                     0,
                     true,
                     false});
    cases.push_back({"rectangle",
                     [] {
                         return std::make_unique<GeoRect>(Point{4, 1}, Point{1, 3});
                     },
                     11,
                     1,
                     {1, 3, 4, 1},
                     6,
                     10,
                     0,
                     true,
                     false});
    cases.push_back({"parallelogram",
                     [] {
                         auto p = std::make_unique<GeoParallelogram>();
                         EXPECT_TRUE(p->MakeBy3Points({0, 0}, {4, 0}, {5, 2}));
                         return p;
                     },
                     12,
                     1,
                     {0, 2, 5, 0},
                     8,
                     8 + 2 * std::sqrt(5.0),
                     1e-12,
                     true,
                     false});
    cases.push_back({"rounded rectangle",
                     [] {
                         return std::make_unique<GeoRoundRect>(Rect{0, 2, 4, 0}, 0.5);
                     },
                     13,
                     1,
                     {0, 2, 4, 0},
                     8 - (4 - kPi) * 0.25,
                     12 - 4 + kPi,
                     1e-3,
                     true,
                     false});
    cases.push_back({"circle",
                     [] {
                         return std::make_unique<GeoCircle>(Point{1, 1}, 2);
                     },
                     15,
                     1,
                     {-1, 3, 3, -1},
                     4 * kPi,
                     4 * kPi,
                     1e-9,
                     true,
                     false});
    cases.push_back({"ellipse",
                     [] {
                         return std::make_unique<GeoEllipse>(Point{0, 0}, 3, 1);
                     },
                     19,
                     1,
                     {-3, 1, 3, -1},
                     3 * kPi,
                     13.3648932,
                     1e-6,
                     true,
                     false});
    cases.push_back({"sector",
                     [] {
                         return std::make_unique<GeoSector>(Point{0, 0}, 2, 0, 90);
                     },
                     20,
                     1,
                     {0, 2, 2, 0},
                     kPi,
                     4 + kPi,
                     1e-9,
                     true,
                     false});
    cases.push_back({"closed curve",
                     [] {
                         auto c = std::make_unique<GeoClosedCurve>();
                         c->AddPointList(Ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
                         return c;
                     },
                     21,
                     1,
                     {-0.5, 4.5, 4.5, -0.5},
                     16 + 4 * 22.0 / 15,
                     16.81519,
                     2e-3,
                     true,
                     false});
    cases.push_back({"parallel lines",
                     [] {
                         auto p = std::make_unique<GeoParallelLines>();
                         EXPECT_TRUE(p->Make(Ring({{0, 0}, {4, 0}}), 1));
                         return p;
                     },
                     23,
                     2,
                     {0, 1, 4, 0},
                     0,
                     8,
                     0,
                     false,
                     true});
    cases.push_back({"arc",
                     [] {
                         auto a = std::make_unique<GeoArc>();
                         EXPECT_TRUE(a->MakeBy3Points({2, 0}, {0, 2}, {-2, 0}));
                         return a;
                     },
                     24,
                     1,
                     {-2, 2, 2, 0},
                     0,
                     2 * kPi,
                     1e-9,
                     false,
                     true});
    cases.push_back({"elliptic arc",
                     [] {
                         return std::make_unique<GeoEllipticArc>(Point{0, 0}, 2, 1, 0, 0, 180);
                     },
                     25,
                     1,
                     {-2, 1, 2, 0},
                     0,
                     4.84422,
                     1e-3,
                     false,
                     true});
    cases.push_back({"curve",
                     [] {
                         auto c = std::make_unique<GeoCurve>();
                         c->AddPointList(Ring({{0, 0}, {1, 1}, {2, 0}}));
                         c->AddPointList(Ring({{5, 0}, {6, 0}}));
                         return c;
                     },
                     27,
                     2,
                     {0, 1, 6, 0},
                     0,
                     3.886396,
                     1e-4,
                     false,
                     true});
    cases.push_back({"bezier",
                     [] {
                         auto b = std::make_unique<GeoBezier>();
                         b->AddPointList(Ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
                         return b;
                     },
                     28,
                     1,
                     {0, 0.75, 1, 0},
                     0,
                     2.0,
                     0.02,
                     false,
                     true});
    cases.push_back({"group",
                     [] {
                         auto g = std::make_unique<GeoCompound>();
                         g->AddGeometry(Rectangle(0, 0, 2, 2));
                         g->AddGeometry(GeoLine(Ring({{5, 5}, {5, 6}})));
                         return g;
                     },
                     1000,
                     2,
                     {0, 6, 5, 0},
                     4,
                     9,
                     0,
                     false,
                     false});
    return cases;
}

void ExpectRectNear(const Rect& a, const Rect& b, double tol, const char* name)
{
    EXPECT_NEAR(a.Left, b.Left, tol) << name;
    EXPECT_NEAR(a.Top, b.Top, tol) << name;
    EXPECT_NEAR(a.Right, b.Right, tol) << name;
    EXPECT_NEAR(a.Bottom, b.Bottom, tol) << name;
}

} // namespace

TEST(GeometryTypes, MembersOfEveryType)
{
    for (const TypeCase& c : TypeCases()) {
        GeometryPtr g = c.make();
        EXPECT_EQ(g->GeometryType(), c.type) << c.name;
        EXPECT_EQ(g->PartCount(), c.parts) << c.name;
        EXPECT_FALSE(g->IsEmpty()) << c.name;
        ExpectRectNear(g->Bounds(), c.bounds, std::max(c.tol, 1e-12), c.name);
        EXPECT_NEAR(g->Area(), c.area, c.tol + 1e-12) << c.name;
        EXPECT_NEAR(g->Length(), c.length, c.tol + 1e-12) << c.name;
        EXPECT_EQ(IsRegionLike(c.type), c.regionLike) << c.name;
        EXPECT_EQ(IsLineLike(c.type), c.lineLike) << c.name;

        // The region and line forms exist exactly for their families.
        std::unique_ptr<GeoRegion> region = g->ConvertToRegion(100);
        std::unique_ptr<GeoLine> line = g->ConvertToLine(100);
        if (c.regionLike) {
            ASSERT_TRUE(region) << c.name;
            EXPECT_NEAR(region->Area(), c.area, std::max(c.tol, 1e-3 * c.area)) << c.name;
            EXPECT_TRUE(region->Operation17(g->InnerPoint())) << c.name;
            for (const Points& ring : region->Parts())
                EXPECT_EQ(ring.Data().front(), ring.Data().back()) << c.name;
        }
        if (c.lineLike || c.regionLike) {
            ASSERT_TRUE(line) << c.name;
            EXPECT_NEAR(line->Length(), c.length, std::max(c.tol, 2e-3 * c.length)) << c.name;
        }
        if (!c.regionLike && !c.lineLike && c.type != kGeoLine) {
            EXPECT_FALSE(region) << c.name;
        }

        // Clone is independent of the original.
        GeometryPtr copy = g->Clone();
        copy->Offset(100, 0);
        ExpectRectNear(g->Bounds(), c.bounds, std::max(c.tol, 1e-12), c.name);
        EXPECT_NEAR(copy->Bounds().Left, c.bounds.Left + 100, std::max(c.tol, 1e-9)) << c.name;

        // A turn keeps area and length, and turning back restores the bounds.
        GeometryPtr turned = g->Transformed(Affine::Rotation({7, -3}, 37));
        EXPECT_NEAR(turned->Area(), c.area, std::max(c.tol, 1e-9) * 2) << c.name;
        EXPECT_NEAR(turned->Length(), c.length, std::max(c.tol, 1e-9) * 2) << c.name;
        turned = turned->Transformed(Affine::Rotation({7, -3}, -37));
        ExpectRectNear(turned->Bounds(), c.bounds, std::max(c.tol, 1e-9), c.name);
    }
}

TEST(GeometryTypes, ConversionsUseTheSegmentCount)
{
    const GeoCircle circle({0, 0}, 1);
    EXPECT_EQ(circle.ConvertToRegion(36)->GetPart(1).Count(), 37);
    EXPECT_EQ(circle.ConvertToLine(8)->GetPart(1).Count(), 9);
    // A count that makes no polygon (round walls under 1 m ask for 0) means the default.
    EXPECT_EQ(circle.ConvertToRegion(0)->GetPart(1).Count(), kDefaultSegments + 1);
    EXPECT_EQ(circle.ConvertToRegion(-5)->GetPart(1).Count(), kDefaultSegments + 1);
    // The ring starts east of the centre and runs counter-clockwise.
    const Points ring = circle.ConvertToRegion(4)->GetPart(1);
    EXPECT_EQ(ring.Item(1), (Point{1, 0}));
    EXPECT_NEAR(ring.Item(2).X, 0, 1e-15);
    EXPECT_NEAR(ring.Item(2).Y, 1, 1e-15);

    GeoArc arc;
    ASSERT_TRUE(arc.MakeBy3Points({1, 0}, {0, 1}, {-1, 0}));
    const Points arcLine = arc.ConvertToLine(10)->GetPart(1);
    EXPECT_EQ(arcLine.Count(), 11);
    EXPECT_EQ(arcLine.Item(1), arc.StartPoint());
    EXPECT_EQ(arcLine.Item(11), arc.EndPoint());

    // The rectangle's ring: lower-left first, counter-clockwise, closed (5 points).
    const GeoRect rect(Rect{1, 3, 4, 1});
    const Points r = rect.ConvertToRegion()->GetPart(1);
    ASSERT_EQ(r.Count(), 5);
    EXPECT_EQ(r.Item(1), (Point{1, 1}));
    EXPECT_EQ(r.Item(2), (Point{4, 1}));
    EXPECT_GT(SignedRingArea(r), 0);
    EXPECT_EQ(rect.ConvertToLine()->GetPart(1), r);

    // A region's line form has one part per ring; a line's region form closes each part.
    GeoRegion holed = Rectangle(0, 0, 10, 10);
    holed.AddPart(Rectangle(2, 2, 4, 4).GetPart(1));
    EXPECT_EQ(holed.ConvertToLine()->PartCount(), 2);
    GeoLine open(Ring({{0, 0}, {4, 0}, {4, 3}}));
    open.AddPart(Ring({{9, 9}, {9, 10}})); // two points make no ring
    std::unique_ptr<GeoRegion> closed = open.ConvertToRegion();
    ASSERT_EQ(closed->PartCount(), 1);
    EXPECT_DOUBLE_EQ(closed->Area(), 6);

    // Styles travel with the conversion.
    Style s;
    s.Color = 255;
    GeoEllipse e({0, 0}, 2, 1);
    e.SetStyle(s);
    ASSERT_TRUE(e.ConvertToRegion(12)->GetStyle());
    EXPECT_EQ(*e.ConvertToRegion(12)->GetStyle(), s);
}

TEST(GeometryTypes, RotateThirtyDegreesCounterClockwise)
{
    // A 4 m x 0.2 m wall turned by 30 degrees about its first corner; by hand:
    // (4, 0) -> (4 cos 30, 4 sin 30) = (3.4641016151, 2)
    // (4, 0.2) -> (3.4641016151 - 0.1, 2 + 0.1732050808) = (3.3641016151, 2.1732050808)
    // (0, 0.2) -> (-0.1, 0.1732050808)
    GeoRegion wall = Rectangle(0, 0, 4, 0.2);
    wall.Rotate({0, 0}, 30);
    const Points r = wall.GetPart(1);
    const Point expected[] = {{0, 0},
                              {3.4641016151377544, 2.0},
                              {3.3641016151377544, 2.1732050807568877},
                              {-0.1, 0.17320508075688773},
                              {0, 0}};
    ASSERT_EQ(r.Count(), 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(r.Item(i).X, expected[i - 1].X, 1e-12) << i;
        EXPECT_NEAR(r.Item(i).Y, expected[i - 1].Y, 1e-12) << i;
    }
    // Turning back by -30 returns the wall; the same sense for every kind.
    GeoCircle c({10, 0}, 1);
    c.Rotate({0, 0}, 30);
    EXPECT_NEAR(c.Center.X, 8.660254037844387, 1e-12);
    EXPECT_NEAR(c.Center.Y, 5, 1e-12);
    GeoText t;
    t.AddPart({QStringLiteral("A"), 10, 0, 0});
    t.Rotate({0, 0}, 30);
    EXPECT_NEAR(t.GetPart(1)->Y, 5, 1e-12);
    EXPECT_NEAR(t.GetPart(1)->Angle, 30, 1e-12);
}

TEST(GeometryTypes, OffsetIsExact)
{
    GeoRegion r(Ring({{0.1, 0.2}, {1e6 + 0.3, 0.7}, {5, 1.0 / 3}}));
    r.Offset(0.5, -0.25);
    EXPECT_EQ(r.GetPart(1).Item(2).X, 1e6 + 0.3 + 0.5);
    EXPECT_EQ(r.GetPart(1).Item(3).Y, 1.0 / 3 - 0.25);
    GeoText t;
    t.AddPart({QStringLiteral("x"), 1, 2, 33.3});
    t.Offset(1, 1);
    EXPECT_EQ(t.GetPart(1)->Angle, 33.3);
}

TEST(GeometryTypes, MirrorScaleAndFit)
{
    // Reflection about the vertical line x = 5.
    GeoLine l(Ring({{1, 0}, {2, 3}}));
    ASSERT_TRUE(l.Mirror(Ring({{5, 0}, {5, 10}})));
    EXPECT_NEAR(l.GetPart(1).Item(1).X, 9, 1e-12);
    EXPECT_NEAR(l.GetPart(1).Item(2).X, 8, 1e-12);
    EXPECT_NEAR(l.GetPart(1).Item(2).Y, 3, 1e-12);
    EngineError().Clear();
    EXPECT_FALSE(l.Mirror(Ring({{5, 0}, {5, 0}})));
    EXPECT_FALSE(EngineError().Description().isEmpty());

    // Scale works about the centre of the bounds.
    GeoRegion sq = Rectangle(0, 0, 2, 2);
    sq.Scale(2, 0.5);
    ExpectRectNear(sq.Bounds(), {-1, 1.5, 3, 0.5}, 1e-12, "scale");

    // The fit maps the bounds onto the rectangle, far edges exactly.
    GeoRegion wall = Rectangle(0.3, 0.7, 4.1, 0.9);
    const Rect target{0.299, 0.901, 4.101, 0.699};
    ASSERT_TRUE(wall.Operation24(target));
    EXPECT_EQ(wall.Bounds(), target);
    // A zero-width line is centred in the rectangle's width.
    GeoLine vertical(Ring({{1, 0}, {1, 1}}));
    ASSERT_TRUE(vertical.Operation24({0, 4, 4, 2}));
    EXPECT_EQ(vertical.GetPart(1).Item(1), (Point{2, 2}));
    EXPECT_EQ(vertical.GetPart(1).Item(2), (Point{2, 4}));
    EXPECT_FALSE(GeoLine().Operation24(target));
    EXPECT_FALSE(wall.Operation24(Rect::Empty()));

    // A circle fitted to a square stays a circle; a group fitted to a non-square box turns its
    // circle into the ellipse that fills the box.
    GeoCircle c({0, 0}, 1);
    ASSERT_TRUE(c.Operation24({0, 4, 4, 0}));
    EXPECT_DOUBLE_EQ(c.Radius, 2);
    GeoCompound g;
    g.AddGeometry(GeoCircle({0, 0}, 1));
    ASSERT_TRUE(g.Operation24({0, 2, 6, 0}));
    ASSERT_EQ(g.Member(1)->GeometryType(), kGeoEllipse);
    const auto& e = static_cast<const GeoEllipse&>(*g.Member(1));
    EXPECT_NEAR(e.SemiAxisA, 3, 1e-12);
    EXPECT_NEAR(e.SemiAxisB, 1, 1e-12);
    ExpectRectNear(g.Bounds(), {0, 2, 6, 0}, 1e-12, "group fit");
}

TEST(GeometryTypes, ShapesThatCannotTakeAMapChangeKindOnlyInTransformed)
{
    const GeoRect rect(Rect{0, 1, 2, 0});
    // A quarter turn keeps a rectangle.
    GeometryPtr quarter = rect.Transformed(Affine::Rotation({0, 0}, 90));
    ASSERT_EQ(quarter->GeometryType(), kGeoRect);
    ExpectRectNear(quarter->Bounds(), {-1, 2, 0, 0}, 1e-12, "quarter");
    // 30 degrees gives the exact region; in place the rectangle keeps its kind as the box.
    GeometryPtr slanted = rect.Transformed(Affine::Rotation({0, 0}, 30));
    ASSERT_EQ(slanted->GeometryType(), kGeoRegion);
    EXPECT_NEAR(slanted->Area(), 2, 1e-12);
    GeoRect inPlace = rect;
    inPlace.Rotate({0, 0}, 30);
    EXPECT_EQ(inPlace.GeometryType(), kGeoRect);
    EXPECT_GT(inPlace.Area(), 2);

    // An ellipse turned a quarter stays axis-parallel with its axes swapped.
    GeoEllipse e({1, 1}, 3, 1);
    e.Rotate({1, 1}, 90);
    EXPECT_NEAR(e.SemiAxisA, 1, 1e-12);
    EXPECT_NEAR(e.SemiAxisB, 3, 1e-12);
    EXPECT_EQ(e.Angle, 0);
    e.Rotate({1, 1}, 30);
    EXPECT_NEAR(e.Area(), 3 * kPi, 1e-12);
    ExpectRectNear(e.Bounds(), GeoEllipse({1, 1}, 3, 1, 120).Bounds(), 1e-12, "ellipse");

    // A reflected arc is the mirror image, running the other way.
    GeoArc arc;
    ASSERT_TRUE(arc.MakeBy3Points({1, 0}, {0, 1}, {-1, 0}));
    ASSERT_TRUE(arc.Mirror(Ring({{0, 0}, {1, 0}})));
    EXPECT_NEAR(arc.MiddlePoint().Y, -1, 1e-12);
    EXPECT_NEAR(arc.Sweep(), -180, 1e-9);
    EXPECT_NEAR(arc.Bounds().Bottom, -1, 1e-12);
}

TEST(GeometryTypes, CircleEllipseArcAndRectMembers)
{
    GeoCircle c;
    ASSERT_TRUE(c.Make({0, 0}, {4, 2}));
    EXPECT_EQ(c.Center, (Point{2, 1}));
    EXPECT_DOUBLE_EQ(c.Radius, std::sqrt(20.0) / 2);
    EngineError().Clear();
    EXPECT_FALSE(c.Make({1, 1}, {1, 1}));
    EXPECT_FALSE(EngineError().Description().isEmpty());
    EXPECT_EQ(c.Center, (Point{2, 1})); // unchanged after a refusal

    GeoArc arc;
    ASSERT_TRUE(arc.MakeBy3Points({0, 0}, {1, 1}, {2, 0}));
    EXPECT_DOUBLE_EQ(arc.Coord29(), 1);
    EXPECT_DOUBLE_EQ(arc.Coord30(), 0);
    EXPECT_DOUBLE_EQ(arc.Coord31(), 1);
    EXPECT_NEAR(arc.Sweep(), -180, 1e-12); // clockwise through the top
    EXPECT_FALSE(arc.MakeBy3Points({0, 0}, {1, 1}, {2, 2}));
    EXPECT_FALSE(arc.MakeBy3Points({0, 0}, {0, 0}, {2, 2}));
    EXPECT_EQ(arc.MiddlePoint(), (Point{1, 1}));

    // A rectangle drawn from its lower-right corner; its size edited as the size dialog does:
    // keep the top-left corner, move Corner2.
    GeoRect r;
    r.SetCorner1({5, 0});
    r.SetCorner2({1, 4});
    EXPECT_EQ(r.Bounds(), (Rect{1, 4, 5, 0}));
    r.Normalize();
    EXPECT_EQ(r.Coord26(), 1);
    EXPECT_EQ(r.Coord27(), 4);
    r.SetCorner2({r.Coord26() + 2, r.Coord27() - 3});
    EXPECT_EQ(r.Bounds(), (Rect{1, 4, 3, 1}));
    EXPECT_EQ(r.Width(), 2);
    EXPECT_EQ(r.Height(), 3);

    GeoParallelogram p;
    EXPECT_FALSE(p.MakeBy3Points({0, 0}, {1, 1}, {2, 2}));
    GeoParallelLines pl;
    EXPECT_FALSE(pl.Make(Ring({{1, 1}, {1, 1}}), 1));
    ASSERT_TRUE(pl.Make(Ring({{0, 0}, {4, 0}, {4, 4}}), 1));
    // The parallel runs on the left, mitred at the corner.
    EXPECT_EQ(pl.GetPart(2).Item(1), (Point{0, 1}));
    EXPECT_EQ(pl.GetPart(2).Item(2), (Point{3, 1}));
    EXPECT_EQ(pl.GetPart(2).Item(3), (Point{3, 4}));
}

TEST(GeometryTypes, RegionRingsNestByContainment)
{
    // Outer ring, a hole, an island inside the hole, and a ring partly outside the outer one.
    const std::vector<Points> rings{
        Rectangle(0, 0, 10, 10).GetPart(1), Rectangle(2, 2, 8, 8).GetPart(1),
        Rectangle(4, 4, 6, 6).GetPart(1), Rectangle(9, 9, 12, 12).GetPart(1)};
    EXPECT_EQ(RingDepths(rings), (std::vector<int>{0, 1, 2, 0}));
    // A hole that shares an edge with the outer ring is still inside it.
    EXPECT_TRUE(RingInsideRing(Rectangle(0, 0, 5, 5).GetPart(1), rings[0]));
    EXPECT_FALSE(RingInsideRing(rings[0], rings[0]));

    // Two squares that meet only at a corner are two outer rings: their areas add up.
    GeoRegion corner = Rectangle(0, 0, 1, 1);
    corner.AddPart(Ring({{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
    EXPECT_DOUBLE_EQ(corner.Area(), 2);
    // An island in a hole counts again.
    GeoRegion nested;
    for (int i = 0; i < 3; ++i)
        nested.AddPart(rings[static_cast<std::size_t>(i)]);
    EXPECT_DOUBLE_EQ(nested.Area(), 100 - 36 + 4);

    GeoRegion r;
    r.AddPart(rings[0]);
    r.AddPart(rings[1]);
    EXPECT_TRUE(r.Operation17({1, 1}));
    EXPECT_FALSE(r.Operation17({5, 5}));  // in the hole
    EXPECT_TRUE(r.Operation17({2, 5}));   // on the hole's edge
    EXPECT_TRUE(r.Operation17({10, 10})); // on the outer corner
    EXPECT_FALSE(r.Operation17({11, 5}));
    EXPECT_FALSE(r.Operation17({std::nan(""), 5}));
    // SetPart keeps rings closed, as AddPart does.
    ASSERT_TRUE(r.SetPart(2, Ring({{2, 2}, {3, 2}, {3, 3}})));
    EXPECT_EQ(r.GetPart(2).Count(), 4);
}

TEST(GeometryTypes, LineMembers)
{
    GeoLine l(Ring({{0, 200}, {200, 200}}));
    // Beyond the end the point continues along the last segment.
    EXPECT_EQ(l.PointAtDistance(50), (Point{50, 200}));
    EXPECT_EQ(l.PointAtDistance(250), (Point{250, 200}));
    EXPECT_EQ(l.PointAtDistance(-10), (Point{-10, 200}));
    GeoLine bent(Ring({{0, 0}, {0, 0}, {3, 0}, {3, 4}}));
    EXPECT_EQ(bent.PointAtDistance(5), (Point{3, 2}));
    EXPECT_EQ(bent.PointAtDistance(9), (Point{3, 6}));
    EXPECT_FALSE(GeoLine().PointAtDistance(1));
    EXPECT_FALSE(GeoLine(Ring({{1, 1}})).PointAtDistance(1));

    const GeoLine joined = l.Operation36(bent);
    EXPECT_EQ(joined.PartCount(), 2);
    EXPECT_EQ(joined.GetPart(2), bent.GetPart(1));
    EXPECT_EQ(l.PartCount(), 1);

    // The inner point of a two-point line is its middle.
    EXPECT_EQ(GeoLine(Ring({{0, 0}, {4, 2}})).InnerPoint(), (Point{2, 1}));
}

TEST(GeometryTypes, TextPartsAndStyle)
{
    GeoText t;
    TextStyle s;
    s.FontName = QStringLiteral("Arial");
    s.FontHeight = 1.0;
    s.Align = 7;
    t.SetTextStyle(s);
    t.AddPart({QStringLiteral("12.35"), 10, 20, 0});
    t.AddPart({QStringLiteral("второй"), 0, 0, 90});
    EXPECT_EQ(t.PartCount(), 2);
    EXPECT_EQ(t.FontName(), QStringLiteral("Arial"));
    std::optional<TextPart> p = t.GetPart(1);
    ASSERT_TRUE(p);
    p->Text = QStringLiteral("changed");
    EXPECT_EQ(t.GetPart(1)->Text, QStringLiteral("12.35")); // GetPart hands out a copy
    EXPECT_FALSE(t.GetPart(3));
    ASSERT_TRUE(t.RemovePart(1));
    EXPECT_EQ(t.GetPart(1)->Text, QStringLiteral("второй"));
    EXPECT_FALSE(t.RemovePart(2));
    t.GetTextStyle().Align = 1;
    EXPECT_EQ(t.GetTextStyle().Align, 1);
}

TEST(GeometryTypes, TextBoundsFollowTheFontMetricsAndAlignment)
{
    TextStyle s;
    s.FontName = QStringLiteral("DejaVu Sans");
    s.FontHeight = 0.5;
    const QString text = QStringLiteral("Кухня 12.5");
    QFont font(s.FontName);
    font.setPixelSize(256);
    const QFontMetricsF fm(font);
    const double width = fm.horizontalAdvance(text) / fm.height() * 0.5;

    struct AlignCase {
        int align;
        Rect box; // relative to the anchor (10, 20)
    };
    const AlignCase cases[] = {
        {0, {0, 0, width, -0.5}},              // top-left at the anchor: hangs right, below
        {1, {-width / 2, 0, width / 2, -0.5}}, // top-centre: hangs below
        {4, {-width / 2, 0.25, width / 2, -0.25}},
        {6, {0, 0.5, width, 0}},              // bottom-left
        {7, {-width / 2, 0.5, width / 2, 0}}, // bottom-centre: stands above
        {8, {-width, 0.5, 0, 0}},
    };
    for (const AlignCase& c : cases) {
        GeoText t;
        s.Align = c.align;
        t.SetTextStyle(s);
        t.AddPart({text, 10, 20, 0});
        const Rect b = t.Bounds();
        EXPECT_NEAR(b.Left, 10 + c.box.Left, 1e-9) << c.align;
        EXPECT_NEAR(b.Right, 10 + c.box.Right, 1e-9) << c.align;
        EXPECT_NEAR(b.Top, 20 + c.box.Top, 1e-9) << c.align;
        EXPECT_NEAR(b.Bottom, 20 + c.box.Bottom, 1e-9) << c.align;
    }
    EXPECT_GT(width, 2.0); // ten characters of a 0.5 m font

    // A turned part turns its box; the style's angle adds to the part's.
    GeoText turned;
    s.Align = 6;
    s.Angle = 60;
    turned.SetTextStyle(s);
    turned.AddPart({text, 0, 0, 30});
    EXPECT_NEAR(turned.Bounds().Width(), 0.5, 1e-9);
    EXPECT_NEAR(turned.Bounds().Height(), width, 1e-9);

    // Fixed-size texts keep their screen size: their map size follows the view scale.
    TextStyle fixed;
    fixed.FixedSize = true;
    fixed.FixedFontSize = 57;
    EXPECT_NEAR(TextLineHeight(fixed, 0.01), 0.57, 1e-12);
    EXPECT_NEAR(TextLineHeight(fixed, 0.002), 2.85, 1e-12);
    GeoText label;
    label.SetTextStyle(fixed);
    label.AddPart({QStringLiteral("A"), 0, 0, 0});
    EXPECT_NEAR(label.BoundsAt(0.002).Height(), 5 * label.BoundsAt(0.01).Height(), 1e-12);

    // Lines split at CR or LF stack up.
    EXPECT_NEAR(MeasureText(QStringLiteral("a\r\nb\rc"), s, 0.01).Height, 1.5, 1e-12);
}

TEST(GeometryTypes, TextsFollowMaps)
{
    TextStyle s;
    s.FontHeight = 0.4;
    GeoText t;
    t.SetTextStyle(s);
    t.AddPart({QStringLiteral("A"), 1, 0, 10});
    t.Scale({0, 0}, 2, 2);
    EXPECT_DOUBLE_EQ(t.GetTextStyle().FontHeight, 0.8);
    EXPECT_EQ(t.GetPart(1)->X, 2);
    // A text mirrored about the y axis runs along its mirrored base line, still readable.
    t.Mirror(Ring({{0, 0}, {0, 1}}));
    EXPECT_NEAR(t.GetPart(1)->X, -2, 1e-12);
    EXPECT_NEAR(std::remainder(t.GetPart(1)->Angle - 170, 360), 0, 1e-9);
    // Turning by 180 and back keeps the angle's value, not only its direction.
    GeoText u = t;
    u.Rotate({0, 0}, -180);
    u.Rotate({0, 0}, 180);
    EXPECT_NEAR(u.GetPart(1)->Angle, t.GetPart(1)->Angle, 1e-9);
}

TEST(GeometryTypes, GroupsHoldIndependentCopies)
{
    GeoCompound g;
    GeoLine builder(Ring({{0, 0}, {1, 0}}));
    Style s;
    s.LineStyle = 142;
    builder.SetStyle(s);
    g.AddGeometry(builder);
    // The builder goes on changing its line and style between members.
    builder.Offset(0, 1);
    builder.GetStyle()->LineStyle = 0;
    g.AddGeometry(builder);
    ASSERT_EQ(g.PartCount(), 2);
    EXPECT_EQ(g.Member(1)->GetStyle()->LineStyle, 142);
    EXPECT_EQ(static_cast<const GeoLine&>(*g.Member(1)).GetPart(1).Item(1), (Point{0, 0}));

    // GetGeometry is a copy: a change needs SetGeometry.
    GeometryPtr m = g.GetGeometry(1);
    m->Offset(5, 5);
    EXPECT_EQ(g.Member(1)->Bounds().Left, 0);
    ASSERT_TRUE(g.SetGeometry(1, *m));
    EXPECT_EQ(g.Member(1)->Bounds().Left, 5);
    EXPECT_FALSE(g.SetGeometry(3, *m));
    EXPECT_EQ(g.GetGeometry(0), nullptr);
    EXPECT_EQ(g.GetGeometry(3), nullptr);

    // Copies of the group are deep.
    GeoCompound copy = g;
    copy.Offset(100, 0);
    EXPECT_EQ(g.Member(1)->Bounds().Left, 5);

    ASSERT_TRUE(g.RemoveLast());
    EXPECT_EQ(g.PartCount(), 1);
    ASSERT_TRUE(g.RemoveLast());
    EXPECT_FALSE(g.RemoveLast());
    EXPECT_TRUE(g.IsEmpty());

    // A group turned about a point turns every member about it.
    GeoCompound rose;
    rose.AddGeometry(GeoPoint(1, 0));
    rose.AddGeometry(GeoRect(Rect{0, 1, 2, 0}));
    rose.Rotate({0, 0}, 90);
    EXPECT_NEAR(static_cast<const GeoPoint&>(*rose.Member(1)).Y, 1, 1e-12);
    ASSERT_EQ(rose.Member(2)->GeometryType(), kGeoRect);
    ExpectRectNear(rose.Member(2)->Bounds(), {-1, 2, 0, 0}, 1e-12, "rect member");
    EXPECT_EQ(rose.InnerPoint(), rose.Bounds().CenterPoint());
}
