/*
 * Applies the view commands, the mouse wheel and the scroll bars to the main and history maps.
 * CreateActions registers the commands, whose handlers ask the Editor for the maps each time they
 * run. InstallServices offers the zoom calls and the two delayed steps to other subsystems through
 * Relay. BindMapControls wraps the maps in scroll bars and starts filtering wheel events, so the
 * map controls must already sit in their layouts by then. Scales, steps and centres are computed
 * by the plain functions of map_view and only applied here.
 */
#include "project/map_view_controller.h"

#include "common/form_dialog.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "common/shell_routines.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/calculator_dialog.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/map_action.h"
#include "project/object_kind.h"
#include "project/project_datasets.h"
#include "project/tool_table.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QGridLayout>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace project {
namespace {

// The captions are Cyrillic UTF-8 literals, so they must not go through fromLatin1.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString SettingsFile()
{
    // An empty setting falls back to the default file name.
    const QString& file = common::GlobalVar().Settings.SettingsFile;
    return file.isEmpty() ? QString::fromUtf8(common::kSettingsFileName) : file;
}

// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

// The event goes to that map itself (not to a widget around it).
bool IsMap(const QObject* watched, const engine::MapControl* map)
{
    // The null test matters to eventFilter, which dereferences a map as soon as this function says
    // yes.
    return map && watched == map;
}

} // namespace

// The map-view members of the project services.
class MapViewController::Relay : public ProjectServicesRelay {
public:
    // The owner is held by reference, so the relay must not be called once the controller is gone.
    explicit Relay(MapViewController& owner) : owner_(owner) {}

    void ZoomToFloorExtent() override { owner_.ZoomToFloorExtent(); }
    void ZoomToLayer(const QString& datasetName) override { owner_.ZoomToLayer(datasetName); }
    // The service returns nothing, so the success flag of the controller's method is dropped here.
    void SetMapScale(double denominator) override { owner_.SetMapScale(denominator); }
    void ZoomToHistoryExtent() override { owner_.ZoomToHistoryExtent(); }
    void SetHistMapScale(double denominator) override { owner_.SetHistMapScale(denominator); }
    // Starting a timer that already runs begins its wait again, so several requests in quick
    // succession end in a single run.
    void StartTimerDefCenterMap() override { owner_.timerDefCenterMap_->start(); }
    void StartTimerTrackerClear() override { owner_.timerTrackerClear_->start(); }
    QString GetObjectKind(const QString& datasetName, engine::Recordset& rs) override
    {
        // The namespace qualifier is needed: the bare name would find this member and call itself
        // without end.
        return project::GetObjectKind(datasetName, rs);
    }

private:
    MapViewController& owner_;
};

void ApplySnapSetting(Editor& editor, engine::MapControl* map)
{
    if (!map)
        return;
    const QAction* snap = editor.Actions().Action(ACT_SETT_SNAP);
    // When the snapping command is not registered, the map gets snapping as if it were checked.
    ApplySnapRule(map->SnapOption(), !snap || snap->isChecked());
}

// Both timers are children of the controller, so Qt deletes them with it.
MapViewController::MapViewController(Editor& editor)
    : editor_(editor), relay_(std::make_unique<Relay>(*this)), timerDefCenterMap_(new QTimer(this)),
      timerTrackerClear_(new QTimer(this))
{
    setObjectName(QStringLiteral("MapViewController"));
    for (QTimer* t : {timerDefCenterMap_, timerTrackerClear_}) {
        // Each start gives one run after 100 ms, which lets the current event finish before the
        // map is changed.
        t->setSingleShot(true);
        t->setInterval(100);
    }
    timerDefCenterMap_->setObjectName(QStringLiteral("TimerDefCenterMap"));
    timerTrackerClear_->setObjectName(QStringLiteral("TimerTrackerClear"));
    connect(timerDefCenterMap_, &QTimer::timeout, this, &MapViewController::TimerDefCenterMapTimer);
    connect(timerTrackerClear_, &QTimer::timeout, this, &MapViewController::TimerTrackerClearTimer);
}

MapViewController::~MapViewController()
{
    // The filter is installed by BindMapControls only, and hooked_ records whether that has
    // happened.
    if (hooked_)
        qApp->removeEventFilter(this);
}

void MapViewController::InstallServices()
{
    relay_->InstallOver(editor_.services());
}

// ---------------------------------------------------------------------------------------------
// Actions

