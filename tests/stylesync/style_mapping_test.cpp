/*
 * Checks how the style mapping file is read into rows and written from them. Text becomes stored
 * lines that carry their section, and ListsFromMapping turns these into one list of rows per kind;
 * StyleMapFileText and WriteStyleMapFile go the other way. A row holds two full style texts, but
 * the file keeps little more than one code from each and a point's font, so many checks compare
 * rows as a Pair. EditorEntries is a second, stricter reader, used to show that the editor can
 * take the written text.
 */
#include "stylesync/style_mapping.h"

#include "common/text_file.h"
#include "common/text_routines.h"
#include "stylesync/mapinfo_style.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace stylesync;

namespace {

// What a row pairs: the engine code, the MapInfo code and, for points, the font.
struct Pair {
    int engine;
    int mapInfo;
    QString font;
    bool operator==(const Pair&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pair& p)
{
    return os << "{" << p.engine << ", " << p.mapInfo << ", " << p.font.toStdString() << "}";
}

Pair PairOf(const StyleRow& row)
{
    // Positions here count from 0, while MapXStyleField counts from 1. In the new point row
    // "0,150,100001,0," the engine code is quon[2], 100001; in the new region row
    // "0,1,0,0,16777215,1,-1," it is quon[5], 1. The index is not checked, so the text needs that
    // many parts.
    const QStringList quon = row.QuonStyle.split(QLatin1Char(','));
    switch (row.Kind) {
    case kPointKind:
        return {quon[2].toInt(), MapXStyleField(row.MapXStyle, 2).toInt(),
                MapXStyleField(row.MapXStyle, 3)};
    case kLineKind:
        return {quon[2].toInt(), MapXStyleField(row.MapXStyle, 20).toInt(), QString()};
    default:
        return {quon[5].toInt(), MapXStyleField(row.MapXStyle, 24).toInt(), QString()};
    }
}

std::vector<Pair> Pairs(const std::vector<StyleRow>& rows)
{
    std::vector<Pair> out;
    for (const StyleRow& row : rows)
        out.push_back(PairOf(row));
    return out;
}

// The editor's reading of the file, rule by rule as its MapInfo export and import read it:
// up to the first empty line; an entry counts when both codes are 32-bit integers.
std::vector<Pair> EditorEntries(const QString& fileText, const QString& section)
{
    std::vector<Pair> out;
    QString current;
    for (const QString& line : fileText.split(QStringLiteral("\r\n"))) {
        // The tool's own reader goes on past empty lines, but this one stops, so a blank line
        // between sections would hide the rest. The closing CR LF also leaves an empty last piece,
        // which ends the loop.
        if (line.isEmpty())
            break;
        if (line.startsWith(QLatin1Char('['))) {
            current = line;
            continue;
        }
        // The section goes in front with the same *** that parts the values.
        // "[LINE]***style_0=5***3" gives [LINE] as its first token, and the text after '=' gives 5
        // and 3.
        const QString entry = current + QStringLiteral("***") + line;
        if (common::TokenAt(entry, QStringLiteral("***"), QString(), 1) != section)
            continue;
        const QString value = common::TokenAt(entry, QStringLiteral("="), QString(), 2);
        bool ok1 = false;
        bool ok2 = false;
        const int engine = common::TokenAt(value, QStringLiteral("***"), QString(), 1).toInt(&ok1);
        const int mapInfo = common::TokenAt(value, QStringLiteral("***"), QString(), 2).toInt(&ok2);
        // An entry with an unreadable code is dropped here, where the tool's reader keeps the row
        // and fills in a default.
        if (ok1 && ok2)
            out.push_back(
                {engine, mapInfo, common::TokenAt(value, QStringLiteral("***"), QString(), 3)});
    }
    return out;
}

const QString kMapSymbols = QStringLiteral("Map Symbols");

} // namespace

TEST(StyleMapping, ReadingTable)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<Pair> points;
        std::vector<Pair> lines;
        std::vector<Pair> regions;
    };
    // Some cases are less plain. "8***-3" holds a number, but a fill pattern cannot be negative,
    // so the default 1 stays. 99999999999 is beyond 32 bits and 70000 beyond 16, so that row gets
    // 100001 and 43 but keeps its font F. A point entry without '=' loses only its engine code: 50
    // is still found as the second value.
    const std::vector<Case> cases = {
        {"three sections",
         "[POINT]\r\nstyle_0=100015***32***Map Symbols\r\n[LINE]\r\nstyle_0=0***2\r\n"
         "style_1=1***6\r\n[REGION]\r\nstyle_0=2***3\r\n",
         {{100015, 32, kMapSymbols}},
         {{0, 2, {}}, {1, 6, {}}},
         {{2, 3, {}}}},
        {"a blank line hides nothing",
         "[POINT]\r\nstyle_0=36***40***Wingdings\r\n\r\n[LINE]\r\nstyle_0=3***9\r\n   \r\n"
         "[REGION]\r\nstyle_0=4***5\r\n",
         {{36, 40, QStringLiteral("Wingdings")}},
         {{3, 9, {}}},
         {{4, 5, {}}}},
        {"an entry without '=' takes the engine default",
         "[POINT]\r\nno equals***50***Map Symbols\r\n[LINE]\r\njunk\r\n[REGION]\r\nx\r\n",
         {{100001, 50, kMapSymbols}},
         {{0, 1, {}}},
         {{0, 1, {}}}},
        {"a MapInfo value that is no number takes the default",
         "[LINE]\r\nstyle_0=12***abc\r\n[POINT]\r\nstyle_0=7***x***\r\n[REGION]\r\nstyle_0=8***-"
         "3\r\n",
         {{7, 43, kMapSymbols}},
         {{12, 1, {}}},
         {{8, 1, {}}}},
        {"sections are matched exactly",
         "style_0=1***2\r\n[line]\r\nstyle_0=3***4\r\n[LINE] \r\nstyle_0=5***6\r\n[TEXT]\r\n"
         "style_0=7***8\r\n[ POINT]\r\nstyle_0=9***10***A\r\n",
         {},
         {},
         {}},
        {"duplicate keys both count, in file order",
         "[LINE]\r\nstyle_0=1***2\r\nstyle_0=1***3\r\n",
         {},
         {{1, 2, {}}, {1, 3, {}}},
         {}},
        {"line feeds alone end lines too",
         "[REGION]\nstyle_0=6***12\nstyle_1=7***71\n",
         {},
         {},
         {{6, 12, {}}, {7, 71, {}}}},
        {"codes that do not fit take the defaults",
         "[POINT]\r\nstyle_0=99999999999***70000***F\r\n",
         {{100001, 43, QStringLiteral("F")}},
         {},
         {}},
    };
    for (const Case& c : cases) {
        const StyleLists lists = ListsFromMapping(ReadStyleMapLines(QString::fromUtf8(c.text)));
        // The lists are indexed by kind, so the order of the sections in the text does not matter,
        // as the case with [LINE] before [POINT] shows.
        EXPECT_EQ(Pairs(lists[kPointKind]), c.points) << c.name;
        EXPECT_EQ(Pairs(lists[kLineKind]), c.lines) << c.name;
        EXPECT_EQ(Pairs(lists[kRegionKind]), c.regions) << c.name;
    }
}

