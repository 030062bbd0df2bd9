// The program as a user starts it on a desktop: a real X server (Xvfb) with a window manager,
// the real executable, its settings file in a program folder of its own.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "common/ini_file.h"

#include <QProcess>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::kDesktopWaitMs;
using kvz::test::ProgramFolders;
using kvz::test::WaitFor;

TEST(XvfbSession, TheMaximisedMainWindowClosesCleanlyAndKeepsItsSettings)
{
    Desktop desktop;
    if (!desktop.Missing().isEmpty())
        GTEST_SKIP() << "needed: " << desktop.Missing().toStdString() << " (scripts/deps.sh)";
    ASSERT_TRUE(desktop.Failure().isEmpty()) << desktop.Failure().toStdString();

    ProgramFolders folders;
    const QString settings = folders.programDir.path() + QStringLiteral("/settings.dat");
    ASSERT_TRUE(common::IniWriteString(settings, QStringLiteral("INTERFACE"),
                                       QStringLiteral("PanelTemplateWidth"),
                                       QStringLiteral("333")));
    const QProcessEnvironment env = folders.Environment(desktop.Environment());

    Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
    ASSERT_TRUE(desktop.WaitWindow(QStringLiteral("v1.5.220300")))
        << "no main window appeared: " << program.Output();
    const QString windowId = desktop.Window(QStringLiteral("v1.5.220300"));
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
    ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Запуск программы")))
        << "no start window appeared";
    ASSERT_TRUE(desktop.Activate(desktop.Window(QString::fromUtf8("Запуск программы"))));
    desktop.Keys({QStringLiteral("Return")});
    ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Запуск программы"), false))
        << "the start window did not close";
    ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: )"))) << "no new project";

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
    desktop.Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), windowId});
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
