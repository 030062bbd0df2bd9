// The style mapping between the engine and MapInfo: the file the style tool writes, its two
// lookups, the symbol fonts, colours and line widths.

#include "output/style_mapping.h"

#include "common/program_paths.h"
#include "common/text_file.h"
#include "tests/common/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvz::test {
namespace {

using namespace output;

class StyleMappingTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(kStyleMappingFile));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(StyleMappingTest, MissingFileGivesTheDefaults)
{
    const StyleMappingList none = LoadStyleMappingFile(QDir(dir.path()).filePath("none.dat"));
    EXPECT_TRUE(none.isEmpty());
    const MapInfoSymbol s = SymbolToMapInfo(none, 2360);
    EXPECT_EQ(s.number, 50);
    EXPECT_EQ(s.font, QStringLiteral("Map Symbols"));
    QString font = QStringLiteral("x");
    EXPECT_EQ(ToMapInfoStyle(none, kMapInfoPen, 3, font), 2);
    EXPECT_EQ(font, QStringLiteral("x")); // only symbols touch the font
    EXPECT_EQ(ToMapInfoStyle(none, kMapInfoBrush, 3, font), 4); // vertical lines, as MapInfo's
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoSymbol, 50, QStringLiteral("Wingdings")), 1300);
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoPen, 7, {}), 0);
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoBrush, 7, {}), 6);
}

// MapInfo has no brush 0: without a mapping file every fill still reaches MapInfo as the
// pattern that looks like it, and comes back as it went.
TEST_F(StyleMappingTest, FillsWithoutAnEntryTakeTheMapInfoBrushOfTheirLook)
{
    const StyleMappingList none;
    QString font;
    const struct {
        int fillStyle;
        int brush;
    } out[] = {{0, 2},
               {1, 1},
               {2, 3},
               {3, 4},
               {4, 5},
               {5, 6},
               {6, 7},
               {7, 8},
               // the two-material wall hatch, and a fill no table knows: its colour at least
               {953022, 6},
               {4711, 2}};
    for (const auto& c : out)
        EXPECT_EQ(ToMapInfoStyle(none, kMapInfoBrush, c.fillStyle, font), c.brush) << c.fillStyle;
    for (int fill = 0; fill <= 7; ++fill)
        EXPECT_EQ(FromMapInfoStyle(none, kMapInfoBrush,
                                   ToMapInfoStyle(none, kMapInfoBrush, fill, font), {}),
                  fill);
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoBrush, 40, {}), 1); // a screen the engine lacks

    // The user's own entries win in both directions; the table fills in the rest.
    const StyleMappingList list = LoadStyleMappingFile(Write("[REGION]\r\nstyle_0=0***12\r\n"));
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoBrush, 0, font), 12);
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoBrush, 4, font), 5);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoBrush, 12, {}), 0);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoBrush, 2, {}), 0);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoBrush, 8, {}), 7);
}

// The file as the style synchronisation tool writes it: code page 1251, CR LF, the three
// section lines always, "style_<i>=" keys counted per section.
TEST_F(StyleMappingTest, FileOfTheStyleToolIsRead)
{
    const QString path = Write(common::ToCp1251(QString::fromUtf8(
        "[POINT]\r\n"
        "style_0=2360***36***Wingdings\r\n"
        "style_1=100001***43***Символы\r\n"
        "style_2=77***12***\r\n"
        "[LINE]\r\n"
        "style_0=12***5\r\n"
        "style_1=12***9\r\n" // the first entry of a code wins
        "style_2=0***7\r\n"
        "style_3=5***3\r\n"
        "style_4=x***4\r\n"
        "[REGION]\r\n"
        "style_0=3***8\r\n")));
    const StyleMappingList list = LoadStyleMappingFile(path);
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list[0], QStringLiteral("[POINT]***style_0=2360***36***Wingdings"));

    QString font;
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoSymbol, 2360, font), 36);
    EXPECT_EQ(font, QStringLiteral("Wingdings"));
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoSymbol, 100001, font), 43);
    EXPECT_EQ(font, QString::fromUtf8("Символы"));
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoSymbol, 77, font), 12);
    EXPECT_EQ(font, QString()); // an entry without a font gives none …
    EXPECT_EQ(SymbolToMapInfo(list, 77).font, QStringLiteral("Map Symbols")); // … exported so
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoPen, 12, font), 5);
    // Solid and invisible lines keep their patterns; without an entry the default stays.
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoPen, 0, font), 2);
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoPen, 5, font), 1);
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoBrush, 3, font), 8);
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoBrush, 12, font), 2); // sections stay apart

    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoPen, 7, {}), 0);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoPen, 9, {}), 12);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoPen, 4, {}), 0); // "x" is no code
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoBrush, 8, {}), 3);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoSymbol, 36, QStringLiteral("Wingdings")), 2360);
    // The font is compared exactly.
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoSymbol, 36, QStringLiteral("wingdings")), 1300);
    EXPECT_EQ(FromMapInfoStyle(list, kMapInfoSymbol, 43, QString::fromUtf8("Символы")), 100001);

    // The program folder's file is the one the lookups use.
    const ScopedEnv programDir(common::kProgramDirVariable, QFile::encodeName(dir.path()));
    EXPECT_EQ(LoadStyleMapping(), list);
}

