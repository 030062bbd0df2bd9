/*
 * Checks the recent file list, the start window built on it, the contact details and the splash
 * window. Settings live in temporary files, and the tests write keys there first, then let the
 * window or the reader work on them and read the keys back. Message boxes and file dialogs are
 * replaced by callbacks that the fixture removes after each test. Where contacts are read, the
 * program folder is redirected through an environment variable or a shipped settings file is named
 * directly, so the expected source of an address is known.
 */
#include "common/contacts.h"
#include "common/file_dialogs.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/recent_files.h"
#include "common/start_window.h"
#include "common/yu_label.h"
#include "tests/common/scoped_env.h"
#include "tests/support/test_support.h"
#include "tests/support/url_stand_in.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace common;

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives each test its own folder and settings file, and catches message boxes in boxes. The
// settings file does not exist until a test writes its first key.
class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("settings.dat"));
        // The callback reads answer through this at the moment a box appears, so a test can change
        // the reply between two clicks.
        SetMessageInterceptor([this](const MessageRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        // Both callbacks refer to objects that end with the test, so they have to be removed even
        // when a check has failed. TearDown also runs in that case.
        SetMessageInterceptor({});
        SetFileDialogInterceptor({});
    }
    // Creates an empty file, since these tests depend on a file's existence and name, not its
    // content. It uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    QString Existing(const char* name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    // Writes one numbered key directly, bypassing WriteRecentFiles, so a test can leave gaps,
    // repeat a path or go past the limit.
    void Key(int n, const QString& value)
    {
        ASSERT_TRUE(IniWriteString(settings, QStringLiteral("LASTFILES"),
                                   QStringLiteral("LastFile%1").arg(n), value));
    }
    QTemporaryDir dir;
    QString settings;
    std::vector<MessageRequest> boxes;
    int answer = mrYes;
};

} // namespace

TEST(RecentFiles, AddingPutsOnTopWithoutDuplicatesAndKeepsTwenty)
{
    QStringList list;
    for (int i = 1; i <= 21; ++i)
        list = AddRecentPath(list, QStringLiteral("/p/%1.sdb").arg(i));
    // Of 21 paths added, the newest is first and the oldest, "/p/1.sdb", has dropped off the end.
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.first(), QStringLiteral("/p/21.sdb"));
    EXPECT_EQ(list.last(), QStringLiteral("/p/2.sdb"));
    list = AddRecentPath(list, QStringLiteral("/p/10.sdb"));
    EXPECT_EQ(list.first(), QStringLiteral("/p/10.sdb"));
    // Adding a path that is already listed moves it to the top, so the size does not change.
    EXPECT_EQ(list.count(QStringLiteral("/p/10.sdb")), 1);
    EXPECT_EQ(list.size(), 20);
    // On Linux another letter case is another file.
    list = AddRecentPath(list, QStringLiteral("/P/10.sdb"));
    // The list was full, so the new spelling pushes out the last entry while "/p/10.sdb" stays
    // beside it.
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(list.count(QStringLiteral("/p/10.sdb")), 1);
}

TEST(RecentFiles, CaptionsAreShortenedInTheMiddleFromFiftyCharacters)
{
    const QString p49 =
        QStringLiteral("/") + QString(44, QLatin1Char('a')) + QStringLiteral(".sdb");
    // One slash, 44 letters and the four characters of ".sdb" make 49, the longest path here that
    // is shown whole.
    ASSERT_EQ(p49.size(), 49);
    EXPECT_EQ(RecentFileCaption(p49), p49);
    const QString p50 =
        QStringLiteral("/") + QString(45, QLatin1Char('b')) + QStringLiteral(".sdb");
    // At 50 characters the first 23 and the last 23 remain around a five-character mark, so the
    // caption is 51 long, one more than the path.
    EXPECT_EQ(RecentFileCaption(p50), p50.left(23) + QStringLiteral("[...]") + p50.right(23));
    EXPECT_TRUE(RecentFileStartsColumn(10));
    EXPECT_TRUE(RecentFileStartsColumn(20));
    EXPECT_FALSE(RecentFileStartsColumn(11));
}

TEST_F(RecentFilesTest, EmptyKeysAreSkippedAndTheRewriteIsDense)
{
    // The keys have gaps, one empty value and one number past twenty. Keys 1, 3 and 20 survive the
    // reading; 7 is empty and 21 is out of range.
    Key(1, QStringLiteral("/a.sdb"));
    Key(3, QStringLiteral("/c.sdb"));
    Key(7, QString());
    Key(20, QStringLiteral("/t.sdb"));
    Key(21, QStringLiteral("/beyond.sdb"));
    const std::vector<RecentFile> files = ReadRecentFiles(settings);
    ASSERT_EQ(files.size(), 3u);
    // Each entry keeps the number of the key it came from, not its position in the list.
    EXPECT_EQ(files[1].key, 3);
    EXPECT_EQ(files[2].path, QStringLiteral("/t.sdb"));
    // The two paths go to keys 1 and 2. The old values under 3 and 20 must vanish as well, or the
    // next reading would give four entries.
    ASSERT_TRUE(WriteRecentFiles(settings, {QStringLiteral("/x.sdb"), QStringLiteral("/a.sdb")}));
    EXPECT_EQ(IniReadString(settings, QStringLiteral("LASTFILES"), QStringLiteral("LastFile2")),
              QStringLiteral("/a.sdb"));
    EXPECT_EQ(ReadRecentFiles(settings).size(), 2u);
    // Reading ignores key 21, so the stored value itself is checked to show that the rewrite
    // emptied it too.
    EXPECT_FALSE(
        IniReadString(settings, QStringLiteral("LASTFILES"), QStringLiteral("LastFile21")).size());
}

