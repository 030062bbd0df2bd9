#include "project/project_controller.h"

#include "common/file_dialogs.h"
#include "common/file_routines.h"
#include "common/form_dialog.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "common/recent_files.h"
#include "common/shell_routines.h"
#include "common/start_window.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/floor_dialogs.h"
#include "project/floor_layers.h"
#include "project/house_prop.h"
#include "project/project_datasets.h"
#include "project/project_files.h"
#include "project/schema_upgrade.h"
#include "project/services.h"
#include "styles/symbol_upgrade.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>

namespace project {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString SettingsFile()
{
    const QString& file = common::GlobalVar().Settings.SettingsFile;
    return file.isEmpty() ? QString::fromUtf8(common::kSettingsFileName) : file;
}

QString ProjectFilter()
{
    return U("Файлы проекта (*.sdb)");
}

// The hourglass for as long as a step runs.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void LetMessagesRun()
{
    QCoreApplication::processEvents();
}

// A typed name without the project extension gets it.
QString WithProjectExtension(const QString& path)
{
    if (path.isEmpty() || common::FileExtLower(path) == QLatin1String(".sdb"))
        return path;
    return path + QStringLiteral(".sdb");
}

const char* const kFloorDatasetKinds[] = {"main_", "room_", "object_", "x_", "cosmetic_"};

} // namespace

QString SaveQuestionText()
{
    // The first letter is the Latin capital C, as the program has always asked.
    return QStringLiteral("C") + U("охранить текущий проект?");
}

QString ProjectCaption(const QString& projectFileName)
{
    return common::MainCaption() + U(" (Проект: ") + projectFileName + QLatin1Char(')');
}

QString CacheSizeCaption(qint64 bytes, bool limitReached)
{
    const double megabytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
    return U("Текущий размер кэша: ") + (limitReached ? U(" более ") : QString()) +
           QString::number(megabytes, 'f', 2) + QStringLiteral(" mb");
}

ProjectController::ProjectController(Editor& editor) : editor_(editor)
{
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
    QStyle* style = editor_.MainWindow() ? editor_.MainWindow()->style() : QApplication::style();
    const auto add = [&](const char* name, const char* caption, QStyle::StandardPixmap icon,
                         std::function<void()> command, QKeySequence shortcut = {}) {
        ActionSpec spec;
        spec.name = QLatin1String(name);
        spec.caption = U(caption);
        spec.shortcut = shortcut;
        if (icon != QStyle::SP_CustomBase && style)
            spec.icon = style->standardIcon(icon);
        actions.Add(spec, std::move(command));
    };
    add("ACT_FILE_NEW", "Новый проект", QStyle::SP_FileIcon, [this] { ACT_FILE_NEWExecute(); });
    add(
        "ACT_FILE_OPEN", "Открыть проект", QStyle::SP_DialogOpenButton,
        [this] { ACT_FILE_OPENExecute(true); }, QKeySequence(QStringLiteral("Ctrl+O")));
    add("ACT_FILE_SAVE", "Сохранить проект", QStyle::SP_DialogSaveButton,
        [this] { ACT_FILE_SAVEExecute(); });
    add("ACT_FILE_SAVEAS", "Сохранить как", QStyle::SP_CustomBase,
        [this] { ACT_FILE_SAVEASExecute(); });
    add("ACT_HOUSE", "Внести данные про объект", QStyle::SP_FileDialogDetailedView,
        [this] { ACT_HOUSEExecute(); });

    add("ACT_FLOOR_ADD", "Добавить этаж", QStyle::SP_FileDialogNewFolder,
        [this] { ACT_FLOOR_ADDExecute(); });
    add("ACT_FLOOR_EDIT", "Управление этажами", QStyle::SP_FileDialogListView,
        [this] { ACT_FLOOR_EDITExecute(); });
    add("ACT_FLOOR_DEL", "Удалить текущий слой", QStyle::SP_TrashIcon, [this] {
        if (editor_.State().OrdinaryFloorCount != 0)
            DeleteCurrentFloor();
    });
    add("ACT_FLOOR_DUBLICATE", "Дублировать этаж", QStyle::SP_CustomBase,
        [this] { ACT_FLOOR_DUBLICATEExecute(); });
    for (const SpecialFloorInfo& s : SpecialFloors()) {
        const int number = s.number;
        add(s.addAction, s.addCaption, QStyle::SP_CustomBase,
            [this, number] { AddSpecialFloor(number); });
    }

    ActionSpec size;
    size.name = QStringLiteral("ACT_CASHE_SIZE");
    size.caption = CacheSizeCaption(0, false);
    actions.Add(size, [] {});
    add("ACT_CASHE_CLEAR_ALL", "Очистить весь кэш программы", QStyle::SP_CustomBase,
        [this] { ACT_CASHE_CLEAR_ALLExecute(); });
    add("ACT_CASHE_OPEN", "Открыть папку кэша", QStyle::SP_DirOpenIcon,
        [this] { ACT_CASHE_OPENExecute(); });
    if (QMenu* cashe = actions.Menu(QStringLiteral("MENU_CASHE")))
        connect(cashe, &QMenu::aboutToShow, this, &ProjectController::MENU_CASHEClick);

    const auto place = [&](const char* menu, std::initializer_list<const char*> names) {
        for (const char* n : names)
            actions.PlaceInMenu(QLatin1String(menu), QLatin1String(n));
    };
    place("MENU_FILE",
          {"ACT_FILE_NEW", "ACT_FILE_OPEN", "ACT_FILE_SAVE", "ACT_FILE_SAVEAS", "-", "ACT_HOUSE"});
    place("MENU_LAYERS", {"ACT_FLOOR_ADD", "ACT_FLOOR_EDIT", "ACT_FLOOR_DEL", "ACT_FLOOR_DUBLICATE",
                          "-", "ACT_ABRIS_ADD", "ACT_ARCHI_ADD", "ACT_SVODNIY_ADD"});
    for (const char* n : {"ACT_FILE_NEW", "ACT_FILE_OPEN", "ACT_FILE_SAVE"})
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), QLatin1String(n));
    for (const char* n : {"ACT_FLOOR_ADD", "ACT_FLOOR_DEL"})
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_FLOOR"), QLatin1String(n));
}

