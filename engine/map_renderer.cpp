#include "engine/map_renderer.h"

#include "engine/dataset_raster.h"
#include "engine/map_raster.h"
#include "engine/resource_library.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace engine {

namespace {

// The image is drawn in bands of this many rows, whatever the threads that draw them, so that
// it comes out the same on one thread and on many.
constexpr int kBandRows = 36;
constexpr int kMaxThreads = 16;
// Below this much to draw one thread draws every band: threads would cost more than they give.
constexpr std::size_t kParallelFromItems = 1500;
constexpr std::size_t kParallelFromPoints = 4000;
// Rows around a band that its shapes are looked for in: a shape whose drawing reaches a pixel
// or two past the box it was culled by (a symbol's bitmap put on whole pixels) is still drawn
// into the band it reaches.
constexpr int kBandSlack = 4;
// Rows a see-through layer's sheet takes beyond its band, so that what crosses the sheet's
// edges comes out as in one drawing (the rasteriser treats an image edge like a line end).
constexpr int kSheetOverlap = 16;
// Records of a frame prepared per job.
constexpr std::size_t kPrepareChunk = 2048;

// The bands run on Qt's global pool: Qt splits a big pattern fill over that pool unless it is
// drawn on one of its threads, and bands on threads of their own would each wait for the others'
// pieces there.
QThreadPool& renderPool()
{
    return *QThreadPool::globalInstance();
}

// Runs fn(0 .. n-1) on up to threads threads of the pool, each taking the next job when it is
// free; this thread takes jobs too when withCaller, and otherwise waits. On a thread of the
// pool itself everything runs here.
void forEach(int n, int threads, const std::function<void(int)>& fn, bool withCaller = true)
{
    threads = std::clamp(std::min(threads, n), 1, kMaxThreads);
    if (threads == 1 || renderPool().contains(QThread::currentThread())) {
        for (int i = 0; i < n; ++i)
            fn(i);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next++) < n;)
            fn(i);
    };
    const int helpers = withCaller ? threads - 1 : threads;
    QSemaphore done;
    for (int t = 0; t < helpers; ++t)
        renderPool().start([&work, &done] {
            work();
            done.release();
        });
    if (withCaller)
        work();
    done.acquire(helpers);
}

void paintItems(QPainter& painter, const FrameLayer& layer, const std::vector<std::uint32_t>* only,
                const QRectF& band, const ViewTransform& view, const Resources* resources)
{
    if (layer.raster) {
        DrawRasterPicture(painter, *layer.raster, layer.rasterBounds, view, band);
        return;
    }
    ShapePainter shapes(painter, view, resources);
    shapes.SetSymbolScale(layer.symbolScale);
    const Style& fallback = layer.layer->Style();
    if (only) {
        shapes.SetVisibleRect(band);
        for (std::uint32_t i : *only) {
            const FrameItem& item = layer.items[i];
            if (item.partPixels.empty())
                shapes.Draw(item.record->shapes, item.theme, fallback);
            else
                shapes.Draw(item.record->shapes, item.theme, fallback, item.partPixels);
        }
        return;
    }
    for (const FrameItem& item : layer.items)
        if (item.pixels.intersects(band))
            shapes.Draw(item.record->shapes, item.theme, fallback);
}

// The rows y0 .. y1 - 1 of the image (painter coordinates y0 .. y1), every layer over the
// background: items[layer] the layer's items that reach the rows. The painter draws into the
// whole image, clipped to the rows; bands on other threads write the other rows.
void paintBand(QImage& image, const Frame& frame,
               const std::vector<const std::vector<std::uint32_t>*>& items, const QColor& back,
               QPointF origin, int y0, int y1, const Resources* resources)
{
    const int width = image.width();
    QPainter painter(&image);
    // A pen and brush of this thread's own from the start: the painter's default ones are
    // shared by every thread.
    painter.setPen(QPen(QColor(Qt::black)));
    painter.setBrush(ThreadNoBrush());
    painter.setClipRect(QRect(0, y0, width, y1 - y0));
    painter.fillRect(QRect(0, y0, width, y1 - y0), back);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrushOrigin(origin);
    // Pixel coordinates of the rows (pixel centres at whole numbers).
    const QRectF rows(-0.5, y0 - 0.5 - kBandSlack, width, y1 - y0 + 2 * kBandSlack);
    for (std::size_t l = 0; l < frame.layers.size(); ++l) {
        const FrameLayer& layer = frame.layers[l];
        const int opacity = layer.layer->Opacity();
        if (opacity >= 100) {
            paintItems(painter, layer, items[l], rows, frame.view, resources);
            continue;
        }
        // A see-through layer is drawn whole, then laid over: its own records never show
        // through each other.
        const int top = std::max(0, y0 - kSheetOverlap);
        const int bottom = std::min(image.height(), y1 + kSheetOverlap);
        QImage sheet(width, bottom - top, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::transparent);
        {
            QPainter p(&sheet);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(0, -top);
            p.setBrushOrigin(origin);
            paintItems(p, layer, nullptr, QRectF(-0.5, top - 0.5, width, bottom - top), frame.view,
                       resources);
        }
        painter.save();
        painter.setOpacity(opacity / 100.0);
        painter.drawImage(QPointF(0, y0), sheet, QRectF(0, y0 - top, width, y1 - y0));
        painter.restore();
    }
}

} // namespace

