// Openings as geometry: where an opening lands in a straight wall, the symbols of every kind on
// their footprint, the footprint read back from a stored symbol, and the spans of round walls.

#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "tests/walls/walls_fixture.h"
#include "walls/opening_placement.h"
#include "walls/opening_round.h"
#include "walls/opening_symbols.h"
#include "walls/wall_records.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace walls;
using engine::GeoCompound;
using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// Starts at (x0, y0) and goes along x first, counter-clockwise when x0 < x1 and y0 < y1. The
// expected corner lists below rely on this order.
GeoRegion Rect(double x0, double y0, double x1, double y1)
{
    return GeoRegion(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Compares the leading nodes of the first ring with the corners, in order, so the same shape
// started at another corner fails. Engine parts and nodes count from 1 and the vector from 0,
// hence the + 1. Further nodes are accepted, so a ring may carry a closing node. A failed ASSERT
// leaves only this helper, and the calling test continues.
void ExpectRing(const GeoRegion& region, const std::vector<Point>& corners, const char* what)
{
    ASSERT_GE(region.PartCount(), 1) << what;
    const Points ring = region.GetPart(1);
    ASSERT_GE(ring.Count(), static_cast<int>(corners.size())) << what;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(ring.Item(static_cast<int>(i) + 1).X, corners[i].X, 1e-9) << what << " #" << i;
        EXPECT_NEAR(ring.Item(static_cast<int>(i) + 1).Y, corners[i].Y, 1e-9) << what << " #" << i;
    }
}

struct PlaceCase {
    const char* what;
    Point click;
    double width;
    // 0 runs the opening from the click toward c2, 1 runs it toward c1, and 2 centres it on the
    // click. For a click at x = 2 and a width of 0.85 that gives 2 to 2.85, 1.15 to 2, and 1.575
    // to 2.425.
    int position;
    std::optional<std::vector<Point>> ring; // m, a, b, n; none: nothing fits
};

} // namespace

// A wall 5 m long and 0.2 m thick along the x axis from the origin.
TEST(OpeningPlacement, StraightWallTable)
{
    const GeoRegion wall = Rect(0, 0, 5, 0.2);
    // The limits are inclusive: from 4.15 the opening ends exactly at 5 and fits, while from 4.2
    // it would end at 5.05 and is refused, not shortened or shifted. A centred opening needs 0.425
    // on either side, so clicks 0.3 away from an end fail. The three clicks at x = 2 with y = 0,
    // 0.1 and 0.2 give the same ring, because the opening takes the full thickness.
    const std::vector<PlaceCase> cases = {
        {"middle", {2, 0.1}, 0.85, 0, {{{2, 0}, {2.85, 0}, {2.85, 0.2}, {2, 0.2}}}},
        {"click on the long face", {2, 0}, 0.85, 0, {{{2, 0}, {2.85, 0}, {2.85, 0.2}, {2, 0.2}}}},
        {"click on the far face", {2, 0.2}, 0.85, 0, {{{2, 0}, {2.85, 0}, {2.85, 0.2}, {2, 0.2}}}},
        {"toward c1", {2, 0.1}, 0.85, 1, {{{1.15, 0}, {2, 0}, {2, 0.2}, {1.15, 0.2}}}},
        {"centred", {2, 0.1}, 0.85, 2, {{{1.575, 0}, {2.425, 0}, {2.425, 0.2}, {1.575, 0.2}}}},
        {"exactly the width from c2",
         {4.15, 0.1},
         0.85,
         0,
         {{{4.15, 0}, {5, 0}, {5, 0.2}, {4.15, 0.2}}}},
        {"less than the width from c2", {4.2, 0.1}, 0.85, 0, std::nullopt},
        {"less than the width from c1", {0.5, 0.1}, 0.85, 1, std::nullopt},
        {"centred too near c1", {0.3, 0.1}, 0.85, 2, std::nullopt},
        {"centred too near c2", {4.7, 0.1}, 0.85, 2, std::nullopt},
        {"on corner c1", {0, 0}, 0.85, 0, {{{0, 0}, {0.85, 0}, {0.85, 0.2}, {0, 0.2}}}},
        {"wider than the wall", {1, 0.1}, 6, 0, std::nullopt},
        {"zero width", {2, 0.1}, 0, 0, std::nullopt},
        {"negative width", {2, 0.1}, -0.85, 0, std::nullopt},
        {"beside the wall's end", {5.5, 0.1}, 0.85, 1, std::nullopt},
        {"unknown anchoring", {2, 0.1}, 0.85, 3, std::nullopt},
    };
    for (const PlaceCase& c : cases) {
        OpeningPlacementOptions options;
        options.Width = c.width;
        options.WallPosition = c.position;
        const OpeningPlacement placed = PlaceOpeningOnWall(c.click, wall, options);
        if (!c.ring) {
            EXPECT_FALSE(placed.Footprint) << c.what;
            continue;
        }
        ASSERT_TRUE(placed.Footprint) << c.what;
        ExpectRing(*placed.Footprint, *c.ring, c.what);
        EXPECT_FALSE(placed.MeasureLines) << c.what << ": no measurements without an outline";
    }
}

