/*
 * Drives the style commands through the editor's action list and checks what lands in the stored
 * objects, the undo steps and the recorded refusals. A test adds objects, selects them, replaces
 * the modal style dialogs with runner callbacks, executes an action and reads the styles back from
 * the dataset. The runners stand for the user: they change the style they are handed and return
 * whether it was accepted. Step counts are as important as styles, since a command must make one
 * undo step for the whole selection and none when nothing changes. Colours are integers with red
 * in the lowest byte, so 255 is red.
 */
#include "tests/styles/styles_fixture.h"

#include "engine/geometry_shapes.h"
#include "styles/style_codec.h"
#include "project/action_names.h"

#include <QMenu>

using namespace project::action_names;

using namespace styles;
using namespace styles::test;

namespace {

class StyleCommands : public StylesTest {};

// ---------------------------------------------------------------------------------------------
// Style editors

TEST_F(StyleCommands, LineEditorOnRegionsChangesTheOutlineInOneStep)
{
    // The two regions differ in outline and in fill, so a command that copied a whole style from
    // one to the other would show up in the fill checks below.
    const qint64 a = Add(MakeRegion(0, 0xFF0000));
    const qint64 b = Add(MakeRegion(0x00FF00, 0x0000FF, 5));
    const qint64 p = Add(MakePoint(36));
    Select({a, b, p});
    int dialogKind = -1;
    // The runner only records the kind, and the check comes after the action. A dialog that never
    // opened would leave -1 and fail there, while an expectation placed inside the callback would
    // pass unnoticed.
    manager->SetStyleDialogRunner([&](engine::Style& s, int kind) {
        dialogKind = kind;
        EXPECT_EQ(s.Color, 0u); // the first region's outline
        s.Color = 255;
        s.LineWidth = 6;
        return true;
    });
    editor->Actions().Execute(ACT_STYLE_EDIT_LINE);
    EXPECT_EQ(dialogKind, 1);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(StyleOf(a).Color, 255u);
    EXPECT_EQ(StyleOf(a).LineWidth, 6);
    // The accepted style came from the first region, yet each region keeps its own fill: 0xFF0000
    // for a, 0x0000FF for b. The line editor may write only the outline part of the style.
    EXPECT_EQ(StyleOf(a).FillColor, 0xFF0000u);
    EXPECT_EQ(StyleOf(b).FillColor, 0x0000FFu);
    // The point has a style too and takes the colour.
    EXPECT_EQ(StyleOf(p).Color, 255u);
    EXPECT_EQ(StyleOf(p).SymbolCode, 36);
    // A single undo has to bring back all three outlines, including the point's, because the edit
    // was one step for the whole selection.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(StyleOf(a).Color, 0u);
    EXPECT_EQ(StyleOf(b).Color, 0x00FF00u);
    EXPECT_EQ(StyleOf(p).Color, 0u);
}

// The runner changes the colour before it returns false, so the test proves that edits made in a
// cancelled dialog are thrown away and not merely that nothing was edited.
TEST_F(StyleCommands, CancelledDialogAndNothingToEditChangeNothing)
{
    const qint64 l = Add(MakeLine(0));
    Select({l});
    manager->SetStyleDialogRunner([](engine::Style& s, int) {
        s.Color = 255;
        return false;
    });
    editor->Actions().Execute(ACT_STYLE_EDIT_LINE);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(StyleOf(l).Color, 0u);
    // The symbol editor finds no point among the selection.
    editor->Actions().Execute(ACT_STYLE_EDIT_POINT);
    // With value(0) an empty list yields an empty string, so a missing refusal fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(editor->refusals.value(0),
              QString::fromUtf8("Среди выделенных нет подходящих объектов."));
    EXPECT_EQ(Steps(), 0);
}

