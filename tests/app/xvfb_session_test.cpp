// The program as a user starts it on a desktop: a real X server (Xvfb) with a window manager,
// the real executable, its settings file in a program folder of its own.

#include "tests/support/desktop_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include "common/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using kvz::test::Background;
using kvz::test::WaitFor;

QString RunTool(const QString& program, const QStringList& args, const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return kvz::test::ToolOutput(program, args, env);
}

} // namespace

TEST(XvfbSession, TheMaximisedMainWindowClosesCleanlyAndKeepsItsSettings)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xvfb.isEmpty() || openbox.isEmpty() || wmctrl.isEmpty() || xprop.isEmpty())
        GTEST_SKIP() << "Xvfb, openbox, wmctrl and xprop are needed (scripts/deps.sh)";

    int number = 0;
    do {
        number = 600 + QRandomGenerator::global()->bounded(300);
    } while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
    const QString display = QStringLiteral(":%1").arg(number);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);

    Background server(xvfb,
                      {display, QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")},
                      env);
    ASSERT_TRUE(
        WaitFor([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                10000));
    Background wm(openbox, {}, env);
    ASSERT_TRUE(WaitFor(
        [&] {
            return RunTool(wmctrl, {QStringLiteral("-m")}, display)
                .contains(QStringLiteral("Openbox"));
        },
        10000));

    QTemporaryDir programDir;
    QTemporaryDir runtime;
    const QString settings = programDir.path() + QStringLiteral("/settings.dat");
    ASSERT_TRUE(common::IniWriteString(settings, QStringLiteral("INTERFACE"),
                                       QStringLiteral("PanelTemplateWidth"),
                                       QStringLiteral("333")));
    env.insert(QStringLiteral("QUONKVZRU_PROGRAM_DIR"), programDir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
    QString windowId;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& line :
                 RunTool(wmctrl, {QStringLiteral("-l")}, display).split('\n')) {
                if (line.contains(QStringLiteral("v1.5.220300"))) {
                    windowId = line.section(QLatin1Char(' '), 0, 0);
                    return true;
                }
            }
            return false;
        },
        20000))
        << "no main window appeared";
    // Maximised by the window manager.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString state = RunTool(
                xprop, {QStringLiteral("-id"), windowId, QStringLiteral("_NET_WM_STATE")}, display);
            return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                   state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
        },
        10000));

    // The start window stands in front of it; Enter starts a new project.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is needed (scripts/deps.sh)";
    QString startId;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& line : RunTool(wmctrl, {QStringLiteral("-l")}, display).split('\n'))
                if (line.contains(QString::fromUtf8("Запуск программы"))) {
                    startId = line.section(QLatin1Char(' '), 0, 0);
                    return true;
                }
            return false;
        },
        20000))
        << "no start window appeared";
    RunTool(wmctrl, {QStringLiteral("-i"), QStringLiteral("-a"), startId}, display);
    QThread::msleep(500);
    RunTool(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}, display);
    ASSERT_TRUE(WaitFor(
        [&] {
            return !RunTool(wmctrl, {QStringLiteral("-l")}, display)
                        .contains(QString::fromUtf8("Запуск программы"));
        },
        10000))
        << "the start window did not close";
    ASSERT_TRUE(WaitFor(
        [&] {
            return RunTool(wmctrl, {QStringLiteral("-l")}, display)
                .contains(QString::fromUtf8("(Проект: )"));
        },
        10000))
        << "no new project";

    // A picture of the screen for a person to look at.
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (!xwd.isEmpty() && !convert.isEmpty()) {
        QThread::msleep(1000);
        QProcess grab;
        QProcess toPng;
        grab.setProcessEnvironment(env);
        grab.setStandardOutputProcess(&toPng);
        grab.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent")});
        toPng.start(convert, {QStringLiteral("xwd:-"),
                              kvz::test::outputPath(QStringLiteral("main_window_xvfb.png"))});
        grab.waitForFinished(10000);
        toPng.waitForFinished(10000);
    }

    // A second start ends at once.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUONKVZRU_EXE), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.process.state(), QProcess::Running);

    // The window manager's close request runs the close sequence and ends the program.
    RunTool(wmctrl, {QStringLiteral("-i"), QStringLiteral("-c"), windowId}, display);
    ASSERT_TRUE(program.process.waitForFinished(15000)) << "the program did not close";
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
