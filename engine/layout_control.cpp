/*
 * Runs the on-screen page editor: it turns mouse and key input into changes to the elements of
 * document_, and paints, prints or exports the same page through PaintLayout. Positions are kept
 * in page units of a tenth of a millimetre, and ToPage and ToViewport convert them to and from
 * viewport pixels using zoom_ and the scroll bars. A press picks a Drag state, moves update
 * elements or the rubber outline, and the release completes the action, so the press fields must
 * be set before the later handlers read them. Finished changes go through Edited, which repaints
 * and signals. Anything that alters zoom or page size must call UpdateScrollBars, because the page
 * origin depends on the scroll values.
 */
#include "engine/layout_control.h"

#include "engine/box_handles.h"
#include "engine/engine_error.h"
#include "engine/layout_dialogs.h"
#include "engine/layout_file.h"
#include "engine/resource_library.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Room around the page on the screen, in pixels.
constexpr int kPageMargin = 20;
// Zoom 1 shows the page at its physical size for the viewport's logical DPI. SetViewScale rejects
// values outside these limits, while ZoomAt and ViewEntire clamp to them.
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 50.0;
// A click of the zoom tools and a wheel step.
constexpr double kZoomStep = 1.5;
// Half the side of a selection handle, and how far a press may move before it drags, pixels.
constexpr double kHandleHalf = 3.5;
constexpr double kDragThreshold = 3.0;
// Guide lines catch a snapped point within this many pixels.
constexpr double kGuideCatch = 6.0;

// Sizes of elements placed by a click instead of a drag, page units.
constexpr double kTextWidth = 600, kTextHeight = 100;
// Page units are tenths of a millimetre, so a clicked map is 100 by 80 mm with its top left corner
// at the click.
constexpr double kMapWidth = 1000, kMapHeight = 800;
constexpr double kDirectionWidth = 150, kDirectionHeight = 250;
constexpr double kPictureWidth = 500, kPictureHeight = 400;
// A drag shorter than this (page units) counts as a click.
constexpr double kMinDrawn = 5.0;

// Handles clockwise from the top left corner: corners odd, side middles even.
constexpr HandleTable kLayoutHandles = {{{.left = true, .top = true},
                                         {.top = true},
                                         {.top = true, .right = true},
                                         {.right = true},
                                         {.right = true, .bottom = true},
                                         {.bottom = true},
                                         {.left = true, .bottom = true},
                                         {.left = true}}};

// The delta is applied to the rectangle as it was at the press, not to the current one.
// Normalizing lets a side be dragged past the opposite one: the rectangle flips instead of getting
// a negative size, and the handle keeps its meaning because the next move starts from the same
// rectangle again.
LytRect HandleResize(const LytRect& from, int handle, QPointF delta)
{
    return DragHandleSides(from, kLayoutHandles, handle, delta.x(), delta.y()).Normalized();
}

// The order must match kLayoutHandles, since HandleAt turns an index here into the handle number
// that HandleResize uses. PaintSelection draws from the same points, so what is seen is what can
// be grabbed.
std::array<QPointF, 8> HandlePoints(const QRectF& r)
{
    const double cx = r.center().x(), cy = r.center().y();
    return {QPointF(r.left(), r.top()),     QPointF(cx, r.top()),
            QPointF(r.right(), r.top()),    QPointF(r.right(), cy),
            QPointF(r.right(), r.bottom()), QPointF(cx, r.bottom()),
            QPointF(r.left(), r.bottom()),  QPointF(r.left(), cy)};
}

// Projects p onto the line and clamps the position to the segment, so points beyond an end measure
// to that end. For a = (0,0), b = (10,0), p = (13,4), t is 130/100 = 1.3, clamped to 1, and the
// distance is 5. A segment of zero length gives t = 0 and the distance to a, without dividing by
// zero.
double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + ab * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Sizes without a code of their own become custom. PrintSetupDialog passes the width and height
// along with the code, so such a sheet still arrives with its dimensions.
int PaperCodeOf(const QPageSize& size)
{
    switch (size.id()) {
    case QPageSize::A5:
        return kPaperA5;
    case QPageSize::A4:
        return kPaperA4;
    case QPageSize::A3:
        return kPaperA3;
    case QPageSize::A2:
        return kPaperA2;
    case QPageSize::Letter:
        return kPaperLetter;
    default:
        return kPaperCustom;
    }
}

} // namespace

LayoutControl::LayoutControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and the open segment of a
    // polyline or region could not follow the pointer between clicks.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so an automatic background fill would be wasted
    // work.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The file question is held in a callable so that it can be replaced. FinishBox treats an
    // empty callable like a cancelled choice.
    pictureChooser_ = [this]() {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Выбрать картинку"), QString(),
            QStringLiteral("Изображения (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
    };
    UpdateScrollBars();
}

LayoutControl::~LayoutControl() = default;

// ---------------------------------------------------------------------------------------------
// Document, files, workspace

bool LayoutControl::SaveLayout(const QString& path) const
{
    return SaveLayoutFile(document_, path);
}

bool LayoutControl::LoadLayout(const QString& path)
{
    // Drag state holds raw pointers to elements of the current document, so it is dropped before
    // loading can replace them.
    CancelDrawing();
    const bool ok = LoadLayoutFile(path, document_);
    // The cache, scroll bars and selection signal are refreshed even when loading failed, so the
    // view follows whatever state the document was left in.
    mapCache_.Clear();
    UpdateScrollBars();
    Q_EMIT SelectionChanged();
    viewport()->update();
    return ok;
}

// Null is passed on to the document as well, and the result only tells whether a workspace was
// given. Cached map pictures are dropped because they were drawn for the previous workspace.
bool LayoutControl::Connect(Workspace* workspace)
{
    document_.SetWorkspace(workspace);
    mapCache_.Clear();
    viewport()->update();
    return workspace != nullptr;
}