void MapViewController::CreateActions()
{
    ActionRegistry& actions = editor_.Actions();
    const QString tools = QStringLiteral("MapTools");
    // Shared description of the view tools: checkable, off at start and in one group. The tools
    // differ only in name, caption and handler.
    const auto tool = [&](ActionName name, const char* caption, auto execute) {
        actions.Add({.name = name,
                     .caption = U(caption),
                     .checkable = true,
                     .checked = false,
                     .group = tools},
                    execute);
    };
    // The empty command is the one checked at start, so no view tool shows as active until one is
    // run. Its handler does nothing.
    actions.Add({.name = ACT_TOOL_NULL,
                 .caption = QString(),
                 .checkable = true,
                 .checked = true,
                 .group = tools},
                [] {});
    // Selection has a handler of its own because its Action depends on the vertex switches; the
    // tools below each pass a fixed Action to SetViewTool.
    tool(ACT_TOOL_SELECT, "Выделение", [this] { ACT_TOOL_SELECTExecute(); });
    tool(ACT_TOOL_PAN, "Ладошка", [this] {
        SetViewTool(ACT_TOOL_PAN, engine::kActionPan, "Текущий инструмент: Перемещение карты",
                    true);
    });
    tool(ACT_TOOL_ZOOM_IN, "Увеличить", [this] {
        SetViewTool(ACT_TOOL_ZOOM_IN, engine::kActionZoomIn, "Текущий инструмент: Увеличение плана",
                    true);
    });
    tool(ACT_TOOL_ZOOM_OUT, "Уменьшить", [this] {
        SetViewTool(ACT_TOOL_ZOOM_OUT, engine::kActionZoomOut,
                    "Текущий инструмент: Уменьшение плана", true);
    });
    tool(ACT_TOOL_ZOOM_FREE, "Свободное увеличение/уменьшение", [this] {
        SetViewTool(ACT_TOOL_ZOOM_FREE, engine::kActionFreeZoom,
                    "Текущий инструмент: Свободное масштабирование плана", true);
    });
    actions.Add(
        {.name = ACT_TOOL_SELECTOR, .caption = QString(), .shortcut = QKeySequence(Qt::Key_F2)},
        [this] { ACT_TOOL_SELECTORExecute(); });
    // Runs the selection command itself, so the reset, the check mark and the status text come
    // along.
    actions.Add({.name = ACT_TOOL_SPACE, .caption = QString()}, [this] { Run(ACT_TOOL_SELECT); });

    actions.Add({.name = ACT_OBJ_VERTEX,
                 .caption = U("Редактировать вершины"),
                 .shortcut = QKeySequence(Qt::Key_F4),
                 .checkable = true},
                [this] { ACT_OBJ_VERTEXExecute(); });
    actions.Add({.name = ACT_OBJ_VERTEX_ADD, .caption = U("Добавить вершину"), .checkable = true},
                [this] { ACT_OBJ_VERTEX_ADDExecute(); });

    actions.Add({.name = ACT_ENTIRE, .caption = U("Показать карту полностью")},
                [this] { ZoomToFloorExtent(); });
    actions.Add({.name = ACT_ENTIRE_ADD, .caption = U("Показать подложку полностью")},
                [this] { ACT_ENTIRE_ADDExecute(); });

    popupZoom_ = new QMenu(U("Стандартный масштаб"), editor_.MainWindow());
    popupZoom_->setObjectName(QStringLiteral("PopupMenuZoom"));
    for (int scale : kFixedScales) {
        QAction* item = popupZoom_->addAction(QStringLiteral("1:%1").arg(scale));
        item->setObjectName(QStringLiteral("POPUP_ZOOMTO_%1").arg(scale));
        // The number is kept in the item so that TOOL_TOOL_ZOOM_STANDARTExecute can find the item
        // for a floor's scale without parsing its caption.
        item->setData(scale);
        // The scale is captured by value because the loop variable is gone when the item is
        // triggered.
        connect(item, &QAction::triggered, this, [this, scale] {
            SetMapScale(scale);
            if (engine::MapControl* map = editor_.QuonMap())
                map->Refresh();
        });
    }
    QAction* standard =
        actions.Add({.name = TOOL_TOOL_ZOOM_STANDART, .caption = U("Стандартный масштаб")},
                    [this] { TOOL_TOOL_ZOOM_STANDARTExecute(); });
    // The command carries the scale list as its menu; FixZoomButtons later splits its tool-bar
    // button into a click part and an arrow part.
    if (standard)
        standard->setMenu(popupZoom_);

    actions.Add({.name = ACT_REFRESH, .caption = U("Обновить карту")}, [this] {
        if (engine::MapControl* map = editor_.QuonMap())
            map->Refresh();
    });
    actions.Add({.name = ACT_ROTATE, .caption = U("Поворот карты")},
                [this] { ACT_ROTATEExecute(); });
    actions.Add({.name = ACT_CALCULATOR, .caption = U("Калькулятор")},
                [this] { ACT_CALCULATORExecute(); });
    actions.Add({.name = ACT_SETT_LAYERS,
                 .caption = U("Режим администратора: структура проекта"),
                 .checkable = true},
                [this] { ACT_SETT_LAYERSExecute(); });

    actions.Add({.name = ACT_QUICK_MENU, .caption = U("Выполнить")},
                [this] { ACT_QUICK_MENUExecute(); });
    actions.Add({.name = ACT_SEL_ALL, .caption = U("Выделить все на слое")},
                [this] { ACT_SEL_ALLExecute(false); });
    // Both commands share one handler, and the flag picks the map: false for the main map, true
    // for the history map.
    actions.Add({.name = ACT_SEL_ALLHIST, .caption = U("Выделить все на слое")},
                [this] { ACT_SEL_ALLExecute(true); });

    // The separator is passed in the same list as the commands, so a list reads in the order in
    // which its entries are placed.
    const auto place = [&actions](const char* menu, std::initializer_list<ActionName> names) {
        for (ActionName name : names)
            actions.PlaceInMenu(QString::fromLatin1(menu), name);
    };
    place("MENU_VIEW",
          {ACT_TOOL_SELECT, ACT_TOOL_PAN, ACT_TOOL_ZOOM_IN, ACT_TOOL_ZOOM_OUT, ACT_TOOL_ZOOM_FREE,
           kMenuSeparator, ACT_ENTIRE, ACT_ENTIRE_ADD, TOOL_TOOL_ZOOM_STANDART, ACT_REFRESH,
           kMenuSeparator, ACT_ROTATE, kMenuSeparator, ACT_OBJ_VERTEX, ACT_OBJ_VERTEX_ADD,
           kMenuSeparator, ACT_CALCULATOR});
    place("MENU_EDIT", {ACT_SEL_ALL});
    place("MENU_SETT", {ACT_SETT_LAYERS});
    for (ActionName name :
         {ACT_TOOL_SELECT, ACT_TOOL_PAN, ACT_TOOL_ZOOM_IN, ACT_TOOL_ZOOM_OUT, ACT_TOOL_ZOOM_FREE,
          kMenuSeparator, ACT_ENTIRE, TOOL_TOOL_ZOOM_STANDART, ACT_REFRESH})
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_VIEW"), name);
}

