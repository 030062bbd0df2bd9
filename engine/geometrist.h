#pragma once

#include "engine/geometry.h"

#include <memory>
#include <optional>

namespace engine {

// Plane constructions on points and lines. The left side of a directed line p1->p2 is the side
// to which it turns counter-clockwise. Failing members return nothing and leave the engine
// error.
class Geometrist {
public:
    // Tolerance of the point-on-line test, in map units.
    static constexpr double kOnLineTolerance = 1e-6;

    // The line parallel to part 1 of line at distance d: left of its direction for d > 0, right
    // for d < 0. Part 1 of the result holds the moved points in the order of the original
    // (two points for a two-point line; a polyline is offset with mitred corners). Null when
    // part 1 has no length.
    static std::unique_ptr<GeoLine> ParallelLine(const GeoLine& line, double d);
    // The point at signed distance d from `from` toward `toward` (beyond it when d is larger
    // than their distance, behind `from` when d < 0). Empty when the points coincide.
    static std::optional<Point> PointAtDistance(const Point& from, const Point& toward, double d);
    // The crossing of lines a1-a2 and b1-b2: of the infinite lines when infinite is true,
    // else of the two segments (ends included). Empty when parallel or when segments miss.
    static std::optional<Point> LineIntersection(const Point& a1, const Point& a2, const Point& b1,
                                                 const Point& b2, bool infinite);
    // A two-point line from the foot of the perpendicular from p onto line a-b, |ab| long
    // along the left normal of a->b. Null when a and b coincide.
    static std::unique_ptr<GeoLine> Operation3(const Point& p, const Point& a, const Point& b);
    // The foot of the perpendicular from c onto the line a-b. Empty when a and b coincide.
    static std::optional<Point> Operation6(const Point& c, const Point& a, const Point& b);
    // True when p lies on the segment a-b (infinite false) or on the infinite line through
    // them (true), within kOnLineTolerance. For a = b: true when p is that point.
    static bool Operation8(const Point& p, const Point& a, const Point& b, bool infinite);
};

} // namespace engine
