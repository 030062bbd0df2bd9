/*
 * Exercises the code that finds, edits, copies and compares the styles of selected geometries.
 * Small helpers build geometries with known colours or codes, and Nested() wraps them in groups to
 * test how deep a change or a search reaches. Edits and pastes change the geometry in place and
 * return whether they did; searches and copies return an empty result when nothing fits.
 */
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "styles/geometry_walk.h"
#include "styles/selection_styles.h"
#include "styles/style_codec.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace styles;

namespace {

// SetStyle gives the line a style of its own; a GeoLine built without it has a null GetStyle(),
// which the editor test relies on.
engine::GeoLine Line(engine::ColorRef color, int width = 1)
{
    engine::GeoLine line(engine::Points{{0, 0}, {1, 1}});
    engine::Style s;
    s.Color = color;
    s.LineWidth = width;
    line.SetStyle(s);
    return line;
}

engine::GeoRegion Region(engine::ColorRef outline, engine::ColorRef fill)
{
    engine::GeoRegion region(engine::Points{{0, 0}, {2, 0}, {2, 2}});
    engine::Style s;
    s.Color = outline;
    s.FillColor = fill;
    s.FillStyle = 0;
    region.SetStyle(s);
    return region;
}

engine::GeoPoint Point(int code)
{
    engine::GeoPoint p(1, 1);
    engine::Style s;
    s.SymbolCode = code;
    p.SetStyle(s);
    return p;
}

engine::GeoText Text(int align, double angle = 0)
{
    engine::GeoText t;
    t.AddPart({QStringLiteral("a"), 0, 0, 0});
    engine::TextStyle s;
    s.Align = align;
    s.Angle = angle;
    t.SetTextStyle(s);
    return t;
}

// A group holding g, n levels deep.
engine::GeoCompound Nested(const engine::Geometry& g, int levels)
{
    engine::GeoCompound group;
    group.AddGeometry(g);
    // The first group is already level 1, so the loop runs levels - 1 times: for 3 it wraps the
    // group twice.
    for (int i = 1; i < levels; ++i) {
        engine::GeoCompound outer;
        outer.AddGeometry(group);
        group = outer;
    }
    return group;
}

// Goes down through the first member of each group, counted from 1, and returns g itself when it
// is not a group. That is enough because Nested() puts a single member in each group.
const engine::Geometry* Innermost(const engine::Geometry& g)
{
    const engine::Geometry* at = &g;
    while (IsGroupType(at->GeometryType()))
        at = static_cast<const engine::GeoCompound*>(at)->Member(1);
    return at;
}

TEST(GeometryWalk, TypeGroupsAsTheCommandsPickThem)
{
    for (int t : {3, 23, 24, 25, 27, 28})
        EXPECT_TRUE(IsLineType(t)) << t;
    for (int t : {5, 11, 12, 13, 15, 19, 20})
        EXPECT_TRUE(IsRegionType(t)) << t;
    // Closed curves and groups belong to neither.
    for (int t : {21, 1000, 7, 1})
        EXPECT_FALSE(IsLineType(t) || IsRegionType(t)) << t;
}

TEST(GeometryWalk, ChangesReachTwoGroupLevelsAndNoDeeper)
{
    const auto recolour = [](engine::Geometry& g) {
        g.EnsureStyle().Color = 255;
        return true;
    };
    for (int levels = 1; levels <= 3; ++levels) {
        engine::GeoCompound group = Nested(Line(0), levels);
        // The line starts with colour 0, so 255 shows that the callback reached it. Under three
        // groups it is not reached, and the result is false.
        const bool changed = ChangeGeometries(group, kGroupMembersTwoLevels, recolour);
        EXPECT_EQ(changed, levels <= 2) << levels;
        EXPECT_EQ(Innermost(group)->GetStyle()->Color, levels <= 2 ? 255u : 0u) << levels;
    }
    engine::GeoCompound one = Nested(Line(0), 2);
    // kGroupMembers stops after one level, so a line two groups down is not changed; kNoGroups
    // does not enter even a single group.
    EXPECT_FALSE(ChangeGeometries(one, kGroupMembers, recolour));
    engine::GeoCompound flat = Nested(Line(0), 1);
    EXPECT_FALSE(ChangeGeometries(flat, kNoGroups, recolour));
}

TEST(SelectionStyles, SearchTakesTheFirstFittingStyledGeometry)
{
    const engine::GeoPoint p = Point(36);
    const engine::GeoLine l = Line(0x00FF00, 3);
    const engine::GeoRegion r = Region(0x0000FF, 0xFF0000);
    const engine::Style def;
    // The line editor takes regions too; the first in record order wins.
    auto found = FindStyleToEdit({&p, &r, &l}, StyleEditor::Line, def);
    // The point comes first but does not fit the line editor, so the region's outline colour is
    // the answer.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Color, 0x0000FFu);
    found = FindStyleToEdit({&l, &r}, StyleEditor::Line, def);
    EXPECT_EQ(found->Color, 0x00FF00u);
    // Nothing fitting: the symbol editor refuses.
    EXPECT_FALSE(FindStyleToEdit({&l, &r}, StyleEditor::Symbol, def));
    // A point inside a group is found; three levels down it is not.
    const engine::GeoCompound two = Nested(p, 2);
    const engine::GeoCompound three = Nested(p, 3);
    EXPECT_TRUE(FindStyleToEdit({&two}, StyleEditor::Symbol, def));
    EXPECT_FALSE(FindStyleToEdit({&three}, StyleEditor::Symbol, def));
}

// The starting style is put together from two sources: the fill fields come from def, the outline
// colour and width from the selected line. The default colour 0x777777 must not show up.
TEST(SelectionStyles, RegionEditorOnLinesStartsFromTheDefaultFillAndTheLineOutline)
{
    const engine::GeoLine l = Line(0x123456, 7);
    engine::Style def;
    def.FillColor = 0xABCDEF;
    def.FillStyle = 1;
    def.FillTransparent = true;
    def.Color = 0x777777;
    const auto found = FindStyleToEdit({&l}, StyleEditor::Region, def);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->FillColor, 0xABCDEFu);
    EXPECT_EQ(found->FillStyle, 1);
    EXPECT_TRUE(found->FillTransparent);
    EXPECT_EQ(found->Color, 0x123456u);
    EXPECT_EQ(found->LineWidth, 7);
}

