#pragma once

// What each subsystem offers the others, as small interfaces. The owning subsystem's
// controller implements its interface and installs it into Services; until a subsystem is
// built, Services hands out its null object (NoRoomServices …), which does nothing.
//
// Geometries are passed as engine values; a routine that builds one returns it (null when it
// builds nothing).

#include "common/form_wait.h"
#include "engine/geometry.h"
#include "engine/style.h"
#include "project/tool_code.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace engine {
class Recordset;
} // namespace engine

namespace reports {
// A report filler: what the report subsystem fills an opened document with.
struct ReportFiller;
} // namespace reports

namespace project {

struct RoomTemplate;
class TFormAskParams;
class ToolTable;

// One entry of an ordering of records (BuildLetterOrder, BuildRoomOrder): Number is the
// 1-based position of the entry's record in the recordset that was ordered (for
// Recordset::MoveTo); the texts are the record's, defaulted and padded as the ordering read
// them; the marks say where the letter order placed the entry.
struct LETTERREC {
    int Number = 0;
    QString Letter;
    QString RoomNumber;
    QString Flat;
    QString ParentLetter;
    QString ObjName;
    bool IsMain = false;
    bool IsSub = false;
    bool IsOther = false;
    bool IsTable = false;
    bool IsNumbered = false;
    bool IsRest = false;
    QString Spare;
    QString Field8;
    QString ClassId;
};
using TDinLetterRec = std::vector<LETTERREC>;
// The records of the recordset in their own order, with Number and Letter ("NULL" read as
// empty); the recordset is left past its end.
[[nodiscard]] TDinLetterRec RecordsetOrder(engine::Recordset& rs);

// Subsystem 2: project lifecycle, floors, map view, tool state, edit history.
class ProjectServices {
public:
    virtual ~ProjectServices() = default;

    // Roads into a project from outside the file commands.
    // Started without a file: the start dialog, then open or new. False when the start dialog
    // was closed: the program is to end at once.
    virtual bool TimerStartTimer() = 0;
    // A path from the command line (quotes already removed), the "Open:" macro or a drop:
    // LastProjectPath := path, then the open command without a dialog. fallBackToNew: when
    // the open fails, a new project (the command-line road).
    virtual void OpenProjectFromShell(const QString& path, bool fallBackToNew) = 0;
    // The close question (save, close the project). False keeps the window open.
    virtual bool FormCloseQuery() = 0;

    // Recent files (menu MENU_FILE_LAST and section LASTFILES).
    virtual void LoadRecentFiles() = 0;
    virtual void AddRecentFile(const QString& path) = 0;

    // Floors.
    virtual QString FloorSuffix(const QString& caption = QString()) = 0;
    virtual QString HistFloorSuffix(const QString& caption = QString()) = 0;
    virtual QString FloorLettersList() = 0;

    // Map view and layers.
    virtual void MakeLayerEditable(const QString& prefix = QString()) = 0;
    virtual void ZoomToFloorExtent() = 0;
    virtual void ZoomToLayer(const QString& datasetName) = 0;
    virtual void SetMapScale(double denominator) = 0;
    // The history map's twins.
    virtual void ZoomToHistoryExtent() = 0;
    virtual void SetHistMapScale(double denominator) = 0;
    // The one-shot timers of the view: the new project's default view (1:100 about (0, 100)),
    // and the tracking layer cleared before the running construction tool is armed again.
    virtual void StartTimerDefCenterMap() = 0;
    virtual void StartTimerTrackerClear() = 0;

