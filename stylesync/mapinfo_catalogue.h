#pragma once

#include <QPainterPath>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace stylesync {

// Our own catalogue of MapInfo's standard pen patterns (1..118), brush patterns (1..8 and
// 12..71) and vector symbols (31..67). The numbers are MapInfo's; the looks are our own
// drawings, made so that every number can be told from the others. They approximate
// MapInfo's pictures; only the numbers reach any file.

inline constexpr int kPenPatternCount = 118;
inline constexpr int kBrushPatternCount = 71;
inline constexpr int kFirstVectorSymbol = 31;
inline constexpr int kLastVectorSymbol = 67;

// Pen 1 draws nothing, pen 2 is solid.
inline constexpr int kPenNone = 1;
inline constexpr int kPenSolid = 2;
// Brush 1 fills nothing, brush 2 is solid; 9 to 11 are not in use.
inline constexpr int kBrushNone = 1;
inline constexpr int kBrushSolid = 2;

[[nodiscard]] bool IsPenPattern(int number);
[[nodiscard]] bool IsBrushPattern(int number);
[[nodiscard]] bool IsVectorSymbol(int number);
// Every pen and brush number in catalogue order.
[[nodiscard]] std::vector<int> PenPatternNumbers();
[[nodiscard]] std::vector<int> BrushPatternNumbers();

// The fonts whose characters 32..67 are the vector symbols (MapInfo ships them as fonts).
[[nodiscard]] bool IsVectorSymbolFont(const QString& fontName);

// A pen pattern: parallel strokes, marks repeated along the line and marks at its ends.
// Lengths are multiples of the pen width (at least one pixel).
enum class PenMarkKind {
    TickLeft,
    TickRight,
    CrossTick,
    Slash,
    Dot,
    Circle,
    Cross,
    ToothLeft,
    ToothAlternate,
    Scallop,
    Square,
    Chevron,
    FilledArrow,
    OpenArrow,
};

struct PenStroke {
    double offset = 0.0;        // to the left of the drawing direction
    double widthFactor = 1.0;   // of the pen width
    std::vector<double> dashes; // on, off, …; empty: solid
    bool paper = false;         // drawn in white over the strokes before it
};

struct PenMark {
    PenMarkKind kind = PenMarkKind::TickLeft;
    double interval = 8.0;
    double size = 4.0;
};

struct PenEnds {
    bool head = false; // at the last point
    bool tail = false; // at the first point
    bool open = false;
    double size = 6.0;
};

enum class PenShape { Straight, Zigzag, Wave };

struct PenPattern {
    int number = 0;
    std::vector<PenStroke> strokes;
    std::vector<PenMark> marks;
    PenEnds ends;
    PenShape shape = PenShape::Straight;
};

// The pattern of a number; null for a number the catalogue lacks (drawn as a fallback).
[[nodiscard]] const PenPattern* FindPenPattern(int number);

// A brush pattern: an 8 × 8 tile, one byte a row, the high bit left; a set bit is drawn in
// the fore colour.
using BrushTile = std::array<std::uint8_t, 8>;
// Null for none, solid and the numbers the catalogue lacks.
[[nodiscard]] const BrushTile* FindBrushTile(int number);

// A vector symbol in a box from -50 to 50 (y down), as filled areas drawn in order: ink in
// the symbol's colour, paper in white over it, then more ink over that (a shadowed symbol is
// ink, a white face and its ink outline). All empty for 31, the blank symbol.
struct VectorSymbolShape {
    QPainterPath ink;
    QPainterPath paper;
    QPainterPath over;
};
// Null for numbers outside 31..67.
[[nodiscard]] const VectorSymbolShape* FindVectorSymbol(int number);

} // namespace stylesync
