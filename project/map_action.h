#pragma once

namespace engine {
class MapControl;
} // namespace engine

namespace project {

// The map's Action (1 pan, 2 and 3 zoom in and out, 102 free zoom, 1005 selection, 40 and 41
// vertex editing and adding …).
[[nodiscard]] int MapAction(const engine::MapControl& map);
void SetMapAction(engine::MapControl& map, int action);

} // namespace project
