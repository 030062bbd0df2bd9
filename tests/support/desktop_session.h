#pragma once

// Helpers of the tests that run the real program on a desktop (Xvfb with a window manager):
// a desktop tool's output, a background process that is always ended, and a polling wait.

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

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
