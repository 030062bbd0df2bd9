/*
 * Feeds small hand-made lists of letters and rooms to the ordering and proposal functions and
 * compares the sequence, flags and proposed values with fixed expectations. L builds one input
 * record, and Letters flattens a result so that a whole order can be compared at once. No state is
 * shared: each test passes its own records, and the letter orders also take a text naming the
 * letters that go first. Number in an order entry is the one-based position of the input record,
 * which is how an entry is traced back to its source.
 */
#include "rooms/letter_order.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace rooms;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// With the defaults the record has neither parent nor class. The letter also goes into ObjName, so
// both fields always agree in these tests.
LetterSource L(const char* letter, const char* parent = "", const char* classId = "")
{
    LetterSource s;
    s.Letter = U(letter);
    s.ParentLetter = U(parent);
    s.ClassId = U(classId);
    s.ObjName = U(letter);
    return s;
}

QStringList Letters(const TDinLetterRec& order)
{
    QStringList list;
    for (const LETTERREC& e : order)
        list << e.Letter;
    return list;
}

TEST(LetterTables, Sizes)
{
    const QStringList& table = LetterOrderTable();
    // Fatal on purpose: at() must not be reached with an index beyond a shorter table.
    ASSERT_EQ(table.size(), 69);
    EXPECT_EQ(table.at(0), U("А"));
    EXPECT_EQ(table.at(1), QStringLiteral("A")); // Latin twin
    EXPECT_EQ(table.at(39), U("Я"));
    // The letters with the prefix 2 start right after Я and fill positions 40 to 67, 28 entries.
    EXPECT_EQ(table.at(40), U("2А"));
    EXPECT_EQ(table.at(67), U("2Я"));
    EXPECT_EQ(table.at(68), QStringLiteral(" "));
    EXPECT_EQ(NextLetterTable().size(), 56);
    ASSERT_EQ(RomanNumeralTable().size(), 201);
    // The index is the value minus one: position 3 is IV (4) and position 199 is CC (200). The
    // dash takes the extra last place.
    EXPECT_EQ(RomanNumeralTable().at(3), QStringLiteral("IV"));
    EXPECT_EQ(RomanNumeralTable().at(48), QStringLiteral("XLIX"));
    EXPECT_EQ(RomanNumeralTable().at(98), QStringLiteral("XCIX"));
    EXPECT_EQ(RomanNumeralTable().at(199), QStringLiteral("CC"));
    EXPECT_EQ(RomanNumeralTable().at(200), QStringLiteral("-"));
}

TEST(LetterOrder, OrderTextDecidesTheMainLetters)
{
    const std::vector<LetterSource> records = {L("А"),       L("а1", "А"), L("Б"),
                                               L("Б1", "Б"), L("мс", "А"), L("Г")};
    // The text puts Б before А although А comes first in the records. Each main letter is followed
    // by its own parts, and Г, which the text doesn't name, comes after both groups.
    const TDinLetterRec order = BuildLetterOrder(records, U("Б,А"));
    EXPECT_EQ(Letters(order), QStringList({U("Б"), U("Б1"), U("А"), U("мс"), U("а1"), U("Г")}));
    ASSERT_EQ(order.size(), 6u);
    EXPECT_TRUE(order[0].IsMain);
    EXPECT_TRUE(order[1].IsSub);
    EXPECT_TRUE(order[3].IsSub);   // мс: a suffix letter of А
    EXPECT_TRUE(order[4].IsOther); // а1: the lower-case form
    EXPECT_TRUE(order[5].IsTable);
    // Б is the third record, so its entry carries 3 although it now stands first.
    EXPECT_EQ(order[0].Number, 3);
    EXPECT_EQ(order[4].ParentLetter, U("А"));
}

TEST(LetterOrder, LatinTwinFollowsItsCyrillicLetter)
{
    // The Latin A comes before the Cyrillic А in the input, so keeping the input order would fail
    // here.
    const std::vector<LetterSource> records = {L("Б"), L("A"), L("А")};
    EXPECT_EQ(Letters(BuildLetterOrder(records, U("Б"))),
              QStringList({U("Б"), U("А"), QStringLiteral("A")}));
}

TEST(LetterOrder, RomanThenNumberedThenRest)
{
    std::vector<LetterSource> records = {L("IV"), L("12"), L("II"), L("№3"),  L("V"),   L("Д"),
                                         L("3"),  L("I"),  L("0"),  L("10а"), L("№ 12")};
    LetterSource land = L("*");
    // Put first in the input but expected last in the result, so its input position doesn't decide
    // its place.
    records.insert(records.begin(), land);
    const TDinLetterRec order = BuildLetterOrder(records, U("А"));
    // Д comes from the letter table. Roman numerals go by value, then the numbered letters: №3 and
    // 3 stand before 12 although 12 comes earlier in the input. Forms such as 10а and № 12, with a
    // blank after the sign, are not sorted among those numbers.
    EXPECT_EQ(Letters(order), QStringList({U("Д"), U("0"), U("I"), U("II"), U("IV"), U("V"),
                                           U("№3"), U("3"), U("12"), U("10а"), U("№ 12"), U("*")}));
    for (const LETTERREC& e : order) {
        if (e.Letter == U("№3") || e.Letter == U("12")) {
            EXPECT_TRUE(e.IsNumbered);
        }
        if (e.Letter == U("IV")) {
            // Roman numerals are sorted by value but still carry the flag of the rest, not
            // IsNumbered.
            EXPECT_TRUE(e.IsRest);
        }
        EXPECT_GT(e.Number, 0); // every entry leads back to its record
    }
}

