/*
 * Converts a MapInfoStyle to and from one line of text with 43 fields, each followed by a comma.
 * MapXStyleToString writes the fields by position and Reader::apply reads them by the same
 * positions, so a change to one must be matched in the other. Names are escaped on the way out and
 * unescaped on the way in, which keeps commas free to separate fields. Reading starts from an
 * existing style, because some fields leave the earlier value in place; errors are thrown as
 * MapXStyleError with the field's number, or 0 when the field count is wrong.
 */
#include "stylesync/mapinfo_style.h"

#include <QStringList>

#include <limits>
#include <optional>

namespace stylesync {

namespace {

// Counts the fields, not the items of a split, which has one more.
constexpr int kFieldCount = 43;
// Pixel widths of MapInfo pens stop at 7; point widths go on.
constexpr int kMaxPixelWidth = 7;
// Three colour bytes; anything in the fourth is refused.
constexpr std::uint32_t kMaxColor = 0xFFFFFF;

// The percent sign must go first; otherwise the one in a fresh "%2C" would be escaped again.
// "A,B%" becomes "A%2CB%25".
QString escapeName(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char(','), QLatin1String("%2C"));
    return out;
}

QString unescapeName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass from left to right, so decoded text is not decoded twice: "%252C" gives "%2C", not
    // a comma. Any other use of "%", also one too close to the end, is kept as it stands.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size()) {
            const QString code = text.mid(i + 1, 2).toUpper();
            if (code == QLatin1String("2C")) {
                out += QLatin1Char(',');
                i += 2;
                continue;
            }
            if (code == QLatin1String("25")) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Every number of the text reads as a signed 32-bit integer.
std::optional<std::int32_t> readInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt skips spaces around a number, so " 5" has to be refused separately. Values outside 32
    // bits already fail in toInt.
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    return value;
}

