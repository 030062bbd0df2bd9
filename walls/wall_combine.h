#pragma once

#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/workspace.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace walls {

// The drawing pattern of a partition: ring 1 the outline grown by 1 mm, then half-thickness
// cells in a staggered double row along the wall, so that the holes they make show the
// partition's blocks. A region whose ring 1 has not exactly four distinct corners comes back
// unchanged; patterned then says false.
[[nodiscard]] std::unique_ptr<engine::GeoRegion>
PartitionWallPattern(const engine::GeoRegion& region, bool* patterned = nullptr);

// The union of every wall group of a floor, built record by record and united once per group.
class WallGroups {
public:
    WallGroups();
    ~WallGroups();
    WallGroups(const WallGroups&) = delete;
    WallGroups& operator=(const WallGroups&) = delete;

    void Clear();
    // Adds a region to "wall" and to its group (key empty: "wall" only). Rings from cellsFrom
    // on (a partition pattern's cells, 2) are holes of the region whatever its other rings;
    // 0: none. False when the region cannot take part; it is then missing from the groups.
    bool Add(const engine::GeoRegion& region, const QString& key, int cellsFrom = 0);
    // The non-empty groups in the order the wall layer is written, each the union of its
    // regions. The unions run on up to four threads and are joined before it returns.
    [[nodiscard]] std::vector<std::pair<QString, std::unique_ptr<engine::GeoRegion>>>
    Results() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The outline a wall or column record takes part with: a region as it is, a line as the thin
// region around it, a rectangle as its region; null for other geometry.
[[nodiscard]] std::unique_ptr<engine::GeoRegion> WallRecordRegion(const engine::Geometry& g);

// The status-bar text of the pass at record i of n.
[[nodiscard]] QString WallUpdateProgressText(int i, int n);

// The re-combination of a floor's walls into its wall layer main_<floor>. WallUpdate
// ($0401) arms a 10 ms one-shot timer, so the messages of one command make one pass; a message
// that arrives while a pass runs makes it start over from a fresh query, so no edit is missed.
// Between records the pass lets pending commands run; it gives up when the project or the
// shown floor changed meanwhile. Never part of the edit history.
class WallCombiner : public QObject {
    Q_OBJECT
public:
    // The project datasource kvz of the workspace.
    explicit WallCombiner(engine::Workspace& workspace, QObject* parent = nullptr);
    // project: the open project datasource kvz, null when there is none.
    explicit WallCombiner(std::function<engine::DataSourcePtr()> project,
                          QObject* parent = nullptr);
    ~WallCombiner() override;

    // FloorSuffix of the shown floor (an empty floor argument means it).
    std::function<QString()> CurrentFloor;
    // Status-bar panel 5; the text is sent when it changes, empty when the pass ends.
    std::function<void(const QString&)> ShowProgress;
    // The main map's Refresh after main_<floor> was written.
    std::function<void()> RefreshMap;
    // Lets pending commands run between records (the application's event loop by default).
    std::function<void()> Pump;
    // True while a history batch is open on the project: the pass then waits, so that its
    // writes never become part of an undo step.
    std::function<bool()> BatchOpen;

    // WMWallUpdate: arms the timer, or makes a running pass start over.
    void WallUpdate();
    // TimerWallCombineTimer.
    void TimerWallCombineTimer();
    // The pass for a floor ("" the shown floor). Called while a pass runs, it asks for a
    // restart instead of nesting.
    void UpdateWalls(const QString& floor = {});

    // The project or the shown floor changed (open, close, floor switch, floor deletion): a
    // pass that is running gives up at its next record.
    void ProjectOrFloorChanged() { ++generation_; }
    quint64 Generation() const { return generation_; }

    bool IsRunning() const { return inPass_; }
    bool IsArmed() const { return timer_.isActive(); }
    QTimer& TimerWallCombine() { return timer_; }
    // Attempts the last pass made (restarts included).
    int LastPassAttempts() const { return attempts_; }

private:
    enum class Attempt { Done, Restart, Ended };
    Attempt RunAttempt(const QString& floor);
    void Progress(const QString& text);

    std::function<engine::DataSourcePtr()> project_;
    QTimer timer_;
    bool running_ = false; // WallUpdateRunning
    bool restart_ = false; // WallUpdateRestart
    bool inPass_ = false;
    quint64 generation_ = 0;
    int attempts_ = 0;
    QString lastProgress_;
    std::unique_ptr<WallGroups> groups_;
};

} // namespace walls
