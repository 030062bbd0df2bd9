/*
 * Plane constructions worked out from cross and dot products of coordinate differences, with no
 * state kept between calls. The constructing methods reject degenerate input before they divide,
 * set the engine error and return an empty result. The point-on-line test is the exception: it
 * answers false and sets no error. The perpendicular line is built on the perpendicular foot, so
 * its failure and error text come from there.
 */
#include "engine/geometrist.h"

#include "engine/engine_error.h"
#include "engine/geometry_shapes.h"

#include <cmath>

namespace engine {

namespace {

bool Finite(const Point& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

} // namespace

std::unique_ptr<GeoLine> Geometrist::ParallelLine(const GeoLine& line, double d)
{
    const Points moved = OffsetPolyline(line.GetPart(1), d);
    if (moved.IsEmpty())
        return Fail(QStringLiteral("A parallel line needs a line with length"),
                    std::unique_ptr<GeoLine>{});
    auto out = std::make_unique<GeoLine>(moved);
    if (const Style* s = line.GetStyle())
        out->SetStyle(*s);
    return out;
}

std::optional<Point> Geometrist::PointAtDistance(const Point& from, const Point& toward, double d)
{
    const double len = from.Distance(toward);
    // Written as !(len > 0) so that a NaN length is refused along with zero.
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(d)) {
        EngineError().Set(QStringLiteral("The points coincide: no direction"));
        return std::nullopt;
    }
    // From (0,0) toward (3,4), len is 5: d = 10 gives (6,8) and d = -5 gives (-3,-4).
    return Point{from.X + (toward.X - from.X) * d / len, from.Y + (toward.Y - from.Y) * d / len};
}

std::optional<Point> Geometrist::LineIntersection(const Point& a1, const Point& a2, const Point& b1,
                                                  const Point& b2, bool infinite)
{
    const double rx = a2.X - a1.X, ry = a2.Y - a1.Y;
    const double sx = b2.X - b1.X, sy = b2.Y - b1.Y;
    const double denom = rx * sy - ry * sx;
    const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
    // denom / scale is the sine of the angle between the lines, so the limit does not depend on
    // how long they are.
    if (!std::isfinite(denom) || std::abs(denom) <= 1e-14 * scale || scale == 0) {
        EngineError().Set(QStringLiteral("The lines are parallel"));
        return std::nullopt;
    }
    const double wx = b1.X - a1.X, wy = b1.Y - a1.Y;
    // For (0,0)-(4,0) and (1,-1)-(1,1), denom is 8, t is 0.25 and u is 0.5, giving (1,0).
    const double t = (wx * sy - wy * sx) / denom;
    const double u = (wx * ry - wy * rx) / denom;
    if (!infinite) {
        constexpr double eps = 1e-12;
        if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) {
            EngineError().Set(QStringLiteral("The segments do not cross"));
            return std::nullopt;
        }
    }
    return Point{a1.X + rx * t, a1.Y + ry * t};
}

std::unique_ptr<GeoLine> Geometrist::Operation3(const Point& p, const Point& a, const Point& b)
{
    const std::optional<Point> foot = Operation6(p, a, b);
    if (!foot)
        return nullptr;
    // Left normal of a->b, |ab| long.
    const Point tip{foot->X - (b.Y - a.Y), foot->Y + (b.X - a.X)};
    return std::make_unique<GeoLine>(Points{*foot, tip});
}

std::optional<Point> Geometrist::Operation6(const Point& c, const Point& a, const Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // A non-finite a or b makes len2 non-finite, so only c needs its own test.
    if (!(len2 > 0) || !std::isfinite(len2) || !Finite(c)) {
        EngineError().Set(QStringLiteral("The line has no direction"));
        return std::nullopt;
    }
    // t is not clamped: the foot may lie beyond a or b.
    const double t = ((c.X - a.X) * dx + (c.Y - a.Y) * dy) / len2;
    return Point{a.X + dx * t, a.Y + dy * t};
}

bool Geometrist::Operation8(const Point& p, const Point& a, const Point& b, bool infinite)
{
    if (!Finite(p) || !Finite(a) || !Finite(b))
        return false;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return p.Distance(a) <= kOnLineTolerance;
    const double off = std::abs((p.X - a.X) * dy - (p.Y - a.Y) * dx) / len;
    if (off > kOnLineTolerance)
        return false;
    if (infinite)
        return true;
    // Distance along a->b in map units, so both ends get the same tolerance as the sideways test.
    const double along = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len;
    return along >= -kOnLineTolerance && along <= len + kOnLineTolerance;
}

} // namespace engine
