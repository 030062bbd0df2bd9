/*
 * Turns the points clicked on the map into figures, into the preview that follows the cursor, and
 * into the lengths and areas reported while tracking. An action code steers all of it: the
 * counting functions say how many points the action takes, MakeFigure builds the result from them,
 * and MakeRubberBand treats the cursor as the next point, often calling MakeFigure for the
 * outline. No state is kept between calls, so the caller holds the clicked points and passes them
 * each time. ResizedBox stands apart and serves the dragging of a box by its handles.
 */
#include "engine/map_tracking.h"

#include "engine/box_handles.h"
#include "engine/geometry_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Handed to ConvertToLine for preview outlines only; the figures MakeFigure returns are not
// reduced to segments.
constexpr int kBandSegments = 64;

bool Finite(const Point& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// The path is taken as open: the way back to the start is not counted, and fewer than two points
// give 0.
double PathLength(const std::vector<Point>& pts)
{
    double len = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        len += pts[i - 1].Distance(pts[i]);
    return len;
}

// Sums the cross products of neighbouring points, wrapping from the last to the first, so the ring
// is passed without a repeated end point. (0,0), (4,0), (4,3) sum to 12, giving 6. The direction
// of drawing does not matter, but loops running opposite ways cancel out, so an even figure of
// eight gives 0.
double RingArea(const std::vector<Point>& pts)
{
    if (pts.size() < 3)
        return 0.0;
    double twice = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::abs(twice) / 2.0;
}

std::vector<Point> Closed(std::vector<Point> pts)
{
    if (!pts.empty())
        pts.push_back(pts.front());
    return pts;
}

// The corners may be given in any order; the first is repeated at the end to close the outline.
std::vector<Point> RectRing(const Point& a, const Point& b)
{
    return {a, {b.X, a.Y}, b, {a.X, b.Y}, a};
}

std::vector<Point> OutlineOf(const Geometry& g)
{
    // Parts are numbered from 1 and only the first is used. A failed or empty conversion gives an
    // empty outline.
    if (auto line = g.ConvertToLine(kBandSegments); line && line->PartCount() > 0)
        return line->GetPart(1).Data();
    return {};
}

// Signed distance of p from the line ab, positive on the left of a -> b.
double SideDistance(const Point& a, const Point& b, const Point& p)
{
    // The cross product over the length of ab: with a (0,0), b (10,0) and p (3,4) it is 40 / 10 =
    // 4, and -4 for p (3,-4). Equal a and b have no side and give 0, which avoids dividing by
    // zero.
    const double len = a.Distance(b);
    if (len == 0.0)
        return 0.0;
    return ((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X)) / len;
}

// The point of the line through b perpendicular to ab nearest to p.
Point PerpendicularAt(const Point& a, const Point& b, const Point& p)
{
    // Projects p onto the unit normal of ab, starting at b: with a (0,0), b (10,0) and p (13,4)
    // the result is (10,4). When a equals b there is no direction to be perpendicular to, and p is
    // returned as it is.
    const double len = a.Distance(b);
    if (len == 0.0)
        return p;
    const double nx = -(b.Y - a.Y) / len, ny = (b.X - a.X) / len;
    const double t = (p.X - b.X) * nx + (p.Y - b.Y) * ny;
    return {b.X + t * nx, b.Y + t * ny};
}

// True when at least atLeast points differ from each other, wherever the repeats stand. One
// non-finite point makes it false. Each point is compared with the different ones found so far, so
// the cost grows quickly on long paths.
bool Distinct(const std::vector<Point>& pts, std::size_t atLeast)
{
    std::vector<Point> unique;
    for (const Point& p : pts) {
        if (!Finite(p))
            return false;
        if (std::find(unique.begin(), unique.end(), p) == unique.end())
            unique.push_back(p);
    }
    return unique.size() >= atLeast;
}

} // namespace

// Degrees clockwise from the Y axis, in the range 0 up to but not including 360; equal points give
// 0.
double Azimuth(const Point& from, const Point& to)
{
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // dx goes first, the reverse of the usual order, which measures from the Y axis: a step of
    // (1,0) gives 90, and (-1,0) gives -90, turned into 270 below.
    double a = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
    if (a < 0.0)
        a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to be reported as 0.
    return a >= 360.0 ? 0.0 : a;
}

