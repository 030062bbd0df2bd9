#pragma once

#include "engine/geometry.h"
#include "engine/style.h"

#include <QString>

#include <optional>
#include <vector>

namespace styles {

// The four editors of the selection's style: which geometries they take the style to edit
// from, which dialog they show and which properties they hand on.
enum class StyleEditor { Symbol, Line, Region, Text };

// The map's style dialog kind of an editor (0 point, 1 line, 2 region); -1 for texts.
[[nodiscard]] int StyleDialogKind(StyleEditor editor);

// The style to edit: the first geometry of the editor's fitting types that has a style, in
// record order and two group levels deep, copied. The region editor always finds one: without
// a region it starts from the fill of defRegion and the outline of the first line with a
// style. Nothing when the symbol or line editor finds nothing to edit.
[[nodiscard]] std::optional<engine::Style>
FindStyleToEdit(const std::vector<const engine::Geometry*>& geometries, StyleEditor editor,
                const engine::Style& defRegion);
// The text editor's: the first text's text style.
[[nodiscard]] std::optional<engine::TextStyle>
FindTextStyleToEdit(const std::vector<const engine::Geometry*>& geometries);

// Copies the properties the editor hands on (symbol: angle, size, code, colour; line: colour,
// width, line style; region: those and the fill with Field12 … Field16).
void CopyEditorProperties(StyleEditor editor, const engine::Style& edited, engine::Style& target);
// Gives every geometry with a style, of whatever type, the editor's properties: the geometry
// itself or, in a group, the members two levels deep. True when something changed.
bool ApplyEditedStyle(engine::Geometry& geometry, StyleEditor editor, const engine::Style& edited);
// Gives every text (two group levels deep) the edited text style; keepAlign keeps each text's
// own anchor.
bool ApplyEditedTextStyle(engine::Geometry& geometry, const engine::TextStyle& edited,
                          bool keepAlign);

// The style clipboard: a StyleString and its kind (1 point, 3 line, 5 region, 7 text).
struct StyleClip {
    QString Text;
    int Kind = 0;
};
// The clipboard of one geometry (texts without anchor and angle); nothing for a geometry
// without one style (a group, a type outside the four groups).
[[nodiscard]] std::optional<StyleClip> StyleClipOf(const engine::Geometry& geometry);
// Records of these kinds (type_) keep their style: labels, walls, columns and openings.
[[nodiscard]] bool StyleKeptByType(const QString& type);
// Pastes the clipboard into a geometry whose type fits its kind (groups are not entered);
// false, and nothing changed, for one that does not fit.
bool PasteStyleClip(engine::Geometry& geometry, const StyleClip& clip);

// What "Выделить с похожим стилем" looks for, taken from the selected record.
struct StyleLook {
    enum class By { Label, WallKind, Style } by = By::Style;
    QString WallKind; // obj_name + ";" + field1
    int GeometryType = 0;
    QString StyleText;
};
// Nothing for a geometry that has no look of its own (a group, another type).
[[nodiscard]] std::optional<StyleLook> StyleLookOf(const QString& type, const QString& objName,
                                                   const QString& field1,
                                                   const engine::Geometry* geometry);
[[nodiscard]] bool LooksAlike(const StyleLook& look, const QString& type, const QString& objName,
                              const QString& field1, const engine::Geometry* geometry);

} // namespace styles
