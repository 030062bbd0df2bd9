#pragma once

// The MapInfo raster table that places the picture of a raster underlay at its extent.

#include "engine/geometry_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace project {
class Editor;
} // namespace project

namespace output {

// A coordinate as the table writes it: the shortest form, never with an exponent (which the
// control point reader would refuse).
[[nodiscard]] QString RasterTabNumber(double value);

// The 13 lines of the table for a picture file name (without folder) of w x h pixels.
[[nodiscard]] QStringList RasterTabLines(const QString& imageName, const engine::Rect& bounds,
                                         int w, int h);
// The file: code page 1251, every line ended by CR LF.
[[nodiscard]] QByteArray RasterTabBytes(const QStringList& lines);

// The command "Экспорт привязки Mapinfo tab для подложки": the picture as JPEG or TIFF beside
// the table.
void ExportRasterTab(project::Editor& editor);

} // namespace output
