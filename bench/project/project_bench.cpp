// Open and save of a project of 20 floors with 2,000 records each, through the project
// commands of the main window (offscreen), beside SQLite's own VACUUM INTO of the same files.

#include "tests/project/project_fixture.h"

#include "app/main_form.h"
#include "bench/support/bench_main.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "project/action_registry.h"
#include "project/project_controller.h"
#include "project/project_files.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace project::action_names;

namespace {

constexpr int kFloors = 20;
constexpr int kRecords = 2000;

struct Fixture {
    // Declared first and so destroyed last: the form is gone before the folder is removed.
    QTemporaryDir dir;
    QString project;
    std::unique_ptr<app::MainForm> form;
    project::ProjectController* pc = nullptr;

    Fixture()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        // Set before the global variables and the form are made, so that code reading it during
        // their setup finds the temporary folder.
        qputenv("QUONKVZRU_PROGRAM_DIR", dir.filePath(QStringLiteral("prog")).toUtf8());
        common::InitGlobalVar();
        // Answers in place of a user: Yes where that button is offered, otherwise OK. A
        // Yes/No/Cancel question thus gets Yes.
        common::SetMessageInterceptor([](const common::MessageRequest& r) {
            return (r.buttons & common::mbYes) ? int(common::mrYes) : int(common::mrOk);
        });

        project = dir.filePath(QStringLiteral("house.sdb"));
        {
            // The project is made in a subfolder and then saved to its final path. The block ends
            // this workspace before the form opens the saved files.
            engine::Workspace ws;
            QDir().mkpath(dir.filePath(QStringLiteral("made")));
            const engine::DataSourcePtr made =
                kvz::test::MakeProject(ws, dir.filePath(QStringLiteral("made/house.sdb")), kFloors,
                                       kRecords, QStringLiteral("made"));
            // The null test comes first because the save dereferences made.
            if (!made ||
                !project::SaveProjectFiles(ws, *made, project::DatPathFor(made->FilePath()),
                                           project, QString())) {
                std::fprintf(stderr, "cannot make the project: %s\n",
                             qPrintable(common::LastError()));
                std::abort();
            }
        }
        form = std::make_unique<app::MainForm>();
        if (!form->FormCreate())
            std::abort();
        pc = form->ProjectController();
        // Working folders go when the next is made, so that the cache stays small.
        form->Actions().Action(ACT_CASHE_NO_DELETE_ONEXIT)->setChecked(false);
        // The first open happens here, outside any timed loop, so what BM_OpenProject times is
        // opening with a project already open.
        Open();
    }
    void Open()
    {
        // The path is handed over through the form's state, not as an argument, so it must be set
        // before the command runs.
        form->State().LastProjectPath = project;
        pc->ACT_FILE_OPENExecute(false);
        // The outcome is read from the state: the open project's name has to equal the requested
        // path.
        if (form->State().ProjectFileName != project) {
            std::fprintf(stderr, "the project did not open\n");
            std::abort();
        }
    }
};

Fixture& Get()
{
    // The qualified name is the template in kvz::bench; its argument is the struct above, built
    // with its default constructor.
    return kvz::bench::Fixture<Fixture>();
}

void BM_OpenProject(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
        f.Open();
    // 20 * 2,000 = 40,000 records. The size below adds both project files, in units of 1,000,000
    // bytes.
    state.counters["records"] = kFloors * kRecords;
    state.counters["MB"] =
        (QFileInfo(f.project).size() + QFileInfo(project::SddPathFor(f.project)).size()) / 1e6;
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveProject(benchmark::State& state)
{
    Fixture& f = Get();
    // The action is a negative switch, hence the inversion: argument 0 checks it and saves without
    // a backup, 1 unchecks it.
    const bool backup = state.range(0) != 0;
    f.form->Actions().Action(ACT_CASHE_NO_COPIES)->setChecked(!backup);
    // Saves go to a path of their own, since the other benchmarks read f.project. The path stays
    // the same throughout, so later saves meet the file of an earlier one.
    const QString target = f.dir.filePath(QStringLiteral("saved.sdb"));
    for (auto _ : state)
        if (!f.pc->SaveProject(target))
            state.SkipWithError(qPrintable(common::LastError()));
    state.SetLabel(backup ? "with the backup copy" : "without the backup copy");
}
BENCHMARK(BM_SaveProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// SQLite's own copy of the two files of the saved project.
void BM_SqliteVacuumInto(benchmark::State& state)
{
    Fixture& f = Get();
    const QString out = f.dir.filePath(QStringLiteral("vacuum"));
    for (auto _ : state) {
        for (const QString& file : {f.project, project::SddPathFor(f.project)}) {
            // The copy keeps its source's suffix, which gives the two files separate targets.
            const QString to = out + QLatin1Char('.') + QFileInfo(file).suffix();
            // VACUUM INTO fails if the target already exists with content, so the copy of the
            // previous iteration has to go first.
            QFile::remove(to);
            sqlite3* db = nullptr;
            // Read-only access is enough, as VACUUM INTO writes only to the new file. Opening and
            // closing the connection count in the time.
            sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            const QByteArray sql = "VACUUM INTO '" + to.toUtf8() + "'";
            // The error text belongs to the connection, so it is passed on before the close.
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_close(db);
        }
    }
}
BENCHMARK(BM_SqliteVacuumInto)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