bool MapViewController::Checked(ActionName action) const
{
    // Tool and switch states are read from the registry each time, so the controller has no copy
    // that could fall out of step with the check marks.
    return editor_.Actions().IsChecked(action);
}

void MapViewController::SetChecked(ActionName action, bool checked)
{
    editor_.Actions().SetChecked(action, checked);
}

void MapViewController::Run(ActionName action)
{
    // Going through the registry lets the controller start commands that other subsystems
    // registered, such as the tool commands named in the tool table.
    editor_.Actions().Execute(action);
}

void MapViewController::SetViewTool(ActionName action, int mapAction, const char* status,
                                    bool bothMaps)
{
    // The reset comes first so that the check mark, the Action and the status text set below are
    // the final ones, whatever the reset changes.
    editor_.services().Project().ResetTool();
    SetChecked(action, true);
    if (engine::MapControl* map = editor_.QuonMap()) {
        SetMapAction(*map, mapAction);
        // The main map takes the keyboard focus, so keys reach it straight after a click on a
        // button or menu.
        map->setFocus();
    }
    // The history map follows only on request and never takes the focus.
    if (engine::MapControl* hist = editor_.QuonMapHist(); hist && bothMaps)
        SetMapAction(*hist, mapAction);
    editor_.SetStatusText(kStatusTool, U(status));
}

void MapViewController::ACT_TOOL_SELECTExecute()
{
    editor_.services().Project().ResetTool();
    SetChecked(ACT_TOOL_SELECT, true);
    // The history map gets plain selection whatever the vertex switches say; they apply to the
    // main map alone.
    if (engine::MapControl* hist = editor_.QuonMapHist())
        SetMapAction(*hist, engine::kActionProgramSelect);
    // The switches are read now, so a change made while another tool was active takes effect here.
    // With both checked, adding wins and the Action is 41.
    if (engine::MapControl* map = editor_.QuonMap())
        SetMapAction(*map, SelectionAction(Checked(ACT_OBJ_VERTEX), Checked(ACT_OBJ_VERTEX_ADD)));
    editor_.SetStatusText(kStatusTool, U("Текущий инструмент: Выделение объектов"));
}

void MapViewController::ACT_TOOL_SELECTORExecute()
{
    // Free zoom is not looked for, so it counts as None and F2 leads from it to selection.
    ViewTool checked = ViewTool::None;
    if (Checked(ACT_TOOL_SELECT))
        checked = ViewTool::Select;
    else if (Checked(ACT_TOOL_PAN))
        checked = ViewTool::Pan;
    else if (Checked(ACT_TOOL_ZOOM_IN))
        checked = ViewTool::ZoomIn;
    else if (Checked(ACT_TOOL_ZOOM_OUT))
        checked = ViewTool::ZoomOut;
    // The next tool is started as a command and not by setting the Action, so F2 has the same
    // effects as choosing the tool from the menu.
    switch (NextViewTool(checked)) {
    case ViewTool::Pan:
        Run(ACT_TOOL_PAN);
        break;
    case ViewTool::ZoomIn:
        Run(ACT_TOOL_ZOOM_IN);
        break;
    case ViewTool::ZoomOut:
        Run(ACT_TOOL_ZOOM_OUT);
        break;
    default:
        Run(ACT_TOOL_SELECT);
        break;
    }
}

void MapViewController::ACT_OBJ_VERTEXExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    // With another tool active the switch only changes its check mark, and ACT_TOOL_SELECTExecute
    // reads it when selection comes back.
    if (map && Checked(ACT_TOOL_SELECT))
        SetMapAction(*map, Checked(ACT_OBJ_VERTEX) ? engine::kActionVertexEdit
                                                   : engine::kActionProgramSelect);
}

void MapViewController::ACT_OBJ_VERTEX_ADDExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    if (map && Checked(ACT_TOOL_SELECT)) {
        // Unchecking leads back to vertex editing (40) and not to plain selection (1005).
        SetMapAction(*map, Checked(ACT_OBJ_VERTEX_ADD) ? engine::kActionVertexAdd
                                                       : engine::kActionVertexEdit);
        // Both outcomes above are vertex modes, so the editing switch is checked to agree with the
        // map's Action.
        SetChecked(ACT_OBJ_VERTEX, true);
    }
}

