#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Style& Geometry::EnsureStyle()
{
    if (!style_)
        style_ = Style{};
    return *style_;
}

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

bool GeoMultiPart::IsEmpty() const
{
    return std::all_of(parts_.begin(), parts_.end(), [](const Points& p) { return p.IsEmpty(); });
}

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
    parts_[static_cast<std::size_t>(i - 1)] = pts;
    return true;
}

void GeoMultiPart::AddPart(const Points& pts)
{
    parts_.push_back(pts);
}

bool GeoMultiPart::RemovePart(int i)
{
    if (i < 1 || i > PartCount())
        return false;
    parts_.erase(parts_.begin() + (i - 1));
    return true;
}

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
}

void GeoMultiPart::Rotate(const Point& centre, double angleDeg)
{
    for (Points& part : parts_)
        for (Point& p : part.Data())
            p = RotatedPoint(p, centre, angleDeg);
}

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
        double half = PartLength(part) / 2.0;
        for (std::size_t i = 1; i < d.size(); ++i) {
            const double seg = d[i - 1].Distance(d[i]);
            if (seg >= half && seg > 0) {
                const double t = half / seg;
                return {d[i - 1].X + (d[i].X - d[i - 1].X) * t,
                        d[i - 1].Y + (d[i].Y - d[i - 1].Y) * t};
            }
            half -= seg;
        }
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
    Points closed = ring;
    if (closed.Count() > 0 && !(closed.Data().front() == closed.Data().back()))
        closed.Add(closed.Data().front());
    parts_.push_back(std::move(closed));
}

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
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

double GeoRegion::Area() const
{
    // Even-odd nesting: a ring inside an odd number of others is a hole.
    double area = 0.0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Points& ring = parts_[i];
        if (ring.Count() < 3)
            continue;
        int depth = 0;
        const Point probe = ring.Data().front();
        for (std::size_t j = 0; j < parts_.size(); ++j)
            if (j != i && std::abs(SignedRingArea(parts_[j])) > std::abs(SignedRingArea(ring)) &&
                PointInRing(probe, parts_[j]))
                ++depth;
        const double a = std::abs(SignedRingArea(ring));
        area += (depth % 2 == 0) ? a : -a;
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
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            if (xs[i + 1] - xs[i] > best) {
                best = xs[i + 1] - xs[i];
                result = {(xs[i] + xs[i + 1]) / 2.0, y};
            }
        }
        if (best > 0.0)
            return result;
    }
    return b.CenterPoint();
}

} // namespace engine
