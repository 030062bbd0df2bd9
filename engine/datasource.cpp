/*
 * Opens up a datasource's datasets for lookup, creation, deletion and copying, on one SQLite
 * connection that holds the catalogue file as schema main and the geometry file as schema sdd. The
 * work that changes datasets runs in one pattern: refuse bad arguments first, do the SQL inside a
 * WriteScope, commit, and only then call Touched. Leaving a scope early discards its writes, which
 * is why error paths simply return. Lookups read the in-memory order list instead of the database.
 * WriteCopy stands apart: it opens a second connection and transfers both schemas page by page.
 */
#include "engine/datasource.h"

#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/raster_store.h"
#include "engine/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace engine {

// A closed datasource counts as empty here, without an error, whereas both Item lookups report
// one.
int DatasetList::Count() const
{
    const auto& impl = ds_->impl();
    return impl.open ? static_cast<int>(impl.order.size()) : 0;
}

// Positions start at 1: with three datasets, index 1 gives order[0] and index 3 gives order[2],
// while 0 and 4 give null. An index out of range raises no error, so a null result alone does not
// tell it from a closed datasource.
DatasetPtr DatasetList::Item(int index) const
{
    const auto& impl = ds_->impl();
    if (!impl.open)
        return Fail(QStringLiteral("The datasource %1 is closed").arg(impl.alias), DatasetPtr{});
    if (index < 1 || index > static_cast<int>(impl.order.size()))
        return nullptr;
    return impl.order[static_cast<std::size_t>(index - 1)];
}

DatasetPtr DatasetList::Item(const QString& name) const
{
    const auto& impl = ds_->impl();
    if (!impl.open)
        return Fail(QStringLiteral("The datasource %1 is closed").arg(impl.alias), DatasetPtr{});
    return impl.FindByName(name);
}

DataSource::DataSource() : impl_(std::make_unique<Impl>()) {}

// Closes the storage when the last shared owner lets go. The body has to stay in this file, since
// the header only declares Impl and unique_ptr needs the full type to delete it.
DataSource::~DataSource()
{
    impl_->Close();
}

QString DataSource::Alias() const
{
    return impl_->alias;
}

QString DataSource::FilePath() const
{
    return impl_->sdbPath;
}

QString DataSource::GeometryFilePath() const
{
    return impl_->sddPath;
}

int DataSource::Type() const
{
    return impl_->type;
}

bool DataSource::IsOpen() const
{
    return impl_->open;
}

bool DataSource::IsReadOnly() const
{
    return impl_->readOnly;
}

QString DataSource::GenerationId() const
{
    return impl_->generation;
}

// The flag counts only while the datasource is open; after closing, the answer is false whatever
// was set before.
bool DataSource::Modified() const
{
    return impl_->open && impl_->modified;
}

// Touches only the flag in memory; nothing is written or rolled back.
bool DataSource::Operation43()
{
    if (!impl_->open)
        return Fail(QStringLiteral("The datasource %1 is closed").arg(impl_->alias), false);
    impl_->modified = false;
    return true;
}

bool DataSource::Operation44()
{
    if (!impl_->open)
        return Fail(QStringLiteral("The datasource %1 is closed").arg(impl_->alias), false);
    // Writes inside an open batch are not committed yet, so the promise that everything is on disk
    // could not be kept.
    if (impl_->inBatch || impl_->writeDepth > 0)
        return Fail(QStringLiteral("An edit batch of %1 is still open").arg(impl_->alias), false);
    // Every write outside a batch is committed with a full sync already.
    return true;
}

