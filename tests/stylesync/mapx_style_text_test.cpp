/*
 * Checks the conversion between a MapInfoStyle and its text of 43 fields, each closed by a comma.
 * Tests swap fields of the default text by their 1-based number and read the result over a base
 * style or into a target. Reading changes the style step by step, so a refused field ends it with
 * a MapXStyleError carrying the field's number, while a refused line or fill pattern is merely
 * passed over.
 */
#include "stylesync/mapinfo_style.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace stylesync;

namespace {

// The default text with field n (1-based) replaced.
QString WithField(int n, const QString& value)
{
    // The text ends with a comma, so the split gives 44 items, the last one empty. Joining puts
    // that closing comma back, which keeps the count that reading demands. Field 20 is items[19].
    QStringList items = DefaultMapXStyleString().split(QLatin1Char(','));
    items[n - 1] = value;
    return items.join(QLatin1Char(','));
}

// The default text with fields replaced.
QString WithFields(std::initializer_list<std::pair<int, const char*>> fields)
{
    QStringList items = DefaultMapXStyleString().split(QLatin1Char(','));
    for (const auto& [n, value] : fields)
        items[n - 1] = QString::fromUtf8(value);
    return items.join(QLatin1Char(','));
}

} // namespace

TEST(MapXStyleText, TheDefaultTextReadsIntoTheDefaultStyleAndWritesBackUnchanged)
{
    const MapInfoStyle style = StringToMapXStyle(DefaultMapXStyleString());
    EXPECT_EQ(style, MapInfoDefaultStyle());
    EXPECT_EQ(MapXStyleToString(style), DefaultMapXStyleString());
    EXPECT_EQ(style.SymbolCharacter, 43);
    EXPECT_EQ(style.SymbolFont.Name, QStringLiteral("ROvovezovu"));
    EXPECT_EQ(style.LinePattern, 1u);
    EXPECT_EQ(style.FillPattern, 1u);
    EXPECT_EQ(style.FillBackColor, 16777215u);
    EXPECT_EQ(style.TextFont.Name, QStringLiteral("Arial"));
    EXPECT_EQ(DefaultMapXStyleString().count(QLatin1Char(',')), 43);
}

TEST(MapXStyleText, ANullStyleWritesTheEmptyText)
{
    EXPECT_EQ(MapXStyleToString(static_cast<const MapInfoStyle*>(nullptr)), QString());
}

TEST(MapXStyleText, EmptyTextAndDashGiveAnIndependentCopyOfTheBase)
{
    MapInfoStyle base;
    base.LinePattern = 7;
    base.SymbolFont.Name = QStringLiteral("Wingdings");
    for (const QString& text : {QString(), QStringLiteral("-")}) {
        // An empty text and a dash hold no fields, so the count of 43 is not demanded and the base
        // comes back whole.
        MapInfoStyle copy = StringToMapXStyle(text, base);
        EXPECT_EQ(copy, base) << text.toStdString();
        copy.LinePattern = 9;
        copy.SymbolFont.Name = QStringLiteral("Other");
        EXPECT_EQ(base.LinePattern, 7u);
        EXPECT_EQ(base.SymbolFont.Name, QStringLiteral("Wingdings"));
    }
}

TEST(MapXStyleText, EveryFieldRoundTrips)
{
    // Values that depend on each other have to agree: a line width of 40 needs the unit set to
    // points, since 40 pixels is refused.
    MapInfoStyle s;
    s.SymbolKind = kVectorSymbol;
    s.SymbolCharacter = -5;
    s.SymbolFont = {QString::fromUtf8("Шрифт Знаков"), 36, true, true, false};
    s.SymbolColor = 255;
    s.SymbolValue6 = 90;
    s.SymbolHalo = true;
    s.SymbolBox = true;
    s.SymbolBackColor = 65280;
    s.SymbolShadow = true;
    s.BitmapName = QStringLiteral("pin.bmp");
    s.BitmapValue14 = -3;
    s.BitmapValue15 = 7;
    s.BitmapFlag16 = true;
    s.BitmapFlag17 = true;
    s.VectorSize = 24;
    s.VectorColor = 12345;
    s.LinePattern = 118;
    s.LineColor = 16711680;
    s.LineWidth = 40;
    s.LineWidthUnit = kWidthPoints;
    s.FillPattern = 71;
    s.FillColor = 1;
    s.FillBackColor = 2;
    s.FillTransparent = false;
    s.BorderPattern = 3;
    s.BorderColor = 4;
    s.BorderWidth = 5;
    s.BorderWidthUnit = kWidthPixels;
    s.TextFont = {QStringLiteral("Courier New"), 9, true, false, true};
    s.TextValue34 = 6;
    s.TextFlag35 = false;
    s.TextFlag36 = true;
    s.TextValue37 = 8;
    s.TextFlag41 = true;
    s.TextFlag42 = true;
    s.TextFlag43 = true;
    const QString text = MapXStyleToString(s);
    // The base is a fresh style, so a value lost on the way shows up as a difference instead of
    // being filled in from s.
    EXPECT_EQ(StringToMapXStyle(text, MapInfoStyle{}), s) << text.toStdString();
}

