#include "engine/map_renderer.h"

#include "engine/dataset_raster.h"
#include "engine/map_raster.h"
#include "engine/resource_library.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <functional>

namespace engine {

namespace {

// Below this many records one band draws everything: threads would cost more than they give.
constexpr std::size_t kParallelFrom = 1500;
constexpr int kMaxBands = 8;
constexpr int kMinBandRows = 48;
constexpr int kBandOverlap = 16;

QThreadPool& renderPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kMaxBands - 1));
        pool.setExpiryTimeout(30000);
        return true;
    }();
    (void)configured;
    return pool;
}

// Runs fn(0 .. n-1), band 0 on the calling thread.
void forEachBand(int n, const std::function<void(int)>& fn)
{
    if (n <= 1) {
        fn(0);
        return;
    }
    QSemaphore done;
    for (int i = 1; i < n; ++i)
        renderPool().start([&fn, &done, i] {
            fn(i);
            done.release();
        });
    fn(0);
    done.acquire(n - 1);
}

void paintLayer(QPainter& painter, const FrameLayer& layer, const QRectF& band,
                const ViewTransform& view, const Resources* resources)
{
    if (layer.raster) {
        DrawRasterPicture(painter, *layer.raster, layer.rasterBounds, view, band);
        return;
    }
    ShapePainter shapes(painter, view, resources);
    shapes.SetSymbolScale(layer.symbolScale);
    const Style& fallback = layer.layer->Style();
    for (const FrameItem& item : layer.items)
        if (item.pixels.intersects(band))
            shapes.Draw(item.record->shapes, item.theme, fallback);
}

// One band of the image: painter coordinates y0 .. y1 (pixel rows y0 .. y1 - 1).
void paintBand(QPainter& painter, const Frame& frame, const QRectF& band, int width, int y0, int y1,
               const Resources* resources)
{
    for (const FrameLayer& layer : frame.layers) {
        const int opacity = layer.layer->Opacity();
        if (opacity >= 100) {
            paintLayer(painter, layer, band, frame.view, resources);
            continue;
        }
        // A see-through layer is drawn whole, then laid over: its own records never show
        // through each other.
        QImage sheet(width, y1 - y0, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::transparent);
        {
            QPainter p(&sheet);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(0, -y0);
            p.setBrushOrigin(painter.brushOrigin());
            paintLayer(p, layer, band, frame.view, resources);
        }
        painter.save();
        painter.setOpacity(opacity / 100.0);
        painter.drawImage(QPointF(0, y0), sheet);
        painter.restore();
    }
}

} // namespace

QPointF HatchOrigin(const ViewTransform& view)
{
    QPointF o = view.MapToPixel({0.0, 0.0});
    if (std::abs(o.x()) < 1e7 && std::abs(o.y()) < 1e7)
        return QPointF(std::floor(o.x() + 1.0), std::floor(o.y() + 1.0));
    double grid = 1.0;
    while (grid * view.PixelsPerUnit() < 1e5 && grid < 1e12)
        grid *= 10.0;
    const Point c = view.Center();
    o = view.MapToPixel({std::floor(c.X / grid) * grid, std::floor(c.Y / grid) * grid});
    return QPointF(std::floor(o.x() + 1.0), std::floor(o.y() + 1.0));
}

Frame PrepareFrame(const std::vector<Layer*>& bottomToTop, const ViewTransform& view,
                   RenderReport* report)
{
    Frame frame;
    frame.view = view;
    const QRectF viewRect = view.PixelViewRect().adjusted(-1, -1, 1, 1);
    const double viewScale = view.ViewScale();
    for (Layer* layer : bottomToTop) {
        if (!layer || !layer->Visible() || layer->Opacity() == 0)
            continue;
        if (layer->Dataset() && !layer->Dataset()->IsVector()) {
            // A raster is drawn from its decoded picture (kept until the raster changes).
            const DatasetRaster raster(layer->Dataset());
            std::shared_ptr<const RasterPicture> picture = raster.Picture();
            const Rect bounds = raster.Bounds();
            if (!picture || bounds.IsEmpty() ||
                !view.MapToPixelRect(bounds).intersects(viewRect)) {
                if (report && !raster.IsValid())
                    report->Problems << layer->Name() +
                                            QStringLiteral(": the raster is not available");
                continue;
            }
            FrameLayer fl;
            fl.layer = layer;
            fl.raster = std::move(picture);
            fl.rasterBounds = bounds;
            if (report)
                ++report->LayersDrawn;
            frame.layers.push_back(std::move(fl));
            continue;
        }
        LayerCache& cache = layer->Cache();
        const int loads = cache.LoadCount();
        const qint64 reads = cache.RecordsRead();
        const bool ok = cache.Update(layer->Dataset(), layer->Theme().Expression());
        if (report) {
            if (cache.LoadCount() != loads || cache.RecordsRead() != reads)
                ++report->LayersRead;
            if (!cache.Problem().isEmpty())
                report->Problems << layer->Name() + QStringLiteral(": ") + cache.Problem();
        }
        if (!ok)
            continue;
        FrameLayer fl;
        fl.layer = layer;
        fl.symbolScale = layer->SymbolScaleAt(viewScale);
        const LayerTheme& theme = layer->Theme();
        cache.UpdateThemePositions(theme);
        const Style& fallback = layer->Style();
        fl.items.reserve(cache.Records().size());
        for (CachedRecord& r : cache.Records()) {
            if (r.hasText && r.boundsScale != viewScale)
                cache.UpdateTextBounds(r, viewScale);
            if (r.bounds.IsEmpty())
                continue;
            const Style* themeStyle = theme.StyleAt(r.themePosition);
            QRectF px = view.MapToPixelRect(r.bounds);
            double margin = 0.0;
            for (const Shape& s : r.shapes)
                margin =
                    std::max(margin, StyleMarginPixels(s, ResolveStyle(s, themeStyle, fallback),
                                                       view, fl.symbolScale));
            px.adjust(-margin, -margin, margin, margin);
            if (!px.intersects(viewRect))
                continue;
            for (Shape& s : r.shapes)
                if (s.curve)
                    Flatten(s, CurveSegmentsFor(std::max(px.width(), px.height())));
            fl.items.push_back({&r, themeStyle, px});
        }
        if (report) {
            ++report->LayersDrawn;
            report->RecordsDrawn += static_cast<int>(fl.items.size());
        }
        frame.layers.push_back(std::move(fl));
    }
    return frame;
}

