// A surveyor's first session with the real program on a desktop (Xvfb with a window manager):
// the start window, a new project, floors added through the menu, the project saved through the
// save dialog, and opened again from the command line.
// Screenshots of each step are kept for a person to look at.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "common/ini_file.h"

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

using kvz::test::WaitFor;

class Desktop {
public:
    Desktop()
    {
        xvfb_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        for (const char* tool : {"wmctrl", "xdotool", "xwd", "xwininfo", "convert"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                missing_ += QLatin1String(tool) + QLatin1Char(' ');
        if (xvfb_.isEmpty() || openbox.isEmpty())
            missing_ += QStringLiteral("Xvfb openbox");
        if (!missing_.isEmpty())
            return;
        int number = 0;
        do {
            number = 300 + QRandomGenerator::global()->bounded(300);
        } while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
        display_ = QStringLiteral(":%1").arg(number);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env_.insert(QStringLiteral("DISPLAY"), display_);
        server_.start(xvfb_, {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        WaitFor([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                10000);
        wm_.setProcessEnvironment(env_);
        wm_.start(openbox, {});
        WaitFor(
            [&] {
                return Tool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains("Openbox");
            },
            10000);
    }
    ~Desktop()
    {
        for (QProcess* p : {&wm_, &server_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
    }
    QString Missing() const { return missing_; }
    QProcessEnvironment Environment() const { return env_; }

    QString Tool(const QString& program, const QStringList& args) const
    {
        return kvz::test::ToolOutput(program, args, env_);
    }
    void Keys(const QStringList& keys) const
    {
        for (const QString& k : keys) {
            Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), k});
            QThread::msleep(150);
        }
    }
    // A menu command by keys, with its window awaited; tried again after Escapes when the
    // window does not come (a key lost while the desktop is busy).
    bool MenuCommand(const QString& mainWindow, const QString& menuKey, int downs,
                     const QString& expected) const
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Activate(mainWindow);
            Keys({menuKey});
            QThread::msleep(600);
            for (int i = 0; i < downs; ++i)
                Keys({QStringLiteral("Down")});
            Keys({QStringLiteral("Return")});
            if (WaitWindow(expected, true, 8000))
                return true;
            Keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
        }
        return false;
    }
    void Type(const QString& text) const
    {
        Tool(QStringLiteral("xdotool"),
             {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    // The id of the first window whose title contains text; empty when none.
    QString Window(const QString& text) const
    {
        for (const QString& line :
             Tool(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split('\n'))
            if (line.contains(text))
                return line.section(QLatin1Char(' '), 0, 0);
        return {};
    }
    bool WaitWindow(const QString& text, bool present = true, int ms = 20000) const
    {
        return WaitFor([&] { return Window(text).isEmpty() != present; }, ms);
    }
    void Activate(const QString& id) const
    {
        Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), id});
        QThread::msleep(400);
    }
    // The screen as a user sees it: the root window, with every window of the program grabbed
    // on its own laid over it (the window manager's frames stay).
    void Shot(const QString& name, const QStringList& windows) const
    {
        QThread::msleep(700);
        const QString out = kvz::test::outputPath(name);
        Tool(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("xwd -root -silent | convert xwd:- '%1'").arg(out)});
        for (const QString& id : windows) {
            const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
            const auto value = [&](const char* key) {
                for (const QString& line : info.split('\n'))
                    if (line.contains(QLatin1String(key)))
                        return line.section(QLatin1Char(':'), 1).trimmed();
                return QString();
            };
            const QString part = out + QStringLiteral(".part.png");
            Tool(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("xwd -id %1 -silent | convert xwd:- '%2'").arg(id, part)});
            Tool(QStringLiteral("convert"),
                 {out, part, QStringLiteral("-geometry"),
                  QStringLiteral("+%1+%2").arg(value("Absolute upper-left X"),
                                               value("Absolute upper-left Y")),
                  QStringLiteral("-composite"), out});
            QFile::remove(part);
        }
    }

private:
    QString missing_;
    QString xvfb_;
    QString display_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess wm_;
};

class Program {
public:
    Program(const Desktop& desktop, const QProcessEnvironment& env, const QStringList& args)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QUONKVZRU_EXE), args);
        process.waitForStarted(10000);
        (void)desktop;
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QProcess process;
};

} // namespace