TEST(StyleMapping, StoredLinesKeepTheirSectionAndValuesAreFoundByPosition)
{
    // Five lines give three stored ones: the headers are not stored themselves but go in front of
    // the entries below them. The line before the first header has an empty section, so it begins
    // with ***.
    const QStringList stored = ReadStyleMapLines(QStringLiteral(
        "before\r\n[POINT]\r\nstyle_3=100001***43***Map Symbols\r\n[LINE]\r\na=b=c\r\n"));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0], QStringLiteral("***before"));
    EXPECT_EQ(stored[1], QStringLiteral("[POINT]***style_3=100001***43***Map Symbols"));
    EXPECT_EQ(StoredSection(stored[1]), QStringLiteral("[POINT]"));
    EXPECT_EQ(StoredValue(stored[1], 1), QStringLiteral("100001"));
    EXPECT_EQ(StoredValue(stored[1], 2), QStringLiteral("43"));
    EXPECT_EQ(StoredValue(stored[1], 3), QStringLiteral("Map Symbols"));
    EXPECT_EQ(StoredValue(stored[1], 4), QString());
    // Only the first '=' parts the key from the value; a later one stays in the value.
    EXPECT_EQ(StoredValue(stored[2], 1), QStringLiteral("b=c"));
    EXPECT_EQ(StoredSection(stored[0]), QString());
}

