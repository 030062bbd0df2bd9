/*
 * Fills the sheets of a passport workbook block by block: the room table with its subtotals, the
 * area calculations, the general information, the cost sheets, the improvements and the named
 * cells. A PassportRun carries results from one block to the next, so the order of calls matters:
 * the room table leaves the letter, the room areas and the floor counts, and the area calculations
 * leave the structures, the main building and the volume for the later blocks. The fill functions
 * announce their stage, select a sheet, write inside a guarded section and return false once the
 * run should end. An absence of data is no error and returns true.
 */
#include "reports/passport10_blocks.h"

#include "common/file_routines.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "office/open_office.h"
#include "reports/composition_report.h"
#include "reports/explication.h"
#include "reports/site_plan_blocks.h"

#include <QHash>

namespace reports {
namespace {

const QString kNo = QStringLiteral("Нет");

// A structure drops out only when its field holds exactly "Нет". An empty or NULL field reads as
// empty text and therefore leaves the structure listed.
bool Listed(const engine::Recordset& rs)
{
    return FieldText(rs, QStringLiteral("noreport")) != kNo;
}

QString Text(const engine::Recordset& rs, const char* field)
{
    return FieldText(rs, QString::fromLatin1(field));
}

// Row columns of the explication by purpose.
constexpr int kColdColumn = 37;
// Heights stand between columns that are summed, so the loops over columns 6 to 39 must step over
// this one.
constexpr int kHeightColumn = 38;
constexpr int kSelfBuiltColumn = 39;
// Lies past the last summed column, so the subtotals never touch the calculation text kept here.
constexpr int kFormulaTextColumn = 40;
// Rows 10 to 27 are used without growth; when the counter moves on to 28, an empty row is inserted
// at 29, and so on for each further row.
constexpr int kPurposeThreshold = 27;
constexpr int kPurposeFirstRow = 10;

} // namespace

// Describes the explication by purpose to LayoutTable, which handles rows and subtotals without
// knowing the columns. Base must stay "F": WritePurposeSubtotals derives the formulas of the other
// columns by replacing that letter.
SubtotalLayout PurposeLayout()
{
    SubtotalLayout layout;
    layout.FirstRow = kPurposeFirstRow;
    layout.Threshold = kPurposeThreshold;
    layout.Base = QStringLiteral("F");
    layout.WriteSums = [](CalcRun& run, const QString& formula, int row) {
        WritePurposeSubtotals(run, formula, row);
    };
    // Covers the same columns as WritePurposeSubtotals, so a subtotal row without rooms looks like
    // any other.
    layout.WriteZeros = [](CalcRun& run, int row) {
        for (int column = 6; column <= kSelfBuiltColumn; ++column)
            if (column != kHeightColumn)
                run.WriteNumber(row, column, 0);
    };
    layout.WriteRoom = [](CalcRun& run, PassportRun& p, const engine::Recordset& rs, int r,
                          const QString& floorTitle) {
        ReportEnvironment& env = run.Env();
        const QString area = Text(rs, "area_user");
        run.WriteText(r, 1, Text(rs, "letter"));
        run.WriteText(r, 2, floorTitle);
        run.WriteText(r, 3, Text(rs, "flat"));
        run.WriteText(r, 4, common::StripLeadingZeros(Text(rs, "room_number")));
        run.WriteText(r, 5, env.DictValue(Text(rs, "room_name"), QStringLiteral("roomname")));
        run.WriteText(r, kFormulaTextColumn, Text(rs, "area_calc"));
        run.WriteQuantity(r, kHeightColumn, Text(rs, "height"));
        run.WriteQuantity(r, 6, area);

        const QString type = env.DictValue(Text(rs, "square_type"), QStringLiteral("roomtype"));
        // The cell receives the area as typed, while the totals need a number: "12,5" adds 12.5,
        // and a text that is no number adds 0.
        const double value = NumberOrZero(area);
        const double selfBuilt = NumberOrZero(Text(rs, "selfbuilding"));
        // Both totals count the room whatever its type. FillGeneralInformationPremises writes them
        // later, so this table has to be filled first.
        p.RoomArea += value;
        p.RoomSelfBuilt += selfBuilt;
        const auto [mainColumn, auxColumn] = PurposeColumns(Text(rs, "kvtype"));
        // Column 0 means that no purpose column applies: a room of any other type appears in the
        // general area column 6 alone.
        int column = 0;
        if (type == QStringLiteral("Жилая") || type == QStringLiteral("Основная"))
            column = mainColumn;
        else if (type == QStringLiteral("Подсобная"))
            column = auxColumn;
        else if (type == QStringLiteral("Холодная"))
            column = kColdColumn;
        // Zero areas leave the purpose cell empty instead of showing a 0 there.
        if (column > 0 && value > 0)
            run.WriteNumber(r, column, value);
        if (selfBuilt > 0)
            run.WriteNumber(r, kSelfBuiltColumn, selfBuilt);
    };
    return layout;
}

// A subtotal row lies inside the range of the sums that enclose it, so its value would count
// twice. This term takes it out again: row 13 gives "-F13", to be appended to the enclosing SUM.
QString LayoutTable::Term(int row) const
{
    return QLatin1Char('-') + layout_.Base + QString::number(row);
}

// With rooms in rows 10 to 12, the letter subtotal in 13 and the premises subtotal in 14, the
// floor row 15 gets "=SUM(F10:F14)-F13-F14". The floor's own row then joins totalTail_, which is
// not cleared here because it collects the subtotals of all floors for WriteTotal.
void LayoutTable::WriteFloor(FloorRooms& floor)
{
    floorStart_ = r_;
    floorTail_.clear();
    for (const QString& flat : floor.Flats) {
        // Each flat overwrites the one before, so after the walk this holds the last premises
        // written, which ReadBasePremises uses as its fallback.
        p_.CurrentPremises = flat;
        Premises(floor, flat);
    }
    totalTail_ +=
        Term(Subtotal(QStringLiteral("Итого по этажу ") + floor.Title, floorStart_, floorTail_));
}

// Must run after the last floor, when totalTail_ names every subtotal row. The advance leaves one
// empty row above the total; the sum includes that row, which adds nothing.
void LayoutTable::WriteTotal()
{
    run_.Advance(r_, layout_.Threshold);
    run_.WriteText(r_, 5, QStringLiteral("ИТОГО:"));
    layout_.WriteSums(run_, Sum(layout_.FirstRow, r_ - 1) + totalTail_, r_);
}

QString LayoutTable::Sum(int first, int last) const
{
    return QStringLiteral("=SUM(%1%2:%1%3)").arg(layout_.Base).arg(first).arg(last);
}

// Writes the rooms of one flat with a subtotal after each run of equal letters, then the subtotal
// of the flat. premisesTail_ lives for one flat, floorTail_ for one floor and totalTail_ for the
// whole table, which is why a term is added to each level that encloses it.
void LayoutTable::Premises(FloorRooms& floor, const QString& flat)
{
    premisesStart_ = letterStart_ = r_;
    premisesTail_.clear();
    QString previous;
    QString current;
    auto letterSubtotal = [&](const QString& letter) {
        // The tail is empty because a letter's range holds room rows only, with no subtotal inside
        // it.
        const QString term =
            Term(Subtotal(QStringLiteral("Итого по лит.") + letter, letterStart_, QString()));
        premisesTail_ += term;
        floorTail_ += term;
        totalTail_ += term;
    };
    ForEachFlatRoom(run_.Env(), floor, flat, [&](engine::Recordset& rs) {
        current = Text(rs, "letter");
        // The break is found by comparing neighbouring rooms, so a letter that returns after
        // another one gets a second subtotal. For letters А, А, Б the subtotal of А is written
        // before the first room of Б.
        if (!previous.isEmpty() && previous != current) {
            letterSubtotal(previous);
            // Subtotal has already advanced r_, so the next letter starts below the row just
            // written and its sum cannot include it.
            letterStart_ = r_;
            previous = current;
        } else if (previous.isEmpty()) {
            previous = current;
        }
        layout_.WriteRoom(run_, p_, rs, r_, floor.Title);
        run_.Advance(r_, layout_.Threshold);
        return run_.RowStep();
    });
    // The change test closes a letter only when the next one begins, so the last letter is closed
    // here. With no room walked, current is still empty and there is no letter to close.
    if (!current.isEmpty())
        letterSubtotal(current);
    const QString term =
        Term(Subtotal(QStringLiteral("Итого по пом.") + flat, premisesStart_, premisesTail_));
    // The flat's own row goes to the floor and the total but not to premisesTail_, since a sum
    // must not subtract its own cell.
    floorTail_ += term;
    totalTail_ += term;
}

// Writes one subtotal in the current row and moves on. The caller gets the row written, not the
// new r_, because it builds the correction term from it.
int LayoutTable::Subtotal(const QString& label, int start, const QString& tail)
{
    const int row = r_;
    run_.WriteText(row, 5, label);
    // A premises of uncounted rooms only would sum its own cell: zeros instead.
    if (start >= row)
        layout_.WriteZeros(run_, row);
    else
        layout_.WriteSums(run_, Sum(start, row - 1) + tail, row);
    run_.Advance(r_, layout_.Threshold);
    return row;
}

// Reads the header once, so the blocks and the named cells of a run all use the same date text and
// address.
PassportRun StartPassportRun(ReportEnvironment& env)
{
    PassportRun p;
    p.Header = ReadPassportHeader(env, true);
    p.DateText = InventoryDateText(p.Header.InventoryDate);
    p.Address = AddressText(p.Header);
    return p;
}

// Gives the column of the main area and, right beside it, that of the auxiliary area. The position
// in the list decides the columns: "Складское" at index 2 gives 13 and 14, and the last entry
// gives 35 and 36, just before the cold column 37. Reordering the list would move areas under
// other headings.
std::pair<int, int> PurposeColumns(const QString& kvtype)
{
    static const char16_t* const purposes[] = {
        u"Торговое",
        u"Производственное",
        u"Складское",
        u"Бытовое",
        u"Транспортное",
        u"Административное",
        u"Общественное питание",
        u"Учебно-воспитательное",
        u"Научно-исследовательское",
        u"Лечебно-оздоровительное",
        u"Физкультурно-спортивное",
        u"Культурно-зрелищное",
        u"Объекты связи",
        u"Прочих",
    };
    // The pair 7 and 8 takes any purpose that the list does not name, an empty one included.
    int first = 7;
    for (int i = 0; i < static_cast<int>(std::size(purposes)); ++i)
        if (kvtype == QString::fromUtf16(purposes[i]))
            first = 9 + 2 * i;
    return {first, first + 1};
}

// Letters count from 1 with no zero digit, hence the column - 1 in both steps. For 38 the rest is
// 11, "L", and 37 / 26 leaves 1, "A", which gives "AL"; 26 gives "Z". A column below 1 gives an
// empty text.
QString ColumnLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

// Takes the formula of column F and repeats it for the other summed columns: "=SUM(F10:F12)-F13"
// becomes "=SUM(G10:G12)-G13" in column 7. Replacing plain text works because "F" occurs in these
// formulas only as the column, so a function name with an F must not enter them.
void WritePurposeSubtotals(CalcRun& run, const QString& formula, int row)
{
    for (int column = 6; column <= kSelfBuiltColumn; ++column) {
        if (column == kHeightColumn)
            continue;
        const QString letters = ColumnLetters(column);
        run.WriteFormula(letters + QString::number(row),
                         column == 6 ? formula
                                     : common::ReplaceAll(formula, QStringLiteral("F"), letters));
    }
}

bool FillPurposeExplication(CalcRun& run, PassportRun& p, int sheet, bool countFloors)
{
    run.StartBlock(QStringLiteral("Заполнение экспликации..."));
    // The letter and the document name are set before anything can fail, so a run that breaks off
    // is kept under the name of its own passport.
    p.Letter = PassportLetter(run.Env());
    run.SetDocumentName(PassportFileName(run.Env(), p.Letter));
    if (!run.SelectSheet(sheet))
        return false;
    LayoutTable table(run, p, PurposeLayout());
    const bool walked = WalkFloors(
        run, p.Letter, QStringLiteral("Заполнение экспликации "),
        [&](const QString&, const QString& title) {
            // Counts the floor as it is announced by the walk. Only one caller per run should ask
            // for this, because the counters are increased and not reset here.
            if (countFloors)
                ++(IsUndergroundTitle(title) ? p.BelowGroundFloors : p.AboveGroundFloors);
        },
        [&](FloorRooms& floor) { table.WriteFloor(floor); });
    // After a broken walk no total is written, so an unfinished table does not end in a figure
    // that looks complete.
    if (!walked)
        return false;
    run.Guarded(FillErrorText(), [&] { table.WriteTotal(); });
    return !run.ShouldEnd();
}

// Lists the structure with the passport's letter and those that name it as their parent, then the
// totals of built-up area and volume. With keepMain the building's own data goes to p.Main for the
// later blocks; keepLetter has an effect only together with it.
bool FillAreaCalculations(CalcRun& run, PassportRun& p, int sheet, int firstRow, int threshold,
                          bool keepLetter, bool keepMain)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(stage::AreaCalculations());
    if (!run.SelectSheet(sheet))
        return false;
    engine::RecordsetPtr queried =
        run.Query(QStringLiteral("object_99"), StructureFilter(), StructureOrder());
    if (run.ShouldEnd() || !queried)
        return false;
    // The records stay in p because FillImprovements walks them again. The plain pointer taken
    // next is valid until p.Structures is replaced.
    p.Structures = std::move(queried);
    engine::Recordset* const rs = p.Structures.get();
    if (rs->RecordCount() == 0)
        return true;
    const project::TDinLetterRec order = env.BuildLetterOrder(*rs, env.FloorLettersList());
    env.SetGauge(static_cast<int>(order.size()), 0);
    env.ShowGauge(true);
    run.Guarded(FillErrorText(), [&] {
        int r = firstRow;
        double builtUp = 0;
        double volume = 0;
        for (const project::LETTERREC& entry : order) {
            // The order holds record numbers, so the recordset must be moved before any field is
            // read.
            rs->MoveTo(entry.Number);
            if (!Listed(*rs))
                continue;
            const QString letter = Text(*rs, "letter");
            if (letter != p.Letter && Text(*rs, "parent_letter") != p.Letter)
                continue;
            const QString vol = Text(*rs, "volume");
            run.WriteText(r, 2, letter);
            run.WriteText(r, 4, Text(*rs, "obj_name"));
            run.WriteQuantity(r, 10, Text(*rs, "floor"));
            run.WriteText(r, 11, Text(*rs, "area_calc"));
            run.WriteQuantity(r, 18, Text(*rs, "area_user"));
            run.WriteQuantity(r, 20, Text(*rs, "height"));
            run.WriteQuantity(r, 22, vol);
            builtUp += NumberOrZero(Text(*rs, "area_calc2"));
            // A volume that is no number is still shown as typed in its cell but adds 0 here.
            volume += NumberOrZero(vol);
            if (keepMain && entry.Letter == p.Letter) {
                p.Main.Name = Text(*rs, "obj_name");
                p.Main.YearBuilt = Text(*rs, "field1");
                p.Main.Wear = Text(*rs, "field2");
                p.Main.Purpose = Text(*rs, "field3");
                p.Main.ActualUse = Text(*rs, "field4");
                if (keepLetter)
                    p.Main.Letter = letter;
            }
            run.Advance(r, threshold);
            // Stopping leaves the loop only, so the totals below are still written for the rows
            // filled so far.
            if (!run.RowStep())
                break;
        }
        // Set after the loop: if a row raises an error, the earlier value stays. FillCostSheets
        // writes this sum.
        p.VolumeSum = volume;
        // The counter already stands on the free row after the last structure, so this second
        // advance leaves an empty line above the totals.
        run.Advance(r, threshold);
        run.WriteText(r, 11, QStringLiteral("Застроенная площадь:"));
        run.WriteNumber(r, 18, builtUp);
        run.WriteNumber(r, 22, volume);
    });
    return !run.ShouldEnd();
}

