#pragma once

#include "engine/map_layer.h"
#include "engine/style.h"
#include "engine/view_transform.h"

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;

namespace engine {

class RasterPicture;
class Resources;

// What a draw of the map found: layers it could not read and records it skipped.
struct RenderReport {
    QStringList Problems;
    int LayersDrawn = 0;
    int RecordsDrawn = 0;
    // Layers whose dataset was read during this draw, whole or the records written since the
    // last (the others came from their caches).
    int LayersRead = 0;
    // Bands of the image drawn again, of all its bands.
    int BandsDrawn = 0;
    int Bands = 0;
};

// One record of a frame: what draws it and where.
struct FrameItem {
    const CachedRecord* record = nullptr;
    const Style* theme = nullptr; // the theme's style, or null
    QRectF pixels;                // covered pixels, pens and symbols included
    double margin = 0.0;          // how far pens and symbols reach past the record's bounds
    // For a record of many rings or parts: the pixels of each, shape after shape, so that a
    // band leaves out those it does not reach. Empty otherwise.
    std::vector<QRectF> partPixels;
};

// One visible layer of a frame.
struct FrameLayer {
    const Layer* layer = nullptr;
    double symbolScale = 1.0;
    std::vector<FrameItem> items;
    // A raster layer: its picture over its extent.
    std::shared_ptr<const RasterPicture> raster;
    Rect rasterBounds;
};

// The layers of a map drawn for one view: brought up to date from their datasets (only those
// that changed are read), culled to the view, and with curves flattened for its scale.
struct Frame {
    ViewTransform view;
    std::vector<FrameLayer> layers;
};

// Prepares the layers (bottom to top) for a view. Runs on the calling thread.
Frame PrepareFrame(const std::vector<Layer*>& bottomToTop, const ViewTransform& view,
                   RenderReport* report = nullptr);

// Draws a prepared frame into image (its size is the view's viewport) over the background
// colour, in horizontal bands of a fixed height drawn side by side on up to threads threads;
// the image comes out the same on any number of them. threads 0: as many as pay (one for a
// small frame, up to MapDrawingThreads()).
void RenderFrame(QImage& image, const Frame& frame, const Style& backStyle,
                 const Resources* resources, int threads = 0, RenderReport* report = nullptr);
// The same, over an image already drawn from the same view and settings: only the bands that
// the changed map areas reach (pens and symbols included) are drawn again; since each band is
// drawn on its own, the image is then pixel for pixel what a whole drawing gives.
void RenderFrame(QImage& image, const Frame& frame, const Style& backStyle,
                 const Resources* resources, const std::vector<Rect>& changed,
                 RenderReport* report = nullptr);
// The threads a map is drawn on at most (this one included).
int MapDrawingThreads();
// The rows of each band an image is drawn in.
int MapBandRows();

// Draws a prepared frame with any painter (printers, PDF), one band, in the painter's
// coordinates (pixel x at x + 0.5). The background is not drawn.
void RenderFrame(QPainter& painter, const Frame& frame, const Resources* resources);

// The brush origin that ties hatches to the map, so that they stay put while the view moves:
// the map origin, or far from it a nearby round map point (painter coordinates).
QPointF HatchOrigin(const ViewTransform& view);

// The records of one layer under a map point, topmost first (hit tests of the map).
std::vector<qint64> HitLayer(Layer& layer, const Point& p, double tolerancePx,
                             const ViewTransform& view);

} // namespace engine