bool ProjectController::OptionChecked(const char* action) const
{
    const QAction* a = editor_.Actions().Action(QLatin1String(action));
    return a && a->isChecked();
}

void ProjectController::SetActionChecked(const char* action, bool checked)
{
    if (QAction* a = editor_.Actions().Action(QLatin1String(action)))
        a->setChecked(checked);
}

void ProjectController::SetActionEnabled(const char* action, bool enabled)
{
    if (QAction* a = editor_.Actions().Action(QLatin1String(action)))
        a->setEnabled(enabled);
}

void ProjectController::RunAction(const char* action)
{
    editor_.Actions().Execute(QLatin1String(action));
}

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
    engine::Workspace* ws = editor_.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return nullptr;
    return ws->Datasources().Item(QLatin1String(kProjectAlias));
}

bool ProjectController::ProjectOpen() const
{
    return Kvz() != nullptr;
}

QByteArray ProjectController::DatFingerprint() const
{
    QFile f(editor_.State().DatFilePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

bool ProjectController::ProjectModified() const
{
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return false;
    return kvz->Modified() || DatFingerprint() != savedDat_;
}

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
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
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
    ClearMapLayers();
    if (engine::Workspace* ws = editor_.Workspace())
        ws->Datasources().CloseAll();
    editor_.RefreshWorkspaceViews();
    state.OrdinaryFloorCount = 0;
    if (QComboBox* combo = editor_.ComboFloor()) {
        const QSignalBlocker block(combo);
        combo->clear();
    }
    state.FloorList.clear();
    LetMessagesRun();
    RunAction("ACT_FILE_HISTORYCLOSE");
    state.UnderlayAlias = QStringLiteral("img");
}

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
                                  QLatin1Char('\r') + engine::EngineError().Description();
            return false;
        }
        for (int i = kvz->Datasets().Count(); i >= 1; --i) {
            const engine::DatasetPtr d = kvz->Datasets().Item(i);
            const QString name = d ? d->Name() : QString::number(i);
            if (!d || !kvz->DeleteDataset(name)) {
                common::LastError() = U("Ошибка удаления набора данных: ") + name +
                                      QLatin1Char('\r') + engine::EngineError().Description();
                return false;
            }
        }
    } else {
        kvz = ws->CreateDataSource(path, alias, kProjectSourceType);
        if (!kvz) {
            common::LastError() = U("Не удалось создать рабочий набор: ") + path +
                                  QLatin1Char('\r') + engine::EngineError().Description();
            return false;
        }
    }
    AddFloor(U("А"), QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("0"), QString());
    AddFloor(QString(), QString(), QString(), U("межевой план"), QString(), QStringLiteral("0"),
             QString());
    kvz->Operation44();
    kvz->Operation43();
    common::LastError().clear();
    return true;
}

