/*
 * Checks the commands that change the kind, material and role of selected walls, and the reading
 * of stored wall texts back into settings. Each fixture test writes records to the object layer,
 * selects them and runs a command, through the action registry or straight on the edit tools.
 * Results are then read from the record fields, the undo history, the collected refusals or the
 * editor state. The last test needs no project, since it calls the two lookup functions directly.
 */
#include "engine/geometry_text.h"
#include "project/ask_params_form.h"
#include "tests/walls/wall_edit_fixture.h"
#include "walls/wall_commands.h"
#include "project/action_names.h"

#include <QAction>
#include <QMenu>

using namespace project::action_names;

using namespace walls;
using engine::Points;

namespace {

// Closed ring of five points starting at the corner (x, y), with the first point repeated at the
// end. Box(0, 1, 4, 0.2) spans x from 0 to 4 and y from 1 to 1.2.
Points Box(double x, double y, double w, double h)
{
    return Points{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

class WallCommands : public test::WallEditFixture {};

struct MenuCase {
    ActionName action;
    const char* field;
    const char* stored;
};

TEST_F(WallCommands, MenuItemsWriteTheirStoredValueIntoEverySelectedWall)
{
    const qint64 a = AddWall(Box(0, 0, 4, 0.2));
    const qint64 b = AddWall(Box(0, 1, 4, 0.2));
    const qint64 c = AddWall(Box(0, 2, 4, 0.2));
    // The door is selected together with the walls and holds its own values in both fields the
    // commands write, so a command that ignored the object type would be seen to overwrite them.
    const qint64 door = Add(engine::GeoRegion(Box(1, 0, 0.9, 0.2)),
                            {{"type_", "door"}, {"obj_name", "Распашная"}, {"field1", "x"}});
    const MenuCase cases[] = {
        {POPUP_WALL_TYPE_SHORT, "obj_name", "Неполная"},
        {POPUP_WALL_TYPE_NO, "obj_name", "Не задан"},
        {POPUP_WALL_TYPE_UMOVNA, "obj_name", "Условная"},
        {POPUP_WALL_MATERIAL_BETON_KIRPICH, "field1", "Бетон+кирпич"},
        {POPUP_WALL_MATERIAL_BETON_METAL, "field1", "Бетон+металл"},
        {POPUP_WALL_MATERIAL_DEREVO, "field1", "Дерево"},
    };
    Select({a, b, c, door});
    // Compared with the history after each command: three walls changed at once must add one step,
    // not three.
    int steps = 0;
    for (const MenuCase& m : cases) {
        ASSERT_TRUE(editor->Actions().Execute(m.action)) << m.action;
        ++steps;
        for (qint64 id : {a, b, c})
            EXPECT_EQ(Field(id, m.field), QString::fromUtf8(m.stored)) << m.action;
        EXPECT_EQ(History().Count(), steps) << "one step per command";
        EXPECT_TRUE(walls->Combiner().IsArmed());
    }
    EXPECT_EQ(Field(door, "obj_name"), QString::fromUtf8("Распашная"));
    EXPECT_EQ(Field(door, "field1"), QStringLiteral("x"));

    // The button's menu: two headings and the 17 items in order.
    QAction* button = editor->Actions().Action(ACT_STYLE_WALL);
    ASSERT_TRUE(button && button->menu());
    const QList<QAction*> items = button->menu()->actions();
    // Item 6 is the second heading, which leaves five types at 1 to 5 and twelve materials at 7 to
    // 18. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(items.size(), 19);
    EXPECT_EQ(items[0]->text(), QString::fromUtf8("Тип:"));
    EXPECT_EQ(items[4]->text(), QString::fromUtf8("  Не до потолка"));
    EXPECT_EQ(items[6]->text(), QString::fromUtf8("Материал:"));
    EXPECT_FALSE(items[6]->isEnabled());

    // Undo takes back the last item only.
    ASSERT_TRUE(Map().Undo());
    // The last two commands wrote "Бетон+металл" and then "Дерево" into field1, so a single undo
    // must bring back the former.
    EXPECT_EQ(Field(a, "field1"), QString::fromUtf8("Бетон+металл"));

    // Another layer, or no wall in the selection: nothing at all.
    Select({door});
    editor->Actions().Execute(POPUP_WALL_TYPE_CAPITAL);
    EXPECT_EQ(Field(door, "obj_name"), QString::fromUtf8("Распашная"));
    // Still 6: the undone step stays in the count, and the command run on the door alone adds
    // none.
    EXPECT_EQ(History().Count(), steps);
}

TEST_F(WallCommands, WallsBecomePlainObjectsAndObjectsWalls)
{
    const qint64 wall = AddWall(Box(0, 0, 4, 0.2));
    const qint64 line = Add(engine::GeoLine(Points{{0, 3}, {2, 3}}), {{"type_", ""}});
    // level_ starts filled so that its clearing by the conversion can be seen.
    const qint64 rect = Add(engine::GeoRect({5, 1}, {6, 0}), {{"level_", "x"}});
    engine::GeoText text;
    text.AddPart({QStringLiteral("A"), 7, 7});
    const qint64 label = Add(text, {});

    Select({wall});
    edit->ACT_WALL_NOWALLExecute();
    EXPECT_EQ(Field(wall, "type_"), QString());
    EXPECT_EQ(Record(wall)->GetGeometry()->GetStyle()->LineStyle, 0) << "the outline is shown";
    // The kind text is left in place; it is the emptied type_ that makes the object a plain one.
    EXPECT_EQ(Field(wall, "obj_name"), QString::fromUtf8("Капитальная"));
    EXPECT_EQ(History().Count(), 1);

    // The text stops the conversion; what came before it stays converted.
    State().StyleSet.WallStyle.LineStyle = 5;
    // The order matters: the line and the rectangle come before the text, so both are already
    // converted when the text is refused.
    Select({line, rect, label});
    edit->ACT_WALL_FROM_USEROBJExecute();
    EXPECT_EQ(editor->refusals, QStringList{QString::fromUtf8("Тип объекта не подходит.")});
    EXPECT_EQ(Field(line, "type_"), QStringLiteral("wall"));
    EXPECT_EQ(Record(line)->GetGeometry()->GeometryType(), engine::kGeoLine)
        << "a line stays a line";
    EXPECT_EQ(Field(rect, "type_"), QStringLiteral("wall"));
    EXPECT_EQ(Field(rect, "level_"), QString());
    EXPECT_EQ(Record(rect)->GetGeometry()->GetStyle()->LineStyle, 5);
    EXPECT_NE(Field(label, "type_"), QStringLiteral("wall"));
    // Even the conversion that stopped halfway is one step, the second after that of
    // ACT_WALL_NOWALL, so one undo takes it back.
    EXPECT_EQ(History().Count(), 2);
    ASSERT_TRUE(Map().Undo());
    EXPECT_NE(Field(line, "type_"), QStringLiteral("wall"));
}

TEST_F(WallCommands, SettingsTakenFromTheSelectedWall)
{
    // The ring is 0.123 across while the thickness text keeps its default "20". The 12.3 expected
    // below therefore has to come from the geometry: 0.123 times 100.
    const qint64 wall = AddWall(Points{{0, 0}, {4, 0}, {4, 0.123}, {0, 0.123}, {0, 0}},
                                QStringLiteral("NULL"), QString::fromUtf8("Ракушняк"));
    const qint64 odd =
        AddWall(Box(0, 2, 4, 0.3), QStringLiteral("Странная"), QString::fromUtf8("Глина"));
    const qint64 door = Add(engine::GeoRegion(Box(1, 0, 0.9, 0.2)), {{"type_", "door"}});
    // Nothing is selected yet, which gives the first refusal; the door gives the second.
    edit->ACT_WALL_COPY_STYLEExecute();
    Select({door});
    edit->ACT_WALL_COPY_STYLEExecute();
    EXPECT_EQ(editor->refusals,
              QStringList({QString::fromUtf8("Выделите только одну стену."),
                           QString::fromUtf8("Выделенный объект не является стеной.")}));

    // A start value other than 0 makes the reset by the "NULL" kind visible.
    State().WallKindIndex = 2;
    Select({wall});
    edit->ACT_WALL_COPY_STYLEExecute();
    EXPECT_EQ(State().WallThickness, 12.3);
    EXPECT_EQ(State().WallKindIndex, 0) << "NULL reads as no kind";
    EXPECT_EQ(State().WallMaterialIndex, 10);
    EXPECT_EQ(walls->WallMaterialChosen, 10);

    State().WallKindIndex = 3;
    Select({odd});
    edit->ACT_WALL_COPY_STYLEExecute();
    EXPECT_EQ(State().WallThickness, 30);
    EXPECT_EQ(State().WallKindIndex, 3) << "an unknown kind keeps the setting";
    // "Глина" is no known material, so the 10 taken from the previous wall stays.
    EXPECT_EQ(State().WallMaterialIndex, 10);
    // Copying settings must not edit the map. The pointer is tested first because History()
    // dereferences it.
    EXPECT_FALSE(Map().EditHistory() && History().Count() > 0);
}

TEST(WallCommandTables, KindAndMaterialReadBack)
{
    // An empty optional marks an unknown text and is not the same as index 0, which "Не задан",
    // "NULL" and an empty text give. "Условная" gives 0 as well, so that kind does not survive a
    // round trip through the index.
    const std::pair<const char*, std::optional<int>> kinds[] = {
        {"Не задан", 0}, {"Перегородка", 1},     {"Капитальная", 2},
        {"Условная", 0}, {"Неполная", 3},        {"NULL", 0},
        {"", 0},         {"Стена", std::nullopt}};
    for (const auto& [text, index] : kinds)
        EXPECT_EQ(CopiedWallKindIndex(QString::fromUtf8(text)), index) << text;
    const std::pair<const char*, std::optional<int>> materials[] = {
        {"Не задан", 0},      {"Бетон", 1},
        {"Кирпич", 2},        {"Камень", 3},
        {"Дерево", 4},        {"Облицовка", 5},
        {"Бетон+кирпич", 6},  {"Бетон+металл", 7},
        {"Настраиваемый", 8}, {"Металл", 9},
        {"Ракушняк", 10},     {"Перегородка", 11},
        {"NULL", 0},          {"Шлакоблок", std::nullopt}};
    for (const auto& [text, index] : materials)
        EXPECT_EQ(CopiedWallMaterialIndex(QString::fromUtf8(text)), index) << text;
}

} // namespace
