#pragma once

#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "engine/style.h"
#include "engine/view_transform.h"

#include <QPolygonF>
#include <QRectF>

#include <vector>

class QPainter;

namespace engine {

class Resources;

// A geometry decoded into the pieces the map draws and hit-tests: areas (rings), polylines,
// point symbols and texts. Groups give one piece per member. Curved shapes are flattened with
// a segment count that follows their size on the view (Flatten).
struct Shape {
    enum Kind : unsigned char { Area, Polyline, Symbol, Text };
    Kind kind = Area;
    // The piece's own style (a group member without one takes the group's); null: none.
    const Style* ownStyle = nullptr;
    // Area: rings; Polyline: parts; Symbol: one point. Map units.
    std::vector<std::vector<Point>> parts;
    // The map bounds of each part.
    std::vector<Rect> partBounds;
    // Text pieces: the text geometry (owned by the decoded geometry).
    const GeoText* text = nullptr;
    // Curved source and the segment count its parts were made with (0: exact, not curved).
    const Geometry* curve = nullptr;
    int segments = 0;
};

// The drawable form of one geometry. The geometry must outlive the shapes (they point into
// it). Returns false when nothing is drawable (no parts, an unknown type, coordinates that
// are not finite); the shapes then stay empty.
bool BuildShapes(const Geometry& geometry, std::vector<Shape>& out);

// Segment count for a curve of the given size in pixels (a sagitta of about a third of a
// pixel), a power of two between 16 and 4096.
int CurveSegmentsFor(double pixelSize);
// Re-flattens a curved shape with n segments; nothing for exact shapes.
void Flatten(Shape& shape, int n);

// Map bounds of a shape and of shapes; text boxes are taken at viewScale.
Rect ShapeBounds(const Shape& shape, double viewScale);
Rect ShapesBounds(const std::vector<Shape>& shapes, double viewScale);

// The style a piece is drawn with: the override (theme, selection), else its own, else the
// layer's.
inline const Style& ResolveStyle(const Shape& s, const Style* override, const Style& fallback)
{
    return override ? *override : s.ownStyle ? *s.ownStyle : fallback;
}

// Draws shapes through the resource libraries with one view transform. Area and line vertices
// are put on the pixel grid (outlines on pixel centres, fills on pixel edges), so that
// axis-parallel edges and hatches are crisp at every position. A painter may be translated by
// whole pixels (bands of a larger image); it must not be scaled.
class ShapePainter {
public:
    // resources null: the built-in styles only (codes the libraries would hold come out as the
    // magenta fallback).
    ShapePainter(QPainter& painter, const ViewTransform& view, const Resources* resources);

    // Symbols grow with the map by this factor (layers with scalable symbols).
    void SetSymbolScale(double scale) { symbolScale_ = scale > 0 ? scale : 1.0; }
    // Only these pixels are drawn (a band of the image): the rings and parts of a shape of many
    // that lie wholly outside them are left out. They change nothing there: a pixel's fill
    // depends only on the rings around it.
    void SetVisibleRect(const QRectF& pixels) { visible_ = pixels; }

    // Draws shapes whose parts cover partPixels (every part of every shape in turn), leaving
    // out the parts outside the visible pixels.
    void Draw(const std::vector<Shape>& shapes, const Style* override, const Style& fallback,
              const std::vector<QRectF>& partPixels);
    // The selection look: areas and lines take the override (the selection style); symbols
    // keep their own drawing in its colour; texts are lettered in its colour and outlined.
    // Otherwise (themes) texts keep their own text style.
    void SetSelectionLook(bool on) { selectionLook_ = on; }

    void Draw(const std::vector<Shape>& shapes, const Style* override, const Style& fallback);
    void Draw(const Shape& shape, const Style* override, const Style& fallback);

private:
    void DrawArea(const Shape& s, const Style& style);
    void DrawPolyline(const Shape& s, const Style& style);
    void DrawSymbol(const Shape& s, const Style& style);
    void DrawText(const Shape& s, const Style* override);
    bool ToPixels(const std::vector<Point>& part, bool fill, bool closed, QPolygonF& out) const;
    // A part of the shape being drawn that lies outside the visible pixels.
    bool Hidden(std::size_t part) const;

    QPainter& painter_;
    const ViewTransform& view_;
    const Resources* resources_;
    double symbolScale_ = 1.0;
    bool selectionLook_ = false;
    QRectF visible_;
    const QRectF* partPixels_ = nullptr; // of the shape being drawn; null: none known
    std::size_t partCount_ = 0;
    QRectF guard_;
    std::vector<QPolygonF> rings_;
    QPolygonF scratch_;
};

// Extra pixels around a piece drawn with style: half the pen and what a library line draws
// beside itself, or the symbol's box.
double StyleMarginPixels(const Shape& s, const Style& style, const ViewTransform& view,
                         double symbolScale);

// Hit test of shapes at map point p within tolerancePx pixels of the view: inside an area or
// near its outline, near a polyline (its pen included), on a symbol, inside a text box.
bool HitShapes(const std::vector<Shape>& shapes, const Style* override, const Style& fallback,
               const Point& p, double tolerancePx, const ViewTransform& view,
               double symbolScale = 1.0);

} // namespace engine
