/*
 * Computes outlines, measures and affine maps for the parametric shapes. Closed shapes produce one
 * ring through Outline and open curves produce Polylines; the base classes derive bounds, lengths
 * and conversions from these, and a shape with a closed formula overrides them. Transform changes
 * a shape in place and keeps its type, while Transformed may return a region, line or ellipse when
 * the map would break the form. Stored angles are in degrees and are turned into radians for the
 * trigonometry. The Make functions check their input first, so a failure leaves the shape
 * unchanged.
 */
#include "engine/geometry_shapes.h"

#include "engine/engine_error.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace engine {

namespace {

constexpr double kPi = std::numbers::pi;
// Multiplying by this turns degrees into radians, dividing turns radians into degrees.
constexpr double kRad = kPi / 180.0;
// Segments behind bounds, areas and lengths that have no closed formula.
constexpr int kFineSegments = 360;

bool Finite(const Point& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

Rect BoundsOf(const Points& pts)
{
    Rect r = Rect::Empty();
    for (const Point& p : pts.Data())
        r.Unite(p);
    return r;
}

double PolylineLength(const Points& pts)
{
    // The loop starts at the second point, so an empty list or a single point has length 0.
    double len = 0.0;
    const auto& d = pts.Data();
    for (std::size_t i = 1; i < d.size(); ++i)
        len += d[i - 1].Distance(d[i]);
    return len;
}

Points Closed(std::vector<Point> pts)
{
    // The first point is added only when the ring is still open, so a closed ring gets no doubled
    // end; an empty list stays empty.
    if (!pts.empty() && !(pts.front() == pts.back()))
        pts.push_back(pts.front());
    return Points(std::move(pts));
}

// Drops only neighbours that are exactly equal: A, A, B, A becomes A, B, A. Callers rely on this
// to avoid segments of zero length.
std::vector<Point> WithoutRepeats(const std::vector<Point>& pts)
{
    std::vector<Point> out;
    for (const Point& p : pts)
        if (out.empty() || !(out.back() == p))
            out.push_back(p);
    return out;
}

Point Polar(const Point& c, double r, double angleRad)
{
    return {c.X + r * std::cos(angleRad), c.Y + r * std::sin(angleRad)};
}

// Angle in [0, 2 pi).
double Wrap2Pi(double a)
{
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

double AngleDeg(const Point& v)
{
    return std::atan2(v.Y, v.X) / kRad;
}

// True when the counter-clockwise sweep of `sweep` radians from `start` passes `angle`.
bool InSweep(double start, double sweep, double angle)
{
    // The difference is wrapped first, so a sweep across the zero direction works: from 350
    // degrees with a sweep of 20, the angle 0 lies 10 degrees on and is inside. The sweep must not
    // be negative.
    return Wrap2Pi(angle - start) <= sweep;
}

// Bounds of an arc of a circle: the end points and every axis extreme the arc passes.
void UniteArc(Rect& r, const Point& c, double radius, double start, double sweep)
{
    r.Unite(Polar(c, radius, start));
    r.Unite(Polar(c, radius, start + sweep));
    // A circle reaches its extremes at 0, 90, 180 and 270 degrees. An arc from 45 to 135 degrees
    // passes only 90, so just the top of the circle is added to its two ends.
    for (int k = 0; k < 4; ++k)
        if (InSweep(start, sweep, k * kPi / 2))
            r.Unite(Polar(c, radius, k * kPi / 2));
}

// Semi-axes and turn of the ellipse c + E (cos t, sin t), from the singular values of E.
struct EllipseForm {
    double A = 0.0;
    double B = 0.0;
    double AngleDeg = 0.0;
};

// Splits the matrix into a rotation part (ep, h) and a reflection part (f, g). Their lengths q and
// r give the singular values q + r and |q - r|, which are the semi-axes, and half the sum of their
// directions is the turn. For diag(2, 5), q is 3.5 and r is 1.5, so the axes are 5 and 2 at 90
// degrees, which the swap below turns into 2 and 5 at 0.
EllipseForm EllipseOf(double e00, double e01, double e10, double e11)
{
    const double ep = (e00 + e11) / 2, f = (e00 - e11) / 2;
    const double g = (e10 + e01) / 2, h = (e10 - e01) / 2;
    const double q = std::hypot(ep, h), r = std::hypot(f, g);
    const double phi = (std::atan2(h, ep) + std::atan2(g, f)) / 2;
    // For a map that reflects, q - r is negative; the absolute value keeps the semi-axis a length.
    EllipseForm form{q + r, std::abs(q - r), phi / kRad};
    // Keep the turn in [0, 90): a quarter turn is the same ellipse with its axes swapped,
    // so an axis-parallel ellipse stays axis-parallel.
    form.AngleDeg = std::fmod(form.AngleDeg, 180.0);
    if (form.AngleDeg < 0)
        form.AngleDeg += 180.0;
    constexpr double snap = 1e-9;
    if (form.AngleDeg >= 90.0 - snap) {
        std::swap(form.A, form.B);
        form.AngleDeg -= 90.0;
    }
    if (std::abs(form.AngleDeg) < snap || std::abs(form.AngleDeg - 90.0) < snap)
        form.AngleDeg = 0.0;
    return form;
}

// Uses only the linear part of the map. The shift does not affect axes or turn, so callers move
// the centre themselves.
EllipseForm TransformEllipse(const Affine& t, double a, double b, double angleDeg)
{
    const double c = std::cos(angleDeg * kRad), s = std::sin(angleDeg * kRad);
    // E = M R(angle) diag(a, b)
    const double r00 = c * a, r01 = -s * b, r10 = s * a, r11 = c * b;
    return EllipseOf(t.A * r00 + t.B * r10, t.A * r01 + t.B * r11, t.C * r00 + t.D * r10,
                     t.C * r01 + t.D * r11);
}

// tRad is the ellipse parameter, not the direction seen from the centre: the point is scaled along
// the axes first and turned afterwards. With a = 4, b = 2, a turn of 90 degrees and t = 90
// degrees, the local point (0, 2) lands at (-2, 0) from the centre.
Point EllipsePoint(const Point& c, double a, double b, double angleDeg, double tRad)
{
    const double ca = std::cos(angleDeg * kRad), sa = std::sin(angleDeg * kRad);
    const double x = a * std::cos(tRad), y = b * std::sin(tRad);
    return {c.X + ca * x - sa * y, c.Y + sa * x + ca * y};
}

// Uniform Catmull-Rom spline through the points: every point lies on the curve exactly.
std::vector<Point> CatmullRom(const std::vector<Point>& input, bool closed, int n)
{
    std::vector<Point> pts = WithoutRepeats(input);
    // The spans of a closed curve wrap round by index, so a repeated closing point would add a
    // span of zero length.
    if (closed && pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    const std::size_t m = pts.size();
    // Fewer than three points define no curve. An open input comes back as it is, and a closed
    // pair A, B becomes A, B, A.
    if (m < 3) {
        if (closed && m > 0)
            pts.push_back(pts.front());
        return pts;
    }
    const std::size_t spans = closed ? m : m - 1;
    // Rounds up, so the curve gets at least n segments in total. Four open points with n = 10 have
    // 3 spans of 4 segments each, which makes 12 segments and 13 points.
    const int per = std::max<int>(1, static_cast<int>((n + spans - 1) / spans));
    // Neighbours beyond the ends: a closed curve wraps, so index -1 is the last point, while an
    // open one repeats its end point. Adding m before the second remainder keeps a negative index
    // in range.
    auto at = [&](long i) -> const Point& {
        if (closed)
            return pts[static_cast<std::size_t>((i % static_cast<long>(m) + m) % m)];
        return pts[static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(m) - 1))];
    };
    std::vector<Point> out;
    for (std::size_t i = 0; i < spans; ++i) {
        const long k = static_cast<long>(i);
        const Point& p0 = at(k - 1);
        const Point& p1 = at(k);
        const Point& p2 = at(k + 1);
        const Point& p3 = at(k + 2);
        // The given point is stored itself rather than computed at t = 0, so it carries no
        // rounding. The inner steps stop before t = 1 because the next span, or the push after the
        // loop, adds that point.
        out.push_back(p1);
        for (int j = 1; j < per; ++j) {
            const double t = static_cast<double>(j) / per, t2 = t * t, t3 = t2 * t;
            auto blend = [&](double a0, double a1, double a2, double a3) {
                // The four weights sum to 1 for any t, so mapping the input points by an affine
                // map gives the same curve as mapping the result.
                return 0.5 * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                              (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
            };
            out.push_back({blend(p0.X, p1.X, p2.X, p3.X), blend(p0.Y, p1.Y, p2.Y, p3.Y)});
        }
    }
    out.push_back(closed ? pts.front() : pts.back());
    return out;
}

void TransformLists(std::vector<Points>& lists, const Affine& t)
{
    for (Points& l : lists)
        for (Point& p : l.Data())
            p = t.Apply(p);
}

bool ListsEmpty(const std::vector<Points>& lists)
{
    // True as well when there are no lists; one list with a point is enough to make the shape
    // non-empty.
    return std::all_of(lists.begin(), lists.end(), [](const Points& l) { return l.IsEmpty(); });
}

template <typename G> void CopyStyle(const Geometry& from, G& to)
{
    // Conversions start from a new geometry, so the style has to be carried over. Without a source
    // style the target keeps what it has.
    if (const Style* s = from.GetStyle())
        to.SetStyle(*s);
}

} // namespace

// ---- closed shapes -------------------------------------------------------------------------

Rect GeoClosedShape::Bounds() const
{
    // Measured on chords of the outline, so a curved shape that does not override this gets a
    // close approximation, not an exact value.
    return BoundsOf(Outline(kFineSegments));
}

double GeoClosedShape::Area() const
{
    // The signed ring area depends on the direction of travel; the absolute value makes the result
    // independent of it.
    return std::abs(SignedRingArea(Outline(kFineSegments)));
}

double GeoClosedShape::Length() const
{
    return PolylineLength(Outline(kFineSegments));
}

Point GeoClosedShape::InnerPoint() const
{
    return GeoRegion(Outline(kDefaultSegments)).InnerPoint();
}

std::unique_ptr<GeoRegion> GeoClosedShape::ConvertToRegion(int n) const
{
    auto region = std::make_unique<GeoRegion>(Outline(SegmentCount(n)));
    CopyStyle(*this, *region);
    return region;
}

std::unique_ptr<GeoLine> GeoClosedShape::ConvertToLine(int n) const
{
    auto line = std::make_unique<GeoLine>(Outline(SegmentCount(n)));
    CopyStyle(*this, *line);
    return line;
}

GeometryPtr GeoClosedShape::RegionTransformed(const Affine& t) const
{
    // The outline is taken before the map is applied, so the vertices go through the full map,
    // shear and uneven scaling included. CopyStyle has already run inside ConvertToRegion.
    std::unique_ptr<GeoRegion> region = ConvertToRegion(kDefaultSegments);
    region->Transform(t);
    return region;
}

// ---- 11 rectangle --------------------------------------------------------------------------

void GeoRect::Normalize()
{
    const Rect b = Bounds();
    p1_ = b.Corner1();
    p2_ = b.Corner2();
}

Points GeoRect::Outline(int) const
{
    const Rect b = Bounds();
    return Closed({{b.Left, b.Bottom}, {b.Right, b.Bottom}, {b.Right, b.Top}, {b.Left, b.Top}});
}

void GeoRect::Transform(const Affine& t)
{
    // When the axes are preserved, two opposite corners still describe the whole mapped rectangle.
    if (t.PreservesAxes()) {
        p1_ = t.Apply(p1_);
        p2_ = t.Apply(p2_);
        return;
    }
    // Here the result is the box around the mapped rectangle, and that needs all four corners. A
    // unit square turned by 45 degrees sends (0, 0) and (1, 1) to points with the same X, so these
    // two alone would give a box of zero width. Transformed avoids the enlargement by returning a
    // region.
    const Rect r = BoundsOf(
        Points{t.Apply(p1_), t.Apply(p2_), t.Apply({p1_.X, p2_.Y}), t.Apply({p2_.X, p1_.Y})});
    p1_ = r.Corner1();
    p2_ = r.Corner2();
}

GeometryPtr GeoRect::Transformed(const Affine& t) const
{
    if (t.PreservesAxes())
        return Geometry::Transformed(t);
    return RegionTransformed(t);
}

// ---- 12 parallelogram ----------------------------------------------------------------------

bool GeoParallelogram::MakeBy3Points(const Point& a, const Point& b, const Point& c)
{
    // Cross product of the sides ab and bc, which is zero when the points are on one line. For (0,
    // 0), (4, 0), (5, 2) it is 4 * 2 - 0 * 1 = 8.
    const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
    if (!Finite(a) || !Finite(b) || !Finite(c) || cross == 0.0)
        return Fail(QStringLiteral("A parallelogram needs three points not on one line"), false);
    parts_.clear();
    // The fourth corner is a + c - b, opposite b. The same three points give (1, 2).
    AddPart(Points{a, b, c, {a.X + c.X - b.X, a.Y + c.Y - b.Y}});
    return true;
}

// ---- 13 rounded rectangle ------------------------------------------------------------------

GeoRoundRect::GeoRoundRect(const Rect& box, double radius)
    : Coord30(box.Width()), Coord31(box.Height()), Coord32(box.CenterPoint().X),
      Coord33(box.CenterPoint().Y), Coord34(radius)
{
}

double GeoRoundRect::CornerRadius() const
{
    // Limits the radius used to half the shorter side, so opposite corner arcs cannot overlap: a
    // 10 by 4 box with a stored radius of 3 uses 2. A negative stored radius counts as 0. The
    // stored value itself is untouched.
    return std::clamp(Coord34, 0.0, std::min(std::abs(Coord30), std::abs(Coord31)) / 2);
}

Points GeoRoundRect::Outline(int n) const
{
    const double r = CornerRadius();
    // Half sizes of the inner box whose corners are the centres of the corner arcs.
    const double hx = std::abs(Coord30) / 2 - r, hy = std::abs(Coord31) / 2 - r;
    const int per = r > 0 ? std::max(1, SegmentCount(n) / 4) : 0;
    // The order starts at the lower right and runs counter-clockwise. It must match a0 below,
    // which starts corner k at (k - 1) * 90 degrees, or the arcs would face inwards.
    const std::array<Point, 4> centres{Point{hx, -hy}, Point{hx, hy}, Point{-hx, hy},
                                       Point{-hx, -hy}};
    const double c = std::cos(Coord35 * kRad), s = std::sin(Coord35 * kRad);
    std::vector<Point> pts;
    for (int k = 0; k < 4; ++k) {
        const double a0 = (k - 1) * kPi / 2;
        for (int j = 0; j <= per; ++j) {
            const Point local =
                per == 0 ? centres[k] : Polar(centres[k], r, a0 + (kPi / 2) * j / per);
            pts.push_back(
                {Coord32 + c * local.X - s * local.Y, Coord33 + s * local.X + c * local.Y});
        }
    }
    // When the radius is half a side, one corner arc ends where the next begins; the repeated
    // point is dropped before closing.
    return Closed(WithoutRepeats(pts));
}

Rect GeoRoundRect::Bounds() const
{
    const double r = CornerRadius();
    const double hx = std::abs(Coord30) / 2 - r, hy = std::abs(Coord31) / 2 - r;
    const double c = std::abs(std::cos(Coord35 * kRad)), s = std::abs(std::sin(Coord35 * kRad));
    // The shape is the turned inner box widened by r on all sides, so r is added after the turn. A
    // 10 by 4 box with radius 1 has hx = 4 and hy = 1; turned by 90 degrees it reaches 1 + 1 = 2
    // in X and 4 + 1 = 5 in Y.
    const double ex = c * hx + s * hy + r, ey = s * hx + c * hy + r;
    return {Coord32 - ex, Coord33 + ey, Coord32 + ex, Coord33 - ey};
}

double GeoRoundRect::Area() const
{
    const double r = CornerRadius();
    // The four corner squares cover 4 r * r together and the quarter circles in them pi r * r; the
    // difference is what rounding cuts off.
    return std::abs(Coord30 * Coord31) - (4 - kPi) * r * r;
}

double GeoRoundRect::Length() const
{
    const double r = CornerRadius();
    // Each side loses r at both ends, 8 r in total, and the four quarter arcs add one full circle.
    return 2 * (std::abs(Coord30) + std::abs(Coord31)) - 8 * r + 2 * kPi * r;
}

void GeoRoundRect::Transform(const Affine& t)
{
    const Point c = t.Apply({Coord32, Coord33});
    const double ca = std::cos(Coord35 * kRad), sa = std::sin(Coord35 * kRad);
    // Half side vectors in the turned position. Both must be taken before the fields below are
    // overwritten, because they depend on the old size and angle.
    const Point u = t.ApplyVector({ca * Coord30 / 2, sa * Coord30 / 2});
    const Point v = t.ApplyVector({-sa * Coord31 / 2, ca * Coord31 / 2});
    Coord32 = c.X;
    Coord33 = c.Y;
    Coord30 = 2 * std::hypot(u.X, u.Y);
    Coord31 = 2 * std::hypot(v.X, v.Y);
    // The square root of the area factor is the scale of a similarity, so the radius is exact
    // there. Transformed sends other maps to a region.
    Coord34 *= std::sqrt(std::abs(t.Determinant()));
    // A zero width gives no direction to read an angle from, so the old angle stays.
    if (Coord30 > 0)
        Coord35 = AngleDeg(u);
}

GeometryPtr GeoRoundRect::Transformed(const Affine& t) const
{
    if (t.IsSimilarity())
        return Geometry::Transformed(t);
    return RegionTransformed(t);
}

// ---- 15 circle -----------------------------------------------------------------------------

bool GeoCircle::Make(const Point& p1, const Point& p2)
{
    if (!Finite(p1) || !Finite(p2) || p1 == p2)
        return Fail(QStringLiteral("A circle needs two different diameter ends"), false);
    // The two points are the ends of a diameter: (0, 0) and (6, 8) give centre (3, 4) and radius
    // 5.
    Center = {(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
    Radius = p1.Distance(p2) / 2;
    return true;
}

Points GeoCircle::Outline(int n) const
{
    n = SegmentCount(n);
    std::vector<Point> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    // The last step stops short of the full turn; Closed repeats the first point exactly instead
    // of a rounded copy of it.
    for (int i = 0; i < n; ++i)
        pts.push_back(Polar(Center, Radius, 2 * kPi * i / n));
    return Closed(std::move(pts));
}

Rect GeoCircle::Bounds() const
{
    const double r = std::abs(Radius);
    return {Center.X - r, Center.Y + r, Center.X + r, Center.Y - r};
}

double GeoCircle::Area() const
{
    return kPi * Radius * Radius;
}

double GeoCircle::Length() const
{
    return 2 * kPi * std::abs(Radius);
}

void GeoCircle::Transform(const Affine& t)
{
    Center = t.Apply(Center);
    // For a map that is not a similarity this keeps a circle whose area follows the map.
    // Transformed returns the true ellipse in that case.
    Radius *= std::sqrt(std::abs(t.Determinant()));
}

GeometryPtr GeoCircle::Transformed(const Affine& t) const
{
    if (t.IsSimilarity())
        return Geometry::Transformed(t);
    // A circle is an ellipse with equal axes, so the ellipse code can apply any stretch or shear
    // without breaking the outline into segments.
    auto e = std::make_unique<GeoEllipse>(Center, Radius, Radius);
    CopyStyle(*this, *e);
    e->Transform(t);
    return e;
}

// ---- 19 ellipse ----------------------------------------------------------------------------

Points GeoEllipse::Outline(int n) const
{
    n = SegmentCount(n);
    std::vector<Point> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i)
        pts.push_back(EllipsePoint(Center, SemiAxisA, SemiAxisB, Angle, 2 * kPi * i / n));
    return Closed(std::move(pts));
}

Rect GeoEllipse::Bounds() const
{
    const double c = std::cos(Angle * kRad), s = std::sin(Angle * kRad);
    const double a = SemiAxisA, b = SemiAxisB;
    // Largest X and Y offsets of a turned ellipse from its centre. With a = 4, b = 2 and a turn of
    // 90 degrees the half width is 2 and the half height 4.
    const double hx = std::sqrt(a * a * c * c + b * b * s * s);
    const double hy = std::sqrt(a * a * s * s + b * b * c * c);
    return {Center.X - hx, Center.Y + hy, Center.X + hx, Center.Y - hy};
}

double GeoEllipse::Area() const
{
    return kPi * std::abs(SemiAxisA * SemiAxisB);
}

double GeoEllipse::Length() const
{
    // Ramanujan's second approximation: far below survey precision for any axis ratio.
    const double a = std::abs(SemiAxisA), b = std::abs(SemiAxisB);
    // Two zero axes would divide zero by zero in h.
    if (a + b == 0)
        return 0.0;
    const double h = (a - b) * (a - b) / ((a + b) * (a + b));
    return kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

void GeoEllipse::Transform(const Affine& t)
{
    // The new axes and turn are worked out together from the old ones before any field is
    // replaced.
    const EllipseForm f = TransformEllipse(t, SemiAxisA, SemiAxisB, Angle);
    Center = t.Apply(Center);
    SemiAxisA = f.A;
    SemiAxisB = f.B;
    Angle = f.AngleDeg;
}

// ---- 20 sector -----------------------------------------------------------------------------

double GeoSector::Sweep() const
{
    // Counter-clockwise sweep in degrees, above 0 and at most 360. From 350 to 10 the remainder is
    // -340, which becomes 20; equal start and end angles mean a full circle, not an empty sector.
    double s = std::fmod(Coord31 - Coord30, 360.0);
    if (s <= 0)
        s += 360.0;
    return s;
}

Points GeoSector::Outline(int n) const
{
    const double sweep = Sweep() * kRad;
    // The segment count follows the share of the full circle, so arcs of any sweep have a similar
    // fineness: 72 segments per circle leave 18 for a quarter. At least one is kept for very thin
    // sectors.
    const int k = std::max(1, static_cast<int>(std::lround(SegmentCount(n) * Sweep() / 360.0)));
    // The ring starts at the centre and Closed returns to it, which forms the two straight edges.
    std::vector<Point> pts{Point28};
    for (int i = 0; i <= k; ++i)
        pts.push_back(Polar(Point28, Coord29, Coord30 * kRad + sweep * i / k));
    return Closed(std::move(pts));
}

Rect GeoSector::Bounds() const
{
    Rect r = Rect::Empty();
    // The centre is a corner of the sector and can lie outside the bounds of the arc alone.
    r.Unite(Point28);
    UniteArc(r, Point28, Coord29, Coord30 * kRad, Sweep() * kRad);
    return r;
}

double GeoSector::Area() const
{
    return Coord29 * Coord29 * Sweep() * kRad / 2;
}

double GeoSector::Length() const
{
    const double r = std::abs(Coord29);
    // The two straight edges count only while the sector is not a full circle.
    return (Sweep() < 360.0 ? 2 * r : 0.0) + r * Sweep() * kRad;
}

Point GeoSector::InnerPoint() const
{
    // Two thirds of the radius along the bisector, which is inside the sector even when the sweep
    // is above 180 degrees.
    return Polar(Point28, 2 * Coord29 / 3, (Coord30 + Sweep() / 2) * kRad);
}

void GeoSector::Transform(const Affine& t)
{
    // Has to be read before the angles change: a full circle maps both directions to the same
    // angle, and a difference from rounding could then shrink it to a sliver. The end is therefore
    // set to start + 360.
    const bool full = Sweep() >= 360.0;
    const Point d0 = t.ApplyVector({std::cos(Coord30 * kRad), std::sin(Coord30 * kRad)});
    const Point d1 = t.ApplyVector({std::cos(Coord31 * kRad), std::sin(Coord31 * kRad)});
    Point28 = t.Apply(Point28);
    Coord29 *= std::sqrt(std::abs(t.Determinant()));
    double start = AngleDeg(d0), end = AngleDeg(d1);
    // A reflection reverses the direction of travel. Mirroring Y turns 0 to 90 into 0 to -90, and
    // swapping gives the counter-clockwise sweep from -90 to 0.
    if (t.Determinant() < 0)
        std::swap(start, end);
    Coord30 = start;
    Coord31 = full ? start + 360.0 : end;
}

GeometryPtr GeoSector::Transformed(const Affine& t) const
{
    if (t.IsSimilarity())
        return Geometry::Transformed(t);
    return RegionTransformed(t);
}

// ---- point lists (21, 27, 28) --------------------------------------------------------------

Points GeoPointLists::GetPointList(int i, int) const
{
    // List numbers start at 1; an unknown number gives an empty list.
    if (i < 1 || i > ListCount())
        return {};
    return lists_[static_cast<std::size_t>(i - 1)];
}

bool GeoPointLists::SetPointList(int i, const Points& pts)
{
    if (i < 1 || i > ListCount())
        return false;
    lists_[static_cast<std::size_t>(i - 1)] = pts;
    return true;
}

// ---- 21 closed curve -----------------------------------------------------------------------

bool GeoClosedCurve::IsEmpty() const
{
    return ListsEmpty(lists_);
}

Points GeoClosedCurve::Outline(int n) const
{
    if (lists_.empty())
        return {};
    // Outline can return only one ring, so it takes the first list. The conversions and measures
    // below are overridden to cover the other lists too.
    return Closed(CatmullRom(lists_.front().Data(), true, SegmentCount(n)));
}

std::unique_ptr<GeoRegion> GeoClosedCurve::ConvertToRegion(int n) const
{
    auto region = std::make_unique<GeoRegion>();
    for (const Points& l : lists_) {
        std::vector<Point> ring = CatmullRom(l.Data(), true, SegmentCount(n));
        // A ring needs three different points and the closing one. A list with two points gives A,
        // B, A and is left out of the region, but ConvertToLine keeps it.
        if (WithoutRepeats(ring).size() >= 4)
            region->AddPart(Points(std::move(ring)));
    }
    CopyStyle(*this, *region);
    return region;
}

std::unique_ptr<GeoLine> GeoClosedCurve::ConvertToLine(int n) const
{
    auto line = std::make_unique<GeoLine>();
    for (const Points& l : lists_)
        if (!l.IsEmpty())
            line->AddPart(Points(CatmullRom(l.Data(), true, SegmentCount(n))));
    CopyStyle(*this, *line);
    return line;
}

Rect GeoClosedCurve::Bounds() const
{
    // Taken from the line form, so lists too short to form a ring still count in the bounds.
    return ConvertToLine(kFineSegments)->Bounds();
}

double GeoClosedCurve::Area() const
{
    return ConvertToRegion(kFineSegments)->Area();
}

double GeoClosedCurve::Length() const
{
    return ConvertToLine(kFineSegments)->Length();
}

Point GeoClosedCurve::InnerPoint() const
{
    return ConvertToRegion(kDefaultSegments)->InnerPoint();
}

void GeoClosedCurve::Transform(const Affine& t)
{
    TransformLists(lists_, t);
}

// ---- 23 parallel lines ---------------------------------------------------------------------

Points OffsetPolyline(const Points& input, double d)
{
    // Repeated points must go first, because the normal divides by the segment length.
    const std::vector<Point> pts = WithoutRepeats(input.Data());
    if (pts.size() < 2 || !std::isfinite(d))
        return {};
    auto normal = [&](std::size_t i) {
        const double len = pts[i].Distance(pts[i + 1]);
        // Unit normal to the left of the direction of travel, with Y pointing up. A positive d
        // shifts to the left and a negative one to the right.
        return Point{-(pts[i + 1].Y - pts[i].Y) / len, (pts[i + 1].X - pts[i].X) / len};
    };
    Points out;
    Point n0 = normal(0);
    out.AddXY(pts[0].X + n0.X * d, pts[0].Y + n0.Y * d);
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        const Point n1 = normal(i);
        // The corner of the two offset segments: p + d (n0 + n1) / (1 + n0.n1).
        const double dot = n0.X * n1.X + n0.Y * n1.Y;
        // The corner moves away as the turn sharpens; at this limit it is about 14 times d from
        // the point.
        if (dot > -0.99) {
            // For (0, 0), (10, 0), (10, 10) and d = 1 the normals are (0, 1) and (-1, 0), so k is
            // 1 and the corner lands at (9, 1).
            const double k = d / (1 + dot);
            out.AddXY(pts[i].X + (n0.X + n1.X) * k, pts[i].Y + (n0.Y + n1.Y) * k);
        } else {
            // A turn back on itself: no finite corner, keep both offset ends.
            out.AddXY(pts[i].X + n0.X * d, pts[i].Y + n0.Y * d);
            out.AddXY(pts[i].X + n1.X * d, pts[i].Y + n1.Y * d);
        }
        n0 = n1;
    }
    out.AddXY(pts.back().X + n0.X * d, pts.back().Y + n0.Y * d);
    return out;
}

bool GeoParallelLines::Make(const Points& axis, double d)
{
    // Empty when the axis has fewer than two different points or d is not finite. It is tested
    // before parts_ is replaced.
    const Points parallel = OffsetPolyline(axis, d);
    if (parallel.IsEmpty())
        return Fail(QStringLiteral("The axis of the parallel lines has no length"), false);
    parts_ = {axis, parallel};
    return true;
}

// ---- open curves ---------------------------------------------------------------------------

Rect GeoOpenCurve::Bounds() const
{
    Rect r = Rect::Empty();
    // The curve types supply Polylines, so bounds and length here follow whatever pieces a type
    // returns.
    for (const Points& p : Polylines(kFineSegments))
        r.Unite(BoundsOf(p));
    return r;
}

double GeoOpenCurve::Length() const
{
    double len = 0.0;
    for (const Points& p : Polylines(kFineSegments))
        len += PolylineLength(p);
    return len;
}

Point GeoOpenCurve::InnerPoint() const
{
    return ConvertToLine(kDefaultSegments)->InnerPoint();
}

std::unique_ptr<GeoLine> GeoOpenCurve::ConvertToLine(int n) const
{
    auto line = std::make_unique<GeoLine>();
    for (Points& p : Polylines(SegmentCount(n)))
        line->AddPart(p);
    CopyStyle(*this, *line);
    return line;
}

// ---- 24 arc --------------------------------------------------------------------------------

bool GeoArc::MakeBy3Points(const Point& start, const Point& middle, const Point& end)
{
    // The points are solved in a separate arc first, so a refused call leaves this arc with its
    // old points and circle.
    GeoArc probe;
    probe.start_ = start;
    probe.middle_ = middle;
    probe.end_ = end;
    probe.Solve();
    if (!probe.valid_)
        return Fail(QStringLiteral("An arc needs three different points not on one line"), false);
    start_ = start;
    middle_ = middle;
    end_ = end;
    Solve();
    return true;
}

// Derives centre, radius and valid_ from the three points, and has to run again after any of them
// changes. When the points define no circle, valid_ stays false and the other methods fall back to
// straight segments.
void GeoArc::Solve()
{
    valid_ = false;
    if (!Finite(start_) || !Finite(middle_) || !Finite(end_) || start_ == middle_ ||
        middle_ == end_ || start_ == end_)
        return;
    // Circumcentre relative to the start point, which keeps far-away coordinates precise.
    const double bx = middle_.X - start_.X, by = middle_.Y - start_.Y;
    const double cx = end_.X - start_.X, cy = end_.Y - start_.Y;
    const double d = 2 * (bx * cy - by * cx);
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // d is twice the product of both chord lengths and the sine of the angle between them.
    // Comparing it with that product makes the test for points on one line independent of the size
    // of the arc.
    if (std::abs(d) <= 1e-12 * std::sqrt(b2 * c2))
        return;
    // For (1, 0), (0, 1), (-1, 0) d is 4 and the offset from the start is (-1, 0), so the centre
    // is (0, 0) and the radius 1.
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    centre_ = {start_.X + ux, start_.Y + uy};
    radius_ = std::hypot(ux, uy);
    valid_ = std::isfinite(radius_);
}

double GeoArc::Sweep() const
{
    if (!valid_)
        return 0.0;
    const double a0 = std::atan2(start_.Y - centre_.Y, start_.X - centre_.X);
    const double am = std::atan2(middle_.Y - centre_.Y, middle_.X - centre_.X);
    const double a1 = std::atan2(end_.Y - centre_.Y, end_.X - centre_.X);
    const double ccwEnd = Wrap2Pi(a1 - a0), ccwMid = Wrap2Pi(am - a0);
    // Signed sweep in degrees, positive for counter-clockwise. The middle point decides the side:
    // from 0 to 180 degrees with the middle at 90 it is 180, with the middle at 270 it is 180 -
    // 360 = -180.
    return (ccwMid < ccwEnd ? ccwEnd : ccwEnd - 2 * kPi) / kRad;
}

std::vector<Points> GeoArc::Polylines(int n) const
{
    if (!valid_)
        return {Points(WithoutRepeats({start_, middle_, end_}))};
    n = SegmentCount(n);
    const double a0 = std::atan2(start_.Y - centre_.Y, start_.X - centre_.X);
    const double sweep = Sweep() * kRad;
    Points pts;
    // The stored end points are used as they are, so the line meets neighbouring geometry without
    // a rounding gap. Only the points between them are computed.
    pts.Add(start_);
    for (int i = 1; i < n; ++i)
        pts.Add(Polar(centre_, radius_, a0 + sweep * i / n));
    pts.Add(end_);
    return {pts};
}

Rect GeoArc::Bounds() const
{
    if (!valid_)
        return BoundsOf(Points{start_, middle_, end_});
    const double sweep = Sweep() * kRad;
    const double a0 = std::atan2(start_.Y - centre_.Y, start_.X - centre_.X);
    Rect r = Rect::Empty();
    // A clockwise arc covers the same points as the counter-clockwise one from its end.
    UniteArc(r, centre_, radius_, sweep >= 0 ? a0 : a0 + sweep, std::abs(sweep));
    // UniteArc recomputes the ends from centre and angle; adding the stored ones makes sure
    // rounding does not leave them outside.
    r.Unite(start_);
    r.Unite(end_);
    return r;
}

double GeoArc::Length() const
{
    if (!valid_)
        return PolylineLength(Polylines(3).front());
    return radius_ * std::abs(Sweep()) * kRad;
}

void GeoArc::Transform(const Affine& t)
{
    start_ = t.Apply(start_);
    middle_ = t.Apply(middle_);
    end_ = t.Apply(end_);
    // The circle through the three mapped points is exact for a similarity. For other maps the
    // true image is no circular arc, which is why Transformed returns a line there.
    Solve();
}

GeometryPtr GeoArc::Transformed(const Affine& t) const
{
    if (t.IsSimilarity())
        return Geometry::Transformed(t);
    std::unique_ptr<GeoLine> line = ConvertToLine(kDefaultSegments);
    line->Transform(t);
    return line;
}

// ---- 25 elliptic arc -----------------------------------------------------------------------

GeoEllipticArc::GeoEllipticArc(const Point& centre, double a, double b, double angle,
                               double startParam, double endParam)
    : Coord29(centre.X), Coord30(centre.Y), Coord31(a), Coord32(b), Coord33(angle),
      Point34(EllipsePoint(centre, a, b, angle, startParam * kRad)),
      Point35(EllipsePoint(centre, a, b, angle, endParam * kRad))
{
}

// The inverse of EllipsePoint: undoes the shift and the turn, then divides by the semi-axes. With
// a = 4, b = 2 and no turn, the offset (0, 2) gives (0, 1) and so 90 degrees, returned in radians.
// A zero axis contributes 0 instead of a division by zero.
double GeoEllipticArc::ParamOf(const Point& p) const
{
    const double c = std::cos(Coord33 * kRad), s = std::sin(Coord33 * kRad);
    const double dx = p.X - Coord29, dy = p.Y - Coord30;
    const double x = c * dx + s * dy, y = -s * dx + c * dy;
    return std::atan2(Coord32 != 0 ? y / Coord32 : 0.0, Coord31 != 0 ? x / Coord31 : 0.0);
}

std::vector<Points> GeoEllipticArc::Polylines(int n) const
{
    n = SegmentCount(n);
    const double t0 = ParamOf(Point34);
    double sweep = Wrap2Pi(ParamOf(Point35) - t0);
    // Ends with the same parameter mean the whole ellipse, not an empty arc.
    if (sweep == 0)
        sweep = 2 * kPi;
    Points pts;
    pts.Add(Point34);
    for (int i = 1; i < n; ++i)
        pts.Add(EllipsePoint({Coord29, Coord30}, Coord31, Coord32, Coord33, t0 + sweep * i / n));
    pts.Add(Point35);
    return {pts};
}

void GeoEllipticArc::Transform(const Affine& t)
{
    const EllipseForm f = TransformEllipse(t, Coord31, Coord32, Coord33);
    // Needs both old centre coordinates, so it comes before either is assigned.
    const Point c = t.Apply({Coord29, Coord30});
    Coord29 = c.X;
    Coord30 = c.Y;
    Coord31 = f.A;
    Coord32 = f.B;
    Coord33 = f.AngleDeg;
    // The arc stores end points, not parameters, so ParamOf finds fresh parameters for the new
    // axes even if those were swapped.
    Point34 = t.Apply(Point34);
    Point35 = t.Apply(Point35);
    // A reflection reverses the sense of travel: swap the ends to keep the same arc.
    if (t.Determinant() < 0)
        std::swap(Point34, Point35);
}

// ---- 27 curve, 28 Bezier -------------------------------------------------------------------

bool GeoCurve::IsEmpty() const
{
    return ListsEmpty(lists_);
}

std::vector<Points> GeoCurve::Polylines(int n) const
{
    std::vector<Points> out;
    for (const Points& l : lists_)
        if (!l.IsEmpty())
            out.emplace_back(CatmullRom(l.Data(), false, n));
    return out;
}

void GeoCurve::Transform(const Affine& t)
{
    TransformLists(lists_, t);
}

bool GeoBezier::IsEmpty() const
{
    return ListsEmpty(lists_);
}

std::vector<Points> GeoBezier::Polylines(int n) const
{
    std::vector<Points> out;
    for (const Points& l : lists_) {
        const auto& p = l.Data();
        if (p.empty())
            continue;
        // Neighbouring cubics share an end point, so k of them need 3 k + 1 points. Eight points
        // make 2 cubics from the first seven, and one point is left over.
        const std::size_t cubics = (p.size() - 1) / 3;
        // Divides n among the cubics, rounding down but keeping at least one segment each. The
        // inner max prevents a division by zero for lists of fewer than four points.
        const int per = std::max<int>(1, n / static_cast<int>(std::max<std::size_t>(cubics, 1)));
        Points poly;
        poly.Add(p[0]);
        for (std::size_t s = 0; s < cubics; ++s) {
            const Point &a = p[3 * s], &b = p[3 * s + 1], &c = p[3 * s + 2], &d = p[3 * s + 3];
            for (int j = 1; j < per; ++j) {
                const double t = static_cast<double>(j) / per, u = 1 - t;
                const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
                poly.AddXY(w0 * a.X + w1 * b.X + w2 * c.X + w3 * d.X,
                           w0 * a.Y + w1 * b.Y + w2 * c.Y + w3 * d.Y);
            }
            // The shared end point is added itself, so joints between cubics are exact.
            poly.Add(d);
        }
        // Points that do not fill another cubic are joined by straight segments; a list of two or
        // three points is drawn entirely this way.
        for (std::size_t i = 3 * cubics + 1; i < p.size(); ++i)
            poly.Add(p[i]);
        out.push_back(std::move(poly));
    }
    return out;
}

void GeoBezier::Transform(const Affine& t)
{
    // Mapping the control points is enough, because the cubic weights sum to 1 and the curve
    // follows any affine map exactly.
    TransformLists(lists_, t);
}

} // namespace engine
