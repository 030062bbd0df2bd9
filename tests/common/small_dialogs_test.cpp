/*
 * Runs the small windows and widgets without a person at the screen: the text viewer, the folder
 * chooser, the effect label and the about box, plus two path helpers. Message boxes and failed
 * desktop launches are caught by recorders that install a callback when built and take it out when
 * destroyed, so their scope decides which calls they see. Blocking dialogs are answered by a
 * ModalAnswer, which has to exist before the call that shows the window. The remembered folder
 * outlives a chooser, so the tests that set it clear it before they end.
 */
#include "common/messages.h"
#include "common/shell_routines.h"
#include "common/small_dialogs.h"
#include "common/yu_label.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"
#include "tests/support/url_stand_in.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace common;

namespace {

// Answers each message box with mrOk and keeps the request, so no box waits for a click. The
// callback holds a pointer to this object, so the recorder has to stay in place while installed.
// Its destructor installs an empty callback rather than restoring an earlier one, so two recorders
// must not overlap.
class BoxRecorder {
public:
    BoxRecorder()
    {
        SetMessageInterceptor([this](const MessageRequest& r) {
            requests.push_back(r);
            return mrOk;
        });
    }
    ~BoxRecorder() { SetMessageInterceptor({}); }
    std::vector<MessageRequest> requests;
};

// What the desktop could not open, as the "Запуск" box says it.
class ShellReports {
public:
    ShellReports()
    {
        // Caption and text are joined into one string, so a test compares a whole report at once,
        // as "caption: text".
        SetShellErrorReporter([this](QWidget*, const QString& caption, const QString& text) {
            reports << caption + QStringLiteral(": ") + text;
        });
    }
    ~ShellReports() { SetShellErrorReporter(nullptr); }
    QStringList reports;
};

// Sends a left-button release alone, with no press before it, so it works for widgets that react
// to the release. sendEvent delivers at once, which lets the caller check the outcome on the next
// line. The point (2, 2) lies just inside the widget's corner.
void Click(QWidget* w)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Finds an action by object name, not by its visible text, so wording can change without breaking
// the lookup. Submenus are not searched. An unknown name gives null, which callers must check
// before use if the item may be absent.
QAction* Item(QMenu* menu, const char* name)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

} // namespace

