#pragma once

#include "engine/style.h"

#include <QString>

#include <optional>

namespace styles {

// StyleString: the text form of a style, every field followed by ",". The kind is not stored;
// the caller picks the reader. "" and "-" mean "no style" and leave a style untouched.

// Writers; a null style gives "".
QString PointStyleToStr(const engine::Style* style);
QString LineStyleToStr(const engine::Style* style);
QString RegionStyleToStr(const engine::Style* style);
// With zeroAlignAndAngle the anchor and the angle are written as 0 (select-by-style and the
// style clipboard compare texts without them).
QString TextStyleToStr(const engine::TextStyle* style, bool zeroAlignAndAngle = false);

inline QString PointStyleToStr(const engine::Style& style)
{
    return PointStyleToStr(&style);
}
inline QString LineStyleToStr(const engine::Style& style)
{
    return LineStyleToStr(&style);
}
inline QString RegionStyleToStr(const engine::Style& style)
{
    return RegionStyleToStr(&style);
}
inline QString TextStyleToStr(const engine::TextStyle& style, bool zeroAlignAndAngle = false)
{
    return TextStyleToStr(&style, zeroAlignAndAngle);
}

// Readers change the existing style in place, field by field in order; the first missing,
// empty or unconvertible field ends reading silently, so earlier fields keep their new values
// and later ones their old values.
void StrToPointStyle(const QString& text, engine::Style& style);
void StrToLineStyle(const QString& text, engine::Style& style);
void StrToRegionStyle(const QString& text, engine::Style& style);
void StrToTextStyle(const QString& text, engine::TextStyle& style);

// Copies every property of src into the existing dst; a null src leaves dst as it is.
void CopyStyle(const engine::Style* src, engine::Style& dst);
void CopyTextStyle(const engine::TextStyle* src, engine::TextStyle& dst);
inline void CopyStyle(const engine::Style& src, engine::Style& dst)
{
    CopyStyle(&src, dst);
}
inline void CopyTextStyle(const engine::TextStyle& src, engine::TextStyle& dst)
{
    CopyTextStyle(&src, dst);
}

// Field encodings, also used by the other style texts of the program.
// General float form: at most 15 significant digits, no trailing zeros, no point for whole
// values, "." separator; exponent form ("1E-6", "1.5E20") below 0.00001 or from 1E15 on.
QString FormatGeneralFloat(double value);
std::optional<double> ParseStyleFloat(const QString& text);
std::optional<int> ParseStyleInt(const QString& text);
// Colours are written unsigned; reading takes the unsigned form and the signed form that
// older files hold for colours with the top bit set.
std::optional<engine::ColorRef> ParseStyleColor(const QString& text);
// "-1"/"0" are written; any number (0 false) or True/False in any case is read.
std::optional<bool> ParseStyleBool(const QString& text);

} // namespace styles
