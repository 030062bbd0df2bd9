/*
 * Turns the state of a wall tool and the drawn geometry into the region that outlines the wall.
 * WallOutline finds the axis p1-p2, snaps it if asked, converts centimetres to metres and hands
 * over to the builder for the tool; a builder's null goes straight to the caller. Positions mean
 * the same throughout: 0 puts the wall left of the axis or outside the circle or rectangle, 1 on
 * the opposite side, 2 half on either side.
 */
#include "walls/wall_outline.h"

#include "common/geometry_kernel.h"
#include "common/text_routines.h"
#include "engine/geometrist.h"
#include "engine/geometry_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace walls {

using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// The two points of the axis p1-p2 moved by d to its left (to its right for d < 0).
struct Moved {
    Point a;
    Point b;
};
// Adds the unit left normal (-dy, dx) / len times d to both ends: for (0,0)-(10,0) and d = 0.2 the
// result is (0,0.2)-(10,0.2). The points must differ, since len is a divisor; WallOutline rejects
// equal points before it calls the builders that use this.
Moved Parallel(const Point& p1, const Point& p2, double d)
{
    const double len = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
    const double nx = -(p2.Y - p1.Y) / len * d;
    const double ny = (p2.X - p1.X) / len * d;
    return {{p1.X + nx, p1.Y + ny}, {p2.X + nx, p2.Y + ny}};
}

bool IsUnset(const Point& p)
{
    return p.X == kUnsetCoordinate && p.Y == kUnsetCoordinate;
}

// Snaps p2 so that p1-p2 is horizontal or vertical, by the tracked angle.
void SnapAxis(const Point& p1, Point& p2, WallTrack& track, WallSnap* snap)
{
    const double a = track.Angle;
    // An angle outside 0..360, NaN included, fails this test and takes the vertical branch, where
    // it becomes 270.
    const bool inRange = a >= 0.0 && a <= 360.0;
    const bool horizontal = inRange && ((a <= 45.0) || (a >= 135.0 && a <= 225.0) || (a >= 315.0));
    if (horizontal) {
        track.Angle = (a <= 45.0 || a >= 315.0) ? 0.0 : 180.0;
        // Meets the horizontal through p1 with the vertical through p2, so p2 keeps its X and
        // takes p1's Y: from (0,0), a point (5,1) tracked at 11 degrees becomes (5,0).
        common::IntersectLines(p2.X, p2.Y, p1.X, p1.Y, p1.X + 10.0, p1.Y, p2.X, p2.Y, p2.X,
                               p2.Y + 10.0);
    } else {
        track.Angle = (inRange && a > 45.0 && a < 135.0) ? 90.0 : 270.0;
        common::IntersectLines(p2.X, p2.Y, p1.X, p1.Y, p1.X, p1.Y + 10.0, p2.X, p2.Y, p2.X + 10.0,
                               p2.Y);
    }
    track.CurrentPoint = p2;
    if (snap) {
        snap->Applied = true;
        const double angle = common::AngleBetween(p1.X, p1.Y, p1.X + 10.0, p1.Y, p2.X, p2.Y);
        snap->EditWallAngle = QString::number(static_cast<int>(std::trunc(angle)));
        snap->EditWallLen = common::FormatFixed(p1.Distance(p2), 2);
    }
}

// Corners 1 and 4 lie at p1 and corners 2 and 3 at p2 in all three cases; WallMidLine relies on
// this to tell the ends of a wall from its faces. For (0,0)-(10,0), w = 0.2 and position 0 the
// ring is (0,0), (10,0), (10,0.2), (0,0.2).
std::unique_ptr<GeoRegion> StraightWall(const Point& p1, const Point& p2, int position, double w)
{
    switch (position) {
    case 0: {
        const Moved q = Parallel(p1, p2, w);
        return std::make_unique<GeoRegion>(Points{p1, p2, q.b, q.a});
    }
    case 1: {
        const Moved q = Parallel(p1, p2, -w);
        return std::make_unique<GeoRegion>(Points{q.a, q.b, p2, p1});
    }
    case 2: {
        const Moved r = Parallel(p1, p2, w / 2);
        const Moved s = Parallel(p1, p2, -w / 2);
        return std::make_unique<GeoRegion>(Points{s.a, s.b, r.b, r.a});
    }
    default:
        return nullptr;
    }
}