TEST(StyleMapping, AMissingFileGivesNoLines)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ReadStyleMapFile(dir.filePath(QStringLiteral("none.dat"))).isEmpty());
}

TEST(StyleMapping, EmptyListsWriteTheThreeSectionLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kStyleMapFileName));
    // The headers are written even with nothing below them. No blank line may stand between them,
    // since the editor's reading would end there.
    ASSERT_TRUE(WriteStyleMapFile(path, StyleLists{}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[POINT]\r\n[LINE]\r\n[REGION]\r\n"));
}

TEST(StyleMapping, RowsAreWrittenInDisplayOrderWithKeysCountedPerSection)
{
    StyleLists lists;
    for (int i = 0; i < 2; ++i)
        lists[kPointKind].push_back(NewStyleRow(kPointKind));
    lists[kPointKind][1].QuonStyle = QStringLiteral("0,150,36,0,");
    lists[kLineKind].push_back(NewStyleRow(kLineKind));
    lists[kLineKind][0].QuonStyle = QStringLiteral("255,3,10000,");
    MapInfoStyle pen = StringToMapXStyle(lists[kLineKind][0].MapXStyle);
    pen.LinePattern = 59;
    lists[kLineKind][0].MapXStyle = MapXStyleToString(pen);
    lists[kRegionKind].push_back(NewStyleRow(kRegionKind));
    // Keys follow the list order and start again at 0 in each section. Reading does not depend on
    // them: entries with equal keys both count.
    EXPECT_EQ(StyleMapFileText(lists),
              QStringLiteral("[POINT]\r\nstyle_0=100001***43***ROvovezovu\r\n"
                             "style_1=36***43***ROvovezovu\r\n[LINE]\r\nstyle_0=10000***59\r\n"
                             "[REGION]\r\nstyle_0=1***1\r\n"));
}

TEST(StyleMapping, SavingKeepsOnlyThePairedCodesAndTheFont)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kStyleMapFileName));
    StyleLists lists;
    StyleRow point = NewStyleRow(kPointKind);
    // The parts that are not saved, such as 45, 300 and 255, differ from their defaults here. With
    // defaults in those places their loss would go unseen.
    point.QuonStyle = QStringLiteral("45,300,60001,255,");
    MapInfoStyle symbol = StringToMapXStyle(point.MapXStyle);
    symbol.SymbolCharacter = 33;
    symbol.SymbolFont.Name = QString::fromUtf8("Топография");
    symbol.SymbolColor = 255;
    symbol.SymbolFont.Size = 24;
    point.MapXStyle = MapXStyleToString(symbol);
    lists[kPointKind].push_back(point);
    StyleRow fill = NewStyleRow(kRegionKind);
    fill.QuonStyle = QStringLiteral("255,5,2,65280,0,953022,0,");
    MapInfoStyle brush = StringToMapXStyle(fill.MapXStyle);
    brush.FillPattern = 49;
    brush.FillColor = 12;
    fill.MapXStyle = MapXStyleToString(brush);
    lists[kRegionKind].push_back(fill);
    ASSERT_TRUE(WriteStyleMapFile(path, lists));

    // cp1251 on disk, CR LF.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains(common::ToCp1251(QString::fromUtf8("Топография"))));
    // cp1251 holds a Cyrillic letter in one byte and UTF-8 in two, so the check tells the
    // encodings apart.
    EXPECT_FALSE(bytes.contains(QString::fromUtf8("Топография").toUtf8()));
    EXPECT_EQ(bytes.count("\r\n"), 5);

    const StyleLists back = ListsFromMapping(ReadStyleMapFile(path));
    ASSERT_EQ(back[kPointKind].size(), 1u);
    EXPECT_EQ(back[kPointKind][0].QuonStyle, QStringLiteral("0,150,60001,0,"));
    // Comparing whole styles also covers the colour 255 and the size 24 set above, which must be
    // back at their defaults.
    MapInfoStyle expectedSymbol = MapInfoDefaultStyle();
    expectedSymbol.SymbolCharacter = 33;
    expectedSymbol.SymbolFont.Name = QString::fromUtf8("Топография");
    EXPECT_EQ(StringToMapXStyle(back[kPointKind][0].MapXStyle), expectedSymbol);
    ASSERT_EQ(back[kRegionKind].size(), 1u);
    // For a region only the engine code 953022 and the pattern 49 return; the fill colour 12 falls
    // back to 0.
    EXPECT_EQ(back[kRegionKind][0].QuonStyle, QStringLiteral("0,1,0,0,16777215,953022,-1,"));
    EXPECT_EQ(StringToMapXStyle(back[kRegionKind][0].MapXStyle).FillPattern, 49u);
    EXPECT_EQ(StringToMapXStyle(back[kRegionKind][0].MapXStyle).FillColor, 0u);
}