// A line has no fill to begin with, so the style offered to the dialog is put together from two
// sources: the fill from the default region style and the outline from the line itself. Both
// colours are set to unusual values here so that neither can be mistaken for a built-in default.
TEST_F(StyleCommands, RegionEditorOnLinesStartsFromDefaultFillAndLineOutline)
{
    editor->State().StyleSet.StyleDefRegion.FillColor = 0x336699;
    const qint64 l = Add(MakeLine(0x00AA00));
    Select({l});
    engine::Style shown;
    manager->SetStyleDialogRunner([&](engine::Style& s, int kind) {
        EXPECT_EQ(kind, 2);
        shown = s;
        return true;
    });
    editor->Actions().Execute(ACT_STYLE_EDIT_REGION);
    EXPECT_EQ(shown.FillColor, 0x336699u);
    EXPECT_EQ(shown.Color, 0x00AA00u);
    // The runner accepted the style unchanged, and the composed fill is still written to the line.
    // Accepting without an edit is therefore not the same as cancelling.
    EXPECT_EQ(StyleOf(l).FillColor, 0x336699u);
}

// The anchor is applied only when one text is edited. The dialog asks for 4 each time: with a and
// b selected they stay at 1 and 7 while the bold flag is taken, and with b alone the anchor
// becomes 4. Each accepted dialog is one step, hence two in all.
TEST_F(StyleCommands, TextEditorKeepsAnchorsOfSeveralTexts)
{
    const qint64 a = Add(MakeText(1));
    const qint64 b = Add(MakeText(7));
    manager->SetTextStyleDialogRunner([](engine::TextStyle& s) {
        s.Align = 4;
        s.Bold = true;
        return true;
    });
    Select({a, b});
    editor->Actions().Execute(ACT_STYLE_EDIT_TEXT);
    EXPECT_EQ(TextStyleOf(a).Align, 1);
    EXPECT_EQ(TextStyleOf(b).Align, 7);
    EXPECT_TRUE(TextStyleOf(b).Bold);
    Select({b});
    // The general edit command is used here instead of the text one; for a single text it has to
    // open the same text dialog runner.
    editor->Actions().Execute(ACT_STYLE_EDIT);
    EXPECT_EQ(TextStyleOf(b).Align, 4);
    EXPECT_EQ(Steps(), 2);
}

// For a group the general edit command hands over to ACT_GEO_EDIT, even when the group's only
// member is a text that has a dialog of its own.
TEST_F(StyleCommands, StyleEditOfAGroupRunsTheObjectCommand)
{
    int geoEdits = 0;
    // A counting handler is registered under the object command's name, which makes the hand-over
    // visible without the real editor being involved.
    editor->Actions().Add({.name = ACT_GEO_EDIT}, [&] { ++geoEdits; });
    const engine::GeoText t = MakeText(1);
    const qint64 g = Add(Group({&t}));
    Select({g});
    bool dialog = false;
    manager->SetTextStyleDialogRunner([&](engine::TextStyle&) { return dialog = true; });
    editor->Actions().Execute(ACT_STYLE_EDIT);
    EXPECT_EQ(geoEdits, 1);
    EXPECT_FALSE(dialog);
}

// Line styles reach members down to the second group level and stop there. In outer, path {1, 1}
// is the line inside inner and {2} is the direct member, so both turn red. Wrapped once more, the
// same inner line sits at {1, 1, 1} and keeps colour 0, while {1, 2} is still within reach.
TEST_F(StyleCommands, EditorsReachTwoGroupLevels)
{
    const engine::GeoLine line = MakeLine(0);
    const engine::GeoCompound inner = Group({&line});
    const engine::GeoCompound outer = Group({&inner, &line});
    const engine::GeoCompound deepest = Group({&outer});
    const qint64 two = Add(outer);
    const qint64 three = Add(deepest);
    Select({two, three});
    const engine::Style red = LineStyle(255, 4);
    // The style is passed in ready-made, so this call needs no dialog runner.
    ASSERT_TRUE(manager->EditSelectionLineStyle(*Map().Selection().ToRecordset(), &red));
    // Follows a path of member numbers, which start at 1, down from the stored geometry. Each step
    // but the last must land on a group, as the cast isn't checked.
    const auto member = [](const engine::GeometryPtr& g, std::initializer_list<int> path) {
        const engine::Geometry* at = g.get();
        for (int i : path)
            at = static_cast<const engine::GeoCompound*>(at)->Member(i);
        return at->GetStyle()->Color;
    };
    EXPECT_EQ(member(Read(two), {1, 1}), 255u);
    EXPECT_EQ(member(Read(two), {2}), 255u);
    EXPECT_EQ(member(Read(three), {1, 1, 1}), 0u);
    EXPECT_EQ(member(Read(three), {1, 2}), 255u);
}

