#pragma once

// The technical passports of a non-residential building ("Техпаспорт (нежилое здание)"), of a
// non-residential building with the cost table ("Техпаспорт (нежилое здание+табл.стоимости)")
// and of non-residential premises ("Техпаспорт (нежилое помещение)").

#include "reports/report_environment.h"
#include "reports/report_filler.h"

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

// Sheets the templates must have.
inline constexpr int kNonResBuildingSheets = 7;
inline constexpr int kNonResBuildingCostSheets = 8;
inline constexpr int kNonResPremisesSheets = 5;

// Explication by purpose (sheet 6), area calculations (2), general information (1),
// improvements (3), the named cells of sheets 0, 4, 5 and 2, then the save.
void FillPassportNonResBuilding(ReportEnvironment& env, office::TOpenOffice& document,
                                common::TMessages& messages);
[[nodiscard]] ReportFiller PassportNonResBuildingFiller(ReportEnvironment& env);

// Explication (7), area calculations (1 from row 15) with the general information at row 11,
// the cost sheets (2, 3), improvements (4), named cells of sheets 0, 5, 6 and 3, the save.
void FillPassportNonResBuildingCost(ReportEnvironment& env, office::TOpenOffice& document,
                                    common::TMessages& messages);
[[nodiscard]] ReportFiller PassportNonResBuildingCostFiller(ReportEnvironment& env);

// Explication (4), area calculations (2), general information with the base floor (1), named
// cells of sheets 0, 3 and 2, the save.
void FillPassportNonResPremises(ReportEnvironment& env, office::TOpenOffice& document,
                                common::TMessages& messages);
[[nodiscard]] ReportFiller PassportNonResPremisesFiller(ReportEnvironment& env);

} // namespace reports
