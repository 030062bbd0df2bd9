#pragma once

#include "engine/dataset.h"
#include "engine/style.h"

#include <unordered_set>
#include <vector>

namespace engine {

class Recordset;

// Selected records of one dataset, by QmID in the order they were added. Drawing belongs to
// the map; this is the model it draws from.
class Selection {
public:
    int Count() const { return static_cast<int>(ids_.size()); }
    void Clear()
    {
        ids_.clear();
        set_.clear();
    }
    // Adds a record of the selection's dataset; false when no dataset is set or no such record.
    bool Add(qint64 id);
    bool Remove(qint64 id);
    bool Contains(qint64 id) const;
    // Adds the recordset's records; a recordset of another dataset replaces the selection.
    bool AddRecordset(const Recordset& records);
    // The selected records that still exist; the flag has no meaning. Null without a dataset.
    RecordsetPtr ToRecordset(bool flag = false) const;

    DatasetPtr Dataset() const { return dataset_; }
    // Another dataset clears the selection.
    void SetDataset(DatasetPtr dataset);

    const Style& GetStyle() const { return style_; }
    void SetStyle(const Style& style) { style_ = style; }

    const std::vector<qint64>& IDs() const { return ids_; }

private:
    DatasetPtr dataset_;
    std::vector<qint64> ids_;
    std::unordered_set<qint64> set_;
    Style style_;
};

} // namespace engine