TEST_F(RecentFilesTest, TheStartWindowListsDeletesAndClearsTheMissingOnes)
{
    const QString a = Existing("a.sdb");
    const QString gone = dir.filePath(QStringLiteral("gone.sdb"));
    const QString b = Existing("b.sdb");
    // Key 3 is left out and the missing path appears under keys 2 and 5, so row numbers and key
    // numbers differ: row 2 is key 4.
    Key(1, a);
    Key(2, gone);
    Key(4, b);
    Key(5, gone);
    int reloads = 0;
    TFormProposeOpen window(settings);
    // The callback counts how often the window asks its owner to read the recent files again.
    window.SetReloadRecentFiles([&] { ++reloads; });
    EXPECT_EQ(window.windowTitle(), U("Запуск программы"));
    EXPECT_EQ(window.size(), QSize(792, 566));
    QTreeWidget* list = window.ListViewFiles();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->headerItem()->text(0), U("Имя файла"));
    EXPECT_EQ(list->headerItem()->text(1), U("Расположение"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a.sdb"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), a);
    // Existing files have no icon; an icon marks a missing one.
    EXPECT_TRUE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(list->topLevelItem(1)->icon(0).isNull());

    // A missing file opens nothing and says why.
    window.RowDoubleClick(list->topLevelItem(1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, U("Файл \"") + gone +
                                 U("\" уже не существует.\r"
                                   "Возможно, он удален или перемещен."));
    // A dialog that has not been accepted yet also reports Rejected, so this shows that the double
    // click did not accept it.
    EXPECT_EQ(window.result(), QDialog::Rejected);

    // Deleting a row empties every key that holds its path.
    list->setCurrentItem(list->topLevelItem(2));
    window.POPUP_FILE_DELClick();
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // The key is emptied in place and the later ones are not moved up, so key 5 still holds its
    // path.
    EXPECT_EQ(IniReadString(settings, QStringLiteral("LASTFILES"), QStringLiteral("LastFile4")),
              QString());
    EXPECT_EQ(IniReadString(settings, QStringLiteral("LASTFILES"), QStringLiteral("LastFile1")), a);
    EXPECT_EQ(reloads, 1);

    // Clearing the missing ones: Cancel keeps them, Yes empties the keys they came from.
    answer = mrCancel;
    // The reply is now Cancel, so the three rows left after the deletion stay.
    window.BClearNoExistsClick();
    EXPECT_EQ(list->topLevelItemCount(), 3);
    answer = mrYes;
    window.BClearNoExistsClick();
    EXPECT_EQ(boxes.back().text, U("Удалить из списка последних файлов несуществующие?"));
    // Both rows of the missing path go, from keys 2 and 5, and "a.sdb" remains.
    EXPECT_EQ(list->topLevelItemCount(), 1);
    const std::vector<RecentFile> left = ReadRecentFiles(settings);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key, 1);
    // One call came from the deletion and one from the clearing, so the cancelled attempt added
    // none.
    EXPECT_EQ(reloads, 2);

    // An existing row is chosen.
    window.RowDoubleClick(list->topLevelItem(0));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.ChosenPath(), a);
}

TEST_F(RecentFilesTest, TheOpenButtonTakesOnlyProjectFiles)
{
    const QString other = Existing("notes.txt");
    // The upper case extension shows that the check for a project file ignores letter case.
    const QString project = Existing("house.SDB");
    std::vector<FileDialogRequest> requests;
    QString chosen = other;
    // The variable is captured by reference, so the same callback returns a different file for the
    // second click.
    SetFileDialogInterceptor([&](const FileDialogRequest& r) {
        requests.push_back(r);
        return chosen;
    });
    TFormProposeOpen window(settings);
    window.BOpenClick();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, U("Открыть проект"));
    EXPECT_FALSE(requests[0].save);
    // The text file was picked in the dialog but is refused, and the window is not accepted.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    chosen = project;
    window.BOpenClick();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.ChosenPath(), project);
    // The first window is already accepted, so a new one is needed to see what the button for a
    // new project does. It accepts with an empty path, which means a caller cannot take acceptance
    // as proof that a file was chosen.
    TFormProposeOpen fresh(settings);
    fresh.BNewClick();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_EQ(fresh.ChosenPath(), QString());
}