int MapBandRows()
{
    return kBandRows;
}

int MapDrawingThreads()
{
    return std::clamp(renderPool().maxThreadCount(), 1, kMaxThreads);
}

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
            if (!picture || bounds.IsEmpty() || !view.MapToPixelRect(bounds).intersects(viewRect)) {
                if (report && !raster.IsValid())
                    report->Problems
                        << layer->Name() + QStringLiteral(": the raster is not available");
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
        // The records are culled and flattened in chunks side by side; each touches only its
        // own records.
        std::vector<CachedRecord>& records = cache.Records();
        const int chunks = static_cast<int>((records.size() + kPrepareChunk - 1) / kPrepareChunk);
        std::vector<std::vector<FrameItem>> parts(static_cast<std::size_t>(chunks));
        forEach(chunks, MapDrawingThreads(), [&](int c) {
            const std::size_t from = static_cast<std::size_t>(c) * kPrepareChunk;
            const std::size_t to = std::min(records.size(), from + kPrepareChunk);
            std::vector<FrameItem>& items = parts[static_cast<std::size_t>(c)];
            items.reserve(to - from);
            for (std::size_t k = from; k < to; ++k) {
                CachedRecord& r = records[k];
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
                std::size_t parts = 0;
                for (Shape& s : r.shapes) {
                    if (s.curve)
                        Flatten(s, CurveSegmentsFor(std::max(px.width(), px.height())));
                    parts += s.parts.size();
                }
                FrameItem item{&r, themeStyle, px, margin, {}};
                if (parts > r.shapes.size()) {
                    item.partPixels.reserve(parts);
                    for (const Shape& s : r.shapes) {
                        const double m = StyleMarginPixels(s, ResolveStyle(s, themeStyle, fallback),
                                                           view, fl.symbolScale);
                        for (std::size_t p = 0; p < s.parts.size(); ++p) {
                            const bool known =
                                p < s.partBounds.size() && !s.partBounds[p].IsEmpty();
                            item.partPixels.push_back(
                                known ? view.MapToPixelRect(s.partBounds[p]).adjusted(-m, -m, m, m)
                                      : px);
                        }
                    }
                }
                items.push_back(std::move(item));
            }
        });
        std::size_t count = 0;
        for (const auto& part : parts)
            count += part.size();
        fl.items.reserve(count);
        for (auto& part : parts)
            fl.items.insert(fl.items.end(), part.begin(), part.end());
        if (report) {
            ++report->LayersDrawn;
            report->RecordsDrawn += static_cast<int>(fl.items.size());
        }
        frame.layers.push_back(std::move(fl));
    }
    return frame;
}

