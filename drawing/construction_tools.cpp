// The construction controller: its commands, the reference-point tools and commands, and the
// distance tool.

#include "drawing/construction_tools.h"

#include "common/geometry_kernel.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "drawing/build_by_coordinates.h"
#include "drawing/construction_dialogs.h"
#include "drawing/construction_geometry.h"
#include "drawing/geometry_window.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/project_datasets.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "styles/program_codes.h"
#include "project/action_names.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QToolBar>

#include <optional>

namespace drawing {

using namespace project::action_names;
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// One row feeds the action, its menu and toolbar places, and the tool table entry, so these cannot
// drift apart.
struct RefTool {
    ToolCode code;
    ActionName action;
    const char* caption;
    const char* hint;
};

// A new row is not enough for a new tool: it also needs its picks in PicksOf, a case in
// RunConstruction and a place in project::kRefPointTools, which the click handler checks.
constexpr RefTool kRefTools[] = {
    {kToolRefPoint, ACT_OPPTS_PT_CREATE, "Создать точку", "Создать точку"},
    {kToolRefPointByDistance, ACT_OPPTS_PT_BY_DIST, "Точку на расстояние",
     "Точку на расстояние (по двум точкам)"},
    {kToolRefPointMiddle, ACT_OPPTS_MIDDLEPOINT, "Выделение средней точки",
     "Выделение средней точки (по двум точкам)"},
    {kToolRefPointNotchByAngle, ACT_OPPTS_NOTCHBYANG, "Угловые засечки",
     "Угловые засечки (по двум точкам, направляющей и углам)"},
    {kToolRefPointNotchByLine, ACT_OPPTS_NOTCHBYLINE, "Линейные засечки",
     "Линейные засечки (по двум точкам, направляющей и длинам)"},
    {kToolRefPointPerpendicular, ACT_OPPTS_PERPENDICULAR, "Построение перпендикуляров",
     "Построение перпендикуляров (по двум точкам, направляющей и длинам)"},
    {kToolRefPointSurvey, ACT_OPPTS_SURVEY, "Прямая геосъемка",
     "Прямая геосъемка (по точке, направляющей, углу и длине)"},
    {kToolRefPointPolar, ACT_OPPTS_POLAR, "Полярные координаты", "Полярные координаты"},
};

bool IsReferencePointTool(ToolCode code)
{
    return std::find(std::begin(project::kRefPointTools), std::end(project::kRefPointTools),
                     code) != std::end(project::kRefPointTools);
}

// Empty for a tool outside the table; callers then leave the check marks as they are.
std::optional<ActionName> RefToolAction(ToolCode code)
{
    for (const RefTool& t : kRefTools) {
        if (t.code == code)
            return t.action;
    }
    return std::nullopt;
}

// One pick of a tool: the picked point (1..3) a click fills and the marker step it draws.
struct Pick {
    int point;
    int step;
};

// The list is in click order. Tools with two clicks may still fill point 3, because
// RunConstruction reads the direction from there: the survey takes points 1 and 3 and leaves point
// 2 alone. The marker step is separate, so the second click draws marker 2 for the distance tool
// but marker 3 for the survey. An empty list means the tool has no picks of this kind.
std::vector<Pick> PicksOf(ToolCode tool)
{
    switch (tool) {
    case kToolRefPointByDistance:
        return {{1, 1}, {3, 2}};
    case kToolRefPointMiddle:
        return {{1, 1}, {2, 2}};
    case kToolRefPointSurvey:
        return {{1, 1}, {3, 3}};
    case kToolRefPointNotchByAngle:
    case kToolRefPointNotchByLine:
    case kToolRefPointPerpendicular:
    case kToolRefPointPolar:
    case kToolDistance:
    case kToolRotateBy3Points:
        return {{1, 1}, {2, 2}, {3, 3}};
    default:
        return {};
    }
}

// Returns a reference into the state, so assigning to the result stores the pick. Any index other
// than 1 or 2 lands on point 3.
engine::Point& PickedPoint(project::MainState& s, int index)
{
    return index == 1 ? s.PickedPoint1 : index == 2 ? s.PickedPoint2 : s.PickedPoint3;
}

// The remembered dialog values in MainState::RefPointValues.
enum RefValue : std::size_t {
    // The names are plain indices from 0 to 9, so RefPointValues needs at least ten places;
    // appending at the end leaves the existing values where they are.
    kNotchAngle1 = 0,
    kNotchAngle2,
    kNotchLength1,
    kNotchLength2,
    kPerpendicular1,
    kPerpendicular2,
    kSurveyAngle,
    kSurveyDistance,
    kPolarAngle,
    kPolarDistance,
};

} // namespace

ConstructionTools::ConstructionTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
}

ConstructionTools::~ConstructionTools()
{
    // Deleting a null pointer does nothing, so no test is needed when the form does not exist.
    delete manualForm_.data();
}

