#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/spatial_operator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using namespace engine;

namespace {

GeoRegion Box(double x0, double y0, double x1, double y1)
{
    return GeoRegion(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The walls of a room: outer 0..4 x 0..3, 0.2 thick, as four overlapping rectangles.
std::vector<GeoRegion> RoomWalls()
{
    return {Box(0, 0, 4, 0.2), Box(3.8, 0, 4, 3), Box(0, 2.8, 4, 3), Box(0, 0, 0.2, 3)};
}

std::vector<const Geometry*> Pointers(const std::vector<GeoRegion>& v)
{
    std::vector<const Geometry*> out;
    for (const GeoRegion& r : v)
        out.push_back(&r);
    return out;
}

double RingArea(const GeoRegion& r, int i)
{
    return std::abs(SignedRingArea(r.GetPart(i)));
}

bool AllFinite(const Geometry& g)
{
    const Rect b = g.Bounds();
    return g.IsEmpty() || (std::isfinite(b.Left) && std::isfinite(b.Right) &&
                           std::isfinite(b.Top) && std::isfinite(b.Bottom));
}

} // namespace

TEST(SpatialOperator, UnionOfWalls)
{
    struct Case {
        const char* name;
        std::vector<GeoRegion> walls;
        int rings;
        double area;
    };
    GeoRegion annulus = Box(0, 0, 6, 6);
    annulus.AddPart(Box(1, 1, 5, 5).GetPart(1));
    const Case cases[] = {
        {"touching end to end", {Box(0, 0, 4, 0.2), Box(4, 0, 8, 0.2)}, 1, 1.6},
        {"overlapping corner", {Box(0, 0, 4, 0.2), Box(3.8, 0, 4, 3)}, 1, 0.8 + 0.6 - 0.04},
        {"closing a room", RoomWalls(), 2, 12 - 3.6 * 2.6},
        {"across a hole", {annulus, Box(2.9, 0.5, 3.1, 5.5)}, 3, 36 - 16 + 0.8},
        {"apart", {Box(0, 0, 1, 1), Box(5, 5, 6, 6)}, 2, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GeoRegion> all = UnionAll(Pointers(c.walls));
        ASSERT_TRUE(all) << c.name;
        EXPECT_EQ(all->PartCount(), c.rings) << c.name;
        EXPECT_NEAR(all->Area(), c.area, 1e-9) << c.name;
        // The accumulator form gives the same area.
        GeoRegion acc = c.walls.front();
        for (std::size_t i = 1; i < c.walls.size(); ++i)
            acc = acc.Union(&c.walls[i]);
        EXPECT_NEAR(acc.Area(), c.area, 1e-9) << c.name;
        EXPECT_EQ(acc.PartCount(), c.rings) << c.name;
        // Outer rings come counter-clockwise, holes clockwise, all closed.
        for (int i = 1; i <= all->PartCount(); ++i) {
            const Points ring = all->GetPart(i);
            EXPECT_EQ(ring.Data().front(), ring.Data().back()) << c.name;
        }
    }
    // The closed room: its hole is the room's floor, ring 2, turning clockwise.
    std::unique_ptr<GeoRegion> room = UnionAll(Pointers(RoomWalls()));
    ASSERT_EQ(room->PartCount(), 2);
    EXPECT_GT(SignedRingArea(room->GetPart(1)), 0);
    EXPECT_LT(SignedRingArea(room->GetPart(2)), 0);
    EXPECT_NEAR(RingArea(*room, 2), 3.6 * 2.6, 1e-9);
    EXPECT_FALSE(room->Operation17({2, 1.5}));
    EXPECT_TRUE(room->Operation17(room->InnerPoint()));
}

TEST(SpatialOperator, RegionUnionTakesRegionsOneByOne)
{
    RegionUnion u;
    for (const GeoRegion& w : RoomWalls())
        EXPECT_TRUE(u.Add(w));
    // A record that cannot take part is left out; the others stay.
    EngineError().Clear();
    EXPECT_FALSE(u.Add(GeoRegion(Points{{0, 0}, {std::nan(""), 1}, {1, 1}})));
    EXPECT_FALSE(EngineError().Description().isEmpty());
    EXPECT_FALSE(u.Add(GeoLine(Points{{0, 0}, {1, 1}})));
    EXPECT_TRUE(u.Add(GeoRegion()));
    EXPECT_TRUE(u.Add(GeoCircle({10, 10}, 1)));
    EXPECT_EQ(u.Count(), 6);
    std::unique_ptr<GeoRegion> r = u.Result();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->PartCount(), 3);
    EXPECT_NEAR(r->Area(), 12 - 3.6 * 2.6 + std::numbers::pi, 1e-2);
    std::unique_ptr<GeoRegion> none = RegionUnion().Result();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEmpty());
}

TEST(SpatialOperator, OverlayResultsTakeTheShortPathWithTheSameResult)
{
    const std::unique_ptr<GeoRegion> frame = UnionAll(Pointers(RoomWalls()));
    ASSERT_TRUE(frame->OverlayForm());
    // The same rings read back from storage have lost the mark and take the full nesting.
    GeoRegion stored;
    for (const Points& ring : frame->Parts())
        stored.AddPart(ring);
    EXPECT_FALSE(stored.OverlayForm());
    const GeoRegion extra = Box(1, 1, 2, 2);
    const GeoRegion fast = frame->Union(&extra);
    const GeoRegion full = stored.Union(&extra);
    EXPECT_EQ(fast.Parts(), full.Parts());
    EXPECT_NEAR(fast.Area(), frame->Area() + 1, 1e-12);
    // A change of the rings drops the mark; a mirrored frame (rings turned the other way)
    // still unites right.
    GeoRegion mirrored = *frame;
    ASSERT_TRUE(mirrored.Mirror(Points{{0, 0}, {0, 1}}));
    EXPECT_FALSE(mirrored.OverlayForm());
    const GeoRegion island = Box(-2, 1, -1, 2);
    const GeoRegion withIsland = mirrored.Union(&island);
    EXPECT_EQ(withIsland.PartCount(), 3);
    EXPECT_NEAR(withIsland.Area(), frame->Area() + 1, 1e-12);
    GeoRegion edited = *frame;
    edited.AddPart(Box(20, 20, 21, 21).GetPart(1));
    EXPECT_FALSE(edited.OverlayForm());
}

TEST(SpatialOperator, UnionKeepsTheAccumulator)
{
    const GeoRegion acc = Box(0, 0, 1, 1);
    EXPECT_EQ(acc.Union(nullptr).Parts(), acc.Parts());
    EXPECT_EQ(acc.Union(new GeoRegion()).Parts(), acc.Parts());
    const GeoLine line(Points{{0, 0}, {5, 5}});
    EXPECT_EQ(acc.Union(&line).Parts(), acc.Parts());
    GeoRegion broken(Points{{0, 0}, {std::nan(""), 1}, {2, 2}});
    EngineError().Clear();
    EXPECT_EQ(acc.Union(&broken).Parts(), acc.Parts());
    EXPECT_FALSE(EngineError().Description().isEmpty());
    // Circles and rectangles unite by their region forms.
    const GeoCircle c({1, 0.5}, 0.5);
    EXPECT_NEAR(acc.Union(&c).Area(), 1 + std::numbers::pi / 8, 1e-3);
    const GeoRect r(Rect{1, 1, 2, 0});
    EXPECT_NEAR(acc.Union(&r).Area(), 2, 1e-12);
}

TEST(SpatialOperator, SplitOfWalls)
{
    const GeoRegion wall = Box(0, 0, 4, 0.2);
    std::unique_ptr<GeoRegion> in, out;

    // A cut across the middle: the wall pieces are the second result, one ring each.
    ASSERT_TRUE(SpatialOperator(Box(1.5, -1, 2.5, 1)).Split(wall, in, out));
    ASSERT_EQ(in->PartCount(), 1);
    EXPECT_NEAR(in->Area(), 0.2, 1e-12);
    ASSERT_EQ(out->PartCount(), 2);
    EXPECT_NEAR(RingArea(*out, 1), 0.3, 1e-12);
    EXPECT_NEAR(RingArea(*out, 2), 0.3, 1e-12);

    // A cut off the end.
    ASSERT_TRUE(SpatialOperator(Box(3, -1, 5, 1)).Split(wall, in, out));
    EXPECT_EQ(out->PartCount(), 1);
    EXPECT_NEAR(out->Area(), 0.6, 1e-12);

    // A wall with a hole (a framed room) cut through one side stays one piece with no hole.
    const std::unique_ptr<GeoRegion> frame = UnionAll(Pointers(RoomWalls()));
    ASSERT_TRUE(SpatialOperator(Box(1, -1, 1.5, 1)).Split(*frame, in, out));
    EXPECT_EQ(out->PartCount(), 1);
    EXPECT_NEAR(out->Area(), frame->Area() - 0.1, 1e-9);

    // The pieces keep the wall's style.
    GeoRegion styled = wall;
    Style s;
    s.FillStyle = 953022;
    styled.SetStyle(s);
    ASSERT_TRUE(SpatialOperator(Box(1.5, -1, 2.5, 1)).Split(styled, in, out));
    ASSERT_TRUE(out->GetStyle());
    EXPECT_EQ(out->GetStyle()->FillStyle, 953022);

    // No cut: apart, only touching, or covering the whole wall. Nothing comes back.
    struct Miss {
        const char* name;
        GeoRegion cutter;
    };
    const Miss misses[] = {{"apart", Box(10, 10, 11, 11)},
                           {"touching", Box(4, 0, 5, 1)},
                           {"covering", Box(-1, -1, 5, 1)},
                           {"empty", GeoRegion()}};
    for (const Miss& m : misses) {
        EngineError().Clear();
        EXPECT_FALSE(SpatialOperator(m.cutter).Split(wall, in, out)) << m.name;
        EXPECT_EQ(in, nullptr) << m.name;
        EXPECT_EQ(out, nullptr) << m.name;
        EXPECT_FALSE(EngineError().Description().isEmpty()) << m.name;
    }
    // A line does not cut, and only regions are cut.
    EXPECT_FALSE(SpatialOperator(GeoLine(Points{{2, -1}, {2, 1}})).Split(wall, in, out));
    EXPECT_FALSE(SpatialOperator(wall).Split(GeoLine(Points{{2, -1}, {2, 1}}), in, out));

    // The half-disc corner join: a wedge split by a disc; part 1 is the wedge inside the disc.
    GeoRegion wedge(Points{{0, 0}, {10, 0}, {0, 10}});
    GeoCircle disc({0, 0}, 3);
    ASSERT_TRUE(SpatialOperator(*disc.ConvertToRegion(360)).Split(wedge, in, out));
    EXPECT_NEAR(in->Area(), std::numbers::pi * 9 / 4, 1e-3);
    EXPECT_NEAR(out->Area(), 50 - std::numbers::pi * 9 / 4, 1e-3);
}

TEST(SpatialOperator, QueryRelationsAtAnEdgeACornerAndInside)
{
    const GeoRegion room = Box(0, 0, 4, 4);
    GeoCompound group;
    group.AddGeometry(GeoPoint(10, 10));
    group.AddGeometry(Box(1, 1, 2, 2));
    GeoText text;
    TextStyle ts;
    ts.FontHeight = 0.5;
    text.SetTextStyle(ts);
    text.AddPart({QStringLiteral("Кухня"), 3.9, 2, 0});
    struct Case {
        const char* name;
        GeometryPtr candidate;
        bool r5, r6;
    };
    std::vector<Case> cases;
    cases.push_back({"shared edge", Box(4, 0, 6, 4).Clone(), true, false});
    cases.push_back({"shared corner", Box(4, 4, 6, 6).Clone(), true, false});
    cases.push_back({"inside", Box(1, 1, 2, 2).Clone(), true, true});
    cases.push_back({"inside, touching the edge", Box(0, 1, 1, 2).Clone(), true, true});
    cases.push_back({"overlapping", Box(3, 3, 5, 5).Clone(), true, true});
    cases.push_back({"holding the room", Box(-1, -1, 5, 5).Clone(), true, true});
    cases.push_back({"apart", Box(5, 5, 6, 6).Clone(), false, false});
    cases.push_back({"point on the edge", std::make_unique<GeoPoint>(4, 2), true, false});
    cases.push_back({"point on the corner", std::make_unique<GeoPoint>(0, 0), true, false});
    cases.push_back({"point inside", std::make_unique<GeoPoint>(2, 2), true, true});
    cases.push_back(
        {"line along the edge", std::make_unique<GeoLine>(Points{{4, 1}, {4, 3}}), true, false});
    cases.push_back(
        {"line across", std::make_unique<GeoLine>(Points{{-1, 2}, {5, 2}}), true, true});
    cases.push_back(
        {"circle outside touching", std::make_unique<GeoCircle>(Point{5, 2}, 1), true, false});
    cases.push_back({"group with a member inside", group.Clone(), true, true});
    cases.push_back({"text over the edge", text.Clone(), true, true});
    cases.push_back({"empty region", std::make_unique<GeoRegion>(), false, false});
    for (const Case& c : cases) {
        EXPECT_EQ(SpatialRelationHolds(kRelationIntersects, room, *c.candidate), c.r5) << c.name;
        EXPECT_EQ(SpatialRelationHolds(kRelationInteriorsIntersect, room, *c.candidate), c.r6)
            << c.name;
        EXPECT_EQ(SpatialRelationHolds(kRelationTouchesOrOverlaps, room, *c.candidate), c.r5)
            << c.name;
    }
    // A click as the query: the walls under it, boundary included; not the wall around a hole.
    const std::unique_ptr<GeoRegion> frame = UnionAll(Pointers(RoomWalls()));
    const SpatialPredicate click(kRelationIntersects, GeoPoint(0.2, 1.5));
    ASSERT_TRUE(click.Valid());
    EXPECT_TRUE(click.Test(*frame));
    EXPECT_FALSE(SpatialPredicate(kRelationIntersects, GeoPoint(2, 1.5)).Test(*frame));
    // Openings set in a wall are found by its ring (6); the neighbour's touching ones are not.
    const GeoRegion wall = Box(0, 0, 4, 0.2);
    const SpatialPredicate openings(kRelationInteriorsIntersect, wall);
    EXPECT_TRUE(openings.Test(Box(1, 0, 2, 0.2)));
    EXPECT_FALSE(openings.Test(Box(4, 0, 5, 0.2)));
    // An unknown relation is refused with an error.
    EngineError().Clear();
    const SpatialPredicate unknown(7, wall);
    EXPECT_FALSE(unknown.Valid());
    EXPECT_FALSE(unknown.Test(wall));
    EXPECT_FALSE(EngineError().Description().isEmpty());
}

TEST(SpatialOperator, RelationsTheRoomsUse)
{
    const GeoRegion room = Box(0, 0, 10, 10);
    const GeoRegion island = Box(2, 2, 4, 4);
    // The island ring lies inside the room ring and is not the room ring itself.
    EXPECT_TRUE(SpatialRelation(island).Contains(room));
    EXPECT_FALSE(SpatialRelation(island).Relation1(room));
    EXPECT_FALSE(SpatialRelation(room).Contains(island));
    // The room ring against itself, read from another start and the other way round.
    GeoRegion again(Points{{10, 10}, {10, 0}, {0, 0}, {0, 10}});
    EXPECT_TRUE(SpatialRelation(again).Contains(room));
    EXPECT_TRUE(SpatialRelation(again).Relation1(room));
    // A hole touching the room's edge still lies inside it.
    EXPECT_TRUE(SpatialRelation(Box(0, 0, 2, 2)).Contains(room));

    // Relation3: the click in the ring; a probe triangle inside the contour.
    EXPECT_TRUE(SpatialRelation(island).Relation3(GeoPoint(3, 3)));
    EXPECT_TRUE(SpatialRelation(island).Relation3(GeoPoint(2, 3)));
    EXPECT_FALSE(SpatialRelation(island).Relation3(GeoPoint(5, 5)));
    const GeoRegion probe(Points{{5, 5}, {5.0001, 5}, {5.0001, 5.0001}});
    EXPECT_TRUE(SpatialRelation(room).Relation3(probe));
    EXPECT_FALSE(SpatialRelation(island).Relation3(probe));

    // Relation8: the text lies in the room by its anchors.
    GeoText t;
    TextStyle ts;
    ts.FontHeight = 5; // a box far larger than the room
    t.SetTextStyle(ts);
    t.AddPart({QStringLiteral("12.5"), 9, 9, 0});
    EXPECT_TRUE(SpatialRelation(room).Relation8(t));
    t.AddPart({QStringLiteral("x"), 11, 9, 0});
    EXPECT_FALSE(SpatialRelation(room).Relation8(t));
    EXPECT_FALSE(SpatialRelation(room).Relation8(GeoText()));

    // Empty geometries relate to nothing.
    EXPECT_FALSE(SpatialRelation(GeoRegion()).Contains(room));
    EXPECT_FALSE(SpatialRelation(room).Relation3(GeoRegion()));
}

TEST(SpatialOperator, IntersectionDifferenceDistanceAndCombination)
{
    const GeoRegion wall = Box(0, 0, 4, 0.2);
    // A triangle that only touches the wall along an edge shares no area: no parts.
    GeometryPtr touch =
        SpatialOperator(GeoRegion(Points{{0, 0.2}, {4, 0.2}, {0, 3}})).Intersection(wall);
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->PartCount(), 0);
    GeometryPtr overlap =
        SpatialOperator(GeoRegion(Points{{0, 0}, {4, 0}, {0, 3}})).Intersection(wall);
    ASSERT_TRUE(overlap);
    EXPECT_EQ(overlap->GeometryType(), kGeoRegion);
    EXPECT_GE(overlap->PartCount(), 1);
    // Region with line gives the line inside.
    GeometryPtr cut = SpatialOperator(wall).Intersection(GeoLine(Points{{-1, 0.1}, {5, 0.1}}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GeometryType(), kGeoLine);
    EXPECT_NEAR(cut->Length(), 4, 1e-12);

    // Room minus islands and columns.
    GeometryPtr rest = SpatialOperator(Box(0, 0, 10, 10)).Difference(Box(2, 2, 4, 4));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->PartCount(), 2);
    EXPECT_NEAR(rest->Area(), 96, 1e-12);
    // A line minus the stretch that Operation35 finds inside a region: two parts remain.
    const GeoLine target(Points{{0, 0}, {10, 0}});
    const Points stretch = target.Operation35(Box(3, -1, 6, 1));
    ASSERT_EQ(stretch.Count(), 2);
    GeometryPtr left = SpatialOperator(target).Difference(GeoLine(stretch));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->PartCount(), 2);
    EXPECT_NEAR(left->Length(), 7, 1e-12);
    // A line minus a region.
    GeometryPtr outside = SpatialOperator(target).Difference(Box(3, -1, 6, 1));
    ASSERT_TRUE(outside);
    EXPECT_NEAR(outside->Length(), 7, 1e-12);

    // Distances from a click to the wall's sides.
    const SpatialOperator click(GeoPoint(2, 1));
    EXPECT_NEAR(*click.Distance(GeoLine(Points{{0, 0.2}, {4, 0.2}})), 0.8, 1e-12);
    EXPECT_NEAR(*click.Distance(GeoLine(Points{{4, 0}, {4, 0.2}})), std::hypot(2, 0.8), 1e-12);
    EXPECT_EQ(*click.Distance(Box(0, 0, 4, 4)), 0);
    EngineError().Clear();
    EXPECT_FALSE(click.Distance(GeoRegion()));
    EXPECT_FALSE(EngineError().Description().isEmpty());
    GeoCompound g;
    g.AddGeometry(GeoPoint(2, 4));
    g.AddGeometry(GeoPoint(2, 3));
    EXPECT_NEAR(*click.Distance(g), 2, 1e-12);

    // A room with a column's notch, combined with the column, has straight sides again.
    GeometryPtr notched = SpatialOperator(Box(0, 0, 4, 3)).Difference(Box(3.7, 1, 4, 1.5));
    ASSERT_TRUE(notched);
    GeometryPtr combined = SpatialOperator(*notched).Operation5(Box(3.7, 1, 4, 1.5));
    ASSERT_TRUE(combined);
    EXPECT_NEAR(combined->Area(), 12, 1e-12);
    EXPECT_EQ(combined->PartCount(), 1);
}

