#pragma once

// The tool-mode state of the main window and what drives it: arming a tool of the tool table,
// the dispatch of the main map's events to the armed tool, the typed-input panel, the
// keyboard shortcuts of the plan, and undo and redo over the map's edit history.

#include "engine/geometry_types.h"
#include "engine/map_events.h"
#include "engine/recordset.h"
#include "project/action_names.h"
#include "project/tool_code.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;

namespace engine {
class MapControl;
} // namespace engine

namespace project {

class Editor;
class TFormAskParams;

// INTERFACE key of the second key that makes a handle drag a proportional resize besides Alt
// (many X11 window managers keep Alt+drag for moving windows): "Meta" (the default), "Alt" or
// "Нет" for none.
inline constexpr char kProportionalResizeKey[] = "ProportionalResizeKey";

// After a command that was refused unticked the tool that runs: ticks the command of the armed
// tool (TickedCommand), or the selection tool's while the map selects, or else the no-tool one,
// and leaves refused unticked unless it is that command.
void RestoreToolTick(Editor& editor, std::optional<ActionName> refused = std::nullopt);

class ToolController : public QObject {
    Q_OBJECT
public:
    explicit ToolController(Editor& editor);
    ~ToolController() override;

    // The undo and redo commands.
    void CreateActions();
    // Serves the tool-state and history part of the project services over those installed
    // before it.
    void InstallServices();
    // The tool codes whose routines are members of the other subsystems' services (rooms,
    // drawing, labels, styles, output): registered so that they can be armed now and reach
    // their subsystem once it is built.
    void RegisterServiceTools();
    // Once the main map exists: its events, the legend, the keyboard hook of the plan.
    void BindMap();

    // Tool state.
    void ResetTool();
    void StartCreateTool();
    void ArmTool(ToolCode code);
    void CheckToolAction();
    void ClearTemplateMarks();
    void ShowCreationParams(int kind);
    void TrackingToAskParams(double length, double angle);
    void ShowAskParamsAtCursor();
    void SyncRefPointActions();
    void UpdateSelectionActions(bool checkSelection);
    void MakeLayerEditable(const QString& prefix = QString());
    TFormAskParams& AskParams();
    // Enter in the typed-input panel after its checks: the sizes stored, the typed builder,
    // the tool armed again. True closes the panel.
    bool AskParamsSave();

    // Undo and redo.
    void UpdateUndoRedoActions();
    void ACT_UNDOExecute();
    void ACT_REDOExecute();

    // The handlers of the main map's events. Each returns at once while Busy is set.
    void QuonMapActionChanged(int oldAction);
    void QuonMapAfterGeometryAdded(qint64 id);
    void QuonMapAfterGeometryModified(qint64 id);
    void QuonMapBeforeGeometryModified(engine::GeometryEvent& event);
    void QuonMapBeforeGeometryDeleted(engine::GeometryEvent& event);
    // fromControl false: the program's own call, which leaves the panels alone.
    void QuonMapGeometrySelected(bool fromControl);
    void QuonMapDblClick();
    void QuonMapMouseDown(engine::MapMouseEvent& event);
    void QuonMapMouseMove(engine::MapMouseEvent& event);
    void QuonMapMouseUp(engine::MapMouseEvent& event);
    void QuonMapTracking(engine::TrackingEvent& event);
    void QuonMapTracked();
    void QuonMapAfterPointInput(engine::PointInputEvent& event);
    void QuonMapBeginEditHandle(engine::EditHandleEvent& event);
    void QuonMapEndEditHandle(engine::EditHandleEvent& event);
    void QuonMapKeyPress(engine::MapKeyPressEvent& event);
    void QuonMapKeyDown(engine::MapKeyEvent& event);

    // The modifiers that turn a handle drag into a proportional resize: Alt and the key of
    // kProportionalResizeKey.
    [[nodiscard]] Qt::KeyboardModifiers ProportionalResizeModifiers() const
    {
        return proportionalModifiers_;
    }
    void SetProportionalResizeModifiers(Qt::KeyboardModifiers modifiers);

    // Tests answer the typed-input panel without showing it: the runner gets the prepared
    // panel and returns its result.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { dialogRunner_ = std::move(runner); }

protected:
    // The keyboard hook of the plan: sees every key before the controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Relay;

    [[nodiscard]] bool Busy() const;
    engine::MapControl* Map() const;
    // The map for an event handler: null while a long operation runs, so the event is left.
    engine::MapControl* IdleMap() const;
    bool Checked(ActionName action) const;
    bool Enabled(ActionName action) const;
    void SetChecked(ActionName action, bool checked);
    void SetEnabled(ActionName action, bool enabled);
    bool Run(ActionName action);
    // Sets the main map's Action without reaching QuonMapActionChanged.
    void SetActionQuiet(engine::MapControl& map, int action);
    void ClearTracking();
    void RefreshMap();
    void RefreshPanels(bool keepKindList);
    void ShowTemplateCell(const char* list, int row, const QString& text);
    void PruneSelection();
    // What follows an undo or redo on the map: the view, selection, wall layer and commands.
    void AfterHistoryMove(engine::MapControl& map);
    void ProportionalResize(int handle, int x, int y);
    bool ResizeModifierHeld() const;
    bool ShortcutKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers);
    void DeleteCascade(bool labels, const QString& id);

    Editor& editor_;
    std::unique_ptr<Relay> relay_;
    QPointer<TFormAskParams> askParams_;
    std::function<int(QDialog&)> dialogRunner_;
    QPointer<engine::MapControl> boundMap_;
    bool hooked_ = false;
    // OnActionChanged of the main map is held off while the program sets the Action itself.
    bool quietAction_ = false;

    // The map events' own state.
    int EditHandleIndex = 0;
    engine::Point EditHandleStart;
    int EditHandlePosition = 0; // history Position when the drag began
    bool CtrlDragSelect = false;
    engine::Point CtrlDragStart;
    engine::RecordsetPtr CtrlDragPrevSelection;
    bool RightClickCleared = false;
    int LastMouseX = 0;
    int LastMouseY = 0;
    // The point under the cursor at the last left press on the map, before any snapping.
    engine::Point PressPoint;
    QString LastSelectedDataset;
    bool SingleEditableSelected = false;
    Qt::KeyboardModifiers mapMouseModifiers_;
    Qt::KeyboardModifiers proportionalModifiers_ = Qt::AltModifier | Qt::MetaModifier;
};

} // namespace project
