#pragma once

#include "engine/geometry.h"
#include "project/tool_code.h"
#include "project/action_names.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;

namespace engine {
class Dataset;
class MapControl;
class Recordset;
} // namespace engine

namespace project {
class Editor;
class TFormAskParams;
} // namespace project

namespace walls {

class WallTools;

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;
using namespace project::action_names;

// The editing of existing walls: the corner join, the side edit (tool 55), the size dialogs,
// the move and the cut (tools 919 and 907), and the kind, material and conversion commands.
// Works on the selection of the main map; every change is one step of its edit history (two
// paired halves for a replacement) and is followed by the wall-update message.
class WallEditTools : public QObject {
    Q_OBJECT
public:
    explicit WallEditTools(project::Editor& editor, QObject* parent = nullptr);
    ~WallEditTools() override;

    // The commands, their menu and tool-bar places, and the popup of the wall style button.
    void CreateActions();
    // Tools 55, 907 and 919 in the tool table.
    void RegisterTools();

    // Whether the move copies instead (the Alt key when the move line is finished); tests
    // replace it.
    std::function<bool()> CopyModifierHeld;
    // The wall tools: the builder of the wall rebuild and the material chosen in the palette.
    WallTools* Walls = nullptr;

    // Corner join.
    void ACT_WALL_CONJIONExecute();
    void FormWallCorner(int method);

    // Side edit (tool 55).
    void ACT_WALL_GEOM_EDIT3Execute();
    void PickWallEditSide(const engine::Point& click);
    void PreviewWallGeomEdit(double x, double y);
    // False when nothing was written (no side picked, the wall gone, a degenerate result).
    bool ApplyWallGeomEdit(const engine::Point& point);
    // The typed distance of the panel (the new thickness, metres).
    bool ApplyTypedWallGeomEdit(const QString& editWallLen);
    [[nodiscard]] int WallEditSide() const { return wallEditSide_; }

    // Size dialogs.
    void ACT_GEOBUILD_WHExecute();
    void ACT_WALL_GEOM_EDIT2Execute();

    // Move and cut (tools 919 and 907).
    void ACT_WALL_MOVEExecute();
    void MoveWallWithOpenings(const engine::Geometry& line);
    void ACT_WALL_BREAKExecute();
    void BreakWall(const engine::Geometry& shape);

    // Kind, material and conversion commands. value: the field1/obj_name text of the item.
    void SetSelectedWallsField(const QString& field, const QString& value);
    void ACT_WALL_NOWALLExecute();
    void ACT_WALL_FROM_USEROBJExecute();
    void ACT_WALL_COPY_STYLEExecute();

private:
    engine::MapControl* Map() const;
    // The floor's object dataset name, "object_" + FloorSuffix.
    QString ObjectDatasetName() const;
    // The selection lies in the floor's object dataset.
    bool SelectionOnObjectLayer() const;
    // Runs edit on every selected wall in one undo step; edit returns false to take it all back.
    void EditSelectedWalls(const std::function<bool(engine::Recordset&)>& edit);
    void Refuse(const QString& reason);
    // A new id_ of the project; empty when none is free, and the caller refuses.
    [[nodiscard]] QString NewId();
    void AfterWallChange();
    void EndToSelectTool();
    void RefreshPanels();
    void RestoreToolTick(ActionName refused);
    // Rebuilds the opening symbols of a wall whose side moved (the second step of an edit).
    void UpdateEmbeddedOpenings(const engine::Points& oldRing, const engine::Points& newCorners,
                                int side);
    bool RebuildOpening(engine::Recordset& rs, const engine::GeoRegion& footprint);

    project::Editor& editor_;
    QMenu* styleMenu_ = nullptr;
    // The side edit: the wall picked at arming, the picked side.
    qint64 editedWallId_ = 0;
    int wallEditSide_ = 0;
};

} // namespace walls