// Works in three stages: copy the pages of both schemas without syncs, give both files one new
// generation id in a single synced transaction, then close. Each failure after the connection
// object exists goes through the failed lambda, which removes the partial files.
bool DataSource::WriteCopy(const QString& path, const std::function<void()>& progress) const
{
    const Impl& impl = *impl_;
    if (!impl.open)
        return Fail(QStringLiteral("The datasource %1 is closed").arg(impl.alias), false);
    // sqlite3_backup_step answers SQLITE_LOCKED while the source connection itself is writing, and
    // the loop below tries again on that code. Without this check the copy could spin without end.
    if (impl.inBatch || impl.writeDepth > 0)
        return Fail(QStringLiteral("A write of %1 is still open").arg(impl.alias), false);
    const QString sdb = QFileInfo(path).absoluteFilePath();
    const QString sdd = GeometryPathFor(sdb);
    // Both paths are tested before anything is opened, because SQLite would open an existing file
    // instead of refusing it, and the cleanup below would then delete somebody's data.
    if (QFileInfo::exists(sdb) || QFileInfo::exists(sdd))
        return Fail(
            QStringLiteral("The file %1 already exists").arg(QFileInfo::exists(sdb) ? sdb : sdd),
            false);
    const QString err = QStringLiteral("Cannot write a copy of %1 to %2").arg(impl.alias, sdb);
    sql::Db copy;
    // The order matters: the kind of failure is read from the connection while it is still open,
    // and the connection is closed before the files are removed, since Windows does not delete a
    // file that is open.
    auto failed = [&](const QString& detail) {
        const ErrorKind kind = WriteFailureKind(copy, sdb);
        copy.Close();
        for (const QString& f : {sdb, sdd}) {
            QFile::remove(f);
            QFile::remove(f + QStringLiteral("-journal"));
        }
        // A commit over several attached files makes SQLite keep a super-journal beside the main
        // file, named after it with "-mj" and a varying ending. Hence a pattern search instead of
        // a fixed name.
        for (const QString& name :
             QFileInfo(sdb).dir().entryList({QFileInfo(sdb).fileName() + QStringLiteral("-mj*")},
                                            QDir::Files | QDir::Hidden))
            QFile::remove(QFileInfo(sdb).dir().filePath(name));
        return Fail(kind, err + QStringLiteral(": ") + detail, false);
    };
    if (!copy.Open(sdb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX))
        return failed(copy.LastError());
    if (!AttachGeometryFile(copy, sdd))
        return failed(copy.LastError());
    // The pages are written without syncs; the commit of the new generation below puts both
    // files on disk at once.
    if (!copy.Exec("PRAGMA main.journal_mode = DELETE; PRAGMA sdd.journal_mode = DELETE;"
                   "PRAGMA main.synchronous = OFF; PRAGMA sdd.synchronous = OFF;"))
        return failed(copy.LastError());
    // The backup interface copies one schema per run, so each file gets its own run between
    // schemas of the same name.
    for (const char* schema : {"main", "sdd"}) {
        sqlite3_backup* backup = sqlite3_backup_init(copy.Raw(), schema, impl.db.Raw(), schema);
        if (!backup)
            return failed(copy.LastError());
        // Pieces of about a sixtieth of the file, so that progress is told often enough.
        int step = 64;
        int rc = SQLITE_OK;
        // SQLITE_OK means that pages remain, and busy or locked means that the step may be
        // repeated; any other code ends the loop, SQLITE_DONE being the good one.
        for (bool first = true; rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
             first = false) {
            rc = sqlite3_backup_step(backup, step);
            // The page count is known only after the first step, which therefore uses 64. Later
            // steps take a sixtieth within limits: 6000 pages give 100 a step, 300 pages give 5
            // raised to 8, and 120000 pages give 2000 cut to 1024.
            if (first)
                step = std::clamp(sqlite3_backup_pagecount(backup) / 60, 8, 1024);
            if (progress)
                progress();
        }
        // Finish must be called whatever the loop ended with, as it frees the backup object and
        // its hold on both databases.
        const int finished = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE || finished != SQLITE_OK)
            return failed(copy.LastError());
    }
    const QString generation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The sync level has to be raised before BEGIN, because SQLite does not change it inside a
    // transaction.
    if (!copy.Exec("PRAGMA main.synchronous = FULL; PRAGMA sdd.synchronous = FULL; BEGIN"))
        return failed(copy.LastError());
    // The copied pages still carry the source's id. Both files get the same new one, as the pair
    // is matched by it; exactly one changed row proves that the key was there to replace.
    for (const char* schema : {"main", "sdd"}) {
        auto s = copy.Cached(QByteArray("UPDATE ") + schema +
                             ".kvz_meta SET value = ? WHERE key = 'generation'");
        if (!s)
            return failed(copy.LastError());
        s->BindText(1, generation);
        if (s->Step() != SQLITE_DONE || sqlite3_changes(copy.Raw()) != 1)
            return failed(QStringLiteral("the generation id cannot be written"));
    }
    if (!copy.Exec("COMMIT"))
        return failed(copy.LastError());
    copy.Close();
    if (progress)
        progress();
    return true;
}

