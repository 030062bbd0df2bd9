/*
 * Pins down the edge cases of the text helpers and of the name and value list, mostly as tables of
 * inputs with expected results. The helpers are called directly with plain values, so the cases
 * can be read on their own. They record where similar routines differ, such as in the treatment of
 * empty pieces, letter case and text that is too long. The random routines are checked by range
 * and by frequency, since their exact output cannot be predicted.
 */
#include "common/list_items.h"
#include "common/text_routines.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <array>

using namespace common;

namespace {

TEST(TextRoutines, IsIntegerText)
{
    // A minus is allowed in front and a plus is not. Leading zeros pass, spaces do not.
    const std::pair<const char*, bool> cases[] = {
        {"", false},    {"-", false},  {"0", true},    {"-12", true}, {"12-", false},
        {"1-2", false}, {"+1", false}, {"1.0", false}, {" 1", false}, {"007", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsIntegerText(text), expected) << text;
}

TEST(TextRoutines, IsFloatTextRefusesTextsWithoutADigit)
{
    // A point needs a digit after it, so "1." fails. Before it a digit or a minus is enough: "-.5"
    // passes while ".5" does not. The decimal comma and exponents are refused.
    const std::pair<const char*, bool> cases[] = {
        {"12.5", true},   {"-3", true},   {"-.5", true},  {"0", true},   {"-", false},
        {".", false},     {"-.", false},  {"", false},    {"1.", false}, {".5", false},
        {"1.2.3", false}, {"1,5", false}, {"--1", false}, {"1-", false}, {"1e5", false},
        {" 1", false},    {"-0.0", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsFloatText(text), expected) << text;
}

TEST(TextRoutines, SplitToArray)
{
    // The trailing delimiter yields a last empty item here, while an empty text yields no items at
    // all.
    EXPECT_EQ(SplitToArray("a;b;", ";"), QStringList({"a", "b", ""}));
    EXPECT_EQ(SplitToArray(";", ";"), QStringList({"", ""}));
    EXPECT_TRUE(SplitToArray("", ";").isEmpty());
    EXPECT_EQ(SplitToArray("a;;b", ";"), QStringList({"a", "", "b"}));
    EXPECT_EQ(SplitToArray(" a ; b ", ";"), QStringList({" a ", " b "}));
    // Only a one-character delimiter at the end yields an empty last item.
    EXPECT_EQ(SplitToArray("a***b***", "***"), QStringList({"a", "b"}));
    // An empty delimiter cannot split anything, so the text comes back whole.
    EXPECT_EQ(SplitToArray("abc", ""), QStringList({"abc"}));
}

TEST(TextRoutines, SplitByCharDropsOnlyAnEmptyLastPiece)
{
    // Unlike SplitToArray, the empty piece after the last delimiter is dropped, while empty pieces
    // at the start or in the middle stay.
    EXPECT_EQ(SplitByChar("a;;b;", ';'), QStringList({"a", "", "b"}));
    EXPECT_EQ(SplitByChar(";a", ';'), QStringList({"", "a"}));
    EXPECT_TRUE(SplitByChar("", ';').isEmpty());
}

TEST(TextRoutines, SplitUniqueTrimmed)
{
    // Pieces are trimmed first and then compared without regard to case. The first spelling is
    // kept, so "КУХНЯ" and "кухня" disappear behind "Кухня".
    EXPECT_EQ(SplitUniqueTrimmed(" Кухня ;кухня;\tСанузел\r\n;; КУХНЯ;Балкон", ';'),
              QStringList({"Кухня", "Санузел", "Балкон"}));
    EXPECT_TRUE(SplitUniqueTrimmed(" ; ;", ';').isEmpty());
}

TEST(TextRoutines, Joins)
{
    EXPECT_EQ(JoinList({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(JoinArray({"a", "", "c", "d"}, 3, "+"), "a++c");
    // The count of 3 limits the items looked at, not the items joined: the empty one is skipped
    // and "d" is still not reached.
    EXPECT_EQ(JoinArray({"a", "", "c", "d"}, 3, "+", true), "a+c");
    EXPECT_EQ(JoinArray({"a", "b"}, 5, "+"), "a+b");
    // A negative count takes the whole list, and a count past the end stops at the last item.
    EXPECT_EQ(JoinArray({"a", "b"}, -1, "+"), "a+b");
}

TEST(TextRoutines, TokenAt)
{
    struct Case {
        const char* text;
        const char* delimiter;
        int index;
        bool withDelimiter;
        const char* expected;
    };
    // Indexes start at 1, and -1 means the last token; 0, -2 and numbers past the end give the
    // default. An empty token that exists is returned as empty, not as the default. With the flag
    // set, the delimiter goes in front of the result, even in front of the default (";dflt"), but
    // not in front of an empty token.
    const Case cases[] = {
        {"a;b;c", ";", 1, false, "a"},        {"a;b;c", ";", 3, false, "c"},
        {"a;b;c", ";", 4, false, "dflt"},     {"a;b;c", ";", -1, false, "c"},
        {"a;b;c", ";", 0, false, "dflt"},     {"a;b;c", ";", -2, false, "dflt"},
        {"", ";", 1, false, "dflt"},          {"", ";", -1, false, ""},
        {"abc", ";", 1, false, "abc"},        {"abc", ";", 2, false, "dflt"},
        {"abc", ";", -1, false, "abc"},       {"a;;c", ";", 2, false, ""},
        {"a;b;", ";", 3, false, ""},          {"a;b", ";", 2, true, ";b"},
        {"a;;c", ";", 2, true, ""},           {"x***1***y", "***", 2, false, "1"},
        {"key=val=ue", "=", 2, false, "val"}, {"a;b", ";", 5, true, ";dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokenAt(c.text, c.delimiter, "dflt", c.index, c.withDelimiter), c.expected)
            << c.text << " " << c.index;
}

TEST(TextRoutines, SplitAt)
{
    QString left = "x";
    QString right = "y";
    SplitAt("key=a=b", left, right, "=");
    // The split is at the first delimiter, so later ones stay in the right part.
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "a=b");
    SplitAt("no delimiter", left, right, "=");
    EXPECT_EQ(left, "no delimiter");
    // Without a delimiter the right part is emptied, so the old "a=b" does not remain.
    EXPECT_EQ(right, "");
}

TEST(TextRoutines, ReplaceAll)
{
    // The search runs from the left without overlaps: the first two letters become "b" and the
    // third stays.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("aAa", "a", "b"), "bAb");
    // One pass turns three spaces into two, because the pair becomes one and the third is left.
    // The repeating form goes on until no pair remains.
    EXPECT_EQ(ReplaceAll("a  b   c", "  ", " "), "a b  c");
    EXPECT_EQ(ReplaceAll("a  b   c", "  ", " ", true), "a b c");
    // Inserted text is not searched again, and repeating cannot loop forever.
    EXPECT_EQ(ReplaceAll("ab", "a", "aa"), "aab");
    EXPECT_EQ(ReplaceAll("ab", "a", "aa", true), "aab");
}

TEST(TextRoutines, ReplaceTextIgnoresCase)
{
    EXPECT_EQ(ReplaceText("Кухня КУХНЯ кухня", "кухня", "X"), "X X X");
    EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
}

TEST(TextRoutines, LineBreaks)
{
    EXPECT_EQ(ReplaceCR("a\rb\r", " "), "a b ");
    // The two characters backslash and "n" become a carriage return, while the real line feed at
    // the end is removed.
    EXPECT_EQ(UnescapeNewlines("ул. Ленина\\nдом 5\n"), "ул. Ленина\rдом 5");
    // The text holds two backslashes before the "n". The second one forms the escape and the first
    // stays.
    EXPECT_EQ(UnescapeNewlines("a\\\\nb"), "a\\\rb");
}

TEST(TextRoutines, CapitalizeFirst)
{
    EXPECT_EQ(CapitalizeFirst("жилая комната"), "Жилая комната");
    EXPECT_EQ(CapitalizeFirst("ёлка"), "Ёлка");
    EXPECT_EQ(CapitalizeFirst("aBC"), "ABC");
    EXPECT_EQ(CapitalizeFirst(""), "");
}

TEST(TextRoutines, PadText)
{
    EXPECT_EQ(PadText("12", 9, true, '0'), "000000012");
    EXPECT_EQ(PadText("3а", 9, true, '0'), "00000003а");
    // A text longer than the width is returned whole unless the last flag is set, which cuts it to
    // the first 9 characters.
    EXPECT_EQ(PadText("1234567890", 9, true, '0'), "1234567890");
    EXPECT_EQ(PadText("1234567890", 9, true, '0', true), "123456789");
    EXPECT_EQ(PadText("ab", 4, false, '.'), "ab..");
}

TEST(TextRoutines, FormatFixed)
{
    EXPECT_EQ(FormatFixed(3.14159, 2), "3.14");
    // The tie is rounded away from zero. The usual printf rounding would give "2" for this value.
    EXPECT_EQ(FormatFixed(2.5, 0), "3");
    EXPECT_EQ(FormatFixed(-1.005, 1), "-1.0");
    EXPECT_EQ(FormatFixed(41, 1), "41.0");
}

TEST(TextRoutines, SmallTextRoutines)
{
    EXPECT_EQ(CountChar("a*b*c*", '*'), 3);
    // The second argument is a set of characters, not a string to match, and just the ends are
    // trimmed.
    EXPECT_EQ(TrimCharset("\r\n text \r\n", "\r\n"), " text ");
    EXPECT_EQ(TrimCharset("\r\n\r", "\r\n"), "");
    EXPECT_EQ(TrimCharset("a\rb", "\r\n"), "a\rb");
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
}

TEST(TextRoutines, StripLeadingZeros)
{
    // A single "0" is kept, but "00" loses both zeros and becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},          {"00", ""},   {"007", "7"}, {"000000012", "12"},
        {"00000003а", "3а"}, {"10", "10"}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StripLeadingZeros(text), expected) << text;
}

TEST(TextRoutines, ShortenMiddle)
{
    const QString fifty(50, 'x');
    EXPECT_EQ(ShortenMiddle(fifty, 50).size(), 51);
    // Each side keeps half the limit less two: 25 - 2 = 23 here, and 5 - 2 = 3 for the limit of 10
    // below.
    EXPECT_EQ(ShortenMiddle(fifty, 50), QString(23, 'x') + "[...]" + QString(23, 'x'));
    EXPECT_EQ(ShortenMiddle(QString(49, 'y'), 50), QString(49, 'y'));
    EXPECT_EQ(ShortenMiddle("abcdefghij", 10), "abc[...]hij");
}

TEST(TextRoutines, HexForms)
{
    EXPECT_EQ(TextToHexInt("A"), 0x41);
    // The cp1251 bytes are packed with the first one highest: 0x41 * 256 + 0x42 = 0x4142.
    EXPECT_EQ(TextToHexInt("AB"), 0x4142);
    EXPECT_EQ(TextToHexInt("Я"), 0xDF);
    EXPECT_EQ(TextToHexInt("\xFF\xFF\xFF\xFF"), 0);       // not cp1251 text
    EXPECT_EQ(TextToHexInt(QString(4, QChar(u'я'))), -1); // all 32 bits set
    EXPECT_EQ(TextToHexInt(""), 0);
    // Five bytes do not fit into 32 bits, so the result is 0, the same as for an empty text.
    EXPECT_EQ(TextToHexInt("ABCDE"), 0);
    EXPECT_EQ(HexToText("CFEBE0ED2E736462"), "План.sdb");
    // A pair that is not hexadecimal is skipped and reading goes on after it. In the next case the
    // single digit left at the end is dropped.
    EXPECT_EQ(HexToText("41zz42"), "AB");
    EXPECT_EQ(HexToText("414"), "A");
    EXPECT_EQ(HexToText("6162"), "ab");
}

TEST(TextRoutines, RandomDigitsAreUniformOverAllTenDigits)
{
    std::array<int, 10> counts{};
    for (int i = 0; i < 2000; ++i) {
        const QString id = RandomDigits(7);
        ASSERT_EQ(id.size(), 7);
        for (const QChar c : id) {
            ASSERT_TRUE(c.isDigit()) << id.toStdString();
            ++counts[c.unicode() - '0'];
        }
    }
    // 14,000 digits: 1,400 expected each, standard deviation about 35.
    for (int d = 0; d < 10; ++d) {
        // The bounds lie 200 from the expected count, more than five standard deviations, so a
        // chance failure is very unlikely.
        EXPECT_GT(counts[d], 1200) << d;
        EXPECT_LT(counts[d], 1600) << d;
    }
    EXPECT_EQ(RandomDigits(0), "");
}

TEST(TextRoutines, RandomBetween)
{
    for (int i = 0; i < 200; ++i) {
        const int r = RandomBetween(5, 8);
        EXPECT_GE(r, 5);
        // The upper bound is excluded, so the calls above can give 5, 6 or 7. Equal bounds return
        // that value.
        EXPECT_LT(r, 8);
    }
    EXPECT_EQ(RandomBetween(4, 4), 4);
}

TEST(ListItems, FirstMatchAndNullAndKilometres)
{
    TDinListItem list;
    // The name is added twice on purpose: the lookup returns the first value, 1500, and 999 is
    // never seen.
    AddListItem(list, "Длина", "1500");
    AddListItem(list, "Длина", "999");
    AddListItem(list, "Пусто", "NULL");
    AddListItem(list, "Мало", "250");
    AddListItem(list, "Текст", "abc");
    EXPECT_EQ(ListItemValue(list, "Длина"), "1500");
    // The "askm" format divides by 1000, so 1500 becomes "1.5" and 250 becomes "0.25". Text that
    // is not a number gives "0".
    EXPECT_EQ(ListItemValue(list, "Длина", "askm"), "1.5");
    EXPECT_EQ(ListItemValue(list, "Мало", "askm"), "0.25");
    EXPECT_EQ(ListItemValue(list, "Текст", "askm"), "0");
    EXPECT_EQ(ListItemValue(list, "Пусто"), "");
    // The stored word NULL reads as empty, and this is decided before the conversion, which would
    // otherwise give "0".
    EXPECT_EQ(ListItemValue(list, "Пусто", "askm"), "");
    // Names are compared with their letter case, so this one is not found and gives an empty text,
    // just like an unknown name.
    EXPECT_EQ(ListItemValue(list, "длина"), "");
    EXPECT_EQ(ListItemValue(list, "Нет"), "");
    ClearListItems(list);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
