#pragma once

#include "engine/geometry_types.h"
#include "engine/view_transform.h"

#include <QRectF>

class QPainter;

namespace engine {

class RasterPicture;

// Draws a raster's picture over its extent with the view transform (painter coordinates:
// pixel + 0.5), only the part within clip (pixel coordinates). The picture is taken from the
// smaller copy nearest the view's resolution, so that a zoomed-out view never scales the
// whole picture; turned views turn it with the map.
void DrawRasterPicture(QPainter& painter, const RasterPicture& picture, const Rect& bounds,
                       const ViewTransform& view, const QRectF& clip);

// The copy of the picture (RasterPicture::Level) that DrawRasterPicture takes when one picture
// pixel covers pixelsPerPicturePixel view pixels.
int RasterLevelFor(double pixelsPerPicturePixel, int maxLevel);

} // namespace engine
