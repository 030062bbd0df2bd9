#include "app/main_form.h"
#include "common/ini_file.h"
#include "project/action_registry.h"
#include "styles/abris_panel.h"
#include "styles/object_panel.h"
#include "styles/property_panel.h"
#include "styles/style_controls.h"
#include "styles/style_manager.h"
#include "styles/style_panel.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/test_support.h"
#include "project/action_names.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace project::action_names;

using kvz::test::BoxRecorder;
using kvz::test::ShellTest;

namespace {

bool InMenu(QMenu* menu, const QString& action)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == action)
            return true;
    }
    return false;
}

TEST_F(ShellTest, TheStyleControllerServesThePanelsAndTheMenus)
{
    // The libraries the program starts with: one abris entry, the shipped interior objects.
    common::IniWriteString(QDir(programDir.path()).filePath(QStringLiteral("libabris.dat")),
                           QStringLiteral("STYLE"), QStringLiteral("item_0"),
                           QString::fromUtf8("Забор***1***0,1,2,***1"));
    const QString shipped =
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/library"));
    const QString library = QDir(programDir.path()).filePath(QStringLiteral("library"));
    for (const QString& category : QDir(shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(QDir(library).filePath(category));
        for (const QString& file : QDir(QDir(shipped).filePath(category)).entryList(QDir::Files))
            QFile::copy(QDir(shipped).filePath(category + QLatin1Char('/') + file),
                        QDir(library).filePath(category + QLatin1Char('/') + file));
    }
    for (const char* name : {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"})
        QFile::copy(QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/") + name),
                    QDir(programDir.path()).filePath(QString::fromLatin1(name)));
    BoxRecorder boxes;
    app::MainForm form;
    ASSERT_TRUE(form.FormCreate());
    auto* styles = dynamic_cast<styles::StyleManager*>(&form.services().Styles());
    ASSERT_NE(styles, nullptr);

    // Each panel stands on its page of the side panel.
    EXPECT_EQ(styles->Properties()->parentWidget(), form.SidePage(QStringLiteral("TabSheetProp")));
    EXPECT_EQ(styles->Styles()->parentWidget(), form.SidePage(QStringLiteral("TabSheetStyle")));
    EXPECT_EQ(styles->Abris()->parentWidget(), form.SidePage(QStringLiteral("TabSheetAbris")));
    EXPECT_EQ(styles->Objects()->parentWidget(), form.SidePage(QStringLiteral("TabSheetObject")));
    // The user finds the pages by their tab captions.
    const struct {
        const char* page;
        const char* caption;
    } tabs[] = {{"TabSheetProp", "Стиль объекта"},
                {"TabSheetStyle", "Стили"},
                {"TabSheetAbris", "Абрис"},
                {"TabSheetObject", "Интерьер"},
                {"TabSheetRoom", "Комнаты"}};
    for (const auto& t : tabs) {
        QWidget* page = form.SidePage(QString::fromLatin1(t.page));
        ASSERT_NE(page, nullptr) << t.page;
        QTabWidget* owner = nullptr;
        for (QWidget* w = page->parentWidget(); w && !owner; w = w->parentWidget())
            owner = qobject_cast<QTabWidget*>(w);
        ASSERT_NE(owner, nullptr) << t.page;
        EXPECT_EQ(owner->tabText(owner->indexOf(page)), QString::fromUtf8(t.caption)) << t.page;
    }
    EXPECT_EQ(styles->Abris()->ListViewAbris->count(), 1);
    EXPECT_EQ(styles->Objects()->TreeViewObject->topLevelItemCount(), 3);
    EXPECT_GT(styles->Properties()->PropSymbolStyle->count(), 10);
    EXPECT_GT(styles->Properties()->PropFontName->count(), 0);
    // Nothing selected: the panel says so.
    styles->ShowPropertyPanel(false, false);
    EXPECT_FALSE(styles->Properties()->BodyVisible());

    project::ActionRegistry& actions = form.Actions();
    for (ActionName name : {ACT_STYLE_EDIT, ACT_STYLE_COPY, ACT_STYLE_PASTE,
                             ACT_STYLE_SELECT, ACT_TEXT_ALIGN_INVERT, ACT_STYLE_SINGLE})
        EXPECT_TRUE(InMenu(actions.Menu(QStringLiteral("MENU_EDIT")), name.ToString()))
            << name;
    for (ActionName name : {ACT_SETT_HIDE_WALL, ACT_FLOOR_SPECCOLOR, ACT_SETT_LOCK_SYMBOL})
        EXPECT_TRUE(InMenu(actions.Menu(QStringLiteral("MENU_VIEW")), name.ToString()))
            << name;
    for (ActionName name : {ACT_RULER_SIZE, ACT_STYLE_RESET, ACT_LIB_SYMBOL})
        EXPECT_TRUE(InMenu(actions.Menu(QStringLiteral("MENU_SETT")), name.ToString()))
            << name;
    // The quick menu of texts runs these by name.
    EXPECT_NE(actions.Action(POPUP_TEXT_ROTATE90), nullptr);
    EXPECT_NE(actions.Action(POPUP_TEXT_ROTATE0), nullptr);
    EXPECT_EQ(actions.Action(ACT_STYLE_EDIT)->shortcut(),
              QKeySequence(QStringLiteral("Alt+Return")));
    EXPECT_EQ(actions.Action(ACT_SETT_HIDE_WALL)->shortcut(),
              QKeySequence(Qt::Key_F12));

    form.resize(1400, 850);
    form.show();
    if (auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControlInfo")))
        tabs->setCurrentWidget(form.SidePage(QStringLiteral("TabSheetStyle")));
    if (auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControlManager")))
        tabs->setCurrentWidget(form.SidePage(QStringLiteral("TabSheetObject")));
    styles->Objects()->TreeViewObject->expandAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.grab().save(kvz::test::outputPath(QStringLiteral("main_window_styles.png"))));
}

} // namespace
