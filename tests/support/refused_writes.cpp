#include "tests/support/refused_writes.h"

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/storage.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace kvz::test {
namespace {

bool Exec(const engine::Dataset& dataset, const QByteArray& sql)
{
    const engine::DataSourcePtr source = dataset.LiveDataSource();
    if (!source)
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(source->FilePath().toUtf8().constData(), &db) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 2000);
        ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

QByteArray Table(const engine::Dataset& dataset)
{
    return "a" + QByteArray::number(dataset.def().id);
}

} // namespace

bool RefuseWrites(const engine::Dataset& dataset, Write what, qint64 onlyId)
{
    const char* op = what == Write::Insert ? "INSERT" : what == Write::Update ? "UPDATE" : "DELETE";
    const QByteArray table = Table(dataset);
    const QByteArray name = "kvz_refuse_" + table + "_" + op + "_" + QByteArray::number(onlyId);
    QByteArray when;
    if (onlyId != 0 && what != Write::Insert)
        when = " WHEN old.QmID = " + QByteArray::number(onlyId);
    return Exec(dataset, "CREATE TRIGGER " + name + " BEFORE " + op + " ON " + table + when +
                             " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
}

bool AllowWrites(const engine::Dataset& dataset)
{
    const QByteArray table = Table(dataset);
    const engine::DataSourcePtr source = dataset.LiveDataSource();
    if (!source)
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(source->FilePath().toUtf8().constData(), &db) == SQLITE_OK;
    QByteArray drops;
    if (ok) {
        sqlite3_stmt* s = nullptr;
        const QByteArray list =
            "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'kvz_refuse_" +
            table + "_%'";
        ok = sqlite3_prepare_v2(db, list.constData(), -1, &s, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(s) == SQLITE_ROW)
            drops += "DROP TRIGGER " +
                     QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ";";
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return ok && (drops.isEmpty() || Exec(dataset, drops));
}

} // namespace kvz::test
