/*
 * Turns cursor positions and typed sizes into the points of right-angled outlines, arcs,
 * rectangles, circles and direction lines. The right-angle and arc functions rest on PerpFoot,
 * which projects a point onto a perpendicular, while typed lengths and angles go through
 * TypedVertex. Degenerate input mostly comes back as nullopt or a null pointer, so callers must
 * test the result before using it. No state is kept between calls, and point lists are indexed
 * from 1.
 */
#include "drawing/drawing_geometry.h"

#include "common/geometry_kernel.h"
#include "engine/geometrist.h"
#include "engine/geometry_shapes.h"

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

using engine::Point;
using engine::Points;

// Coordinates closer than this are one point (a tenth of a millimetre is far below what a
// survey plan shows).
constexpr double kSamePoint = 1e-9;

// Tests each axis separately, so two points can match while slightly more than kSamePoint apart
// diagonally.
bool Same(const Point& a, const Point& b)
{
    return std::abs(a.X - b.X) <= kSamePoint && std::abs(a.Y - b.Y) <= kSamePoint;
}

// Shoelace sum over a ring whose last point joins the first implicitly. The sign follows the
// winding, so a size test needs the absolute value.
double TwiceArea(const Points& ring)
{
    double s = 0.0;
    const int n = ring.Count();
    for (int i = 1; i <= n; ++i) {
        const Point& a = ring.Item(i);
        const Point& b = ring.Item(i == n ? 1 : i + 1);
        s += a.X * b.Y - b.X * a.Y;
    }
    return s;
}

} // namespace

double DirectionDegrees(const Point& a, const Point& b)
{
    if (Same(a, b))
        return 0.0;
    return common::AngleBetween(a.X, a.Y, a.X + 10, a.Y, b.X, b.Y);
}

Point SnapToAxis(const Point& v, const Point& c)
{
    // Horizontal within 45° of the X axis, diagonals included. The legs are compared with a
    // relative tolerance, so that a diagonal between points off the origin, whose legs round
    // apart in the last digit, still counts as one.
    constexpr double kDiagonal = 1e-9;
    const double dx = std::abs(c.X - v.X);
    const double dy = std::abs(c.Y - v.Y);
    const bool horizontal = dy - dx <= kDiagonal * std::max(dx, dy);
    return horizontal ? Point{c.X, v.Y} : Point{v.X, c.Y};
}

// Projects r onto the line through q2 at right angles to q1-q2. With q1 (0,0), q2 (10,0) and r
// (12,5), the unit normal is (0,1), t is 5 and the result is (10,5).
std::optional<Point> PerpFoot(const Point& q1, const Point& q2, const Point& r)
{
    const double dx = q2.X - q1.X;
    const double dy = q2.Y - q1.Y;
    const double len = std::hypot(dx, dy);
    if (len <= kSamePoint)
        return std::nullopt;
    const double nx = -dy / len;
    const double ny = dx / len;
    const double t = (r.X - q2.X) * nx + (r.Y - q2.Y) * ny;
    return Point{q2.X + t * nx, q2.Y + t * ny};
}

// Snap matters only for the second vertex; from the third on, the right angle to the last side is
// forced.
std::optional<Point> OrthoNextVertex(const Points& vertices, const Point& cursor, bool snap)
{
    const int n = vertices.Count();
    if (n == 0)
        return cursor;
    if (n == 1)
        return snap ? SnapToAxis(vertices.Item(1), cursor) : cursor;
    return PerpFoot(vertices.Item(n - 1), vertices.Item(n), cursor);
}

