/*
 * Describes the drawing tools as data and keeps the hooks that carry them out. Small builders fill
 * in what a family of tools shares, MakeFacts joins the rows into one list built once, and a
 * ToolTable copies that list at construction, so hooks can only be attached to a code that has a
 * row. A fallback registration gives way to a controller's, whichever comes first, while a second
 * controller has to ask for replacement. Lookups by code also give the command to tick in the
 * interface. The closing functions are independent arithmetic for track angles, wall lengths and
 * proportional resizing, and touch no shared state.
 */
#include "project/tool_table.h"

#include "engine/map_events.h"
#include "project/action_names.h"
#include "project/main_state.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace project {
namespace {

using engine::kActionDirection;
using engine::kActionProgramSelect;
using engine::kActionTrackClicks;
using engine::kActionTrackCut;
using engine::kActionTrackLine;
using R = RightButton;
using A = AskWhen;
using T = TypedAfter;

// The length and angle bits together. Rows use this mask in two separate ways: in edits for the
// fields opened for typing, and in cleared for the fields emptied at a start, so a field can be
// emptied while it stays closed.
constexpr unsigned kLengthAngle = kAskWallLen | kAskWallAngle;

using Command = std::optional<ActionName>;
// The tools armed by the palettes, the kind commands and the room list have no command of their
// own: what CheckToolAction ticks for them is TickedCommand's.
constexpr Command kNoCommand = std::nullopt;

// The wall and stairs tools: restarted by the right button, typed input after the first point,
// the thickness box showing size, the length and angle emptied at every start.
ToolFacts Wall(ToolCode code, Command action, const char* name, int mapAction, TypedAfter after,
               bool wallSide, ToolSize size, unsigned edits, unsigned cleared = kLengthAngle,
               TrackFeed feed = TrackFeed::Line)
{
    // Designated initializers must keep the order in which ToolFacts declares its members. Members
    // left out, such as parameter and pick here, take their defaults from the type, so a changed
    // default there reaches these rows too.
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = mapAction,
            .right = R::Restart,
            .ask = A::AfterFirst,
            .typedAfter = after,
            .size = size,
            .edits = edits,
            .cleared = cleared,
            .feed = feed,
            .checkAction = true,
            .wallSide = wallSide};
}

// A plain tool of the drawing and geometry subsystems.
ToolFacts Plain(ToolCode code, Command action, const char* name, int mapAction, int parameter = -1,
                RightButton right = R::Nothing, bool makeEditable = false)
{
    // No typed input is set up here: ask, edits and cleared stay at their defaults. A row that
    // needs them starts from this builder and changes the result, as MakeFacts does with drawn.
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = mapAction,
            .parameter = parameter,
            .right = right,
            .makeEditable = makeEditable};
}

// The reference-point constructions: their command runs again once the marks of the last one are
// cleared.
ToolFacts RefPoint(ToolCode code, ActionName action, const char* name)
{
    // Plain supplies the default right button and no track parameter, so the rearm flag is the one
    // thing that sets these rows apart from other click tools.
    ToolFacts f = Plain(code, action, name, kActionTrackClicks);
    f.rearmAfterTracker = true;
    return f;
}

// The tools of the engine's shapes that take typed sizes once their first point is in.
ToolFacts Shape(ToolCode code, Command action, const char* name, int mapAction, unsigned edits)
{
    // The same mask goes to edits and cleared, so a field opened for typing is also emptied, and a
    // value typed for one shape does not stay for the next. The right button keeps the type's
    // default.
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = mapAction,
            .ask = A::AfterShape,
            .edits = edits,
            .cleared = edits,
            .makeEditable = true};
}

// The click-by-click tools that the right button finishes.
ToolFacts Vertices(ToolCode code, Command action, const char* name, int parameter, int atLeast,
                   bool makeEditable)
{
    // The value of atLeast differs with the figure: 2 for the polyline, 3 for the polygon and 0
    // for the ortho object. Length and angle are both opened and emptied, and clearsVertices goes
    // with them because these tools collect a list of points.
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = kActionTrackClicks,
            .parameter = parameter,
            .right = R::Finish,
            .rightAtLeast = atLeast,
            .ask = A::AfterVertex,
            .edits = kLengthAngle,
            .cleared = kLengthAngle,
            .clearsVertices = true,
            .feed = TrackFeed::Vertices,
            .makeEditable = makeEditable};
}

