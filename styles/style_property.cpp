/*
 * Turns a key and a text from the property panel into a typed value and writes it into a geometry.
 * ParseStyleProperty looks the key up in one table, which gives both the parser for the text and
 * the kind of geometry the key is for. ApplyStylePropertyTo then checks that kind against the
 * geometry and hands over to ApplyText or ApplyStyle, which pick the member by comparing the key
 * again. One parsed property can therefore be applied to many geometries. SetTextStyleFixed and
 * InvertedTextAlign work apart from this path, directly on a text style or an anchor.
 */
#include "styles/style_property.h"

#include "common/number_text.h"
#include "engine/geometry_text.h"
#include "styles/color_names.h"
#include "styles/geometry_walk.h"
#include "styles/text_size.h"

#include <array>

namespace styles {

namespace {

enum class ValueType { Text, Integer, Number, Color, YesNo };

struct KeyEntry {
    const char* key;
    ValueType type;
    PropertyTarget target;
};

// A new key needs a row here and a branch in ApplyText or ApplyStyle. With the row alone it would
// parse, and ApplyStylePropertyTo would return true without having changed anything.
constexpr std::array<KeyEntry, 23> kKeys{{
    {"font_name", ValueType::Text, PropertyTarget::Text},
    {"font_size", ValueType::Integer, PropertyTarget::Text},
    {"font_fixed", ValueType::YesNo, PropertyTarget::Text},
    {"font_bold", ValueType::YesNo, PropertyTarget::Text},
    {"font_italic", ValueType::YesNo, PropertyTarget::Text},
    {"font_stroke", ValueType::YesNo, PropertyTarget::Text},
    {"font_underline", ValueType::YesNo, PropertyTarget::Text},
    {"font_transparent", ValueType::YesNo, PropertyTarget::Text},
    {"font_shadow", ValueType::YesNo, PropertyTarget::Text},
    {"font_rotate", ValueType::Number, PropertyTarget::Text},
    {"font_color", ValueType::Color, PropertyTarget::Text},
    {"font_bgcolor", ValueType::Color, PropertyTarget::Text},
    {"symbol_style", ValueType::Integer, PropertyTarget::Point},
    {"symbol_size", ValueType::Integer, PropertyTarget::Point},
    {"symbol_rotate", ValueType::Number, PropertyTarget::Point},
    {"symbol_color", ValueType::Color, PropertyTarget::Point},
    {"line_style", ValueType::Integer, PropertyTarget::Line},
    {"line_size", ValueType::Integer, PropertyTarget::Line},
    {"line_color", ValueType::Color, PropertyTarget::Line},
    {"brush_style", ValueType::Integer, PropertyTarget::Fill},
    {"brush_color", ValueType::Color, PropertyTarget::Fill},
    {"brush_bgcolor", ValueType::Color, PropertyTarget::Fill},
    {"brush_transparent", ValueType::YesNo, PropertyTarget::Fill},
}};

// Keys match exactly, letter case included. The result points into the constant table, so it stays
// valid.
const KeyEntry* FindKey(const QString& key)
{
    for (const KeyEntry& entry : kKeys) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

void ApplyText(engine::TextStyle& s, const StyleProperty& p, double viewScale)
{
    const QString& k = p.Key;
    if (k == QLatin1String("font_name")) {
        s.FontName = p.Text;
    } else if (k == QLatin1String("font_size")) {
        // Only the height in use is written: a fixed text keeps its map height, a scalable one its
        // fixed height.
        if (s.FixedSize) {
            s.FixedFontSize = TextSizeToFixedHeight(p.Int);
        } else {
            s.FontHeight = TextSizeToMapUnits(p.Int, viewScale);
            s.FontWidth = 0;
        }
    } else if (k == QLatin1String("font_fixed")) {
        // The fixed height follows the size the text shows now; the map height is kept, so a
        // text made scalable again returns to the height it had.
        const int size = MapUnitsToTextSize(s.FixedSize, s.FixedFontSize, s.FontHeight, viewScale);
        s.FixedFontSize = TextSizeToFixedHeight(size);
        // The flag changes last, because the size above has to be measured with the old one.
        s.FixedSize = p.Bool;
    } else if (k == QLatin1String("font_bold")) {
        s.Bold = p.Bool;
    } else if (k == QLatin1String("font_italic")) {
        s.Italic = p.Bool;
    } else if (k == QLatin1String("font_stroke")) {
        s.Strikeout = p.Bool;
    } else if (k == QLatin1String("font_underline")) {
        s.Underline = p.Bool;
    } else if (k == QLatin1String("font_transparent")) {
        s.Transparent = p.Bool;
    } else if (k == QLatin1String("font_shadow")) {
        s.Shadow = p.Bool;
    } else if (k == QLatin1String("font_rotate")) {
        s.Angle = p.Number;
    } else if (k == QLatin1String("font_color")) {
        s.Color = static_cast<engine::ColorRef>(p.Int);
    } else if (k == QLatin1String("font_bgcolor")) {
        s.BackColor = static_cast<engine::ColorRef>(p.Int);
    }
}

// Point and line colours share the member Color, so the key alone does not protect a geometry of
// the wrong kind; the check in ApplyStylePropertyTo does.
void ApplyStyle(engine::Style& s, const StyleProperty& p)
{
    const QString& k = p.Key;
    const auto color = static_cast<engine::ColorRef>(p.Int);
    if (k == QLatin1String("symbol_style"))
        s.SymbolCode = p.Int;
    else if (k == QLatin1String("symbol_size"))
        s.SymbolSize = p.Int;
    else if (k == QLatin1String("symbol_rotate"))
        s.SymbolAngle = p.Number;
    else if (k == QLatin1String("symbol_color"))
        s.Color = color;
    else if (k == QLatin1String("line_style"))
        s.LineStyle = p.Int;
    else if (k == QLatin1String("line_size"))
        s.LineWidth = p.Int;
    else if (k == QLatin1String("line_color"))
        s.Color = color;
    else if (k == QLatin1String("brush_style"))
        s.FillStyle = p.Int;
    else if (k == QLatin1String("brush_color"))
        s.FillColor = color;
    else if (k == QLatin1String("brush_bgcolor"))
        s.FillBackColor = color;
    else if (k == QLatin1String("brush_transparent"))
        s.FillTransparent = p.Bool;
}

} // namespace

bool IsStylePropertyKey(const QString& key)
{
    return FindKey(key) != nullptr;
}

std::optional<int> TryParseInteger(const QString& text)
{
    return common::TryStrToInt(text);
}

std::optional<double> TryParseNumber(const QString& text)
{
    return common::TryStrToFloat(text);
}

std::optional<engine::ColorRef> TryParseColor(const QString& text)
{
    if (const std::optional<int> value = TryParseInteger(text)) {
        // A negative number is refused at once and is not tried as a colour name.
        if (*value < 0)
            return std::nullopt;
        return static_cast<engine::ColorRef>(*value);
    }
    // Not a number: only a name of the colour table is left.
    return StringToColor(text.trimmed());
}

std::optional<bool> TryParseYesNo(const QString& text)
{
    // Blanks are not trimmed here, unlike in a colour name, so "да" with a space in front is
    // refused.
    const QString lower = text.toLower();
    if (lower == QString::fromUtf8("да"))
        return true;
    if (lower == QString::fromUtf8("нет"))
        return false;
    return std::nullopt;
}

std::optional<StyleProperty> ParseStyleProperty(const QString& key, const QString& text)
{
    const KeyEntry* entry = FindKey(key);
    if (!entry)
        return std::nullopt;
    // Members that the value type does not fill keep their defaults.
    StyleProperty p;
    p.Key = key;
    p.Target = entry->target;
    switch (entry->type) {
    case ValueType::Text:
        // Any text is accepted as a font name, an empty one too.
        p.Text = text;
        break;
    case ValueType::Integer: {
        const auto v = TryParseInteger(text);
        if (!v)
            return std::nullopt;
        p.Int = *v;
        break;
    }
    case ValueType::Number: {
        const auto v = TryParseNumber(text);
        if (!v)
            return std::nullopt;
        // Symbol angles are kept in tenths of a degree: "15.5" becomes 155. The text angle stays
        // as it was typed.
        p.Number = key == QLatin1String("symbol_rotate") ? *v * 10 : *v;
        break;
    }
    case ValueType::Color: {
        const auto v = TryParseColor(text);
        if (!v)
            return std::nullopt;
        // Colours travel in Int and are cast back when applied; TryParseColor lets no negative
        // number through.
        p.Int = static_cast<int>(*v);
        break;
    }
    case ValueType::YesNo: {
        const auto v = TryParseYesNo(text);
        if (!v)
            return std::nullopt;
        p.Bool = *v;
        break;
    }
    }
    return p;
}

bool PropertyFits(PropertyTarget target, int type)
{
    switch (target) {
    case PropertyTarget::Text:
        return IsTextType(type);
    case PropertyTarget::Point:
        return IsPointType(type);
    case PropertyTarget::Line:
        // A region passes here and under Fill, so line keys change its outline and brush keys its
        // inside.
        return IsLineType(type) || IsRegionType(type);
    case PropertyTarget::Fill:
        return IsRegionType(type);
    }
    // Reached only by a value outside the enumerators, which then fits nothing.
    return false;
}

bool ApplyStylePropertyTo(engine::Geometry& geometry, const StyleProperty& property,
                          double viewScale)
{
    // This check comes first because the cast to GeoText below relies on it, and because a
    // geometry that does not fit must stay untouched.
    if (!PropertyFits(property.Target, geometry.GeometryType()))
        return false;
    if (property.Target == PropertyTarget::Text) {
        ApplyText(static_cast<engine::GeoText&>(geometry).GetTextStyle(), property, viewScale);
        return true;
    }
    ApplyStyle(geometry.EnsureStyle(), property);
    return true;
}

int InvertedTextAlign(int align)
{
    // Switching twice does not always lead back: 1 goes to 7 and returns to 1, but 0 goes to 7 and
    // then also to 1.
    return align >= 0 && align <= 2 ? 7 : 1;
}

bool SetTextStyleFixed(engine::TextStyle& style, bool fixed, double viewScale)
{
    // A text already in the wanted state is left alone, so repeated calls do not convert its size
    // again.
    if (style.FixedSize == fixed)
        return false;
    // Measured before the flag changes, since the old flag decides which of the two heights is the
    // visible one.
    const int size =
        MapUnitsToTextSize(style.FixedSize, style.FixedFontSize, style.FontHeight, viewScale);
    if (fixed) {
        style.FixedSize = true;
        style.FixedFontSize = TextSizeToFixedHeight(size);
    } else {
        // Unlike the key "font_fixed", this path recomputes the map height from the visible size,
        // so the text keeps its present look and does not return to an earlier height.
        style.FixedSize = false;
        style.FontHeight = TextSizeToMapUnits(size, viewScale);
        style.FontWidth = 0;
    }
    return true;
}

} // namespace styles
