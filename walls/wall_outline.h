#pragma once

#include "engine/geometry.h"
#include "project/tool_code.h"
#include "walls/wall_records.h"

#include <QString>

#include <memory>
#include <optional>

namespace walls {

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;

[[nodiscard]] bool IsWallTool(ToolCode toolMode);
[[nodiscard]] bool IsStraightWallTool(ToolCode toolMode); // 11, 31, 51
[[nodiscard]] bool IsRoundWallTool(ToolCode toolMode);    // 21, 22

// A picked point is unset while both coordinates are this value.
inline constexpr double kUnsetCoordinate = -999999999.0;

// The tracked axis as the map's tracking events and the typed input leave it.
struct WallTrack {
    engine::Point StartPoint{kUnsetCoordinate, kUnsetCoordinate};
    engine::Point CurrentPoint{kUnsetCoordinate, kUnsetCoordinate};
    // Direction of the axis, degrees counter-clockwise from +x.
    double Angle = 0.0;

    [[nodiscard]] bool StartSet() const;
    [[nodiscard]] bool CurrentSet() const;
    void Clear();
};

// What a wall tool reads besides the tracked geometry.
struct WallToolState {
    ToolCode ToolMode = kToolNone;
    WallToolParams Params;
    WallTrack Track;
    // ACT_GEOBUILD_FIX_XY: snap straight axes to horizontal or vertical.
    bool FixXY = false;
    // INTERFACE/QuonCircleRound, 3..360.
    int CircleRoundPrecision = 100;
    // ACT_TRACKING_INFO_SHOW: live lengths while drawing.
    bool TrackingInfoShow = true;
};

// The values the snapping hands to the typed-input panel.
struct WallSnap {
    bool Applied = false;
    QString EditWallAngle; // whole degrees, counter-clockwise from +x
    QString EditWallLen;   // metres, two decimals
};

// Segments of each circle of a round wall: the circle precision setting, kept between 36 and
// 720 so that a small wall still is a ring and a large one no heavier than a fine circle.
[[nodiscard]] int RoundWallSegments(int circleRoundPrecision);

// The outlined wall region for the wall tool state. tracked is the geometry the map tracked or
// the typed input built (a line, a circle, the rectangle of tool 13); null for the preview,
// which takes the axis from the tracking points. Straight walls give one ring of four
// corners; tool 13 four wall rings (one frame of two rings for the preview); round walls two
// rings, first circle first. Null when there is nothing to outline (no axis, a zero-length
// axis, a failed offset, another tool). The snapping changes state.Track and reports to snap.
[[nodiscard]] std::unique_ptr<engine::GeoRegion>
WallOutline(const engine::Geometry* tracked, WallToolState& state, WallSnap* snap = nullptr);

// Replaces the region's ring (a rectangle of four corners) by the walls along it, w thick on
// the side given by position: with asFrame one frame (outer ring, inner ring), else four wall
// rings whose corners join like a pinwheel (each wall owns the corner square at its end).
// The region becomes null on failure.
void FrameWallsFromRing(std::unique_ptr<engine::GeoRegion>& region, int position, bool asFrame,
                        double w);

// Grows the geometry's bounding rectangle by d on every side (shrinks it for d < 0) and fits
// the geometry into it; meant for axis-parallel rectangles, which come out offset by d. The
// geometry becomes null when the rectangle has no width or height or shrinks to nothing.
void InflateGeometry(engine::GeometryPtr& geometry, double d);

// The foot of the perpendicular from point onto the line through a and b; empty when a and b
// coincide.
[[nodiscard]] std::optional<engine::Point>
ProjectPointOnLine(const engine::Point& point, const engine::Point& a, const engine::Point& b);

} // namespace walls
