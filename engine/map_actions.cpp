// The map control's mouse and keyboard: Actions, view tools, selection, tracking and the
// engine-drawn shapes.

#include "engine/map_interaction.h"

#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/geometry_text.h"
#include "engine/map_style_dialog.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// SetAction asks this before it changes anything. The map's own tools are listed here, while
// drawing and tracking Actions are recognised by their own predicates, so a new one of those needs
// no case here.
bool IsKnownAction(int action)
{
    switch (action) {
    case kActionPan:
    case kActionZoomIn:
    case kActionZoomOut:
    case kActionSelect:
    case kActionVertexEdit:
    case kActionVertexAdd:
    case kActionCentre:
    case kActionFreeZoom:
    case kActionProgramSelect:
        return true;
    default:
        return IsShapeAction(action) || IsTrackingAction(action);
    }
}

// The two vertex Actions count as selecting because a press that hits no vertex or edge falls back
// to picking records. Their cursor comes from the handles in the same way.
bool IsSelectionAction(int action)
{
    return action == kActionSelect || action == kActionProgramSelect ||
           action == kActionVertexEdit || action == kActionVertexAdd;
}

// Open figures: any number of points, finished by a double click or Enter.
bool IsOpenFigure(int action)
{
    // PointsToFinish gives the number of points that completes a figure. Zero means that no number
    // does, and TakeShapePoint reads it the same way.
    return PointsToFinish(action) == 0;
}

MapMouseEvent MouseArgs(const QMouseEvent* e, bool dbl)
{
    // Shift carries the whole modifier set, not just the Shift key. Positions are rounded to whole
    // pixels, so 10.5 is reported as 11.
    MapMouseEvent m;
    m.Button = e->button();
    m.Shift = e->modifiers();
    m.Double = dbl;
    m.X = static_cast<int>(std::lround(e->position().x()));
    m.Y = static_cast<int>(std::lround(e->position().y()));
    return m;
}

double PixelDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Records of shapes meeting a map rectangle: a vertex inside, an edge crossing it, or the
// rectangle inside an area.
bool SegmentMeetsRect(const Point& a, const Point& b, const Rect& r)
{
    if (r.Contains(a) || r.Contains(b))
        return true;
    // Liang-Barsky clipping of the segment against the rectangle.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    // For the left, right, bottom and top edges in turn, p is the segment's run towards the edge
    // and q the distance from a to it, negative when a lies beyond that edge. Top is the larger Y
    // here, as in map coordinates.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.X - r.Left, r.Right - a.X, a.Y - r.Bottom, r.Top - a.Y};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge can't cross it. It is either wholly beyond the edge,
        // which settles the answer, or the edge puts no limit on it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // t is where the segment crosses the edge's line, from 0 at a to 1 at b. A negative p
        // means entering, which raises t0, and a positive one leaving, which lowers t1. From
        // (-5,5) to (15,5) against a rectangle of 0 to 10 both ways, t0 becomes 0.25 and t1 0.75,
        // so the middle half lies inside.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Leaving before entering means that the segment passes beside the rectangle.
        if (t0 > t1)
            return false;
    }
    return true;
}

bool RecordMeetsRect(const CachedRecord& record, const Rect& r)
{
    // The cheap test on the bounds spares walking the vertices of records that are far away.
    if (!record.bounds.Intersects(r))
        return false;
    for (const Shape& s : record.shapes) {
        if (s.kind == Shape::Symbol || s.kind == Shape::Text)
            return true; // their box meets the rectangle
        for (const std::vector<Point>& part : s.parts) {
            for (std::size_t k = 0; k < part.size(); ++k) {
                const Point& a = part[k];
                // The last vertex is paired with itself, so that a part of a single point is
                // tested as well.
                const Point& b = part[k + 1 < part.size() ? k + 1 : k];
                if (SegmentMeetsRect(a, b, r))
                    return true;
            }
            // When no edge met the rectangle, it lies wholly inside or wholly outside the ring, so
            // its centre can answer for it. This catches a small box drawn in the middle of a
            // large area.
            if (s.kind == Shape::Area && PointInRing(r.CenterPoint(), Points(part)))
                return true;
        }
    }
    return false;
}

