/*
 * Translates styles to and from comma-separated text and copies them property by property. Writers
 * append each field followed by a separator; readers split the text and consume the pieces in that
 * same order, so a change to one side's order must be made on the other. Numbers, colours and
 * booleans pass through strict parsers that return nothing for malformed text instead of a partial
 * value. A reader stores each field as soon as it is converted, so a failure halfway leaves a
 * style that is partly new.
 */
#include "styles/style_codec.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace styles {

namespace {

const QString kSep = QStringLiteral(",");

// True is written as -1, which ParseStyleBool reads back as a non-zero number.
QString boolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString colorText(engine::ColorRef value)
{
    return QString::number(value);
}

// Pieces of a StyleString, handed out in field order.
class Fields {
public:
    // The separator after the last field yields one extra empty piece: "255,1,2," splits into
    // "255", "1", "2" and "". next() treats that piece like a missing one.
    explicit Fields(const QString& text) : parts_(text.split(QLatin1Char(','))) {}

    // The next piece; nothing when it is missing or empty, which ends reading.
    std::optional<QString> next()
    {
        if (index_ >= parts_.size())
            return std::nullopt;
        // The index moves on even when the piece is empty, so an empty field is consumed and
        // cannot be read again.
        const QString& piece = parts_[index_++];
        if (piece.isEmpty())
            return std::nullopt;
        return piece;
    }

    // The next piece as it stands, empty included; nothing only when it is missing.
    std::optional<QString> nextRaw()
    {
        if (index_ >= parts_.size())
            return std::nullopt;
        return parts_[index_++];
    }

    // Like the other read methods, it assigns dst only after a successful conversion; on false the
    // caller's old value is intact.
    bool readInt(int& dst)
    {
        const auto piece = next();
        const auto value = piece ? ParseStyleInt(*piece) : std::nullopt;
        if (!value)
            return false;
        dst = *value;
        return true;
    }

    bool readColor(engine::ColorRef& dst)
    {
        const auto piece = next();
        const auto value = piece ? ParseStyleColor(*piece) : std::nullopt;
        if (!value)
            return false;
        dst = *value;
        return true;
    }

    bool readFloat(double& dst)
    {
        const auto piece = next();
        const auto value = piece ? ParseStyleFloat(*piece) : std::nullopt;
        if (!value)
            return false;
        dst = *value;
        return true;
    }

    bool readBool(bool& dst)
    {
        const auto piece = next();
        const auto value = piece ? ParseStyleBool(*piece) : std::nullopt;
        if (!value)
            return false;
        dst = *value;
        return true;
    }

private:
    QStringList parts_;
    qsizetype index_ = 0;
};

bool isNoStyle(const QString& text)
{
    return text.isEmpty() || text == QLatin1String("-");
}

// Compares with plain ASCII digits, so the result does not depend on the locale or on the sign of
// char.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Rounds once through scientific notation, then places the decimal point by hand. For 1234.5 the
// digits become "12345" with exponent 3, and the result is "1234.5".
QString FormatGeneralFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // This also catches negative zero, which is written as "0" without a sign.
    if (value == 0.0)
        return QStringLiteral("0");

    // Correctly rounded to 15 significant digits: d.dddddddddddddde[+-]xx
    char buf[64];
    // A precision of 14 means 14 digits after the point, 15 with the leading one. std::to_chars
    // ignores the locale, so the separator is always a point.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = start; i < ePos; ++i)
        if (isDigit(sci[i]))
            digits.push_back(sci[i]);
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    // At least one digit is kept, because the branches below rely on digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The limits decide between plain and exponent form: 0.00001 has exponent -5 and stays plain,
    // while 0.000001 becomes "1E-6".
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
            // Trailing zeros removed above are restored for whole numbers: 1200 has digits "12"
            // and exponent 3, so four integer digits are needed and two zeros are appended.
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out += '.';
                out += digits.substr(intDigits);
            }
        } else {
            out += "0.";
            // For 0.05 the exponent is -2, which gives one zero after the point and then the digit
            // 5.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return QString::fromLatin1(out.c_str());
}

