/*
 * Pins the tables that translate wall, opening and stairs codes into the texts kept in records,
 * the names shown on the panel and the codes of the thematic map. The same thing can have a
 * different number or name in each of these, so the tests go through them pair by pair. Codes
 * without an entry give an empty text, and thematic lookups tell an unset value (kNoCode) from an
 * unknown one (kOtherCode).
 */
#include "tests/support/qt_printers.h"
#include "walls/wall_records.h"

#include <gtest/gtest.h>

using namespace walls;

namespace {

// WallMaterialIndex, stored text, panel name, thematic code.
struct MaterialCase {
    int index;
    const char* stored;
    const char* panel;
    int thematic;
};

TEST(WallRecords, MaterialCodesTextsAndThematicCodes)
{
    // Stored text and panel name part at 6 and 7, so a panel name has to be converted before it is
    // stored. The thematic code is not simply the index less one: 7 maps to 7 and 8 to 6.
    const MaterialCase cases[] = {
        {0, "", "Не задан", kNoCode},
        {1, "Бетон", "Бетон", 0},
        {2, "Кирпич", "Кирпич", 1},
        {3, "Камень", "Камень", 2},
        {4, "Дерево", "Дерево", 3},
        {5, "Облицовка", "Облицовка", 4},
        {6, "Бетон+кирпич", "Шлакоблок", 5},
        {7, "Бетон+металл", "Железобетон", 7},
        {8, "Настраиваемый", "Настраиваемый", 6},
        {9, "Металл", "Металл", 8},
        {10, "Ракушняк", "Ракушняк", 9},
        {11, "Перегородка", "Перегородка", 10},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.index);
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(WallMaterialText(c.index), stored);
        EXPECT_EQ(WallMaterialPanelName(c.index), QString::fromUtf8(c.panel));
        EXPECT_EQ(WallMaterialStoredText(QString::fromUtf8(c.panel)), stored);
        EXPECT_EQ(ThematicMaterialCode(stored), c.thematic);
        // Index 0 has an empty stored text, so the way back is checked for real materials only.
        if (c.index > 0) {
            EXPECT_EQ(WallMaterialIndexOf(stored), c.index);
        }
    }
    EXPECT_EQ(WallMaterialText(12), QString());
    EXPECT_EQ(WallMaterialText(-1), QString());
    EXPECT_EQ(ThematicMaterialCode(QStringLiteral("Не задан")), kNoCode);
    EXPECT_EQ(ThematicMaterialCode(QStringLiteral("кирпич")), kOtherCode); // case counts
    // The list is in display order, not index order: Металл stands in row 8 but has the index 9,
    // and Настраиваемый in row 10 has the index 8. A row number must not be used as an index.
    EXPECT_EQ(WallMaterialList(), QStringList({"Не задан", "Бетон", "Кирпич", "Камень", "Дерево",
                                               "Облицовка", "Шлакоблок", "Железобетон", "Металл",
                                               "Ракушняк", "Настраиваемый", "Перегородка"}));
}

TEST(WallRecords, KindCodesDifferBetweenPaletteAndThematic)
{
    EXPECT_EQ(WallKindText(0), QString());
    EXPECT_EQ(WallKindText(1), QStringLiteral("Перегородка"));
    EXPECT_EQ(WallKindText(2), QStringLiteral("Капитальная"));
    EXPECT_EQ(WallKindText(3), QStringLiteral("Неполная"));
    EXPECT_EQ(WallKindText(4), QString());
    // Капитальная and Перегородка swap their numbers: 2 and 1 in the palette, 1 and 2 here.
    // Passing a code from one side to the other would exchange the two kinds without any error.
    EXPECT_EQ(ThematicKindCode(QStringLiteral("Капитальная")), 1);
    EXPECT_EQ(ThematicKindCode(QStringLiteral("Перегородка")), 2);
    EXPECT_EQ(ThematicKindCode(QStringLiteral("Неполная")), 3);
    EXPECT_EQ(ThematicKindCode(QString()), kNoCode);
    EXPECT_EQ(ThematicKindCode(QStringLiteral("Не задан")), kNoCode);
    EXPECT_EQ(ThematicKindCode(ConventionalWallKind()), kOtherCode);
    EXPECT_EQ(WallKindIndexOf(QStringLiteral("Не задан")), 0);
    EXPECT_EQ(WallKindList(),
              QStringList({"Не задан", "Капитальная", "Перегородка", "Условная", "Неполная"}));
}

TEST(WallRecords, OpeningAndStairsKinds)
{
    EXPECT_EQ(DoorKindText(2), QString()); // no door kind has the code 2
    EXPECT_EQ(DoorKindText(5), QStringLiteral("Подъемная1"));
    EXPECT_EQ(DoorKindIndexOf(QStringLiteral("Стеклянная")), 3);
    // A name that is not a door kind gives −1, because 0 can be a real code, as it is for the
    // window kind below.
    EXPECT_EQ(DoorKindIndexOf(QStringLiteral("Арка")), -1);
    EXPECT_EQ(WindowKindText(10), QStringLiteral("Тонкое"));
    EXPECT_EQ(WindowKindIndexOf(QStringLiteral("Проем")), 0);
    EXPECT_EQ(OpeningKindList(), QStringList({"Невидимый", "Арка", "Заложенный", "Ниша"}));
    EXPECT_EQ(StairsKindText(project::ToolCode{601}), QStringLiteral("stair_single"));
    EXPECT_EQ(StairsKindText(project::ToolCode{603}), QStringLiteral("stair_platform"));
    EXPECT_EQ(StairsKindText(project::ToolCode{604}), QString());
}

TEST(WallRecords, ThicknessIsWholeCentimetresAndNullReadsEmpty)
{
    EXPECT_EQ(WallThicknessText(4.6), QStringLiteral("5"));
    EXPECT_EQ(WallThicknessText(20.4), QStringLiteral("20"));
    // Halves go up: 20.5 gives 21, where rounding to even would give 20. The 0.01 cm below is the
    // thickness the outline tests expect of a conventional wall, and it reads as 0.
    EXPECT_EQ(WallThicknessText(20.5), QStringLiteral("21"));
    EXPECT_EQ(WallThicknessText(0.01), QStringLiteral("0"));
    // The literal word NULL counts as no value.
    EXPECT_EQ(StoredText(QStringLiteral("NULL")), QString());
    EXPECT_EQ(StoredText(QStringLiteral("Кирпич")), QStringLiteral("Кирпич"));
}

} // namespace
