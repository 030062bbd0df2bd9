// morvane as a user starts it: a real X server (Xvfb) with a window manager, the real
// executable, a program folder of its own with the libraries and a mapping file.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::ProgramFolders;

TEST(MorvaneProgram, SitsBesideTheEditorThatStartsIt)
{
    EXPECT_EQ(QFileInfo(QStringLiteral(MORVANE_EXE)).absolutePath(),
              QFileInfo(QStringLiteral(QUONKVZRU_EXE)).absolutePath());
    EXPECT_TRUE(QFileInfo(QStringLiteral(MORVANE_EXE)).isExecutable());
}

TEST(MorvaneProgram, StartsOnADesktopShowsItsRowsAndClosesCleanly)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    const ProgramFolders folders;
    for (const char* name : {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"})
        ASSERT_TRUE(QFile::copy(kvz::test::sourceDir() + "/resources/" + name,
                                folders.programDir.filePath(QString::fromLatin1(name))));
    const QString mapping = folders.programDir.filePath(QStringLiteral("quontomapinfostyles.dat"));
    const QString mappingText = QStringLiteral(
        "[POINT]\r\nstyle_0=100015***32***Map Symbols\r\nstyle_1=36***40***Map Symbols\r\n"
        "style_2=100001***43***ROvovezovu\r\n[LINE]\r\nstyle_0=0***2\r\n[REGION]\r\n"
        "style_0=2***3\r\n");
    ASSERT_TRUE(common::WriteTextFile(mapping, mappingText));

    Background program(QStringLiteral(MORVANE_EXE), {}, folders.Environment(desktop.Environment()));
    ASSERT_TRUE(desktop.WaitWindow(QStringLiteral("QuonMap-Mapinfo")))
        << "no window appeared: " << program.Output();
    const QString windowId = desktop.Window(QStringLiteral("QuonMap-Mapinfo"));

    // A picture of the screen for a person to look at; the window shows its samples.
    const QImage screen = desktop.Shot(kvz::test::outputPath(QStringLiteral("morvane_xvfb.png")));
    ASSERT_FALSE(screen.isNull());
    // Inside the window: white sample areas with black symbols and lines.
    const QRect window = desktop.ClientRect(windowId).intersected(screen.rect());
    ASSERT_TRUE(window.isValid());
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

    // Closing without changes asks nothing and leaves the file as it was.
    desktop.Close(windowId);
    ASSERT_TRUE(program.process.waitForFinished(kvz::test::kDesktopWaitMs))
        << "the program did not close";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(*common::ReadTextFile(mapping), mappingText);
}
