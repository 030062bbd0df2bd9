#pragma once

// The state of what the mouse is doing on a map, shared by the files of the map control.

#include "engine/map_control.h"
#include "engine/map_tracking.h"

#include <QPointer>
#include <QRectF>

class QLineEdit;
class QTimer;

namespace engine {

// A press becomes a drag once the cursor has moved this far from it, in pixels.
inline constexpr double kDragPixels = 3.0;
// How near a click must come to a record, a handle or a vertex, in pixels.
inline constexpr double kPickPixels = 3.0;
inline constexpr double kHandlePixels = 4.0;
// The band along the edges where the view scrolls during tracking, in pixels.
inline constexpr double kMarginPixels = 12.0;

struct MapControl::Interaction {
    // What the held left button does.
    enum class Mode { None, Pan, Zoom, FreeZoom, Centre, Select, Handle, Insert };
    Mode mode = Mode::None;
    bool pressed = false;
    bool dragged = false;
    QPointF pressPx;
    Qt::KeyboardModifiers pressMods;
    QPointF cursorPx;
    bool cursorKnown = false;
    // Changes whenever the interaction is dropped, so that code that raised a signal can tell
    // whether the handler restarted the Action meanwhile.
    quint64 generation = 0;

    // Pan and free zoom.
    QPointF lastPanPx;
    Point startCentre;
    double startScale = 0.0;

    // Points of tracking and shapes (map units), and the cursor's point.
    std::vector<Point> points;
    // The first point came with the press still held: its release may finish a two-point figure.
    bool firstAtPress = false;
    std::optional<Point> cursor;
    std::optional<Point> reported; // the last point OnTracking reported for a move
    std::optional<SnapHit> snap;

    // Handle drags: the handle, whether OnBeginEditHandle was raised and cancelled, the
    // records, their box at the press and, for a vertex, which.
    int handle = 0;
    bool handleBegun = false;
    bool handleCancelled = false;
    DatasetPtr handleDataset;
    std::vector<qint64> handleIds;
    Rect handleBox = Rect::Empty();
    int vertexPart = 0;
    int vertexIndex = 0;
    Point insertFoot;
    std::vector<std::vector<Point>> preview; // outlines where the drag would put them

    // The vertex chosen in vertex editing (Delete removes it).
    qint64 currentVertexId = 0;
    int currentPart = 0;
    int currentIndex = 0;

    QRectF paintedPx;
    QTimer* marginTimer = nullptr;
    QPointF marginStep;
    QPointer<QLineEdit> textEditor;
    Point textPoint;
};

} // namespace engine
