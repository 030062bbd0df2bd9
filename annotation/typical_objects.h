#pragma once

// The builders of the typical site-plan objects a plain shape is converted into: each reads the
// source geometry and returns the built geometry, or nothing and the reason it refused. They
// write nothing.

#include "engine/geometry.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace annotation {

struct BuildResult {
    engine::GeometryPtr geometry;
    QString refusal; // the reason after "Невозможно выполнить: ", empty when none was given
};

// What a builder needs to know beyond the source.
struct BuildContext {
    int segments = 100;        // circle coarsening of the program
    bool specialFloor = false; // site plan and print plans keep the north arrow full size
    double viewScale = 0.001;  // of the main map, for fixed-size texts
};

// The corner of the right isosceles triangle on AB with its right angle at B, on C's side.
[[nodiscard]] std::optional<engine::Point> ConversionIntersection(const engine::Point& a,
                                                                  const engine::Point& b,
                                                                  const engine::Point& c,
                                                                  QString* refusal);
// The quadrilateral drawn in by inset; nothing when a side or diagonal is too short.
[[nodiscard]] std::optional<std::array<engine::Point, 4>>
ConvertQuadHelper(const std::array<engine::Point, 4>& corners, double inset, QString* refusal);

[[nodiscard]] BuildResult ConvertToGate(const engine::Geometry& source);
[[nodiscard]] BuildResult ConvertToCanopy(const engine::Geometry& source, int typeNo,
                                          engine::ColorRef fill);
[[nodiscard]] BuildResult ConvertToBasement(const engine::Geometry& source);
[[nodiscard]] BuildResult ConvertToGazebo(const engine::Geometry& source);
[[nodiscard]] BuildResult ConvertToChimney(const engine::Geometry& source, int typeNo,
                                           bool withInset);
[[nodiscard]] BuildResult ConvertToStoveHeating(const engine::Geometry& source, int typeNo,
                                                bool withInset);
[[nodiscard]] BuildResult ConvertToStove(const engine::Geometry& source, int typeNo);
[[nodiscard]] BuildResult ConvertToNorthArrow(const engine::Geometry& source,
                                              const BuildContext& context);
// The text's own style is made scalable first when it is of fixed size.
[[nodiscard]] BuildResult ConvertToTextOutline(const engine::Geometry& source, engine::ColorRef pen,
                                               const BuildContext& context);

// The box of a text by its anchor: lower-left (x, y), width and height; nothing for a text
// without a first part or with an empty one.
struct TextBox {
    double X = 0, Y = 0, W = 0, H = 0;
};
[[nodiscard]] std::optional<TextBox> MeasureTextBox(engine::Geometry& text, double viewScale);

// Source kinds of the conversion: 0 a line, 1 a region or rectangle, 2 a text; -1 other.
[[nodiscard]] int ConvSourceKind(int geometryType);
// The typical objects offered for a source kind, in dialog order.
[[nodiscard]] std::vector<QString> TypicalObjectNames(int kind);
// The builder of the named typical object; a result without geometry for an unknown name.
[[nodiscard]] BuildResult BuildTypicalObject(const QString& name, const engine::Geometry& source,
                                             const BuildContext& context);

} // namespace annotation