void LayoutControl::UpdateMaps()
{
    mapCache_.Clear();
    viewport()->update();
}

// Does more than UpdateMaps: it also recomputes the scroll ranges, which is needed after the page
// size has changed.
void LayoutControl::Refresh()
{
    mapCache_.Clear();
    UpdateScrollBars();
    viewport()->update();
}

void LayoutControl::SetGridSpacing(double mm)
{
    document_.SetGridSpacing(mm);
    viewport()->update();
}

void LayoutControl::SetGridSnapable(bool on)
{
    document_.SetGridSnapable(on);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// View

double LayoutControl::PixelsPerUnit() const
{
    const double dpi = viewport()->logicalDpiX() > 0 ? viewport()->logicalDpiX() : 96.0;
    // There are 254 page units in an inch. At 96 DPI and zoom 1 a unit is about 0.378 pixels, so a
    // page 2100 units wide takes about 794 pixels.
    return zoom_ * dpi / 254.0;
}

// Each axis is decided separately: a page that fits with its margins is centred, otherwise the
// scroll value shifts it. A 1000 pixel page in a 600 pixel viewport starts at 20 for scroll 0 and
// at -420 for the maximum of 440, which leaves the same 20 pixel margin at the far edge.
QPointF LayoutControl::PageOrigin() const
{
    const double ppu = PixelsPerUnit();
    const double pw = document_.Page().PageWidth() * ppu, ph = document_.Page().PageHeight() * ppu;
    const QSize vs = viewport()->size();
    const double x = pw + 2 * kPageMargin <= vs.width()
                         ? (vs.width() - pw) / 2.0
                         : kPageMargin - horizontalScrollBar()->value();
    const double y = ph + 2 * kPageMargin <= vs.height()
                         ? (vs.height() - ph) / 2.0
                         : kPageMargin - verticalScrollBar()->value();
    return {x, y};
}

QPointF LayoutControl::ToPage(QPointF p) const
{
    return (p - PageOrigin()) / PixelsPerUnit();
}

QPointF LayoutControl::ToViewport(QPointF page) const
{
    return PageOrigin() + page * PixelsPerUnit();
}

void LayoutControl::UpdateScrollBars()
{
    const double ppu = PixelsPerUnit();
    const int w = static_cast<int>(std::ceil(document_.Page().PageWidth() * ppu)) + 2 * kPageMargin;
    const int h =
        static_cast<int>(std::ceil(document_.Page().PageHeight() * ppu)) + 2 * kPageMargin;
    const QSize vs = viewport()->size();
    // The range is the part of the page plus both margins that does not fit. It becomes zero
    // exactly when PageOrigin switches to centring, apart from the rounding up to whole pixels.
    horizontalScrollBar()->setRange(0, std::max(0, w - vs.width()));
    horizontalScrollBar()->setPageStep(vs.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, h - vs.height()));
    verticalScrollBar()->setPageStep(vs.height());
    verticalScrollBar()->setSingleStep(20);
}

void LayoutControl::ViewEntire()
{
    const double dpi = viewport()->logicalDpiX() > 0 ? viewport()->logicalDpiX() : 96.0;
    const double base = dpi / 254.0;
    const QSize vs = viewport()->size();
    // The ratio of the free pixels to the page's pixels at zoom 1 is itself the zoom wanted. With
    // a viewport 1000 pixels high at 96 DPI, a page of 2970 units gives 960 / 1122.5, about 0.855.
    // A viewport smaller than its margins gives a negative ratio, which the clamp turns into the
    // minimum zoom.
    const double zx = (vs.width() - 2.0 * kPageMargin) / (document_.Page().PageWidth() * base);
    const double zy = (vs.height() - 2.0 * kPageMargin) / (document_.Page().PageHeight() * base);
    zoom_ = std::clamp(std::min(zx, zy), kMinZoom, kMaxZoom);
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT ViewChanged();
}

bool LayoutControl::SetViewScale(double scale)
{
    // The finiteness test is needed for NaN, which would pass both range comparisons. A rejected
    // scale leaves the view as it was.
    if (!std::isfinite(scale) || scale < kMinZoom || scale > kMaxZoom)
        return Fail(QStringLiteral("The layout view scale %1 is out of range").arg(scale), false);
    ZoomAt(scale / zoom_, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    return true;
}

void LayoutControl::ZoomStep(bool in, QPointF viewportPixel)
{
    ZoomAt(in ? kZoomStep : 1.0 / kZoomStep, viewportPixel);
}

void LayoutControl::ZoomAt(double factor, QPointF pixel)
{
    const double zoom = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
    // The page point under the pixel has to be read before zoom_ changes, because ToPage uses the
    // current zoom.
    const QPointF page = ToPage(pixel);
    zoom_ = zoom;
    // The new ranges must be in place before the values are set, since a scroll bar cuts its value
    // to the range. The values solve PageOrigin for the scroll that brings the page point back
    // under the pixel: margin + page * ppu - pixel. On an axis where the page fits, the range is
    // zero and centring decides instead.
    UpdateScrollBars();
    const double ppu = PixelsPerUnit();
    horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(kPageMargin + page.x() * ppu - pixel.x())));
    verticalScrollBar()->setValue(
        static_cast<int>(std::lround(kPageMargin + page.y() * ppu - pixel.y())));
    viewport()->update();
    Q_EMIT ViewChanged();
}

void LayoutControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Painting derives the page position from the scroll values, so a full repaint is enough and the
// distances are not needed.
void LayoutControl::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Tools