void MapViewController::ACT_ENTIRE_ADDExecute()
{
    engine::Workspace* ws = editor_.Workspace();
    // The open underlay is recognised by its datasource alias, but the zoom goes by the name of
    // its dataset. If no layer shows that dataset, ZoomToLayer leaves the view alone.
    if (ws && ws->Datasources().Item(editor_.State().UnderlayAlias))
        ZoomToLayer(QStringLiteral("imgfile"));
    else
        common::ShowMessage(U("Нет открытого слоя подложки."));
}

void MapViewController::TOOL_TOOL_ZOOM_STANDARTExecute()
{
    // A floor with a scale text outside the standard list, "50" included, leaves the view as it
    // is.
    const std::optional<int> scale = StandardScaleOf(editor_.State().FloorScaleFix);
    if (!scale)
        return;
    for (QAction* item : popupZoom_->actions()) {
        // Triggering the menu item keeps the scale change in one place: a floor text of "500" does
        // exactly what choosing 1:500 does.
        if (item->data().toInt() == *scale)
            item->trigger();
    }
}

void MapViewController::ACT_ROTATEExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    common::TFormDialog& dialog = editor_.FormDialog();
    // The dialog is shared through the Editor, so fields from an earlier use must be cleared
    // before new ones are added.
    dialog.ClearDialog();
    dialog.SetDialogCaption(U("Поворот карты"));
    // The field starts with the map's present angle, so confirming it unchanged keeps the
    // rotation. B0 is the key the text is read back by.
    dialog.AddField(common::fkEdit, U("Повернуть на"), QStringLiteral("B0"),
                    common::FloatToStr(map->RotationAngle()), true, true, 100);
    dialog.SetInputFilter(QStringLiteral("B0"), 1);
    // The dialog comes back after each text that is not a number; only a valid angle or leaving
    // without OK ends the loop.
    for (;;) {
        if (dialog.ShowModal() != common::mrOk)
            return;
        // The text is checked before it becomes a number: a sign or a point alone is none.
        if (const std::optional<double> angle =
                RotationFromText(dialog.GetFieldText(QStringLiteral("B0")))) {
            map->SetRotationAngle(*angle);
            map->Refresh();
            return;
        }
        common::ShowWarning(U("Угол поворота должен быть числом."));
    }
}

void MapViewController::ACT_CALCULATORExecute()
{
    // An external program named in the settings takes the place of the built-in calculator.
    // Trimming makes a value of blanks count as not set.
    const QString program = common::IniReadString(SettingsFile(), QStringLiteral("INTERFACE"),
                                                  QString::fromLatin1(kCalculatorKey))
                                .trimmed();
    if (!program.isEmpty()) {
        // The program alone, without a shell and without arguments.
        if (!common::RunProgram(program, QString()))
            common::ShowError(QString(), U("Не удалось запустить программу: ") + program);
        // This return also follows a failed start: the user sees the error and the built-in
        // calculator does not open.
        return;
    }
    // The dialog is created on first use and then reused.
    if (!calculator_)
        calculator_ = new CalculatorDialog(editor_.MainWindow());
    // It is shown without blocking the main window. Raising and activating matter when it is
    // already open behind other windows.
    calculator_->show();
    calculator_->raise();
    calculator_->activateWindow();
}

void MapViewController::ACT_SETT_LAYERSExecute()
{
    QDockWidget* manager =
        editor_.Dock(QStringLiteral("PanelManager"), U("Режим администратора: структура проекта"),
                     Qt::RightDockWidgetArea);
    // The panel follows the check mark, so running the command again hides it.
    if (manager)
        manager->setVisible(Checked(ACT_SETT_LAYERS));
}

// ---------------------------------------------------------------------------------------------
// Zoom and scale

void MapViewController::ZoomToFloorExtent()
{
    // Without an open project datasource the view is left untouched, so the default ten metres
    // appear only for a project that is open but empty.
    engine::Workspace* ws = editor_.Workspace();
    engine::MapControl* map = editor_.QuonMap();
    if (!ws || !map || !ws->Datasources().Item(QLatin1String(kProjectAlias)))
        return;
    // The union starts from the empty rectangle so that the origin is not drawn into the extent of
    // a floor lying far from it.
    engine::Rect bounds = engine::Rect::Empty();
    // Layers are counted from 1 to Count inclusive.
    for (int i = 1; i <= map->Layers().Count(); ++i) {
        const engine::DatasetPtr dataset = map->Layers().Item(i)->Dataset();
        // These two datasets are left out so that their extent cannot widen the view beyond the
        // floor's own objects.
        if (!dataset || dataset->Name() == QLatin1String("imgfile") ||
            dataset->Name() == QLatin1String("blago_99"))
            continue;
        // A vector dataset without records adds nothing; a dataset that is not vector counts
        // without a look at its records.
        if (!dataset->IsVector() || dataset->RecordCount() > 0)
            bounds.Unite(dataset->Bounds());
    }
    // An empty floor shows ten metres from the origin.
    if (bounds.IsEmpty())
        bounds = engine::Rect{0, 0, 10, 10};
    map->SetViewBounds(bounds);
    map->Refresh();
}

