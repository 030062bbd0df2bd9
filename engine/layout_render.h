#pragma once

// Painting a print layout on any device: the screen, an image, a printer or a PDF. Shapes are
// drawn through the resource libraries of the workspace, map elements through the map's own
// renderer (engine/map_renderer.h) from the stored map view they name.

#include "engine/layout_model.h"
#include "engine/view_transform.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <map>

class QPainter;

namespace engine {

class Resources;
class Workspace;
struct StoredMap;

// Pictures of map elements for the screen, drawn again only when what they show changed.
class LytMapImageCache {
public:
    // The picture of a map element over a device rectangle, from its stored map.
    const QImage& Image(const LytMap& map, const StoredMap& stored, QSize pixels, double dpi,
                        const Resources* resources);
    // Forgets every picture (the maps' data or the stored views changed).
    void Clear() { images_.clear(); }

private:
    struct Entry {
        QSize pixels;
        double dpi = 0;
        double scale = 0;
        Point center;
        const StoredMap* stored = nullptr;
        QImage image;
    };
    std::map<const LytMap*, Entry> images_;
};

// Where and how a page is painted.
struct LytPaintOptions {
    // Device pixels per page unit (a tenth of a millimetre), and the device point of the
    // page's top-left corner.
    double pixelsPerUnit = 96.0 / 254.0;
    QPointF origin;
    // The libraries that draw the styles (null: the built-in styles) and the workspace whose
    // stored map views the map elements show (null: none).
    const Resources* resources = nullptr;
    const Workspace* workspace = nullptr;
    // Screen extras: the margins, the grid while snapping is on, the guide lines. Never on
    // paper or in exported pictures.
    bool screen = false;
    // Map pictures for the screen; null draws map elements straight onto the device.
    LytMapImageCache* mapCache = nullptr;

    double Dpi() const { return pixelsPerUnit * 254.0; }
    QPointF ToDevice(double x, double y) const
    {
        return origin + QPointF(x * pixelsPerUnit, y * pixelsPerUnit);
    }
    QRectF ToDevice(const LytRect& r) const;
};

// The whole page: white paper, the elements in order, and the screen extras when asked.
void PaintLayout(QPainter& painter, const LayoutDocument& document, const LytPaintOptions& o);
// One element (groups with their members).
void PaintLytElement(QPainter& painter, const LytElement& element, const LytPaintOptions& o);

// The view a map element draws its map with on a device rectangle of that size.
ViewTransform LytMapView(const LytMap& map, const StoredMap* stored, QSizeF devicePixels,
                         double dpi);

// The rounding radius of kind 3 for a frame, in page units.
double LytRoundRadius(const LytRect& frame);

} // namespace engine