// Takes True and False in any letter case, or an integer where everything but 0 is true, so "-1"
// is true. Other text gives no value.
std::optional<bool> readFlag(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const auto value = readInt(text);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

// The fields of one text, applied one by one.
class Reader {
public:
    // Both arguments are held by reference and must outlive the reader; fields are written
    // straight into the given style.
    Reader(const QStringList& items, MapInfoStyle& style) : items_(items), style_(style) {}

    // Fields count from 1, as in the error messages. There is no range check: ApplyMapXStyleString
    // makes sure of 43 items beforehand.
    const QString& item(int field) const { return items_[field - 1]; }

    [[noreturn]] void fail(int field, const char* what) const
    {
        // The field's text and the reason go in with one two-argument call. With separate calls a
        // "%3" inside the field's text would be taken for a placeholder.
        throw MapXStyleError(field, QStringLiteral("поле %1 («%2»): %3")
                                        .arg(field)
                                        .arg(item(field), QString::fromUtf8(what)));
    }

    std::int32_t number(int field) const
    {
        const auto value = readInt(item(field));
        if (!value)
            fail(field, "не число");
        return *value;
    }

    // Reads through the signed number, so the largest value accepted is 2147483647.
    std::uint32_t unsignedValue(int field) const
    {
        const std::int32_t value = number(field);
        if (value < 0)
            fail(field, "отрицательное значение");
        return static_cast<std::uint32_t>(value);
    }

    std::uint32_t color(int field) const
    {
        const std::uint32_t value = unsignedValue(field);
        if (value > kMaxColor)
            fail(field, "не цвет");
        return value;
    }

    std::int16_t shortValue(int field) const
    {
        const std::int32_t value = number(field);
        // Checked before the cast, which would turn 40000 into -25536 without notice.
        if (value < std::numeric_limits<std::int16_t>::min() ||
            value > std::numeric_limits<std::int16_t>::max())
            fail(field, "вне 16-битного диапазона");
        return static_cast<std::int16_t>(value);
    }

    bool flag(int field) const
    {
        const auto value = readFlag(item(field));
        if (!value)
            fail(field, "не логическое значение");
        return *value;
    }

    int fontSize(int field) const
    {
        const std::int32_t value = number(field);
        if (value < 1)
            fail(field, "размер шрифта меньше 1");
        return value;
    }

    std::int16_t width(int field, std::uint32_t unit) const
    {
        const std::int16_t value = shortValue(field);
        // A width of 8 is refused in pixels but allowed in points; 0 is allowed in both.
        if (value < 0 || (unit == kWidthPixels && value > kMaxPixelWidth))
            fail(field, "недопустимая толщина");
        return value;
    }

    std::uint32_t unit(int field) const
    {
        const std::uint32_t value = unsignedValue(field);
        if (value != kWidthPixels && value != kWidthPoints)
            fail(field, "недопустимая единица толщины");
        return value;
    }

    // A pattern that does not apply is passed over.
    void pattern(int field, std::uint32_t& target) const
    {
        // Unreadable or negative text is no error here: the target keeps the value it had from the
        // base style.
        const auto value = readInt(item(field));
        if (value && *value >= 0)
            target = static_cast<std::uint32_t>(*value);
    }

    // Fields are stored as they are read, so when one fails, those before it have already changed
    // the style. StringToMapXStyle works on a copy for that reason or any caller that needs the
    // old style intact.
    void apply()
    {
        MapInfoStyle& s = style_;
        const std::uint32_t kind = unsignedValue(1);
        if (kind > kVectorSymbol)
            fail(1, "неизвестный тип символа");
        s.SymbolKind = kind;
        s.SymbolCharacter = shortValue(2);
        s.SymbolFont.Name = unescapeName(item(3));
        s.SymbolFont.Size = fontSize(4);
        s.SymbolColor = color(5);
        s.SymbolValue6 = shortValue(6);
        s.SymbolHalo = flag(7);
        s.SymbolBox = flag(8);
        s.SymbolBackColor = color(9);
        // A false flag leaves the font as the base had it.
        if (flag(10))
            s.SymbolFont.Bold = true;
        if (flag(11))
            s.SymbolFont.Italic = true;
        s.SymbolShadow = flag(12);
        s.BitmapName = unescapeName(item(13));
        s.BitmapValue14 = number(14);
        s.BitmapValue15 = unsignedValue(15);
        s.BitmapFlag16 = flag(16);
        s.BitmapFlag17 = flag(17);
        s.VectorSize = shortValue(18);
        s.VectorColor = color(19);

        pattern(20, s.LinePattern);
        s.LineColor = color(21);
        // The unit first: whether a width is allowed depends on it.
        s.LineWidthUnit = unit(23);
        s.LineWidth = width(22, s.LineWidthUnit);

        pattern(24, s.FillPattern);
        s.FillColor = color(25);
        s.FillBackColor = color(26);
        s.FillTransparent = flag(27);
        // Unlike the line and fill patterns, a bad border pattern is an error.
        s.BorderPattern = unsignedValue(28);
        s.BorderColor = color(29);
        s.BorderWidthUnit = unit(31);
        s.BorderWidth = width(30, s.BorderWidthUnit);

        s.TextFont.Name = unescapeName(item(32));
        s.TextFont.Size = fontSize(33);
        s.TextFont.Bold = false;
        s.TextFont.Italic = false;
        s.TextFont.Underline = false;
        s.TextValue34 = unsignedValue(34);
        s.TextFlag35 = flag(35);
        s.TextFlag36 = flag(36);
        s.TextValue37 = unsignedValue(37);
        // Here a false flag does clear the base's setting, unlike bold and italic of the symbol
        // font.
        s.TextFont.Bold = flag(38);
        s.TextFont.Italic = flag(39);
        s.TextFont.Underline = flag(40);
        s.TextFlag41 = flag(41);
        s.TextFlag42 = flag(42);
        s.TextFlag43 = flag(43);
    }

private:
    const QStringList& items_;
    MapInfoStyle& style_;
};

} // namespace

// The base class keeps the message as UTF-8. Field 0 means the text as a whole.
MapXStyleError::MapXStyleError(int field, const QString& message)
    : std::runtime_error(message.toStdString()), field_(field)
{
}

QString DefaultMapXStyleString()
{
    return QString::fromLatin1(kDefaultMapXStyleString);
}

MapInfoStyle MapInfoDefaultStyle()
{
    return MapInfoStyle{};
}

