#pragma once

// The construction controller: the reference-point tools and commands, the distance tool, the
// precise move and clone, the rotations and the line split, the geometry window, the build by
// coordinates and the picket point files. It serves the construction services of the map's
// tool table.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "project/services.h"
#include "project/action_names.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;

namespace engine {
class MapControl;
class Recordset;
} // namespace engine

namespace project {
class Editor;
class UndoStep;
} // namespace project

namespace drawing {

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;
using namespace project::action_names;

class TFormGeoBuild;
class TFormGeoBuildManual;
class TFormGeometryInfo;

// The layouts of a point file, by the filter chosen in the file dialog (1-based).
enum PointFileFilter : int { kFilterXY = 1, kFilterNameXY = 2, kFilterAll = 3 };

class ConstructionTools : public QObject, public project::ConstructionServices {
    Q_OBJECT
public:
    explicit ConstructionTools(project::Editor& editor, QObject* parent = nullptr);
    ~ConstructionTools() override;

    // Registers the actions and places them in the menus and tool bars.
    void CreateActions();
    // Fills the routines of 501-508, 901, 902, 908, 914, 917 and 918 in the tool table.
    void RegisterTools();
    // Once the main map exists: the modifiers of its mouse events (Alt at the end of a move).
    void BindMap();

    // ConstructionServices.
    void ReferencePointConstruction(const engine::Geometry& tracked) override;
    void CreateDistance(const engine::Geometry& tracked) override;
    void PreciseMove(const engine::Geometry& tracked) override;
    void CloneObjects(const engine::Geometry& tracked) override;
    void RotateToHorizontal(const engine::Geometry& tracked) override;
    void SplitLineAtNode(const engine::Geometry& tracked) override;
    void RotateBy3Points(const engine::Geometry& tracked) override;
    void LoadGeometry(const engine::Geometry& geometry, bool editable) override;

    // Reference points.
    void ArmReferencePointTool(ToolCode code);
    void ACT_OPPTS_PREVExecute();
    void ACT_OPPTS_CLEARExecute();
    void ACT_OPPTS_SHOWExecute();
    void ACT_OPPTS_BYOBJExecute();
    void DrawConstructionMarkers(int step);
    // False when the floor has no x_ dataset or the write failed.
    bool StoreReferencePoint(double x, double y, bool clearSelection);
    // The replay runs the construction of the remembered tool and points.
    void ReferencePointReplay();

    // Move, clone, rotations, split.
    void ACT_GEOBUILD_MOVEExecute();
    void ACT_GEOBUILD_CLONEExecute();
    void ACT_GEOBUILD_ROTATE_TOLINEExecute();
    void ACT_GEOBUILD_ROTATE_BY3PTExecute();
    void ACT_ANALYSE_SPLIT_LINEExecute();

    // The geometry window and the build by coordinates.
    void ACT_GEO_EDITExecute();
    void ACT_GEOBUILD_MANUALExecute();
    [[nodiscard]] TFormGeoBuildManual* ManualForm() const;

    // Pickets.
    void ACT_GEOBUILD_POINT_FROM_FILE_NXYExecute();
    void ACT_GEOBUILD_POINT_TO_FILE_NXYExecute();
    void ACT_GEOBUILD_POINT_RENAMEExecute();
    // Reads a point file into the floor as one step; false (with the message shown) when the
    // file cannot be read or nothing could be written.
    bool ImportPicketFile(const QString& path, int filter);
    bool ExportPicketFile(const QString& path, int filter);

    // The tool code of the last construction whose points were all picked (0 until then).
    ToolCode LastConstructionTool = kToolNone;
    double CloneStep = 0;

    // Tests answer the modal dialogs without showing them: the runner gets the prepared dialog
    // and returns its result (QDialog::Accepted, common::mrOk, …).
    std::function<int(QDialog&)> DialogRunner;
    // Tests choose the file of the file dialogs: path and filter index; false cancels.
    std::function<bool(bool save, QString& path, int& filter)> FileChooser;
    // Tests give the keyboard modifiers at the end of a tracked line.
    std::function<Qt::KeyboardModifiers()> ModifiersAtTrack;

private:
    engine::MapControl* Map() const;
    engine::DataSourcePtr Project() const;
    QString Floor() const;
    engine::DatasetPtr FloorDataset(const QString& kind) const;
    void RefreshMap();
    void Refuse(const QString& reason);
    void RearmLater();
    int RunDialog(QDialog& dialog);
    bool ChooseFile(bool save, QString& path, int& filter);
    bool RunAction(ActionName name);
    bool SelectionOnFloor(bool& empty);
    void RefreshPanels();
    // A refused arming leaves the tool that runs ticked, not the refused command.
    void RestoreToolTick();
    // Ends an add step; without clearSelection the new records join the selection of the map.
    // The step records the selection as its added records, so the records selected before are
    // kept out of it.
    bool EndAddStep(project::UndoStep& step, const engine::Recordset& added, bool clearSelection);

    // The construction of the current tool with the picked points.
    void RunConstruction(ToolCode tool);
    bool AskGeoBuild(TFormGeoBuild& form);
    void AddVertexPoints(const engine::Geometry& geometry, engine::Recordset& target);
    // Rotates the records of the selection about centre; rectangles become regions.
    bool RotateSelection(const engine::Point& centre, double angle, bool& wallsTouched);
    bool IsWallOrColumn(const engine::Recordset& rs) const;
    // Adds to added a copy of every record moved by (dx, dy), fields and linked record
    // included; copied labels get ids of their own and follow their copied objects. The reason
    // a copy was refused (the caller's step then rolls back); empty when all were made.
    [[nodiscard]] QString AddOffsetCopies(engine::Recordset& records, engine::Recordset& added,
                                          double dx, double dy, bool& wallsTouched);
    // Rolls the step of refused copies back and says so, with the reason.
    void RefuseCopies(project::UndoStep& step, const QString& reason);
    // The name text of a picket in cosmetic_<n>.
    engine::GeoText PicketNameText(double x, double y, const QString& name) const;

    project::Editor& editor_;
    QPointer<engine::MapControl> boundMap_;
    Qt::KeyboardModifiers lastMouseModifiers_;
    QPointer<TFormGeoBuildManual> manualForm_;
    QPointer<TFormGeometryInfo> geometryInfoWindow_;
};

} // namespace drawing
