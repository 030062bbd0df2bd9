#pragma once

// Helpers of the tests that run the real program on a desktop (Xvfb with a window manager):
// a private desktop, a desktop tool's output, a background process that is always ended, a
// polling wait, and the editor's own first steps there. Every wait is on what the test looks
// for, with a deadline generous enough for a machine busy with builds.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace kvz::test {

// How long a desktop wait may take before it counts as failed.
inline constexpr int kDesktopWaitMs = 60000;

// Runs a desktop tool (wmctrl, xprop, xdotool …) in env to its end, 30 s at most; its output.
inline QString ToolOutput(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True as soon as done() holds, polled every 50 ms; false after ms without.
template <typename F> bool WaitFor(F done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The running processes whose command line holds text (a profile argument, say).
inline QList<qint64> ProcessesWith(const QByteArray& text)
{
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (entry.toLongLong() > 0 && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().contains(text))
            pids << entry.toLongLong();
    }
    return pids;
}

// The text of a log file in folder; empty while there is none.
inline QString LogText(const QTemporaryDir& folder, const char* name)
{
    QFile f(folder.filePath(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A process for the length of a test: asked to end when it goes, killed when it will not. What
// it writes goes to files, so that it never waits on a full pipe and can be read at any time.
class Background {
public:
    Background(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(logs_.filePath(QStringLiteral("out")));
        process.setStandardErrorFile(logs_.filePath(QStringLiteral("err")));
        process.start(program, args);
        process.waitForStarted(30000);
    }
    ~Background()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // What the process has written so far on its standard error, and on both outputs.
    QString Errors() const { return LogText(logs_, "err"); }
    std::string Output() const
    {
        return QString(LogText(logs_, "out") + LogText(logs_, "err")).toStdString();
    }

    QProcess process;

private:
    QTemporaryDir logs_;
};

// Private folders of one run of the program (settings, the single-instance socket, the home),
// so that runs share nothing.
struct ProgramFolders {
    // The settings file the program reads and writes.
    QString Settings() const { return programDir.filePath(QStringLiteral("settings.dat")); }
    QProcessEnvironment Environment(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("QUONKVZRU_PROGRAM_DIR"), programDir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), home.path());
        return env;
    }

    QTemporaryDir programDir;
    QTemporaryDir runtime;
    QTemporaryDir home;
};

// A private desktop for one test: an X server on a display number the server picks itself and
// reports once it takes connections (so that tests running at the same time never share a
// display, and no client connects before the server is up), and a window manager that is
// running before anything else starts. The server never resets: by default it does so each
// time its last client leaves, and the test's own short-lived tools (wmctrl, xdotool, xwd) are
// often that client, so that a program connecting at that moment is refused or cut off.
class Desktop {
public:
    explicit Desktop(QSize screen = QSize(1600, 1000))
    {
        for (const char* tool :
             {"Xvfb", "openbox", "wmctrl", "xdotool", "xwd", "xwininfo", "xprop", "convert"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                missing_ += QLatin1String(tool) + QLatin1Char(' ');
        if (!missing_.isEmpty())
            return;
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // What the server and the window manager say goes to files: a pipe nobody reads
        // would stop them once it is full.
        server_.setStandardErrorFile(logs_.filePath(QStringLiteral("xvfb.log")));
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"),
                       QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        const bool reported = WaitFor(
            [&] {
                server_.waitForReadyRead(50);
                number += server_.readAllStandardOutput();
                return number.contains('\n') || server_.state() == QProcess::NotRunning;
            },
            kDesktopWaitMs);
        if (!reported || !number.contains('\n')) {
            failure_ = QStringLiteral("the X server did not start: ") + Diagnosis();
            return;
        }
        display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        env_.insert(QStringLiteral("DISPLAY"), display_);
        wm_.setProcessEnvironment(env_);
        wm_.setStandardOutputFile(logs_.filePath(QStringLiteral("openbox.log")));
        wm_.setStandardErrorFile(logs_.filePath(QStringLiteral("openbox.log")), QIODevice::Append);
        wm_.start(QStringLiteral("openbox"), {});
        if (!WaitFor(
                [&] {
                    return Tool(QStringLiteral("wmctrl"), {QStringLiteral("-m")})
                        .contains(QStringLiteral("Openbox"));
                },
                kDesktopWaitMs))
            failure_ = QStringLiteral("the window manager did not start: ") + Diagnosis();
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
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The tools that are not installed; the desktop is not started then.
    QString Missing() const { return missing_; }
    // Why the desktop could not start; empty when it runs.
    QString Failure() const { return failure_; }
    QString Display() const { return display_; }
    // The environment of a program on this desktop.
    QProcessEnvironment Environment() const { return env_; }

    QString Tool(const QString& program, const QStringList& args) const
    {
        return ToolOutput(program, args, env_);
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
    bool WaitWindow(const QString& text, bool present = true, int ms = kDesktopWaitMs) const
    {
        return WaitFor([&] { return Window(text).isEmpty() != present; }, ms);
    }
    // The window whose title is exactly title; empty when there is none.
    QString WindowTitled(const QString& title) const
    {
        for (const QString& line : Tool(QStringLiteral("wmctrl"), {QStringLiteral("-l")})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty) == title)
                return line.section(QLatin1Char(' '), 0, 0);
        return {};
    }
    // The window manager's close request, as the window's close button gives it.
    void Close(const QString& id) const
    {
        Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), id});
    }
    // The managed windows from the bottom of the window manager's stack to its top, as
    // numbers in hexadecimal without "0x".
    QStringList Stacking() const
    {
        const QString line =
            Tool(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QStringList ids;
        for (const QString& id :
             line.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << QString::number(id.trimmed().toULongLong(nullptr, 16), 16);
        return ids;
    }
    // The window that has the focus, as a number.
    qulonglong ActiveWindow() const
    {
        return Tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
            .trimmed()
            .toULongLong();
    }
    // Brings the window to the front and waits until it has the focus.
    bool Activate(const QString& id) const
    {
        bool ok = false;
        const qulonglong wanted = id.toULongLong(&ok, 16);
        return WaitFor(
            [&] {
                if (ActiveWindow() == wanted)
                    return true;
                Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), id});
                return ActiveWindow() == wanted;
            },
            kDesktopWaitMs);
    }
    // The window's inside (without the frame), in screen pixels.
    QRect ClientRect(const QString& id) const
    {
        const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const auto value = [&](const char* key) {
            for (const QString& line : info.split('\n'))
                if (line.contains(QLatin1String(key)))
                    return line.section(QLatin1Char(':'), 1).trimmed().toInt();
            return 0;
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                value("Height")};
    }

    // Keys go to the window with the focus, in the order sent: a program reads them in that
    // order whenever it gets to them.
    void Keys(const QStringList& keys) const
    {
        for (const QString& k : keys)
            Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), k});
    }
    void Type(const QString& text) const
    {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
    }
    // The shown windows of the program that owns window which the window manager does not
    // manage: its open menus and other pop-ups.
    QStringList PopupWindows(const QString& window) const
    {
        const QString wmClass = Tool(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
        const QString name = wmClass.section(QLatin1Char('"'), 1, 1);
        if (name.isEmpty())
            return {};
        QList<qulonglong> managed;
        for (const QString& line :
             Tool(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split('\n'))
            managed << line.section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16);
        QStringList popups;
        for (const QString& id : Tool(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--classname"), name})
                                     .split('\n', Qt::SkipEmptyParts))
            if (!managed.contains(id.toULongLong()))
                popups << id;
        return popups;
    }
    int Popups(const QString& window) const { return int(PopupWindows(window).size()); }
    // A command of window's menu bar by the keyboard, as a user without the mouse gives it:
    // Alt, the menu menus to the right of the first (a negative count goes left, round the end
    // of the menu bar), opened, awaited until it stands open, then the item downs below the
    // first; awaited by the title of the window the command opens. Only keys of the plain keyboard
    // map are sent: xdotool would change the map for a moment to send any other (a Cyrillic access
    // key), and a busy program reads the key after the map is back.
    bool MenuCommand(const QString& window, int menu, int downs, const QString& expected) const
    {
        if (!Activate(window) || Popups(window) > 0)
            return false;
        QStringList keys = {QStringLiteral("alt")};
        for (int i = 0; i < std::abs(menu); ++i)
            keys << (menu > 0 ? QStringLiteral("Right") : QStringLiteral("Left"));
        keys << QStringLiteral("Down");
        Keys(keys);
        if (!WaitFor([&] { return Popups(window) > 0; }, kDesktopWaitMs))
            return false;
        keys.clear();
        for (int i = 0; i < downs; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        Keys(keys);
        return WaitWindow(expected);
    }

    // The mouse, in screen pixels: a move in steps, as a hand moves it, so that the program
    // sees the way and not only the end.
    void MoveTo(QPoint to) const
    {
        const QPoint from = Pointer();
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            const QPoint p = from + (to - from) * i / kSteps;
            Tool(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        }
    }
    QPoint Pointer() const
    {
        QPoint p;
        for (const QString& part :
             Tool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}).split(' ')) {
            if (part.startsWith(QLatin1String("x:")))
                p.setX(part.mid(2).toInt());
            else if (part.startsWith(QLatin1String("y:")))
                p.setY(part.mid(2).toInt());
        }
        return p;
    }
    void Click(QPoint at, int button = 1, int repeat = 1) const
    {
        MoveTo(at);
        Tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"),
                                         QString::number(repeat), QString::number(button)});
    }

    // The screen as it is now.
    QImage Grab() const { return Xwd({QStringLiteral("-root")}); }
    // The screen once it has stopped changing: two grabs in a row alike, or the last of a few
    // seconds of grabs where something keeps moving (a blinking text cursor).
    QImage SettledGrab() const
    {
        QImage last = Grab();
        WaitFor(
            [&] {
                const QImage now = Grab();
                const bool same = now == last;
                last = now;
                return same;
            },
            3000);
        return last;
    }
    // The screen once seen(screen) holds, grabbed again until it does (ms at most); the last
    // grab either way. What a check looks for is waited for, not a screen that merely stopped
    // changing, which a slow program still has to draw.
    QImage GrabWhen(const std::function<bool(const QImage&)>& seen, int ms = kDesktopWaitMs) const
    {
        QImage screen;
        WaitFor(
            [&] {
                screen = Grab();
                return seen(screen);
            },
            ms);
        return screen;
    }
    // The settled screen as a user sees it, kept under the build tree: the root window, with
    // every listed window of the program grabbed on its own laid over it (the window manager's
    // frames stay).
    QImage Shot(const QString& path, const QStringList& windows = {}) const
    {
        QImage screen = SettledGrab();
        for (const QString& id : windows) {
            const QImage part = Xwd({QStringLiteral("-id"), id});
            QPainter painter(&screen);
            painter.drawImage(ClientRect(id).topLeft(), part);
        }
        screen.save(path);
        return screen;
    }

