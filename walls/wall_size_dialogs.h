#pragma once

#include "engine/geometry.h"

#include <optional>

namespace walls {

// The corners C1..C4 of a four-corner ring walked counter-clockwise from the corner nearest
// the lower left (forward through the stored points when they run counter-clockwise, backward
// otherwise); each with its 1-based index in the stored ring. Null without four corners.
struct RingCorners {
    engine::Points Corners;
    int Index[4] = {0, 0, 0, 0};
};
[[nodiscard]] std::optional<RingCorners> CounterClockwiseCorners(const engine::Points& ring);

// The parallelogram C1..C4 with new side lengths: C1 stays, the sides keep their directions,
// |C1C2| becomes width and |C1C4| height.
[[nodiscard]] engine::Points ResizedParallelogram(const engine::Points& corners, double width,
                                                  double height);

// The anchor of an opening rebuilt with a new width of v centimetres: the midpoint of A1-A4,
// moved |v|/100 further in the direction A2→A1 when v is negative. a: the footprint's ring.
[[nodiscard]] std::optional<engine::Point> OpeningRebuildAnchor(const engine::Points& a, double v);

// The axis of a wall rebuilt with length n metres from C1 towards C2 (L = |C1C2|); a negative
// n puts the axis |n| beyond C1, running to C1.
[[nodiscard]] std::optional<engine::Points> WallRebuildAxis(const engine::Points& corners,
                                                            double n);

} // namespace walls
