#pragma once

#include "engine/dataset.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "engine/style.h"

#include <memory>
#include <optional>

namespace walls {

// The wall record under a point of object_<floor>: the first record whose geometry meets the
// point (boundary included) among those of type_ "wall".
struct WallUnder {
    engine::GeometryPtr Geometry;
    bool Round = false; // field2 is "round"
};
[[nodiscard]] std::optional<WallUnder> FindWallUnder(engine::Dataset& objects,
                                                     const engine::Point& point);

// What the placement of an opening in a straight wall reads besides the click and the wall.
struct OpeningPlacementOptions {
    double Width = 0.0;   // metres; nothing fits a width that is not above 0
    int WallPosition = 0; // 0 from the cursor toward c2, 1 toward c1, 2 centred
    // The niche tool: the footprint keeps the half of the wall's depth nearer to the click.
    bool Niche = false;
    // The live measurements to the wall ends (previews): built only with an outline.
    bool Measures = false;
    const engine::Geometry* WallLayerOutline = nullptr;
    engine::TextStyle MeasureTextStyle{};
};

struct OpeningPlacement {
    // Ring 1: m, a on the face c1-c2 (m nearer to c1), b and n across on the face c4-c3.
    std::unique_ptr<engine::GeoRegion> Footprint;
    // One part per measurement and one text part each (when measured).
    std::unique_ptr<engine::GeoLine> MeasureLines;
    std::unique_ptr<engine::GeoText> MeasureTexts;
};

// The footprint of an opening of the given width across a straight wall (a region whose ring
// 1 has exactly four distinct corners) at the click, or an empty footprint when the wall is
// no such region, the click lies off the wall's long face or the width does not fit.
[[nodiscard]] OpeningPlacement PlaceOpeningOnWall(const engine::Point& click,
                                                  const engine::Geometry& wall,
                                                  const OpeningPlacementOptions& options);

} // namespace walls