// A positive result is the exact number of clicks, 0 means the user decides when to stop, and -1
// means the action takes no points.
int PointsToFinish(int action)
{
    switch (action) {
    case kActionPointSymbol:
    case kActionText:
    case kActionTrackClicks:
        return 1;
    case kActionDirection:
    case kActionRectangle:
    case kActionRoundRectangle:
    case kActionCircleFromCentre:
    case kActionOval:
    case kActionCircleFromSide:
    case kActionTrackLine:
    case kActionTrackRectangle:
    case kActionTrackCircleRadius:
    case kActionTrackCircleDiameter:
        return 2;
    case kActionParallelogram:
    case kActionParallelLines:
        return 3;
    case kActionPolyline:
    case kActionCurve:
    case kActionPolygon:
    case kActionTrackCut:
        return 0;
    default:
        return -1;
    }
}

// The smallest number of points MakeFigure accepts. For fixed actions it equals PointsToFinish,
// and the -1 of an unknown action becomes 0.
int PointsAtLeast(int action)
{
    switch (action) {
    case kActionPolyline:
    case kActionCurve:
        return 2;
    case kActionPolygon:
    case kActionTrackCut:
        return 3;
    default:
        return std::max(PointsToFinish(action), 0);
    }
}

// An action that PointsToFinish knows is listed either here or in IsTrackingAction, not in both. A
// new action has to be added to one of them as well as to the counts.
bool IsShapeAction(int action)
{
    switch (action) {
    case kActionPointSymbol:
    case kActionDirection:
    case kActionPolyline:
    case kActionCurve:
    case kActionRectangle:
    case kActionRoundRectangle:
    case kActionParallelogram:
    case kActionCircleFromCentre:
    case kActionOval:
    case kActionPolygon:
    case kActionText:
    case kActionCircleFromSide:
    case kActionParallelLines:
        return true;
    default:
        return false;
    }
}

bool IsTrackingAction(int action)
{
    switch (action) {
    case kActionTrackClicks:
    case kActionTrackLine:
    case kActionTrackRectangle:
    case kActionTrackCircleRadius:
    case kActionTrackCut:
    case kActionTrackCircleDiameter:
        return true;
    default:
        return false;
    }
}

// Null is the normal answer for points that make no figure: a wrong count, a non-finite coordinate
// or a degenerate shape. kActionText also ends in null, as no geometry is built for it here.
GeometryPtr MakeFigure(int action, const std::vector<Point>& pts)
{
    for (const Point& p : pts)
        if (!Finite(p))
            return nullptr;
    const std::size_t n = pts.size();
    const int finish = PointsToFinish(action);
    // Fixed actions need the exact count, open ones the minimum. The cases below index pts on the
    // strength of this test. An unknown action passes it and gets null from the default case.
    if (finish > 0 ? n != static_cast<std::size_t>(finish)
                   : n < static_cast<std::size_t>(PointsAtLeast(action)))
        return nullptr;
    switch (action) {
    case kActionPointSymbol:
    case kActionTrackClicks:
        return std::make_unique<GeoPoint>(pts[0]);
    case kActionDirection:
    case kActionTrackLine:
        if (pts[0] == pts[1])
            return nullptr;
        return std::make_unique<GeoLine>(Points{pts[0], pts[1]});
    case kActionPolyline:
        // Repeated clicks are allowed and stay in the line, but two different points are needed
        // for it to have any length.
        if (!Distinct(pts, 2))
            return nullptr;
        return std::make_unique<GeoLine>(Points(pts));
    case kActionCurve: {
        if (!Distinct(pts, 2))
            return nullptr;
        auto curve = std::make_unique<GeoCurve>();
        curve->AddPointList(Points(pts));
        return curve;
    }
    case kActionRectangle:
    case kActionTrackRectangle:
    case kActionRoundRectangle:
    case kActionOval: {
        // The box is for testing and measuring, so the two corners may be clicked in any order. A
        // flat box is refused.
        const Rect box = Rect::FromPoints(pts[0], pts[1]);
        if (box.Width() <= 0.0 || box.Height() <= 0.0)
            return nullptr;
        // The corner value follows the shorter side: a 100 by 40 box gives 40 / 5 = 8.
        if (action == kActionRoundRectangle)
            return std::make_unique<GeoRoundRect>(box, std::min(box.Width(), box.Height()) / 5.0);
        if (action == kActionOval)
            return std::make_unique<GeoEllipse>(box.CenterPoint(), box.Width() / 2,
                                                box.Height() / 2);
        return std::make_unique<GeoRect>(pts[0], pts[1]);
    }
    case kActionParallelogram: {
        auto shape = std::make_unique<GeoParallelogram>();
        if (!shape->MakeBy3Points(pts[0], pts[1], pts[2]))
            return nullptr;
        return shape;
    }
    case kActionCircleFromCentre:
    case kActionTrackCircleRadius: {
        const double r = pts[0].Distance(pts[1]);
        // Written as a negation so that NaN is refused along with zero.
        if (!(r > 0.0))
            return nullptr;
        return std::make_unique<GeoCircle>(pts[0], r);
    }
    case kActionCircleFromSide:
    case kActionTrackCircleDiameter: {
        auto circle = std::make_unique<GeoCircle>();
        if (!circle->Make(pts[0], pts[1]))
            return nullptr;
        return circle;
    }
    case kActionPolygon:
    case kActionTrackCut:
        // Catches points that all lie on one line, which have the right count but enclose nothing.
        if (!(RingArea(pts) > 0.0))
            return nullptr;
        return std::make_unique<GeoRegion>(Points(pts));
    case kActionParallelLines: {
        // The sign is kept, so the third point sets both the spacing and the side of the second
        // line. A point on the first line gives 0 and is refused.
        const double d = SideDistance(pts[0], pts[1], pts[2]);
        if (pts[0] == pts[1] || d == 0.0)
            return nullptr;
        auto lines = std::make_unique<GeoParallelLines>();
        if (!lines->Make(Points{pts[0], pts[1]}, d))
            return nullptr;
        return lines;
    }
    default:
        return nullptr;
    }
}

