/*
 * Runs the loading and saving of style settings against a real ini file in a temporary folder.
 * SaveStyleSetting writes one key, a group or the whole set, LoadStyleSettings reads the set back,
 * and ReloadDrawingStyles picks up only part of it. The fixture's put and value go to the file
 * through the ini functions directly, so each direction can be checked without the other. For the
 * round trips, changedSet makes the stored members differ from their defaults and expectKeyedEqual
 * compares just those members.
 */
#include "common/ini_file.h"
#include "styles/style_codec.h"
#include "styles/style_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

using namespace styles;

namespace {

// Each test gets a fixture object of its own, hence a fresh folder in which no settings file
// exists until the test writes one.
class StyleSettings : public ::testing::Test {
protected:
    QString settings() const { return dir.filePath(QStringLiteral("settings.dat")); }
    QString value(const char* key) const
    {
        return common::IniReadString(settings(), QStringLiteral("STYLE"), QLatin1String(key));
    }
    void put(const QString& key, const QString& v) const
    {
        // ASSERT leaves only this helper when a write fails; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(common::IniWriteString(settings(), QStringLiteral("STYLE"), key, v));
    }
    // Key names of section STYLE in file order.
    QStringList keysInFile() const
    {
        // The file is read as text because a lookup by key name would not show the order of the
        // keys or a repeated one.
        QFile file(settings());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList keys;
        bool inStyle = false;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            // Trimming drops a carriage return left by the split at line feeds, so that the
            // section name below can match exactly.
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inStyle = line == QLatin1String("[STYLE]");
                continue;
            }
            if (inStyle && line.contains(QLatin1Char('=')))
                keys << line.section(QLatin1Char('='), 0, 0);
        }
        return keys;
    }

    QTemporaryDir dir;
};

// A set in which every keyed member differs from its default.
StyleSet changedSet()
{
    StyleSet set;
    set.StyleRoomBorderLine.Color = 0x00FF00;
    set.StyleRoomBorderLine.FillStyle = 953022;
    set.StyleRoomSquareText.FixedFontSize = 70;
    set.StyleRoomDistanceText.FontHeight = 0.5;
    set.StyleRoomDistanceText500.FontHeight = 2.5;
    set.StyleSetkaLine.LineStyle = 1;
    set.StyleSetkaText.FontName = QStringLiteral("DejaVu Sans Mono");
    set.StyleOppt.SymbolSize = 150;
    set.StylePiket.SymbolCode = 36;
    set.StyleDefSymbol.SymbolAngle = 45;
    set.StyleDefLine.Color = 0xFF000008; // a system colour: top bit set
    set.StyleDefRegion.FillTransparent = false;
    set.StyleDefText.Align = 7;
    set.StyleDefText.Angle = 30;
    set.StyleDefText500.Bold = true;
    set.StyleLabelText.Italic = true;
    set.StyleLabelText500.Color = 255;
    set.StyleLabelLine.LineWidth = 3;
    set.StyleRulerSize = QStringLiteral("Крупный");
    set.WallMaterialColors[1] = 0x0000FF;
    // Slots 9 and 12 are reached through keys 8 and 11, so the shift between key and slot is
    // exercised. Slot 8 has no key and must stay at its default here, or the round trip could not
    // hold.
    set.WallMaterialColors[9] = 0x808080;
    set.WallMaterialColors[12] = 0xFFFFFF;
    return set;
}