TEST(TextDialog, LinesFontAndNoSaving)
{
    TFormDlgEditFile w;
    w.LoadText(QStringLiteral("Caption"), QStringLiteral("one\rtwo\r\rfour\r"), false, true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Caption"));
    // Split at carriage returns, without an empty last line.
    EXPECT_EQ(w.RichEdit1()->document()->blockCount(), 4);
    // The text splits into "one", "two", "" and "four". The doubled return keeps an empty block at
    // index 2, while the final return adds no fifth block.
    EXPECT_EQ(w.RichEdit1()->document()->findBlockByNumber(2).text(), QString());
    EXPECT_EQ(w.RichEdit1()->document()->findBlockByNumber(3).text(), QStringLiteral("four"));
    EXPECT_EQ(w.RichEdit1()->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(w.RichEdit1()->font().pointSize(), 8);
    EXPECT_TRUE(w.BSave()->isHidden());
    EXPECT_EQ(w.RichEdit1()->lineWrapMode(), QPlainTextEdit::NoWrap);

    TFormDlgEditFile big;
    // Both flags are the reverse of the first call, so the font and the wrap mode are checked for
    // these two combinations and not flag by flag.
    big.LoadText(QStringLiteral("c"), QStringLiteral("text"), true, false);
    EXPECT_EQ(big.RichEdit1()->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(big.RichEdit1()->font().pointSize(), 11);
    EXPECT_EQ(big.RichEdit1()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST(TextDialog, PopupItemsFollowTextSelectionAndReadOnly)
{
    TFormDlgEditFile w;
    QMenu* menu = w.PopupMenu();
    w.LoadText(QStringLiteral("c"), QString(), false, true);
    // Item states are compared after an explicit refresh, so each change of text, selection or
    // read-only state below is followed by this call. With no text there is nothing to select, cut
    // or copy, yet Paste stays available.
    w.UpdatePopupItems();
    EXPECT_FALSE(Item(menu, "POPUP_INFO_SELECTALL")->isEnabled());
    EXPECT_FALSE(Item(menu, "POPUP_INFO_CUT")->isEnabled());
    EXPECT_FALSE(Item(menu, "POPUP_INFO_COPY")->isEnabled());
    EXPECT_TRUE(Item(menu, "POPUP_INFO_PASTE")->isEnabled());

    w.LoadText(QStringLiteral("c"), QStringLiteral("some text"), false, true);
    w.RichEdit1()->selectAll();
    w.UpdatePopupItems();
    EXPECT_TRUE(Item(menu, "POPUP_INFO_SELECTALL")->isEnabled());
    EXPECT_TRUE(Item(menu, "POPUP_INFO_CUT")->isEnabled());
    EXPECT_TRUE(Item(menu, "POPUP_INFO_COPY")->isEnabled());

    // The selection made above is still there, so Cut goes off because of the read-only state
    // alone. Copy leaves the text unchanged and therefore stays on.
    w.RichEdit1()->setReadOnly(true);
    w.UpdatePopupItems();
    for (const char* name :
         {"POPUP_INFO_UNDO", "POPUP_INFO_CUT", "POPUP_INFO_PASTE", "POPUP_INFO_DEL"})
        EXPECT_FALSE(Item(menu, name)->isEnabled()) << name;
    EXPECT_TRUE(Item(menu, "POPUP_INFO_COPY")->isEnabled());

    // Delete acts as the Delete key on the selection.
    w.RichEdit1()->setReadOnly(false);
    w.RichEdit1()->selectAll();
    // The delete item was switched off under read-only, so the states are refreshed before it is
    // triggered.
    w.UpdatePopupItems();
    Item(menu, "POPUP_INFO_DEL")->trigger();
    EXPECT_TRUE(w.RichEdit1()->document()->isEmpty());
}

TEST(TextDialog, EscapeClosesIt)
{
    // Installed first because ShowTextDialog does not return until the window closes. The handler
    // receives the shown window and ends it through its cancel button. A failed ASSERT_NE in here
    // leaves the lambda, not the test.
    const kvz::test::ModalAnswer answer([](QWidget* shown) {
        auto* w = qobject_cast<TFormDlgEditFile*>(shown);
        ASSERT_NE(w, nullptr);
        w->BCancel()->click();
    });
    ShowTextDialog(QStringLiteral("c"), QStringLiteral("a"), false, true);
}

TEST(FolderChooser, StartFolderRule)
{
    QTemporaryDir a;
    QTemporaryDir b;
    // This path is never created, so it stands for a folder that has since disappeared.
    const QString missing = a.path() + QStringLiteral("/missing");
    // The second argument wins when that folder exists, otherwise the first is tried, and if
    // neither exists the result is empty. The last case shows that the first argument is tested
    // for existence too.
    EXPECT_EQ(ChooserStartFolder(QString(), missing), QString());
    EXPECT_EQ(ChooserStartFolder(b.path(), missing), b.path());
    EXPECT_EQ(ChooserStartFolder(b.path(), a.path()), a.path());
    EXPECT_EQ(ChooserStartFolder(missing, QString()), QString());
}

TEST(FolderChooser, SelectsCreatesAndRemembers)
{
    BoxRecorder boxes;
    QTemporaryDir root;
    TFormOpenDir chooser;
    // A non-empty hint makes the information panel visible. The empty hint in the next test hides
    // it.
    chooser.SetStart(root.path(), QString::fromUtf8("Выберите папку проекта"));
    EXPECT_EQ(chooser.SelectedFolder(), root.path());
    EXPECT_FALSE(chooser.PanelInfo()->isHidden());
    EXPECT_EQ(chooser.LabelInfo()->text(), QString::fromUtf8("Выберите папку проекта"));

    // Creating a folder also selects it, and the path field follows the selection. The chooser
    // therefore stands in the new folder for the rest of the test.
    EXPECT_TRUE(chooser.CreateFolder(QString::fromUtf8("Новая")));
    EXPECT_TRUE(QDir(root.path() + QString::fromUtf8("/Новая")).exists());
    EXPECT_EQ(chooser.SelectedFolder(), root.path() + QString::fromUtf8("/Новая"));
    EXPECT_TRUE(chooser.BOk()->isEnabled());
    EXPECT_EQ(chooser.EditPath()->text(), chooser.SelectedFolder());

    // A name that is not one folder, or that exists, is refused with the error box.
    EXPECT_FALSE(chooser.CreateFolder(QStringLiteral("a/b")));
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].caption, QString::fromUtf8("Создание папки"));
    EXPECT_EQ(boxes.requests[0].text, QString::fromUtf8("Ошибка создания директории: \"a/b\""));

    // Closing stores the selection as the last chosen folder even when the dialog is rejected.
    chooser.done(QDialog::Rejected);
    EXPECT_EQ(LastChosenFolder(), root.path() + QString::fromUtf8("/Новая"));
    // The accessor returns a reference to shared state. Left as it is, it would point a later
    // chooser at a temporary folder that is removed when this test ends.
    LastChosenFolder().clear();
}

TEST(FolderChooser, SelectDirectoryStartsAtTheLastChoice)
{
    QTemporaryDir root;
    LastChosenFolder() = root.path();
    // The requested folder does not exist, so the chooser has to fall back to the remembered one,
    // root.path().
    QString folder = root.path() + QStringLiteral("/not-there");
    {
        // Each answer lives in its own block, so the first is gone before the next one is
        // installed.
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            auto* chooser = qobject_cast<TFormOpenDir*>(w);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->SelectedFolder(), root.path());
            EXPECT_TRUE(chooser->PanelInfo()->isHidden());
            chooser->BOk()->click();
        });
        EXPECT_TRUE(SelectDirectory(folder, QString()));
    }
    EXPECT_EQ(folder, root.path());

    QString unchanged = QStringLiteral("/x");
    {
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* chooser = qobject_cast<TFormOpenDir*>(w);
            ASSERT_NE(chooser, nullptr);
            chooser->reject();
        });
        // Rejecting returns false and leaves the caller's string alone, here "/x", although that
        // variable is also the output.
        EXPECT_FALSE(SelectDirectory(unchanged, QStringLiteral("hint")));
    }
    EXPECT_EQ(unchanged, QStringLiteral("/x"));
    LastChosenFolder().clear();
}

