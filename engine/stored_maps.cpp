/*
 * Finds, replaces and removes named map views in one vector by linear search, where a name matches
 * in any case and positions count from 1.
 */
#include "engine/stored_maps.h"

namespace engine {

const StoredMap* Maps::Item(int index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return &list_[static_cast<std::size_t>(index - 1)];
}

const StoredMap* Maps::Item(const QString& name) const
{
    for (const StoredMap& m : list_)
        if (m.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

void Maps::Put(StoredMap map)
{
    for (StoredMap& m : list_) {
        if (m.Name.compare(map.Name, Qt::CaseInsensitive) == 0) {
            // Returning at the match keeps names unique: putting "PLAN" over "Plan" replaces that
            // view.
            m = std::move(map);
            return;
        }
    }
    list_.push_back(std::move(map));
}

bool Maps::Remove(const QString& name)
{
    return std::erase_if(list_, [&](const StoredMap& m) {
               return m.Name.compare(name, Qt::CaseInsensitive) == 0;
           }) > 0;
}

} // namespace engine
