#pragma once

#include "engine/geometry_types.h"

#include <QString>

#include <functional>
#include <memory>

namespace engine {

class DataSource;
class Dataset;
using DataSourcePtr = std::shared_ptr<DataSource>;
using DatasetPtr = std::shared_ptr<Dataset>;

// Dataset kinds.
enum DatasetTypeCode : int {
    kDatasetLine = 3,
    kDatasetRegion = 5,
    kDatasetText = 7,
    kDatasetRaster = 81,
    kDatasetMixed = 149, // any geometry per record
};

// The engine's answer to a duplicate dataset name; callers match this text.
inline constexpr const char* kDatasetExistsText = "The dataset with specified name already exists";

// The datasets of a datasource in creation order (a view; 1-based).
class DatasetList {
public:
    int Count() const;
    // Null when out of range.
    DatasetPtr Item(int index) const;
    // By name in any case; null when absent.
    DatasetPtr Item(const QString& name) const;

private:
    friend class DataSource;
    explicit DatasetList(std::shared_ptr<const DataSource> ds) : ds_(std::move(ds)) {}
    std::shared_ptr<const DataSource> ds_;
};

// A datasource: the catalogue and attribute file .sdb with its geometry file .sdd beside it.
// Made and closed by Workspace; once closed, every member fails with an engine error.
class DataSource : public std::enable_shared_from_this<DataSource> {
public:
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    QString Alias() const;
    QString FilePath() const;
    QString GeometryFilePath() const;
    int Type() const;
    bool IsOpen() const;
    bool IsReadOnly() const;
    // The id that the .sdb and the .sdd share; a new one for every new datasource.
    QString GenerationId() const;

    DatasetList Datasets() const { return DatasetList(shared_from_this()); }

    // Option is carried for the callers and has no meaning here. Null on failure; for a name
    // in use the error text contains kDatasetExistsText.
    DatasetPtr CreateDataset(const QString& name, int type, int option, const Rect& bounds);
    bool DeleteDataset(const QString& name);
    // Copies kind, bounds, fields, indexes and every record with its QmID (source may be in
    // another datasource).
    DatasetPtr CopyDataset(const Dataset& source, const QString& name, bool option = false);

    // Unsaved changes: set by every write, cleared at create, open and Operation43.
    bool Modified() const;
    // Clears Modified.
    bool Operation43();
    // Makes sure everything written is on disk; refused while a history batch is open.
    bool Operation44();

    // Writes a copy of the datasource to path and the .sdd beside it: both files page by page
    // as they are (every dataset with its records, fields and indexes, in their order), under
    // a generation id of their own, put on disk. progress is called between pieces of the
    // copy. Neither file may exist; refused while a write is open. False with an engine error,
    // and nothing of the copy is left.
    bool WriteCopy(const QString& path, const std::function<void()>& progress = {}) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    friend class Workspace;
    DataSource();
    std::unique_ptr<Impl> impl_;
};

class WriteScope;

// Groups the writes made while it lives into one transaction, so that they reach the disk with
// one commit (a save that copies a hundred datasets, the datasets of a new floor). Commit()
// stores them; leaving the scope without it rolls every one of them back. Inside a history
// batch it is a savepoint of the batch.
class WriteTransaction {
public:
    explicit WriteTransaction(DataSource& dataSource);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool Ok() const;
    bool Commit();

private:
    DataSourcePtr keep_; // the scope refers to the datasource's insides
    std::unique_ptr<WriteScope> scope_;
};

} // namespace engine