namespace {

const QString kGeneralText = QStringLiteral("Заполнение общих сведений...");

// The first listed structure that carries the passport's letter: the recordset is moved to it.
// False when none does or "Стоп" ended the walk.
bool FindLetterStructure(CalcRun& run, PassportRun& p, engine::Recordset& rs)
{
    ReportEnvironment& env = run.Env();
    const project::TDinLetterRec order = env.BuildLetterOrder(rs, env.FloorLettersList());
    env.SetGauge(static_cast<int>(order.size()), 0);
    env.ShowGauge(true);
    for (const project::LETTERREC& entry : order) {
        // On success the recordset is left on this record, and the callers read its fields from
        // there.
        rs.MoveTo(entry.Number);
        // A structure kept out of the passport does not describe the building either.
        if (entry.Letter == p.Letter && Listed(rs))
            return true;
        if (!run.RowStep())
            return false;
    }
    return false;
}

} // namespace

// Letter and name come from a fresh query, the rest from p, so the room table must have counted
// the floors and the area calculations must have kept the main building. Without a site plan floor
// the block is skipped and counts as done.
bool FillGeneralInformationBuilding(CalcRun& run, PassportRun& p)
{
    run.StartBlock(kGeneralText);
    if (run.SitePlanFloor().isEmpty())
        return true;
    if (!run.SelectSheet(1))
        return false;
    engine::RecordsetPtr queried =
        run.Query(QStringLiteral("object_99"), StructureFilter(), StructureOrder());
    if (run.ShouldEnd() || !queried)
        return false;
    // Replaces the structures of an earlier block and frees that recordset, so no pointer to it
    // may be held across this call.
    p.Structures = std::move(queried);
    engine::Recordset* const rs = p.Structures.get();
    if (rs->RecordCount() == 0)
        return true;
    run.Guarded(FillErrorText(), [&] {
        // Leaves the guarded section only. A letter without a structure thus keeps the template's
        // row and still counts as success, whereas "Стоп" shows in the final check.
        if (!FindLetterStructure(run, p, *rs))
            return;
        run.WriteText(4, 2, Text(*rs, "letter"));
        run.WriteText(4, 5, Text(*rs, "obj_name"));
        run.WriteText(4, 13, p.Main.Purpose);
        run.WriteText(4, 19, p.Main.ActualUse);
        run.WriteText(4, 25, p.Main.YearBuilt);
        run.WriteNumber(4, 28, p.AboveGroundFloors);
        run.WriteNumber(4, 31, p.BelowGroundFloors);
        run.WriteText(4, 34, p.Main.Wear + QStringLiteral(" %"));
    });
    return !run.ShouldEnd();
}