TEST(MapXStyleText, ABadPatternIsSkippedAndTheFieldsAfterItApplied)
{
    MapInfoStyle base;
    base.LinePattern = 5;
    base.FillPattern = 6;
    // Field 20 is no number, so the pattern stays at the base's 5 and does not become the default
    // text's 1. Reading still goes on to field 32.
    const MapInfoStyle s =
        StringToMapXStyle(WithFields({{20, "abc"}, {21, "255"}, {32, "Verdana"}}), base);
    EXPECT_EQ(s.LinePattern, 5u);
    EXPECT_EQ(s.LineColor, 255u);
    EXPECT_EQ(s.TextFont.Name, QStringLiteral("Verdana"));
    // A negative pattern is refused the same way; so is a bad fill pattern.
    EXPECT_EQ(StringToMapXStyle(WithFields({{24, "-2"}}), base).FillPattern, 6u);
    const MapInfoStyle fill = StringToMapXStyle(WithFields({{24, "x"}, {26, "12"}}), base);
    EXPECT_EQ(fill.FillPattern, 6u);
    EXPECT_EQ(fill.FillBackColor, 12u);
}

TEST(MapXStyleText, ABadLineColourStopsAfterTheLinePatternIsSet)
{
    MapInfoStyle target;
    target.LineColor = 99;
    target.TextFont.Name = QStringLiteral("Before");
    try {
        // The target is changed in place: field 20 puts 14 in, then "red" in field 21 throws.
        // Field 32 is not reached, so the font name does not become Arial. A caller that needs all
        // or nothing must work on a copy.
        ApplyMapXStyleString(WithFields({{20, "14"}, {21, "red"}}), target);
        FAIL() << "no error";
    } catch (const MapXStyleError& error) {
        EXPECT_EQ(error.Field(), 21);
    }
    EXPECT_EQ(target.LinePattern, 14u);
    EXPECT_EQ(target.LineColor, 99u);
    EXPECT_EQ(target.TextFont.Name, QStringLiteral("Before"));
}

TEST(MapXStyleText, SymbolFontFlagsOnlySwitchOnWhileTextFontFlagsAreSetAnew)
{
    MapInfoStyle base;
    base.SymbolFont.Bold = true;
    base.SymbolFont.Italic = true;
    base.TextFont.Bold = true;
    base.TextFont.Underline = true;
    // For the symbol font, a flag that is off in the text leaves the base alone, so bold set in
    // the base survives. For the text font the same value clears the flag.
    const MapInfoStyle s = StringToMapXStyle(DefaultMapXStyleString(), base);
    EXPECT_TRUE(s.SymbolFont.Bold);
    EXPECT_TRUE(s.SymbolFont.Italic);
    EXPECT_FALSE(s.TextFont.Bold);
    EXPECT_FALSE(s.TextFont.Underline);

    const MapInfoStyle on = StringToMapXStyle(WithFields({{10, "1"}, {38, "1"}}), MapInfoStyle{});
    EXPECT_TRUE(on.SymbolFont.Bold);
    EXPECT_TRUE(on.TextFont.Bold);
}