TEST(OpeningPlacement, CornerOrderDoesNotDependOnHowTheWallWasDrawn)
{
    // The same wall stored clockwise, started elsewhere, and a wall standing upright.
    const GeoRegion clockwise(Points{{5, 0.2}, {5, 0}, {0, 0}, {0, 0.2}});
    OpeningPlacementOptions options;
    options.Width = 0.85;
    const OpeningPlacement a = PlaceOpeningOnWall({2, 0.1}, clockwise, options);
    ASSERT_TRUE(a.Footprint);
    // The ring is the same as for the counter-clockwise wall in the table above, although this one
    // is stored from (5, 0.2) in the other direction.
    ExpectRing(*a.Footprint, {{2, 0}, {2.85, 0}, {2.85, 0.2}, {2, 0.2}}, "clockwise");

    // Here the long faces run along y. The opening starts on the face x = 0.2 and runs upwards
    // from 2 to 2.85, so its ring is again counter-clockwise, only turned with the wall.
    const GeoRegion upright = Rect(0, 0, 0.2, 5);
    const OpeningPlacement b = PlaceOpeningOnWall({0.1, 2}, upright, options);
    ASSERT_TRUE(b.Footprint);
    ExpectRing(*b.Footprint, {{0.2, 2}, {0.2, 2.85}, {0, 2.85}, {0, 2}}, "upright");
}

TEST(OpeningPlacement, WallsThatAreNoFourCornerRegionTakeNothing)
{
    OpeningPlacementOptions options;
    options.Width = 0.85;
    // Six distinct corners, so the wall is refused even though the click lies in a straight
    // stretch with enough room for the width.
    const GeoRegion lShape(Points{{0, 0}, {5, 0}, {5, 0.2}, {0.2, 0.2}, {0.2, 3}, {0, 3}});
    EXPECT_FALSE(PlaceOpeningOnWall({2, 0.1}, lShape, options).Footprint);
    const GeoLine conventional(Points{{0, 0}, {5, 0}});
    EXPECT_FALSE(PlaceOpeningOnWall({2, 0}, conventional, options).Footprint);
    // A repeated corner is read past: still four corners.
    const GeoRegion repeated(Points{{0, 0}, {0, 0}, {5, 0}, {5, 0.2}, {0, 0.2}});
    EXPECT_TRUE(PlaceOpeningOnWall({2, 0.1}, repeated, options).Footprint);
}

TEST(OpeningPlacement, NicheKeepsTheHalfNearerToTheClick)
{
    // The 0.2 thickness divides at y = 0.1, and each niche is 0.1 deep. In both halves the ring's
    // first edge lies on that middle line and the opposite edge on the wall's face. Both rings run
    // counter-clockwise, which is why the lower one starts at x = 2.85 and the upper one at x = 2.
    const GeoRegion wall = Rect(0, 0, 5, 0.2);
    OpeningPlacementOptions options;
    options.Width = 0.85;
    options.Niche = true;
    const struct {
        double y;
        std::vector<Point> ring;
    } cases[] = {
        // Nearer to the face c1-c2 and exactly midway: that half, started inside the wall.
        {0.05, {{2.85, 0.1}, {2, 0.1}, {2, 0}, {2.85, 0}}},
        {0.1, {{2.85, 0.1}, {2, 0.1}, {2, 0}, {2.85, 0}}},
        {0.15, {{2, 0.1}, {2.85, 0.1}, {2.85, 0.2}, {2, 0.2}}},
    };
    for (const auto& c : cases) {
        const OpeningPlacement placed = PlaceOpeningOnWall({2, c.y}, wall, options);
        ASSERT_TRUE(placed.Footprint) << c.y;
        ExpectRing(*placed.Footprint, c.ring, "niche");
    }
}

