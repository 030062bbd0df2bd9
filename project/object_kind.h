#pragma once

// The kind key of a record: what the panels, labels and menus take an object for.

#include <QString>

namespace engine {
class Recordset;
} // namespace engine

namespace project {

// The kind by the dataset name and the record's level_ and type_ texts: in an object_
// dataset the level_ text ("house", "land" …, "NULL" for a null), overridden by "wall_",
// "column_", "door_", "window_" or "empty_" for those type_ values; "room_" for a room_
// dataset, "cosmetic_" for a cosmetic_ dataset; empty for every other dataset.
[[nodiscard]] QString ObjectKindOf(const QString& datasetName, const QString& level,
                                   const QString& type);

// The same for the record the recordset stands on.
[[nodiscard]] QString GetObjectKind(const QString& datasetName, const engine::Recordset& record);

} // namespace project
