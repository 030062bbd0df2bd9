// The drawing commands: arming each tool and its place in the tool table.

#include "drawing/drawing_tools.h"

#include "engine/map_control.h"
#include "engine/map_events.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/tool_table.h"
#include "project/action_names.h"

#include <QAction>

namespace drawing {

using namespace project::action_names;
namespace {

using S = DefaultStyle;

// Builds the rows that CreateActions and ArmCommand work from. A row holds the action, its
// caption, the status text, the tool code, the map action and the default style, in that order. It
// has either a tool code, with -1 as map action, or kToolNone with an engine action;
// ArmDrawingCommand reads the map action only in the second case. S::None leaves the map's current
// style as it is: the arc can do with that because FinishArc passes the region style when it
// stores the arc.
std::vector<DrawingCommand> MakeCommands()
{
    return {
        {ACT_CREATE_SYMBOL, "Создать символ", "Создание точки", kToolNone,
         engine::kActionPointSymbol, S::Symbol},
        {ACT_CREATE_PLINE, "Создать линию", "Создание линии", kToolPolyline, -1, S::Line},
        {ACT_CREATE_ARC, "Создать дугу", "Создание дуги", kToolArc, -1, S::None},
        {ACT_CREATE_LINE_ROUND, "Создать закругленную линию", "Создание кривой", kToolNone,
         engine::kActionCurve, S::Line},
        {ACT_CREATE_PAR, "Создать параллельные линии", "Создание параллельных линий", kToolNone,
         engine::kActionParallelLines, S::Line},
        {ACT_CREATE_RECT, "Создать прямоугольник", "Создание прямоугольника", kToolRectangle, -1,
         S::Region},
        {ACT_CREATE_RECT_ROUND, "Создать скругленный прямоугольник",
         "Создание скругленного прямоугольника", kToolNone, engine::kActionRoundRectangle,
         S::Region},
        {ACT_CREATE_PARALELORGAM, "Создать параллелограм", "Создание параллелограмма", kToolNone,
         engine::kActionParallelogram, S::Region},
        {ACT_CREATE_REGION, "Создать многоугольник", "Создание многоугольника", kToolPolygon, -1,
         S::Region},
        {ACT_CREATE_CIRCLE_CENTER, "Создать круг из центра", "Создание круга по радиусу",
         kToolCircleCentre, -1, S::Region},
        {ACT_CREATE_CIRCLE_SIDE, "Создать круг от стороны", "Создание круга по диагонали",
         kToolCircleSide, -1, S::Region},
        {ACT_CREATE_ELLIPSE, "Создать овал", "Создание овала", kToolNone, engine::kActionOval,
         S::Region},
        {ACT_CREATE_TEXT, "Создать текст", "Создание текста", kToolNone, engine::kActionText,
         S::Text},
        {ACT_CREATE_ORTO, "Создать орто объект", "Создание орто объекта", kToolOrtho, -1,
         S::Region},
        {ACT_CREATE_DIRECTION, "Создать направление", "Создание направления", kToolDirection, -1,
         S::Direction},
        {ACT_CREATE_ARROW, "Создать вынос", "Создание выноса", kToolLeader, -1, S::Leader},
        {ACT_CREATE_DIST, "Создать расстояние", "Создание промера", kToolDistance, -1, S::None},
    };
}

// Linear search by action. The pointer leads into the static table and stays valid after the call.
// An action without a row gives null, on which ArmCommand does nothing.
const DrawingCommand* FindCommand(ActionName action)
{
    for (const DrawingCommand& c : DrawingCommands())
        if (c.action == action)
            return &c;
    return nullptr;
}

} // namespace

// MakeCommands runs on the first call only. The vector is constant from then on, so row pointers
// handed out by FindCommand are not invalidated.
const std::vector<DrawingCommand>& DrawingCommands()
{
    static const std::vector<DrawingCommand> commands = MakeCommands();
    return commands;
}

// Walks the table in order, so its order is also the order in which the menu and tool bar places
// are requested. An action that exists already is skipped whole and is not placed a second time.
// The handler keeps this, so the object must live as long as the action can be triggered.
void DrawingTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    for (const DrawingCommand& c : DrawingCommands()) {
        const ActionName name = c.action;
        // The distance tool's command may come with the construction tools as well.
        if (actions.Has(name))
            continue;
        // One group with the other tools: exactly one tool is ticked.
        actions.Add({.name = name,
                     .caption = QString::fromUtf8(c.caption),
                     .checkable = true,
                     .group = QStringLiteral("MapTools")},
                    [this, name] { ArmCommand(name); });
        actions.PlaceInMenu(QStringLiteral("MENU_CREATE"), name);
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_CREATE"), name);
    }
}

