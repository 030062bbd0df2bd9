/*
 * Gives shapes their moves, measurements, conversions and containment tests. The general moves
 * build an Affine and hand it to Transform, which each shape applies to its own points; multi-part
 * shapes move their stored points directly and then call PartsChanged. Regions store closed rings,
 * because their length and inner point walk consecutive vertices without wrapping. Holes are not
 * marked: a ring's role follows from how many other rings contain it, which the ring code at the
 * end computes for the area.
 */
#include "engine/geometry.h"

#include "engine/engine_error.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace engine {

// Any n below 3, zero and negatives included, selects the default, since fewer than three segments
// cannot enclose an area. The upper cap bounds the number of points made from one request.
int SegmentCount(int n)
{
    if (n < 3)
        return kDefaultSegments;
    return std::min(n, 100000);
}

Affine Affine::Translation(double dx, double dy)
{
    Affine t;
    t.To = {dx, dy};
    return t;
}

// Positive angles turn counter-clockwise with Y pointing up: 90 degrees about the origin takes
// (1,0) to (0,1). Using the centre as both From and To keeps it fixed.
Affine Affine::Rotation(const Point& centre, double angleDeg)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    Affine t;
    t.A = std::cos(a);
    t.B = -std::sin(a);
    t.C = std::sin(a);
    t.D = std::cos(a);
    t.From = centre;
    t.To = centre;
    return t;
}

Affine Affine::Scaling(const Point& origin, double fx, double fy)
{
    Affine t;
    t.A = fx;
    t.D = fy;
    t.From = origin;
    t.To = origin;
    return t;
}

// Needs a and b to differ, since their distance is a divisor; Mirror checks this first. The matrix
// keeps the component along the unit direction (ux, uy) and negates the one across it: for a
// horizontal axis A is 1 and D is -1, so only Y flips.
Affine Affine::Reflection(const Point& a, const Point& b)
{
    const double len = a.Distance(b);
    const double ux = (b.X - a.X) / len;
    const double uy = (b.Y - a.Y) / len;
    Affine t;
    t.A = 2 * ux * ux - 1;
    t.B = 2 * ux * uy;
    t.C = 2 * ux * uy;
    t.D = 2 * uy * uy - 1;
    t.From = a;
    t.To = a;
    return t;
}

// Maps the lower left corner to the lower left corner and scales each axis on its own. For X from
// 0..10 to 100..150, A is 5 and X = 4 goes to 120.
Affine Affine::Fit(const Rect& from, const Rect& to)
{
    Affine t;
    t.From = {from.Left, from.Bottom};
    t.To = {to.Left, to.Bottom};
    if (from.Width() > 0) {
        t.A = to.Width() / from.Width();
    } else {
        // A source without width cannot be scaled to fill the target, so its single X goes to the
        // middle of the target.
        t.To.X = (to.Left + to.Right) / 2;
    }
    if (from.Height() > 0) {
        t.D = to.Height() / from.Height();
    } else {
        t.To.Y = (to.Top + to.Bottom) / 2;
    }
    // Lets Apply return the target's right and top edges exactly, where offset times factor could
    // miss them by a rounding error. Left and bottom need no such help, as their offset is zero.
    t.Snap = true;
    t.SnapFrom = from;
    t.SnapTo = to;
    return t;
}

Point Affine::Apply(const Point& p) const
{
    const double dx = p.X - From.X;
    const double dy = p.Y - From.Y;
    Point r{To.X + A * dx + B * dy, To.Y + C * dx + D * dy};
    if (Snap) {
        // The exact comparison is meant: only points on the source edge snap. Without the width
        // test, every point of a zero-width source would match and jump from the middle to the
        // right edge.
        if (p.X == SnapFrom.Right && SnapFrom.Width() > 0)
            r.X = SnapTo.Right;
        if (p.Y == SnapFrom.Top && SnapFrom.Height() > 0)
            r.Y = SnapTo.Top;
    }
    return r;
}

