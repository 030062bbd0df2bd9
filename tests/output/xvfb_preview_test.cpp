// The print module on a real X server (Xvfb) with a window manager, grabbed from the screen as
// a user would see it.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::ToolOutput;
using kvz::test::WaitFor;

namespace {

TEST(XvfbPreview, ThePrintModuleOnTheScreen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (xvfb.isEmpty() || openbox.isEmpty() || wmctrl.isEmpty() || xwd.isEmpty() ||
        convert.isEmpty())
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xwd and convert are needed (scripts/deps.sh)";

    int number = 0;
    do {
        number = 300 + QRandomGenerator::global()->bounded(300);
    } while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
    const QString display = QStringLiteral(":%1").arg(number);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    Background server(xvfb,
                      {display, QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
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

    const QString templates =
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/Templ"));
    Background demo(QStringLiteral(OUTPUT_PREVIEW_DEMO), {templates, QStringLiteral("30")}, env);
    ASSERT_TRUE(WaitFor(
        [&] {
            return ToolOutput(wmctrl, {QStringLiteral("-l")}, env)
                .contains(QStringLiteral("Модуль печати"));
        },
        20000))
        << "no print module appeared: " << demo.process.readAll().toStdString();
    QThread::msleep(1500);

    const QString png = kvz::test::outputPath(QStringLiteral("print_preview_xvfb.png"));
    QFile::remove(png);
    QProcess grab;
    QProcess toPng;
    grab.setProcessEnvironment(env);
    grab.setStandardOutputProcess(&toPng);
    grab.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent")});
    toPng.start(convert, {QStringLiteral("xwd:-"), png});
    grab.waitForFinished(10000);
    toPng.waitForFinished(10000);
    QImage screen(png);
    ASSERT_FALSE(screen.isNull());
    // The page is white paper on the grey desk, with the plan's rooms and walls on it.
    int white = 0, rooms = 0, walls = 0;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 250 && c.green() > 250 && c.blue() > 250)
                ++white;
            else if (c.red() > 230 && c.green() > 170 && c.green() < 210 && c.blue() < 210)
                ++rooms;
            else if (std::abs(c.red() - 128) < 6 && std::abs(c.green() - 128) < 6 &&
                     std::abs(c.blue() - 128) < 6)
                ++walls;
        }
    EXPECT_GT(white, 5000);
    EXPECT_GT(rooms, 200);
    EXPECT_GT(walls, 200);
}

} // namespace
