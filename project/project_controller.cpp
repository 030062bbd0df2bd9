/*
 * Runs a project from opening to closing on a working copy in a session folder of the cache, so
 * the user's own file is written by SaveProject alone. A command first asks about unsaved changes,
 * then closes the old project, then starts a fresh session folder and fills it with a new or
 * copied datasource. That order matters, since starting a session may delete the previous folder.
 * The Editor holds the shared state: file names, floor list and Busy flag. MarkSaved sets the
 * baseline that ProjectModified compares with.
 */
#include "project/project_controller.h"

#include "project/project_controller_support.h"

#include "common/file_dialogs.h"
#include "common/file_routines.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "common/recent_files.h"
#include "common/shell_routines.h"
#include "common/start_window.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/floor_dialogs.h"
#include "project/project_datasets.h"
#include "project/project_files.h"
#include "project/schema_upgrade.h"
#include "project/services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>

#include <cerrno>

namespace project {

using namespace detail;

QString SaveQuestionText()
{
    // The first letter is the Latin capital C, as the program has always asked.
    return QStringLiteral("C") + U("охранить текущий проект?");
}

QString ProjectCaption(const QString& projectFileName)
{
    return common::MainCaption() + U(" (Проект: ") + projectFileName + QLatin1Char(')');
}

// Divides by 1024 twice and prints two decimals: 1572864 bytes give "1.50 mb". When counting
// stopped at the limit the figure is a lower bound, and the extra word says so.
QString CacheSizeCaption(qint64 bytes, bool limitReached)
{
    const double megabytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
    return U("Текущий размер кэша: ") + (limitReached ? U(" более ") : QString()) +
           QString::number(megabytes, 'f', 2) + QStringLiteral(" mb");
}

ProjectController::ProjectController(Editor& editor) : editor_(editor)
{
    // Every change of the combo's index runs ComboFloorChange, also one made by code. That is why
    // CloseProject and NewProject block the combo's signals while they clear it. Without a combo
    // the controller still works, as each use tests for null.
    if (QComboBox* combo = editor_.ComboFloor()) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this](int) { ComboFloorChange(); });
        combo->setEnabled(true);
    }
}

ProjectController::~ProjectController() = default;

// ---------------------------------------------------------------------------------------------
// Actions

void ProjectController::CreateActions()
{
    ActionRegistry& actions = editor_.Actions();
    // Icons come from the main window's style; without a window the application's style serves
    // instead.
    QStyle* style = editor_.MainWindow() ? editor_.MainWindow()->style() : QApplication::style();
    // Registers one command. SP_CustomBase stands for "no icon" here, so an action given that
    // value gets its caption and shortcut alone.
    const auto add = [&](ActionName name, const char* caption, QStyle::StandardPixmap icon,
                         std::function<void()> command, QKeySequence shortcut = {}) {
        ActionEntry action{.name = name, .caption = U(caption), .shortcut = shortcut};
        if (icon != QStyle::SP_CustomBase && style)
            action.icon = style->standardIcon(icon);
        actions.Add(action, std::move(command));
    };
    add(ACT_FILE_NEW, "Новый проект", QStyle::SP_FileIcon, [this] { ACT_FILE_NEWExecute(); });
    add(
        ACT_FILE_OPEN, "Открыть проект", QStyle::SP_DialogOpenButton,
        [this] { ACT_FILE_OPENExecute(true); }, QKeySequence(QStringLiteral("Ctrl+O")));
    add(ACT_FILE_SAVE, "Сохранить проект", QStyle::SP_DialogSaveButton,
        [this] { ACT_FILE_SAVEExecute(); });
    add(ACT_FILE_SAVEAS, "Сохранить как", QStyle::SP_CustomBase,
        [this] { ACT_FILE_SAVEASExecute(); });
    add(ACT_HOUSE, "Внести данные про объект", QStyle::SP_FileDialogDetailedView,
        [this] { ACT_HOUSEExecute(); });

    add(ACT_FLOOR_ADD, "Добавить этаж", QStyle::SP_FileDialogNewFolder,
        [this] { ACT_FLOOR_ADDExecute(); });
    add(ACT_FLOOR_EDIT, "Управление этажами", QStyle::SP_FileDialogListView,
        [this] { ACT_FLOOR_EDITExecute(); });
    // The count is tested when the command runs, not when it is registered, so the action does
    // nothing while the project has no ordinary floor.
    add(ACT_FLOOR_DEL, "Удалить текущий слой", QStyle::SP_TrashIcon, [this] {
        if (editor_.State().OrdinaryFloorCount != 0)
            DeleteCurrentFloor();
    });
    add(ACT_FLOOR_DUBLICATE, "Дублировать этаж", QStyle::SP_CustomBase,
        [this] { ACT_FLOOR_DUBLICATEExecute(); });
    for (const SpecialFloorInfo& s : SpecialFloors()) {
        // The number is copied out so that the lambda owns its value and does not refer to the
        // loop's element when the command runs later.
        const int number = s.number;
        add(s.addAction, s.addCaption, QStyle::SP_CustomBase,
            [this, number] { AddSpecialFloor(number); });
    }

    // This entry only displays a text, hence the empty command. It starts at 0.00 mb, and
    // MENU_CASHEClick puts in the real size each time the menu is about to open.
    actions.Add({.name = ACT_CASHE_SIZE, .caption = CacheSizeCaption(0, false)}, [] {});
    add(ACT_CASHE_CLEAR_ALL, "Очистить весь кэш программы", QStyle::SP_CustomBase,
        [this] { ACT_CASHE_CLEAR_ALLExecute(); });
    add(ACT_CASHE_OPEN, "Открыть папку кэша", QStyle::SP_DirOpenIcon,
        [this] { ACT_CASHE_OPENExecute(); });
    if (QMenu* cashe = actions.Menu(QStringLiteral("MENU_CASHE")))
        connect(cashe, &QMenu::aboutToShow, this, &ProjectController::MENU_CASHEClick);

    const auto place = [&](const char* menu, std::initializer_list<ActionName> names) {
        for (ActionName n : names)
            actions.PlaceInMenu(QLatin1String(menu), n);
    };
    // Menus and tool bars are filled after the registrations above, and the order in each list is
    // the order of placing. kMenuSeparator takes a place in the list like an action name.
    place("MENU_FILE",
          {ACT_FILE_NEW, ACT_FILE_OPEN, ACT_FILE_SAVE, ACT_FILE_SAVEAS, kMenuSeparator, ACT_HOUSE});
    place("MENU_LAYERS", {ACT_FLOOR_ADD, ACT_FLOOR_EDIT, ACT_FLOOR_DEL, ACT_FLOOR_DUBLICATE,
                          kMenuSeparator, ACT_ABRIS_ADD, ACT_ARCHI_ADD, ACT_SVODNIY_ADD});
    for (ActionName n : {ACT_FILE_NEW, ACT_FILE_OPEN, ACT_FILE_SAVE})
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), n);
    for (ActionName n : {ACT_FLOOR_ADD, ACT_FLOOR_DEL})
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_FLOOR"), n);
}

