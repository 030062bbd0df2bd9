#pragma once

// The geometric rules of the object operations, apart from records and the map: how a shape
// stands for a region or a line, conversions, the joining of line parts, duplicate equality
// and traversal inversion.

#include "engine/geometry.h"

#include <memory>

namespace annotation {

// The region a closed shape stands for (types 5, 11, 12, 13, 15, 19, 20, 21), curved ones
// with n segments; null for other types.
[[nodiscard]] std::unique_ptr<engine::GeoRegion> RegionOfGeometry(const engine::Geometry& g, int n);
// The polyline an open curve stands for (types 3, 23, 24, 25, 27, 28); null for other types.
[[nodiscard]] std::unique_ptr<engine::GeoLine> LineOfGeometry(const engine::Geometry& g, int n);

// The types that may be fixed as the analysis target.
[[nodiscard]] bool IsTargetEligible(int type);

// The plain line that replaces a closed shape or an open curve (its rings or curve as parts,
// its style kept); null when the type has no line form to take.
[[nodiscard]] engine::GeometryPtr ToLineGeometry(const engine::Geometry& g, int n);
// The plain region that replaces a line or a shape; null when the record stays as it is
// (a type 5 region, no conversion, fewer than 3 usable points).
[[nodiscard]] engine::GeometryPtr ToRegionGeometry(const engine::Geometry& g, int n);

// A coordinate rounded to a multiple of 0.000001, halves to the even multiple.
[[nodiscard]] double RoundMicro(double v);
[[nodiscard]] bool SameEndPoint(const engine::Point& a, const engine::Point& b);
// Merges parts 2… of the line into its first part where their ends meet it, restarting after
// each merge; true when some part was merged.
bool MergeLineParts(engine::GeoLine& line);

// The thin region along a polyline that a region loses when it is cut by it.
[[nodiscard]] std::unique_ptr<engine::GeoRegion> HairlineCutter(const engine::Points& part);

// Duplicate test: same type, part count and bounds, then CompareGeometries.
[[nodiscard]] bool SameShapeKey(const engine::Geometry& a, const engine::Geometry& b);
// Exact equality of two geometries of the same type and part count.
[[nodiscard]] bool CompareGeometries(const engine::Geometry& a, const engine::Geometry& b);

[[nodiscard]] engine::Points Reversed(const engine::Points& points);
// The anchor after a text is turned over: a top anchor (0, 1, 2) goes to bottom centre (7),
// any other to top centre (1).
[[nodiscard]] int FlippedAlign(int align);
// 3 clockwise, 4 counter-clockwise, 0 when it cannot be told.
[[nodiscard]] int PartOrientation(const engine::Points& part);

} // namespace annotation