TEST(SelectionStyles, EditorsHandOnOnlyTheirProperties)
{
    engine::Style edited;
    edited.Color = 255;
    edited.LineWidth = 5;
    edited.FillColor = 0x00FF00;
    edited.SymbolCode = 1300;
    // The line editor on a region: the outline changes, the fill stays.
    engine::GeoRegion r = Region(0, 0xFF0000);
    EXPECT_TRUE(ApplyEditedStyle(r, StyleEditor::Line, edited));
    EXPECT_EQ(r.GetStyle()->Color, 255u);
    EXPECT_EQ(r.GetStyle()->LineWidth, 5);
    EXPECT_EQ(r.GetStyle()->FillColor, 0xFF0000u);
    // Every styled geometry takes them, whatever its type: the line editor on a point.
    engine::GeoPoint p = Point(36);
    EXPECT_TRUE(ApplyEditedStyle(p, StyleEditor::Line, edited));
    EXPECT_EQ(p.GetStyle()->Color, 255u);
    // The edited style carries code 1300, but the line editor hands on only line properties, so 36
    // stays.
    EXPECT_EQ(p.GetStyle()->SymbolCode, 36);
    // Without a style of its own a geometry is left alone.
    engine::GeoLine bare(engine::Points{{0, 0}, {1, 0}});
    // No style is created just to hold the edit: the call returns false and the pointer stays
    // null.
    EXPECT_FALSE(ApplyEditedStyle(bare, StyleEditor::Line, edited));
    EXPECT_EQ(bare.GetStyle(), nullptr);
}

// With true the text keeps its own Align, 7, and still takes the font; with false the edited 4
// replaces it.
TEST(SelectionStyles, TextEditorKeepsAnchorsOnlyWhenAsked)
{
    engine::TextStyle edited;
    edited.Align = 4;
    edited.FontName = QStringLiteral("Courier New");
    engine::GeoText kept = Text(7);
    EXPECT_TRUE(ApplyEditedTextStyle(kept, edited, true));
    EXPECT_EQ(kept.GetTextStyle().Align, 7);
    EXPECT_EQ(kept.GetTextStyle().FontName, QStringLiteral("Courier New"));
    engine::GeoText taken = Text(7);
    EXPECT_TRUE(ApplyEditedTextStyle(taken, edited, false));
    EXPECT_EQ(taken.GetTextStyle().Align, 4);
}

