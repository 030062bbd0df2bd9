#pragma once

#include "engine/map_layer.h"
#include "engine/map_renderer.h"
#include "engine/selection.h"
#include "engine/style.h"
#include "engine/tracking_layer.h"
#include "engine/view_transform.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class EditHistory;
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

Q_SIGNALS:
    // Centre, scale, rotation or size changed.
    void ViewChanged();
    // Layers were added, removed or moved.
    void LayersChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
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

    QImage frameImage_;
    bool frameValid_ = false;
    size_t frameSignature_ = 0;
    OverlayPainter selectionPainter_;

    QRectF trackingPixels_;
    std::map<int, OverlayPainter> overlays_;
    int nextOverlay_ = 1;
};

} // namespace engine
