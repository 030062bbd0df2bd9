#pragma once

// The floor's objects as an AutoCAD DXF file, and ESRI shape files turned into MapInfo tables
// for the underlay.

#include <QString>

namespace project {
class Editor;
} // namespace project

namespace output {

// The command "Экспорт в AutoCAD dxf (как вектор)".
void ExportFloorToDxf(project::Editor& editor);

// Converts the shape file named by fileName into a MapInfo table in the working folder and
// puts the table's path into fileName, also when the conversion fails. True when the table
// was written; false after a message.
bool ConvertShpToTab(QString& fileName);

} // namespace output