TEST(StyleMapping, TheEditorReadsWhatTheToolWrites)
{
    StyleLists lists;
    // Builds a row from an engine text and an edited style. The change must take the style by
    // reference, or its edit would be lost before the style is written back.
    const auto row = [](int kind, const QString& quon, auto change) {
        StyleRow r = NewStyleRow(kind);
        r.QuonStyle = quon;
        MapInfoStyle s = StringToMapXStyle(r.MapXStyle);
        change(s);
        r.MapXStyle = MapXStyleToString(s);
        return r;
    };
    lists[kPointKind].push_back(row(kPointKind, QStringLiteral("0,150,100015,0,"), [](auto& s) {
        s.SymbolCharacter = 32;
        s.SymbolFont.Name = QStringLiteral("Map Symbols");
    }));
    // A vector symbol adds its kind after the font; the editor passes over it.
    lists[kPointKind].push_back(row(kPointKind, QStringLiteral("0,150,2360,0,"), [](auto& s) {
        s.SymbolKind = kVectorSymbol;
        s.SymbolCharacter = 35;
        s.SymbolFont.Name = QStringLiteral("Map Symbols");
    }));
    // A name the entry line cannot hold is made safe.
    lists[kPointKind].push_back(row(kPointKind, QStringLiteral("0,150,36,0,"), [](auto& s) {
        s.SymbolFont.Name = QStringLiteral("A=B***C");
    }));
    lists[kLineKind].push_back(
        row(kLineKind, QStringLiteral("0,1,5,"), [](auto& s) { s.LinePattern = 3; }));
    lists[kRegionKind].push_back(row(kRegionKind, QStringLiteral("0,1,0,0,16777215,7,-1,"),
                                     [](auto& s) { s.FillPattern = 8; }));
    const QString text = StyleMapFileText(lists);
    // The fourth value, 2, is the symbol kind. A font symbol writes none, so a missing kind must
    // read as kFontSymbol.
    EXPECT_TRUE(text.contains(QStringLiteral("style_1=2360***35***Map Symbols***2\r\n")));
    // In the third font '=' turns into a space and *** into **. Left as it was, "A=B***C" would be
    // cut by both separators, and the editor would not see the whole name.
    EXPECT_EQ(EditorEntries(text, QStringLiteral("[POINT]")),
              (std::vector<Pair>{{100015, 32, kMapSymbols},
                                 {2360, 35, kMapSymbols},
                                 {36, 43, QStringLiteral("A B**C")}}));
    EXPECT_EQ(EditorEntries(text, QStringLiteral("[LINE]")), (std::vector<Pair>{{5, 3, {}}}));
    EXPECT_EQ(EditorEntries(text, QStringLiteral("[REGION]")), (std::vector<Pair>{{7, 8, {}}}));

    // And the tool reads the kind back.
    const StyleLists back = ListsFromMapping(ReadStyleMapLines(text));
    ASSERT_EQ(back[kPointKind].size(), 3u);
    EXPECT_EQ(StringToMapXStyle(back[kPointKind][0].MapXStyle).SymbolKind, kFontSymbol);
    EXPECT_EQ(StringToMapXStyle(back[kPointKind][1].MapXStyle).SymbolKind, kVectorSymbol);
    // Writing what was read gives the same text, so the replaced font name is already in its final
    // form and another save does not alter it.
    EXPECT_EQ(StyleMapFileText(back), text);
}