// Needs no query: all values come from p, so FillAreaCalculations must have run with both keepMain
// and keepLetter for the letter and the building's data to be there.
bool FillGeneralInformationCost(CalcRun& run, PassportRun& p)
{
    run.StartBlock(kGeneralText);
    if (!run.SelectSheet(1))
        return false;
    run.Guarded(FillErrorText(), [&] {
        run.WriteText(11, 2, p.Main.Letter);
        run.WriteText(11, 8, p.Main.Name);
        run.WriteText(11, 12, p.Main.Purpose);
        run.WriteText(11, 15, p.Main.ActualUse);
        run.WriteNumber(11, 18, p.AboveGroundFloors);
        run.WriteNumber(11, 20, p.BelowGroundFloors);
        run.WriteText(11, 22, p.Main.YearBuilt);
    });
    return !run.ShouldEnd();
}

namespace {

// The description of the floor the passport is made for (not floor 1's whatever the letter).
QString BaseFloorSection(ReportEnvironment& env)
{
    // An empty result tells the callers that no floor is known, and they then skip the project
    // file.
    const QString floor = PassportFloor(env);
    return floor.isEmpty() ? QString() : QStringLiteral("LAYER_") + floor;
}

} // namespace

// The present value is passed as the default, so a missing key keeps the last flat of the room
// table. Call it after that table, which would otherwise overwrite the result.
void ReadBasePremises(ReportEnvironment& env, PassportRun& p)
{
    const QString layer = BaseFloorSection(env);
    if (!layer.isEmpty())
        p.CurrentPremises = DatValue(env, layer, QStringLiteral("Kvartira"), p.CurrentPremises);
}