// Openings: the Action goes to the selection before the code is stored; the box shows the
// width, which Enter only stores for the next click.
ToolFacts Opening(ToolCode code, const char* name, ToolSize size)
{
    // The action is left out because one opening tool serves several kind commands; TickedCommand
    // picks the command from the kind index in the state. The parameter is left out as well, so
    // mapAction travels with the type's default.
    return {.code = code,
            .name = name,
            .mapAction = kActionTrackClicks,
            .presetAction = kActionProgramSelect,
            .right = R::Restart,
            .ask = A::Always,
            .size = size,
            .checkAction = true,
            .wallSide = true,
            .pick = ClickPick::Always};
}

// Builds the rows by value. Lookup goes by code, so the order of rows is free, but a code must
// appear once: with a duplicate, StandardToolFacts(code) would find the first row while the
// ToolTable constructor would keep the last.
std::vector<ToolFacts> MakeFacts()
{
    constexpr int line = kActionTrackLine;
    constexpr int clicks = kActionTrackClicks;
    using S = ToolSize;
    // Takes a finished row by value and returns it with the typed fields set, so it can wrap a
    // Plain call inside the list below. The cleared mask is always length and angle, even when
    // edits is 0 and nothing can be typed.
    const auto drawn = [](ToolFacts f, unsigned edits, bool vertices) {
        f.edits = edits;
        f.cleared = kLengthAngle;
        f.clearsVertices = vertices;
        return f;
    };
    // Rows that need a flag no builder takes as an argument are prepared here as named variables
    // and copied into the list below. A change made to one of them after the list is built would
    // have no effect.
    ToolFacts ruler =
        Plain(kToolRuler, ACT_BUILD_RULER, "Линейка", line, engine::kTrackShapeRuler, R::Restart);
    ruler.redRubberBand = true;
    ruler.feed = TrackFeed::Preview;
    ruler.measuresAgain = true;
    ToolFacts distance = Plain(kToolDistance, ACT_CREATE_DIST, "Создание промера", clicks,
                               engine::kTrackShapeDirection);
    // The same flag the reference-point tools get from RefPoint; this row cannot use that builder
    // because it also needs a track shape.
    distance.rearmAfterTracker = true;
    // Esc leaves the interior objects for the selection.
    ToolFacts libraryObject =
        Plain(kToolLibraryObject, kNoCommand, "Создание элемента интерьера", clicks);
    libraryObject.escSelects = true;
    ToolFacts room = Plain(kToolRoom, kNoCommand, "Определение помещений", clicks);
    room.pick = ClickPick::Always;
    ToolFacts circleSide =
        Shape(kToolCircleSide, ACT_CREATE_CIRCLE_SIDE, "Создание круга по диагонали",
              engine::kActionCircleFromSide, kAskCircleHeight);
    // Both circle tools type into the kAskCircleHeight field. This one is measured across the
    // circle, so its caption says diameter, while the tool that starts from the centre keeps the
    // default caption.
    circleSide.circleCaption = "Диаметр, м:";
    // Two sides are typed here instead of a length and an angle, so the cleared mask is passed
    // explicitly; the default of Wall would empty the wrong fields.
    ToolFacts fourWalls = Wall(kToolFourWalls, ACT_WALL_CREATE_4SIDE, "Создание четырех стен",
                               engine::kActionTrackRectangle, T::Rearm, true, S::WallThickness,
                               kAskSide1 | kAskSide2, kAskSide1 | kAskSide2);
    fourWalls.leftClickRestarts = true;
    std::vector<ToolFacts> f = {
        // No tool: ResetTool sets the selection Action itself; StartCreateTool leaves it.
        {.code = kToolNone},
        Wall(kToolWall, ACT_WALL_CREATE_SIMPLE, "Создание стены", line, T::Rearm, true,
             S::WallThickness, kLengthAngle),
        fourWalls,
        // The radius alone: the angle is closed, but emptied at every start as the length is.
        Wall(kToolRoundWallRadius, ACT_WALL_CREATE_R_1PT, "Создание круговой стены",
             engine::kActionTrackCircleRadius, T::Rearm, false, S::WallThickness, kAskWallLen,
             kLengthAngle, TrackFeed::Chord),
        Wall(kToolRoundWallDiameter, ACT_WALL_CREATE_R_2PT, "Создание круговой стены",
             engine::kActionTrackCircleDiameter, T::Rearm, false, S::WallThickness, kLengthAngle,
             kLengthAngle, TrackFeed::Chord),
        // Two thicknesses instead of one; Enter only stores them.
        Wall(kToolDiffSideWall, ACT_WALL_CREATE_DIFFSIDE, "Создание разносторонней стены", line,
             T::Nothing, true, S::None, kAskThick1 | kAskThick2 | kLengthAngle),
        Wall(kToolWallEnd, ACT_WALL_CREATE_END, "Создание обрыва стены", line, T::Rearm, true,
             S::WallThickness, kLengthAngle),
        {.code = kToolColumn,
         .name = "Создание колонны квадрат",
         .mapAction = clicks,
         .checkAction = true},
        {.code = kToolRoundColumn,
         .name = "Создание колонны круг",
         .mapAction = clicks,
         .checkAction = true},
        {.code = kToolWallSideEdit,
         .action = ACT_WALL_GEOM_EDIT3,
         .name = "Изменение геометрии стены",
         .mapAction = clicks,
         .parameter = engine::kTrackShapePoint,
         .right = R::Restart,
         .ask = A::AfterFirst,
         .typedAfter = T::Settle,
         .edits = kAskWallLen,
         .cleared = kAskWallLen,
         .checkAction = true,
         .previewAfterFirst = true,
         .lengthAboveZero = true,
         .pick = ClickPick::FirstClick},
        // Armed from the room list and the room button.
        room,
        Opening(kToolWindow, "Создание окна", S::WindowWidth),
        Opening(kToolDoor, "Создание двери", S::DoorWidth),
        Opening(kToolEmpty, "Создание проема", S::OpeningWidth),
        RefPoint(kToolRefPoint, ACT_OPPTS_PT_CREATE, "Создание опорной точки"),
        RefPoint(kToolRefPointByDistance, ACT_OPPTS_PT_BY_DIST,
                 "Создание опорной точки на расстоянии"),
        RefPoint(kToolRefPointMiddle, ACT_OPPTS_MIDDLEPOINT, "Создание опорной точки как середины"),
        RefPoint(kToolRefPointNotchByAngle, ACT_OPPTS_NOTCHBYANG,
                 "Создание опорной точки как угловая засечка"),
        RefPoint(kToolRefPointNotchByLine, ACT_OPPTS_NOTCHBYLINE,
                 "Создание опорной точки как линейная засечка"),
        RefPoint(kToolRefPointPerpendicular, ACT_OPPTS_PERPENDICULAR,
                 "Создание опорной точки как перпендикуляры"),
        RefPoint(kToolRefPointSurvey, ACT_OPPTS_SURVEY,
                 "Создание опорной точки как прямая геосъемка"),
        RefPoint(kToolRefPointPolar, ACT_OPPTS_POLAR,
                 "Создание опорной точки как полярные коор-ты"),
        // The three stairs tools build with the width of the box, and Enter keeps it.
        Wall(kToolStairsFlight, kNoCommand, "Создание лестницы", line, T::Rearm, true,
             S::StairsWidth, kLengthAngle),
        Wall(kToolStairsPlatform, kNoCommand, "Создание лестн.площадки", line, T::Rearm, true,
             S::StairsWidth, kLengthAngle),
        Wall(kToolStairsTurned, kNoCommand, "Создание винтов.площадки", line, T::Rearm, true,
             S::StairsWidth, kLengthAngle),
        distance,
        Plain(kToolPreciseMove, ACT_GEOBUILD_MOVE, "Точное перемещение", line,
              engine::kTrackShapePoint, R::Restart),
        Plain(kToolUnderlayByLine, ACT_IMAGE_MOVE_FROM_TO, "Перемещение подложки", line),
        Plain(kToolUnderlayToPoint, ACT_IMAGE_MOVE_TO_TOP, "Перемещение подложки", clicks),
        Vertices(kToolOrtho, ACT_CREATE_ORTO, "Создание орто объекта", engine::kTrackShapeOrtho, 0,
                 false),
        // Armed from the label button and the information panel.
        Plain(kToolLabel, kNoCommand, "Создание метки", clicks, -1, R::Restart),
        {.code = kToolWallBreak,
         .action = ACT_WALL_BREAK,
         .name = "Разрезание стены",
         .presetAction = kActionTrackCut},
        Plain(kToolClone, ACT_GEOBUILD_CLONE, "Клонирование объектов", line, -1, R::Restart),
        ruler,
        // Armed from the interior-object tree.
        libraryObject,
        Vertices(kToolPolyline, ACT_CREATE_PLINE, "Создание линии", engine::kTrackShapePolyline, 2,
                 true),
        Vertices(kToolPolygon, ACT_CREATE_REGION, "Создание многоугольника",
                 engine::kTrackShapePolygon, 3, true),
        // The length and angle are emptied and closed.
        drawn(Plain(kToolControlLine, ACT_ROOM_CONTROL_LINE, "Контрольный замер", line, -1,
                    R::Restart, true),
              0, true),
        drawn(Plain(kToolRotateToLine, ACT_GEOBUILD_ROTATE_TOLINE, "Поворот к горизонтали", line,
                    -1, R::Restart, true),
              0, true),
        drawn(Plain(kToolArc, ACT_CREATE_ARC, "Создание дуги", clicks, engine::kTrackShapeArc,
                    R::Nothing, true),
              kLengthAngle, true),
        Shape(kToolRectangle, ACT_CREATE_RECT, "Создание прямоугольника", engine::kActionRectangle,
              kAskRectHeight | kAskRectWidth),
        Plain(kToolSplitLine, ACT_ANALYSE_SPLIT_LINE, "Разделение линии: выделите узел", clicks, -1,
              R::Restart),
        Plain(kToolRotateBy3Points, ACT_GEOBUILD_ROTATE_BY3PT, "Поворот по 3 точкам", clicks, -1,
              R::Restart),
        Plain(kToolWallMove, ACT_WALL_MOVE, "Перемещение стены", line, engine::kTrackShapePoint,
              R::Restart),
        Shape(kToolCircleCentre, ACT_CREATE_CIRCLE_CENTER, "Создание круга по радиусу",
              engine::kActionCircleFromCentre, kAskCircleHeight),
        circleSide,
        Shape(kToolDirection, ACT_CREATE_DIRECTION, "Создание направления", kActionDirection,
              kLengthAngle),
        Shape(kToolLeader, ACT_CREATE_ARROW, "Создание выноса", kActionDirection, kLengthAngle),
    };
    return f;
}

} // namespace

