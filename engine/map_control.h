#pragma once

#include "engine/dataset_raster.h"
#include "engine/map_events.h"
#include "engine/map_layer.h"
#include "engine/map_renderer.h"
#include "engine/map_snap.h"
#include "engine/selection.h"
#include "engine/style.h"
#include "engine/tracking_layer.h"
#include "engine/view_transform.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class EditHistory;
class Recordset;
class Resources;
class Workspace;

// Format codes of OutputMapToFile.
inline constexpr int kMapFileBmp = 104;
inline constexpr int kMapFilePng = 108;

// Draws over the map with its view transform (painter coordinates: pixel + 0.5).
using OverlayPainter = std::function<void(QPainter&, const ViewTransform&)>;

// A record under the cursor.
struct MapHit {
    Layer* layer = nullptr;
    qint64 id = 0;
};

// An edit handle of the selection where it stands on the view: 1..8 the corners and sides of
// the selection box; 12 a vertex (part and index 1-based) in vertex editing.
struct EditHandle {
    int handle = 0;
    QPointF pixel;
    int part = 0;
    int index = 0;
};

// Called between AddNew and Update of every record the map adds itself (engine-drawn shapes),
// inside the same history step: the program sets the new record's fields there (its id_).
using RecordInitializer = std::function<void(Recordset& records, const Geometry& geometry)>;

// The map: the layers of a workspace's datasets drawn through one view transform.
//
// Drawing is layered so that only what changed is drawn again:
// - the map image: every visible layer, drawn from each layer's decoded records (a layer
//   reads its dataset again only when the dataset changed) into an ARGB32-premultiplied
//   image, again after Refresh, a change of the view or of the size;
// - the selection, drawn over a copy of the map image when the selection changes (the
//   selection painter: by default the selected records in the selection style);
// - the tracking layer and the overlay painters, drawn on every paint over those images, so
//   that their changes repaint only the pixels they cover.
//
// The mouse and keyboard act through the Action (engine/map_events.h). What the user does is
// reported by the signals below, whose by-reference arguments let a handler answer (cancel a
// change, move an input point). Only the map's own edits raise the edit signals: writes the
// program makes through recordsets, Undo, Redo and selection changes by code raise none, so
// that the program's upkeep never runs on its own writes; DeleteSelection alone raises its
// deletion events, since label upkeep relies on them. Every edit the map makes is one step of
// its edit history, which belongs to the editable layer's datasource.
class MapControl : public QWidget {
    Q_OBJECT

public:
    explicit MapControl(QWidget* parent = nullptr);
    ~MapControl() override;

    // Binding to the workspace whose datasets the layers show and whose libraries draw them.
    bool Connect(Workspace* workspace);
    bool Disconnect();
    Workspace* ConnectedWorkspace() const { return workspace_; }

    engine::Layers& Layers() { return layers_; }
    engine::TrackingLayer& TrackingLayer() { return tracking_; }
    engine::Selection& Selection() { return selection_; }
    // The history of the editable layer's datasource; null until a layer is made editable.
    engine::EditHistory* EditHistory() const { return history_.get(); }
    // Undoes or redoes one step and refreshes; false when there is none.
    bool Undo();
    bool Redo();

