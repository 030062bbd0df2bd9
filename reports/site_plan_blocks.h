#pragma once

// The structures and lines of the site plan (floor 99) in a passport: their composition and
// their improvements (the utilities of each object's amenity record).

#include "reports/filler_frame.h"

#include <QString>

#include <vector>

namespace reports {

// Tables of the site-plan blocks grow past row 37.
inline constexpr int kSitePlanThreshold = 37;

// The improvement fields of an amenity record and their columns, in the order written. The
// heating kinds after the first share one column: the last one that is not empty stands there.
struct ImprovementColumn {
    const char* field;
    int column;
    // Free text ("Другие элементы благоустройства"), not a quantity.
    bool text = false;
};
[[nodiscard]] const std::vector<ImprovementColumn>& ImprovementColumns();

// The improvement fields of the amenity record at row r (the empty ones left out); true when
// at least one was written.
bool WriteImprovementRow(CalcRun& run, int r, const engine::Recordset& amenity);

// The composition of the site plan on sheet 2 from row 10. objects receives the structures
// queried (for the improvements); yearBuilt the year of the last "Жилой дом". False when the
// run must end (an error or "Стоп").
bool FillSitePlanComposition(CalcRun& run, engine::RecordsetPtr& objects, QString& yearBuilt);
// The improvements on sheet 6 from row 6, for the objects of the composition.
bool FillSitePlanImprovements(CalcRun& run, engine::Recordset* objects);

} // namespace reports
