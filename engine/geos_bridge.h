#pragma once

// Conversion between engine geometries and GEOS, used only inside the spatial operations.
// Not part of the engine's surface: callers use engine/spatial_operator.h.

#include "engine/geometry.h"

#include <geos_c.h>

#include <memory>
#include <vector>

namespace engine::geos {

// One GEOS context per thread; GEOS errors are kept for the engine error text.
GEOSContextHandle_t Context();
// The last GEOS error message of this thread, cleared by the next conversion.
QString LastMessage();

struct Deleter {
    void operator()(GEOSGeometry* g) const;
};
using Ptr = std::unique_ptr<GEOSGeometry, Deleter>;

struct PreparedDeleter {
    void operator()(const GEOSPreparedGeometry* g) const;
};
using PreparedPtr = std::unique_ptr<const GEOSPreparedGeometry, PreparedDeleter>;

// 0 points, 1 lines and line-like shapes, 2 regions, region-like shapes and texts (their
// boxes); -1 for groups and unknown types, which convert member by member.
int Dimension(const Geometry& g);

// A GEOS geometry for g, curved shapes approximated with n segments. Regions become polygons
// by ring nesting (even depth outer boundary, odd depth hole), rings of fewer than three
// distinct points are dropped, and an invalid result (self-intersecting rings, overlapping
// outer rings) is made valid with outer rings united and holes subtracted. Null with an
// engine error for non-finite coordinates, groups and unknown types.
Ptr ToGeos(const Geometry& g, int n);
Ptr RegionToGeos(const std::vector<Points>& rings);
// Rings in overlay form (GeoRegion::OverlayForm), taken as they are.
Ptr OverlayRegionToGeos(const std::vector<Points>& rings);

// Results back: the polygonal part as one region (each polygon's outer ring, counter-clockwise,
// followed by its holes, clockwise), the linear part as one line, the point part as points.
std::unique_ptr<GeoRegion> ToRegion(const GEOSGeometry* g);
std::unique_ptr<GeoLine> ToLine(const GEOSGeometry* g);
std::vector<Point> ToPoints(const GEOSGeometry* g);

// Sets the engine error from the last GEOS message and returns null.
std::nullptr_t Failed(const QString& what);

} // namespace engine::geos