private:
    // What xwd grabs with these arguments (the root or one window), as an image.
    QImage Xwd(QStringList args) const
    {
        QProcess grab;
        QProcess toPng;
        grab.setProcessEnvironment(env_);
        grab.setStandardOutputProcess(&toPng);
        grab.start(QStringLiteral("xwd"), args << QStringLiteral("-silent"));
        toPng.start(QStringLiteral("convert"), {QStringLiteral("xwd:-"), QStringLiteral("png:-")});
        grab.waitForFinished(30000);
        toPng.waitForFinished(30000);
        return QImage::fromData(toPng.readAllStandardOutput(), "PNG");
    }
    // What the server and the window manager said and how they stand.
    QString Diagnosis()
    {
        const auto state = [](QProcess& p) {
            p.waitForFinished(0);
            return p.state() == QProcess::NotRunning
                       ? QStringLiteral("ended (exit %1, %2)")
                             .arg(p.exitCode())
                             .arg(p.exitStatus() == QProcess::CrashExit
                                      ? QStringLiteral("by a signal")
                                      : QStringLiteral("normally"))
                       : QStringLiteral("runs");
        };
        return QStringLiteral("display %1; the server %2: %3; the window manager %4: %5")
            .arg(display_, state(server_), LogText(logs_, "xvfb.log"), state(wm_),
                 LogText(logs_, "openbox.log"));
    }

    QTemporaryDir logs_;
    QString missing_;
    QString failure_;
    QString display_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess wm_;
};

