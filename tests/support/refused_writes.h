#pragma once

// Writes the engine cannot make, as a full disk or a file locked by another program would
// refuse them: a trigger on a dataset's attribute table, put there through a connection of its
// own to the project's file. The engine then fails the write with its own error.

#include <QtGlobal>

namespace engine {
class Dataset;
} // namespace engine

namespace kvz::test {

enum class Write { Insert, Update, Delete };

// Refuses every write of that kind into the dataset: new records, changes of records that are
// there, or deletions; for changes and deletions, onlyId limits it to that record. False when
// the refusal could not be made.
[[nodiscard]] bool RefuseWrites(const engine::Dataset& dataset, Write what, qint64 onlyId = 0);
// Refuses the new records of the dataset that leave the field unset (SQL NULL).
[[nodiscard]] bool RefuseNewRecordsWithout(const engine::Dataset& dataset, const char* field);
// Takes every refusal of the dataset back.
[[nodiscard]] bool AllowWrites(const engine::Dataset& dataset);

} // namespace kvz::test
