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
    if (!desktop.Missing().isEmpty())
        GTEST_SKIP() << "needed: " << desktop.Missing().toStdString() << " (scripts/deps.sh)";
    ASSERT_TRUE(desktop.Failure().isEmpty()) << desktop.Failure().toStdString();
    ProgramFolders folders;
    QTemporaryDir projects;
    const QProcessEnvironment env = folders.Environment(desktop.Environment());
    const QString caption = QString::fromUtf8("v1.5.220300");
    const QString target = projects.filePath(QStringLiteral("house.sdb"));

    {
        Background program(QStringLiteral(QUONKVZRU_EXE), {}, env);
        // 1. The start window in front of the main window.
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Запуск программы")))
            << "no start window: " << program.Output();
        const QString start = desktop.Window(QString::fromUtf8("Запуск программы"));
        desktop.Shot(Shot("project_1_start_window.png"), {start});

        // 2. "Начать работу" (the default button): a new project.
        ASSERT_TRUE(desktop.Activate(start));
        desktop.Keys({QStringLiteral("Return")});
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: )"))) << "no new project";
        const QString main = desktop.Window(caption);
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
        ASSERT_TRUE(desktop.MenuCommand(main, 0, 2, QString::fromUtf8("Сохранить проект как")))
            << "no save dialog";
        const QString save = desktop.Window(QString::fromUtf8("Сохранить проект как"));
        ASSERT_TRUE(desktop.Activate(save));
        desktop.Keys({QStringLiteral("ctrl+a")});
        desktop.Type(target);
        desktop.Shot(Shot("project_4_save_dialog.png"), {save});
        desktop.Keys({QStringLiteral("Return")});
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
        desktop.Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), main});
        ASSERT_TRUE(program.process.waitForFinished(kvz::test::kDesktopWaitMs))
            << "the program did not close";
        EXPECT_EQ(program.process.exitCode(), 0);
    }

    // 5. Opened again from the command line, in quotes as a file manager may pass it.
    {
        Background program(QStringLiteral(QUONKVZRU_EXE),
                           {QLatin1Char('"') + target + QLatin1Char('"')}, env);
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: ") + target + QLatin1Char(')')))
            << "the project did not open";
        EXPECT_TRUE(desktop.Window(QString::fromUtf8("Запуск программы")).isEmpty());
        desktop.Shot(Shot("project_6_reopened.png"));
        desktop.Tool(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-c"), desktop.Window(caption)});
        ASSERT_TRUE(program.process.waitForFinished(kvz::test::kDesktopWaitMs));
    }
}

TEST(XvfbProject, AFileThatIsNoProjectGivenOnTheCommandLineIsToldAndLeavesAnEmptyProject)
{
    Desktop desktop;
    if (!desktop.Missing().isEmpty())
        GTEST_SKIP() << "needed: " << desktop.Missing().toStdString() << " (scripts/deps.sh)";
    ASSERT_TRUE(desktop.Failure().isEmpty()) << desktop.Failure().toStdString();
    ProgramFolders folders;
    QTemporaryDir files;
    const QString caption = QStringLiteral("v1.5.220300");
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
                if (line.contains(title) && !line.contains(caption))
                    box = line.section(QLatin1Char(' '), 0, 0);
            return !box.isEmpty();
        },
        kDesktopWaitMs))
        << "no message: " << program.Output();
    EXPECT_TRUE(desktop.Window(QString::fromUtf8("Запуск программы")).isEmpty());
    desktop.Shot(kvz::test::outputPath(QStringLiteral("project_no_project_message.png")), {box});
    ASSERT_TRUE(desktop.Activate(box));
    desktop.Keys({QStringLiteral("Return")});
    // Then a new empty project.
    ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: )"))) << "no empty project";
    EXPECT_TRUE(desktop.Window(QString::fromUtf8("Запуск программы")).isEmpty());
    desktop.Tool(QStringLiteral("wmctrl"),
                 {QStringLiteral("-i"), QStringLiteral("-c"), desktop.Window(caption)});
    ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs));
}
