// The program as a user starts it on a desktop: a real X server (Xvfb) with a window manager,
// the real executable, its settings file in a program folder of its own.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "common/contacts.h"
#include "common/ini_file.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::kDesktopWaitMs;
using kvz::test::kMainWindow;
using kvz::test::kNewProject;
using kvz::test::kStartWindow;
using kvz::test::ProgramFolders;
using kvz::test::WaitFor;

TEST(XvfbSession, TheMaximisedMainWindowClosesCleanlyAndKeepsItsSettings)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);

    ProgramFolders folders;
    const QString settings = folders.Settings();
    ASSERT_TRUE(common::IniWriteString(settings, QStringLiteral("INTERFACE"),
                                       QStringLiteral("PanelTemplateWidth"),
                                       QStringLiteral("333")));
    const QProcessEnvironment env = folders.Environment(desktop.Environment());

    Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
    ASSERT_TRUE(desktop.WaitWindow(kMainWindow)) << "no main window appeared: " << program.Output();
    const QString windowId = desktop.Window(kMainWindow);
    // Maximised by the window manager.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString state =
                desktop.Tool(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), windowId, QStringLiteral("_NET_WM_STATE")});
            return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                   state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
        },
        kDesktopWaitMs));

    // The start window stands in front of it; Enter starts a new project.
    ASSERT_TRUE(desktop.WaitWindow(kStartWindow)) << "no start window appeared";
    ASSERT_TRUE(kvz::test::StartNewProject(desktop)) << "no new project";
    ASSERT_TRUE(desktop.WaitWindow(kStartWindow, false)) << "the start window did not close";

    // A picture of the screen for a person to look at.
    desktop.Shot(kvz::test::outputPath(QStringLiteral("main_window_xvfb.png")));

    // A second start ends at once.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUONKVZRU_EXE), {});
    ASSERT_TRUE(second.waitForFinished(kDesktopWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.process.state(), QProcess::Running);

    // The window manager's close request runs the close sequence and ends the program.
    desktop.Close(windowId);
    ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs)) << "the program did not close";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);

    // The side panel kept the width of the last run; a maximised window writes no bounds.
    EXPECT_EQ(common::IniReadString(settings, QStringLiteral("INTERFACE"),
                                    QStringLiteral("PanelTemplateWidth")),
              QStringLiteral("333"));
    EXPECT_EQ(common::IniReadString(settings, QStringLiteral("INTERFACE"),
                                    QStringLiteral("WindowLeft"), QStringLiteral("<none>")),
              QStringLiteral("<none>"));
    EXPECT_EQ(
        common::IniReadString(settings, QStringLiteral("INTERFACE"), QStringLiteral("BIGFONT")),
        QStringLiteral("0"));
}