// Finds the command to tick for the current tool. Windows, doors, plain openings and stairs
// flights share one tool code among several commands, so the kind index decides; the other tools
// use the action of their row. An empty result means there is no command to tick.
std::optional<ActionName> TickedCommand(const MainState& state)
{
    struct Kind {
        int kind;
        ActionName command;
    };
    // Matches by value and not by position, since the kind numbers have gaps: window kind 10 gives
    // ACT_CREATE_WND10, while window kind 3 is not listed and gives no command.
    const auto ofKind = [](std::initializer_list<Kind> kinds,
                           int kind) -> std::optional<ActionName> {
        for (const Kind& k : kinds)
            if (k.kind == kind)
                return k.command;
        return std::nullopt;
    };
    const ToolCode tool = state.ToolMode;
    if (tool == kToolWindow)
        return ofKind({{1, ACT_CREATE_WND1},
                       {2, ACT_CREATE_WND2},
                       {0, ACT_CREATE_WND0},
                       {10, ACT_CREATE_WND10}},
                      state.WindowKindIndex);
    if (tool == kToolDoor)
        return ofKind({{1, ACT_CREATE_DOOR_SIMPLE},
                       {3, ACT_CREATE_DOOR_GLASS},
                       {0, ACT_CREATE_DOOR_EMPTY},
                       {4, ACT_CREATE_DOOR_GERMETIC},
                       {5, ACT_CREATE_DOOR_UP1},
                       {6, ACT_CREATE_DOOR_UP2}},
                      state.DoorKindIndex);
    if (tool == kToolEmpty)
        return ofKind({{0, ACT_CREATE_EMPTY0},
                       {1, ACT_CREATE_EMPTY1},
                       {2, ACT_CREATE_EMPTY2},
                       {3, ACT_CREATE_EMPTY3}},
                      state.OpeningKindIndex);
    if (tool == kToolStairsFlight)
        return ofKind({{0, ACT_CREATE_STAIRS_SIMPLE1}, {1, ACT_CREATE_STAIRS_SIMPLE2}},
                      state.StairsKindIndex);
    // Reached by tools without kinds. A code with no row gives null here and so no command, the
    // same answer as a row built with kNoCommand.
    const ToolFacts* facts = StandardToolFacts(tool);
    return facts ? facts->action : std::nullopt;
}

