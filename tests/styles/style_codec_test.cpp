/*
 * Tests the conversion between style objects and their comma-separated text, and between colours
 * and their names. The tests build up from single fields (floats, integers, colours, booleans) to
 * whole point, line, region and text styles. Readers change a style that already exists and leave
 * alone what the text does not reach, so many tests start from a style with recognisable values.
 * Writers produce one settled form, with a comma after the last field as well.
 */
#include "styles/color_names.h"
#include "styles/style_codec.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

using engine::Style;
using engine::TextStyle;
using namespace styles;

namespace {

// Numbers are written with at most 15 significant digits. Plain notation covers 0.00001 up to just
// below 1e15; outside that the text takes an exponent without plus sign or padding, as in 9E-6 and
// 1E15. The sum 0.1 + 0.2 shows the rounding: its error lies past digit 15, so the text is 0.3.
TEST(GeneralFloat, WritesShortestGeneralForm)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.27, "0.27"},
        {1.35, "1.35"},
        {1.6, "1.6"},
        {45.0, "45"},
        {100.0, "100"},
        {-5.5, "-5.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {12345.678, "12345.678"},
        {0.00001, "0.00001"},
        {0.0000123, "0.0000123"},
        {0.000009, "9E-6"},
        {0.000001, "1E-6"},
        {-0.00000015, "-1.5E-7"},
        {1e-300, "1E-300"},
        {123456789012345.0, "123456789012345"},
        {100000000000000.0, "100000000000000"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {2.5e20, "2.5E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneralFloat(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(GeneralFloat, WrittenValuesReadBack)
{
    // Values of at most 15 significant digits come back exactly.
    for (double v : {0.27, 1.35, 1e-6, 0.125, 123.456, -0.000042, 9.87654321e18})
        EXPECT_DOUBLE_EQ(*ParseStyleFloat(FormatGeneralFloat(v)), v);
}

// The whole field has to be a number with a point as decimal mark: spaces are not trimmed, and a
// comma is refused. Digits may be absent on one side of the point but not on both. The text 1e999
// has the form of a number but overflows a double, so it fails.
TEST(FieldParsers, FloatsAcceptDecimalTextOnly)
{
    EXPECT_DOUBLE_EQ(*ParseStyleFloat("0.27"), 0.27);
    EXPECT_DOUBLE_EQ(*ParseStyleFloat("-1.5"), -1.5);
    EXPECT_DOUBLE_EQ(*ParseStyleFloat("+2"), 2.0);
    EXPECT_DOUBLE_EQ(*ParseStyleFloat("5."), 5.0);
    EXPECT_DOUBLE_EQ(*ParseStyleFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(*ParseStyleFloat("1E-6"), 1e-6);
    EXPECT_DOUBLE_EQ(*ParseStyleFloat("1.5e+20"), 1.5e20);
    for (const char* bad :
         {"", "1,5", " 1", "1 ", "abc", "1e", ".", "-", "0x10", "1.2.3", "INF", "NAN", "1e999"})
        EXPECT_FALSE(ParseStyleFloat(QString::fromLatin1(bad))) << bad;
}

// Values outside the 32-bit range are refused, not wrapped or clamped.
TEST(FieldParsers, IntegersAreSigned32BitDecimal)
{
    EXPECT_EQ(*ParseStyleInt("-5"), -5);
    EXPECT_EQ(*ParseStyleInt("+7"), 7);
    EXPECT_EQ(*ParseStyleInt("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
    // negated literal of a wider type.
    EXPECT_EQ(*ParseStyleInt("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", "+", "-", "2147483648", "-2147483649", "1.0", "12a", "$10", " 1"})
        EXPECT_FALSE(ParseStyleInt(QString::fromLatin1(bad))) << bad;
}

// A colour has 32 bits and may be written signed or unsigned. Negative text has 2^32 added:
// -16777216 becomes 4278190080, which is 0xFF000000. Text that fits neither form, such as
// 4294967296, is refused.
TEST(FieldParsers, ColoursReadUnsignedAndSignedForms)
{
    EXPECT_EQ(*ParseStyleColor("16777215"), 0xFFFFFFu);
    EXPECT_EQ(*ParseStyleColor("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(*ParseStyleColor("2147483648"), 0x80000000u);
    EXPECT_EQ(*ParseStyleColor("-16777216"), 0xFF000000u);
    EXPECT_EQ(*ParseStyleColor("-1"), 0xFFFFFFFFu);
    for (const char* bad : {"", "4294967296", "-2147483649", "1.5", "red"})
        EXPECT_FALSE(ParseStyleColor(QString::fromLatin1(bad))) << bad;
}

// A nonzero number counts as true, 2.5 included, and the words match whatever their case. Other
// words fail to parse instead of reading as false, so a caller can tell bad text from 0.
TEST(FieldParsers, BooleansReadNumbersAndWords)
{
    struct Case {
        const char* text;
        bool value;
    };
    for (const Case& c :
         {Case{"-1", true}, Case{"0", false}, Case{"1", true}, Case{"2.5", true},
          Case{"0.0", false}, Case{"True", true}, Case{"FALSE", false}, Case{"true", true}})
        EXPECT_EQ(*ParseStyleBool(QString::fromLatin1(c.text)), c.value) << c.text;
    for (const char* bad : {"", "yes", "да", "T"})
        EXPECT_FALSE(ParseStyleBool(QString::fromUtf8(bad))) << bad;
}

// A style that differs from the defaults in every codec field, so that a reader that stops
// early is visible field by field.
Style markedStyle()
{
    Style s;
    s.SymbolAngle = 12.5;
    s.SymbolSize = 77;
    s.SymbolCode = 4242;
    s.Color = 0x123456;
    s.LineWidth = 9;
    s.LineStyle = 3;
    s.FillColor = 0x00AA00;
    s.FillBackColor = 0x0000AA;
    s.FillStyle = 6;
    s.FillTransparent = false;
    return s;
}

using Reader = std::function<void(const QString&, Style&)>;
using Writer = std::function<QString(const Style&)>;

// The text is read into markedStyle(), and expectChange sets the fields that the text must reach;
// the rest must keep their marked values.
struct StyleCase {
    const char* name;
    Reader read;
    const char* text;
    std::function<void(Style&)> expectChange; // applied to markedStyle() gives the result
};

// Readers work from left to right and stop at the first field that does not convert, leaving it
// and the later ones as they were. In 45.5,abc,7,255 only the angle is set: the size stays 77 and
// the colour 0x123456, although 255 itself is readable.
TEST(StyleReaders, FieldByFieldWithEarlyStop)
{
    // The lambdas give the three readers one signature, so a table row can simply name the one it
    // tests.
    const Reader point = [](const QString& t, Style& s) { StrToPointStyle(t, s); };
    const Reader line = [](const QString& t, Style& s) { StrToLineStyle(t, s); };
    const Reader region = [](const QString& t, Style& s) { StrToRegionStyle(t, s); };
    // For points a missing colour and a bad one differ: 0,150,100001 sets it to 0, while an x in
    // its place keeps the old value. A region's missing last field keeps its old value, so six
    // fields leave FillTransparent false. In the line text 255,,4 the empty width stops the
    // reading, so width 9 and style 3 remain.
    const StyleCase cases[] = {
        {"point full", point, "0,150,100001,0,",
         [](Style& s) {
             s.SymbolAngle = 0;
             s.SymbolSize = 150;
             s.SymbolCode = 100001;
             s.Color = 0;
         }},
        {"point without colour reads black", point, "0,150,100001,",
         [](Style& s) {
             s.SymbolAngle = 0;
             s.SymbolSize = 150;
             s.SymbolCode = 100001;
             s.Color = 0;
         }},
        {"point without final comma", point, "30,150,100001",
         [](Style& s) {
             s.SymbolAngle = 30;
             s.SymbolSize = 150;
             s.SymbolCode = 100001;
             s.Color = 0;
         }},
        {"point stops at a bad size", point, "45.5,abc,7,255,",
         [](Style& s) { s.SymbolAngle = 45.5; }},
        {"point bad colour keeps the old one", point, "0,150,100001,x,",
         [](Style& s) {
             s.SymbolAngle = 0;
             s.SymbolSize = 150;
             s.SymbolCode = 100001;
         }},
        {"point system colour", point, "0,100,1300,4278190095,",
         [](Style& s) {
             s.SymbolAngle = 0;
             s.SymbolSize = 100;
             s.SymbolCode = 1300;
             s.Color = 0xFF00000F;
         }},
        {"point signed colour of an older file", point, "0,100,1300,-16777216,",
         [](Style& s) {
             s.SymbolAngle = 0;
             s.SymbolSize = 100;
             s.SymbolCode = 1300;
             s.Color = 0xFF000000;
         }},
        {"point empty", point, "", [](Style&) {}},
        {"point dash", point, "-", [](Style&) {}},
        {"line full", line, "0,1,0,",
         [](Style& s) {
             s.Color = 0;
             s.LineWidth = 1;
             s.LineStyle = 0;
         }},
        {"line two fields", line, "255,3,",
         [](Style& s) {
             s.Color = 255;
             s.LineWidth = 3;
         }},
        {"line empty middle field", line, "255,,4,", [](Style& s) { s.Color = 255; }},
        {"line top-bit colour", line, "4294967295,2,1,",
         [](Style& s) {
             s.Color = 0xFFFFFFFF;
             s.LineWidth = 2;
             s.LineStyle = 1;
         }},
        {"line dash", line, "-", [](Style&) {}},
        {"region full", region, "0,1,0,0,16777215,1,-1,",
         [](Style& s) {
             s.Color = 0;
             s.LineWidth = 1;
             s.LineStyle = 0;
             s.FillColor = 0;
             s.FillBackColor = 16777215;
             s.FillStyle = 1;
             s.FillTransparent = true;
         }},
        {"region bad third field", region, "255,2,x,0,0,0,0,",
         [](Style& s) {
             s.Color = 255;
             s.LineWidth = 2;
         }},
        {"region six fields keep transparency", region, "0,1,0,0,16777215,1,",
         [](Style& s) {
             s.Color = 0;
             s.LineWidth = 1;
             s.LineStyle = 0;
             s.FillColor = 0;
             s.FillBackColor = 16777215;
             s.FillStyle = 1;
         }},
        {"region word boolean", region, "0,1,0,0,16777215,1,True,",
         [](Style& s) {
             s.Color = 0;
             s.LineWidth = 1;
             s.LineStyle = 0;
             s.FillColor = 0;
             s.FillBackColor = 16777215;
             s.FillStyle = 1;
             s.FillTransparent = true;
         }},
        {"region spaces do not convert", region, " 0,1,0,0,16777215,1,-1,", [](Style&) {}},
    };
    for (const auto& c : cases) {
        Style actual = markedStyle();
        c.read(QString::fromLatin1(c.text), actual);
        Style expected = markedStyle();
        c.expectChange(expected);
        // Comparing the whole Style also catches a reader that touches a field outside its own
        // set.
        EXPECT_EQ(actual, expected) << c.name;
    }
}

// Written text may differ from the text that was read. A missing point colour is written as 0, the
// boolean 1 as -1, and the signed colour -2147483633 as 2147483663, which is 4294967296 -
// 2147483633. An angle of 450.5 is not reduced to one turn.
TEST(StyleWriters, RoundTripsThroughText)
{
    struct Case {
        const char* name;
        Reader read;
        Writer write;
        const char* text;
        const char* written;
    };
    const Reader point = [](const QString& t, Style& s) { StrToPointStyle(t, s); };
    const Reader line = [](const QString& t, Style& s) { StrToLineStyle(t, s); };
    const Reader region = [](const QString& t, Style& s) { StrToRegionStyle(t, s); };
    const Writer pointW = [](const Style& s) { return PointStyleToStr(s); };
    const Writer lineW = [](const Style& s) { return LineStyleToStr(s); };
    const Writer regionW = [](const Style& s) { return RegionStyleToStr(s); };
    const Case cases[] = {
        {"point", point, pointW, "0,150,100001,0,", "0,150,100001,0,"},
        {"point rotated", point, pointW, "450.5,100,36,255,", "450.5,100,36,255,"},
        {"point short", point, pointW, "0,150,100001", "0,150,100001,0,"},
        {"point system colour", point, pointW, "0,100,1300,-2147483633,", "0,100,1300,2147483663,"},
        {"line", line, lineW, "0,1,0,", "0,1,0,"},
        {"line library code", line, lineW, "255,1,10000,", "255,1,10000,"},
        {"line top-bit colour", line, lineW, "4294967295,2,1,", "4294967295,2,1,"},
        {"region", region, regionW, "0,1,0,0,16777215,1,-1,", "0,1,0,0,16777215,1,-1,"},
        {"region wall", region, regionW, "0,1,5,16777215,16777215,1,0,",
         "0,1,5,16777215,16777215,1,0,"},
        {"region boolean as 1", region, regionW, "255,1,0,16777215,16777215,953022,1,",
         "255,1,0,16777215,16777215,953022,-1,"},
    };
    for (const auto& c : cases) {
        Style s;
        c.read(QString::fromLatin1(c.text), s);
        EXPECT_EQ(c.write(s), QString::fromLatin1(c.written)) << c.name;
        // A second pass must give the same text, so reading and saving again does not make a style
        // drift.
        Style again;
        c.read(c.write(s), again);
        EXPECT_EQ(c.write(again), c.write(s)) << c.name;
    }
}

TEST(StyleWriters, NullStyleGivesEmptyText)
{
    // QString() compares equal to an empty string too, so the check accepts a null or an empty
    // result.
    EXPECT_EQ(PointStyleToStr(static_cast<const Style*>(nullptr)), QString());
    EXPECT_EQ(LineStyleToStr(static_cast<const Style*>(nullptr)), QString());
    EXPECT_EQ(RegionStyleToStr(static_cast<const Style*>(nullptr)), QString());
    EXPECT_EQ(TextStyleToStr(static_cast<const TextStyle*>(nullptr), false), QString());
}

TextStyle gostLabel()
{
    TextStyle t;
    t.Align = 1;
    t.FontName = QStringLiteral("GOST type A");
    t.FontHeight = 0.27;
    t.Color = 0;
    t.BackColor = 16777215;
    return t;
}

// Counted from 1, the tests below pin field 1 as alignment, 2 as font name, 3 as fixed size, 4 as
// width, 5 as height, 6 as angle, 16 as background and 17 as Field18. The number in that last name
// is not its position.
TEST(TextStyleCodec, WritesSeventeenFields)
{
    const QString text = TextStyleToStr(gostLabel(), false);
    EXPECT_EQ(text, QStringLiteral("1,GOST type A,0,0,0.27,0,0,0,0,0,0,0,0,0,0,16777215,0,"));
    const QStringList pieces = text.split(QLatin1Char(','));
    EXPECT_EQ(pieces.size(), 18); // 17 fields and the empty piece after the last ","
}

TEST(TextStyleCodec, ZeroAlignAndAngleBlanksFieldsOneAndSix)
{
    TextStyle t = gostLabel();
    t.Align = 7;
    t.Angle = 30;
    const QStringList zeroed = TextStyleToStr(t, true).split(QLatin1Char(','));
    // Written after the blanked text, this one still has 7 and 30, so blanking affects the output
    // and not the object.
    const QStringList plain = TextStyleToStr(t, false).split(QLatin1Char(','));
    EXPECT_EQ(zeroed[0], "0");
    EXPECT_EQ(zeroed[5], "0");
    EXPECT_EQ(plain[0], "7");
    EXPECT_EQ(plain[5], "30");
}

// The target starts with default values, so a field that the writer or reader skipped shows up
// only if t holds something else there. A field added to the codec needs such a value here.
TEST(TextStyleCodec, EveryFieldRoundTrips)
{
    TextStyle t;
    t.Align = 8;
    t.FontName = QStringLiteral("Courier New");
    t.FixedFontSize = 28;
    t.FontWidth = 0.125;
    t.FontHeight = 1.35;
    t.Angle = -12.75;
    t.Bold = t.Italic = t.Flag15 = t.Shadow = t.Underline = t.Strikeout = t.Transparent =
        t.FixedSize = true;
    t.Color = 0xFF000008; // a system colour
    t.BackColor = 0x00C0C0C0;
    t.Field18 = -3;
    TextStyle back;
    StrToTextStyle(TextStyleToStr(t, false), back);
    EXPECT_EQ(back, t);
}

TEST(TextStyleCodec, ReaderStopsWhereTheTextEndsOrBreaks)
{
    TextStyle start;
    start.Field18 = 99;
    start.FontHeight = 5;
    start.Underline = true;

    // Sixteen fields: the last one keeps its old value.
    TextStyle sixteen = start;
    StrToTextStyle("1,GOST type A,0,0,0.27,0,0,0,0,0,0,0,0,0,0,16777215,", sixteen);
    EXPECT_EQ(sixteen.Align, 1);
    EXPECT_EQ(sixteen.FontHeight, 0.27);
    EXPECT_FALSE(sixteen.Underline);
    EXPECT_EQ(sixteen.BackColor, 16777215u);
    EXPECT_EQ(sixteen.Field18, 99);

    // A bad height ends reading at field 5.
    TextStyle broken = start;
    StrToTextStyle("2,Arial,40,0.5,high,0,-1,", broken);
    EXPECT_EQ(broken.Align, 2);
    EXPECT_EQ(broken.FontName, "Arial");
    EXPECT_EQ(broken.FixedFontSize, 40);
    EXPECT_EQ(broken.FontWidth, 0.5);
    EXPECT_EQ(broken.FontHeight, 5);
    // The -1 after the broken height is not reached, so Bold keeps its value.
    EXPECT_FALSE(broken.Bold);

    // An empty font piece sets an empty name and reading goes on.
    TextStyle noFont = start;
    // An empty numeric field would stop the reader, but a font name needs no conversion, so the 12
    // still arrives.
    StrToTextStyle("1,,12,", noFont);
    EXPECT_EQ(noFont.FontName, QString());
    EXPECT_EQ(noFont.FixedFontSize, 12);

    TextStyle same = start;
    StrToTextStyle("-", same);
    StrToTextStyle("", same);
    EXPECT_EQ(same, start);
}

// The comma is dropped from the name. Left in, it would split the name in two: Font would land in
// field 3, fail to convert to a number and stop the reading there, losing the size 50 and the
// colour.
TEST(TextStyleCodec, CommaInFontNameCannotShiftTheFields)
{
    TextStyle t = gostLabel();
    t.FontName = QStringLiteral("Odd,Font");
    t.FixedFontSize = 50;
    t.Color = 255;
    TextStyle back;
    StrToTextStyle(TextStyleToStr(t, false), back);
    EXPECT_EQ(back.FontName, "OddFont");
    EXPECT_EQ(back.FixedFontSize, 50);
    EXPECT_EQ(back.Color, 255u);
}

TEST(TextStyleCodec, CyrillicFontNameRoundTrips)
{
    TextStyle t = gostLabel();
    t.FontName = QStringLiteral("Шрифт ГОСТ");
    TextStyle back;
    StrToTextStyle(TextStyleToStr(t, false), back);
    EXPECT_EQ(back.FontName, t.FontName);
}

// markedStyle() sets only the fields that the text codecs carry, so Field12 to Field16 are filled
// here by hand; a copy has to keep them as well.
TEST(CopyRoutines, CopyEveryPropertyIntoAnIndependentObject)
{
    Style src = markedStyle();
    src.FillTransparent = true;
    src.Field12 = -7;
    src.Field13 = 123456;
    src.Field14 = 2.5;
    src.Field15 = 11;
    src.Field16 = -12;
    Style dst;
    CopyStyle(src, dst);
    EXPECT_EQ(dst, src);
    dst.Color = 1;
    EXPECT_EQ(src.Color, 0x123456u);

    Style untouched = markedStyle();
    // A null source leaves the target as it was instead of resetting it to defaults.
    CopyStyle(static_cast<const Style*>(nullptr), untouched);
    EXPECT_EQ(untouched, markedStyle());

    TextStyle tsrc = gostLabel();
    tsrc.Flag15 = true;
    tsrc.Field18 = 4;
    tsrc.Angle = 90;
    TextStyle tdst;
    CopyTextStyle(tsrc, tdst);
    EXPECT_EQ(tdst, tsrc);
    TextStyle tuntouched = gostLabel();
    CopyTextStyle(static_cast<const TextStyle*>(nullptr), tuntouched);
    EXPECT_EQ(tuntouched, gostLabel());
}

// Red is the lowest byte, so 255 is clRed and 0xFF0000 is clBlue. A value with a name is written
// by that name, others as $ and eight hex digits: 14671839 is 0xDFDFDF and gives $00DFDFDF.
TEST(ColorNames, NamesHexAndNumbers)
{
    struct Case {
        engine::ColorRef value;
        const char* text;
    };
    for (const Case& c : {Case{14671839, "$00DFDFDF"}, Case{16777215, "clWhite"},
                          Case{0, "clBlack"}, Case{255, "clRed"}, Case{0xFF0000, "clBlue"},
                          Case{11782395, "$00B3C8FB"}, Case{0xFF00000F, "clBtnFace"},
                          Case{0x1FFFFFFF, "clNone"}, Case{0x80FF0000, "$80FF0000"}}) {
        EXPECT_EQ(ColorToString(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(*StringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    // Reading is looser than writing: names ignore case, hex may be short or start with 0x, and
    // decimal may be signed, so -16777201 wraps to 0xFF00000F.
    EXPECT_EQ(*StringToColor("CLWHITE"), 16777215u);
    EXPECT_EQ(*StringToColor("clbtnface"), 0xFF00000Fu);
    EXPECT_EQ(*StringToColor("14671839"), 14671839u);
    EXPECT_EQ(*StringToColor("$dfdfdf"), 0xDFDFDFu);
    EXPECT_EQ(*StringToColor("0x0000FF"), 255u);
    EXPECT_EQ(*StringToColor("-16777201"), 0xFF00000Fu);
    // Nine hex digits do not fit in 32 bits, and $ alone has no digits. An unknown name such as
    // clPink is refused and not replaced by a default colour.
    for (const char* bad : {"", "$", "$12345678A", "$GG", "clPink", "12.5", "зеленый"})
        EXPECT_FALSE(StringToColor(QString::fromUtf8(bad))) << bad;
}

} // namespace