// pts holds only the confirmed clicks; the cursor is not among them. shape matters just for
// kActionTrackClicks and kActionTrackLine. A non-finite cursor gives an empty band.
RubberBand MakeRubberBand(int action, int shape, const std::vector<Point>& pts, const Point& cursor)
{
    RubberBand band;
    if (!Finite(cursor))
        return band;
    const std::size_t n = pts.size();
    auto line = [&](const Point& a, const Point& b) { band.lines.push_back({a, b}); };
    if (action == kActionTrackClicks) {
        // Set before the test for clicks, so the marker follows the cursor even before the first
        // one.
        if (shape == kTrackShapePoint)
            band.marker = cursor;
        if (n == 0)
            return band;
        const Point& last = pts.back();
        switch (shape) {
        case kTrackShapeDirection:
        case kTrackShapePolyline:
            line(last, cursor);
            break;
        case kTrackShapeOrtho:
            // The first segment is free; from the second on, the end is moved so that the segment
            // stands at a right angle to the previous one.
            line(last, n >= 2 ? PerpendicularAt(pts[n - 2], last, cursor) : cursor);
            break;
        case kTrackShapePolygon:
            // Only the open part is returned, from the last click over the cursor to the first.
            // With one click that would run back over itself, so a single segment is used.
            band.lines.push_back(n >= 2 ? std::vector<Point>{last, cursor, pts.front()}
                                        : std::vector<Point>{last, cursor});
            break;
        case kTrackShapeArc:
            // Once two points are set, nothing more is drawn for an arc.
            if (n < 2)
                line(last, cursor);
            break;
        default:
            break;
        }
        return band;
    }
    if (n == 0)
        return band;
    const Point& a = pts[0];
    switch (action) {
    case kActionTrackLine:
        line(a, cursor);
        if (shape == kTrackShapePoint)
            band.marker = cursor;
        break;
    case kActionDirection:
        line(a, cursor);
        break;
    case kActionTrackRectangle:
    case kActionRectangle:
        band.lines.push_back(RectRing(a, cursor));
        break;
    case kActionRoundRectangle:
    case kActionOval:
        // MakeFigure refuses a flat box, as when the cursor is level with the first click. The
        // plain rectangle then stands in, so the preview does not vanish.
        if (auto g = MakeFigure(action, {a, cursor}))
            band.lines.push_back(OutlineOf(*g));
        else
            band.lines.push_back(RectRing(a, cursor));
        break;
    case kActionTrackCircleRadius:
    case kActionCircleFromCentre:
        // With the cursor still on the first click there is no circle, and just the line is left.
        if (auto g = MakeFigure(action, {a, cursor}))
            band.lines.push_back(OutlineOf(*g));
        line(a, cursor);
        break;
    case kActionTrackCircleDiameter:
    case kActionCircleFromSide:
        if (auto g = MakeFigure(action, {a, cursor}))
            band.lines.push_back(OutlineOf(*g));
        line(a, cursor);
        break;
    case kActionPolyline: {
        std::vector<Point> path = pts;
        path.push_back(cursor);
        band.lines.push_back(std::move(path));
        break;
    }
    case kActionCurve: {
        std::vector<Point> path = pts;
        path.push_back(cursor);
        // The raw path replaces the curve when MakeFigure refuses it, for example with one click
        // and the cursor on the same spot.
        if (auto g = MakeFigure(action, path))
            band.lines.push_back(OutlineOf(*g));
        else
            band.lines.push_back(std::move(path));
        break;
    }
    case kActionPolygon:
    case kActionTrackCut: {
        std::vector<Point> ring = pts;
        ring.push_back(cursor);
        // The cursor takes its place between the last and the first click, so the whole ring is
        // previewed.
        band.lines.push_back(Closed(std::move(ring)));
        break;
    }
    case kActionParallelogram:
        if (n == 1) {
            line(a, cursor);
        } else {
            const Point& b = pts[1];
            // The fourth corner is a + cursor - b: a (0,0), b (10,0) and cursor (12,5) give (2,5).
            band.lines.push_back({a, b, cursor, {a.X + cursor.X - b.X, a.Y + cursor.Y - b.Y}, a});
        }
        break;
    case kActionParallelLines:
        if (n == 1) {
            line(a, cursor);
        } else {
            const Point& b = pts[1];
            line(a, b);
            const double d = SideDistance(a, b, cursor);
            const double len = a.Distance(b);
            if (len > 0.0) {
                // Shifts ab along its left normal by the signed distance. The normal must point
                // the same way as in SideDistance, or the second line would appear across from the
                // cursor. With a (0,0), b (10,0) and cursor (3,4), d is 4 and the line runs from
                // (0,4) to (10,4).
                const double ox = -(b.Y - a.Y) / len * d, oy = (b.X - a.X) / len * d;
                line({a.X + ox, a.Y + oy}, {b.X + ox, b.Y + oy});
            }
        }
        break;
    default:
        break;
    }
    return band;
}

