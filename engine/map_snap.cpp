/*
 * Finds the map point that a cursor position should snap to, among the cached shapes of the
 * visible layers. FindSnap brings each layer's cache up to date, skips records whose box is out of
 * reach, and offers candidate points from the rest to two running bests, one for point-like
 * targets and one for edges. Both work in squared map units, so the pixel tolerance is converted
 * once at the start.
 */
#include "engine/map_snap.h"

#include "engine/geometry_shapes.h"
#include "engine/map_layer.h"

#include <cmath>

namespace engine {

void SnapOption::EnableAll()
{
    for (bool& o : options_)
        o = true;
}

void SnapOption::DisableAll()
{
    for (bool& o : options_)
        o = false;
}

bool SnapOption::AnyEnabled() const
{
    for (bool o : options_)
        if (o)
            return true;
    return false;
}

namespace {

double Dist2(const Point& a, const Point& b)
{
    const double dx = a.X - b.X, dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// The foot of p on segment ab, clamped to the segment.
Point Foot(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // Both ends coincide, and dividing by the zero length would give no usable point.
    if (len2 == 0.0)
        return a;
    double t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2;
    // For a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3 and is cut to 1, so the foot is the
    // end (10, 0).
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return {a.X + t * dx, a.Y + t * dy};
}

// The nearest candidate so far of one class (point-like, or edge).
struct Best {
    // Starts as the squared tolerance and shrinks with each accepted candidate, so one comparison
    // checks both reach and rank.
    double d2;
    std::optional<SnapHit> hit;

    void Offer(const Point& candidate, const Point& cursor, SnapKind kind, Layer* layer, qint64 id)
    {
        const double d = Dist2(candidate, cursor);
        // On equal distances the candidate offered first stays, which makes the order of layers,
        // records and shapes matter.
        if (d < d2) {
            d2 = d;
            hit = SnapHit{candidate, kind, layer, id};
        }
    }
};

// The type tag alone decides the cast, so it must match the object's real class. Other geometries
// have no centre to offer.
std::optional<Point> CentreOf(const Geometry& g)
{
    switch (g.GeometryType()) {
    case kGeoCircle:
        return static_cast<const GeoCircle&>(g).Center;
    case kGeoEllipse:
        return static_cast<const GeoEllipse&>(g).Center;
    case kGeoSector:
        return static_cast<const GeoSector&>(g).Point28;
    case kGeoArc: {
        const auto& arc = static_cast<const GeoArc&>(g);
        return Point{arc.Coord29(), arc.Coord30()};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<SnapHit> FindSnap(Layers& layers, const ViewTransform& view, QPointF pixel,
                                const SnapOption& option, const SnapExclusion& exclude)
{
    if (!option.AnyEnabled())
        return std::nullopt;
    const Point p = view.PixelToMap(pixel);
    const double tol = view.PixelsToUnits(option.Setting14());
    // Strictly nearer than the tolerance, and the upper layer keeps a tie.
    Best points{tol * tol * (1.0 + 1e-12), std::nullopt};
    Best edges{tol * tol * (1.0 + 1e-12), std::nullopt};
    const double viewScale = view.ViewScale();
    // Layers are counted from 1.
    for (int i = 1; i <= layers.Count(); ++i) {
        Layer* layer = layers.Item(i);
        if (!layer->Visible() || !layer->Option6())
            continue;
        LayerCache& cache = layer->Cache();
        // Must run before the records are read; a layer that cannot be updated is left out.
        if (!cache.Update(layer->Dataset(), layer->Theme().Expression()))
            continue;
        for (CachedRecord& r : cache.Records()) {
            // Both must match, since records of different layers may share an id.
            if (layer == exclude.layer && r.id == exclude.id)
                continue;
            // Text bounds depend on the view scale, so they are renewed before the box test below
            // relies on them.
            if (r.hasText && r.boundsScale != viewScale)
                cache.UpdateTextBounds(r, viewScale);
            const Rect& b = r.bounds;
            if (b.IsEmpty() || p.X < b.Left - tol || p.X > b.Right + tol || p.Y < b.Bottom - tol ||
                p.Y > b.Top + tol)
                continue;
            for (const Shape& s : r.shapes) {
                if (s.kind == Shape::Symbol) {
                    // A symbol offers only its first point and, like text, never reaches the edge
                    // code.
                    if (option.Option3() && !s.parts.empty() && !s.parts[0].empty())
                        points.Offer(s.parts[0][0], p, kSnapPoint, layer, r.id);
                    continue;
                }
                if (s.kind == Shape::Text) {
                    if (option.Option3() && s.text)
                        for (const TextPart& part : s.text->Parts())
                            points.Offer({part.X, part.Y}, p, kSnapPoint, layer, r.id);
                    continue;
                }
                if (option.Option5() && s.curve)
                    if (const auto c = CentreOf(*s.curve))
                        points.Offer(*c, p, kSnapCentre, layer, r.id);
                for (const std::vector<Point>& part : s.parts) {
                    const std::size_t n = part.size();
                    if (n == 0)
                        continue;
                    if (option.Option1()) {
                        // Points of a flattened curve are artefacts of the flattening. A closed
                        // curve such as a circle therefore offers no vertices at all.
                        if (!s.curve) {
                            for (const Point& v : part)
                                points.Offer(v, p, kSnapVertex, layer, r.id);
                        } else if (s.kind == Shape::Polyline) {
                            // A flattened curve's real vertices are only its ends.
                            points.Offer(part.front(), p, kSnapVertex, layer, r.id);
                            points.Offer(part.back(), p, kSnapVertex, layer, r.id);
                        }
                    }
                    if (!option.Option2() && !option.Option4())
                        continue;
                    // A part of one point has no segment and passes through without a candidate.
                    for (std::size_t k = 0; k + 1 < n; ++k) {
                        const Point& a = part[k];
                        const Point& c = part[k + 1];
                        // Midpoints of a flattened curve's pieces would mean nothing to the user,
                        // but its edges below still count, measured to the straight pieces.
                        if (option.Option4() && !s.curve)
                            points.Offer({(a.X + c.X) / 2, (a.Y + c.Y) / 2}, p, kSnapMidpoint,
                                         layer, r.id);
                        if (option.Option2())
                            edges.Offer(Foot(p, a, c), p, kSnapEdge, layer, r.id);
                    }
                }
            }
        }
    }
    // A point-like hit wins even over a nearer edge: with a tolerance of 8, a vertex 5 away beats
    // an edge 1 away. Otherwise a vertex could hardly be caught, as the edges meeting there are at
    // least as near.
    return points.hit ? points.hit : edges.hit;
}

} // namespace engine