// ---------------------------------------------------------------------------------------------
// Copy and paste of styles, select by style

TEST_F(StyleCommands, CopyRefusesWhatHasNoStyleOfItsOwn)
{
    // The four objects are refused for different reasons, and the table pairs each with its
    // message: a label by its type, a wall by its type, a group because its members may differ,
    // and a region because it lies in the room dataset.
    const qint64 label = Add(MakeText(1), QStringLiteral("label"));
    const qint64 wall = Add(MakeRegion(0, 0), QStringLiteral("wall"));
    const engine::GeoLine line = MakeLine(0);
    const qint64 group = Add(Group({&line}));
    const qint64 room = Add(MakeRegion(0, 0), {}, "room_1");
    const struct {
        qint64 id;
        const char* dataset;
        const char* refusal;
    } cases[] = {{label, "object_1", "К меткам неприменимо."},
                 {wall, "object_1", "С этого объекта стиль не копируется."},
                 {group, "object_1", "Объект не имеет однозначного стиля."},
                 {room, "room_1", "С этого объекта стиль не копируется."}};
    for (const auto& c : cases) {
        // Refusals pile up in the list, so it is emptied every round; value(0) is then the message
        // of this object and not of an earlier one.
        editor->refusals.clear();
        Select({c.id}, c.dataset);
        editor->Actions().Execute(ACT_STYLE_COPY);
        EXPECT_EQ(editor->refusals.value(0), QString::fromUtf8(c.refusal)) << c.refusal;
        EXPECT_TRUE(manager->StyleClipboard().Text.isEmpty());
    }
    Select({label, wall});
    editor->refusals.clear();
    editor->Actions().Execute(ACT_STYLE_COPY);
    EXPECT_EQ(editor->refusals.value(0), QString::fromUtf8("Не выделен 1 объект."));
    editor->refusals.clear();
    // This also relies on the rounds above: since every copy was refused, the style clipboard is
    // still empty and pasting has nothing to give.
    editor->Actions().Execute(ACT_STYLE_PASTE);
    EXPECT_EQ(editor->refusals.value(0), QString::fromUtf8("Не скопирован стиль."));
}

