/*
 * Reads and sets a map control's Action, discarding the result of the set.
 */
#include "project/map_action.h"

#include "engine/map_control.h"

namespace project {

int MapAction(const engine::MapControl& map)
{
    return map.Action();
}

void SetMapAction(engine::MapControl& map, int action)
{
    (void)map.SetAction(action);
}

} // namespace project
