/*
 * Checks the text rules behind room records: how numbers, formulas and side lengths become stored
 * strings, and which fields a new room gets from its geometry. The early cases pin the small
 * helpers one by one, and the last one runs NewRoomFields over whole shapes, where the same
 * formats meet again. The tests share no state. Results are largely compared as exact strings, so
 * the digit count and the decimal point are part of what is checked.
 */
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "rooms/room_records.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <map>

using namespace rooms;
using engine::GeoRegion;
using engine::Points;

namespace {

// Cyrillic literals need UTF-8 decoding; fromLatin1, used below for ASCII tables, would turn every
// byte into a character of its own.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Allows lookup by field name without depending on the order of the list. A missing name makes
// at() throw and so fails the test, but a repeated name collapses into one entry and goes
// unnoticed.
std::map<QString, QString> Fields(const std::vector<std::pair<QString, QString>>& list)
{
    return {list.begin(), list.end()};
}

// Padding counts characters, not digits: "3а" is two characters long and gets seven zeros. Ten
// digits already exceed nine and stay whole.
TEST(RoomNumbers, StoredPaddedToNineAndNeverCut)
{
    EXPECT_EQ(PadRoomNumber(QStringLiteral("7")), QStringLiteral("000000007"));
    EXPECT_EQ(PadRoomNumber(QStringLiteral("12")), QStringLiteral("000000012"));
    EXPECT_EQ(PadRoomNumber(U("3а")), U("00000003а"));
    EXPECT_EQ(PadRoomNumber(QStringLiteral("1234567890")), QStringLiteral("1234567890"));
}

TEST(RoomNumbers, ValueCutsAtDashBlankAndPrime)
{
    // A letter right after the digits ends the number too. "-5" gives 0 because nothing is left
    // before the dash, while a leading plus is accepted.
    const struct {
        const char* stored;
        int value;
    } cases[] = {
        {"000000012-а", 12}, {"000000012'", 12}, {"00000012а", 12},
        {"000000012 б", 12}, {"XII", 0},         {"", 0},
        {"-5", 0},           {"+7", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoomNumberValue(U(c.stored)), c.value) << c.stored;
}

// The suffix is dropped before counting on, so "12-а" becomes 13. Text without a leading number
// comes back unchanged, and so does 99999999999, which does not fit a 32-bit int.
TEST(RoomNumbers, DefaultAdvancesOnlyIntegers)
{
    EXPECT_EQ(AdvanceRoomNumber(U("12-а")), QStringLiteral("13"));
    EXPECT_EQ(AdvanceRoomNumber(QStringLiteral("7'")), QStringLiteral("8"));
    EXPECT_EQ(AdvanceRoomNumber(QStringLiteral("XII")), QStringLiteral("XII"));
    EXPECT_EQ(AdvanceRoomNumber(QString()), QString());
    EXPECT_EQ(AdvanceRoomNumber(QStringLiteral("99999999999")), QStringLiteral("99999999999"));
}

TEST(StoredNumbers, FixedTextAndCommas)
{
    // FixedText rounds and keeps trailing zeros (14.70); SideText rounds 3.149999 to 3.15 but
    // leaves 4.2 without a padding zero.
    EXPECT_EQ(FixedText(12.3456, 2), QStringLiteral("12.35"));
    EXPECT_EQ(FixedText(12.3456, 1), QStringLiteral("12.3"));
    EXPECT_EQ(FixedText(14.7, 2), QStringLiteral("14.70"));
    EXPECT_EQ(CommaToPoint(QStringLiteral("12,5")), QStringLiteral("12.5"));
    EXPECT_EQ(SideText(4.2), QStringLiteral("4.2"));
    EXPECT_EQ(SideText(3.149999), QStringLiteral("3.15"));
}

TEST(AreaFormulas, DerivedValues)
{
    struct Case {
        const char* formula;
        const char* height;
        const char* area;
        const char* volume;
        const char* perimeter;
    };
    // First row: 4.2*3.15 is 13.23, shown as 13.2. The volume uses the unrounded area, 13.23*2.7 =
    // 35.721, hence 35.7; starting from 13.2 would give 35.6. The perimeter is 2*(4.2+3.15) =
    // 14.70. In the sqrt row the factors are evaluated first: 2*(4+2) = 12.00.
    const Case cases[] = {
        {"4.2*3.15", "2.7", "13.2", "35.7", "14.70"},
        {"2*3*4", "1", "24.0", "24.0", ""}, // two "*": no perimeter
        {"6+4", "3", "10.0", "30.0", ""},
        {"4.2*", "2.7", "", "", ""},            // incomplete
        {"", "2.7", "", "", ""},                // empty
        {"4,2*3", "2", "", "", ""},             // a comma is no decimal point
        {"sqrt(16)*2", "", "8.0", "", "12.00"}, // no height: no volume
        {"1/0", "2", "", "", ""},               // no finite value
        {"drop table", "2", "", "", ""},        // not a formula
    };
    for (const Case& c : cases) {
        const QString f = QString::fromLatin1(c.formula);
        EXPECT_EQ(FormulaValueText(f, QStringLiteral("0.0")), QString::fromLatin1(c.area))
            << c.formula;
        EXPECT_EQ(VolumeFromFormula(f, QString::fromLatin1(c.height)),
                  QString::fromLatin1(c.volume))
            << c.formula;
        EXPECT_EQ(PerimeterFromFormula(f), QString::fromLatin1(c.perimeter)) << c.formula;
    }
    EXPECT_EQ(LineFormula(12.3, QStringLiteral("2")), QStringLiteral("12.30*2"));
    EXPECT_EQ(CleanFormula(QStringLiteral("4.2 *\r\n3.15")), QStringLiteral("4.2*3.15"));
}

TEST(AreaFormulas, WarningWhenTheStoredAreaDisagrees)
{
    // The warning carries the value computed from the formula, not the stored one. Parentheses
    // around a stored area do not count as a difference, a formula without a value gives no
    // warning, and a stored "NULL" disagrees with a valid formula.
    const struct {
        const char* formula;
        const char* area;
        const char* warning; // null: none
    } cases[] = {
        {"4.2*3", "(12.6)", nullptr}, {"4.2*3", "12.5", "12.6"}, {"4.2*3", "12.6", nullptr},
        {"", "12.5", nullptr},        {"4.2*", "12.5", nullptr}, {"NULL", "1", nullptr},
        {"2*3", "NULL", "6.0"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> w =
            FormulaWarning(QString::fromLatin1(c.formula), QString::fromLatin1(c.area));
        if (c.warning) {
            // Has to be ASSERT: the next line dereferences the optional, which is undefined when
            // it is empty.
            ASSERT_TRUE(w) << c.formula << " " << c.area;
            EXPECT_EQ(*w, QString::fromLatin1(c.warning));
        } else {
            EXPECT_FALSE(w) << c.formula << " " << c.area;
        }
    }
    EXPECT_EQ(FormulaWarningText(QStringLiteral("12.6")), U("Площадь по формуле = 12.6"));
}

TEST(RectangleSides, RegionsRectanglesAndGroups)
{
    double a = 0;
    double b = 0;
    // The first side runs counter-clockwise from the lower-left corner, whatever corner the
    // ring starts at and whichever way it runs: the width of a lying rectangle, of a standing
    // one too.
    const struct {
        const char* name;
        Points ring;
        double first;
        double second;
    } rectangles[] = {
        {"counter-clockwise from the lower left",
         {{10, 10}, {14.2, 10}, {14.2, 13.15}, {10, 13.15}},
         4.2,
         3.15},
        {"clockwise from the upper left",
         {{10, 13.15}, {14.2, 13.15}, {14.2, 10}, {10, 10}},
         4.2,
         3.15},
        {"clockwise from the lower left",
         {{10, 10}, {10, 13.15}, {14.2, 13.15}, {14.2, 10}},
         4.2,
         3.15},
        {"counter-clockwise from the upper right",
         {{14.2, 13.15}, {10, 13.15}, {10, 10}, {14.2, 10}},
         4.2,
         3.15},
        {"standing, clockwise from the lower right",
         {{13.15, 10}, {10, 10}, {10, 14.2}, {13.15, 14.2}},
         3.15,
         4.2},
    };
    for (const auto& r : rectangles) {
        ASSERT_TRUE(GetRectangleSides(GeoRegion(r.ring), a, b)) << r.name;
        // Exact comparison works because the sides come back rounded: 14.2 - 10 in doubles is
        // slightly less than 4.2.
        EXPECT_EQ(a, r.first) << r.name;
        EXPECT_EQ(b, r.second) << r.name;
    }

    // A parallelogram that is no rectangle: the two sides at the lower-left corner.
    const GeoRegion slanted(Points{{0, 0}, {4, 0}, {5, 3}, {1, 3}});
    ASSERT_TRUE(GetRectangleSides(slanted, a, b));
    EXPECT_DOUBLE_EQ(a, 4);
    EXPECT_DOUBLE_EQ(b, 3.16); // sqrt(10) rounded

    // Five corners: no sides.
    const GeoRegion five(Points{{0, 0}, {4, 0}, {4, 3}, {2, 4}, {0, 3}});
    EXPECT_FALSE(GetRectangleSides(five, a, b));
    // Both variables still held 4 and 3.16 from the parallelogram, so the zeros show that a
    // refused shape clears its outputs.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    const engine::GeoRect box(engine::Point{0, 2.5}, engine::Point{6, 0});
    ASSERT_TRUE(GetRectangleSides(box, a, b));
    EXPECT_DOUBLE_EQ(a, 6);
    EXPECT_DOUBLE_EQ(b, 2.5);

    // A group takes its largest accepted member; equal measures keep the first.
    engine::GeoCompound group;
    // The five-cornered region has the largest area, 14, but is refused. Of the rest, 2x3 = 6, 3x3
    // = 9 and 1.5x1 = 1.5, so the square wins.
    group.AddGeometry(five);
    group.AddGeometry(GeoRegion(Points{{0, 0}, {2, 0}, {2, 3}, {0, 3}}));
    group.AddGeometry(engine::GeoRect(engine::Point{0, 3}, engine::Point{3, 0}));
    group.AddGeometry(engine::GeoRect(engine::Point{0, 1}, engine::Point{1.5, 0}));
    ASSERT_TRUE(GetRectangleSides(group, a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    engine::GeoCompound tie;
    // 2x3 and 1x6 both measure 6, so the sides of the member added first are expected.
    tie.AddGeometry(GeoRegion(Points{{0, 0}, {2, 0}, {2, 3}, {0, 3}}));
    tie.AddGeometry(engine::GeoRect(engine::Point{0, 6}, engine::Point{1, 0}));
    ASSERT_TRUE(GetRectangleSides(tie, a, b));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    engine::GeoCompound none;
    none.AddGeometry(five);
    EXPECT_FALSE(GetRectangleSides(none, a, b));

    double length = 0;
    EXPECT_TRUE(GetLineLength(engine::GeoLine(Points{{0, 0}, {3, 4}}), length));
    EXPECT_DOUBLE_EQ(length, 5);
    // The length was 5 from the line before; a region is refused and resets it to 0.
    EXPECT_FALSE(GetLineLength(GeoRegion(rectangles[0].ring), length));
    EXPECT_EQ(length, 0);
}

TEST(NewRoom, RectangleGetsItsFormulaAndOtherShapesTheirArea)
{
    RoomDefaults defaults{U("А"),     QString(),      QStringLiteral("3"),
                          U("Кухня"), U("Подсобная"), QString()};
    const GeoRegion rect(Points{{0, 0}, {4.2, 0}, {4.2, 3.15}, {0, 3.15}});
    auto f = Fields(NewRoomFields(rect, defaults, QStringLiteral("1234567")));
    // The rectangle's formula feeds the next two fields: 13.23 becomes 13.2 in area_user, and the
    // perimeter is 2*(4.2+3.15). area_ keeps two decimals.
    EXPECT_EQ(f.at("area_calc"), QStringLiteral("4.2*3.15"));
    EXPECT_EQ(f.at("area_user"), QStringLiteral("13.2"));
    EXPECT_EQ(f.at("perimeter"), QStringLiteral("14.70"));
    EXPECT_EQ(f.at("area_"), QStringLiteral("13.23"));
    EXPECT_EQ(f.at("room_number"), QStringLiteral("000000003"));
    EXPECT_EQ(f.at("flat"), QStringLiteral("1")); // an empty default flat means 1
    EXPECT_EQ(f.at("letter"), U("А"));
    EXPECT_EQ(f.at("square_coof"), QString());

    // Six corners give no sides, hence no formula. The area is 4*4 - 2*2 = 12 and the perimeter
    // 4+2+2+2+2+4 = 16, so both must come from the geometry here.
    const GeoRegion ell(Points{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}});
    f = Fields(NewRoomFields(ell, defaults, QStringLiteral("1234567")));
    EXPECT_EQ(f.at("area_calc"), QString());
    EXPECT_EQ(f.at("area_user"), QStringLiteral("12.0"));
    EXPECT_EQ(f.at("perimeter"), QStringLiteral("16.00"));

    EXPECT_EQ(NewRoomLabelTemplate(true), U("{Квартира}-{№ комнаты}\r{Площадь}"));
    EXPECT_EQ(NewRoomLabelTemplate(false), U("{№ комнаты}\r{Площадь}"));
}

} // namespace