void ProjectController::StartNewSession()
{
    common::TSettings& settings = common::GlobalVar().Settings;
    const QString cache = common::CacheDir();
    QDir().mkpath(cache);
    if (!settings.SessionDir.isEmpty() && !OptionChecked("ACT_CASHE_NO_DELETE_ONEXIT"))
        common::DeleteFolderTree(settings.SessionDir);
    settings.SessionDir = MakeTimeFolder(cache, QString());
}

void ProjectController::NewProject()
{
    MainState& state = editor_.State();
    BusyGuard busy(state);
    LetMessagesRun();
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
    state.DatFilePath = QDir(session).filePath(QStringLiteral("kvz.dat"));
    state.WorkFilePath = QDir(session).filePath(QStringLiteral("kvz.sdb"));
    if (!CreateOrResetWorkspaceDatasource(state.WorkFilePath)) {
        ShowPlainError(U("Ошибка подготовки рабочего набора:\r") + common::LastError());
        LetMessagesRun();
        return;
    }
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

void ProjectController::OpenProject(const QString& fileName)
{
    MainState& state = editor_.State();
    {
        QString message;
        if (RecoverInterruptedSave(fileName, &message) != Recovery::None && !message.isEmpty())
            common::ShowWarning(message);
    }
    StartNewSession();
    const QString session = common::GlobalVar().Settings.SessionDir;
    if (session.isEmpty()) {
        state.ProjectFileName.clear();
        ShowPlainError(U("Ошибка с сообщением : ") + U("Не удалось создать рабочую папку в ") +
                       common::CacheDir());
        return;
    }

    // 2. The working copy.
    state.ProjectFileName = fileName;
    state.WorkFilePath = CopyProjectIn(fileName, session);
    if (state.WorkFilePath.isEmpty()) {
        ShowPlainError(U("Ошибка с сообщением : ") + common::LastError());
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
        if (!kvz && !engine::EngineError().Description().isEmpty())
            text += QLatin1Char('\r') + engine::EngineError().Description();
        ShowPlainError(text);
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
    SetActionChecked("ACT_SETT_LOCK_SYMBOL", false);
    UpdateUnderlayActions(true);
}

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
    if (state.HistoryOpen && IsSameFile(target, state.HistoryFileName)) {
        common::LastError() =
            U("Файл проекта:") + state.HistoryFileName + U(" уже открыт в качестве истории");
        return false;
    }
    const QString session = common::GlobalVar().Settings.SessionDir;
    if (!session.isEmpty())
        ws->SaveWorkspace(QDir(session).filePath(QStringLiteral("ws")), 0);
    QString backup;
    if (!OptionChecked("ACT_CASHE_NO_COPIES") && QFileInfo::exists(target) && !session.isEmpty()) {
        backup = MakeTimeFolder(session, U(" копия"));
        if (backup.isEmpty()) {
            common::LastError() =
                U("Не удалось создать папку для копии прежнего проекта в ") + session;
            return false;
        }
    }
    if (!SaveProjectFiles(*ws, *kvz, state.DatFilePath, target, backup)) {
        if (!backup.isEmpty() && QDir(backup).isEmpty())
            QDir().rmdir(backup);
        return false;
    }
    MarkSaved();
    return true;
}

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
    state.ProjectFileName.clear();
    {
        WaitCursor wait;
        CloseProject();
        editor_.services().Project().ResetTool();
        RunAction("ACT_TOOL_SELECT");
        NewProject();
    }
    UpdateCaption();
    editor_.services().Project().MakeLayerEditable();
}

void ProjectController::ACT_FILE_OPENExecute(bool withDialog)
{
    MainState& state = editor_.State();
    if (state.Busy)
        return;
    if (!withDialog) {
        QString message;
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
        RunAction("ACT_TOOL_SELECT");
        try {
            OpenProject(file);
        } catch (...) {
            // A failure inside leaves whatever project it reached; the command goes on.
        }
    }
    if (!state.ProjectFileName.isEmpty())
        AddRecentFile(state.ProjectFileName);
    UpdateCaption();
    editor_.services().Project().MakeLayerEditable();
}

