// The map view inside the main window: its commands in the menus and tool bars, and its part of
// the project services in front of the services installed before it.

#include "tests/app/shell_fixture.h"
#include "tests/support/qt_printers.h"

#include "project/action_registry.h"
#include "project/map_view_controller.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

using kvz::test::ShellTest;

TEST_F(ShellTest, TheMapViewCommandsStandInTheViewMenuAndToolBar)
{
    auto form = MakeForm();
    ASSERT_NE(form->MapView(), nullptr);
    project::ActionRegistry& actions = form->Actions();
    QStringList view;
    for (QAction* a : actions.Menu(QStringLiteral("MENU_VIEW"))->actions())
        if (!a->isSeparator())
            view << a->objectName();
    EXPECT_TRUE(view.startsWith(QStringLiteral("ACT_TOOL_SELECT")));
    for (const char* name : {"ACT_TOOL_PAN", "ACT_TOOL_ZOOM_IN", "ACT_TOOL_ZOOM_OUT",
                             "ACT_TOOL_ZOOM_FREE", "ACT_ENTIRE", "ACT_ENTIRE_ADD", "ACT_REFRESH",
                             "ACT_ROTATE", "ACT_OBJ_VERTEX", "ACT_OBJ_VERTEX_ADD"})
        EXPECT_TRUE(view.contains(QString::fromLatin1(name))) << name;
    QAction* standard = actions.Action(QStringLiteral("TOOL_TOOL_ZOOM_STANDART"));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->menu(), form->MapView()->PopupMenuZoom());
    // The status-bar tool bar has the view buttons the window puts there.
    const QList<QAction*> status = actions.ToolBar(QStringLiteral("TOOLBAR_TOOL"))->actions();
    EXPECT_TRUE(status.contains(actions.Action(QStringLiteral("ACT_TOOL_SELECT"))));
    EXPECT_TRUE(status.contains(standard));

    // The close question ends the running tool with the selection tool.
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_TRUE(actions.Action(QStringLiteral("ACT_TOOL_SELECT"))->isChecked());
    EXPECT_EQ(form->StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Выделение объектов"));
}

TEST_F(ShellTest, TheMapViewServesItsPartAndPassesTheRestToTheProjectServices)
{
    auto form = MakeForm();
    // The recording services installed before the window was made still get their calls.
    form->services().Project().TimerStartTimer();
    EXPECT_EQ(projectServices.startTimer, 1);
    form->services().Project().StartTimerDefCenterMap();
    EXPECT_TRUE(form->MapView()->TimerDefCenterMap()->isActive());
}