void MapViewController::ZoomToLayer(const QString& datasetName)
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    // The first layer showing the named dataset decides, and a name that is not on the map changes
    // nothing.
    for (int i = 1; i <= map->Layers().Count(); ++i) {
        const engine::DatasetPtr dataset = map->Layers().Item(i)->Dataset();
        if (!dataset || dataset->Name() != datasetName)
            continue;
        // An empty vector dataset has no extent worth showing, so the present view stays.
        if (dataset->IsVector() && dataset->RecordCount() <= 0)
            return;
        map->SetViewBounds(dataset->Bounds());
        map->Refresh();
        return;
    }
}

void MapViewController::ZoomToHistoryExtent()
{
    engine::Workspace* ws = editor_.Workspace();
    engine::MapControl* map = editor_.QuonMapHist();
    if (!ws || !map || !ws->Datasources().Item(QLatin1String(kHistoryAlias)))
        return;
    engine::Rect bounds = engine::Rect::Empty();
    for (int i = 1; i <= map->Layers().Count(); ++i) {
        const engine::DatasetPtr dataset = map->Layers().Item(i)->Dataset();
        // Unlike on the main map, no dataset is left out by name here.
        if (dataset && (!dataset->IsVector() || dataset->RecordCount() > 0))
            bounds.Unite(dataset->Bounds());
    }
    // With nothing to show the history view stays where it is; there is no default extent as in
    // ZoomToFloorExtent.
    if (bounds.IsEmpty())
        return;
    map->SetViewBounds(bounds);
    map->Refresh();
}

bool MapViewController::SetMapScale(double denominator)
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return false;
    // The sign test stands first and keeps a zero denominator from being divided by. For example,
    // 100 sets a view scale of 0.01.
    const bool ok = denominator > 0 && map->SetViewScale(1.0 / denominator);
    // Runs after a refused scale too, and shows what the map really has because ShowScale reads
    // the value back from it.
    ShowScale();
    map->Refresh();
    return ok;
}

bool MapViewController::SetHistMapScale(double denominator)
{
    engine::MapControl* map = editor_.QuonMapHist();
    if (!map)
        return false;
    // Same rule as for the main map, but the status panel is not touched, since it shows the main
    // map's scale.
    const bool ok = denominator > 0 && map->SetViewScale(1.0 / denominator);
    map->Refresh();
    return ok;
}

void MapViewController::ShowScale()
{
    // The denominator is derived from the map and not from the requested value, so changes made in
    // other ways show correctly as well.
    if (engine::MapControl* map = editor_.QuonMap())
        editor_.SetStatusText(kStatusScale, ScaleStatusText(ScaleDenominator(map->ViewScale())));
}

// Carries out one notch on the given map. The result goes back through eventFilter: true, when the
// main map cannot take the step, consumes the event.
bool MapViewController::MapWheelStep(engine::MapControl& map, QPointF cursor, bool forward)
{
    // The history map zooms by a plain factor of two, without the scale bands, the fixed cursor
    // point or the status texts.
    if (&map == editor_.QuonMapHist()) {
        map.Zoom(forward ? 2.0 : 0.5);
        map.Refresh();
        return false;
    }
    const double s = ScaleDenominator(map.ViewScale());
    const double n = WheelStepDenominator(s, forward);
    // Zooming in from 1:1 gives 0, which must be caught before the division below.
    if (n <= 0)
        return true;
    // The cursor's map point is taken before the scale changes, because the correction below needs
    // both readings of the same pixel.
    const engine::Point before = map.PixelToMap(cursor);
    if (!map.SetViewScale(1.0 / n))
        return true;
    ShowScale();
    const engine::Point after = map.PixelToMap(cursor);
    // Moves the centre by the drift of the point under the cursor. With the centre at 50 and the
    // cursor at 80, halving the visible width puts 65 under the cursor; the centre becomes 50 -
    // (65 - 80) = 65 and the cursor is over 80 again.
    map.SetCenter({map.CenterX() - (after.X - before.X), map.CenterY() - (after.Y - before.Y)});
    // The point under the cursor is where it was, so are its coordinates.
    editor_.SetStatusText(kStatusCoordinates, CursorStatusText(before.X, before.Y));
    map.Refresh();
    return false;
}

// The filter sits on the whole application, so it sees the events of every object and must turn
// away the unrelated ones quickly. Returning false lets an event go on to its receiver.
bool MapViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    engine::MapControl* map = editor_.QuonMap();
    engine::MapControl* hist = editor_.QuonMapHist();
    if (!IsMap(watched, map) && !IsMap(watched, hist))
        return false;
    QWidget* window = editor_.MainWindow();
    // While a project step runs or the window is inactive, the wheel changes nothing here and the
    // event goes on as usual.
    if (editor_.State().Busy || !window || !window->isActiveWindow())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    // A purely sideways movement has no vertical part and is not a zoom.
    if (delta == 0)
        return false;
    // Fine-grained wheels and touchpads send parts of a notch: a step per whole notch.
    int& rest = wheelRest_[watched];
    // A change of direction drops the collected part: after 100 forward, a delta of -30 starts
    // again at -30 and not at 70. From a rest of 0 the reset has no effect.
    if ((rest > 0) != (delta > 0))
        rest = 0;
    rest += delta;
    bool handled = false;
    engine::MapControl& target = IsMap(watched, map) ? *map : *hist;
    // Three deltas of 40 make one step; a single delta of 300 makes two and leaves 60 for the next
    // event. The rest is kept per map, so the two maps do not mix.
    while (std::abs(rest) >= kWheelNotch) {
        const bool forward = rest > 0;
        rest -= forward ? kWheelNotch : -kWheelNotch;
        // The call stands left of the || on purpose: the other way round, a step already handled
        // would keep the following ones from being carried out.
        handled = MapWheelStep(target, wheel->position(), forward) || handled;
    }
    return handled;
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

