/*
 * Carries geometries into GEOS and results back, and judges whether a ring has any real area. Each
 * thread has its own GEOS context, which also stores the last error text for Failed. ToGeos cleans
 * the input and picks a conversion by type; ToRegion, ToLine and ToPoints walk a result and
 * collect the parts of their own dimension. Regions built by ToRegion carry a mark that lets the
 * next ToGeos skip nesting and repair. Raw GEOS pointers have no owner until a polygon, a
 * collection or a Ptr takes them.
 */
#include "engine/geos_bridge.h"

#include "engine/engine_error.h"
#include "engine/geometry_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace engine::geos {

namespace {

// Holds a GEOS context handle together with its last error. GEOS keeps the address of this object
// for its callback, so the object must stay where it was constructed.
struct ThreadContext {
    GEOSContextHandle_t handle = nullptr;
    QString message;

    ThreadContext()
    {
        handle = GEOS_init_r();
        GEOSContext_setErrorMessageHandler_r(handle, &ThreadContext::OnError, this);
    }
    ~ThreadContext() { GEOS_finish_r(handle); }

    static void OnError(const char* message, void* self)
    {
        static_cast<ThreadContext*>(self)->message = QString::fromUtf8(message);
    }
};

ThreadContext& Thread()
{
    // Created at the thread's first use and finished when the thread ends. A GEOS context must not
    // be used by two threads at once, hence one for each.
    thread_local ThreadContext context;
    return context;
}

static_assert(sizeof(Point) == 2 * sizeof(double), "points are read as pairs of doubles");

bool Finite(const std::vector<Point>& pts)
{
    for (const Point& p : pts)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return false;
    return true;
}

// Drops only neighbours that are exactly equal: A A B A becomes A B A, so the closing point of a
// ring survives.
std::vector<Point> WithoutRepeats(const std::vector<Point>& pts)
{
    std::vector<Point> out;
    out.reserve(pts.size());
    for (const Point& p : pts)
        if (out.empty() || !(out.back() == p))
            out.push_back(p);
    return out;
}

// Copies the points, so the vector may go away afterwards. The two zeros say that the buffer holds
// neither z nor m values.
GEOSCoordSequence* Sequence(const std::vector<Point>& pts)
{
    return GEOSCoordSeq_copyFromBuffer_r(Context(), reinterpret_cast<const double*>(pts.data()),
                                         static_cast<unsigned>(pts.size()), 0, 0);
}

// GEOS takes over the geometries but not the array. The list is cleared so that no caller frees or
// reuses them. An empty list gives an empty collection.
Ptr Collection(int type, std::vector<GEOSGeometry*>& parts)
{
    GEOSGeometry* g = GEOSGeom_createCollection_r(Context(), type, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
    parts.clear();
    return Ptr(g);
}

// Clones of the polygons inside g, at any depth of collections.
void CollectPolygons(const GEOSGeometry* g, std::vector<GEOSGeometry*>& out)
{
    const int type = GEOSGeomTypeId_r(Context(), g);
    if (type == GEOS_POLYGON) {
        // Parts reached through GEOSGetGeometryN_r still belong to their parent, so only clones
        // may go into a new collection.
        if (!GEOSisEmpty_r(Context(), g))
            out.push_back(GEOSGeom_clone_r(Context(), g));
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0, n = GEOSGetNumGeometries_r(Context(), g); i < n; ++i)
            CollectPolygons(GEOSGetGeometryN_r(Context(), g, i), out);
    }
}

Ptr MakeValidPolygons(Ptr g)
{
    // The answer is 1 for valid, 0 for invalid and 2 for an exception, so anything but 1 goes to
    // the repair.
    if (GEOSisValid_r(Context(), g.get()) == 1)
        return g;
    GEOSMakeValidParams* params = GEOSMakeValidParams_create_r(Context());
    GEOSMakeValidParams_setMethod_r(Context(), params, GEOS_MAKE_VALID_STRUCTURE);
    // Pieces that collapse to a line or a point are dropped, since a region can hold only areas.
    GEOSMakeValidParams_setKeepCollapsed_r(Context(), params, 0);
    Ptr valid(GEOSMakeValidWithParams_r(Context(), g.get(), params));
    GEOSMakeValidParams_destroy_r(Context(), params);
    if (!valid)
        return Failed(QStringLiteral("The region could not be repaired"));
    std::vector<GEOSGeometry*> polygons;
    // A repair may yield a single polygon, a multipolygon or a collection. Gathering the polygons
    // gives callers a multipolygon in each of these cases.
    CollectPolygons(valid.get(), polygons);
    return Collection(GEOS_MULTIPOLYGON, polygons);
}

// Also serves line strings and points, which have a coordinate sequence too. The sequence belongs
// to the geometry and must not be freed here.
std::vector<Point> RingPoints(const GEOSGeometry* ring)
{
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(Context(), ring);
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(Context(), seq, &n))
        return {};
    std::vector<Point> pts(n);
    GEOSCoordSeq_copyToBuffer_r(Context(), seq, reinterpret_cast<double*>(pts.data()), 0, 0);
    return pts;
}