// keep_ is declared before scope_, so it is destroyed after it: the datasource outlives the
// rollback or commit that still uses its insides. shared_from_this requires a datasource already
// held by a shared_ptr.
WriteTransaction::WriteTransaction(DataSource& dataSource)
    : keep_(dataSource.shared_from_this()), scope_(std::make_unique<WriteScope>(dataSource.impl()))
{
}

// Defaulted here and not in the header, where WriteScope is only declared and could not be
// deleted.
WriteTransaction::~WriteTransaction() = default;

bool WriteTransaction::Ok() const
{
    return scope_->Ok();
}

bool WriteTransaction::Commit()
{
    return scope_->Commit();
}

static bool IsKnownKind(int kind)
{
    return kind == kDatasetLine || kind == kDatasetRegion || kind == kDatasetText ||
           kind == kDatasetRaster || kind == kDatasetMixed;
}

// All arguments are checked before the scope opens, so a refused call starts no transaction. The
// dataset is handed out only after the commit succeeded.
DatasetPtr DataSource::CreateDataset(const QString& name, int type, int /*option*/,
                                     const Rect& bounds)
{
    Impl& impl = *impl_;
    if (!impl.CheckWritable())
        return nullptr;
    if (!IsValidDatasetName(name))
        return Fail(QStringLiteral("Invalid dataset name \"%1\": only Latin letters, digits and "
                                   "\"_\" are allowed, at most 64")
                        .arg(name),
                    DatasetPtr{});
    if (impl.FindByName(name))
        return Fail(QLatin1String(kDatasetExistsText) + QStringLiteral(": ") + name, DatasetPtr{});
    if (!IsKnownKind(type))
        return Fail(QStringLiteral("Unknown dataset type %1").arg(type), DatasetPtr{});
    if (!std::isfinite(bounds.Left) || !std::isfinite(bounds.Right) || !std::isfinite(bounds.Top) ||
        !std::isfinite(bounds.Bottom))
        return Fail(QStringLiteral("Invalid bounds for dataset %1").arg(name), DatasetPtr{});

    WriteScope scope(impl);
    if (!scope.Ok())
        return nullptr;
    DatasetPtr d = impl.CreateDatasetTables(name, type, bounds);
    if (!d || !scope.Commit())
        return nullptr;
    impl.Touched();
    return d;
}

// Drops the content first, then the catalogue rows, in one transaction. The in-memory state
// changes only after the commit, so a failed deletion leaves the dataset listed and usable.
bool DataSource::DeleteDataset(const QString& name)
{
    Impl& impl = *impl_;
    if (!impl.CheckWritable())
        return false;
    DatasetPtr d = impl.FindByName(name);
    if (!d)
        return Fail(QStringLiteral("There is no dataset %1 in %2").arg(name, impl.alias), false);
    const DatasetDef& def = d->def();
    const QString err = QStringLiteral("Cannot delete dataset %1").arg(name);

    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    if (def.IsVector()) {
        if (!impl.db.Exec("DROP TABLE " + Impl::AttrTable(def) + ";DROP TABLE " +
                          Impl::GeomTable(def) + ";DROP TABLE " + Impl::TreeTable(def) + ";"))
            return Fail(impl.SqlError(err), false);
        // The id counter of the attribute table is kept under the table's name, for example a12
        // for dataset 12. Its row goes too, so no old counter stays behind for that name.
        auto seq = impl.db.Cached("DELETE FROM main.sqlite_sequence WHERE name = ?");
        if (!seq)
            return Fail(impl.SqlError(err), false);
        seq->BindText(1, QStringLiteral("a%1").arg(def.id));
        if (seq->Step() != SQLITE_DONE)
            return Fail(impl.SqlError(err), false);
    } else if (!DropRasterContent(impl, def)) {
        return false;
    }
    // A DELETE that matches no row also ends with SQLITE_DONE, so a dataset without fields passes
    // here.
    for (const char* sql : {"DELETE FROM main.kvz_fields WHERE dataset = ?",
                            "DELETE FROM main.kvz_datasets WHERE id = ?"}) {
        auto s = impl.db.Cached(sql);
        if (!s)
            return Fail(impl.SqlError(err), false);
        s->BindInt(1, def.id);
        if (s->Step() != SQLITE_DONE)
            return Fail(impl.SqlError(err), false);
    }
    impl.catalogueChanged = true;
    if (!scope.Commit())
        return false;
    // Callers may still hold this dataset through their own pointers; the mark tells it apart from
    // a live one after it has left the list. The local d keeps the object alive past the erase.
    d->deleted = true;
    std::erase(impl.order, d);
    impl.Touched();
    return true;
}

