/*
 * Runs the registered benchmarks under a QApplication, then empties a shared list of callbacks.
 * Fixture adds to it through AtTeardown once its object is built, so a fixture made inside
 * another's constructor is registered earlier and destroyed later.
 */
#include "bench/support/bench_main.h"

#include "engine/resource_library.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace kvz::bench {
namespace {

std::vector<std::function<void()>>& Teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

QString ResourcesFolder()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("../../bin");
    // The folder alone is not enough: it counts only when the default fill library is in it.
    return QFileInfo::exists(QDir(beside).filePath(engine::kDefaultFillLibraryFile))
               ? beside
               : QStringLiteral(KVZ_SOURCE_DIR "/resources");
}

void AtTeardown(std::function<void()> teardown)
{
    Teardowns().push_back(std::move(teardown));
}

} // namespace kvz::bench

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& teardowns = kvz::bench::Teardowns();
    while (!teardowns.empty()) {
        // Taken off the list before it runs, so a teardown may add another.
        const std::function<void()> teardown = std::move(teardowns.back());
        teardowns.pop_back();
        teardown();
    }
    return 0;
}
