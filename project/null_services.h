/*
 * Supplies inert implementations of the project's service interfaces, one class per interface, so
 * a caller can hold a usable object and call through it instead of testing whether the service is
 * there. The classes add no fields of their own, so no call affects a later one and no order of
 * calls is needed. Results are constants, mostly an empty string or list, null, zero or false,
 * which callers must be ready for. A few let the caller carry on instead: true, the points just
 * passed in, or the order of the records as queried.
 */
#pragma once

// The services of subsystems not built yet: every member does nothing and returns an empty
// or false result (the close question lets the window close), so that callers run as if the
// subsystem had nothing to add.

#include "project/services.h"

namespace project {

class NoProjectServices : public ProjectServices {
public:
    // True is a constant here: no timer is started and nothing is checked before the answer.
    bool TimerStartTimer() override { return true; }
    void OpenProjectFromShell(const QString&, bool) override {}
    bool FormCloseQuery() override { return true; }
    void LoadRecentFiles() override {}
    void AddRecentFile(const QString&) override {}
    // The default QString is null as well as empty, so appending it leaves a name unchanged:
    // "room_" plus this suffix is still "room_".
    QString FloorSuffix(const QString&) override { return {}; }
    QString HistFloorSuffix(const QString&) override { return {}; }
    QString FloorLettersList() override { return {}; }
    void MakeLayerEditable(const QString&) override {}
    void ZoomToFloorExtent() override {}
    void ZoomToLayer(const QString&) override {}
    // Nothing is returned, so a caller cannot learn from the call that the scale stayed as it was.
    void SetMapScale(double) override {}
    void ZoomToHistoryExtent() override {}
    void SetHistMapScale(double) override {}
    void StartTimerDefCenterMap() override {}
    void StartTimerTrackerClear() override {}
    void ResetTool() override {}
    void StartCreateTool() override {}
    void ArmTool(ToolCode) override {}
    void CheckToolAction() override {}
    void ClearTemplateMarks() override {}
    void TrackingToAskParams(double, double) override {}
    // The pointer must be tested before use, as there is no form to read parameters from.
    TFormAskParams* AskParamsForm() override { return nullptr; }
    void ShowAskParamsAtCursor() override {}
    void ShowCreationParams(int) override {}
    void UpdateSelectionActions(bool) override {}
    void UpdateUndoRedoActions() override {}
    void SyncRefPointActions() override {}
    void UpdateUnderlayActions(bool) override {}
    void QuonMapDblClick() override {}
    // The recordset is neither read nor moved, so its current record stays where the caller left
    // it.
    QString GetObjectKind(const QString&, engine::Recordset&) override { return {}; }
};

// The geometry builders return an empty unique_ptr, so the caller owns nothing and must test the
// result before dereferencing it.
class NoWallServices : public WallServices {
public:
    void WallUpdateMessage() override {}
    void ProjectOrFloorChanged() override {}
    void ApplyWallThematic(bool, const QString&) override {}
    void RebuildDoorGeometry(engine::Recordset&) override {}
    void RebuildWindowGeometry(engine::Recordset&) override {}
    void RebuildOpeningGeometry(engine::Recordset&) override {}
    std::unique_ptr<engine::Geometry> OpeningFootprint(const engine::Geometry&,
                                                       const QString&) override
    {
        return nullptr;
    }
    const engine::Style* GetWallThematicStyle(const QString&, const QString&,
                                              const QString&) override
    {
        return nullptr;
    }
    void PreviewWall() override {}
    std::unique_ptr<engine::Geometry> SegmentLengthText(const engine::Point&, const engine::Point&,
                                                        double) override
    {
        return nullptr;
    }
    std::unique_ptr<engine::Geometry> InnerAngleText(const engine::Point&, const engine::Point&,
                                                     const engine::Point&) override
    {
        return nullptr;
    }
    std::unique_ptr<engine::Geometry> SegmentCaptionText(const QString&, const engine::Point&,
                                                         const engine::Point&) override
    {
        return nullptr;
    }
    // Gives back the points in the order received rather than an empty list, so a caller that goes
    // on with the result keeps its shape: A, B, C stays A, B, C whatever the first point is.
    engine::Points SortPointsFromFirst(const engine::Points& points) override { return points; }
    // The double passed by reference is not written, so it must hold a value beforehand: 2.5 going
    // in is still 2.5 after the false answer.
    bool AskLength(const QString&, bool, double&) override { return false; }
    void ACT_WALLPOS_SELECTORExecute() override {}
};

// The two order builders do real work on the recordset passed in; both go through RecordsetOrder,
// so letters and rooms are ordered by one rule.
class NoRoomServices : public RoomServices {
public:
    void ShowObjectInfo(bool, bool) override {}
    void SaveObjectInfo() override {}
    void ShowMaterialPanel(bool) override {}
    void HideObjectPanels() override {}
    void SetInfoLevel(int) override {}
    void LoadFloorRoomDefaults() override {}
    void CreateRoomAtPoint(const engine::Geometry&) override {}
    void RefreshStructureList(bool) override {}
    void Splitter1Moved() override {}
    void FillRoomTemplates(const std::vector<RoomTemplate>&, const QStringList&,
                           const QStringList&) override
    {
    }
    void SyncRoomFormulaAfterTextEdit(const QString&, const engine::Geometry&, const QString&,
                                      const QString&) override
    {
    }
    // Without the room subsystem the records keep the order of their query.
    TDinLetterRec BuildLetterOrder(engine::Recordset& rs, const QString&) override
    {
        // The string argument is ignored, so for the same recordset this gives the same order as
        // BuildRoomOrder.
        return RecordsetOrder(rs);
    }
    TDinLetterRec BuildRoomOrder(engine::Recordset& rs) override { return RecordsetOrder(rs); }
};

// Finishing, previewing and removing vertices all return without an outcome, so callers get no
// sign that no object was made.
class NoDrawingServices : public DrawingServices {
public:
    void FinishArc(const engine::Geometry&) override {}
    void FinishOrto() override {}
    void FinishPolyline() override {}
    void FinishPolygon() override {}
    void AddOrtoVertexFromParams() override {}
    void AddPolylineVertexFromParams() override {}
    void CreateRectFromParams() override {}
    void CreateCircleByCentreFromParams() override {}
    void CreateCircleBySideFromParams() override {}
    void CreateDirectionFromParams() override {}
    void CreateArrowFromParams() override {}
    void PreviewOrto(bool, double, double) override {}
    void PreviewPolyline(bool, double, double) override {}
    void PreviewPolygon(bool, double, double) override {}
    void PreviewArc(double, double) override {}
    void PreviewLibraryObject(double, double) override {}
    void PreviewRuler() override {}
    void ShowLiveDimensions(double, double) override {}
    void RemoveLastVertex() override {}
    // Zero comes back for clockwise, counter-clockwise and empty input alike, so no orientation
    // can be read from it.
    int GetTraversalDirection(const engine::Points&) override { return 0; }
};

// Geometry arrives by const reference and is not kept, so it need only outlive the call.
class NoConstructionServices : public ConstructionServices {
public:
    void ReferencePointConstruction(const engine::Geometry&) override {}
    void CreateDistance(const engine::Geometry&) override {}
    void PreciseMove(const engine::Geometry&) override {}
    void CloneObjects(const engine::Geometry&) override {}
    void RotateToHorizontal(const engine::Geometry&) override {}
    void SplitLineAtNode(const engine::Geometry&) override {}
    void RotateBy3Points(const engine::Geometry&) override {}
    void LoadGeometry(const engine::Geometry&, bool) override {}
};

class NoLabelServices : public LabelServices {
public:
    void CreateMapLabel(const engine::Geometry&) override {}
    // The point pointer is never dereferenced, so null and a real point have the same effect.
    void CreateLabel(engine::Recordset&, const QString&, const QString&, const QString&, bool, bool,
                     const engine::Point*, bool, bool, const QString&) override
    {
    }
    // False for every selection, a null recordset included, because the pointer is not looked at.
    bool CanLabelSelection(engine::Recordset*) override { return false; }
    void RefreshLabelsOfSelection(engine::Recordset*) override {}
    void ChangeRoomLabelTemplates(const QString&) override {}
    void SetMapLabelFlags(const QString&, const QString&) override {}
    void ShowLabelList(engine::Recordset&, const QString&, const QString&) override {}
    void ControlMeasureLine(const engine::Geometry&) override {}
    void RebuildLabel(const QString&, bool) override {}
    void RefreshLabelsOfRecord(engine::Recordset&) override {}
    void UpdateLeaderAfterLabelMove(engine::Recordset&) override {}
    bool DeleteLabelsOf(int) override { return false; }
    void RemoveOrphanLabels() override {}
    void RestyleAllLabels() override {}
    void RestyleAllLabelsWithListStyle() override {}
    void OpenLabelEditor(const QString&, const QString&) override {}
    // Answers true while neither recordset is read or written, so the target keeps its values and
    // true is no sign that fields were copied.
    bool CopyRecordFields(engine::Recordset&, engine::Recordset&, bool) override { return true; }
    // Every size becomes 0, so the result must not be used as a divisor; 12 gives 0, and
    // converting back with MapUnitsToTextSize gives 0 again.
    double TextSizeToMapUnits(double) override { return 0; }
    int TextSizeToFixedHeight(double) override { return 0; }
    double MapUnitsToTextSize(bool, int, double) override { return 0; }
};

// PreviewLibraryObject is also declared by NoDrawingServices; the interfaces are separate, so
// giving one a body leaves the other empty.
class NoStyleServices : public StyleServices {
public:
    void LoadAbrisLibrary() override {}
    void LoadObjectLibrary(const QString&) override {}
    void FillPropertyLists() override {}
    void ShowPropertyPanel(bool, bool) override {}
    void UpgradeSymbolCodes(bool) override {}
    void PlaceLibraryObject(const engine::Geometry&) override {}
    void PreviewLibraryObject(double, double) override {}
    void CycleLibraryObjectAngle() override {}
};

class NoOutputServices : public OutputServices {
public:
    void MoveUnderlayByLine(const engine::Geometry&) override {}
    void MoveUnderlayToPoint(const engine::Geometry&) override {}
};

class NoReportServices : public ReportServices {
public:
    // The filler is not called, so any work or side effect inside it does not happen either.
    void RunWordReport(const QString&, const reports::ReportFiller&, const QString&, const QString&,
                       bool) override
    {
    }
    void RunExcelReport(const QString&, const reports::ReportFiller&, const QString&,
                        const QString&, bool) override
    {
    }
    // The message is taken by reference but left unmodified.
    void OpenWordAndRunReport(common::TMessages&) override {}
    void OpenExcelAndRunReport(common::TMessages&) override {}
};

class NoStyleSyncServices : public StyleSyncServices {
public:
    // A loop over the empty vector runs zero times, so callers see no mapping entries.
    std::vector<StyleMappingEntry> LoadStyleMapping() override { return {}; }
};

} // namespace project
