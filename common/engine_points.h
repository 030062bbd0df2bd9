#pragma once

#include "common/geometry_kernel.h"

namespace engine {
class Geometry;
class GeoRegion;
class Points;
struct Point;
} // namespace engine

namespace common {

// Bridges between the engine's 1-based point lists and the plain-coordinate kernel.
// Points compare exactly, as stored.

// Point i (1-based) equals its cyclic successor (the last point is compared with the first).
[[nodiscard]] bool IsRepeatedPoint(const engine::Points& points, int i);
// i is the last of n points (n > 1) and equals the first.
[[nodiscard]] bool IsClosingPoint(int i, int n, double x1, double y1, double x2, double y2);
// Copies the points, leaving out repeated and/or closing points.
void ReadGeometryPoints(const engine::Points& points, TDinArrayOfPoints& result, bool skipRepeated,
                        bool skipClosing);
// 0 unknown, 3 clockwise, 4 counter-clockwise.
[[nodiscard]] int PointsOrientation(const engine::Points& points);
// True for a single ring of 4 corners whose opposite sides have equal lengths (at 4 decimals).
// Rounds the first four points to 5 decimals in place once the ring has 4 or 5 points.
[[nodiscard]] bool IsParallelogramRegion(engine::GeoRegion& region);
// The midpoint of the geometry's segment nearest to point (or a region's inner point when the
// point lies in one of its rings); x and y are left as they are when there is no candidate.
void NearestSegmentMidpoint(const engine::Point& point, const engine::Geometry& geometry,
                            double& x, double& y);

} // namespace common
