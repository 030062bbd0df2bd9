/*
 * Keeps the ids picked from one dataset in two containers that must hold the same ids: set_
 * answers membership, ids_ keeps the order of adding. Add checks an id against the live data
 * source, AddRecordset takes its ids unchecked, and ToRecordset filters out records that are gone.
 * Switching datasets empties both containers.
 */
#include "engine/selection.h"

#include "engine/engine_error.h"
#include "engine/recordset.h"
#include "engine/storage.h"

#include <algorithm>

namespace engine {

bool Selection::Contains(qint64 id) const
{
    return set_.contains(id);
}

bool Selection::Add(qint64 id)
{
    if (!dataset_)
        return Fail(QStringLiteral("The selection has no dataset"), false);
    DataSourcePtr ds = dataset_->LiveDataSource();
    if (!ds)
        return false;
    if (!ds->impl().RecordExists(dataset_->def(), id))
        return Fail(
            QStringLiteral("There is no record QmID=%1 in %2").arg(id).arg(dataset_->Name()),
            false);
    // insert tells whether the id was new, so adding 7 twice leaves one 7 in ids_ and still
    // returns true.
    if (set_.insert(id).second)
        ids_.push_back(id);
    return true;
}

bool Selection::Remove(qint64 id)
{
    if (!set_.erase(id))
        return false;
    // The id was in set_, so find must succeed here; erasing at end() would be undefined.
    ids_.erase(std::find(ids_.begin(), ids_.end(), id));
    return true;
}

bool Selection::AddRecordset(const Recordset& records)
{
    DatasetPtr d = records.Dataset();
    if (!d)
        return Fail(QStringLiteral("The recordset is closed"), false);
    if (d != dataset_)
        SetDataset(d);
    for (qint64 id : records.IDs())
        if (set_.insert(id).second)
            ids_.push_back(id);
    return true;
}

RecordsetPtr Selection::ToRecordset(bool) const
{
    if (!dataset_)
        return Fail(QStringLiteral("The selection has no dataset"), RecordsetPtr{});
    DataSourcePtr ds = dataset_->LiveDataSource();
    if (!ds)
        return nullptr;
    std::vector<qint64> live;
    live.reserve(ids_.size());
    for (qint64 id : ids_)
        if (ds->impl().RecordExists(dataset_->def(), id))
            live.push_back(id);
    return Recordset::Make(dataset_, std::move(live));
}

void Selection::SetDataset(DatasetPtr dataset)
{
    if (dataset != dataset_)
        Clear();
    dataset_ = std::move(dataset);
}

} // namespace engine
