#pragma once

// The explication of rooms: the room rows, the walk over the floors of one building letter and
// the table with its letter, flat and floor subtotals. The floor explication report fills it on
// sheet 0 from row 8; the passports use the same rows and walk on their own sheets.
//
// Columns of the table (1-based): 1 letter, 2 floor title, 3 flat, 4 room number, 5 room name
// (and the labels of the subtotal rows), 6 area, 7 living + auxiliary, 8 living, 9 auxiliary,
// 10 cold, 11 height, 12 self-built area, 13 the area's formula text.

#include "reports/filler_frame.h"
#include "reports/report_filler.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

// The room type that is left out of every explication.
inline const QString& UncountedRoomType()
{
    static const QString text = QStringLiteral("-Не учитывается");
    return text;
}

// The table's rows grow past row 27: the template has its rows up to there.
inline constexpr int kExplicationThreshold = 27;

// The rooms of one floor of the letter, in the room order, with the flats they belong to.
struct FloorRooms {
    QString Caption;
    QString Suffix;
    QString Title;
    engine::RecordsetPtr Rooms;
    project::TDinLetterRec Order;
    // The distinct flats in room order ("1" for none; repeats compared without letter case).
    QStringList Flats;
};

// The flat of the current record, "1" for none.
[[nodiscard]] QString RoomFlat(const engine::Recordset& rs);
// The rooms of flat f in the floor's order, without the uncounted ones: fn is called with the
// recordset moved to each; it returns false to end the walk over the flat.
void ForEachFlatRoom(ReportEnvironment& env, FloorRooms& floor, const QString& flat,
                     const std::function<bool(engine::Recordset&)>& fn);

// One room at row r of the current sheet, in the order of writing 1, 2, 3, 4, 5, 13 as texts,
// the height 11 and the area 6 as quantities, then the areas by room type (7 to 10 and 12),
// each only when above 0. withPlace false writes columns 1 to 3 empty.
void WriteRoomRow(CalcRun& run, int r, const engine::Recordset& rs, const QString& floorTitle,
                  bool withPlace = true);

// The floor walk: the floor captions in order, without the site plan and the first print plan
// and the floors of other letters. onFloor sees every floor of the letter (its number and
// title) before its rooms are queried; writeFloor gets each floor that has rooms, inside a
// guarded section ("Ошибка заполнения данных."). False when an error or "Стоп" ended the walk.
bool WalkFloors(CalcRun& run, const QString& letter, const QString& stagePrefix,
                const std::function<void(const QString& suffix, const QString& title)>& onFloor,
                const std::function<void(FloorRooms& floor)>& writeFloor);

// "=SUM(<col><first>:<col><last>)" and the tail of "-<col><row>" terms.
[[nodiscard]] QString SumFormula(const QString& column, int first, int last, const QString& tail);

// The explication table with subtotals: a "Итого по лит." row after each run of rooms of one
// letter, "Итого по пом." after each flat and "Итого по этажу " after each floor, each summing
// its rows without the subtotal rows inside it; then one empty row and "ИТОГО:".
class SubtotalTable {
public:
    SubtotalTable(CalcRun& run, int firstRow, int threshold);

    // The flat blocks of one floor and its subtotal.
    void WriteFloor(FloorRooms& floor);
    // One empty row, then "ИТОГО:" over the whole table; the row counter stays on it.
    void WriteTotal();
    // The next row to write (the total row after WriteTotal).
    [[nodiscard]] int Row() const { return r_; }
    // The rows of the subtotals written, in order.
    [[nodiscard]] const std::vector<int>& SubtotalRows() const { return subtotalRows_; }

private:
    void FlatBlock(FloorRooms& floor, const QString& flat);
    // The label and the six sums at the current row; returns the row.
    int SubtotalRow(const QString& label, int start, const QString& tail);

    CalcRun& run_;
    int firstRow_;
    int threshold_;
    int r_;
    int floorStart_ = 0;
    int flatStart_ = 0;
    int letterStart_ = 0;
    QString reportTail_;
    QString floorTail_;
    QString flatTail_;
    std::vector<int> subtotalRows_;
};

// The columns of the sums, in the order they are written.
[[nodiscard]] const QStringList& SumColumns();

// The floor explication report ("7. Экспликация"): the filler and what it needs of a document.
void FillExplicationReport(ReportEnvironment& env, office::TOpenOffice& document,
                           common::TMessages& messages);
[[nodiscard]] ReportFiller ExplicationReportFiller(ReportEnvironment& env);

// A spreadsheet with at least that many sheets: the empty text, else what is missing.
[[nodiscard]] QString CheckSpreadsheet(office::TOpenOffice& document, int sheets);

} // namespace reports