// True for scalings, axis mirrors and quarter turns, which take an upright box to an upright box.
// The tolerance grows with the coefficients, so the overall scale does not affect the answer.
bool Affine::PreservesAxes() const
{
    // cos 90 degrees is not exactly 0: a quarter turn has to count.
    const double tol = 1e-12 * (std::abs(A) + std::abs(B) + std::abs(C) + std::abs(D));
    return (std::abs(B) <= tol && std::abs(C) <= tol) || (std::abs(A) <= tol && std::abs(D) <= tol);
}

// Tells whether circles stay circles. Scaling by (2,2) passes the first pair of tests and (2,-2)
// the second, while (2,3) fails both.
bool Affine::IsSimilarity() const
{
    // Rotation with uniform scale (A = D, B = -C) or a reflection (A = -D, B = C).
    const double tol = 1e-12 * (std::abs(A) + std::abs(B) + std::abs(C) + std::abs(D));
    return (std::abs(A - D) <= tol && std::abs(B + C) <= tol) ||
           (std::abs(A + D) <= tol && std::abs(B - C) <= tol);
}

// A type absent from this list and from the one in IsLineLike is neither, so a new shape type has
// to be added to the matching list.
bool IsRegionLike(int type)
{
    switch (type) {
    case kGeoRegion:
    case kGeoRect:
    case kGeoParallelogram:
    case kGeoRoundRect:
    case kGeoCircle:
    case kGeoEllipse:
    case kGeoSector:
    case kGeoClosedCurve:
        return true;
    default:
        return false;
    }
}

bool IsLineLike(int type)
{
    switch (type) {
    case kGeoLine:
    case kGeoParallelLines:
    case kGeoArc:
    case kGeoEllipticArc:
    case kGeoCurve:
    case kGeoBezier:
        return true;
    default:
        return false;
    }
}

void Geometry::Offset(double dx, double dy)
{
    Transform(Affine::Translation(dx, dy));
}

void Geometry::Rotate(const Point& centre, double angleDeg)
{
    Transform(Affine::Rotation(centre, angleDeg));
}

GeometryPtr Geometry::Transformed(const Affine& t) const
{
    GeometryPtr g = Clone();
    g->Transform(t);
    return g;
}

// The centre of the bounding box stays in place.
void Geometry::Scale(double fx, double fy)
{
    Scale(Bounds().CenterPoint(), fx, fy);
}

void Geometry::Scale(const Point& origin, double fx, double fy)
{
    Transform(Affine::Scaling(origin, fx, fy));
}

// Only the first two points define the axis; further ones are ignored. Refusing equal points
// protects the division in Affine::Reflection.
bool Geometry::Mirror(const Points& line)
{
    if (line.Count() < 2 || line.Item(1) == line.Item(2))
        return Fail(QStringLiteral("The mirror line needs two different points"), false);
    Transform(Affine::Reflection(line.Item(1), line.Item(2)));
    return true;
}

// Stretches the geometry to fill rect, without keeping its proportions. All checks come before
// Transform, so a refused call leaves the geometry unchanged.
bool Geometry::Operation24(const Rect& rect)
{
    const Rect from = Bounds();
    if (IsEmpty() || from.IsEmpty())
        return Fail(QStringLiteral("The geometry is empty"), false);
    if (rect.IsEmpty() || !std::isfinite(rect.Left) || !std::isfinite(rect.Right) ||
        !std::isfinite(rect.Top) || !std::isfinite(rect.Bottom))
        return Fail(QStringLiteral("The target rectangle is empty"), false);
    Transform(Affine::Fit(from, rect));
    return true;
}

// Shapes that have no such conversion inherit this null, so callers must test the result.
std::unique_ptr<GeoRegion> Geometry::ConvertToRegion(int) const
{
    return nullptr;
}

