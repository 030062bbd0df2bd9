// The history project on the second map.

#include "project/history_project.h"

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/floor_layers.h"
#include "project/floors.h"
#include "project/main_state.h"
#include "project/map_view.h"
#include "project/map_view_controller.h"
#include "project/project_datasets.h"
#include "project/project_files.h"
#include "project/services.h"
#include "styles/program_codes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>

namespace project {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Null when there is no workspace as well as when nothing is open under the history alias, so
// callers can use it as the test for an open history source.
engine::DataSourcePtr HistorySource(Editor& editor)
{
    engine::Workspace* ws = editor.Workspace();
    return ws ? ws->Datasources().Item(QLatin1String(kHistoryAlias)) : nullptr;
}

// The .dat of the same base name beside the project file.
QString DatBeside(const QString& sdb)
{
    // completeBaseName drops only the last extension: "plan.v2.sdb" leads to "plan.v2.dat", where
    // baseName would have given "plan.dat".
    const QFileInfo info(sdb);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat"));
}

// Qt keeps override cursors on a stack, so each set needs its own restore. Doing that in the
// destructor covers the early returns of OpenHistory as well.
struct CursorGuard {
    CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The file dialog sits behind a callable, so the way a file is picked can be replaced without
// touching the open command. The dialog starts from the last project path.
HistoryProject::HistoryProject(Editor& editor, QObject* parent) : QObject(parent), editor_(editor)
{
    ChooseFile = [this] {
        return common::AskOpenFileName(editor_.MainWindow(), U("Открыть историю"),
                                       U("Файлы проекта (*.sdb)"), editor_.State().LastProjectPath);
    };
}

HistoryProject::~HistoryProject() = default;

// Creates the history commands in their state for no open history: closing, hiding and object
// information start disabled. OpenHistory, CloseHistory and HistMouseUp switch them afterwards, so
// a command added here that depends on an open history must be switched there too.
void HistoryProject::CreateActions()
{
    ActionRegistry& actions = editor_.Actions();
    const auto add = [&](ActionName name, const char* caption, std::function<void()> run,
                         bool enabled, bool checkable = false) {
        // Add can yield null, in which case there is no action to enable or disable.
        if (QAction* a = actions.Add({.name = name, .caption = U(caption), .checkable = checkable},
                                     std::move(run)))
            a->setEnabled(enabled);
    };
    add(
        ACT_FILE_HISTORYOPEN, "Открыть историю", [this] { ACT_FILE_HISTORYOPENExecute(); }, true);
    add(
        ACT_FILE_HISTORYCLOSE, "Закрыть историю", [this] { CloseHistory(); }, false);
    // Unlike the menu's close command this one stays enabled all the time, so CloseHistory has to
    // cope with being called when no history is open.
    add(
        ACT_FILE_HISTORYCLOSE2, "Закрыть окно истории", [this] { CloseHistory(); }, true);
    add(
        ACT_FILE_HISTORY_SHOWHIDE, "Скрыть историю", [this] { ACT_FILE_HISTORY_SHOWHIDEExecute(); },
        false);
    add(
        ACT_ENTIREHIST, "Показать карту полностью",
        [this] { editor_.services().Project().ZoomToHistoryExtent(); }, true);
    add(
        ACT_REFRESHHIST, "Обновить карту",
        [this] {
            if (engine::MapControl* map = editor_.QuonMapHist())
                map->Refresh();
        },
        true);
    add(
        ACT_GEO_EDITHIST, "Информация об объекте",
        [this] {
            engine::MapControl* map = editor_.QuonMapHist();
            // The command needs exactly one object. The count is checked again on the recordset,
            // which is then moved to its first record before the geometry is read.
            if (!map || map->Selection().Count() != 1)
                return;
            const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
            if (!rs || rs->RecordCount() != 1)
                return;
            rs->MoveFirst();
            if (const engine::GeometryPtr g = rs->GetGeometry())
                editor_.services().Constructions().LoadGeometry(*g, false);
        },
        false);
    add(
        ACT_TOOL_ZOOM_STANDARTHIST, "Задать масштаб",
        [this] {
            ProjectServices& p = editor_.services().Project();
            // The same pair of scales that floor records get by default: 1:500 for a special
            // floor, 1:100 otherwise.
            p.SetHistMapScale(editor_.State().IsSpecialFloor ? 500 : 100);
        },
        true);
    add(
        ACT_EXPLHIST_CREATE, "Структура объектов", [this] { ACT_EXPLHIST_CREATEExecute(); }, true,
        true);
    const struct {
        int scale;
        ActionName name;
    } scales[] = {{50, POPUP_ZOOMTO_50_HIST},     {100, POPUP_ZOOMTO_100_HIST},
                  {200, POPUP_ZOOMTO_200_HIST},   {500, POPUP_ZOOMTO_500_HIST},
                  {1000, POPUP_ZOOMTO_1000_HIST}, {2000, POPUP_ZOOMTO_2000_HIST},
                  {5000, POPUP_ZOOMTO_5000_HIST}};
    for (const auto& [scale, name] : scales) {
        // scale is captured by value because the table is local to this function and is gone by
        // the time the command runs.
        actions.Add({.name = name, .caption = QStringLiteral("1:%1").arg(scale)}, [this, scale] {
            editor_.services().Project().SetHistMapScale(scale);
            if (engine::MapControl* map = editor_.QuonMapHist())
                map->Refresh();
        });
    }
    // Only these three go into the file menu here; the second close command is not among them.
    for (ActionName name : {ACT_FILE_HISTORYOPEN, ACT_FILE_HISTORYCLOSE, ACT_FILE_HISTORY_SHOWHIDE})
        actions.PlaceInMenu(QStringLiteral("MENU_FILE"), name);
}

// Connects the history map and its floor combo to the handlers below. Either widget may be
// missing, and each is then skipped on its own.
void HistoryProject::BindMap()
{
    engine::MapControl* map = editor_.QuonMapHist();
    if (map) {
        using M = engine::MapControl;
        connect(map, &M::OnActionChanged, this, [this](int) { HistActionChanged(); });
        connect(map, &M::OnMouseMove, this, &HistoryProject::HistMouseMove);
        connect(map, &M::OnMouseUp, this, [this](engine::MapMouseEvent&) { HistMouseUp(); });
        connect(map, &M::OnMouseDown, this, &HistoryProject::HistMouseDown);
    }
    // The flag keeps a repeated call from connecting the combo twice, which would make every floor
    // change rebuild the layers twice.
    if (QComboBox* combo = editor_.ComboFloorHist(); combo && !comboAttached_) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { ComboFloorHistChange(); });
        comboAttached_ = true;
    }
}