void MapViewController::ScrollMap(engine::MapControl* map, QScrollBar* horizontalBar,
                                  QScrollBar* verticalBar, int& scrollPos, int scrollCode)
{
    // The caller passes one bar and null for the other; which of them is set tells the direction.
    QScrollBar* bar = horizontalBar ? horizontalBar : verticalBar;
    if (!map || !bar)
        return;
    // The end of a scroll moves no map. It only hands the middle, 100 / 2 = 50, back through
    // scrollPos, and ScrollBarSettled puts it on the bar.
    if (scrollCode == kScrollEnd) {
        scrollPos = bar->maximum() / 2;
        return;
    }
    const engine::Point center{map->CenterX(), map->CenterY()};
    // For a drag the two positions are compared: value() is where the thumb was and scrollPos
    // where it is now. Only the direction counts, not the distance.
    const std::optional<engine::Point> moved = ScrollCenter(
        horizontalBar != nullptr, scrollCode, bar->value(), scrollPos, map->ViewBounds(), center);
    // Codes such as kScrollTop and kScrollBottom give no centre, so the map stays.
    if (!moved)
        return;
    map->SetCenter(*moved);
    map->Refresh();
}

void MapViewController::ScrollMainMap(QScrollBar* horizontalBar, QScrollBar* verticalBar,
                                      int& scrollPos, int scrollCode)
{
    ScrollMap(editor_.QuonMap(), horizontalBar, verticalBar, scrollPos, scrollCode);
}

void MapViewController::ScrollHistMap(QScrollBar* horizontalBar, QScrollBar* verticalBar,
                                      int& scrollPos, int scrollCode)
{
    ScrollMap(editor_.QuonMapHist(), horizontalBar, verticalBar, scrollPos, scrollCode);
}

void MapViewController::ScrollBarAction(int index, int sliderAction)
{
    // Indexes 0 and 1 are the main map's bars, 2 and 3 the history map's; even ones are
    // horizontal. Index 3 is thus the vertical bar of the history map.
    QScrollBar* bar = bars_[index];
    int code = -1;
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub:
        code = kScrollLineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = kScrollLineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = kScrollPageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = kScrollPageDown;
        break;
    // Qt reports each movement of a dragged thumb as a slider move, so one drag can take the map
    // through many steps.
    case QAbstractSlider::SliderMove:
        code = kScrollTrack;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = kScrollTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = kScrollBottom;
        break;
    default:
        // Any other action ends here, so the initial -1 never reaches ScrollCenter.
        return;
    }
    // The action's new thumb position; the bar still holds the old one.
    int scrollPos = bar->sliderPosition();
    QScrollBar* horizontal = index % 2 == 0 ? bar : nullptr;
    QScrollBar* vertical = index % 2 == 0 ? nullptr : bar;
    if (index < 2)
        ScrollMainMap(horizontal, vertical, scrollPos, code);
    else
        ScrollHistMap(horizontal, vertical, scrollPos, code);
}

void MapViewController::ScrollBarSettled(int index)
{
    // Springs the bar back to the middle once an action is over. An arrow click takes the value
    // from 50 to 100, the map moves by its step, and the bar returns to 50 ready for the next
    // click.
    QScrollBar* bar = bars_[index];
    // During a drag the thumb must stay under the mouse, so the return waits for its release. The
    // middle test also ends the recursion, because the setValue below emits valueChanged and
    // enters this method again.
    if (bar->isSliderDown() || bar->value() == kScrollBarMiddle)
        return;
    int scrollPos = bar->value();
    QScrollBar* horizontal = index % 2 == 0 ? bar : nullptr;
    QScrollBar* vertical = index % 2 == 0 ? nullptr : bar;
    if (index < 2)
        ScrollMainMap(horizontal, vertical, scrollPos, kScrollEnd);
    else
        ScrollHistMap(horizontal, vertical, scrollPos, kScrollEnd);
    // With no map, ScrollMap leaves scrollPos alone, and this sets the value the bar already has,
    // which emits nothing.
    bar->setValue(scrollPos);
}