TEST(MapXStyleText, TheWidthUnitIsAppliedBeforeTheWidth)
{
    // 40 is too wide for pixels but fine in points: it reads only because the unit (field 23,
    // and 31 for the border) is applied first.
    QStringList items = DefaultMapXStyleString().split(QLatin1Char(','));
    // The indexes run one behind the field numbers: items[21] and items[22] are the line width and
    // its unit, items[29] and items[30] the same pair for the border.
    items[21] = QStringLiteral("40");
    items[22] = QStringLiteral("1");
    items[29] = QStringLiteral("30");
    items[30] = QStringLiteral("1");
    const MapInfoStyle s = StringToMapXStyle(items.join(QLatin1Char(',')));
    EXPECT_EQ(s.LineWidth, 40);
    EXPECT_EQ(s.LineWidthUnit, kWidthPoints);
    EXPECT_EQ(s.BorderWidth, 30);
    EXPECT_EQ(s.BorderWidthUnit, kWidthPoints);

    // In pixels the same 40 is refused. The border keeps its points, so the line width alone
    // causes the error.
    items[22] = QStringLiteral("0");
    EXPECT_THROW((void)StringToMapXStyle(items.join(QLatin1Char(','))), MapXStyleError);
}

TEST(MapXStyleText, FlagsReadNumbersAndTrueFalse)
{
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"0", false},   {"1", true},      {"-1", true},    {"7", true},
                 {"True", true}, {"false", false}, {"FALSE", false}};
    for (const Case& c : cases) {
        const MapInfoStyle s = StringToMapXStyle(WithField(7, QString::fromLatin1(c.text)));
        EXPECT_EQ(s.SymbolHalo, c.value) << c.text;
    }
    EXPECT_THROW((void)StringToMapXStyle(WithField(7, QStringLiteral("yes"))), MapXStyleError);
}

TEST(MapXStyleText, RefusedValuesEndTheReading)
{
    // The limits are close to these values: 40000 is above 32767, the top of a signed 16-bit
    // number, and 16777216 is one more than 24 bits can hold.
    struct Case {
        int field;
        const char* value;
    } cases[] = {
        {1, "3"},        // no such symbol kind
        {2, "40000"},    // not 16-bit
        {4, "0"},        // font size below 1
        {5, "-1"},       // unsigned
        {5, "16777216"}, // not a colour
        {14, "1.5"},     // not an integer
        {33, ""},        // empty
        {34, " 1"},      // blanks are not part of a number
    };
    for (const Case& c : cases) {
        try {
            (void)StringToMapXStyle(WithField(c.field, QString::fromLatin1(c.value)));
            ADD_FAILURE() << "field " << c.field << " '" << c.value << "' was taken";
        } catch (const MapXStyleError& error) {
            EXPECT_EQ(error.Field(), c.field) << c.value;
        }
    }
}

TEST(MapXStyleText, ATextWithoutFortyThreeFieldsIsRefusedWhole)
{
    MapInfoStyle target;
    target.LinePattern = 9;
    // Sections 0 to 40 are 41 fields, two short. The other texts have one field too many and one
    // closing comma too few. The count is checked before fields are applied; otherwise the pattern
    // 9 would have become 1.
    const QString shortText = DefaultMapXStyleString().section(QLatin1Char(','), 0, 40) + ',';
    EXPECT_THROW(ApplyMapXStyleString(shortText, target), MapXStyleError);
    EXPECT_THROW(ApplyMapXStyleString(DefaultMapXStyleString() + "5,", target), MapXStyleError);
    EXPECT_THROW(ApplyMapXStyleString(DefaultMapXStyleString().chopped(1), target), MapXStyleError);
    EXPECT_EQ(target.LinePattern, 9u);
}

TEST(MapXStyleText, CommasInNamesAreEscapedSoTheTextStillReads)
{
    MapInfoStyle s;
    s.SymbolFont.Name = QStringLiteral("Odd, Font 100%");
    s.BitmapName = QStringLiteral("a,b.bmp");
    // The comma becomes %2C and the percent sign %25. If the percent sign were left alone, a name
    // that really contains %2C would come back with a comma.
    const QString text = MapXStyleToString(s);
    EXPECT_EQ(text.count(QLatin1Char(',')), 43);
    EXPECT_TRUE(text.contains(QStringLiteral("Odd%2C Font 100%25")));
    const MapInfoStyle back = StringToMapXStyle(text);
    EXPECT_EQ(back.SymbolFont.Name, s.SymbolFont.Name);
    EXPECT_EQ(back.BitmapName, s.BitmapName);
    // MapXStyleField undoes the escaping too, so callers get the plain name. Number 44 lies past
    // the last field and gives an empty text.
    EXPECT_EQ(MapXStyleField(text, 3), s.SymbolFont.Name);
    EXPECT_EQ(MapXStyleField(text, 20), QStringLiteral("1"));
    EXPECT_EQ(MapXStyleField(text, 44), QString());
}