// Judges by the bounds alone, without looking at vertices. Touching the rectangle's edge still
// counts as inside, and a record with empty bounds is never inside.
bool RecordInsideRect(const CachedRecord& record, const Rect& r)
{
    const Rect& b = record.bounds;
    return !b.IsEmpty() && b.Left >= r.Left && b.Right <= r.Right && b.Bottom >= r.Bottom &&
           b.Top <= r.Top;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Actions and settings

bool MapControl::SetAction(int action)
{
    // Refusing comes first, so that an unknown number leaves the current Action and any half-drawn
    // figure as they were.
    if (!IsKnownAction(action))
        return Fail(QStringLiteral("The map has no Action %1").arg(action), false);
    const int old = action_;
    // The figure or drag in progress is dropped while action_ still holds the Action it was begun
    // under, since the points are interpreted through action_.
    ResetInteraction();
    action_ = action;
    // Zero stands for no current vertex; PaintHandles then highlights none.
    ia_->currentVertexId = 0;
    UpdateCursor();
    // Handles depend on the Action.
    update();
    // Setting the same Action again still clears the interaction but raises no event. The event
    // comes last, so that a handler finds the new Action in place.
    if (old != action)
        Q_EMIT OnActionChanged(old);
    return true;
}

int MapControl::ActionParameter(int action) const
{
    // An Action that was never given a parameter reads as kTrackShapeNone, without an entry being
    // made for it.
    const auto it = actionParameters_.find(action);
    return it == actionParameters_.end() ? kTrackShapeNone : it->second;
}

void MapControl::SetActionParameter(int action, int value)
{
    actionParameters_[action] = value;
    // The rubber band is built from the parameter, so the one on screen has to be redrawn.
    InteractionChanged();
}

void MapControl::SetFixedActionCursor(bool fixed)
{
    fixedCursor_ = fixed;
    UpdateCursor();
}

void MapControl::SetTrackingColor(ColorRef color)
{
    trackingColor_ = color;
    // The whole widget is repainted because the current vertex handle uses this colour too, and
    // InteractionChanged covers no handles.
    update();
}

// Hands out a copy, so that the caller may change it or keep it while the map tracks the next
// figure. Null while no figure is stored.
GeometryPtr MapControl::TrackedGeometry() const
{
    return trackedGeometry_ ? trackedGeometry_->Clone() : nullptr;
}

void MapControl::SetRecordInitializer(RecordInitializer initializer)
{
    initializer_ = std::move(initializer);
}

// Counts the points placed so far; the position under the pointer is not among them.
int MapControl::PointsTaken() const
{
    return static_cast<int>(ia_->points.size());
}

// Runs the same search as a pointer move but leaves the snap mark on screen and the stored cursor
// point alone.
std::optional<SnapHit> MapControl::SnapAt(QPointF pixel)
{
    return FindSnap(layers_, view_, pixel, snap_);
}

bool MapControl::StyleDialog(engine::Style& style, int kind)
{
    // The dialog is modal and works towards its own result; the caller's style is overwritten only
    // when the dialog is accepted.
    StyleDialogForm dialog(style, kind, Resources(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    style = dialog.Result();
    return true;
}

bool MapControl::TextStyleDialog(engine::TextStyle& style)
{
    TextStyleDialogForm dialog(style, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    style = dialog.Result();
    return true;
}

bool MapControl::SnapOptionDialog()
{
    SnapOptionDialogForm dialog(snap_, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The next search uses the new options. A snap mark already shown stays until the pointer
    // moves or the interaction is reset.
    snap_ = dialog.Result();
    return true;
}

// Abandons whatever the mouse or keyboard has begun: typed text, placed points, a drag, a box. The
// selection, the current vertex and the last tracked geometry are kept, and so is the Action,
// which is why Escape can call this directly.
void MapControl::ResetInteraction()
{
    Interaction& ia = *ia_;
    CancelText();
    ia.mode = Interaction::Mode::None;
    ia.pressed = false;
    ia.dragged = false;
    ia.points.clear();
    ia.firstAtPress = false;
    ia.cursor.reset();
    ia.reported.reset();
    ia.snap.reset();
    ia.handle = 0;
    ia.handleBegun = false;
    ia.handleCancelled = false;
    ia.handleDataset.reset();
    ia.handleIds.clear();
    ia.preview.clear();
    if (ia.marginTimer)
        ia.marginTimer->stop();
    // Methods that raise events in the middle of taking a point compare this number before and
    // after, and so notice that a handler reset the interaction meanwhile.
    ++ia.generation;
    // paintedPx is not cleared above, so this call still knows which area to wipe.
    InteractionChanged();
}

bool MapControl::TakesPoints() const
{
    return IsShapeAction(action_) || IsTrackingAction(action_);
}

Point MapControl::TrackPoint(QPointF pixel)
{
    const Interaction& ia = *ia_;
    // The pointer's last move found it already.
    if (TakesPoints() && ia.cursor && ia.cursorKnown && ia.cursorPx == pixel)
        return *ia.cursor;
    // Actions that place no points get the plain map position, because snapping is no part of
    // them.
    return TakesPoints() ? PointAt(pixel) : view_.PixelToMap(pixel);
}

// Gives the snap point when there is one within reach and the plain map position otherwise. The
// exclusion lets an edited vertex ignore its own record, which it would otherwise stick to.
Point MapControl::PointAt(QPointF pixel, const SnapExclusion& exclude)
{
    if (const auto hit = FindSnap(layers_, view_, pixel, snap_, exclude))
        return hit->point;
    return view_.PixelToMap(pixel);
}

// Tells MarginPan whether something on the map is stretching after the pointer. Panning and free
// zoom are left out, as they move the view themselves and would fight with the scrolling.
bool MapControl::FollowsCursor() const
{
    const Interaction& ia = *ia_;
    // Once a figure has a point its rubber band follows the pointer with no button held, so this
    // case comes before the test for a press.
    if (TakesPoints() && !ia.points.empty()) {
        // Clicks of 71 are figures of their own unless a rubber band joins them.
        const int shape = ActionParameter(kActionTrackClicks);
        return action_ != kActionTrackClicks ||
               (shape != kTrackShapeNone && shape != kTrackShapePoint);
    }
    if (!ia.pressed || !ia.dragged)
        return false;
    return ia.mode == Interaction::Mode::Select || ia.mode == Interaction::Mode::Zoom ||
           (ia.mode == Interaction::Mode::Handle && ia.handleBegun && !ia.handleCancelled) ||
           ia.mode == Interaction::Mode::Insert;
}

// ---------------------------------------------------------------------------------------------
// Qt events

void MapControl::mousePressEvent(QMouseEvent* event)
{
    SyncViewport();
    setFocus(Qt::MouseFocusReason);
    MapMouseEvent args = MouseArgs(event, false);
    // The program hears of the press before the map acts on it, so a handler that changes the
    // Action decides what LeftPress does.
    Q_EMIT OnMouseDown(args);
    // The right and middle buttons are the program's.
    if (event->button() == Qt::LeftButton)
        LeftPress(event->position(), event->modifiers());
    event->accept();
}

// Qt sends this event in place of the second press, hence the OnMouseDown here, with Double set.
// The map acts between the two events, so an open figure has been finished by the time OnDblClick
// arrives.
void MapControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    SyncViewport();
    MapMouseEvent args = MouseArgs(event, true);
    Q_EMIT OnMouseDown(args);
    if (event->button() == Qt::LeftButton)
        DoubleClick(event->position(), event->modifiers());
    Q_EMIT OnDblClick();
    event->accept();
}

void MapControl::mouseMoveEvent(QMouseEvent* event)
{
    SyncViewport();
    Interaction& ia = *ia_;
    // A release that went elsewhere (a dialog opened meanwhile) ends the press here.
    if (ia.pressed && !(event->buttons() & Qt::LeftButton)) {
        ia.pressed = false;
        ia.mode = Interaction::Mode::None;
        ia.preview.clear();
    }
    // Snapping, dragging and scrolling are brought up to date first, so that a handler of
    // OnMouseMove reads the state for this position.
    PointerMoved(event->position());
    MapMouseEvent args = MouseArgs(event, false);
    args.Button = Qt::NoButton;
    Q_EMIT OnMouseMove(args);
    event->accept();
}

void MapControl::mouseReleaseEvent(QMouseEvent* event)
{
    SyncViewport();
    // A release without a recorded press, for instance after Escape during a drag, is just
    // reported. Otherwise the map finishes its work first, and OnMouseUp finds the new selection
    // or view.
    if (event->button() == Qt::LeftButton && ia_->pressed)
        LeftRelease(event->position());
    MapMouseEvent args = MouseArgs(event, false);
    Q_EMIT OnMouseUp(args);
    event->accept();
}

void MapControl::wheelEvent(QWheelEvent* event)
{
    // The program zooms with the wheel itself; the map only reports it.
    MapWheelEvent args;
    args.Button = event->buttons();
    // Qt counts in eighths of a degree, so a usual wheel notch gives 120 or -120. Horizontal
    // turning is not passed on.
    args.zDelta = event->angleDelta().y();
    args.x = static_cast<int>(std::lround(event->position().x()));
    args.y = static_cast<int>(std::lround(event->position().y()));
    Q_EMIT OnMouseWheel(args);
    event->accept();
}

void MapControl::keyPressEvent(QKeyEvent* event)
{
    MapKeyEvent args;
    args.Key = event->key();
    args.Shift = event->modifiers();
    Q_EMIT OnKeyDown(args);
    // Key is read back after the event, and the map acts on the value it holds then; zero makes it
    // do nothing.
    if (args.Key != 0)
        KeyAction(args.Key);
    // The character is the first one of the key's text. Escape, Enter and Backspace get their
    // usual control characters when the event brings no text.
    QChar c;
    if (!event->text().isEmpty())
        c = event->text().at(0);
    else if (event->key() == Qt::Key_Escape)
        c = QChar(27);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        c = QChar('\r');
    else if (event->key() == Qt::Key_Backspace)
        c = QChar('\b');
    // Keys without a character, such as the arrows, raise OnKeyDown but no OnKeyPress.
    if (!c.isNull()) {
        MapKeyPressEvent press;
        press.Key = c;
        Q_EMIT OnKeyPress(press);
    }
    event->accept();
}

void MapControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Interaction& ia = *ia_;
    // The snap mark goes when the pointer leaves. During a press it stays, because Qt keeps
    // sending moves to the widget that took the press.
    if (ia.snap && !ia.pressed) {
        ia.snap.reset();
        InteractionChanged();
    }
}

bool MapControl::eventFilter(QObject* watched, QEvent* event)
{
    // While text is typed the editor has the focus and the map's own key handling doesn't see
    // Escape. It is caught here and dropped together with the point the text was to stand at.
    if (watched == ia_->textEditor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelText();
        ia_->points.clear();
        InteractionChanged();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MapControl::KeyAction(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        ResetInteraction();
        break;
    case Qt::Key_Delete:
        // Outside the vertex Actions Delete does nothing in the map; removing records is left to
        // the program.
        if (action_ == kActionVertexEdit || action_ == kActionVertexAdd)
            DeleteCurrentVertex();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (IsOpenFigure(action_))
            FinishOpenFigure();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The left button

void MapControl::LeftPress(QPointF pixel, Qt::KeyboardModifiers mods)
{
    Interaction& ia = *ia_;
    // A press elsewhere ends the text being typed.
    if (ia.textEditor)
        CommitText();
    // The start of the press is kept because the release needs it: the distance decides between
    // click and drag, and the modifiers held now, not those at release, govern the selection.
    ia.pressed = true;
    ia.dragged = false;
    ia.pressPx = pixel;
    ia.pressMods = mods;
    ia.cursorPx = pixel;
    ia.cursorKnown = true;
    // Point-taking Actions keep this mode, so that the release runs none of the tools for them.
    ia.mode = Interaction::Mode::None;
    switch (action_) {
    case kActionPan:
        ia.mode = Interaction::Mode::Pan;
        ia.lastPanPx = pixel;
        break;
    case kActionZoomIn:
    case kActionZoomOut:
        ia.mode = Interaction::Mode::Zoom;
        break;
    case kActionFreeZoom:
        ia.mode = Interaction::Mode::FreeZoom;
        // Each move is computed from this starting view instead of the previous one, so rounding
        // doesn't add up and returning to the press point restores the scale.
        ia.startCentre = view_.Center();
        ia.startScale = view_.ViewScale();
        break;
    case kActionCentre:
        ia.mode = Interaction::Mode::Centre;
        break;
    default:
        // Points are taken at the press, not at the release. Only the second point of a dragged
        // two-point figure comes from LeftRelease.
        if (IsSelectionAction(action_))
            SelectionPress(pixel, mods);
        else if (TakesPoints())
            TakePoint(PointAt(pixel), true);
        break;
    }
    UpdateCursor();
}

void MapControl::DoubleClick(QPointF pixel, Qt::KeyboardModifiers mods)
{
    if (IsOpenFigure(action_)) {
        // The first click of the double click took the point already.
        ia_->pressed = true;
        // With no mode set, the release that follows finds nothing to do.
        ia_->mode = Interaction::Mode::None;
        FinishOpenFigure();
        return;
    }
    // For other Actions the second press is a press like the first, so a double click with the
    // zoom-in tool enlarges twice, by 4 in total.
    LeftPress(pixel, mods);
}

void MapControl::LeftRelease(QPointF pixel)
{
    Interaction& ia = *ia_;
    ia.pressed = false;
    // The press is over from here on, but dragged and pressPx must keep their values until the
    // tools below have read them; dragged is cleared only at the end.
    const Interaction::Mode mode = ia.mode;
    switch (mode) {
    case Interaction::Mode::Zoom:
        ZoomRelease(pixel);
        break;
    case Interaction::Mode::Centre:
        // Moving too far between press and release calls the centring off.
        if (!ia.dragged)
            SetCenter(view_.PixelToMap(pixel));
        break;
    case Interaction::Mode::Select:
        // A click is judged at the point of the press, since the pointer may have drifted a little
        // below the drag threshold.
        if (ia.dragged)
            BoxSelect(QRectF(ia.pressPx, pixel).normalized(), ia.pressMods);
        else
            ClickSelect(ia.pressPx, ia.pressMods);
        break;
    case Interaction::Mode::Handle:
    case Interaction::Mode::Insert:
        HandleReleased(pixel);
        break;
    default:
        break;
    }
    ia.mode = Interaction::Mode::None;
    // A two-point figure dragged from its first point ends where the button comes up.
    if (TakesPoints() && ia.firstAtPress && ia.dragged && ia.points.size() == 1 &&
        PointsToFinish(action_) == 2)
        TakePoint(PointAt(pixel), false);
    ia.firstAtPress = false;
    ia.dragged = false;
    InteractionChanged();
    UpdateCursor();
}

// Called for real moves and also by MarginPanTick with the old position after the view has
// scrolled, so it has to work when only the map under the pointer has changed.
void MapControl::PointerMoved(QPointF pixel)
{
    Interaction& ia = *ia_;
    ia.cursorPx = pixel;
    ia.cursorKnown = true;
    // Smaller movements count as an unsteady click. Once set, dragged stays set for this press,
    // even when the pointer returns to its start.
    if (ia.pressed && !ia.dragged && PixelDistance(pixel, ia.pressPx) >= kDragPixels) {
        ia.dragged = true;
        // The edit begins here and not at the press, so clicking a handle changes nothing. An
        // insertion has already begun in SelectionPress.
        if (ia.mode == Interaction::Mode::Handle)
            HandleDragStarted();
    }
    if (ia.pressed && ia.dragged) {
        switch (ia.mode) {
        case Interaction::Mode::Pan:
            view_.PanPixels(pixel - ia.lastPanPx);
            ia.lastPanPx = pixel;
            ViewMoved();
            break;
        case Interaction::Mode::FreeZoom: {
            // A hundred pixels up doubles the scale, about the press point.
            const double factor = std::pow(2.0, (ia.pressPx.y() - pixel.y()) / 100.0);
            // Goes back to the view of the press and then zooms. 100 pixels up give a factor of 2,
            // 50 give about 1.41, and 100 down give 0.5. If the starting scale can't be set, the
            // zoom is left out.
            view_.SetCenter(ia.startCentre);
            if (view_.SetViewScale(ia.startScale))
                view_.ZoomAt(factor, ia.pressPx);
            ViewMoved();
            break;
        }
        case Interaction::Mode::Handle:
        case Interaction::Mode::Insert:
            HandleDragMoved();
            break;
        default:
            break;
        }
    }
    if (TakesPoints()) {
        ia.snap = FindSnap(layers_, view_, pixel, snap_);
        // This is the point the rubber band is drawn to and the one TrackPoint can reuse for the
        // same pixel.
        ia.cursor = ia.snap ? ia.snap->point : view_.PixelToMap(pixel);
        // Moves of the tracking Actions are reported once the figure has its first point;
        // those of 71 are not (each of its clicks is a figure of its own).
        if (IsTrackingAction(action_) && action_ != kActionTrackClicks && !ia.points.empty() &&
            ia.reported != ia.cursor) {
            // Remembering the point keeps events from repeating while the pointer wanders over
            // pixels that snap to the same place.
            ia.reported = ia.cursor;
            TrackingEvent e = TrackingFigures(action_, ia.points, *ia.cursor);
            // Zero marks a move; the clicks in TakeTrackingPoint send 1.
            e.nButtonClicked = 0;
            Q_EMIT OnTracking(e);
        }
    } else if ((action_ == kActionVertexEdit || action_ == kActionVertexAdd) && ia.pressed &&
               (ia.mode == Interaction::Mode::Handle || ia.mode == Interaction::Mode::Insert) &&
               ia.handle == kHandleVertex && selection_.Count() == 1) {
        // The vertex dragged, or the one being inserted, snaps to everything but its own
        // record.
        SnapExclusion ex;
        ex.layer = EditLayerOfSelection();
        // Taking the first ID relies on the test above that exactly one record is selected.
        ex.id = selection_.IDs().front();
        ia.snap = FindSnap(layers_, view_, pixel, snap_, ex);
    } else {
        ia.snap.reset();
    }
    // Comes after the state is updated, because FollowsCursor reads the drag state and the points
    // taken.
    MarginPan(pixel);
    InteractionChanged();
    UpdateCursor();
}

// ---------------------------------------------------------------------------------------------
// View tools

void MapControl::ZoomRelease(QPointF pixel)
{
    Interaction& ia = *ia_;
    const bool in = action_ == kActionZoomIn;
    // A plain click puts the clicked place in the middle and doubles or halves the scale.
    if (!ia.dragged) {
        view_.SetCenter(view_.PixelToMap(pixel));
        view_.Zoom(in ? 2.0 : 0.5);
        ViewMoved();
        return;
    }
    const QRectF box = QRectF(ia.pressPx, pixel).normalized();
    // A box less than a pixel wide or high gives no usable factor, and could divide by zero, so
    // the view stays.
    if (box.width() < 1.0 || box.height() < 1.0)
        return;
    // The centre is converted to map coordinates before the view changes, for afterwards the same
    // pixel would mean another place.
    const Point centre = view_.PixelToMap(box.center());
    const QSizeF viewport = view_.Viewport();
    // For a viewport of 800 by 600 and a box of 200 by 100, zooming in takes the smaller of 4 and
    // 6, so the whole box stays visible. Zooming out takes the larger of 0.25 and about 0.17, so
    // the former 800 pixels of width shrink to 200.
    if (in) {
        // The box fills the view.
        const double factor =
            std::min(viewport.width() / box.width(), viewport.height() / box.height());
        view_.SetCenter(centre);
        view_.Zoom(factor);
    } else {
        // The view shrinks into the box.
        const double factor =
            std::max(box.width() / viewport.width(), box.height() / viewport.height());
        view_.SetCenter(centre);
        view_.Zoom(factor);
    }
    ViewMoved();
}

// ---------------------------------------------------------------------------------------------
// Selection

void MapControl::SelectionPress(QPointF pixel, Qt::KeyboardModifiers mods)
{
    Interaction& ia = *ia_;
    // Selecting is the fallback. The tests below turn the press into an edit when it hits
    // something that can be dragged, and returning early leaves it a click or box selection.
    ia.mode = Interaction::Mode::Select;
    // With Shift or Ctrl held the press is meant to extend the selection, even on top of a handle.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    Layer* layer = EditLayerOfSelection();
    if (!layer)
        return;
    const bool vertexMode = action_ == kActionVertexEdit || action_ == kActionVertexAdd;
    // Records what the drag will work on: the dataset, the IDs and the box as they are at the
    // press. handleBegun stays false until the pointer has moved far enough.
    auto beginHandle = [&](int handle) {
        ia.mode = Interaction::Mode::Handle;
        ia.handle = handle;
        ia.handleBegun = false;
        ia.handleCancelled = false;
        ia.handleDataset = layer->Dataset();
        ia.handleIds = selection_.IDs();
        ia.handleBox = SelectionBox(*layer);
    };
    if (vertexMode) {
        int part = 0, index = 0;
        // Vertices are tried before edges, because a press on a vertex also lies on its edges and
        // would otherwise insert a second vertex there.
        if (VertexAt(pixel, part, index)) {
            beginHandle(kHandleVertex);
            // The vertex stays current after the release, so that it is highlighted and Delete can
            // act on it.
            ia.currentVertexId = selection_.IDs().front();
            ia.currentPart = ia.vertexPart = part;
            ia.currentIndex = ia.vertexIndex = index;
            update();
            return;
        }
        int after = 0;
        Point foot;
        if (action_ == kActionVertexAdd && EdgeAt(pixel, part, after, foot)) {
            beginHandle(kHandleVertex);
            // beginHandle has set the Handle mode, so this has to follow it. The handle remains
            // kHandleVertex, which lets PointerMoved snap the new vertex like a dragged one.
            ia.mode = Interaction::Mode::Insert;
            ia.vertexPart = part;
            ia.vertexIndex = after;
            ia.insertFoot = foot;
            // An insertion is an edit even without a drag: it begins at the press.
            HandleDragStarted();
            return;
        }
    } else if (const int handle = HandleAt(pixel)) {
        beginHandle(handle);
        return;
    }
    // Tried last, so that handles lying over the geometry win. A press on the selected geometry
    // moves it; a press elsewhere starts a new selection.
    if (SelectedGeometryAt(pixel))
        beginHandle(kHandleMove);
}

void MapControl::ClickSelect(QPointF pixel, Qt::KeyboardModifiers mods)
{
    const bool adding = mods & (Qt::ShiftModifier | Qt::ControlModifier);
    const std::vector<MapHit> hits = HitTest(pixel, kPickPixels, true);
    if (hits.empty()) {
        // Clicking empty ground clears the selection, but a missed click with Shift or Ctrl must
        // not lose what was gathered. Clearing raises no OnGeometrySelected.
        if (!adding && selection_.Count() > 0) {
            selection_.Clear();
            ia_->currentVertexId = 0;
            InvalidateSelection();
        }
        return;
    }
    const MapHit& top = hits.front();
    const DatasetPtr dataset = top.layer->Dataset();
    // A selection belongs to one dataset, so a hit in another one starts a new selection even when
    // adding.
    if (!adding || selection_.Dataset() != dataset) {
        selection_.SetDataset(dataset);
        selection_.Clear();
    }
    if (!selection_.Add(top.id))
        return;
    // The current vertex survives only when its own record is again the sole one selected;
    // otherwise its part and index would point into another shape.
    if (selection_.Count() != 1 || ia_->currentVertexId != top.id)
        ia_->currentVertexId = 0;
    InvalidateSelection();
    Q_EMIT OnGeometrySelected(selection_.Count());
}

void MapControl::BoxSelect(const QRectF& pixels, Qt::KeyboardModifiers mods)
{
    // Ctrl takes records that the box merely touches; without it they must lie wholly inside.
    // Shift and Ctrl both add to the selection.
    const bool partial = mods & Qt::ControlModifier;
    const bool adding = mods & (Qt::ShiftModifier | Qt::ControlModifier);
    // Uniting the four corners gives a proper rectangle although pixel Y runs downwards and map Y
    // upwards.
    Rect box = Rect::Empty();
    for (const QPointF& corner :
         {pixels.topLeft(), pixels.topRight(), pixels.bottomLeft(), pixels.bottomRight()})
        box.Unite(view_.PixelToMap(corner));
    const double viewScale = view_.ViewScale();
    // A selection lives on one dataset: the upper layer with records in the box.
    for (int i = 1; i <= layers_.Count(); ++i) {
        Layer* layer = layers_.Item(i);
        if (!layer->Visible() || !layer->Option5())
            continue;
        LayerCache& cache = layer->Cache();
        if (!cache.Update(layer->Dataset(), layer->Theme().Expression()))
            continue;
        std::vector<qint64> ids;
        for (CachedRecord& r : cache.Records()) {
            // The extent of a text on the map depends on the view scale, so bounds worked out for
            // another scale are renewed before they are compared.
            if (r.hasText && r.boundsScale != viewScale)
                cache.UpdateTextBounds(r, viewScale);
            if (partial ? RecordMeetsRect(r, box) : RecordInsideRect(r, box))
                ids.push_back(r.id);
        }
        // Nothing caught in this layer, so the next one below gets its turn.
        if (ids.empty())
            continue;
        const DatasetPtr dataset = layer->Dataset();
        if (!adding || selection_.Dataset() != dataset) {
            selection_.SetDataset(dataset);
            selection_.Clear();
        }
        selection_.AddRecordset(*Recordset::Make(dataset, std::move(ids)));
        ia_->currentVertexId = 0;
        InvalidateSelection();
        Q_EMIT OnGeometrySelected(selection_.Count());
        // Lower layers are not looked at once one has given records, so no selection mixes
        // datasets.
        return;
    }
    // Reached when no layer had a record in the box. As with a click, only an unmodified box
    // clears the selection.
    if (!adding && selection_.Count() > 0) {
        selection_.Clear();
        ia_->currentVertexId = 0;
        InvalidateSelection();
    }
}

// ---------------------------------------------------------------------------------------------
// Tracking and shapes

void MapControl::TakePoint(const Point& p, bool fromPress)
{
    if (IsTrackingAction(action_))
        TakeTrackingPoint(p, fromPress);
    else
        TakeShapePoint(p, fromPress);
}

void MapControl::TakeTrackingPoint(const Point& p, bool fromPress)
{
    Interaction& ia = *ia_;
    // Event handlers may change the Action or reset the map. If the number differs afterwards, the
    // points no longer belong to this figure and nothing more may be done with them.
    const quint64 generation = ia.generation;
    if (action_ == kActionTrackClicks) {
        TrackingEvent e = TrackingFigures(action_, ia.points, p);
        e.nButtonClicked = 1;
        ia.points.push_back(p);
        // Stored before the events, so that TrackedGeometry already gives this click's point in
        // their handlers. The earlier clicks stay in points for the rubber band.
        trackedGeometry_ = std::make_unique<GeoPoint>(p);
        Q_EMIT OnTracking(e);
        if (generation != ia_->generation)
            return;
        Q_EMIT OnTracked();
        return;
    }
    if (IsOpenFigure(action_)) {
        // Pressing again on the last point would add an edge of no length.
        if (!ia.points.empty() && ia.points.back() == p)
            return;
        TrackingEvent e = TrackingFigures(action_, ia.points, p);
        e.nButtonClicked = 1;
        ia.points.push_back(p);
        // Keeps a following move over the same place from being reported as news.
        ia.reported = p;
        Q_EMIT OnTracking(e);
        return;
    }
    // Two-point figures.
    if (ia.points.empty()) {
        ia.points.push_back(p);
        // Notes whether the point came with a press. LeftRelease then ends the figure when this
        // same press turns into a drag.
        ia.firstAtPress = fromPress;
        ia.reported = p;
        TrackingEvent e = TrackingFigures(action_, {}, p);
        e.nButtonClicked = 1;
        Q_EMIT OnTracking(e);
        return;
    }
    // A click on the first point (the second press of a double click) finishes nothing.
    if (ia.points.front() == p)
        return;
    TrackingEvent e = TrackingFigures(action_, ia.points, p);
    e.nButtonClicked = 1;
    ia.reported = p;
    Q_EMIT OnTracking(e);
    // Besides a reset, the handler may have altered the points, and the figure below needs exactly
    // the first one.
    if (generation != ia_->generation || ia.points.size() != 1)
        return;
    // The second point goes into the figure without being stored, so after a failed attempt
    // another second point can simply be clicked.
    GeometryPtr figure = MakeFigure(action_, {ia.points.front(), p});
    if (!figure)
        return; // no figure yet (a rectangle of no extent): the first point stays
    // The figure is stored and the state cleared before OnTracked, so that the handler can read
    // the result and start something new.
    trackedGeometry_ = std::move(figure);
    ia.points.clear();
    ia.firstAtPress = false;
    ia.reported.reset();
    InteractionChanged();
    Q_EMIT OnTracked();
}

void MapControl::TakeShapePoint(const Point& p, bool fromPress)
{
    Interaction& ia = *ia_;
    if (!ia.points.empty() && ia.points.back() == p)
        return;
    const quint64 generation = ia.generation;
    PointInputEvent e;
    e.dx = p.X;
    e.dy = p.Y;
    Q_EMIT OnAfterPointInput(e);
    if (generation != ia_->generation)
        return;
    // The coordinates are read back from the event, so a handler can move the point, for example
    // onto a grid.
    const Point q{e.dx, e.dy};
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) {
        // A point the handler made unusable drops the shape.
        ia.points.clear();
        InteractionChanged();
        return;
    }
    if (ia.points.empty())
        ia.firstAtPress = fromPress;
    ia.points.push_back(q);
    InteractionChanged();
    // A text needs one point, and its shape is added only when the typing is confirmed.
    if (action_ == kActionText) {
        OpenTextEditor(q);
        return;
    }
    const int finish = PointsToFinish(action_);
    // Open figures have a finish of 0 and go on until a double click or Enter.
    if (finish > 0 && static_cast<int>(ia.points.size()) >= finish)
        FinishShape();
}

void MapControl::FinishOpenFigure()
{
    Interaction& ia = *ia_;
    // With too few points the request is ignored and the figure stays open for more.
    if (static_cast<int>(ia.points.size()) < PointsAtLeast(action_))
        return;
    if (IsShapeAction(action_)) {
        FinishShape();
        return;
    }
    // A tracked figure is handed to the program through TrackedGeometry and not added as a shape.
    // If none can be made, the points stay, unlike in FinishShape.
    GeometryPtr figure = MakeFigure(action_, ia.points);
    if (!figure)
        return;
    trackedGeometry_ = std::move(figure);
    ia.points.clear();
    ia.reported.reset();
    InteractionChanged();
    Q_EMIT OnTracked();
}

void MapControl::FinishShape()
{
    Interaction& ia = *ia_;
    // Built before the points are cleared, and added after, so that AddShape runs with no
    // half-finished figure left in the interaction.
    GeometryPtr figure = MakeFigure(action_, ia.points);
    // A shape that makes no figure (coinciding, collinear points) is dropped, and the next
    // click starts a new one, as the point input already told the program.
    ia.points.clear();
    ia.firstAtPress = false;
    InteractionChanged();
    if (!figure)
        return;
    figure->SetStyle(curStyle_);
    AddShape(*figure);
}

void MapControl::OpenTextEditor(const Point& p)
{
    Interaction& ia = *ia_;
    // There is one editor at a time; text still open in an earlier one is discarded.
    CancelText();
    // The map position is kept because CommitText places the text by it, not by the editor's
    // pixels.
    ia.textPoint = p;
    auto* editor = new QLineEdit(this);
    editor->setObjectName(QStringLiteral("MapTextEditor"));
    editor->installEventFilter(this);
    const QPointF at = view_.MapToPixel(p);
    editor->move(static_cast<int>(at.x()), static_cast<int>(at.y()));
    // A quarter of the map's width, but at least 120 pixels: 250 on a map 1000 wide, 120 on one
    // 400 wide.
    editor->resize(std::max(120, width() / 4), editor->sizeHint().height());
    connect(editor, &QLineEdit::returnPressed, this, &MapControl::CommitText);
    ia.textEditor = editor;
    editor->show();
    editor->setFocus();
}

void MapControl::CommitText()
{
    Interaction& ia = *ia_;
    if (!ia.textEditor)
        return;
    const QString text = ia.textEditor->text();
    // This can run inside the editor's own returnPressed signal, so the editor is hidden and
    // deleted later instead of at once. Clearing the name keeps it from being found as the current
    // editor meanwhile.
    ia.textEditor->removeEventFilter(this);
    ia.textEditor->setObjectName(QString());
    ia.textEditor->hide();
    ia.textEditor->deleteLater();
    ia.textEditor = nullptr;
    ia.points.clear();
    setFocus();
    // Text of nothing but spaces makes no shape. Other text is kept as typed, with its outer
    // spaces.
    if (text.trimmed().isEmpty())
        return;
    GeoText t;
    t.SetTextStyle(curTextStyle_);
    t.AddPart(TextPart{text, ia.textPoint.X, ia.textPoint.Y, 0.0});
    AddShape(t);
}

// Takes the editor down without storing its text. The points are left to the callers, because
// OpenTextEditor comes here with the new text's point already taken.
void MapControl::CancelText()
{
    Interaction& ia = *ia_;
    if (!ia.textEditor)
        return;
    ia.textEditor->removeEventFilter(this);
    ia.textEditor->setObjectName(QString());
    ia.textEditor->hide();
    ia.textEditor->deleteLater();
    ia.textEditor = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Cursor and margin scrolling

void MapControl::UpdateCursor()
{
    const Interaction& ia = *ia_;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (action_) {
    case kActionPan:
        shape = ia.pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        break;
    case kActionZoomIn:
    case kActionZoomOut:
        shape = Qt::CrossCursor;
        break;
    case kActionFreeZoom:
        shape = Qt::SizeVerCursor;
        break;
    case kActionCentre:
        shape = Qt::PointingHandCursor;
        break;
    default:
        if (TakesPoints()) {
            shape = !fixedCursor_ && ia.snap ? Qt::PointingHandCursor : Qt::CrossCursor;
        } else if (IsSelectionAction(action_) && ia.cursorKnown) {
            // During a drag the handle in hand decides the cursor, even if the pointer passes over
            // another one. With the button up, the handle under the pointer does.
            int handle = ia.pressed && ia.mode == Interaction::Mode::Handle ? ia.handle : 0;
            if (!ia.pressed)
                handle = HandleAt(ia.cursorPx);
            // Opposite handles share a cursor: 1 and 8 lie on one diagonal, 3 and 6 on the other,
            // 2 and 7 move up and down, 4 and 5 sideways.
            switch (handle) {
            case 1:
            case 8:
                shape = Qt::SizeFDiagCursor;
                break;
            case 3:
            case 6:
                shape = Qt::SizeBDiagCursor;
                break;
            case 2:
            case 7:
                shape = Qt::SizeVerCursor;
                break;
            case 4:
            case 5:
                shape = Qt::SizeHorCursor;
                break;
            case kHandleMove:
            case kHandleVertex:
                shape = Qt::SizeAllCursor;
                break;
            default:
                break;
            }
        }
        break;
    }
    // This runs at every move, so the cursor is set only when its shape differs.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void MapControl::MarginPan(QPointF pixel)
{
    Interaction& ia = *ia_;
    QPointF step;
    if (marginPan_ && FollowsCursor()) {
        const double w = width(), h = height();
        // The step is how far the pointer has gone past the inner line of the margin, negative to
        // the left and upwards: 5 pixels beyond the left line give -5. During a drag the pointer
        // may even be outside the widget, hence the limit further down.
        if (pixel.x() < kMarginPixels)
            step.setX(pixel.x() - kMarginPixels);
        else if (pixel.x() > w - 1 - kMarginPixels)
            step.setX(pixel.x() - (w - 1 - kMarginPixels));
        if (pixel.y() < kMarginPixels)
            step.setY(pixel.y() - kMarginPixels);
        else if (pixel.y() > h - 1 - kMarginPixels)
            step.setY(pixel.y() - (h - 1 - kMarginPixels));
    }
    // Back inside, or nothing left to follow: the scrolling ends.
    if (step.isNull()) {
        if (ia.marginTimer)
            ia.marginTimer->stop();
        return;
    }
    // Deeper into the margin scrolls faster, up to a margin's width a tick.
    ia.marginStep = QPointF(std::clamp(step.x(), -kMarginPixels, kMarginPixels),
                            std::clamp(step.y(), -kMarginPixels, kMarginPixels));
    if (!ia.marginTimer) {
        ia.marginTimer = new QTimer(this);
        // 25 ticks a second, independent of how often the mouse reports.
        ia.marginTimer->setInterval(40);
        connect(ia.marginTimer, &QTimer::timeout, this, &MapControl::MarginPanTick);
    }
    // Starting a running timer would begin its interval anew, and steady mouse movement could then
    // hold the scrolling back.
    if (!ia.marginTimer->isActive())
        ia.marginTimer->start();
}

void MapControl::MarginPanTick()
{
    Interaction& ia = *ia_;
    // The drag may have ended or the setting changed since the last tick, without a pointer move
    // to stop the timer.
    if (!marginPan_ || !FollowsCursor() || ia.marginStep.isNull()) {
        ia.marginTimer->stop();
        return;
    }
    // The content moves against the cursor, so that the view runs towards it.
    view_.PanPixels(-ia.marginStep);
    ViewMoved();
    // The pointer rests but the map under it has moved, so snapping, rubber band and drag are
    // worked out again. This also goes through MarginPan, which renews the step or stops the
    // timer.
    PointerMoved(ia.cursorPx);
}

// ---------------------------------------------------------------------------------------------
// Drawing what the mouse does

QRectF MapControl::InteractionPixels() const
{
    // Has to cover everything PaintInteraction draws, with room for line width, or traces stay on
    // screen. The marker's arms reach 6 pixels, for example, and get a margin of 8. Anything newly
    // drawn there needs its extent added here.
    const Interaction& ia = *ia_;
    QRectF r;
    auto addMap = [&](const Point& p, double margin) {
        const QPointF px = view_.MapToPixel(p);
        r = r.united(QRectF(px - QPointF(margin, margin), px + QPointF(margin, margin)));
    };
    if (ia.cursor && TakesPoints()) {
        const RubberBand band =
            MakeRubberBand(action_, ActionParameter(action_), ia.points, *ia.cursor);
        for (const auto& line : band.lines)
            for (const Point& p : line)
                addMap(p, 2.0);
        if (band.marker)
            addMap(*band.marker, 8.0);
    }
    if (ia.pressed && ia.dragged &&
        (ia.mode == Interaction::Mode::Select || ia.mode == Interaction::Mode::Zoom))
        r = r.united(QRectF(ia.pressPx, ia.cursorPx).normalized().adjusted(-2, -2, 2, 2));
    for (const auto& line : ia.preview)
        for (const Point& p : line)
            addMap(p, 2.0);
    if (ia.snap)
        addMap(ia.snap->point, snap_.Setting15() + 2.0);
    return r;
}

void MapControl::InteractionChanged()
{
    const QRectF now = InteractionPixels();
    // The area painted last time is included, so that the old drawing is wiped as well as the new
    // one shown.
    const QRect dirty = WidgetRect(ia_->paintedPx.united(now));
    ia_->paintedPx = now;
    if (!dirty.isEmpty())
        update(dirty);
}

void MapControl::PaintInteraction(QPainter& p)
{
    const Interaction& ia = *ia_;
    const QColor colour = ToQColor(trackingColor_);
    QPen pen(colour, 1.0);
    // A cosmetic pen stays one pixel wide whatever transformation the painter has.
    pen.setCosmetic(true);
    p.setBrush(Qt::NoBrush);
    auto polyline = [&](const std::vector<Point>& pts) {
        QPolygonF poly;
        poly.reserve(static_cast<int>(pts.size()));
        // Half a pixel is added so that thin lines run through pixel centres.
        for (const Point& pt : pts)
            poly << view_.MapToPixel(pt) + QPointF(0.5, 0.5);
        p.drawPolyline(poly);
    };
    p.setPen(pen);
    if (ia.cursor && TakesPoints()) {
        const RubberBand band =
            MakeRubberBand(action_, ActionParameter(action_), ia.points, *ia.cursor);
        for (const auto& line : band.lines)
            polyline(line);
        if (band.marker) {
            const QPointF c = view_.MapToPixel(*band.marker) + QPointF(0.5, 0.5);
            p.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
            p.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
        }
    }
    // Dashes tell boxes and edit previews from the solid rubber band.
    QPen dashed = pen;
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    if (ia.pressed && ia.dragged &&
        (ia.mode == Interaction::Mode::Select || ia.mode == Interaction::Mode::Zoom))
        p.drawRect(QRectF(ia.pressPx, ia.cursorPx).normalized().translated(0.5, 0.5));
    for (const auto& line : ia.preview)
        polyline(line);
    if (ia.snap) {
        // The snap mark is solid again, a square reaching Setting15 pixels to each side of the
        // point.
        p.setPen(pen);
        const double m = snap_.Setting15();
        const QPointF c = view_.MapToPixel(ia.snap->point) + QPointF(0.5, 0.5);
        p.drawRect(QRectF(c - QPointF(m, m), c + QPointF(m, m)));
    }
}

void MapControl::PaintHandles(QPainter& p)
{
    const std::vector<EditHandle> handles = EditHandles();
    if (handles.empty())
        return;
    QPen pen(Qt::black, 1.0);
    pen.setCosmetic(true);
    p.setPen(pen);
    const double h = kHandlePixels - 1;
    for (const EditHandle& handle : handles) {
        // A vertex is current only if part and index both match; box handles never are. It is
        // filled with the tracking colour, the others with white.
        const bool current = handle.handle == kHandleVertex && ia_->currentVertexId != 0 &&
                             handle.part == ia_->currentPart && handle.index == ia_->currentIndex;
        p.setBrush(current ? ToQColor(trackingColor_) : QColor(Qt::white));
        const QPointF c = handle.pixel + QPointF(0.5, 0.5);
        p.drawRect(QRectF(c - QPointF(h, h), c + QPointF(h, h)));
    }
}

} // namespace engine
