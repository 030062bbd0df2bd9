/*
 * Creates, opens, finds and closes datasources, each a pair of SQLite files on one connection: the
 * catalogue as schema main, the geometry file attached as sdd. Creating fills both files in one
 * transaction and marks them with a shared generation id. Opening goes from cheap file tests to
 * ids, format, generation and contents, and a datasource joins the workspace's list only after its
 * last check. That list decides whether an alias or a file is taken, and it is what saving a
 * workspace writes out. Two free functions read one file on a short-lived read-only connection,
 * without a workspace.
 */
#include "engine/workspace.h"

#include "engine/engine_error.h"
#include "engine/resource_library.h"
#include "engine/storage.h"
#include "engine/stored_maps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>

namespace engine {

DataSourcePtr DataSources::Item(int index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return list_[static_cast<std::size_t>(index - 1)];
}

DataSourcePtr DataSources::Item(const QString& alias) const
{
    for (const DataSourcePtr& d : list_)
        if (d->Alias().compare(alias, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// The datasource is closed explicitly before it leaves the list, because another holder of the
// shared pointer may keep the object alive after that.
bool DataSources::Close(const QString& alias)
{
    for (auto it = list_.begin(); it != list_.end(); ++it)
        if ((*it)->Alias().compare(alias, Qt::CaseInsensitive) == 0) {
            (*it)->impl().Close();
            // Erasing invalidates the iterator, so the loop must end here.
            list_.erase(it);
            return true;
        }
    return Fail(QStringLiteral("There is no datasource %1").arg(alias), false);
}

void DataSources::CloseAll()
{
    for (const DataSourcePtr& d : list_)
        d->impl().Close();
    list_.clear();
}

Workspace::Workspace()
    : resources_(std::make_unique<engine::Resources>()), maps_(std::make_unique<engine::Maps>())
{
}

Workspace::~Workspace()
{
    // Datasource objects can outlive the workspace through shared pointers, so they are closed
    // here rather than left to their last holder.
    sources_.CloseAll();
}

namespace {

bool IsValidAlias(const QString& alias)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(alias).hasMatch();
}

// Refuses what is plainly not one of our files before SQLite sees it: SQLite would take an
// empty file for an empty database.
bool CheckFileHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // errno is read first, before another call can overwrite it. A code without a kind of its
        // own is reported as no access.
        const ErrorKind kind = SystemErrorKind(errno);
        return Fail(kind == ErrorKind::Other ? ErrorKind::NoAccess : kind,
                    QStringLiteral("Cannot read the file %1: %2").arg(path, f.errorString()),
                    false);
    }
    // The header of an SQLite database is 100 bytes long, so a shorter file, an empty one
    // included, counts as damaged and not as a foreign file.
    const QByteArray head = f.read(100);
    if (head.size() < 100)
        return Fail(ErrorKind::Damaged,
                    QStringLiteral("The file %1 is damaged or truncated").arg(path), false);
    // The explicit length of 16 keeps the closing zero byte in the comparison; built from the
    // literal alone, the array would end before it.
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Fail(ErrorKind::NotDatasource,
                    QStringLiteral("The file %1 is not a datasource file").arg(path), false);
    return true;
}

Failure DescribeOpenError(const DataSource::Impl& impl, const QString& path)
{
    // The low byte of an extended SQLite code is its primary code, so one test covers all
    // variants, such as SQLITE_CORRUPT_INDEX.
    const int code = impl.db.LastCode() & 0xFF;
    if (code == SQLITE_CORRUPT)
        return {QStringLiteral("The file %1 is damaged or truncated (%2)")
                    .arg(path, impl.db.LastError()),
                ErrorKind::Damaged};
    if (code == SQLITE_NOTADB)
        return {QStringLiteral("The file %1 is not a datasource file").arg(path),
                ErrorKind::NotDatasource};
    // This case needs the full code, since its low byte is just SQLITE_READONLY. Rolling back a
    // leftover journal means writing to the file, which a read-only connection cannot do.
    if (impl.db.LastCode() == SQLITE_READONLY_ROLLBACK)
        return {QStringLiteral("The file %1 holds an unfinished write and cannot be recovered "
                               "when opened read-only")
                    .arg(path),
                ErrorKind::InUse};
    return impl.db.LastFailure(QStringLiteral("Cannot open %1").arg(path));
}

// Returns nothing when the statement is not available or yields no row. Callers take that as a
// file that cannot be read, which differs from a readable file with the wrong number.
std::optional<qint64> PragmaInt(sql::Db& db, const QByteArray& pragma)
{
    auto s = db.Cached("PRAGMA " + pragma);
    if (!s || s->Step() != SQLITE_ROW)
        return std::nullopt;
    return s->Int(0);
}

std::optional<QString> MetaValue(sql::Db& db, const QByteArray& schema, const QString& key)
{
    // SQLite cannot bind a schema name, so it is joined into the text; callers pass only the fixed
    // names main and sdd. The key is bound as a parameter.
    auto s = db.Cached("SELECT value FROM " + schema + ".kvz_meta WHERE key = ?");
    if (!s)
        return std::nullopt;
    s->BindText(1, key);
    if (s->Step() != SQLITE_ROW)
        return std::nullopt;
    return s->Text(0);
}

bool SetMeta(sql::Db& db, const QByteArray& schema, const QString& key, const QString& value)
{
    // The key is the table's primary key, so an existing row with the same key is replaced and not
    // doubled.
    auto s = db.Cached("INSERT OR REPLACE INTO " + schema + ".kvz_meta(key, value) VALUES(?, ?)");
    if (!s)
        return false;
    s->BindText(1, key);
    s->BindText(2, value);
    return s->Step() == SQLITE_DONE;
}

// A rollback journal (not WAL), so one commit covers both files through SQLite's
// super-journal; full sync, so a commit that returned is on disk. A large page cache keeps a
// big batch from spilling pages to the files before its commit, and the savepoint of each write
// inside a batch keeps its journal in memory.
bool Configure(sql::Db& db, bool writable)
{
    // The journal and sync settings concern writing, so a read-only connection leaves them alone.
    if (writable) {
        for (const char* schema : {"main", "sdd"}) {
            auto s = db.Cached(QByteArray("PRAGMA ") + schema + ".journal_mode = DELETE");
            if (!s || s->Step() != SQLITE_ROW ||
                s->Text(0).compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                return false;
        }
        if (!db.Exec("PRAGMA main.synchronous = FULL; PRAGMA sdd.synchronous = FULL;"))
            return false;
    }
    // A negative cache size counts in KiB, so each schema may use 64 MiB.
    return db.Exec("PRAGMA main.cache_size = -65536; PRAGMA sdd.cache_size = -65536;"
                   "PRAGMA temp_store = MEMORY;");
}

bool IsAliasInUse(const DataSources& sources, const QString& alias)
{
    return sources.Item(alias) != nullptr;
}

} // namespace

DataSourcePtr Workspace::CreateDataSource(const QString& path, const QString& alias, int type)
{
    if (!IsValidAlias(alias))
        return Fail(QStringLiteral("Invalid datasource alias \"%1\"").arg(alias), DataSourcePtr{});
    if (IsAliasInUse(sources_, alias))
        return Fail(QStringLiteral("The alias %1 is already in use").arg(alias), DataSourcePtr{});
    // The absolute path keeps the datasource independent of later changes of the working
    // directory.
    const QString sdb = QFileInfo(path).absoluteFilePath();
    const QString sdd = GeometryPathFor(sdb);
    // Both files must be absent at this point, because a later failure deletes both by name.
    if (QFileInfo::exists(sdb) || QFileInfo::exists(sdd))
        return Fail(
            QStringLiteral("The file %1 already exists").arg(QFileInfo::exists(sdb) ? sdb : sdd),
            DataSourcePtr{});
    if (!QFileInfo(sdb).dir().exists())
        return Fail(ErrorKind::FileMissing,
                    QStringLiteral("The folder of %1 does not exist").arg(sdb), DataSourcePtr{});

    DataSourcePtr ds(new DataSource());
    DataSource::Impl& impl = ds->impl();
    // A weak pointer back to the owner: a shared one would form a cycle, and the datasource would
    // never be freed.
    impl.self = ds;
    impl.alias = alias;
    impl.sdbPath = sdb;
    impl.sddPath = sdd;
    impl.type = type;
    impl.generation = QUuid::createUuid().toString(QUuid::WithoutBraces);

    // Cleans up after a failed creation, and the order matters. The message and kind are read from
    // the connection, so they are built before it closes; the connection closes before the files
    // are deleted, because some platforms refuse to delete an open file. The journals go too,
    // since SQLite could take a leftover one for an unfinished write of a new file with the same
    // name.
    auto failed = [&](const QString& what) {
        const Failure failure = impl.db.IsOpen()
                                    ? Failure{what + QStringLiteral(": ") + impl.db.LastError(),
                                              WriteFailureKind(impl.db, sdb)}
                                    : Failure{what};
        impl.db.Close();
        QFile::remove(sdb);
        QFile::remove(sdd);
        QFile::remove(sdb + QStringLiteral("-journal"));
        QFile::remove(sdd + QStringLiteral("-journal"));
        return Fail(failure, DataSourcePtr{});
    };

    // NOMUTEX leaves out the connection's own locking, so only one thread may use it at a time.
    if (!impl.db.Open(sdb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX))
        return failed(QStringLiteral("Cannot create %1").arg(sdb));
    // A call that meets another connection's lock retries for up to 2000 ms before it fails as
    // busy.
    sqlite3_busy_timeout(impl.db.Raw(), 2000);
    if (!AttachGeometryFile(impl.db, sdd))
        return failed(QStringLiteral("Cannot create %1").arg(sdd));
    // This has to follow the attach, since it names the schema sdd, and precede the BEGIN below,
    // since SQLite does not change the journal mode inside a transaction.
    if (!Configure(impl.db, true))
        return failed(QStringLiteral("Cannot set up %1").arg(sdb));

    // The transaction begun here stays open after Exec: the meta rows below belong to it and the
    // later COMMIT ends it, so an incomplete pair is never committed. The application ids and
    // format numbers are in the file headers and are part of the same transaction. AUTOINCREMENT
    // never gives a deleted dataset's id to a new one, which matters because table names are built
    // from the id.
    const QByteArray schema =
        "BEGIN;"
        "CREATE TABLE main.kvz_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE main.kvz_datasets(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT "
        "NULL, kind INTEGER NOT NULL, xmin REAL NOT NULL, ymin REAL NOT NULL, xmax REAL NOT "
        "NULL, ymax REAL NOT NULL);"
        "CREATE TABLE main.kvz_fields(dataset INTEGER NOT NULL, ord INTEGER NOT NULL, name TEXT "
        "NOT NULL, kind INTEGER NOT NULL, size INTEGER NOT NULL, col INTEGER NOT NULL, indexed "
        "INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(dataset, ord));"
        "CREATE TABLE sdd.kvz_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "PRAGMA main.application_id = " +
        QByteArray::number(kCatalogueAppId) +
        ";"
        "PRAGMA sdd.application_id = " +
        QByteArray::number(kGeometryAppId) +
        ";"
        "PRAGMA main.user_version = " +
        QByteArray::number(kStorageFormat) +
        ";"
        "PRAGMA sdd.user_version = " +
        QByteArray::number(kStorageFormat) + ";";
    if (!impl.db.Exec(schema))
        return failed(QStringLiteral("Cannot create %1").arg(sdb));
    // Both files get the same generation id but different roles. Comparing with a QByteArray tests
    // the text, where two plain char pointers would compare addresses.
    for (const char* schemaName : {"main", "sdd"}) {
        if (!SetMeta(impl.db, schemaName, QStringLiteral("generation"), impl.generation) ||
            !SetMeta(impl.db, schemaName, QStringLiteral("role"),
                     schemaName == QByteArray("main") ? QStringLiteral("catalogue")
                                                      : QStringLiteral("geometry")))
            return failed(QStringLiteral("Cannot create %1").arg(sdb));
    }
    if (!impl.db.Exec("COMMIT"))
        return failed(QStringLiteral("Cannot create %1").arg(sdb));
    impl.open = true;
    impl.modified = false;
    sources_.list_.push_back(ds);
    return ds;
}

DataSourcePtr Workspace::OpenDataSource(const QString& path, const QString& alias, int type,
                                        bool readOnly, bool, bool, bool)
{
    if (!IsValidAlias(alias))
        return Fail(QStringLiteral("Invalid datasource alias \"%1\"").arg(alias), DataSourcePtr{});
    if (IsAliasInUse(sources_, alias))
        return Fail(QStringLiteral("The alias %1 is already in use").arg(alias), DataSourcePtr{});
    const QString sdb = QFileInfo(path).absoluteFilePath();
    const QString sdd = GeometryPathFor(sdb);
    if (!QFileInfo(sdb).isFile())
        return Fail(ErrorKind::FileMissing, QStringLiteral("The file %1 does not exist").arg(sdb),
                    DataSourcePtr{});
    // Canonical paths resolve links and relative parts, so one file under two spellings is
    // recognised. The isFile test has to come first: a missing file has an empty canonical path,
    // which would equal that of an open datasource whose file has gone.
    const QString canonical = QFileInfo(sdb).canonicalFilePath();
    for (int i = 1; i <= sources_.Count(); ++i)
        if (QFileInfo(sources_.Item(i)->FilePath()).canonicalFilePath() == canonical)
            return Fail(ErrorKind::InUse,
                        QStringLiteral("The file %1 is already open as %2")
                            .arg(sdb, sources_.Item(i)->Alias()),
                        DataSourcePtr{});
    // The catalogue file first: a file that is no datasource at all is said to be so, not to
    // lack a geometry file.
    if (!CheckFileHeader(sdb))
        return nullptr;
    if (!QFileInfo(sdd).isFile())
        return Fail(ErrorKind::FileMissing,
                    QStringLiteral("The geometry file %1 of %2 is missing").arg(sdd, sdb),
                    DataSourcePtr{});
    if (!CheckFileHeader(sdd))
        return nullptr;

    DataSourcePtr ds(new DataSource());
    DataSource::Impl& impl = ds->impl();
    impl.self = ds;
    impl.alias = alias;
    impl.sdbPath = sdb;
    impl.sddPath = sdd;
    impl.type = type;
    impl.readOnly = readOnly;

    // Unlike in CreateDataSource, a failure only closes the connection; the files were there
    // before and stay.
    auto failed = [&](const Failure& failure) {
        impl.db.Close();
        return Fail(failure, DataSourcePtr{});
    };

    // Without SQLITE_OPEN_CREATE, a file that vanished since the tests above gives an error and
    // not a new empty database.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (!impl.db.Open(sdb, flags))
        return failed(DescribeOpenError(impl, sdb));
    sqlite3_busy_timeout(impl.db.Raw(), 2000);
    // The first read rolls back an unfinished write of the catalogue file, if any.
    const auto mainId = PragmaInt(impl.db, "main.application_id");
    if (!mainId)
        return failed(DescribeOpenError(impl, sdb));
    // Another program's SQLite file passes the header test, and this id tells it apart. Both ids
    // lie below 2^31, so they read back unchanged from the signed 32-bit field that SQLite keeps.
    if (*mainId != kCatalogueAppId)
        return failed({QStringLiteral("The file %1 is not a datasource file").arg(sdb),
                       ErrorKind::NotDatasource});
    if (!AttachGeometryFile(impl.db, sdd))
        return failed(DescribeOpenError(impl, sdd));
    const auto geomId = PragmaInt(impl.db, "sdd.application_id");
    if (!geomId)
        return failed(DescribeOpenError(impl, sdd));
    // The geometry file has its own id, so a catalogue file copied to the .sdd name is refused
    // here.
    if (*geomId != kGeometryAppId)
        return failed(
            {QStringLiteral("The file %1 is not a geometry file of a datasource").arg(sdd),
             ErrorKind::NotDatasource});
    // Set-up waits until both ids are confirmed, because on a writable connection it can change a
    // file's journal mode, and foreign files must stay as they are.
    if (!Configure(impl.db, !readOnly))
        return failed(impl.db.LastFailure(QStringLiteral("Cannot set up %1").arg(sdb)));

    // The format is checked before any table is read, so a newer layout is reported as such and
    // not as damage.
    for (const char* schema : {"main", "sdd"}) {
        const auto version = PragmaInt(impl.db, QByteArray(schema) + ".user_version");
        if (!version)
            return failed(DescribeOpenError(impl, schema == QByteArray("main") ? sdb : sdd));
        if (*version > kStorageFormat)
            return failed({QStringLiteral("The file %1 was written by a newer version of the "
                                          "program")
                               .arg(schema == QByteArray("main") ? sdb : sdd),
                           ErrorKind::NewerFormat});
    }
    const auto genMain = MetaValue(impl.db, "main", QStringLiteral("generation"));
    const auto genGeom = MetaValue(impl.db, "sdd", QStringLiteral("generation"));
    if (!genMain || !genGeom)
        return failed({QStringLiteral("The file %1 or %2 is damaged: the generation id is "
                                      "missing")
                           .arg(sdb, sdd),
                       ErrorKind::Damaged});
    // Two files can each be intact and still be a wrong pair, for example after one datasource's
    // .sdd was copied over another's.
    if (*genMain != *genGeom)
        return failed({QStringLiteral("The files %1 and %2 do not belong together (different "
                                      "generation ids): the geometry file is from another save")
                           .arg(sdb, sdd),
                       ErrorKind::Mismatched});
    impl.generation = *genMain;

    // quick_check answers with the single row "ok" or with rows that describe problems, the first
    // of which goes into the message. It leaves out the comparison of indexes with their tables
    // that integrity_check makes, but still reads through the file, so opening takes longer as the
    // files grow.
    for (const char* schema : {"main", "sdd"}) {
        auto s = impl.db.Cached(QByteArray("PRAGMA ") + schema + ".quick_check");
        const QString file = schema == QByteArray("main") ? sdb : sdd;
        if (!s)
            return failed(DescribeOpenError(impl, file));
        const int rc = s->Step();
        if (rc != SQLITE_ROW)
            return failed(DescribeOpenError(impl, file));
        if (s->Text(0) != QLatin1String("ok"))
            return failed({QStringLiteral("The file %1 is damaged (%2)").arg(file, s->Text(0)),
                           ErrorKind::Damaged});
    }

    // The flag is set before the catalogue loads, so each failure from here on resets it before
    // the connection closes.
    impl.open = true;
    if (!impl.LoadCatalogue()) {
        impl.open = false;
        return failed(
            {QStringLiteral("The file %1 is damaged: %2").arg(sdb, EngineError().Description()),
             ErrorKind::Damaged});
    }
    // Every vector dataset must have its three tables.
    for (const DatasetPtr& d : impl.order) {
        const DatasetDef& def = d->def();
        if (!def.IsVector())
            continue;
        using Table = std::pair<QByteArray, QString>;
        // Dataset 7, for example, needs a7 in the catalogue file, and g7 and r7 in the geometry
        // file.
        const Table tables[] = {{"main", QStringLiteral("a%1").arg(def.id)},
                                {"sdd", QStringLiteral("g%1").arg(def.id)},
                                {"sdd", QStringLiteral("r%1").arg(def.id)}};
        for (const auto& [schema, table] : tables) {
            auto s = impl.db.Cached("SELECT 1 FROM " + schema +
                                    ".sqlite_master WHERE type = 'table' AND name = ?");
            if (!s) {
                impl.open = false;
                return failed(DescribeOpenError(impl, sdb));
            }
            s->BindText(1, table);
            // The query returns a row only if the table exists, so anything else counts as a
            // missing table.
            if (s->Step() != SQLITE_ROW) {
                impl.open = false;
                return failed({QStringLiteral("The datasource %1 is damaged: dataset %2 lacks "
                                              "its tables")
                                   .arg(sdb, def.name),
                               ErrorKind::Damaged});
            }
        }
    }
    impl.modified = false;
    sources_.list_.push_back(ds);
    return ds;
}

// Writes a heading and one line per datasource with tab-separated fields, for example datasource,
// city, /data/city.sdb and rw. QSaveFile writes to a temporary file and replaces the target at
// commit, so a failed save leaves the earlier file in place.
bool Workspace::SaveWorkspace(const QString& path, int) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()), false);
    QByteArray text = "# quonkvzru workspace 1\n";
    for (const DataSourcePtr& d : sources_.list_)
        text += "datasource\t" + d->Alias().toUtf8() + '\t' + d->FilePath().toUtf8() + '\t' +
                (d->IsReadOnly() ? "ro" : "rw") + '\n';
    // The result is not tested here, because QSaveFile remembers a write error and commit then
    // fails.
    f.write(text);
    if (!f.commit())
        return Fail(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()), false);
    return true;
}