    // The view.
    double ViewScale() const { return view_.ViewScale(); }
    bool SetViewScale(double viewScale);
    // Factor above 1 zooms in, about the centre. False (engine error) for a factor that is not
    // positive and finite or a scale out of range; the view stays.
    bool Zoom(double factor);
    double CenterX() const { return view_.Center().X; }
    double CenterY() const { return view_.Center().Y; }
    void SetCenterX(double x);
    void SetCenterY(double y);
    void SetCenter(const Point& c);
    Rect ViewBounds() const { return view_.ViewBounds(); }
    bool SetViewBounds(const Rect& bounds);
    // Shows the records of every visible layer; false when there are none.
    bool ViewEntire();
    double RotationAngle() const { return view_.RotationAngle(); }
    void SetRotationAngle(double degrees);
    double PixelToMapX(double x, double y) const { return view_.PixelToMapX(x, y); }
    double PixelToMapY(double x, double y) const { return view_.PixelToMapY(x, y); }
    Point PixelToMap(QPointF pixel) const { return view_.PixelToMap(pixel); }
    QPointF MapToPixel(const Point& p) const { return view_.MapToPixel(p); }
    // Widget pixels (the view is kept in step with the widget's size and resolution).
    const ViewTransform& View() const { return view_; }
    // Scrolling the view when the cursor reaches the margin during tracking.
    bool MarginPanEnable() const { return marginPan_; }
    void SetMarginPanEnable(bool on) { marginPan_ = on; }
    // The background: FillColor.
    Style& BackStyle() { return backStyle_; }
    // Fixed-size texts are measured at this map's scale (the main map); on by default.
    void SetDrivesTextScale(bool on);

    // Draws the map again, reading the datasets that changed.
    void Refresh();

    // Writes the map image of the current view at the control's size: 104 BMP, 108 PNG.
    bool OutputMapToFile(const QString& fileName, int format);
    // Renders the layers north up over extent into a new raster dataset of the datasource
    // alias, one pixel per resolution map units, at the map's scale: line widths, symbols and
    // fixed-size texts keep the size on paper they have at this scale, drawn as many dots per
    // inch as the cell size gives (stored with the raster). The rows are drawn and stored a
    // band at a time. False (engine error, nothing kept) when the dataset cannot be made or
    // the progress asks to stop.
    bool OutputMapToDataset(const QString& alias, const QString& datasetName, double resolution,
                            const Rect& extent, const RasterProgress& progress = {});
    // The largest picture OutputMapToDataset makes.
    static constexpr qint64 kMaxOutputPixels = qint64{1} << 30;
    // Stores the current layers and view in the workspace's map views under name.
    bool SaveMapAs(const QString& name);

    // The map image of the current view (layers and selection), brought up to date.
    const QImage& MapImage();
    // What the last draw of the layers found.
    const RenderReport& LastReport() const { return report_; }
    // The libraries drawing uses: the connected workspace's, else an own set (built-in styles).
    const engine::Resources* Resources() const;

    // For the map's tools.
    // Records under the widget pixel, topmost layer and record first; selectableOnly keeps
    // the layers whose Option5 is set. Invisible layers are never hit.
    std::vector<MapHit> HitTest(QPointF pixel, double tolerancePx = 3.0,
                                bool selectableOnly = true);
    // Replaces how the selection is drawn (edit handles go here); null restores the default.
    void SetSelectionPainter(OverlayPainter painter);
    // The default selection look: the selected records in the selection's style.
    void DrawSelection(QPainter& painter, const ViewTransform& view);
    // Draws the selection again (its records or handles changed without a change of ids).
    void InvalidateSelection();
    // Painters drawn over everything on every paint (rubber bands, snap marks). Returns an id.
    int AddOverlayPainter(OverlayPainter painter);
    void RemoveOverlayPainter(int id);
    // Repaints the overlays in a pixel rectangle of the view (all when empty).
    void UpdateOverlays(const QRectF& pixels = {});

