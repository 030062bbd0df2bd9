// The tool-mode state: arming the tools of the tool table, the routines that keep the tool's
// commands, edits and template lists in step, and the typed-input panel's store and dispatch.

#include "project/tool_controller.h"

#include "common/number_text.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_kind.h"
#include "project/project_datasets.h"
#include "project/project_services_relay.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <array>
#include <utility>

namespace project {
namespace {

// The literals are UTF-8 and hold Cyrillic captions, so they are decoded explicitly rather than by
// the locale or as Latin-1.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Rubber bands and boxes: blue; the ruler draws red.
constexpr engine::ColorRef kTrackingBlue = 0xFF0000;
// The low byte is the red one, so 0x0000FF is red and 0xFF0000 above it is blue, the reverse of
// the usual RRGGBB reading.
constexpr engine::ColorRef kTrackingRed = 0x0000FF;

// The order is that of MainState::WallPosition: CheckToolAction compares the index here with that
// field, so 0 ticks the first command, 1 the second and 2 the third. Reordering the array would
// tick the wrong side.
constexpr ActionName kWallSideActions[] = {ACT_WALL_POS_UP, ACT_WALL_POS_DOWN, ACT_WALL_POS_CENTER};

// The commands enabled only while something is selected.
constexpr ActionName kSelectionActions[] = {
    ACT_OBJ_DEL,
    ACT_OBJ_COPY,
    ACT_STYLE_EDIT,
    ACT_STYLE_EDIT_POINT,
    ACT_STYLE_EDIT_LINE,
    ACT_STYLE_EDIT_REGION,
    ACT_STYLE_EDIT_TEXT,
    ACT_TEXT_EDIT,
    ACT_GEO_EDIT,
    ACT_STYLE_WALL,
    ACT_STYLE_SELECT,
    ACT_ANALYSE_TOLINE,
    ACT_ANALYSE_TOREGION,
    ACT_ANALYSE_SPLIT_LINE,
    ACT_GEOBUILD_MOVE,
    ACT_GEOBUILD_UNION,
    ACT_GEOBUILD_FLIP,
    ACT_GEOBUILD_CLONE,
    ACT_GEOBUILD_GROUP,
    ACT_GEOBUILD_UNGROUP,
    ACT_GEOBUILD_ROTATE,
    ACT_GEOBUILD_SCALE,
    ACT_GEOBUILD_DIST_IN,
    ACT_GEOBUILD_DIST_OUT,
    ACT_GEOBUILD_WH,
    ACT_GEOBUILD_ROTATE_TOLINE,
    ACT_GEOBUILD_ROTATE_BY3PT,
    ACT_GEOBUILD_OBJCONVERT,
    ACT_GEOBUILD_OBJS_FOREGROUND,
    ACT_GEOBUILD_NUMERIC,
    ACT_GEOBUILD_LEN,
    ACT_GEOBUILD_SQ,
    ACT_GEOBUILD_DIRECTION,
    ACT_WALL_CONJION,
    ACT_WALL_BREAK,
    ACT_WALL_GEOM_EDIT2,
    ACT_WALL_GEOM_EDIT3,
    ACT_WALL_FROM_USEROBJ,
    ACT_WALL_COPY_STYLE,
    ACT_WALL_MOVE,
};

// The commands of the reference-point constructions, enabled while the points are shown.
constexpr ActionName kRefPointActions[] = {
    ACT_OPPTS_PT_CREATE,   ACT_OPPTS_PT_BY_DIST,    ACT_OPPTS_MIDDLEPOINT, ACT_OPPTS_NOTCHBYANG,
    ACT_OPPTS_NOTCHBYLINE, ACT_OPPTS_PERPENDICULAR, ACT_OPPTS_POLAR,       ACT_OPPTS_SURVEY,
    ACT_OPPTS_PREV,        ACT_OPPTS_CLEAR,         ACT_OPPTS_BYOBJ,
};

// ListViewWall rows 15-26 hold the materials in this order of WallMaterialIndex.
constexpr int kMaterialRowValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8, 11};

// The enabled flag matters beyond the look of the panel: AskParamsSave skips the thickness and
// side edits that are disabled, so disabling one also keeps its text out of the state.
void ClearAndEnable(QLineEdit* edit, bool enabled)
{
    edit->clear();
    edit->setEnabled(enabled);
}

// The panel's edits other than the thickness box, by their bits.
std::array<std::pair<AskEdit, QLineEdit*>, 9> AskEdits(TFormAskParams& p)
{
    // The pairs are built anew for each call because the pointers belong to the panel passed in.
    // EditWallThick has no bit here: the tool's size field decides about it, not the edits mask. A
    // new edit needs the array size in the return type raised as well.
    return {{{kAskWallLen, p.EditWallLen},
             {kAskWallAngle, p.EditWallAngle},
             {kAskThick1, p.EditThick1},
             {kAskThick2, p.EditThick2},
             {kAskSide1, p.EditSide1},
             {kAskSide2, p.EditSide2},
             {kAskRectHeight, p.EditRectHeight},
             {kAskRectWidth, p.EditRectWidth},
             {kAskCircleHeight, p.EditCircleHeight}}};
}

// Where each size of the thickness box is kept, and the ShowCreationParams kind that shows it in
// its template list.
struct SizeField {
    ToolSize size;
    // A pointer to member, so one table serves both directions: StartCreateTool reads the size
    // through it into the box, and AskParamsSave writes the typed value back through it.
    double MainState::*field;
    // Must agree with the case numbers in ShowCreationParams; a wrong number would refresh another
    // list and leave the changed size stale on screen.
    int creationParams;
};
// ToolSize::None has no row on purpose. A new size needs a row here, or the box stays empty for
// its tools and what is typed there is never stored.
constexpr SizeField kSizeFields[] = {
    {ToolSize::WallThickness, &MainState::WallThickness, 0},
    {ToolSize::WindowWidth, &MainState::WindowWidth, 4},
    {ToolSize::DoorWidth, &MainState::DoorWidth, 3},
    {ToolSize::OpeningWidth, &MainState::OpeningWidth, 5},
    {ToolSize::StairsWidth, &MainState::StairsWidth, 6},
};

// Null means that the tool takes no single size, and callers test for it before they touch the
// thickness box.
const SizeField* SizeFieldOf(ToolSize size)
{
    for (const SizeField& f : kSizeFields)
        if (f.size == size)
            return &f;
    return nullptr;
}

} // namespace

