/*
 * Keeps the map widget's view, its cached pictures and the edit history in step, and paints from
 * those caches. View setters change view_ and then go through ViewMoved, while layer changes and
 * Refresh only clear mapValid_; the drawing itself waits until a paint or MapImage asks for it.
 * That request runs EnsureFrameImage, which first calls EnsureMapImage for the layers and then
 * lays the selection over the result. Exporting to a file renders separately and leaves both
 * cached images alone. Failures are reported through Fail, which hands back the value to return.
 */
#include "engine/map_control.h"

#include "engine/map_interaction.h"

#include "engine/dataset.h"
#include "engine/dataset_raster.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry_text.h"
#include "engine/resource_library.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"

#include <QDebug>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSaveFile>

#include <algorithm>

namespace engine {

namespace {

// Selected records: an azure outline half a millimetre wide over a see-through cross hatch.
Style DefaultSelectionStyle()
{
    Style s;
    // Colours keep blue in the high byte, so 0xFF8000 is full blue, half green and no red. Widths
    // count tenths of a millimetre, which makes 5 the half millimetre.
    s.Color = 0xFF8000;
    s.LineWidth = 5;
    s.LineStyle = kLineSolid;
    s.FillColor = 0xFF8000;
    s.FillStyle = kFillDiagonalCross;
    s.FillTransparent = true;
    return s;
}

// Chains the style into seed for SelectionSignature. A style field left out here could change
// without the selection being drawn again.
size_t HashStyle(const Style& s, size_t seed)
{
    return qHashMulti(seed, s.Color, s.LineWidth, s.LineStyle, s.FillColor, s.FillBackColor,
                      s.FillStyle, s.FillTransparent, s.SymbolAngle, s.SymbolSize, s.SymbolCode);
}

} // namespace

MapControl::MapControl(QWidget* parent)
    : QWidget(parent), ownResources_(std::make_unique<engine::Resources>()),
      ia_(std::make_unique<Interaction>())
{
    setMouseTracking(true);
    // Qt then skips erasing the widget before a paint, which holds because paintEvent first covers
    // the whole exposed rectangle with the frame image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    backStyle_.FillColor = 0xFFFFFF;
    backStyle_.FillStyle = kFillSolid;
    selection_.SetStyle(DefaultSelectionStyle());
    layers_.OnChanged = [this] {
        mapValid_ = false;
        update();
        Q_EMIT LayersChanged();
    };
    layers_.OnEditableChanged = [this](Layer* layer) { EditableChanged(layer); };
    tracking_.OnRefresh = [this] { TrackingRefreshed(); };
    SyncViewport();
}

// Everything a map image depends on besides the records of its layers.
struct MapControl::DrawnLook {
    // Compared member by member with the look of the last drawing, so a layer property that
    // affects the picture must be listed here, or changing it could leave old pixels outside the
    // changed records.
    struct LayerLook {
        const Layer* layer = nullptr;
        const Dataset* dataset = nullptr;
        bool visible = false;
        int opacity = 0;
        Style style;
        double symbolScale = 1.0;
        QString themeField;
        bool themeInEffect = false;
        std::vector<std::pair<QString, Style>> theme;
        bool operator==(const LayerLook&) const = default;
    };
    ViewTransform view;
    QSize size;
    Style back;
    const engine::Resources* resources = nullptr;
    // Generation counters of the three libraries: the resources pointer alone would not show that
    // a library's content changed.
    quint64 symbols = 0, lines = 0, fills = 0;
    double textScale = 0.0;
    std::vector<LayerLook> layers;
    // Held, so that a new picture never takes the place of one drawn before.
    std::vector<std::pair<std::shared_ptr<const RasterPicture>, Rect>> rasters;
    bool operator==(const DrawnLook&) const = default;
};

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
MapControl::~MapControl() = default;

// Stores the pointer without taking ownership, so the workspace must outlive the connection. A
// null argument fails and leaves an earlier connection in place.
bool MapControl::Connect(Workspace* workspace)
{
    if (!workspace)
        return Fail(QStringLiteral("No workspace to connect the map to"), false);
    workspace_ = workspace;
    Refresh();
    return true;
}

bool MapControl::Disconnect()
{
    workspace_ = nullptr;
    Refresh();
    return true;
}

const engine::Resources* MapControl::Resources() const
{
    return workspace_ ? &workspace_->Resources() : ownResources_.get();
}

// The history follows the datasource, not the layer: switching editing between two layers of one
// datasource keeps the undo steps, while another datasource starts a new history and having none
// drops it.
void MapControl::EditableChanged(Layer* layer)
{
    DataSourcePtr ds;
    if (layer && layer->Dataset())
        ds = layer->Dataset()->LiveDataSource();
    if (!ds) {
        history_.reset();
        return;
    }
    if (!history_ || history_->DataSource() != ds)
        history_ = std::make_unique<engine::EditHistory>(ds);
}

bool MapControl::Undo()
{
    if (!history_)
        return Fail(QStringLiteral("The map has no edit history"), false);
    // The refresh follows whatever the result, so the picture shows what the records hold even
    // after a failed step.
    const bool ok = history_->Undo();
    Refresh();
    return ok;
}

bool MapControl::Redo()
{
    if (!history_)
        return Fail(QStringLiteral("The map has no edit history"), false);
    const bool ok = history_->Redo();
    Refresh();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// View

void MapControl::ViewMoved()
{
    // The text scale lies outside this object and is part of DrawnLook, so it is set before the
    // repaint is requested.
    if (drivesTextScale_)
        SetTextViewScale(view_.ViewScale());
    // These pixels belong to the old view. Without measuring them again, the next
    // TrackingRefreshed would repaint the wrong area.
    trackingPixels_ = tracking_.PixelBounds(view_);
    update();
    Q_EMIT ViewChanged();
}

void MapControl::SyncViewport()
{
    // A hidden widget gets no resize event until it is shown, so the size is taken here.
    if (view_.Viewport() == QSizeF(width(), height()) && view_.Dpi() == logicalDpiX())
        return;
    view_.SetViewport(QSizeF(width(), height()));
    view_.SetDpi(logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

bool MapControl::SetViewScale(double viewScale)
{
    if (!view_.SetViewScale(viewScale))
        return false;
    // Reached only when the view accepted the scale, so a refused value raises no ViewChanged.
    ViewMoved();
    return true;
}

bool MapControl::Zoom(double factor)
{
    if (!view_.Zoom(factor))
        return false;
    ViewMoved();
    return true;
}

// Keeps the other coordinate. Setting X and then Y raises ViewChanged twice, with a half-moved
// view in between; SetCenter moves both at once.
void MapControl::SetCenterX(double x)
{
    SetCenter({x, view_.Center().Y});
}

void MapControl::SetCenterY(double y)
{
    SetCenter({view_.Center().X, y});
}

void MapControl::SetCenter(const Point& c)
{
    view_.SetCenter(c);
    ViewMoved();
}

bool MapControl::SetViewBounds(const Rect& bounds)
{
    if (!view_.SetViewBounds(bounds))
        return false;
    ViewMoved();
    return true;
}

bool MapControl::ViewEntire()
{
    Rect all = Rect::Empty();
    for (Layer* layer : layers_.DrawingOrder()) {
        // Rasters have no records to measure, so their full bounds count, provided they have any
        // pixels.
        if (layer->Visible() && layer->Dataset() && !layer->Dataset()->IsVector()) {
            const DatasetRaster raster(layer->Dataset());
            if (raster.PixelWidth() > 0)
                all.Unite(raster.Bounds());
            continue;
        }
        // Brings the cache up to date before its records are read. A layer whose update fails is
        // left out instead of failing the whole call.
        if (!layer->Visible() ||
            !layer->Cache().Update(layer->Dataset(), layer->Theme().Expression()))
            continue;
        for (const CachedRecord& r : layer->Cache().Records()) {
            if (r.bounds.IsEmpty())
                continue;
            all.Unite(Point{r.bounds.Left, r.bounds.Top});
            all.Unite(Point{r.bounds.Right, r.bounds.Bottom});
        }
    }
    if (all.IsEmpty())
        return Fail(QStringLiteral("The map has nothing to show"), false);
    return SetViewBounds(all);
}

void MapControl::SetRotationAngle(double degrees)
{
    view_.SetRotationAngle(degrees);
    ViewMoved();
}

void MapControl::SetDrivesTextScale(bool on)
{
    // Switching off leaves the text scale at its last value; switching on applies this map's scale
    // at once.
    drivesTextScale_ = on;
    if (on)
        SetTextViewScale(view_.ViewScale());
}

void MapControl::Refresh()
{
    mapValid_ = false;
    update();
}

void MapControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must come before ViewMoved, which measures and reports using the new viewport.
    SyncViewport();
    ViewMoved();
}

// ---------------------------------------------------------------------------------------------
// Images

void MapControl::EnsureMapImage()
{
    SyncViewport();
    // The image is made in device pixels: an 800 by 600 widget at a pixel ratio of 1.5 gets a 1200
    // by 900 image.
    const ViewTransform device = view_.Scaled(devicePixelRatioF());
    const QSize size(static_cast<int>(device.Viewport().width()),
                     static_cast<int>(device.Viewport().height()));
    // Comparing the view here is why ViewMoved need not clear mapValid_: a moved view fails the
    // test by itself.
    if (mapValid_ && mapView_ == device && mapImage_.size() == size)
        return;
    // Taken before the report is cleared, so that problems already logged can be told from new
    // ones.
    const QStringList known = report_.Problems;
    report_ = RenderReport();
    const Frame frame = PrepareFrame(layers_.DrawingOrder(), device, &report_);
    // What cannot be drawn is said once, when it first shows.
    for (const QString& problem : report_.Problems)
        if (!known.contains(problem))
            qWarning().noquote() << "Map:" << problem;
    auto look = std::make_unique<DrawnLook>();
    look->view = device;
    look->size = size;
    look->back = backStyle_;
    look->resources = Resources();
    look->symbols = Resources()->SymbolLibrary().Generation();
    look->lines = Resources()->LineLibrary().Generation();
    look->fills = Resources()->FillLibrary().Generation();
    look->textScale = TextViewScale();
    // Every layer gives up what changed in it since the last image, also when that is not
    // drawn partly.
    std::vector<Rect> changed;
    bool partly = true;
    for (Layer* layer : layers_.DrawingOrder()) {
        DrawnLook::LayerLook l{layer,
                               layer->Dataset().get(),
                               layer->Visible(),
                               layer->Opacity(),
                               layer->Style(),
                               layer->SymbolScaleAt(device.ViewScale()),
                               layer->Theme().Expression(),
                               layer->Theme().InEffect(),
                               {}};
        // Theme items count from 1. An item without a style is recorded with a default one, which
        // keeps the lists comparable.
        for (int i = 1; i <= layer->Theme().Count(); ++i)
            l.theme.emplace_back(layer->Theme().ItemValue(i),
                                 layer->Theme().ItemStyle(i).value_or(Style()));
        look->layers.push_back(std::move(l));
        // TakeChanges stands on the left of && on purpose: the other way round, one layer
        // answering false would stop later layers from giving up their changes, and these would
        // turn up in a later drawing.
        partly = layer->Cache().TakeChanges(changed) && partly;
    }
    for (const FrameLayer& layer : frame.layers)
        look->rasters.emplace_back(layer.raster, layer.rasterBounds);
    // The image is released by the frame image, so that it is drawn over, not copied first.
    frameImage_ = QImage();
    frameValid_ = false;
    // Drawing only the changed rectangles needs three things: each layer could name its changes,
    // the look equals the last one, and the image has the right size. An edited record under an
    // unchanged look qualifies; a zoom does not, since it alters the view.
    if (partly && drawnLook_ && *drawnLook_ == *look && mapImage_.size() == size) {
        RenderFrame(mapImage_, frame, backStyle_, Resources(), changed, &report_);
    } else {
        if (mapImage_.size() != size)
            mapImage_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        RenderFrame(mapImage_, frame, backStyle_, Resources(), 0, &report_);
    }
    // Becomes the basis for the next comparison only now that the image matches it.
    drawnLook_ = std::move(look);
    mapView_ = device;
    mapValid_ = true;
}

// Tells whether the selection drawn in the frame image is still current. It sees only whether a
// painter is set, not which one or what it draws, hence InvalidateSelection.
size_t MapControl::SelectionSignature() const
{
    size_t h = qHash(static_cast<const void*>(selection_.Dataset().get()));
    h = qHashRange(selection_.IDs().begin(), selection_.IDs().end(), h);
    h = HashStyle(selection_.GetStyle(), h);
    return qHashMulti(h, static_cast<bool>(selectionPainter_));
}

void MapControl::EnsureFrameImage()
{
    EnsureMapImage();
    const size_t signature = SelectionSignature();
    if (frameValid_ && signature == frameSignature_)
        return;
    // QImage shares its pixels until one side is written to, so without a selection this costs no
    // copy; opening the painter below makes the real one.
    frameImage_ = mapImage_;
    if (selectionPainter_ || selection_.Count() > 0) {
        QPainter p(&frameImage_);
        p.setRenderHint(QPainter::Antialiasing);
        // Uses mapView_, in device pixels like the image; paintEvent uses view_ because it paints
        // in widget pixels.
        p.setBrushOrigin(HatchOrigin(mapView_));
        if (selectionPainter_)
            selectionPainter_(p, mapView_);
        else
            DrawSelection(p, mapView_);
    }
    frameValid_ = true;
    frameSignature_ = signature;
}

// Returns a reference to the member, whose content later drawing replaces; a caller that keeps the
// picture should copy it.
const QImage& MapControl::MapImage()
{
    EnsureFrameImage();
    return frameImage_;
}

void MapControl::DrawSelection(QPainter& painter, const ViewTransform& view)
{
    const DatasetPtr ds = selection_.Dataset();
    if (!ds || selection_.Count() == 0)
        return;
    // Only the first visible layer showing the dataset is used, so records shown by two layers are
    // not highlighted twice.
    for (Layer* layer : layers_.DrawingOrder()) {
        if (layer->Dataset() != ds || !layer->Visible())
            continue;
        if (!layer->Cache().Update(ds, layer->Theme().Expression()))
            return;
        ShapePainter shapes(painter, view, Resources());
        shapes.SetSymbolScale(layer->SymbolScaleAt(view.ViewScale()));
        shapes.SetSelectionLook(true);
        for (qint64 id : selection_.IDs())
            if (const CachedRecord* r = layer->Cache().Find(id))
                shapes.Draw(r->shapes, &selection_.GetStyle(), layer->Style());
        return;
    }
}

void MapControl::SetSelectionPainter(OverlayPainter painter)
{
    selectionPainter_ = std::move(painter);
    // Needed because replacing one painter by another leaves the signature unchanged.
    InvalidateSelection();
}

void MapControl::InvalidateSelection()
{
    // The map image stays valid, so only the selection is drawn again.
    frameValid_ = false;
    update();
}

void MapControl::paintEvent(QPaintEvent* event)
{
    EnsureFrameImage();
    const QRect r = event->rect();
    const double dpr = devicePixelRatioF();
    QPainter p(this);
    // The target is in widget pixels, the source in device pixels: at a ratio of 2, a 100 by 50
    // area at (10, 20) reads 200 by 100 at (20, 40).
    p.drawImage(QRectF(r), frameImage_,
                QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    p.setClipRect(r);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrushOrigin(HatchOrigin(view_));
    if (tracking_.Count() > 0)
        tracking_.Draw(p, view_, Resources());
    // The map is ordered by id, so painters added later draw on top.
    for (const auto& [id, overlay] : overlays_)
        overlay(p, view_);
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintHandles(p);
    PaintInteraction(p);
}

// ---------------------------------------------------------------------------------------------
// Overlays

QRect MapControl::WidgetRect(const QRectF& pixels) const
{
    if (pixels.isEmpty())
        return {};
    // The half pixel matches the painter coordinates; rounding outward and two spare pixels cover
    // soft edges. A span from 10 to 20 becomes 10.5 to 20.5, then 10 to 21, then 8 to 23.
    return pixels.translated(0.5, 0.5).toAlignedRect().adjusted(-2, -2, 2, 2).intersected(rect());
}

void MapControl::TrackingRefreshed()
{
    const QRectF now = tracking_.PixelBounds(view_);
    // Joins the old area with the new one, so that what a moved figure left behind is cleared too.
    const QRect dirty = WidgetRect(trackingPixels_.united(now));
    trackingPixels_ = now;
    if (!dirty.isEmpty())
        update(dirty);
}

int MapControl::AddOverlayPainter(OverlayPainter painter)
{
    // Ids only count up, so a stale id cannot remove a painter added later.
    const int id = nextOverlay_++;
    overlays_.emplace(id, std::move(painter));
    update();
    return id;
}

void MapControl::RemoveOverlayPainter(int id)
{
    if (overlays_.erase(id))
        update();
}

void MapControl::UpdateOverlays(const QRectF& pixels)
{
    if (pixels.isEmpty())
        update();
    else
        update(WidgetRect(pixels));
}

// ---------------------------------------------------------------------------------------------
// Hit tests, output, stored views

std::vector<MapHit> MapControl::HitTest(QPointF pixel, double tolerancePx, bool selectableOnly)
{
    std::vector<MapHit> hits;
    const Point p = view_.PixelToMap(pixel);
    for (int i = 1; i <= layers_.Count(); ++i) {
        Layer* layer = layers_.Item(i);
        if (!layer->Visible() || (selectableOnly && !layer->Option5()))
            continue;
        // The hits carry plain layer pointers, usable only while the layer exists.
        for (qint64 id : HitLayer(*layer, p, tolerancePx, view_))
            hits.push_back({layer, id});
    }
    return hits;
}

bool MapControl::OutputMapToFile(const QString& fileName, int format)
{
    const char* kind = format == kMapFileBmp ? "BMP" : format == kMapFilePng ? "PNG" : nullptr;
    if (!kind)
        return Fail(QStringLiteral("Unknown picture format %1").arg(format), false);
    SyncViewport();
    // A report of its own, so that LastReport still describes the map on screen.
    RenderReport report;
    // Uses the unscaled view, so the file has one pixel per widget pixel on high-density screens
    // too. Selection, tracking layer and overlays are left out.
    const Frame frame = PrepareFrame(layers_.DrawingOrder(), view_, &report);
    QImage image(QSize(static_cast<int>(view_.Viewport().width()),
                       static_cast<int>(view_.Viewport().height())),
                 QImage::Format_ARGB32_Premultiplied);
    RenderFrame(image, frame, backStyle_, Resources());
    // QSaveFile replaces the target only on commit, so a failed write keeps an existing file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(
            QStringLiteral("Cannot write the map picture %1: %2").arg(fileName, file.errorString()),
            false);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&file, kind) || !file.commit())
        return Fail(
            QStringLiteral("Cannot write the map picture %1: %2").arg(fileName, file.errorString()),
            false);
    return true;
}

bool MapControl::SaveMapAs(const QString& name)
{
    if (!workspace_)
        return Fail(QStringLiteral("The map is not connected to a workspace"), false);
    // Trimming serves only this test; the name is stored with its spaces.
    if (name.trimmed().isEmpty())
        return Fail(QStringLiteral("A stored map needs a name"), false);
    StoredMap m;
    m.Name = name;
    // Stores new Layer objects instead of sharing the map's own pointers.
    for (const LayerPtr& layer : layers_.List())
        m.Layers.push_back(std::make_shared<Layer>(*layer));
    m.Center = view_.Center();
    m.ViewScale = view_.ViewScale();
    m.RotationAngle = view_.RotationAngle();
    m.ViewBounds = view_.ViewBounds();
    m.BackStyle = backStyle_;
    workspace_->Maps().Put(std::move(m));
    return true;
}

} // namespace engine
