/*
 * Makes a dataset's own SQLite table refuse inserts, updates or deletes, so the failure comes from
 * the database itself while the engine runs as usual. Each refusal is a trigger stored in the
 * datasource's file through a short-lived second connection, so it stays there after that
 * connection closes. The trigger names share the prefix kvz_refuse_ plus the table name, and
 * AllowWrites finds them by that pattern to drop them. The dataset needs a live datasource,
 * otherwise the calls return false.
 */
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
        // Waits up to two seconds for a lock held by another connection to the file, instead of
        // failing at once.
        sqlite3_busy_timeout(db, 2000);
        ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // sqlite3_open can hand back a handle even when it fails, so the close runs on both paths.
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
    const QByteArray table = Table(dataset);
    const QByteArray id = QByteArray::number(onlyId);
    // With dataset id 3 and onlyId 7, an update trigger is named kvz_refuse_a3_7_update. Repeating
    // a call before AllowWrites returns false, as CREATE TRIGGER fails on a name in use.
    const QByteArray name = "kvz_refuse_" + table + "_" + id + "_";
    const QByteArray raise = " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    // The engine may write a changed record by replacing it: an insert of a record that is
    // there already is a change, the others are new records.
    const QByteArray exists = "EXISTS(SELECT 1 FROM " + table + " WHERE QmID = new.QmID)";
    // This extends a WHEN that is already there, while onlyOld has to bring its own; for onlyId 0
    // both are empty and every record matches.
    const QByteArray onlyNew = onlyId != 0 ? " AND new.QmID = " + id : QByteArray();
    const QByteArray onlyOld = onlyId != 0 ? " WHEN old.QmID = " + id : QByteArray();
    switch (what) {
    case Write::Insert:
        return Exec(dataset, "CREATE TRIGGER " + name + "insert BEFORE INSERT ON " + table +
                                 " WHEN NOT " + exists + raise);
    case Write::Update:
        // Two triggers cover both ways of changing a record: BEFORE INSERT still sees the old row
        // that a replace would remove.
        return Exec(dataset, "CREATE TRIGGER " + name + "replace BEFORE INSERT ON " + table +
                                 " WHEN " + exists + onlyNew + raise + "CREATE TRIGGER " + name +
                                 "update BEFORE UPDATE ON " + table + onlyOld + raise);
    case Write::Delete:
        break;
    }
    return Exec(dataset,
                "CREATE TRIGGER " + name + "delete BEFORE DELETE ON " + table + onlyOld + raise);
}

bool RefuseNewRecordsWithout(const engine::Dataset& dataset, const char* field)
{
    const engine::DataSourcePtr source = dataset.LiveDataSource();
    if (!source)
        return false;
    sqlite3* db = nullptr;
    // Stays 0 when the field isn't found, which ends the call with false; a col of 5 makes the
    // trigger test new.c5.
    qint64 column = 0;
    if (sqlite3_open(source->FilePath().toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const char* find =
            "SELECT col FROM kvz_fields WHERE dataset = ? AND lower(name) = lower(?)";
        if (sqlite3_prepare_v2(db, find, -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(s, 1, dataset.def().id);
            sqlite3_bind_text(s, 2, field, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW)
                column = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    if (column == 0)
        return false;
    const QByteArray table = Table(dataset);
    const QByteArray exists = "EXISTS(SELECT 1 FROM " + table + " WHERE QmID = new.QmID)";
    // The name has no field in it, so a dataset holds one such trigger at a time.
    return Exec(dataset, "CREATE TRIGGER kvz_refuse_" + table + "_0_unset BEFORE INSERT ON " +
                             table + " WHEN NOT " + exists + " AND new.c" +
                             QByteArray::number(column) +
                             " IS NULL BEGIN SELECT RAISE(ABORT, 'refused'); END;");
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
    // The drops run after the listing connection is closed; having none to drop counts as success.
    return ok && (drops.isEmpty() || Exec(dataset, drops));
}

} // namespace kvz::test
