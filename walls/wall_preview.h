#pragma once

#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "engine/style.h"
#include "walls/wall_outline.h"

#include <QString>

#include <memory>

namespace walls {

// What the tracking layer shows while a wall is drawn: the outline as it would be built and,
// with live lengths on, its length along the middle (the radius or diameter of a round wall;
// none for four walls).
struct WallPreviewShapes {
    std::unique_ptr<engine::GeoRegion> Outline;
    std::unique_ptr<engine::GeoText> Label;
    // The snapped length and angle for the typed-input panel.
    WallSnap Snap;
};

// The preview of the wall tool state; the outline is empty when nothing would be built.
[[nodiscard]] WallPreviewShapes PreviewWallShapes(WallToolState& state,
                                                  const engine::TextStyle& trackTextStyle);

// PreviewWall on a tracking layer (Clear, Refresh, Add, Refresh, as the map's tracking layer
// offers them): the outline in trackShapeStyle, the label in trackLabelStyle.
template <class TrackingLayer>
WallSnap PreviewWall(TrackingLayer& layer, WallToolState& state,
                     const engine::TextStyle& trackTextStyle, const engine::Style& trackShapeStyle,
                     const engine::Style& trackLabelStyle)
{
    layer.Clear();
    layer.Refresh();
    WallPreviewShapes shapes = PreviewWallShapes(state, trackTextStyle);
    if (!shapes.Outline)
        return shapes.Snap;
    layer.Add(*shapes.Outline, trackShapeStyle);
    if (shapes.Label)
        layer.Add(*shapes.Label, trackLabelStyle);
    layer.Refresh();
    return shapes.Snap;
}

// The line along the middle of a straight wall with the ring P1..P4 (P1-P4 the start side,
// P2-P3 the end side): as long as the axis and through the middle of the thicker end.
// Null for a ring of fewer than four corners.
[[nodiscard]] std::unique_ptr<engine::GeoLine> WallMidLine(const engine::GeoRegion& wall);

// The length of the line with two decimals at its middle, turned by trackAngle degrees.
[[nodiscard]] std::unique_ptr<engine::GeoText>
WallLengthText(const engine::GeoLine& line, double trackAngle, const engine::TextStyle& style);

// Live label routines of the drawing tools and the control measurement. Each gives a new text
// geometry with a copy of the style, or null when there is nothing to say.

// The length of p1-p2 at its middle, moved offset to the left of p1→p2, read along the
// segment; null when the length shows as 0.00.
[[nodiscard]] std::unique_ptr<engine::GeoText> SegmentLengthText(const engine::Point& p1,
                                                                 const engine::Point& p2,
                                                                 double offset,
                                                                 const engine::TextStyle& style);
// "ВнутУгол " + the counter-clockwise angle at a from ray a→b to ray a→c + "°", at b; null
// when the angle shows as 0.00.
[[nodiscard]] std::unique_ptr<engine::GeoText> InnerAngleText(const engine::Point& a,
                                                              const engine::Point& b,
                                                              const engine::Point& c,
                                                              const engine::TextStyle& style);
// A caption at the segment's end (x2, y2), read along its right-hand normal.
[[nodiscard]] std::unique_ptr<engine::GeoText> SegmentCaptionText(const QString& text, double x1,
                                                                  double y1, double x2, double y2,
                                                                  const engine::TextStyle& style);

// Points 2 … n ordered in place by increasing distance from point 1, equal distances keeping
// their order; false (points untouched) for fewer than four points.
bool SortPointsFromFirst(engine::Points& points);

// A length or angle as the live labels show it: fixed, two decimals.
[[nodiscard]] QString LabelNumber(double x);

} // namespace walls
