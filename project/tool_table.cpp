#include "project/tool_table.h"

#include "engine/map_events.h"

#include <algorithm>
#include <cmath>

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

// The wall tools: restarted by the right button, typed input after the first point.
ToolFacts Wall(int code, const char* action, const char* name, int mapAction, TypedAfter after,
               bool wallSide)
{
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = mapAction,
            .right = R::Restart,
            .ask = A::AfterFirst,
            .typedAfter = after,
            .checkAction = true,
            .wallSide = wallSide};
}

// A plain tool of the drawing and geometry subsystems.
ToolFacts Plain(int code, const char* action, const char* name, int mapAction, int parameter = -1,
                RightButton right = R::Nothing, bool makeEditable = false)
{
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = mapAction,
            .parameter = parameter,
            .right = right,
            .makeEditable = makeEditable};
}

// The tools of the engine's shapes that take typed sizes once their first point is in.
ToolFacts Shape(int code, const char* action, const char* name, int mapAction)
{
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = mapAction,
            .ask = A::AfterShape,
            .makeEditable = true};
}

// The click-by-click tools that the right button finishes.
ToolFacts Vertices(int code, const char* action, const char* name, int parameter, int atLeast,
                   bool makeEditable)
{
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = kActionTrackClicks,
            .parameter = parameter,
            .right = R::Finish,
            .rightAtLeast = atLeast,
            .ask = A::AfterVertex,
            .makeEditable = makeEditable};
}

// Openings: the Action goes to the selection before the code is stored.
ToolFacts Opening(int code, const char* action, const char* name)
{
    return {.code = code,
            .action = action,
            .name = name,
            .mapAction = kActionTrackClicks,
            .presetAction = kActionProgramSelect,
            .right = R::Restart,
            .ask = A::Always,
            .checkAction = true,
            .wallSide = true};
}

std::vector<ToolFacts> MakeFacts()
{
    constexpr int line = kActionTrackLine;
    constexpr int clicks = kActionTrackClicks;
    std::vector<ToolFacts> f = {
        // No tool: ResetTool sets the selection Action itself; StartCreateTool leaves it.
        {.code = 0},
        Wall(11, "ACT_WALL_CREATE_SIMPLE", "Создание стены", line, T::Rearm, true),
        Wall(13, "ACT_WALL_CREATE_4SIDE", "Создание четырех стен", engine::kActionTrackRectangle,
             T::Rearm, true),
        Wall(21, "ACT_WALL_CREATE_R_1PT", "Создание круговой стены",
             engine::kActionTrackCircleRadius, T::Rearm, false),
        Wall(22, "ACT_WALL_CREATE_R_2PT", "Создание круговой стены",
             engine::kActionTrackCircleDiameter, T::Rearm, false),
        // Enter only stores the two thicknesses.
        Wall(31, "ACT_WALL_CREATE_DIFFSIDE", "Создание разносторонней стены", line, T::Nothing,
             true),
        Wall(51, "ACT_WALL_CREATE_END", "Создание обрыва стены", line, T::Rearm, true),
        {.code = 52,
         .action = "ACT_COLUMN_CREATE",
         .name = "Создание колонны квадрат",
         .mapAction = clicks,
         .checkAction = true},
        {.code = 53,
         .action = "ACT_COLUMNCIRCLE_CREATE",
         .name = "Создание колонны круг",
         .mapAction = clicks,
         .checkAction = true},
        {.code = 55,
         .action = "ACT_WALL_GEOM_EDIT3",
         .name = "Изменение геометрии стены",
         .mapAction = clicks,
         .parameter = engine::kTrackShapePoint,
         .right = R::Restart,
         .ask = A::AfterFirst,
         .typedAfter = T::Settle,
         .checkAction = true},
        // Armed from the room list and the room button.
        Plain(61, nullptr, "Определение помещений", clicks),
        Opening(201, "ACT_CREATE_WND", "Создание окна"),
        Opening(301, "ACT_CREATE_DOOR", "Создание двери"),
        Opening(401, "ACT_CREATE_EMPTY", "Создание проема"),
        Plain(501, "ACT_OPPTS_PT_CREATE", "Создание опорной точки", clicks),
        Plain(502, "ACT_OPPTS_PT_BY_DIST", "Создание опорной точки на расстоянии", clicks),
        Plain(503, "ACT_OPPTS_MIDDLEPOINT", "Создание опорной точки как середины", clicks),
        Plain(504, "ACT_OPPTS_NOTCHBYANG", "Создание опорной точки как угловая засечка", clicks),
        Plain(505, "ACT_OPPTS_NOTCHBYLINE", "Создание опорной точки как линейная засечка", clicks),
        Plain(506, "ACT_OPPTS_PERPENDICULAR", "Создание опорной точки как перпендикуляры", clicks),
        Plain(507, "ACT_OPPTS_SURVEY", "Создание опорной точки как прямая геосъемка", clicks),
        Plain(508, "ACT_OPPTS_POLAR", "Создание опорной точки как полярные коор-ты", clicks),
        Wall(601, "ACT_CREATE_STAIRS_SIMPLE", "Создание лестницы", line, T::Rearm, true),
        Wall(602, "ACT_CREATE_STAIRS_PLATFORM", "Создание лестн.площадки", line, T::Rearm, true),
        Wall(603, "ACT_CREATE_STAIRS_TURNED", "Создание винтов.площадки", line, T::Rearm, true),
        Plain(901, "ACT_CREATE_DIST", "Создание промера", clicks, engine::kTrackShapeDirection),
        Plain(902, "ACT_GEOBUILD_MOVE", "Точное перемещение", line, engine::kTrackShapePoint,
              R::Restart),
        Plain(903, "ACT_IMAGE_MOVE_FROM_TO", "Перемещение подложки", line),
        Plain(904, "ACT_IMAGE_MOVE_TO_TOP", "Перемещение подложки", clicks),
        Vertices(905, "ACT_CREATE_ORTO", "Создание орто объекта", engine::kTrackShapeOrtho, 0,
                 false),
        // Armed from the label button and the information panel.
        Plain(906, nullptr, "Создание метки", clicks, -1, R::Restart),
        {.code = 907,
         .action = "ACT_WALL_BREAK",
         .name = "Разрезание стены",
         .presetAction = kActionTrackCut},
        Plain(908, "ACT_GEOBUILD_CLONE", "Клонирование объектов", line, -1, R::Restart),
        Plain(909, "ACT_BUILD_RULER", "Линейка", line, engine::kTrackShapeRuler, R::Restart),
        // Armed from the interior-object tree.
        Plain(910, nullptr, "Создание элемента интерьера", clicks),
        Vertices(911, "ACT_CREATE_PLINE", "Создание линии", engine::kTrackShapePolyline, 2, true),
        Vertices(912, "ACT_CREATE_REGION", "Создание многоугольника", engine::kTrackShapePolygon, 3,
                 true),
        Plain(913, "ACT_ROOM_CONTROL_LINE", "Контрольный замер", line, -1, R::Restart, true),
        Plain(914, "ACT_GEOBUILD_ROTATE_TOLINE", "Поворот к горизонтали", line, -1, R::Restart,
              true),
        Plain(915, "ACT_CREATE_ARC", "Создание дуги", clicks, engine::kTrackShapeArc, R::Nothing,
              true),
        Shape(916, "ACT_CREATE_RECT", "Создание прямоугольника", engine::kActionRectangle),
        Plain(917, "ACT_ANALYSE_SPLIT_LINE", "Разделение линии: выделите узел", clicks, -1,
              R::Restart),
        Plain(918, "ACT_GEOBUILD_ROTATE_BY3PT", "Поворот по 3 точкам", clicks, -1, R::Restart),
        Plain(919, "ACT_WALL_MOVE", "Перемещение стены", line, engine::kTrackShapePoint,
              R::Restart),
        Shape(920, "ACT_CREATE_CIRCLE_CENTER", "Создание круга по радиусу",
              engine::kActionCircleFromCentre),
        Shape(921, "ACT_CREATE_CIRCLE_SIDE", "Создание круга по диагонали",
              engine::kActionCircleFromSide),
        Shape(922, "ACT_CREATE_DIRECTION", "Создание направления", kActionDirection),
        Shape(923, "ACT_CREATE_ARROW", "Создание выноса", kActionDirection),
    };
    return f;
}

} // namespace

