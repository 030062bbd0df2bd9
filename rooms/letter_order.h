#pragma once

// The order in which the reports and the structure panel list buildings, structures, land and
// rooms: main buildings by their letters with their parts, the other letters by the letter
// table, Roman-numbered structures, numbered structures, the rest; rooms by flat and number.

#include "project/services.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace engine {
class Recordset;
} // namespace engine

namespace rooms {

// One entry of an order (the project's ordering entry): the record at position Number
// (1-based) of the recordset that was read; rooms pad RoomNumber to 9 and Flat to 5 with "0".
using project::LETTERREC;
using project::TDinLetterRec;

// The letters of the table walk: А, Latin A, Б, В, Latin B … Я (each Latin look-alike right
// after its Cyrillic twin), then 2А … 2Я, then " ".
[[nodiscard]] const QStringList& LetterOrderTable();
// А … Я and 2А … 2Я, as the next-letter proposal counts.
[[nodiscard]] const QStringList& NextLetterTable();
// I … CC, then "-".
[[nodiscard]] const QStringList& RomanNumeralTable();

// What the letter order reads of one record of object_<n>.
struct LetterSource {
    QString Letter; // " " when empty, "*" for land
    QString ParentLetter;
    QString ObjName; // land_type for land
    QString Field8;
    QString ClassId;
};

// The order of the records (in source order) by the main letters of orderText ("|" or ","
// separated; empty means "А"). Each record is placed once, by the first pass that takes it.
[[nodiscard]] TDinLetterRec BuildLetterOrder(const std::vector<LetterSource>& records,
                                             const QString& orderText);
// Reads every record of the recordset from its first to its end (the recordset is left at its
// end) and orders them.
void BuildLetterOrder(engine::Recordset& recordset, const QString& orderText,
                      TDinLetterRec& entries, int& count);

// What the room order reads of one record of room_<n>.
struct RoomSource {
    QString Letter;
    QString RoomNumber;
    QString Flat;
};
// Rooms by flat, then by room number (both as padded text, case-insensitively sorted), records
// of equal flat and number in source order.
[[nodiscard]] TDinLetterRec BuildRoomOrder(const std::vector<RoomSource>& records);
void BuildRoomOrder(engine::Recordset& recordset, TDinLetterRec& entries, int& count);

// The next letter and number "лит?" proposes for structures listed in letter order: the last
// main letter (first character, or first two after a leading digit) and the last number
// (letters of digits, or "№" with digits) of the records without a parent letter.
struct NextLetterProposal {
    QString Letter;
    int Number = 1;
};
[[nodiscard]] NextLetterProposal
ProposeNextLetter(const std::vector<std::pair<QString, QString>>& lettersAndParents);

} // namespace rooms
