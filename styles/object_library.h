#pragma once

#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/style.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace styles {

// The interior-object library: the folder <root>/<category>/<name>.gml (the engine's geometry
// text of a group) with <name>.dat beside it (section STYLE, STYLE_1 … STYLE_<n>: the
// StyleString of each part). A sub-folder named "objects" is no category.

// The library's folder among the program's files (common::ResolveProgramFolder).
inline constexpr char kObjectLibraryFolder[] = "library";

struct LibraryCategory {
    QString Name;
    QStringList Objects; // file names without ".gml", sorted
};

// The categories of the root, sorted, each with its objects (no sub-folders).
[[nodiscard]] std::vector<LibraryCategory> ListObjectLibrary(const QString& root);
// The category names the save dialog offers, and every object name under the root
// (sub-folders included).
[[nodiscard]] QStringList LibraryCategoryNames(const QString& root);
[[nodiscard]] QStringList LibraryObjectNames(const QString& root);

// Names typed for a category or an object, with the characters files cannot hold replaced;
// empty when the name cannot name a file of the library ("." and "..", leading or trailing
// dots and blanks, nothing left).
[[nodiscard]] QString LibraryFileName(const QString& typed);
// <root>/<category>/<name>.gml; empty when that would lie outside the root.
[[nodiscard]] QString LibraryObjectPath(const QString& root, const QString& category,
                                        const QString& name);

// A loaded object: the geometry, or nothing with the reason. No kind at all (a document
// without a prefixed root element) gives neither a geometry nor an error.
struct LoadedLibraryObject {
    engine::GeometryPtr Geometry;
    QString Error;
};
// Reads <file>.gml and, when present, the part styles of <file>.dat; parts without a stored
// style get objectStyle.
[[nodiscard]] LoadedLibraryObject LoadLibraryObjectFile(const QString& fileName,
                                                        const engine::Style& objectStyle);
// "Ошибка создания объекта из библиотеки." and the reason on the next line.
[[nodiscard]] QString LibraryLoadErrorText(const QString& reason);

// The group a selection is saved as: regions (each ring a region of its own), then points,
// lines (each part a line), texts; curved shapes converted with the given segment count.
// Members of selected groups take part as selected geometries.
[[nodiscard]] engine::GeoCompound
BuildLibraryGroup(const std::vector<const engine::Geometry*>& selected, int segments);
// The StyleString a part is kept by in the .dat (empty for other types).
[[nodiscard]] QString LibraryPartStyle(const engine::Geometry& part);
// Writes the .gml and the .dat; false with the reason when the .gml cannot be written.
bool WriteLibraryObject(const engine::GeoCompound& group, const QString& gmlPath,
                        QString* error = nullptr);

// A copy of the object whose bounds' upper-left corner lies on the point, turned about it by
// angle degrees counter-clockwise.
[[nodiscard]] engine::GeometryPtr PlacedLibraryObject(const engine::Geometry& object,
                                                      const engine::Point& at, int angle);
// The next placing angle: 0, 90, 180, 270, 0 …
[[nodiscard]] int NextLibraryObjectAngle(int angle);

} // namespace styles