TEST_F(RecentFilesTest, WriteToUsOpensANewMailToTheSupportAddressOfTheSettingsFile)
{
    // The program folder is this one: no other settings file lends its address.
    const kvz::test::ScopedEnv program("QUONKVZRU_PROGRAM_DIR", dir.path().toUtf8());
    // The window is built before any address is written, which matters for the second half of the
    // test.
    TFormProposeOpen window(settings);
    auto* mail = window.findChild<QPushButton*>(QStringLiteral("BMail"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text(), U("Написать нам письмо"));
    {
        const kvz::test::UrlStandIn desktop;
        mail->click();
        // Without an address nothing goes to the desktop, and one box appears instead.
        EXPECT_TRUE(desktop.opened.isEmpty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, SupportMailNotSetText());
    }
    // Written after the window was built and clicked once. The next click already uses it, so the
    // address is read at the click and not kept from construction.
    ASSERT_TRUE(IniWriteString(settings, QLatin1String(kContactsSection),
                               QStringLiteral("SupportMail"),
                               QStringLiteral("help@bureau.example")));
    const kvz::test::UrlStandIn desktop;
    mail->click();
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("mailto:help@bureau.example")});
    // Still the one box from the first click; the successful one adds none.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(window.result() == QDialog::Accepted) << "the window stays";
}

TEST(Contacts, TheSettingsFileGivesThemAndOneWithoutThemTheShippedOne)
{
    QTemporaryDir program;
    QTemporaryDir user;
    // Makes the temporary folder the program folder, so the settings.dat below plays the part of
    // the shipped file.
    const kvz::test::ScopedEnv env("QUONKVZRU_PROGRAM_DIR", program.path().toUtf8());
    const QString section = QLatin1String(kContactsSection);
    const QString shipped = program.filePath(QStringLiteral("settings.dat"));
    ASSERT_TRUE(IniWriteString(shipped, section, QStringLiteral("SupportMail"),
                               QStringLiteral("help@maker.example")));
    ASSERT_TRUE(IniWriteString(shipped, section, QStringLiteral("Phone1"), QStringLiteral("1")));
    // A user's settings file from before the contacts shipped.
    const QString mine = user.filePath(QStringLiteral("settings.dat"));
    ASSERT_TRUE(IniWriteString(mine, QStringLiteral("LASTFILES"), QStringLiteral("LastFile1"),
                               QStringLiteral("/p/a.sdb")));
    // The user's file exists but has no contacts section, so all contacts come from the shipped
    // file.
    TContacts c = ReadContacts(mine);
    EXPECT_EQ(c.SupportMail, QStringLiteral("help@maker.example"));
    EXPECT_EQ(c.Phone1, QStringLiteral("1"));
    // The bureau's own section is its whole word: what it leaves out is not given.
    ASSERT_TRUE(IniWriteString(mine, section, QStringLiteral("Site"),
                               QStringLiteral(" https://bureau.example/ ")));
    c = ReadContacts(mine);
    // Spaces around the stored value are removed before it is returned.
    EXPECT_EQ(c.Site, QStringLiteral("https://bureau.example/"));
    // The section now exists with a site alone. The shipped mail address and phone do not fill the
    // gaps, so the two files are not merged key by key.
    EXPECT_TRUE(c.SupportMail.isEmpty());
    EXPECT_TRUE(c.Phone1.isEmpty());
}

// The settings file that ships with the program gives every address and number, each one a
// thing the desktop can open.
TEST(Contacts, TheShippedSettingsFileGivesEveryAddress)
{
    const TContacts c =
        ReadContacts(kvz::test::sourceDir() + QStringLiteral("/resources/settings.dat"));
    for (const QString& page : {c.Site, c.UpdatePage, c.UkrainianPage}) {
        // Strict mode makes QUrl reject a malformed address instead of repairing it, so a typing
        // error in the settings file fails here.
        const QUrl url(page, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid() && url.scheme() == QLatin1String("https") &&
                    !url.host().isEmpty())
            << page.toStdString();
    }
    EXPECT_NE(c.UpdatePage, c.UkrainianPage);
    const QUrl mail(MailToAddress(c.SupportMail), QUrl::StrictMode);
    // The "@" is looked for in the raw address, because a mailto URL can be valid without one.
    EXPECT_TRUE(mail.isValid() && mail.scheme() == QLatin1String("mailto") &&
                c.SupportMail.contains(QLatin1Char('@')))
        << c.SupportMail.toStdString();
    EXPECT_FALSE(c.Phone1.isEmpty());
    EXPECT_FALSE(c.Phone2.isEmpty());
    EXPECT_FALSE(c.Author.isEmpty());
}

TEST(Splash, ShowsTheProgramAndItsStatus)
{
    // Called before the splash window is built, since the name and version it shows are compared
    // with the global values below.
    InitGlobalVar();
    TFormSplash splash;
    EXPECT_EQ(splash.size(), QSize(515, 188));
    EXPECT_EQ(splash.ProgramName()->text(), GlobalVar().ProductName + QLatin1Char('\n') +
                                                QStringLiteral(" v") + GlobalVar().Version);
    splash.ShowSplashStatus(U("Загрузка"));
    EXPECT_EQ(splash.Status()->text(), U("Загрузка"));
    EXPECT_EQ(splash.Status()->width(), 497);
}
