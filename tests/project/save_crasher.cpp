// A child process for the save crash test: saves the working project over the target and kills
// itself with SIGKILL at the n-th step of the save.
//
//   project_save_crasher <working.sdb> <target.sdb> <backup folder> <n>
//                                     n = 0: no kill; prints the number of steps

#include "engine/workspace.h"
#include "project/project_files.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString work = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString backup = QString::fromLocal8Bit(argv[3]);
    const long killAt = std::strtol(argv[4], nullptr, 10);

    engine::Workspace ws;
    const engine::DataSourcePtr kvz = ws.OpenDataSource(work, QStringLiteral("kvz"), 14);
    if (!kvz)
        return 3;
    long steps = 0;
    project::detail::SetSaveProbe([&] {
        ++steps;
        if (killAt > 0 && steps >= killAt)
            std::raise(SIGKILL);
    });
    const bool ok = project::SaveProjectFiles(ws, *kvz, project::DatPathFor(work), target, backup);
    std::printf("%ld\n", steps);
    return ok ? 0 : 1;
}
