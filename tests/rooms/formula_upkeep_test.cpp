/*
 * Exercises the formula helpers as plain functions, with no window, map or database behind them.
 * Row texts go in as a map from row key to string, inside a CalcInput or FormulaEditInput, and the
 * changes come back as a map of writes or as an optional string for the caller to apply. A lookup
 * with value() gives an empty string both for an absent key and for one written empty, so where
 * that difference counts a test uses contains() or a default value. The expected strings also fix
 * the number of decimals, which differs by row.
 */
#include "rooms/formula_upkeep.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace rooms;

namespace {

// The Cyrillic literals are UTF-8 bytes; fromLatin1 would turn each byte into a character of its
// own.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(FormulaTokens, SeparatorsAreTokensOfTheirOwn)
{
    EXPECT_EQ(TokenizeFormula(QStringLiteral("(3.5+0.2)*4.1")),
              QStringList({"(", "3.5", "+", "0.2", ")", "*", "4.1"}));
    // The blanks come back as tokens too, so joining the list restores the formula exactly as it
    // was typed, while a function name such as sqrt stays whole.
    EXPECT_EQ(TokenizeFormula(QStringLiteral("sqrt(2) - 1/3")),
              QStringList({"sqrt", "(", "2", ")", " ", "-", " ", "1", "/", "3"}));
    EXPECT_TRUE(TokenizeFormula(QString()).isEmpty());
}

TEST(FormulaTokens, EditedDimensionReplacesEqualNumbers)
{
    const struct {
        const char* formula;
        const char* oldText;
        const char* newText;
        const char* result; // null: nothing replaced
    } cases[] = {
        {"3.5*4.1", "3.5", "3.55", "3.55*4.1"},
        {"3.5*3.5", "3.5", "3.6", "3.6*3.6"},
        {"3.50*4", "3.5", "3", "3*4"}, // 3.50 counts as 3.5
        {"(3.5+0.2)*4.1", "0.2", "0.25", "(3.5+0.25)*4.1"},
        {"3.5*4.1", "2", "3", nullptr},     // no such number
        {"3.5*4.1", "3.5", "3.5", nullptr}, // the same text
        {"3.5*4.1", "3,5", "3.6", nullptr}, // not a number text
        {"3.5*4.1", "3.5", "abc", nullptr},
        {"pi*2", "0", "1", nullptr}, // pi is no number that could match 0
        {"-2*3", "2", "4", "-4*3"},  // the minus is a separator
    };
    for (const auto& c : cases) {
        const std::optional<QString> r =
            ReplaceFormulaNumber(QString::fromLatin1(c.formula), QString::fromLatin1(c.oldText),
                                 QString::fromLatin1(c.newText));
        if (c.result) {
            // The assertion leaves the test when the optional is empty, which keeps the
            // dereference on the following line valid.
            ASSERT_TRUE(r) << c.formula;
            EXPECT_EQ(*r, QString::fromLatin1(c.result)) << c.formula;
        } else {
            EXPECT_FALSE(r) << c.formula << " " << c.oldText;
        }
    }
}

// A 6 by 4 region with its eight rows present. The measured area is slightly off 6*4 but gives the
// same 24.0 at one decimal.
CalcInput Structure(const char* name, const char* height, const char* formula, const char* floors)
{
    CalcInput in;
    in.Rows = {{"obj_name", U(name)},     {"height", U(height)},   {"area_user", QString()},
               {"area_calc", U(formula)}, {"volume", QString()},   {"area_calc2", QString()},
               {"floor", U(floors)},      {"perimeter", QString()}};
    in.GeometryClass = 1;
    in.Sides = std::make_pair(6.0, 4.0);
    in.MeasuredArea = QStringLiteral("24.0001");
    return in;
}

TEST(CalcByFormula, HouseOfTwoFloors)
{
    // The sides supply the formula 6*4, so the area is 24.0. Times height 3 that gives volume
    // 72.0, times 2 floors it gives 48.0, and the perimeter is 2*(6+4) = 20.00 with two decimals
    // instead of one.
    const CalcResult r = CalcStructureByFormula(Structure("Жилой дом", "3", "", "2"));
    EXPECT_TRUE(r.Message.isEmpty());
    EXPECT_EQ(r.Writes.value("area_calc"), QStringLiteral("6*4"));
    EXPECT_EQ(r.Writes.value("area_user"), QStringLiteral("24.0"));
    EXPECT_EQ(r.Writes.value("volume"), QStringLiteral("72.0"));
    EXPECT_EQ(r.Writes.value("perimeter"), QStringLiteral("20.00"));
    EXPECT_EQ(r.Writes.value("area_calc2"), QStringLiteral("48.0"));
    EXPECT_EQ(r.Writes.value("floor"), QStringLiteral("2"));
}

TEST(CalcByFormula, KindsOfStructures)
{
    struct Case {
        const char* name;
        const char* height;
        const char* volume;
        const char* calc2;
        const char* floor;
        const char* areaCalc;
        const char* areaUser;
        bool warned;
    };
    // The name alone selects the rule, since geometry and empty formula are the same throughout.
    // Paving gets an area but no formula, the attic a volume of 24*2 = 48.0, and the shed counts
    // as one floor when none is given, so its total is 24.0. The missing height brings a warning
    // just for the cellar and the shed, whose areas are still computed.
    const Case cases[] = {
        {"Мощение", "", "", "", "", "", "24.0", false},
        {"Крыльцо", "", "", "", "", "6*4", "24.0", false},
        {"Вентиляционная шахта", "", "", "", "", "6*4", "24.0", false},
        {"Мансарда", "2", "48.0", "", "", "6*4", "24.0", false},
        {"Погреб", "", "", "", "", "6*4", "24.0", true},
        {"Сарай", "", "", "24.0", "1", "6*4", "24.0", true},
    };
    for (const Case& c : cases) {
        const CalcResult r = CalcStructureByFormula(Structure(c.name, c.height, "", ""));
        EXPECT_EQ(r.Writes.value("volume"), U(c.volume)) << c.name;
        EXPECT_EQ(r.Writes.value("area_calc2"), U(c.calc2)) << c.name;
        EXPECT_EQ(r.Writes.value("floor"), U(c.floor)) << c.name;
        EXPECT_EQ(r.Writes.value("area_calc"), U(c.areaCalc)) << c.name;
        EXPECT_EQ(r.Writes.value("area_user"), U(c.areaUser)) << c.name;
        EXPECT_EQ(!r.Message.isEmpty(), c.warned) << c.name;
        if (c.warned) {
            EXPECT_EQ(r.Message, U("Отсутствует высота для полноты расчетов."));
        }
    }
}

TEST(CalcByFormula, LinesFencesAndGates)
{
    CalcInput fence;
    fence.Rows = {{"obj_name", U("Забор")},
                  {"height", QString()},
                  {"area_user", QString()},
                  {"area_calc", QString()},
                  {"volume", U("1")}};
    fence.GeometryClass = 2;
    fence.Length = 12.3;
    CalcResult r = CalcStructureByFormula(fence);
    EXPECT_EQ(r.Writes.value("area_user"), QStringLiteral("12.30"));
    EXPECT_EQ(r.Writes.value("area_calc"), QString());
    // The volume of 1 given in the input does not survive: a fence has a length of 12.30 as its
    // area value and no volume.
    EXPECT_EQ(r.Writes.value("volume"), QString());

    CalcInput gate = fence;
    gate.Rows["obj_name"] = U("Ворота");
    r = CalcStructureByFormula(gate);
    // For a gate the height is a factor of the area itself, so its absence stops the calculation
    // before anything is written, unlike the shed above.
    EXPECT_EQ(r.Message, U("Необходима высота для расчетов."));
    EXPECT_TRUE(r.Writes.isEmpty());
    // The dashes around the height are ignored: length 3 and height 2 give 3.00*2 = 6.0.
    gate.Rows["height"] = QStringLiteral("-2-");
    gate.Length = 3;
    r = CalcStructureByFormula(gate);
    EXPECT_EQ(r.Writes.value("area_calc"), QStringLiteral("3.00*2"));
    EXPECT_EQ(r.Writes.value("area_user"), QStringLiteral("6.0"));
}

TEST(CalcByFormula, BadFormulaKeepsTheStoredOne)
{
    // The formula ends in an operator and has no value. The known sides do not step in for it, and
    // the volume stays empty although the height is there.
    CalcResult r = CalcStructureByFormula(Structure("Сарай", "3", "6*", ""));
    EXPECT_EQ(r.Writes.value("area_user"), QString());
    EXPECT_EQ(r.Writes.value("area_calc"), QStringLiteral("6*"));
    EXPECT_EQ(r.Writes.value("volume"), QString());

    // A shape without sides and no formula: no area is made up.
    CalcInput odd = Structure("Сарай", "3", "", "");
    odd.Sides.reset();
    r = CalcStructureByFormula(odd);
    EXPECT_EQ(r.Writes.value("area_user"), QString());
    EXPECT_EQ(r.Writes.value("area_calc"), QString());

    // Without an area row nothing happens.
    CalcInput none;
    none.Rows = {{"height", U("3")}};
    EXPECT_TRUE(CalcStructureByFormula(none).Writes.isEmpty());
    EXPECT_TRUE(CalcRoomByFormula(none).Writes.isEmpty());
}

TEST(CalcByFormula, RoomBranch)
{
    CalcInput room;
    room.Rows = {{"area_user", QStringLiteral("1")}, {"area_calc", QStringLiteral("4.2*3")}};
    EXPECT_EQ(CalcRoomByFormula(room).Writes.value("area_user"), QStringLiteral("12.6"));
    room.Rows["area_calc"] = QString();
    // The default "x" would come back if the key were absent, so this proves that an empty formula
    // clears the area.
    EXPECT_EQ(CalcRoomByFormula(room).Writes.value("area_user", QStringLiteral("x")), QString());
}

TEST(CalcByFormula, GeometryClasses)
{
    // Class 1 is the one used above with sides and a measured area, class 2 the one used with a
    // length; codes 1 and 21 belong to neither.
    EXPECT_EQ(CalcGeometryClass(5, 0), 1);
    EXPECT_EQ(CalcGeometryClass(19, 0), 1);
    EXPECT_EQ(CalcGeometryClass(24, 0), 2);
    EXPECT_EQ(CalcGeometryClass(1000, 3), 2);
    EXPECT_EQ(CalcGeometryClass(1, 0), 0);
    EXPECT_EQ(CalcGeometryClass(21, 0), 0);
}

TEST(FormulaEditor, StartingFormulas)
{
    FormulaEditInput in;
    in.Rows = {{"area_calc", QStringLiteral("4.2*3")},
               {"height", QStringLiteral("2.5")},
               {"area_user", QStringLiteral("120.5")},
               {"floor", QStringLiteral("2")}};
    in.Sides = std::make_pair(6.0, 4.0);
    EXPECT_EQ(FormulaEditStart("area_user", in), QStringLiteral("4.2*3"));
    // The parentheses keep a sum in the area formula together when the height is multiplied on.
    EXPECT_EQ(FormulaEditStart("volume", in), QStringLiteral("(4.2*3)*2.5"));
    EXPECT_EQ(FormulaEditStart("perimeter", in), QStringLiteral("4.2+3+4.2+3"));
    EXPECT_EQ(FormulaEditStart("area_calc", in), QStringLiteral("4.2*3"));
    EXPECT_EQ(FormulaEditStart("area_calc2", in), QStringLiteral("120.5*2"));
    in.Rows["area_calc"] = QString();
    EXPECT_EQ(FormulaEditStart("area_calc", in), QStringLiteral("6*4"));
    // Without a stored formula the area falls back on the sides, but the perimeter has no such
    // fallback and starts empty.
    EXPECT_EQ(FormulaEditStart("perimeter", in), QString());
    in.IsLine = true;
    in.LineLength = QStringLiteral("12.30");
    // For a line the length text is taken over unchanged, and it wins over the sides that are
    // still set.
    EXPECT_EQ(FormulaEditStart("area_calc", in), QStringLiteral("12.30*2.5"));
}

TEST(FormulaEditor, ResultsWrittenIntoTheRowsTheGridHas)
{
    const QStringList rows = {"area_user", "area_calc", "volume", "area_calc2"};
    auto w = FormulaEditResult("area_calc2", "120.5*2", "241.00", false, rows);
    EXPECT_EQ(w.value("area_calc2"), QStringLiteral("241.0"));
    w = FormulaEditResult("area_user", "4.2*", U("ош."), false, rows);
    EXPECT_EQ(w.value("area_calc"), QStringLiteral("4.2*"));
    // A failed value must leave the area row out of the writes altogether; an empty entry would
    // erase the area already there.
    EXPECT_FALSE(w.contains("area_user"));
    w = FormulaEditResult("area_user", "100.4*2", "200.80", true, rows);
    // The flag marks land, whose area is rounded to a whole number: 200.80 becomes 201.
    EXPECT_EQ(w.value("area_user"), QStringLiteral("201"));
    w = FormulaEditResult("volume", "(2)*3", "6.00", true, rows);
    EXPECT_TRUE(w.isEmpty()); // land has no volume
    w = FormulaEditResult("perimeter", "1+2+1+2", "6.00", false, rows);
    EXPECT_TRUE(w.isEmpty()); // the grid has no perimeter row
}

TEST(FormulaEditor, ValueText)
{
    EXPECT_EQ(FormulaEditorValue(QStringLiteral("4.2*3.15")), QStringLiteral("13.23"));
    EXPECT_EQ(FormulaEditorValue(QStringLiteral("1/3")), QStringLiteral("0.3333"));
    EXPECT_EQ(FormulaEditorValue(QStringLiteral("2*3")), QStringLiteral("6.00"));
    EXPECT_EQ(FormulaEditorValue(QStringLiteral("4.2*")), U("ош."));
    // Line breaks are removed before the calculation, so the product carries on across them. Text
    // of nothing but blanks and breaks counts as empty, not as an error.
    EXPECT_EQ(FormulaEditorValue(QStringLiteral("4.2*\r\n3.15")), QStringLiteral("13.23"));
    EXPECT_EQ(FormulaEditorValue(QStringLiteral(" \r\n")), QString());
}

} // namespace
