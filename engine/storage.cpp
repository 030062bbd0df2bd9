/*
 * Keeps datasets in two SQLite files, attributes and catalogue in main, geometries and their
 * R-trees in the attached sdd, joined by record id. LoadCatalogue turns the catalogue into Dataset
 * objects, whose definitions supply the SQL for reading and writing records. The outermost write
 * opens a transaction unless a batch has done so; inner writes use savepoints. Record writes and
 * deletes are also stamped and journalled for ChangedSince, while a rollback calls AllChanged and,
 * if the catalogue was touched, reloads it.
 */
#include "engine/storage.h"

#include "engine/engine_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace engine {

// The pointer aims into fields and goes stale when that vector grows or is replaced, as in
// AddFieldColumn or LoadCatalogue.
const FieldDef* DatasetDef::Field(const QString& n) const
{
    for (const FieldDef& f : fields)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Goes by the highest column in use, not the number of fields: columns 1, 2 and 5 give 6, no
// fields give 1.
int DatasetDef::NextColumn() const
{
    int c = 0;
    for (const FieldDef& f : fields)
        c = std::max(c, f.column);
    return c + 1;
}

// Null means no entry for the column, which is also how RowToRecord leaves a NULL.
const QVariant* Record::Value(int column) const
{
    for (const auto& [c, v] : values)
        if (c == column)
            return &v;
    return nullptr;
}

void Record::SetValue(int column, const QVariant& v)
{
    for (auto& [c, old] : values)
        if (c == column) {
            old = v;
            return;
        }
    values.emplace_back(column, v);
}

bool IsValidDatasetName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

bool IsValidFieldName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

bool IsSystemFieldName(const QString& name)
{
    for (const char* s : {kFieldQmID, kFieldQmUserID, kFieldQmArea, kFieldQmPerimeter})
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString GeometryPathFor(const QString& sdbPath)
{
    const QFileInfo fi(sdbPath);
    // completeBaseName drops just the last suffix, so "town.v2.sdb" pairs with "town.v2.sdd" in
    // the same folder.
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".sdd"));
}

ErrorKind WriteFailureKind(const sql::Db& db, const QString& path)
{
    // SQLite creates its journal beside the database, so a folder without write permission can
    // show up as a failure to open; the system's answer about the folder is then more exact than
    // SQLite's.
    if ((db.LastCode() & 0xFF) == SQLITE_CANTOPEN) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::access(folder.constData(), W_OK) != 0) {
            const ErrorKind kind = SystemErrorKind(errno);
            return kind == ErrorKind::Other ? ErrorKind::NoAccess : kind;
        }
    }
    return db.LastKind();
}

bool AttachGeometryFile(sql::Db& db, const QString& sddPath)
{
    auto s = db.Cached("ATTACH DATABASE ? AS sdd");
    if (!s)
        return false;
    s->BindText(1, sddPath);
    return s->Step() == SQLITE_DONE;
}

QString NumberText(double v)
{
    // Negative zero also equals 0.0, so it comes out as "0" and not as "-0".
    if (v == 0.0)
        return QStringLiteral("0");
    return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest);
}

Failure DataSource::Impl::SqlError(const QString& what) const
{
    return db.LastFailure(what);
}

// serial rises with each change, which keeps every journal sorted for the search in ChangedSince.
void DataSource::Impl::RecordChanged(qint64 datasetId, qint64 id)
{
    datasetStamps[datasetId] = ++serial;
    Journal& j = journals[datasetId];
    if (j.entries.size() >= kJournalLimit) {
        // Readers that lag this far behind read everything again.
        const auto keep = j.entries.begin() + static_cast<std::ptrdiff_t>(kJournalLimit / 2);
        // since becomes the stamp of the last entry dropped. With a limit of 4 and stamps 1 to 4,
        // the next change drops 1 and 2: a reader at 2 can still catch up, one at 1 cannot. It
        // must be read before erase invalidates keep.
        j.since = (keep - 1)->first;
        j.entries.erase(j.entries.begin(), keep);
    }
    j.entries.emplace_back(serial, id);
}