std::unique_ptr<GeoLine> Geometry::ConvertToLine(int) const
{
    return nullptr;
}

// Asking for the reference changes the object: a geometry without a style owns a default one
// afterwards.
Style& Geometry::EnsureStyle()
{
    if (!style_)
        style_ = Style{};
    return *style_;
}

// The box centre can miss a bent line or a concave area, which is why lines and regions replace
// this.
Point Geometry::InnerPoint() const
{
    return Bounds().CenterPoint();
}

Point RotatedPoint(const Point& p, const Point& centre, double angleDeg)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double dx = p.X - centre.X;
    const double dy = p.Y - centre.Y;
    return {centre.X + dx * c - dy * s, centre.Y + dx * s + dy * c};
}

void GeoPoint::Rotate(const Point& centre, double angleDeg)
{
    const Point r = RotatedPoint(AsPoint(), centre, angleDeg);
    X = r.X;
    Y = r.Y;
}

void GeoPoint::Transform(const Affine& t)
{
    const Point r = t.Apply(AsPoint());
    X = r.X;
    Y = r.Y;
}

// True also when there are no parts at all, as all_of holds for an empty range.
bool GeoMultiPart::IsEmpty() const
{
    return std::all_of(parts_.begin(), parts_.end(), [](const Points& p) { return p.IsEmpty(); });
}

// Parts are numbered from 1. An index out of range gives an empty Points, so a caller cannot tell
// it from a part that has no points.
Points GeoMultiPart::GetPart(int i) const
{
    if (i < 1 || i > PartCount())
        return {};
    return parts_[static_cast<std::size_t>(i - 1)];
}

bool GeoMultiPart::SetPart(int i, const Points& pts)
{
    if (i < 1 || i > PartCount())
        return false;
    // PreparePart lets the shape adjust incoming points before they are stored; a region closes
    // its ring there. PartsChanged must follow every change to parts_, as in the other modifying
    // members.
    parts_[static_cast<std::size_t>(i - 1)] = PreparePart(pts);
    PartsChanged();
    return true;
}

void GeoMultiPart::AddPart(const Points& pts)
{
    parts_.push_back(PreparePart(pts));
    PartsChanged();
}

bool GeoMultiPart::RemovePart(int i)
{
    if (i < 1 || i > PartCount())
        return false;
    parts_.erase(parts_.begin() + (i - 1));
    PartsChanged();
    return true;
}

// Parts without points add nothing, and a shape with no points at all returns Rect::Empty().
Rect GeoMultiPart::Bounds() const
{
    Rect r = Rect::Empty();
    for (const Points& part : parts_)
        for (const Point& p : part.Data())
            r.Unite(p);
    return r;
}

void GeoMultiPart::Offset(double dx, double dy)
{
    for (Points& part : parts_)
        for (Point& p : part.Data())
            p.Offset(dx, dy);
    PartsChanged();
}

void GeoMultiPart::Rotate(const Point& centre, double angleDeg)
{
    for (Points& part : parts_)
        for (Point& p : part.Data())
            p = RotatedPoint(p, centre, angleDeg);
    PartsChanged();
}

// The points need no new PreparePart: equal first and last points go through the same calculation
// and stay equal, so closed rings stay closed.
void GeoMultiPart::Transform(const Affine& t)
{
    for (Points& part : parts_)
        for (Point& p : part.Data())
            p = t.Apply(p);
    PartsChanged();
}

// Does not add an edge from the last point back to the first. A ring's full perimeter comes out
// only because regions store the closing point.
static double PartLength(const Points& part)
{
    double len = 0.0;
    const auto& d = part.Data();
    for (std::size_t i = 1; i < d.size(); ++i)
        len += d[i - 1].Distance(d[i]);
    return len;
}

