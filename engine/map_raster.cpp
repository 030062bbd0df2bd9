/*
 * Draws the part of a raster picture that falls inside a clip rectangle, turned and scaled by the
 * view. The picture's scale on screen picks a copy through RasterLevelFor, a transform ties that
 * copy's pixels to the painter, and its inverse finds the source pixels the clip needs.
 */
#include "engine/map_raster.h"

#include "engine/dataset_raster.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace engine {

int RasterLevelFor(double pixelsPerPicturePixel, int maxLevel)
{
    // The smallest copy that still has at least one pixel per view pixel.
    if (!(pixelsPerPicturePixel > 0) || pixelsPerPicturePixel >= 1.0)
        return 0;
    // At 0.3 the quotient is 3.33 and its log2 1.74, so level 1 is taken; rounding down keeps the
    // finer copy.
    const int level = static_cast<int>(std::floor(std::log2(1.0 / pixelsPerPicturePixel)));
    return std::clamp(level, 0, std::max(0, maxLevel));
}

void DrawRasterPicture(QPainter& painter, const RasterPicture& picture, const Rect& bounds,
                       const ViewTransform& view, const QRectF& clip)
{
    if (picture.Width() <= 0 || picture.Height() <= 0 || bounds.IsEmpty())
        return;
    const QPointF tl = view.MapToPixel({bounds.Left, bounds.Top});
    const QPointF tr = view.MapToPixel({bounds.Right, bounds.Top});
    const QPointF bl = view.MapToPixel({bounds.Left, bounds.Bottom});
    const double across = std::hypot(tr.x() - tl.x(), tr.y() - tl.y()) / picture.Width();
    const double down = std::hypot(bl.x() - tl.x(), bl.y() - tl.y()) / picture.Height();
    // The larger scale decides, so the axis that shrinks less keeps its detail.
    const int level = RasterLevelFor(std::max(across, down), picture.MaxLevel());
    const QImage& image = picture.Level(level);
    if (image.isNull())
        return;
    // Picture coordinates (pixel edges 0 .. width) to painter coordinates.
    const QPointF ax = (tr - tl) / image.width();
    const QPointF ay = (bl - tl) / image.height();
    const QPointF o = tl + QPointF(0.5, 0.5);
    const QTransform toPainter(ax.x(), ax.y(), ay.x(), ay.y(), o.x(), o.y());
    bool invertible = false;
    const QTransform toPicture = toPainter.inverted(&invertible);
    if (!invertible)
        return;
    const QRectF wanted = clip.translated(0.5, 0.5);
    // A turned clip maps to its bounding box; the two extra pixels give smoothing its neighbours
    // at the clip's edge.
    QRectF source = toPicture.mapRect(wanted).adjusted(-2, -2, 2, 2);
    source = source.intersected(QRectF(0, 0, image.width(), image.height()));
    if (source.isEmpty())
        return;
    source = QRectF(QPointF(std::floor(source.left()), std::floor(source.top())),
                    QPointF(std::ceil(source.right()), std::ceil(source.bottom())));
    painter.save();
    // Combined with the painter's own transform, which may already hold the shift of a see-through
    // layer's sheet.
    painter.setTransform(toPainter, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(source.topLeft(), image, source);
    painter.restore();
}

} // namespace engine