void HistoryProject::SetEnabled(ActionName action, bool enabled)
{
    editor_.Actions().SetEnabled(action, enabled);
}

void HistoryProject::ShowPanel(bool visible)
{
    if (!Panel)
        return;
    Panel->setVisible(visible);
    if (visible && Splitter) {
        // Half the map area, less the splitter's own width.
        const int total = Splitter->width();
        // For a width of 1000 the history panel gets 498 and the other side 502.
        const int half = total / 2 - 2;
        QList<int> sizes;
        for (int i = 0; i < Splitter->count(); ++i)
            sizes << (Splitter->widget(i) == Panel ? half : total - half);
        Splitter->setSizes(sizes);
    }
}

void HistoryProject::ACT_FILE_HISTORYOPENExecute()
{
    if (editor_.State().Busy)
        return;
    // An unset callable counts like a cancelled dialog: the path is empty and nothing happens.
    const QString file = ChooseFile ? ChooseFile() : QString();
    if (file.isEmpty())
        return;
    OpenHistory(file);
}

// Opens a second project as history, shows one of its floors and then switches the commands.
// HistoryOpen is set only after all checks have passed, so each refusal returns false with the
// flag still clear. While a history is open a further one is refused; CloseHistory has to run
// first.
bool HistoryProject::OpenHistory(const QString& file)
{
    MainState& state = editor_.State();
    engine::Workspace* ws = editor_.Workspace();
    engine::MapControl* map = editor_.QuonMapHist();
    if (!ws || !map || state.HistoryOpen)
        return false;
    // The same file under another spelling is the same project.
    if ((!state.ProjectFileName.isEmpty() && IsSameFile(file, state.ProjectFileName)) ||
        (!state.WorkFilePath.isEmpty() && IsSameFile(file, state.WorkFilePath))) {
        common::ShowMessage(U("Нельзя открывать один и тот же проект в качестве истории и в "
                              "качестве основного проекта"));
        return false;
    }
    CursorGuard cursor;
    // Read-only: the earlier survey is never written, not even by the symbol upgrade.
    const engine::DataSourcePtr hist =
        ws->OpenDataSource(file, QLatin1String(kHistoryAlias), kProjectSourceType, true);
    if (!hist) {
        common::ShowMessage(U("Файл не содержит проекта."));
        return false;
    }
    editor_.RefreshWorkspaceViews();
    // Any datasource of the right type opens, so the presence of main_1 decides whether it holds a
    // project. On refusal the source must be closed again, or it would stay under the history
    // alias and HistorySource would report it as open.
    if (!hist->Datasets().Item(QStringLiteral("main_1"))) {
        common::ShowMessage(U("Файл не содержит проекта."));
        ws->Datasources().Close(QLatin1String(kHistoryAlias));
        editor_.RefreshWorkspaceViews();
        return false;
    }
    // Filled before the combo, which is built from this list. Only the floors are kept; the other
    // findings of LoadFloorList are not used for a history.
    state.FloorListHist = LoadFloorList(hist.get(), DatBeside(file)).floors;

    int floor = 1;
    // The floor shown first is the number of the first main dataset in the source's order: with
    // main_3 before main_1 it is 3. The search stops at that dataset even if its suffix is no
    // number, and then floor 1 remains.
    for (int i = 1; i <= hist->Datasets().Count(); ++i) {
        const engine::DatasetPtr d = hist->Datasets().Item(i);
        if (d && d->Name().contains(QLatin1String("main"))) {
            bool ok = false;
            const int n = d->Name().section(QLatin1Char('_'), 1).toInt(&ok);
            if (ok)
                floor = n;
            break;
        }
    }
    // The order matters: the layers must exist before the extent, the wall thematic and the symbol
    // codes are applied to them, and the last refresh shows the result.
    FillComboFloorHist(floor);
    ShowHistoryFloorLayers(floor, true);
    map->Refresh();
    editor_.RefreshWorkspaceViews();
    editor_.services().Project().ZoomToHistoryExtent();
    editor_.services().Walls().ApplyWallThematic(true, QStringLiteral("-1"));
    editor_.services().Styles().UpgradeSymbolCodes(true);
    map->Refresh();

    ShowPanel(true);
    state.HistoryOpen = true;
    state.HistoryFileName = file;
    SetEnabled(ACT_FILE_HISTORYCLOSE, true);
    SetEnabled(ACT_FILE_HISTORY_SHOWHIDE, true);
    SetEnabled(ACT_FILE_HISTORYOPEN, false);
    SetEnabled(ACT_GEO_EDITHIST, false);
    SetEnabled(ACT_OBJ_COPYHIST, false);

    engine::Style selection;
    selection.Color = 255;
    selection.LineWidth = 1;
    selection.LineStyle = styles::kHistorySelectionLine;
    selection.FillColor = 255;
    selection.FillStyle = 4;
    selection.FillTransparent = true;
    map->Selection().SetStyle(selection);
    map->setFocus();
    return true;
}

