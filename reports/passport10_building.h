#pragma once

// The technical passport of a building ("Техпаспорт (здание)"): its explication with the room
// type columns, the composition of the site plan with its improvements, the area calculations,
// the land plot, the named cells, the information sheet, the cost sheets and the save.

#include "reports/report_environment.h"
#include "reports/report_filler.h"

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

inline constexpr int kBuildingPassportSheets = 13;

void FillPassportBuilding(ReportEnvironment& env, office::TOpenOffice& document,
                          common::TMessages& messages);
[[nodiscard]] ReportFiller PassportBuildingFiller(ReportEnvironment& env);

} // namespace reports