// A bitmap symbol keeps its picture file through the file, as a vector symbol keeps its kind;
// the next row does not take the picture over.
TEST(StyleMapping, ABitmapSymbolKeepsItsPictureFile)
{
    StyleLists lists;
    StyleRow bitmap = NewStyleRow(kPointKind);
    bitmap.QuonStyle = QStringLiteral("0,150,2360,0,");
    MapInfoStyle picture = StringToMapXStyle(bitmap.MapXStyle);
    picture.SymbolKind = kBitmapSymbol;
    picture.BitmapName = QStringLiteral("PIN1-32.BMP");
    bitmap.MapXStyle = MapXStyleToString(picture);
    lists[kPointKind].push_back(bitmap);
    lists[kPointKind].push_back(NewStyleRow(kPointKind));
    const QString text = StyleMapFileText(lists);
    // The kind 1 comes fourth and the picture file fifth, behind the three values the editor
    // reads, so the positions it uses do not shift.
    EXPECT_TRUE(
        text.contains(QStringLiteral("style_0=2360***43***ROvovezovu***1***PIN1-32.BMP\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("style_1=100001***43***ROvovezovu\r\n")));
    // The editor's reading still sees the code, the character and the font.
    EXPECT_EQ(EditorEntries(text, QStringLiteral("[POINT]")).front(),
              (Pair{2360, 43, QStringLiteral("ROvovezovu")}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kStyleMapFileName));
    ASSERT_TRUE(WriteStyleMapFile(path, lists));
    const StyleLists back = ListsFromMapping(ReadStyleMapFile(path));
    ASSERT_EQ(back[kPointKind].size(), 2u);
    const MapInfoStyle first = StringToMapXStyle(back[kPointKind][0].MapXStyle);
    EXPECT_EQ(first.SymbolKind, kBitmapSymbol);
    EXPECT_EQ(first.BitmapName, QStringLiteral("PIN1-32.BMP"));
    const MapInfoStyle second = StringToMapXStyle(back[kPointKind][1].MapXStyle);
    EXPECT_EQ(second.SymbolKind, kFontSymbol);
    // A row without a fifth value keeps the default picture name, which is why the comparison is
    // with the default style.
    EXPECT_EQ(second.BitmapName, MapInfoDefaultStyle().BitmapName);
    EXPECT_EQ(StyleMapFileText(back), text);
}

TEST(StyleMapping, AFileThatCannotBeWrittenStaysAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kStyleMapFileName));
    ASSERT_TRUE(common::WriteTextFile(path, QStringLiteral("[POINT]\r\n")));
    StyleLists lists;
    lists[kLineKind].push_back(NewStyleRow(kLineKind));
    EXPECT_FALSE(WriteStyleMapFile(dir.filePath(QStringLiteral("missing/folder/x.dat")), lists));
    // A folder where the file should be.
    const QString blocked = dir.filePath(QStringLiteral("blocked.dat"));
    // This makes blocked.dat itself a folder with another one inside, so the name is taken by a
    // folder that is not empty.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(WriteStyleMapFile(blocked, lists));
    EXPECT_EQ(*common::ReadTextFile(path), QStringLiteral("[POINT]\r\n"));
}

TEST(StyleMapping, NewRowsHoldTheDefaultsOfTheirKind)
{
    EXPECT_EQ(NewStyleRow(kPointKind).QuonStyle, QStringLiteral("0,150,100001,0,"));
    EXPECT_EQ(NewStyleRow(kLineKind).QuonStyle, QStringLiteral("0,1,0,"));
    EXPECT_EQ(NewStyleRow(kRegionKind).QuonStyle, QStringLiteral("0,1,0,0,16777215,1,-1,"));
    // The kinds count from 0 without gaps, which lets a loop reach them. They all start from the
    // same 43-field text; the kind decides which field is paired: 2 for points, 20 for lines, 24
    // for regions.
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        EXPECT_EQ(NewStyleRow(kind).MapXStyle, DefaultMapXStyleString());
        EXPECT_EQ(NewStyleRow(kind).Kind, kind);
    }
}