// current counts as the next point and must not be in pts yet. Before the first click only the
// position is filled in.
TrackingEvent TrackingFigures(int action, const std::vector<Point>& pts, const Point& current)
{
    TrackingEvent e;
    e.x = current.X;
    e.y = current.Y;
    if (pts.empty())
        return e;
    const Point& last = pts.back();
    e.dCurrentLength = last.Distance(current);
    e.dCurrentAngle = Azimuth(last, current);
    const Point& a = pts.front();
    switch (action) {
    case kActionTrackRectangle: {
        // Sides of 30 and 20 give a total length of 100, the perimeter, and an area of 600.
        const double w = std::abs(current.X - a.X), h = std::abs(current.Y - a.Y);
        e.dTotalLength = 2 * (w + h);
        e.dTotalArea = w * h;
        break;
    }
    case kActionTrackCircleRadius: {
        const double r = a.Distance(current);
        e.dTotalLength = 2 * std::numbers::pi * r;
        e.dTotalArea = std::numbers::pi * r * r;
        break;
    }
    case kActionTrackCircleDiameter: {
        // The two points are the ends of the diameter here, so the radius is half their distance.
        const double r = a.Distance(current) / 2;
        e.dTotalLength = 2 * std::numbers::pi * r;
        e.dTotalArea = std::numbers::pi * r * r;
        break;
    }
    default: {
        std::vector<Point> path = pts;
        path.push_back(current);
        // The length follows the open path while the area closes it: (0,0), (4,0) and current
        // (4,3) give 7 and 6. With a single click the area is 0.
        e.dTotalLength = PathLength(path);
        e.dTotalArea = RingArea(path);
        break;
    }
    }
    return e;
}

// The map's handle numbering: the top row, the left and right middles, the bottom row.
constexpr HandleTable kMapHandles = {{{.left = true, .top = true},
                                      {.top = true},
                                      {.top = true, .right = true},
                                      {.left = true},
                                      {.right = true},
                                      {.left = true, .bottom = true},
                                      {.bottom = true},
                                      {.right = true, .bottom = true}}};

// Dragging a side past the opposite one turns the box inside out. The swaps restore Left <= Right
// and Bottom <= Top: a left side at 15 with the right at 10 becomes 10 to 15.
Rect ResizedBox(const Rect& box, int handle, double dx, double dy)
{
    Rect r = DragHandleSides(box, kMapHandles, handle, dx, dy);
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    // Top is the larger value, since Y grows upwards in these boxes.
    if (r.Bottom > r.Top)
        std::swap(r.Bottom, r.Top);
    return r;
}

} // namespace engine
