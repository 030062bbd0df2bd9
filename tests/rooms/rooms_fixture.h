#pragma once

// Plans made by code: the walls of a small floor as regions, and their re-combined wall layer.

#include "engine/geometry.h"
#include "engine/geometry_shapes.h"
#include "engine/spatial_operator.h"

#include <memory>
#include <vector>

namespace rooms::test {

inline engine::GeoRegion Box(double x0, double y0, double x1, double y1)
{
    return engine::GeoRegion(engine::Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A building 10 × 6 m with 0.2 m outer walls and a partition at x = 5 … 5.1 (two rooms), a
// free-standing block 1 … 2 in the left room with a closet 1.2 … 1.8 inside, and a column
// 7 … 7.4 × 3 … 3.4 in the right room. dx shifts the whole building.
inline std::vector<engine::GeoRegion> PlanWalls(double dx = 0)
{
    std::vector<engine::GeoRegion> walls = {
        Box(0, 0, 10, 0.2), Box(0, 5.8, 10, 6),    Box(0, 0, 0.2, 6),
        Box(9.8, 0, 10, 6), Box(5, 0.2, 5.1, 5.8), Box(1, 1, 2, 1.2),
        Box(1, 1.8, 2, 2),  Box(1, 1, 1.2, 2),     Box(1.8, 1, 2, 2),
    };
    for (engine::GeoRegion& w : walls)
        w.Offset(dx, 0);
    return walls;
}

inline engine::GeoRegion PlanColumn(double dx = 0)
{
    engine::GeoRegion c = Box(7, 3, 7.4, 3.4);
    c.Offset(dx, 0);
    return c;
}

// The wall layer's "wall" row: the union of every wall and column.
inline std::unique_ptr<engine::GeoRegion> WallUnion(const std::vector<engine::GeoRegion>& walls)
{
    std::vector<const engine::Geometry*> all;
    for (const engine::GeoRegion& w : walls)
        all.push_back(&w);
    return engine::UnionAll(all);
}

} // namespace rooms::test
