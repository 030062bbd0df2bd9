#pragma once

#include "engine/geometry.h"

#include <QString>

namespace engine {

// The engine's geometry text: GML 3 elements in the namespace "http://www.opengis.net/gml"
// (prefix gml) and two of our own in kGeometryXmlNamespace (prefix kvz):
//   gml:Point         gml:pos "x y"
//   gml:LineString    gml:posList "x1 y1 x2 y2 ..."; several parts as gml:MultiLineString
//                     with gml:lineStringMember children
//   gml:Polygon       ring 1 in gml:exterior, the further rings in gml:interior, each a
//                     gml:LinearRing with gml:posList; the rings stay in their order and
//                     nesting is resolved only in operations, as for every region
//   kvz:Rect          gml:lowerCorner "x y" (Corner1), gml:upperCorner "x y" (Corner2)
//   kvz:Text          the text style as attributes, one kvz:TextPart per part with the
//                     attributes x, y, angle and the text as content
//   gml:MultiGeometry a group: one gml:geometryMember per member, in order
// Numbers are written with 17 significant digits, so they read back bit for bit. Other shapes
// inside a group are written as the polygon or line they convert to (kDefaultSegments).
// The reader takes the root element, or the first child of a "QuonMapGeometry" wrapper; the
// kind is the root's name after the prefix, lower-cased: point, linestring, multilinestring,
// polygon, multipolygon, rect, text, multigeometry. No DTD or external entity is resolved.
inline constexpr const char* kGeometryXmlNamespace = "urn:quonkvzru:engine-geometry";

QString GeometryToXML(const Geometry& g);
// Null with an engine error when the text is not a whole, valid geometry document.
GeometryPtr GeometryFromXML(const QString& xml);
// The kind of a geometry document as described above; empty when it has none.
QString GeometryXmlKind(const QString& xml);

} // namespace engine
