/*
 * Finds the outline of the room around a point and the total internal area of a floor, both from
 * the rings of the wall rows. RoomOutlineAt is a chain: FindRoomHole picks a ring and its row,
 * SubtractInnerRings cuts that row's islands out of it, and SubtractAreas then removes columns and
 * excluded interiors. InternalAreaContour works apart from it: it sorts rings into building
 * outlines and inner rings, and uses IsInternalWall to decide which walls join the result. Ring
 * numbers start at 1, with 0 meaning none, while row numbers start at 0. The functions keep no
 * state between calls and return null when there is no result.
 */
#include "rooms/room_geometry.h"

#include "common/geometry_kernel.h"
#include "engine/engine_error.h"
#include "engine/spatial_operator.h"

#include <QString>

#include <cmath>

namespace rooms {

using engine::GeoRegion;
using engine::Points;

// The sign of the ring area depends on the direction in which the points run. Without the absolute
// value, large rings drawn the other way round would compare as the smallest.
double RingArea(const Points& ring)
{
    return std::fabs(engine::SignedRingArea(ring));
}

int OuterRingIndex(const GeoRegion& region)
{
    const int n = region.PartCount();
    if (n == 0)
        return 0;
    // Two rings are a case of their own because of ties: areas 5 and 5 give ring 2 here, while 5,
    // 5 and 3 in the loop below give ring 1, since a later ring must be strictly larger to win.
    if (n == 2)
        return RingArea(region.GetPart(1)) > RingArea(region.GetPart(2)) ? 1 : 2;
    int best = 1;
    double bestArea = RingArea(region.GetPart(1));
    for (int i = 2; i <= n; ++i) {
        const double area = RingArea(region.GetPart(i));
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

// Works row by row and stops at the first row with a hit, even if a later row has a smaller hole
// round the point. Within a row the smallest containing ring wins: with an outer ring of 100, a
// hall of 60 and a closet of 4, a point in the closet lies in both holes and gets the closet.
std::optional<RoomHole> FindRoomHole(const engine::Point& point,
                                     const std::vector<const GeoRegion*>& wallRows)
{
    for (std::size_t row = 0; row < wallRows.size(); ++row) {
        const GeoRegion* region = wallRows[row];
        if (!region || region->PartCount() <= 1)
            continue;
        const int outer = OuterRingIndex(*region);
        int best = 0;
        double bestArea = 0;
        for (int i = 1; i <= region->PartCount(); ++i) {
            if (i == outer)
                continue;
            const Points ring = region->GetPart(i);
            if (!engine::PointInRing(point, ring))
                continue;
            const double area = RingArea(ring);
            // Since ring numbers start at 1, 0 marks that nothing has been found yet and lets the
            // first hit in whatever its area.
            if (best == 0 || area < bestArea) {
                best = i;
                bestArea = area;
            }
        }
        if (best != 0)
            return RoomHole{region->GetPart(best), row};
    }
    return std::nullopt;
}

namespace {

// Exact comparison is enough, because the ring searched for was read from the same row and has
// identical coordinates. It keeps a ring from being taken as an island in itself.
bool SameRing(const Points& a, const Points& b)
{
    return a == b;
}

} // namespace

// Collects the rings of the row that lie inside the given one, then keeps only the outermost of
// them for the cut.
std::unique_ptr<GeoRegion> SubtractInnerRings(const Points& ring, const GeoRegion& wallRow)
{
    std::vector<Points> collected;
    for (int i = 1; i <= wallRow.PartCount(); ++i) {
        const Points other = wallRow.GetPart(i);
        if (SameRing(other, ring))
            continue;
        if (engine::RingInsideRing(other, ring))
            collected.push_back(other);
    }
    GeoRegion islands;
    for (std::size_t j = 0; j < collected.size(); ++j) {
        // A ring inside another collected ring is already covered by it. For a hall with a block
        // that contains a closet, both rings are collected but only the block's is cut, so the
        // closet does not return to the hall.
        bool nested = false;
        for (std::size_t i = 0; i < collected.size() && !nested; ++i)
            nested = i != j && engine::RingInsideRing(collected[j], collected[i]);
        if (!nested)
            islands.AddPart(collected[j]);
    }
    const GeoRegion room(ring);
    if (islands.PartCount() == 0)
        return std::make_unique<GeoRegion>(room);
    return SubtractAreas(room, {&islands});
}

// Joins the cut-outs first so that a single difference is enough, even where they overlap. Null
// entries and geometries that are not region-like are passed over. With nothing to cut the caller
// gets a copy, so the result is always a separate object it owns.
std::unique_ptr<GeoRegion> SubtractAreas(const GeoRegion& region,
                                         const std::vector<const engine::Geometry*>& cutouts)
{
    engine::RegionUnion united;
    for (const engine::Geometry* g : cutouts) {
        if (g && engine::IsRegionLike(g->GeometryType()))
            united.Add(*g);
    }
    if (united.Count() == 0)
        return std::make_unique<GeoRegion>(region);
    const std::unique_ptr<GeoRegion> cut = united.Result();
    if (!cut)
        return nullptr;
    if (cut->IsEmpty())
        return std::make_unique<GeoRegion>(region);
    engine::GeometryPtr result = engine::SpatialOperator(region).Difference(*cut);
    if (!result)
        return nullptr;
    // This check is what makes the static_cast below valid; a difference of another type ends as
    // an error and a null pointer.
    if (result->GeometryType() != engine::kGeoRegion) {
        return engine::Fail(QStringLiteral("The difference is not a region"),
                            std::unique_ptr<GeoRegion>());
    }
    return std::unique_ptr<GeoRegion>(static_cast<GeoRegion*>(result.release()));
}

// The row number from the hole must be used to fetch the islands, as only that row's rings are
// searched for them. Each cut runs only if the one before it gave a region, so a failure reaches
// the caller as null.
std::unique_ptr<GeoRegion> RoomOutlineAt(const engine::Point& point,
                                         const std::vector<const GeoRegion*>& wallRows,
                                         const std::vector<const engine::Geometry*>& columns,
                                         const std::vector<const engine::Geometry*>& excluded)
{
    const std::optional<RoomHole> hole = FindRoomHole(point, wallRows);
    if (!hole)
        return nullptr;
    std::unique_ptr<GeoRegion> room = SubtractInnerRings(hole->Ring, *wallRows[hole->Row]);
    if (room)
        room = SubtractAreas(*room, columns);
    if (room)
        room = SubtractAreas(*room, excluded);
    return room;
}

namespace {

// The tiny triangle a probe point stands for.
GeoRegion ProbeTriangle(double x, double y)
{
    // The relation test compares regions, so the point becomes a right triangle with legs of
    // 0.0001, extending right and up from it.
    return GeoRegion(Points{{x, y}, {x + 0.0001, y}, {x + 0.0001, y + 0.0001}});
}

} // namespace

bool IsInternalWall(const GeoRegion& contour, const GeoRegion& wall)
{
    if (wall.PartCount() < 1)
        return false;
    // The wall's outer boundary: a round wall drawn outward from its axis stores its inner
    // circle first, and probes along that circle stay inside any contour round the wall.
    const Points ring = wall.GetPart(OuterRingIndex(wall));
    const engine::SpatialRelation relation(contour);
    const int m = ring.Count();
    // Each pass lengthens one side beyond both its ends. A side from (0, 0) to (4, 0) is probed at
    // (-0.05, 0) and (4.05, 0), so a wall that ends at the contour has a probe outside and is
    // rejected. One failed probe settles the answer.
    for (int k = 1; k <= m - 2; ++k) {
        const engine::Point& a = ring.Item(k);
        const engine::Point& b = ring.Item(k + 1);
        double x1 = a.X;
        double y1 = a.Y;
        common::PointAlongLine(1, x1, y1, a.X, a.Y, b.X, b.Y, a.X, a.Y, 0.05);
        double x2 = b.X;
        double y2 = b.Y;
        common::PointAlongLine(2, x2, y2, a.X, a.Y, b.X, b.Y, b.X, b.Y, 0.05);
        if (!relation.Relation3(ProbeTriangle(x1, y1)) ||
            !relation.Relation3(ProbeTriangle(x2, y2)))
            return false;
    }
    return true;
}

namespace {

// Area and bounds are stored with the ring so that the pairwise comparison can discard most pairs
// before the costly relation test.
struct ContourRing {
    GeoRegion region; // the ring alone
    double area = 0;
    engine::Rect bounds;
};

// Touching or equal edges count as enclosed, so two identical rings pass on to the exact test.
bool Encloses(const engine::Rect& outer, const engine::Rect& inner)
{
    return outer.Left <= inner.Left && outer.Right >= inner.Right && outer.Bottom <= inner.Bottom &&
           outer.Top >= inner.Top;
}

} // namespace

std::unique_ptr<GeoRegion> InternalAreaContour(const std::vector<const GeoRegion*>& wallRows,
                                               const std::vector<const engine::Geometry*>& walls,
                                               std::vector<QString>* errors)
{
    std::vector<ContourRing> rings;
    for (const GeoRegion* row : wallRows) {
        if (!row)
            continue;
        for (int i = 1; i <= row->PartCount(); ++i) {
            const Points points = row->GetPart(i);
            if (points.Count() < 3)
                continue;
            GeoRegion region(points);
            // The bounds must be taken before the region is moved into the list on the next line.
            const engine::Rect bounds = region.Bounds();
            rings.push_back({std::move(region), RingArea(points), bounds});
        }
    }

    // A ring inside no other ring is the outline of a building: a floor may hold several. The
    // rings inside one are its rooms and the islands in them.
    // The same outline in two rows (the layer's rows by kind repeat parts) encloses neither.
    std::vector<bool> outer(rings.size(), true);
    // Compares each ring with the others until one is found to contain it. A smaller ring cannot
    // contain a larger one, so area and bounds are tested first. The relation is then tested both
    // ways, as identical rings contain each other and must not disqualify one another. Areas of
    // 100, 20 and 20, the last two being the same room, give one outline and two inner rings.
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const GeoRegion& inner = rings[i].region;
        for (std::size_t j = 0; j < rings.size() && outer[i]; ++j) {
            if (j == i || rings[j].area < rings[i].area ||
                !Encloses(rings[j].bounds, rings[i].bounds))
                continue;
            const GeoRegion& other = rings[j].region;
            if (engine::SpatialRelation(other).Relation3(inner) &&
                !engine::SpatialRelation(inner).Relation3(other))
                outer[i] = false;
        }
    }
    engine::RegionUnion outlines;
    // Add runs for every outline whether or not errors was passed; the pointer is tested last and
    // only decides if the text is recorded. A ring that fails is left out and the work goes on.
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (outer[i] && !outlines.Add(rings[i].region) && errors)
            errors->push_back(QStringLiteral("err GeoregionExternal"));
    const std::unique_ptr<GeoRegion> contour = outlines.Count() > 0 ? outlines.Result() : nullptr;
    if (!contour || contour->IsEmpty())
        return nullptr;

    engine::RegionUnion result;
    // Each inner ring goes in as a filled region of its own, so an island within a room does not
    // leave a gap in the total.
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (!outer[i] && !result.Add(rings[i].region) && errors)
            errors->push_back(QStringLiteral("err GeoregionInternal"));
    for (const engine::Geometry* wall : walls) {
        // Only true regions pass, which the cast below depends on. Walls drawn as lines or
        // rectangles are ignored.
        if (!wall || wall->GeometryType() != engine::kGeoRegion)
            continue;
        const auto& region = static_cast<const GeoRegion&>(*wall);
        if (region.PartCount() >= 1 && IsInternalWall(*contour, region))
            result.Add(region);
    }
    if (result.Count() == 0)
        return nullptr;
    std::unique_ptr<GeoRegion> united = result.Result();
    // An empty union is turned into null so that callers have one "no area" case to test.
    if (united && united->IsEmpty())
        return nullptr;
    return united;
}

} // namespace rooms
