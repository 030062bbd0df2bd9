#pragma once

// The project lifecycle of the main window: new, open, save and close through the working copy
// in the cache, the floors and their layers on the map, the start window and recent files, the
// cache commands, and the roads into a project from the shell.

#include "project/action_names.h"
#include "project/floors.h"
#include "project/null_services.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QDialog;

namespace common {
class TFormProposeOpen;
}

namespace engine {
class DataSource;
}

namespace project {

class Editor;
class TFormFloorAdd;

// The unsaved-changes question "Cохранить текущий проект?" (its first letter is the Latin C).
[[nodiscard]] QString SaveQuestionText();
// The window caption with the project: product, " v", version, " (Проект: ", file, ")".
[[nodiscard]] QString ProjectCaption(const QString& projectFileName);
// The caption of the cache size: "Текущий размер кэша: " [" более "] "<mb>" " mb".
[[nodiscard]] QString CacheSizeCaption(qint64 bytes, bool limitReached);

// The part of the project services this subsystem builds; the members of the tool state, the
// map view and the edit history stay with their null versions until their subsystems come.
class ProjectController : public QObject, public NoProjectServices {
    Q_OBJECT
public:
    explicit ProjectController(Editor& editor);
    ~ProjectController() override;

    // Registers the actions and places them in the menus and tool bars.
    void CreateActions();

    // ProjectServices.
    bool TimerStartTimer() override;
    void OpenProjectFromShell(const QString& path, bool fallBackToNew) override;
    bool FormCloseQuery() override;
    void LoadRecentFiles() override;
    void AddRecentFile(const QString& path) override;
    QString FloorSuffix(const QString& caption = QString()) override;
    QString HistFloorSuffix(const QString& caption = QString()) override;
    QString FloorLettersList() override;
    void UpdateUnderlayActions(bool resetChecks) override;

    // The lifecycle.
    void CloseProject();
    bool CreateOrResetWorkspaceDatasource(const QString& path);
    void NewProject();
    void OpenProject(const QString& fileName);
    bool SaveProject(const QString& target);
    // The project has changes that are not in its file: in the datasource, or in the working
    // .dat (the object description, the floor list, the scale and colour of a floor).
    [[nodiscard]] bool ProjectModified() const;
    [[nodiscard]] bool ProjectOpen() const;
    // The working datasource; null when no project is open.
    [[nodiscard]] std::shared_ptr<engine::DataSource> Kvz() const;

    // The file commands.
    void ACT_FILE_NEWExecute();
    // withDialog false: opens LastProjectPath (OpenDialogSDB's file name) without a dialog.
    void ACT_FILE_OPENExecute(bool withDialog);
    void ACT_FILE_SAVEExecute();
    void ACT_FILE_SAVEASExecute();
    void ACT_FILE_LAST_OPENExecute(const QString& path);
    void UpdateCaption();

    // Floors.
    void AddFloor(const QString& litera, const QString& etazhei, const QString& postroen,
                  const QString& etazh, const QString& kvartira, const QString& tip,
                  const QString& buildName);
    void DeleteCurrentFloor();
    void AddSpecialFloor(int number);
    void ACT_FLOOR_DUBLICATEExecute();
    // Copies every record of the floor's datasets onto the target floor in one step; false
    // with LastError when nothing was changed.
    bool DuplicateFloor(int source, int target);
    void ACT_FLOOR_ADDExecute();
    void ACT_FLOOR_EDITExecute();
    void ACT_HOUSEExecute();
    // Rebuilds ComboFloor in chooser order and selects the floor of that number.
    void RebuildComboFloor(int selectNumber);

    // Floor layers.
    bool ShowFloorLayers(int floor);
    void ShowGridLayers(bool visible);
    void SyncGridActions();
    void ComboFloorChange();

    // The cache commands.
    void MENU_CASHEClick();
    void ACT_CASHE_CLEAR_ALLExecute();
    void ACT_CASHE_OPENExecute();

    // Recent files.
    void SaveRecentFiles();
    [[nodiscard]] QStringList RecentPaths() const;

    // Tests fill and answer the dialogs (start window, floor dialogs, object description)
    // without showing them: the runner gets the prepared dialog and returns its result.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { dialogRunner_ = std::move(runner); }
    // The add-floor dialog, made once and reused.
    [[nodiscard]] TFormFloorAdd& FloorAddDialog();

private:
    enum class Road { New, Open, Close };
    // The unsaved-changes question before a project is replaced or the window closes; false
    // when the command is to stop.
    bool AskSaveCurrent(Road road);
    bool OptionChecked(ActionName action) const;
    void SetActionChecked(ActionName action, bool checked);
    void SetActionEnabled(ActionName action, bool enabled);
    void RunAction(ActionName action);
    void AfterProjectShown();
    void SetFloorState(int floor);
    void MarkSaved();
    [[nodiscard]] QByteArray DatFingerprint() const;
    void ApplyPlan(const std::vector<struct LayerEntry>& plan);
    void ShowPlainError(const QString& text);
    void StartNewSession();
    void UpgradeShownSymbols();
    void RefreshMap();
    // Clears the selection and every layer of the main map (the edit history goes with them).
    void ClearMapLayers();
    int RunDialog(QDialog& dialog);

    Editor& editor_;
    std::unique_ptr<TFormFloorAdd> floorAdd_;
    std::function<int(QDialog&)> dialogRunner_;
    QByteArray savedDat_;
    bool comboAttached_ = false;
};

} // namespace project