// The tool-state and history members of the project services.
class ToolController::Relay : public ProjectServicesRelay {
public:
    // Keeping a plain reference is enough because the controller owns the relay and so outlives
    // it.
    explicit Relay(ToolController& owner) : owner_(owner) {}

    void MakeLayerEditable(const QString& prefix) override { owner_.MakeLayerEditable(prefix); }
    void ResetTool() override { owner_.ResetTool(); }
    void StartCreateTool() override { owner_.StartCreateTool(); }
    void ArmTool(ToolCode code) override { owner_.ArmTool(code); }
    void CheckToolAction() override { owner_.CheckToolAction(); }
    void ClearTemplateMarks() override { owner_.ClearTemplateMarks(); }
    void TrackingToAskParams(double length, double angle) override
    {
        owner_.TrackingToAskParams(length, angle);
    }
    // Never null, since AskParams builds the panel on the first request; asking for the form here
    // is therefore enough to create it.
    TFormAskParams* AskParamsForm() override { return &owner_.AskParams(); }
    void ShowAskParamsAtCursor() override { owner_.ShowAskParamsAtCursor(); }
    void ShowCreationParams(int kind) override { owner_.ShowCreationParams(kind); }
    void UpdateSelectionActions(bool checkSelection) override
    {
        owner_.UpdateSelectionActions(checkSelection);
    }
    void UpdateUndoRedoActions() override { owner_.UpdateUndoRedoActions(); }
    void SyncRefPointActions() override { owner_.SyncRefPointActions(); }
    void QuonMapDblClick() override { owner_.QuonMapDblClick(); }

private:
    ToolController& owner_;
};

// Puts the tick back on the command that is really running after another one was refused. The tool
// state is asked first, then the map's Action; if neither names a command, the tick goes to
// ACT_TOOL_NULL.
void RestoreToolTick(Editor& editor, std::optional<ActionName> refused)
{
    ActionName running = ACT_TOOL_NULL;
    if (const std::optional<ActionName> armed = TickedCommand(editor.State())) {
        running = *armed;
    } else if (engine::MapControl* map = editor.QuonMap();
               map && (map->Action() == engine::kActionSelect ||
                       map->Action() == engine::kActionProgramSelect)) {
        // Both selection Actions count as the select tool: the user's own one and the one that
        // ResetTool sets from the program.
        running = ACT_TOOL_SELECT;
    }
    editor.Actions().SetChecked(running, true);
    // A refused command that is also the running one keeps its tick, for instance when the armed
    // tool is chosen again.
    if (refused && *refused != running)
        editor.Actions().SetChecked(*refused, false);
}

// The relay receives this object while it is still being built, which works because its
// constructor does no more than store the reference.
ToolController::ToolController(Editor& editor)
    : editor_(editor), relay_(std::make_unique<Relay>(*this))
{
    setObjectName(QStringLiteral("ToolController"));
}

