/*
 * Helpers for testing, splitting, joining, replacing, padding and converting short texts. They
 * keep no state between calls and return new values; SplitAt instead fills two output parameters.
 * The splitting and replacing functions that take a string to search for deal with an empty one
 * before searching, since it would match everywhere. The conversions to and from numbers and hex
 * digits work on cp1251 bytes.
 */
#include "common/text_routines.h"

#include "common/number_text.h"
#include "common/text_file.h"

#include <QRandomGenerator>

#include <cstdlib>

namespace common {
namespace {

// QChar::isDigit would also accept the digits of other scripts, for which subtracting '0' in
// HexDigit gives no digit value.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Blanks and control characters.
bool IsTrimmable(QChar c)
{
    return c.unicode() <= 0x20;
}

// Differs from QString::trimmed(): control characters such as U+0001 go too, while a no-break
// space, U+00A0, stays.
QString TrimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsTrimmable(text[first]))
        ++first;
    while (last > first && IsTrimmable(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

int HexDigit(QChar c)
{
    if (IsAsciiDigit(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

// Both texts are evaluated before the call, so neither argument may depend on the condition being
// true or false.
QString IfThenStr(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}

int IfThenInt(bool condition, int a, int b)
{
    return condition ? a : b;
}

// Checks the form, not the range: "007" and a number too long for an int pass, while "+5" and a
// lone "-" do not.
bool IsIntegerText(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (IsAsciiDigit(s[i]))
            continue;
        if (i == 0 && s[i] == QLatin1Char('-') && s.size() >= 2)
            continue;
        return false;
    }
    return true;
}

// The point may be neither first nor last: "-.5" and "1.5" pass, ".5" and "5." fail. Exponents and
// decimal commas are refused.
bool IsFloatText(const QString& s)
{
    bool digit = false;
    bool point = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (IsAsciiDigit(c)) {
            digit = true;
        } else if (c == QLatin1Char('-') && i == 0) {
        } else if (c == QLatin1Char('.') && !point && i > 0 && i < s.size() - 1) {
            point = true;
        } else {
            return false;
        }
    }
    // A lone "-" or "-." has no digit and is no number.
    return digit;
}

TDinArray SplitToArray(const QString& text, const QString& delimiter)
{
    TDinArray items;
    if (text.isEmpty())
        return items;
    if (delimiter.isEmpty())
        return {text};
    QString rest = text;
    for (qsizetype at = rest.indexOf(delimiter); at >= 0; at = rest.indexOf(delimiter)) {
        items.append(rest.left(at));
        rest.remove(0, at + delimiter.size());
    }
    // Keeps an empty last item when the text ends in a one-character delimiter: "a;b;" gives "a",
    // "b" and "". The comparison takes just the last character, so "a--" split at "--" gives "a"
    // alone.
    if (!rest.isEmpty() || QString(text.back()) == delimiter)
        items.append(rest);
    return items;
}

// Unlike SplitToArray, drops one empty piece at the end: "a;b;" gives "a" and "b", and "a;;" gives
// "a" and "". An empty text gives an empty list.
QStringList SplitByChar(const QString& text, QChar ch)
{
    QStringList pieces = text.split(ch);
    if (!pieces.isEmpty() && pieces.back().isEmpty())
        pieces.removeLast();
    return pieces;
}

// The first spelling wins and the order is kept: " A;a; ;B" split at ";" gives "A" and "B".
TDinArray SplitUniqueTrimmed(const QString& text, QChar delimiter)
{
    TDinArray items;
    for (const QString& piece : text.split(delimiter)) {
        const QString trimmed = TrimControls(piece);
        if (!trimmed.isEmpty() && !items.contains(trimmed, Qt::CaseInsensitive))
            items.append(trimmed);
    }
    return items;
}

QString JoinList(const QStringList& list, const QString& delimiter)
{
    return list.join(delimiter);
}

QString JoinArray(const TDinArray& items, int count, const QString& delimiter, bool skipEmpty)
{
    // A negative count means all items. Skipped empty items still use up the count: "a", "", "b"
    // with count 2 and skipEmpty gives "a".
    const qsizetype n = count < 0 ? items.size() : std::min<qsizetype>(count, items.size());
    QStringList taken;
    for (qsizetype i = 0; i < n; ++i)
        if (!skipEmpty || !items[i].isEmpty())
            taken.append(items[i]);
    return taken.join(delimiter);
}

// Pieces count from 1, and -1 asks for the last: in "a;b;c", 2 gives "b" and -1 gives "c". The
// default is returned for other indexes without a piece, and for an empty text unless the index is
// -1. A piece that exists but is empty stays empty.
QString TokenAt(const QString& text, const QString& delimiter, const QString& defaultValue,
                int index, bool withDelimiter)
{
    QString result = defaultValue;
    if (index == -1) {
        const qsizetype at = delimiter.isEmpty() ? -1 : text.lastIndexOf(delimiter);
        result = at < 0 ? text : text.mid(at + delimiter.size());
    } else if (index >= 1 && !text.isEmpty()) {
        const QStringList pieces = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
        if (index <= pieces.size())
            result = pieces[index - 1];
    }
    // Applies to the default value as well, unless that is empty.
    if (withDelimiter && !result.isEmpty())
        result.prepend(delimiter);
    return result;
}

// Cuts at the first delimiter: "a=b=c" gives "a" and "b=c". The variable passed as left must not
// also be text, because it is overwritten before right is cut from text.
void SplitAt(const QString& text, QString& left, QString& right, const QString& delimiter)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (at < 0) {
        left = text;
        right.clear();
        return;
    }
    left = text.left(at);
    right = text.mid(at + delimiter.size());
}

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText,
                   bool repeatUntilGone)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    result.replace(oldText, newText);
    // Repeating helps when a replacement forms new matches: with two blanks turned into one, four
    // blanks become two, then one. If the new text contains the old, matches would never run out,
    // so one pass is all.
    if (!repeatUntilGone || newText.contains(oldText))
        return result;
    // Each pass either shortens the text or moves matches right, so this ends; the bound only
    // guards against inputs nobody meant.
    for (int pass = 0; pass < 100000 && result.contains(oldText); ++pass)
        result.replace(oldText, newText);
    return result;
}

QString ReplaceText(const QString& text, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseInsensitive);
}