TEST(SpatialOperator, LineMembersOnGeos)
{
    // The thin region of a line-shaped wall.
    const GeoLine wallLine(Points{{0, 0}, {4, 0}});
    std::unique_ptr<GeoRegion> thin = wallLine.Buffer(0.0001, 10);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->PartCount(), 1);
    EXPECT_NEAR(thin->Area(), 4 * 0.0002 + std::numbers::pi * 1e-8, 1e-9);
    EXPECT_TRUE(wallLine.Buffer(0, 10)->IsEmpty());
    EngineError().Clear();
    EXPECT_EQ(GeoLine().Buffer(1, 10), nullptr);
    EXPECT_FALSE(EngineError().Description().isEmpty());

    // Crossings with an outline, ordered along the line.
    GeoRegion holed = Box(0, 0, 10, 10);
    holed.AddPart(Box(4, 4, 6, 6).GetPart(1));
    const Points crossings = GeoLine(Points{{-1, 5}, {11, 5}}).Operation34(holed);
    ASSERT_EQ(crossings.Count(), 4);
    EXPECT_EQ(crossings.Item(1), (Point{0, 5}));
    EXPECT_EQ(crossings.Item(2), (Point{4, 5}));
    EXPECT_EQ(crossings.Item(3), (Point{6, 5}));
    EXPECT_EQ(crossings.Item(4), (Point{10, 5}));
    EXPECT_TRUE(GeoLine(Points{{-1, 20}, {11, 20}}).Operation34(holed).IsEmpty());

    // Two polylines (the circles of the two-distances construction) cross in two points.
    const std::unique_ptr<GeoLine> c1 = GeoCircle({0, 0}, 5).ConvertToLine(360);
    const std::unique_ptr<GeoLine> c2 = GeoCircle({6, 0}, 5).ConvertToLine(360);
    const Points both = c1->Operation35(*c2);
    ASSERT_EQ(both.Count(), 2);
    for (const Point& p : both.Data()) {
        EXPECT_NEAR(p.X, 3, 1e-3);
        EXPECT_NEAR(std::abs(p.Y), 4, 1e-3);
    }
    EXPECT_TRUE(c1->Operation35(*GeoCircle({20, 0}, 1).ConvertToLine(36)).IsEmpty());

    // The stretch of a bent line inside a region: vertices inside and the two crossings.
    const GeoLine bent(Points{{0, 1}, {2, 1}, {2, 3}, {5, 3}});
    const Points inside = bent.Operation35(Box(1, 0, 3, 4));
    ASSERT_EQ(inside.Count(), 4);
    EXPECT_EQ(inside.Item(1), (Point{1, 1}));
    EXPECT_EQ(inside.Item(2), (Point{2, 1}));
    EXPECT_EQ(inside.Item(3), (Point{2, 3}));
    EXPECT_EQ(inside.Item(4), (Point{3, 3}));
    EXPECT_TRUE(bent.Operation35(Box(10, 10, 11, 11)).IsEmpty());
}