// Paste is selective in two ways: the target must be of the source's kind, and its type must leave
// its style free. Of the whole selection only the untyped line changes; the point, region, text,
// group and the lines with a reserved type stay as they were.
TEST_F(StyleCommands, PasteGivesTheLineStyleOnlyToFittingFreeObjects)
{
    engine::GeoLine source = MakeLine(0x0000AA);
    source.GetStyle()->LineStyle = 2;
    source.GetStyle()->LineWidth = 5;
    const qint64 from = Add(source);
    const qint64 line = Add(MakeLine(0));
    const qint64 point = Add(MakePoint(36));
    const qint64 region = Add(MakeRegion(0, 0));
    const qint64 text = Add(MakeText(1));
    const engine::GeoLine member = MakeLine(0);
    const qint64 group = Add(Group({&member}));
    std::map<QString, qint64> kept;
    // These are all plain lines that would fit by geometry, so the type alone can be what protects
    // them. An ordered map keeps each id with its type for the failure message.
    for (const char* type : {"label", "wall", "column", "door", "window", "empty"}) {
        engine::GeoLine l = MakeLine(0);
        kept[QString::fromLatin1(type)] = Add(l, QString::fromLatin1(type));
    }
    Select({from});
    editor->Actions().Execute(ACT_STYLE_COPY);
    EXPECT_EQ(manager->StyleClipboard().Kind, 3);
    // The copied text reads colour, width, line style: 0x0000AA is 170, then 5 and 2. The
    // clipboard's kind for a line is 3, which is a different numbering from the dialog kind, where
    // the line editor gives 1.
    EXPECT_EQ(manager->StyleClipboard().Text, QStringLiteral("170,5,2,"));

    Map().Selection().Clear();
    Map().Selection().SetDataset(Dataset("object_1"));
    for (qint64 id : {line, point, region, text, group})
        Map().Selection().Add(id);
    for (const auto& [type, id] : kept)
        Map().Selection().Add(id);
    const engine::Style regionBefore = StyleOf(region);
    editor->Actions().Execute(ACT_STYLE_PASTE);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(StyleOf(line).Color, 170u);
    EXPECT_EQ(StyleOf(line).LineStyle, 2);
    EXPECT_EQ(StyleOf(point).Color, 0u);
    // The region is compared as a whole style with the copy taken before the paste, so a change in
    // any compared field counts, not just the colour.
    EXPECT_EQ(StyleOf(region), regionBefore);
    for (const auto& [type, id] : kept)
        EXPECT_EQ(StyleOf(id).Color, 0u) << type.toStdString();
    const engine::GeometryPtr g = Read(group);
    EXPECT_EQ(static_cast<const engine::GeoCompound&>(*g).Member(1)->GetStyle()->Color, 0u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(StyleOf(line).Color, 0u);
}

// Anchor and angle are neither carried over nor kept: the pasted style holds 0 for both. The
// source has 7 and 30, the first target 1 and 45, the second 4, and both targets end at 0 and 0
// with the copied font, colour and weight.
TEST_F(StyleCommands, TextStyleCopiedWithoutAnchorAndAngle)
{
    engine::GeoText source = MakeText(7, 30);
    source.GetTextStyle().Bold = true;
    source.GetTextStyle().Color = 255;
    source.GetTextStyle().FontName = QStringLiteral("Courier New");
    const qint64 from = Add(source);
    const qint64 a = Add(MakeText(1, 45));
    const qint64 b = Add(MakeText(4));
    Select({from});
    editor->Actions().Execute(ACT_STYLE_COPY);
    Select({a, b});
    editor->Actions().Execute(ACT_STYLE_PASTE);
    for (qint64 id : {a, b}) {
        const engine::TextStyle s = TextStyleOf(id);
        EXPECT_TRUE(s.Bold);
        EXPECT_EQ(s.Color, 255u);
        EXPECT_EQ(s.FontName, QStringLiteral("Courier New"));
        EXPECT_EQ(s.Align, 0);
        EXPECT_EQ(s.Angle, 0);
    }
}

// What counts as similar depends on the object. Regions match on the two descriptive values given
// to Add and not on the type, so the brick wall also finds the brick door but not the concrete
// wall. Texts match on style without anchor and angle, so the turned text finds the straight one
// but not the bold one.
TEST_F(StyleCommands, SelectBySimilarStyle)
{
    const QString kind = QString::fromUtf8("Капитальная");
    const QString brick = QString::fromUtf8("Кирпич");
    const qint64 wall = Add(MakeRegion(0, 0), QStringLiteral("wall"), "object_1", kind, brick);
    const qint64 door = Add(MakeRegion(0, 0), QStringLiteral("door"), "object_1", kind, brick);
    const qint64 other =
        Add(MakeRegion(0, 0), QStringLiteral("wall"), "object_1", kind, QString::fromUtf8("Бетон"));
    const qint64 text = Add(MakeText(1, 0));
    const qint64 turned = Add(MakeText(7, 90));
    engine::GeoText bold = MakeText(1);
    bold.GetTextStyle().Bold = true;
    const qint64 boldText = Add(bold);
    Select({wall});
    editor->Actions().Execute(ACT_STYLE_SELECT);
    EXPECT_EQ(Map().Selection().IDs(), (std::vector<qint64>{wall, door}));
    EXPECT_EQ(editor->rooms_.infos, 1);
    Select({turned});
    editor->Actions().Execute(ACT_STYLE_SELECT);
    // The order is that in which the objects were added, not the selected one first: the text
    // comes before the turned text the search started from.
    EXPECT_EQ(Map().Selection().IDs(), (std::vector<qint64>{text, turned}));
    (void)other;
    (void)boldText;
    const engine::GeoLine l = MakeLine(0);
    const qint64 group = Add(Group({&l}));
    Select({group});
    editor->Actions().Execute(ACT_STYLE_SELECT);
    EXPECT_EQ(editor->refusals.value(0), QString::fromUtf8("Необходим простой объект."));
    Select({wall, door});
    editor->Actions().Execute(ACT_STYLE_SELECT);
    // The list was not cleared after the group's refusal, so this second message stands at index
    // 1.
    EXPECT_EQ(editor->refusals.value(1), QString::fromUtf8("Выделите 1 объект."));
}

// ---------------------------------------------------------------------------------------------
// Text quick commands

TEST_F(StyleCommands, AnchorSwitchLeavesGroupsAlone)
{
    // The switch is a mapping and not a plain swap: 2 becomes 7 but 7 becomes 1, so running it
    // twice does not bring an anchor of 2 back. Texts inside a group are skipped, which is why the
    // member still has 2 at the end.
    const qint64 two = Add(MakeText(2));
    const qint64 seven = Add(MakeText(7));
    const engine::GeoText inner = MakeText(2);
    const qint64 group = Add(Group({&inner}));
    Select({two, seven, group});
    editor->Actions().Execute(ACT_TEXT_ALIGN_INVERT);
    EXPECT_EQ(TextStyleOf(two).Align, 7);
    EXPECT_EQ(TextStyleOf(seven).Align, 1);
    const engine::GeometryPtr g = Read(group);
    EXPECT_EQ(
        static_cast<const engine::GeoText*>(static_cast<const engine::GeoCompound&>(*g).Member(1))
            ->GetTextStyle()
            .Align,
        2);
    EXPECT_EQ(Steps(), 1);
}

// The two sizes convert by a factor of 100: a fixed size of 35 becomes a height of 0.35 when
// released, and fixing the text again gives 35. A selection without texts must not leave an empty
// step behind.
TEST_F(StyleCommands, FixedTextsRoundTripAndNoStepWithoutTexts)
{
    engine::GeoText fixed = MakeText(1);
    fixed.GetTextStyle().FixedSize = true;
    fixed.GetTextStyle().FixedFontSize = 35;
    const qint64 t = Add(fixed);
    const qint64 l = Add(MakeLine(0));
    Select({l});
    manager->SetSelectedTextsFixed(false);
    EXPECT_EQ(Steps(), 0);
    Select({t, l});
    editor->Actions().Execute(POPUP_TEXT_FIX_N);
    EXPECT_FALSE(TextStyleOf(t).FixedSize);
    EXPECT_DOUBLE_EQ(TextStyleOf(t).FontHeight, 0.35);
    editor->Actions().Execute(POPUP_TEXT_FIX_Y);
    EXPECT_TRUE(TextStyleOf(t).FixedSize);
    EXPECT_EQ(TextStyleOf(t).FixedFontSize, 35);
    EXPECT_EQ(Steps(), 2);
    // Undo takes back only the second command, so the text is again in the released state and not
    // in the fixed state it was created with.
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(TextStyleOf(t).FixedSize);
}

TEST_F(StyleCommands, PopupItemsSetSizeFontRotationAndColour)
{
    engine::GeoText text = MakeText(1);
    // The part gets an angle of its own, 15, so that the rotation command can be seen to reset it:
    // afterwards the text stands at 270 and the part at 0. Otherwise the two angles would both be
    // in force.
    text.SetPart(1, {QStringLiteral("a"), 1, 1, 15});
    const qint64 t = Add(text);
    const qint64 l = Add(MakeLine(0));
    Select({t, l});
    QMenu* popup = manager->PopupMenuStyleTextParam();
    ASSERT_NE(popup, nullptr);
    QStringList titles;
    for (QAction* a : popup->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("размер"), QString::fromUtf8("выравнивание"),
                                   QString::fromUtf8("шрифт"), QString::fromUtf8("поворот"),
                                   QString::fromUtf8("цвет"), QString::fromUtf8("фиксированный")}));
    // The items are run by action name and not by clicking the menu. Each is one step, five in
    // total, and the line in the selection must come through untouched.
    editor->Actions().Execute(POPUP_TEXT_SIZE14);
    EXPECT_DOUBLE_EQ(TextStyleOf(t).FontHeight, 0.49);
    editor->Actions().Execute(POPUP_TEXT_FONTGOST);
    EXPECT_EQ(TextStyleOf(t).FontName, QStringLiteral("GOST type A"));
    editor->Actions().Execute(POPUP_TEXT_ROTATE270);
    EXPECT_EQ(TextStyleOf(t).Angle, 270);
    const engine::GeometryPtr g = Read(t);
    EXPECT_EQ(static_cast<const engine::GeoText&>(*g).GetPart(1)->Angle, 0);
    editor->Actions().Execute(POPUP_TEXT_COLOR_GRAY);
    EXPECT_EQ(TextStyleOf(t).Color, 8421504u);
    editor->Actions().Execute(POPUP_TEXT_ALIGNBC);
    EXPECT_EQ(TextStyleOf(t).Align, 7);
    EXPECT_EQ(StyleOf(l).Color, 0u);
    EXPECT_EQ(Steps(), 5);
}