const std::vector<ToolFacts>& StandardToolFacts()
{
    static const std::vector<ToolFacts> facts = MakeFacts();
    return facts;
}

QString ToolStatusText(const char* name)
{
    return QString::fromUtf8("Текущий инструмент: ") + QString::fromUtf8(name ? name : "");
}

ToolTable::ToolTable()
{
    for (const ToolFacts& f : StandardToolFacts())
        tools_[f.code].facts = f;
}

bool ToolTable::Register(int code, ToolHooks hooks)
{
    const auto it = tools_.find(code);
    if (it == tools_.end())
        return false;
    it->second.hooks = std::move(hooks);
    it->second.registered = true;
    return true;
}

const ToolEntry* ToolTable::Find(int code) const
{
    const auto it = tools_.find(code);
    return it == tools_.end() ? nullptr : &it->second;
}

bool ToolTable::IsRegistered(int code) const
{
    const ToolEntry* entry = Find(code);
    return entry && entry->registered;
}

std::vector<int> ToolTable::RegisteredCodes() const
{
    std::vector<int> codes;
    for (const auto& [code, entry] : tools_)
        if (entry.registered)
            codes.push_back(code);
    return codes;
}

std::vector<int> ToolTable::Codes() const
{
    std::vector<int> codes;
    codes.reserve(tools_.size());
    for (const auto& [code, entry] : tools_)
        codes.push_back(code);
    return codes;
}

int TrackAngleFromAzimuth(double azimuth)
{
    int angle = 360 - static_cast<int>(std::trunc(azimuth)) + 90;
    if (angle > 360)
        angle -= 360;
    if (angle == 360)
        angle = 0;
    return angle;
}

double WallSideLength(double d, int wallPosition, double wallThicknessCm)
{
    double extra = 0.0;
    if (wallPosition == 0)
        extra = 2 * wallThicknessCm * 0.01;
    else if (wallPosition == 2)
        extra = wallThicknessCm * 0.01;
    if (d > 0)
        return d + extra;
    if (d < 0)
        return d - extra;
    return d;
}

void KeepRectProportion(double& w, double& h, double w0, double h0)
{
    if (w0 > h0) {
        const double fitted = w * h0 / w0;
        if (h >= fitted)
            h = fitted;
        else
            w = h * w0 / h0;
    } else if (w0 < h0) {
        const double fitted = h * w0 / h0;
        if (w >= fitted)
            w = fitted;
        else
            h = w * h0 / w0;
    } else {
        w = h = std::min(w, h);
    }
}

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
        r.Right += w0; // the width follows the height
        break;
    case 3:
        r.Top += dy;
        r.Right += dx;
        break;
    case 4:
        r.Left += dx;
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
    double w = r.Right - r.Left;
    double h = r.Top - r.Bottom;
    KeepRectProportion(w, h, w0, h0);
    r.Bottom = r.Top - h;
    r.Right = r.Left + w;
    return r;
}

} // namespace project