// ---------------------------------------------------------------------------------------------
// Commands

void ConstructionTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    // The tool flag makes the action checkable and puts it into the MapTools group; without it the
    // action is a plain command. Captions are UTF-8 literals, and a null hint becomes an empty
    // string.
    const auto add = [&actions](ActionName name, const char* caption, const char* hint,
                                std::function<void()> run, bool tool = false) {
        return actions.Add({.name = name,
                            .caption = QString::fromUtf8(caption),
                            .hint = hint ? QString::fromUtf8(hint) : QString(),
                            .checkable = tool,
                            .group = tool ? QStringLiteral("MapTools") : QString()},
                           std::move(run));
    };
    const auto menu = [&actions](const char* menuName, ActionName action) {
        actions.PlaceInMenu(QString::fromLatin1(menuName), action);
    };
    const auto bar = [&actions](const char* barName, ActionName action) {
        actions.PlaceOnToolBar(QString::fromLatin1(barName), action);
    };

    // Added before the loop so that the label stands in front of the tool buttons. Inside this
    // statement bar is the toolbar, not the lambda above.
    if (QToolBar* bar = actions.ToolBar(QStringLiteral("TOOLBAR_OPPT")))
        bar->addWidget(new QLabel(U(" Построение опорных точек: ")));
    for (const RefTool& t : kRefTools) {
        // Copied for the lambda, which runs long after the loop has ended.
        const ToolCode code = t.code;
        add(
            t.action, t.caption, t.hint, [this, code] { ArmReferencePointTool(code); }, true);
        menu("MENU_OPPTS", t.action);
        bar("TOOLBAR_OPPT", t.action);
    }
    add(ACT_OPPTS_BYOBJ, "Опорные точки по узлам объекта", nullptr,
        [this] { ACT_OPPTS_BYOBJExecute(); });
    add(ACT_OPPTS_PREV, "Построить предыдущие опорные точки", nullptr,
        [this] { ACT_OPPTS_PREVExecute(); });
    add(ACT_OPPTS_CLEAR, "Удалить опорные точки", nullptr, [this] { ACT_OPPTS_CLEARExecute(); });
    // Added directly, not through add: it needs a check mark that starts on, but must stay outside
    // the MapTools group, where it would take part in the choice of the tool.
    actions.Add({.name = ACT_OPPTS_SHOW,
                 .caption = U("Отображать опорные точки"),
                 .checkable = true,
                 .checked = true},
                [this] { ACT_OPPTS_SHOWExecute(); });
    // Only its check mark counts: the selection event reads it.
    actions.Add({.name = ACT_OPPTS_EDITABLE,
                 .caption = U("Слой опорных точек редактируемый"),
                 .checkable = true,
                 .checked = true},
                [] {});
    menu("MENU_OPPTS", kMenuSeparator);
    for (ActionName name :
         {ACT_OPPTS_BYOBJ, ACT_OPPTS_PREV, ACT_OPPTS_CLEAR, ACT_OPPTS_SHOW})
        menu("MENU_OPPTS", name);
    bar("TOOLBAR_OPPT", ACT_OPPTS_BYOBJ);
    bar("TOOLBAR_OPPT", kMenuSeparator);
    for (ActionName name : {ACT_OPPTS_PREV, ACT_OPPTS_CLEAR, ACT_OPPTS_SHOW})
        bar("TOOLBAR_OPPT", name);
    menu("MENU_SETT", ACT_OPPTS_EDITABLE);

    add(
        ACT_GEOBUILD_MOVE, "Точное перемещение", nullptr, [this] { ACT_GEOBUILD_MOVEExecute(); },
        true);
    // A plain command without a check mark, although RegisterTools also gives cloning an entry in
    // the tool table.
    add(ACT_GEOBUILD_CLONE, "Клонирование объектов", nullptr,
        [this] { ACT_GEOBUILD_CLONEExecute(); });
    add(
        ACT_GEOBUILD_ROTATE_TOLINE, "Повернуть к горизонтали", nullptr,
        [this] { ACT_GEOBUILD_ROTATE_TOLINEExecute(); }, true);
    add(
        ACT_GEOBUILD_ROTATE_BY3PT, "Повернуть по трем точкам",
        "Повернуть по трем точкам (центр, откуда, куда)",
        [this] { ACT_GEOBUILD_ROTATE_BY3PTExecute(); }, true);
    add(
        ACT_ANALYSE_SPLIT_LINE, "Разделить линию по узлу", nullptr,
        [this] { ACT_ANALYSE_SPLIT_LINEExecute(); }, true);
    add(ACT_GEO_EDIT, "Информация об объекте", "Информация об объекте (координаты, стиль)",
        [this] { ACT_GEO_EDITExecute(); });
    add(ACT_GEOBUILD_MANUAL, "Построение по координатам", nullptr,
        [this] { ACT_GEOBUILD_MANUALExecute(); });
    // The order of this list is the order of both the menu and the toolbar.
    for (ActionName name : {ACT_GEOBUILD_MOVE, ACT_GEOBUILD_CLONE,
                             ACT_GEOBUILD_ROTATE_TOLINE, ACT_GEOBUILD_ROTATE_BY3PT,
                             ACT_ANALYSE_SPLIT_LINE, ACT_GEO_EDIT, ACT_GEOBUILD_MANUAL}) {
        menu("MENU_GEOBUILD", name);
        bar("TOOLBAR_GEOBUILD", name);
    }

    add(ACT_GEOBUILD_POINT_FROM_FILE_NXY, "Импортировать пикеты", nullptr,
        [this] { ACT_GEOBUILD_POINT_FROM_FILE_NXYExecute(); });
    add(ACT_GEOBUILD_POINT_TO_FILE_NXY, "Сохранить пикеты", nullptr,
        [this] { ACT_GEOBUILD_POINT_TO_FILE_NXYExecute(); });
    add(ACT_GEOBUILD_POINT_RENAME, "Изменить имя пикета", nullptr,
        [this] { ACT_GEOBUILD_POINT_RENAMEExecute(); });
    // In the main menu under "Геодезия", and after a separator at the very end of the
    // geometry operations, whichever commands are placed there later.
    actions.PlaceAtMenuEnd(QStringLiteral("MENU_GEOBUILD"), kMenuSeparator);
    for (ActionName name : {ACT_GEOBUILD_POINT_FROM_FILE_NXY, ACT_GEOBUILD_POINT_TO_FILE_NXY,
                             ACT_GEOBUILD_POINT_RENAME}) {
        menu("MENU_GEODESY", name);
        actions.PlaceAtMenuEnd(QStringLiteral("MENU_GEOBUILD"), name);
    }
}

