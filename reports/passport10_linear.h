#pragma once

// The technical passports of a linear object ("Техпаспорт (линейный объект)") and of a power
// line ("Техпаспорт (лэп)"): the structures and networks of the site plan.

#include "reports/passport_common.h"
#include "reports/report_environment.h"
#include "reports/report_filler.h"

#include "common/list_items.h"

#include <QDateTime>
#include <QString>

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

inline constexpr int kLinearPassportSheets = 5;
inline constexpr int kPowerLinePassportSheets = 7;

// General information (sheet 1: two tables from rows 17 and 24), floor plan (2, from row 18),
// engineering networks (3, from row 18), the named cells of sheets 0, 2, 3 and 4, the save.
void FillPassportLinear(ReportEnvironment& env, office::TOpenOffice& document,
                        common::TMessages& messages);
[[nodiscard]] ReportFiller PassportLinearFiller(ReportEnvironment& env);

// The last power line of the site plan: its general information (sheets 1 and 2), the
// explication (3) and the network table (4) of every reported object from row 5, the named
// cells of sheets 0, 5 and 6, the save.
void FillPassportPowerLine(ReportEnvironment& env, office::TOpenOffice& document,
                           common::TMessages& messages);
[[nodiscard]] ReportFiller PassportPowerLineFiller(ReportEnvironment& env);

// The breakdown row of a general-information group: the first row f, or the row of the
// laying and voltage (length group) or of the material text; f when none matches.
[[nodiscard]] int LengthBreakdownRow(const QString& laying, double voltage);
[[nodiscard]] int MaterialBreakdownRow(int first, const QString& material,
                                       const QStringList& materials);
// Whole years from 1 January of the year to now; empty when the year makes no date.
[[nodiscard]] QString AgeText(const QString& year,
                              const QDateTime& now = QDateTime::currentDateTime());
// The location of a line without its section's start and end: the address without the
// region and without its prefix.
[[nodiscard]] QString ShortAddress(const PassportHeader& header);

} // namespace reports
