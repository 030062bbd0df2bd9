#pragma once

// MapInfo tables (.tab, or .mif with its .mid) read into a vector dataset: points, texts,
// polylines and regions with their styles translated back through the style mapping. The
// attribute values of the table are not read.

#include "engine/dataset.h"
#include "output/mitab_c.h"
#include "output/style_mapping.h"

#include <QString>

namespace engine {
class Recordset;
} // namespace engine

namespace output {

// What an import did.
struct TabImportResult {
    int Read = 0;     // features read from the table
    int Imported = 0; // records added
    int Skipped = 0;  // features of kinds that are not imported (arcs, rectangles, ellipses …)
    int Unplaced = 0; // points and texts without a position, shapes with a coordinate that is no
                      // number or lies beyond engine::kFarthestCoordinate
    bool Complete = true; // false when a feature could not be read and the import stopped there
};

// "Прочитано объектов: read; объект failedId не удалось прочитать."
[[nodiscard]] QString ImportStoppedText(int read, int failedId);

// What the user is told after an import that left features out, one line a reason; empty when
// every feature read came in.
[[nodiscard]] QString TabImportSkippedText(const TabImportResult& result);

// Appends one record per point, text, polyline and region of the table to dataset. False only
// when the table cannot be opened (the reason in common::LastError()); a feature that cannot
// be read stops the import with what was read so far kept, and says so in the result (with
// common::LastError() naming how far it came). Texts of a "Neutral" table are taken as UTF-8
// when they are valid UTF-8, else as code page 1251.
bool ImportTabToDataset(const QString& fileName, const engine::DatasetPtr& dataset,
                        TabImportResult* result = nullptr);

// The readers of one feature each: true when a record was added.
bool ReadTabPoint(mitab_feature feature, engine::Recordset& rs, const StyleMappingList& list);
bool ReadTabText(mitab_feature feature, engine::Recordset& rs);
bool ReadTabLine(mitab_feature feature, engine::Recordset& rs, const StyleMappingList& list);
bool ReadTabRegion(mitab_feature feature, engine::Recordset& rs, const StyleMappingList& list);

} // namespace output
