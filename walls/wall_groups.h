#pragma once

#include "engine/geometry.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace walls {

// The union of every wall group of a floor: "wall" holds every member, each other group the
// members of its key. Members are kept by id and their unions by squares of the plan, so that
// after a change of a few of them only the groups they belong to are worked again, and of
// those only the unions that hold a changed member; a group comes out the same as when it is
// worked from nothing.
class WallGroups {
public:
    WallGroups();
    ~WallGroups();
    WallGroups(const WallGroups&) = delete;
    WallGroups& operator=(const WallGroups&) = delete;

    // Forgets every member and every union.
    void Clear();
    // Adds a region to "wall" and to its group (key empty: "wall" only), as a new member. Rings
    // from cellsFrom on (a partition pattern's cells, 2) are holes of the region whatever its
    // other rings; 0: none. False when the region cannot take part; it is then missing from the
    // groups.
    bool Add(const engine::GeoRegion& region, const QString& key, int cellsFrom = 0);
    // Adds or replaces the member id, as Add does; a region that cannot take part removes it.
    bool Put(qint64 id, const engine::GeoRegion& region, const QString& key, int cellsFrom = 0);
    void Remove(qint64 id);
    int Count() const;

    // The non-empty groups in the order the wall layer is written, each the union of its
    // members' regions. Only groups changed since the last call are worked, on up to four
    // threads that are joined before it returns.
    [[nodiscard]] std::vector<std::pair<QString, std::unique_ptr<engine::GeoRegion>>> Results();

    // What the last Results call worked: the groups that changed, and of the unions they are
    // built of (squares of the plan and unions of those), the ones worked again and kept.
    int LastGroupsWorked() const;
    int LastUnionsWorked() const;
    int LastUnionsKept() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs job(0) … job(n - 1) side by side on up to four threads (this one included) and returns
// when all are done.
void RunSideBySide(std::size_t n, const std::function<void(std::size_t)>& job);

} // namespace walls