bool LayoutControl::SetLytAction(int action)
{
    switch (action) {
    case kLytActionSelect:
    case kLytActionZoomOut:
    case kLytActionZoomIn:
    case kLytActionPan:
    case kLytActionLine:
    case kLytActionRectangle:
    case kLytActionEllipse:
    case kLytActionRegion:
    case kLytActionPolyline:
    case kLytActionText:
    case kLytActionMap:
    case kLytActionDirection:
    case kLytActionPoint:
    case kLytActionPicture:
        break;
    default:
        return Fail(QStringLiteral("Unknown layout tool %1").arg(action), false);
    }
    CancelDrawing();
    action_ = action;
    Qt::CursorShape shape = Qt::CrossCursor;
    if (action == kLytActionSelect)
        shape = Qt::ArrowCursor;
    else if (action == kLytActionPan)
        shape = Qt::OpenHandCursor;
    viewport()->setCursor(shape);
    return true;
}

// The first map in element order whose Option12 is on. While one exists, left presses go to that
// map and the layout tools are bypassed. Element collections count from 1.
LytMap* LayoutControl::NavigatedMap() const
{
    for (int i = 1; i <= document_.Elements().Count(); ++i)
        if (auto* map = dynamic_cast<LytMap*>(document_.Elements().Item(i)); map && map->Option12())
            return map;
    return nullptr;
}

// Each axis snaps on its own, and a guide within reach beats the grid. Guides are compared with
// the unsnapped point, so the last matching one in the list wins. The catch distance is divided by
// the scale to stay 6 screen pixels at any zoom.
QPointF LayoutControl::Snap(QPointF page) const
{
    if (!document_.GridSnapable())
        return page;
    QPointF out = page;
    const double catchUnits = kGuideCatch / PixelsPerUnit();
    bool onGuideX = false, onGuideY = false;
    for (const LytRulerLine& g : document_.RulerLines().List()) {
        if (g.Orientation == 1 && std::abs(page.x() - g.Position) <= catchUnits) {
            out.setX(g.Position);
            onGuideX = true;
        } else if (g.Orientation == 2 && std::abs(page.y() - g.Position) <= catchUnits) {
            out.setY(g.Position);
            onGuideY = true;
        }
    }
    // The spacing is in millimetres and the step in page units. A spacing of 5 gives a step of 50,
    // so 1234 becomes round(24.68) * 50 = 1250.
    const double step = document_.GridSpacing() * 10.0;
    if (!onGuideX)
        out.setX(std::round(page.x() / step) * step);
    if (!onGuideY)
        out.setY(std::round(page.y() / step) * step);
    return out;
}

// Searches from the end of the list, so the later of two overlapping elements is found. The
// tolerance is 4 screen pixels converted to page units. Elements other than lines are tested by
// their bounding box, so a click in the corner of an ellipse's box also hits it.
LytElement* LayoutControl::ElementAt(QPointF pixel) const
{
    const double ppu = PixelsPerUnit();
    const QPointF page = ToPage(pixel);
    const double tol = 4.0 / ppu;
    for (int i = document_.Elements().Count(); i >= 1; --i) {
        LytElement* e = document_.Elements().Item(i);
        const LytRect b = e->Bounds();
        // A line is stored only as a rectangle plus a type that tells which diagonal it follows.
        // Testing the distance to that diagonal keeps the empty corners of its box from catching
        // clicks meant for elements beneath.
        if (e->ElementType() == kLytLine || e->ElementType() == kLytLineUp) {
            const QPointF a =
                e->ElementType() == kLytLine ? QPointF(b.Left, b.Top) : QPointF(b.Left, b.Bottom);
            const QPointF z =
                e->ElementType() == kLytLine ? QPointF(b.Right, b.Bottom) : QPointF(b.Right, b.Top);
            if (SegmentDistance(page, a, z) <= tol)
                return e;
            continue;
        }
        if (page.x() >= b.Left - tol && page.x() <= b.Right + tol && page.y() >= b.Top - tol &&
            page.y() <= b.Bottom + tol)
            return e;
    }
    return nullptr;
}

// Returns the handle number from 1 to 8, or 0 with *element set to null. The last selected element
// is tried first, and the reach is one pixel wider than the drawn square. On tiny elements whose
// handles overlap, the lowest number wins.
int LayoutControl::HandleAt(QPointF pixel, LytElement** element) const
{
    const LytPaintOptions o = PaintOptions();
    for (int i = document_.Selection().Count(); i >= 1; --i) {
        LytElement* e = document_.Selection().Item(i);
        const auto pts = HandlePoints(o.ToDevice(e->Bounds()));
        for (int h = 0; h < 8; ++h) {
            if (std::abs(pts[static_cast<size_t>(h)].x() - pixel.x()) <= kHandleHalf + 1 &&
                std::abs(pts[static_cast<size_t>(h)].y() - pixel.y()) <= kHandleHalf + 1) {
                *element = e;
                return h + 1;
            }
        }
    }
    *element = nullptr;
    return 0;
}

// Null leaves nothing selected. The signal is sent even if the selection ends up the same, and
// repainting is left to the callers.
void LayoutControl::SelectOnly(LytElement* element)
{
    document_.Selection().Clear();
    if (element)
        document_.Selection().Add(element);
    Q_EMIT SelectionChanged();
}

void LayoutControl::Edited()
{
    viewport()->update();
    Q_EMIT LayoutEdited();
}