TEST_F(StyleMappingTest, ReadingStopsAtTheFirstEmptyLine)
{
    const QString path = Write("[LINE]\r\nstyle_0=1***6\r\n\r\nstyle_1=2***7\r\n[REGION]\r\n"
                               "style_0=3***4\r\n");
    const StyleMappingList list = LoadStyleMappingFile(path);
    EXPECT_EQ(list, QStringList{QStringLiteral("[LINE]***style_0=1***6")});
    QString font;
    EXPECT_EQ(ToMapInfoStyle(list, kMapInfoPen, 2, font), 2);
    // A UTF-8 file reads as well.
    const QString utf = Write(QString::fromUtf8("[POINT]\nstyle_0=5***40***Шрифт\n").toUtf8());
    EXPECT_EQ(LoadStyleMappingFile(utf).value(0),
              QString::fromUtf8("[POINT]***style_0=5***40***Шрифт"));
}

TEST(SymbolFonts, EveryRangeBothWays)
{
    const StyleMappingList none;
    struct Case {
        int engine;
        const char* font;
        int number;
        int sizeAddition;
    };
    const Case cases[] = {
        {100015, "Map Symbols", 32, 0},   {100050, "Map Symbols", 67, 0},
        {60001, "UZ10000", 33, 0},        {60129, "UZ10000", 161, 0},
        {60222, "UZ10000", 254, 0},       {60224, "UZ10000les", 65, 100},
        {60271, "UZdorogi", 33, 0},       {60294, "ROvovezovu", 40, 150},
        {60301, "UZgidrografia", 33, 100}, {60369, "UZgrunt_bolota", 46, 0},
        {60442, "UZprom_obiekt", 103, 0}, {60445, "UZrastenie", 33, 150},
        {60491, "UZrelief", 42, 150},     {60522, "UZstroenie_zdanie", 61, 0},
    };
    for (const Case& c : cases) {
        const MapInfoSymbol s = SymbolToMapInfo(none, c.engine);
        EXPECT_EQ(s.font, QString::fromLatin1(c.font)) << c.engine;
        EXPECT_EQ(s.number, c.number) << c.engine;
        EXPECT_EQ(FromMapInfoStyle(none, kMapInfoSymbol, c.number, QString::fromLatin1(c.font)),
                  c.engine)
            << c.engine;
        EXPECT_EQ(SymbolImportSizeAddition(QString::fromLatin1(c.font)), c.sizeAddition);
    }
    // Outside the ranges of their font, and "Map Symbols" numbers by their rule.
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoSymbol, 127, QStringLiteral("UZ10000")), 1300);
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoSymbol, 68, QStringLiteral("Map Symbols")), 1300);
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoSymbol, 32, QString()), 100015);
    EXPECT_EQ(FromMapInfoStyle(none, kMapInfoSymbol, 31, QString()), 1300);
}

TEST(StyleConversions, ColoursAndWidths)
{
    EXPECT_EQ(SwapRedBlue(255), 16711680);
    EXPECT_EQ(SwapRedBlue(16711680), 255);
    EXPECT_EQ(SwapRedBlue(65280), 65280);
    EXPECT_EQ(SwapRedBlue(0x123456), 0x563412);
    EXPECT_EQ(SwapRedBlue(SwapRedBlue(0xABCDEF)), 0xABCDEF);

    const std::pair<int, int> toPen[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {6, 3}, {30, 11}};
    for (const auto& [width, pen] : toPen)
        EXPECT_EQ(LineWidthToPenWidth(width), pen) << width;
    const std::pair<int, int> toWidth[] = {
        {0, 55},  {-3, 55}, {1, 1},   {2, 5},   {3, 10},  {4, 13},  {5, 16},  {6, 20},
        {7, 25},  {8, 1},   {10, 1},  {11, 3},  {20, 3},  {21, 5},  {25, 5},  {26, 10},
        {35, 13}, {40, 16}, {45, 20}, {60, 25}, {70, 30}, {80, 35}, {90, 40}, {100, 55},
        {101, 55}};
    for (const auto& [pen, width] : toWidth)
        EXPECT_EQ(PenWidthToLineWidth(pen), width) << pen;
}

} // namespace
} // namespace kvz::test
