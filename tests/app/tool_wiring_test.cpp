// The tool state in the main window: the commands in their menus, a wall drawn on the real
// main map of a new project, undo from the keyboard.

#include "tests/app/project_fixture_app.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include "engine/edit_history.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "project/tool_controller.h"
#include "project/tool_table.h"
#include "walls/wall_tools.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

using namespace project::action_names;

namespace {

using kvz::test::MapWiringTest;

class ToolWiringTest : public MapWiringTest {
protected:
    // Compares action pointers, so the menu must hold the registry's own action; another action
    // with the same name or text would not count. The menu must exist.
    bool InMenu(const char* menu, ActionName action) const
    {
        return form->Actions().Menu(QString::fromLatin1(menu))->actions().contains(Action(action));
    }
};

} // namespace

TEST_F(ToolWiringTest, TheCommandsStandInTheirMenus)
{
    ASSERT_NE(form->Tools(), nullptr);
    ASSERT_NE(form->WallTools(), nullptr);
    EXPECT_TRUE(InMenu("MENU_EDIT", ACT_UNDO));
    EXPECT_TRUE(InMenu("MENU_EDIT", ACT_REDO));
    EXPECT_EQ(Action(ACT_UNDO)->text(), QStringLiteral("Вернуть"));
    EXPECT_EQ(Action(ACT_REDO)->text(), QStringLiteral("Повторить"));
    EXPECT_FALSE(Action(ACT_UNDO)->isEnabled()) << "a new project has nothing to take back";
    for (ActionName name : {ACT_WALL_CREATE_SIMPLE, ACT_WALL_CREATE_4SIDE, ACT_WALL_CREATE_DIFFSIDE,
          ACT_WALL_CREATE_R_1PT, ACT_WALL_CREATE_R_2PT, ACT_WALL_CREATE_END})
        EXPECT_TRUE(InMenu("MENU_WALL", name)) << name;
    // The toolbar carries fewer commands than the menu: ACT_WALL_CREATE_R_1PT was found in
    // MENU_WALL above but must not be here.
    QToolBar* bar = form->Actions().ToolBar(QStringLiteral("TOOLBAR_WALL"));
    EXPECT_TRUE(bar->actions().contains(Action(ACT_WALL_CREATE_END)));
    EXPECT_FALSE(bar->actions().contains(Action(ACT_WALL_CREATE_R_1PT)));
    EXPECT_EQ(map->Layers().EditableLayerName(), QStringLiteral("object_1@kvz"));
}

TEST_F(ToolWiringTest, AWallOnTheMainMapOfANewProjectAndCtrlZ)
{
    // Triggering the action takes the same path as choosing it in the menu, so the link from
    // command to tool is tested too.
    Action(ACT_WALL_CREATE_SIMPLE)->trigger();
    EXPECT_EQ(map->Action(), engine::kActionTrackLine);
    EXPECT_EQ(form->StatusText(project::kStatusTool),
              QStringLiteral("Текущий инструмент: Создание стены"));
    // The two clicks are the ends of the tracked line, from (2, 2) to (9, 2). The second one
    // completes the wall, with no double click or further command, and the tool stays armed for
    // the next.
    Click(2, 2);
    Click(9, 2);
    EXPECT_EQ(Objects(), 1);
    EXPECT_TRUE(Action(ACT_UNDO)->isEnabled());
    EXPECT_TRUE(State().ToolArmed);
    form->grab().save(kvz::test::outputPath(QStringLiteral("app_wall_drawn.png")));

    map->setFocus();
    // The event goes straight to the map, not through Qt's shortcut handling, so Ctrl+Z must be
    // acted on there. sendEvent returns only after delivery, so the object count can be read on
    // the next line.
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(map, &z);
    EXPECT_EQ(Objects(), 0);
    EXPECT_TRUE(Action(ACT_REDO)->isEnabled());

    // The selection tool drops the wall tool.
    Action(ACT_TOOL_SELECT)->trigger();
    // Three places have to agree that the wall tool is gone: the mode in the state, the map's
    // current action and the check mark of the command.
    EXPECT_EQ(State().ToolMode, project::ToolCode{0});
    EXPECT_EQ(map->Action(), engine::kActionProgramSelect);
    EXPECT_FALSE(Action(ACT_WALL_CREATE_SIMPLE)->isChecked());
}