bool FillGeneralInformationPremises(CalcRun& run, PassportRun& p)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(kGeneralText);
    if (run.SitePlanFloor().isEmpty())
        return true;
    if (!run.SelectSheet(1))
        return false;
    // Held locally, unlike in the building's block, so p.Structures keeps the records that
    // FillAreaCalculations left there.
    engine::RecordsetPtr rs =
        run.Query(QStringLiteral("object_99"), StructureFilter(), StructureOrder());
    if (run.ShouldEnd() || !rs)
        return false;
    const QString layer = BaseFloorSection(env);
    auto key = [&](const char* name) {
        return layer.isEmpty() ? QString() : DatValue(env, layer, QString::fromLatin1(name));
    };
    // The year built of the base floor: no default, a letter is no year.
    const QString built = key("Postroen");
    // Must precede the second section below, which writes p.CurrentPremises.
    ReadBasePremises(env, p);
    const QString floorName = key("Etazh");
    const QString floors = key("Etazhei");
    if (rs->RecordCount() > 0) {
        // The cells of the name, purpose, storeys and wear keep what the template holds: the
        // base floor's description has none of them.
        run.Guarded(FillErrorText(), [&] {
            if (!FindLetterStructure(run, p, *rs))
                return;
            run.WriteText(4, 2, Text(*rs, "letter"));
            // An empty text clears whatever the template holds in this cell.
            run.WriteText(4, 19, QString());
            run.WriteText(4, 25, built);
            run.WriteQuantity(4, 28, floors);
        });
        if (run.ShouldEnd())
            return false;
    }
    // A section of its own, so these cells are filled even when no structure carries the letter.
    run.Guarded(FillErrorText(), [&] {
        run.WriteText(9, 18, p.CurrentPremises);
        run.WriteText(10, 18, p.Letter);
        run.WriteText(11, 18, floorName);
        run.WriteText(12, 18, p.Header.InvObjName);
        run.WriteText(13, 18, p.Main.Purpose);
        run.WriteText(14, 18, p.Main.ActualUse);
        run.WriteNumber(15, 18, p.RoomArea);
        run.WriteNumber(16, 18, p.RoomSelfBuilt);
    });
    return !run.ShouldEnd();
}

