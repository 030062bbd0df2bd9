// The drawing tools in the main window: their commands in the menu and on the tool bar, a
// polygon and a typed rectangle drawn on the real main map of a new project, undo.

#include "tests/app/project_fixture_app.h"
#include "tests/support/test_support.h"

#include "engine/dataset.h"
#include "engine/map_control.h"
#include "project/ask_params_form.h"
#include "project/tool_controller.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>

using namespace project::action_names;

namespace {

using kvz::test::MapWiringTest;

// Checks that the drawing commands are wired into the main window and work there. Two tests
// compare the actions held by the registry with those standing in the menus and on the tool bar.
// The third draws on the map by triggering actions and sending mouse and key events, counting the
// objects after each stage. The form, the map and the helpers for clicks and counts come from the
// base fixture, so this class adds nothing of its own.
class DrawingWiringTest : public MapWiringTest {
protected:
};

} // namespace

TEST_F(DrawingWiringTest, TheCommandsStandInTheMenuAndOnTheToolBar)
{
    QMenu* menu = form->Actions().Menu(QStringLiteral("MENU_CREATE"));
    QToolBar* bar = form->Actions().ToolBar(QStringLiteral("TOOLBAR_CREATE"));
    ASSERT_TRUE(menu && bar);
    for (ActionName name : {ACT_CREATE_SYMBOL, ACT_CREATE_PLINE, ACT_CREATE_ARC, ACT_CREATE_REGION,
          ACT_CREATE_ORTO, ACT_CREATE_TEXT, ACT_CREATE_DIRECTION, ACT_CREATE_ARROW}) {
        ASSERT_TRUE(Action(name)) << name;
        // Action objects are compared by pointer, so the menu and the tool bar must hold the very
        // same action and thus share its checked state.
        EXPECT_TRUE(menu->actions().contains(Action(name))) << name;
        EXPECT_TRUE(bar->actions().contains(Action(name))) << name;
    }
    EXPECT_EQ(Action(ACT_CREATE_PLINE)->text(), QString::fromUtf8("Создать линию"));
}

TEST_F(DrawingWiringTest, ThePicketCommandsHaveAMenuOfTheirOwnAndCloseTheObjectsMenu)
{
    // The order counts: both menus below are compared with this array position by position.
    const ActionName pickets[] = {ACT_GEOBUILD_POINT_FROM_FILE_NXY, ACT_GEOBUILD_POINT_TO_FILE_NXY,
                                  ACT_GEOBUILD_POINT_RENAME};
    QMenu* geodesy = nullptr;
    // The menu is looked up by its caption without the mnemonic "&"; the removal works on a copy
    // and leaves the menu as it is.
    for (QAction* top : form->menuBar()->actions())
        if (top->menu() && top->text().remove(QLatin1Char('&')) == QString::fromUtf8("Геодезия"))
            geodesy = top->menu();
    ASSERT_TRUE(geodesy) << "a menu of the menu bar";
    // A menu could be registered without hanging on the menu bar, so the one found there must be
    // the registered one.
    EXPECT_EQ(geodesy, form->Actions().Menu(QStringLiteral("MENU_GEODESY")));
    ASSERT_EQ(geodesy->actions().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(geodesy->actions()[i], Action(pickets[i])) << pickets[i];

    // The geometry operations end with a separator and the same three, after every command
    // the later subsystems placed there; no submenu is left in it.
    const QList<QAction*> objects =
        form->Actions().Menu(QStringLiteral("MENU_GEOBUILD"))->actions();
    // Four entries are the least needed for the indexes below. With ten, the separator would be at
    // 6 and the commands at 7, 8 and 9.
    ASSERT_GE(objects.size(), 4);
    EXPECT_TRUE(objects[objects.size() - 4]->isSeparator());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(objects[objects.size() - 3 + i], Action(pickets[i])) << pickets[i];
    EXPECT_TRUE(objects.contains(Action(ACT_TEXT_EDIT)));
    for (QAction* a : objects)
        EXPECT_EQ(a->menu(), nullptr) << a->text().toStdString();
}

TEST_F(DrawingWiringTest, APolygonAndATypedRectangleOnTheMainMapAndCtrlZ)
{
    Action(ACT_CREATE_REGION)->trigger();
    EXPECT_EQ(State().ToolMode, project::ToolCode{912});
    EXPECT_TRUE(Action(ACT_CREATE_REGION)->isChecked());
    Click(2, 2);
    Click(7, 2);
    Click(7, 6);
    // The right click ends the polygon, and the tool stays active for the next one.
    Click(12, 9, Qt::RightButton);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(State().ToolMode, project::ToolCode{912});

    Action(ACT_CREATE_RECT)->trigger();
    Click(9, 2);
    project::TFormAskParams* panel = form->services().Project().AskParamsForm();
    ASSERT_TRUE(panel);
    // Set before the key is sent, because the runner stands in for the modal loop. It returns 0
    // and the rectangle is still made, so it is BSaveClick that accepts the sizes.
    form->Tools()->SetDialogRunner([](QDialog& dialog) {
        auto& p = static_cast<project::TFormAskParams&>(dialog);
        p.EditRectHeight->setText(QStringLiteral("2"));
        p.EditRectWidth->setText(QStringLiteral("3"));
        p.BSaveClick();
        return 0;
    });
    map->setFocus();
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // sendEvent returns only after the key has been handled, so the new object can be counted
    // straight away.
    QApplication::sendEvent(map, &x);
    EXPECT_EQ(Objects(), 2);
    form->grab().save(kvz::test::outputPath(QStringLiteral("app_drawing.png")));

    map->setFocus();
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(map, &z);
    // Only the rectangle goes: the polygon still selected before it stays.
    EXPECT_EQ(Objects(), 1);
}