TEST(YuLabel, EffectsAndRefusedShadowWidth)
{
    TYuLabel label;
    EXPECT_EQ(label.size(), QSize(50, 17));
    label.SetShadowWidth(3);
    // A refused width leaves the earlier value in force: 3 is taken, 12 is not, and the getter
    // still gives 3.
    label.SetShadowWidth(12);
    EXPECT_EQ(label.ShadowWidth(), 3);
    label.SetTextStyle(tsShadow);
    auto copies = label.EffectCopies();
    ASSERT_EQ(copies.size(), 1u);
    // The shadow is one copy of the text, moved right and down by the shadow width.
    EXPECT_EQ(copies[0].offset, QPoint(3, 3));

    label.SetTextStyle(tsBorder);
    label.SetBorderWidth(2);
    copies = label.EffectCopies();
    // For a border of width 2 the number of copies is checked, not where they lie.
    EXPECT_EQ(copies.size(), 16u);
    label.SetTextStyle(tsRaised);
    copies = label.EffectCopies();
    ASSERT_EQ(copies.size(), 2u);
    // The order matters here: the lower right copy comes first, then the upper left one. The
    // offsets are one pixel although the shadow width is still 3.
    EXPECT_EQ(copies[0].offset, QPoint(1, 1));
    EXPECT_EQ(copies[1].offset, QPoint(-1, -1));
    // A disabled label draws no effect.
    label.setEnabled(false);
    // The raised style is still set, so the empty result comes from the disabled state alone.
    EXPECT_TRUE(label.EffectCopies().empty());
}

TEST(AboutBox, ShowsTheTextAndEscapeClosesWithOk)
{
    const kvz::test::ModalAnswer answer([](QWidget* w) {
        auto* about = qobject_cast<TFormAbout*>(w);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->LabelProgInfo()->text(), QStringLiteral("Product v1"));
        EXPECT_EQ(about->size(), QSize(515, 188));
        // Saved for viewing; the result of the save is not checked.
        about->grab().save(kvz::test::outputPath(QStringLiteral("about_box.png")));
        // Esc is the hidden exit item.
        auto* exit1 = about->findChild<QShortcut*>();
        ASSERT_NE(exit1, nullptr);
        EXPECT_EQ(exit1->key(), QKeySequence(Qt::Key_Escape));
        // Emitting the signal directly needs neither a key event nor keyboard focus, which a test
        // run may not have. The dialog then closes with success, as the return value below shows.
        Q_EMIT exit1->activated();
    });
    EXPECT_TRUE(ShowAboutBox(QStringLiteral("Product v1")));
}

