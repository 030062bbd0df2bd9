/*
 * Fills the technical passport of a building in an open spreadsheet, sheet by sheet. BuildingBody
 * runs the blocks in a fixed order and leaves at the first one that returns false, so the save is
 * reached only when they all went through. The blocks share one PassportRun: the explication
 * settles the letter, the floor counts and the shown area totals, and the composition uses that
 * letter to find the main structure and leaves its values, the queried structures and the count of
 * added rows. The information and cost sheets only read what was left there, so they must come
 * last.
 */
#include "reports/passport10_building.h"

#include "common/text_routines.h"
#include "office/open_office.h"
#include "reports/composition_report.h"
#include "reports/explication.h"
#include "reports/passport10_blocks.h"

namespace reports {
namespace {

// The field names passed here are plain ASCII, so Latin-1 is enough; the Cyrillic cell names go
// through Names, which reads UTF-8.
QString Text(const engine::Recordset& rs, const char* field)
{
    return FieldText(rs, QString::fromLatin1(field));
}

// Only the exact value "Нет" takes an object out of the sheets; an empty or any other noreport
// keeps it in.
bool Listed(const engine::Recordset& rs)
{
    return FieldText(rs, QStringLiteral("noreport")) != QStringLiteral("Нет");
}

// --- explication (sheet 11) ----------------------------------------------------------------

constexpr int kExplicationSheet = 11;
// The summed columns. K is left out because it holds the room height, which is not added up.
// WriteZeros names the same columns by number (7, 8, 9, 10, 12), so the two lists must change
// together.
const char* const kSumColumns[] = {"G", "H", "I", "J", "L"};

// Tells LayoutTable how this passport's explication differs from the one by purpose: it starts a
// row higher, sums from column G and splits the area by room type.
SubtotalLayout BuildingLayout()
{
    SubtotalLayout layout;
    layout.FirstRow = 9;
    layout.Threshold = kExplicationThreshold;
    layout.Base = QStringLiteral("G");
    // The formula arrives written for G, and the other columns get a copy with G replaced by their
    // own letter: "=SUM(G9:G12)-G12" becomes "=SUM(H9:H12)-H12". The replacement touches each G in
    // the text, so a formula using a function with a G in its name would break here.
    layout.WriteSums = [](CalcRun& run, const QString& formula, int row) {
        for (const char* column : kSumColumns) {
            const QString letter = QString::fromLatin1(column);
            run.WriteFormula(letter + QString::number(row),
                             letter == QLatin1String("G")
                                 ? formula
                                 : common::ReplaceAll(formula, QStringLiteral("G"), letter));
        }
    };
    layout.WriteZeros = [](CalcRun& run, int row) {
        for (int column : {7, 8, 9, 10, 12})
            run.WriteNumber(row, column, 0);
    };
    layout.WriteRoom = [](CalcRun& run, PassportRun&, const engine::Recordset& rs, int r,
                          const QString& floorTitle) {
        ReportEnvironment& env = run.Env();
        const QString area = Text(rs, "area_user");
        run.WriteText(r, 1, Text(rs, "letter"));
        run.WriteText(r, 2, floorTitle);
        run.WriteText(r, 3, Text(rs, "flat"));
        run.WriteText(r, 4, common::StripLeadingZeros(Text(rs, "room_number")));
        run.WriteText(r, 5, env.DictValue(Text(rs, "room_name"), QStringLiteral("roomname")));
        run.WriteText(r, 6, Text(rs, "area_calc"));
        run.WriteQuantity(r, 7, area);
        run.WriteQuantity(r, 11, Text(rs, "height"));
        const QString type = env.DictValue(Text(rs, "square_type"), QStringLiteral("roomtype"));
        const double value = NumberOrZero(area);
        int column = 0;
        if (type == QStringLiteral("Жилая") || type == QStringLiteral("Основная"))
            column = 8;
        else if (type == QStringLiteral("Подсобная"))
            column = 9;
        else if (type == QStringLiteral("Холодная"))
            column = 10;
        if (column > 0 && value > 0)
            run.WriteNumber(r, column, value);
        const double selfBuilt = NumberOrZero(Text(rs, "selfbuilding"));
        if (selfBuilt > 0)
            run.WriteNumber(r, 12, selfBuilt);
    };
    return layout;
}

// Must run before the other blocks, because the letter, the floor counts and the two area totals
// they use are settled here.
bool FillBuildingExplication(CalcRun& run, PassportRun& p)
{
    run.StartBlock(QStringLiteral("Заполнение экспликации..."));
    p.Letter = PassportLetter(run.Env());
    run.SetDocumentName(PassportFileName(run.Env(), p.Letter));
    if (!run.SelectSheet(kExplicationSheet))
        return false;
    LayoutTable table(run, p, BuildingLayout());
    const bool walked = WalkFloors(
        run, p.Letter, QStringLiteral("Заполнение экспликации "),
        [&](const QString&, const QString& title) {
            // The conditional picks the counter itself, so each walked floor raises exactly one of
            // the two.
            ++(IsUndergroundTitle(title) ? p.BelowGroundFloors : p.AboveGroundFloors);
        },
        [&](FloorRooms& floor) { table.WriteFloor(floor); });
    if (!walked)
        return false;
    // WriteTotal leaves the row counter on the total row, which is why the two cells can be read
    // through Row() right after it. Reading them earlier would give a room or subtotal row. The
    // text is taken as the sheet shows it, so the information sheet repeats the same rounding.
    run.Guarded(FillErrorText(), [&] {
        table.WriteTotal();
        p.ExplicationTotalArea = run.ShownText(QStringLiteral("G%1").arg(table.Row()));
        p.ExplicationMainArea = run.ShownText(QStringLiteral("H%1").arg(table.Row()));
    });
    return !run.ShouldEnd();
}

// --- composition (sheet 2) -----------------------------------------------------------------

constexpr int kCompositionThresholdRow = 20;

bool FillBuildingComposition(CalcRun& run, PassportRun& p)
{
    ReportEnvironment& env = run.Env();
    if (!run.SelectSheet(2))
        return false;
    engine::RecordsetPtr queried =
        run.Query(QStringLiteral("object_99"), StructureFilter(), StructureOrder());
    if (run.ShouldEnd() || !queried)
        return false;
    // The records move into the run before the empty check, because the improvements walk the same
    // set after this block.
    p.Structures = std::move(queried);
    engine::Recordset& rs = *p.Structures;
    if (rs.RecordCount() == 0)
        return true;
    const project::TDinLetterRec order = env.BuildLetterOrder(rs, env.FloorLettersList());
    env.SetGauge(static_cast<int>(order.size()), 0);
    env.ShowGauge(true);
    run.Guarded(FillErrorText(), [&] {
        int r = 10;
        double builtUp = 0;
        // Counts the steps that land below the threshold row, for the improvements table further
        // down the sheet. With one row a step, eleven structures fill rows 10 to 20, the next step
        // reaches 21 and the one before the total reaches 22, so two rows are counted.
        auto advance = [&] {
            run.Advance(r, kCompositionThresholdRow);
            if (r > kCompositionThresholdRow)
                ++p.CompositionAddedRows;
        };
        // The order holds record numbers in letter order, not the records, so the cursor must be
        // moved before a field is read.
        for (const project::LETTERREC& entry : order) {
            rs.MoveTo(entry.Number);
            if (!Listed(rs))
                continue;
            const QString letter = Text(rs, "letter");
            const QString name = Text(rs, "obj_name");
            const QString level = Text(rs, "level_");
            QString measure = QStringLiteral("Площадь");
            QString unit = QStringLiteral("кв.м.");
            if (letter == p.Letter)
                measure = QStringLiteral("Общая площадь");
            // Tested after the letter, so a fence or a line is measured by length even when it
            // carries the passport's letter.
            if (name == QStringLiteral("Забор") || level == QStringLiteral("line") ||
                level == QStringLiteral("line-el")) {
                measure = QStringLiteral("Протяженность");
                unit = QStringLiteral("м");
            }
            const QString builtUpText = Text(rs, "area_calc2");
            builtUp += NumberOrZero(builtUpText);
            run.WriteText(r, 1, letter);
            run.WriteText(r, 2, name);
            run.WriteText(r, 5, Text(rs, "field1"));
            // Written empty first and filled below when the materials are found, so a failed
            // lookup leaves a blank cell and not the template's content.
            run.WriteText(r, 6, QString());
            run.WriteText(r, 8, measure);
            run.WriteText(r, 9, unit);
            run.WriteQuantity(r, 10, Text(rs, "area_user"));
            run.WriteQuantity(r, 11, builtUpText);
            run.WriteQuantity(r, 13, Text(rs, "height"));
            run.WriteQuantity(r, 14, Text(rs, "volume"));
            run.WriteText(r, 15, Text(rs, "field7"));
            // The structure with the passport's letter becomes the main one; if several records
            // carry that letter, the last in order wins. Without a match the fields stay empty and
            // the later sheets show blanks.
            if (letter == p.Letter) {
                const QString use = Text(rs, "field4");
                p.Main.Name = name;
                p.Main.Letter = p.Letter;
                // A "Жилой дом" is its own actual use, whatever field4 holds. Another structure
                // shows field4, or "Здание" when that is empty.
                p.Main.ActualUse = name == QStringLiteral("Жилой дом") ? name
                                   : use.isEmpty() ? QStringLiteral("Здание")
                                                   : use;
                p.Main.YearBuilt = Text(rs, "field1");
                p.Main.Wear = Text(rs, "field2");
                p.Main.BookValue = Text(rs, "field6");
            }
            try {
                if (engine::RecordsetPtr amenity = AmenityRecord(env, Text(rs, "id_")))
                    run.WriteText(r, 6, Text(*amenity, "steny"));
            } catch (const std::exception&) {
                // An object without its materials keeps the cell empty.
            }
            advance();
            if (!run.RowStep())
                break;
        }
        // The loop already stepped past the last structure, so this second step leaves one empty
        // row above the total.
        advance();
        run.WriteText(r, 2, QStringLiteral("ИТОГО:"));
        run.WriteNumber(r, 11, builtUp);
    });
    return !run.ShouldEnd();
}

// The improvements share the composition's sheet: they start below the rows it added.
bool FillBuildingImprovements(CalcRun& run, PassportRun& p)
{
    // Two fields in one entry share a cell: values 3 and 2 are shown as their sum 5, while a value
    // that is not a number makes the cell a joined text.
    static const std::vector<ImprovementCell> columns = {
        {3, {"vodopr", "vodopr2"}},
        {4, {"kanal", "kanal2"}},
        {5, {"otopl"}},
        {6, {"otopl2"}},
        {7, {"otopl3"}},
        {8, {"otopl4"}},
        {9, {"otopl5"}},
        {10, {"gor", "gor2"}},
        {11, {"gaz"}},
        {12, {"gaz2"}},
        {13, {"elektr"}},
        {14, {"lifty"}},
        {15, {"ventil"}},
        {16, {"telefon"}},
    };
    // The first row and the threshold shift together by the added rows: with two added, the table
    // starts at row 30 instead of 28 and its threshold is 32 instead of 30.
    return FillImprovements(run, p, 2, 28 + p.CompositionAddedRows, 30 + p.CompositionAddedRows,
                            columns);
}

// --- land plot (sheet 5) -------------------------------------------------------------------

bool FillLandPlotExplication(CalcRun& run)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение экспликации участка..."));
    // Without a site plan there is nothing to measure, and the block counts as done, not as
    // failed.
    if (run.SitePlanFloor().isEmpty())
        return true;
    if (!run.SelectSheet(5))
        return false;
    double plot = 0;
    double soil = 0;
    double green = 0;
    double paving = 0;
    double letterBuiltUp = 0;
    double otherBuiltUp = 0;

