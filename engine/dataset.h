#pragma once

#include "engine/datasource.h"
#include "engine/field_info.h"
#include "engine/geometry_types.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Geometry;
class Recordset;
using RecordsetPtr = std::unique_ptr<Recordset>;
struct DatasetDef;

// A dataset of a datasource. Handed out as a shared pointer that stays safe after the
// dataset is deleted or its datasource closed: every member then fails with an engine error.
class Dataset : public std::enable_shared_from_this<Dataset> {
public:
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // Readable also after a close or delete.
    QString Name() const;
    QString TableName() const { return Name(); }
    int DatasetType() const;
    QString DataSourceAlias() const;
    std::shared_ptr<engine::DataSource> DataSource() const;
    // The datasource is open and the dataset not deleted.
    bool IsValid() const;
    bool IsVector() const;

    // The extent of the records' geometry; the bounds given at creation when there is none.
    Rect Bounds() const;
    Rect CreationBounds() const;

    FieldInfos GetFieldInfos() const;
    // Null when there is no such field.
    std::optional<FieldInfo> GetFieldInfo(const QString& name) const;
    // Adds a field of kind 1, 10 or 12 after the existing ones; records get null in it.
    bool CreateField(const FieldInfo& info);
    // An index on a created field, for the fields the program filters by.
    bool CreateIndex(const QString& field);
    bool HasIndex(const QString& field) const;

    // -1 with an engine error when the dataset cannot be read.
    int RecordCount() const;
    // A stamp that changes with every change of the records (writes, undo and redo, a
    // rolled-back write); readers that keep decoded records compare it. 0 when the dataset is
    // not available.
    quint64 ModificationCount() const;
    // The QmIDs of the records written, added or deleted since a ModificationCount stamp,
    // sorted; nullopt when that can no longer be told (the dataset changed as a whole, a write
    // was rolled back, or the stamp is too old): then every record may have changed.
    std::optional<std::vector<qint64>> ChangedSince(quint64 stamp) const;

    // The records that pass the filter (see engine/filter.h), in the filter's order, then by
    // QmID. withGeometry is a hint only (geometry is read when asked for). With bounds, only
    // records whose bounds meet the rectangle. The last argument may be an "order by" tail.
    // Null with an engine error when the filter does not parse or names an unknown field;
    // nothing runs then.
    RecordsetPtr Query(const QString& filter, bool withGeometry = true,
                       const Rect* bounds = nullptr, const QString& fieldsOrOrder = {});
    // Records whose bounds meet the rectangle (boundary included), through the spatial index.
    RecordsetPtr QueryByBounds(const Rect& rect, const QString& filter = {});
    // Records that pass the filter and stand in the relation to the geometry: 5 and 9 any
    // common point (boundary included), 6 interiors sharing area (see engine/spatial_operator.h).
    RecordsetPtr QueryByGeometry(const Geometry& geometry, int relation,
                                 const QString& filter = {});

    bool DeleteAllRecords();
    // Appends a copy of every record of source (geometry and the fields of the same name).
    bool AppendFrom(Recordset& source, bool option = false);

    // The open datasource, or null with an engine error (closed, or this dataset deleted).
    DataSourcePtr LiveDataSource() const;

    // Inside the engine.
    const DatasetDef& def() const { return *def_; }
    DatasetDef& def() { return *def_; }
    bool deleted = false;

private:
    friend struct DataSource::Impl;
    Dataset(std::weak_ptr<engine::DataSource> ds, QString alias, DatasetDef def);

    std::weak_ptr<engine::DataSource> ds_;
    QString alias_;
    std::unique_ptr<DatasetDef> def_;
};

} // namespace engine