TEST(AboutBox, TheSiteOpensThroughTheDesktopAndTheContactLineCopiesTheAddressAndEachNumber)
{
    TContacts contacts;
    contacts.SupportMail = QStringLiteral("help@bureau.example");
    contacts.Site = QStringLiteral("https://bureau.example/");
    contacts.Phone1 = QStringLiteral("+7 (111) 111-11-11");
    contacts.Phone2 = QStringLiteral("+7 (222) 222-22-22");
    contacts.Author = QString::fromUtf8("Разработчик: бюро");
    // The contacts are passed in by hand, so the expected texts do not depend on a settings file.
    TFormAbout about(QStringLiteral("Product v1"), contacts);
    EXPECT_EQ(about.LabelAuthor()->text(), contacts.Author);
    EXPECT_EQ(about.LabelContacts()->text(),
              QString::fromUtf8("тел.: +7 (111) 111-11-11, +7 (222) 222-22-22; "
                                "e-mail: help@bureau.example"));
    // For a person to look at: the contacts that ship with the program.
    const TContacts shipped =
        ReadContacts(kvz::test::sourceDir() + QStringLiteral("/resources/settings.dat"));
    TFormAbout picture(QStringLiteral("QuonКВЗ (российская версия)® v1.5.220300"), shipped);
    picture.show();
    picture.grab().save(kvz::test::outputPath(QStringLiteral("about_box_contacts.png")));
    // The line must fit its label, otherwise longer contacts in the settings file would be cut off
    // on screen.
    EXPECT_LE(picture.LabelContacts()->sizeHint().width(), picture.LabelContacts()->width());

    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard may be shared with the desktop session, so its text is kept and put back after
    // the loop.
    const QString kept = clipboard->text();
    ASSERT_EQ(about.ContactsMenu()->actions().size(), 3);
    const std::pair<const char*, QString> items[] = {{"POPUP_COPY_MAIL", contacts.SupportMail},
                                                     {"POPUP_COPY_PHONE1", contacts.Phone1},
                                                     {"POPUP_COPY_PHONE2", contacts.Phone2}};
    for (const auto& [name, value] : items) {
        QAction* item = Item(about.ContactsMenu(), name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->text().endsWith(value)) << item->text().toStdString();
        // Emptied before each item, so a value left by the previous one cannot pass for a fresh
        // copy.
        clipboard->clear();
        item->trigger();
        EXPECT_EQ(clipboard->text(), value) << name;
    }
    clipboard->setText(kept);

    // "Сайт": the desktop's handler gets the site; without one, the box says so.
    {
        // While this object lives, opened addresses land in its list. The block ends before the
        // next click, which has to find no handler.
        const kvz::test::UrlStandIn desktop;
        Click(about.LabelWWW());
        EXPECT_EQ(desktop.opened, QStringList{contacts.Site});
    }
    {
        const ShellReports shell;
        Click(about.LabelWWW());
        EXPECT_EQ(shell.reports,
                  QStringList{QString::fromUtf8("Запуск: ") + contacts.Site + QLatin1Char('\r') +
                              ShellErrorText(kShellNoAssociation)});
    }
    // A bureau that gives no site.
    TFormAbout bare(QStringLiteral("Product v1"), TContacts{});
    EXPECT_TRUE(bare.LabelContacts()->text().isEmpty());
    EXPECT_TRUE(bare.ContactsMenu()->isEmpty());
    // Both observers are in place for one click: no address may reach the desktop, and exactly one
    // box must explain why.
    BoxRecorder boxes;
    const kvz::test::UrlStandIn desktop;
    Click(bare.LabelWWW());
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, SiteNotSetText());
}

TEST(Paths, IncludeTrailingBackslashAndQuietFolderTest)
{
    // An empty path stays empty. Adding a separator would turn "no folder" into the root folder
    // "/".
    EXPECT_EQ(IncludeTrailingBackslash(QString()), QString());
    EXPECT_EQ(IncludeTrailingBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingBackslash(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_TRUE(DirectoryExistsQuiet(QDir::tempPath()));
    // An empty path counts as no folder, not as the current one.
    EXPECT_FALSE(DirectoryExistsQuiet(QString()));
    EXPECT_FALSE(DirectoryExistsQuiet(QStringLiteral("/no/such/folder")));
}
