#pragma once

// The start-up's use of the style library (colour identifiers of settings.dat, the default
// symbol, line and fill libraries). It compiles against kvz_stylecore and the engine's
// resource libraries when they are part of the build; without them colours do not convert and
// no library is loaded, which the start-up treats as missing settings and missing files.

#include "engine/style.h"

#include <QString>

#include <memory>
#include <optional>

namespace engine {
class Resources;
} // namespace engine

namespace app {

[[nodiscard]] bool HaveColorCodec();
// The colour a settings text names ("clWhite", "$00FF8000" …); nothing when it does not convert.
[[nodiscard]] std::optional<engine::ColorRef> ColorFromSettingsText(const QString& text);
// The settings text of a colour; empty without the codec.
[[nodiscard]] QString ColorToSettingsText(engine::ColorRef color);

// The default libraries of folder, each loaded when its file exists; a failing one is skipped.
// Null when the engine has no resource libraries.
[[nodiscard]] std::shared_ptr<engine::Resources> LoadDefaultResources(const QString& folder);

} // namespace app
