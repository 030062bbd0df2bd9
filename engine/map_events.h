#pragma once

#include <QChar>
#include <Qt>
#include <QtGlobal>

namespace engine {

// What the left mouse button does on the map (MapControl::Action).
enum MapAction : int {
    kActionPan = 1,     // drag moves the map
    kActionZoomIn = 2,  // click: twice as large about the click; drag: show the box
    kActionZoomOut = 3, // click: half as large; drag: the view shrinks into the box
    kActionSelect = 5,  // the engine's selection
    // Shapes the map draws and adds to the editable layer itself.
    kActionPointSymbol = 21,      // one click
    kActionDirection = 22,        // two points: a two-point line
    kActionPolyline = 24,         // clicks, finished by a double click or Enter
    kActionCurve = 25,            // clicks, finished likewise: a smooth curve
    kActionRectangle = 26,        // two corners
    kActionRoundRectangle = 27,   // two corners
    kActionParallelogram = 28,    // three corners
    kActionCircleFromCentre = 29, // the centre, then a point of the circle
    kActionOval = 31,             // two corners of the box
    kActionPolygon = 32,          // clicks, finished by a double click or Enter
    kActionText = 34,             // a click, then the text typed in place
    kActionVertexEdit = 40,
    kActionVertexAdd = 41,
    kActionCircleFromSide = 47, // the two ends of a diameter
    kActionParallelLines = 48,  // two points of the axis, then a point of the parallel
    // Tracking: the map reports what is drawn (OnTracking, OnTracked, TrackedGeometry).
    kActionTrackClicks = 71,         // every click: a point
    kActionTrackLine = 72,           // two points: a two-point line
    kActionTrackRectangle = 76,      // two corners: a rectangle (type 11)
    kActionTrackCircleRadius = 79,   // centre and a point of the circle: a circle (type 15)
    kActionTrackCut = 82,            // clicks finished by a double click or Enter: a region
    kActionTrackCircleDiameter = 97, // the ends of a diameter: a circle
    kActionCentre = 101,             // a click centres the view on its point
    kActionFreeZoom = 102,           // dragging up zooms in, down zooms out
    kActionProgramSelect = 1005,     // the program's selection tool; the mouse selects as 5
};

// Rubber bands of the tracking Actions (ActionParameter of 71 and 72).
enum TrackingShape : int {
    kTrackShapeNone = -1,
    kTrackShapePoint = 21,
    kTrackShapeDirection = 22,
    kTrackShapePolyline = 24,
    kTrackShapeOrtho = 28,
    kTrackShapePolygon = 32,
    kTrackShapeArc = 44,
    kTrackShapeRuler = 400,
};

// Edit handles: 1..8 the selection box (1 top-left, 2 top-middle, 3 top-right, 4 middle-left,
// 5 middle-right, 6 bottom-left, 7 bottom-middle, 8 bottom-right), 11 the whole geometry
// moved, 12 one vertex dragged, inserted or deleted.
inline constexpr int kHandleMove = 11;
inline constexpr int kHandleVertex = 12;

// Style kinds of MapControl::StyleDialog.
inline constexpr int kStyleKindPoint = 0;
inline constexpr int kStyleKindLine = 1;
inline constexpr int kStyleKindRegion = 2;

// OnTracking: the point in map units, the current segment (length and azimuth: clockwise from
// north, degrees in [0, 360)), the whole tracked figure's length and area, and 1 for a click,
// 0 for a move.
struct TrackingEvent {
    double x = 0.0;
    double y = 0.0;
    double dCurrentLength = 0.0;
    double dCurrentAngle = 0.0;
    double dTotalLength = 0.0;
    double dTotalArea = 0.0;
    int nButtonClicked = 0;
};

// OnAfterPointInput: a point of an engine-drawn shape; the handler may move it.
struct PointInputEvent {
    double dx = 0.0;
    double dy = 0.0;
    double dz = 0.0;
};

// OnBeforeGeometryModified, OnBeforeGeometryDeleted: bCancel spares this record.
struct GeometryEvent {
    bool bCancel = false;
    qint64 nGeometryID = 0;
};

// OnBeginEditHandle (bCancel stops the drag) and OnEndEditHandle; x, y in pixels.
struct EditHandleEvent {
    bool bCancel = false;
    int nHandle = 0;
    int x = 0;
    int y = 0;
};

// OnMouseDown, OnMouseUp, OnMouseMove (Button is NoButton for a move); X, Y in pixels.
struct MapMouseEvent {
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Shift;
    // The press of a double click.
    bool Double = false;
    int X = 0;
    int Y = 0;
};

// OnMouseWheel: zDelta in eighths of a degree (120 a notch, positive away from the user).
struct MapWheelEvent {
    Qt::MouseButtons Button;
    int zDelta = 0;
    int x = 0;
    int y = 0;
};

// OnKeyDown: a Qt::Key code; setting it to 0 keeps the map from acting on the key.
struct MapKeyEvent {
    int Key = 0;
    Qt::KeyboardModifiers Shift;
};

// OnKeyPress: the character typed (Esc is '\x1b', Enter '\r', Backspace '\b').
struct MapKeyPressEvent {
    QChar Key;
};

} // namespace engine
