/*
 * Converts text sizes between points and screen or map heights, with 3.5 height units to a point.
 */
#include "styles/text_size.h"

#include "common/number_text.h"

namespace styles {

int TextSizeToFixedHeight(double points)
{
    // 3 points give 10.5, rounded to 10; back, 10 / 3.5 = 2.86 gives 3.
    return static_cast<int>(common::RoundHalfEven(points * 3.5, 0));
}

double TextSizeToMapUnits(double points, double viewScale)
{
    if (viewScale <= 0)
        return 0;
    return TextSizeToFixedHeight(points) / (viewScale * 10000.0);
}

int MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight, double viewScale)
{
    if (fixed)
        return static_cast<int>(common::RoundHalfEven(fixedHeight / 3.5, 0));
    if (viewScale <= 0)
        return 0;
    return static_cast<int>(common::RoundHalfEven(mapHeight * viewScale * 10000.0 / 3.5, 0));
}

} // namespace styles
