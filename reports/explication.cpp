/*
 * Builds a spreadsheet table of rooms with nested subtotals. WalkFloors goes over the floors of
 * one building letter, queries and orders their rooms and hands each floor to a callback; there
 * SubtotalTable writes it flat by flat through ForEachFlatRoom and WriteRoomRow. The table keeps
 * one row counter and three lists of subtotal cells, for flat, floor and report, which are
 * subtracted from the sums so that nothing is counted twice. FillExplicationReport joins the two,
 * and its order matters: the total needs the terms of all the floors, and the trimming needs the
 * total's row.
 */
#include "reports/explication.h"

#include "common/file_routines.h"
#include "common/text_routines.h"
#include "office/open_office.h"
#include "reports/passport_common.h"

namespace reports {
namespace {

const QString kRoomOrder = QStringLiteral("order by room_number");

struct RoomAreas {
    double Living = 0;
    double Auxiliary = 0;
    double Cold = 0;
};

// At most one of the three areas is set. A type outside these four leaves them all at 0, so such a
// room adds nothing to columns 7 to 10.
RoomAreas AreasByType(const QString& type, double area)
{
    RoomAreas a;
    if (type == QStringLiteral("Жилая") || type == QStringLiteral("Основная"))
        a.Living = area;
    else if (type == QStringLiteral("Подсобная"))
        a.Auxiliary = area;
    else if (type == QStringLiteral("Холодная"))
        a.Cold = area;
    return a;
}

// Removes the spare template rows under the total, so that five rows stay above "_END_". A
// template without the name keeps its rows.
void TrimToEnd(CalcRun& run, int totalRow)
{
    try {
        office::TOOCalcSheet& sheet = run.Sheet();
        const int end = sheet.CellByName(QStringLiteral("_END_")).GetRangeAddress().StartRow + 1;
        // With the total in row 14 and "_END_" in row 50, start is 30 and 15 rows are removed
        // there: "_END_" moves up to row 35 and rows 30 to 34 stay. Rows above 30 are not touched.
        const int start = std::max(totalRow + 1, 30);
        for (int n = end - start - 5; n >= 1; --n)
            sheet.Cells(start, 1).RemoveRange(office::kCellDeleteRows);
    } catch (const std::exception&) {
    }
}

} // namespace

// WriteRoomRow does not use this default and writes the field itself, so the flat column of a room
// without a flat stays empty.
QString RoomFlat(const engine::Recordset& rs)
{
    const QString flat = FieldText(rs, QStringLiteral("flat"));
    return flat.isEmpty() ? QStringLiteral("1") : flat;
}

// Goes over the whole floor for each flat and filters, so a flat whose rooms are scattered in the
// order still comes out as one block.
void ForEachFlatRoom(ReportEnvironment& env, FloorRooms& floor, const QString& flat,
                     const std::function<bool(engine::Recordset&)>& fn)
{
    engine::Recordset& rs = *floor.Rooms;
    for (const project::LETTERREC& entry : floor.Order) {
        rs.MoveTo(entry.Number);
        const QString type =
            env.DictValue(FieldText(rs, QStringLiteral("square_type")), QStringLiteral("roomtype"));
        // The flat list is made without letter case: the rooms are matched the same way, so
        // that none of them is lost.
        if (type == UncountedRoomType() || RoomFlat(rs).compare(flat, Qt::CaseInsensitive) != 0)
            continue;
        if (!fn(rs))
            return;
    }
}

void WriteRoomRow(CalcRun& run, int r, const engine::Recordset& rs, const QString& floorTitle,
                  bool withPlace)
{
    ReportEnvironment& env = run.Env();
    const QString area = FieldText(rs, QStringLiteral("area_user"));
    const QString height = FieldText(rs, QStringLiteral("height"));
    run.WriteText(r, 1, withPlace ? FieldText(rs, QStringLiteral("letter")) : QString());
    run.WriteText(r, 2, withPlace ? floorTitle : QString());
    run.WriteText(r, 3, withPlace ? FieldText(rs, QStringLiteral("flat")) : QString());
    run.WriteText(r, 4, common::StripLeadingZeros(FieldText(rs, QStringLiteral("room_number"))));
    run.WriteText(r, 5, env.DictValue(FieldText(rs, QStringLiteral("room_name")),
                                      QStringLiteral("roomname")));
    run.WriteText(r, 13, FieldText(rs, QStringLiteral("area_calc")));
    run.WriteQuantity(r, 11, height);
    run.WriteQuantity(r, 6, area);

    const QString type =
        env.DictValue(FieldText(rs, QStringLiteral("square_type")), QStringLiteral("roomtype"));
    const RoomAreas a = AreasByType(type, NumberOrZero(area));
    const double selfBuilt = NumberOrZero(FieldText(rs, QStringLiteral("selfbuilding")));
    // A "Жилая" room of 12.5 gets 12.5 in columns 7 and 8 and leaves 9 and 10 untouched. A cold
    // area goes to column 10 without entering column 7.
    const std::pair<int, double> values[] = {
        {7, a.Living + a.Auxiliary}, {8, a.Living}, {9, a.Auxiliary}, {10, a.Cold}, {12, selfBuilt}};
    for (const auto& [col, value] : values)
        if (value > 0)
            run.WriteNumber(r, col, value);
}

bool WalkFloors(CalcRun& run, const QString& letter, const QString& stagePrefix,
                const std::function<void(const QString&, const QString&)>& onFloor,
                const std::function<void(FloorRooms&)>& writeFloor)
{
    ReportEnvironment& env = run.Env();
    for (const QString& caption : env.FloorCaptions()) {
        const QString suffix = env.FloorSuffix(caption);
        if (suffix.isEmpty() || IsSkippedFloor(suffix) || FloorLitera(env, suffix) != letter)
            continue;
        FloorRooms floor;
        floor.Caption = caption;
        floor.Suffix = suffix;
        floor.Title = FloorTitle(FloorEtazh(env, suffix));
        if (onFloor)
            onFloor(suffix, floor.Title);
        // A failed query gives null after run has recorded the error, and the walk ends. A floor
        // with no rooms is merely passed over, though onFloor has already seen it.
        floor.Rooms = run.Query(QStringLiteral("room_") + suffix, QString(), kRoomOrder);
        if (run.ShouldEnd() || !floor.Rooms)
            return false;
        if (floor.Rooms->RecordCount() == 0)
            continue;
        floor.Order = env.BuildRoomOrder(*floor.Rooms);
        // The uncounted rooms are included here, so a flat that has no others is still listed and
        // gets its subtotal row, with zeros.
        for (const project::LETTERREC& entry : floor.Order) {
            floor.Rooms->MoveTo(entry.Number);
            const QString flat = RoomFlat(*floor.Rooms);
            if (!floor.Flats.contains(flat, Qt::CaseInsensitive))
                floor.Flats << flat;
        }
        env.SetPanelInfo(stagePrefix + caption + QStringLiteral(" ..."));
        env.SetGauge(static_cast<int>(floor.Order.size()), 0);
        env.ShowGauge(true);
        run.Guarded(FillErrorText(), [&] { writeFloor(floor); });
        if (run.ShouldEnd())
            return false;
    }
    return true;
}

QString SumFormula(const QString& column, int first, int last, const QString& tail)
{
    // The formula is made for column F and its letter is then replaced: for G, rows 8 to 10 and
    // the tail "-F10" it gives "=SUM(G8:G10)-G10". So the tail has to name its cells in column F
    // whatever column is asked for.
    const QString f = QStringLiteral("=SUM(F%1:F%2)").arg(first).arg(last) + tail;
    return column == QLatin1String("F") ? f : common::ReplaceAll(f, QStringLiteral("F"), column);
}

const QStringList& SumColumns()
{
    static const QStringList columns = {QStringLiteral("F"), QStringLiteral("G"),
                                        QStringLiteral("H"), QStringLiteral("I"),
                                        QStringLiteral("J"), QStringLiteral("L")};
    return columns;
}

SubtotalTable::SubtotalTable(CalcRun& run, int firstRow, int threshold)
    : run_(run), firstRow_(firstRow), threshold_(threshold), r_(firstRow)
{
}

// Sums the rows from start to the one above the current row and subtracts the subtotals named in
// tail. The returned row number is what the callers turn into a term for the enclosing sums.
int SubtotalTable::SubtotalRow(const QString& label, int start, const QString& tail)
{
    const int row = r_;
    run_.WriteText(row, 5, label);
    for (const QString& column : SumColumns()) {
        const QString address = column + QString::number(row);
        // A group that wrote no row (a flat of uncounted rooms only) would sum its own cell:
        // it gets zeros instead.
        if (start >= row)
            run_.Sheet().CellByName(address).SetValue(0);
        else
            run_.WriteFormula(address, SumFormula(column, start, row - 1, tail));
    }
    subtotalRows_.push_back(row);
    run_.Advance(r_, threshold_);
    return row;
}

void SubtotalTable::FlatBlock(FloorRooms& floor, const QString& flat)
{
    flatStart_ = letterStart_ = r_;
    flatTail_.clear();
    QString previous;
    QString current;
    // A letter's subtotal lies inside the flat, the floor and the report, so its term goes into
    // all three tails.
    auto letterSubtotal = [&](const QString& letter) {
        const QString term = QStringLiteral("-F%1").arg(
            SubtotalRow(QStringLiteral("Итого по лит.") + letter, letterStart_, QString()));
        flatTail_ += term;
        floorTail_ += term;
        reportTail_ += term;
    };
    ForEachFlatRoom(run_.Env(), floor, flat, [&](engine::Recordset& rs) {
        current = FieldText(rs, QStringLiteral("letter"));
        // The subtotal of the finished letter has to come before the new room is written, and
        // letterStart_ is taken after it so that the next sum begins below that row.
        if (!previous.isEmpty() && previous != current) {
            letterSubtotal(previous);
            letterStart_ = r_;
            previous = current;
        } else if (previous.isEmpty()) {
            previous = current;
        }
        WriteRoomRow(run_, r_, rs, floor.Title);
        run_.Advance(r_, threshold_);
        return run_.RowStep();
    });
    if (!current.isEmpty())
        letterSubtotal(current);
    // The flat's own term goes to the floor and the report only: its sum ends above this row, so
    // flatTail_ does not need it.
    const QString term = QStringLiteral("-F%1").arg(
        SubtotalRow(QStringLiteral("Итого по пом.") + flat, flatStart_, flatTail_));
    floorTail_ += term;
    reportTail_ += term;
}

void SubtotalTable::WriteFloor(FloorRooms& floor)
{
    floorStart_ = r_;
    // reportTail_ is not cleared with it, as it gathers the terms of all floors for WriteTotal.
    floorTail_.clear();
    for (const QString& flat : floor.Flats)
        FlatBlock(floor, flat);
    reportTail_ += QStringLiteral("-F%1").arg(
        SubtotalRow(QStringLiteral("Итого по этажу ") + floor.Title, floorStart_, floorTail_));
}

// Example from row 8: rooms in 8 and 9, the letter in 10, the flat in 11 as =SUM(F8:F10)-F10, the
// floor in 12 as =SUM(F8:F11)-F10-F11. Row 13 stays empty and the total in 14 is
// =SUM(F8:F13)-F10-F11-F12, which leaves the two rooms.
void SubtotalTable::WriteTotal()
{
    run_.Advance(r_, threshold_);
    run_.WriteText(r_, 5, QStringLiteral("ИТОГО:"));
    for (const QString& column : SumColumns())
        run_.WriteFormula(column + QString::number(r_),
                          SumFormula(column, firstRow_, r_ - 1, reportTail_));
}

QString CheckSpreadsheet(office::TOpenOffice& document, int sheets)
{
    auto* calc = dynamic_cast<office::TOOCalc*>(&document);
    if (!calc || !document.Bridge().SupportsService(
                     document.Document(), QString::fromLatin1(office::kSpreadsheetDocumentService)))
        return QStringLiteral("Шаблон не является электронной таблицей.");
    const int count = calc->Sheets().Count();
    if (count < sheets)
        return QStringLiteral("В шаблоне листов: %1, нужно: %2.").arg(count).arg(sheets);
    return QString();
}

void FillExplicationReport(ReportEnvironment& env, office::TOpenOffice& document,
                           common::TMessages& messages)
{
    auto* calc = dynamic_cast<office::TOOCalc*>(&document);
    // CalcRun needs a TOOCalc, so this failure is put into messages directly.
    if (!calc) {
        messages[2] = SheetErrorText();
        messages[3] = CheckSpreadsheet(document, 1);
        return;
    }
    CalcRun run(env, *calc, messages);
    run.StartRun(QStringLiteral("Формирование отчета..."));
    if (run.SelectSheet(0)) {
        const QString letter = FloorLitera(env, env.FloorSuffix(QString()));
        run.SetDocumentName(common::FileTitle(env.ReportTemplate(), true) + QLatin1Char(' ') +
                            letter + QStringLiteral(".xls"));
        SubtotalTable table(run, 8, kExplicationThreshold);
        const bool walked =
            WalkFloors(run, letter, QStringLiteral("Заполнение "), {},
                       [&](FloorRooms& floor) { table.WriteFloor(floor); });
        // Only a complete table is trimmed and saved under the report's name. After an error or a
        // stop it is EndRun that stores what was filled, as an unfinished copy.
        if (walked && run.Guarded(FillErrorText(), [&] { table.WriteTotal(); })) {
            TrimToEnd(run, table.Row());
            run.SaveStep(run.DocumentName());
        }
    }
    run.EndRun();
}

ReportFiller ExplicationReportFiller(ReportEnvironment& env)
{
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillExplicationReport(env, d, m); },
        [](office::TOpenOffice& d) { return CheckSpreadsheet(d, 1); }};
}

} // namespace reports
