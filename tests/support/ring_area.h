#pragma once

// The area inside a ring by the shoelace formula, apart from the engine's own, for the tests
// that check the engine's areas and shapes.

#include "engine/geometry.h"

#include <cmath>

namespace kvz::test {

inline double ShoelaceArea(const engine::Points& ring)
{
    double twice = 0;
    for (int i = 1; i <= ring.Count(); ++i) {
        const engine::Point& a = ring.Item(i);
        const engine::Point& b = ring.Item(i % ring.Count() + 1);
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::fabs(twice) / 2;
}

} // namespace kvz::test