TEST(OpeningPlacement, MeasurementsRunToTheWallEndsOrTheNearestJoin)
{
    // A wall joins the far face at x = 3..3.2; the wall layer's outline is their union.
    const GeoRegion wall = Rect(0, 0, 5, 0.2);
    const GeoRegion outline(
        Points{{0, 0}, {5, 0}, {5, 0.2}, {3.2, 0.2}, {3.2, 2}, {3, 2}, {3, 0.2}, {0, 0.2}});
    OpeningPlacementOptions options;
    options.Width = 0.85;
    options.Measures = true;
    // The options keep only the address, so the outline has to outlive both placement calls below.
    options.WallLayerOutline = &outline;
    const OpeningPlacement placed = PlaceOpeningOnWall({1, 0.1}, wall, options);
    ASSERT_TRUE(placed.Footprint);
    ASSERT_TRUE(placed.MeasureTexts);
    ASSERT_TRUE(placed.MeasureLines);
    QStringList texts;
    for (const engine::TextPart& t : placed.MeasureTexts->Parts())
        texts << t.Text;
    // The opening covers x = 1 to 1.85. Along the near face that leaves 1.00 to the start and 5 -
    // 1.85 = 3.15 to the end. On the far face the third measure stops at the joining wall, 3 -
    // 1.85 = 1.15, and the fourth runs back to the start, 1.00.
    EXPECT_EQ(texts, (QStringList{"1.00", "3.15", "1.15", "1.00"}));
    ASSERT_EQ(placed.MeasureLines->PartCount(), 4);
    // Each text stands 0.3 outside the wall beside the middle of its line.
    const engine::TextPart first = placed.MeasureTexts->Parts().front();
    EXPECT_NEAR(first.X, 0.5, 1e-9);
    EXPECT_NEAR(first.Y, -0.3, 1e-9);
    // Parts() is an ordinary sequence counted from 0, so index 2 is the third text. It belongs to
    // the far face, hence y = 0.2 + 0.3 = 0.5 and x = 2.425.
    const engine::TextPart third = placed.MeasureTexts->Parts()[2];
    EXPECT_NEAR(third.X, (1.85 + 3) / 2, 1e-9);
    EXPECT_NEAR(third.Y, 0.5, 1e-9);

    // An opening at the wall's very end measures 0.00 to it.
    const OpeningPlacement atEnd = PlaceOpeningOnWall({4.15, 0.1}, wall, options);
    ASSERT_TRUE(atEnd.MeasureTexts);
    EXPECT_EQ(atEnd.MeasureTexts->Parts()[1].Text, QStringLiteral("0.00"));
}

// ---------------------------------------------------------------------------------------------
// Symbols

namespace {

// The footprint of a door 0.85 wide in a wall of the thickness.
GeoRegion Footprint(double thickness)
{
    return Rect(0, 0, 0.85, thickness);
}

// Gives access to the rings of a symbol that is expected to be a plain region. A function
// returning a value cannot use ASSERT, so a wrong type is recorded and the cast goes ahead anyway;
// do not pass the group symbols here. The reference points into the argument, which must stay
// alive while it is used.
const GeoRegion& AsRegion(const engine::Geometry& g)
{
    EXPECT_EQ(g.GeometryType(), engine::kGeoRegion);
    return static_cast<const GeoRegion&>(g);
}

} // namespace

