#pragma once

#include "engine/geometry.h"

#include <functional>

namespace styles {

// The geometry type groups the style commands pick objects by.
[[nodiscard]] bool IsPointType(int type);  // 1
[[nodiscard]] bool IsLineType(int type);   // 3, 23, 24, 25, 27, 28
[[nodiscard]] bool IsRegionType(int type); // 5, 11, 12, 13, 15, 19, 20
[[nodiscard]] bool IsTextType(int type);   // 7
[[nodiscard]] bool IsGroupType(int type);  // 1000

// How deep the commands look into groups: not at all, the members of a selected group, or
// also the members of a member group. Deeper groups are never entered.
inline constexpr int kNoGroups = 0;
inline constexpr int kGroupMembers = 1;
inline constexpr int kGroupMembersTwoLevels = 2;

// Calls change on the geometry, or, for a group, on each of its members within depth (member
// groups within it opened in turn). A changed member is put back into its group. True when
// change reported a change anywhere.
using GeometryChange = std::function<bool(engine::Geometry&)>;
bool ChangeGeometries(engine::Geometry& geometry, int depth, const GeometryChange& change);

// The first geometry, in the same order, that the test accepts; null when none.
using GeometryTest = std::function<bool(const engine::Geometry&)>;
const engine::Geometry* FindGeometry(const engine::Geometry& geometry, int depth,
                                     const GeometryTest& test);

} // namespace styles
