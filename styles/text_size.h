#pragma once

namespace styles {

// Text sizes in points against the two forms a text style holds them in. A point is 3.5 units
// of the fixed height (tenths of a millimetre on screen); the map height is that height at the
// view scale (1/N for 1:N), in metres. Halves round to even.

[[nodiscard]] int TextSizeToFixedHeight(double points);
[[nodiscard]] double TextSizeToMapUnits(double points, double viewScale);
// Back to points from whichever height the style uses; 0 for a view scale that is not positive.
[[nodiscard]] int MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight,
                                     double viewScale);

} // namespace styles
