/*
 * Writes the structures of the site plan into two sheets of a passport, first their composition
 * and then their utilities. FillSitePlanComposition queries the structures and hands the recordset
 * back, and FillSitePlanImprovements walks the same records, so the composition has to run first.
 * Both go in letter order, skip objects excluded from reports, and leave cell writing, row
 * movement and the stop check to CalcRun. An empty site plan counts as success in both.
 */
#include "reports/site_plan_blocks.h"

#include "office/open_office.h"
#include "reports/composition_report.h"

namespace reports {
namespace {

// Only the exact text "Нет" leaves an object out; an empty or different value keeps it in.
bool Listed(const engine::Recordset& rs)
{
    return FieldText(rs, QStringLiteral("noreport")) != QStringLiteral("Нет");
}

} // namespace

// The order matters for column 7: with otopl2 and otopl4 filled, otopl4 is written later and
// stays. The list is built once, so the returned reference remains valid.
const std::vector<ImprovementColumn>& ImprovementColumns()
{
    static const std::vector<ImprovementColumn> columns = {
        {"vodopr", 2}, {"vodopr2", 3}, {"kanal", 4},  {"kanal2", 5},  {"otopl", 6},
        {"otopl2", 7}, {"otopl3", 7},  {"otopl4", 7}, {"otopl5", 7},  {"gor", 8},
        {"gor2", 9},   {"gaz", 10},    {"gaz2", 11},  {"elektr", 12}, {"other", 13, true},
    };
    return columns;
}

bool WriteImprovementRow(CalcRun& run, int r, const engine::Recordset& amenity)
{
    bool written = false;
    for (const ImprovementColumn& c : ImprovementColumns()) {
        // Skipping empty fields also protects the shared column: an empty otopl5 would otherwise
        // wipe the otopl4 value just written there.
        const QString text = FieldText(amenity, QString::fromLatin1(c.field));
        if (text.isEmpty())
            continue;
        if (c.text)
            run.WriteText(r, c.column, text);
        else
            run.WriteQuantity(r, c.column, text);
        written = true;
    }
    return written;
}

bool FillSitePlanComposition(CalcRun& run, engine::RecordsetPtr& objects, QString& yearBuilt)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение состава..."));
    if (!run.SelectSheet(2))
        return false;
    // Stored in the caller's pointer at once, since the improvements need the same records
    // afterwards.
    objects = run.Query(QStringLiteral("object_99"), StructureFilter(), StructureOrder());
    if (run.ShouldEnd() || !objects)
        return false;
    if (objects->RecordCount() == 0)
        return true;

    const project::TDinLetterRec order = env.BuildLetterOrder(*objects, env.FloorLettersList());
    env.SetGauge(static_cast<int>(order.size()), 0);
    env.ShowGauge(true);
    int r = 10;
    double areaSum = 0;
    run.Guarded(FillErrorText(), [&] {
        engine::Recordset& rs = *objects;
        for (const project::LETTERREC& entry : order) {
            rs.MoveTo(entry.Number);
            if (!Listed(rs))
                continue;
            const QString name = FieldText(rs, QStringLiteral("obj_name"));
            const QString level = FieldText(rs, QStringLiteral("level_"));
            const QString builtUp = FieldText(rs, QStringLiteral("area_calc2"));
            // The sum uses the text that goes into column 30, after unlisted objects were skipped,
            // so the total covers just the rows shown: 40.5 and 12 give 52.5.
            areaSum += NumberOrZero(builtUp);
            run.WriteText(r, 1, FieldText(rs, QStringLiteral("letter")));
            run.WriteText(r, 3, name);
            run.WriteText(r, 12, FieldText(rs, QStringLiteral("field1")));
            // Cleared first and filled below when an amenity record is found, so no older content
            // of the row remains when there is none.
            run.WriteText(r, 16, QString());
            run.WriteText(r, 18, MeasureName(name, level, true));
            run.WriteText(r, 22, MeasureUnit(name, level, true));
            run.WriteQuantity(r, 26, FieldText(rs, QStringLiteral("area_user")));
            run.WriteQuantity(r, 30, builtUp);
            run.WriteQuantity(r, 35, FieldText(rs, QStringLiteral("height")));
            run.WriteQuantity(r, 36, FieldText(rs, QStringLiteral("volume")));
            // A later match replaces an earlier one; without a match yearBuilt keeps the value the
            // caller gave it.
            if (name == QStringLiteral("Жилой дом"))
                yearBuilt = FieldText(rs, QStringLiteral("field1"));
            // Caught per object, so a failed amenity lookup costs one cell and the table goes on.
            try {
                if (engine::RecordsetPtr amenity =
                        AmenityRecord(env, FieldText(rs, QStringLiteral("id_"))))
                    run.WriteText(r, 16, FieldText(*amenity, QStringLiteral("steny")));
            } catch (const std::exception&) {
                // An object without its materials keeps the cell empty.
            }
            run.Advance(r, kSitePlanThreshold);
            if (!run.RowStep())
                break;
        }
        // The last object's row was already left in the loop, so this second step keeps a row free
        // above the total. With steps of one row, three objects take rows 10 to 12 and the total
        // row 14. Breaking out of the loop also leads here, and the total then covers the rows
        // written so far.
        run.Advance(r, kSitePlanThreshold);
        run.WriteText(r, 3, QStringLiteral("ИТОГО:"));
        run.WriteNumber(r, 30, areaSum);
    });
    return !run.ShouldEnd();
}

bool FillSitePlanImprovements(CalcRun& run, engine::Recordset* objects)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение благоустройства..."));
    if (!run.SelectSheet(6))
        return false;
    if (!objects || objects->RecordCount() == 0)
        return true;
    // The composition left the recordset on its last visited object, so it is rewound before the
    // order is built again.
    objects->MoveFirst();
    const project::TDinLetterRec order = env.BuildLetterOrder(*objects, env.FloorLettersList());
    env.SetGauge(static_cast<int>(order.size()), 0);
    env.ShowGauge(true);
    int r = 6;
    run.Guarded(FillErrorText(), [&] {
        for (const project::LETTERREC& entry : order) {
            objects->MoveTo(entry.Number);
            if (!Listed(*objects))
                continue;
            // The row is used up only when something was written; otherwise the next object takes
            // it. If А has water, Б nothing and В gas, А stands in row 6 and В in row 7.
            bool written = false;
            try {
                if (engine::RecordsetPtr amenity =
                        AmenityRecord(env, FieldText(*objects, QStringLiteral("id_"))))
                    written = WriteImprovementRow(run, r, *amenity);
            } catch (const std::exception&) {
            }
            if (written) {
                run.WriteText(r, 1, FieldText(*objects, QStringLiteral("letter")));
                run.Advance(r, kSitePlanThreshold);
            }
            // Called for listed objects without a row too, so they still count as progress and a
            // stop is noticed.
            if (!run.RowStep())
                break;
        }
    });
    return !run.ShouldEnd();
}

} // namespace reports