Point GeoLine::InnerPoint() const
{
    // The point halfway along the first non-empty part.
    for (const Points& part : parts_) {
        const auto& d = part.Data();
        if (d.empty())
            continue;
        // For (0,0), (4,0), (4,6) half is 5; the first segment uses 4 of it, and the remaining 1
        // of 6 gives (4,1).
        double half = PartLength(part) / 2.0;
        for (std::size_t i = 1; i < d.size(); ++i) {
            const double seg = d[i - 1].Distance(d[i]);
            // The seg > 0 test keeps a part of coinciding points from dividing zero by zero.
            if (seg >= half && seg > 0) {
                const double t = half / seg;
                return {d[i - 1].X + (d[i].X - d[i - 1].X) * t,
                        d[i - 1].Y + (d[i].Y - d[i - 1].Y) * t};
            }
            half -= seg;
        }
        // Reached by a single point or by points that all coincide.
        return d.front();
    }
    return {};
}

double GeoLine::Length() const
{
    double len = 0.0;
    for (const Points& part : parts_)
        len += PartLength(part);
    return len;
}

void GeoRegion::AddPart(const Points& ring)
{
    GeoMultiPart::AddPart(ring);
}

// Repeats the first point at the end unless it is already there, so three corners are stored as
// four points. An empty or one-point ring is left as it is.
Points GeoRegion::PreparePart(const Points& ring) const
{
    Points closed = ring;
    if (closed.Count() > 0 && !(closed.Data().front() == closed.Data().back()))
        closed.Add(closed.Data().front());
    return closed;
}

// Positive for counter-clockwise rings with Y up. Coordinates are taken relative to the first
// vertex, which limits the loss of digits with large map coordinates. A repeated closing point
// adds zero, so open and closed rings give the same area: (0,0), (4,0), (4,3) gives 6.
double SignedRingArea(const Points& ring)
{
    const auto& d = ring.Data();
    if (d.size() < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0, n = d.size(); i < n; ++i) {
        const Point& a = d[i];
        const Point& b = d[(i + 1) % n];
        sum += (a.X - d[0].X) * (b.Y - d[0].Y) - (b.X - d[0].X) * (a.Y - d[0].Y);
    }
    return sum / 2.0;
}

bool PointInRing(const Point& p, const Points& ring)
{
    const auto& d = ring.Data();
    const std::size_t n = d.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = d[i];
        const Point& b = d[j];
        // On the edge counts as inside.
        const double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        if (std::abs(cross) <= 1e-12 * (1.0 + std::abs(a.X) + std::abs(a.Y)) &&
            p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) && p.Y >= std::min(a.Y, b.Y) &&
            p.Y <= std::max(a.Y, b.Y))
            return true;
        // Counts edges crossed by a ray to the right. Comparing both ends with the same strict >
        // counts a vertex shared by two edges consistently and skips horizontal edges, so b.Y -
        // a.Y is not zero in the division.
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

double GeoRegion::Area() const
{
    // Even-odd nesting: a ring inside an odd number of others is a hole. Containment looks at
    // every vertex, so rings that only touch at a corner (common in overlay results) stay apart.
    const std::vector<int> depth = RingDepths(parts_);
    double area = 0.0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // The absolute value makes the drawing direction of a ring irrelevant; only its depth
        // decides the sign. A 10x10 ring with a 4x4 hole holding a 1x1 island gives 100 - 16 + 1 =
        // 85.
        const double a = std::abs(SignedRingArea(parts_[i]));
        area += (depth[i] % 2 == 0) ? a : -a;
    }
    return std::max(area, 0.0);
}

double GeoRegion::Length() const
{
    double len = 0.0;
    for (const Points& ring : parts_)
        len += PartLength(ring);
    return len;
}

