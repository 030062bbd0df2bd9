/*
 * Checks the built-in classifier lists of a project and the functions that work on them: lookup of
 * a list by key, translation of a stored value into text, room templates and default room names. A
 * stored value may be a position in a list, so the tests fix positions as well as texts. Lists are
 * fetched through MakeClassifierList inside each test, and BuildRoomTemplates changes the list it
 * is given.
 */
#include "project/classifier_list.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace project;

TEST(ClassifierList, SizesAndKeyedLists)
{
    const ClassifierList c = MakeClassifierList();
    EXPECT_EQ(c.RoomNameList.size(), 54);
    EXPECT_EQ(c.StructureNameList.size(), 75);
    EXPECT_EQ(c.RoomTypeList.size(), 5);
    EXPECT_TRUE(c.InteriorNameList.isEmpty());
    EXPECT_TRUE(c.CableMaterialList.isEmpty());
    EXPECT_EQ(c.WallMaterialList.size(), 12);
    EXPECT_EQ(c.PurposeList.size(), 15);
    EXPECT_EQ(c.UtilityList.size(), 12);
    // "Котельная" stands twice; the positions are the stored data.
    EXPECT_EQ(c.RoomNameList[25], QString::fromUtf8("Котельная"));
    EXPECT_EQ(c.RoomNameList[52], QString::fromUtf8("Котельная"));
    EXPECT_EQ(c.RoomNameList[53], QString::fromUtf8("Основное помещение-О"));
    // Pointers are compared, so both keys must lead to the very same list and not to two equal
    // ones.
    EXPECT_EQ(c.ByKey(QStringLiteral("landobj")), c.ByKey(QStringLiteral("landtype")));
    EXPECT_EQ(c.ByKey(QStringLiteral("roomname")), &c.RoomNameList);
    // Keys are case sensitive, and an unknown key gives null, which a caller has to check before
    // using the result.
    EXPECT_EQ(c.ByKey(QStringLiteral("RoomName")), nullptr);
    EXPECT_EQ(c.ByKey(QStringLiteral("walltype"))->at(3), QString::fromUtf8("Условная"));
}

TEST(ClassifierList, StructureNamesSortedWithTheHouseFirst)
{
    const QStringList& names = MakeClassifierList().StructureNameList;
    EXPECT_EQ(names.first(), QString::fromUtf8("Ангар"));
    EXPECT_EQ(names.last(), QString::fromUtf8("Эркер"));
    // A missing name gives -1; the assertion stops there, because house + 1 would then be 0 and
    // point at an unrelated entry.
    const qsizetype house = names.indexOf(QString::fromUtf8("Жилой дом"));
    ASSERT_GE(house, 0);
    EXPECT_EQ(names.at(house + 1), QString::fromUtf8("Жилая пристройка"));
    // Apart from that swap the list is in Russian alphabetical order.
    EXPECT_LT(names.indexOf(QString::fromUtf8("Дровятник")),
              names.indexOf(QString::fromUtf8("Душ")));
    EXPECT_LT(names.indexOf(QString::fromUtf8("Емкость")),
              names.indexOf(QString::fromUtf8("Жилой дом")));
}

TEST(ClassifierList, DictValue)
{
    // A number is a zero-based position: "2" in roomtype gives the third entry, while "7" and "-1"
    // fall outside its five entries and give an empty text. Text that is no number comes back
    // unchanged, except that roomtype turns "Вспомогательная" into "Холодная".
    const ClassifierList c = MakeClassifierList();
    struct Case {
        const char* value;
        const char* dict;
        const char* expected;
    } cases[] = {
        {"2", "roomtype", "Подсобная"},
        {"7", "roomtype", ""},
        {"-1", "roomtype", ""},
        {"Спальня", "roomname", "Спальня"},
        {"Вспомогательная", "roomtype", "Холодная"},
        {"Вспомогательная", "roomname", "Вспомогательная"},
        {"0", "landobj", "Участок"},
        {"0", "landtype", "Участок"},
        {"1", "nosuchlist", ""},
        {"NULL", "roomname", "NULL"},
        {"53", "roomname", "Основное помещение-О"},
        {"0", "materialkabeltype", ""},
        {"3", "materialprovodtype", "стальные"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DictValue(c, QString::fromUtf8(k.value), QString::fromLatin1(k.dict)),
                  QString::fromUtf8(k.expected))
            << k.value << " " << k.dict;
}

TEST(ClassifierList, RoomTemplatesRemoveTheMarker)
{
    // Not const, because BuildRoomTemplates cuts the "-О" marker from entry 53 of this very list.
    ClassifierList c = MakeClassifierList();
    const std::vector<RoomTemplate> templates = BuildRoomTemplates(c.RoomNameList);
    // The 54 names plus one extra template for the area left out of the count, which stands last
    // at index 54.
    ASSERT_EQ(templates.size(), 55u);
    EXPECT_EQ(c.RoomNameList[53], QString::fromUtf8("Основное помещение"));
    EXPECT_EQ(DictValue(c, QStringLiteral("53"), QStringLiteral("roomname")),
              QString::fromUtf8("Основное помещение"));
    EXPECT_EQ(templates[0].ImageIndex, 46);
    EXPECT_EQ(templates[8].ImageIndex, 46);
    EXPECT_EQ(templates[9].ImageIndex, 47);
    EXPECT_EQ(templates[53].ImageIndex, 48);
    EXPECT_EQ(templates[53].Name, QString::fromUtf8("Основное помещение"));
    EXPECT_EQ(templates[54].ImageIndex, 49);
    EXPECT_EQ(templates[54].Name, QString::fromUtf8("-Не учитываемая площадь"));
}

TEST(ClassifierList, RoomDefaultNamesAreUniqueSortedAndUnmarked)
{
    const ClassifierList c = MakeClassifierList();
    // The list passed here still carries the marker; only the returned names are without it.
    const QStringList names = RoomDefaultNames(c.RoomNameList);
    EXPECT_EQ(names.size(), 53); // "Котельная" once
    EXPECT_EQ(names.count(QString::fromUtf8("Котельная")), 1);
    EXPECT_TRUE(names.contains(QString::fromUtf8("Основное помещение")));
    EXPECT_EQ(names.first(), QString::fromUtf8("Балкон"));
    EXPECT_EQ(names.last(), QString::fromUtf8("Эркер"));
}
