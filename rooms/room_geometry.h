#pragma once

// Plane geometry of rooms on the re-combined wall layer: the hole a click stands in, the cut
// of islands, columns and excluded interiors, and the internal area contour of a floor.

#include "engine/geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace rooms {

// The area of a ring taken alone as a region.
[[nodiscard]] double RingArea(const engine::Points& ring);

// The index (1-based) of a region's outer ring: the ring of the largest area; of two equal
// rings the second, otherwise the first of equals. 0 for a region without rings.
[[nodiscard]] int OuterRingIndex(const engine::GeoRegion& region);

// The hole of the wall layer a point stands in: the ring and the wall row (0-based) it belongs
// to. Rows of one ring are skipped; of the rings other than a row's outer ring that contain the
// point, the innermost is taken (a closet in a free-standing block inside a hall is the closet,
// not the hall), in the first row that has one.
struct RoomHole {
    engine::Points Ring;
    std::size_t Row = 0;
};
[[nodiscard]] std::optional<RoomHole>
FindRoomHole(const engine::Point& point, const std::vector<const engine::GeoRegion*>& wallRows);

// The ring as a region minus the rings of the wall row that lie inside it (islands), nested
// islands counted once. Null with an engine error when the difference fails.
[[nodiscard]] std::unique_ptr<engine::GeoRegion>
SubtractInnerRings(const engine::Points& ring, const engine::GeoRegion& wallRow);

// The region minus the union of the cut-outs (region-like geometries; others are skipped).
// The region itself when nothing is cut; null with an engine error when an operation fails.
[[nodiscard]] std::unique_ptr<engine::GeoRegion>
SubtractAreas(const engine::GeoRegion& region, const std::vector<const engine::Geometry*>& cutouts);

// The outline of the room around a point: the hole, minus its islands, the columns and the
// interiors marked as excluded. Null when the point stands in no hole.
[[nodiscard]] std::unique_ptr<engine::GeoRegion>
RoomOutlineAt(const engine::Point& point, const std::vector<const engine::GeoRegion*>& wallRows,
              const std::vector<const engine::Geometry*>& columns,
              const std::vector<const engine::Geometry*>& excluded);

// A wall or column stands wholly inside the outer contour of the buildings: a probe 5 cm beyond
// each end of the sides of its outer ring (OuterRingIndex) lies inside the contour.
[[nodiscard]] bool IsInternalWall(const engine::GeoRegion& contour, const engine::GeoRegion& wall);

// The total internal area of a floor: every ring of the wall layer that lies inside another
// (the rooms of each building), filled, united with the walls that stand wholly inside the
// outer contour, the union of the rings that lie inside no other (one per building). Null when
// there is no contour or nothing to unite. errors receives the texts of rings that could not be
// united ("err GeoregionExternal" for an outline, "err GeoregionInternal" for an inner ring).
[[nodiscard]] std::unique_ptr<engine::GeoRegion>
InternalAreaContour(const std::vector<const engine::GeoRegion*>& wallRows,
                    const std::vector<const engine::Geometry*>& walls,
                    std::vector<QString>* errors = nullptr);

} // namespace rooms