TEST(SelectionStyles, ClipboardKindsAndFits)
{
    const engine::GeoText t = Text(7, 30);
    const auto clip = StyleClipOf(t);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Kind, 7);
    // Anchor and angle are stored as 0.
    EXPECT_TRUE(clip->Text.startsWith(QStringLiteral("0,")));
    // Piece 5, counted from 0, is the angle; the 30 given to the text does not reach the clip.
    EXPECT_EQ(clip->Text.split(QLatin1Char(','))[5], QStringLiteral("0"));
    EXPECT_EQ(StyleClipOf(Point(1))->Kind, 1);
    EXPECT_EQ(StyleClipOf(Line(0))->Kind, 3);
    EXPECT_EQ(StyleClipOf(Region(0, 0))->Kind, 5);
    EXPECT_FALSE(StyleClipOf(Nested(Line(0), 1)));

    // Reads as colour 255, width 4 and line style 2. Kind 3 must match the target's kind: a region
    // has an outline too, but its kind is 5, so the paste is refused.
    const StyleClip lineClip{QStringLiteral("255,4,2,"), 3};
    engine::GeoLine l = Line(0);
    engine::GeoRegion r = Region(0, 0);
    engine::GeoPoint p = Point(36);
    engine::GeoCompound g = Nested(Line(0), 1);
    EXPECT_TRUE(PasteStyleClip(l, lineClip));
    EXPECT_EQ(l.GetStyle()->Color, 255u);
    EXPECT_EQ(l.GetStyle()->LineStyle, 2);
    EXPECT_FALSE(PasteStyleClip(r, lineClip));
    EXPECT_FALSE(PasteStyleClip(p, lineClip));
    EXPECT_FALSE(PasteStyleClip(g, lineClip));
    // Pasting does not go into groups, so the member keeps colour 0.
    EXPECT_EQ(Innermost(g)->GetStyle()->Color, 0u);

    for (const char* type : {"label", "wall", "column", "door", "window", "empty"})
        EXPECT_TRUE(StyleKeptByType(QString::fromLatin1(type))) << type;
    // NULL is ordinary text here, the name of a record type, and not a null string.
    EXPECT_FALSE(StyleKeptByType(QStringLiteral("NULL")));
}

// A wall's look comes from its kind and material, which is why these calls can pass nullptr for
// the geometry. A plain text is compared by its style text.
TEST(SelectionStyles, LooksAreMatchedByKindOrByStyleText)
{
    const QString kind = QString::fromUtf8("Капитальная");
    const QString brick = QString::fromUtf8("Кирпич");
    const auto wall = StyleLookOf(QStringLiteral("wall"), kind, brick, nullptr);
    ASSERT_TRUE(wall);
    // Any record of the same kind and material, an opening as well.
    EXPECT_TRUE(LooksAlike(*wall, QStringLiteral("door"), kind, brick, nullptr));
    EXPECT_FALSE(LooksAlike(*wall, QStringLiteral("wall"), kind, QStringLiteral("x"), nullptr));

    const engine::GeoText t = Text(1, 0);
    const auto text = StyleLookOf(QStringLiteral("NULL"), {}, {}, &t);
    ASSERT_TRUE(text);
    // Align 7 and angle 90 differ from 1 and 0, yet the two match because anchor and angle do not
    // count; Bold does.
    const engine::GeoText turned = Text(7, 90);
    EXPECT_TRUE(LooksAlike(*text, QStringLiteral("NULL"), {}, {}, &turned));
    engine::GeoText bold = Text(1);
    bold.GetTextStyle().Bold = true;
    EXPECT_FALSE(LooksAlike(*text, QStringLiteral("NULL"), {}, {}, &bold));

    const engine::GeoCompound group = Nested(t, 1);
    // Under type NULL the look has to come from the geometry, and a group gives none. Under label
    // the type is enough, so even a null geometry matches.
    EXPECT_FALSE(StyleLookOf(QStringLiteral("NULL"), {}, {}, &group));
    const auto label = StyleLookOf(QStringLiteral("label"), {}, {}, &group);
    ASSERT_TRUE(label);
    EXPECT_TRUE(LooksAlike(*label, QStringLiteral("label"), {}, {}, nullptr));
}

} // namespace