TEST_F(ToolWiringTest, ThePalettesStandOnTheirPagesAndArmTheirTools)
{
    // Each list is searched for under its own page, so one standing on another page comes back
    // null. The pages themselves must exist.
    auto* wallList = form->SidePage(QStringLiteral("TabSheetWall"))
                         ->findChild<QTreeWidget*>(QStringLiteral("ListViewWall"));
    auto* stairsList = form->SidePage(QStringLiteral("TabSheetStairs"))
                           ->findChild<QTreeWidget*>(QStringLiteral("ListViewStairs"));
    ASSERT_NE(wallList, nullptr);
    ASSERT_NE(stairsList, nullptr);
    EXPECT_EQ(wallList->topLevelItemCount(), 40);
    EXPECT_EQ(stairsList->topLevelItemCount(), 10);
    EXPECT_EQ(wallList->topLevelItem(2)->text(1), QStringLiteral("20"));
    for (ActionName name : {ACT_CREATE_STAIRS_SIMPLE1, ACT_CREATE_STAIRS_SIMPLE2,
                             ACT_WALL_POS_UP, ACT_WALL_POS_DOWN, ACT_WALL_POS_CENTER})
        EXPECT_TRUE(InMenu("MENU_WALL", name)) << name;
    ASSERT_NE(Action(ACT_WALLPOS_SELECTOR), nullptr);

    // A double click on "Колонна квадрат", then a click on the plan.
    QTreeWidgetItem* column = wallList->topLevelItem(27);
    // A signal emitted by hand does not move the current row as a real double click would, so the
    // row is made current first.
    wallList->setCurrentItem(column);
    Q_EMIT wallList->itemDoubleClicked(column, 0);
    EXPECT_EQ(State().ToolMode, project::ToolCode{52});
    // A column needs one click, where the line tools take two. The mode is still 52 afterwards, so
    // another column could be placed at once.
    Click(4, 4);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(State().ToolMode, project::ToolCode{52});

    // "Площадка пустая", a tracked line.
    QTreeWidgetItem* platform = stairsList->topLevelItem(2);
    stairsList->setCurrentItem(platform);
    Q_EMIT stairsList->itemDoubleClicked(platform, 0);
    EXPECT_EQ(State().ToolMode, project::ToolCode{602});
    Click(6, 6);
    Click(9, 6);
    // The count includes the column placed before: one column and one platform.
    EXPECT_EQ(Objects(), 2);

    // F3 on the plan steps the side of the stairs.
    map->setFocus();
    // One press takes the position to 1, and the check mark has to follow to ACT_WALL_POS_DOWN.
    QTest::keyClick(map, Qt::Key_F3);
    EXPECT_EQ(State().WallPosition, 1);
    EXPECT_TRUE(Action(ACT_WALL_POS_DOWN)->isChecked());
    form->grab().save(kvz::test::outputPath(QStringLiteral("app_column_and_stairs.png")));
}

TEST_F(ToolWiringTest, EveryToolHasItsOwnerAndOnlyTheServedOnesGoThroughTheServices)
{
    // The cast picks the Tools() of project::Editor, which gives the tool table. Called on the
    // form itself, Tools() gives a pointer to something else, as the first test uses it.
    const project::ToolTable& tools = static_cast<project::Editor&>(*form).Tools();
    // Their routines are members of the rooms', output's and styles' services.
    const std::vector<project::ToolCode> served = {project::kToolRoom, project::kToolUnderlayByLine,
                                                   project::kToolUnderlayToPoint,
                                                   project::kToolLibraryObject};
    for (const project::ToolCode code : tools.Codes()) {
        if (code == project::kToolNone)
            continue;
        SCOPED_TRACE(code);
        // The code comes from the table's own list, so an entry is expected and is used without a
        // null check.
        const project::ToolEntry* entry = tools.Find(code);
        EXPECT_TRUE(entry->registered);
        // Works both ways: a listed tool must have fallback set and an unlisted one must not. A
        // tool that starts or stops going through the services needs a change in the list above.
        EXPECT_EQ(entry->fallback, std::find(served.begin(), served.end(), code) != served.end());
    }
}
