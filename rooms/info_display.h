#pragma once

// What the information panel shows for one record: the kind box, the attribute rows with the
// values as displayed, the measurement rows of its geometry, the buttons of its kind, and the
// measures it fills into an empty record.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
class Geometry;
} // namespace engine

namespace project {
struct ClassifierList;
} // namespace project

namespace rooms {

// The key of measurement rows.
inline constexpr const char* kGeometryKey = "geometry";

struct InfoRow {
    QString Key; // field name, "geometry" for a measurement, empty for a blank row
    QString Caption;
    QString Value;
};

// What "Сохранить" runs for a record.
enum class InfoSave { None, Room, Object };

struct InfoDisplay {
    QString KindKey; // GetObjectKind, or "label" for label rows
    QStringList KindItems;
    int KindIndex = -1; // -1: nothing selected (the box is blank)
    bool KindEnabled = false;
    std::vector<InfoRow> Rows; // at least one (an empty row when there is nothing)
    InfoSave Save = InfoSave::None;
    bool LabelEnabled = false;
    bool CalcEnabled = false;
    std::optional<QString> Warning; // the formula value when it disagrees with the area
};

// Field texts of the record as the engine gives them ("NULL" for a null).
using FieldReader = std::function<QString(const QString& field)>;

// The display of a record of datasetName on the floor with that suffix.
[[nodiscard]] InfoDisplay BuildInfoDisplay(const QString& datasetName, const QString& floorSuffix,
                                           const FieldReader& read,
                                           const engine::Geometry& geometry,
                                           const project::ClassifierList& lists);

// The measurement rows of a geometry: by its type, then the width and height of its bounds.
[[nodiscard]] std::vector<InfoRow> MeasurementRows(const engine::Geometry& geometry);

// The values "Сохранить" writes, field by field, for the rows of the grid: "," made "." in
// the areas, heights, coefficients and formulas, the room number padded (rooms), and the shown
// wall materials turned back into their stored names (walls). Blank and measurement rows are
// skipped.
[[nodiscard]] std::vector<std::pair<QString, QString>>
InfoValuesToSave(const std::vector<InfoRow>& rows, InfoSave save, const QString& kindCaption);

} // namespace rooms
