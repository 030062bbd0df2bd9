#pragma once

// Placing an underlay picture on the map from a world file or from the control points of a
// MapInfo raster table, and the rectangle helpers that undo a turned georeference.

#include "common/geometry_kernel.h"
#include "engine/geometry_types.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace engine {
class DatasetRaster;
} // namespace engine

namespace output {

// One control point of a raster table: map coordinates (metres) and the pixel (from the
// top-left corner, y down).
struct mxRastrPoint {
    QString Label;
    double MapX = 0.0;
    double MapY = 0.0;
    int PixelX = 0;
    int PixelY = 0;
};

// The control points of the table's lines; nothing when one of them holds a value that is not
// a number of the required form.
[[nodiscard]] std::optional<std::vector<mxRastrPoint>>
ReadRasterTabControlPoints(const QStringList& lines);

// The four corners of a W x H picture ([0] top-left, [1] bottom-left, [2] top-right,
// [3] bottom-right) from its control points: 0 done, 1 fewer than three points, 2 no two
// consecutive points differ in PixelX, 3 none differ in PixelY.
[[nodiscard]] int RasterBoundsFromControlPoints(const std::vector<mxRastrPoint>& points, int w,
                                                int h, common::TMapRect& rect);

// The extent of a W x H picture from the lines of its world file; nothing when a value is
// missing or not a number.
[[nodiscard]] std::optional<engine::Rect> ReadWorldFile(const QStringList& lines, int w, int h);

void MakeMapPoint(common::TMapPoint& point, double x, double y);
// The turn of the picture's left edge from north, 0..360 (counter-clockwise).
[[nodiscard]] double RectRotationAngle(const common::TMapRect& rect);
[[nodiscard]] common::TMapPoint RectCentre(const common::TMapRect& rect);
void RotatePointAbout(const common::TMapPoint& point, const common::TMapPoint& centre,
                      bool positive, double angle, common::TMapPoint& result);
void RotateRectAbout(const common::TMapRect& rect, const common::TMapPoint& centre, bool positive,
                     double angle, common::TMapRect& result);

enum class Registration { Registered, Failed };

// Sets the extent of the raster from the georeference file (a world file, or a ".tab" raster
// table) of its picture. Failed after a message that says manual registration follows.
Registration RegisterFromGeoreference(const QString& georeferenceFile, const QString& pictureFile,
                                      engine::DatasetRaster& raster);

} // namespace output