// Forgets the drag, the points placed so far and the element pointers held for moving and
// resizing. The repaint removes the rubber outline.
void LayoutControl::CancelDrawing()
{
    drag_ = Drag::None;
    polyPoints_.clear();
    resized_ = nullptr;
    moveFrom_.clear();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void LayoutControl::mousePressEvent(QMouseEvent* event)
{
    const QPointF pixel = event->position();
    // Ignoring the right button passes the event on to the parent widget. The release handler
    // still uses that button to finish a polyline or region.
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // These fields are the reference for the whole gesture. moved_ stays false until the pointer
    // passes the drag threshold, which is how the release tells a click from a drag.
    pressPixel_ = lastPixel_ = pixel;
    pressPage_ = currentPage_ = ToPage(pixel);
    moved_ = false;

    if (LytMap* map = NavigatedMap()) {
        drag_ = Drag::None;
        // A press beside the navigated map does nothing at all; it does not fall through to the
        // layout tool.
        if (!map->Bounds().Contains(pressPage_.x(), pressPage_.y()))
            return;
        switch (map->Option13()) {
        case kLytMapPan:
            drag_ = Drag::MapPan;
            viewport()->setCursor(Qt::ClosedHandCursor);
            break;
        case kLytMapZoomFree:
            drag_ = Drag::MapBox;
            break;
        default:
            MapClick(*map, pixel);
            break;
        }
        return;
    }

    switch (action_) {
    case kLytActionSelect: {
        LytElement* handled = nullptr;
        // Handles are tested before elements, because they stick out over neighbouring elements
        // and would otherwise be unreachable there.
        if (const int h = HandleAt(pixel, &handled)) {
            drag_ = Drag::Resize;
            resized_ = handled;
            handle_ = h;
            resizeFrom_ = handled->Bounds();
            return;
        }
        LytElement* hit = ElementAt(pixel);
        const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (!hit) {
            // Clicking empty space clears the selection unless Shift or Control is held, so a
            // rubber band can extend the existing selection.
            if (!adding && document_.Selection().Count() > 0)
                SelectOnly(nullptr);
            drag_ = Drag::Band;
            return;
        }
        if (adding) {
            if (document_.Selection().Contains(hit))
                document_.Selection().Remove(hit);
            else
                document_.Selection().Add(hit);
            Q_EMIT SelectionChanged();
        } else if (!document_.Selection().Contains(hit)) {
            // An element that is already selected leaves the selection alone, so that a press on
            // one member can drag the whole group.
            SelectOnly(hit);
        }
        viewport()->update();
        // A press with Shift or Control may just have deselected the element, and then there is
        // nothing to drag.
        if (!document_.Selection().Contains(hit))
            return;
        drag_ = Drag::Move;
        // The starting rectangles are stored, and each move is computed from them instead of from
        // the last position. Snapping errors therefore do not add up during a drag.
        moveFrom_.clear();
        for (int i = 1; i <= document_.Selection().Count(); ++i)
            moveFrom_.emplace_back(document_.Selection().Item(i),
                                   document_.Selection().Item(i)->Bounds());
        return;
    }
    case kLytActionPan:
        drag_ = Drag::Pan;
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    case kLytActionZoomIn:
    case kLytActionZoomOut:
    case kLytActionLine:
    case kLytActionRectangle:
    case kLytActionEllipse:
    case kLytActionText:
    case kLytActionMap:
    case kLytActionDirection:
    case kLytActionPoint:
    case kLytActionPicture:
        // The start is snapped here and not at the top of the handler, because selecting and
        // panning need the exact point.
        pressPage_ = currentPage_ = Snap(pressPage_);
        drag_ = Drag::Box;
        return;
    case kLytActionRegion:
    case kLytActionPolyline:
        // Points are added on the press and drag_ stays None, so the shape stays open across
        // several clicks until a double click, Enter or the right button finishes it.
        polyPoints_.push_back(Snap(pressPage_));
        currentPage_ = polyPoints_.back();
        viewport()->update();
        return;
    default:
        return;
    }
}

void LayoutControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pixel = event->position();
    const QPointF page = ToPage(pixel);
    // Once the threshold is passed the flag stays set for the gesture, so dragging back to the
    // start still counts as a move.
    if (!moved_ &&
        std::hypot(pixel.x() - pressPixel_.x(), pixel.y() - pressPixel_.y()) >= kDragThreshold)
        moved_ = true;
    const QPointF last = lastPixel_;
    lastPixel_ = pixel;

    switch (drag_) {
    case Drag::Move: {
        if (!moved_ || moveFrom_.empty())
            return;
        // The first element's corner snaps; the others keep their places against it.
        const LytRect ref = moveFrom_.front().second;
        // With a grid step of 50, a corner at 100 and a pointer moved by 37, the corner would be
        // at 137 and snaps to 150. The delta is then 50 for all the elements, which keeps their
        // relative positions.
        const QPointF corner = QPointF(ref.Left, ref.Top) + (page - pressPage_);
        const QPointF delta = Snap(corner) - QPointF(ref.Left, ref.Top);
        for (auto& [e, from] : moveFrom_) {
            LytRect r = from;
            r.Offset(delta.x(), delta.y());
            e->Operation4(r);
        }
        viewport()->update();
        return;
    }
    case Drag::Resize: {
        if (!moved_ || !resized_)
            return;
        const QPointF delta = Snap(page) - pressPage_;
        // A side is kept at least one unit long by moving the right or bottom edge, so an element
        // cannot collapse to nothing while being resized.
        LytRect r = HandleResize(resizeFrom_, handle_, delta);
        if (r.Width() < 1.0)
            r.Right = r.Left + 1.0;
        if (r.Height() < 1.0)
            r.Bottom = r.Top + 1.0;
        resized_->Operation4(r);
        viewport()->update();
        return;
    }
    case Drag::Pan:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() -
                                        static_cast<int>(std::lround(pixel.x() - last.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                      static_cast<int>(std::lround(pixel.y() - last.y())));
        return;
    case Drag::MapPan:
        if (LytMap* map = NavigatedMap()) {
            // Dividing map units per page unit by pixels per page unit gives map units per pixel.
            // The signs differ because map Y grows upwards while pixel Y grows downwards; both
            // make the map follow the pointer.
            const double k = map->MapUnitsPerPageUnit() / PixelsPerUnit();
            map->ZoomTo(map->Center().X - (pixel.x() - last.x()) * k,
                        map->Center().Y + (pixel.y() - last.y()) * k);
            viewport()->update();
        }
        return;
    case Drag::Band:
    case Drag::Box:
    case Drag::MapBox:
        // Only boxes for new elements and the zoom tools snap. The selection band and the map box
        // follow the pointer exactly.
        currentPage_ = drag_ == Drag::Box ? Snap(page) : page;
        viewport()->update();
        return;
    case Drag::None:
        if (!polyPoints_.empty()) {
            currentPage_ = Snap(page);
            viewport()->update();
        }
        return;
    }
}

void LayoutControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (!polyPoints_.empty())
            FinishPoly();
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The state is cleared before acting on it, because FinishBox may open a dialog, and a repaint
    // behind it would still draw the rubber box if drag_ were left set.
    const Drag drag = drag_;
    drag_ = Drag::None;
    const QPointF page = ToPage(event->position());
    switch (drag) {
    case Drag::Move:
        moveFrom_.clear();
        if (moved_)
            Edited();
        return;
    case Drag::Resize:
        resized_ = nullptr;
        if (moved_)
            Edited();
        return;
    case Drag::Band: {
        if (!moved_) {
            viewport()->update();
            return;
        }
        // Testing two opposite corners selects only elements that lie wholly inside the band;
        // touching it is not enough.
        const LytRect band =
            LytRect{pressPage_.x(), pressPage_.y(), page.x(), page.y()}.Normalized();
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            document_.Selection().Clear();
        for (int i = 1; i <= document_.Elements().Count(); ++i) {
            LytElement* e = document_.Elements().Item(i);
            const LytRect b = e->Bounds();
            if (band.Contains(b.Left, b.Top) && band.Contains(b.Right, b.Bottom))
                document_.Selection().Add(e);
        }
        Q_EMIT SelectionChanged();
        viewport()->update();
        return;
    }
    case Drag::Box:
        // A press that never passed the threshold gives a box of zero size at the snapped press
        // point, which FinishBox treats as a click.
        FinishBox(pressPage_, moved_ ? Snap(page) : pressPage_);
        return;
    case Drag::Pan:
        SetLytAction(action_);
        return;
    case Drag::MapPan:
        viewport()->setCursor(Qt::CrossCursor);
        if (moved_)
            Edited();
        return;
    case Drag::MapBox:
        if (LytMap* map = NavigatedMap()) {
            if (!moved_) {
                // A click with the free zoom tool works like zooming in, by a factor of 2 about
                // the click.
                MapClick(*map, event->position());
                return;
            }
            // The box in map units, from the element's own view.
            const LytRect f = map->Bounds();
            const Rect view = map->ViewBounds();
            // Page positions are measured from the frame's corner and scaled to map units. With
            // view.Left 5000, f.Left 100 and 10 map units per page unit, x = 150 gives 5500. The
            // vertical conversion subtracts from view.Top, since map Y falls as page Y grows.
            auto mx = [&](double x) {
                return view.Left + (x - f.Left) * map->MapUnitsPerPageUnit();
            };
            auto my = [&](double y) { return view.Top - (y - f.Top) * map->MapUnitsPerPageUnit(); };
            map->SetViewBounds(Rect::FromPoints({mx(pressPage_.x()), my(pressPage_.y())},
                                                {mx(page.x()), my(page.y())}));
            Edited();
        }
        return;
    case Drag::None:
        return;
    }
}