TEST(SpatialOperator, BadInputGivesAnErrorOrADefinedResult)
{
    const GeoRegion square = Box(0, 0, 10, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Empty geometries.
    GeometryPtr i = SpatialOperator(GeoRegion()).Intersection(square);
    ASSERT_TRUE(i);
    EXPECT_TRUE(i->IsEmpty());
    GeometryPtr u = SpatialOperator(GeoRegion()).Union(square);
    ASSERT_TRUE(u);
    EXPECT_NEAR(u->Area(), 100, 1e-12);
    GeometryPtr d = SpatialOperator(square).Difference(GeoRegion());
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->Area(), 100, 1e-12);
    EXPECT_FALSE(SpatialRelationHolds(kRelationIntersects, GeoRegion(), square));

    // Rings of fewer than three points take no part.
    GeoRegion withStubs = Box(0, 0, 1, 1);
    withStubs.AddPart(Points{{5, 5}, {6, 6}});
    withStubs.AddPart(Points{{7, 7}});
    withStubs.AddPart(Points{});
    std::unique_ptr<GeoRegion> stubs = UnionAll({&withStubs});
    ASSERT_TRUE(stubs);
    EXPECT_EQ(stubs->PartCount(), 1);
    EXPECT_NEAR(stubs->Area(), 1, 1e-12);
    EXPECT_TRUE(UnionAll({new GeoRegion(Points{{0, 0}, {1, 1}})})->IsEmpty());
    // A ring with all points on one line has no area.
    GeometryPtr flat = SpatialOperator(GeoRegion(Points{{0, 0}, {1, 1}, {2, 2}})).Union(square);
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->Area(), 100, 1e-12);

    // A self-intersecting ring (a bow tie) is repaired first: both lobes count.
    const GeoRegion bowtie(Points{{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    GeometryPtr lobes = SpatialOperator(bowtie).Intersection(square);
    ASSERT_TRUE(lobes);
    EXPECT_NEAR(lobes->Area(), 50, 1e-9);
    // Two outer rings that overlap are united, not cancelled.
    GeoRegion pair = Box(0, 0, 10, 10);
    pair.AddPart(Box(5, 5, 15, 15).GetPart(1));
    EXPECT_NEAR(UnionAll({&pair})->Area(), 175, 1e-9);

    // NaN coordinates fail with an engine error, never a result made of them.
    const GeoRegion broken(Points{{0, 0}, {nan, 1}, {2, 2}});
    const GeoPoint nanPoint(nan, 0);
    EngineError().Clear();
    EXPECT_EQ(SpatialOperator(broken).Intersection(square), nullptr);
    EXPECT_FALSE(EngineError().Description().isEmpty());
    EXPECT_EQ(SpatialOperator(square).Union(broken), nullptr);
    EXPECT_EQ(SpatialOperator(square).Difference(nanPoint), nullptr);
    EXPECT_FALSE(SpatialOperator(square).Distance(nanPoint));
    EXPECT_FALSE(SpatialRelationHolds(kRelationIntersects, square, broken));
    EXPECT_FALSE(SpatialPredicate(kRelationIntersects, broken).Valid());
    EXPECT_EQ(UnionAll({&square, &broken}), nullptr);
    std::unique_ptr<GeoRegion> p1, p2;
    EXPECT_FALSE(SpatialOperator(broken).Split(square, p1, p2));
    EXPECT_EQ(GeoLine(Points{{0, 0}, {nan, 1}}).Buffer(1, 8), nullptr);
    EXPECT_TRUE(GeoLine(Points{{0, 0}, {nan, 1}}).Operation34(square).IsEmpty());

    // Groups do not take part in overlays.
    GeoCompound g;
    g.AddGeometry(square);
    EngineError().Clear();
    EXPECT_EQ(SpatialOperator(g).Intersection(square), nullptr);
    EXPECT_FALSE(EngineError().Description().isEmpty());
}

// Random rings (self-intersecting, repeated and collinear points, now and then a NaN or a
// stub) through every overlay entry point: no crash, and the results add up.
TEST(SpatialOperator, FuzzedRingsThroughTheOverlays)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> coord(-10, 10);
    auto randomRegion = [&] {
        GeoRegion r;
        const int rings = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < rings; ++k) {
            Points ring;
            const int n = static_cast<int>(rng() % 9);
            for (int i = 0; i < n; ++i) {
                Point p{std::round(coord(rng) * 4) / 4, std::round(coord(rng) * 4) / 4};
                if (rng() % 10 == 0 && !ring.IsEmpty())
                    p = ring.Data().back(); // repeated point
                ring.Add(p);
            }
            if (rng() % 50 == 0 && !ring.IsEmpty())
                ring.Item(1).X = std::numeric_limits<double>::quiet_NaN();
            r.AddPart(ring);
        }
        return r;
    };
    int results = 0;
    for (int round = 0; round < 1000; ++round) {
        const GeoRegion a = randomRegion();
        const GeoRegion b = randomRegion();
        const SpatialOperator op(a);
        GeometryPtr inter = op.Intersection(b);
        GeometryPtr diff = op.Difference(b);
        GeometryPtr uni = op.Union(b);
        std::unique_ptr<GeoRegion> whole = UnionAll({&a});
        if (inter && diff && uni && whole) {
            ++results;
            ASSERT_TRUE(AllFinite(*inter) && AllFinite(*diff) && AllFinite(*uni));
            // A = (A and B) + (A minus B), measured on the repaired A.
            EXPECT_NEAR(inter->Area() + diff->Area(), whole->Area(), 1e-6 * (1 + whole->Area()))
                << round;
            EXPECT_LE(inter->Area(), uni->Area() + 1e-6) << round;
        } else {
            EXPECT_FALSE(EngineError().Description().isEmpty()) << round;
        }
        std::unique_ptr<GeoRegion> p1, p2;
        if (op.Split(b, p1, p2)) {
            ASSERT_TRUE(p1 && p2);
            EXPECT_GT(p1->Area(), 0);
            EXPECT_GT(p2->Area(), 0);
        }
        (void)op.Distance(b);
        (void)SpatialRelationHolds(kRelationIntersects, a, b);
        (void)SpatialRelationHolds(kRelationInteriorsIntersect, a, b);
        (void)SpatialRelation(a).Contains(b);
        (void)a.Union(&b);
        for (const Points& part : a.Parts()) {
            const GeoLine l(part);
            (void)l.Buffer(0.5, 4);
            (void)l.Operation34(b);
            (void)l.Operation35(b);
        }
    }
    EXPECT_GT(results, 700);
}
