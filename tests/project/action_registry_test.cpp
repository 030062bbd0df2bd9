/*
 * Adds commands to a registry by name, places them in menus and on tool bars by name, and reads
 * the outcome from the Qt objects themselves. Each test has its own window and registry, so names
 * can recur between tests. A command has to be added, and its menu or tool bar registered, before
 * it can be placed; otherwise the placing returns false. Asking for an unknown command also gives
 * a warning, which the tests collect in a scope of its own around the calls.
 */
#include "project/action_names.h"
#include "project/action_registry.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace project::action_names;

using project::ActionEntry;
using project::ActionName;
using project::ActionRegistry;

namespace {

// Commands of the tests' own, which no controller makes.
constexpr ActionName kA{"ACT_A"};
constexpr ActionName kB{"ACT_B"};
constexpr ActionName kT{"ACT_T"};
constexpr ActionName kEnd{"ACT_END"};
// Never added to a registry in these tests, so that every lookup of it has to fail.
constexpr ActionName kNone{"ACT_NONE"};

} // namespace

TEST(ActionRegistry, ActionsByNameRunAfterTheExecuteEvent)
{
    QMainWindow window;
    // Declared after the window, whose address it gets, and so destroyed before it.
    ActionRegistry registry(&window);
    // The signal and the command write to the same list, which makes their order visible.
    QStringList log;
    QObject::connect(&registry, &ActionRegistry::BeforeExecute,
                     [&](QAction* a) { log << QStringLiteral("before ") + a->objectName(); });
    QAction* a = registry.Add({.name = kA, .caption = QStringLiteral("A")},
                              [&] { log << QStringLiteral("run A"); });
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(registry.Action(kA), a);
    // No tool tip was given, so the caption serves as one.
    EXPECT_EQ(a->toolTip(), QStringLiteral("A"));
    // Qt needs an action to belong to a widget for its shortcut to work, even when no menu or tool
    // bar shows it.
    EXPECT_TRUE(window.actions().contains(a));
    a->trigger();
    EXPECT_EQ(log, QStringList({QStringLiteral("before ACT_A"), QStringLiteral("run A")}));

    // A taken name makes nothing.
    EXPECT_EQ(registry.Add({.name = kA}, {}), nullptr);
    {
        // An unknown command finds nothing and is warned of.
        kvz::test::UnknownActionWarnings warned;
        EXPECT_EQ(registry.Action(kNone), nullptr);
        EXPECT_FALSE(registry.Execute(kNone));
        // Two entries, one from Action and one from Execute.
        EXPECT_EQ(warned.names,
                  QStringList({QStringLiteral("ACT_NONE"), QStringLiteral("ACT_NONE")}));
    }
    EXPECT_FALSE(registry.Has(kNone));
}

TEST(ActionRegistry, CheckableActionsToggleBeforeTheirCommand)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    std::vector<bool> seen;
    // Declared apart from Add because the command reads it through a reference. It is null until
    // Add returns, so the command must not run while it is being added, not even with a checked
    // start.
    QAction* a = nullptr;
    a = registry.Add({.name = kT, .checkable = true, .checked = true},
                     [&] { seen.push_back(a->isChecked()); });
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(registry.Execute(kT));
    EXPECT_TRUE(registry.Execute(kT));
    // The action starts checked, so the first run turns it off and sees false, and the second
    // turns it on and sees true. A command that ran before the toggle would see true, then false.
    EXPECT_EQ(seen, std::vector<bool>({false, true}));
    a->setEnabled(false);
    // A disabled command is known but doesn't run: Execute says false, and the list below stays at
    // two entries.
    EXPECT_FALSE(registry.Execute(kT));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ActionRegistry, GroupedActionsAreExclusive)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    QAction* select = registry.Add({.name = ACT_TOOL_SELECT,
                                    .checkable = true,
                                    .checked = true,
                                    .group = QStringLiteral("tools")},
                                   {});
    QAction* pan = registry.Add(
        {.name = ACT_TOOL_PAN, .checkable = true, .group = QStringLiteral("tools")}, {});
    // Only the second action is triggered; the first loses its check because both carry the same
    // group name.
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
    // A child widget counts as visible only while its window is shown. Without this the checks for
    // a hidden bar would pass for the wrong reason, and the later one for a visible bar would
    // fail.
    window.show();
    EXPECT_FALSE(file->menuAction()->isVisible());
    EXPECT_FALSE(bar->isVisible());

    registry.Add({.name = ACT_FILE_SAVE, .caption = QStringLiteral("Save")}, {});
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_FILE"), ACT_FILE_SAVE));
    // The separator goes through the same call as a command and is the second of the two actions
    // counted below.
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_FILE"), project::kMenuSeparator));
    EXPECT_TRUE(registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), ACT_FILE_SAVE));
    EXPECT_TRUE(file->menuAction()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(file->actions().size(), 2);
    EXPECT_EQ(registry.Menu(QStringLiteral("MENU_FILE")), file);
    EXPECT_EQ(registry.ToolBar(QStringLiteral("TOOLBAR_FILE")), bar);

    // Here the command exists and the menu doesn't.
    EXPECT_FALSE(registry.PlaceInMenu(QStringLiteral("MENU_NONE"), ACT_FILE_SAVE));
    {
        kvz::test::UnknownActionWarnings warned;
        EXPECT_FALSE(registry.PlaceInMenu(QStringLiteral("MENU_FILE"), kNone));
        EXPECT_EQ(warned.names, QStringList({QStringLiteral("ACT_NONE")}));
    }

    // A tool bar the user closed stays closed while commands come.
    bar->hide();
    registry.Add({.name = ACT_FILE_OPEN}, {});
    // A bar shown at every placing would come back here against the user's wish.
    registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), ACT_FILE_OPEN);
    EXPECT_FALSE(bar->isVisible());
}