void expectKeyedEqual(const StyleSet& a, const StyleSet& b)
{
    // The checks are non-fatal, so one run names each member that differs. Members without a key,
    // such as the preview styles, are left out because a load cannot restore them.
    EXPECT_EQ(a.StyleRoomBorderLine, b.StyleRoomBorderLine);
    EXPECT_EQ(a.StyleRoomSquareText, b.StyleRoomSquareText);
    EXPECT_EQ(a.StyleRoomDistanceText, b.StyleRoomDistanceText);
    EXPECT_EQ(a.StyleRoomDistanceText500, b.StyleRoomDistanceText500);
    EXPECT_EQ(a.StyleSetkaLine, b.StyleSetkaLine);
    EXPECT_EQ(a.StyleSetkaText, b.StyleSetkaText);
    EXPECT_EQ(a.StyleOppt, b.StyleOppt);
    EXPECT_EQ(a.StylePiket, b.StylePiket);
    EXPECT_EQ(a.StyleDefSymbol, b.StyleDefSymbol);
    EXPECT_EQ(a.StyleDefLine, b.StyleDefLine);
    EXPECT_EQ(a.StyleDefRegion, b.StyleDefRegion);
    EXPECT_EQ(a.StyleDefText, b.StyleDefText);
    EXPECT_EQ(a.StyleDefText500, b.StyleDefText500);
    EXPECT_EQ(a.StyleLabelText, b.StyleLabelText);
    EXPECT_EQ(a.StyleLabelText500, b.StyleLabelText500);
    EXPECT_EQ(a.StyleLabelLine, b.StyleLabelLine);
    EXPECT_EQ(a.StyleRulerSize, b.StyleRulerSize);
    EXPECT_EQ(a.WallMaterialColors, b.WallMaterialColors);
}

TEST_F(StyleSettings, WithoutSettingsFileEveryMemberKeepsItsDefault)
{
    StyleSet set;
    LoadStyleSettings(set, settings());
    expectKeyedEqual(set, StyleSet());
    EXPECT_EQ(set.StyleRulerSize, QStringLiteral("Стандартный"));
    EXPECT_FALSE(QFile::exists(settings()));
}

TEST_F(StyleSettings, SaveAllThenLoadRoundTripsInLoadOrder)
{
    const StyleSet saved = changedSet();
    // An empty key name stands for all keys.
    EXPECT_TRUE(SaveStyleSetting(saved, QString(), settings()));

    StyleSet loaded;
    LoadStyleSettings(loaded, settings());
    expectKeyedEqual(loaded, saved);

    // The comparison covers order and count, so an extra, missing or repeated key fails too.
    // STYLE_PIKET comes last, after the ruler size, and not beside STYLE_OPPT.
    QStringList expected = {"STYLE_ROOM_BORDER_LINE",
                            "STYLE_ROOM_SQUARE_TEXT",
                            "STYLE_ROOM_DISTANCE_TEXT",
                            "STYLE_ROOM_DISTANCE_TEXT500",
                            "STYLE_SETKA_LINE",
                            "STYLE_SETKA_TEXT",
                            "STYLE_OPPT",
                            "STYLE_DEF_SYMBOL",
                            "STYLE_DEF_LINE",
                            "STYLE_DEF_REGION",
                            "STYLE_DEF_TEXT",
                            "STYLE_DEF_TEXT500",
                            "STYLE_LABEL_TEXT",
                            "STYLE_LABEL_TEXT500",
                            "STYLE_LABEL_LINE"};
    for (int k = 1; k <= 11; ++k)
        expected << QStringLiteral("STYLE_WALL_MATERIAL_%1").arg(k);
    expected << "STYLE_RULER_SIZE"
             << "STYLE_PIKET";
    EXPECT_EQ(keysInFile(), expected);

    // Values as written: the text style with its anchor and angle, the colour unsigned.
    EXPECT_EQ(value(STYLE_DEF_TEXT),
              QStringLiteral("7,GOST type A,0,0,0.32,30,0,0,0,0,0,0,0,0,0,16777215,0,"));
    // 0xFF000008 is 4278190088, above the signed 32-bit range; a signed conversion would write a
    // negative number.
    EXPECT_EQ(value(STYLE_DEF_LINE), QStringLiteral("4278190088,1,0,"));
    // Colours with a known name are written by that name, others as $ and eight hex digits. Red is
    // the low byte, so 0x0000FF is clRed. Key 8 shows slot 9 and key 11 shows slot 12.
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_1"), QStringLiteral("clRed"));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_2"), QStringLiteral("$00B3C8FB"));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_8"), QStringLiteral("clGray"));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_11"), QStringLiteral("clWhite"));
    EXPECT_EQ(value(STYLE_RULER_SIZE), QStringLiteral("Крупный"));
}

