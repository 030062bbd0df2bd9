#pragma once

#include "engine/geometry.h"
#include "engine/map_events.h"

#include <optional>
#include <vector>

namespace engine {

// The figures the map's point-taking Actions make, from the points taken (map units). Pure,
// so that the mouse handling only gathers points.

// Azimuth of from -> to: clockwise from north, degrees in [0, 360); 0 for coinciding points.
double Azimuth(const Point& from, const Point& to);

// How many points finish the Action's figure: 1 or more; 0 for figures of any number of points
// (polyline, curve, polygon, cut), finished by a double click or Enter; -1 when the Action
// takes no points.
int PointsToFinish(int action);
// The fewest points such an open figure can be finished with.
int PointsAtLeast(int action);
// Actions whose figure the map adds to the editable layer itself.
bool IsShapeAction(int action);
// Actions that report what is drawn through OnTracking and OnTracked.
bool IsTrackingAction(int action);

// The finished figure of an Action from its points: shapes with their engine geometry type,
// 72 a two-point line, 76 a rectangle, 79 and 97 a circle, 82 a region, 71 a point. Null when
// the points make no figure (too few, coinciding, collinear, of no extent). Text (34) is made
// by the map. The corner radius of a rounded rectangle is a fifth of its shorter side.
GeometryPtr MakeFigure(int action, const std::vector<Point>& points);

// The rubber band drawn while points are taken: polylines in map units (rings closed), and a
// marker point. trackingShape is the ActionParameter of 71 and 72.
struct RubberBand {
    std::vector<std::vector<Point>> lines;
    std::optional<Point> marker;
    bool IsEmpty() const { return lines.empty() && !marker; }
};
RubberBand MakeRubberBand(int action, int trackingShape, const std::vector<Point>& points,
                          const Point& cursor);

// The lengths and area OnTracking reports for the points taken and the current point.
TrackingEvent TrackingFigures(int action, const std::vector<Point>& points, const Point& current);

// The selection box after handle 1..8 moved by (dx, dy) map units: the handle's sides follow,
// the others stay; sides dragged past each other swap.
Rect ResizedBox(const Rect& box, int handle, double dx, double dy);

} // namespace engine
