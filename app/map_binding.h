#pragma once

#include "engine/style.h"

#include <QString>

namespace app {

// The engine controls the start-up binds to the workspace.
enum class BoundControl { Map, Manager, Legend };
// The message of a failed binding: the control's text, a line break and the engine's error.
[[nodiscard]] QString BindingErrorText(BoundControl control);

// The snapping settings of the start: the catch radius and the snap mark's half side, pixels.
inline constexpr int kSnapRadiusPixels = 3;
inline constexpr int kSnapMarkPixels = 6;

// The map's background until a colour is set (white).
inline constexpr engine::ColorRef kDefaultMapBackColor = 0xFFFFFF;

} // namespace app