TEST_F(StyleSettings, DefaultWallColoursAreWrittenAsIdentifiers)
{
    StyleSet set;
    set.WallMaterialColors[4] = 0x00FFFF; // one change: all eleven keys are written
    EXPECT_TRUE(SaveStyleSetting(set, QString(), settings()));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_1"), QStringLiteral("$00DFDFDF"));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_4"), QStringLiteral("clYellow"));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_7"), QStringLiteral("clWhite"));
    // Key 10 shows slot 11, whose default 12040191 is B7B7FF in hexadecimal.
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_10"), QStringLiteral("$00B7B7FF"));
    EXPECT_EQ(value("STYLE_WALL_MATERIAL_11"), QStringLiteral("clBlack"));
}

TEST_F(StyleSettings, WallKeyEightSetsSlotNineAndSlotEightStaysWhite)
{
    put("STYLE_WALL_MATERIAL_8", "clRed");
    put("STYLE_WALL_MATERIAL_7", "255"); // decimal
    put("STYLE_WALL_MATERIAL_9", "$00FF0000");
    put("STYLE_WALL_MATERIAL_2", "зеленый"); // not a colour: slot keeps its value
    put("STYLE_WALL_MATERIAL_12", "clBlue"); // no such key: nothing reads it
    StyleSet set;
    LoadStyleSettings(set, settings());
    EXPECT_EQ(set.WallMaterialColors[9], 0x0000FFu);
    EXPECT_EQ(set.WallMaterialColors[8], 0xFFFFFFu);
    EXPECT_EQ(set.WallMaterialColors[7], 255u);
    EXPECT_EQ(set.WallMaterialColors[10], 0xFF0000u);
    EXPECT_EQ(set.WallMaterialColors[2], 11782395u);
    // Slot 12 is filled by key 11, so the value under key 12 has no effect and the default 0
    // remains.
    EXPECT_EQ(set.WallMaterialColors[12], 0u);
}

TEST_F(StyleSettings, ShortOrBrokenValuesChangeOnlyWhatTheyHold)
{
    put(QLatin1String(STYLE_DEF_TEXT), "4,Arial,20,");        // three fields of seventeen
    put(QLatin1String(STYLE_DEF_REGION), "255,2,x,0,0,0,0,"); // stops at the third field
    put(QLatin1String(STYLE_OPPT), "-");                      // no style
    put(QLatin1String(STYLE_PIKET), "0,120,36,");             // colour missing: black
    StyleSet set;
    // The default colour is 0 as well, so 255 is set first: only then does a 0 after loading show
    // that a missing colour is set to black and not just left alone.
    set.StylePiket.Color = 255;
    LoadStyleSettings(set, settings());
    const StyleSet defaults;

    engine::TextStyle text = defaults.StyleDefText;
    text.Align = 4;
    text.FontName = QStringLiteral("Arial");
    text.FixedFontSize = 20;
    EXPECT_EQ(set.StyleDefText, text);

    // The fields before the unreadable one are taken and those after it are not, so the fill
    // fields keep their defaults and do not become 0.
    engine::Style region = defaults.StyleDefRegion;
    region.Color = 255;
    region.LineWidth = 2;
    EXPECT_EQ(set.StyleDefRegion, region);

    EXPECT_EQ(set.StyleOppt, defaults.StyleOppt);
    EXPECT_EQ(set.StylePiket.SymbolSize, 120);
    EXPECT_EQ(set.StylePiket.SymbolCode, 36);
    EXPECT_EQ(set.StylePiket.Color, 0u);
}

TEST_F(StyleSettings, EmptyRulerSizeGivesTheStandardSize)
{
    StyleSet set;
    // Starts from a size other than the standard one, so that the standard size can only come from
    // the load.
    set.StyleRulerSize = QStringLiteral("Мелкий");
    put(QLatin1String(STYLE_RULER_SIZE), "");
    LoadStyleSettings(set, settings());
    EXPECT_EQ(set.StyleRulerSize, QStringLiteral("Стандартный"));
    put(QLatin1String(STYLE_RULER_SIZE), QStringLiteral("Средний"));
    LoadStyleSettings(set, settings());
    EXPECT_EQ(set.StyleRulerSize, QStringLiteral("Средний"));
}

