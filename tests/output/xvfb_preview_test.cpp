// The print module on a real X server (Xvfb) with a window manager, grabbed from the screen as
// a user would see it.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::Desktop;

namespace {

TEST(XvfbPreview, ThePrintModuleOnTheScreen)
{
    Desktop desktop(QSize(1280, 900));
    KVZ_REQUIRE_DESKTOP(desktop);
    QProcessEnvironment env = desktop.Environment();
    QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    const QString templates =
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/Templ"));
    Background demo(QStringLiteral(OUTPUT_PREVIEW_DEMO), {templates, QStringLiteral("30")}, env);
    ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Модуль печати")))
        << "no print module appeared: " << demo.Output();

    const QImage screen =
        desktop.Shot(kvz::test::outputPath(QStringLiteral("print_preview_xvfb.png")));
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