// Binds tool codes to the methods of this class. Arming such a tool runs from ArmCommand to
// ArmDrawingCommand and on to the project's ArmTool with the code. Rows with kToolNone need no
// entry, since ArmDrawingCommand sets them up itself; the distance tool's code is not registered
// here either.
void DrawingTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    using G = const engine::Geometry&;
    using P = project::TFormAskParams&;
    // Builds a handler instead of arming at once. The action is captured by value because the
    // handler is called long after this function has returned.
    const auto arm = [this](ActionName action) { return [this, action] { ArmCommand(action); }; };
    // The typed handlers here ignore the form they are given: the methods behind them fetch it
    // again through Panel().
    table.Register(kToolOrtho,
                   {.arm = arm(ACT_CREATE_ORTO),
                    .rightFinish = [this] { FinishOrto(); },
                    .preview = [this](bool final, double x, double y) { PreviewOrto(final, x, y); },
                    .typed = [this](P) { AddOrtoVertexFromParams(); }});
    table.Register(kToolPolyline, {.arm = arm(ACT_CREATE_PLINE),
                                   .rightFinish = [this] { FinishPolyline(); },
                                   .preview = [this](bool final, double x,
                                                     double y) { PreviewPolyline(final, x, y); },
                                   .typed = [this](P) { AddPolylineVertexFromParams(); }});
    // Shares the typed handler with the polyline; AddTypedVertex tells the two apart by ToolMode.
    table.Register(kToolPolygon, {.arm = arm(ACT_CREATE_REGION),
                                  .rightFinish = [this] { FinishPolygon(); },
                                  .preview = [this](bool final, double x,
                                                    double y) { PreviewPolygon(final, x, y); },
                                  .typed = [this](P) { AddPolylineVertexFromParams(); }});
    // FinishArc collects the clicked points, so the preview drops the final flag and stores
    // nothing itself.
    table.Register(kToolArc, {.arm = arm(ACT_CREATE_ARC),
                              .finish = [this](G g) { FinishArc(g); },
                              .preview = [this](bool, double x, double y) { PreviewArc(x, y); }});
    table.Register(kToolRectangle,
                   {.arm = arm(ACT_CREATE_RECT), .typed = [this](P) { CreateRectFromParams(); }});
    table.Register(kToolCircleCentre, {.arm = arm(ACT_CREATE_CIRCLE_CENTER),
                                       .typed = [this](P) { CreateCircleByCentreFromParams(); }});
    table.Register(kToolCircleSide, {.arm = arm(ACT_CREATE_CIRCLE_SIDE),
                                     .typed = [this](P) { CreateCircleBySideFromParams(); }});
    table.Register(kToolDirection, {.arm = arm(ACT_CREATE_DIRECTION),
                                    .typed = [this](P) { CreateDirectionFromParams(); }});
    table.Register(kToolLeader, {.arm = arm(ACT_CREATE_ARROW),
                                 .typed = [this](P) { CreateArrowFromParams(); }});
}

// Used by the menu actions, by the tool table and by the storing code, which arms the same tool
// again for the next shape.
void DrawingTools::ArmCommand(ActionName action)
{
    if (const DrawingCommand* command = FindCommand(action))
        ArmDrawingCommand(*command);
}

void DrawingTools::ArmDrawingCommand(const DrawingCommand& c)
{
    project::ProjectServices& project = editor_.services().Project();
    engine::MapControl* map = Map();
    // Hooked before the tool is armed, so that the first shape the map adds already gets its id_.
    EnsureRecordInitializer();
    if (c.code != kToolNone) {
        // Reset, the editable layer, the code, the Action and rubber band, the typed-input
        // edits, the status text: as the tool table says for the code.
        project.ArmTool(c.code);
    } else {
        // There is no code to look up, so the reset and the layer are done by hand; the map
        // action, focus and status text follow after the style.
        project.ResetTool();
        project.MakeLayerEditable(QStringLiteral("object_"));
    }
    // Without a map only the style is skipped: the tool state, status text and tick are still set.
    if (map) {
        const styles::StyleSet& set = editor_.State().StyleSet;
        switch (c.style) {
        case DefaultStyle::None:
            break;
        case DefaultStyle::Text:
            map->SetCurTextStyle(editor_.State().IsSpecialFloor ? set.StyleDefText500
                                                                : set.StyleDefText);
            break;
        case DefaultStyle::Direction:
        case DefaultStyle::Leader: {
            // The map's own copy gets the arrow; the default line style stays as it is.
            map->SetCurStyle(set.StyleDefLine);
            engine::Style& style = map->CurStyle();
            // CreateDirectionFromParams stores its line with this current style, so a typed
            // direction or leader gets the same arrow as a drawn one.
            style.LineStyle =
                c.style == DefaultStyle::Direction ? kDirectionLineStyle : kLeaderLineStyle;
            style.LineWidth = 1;
            style.Color = 0;
            break;
        }
        default:
            map->SetCurStyle(StyleOf(c.style));
            break;
        }
    }
    // The map action comes after the style, so the engine's own tool starts with the style chosen
    // above.
    if (c.code == kToolNone) {
        if (map)
            map->SetAction(c.mapAction);
        project.StartCreateTool();
        if (map)
            map->setFocus();
        editor_.SetStatusText(project::kStatusTool, project::ToolStatusText(c.status));
    }
    // Set by hand because re-arming after a stored shape comes without a click on the action.
    SetChecked(c.action);
}

} // namespace drawing
