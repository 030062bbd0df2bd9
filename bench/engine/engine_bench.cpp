// Storage benchmarks on real datasource files in a temporary folder.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_blob.h"
#include "engine/recordset.h"
#include "engine/storage.h"
#include "engine/workspace.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

// The bounds given to every dataset here. The filled shapes stay far inside: with the largest
// seed, 20, x reaches 319.7, and y reaches 148.7 in the 20,000-row fills.
const Rect kWide{-10000000, 10000000, 10000000, -10000000};
// Fill takes these in turn by i % 10, so each type gets a tenth of the rows. A changed number of
// entries needs the same change in that modulus, here and in the bare SQLite benchmark.
const char* kTypes[] = {"wall",  "column",   "door",    "window",   "empty",
                        "label", "distance", "control", "external", "stair"};

// The thirty fields of an object dataset.
QStringList ObjectFields()
{
    QStringList f = {"id_",       "type_",     "level_",        "classid",    "topid",
                     "roomid",    "obj_name",  "land_type",     "height",     "volume",
                     "floor",     "letter",    "parent_letter", "area_",      "area_user",
                     "area_calc", "perimeter", "area_user2",    "area_calc2", "perimeter2"};
    for (int i = 1; i <= 9; ++i)
        f << QStringLiteral("field%1").arg(i);
    f << QStringLiteral("noreport");
    return f;
}

// Ends the whole run on a failure, in release builds too, so no timing is reported for work that
// did not happen. The engine's error is printed even when the failing call was SQLite's own; what
// carries the SQLite text there.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", what, EngineError().Description().toUtf8().constData());
        std::abort();
    }
}

// Makes the fields first and then six indexes over some of them, all before any row is added, so
// the inserts are measured on an indexed dataset.
DatasetPtr MakeObjectDataset(DataSource& ds, const QString& name)
{
    DatasetPtr d = ds.CreateDataset(name, kDatasetMixed, 0, kWide);
    Check(d != nullptr, "create dataset");
    for (const QString& f : ObjectFields()) {
        FieldInfo info;
        info.Name = f;
        // The prefix matches area_calc and area_calc2 only; area_ and the area_user fields stay
        // ordinary text.
        info.FieldType = f.startsWith(QLatin1String("area_calc")) ? kFieldLongText : kFieldText;
        info.Size = 100;
        Check(d->CreateField(info), "create field");
    }
    for (const char* f : {"type_", "id_", "level_", "field1", "field2", "field3"})
        Check(d->CreateIndex(QLatin1String(f)), "index");
    return d;
}

// n wall-sized records with the usual fields of a wall.
void Fill(Dataset& d, int n, int seed = 0)
{
    // The condition is false for every record, so the set starts empty and serves only for adding.
    auto rs = d.Query(QStringLiteral("-1>0"));
    for (int i = 0; i < n; ++i) {
        // Places the shapes on a grid of 200 per row with a step of 1.5, so neighbours do not
        // overlap: i = 201 with seed 0 stands at x 1.5, y 1.5. The integer division in y is
        // intended.
        const double x = (i % 200) * 1.5 + seed;
        const double y = (i / 200) * 1.5;
        GeoRegion g(Points{{x, y}, {x + 1.2, y}, {x + 1.2, y + 0.2}, {x, y + 0.2}});
        g.EnsureStyle().Color = 0x202020;
        Check(rs->AddNew(g), "add");
        // The seed moves the ids by 100,000, so seed 2 and i = 5 give 1200005. Fills of fewer than
        // 100,000 rows with different seeds thus share no id.
        rs->SetFieldValue(QStringLiteral("id_"), QString::number(1000000 + i + seed * 100000));
        rs->SetFieldValue(QStringLiteral("type_"), QLatin1String(kTypes[i % 10]));
        rs->SetFieldValue(QStringLiteral("level_"), QStringLiteral("room"));
        rs->SetFieldValue(QStringLiteral("obj_name"), QStringLiteral("Капитальная"));
        rs->SetFieldValue(QStringLiteral("field1"), QStringLiteral("Кирпич"));
        rs->SetFieldValue(QStringLiteral("perimeter2"), QStringLiteral("25"));
        Check(rs->Update(), "update");
    }
}

