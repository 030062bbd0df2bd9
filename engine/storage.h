#pragma once

// Inside the engine only: the datasource's connection, catalogue and record I/O shared by
// the datasource, dataset, recordset and history code. The stored format is described in
// engine/STORAGE.md.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/sqlite_db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace engine {

inline constexpr std::uint32_t kCatalogueAppId = 0x514B5642; // "QKVB"
inline constexpr std::uint32_t kGeometryAppId = 0x514B5644;  // "QKVD"
inline constexpr int kStorageFormat = 1;

struct FieldDef {
    QString name;
    int kind = kFieldText;
    int size = 0;
    int column = 0; // the attribute column is c<column>
    bool indexed = false;
};

struct DatasetDef {
    qint64 id = 0; // tables a<id>, sdd.g<id>, sdd.r<id>
    QString name;
    int kind = kDatasetMixed;
    Rect bounds;
    std::vector<FieldDef> fields;

    bool IsVector() const { return kind != kDatasetRaster; }
    const FieldDef* Field(const QString& name) const;
    int NextColumn() const;

    // The record statements, built once per field list (cleared when it changes).
    mutable QByteArray readSql;
    mutable QByteArray readBlockSql;
    mutable QByteArray insertSql;
    mutable QByteArray replaceSql;
    void FieldsChanged() const
    {
        readSql.clear();
        readBlockSql.clear();
        insertSql.clear();
        replaceSql.clear();
    }
};

// One whole record: what the history keeps and restores, and what a recordset edits.
struct Record {
    qint64 id = 0;
    qint64 userId = 0;
    double area = 0.0;
    double perimeter = 0.0;
    std::vector<std::pair<int, QVariant>> values; // by column number; absent = null
    QByteArray geometry;                          // encoded geometry with style; empty = none
    Rect bounds = Rect::Empty();

    const QVariant* Value(int column) const;
    void SetValue(int column, const QVariant& v);
    bool operator==(const Record&) const = default;
};

// Receives the writes made while a history batch is open.
class WriteRecorder {
public:
    virtual ~WriteRecorder() = default;
    // Before a record is changed or deleted.
    virtual void BeforeChange(const Dataset& ds, qint64 id) = 0;
    // After a record was inserted.
    virtual void Added(const Dataset& ds, qint64 id) = 0;
};

struct DataSource::Impl {
    sql::Db db;
    QString alias;
    QString sdbPath;
    QString sddPath;
    QString generation;
    int type = 14;
    bool open = false;
    bool readOnly = false;
    bool modified = false;
    // Bumped by every write; recordsets compare it to know when a cached row is stale.
    quint64 serial = 0;
    // Change stamps for readers that keep decoded records (map layers): the serial of the last
    // write to each dataset by id, and of the last event that may have changed any of them
    // (a rollback, a close).
    std::map<qint64, quint64> datasetStamps;
    quint64 allStamp = 0;
    // The records written since a stamp, so that such readers take in only those: per dataset
    // id the (stamp, QmID) of each record write in stamp order, and the stamp up to which the
    // list says nothing (a change of the whole dataset, or entries dropped when it grew long).
    struct Journal {
        quint64 since = 0;
        std::vector<std::pair<quint64, qint64>> entries;
    };
    static constexpr std::size_t kJournalLimit = 8192;
    std::map<qint64, Journal> journals;

    // Every dataset object handed out this session, by id; deleted ones stay, marked so.
    std::map<qint64, DatasetPtr> all;
    std::vector<DatasetPtr> order; // the live datasets in creation order

    std::weak_ptr<DataSource> self;

    // An open history batch: its transaction and its recorder.
    bool inBatch = false;
    WriteRecorder* recorder = nullptr;
    int writeDepth = 0;
    // The transaction changed the catalogue: a rollback must reload it.
    bool catalogueChanged = false;
    bool modifiedAtStart = false;

    Failure SqlError(const QString& what) const;

    bool CheckWritable() const;
    bool LoadCatalogue();
    void Close();

    // One statement of our own fixed SQL through the statement cache.
    bool RunCached(const char* sql);