    // Tool state and the panels that follow it.
    virtual void ResetTool() = 0;
    virtual void StartCreateTool() = 0;
    // The arming sequence of a tool of the tool table: ResetTool, its preparations, ToolMode,
    // StartCreateTool, its rubber band, CheckToolAction, the focus and the status text. The
    // arming handlers of the subsystems run it with their own steps before and after.
    virtual void ArmTool(ToolCode code) = 0;
    // Ticks the armed tool's command and opens the typed-input edits it takes.
    virtual void CheckToolAction() = 0;
    // Clears the "*" marks of the template lists.
    virtual void ClearTemplateMarks() = 0;
    // A tracking step of the wall and stairs tools written into the typed-input panel.
    virtual void TrackingToAskParams(double length, double angle) = 0;
    // The typed-input panel; null until the tool state is built.
    virtual TFormAskParams* AskParamsForm() = 0;
    virtual void ShowAskParamsAtCursor() = 0;
    virtual void ShowCreationParams(int kind) = 0;
    virtual void UpdateSelectionActions(bool checkSelection) = 0;
    virtual void UpdateUndoRedoActions() = 0;
    virtual void SyncRefPointActions() = 0;
    virtual void UpdateUnderlayActions(bool resetChecks) = 0;
    // The map's double-click handling (the label dialog of a selected label, text editing).
    virtual void QuonMapDblClick() = 0;

    // The kind key of the current record ("wall_", "room_", "cosmetic_", a level_ value …).
    virtual QString GetObjectKind(const QString& datasetName, engine::Recordset& rs) = 0;

    // The edit-history steps around every change (operation codes 0, 61, 300) are
    // project::UndoStep (project/undo_step.h), with BeginUndoAdd, BeginUndoModify and
    // BeginUndoDelete as its forms.
};

// Subsystem 3: walls, columns, openings, stairs.
class WallServices {
public:
    virtual ~WallServices() = default;

    // The wall-update message: (re)starts the rebuild of the current floor's wall layer.
    virtual void WallUpdateMessage() = 0;
    // The project or the shown floor changed (open, new, close, floor switch or deletion): a
    // rebuild that is running gives up, and the next one works the floor whole.
    virtual void ProjectOrFloorChanged() = 0;
    virtual void ApplyWallThematic(bool historyMap, const QString& floorSuffix) = 0;
    // Rebuild the symbol of the opening the recordset stands on from its obj_name.
    virtual void RebuildDoorGeometry(engine::Recordset& rs) = 0;
    virtual void RebuildWindowGeometry(engine::Recordset& rs) = 0;
    virtual void RebuildOpeningGeometry(engine::Recordset& rs) = 0;
    // The region an opening of kind "door", "window" or "empty" occupies; for "wall" the
    // geometry itself.
    virtual std::unique_ptr<engine::Geometry> OpeningFootprint(const engine::Geometry& geometry,
                                                               const QString& kind) = 0;
    // The style the wall layer draws a wall or column of that kind and material in; null when
    // there is none.
    virtual const engine::Style* GetWallThematicStyle(const QString& type, const QString& objName,
                                                      const QString& field1) = 0;
    virtual void PreviewWall() = 0;
    // Live tracking texts; null when there is nothing to show.
    virtual std::unique_ptr<engine::Geometry>
    SegmentLengthText(const engine::Point& p1, const engine::Point& p2, double offset) = 0;
    virtual std::unique_ptr<engine::Geometry> InnerAngleText(const engine::Point& vertex,
                                                             const engine::Point& next,
                                                             const engine::Point& previous) = 0;
    virtual std::unique_ptr<engine::Geometry> SegmentCaptionText(const QString& text,
                                                                 const engine::Point& start,
                                                                 const engine::Point& end) = 0;
    virtual engine::Points SortPointsFromFirst(const engine::Points& points) = 0;
    // The length dialog; false when cancelled (value unchanged).
    virtual bool AskLength(const QString& prompt, bool positiveOnly, double& value) = 0;
    // F3: the next wall position, or the next placing angle of a library object.
    virtual void ACT_WALLPOS_SELECTORExecute() = 0;
};

// Subsystem 4: rooms, areas, object information, classifier lists.
class RoomServices {
public:
    virtual ~RoomServices() = default;

