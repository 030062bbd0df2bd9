#pragma once

// The floor as a TIFF of twice the map control's pixel density, covering the view and
// everything visible beyond it, rendered into a scratch raster and written in strips.

#include "engine/geometry_types.h"

#include <QString>

namespace engine {
class MapControl;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace output {

// The largest picture written; beyond it the export is refused instead of running out of
// memory and disk.
inline constexpr double kMaxTiffPixels = 250e6;

// The extent of the export: the view, widened by every visible raster and by every visible
// vector layer that holds records.
[[nodiscard]] engine::Rect TiffExportExtent(engine::MapControl& map);
// Map units per pixel: twice as many pixels across as the control has.
[[nodiscard]] double TiffExportResolution(const engine::Rect& extent, int controlWidthPx);

class TiffExport {
public:
    // The command "Экспорт в графический файл (tiff с высоким dpi)".
    void Execute(project::Editor& editor);
    bool ExportTo(project::Editor& editor, const QString& fileName);

private:
    QString lastName_;
};

} // namespace output