// Fills two sheets in turn. Writes go to the current sheet, so each section must follow its own
// SelectSheet, and the second sheet is not begun after an error or "Стоп" in the first.
bool FillCostSheets(CalcRun& run, PassportRun& p)
{
    run.StartBlock(QStringLiteral("Заполнение исчисления стоимости..."));
    if (!run.SelectSheet(2))
        return false;
    if (!run.Guarded(FillErrorText(), [&] {
            run.WriteText(3, 3, p.Main.Letter);
            run.WriteText(3, 7, p.Main.YearBuilt);
            run.WriteNumber(3, 11, p.AboveGroundFloors);
        }))
        return false;
    if (run.ShouldEnd() || !run.SelectSheet(3))
        return false;
    run.Guarded(FillErrorText(), [&] {
        run.WriteText(5, 2, p.Main.Letter);
        run.WriteText(5, 4, p.Main.Name);
        run.WriteNumber(5, 19, p.VolumeSum);
        run.WriteText(5, 21, p.Main.Wear);
    });
    return !run.ShouldEnd();
}

// Empty values are ignored. "2" and "3" give their sum 5, while "2" and "да" give "2; да", because
// one text among them rules out a sum.
QString JoinedAmenityValues(const QStringList& values)
{
    QStringList given;
    bool numbers = true;
    double sum = 0;
    for (const QString& v : values) {
        if (v.isEmpty())
            continue;
        given << v;
        const std::optional<double> x = ReadNumber(v);
        numbers = numbers && x.has_value();
        sum += x.value_or(0);
    }
    // A single value is returned as typed, without a detour through a number that could change its
    // form; no value at all gives an empty text.
    if (given.size() <= 1)
        return given.value(0);
    return numbers ? common::FloatToStr(sum) : given.join(QStringLiteral("; "));
}