    virtual void ShowObjectInfo(bool keepKindList, bool fromHistoryMap) = 0;
    virtual void SaveObjectInfo() = 0;
    virtual void ShowMaterialPanel(bool fromHistoryMap) = 0;
    virtual void HideObjectPanels() = 0;
    // The kind box EInfoLevel set to the item, then applied to the selected object.
    virtual void SetInfoLevel(int itemIndex) = 0;
    virtual void LoadFloorRoomDefaults() = 0;
    // Finisher of tool 61.
    virtual void CreateRoomAtPoint(const engine::Geometry& tracked) = 0;
    // The structure panel of the main map, or of the history map.
    virtual void RefreshStructureList(bool historyMap) = 0;
    // Fits the value columns of the information and materials grids (the splitter handler).
    virtual void Splitter1Moved() = 0;
    // Start-up: the room templates and the room-default name and kind lists.
    virtual void FillRoomTemplates(const std::vector<RoomTemplate>& templates,
                                   const QStringList& defaultNames,
                                   const QStringList& roomTypes) = 0;
    // A plain text of the floor's object_ dataset was edited from oldText to newText: the
    // area formula of the room it lies in follows a changed dimension.
    virtual void SyncRoomFormulaAfterTextEdit(const QString& datasetName,
                                              const engine::Geometry& textGeometry,
                                              const QString& oldText, const QString& newText) = 0;
    // The building-letter order of object_<n> records (orderText: the main letters, pieces
    // separated by "|" or ","), and the order of room_<n> records by flat, then room number.
    // Both read the recordset from its first record and leave it moved.
    virtual TDinLetterRec BuildLetterOrder(engine::Recordset& rs, const QString& orderText) = 0;
    virtual TDinLetterRec BuildRoomOrder(engine::Recordset& rs) = 0;
};

// Subsystem 5: drawing and construction tools.
class DrawingServices {
public:
    virtual ~DrawingServices() = default;

    // Finishers of the drawing tools (905, 911, 912, 915).
    virtual void FinishArc(const engine::Geometry& tracked) = 0;
    // Right button: store the vertices of TrackPoints (tools 905, 911, 912).
    virtual void FinishOrto() = 0;
    virtual void FinishPolyline() = 0;
    virtual void FinishPolygon() = 0;
    // Typed builders of the typed-input panel (905, 911/912, 916, 920, 921, 922, 923).
    virtual void AddOrtoVertexFromParams() = 0;
    virtual void AddPolylineVertexFromParams() = 0;
    virtual void CreateRectFromParams() = 0;
    virtual void CreateCircleByCentreFromParams() = 0;
    virtual void CreateCircleBySideFromParams() = 0;
    virtual void CreateDirectionFromParams() = 0;
    virtual void CreateArrowFromParams() = 0;
    // Rubber bands and previews at a map point.
    virtual void PreviewOrto(bool final, double x, double y) = 0;
    virtual void PreviewPolyline(bool final, double x, double y) = 0;
    virtual void PreviewPolygon(bool final, double x, double y) = 0;
    virtual void PreviewArc(double x, double y) = 0;
    virtual void PreviewLibraryObject(double x, double y) = 0;
    virtual void PreviewRuler() = 0;
    virtual void ShowLiveDimensions(double x, double y) = 0;
    virtual void RemoveLastVertex() = 0;
    // 3 clockwise, 4 counter-clockwise, 0 undecided.
    virtual int GetTraversalDirection(const engine::Points& ring) = 0;
};

// Subsystem 6: labels, dimensions, geometry operations, copy and paste.
// Subsystem 5, its second half: reference points, distances, precise moves, rotations and the
// geometry window.
class ConstructionServices {
public:
    virtual ~ConstructionServices() = default;