// ---------------------------------------------------------------------------------------------
// Property appliers

TEST_F(StyleCommands, PropertyReachesOnlyItsTargets)
{
    // Parallel lines are a separate geometry type, so they are included to show that line
    // properties are not limited to plain lines.
    engine::GeoParallelLines parallel;
    parallel.AddPart(engine::Points{{0, 0}, {1, 1}});
    parallel.SetStyle(LineStyle(0));
    const qint64 l = Add(MakeLine(0));
    const qint64 p23 = Add(parallel);
    const qint64 t = Add(MakeText(1));
    Select({l, p23, t});
    EXPECT_TRUE(manager->ApplyStyleProperty(QStringLiteral("line_color"), QStringLiteral("clRed")));
    EXPECT_EQ(StyleOf(l).Color, 255u);
    EXPECT_EQ(StyleOf(p23).Color, 255u);
    EXPECT_EQ(TextStyleOf(t).Color, 0u);
    EXPECT_EQ(Steps(), 1);
    // Nothing fits: no step.
    Select({l});
    // The return value tells whether the request was acceptable, not whether anything changed: a
    // font colour with only a line selected gives true and makes no step. An unknown key below
    // behaves the same way, while an unreadable number gives false.
    EXPECT_TRUE(manager->ApplyStyleProperty(QStringLiteral("font_color"), QStringLiteral("255")));
    EXPECT_EQ(Steps(), 1);
    // A refused value, an unknown key, the history map's objects.
    EXPECT_FALSE(manager->ApplyStyleProperty(QStringLiteral("line_size"), QStringLiteral("x")));
    EXPECT_TRUE(manager->ApplyStyleProperty(QStringLiteral("line_weight"), QStringLiteral("3")));
    // With this flag the panel is showing history objects, and even a valid value is refused so
    // that the plan's selection is not altered by mistake.
    editor->State().PanelsShowHistory = true;
    EXPECT_FALSE(manager->ApplyStyleProperty(QStringLiteral("line_size"), QStringLiteral("3")));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(StyleOf(l).LineWidth, 1);
}

