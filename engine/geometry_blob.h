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
//   data by type:
//     1 point:       f64 X, f64 Y
//     3 line, 5 region: u32 part count, then per part u32 point count and that many (f64 X, f64 Y)
// Doubles are stored bit for bit, so every coordinate comes back exactly.
inline constexpr std::uint8_t kGeometryBlobVersion = 1;

QByteArray EncodeGeometry(const Geometry& g);

// Null with an engine error when the bytes are not a whole, valid geometry.
GeometryPtr DecodeGeometry(const QByteArray& bytes);

// Pieces shared with the codecs of further geometry types.
void EncodeStyle(BlobWriter& w, const Style& s);
bool DecodeStyle(BlobReader& r, Style& s);
void EncodePoints(BlobWriter& w, const Points& pts);
bool DecodePoints(BlobReader& r, Points& pts);

} // namespace engine
