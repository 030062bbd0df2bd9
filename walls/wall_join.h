#pragma once

#include "engine/geometry.h"

#include <optional>

namespace walls {

// What the corner join of two walls came to.
enum class JoinOutcome {
    Built,
    NotFourCorners, // a ring without exactly 5 points
    NotTouching,    // no corner shared exactly
    Overlaps,       // the gap triangle overlaps a wall: the walls do not open a gap there
    NoCrossing,     // the outer faces are parallel (extension)
};

// The joining methods of the dialog: 1 a straight chamfer, 2 the outer faces extended until they
// meet, 3 a rounded corner.
inline constexpr int kJoinChamfer = 1;
inline constexpr int kJoinExtend = 2;
inline constexpr int kJoinRound = 3;

struct CornerJoin {
    JoinOutcome Outcome = JoinOutcome::NotTouching;
    std::optional<engine::GeoRegion> Region;
};

// The region filling the wedge-shaped gap on the outer side of the corner two walls share.
// ring1 and ring2 are the first rings of the walls (4 corners and the closing point); corners
// compare exactly. circleSegments: the segments of the rounded corner's disc.
[[nodiscard]] CornerJoin WallCornerJoin(const engine::Points& ring1, const engine::Points& ring2,
                                        int method, int circleSegments);

} // namespace walls