void RenderFrame(QImage& image, const Frame& frame, const Style& backStyle,
                 const Resources* resources)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    std::size_t items = 0;
    for (const FrameLayer& layer : frame.layers)
        items += layer.items.size();
    int bands = 1;
    if (items >= kParallelFrom)
        bands = std::clamp(std::min(height / kMinBandRows, renderPool().maxThreadCount() + 1), 1,
                           kMaxBands);
    uchar* bits = image.bits(); // detaches once, before the bands share the buffer
    const qsizetype bpl = image.bytesPerLine();
    const QColor back = ToQColor(backStyle.FillColor);
    const QPointF origin = HatchOrigin(frame.view);
    forEachBand(bands, [&](int b) {
        const int y0 = height * b / bands, y1 = height * (b + 1) / bands;
        if (y1 <= y0)
            return;
        // Each band is drawn with rows to spare above and below, so that lines and fills that
        // cross its edges come out exactly as in one drawing of the whole image (the
        // rasteriser treats a clip edge like a line end), then only its own rows are kept.
        const int top = bands > 1 ? std::max(0, y0 - kBandOverlap) : y0;
        const int bottom = bands > 1 ? std::min(height, y1 + kBandOverlap) : y1;
        thread_local QImage scratch;
        QImage* target = &scratch;
        QImage direct;
        if (bands == 1) {
            direct = QImage(bits, width, height, bpl, QImage::Format_ARGB32_Premultiplied);
            target = &direct;
        } else if (scratch.width() != width || scratch.height() != bottom - top) {
            scratch = QImage(width, bottom - top, QImage::Format_ARGB32_Premultiplied);
        }
        target->fill(back);
        {
            QPainter painter(target);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(0, -top);
            painter.setBrushOrigin(origin);
            // Pixel coordinates of the rows (pixel centres at whole numbers).
            const QRectF rows(-0.5, top - 0.5, width, bottom - top);
            paintBand(painter, frame, rows, width, top, bottom, resources);
        }
        if (bands == 1)
            return;
        const qsizetype rowBytes = static_cast<qsizetype>(width) * 4;
        for (int y = y0; y < y1; ++y)
            std::memcpy(bits + y * bpl, scratch.constScanLine(y - top), rowBytes);
    });
}

void RenderFrame(QPainter& painter, const Frame& frame, const Resources* resources)
{
    painter.save();
    painter.setBrushOrigin(HatchOrigin(frame.view));
    const QRectF all = frame.view.PixelViewRect().adjusted(-1, -1, 1, 1);
    for (const FrameLayer& layer : frame.layers) {
        painter.setOpacity(layer.layer->Opacity() / 100.0);
        paintLayer(painter, layer, all, frame.view, resources);
    }
    painter.restore();
}

std::vector<qint64> HitLayer(Layer& layer, const Point& p, double tolerancePx,
                             const ViewTransform& view)
{
    std::vector<qint64> ids;
    LayerCache& cache = layer.Cache();
    if (!cache.Update(layer.Dataset(), layer.Theme().Expression()))
        return ids;
    const double viewScale = view.ViewScale();
    const double symbolScale = layer.SymbolScaleAt(viewScale);
    const LayerTheme& theme = layer.Theme();
    cache.UpdateThemePositions(theme);
    auto& records = cache.Records();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        CachedRecord& r = *it;
        if (r.hasText && r.boundsScale != viewScale)
            cache.UpdateTextBounds(r, viewScale);
        const Style* themeStyle = theme.StyleAt(r.themePosition);
        double margin = tolerancePx;
        for (const Shape& s : r.shapes)
            margin = std::max(margin,
                              tolerancePx +
                                  StyleMarginPixels(s, ResolveStyle(s, themeStyle, layer.Style()),
                                                    view, symbolScale));
        const double m = view.PixelsToUnits(margin);
        if (r.bounds.IsEmpty() || p.X < r.bounds.Left - m || p.X > r.bounds.Right + m ||
            p.Y < r.bounds.Bottom - m || p.Y > r.bounds.Top + m)
            continue;
        if (HitShapes(r.shapes, themeStyle, layer.Style(), p, tolerancePx, view, symbolScale))
            ids.push_back(r.id);
    }
    return ids;
}

} // namespace engine
