#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace stylesync {

// A MapInfo style as the tool keeps it: the symbol, line, region and text parts of one style
// value. Colours are 0x00BBGGRR values, as the engine's. Members whose meaning the tool never
// uses are carried unchanged under the number of their place in the style text.

enum MapInfoSymbolKind : std::uint32_t {
    kFontSymbol = 0,   // "Обычный": a character of a font
    kBitmapSymbol = 1, // "Растровый": a picture file
    kVectorSymbol = 2, // "Векторный": the numbered MapInfo 3.0 shapes
};

// Line widths and border widths count in pixels or in points.
enum MapInfoWidthUnit : std::uint32_t { kWidthPixels = 0, kWidthPoints = 1 };

struct MapInfoFont {
    QString Name;
    int Size = 10; // whole points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const MapInfoFont&) const = default;
};

struct MapInfoStyle {
    // symbol
    std::uint32_t SymbolKind = kFontSymbol;
    std::int16_t SymbolCharacter = 43;
    MapInfoFont SymbolFont{QStringLiteral("ROvovezovu"), 14};
    std::uint32_t SymbolColor = 0;
    std::int16_t SymbolValue6 = 0;
    bool SymbolHalo = false;
    bool SymbolBox = false;
    std::uint32_t SymbolBackColor = 0; // halo and box
    bool SymbolShadow = false;
    QString BitmapName;
    std::int32_t BitmapValue14 = 14;
    std::uint32_t BitmapValue15 = 0;
    bool BitmapFlag16 = false;
    bool BitmapFlag17 = false;
    std::int16_t VectorSize = 14; // points
    std::uint32_t VectorColor = 0;
    // line
    std::uint32_t LinePattern = 1;
    std::uint32_t LineColor = 0;
    std::int16_t LineWidth = 1;
    std::uint32_t LineWidthUnit = kWidthPixels;
    // region
    std::uint32_t FillPattern = 1;
    std::uint32_t FillColor = 0;
    std::uint32_t FillBackColor = 0xFFFFFF;
    bool FillTransparent = true;
    std::uint32_t BorderPattern = 1;
    std::uint32_t BorderColor = 0;
    std::int16_t BorderWidth = 1;
    std::uint32_t BorderWidthUnit = kWidthPixels;
    // text
    MapInfoFont TextFont{QStringLiteral("Arial"), 10};
    std::uint32_t TextValue34 = 0;
    bool TextFlag35 = true;
    bool TextFlag36 = false;
    std::uint32_t TextValue37 = 0xFFFFFF;
    bool TextFlag41 = false;
    bool TextFlag42 = false;
    bool TextFlag43 = false;

    bool operator==(const MapInfoStyle&) const = default;
};

// The style every new row and every row of the mapping file starts from.
inline constexpr char kDefaultMapXStyleString[] =
    "0,43,ROvovezovu,14,0,0,0,0,0,0,0,0,,14,0,0,0,14,0,1,0,1,0,1,0,16777215,1,1,0,1,0,Arial,10,0,"
    "1,0,16777215,0,0,0,0,0,0,";
[[nodiscard]] QString DefaultMapXStyleString();

// The style of the MapInfo side before any text is applied to it.
[[nodiscard]] MapInfoStyle MapInfoDefaultStyle();

// Highest number of the vector symbol set; the picker numbers its grid up to it.
inline constexpr int kVectorSymbolMax = 67;

// A style text that cannot be applied: a field that does not convert or a value the style
// does not take. The fields before the bad one are applied.
class MapXStyleError : public std::runtime_error {
public:
    MapXStyleError(int field, const QString& message);
    [[nodiscard]] int Field() const { return field_; }

private:
    int field_;
};

// The 43 fields of the style, each followed by ",". A "," or "%" inside a name is written as
// "%2C" or "%25", so that every text this writes reads back field for field.
[[nodiscard]] QString MapXStyleToString(const MapInfoStyle& style);
[[nodiscard]] QString MapXStyleToString(const MapInfoStyle* style);

// Applies the fields of text to style in place (nothing for "" and "-"). Throws MapXStyleError
// at the first field that cannot be applied, leaving the fields before it applied; a bad
// pattern (fields 20 and 24) is skipped instead. A text without exactly 43 fields is refused
// before anything is applied.
void ApplyMapXStyleString(const QString& text, MapInfoStyle& style);

// A copy of base (of MapInfoDefaultStyle() without one) with the text applied.
[[nodiscard]] MapInfoStyle StringToMapXStyle(const QString& text, const MapInfoStyle& base);
[[nodiscard]] MapInfoStyle StringToMapXStyle(const QString& text);

// Field number (1-based) of a style text as it stands, names unescaped; empty when the text
// has fewer fields.
[[nodiscard]] QString MapXStyleField(const QString& text, int field);

} // namespace stylesync