void AddRing(GeoRegion& region, std::vector<Point> pts, bool ccw)
{
    // A closed triangle has four points, its first being repeated at the end, so anything shorter
    // bounds no area.
    if (pts.size() < 4)
        return;
    Points ring(std::move(pts));
    // Turns the ring to the wanted direction. Reversal keeps it closed, as both ends are the same
    // point.
    if ((SignedRingArea(ring) > 0) != ccw)
        std::reverse(ring.Data().begin(), ring.Data().end());
    region.AddPart(ring);
}

void CollectRegion(const GEOSGeometry* g, GeoRegion& region)
{
    const int type = GEOSGeomTypeId_r(Context(), g);
    if (type == GEOS_POLYGON) {
        if (GEOSisEmpty_r(Context(), g))
            return;
        // Each shell goes out counter-clockwise with its holes clockwise directly behind it.
        // OverlayRegionToGeos relies on exactly this order and direction.
        AddRing(region, RingPoints(GEOSGetExteriorRing_r(Context(), g)), true);
        for (int i = 0, n = GEOSGetNumInteriorRings_r(Context(), g); i < n; ++i)
            AddRing(region, RingPoints(GEOSGetInteriorRingN_r(Context(), g, i)), false);
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0, n = GEOSGetNumGeometries_r(Context(), g); i < n; ++i)
            CollectRegion(GEOSGetGeometryN_r(Context(), g, i), region);
    }
}

void CollectLine(const GEOSGeometry* g, GeoLine& line)
{
    const int type = GEOSGeomTypeId_r(Context(), g);
    // Points and polygons in a mixed result are passed over; only linear parts count here.
    if (type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
        std::vector<Point> pts = RingPoints(g);
        if (pts.size() >= 2)
            line.AddPart(Points(std::move(pts)));
    } else if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0, n = GEOSGetNumGeometries_r(Context(), g); i < n; ++i)
            CollectLine(GEOSGetGeometryN_r(Context(), g, i), line);
    }
}

void CollectPoints(const GEOSGeometry* g, std::vector<Point>& out)
{
    const int type = GEOSGeomTypeId_r(Context(), g);
    if (type == GEOS_POINT) {
        if (!GEOSisEmpty_r(Context(), g)) {
            std::vector<Point> p = RingPoints(g);
            out.insert(out.end(), p.begin(), p.end());
        }
    } else if (type == GEOS_MULTIPOINT || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0, n = GEOSGetNumGeometries_r(Context(), g); i < n; ++i)
            CollectPoints(GEOSGetGeometryN_r(Context(), g, i), out);
    }
}

Ptr LineToGeos(const std::vector<Points>& parts)
{
    std::vector<GEOSGeometry*> lines;
    for (const Points& part : parts) {
        if (!Finite(part.Data())) {
            // These lines are not yet in a collection, so nothing else would free them.
            for (GEOSGeometry* l : lines)
                GEOSGeom_destroy_r(Context(), l);
            return Failed(QStringLiteral("The line has invalid coordinates"));
        }
        // A part that shrinks to a single point is left out, because a GEOS line needs at least
        // two.
        std::vector<Point> pts = WithoutRepeats(part.Data());
        if (pts.size() >= 2)
            lines.push_back(GEOSGeom_createLineString_r(Context(), Sequence(pts)));
    }
    return Collection(GEOS_MULTILINESTRING, lines);
}

// Represents a text by the boxes of its parts. Their size depends on TextViewScale(), so the
// result is good only for the scale at the time of the call.
Ptr TextToGeos(const GeoText& t)
{
    std::vector<Points> boxes;
    for (int i = 1; i <= t.PartCount(); ++i)
        boxes.push_back(t.PartBox(i, TextViewScale()));
    std::vector<GEOSGeometry*> polygons;
    for (const Points& box : boxes) {
        // Boxes without area or with non-finite corners are skipped rather than failing the text.
        // The ring built below must already be closed, so PartBox has to deliver closed boxes.
        if (!Finite(box.Data()) || std::abs(SignedRingArea(box)) == 0)
            continue;
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(Context(), Sequence(box.Data()));
        polygons.push_back(GEOSGeom_createPolygon_r(Context(), shell, nullptr, 0));
    }
    // Boxes of several parts may overlap: unite them.
    Ptr multi = Collection(GEOS_MULTIPOLYGON, polygons);
    return Ptr(GEOSUnaryUnion_r(Context(), multi.get()));
}

} // namespace

