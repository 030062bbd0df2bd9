#pragma once

#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/geometry_group.h"
#include "engine/recordset.h"
#include "project/undo_step.h"
#include "walls/wall_outline.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace styles {
struct StyleSet;
}

namespace walls {

// Where the wall builders write and whom they tell. Filled by the wall controller from the
// editor; tests fill it by hand.
struct WallSite {
    // The project datasource kvz; null or closed: the builders do nothing at all.
    engine::DataSourcePtr Kvz;
    // FloorSuffix of the shown floor: the records go to object_<Floor>.
    QString Floor;
    // The map's edit history; each build is one step of it. Without one the writes still
    // form one transaction, but nothing can undo them.
    engine::EditHistory* History = nullptr;
    // A wall dialog's open compound step: the walls go into it as its first half and the
    // dialog writes the second; null: each build is a step of its own.
    project::UndoStep* Compound = nullptr;
    // WallStyle is copied into every new wall; null: the built-in defaults.
    const styles::StyleSet* Styles = nullptr;

    // Once the build's step closed, with the records each half of it added (the end of
    // EndUndoAdd: selection, undo and redo actions); not for a build into site.Compound.
    std::function<void(const engine::Recordset& added)> StepDone;
    // StartCreateTool for the same tool again and a map refresh.
    std::function<void()> Rearm;
    // WallUpdateMessage ($0401): the walls changed.
    std::function<void()> WallUpdate;
    // Replaces project::NewObjectId (tests).
    std::function<QString()> NewId;
    // A build that cannot go on tells the user why (the refusal panel).
    std::function<void(const QString& reason)> Refuse;
};

// What a build stored.
struct WallBuildResult {
    std::vector<qint64> WallIds; // QmIDs of the wall records, in ring order
    qint64 EndMarkId = 0;        // the wall-end mark of tool 51
    [[nodiscard]] bool Built() const { return !WallIds.empty(); }
};

// Builds the walls of the armed wall tool (state.ToolMode 11, 13, 21, 22, 31, 51) from the
// tracked or typed geometry into object_<floor>: one record per wall ring (four for tool 13),
// one record for a round wall, a line record for a conventional wall. Each build is one history
// step: kind 300 for tool 51 (its end mark is the second half, written in the same transaction,
// so that a mark that cannot be stored takes the wall back), else 0; into site.Compound, when a
// dialog gives one, the build is that step's first half instead. Nothing is stored, re-armed or
// sent when there is no outline (no axis, a click without a drag, a failed offset).
WallBuildResult BuildWalls(WallSite& site, WallToolState& state, const engine::Geometry* geometry);

// The break symbol across the end of a wall at its axis end point (corners 2 and 3 of ring 1):
// two white triangles and the zigzag polyline. Empty when the end side has no length.
[[nodiscard]] std::optional<engine::GeoCompound> WallEndMarkGeometry(const engine::GeoRegion& wall);
// Adds the end mark without any attribute to records (the add recordset of the second half of
// the wall's compound step). The QmID, or 0.
qint64 BuildWallEndMark(engine::Recordset& records, const engine::GeoCompound& mark);

// The typed-input panel's wall of tools 11, 21, 22 and 51: len metres to the right of
// TrackStartPoint, turned counter-clockwise by ang degrees. Texts that do not read as numbers
// ("." decimals) build nothing. Tool 55 (the wall side edit) is not built here.
WallBuildResult BuildTypedWall(WallSite& site, WallToolState& state, const QString& editWallLen,
                               const QString& editWallAngle);
// The typed four walls of tool 13: the rectangle from TrackStartPoint to it + (a, b).
WallBuildResult BuildTypedFourWalls(WallSite& site, WallToolState& state, const QString& editSide1,
                                    const QString& editSide2);

} // namespace walls