bool ProjectController::OptionChecked(ActionName action) const
{
    return editor_.Actions().IsChecked(action);
}

void ProjectController::SetActionChecked(ActionName action, bool checked)
{
    editor_.Actions().SetChecked(action, checked);
}

void ProjectController::SetActionEnabled(ActionName action, bool enabled)
{
    editor_.Actions().SetEnabled(action, enabled);
}

void ProjectController::RunAction(ActionName action)
{
    editor_.Actions().Execute(action);
}

// Callers compare the result with QDialog::Accepted, so a runner set from outside has to return
// the same codes as exec().
int ProjectController::RunDialog(QDialog& dialog)
{
    if (dialogRunner_)
        return dialogRunner_(dialog);
    return dialog.exec();
}

void ProjectController::ShowPlainError(const QString& text)
{
    common::ShowMessage(text);
}

// ---------------------------------------------------------------------------------------------
// State

std::shared_ptr<engine::DataSource> ProjectController::Kvz() const
{
    // The count is tested before the lookup by alias, so a missing workspace and an empty one both
    // give null. Methods that need the datasource rely on that null as the sign of "no project".
    engine::Workspace* ws = editor_.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return nullptr;
    return ws->Datasources().Item(QLatin1String(kProjectAlias));
}

bool ProjectController::ProjectOpen() const
{
    return Kvz() != nullptr;
}

