#pragma once

#include <QString>

#include <Qt>

class QComboBox;
class QDockWidget;
class QWidget;

namespace common {
class TFormDialog;
class TFormWait;
} // namespace common

namespace engine {
class MapControl;
class Resources;
class Workspace;
} // namespace engine

namespace project {

class ActionRegistry;
class Services;
class ToolTable;
struct ClassifierList;
struct MainState;

// Status bar panels of the main window, counted from 0.
enum StatusPanel : int {
    kStatusToolBar = 0, // the tool bar of the status bar
    kStatusCoordinates = 1,
    kStatusPanel2 = 2,   // free for the subsystems
    kStatusScale = 3,    // "Масштаб 1:" …
    kStatusTool = 4,     // "Текущий инструмент: …"
    kStatusProgress = 5, // the wall pass and the embedding errors of round walls
    kStatusPanelCount = 6,
};

// What a controller reaches outside itself: the shared state, the engine objects, the frame
// of the main window (actions, menus, tool bars, side panels, status bar, refusal panel, the
// progress window) and the services of the other subsystems. The main window implements it.
class Editor {
public:
    virtual ~Editor() = default;

    virtual MainState& State() = 0;
    virtual Services& services() = 0;
    virtual ActionRegistry& Actions() = 0;
    // The tool table (held by the services): each controller registers its tool codes there.
    ToolTable& Tools();
    // The value lists behind the choice lists, filled at start.
    virtual ClassifierList& Classifiers() = 0;

    // The engine workspace and the map controls; null until the engine layer provides them.
    virtual engine::Workspace* Workspace() = 0;
    virtual engine::MapControl* QuonMap() = 0;
    virtual engine::MapControl* QuonMapHist() = 0;
    // The symbol, line and fill libraries loaded at start; null until the engine has them.
    virtual engine::Resources* Resources() = 0;
    // The legend and the workspace manager read the layers and datasources again.
    virtual void RefreshWorkspaceViews() {}

    // The main window, as owner of dialogs and message boxes.
    virtual QWidget* MainWindow() = 0;
    // A page of the side panel (TabSheetWall, TabSheetRoom, TabSheetInfo …) to fill; null
    // for an unknown name.
    virtual QWidget* SidePage(const QString& name) = 0;
    // A dock of the main window by name, made on first use in the given area.
    virtual QDockWidget* Dock(const QString& name, const QString& title,
                              Qt::DockWidgetArea area) = 0;
    // The floor choosers of the main and the history map.
    virtual QComboBox* ComboFloor() = 0;
    virtual QComboBox* ComboFloorHist() = 0;

    virtual void SetStatusText(int panel, const QString& text) = 0;
    [[nodiscard]] virtual QString StatusText(int panel) const = 0;

    // The refusal panel: "Невозможно выполнить: " + reason. Nothing changes and no box is
    // shown; the next action, a click on the panel or its close button hides it.
    virtual void RefusalMessage(const QString& reason) = 0;
    // The refusal panel with a text that carries no prefix, as it stands.
    virtual void RefusalMessagePlain(const QString& text) = 0;
    virtual void HideRefusal() = 0;

    // The progress window in front of the disabled main window. StepProgress is true while
    // the loop may go on (false once "Стоп" was pressed).
    virtual void ShowProgress(int maximum, const QString& caption) = 0;
    virtual bool StepProgress() = 0;
    virtual void HideProgress() = 0;

    // The single generic dialog and wait window of the program.
    virtual common::TFormDialog& FormDialog() = 0;
    virtual common::TFormWait& FormWait() = 0;
};

} // namespace project
