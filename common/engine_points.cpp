/*
 * Copies the engine's point lists into plain arrays and answers questions about their shape:
 * orientation, parallelogram or not, nearest segment midpoint. ReadGeometryPoints does the copying
 * for both PointsOrientation and ScanPart. NearestSegmentMidpoint chooses a route by geometry
 * type, converting some types to a region or line first, and NearestOnRegion and NearestOnLine
 * then carry one best distance through all the parts they scan.
 */
#include "common/engine_points.h"

#include "common/number_text.h"
#include "engine/geometry.h"
#include "engine/geometry_group.h"

namespace common {

namespace {

bool SamePoint(const engine::Point& a, const engine::Point& b)
{
    return a.X == b.X && a.Y == b.Y;
}

// Scans the segments of one part (closing segment included); true when a better one was found.
bool ScanPart(const engine::Points& part, const engine::Point& point, double& best, double& x,
              double& y)
{
    TDinArrayOfPoints pts;
    // Repeated and closing points go first, because a segment of zero length would offer its own
    // corner as a midpoint.
    ReadGeometryPoints(part, pts, true, true);
    const int n = static_cast<int>(pts.size());
    bool found = false;
    for (int k = 0; k < n; ++k) {
        const TMapPoint& a = pts[static_cast<std::size_t>(k)];
        const TMapPoint& b = pts[static_cast<std::size_t>(NextIndex(k, n))];
        double mx = 0.0, my = 0.0;
        Midpoint(mx, my, a.X, a.Y, b.X, b.Y);
        const double d = Distance(point.X, point.Y, mx, my);
        // The caller keeps best between parts, so a later part must beat the earlier ones. The
        // strict comparison leaves the first of two equally near midpoints in place.
        if (d < best) {
            best = d;
            x = mx;
            y = my;
            found = true;
        }
    }
    return found;
}

void NearestOnLine(const engine::GeoLine& line, const engine::Point& point, double& x, double& y)
{
    // This start value is also the search limit: a midpoint this far away or farther is not taken,
    // and x and y keep their old values.
    double best = 20000000.0;
    for (const engine::Points& part : line.Parts())
        ScanPart(part, point, best, x, y);
}

void NearestOnRegion(const engine::GeoRegion& region, const engine::Point& point, double& x,
                     double& y)
{
    double best = 20000000.0;
    for (const engine::Points& ring : region.Parts()) {
        // Each ring is tested as a region of its own, so one ring does not cut a hole in another.
        // The first ring that passes ends the search, and its inner point replaces a midpoint
        // already found in an earlier ring.
        engine::GeoRegion single(ring);
        if (single.Operation17(point, 1.0)) {
            const engine::Point inner = single.InnerPoint();
            x = inner.X;
            y = inner.Y;
            return;
        }
        ScanPart(ring, point, best, x, y);
    }
}

} // namespace

bool IsRepeatedPoint(const engine::Points& points, int i)
{
    const int n = points.Count();
    if (i < 1 || i > n)
        return false;
    return SamePoint(points.Item(i), points.Item(NextIndex1(i, n)));
}

bool IsClosingPoint(int i, int n, double x1, double y1, double x2, double y2)
{
    return i == n && n != 1 && x1 == x2 && y1 == y2;
}

void ReadGeometryPoints(const engine::Points& points, TDinArrayOfPoints& result, bool skipRepeated,
                        bool skipClosing)
{
    result.clear();
    const int n = points.Count();
    for (int i = 1; i <= n; ++i) {
        const engine::Point& p = points.Item(i);
        // Of a run of equal points the last one stays: A, B, B, C, A gives A, B, C. The final A is
        // dropped here too, because its successor is the first point.
        if (skipRepeated && IsRepeatedPoint(points, i))
            continue;
        // This test matters when skipRepeated is off, since the test above already drops a last
        // point equal to the first.
        if (skipClosing && IsClosingPoint(i, n, p.X, p.Y, points.Item(1).X, points.Item(1).Y))
            continue;
        result.push_back(TMapPoint{p.X, p.Y, {}});
    }
}

int PointsOrientation(const engine::Points& points)
{
    if (points.Count() == 0)
        return kOrientationUnknown;
    TDinArrayOfPoints pts;
    ReadGeometryPoints(points, pts, true, true);
    return PolygonOrientation(pts, static_cast<int>(pts.size()));
}

bool IsParallelogramRegion(engine::GeoRegion& region)
{
    if (region.PartCount() != 1)
        return false;
    // The rounding works on this local ring, and the region changes only at SetPart.
    engine::Points ring = region.GetPart(1);
    if (ring.Count() != 4 && ring.Count() != 5)
        return false;
    // The fifth point of a closed ring is left out here. Whether it closes the ring is then judged
    // by the unrounded points still in the region, because ring's first corner has already been
    // rounded.
    for (int i = 1; i <= 4; ++i) {
        ring.Item(i).X = RoundHalfEven(ring.Item(i).X, 5);
        ring.Item(i).Y = RoundHalfEven(ring.Item(i).Y, 5);
    }
    // A closed ring keeps its closing point equal to the rounded first corner.
    if (ring.Count() == 5 && SamePoint(region.GetPart(1).Item(5), region.GetPart(1).Item(1)))
        ring.Item(5) = ring.Item(1);
    // This comes before the side test, so the region stays rounded even when the answer is false.
    region.SetPart(1, ring);
    const engine::Points r = region.GetPart(1);
    // Rounding makes the exact comparisons below tolerant of tiny differences: 10.00001 and
    // 10.00003 both become 10. The sides compared are 1-2 with 4-3 and 2-3 with 1-4, so a fifth
    // point plays no part.
    auto len = [&r](int i, int j) {
        return RoundHalfEven(Distance(r.Item(i).X, r.Item(i).Y, r.Item(j).X, r.Item(j).Y), 4);
    };
    if (len(1, 2) != len(4, 3))
        return false;
    return len(2, 3) == len(1, 4);
}

void NearestSegmentMidpoint(const engine::Point& point, const engine::Geometry& geometry,
                            double& x, double& y)
{
    const int type = geometry.GeometryType();
    switch (type) {
    case engine::kGeoCompound: {
        // Only the first member counts, reached by recursion, so a compound inside a compound
        // works as well. A null member leaves x and y alone.
        const auto& group = static_cast<const engine::GeoCompound&>(geometry);
        if (const engine::Geometry* first = group.Member(1))
            NearestSegmentMidpoint(point, *first, x, y);
        return;
    }
    case engine::kGeoPoint: {
        const engine::Point inner = geometry.InnerPoint();
        x = inner.X;
        y = inner.Y;
        return;
    }
    case engine::kGeoLine:
        NearestOnLine(static_cast<const engine::GeoLine&>(geometry), point, x, y);
        return;
    case engine::kGeoRegion:
        NearestOnRegion(static_cast<const engine::GeoRegion&>(geometry), point, x, y);
        return;
    case 11:
    case 12:
    case 13:
    case 15:
    case 19:
    case 20:
        // When the conversion gives nothing, x and y are not written, so the caller has to set
        // them beforehand.
        if (auto region = geometry.ConvertToRegion(100))
            NearestOnRegion(*region, point, x, y);
        return;
    case 23:
    case 24:
    case 25:
    case 27:
    case 28:
        if (auto line = geometry.ConvertToLine(100))
            NearestOnLine(*line, point, x, y);
        return;
    default:
        return;
    }
}

} // namespace common
