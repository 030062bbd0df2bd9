#pragma once

#include "engine/geometry.h"
#include "engine/map_drawing.h"
#include "engine/style.h"
#include "engine/view_transform.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace engine {

class Resources;

// Geometries shown over the map while a tool runs (previews, markers, live dimensions). They
// are no data and no history step; the map draws them as an overlay over its cached image,
// so a change costs no redraw of the layers. Changes show at Refresh.
class TrackingLayer {
public:
    TrackingLayer() = default;
    TrackingLayer(const TrackingLayer&) = delete;
    TrackingLayer& operator=(const TrackingLayer&) = delete;

    // Adds a copy of geometry drawn in style (null: the geometry's own style; texts keep their
    // text style). Returns its 1-based position, 0 when there is nothing to draw.
    int Add(const Geometry& geometry, const Style* style, const QString& tag = {});
    int Add(const Geometry& geometry, const Style& style, const QString& tag = {})
    {
        return Add(geometry, &style, tag);
    }
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 1..Count.
    const Geometry* Item(int index) const;
    QString Tag(int index) const;
    std::optional<Style> ItemStyle(int index) const;
    // Removes every object with the tag; returns how many.
    int Remove(const QString& tag);
    void Clear();
    // Shows the changes made since the last Refresh.
    void Refresh();

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Drawing, for the map.
    void Draw(QPainter& painter, const ViewTransform& view, const Resources* resources) const;
    QRectF PixelBounds(const ViewTransform& view) const;

    // Set by the map: repaint the tracking overlay.
    std::function<void()> OnRefresh;

private:
    struct Entry {
        GeometryPtr geometry;
        std::optional<Style> style;
        QString tag;
        mutable std::vector<Shape> shapes;
    };
    std::vector<std::unique_ptr<Entry>> items_;
    bool visible_ = true;
};

} // namespace engine
