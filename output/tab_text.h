#pragma once

// MapInfo text placement: a MapInfo text stands on the lower-left corner of its box, an engine
// text on an anchor whose meaning follows its alignment code.

#include "engine/geometry_text.h"
#include "output/mitab_c.h"

#include <functional>

namespace output {

// The bounds of a text geometry (the engine's own measure by default; tests give exact ones).
using TextBoundsFn = std::function<engine::Rect(const engine::GeoText&)>;

// The lower-left corner (x, y), the box height and width of the first part of text. False for
// a text without parts or with an empty first part, and for a turned text whose offset base
// line cannot be made.
[[nodiscard]] bool ComputeTabTextAnchor(const engine::GeoText& text, double& x, double& y,
                                        double& height, double& width,
                                        const TextBoundsFn& bounds = {});

// The text as it is exported at the map's view scale: a fixed-size text gets the map height it
// has at that scale (the stored text does not change).
[[nodiscard]] engine::GeoText TextForExport(const engine::GeoText& text, double viewScale);

// Writes the first part of text as one MapInfo text feature (carriage returns dropped, line
// feeds kept); nothing when ComputeTabTextAnchor fails. False when the table refused it.
bool WriteTabText(const engine::GeoText& text, mitab_handle handle, double viewScale,
                  const TextBoundsFn& bounds = {});

} // namespace output
