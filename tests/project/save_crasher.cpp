// A child process for the save crash test: saves the working project over the target and kills
// itself with SIGKILL at the n-th step of the save, or at the n-th file operation (write, sync,
// truncate or delete) that SQLite makes on the way.
//
//   project_save_crasher <working.sdb> <target.sdb> <backup folder> step|io <n>
//                        n = 0: no kill; prints the number of steps and of file operations

#include "engine/workspace.h"
#include "project/project_files.h"
#include "tests/support/crash_vfs.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6)
        return 2;
    const QString work = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString backup = QString::fromLocal8Bit(argv[3]);
    const bool atSteps = std::strcmp(argv[4], "step") == 0;
    const long n = std::strtol(argv[5], nullptr, 10);
    if (!atSteps)
        kvz::test::CrashVfsKillAt = n;
    kvz::test::InstallCrashVfs("kvzsavecrash");

    engine::Workspace ws;
    const engine::DataSourcePtr kvz = ws.OpenDataSource(work, QStringLiteral("kvz"), 14);
    if (!kvz)
        return 3;
    // Only the save's own file operations count.
    kvz::test::CrashVfsOperations = 0;
    long steps = 0;
    project::detail::SetSaveProbe([&] {
        ++steps;
        if (atSteps && n > 0 && steps >= n)
            std::raise(SIGKILL);
    });
    const bool ok = project::SaveProjectFiles(ws, *kvz, project::DatPathFor(work), target, backup);
    std::printf("%ld %ld\n", steps, kvz::test::CrashVfsOperations);
    return ok ? 0 : 1;
}