Point GeoRegion::InnerPoint() const
{
    // The middle of the widest inside stretch of a horizontal line through the box centre,
    // which lands inside concave shapes and outside holes.
    const Rect b = Bounds();
    if (b.IsEmpty())
        return {};
    const double y0 = (b.Top + b.Bottom) / 2.0;
    // The centre line is tried first. If it yields no stretch with width, lines above and below
    // follow, at most 0.41 of the height away and so still within the box.
    for (double shift : {0.0, 0.173, -0.173, 0.311, -0.311, 0.41, -0.41}) {
        const double y = y0 + shift * b.Height();
        std::vector<double> xs;
        for (const Points& ring : parts_) {
            const auto& d = ring.Data();
            for (std::size_t i = 1; i < d.size(); ++i) {
                const Point& p = d[i - 1];
                const Point& q = d[i];
                if ((p.Y > y) != (q.Y > y))
                    xs.push_back(p.X + (y - p.Y) * (q.X - p.X) / (q.Y - p.Y));
            }
        }
        std::sort(xs.begin(), xs.end());
        double best = -1.0;
        Point result;
        // Sorted crossings pair up as entry and exit. With an outer ring spanning 0..10 and a hole
        // 4..9, xs is 0, 4, 9, 10: the stretches are 0..4 and 9..10, and the result has X = 2.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            if (xs[i + 1] - xs[i] > best) {
                best = xs[i + 1] - xs[i];
                result = {(xs[i] + xs[i + 1]) / 2.0, y};
            }
        }
        if (best > 0.0)
            return result;
    }
    // No line found a stretch with width, as with a region that has collapsed to a line.
    return b.CenterPoint();
}

// Each part with at least three corners becomes a ring. Parts that are too short are dropped, so
// the result may be a region without rings, but it is not null.
std::unique_ptr<GeoRegion> GeoLine::ConvertToRegion(int) const
{
    auto region = std::make_unique<GeoRegion>();
    for (const Points& part : parts_) {
        Points ring;
        for (const Point& p : part.Data())
            if (ring.IsEmpty() || !(ring.Data().back() == p))
                ring.Add(p);
        // The closing point is taken off so that the count below sees corners only; AddPart puts
        // it back. A, A, B, C, A becomes A, B, C and passes, while A, B, A becomes A, B and is
        // dropped.
        if (ring.Count() > 1 && ring.Data().front() == ring.Data().back())
            ring.Data().pop_back();
        if (ring.Count() >= 3)
            region->AddPart(ring);
    }
    if (const Style* s = GetStyle())
        region->SetStyle(*s);
    return region;
}

std::unique_ptr<GeoLine> GeoLine::ConvertToLine(int) const
{
    auto line = std::make_unique<GeoLine>();
    for (const Points& part : parts_)
        line->AddPart(part);
    if (const Style* s = GetStyle())
        line->SetStyle(*s);
    return line;
}

// Collects the parts of both lines, this one's first, without connecting their ends. The style
// comes from this line alone.
GeoLine GeoLine::Operation36(const GeoLine& other) const
{
    GeoLine joined;
    for (const Points& part : parts_)
        joined.AddPart(part);
    for (const Points& part : other.Parts())
        joined.AddPart(part);
    if (const Style* s = GetStyle())
        joined.SetStyle(*s);
    return joined;
}

// Measures along the first part only and extends it straight at both ends. On (0,0), (10,0),
// (10,5), d = 12 gives (10,2), d = 20 gives (10,10) and d = -3 gives (-3,0).
std::optional<Point> GeoLine::PointAtDistance(double d) const
{
    if (parts_.empty() || !std::isfinite(d))
        return std::nullopt;
    // Drop repeated points so that every segment has a direction.
    std::vector<Point> pts;
    for (const Point& p : parts_.front().Data())
        if (pts.empty() || !(pts.back() == p))
            pts.push_back(p);
    if (pts.size() < 2)
        return std::nullopt;
    auto along = [](const Point& a, const Point& b, double t) {
        const double len = a.Distance(b);
        return Point{a.X + (b.X - a.X) * t / len, a.Y + (b.Y - a.Y) * t / len};
    };
    if (d <= 0)
        return along(pts[0], pts[1], d);
    double left = d;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double seg = pts[i - 1].Distance(pts[i]);
        // The last segment takes whatever distance is left, even more than its length, which
        // produces the extension past the end.
        if (left <= seg || i + 1 == pts.size())
            return along(pts[i - 1], pts[i], left);
        left -= seg;
    }
    return pts.back();
}

