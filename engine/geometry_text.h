#pragma once

#include "engine/geometry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace engine {

// One line of a text geometry: its anchor (placed by the style's Align code) and its own
// turn in degrees counter-clockwise. The text is drawn turned by Angle plus the style's Angle.
struct TextPart {
    QString Text;
    double X = 0.0;
    double Y = 0.0;
    double Angle = 0.0;

    bool operator==(const TextPart&) const = default;
};

// The view scale (1/N for 1:N) at which fixed-size texts are measured when a caller gives
// none; the main map sets it when its scale changes. 0.01 (1:100) until then.
void SetTextViewScale(double viewScale);
double TextViewScale();

// The lines of a text, split at CR, LF and CR LF alike.
QStringList TextLines(const QString& text);

// Height of one text line in map units: FontHeight, or for fixed-size texts the height that
// FixedFontSize (tenths of a millimetre on screen) takes at the view scale.
double TextLineHeight(const TextStyle& style, double viewScale);
// Width and height in map units of text set in style (lines split at CR/LF), from the font's
// metrics: the font is sized so that its line height is TextLineHeight. FontWidth > 0 sets
// the mean character width instead of the font's own.
struct TextExtent {
    double Width = 0.0;
    double Height = 0.0;
};
TextExtent MeasureText(const QString& text, const TextStyle& style, double viewScale);
// One line of text in map units as the map letters it: its height (TextLineHeight), the font's
// ascent above the base line and the height of its capitals. Readers that size a text by its
// capitals (DXF) need the last.
struct TextLineMetrics {
    double Height = 0.0;
    double Ascent = 0.0;
    double CapHeight = 0.0;
};
TextLineMetrics MeasureTextLine(const TextStyle& style, double viewScale);

// 7: a text of one or more parts sharing one text style.
class GeoText : public Geometry {
public:
    GeoText() = default;

    int GeometryType() const override { return kGeoText; }
    GeometryPtr Clone() const override { return std::make_unique<GeoText>(*this); }
    int PartCount() const override { return static_cast<int>(parts_.size()); }
    bool IsEmpty() const override { return parts_.empty(); }

    void AddPart(const TextPart& part) { parts_.push_back(part); }
    // A copy of part i (1-based); empty when out of range.
    std::optional<TextPart> GetPart(int i) const;
    bool SetPart(int i, const TextPart& part);
    bool RemovePart(int i);
    const std::vector<TextPart>& Parts() const { return parts_; }

    const TextStyle& GetTextStyle() const { return textStyle_; }
    TextStyle& GetTextStyle() { return textStyle_; }
    void SetTextStyle(const TextStyle& s) { textStyle_ = s; }
    QString FontName() const { return textStyle_.FontName; }

    // The box of part i turned with the text (a closed ring of 5 points) at a view scale.
    Points PartBox(int i, double viewScale) const;
    // Union of the part boxes at the view scale; Bounds uses TextViewScale().
    Rect BoundsAt(double viewScale) const;
    Rect Bounds() const override { return BoundsAt(TextViewScale()); }

    // Anchors move with the map; each part's turn follows the turned base line, and scalable
    // font sizes follow the map's mean scale. A reflection keeps texts readable.
    void Transform(const Affine& t) override;

private:
    std::vector<TextPart> parts_;
    TextStyle textStyle_;
};

} // namespace engine
