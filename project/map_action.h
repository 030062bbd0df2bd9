#pragma once

namespace engine {
class MapControl;
} // namespace engine

namespace project {

// The map's Action (1 pan, 2 and 3 zoom in and out, 102 free zoom, 1005 selection, 40 and 41
// vertex editing and adding …). The map control's own Actions are built apart from the view
// commands; until it takes the code itself, the code is kept on the control for its tools.
[[nodiscard]] int MapAction(const engine::MapControl& map);
void SetMapAction(engine::MapControl& map, int action);

} // namespace project