std::unique_ptr<GeoRegion> GeoRegion::ConvertToRegion(int) const
{
    auto region = std::make_unique<GeoRegion>();
    for (const Points& ring : parts_)
        region->AddPart(ring);
    if (const Style* s = GetStyle())
        region->SetStyle(*s);
    return region;
}

// Rings are stored closed, so each resulting part ends at its starting point.
std::unique_ptr<GeoLine> GeoRegion::ConvertToLine(int) const
{
    auto line = std::make_unique<GeoLine>();
    for (const Points& ring : parts_)
        line->AddPart(ring);
    if (const Style* s = GetStyle())
        line->SetStyle(*s);
    return line;
}

// The box test is exact and confines p to the extent of the edge. Only the cross product gets
// slack, scaled by coordinate size and edge length, because its rounding error grows with both.
static bool OnSegment(const Point& p, const Point& a, const Point& b)
{
    if (p.X < std::min(a.X, b.X) || p.X > std::max(a.X, b.X) || p.Y < std::min(a.Y, b.Y) ||
        p.Y > std::max(a.Y, b.Y))
        return false;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double cross = dx * (p.Y - a.Y) - dy * (p.X - a.X);
    const double scale = 1.0 + std::abs(a.X) + std::abs(a.Y) + std::abs(b.X) + std::abs(b.Y);
    return std::abs(cross) <= 1e-12 * scale * (1.0 + std::abs(dx) + std::abs(dy));
}

// One edge of a ring against p: true when p lies on it; otherwise inside flips when the edge
// crosses the ray from p to the right.
static bool OnEdgeOrCrossing(const Point& p, const Point& a, const Point& b, bool& inside)
{
    // Must come before the crossing test: a point on the edge is settled as boundary and must not
    // flip inside.
    if (OnSegment(p, a, b))
        return true;
    if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
        inside = !inside;
    return false;
}

// -1 outside, 0 on the boundary, 1 inside (even-odd), in one pass over the ring.
static int Locate(const Point& p, const Points& ring)
{
    const auto& d = ring.Data();
    const std::size_t n = d.size();
    bool inside = false;
    // j trails i, so the first edge joins the last vertex to the first. For an empty ring n - 1
    // wraps round, but the loop does not run and the answer is -1.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        if (OnEdgeOrCrossing(p, d[i], d[j], inside))
            return 0;
    return inside ? 1 : -1;
}

// A point on any ring counts as inside, the edge of a hole included. Otherwise an odd number of
// containing rings decides: 2 means in a hole, 3 on an island in it. The second parameter is not
// used.
bool GeoRegion::Operation17(const Point& p, double) const
{
    if (!std::isfinite(p.X) || !std::isfinite(p.Y))
        return false;
    int inside = 0;
    for (const Points& ring : parts_) {
        if (ring.Count() < 3)
            continue;
        const int where = Locate(p, ring);
        if (where == 0)
            return true;
        if (where > 0)
            ++inside;
    }
    return inside % 2 == 1;
}

static Rect RingBounds(const Points& ring)
{
    Rect r = Rect::Empty();
    for (const Point& p : ring.Data())
        r.Unite(p);
    return r;
}