    // The mouse.
    int Action() const { return action_; }
    // Switches the left button to an Action. Whatever the running Action had taken (tracked
    // points, a shape's points, a drag, a text being typed) is dropped, also when the Action
    // stays the same, so that setting it restarts it. Raises OnActionChanged when the value
    // changes. False (engine error, Action kept) for a code the map does not know. Shapes and
    // edits need an editable layer only when they write: without one a finished shape is
    // reported (OnAfterPointInput) but not stored.
    bool SetAction(int action);
    // The rubber band of tracking Action 71 or 72 (TrackingShape); -1 until set.
    int ActionParameter(int action) const;
    void SetActionParameter(int action, int value);
    // True: the cursor is the Action's own. False: over a point it would snap to, the cursor
    // says so.
    bool FixedActionCursor() const { return fixedCursor_; }
    void SetFixedActionCursor(bool fixed);
    // Colour of rubber bands, boxes and snap marks; blue by default.
    ColorRef TrackingColor() const { return trackingColor_; }
    void SetTrackingColor(ColorRef color);
    // A copy of the figure the last tracking Action finished (OnTracked); null before any.
    GeometryPtr TrackedGeometry() const;
    // The style and text style of the shapes the map adds.
    engine::Style& CurStyle() { return curStyle_; }
    void SetCurStyle(const engine::Style& style) { curStyle_ = style; }
    engine::TextStyle& CurTextStyle() { return curTextStyle_; }
    void SetCurTextStyle(const engine::TextStyle& style) { curTextStyle_ = style; }
    // Snapping of the point input.
    engine::SnapOption& SnapOption() { return snap_; }
    // The point a click at the widget pixel would snap to; nothing when none.
    std::optional<SnapHit> SnapAt(QPointF pixel);
    // The map point the running Action takes for a click at the widget pixel: the point
    // snapped to while the Action takes points and the cursor is caught, else the point
    // under the pixel. Previews follow it, so that they show where the click will land.
    Point TrackPoint(QPointF pixel);
    void SetRecordInitializer(RecordInitializer initializer);
    // The edit handles shown now.
    std::vector<EditHandle> EditHandles();
    // Points the running tracking or shape Action has taken.
    int PointsTaken() const;

    // Deletes the selected records in one history step. OnBeforeGeometryDeleted is raised once
    // per record, inside the step, so that what its handlers delete with it comes back with
    // an undo; a cancelled record stays, and stays selected. False (engine error) when the
    // selection is not on the datasource of the map's edit history.
    bool DeleteSelection();
    // The style dialogs: kind 0 point, 1 line, 2 region (kStyleKind…). True on OK, and the
    // style then holds the user's choice.
    bool StyleDialog(engine::Style& style, int kind);
    bool TextStyleDialog(engine::TextStyle& style);
    bool SnapOptionDialog();

Q_SIGNALS:
    // Centre, scale, rotation or size changed.
    void ViewChanged();
    // Layers were added, removed or moved.
    void LayersChanged();

    // Tracking Actions: each step (a click or a move), then the finished figure.
    void OnTracking(engine::TrackingEvent& event);
    void OnTracked();
    // Each point of an engine-drawn shape, before the map uses it.
    void OnAfterPointInput(engine::PointInputEvent& event);
    void OnActionChanged(int OldAction);
    // The user selected records (the count selected now).
    void OnGeometrySelected(int nSelectedGeometryCount);
    void OnAfterGeometryAdded(qint64 nGeometryID);
    // Raised once the edit's step is done; what its handlers write joins that step.
    void OnAfterGeometryModified(qint64 nGeometryID);
    void OnBeforeGeometryModified(engine::GeometryEvent& event);
    void OnBeforeGeometryDeleted(engine::GeometryEvent& event);
    void OnBeginEditHandle(engine::EditHandleEvent& event);
    void OnEndEditHandle(engine::EditHandleEvent& event);
    void OnMouseWheel(engine::MapWheelEvent& event);
    void OnMouseDown(engine::MapMouseEvent& event);
    void OnMouseUp(engine::MapMouseEvent& event);
    void OnMouseMove(engine::MapMouseEvent& event);
    void OnKeyPress(engine::MapKeyPressEvent& event);
    void OnKeyDown(engine::MapKeyEvent& event);
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Interaction;