TEST(XvfbProject, StartNewAddFloorsSaveAndReopen)
{
    Desktop desktop;
    if (!desktop.Missing().isEmpty())
        GTEST_SKIP() << "needed: " << desktop.Missing().toStdString() << " (scripts/deps.sh)";
    QTemporaryDir programDir;
    QTemporaryDir runtime;
    QTemporaryDir projects;
    QProcessEnvironment env = desktop.Environment();
    env.insert(QStringLiteral("QUONKVZRU_PROGRAM_DIR"), programDir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString caption = QString::fromUtf8("v1.5.220300");
    const QString target = projects.filePath(QStringLiteral("house.sdb"));

    {
        Program program(desktop, env, {});
        // 1. The start window in front of the main window.
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Запуск программы"))) << "no start window";
        const QString start = desktop.Window(QString::fromUtf8("Запуск программы"));
        desktop.Shot(QStringLiteral("project_1_start_window.png"), {start});

        // 2. "Начать работу" (the default button): a new project.
        desktop.Activate(start);
        desktop.Keys({QStringLiteral("Return")});
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: )"))) << "no new project";
        const QString main = desktop.Window(caption);
        desktop.Activate(main);
        desktop.Shot(QStringLiteral("project_2_new_project.png"), {});

        // 3. Two floors through "Слои" → "Добавить этаж", the floor number typed.
        for (const char* floor : {"2", "3"}) {
            // "&Слои" by its letter; its first item.
            ASSERT_TRUE(desktop.MenuCommand(main, QStringLiteral("alt+Cyrillic_es"), 0,
                                            QString::fromUtf8("Добавить этаж")))
                << floor;
            const QString add = desktop.Window(QString::fromUtf8("Добавить этаж"));
            desktop.Activate(add);
            desktop.Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                          QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
            desktop.Type(QLatin1String(floor));
            if (QLatin1String(floor) == QLatin1String("3"))
                desktop.Shot(QStringLiteral("project_3_add_floor_dialog.png"), {add});
            desktop.Keys({QStringLiteral("Return")});
            ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("Добавить этаж"), false)) << floor;
        }

        // 4. "&Файл" → "Сохранить проект" (its third item): a new project asks for its file.
        ASSERT_TRUE(desktop.MenuCommand(main, QStringLiteral("alt+Cyrillic_ef"), 2,
                                        QString::fromUtf8("Сохранить проект как")))
            << "no save dialog";
        const QString save = desktop.Window(QString::fromUtf8("Сохранить проект как"));
        desktop.Activate(save);
        desktop.Keys({QStringLiteral("ctrl+a")});
        desktop.Type(target);
        desktop.Shot(QStringLiteral("project_4_save_dialog.png"), {save});
        desktop.Keys({QStringLiteral("Return")});
        ASSERT_TRUE(desktop.WaitWindow(target)) << "the caption does not show the saved file";
        desktop.Shot(QStringLiteral("project_5_saved.png"), {});
        ASSERT_TRUE(QFileInfo::exists(target));
        ASSERT_TRUE(QFileInfo::exists(projects.filePath(QStringLiteral("house.sdd"))));
        const QString dat = projects.filePath(QStringLiteral("house.dat"));
        EXPECT_EQ(common::IniReadString(dat, QStringLiteral("LAYER_2"), QStringLiteral("Etazh")),
                  QStringLiteral("2"));
        EXPECT_EQ(common::IniReadString(dat, QStringLiteral("LAYER_3"), QStringLiteral("Etazh")),
                  QStringLiteral("3"));

        // A saved project closes without a question.
        desktop.Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), main});
        ASSERT_TRUE(program.process.waitForFinished(15000)) << "the program did not close";
        EXPECT_EQ(program.process.exitCode(), 0);
    }

    // 5. Opened again from the command line, in quotes as a file manager may pass it.
    {
        Program program(desktop, env, {QLatin1Char('"') + target + QLatin1Char('"')});
        ASSERT_TRUE(desktop.WaitWindow(QString::fromUtf8("(Проект: ") + target + QLatin1Char(')')))
            << "the project did not open";
        EXPECT_TRUE(desktop.Window(QString::fromUtf8("Запуск программы")).isEmpty());
        desktop.Shot(QStringLiteral("project_6_reopened.png"), {});
        desktop.Tool(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-c"), desktop.Window(caption)});
        ASSERT_TRUE(program.process.waitForFinished(15000));
    }
}