// Checks the grammar by hand and collects an accepted copy in s, which std::from_chars then
// converts without regard to the locale. A leading "+" is dropped on the way because from_chars
// does not take one. Both "5." and ".5" pass, since one mantissa digit on either side of the point
// is enough.
std::optional<double> ParseStyleFloat(const QString& text)
{
    // sign, digits with at most one ".", an optional exponent; nothing else (no blanks).
    const QByteArray latin = text.toLatin1();
    std::string s;
    std::size_t i = 0;
    const std::size_t n = static_cast<std::size_t>(latin.size());
    // toLatin1 may drop or replace characters it cannot represent. A changed length reveals
    // dropped ones, and replaced ones fail the digit checks.
    if (text.size() != latin.size())
        return std::nullopt;
    if (i < n && (latin[i] == '+' || latin[i] == '-')) {
        if (latin[i] == '-')
            s.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && isDigit(latin[i])) {
        s.push_back(latin[i++]);
        ++mantissaDigits;
    }
    if (i < n && latin[i] == '.') {
        s.push_back(latin[i++]);
        while (i < n && isDigit(latin[i])) {
            s.push_back(latin[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (latin[i] == 'e' || latin[i] == 'E')) {
        s.push_back('e');
        ++i;
        if (i < n && (latin[i] == '+' || latin[i] == '-')) {
            if (latin[i] == '-')
                s.push_back('-');
            ++i;
        }
        int expDigits = 0;
        while (i < n && isDigit(latin[i])) {
            s.push_back(latin[i++]);
            ++expDigits;
        }
        // An exponent mark without digits, as in "1E", rejects the whole text; it is not read as
        // 1.
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    // A well-formed number outside the range of double, such as "1E999", is refused here.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

namespace {

// Optional sign and decimal digits only; the magnitude as an unsigned 64-bit value.
std::optional<std::pair<bool, unsigned long long>> parseDecimal(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    if (text.size() != latin.size() || latin.isEmpty())
        return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (latin[0] == '+' || latin[0] == '-') {
        negative = latin[0] == '-';
        i = 1;
    }
    if (i >= static_cast<std::size_t>(latin.size()))
        return std::nullopt;
    unsigned long long magnitude = 0;
    for (; i < static_cast<std::size_t>(latin.size()); ++i) {
        if (!isDigit(latin[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(latin[i] - '0');
        // Testing after each digit keeps the magnitude within 32 bits before the next
        // multiplication, so the 64-bit value cannot overflow however long the text is. Leading
        // zeros do no harm.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return std::make_pair(negative, magnitude);
}

} // namespace

// Values outside the int range are refused, not clamped: "2147483648" fails while "-2147483648" is
// accepted.
std::optional<int> ParseStyleInt(const QString& text)
{
    const auto parsed = parseDecimal(text);
    if (!parsed)
        return std::nullopt;
    const auto [negative, magnitude] = *parsed;
    if (negative) {
        if (magnitude > 2147483648ull)
            return std::nullopt;
        // The negation is done in 64 bits because 2147483648 has no positive int counterpart.
        return static_cast<int>(-static_cast<long long>(magnitude));
    }
    if (magnitude > 2147483647ull)
        return std::nullopt;
    return static_cast<int>(magnitude);
}

std::optional<engine::ColorRef> ParseStyleColor(const QString& text)
{
    const auto parsed = parseDecimal(text);
    if (!parsed)
        return std::nullopt;
    const auto [negative, magnitude] = *parsed;
    if (negative) {
        if (magnitude > 2147483648ull)
            return std::nullopt;
        // The signed value is reinterpreted as its 32-bit pattern: "-16777211" becomes 4278190085,
        // which is 0xFF000005.
        return static_cast<engine::ColorRef>(
            static_cast<std::int32_t>(-static_cast<long long>(magnitude)));
    }
    return static_cast<engine::ColorRef>(magnitude);
}

// Numbers are tried first, so "-1", "1" and "0.5" are all true and "0.0" is false. The words are
// tried only if that fails; other text gives nothing, which is not the same as false.
std::optional<bool> ParseStyleBool(const QString& text)
{
    if (const auto number = ParseStyleFloat(text))
        return *number != 0.0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// An angle of 45, size 12, code 35 and colour 255 give "45,12,35,255,".
QString PointStyleToStr(const engine::Style* style)
{
    if (!style)
        return {};
    return FormatGeneralFloat(style->SymbolAngle) + kSep + QString::number(style->SymbolSize) +
           kSep + QString::number(style->SymbolCode) + kSep + colorText(style->Color) + kSep;
}

QString LineStyleToStr(const engine::Style* style)
{
    if (!style)
        return {};
    return colorText(style->Color) + kSep + QString::number(style->LineWidth) + kSep +
           QString::number(style->LineStyle) + kSep;
}

// The first three fields are those of a line style in the same order. Field12 to Field16 are not
// written, so they do not survive a trip through the text.
QString RegionStyleToStr(const engine::Style* style)
{
    if (!style)
        return {};
    return colorText(style->Color) + kSep + QString::number(style->LineWidth) + kSep +
           QString::number(style->LineStyle) + kSep + colorText(style->FillColor) + kSep +
           colorText(style->FillBackColor) + kSep + QString::number(style->FillStyle) + kSep +
           boolText(style->FillTransparent) + kSep;
}

// Writes 17 fields in the order StrToTextStyle reads them. With zeroAlignAndAngle the two fields
// are still written, as 0, so the positions of the others do not move.
QString TextStyleToStr(const engine::TextStyle* style, bool zeroAlignAndAngle)
{
    if (!style)
        return {};
    // The format has no escape: a "," in a font name would end the name early and shift
    // every later field, so it is dropped.
    QString fontName = style->FontName;
    fontName.remove(QLatin1Char(','));
    QString s;
    s += (zeroAlignAndAngle ? QStringLiteral("0") : QString::number(style->Align)) + kSep;
    s += fontName + kSep;
    s += QString::number(style->FixedFontSize) + kSep;
    s += FormatGeneralFloat(style->FontWidth) + kSep;
    s += FormatGeneralFloat(style->FontHeight) + kSep;
    s += (zeroAlignAndAngle ? QStringLiteral("0") : FormatGeneralFloat(style->Angle)) + kSep;
    s += boolText(style->Bold) + kSep;
    s += boolText(style->Italic) + kSep;
    s += boolText(style->Flag15) + kSep;
    s += boolText(style->Shadow) + kSep;
    s += boolText(style->Underline) + kSep;
    s += boolText(style->Strikeout) + kSep;
    s += boolText(style->Transparent) + kSep;
    s += boolText(style->FixedSize) + kSep;
    s += colorText(style->Color) + kSep;
    s += colorText(style->BackColor) + kSep;
    s += QString::number(style->Field18) + kSep;
    return s;
}

void StrToPointStyle(const QString& text, engine::Style& style)
{
    if (isNoStyle(text))
        return;
    Fields f(text);
    // The short-circuiting || both fixes the reading order and stops at the first failure.
    // "10,,5,255," changes the angle only, because the empty size ends reading.
    if (!f.readFloat(style.SymbolAngle) || !f.readInt(style.SymbolSize) ||
        !f.readInt(style.SymbolCode))
        return;
    // A missing or empty colour reads as black.
    const auto colorPiece = f.nextRaw();
    const QString colorText =
        colorPiece && !colorPiece->isEmpty() ? *colorPiece : QStringLiteral("0");
    // A colour that is present but not a number leaves the old colour in place; the black fallback
    // covers missing and empty pieces alone.
    if (const auto color = ParseStyleColor(colorText))
        style.Color = *color;
}

void StrToLineStyle(const QString& text, engine::Style& style)
{
    if (isNoStyle(text))
        return;
    Fields f(text);
    if (!f.readColor(style.Color) || !f.readInt(style.LineWidth))
        return;
    // The result can be ignored because no field follows that would depend on it.
    f.readInt(style.LineStyle);
}

void StrToRegionStyle(const QString& text, engine::Style& style)
{
    if (isNoStyle(text))
        return;
    Fields f(text);
    if (!f.readColor(style.Color) || !f.readInt(style.LineWidth) || !f.readInt(style.LineStyle) ||
        !f.readColor(style.FillColor) || !f.readColor(style.FillBackColor) ||
        !f.readInt(style.FillStyle))
        return;
    f.readBool(style.FillTransparent);
}

void StrToTextStyle(const QString& text, engine::TextStyle& style)
{
    if (isNoStyle(text))
        return;
    Fields f(text);
    if (!f.readInt(style.Align))
        return;
    // The font name never fails; an empty piece gives an empty name.
    const auto fontName = f.nextRaw();
    if (!fontName)
        return;
    style.FontName = *fontName;
    // The order has to match TextStyleToStr exactly. Neighbouring booleans convert equally well in
    // each other's place, so a swap would raise no error and only mix up the properties.
    if (!f.readInt(style.FixedFontSize) || !f.readFloat(style.FontWidth) ||
        !f.readFloat(style.FontHeight) || !f.readFloat(style.Angle) || !f.readBool(style.Bold) ||
        !f.readBool(style.Italic) || !f.readBool(style.Flag15) || !f.readBool(style.Shadow) ||
        !f.readBool(style.Underline) || !f.readBool(style.Strikeout) ||
        !f.readBool(style.Transparent) || !f.readBool(style.FixedSize) ||
        !f.readColor(style.Color) || !f.readColor(style.BackColor))
        return;
    f.readInt(style.Field18);
}

// Copies by name, so a property added to engine::Style also needs a line here. A null source or a
// copy onto itself changes nothing.
void CopyStyle(const engine::Style* src, engine::Style& dst)
{
    if (!src || src == &dst)
        return;
    dst.Color = src->Color;
    dst.LineWidth = src->LineWidth;
    dst.LineStyle = src->LineStyle;
    dst.FillColor = src->FillColor;
    dst.FillBackColor = src->FillBackColor;
    dst.FillStyle = src->FillStyle;
    dst.FillTransparent = src->FillTransparent;
    dst.Field12 = src->Field12;
    dst.Field13 = src->Field13;
    dst.Field14 = src->Field14;
    dst.Field15 = src->Field15;
    dst.Field16 = src->Field16;
    dst.SymbolAngle = src->SymbolAngle;
    dst.SymbolSize = src->SymbolSize;
    dst.SymbolCode = src->SymbolCode;
}

void CopyTextStyle(const engine::TextStyle* src, engine::TextStyle& dst)
{
    if (!src || src == &dst)
        return;
    dst.Align = src->Align;
    dst.FontName = src->FontName;
    dst.FixedFontSize = src->FixedFontSize;
    dst.FontWidth = src->FontWidth;
    dst.FontHeight = src->FontHeight;
    dst.Angle = src->Angle;
    dst.Bold = src->Bold;
    dst.Italic = src->Italic;
    dst.Flag15 = src->Flag15;
    dst.Shadow = src->Shadow;
    dst.Underline = src->Underline;
    dst.Strikeout = src->Strikeout;
    dst.Transparent = src->Transparent;
    dst.FixedSize = src->FixedSize;
    dst.Color = src->Color;
    dst.BackColor = src->BackColor;
    dst.Field18 = src->Field18;
}

} // namespace styles