// Each item carries its floor number as an int, which is what findData compares with selectNumber.
// Text and number are copied into the combo, so it keeps no pointer into FloorListHist.
void HistoryProject::FillComboFloorHist(int selectNumber)
{
    QComboBox* combo = editor_.ComboFloorHist();
    if (!combo)
        return;
    // clear, addItem and setCurrentIndex would otherwise emit currentIndexChanged and run
    // ComboFloorHistChange while the list is half built.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const FLOORREC* f : ChooserOrder(editor_.State().FloorListHist))
        combo->addItem(FloorCaption(*f), f->IndexSloya.toInt());
    // If no floor has the number, findData gives -1 and the combo shows no selection.
    combo->setCurrentIndex(combo->findData(selectNumber));
}

// Replaces all layers of the history map with those planned for one floor. HistoryFloorLayerPlan
// chooses them from the dataset names, so the names are collected first. Without a map or an open
// source the map is left as it is.
void HistoryProject::ShowHistoryFloorLayers(int floor, bool opened)
{
    engine::MapControl* map = editor_.QuonMapHist();
    const engine::DataSourcePtr hist = HistorySource(editor_);
    if (!map || !hist)
        return;
    // Old layers go first, otherwise those of the previous floor would stay under the new ones.
    map->Layers().RemoveAll();
    const styles::StyleSet& set = editor_.State().StyleSet;
    QStringList names;
    for (int i = 1; i <= hist->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = hist->Datasets().Item(i))
            names << d->Name();
    AddPlannedLayers(*map, *hist, HistoryFloorLayerPlan(names, floor, opened),
                     set.StyleRoomBorderLine, set.StyleSetkaLine);
    ApplySnapSetting(editor_, map);
    map->CurStyle().FillColor = 0xFFFFFF;
    map->Refresh();
}