namespace {

// One file of a datasource opened read only, so that an unfinished write found there stays for
// its owner to roll back: its application id; nothing when it is missing or no SQLite file.
std::optional<qint64> OpenForReading(sql::Db& db, const QString& path)
{
    if (!QFileInfo(path).isFile() || !db.Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX))
        return std::nullopt;
    // The file is opened alone, so it is schema main here even when it is a geometry file.
    return PragmaInt(db, "main.application_id");
}

} // namespace

std::optional<QString> FileGenerationId(const QString& path)
{
    sql::Db db;
    const auto appId = OpenForReading(db, path);
    // Either file of a pair is accepted, as both carry the generation id.
    if (!appId || (*appId != kCatalogueAppId && *appId != kGeometryAppId))
        return std::nullopt;
    return MetaValue(db, "main", QStringLiteral("generation"));
}

std::optional<QStringList> FileDatasetNames(const QString& sdbPath)
{
    sql::Db db;
    // An empty optional equals no value, so a missing or unreadable file fails this test just as a
    // geometry file does.
    if (OpenForReading(db, sdbPath) != kCatalogueAppId)
        return std::nullopt;
    // Ids only grow, so ordering by id gives the order of creation. The statement is declared
    // after the connection and is therefore released before it.
    sql::StmtRef s = db.Cached("SELECT name FROM main.kvz_datasets ORDER BY id");
    if (!s)
        return std::nullopt;
    QStringList names;
    int rc = SQLITE_ROW;
    while ((rc = s->Step()) == SQLITE_ROW)
        names << s->Text(0);
    // Any other end means that an error cut the reading short, and a partial list must not pass
    // for the whole one.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return names;
}

} // namespace engine