TEST_F(StyleSettings, OneKeyGroupAtATime)
{
    StyleSet set = changedSet();
    EXPECT_TRUE(SaveStyleSetting(set, QLatin1String(STYLE_LABEL_LINE), settings()));
    EXPECT_EQ(keysInFile(), QStringList{"STYLE_LABEL_LINE"});
    EXPECT_EQ(value(STYLE_LABEL_LINE), QStringLiteral("0,3,0,"));

    EXPECT_TRUE(SaveStyleSetting(set, QLatin1String(STYLE_PIKET), settings()));
    EXPECT_TRUE(SaveStyleSetting(set, QLatin1String(STYLE_RULER_SIZE), settings()));
    EXPECT_TRUE(SaveStyleSetting(set, QLatin1String(STYLE_WALL_MATERIAL), settings()));
    // Each save adds to the file and keeps what earlier saves wrote: three single keys and the
    // eleven wall keys make 14.
    EXPECT_EQ(keysInFile().size(), 1 + 1 + 1 + 11);
    EXPECT_EQ(value(STYLE_PIKET), QStringLiteral("0,100,36,0,"));

    // Any other text writes nothing.
    const QStringList before = keysInFile();
    // The wall keys are saved only as a group, so the name of a single one is refused like an
    // unknown key.
    EXPECT_FALSE(SaveStyleSetting(set, QStringLiteral("STYLE_WALL_MATERIAL_3"), settings()));
    EXPECT_FALSE(SaveStyleSetting(set, QStringLiteral("STYLE_UNKNOWN"), settings()));
    EXPECT_EQ(keysInFile(), before);
}

TEST_F(StyleSettings, ReloadOfDrawingStylesTakesOnlyTheFiveNonEmptyKeys)
{
    StyleSet stored;
    stored.StyleDefLine.LineStyle = 142;
    stored.StyleDefText.FontHeight = 0.5;
    stored.StyleLabelLine.LineStyle = 2;
    EXPECT_TRUE(SaveStyleSetting(stored, QLatin1String(STYLE_DEF_LINE), settings()));
    EXPECT_TRUE(SaveStyleSetting(stored, QLatin1String(STYLE_DEF_TEXT), settings()));
    EXPECT_TRUE(SaveStyleSetting(stored, QLatin1String(STYLE_LABEL_LINE), settings()));

    StyleSet live;
    live.StyleDefLine.LineStyle = 8;     // changed without saving: taken back
    live.StyleDefSymbol.SymbolCode = 84; // its key is empty: stays
    live.StyleLabelLine.LineStyle = 1;   // not a drawing style: stays
    // Three outcomes are set up: a drawing style stored in the file is taken, one whose key is not
    // there keeps its live value, and the label line stays at 1 although the file holds 2 for it.
    ReloadDrawingStyles(live, settings());
    EXPECT_EQ(live.StyleDefLine.LineStyle, 142);
    EXPECT_EQ(live.StyleDefText.FontHeight, 0.5);
    EXPECT_EQ(live.StyleDefSymbol.SymbolCode, 84);
    EXPECT_EQ(live.StyleLabelLine.LineStyle, 1);
}

TEST_F(StyleSettings, ResetThenSaveAllRewritesEveryKey)
{
    StyleSet set = changedSet();
    EXPECT_TRUE(SaveStyleSetting(set, QString(), settings()));
    // The file still holds the changed values here, so the second save has to write defaults too;
    // skipping them would leave old values behind.
    InitDefaultStyles(set);
    EXPECT_TRUE(SaveStyleSetting(set, QString(), settings()));
    // Loading starts from the changed set, so a key that is not in the file or not read shows up
    // as a difference.
    StyleSet loaded = changedSet();
    LoadStyleSettings(loaded, settings());
    StyleSet expected;
    expected.WallMaterialColors = changedSet().WallMaterialColors; // saved as they are
    expectKeyedEqual(loaded, expected);
}

} // namespace