// The order of these calls is the format: the n-th value written is field n in Reader::apply. Note
// that widths come before their units here, though the reader takes the unit first.
QString MapXStyleToString(const MapInfoStyle& s)
{
    QStringList f;
    f.reserve(kFieldCount);
    const auto u = [&](std::uint32_t v) { f << QString::number(v); };
    const auto i16 = [&](std::int16_t v) { f << QString::number(v); };
    const auto flag = [&](bool v) { f << flagText(v); };
    u(s.SymbolKind);
    i16(s.SymbolCharacter);
    f << escapeName(s.SymbolFont.Name);
    f << QString::number(s.SymbolFont.Size);
    u(s.SymbolColor);
    i16(s.SymbolValue6);
    flag(s.SymbolHalo);
    flag(s.SymbolBox);
    u(s.SymbolBackColor);
    flag(s.SymbolFont.Bold);
    flag(s.SymbolFont.Italic);
    flag(s.SymbolShadow);
    f << escapeName(s.BitmapName);
    f << QString::number(s.BitmapValue14);
    u(s.BitmapValue15);
    flag(s.BitmapFlag16);
    flag(s.BitmapFlag17);
    i16(s.VectorSize);
    u(s.VectorColor);
    u(s.LinePattern);
    u(s.LineColor);
    i16(s.LineWidth);
    u(s.LineWidthUnit);
    u(s.FillPattern);
    u(s.FillColor);
    u(s.FillBackColor);
    flag(s.FillTransparent);
    u(s.BorderPattern);
    u(s.BorderColor);
    i16(s.BorderWidth);
    u(s.BorderWidthUnit);
    f << escapeName(s.TextFont.Name);
    f << QString::number(s.TextFont.Size);
    u(s.TextValue34);
    flag(s.TextFlag35);
    flag(s.TextFlag36);
    u(s.TextValue37);
    flag(s.TextFont.Bold);
    flag(s.TextFont.Italic);
    flag(s.TextFont.Underline);
    flag(s.TextFlag41);
    flag(s.TextFlag42);
    flag(s.TextFlag43);
    QString text;
    // The last field gets its comma too; ApplyMapXStyleString refuses text without it.
    for (const QString& field : f)
        text += field + QLatin1Char(',');
    return text;
}

QString MapXStyleToString(const MapInfoStyle* style)
{
    // A null style gives empty text, which ApplyMapXStyleString in turn takes as no change.
    return style ? MapXStyleToString(*style) : QString();
}

void ApplyMapXStyleString(const QString& text, MapInfoStyle& style)
{
    // Both forms mean that nothing is to be applied, so the style stays as it is and no error is
    // raised.
    if (text.isEmpty() || text == QLatin1String("-"))
        return;
    QStringList items = text.split(QLatin1Char(','));
    // The "," after the last field leaves an empty last item.
    if (items.size() != kFieldCount + 1 || !items.last().isEmpty())
        throw MapXStyleError(0, QStringLiteral("в тексте стиля %1 полей вместо %2")
                                    .arg(items.last().isEmpty() ? items.size() - 1 : items.size())
                                    .arg(kFieldCount));
    // Leaves exactly the 43 fields that Reader numbers from 1.
    items.removeLast();
    Reader(items, style).apply();
}

MapInfoStyle StringToMapXStyle(const QString& text, const MapInfoStyle& base)
{
    // Work on a copy keeps the base unchanged even when a field fails and the exception leaves
    // this function.
    MapInfoStyle result = base;
    ApplyMapXStyleString(text, result);
    return result;
}

MapInfoStyle StringToMapXStyle(const QString& text)
{
    // Patterns that are passed over and false symbol font flags then fall back to the default
    // style.
    return StringToMapXStyle(text, MapInfoDefaultStyle());
}

QString MapXStyleField(const QString& text, int field)
{
    const QStringList items = text.split(QLatin1Char(','));
    // The last item follows the last "," and is no field.
    if (field < 1 || field >= items.size())
        return QString();
    // Works on text of any length and throws nothing: for "a,b," field 2 is "b", while field 3 and
    // field 0 give an empty string.
    return unescapeName(items[field - 1]);
}

} // namespace stylesync