GEOSContextHandle_t Context()
{
    return Thread().handle;
}

QString LastMessage()
{
    return Thread().message;
}

// Returns nullptr_t so that a function yielding any kind of smart pointer can write "return
// Failed(...)". The last GEOS message of this thread is added when there is one.
std::nullptr_t Failed(const QString& what)
{
    const QString detail = Thread().message;
    EngineError().Set(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
    return nullptr;
}

void Deleter::operator()(GEOSGeometry* g) const
{
    GEOSGeom_destroy_r(Context(), g);
}

void PreparedDeleter::operator()(const GEOSPreparedGeometry* g) const
{
    GEOSPreparedGeom_destroy_r(Context(), g);
}

// Gives 0 for points, 1 for lines, 2 for areas including text, and -1 for a type that fits none of
// these.
int Dimension(const Geometry& g)
{
    const int type = g.GeometryType();
    if (type == kGeoPoint)
        return 0;
    if (IsLineLike(type))
        return 1;
    if (IsRegionLike(type) || type == kGeoText)
        return 2;
    return -1;
}

// Turns an unordered list of rings into polygons with holes. Rings at even depth are shells and
// rings at odd depth are holes: a lake in a field has depth 1, and an island in that lake has
// depth 2 and becomes a polygon of its own.
Ptr RegionToGeos(const std::vector<Points>& input)
{
    std::vector<Points> rings;
    for (const Points& ring : input) {
        if (!Finite(ring.Data()))
            return Failed(QStringLiteral("The region has invalid coordinates"));
        std::vector<Point> pts = WithoutRepeats(ring.Data());
        // Open and closed input is brought to one form: A B C A loses its last point, the three
        // corners are counted, and the first is appended again because GEOS needs closed rings.
        if (pts.size() > 1 && pts.front() == pts.back())
            pts.pop_back();
        if (pts.size() < 3)
            continue;
        pts.push_back(pts.front());
        rings.emplace_back(std::move(pts));
    }
    const std::vector<int> depth = RingDepths(rings);
    // Each hole belongs to the smallest ring one level up that holds it.
    std::vector<std::vector<std::size_t>> holes(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (depth[i] % 2 == 0)
            continue;
        // rings.size() stands for "none found yet", so the first candidate is taken without
        // comparing areas.
        std::size_t parent = rings.size();
        for (std::size_t j = 0; j < rings.size(); ++j)
            if (depth[j] == depth[i] - 1 && RingInsideRing(rings[i], rings[j]) &&
                (parent == rings.size() ||
                 std::abs(SignedRingArea(rings[j])) < std::abs(SignedRingArea(rings[parent]))))
                parent = j;
        if (parent < rings.size())
            holes[parent].push_back(i);
    }
    std::vector<GEOSGeometry*> polygons;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (depth[i] % 2 != 0)
            continue;
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(Context(), Sequence(rings[i].Data()));
        std::vector<GEOSGeometry*> inner;
        for (std::size_t h : holes[i])
            inner.push_back(GEOSGeom_createLinearRing_r(Context(), Sequence(rings[h].Data())));
        // The polygon takes over the shell and the holes, so neither is freed here.
        polygons.push_back(GEOSGeom_createPolygon_r(Context(), shell, inner.data(),
                                                    static_cast<unsigned>(inner.size())));
    }
    Ptr multi = Collection(GEOS_MULTIPOLYGON, polygons);
    if (!multi)
        return Failed(QStringLiteral("The region could not be converted"));
    return MakeValidPolygons(std::move(multi));
}

// Rings as an overlay left them: an outer ring (counter-clockwise) starts a polygon and the
// clockwise rings after it are its holes. Already valid: no nesting, no repair.
Ptr OverlayRegionToGeos(const std::vector<Points>& rings)
{
    std::vector<GEOSGeometry*> polygons;
    GEOSGeometry* shell = nullptr;
    std::vector<GEOSGeometry*> holes;
    // Closes the polygon in progress, if there is one. It runs whenever a new shell appears and
    // once more after the loop, without which the last polygon would be lost.
    auto flush = [&] {
        if (shell)
            polygons.push_back(GEOSGeom_createPolygon_r(Context(), shell, holes.data(),
                                                        static_cast<unsigned>(holes.size())));
        shell = nullptr;
        holes.clear();
    };
    for (const Points& ring : rings) {
        GEOSGeometry* r = GEOSGeom_createLinearRing_r(Context(), Sequence(ring.Data()));
        if (SignedRingArea(ring) > 0) {
            flush();
            shell = r;
        } else if (shell) {
            holes.push_back(r);
        } else {
            // A clockwise ring ahead of the first shell has no polygon to join and no owner, so it
            // is freed at once.
            GEOSGeom_destroy_r(Context(), r);
        }
    }
    flush();
    return Collection(GEOS_MULTIPOLYGON, polygons);
}