namespace {

// Computed once per ring, so that comparing many pairs does not walk the points again for boxes
// and areas.
struct RingFacts {
    Rect bounds;
    double area = 0.0;
    bool usable = false;
};

RingFacts FactsOf(const Points& ring)
{
    return {RingBounds(ring), std::abs(SignedRingArea(ring)), ring.Count() >= 3};
}

// Locate over a long ring with its edges sorted into horizontal bands: only the edges whose
// y-span holds the point can touch it or cross its ray, so the answer is Locate's exactly.
class BandedRing {
public:
    // The ring must have at least one point and must outlive this object, which keeps a reference
    // to it.
    explicit BandedRing(const Points& ring) : ring_(ring)
    {
        const auto& d = ring.Data();
        const std::size_t n = d.size();
        double y1 = d.front().Y;
        y0_ = y1;
        for (const Point& p : d) {
            y0_ = std::min(y0_, p.Y);
            y1 = std::max(y1, p.Y);
        }
        // About four vertices per band: 400 vertices give 100 bands.
        bands_ = static_cast<int>(std::clamp<std::size_t>(n / 4, 1, 4096));
        step_ = (y1 - y0_) / bands_;
        // A ring without height would give a zero divisor in Band, so it gets a single band of
        // height 1.
        if (!(step_ > 0)) {
            bands_ = 1;
            step_ = 1.0;
        }
        edges_.resize(static_cast<std::size_t>(bands_));
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const int from = Band(std::min(d[i].Y, d[j].Y));
            const int to = Band(std::max(d[i].Y, d[j].Y));
            // An edge is listed in every band it passes through, so looking up the one band of a
            // point is enough.
            for (int b = from; b <= to; ++b)
                edges_[static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(i));
        }
    }

    int Locate(const Point& p) const
    {
        const auto& d = ring_.Data();
        const std::size_t n = d.size();
        if (!(p.Y >= y0_ && p.Y <= y0_ + step_ * bands_))
            return -1;
        bool inside = false;
        for (std::uint32_t i : edges_[static_cast<std::size_t>(Band(p.Y))])
            if (OnEdgeOrCrossing(p, d[i], d[i == 0 ? n - 1 : i - 1], inside))
                return 0;
        return inside ? 1 : -1;
    }

private:
    int Band(double y) const
    {
        // The clamp puts the topmost y in the last band: with y0_ 0, step_ 2 and 5 bands, y = 10
        // computes 5 and becomes 4.
        return std::clamp(static_cast<int>((y - y0_) / step_), 0, bands_ - 1);
    }

    const Points& ring_;
    double y0_ = 0.0, step_ = 1.0;
    int bands_ = 1;
    std::vector<std::vector<std::uint32_t>> edges_;
};

// Whether inner lies inside outer; locate(p) says where p lies against outer.
template <class LocateFn>
bool InsideWithFacts(const Points& inner, const RingFacts& fi, const RingFacts& fo,
                     const LocateFn& locate)
{
    if (!fi.usable || !fo.usable)
        return false;
    const Rect& ib = fi.bounds;
    const Rect& ob = fo.bounds;
    // The box and area comparisons use stored facts and reject most unrelated pairs before any
    // vertex is located.
    if (ib.Left < ob.Left || ib.Right > ob.Right || ib.Bottom < ob.Bottom || ib.Top > ob.Top)
        return false;
    // Equal areas are refused too, so two identical rings do not count as lying inside each other.
    if (fi.area >= fo.area)
        return false;
    bool strictlyInside = false;
    for (const Point& p : inner.Data()) {
        const int where = locate(p);
        // One vertex outside settles it, while vertices on the boundary are allowed and leave the
        // decision to the others.
        if (where < 0)
            return false;
        strictlyInside |= where > 0;
    }
    if (strictlyInside)
        return true;
    // Every vertex lies on the outer boundary: decide by an edge midpoint off that boundary.
    const auto& d = inner.Data();
    // A ring filling a notch of the outer one touches it at every vertex, yet the midpoint across
    // the opening lies outside. For a triangle inscribed in a larger ring the midpoint lies
    // inside.
    for (std::size_t i = 1; i < d.size(); ++i) {
        const Point m{(d[i - 1].X + d[i].X) / 2, (d[i - 1].Y + d[i].Y) / 2};
        const int where = locate(m);
        if (where != 0)
            return where > 0;
    }
    return false;
}

} // namespace