// The far face runs from w1 beside p1 to w2 beside p2, both measured square to the axis.
std::unique_ptr<GeoRegion> DiffSideWall(const Point& p1, const Point& p2, int position, double w1,
                                        double w2)
{
    const double side = position == 1 ? -1.0 : position == 2 ? 0.5 : 1.0;
    // Two shifts by different distances, with one end used from each: w1 = 0.2, w2 = 0.4 and
    // position 0 on (0,0)-(10,0) give a = (0,0.2) and b = (10,0.4).
    const Point a = Parallel(p1, p2, side * w1).a;
    const Point b = Parallel(p1, p2, side * w2).b;
    switch (position) {
    case 0:
    case 1:
        return std::make_unique<GeoRegion>(Points{p1, p2, b, a});
    case 2: {
        const Point c = Parallel(p1, p2, -w1 / 2).a;
        const Point d = Parallel(p1, p2, -w2 / 2).b;
        return std::make_unique<GeoRegion>(Points{c, d, b, a});
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<GeoRegion> RoundWall(const Point& centre, double r, int position, double w,
                                     int segments)
{
    double first = 0.0, second = 0.0;
    switch (position) {
    case 0:
        first = r;
        second = r + w;
        break;
    case 1:
        first = r;
        second = r - w;
        break;
    case 2:
        first = r + w / 2;
        second = r - w / 2;
        break;
    default:
        return nullptr;
    }
    auto region = std::make_unique<GeoRegion>();
    region->AddPart(engine::GeoCircle(centre, first).Outline(segments));
    region->AddPart(engine::GeoCircle(centre, second).Outline(segments));
    return region;
}

// The four corners of ring 1 (its closing point left out); empty unless there are four.
std::optional<std::array<Point, 4>> Corners(const GeoRegion& region)
{
    // Parts and points count from 1. A closed ring of four corners has five points, the fifth
    // equal to the first, and that repeat must go before the count is checked.
    Points ring = region.GetPart(1);
    if (ring.Count() == 5 && ring.Item(1) == ring.Item(5))
        ring.RemoveAt(5);
    if (ring.Count() != 4)
        return std::nullopt;
    return std::array<Point, 4>{ring.Item(1), ring.Item(2), ring.Item(3), ring.Item(4)};
}

} // namespace

bool IsWallTool(ToolCode toolMode)
{
    return toolMode == kToolWall || toolMode == kToolFourWalls ||
           toolMode == kToolRoundWallRadius || toolMode == kToolRoundWallDiameter ||
           toolMode == kToolDiffSideWall || toolMode == kToolWallEnd;
}

bool IsStraightWallTool(ToolCode toolMode)
{
    return toolMode == kToolWall || toolMode == kToolDiffSideWall || toolMode == kToolWallEnd;
}

bool IsRoundWallTool(ToolCode toolMode)
{
    return toolMode == kToolRoundWallRadius || toolMode == kToolRoundWallDiameter;
}

bool WallTrack::StartSet() const
{
    return !IsUnset(StartPoint);
}

bool WallTrack::CurrentSet() const
{
    return !IsUnset(CurrentPoint);
}

void WallTrack::Clear()
{
    StartPoint = CurrentPoint = {kUnsetCoordinate, kUnsetCoordinate};
}

int RoundWallSegments(int circleRoundPrecision)
{
    return std::clamp(circleRoundPrecision, 36, 720);
}

std::unique_ptr<GeoRegion> WallOutline(const engine::Geometry* tracked, WallToolState& state,
                                       WallSnap* snap)
{
    const ToolCode tool = state.ToolMode;
    if (!IsWallTool(tool))
        return nullptr;
    const WallToolParams& params = state.Params;
    WallTrack& track = state.Track;

    // The axis.
    std::optional<Point> p1, p2;
    // A tracked circle is handled like the preview: centre and radius come from the picked points,
    // not from the circle.
    const bool fromTrack = !tracked || tracked->GeometryType() == engine::kGeoCircle;
    if (fromTrack) {
        if (track.StartSet() && track.CurrentSet()) {
            p1 = track.StartPoint;
            p2 = track.CurrentPoint;
        }
    } else if (tracked->GeometryType() == engine::kGeoLine ||
               tracked->GeometryType() == engine::kGeoParallelLines) {
        const Points part = static_cast<const engine::GeoLine&>(*tracked).GetPart(1);
        if (part.Count() >= 2) {
            p1 = part.Item(1);
            p2 = part.Item(2);
        }
    }
    // One sum tests all four coordinates, since a NaN or an infinity in any of them makes it
    // non-finite. p2 has a value whenever p1 has.
    if (p1 && !std::isfinite(p1->X + p1->Y + p2->X + p2->Y))
        return nullptr;

    // Snapping must come before the length test, because it can bring p2 onto p1, as for
    // (0,0)-(0,5) with a tracked angle of 10.
    if (p1 && state.FixXY && IsStraightWallTool(tool))
        SnapAxis(*p1, *p2, track, snap);

    if (IsStraightWallTool(tool) && (!p1 || *p1 == *p2))
        return nullptr;

    // Centimetres to metres: 20 becomes 0.2. A conventional wall ignores the thickness and gets
    // 0.1 mm, so it is still a ring and not a line. kToolDiffSideWall uses its own two thicknesses
    // instead of w.
    const double w = params.ConventionalWallMode != 0 ? 0.0001 : params.WallThickness * 0.01;
    switch (tool) {
    case kToolWall:
    case kToolWallEnd:
        return StraightWall(*p1, *p2, params.WallPosition, w);
    case kToolDiffSideWall:
        return DiffSideWall(*p1, *p2, params.WallPosition, params.WallThicknessStart * 0.01,
                            params.WallThicknessEnd * 0.01);
    case kToolFourWalls: {
        std::unique_ptr<GeoRegion> ring;
        if (!tracked) {
            if (!p1)
                return nullptr;
            ring = std::make_unique<GeoRegion>(Points{*p1, {p2->X, p1->Y}, *p2, {p1->X, p2->Y}});
        } else {
            std::unique_ptr<GeoRegion> converted = tracked->ConvertToRegion();
            if (!converted || converted->PartCount() < 1)
                return nullptr;
            ring = std::make_unique<GeoRegion>(converted->GetPart(1));
        }
        FrameWallsFromRing(ring, params.WallPosition, tracked == nullptr, w);
        return ring;
    }
    case kToolRoundWallRadius:
    case kToolRoundWallDiameter: {
        if (!p1)
            return nullptr;
        const bool byRadius = tool == kToolRoundWallRadius;
        const Point centre = byRadius ? *p1 : Point{(p1->X + p2->X) / 2, (p1->Y + p2->Y) / 2};
        const double r = byRadius ? p1->Distance(*p2) : p1->Distance(*p2) / 2;
        // The round tools are not covered by the equal-points test above, so a zero radius is
        // stopped here; written as a negation, the test stops NaN too.
        if (!(r > 0.0))
            return nullptr;
        return RoundWall(centre, r, params.WallPosition, w,
                         RoundWallSegments(state.CircleRoundPrecision));
    }
    default:
        return nullptr;
    }
}

void FrameWallsFromRing(std::unique_ptr<GeoRegion>& region, int position, bool asFrame, double w)
{
    if (!region)
        return;
    const std::optional<std::array<Point, 4>> corners = Corners(*region);
    if (!corners) {
        region.reset();
        return;
    }
    const GeoRegion ring(Points{(*corners)[0], (*corners)[1], (*corners)[2], (*corners)[3]});
    auto inflated = [&](double d) -> engine::GeometryPtr {
        engine::GeometryPtr g = ring.Clone();
        // A zero offset skips the resizing, so the drawn rectangle is kept exactly as it is.
        if (d != 0.0)
            InflateGeometry(g, d);
        return g;
    };
    engine::GeometryPtr outer, inner;
    switch (position) {
    case 0:
        outer = inflated(w);
        inner = inflated(0);
        break;
    case 1:
        outer = inflated(0);
        // The inner rectangle can vanish: a room 0.3 wide with w = 0.2 would be 0.3 - 0.4 across,
        // so InflateGeometry leaves null and the whole region is dropped.
        inner = inflated(-w);
        break;
    case 2:
        outer = inflated(w / 2);
        inner = inflated(-w / 2);
        break;
    default:
        break;
    }
    if (!outer || !inner) {
        region.reset();
        return;
    }
    const auto o = Corners(static_cast<const GeoRegion&>(*outer));
    const auto i = Corners(static_cast<const GeoRegion&>(*inner));
    if (!o || !i) {
        region.reset();
        return;
    }
    auto result = std::make_unique<GeoRegion>();
    if (asFrame) {
        result->AddPart(Points{(*o)[0], (*o)[1], (*o)[2], (*o)[3]});
        result->AddPart(Points{(*i)[0], (*i)[1], (*i)[2], (*i)[3]});
    } else {
        // Corner k of the inner ring must match corner k of the outer one. For an outer ring
        // (0,0), (4,0), (4,3), (0,3) and w = 0.2, k = 0 projects (0.2,0.2) to x = (0.2,0) and
        // (3.8,0.2) to y = (4,0.2): this wall covers 0.2..4 by 0..0.2 and includes the corner
        // (4,0). The next wall starts at that y, so neighbours meet without overlapping.
        for (int k = 0; k < 4; ++k) {
            const int k1 = (k + 1) % 4, k2 = (k + 2) % 4;
            const std::optional<Point> x = ProjectPointOnLine((*i)[k], (*o)[k], (*o)[k1]);
            const std::optional<Point> y = ProjectPointOnLine((*i)[k1], (*o)[k1], (*o)[k2]);
            if (!x || !y) {
                region.reset();
                return;
            }
            result->AddPart(Points{*y, (*i)[k], *x, (*o)[k1]});
        }
    }
    region = std::move(result);
}

void InflateGeometry(engine::GeometryPtr& geometry, double d)
{
    if (!geometry)
        return;
    const engine::Rect box = geometry->Bounds();
    // Y grows upwards, so Top rises and Bottom falls by d: 4 by 3 with d = 0.2 becomes 4.4 by 3.4.
    const engine::Rect grown{box.Left - d, box.Top + d, box.Right + d, box.Bottom - d};
    // A side without length has no parallel; a rectangle shrunk past its middle is none.
    if (!(box.Width() > 0.0 && box.Height() > 0.0 && grown.Width() > 0.0 && grown.Height() > 0.0) ||
        !geometry->Operation24(grown))
        geometry.reset();
}

std::optional<Point> ProjectPointOnLine(const Point& point, const Point& a, const Point& b)
{
    return engine::Geometrist::Operation6(point, a, b);
}

} // namespace walls