// Runs when the user picks another history floor. The new layers lack the wall thematic and the
// symbol codes, so both are applied again after the rebuild, as in OpenHistory.
void HistoryProject::ComboFloorHistChange()
{
    if (!HistorySource(editor_))
        return;
    engine::MapControl* map = editor_.QuonMapHist();
    QComboBox* combo = editor_.ComboFloorHist();
    if (!map || !combo)
        return;
    bool ok = false;
    // The number comes from the displayed text, so the caption in the combo must be one that the
    // lookup knows. A text without a floor yields no number and leaves the map unchanged.
    const int floor = editor_.services().Project().HistFloorSuffix(combo->currentText()).toInt(&ok);
    if (!ok)
        return;
    ShowHistoryFloorLayers(floor, false);
    map->Refresh();
    editor_.services().Walls().ApplyWallThematic(true, QStringLiteral("-1"));
    editor_.services().Styles().UpgradeSymbolCodes(true);
    editor_.services().Project().ZoomToHistoryExtent();
    map->Refresh();
    map->setFocus();
}

// Undoes OpenHistory and returns the commands to their starting state. Each part is checked before
// use, so a call without an open history does no harm to the rest.
void HistoryProject::CloseHistory()
{
    MainState& state = editor_.State();
    {
        // The guard spans the teardown only. Its block ends before processEvents, so waiting
        // events are handled with the guard released.
        BusyGuard busy(state);
        if (QWidget* panel = StructurePanel())
            panel->hide();
        editor_.Actions().SetChecked(ACT_EXPLHIST_CREATE, false);
        // The selection and the layers are dropped before the datasource is closed, so the map
        // does not keep layers on datasets that are going away.
        if (engine::MapControl* map = editor_.QuonMapHist()) {
            map->Selection().Clear();
            map->Layers().Reset();
            map->Layers().RemoveAll();
            map->Refresh();
        }
        if (engine::Workspace* ws = editor_.Workspace();
            ws && ws->Datasources().Item(QLatin1String(kHistoryAlias)))
            ws->Datasources().Close(QLatin1String(kHistoryAlias));
        editor_.RefreshWorkspaceViews();
        ShowPanel(false);
        state.HistoryOpen = false;
        state.HistoryFileName.clear();
        SetEnabled(ACT_FILE_HISTORYCLOSE, false);
        SetEnabled(ACT_FILE_HISTORY_SHOWHIDE, false);
        SetEnabled(ACT_FILE_HISTORYOPEN, true);
        // The caption doubles as the shown or hidden state of the panel. It is reset here so that
        // the next history, which opens visible, starts with the matching text.
        if (QAction* a = editor_.Actions().Action(ACT_FILE_HISTORY_SHOWHIDE))
            a->setText(U("Скрыть историю"));
        state.FloorListHist.clear();
        if (QComboBox* combo = editor_.ComboFloorHist()) {
            const QSignalBlocker block(combo);
            combo->clear();
        }
    }
    QCoreApplication::processEvents();
}

// Looked up by object name on every call instead of being kept in a member, so it is null until
// the panel has been made and callers must check.
QWidget* HistoryProject::StructurePanel() const
{
    engine::MapControl* map = editor_.QuonMapHist();
    return map ? map->findChild<QWidget*>(QStringLiteral("PanelExplToolbarHist")) : nullptr;
}

