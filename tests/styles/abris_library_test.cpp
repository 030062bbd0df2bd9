/*
 * Exercises a numbered style list stored under one section of an INI file, from reading through
 * sorting and rewriting to reading back, and then the helpers that search it, check input and
 * convert styles. The fixture gives each file test its own temporary folder, and its Write helper
 * plants raw keys so that reading is tested apart from WriteAbrisLibrary. The remaining tests
 * build their entries in memory and touch no disk.
 */
#include "common/ini_file.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "styles/abris_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace styles;

namespace {

class AbrisLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = QDir(dir.path()).filePath(QStringLiteral("libabris.dat"));
    }
    void Write(const QString& key, const QString& value)
    {
        ASSERT_TRUE(common::IniWriteString(file, QStringLiteral("STYLE"), key, value));
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(AbrisLibraryTest, ReadsUpToTheFirstGap)
{
    Write(QStringLiteral("item_0"), QString::fromUtf8("Забор***1***0,1,2,***1"));
    Write(QStringLiteral("item_1"), QString::fromUtf8("Колодец***0"));
    // Key item_2 is left out on purpose: reading stops there, so this well-formed entry must not
    // appear in the result.
    Write(QStringLiteral("item_3"), QString::fromUtf8("Потерян***2***0,1,0,0,16777215,1,-1,***"));
    const std::vector<AbrisEntry> entries = ReadAbrisLibrary(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (AbrisEntry{QString::fromUtf8("Забор"), QStringLiteral("1"),
                                      QStringLiteral("0,1,2,"), QStringLiteral("1")}));
    // Missing pieces read as empty.
    EXPECT_EQ(entries[1], (AbrisEntry{QString::fromUtf8("Колодец"), QStringLiteral("0"), {}, {}}));
    EXPECT_TRUE(ReadAbrisLibrary(QDir(dir.path()).filePath(QStringLiteral("none.dat"))).empty());
}

TEST_F(AbrisLibraryTest, WritesTheWholeListInOrderAndDropsStaleKeys)
{
    Write(QStringLiteral("item_0"), QStringLiteral("a***0***0,100,36,0,***"));
    Write(QStringLiteral("item_1"), QStringLiteral("b***0***0,100,36,0,***"));
    Write(QStringLiteral("item_2"), QStringLiteral("c***0***0,100,36,0,***"));
    std::vector<AbrisEntry> entries = ReadAbrisLibrary(file);
    entries.push_back({QString::fromUtf8("Ворота"), QStringLiteral("1"), QStringLiteral("0,1,0,"),
                       QStringLiteral("1")});
    entries.push_back(
        {QString::fromUtf8("Альтанка"), QStringLiteral("2"), QStringLiteral("0,1,0,"), {}});
    // Removing "b" leaves four entries, which sort to a, c, Альтанка, Ворота and are renumbered
    // item_0 to item_3. Key item_2, which held "c" on disk, must therefore be overwritten.
    entries.erase(entries.begin() + 1);
    SortAbrisEntries(entries);
    EXPECT_EQ(entries.front().Name, QStringLiteral("a"));
    ASSERT_TRUE(WriteAbrisLibrary(file, entries));
    EXPECT_EQ(common::IniReadString(file, QStringLiteral("STYLE"), QStringLiteral("item_0")),
              QStringLiteral("a***0***0,100,36,0,***"));
    // The fourth piece is empty here, yet the separator before it is still written.
    EXPECT_EQ(common::IniReadString(file, QStringLiteral("STYLE"), QStringLiteral("item_2")),
              QString::fromUtf8("Альтанка***2***0,1,0,***"));
    EXPECT_EQ(common::IniReadString(file, QStringLiteral("STYLE"), QStringLiteral("item_3")),
              QString::fromUtf8("Ворота***1***0,1,0,***1"));
    EXPECT_EQ(ReadAbrisLibrary(file), entries);
    // Reading starts at item_0, so an empty list has to remove the old keys or the previous
    // entries would come back.
    ASSERT_TRUE(WriteAbrisLibrary(file, {}));
    EXPECT_TRUE(ReadAbrisLibrary(file).empty());
}

TEST_F(AbrisLibraryTest, SortPutsANewFirstNameFirst)
{
    std::vector<AbrisEntry> entries = {{QString::fromUtf8("Сарай"), "0", {}, {}},
                                       {QString::fromUtf8("Туалет"), "0", {}, {}},
                                       {QString::fromUtf8("баня"), "0", {}, {}}};
    // By character code the small "б" follows the capitals "С" and "Т", so a plain comparison
    // would put this name last. The expected order баня, Сарай, Туалет needs a comparison that
    // puts letters before case.
    SortAbrisEntries(entries);
    EXPECT_EQ(entries[0].Name, QString::fromUtf8("баня"));
    EXPECT_EQ(entries[2].Name, QString::fromUtf8("Туалет"));
}

TEST(AbrisLibrary, SearchIgnoresCaseAndGoesOnBelow)
{
    const std::vector<AbrisEntry> entries = {
        {QString::fromUtf8("Забор деревянный"), "1", {}, {}},
        {QString::fromUtf8("Колодец"), "0", {}, {}},
        {QString::fromUtf8("Забор металлический"), "1", {}, {}}};
    const QString needle = AbrisNeedle(QString::fromUtf8("  ЗАБ "));
    EXPECT_EQ(needle, QString::fromUtf8("заб"));
    EXPECT_EQ(FindAbrisEntry(entries, needle, 0), 0);
    // The start index is inclusive and the search does not wrap: from 1 it passes "Колодец" and
    // stops at 2, while from 3, the list's size, it gives -1. Passing the last hit plus one
    // therefore continues a search.
    EXPECT_EQ(FindAbrisEntry(entries, needle, 1), 2);
    EXPECT_EQ(FindAbrisEntry(entries, needle, 3), -1);
    EXPECT_EQ(FindAbrisEntry(entries, QString(), 0), -1);
}

TEST(AbrisLibrary, EntryDialogChecks)
{
    EXPECT_EQ(AbrisEntryProblem(QStringLiteral("x"), -1),
              QString::fromUtf8("Тип стиля не указан."));
    EXPECT_EQ(AbrisEntryProblem(QString(), 1), QString::fromUtf8("Имя стиля не указано."));
    // The separator of the file cannot be part of a name.
    EXPECT_FALSE(AbrisEntryProblem(QStringLiteral("a***b"), 1).isEmpty());
    EXPECT_TRUE(AbrisEntryProblem(QStringLiteral("a**b"), 2).isEmpty());
}

TEST(AbrisLibrary, StylesOfEntriesAndGeometries)
{
    const AbrisEntry line{QStringLiteral("l"), QStringLiteral("1"), QStringLiteral("255,3,2,"), {}};
    engine::Style base;
    base.SymbolCode = 36;
    // The entry's text overrides the fields it carries, and the base supplies the rest, so symbol
    // code 36 survives.
    const engine::Style s = AbrisEntryStyle(line, base);
    EXPECT_EQ(s.Color, 255u);
    EXPECT_EQ(s.LineWidth, 3);
    EXPECT_EQ(s.SymbolCode, 36);

    engine::GeoRegion region(engine::Points{{0, 0}, {1, 0}, {1, 1}});
    region.SetStyle(s);
    const auto taken = AbrisStyleOfGeometry(region);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->first, QStringLiteral("2"));
    // Seven values, each followed by a comma, as in the region text of item_3 in the first test.
    EXPECT_EQ(taken->second.count(QLatin1Char(',')), 7);
    engine::GeoText text;
    EXPECT_FALSE(AbrisStyleOfGeometry(text));
}

} // namespace
