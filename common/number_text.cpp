/*
 * Formats and parses numbers, doing the rounding for output on a string of decimal digits instead
 * of on the binary value. The formatters answer NaN and infinities first, turn |x| into a Decimal,
 * cut it with RoundDigits and join integer and fraction part, adding the sign separately. The
 * parsers match the text against a pattern before converting it and give nullopt on any failure.
 */
#include "common/number_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace common {
namespace {

// |value| = 0.d1 d2 d3 ... × 10^exponent; no digits for zero.
struct Decimal {
    // Holds neither leading nor trailing zeros: 1500 is "15" with exponent 4, and 0.05 is "5" with
    // exponent -1.
    QByteArray digits;
    int exponent = 0;
};

// Gives each value one form. Zero ends as no digits and exponent 0, which the formatters rely on
// when they test digits.isEmpty().
void StripTrailingZeros(Decimal& d)
{
    while (!d.digits.isEmpty() && d.digits.back() == '0')
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exponent = 0;
}

// The argument must not be negative: a minus sign would shift the point away from index 1, where
// it is cut out. 1500 prints as "1.5000...e+03", which becomes "15" and exponent 3 + 1 = 4.
Decimal ToDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0.0)
        return d;
    // 18 significant digits: "d.ddddddddddddddddde+XX".
    const QByteArray text = QByteArray::number(magnitude, 'e', 17);
    const qsizetype e = text.indexOf('e');
    d.digits = text.left(e);
    d.digits.remove(1, 1);
    d.exponent = text.mid(e + 1).toInt() + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half up.
void RoundDigits(Decimal& d, int keep)
{
    if (keep >= d.digits.size())
        return;
    // The cut lies at least one place above the first digit, so the value is below half a unit and
    // becomes zero: 0.004 to one decimal has exponent -2 and keep -1.
    if (keep < 0) {
        d = Decimal();
        return;
    }
    // With keep 0 the first digit alone decides: 0.75 to no decimals sees '7', keeps nothing, and
    // the carry below makes it "1" with exponent 1.
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = d.digits.size() - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = static_cast<char>(d.digits[i] + 1);
        } else {
            // The carry ran through every kept digit: "996" cut to two goes from "99" to "00" to
            // "100", one power of ten higher, and is then stripped to "1".
            d.digits.prepend('1');
            ++d.exponent;
        }
    }
    StripTrailingZeros(d);
}

// Empty for values below 1, so that each caller decides whether a leading "0" is shown. Dropped
// zeros are put back: "15" with exponent 4 gives "1500".
QString IntegerPart(const Decimal& d)
{
    if (d.exponent <= 0)
        return QString();
    QByteArray digits = d.digits.left(d.exponent);
    while (digits.size() < d.exponent)
        digits.append('0');
    return QString::fromLatin1(digits);
}

QString FractionPart(const Decimal& d)
{
    if (d.exponent >= d.digits.size())
        return QString();
    if (d.exponent >= 0)
        return QString::fromLatin1(d.digits.mid(d.exponent));
    // A negative exponent counts the zeros after the point: "5" with exponent -1 gives "05", as in
    // 0.05.
    return QString(-d.exponent, QLatin1Char('0')) + QString::fromLatin1(d.digits);
}

// Needs at least one digit. FloatToStr returns before this for zero, and in FloatToStrF zero has
// exponent 0, which is never above the precision.
QString Scientific(const Decimal& d, bool negative)
{
    QString mantissa = QString(QLatin1Char(d.digits[0]));
    if (d.digits.size() > 1)
        mantissa += QLatin1Char('.') + QString::fromLatin1(d.digits.mid(1));
    return (negative ? QStringLiteral("-") : QString()) + mantissa + QLatin1Char('E') +
           QString::number(d.exponent - 1);
}

std::optional<QString> NonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return std::nullopt;
}

bool IsPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

} // namespace