void LayoutControl::MapClick(LytMap& map, QPointF pixel)
{
    const int tool = map.Option13();
    if (tool != kLytMapZoomIn && tool != kLytMapZoomOut && tool != kLytMapZoomFree)
        return;
    const double factor = tool == kLytMapZoomOut ? 0.5 : 2.0;
    // The map point under the cursor stays where it is.
    const LytRect f = map.Bounds();
    const QPointF page = ToPage(pixel);
    const double k = map.MapUnitsPerPageUnit();
    const double px = map.Center().X + (page.x() - f.CenterX()) * k;
    const double py = map.Center().Y - (page.y() - f.CenterY()) * k;
    // If the scale is refused, the map keeps its view and no edit is signalled.
    if (!map.SetScale(map.Scale() * factor))
        return;
    // The factor is read again because the scale has changed. With a centre of 1000, a click 50
    // units right of the frame's centre and k = 20, px is 2000. If k2 is 10, the new centre is
    // 2000 - 500 = 1500, and 50 units right of it is 2000 again.
    const double k2 = map.MapUnitsPerPageUnit();
    map.ZoomTo(px - (page.x() - f.CenterX()) * k2, py + (page.y() - f.CenterY()) * k2);
    Edited();
}

// The first press of the pair has already added its point through mousePressEvent, so this only
// finishes the shape. The base handler is not called, so the second press of a quick pair starts
// no new gesture.
void LayoutControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !polyPoints_.empty()) {
        FinishPoly();
        return;
    }
    event->ignore();
}

void LayoutControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        CancelDrawing();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !polyPoints_.empty()) {
        FinishPoly();
        return;
    }
    if (key == Qt::Key_Delete && document_.Selection().Count() > 0) {
        // The selection signal goes out before the edit signal, so listeners let go of the deleted
        // elements first.
        document_.Selection().Delete();
        Q_EMIT SelectionChanged();
        Edited();
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) &&
        document_.Selection().Count() > 0) {
        // A millimetre a step; a tenth with Shift.
        const double step = (event->modifiers() & Qt::ShiftModifier) ? 1.0 : 10.0;
        const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0.0;
        const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0.0;
        for (int i = 1; i <= document_.Selection().Count(); ++i)
            document_.Selection().Item(i)->Offset(dx, dy);
        Edited();
        return;
    }
    // Keys not used here reach the scroll area, so the arrows scroll the view when nothing is
    // selected.
    QAbstractScrollArea::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Drawing new elements