TEST(OpeningSymbols, DoorKindsDrawTheirLinesOnTheFootprint)
{
    const struct {
        int kind;
        double thickness;
        int rings; // footprint included
    } cases[] = {
        {1, 0.40, 2}, // the centre line
        {1, 0.10, 4}, // and both jambs stretched
        {3, 0.40, 4}, // centre line and two glass lines
        {0, 0.40, 3}, // two stubs
        {4, 0.40, 5}, // stubs and both diagonals
        {2, 0.40, 1}, // no such kind: the footprint only
    };
    // Kind 1 appears at two thicknesses because its ring count depends on the wall: 2 rings at
    // 0.40, and 4 at 0.10 where the jambs are added.
    for (const auto& c : cases) {
        const auto symbol = DoorSymbolGeometry(Footprint(c.thickness), c.kind);
        ASSERT_TRUE(symbol) << c.kind;
        EXPECT_EQ(AsRegion(*symbol).PartCount(), c.rings)
            << "kind " << c.kind << " " << c.thickness;
    }

    // The swing door's line crosses the centre and ends 0.15 outside each face.
    const auto swing = DoorSymbolGeometry(Footprint(0.40), 1);
    // Part 1 is the footprint and part 2 the centre line. Wrapping the single ring in a region of
    // its own gives the bounds of that line alone: x = 0.85 / 2 = 0.425, and y from -0.15 to 0.40
    // + 0.15 = 0.55.
    const engine::Rect line = GeoRegion(AsRegion(*swing).GetPart(2)).Bounds();
    EXPECT_NEAR(line.Bottom, -0.15, 1e-9);
    EXPECT_NEAR(line.Top, 0.55, 1e-9);
    EXPECT_NEAR(line.Left, 0.425, 1e-9);

    // In a partition 0.10 thick the jambs are 0.15 long, 0.025 past each face.
    const auto thin = DoorSymbolGeometry(Footprint(0.10), 1);
    // Parts 3 and 4 are the jambs, and part 3 is the one at x = 0. The overhang is (0.15 - 0.10) /
    // 2 = 0.025 on each side.
    const engine::Rect jamb = GeoRegion(AsRegion(*thin).GetPart(3)).Bounds();
    EXPECT_NEAR(jamb.Bottom, -0.025, 1e-9);
    EXPECT_NEAR(jamb.Top, 0.125, 1e-9);
    EXPECT_NEAR(jamb.Left, 0, 1e-9);

    // The glass lines lie at one third and two thirds of the thickness.
    const auto glass = DoorSymbolGeometry(Footprint(0.30), 3);
    // The glass lines follow the footprint and the centre line, so they are parts 3 and 4.
    EXPECT_NEAR(AsRegion(*glass).GetPart(3).Item(1).Y, 0.10, 1e-9);
    EXPECT_NEAR(AsRegion(*glass).GetPart(4).Item(1).Y, 0.20, 1e-9);
}

TEST(OpeningSymbols, LiftingDoorsAreGroupsWithTheLineOutsideOneFace)
{
    // The two kinds differ in the side of the line: kind 5 puts it 0.1 beyond the far face, 0.40 +
    // 0.1 = 0.5, and kind 6 puts it 0.1 before the near face, at -0.1.
    for (const auto& [kind, y] : {std::pair{5, 0.5}, std::pair{6, -0.1}}) {
        const auto symbol = DoorSymbolGeometry(Footprint(0.40), kind);
        ASSERT_EQ(symbol->GeometryType(), engine::kGeoCompound);
        const auto& group = static_cast<const GeoCompound&>(*symbol);
        ASSERT_EQ(group.PartCount(), 4);
        ASSERT_TRUE(group.Member(1)->GetStyle());
        EXPECT_EQ(group.Member(1)->GetStyle()->Color, 0xFFFFFFu) << "the footprint is white";
        // The line is the last of the four members. Equal top and bottom bounds show that it runs
        // parallel to the faces.
        const engine::Geometry* lift = group.Member(4);
        ASSERT_TRUE(lift->GetStyle());
        EXPECT_EQ(lift->GetStyle()->LineStyle, 877215);
        EXPECT_NEAR(lift->Bounds().Top, y, 1e-9) << kind;
        EXPECT_NEAR(lift->Bounds().Bottom, y, 1e-9) << kind;
    }
}

TEST(OpeningSymbols, WindowAndOpeningKinds)
{
    const struct {
        int kind;
        int rings;
    } windows[] = {{0, 1}, {1, 2}, {2, 3}, {10, 2}, {7, 1}};
    for (const auto& c : windows) {
        const auto symbol = WindowSymbolGeometry(Footprint(0.40), c.kind);
        EXPECT_EQ(AsRegion(*symbol).PartCount(), c.rings) << c.kind;
    }
    const auto thinWindow = WindowSymbolGeometry(Footprint(0.40), 10);
    const Points ring = AsRegion(*thinWindow).GetPart(2);
    // Six different nodes plus a closing one that repeats the first.
    EXPECT_EQ(ring.Count(), 7);
    EXPECT_EQ(ring.Item(1), ring.Item(7));

    // These symbols are groups for every kind listed, unlike the plain regions of the windows.
    // Kind 3, the niche, has one member more than the others.
    for (const auto& [kind, members] :
         {std::pair{0, 3}, std::pair{1, 3}, std::pair{2, 3}, std::pair{3, 4}}) {
        const auto symbol = OpeningSymbolGeometry(Footprint(0.40), kind);
        ASSERT_EQ(symbol->GeometryType(), engine::kGeoCompound);
        EXPECT_EQ(symbol->PartCount(), members) << kind;
    }
    const auto bricked = OpeningSymbolGeometry(Footprint(0.40), 2);
    const engine::Style* s = static_cast<const GeoCompound&>(*bricked).Member(1)->GetStyle();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->FillStyle, 2);
    EXPECT_FALSE(s->FillTransparent);

    // A footprint of fewer than four corners gives no symbol.
    const GeoRegion triangle(Points{{0, 0}, {1, 0}, {0, 1}});
    EXPECT_FALSE(DoorSymbolGeometry(triangle, 1));
    EXPECT_FALSE(WindowSymbolGeometry(triangle, 1));
    EXPECT_FALSE(OpeningSymbolGeometry(triangle, 1));
}