    // Finishers of the construction tools (501…508, 901, 902, 908, 914, 917, 918).
    virtual void ReferencePointConstruction(const engine::Geometry& tracked) = 0;
    virtual void CreateDistance(const engine::Geometry& tracked) = 0;
    virtual void PreciseMove(const engine::Geometry& tracked) = 0;
    virtual void CloneObjects(const engine::Geometry& tracked) = 0;
    virtual void RotateToHorizontal(const engine::Geometry& tracked) = 0;
    virtual void SplitLineAtNode(const engine::Geometry& tracked) = 0;
    virtual void RotateBy3Points(const engine::Geometry& tracked) = 0;
    // The geometry window (read-only when not editable).
    virtual void LoadGeometry(const engine::Geometry& geometry, bool editable) = 0;
};

class LabelServices {
public:
    virtual ~LabelServices() = default;

    virtual void CreateMapLabel(const engine::Geometry& tracked) = 0;
    // A new label of the record the recordset stands on (its rows go to object_<n>; the map is
    // not refreshed). labelTemplate: the two line templates separated by CR, empty for the
    // defaults; name empty for "Метка"; point null for the labelled geometry's inner point.
    virtual void CreateLabel(engine::Recordset& record, const QString& datasetName,
                             const QString& labelTemplate, const QString& name, bool withLeader,
                             bool withSeparator, const engine::Point* point, bool blue, bool italic,
                             const QString& layout) = 0;
    // True when the record (or, without one, the one selected record of a typed kind) may
    // have labels; refuses otherwise.
    virtual bool CanLabelSelection(engine::Recordset* record) = 0;
    // RefreshLabelsOfRecord for the record, or for the one selected record.
    virtual void RefreshLabelsOfSelection(engine::Recordset* record) = 0;
    // "addkv" / "delkv": the flat number put into or taken out of every room label of the
    // floor, as one step.
    virtual void ChangeRoomLabelTemplates(const QString& op) = 0;
    // The map-label tool's choices for a structure or line of that letter and name.
    virtual void SetMapLabelFlags(const QString& letter, const QString& objName) = 0;
    // The label list of one record, shown modally.
    virtual void ShowLabelList(engine::Recordset& record, const QString& datasetName,
                               const QString& kind) = 0;
    virtual void ControlMeasureLine(const engine::Geometry& tracked) = 0;
    virtual void RebuildLabel(const QString& labelId, bool restyle) = 0;
    virtual void RefreshLabelsOfRecord(engine::Recordset& record) = 0;
    virtual void UpdateLeaderAfterLabelMove(engine::Recordset& record) = 0;
    // False when the geometry is a leader line, which makes the caller refuse the deletion.
    virtual bool DeleteLabelsOf(int id) = 0;
    virtual void RemoveOrphanLabels() = 0;
    virtual void RestyleAllLabels() = 0;
    virtual void RestyleAllLabelsWithListStyle() = 0;
    virtual void OpenLabelEditor(const QString& kind, const QString& labelId) = 0;
    // Copies every field of the source's current record into the destination's new record,
    // with a fresh id_. False when no free id could be drawn: the copy must not be stored.
    [[nodiscard]] virtual bool CopyRecordFields(engine::Recordset& source,
                                                engine::Recordset& destination,
                                                bool withLinked) = 0;
    // Text sizes in points against map units and fixed heights.
    virtual double TextSizeToMapUnits(double points) = 0;
    virtual int TextSizeToFixedHeight(double points) = 0;
    virtual double MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight) = 0;
};

// Subsystem 7: default styles, the property panel, the abris and interior-object libraries.
class StyleServices {
public:
    virtual ~StyleServices() = default;

    // Start-up, after the default styles of MainState::StyleSet are made and loaded: the
    // abris and interior-object libraries.
    virtual void LoadAbrisLibrary() = 0;
    virtual void LoadObjectLibrary(const QString& rootFolder) = 0;
    // The style choice lists of the property panel (fonts, symbol, line and fill codes).
    virtual void FillPropertyLists() = 0;
    virtual void ShowPropertyPanel(bool flag, bool fromHistoryMap) = 0;
    virtual void UpgradeSymbolCodes(bool history) = 0;
    // Finisher of tool 910, its preview at the cursor (map point), and the next quarter turn
    // of the object while it is armed (the wall-position selector).
    virtual void PlaceLibraryObject(const engine::Geometry& tracked) = 0;
    virtual void PreviewLibraryObject(double x, double y) = 0;
    virtual void CycleLibraryObjectAngle() = 0;
};

