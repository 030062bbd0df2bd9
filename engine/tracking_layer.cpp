/*
 * Keeps copies of geometries, each with a tag and an optional style, and paints them over a map
 * view in the order they were added. Adding builds the drawable shapes once; drawing then only
 * flattens their curves again for the current scale. Measuring the covered pixels reads the same
 * shapes with the same style fallback. Changing the list repaints nothing by itself: that is left
 * to the refresh callback.
 */
#include "engine/tracking_layer.h"

#include <QPainter>

#include <algorithm>

namespace engine {

namespace {

const Style& defaultStyle()
{
    static const Style style;
    return style;
}

} // namespace

int TrackingLayer::Add(const Geometry& geometry, const Style* style, const QString& tag)
{
    auto entry = std::make_unique<Entry>();
    entry->geometry = geometry.Clone();
    if (style)
        entry->style = *style;
    entry->tag = tag;
    // The entry joins the list only after its shapes are built, so a result of 0 leaves the list
    // and its positions as they were.
    if (!BuildShapes(*entry->geometry, entry->shapes))
        return 0;
    items_.push_back(std::move(entry));
    return Count();
}

const Geometry* TrackingLayer::Item(int index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return items_[static_cast<std::size_t>(index - 1)]->geometry.get();
}

QString TrackingLayer::Tag(int index) const
{
    if (index < 1 || index > Count())
        return {};
    return items_[static_cast<std::size_t>(index - 1)]->tag;
}

std::optional<Style> TrackingLayer::ItemStyle(int index) const
{
    if (index < 1 || index > Count())
        return std::nullopt;
    return items_[static_cast<std::size_t>(index - 1)]->style;
}

int TrackingLayer::Remove(const QString& tag)
{
    const auto before = items_.size();
    std::erase_if(items_, [&](const std::unique_ptr<Entry>& e) { return e->tag == tag; });
    return static_cast<int>(before - items_.size());
}

void TrackingLayer::Clear()
{
    items_.clear();
}

void TrackingLayer::Refresh()
{
    if (OnRefresh)
        OnRefresh();
}

void TrackingLayer::Draw(QPainter& painter, const ViewTransform& view,
                         const Resources* resources) const
{
    if (!visible_)
        return;
    ShapePainter shapes(painter, view, resources);
    for (const auto& e : items_) {
        for (Shape& s : e->shapes) {
            if (!s.curve)
                continue;
            // The segment count follows the longer side of the shape in pixels, so a curve is cut
            // anew for each zoom. This rewrites the cached shapes, which is why they are mutable.
            const Rect b = ShapeBounds(s, view.ViewScale());
            Flatten(s, CurveSegmentsFor(view.UnitsToPixels(std::max(b.Width(), b.Height()))));
        }
        shapes.Draw(e->shapes, e->style ? &*e->style : nullptr, defaultStyle());
    }
}

QRectF TrackingLayer::PixelBounds(const ViewTransform& view) const
{
    if (!visible_)
        return {};
    QRectF r;
    for (const auto& e : items_) {
        const Style* override = e->style ? &*e->style : nullptr;
        for (const Shape& s : e->shapes) {
            const Rect b = ShapeBounds(s, view.ViewScale());
            if (b.IsEmpty())
                continue;
            // The margin is in pixels, so it is added after the conversion, to make room for what
            // the style draws beyond the geometry itself.
            const double m =
                StyleMarginPixels(s, ResolveStyle(s, override, defaultStyle()), view, 1.0);
            r = r.united(view.MapToPixelRect(b).adjusted(-m, -m, m, m));
        }
    }
    return r;
}

} // namespace engine
