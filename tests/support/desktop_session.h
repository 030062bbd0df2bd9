#pragma once

// Helpers of the tests that run the real program on a desktop (Xvfb with a window manager):
// a desktop tool's output, a background process that is always ended, a polling wait, and a
// desktop of its own.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace kvz::test {

// Runs a desktop tool (wmctrl, xprop, xdotool …) in env to its end, 10 s at most; its output.
inline QString ToolOutput(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True as soon as done() holds, polled every 100 ms; false after ms without.
template <typename F> bool WaitFor(F done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// A process for the length of a test: asked to end when it goes, killed when it will not.
class Background {
public:
    Background(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        process.waitForStarted(10000);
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

    QProcess process;
};

} // namespace kvz::test

namespace kvz::test {

// A display of its own (Xvfb, a random free number from 700 on) with a window manager (openbox)
// for the length of a test, and the environment for the programs shown on it (no offscreen
// platform, HOME and XDG_RUNTIME_DIR in a fresh folder). Missing() names what is not installed
// of those and of the further tools the test asks for; nothing starts then.
class XDesktop {
public:
    explicit XDesktop(const QStringList& tools = {})
    {
        for (const QString& tool : QStringList{QStringLiteral("Xvfb"), QStringLiteral("openbox"),
                                               QStringLiteral("wmctrl")} +
                                       tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missing_ << tool;
        if (!missing_.isEmpty())
            return;
        int number = 0;
        do {
            number = 700 + QRandomGenerator::global()->bounded(200);
        } while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
        const QString display = QStringLiteral(":%1").arg(number);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env_.insert(QStringLiteral("DISPLAY"), display);
        env_.insert(QStringLiteral("HOME"), home_.path());
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        server_ = std::make_unique<Background>(
            QStringLiteral("Xvfb"),
            QStringList{display, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")},
            env_);
        WaitFor([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                10000);
        wm_ = std::make_unique<Background>(QStringLiteral("openbox"), QStringList{}, env_);
        WaitFor(
            [&] {
                return Tool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains("Openbox");
            },
            10000);
    }
    ~XDesktop()
    {
        // The window manager before its display.
        wm_.reset();
        server_.reset();
    }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    [[nodiscard]] QString Missing() const { return missing_.join(QLatin1Char(' ')); }
    [[nodiscard]] QProcessEnvironment Environment() const { return env_; }
    [[nodiscard]] QString Home() const { return home_.path(); }
    QString Tool(const QString& program, const QStringList& args) const
    {
        return ToolOutput(program, args, env_);
    }
    // The screen as a user sees it, into the PNG file png: the root window, with the windows
    // given (ids as xwininfo takes them) grabbed on their own and laid over it in that order (a
    // grab of the root alone misses a frameless window). Needs xwd, xwininfo and convert.
    void Shot(const QString& png, const QStringList& windows) const
    {
        const QString shell = QStringLiteral("sh");
        Tool(shell, {QStringLiteral("-c"),
                     QStringLiteral("xwd -root -silent | convert xwd:- '%1'").arg(png)});
        for (const QString& id : windows) {
            const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
            auto value = [&](const char* key) {
                for (const QString& line : info.split(QLatin1Char('\n')))
                    if (line.contains(QLatin1String(key)))
                        return line.section(QLatin1Char(':'), 1).trimmed();
                return QString();
            };
            Tool(shell, {QStringLiteral("-c"),
                         QStringLiteral("xwd -id %1 -silent | convert xwd:- '%2.part.png' && "
                                        "convert '%2' '%2.part.png' -geometry +%3+%4 -composite "
                                        "'%2' && rm -f '%2.part.png'")
                             .arg(id, png, value("Absolute upper-left X"),
                                  value("Absolute upper-left Y"))});
        }
    }

private:
    QStringList missing_;
    QTemporaryDir home_;
    QProcessEnvironment env_;
    std::unique_ptr<Background> server_;
    std::unique_ptr<Background> wm_;
};

} // namespace kvz::test