// Times one batch from the opening of the guard to its End. Creating the files, counting the rows
// and closing the datasource are done with the clock stopped.
void BM_Add20000InOneBatch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration keeps every run on empty files. It is declared first and
        // so removed last, after the workspace is gone.
        QTemporaryDir dir;
        Workspace ws;
        auto ds = ws.CreateDataSource(QDir(dir.path()).filePath("kvz.sdb"), "kvz", 14);
        auto d = MakeObjectDataset(*ds, QStringLiteral("object_1"));
        EditHistory history(ds);
        state.ResumeTiming();

        BatchGuard step(history, kStepPlain);
        Fill(*d, 20000);
        Check(step.End(), "end batch");

        state.PauseTiming();
        Check(d->RecordCount() == 20000, "count");
        ws.Datasources().CloseAll();
        state.ResumeTiming();
    }
    // Gives rows per second; the figure must follow the count passed to Fill.
    state.SetItemsProcessed(state.iterations() * 20000);
}
// The fixed number of iterations also limits the untimed set-up, which is repeated for each one.
BENCHMARK(BM_Add20000InOneBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 20,000 rows put into the same tables by SQLite alone, in one transaction of the same
// files with the same settings: the attribute row (the same fields, area and perimeter), the
// geometry row with the same encoded blob and bounds, and the same R*Tree entry.
void BM_BareSqliteInsert20000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("kvz.sdb");
        qint64 dataset = 0;
        std::vector<int> columns;
        {
            // The engine creates the files and tables, then closes them before SQLite opens the
            // same path. Only the dataset id and the column numbers leave this block; they are
            // needed to name the tables and columns in the SQL.
            Workspace ws;
            auto ds = ws.CreateDataSource(path, "kvz", 14);
            auto d = MakeObjectDataset(*ds, QStringLiteral("object_1"));
            dataset = d->def().id;
            // The outer loop runs over the names, so columns follows this order whatever the order
            // of the definitions. It must match the order of Row::values, which are bound by
            // position.
            for (const char* f : {"id_", "type_", "level_", "obj_name", "field1", "perimeter2"})
                for (const FieldDef& def : d->def().fields)
                    if (def.name == QLatin1String(f))
                        columns.push_back(def.column);
            ws.Datasources().CloseAll();
        }
        struct Row {
            QByteArray blob;
            Rect bounds;
            double area, perimeter;
            QByteArray values[6];
        };
        // Shapes are built and encoded before the clock starts, so the timing holds SQLite's work
        // without the cost of geometry encoding. The values repeat those Fill writes with seed 0.
        std::vector<Row> rows;
        for (int i = 0; i < 20000; ++i) {
            const double x = (i % 200) * 1.5, y = (i / 200) * 1.5;
            GeoRegion g(Points{{x, y}, {x + 1.2, y}, {x + 1.2, y + 0.2}, {x, y + 0.2}});
            g.EnsureStyle().Color = 0x202020;
            rows.push_back({EncodeGeometry(g),
                            g.Bounds(),
                            g.Area(),
                            g.Length(),
                            {QByteArray::number(1000000 + i), QByteArray(kTypes[i % 10]),
                             QByteArray("room"), QString::fromUtf8("Капитальная").toUtf8(),
                             QString::fromUtf8("Кирпич").toUtf8(), QByteArray("25")}});
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray n = QByteArray::number(dataset);
        auto exec = [&](const QByteArray& sql) {
            Check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                  sqlite3_errmsg(db));
        };
        // Attaching the second file lets one transaction cover both.
        exec("ATTACH DATABASE '" + QDir(dir.path()).filePath("kvz.sdd").toUtf8() + "' AS sdd");
        // Set before BEGIN, since SQLite does not change the journal mode inside a transaction. A
        // negative cache size counts KiB, so each file gets 64 MiB.
        exec("PRAGMA main.journal_mode = DELETE; PRAGMA sdd.journal_mode = DELETE;"
             "PRAGMA main.synchronous = FULL; PRAGMA sdd.synchronous = FULL;"
             "PRAGMA main.cache_size = -65536; PRAGMA sdd.cache_size = -65536;");
        // Area and perimeter take parameters 1 and 2, so the value of column k is bound as 3 + k
        // below. NULL for QmID leaves the key to SQLite.
        QByteArray attrSql = "INSERT INTO main.a" + n + "(QmID, QmUserID, QmArea, QmPerimeter";
        QByteArray marks = "NULL, 0, ?, ?";
        for (int c : columns) {
            attrSql += ", c" + QByteArray::number(c);
            marks += ", ?";
        }
        attrSql += ") VALUES(" + marks + ")";
        // Prepared once outside the clock and reused for each row through reset.
        sqlite3_stmt *attr = nullptr, *geom = nullptr, *tree = nullptr;
        sqlite3_prepare_v2(db, attrSql.constData(), -1, &attr, nullptr);
        sqlite3_prepare_v2(
            db, QByteArray("INSERT INTO sdd.g" + n + " VALUES(?, ?, ?, ?, ?, ?)").constData(), -1,
            &geom, nullptr);
        sqlite3_prepare_v2(
            db, QByteArray("INSERT INTO sdd.r" + n + " VALUES(?, ?, ?, ?, ?)").constData(), -1,
            &tree, nullptr);
        state.ResumeTiming();

        // The timed part begins here and includes COMMIT, as the engine's benchmark includes the
        // end of its batch.
        exec("BEGIN");
        for (const Row& r : rows) {
            sqlite3_bind_double(attr, 1, r.area);
            sqlite3_bind_double(attr, 2, r.perimeter);
            // SQLITE_STATIC makes SQLite use the bytes in place. That holds because rows is not
            // changed and outlives the statements.
            for (int k = 0; k < 6; ++k)
                sqlite3_bind_text(attr, 3 + k, r.values[k].constData(),
                                  static_cast<int>(r.values[k].size()), SQLITE_STATIC);
            Check(sqlite3_step(attr) == SQLITE_DONE, "insert attributes");
            sqlite3_reset(attr);
            // Read right after the attribute insert, because later inserts can change it. The
            // geometry row and the tree entry both take this id, which ties the three together.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(geom, 1, id);
            sqlite3_bind_double(geom, 2, r.bounds.Left);
            sqlite3_bind_double(geom, 3, r.bounds.Bottom);
            sqlite3_bind_double(geom, 4, r.bounds.Right);
            sqlite3_bind_double(geom, 5, r.bounds.Top);
            sqlite3_bind_blob(geom, 6, r.blob.constData(), static_cast<int>(r.blob.size()),
                              SQLITE_STATIC);
            Check(sqlite3_step(geom) == SQLITE_DONE, "insert geometry");
            sqlite3_reset(geom);
            // The R*Tree wants the minimum and maximum of each axis side by side: left, right,
            // bottom, top. The geometry row above has left, bottom, right, top, so the two lists
            // must not be swapped.
            sqlite3_bind_int64(tree, 1, id);
            sqlite3_bind_double(tree, 2, r.bounds.Left);
            sqlite3_bind_double(tree, 3, r.bounds.Right);
            sqlite3_bind_double(tree, 4, r.bounds.Bottom);
            sqlite3_bind_double(tree, 5, r.bounds.Top);
            Check(sqlite3_step(tree) == SQLITE_DONE, "insert tree");
            sqlite3_reset(tree);
        }
        exec("COMMIT");

        state.PauseTiming();
        // The statements are finalized first, as sqlite3_close refuses a connection that still has
        // some.
        sqlite3_finalize(attr);
        sqlite3_finalize(geom);
        sqlite3_finalize(tree);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_BareSqliteInsert20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A dataset of 20,000 objects for the benchmarks that read or edit. The members are destroyed from
// the last to the first, so the dataset and workspace go before the folder with their files. The
// history is local to the constructor and ends with it.
struct QueryFixture {
    QTemporaryDir dir;
    Workspace ws;
    DatasetPtr d;
    QueryFixture()
    {
        auto ds = ws.CreateDataSource(QDir(dir.path()).filePath("kvz.sdb"), "kvz", 14);
        d = MakeObjectDataset(*ds, QStringLiteral("object_1"));
        EditHistory history(ds);
        BatchGuard step(history, kStepPlain);
        Fill(*d, 20000);
        Check(step.End(), "end batch");
    }
};

// Argument 0 asks for one type and finds 2,000 of the 20,000 records; argument 1 joins two types
// with "or" and finds 4,000.
void BM_QueryByType(benchmark::State& state)
{
    // Built on the first call, before the timed loop, and kept for the later arguments and
    // repetitions.
    static QueryFixture f;
    const QString filter = state.range(0) == 0 ? QStringLiteral("type_='wall'")
                                               : QStringLiteral("type_='wall' or type_='column'");
    std::size_t found = 0;
    for (auto _ : state) {
        auto rs = f.d->Query(filter);
        // Fetching the ids belongs to the measurement, together with the query itself.
        found = rs->IDs().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_QueryByType)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reads every found record's type_, as the wall pass and the reports do.
void BM_QueryByTypeAndRead(benchmark::State& state)
{
    // A fixture separate from the one in BM_QueryByType, though filled the same way.
    static QueryFixture f;
    for (auto _ : state) {
        auto rs = f.d->Query(QStringLiteral("type_='wall'"));
        // Walks the 2,000 walls one by one and fetches obj_name as text; the query is timed along
        // with the reads.
        for (bool ok = rs->MoveFirst(); ok; ok = rs->MoveNext())
            benchmark::DoNotOptimize(rs->GetFieldValueText(QStringLiteral("obj_name")));
    }
}
BENCHMARK(BM_QueryByTypeAndRead)->Unit(benchmark::kMillisecond);

// A project of 20 floors: per floor the five datasets, 2,000 records in object_<n>.
struct ProjectFixture {
    QTemporaryDir dir;
    Workspace ws;
    DataSourcePtr kvz;
    // Gives 100 datasets in all. The 20 object datasets hold 40,000 records together; the other 80
    // have a single type_ field and stay empty, so they add the cost of datasets without rows.
    ProjectFixture()
    {
        kvz = ws.CreateDataSource(QDir(dir.path()).filePath("kvz.sdb"), "kvz", 14);
        for (int floor = 1; floor <= 20; ++floor) {
            const QString n = QString::number(floor);
            for (const char* kind : {"main_", "room_", "x_", "cosmetic_"}) {
                auto d =
                    kvz->CreateDataset(QLatin1String(kind) + n,
                                       kind[0] == 'm' ? kDatasetRegion : kDatasetMixed, 0, kWide);
                FieldInfo info;
                info.Name = QStringLiteral("type_");
                info.Size = 10;
                Check(d->CreateField(info), "field");
            }
            auto objects = MakeObjectDataset(*kvz, QStringLiteral("object_") + n);
            // One history and one batch per floor. The floor number is the seed, so floor 1 has
            // ids from 1100000 and floor 2 from 1200000.
            EditHistory history(kvz);
            BatchGuard step(history, kStepPlain);
            Fill(*objects, 2000, floor);
            Check(step.End(), "end batch");
        }
    }
};

// Shared by the copy and open benchmarks and built at the first use by either. Both make that call
// before their timed loop, so the building is not measured.
ProjectFixture& Project()
{
    static ProjectFixture f;
    return f;
}

// The save: every dataset copied into a new datasource, in one transaction.
void BM_CopyProject20Floors(benchmark::State& state)
{
    ProjectFixture& f = Project();
    // Across repetitions too: the fixture's folder keeps every earlier target.
    static int round = 0;
    for (auto _ : state) {
        const QString target =
            QDir(f.dir.path()).filePath(QStringLiteral("save%1.sdb").arg(round++));
        auto save = f.ws.CreateDataSource(target, "kvzsave", 14);
        Check(save != nullptr, "create target");
        const DatasetList list = f.kvz->Datasets();
        // One transaction spans the copies of all datasets, so the commit is paid once per save
        // and not once per dataset.
        WriteTransaction group(*save);
        // The dataset list counts from 1, so the last index is Count() itself.
        for (int i = 1; i <= list.Count(); ++i)
            Check(save->CopyDataset(*list.Item(i), list.Item(i)->Name()) != nullptr, "copy");
        Check(group.Commit(), "commit");
        Check(save->Operation44(), "flush");
        // Frees the name "kvzsave" for the next round; the file remains in the folder. The close
        // falls within the timing.
        f.ws.Datasources().Close("kvzsave");
    }
    state.counters["datasets"] = f.kvz->Datasets().Count();
}
BENCHMARK(BM_CopyProject20Floors)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening with every check (headers, generation ids, quick_check of both files, catalogue).
void BM_OpenProject20Floors(benchmark::State& state)
{
    ProjectFixture& f = Project();
    const QString path = f.kvz->FilePath();
    // A second workspace, because the fixture's own one keeps the same file open as "kvz".
    Workspace ws;
    for (auto _ : state) {
        auto ds = ws.OpenDataSource(path, "open", 14, true);
        Check(ds != nullptr, "open");
        // Closing within the loop makes the next iteration open the file afresh, and it is timed
        // with the opening.
        ws.Datasources().Close("open");
    }
}
BENCHMARK(BM_OpenProject20Floors)->Unit(benchmark::kMillisecond);

// Changes the text and the geometry of the selected records in one batch, then times taking that
// batch back.
void BM_Undo1000RecordStep(benchmark::State& state)
{
    static QueryFixture f;
    auto ds = f.d->DataSource();
    // This history holds just the step made below; the one that filled the fixture is gone, so
    // Undo cannot reach the filling.
    EditHistory history(ds);
    {
        BatchGuard step(history, kStepPlain);
        // Gives 1,000 records as long as the ids run from 1 without gaps, as they do for rows
        // added one after another.
        auto rs = f.d->Query(QStringLiteral("QmID<=1000"));
        for (bool ok = rs->MoveFirst(); ok; ok = rs->MoveNext()) {
            rs->Edit();
            rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("changed"));
            GeometryPtr g = rs->GetGeometry();
            g->Offset(100, 100);
            rs->SetGeometry(*g);
            Check(rs->Update(), "update");
        }
        Check(step.End(), "end batch");
    }
    for (auto _ : state) {
        Check(history.Undo(), "undo");
        state.PauseTiming();
        // Redo, with the clock stopped, puts the changes back so that each timed Undo has the same
        // work to do.
        Check(history.Redo(), "redo");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Undo1000RecordStep)->Unit(benchmark::kMillisecond);

} // namespace