void HistoryProject::ACT_EXPLHIST_CREATEExecute()
{
    QAction* a = editor_.Actions().Action(ACT_EXPLHIST_CREATE);
    if (!a)
        return;
    // Qt flips a checkable action before triggering it, so isChecked() is already the state the
    // user asked for.
    if (a->isChecked()) {
        // The refresh makes the panel on first use and fills the list of the history floor.
        editor_.services().Rooms().RefreshStructureList(true);
        if (QWidget* panel = StructurePanel()) {
            panel->show();
            panel->raise();
        }
    } else if (QWidget* panel = StructurePanel()) {
        panel->hide();
    }
}

// The action's text is the only record of whether the panel is shown: "Скрыть историю" means
// visible. The comparison must therefore use the same wording as CreateActions and CloseHistory.
// Hiding leaves the datasource and the layers open.
void HistoryProject::ACT_FILE_HISTORY_SHOWHIDEExecute()
{
    QAction* a = editor_.Actions().Action(ACT_FILE_HISTORY_SHOWHIDE);
    if (!a)
        return;
    if (a->text() != U("Скрыть историю")) {
        a->setText(U("Скрыть историю"));
        ShowPanel(true);
    } else {
        a->setText(U("Показать историю"));
        ShowPanel(false);
    }
}

void HistoryProject::HistActionChanged()
{
    // quietAction_ is set around the SetAction calls below, so a change signal they cause returns
    // here at once instead of running the switch again.
    if (editor_.State().Busy || quietAction_)
        return;
    engine::MapControl* hist = editor_.QuonMapHist();
    if (!hist || hist->Action() != engine::kActionSelect)
        return;
    // The engine's own selection becomes the program's on both maps.
    quietAction_ = true;
    hist->SetAction(engine::kActionProgramSelect);
    if (engine::MapControl* map = editor_.QuonMap())
        map->SetAction(engine::kActionProgramSelect);
    if (QAction* select = editor_.Actions().Action(ACT_TOOL_SELECT))
        select->setChecked(true);
    hist->Refresh();
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
    quietAction_ = false;
}

// Shows the cursor position in map units and the current scale in the history status bar. The
// labels are found by object name, so renaming them would silently stop the updates.
void HistoryProject::HistMouseMove(engine::MapMouseEvent& event)
{
    if (editor_.State().Busy || !StatusBar)
        return;
    engine::MapControl* map = editor_.QuonMapHist();
    if (!map)
        return;
    const engine::Point p = map->PixelToMap(QPointF(event.X, event.Y));
    const QList<QLabel*> panels = StatusBar->findChildren<QLabel*>();
    for (QLabel* label : panels) {
        if (label->objectName() == QLatin1String("StatusBarHistPanel1"))
            label->setText(CursorStatusText(p.X, p.Y));
        else if (label->objectName() == QLatin1String("StatusBarHistPanel3"))
            label->setText(ScaleStatusText(ScaleDenominator(map->ViewScale())));
    }
}

void HistoryProject::HistMouseUp()
{
    if (editor_.State().Busy)
        return;
    engine::MapControl* map = editor_.QuonMapHist();
    if (!map)
        return;
    const int count = map->Selection().Count();
    // Information needs exactly one object, copying at least one: with three selected, copying is
    // enabled and information is not. The selection is counted on release, and the panels below
    // are refreshed after it.
    SetEnabled(ACT_GEO_EDITHIST, count == 1);
    SetEnabled(ACT_OBJ_COPYHIST, count > 0);
    Services& s = editor_.services();
    s.Rooms().ShowObjectInfo(false, true);
    s.Rooms().ShowMaterialPanel(true);
    s.Styles().ShowPropertyPanel(false, true);
}

// A right click clears the selection in the selecting, centring, panning and zooming modes. In
// other modes it is left alone, so a tool with its own use for the right button keeps the
// selection. The commands are not switched here; HistMouseUp counts again when the button is
// released.
void HistoryProject::HistMouseDown(engine::MapMouseEvent& event)
{
    engine::MapControl* map = editor_.QuonMapHist();
    if (!map || event.Button != Qt::RightButton)
        return;
    const int action = map->Action();
    if (action == engine::kActionSelect || action == engine::kActionProgramSelect ||
        action == engine::kActionCentre || action == engine::kActionPan ||
        action == engine::kActionZoomIn || action == engine::kActionZoomOut) {
        map->Selection().Clear();
        map->Refresh();
    }
}

} // namespace project