// The editor's windows, by what their titles hold: the main window's caption holds the
// program's version, and the project's file once it has one.
inline const QString kMainWindow = QStringLiteral("v1.5.220300");
inline const QString kNewProject = QStringLiteral("(Проект: )");
inline const QString kStartWindow = QStringLiteral("Запуск программы");
inline const QString kSaveDialog = QStringLiteral("Сохранить проект как");

// "Начать работу", the start window's default button, by Enter: true once the main window's
// caption shows a new project.
inline bool StartNewProject(const Desktop& desktop)
{
    if (!desktop.Activate(desktop.Window(kStartWindow)))
        return false;
    desktop.Keys({QStringLiteral("Return")});
    return desktop.WaitWindow(kNewProject);
}

// "Файл" → "Сохранить проект" (its third item) of main, a new project's window: the save dialog,
// target typed into it and Enter. The settled screen with the dialog is kept as shot first
// where one is named. False when the dialog did not come.
inline bool SaveNewProjectAs(const Desktop& desktop, const QString& main, const QString& target,
                             const QString& shot = {})
{
    if (!desktop.MenuCommand(main, 0, 2, kSaveDialog))
        return false;
    const QString dialog = desktop.Window(kSaveDialog);
    if (!desktop.Activate(dialog))
        return false;
    desktop.Keys({QStringLiteral("ctrl+a")});
    desktop.Type(target);
    if (!shot.isEmpty())
        desktop.Shot(shot, {dialog});
    desktop.Keys({QStringLiteral("Return")});
    return true;
}

} // namespace kvz::test

// Skips the test where a desktop tool is not installed and fails it where the desktop did not
// start. A macro: only the test's own body can skip it or end it.
#define KVZ_REQUIRE_DESKTOP(desktop)                                                               \
    if (!(desktop).Missing().isEmpty())                                                            \
        GTEST_SKIP() << "needed: " << (desktop).Missing().toStdString() << " (scripts/deps.sh)";   \
    ASSERT_TRUE((desktop).Failure().isEmpty()) << (desktop).Failure().toStdString()
