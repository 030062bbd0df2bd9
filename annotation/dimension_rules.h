#pragma once

// Dimensions, cosmetic annotations and control measurements as plain geometry: the texts each
// command writes, before they are stored.

#include "engine/geometry_text.h"
#include "engine/geometry_types.h"
#include "engine/style.h"

#include <QString>

#include <vector>

namespace engine {
class Geometry;
} // namespace engine

namespace annotation {

// Sides shorter than this get no dimension.
inline constexpr double kShortestDimensionedSide = 0.15;

// The points of one part with collinear points dropped, so that a straight side split by a
// vertex is measured whole; a ring stays closed.
[[nodiscard]] engine::Points CreateDimensionsPart(engine::Points points);

// The dimension texts of every side of a group (its first member), region, rectangle or line;
// nothing for other types. outside puts them on the other side of each side line.
[[nodiscard]] std::vector<engine::GeoText>
DimensionTexts(const engine::Geometry& geometry, const engine::TextStyle& style, bool outside);

// The outline a shape is annotated along: regions, type 12 and rectangles as closed lines,
// lines as they are; empty for other types. closed tells a ring from an open line.
[[nodiscard]] std::vector<engine::Points> AnnotationOutline(const engine::Geometry& geometry,
                                                            bool& closed);

// One text of a cosmetic annotation.
struct AnnotationText {
    QString Text;
    engine::Point At;
};
// Vertex numbers of an outline, from 1 in each part; a ring's closing point gets none.
[[nodiscard]] std::vector<AnnotationText> VertexNumbers(const engine::Geometry& geometry);
// Side lengths "0.00" at the middle of each side.
[[nodiscard]] std::vector<AnnotationText> SideLengths(const engine::Geometry& geometry);
// The area "0.0000 кв.м" at the inner point of a region, type 12 or rectangle.
[[nodiscard]] std::vector<AnnotationText> AreaText(const engine::Geometry& geometry);

// A control measurement: the ordered points of the measured line (start, cuts, end) and what
// is written along it.
struct ControlMeasure {
    engine::Points Points;
    struct Piece {
        engine::Point From;
        engine::Point To;
        QString Caption; // empty for a piece too short to caption
    };
    std::vector<Piece> Pieces;
    QString StartText;
    int StartAlign = 0;
    QString EndText;
    int EndAlign = 0;
};
// From the start and end of the drawn line and the points where it crosses walls and openings.
// Empty points when nothing is left to measure between the ends.
[[nodiscard]] ControlMeasure MeasureControlLine(const engine::Point& start,
                                                const engine::Point& end,
                                                const engine::Points& cuts);
// The fixed size of the control texts by the ruler size setting.
[[nodiscard]] int ControlTextSize(const QString& rulerSize);

} // namespace annotation