    // Mouse handling (engine/map_actions.cpp).
    void LeftPress(QPointF pixel, Qt::KeyboardModifiers mods);
    void LeftRelease(QPointF pixel);
    void DoubleClick(QPointF pixel, Qt::KeyboardModifiers mods);
    void PointerMoved(QPointF pixel);
    void KeyAction(int key);
    void ResetInteraction();
    Point PointAt(QPointF pixel, const SnapExclusion& exclude = {});
    bool TakesPoints() const;
    void TakePoint(const Point& p, bool fromPress);
    void TakeTrackingPoint(const Point& p, bool fromPress);
    void TakeShapePoint(const Point& p, bool fromPress);
    void FinishOpenFigure();
    void FinishShape();
    void OpenTextEditor(const Point& p);
    void CommitText();
    void CancelText();
    void SelectionPress(QPointF pixel, Qt::KeyboardModifiers mods);
    void ClickSelect(QPointF pixel, Qt::KeyboardModifiers mods);
    void BoxSelect(const QRectF& pixels, Qt::KeyboardModifiers mods);
    void ZoomRelease(QPointF pixel);
    void UpdateCursor();
    void MarginPan(QPointF pixel);
    void MarginPanTick();
    bool FollowsCursor() const;
    void InteractionChanged();
    QRectF InteractionPixels() const;
    void PaintInteraction(QPainter& painter);
    void PaintHandles(QPainter& painter);

    // Edits (engine/map_edit_handles.cpp).
    Layer* EditLayerOfSelection();
    Rect SelectionBox(Layer& layer);
    int HandleAt(QPointF pixel);
    bool SelectedGeometryAt(QPointF pixel);
    const CachedRecord* VertexTarget();
    bool VertexAt(QPointF pixel, int& part, int& index);
    bool EdgeAt(QPointF pixel, int& part, int& after, Point& foot);
    void HandleDragStarted();
    void HandleDragMoved();
    void HandleReleased(QPointF pixel);
    GeometryPtr HandleResult(const CachedRecord& record, QPointF pixel);
    void DeleteCurrentVertex();
    qint64 AddShape(const Geometry& geometry);
    bool ModifyRecords(const DatasetPtr& dataset,
                       std::vector<std::pair<qint64, GeometryPtr>>& changes);
    bool HistoryCovers(const DatasetPtr& dataset) const;

    void ViewMoved();
    void SyncViewport();
    void EnsureMapImage();
    void EnsureFrameImage();
    size_t SelectionSignature() const;
    QRect WidgetRect(const QRectF& pixels) const;
    void TrackingRefreshed();
    void EditableChanged(Layer* layer);

    Workspace* workspace_ = nullptr;
    engine::Layers layers_;
    engine::TrackingLayer tracking_;
    engine::Selection selection_;
    std::unique_ptr<engine::EditHistory> history_;
    std::unique_ptr<engine::Resources> ownResources_;

    ViewTransform view_;
    Style backStyle_;
    bool marginPan_ = false;
    bool drivesTextScale_ = true;

    QImage mapImage_;
    bool mapValid_ = false;
    ViewTransform mapView_;
    RenderReport report_;
    // What the map image was drawn with besides the records (view, layers, styles, libraries):
    // while it stays, a redraw draws again only where records changed.
    struct DrawnLook;
    std::unique_ptr<DrawnLook> drawnLook_;

    QImage frameImage_;
    bool frameValid_ = false;
    size_t frameSignature_ = 0;
    OverlayPainter selectionPainter_;

    QRectF trackingPixels_;
    std::map<int, OverlayPainter> overlays_;
    int nextOverlay_ = 1;

    int action_ = kActionSelect;
    std::map<int, int> actionParameters_;
    bool fixedCursor_ = true;
    ColorRef trackingColor_ = 0xFF0000;
    GeometryPtr trackedGeometry_;
    engine::Style curStyle_;
    engine::TextStyle curTextStyle_;
    engine::SnapOption snap_;
    RecordInitializer initializer_;
    std::unique_ptr<Interaction> ia_;
};

} // namespace engine