TEST(OpeningSymbols, TheFootprintOfEverySymbolIsItsFourCorners)
{
    // At a thickness of 0.10 door kind 1 also carries its stretched jambs, so the footprint has to
    // be recovered from among those extra rings as well. Door kinds 5 and 6 and the four empty
    // openings are groups, so both storage forms are covered.
    const GeoRegion footprint = Footprint(0.10);
    const std::vector<Point> corners{{0, 0}, {0.85, 0}, {0.85, 0.10}, {0, 0.10}};
    // The type is kept beside each symbol because OpeningFootprint needs both: it treats a wall
    // differently from an opening.
    std::vector<std::pair<QString, std::unique_ptr<engine::Geometry>>> symbols;
    for (int kind : {0, 1, 3, 4, 5, 6})
        symbols.emplace_back(QStringLiteral("door"), DoorSymbolGeometry(footprint, kind));
    for (int kind : {0, 1, 2, 10})
        symbols.emplace_back(QStringLiteral("window"), WindowSymbolGeometry(footprint, kind));
    for (int kind : {0, 1, 2, 3})
        symbols.emplace_back(QStringLiteral("empty"), OpeningSymbolGeometry(footprint, kind));
    for (const auto& [type, symbol] : symbols) {
        const auto found = OpeningFootprint(*symbol, type);
        ASSERT_TRUE(found) << type.toStdString();
        EXPECT_EQ(found->PartCount(), 1);
        ExpectRing(*found, corners, qPrintable(type));
    }
}

TEST(OpeningSymbols, FootprintOfOtherGeometries)
{
    // A reshaped opening: a second ring with area gives corners 3 and 4.
    GeoRegion reshaped = Rect(0, 0, 0.85, 0.2);
    // Both rings share the corners (0, 0) and (0.85, 0), so only the other two tell them apart.
    // They must come out as (0.9, 0.3) and (-0.05, 0.3), not as the first ring's (0.85, 0.2) and
    // (0, 0.2).
    reshaped.AddPart(Points{{0, 0}, {0.85, 0}, {0.9, 0.3}, {-0.05, 0.3}});
    const auto found = OpeningFootprint(reshaped, QStringLiteral("door"));
    ASSERT_TRUE(found);
    ExpectRing(*found, {{0, 0}, {0.85, 0}, {0.9, 0.3}, {-0.05, 0.3}}, "reshaped");

    // A wall is its own footprint, every ring kept.
    GeoRegion ringWall = Rect(0, 0, 4, 4);
    // The inner ring is the hole of the wall. Dropping it, as is done with the extra rings of a
    // door, would turn the wall into a solid block.
    ringWall.AddPart(Rect(1, 1, 3, 3).GetPart(1));
    const auto wall = OpeningFootprint(ringWall, QStringLiteral("wall"));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->PartCount(), 2);

    EXPECT_FALSE(OpeningFootprint(GeoLine(Points{{0, 0}, {1, 0}}), QStringLiteral("door")));
    EXPECT_FALSE(OpeningFootprint(GeoRegion(), QStringLiteral("door")));
    // The region in second place is not looked for: a group yields a footprint only when its first
    // member is a region. Code that builds such groups must therefore add the footprint first.
    GeoCompound lineFirst;
    lineFirst.AddGeometry(GeoLine(Points{{0, 0}, {1, 0}}));
    lineFirst.AddGeometry(Rect(0, 0, 1, 1));
    EXPECT_FALSE(OpeningFootprint(lineFirst, QStringLiteral("empty")));
}