void MapViewController::AttachScrollBars(engine::MapControl* map, int first)
{
    // A slot that is already filled means the map has its bars, so a repeated call does not wrap
    // it twice.
    if (!map || bars_[first])
        return;
    QWidget* panel = map->parentWidget();
    QLayout* layout = panel ? panel->layout() : nullptr;
    // The map must already be in its panel's layout, since the new frame takes over its place
    // there.
    if (!layout)
        return;
    const bool hist = first >= 2;
    auto* frame = new QWidget;
    frame->setObjectName(hist ? QStringLiteral("PanelQuonMapHistBars")
                              : QStringLiteral("PanelQuonMapBars"));
    // replaceWidget hands back the layout item that held the map, and the caller must delete it.
    // The map itself is not deleted.
    delete layout->replaceWidget(map, frame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Adding the map to the grid makes the frame its parent, so it moves, shows and hides together
    // with its bars.
    grid->addWidget(map, 0, 0);
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical);
        QString name = i == 0 ? QStringLiteral("ScrollBarHor") : QStringLiteral("ScrollBarVer");
        if (hist)
            name += QStringLiteral("Hist");
        bar->setObjectName(name);
        bar->setRange(0, kScrollBarMaximum);
        // A step of 50 takes the thumb from the middle right to an end. The value therefore
        // changes on each click, and that change is what triggers the return to the middle.
        bar->setSingleStep(kScrollBarMaximum / 2);
        bar->setPageStep(kScrollBarMaximum / 2);
        // Set before the signals are connected, so preparing the bar does not reach
        // ScrollBarSettled.
        bar->setValue(kScrollBarMiddle);
        // Using a bar leaves the keyboard focus where it was.
        bar->setFocusPolicy(Qt::NoFocus);
        const int index = first + i;
        bars_[index] = bar;
        // Qt emits actionTriggered before the value changes, so the map moves first; the two
        // connections below then bring the bar back, after a click through valueChanged and after
        // a drag through sliderReleased.
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, index](int action) { ScrollBarAction(index, action); });
        connect(bar, &QAbstractSlider::valueChanged, this,
                [this, index] { ScrollBarSettled(index); });
        connect(bar, &QAbstractSlider::sliderReleased, this,
                [this, index] { ScrollBarSettled(index); });
        // The horizontal bar goes below the map, the vertical one to its right, and the corner
        // cell stays empty.
        if (i == 0)
            grid->addWidget(bar, 1, 0);
        else
            grid->addWidget(bar, 0, 1);
    }
}

// May be called again, for instance when the history map appears later: each part checks whether
// it has been done already.
void MapViewController::BindMapControls()
{
    AttachScrollBars(editor_.QuonMap(), 0);
    AttachScrollBars(editor_.QuonMapHist(), 2);
    if (engine::MapControl* map = editor_.QuonMap()) {
        // The unique connection keeps a second call from updating the panel twice per change. It
        // needs a member function as its target; a lambda would not do.
        connect(map, &engine::MapControl::ViewChanged, this, &MapViewController::ShowScale,
                Qt::UniqueConnection);
        ShowScale();
    }
    if (!hooked_) {
        // One filter on the application serves both maps, and eventFilter picks out their events.
        qApp->installEventFilter(this);
        hooked_ = true;
    }
    // The tool bars get their buttons when the window has placed every command.
    QTimer::singleShot(0, this, &MapViewController::FixZoomButtons);
}