ToolController::~ToolController()
{
    // The filter sits on the application object, which may outlive this controller, so it has to
    // be taken off before the object goes, and only if it was put on.
    if (hooked_)
        qApp->removeEventFilter(this);
    // The panel is a child of the main window, and deleting it here also takes it out of that
    // parent's list. If it was never requested the pointer is null and delete does nothing.
    delete askParams_;
}

// After this call, requests for the members the relay overrides arrive at this controller. The
// Relay itself exists from construction on, but it has no effect until it is installed.
void ToolController::InstallServices()
{
    relay_->InstallOver(editor_.services());
}

// The handlers capture this controller, so the registry must not run the two commands after the
// controller is destroyed.
void ToolController::CreateActions()
{
    ActionRegistry& actions = editor_.Actions();
    QAction* undo =
        actions.Add({.name = ACT_UNDO, .caption = U("Вернуть")}, [this] { ACT_UNDOExecute(); });
    QAction* redo =
        actions.Add({.name = ACT_REDO, .caption = U("Повторить")}, [this] { ACT_REDOExecute(); });
    // Nothing to take back before the first step.
    for (QAction* a : {undo, redo})
        if (a)
            a->setEnabled(false);
    // Undo is placed before redo in both the menu and the toolbar; the order of this list is the
    // order on screen.
    for (ActionName name : {ACT_UNDO, ACT_REDO}) {
        actions.PlaceInMenu(QStringLiteral("MENU_EDIT"), name);
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_EDIT"), name);
    }
}

