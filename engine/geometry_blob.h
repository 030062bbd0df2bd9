#pragma once

#include "engine/blob_io.h"
#include "engine/geometry.h"

#include <QByteArray>

namespace engine {

// The stored form of a geometry with its style. Little-endian:
//   u8   version (1)
//   i32  geometry type code
//   u8   flags: bit 0 = a style follows
//   style (when flagged): u32 Color, i32 LineWidth, i32 LineStyle, u32 FillColor,
//        u32 FillBackColor, i32 FillStyle, u8 FillTransparent, i16 Field12, i32 Field13,
//        f64 Field14, i16 Field15, i16 Field16, f64 SymbolAngle, i32 SymbolSize, i32 SymbolCode
//   data by type (points are f64 X, f64 Y; "parts" is u32 part count, then per part u32 point
//   count and that many points):
//     1 point:                      point
//     3, 23 line; 5, 12 region:     parts (region rings closed)
//     21, 27, 28 point-list shapes: parts (one per point list)
//     7 text:   text style: i32 Align, string FontName, i32 FixedFontSize, f64 FontWidth,
//               f64 FontHeight, f64 Angle, u8 flags (bit 0 Bold, 1 Italic, 2 Flag15, 3 Shadow,
//               4 Underline, 5 Strikeout, 6 Transparent, 7 FixedSize), u32 Color, u32 BackColor,
//               i32 Field18; then u32 part count and per part string Text, f64 X, f64 Y,
//               f64 Angle (a string is u32 byte count and UTF-8 bytes)
//     11 rectangle:       point Corner1 (top-left), point Corner2 (bottom-right)
//     13 rounded rect:    f64 Coord30 .. Coord35 (width, height, centre x, y, radius, angle)
//     15 circle:          point Center, f64 Radius
//     19 ellipse:         point Center, f64 SemiAxisA, f64 SemiAxisB, f64 Angle
//     20 sector:          point Point28, f64 Coord29, Coord30, Coord31
//     24 arc:             point StartPoint, point MiddlePoint, point EndPoint
//     25 elliptic arc:    f64 Coord29 .. Coord33, point Point34, point Point35
//     1000 group:         u32 member count, then per member u32 byte count and its whole blob
// Doubles are stored bit for bit, so every coordinate comes back exactly. Coordinates, sizes
// and angles must be finite and sizes non-negative; groups nest at most kMaxGroupDepth deep.
inline constexpr std::uint8_t kGeometryBlobVersion = 1;
inline constexpr int kMaxGroupDepth = 32;

QByteArray EncodeGeometry(const Geometry& g);

// Null with an engine error when the bytes are not a whole, valid geometry.
GeometryPtr DecodeGeometry(const QByteArray& bytes);

// Pieces shared with the codecs of further geometry types.
void EncodeStyle(BlobWriter& w, const Style& s);
bool DecodeStyle(BlobReader& r, Style& s);
void EncodePoints(BlobWriter& w, const Points& pts);
bool DecodePoints(BlobReader& r, Points& pts);
void EncodeTextStyle(BlobWriter& w, const TextStyle& s);
bool DecodeTextStyle(BlobReader& r, TextStyle& s);

} // namespace engine
