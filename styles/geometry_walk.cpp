/*
 * Sorts geometry type numbers into groups and walks a geometry with its group members to a limited
 * depth. Both walks apply their callback directly to a geometry that is not a group, whatever the
 * depth, and otherwise go through the members in order, spending one level of depth per group.
 */
#include "styles/geometry_walk.h"

#include "engine/geometry_group.h"

namespace styles {

bool IsPointType(int type)
{
    return type == engine::kGeoPoint;
}

bool IsLineType(int type)
{
    switch (type) {
    case 3:
    case 23:
    case 24:
    case 25:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}

bool IsRegionType(int type)
{
    switch (type) {
    case 5:
    case 11:
    case 12:
    case 13:
    case 15:
    case 19:
    case 20:
        return true;
    default:
        return false;
    }
}

bool IsTextType(int type)
{
    return type == engine::kGeoText;
}

bool IsGroupType(int type)
{
    return type == engine::kGeoCompound;
}

bool ChangeGeometries(engine::Geometry& geometry, int depth, const GeometryChange& change)
{
    if (!IsGroupType(geometry.GeometryType()))
        return change(geometry);
    if (depth <= 0)
        return false;
    auto& group = static_cast<engine::GeoCompound&>(geometry);
    bool changed = false;
    // Members are numbered from 1.
    for (int i = 1; i <= group.PartCount(); ++i) {
        engine::GeometryPtr member = group.GetGeometry(i);
        if (!member)
            continue;
        // With depth 1 a member group would be entered at depth 0 and yield nothing, so it is
        // skipped. With depth 2 its plain members are visited, but groups inside it are not.
        if (IsGroupType(member->GeometryType()) && depth < 2)
            continue;
        if (ChangeGeometries(*member, depth - 1, change)) {
            group.SetGeometry(i, *member);
            changed = true;
        }
    }
    return changed;
}

const engine::Geometry* FindGeometry(const engine::Geometry& geometry, int depth,
                                     const GeometryTest& test)
{
    if (!IsGroupType(geometry.GeometryType()))
        return test(geometry) ? &geometry : nullptr;
    if (depth <= 0)
        return nullptr;
    const auto& group = static_cast<const engine::GeoCompound&>(geometry);
    for (int i = 1; i <= group.PartCount(); ++i) {
        const engine::Geometry* member = group.Member(i);
        if (!member || (IsGroupType(member->GeometryType()) && depth < 2))
            continue;
        // The first match ends the walk. The result points to the geometry found, not to a copy
        // made here.
        if (const engine::Geometry* found = FindGeometry(*member, depth - 1, test))
            return found;
    }
    return nullptr;
}

} // namespace styles
