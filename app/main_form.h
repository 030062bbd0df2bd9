#pragma once

#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"

#include "engine/style.h"
#include "project/action_names.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;

namespace common {
class ErrorPanel;
} // namespace common

namespace engine {
class LegendControl;
class WorkspaceManagerControl;
} // namespace engine

namespace project {
class HistoryProject;
class MapViewController;
class ProjectController;
class ToolController;
} // namespace project

namespace walls {
class WallTools;
} // namespace walls

namespace app {

using namespace project::action_names;

// Keys of section INTERFACE of settings.dat.
inline constexpr char kInterfaceSection[] = "INTERFACE";

// A toggle key applies only when its text is an integer; the action is then checked exactly
// for "1". Nothing for a missing or other text (the action keeps its design state).
[[nodiscard]] std::optional<bool> InterfaceToggle(const QString& stored);
// QuonCircleRound: an integer 3..360, anything else 100.
[[nodiscard]] int CircleRoundFromText(const QString& stored);

// The option toggles of the main window: action, INTERFACE key, caption, hint, design state.
struct ToggleOption {
    ActionName action;
    const char* key;
    const char* caption;
    const char* hint;
    bool design;
};
[[nodiscard]] const std::vector<ToggleOption>& ToggleOptions();

// The keyboard shortcut list of the help menu, one line each.
[[nodiscard]] QStringList HotkeyList();

// Shows a status on the splash while the program starts; may be empty.
using SplashStatus = std::function<void(const QString&)>;

// The main window: the frame every subsystem plugs into (menus and tool bars by name, the
// side panels, the map area, the status bar, the refusal panel) and the owner of the shared
// state. Subsystem controllers reach it through Editor.
//
// Start-up is two steps: the constructor builds the frame; FormCreate then makes the
// controllers and runs the start-up sequence. A failed binding of the engine controls stops
// the start (FormCreate returns false after saying why).
class MainForm : public QMainWindow, public project::Editor {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // splash: where the steps of the start tell what they do.
    [[nodiscard]] bool FormCreate(const SplashStatus& splash = {});
    // The main routine's choice of start timer: the start dialog without arguments, the
    // named file with one.
    void StartTimers(const QStringList& arguments);

    // Editor.
    project::MainState& State() override { return state_; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return *actions_; }
    project::ClassifierList& Classifiers() override { return classifiers_; }
    engine::Workspace* Workspace() override;
    engine::MapControl* QuonMap() override;
    engine::MapControl* QuonMapHist() override;
    engine::Resources* Resources() override;
    QWidget* MainWindow() override { return this; }
    QWidget* SidePage(const QString& name) override;
    QDockWidget* Dock(const QString& name, const QString& title, Qt::DockWidgetArea area) override;
    QComboBox* ComboFloor() override { return comboFloor_; }
    QComboBox* ComboFloorHist() override { return comboFloorHist_; }
    void SetStatusText(int panel, const QString& text) override;
    [[nodiscard]] QString StatusText(int panel) const override;
    void RefusalMessage(const QString& reason) override;
    void RefusalMessagePlain(const QString& text) override;
    void HideRefusal() override;
    void ShowProgress(int maximum, const QString& caption) override;
    bool StepProgress() override;
    void HideProgress() override;
    void RefreshWorkspaceViews() override;
    common::TFormDialog& FormDialog() override;
    common::TFormWait& FormWait() override;

    // The start dialog was closed: the program ends at once, before any project exists (the
    // main routine ends its event loop; no close question, no settings written).
    Q_SIGNAL void EndProgramRequested();

    // The "Open:" macro of the running copy.
    void SystemExecuteMacro(const QStringList& lines);
    // Files dropped on the window: the first project among them is opened.
    void WMDropFiles(const QStringList& paths);
    // The close question and the settings written back; false keeps the window open.
    bool FormCloseQuery();
    void FormClose();