// Writes the numeric value of the code, the same form the warnings below use.
std::ostream& operator<<(std::ostream& out, ToolCode code)
{
    return out << static_cast<int>(code);
}

const std::vector<ToolFacts>& StandardToolFacts()
{
    // Built on the first call and kept until the program ends; the language makes this
    // initialization safe between threads. As the vector is const, references and row pointers
    // handed out stay valid.
    static const std::vector<ToolFacts> facts = MakeFacts();
    return facts;
}

// Linear search over the short list. Returns null for a code without a row, so callers must check;
// the pointer refers into the shared static list and must not be freed.
const ToolFacts* StandardToolFacts(ToolCode code)
{
    const std::vector<ToolFacts>& facts = StandardToolFacts();
    const auto it = std::find_if(facts.begin(), facts.end(),
                                 [code](const ToolFacts& f) { return f.code == code; });
    return it == facts.end() ? nullptr : &*it;
}

// Both parts are decoded as UTF-8 because the names are Cyrillic literals. A null name gives the
// prefix alone.
QString ToolStatusText(const char* name)
{
    return QString::fromUtf8("Текущий инструмент: ") + QString::fromUtf8(name ? name : "");
}

ToolTable::ToolTable()
{
    // Each table gets its own copy of the facts, and this creates the entries that Replace and
    // RegisterFallback look for. Until one of them succeeds, an entry holds facts but is not
    // registered.
    for (const ToolFacts& f : StandardToolFacts())
        tools_[f.code].facts = f;
}