// For each tool, arm puts it back to work and finish receives the geometry the user has drawn. The
// reference-point tools share one finisher, which tells them apart by MainState::ToolMode, so the
// mode must be set before the geometry arrives.
void ConstructionTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    using G = const engine::Geometry&;
    for (const RefTool& t : kRefTools) {
        const ToolCode code = t.code;
        table.Register(code, {.arm = [this, code] { ArmReferencePointTool(code); },
                              .finish = [this](G g) { ReferencePointConstruction(g); }});
    }
    // The distance tool is armed by the drawing tools' command; only its finisher is here.
    const project::ToolEntry* distance = table.Find(kToolDistance);
    // The hooks are copied and only finish is replaced; registering a fresh set would lose the arm
    // hook already in the table. If there is no entry yet, the tool gets a finisher alone.
    project::ToolHooks hooks = distance ? distance->hooks : project::ToolHooks{};
    hooks.finish = [this](G g) { CreateDistance(g); };
    table.Register(kToolDistance, hooks);
    table.Register(kToolPreciseMove, {.arm = [this] { ACT_GEOBUILD_MOVEExecute(); },
                                      .finish = [this](G g) { PreciseMove(g); }});
    table.Register(kToolClone, {.arm = [this] { ACT_GEOBUILD_CLONEExecute(); },
                                .finish = [this](G g) { CloneObjects(g); }});
    table.Register(kToolRotateToLine, {.arm = [this] { ACT_GEOBUILD_ROTATE_TOLINEExecute(); },
                                       .finish = [this](G g) { RotateToHorizontal(g); }});
    table.Register(kToolSplitLine, {.arm = [this] { ACT_ANALYSE_SPLIT_LINEExecute(); },
                                    .finish = [this](G g) { SplitLineAtNode(g); }});
    table.Register(kToolRotateBy3Points, {.arm = [this] { ACT_GEOBUILD_ROTATE_BY3PTExecute(); },
                                          .finish = [this](G g) { RotateBy3Points(g); }});
}

// May be called repeatedly: a map that is already bound is skipped, so its mouse events are not
// connected twice, and a different map is bound when it appears.
void ConstructionTools::BindMap()
{
    engine::MapControl* map = Map();
    if (!map || boundMap_ == map)
        return;
    boundMap_ = map;
    // The Alt of a precise move is read when its line ends, from the map's own mouse events.
    const auto keep = [this](engine::MapMouseEvent& e) { lastMouseModifiers_ = e.Shift; };
    connect(map, &engine::MapControl::OnMouseDown, this, keep);
    connect(map, &engine::MapControl::OnMouseUp, this, keep);
}

// ---------------------------------------------------------------------------------------------
// Helpers

engine::MapControl* ConstructionTools::Map() const
{
    return editor_.QuonMap();
}

