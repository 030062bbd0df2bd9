#pragma once

// The technical passports of an individual house ("Техпаспорт (инд.жил.дом)") and of a flat
// ("Техпаспорт (кв)").

#include "reports/report_environment.h"
#include "reports/report_filler.h"

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

// Sheets the templates must have.
inline constexpr int kHousePassportSheets = 9;
inline constexpr int kFlatPassportSheets = 6;

// House: the explication with subtotals on sheet 8 from row 10 and its floor counts, the
// site plan's composition (sheet 2) and improvements (sheet 6), the named cells of sheets 0,
// 4, 8 and 7, the summary in column 10 of sheet 1, then the save.
void FillPassportHouse(ReportEnvironment& env, office::TOpenOffice& document,
                       common::TMessages& messages);
[[nodiscard]] ReportFiller PassportHouseFiller(ReportEnvironment& env);

// Flat: the rooms of the letter flat by flat on sheet 4 from row 10 (letter, floor and flat on
// the first row of each flat only, no subtotals), the named cells of sheets 0, 4, 5 and 2, the
// summary in column 14 of sheet 1, then the save.
void FillPassportFlat(ReportEnvironment& env, office::TOpenOffice& document,
                      common::TMessages& messages);
[[nodiscard]] ReportFiller PassportFlatFiller(ReportEnvironment& env);

} // namespace reports
