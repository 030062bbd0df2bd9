#pragma once

// The label geometry: the two text lines, the separator between them and where the leader
// starts. Text boxes are measured with the engine's text metrics at its current view scale.

#include "engine/geometry_group.h"
#include "engine/geometry_types.h"
#include "engine/style.h"

#include <QString>

namespace annotation {

inline constexpr engine::ColorRef kLabelBlue = 0xFF0000;

// The first line at P: one text standing above P, or, for "left[inner]right", the main part
// left + " " + right with the inner digits (leading zeros removed) as a raised index part.
[[nodiscard]] engine::GeoCompound BuildLabelFirstLine(const QString& text,
                                                      const engine::TextStyle& base, double x,
                                                      double y, bool blue, bool italic);
// The second line at P: hanging below P, or standing above it for layout "2".
[[nodiscard]] engine::GeoCompound BuildLabelSecondLine(const QString& text,
                                                       const engine::TextStyle& base, double x,
                                                       double y, bool blue, bool italic,
                                                       const QString& layout);
// Layout "2": the second line moved to the right of the first.
void PlaceSideBySide(const engine::GeoCompound& first, engine::GeoCompound& second);

struct SeparatorEnds {
    double X1 = 0.0;
    double X2 = 0.0;
    double Y1 = 0.0;
    double Y2 = 0.0;
};
[[nodiscard]] SeparatorEnds ComputeLabelSeparator(const engine::Geometry& first,
                                                  const engine::Geometry& second,
                                                  const QString& layout);
// The point a rebuild lays a label's lines out from, read from the lines as they stand: the
// middle of the separator, for layout "2" the foot of the first line. A label of layout "3" is
// given turned back upright.
[[nodiscard]] engine::Point LabelLayoutAnchor(const engine::GeoCompound& label,
                                              const QString& layout);
// (x1, y) when it is not farther from (px, py) than (x2, y), else (x2, y).
[[nodiscard]] engine::Point PickNearerPoint(double x1, double x2, double y, double px, double py);

// The first text of a label line member (a compound of texts, or a text of the older rows);
// null when there is none.
[[nodiscard]] const engine::TextStyle* FirstTextStyle(const engine::Geometry* member);

} // namespace annotation