// Gives the SHA-1 of the working .dat, or an empty array when it cannot be opened. An existing but
// empty file still has a 20-byte hash, so it differs from a missing one.
QByteArray ProjectController::DatFingerprint() const
{
    QFile f(editor_.State().DatFilePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Joins two sources of change, because the .dat is a separate file that is compared by content. If
// it was missing at MarkSaved and still is, both fingerprints are empty and count as equal; if it
// has vanished or appeared since, the project counts as modified. Without a datasource nothing is
// modified, whatever the .dat holds.
bool ProjectController::ProjectModified() const
{
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return false;
    return kvz->Modified() || DatFingerprint() != savedDat_;
}

// Sets the baseline for ProjectModified. It has to come after the last write to the .dat, or that
// write would later count as a change by the user.
void ProjectController::MarkSaved()
{
    if (const engine::DataSourcePtr kvz = Kvz())
        kvz->Operation43();
    savedDat_ = DatFingerprint();
}

void ProjectController::UpdateCaption()
{
    if (QWidget* w = editor_.MainWindow())
        w->setWindowTitle(ProjectCaption(editor_.State().ProjectFileName));
}

void ProjectController::RefreshMap()
{
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
}

void ProjectController::ClearMapLayers()
{
    // Every change of project or floor passes here: what the wall rebuild holds belongs to the
    // old one.
    editor_.services().Walls().ProjectOrFloorChanged();
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    // The wall service has been told by now even when there is no map; from here on the work
    // concerns the map alone. The selection is emptied while its layers are still there.
    map->Selection().Clear();
    // The edit history goes with the layers.
    map->Layers().Reset();
    map->Layers().RemoveAll();
    map->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void ProjectController::CloseProject()
{
    MainState& state = editor_.State();
    BusyGuard busy(state);
    // The layers leave the map before the datasources close, so that the map does not keep layers
    // whose datasets are gone.
    ClearMapLayers();
    if (engine::Workspace* ws = editor_.Workspace())
        ws->Datasources().CloseAll();
    editor_.RefreshWorkspaceViews();
    state.OrdinaryFloorCount = 0;
    if (QComboBox* combo = editor_.ComboFloor()) {
        // Clearing a filled combo changes its index, which would start ComboFloorChange for a
        // project that is already closed.
        const QSignalBlocker block(combo);
        combo->clear();
    }
    state.FloorList.clear();
    LetMessagesRun();
    RunAction(ACT_FILE_HISTORYCLOSE);
    state.UnderlayAlias = QStringLiteral("img");
}

// Leaves an empty project datasource with two starting floors under the project alias. A file
// already at the path is opened and stripped of its datasets; otherwise it is created. On failure
// it returns false with the reason in LastError, which NewProject shows.
bool ProjectController::CreateOrResetWorkspaceDatasource(const QString& path)
{
    common::LastError().clear();
    engine::Workspace* ws = editor_.Workspace();
    if (!ws) {
        common::LastError() = U("Не удалось создать рабочий набор: ") + path;
        return false;
    }
    const QString alias = QLatin1String(kProjectAlias);
    engine::DataSourcePtr kvz;
    if (QFileInfo::exists(path)) {
        kvz = ws->OpenDataSource(path, alias, kProjectSourceType);
        if (!kvz) {
            common::LastError() = U("Не удалось открыть рабочий набор: ") + path +
                                  QLatin1Char('\r') + EngineFailureReason(false);
            return false;
        }
        // Items are numbered from 1 and deleted from the last to the first, so a deletion does not
        // shift the numbers still to come. With three datasets the order is 3, 2, 1.
        for (int i = kvz->Datasets().Count(); i >= 1; --i) {
            const engine::DatasetPtr d = kvz->Datasets().Item(i);
            // An item that cannot be fetched has no name, so its number stands in for it in the
            // error text. One failed deletion ends the whole reset.
            const QString name = d ? d->Name() : QString::number(i);
            if (!d || !kvz->DeleteDataset(name)) {
                common::LastError() = U("Ошибка удаления набора данных: ") + name +
                                      QLatin1Char('\r') + EngineFailureReason();
                return false;
            }
        }
    } else {
        kvz = ws->CreateDataSource(path, alias, kProjectSourceType);
        if (!kvz) {
            common::LastError() = U("Не удалось создать рабочий набор: ") + path +
                                  QLatin1Char('\r') + EngineFailureReason();
            return false;
        }
    }
    // The first floor gets a letter, storeys, floor and flat of "1"; the second has just a floor
    // text. Both carry the type "0", and NewProject shows floor 1 afterwards.
    AddFloor(U("А"), QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("0"), QString());
    AddFloor(QString(), QString(), QString(), U("межевой план"), QString(), QStringLiteral("0"),
             QString());
    kvz->Operation44();
    kvz->Operation43();
    common::LastError().clear();
    return true;
}

// Replaces the session folder. The datasource of the old session has to be closed before this
// call, since its files lie in the folder that may be deleted here. When the new folder cannot be
// made SessionDir becomes empty, and both callers test for that before using it.
void ProjectController::StartNewSession()
{
    common::TSettings& settings = common::GlobalVar().Settings;
    const QString cache = common::CacheDir();
    QDir().mkpath(cache);
    // On the first run there is no old folder to handle. With the keep option checked the old
    // folder stays in the cache as it is, and no reports are moved.
    if (!settings.SessionDir.isEmpty() && !OptionChecked(ACT_CASHE_NO_DELETE_ONEXIT)) {
        // Reports are moved out before the folder is deleted, as the deletion would take them
        // along. The user is told only when a destination folder comes back.
        const QString kept =
            KeepWorkingReports(settings.SessionDir, editor_.State().ProjectFileName,
                               QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (!kept.isEmpty())
            common::ShowInfo(U("Отчеты из рабочей папки перенесены в папку:") + QLatin1Char('\r') +
                             kept);
        common::DeleteFolderTree(settings.SessionDir);
    }
    settings.SessionDir = MakeTimeFolder(cache, QString());
}

// Builds an unnamed project in a fresh session folder. Any earlier project must already be closed:
// ACT_FILE_NEWExecute does so through CloseProject, and OpenProject closes the datasource it
// rejected before it falls back to this method.
void ProjectController::NewProject()
{
    MainState& state = editor_.State();
    BusyGuard busy(state);
    LetMessagesRun();
    // An empty name marks a project that has no file yet; ACT_FILE_SAVEExecute then goes to the
    // save dialog, and the open command adds nothing to the recent files.
    state.ProjectFileName.clear();
    state.OrdinaryFloorCount = 0;
    if (QComboBox* combo = editor_.ComboFloor()) {
        const QSignalBlocker block(combo);
        combo->clear();
    }
    state.FloorList.clear();

    StartNewSession();
    const QString session = common::GlobalVar().Settings.SessionDir;
    if (session.isEmpty()) {
        ShowPlainError(U("Ошибка подготовки рабочего набора:\r") +
                       U("Не удалось создать рабочую папку в ") + common::CacheDir());
        LetMessagesRun();
        return;
    }
    // Both working files sit in the session folder, so their paths can be set only once that
    // folder is known to exist.
    state.DatFilePath = QDir(session).filePath(QStringLiteral("kvz.dat"));
    state.WorkFilePath = QDir(session).filePath(QStringLiteral("kvz.sdb"));
    if (!CreateOrResetWorkspaceDatasource(state.WorkFilePath)) {
        ShowPlainError(U("Ошибка подготовки рабочего набора:\r") + common::LastError());
        LetMessagesRun();
        return;
    }
    // The floor's layers are put on the map before the grid's, and the grid datasets are created
    // before they are shown. The panels follow when there is something for them to describe.
    ShowFloorLayers(1);
    if (engine::Workspace* ws = editor_.Workspace())
        CreateGridDatasets(*ws);
    ShowGridLayers(true);
    RefreshMap();
    editor_.RefreshWorkspaceViews();
    AfterProjectShown();
    editor_.services().Walls().ApplyWallThematic(false, QStringLiteral("-1"));
    editor_.services().Rooms().LoadFloorRoomDefaults();
    editor_.services().Rooms().RefreshStructureList(false);
    // A new project has nothing to save until the user changes it.
    MarkSaved();
    LetMessagesRun();
}

// Opens a copy of the file in a new session folder. The caller has asked about changes and closed
// the old project. Pass a string of your own, not a reference to ProjectFileName: the early
// failures clear that member, and one of them does so while fileName is still needed for the
// message.
void ProjectController::OpenProject(const QString& fileName)
{
    MainState& state = editor_.State();
    {
        QString message;
        // Recovery comes before the copy, so that what is copied is the state it leaves. Its
        // message is shown only if something was recovered or tried, and there is a text.
        if (RecoverInterruptedSave(fileName, &message) != Recovery::None && !message.isEmpty())
            common::ShowWarning(message);
    }
    StartNewSession();
    const QString session = common::GlobalVar().Settings.SessionDir;
    if (session.isEmpty()) {
        // The error code is read before anything else is done about the failure, because later
        // calls may overwrite errno.
        const QString reason = SystemFailureReason(errno);
        state.ProjectFileName.clear();
        ShowPlainError(U("Ошибка с сообщением : ") +
                       U("Не удалось создать рабочую папку программы для проекта %1: %2.")
                           .arg(fileName, reason));
        return;
    }

    // 2. The working copy.
    state.ProjectFileName = fileName;
    state.WorkFilePath = CopyProjectIn(fileName, session);
    if (state.WorkFilePath.isEmpty()) {
        ShowPlainError(U("Ошибка с сообщением : ") + common::LastError());
        // The cleared name tells ACT_FILE_OPENExecute that the file did not open, which keeps it
        // out of the recent list.
        state.ProjectFileName.clear();
        return;
    }
    state.DatFilePath = DatPathFor(state.WorkFilePath);

    BusyGuard busy(state);
    LetMessagesRun();

    // 5. Only a datasource with main_1 is a project.
    engine::Workspace* ws = editor_.Workspace();
    engine::DataSourcePtr kvz =
        ws ? ws->OpenDataSource(state.WorkFilePath, QLatin1String(kProjectAlias),
                                kProjectSourceType)
           : nullptr;
    if (!kvz || !kvz->Datasets().Item(QStringLiteral("main_1"))) {
        QString text = fileName + QLatin1Char('\r') + U("Файл не содержит проекта.");
        // Why, when the sentence does not say it all; of the user's files, not the copy.
        const engine::ErrorKind kind = kvz ? engine::ErrorKind::None : engine::EngineError().Kind();
        if (kind == engine::ErrorKind::FileMissing) {
            text += QLatin1Char('\r') +
                    U("Не найден файл геометрии проекта %1.").arg(SddPathFor(fileName));
        } else if (kind != engine::ErrorKind::None && kind != engine::ErrorKind::NotDatasource) {
            const QString reason = FailureReason(kind, false);
            // The reason is made into a sentence: its first letter is raised and a full stop
            // added, so "abc" becomes "Abc.".
            text += QLatin1Char('\r') + reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
        }
        ShowPlainError(text);
        // The rejected datasource is closed first, because NewProject starts another session,
        // which may delete the folder with this copy, and then uses the same alias for its own
        // datasource.
        if (ws && ws->Datasources().Count() > 0)
            ws->Datasources().Close(QLatin1String(kProjectAlias));
        NewProject();
        return;
    }

    // 6. The floor list, then the schema brought up to date.
    const FloorListLoad load = project::LoadFloorList(kvz.get(), state.DatFilePath);
    if (load.datMissing)
        ShowPlainError(U("Не найден файл описания слоев (.dat).\r Загружено простым списком.\r"
                         "Откорректируйте параметры слоев вручную."));
    if (!load.problems.isEmpty())
        common::ShowWarning(U("Описание слоев в файле .dat повреждено:\r") +
                            load.problems.join(QLatin1Char('\r')) +
                            U("\rОткорректируйте параметры слоев вручную."));
    state.FloorList = load.floors;
    UpgradeProjectSchema(*kvz);
    // A floor described without its datasets gets them, so that it can be drawn on.
    for (int n : load.floorsWithoutDatasets)
        CreateFloorDatasets(*kvz, n);

    // 7. The first wall layer of the datasource decides the floor shown.
    int first = 1;
    // Only the first dataset with "main" in its name counts. "main_3" gives the text after the
    // first underscore, "3", and so floor 3. For "main_1_x" that text is "1_x", which is no
    // number, and floor 1 stays. The search ends there either way.
    for (int i = 1; i <= kvz->Datasets().Count(); ++i) {
        const engine::DatasetPtr d = kvz->Datasets().Item(i);
        if (d && d->Name().contains(QLatin1String("main"))) {
            bool ok = false;
            const int n = d->Name().section(QLatin1Char('_'), 1).toInt(&ok);
            if (ok)
                first = n;
            break;
        }
    }

    // 8. Layers, grid and panels.
    ShowFloorLayers(first);
    CreateGridDatasets(*kvz);
    ShowGridLayers(true);
    RefreshMap();
    editor_.RefreshWorkspaceViews();
    AfterProjectShown();
    if (engine::MapControl* map = editor_.QuonMap())
        map->SetRotationAngle(0);
    editor_.services().Project().ZoomToFloorExtent();

    // 9. The floor chooser.
    RebuildComboFloor(first);

    // 10.
    editor_.services().Walls().ApplyWallThematic(false, QStringLiteral("-1"));
    UpgradeShownSymbols();
    editor_.services().Rooms().RefreshStructureList(false);
    editor_.services().Rooms().LoadFloorRoomDefaults();
    // What the opening itself wrote (the upgrade, new descriptions) is no change of the user's.
    MarkSaved();
    LetMessagesRun();
}

// NewProject and OpenProject both call this once the layers are on the map. It closes the panels
// and brings the actions in line with the new project, so nothing of the previous one stays
// checked or shown.
void ProjectController::AfterProjectShown()
{
    Services& services = editor_.services();
    SyncGridActions();
    services.Project().SyncRefPointActions();
    services.Project().UpdateSelectionActions(true);
    services.Rooms().ShowObjectInfo(false, false);
    services.Rooms().ShowMaterialPanel(false);
    services.Styles().ShowPropertyPanel(false, false);
    services.Project().UpdateUndoRedoActions();
    SetActionChecked(ACT_SETT_LOCK_SYMBOL, false);
    UpdateUnderlayActions(true);
}

// Writes the working copy to target. The checks and the backup folder come before
// SaveProjectFiles, so a refusal leaves the target as it was. It returns false with the reason in
// LastError and shows nothing; it does not change ProjectFileName either, which callers set after
// success.
bool ProjectController::SaveProject(const QString& target)
{
    common::LastError().clear();
    WaitCursor wait;
    MainState& state = editor_.State();
    BusyGuard busy(state);
    engine::Workspace* ws = editor_.Workspace();
    const engine::DataSourcePtr kvz = Kvz();
    if (!ws || !kvz) {
        common::LastError() = U("Утерян источник данных");
        return false;
    }
    if (const QString refusal = CheckSaveTarget(target, common::CacheDir()); !refusal.isEmpty()) {
        common::LastError() = refusal;
        return false;
    }
    // A file that is open as history is refused as a target, since the save would write over a
    // file in use.
    if (state.HistoryOpen && IsSameFile(target, state.HistoryFileName)) {
        common::LastError() =
            U("Файл проекта:") + state.HistoryFileName + U(" уже открыт в качестве истории");
        return false;
    }
    const QString session = common::GlobalVar().Settings.SessionDir;
    if (!session.isEmpty())
        ws->SaveWorkspace(QDir(session).filePath(QStringLiteral("ws")), 0);
    QString backup;
    // A backup is wanted only if the option allows it and there is a former file to copy. If its
    // folder cannot be made the save stops, rather than going on without the copy.
    if (!OptionChecked(ACT_CASHE_NO_COPIES) && QFileInfo::exists(target) && !session.isEmpty()) {
        backup = MakeTimeFolder(session, U(" копия"));
        if (backup.isEmpty()) {
            common::LastError() =
                U("Не удалось создать в кэше программы папку для копии прежнего проекта %1: %2.")
                    .arg(target, SystemFailureReason(errno));
            return false;
        }
    }
    if (!SaveProjectFiles(*ws, *kvz, state.DatFilePath, target, backup)) {
        // After a failed save the backup folder is removed only while empty; once it holds files,
        // they may be the copy of the former project.
        if (!backup.isEmpty() && QDir(backup).isEmpty())
            QDir().rmdir(backup);
        return false;
    }
    // Reached on success alone, so after a failed save the project still counts as modified and
    // the question comes again.
    MarkSaved();
    return true;
}

// True lets the command go on: nothing is open, nothing has changed, the user chose No, or the
// save succeeded. Cancel, a closed question and a failed save all give false, so the project stays
// open with its changes. The road selects only the wording of the error.
bool ProjectController::AskSaveCurrent(Road road)
{
    if (!ProjectOpen() || !ProjectModified())
        return true;
    MainState& state = editor_.State();
    const int answer = common::AskApplicationQuestion(
        SaveQuestionText(), common::mbYes | common::mbNo | common::mbCancel);
    if (answer == common::mrNo)
        return true;
    if (answer != common::mrYes)
        return false;
    if (!state.ProjectFileName.isEmpty()) {
        if (SaveProject(state.ProjectFileName))
            return true;
        ShowPlainError((road == Road::New ? U("Ошибка сохранения с сообщением: ")
                        : road == Road::Open ? U("Ошибка сохранения с сообщением : ")
                                             : U("Ошибка с сообщением : ")) +
                       common::LastError());
        return false;
    }
    // Cancelling the save dialog cancels the command: the working copy is all there is.
    const QString file = WithProjectExtension(
        common::AskSaveFileName(editor_.MainWindow(), U("Сохранить проект как"), ProjectFilter(),
                                QStringLiteral("sdb"), state.LastProjectPath));
    if (file.isEmpty())
        return false;
    if (!SaveProject(file)) {
        ShowPlainError((road == Road::Close ? U("Ошибка с сообщением : ")
                                            : U("Ошибка сохранения с сообщением: ")) +
                       common::LastError());
        return false;
    }
    // The names change after the save has succeeded; a failed one leaves the project unnamed.
    state.ProjectFileName = file;
    state.LastProjectPath = file;
    AddRecentFile(file);
    return true;
}

void ProjectController::ACT_FILE_NEWExecute()
{
    if (!AskSaveCurrent(Road::New))
        return;
    MainState& state = editor_.State();
    // The name is cleared only after the question, because AskSaveCurrent needs it to know where
    // to save.
    state.ProjectFileName.clear();
    {
        WaitCursor wait;
        CloseProject();
        editor_.services().Project().ResetTool();
        RunAction(ACT_TOOL_SELECT);
        NewProject();
    }
    UpdateCaption();
    editor_.services().Project().MakeLayerEditable();
}

// Decides everything that can stop the command before CloseProject is called. Up to that point a
// refusal or a cancelled dialog leaves the current project open. A call that comes while Busy is
// set is dropped.
void ProjectController::ACT_FILE_OPENExecute(bool withDialog)
{
    MainState& state = editor_.State();
    if (state.Busy)
        return;
    if (!withDialog) {
        QString message;
        // Recovery runs ahead of the existence test, so the test sees the files as recovery leaves
        // them.
        if (RecoverInterruptedSave(state.LastProjectPath, &message) != Recovery::None &&
            !message.isEmpty())
            common::ShowWarning(message);
        if (!QFileInfo::exists(state.LastProjectPath)) {
            ShowPlainError(U("Файл \"") + state.LastProjectPath + U("\" не существует!"));
            return;
        }
    }
    if (!AskSaveCurrent(Road::Open))
        return;
    QString file = state.LastProjectPath;
    if (withDialog) {
        file = common::AskOpenFileName(editor_.MainWindow(), U("Открыть проект"), ProjectFilter(),
                                       state.LastProjectPath);
        if (file.isEmpty())
            return;
    }
    // Opening the same file again replaces the working copy, so it needs a Yes of its own. The
    // test follows the question about unsaved changes, which by then are saved or given up.
    if (ProjectOpen() && IsSameFile(file, state.ProjectFileName) &&
        common::AskConfirm(U("Проект: ") + file + U(" уже открыт.") + QLatin1Char('\r') +
                               U("Открыть заново?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    if (state.HistoryOpen && IsSameFile(state.HistoryFileName, file)) {
        ShowPlainError(U("Файл проекта:") + state.HistoryFileName +
                       U(" уже открыт в качестве истории"));
        return;
    }
    state.ProjectFileName = file;
    state.LastProjectPath = file;
    {
        WaitCursor wait;
        CloseProject();
        editor_.services().Project().ResetTool();
        RunAction(ACT_TOOL_SELECT);
        try {
            OpenProject(file);
        } catch (...) {
            // A failure inside leaves whatever project it reached; the command goes on.
        }
    }
    // OpenProject clears the name when the file cannot be opened, directly or through NewProject,
    // so such a path is not added.
    if (!state.ProjectFileName.isEmpty())
        AddRecentFile(state.ProjectFileName);
    UpdateCaption();
    editor_.services().Project().MakeLayerEditable();
}

void ProjectController::ACT_FILE_SAVEExecute()
{
    MainState& state = editor_.State();
    // A project without a file has no target yet, so the command becomes "save as", which also
    // sets the name and the caption.
    if (state.ProjectFileName.isEmpty()) {
        ACT_FILE_SAVEASExecute();
        return;
    }
    if (SaveProject(state.ProjectFileName))
        AddRecentFile(state.ProjectFileName);
    else
        ShowPlainError(U("Ошибка сохранения с сообщением : ") + common::LastError());
}

void ProjectController::ACT_FILE_SAVEASExecute()
{
    MainState& state = editor_.State();
    const QString file = WithProjectExtension(
        common::AskSaveFileName(editor_.MainWindow(), U("Сохранить проект как"), ProjectFilter(),
                                QStringLiteral("sdb"), state.LastProjectPath));
    if (file.isEmpty())
        return;
    if (!SaveProject(file)) {
        ShowPlainError(U("Ошибка сохранения с сообщением : ") + common::LastError());
        return;
    }
    // The project moves to the new file only after it has been written. If the save fails, later
    // saves still go to the old one.
    state.ProjectFileName = file;
    state.LastProjectPath = file;
    AddRecentFile(file);
    UpdateCaption();
}

void ProjectController::ACT_FILE_LAST_OPENExecute(const QString& path)
{
    // The open command without a dialog takes its path from LastProjectPath, so the path has to be
    // stored there first.
    editor_.State().LastProjectPath = path;
    ACT_FILE_OPENExecute(false);
}

// ---------------------------------------------------------------------------------------------
// Start, shell and close

bool ProjectController::TimerStartTimer()
{
    common::TFormProposeOpen window(SettingsFile(), editor_.MainWindow());
    window.SetReloadRecentFiles([this] { LoadRecentFiles(); });
    window.SetManualOpener([this] { RunAction(ACT_MANUAL); });
    if (RunDialog(window) != QDialog::Accepted)
        return false;
    const QString path = window.ChosenPath();
    window.hide();
    if (!path.isEmpty()) {
        editor_.State().LastProjectPath = path;
        ACT_FILE_OPENExecute(false);
    } else {
        ACT_FILE_NEWExecute();
        // Only the new project gets this call; an opened one is zoomed to its floor by
        // OpenProject.
        editor_.services().Project().StartTimerDefCenterMap();
    }
    return true;
}

void ProjectController::OpenProjectFromShell(const QString& path, bool fallBackToNew)
{
    editor_.State().LastProjectPath = path;
    ACT_FILE_OPENExecute(false);
    // Covers the exits that leave no project at all, such as a path that does not exist at program
    // start. If the user cancels the save question the old project is still open, and no new one
    // is started.
    if (fallBackToNew && !ProjectOpen())
        ACT_FILE_NEWExecute();
}

// True lets the window close. The project is closed only after the question was answered in
// favour, so a cancelled close leaves it working.
bool ProjectController::FormCloseQuery()
{
    if (!ProjectOpen())
        return true;
    if (!AskSaveCurrent(Road::Close))
        return false;
    if (QComboBox* combo = editor_.ComboFloor())
        combo->setFocus();
    CloseProject();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Recent files

void ProjectController::LoadRecentFiles()
{
    QMenu* menu = editor_.Actions().Menu(QStringLiteral("MENU_FILE_LAST"));
    if (!menu)
        return;
    menu->clear();
    QStyle* style = menu->style();
    for (const common::RecentFile& f : common::ReadRecentFiles(SettingsFile())) {
        QAction* item = menu->addAction(common::RecentFileCaption(f.path));
        item->setData(f.path);
        item->setStatusTip(f.path);
        item->setToolTip(f.path);
        // Qt menus have no forced column breaks; the flag is kept for the look of other
        // platforms' menus.
        item->setProperty("startsColumn", common::RecentFileStartsColumn(f.key));
        // A file that is missing now stays in the list with a warning icon, since it may be on a
        // drive that is not connected.
        if (!QFileInfo::exists(f.path))
            item->setIcon(style->standardIcon(QStyle::SP_MessageBoxWarning));
        // The lambda gets its own copy of the path, because the loop's entry is gone by the time
        // the item is clicked.
        const QString path = f.path;
        connect(item, &QAction::triggered, this, [this, path] { ACT_FILE_LAST_OPENExecute(path); });
    }
    menu->setToolTipsVisible(true);
}

QStringList ProjectController::RecentPaths() const
{
    QStringList paths;
    if (QMenu* menu = editor_.Actions().Menu(QStringLiteral("MENU_FILE_LAST")))
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                paths << a->data().toString();
    return paths;
}

// The menu is the list in memory: the path is merged into what the menu holds, the result replaces
// the stored list, and the menu is rebuilt. LoadRecentFiles must therefore have run before, or the
// stored entries would be lost.
void ProjectController::AddRecentFile(const QString& path)
{
    const QStringList paths = common::AddRecentPath(RecentPaths(), path);
    common::WriteRecentFiles(SettingsFile(), paths);
    LoadRecentFiles();
}

void ProjectController::SaveRecentFiles()
{
    common::WriteRecentFiles(SettingsFile(), RecentPaths());
}

// ---------------------------------------------------------------------------------------------
// Cache

void ProjectController::MENU_CASHEClick()
{
    int files = 0;
    // Bounds the count, so that a large cache does not hold up the menu. At 9999 files the size is
    // shown as it is; at 10000 it is shown as "more than".
    constexpr int kLimit = 10000;
    const qint64 bytes = common::FolderSize(common::CacheDir(), kLimit, files);
    if (QAction* a = editor_.Actions().Action(ACT_CASHE_SIZE))
        a->setText(CacheSizeCaption(bytes, files >= kLimit));
}

// Empties the top level of the cache after a Yes, except for the current session folder. An entry
// that cannot be removed does not stop the loop; its name is collected and all such names are
// reported together at the end.
void ProjectController::ACT_CASHE_CLEAR_ALLExecute()
{
    if (common::AskConfirm(U("Вы точно уверены, что хотите удалить весь кэш программы?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    const QString cache = common::CacheDir();
    if (!QFileInfo(cache).isDir())
        return;
    const QString session = common::GlobalVar().Settings.SessionDir;
    QStringList left;
    // Hidden and system entries are asked for as well, because a plain listing would leave them
    // out and they would stay behind unreported.
    const QFileInfoList entries = QDir(cache).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // The working folder of the open project stays (a link to it is only a link).
        if (!session.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(session))
            continue;
        bool removed = false;
        // Links are tested before folders, since isDir() is also true for a link to a folder. In
        // the other order the link's target would be handed to DeleteFolderTree.
        if (entry.isSymLink()) {
            removed = QFile::remove(path);
        } else if (entry.isDir()) {
            removed = common::DeleteFolderTree(path);
        } else {
            // Write permission is added first, because Windows refuses to delete a read-only file.
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
            removed = QFile::remove(path);
        }
        if (!removed)
            left << entry.fileName();
    }
    if (left.isEmpty())
        common::ShowInfo(U("Завершено успешно."));
    else
        common::ShowWarning(U("Не удалось удалить из кэша:\r") + left.join(QLatin1Char('\r')));
}

void ProjectController::ACT_CASHE_OPENExecute()
{
    const QString cache = common::CacheDir();
    // The folder may not exist yet or may have been deleted; mkpath creates it so that the shell
    // has something to open, and does no harm when it is there.
    QDir().mkpath(cache);
    common::ShellOpen(editor_.MainWindow(), cache);
}

} // namespace project
