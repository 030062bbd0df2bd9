#pragma once

// Plane constructions of the drawing tools: the constrained next vertex, the closing corner of
// an orthogonal outline, the arc through its chord and bulge, and the shapes built from typed
// sizes. Map units are metres; angles are degrees counter-clockwise from +X.

#include "engine/geometry_types.h"

#include <QString>

#include <memory>
#include <optional>

namespace engine {
class GeoArc;
} // namespace engine

namespace drawing {

// Direction of a→b in [0, 360); 0 for equal points.
[[nodiscard]] double DirectionDegrees(const engine::Point& a, const engine::Point& b);

// The cursor c snapped to a horizontal or vertical segment from v: horizontal when the
// direction lies within 45° of the X axis (the diagonals included), vertical otherwise.
[[nodiscard]] engine::Point SnapToAxis(const engine::Point& v, const engine::Point& c);

// The point of the line through q2 at right angles to q1→q2 nearest to r; empty when q1 and
// q2 coincide (the side has no direction).
[[nodiscard]] std::optional<engine::Point>
PerpFoot(const engine::Point& q1, const engine::Point& q2, const engine::Point& r);

// The next vertex of an orthogonal outline for the cursor: the cursor itself for the second
// vertex (snapped when snap is set), the perpendicular foot from the third on. Empty when the
// last side has no length, so that no direction can be taken from it.
[[nodiscard]] std::optional<engine::Point> OrthoNextVertex(const engine::Points& vertices,
                                                           const engine::Point& cursor, bool snap);

// The closed ring of an orthogonal outline: the vertices and the corner level with the last
// vertex on the perpendicular through the first one (left out when it falls on the first or
// the last vertex), repeated points dropped. Empty when fewer than three vertices, a first
// side without length, or no area is left.
[[nodiscard]] std::optional<engine::Points> OrthoClosingRing(const engine::Points& vertices);

// The point at distance length from v along +X turned about v by angle degrees.
[[nodiscard]] engine::Point TypedVertex(const engine::Point& v, double length, double angle);

// The middle of the arc over the chord p1–p2 for the bulge point r: the point of the chord's
// perpendicular bisector nearest to r. Empty for a chord without length or a bulge of zero
// height (r on the chord's line), where no arc exists.
[[nodiscard]] std::optional<engine::Point>
ArcMiddle(const engine::Point& p1, const engine::Point& p2, const engine::Point& r);
// The arc p1, its middle for r, p2; null where ArcMiddle is empty.
[[nodiscard]] std::unique_ptr<engine::GeoArc>
ArcThrough(const engine::Point& p1, const engine::Point& p2, const engine::Point& r);

// The ring a, c1, c3, c2 of the rectangle of the typed height h (vertically) and width w
// (horizontally) from a, laid out towards b (negative sizes away from it). Empty for a zero
// size or when b is level with a on the axis a side needs.
[[nodiscard]] std::optional<engine::Points>
TypedRectangle(const engine::Point& a, const engine::Point& b, double h, double w);

struct Circle {
    engine::Point centre;
    double radius = 0.0;
};
// The circle whose diameter of length d runs from a towards b; empty for d ≤ 0 or a = b.
[[nodiscard]] std::optional<Circle> CircleBySide(const engine::Point& a, const engine::Point& b,
                                                 double d);

// The two points of a direction or leader of length l from a at angle degrees.
[[nodiscard]] engine::Points DirectionLine(const engine::Point& a, double length, double angle);

// The fixed text size of the ruler label for the STYLE_RULER_SIZE setting.
[[nodiscard]] int RulerTextSize(const QString& sizeName);

} // namespace drawing
