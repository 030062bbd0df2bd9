// The main window on a desktop as a surveyor sees it, kept as screenshots for a person to look at:
// a new project with nothing selected (the commands on the selection disabled), then a wall drawn
// through the menu and selected with the mouse (the commands enabled); on a 1920 × 1080 screen,
// and at scale 2 on a screen twice as large.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::kDesktopWaitMs;
using kvz::test::kStartWindow;
using kvz::test::ProgramFolders;
using kvz::test::WaitFor;

struct Screen {
    int scale;
    // The shots kept under the build tree; none for an empty name.
    const char* disabledShot;
    const char* enabledShot;
};

// How the test's name shows the screen.
void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << "scale " << screen.scale;
}

// The pixels of the band of the three tool bars under the menu that differ.
int ToolBarChanges(const QImage& a, const QImage& b, int scale)
{
    const QRect band(0, 30 * scale, a.width(), 120 * scale);
    int changed = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

class XvfbMainWindow : public ::testing::TestWithParam<Screen> {};

} // namespace

TEST_P(XvfbMainWindow, ASelectionEnablesTheCommandsOnTheToolBars)
{
    const Screen screen = GetParam();
    const int s = screen.scale;
    Desktop desktop(QSize(1920 * s, 1080 * s));
    KVZ_REQUIRE_DESKTOP(desktop);
    ProgramFolders folders;
    QProcessEnvironment env = folders.Environment(desktop.Environment());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(s));
    Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);

    // A new project from the start window.
    ASSERT_TRUE(desktop.WaitWindow(kStartWindow)) << "no start window: " << program.Output();
    ASSERT_TRUE(kvz::test::StartNewProject(desktop)) << "no new project";
    const QString main = desktop.Window(kvz::test::kMainWindow);
    ASSERT_TRUE(desktop.Activate(main));
    // Maximised over the whole screen.
    ASSERT_TRUE(
        WaitFor([&] { return desktop.ClientRect(main).width() == 1920 * s; }, kDesktopWaitMs))
        << "the main window is " << desktop.ClientRect(main).width() << " wide";

    // Nothing selected: the commands on the selection are greyed.
    const QImage disabled = desktop.SettledGrab();
    if (*screen.disabledShot)
        disabled.save(kvz::test::outputPath(QLatin1String(screen.disabledShot)));

    // "Построение стен" (the fifth menu) → "Стена", a wall of two clicks on the plan, then the
    // selection tool (Space) and a click on the wall.
    desktop.Keys({QStringLiteral("alt"), QStringLiteral("Right"), QStringLiteral("Right"),
                  QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down")});
    ASSERT_TRUE(WaitFor([&] { return desktop.Popups(main) > 0; }, kDesktopWaitMs))
        << "the menu did not open";
    desktop.Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] { return desktop.Popups(main) == 0; }, kDesktopWaitMs));
    desktop.Click(QPoint(800, 500) * s);
    desktop.Click(QPoint(1200, 500) * s);
    desktop.Keys({QStringLiteral("space")});
    desktop.Click(QPoint(1000, 503) * s);

    // The wall selected: the commands come back on the tool bars.
    QImage enabled;
    EXPECT_TRUE(WaitFor(
        [&] {
            enabled = desktop.SettledGrab();
            return ToolBarChanges(disabled, enabled, s) > 300 * s * s;
        },
        kDesktopWaitMs))
        << "the tool bars look as they did before the selection";
    enabled.save(kvz::test::outputPath(QLatin1String(screen.enabledShot)));
}

INSTANTIATE_TEST_SUITE_P(Screens, XvfbMainWindow,
                         ::testing::Values(Screen{1, "main_window_disabled.png",
                                                  "main_window_1920x1080.png"},
                                           Screen{2, "", "main_window_scale2.png"}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return info.param.scale == 1 ? std::string("At1920x1080")
                                                          : std::string("AtScaleTwo");
                         });
