#pragma once

#include "engine/geometry.h"

#include <optional>

namespace walls {

// The side of a four-corner wall picked by a click. Corners P1..P4 run counter-clockwise from
// the corner nearest the lower left, moved on by one when the side behind it is strictly
// longer, so that P1-P2 is a long side. Side 1 is P1-P2, 2 P3-P4, 3 P2-P3, 4 P4-P1.
struct WallSidePick {
    int Side = 0;
    // Q1..Q4: Q1-Q2 the side opposite the picked one (it stays), Q3-Q4 the picked side.
    engine::Points Track;
};

// Null for a ring that does not have four distinct corners.
[[nodiscard]] std::optional<WallSidePick> PickWallSide(const engine::Points& ring,
                                                       const engine::Point& click);

// The new corners R1..R4 = Q1, Q2, A2, A1: the picked side moved parallel so that it runs
// through c. Null when Q1 and Q2 coincide or c lies on the line Q1-Q2 (the wall would have no
// thickness).
[[nodiscard]] std::optional<engine::Points> EditedWallCorners(const engine::Points& track,
                                                              const engine::Point& c);

// R1..R4 put back into P1..P4 order by the picked side.
[[nodiscard]] engine::Points CornersInWallOrder(const engine::Points& r, int side);

// The ring to store for corners W1..W4 in P1..P4 order: reversed when they run clockwise
// (a side dragged over the fixed one), so the stored ring is counter-clockwise.
[[nodiscard]] engine::Points RingToStore(const engine::Points& w, int side);

// The footprint corners of an opening in the wall after its side moved: side 2 moves the
// points 3 and 4 by the shift of corner 4, the other sides points 1 and 2 by the shift of
// corner 1; reversed (4, 3, 2, 1) when the new corners run clockwise. footprint: the ring of
// the opening's footprint (a closing point is dropped).
[[nodiscard]] engine::Points ShiftedOpeningFootprint(const engine::Points& footprint,
                                                     const engine::Points& oldRing,
                                                     const engine::Points& newCorners, int side);

// Distance of p from the segment a-b.
[[nodiscard]] double DistanceToSegment(const engine::Point& p, const engine::Point& a,
                                       const engine::Point& b);

} // namespace walls
