#pragma once

// The floor's objects as an AutoCAD DXF file, and ESRI shape files turned into MapInfo tables
// for the underlay.

#include <QString>

#include <functional>

namespace project {
class Editor;
} // namespace project

namespace output {

// The command "Экспорт в AutoCAD dxf (как вектор)".
void ExportFloorToDxf(project::Editor& editor);

// The table a shape file is converted into: "c" and five digits in folder, drawn again while
// one of its files would be a project's (its .dat beside the working copy of a project so
// called); empty when no name is free.
QString ShapeTableName(const QString& folder, const std::function<QString()>& digits);

// Converts the shape file named by fileName into a MapInfo table in the working folder and
// puts the table's path into fileName, also when the conversion fails. True when the table
// was written; false after a message.
bool ConvertShpToTab(QString& fileName);

} // namespace output