// The shell's addresses on a real desktop: with no program there to open them the "Запуск" box
// says so; a closed start window ends the program without its close sequence; with a stand-in
// for the desktop's opener on PATH the about window's "Сайт" and "Обновить программу" hand it the
// addresses of the shipped settings file, and the contact line's pop-up menu stands open.
TEST(XvfbSession, TheShellsAddressesGoToTheDesktopsOpenerOrItIsSaidThatNoneCan)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ProgramFolders folders;
    const QString settings = folders.Settings();
    ASSERT_TRUE(
        QFile::copy(kvz::test::sourceDir() + QStringLiteral("/resources/settings.dat"), settings));
    QFile::setPermissions(settings, QFile::permissions(settings) | QFileDevice::WriteOwner);
    const common::TContacts shipped = common::ReadContacts(settings);
    ASSERT_FALSE(shipped.SupportMail.isEmpty());

    // A PATH with nothing on it that opens an address.
    QTemporaryDir nothing;
    QProcessEnvironment env = folders.Environment(desktop.Environment());
    env.insert(QStringLiteral("PATH"), nothing.path());
    {
        Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
        ASSERT_TRUE(desktop.WaitWindow(kStartWindow)) << "no start window: " << program.Output();
        const QString start = desktop.Window(kStartWindow);
        ASSERT_TRUE(desktop.Activate(start));
        desktop.Shot(kvz::test::outputPath(QStringLiteral("start_window_xvfb.png")), {start});
        // "Написать нам письмо".
        desktop.Click(desktop.ClientRect(start).topLeft() + QPoint(336, 526));
        ASSERT_TRUE(
            WaitFor([&] { return !desktop.WindowTitled(QString::fromUtf8("Запуск")).isEmpty(); },
                    kDesktopWaitMs))
            << "nothing said that no program opens the mail: " << program.Output();
        const QString box = desktop.WindowTitled(QString::fromUtf8("Запуск"));
        desktop.Shot(kvz::test::outputPath(QStringLiteral("start_window_mail_no_handler.png")),
                     {start, box});
        ASSERT_TRUE(desktop.Activate(box));
        desktop.Keys({QStringLiteral("Return")});
        ASSERT_TRUE(
            WaitFor([&] { return desktop.WindowTitled(QString::fromUtf8("Запуск")).isEmpty(); },
                    kDesktopWaitMs));
        // Its close button ends the program at once.
        desktop.Close(start);
        ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs)) << "the program did not end";
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
        EXPECT_EQ(common::IniReadString(settings, QStringLiteral("INTERFACE"),
                                        QStringLiteral("PanelTemplateWidth"),
                                        QStringLiteral("<none>")),
                  QStringLiteral("<none>"))
            << "the close sequence ran";
    }

    // A stand-in for the desktop's opener, which only writes down what it was given.
    QTemporaryDir opener;
    const QString opened = opener.filePath(QStringLiteral("opened.txt"));
    {
        QFile script(opener.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + QFile::encodeName(opened) + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const auto openedLines = [&] {
        QFile f(opened);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    };
    env.insert(QStringLiteral("PATH"), opener.path());
    Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
    ASSERT_TRUE(desktop.WaitWindow(kStartWindow)) << "no start window: " << program.Output();
    ASSERT_TRUE(kvz::test::StartNewProject(desktop)) << "no new project";
    const QString main = desktop.Window(kNewProject);

    // "Справка" → "Обновить программу".
    ASSERT_TRUE(desktop.MenuCommand(main, -1, 2, kNewProject));
    ASSERT_TRUE(WaitFor([&] { return openedLines().size() == 1; }, kDesktopWaitMs))
        << "the download page was not handed on: " << program.Output();
    EXPECT_EQ(openedLines(), QStringList{shipped.UpdatePage});

    // "Справка" → "О программе": the author and the contact line; its pop-up menu.
    ASSERT_TRUE(desktop.MenuCommand(main, -1, 4, QString::fromUtf8("Про программу")));
    const QString about = desktop.Window(QString::fromUtf8("Про программу"));
    const QRect box = desktop.ClientRect(about);
    desktop.Shot(kvz::test::outputPath(QStringLiteral("about_box_xvfb.png")), {about});
    desktop.Click(box.topLeft() + QPoint(60, 155), 3);
    ASSERT_TRUE(WaitFor([&] { return desktop.Popups(about) > 0; }, kDesktopWaitMs))
        << "no pop-up menu on the contact line";
    desktop.Shot(kvz::test::outputPath(QStringLiteral("about_box_contacts_menu_xvfb.png")),
                 QStringList{about} + desktop.PopupWindows(about));
    desktop.Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(WaitFor([&] { return desktop.Popups(about) == 0; }, kDesktopWaitMs));
    // "Сайт".
    desktop.Click(box.topLeft() + QPoint(18, box.height() - 14));
    ASSERT_TRUE(WaitFor([&] { return openedLines().size() == 2; }, kDesktopWaitMs))
        << "the site was not handed on";
    EXPECT_EQ(openedLines().last(), shipped.Site);
    desktop.Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Про программу"), false));
    desktop.Close(main);
    ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs)) << "the program did not close";
}
