#include "project/action_registry.h"
#include "tests/support/qt_printers.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include <gtest/gtest.h>

using project::ActionRegistry;
using project::ActionEntry;

TEST(ActionRegistry, ActionsByNameRunAfterTheExecuteEvent)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    QStringList log;
    QObject::connect(&registry, &ActionRegistry::BeforeExecute,
                     [&](QAction* a) { log << QStringLiteral("before ") + a->objectName(); });
    QAction* a = registry.Add({.name = QStringLiteral("ACT_A"), .caption = QStringLiteral("A")},
                              [&] { log << QStringLiteral("run A"); });
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(registry.Action(QStringLiteral("ACT_A")), a);
    EXPECT_EQ(a->toolTip(), QStringLiteral("A"));
    EXPECT_TRUE(window.actions().contains(a));
    a->trigger();
    EXPECT_EQ(log, QStringList({QStringLiteral("before ACT_A"), QStringLiteral("run A")}));

    // A taken or empty name makes nothing.
    EXPECT_EQ(registry.Add({.name = QStringLiteral("ACT_A")}, {}), nullptr);
    EXPECT_EQ(registry.Add({}, {}), nullptr);
    EXPECT_EQ(registry.Action(QStringLiteral("ACT_NONE")), nullptr);
    EXPECT_FALSE(registry.Execute(QStringLiteral("ACT_NONE")));
}

TEST(ActionRegistry, CheckableActionsToggleBeforeTheirCommand)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    std::vector<bool> seen;
    QAction* a = nullptr;
    a = registry.Add({.name = QStringLiteral("ACT_T"), .checkable = true, .checked = true},
                     [&] { seen.push_back(a->isChecked()); });
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(registry.Execute(QStringLiteral("ACT_T")));
    EXPECT_TRUE(registry.Execute(QStringLiteral("ACT_T")));
    EXPECT_EQ(seen, std::vector<bool>({false, true}));
    a->setEnabled(false);
    EXPECT_FALSE(registry.Execute(QStringLiteral("ACT_T")));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ActionRegistry, GroupedActionsAreExclusive)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    QAction* select = registry.Add({.name = QStringLiteral("ACT_TOOL_SELECT"),
                                    .checkable = true,
                                    .checked = true,
                                    .group = QStringLiteral("tools")},
                                   {});
    QAction* pan = registry.Add({.name = QStringLiteral("ACT_TOOL_PAN"),
                                 .checkable = true,
                                 .group = QStringLiteral("tools")},
                                {});
    pan->trigger();
    EXPECT_TRUE(pan->isChecked());
    EXPECT_FALSE(select->isChecked());
}

TEST(ActionRegistry, MenusAndToolBarsByNameShowOnlyWithCommands)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    QToolBar* bar = window.addToolBar(QStringLiteral("Bar"));
    registry.AddMenu(QStringLiteral("MENU_FILE"), file);
    registry.AddToolBar(QStringLiteral("TOOLBAR_FILE"), bar);
    window.show();
    EXPECT_FALSE(file->menuAction()->isVisible());
    EXPECT_FALSE(bar->isVisible());

    registry.Add({.name = QStringLiteral("ACT_FILE_SAVE"), .caption = QStringLiteral("Save")}, {});
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_FILE"), QStringLiteral("ACT_FILE_SAVE")));
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_FILE"), QStringLiteral("-")));
    EXPECT_TRUE(
        registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), QStringLiteral("ACT_FILE_SAVE")));
    EXPECT_TRUE(file->menuAction()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(file->actions().size(), 2);
    EXPECT_EQ(registry.Menu(QStringLiteral("MENU_FILE")), file);
    EXPECT_EQ(registry.ToolBar(QStringLiteral("TOOLBAR_FILE")), bar);

    EXPECT_FALSE(
        registry.PlaceInMenu(QStringLiteral("MENU_NONE"), QStringLiteral("ACT_FILE_SAVE")));
    EXPECT_FALSE(registry.PlaceInMenu(QStringLiteral("MENU_FILE"), QStringLiteral("ACT_NONE")));

    // A tool bar the user closed stays closed while commands come.
    bar->hide();
    registry.Add({.name = QStringLiteral("ACT_FILE_OPEN")}, {});
    registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), QStringLiteral("ACT_FILE_OPEN"));
    EXPECT_FALSE(bar->isVisible());
}

TEST(ActionRegistry, AMenusClosingBlockStaysItsEnd)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Objects"));
    registry.AddMenu(QStringLiteral("MENU_OBJECTS"), menu);
    for (const char* name : {"ACT_A", "ACT_B", "ACT_END"})
        registry.Add({.name = QString::fromLatin1(name)}, {});
    const auto names = [menu] {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out;
    };
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_OBJECTS"), QStringLiteral("ACT_A")));
    EXPECT_TRUE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_OBJECTS"), QStringLiteral("-")));
    EXPECT_TRUE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_OBJECTS"), QStringLiteral("ACT_END")));
    // Placed later, yet before the closing block.
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_OBJECTS"), QStringLiteral("-")));
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_OBJECTS"), QStringLiteral("ACT_B")));
    EXPECT_EQ(names(),
              QStringList({QStringLiteral("ACT_A"), QStringLiteral("-"), QStringLiteral("ACT_B"),
                           QStringLiteral("-"), QStringLiteral("ACT_END")}));
    EXPECT_FALSE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_NONE"), QStringLiteral("ACT_A")));
    EXPECT_FALSE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_OBJECTS"), QStringLiteral("ACT_NO")));
}

TEST(ActionRegistry, ACommandWithoutAPictureGetsABadgeOnlyOnTheToolBar)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    registry.AddToolBar(QStringLiteral("TOOLBAR_WALL"), window.addToolBar(QStringLiteral("Bar")));
    QPixmap own(16, 16);
    own.fill(Qt::red);
    registry.Add({.name = QStringLiteral("ACT_A"), .caption = QString::fromUtf8("Стена")}, {});
    registry.Add(
        {.name = QStringLiteral("ACT_B"), .caption = QStringLiteral("Own"), .icon = QIcon(own)},
        {});
    registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), QStringLiteral("ACT_A"));
    registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), QStringLiteral("ACT_B"));
    QAction* a = registry.Action(QStringLiteral("ACT_A"));
    QAction* b = registry.Action(QStringLiteral("ACT_B"));
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_FALSE(a->isIconVisibleInMenu()) << "menus keep their plain captions";
    EXPECT_EQ(a->toolTip(), QString::fromUtf8("Стена"));
    EXPECT_EQ(b->icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb())
        << "a command's own picture stays";
    EXPECT_TRUE(b->isIconVisibleInMenu());
}
