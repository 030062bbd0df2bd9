// A child process for the crash test: runs one edit batch on a datasource and kills itself
// with SIGKILL at the n-th file operation (write, sync, truncate or delete) that SQLite makes.
//
//   engine_crash_writer <datasource.sdb> <n>     n = 0: no kill; prints the operation count
//
// The batch: changes records 1..50, deletes 51..100 and adds 2000 records, with a small page
// cache so that pages spill to disk inside the batch as well as at its commit.

#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "tests/support/crash_vfs.h"

#include <QCoreApplication>
#include <QString>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

sqlite3* lastConnection = nullptr;

int NoteConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    lastConnection = db;
    return SQLITE_OK;
}

int Die(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what,
                 engine::EngineError().Description().toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: engine_crash_writer <file.sdb> <kill-at>\n");
        return 2;
    }
    kvz::test::CrashVfsKillAt = std::atol(argv[2]);
    kvz::test::InstallCrashVfs("kvzcrash");
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(NoteConnection));

    engine::Workspace ws;
    auto ds = ws.OpenDataSource(QString::fromLocal8Bit(argv[1]), QStringLiteral("kvz"), 14);
    if (!ds)
        return Die("open");
    auto d = ds->Datasets().Item(QStringLiteral("object_1"));
    if (!d)
        return Die("dataset");
    // A tiny page cache, so that pages spill to the files inside the batch too.
    if (!lastConnection ||
        sqlite3_exec(lastConnection, "PRAGMA main.cache_size = 16; PRAGMA sdd.cache_size = 16",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return Die("cache");
    engine::EditHistory history(ds);
    engine::BatchGuard step(history, engine::kStepPlain);
    if (!step.Ok())
        return Die("batch");
    auto change = d->Query(QStringLiteral("QmID<=50"));
    for (bool ok = change->MoveFirst(); ok; ok = change->MoveNext()) {
        change->Edit();
        change->SetFieldValue(QStringLiteral("type_"), QStringLiteral("changed"));
        if (!change->Update())
            return Die("update");
    }
    auto gone = d->Query(QStringLiteral("QmID>50 and QmID<=100"));
    if (!gone->DeleteRecords())
        return Die("delete");
    auto add = d->Query(QStringLiteral("-1>0"));
    for (int i = 0; i < 2000; ++i) {
        engine::GeoRegion g(
            engine::Points{{double(i), 0}, {i + 1.0, 0}, {i + 1.0, 1}, {double(i), 1}});
        add->AddNew(g);
        add->SetFieldValue(QStringLiteral("id_"), QString::number(5000000 + i));
        add->SetFieldValue(QStringLiteral("type_"), QStringLiteral("added"));
        if (!add->Update())
            return Die("add");
    }
    if (!step.End())
        return Die("commit");
    std::printf("%ld\n", kvz::test::CrashVfsOperations);
    return 0;
}