TEST(ActionRegistry, AMenusClosingBlockStaysItsEnd)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Objects"));
    registry.AddMenu(QStringLiteral("MENU_OBJECTS"), menu);
    for (ActionName name : {kA, kB, kEnd})
        registry.Add({.name = name}, {});
    // Reads the menu from top to bottom, with "-" for a separator, so that one comparison covers
    // both contents and order.
    const auto names = [menu] {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out;
    };
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_OBJECTS"), kA));
    EXPECT_TRUE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_OBJECTS"), project::kMenuSeparator));
    EXPECT_TRUE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_OBJECTS"), kEnd));
    // Placed later, yet before the closing block.
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_OBJECTS"), project::kMenuSeparator));
    EXPECT_TRUE(registry.PlaceInMenu(QStringLiteral("MENU_OBJECTS"), kB));
    // The closing block is "-", ACT_END. The later separator and ACT_B each go just in front of
    // it, in the order they were placed, which turns A - END into A - B - END.
    EXPECT_EQ(names(),
              QStringList({QStringLiteral("ACT_A"), QStringLiteral("-"), QStringLiteral("ACT_B"),
                           QStringLiteral("-"), QStringLiteral("ACT_END")}));
    EXPECT_FALSE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_NONE"), kA));
    {
        kvz::test::UnknownActionWarnings warned;
        EXPECT_FALSE(registry.PlaceAtMenuEnd(QStringLiteral("MENU_OBJECTS"), kNone));
        EXPECT_EQ(warned.names, QStringList({QStringLiteral("ACT_NONE")}));
    }
}

TEST(ActionRegistry, ACommandWithoutAPictureGetsABadgeOnlyOnTheToolBar)
{
    QMainWindow window;
    ActionRegistry registry(&window);
    registry.AddToolBar(QStringLiteral("TOOLBAR_WALL"), window.addToolBar(QStringLiteral("Bar")));
    QPixmap own(16, 16);
    own.fill(Qt::red);
    // Has neither an icon of its own nor a caption in place of one, so the registry has to make
    // the picture.
    registry.Add({.name = kA, .caption = QString::fromUtf8("Стена")}, {});
    registry.Add({.name = kB, .caption = QStringLiteral("Own"), .icon = QIcon(own)}, {});
    registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), kA);
    registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), kB);
    QAction* a = registry.Action(kA);
    QAction* b = registry.Action(kB);
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_FALSE(a->isIconVisibleInMenu()) << "menus keep their plain captions";
    EXPECT_EQ(a->toolTip(), QString::fromUtf8("Стена"));
    // Checked after the placing, which is where a badge could have replaced the icon.
    EXPECT_EQ(b->icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb())
        << "a command's own picture stays";
    EXPECT_TRUE(b->isIconVisibleInMenu());
}
