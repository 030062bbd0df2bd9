#pragma once

#include <QString>
#include <QStringList>

namespace common {

// Text routines shared by every subsystem. Comparisons are exact and case-sensitive unless a
// routine says otherwise; "case-insensitive" follows Unicode case rules (Cyrillic included).

using TDinArray = QStringList;

[[nodiscard]] QString IfThenStr(bool condition, const QString& a, const QString& b);
[[nodiscard]] int IfThenInt(bool condition, int a, int b);

// Not empty, digits only; a leading "-" when at least one digit follows.
[[nodiscard]] bool IsIntegerText(const QString& s);
// Not empty, at least one digit, digits only except a leading "-" and one "." that is neither
// first nor last: "12.5", "-3", "-.5" are numbers; "-", ".", "1.", ".5", "1,5" are not.
[[nodiscard]] bool IsFloatText(const QString& s);

// The pieces between occurrences of the delimiter, not trimmed; a text ending with a
// one-character delimiter gets an empty last piece; an empty text gives no pieces.
[[nodiscard]] TDinArray SplitToArray(const QString& text, const QString& delimiter);
// The pieces between occurrences of ch, empty inner pieces kept, an empty last piece dropped.
[[nodiscard]] QStringList SplitByChar(const QString& text, QChar ch);
// The pieces trimmed of blanks and control characters, without empty pieces and without
// repeats (ignoring case; the first occurrence stays), in order of first appearance.
[[nodiscard]] TDinArray SplitUniqueTrimmed(const QString& text, QChar delimiter);

[[nodiscard]] QString JoinList(const QStringList& list, const QString& delimiter);
// The first count items (all when count is negative) joined; empty items left out when
// skipEmpty.
[[nodiscard]] QString JoinArray(const TDinArray& items, int count, const QString& delimiter,
                                bool skipEmpty = false);

// index >= 1: the index-th piece between delimiters (empty pieces count; the last piece is the
// rest after the last delimiter), the default when the text is empty or has fewer pieces;
// index -1: the text after the last delimiter, the whole text without one; any other index:
// the default. withDelimiter puts the delimiter in front of a non-empty result.
[[nodiscard]] QString TokenAt(const QString& text, const QString& delimiter,
                              const QString& defaultValue, int index, bool withDelimiter = false);
// Cuts at the first delimiter; without one left is the text and right is empty.
void SplitAt(const QString& text, QString& left, QString& right, const QString& delimiter);

// Every occurrence of oldText replaced, case-sensitive, left to right, without rescanning the
// inserted text; repeatUntilGone repeats the pass while oldText remains (one pass only when
// newText itself contains oldText, which would never end). An empty oldText changes nothing.
[[nodiscard]] QString ReplaceAll(const QString& text, const QString& oldText,
                                 const QString& newText, bool repeatUntilGone = false);
// Every occurrence replaced, ignoring case.
[[nodiscard]] QString ReplaceText(const QString& text, const QString& oldText,
                                  const QString& newText);
// Every carriage return replaced.
[[nodiscard]] QString ReplaceCR(const QString& text, const QString& replacement);
// Backslash + "n" becomes a carriage return; line feeds are dropped.
[[nodiscard]] QString UnescapeNewlines(const QString& text);
[[nodiscard]] QString CapitalizeFirst(const QString& text);
// A shorter text is filled with padChar up to width (on the left when padLeft); a longer one is
// cut to width only when truncate.
[[nodiscard]] QString PadText(const QString& text, int width, bool padLeft, QChar padChar,
                              bool truncate = false);
// x with exactly `decimals` decimals ("0.00" for 2); 0 decimals gives the rounded integer.
[[nodiscard]] QString FormatFixed(double x, int decimals);
[[nodiscard]] int CountChar(const QString& text, QChar ch);
// Without the leading and trailing characters that belong to charset.
[[nodiscard]] QString TrimCharset(const QString& text, const QString& charset);
// Without leading "0" characters; "0" itself stays, "00" becomes empty.
[[nodiscard]] QString StripLeadingZeros(const QString& text);
// A text shorter than maxLen unchanged; otherwise the first and last maxLen / 2 - 2 characters
// around "[...]".
[[nodiscard]] QString ShortenMiddle(const QString& text, int maxLen);
// "$" and two upper-case hexadecimal digits per cp1251 byte, read as a 32-bit integer; 0 for an
// empty text, more than four characters, or a character outside cp1251.
[[nodiscard]] int TextToHexInt(const QString& text);
// Each pair of hexadecimal digits becomes one cp1251 character; bad pairs and an odd last
// character are skipped.
[[nodiscard]] QString HexToText(const QString& text);

// a + (R mod |b - a|) with R uniform in 0..99; a when b equals a.
[[nodiscard]] int RandomBetween(int a, int b);
// n digits, each uniform in 0..9.
[[nodiscard]] QString RandomDigits(int n);

} // namespace common