    engine::RecordsetPtr land =
        run.Query(QStringLiteral("object_99"), QStringLiteral("level_='land'"), QString());
    if (run.ShouldEnd() || !land)
        return false;
    env.SetGauge(land->RecordCount(), 0);
    env.ShowGauge(true);
    run.Guarded(FillErrorText(), [&] {
        if (land->RecordCount() == 0)
            return;
        for (bool ok = land->MoveFirst(); ok && !land->IsEOF(); ok = land->MoveNext()) {
            const QString type = Text(*land, "land_type");
            const double value = NumberOrZero(Text(*land, "area_user"));
            // The plot is a single figure, so a later "Участок" record replaces an earlier one,
            // while soil and greenery add up over all their records.
            if (type == QStringLiteral("Участок"))
                plot = value;
            else if (type == QStringLiteral("Грунт"))
                soil += value;
            else if (type == QStringLiteral("Зел.насаждения"))
                green += value;
            if (!run.RowStep())
                break;
        }
    });
    // Leaving the loop on a stop ends only the lambda, so the run's state must be asked again
    // before the next query.
    if (run.ShouldEnd())
        return false;

    engine::RecordsetPtr houses =
        run.Query(QStringLiteral("object_99"), QStringLiteral("level_='house'"), QString());
    if (run.ShouldEnd() || !houses)
        return false;
    env.SetGauge(houses->RecordCount(), 0);
    run.Guarded(FillErrorText(), [&] {
        if (houses->RecordCount() == 0)
            return;
        for (bool ok = houses->MoveFirst(); ok && !houses->IsEOF(); ok = houses->MoveNext()) {
            // Lower-cased so that the name matches in either case.
            const QString name = Text(*houses, "obj_name").toLower();
            if (Listed(*houses) &&
                (name == QStringLiteral("мощение") || name == QStringLiteral("замощение")))
                paving += NumberOrZero(Text(*houses, "area_user"));
            if (!run.RowStep())
                break;
        }
    });
    if (run.ShouldEnd())
        return false;