namespace {

void RenderBands(QImage& image, const Frame& frame, const Style& backStyle,
                 const Resources* resources, int threads, const std::vector<Rect>* changed,
                 RenderReport* report)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    const int bands = (height + kBandRows - 1) / kBandRows;
    // The items of each layer that reach each band, in their order.
    std::vector<std::vector<std::vector<std::uint32_t>>> byBand(frame.layers.size());
    auto bandOf = [&](double y) {
        return static_cast<int>(std::clamp(std::floor(y + 0.5), 0.0, height - 1.0)) / kBandRows;
    };
    std::size_t items = 0, points = 0;
    for (std::size_t l = 0; l < frame.layers.size(); ++l) {
        const FrameLayer& layer = frame.layers[l];
        if (layer.raster)
            continue;
        byBand[l].resize(static_cast<std::size_t>(bands));
        for (std::size_t i = 0; i < layer.items.size(); ++i) {
            const QRectF& px = layer.items[i].pixels;
            if (px.bottom() + kBandSlack < -0.5 || px.top() - kBandSlack > height - 0.5)
                continue;
            for (int b = bandOf(px.top() - kBandSlack), to = bandOf(px.bottom() + kBandSlack);
                 b <= to; ++b)
                byBand[l][static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(i));
        }
        items += layer.items.size();
    }
    if (threads <= 0 && items < kParallelFromItems) {
        // Few records, but they may be big ones (a wall layer of a thousand rings).
        for (std::size_t l = 0; l < frame.layers.size() && points < kParallelFromPoints; ++l)
            for (const FrameItem& item : frame.layers[l].items)
                for (const Shape& shape : item.record->shapes)
                    for (const auto& part : shape.parts)
                        points += part.size();
    }
    if (threads <= 0)
        threads =
            items >= kParallelFromItems || points >= kParallelFromPoints ? MapDrawingThreads() : 1;
    // The bands to draw: all, or those the changes reach.
    std::vector<int> drawn;
    if (changed) {
        double reach = 0.0;
        for (const FrameLayer& layer : frame.layers)
            for (const FrameItem& item : layer.items)
                reach = std::max(reach, item.margin);
        reach += kBandSlack + 1;
        std::vector<bool> dirty(static_cast<std::size_t>(bands), false);
        for (const Rect& r : *changed) {
            if (r.IsEmpty())
                continue;
            const QRectF px = frame.view.MapToPixelRect(r).adjusted(-reach, -reach, reach, reach);
            if (px.bottom() < -0.5 || px.top() > height - 0.5 || px.right() < -0.5 ||
                px.left() > width - 0.5)
                continue;
            for (int b = bandOf(px.top()), to = bandOf(px.bottom()); b <= to; ++b)
                dirty[static_cast<std::size_t>(b)] = true;
        }
        for (int b = 0; b < bands; ++b)
            if (dirty[static_cast<std::size_t>(b)])
                drawn.push_back(b);
    } else {
        for (int b = 0; b < bands; ++b)
            drawn.push_back(b);
    }
    if (report) {
        report->Bands = bands;
        report->BandsDrawn = static_cast<int>(drawn.size());
    }
    uchar* bits = image.bits(); // detaches once, before the bands share the buffer
    const qsizetype bpl = image.bytesPerLine();
    const QColor back = ToQColor(backStyle.FillColor);
    const QPointF origin = HatchOrigin(frame.view);
    forEach(
        static_cast<int>(drawn.size()), threads,
        [&](int k) {
            const int b = drawn[static_cast<std::size_t>(k)];
            const int y0 = b * kBandRows, y1 = std::min(height, y0 + kBandRows);
            std::vector<const std::vector<std::uint32_t>*> only(frame.layers.size(), nullptr);
            for (std::size_t l = 0; l < frame.layers.size(); ++l)
                if (!byBand[l].empty())
                    only[l] = &byBand[l][static_cast<std::size_t>(b)];
            // Each band paints through its own image over the shared pixels.
            QImage shared(bits, width, height, bpl, QImage::Format_ARGB32_Premultiplied);
            paintBand(shared, frame, only, back, origin, y0, y1, resources);
        },
        false);
}

} // namespace

void RenderFrame(QImage& image, const Frame& frame, const Style& backStyle,
                 const Resources* resources, int threads, RenderReport* report)
{
    RenderBands(image, frame, backStyle, resources, threads, nullptr, report);
}

void RenderFrame(QImage& image, const Frame& frame, const Style& backStyle,
                 const Resources* resources, const std::vector<Rect>& changed, RenderReport* report)
{
    RenderBands(image, frame, backStyle, resources, 0, &changed, report);
}

void RenderFrame(QPainter& painter, const Frame& frame, const Resources* resources)
{
    painter.save();
    painter.setBrushOrigin(HatchOrigin(frame.view));
    const QRectF all = frame.view.PixelViewRect().adjusted(-1, -1, 1, 1);
    for (const FrameLayer& layer : frame.layers) {
        painter.setOpacity(layer.layer->Opacity() / 100.0);
        paintItems(painter, layer, nullptr, all, frame.view, resources);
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