QString ReplaceCR(const QString& text, const QString& replacement)
{
    QString result = text;
    return result.replace(QLatin1Char('\r'), replacement);
}

QString UnescapeNewlines(const QString& text)
{
    QString result = text;
    // The typed backslash and n become a carriage return, which the removal of real line feeds in
    // the next step leaves alone.
    result.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    return result.remove(QLatin1Char('\n'));
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Upper-casing can lengthen the text, as "ß" becomes "SS", so the result may be longer than
    // the input.
    return text.left(1).toUpper() + text.mid(1);
}

QString PadText(const QString& text, int width, bool padLeft, QChar padChar, bool truncate)
{
    // QString::left() returns the whole text for a negative length, hence the lower bound of 0.
    // Padding "7" on the left to width 3 with "0" gives "007".
    if (text.size() >= width)
        return truncate ? text.left(std::max(width, 0)) : text;
    const QString fill(width - text.size(), padChar);
    return padLeft ? fill + text : text + fill;
}

// Two decimals build the pattern "0.00"; for zero or fewer the point is left out of the pattern.
QString FormatFixed(double x, int decimals)
{
    if (decimals <= 0)
        return FormatFloat(QStringLiteral("0"), x);
    return FormatFloat(QStringLiteral("0.") + QString(decimals, QLatin1Char('0')), x);
}

int CountChar(const QString& text, QChar ch)
{
    return static_cast<int>(text.count(ch));
}

// The charset is a set, its order does not matter: trimming "-=a-b=-" with "=-" gives "a-b", the
// inner "-" being kept.
QString TrimCharset(const QString& text, const QString& charset)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && charset.contains(text[first]))
        ++first;
    while (last > first && charset.contains(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// "007" gives "7". The single "0" is kept, but a longer run of zeros comes back empty.
QString StripLeadingZeros(const QString& text)
{
    if (text == QLatin1String("0"))
        return text;
    qsizetype first = 0;
    while (first < text.size() && text[first] == QLatin1Char('0'))
        ++first;
    return text.mid(first);
}

QString ShortenMiddle(const QString& text, int maxLen)
{
    if (text.size() < maxLen)
        return text;
    const int n = std::max(maxLen / 2 - 2, 0);
    return text.left(n) + QStringLiteral("[...]") + text.right(n);
}

int TextToHexInt(const QString& text)
{
    // Four bytes fill the 32-bit value. Characters outside the code page are refused, since
    // ToCp1251 would pack them as '?'. The refusal value is 0.
    if (text.isEmpty() || text.size() > 4 || !FitsCp1251(text))
        return 0;
    const QByteArray bytes = ToCp1251(text);
    quint32 value = 0;
    // The first character ends up highest: "AB" gives 0x4142 = 16706. Four characters starting
    // with a byte of 0x80 or more give a negative result.
    for (const char b : bytes)
        value = (value << 8) | static_cast<unsigned char>(b);
    return static_cast<qint32>(value);
}

QString HexToText(const QString& text)
{
    QByteArray bytes;
    // Moves on by two even after a bad pair, so later pairs stay aligned: "41G042" gives "AB". A
    // single digit left at the end is ignored.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high >= 0 && low >= 0)
            bytes.append(static_cast<char>(high * 16 + low));
    }
    return FromCp1251(bytes);
}

int RandomBetween(int a, int b)
{
    const int span = std::abs(b - a);
    // Equal bounds must return here, as a remainder by zero is undefined.
    if (span == 0)
        return a;
    return a + static_cast<int>(QRandomGenerator::global()->bounded(100)) % span;
}

// Leading zeros can occur, so the result is a text of n digits and not a number of that length.
// Zero or a negative n gives an empty text.
QString RandomDigits(int n)
{
    QString digits;
    for (int i = 0; i < n; ++i)
        digits.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
    return digits;
}

} // namespace common
