#pragma once

// The composition of the object ("2. Состав объекта"): one row of the document's first table
// per structure of the current floor, in building-letter order, from row 4, and the total of
// the built-up areas.

#include "reports/report_environment.h"
#include "reports/report_filler.h"

#include "engine/recordset.h"

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

// The table grows past row 45: the template has its rows up to there.
inline constexpr int kCompositionThreshold = 45;
// The warning of a floor without structures.
inline constexpr char kNoCompositionObjects[] =
    "На текущем этаже нет объектов для состава объекта.";

// The measure of a structure by its name: "Общая площадь" for "Жилой дом", "Протяженность" for
// "Забор", else "Площадь"; and its unit, "м" for a length, else "кв.м.". lengthByLevel: linear
// objects (level_ "line", "line-el") are lengths too.
[[nodiscard]] QString MeasureName(const QString& objName, const QString& level = QString(),
                                  bool lengthByLevel = false);
[[nodiscard]] QString MeasureUnit(const QString& objName, const QString& level = QString(),
                                  bool lengthByLevel = false);

// The structures and linear objects of a floor (object_<n>).
[[nodiscard]] const QString& StructureFilter();
[[nodiscard]] const QString& StructureOrder();
// The amenity record of an object (blago_99, objid = id_); null when there is none.
[[nodiscard]] engine::RecordsetPtr AmenityRecord(ReportEnvironment& env, const QString& id);

void FillCompositionReport(ReportEnvironment& env, office::TOpenOffice& document,
                           common::TMessages& messages);
[[nodiscard]] ReportFiller CompositionReportFiller(ReportEnvironment& env);

// A text document with a table: the empty text, else what is missing.
[[nodiscard]] QString CheckTextTable(office::TOpenOffice& document);

} // namespace reports