bool RingInsideRing(const Points& inner, const Points& outer)
{
    return InsideWithFacts(inner, FactsOf(inner), FactsOf(outer),
                           [&](const Point& p) { return Locate(p, outer); });
}

// Entry i is the number of other rings that contain ring i: three nested rings, outermost first,
// give 0, 1, 2. Even depths are filled and odd ones are holes, as Area uses them.
std::vector<int> RingDepths(const std::vector<Points>& rings)
{
    const std::size_t n = rings.size();
    std::vector<RingFacts> facts;
    facts.reserve(n);
    Rect all = Rect::Empty();
    for (const Points& r : rings) {
        facts.push_back(FactsOf(r));
        if (facts.back().usable)
            all.Unite(facts.back().bounds);
    }
    // Long rings are located against through their bands, built when first needed.
    constexpr std::size_t kBandedFrom = 64;
    std::vector<std::unique_ptr<BandedRing>> banded(n);
    std::vector<int> depth(n, 0);
    // Adds one to depth[i] when ring j contains ring i, so a pair must not be passed twice.
    auto count = [&](std::size_t i, std::size_t j) {
        if (i == j)
            return;
        const Points& outer = rings[j];
        bool inside = false;
        if (outer.Count() < static_cast<int>(kBandedFrom)) {
            inside = InsideWithFacts(rings[i], facts[i], facts[j],
                                     [&](const Point& p) { return Locate(p, outer); });
        } else {
            // This runs only after the box and area tests have passed, so rings rejected there
            // never have their bands built.
            inside = InsideWithFacts(rings[i], facts[i], facts[j], [&](const Point& p) {
                if (!banded[j])
                    banded[j] = std::make_unique<BandedRing>(outer);
                return banded[j]->Locate(p);
            });
        }
        if (inside)
            ++depth[i];
    };
    // With fewer than 32 rings, at most 961 pairs are tried directly and no grid is built.
    if (n < 32 || all.IsEmpty()) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                count(i, j);
        return depth;
    }
    // A ring can lie only inside rings whose box holds its box, and each of those covers the
    // cell of its box's lower left corner: a grid of cells gives the candidates.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    // Rings that all share one X would give zero-width cells; 1.0 avoids dividing by zero and puts
    // them in the first column.
    const double w = all.Width() > 0 ? all.Width() / side : 1.0;
    const double h = all.Height() > 0 ? all.Height() / side : 1.0;
    auto cellX = [&](double x) {
        return std::clamp(static_cast<int>((x - all.Left) / w), 0, side - 1);
    };
    auto cellY = [&](double y) {
        return std::clamp(static_cast<int>((y - all.Bottom) / h), 0, side - 1);
    };
    std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(side * side));
    for (std::size_t j = 0; j < n; ++j) {
        // Rings with too few points are left out of the grid and keep depth 0, the same result the
        // pairwise path gives them.
        if (!facts[j].usable)
            continue;
        const Rect& b = facts[j].bounds;
        for (int y = cellY(b.Bottom); y <= cellY(b.Top); ++y)
            for (int x = cellX(b.Left); x <= cellX(b.Right); ++x)
                cells[static_cast<std::size_t>(y * side + x)].push_back(
                    static_cast<std::uint32_t>(j));
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!facts[i].usable)
            continue;
        const Rect& b = facts[i].bounds;
        // Only one cell is read, and a ring is listed at most once per cell, so each candidate is
        // counted once. Cells only preselect; count still makes the exact test.
        for (std::uint32_t j :
             cells[static_cast<std::size_t>(cellY(b.Bottom) * side + cellX(b.Left))])
            count(i, j);
    }
    return depth;
}

} // namespace engine