// Null without a workspace, so callers test the result before using it.
engine::DataSourcePtr ConstructionTools::Project() const
{
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(QLatin1String(project::kProjectAlias)) : nullptr;
}

QString ConstructionTools::Floor() const
{
    return editor_.services().Project().FloorSuffix();
}

// Datasets are kept per floor under the kind and the floor suffix: kind "x" with suffix "1" gives
// "x_1". The result is null when the project source is not open.
engine::DatasetPtr ConstructionTools::FloorDataset(const QString& kind) const
{
    const engine::DataSourcePtr kvz = Project();
    return kvz ? kvz->Datasets().Item(kind + QLatin1Char('_') + Floor()) : nullptr;
}

void ConstructionTools::RefreshMap()
{
    if (engine::MapControl* map = Map())
        map->Refresh();
}

void ConstructionTools::Refuse(const QString& reason)
{
    editor_.RefusalMessage(reason);
}

// The picks are not cleared here. They stay set until the timer acts, so the markers remain
// visible for a moment and the click handlers, finding no unset point, ignore clicks made in
// between.
void ConstructionTools::RearmLater()
{
    RefreshMap();
    editor_.services().Project().StartTimerTrackerClear();
}

// When DialogRunner is set it answers in place of the modal loop, and its result is treated just
// like that of exec.
int ConstructionTools::RunDialog(QDialog& dialog)
{
    if (DialogRunner)
        return DialogRunner(dialog);
    return dialog.exec();
}

bool ConstructionTools::RunAction(ActionName name)
{
    return editor_.Actions().Execute(name);
}

void ConstructionTools::RefreshPanels()
{
    project::Services& s = editor_.services();
    s.Project().UpdateSelectionActions(true);
    s.Rooms().ShowObjectInfo(false, false);
    s.Rooms().ShowMaterialPanel(false);
    s.Styles().ShowPropertyPanel(false, false);
}

// Closes an undo step for added records with the map selection out of the way. The ids are copied
// first, the selection is emptied, the step is ended, and the ids are put back if the caller asked
// to keep them. Without a map there is no selection to protect, and the step is simply ended.
bool ConstructionTools::EndAddStep(project::UndoStep& step, const engine::Recordset& added,
                                   bool clearSelection)
{
    engine::MapControl* map = Map();
    if (!map)
        return step.EndAdd(added, clearSelection);
    engine::Selection& selection = map->Selection();
    const engine::DatasetPtr before = selection.Dataset();
    const std::vector<qint64> kept = selection.IDs();
    selection.Clear();
    const bool ok = step.EndAdd(added, clearSelection);
    // The old ids are restored only if they belong to the dataset that received the records; a
    // selection in another dataset stays cleared.
    if (!clearSelection && before && before == added.Dataset()) {
        for (qint64 id : kept)
            selection.Add(id);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Reference-point tools

void ConstructionTools::ArmReferencePointTool(ToolCode code)
{
    // The check mark is set here and not left to the click, because the tool table's arm hook also
    // comes this way, without the user pressing the button.
    editor_.services().Project().ArmTool(code);
    if (const std::optional<ActionName> name = RefToolAction(code))
        editor_.Actions().SetChecked(*name, true);
}

// Writes one point into the floor's "x" dataset as a single undo step. False means that the
// dataset or the recordset was not available, or that adding or ending the step failed; the
// callers here go on to re-arm either way.
bool ConstructionTools::StoreReferencePoint(double x, double y, bool clearSelection)
{
    const engine::DatasetPtr points = FloorDataset(QStringLiteral("x"));
    if (!points)
        return false;
    engine::GeoPoint point(x, y);
    point.SetStyle(editor_.State().StyleSet.StyleOppt);
    // The condition is true for no record, which gives an empty recordset to add to without
    // loading the existing points.
    engine::RecordsetPtr rs = points->Query(QStringLiteral("-1>0"));
    if (!rs)
        return false;
    // Opened before the record is added and closed by EndAddStep after Update; a failed add leaves
    // without ending it.
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!rs->AddNew(point) || !rs->Update())
        return false;
    return EndAddStep(step, *rs, clearSelection);
}

// Draws the marker of one step on the tracking layer. The pick must already be stored, since the
// position is read back from the state. A step the current tool does not have draws nothing.
void ConstructionTools::DrawConstructionMarkers(int step)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    engine::TrackingLayer& tracking = map->TrackingLayer();
    const ToolCode tool = s.ToolMode;
    int pointIndex = 0;
    for (const Pick& p : PicksOf(tool)) {
        if (p.step == step)
            pointIndex = p.point;
    }
    if (pointIndex > 0) {
        const engine::Point at = PickedPoint(s, pointIndex);
        engine::GeoPoint point(at);
        engine::Style style = s.StyleSet.StyleOppt;
        style.Color = 0;
        // Two symbols go on the same spot: first the ordinary reference point in colour 0, then
        // the marker of the step over it.
        tracking.Add(point, style);
        // The step symbols have consecutive codes, so step 1 gives the first code and step 3 the
        // first plus 2.
        style.SymbolCode = styles::kConstructionPointSymbol1 - 1 + step;
        // The rotation by three points shows the same symbol at each of its picks, told apart from
        // the others by colour, not by number.
        if (tool == kToolRotateBy3Points) {
            style.SymbolCode = styles::kReferencePointSymbol;
            style.Color = 255;
        }
        tracking.Add(point, style);
        // By the second step both ends are known, so the measured segment is shown while the user
        // chooses the place of the text.
        if (tool == kToolDistance && step == 2) {
            style.LineWidth = 1;
            style.LineStyle = 0;
            tracking.Add(engine::GeoLine(engine::Points{s.PickedPoint1, s.PickedPoint2}), style);
        }
    }
    tracking.Refresh();
}