// Text properties obey the same limit of two group levels. The text in outer is reached through
// two members and turns italic; the one in deep needs three and doesn't. The yes value is the
// Russian word the panel uses.
TEST_F(StyleCommands, PropertyReachesTextsTwoGroupsDeep)
{
    const engine::GeoText text = MakeText(1);
    const engine::GeoCompound inner = Group({&text});
    const engine::GeoCompound three = Group({&inner});
    const engine::GeoCompound outer = Group({&inner});
    const qint64 two = Add(outer);
    const qint64 deep = Add(Group({&three}));
    Select({two, deep});
    manager->ApplyStyleProperty(QStringLiteral("font_italic"), QString::fromUtf8("Да"));
    // Descends through the first member as many times as depth says, then treats what it finds as
    // a text. The depth must match the nesting exactly, since the casts are unchecked.
    const auto italic = [this](qint64 id, int depth) {
        const engine::GeometryPtr g = Read(id);
        const engine::Geometry* at = g.get();
        for (int i = 0; i < depth; ++i)
            at = static_cast<const engine::GeoCompound*>(at)->Member(1);
        return static_cast<const engine::GeoText*>(at)->GetTextStyle().Italic;
    };
    EXPECT_TRUE(italic(two, 2));
    EXPECT_FALSE(italic(deep, 3));
    EXPECT_EQ(Steps(), 1);
}

} // namespace
