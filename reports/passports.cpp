/*
 * Fills the house and the flat passport in an opened spreadsheet. RunPassport wraps a CalcRun
 * around the document and hands it to HouseBody or FlatBody. Each body writes the explication
 * first, reads the totals back from it, fills the named cells of the other sheets, and ends with
 * the summary on sheet 1 and the save. The order matters because the summary uses values gathered
 * during the floor walk. A step that fails ends the body at once, so the save is reached only
 * after all earlier steps succeed.
 */
#include "reports/passports.h"

#include "common/file_routines.h"
#include "office/open_office.h"
#include "reports/explication.h"
#include "reports/filler_frame.h"
#include "reports/passport_common.h"
#include "reports/site_plan_blocks.h"

namespace reports {
namespace {

using NamedCells = std::vector<std::pair<QString, QString>>;

const QString kStartText = QStringLiteral("Заполнение отчета...");
const QString kExplicationText = QStringLiteral("Заполнение экспликации...");
const QString kExplicationFloorText = QStringLiteral("Заполнение экспликации ");
const QString kSummaryText = QStringLiteral("Заполнение сведений...");

// Used both for the document name set at the start and for the save at the end, so the two agree
// as long as the template and letter stay the same during the run.
QString SavedName(ReportEnvironment& env, const QString& letter)
{
    return common::FileTitle(env.ReportTemplate(), true) + QLatin1Char(' ') + letter +
           QStringLiteral(".xls");
}

QString Composed(const QString& dateText)
{
    return QStringLiteral("Паспорт составлен по состоянию на ") + dateText;
}

// The totals of the ИТОГО row read back as shown: total and living area.
struct Totals {
    QString Total;
    QString Living;
};

// Reads cells by address without naming a sheet, so it has to run while the explication sheet is
// still selected. For row 25 it reads F25 and H25.
Totals ReadTotals(CalcRun& run, int row)
{
    return Totals{run.ShownText(QStringLiteral("F%1").arg(row)),
                  run.ShownText(QStringLiteral("H%1").arg(row))};
}

// The summary is a handful of fixed cells with no rows to count, so the gauge is reset and hidden
// for it.
void SummaryStage(CalcRun& run)
{
    run.Env().SetPanelInfo(kSummaryText);
    run.Env().SetGauge(0, 0);
    run.Env().ShowGauge(false);
}

// The header, date and address are read before any sheet is touched, and the letter found here
// also decides which floors WalkFloors lists.
void HouseBody(CalcRun& run)
{
    ReportEnvironment& env = run.Env();
    const PassportHeader header = ReadPassportHeader(env, true);
    const QString dateText = InventoryDateText(header.InventoryDate);
    const QString address = AddressText(header);
    run.StartBlock(kExplicationText);
    const QString letter = PassportLetter(env);
    run.SetDocumentName(SavedName(env, letter));

    if (!run.SelectSheet(8))
        return;
    int above = 0;
    int under = 0;
    SubtotalTable table(run, 10, kExplicationThreshold);
    // The first callback counts floors and the second writes their rooms. Titles "Подвал", "1" and
    // "2" leave under at 1 and above at 2.
    const bool walked = WalkFloors(
        run, letter, kExplicationFloorText,
        [&](const QString&, const QString& title) { ++(IsUndergroundTitle(title) ? under : above); },
        [&](FloorRooms& floor) { table.WriteFloor(floor); });
    if (!walked)
        return;
    // Declared outside the guarded step because the summary needs the values much later, when
    // another sheet is selected.
    Totals totals;
    if (!run.Guarded(FillErrorText(), [&] {
            table.WriteTotal();
            // Comes after WriteTotal, since the figures are the results shown in the row it has
            // just written; Row() has to point at that row.
            totals = ReadTotals(run, table.Row());
        }))
        return;

    // Stays empty when the project has no site plan, and the summary then writes an empty text for
    // the year.
    QString yearBuilt;
    if (!run.SitePlanFloor().isEmpty()) {
        engine::RecordsetPtr objects;
        // Supplies both the year and the recordset of objects that the improvements step works on,
        // so these two calls cannot change places.
        if (!FillSitePlanComposition(run, objects, yearBuilt))
            return;
        if (!FillSitePlanImprovements(run, objects.get()))
            return;
    }

    // Each group pairs a sheet index with its cells, and the names must match those defined in the
    // template. СОСТАВЛЕН takes the long date inside a sentence, while СОСТАВЛЕН2 takes the
    // inventory date as it was read.
    const std::pair<int, NamedCells> groups[] = {
        {0,
         {{QStringLiteral("ПРОЕКТН_ОРГАН"), header.ProektOrgan},
          {QStringLiteral("СУБЪЕКТ"), header.Oblast},
          {QStringLiteral("ОКРУГ"), header.Raion},
          {QStringLiteral("ГОРОД"), header.Gorod},
          {QStringLiteral("РАЙОН"), header.RaionGoroda},
          {QStringLiteral("УЛИЦА"), header.Ulica},
          {QStringLiteral("ДОМ"), header.Dom},
          {QStringLiteral("СТРОЕНИЕ"), header.Stroenie},
          {QStringLiteral("СОСТАВЛЕН"), Composed(dateText)},
          {QStringLiteral("РУКОВОДИТЕЛЬ"), header.Rukovoditel},
          {QStringLiteral("ИНВ_НОМЕР"), header.InvNo}}},
        {4,
         {{QStringLiteral("ПРОЕКТН_ОРГАН1"), header.ProektOrgan},
          {QStringLiteral("РУКОВОДИТЕЛЬ1"), header.Rukovoditel},
          {QStringLiteral("АДРЕС1"), address}}},
        {8,
         {{QStringLiteral("СОСТАВЛЕН2"), header.InventoryDate},
          {QStringLiteral("ПОДГОТОВИЛ2"), header.Podgotovil},
          {QStringLiteral("ПРОВЕРИЛ2"), header.Proveril}}},
        {7,
         {{QStringLiteral("ПРОЕКТН_ОРГАН2"), header.ProektOrgan},
          {QStringLiteral("РУКОВОДИТЕЛЬ2"), header.Rukovoditel},
          {QStringLiteral("АДРЕС2"), address}}},
    };
    for (const auto& [sheet, cells] : groups)
        if (!run.WriteNamedCells(sheet, cells))
            return;

    SummaryStage(run);
    // The writes below give only a row and a column, so sheet 1 must be selected first.
    if (!run.SelectSheet(1))
        return;
    if (!run.Guarded(FillErrorText(), [&] {
            run.WriteText(18, 10, yearBuilt);
            run.WriteQuantity(19, 10, totals.Total);
            run.WriteQuantity(20, 10, totals.Living);
            run.WriteNumber(21, 10, above);
            run.WriteNumber(22, 10, under);
        }))
        return;
    run.SaveStep(SavedName(env, letter));
}

// Follows the same course as HouseBody, but has no site plan step and keeps its own row counter
// instead of a SubtotalTable.
void FlatBody(CalcRun& run)
{
    ReportEnvironment& env = run.Env();
    const PassportHeader header = ReadPassportHeader(env, false);
    const QString dateText = InventoryDateText(header.InventoryDate);
    const QString address = AddressText(header);
    run.StartBlock(kExplicationText);
    const QString letter = PassportLetter(env);
    run.SetDocumentName(SavedName(env, letter));

    if (!run.SelectSheet(4))
        return;
    // The next free row, shared by all floors and flats. It starts at 10, the same first row the
    // sum formulas below use; the two must change together.
    int r = 10;
    // Overwritten as the walk goes on, so the last flat and the last floor title are the ones that
    // reach the title sheet and the summary. If the walk meets no flat, lastFlat stays empty.
    QString lastFlat;
    QString lastFloorTitle;
    const bool walked = WalkFloors(
        run, letter, kExplicationFloorText,
        [&](const QString&, const QString& title) { lastFloorTitle = title; },
        [&](FloorRooms& floor) {
            for (const QString& flat : floor.Flats) {
                lastFlat = flat;
                // Starts anew for each flat of each floor, so a flat listed on two floors gets its
                // leading cells again on the second one.
                bool first = true;
                ForEachFlatRoom(env, floor, flat, [&](engine::Recordset& rs) {
                    WriteRoomRow(run, r, rs, floor.Title, first);
                    // Moves r before the callback returns, otherwise the next room would overwrite
                    // this row.
                    run.Advance(r, kExplicationThreshold);
                    first = false;
                    return run.RowStep();
                });
            }
        });
    if (!walked)
        return;
    Totals totals;
    // The label, the formulas and the reading back form one guarded step, so a failure in any of
    // them stops the passport before totals is used.
    if (!run.Guarded(FillErrorText(), [&] {
            run.Advance(r, kExplicationThreshold);
            run.WriteText(r, 5, QStringLiteral("ИТОГО:"));
            // Each sum runs from row 10 to the row above the total, which keeps the total cell out
            // of its own range. With r at 15 the range is rows 10 to 14.
            for (const QString& column : SumColumns())
                run.WriteFormula(column + QString::number(r), SumFormula(column, 10, r - 1, {}));
            totals = ReadTotals(run, r);
        }))
        return;

    // The flat number appears twice on sheet 0: within the object's description and alone in
    // КВАРТИРА.
    const std::pair<int, NamedCells> groups[] = {
        {0,
         {{QStringLiteral("ПРОЕКТН_ОРГАН"), header.ProektOrgan},
          {QStringLiteral("ОБЪЕКТ"), QStringLiteral("квартира № ") + lastFlat},
          {QStringLiteral("СУБЪЕКТ"), header.Oblast},
          {QStringLiteral("ОКРУГ"), header.Raion},
          {QStringLiteral("ГОРОД"), header.Gorod},
          {QStringLiteral("РАЙОН"), header.RaionGoroda},
          {QStringLiteral("УЛИЦА"), header.Ulica},
          {QStringLiteral("ДОМ"), header.Dom},
          {QStringLiteral("СТРОЕНИЕ"), header.Stroenie},
          {QStringLiteral("КВАРТИРА"), lastFlat},
          {QStringLiteral("ЛИТЕРА"), letter},
          {QStringLiteral("СОСТАВЛЕН"), Composed(dateText)},
          {QStringLiteral("РУКОВОДИТЕЛЬ"), header.Rukovoditel}}},
        {4,
         {{QStringLiteral("СОСТАВЛЕН2"), header.InventoryDate},
          {QStringLiteral("ПОДГОТОВИЛ2"), header.Podgotovil},
          {QStringLiteral("ПРОВЕРИЛ2"), header.Proveril}}},
        {5,
         {{QStringLiteral("РУКОВОДИТЕЛЬ3"), header.Rukovoditel},
          {QStringLiteral("СОСТАВЛЕН3"), dateText}}},
        {2,
         {{QStringLiteral("ПРОЕКТН_ОРГАН4"), header.ProektOrgan},
          {QStringLiteral("РУКОВОДИТЕЛЬ4"), header.Rukovoditel},
          {QStringLiteral("АДРЕС4"), address}}},
    };
    for (const auto& [sheet, cells] : groups)
        if (!run.WriteNamedCells(sheet, cells))
            return;

    SummaryStage(run);
    if (!run.SelectSheet(1))
        return;
    // The floor title is written as text because it can be a word such as "Мансарда" as well as a
    // number.
    if (!run.Guarded(FillErrorText(), [&] {
            run.WriteText(17, 14, lastFloorTitle);
            run.WriteQuantity(20, 14, totals.Total);
            run.WriteQuantity(21, 14, totals.Living);
        }))
        return;
    run.SaveStep(SavedName(env, letter));
}

// The bodies can return early without tidying up, because EndRun follows the call here. The sheet
// count serves only the branch for a document that is not a spreadsheet.
void RunPassport(ReportEnvironment& env, office::TOpenOffice& document,
                 common::TMessages& messages, int sheets, void (*body)(CalcRun&))
{
    // A failed cast leaves a null pointer, and the function reports through messages without
    // starting a run, so EndRun is not due.
    auto* calc = dynamic_cast<office::TOOCalc*>(&document);
    if (!calc) {
        messages[2] = SheetErrorText();
        messages[3] = CheckSpreadsheet(document, sheets);
        return;
    }
    CalcRun run(env, *calc, messages);
    run.StartRun(kStartText);
    body(run);
    run.EndRun();
}

} // namespace

void FillPassportHouse(ReportEnvironment& env, office::TOpenOffice& document,
                       common::TMessages& messages)
{
    RunPassport(env, document, messages, kHousePassportSheets, HouseBody);
}

void FillPassportFlat(ReportEnvironment& env, office::TOpenOffice& document,
                      common::TMessages& messages)
{
    RunPassport(env, document, messages, kFlatPassportSheets, FlatBody);
}

// The filler holds env by reference, so env must outlive every copy of the filler, including the
// one the launcher stores. Check uses the same sheet count as Fill.
ReportFiller PassportHouseFiller(ReportEnvironment& env)
{
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillPassportHouse(env, d, m); },
        [](office::TOpenOffice& d) { return CheckSpreadsheet(d, kHousePassportSheets); }};
}

ReportFiller PassportFlatFiller(ReportEnvironment& env)
{
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillPassportFlat(env, d, m); },
        [](office::TOpenOffice& d) { return CheckSpreadsheet(d, kFlatPassportSheets); }};
}

} // namespace reports