TEST(OpeningSymbols, KindNamesAndFloorColours)
{
    // Names are looked up within one family, so the same word gives 10 for windows and -1 for
    // doors. An empty name gives -1 too.
    EXPECT_EQ(OpeningKindOf(OpeningFamily::Door, QStringLiteral("Герметичная")), 4);
    EXPECT_EQ(OpeningKindOf(OpeningFamily::Door, QStringLiteral("Тонкое")), -1);
    EXPECT_EQ(OpeningKindOf(OpeningFamily::Window, QStringLiteral("Тонкое")), 10);
    EXPECT_EQ(OpeningKindOf(OpeningFamily::Empty, QString()), -1);
    EXPECT_EQ(OpeningKindName(OpeningFamily::Door, 2), QString()) << "there is no door kind 2";
    EXPECT_EQ(OpeningKindName(OpeningFamily::Empty, 3), QStringLiteral("Ниша"));

    engine::Style s;
    // A starting colour that none of the names produce, so an unrecognised name shows up as a
    // value left unchanged.
    s.Color = 0x123456;
    ApplyFloorSpecColor(s, QStringLiteral("clblue"));
    EXPECT_EQ(s.Color, 0x123456u) << "the comparison is exact";
    ApplyFloorSpecColor(s, QStringLiteral("clBlue"));
    EXPECT_EQ(s.Color, 0xFF7100u);
    ApplyFloorSpecColor(s, QStringLiteral("clBlack"));
    EXPECT_EQ(s.Color, 0u);
}

// ---------------------------------------------------------------------------------------------
// Round walls

namespace {

// A ring wall as the round wall tools build it: radius 3, 0.2 thick outwards, 100 nodes.
std::unique_ptr<GeoRegion> RingWall(int nodes = 100, int outerNodes = 0)
{
    auto wall = std::make_unique<GeoRegion>();
    wall->AddPart(engine::GeoCircle({0, 0}, 3).Outline(nodes));
    wall->AddPart(engine::GeoCircle({0, 0}, 3.2).Outline(outerNodes > 0 ? outerNodes : nodes));
    return wall;
}

// An arc wall of one ring: the outer face from 0 to 180 degrees, the inner face back.
GeoRegion ArcWall(bool clockwise)
{
    Points ring;
    const int n = 150; // face edges well below half the end's 0.2
    for (int i = 0; i <= n; ++i) {
        const double a = M_PI * i / n;
        ring.Add({3.2 * std::cos(a), 3.2 * std::sin(a)});
    }
    for (int i = n; i >= 0; --i) {
        const double a = M_PI * i / n;
        ring.Add({3.0 * std::cos(a), 3.0 * std::sin(a)});
    }
    if (clockwise)
        std::reverse(ring.Data().begin(), ring.Data().end());
    return GeoRegion(ring);
}

// Both wall builders are centred on the origin, so this distance tells which face a node lies on:
// 3.0 for the inner, 3.2 for the outer.
double Radius(const Point& p)
{
    return std::hypot(p.X, p.Y);
}

} // namespace