void LayoutControl::FinishBox(QPointF from, QPointF to)
{
    LytRect r = LytRect{from.x(), from.y(), to.x(), to.y()}.Normalized();
    // Both sides must be short to make a click. A box of 300 by 2 units is still a drag, which
    // nearly horizontal and vertical lines depend on.
    const bool clicked = r.Width() < kMinDrawn && r.Height() < kMinDrawn;

    if (action_ == kLytActionZoomIn || action_ == kLytActionZoomOut) {
        if (action_ == kLytActionZoomIn && !clicked) {
            // The box fills the view.
            const double zx =
                (viewport()->width() - 2.0 * kPageMargin) / (r.Width() * PixelsPerUnit() / zoom_);
            // PixelsPerUnit() / zoom_ is the scale at zoom 1, so zx and zy are the zooms that
            // would fit each side. At 96 DPI a box 1000 units wide is 378 pixels; with 1000 free
            // pixels that gives about 2.65. The smaller zoom is taken so that the whole box fits.
            const double zy =
                (viewport()->height() - 2.0 * kPageMargin) / (r.Height() * PixelsPerUnit() / zoom_);
            const QPointF centre(r.CenterX(), r.CenterY());
            // ZoomAt expects a factor relative to the current zoom, hence the division. It keeps
            // the box's centre at its old pixel, so the position is computed afresh afterwards and
            // the scroll bars bring it to the middle of the viewport.
            ZoomAt(std::min(zx, zy) / zoom_, ToViewport(centre));
            const QPointF now = ToViewport(centre);
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                            static_cast<int>(now.x() - viewport()->width() / 2.0));
            verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                          static_cast<int>(now.y() - viewport()->height() / 2.0));
        } else {
            // Zooming out ignores the size of the box: a drag makes the same single step as a
            // click, about its starting point.
            ZoomStep(action_ == kLytActionZoomIn, ToViewport(from));
        }
        return;
    }

    int kind = -1;
    switch (action_) {
    case kLytActionLine:
        if (clicked)
            return;
        // The normalized rectangle has lost the direction, so the diagonal is taken from the end
        // points. From (100,300) to (200,100) x grows and y falls, which makes kLytLineUp; if both
        // grow or both fall, it is kLytLine.
        kind = (from.x() <= to.x()) == (from.y() <= to.y()) ? kLytLine : kLytLineUp;
        break;
    case kLytActionRectangle:
        kind = kLytRectangle;
        break;
    case kLytActionEllipse:
        kind = kLytEllipse;
        break;
    case kLytActionText:
        kind = kLytText;
        if (clicked)
            r = {from.x(), from.y(), from.x() + kTextWidth, from.y() + kTextHeight};
        break;
    case kLytActionMap:
        kind = kLytMap;
        if (clicked)
            r = {from.x(), from.y(), from.x() + kMapWidth, from.y() + kMapHeight};
        break;
    case kLytActionDirection:
        kind = kLytDirection;
        if (clicked)
            r = {from.x(), from.y(), from.x() + kDirectionWidth, from.y() + kDirectionHeight};
        break;
    case kLytActionPicture:
        kind = kLytPicture;
        if (clicked)
            r = {from.x(), from.y(), from.x() + kPictureWidth, from.y() + kPictureHeight};
        break;
    case kLytActionPoint: {
        kind = kLytPoint;
        // The symbol's square about the click: SymbolSize is tenths of a point.
        const double side = std::max(10.0, DefaultStyle().SymbolSize / 10.0 * 254.0 / 72.0);
        // The square is centred on the release point and ignores the dragged size. A SymbolSize of
        // 120 is 12 points, or about 42 page units; smaller symbols still get a box of 10 units so
        // that they can be grabbed.
        r = {to.x() - side / 2, to.y() - side / 2, to.x() + side / 2, to.y() + side / 2};
        break;
    }
    default:
        return;
    }
    // Rectangles and ellipses have no default size, so a click creates nothing. This is decided
    // before the element is added, which leaves nothing to undo.
    if ((kind == kLytRectangle || kind == kLytEllipse) && clicked)
        return;

    // The element joins the document before its picture or text is asked for, so each cancelled
    // path below has to take it out again.
    LytElement* e = document_.Elements().Add(kind);
    if (!e)
        return;
    e->Operation4(r);
    if (auto* map = dynamic_cast<LytMap*>(e)) {
        // A new map starts with the scale and centre of the stored map of the same name. Without a
        // workspace or a match it keeps the view it was created with.
        const StoredMap* stored =
            ConnectedWorkspace() ? ConnectedWorkspace()->Maps().Item(map->MapName()) : nullptr;
        if (stored) {
            map->SetScale(stored->ViewScale);
            map->ZoomTo(stored->Center.X, stored->Center.Y);
        }
    } else if (auto* pic = dynamic_cast<LytPicture*>(e)) {
        const QString file = pictureChooser_ ? pictureChooser_() : QString();
        if (file.isEmpty()) {
            document_.Elements().Take(e);
            viewport()->update();
            return;
        }
        pic->SetOption11(file);
    } else if (kind == kLytText) {
        // A new text is typed in its dialog; cancelling it drops the text.
        if (!PropertiesDialog(*e) || static_cast<LytText*>(e)->Text().isEmpty()) {
            document_.Elements().Take(e);
            viewport()->update();
            return;
        }
    }
    // Selecting comes last, so an element taken back out above never enters the selection and no
    // edit is signalled for it.
    SelectOnly(e);
    Edited();
}

void LayoutControl::FinishPoly()
{
    std::vector<QPointF> pts = std::move(polyPoints_);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly; mouse and key
    // handlers take a non-empty list to mean that a shape is open.
    polyPoints_.clear();
    // A double click repeats its point: drop repeats.
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    const int kind = action_ == kLytActionRegion ? kLytPolygon : kLytPolyline;
    const size_t needed = kind == kLytPolygon ? 3 : 2;
    // A region needs three points and a polyline two, counted after repeats are dropped. With
    // fewer, the shape is discarded and the repaint removes its outline.
    if (pts.size() < needed) {
        viewport()->update();
        return;
    }
    engine::Points points;
    for (const QPointF& p : pts)
        points.AddXY(p.x(), p.y());
    // The cast relies on polygons and polylines both being LytPolyShape; a new kind used here must
    // derive from it as well.
    auto* e = static_cast<LytPolyShape*>(document_.Elements().Add(kind));
    e->Operation13(points);
    SelectOnly(e);
    Edited();
}

