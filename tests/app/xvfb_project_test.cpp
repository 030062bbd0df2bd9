// A surveyor's first session with the real program on a desktop (Xvfb with a window manager):
// the start window, a new project, floors added through the menu, the project saved through the
// save dialog, and opened again from the command line; a file that is no project, given on the
// command line.
// Screenshots of each step are kept for a person to look at.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "common/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::kDesktopWaitMs;
using kvz::test::kMainWindow;
using kvz::test::kNewProject;
using kvz::test::kStartWindow;
using kvz::test::ProgramFolders;
using kvz::test::WaitFor;

QString Shot(const char* name)
{
    return kvz::test::outputPath(QLatin1String(name));
}

} // namespace

TEST(XvfbProject, StartNewAddFloorsSaveAndReopen)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ProgramFolders folders;
    QTemporaryDir projects;
    const QProcessEnvironment env = folders.Environment(desktop.Environment());
    const QString target = projects.filePath(QStringLiteral("house.sdb"));

    {
        Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
        // 1. The start window in front of the main window.
        ASSERT_TRUE(desktop.WaitWindow(kStartWindow)) << "no start window: " << program.Output();
        desktop.Shot(Shot("project_1_start_window.png"), {desktop.Window(kStartWindow)});

        // 2. "Начать работу" (the default button): a new project.
        ASSERT_TRUE(kvz::test::StartNewProject(desktop)) << "no new project";
        const QString main = desktop.Window(kMainWindow);
        ASSERT_TRUE(desktop.Activate(main));
        desktop.Shot(Shot("project_2_new_project.png"));

        // 3. Two floors through "Слои" → "Добавить этаж", the floor number typed.
        for (const char* floor : {"2", "3"}) {
            // "Слои" (the fourth menu), its first item.
            ASSERT_TRUE(desktop.MenuCommand(main, 3, 0, QString::fromUtf8("Добавить этаж")))
                << floor;
            const QString add = desktop.Window(QString::fromUtf8("Добавить этаж"));
            ASSERT_TRUE(desktop.Activate(add));
            desktop.Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                          QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
            desktop.Type(QLatin1String(floor));
            if (QLatin1String(floor) == QLatin1String("3"))
                desktop.Shot(Shot("project_3_add_floor_dialog.png"), {add});
            desktop.Keys({QStringLiteral("Return")});
            ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Добавить этаж"), false)) << floor;
        }

        // 4. "Файл" → "Сохранить проект" (its third item): a new project asks for its file.
        ASSERT_TRUE(
            kvz::test::SaveNewProjectAs(desktop, main, target, Shot("project_4_save_dialog.png")))
            << "no save dialog";
        ASSERT_TRUE(desktop.WaitWindow(target)) << "the caption does not show the saved file";
        desktop.Shot(Shot("project_5_saved.png"));
        ASSERT_TRUE(QFileInfo::exists(target));
        ASSERT_TRUE(QFileInfo::exists(projects.filePath(QStringLiteral("house.sdd"))));
        const QString dat = projects.filePath(QStringLiteral("house.dat"));
        EXPECT_EQ(common::IniReadString(dat, QStringLiteral("LAYER_2"), QStringLiteral("Etazh")),
                  QStringLiteral("2"));
        EXPECT_EQ(common::IniReadString(dat, QStringLiteral("LAYER_3"), QStringLiteral("Etazh")),
                  QStringLiteral("3"));

        // A saved project closes without a question.
        desktop.Close(main);
        ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs)) << "the program did not close";
        EXPECT_EQ(program.process.exitCode(), 0);
    }

    // 5. Opened again from the command line, in quotes as a file manager may pass it.
    {
        Background program(QStringLiteral(QUONKVZRU_EXE),
                           {QLatin1Char('"') + target + QLatin1Char('"')}, env);
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: ") + target + QLatin1Char(')')))
            << "the project did not open";
        EXPECT_TRUE(desktop.Window(kStartWindow).isEmpty());
        desktop.Shot(Shot("project_6_reopened.png"));
        desktop.Close(desktop.Window(kMainWindow));
        ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs));
    }
}

TEST(XvfbProject, AFileThatIsNoProjectGivenOnTheCommandLineIsToldAndLeavesAnEmptyProject)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ProgramFolders folders;
    QTemporaryDir files;
    // Random bytes under a project's name, without a geometry file or a .dat beside it.
    const QString noProject = files.filePath(QStringLiteral("dom.sdb"));
    {
        QFile f(noProject);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(4096, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        f.write(bytes);
    }
    Background program(QStringLiteral(QUONKVZRU_EXE), {noProject},
                       folders.Environment(desktop.Environment()));
    // The open's message, in front of the main window; no start window on this road.
    const QString title = QString::fromUtf8("QuonКВЗ (российская версия)");
    QString box;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& line :
                 desktop.Tool(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split('\n'))
                if (line.contains(title) && !line.contains(kMainWindow))
                    box = line.section(QLatin1Char(' '), 0, 0);
            return !box.isEmpty();
        },
        kDesktopWaitMs))
        << "no message: " << program.Output();
    EXPECT_TRUE(desktop.Window(kStartWindow).isEmpty());
    desktop.Shot(Shot("project_no_project_message.png"), {box});
    ASSERT_TRUE(desktop.Activate(box));
    desktop.Keys({QStringLiteral("Return")});
    // Then a new empty project.
    ASSERT_TRUE(desktop.WaitWindow(kNewProject)) << "no empty project";
    EXPECT_TRUE(desktop.Window(kStartWindow).isEmpty());
    desktop.Close(desktop.Window(kMainWindow));
    ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs));
}