    // The order is walked twice below, once for each built-up sum, hence twice the record count.
    env.SetGauge(2 * houses->RecordCount(), 0);
    run.Guarded(FillErrorText(), [&] {
        if (houses->RecordCount() == 0)
            return;
        const project::TDinLetterRec order = env.BuildLetterOrder(*houses, env.FloorLettersList());
        for (int pass = 1; pass <= 2; ++pass) {
            for (const project::LETTERREC& entry : order) {
                // Stepped before the pass test, so entries a pass skips still move the gauge.
                if (!run.RowStep())
                    return;
                // Pass 1 adds the entries with none of the three flags set, pass 2 those marked
                // IsTable. Numbered and rest entries that are not tables enter neither sum.
                const bool underLetter = !entry.IsTable && !entry.IsNumbered && !entry.IsRest;
                if (pass == 1 ? !underLetter : !entry.IsTable)
                    continue;
                houses->MoveTo(entry.Number);
                if (Listed(*houses))
                    (pass == 1 ? letterBuiltUp : otherBuiltUp) +=
                        NumberOrZero(Text(*houses, "area_user2"));
            }
        }
    });
    if (run.ShouldEnd())
        return false;

    run.Guarded(FillErrorText(), [&] {
        // In the order of columns 1 to 7; the plot's area fills the first two. A zero sum is not
        // written, so its cell keeps what the template has.
        const double sums[] = {plot, plot, letterBuiltUp, otherBuiltUp, paving, green, soil};
        for (int column = 1; column <= 7; ++column)
            if (sums[column - 1] != 0)
                run.WriteNumber(11, column, sums[column - 1]);
    });
    return !run.ShouldEnd();
}

// --- information and cost sheets -----------------------------------------------------------

bool FillBuildingInformation(CalcRun& run, const PassportRun& p)
{
    ReportEnvironment& env = run.Env();
    env.SetPanelInfo(QStringLiteral("Заполнение сведений..."));
    // A fixed handful of cells has no progress to show, so the gauge is reset and hidden.
    env.SetGauge(0, 0);
    env.ShowGauge(false);
    if (!run.SelectSheet(1))
        return false;
    run.Guarded(FillErrorText(), [&] {
        run.WriteText(15, 21, p.Main.ActualUse);
        run.WriteText(16, 21, QStringLiteral("По назначению"));
        run.WriteText(17, 21, p.Main.Letter);
        // Two floors above the ground and one below give "2 / 1".
        run.WriteText(18, 21,
                      QStringLiteral("%1 / %2").arg(p.AboveGroundFloors).arg(p.BelowGroundFloors));
        run.WriteText(19, 21, p.Main.YearBuilt);
        run.WriteText(21, 21,
                      p.ExplicationTotalArea + QStringLiteral(" / ") + p.ExplicationMainArea);
        run.WriteText(22, 21, p.Main.Wear);
        run.WriteText(23, 21, p.Main.BookValue);
    });
    return !run.ShouldEnd();
}

bool FillBuildingCost(CalcRun& run, const PassportRun& p)
{
    run.StartBlock(QStringLiteral("Заполнение исчисления стоимости..."));
    if (!run.SelectSheet(7))
        return false;
    // Both the write and a stop are checked here, so that sheet 9 is not begun after sheet 7 went
    // wrong.
    if (!run.Guarded(FillErrorText(),
                     [&] {
                         run.WriteText(3, 3, p.Main.Letter);
                         run.WriteText(3, 7, p.Main.YearBuilt);
                         run.WriteNumber(3, 11, p.AboveGroundFloors);
                     }) ||
        run.ShouldEnd())
        return false;
    if (!run.SelectSheet(9))
        return false;
    run.Guarded(FillErrorText(), [&] {
        run.WriteText(5, 2, p.Main.Letter);
        run.WriteText(5, 4, p.Main.Name);
        // Not set by the composition; it stays 0 when the site plan blocks were skipped.
        run.WriteNumber(5, 19, p.VolumeSum);
        run.WriteText(5, 21, p.Main.Wear);
    });
    return !run.ShouldEnd();
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromUtf8(n);
    return list;
}

void BuildingBody(CalcRun& run)
{
    PassportRun p = StartPassportRun(run.Env());
    if (!FillBuildingExplication(run, p))
        return;
    run.StartBlock(QStringLiteral("Заполнение состава..."));
    // These four blocks read the site plan. Without one they are skipped, and the passport is
    // still completed and saved from the explication and the header.
    if (!run.SitePlanFloor().isEmpty()) {
        // The order matters: the composition sets the row shift the improvements need, and the
        // area calculations are told not to keep a main structure, which would replace the one the
        // composition found.
        if (!FillBuildingComposition(run, p) || !FillBuildingImprovements(run, p) ||
            !FillAreaCalculations(run, p, 6, 6, 10, false, false) || !FillLandPlotExplication(run))
            return;
    }
    const std::vector<NamedCellSet> sets = {
        {0, Names({"ПРОЕКТН_ОРГАН", "ОБЪЕКТ", "СУБЪЕКТ", "ОКРУГ", "ГОРОД", "РАЙОН", "УЛИЦА", "ДОМ",
                   "СТРОЕНИЕ", "ЛИТЕРА", "СОСТАВЛЕН", "РУКОВОДИТЕЛЬ", "ИНВ_НОМЕР"})},
        {4, Names({"ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"})},
        {10, Names({"ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"})},
        {12, Names({"СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"})},
    };
    if (!WriteNamedCellSets(run, p, sets) || run.HasError())
        return;
    if (!FillBuildingInformation(run, p) || !FillBuildingCost(run, p))
        return;
    SavePassportDocument(run, p.Letter);
}

} // namespace

void FillPassportBuilding(ReportEnvironment& env, office::TOpenOffice& document,
                          common::TMessages& messages)
{
    // The cast gives null for a document that is not a spreadsheet; the messages are then set and
    // no run is started.
    auto* calc = dynamic_cast<office::TOOCalc*>(&document);
    if (!calc) {
        messages[2] = SheetErrorText();
        messages[3] = CheckSpreadsheet(document, kBuildingPassportSheets);
        return;
    }
    CalcRun run(env, *calc, messages);
    run.StartRun(stage::Start());
    BuildingBody(run);
    run.EndRun();
}

// Both callbacks can outlive this call, and the first holds env by reference, so the environment
// must outlive the filler.
ReportFiller PassportBuildingFiller(ReportEnvironment& env)
{
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillPassportBuilding(env, d, m); },
        [](office::TOpenOffice& d) { return CheckSpreadsheet(d, kBuildingPassportSheets); }};
}

} // namespace reports
