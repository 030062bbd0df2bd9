#pragma once

#include "styles/style_set.h"

#include <QString>
#include <QStringList>

namespace styles {

// Section STYLE of settings.dat. settingsFile is the full path (or a bare name of the program
// folder), as the INI routines take it.

// Reads the keys in this order: STYLE_ROOM_BORDER_LINE … STYLE_LABEL_LINE, the eleven wall
// colours, STYLE_RULER_SIZE, STYLE_PIKET. A missing or empty key leaves its member as it is;
// a style key is read into the existing member as far as it converts; a wall colour that does
// not convert leaves its slot; an empty ruler size gives "Стандартный".
void LoadStyleSettings(StyleSet& set, const QString& settingsFile);

// Writes one key group from the live members: a style key (STYLE_PIKET included),
// STYLE_RULER_SIZE, or the stem STYLE_WALL_MATERIAL for all eleven wall colours. An empty key
// writes every group in load order; any other text writes nothing. Text styles are written
// with their anchor and angle. False when a write failed (callers may ignore it).
bool SaveStyleSetting(const StyleSet& set, const QString& key, const QString& settingsFile);

// Reads the five free drawing styles again (STYLE_DEF_SYMBOL, _LINE, _REGION, _TEXT,
// _TEXT500), each only when its key is not empty, undoing unsaved changes made to them.
void ReloadDrawingStyles(StyleSet& set, const QString& settingsFile);

// The keys of the default styles that draw with the code of a library (0 symbols, 1 lines,
// 2 fills; StyleDrawsWith), in load order.
[[nodiscard]] QStringList StyleKeysDrawingWith(const StyleSet& set, int library, int code);

} // namespace styles