bool FillImprovementsSheet(CalcRun& run, PassportRun& p, int sheet)
{
    // Each entry names a column and the fields that feed it; column 7 gathers four of them. The
    // flag on column 13 keeps its content as text even when it reads as a number.
    static const std::vector<ImprovementCell> columns = {
        {2, {"vodopr"}}, {3, {"vodopr2"}}, {4, {"kanal"}},
        {5, {"kanal2"}}, {6, {"otopl"}},   {7, {"otopl2", "otopl3", "otopl4", "otopl5"}},
        {8, {"gor"}},    {9, {"gor2"}},    {10, {"gaz"}},
        {11, {"gaz2"}},  {12, {"elektr"}}, {13, {"other"}, true},
    };
    return FillImprovements(run, p, sheet, 6, kSitePlanThreshold, columns);
}

bool FillImprovements(CalcRun& run, PassportRun& p, int sheet, int firstRow, int threshold,
                      const std::vector<ImprovementCell>& columns)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение благоустройства..."));
    if (!run.SelectSheet(sheet))
        return false;
    // Depends on an earlier block having stored the structures. Without them the sheet stays as
    // the template has it, and the run goes on.
    engine::Recordset* rs = p.Structures.get();
    if (!rs || rs->RecordCount() < 1)
        return true;
    rs->MoveFirst();
    const project::TDinLetterRec order = env.BuildLetterOrder(*rs, env.FloorLettersList());
    env.SetGauge(static_cast<int>(order.size()), 0);
    env.ShowGauge(true);
    int r = firstRow;
    run.Guarded(FillErrorText(), [&] {
        for (const project::LETTERREC& entry : order) {
            rs->MoveTo(entry.Number);
            if (!Listed(*rs))
                continue;
            // Marks whether row r holds anything. A structure without values takes no row, so the
            // table has no gaps.
            bool written = false;
            // The inner catch limits a failure to one structure; the outer guarded section would
            // end the whole block. If the failure comes after some cells were written, the row
            // still gets its letter and the next structure starts below it.
            try {
                if (engine::RecordsetPtr amenity = AmenityRecord(env, Text(*rs, "id_"))) {
                    for (const ImprovementCell& cell : columns) {
                        QStringList values;
                        for (const char* field : cell.Fields)
                            values << Text(*amenity, field);
                        // Fields that share a cell are summed or joined: none of them is lost.
                        const QString value = JoinedAmenityValues(values);
                        if (value.isEmpty())
                            continue;
                        if (cell.Text)
                            run.WriteText(r, cell.Column, value);
                        else
                            run.WriteQuantity(r, cell.Column, value);
                        written = true;
                    }
                }
            } catch (const std::exception&) {
                // A structure without readable utilities keeps what was written.
            }
            if (written) {
                run.WriteText(r, 1, Text(*rs, "letter"));
                run.Advance(r, threshold);
            }
            if (!run.RowStep())
                break;
        }
    });
    return !run.ShouldEnd();
}