TEST(OpeningRound, RingWallSpans)
{
    const auto wall = RingWall();
    ASSERT_TRUE(wall);
    // The chord between neighbouring nodes, about 0.188. Four nodes make three steps, roughly
    // 0.565, and the centred three nodes make two steps, roughly 0.377; both stay below the width
    // of 0.85. A width of 1.5 steps has room for a single step, and that is not enough for a span.
    const double edge = 2 * 3 * std::sin(M_PI / 100); // one step along the inner face
    const struct {
        const char* what;
        Point click;
        double width;
        int position;
        int nodes; // 0: nothing
    } cases[] = {
        {"a door toward lower nodes", {0, 3.1}, 0.85, 0, 4},
        {"toward higher nodes", {0, 3.1}, 0.85, 1, 4},
        {"centred", {0, 3.1}, 0.85, 2, 3},
        {"across the ring's seam", {3.1, 0.01}, 0.85, 0, 4},
        {"narrower than one step", {0, 3.1}, edge * 0.9, 0, 0},
        {"one step only", {0, 3.1}, edge * 1.5, 0, 0},
        {"wider than the whole ring", {0, 3.1}, 20, 0, 0},
        {"zero width", {0, 3.1}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const RoundEmbedding e = EmbedInRoundWall(*wall, c.click, c.width, c.position);
        // A lack of room is reported by the missing span alone. The message stays empty in these
        // cases, so callers cannot use it to tell whether an opening was placed.
        EXPECT_TRUE(e.Message.isEmpty()) << c.what;
        if (c.nodes == 0) {
            EXPECT_FALSE(e.Span) << c.what;
            continue;
        }
        ASSERT_TRUE(e.Span) << c.what;
        const RoundSpan& s = *e.Span;
        ASSERT_EQ(s.Span.Count(), c.nodes) << c.what;
        ASSERT_EQ(s.Opposite.Count(), c.nodes) << c.what;
        EXPECT_EQ(s.Span, s.SpanCopy);
        double along = 0;
        for (int i = 1; i <= c.nodes; ++i) {
            // Nodes are paired by index: each one on the inner face has its partner at the same
            // position in Opposite on the outer face.
            EXPECT_NEAR(Radius(s.Span.Item(i)), 3.0, 1e-6) << c.what;
            EXPECT_NEAR(Radius(s.Opposite.Item(i)), 3.2, 1e-6) << c.what;
            if (i == 1)
                continue;
            const double step = s.Span.Item(i).Distance(s.Span.Item(i - 1));
            along += step;
            // Consecutive nodes: each step is one edge, also across the seam.
            EXPECT_NEAR(step, edge, 1e-6) << c.what;
        }
        EXPECT_LT(along, c.width) << c.what;
    }
}

TEST(OpeningRound, WallsThatCannotTakeAnOpeningSayWhy)
{
    // Forty inner nodes against 41 outer ones cannot be paired one to one, so the wall is refused
    // with a message.
    const RoundEmbedding counts = EmbedInRoundWall(*RingWall(40, 41), {0, 3.1}, 0.85, 0);
    EXPECT_FALSE(counts.Span);
    EXPECT_EQ(counts.Message,
              QStringLiteral("ошибка встраивания: кол-во узлов на обеих сторонах отличается"));

    // The direction in which a one-ring wall is stored decides here: the same arc is refused
    // counter-clockwise and accepted clockwise.
    const RoundEmbedding ccw = EmbedInRoundWall(ArcWall(false), {0, 3.1}, 0.85, 0);
    EXPECT_FALSE(ccw.Span);
    EXPECT_EQ(ccw.Message, QStringLiteral("ошибка встраивания: объект не по часовой"));

    const RoundEmbedding cw = EmbedInRoundWall(ArcWall(true), {0, 3.1}, 0.85, 2);
    ASSERT_TRUE(cw.Span);
    EXPECT_TRUE(cw.Message.isEmpty());
    for (int i = 1; i <= cw.Span->Span.Count(); ++i) {
        // The span lies on one face, its partners on the other.
        EXPECT_NEAR(std::abs(Radius(cw.Span->Span.Item(i)) - Radius(cw.Span->Opposite.Item(i))),
                    0.2, 1e-6);
    }
    // Near the arc's end there is no room for a centred door.
    EXPECT_FALSE(EmbedInRoundWall(ArcWall(true), {3.1, 0.05}, 0.85, 2).Span);
    // Three rings: not a round wall the openings know.
    GeoRegion three = *RingWall();
    // The third ring lies far from the click and does not touch the wall, so the number of rings
    // alone is what rules it out.
    three.AddPart(Rect(10, 10, 11, 11).GetPart(1));
    EXPECT_FALSE(EmbedInRoundWall(three, {0, 3.1}, 0.85, 0).Span);
}

TEST(OpeningRound, SymbolsOnASpan)
{
    const auto wall = RingWall();
    // A centred opening of this width has three nodes on each face, as in the table of spans
    // above, so the region below has 2 * 3 + 1 = 7 nodes.
    const RoundEmbedding e = EmbedInRoundWall(*wall, {0, 3.1}, 0.85, 2);
    ASSERT_TRUE(e.Span);
    const RoundSpan& s = *e.Span;
    const int n = s.Span.Count();

    const auto region = RoundOpeningRegion(s);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->PartCount(), 1);
    EXPECT_EQ(region->GetPart(1).Count(), 2 * n + 1) << "closed by the engine";

    // The counts differ from those of straight walls: kind 3 has 2 rings here instead of 4, and
    // kind 4 has 3 instead of 5. Kinds 5 and 6 give the bare outline and not a group of four.
    const struct {
        int kind;
        int rings;
    } doors[] = {{1, 2}, {3, 2}, {0, 3}, {4, 3}, {5, 1}, {6, 1}};
    for (const auto& c : doors)
        EXPECT_EQ(RoundDoorSymbol(s, c.kind)->PartCount(), c.rings) << "door " << c.kind;
    // The swing door's line juts 0.15 out of both faces at the middle pair.
    const auto swing = RoundDoorSymbol(s, 1);
    // Nodes 1 and 4 are the two tips of the line, at radius 2.85 inside the ring and 3.35 outside
    // it.
    const Points line = static_cast<const GeoRegion&>(*swing).GetPart(2);
    EXPECT_NEAR(Radius(line.Item(1)), 3.0 - 0.15, 1e-6);
    EXPECT_NEAR(Radius(line.Item(4)), 3.2 + 0.15, 1e-6);

    const struct {
        int kind;
        int rings;
    } windows[] = {{0, 1}, {1, 2}, {2, 3}, {10, 2}};
    for (const auto& c : windows)
        EXPECT_EQ(RoundWindowSymbol(s, c.kind)->PartCount(), c.rings) << "window " << c.kind;
    // The double window's inner lines at a third of the depth from each face.
    const auto twice = RoundWindowSymbol(s, 2);
    // The last node of the second ring belongs to the line nearer to the outer face: 3.2 - 0.2 / 3
    // is about 3.133.
    const Points middle = static_cast<const GeoRegion&>(*twice).GetPart(2);
    EXPECT_NEAR(Radius(middle.Item(middle.Count())), 3.2 - 0.2 / 3, 1e-6);

    for (int kind : {0, 1, 2, 3}) {
        // Kind 3 has three members on a round wall, where the straight one has four.
        const auto opening = RoundOpeningSymbol(s, kind);
        ASSERT_EQ(opening->GeometryType(), engine::kGeoCompound);
        EXPECT_EQ(opening->PartCount(), 3) << "a niche spans the whole depth too";
    }
    EXPECT_FALSE(RoundDoorSymbol(RoundSpan{}, 1)) << "an empty span draws nothing";
}