// ---------------------------------------------------------------------------------------------
// Painting

LytPaintOptions LayoutControl::PaintOptions() const
{
    LytPaintOptions o;
    o.pixelsPerUnit = PixelsPerUnit();
    o.origin = PageOrigin();
    o.workspace = ConnectedWorkspace();
    o.resources = ConnectedWorkspace() ? &ConnectedWorkspace()->Resources() : nullptr;
    o.screen = true;
    o.mapCache = &mapCache_;
    return o;
}

void LayoutControl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(128, 128, 128));
    const LytPaintOptions o = PaintOptions();
    const QRectF paper =
        o.ToDevice(LytRect{0, 0, document_.Page().PageWidth(), document_.Page().PageHeight()});
    p.fillRect(paper.translated(4, 4), QColor(70, 70, 70));
    // The clip cuts off elements that reach beyond the paper. It is lifted before the selection is
    // painted, because handles at the page edge stick out over the grey surround.
    p.setClipRect(paper);
    PaintLayout(p, document_, o);
    p.setClipping(false);
    PaintSelection(p);
    PaintInteraction(p);
}

void LayoutControl::PaintSelection(QPainter& p) const
{
    const LytPaintOptions o = PaintOptions();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (const LytMap* map = NavigatedMap()) {
        QPen pen(QColor(0, 160, 0), 2.0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(o.ToDevice(map->Bounds()));
    }
    for (int i = 1; i <= document_.Selection().Count(); ++i) {
        const QRectF r = o.ToDevice(document_.Selection().Item(i)->Bounds());
        QPen dash(QColor(0, 0, 255), 1.0, Qt::DashLine);
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QColor(0, 0, 128));
        p.setBrush(Qt::white);
        for (const QPointF& h : HandlePoints(r))
            p.drawRect(
                QRectF(h.x() - kHandleHalf, h.y() - kHandleHalf, 2 * kHandleHalf, 2 * kHandleHalf));
    }
    p.restore();
}

