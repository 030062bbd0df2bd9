/*
 * Starts real main windows on library files copied into temporary folders, then checks what the
 * style services show, offer in the menus and write back. One test puts the files into the
 * fixture's program folder and looks at the panels, tab captions, menus and shortcuts of a single
 * window. The other keeps shipped and user folders apart, edits each library through its own
 * command in a first window, then opens a second window to see what was kept. Both fill the
 * folders before FormCreate, because the checks follow straight after it. Environment variables
 * and dialog interceptors are shared by the whole process, so they are set before the windows
 * open.
 */
#include "app/main_form.h"
#include "common/file_dialogs.h"
#include "common/ini_file.h"
#include "engine/resource_library.h"
#include "project/action_registry.h"
#include "styles/abris_panel.h"
#include "styles/library_manager.h"
#include "styles/object_panel.h"
#include "styles/property_panel.h"
#include "styles/style_controls.h"
#include "styles/style_manager.h"
#include "styles/style_panel.h"
#include "tests/app/shell_fixture.h"
#include "tests/common/scoped_env.h"
#include "tests/support/test_support.h"
#include "project/action_names.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace project::action_names;

using kvz::test::BoxRecorder;
using kvz::test::ShellTest;

namespace {

// Matches by object name, so an action is found only if its objectName is the command's name. It
// looks at the menu's direct entries and does not go down into submenus. The menu must exist.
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
        // QFile::copy does not create missing folders, so each category folder is made before its
        // files are copied.
        QDir().mkpath(QDir(library).filePath(category));
        for (const QString& file : QDir(QDir(shipped).filePath(category)).entryList(QDir::Files))
            QFile::copy(QDir(shipped).filePath(category + QLatin1Char('/') + file),
                        QDir(library).filePath(category + QLatin1Char('/') + file));
    }
    for (const char* name : {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"})
        QFile::copy(QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/") + name),
                    QDir(programDir.path()).filePath(QString::fromLatin1(name)));
    // Declared before the form, so it is in place while FormCreate runs and is destroyed after the
    // window.
    BoxRecorder boxes;
    app::MainForm form;
    ASSERT_TRUE(form.FormCreate());
    // A pointer cast gives null where the service is of another type, which lets the next line
    // stop the test before the panels are used.
    auto* styles = dynamic_cast<styles::StyleManager*>(&form.services().Styles());
    ASSERT_NE(styles, nullptr);

    // Each panel stands on its page of the side panel.
    EXPECT_EQ(styles->Properties()->parentWidget(), form.SidePage(QStringLiteral("TabSheetProp")));
    // The direct parent is compared, so a panel placed inside a further container on the right
    // page would fail too.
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
        // QTabWidget keeps its pages in an inner stacked widget, so a page's direct parent is not
        // the tab widget. The loop climbs until it meets the nearest one.
        QTabWidget* owner = nullptr;
        for (QWidget* w = page->parentWidget(); w && !owner; w = w->parentWidget())
            owner = qobject_cast<QTabWidget*>(w);
        ASSERT_NE(owner, nullptr) << t.page;
        // indexOf gives -1 for a page this tab widget does not hold, and the text of tab -1 is
        // empty, so a page in the wrong place fails here as well as a wrong caption.
        EXPECT_EQ(owner->tabText(owner->indexOf(page)), QString::fromUtf8(t.caption)) << t.page;
    }
    // The one row is item_0, written to libabris.dat before the start.
    EXPECT_EQ(styles->Abris()->ListViewAbris->count(), 1);
    EXPECT_EQ(styles->Objects()->TreeViewObject->topLevelItemCount(), 3);
    EXPECT_GT(styles->Properties()->PropSymbolStyle->count(), 10);
    // The fonts installed differ from machine to machine, so the list only has to be filled.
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
    // The tabs are switched only for the picture, so a tab widget that is not found is passed over
    // and does not fail the test.
    if (auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControlInfo")))
        tabs->setCurrentWidget(form.SidePage(QStringLiteral("TabSheetStyle")));
    if (auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControlManager")))
        tabs->setCurrentWidget(form.SidePage(QStringLiteral("TabSheetObject")));
    styles->Objects()->TreeViewObject->expandAll();
    // Lets the pending show and layout events run, so that the picture has the pages just chosen
    // and the expanded tree.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.grab().save(kvz::test::outputPath(QStringLiteral("main_window_styles.png"))));
}

// A file that cannot be opened gives the same empty array as an empty file. The copies read below
// are therefore asserted to have succeeded first.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An installed program run by a user who may write neither its folder nor its share folder
// (here the program folder is not there at all, which nobody can write): the libraries come
// from the share folder, the first change of each goes to the user's own copy, which the next
// start reads, and the shipped files stay as they were.
TEST_F(ShellTest, AnInstalledProgramKeepsLibraryChangesInTheUsersCopies)
{
    // Declared first, so the folder is removed last, after both windows are gone.
    QTemporaryDir root;
    // The share folder sits beside the program folder: prefix/share/quonkvzru next to prefix/bin.
    // This test sets variables for the program and configuration folders only, so the share folder
    // has to be found from its place.
    const QString share = root.filePath(QStringLiteral("prefix/share/quonkvzru"));
    const QString user = root.filePath(QStringLiteral("config/quonkvzru"));
    const QString resources = QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources"));
    ASSERT_TRUE(QDir().mkpath(share));
    const char* const files[] = {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"};
    for (const char* name : files)
        ASSERT_TRUE(QFile::copy(QDir(resources).filePath(QString::fromLatin1(name)),
                                QDir(share).filePath(QString::fromLatin1(name))));
    const QString shippedObjects = QDir(share).filePath(QStringLiteral("library"));
    for (const QString& category : QDir(QDir(resources).filePath(QStringLiteral("library")))
                                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir from(QDir(resources).filePath(QStringLiteral("library/") + category));
        ASSERT_TRUE(QDir().mkpath(QDir(shippedObjects).filePath(category)));
        for (const QString& file : from.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(file),
                                    QDir(shippedObjects).filePath(category + '/' + file)));
    }
    // The bytes are taken before any window opens, as the measure for the comparison after the
    // second start.
    QHash<QString, QByteArray> shipped;
    for (const char* name : files)
        shipped[QString::fromLatin1(name)] =
            FileBytes(QDir(share).filePath(QString::fromLatin1(name)));
    const kvz::test::ScopedEnv program("QUONKVZRU_PROGRAM_DIR",
                                       root.filePath(QStringLiteral("prefix/bin")).toUtf8());
    const kvz::test::ScopedEnv config("XDG_CONFIG_HOME",
                                      root.filePath(QStringLiteral("config")).toUtf8());
    // Called once both variables are set and before the first window, so that nothing taken from
    // the environment is left over from other folders.
    common::InitGlobalVar();
    QStringList boxes;
    QString extra;
    // Answers message boxes and file dialogs for as long as it lives. The lambdas hold references
    // to boxes and extra, which are declared earlier and so outlive it. The destructor clears both
    // interceptors even when an ASSERT leaves the test early; otherwise later tests would call
    // lambdas that refer to dead strings.
    struct Answers {
        Answers(QStringList& boxes, QString& extra)
        {
            common::SetMessageInterceptor([&boxes](const common::MessageRequest& r) {
                boxes << r.text;
                // Agrees to whatever is asked: a box with Yes among its buttons gets mrYes, and
                // one without it gets mrOk.
                return (r.buttons & common::mbYes) ? int(common::mrYes) : int(common::mrOk);
            });
            // Reads extra at the moment of the call, so one interceptor serves every case with the
            // path that case has just set.
            common::SetFileDialogInterceptor(
                [&extra](const common::FileDialogRequest&) { return extra; });
        }
        ~Answers()
        {
            common::SetMessageInterceptor({});
            common::SetFileDialogInterceptor({});
        }
    } answers(boxes, extra);

    // Each case removes a code and adds one from a small library text. The removed code has to be
    // in the shipped file, or its absence later would prove nothing, and addedCode has to equal
    // the number after ENTRY in the text, such as 90001.
    const struct {
        ActionName action;
        const char* file;
        int removed;
        const char* added;
        int addedCode;
    } cases[] = {
        {ACT_LIB_SYMBOL, "defaultsymlib.sym", 100030,
         "KVZLIB SYMBOLS 1\nENTRY 90001 Новый знак\n  CIRCLE 0 0 30\nEND\n", 90001},
        {ACT_LIB_LINE, "defaultlinelib.lsl", 8,
         "KVZLIB LINES 1\nENTRY 90002 Новая линия\n  PEN 0 1 2 1\nEND\n", 90002},
        {ACT_LIB_REGION, "defaultrgnlib.bru", 953022,
         "KVZLIB FILLS 1\nENTRY 90003 Новая штриховка\n  TILE 2 2\n  LINE 0 0 2 0\nEND\n", 90003},
    };
    // The file of the library a command manages, and whether it holds a code.
    const auto fileOf = [](const engine::Resources* r, ActionName action) {
        return action == ACT_LIB_SYMBOL ? r->SymbolLibrary().FilePath()
               : action == ACT_LIB_LINE ? r->LineLibrary().FilePath()
                                        : r->FillLibrary().FilePath();
    };
    const auto holds = [](const engine::Resources* r, ActionName action, int code) {
        return action == ACT_LIB_SYMBOL ? r->SymbolLibrary().Contains(code)
               : action == ACT_LIB_LINE ? r->LineLibrary().Contains(code)
                                        : r->FillLibrary().Contains(code);
    };
    {
        // The block ends the first window's life before the second one starts, so the two never
        // work on the libraries at the same time.
        app::MainForm form;
        ASSERT_TRUE(form.FormCreate());
        auto* styles = dynamic_cast<styles::StyleManager*>(&form.services().Styles());
        ASSERT_NE(styles, nullptr);
        ASSERT_NE(form.Resources(), nullptr);
        // Stands in for the user's choice of entries to add. Each added file holds a single entry
        // and CodeAt counts from one, so CodeAt(1) picks it: 90001 from the symbol file.
        styles->LibraryEntryChooser = [](const engine::Resources& from, int kind) {
            return std::vector<int>{kind == 0   ? from.SymbolLibrary().CodeAt(1)
                                    : kind == 1 ? from.LineLibrary().CodeAt(1)
                                                : from.FillLibrary().CodeAt(1)};
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            // Libraries move one at a time: after the symbols have gone to the user's folder, the
            // lines must still come from the share folder until their own turn.
            EXPECT_EQ(fileOf(form.Resources(), c.action),
                      QDir(share).filePath(QString::fromLatin1(c.file)));
            extra = root.filePath(QStringLiteral("extra_") + QString::fromLatin1(c.file));
            QFile f(extra);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.added);
            // Closing writes the text out to disk before AddFromFile reads it.
            f.close();
            // Works the dialog from code in place of showing it. The cast holds because the three
            // commands here all open the library manager.
            styles->SetDialogRunner([&](QDialog& d) {
                auto& m = static_cast<styles::TFormLibraryManager&>(d);
                // The whole text must match, so 8 does not find 18 or 80. With no match, value(0)
                // gives a null item.
                m.Table()->setCurrentItem(
                    m.Table()->findItems(QString::number(c.removed), Qt::MatchExactly).value(0));
                m.RemoveSelected();
                m.AddFromFile();
                return 0;
            });
            // Keeps only the messages of this one command for the check after it.
            boxes.clear();
            form.Actions().Execute(c.action);
            for (const QString& box : boxes)
                EXPECT_FALSE(box.contains(QString::fromUtf8("только для чтения")))
                    << box.toStdString();
            // The open window must already use the user's file, without a restart.
            EXPECT_EQ(fileOf(form.Resources(), c.action),
                      QDir(user).filePath(QString::fromLatin1(c.file)));
        }
        // An interior object taken out of the shipped library.
        ASSERT_TRUE(styles->Objects()->SelectObject(QString::fromUtf8("Мебель"),
                                                    QString::fromUtf8("Шкаф")));
        // Deletes the object selected just above, so the selection is asserted first. A
        // confirmation, if one comes, is answered by the interceptor.
        styles->BLibObjDelClick();
        EXPECT_EQ(form.State().LibraryRoot, QDir(user).filePath(QStringLiteral("library")));
    }

    // The next start.
    app::MainForm form;
    ASSERT_TRUE(form.FormCreate());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(fileOf(form.Resources(), c.action),
                  QDir(user).filePath(QString::fromLatin1(c.file)));
        EXPECT_FALSE(holds(form.Resources(), c.action, c.removed));
        EXPECT_TRUE(holds(form.Resources(), c.action, c.addedCode));
        EXPECT_EQ(FileBytes(QDir(share).filePath(QString::fromLatin1(c.file))),
                  shipped[QString::fromLatin1(c.file)]);
    }
    const QStringList furniture =
        QDir(QDir(form.State().LibraryRoot).filePath(QString::fromUtf8("Мебель")))
            .entryList({QStringLiteral("*.gml")});
    // Without this check, an empty or missing folder would also pass the next one. It shows that
    // the rest of the furniture came along to the user's library.
    EXPECT_FALSE(furniture.isEmpty());
    EXPECT_FALSE(furniture.contains(QString::fromUtf8("Шкаф.gml")));
    EXPECT_TRUE(
        QFileInfo::exists(QDir(shippedObjects).filePath(QString::fromUtf8("Мебель/Шкаф.gml"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("prefix/bin"))));
}

} // namespace
