#pragma once

#include "engine/geometry.h"
#include "engine/style.h"

#include <QString>

#include <optional>

namespace styles {

// One style property as the property panel sends it: a key ("font_size", "line_color" …) and
// its value as text.

// The applier a key belongs to; each changes the geometries of its types.
enum class PropertyTarget { Text, Point, Line, Fill };

// The parsed value of a key; the member the key's type fills is the one that counts.
struct StyleProperty {
    QString Key;
    PropertyTarget Target = PropertyTarget::Text;
    QString Text; // "font_name"
    int Int = 0;  // integers and colours
    bool Bool = false;
    double Number = 0.0; // "font_rotate" in degrees, "symbol_rotate" already in tenths
};

[[nodiscard]] bool IsStylePropertyKey(const QString& key);
// Nothing for an unknown key or a text its value type refuses.
[[nodiscard]] std::optional<StyleProperty> ParseStyleProperty(const QString& key,
                                                              const QString& text);

// Value types: the class library's integer text (decimal, or hexadecimal after "$"); a
// decimal number with "."; a colour name of the colour table or an integer of 0 or more;
// "да"/"нет" in any letter case.
[[nodiscard]] std::optional<int> TryParseInteger(const QString& text);
[[nodiscard]] std::optional<double> TryParseNumber(const QString& text);
[[nodiscard]] std::optional<engine::ColorRef> TryParseColor(const QString& text);
[[nodiscard]] std::optional<bool> TryParseYesNo(const QString& text);

// Text 7 for texts; point 1; lines and the outline of regions; the fill of regions.
[[nodiscard]] bool PropertyFits(PropertyTarget target, int geometryType);

// Writes the property into one geometry of a fitting type (no group); false when the type
// does not fit. Text sizes convert at viewScale.
bool ApplyStylePropertyTo(engine::Geometry& geometry, const StyleProperty& property,
                          double viewScale);

// The text commands: the anchor the switch gives (the top row 0, 1, 2 goes to 7, every other
// anchor to 1), and a text made fixed-size or scalable at the same look. True when changed.
[[nodiscard]] int InvertedTextAlign(int align);
bool SetTextStyleFixed(engine::TextStyle& style, bool fixed, double viewScale);

} // namespace styles
