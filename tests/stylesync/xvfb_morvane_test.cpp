// morvane as a user starts it: a real X server (Xvfb) with a window manager, the real
// executable, a program folder of its own with the libraries and a mapping file.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "common/text_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::ToolOutput;
using kvz::test::WaitFor;

TEST(MorvaneProgram, SitsBesideTheEditorThatStartsIt)
{
    EXPECT_EQ(QFileInfo(QStringLiteral(MORVANE_EXE)).absolutePath(),
              QFileInfo(QStringLiteral(QUONKVZRU_EXE)).absolutePath());
    EXPECT_TRUE(QFileInfo(QStringLiteral(MORVANE_EXE)).isExecutable());
}

TEST(MorvaneProgram, StartsOnADesktopShowsItsRowsAndClosesCleanly)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (xvfb.isEmpty() || openbox.isEmpty() || wmctrl.isEmpty())
        GTEST_SKIP() << "Xvfb, openbox and wmctrl are needed (scripts/deps.sh)";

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
            return ToolOutput(wmctrl, {QStringLiteral("-m")}, env)
                .contains(QStringLiteral("Openbox"));
        },
        10000));

    QTemporaryDir programDir;
    QTemporaryDir runtime;
    for (const char* name : {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"})
        ASSERT_TRUE(QFile::copy(kvz::test::sourceDir() + "/resources/" + name,
                                QDir(programDir.path()).filePath(QString::fromLatin1(name))));
    const QString mapping =
        QDir(programDir.path()).filePath(QStringLiteral("quontomapinfostyles.dat"));
    const QString mappingText = QStringLiteral(
        "[POINT]\r\nstyle_0=100015***32***Map Symbols\r\nstyle_1=36***40***Map Symbols\r\n"
        "style_2=100001***43***ROvovezovu\r\n[LINE]\r\nstyle_0=0***2\r\n[REGION]\r\n"
        "style_0=2***3\r\n");
    ASSERT_TRUE(common::WriteTextFile(mapping, mappingText));
    env.insert(QStringLiteral("QUONKVZRU_PROGRAM_DIR"), programDir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    Background program(QStringLiteral(MORVANE_EXE), {}, env);
    QString windowId;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& line :
                 ToolOutput(wmctrl, {QStringLiteral("-l")}, env).split('\n')) {
                if (line.contains(QStringLiteral("QuonMap-Mapinfo"))) {
                    windowId = line.section(QLatin1Char(' '), 0, 0);
                    return true;
                }
            }
            return false;
        },
        20000))
        << "no window appeared: " << program.process.readAll().toStdString();

    // A picture of the screen for a person to look at; the window shows its samples.
    if (!xwd.isEmpty() && !convert.isEmpty()) {
        QThread::msleep(1000);
        const QString png = kvz::test::outputPath(QStringLiteral("morvane_xvfb.png"));
        QProcess grab;
        QProcess toPng;
        grab.setProcessEnvironment(env);
        grab.setStandardOutputProcess(&toPng);
        grab.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent")});
        toPng.start(convert, {QStringLiteral("xwd:-"), png});
        grab.waitForFinished(10000);
        toPng.waitForFinished(10000);
        const QImage screen(png);
        ASSERT_FALSE(screen.isNull());
        // Inside the window: white sample areas with black symbols and lines.
        QRect window;
        for (const QString& line :
             ToolOutput(wmctrl, {QStringLiteral("-l"), QStringLiteral("-G")}, env).split('\n')) {
            if (!line.startsWith(windowId))
                continue;
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            window = QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        }
        ASSERT_TRUE(window.isValid());
        window = window.intersected(screen.rect());
        int dark = 0;
        int white = 0;
        for (int y = window.top(); y <= window.bottom(); ++y) {
            for (int x = window.left(); x <= window.right(); ++x) {
                const int gray = qGray(screen.pixel(x, y));
                dark += gray < 60;
                white += gray == 255;
            }
        }
        EXPECT_GT(dark, 200);
        EXPECT_GT(white, window.width() * window.height() / 3);
    }

    // Closing without changes asks nothing and leaves the file as it was.
    ToolOutput(wmctrl, {QStringLiteral("-i"), QStringLiteral("-c"), windowId}, env);
    ASSERT_TRUE(program.process.waitForFinished(15000)) << "the program did not close";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(*common::ReadTextFile(mapping), mappingText);
}