    // Write scopes: one transaction (or a savepoint inside a batch) per engine write.
    bool BeginWrite();
    bool CommitWrite();
    void RollbackWrite();
    void TransactionRolledBack();

    // The transaction of a history batch: writes inside it nest as savepoints.
    bool BeginBatchTransaction();
    bool CommitBatchTransaction();
    void RollbackBatchTransaction();

    DatasetPtr FindById(qint64 id) const;
    DatasetPtr FindByName(const QString& name) const;

    // Record I/O on a vector dataset.
    std::optional<Record> ReadRecord(const DatasetDef& def, qint64 id, bool* ok = nullptr);
    // The existing ones of these records, in no particular order.
    static constexpr int kReadBlock = 32;
    bool ReadRecords(const DatasetDef& def, const std::vector<qint64>& ids,
                     std::vector<Record>& out);
    bool RecordExists(const DatasetDef& def, qint64 id);
    // Inserts (id 0: a new id is assigned and returned in rec.id) or replaces the record.
    bool WriteRecord(const DatasetDef& def, Record& rec, bool replace, bool withGeometry = true);
    bool DeleteRecord(const DatasetDef& def, qint64 id);
    // Applies a stored state: the record as in rec, or absent.
    bool RestoreRecord(const DatasetDef& def, qint64 id, const std::optional<Record>& rec);

    // SQL pieces of a dataset.
    static QByteArray AttrTable(const DatasetDef& def);
    static QByteArray GeomTable(const DatasetDef& def);
    static QByteArray TreeTable(const DatasetDef& def);

    // Creates a dataset row and its tables, with these fields, in the current write scope.
    DatasetPtr CreateDatasetTables(const QString& name, int kind, const Rect& bounds,
                                   const std::vector<FieldInfo>& fields = {});
    bool AddFieldColumn(Dataset& ds, const FieldInfo& info);
    bool AddIndex(Dataset& ds, const FieldDef& field);

    void Touched()
    {
        modified = true;
        ++serial;
    }
    // A change of the whole dataset (its fields, all its records).
    void DatasetChanged(qint64 datasetId)
    {
        datasetStamps[datasetId] = ++serial;
        Journal& j = journals[datasetId];
        j.entries.clear();
        j.since = serial;
    }
    // A change of one record (written, added or deleted).
    void RecordChanged(qint64 datasetId, qint64 id);
    // The QmIDs written in a dataset after the stamp, sorted and unique; nullopt when the
    // journal cannot tell (read everything again).
    std::optional<std::vector<qint64>> ChangedSince(qint64 datasetId, quint64 stamp) const;
    void AllChanged() { allStamp = ++serial; }
};

// A write scope over a datasource: commits with Commit(), rolls back when left without.
class WriteScope {
public:
    explicit WriteScope(DataSource::Impl& impl) : impl_(impl), ok_(impl.BeginWrite()) {}
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    ~WriteScope()
    {
        if (ok_ && !done_)
            impl_.RollbackWrite();
    }
    bool Ok() const { return ok_; }
    bool Commit()
    {
        done_ = true;
        return ok_ && impl_.CommitWrite();
    }

private:
    DataSource::Impl& impl_;
    bool ok_;
    bool done_ = false;
};

// Name rules: names never reach SQL, but only plain names are accepted at all.
bool IsValidDatasetName(const QString& name);
bool IsValidFieldName(const QString& name);
bool IsSystemFieldName(const QString& name);

// Text form of stored numbers: "." decimals, shortest exact form.
QString NumberText(double v);

// The .sdd of a .sdb: the same base name beside it.
QString GeometryPathFor(const QString& sdbPath);
// The kind of a failure to create or write the file path through db: SQLite cannot tell a
// folder that takes no new file (read-only disk, no right) from one that is gone, the folder is
// asked.
ErrorKind WriteFailureKind(const sql::Db& db, const QString& path);
// Attaches the .sdd at sddPath to db as the schema sdd.
bool AttachGeometryFile(sql::Db& db, const QString& sddPath);

} // namespace engine