// Subsystem 8: printing, export, raster underlay.
class OutputServices {
public:
    virtual ~OutputServices() = default;

    // Finishers of tools 903 and 904.
    virtual void MoveUnderlayByLine(const engine::Geometry& tracked) = 0;
    virtual void MoveUnderlayToPoint(const engine::Geometry& tracked) = 0;
};

// Subsystems 9 and 10: the report launcher.
class ReportServices {
public:
    virtual ~ReportServices() = default;

    // The launchers: the wait window prepared for a job of kind 1 (text document) or 2
    // (spreadsheet), result boxes unless quiet, infoText for the closing information box,
    // fillerParam handed on to the filler; shown modally until the job has run.
    virtual void RunWordReport(const QString& fileToOpen, const reports::ReportFiller& filler,
                               const QString& infoText, const QString& fillerParam, bool quiet) = 0;
    virtual void RunExcelReport(const QString& fileToOpen, const reports::ReportFiller& filler,
                                const QString& infoText, const QString& fillerParam,
                                bool quiet) = 0;

    // The bodies of jobs 1 (text document) and 2 (spreadsheet) run by the wait window.
    virtual void OpenWordAndRunReport(common::TMessages& messages) = 0;
    virtual void OpenExcelAndRunReport(common::TMessages& messages) = 0;
};

// Subsystem 11: the style mapping file written by the style synchronisation tool.
struct StyleMappingEntry {
    QString Section; // "POINT", "LINE" or "REGION"
    int EngineCode = 0;
    int MapInfoCode = 0;
    QString SymbolFont; // points only
};

class StyleSyncServices {
public:
    virtual ~StyleSyncServices() = default;

    // The entries of quontomapinfostyles.dat; empty when the file is missing.
    virtual std::vector<StyleMappingEntry> LoadStyleMapping() = 0;
};

// The services the main form hands to every controller. An installed service must outlive
// its installation; installing null puts the null object back.
class Services {
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    ProjectServices& Project() const { return *project_; }
    WallServices& Walls() const { return *walls_; }
    RoomServices& Rooms() const { return *rooms_; }
    DrawingServices& Drawing() const { return *drawing_; }
    ConstructionServices& Constructions() const { return *constructions_; }
    LabelServices& Labels() const { return *labels_; }
    StyleServices& Styles() const { return *styles_; }
    OutputServices& Output() const { return *output_; }
    ReportServices& Reports() const { return *reports_; }
    StyleSyncServices& StyleSync() const { return *styleSync_; }
    // The tool codes with the routines their subsystems registered.
    ToolTable& Tools() const { return *tools_; }

    // True once something other than the null object serves the project (tests install their
    // own before the main window makes its controllers).
    [[nodiscard]] bool ProjectInstalled() const;
    [[nodiscard]] bool StylesInstalled() const;
    [[nodiscard]] bool ReportsInstalled() const;

    void Install(ProjectServices* s);
    void Install(WallServices* s);
    void Install(RoomServices* s);
    void Install(DrawingServices* s);
    void Install(ConstructionServices* s);
    void Install(LabelServices* s);
    void Install(StyleServices* s);
    void Install(OutputServices* s);
    void Install(ReportServices* s);
    void Install(StyleSyncServices* s);

private:
    ProjectServices* project_;
    WallServices* walls_;
    RoomServices* rooms_;
    DrawingServices* drawing_;
    ConstructionServices* constructions_;
    LabelServices* labels_;
    StyleServices* styles_;
    OutputServices* output_;
    ReportServices* reports_;
    StyleSyncServices* styleSync_;
    std::unique_ptr<ToolTable> tools_;
};

} // namespace project