// No value means the changes cannot be listed and everything must be read again; an empty list
// means nothing changed since the stamp.
std::optional<std::vector<qint64>> DataSource::Impl::ChangedSince(qint64 datasetId,
                                                                  quint64 stamp) const
{
    if (stamp < allStamp)
        return std::nullopt;
    std::vector<qint64> ids;
    const auto it = journals.find(datasetId);
    if (it == journals.end())
        return ids;
    const Journal& j = it->second;
    if (stamp < j.since)
        return std::nullopt;
    // An entry with the reader's own stamp is already known to it: with stamps 3, 5 and 8, a
    // reader at 5 gets just 8.
    const auto from = std::upper_bound(j.entries.begin(), j.entries.end(), stamp,
                                       [](quint64 s, const auto& e) { return s < e.first; });
    for (auto e = from; e != j.entries.end(); ++e)
        ids.push_back(e->second);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool DataSource::Impl::RunCached(const char* sql)
{
    // Every write of a batch opens and releases a savepoint: prepared once, not parsed each time.
    auto s = db.Cached(QByteArray(sql));
    return s && s->Step() == SQLITE_DONE;
}

bool DataSource::Impl::CheckWritable() const
{
    if (!open)
        return Fail(QStringLiteral("The datasource %1 is closed").arg(alias), false);
    if (readOnly)
        return Fail(QStringLiteral("The datasource %1 is opened read-only").arg(alias), false);
    return true;
}

// Savepoints all share the name w, which works because SQLite resolves a name to the innermost
// one. Depth rises only on success, so a false result must not be followed by CommitWrite or
// RollbackWrite.
bool DataSource::Impl::BeginWrite()
{
    if (!CheckWritable())
        return false;
    const bool outer = writeDepth == 0 && !inBatch;
    if (outer)
        modifiedAtStart = modified;
    if (!(outer ? db.Exec("BEGIN") : RunCached("SAVEPOINT w")))
        return Fail(SqlError(QStringLiteral("Cannot start writing")), false);
    ++writeDepth;
    return true;
}

bool DataSource::Impl::CommitWrite()
{
    if (!open) {
        writeDepth = 0;
        return Fail(
            QStringLiteral("The datasource %1 was closed before the write ended").arg(alias),
            false);
    }
    --writeDepth;
    // In a batch a write goes from depth 0 to 1 and back to 0, but inBatch makes it release its
    // savepoint instead of committing.
    if (writeDepth == 0 && !inBatch) {
        if (!db.Exec("COMMIT")) {
            // The message is taken before ROLLBACK, which would replace the connection's last
            // error.
            const Failure err = SqlError(QStringLiteral("Cannot store the changes"));
            db.Exec("ROLLBACK");
            TransactionRolledBack();
            return Fail(err, false);
        }
        catalogueChanged = false;
        return true;
    }
    if (!RunCached("RELEASE w")) {
        const Failure err = SqlError(QStringLiteral("Cannot store the changes"));
        db.Exec("ROLLBACK TO w");
        db.Exec("RELEASE w");
        return Fail(err, false);
    }
    return true;
}

void DataSource::Impl::RollbackWrite()
{
    if (!open) {
        writeDepth = 0;
        return;
    }
    --writeDepth;
    if (writeDepth == 0 && !inBatch) {
        db.Exec("ROLLBACK");
        TransactionRolledBack();
        return;
    }
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so RELEASE must follow,
    // or an enclosing write would then act on this w instead of its own.
    db.Exec("ROLLBACK TO w");
    db.Exec("RELEASE w");
    AllChanged();
    // catalogueChanged stays set, since the surrounding transaction may hold catalogue changes
    // that a later rollback must undo in memory too.
    if (catalogueChanged)
        LoadCatalogue();
}

// Must run after ROLLBACK, so that the reload reads the restored tables. The journals may list
// writes that were undone, hence AllChanged.
void DataSource::Impl::TransactionRolledBack()
{
    AllChanged();
    modified = modifiedAtStart;
    if (catalogueChanged)
        LoadCatalogue();
    catalogueChanged = false;
}

bool DataSource::Impl::BeginBatchTransaction()
{
    if (!CheckWritable())
        return false;
    // SQLite does not nest BEGIN. Writes made during the batch become savepoints of its
    // transaction.
    if (inBatch || writeDepth > 0)
        return Fail(QStringLiteral("An edit batch is already open on %1").arg(alias), false);
    if (!db.Exec("BEGIN"))
        return Fail(SqlError(QStringLiteral("Cannot start the edit batch")), false);
    modifiedAtStart = modified;
    inBatch = true;
    return true;
}

// The batch ends whether or not COMMIT works; a failure undoes all its writes, even those that
// reported success.
bool DataSource::Impl::CommitBatchTransaction()
{
    inBatch = false;
    recorder = nullptr;
    if (!db.Exec("COMMIT")) {
        const Failure err = SqlError(QStringLiteral("Cannot store the edit batch"));
        db.Exec("ROLLBACK");
        TransactionRolledBack();
        return Fail(err, false);
    }
    catalogueChanged = false;
    return true;
}

void DataSource::Impl::RollbackBatchTransaction()
{
    inBatch = false;
    recorder = nullptr;
    if (!open)
        return;
    db.Exec("ROLLBACK");
    TransactionRolledBack();
}

// Clears the write state too, so that a CommitWrite or RollbackWrite still due on this source
// finds it closed and runs no SQL.
void DataSource::Impl::Close()
{
    if (!open)
        return;
    if (inBatch || writeDepth > 0)
        db.Exec("ROLLBACK");
    inBatch = false;
    recorder = nullptr;
    writeDepth = 0;
    db.Close();
    open = false;
    AllChanged();
}

// all keeps datasets that left the catalogue, marked as deleted, so that a rollback can revive the
// same object; the lookup must skip them.
DatasetPtr DataSource::Impl::FindById(qint64 id) const
{
    auto it = all.find(id);
    return it != all.end() && !it->second->deleted ? it->second : nullptr;
}

DatasetPtr DataSource::Impl::FindByName(const QString& name) const
{
    for (const DatasetPtr& d : order)
        if (d->def().name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// Tables are named by dataset id, not by name: dataset 7 has main.a7 for attributes, sdd.g7 for
// geometries and sdd.r7 for the tree.
QByteArray DataSource::Impl::AttrTable(const DatasetDef& def)
{
    return "main.a" + QByteArray::number(def.id);
}

QByteArray DataSource::Impl::GeomTable(const DatasetDef& def)
{
    return "sdd.g" + QByteArray::number(def.id);
}

QByteArray DataSource::Impl::TreeTable(const DatasetDef& def)
{
    return "sdd.r" + QByteArray::number(def.id);
}

static QByteArray ColumnName(int column)
{
    return "c" + QByteArray::number(column);
}

// Reads both tables in full before it changes order or all, so a failed read leaves the known
// datasets as they were.
bool DataSource::Impl::LoadCatalogue()
{
    std::map<qint64, DatasetDef> defs;
    std::vector<qint64> ids;
    {
        auto s = db.Cached("SELECT id, name, kind, xmin, ymin, xmax, ymax FROM main.kvz_datasets "
                           "ORDER BY id");
        if (!s)
            return Fail(SqlError(QStringLiteral("The catalogue of %1 cannot be read").arg(alias)),
                        false);
        int rc;
        while ((rc = s->Step()) == SQLITE_ROW) {
            DatasetDef d;
            d.id = s->Int(0);
            d.name = s->Text(1);
            d.kind = static_cast<int>(s->Int(2));
            d.bounds.Left = s->Double(3);
            d.bounds.Bottom = s->Double(4);
            d.bounds.Right = s->Double(5);
            d.bounds.Top = s->Double(6);
            ids.push_back(d.id);
            defs.emplace(d.id, std::move(d));
        }
        if (rc != SQLITE_DONE)
            return Fail(SqlError(QStringLiteral("The catalogue of %1 cannot be read").arg(alias)),
                        false);
    }
    {
        auto s = db.Cached("SELECT dataset, name, kind, size, col, indexed FROM main.kvz_fields "
                           "ORDER BY dataset, ord");
        if (!s)
            return Fail(SqlError(QStringLiteral("The catalogue of %1 cannot be read").arg(alias)),
                        false);
        int rc;
        while ((rc = s->Step()) == SQLITE_ROW) {
            auto it = defs.find(s->Int(0));
            if (it == defs.end())
                continue;
            FieldDef f;
            f.name = s->Text(1);
            f.kind = static_cast<int>(s->Int(2));
            f.size = static_cast<int>(s->Int(3));
            f.column = static_cast<int>(s->Int(4));
            f.indexed = s->Int(5) != 0;
            it->second.fields.push_back(std::move(f));
        }
        if (rc != SQLITE_DONE)
            return Fail(SqlError(QStringLiteral("The catalogue of %1 cannot be read").arg(alias)),
                        false);
    }

    order.clear();
    // With 1, 2 and 3 known and 1, 3 and 4 in the catalogue, 2 is marked as deleted, 1 and 3 take
    // the new definition and 4 gets a new object.
    for (auto& [id, d] : all)
        d->deleted = !defs.contains(id);
    for (qint64 id : ids) {
        auto it = all.find(id);
        if (it == all.end()) {
            DatasetPtr d(new Dataset(self, alias, std::move(defs[id])));
            it = all.emplace(id, std::move(d)).first;
        } else {
            // The whole definition is replaced, so SQL texts built for the old field list go with
            // it.
            it->second->def() = std::move(defs[id]);
            it->second->deleted = false;
        }
        order.push_back(it->second);
    }
    return true;
}

namespace {

// RowToRecord reads by position, so this order is fixed: 0 to 3 system fields, 4 to 7 bounds, 8
// geometry, then the fields from 9. The query must call the attribute table a and the geometry
// table g.
QByteArray RecordColumns(const DatasetDef& def)
{
    QByteArray sql = "a.QmID, a.QmUserID, a.QmArea, a.QmPerimeter, g.xmin, g.ymin, g.xmax, "
                     "g.ymax, g.geom";
    for (const FieldDef& f : def.fields)
        sql += ", a." + ColumnName(f.column);
    return sql;
}

// A row selected with RecordColumns.
Record RowToRecord(const sql::Stmt& s, const DatasetDef& def)
{
    Record r;
    r.id = s.Int(0);
    r.userId = s.Int(1);
    r.area = s.Double(2);
    r.perimeter = s.Double(3);
    // A NULL xmin means that the join found no geometry row or that the geometry was stored
    // without bounds; r.bounds then keeps its initial value.
    if (!s.IsNull(4)) {
        r.bounds.Left = s.Double(4);
        r.bounds.Bottom = s.Double(5);
        r.bounds.Right = s.Double(6);
        r.bounds.Top = s.Double(7);
    }
    r.geometry = s.Blob(8);
    r.values.reserve(def.fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const int col = 9 + static_cast<int>(i);
        if (!s.IsNull(col))
            r.values.emplace_back(def.fields[i].column, s.Variant(col));
    }
    return r;
}

} // namespace

// ok tells two empty results apart: true when no record has this id, false when the read failed.
std::optional<Record> DataSource::Impl::ReadRecord(const DatasetDef& def, qint64 id, bool* ok)
{
    if (ok)
        *ok = false;
    // The left join keeps records without a geometry row.
    if (def.readSql.isEmpty())
        def.readSql = "SELECT " + RecordColumns(def) + " FROM " + AttrTable(def) + " a LEFT JOIN " +
                      GeomTable(def) + " g ON g.QmID = a.QmID WHERE a.QmID = ?";
    auto s = db.Cached(def.readSql);
    if (!s)
        return Fail(SqlError(QStringLiteral("Cannot read dataset %1").arg(def.name)),
                    std::optional<Record>{});
    s->BindInt(1, id);
    const int rc = s->Step();
    if (rc == SQLITE_DONE) {
        if (ok)
            *ok = true;
        return std::nullopt;
    }
    if (rc != SQLITE_ROW)
        return Fail(SqlError(QStringLiteral("Cannot read dataset %1").arg(def.name)),
                    std::optional<Record>{});
    Record r = RowToRecord(*s, def);
    if (ok)
        *ok = true;
    return r;
}

// One statement of fixed length serves lists of every size. Rows come in SQLite's order, not that
// of ids, and an id without a record gives no row and no error. After a failure out may hold
// earlier blocks.
bool DataSource::Impl::ReadRecords(const DatasetDef& def, const std::vector<qint64>& ids,
                                   std::vector<Record>& out)
{
    out.clear();
    if (def.readBlockSql.isEmpty()) {
        QByteArray marks = "?";
        for (int i = 1; i < kReadBlock; ++i)
            marks += ", ?";
        def.readBlockSql = "SELECT " + RecordColumns(def) + " FROM " + AttrTable(def) +
                           " a LEFT JOIN " + GeomTable(def) +
                           " g ON g.QmID = a.QmID WHERE a.QmID IN (" + marks + ")";
    }
    for (std::size_t from = 0; from < ids.size(); from += kReadBlock) {
        auto s = db.Cached(def.readBlockSql);
        if (!s)
            return Fail(SqlError(QStringLiteral("Cannot read dataset %1").arg(def.name)), false);
        // Spare marks of a short last block stay NULL, as Cached clears the bindings, and IN never
        // matches NULL: with blocks of 4, 6 ids fill 4 marks, then 2.
        const std::size_t n = std::min<std::size_t>(kReadBlock, ids.size() - from);
        for (std::size_t i = 0; i < n; ++i)
            s->BindInt(static_cast<int>(i) + 1, ids[from + i]);
        int rc;
        while ((rc = s->Step()) == SQLITE_ROW)
            out.push_back(RowToRecord(*s, def));
        if (rc != SQLITE_DONE)
            return Fail(SqlError(QStringLiteral("Cannot read dataset %1").arg(def.name)), false);
    }
    return true;
}

bool DataSource::Impl::RecordExists(const DatasetDef& def, qint64 id)
{
    auto s = db.Cached("SELECT 1 FROM " + AttrTable(def) + " WHERE QmID = ?");
    if (!s)
        return false;
    s->BindInt(1, id);
    return s->Step() == SQLITE_ROW;
}

// Opens no transaction itself, so after a failure halfway the caller's rollback must undo the
// tables already written. Without withGeometry the geometry tables stay as they are.
bool DataSource::Impl::WriteRecord(const DatasetDef& def, Record& rec, bool replace,
                                   bool withGeometry)
{
    const QString err = QStringLiteral("Cannot write to dataset %1").arg(def.name);
    {
        QByteArray& sql = replace ? def.replaceSql : def.insertSql;
        if (sql.isEmpty()) {
            sql = QByteArray(replace ? "INSERT OR REPLACE" : "INSERT") + " INTO " + AttrTable(def) +
                  "(QmID, QmUserID, QmArea, QmPerimeter";
            QByteArray marks = "?, ?, ?, ?";
            for (const FieldDef& f : def.fields) {
                sql += ", " + ColumnName(f.column);
                marks += ", ?";
            }
            sql += ") VALUES(" + marks + ")";
        }
        auto s = db.Cached(sql);
        if (!s)
            return Fail(SqlError(err), false);
        // A NULL primary key makes SQLite pick the id, which is read back into rec because the
        // geometry and tree rows need it.
        if (rec.id > 0)
            s->BindInt(1, rec.id);
        else
            s->BindNull(1);
        s->BindInt(2, rec.userId);
        s->BindDouble(3, rec.area);
        s->BindDouble(4, rec.perimeter);
        int i = 5;
        // Fields follow the order in which the text was built. Booleans go in as 0 or 1, other
        // kinds as text, to match the column types set at creation.
        for (const FieldDef& f : def.fields) {
            const QVariant* v = rec.Value(f.column);
            if (!v || v->isNull())
                s->BindNull(i);
            else if (f.kind == kFieldBoolean)
                s->BindInt(i, v->toLongLong() != 0 ? 1 : 0);
            else
                s->BindText(i, v->toString());
            ++i;
        }
        if (s->Step() != SQLITE_DONE)
            return Fail(SqlError(err), false);
        if (rec.id <= 0)
            rec.id = sqlite3_last_insert_rowid(db.Raw());
        RecordChanged(def.id, rec.id);
    }
    if (!withGeometry)
        return true;
    // geom is NOT NULL, so a record without geometry is one without a row.
    if (rec.geometry.isEmpty()) {
        auto g = db.Cached("DELETE FROM " + GeomTable(def) + " WHERE QmID = ?");
        auto t = db.Cached("DELETE FROM " + TreeTable(def) + " WHERE id = ?");
        if (!g || !t)
            return Fail(SqlError(err), false);
        g->BindInt(1, rec.id);
        t->BindInt(1, rec.id);
        if (g->Step() != SQLITE_DONE || t->Step() != SQLITE_DONE)
            return Fail(SqlError(err), false);
        return true;
    }
    // A geometry with empty bounds keeps its blob but gets no tree row; its bounds stay unbound
    // and so NULL, as RowToRecord expects.
    const bool hasBounds = !rec.bounds.IsEmpty();
    {
        auto g = db.Cached(QByteArray(replace ? "INSERT OR REPLACE" : "INSERT") + " INTO " +
                           GeomTable(def) + " VALUES(?, ?, ?, ?, ?, ?)");
        if (!g)
            return Fail(SqlError(err), false);
        g->BindInt(1, rec.id);
        if (hasBounds) {
            g->BindDouble(2, rec.bounds.Left);
            g->BindDouble(3, rec.bounds.Bottom);
            g->BindDouble(4, rec.bounds.Right);
            g->BindDouble(5, rec.bounds.Top);
        }
        g->BindBlob(6, rec.geometry);
        if (g->Step() != SQLITE_DONE)
            return Fail(SqlError(err), false);
    }
    if (hasBounds) {
        auto t = db.Cached(QByteArray(replace ? "INSERT OR REPLACE" : "INSERT") + " INTO " +
                           TreeTable(def) + " VALUES(?, ?, ?, ?, ?)");
        if (!t)
            return Fail(SqlError(err), false);
        t->BindInt(1, rec.id);
        // The tree pairs minimum and maximum per axis, unlike the geometry table: left 1, bottom
        // 2, right 3, top 4 are bound here as 1, 3, 2, 4.
        t->BindDouble(2, rec.bounds.Left);
        t->BindDouble(3, rec.bounds.Right);
        t->BindDouble(4, rec.bounds.Bottom);
        t->BindDouble(5, rec.bounds.Top);
        if (t->Step() != SQLITE_DONE)
            return Fail(SqlError(err), false);
    } else if (replace) {
        // The replaced record may have left a tree row behind, which would keep it findable under
        // its old bounds.
        auto t = db.Cached("DELETE FROM " + TreeTable(def) + " WHERE id = ?");
        if (!t)
            return Fail(SqlError(err), false);
        t->BindInt(1, rec.id);
        if (t->Step() != SQLITE_DONE)
            return Fail(SqlError(err), false);
    }
    return true;
}

// Nothing in the schema ties the three tables together, so each is cleared here. An id without
// rows is no error.
bool DataSource::Impl::DeleteRecord(const DatasetDef& def, qint64 id)
{
    RecordChanged(def.id, id);
    const QString err = QStringLiteral("Cannot delete from dataset %1").arg(def.name);
    const QByteArray statements[] = {"DELETE FROM " + AttrTable(def) + " WHERE QmID = ?",
                                     "DELETE FROM " + GeomTable(def) + " WHERE QmID = ?",
                                     "DELETE FROM " + TreeTable(def) + " WHERE id = ?"};
    for (const QByteArray& sql : statements) {
        auto s = db.Cached(sql);
        if (!s)
            return Fail(SqlError(err), false);
        s->BindInt(1, id);
        if (s->Step() != SQLITE_DONE)
            return Fail(SqlError(err), false);
    }
    return true;
}

// An empty rec means the record did not exist in the state to restore, so it is deleted. Otherwise
// it is written back whole, from a copy because WriteRecord takes a record it may change.
bool DataSource::Impl::RestoreRecord(const DatasetDef& def, qint64 id,
                                     const std::optional<Record>& rec)
{
    if (!rec)
        return DeleteRecord(def, id);
    Record r = *rec;
    r.id = id;
    return WriteRecord(def, r, true, true);
}

// The catalogue row comes first because its generated id names the tables. A dataset that is not a
// vector one gets no tables, and fields passed for it are ignored.
DatasetPtr DataSource::Impl::CreateDatasetTables(const QString& name, int kind, const Rect& bounds,
                                                 const std::vector<FieldInfo>& fields)
{
    const QString err = QStringLiteral("Cannot create dataset %1").arg(name);
    qint64 id = 0;
    {
        auto s = db.Cached("INSERT INTO main.kvz_datasets(name, kind, xmin, ymin, xmax, ymax) "
                           "VALUES(?, ?, ?, ?, ?, ?)");
        if (!s)
            return Fail(SqlError(err), DatasetPtr{});
        s->BindText(1, name);
        s->BindInt(2, kind);
        s->BindDouble(3, bounds.Left);
        s->BindDouble(4, bounds.Bottom);
        s->BindDouble(5, bounds.Right);
        s->BindDouble(6, bounds.Top);
        if (s->Step() != SQLITE_DONE)
            return Fail(SqlError(err), DatasetPtr{});
        id = sqlite3_last_insert_rowid(db.Raw());
    }
    // Set as soon as the first catalogue row exists, so that a rollback after a later failure
    // reloads the catalogue.
    catalogueChanged = true;
    DatasetDef def;
    def.id = id;
    def.name = name;
    def.kind = kind;
    def.bounds = bounds;
    if (def.IsVector()) {
        // All columns in one statement: adding them one by one re-reads the whole schema each
        // time, which a copy of a large project cannot afford.
        QByteArray columns;
        for (const FieldInfo& info : fields) {
            FieldDef f;
            f.name = info.Name;
            f.kind = info.FieldType;
            f.size = info.FieldType == kFieldText ? std::max(0, info.Size) : 0;
            // Looks at the fields added so far, so three fields get c1, c2 and c3.
            f.column = def.NextColumn();
            columns +=
                ", " + ColumnName(f.column) + (f.kind == kFieldBoolean ? " INTEGER" : " TEXT");
            auto s = db.Cached("INSERT INTO main.kvz_fields(dataset, ord, name, kind, size, col, "
                               "indexed) VALUES(?, ?, ?, ?, ?, ?, 0)");
            if (!s)
                return Fail(SqlError(err), DatasetPtr{});
            s->BindInt(1, id);
            s->BindInt(2, static_cast<qint64>(def.fields.size()) + 1);
            s->BindText(3, f.name);
            s->BindInt(4, f.kind);
            s->BindInt(5, f.size);
            s->BindInt(6, f.column);
            if (s->Step() != SQLITE_DONE)
                return Fail(SqlError(err), DatasetPtr{});
            def.fields.push_back(f);
        }
        const QByteArray n = QByteArray::number(id);
        // AUTOINCREMENT keeps a deleted record's id from going to a new one. WriteRecord fills the
        // g and r tables without a column list, so it relies on the column order given here.
        if (!db.Exec("CREATE TABLE main.a" + n +
                     "(QmID INTEGER PRIMARY KEY AUTOINCREMENT, QmUserID INTEGER NOT NULL "
                     "DEFAULT 0, QmArea REAL NOT NULL DEFAULT 0, QmPerimeter REAL NOT NULL "
                     "DEFAULT 0" +
                     columns +
                     ");"
                     "CREATE TABLE sdd.g" +
                     n +
                     "(QmID INTEGER PRIMARY KEY, xmin REAL, ymin REAL, xmax REAL, ymax REAL, "
                     "geom BLOB NOT NULL);"
                     "CREATE VIRTUAL TABLE sdd.r" +
                     n + " USING rtree(id, xmin, xmax, ymin, ymax);"))
            return Fail(SqlError(err), DatasetPtr{});
    }
    DatasetPtr d(new Dataset(self, alias, std::move(def)));
    all.emplace(id, d);
    order.push_back(d);
    return d;
}

// Changes the definition last, so an error on the way leaves it as it was. Existing records hold
// NULL in the new column and read as having no value.
bool DataSource::Impl::AddFieldColumn(Dataset& ds, const FieldInfo& info)
{
    DatasetDef& def = ds.def();
    const QString err = QStringLiteral("Cannot create field %1 in %2").arg(info.Name, def.name);
    FieldDef f;
    f.name = info.Name;
    f.kind = info.FieldType;
    f.size = info.FieldType == kFieldText ? std::max(0, info.Size) : 0;
    f.column = def.NextColumn();
    if (!db.Exec("ALTER TABLE " + AttrTable(def) + " ADD COLUMN " + ColumnName(f.column) +
                 (f.kind == kFieldBoolean ? " INTEGER" : " TEXT")))
        return Fail(SqlError(err), false);
    auto s = db.Cached("INSERT INTO main.kvz_fields(dataset, ord, name, kind, size, col, indexed) "
                       "VALUES(?, ?, ?, ?, ?, ?, 0)");
    if (!s)
        return Fail(SqlError(err), false);
    s->BindInt(1, def.id);
    s->BindInt(2, static_cast<qint64>(def.fields.size()) + 1);
    s->BindText(3, f.name);
    s->BindInt(4, f.kind);
    s->BindInt(5, f.size);
    s->BindInt(6, f.column);
    if (s->Step() != SQLITE_DONE)
        return Fail(SqlError(err), false);
    catalogueChanged = true;
    def.fields.push_back(f);
    // The definition must learn that its field list differs, since the SQL texts it keeps name
    // each column.
    def.FieldsChanged();
    return true;
}

bool DataSource::Impl::AddIndex(Dataset& ds, const FieldDef& field)
{
    DatasetDef& def = ds.def();
    const QString err = QStringLiteral("Cannot index field %1 of %2").arg(field.name, def.name);
    const QByteArray n = QByteArray::number(def.id);
    const QByteArray c = ColumnName(field.column);
    // SQLite wants the schema on the index name and the bare table after ON, so AttrTable does not
    // fit: dataset 7, column 3 gives main.i7_c3 ON a7(c3). A repeated call succeeds.
    if (!db.Exec("CREATE INDEX IF NOT EXISTS main.i" + n + "_" + c + " ON a" + n + "(" + c + ")"))
        return Fail(SqlError(err), false);
    auto s = db.Cached("UPDATE main.kvz_fields SET indexed = 1 WHERE dataset = ? AND col = ?");
    if (!s)
        return Fail(SqlError(err), false);
    s->BindInt(1, def.id);
    s->BindInt(2, field.column);
    if (s->Step() != SQLITE_DONE)
        return Fail(SqlError(err), false);
    catalogueChanged = true;
    // field may be a copy, so the definition's own entry is found by column.
    for (FieldDef& f : def.fields)
        if (f.column == field.column)
            f.indexed = true;
    return true;
}

} // namespace engine