DatasetPtr DataSource::CopyDataset(const Dataset& source, const QString& name, bool /*option*/)
{
    Impl& impl = *impl_;
    if (!impl.CheckWritable())
        return nullptr;
    // Holding the shared pointer keeps the source datasource alive for the whole copy. It may be
    // the same datasource as the target, in which case src and impl are one object.
    DataSourcePtr srcSource = source.LiveDataSource();
    if (!srcSource)
        return nullptr;
    Impl& src = srcSource->impl();
    if (!IsValidDatasetName(name))
        return Fail(QStringLiteral("Invalid dataset name \"%1\"").arg(name), DatasetPtr{});
    if (impl.FindByName(name))
        return Fail(QLatin1String(kDatasetExistsText) + QStringLiteral(": ") + name, DatasetPtr{});
    const DatasetDef srcDef = source.def(); // a copy: the catalogue may reload meanwhile
    const QString err = QStringLiteral("Cannot copy dataset %1 to %2").arg(srcDef.name, name);

    WriteScope scope(impl);
    if (!scope.Ok())
        return nullptr;
    // The fields are passed on in source order, and the row copy relies on it: field i of the
    // source is paired with field i of the target by position, even where their column numbers
    // differ. Indexes are not requested here but added at the end.
    std::vector<FieldInfo> fields;
    for (const FieldDef& f : srcDef.fields) {
        FieldInfo info;
        info.Name = f.name;
        info.FieldType = f.kind;
        info.Size = f.size;
        fields.push_back(info);
    }
    DatasetPtr d = impl.CreateDatasetTables(name, srcDef.kind, srcDef.bounds, fields);
    if (!d)
        return nullptr;
    if (srcDef.IsVector()) {
        // Read every source row in one pass (a statement of our own: it stays busy while the
        // target's cached statements run, possibly on the same connection).
        QByteArray sql = "SELECT a.QmID, a.QmUserID, a.QmArea, a.QmPerimeter, g.xmin, g.ymin, "
                         "g.xmax, g.ymax, g.geom";
        // Result columns 0 to 3 are the id and record values, 4 to 7 the box, 8 the geometry, and
        // the fields start at 9. The LEFT JOIN keeps records without geometry, whose columns 4 to
        // 8 come out null.
        for (const FieldDef& f : srcDef.fields)
            sql += ", a.c" + QByteArray::number(f.column);
        sql += " FROM " + Impl::AttrTable(srcDef) + " a LEFT JOIN " + Impl::GeomTable(srcDef) +
               " g ON g.QmID = a.QmID ORDER BY a.QmID";
        sql::Stmt read;
        if (!read.Prepare(src.db.Raw(), sql))
            return Fail(src.SqlError(err), DatasetPtr{});
        const DatasetDef& dstDef = d->def();
        // The values pass from row to row as SQLite holds them, without conversion.
        QByteArray insertAttr =
            "INSERT INTO " + Impl::AttrTable(dstDef) + "(QmID, QmUserID, QmArea, QmPerimeter";
        QByteArray marks = "?, ?, ?, ?";
        for (const FieldDef& f : dstDef.fields) {
            insertAttr += ", c" + QByteArray::number(f.column);
            marks += ", ?";
        }
        insertAttr += ") VALUES(" + marks + ")";
        sql::Stmt attr, geom, tree;
        if (!attr.Prepare(impl.db.Raw(), insertAttr) ||
            !geom.Prepare(impl.db.Raw(),
                          "INSERT INTO " + Impl::GeomTable(dstDef) + " VALUES(?, ?, ?, ?, ?, ?)") ||
            !tree.Prepare(impl.db.Raw(),
                          "INSERT INTO " + Impl::TreeTable(dstDef) + " VALUES(?, ?, ?, ?, ?)"))
            return Fail(impl.SqlError(err), DatasetPtr{});
        // The returned value belongs to the current row and is valid only until the next step of
        // read. It is an unprotected SQLite value, fit for passing to sqlite3_bind_value, which
        // takes its own copy.
        auto value = [&read](int col) { return sqlite3_column_value(read.Raw(), col); };
        // The spatial index is copied as its tree (SQLite keeps an R*Tree in the shadow tables
        // <name>_node, _rowid and _parent): inserting record by record rebuilds it ten times
        // slower. Only when both trees have the same node size; otherwise record by record.
        auto rootSize = [](Impl& in, const DatasetDef& def) -> qint64 {
            auto q = in.db.Cached("SELECT length(data) FROM " + Impl::TreeTable(def) +
                                  "_node WHERE nodeno = 1");
            return q && q->Step() == SQLITE_ROW ? q->Int(0) : -1;
        };
        const qint64 srcRoot = rootSize(src, srcDef);
        const bool copyTree = srcRoot > 0 && srcRoot == rootSize(impl, dstDef);
        if (copyTree) {
            // A new tree already has an empty root as node 1, which would clash with the copied
            // node of the same number.
            if (!impl.db.Exec("DELETE FROM " + Impl::TreeTable(dstDef) + "_node"))
                return Fail(impl.SqlError(err), DatasetPtr{});
            // Each shadow table has two columns. The copied nodes refer to records by QmID, so
            // this shortcut holds only because every record keeps its id in the copy.
            for (const char* shadow : {"_node", "_rowid", "_parent"}) {
                sql::Stmt from, to;
                if (!from.Prepare(src.db.Raw(),
                                  "SELECT * FROM " + Impl::TreeTable(srcDef) + shadow) ||
                    !to.Prepare(impl.db.Raw(), "INSERT INTO " + Impl::TreeTable(dstDef) + shadow +
                                                   " VALUES(?, ?)"))
                    return Fail(impl.SqlError(err), DatasetPtr{});
                int src_rc;
                while ((src_rc = from.Step()) == SQLITE_ROW) {
                    sqlite3_bind_value(to.Raw(), 1, sqlite3_column_value(from.Raw(), 0));
                    sqlite3_bind_value(to.Raw(), 2, sqlite3_column_value(from.Raw(), 1));
                    const bool ok = to.Step() == SQLITE_DONE;
                    // Reset comes before the result is judged, as a statement must be reset before
                    // it can be bound for the next row.
                    to.Reset();
                    if (!ok)
                        return Fail(impl.SqlError(err), DatasetPtr{});
                }
                if (src_rc != SQLITE_DONE)
                    return Fail(src.SqlError(err), DatasetPtr{});
            }
        }
        const int fieldCount = static_cast<int>(dstDef.fields.size());
        int rc;
        while ((rc = read.Step()) == SQLITE_ROW) {
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_value(attr.Raw(), i + 1, value(i));
            // Reading counts columns from 0 and binding counts parameters from 1: field 0 goes
            // from column 9 to parameter 5, just after the four fixed values.
            for (int i = 0; i < fieldCount; ++i)
                sqlite3_bind_value(attr.Raw(), 5 + i, value(9 + i));
            const bool ok = attr.Step() == SQLITE_DONE;
            attr.Reset();
            if (!ok)
                return Fail(impl.SqlError(err), DatasetPtr{});
            if (!read.IsNull(8)) {
                sqlite3_bind_value(geom.Raw(), 1, value(0));
                // Shifts the box and geometry from columns 4 to 8 to parameters 2 to 6, behind the
                // id.
                for (int i = 4; i <= 8; ++i)
                    sqlite3_bind_value(geom.Raw(), i - 2, value(i));
                const bool gok = geom.Step() == SQLITE_DONE;
                geom.Reset();
                if (!gok)
                    return Fail(impl.SqlError(err), DatasetPtr{});
            }
            // The tree wants minimum and maximum in pairs per axis, unlike the geometry table. A
            // box read as 10, 20, 30, 40 (xmin, ymin, xmax, ymax) is bound as 10, 30, 20, 40. With
            // a copied tree this step would add entries a second time.
            if (!copyTree && !read.IsNull(4)) {
                sqlite3_bind_value(tree.Raw(), 1, value(0));
                sqlite3_bind_value(tree.Raw(), 2, value(4)); // xmin
                sqlite3_bind_value(tree.Raw(), 3, value(6)); // xmax
                sqlite3_bind_value(tree.Raw(), 4, value(5)); // ymin
                sqlite3_bind_value(tree.Raw(), 5, value(7)); // ymax
                const bool tok = tree.Step() == SQLITE_DONE;
                tree.Reset();
                if (!tok)
                    return Fail(impl.SqlError(err), DatasetPtr{});
            }
        }
        // The loop also stops on a read error; without this test a partly read source would be
        // committed as a full copy.
        if (rc != SQLITE_DONE)
            return Fail(src.SqlError(err), DatasetPtr{});

        // Keep the id sequence, so ids deleted in the source are not given out again.
        qint64 seq = 0;
        {
            auto s = src.db.Cached("SELECT seq FROM main.sqlite_sequence WHERE name = ?");
            if (!s)
                return Fail(src.SqlError(err), DatasetPtr{});
            s->BindText(1, QStringLiteral("a%1").arg(srcDef.id));
            if (s->Step() == SQLITE_ROW)
                seq = s->Int(0);
        }
        if (seq > 0) {
            const QString table = QStringLiteral("a%1").arg(dstDef.id);
            // Inserting the rows raised the counter only to the highest id present. If that is 90
            // and the source had reached 120, max lifts it to 120 and the next record gets 121;
            // the counter is never lowered.
            auto u = impl.db.Cached("UPDATE main.sqlite_sequence SET seq = max(seq, ?) "
                                    "WHERE name = ?");
            if (!u)
                return Fail(impl.SqlError(err), DatasetPtr{});
            u->BindInt(1, seq);
            u->BindText(2, table);
            if (u->Step() != SQLITE_DONE)
                return Fail(impl.SqlError(err), DatasetPtr{});
            // No row was matched, which happens when no record was inserted, for example from a
            // source whose records were all deleted. The counter row then has to be made by hand.
            if (sqlite3_changes(impl.db.Raw()) == 0) {
                auto ins = impl.db.Cached("INSERT INTO main.sqlite_sequence(name, seq) "
                                          "VALUES(?, ?)");
                if (!ins)
                    return Fail(impl.SqlError(err), DatasetPtr{});
                ins->BindText(1, table);
                ins->BindInt(2, seq);
                if (ins->Step() != SQLITE_DONE)
                    return Fail(impl.SqlError(err), DatasetPtr{});
            }
        }
        // Indexes are built after the rows are in, in one go, instead of being updated on each
        // insert. The target field is looked up by name because its column number may differ.
        for (const FieldDef& f : srcDef.fields)
            if (f.indexed)
                if (const FieldDef* nf = d->def().Field(f.name); !nf || !impl.AddIndex(*d, *nf))
                    return nullptr;
    } else if (!CopyRasterContent(src, srcDef, impl, d->def())) {
        return nullptr;
    }
    // Up to this point each early return rolls back the new tables together with the rows, so no
    // half-filled dataset remains in the database.
    if (!scope.Commit())
        return nullptr;
    impl.Touched();
    return d;
}

} // namespace engine