// Attaches a controller's hooks unless another controller already holds the code; then it warns,
// returns false and drops the new hooks. An unknown code passes the check and is refused by
// Replace, so it is warned about once.
bool ToolTable::Register(ToolCode code, ToolHooks hooks)
{
    const ToolEntry* entry = Find(code);
    // A fallback does not count as taken: the controller's hooks overwrite it, and Replace clears
    // the flag, so a second Register for the same code is then refused.
    if (entry && entry->registered && !entry->fallback) {
        qWarning() << "Tool code" << static_cast<int>(code)
                   << "is registered already; a controller that takes it over replaces it";
        return false;
    }
    return Replace(code, std::move(hooks));
}

// Overwrites whatever hooks the code has, fallback or not. It never adds an entry: a code missing
// from the table is reported and returns false, since it would have hooks without facts.
bool ToolTable::Replace(ToolCode code, ToolHooks hooks)
{
    const auto it = tools_.find(code);
    if (it == tools_.end()) {
        qWarning() << "Tool code" << static_cast<int>(code) << "is not in the tool table";
        return false;
    }
    it->second.hooks = std::move(hooks);
    it->second.registered = true;
    it->second.fallback = false;
    return true;
}

// Fills a code that nobody has registered yet. It returns false without a warning if the code is
// unknown or taken, so the first fallback stays and a controller registered earlier is not
// displaced.
bool ToolTable::RegisterFallback(ToolCode code, ToolHooks hooks)
{
    const auto it = tools_.find(code);
    if (it == tools_.end() || it->second.registered)
        return false;
    it->second.hooks = std::move(hooks);
    it->second.registered = true;
    it->second.fallback = true;
    return true;
}

// Null for an unknown code, while an entry with no hooks is still returned; check registered
// before relying on its hooks. Registration changes the entry in place, so a pointer obtained
// earlier sees the new hooks.
const ToolEntry* ToolTable::Find(ToolCode code) const
{
    const auto it = tools_.find(code);
    return it == tools_.end() ? nullptr : &it->second;
}

// True for fallback hooks as well as a controller's; false both for an unknown code and for one
// that has facts only.
bool ToolTable::IsRegistered(ToolCode code) const
{
    const ToolEntry* entry = Find(code);
    return entry && entry->registered;
}

std::vector<ToolCode> ToolTable::RegisteredCodes() const
{
    std::vector<ToolCode> codes;
    for (const auto& [code, entry] : tools_)
        if (entry.registered)
            codes.push_back(code);
    return codes;
}

// Lists the codes with facts, registered or not, including kToolNone; RegisteredCodes is the
// narrower list.
std::vector<ToolCode> ToolTable::Codes() const
{
    std::vector<ToolCode> codes;
    codes.reserve(tools_.size());
    for (const auto& [code, entry] : tools_)
        codes.push_back(code);
    return codes;
}

