#pragma once

#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/workspace.h"
#include "walls/wall_groups.h"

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
//
// What a pass of the shown floor found is kept for the next one: it reads again only the
// records written since (the others are known), works again only the groups they belong to,
// and writes only the records of main_<floor> whose group came out different, so that an edit
// costs what it changed. main_<floor> ends as a pass that empties and refills it would leave
// it. The first pass of a floor, and the first after ProjectOrFloorChanged, works it whole.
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
    // Lets pending commands run between records (by default the application's event loop,
    // once every few milliseconds).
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
    // pass that is running gives up at its next record, and the next pass works the floor
    // whole.
    void ProjectOrFloorChanged();
    quint64 Generation() const { return generation_; }

    bool IsRunning() const { return inPass_; }
    bool IsArmed() const { return timer_.isActive(); }
    QTimer& TimerWallCombine() { return timer_; }
    // Attempts the last pass made (restarts included).
    int LastPassAttempts() const { return attempts_; }

    // What the last completed attempt did.
    struct PassReport {
        int recordsRead = 0;    // wall and column records read and converted
        int groupsWorked = 0;   // groups whose members changed
        int unionsWorked = 0;   // unions of their squares worked again
        int unionsKept = 0;     // and kept
        int recordsWritten = 0; // records of main_<floor> added, changed or deleted
    };
    const PassReport& LastPass() const { return report_; }

private:
    enum class Attempt { Done, Restart, Ended };
    struct FloorState;
    Attempt RunAttempt(const QString& floor);
    bool WriteWallLayer(
        FloorState& state, const engine::DatasetPtr& main,
        const std::vector<std::pair<QString, std::unique_ptr<engine::GeoRegion>>>& results);
    void Progress(const QString& text);

    std::function<engine::DataSourcePtr()> project_;
    QTimer timer_;
    bool running_ = false; // WallUpdateRunning
    bool restart_ = false; // WallUpdateRestart
    bool inPass_ = false;
    quint64 generation_ = 0;
    int attempts_ = 0;
    QString lastProgress_;
    std::unique_ptr<FloorState> state_;
    PassReport report_;
};

} // namespace walls