std::optional<Points> OrthoClosingRing(const Points& vertices)
{
    const int n = vertices.Count();
    if (n < 3)
        return std::nullopt;
    const Point& p1 = vertices.Item(1);
    const Point& pn = vertices.Item(n);
    // Squares the angle at the first vertex: (0,0), (10,0), (10,5) gives the corner (0,5).
    const std::optional<Point> corner = PerpFoot(vertices.Item(2), p1, pn);
    if (!corner)
        return std::nullopt;
    Points ring;
    const auto add = [&ring](const Point& p) {
        if (ring.IsEmpty() || !Same(ring.Item(ring.Count()), p))
            ring.Add(p);
    };
    for (const Point& p : vertices.Data())
        add(p);
    // The corner closes the last side back to the first one; on either end it is not needed.
    if (!Same(*corner, p1) && !Same(*corner, pn))
        add(*corner);
    // add compares neighbours only, so a last point equal to the first is dropped here.
    if (ring.Count() > 1 && Same(ring.Item(ring.Count()), ring.Item(1)))
        ring.RemoveAt(ring.Count());
    if (ring.Count() < 3 || std::abs(TwiceArea(ring)) <= kSamePoint)
        return std::nullopt;
    return ring;
}

Point TypedVertex(const Point& v, double length, double angle)
{
    double x = v.X + length;
    double y = v.Y;
    if (angle != 0.0)
        common::RotatePoint(x, y, v.X, v.Y, angle, v.X + length, v.Y);
    return {x, y};
}

std::optional<Point> ArcMiddle(const Point& p1, const Point& p2, const Point& r)
{
    if (Same(p1, p2))
        return std::nullopt;
    const Point m{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
    // The midpoint is passed as the second point, so the foot lies on the chord's perpendicular
    // bisector. For (0,0), (10,0) and r (7,3) it is (5,3); a foot on the midpoint would mean no
    // bulge, hence no arc.
    const std::optional<Point> h = PerpFoot(p1, m, r);
    if (!h || Same(*h, m))
        return std::nullopt;
    return h;
}

std::unique_ptr<engine::GeoArc> ArcThrough(const Point& p1, const Point& p2, const Point& r)
{
    const std::optional<Point> h = ArcMiddle(p1, p2, r);
    if (!h)
        return nullptr;
    auto arc = std::make_unique<engine::GeoArc>();
    if (!arc->MakeBy3Points(p1, *h, p2))
        return nullptr;
    return arc;
}

// b only picks the side of a on each axis; h and w set the size. Corners run a, vertical
// neighbour, opposite, horizontal neighbour.
std::optional<Points> TypedRectangle(const Point& a, const Point& b, double h, double w)
{
    if (h == 0.0 || w == 0.0)
        return std::nullopt;
    using G = engine::Geometrist;
    const std::optional<Point> c1 = G::PointAtDistance(a, {a.X, b.Y}, h);
    const std::optional<Point> c2 = G::PointAtDistance(a, {b.X, a.Y}, w);
    if (!c1 || !c2)
        return std::nullopt;
    const std::optional<Point> c3 = G::PointAtDistance(*c1, {b.X, c1->Y}, w);
    if (!c3)
        return std::nullopt;
    return Points{a, *c1, *c3, *c2};
}

std::optional<Circle> CircleBySide(const Point& a, const Point& b, double d)
{
    // The negated comparison also rejects NaN.
    if (!(d > 0.0) || Same(a, b))
        return std::nullopt;
    double ex = a.X;
    double ey = a.Y;
    common::PointAlongLine(2, ex, ey, a.X, a.Y, b.X, b.Y, a.X, a.Y, d);
    // a and the computed end are opposite ends of a diameter, so the centre is halfway between
    // them.
    return Circle{{(a.X + ex) / 2, (a.Y + ey) / 2}, d / 2};
}

Points DirectionLine(const Point& a, double length, double angle)
{
    return Points{a, TypedVertex(a, length, angle)};
}

int RulerTextSize(const QString& sizeName)
{
    if (sizeName == QString::fromUtf8("Стандартный") || sizeName == QString::fromUtf8("Средний"))
        return 46;
    if (sizeName == QString::fromUtf8("Крупный"))
        return 57;
    // Any other name, including an empty one, falls through to this size.
    return 35;
}

} // namespace drawing