// Turns an azimuth, clockwise from north, into a whole angle counted anticlockwise from east.
// Azimuth 0 gives 450 and then 90, 90 gives 360 and then 0, and 180 gives 270. Inputs from 0 to
// 360 end up in 0 to 359.
int TrackAngleFromAzimuth(double azimuth)
{
    // The fraction is dropped from the azimuth before subtracting, so the result leans upwards:
    // 89.9 becomes 89 and gives 1, not 0.
    int angle = 360 - static_cast<int>(std::trunc(azimuth)) + 90;
    // One turn is taken off at most, which is enough for azimuths from 0 to 360. The exact 360 is
    // not caught here and is folded to 0 by the next check.
    if (angle > 360)
        angle -= 360;
    if (angle == 360)
        angle = 0;
    return angle;
}

// Lengthens a signed length in metres by the wall thickness, given in centimetres: twice for
// position 0, once for position 2, not at all for other positions. With d = 5 and a 20 cm wall,
// position 0 gives 5.4 and position 2 gives 5.2.
double WallSideLength(double d, int wallPosition, double wallThicknessCm)
{
    double extra = 0.0;
    if (wallPosition == 0)
        extra = 2 * wallThicknessCm * 0.01;
    else if (wallPosition == 2)
        extra = wallThicknessCm * 0.01;
    if (d > 0)
        return d + extra;
    // The sign carries the direction, so the extra moves away from zero: -5 with 0.4 extra becomes
    // -5.4. A zero length has no direction and is returned unchanged.
    if (d < 0)
        return d - extra;
    return d;
}

// Shrinks one of w and h in place so that they have the proportion of w0 to h0; neither grows for
// positive sizes. For an original of 4 by 2, a request of 6 by 5 becomes 6 by 3, and 6 by 2
// becomes 4 by 2.
void KeepRectProportion(double& w, double& h, double w0, double h0)
{
    if (w0 > h0) {
        const double fitted = w * h0 / w0;
        if (h >= fitted)
            h = fitted;
        else
            w = h * w0 / h0;
    } else if (w0 < h0) {
        // The mirror case for tall originals: the width is fitted to the height first, and the
        // height is cut only if the width is too small.
        const double fitted = h * w0 / h0;
        if (w >= fitted)
            w = fitted;
        else
            h = w * h0 / w0;
    } else {
        // A square original needs no ratio, and this branch also takes 0 by 0 without dividing by
        // zero.
        w = h = std::min(w, h);
    }
}

// Applies the drag of one of eight handles to a copy of the bounds, then cuts the result to the
// original proportion. Top is greater than Bottom here, so a positive dy on a top handle makes the
// box taller. An unknown handle returns the bounds unchanged.
engine::Rect ProportionalResizeRect(const engine::Rect& bounds, int handle, double dx, double dy)
{
    engine::Rect r = bounds;
    const double w0 = bounds.Width();
    const double h0 = bounds.Height();
    switch (handle) {
    case 1:
        r.Top += dy;
        r.Left += dx;
        break;
    case 2:
        r.Top += dy;
        // Doubling the width leaves the height as the limit. For 4 by 2 with dy = 1 the request is
        // 8 by 3, which is cut to 6 by 3. Growth by this handle therefore stops at twice the
        // original size.
        r.Right += w0; // the width follows the height
        break;
    case 3:
        r.Top += dy;
        r.Right += dx;
        break;
    case 4:
        r.Left += dx;
        // The same device with the axes swapped: the height is offered at double so that the width
        // decides. Handle 5 on a 4 by 2 box with dx = 1 requests 5 by 4 and gets 5 by 2.5.
        r.Bottom = r.Top - 2 * h0; // the height follows the width
        break;
    case 5:
        r.Right += dx;
        r.Bottom = r.Top - 2 * h0;
        break;
    case 6:
        r.Left += dx;
        r.Bottom = r.Top - h0 + dy;
        break;
    case 7:
        r.Bottom += dy;
        r.Right = r.Left + 2 * w0;
        break;
    case 8:
        r.Bottom += dy;
        r.Right += dx;
        break;
    default:
        return bounds;
    }
    // Measured after the switch, so w and h are the requested size, while w0 and h0 still hold the
    // original proportion.
    double w = r.Right - r.Left;
    double h = r.Top - r.Bottom;
    KeepRectProportion(w, h, w0, h0);
    // Left and Top stay as the switch set them, and the other two edges are recomputed from the
    // fitted size. Any cut is therefore taken from the right or the bottom, whichever handle was
    // dragged.
    r.Bottom = r.Top - h;
    r.Right = r.Left + w;
    return r;
}

} // namespace project
