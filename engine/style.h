#pragma once

#include <QString>

#include <cstdint>

namespace engine {

// Colours are 0x00BBGGRR values; the top byte may carry a system-colour flag.
using ColorRef = std::uint32_t;

// One style object serves points, lines and regions. Units: LineWidth in tenths of a
// millimetre on screen and paper; SymbolSize in tenths of a point; SymbolAngle in tenths of a degree.
// Field12 … Field16 carry values the program copies but never interprets.
struct Style {
    ColorRef Color = 0;
    int LineWidth = 1;
    int LineStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, larger: library
    ColorRef FillColor = 0xFFFFFF;
    ColorRef FillBackColor = 0xFFFFFF;
    int FillStyle = 0; // 0 solid, 1 none, 2..7 hatches, larger: library
    bool FillTransparent = false;
    std::int16_t Field12 = 0;
    std::int32_t Field13 = 0;
    double Field14 = 0.0;
    std::int16_t Field15 = 0;
    std::int16_t Field16 = 0;
    double SymbolAngle = 0.0;
    int SymbolSize = 100;
    int SymbolCode = 0;

    bool operator==(const Style&) const = default;
};

// Text style. Align is the anchor on a 3 x 3 grid: 0 TL, 1 TC, 2 TR, 3 ML, 4 MC, 5 MR, 6 BL,
// 7 BC, 8 BR. FontHeight and FontWidth are map units unless FixedSize, when FixedFontSize is a
// height in tenths of a millimetre on screen. Flag15 and Field18 are carried, never interpreted.
struct TextStyle {
    int Align = 0;
    QString FontName = QStringLiteral("Arial");
    int FixedFontSize = 0;
    double FontWidth = 0.0;
    double FontHeight = 0.0;
    double Angle = 0.0;
    bool Bold = false;
    bool Italic = false;
    bool Flag15 = false;
    bool Shadow = false;
    bool Underline = false;
    bool Strikeout = false;
    bool Transparent = false;
    bool FixedSize = false;
    ColorRef Color = 0;
    ColorRef BackColor = 0xFFFFFF;
    int Field18 = 0;

    bool operator==(const TextStyle&) const = default;
};

} // namespace engine