TEST(LetterOrder, EveryRecordListedOnce)
{
    // XI starts like the table's Latin X, L like nothing; №2 has a parent letter.
    const std::vector<LetterSource> records = {L("А"), L("XI"), L("L"), L("№2", "А"), L("2")};
    const TDinLetterRec order = BuildLetterOrder(records, U("А"));
    // Equal sizes catch both a lost record and one listed twice by two passes.
    EXPECT_EQ(order.size(), records.size());
    EXPECT_EQ(Letters(order),
              QStringList({U("А"), U("№2"), QStringLiteral("XI"), QStringLiteral("L"), U("2")}));
}

TEST(LetterOrder, ClassOrderTakesTheRecordsAsTheyCome)
{
    // The records come ordered by classid; a main letter with a class takes its parts in
    // that order.
    const std::vector<LetterSource> records = {L("А", "", "01"), L("а2", "А", "02"),
                                               L("Г", "А", "03"), L("а1", "А", "04")};
    // The order text is empty, so А gets its place without being named. Without classes а2 would
    // follow a suffix letter; here it keeps its place ahead of Г.
    const TDinLetterRec order = BuildLetterOrder(records, QString());
    EXPECT_EQ(Letters(order), QStringList({U("А"), U("а2"), U("Г"), U("а1")}));
    EXPECT_TRUE(order[2].IsOther);
}

TEST(LetterOrder, EmptyInputAndOrderTextForms)
{
    EXPECT_TRUE(BuildLetterOrder({}, U("А")).empty());
    const std::vector<LetterSource> records = {L("В"), L("Б"), L("А")};
    // Both separators work, blanks around a letter are dropped, and neither the repeated в nor the
    // empty piece after the last comma adds an entry. А is not named and follows.
    EXPECT_EQ(Letters(BuildLetterOrder(records, U(" В | Б ,в,"))),
              QStringList({U("В"), U("Б"), U("А")}));
}

TEST(RoomOrder, ByFlatThenNumber)
{
    // The fields are letter, room number and flat, in that order.
    const std::vector<RoomSource> rooms = {
        {U("А"), QStringLiteral("000000003"), QStringLiteral("2")},
        {QString(), QStringLiteral("000000001"), QStringLiteral("10")},
        {U("Б"), QStringLiteral("000000001"), QStringLiteral("1")},
        {U("А"), QStringLiteral("000000001"), QStringLiteral("2")},
        {U("А"), QStringLiteral("3"), QString()},
        {U("А"), QString(), QStringLiteral("1")},
    };
    const TDinLetterRec order = BuildRoomOrder(rooms);
    std::vector<int> numbers;
    for (const LETTERREC& e : order)
        numbers.push_back(e.Number);
    // Flat decides first, then room number: records 6, 3 and 5 are in flat 1, records 4 and 1 in
    // flat 2, record 2 in flat 10. The letter Б of record 3 doesn't set it apart.
    EXPECT_EQ(numbers, (std::vector<int>{6, 3, 5, 4, 1, 2}));
    // A missing room number becomes eight zeros and a blank, which sorts before 000000001 because
    // a blank is lower than a digit.
    EXPECT_EQ(order[0].RoomNumber, QStringLiteral("00000000 "));
    // Record 5 has no flat and counts as flat 1. Padding to five digits keeps 10 after 2 in a text
    // comparison.
    EXPECT_EQ(order[2].Flat, QStringLiteral("00001"));
    EXPECT_EQ(order[5].Letter, U("А"));
    EXPECT_EQ(order[5].Flat, QStringLiteral("00010"));
    EXPECT_TRUE(BuildRoomOrder({}).empty());
}

TEST(NextLetter, ProposalFromTheMainStructures)
{
    NextLetterProposal p = ProposeNextLetter({{U("А"), QString()},
                                              {U("Б"), QString()},
                                              {U("№3"), QString()},
                                              {U("В"), U("Б")},
                                              {U("а1"), QString()}});
    // А and Б are taken, so В is next. The existing В has a parent and doesn't count, and №3 moves
    // the number on to 4.
    EXPECT_EQ(p.Letter, U("В"));
    EXPECT_EQ(p.Number, 4);
    p = ProposeNextLetter({});
    EXPECT_EQ(p.Letter, U("А"));
    EXPECT_EQ(p.Number, 1);
    p = ProposeNextLetter({{U("2Б1"), QString()}, {U("7"), QString()}});
    // The trailing 1 of 2Б1 is ignored, so the letter after 2Б is proposed.
    EXPECT_EQ(p.Letter, U("2В"));
    EXPECT_EQ(p.Number, 8);
    EXPECT_EQ(ProposeNextLetter({{U("Я"), QString()}}).Letter, U("2А"));
    // A letter outside the sequence leaves the proposal at its start.
    EXPECT_EQ(ProposeNextLetter({{U("Q"), QString()}}).Letter, U("А"));
}

} // namespace