void MapViewController::FixZoomButtons()
{
    // Runs from the event loop after BindMapControls, and does nothing if the command or the
    // window is absent.
    QAction* standard = editor_.Actions().Action(TOOL_TOOL_ZOOM_STANDART);
    if (!standard || !editor_.MainWindow())
        return;
    // A click zooms to the floor's scale, the arrow opens the scales.
    for (QToolBar* bar : editor_.MainWindow()->findChildren<QToolBar*>()) {
        // A tool bar without this command returns null, which the cast passes on, so other bars
        // are skipped.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(standard)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// ---------------------------------------------------------------------------------------------
// Timers

void MapViewController::TimerDefCenterMapTimer()
{
    timerDefCenterMap_->stop();
    // Brings the main map to its starting view: scale 1:100, centre at (0, 100), then the
    // selection tool. The scale call copes with a missing map by itself.
    SetMapScale(100);
    if (engine::MapControl* map = editor_.QuonMap()) {
        map->SetCenter({0, 100});
        map->Refresh();
    }
    // Goes through the command, which also resets the running tool and sets the history map's
    // Action.
    Run(ACT_TOOL_SELECT);
}

void MapViewController::TimerTrackerClearTimer()
{
    timerTrackerClear_->stop();
    if (engine::MapControl* map = editor_.QuonMap()) {
        // Removes the temporary drawing of the last tool before that tool may be started again
        // below.
        map->TrackingLayer().Clear();
        map->TrackingLayer().Refresh();
        map->Refresh();
    }
    // A tool that the table marks for rearming is started again by its own command, so it can be
    // used several times in a row. A mode without an entry, flag or command ends here.
    if (const ToolEntry* entry = editor_.Tools().Find(editor_.State().ToolMode);
        entry && entry->facts.rearmAfterTracker && entry->facts.action)
        Run(*entry->facts.action);
}

// ---------------------------------------------------------------------------------------------
// Quick menus and selecting all

QuickMenu MapViewController::ChosenQuickMenu() const
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return QuickMenu::None;
    // Collects what decides the menu: how many objects are selected and, for a single one, its
    // dataset, type and geometry. The choice itself is made by ChooseQuickMenu together with the
    // floor's suffix and kind.
    engine::Selection& selection = map->Selection();
    QuickMenuSubject subject;
    subject.selectedCount = selection.Count();
    // With none or several selected the other fields keep their defaults and only the count
    // describes the selection.
    if (subject.selectedCount == 1 && selection.Dataset()) {
        subject.dataset = selection.Dataset()->Name();
        // The recordset may be absent or empty; the dataset name is then still passed on.
        if (const engine::RecordsetPtr rs = selection.ToRecordset(); rs && rs->MoveFirst()) {
            // The type field is read for the object_ datasets only; for others the type stays
            // unset.
            if (subject.dataset.startsWith(QLatin1String("object_")))
                subject.type = rs->GetFieldValueText(QStringLiteral("type_"));
            if (const engine::GeometryPtr g = rs->GetGeometry())
                subject.geometryType = g->GeometryType();
        }
    }
    return ChooseQuickMenu(subject, editor_.services().Project().FloorSuffix(),
                           editor_.State().IsSpecialFloor);
}

QMenu* MapViewController::QuickMenuWidget(QuickMenu menu)
{
    // Null tells ACT_QUICK_MENUExecute to open nothing.
    if (menu == QuickMenu::None)
        return nullptr;
    // The reference to the stored pointer lets the menu created below stay in the table, so each
    // kind of menu is built once and reused.
    QMenu*& widget = quickMenus_[menu];
    if (!widget) {
        widget = new QMenu(editor_.MainWindow());
        widget->setObjectName(QuickMenuName(menu));
    }
    // Filled anew each time: the commands of later subsystems come as they are built.
    widget->clear();
    for (const QuickMenuItem& item : QuickMenuItems(menu)) {
        if (QLatin1String(item.name) == QLatin1String("-")) {
            widget->addSeparator();
            continue;
        }
        // Null both for an item that names no command and for a command that is not registered.
        QAction* target = item.action ? editor_.Actions().Action(*item.action) : nullptr;
        if (!item.caption) {
            // The command's own item; a command not built yet has none.
            if (target)
                widget->addAction(target);
            continue;
        }
        // An item with its own caption needs a separate action, since changing the shared one
        // would rename the command everywhere. The menu owns it, and the next clear() deletes it.
        QAction* own = widget->addAction(U(item.caption));
        own->setObjectName(QString::fromLatin1(item.name));
        if (item.action)
            own->setEnabled(target && target->isEnabled());
        // The item is captured by value, so the handler does not depend on how long the item list
        // lives.
        connect(own, &QAction::triggered, this, [this, item] { RunQuickItem(item); });
    }
    return widget;
}

void MapViewController::RunQuickItem(const QuickMenuItem& item)
{
    // An item with a special step of its own does that step; its command, if it names one, runs
    // only in the None case.
    switch (item.own) {
    case QuickOwn::InfoPage:
        ShowSidePage(QStringLiteral("TabSheetInfo"));
        break;
    case QuickOwn::DefineAsHouse:
        // Item 7 of the kind list is "Сооружение" (item 6 is "Интерьер").
        editor_.services().Rooms().SetInfoLevel(7);
        break;
    case QuickOwn::LabelSettings:
        editor_.services().Project().QuonMapDblClick();
        break;
    case QuickOwn::None:
        if (item.action)
            Run(*item.action);
        break;
    }
}

void MapViewController::ShowSidePage(const QString& name)
{
    QWidget* page = editor_.SidePage(name);
    if (!page)
        return;
    // Climbs from the page to the first dock: tab widgets on the way switch to the page, and the
    // dock is then shown and raised. The climb stops there, so tabs further out are not touched.
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            tabs->setCurrentWidget(page);
        } else if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            dock->show();
            dock->raise();
            break;
        }
    }
}

void MapViewController::ACT_QUICK_MENUExecute()
{
    // popup returns at once, and the chosen item does its work later through its own signal.
    if (QMenu* menu = QuickMenuWidget(ChosenQuickMenu()))
        menu->popup(QCursor::pos());
}

void MapViewController::ACT_SEL_ALLExecute(bool historyMap)
{
    engine::MapControl* map = historyMap ? editor_.QuonMapHist() : editor_.QuonMap();
    engine::Workspace* ws = editor_.Workspace();
    if (!map || !ws)
        return;
    ProjectServices& project = editor_.services().Project();
    engine::Selection& selection = map->Selection();
    engine::DatasetPtr dataset;
    // An existing selection decides which layer is meant. With nothing selected it is the object
    // layer of the current floor, "object_" followed by the floor's suffix.
    if (selection.Count() > 0) {
        dataset = selection.Dataset();
    } else if (const engine::DataSourcePtr ds = ws->Datasources().Item(
                   QLatin1String(historyMap ? kHistoryAlias : kProjectAlias))) {
        const QString suffix = historyMap ? project.HistFloorSuffix() : project.FloorSuffix();
        dataset = ds->Datasets().Item(QStringLiteral("object_") + suffix);
    }
    // If the dataset is missing or has no records, the present selection is kept.
    if (dataset) {
        if (const engine::RecordsetPtr rs = dataset->Query(QString());
            rs && rs->RecordCount() > 0) {
            // Clearing comes after the dataset was fetched, because that dataset may have been
            // read from this very selection.
            selection.Clear();
            selection.SetDataset(dataset);
            selection.AddRecordset(*rs);
            map->Refresh();
        }
    }
    // Selecting on the history map ends here; the updates below belong to the main map.
    if (historyMap)
        return;
    // These run even if nothing could be selected, so the commands and panels are updated in that
    // case too.
    project.UpdateSelectionActions(true);
    editor_.services().Rooms().ShowObjectInfo(false, false);
    editor_.services().Rooms().ShowMaterialPanel(false);
    editor_.services().Styles().ShowPropertyPanel(false, false);
}

} // namespace project
