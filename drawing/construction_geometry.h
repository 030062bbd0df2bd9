#pragma once

// Plane geometry of the reference-point constructions, the rotations, the line split and the
// geometry window: pure routines on map coordinates (metres, x east, y north, angles in
// degrees counter-clockwise).

#include "engine/geometry_types.h"

#include <QString>

#include <optional>
#include <vector>

namespace engine {
class GeoLine;
} // namespace engine

namespace drawing {

// A constructed point, or the reason it cannot be built: the text after
// "Невозможно выполнить: ", or with wholeText a refusal shown as it stands.
struct ConstructedPoint {
    std::optional<engine::Point> point;
    QString refusal;
    bool wholeText = false;

    [[nodiscard]] bool Ok() const { return point.has_value(); }
    static ConstructedPoint At(const engine::Point& p) { return {p, {}}; }
    static ConstructedPoint Refused(const QString& reason) { return {std::nullopt, reason}; }
    static ConstructedPoint RefusedWhole(const QString& text) { return {std::nullopt, text, true}; }
};

// "Опорные точки совпадают."
[[nodiscard]] QString SamePointsRefusal();

// 1 when d lies strictly left of a → b, 2 when on the line or right of it.
[[nodiscard]] int ConstructionSide(const engine::Point& a, const engine::Point& b,
                                   const engine::Point& d);

// 502: the point at distance l from a towards d; refused when a and d coincide.
[[nodiscard]] ConstructedPoint PointByDistance(const engine::Point& a, const engine::Point& d,
                                               double l);
// 503: the middle of a and b; refused when they coincide.
[[nodiscard]] ConstructedPoint MiddlePoint(const engine::Point& a, const engine::Point& b);
// 506: l1 along a → b from a, then l2 at right angles towards the side of d.
[[nodiscard]] ConstructedPoint PerpendicularPoint(const engine::Point& a, const engine::Point& b,
                                                  const engine::Point& d, double l1, double l2);
// 507: from station a, the north direction turned by angle towards the side of d, l along it.
[[nodiscard]] engine::Point SurveyPoint(const engine::Point& a, const engine::Point& d,
                                        double angle, double l);
// 508: the direction a → b turned by angle towards the side of d, l along it.
[[nodiscard]] ConstructedPoint PolarPoint(const engine::Point& a, const engine::Point& b,
                                          const engine::Point& d, double angle, double l);
// 504: rays from a and b leaving the base line by angle1 and angle2 towards the side of d.
[[nodiscard]] ConstructedPoint NotchByAngle(const engine::Point& a, const engine::Point& b,
                                            const engine::Point& d, double angle1, double angle2);

// The crossing points of two circles: none, one (touching, within a small tolerance) or two.
[[nodiscard]] std::vector<engine::Point> CircleIntersections(const engine::Point& c1, double r1,
                                                             const engine::Point& c2, double r2);
// 505: the crossing of the circles r1 about a and r2 about b on the side of d (a single
// touching point whatever its side). The refusals of the linear notch are whole texts.
[[nodiscard]] ConstructedPoint NotchByLine(const engine::Point& a, const engine::Point& b,
                                           const engine::Point& d, double r1, double r2);
[[nodiscard]] QString CirclesMissRefusal();
[[nodiscard]] QString CirclesSideRefusal();

// 914: the direction of a → b counter-clockwise from +X in (−180, 180]; 0 when they coincide.
[[nodiscard]] double SegmentDirection(const engine::Point& a, const engine::Point& b);
// 918: the counter-clockwise angle turning centre → from onto centre → to, or the refusal
// ("Точки совпадают.", "Угол = 0.").
struct RotationAngle {
    std::optional<double> angle;
    QString refusal;
};
[[nodiscard]] RotationAngle RotationBy3Points(const engine::Point& centre,
                                              const engine::Point& from, const engine::Point& to);

// 917: the parts of a line cut at its first vertex equal to the click (both rounded to 0.001,
// halves to even); every part is its own piece. Refused at the first or last point of a part
// and when no vertex matches.
struct LineSplit {
    std::vector<engine::Points> pieces;
    QString refusal;
    [[nodiscard]] bool Ok() const { return refusal.isEmpty(); }
};
[[nodiscard]] LineSplit SplitLineAtVertex(const engine::GeoLine& line, const engine::Point& click);

// 0 undecided, 3 clockwise, 4 counter-clockwise, by the inner angles of the ring.
[[nodiscard]] int TraversalDirectionOfRing(const engine::Points& ring);

} // namespace drawing