// ---------------------------------------------------------------------------------------------
// The wall under a click, on a real project

class WallUnderTest : public test::ProjectFixture {};

TEST_F(WallUnderTest, FirstWallUnderThePointAndItsRoundMark)
{
    // Stores one record. The condition -1>0 matches nothing, so the query opens an empty set that
    // serves only for adding. The fields are set between AddNew and Update, which completes the
    // record. Without a field2 argument that field is not touched, as for the straight walls. The
    // ASSERTs leave only the lambda, so a failed insert shows up again in the lookups below.
    const auto add = [this](const engine::Geometry& g, const char* type, const char* field2) {
        auto rs = Objects()->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs && rs->AddNew(g));
        rs->SetFieldValue(QStringLiteral("type_"), QString::fromLatin1(type));
        if (field2)
            rs->SetFieldValue(QStringLiteral("field2"), QString::fromLatin1(field2));
        ASSERT_TRUE(rs->Update());
    };
    // The order of insertion matters: both straight walls cover (2.1, 0.1), and the lookup must
    // return the one added first. Their widths of 5 and 0.2 tell them apart.
    add(Rect(0, 0, 5, 0.2), "wall", nullptr);
    add(Rect(2, -1, 2.2, 3), "wall", nullptr); // crosses the first
    add(Rect(10, 10, 12, 12), "column", nullptr);
    add(*RingWall(), "wall", "round");

    const auto first = FindWallUnder(*Objects(), {2.1, 0.1});
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->Geometry->Bounds().Width(), 5, 1e-9) << "the first record";
    EXPECT_FALSE(first->Round);
    EXPECT_TRUE(FindWallUnder(*Objects(), {0, 0})) << "the boundary counts";
    // The column does cover this point, so it is the record's type that excludes it. At (7, 7)
    // there is no object at all.
    EXPECT_FALSE(FindWallUnder(*Objects(), {11, 11})) << "columns are no walls";
    EXPECT_FALSE(FindWallUnder(*Objects(), {7, 7}));
    // The point lies between the radii 3 and 3.2. Of the walls stored here, only this one was
    // given "round" in field2, and both of its rings come back with the geometry.
    const auto round = FindWallUnder(*Objects(), {0, 3.1});
    ASSERT_TRUE(round);
    EXPECT_TRUE(round->Round);
    EXPECT_EQ(round->Geometry->PartCount(), 2);
}
