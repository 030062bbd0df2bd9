#include "project/map_action.h"

#include "engine/map_control.h"

#include <QVariant>

namespace project {
namespace {

constexpr char kActionProperty[] = "kvzMapAction";
constexpr int kDefaultAction = 1005;

} // namespace

int MapAction(const engine::MapControl& map)
{
    const QVariant v = map.property(kActionProperty);
    return v.isValid() ? v.toInt() : kDefaultAction;
}

void SetMapAction(engine::MapControl& map, int action)
{
    map.setProperty(kActionProperty, action);
}

} // namespace project