void ProjectController::ACT_FILE_SAVEExecute()
{
    MainState& state = editor_.State();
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
    state.ProjectFileName = file;
    state.LastProjectPath = file;
    AddRecentFile(file);
    UpdateCaption();
}

void ProjectController::ACT_FILE_LAST_OPENExecute(const QString& path)
{
    editor_.State().LastProjectPath = path;
    ACT_FILE_OPENExecute(false);
}

// ---------------------------------------------------------------------------------------------
// Start, shell and close

void ProjectController::TimerStartTimer()
{
    common::TFormProposeOpen window(SettingsFile(), editor_.MainWindow());
    window.SetReloadRecentFiles([this] { LoadRecentFiles(); });
    window.SetManualOpener([this] { RunAction("ACT_MANUAL"); });
    if (RunDialog(window) != QDialog::Accepted) {
        // The program ends at once, before any project exists.
        QCoreApplication::exit(0);
        return;
    }
    const QString path = window.ChosenPath();
    window.hide();
    if (!path.isEmpty()) {
        editor_.State().LastProjectPath = path;
        ACT_FILE_OPENExecute(false);
    } else {
        ACT_FILE_NEWExecute();
    }
}

void ProjectController::OpenProjectFromShell(const QString& path, bool fallBackToNew)
{
    editor_.State().LastProjectPath = path;
    ACT_FILE_OPENExecute(false);
    if (fallBackToNew && !ProjectOpen())
        ACT_FILE_NEWExecute();
}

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
        if (!QFileInfo::exists(f.path))
            item->setIcon(style->standardIcon(QStyle::SP_MessageBoxWarning));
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
// Floors

QString ProjectController::FloorSuffix(const QString& caption)
{
    const MainState& state = editor_.State();
    if (caption.isEmpty())
        return QString::number(state.CurFloorNum);
    if (const QComboBox* combo = editor_.ComboFloor()) {
        const int i = combo->findText(caption, Qt::MatchExactly);
        if (i >= 0 && combo->itemData(i).isValid())
            return QString::number(combo->itemData(i).toInt());
    }
    return FloorNumberOfCaption(state.FloorList, caption);
}

QString ProjectController::HistFloorSuffix(const QString& caption)
{
    const MainState& state = editor_.State();
    QString text = caption;
    if (text.isEmpty()) {
        const QComboBox* combo = editor_.ComboFloorHist();
        if (!combo || combo->currentIndex() < 0)
            return {};
        if (combo->currentData().isValid())
            return QString::number(combo->currentData().toInt());
        text = combo->currentText();
    }
    return FloorNumberOfCaption(state.FloorListHist, text);
}

QString ProjectController::FloorLettersList()
{
    return project::FloorLettersList(editor_.State().FloorList);
}