Ptr ToGeos(const Geometry& g, int n)
{
    // An error left over from an earlier operation would otherwise be attached to the next message
    // from Failed.
    Thread().message.clear();
    const int type = g.GeometryType();
    if (type == kGeoPoint) {
        const auto& p = static_cast<const GeoPoint&>(g);
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return Failed(QStringLiteral("The point has invalid coordinates"));
        return Ptr(GEOSGeom_createPointFromXY_r(Context(), p.X, p.Y));
    }
    if (type == kGeoText)
        return TextToGeos(static_cast<const GeoText&>(g));
    if (IsRegionLike(type)) {
        // A real GeoRegion supplies its own rings, and n is not used. Only region-like shapes of
        // other classes are converted first, with n passed on to the conversion. The line branch
        // below does the same.
        if (const auto* r = dynamic_cast<const GeoRegion*>(&g))
            return r->OverlayForm() ? OverlayRegionToGeos(r->Parts()) : RegionToGeos(r->Parts());
        std::unique_ptr<GeoRegion> r = g.ConvertToRegion(n);
        return r ? RegionToGeos(r->Parts()) : Failed(QStringLiteral("No region form"));
    }
    if (IsLineLike(type)) {
        if (const auto* l = dynamic_cast<const GeoLine*>(&g))
            return LineToGeos(l->Parts());
        std::unique_ptr<GeoLine> l = g.ConvertToLine(n);
        return l ? LineToGeos(l->Parts()) : Failed(QStringLiteral("No line form"));
    }
    // Set directly instead of through Failed, as no GEOS call was made that could add detail.
    EngineError().Set(type == kGeoCompound
                          ? QStringLiteral("Groups take part only member by member")
                          : QStringLiteral("Unknown geometry type %1").arg(type));
    return nullptr;
}

std::unique_ptr<GeoRegion> ToRegion(const GEOSGeometry* g)
{
    auto region = std::make_unique<GeoRegion>();
    if (g)
        CollectRegion(g, *region);
    // Set after the parts are in, and justified by the order and direction that CollectRegion
    // gives them. A null g yields an empty region with the same mark.
    region->MarkOverlayForm();
    return region;
}

std::unique_ptr<GeoLine> ToLine(const GEOSGeometry* g)
{
    auto line = std::make_unique<GeoLine>();
    if (g)
        CollectLine(g, *line);
    return line;
}

std::vector<Point> ToPoints(const GEOSGeometry* g)
{
    std::vector<Point> pts;
    if (g)
        CollectPoints(g, pts);
    return pts;
}

} // namespace engine::geos

namespace engine {

namespace {

// Rings whose mean width (twice the area over the length) is below this, a tenth of a
// millimetre, bound no area worth the name.
constexpr double kLineRingWidth = 0.0001;

} // namespace

// Tells whether a ring bounds practically no area. A strip 10 m long and 0.00005 m wide has an
// area of 0.0005 and a length of about 20, giving a mean width of 0.00005, so it counts as a line.
// When the area cannot be worked out the answer is false and the ring is treated as a real one.
bool IsLineRing(const Points& ring)
{
    using namespace geos;
    std::vector<Point> pts = WithoutRepeats(ring.Data());
    if (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    if (pts.size() < 3)
        return true;
    if (!Finite(pts))
        return false;
    double length = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        // The modulo leads from the last corner back to the first, as the closing point was
        // removed above.
        const Point& b = pts[(i + 1) % pts.size()];
        length += std::hypot(b.X - a.X, b.Y - a.Y);
    }
    if (!(length > 0.0))
        return true;
    pts.push_back(pts.front());
    // The area of the ring made valid: a ring that crosses itself (a bow tie) keeps its lobes,
    // one that runs back along itself keeps nothing.
    Ptr polygon(GEOSGeom_createPolygon_r(
        Context(), GEOSGeom_createLinearRing_r(Context(), Sequence(pts)), nullptr, 0));
    if (!polygon)
        return false;
    Ptr valid(GEOSMakeValid_r(Context(), polygon.get()));
    double area = 0.0;
    if (!valid || GEOSArea_r(Context(), valid.get(), &area) != 1)
        return false;
    return 2.0 * area / length < kLineRingWidth;
}

} // namespace engine
