/*
 * Runs overlays, predicates, distances, buffers and unions by converting geometries to GEOS and
 * converting results back, while line crossings are found with plain segment arithmetic. Overlay
 * serves the set operations and Relate the two-geometry tests; both stop at the first operand that
 * fails to convert. Distance and SpatialPredicate flatten groups first and work member by member.
 * SpatialPredicate and RegionUnion keep converted geometries between calls, the first to test many
 * candidates, the second to unite everything in one step.
 */
#include "engine/spatial_operator.h"

#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/geos_bridge.h"

#include <algorithm>
#include <cmath>

namespace engine {

using geos::Context;

namespace {

// Subtrahend lines closer than this to the target are snapped onto it, so that a stretch cut
// from a line by its own crossing points really cancels.
constexpr double kLineSnap = 1e-9;

enum class Op { Intersection, Difference, Union };

// Converts g to the kind named by dimension, not by what g actually holds, so the caller decides
// which kind of geometry comes back even when the result is empty. The style comes from styleFrom,
// since a GEOS geometry carries none.
GeometryPtr FromGeos(const GEOSGeometry* g, int dimension, const Geometry& styleFrom)
{
    GeometryPtr out;
    if (dimension == 2) {
        out = geos::ToRegion(g);
    } else if (dimension == 1) {
        std::unique_ptr<GeoLine> line = geos::ToLine(g);
        // Parts without length are dropped, so a line that is only touched at a point does not
        // count as having a part there.
        auto kept = std::make_unique<GeoLine>();
        for (const Points& part : line->Parts())
            if (GeoLine(part).Length() > 0)
                kept->AddPart(part);
        out = std::move(kept);
    } else {
        // A point result keeps only the first point found. With no point at all, an empty line
        // stands for the empty result.
        const std::vector<Point> pts = geos::ToPoints(g);
        if (pts.empty())
            out = std::make_unique<GeoLine>();
        else
            out = std::make_unique<GeoPoint>(pts.front());
    }
    if (const Style* s = styleFrom.GetStyle())
        out->SetStyle(*s);
    return out;
}

// Converts both operands, runs op and reads the result back in a dimension derived from the
// operands. For a region (2) and a line (1), Intersection gives a line, Union a region, and
// Difference the kind of a. The style is taken from a.
GeometryPtr Overlay(Op op, const Geometry& a, const Geometry& b, int n)
{
    const int da = geos::Dimension(a), db = geos::Dimension(b);
    if (da < 0 || db < 0)
        return Fail(QStringLiteral("Groups and unknown types take no part in overlays"),
                    GeometryPtr{});
    geos::Ptr ga = geos::ToGeos(a, n);
    if (!ga)
        return nullptr;
    geos::Ptr gb = geos::ToGeos(b, n);
    if (!gb)
        return nullptr;
    int dim = da;
    geos::Ptr result;
    switch (op) {
    case Op::Intersection:
        dim = std::min(da, db);
        result.reset(GEOSIntersection_r(Context(), ga.get(), gb.get()));
        break;
    case Op::Difference:
        // Only line minus line is snapped. gb is moved onto ga and not the reverse, so the
        // remaining pieces keep the coordinates of a. If the snap itself fails, the difference
        // runs with gb as it was.
        if (da == 1 && db == 1) {
            if (geos::Ptr snapped{GEOSSnap_r(Context(), gb.get(), ga.get(), kLineSnap)})
                gb = std::move(snapped);
        }
        result.reset(GEOSDifference_r(Context(), ga.get(), gb.get()));
        break;
    case Op::Union:
        dim = std::max(da, db);
        result.reset(GEOSUnion_r(Context(), ga.get(), gb.get()));
        break;
    }
    if (!result)
        return geos::Failed(QStringLiteral("The overlay failed"));
    return FromGeos(result.get(), dim, a);
}

// A failed measurement counts as 0, which Split treats the same as a piece without area.
double AreaOf(const GEOSGeometry* g)
{
    double a = 0.0;
    return GEOSArea_r(Context(), g, &a) ? a : 0.0;
}

// Members of a group (recursively) or the geometry itself.
void Flatten(const Geometry& g, std::vector<const Geometry*>& out)
{
    if (g.GeometryType() == kGeoCompound) {
        const auto& c = static_cast<const GeoCompound&>(g);
        for (int i = 1; i <= c.PartCount(); ++i)
            Flatten(*c.Member(i), out);
    } else {
        out.push_back(&g);
    }
}

// Two-geometry predicate through GEOS; false with an engine error when either cannot take part.
template <typename Test> bool Relate(const Geometry& a, const Geometry& b, int n, Test test)
{
    // Empty operands answer false before any conversion and without an engine error. So two empty
    // geometries are not equal under Relation1, and an empty one is not covered by anything.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    geos::Ptr ga = geos::ToGeos(a, n);
    if (!ga)
        return false;
    geos::Ptr gb = geos::ToGeos(b, n);
    if (!gb)
        return false;
    // GEOS predicates return 1 for true, 0 for false and 2 for an exception. Testing the char as a
    // plain bool would turn an exception into a match.
    const char r = test(ga.get(), gb.get());
    if (r == 2) {
        geos::Failed(QStringLiteral("The spatial test failed"));
        return false;
    }
    return r == 1;
}

// ---- crossings for the line members --------------------------------------------------------

struct Segment {
    Point a, b;
};

// The segments of g's outline: ring edges of a region form, parts of a line form, text boxes.
void OutlineSegments(const Geometry& g, int n, std::vector<Segment>& out)
{
    // Joins neighbouring points only and does not close the outline, so a ring has to repeat its
    // first point. Pairs of equal points are skipped, as they have no direction to intersect with.
    auto add = [&](const Points& pts) {
        const auto& d = pts.Data();
        for (std::size_t i = 1; i < d.size(); ++i)
            if (!(d[i - 1] == d[i]))
                out.push_back({d[i - 1], d[i]});
    };
    const int type = g.GeometryType();
    if (type == kGeoCompound) {
        const auto& c = static_cast<const GeoCompound&>(g);
        for (int i = 1; i <= c.PartCount(); ++i)
            OutlineSegments(*c.Member(i), n, out);
    } else if (type == kGeoText) {
        const auto& t = static_cast<const GeoText&>(g);
        for (int i = 1; i <= t.PartCount(); ++i)
            add(t.PartBox(i, TextViewScale()));
    } else if (IsRegionLike(type) || IsLineLike(type)) {
        // Curved shapes are broken into n segments here, so crossings are found on the polyline
        // and not on the true curve. Types outside these branches, such as points, add nothing.
        std::unique_ptr<GeoLine> line = g.ConvertToLine(n);
        if (line)
            for (const Points& part : line->Parts())
                add(part);
    }
}

double Cross(const Point& u, const Point& v)
{
    return u.X * v.Y - u.Y * v.X;
}

// Parameters t along a-b where the segment meets s (a single crossing, or both ends of a
// collinear overlap).
void SegmentHits(const Point& a, const Point& b, const Segment& s, std::vector<double>& ts)
{
    const Point r{b.X - a.X, b.Y - a.Y};
    const Point q{s.b.X - s.a.X, s.b.Y - s.a.Y};
    const Point w{s.a.X - a.X, s.a.Y - a.Y};
    const double denom = Cross(r, q);
    const double lr = std::hypot(r.X, r.Y), lq = std::hypot(q.X, q.Y);
    constexpr double eps = 1e-12;
    // denom equals lr * lq times the sine of the angle between the segments, so scaling eps by
    // both lengths makes this a test of the angle, whatever the size of the coordinates.
    if (std::abs(denom) > eps * lr * lq) {
        const double t = Cross(w, q) / denom;
        const double u = Cross(w, r) / denom;
        // The small margin keeps hits at segment ends that rounding pushed just outside 0..1.
        // Clamping then brings t back, so no hit lies beyond a or b.
        if (t >= -eps && t <= 1 + eps && u >= -eps && u <= 1 + eps)
            ts.push_back(std::clamp(t, 0.0, 1.0));
        return;
    }
    // Parallel: only a collinear overlap meets.
    if (std::abs(Cross(w, r)) > eps * lr * (lr + std::hypot(w.X, w.Y)))
        return;
    // Projects both ends of s onto a-b. With a-b from (0,0) to (10,0) and s from (12,0) to (6,0),
    // the values are 1.2 and 0.6; after swapping and clamping the overlap is 0.6 to 1.0.
    const double rr = r.X * r.X + r.Y * r.Y;
    double t0 = (w.X * r.X + w.Y * r.Y) / rr;
    double t1 = ((s.b.X - a.X) * r.X + (s.b.Y - a.Y) * r.Y) / rr;
    if (t0 > t1)
        std::swap(t0, t1);
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, 1.0);
    // Segments that only share an end give t0 == t1, and the same value is added twice. The
    // callers drop such repeats.
    if (t0 <= t1) {
        ts.push_back(t0);
        ts.push_back(t1);
    }
}

// Returns the end points themselves at t = 0 and t = 1, because the formula could round b slightly
// off. The end of one segment then equals the start of the next, which AddDistinct relies on.
Point At(const Point& a, const Point& b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// Compares with the last point only, so a place the line comes back to later is listed again.
void AddDistinct(Points& pts, const Point& p)
{
    if (pts.IsEmpty() || !(pts.Data().back() == p))
        pts.Add(p);
}

bool FinitePoints(const GeoMultiPart& g)
{
    for (const Points& part : g.Parts())
        for (const Point& p : part.Data())
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                return false;
    return true;
}

} // namespace

// ---- SpatialOperator -----------------------------------------------------------------------

GeometryPtr SpatialOperator::Intersection(const Geometry& other) const
{
    return Overlay(Op::Intersection, *g_, other, Segments);
}

GeometryPtr SpatialOperator::Difference(const Geometry& other) const
{
    return Overlay(Op::Difference, *g_, other, Segments);
}

GeometryPtr SpatialOperator::Union(const Geometry& other) const
{
    return Overlay(Op::Union, *g_, other, Segments);
}

GeometryPtr SpatialOperator::Operation5(const Geometry& column) const
{
    return Union(column);
}

// Here the operand is the one being cut and this geometry is the cutter. Both outputs are released
// first and filled only after all checks pass, so every failure leaves them null. For that reason
// region must not be an object owned by part1 or part2.
bool SpatialOperator::Split(const Geometry& region, std::unique_ptr<GeoRegion>& part1,
                            std::unique_ptr<GeoRegion>& part2) const
{
    part1.reset();
    part2.reset();
    if (!IsRegionLike(region.GeometryType()) || geos::Dimension(*g_) != 2)
        return Fail(QStringLiteral("Only a region is split, and only by an area"), false);
    geos::Ptr r = geos::ToGeos(region, Segments);
    if (!r)
        return false;
    geos::Ptr cutter = geos::ToGeos(*g_, Segments);
    if (!cutter)
        return false;
    geos::Ptr inside(GEOSIntersection_r(Context(), r.get(), cutter.get()));
    geos::Ptr outside(GEOSDifference_r(Context(), r.get(), cutter.get()));
    if (!inside || !outside) {
        geos::Failed(QStringLiteral("The split failed"));
        return false;
    }
    // Pieces are judged by area and not by emptiness: a cutter that only touches the region's edge
    // can give a non-empty intersection made of lines or points, which is no cut.
    if (AreaOf(inside.get()) <= 0)
        return Fail(QStringLiteral("The objects do not cross"), false);
    if (AreaOf(outside.get()) <= 0)
        return Fail(QStringLiteral("The cutter covers the whole region"), false);
    part1 = geos::ToRegion(inside.get());
    part2 = geos::ToRegion(outside.get());
    if (const Style* s = region.GetStyle()) {
        part1->SetStyle(*s);
        part2->SetStyle(*s);
    }
    return true;
}

// Takes the minimum over all pairs of members, skipping empty ones. One member that cannot be
// converted or measured voids the whole answer, since a minimum over the remaining pairs could be
// too large.
std::optional<double> SpatialOperator::Distance(const Geometry& other) const
{
    std::vector<const Geometry*> as, bs;
    Flatten(*g_, as);
    Flatten(other, bs);
    std::optional<double> best;
    for (const Geometry* a : as) {
        if (a->IsEmpty())
            continue;
        geos::Ptr ga = geos::ToGeos(*a, Segments);
        if (!ga)
            return std::nullopt;
        for (const Geometry* b : bs) {
            if (b->IsEmpty())
                continue;
            geos::Ptr gb = geos::ToGeos(*b, Segments);
            if (!gb)
                return std::nullopt;
            // A member can hold points and still convert to nothing. Such a pair is skipped,
            // because the 0 GEOS gives for empty input would pass for contact.
            if (GEOSisEmpty_r(Context(), ga.get()) || GEOSisEmpty_r(Context(), gb.get()))
                continue;
            double d = 0.0;
            if (!GEOSDistance_r(Context(), ga.get(), gb.get(), &d)) {
                geos::Failed(QStringLiteral("The distance failed"));
                return std::nullopt;
            }
            if (!best || d < *best)
                best = d;
        }
    }
    if (!best)
        EngineError().Set(QStringLiteral("No distance between empty geometries"));
    return best;
}

// ---- SpatialRelation -----------------------------------------------------------------------

bool SpatialRelation::Contains(const Geometry& other) const
{
    // The arguments are swapped: b is other, so this asks whether other covers this geometry.
    // Relation3 asks the reverse.
    return Relate(*g_, other, Segments, [](const GEOSGeometry* a, const GEOSGeometry* b) {
        return GEOSCovers_r(Context(), b, a);
    });
}

bool SpatialRelation::Relation1(const Geometry& other) const
{
    return Relate(*g_, other, Segments, [](const GEOSGeometry* a, const GEOSGeometry* b) {
        return GEOSEquals_r(Context(), a, b);
    });
}

bool SpatialRelation::Relation3(const Geometry& other) const
{
    return Relate(*g_, other, Segments, [](const GEOSGeometry* a, const GEOSGeometry* b) {
        return GEOSCovers_r(Context(), a, b);
    });
}

// Texts are tested by their anchor points instead of their boxes, so a label whose letters reach
// past the boundary still counts as inside. All anchors must lie inside, and other types go
// straight to Relation3.
bool SpatialRelation::Relation8(const Geometry& other) const
{
    if (other.GeometryType() != kGeoText)
        return Relation3(other);
    const auto& text = static_cast<const GeoText&>(other);
    // Without this check a text with no parts would skip the loop and count as inside.
    if (text.IsEmpty())
        return false;
    for (const TextPart& part : text.Parts())
        if (!Relation3(GeoPoint(part.X, part.Y)))
            return false;
    return true;
}

// ---- SpatialPredicate ----------------------------------------------------------------------

struct SpatialPredicate::Prepared {
    geos::Ptr geometry;
    geos::PreparedPtr prepared;
};

// Converts and prepares each non-empty member once, so that Test converts only the candidate. Any
// early return leaves valid_ false, and Test then rejects every candidate even if some parts were
// already stored. An empty query is valid but has no parts, so it matches nothing.
SpatialPredicate::SpatialPredicate(int relation, const Geometry& query, int segments)
    : relation_(relation), segments_(segments), bounds_(query.Bounds())
{
    if (relation != kRelationIntersects && relation != kRelationInteriorsIntersect &&
        relation != kRelationTouchesOrOverlaps) {
        EngineError().Set(QStringLiteral("Unknown spatial relation %1").arg(relation));
        return;
    }
    std::vector<const Geometry*> members;
    Flatten(query, members);
    for (const Geometry* m : members) {
        if (m->IsEmpty())
            continue;
        auto p = std::make_unique<Prepared>();
        p->geometry = geos::ToGeos(*m, segments);
        if (!p->geometry)
            return;
        if (GEOSisEmpty_r(Context(), p->geometry.get()))
            continue;
        p->prepared.reset(GEOSPrepare_r(Context(), p->geometry.get()));
        if (!p->prepared) {
            geos::Failed(QStringLiteral("The query geometry could not be prepared"));
            return;
        }
        parts_.push_back(std::move(p));
    }
    valid_ = true;
}

// Defined here because destroying parts_ needs the complete Prepared type, which the header only
// declares.
SpatialPredicate::~SpatialPredicate() = default;

bool SpatialPredicate::Test(const Geometry& candidate) const
{
    // The comparison of bounds comes first because it is cheap and spares the conversion of
    // candidates that lie far away.
    if (!valid_ || parts_.empty() || !bounds_.Intersects(candidate.Bounds()))
        return false;
    std::vector<const Geometry*> members;
    Flatten(candidate, members);
    return std::any_of(members.begin(), members.end(),
                       [&](const Geometry* m) { return TestOne(*m); });
}

// One pair that meets is enough. Two squares sharing only an edge intersect and touch, so they
// match relations 5 and 9 but not 6. For 6 the loop goes on after a mere touch, since a later part
// may overlap the candidate.
bool SpatialPredicate::TestOne(const Geometry& candidate) const
{
    if (candidate.IsEmpty())
        return false;
    geos::Ptr g = geos::ToGeos(candidate, segments_);
    if (!g || GEOSisEmpty_r(Context(), g.get()))
        return false;
    for (const auto& p : parts_) {
        const char meets = GEOSPreparedIntersects_r(Context(), p->prepared.get(), g.get());
        if (meets != 1)
            continue;
        if (relation_ != kRelationInteriorsIntersect)
            return true;
        // Interiors meet exactly when they meet and do not merely touch.
        if (GEOSPreparedTouches_r(Context(), p->prepared.get(), g.get()) == 0)
            return true;
    }
    return false;
}

// Prepares the query anew on every call, so testing many candidates is better done with one
// SpatialPredicate.
bool SpatialRelationHolds(int relation, const Geometry& query, const Geometry& candidate)
{
    return SpatialPredicate(relation, query).Test(candidate);
}

// ---- unions --------------------------------------------------------------------------------

struct RegionUnion::Impl {
    int segments = kDefaultSegments;
    int count = 0;
    std::vector<geos::Ptr> polygons;
};

RegionUnion::RegionUnion(int segments) : impl_(std::make_unique<Impl>())
{
    impl_->segments = segments;
}

RegionUnion::~RegionUnion() = default;
// Moving hands over impl_ and leaves the source without one. A moved-from object can be assigned
// to or destroyed, but Add, Count and Result would dereference null.
RegionUnion::RegionUnion(RegionUnion&&) noexcept = default;
RegionUnion& RegionUnion::operator=(RegionUnion&&) noexcept = default;

bool RegionUnion::Add(const Geometry& g)
{
    if (!IsRegionLike(g.GeometryType()))
        return Fail(QStringLiteral("Only areas are united"), false);
    geos::Ptr multi = geos::ToGeos(g, impl_->segments);
    if (!multi)
        return false;
    // GEOSGetGeometryN_r returns a piece still owned by multi, which is freed when Add returns, so
    // each piece is cloned. Storing single polygons lets Result put them all into one flat
    // collection.
    for (int i = 0, n = GEOSGetNumGeometries_r(Context(), multi.get()); i < n; ++i)
        impl_->polygons.emplace_back(
            GEOSGeom_clone_r(Context(), GEOSGetGeometryN_r(Context(), multi.get(), i)));
    ++impl_->count;
    return true;
}

int RegionUnion::Count() const
{
    return impl_->count;
}

std::unique_ptr<GeoRegion> RegionUnion::Result() const
{
    std::vector<GEOSGeometry*> copies;
    copies.reserve(impl_->polygons.size());
    // The collection takes ownership of the geometries it is given, though not of the array.
    // Passing clones keeps polygons intact, so more geometries can be added and Result called
    // again.
    for (const geos::Ptr& p : impl_->polygons)
        copies.push_back(GEOSGeom_clone_r(Context(), p.get()));
    geos::Ptr all(GEOSGeom_createCollection_r(Context(), GEOS_MULTIPOLYGON, copies.data(),
                                              static_cast<unsigned>(copies.size())));
    if (!all)
        return geos::Failed(QStringLiteral("The union failed"));
    // The collected polygons may overlap; the unary union dissolves them together, which saves a
    // growing overlay for each geometry.
    geos::Ptr united(GEOSUnaryUnion_r(Context(), all.get()));
    if (!united)
        return geos::Failed(QStringLiteral("The union failed"));
    return geos::ToRegion(united.get());
}

std::unique_ptr<GeoRegion> UnionAll(const std::vector<const Geometry*>& geometries, int segments)
{
    RegionUnion u(segments);
    // Null pointers and other kinds are skipped, but a region that Add refuses ends the whole
    // union with null.
    for (const Geometry* g : geometries)
        if (g && IsRegionLike(g->GeometryType()) && !u.Add(*g))
            return nullptr;
    return u.Result();
}

// Always returns a region: when other is missing, empty or no region, or when the overlay fails,
// the result is a copy of this one. A caller cannot tell a failed union from the returned value
// alone.
GeoRegion GeoRegion::Union(const Geometry* other) const
{
    GeoRegion result(*this);
    if (!other || other->IsEmpty() || !IsRegionLike(other->GeometryType()))
        return result;
    GeometryPtr u = Overlay(Op::Union, *this, *other, kDefaultSegments);
    if (!u)
        return result;
    // Overlay was asked for a union of two areas, so FromGeos took its region branch and the cast
    // holds.
    GeoRegion united = static_cast<GeoRegion&>(*u);
    // The result follows this region's style exactly, including having none, so a style set during
    // conversion does not remain.
    if (const Style* s = GetStyle())
        united.SetStyle(*s);
    else
        united.ClearStyle();
    return united;
}

// ---- line members --------------------------------------------------------------------------

std::unique_ptr<GeoRegion> GeoLine::Buffer(double d, int n) const
{
    // The finite test on d is needed because NaN fails d <= 0 and would otherwise be passed to
    // GEOS as a distance.
    if (IsEmpty() || !FinitePoints(*this) || !std::isfinite(d))
        return Fail(QStringLiteral("Only a line with points is buffered"),
                    std::unique_ptr<GeoRegion>{});
    std::unique_ptr<GeoRegion> region;
    if (d <= 0) {
        region = std::make_unique<GeoRegion>();
    } else {
        geos::Ptr g = geos::ToGeos(*this, kDefaultSegments);
        if (!g)
            return nullptr;
        // n is the number of segments per quarter circle, so n = 8 rounds a full circle with 32
        // edges. It is kept within 1 to 1000, so zero or negative values still work and huge ones
        // cannot blow up the result.
        geos::Ptr b(GEOSBuffer_r(Context(), g.get(), d, std::clamp(n, 1, 1000)));
        if (!b)
            return geos::Failed(QStringLiteral("The buffer failed"));
        region = geos::ToRegion(b.get());
    }
    if (const Style* s = GetStyle())
        region->SetStyle(*s);
    return region;
}

// Returns the points where this line meets the outline of g, ordered along the line. Each segment
// is intersected with every outline segment whose bounds it meets, and each hit remembers its
// distance from the start of the line for sorting.
Points GeoLine::Operation34(const Geometry& g) const
{
    std::vector<Segment> outline;
    OutlineSegments(g, kDefaultSegments, outline);
    struct Hit {
        double along;
        Point p;
    };
    std::vector<Hit> hits;
    // Runs on across parts without counting the gaps between them. If the first part is 10 long
    // and the second 5, a hit halfway along the second lies at 12.5.
    double start = 0.0;
    for (const Points& part : parts_) {
        const auto& d = part.Data();
        for (std::size_t i = 1; i < d.size(); ++i) {
            const Point &a = d[i - 1], &b = d[i];
            const double len = a.Distance(b);
            if (len == 0 || !std::isfinite(len))
                continue;
            const Rect box = Rect::FromPoints(a, b);
            std::vector<double> ts;
            for (const Segment& s : outline)
                if (box.Intersects(Rect::FromPoints(s.a, s.b)))
                    SegmentHits(a, b, s, ts);
            for (double t : ts)
                hits.push_back({start + t * len, At(a, b, t)});
            start += len;
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& x, const Hit& y) { return x.along < y.along; });
    Points out;
    // Drops a point already in the result, such as a corner hit through both of its edges. The
    // comparison covers all kept points, so where the line passes the same place twice only the
    // first pass is listed.
    for (const Hit& h : hits)
        if (std::none_of(out.Data().begin(), out.Data().end(),
                         [&](const Point& p) { return p.Distance(h.p) <= 1e-12; }))
            out.Add(h.p);
    return out;
}

// Returns the ends of the stretches of this line inside a region, or the crossings when g is no
// region. Separate stretches follow one another in a single list, with nothing marking the gap
// between them.
Points GeoLine::Operation35(const Geometry& g) const
{
    if (!IsRegionLike(g.GeometryType()))
        return Operation34(g);
    std::unique_ptr<GeoRegion> region = g.ConvertToRegion(kDefaultSegments);
    if (!region)
        return {};
    // The outline comes from the same converted region that is asked about the midpoints, so
    // breaks and inside tests agree on the segments of a curved shape.
    std::vector<Segment> outline;
    OutlineSegments(*region, kDefaultSegments, outline);
    Points out;
    for (const Points& part : parts_) {
        const auto& d = part.Data();
        for (std::size_t i = 1; i < d.size(); ++i) {
            const Point &a = d[i - 1], &b = d[i];
            if (a == b || !std::isfinite(a.X + a.Y + b.X + b.Y))
                continue;
            // Starting with both ends lets a segment without crossings count as one stretch. A
            // line from (0,0) to (10,0) through a square spanning x = 2 to 6 gets breaks 0, 0.2,
            // 0.6 and 1; of the midpoints 0.1, 0.4 and 0.8 only 0.4 is inside, which gives (2,0)
            // and (6,0).
            std::vector<double> ts{0.0, 1.0};
            const Rect box = Rect::FromPoints(a, b);
            for (const Segment& s : outline)
                if (box.Intersects(Rect::FromPoints(s.a, s.b)))
                    SegmentHits(a, b, s, ts);
            std::sort(ts.begin(), ts.end());
            // Each stretch between two breaks lies wholly inside or outside.
            for (std::size_t k = 1; k < ts.size(); ++k) {
                // Repeated breaks, from corners or overlaps, would give stretches without length.
                if (ts[k] <= ts[k - 1])
                    continue;
                if (region->Operation17(At(a, b, (ts[k - 1] + ts[k]) / 2))) {
                    AddDistinct(out, At(a, b, ts[k - 1]));
                    AddDistinct(out, At(a, b, ts[k]));
                }
            }
        }
    }
    // A single point makes no stretch, so the result is either empty or has at least two points.
    return out.Count() >= 2 ? out : Points{};
}

} // namespace engine
