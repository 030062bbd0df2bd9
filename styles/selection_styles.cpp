/*
 * Picks a style out of a selection for an editor, writes the edited properties back, and turns one
 * geometry's style into text for pasting or for finding similar records. Reading and writing both
 * go through the geometry walk with kGroupMembersTwoLevels, so an editor starts from the same
 * members it later changes. The clipboard and the similarity test work on a single geometry and
 * never enter groups. Both rest on the StyleString text from the style codec, which does not name
 * its kind, so the kind or the geometry type travels beside it.
 */
#include "styles/selection_styles.h"

#include "engine/geometry_text.h"
#include "styles/geometry_walk.h"
#include "styles/style_codec.h"

#include <QStringList>

namespace styles {

namespace {

// The line editor also accepts regions, because a region's outline uses the same colour, width and
// line style. Its result can therefore come from a region that stands before the first line.
bool Fits(StyleEditor editor, int type)
{
    switch (editor) {
    case StyleEditor::Symbol:
        return IsPointType(type);
    case StyleEditor::Line:
        return IsLineType(type) || IsRegionType(type);
    case StyleEditor::Region:
        return IsRegionType(type);
    case StyleEditor::Text:
        return IsTextType(type);
    }
    return false;
}

// Walks the selection in order and stops at the first hit, which may be a member inside a group.
// Null entries are skipped. The result points into the caller's geometries and owns nothing, so
// callers copy the style out of it.
const engine::Geometry* FirstStyled(const std::vector<const engine::Geometry*>& geometries,
                                    const GeometryTest& test)
{
    for (const engine::Geometry* g : geometries) {
        if (!g)
            continue;
        if (const engine::Geometry* found = FindGeometry(*g, kGroupMembersTwoLevels, test))
            return found;
    }
    return nullptr;
}

// The writers return an empty text for a null style, so an empty result means either a missing
// style or a type outside the four groups. Texts are written with anchor and angle as 0, so two
// texts that differ only in those give the same string.
QString StyleTextOf(const engine::Geometry& g)
{
    const int type = g.GeometryType();
    if (IsPointType(type))
        return PointStyleToStr(g.GetStyle());
    if (IsLineType(type))
        return LineStyleToStr(g.GetStyle());
    if (IsRegionType(type))
        return RegionStyleToStr(g.GetStyle());
    if (IsTextType(type))
        return TextStyleToStr(static_cast<const engine::GeoText&>(g).GetTextStyle(), true);
    return {};
}

// Accepts exactly the types StyleTextOf can write; a type added to one of them has to be added to
// the other.
bool HasOwnLook(int type)
{
    return IsPointType(type) || IsLineType(type) || IsRegionType(type) || IsTextType(type);
}

} // namespace

int StyleDialogKind(StyleEditor editor)
{
    switch (editor) {
    case StyleEditor::Symbol:
        return 0;
    case StyleEditor::Line:
        return 1;
    case StyleEditor::Region:
        return 2;
    case StyleEditor::Text:
        break;
    }
    return -1;
}

std::optional<engine::Style> FindStyleToEdit(const std::vector<const engine::Geometry*>& geometries,
                                             StyleEditor editor, const engine::Style& defRegion)
{
    if (editor == StyleEditor::Text)
        return std::nullopt;
    // The test also asks for a non-null style, so a fitting geometry without one is passed over
    // instead of ending the search.
    const engine::Geometry* found = FirstStyled(geometries, [editor](const engine::Geometry& g) {
        return Fits(editor, g.GeometryType()) && g.GetStyle();
    });
    if (found) {
        engine::Style copy;
        CopyStyle(found->GetStyle(), copy);
        return copy;
    }
    if (editor != StyleEditor::Region)
        return std::nullopt;
    // A region style for a selection without regions: the default fill and the outline of
    // the first line.
    engine::Style start;
    // Symbol properties are not set here and keep the defaults of a new engine::Style; so does the
    // outline when no line is found below.
    start.FillColor = defRegion.FillColor;
    start.FillBackColor = defRegion.FillBackColor;
    start.FillStyle = defRegion.FillStyle;
    start.FillTransparent = defRegion.FillTransparent;
    start.Field12 = defRegion.Field12;
    start.Field13 = defRegion.Field13;
    start.Field14 = defRegion.Field14;
    start.Field15 = defRegion.Field15;
    start.Field16 = defRegion.Field16;
    const engine::Geometry* line = FirstStyled(geometries, [](const engine::Geometry& g) {
        return IsLineType(g.GeometryType()) && g.GetStyle();
    });
    if (line) {
        start.Color = line->GetStyle()->Color;
        start.LineWidth = line->GetStyle()->LineWidth;
        start.LineStyle = line->GetStyle()->LineStyle;
    }
    return start;
}

std::optional<engine::TextStyle>
FindTextStyleToEdit(const std::vector<const engine::Geometry*>& geometries)
{
    const engine::Geometry* found = FirstStyled(
        geometries, [](const engine::Geometry& g) { return IsTextType(g.GeometryType()); });
    if (!found)
        return std::nullopt;
    engine::TextStyle copy;
    CopyTextStyle(static_cast<const engine::GeoText*>(found)->GetTextStyle(), copy);
    return copy;
}

// Properties outside the editor's set stay as they are in target, so a symbol edit changes a
// line's colour but not its width. The region set is the line set plus the fill.
void CopyEditorProperties(StyleEditor editor, const engine::Style& edited, engine::Style& target)
{
    switch (editor) {
    case StyleEditor::Symbol:
        target.SymbolAngle = edited.SymbolAngle;
        target.SymbolSize = edited.SymbolSize;
        target.SymbolCode = edited.SymbolCode;
        target.Color = edited.Color;
        return;
    case StyleEditor::Line:
        target.Color = edited.Color;
        target.LineWidth = edited.LineWidth;
        target.LineStyle = edited.LineStyle;
        return;
    case StyleEditor::Region:
        target.Color = edited.Color;
        target.LineWidth = edited.LineWidth;
        target.LineStyle = edited.LineStyle;
        target.FillColor = edited.FillColor;
        target.FillBackColor = edited.FillBackColor;
        target.FillStyle = edited.FillStyle;
        target.FillTransparent = edited.FillTransparent;
        target.Field12 = edited.Field12;
        target.Field13 = edited.Field13;
        target.Field14 = edited.Field14;
        target.Field15 = edited.Field15;
        target.Field16 = edited.Field16;
        return;
    case StyleEditor::Text:
        return;
    }
}

// The geometry's type is deliberately not compared with the editor: a line in a mixed selection
// also receives the fill values of a region edit. The old style is copied before the change,
// because the edit happens in place through the pointer.
bool ApplyEditedStyle(engine::Geometry& geometry, StyleEditor editor, const engine::Style& edited)
{
    return ChangeGeometries(geometry, kGroupMembersTwoLevels, [&](engine::Geometry& g) {
        engine::Style* style = g.GetStyle();
        if (!style)
            return false;
        const engine::Style before = *style;
        CopyEditorProperties(editor, edited, *style);
        return !(before == *style);
    });
}

bool ApplyEditedTextStyle(engine::Geometry& geometry, const engine::TextStyle& edited,
                          bool keepAlign)
{
    return ChangeGeometries(geometry, kGroupMembersTwoLevels, [&](engine::Geometry& g) {
        if (!IsTextType(g.GeometryType()))
            return false;
        auto& text = static_cast<engine::GeoText&>(g);
        // This has to be taken before SetTextStyle: it supplies the anchor to keep and is the
        // value the result is compared with.
        const engine::TextStyle before = text.GetTextStyle();
        engine::TextStyle style = edited;
        // The anchor is put back before the comparison below, so a text that differs from the
        // edited style only in its anchor counts as unchanged.
        if (keepAlign)
            style.Align = before.Align;
        text.SetTextStyle(style);
        return !(before == style);
    });
}

std::optional<StyleClip> StyleClipOf(const engine::Geometry& geometry)
{
    const int type = geometry.GeometryType();
    if (!HasOwnLook(type))
        return std::nullopt;
    StyleClip clip;
    clip.Text = StyleTextOf(geometry);
    // The final 7 needs no test of its own: HasOwnLook has already turned away every type that is
    // not point, line, region or text.
    clip.Kind = IsPointType(type) ? 1 : IsLineType(type) ? 3 : IsRegionType(type) ? 5 : 7;
    return clip;
}

// The comparison is exact and case-sensitive. The list is built once, on the first call.
bool StyleKeptByType(const QString& type)
{
    static const QStringList kept = {QStringLiteral("label"),  QStringLiteral("wall"),
                                     QStringLiteral("column"), QStringLiteral("door"),
                                     QStringLiteral("window"), QStringLiteral("empty")};
    return kept.contains(type);
}

// The whole style is replaced, not merged: the text is read into a new style, so a property that
// the clip lacks, or that follows an unreadable field, gets its default. True means the clip
// fitted, even if the style was already the same.
bool PasteStyleClip(engine::Geometry& geometry, const StyleClip& clip)
{
    const int type = geometry.GeometryType();
    if (clip.Kind == 7 && IsTextType(type)) {
        // A new text style read from the clipboard, as the clipboard is read into a fresh one.
        engine::TextStyle style;
        StrToTextStyle(clip.Text, style);
        static_cast<engine::GeoText&>(geometry).SetTextStyle(style);
        return true;
    }
    // Each kind is paired with its type test, so a line clip (3) on a region is refused although
    // both texts begin with the same three fields.
    const bool fits = (clip.Kind == 1 && IsPointType(type)) ||
                      (clip.Kind == 3 && IsLineType(type)) ||
                      (clip.Kind == 5 && IsRegionType(type));
    if (!fits)
        return false;
    engine::Style style;
    if (clip.Kind == 1)
        StrToPointStyle(clip.Text, style);
    else if (clip.Kind == 3)
        StrToLineStyle(clip.Text, style);
    else
        StrToRegionStyle(clip.Text, style);
    geometry.SetStyle(style);
    return true;
}

// The record type decides first, so labels, walls and openings get a look even with a null
// geometry. A column is not among them and is judged by its geometry's style like other records.
std::optional<StyleLook> StyleLookOf(const QString& type, const QString& objName,
                                     const QString& field1, const engine::Geometry* geometry)
{
    StyleLook look;
    if (type == QLatin1String("label")) {
        look.by = StyleLook::By::Label;
        return look;
    }
    if (type == QLatin1String("wall") || type == QLatin1String("door") ||
        type == QLatin1String("window") || type == QLatin1String("empty")) {
        look.by = StyleLook::By::WallKind;
        // LooksAlike builds the same key for comparison, so the order and the separator must stay
        // identical in both places.
        look.WallKind = objName + QLatin1Char(';') + field1;
        return look;
    }
    if (!geometry || !HasOwnLook(geometry->GeometryType()))
        return std::nullopt;
    look.GeometryType = geometry->GeometryType();
    look.StyleText = StyleTextOf(*geometry);
    return look;
}

bool LooksAlike(const StyleLook& look, const QString& type, const QString& objName,
                const QString& field1, const engine::Geometry* geometry)
{
    switch (look.by) {
    case StyleLook::By::Label:
        return type == QLatin1String("label");
    case StyleLook::By::WallKind:
        return objName + QLatin1Char(';') + field1 == look.WallKind;
    case StyleLook::By::Style:
        // The type is compared as well as the text because a StyleString does not say what it
        // describes. The types must be equal, so two different point types do not match even with
        // equal styles.
        return geometry && geometry->GeometryType() == look.GeometryType &&
               StyleTextOf(*geometry) == look.StyleText;
    }
    return false;
}

} // namespace styles
