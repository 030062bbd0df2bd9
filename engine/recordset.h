#pragma once

#include "engine/dataset.h"
#include "engine/field_info.h"
#include "engine/geometry.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct Record;

// The records a query selected, as a cursor (1-based positions). The list of records is fixed
// when the recordset is made; AddNew appends to it, Delete takes the record out. A record
// deleted through another recordset fails to read with an engine error.
//
// Writing: Edit or AddNew(geometry), then SetFieldValue / SetGeometry, then Update. Moving
// or AddNew with changes pending stores them first, as Update would.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    int RecordCount() const { return static_cast<int>(ids_.size()); }
    bool MoveFirst();
    bool MoveNext();
    bool MoveLast();
    // 1-based.
    bool MoveTo(int position);
    // Moves to the record with that QmID; false when it is not in this recordset.
    bool SeekID(qint64 id);
    // Past the last record (also for an empty recordset).
    bool IsEOF() const { return pos_ >= ids_.size(); }
    // The 1-based position; 0 past the end.
    int Position() const { return IsEOF() ? 0 : static_cast<int>(pos_) + 1; }

    // QmID of the current record; 0 when there is none (or an added record is not yet stored).
    qint64 GetID() const;
    // The value as text: "NULL" for a null, "1"/"0" for booleans, "." decimals. Empty with an
    // engine error when there is no current record or no such field.
    QString GetFieldValueText(const QString& name) const;
    // Only between Edit/AddNew and Update. A field that does not exist is not written (false).
    bool SetFieldValue(const QString& name, const QString& text);

    bool Edit();
    // Starts a new record with a copy of the geometry (null: none); the flag has no meaning.
    bool AddNew(const Geometry* geometry, bool flag = true);
    bool AddNew(const Geometry& geometry, bool flag = true) { return AddNew(&geometry, flag); }
    // Stores the pending record; an added one becomes the current record of this recordset.
    bool Update();
    // Drops the pending changes.
    void CancelUpdate();
    bool IsEditing() const { return mode_ != Mode::None; }

    // A copy of the current record's geometry with its style; null when it has none.
    GeometryPtr GetGeometry() const;
    // Only between Edit/AddNew and Update.
    bool SetGeometry(const Geometry& geometry);

    // Deletes the current record; the cursor then stands on the record after it.
    bool Delete();
    // Deletes every record of the recordset in one write.
    bool DeleteRecords();

    int FieldCount() const;
    FieldInfos GetFieldInfos() const;
    // 1-based, the system fields first.
    std::optional<FieldInfo> GetFieldInfo(int index) const;
    std::optional<FieldInfo> GetFieldInfo(const QString& name) const;

    DatasetPtr Dataset() const { return dataset_; }
    // The QmIDs in order.
    const std::vector<qint64>& IDs() const { return ids_; }
    // Releases the recordset; every later call fails.
    void Close();

    // Inside the engine: a recordset over these records.
    static RecordsetPtr Make(DatasetPtr dataset, std::vector<qint64> ids);

private:
    enum class Mode { None, Editing, Adding };

    Recordset(DatasetPtr dataset, std::vector<qint64> ids);
    // The current record (re-read when the datasource changed); null with an engine error.
    const Record* Current() const;
    bool StorePending();
    bool Usable() const;

    DatasetPtr dataset_;
    std::vector<qint64> ids_;
    std::size_t pos_ = 0;
    bool closed_ = false;

    // The records from the current one on, read in one go (valid while the serial holds).
    mutable std::vector<Record> block_;
    mutable quint64 blockSerial_ = 0;

    Mode mode_ = Mode::None;
    std::unique_ptr<Record> pending_;
    GeometryPtr pendingGeometry_;
    bool geometryChanged_ = false;
};

} // namespace engine