void ProjectController::AddFloor(const QString& litera, const QString& etazhei,
                                 const QString& postroen, const QString& etazh,
                                 const QString& kvartira, const QString& tip,
                                 const QString& buildName)
{
    common::LastError().clear();
    MainState& state = editor_.State();
    engine::Workspace* ws = editor_.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return;
    const SpecialFloorInfo* special = SpecialFloorByCaption(etazh);
    const int number = special ? special->number : NextFreeFloorIndex(state.FloorList);
    if (number < 0) {
        common::LastError() = U("Нельзя добавить этаж: заняты все номера слоев от 0 до 96.");
        return;
    }
    if (FindFloor(state.FloorList, number)) {
        common::LastError() = special ? U(special->existsText)
                                      : U("Слой с номером %1 уже есть в проекте.").arg(number);
        return;
    }
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz) {
        common::LastError() = U("Нет источника проекта!");
        return;
    }
    const FLOORREC floor =
        MakeFloorRecord(litera, etazhei, postroen, etazh, kvartira, tip, buildName, number);
    if (!special) {
        if (const QString refusal = CheckNewFloor(state.FloorList, floor); !refusal.isEmpty()) {
            common::LastError() = refusal;
            return;
        }
    }
    WaitCursor wait;
    if (!CreateFloorDatasets(*kvz, number))
        return;
    if (!WriteFloorSection(state.DatFilePath, floor)) {
        common::LastError() = U("Не удалось записать описание слоя в файл ") + state.DatFilePath;
        return;
    }
    state.FloorList.push_back(floor);
    state.OrdinaryFloorCount = CountOrdinaryFloors(state.FloorList);
    if (QComboBox* combo = editor_.ComboFloor()) {
        const QSignalBlocker block(combo);
        if (special) {
            QStringList captions;
            for (int i = 0; i < combo->count(); ++i)
                captions << combo->itemText(i);
            combo->insertItem(SpecialInsertPosition(captions, number), FloorCaption(floor), number);
        } else {
            combo->addItem(FloorCaption(floor), number);
        }
        if (combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    editor_.RefreshWorkspaceViews();
}

void ProjectController::AddSpecialFloor(int number)
{
    const SpecialFloorInfo* special = SpecialFloorByNumber(number);
    if (!special)
        return;
    for (const FLOORREC& f : editor_.State().FloorList)
        if (f.Etazh == U(special->caption)) {
            ShowPlainError(U(special->existsText));
            return;
        }
    AddFloor(QString(), QString(), QString(), U(special->caption), QString(), QStringLiteral("0"),
             QString());
    if (!common::LastError().isEmpty())
        common::ShowError(QString(), common::LastError());
}

void ProjectController::RebuildComboFloor(int selectNumber)
{
    MainState& state = editor_.State();
    state.OrdinaryFloorCount = CountOrdinaryFloors(state.FloorList);
    QComboBox* combo = editor_.ComboFloor();
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const FLOORREC* f : ChooserOrder(state.FloorList))
        combo->addItem(FloorCaption(*f), f->IndexSloya.toInt());
    const int at = combo->findData(selectNumber);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void ProjectController::DeleteCurrentFloor()
{
    MainState& state = editor_.State();
    const engine::DataSourcePtr kvz = Kvz();
    QComboBox* combo = editor_.ComboFloor();
    if (!kvz || !combo)
        return;
    const QString caption = combo->currentText();
    const int number = state.CurFloorNum;
    if (!IsSpecialCaption(caption) && state.OrdinaryFloorCount == 1) {
        ShowPlainError(U("Вы не можете удалить единственный этаж."));
        return;
    }
    if (number == 1) {
        ShowPlainError(U("Вы не можете удалить базовый слой."));
        return;
    }
    if (common::AskConfirm(U("Удалить слой \"") + caption + U("\"?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    ClearMapLayers();

    // The datasets first: a floor whose datasets survive keeps its description.
    QStringList failed;
    for (const char* kind :
         {"x_", "object_", "room_", "main_", "cosmetic_", "material_", "blago_"}) {
        const QString name = QLatin1String(kind) + QString::number(number);
        if (kvz->Datasets().Item(name) && !kvz->DeleteDataset(name))
            failed << name + QStringLiteral(": ") + engine::EngineError().Description();
    }
    for (auto it = state.FloorList.begin(); it != state.FloorList.end(); ++it)
        if (it->IndexSloya == QString::number(number)) {
            state.FloorList.erase(it);
            break;
        }
    common::IniEraseSection(state.DatFilePath, FloorSectionName(number));
    editor_.RefreshWorkspaceViews();

    int position = combo->currentIndex();
    {
        const QSignalBlocker block(combo);
        combo->removeItem(position);
        if (position >= combo->count())
            position = combo->count() - 1;
        combo->setCurrentIndex(position);
    }
    state.OrdinaryFloorCount = CountOrdinaryFloors(state.FloorList);
    ComboFloorChange();
    if (!failed.isEmpty())
        common::ShowError(QString(),
                          U("Не удалось удалить наборы данных слоя:\r") + failed.join('\r'));
}

void ProjectController::ACT_FLOOR_DUBLICATEExecute()
{
    QComboBox* combo = editor_.ComboFloor();
    if (!combo || !ProjectOpen())
        return;
    if (combo->count() == 1) {
        ShowPlainError(U("У вас создан только один этаж. Добавьте еще один, куда дублировать."));
        return;
    }
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(U("Дублировать слой"));
    dialog.AddField(common::fkCombo, U("Текущий слой дублировать в"), QStringLiteral("B0"),
                    QString(), true, true, 200);
    std::vector<int> numbers;
    for (int i = 0; i < combo->count(); ++i) {
        if (i == combo->currentIndex())
            continue;
        dialog.AddComboItem(QStringLiteral("B0"), combo->itemText(i));
        numbers.push_back(combo->itemData(i).toInt());
    }
    dialog.AddField(common::fkCaption, U("Внимание! Удалятся все данные на выбранном слое"),
                    QStringLiteral("B1"), QString(), false, true, 350);
    dialog.ArrangeFields();
    if (dialog.ShowModal() != common::mrOk)
        return;
    const int index = dialog.GetFieldIndex(QStringLiteral("B0"));
    int target = -1;
    if (index >= 0 && index < static_cast<int>(numbers.size())) {
        target = numbers[static_cast<std::size_t>(index)];
    } else {
        const QString number = FloorNumberOfCaption(editor_.State().FloorList,
                                                    dialog.GetFieldText(QStringLiteral("B0")));
        target = number.isEmpty() ? -1 : number.toInt();
    }
    const int source = editor_.State().CurFloorNum;
    if (target < 0 || target == source) {
        common::ShowError(QString(), U("Слой \"") + dialog.GetFieldText(QStringLiteral("B0")) +
                                         U("\" не найден: копирование не выполнено."));
        return;
    }
    bool ok = false;
    {
        WaitCursor wait;
        ok = DuplicateFloor(source, target);
    }
    if (ok)
        common::ShowInfo(U("Копирование слоя завершено."));
    else
        common::ShowError(QString(), U("Копирование слоя не выполнено:\r") + common::LastError());
}

bool ProjectController::DuplicateFloor(int source, int target)
{
    common::LastError().clear();
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz) {
        common::LastError() = U("Нет источника проекта!");
        return false;
    }
    // One step: the map's history when it edits this project, a transaction otherwise; a
    // failure leaves the target floor as it was.
    engine::MapControl* map = editor_.QuonMap();
    engine::EditHistory* history = map ? map->EditHistory() : nullptr;
    std::unique_ptr<engine::BatchGuard> step;
    std::unique_ptr<engine::WriteTransaction> group;
    if (history && history->DataSource() == kvz)
        step = std::make_unique<engine::BatchGuard>(*history, engine::kStepPlain,
                                                    U("Дублировать этаж"));
    else
        group = std::make_unique<engine::WriteTransaction>(*kvz);
    if ((step && !step->Ok()) || (group && !group->Ok())) {
        common::LastError() = engine::EngineError().Description();
        return false;
    }
    for (const char* kind : kFloorDatasetKinds) {
        const engine::DatasetPtr from =
            kvz->Datasets().Item(QLatin1String(kind) + QString::number(source));
        const engine::DatasetPtr to =
            kvz->Datasets().Item(QLatin1String(kind) + QString::number(target));
        if (!to)
            continue;
        engine::RecordsetPtr records;
        if (from) {
            records = from->Query(QString());
            if (!records) {
                common::LastError() =
                    from->Name() + QLatin1Char('\r') + engine::EngineError().Description();
                return false;
            }
        }
        if (!to->DeleteAllRecords() || (records && !to->AppendFrom(*records, false))) {
            common::LastError() =
                to->Name() + QLatin1Char('\r') + engine::EngineError().Description();
            return false;
        }
        if (records && to->RecordCount() != records->RecordCount()) {
            common::LastError() = to->Name() + U(": скопированы не все записи");
            return false;
        }
    }
    if (step ? !step->End() : !group->Commit()) {
        common::LastError() = engine::EngineError().Description();
        return false;
    }
    RefreshMap();
    return true;
}

TFormFloorAdd& ProjectController::FloorAddDialog()
{
    if (!floorAdd_)
        floorAdd_ = std::make_unique<TFormFloorAdd>(editor_.MainWindow());
    return *floorAdd_;
}

void ProjectController::ACT_FLOOR_ADDExecute()
{
    if (!ProjectOpen())
        return;
    TFormFloorAdd& dialog = FloorAddDialog();
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    AddFloor(dialog.ELitera()->text(), dialog.EEtazhei()->text(), dialog.EPostroen()->text(),
             dialog.Etazh(), dialog.EKvartira()->text(), QStringLiteral("0"), QString());
    if (!common::LastError().isEmpty())
        common::ShowError(QString(), common::LastError());
}

void ProjectController::ACT_FLOOR_EDITExecute()
{
    MainState& state = editor_.State();
    if (!ProjectOpen())
        return;
    TFormFloorOption dialog(editor_.MainWindow());
    dialog.LoadFloors(state.FloorList);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    const std::vector<FLOORREC> floors = RebuildFloorList(state.FloorList, dialog.Rows());
    for (const FLOORREC& f : state.FloorList)
        common::IniEraseSection(state.DatFilePath, FloorSectionName(f.IndexSloya.toInt()));
    bool written = true;
    for (const FLOORREC& f : floors)
        written = WriteFloorSection(state.DatFilePath, f) && written;
    state.FloorList = floors;
    RebuildComboFloor(state.CurFloorNum);
    editor_.services().Rooms().LoadFloorRoomDefaults();
    if (!written)
        common::ShowError(QString(),
                          U("Не удалось записать описание слоев в файл ") + state.DatFilePath);
}

void ProjectController::ACT_HOUSEExecute()
{
    if (!ProjectOpen())
        return;
    TFormHouseProp dialog(SettingsFile(), editor_.MainWindow());
    dialog.LoadHouseProp(editor_.State().DatFilePath);
    RunDialog(dialog);
}

// ---------------------------------------------------------------------------------------------
// Floor layers

void ProjectController::SetFloorState(int floor)
{
    MainState& state = editor_.State();
    state.CurFloorNum = floor;
    state.IsSpecialFloor = IsSpecialFloorNumber(floor);
    state.FloorScaleFix = FloorScaleFixOf(state.DatFilePath, floor);
    state.FloorSpecColor = FloorSpecColorOf(state.DatFilePath, floor);
    SetActionChecked("ACT_FLOOR_SPECCOLOR", state.FloorSpecColor != QLatin1String("clBlack"));
    SetActionEnabled("ACT_FLOOR_SPECCOLOR", !state.IsSpecialFloor);
}

void ProjectController::ApplyPlan(const std::vector<LayerSpec>& plan)
{
    engine::MapControl* map = editor_.QuonMap();
    const engine::DataSourcePtr kvz = Kvz();
    if (!map || !kvz)
        return;
    const styles::StyleSet& set = editor_.State().StyleSet;
    for (const LayerSpec& spec : plan) {
        const engine::DatasetPtr dataset = kvz->Datasets().Item(spec.dataset);
        if (!dataset)
            continue;
        engine::Layer* layer = map->Layers().Add(dataset, spec.onTop);
        if (!layer)
            continue;
        layer->SetVisible(spec.visible);
        layer->SetOption5(spec.option5);
        layer->SetOption6(spec.option6);
        if (spec.style != LayerStyleKind::None)
            layer->SetStyle(
                LayerDefaultStyle(spec.style, set.StyleRoomBorderLine, set.StyleSetkaLine));
    }
}

bool ProjectController::ShowFloorLayers(int floor)
{
    common::LastError().clear();
    ClearMapLayers();
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return false;
    QStringList names;
    for (int i = 1; i <= kvz->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = kvz->Datasets().Item(i))
            names << d->Name();
    ApplyPlan(FloorLayerPlan(names, floor));
    RefreshMap();
    SetFloorState(floor);
    return true;
}

void ProjectController::ShowGridLayers(bool visible)
{
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return;
    QStringList names;
    for (int i = 1; i <= kvz->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = kvz->Datasets().Item(i))
            names << d->Name();
    if (engine::MapControl* map = editor_.QuonMap()) {
        const engine::Style& setka = editor_.State().StyleSet.StyleSetkaLine;
        for (const LayerSpec& spec : GridLayerPlan(names, visible)) {
            engine::Layer* layer = map->Layers().Add(kvz->Datasets().Item(spec.dataset), false);
            if (!layer)
                continue;
            layer->SetVisible(spec.visible);
            layer->SetOption5(spec.option5);
            layer->SetOption6(spec.option6);
            ApplyGridSideStyle(layer->Style(), spec.dataset, setka);
        }
        map->Refresh();
    }
    for (const char* a :
         {"ACT_CELL_SHOW_UP", "ACT_CELL_SHOW_DOWN", "ACT_CELL_SHOW_LEFT", "ACT_CELL_SHOW_RIGHT"})
        SetActionChecked(a, true);
}

void ProjectController::SyncGridActions()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map || !map->Layers().Item(QStringLiteral("grid_top@kvz")))
        return;
    const auto sync = [&](const char* action, const char* layer) {
        if (const engine::Layer* l = map->Layers().Item(QLatin1String(layer)))
            SetActionChecked(action, l->Visible());
    };
    sync("ACT_CELL_SHOW_UP", "grid_top@kvz");
    sync("ACT_CELL_SHOW_LEFT", "grid_left@kvz");
    sync("ACT_CELL_SHOW_DOWN", "grid_bottom@kvz");
    sync("ACT_CELL_SHOW_RIGHT", "grid_right@kvz");
}

void ProjectController::UpdateUnderlayActions(bool resetChecks)
{
    if (resetChecks)
        for (const char* a :
             {"ACT_SETT_HIDE_WALL", "ACT_SETT_HIDE_ADDFILE", "ACT_SETT_OPAQUE_ADDFILE"})
            SetActionChecked(a, false);
    SetActionEnabled("ACT_SETT_HIDE_WALL", !editor_.State().IsSpecialFloor);
    engine::Workspace* ws = editor_.Workspace();
    const bool underlay = ws && ws->Datasources().Count() > 1;
    SetActionEnabled("ACT_SETT_HIDE_ADDFILE", underlay);
    SetActionEnabled("ACT_SETT_OPAQUE_ADDFILE", underlay);
}

void ProjectController::UpgradeShownSymbols()
{
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return;
    if (const engine::DatasetPtr d = kvz->Datasets().Item(
            FloorDatasetName(QStringLiteral("object"), editor_.State().CurFloorNum)))
        if (styles::UpgradeSymbolCodesInDataset(*d) > 0)
            RefreshMap();
}

void ProjectController::ComboFloorChange()
{
    QComboBox* combo = editor_.ComboFloor();
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz || !combo || combo->currentIndex() < 0)
        return;
    const QVariant data = combo->currentData();
    if (!data.isValid())
        return;
    const int floor = data.toInt();
    SetFloorState(floor);
    ClearMapLayers();

    QStringList names;
    for (int i = 1; i <= kvz->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = kvz->Datasets().Item(i))
            names << d->Name();
    const QAction* showPoints = editor_.Actions().Action(QStringLiteral("ACT_OPPTS_SHOW"));
    ApplyPlan(FloorSwitchPlan(names, floor, !showPoints || showPoints->isChecked()));
    // The underlay stays under the floor.
    engine::Workspace* ws = editor_.Workspace();
    engine::MapControl* map = editor_.QuonMap();
    if (map && ws && ws->Datasources().Count() > 1)
        if (const engine::DataSourcePtr underlay =
                ws->Datasources().Item(editor_.State().UnderlayAlias))
            if (engine::Layer* layer = map->Layers().Add(
                    underlay->Datasets().Item(QStringLiteral("imgfile")), false)) {
                layer->SetOption5(true);
                layer->SetOption6(true);
            }
    ShowGridLayers(!editor_.State().IsSpecialFloor);
    RefreshMap();

    Services& services = editor_.services();
    services.Project().UpdateSelectionActions(true);
    services.Rooms().ShowObjectInfo(false, false);
    services.Rooms().ShowMaterialPanel(false);
    services.Styles().ShowPropertyPanel(false, false);
    services.Project().UpdateUndoRedoActions();
    SetActionChecked("ACT_SETT_LOCK_SYMBOL", false);
    UpdateUnderlayActions(true);
    services.Project().ZoomToFloorExtent();
    services.Walls().ApplyWallThematic(false, QStringLiteral("-1"));
    UpgradeShownSymbols();
    RunAction("ACT_TOOL_SELECT");
    services.Rooms().RefreshStructureList(false);
    services.Project().MakeLayerEditable();
    services.Rooms().LoadFloorRoomDefaults();
}

// ---------------------------------------------------------------------------------------------
// Cache

void ProjectController::MENU_CASHEClick()
{
    int files = 0;
    constexpr int kLimit = 10000;
    const qint64 bytes = common::FolderSize(common::CacheDir(), kLimit, files);
    if (QAction* a = editor_.Actions().Action(QStringLiteral("ACT_CASHE_SIZE")))
        a->setText(CacheSizeCaption(bytes, files >= kLimit));
}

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
    const QFileInfoList entries = QDir(cache).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // The working folder of the open project stays (a link to it is only a link).
        if (!session.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(session))
            continue;
        bool removed = false;
        if (entry.isSymLink()) {
            removed = QFile::remove(path);
        } else if (entry.isDir()) {
            removed = common::DeleteFolderTree(path);
        } else {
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
    QDir().mkpath(cache);
    common::ShellOpen(editor_.MainWindow(), cache);
}

} // namespace project