// Connects tools to the services that do their work. A hook left unset means that the tool does
// nothing at that event: finish gets the completed geometry, rightFinish ends an open-ended
// drawing, preview follows the cursor and typed acts on the values of the panel.
void ToolController::RegisterServiceTools()
{
    ToolTable& table = editor_.Tools();
    // The services installed when the map's event comes.
    Services* s = &editor_.services();
    // The hooks are taken by value and moved on into the table, so each call below can pass a
    // temporary.
    const auto add = [&table](ToolCode code, ToolHooks hooks) {
        table.RegisterFallback(code, std::move(hooks));
    };
    using G = const engine::Geometry&;
    add(kToolRoom, {.finish = [s](G g) { s->Rooms().CreateRoomAtPoint(g); }});
    // All eight reference-point tools share one service call. It passes the geometry without the
    // tool code, so the service cannot tell the constructions apart by its argument.
    for (ToolCode code : kRefPointTools)
        add(code, {.finish = [s](G g) { s->Constructions().ReferencePointConstruction(g); }});
    add(kToolDistance, {.finish = [s](G g) { s->Constructions().CreateDistance(g); }});
    add(kToolPreciseMove, {.finish = [s](G g) { s->Constructions().PreciseMove(g); }});
    add(kToolUnderlayByLine, {.finish = [s](G g) { s->Output().MoveUnderlayByLine(g); }});
    add(kToolUnderlayToPoint, {.finish = [s](G g) { s->Output().MoveUnderlayToPoint(g); }});
    // No finish hook: this tool grows point by point, from clicks or typed values, and the right
    // button completes it.
    add(kToolOrtho,
        {.rightFinish = [s] { s->Drawing().FinishOrto(); },
         .preview = [s](bool final, double x, double y) { s->Drawing().PreviewOrto(final, x, y); },
         .typed = [s](TFormAskParams&) { s->Drawing().AddOrtoVertexFromParams(); }});
    add(kToolLabel, {.finish = [s](G g) { s->Labels().CreateMapLabel(g); }});
    add(kToolClone, {.finish = [s](G g) { s->Constructions().CloneObjects(g); }});
    add(kToolRuler, {.trackPreview = [s] { s->Drawing().PreviewRuler(); }});
    // The final flag is dropped here, unlike for the ortho, polyline and polygon previews: the
    // library object's preview gets just the position.
    add(kToolLibraryObject,
        {.finish = [s](G g) { s->Styles().PlaceLibraryObject(g); },
         .preview = [s](bool, double x, double y) { s->Drawing().PreviewLibraryObject(x, y); }});
    add(kToolPolyline,
        {.rightFinish = [s] { s->Drawing().FinishPolyline(); },
         .preview = [s](bool final, double x,
                        double y) { s->Drawing().PreviewPolyline(final, x, y); },
         .typed = [s](TFormAskParams&) { s->Drawing().AddPolylineVertexFromParams(); }});
    // A typed polygon vertex goes through the polyline's routine, since adding a vertex is the
    // same for both; just the preview and the finish differ.
    add(kToolPolygon,
        {.rightFinish = [s] { s->Drawing().FinishPolygon(); },
         .preview = [s](bool final, double x,
                        double y) { s->Drawing().PreviewPolygon(final, x, y); },
         .typed = [s](TFormAskParams&) { s->Drawing().AddPolylineVertexFromParams(); }});
    add(kToolControlLine, {.finish = [s](G g) { s->Labels().ControlMeasureLine(g); }});
    add(kToolRotateToLine, {.finish = [s](G g) { s->Constructions().RotateToHorizontal(g); }});
    add(kToolArc, {.finish = [s](G g) { s->Drawing().FinishArc(g); },
                   .preview = [s](bool, double x, double y) { s->Drawing().PreviewArc(x, y); }});
    // With the typed hook alone, this fallback entry covers the rectangle built from panel values,
    // which AskParamsSave triggers. The circles, the direction and the leader below are registered
    // in the same way.
    add(kToolRectangle, {.typed = [s](TFormAskParams&) { s->Drawing().CreateRectFromParams(); }});
    add(kToolSplitLine, {.finish = [s](G g) { s->Constructions().SplitLineAtNode(g); }});
    add(kToolRotateBy3Points, {.finish = [s](G g) { s->Constructions().RotateBy3Points(g); }});
    add(kToolCircleCentre,
        {.typed = [s](TFormAskParams&) { s->Drawing().CreateCircleByCentreFromParams(); }});
    add(kToolCircleSide,
        {.typed = [s](TFormAskParams&) { s->Drawing().CreateCircleBySideFromParams(); }});
    add(kToolDirection,
        {.typed = [s](TFormAskParams&) { s->Drawing().CreateDirectionFromParams(); }});
    add(kToolLeader, {.typed = [s](TFormAskParams&) { s->Drawing().CreateArrowFromParams(); }});
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool ToolController::Busy() const
{
    return editor_.State().Busy;
}

engine::MapControl* ToolController::Map() const
{
    return editor_.QuonMap();
}

// Folds two conditions into one null check: a caller that must not touch the map during a busy
// operation gets null both then and when there is no map.
engine::MapControl* ToolController::IdleMap() const
{
    return Busy() ? nullptr : Map();
}

bool ToolController::Checked(ActionName action) const
{
    return editor_.Actions().IsChecked(action);
}

bool ToolController::Enabled(ActionName action) const
{
    return editor_.Actions().IsEnabled(action);
}

void ToolController::SetChecked(ActionName action, bool checked)
{
    editor_.Actions().SetChecked(action, checked);
}

void ToolController::SetEnabled(ActionName action, bool enabled)
{
    editor_.Actions().SetEnabled(action, enabled);
}

bool ToolController::Run(ActionName action)
{
    return editor_.Actions().Execute(action);
}

// Sets the map's Action with quietAction_ raised, so that code which looks at the flag can tell
// the program's own change from one made by the user.
void ToolController::SetActionQuiet(engine::MapControl& map, int action)
{
    // The former value is restored rather than false, so a quiet call nested in another does not
    // end the outer one's silence too early.
    const bool was = quietAction_;
    quietAction_ = true;
    (void)map.SetAction(action);
    quietAction_ = was;
}

// Clears the drawn rubber bands and previews, not the points kept in the state; those are reset
// separately in StartCreateTool. Without a map it does nothing.
void ToolController::ClearTracking()
{
    if (engine::MapControl* map = Map()) {
        map->TrackingLayer().Clear();
        map->TrackingLayer().Refresh();
    }
}

void ToolController::RefreshMap()
{
    if (engine::MapControl* map = Map())
        map->Refresh();
}

// The panel is created on the first call and kept, so texts that are not cleared survive from one
// tool to the next.
TFormAskParams& ToolController::AskParams()
{
    if (!askParams_) {
        // A tool window of its own, not a child of the main window's layout.
        askParams_ = new TFormAskParams(editor_.MainWindow());
        // These two edits start from the state because arming may leave their texts alone; the
        // others begin empty.
        const MainState& s = editor_.State();
        askParams_->EditThick1->setText(common::FloatToStr(s.WallThicknessStart));
        askParams_->EditThick2->setText(common::FloatToStr(s.WallThicknessEnd));
        // Everything starts disabled, so a save before any tool is armed stores nothing; arming
        // then enables the edits that the tool takes.
        for (QLineEdit* edit : askParams_->findChildren<QLineEdit*>())
            edit->setEnabled(false);
        // The panel knows nothing of the tools: its save request comes back here through this
        // callback.
        askParams_->OnSave = [this] { return AskParamsSave(); };
    }
    return *askParams_;
}

// ---------------------------------------------------------------------------------------------
// Arming

void ToolController::ResetTool()
{
    TFormAskParams& p = AskParams();
    // The null tool is ticked first; if a tool is being armed, CheckToolAction moves the tick to
    // that tool's command later.
    SetChecked(ACT_TOOL_NULL, true);
    for (ActionName name : kWallSideActions)
        SetEnabled(name, false);
    // These values belong to one shape, so they must not leak into the next tool.
    for (QLineEdit* edit : {p.EditWallThick, p.EditWallLen, p.EditWallAngle, p.EditRectHeight,
                            p.EditRectWidth, p.EditCircleHeight})
        ClearAndEnable(edit, false);
    // Disabled but not cleared: the two thicknesses and the two sides are kept for the next time a
    // tool takes them. StartCreateTool clears the ones that the tool's facts name.
    for (QLineEdit* edit : {p.EditThick1, p.EditThick2, p.EditSide1, p.EditSide2})
        edit->setEnabled(false);
    // Back to the radius caption; a tool that measures something else replaces it through
    // circleCaption in StartCreateTool.
    p.Label11->setText(U("Радиус, м:"));
    editor_.State().ToolMode = kToolNone;
    if (engine::MapControl* map = Map()) {
        ClearTracking();
        map->SetTrackingColor(kTrackingBlue);
        map->Refresh();
        // Done quietly and after ToolMode was set to none, so whatever reacts to the change of
        // Action finds no tool in the state.
        SetActionQuiet(*map, engine::kActionProgramSelect);
    }
    ClearTemplateMarks();
}

// Starts the current tool's first step, both on arming and on a restart in the middle of a
// drawing. It reads ToolMode, so the mode has to be set before the call.
void ToolController::StartCreateTool()
{
    TFormAskParams& p = AskParams();
    MainState& s = editor_.State();
    engine::MapControl* map = Map();
    // A mode without a table entry falls back to default facts, so the steps below need no null
    // check of their own.
    const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
    static const ToolFacts kNoTool;
    const ToolFacts& facts = entry ? entry->facts : kNoTool;

    // 1.
    if (map) {
        // Both tracking Actions lose the shape left by the former tool. This must come before the
        // tool's own parameter is set further down, or the new rubber band would be wiped out
        // again.
        ClearTracking();
        map->SetFixedActionCursor(true);
        map->SetActionParameter(engine::kActionTrackClicks, engine::kTrackShapeNone);
        map->SetActionParameter(engine::kActionTrackLine, engine::kTrackShapeNone);
    }
    p.EditWallThick->clear();

    // 2. Setting the Action again also drops whatever the running step had taken.
    if (map && facts.mapAction >= 0)
        map->SetAction(facts.mapAction);
    if (const SizeField* size = SizeFieldOf(facts.size)) {
        p.EditWallThick->setText(common::FloatToStr(s.*size->field));
        p.EditWallThick->setEnabled(true);
    }
    // An edit outside the cleared mask keeps its text and its enabled state. One inside it is
    // emptied and then enabled only if the tool also takes it.
    for (const auto& [bit, edit] : AskEdits(p)) {
        if (facts.cleared & bit)
            ClearAndEnable(edit, facts.edits & bit);
    }
    if (facts.clearsVertices)
        s.TrackPoints.Clear();
    if (facts.circleCaption)
        p.Label11->setText(U(facts.circleCaption));
    // The tool's rubber band; a restart (the right button, Esc) keeps it as arming set it.
    if (map && facts.mapAction >= 0 && facts.parameter >= 0) {
        map->SetActionParameter(facts.mapAction, facts.parameter);
        map->SetFixedActionCursor(false);
    }

    // 3.
    s.PickedPoint1 = s.PickedPoint2 = s.PickedPoint3 = UnsetPoint();
    // While this is set, ShowAskParamsAtCursor keeps the panel closed for tools that ask after
    // their first point.
    s.ToolArmed = true;
    // Unset points are markers, not coordinates: an unset ShapeStartPoint, for example, holds back
    // the panel of the AfterShape tools.
    s.TrackStartPoint = s.TrackCurrentPoint = UnsetPoint();
    s.ShapeStartPoint = s.ShapeSecondPoint = UnsetPoint();
}

void ToolController::ArmTool(ToolCode code)
{
    // The lookup comes before the reset, so an unknown code leaves the running tool as it was.
    const ToolEntry* entry = editor_.Tools().Find(code);
    if (!entry)
        return;
    const ToolFacts& facts = entry->facts;
    // Has to precede the assignment of ToolMode, because the reset sets the mode to none;
    // StartCreateTool then needs the new mode already in place.
    ResetTool();
    if (facts.makeEditable)
        MakeLayerEditable();
    engine::MapControl* map = Map();
    // Applied while the mode is still none. StartCreateTool may replace it at once with the tool's
    // mapAction.
    if (map && facts.presetAction >= 0)
        map->SetAction(facts.presetAction);
    editor_.State().ToolMode = code;
    StartCreateTool();
    // ResetTool has just set blue, so the red must follow it; the next reset turns the colour
    // back.
    if (map && facts.redRubberBand)
        map->SetTrackingColor(kTrackingRed);
    if (facts.checkAction)
        CheckToolAction();
    // Arming from a menu, list or toolbar may leave the focus there, and the tool's keys should go
    // to the map.
    if (map)
        map->setFocus();
    if (facts.name)
        editor_.SetStatusText(kStatusTool, ToolStatusText(facts.name));
}

// Brings ticks and edits in line with the armed tool without restarting it, so points already
// taken are kept. With no tool armed it changes nothing.
void ToolController::CheckToolAction()
{
    TFormAskParams& p = AskParams();
    MainState& s = editor_.State();
    const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
    if (!entry || s.ToolMode == kToolNone)
        return;
    const ToolFacts& facts = entry->facts;
    if (const std::optional<ActionName> command = TickedCommand(s))
        SetChecked(*command, true);

    // The edits the tool takes, and no other.
    p.EditWallThick->setEnabled(facts.size != ToolSize::None);
    // Unlike StartCreateTool, this sets the state of all nine edits, whatever the cleared mask
    // says, and leaves their texts alone.
    for (const auto& [bit, edit] : AskEdits(p))
        edit->setEnabled(facts.edits & bit);
    // Two thicknesses start from the one of the plain wall.
    if ((facts.edits & kAskThick1) && p.EditThick1->text().isEmpty())
        p.EditThick1->setText(common::FloatToStr(s.WallThickness));
    // An empty second thickness defaults to twice the plain wall, so the two ends differ from the
    // start: with a WallThickness of 0.2 the edits show 0.2 and 0.4. Text that is already there is
    // not overwritten.
    if ((facts.edits & kAskThick2) && p.EditThick2->text().isEmpty())
        p.EditThick2->setText(common::FloatToStr(s.WallThickness * 2));

    for (int i = 0; i < 3; ++i) {
        // For a tool without a wall side all three are disabled, and no tick is changed.
        SetEnabled(kWallSideActions[i], facts.wallSide);
        if (facts.wallSide && i == s.WallPosition)
            SetChecked(kWallSideActions[i], true);
    }
}

// ---------------------------------------------------------------------------------------------
// Template lists

void ToolController::ShowTemplateCell(const char* list, int row, const QString& text)
{
    // The lists are looked up by object name at each call. A missing window, list or row makes the
    // call a silent no-op, so callers need not know which palettes exist.
    QWidget* window = editor_.MainWindow();
    if (!window)
        return;
    const QString name = QString::fromLatin1(list);
    // A list may be a tree or a table, and the tree is tried first. An out-of-range row gives a
    // null item there, whereas the table needs the explicit bounds check.
    if (auto* tree = window->findChild<QTreeWidget*>(name)) {
        // The value column is the last one: the second of the wall and stairs lists, the
        // third of the opening palettes.
        if (QTreeWidgetItem* item = tree->topLevelItem(row))
            item->setText(tree->columnCount() - 1, text);
    } else if (auto* table = window->findChild<QTableWidget*>(name)) {
        if (row < table->rowCount() && table->columnCount() > 1) {
            // Table cells may have no item yet; the one created here becomes the table's property.
            if (QTableWidgetItem* item = table->item(row, 1))
                item->setText(text);
            else
                table->setItem(row, 1, new QTableWidgetItem(text));
        }
    }
}

void ToolController::ClearTemplateMarks()
{
    // The gaps are deliberate: rows 2, 4, 5, 29 and 30 hold sizes, rows 11 to 14 the wall kind and
    // rows 15 to 26 the material. Those are settings that ShowCreationParams writes and that
    // outlast the tool.
    for (int row : {0, 1, 3, 6, 7, 8, 9, 10, 27, 28, 31})
        ShowTemplateCell("ListViewWall", row, QString());
    // Stops before row 6, which holds the door width.
    for (int row = 0; row <= 5; ++row)
        ShowTemplateCell("ListViewDoor", row, QString());
    // Row 4 and, for the stairs, rows 5 to 7 hold values and stay.
    for (const char* list : {"ListViewWindow", "ListViewEmpty", "ListViewStairs"})
        for (int row = 0; row <= 3; ++row)
            ShowTemplateCell(list, row, QString());
}

// Copies one group of values from the state to its list, so the state must be updated before the
// call. An unknown kind is ignored.
void ToolController::ShowCreationParams(int kind)
{
    const MainState& s = editor_.State();
    TFormAskParams& p = AskParams();
    const auto num = [](double v) { return common::FloatToStr(v); };
    const QString star = QStringLiteral("*");
    switch (kind) {
    case 0:
        ShowTemplateCell("ListViewWall", 2, num(s.WallThickness));
        break;
    // Kinds 1 and 2 also rewrite the panel's edit, so after a save a changed thickness is shown in
    // the form in which it was stored.
    case 1:
        p.EditThick1->setText(num(s.WallThicknessStart));
        ShowTemplateCell("ListViewWall", 4, num(s.WallThicknessStart));
        break;
    case 2:
        p.EditThick2->setText(num(s.WallThicknessEnd));
        ShowTemplateCell("ListViewWall", 5, num(s.WallThicknessEnd));
        break;
    case 3:
        ShowTemplateCell("ListViewDoor", 6, num(s.DoorWidth));
        break;
    case 4:
        ShowTemplateCell("ListViewWindow", 4, num(s.WindowWidth));
        break;
    case 5:
        ShowTemplateCell("ListViewEmpty", 4, num(s.OpeningWidth));
        break;
    // The stairs values are refreshed together, even when just the width was typed.
    case 6:
        ShowTemplateCell("ListViewStairs", 4, num(s.StairsStepLength));
        ShowTemplateCell("ListViewStairs", 5, QString::number(s.StairsStepCount));
        ShowTemplateCell("ListViewStairs", 6, num(s.StairsWidth));
        ShowTemplateCell("ListViewStairs", 7, s.StairsFlag ? star : QString());
        break;
    case 7:
        ShowTemplateCell("ListViewWall", 29, num(s.ColumnSize1));
        ShowTemplateCell("ListViewWall", 30, num(s.ColumnSize2));
        break;
    // Rewrites all twelve rows, which also removes the star of the former material. Since the rows
    // do not follow the index, material 8 matches at i = 10 and is starred in row 25.
    case 8:
        for (int i = 0; i < 12; ++i)
            ShowTemplateCell("ListViewWall", 15 + i,
                             kMaterialRowValues[i] == s.WallMaterialIndex ? star : QString());
        break;
    // Here rows follow the index directly: kind 2 puts its star in row 13 and empties rows 11, 12
    // and 14.
    case 9:
        for (int i = 0; i < 4; ++i)
            ShowTemplateCell("ListViewWall", 11 + i, i == s.WallKindIndex ? star : QString());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Typed input

void ToolController::TrackingToAskParams(double length, double angle)
{
    TFormAskParams& p = AskParams();
    const MainState& s = editor_.State();
    p.EditWallAngle->setText(common::FloatToStr(angle));
    p.EditWallLen->setText(common::FloatToStrF(length, 10, 2));
    // The sides are derived from the tracked points in the state, not from the length and angle
    // passed in, so the points must be current before the call. The differences are signed and are
    // corrected for the wall's side and thickness.
    const double dx = WallSideLength(s.TrackCurrentPoint.X - s.TrackStartPoint.X, s.WallPosition,
                                     s.WallThickness);
    const double dy = WallSideLength(s.TrackCurrentPoint.Y - s.TrackStartPoint.Y, s.WallPosition,
                                     s.WallThickness);
    p.EditSide1->setText(common::FormatFloat(QStringLiteral("0.00"), dx));
    p.EditSide2->setText(common::FormatFloat(QStringLiteral("0.00"), dy));
}

void ToolController::ShowAskParamsAtCursor()
{
    const MainState& s = editor_.State();
    const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
    // A mode without an entry has no condition, so the panel opens straight away, as it does for
    // the tools of the default case.
    if (entry) {
        switch (entry->facts.ask) {
        case AskWhen::AfterFirst:
            // The tool still waits for its first point, so there is nothing yet for typed values
            // to start from.
            if (s.ToolArmed)
                return;
            break;
        case AskWhen::AfterVertex:
            if (s.TrackPoints.IsEmpty())
                return;
            break;
        case AskWhen::AfterShape:
            if (IsUnset(s.ShapeStartPoint))
                return;
            break;
        default:
            break;
        }
    }
    TFormAskParams& p = AskParams();
    p.ToolMode = s.ToolMode;
    p.move(QCursor::pos());
    // A runner, if set, takes the place of the modal loop, so the panel can be driven without
    // blocking in exec.
    if (dialogRunner_)
        dialogRunner_(p);
    else
        p.exec();
    // The panel took the focus; giving it back lets the keyboard reach the tool again.
    if (engine::MapControl* map = Map())
        map->setFocus();
}

bool ToolController::AskParamsSave()
{
    TFormAskParams& p = AskParams();
    MainState& s = editor_.State();
    // Copied now because the typed hook may change the state, and rearming needs the tool that was
    // active when the values were entered.
    const ToolCode mode = s.ToolMode;
    // Empty or unreadable text counts as 0 and does not stop the save.
    const auto value = [](const QLineEdit* e) {
        return common::TryStrToFloat(e->text()).value_or(0);
    };
    // An unchanged value is skipped, so its list is not redrawn. The field is written before
    // ShowCreationParams because that routine reads the state; a negative kind means that no list
    // shows the value.
    const auto store = [this](double& field, double v, int kind) {
        if (field == v)
            return;
        field = v;
        if (kind >= 0)
            ShowCreationParams(kind);
    };

    const ToolEntry* entry = editor_.Tools().Find(mode);
    // The box serves several sizes, so the tool's entry decides whether the number is a wall,
    // window, door, opening or stairs width.
    if (p.EditWallThick->isEnabled() && entry)
        if (const SizeField* size = SizeFieldOf(entry->facts.size))
            store(s.*size->field, value(p.EditWallThick), size->creationParams);
    if (p.EditThick1->isEnabled())
        store(s.WallThicknessStart, value(p.EditThick1), 1);
    if (p.EditThick2->isEnabled())
        store(s.WallThicknessEnd, value(p.EditThick2), 2);
    if (p.EditSide1->isEnabled())
        store(s.FourWallSide1, value(p.EditSide1), -1);
    if (p.EditSide2->isEnabled())
        store(s.FourWallSide2, value(p.EditSide2), -1);

    // Without a tool there is nothing to build, but the sizes stored above are kept.
    if (!entry)
        return true;
    const TypedAfter after = entry->facts.typedAfter;
    // The wall, stairs and drawing tools build; the openings and the two-thickness wall only
    // keep the sizes for their next click.
    const bool builds = after != TypedAfter::Nothing || entry->facts.ask == AskWhen::AfterVertex ||
                        entry->facts.ask == AskWhen::AfterShape;
    if (!builds)
        return true;
    // Runs after the values are stored, so a hook can take them from the state as well as from the
    // panel.
    if (entry->hooks.typed)
        entry->hooks.typed(p);
    // The shape is still being drawn, as with a polyline that has just gained a typed vertex, so
    // the map's Action and the tracking must stay.
    if (after == TypedAfter::Nothing)
        return true;
    // Going through the select Action drops the step that the map was tracking before the tool is
    // armed afresh.
    if (engine::MapControl* map = Map()) {
        map->SetAction(engine::kActionSelect);
        ClearTracking();
        map->Refresh();
    }
    if (after == TypedAfter::Rearm) {
        // The tool's own handler, as its command runs it.
        const ToolEntry* armed = editor_.Tools().Find(mode);
        // A tool without an arm handler is armed straight from its table facts.
        if (armed && armed->hooks.arm)
            armed->hooks.arm();
        else
            ArmTool(mode);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands that follow the selection and the floor

void ToolController::SyncRefPointActions()
{
    // Shown is the default: with no map or no such layer the commands stay enabled, and only a
    // layer that exists and is hidden turns them off.
    bool show = true;
    if (engine::MapControl* map = Map()) {
        // The name is built from the floor's suffix, so the ticks follow the current floor and
        // have to be synchronised again when it changes.
        const engine::Layer* layer =
            map->Layers().Item(QStringLiteral("x_") + editor_.services().Project().FloorSuffix() +
                               QLatin1Char('@') + QLatin1String(kProjectAlias));
        show = !layer || layer->Visible();
    }
    SetChecked(ACT_OPPTS_SHOW, show);
    for (ActionName name : kRefPointActions)
        SetEnabled(name, show);
}

void ToolController::UpdateSelectionActions(bool checkSelection)
{
    engine::MapControl* map = Map();
    // Passing false disables the commands without looking at the selection; true enables them if
    // at least one object is selected.
    const bool value = checkSelection && map && map->Selection().Count() > 0;
    for (ActionName name : kSelectionActions)
        SetEnabled(name, value);
}

void ToolController::MakeLayerEditable(const QString& prefix)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    // An empty prefix stands for the object layer, so a call without one targets "object_", then
    // the floor suffix, "@" and the project alias.
    const QString name = (prefix.isEmpty() ? QStringLiteral("object_") : prefix) +
                         editor_.services().Project().FloorSuffix() + QLatin1Char('@') +
                         QLatin1String(kProjectAlias);
    engine::Layer* layer = map->Layers().Item(name);
    // If the floor has no such layer, the layer that was editable before stays so.
    if (!layer)
        return;
    // The layer is set only when it differs, but the map is redrawn either way.
    if (map->Layers().EditableLayer() != layer)
        map->Layers().SetEditableLayer(layer->Name());
    map->Refresh();
}

} // namespace project