// The position of a name in the list is the case number in the switch, so both must be changed
// together. An unknown name gives an empty text.
QString NamedCellValue(const PassportRun& p, const QString& name)
{
    const PassportHeader& h = p.Header;
    static const QHash<QString, int> index = [] {
        QHash<QString, int> m;
        const char* const names[] = {
            "ПРОЕКТН_ОРГАН", "ОБЪЕКТ",       "СУБЪЕКТ",   "ОКРУГ",    "ГОРОД",
            "РАЙОН",         "УЛИЦА",        "ДОМ",       "СТРОЕНИЕ", "МЕСТОПОЛОЖЕНИЕ",
            "СОСТАВЛЕН",     "РУКОВОДИТЕЛЬ", "ИНВ_НОМЕР", "АДРЕС",    "СОСТАВЛЕН3",
            "ПОДГОТОВИЛ3",   "ПРОВЕРИЛ3",    "ЛИТЕРА",    "КВАРТИРА"};
        for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
            m.insert(QString::fromUtf8(names[i]), i);
        return m;
    }();
    // The copies on further sheets end in a digit: "ПРОЕКТН_ОРГАН1" is "ПРОЕКТН_ОРГАН".
    QString base = name;
    // The full name is tried first because some listed names end in a digit themselves:
    // "СОСТАВЛЕН3" has its own value, while "СОСТАВЛЕН2" is cut to "СОСТАВЛЕН".
    if (!index.contains(base))
        while (!base.isEmpty() && base.back().isDigit())
            base.chop(1);
    switch (index.value(base, -1)) {
    case 0:
        return h.ProektOrgan;
    case 1:
        return h.InvObjName;
    case 2:
        return h.Oblast;
    case 3:
        return h.Raion;
    case 4:
        return h.Gorod;
    case 5:
        return h.RaionGoroda;
    case 6:
        return h.Ulica;
    case 7:
        return h.Dom;
    case 8:
        return h.Stroenie;
    case 9:
        return h.InoyAdres;
    case 10:
        return QStringLiteral("Паспорт составлен по состоянию на ") + p.DateText;
    case 11:
        return h.Rukovoditel;
    case 12:
        return h.InvNo;
    case 13:
        return p.Address;
    case 14:
        return h.InventoryDate;
    case 15:
        return h.Podgotovil;
    case 16:
        return h.Proveril;
    case 17:
        return p.Letter;
    case 18:
        return p.CurrentPremises;
    default:
        return QString();
    }
}