void LayoutControl::PaintInteraction(QPainter& p) const
{
    p.save();
    QPen pen(QColor(0, 0, 255), 1.0, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The outline appears only after the drag threshold is passed, so a plain click does not flash
    // a tiny box.
    if ((drag_ == Drag::Band || drag_ == Drag::Box || drag_ == Drag::MapBox) && moved_) {
        const QRectF r(ToViewport(pressPage_), ToViewport(currentPage_));
        // The rectangle is left unnormalized, so its top left is the press and its bottom right
        // the pointer, and the line keeps its direction. The other shapes are normalized before
        // drawing.
        if (drag_ == Drag::Box && action_ == kLytActionLine)
            p.drawLine(r.topLeft(), r.bottomRight());
        else if (drag_ == Drag::Box && action_ == kLytActionEllipse)
            p.drawEllipse(r.normalized());
        else
            p.drawRect(r.normalized());
    }
    if (!polyPoints_.empty()) {
        QPolygonF line;
        for (const QPointF& pt : polyPoints_)
            line << ToViewport(pt);
        line << ToViewport(currentPage_);
        // The pointer counts as a point here, so a region is shown closed from its second placed
        // point on, as it would look if the next click were the last.
        if (action_ == kLytActionRegion && line.size() > 2)
            line << line.front();
        p.setPen(QPen(QColor(0, 0, 255), 1.0));
        p.drawPolyline(line);
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Dialogs, printing, pictures

bool LayoutControl::PropertiesDialog(LytElement& element)
{
    LytPropertiesForm form(element, ConnectedWorkspace(), nameSuggestions_, this);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Apply();
    viewport()->update();
    return true;
}

// Created on first use and then kept, so the printer chosen in one dialog is still chosen for the
// next print.
QPrinter& LayoutControl::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void LayoutControl::ApplyPageTo(QPrinter& printer) const
{
    const LytPage& page = document_.Page();
    // QPageSize takes the upright sheet and QPageLayout turns it, so a landscape page has its
    // sides swapped back first. A page of 2970 by 2100 units becomes a 210 by 297 mm sheet with
    // landscape orientation.
    const bool landscape = page.Option8() == kLandscape;
    const double w = (landscape ? page.PageHeight() : page.PageWidth()) / 10.0;
    const double h = (landscape ? page.PageWidth() : page.PageHeight()) / 10.0;
    QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const LytRect m = page.Margins();
    QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(m.Left / 10.0, m.Top / 10.0, m.Right / 10.0, m.Bottom / 10.0),
                       QPageLayout::Millimeter);
    // In full page mode the painter starts at the paper's corner instead of at the margins, which
    // matches the layout's own coordinates and the paperRect that PrintTo measures against.
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    printer.setFullPage(true);
}

bool LayoutControl::Print(bool showDialog)
{
    // The error is cleared first, so that a cancelled dialog returns false without leaving an old
    // message behind.
    EngineError().Clear();
    QPrinter& printer = Printer();
    // Applied before the dialog opens, so it starts from the layout's page, and what the user
    // changes there is what PrintTo then measures.
    ApplyPageTo(printer);
    if (showDialog) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Печать"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    return PrintTo(printer);
}

bool LayoutControl::PrintTo(QPrinter& printer)
{
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return Fail(QStringLiteral("The printer cannot be started"), false);
    const double res = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    LytPaintOptions o;
    o.pixelsPerUnit = res / 254.0;
    o.workspace = ConnectedWorkspace();
    o.resources = ConnectedWorkspace() ? &ConnectedWorkspace()->Resources() : nullptr;
    const double pw = document_.Page().PageWidth() * o.pixelsPerUnit;
    const double ph = document_.Page().PageHeight() * o.pixelsPerUnit;
    // Half a millimetre of slack: paper sizes are rounded to whole points.
    const double slack = 5.0 * o.pixelsPerUnit;
    // Three cases follow: a page that fits is drawn once at true size, a larger one is split over
    // several sheets if PageBreak is on, and otherwise it is shrunk to one sheet.
    const bool fits = pw <= paper.width() + slack && ph <= paper.height() + slack;
    bool ok = true;
    if (fits) {
        PaintLayout(p, document_, o);
    } else if (document_.PageBreak()) {
        // The slack is subtracted so that a rounding excess does not cost an extra sheet. A page
        // of 4203 pixels on paper 2100 wide, with a slack of 12, gives ceil(4191 / 2100) = 2
        // columns, where the plain division would give 3.
        const int nx = static_cast<int>(std::ceil((pw - slack) / paper.width()));
        const int ny = static_cast<int>(std::ceil((ph - slack) / paper.height()));
        for (int iy = 0; iy < ny && ok; ++iy) {
            for (int ix = 0; ix < nx && ok; ++ix) {
                // The painter already stands on the first sheet, so a new page is requested for
                // the later ones only.
                if ((ix > 0 || iy > 0) && !printer.newPage())
                    ok = false;
                // Moving the origin back by whole sheets brings the next part of the page onto the
                // paper: the second column starts at minus one paper width.
                o.origin = QPointF(-ix * paper.width(), -iy * paper.height());
                p.save();
                p.setClipRect(QRectF(QPointF(0, 0), paper.size()));
                PaintLayout(p, document_, o);
                p.restore();
            }
        }
    } else {
        // One factor serves both directions, so proportions are kept. A page twice as wide as the
        // paper is drawn at half size, or smaller if its height needs that.
        o.pixelsPerUnit *= std::min(paper.width() / pw, paper.height() / ph);
        PaintLayout(p, document_, o);
    }
    // end() stands first so that it runs even after an earlier failure. The printer's state is
    // read afterwards, because finishing the job can itself fail.
    ok = p.end() && ok;
    if (!ok || printer.printerState() == QPrinter::Error)
        return Fail(QStringLiteral("Printing failed"), false);
    return true;
}

bool LayoutControl::PrintSetupDialog()
{
    QPrinter& printer = Printer();
    ApplyPageTo(printer);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    LytPage& page = document_.Page();
    // The reverse of ApplyPageTo: the upright sheet is turned to the page's orientation and
    // millimetres become page units. A 210 by 297 mm sheet in landscape gives a page of 2970 by
    // 2100.
    const double w = (landscape ? mm.height() : mm.width()) * 10.0;
    const double h = (landscape ? mm.width() : mm.height()) * 10.0;
    // If the page refuses the size, the margins are left alone and the view is not refreshed.
    if (!page.Assign(PaperCodeOf(layout.pageSize()), landscape ? kLandscape : kPortrait, w, h))
        return false;
    page.SetMargins({m.left() * 10.0, m.top() * 10.0, m.right() * 10.0, m.bottom() * 10.0});
    Refresh();
    return true;
}

bool LayoutControl::PageSetupDialog()
{
    LytPageSetupForm form(document_, this);
    // Apply runs only after acceptance and may itself refuse the values; both cases return false
    // without a refresh.
    if (form.exec() != QDialog::Accepted || !form.Apply())
        return false;
    Refresh();
    return true;
}

bool LayoutControl::OutputToFile(const QString& path, int format)
{
    const char* kind = format == kLytFileBmp ? "BMP" : format == kLytFilePng ? "PNG" : nullptr;
    if (!kind)
        return Fail(QStringLiteral("Unknown picture format %1").arg(format), false);
    // The picture is made at 96 DPI, independent of the screen and the current zoom. A page of
    // 2100 by 2970 units gives 794 by 1123 pixels.
    const double ppu = 96.0 / 254.0;
    QImage image(static_cast<int>(std::lround(document_.Page().PageWidth() * ppu)),
                 static_cast<int>(std::lround(document_.Page().PageHeight() * ppu)),
                 QImage::Format_RGB32);
    if (!OutputToImage(image, {0, 0, document_.Page().PageWidth(), document_.Page().PageHeight()},
                       1.0, false))
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing picture untouched. The conditions stop at the first failure, so a
    // partial picture is not committed.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, kind) || !file.commit())
        return Fail(QStringLiteral("Cannot write the picture %1: %2").arg(path, file.errorString()),
                    false);
    return true;
}

bool LayoutControl::OutputToImage(QImage& image, const LytRect& pageRect, double scale,
                                  bool screenExtras)
{
    const LytRect r = pageRect.Normalized();
    // The width is a divisor below, so empty rectangles are turned away here. The negated
    // comparison also rejects a scale that is NaN.
    if (image.isNull() || r.Width() <= 0 || r.Height() <= 0 || !(scale > 0))
        return Fail(QStringLiteral("Nothing to draw the page into"), false);
    image.fill(Qt::white);
    QPainter p(&image);
    LytPaintOptions o;
    // The page rectangle's width fills the image; the height follows at the same resolution.
    o.pixelsPerUnit = image.width() / r.Width();
    // Moves the rectangle's top left corner to pixel (0,0). An image 800 pixels wide showing 400
    // units from Left = 100 has 2 pixels per unit and an x origin of -200, so unit 100 falls on
    // pixel 0.
    o.origin = QPointF(-r.Left * o.pixelsPerUnit, -r.Top * o.pixelsPerUnit);
    o.workspace = ConnectedWorkspace();
    o.resources = ConnectedWorkspace() ? &ConnectedWorkspace()->Resources() : nullptr;
    o.screen = screenExtras;
    PaintLayout(p, document_, o);
    return p.end();
}

} // namespace engine