QString FloatToStr(double x)
{
    if (const auto special = NonFinite(x))
        return *special;
    Decimal d = ToDecimal(std::fabs(x));
    // Fifteen digits hide the binary noise: 0.1 + 0.2 comes out as "0.3".
    RoundDigits(d, 15);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    const bool negative = x < 0;
    // 999999999999999 has exponent 15 and stays fixed, while 1E15 has 16. At the low end 0.0001
    // has exponent -3 and stays fixed, while 0.00001 turns into "1E-5".
    if (d.exponent > 15 || d.exponent < -3)
        return Scientific(d, negative);
    QString integer = IntegerPart(d);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    const QString fraction = FractionPart(d);
    return (negative ? QStringLiteral("-") : QString()) + integer +
           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

QString FloatToStrF(double x, int precision, int digits)
{
    if (const auto special = NonFinite(x))
        return *special;
    precision = std::clamp(precision, 1, 18);
    digits = std::max(digits, 0);
    Decimal d = ToDecimal(std::fabs(x));
    // The integer part has more digits than the precision allows: 12345 with precision 3 gives
    // "1.23E4".
    if (d.exponent > precision) {
        RoundDigits(d, precision);
        return Scientific(d, x < 0);
    }
    // The stricter limit wins. 1234.5678 with precision 6 and 4 decimals keeps min(6, 8) = 6
    // digits, and the padding below makes it "1234.5700".
    RoundDigits(d, std::min(precision, d.exponent + digits));
    QString integer = IntegerPart(d);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    QString fraction = FractionPart(d);
    fraction = fraction.leftJustified(digits, QLatin1Char('0'), true);
    // Tested after rounding, so -0.001 with two decimals shows as "0.00" without a minus.
    const bool negative = x < 0 && !d.digits.isEmpty();
    return (negative ? QStringLiteral("-") : QString()) + integer +
           (digits > 0 ? QLatin1Char('.') + fraction : QString());
}

QString FormatFloat(const QString& format, double x)
{
    if (const auto special = NonFinite(x))
        return *special;
    // The picture runs from the first to the last "0", "#" or point; the text outside is kept. A
    // format with none of them is all prefix, and the number, rounded to an integer, follows it.
    qsizetype first = 0;
    while (first < format.size() && !IsPlaceholder(format[first]) &&
           format[first] != QLatin1Char('.'))
        ++first;
    qsizetype last = format.size();
    while (last > first && !IsPlaceholder(format[last - 1]) && format[last - 1] != QLatin1Char('.'))
        --last;
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last);
    const QString picture = format.mid(first, last - first);
    const qsizetype point = picture.indexOf(QLatin1Char('.'));
    const QString integerPicture = point < 0 ? picture : picture.left(point);
    const QString fractionPicture = point < 0 ? QString() : picture.mid(point + 1);

    // A "#" before the point adds no width, so "#.##" shows 0.5 as ".5".
    const int minInteger = static_cast<int>(integerPicture.count(QLatin1Char('0')));
    int maxDecimals = 0;
    int minDecimals = 0;
    for (qsizetype i = 0; i < fractionPicture.size(); ++i) {
        if (!IsPlaceholder(fractionPicture[i]))
            continue;
        ++maxDecimals;
        // The last "0" sets the minimum, so "0.#0" shows two decimals even though a "#" comes
        // first.
        if (fractionPicture[i] == QLatin1Char('0'))
            minDecimals = maxDecimals;
    }

    Decimal d = ToDecimal(std::fabs(x));
    RoundDigits(d, d.exponent + maxDecimals);
    QString integer = IntegerPart(d);
    if (integer.size() < minInteger)
        integer = integer.rightJustified(minInteger, QLatin1Char('0'));
    QString fraction = FractionPart(d).leftJustified(minDecimals, QLatin1Char('0'));
    const bool negative = x < 0 && !d.digits.isEmpty();
    return prefix + (negative ? QStringLiteral("-") : QString()) + integer +
           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction) + suffix;
}

std::optional<double> TryStrToFloat(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)? *$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // A text can match the pattern and still be out of range, such as "1e400".
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> TryStrToInt(const QString& text)
{
    // Unlike in TryStrToFloat, blanks after the number are refused.
    static const QRegularExpression pattern(
        QStringLiteral("^ *([+-]?)(\\d+|\\$[0-9a-fA-F]+|0[xX][0-9a-fA-F]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    QString body = match.captured(2);
    bool ok = false;
    if (body.startsWith(QLatin1Char('$')) || body.startsWith(QLatin1String("0x")) ||
        body.startsWith(QLatin1String("0X"))) {
        // Hexadecimal texts cover all 32 bits: "$FFFFFFFF" is -1.
        body.remove(0, body.startsWith(QLatin1Char('$')) ? 1 : 2);
        const qulonglong bits = body.toULongLong(&ok, 16);
        if (!ok || bits > 0xFFFFFFFFull)
            return std::nullopt;
        const auto magnitude = static_cast<quint32>(bits);
        // Unsigned arithmetic wraps without overflow: "-$1" gives 0xFFFFFFFF, which is -1.
        return static_cast<qint32>(negative ? 0u - magnitude : magnitude);
    }
    // Read in 64 bits because the magnitude of -2147483648 does not fit an int before the sign is
    // applied.
    const qlonglong value = body.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    const qlonglong signedValue = negative ? -value : value;
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(signedValue);
}

double RoundHalfEven(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, to even by default: 0.125 with 2 decimals gives
    // 12.5, then 12, then 0.12.
    return std::nearbyint(x * scale) / scale;
}

} // namespace common