// Values are taken from p at the time of the call, so it belongs after the blocks that settle the
// letter and the premises. A failed sheet lookup ends it, and the remaining sets are not written.
bool WriteNamedCellSets(CalcRun& run, const PassportRun& p, const std::vector<NamedCellSet>& sets)
{
    for (const NamedCellSet& set : sets) {
        std::vector<std::pair<QString, QString>> cells;
        for (const QString& name : set.Names)
            cells.emplace_back(name, NamedCellValue(p, name));
        if (!run.WriteNamedCells(set.Sheet, cells))
            return false;
    }
    return true;
}

QString PassportFileName(ReportEnvironment& env, const QString& letter)
{
    // The letter comes from the project's description: nothing in it may lead out of "ТД".
    QString safe = letter;
    // Replaces the characters that file names may not hold, and control characters: "А/Б" becomes
    // "А_Б".
    for (QChar& c : safe)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    safe.replace(QStringLiteral(".."), QStringLiteral("__"));
    return common::FileTitle(env.ReportTemplate(), true) + QLatin1Char(' ') + safe +
           QStringLiteral(".xls");
}

// Builds the name by the same function as SetDocumentName received, so the same letter gives the
// finished and the unfinished document one base name.
void SavePassportDocument(CalcRun& run, const QString& letter)
{
    run.SaveStep(PassportFileName(run.Env(), letter));
}

} // namespace reports
