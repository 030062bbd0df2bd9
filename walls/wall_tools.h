#pragma once

#include "engine/edit_history.h"
#include "engine/style.h"
#include "project/action_names.h"
#include "project/services.h"
#include "walls/wall_building.h"
#include "walls/wall_combine.h"
#include "walls/wall_preview.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
class MapControl;
}

namespace project {
class Editor;
}

namespace walls {

using namespace project::action_names;

// The walls controller: the wall services the other subsystems call, the wall builders the
// map's tracked event and the typed-input panel call, and the re-combination pass with its
// timer. Reads and writes the shared tool state in the editor's MainState; keeps only the two
// fields no other subsystem reads. Previews go to the main map's tracking layer, the thematic
// into the theme of the wall layer; without a map these do nothing.
class WallTools : public QObject, public project::WallServices {
    Q_OBJECT
public:
    explicit WallTools(project::Editor& editor, QObject* parent = nullptr);
    ~WallTools() override;

    // Walls' own tool fields (see WallToolParams).
    int ConventionalWallMode = 0;
    int WallMaterialChosen = 0;

    // WallServices.
    void WallUpdateMessage() override;
    void ApplyWallThematic(bool historyMap, const QString& floorSuffix) override;
    void RebuildDoorGeometry(engine::Recordset& rs) override;
    void RebuildWindowGeometry(engine::Recordset& rs) override;
    void RebuildOpeningGeometry(engine::Recordset& rs) override;
    std::unique_ptr<engine::Geometry> OpeningFootprint(const engine::Geometry& geometry,
                                                       const QString& kind) override;
    const engine::Style* GetWallThematicStyle(const QString& type, const QString& objName,
                                              const QString& field1) override;
    void PreviewWall() override;
    std::unique_ptr<engine::Geometry>
    SegmentLengthText(const engine::Point& p1, const engine::Point& p2, double offset) override;
    std::unique_ptr<engine::Geometry> InnerAngleText(const engine::Point& vertex,
                                                     const engine::Point& next,
                                                     const engine::Point& previous) override;
    std::unique_ptr<engine::Geometry> SegmentCaptionText(const QString& text,
                                                         const engine::Point& start,
                                                         const engine::Point& end) override;
    engine::Points SortPointsFromFirst(const engine::Points& points) override;
    bool AskLength(const QString& prompt, bool positiveOnly, double& value) override;
    void ACT_WALLPOS_SELECTORExecute() override;

    // The commands of the six wall tools and of the wall thickness, in the wall menu and tool
    // bar.
    void CreateActions();
    // The six wall tools in the tool table: arming, the finisher, the preview of each
    // tracking step, the typed builders.
    void RegisterTools();
    // The arming handler of a wall tool. fromAction: run by its command, which also restores
    // the material chosen in the palette and leaves the conventional walls (11, 13, 31).
    void ArmWallTool(ToolCode code, bool fromAction);
    // "Введите толщину стены (см):": the new thickness shown in the palette and the panel.
    void AskWallThickness();

    // The finisher of the wall tools (11, 13, 21, 22, 31, 51) for the tracked geometry, and
    // the typed-input panel's builders (tools 11, 21, 22, 51 and 13). compoundStep: a wall
    // dialog's open compound step, whose first half the walls are (the dialog writes the
    // second); null: the build is a step of its own.
    WallBuildResult BuildWalls(const engine::Geometry* geometry,
                               project::UndoStep* compoundStep = nullptr);
    WallBuildResult BuildTypedWall(const QString& editWallLen, const QString& editWallAngle);
    WallBuildResult BuildTypedFourWalls(const QString& editSide1, const QString& editSide2);

    void ProjectOrFloorChanged() override;
    WallCombiner& Combiner() { return *combiner_; }
    // What the snapping of the last preview or build gave the typed-input panel.
    const WallSnap& LastSnap() const { return lastSnap_; }

private:
    WallToolState ToolState() const;
    void StoreTrack(const WallToolState& state);
    WallSite Site();
    bool Checked(ActionName action) const;
    engine::DataSourcePtr Project() const;
    // The main map's edit history, made for the floor's object layer when the map has none.
    engine::EditHistory* History();
    void RefreshMap();

    project::Editor& editor_;
    std::unique_ptr<WallCombiner> combiner_;
    WallSnap lastSnap_;
    std::optional<engine::Style> lookedUp_;
};

} // namespace walls