// Each click fills the first unset pick of the current tool, and the click that fills the last one
// starts the construction. The progress lives in the picked points themselves; there is no
// separate counter. Geometry other than a point, or a mode that is not a reference-point tool, is
// ignored.
void ConstructionTools::ReferencePointConstruction(const engine::Geometry& tracked)
{
    project::MainState& s = editor_.State();
    const ToolCode tool = s.ToolMode;
    if (!IsReferencePointTool(tool) || tracked.GeometryType() != engine::kGeoPoint)
        return;
    const engine::Point click = tracked.InnerPoint();
    if (tool == kToolRefPoint) {
        // Clicks before the re-arm are ignored: one point per arming.
        if (!project::IsUnset(s.PickedPoint1))
            return;
        s.PickedPoint1 = click;
        // Here the selection is kept, unlike for the constructed points, which are stored with
        // clearSelection true.
        StoreReferencePoint(click.X, click.Y, false);
        RearmLater();
        return;
    }
    const std::vector<Pick> picks = PicksOf(tool);
    for (std::size_t i = 0; i < picks.size(); ++i) {
        engine::Point& p = PickedPoint(s, picks[i].point);
        if (!project::IsUnset(p))
            continue;
        p = click;
        DrawConstructionMarkers(picks[i].step);
        // More picks are due, so the tool waits for the next click.
        if (i + 1 < picks.size())
            return;
        // Remembered before the construction runs, so the picks can be replayed even if the dialog
        // is cancelled or the result refused. Point 3 goes to index 2; slots the tool does not use
        // keep their old content.
        for (const Pick& k : picks)
            s.RefPoints[static_cast<std::size_t>(k.point - 1)] = PickedPoint(s, k.point);
        LastConstructionTool = tool;
        RunConstruction(tool);
        RearmLater();
        return;
    }
    // Every point is taken: the click comes before the re-arm and is lost with it.
}

void ConstructionTools::ACT_OPPTS_PREVExecute()
{
    // The single point has nothing to build again.
    if (!IsReferencePointTool(LastConstructionTool) || LastConstructionTool == kToolRefPoint) {
        common::ShowMessage(U("Инструмент построения опорной точки уже забыт."));
        return;
    }
    project::MainState& s = editor_.State();
    // The reset comes first and the mode is set after it, because the replay takes its tool from
    // ToolMode.
    editor_.services().Project().ResetTool();
    s.ToolMode = LastConstructionTool;
    if (const std::optional<ActionName> name = RefToolAction(s.ToolMode))
        editor_.Actions().SetChecked(*name, true);
    ReferencePointReplay();
}

// Does what the final click does, with the points taken from RefPoints instead of the mouse. The
// dialog is shown again, so the same picks can be tried with other values.
void ConstructionTools::ReferencePointReplay()
{
    project::MainState& s = editor_.State();
    const ToolCode tool = s.ToolMode;
    const std::vector<Pick> picks = PicksOf(tool);
    for (const Pick& k : picks) {
        // Restored before the marker is drawn, since DrawConstructionMarkers reads the position
        // from the picked point.
        PickedPoint(s, k.point) = s.RefPoints[static_cast<std::size_t>(k.point - 1)];
        DrawConstructionMarkers(k.step);
    }
    LastConstructionTool = tool;
    RunConstruction(tool);
    RearmLater();
}

bool ConstructionTools::AskGeoBuild(TFormGeoBuild& form)
{
    return RunDialog(form) != QDialog::Rejected;
}

