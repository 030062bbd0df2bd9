#pragma once

#include "engine/style.h"

#include <QString>

#include <optional>

namespace styles {

// Colour identifiers as settings.dat and the colour pickers write them: a standard or system
// colour name ("clBlack", "clWhite", "clBtnFace" …), otherwise "$" and eight upper-case hex
// digits ("$00DFDFDF").
QString ColorToString(engine::ColorRef color);

// Reads a name (any letter case), "$" or "0x" hex, or a decimal number (negative numbers are
// the signed form of colours with the top bit set); nothing for any other text.
std::optional<engine::ColorRef> StringToColor(const QString& text);

} // namespace styles