    [[nodiscard]] common::ErrorPanel* RefusalPanel() const { return errorPanel_; }
    [[nodiscard]] engine::MapControl* MapArea() const { return quonMap_; }
    [[nodiscard]] QDockWidget* PanelTemplate() const { return panelTemplate_; }
    [[nodiscard]] QTabWidget* PageControlManager() const { return pageControlManager_; }
    [[nodiscard]] bool Created() const { return created_; }
    // The project subsystem's controller, made by FormCreate.
    [[nodiscard]] project::ProjectController* ProjectController() const
    {
        return projectController_;
    }
    // The map view's controller, made by FormCreate.
    [[nodiscard]] project::MapViewController* MapView() const { return mapView_; }
    // The tool state and the map's events, made by FormCreate.
    [[nodiscard]] project::ToolController* Tools() const { return toolController_; }
    // The walls' controller, made by FormCreate.
    [[nodiscard]] walls::WallTools* WallTools() const { return wallTools_; }

    // The map background; the engine default until a colour is set.
    [[nodiscard]] engine::ColorRef MapBackColor() const;
    void SetMapBackColor(engine::ColorRef color);

protected:
    // The binding step: the map, the history map, the legend and the workspace manager are
    // made and bound to the workspace. The error text on failure.
    virtual std::optional<QString> BindEngineControls();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildFrame();
    void BuildMenus();
    void BuildToolBars();
    void BuildSidePanels();
    void BuildMapArea();
    void BuildStatusBar();
    void CreateShellActions();
    void CreateOptionActions();
    void CreateHelpActions();
    void CreateControllers();
    void PlaceShellActions();

    void FillClassifierLists();
    void BuildStatusToolBar();
    void ApplyWindowBounds();
    void ApplyDpiTweaks();
    void ApplyInterfaceSettings();
    void LoadDefaultLibraries();
    void FormShow();

    // The map settings of the binding: they reach the map once it exists.
    void ApplyMarginPan(bool enabled);
    void ApplySnapping(bool enabled);
    void ApplySelectionStyle();
    void DisconnectEngineControls();

    void TimerStartTimer();
    void TimerShellOpenTimer();
    void WriteToggle(const char* key, bool checked);
    void ACT_CIRCLE_ROUNDExecute();
    void ACT_BACK_COLORExecute();
    void ACT_SNAPSETTExecute();
    void UpdateCircleRoundCaption();

    project::MainState state_;
    project::Services services_;
    project::ClassifierList classifiers_;
    project::ActionRegistry* actions_;
    std::unique_ptr<engine::Workspace> workspace_;
    // The subsystem controllers, made by CreateControllers and kept for the window's life.
    std::vector<std::shared_ptr<void>> controllers_;
    project::ProjectController* projectController_ = nullptr;

    QTabWidget* pageControlManager_ = nullptr;
    QTabWidget* pageControlInfo_ = nullptr;
    QHash<QString, QWidget*> sidePages_;
    QHash<QString, QDockWidget*> docks_;
    QDockWidget* panelTemplate_ = nullptr;
    QWidget* panelMap_ = nullptr;
    QWidget* panelQuonMap_ = nullptr;
    QWidget* panelQuonMapHist_ = nullptr;
    QSplitter* splitterMaps_ = nullptr;
    engine::MapControl* quonMap_ = nullptr;
    engine::MapControl* quonMapHist_ = nullptr;
    engine::LegendControl* legend_ = nullptr;
    engine::WorkspaceManagerControl* manager_ = nullptr;
    common::ErrorPanel* errorPanel_ = nullptr;
    QComboBox* comboFloor_ = nullptr;
    QComboBox* comboFloorHist_ = nullptr;
    std::vector<QLabel*> statusPanels_;
    QMenu* menuFileLast_ = nullptr;
    QMenu* menuCashe_ = nullptr;

    QTimer* timerStart_ = nullptr;
    QTimer* timerShellOpen_ = nullptr;
    QString shellOpenArgument_;
    bool created_ = false;
    bool shown_ = false;
    bool closing_ = false;
    bool marginPan_ = false;
    project::MapViewController* mapView_ = nullptr;
    project::ToolController* toolController_ = nullptr;
    project::HistoryProject* history_ = nullptr;
    QStatusBar* statusBarHist_ = nullptr;
    walls::WallTools* wallTools_ = nullptr;
};

// The main routine from the splash on, in its order: its statuses, the enlarged menu font, the
// main form made and created, the forms made after it. Null when the main form could not be
// created (the reason was shown).
[[nodiscard]] std::unique_ptr<MainForm> CreateMainForm(const SplashStatus& splash);

} // namespace app