// Asks for the values the tool needs, remembers them and stores the resulting point. The dialog
// cases keep one order: refuse coinciding base points where there are two, fill the form, show it,
// copy the values back, compute. Cancelling returns before anything is copied, so the remembered
// values stay as they were.
void ConstructionTools::RunConstruction(ToolCode tool)
{
    project::MainState& s = editor_.State();
    auto& v = s.RefPointValues;
    const engine::Point a = s.PickedPoint1;
    const engine::Point b = s.PickedPoint2;
    const engine::Point d = s.PickedPoint3;
    // Stores a constructed point or shows its refusal. Whole texts go out plain, because the usual
    // refusal puts its own words in front of the reason.
    const auto store = [this](const ConstructedPoint& c) {
        if (c.Ok())
            StoreReferencePoint(c.point->X, c.point->Y, true);
        else if (c.wholeText)
            editor_.RefusalMessagePlain(c.refusal);
        else
            Refuse(c.refusal);
    };
    // Tested ahead of the dialog so that the user does not type values for a construction that
    // must fail; the geometry routines repeat the test for themselves.
    const auto sameBase = [&] {
        if (!(a == b))
            return false;
        Refuse(SamePointsRefusal());
        return true;
    };
    const auto makeForm = [this](GeoBuildKind kind) {
        auto form = std::make_unique<TFormGeoBuild>(kind, editor_.MainWindow());
        // Left true on return: the caller writes the remembered values and then sets it to false
        // before showing the form.
        form->Filling = true;
        for (QLabel* unit : {form->LabelLength1Unit, form->LabelLength2Unit}) {
            // A form without a length row has no unit label, and the pointer stays null.
            if (unit)
                unit->setText(U("м"));
        }
        return form;
    };

    switch (tool) {
    case kToolRefPointByDistance: {
        // A direction point on the start point gives no direction.
        if (a == d) {
            Refuse(SamePointsRefusal());
            return;
        }
        // A local copy is edited, so a cancelled question does not touch the remembered distance.
        double length = s.RefPointDistance;
        if (!editor_.services().Walls().AskLength(U("Введите расстояние (м):"), true, length))
            return;
        s.RefPointDistance = length;
        store(PointByDistance(a, d, length));
        return;
    }
    case kToolRefPointMiddle:
        store(MiddlePoint(a, b));
        return;
    case kToolRefPointNotchByAngle: {
        if (sameBase())
            return;
        auto form = makeForm(GeoBuildKind::NotchByAngle);
        form->SetAngle1(v[kNotchAngle1]);
        form->SetAngle2(v[kNotchAngle2]);
        form->Filling = false;
        if (!AskGeoBuild(*form))
            return;
        // Kept before the computation, so values that lead to a refusal are offered again next
        // time.
        v[kNotchAngle1] = form->Angle1();
        v[kNotchAngle2] = form->Angle2();
        store(NotchByAngle(a, b, d, v[kNotchAngle1], v[kNotchAngle2]));
        return;
    }
    case kToolRefPointNotchByLine: {
        if (sameBase())
            return;
        auto form = makeForm(GeoBuildKind::NotchByLine);
        form->SetLength1(v[kNotchLength1]);
        form->SetLength2(v[kNotchLength2]);
        // The form cannot see the picked points, so it is given their distance for its own check
        // of the two lengths.
        form->BaseDistance = common::Distance(a.X, a.Y, b.X, b.Y);
        form->Filling = false;
        if (!AskGeoBuild(*form))
            return;
        v[kNotchLength1] = form->Length1();
        v[kNotchLength2] = form->Length2();
        // The two circles stay on the tracking layer until the re-arm.
        if (engine::MapControl* map = Map()) {
            // Drawn before the crossing is computed, so the circles are on the map even when they
            // miss each other and the construction is refused; the user can then see by how much.
            for (const auto& [centre, radius] :
                 {std::pair{a, v[kNotchLength1]}, std::pair{b, v[kNotchLength2]}}) {
                engine::GeoCircle circle(centre, radius);
                if (const auto outline = circle.ConvertToLine(360)) {
                    map->TrackingLayer().Add(*outline, s.StyleSet.StyleDefLine);
                    map->TrackingLayer().Refresh();
                }
            }
        }
        store(NotchByLine(a, b, d, v[kNotchLength1], v[kNotchLength2]));
        return;
    }
    case kToolRefPointPerpendicular: {
        if (sameBase())
            return;
        auto form = makeForm(GeoBuildKind::Perpendicular);
        form->SetLength1(v[kPerpendicular1]);
        form->SetLength2(v[kPerpendicular2]);
        form->Filling = false;
        if (!AskGeoBuild(*form))
            return;
        v[kPerpendicular1] = form->Length1();
        v[kPerpendicular2] = form->Length2();
        // The first length runs from a along the base line, the second at right angles to it,
        // towards the third pick.
        store(PerpendicularPoint(a, b, d, v[kPerpendicular1], v[kPerpendicular2]));
        return;
    }
    case kToolRefPointSurvey: {
        // There is no test for coinciding base points: this tool has one station and a direction
        // pick, and the base direction is north. SurveyPoint returns a bare point, which is
        // wrapped as a success below.
        auto form = makeForm(GeoBuildKind::Survey);
        form->SetAngle1(v[kSurveyAngle]);
        form->SetLength1(v[kSurveyDistance]);
        form->Filling = false;
        if (!AskGeoBuild(*form))
            return;
        v[kSurveyAngle] = form->Angle1();
        v[kSurveyDistance] = form->Length1();
        store(ConstructedPoint::At(SurveyPoint(a, d, v[kSurveyAngle], v[kSurveyDistance])));
        return;
    }
    case kToolRefPointPolar: {
        if (sameBase())
            return;
        auto form = makeForm(GeoBuildKind::Polar);
        form->SetAngle1(v[kPolarAngle]);
        form->SetLength1(v[kPolarDistance]);
        form->Filling = false;
        if (!AskGeoBuild(*form))
            return;
        v[kPolarAngle] = form->Angle1();
        v[kPolarDistance] = form->Length1();
        // The angle is counted from a → b, where the survey counts it from north.
        store(PolarPoint(a, b, d, v[kPolarAngle], v[kPolarDistance]));
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// The distance tool

void ConstructionTools::CreateDistance(const engine::Geometry& tracked)
{
    project::MainState& s = editor_.State();
    if (s.ToolMode != kToolDistance || tracked.GeometryType() != engine::kGeoPoint)
        return;
    const engine::Point click = tracked.InnerPoint();
    int step = 0;
    for (int i = 1; i <= 3; ++i) {
        if (project::IsUnset(PickedPoint(s, i))) {
            step = i;
            break;
        }
    }
    // All three points are taken and the re-arm is still to come, so the click is ignored.
    if (step == 0)
        return;
    PickedPoint(s, step) = click;
    DrawConstructionMarkers(step);
    if (step < 3)
        return;

    const engine::Point p1 = s.PickedPoint1;
    const engine::Point p2 = s.PickedPoint2;
    const double length = engine::GeoLine(engine::Points{p1, p2}).Length();
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    const engine::DataSourcePtr kvz = Project();
    // Two equal ends give a length of 0 and no text, but the tool is still re-armed below.
    if (length > 0 && objects && kvz) {
        engine::GeoText text;
        text.SetTextStyle(s.IsSpecialFloor ? s.StyleSet.StyleRoomDistanceText500
                                           : s.StyleSet.StyleRoomDistanceText);
        text.GetTextStyle().Align = 1;
        engine::TextPart part;
        part.X = s.PickedPoint3.X;
        part.Y = s.PickedPoint3.Y;
        part.Text = common::FloatToStrF(length, 10, 2);
        // The text follows the direction of the measured segment, while its position comes from
        // the third click, so it may stand well away from the segment.
        part.Angle = common::TextAngle(common::DirectionAngle(2, p1.X, p1.Y, p2.X, p2.Y));
        text.AddPart(part);
        engine::RecordsetPtr rs = objects->Query(QStringLiteral("-1>0"));
        // An id is requested only once there is a recordset to write to. An empty id means that
        // none was given, and nothing is written.
        const QString id = rs ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
        if (!id.isEmpty()) {
            project::UndoStep undo(editor_, engine::kStepPlain);
            // The conditions run left to right and stop at the first failure, so the step is
            // closed only for a record that has its geometry, id and type and was saved.
            if (rs->AddNew(text) && rs->SetFieldValue(QStringLiteral("id_"), id) &&
                rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("distance")) &&
                rs->Update())
                EndAddStep(undo, *rs, true);
        }
    }
    RearmLater();
}

// ---------------------------------------------------------------------------------------------
// Reference-point commands

void ConstructionTools::ACT_OPPTS_CLEARExecute()
{
    // Yes removes the last point, Yes to all removes every point of the floor, and any other
    // answer changes nothing.
    const int answer = common::AskConfirm(U("Удалить последнюю точку или все?"),
                                          common::mbYes | common::mbCancel | common::mbYesToAll);
    if (answer != common::mrYes && answer != common::mrYesToAll)
        return;
    const engine::DatasetPtr points = FloorDataset(QStringLiteral("x"));
    engine::RecordsetPtr all = points ? points->Query(QString()) : nullptr;
    if (all && all->RecordCount() > 0) {
        if (engine::MapControl* map = Map()) {
            engine::Selection& selection = map->Selection();
            // A selection in this dataset is dropped before the deletion, as it could go on naming
            // records that no longer exist. Selections in other datasets are left alone.
            if (selection.Count() > 0 && selection.Dataset() &&
                selection.Dataset()->Name().compare(points->Name(), Qt::CaseInsensitive) == 0)
                selection.Clear();
        }
        if (answer == common::mrYes) {
            all->MoveLast();
            // The last record is queried again by its id, so the undo step receives a recordset
            // holding that one point and not the whole dataset.
            engine::RecordsetPtr last = points->Query(engine::QmIdEquals(all->GetID()));
            if (last && last->RecordCount() == 1) {
                // Built while the record still exists, since undo needs its content; the step is
                // ended only if the deletion succeeded.
                project::UndoStep step(editor_, project::UndoStep::Records::Deleted, *last,
                                       engine::kStepPlain);
                last->MoveFirst();
                if (last->Delete())
                    step.End();
            }
        } else {
            project::UndoStep step(editor_, project::UndoStep::Records::Deleted, *all,
                                   engine::kStepPlain);
            if (all->DeleteRecords())
                step.End();
        }
    }
    // Runs even when there was nothing to delete.
    RefreshPanels();
    RefreshMap();
}

// The check mark is the source of truth: by the time the command runs, the action has already
// toggled, and the layer is made to follow it.
void ConstructionTools::ACT_OPPTS_SHOWExecute()
{
    const QAction* show = editor_.Actions().Action(ACT_OPPTS_SHOW);
    if (engine::MapControl* map = Map()) {
        // Layers are named dataset@source, so the reference points of floor suffix "1" are looked
        // up as "x_1@" followed by the project alias. A layer that is not on the map is skipped.
        engine::Layer* layer =
            map->Layers().Item(QStringLiteral("x_") + Floor() + QLatin1Char('@') +
                               QLatin1String(project::kProjectAlias));
        if (layer && show)
            layer->SetVisible(show->isChecked());
    }
    editor_.RefreshWorkspaceViews();
    RefreshMap();
    editor_.services().Project().SyncRefPointActions();
}

// Adds a reference point for each vertex of one geometry. A line is read as it is; other shapes
// are first converted to an outline. The caller owns the undo step and the recordset, so several
// objects can share them.
void ConstructionTools::AddVertexPoints(const engine::Geometry& geometry, engine::Recordset& target)
{
    const int type = geometry.GeometryType();
    std::unique_ptr<engine::GeoLine> converted;
    const engine::GeoLine* outline = nullptr;
    if (type == engine::kGeoLine) {
        outline = static_cast<const engine::GeoLine*>(&geometry);
    } else {
        // converted owns the outline and must outlive the loop below, which reads it through the
        // plain pointer.
        converted = geometry.ConvertToLine(editor_.State().CircleRoundPrecision);
        outline = converted.get();
    }
    if (!outline)
        return;
    const bool closed = type != engine::kGeoLine;
    engine::GeoPoint point;
    point.SetStyle(editor_.State().StyleSet.StyleOppt);
    for (const engine::Points& part : outline->Parts()) {
        int n = part.Count();
        // A ring repeats its first point at the end.
        if (closed && n > 1 && part.Item(1) == part.Item(n))
            --n;
        for (int i = 1; i <= n; ++i) {
            point.X = part.Item(i).X;
            point.Y = part.Item(i).Y;
            // A vertex that cannot be added is skipped and the rest go on. The same point object
            // is reused, with new coordinates for each vertex.
            if (target.AddNew(point, false))
                target.Update();
        }
    }
}

void ConstructionTools::ACT_OPPTS_BYOBJExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0) {
        Refuse(U("Нет выделенных объектов."));
        return;
    }
    engine::RecordsetPtr selected = map->Selection().ToRecordset(false);
    const engine::DatasetPtr points = FloorDataset(QStringLiteral("x"));
    if (!selected || !points)
        return;
    // An empty recordset in the points dataset, which collects the new points of all the selected
    // objects.
    engine::RecordsetPtr target = points->Query(QStringLiteral("-1>0"));
    if (!target)
        return;
    // One step spans the whole selection, so a single undo removes all the points it produced.
    project::UndoStep step(editor_, engine::kStepPlain);
    const auto takes = [](int type) {
        return type == engine::kGeoLine || type == engine::kGeoRegion || type == engine::kGeoRect;
    };
    for (int k = 1; k <= selected->RecordCount(); ++k) {
        selected->MoveTo(k);
        const engine::GeometryPtr g = selected->GetGeometry();
        if (!g)
            continue;
        if (takes(g->GeometryType())) {
            AddVertexPoints(*g, *target);
        } else if (g->GeometryType() == engine::kGeoCompound) {
            // Compounds are opened one level deep: members that are lines, regions or rectangles
            // give points, while a compound inside a compound is passed over.
            const auto& group = static_cast<const engine::GeoCompound&>(*g);
            for (int i = 1; i <= group.PartCount(); ++i) {
                const engine::GeometryPtr member = group.GetGeometry(i);
                if (member && takes(member->GeometryType()))
                    AddVertexPoints(*member, *target);
            }
        }
    }
    // Ends the step with clearSelection true, so the objects that supplied the vertices do not
    // stay selected.
    EndAddStep(step, *target, true);
    RefreshMap();
}

} // namespace drawing
