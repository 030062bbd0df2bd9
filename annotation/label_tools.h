#pragma once

// The labels, dimensions, annotations and control measurements of the current floor: the
// label services of the other subsystems and the commands of this one.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "project/services.h"

#include <QString>

#include <functional>
#include <memory>

class QDialog;

namespace engine {
class Selection;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace styles {
struct StyleSet;
} // namespace styles

namespace annotation {

class TFormLabels;

class LabelTools : public project::LabelServices {
public:
    explicit LabelTools(project::Editor& editor);
    ~LabelTools() override;
    LabelTools(const LabelTools&) = delete;
    LabelTools& operator=(const LabelTools&) = delete;

    void CreateActions();
    // Tools 906 and 913.
    void RegisterTools();

    // Label services.
    void CreateMapLabel(const engine::Geometry& tracked) override;
    void CreateLabel(engine::Recordset& record, const QString& datasetName,
                     const QString& labelTemplate, const QString& name, bool withLeader,
                     bool withSeparator, const engine::Point* point, bool blue, bool italic,
                     const QString& layout) override;
    bool CanLabelSelection(engine::Recordset* record) override;
    void RefreshLabelsOfSelection(engine::Recordset* record) override;
    void ChangeRoomLabelTemplates(const QString& op) override;
    void SetMapLabelFlags(const QString& letter, const QString& objName) override;
    void ShowLabelList(engine::Recordset& record, const QString& datasetName,
                       const QString& kind) override;
    void ControlMeasureLine(const engine::Geometry& tracked) override;
    void RebuildLabel(const QString& labelId, bool keepColours) override;
    void RefreshLabelsOfRecord(engine::Recordset& record) override;
    void UpdateLeaderAfterLabelMove(engine::Recordset& line) override;
    bool DeleteLabelsOf(int qmId) override;
    void RemoveOrphanLabels() override;
    void RestyleAllLabels() override;
    void RestyleAllLabelsWithListStyle() override;
    void OpenLabelEditor(const QString& kind, const QString& labelId) override;
    bool CopyRecordFields(engine::Recordset& source, engine::Recordset& destination,
                          bool withLinked) override;
    double TextSizeToMapUnits(double points) override;
    int TextSizeToFixedHeight(double points) override;
    double MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight) override;

    // Dimensions: the sides of the geometry written as dimension rows into target. False when
    // no free id could be drawn (refused): the caller's step must go back.
    [[nodiscard]] bool CreateDimensions(const engine::Geometry& geometry, const QString& roomId,
                                        bool simplify, bool outside, engine::Recordset& target);
    void ACT_DIST_CREATEExecute();
    void ACT_DIST_CREATE_SELECTExecute();
    void ACT_GEOBUILD_DIST_INExecute() { DimensionsOfSelection(false); }
    void ACT_GEOBUILD_DIST_OUTExecute() { DimensionsOfSelection(true); }
    void ACT_DIST_CLEARExecute();
    // Cosmetic annotations.
    void ACT_GEOBUILD_NUMERICExecute();
    void ACT_GEOBUILD_LENExecute();
    void ACT_GEOBUILD_SQExecute();
    void ACT_GEOBUILD_COSMO_CLEARExecute();
    void ACT_GEOBUILD_COSMO_SAVEExecute();
    // Control measurement.
    void ACT_ROOM_CONTROL_LINEExecute();
    void ACT_ROOM_CONTROL_CLEARExecute();

    // While set, rebuilds take the override text styles, or the override line style.
    bool LabelTextOverride = false;
    bool LabelLineOverride = false;

    // Shows a modal dialog and gives its result; tests drive the dialog here instead.
    std::function<int(QDialog&)> RunDialog;

    // Shared with the dialogs.
    project::Editor& Editor() { return editor_; }
    [[nodiscard]] engine::DataSourcePtr Project() const;
    [[nodiscard]] QString Floor();
    [[nodiscard]] engine::DatasetPtr FloorDataset(const char* prefix);
    // The text row of a label; null when there is none.
    [[nodiscard]] engine::RecordsetPtr LabelRow(const QString& labelId, const char* part,
                                                bool withGeometry = true);
    // Deletes the text and line rows of a label.
    void DeleteLabel(const QString& labelId);
    [[nodiscard]] const engine::TextStyle& LabelTextStyle() const;
    void RefreshMap();
    // The inside dimensions of every room of rooms, columns cut out, added to the floor's
    // objects in one undo step.
    void AddRoomDimensions(engine::Recordset& rooms, const engine::DatasetPtr& objects,
                           engine::Selection& selection);
    // Deletes every record of the type_ from the floor's dataset of prefix, in one undo step.
    void DeleteFloorRecordsOfType(const char* prefix, const QString& type, bool withGeometry);
    // The information, materials and property panels after a selection change.
    void RefreshPanels(bool materials);
    int Exec(QDialog& dialog);

private:
    enum class Annotation { Numbers, Lengths, Areas };
    void DimensionsOfSelection(bool outside);
    void Annotate(Annotation what);
    [[nodiscard]] engine::RecordsetPtr TargetOf(engine::Recordset& textRow);
    [[nodiscard]] QString NewLabelId(engine::Dataset& objects);
    // A new id_ for a dimension row; empty, and the command refused, when none is free.
    [[nodiscard]] QString NewId();
    [[nodiscard]] bool NoProject() const;
    // Rebuilds every label of the floor with override raised, after setOverride has put the
    // styles to use into the style set.
    void RebuildAllLabels(bool& override, bool keepColours,
                          const std::function<void(styles::StyleSet&)>& setOverride);

    project::Editor& editor_;
    std::unique_ptr<TFormLabels> labelsForm_;
};

} // namespace annotation
