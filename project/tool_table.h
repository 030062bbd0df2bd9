#pragma once

// The tool table: every tool code of the tool-mode state with what the main form knows of it
// (its status text, the map Action and rubber band it arms, the right-button and typed-input
// rules), and the routines its owning subsystem registers for it (the arming handler, the
// finisher of the tracked geometry, previews, the typed builder).
//
// The facts are fixed here; the routines are filled at start by the controller that owns each
// code:
//
//     editor.Tools().Register(11, {.arm = [this] { ACT_WALL_CREATE_SIMPLEExecute(); },
//                                  .finish = [this](const engine::Geometry& g) { BuildWalls(&g); },
//                                  .trackPreview = [this] { PreviewWall(); },
//                                  .typed = [this](TFormAskParams& p) { BuildTypedWall(...); }});
//
// A code without routines can still be armed (ArmTool); its map events then do nothing. The
// tool controller registers the codes whose routines are members of the services (61, 501-508,
// 901-906, 908-918, 920-923); a subsystem that registers one of them itself replaces that.
// The wall tools register 11, 13, 21, 22, 31 and 51; the openings 201, 301 and 401; the
// construction tools 501-508, 902, 908, 914, 917 and 918 and the finisher of 901 (its command is
// the drawing tools'); the geometry operations register 909 again with the ruler's own arming,
// keeping the drawing services' preview; the label tools 906 and 913; the drawing tools 905,
// 911, 912, 915, 916 and 920-923; the columns 52 and 53, the stairs 601-603, and the wall edit
// tools the side edit 55, the cut 907 and the move 919.
//
// A finisher that stores something opens its history step with UndoStep (project/undo_step.h)
// or engine::BatchGuard, so that the step closes, or rolls back, on every path.

#include "engine/geometry_types.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace engine {
class Geometry;
} // namespace engine

namespace project {

class TFormAskParams;

// When the typed-input key may open the panel.
enum class AskWhen {
    Never,       // the tool takes no typed input
    Always,      // doors, windows, openings
    AfterFirst,  // once the first point is tracked (ToolArmed false)
    AfterVertex, // once TrackPoints holds a vertex
    AfterShape,  // once ShapeStartPoint is taken
};

// What the panel's Enter does after the typed builder.
enum class TypedAfter {
    Nothing, // the builder alone (the drawing tools), or only the sizes are stored
    Rearm,   // Action 5, tracking layer cleared, refresh, the arming handler runs again
    Settle,  // the same without arming again (the wall side edit)
};

// What the right button does to a running tool.
enum class RightButton {
    Nothing,
    Restart, // StartCreateTool: the running step is abandoned, the tool stays
    Finish,  // the tool's right-button finisher, given enough vertices
};

// The fixed facts of one tool code.
struct ToolFacts {
    int code = 0;
    // The command that arms it (the first, when several do); ticked by CheckToolAction.
    const char* action = nullptr;
    // The tool's name after "Текущий инструмент: ".
    const char* name = nullptr;
    // The Action StartCreateTool sets; -1 leaves the Action as it is.
    int mapAction = -1;
    // ActionParameter of mapAction set after StartCreateTool (with FixedActionCursor false);
    // -1 for none.
    int parameter = -1;
    // The Action the arming handler sets before it stores the code (-1: none).
    int presetAction = -1;
    RightButton right = RightButton::Nothing;
    // Vertices TrackPoints must hold for the right-button finisher.
    int rightAtLeast = 0;
    AskWhen ask = AskWhen::Never;
    TypedAfter typedAfter = TypedAfter::Nothing;
    // MakeLayerEditable before arming.
    bool makeEditable = false;
    // CheckToolAction after StartCreateTool (the wall, column, opening and stairs tools).
    bool checkAction = false;
    // The wall-side actions are enabled while it is armed.
    bool wallSide = false;
};

// The routines the owning controller registers for a code. Any of them may be left empty.
struct ToolHooks {
    // The arming handler (the command of the tool): runs ArmTool with its own preparations.
    // The typed-input panel runs it to arm the tool again.
    std::function<void()> arm{};
    // The map tracked a geometry while the tool is armed.
    std::function<void(const engine::Geometry& tracked)> finish{};
    // The right button with enough vertices (RightButton::Finish).
    std::function<void()> rightFinish{};
    // The preview at a map point: on every mouse move (final false) and, for the click-by-click
    // tools 905, 911 and 912, for each tracked vertex (final true).
    std::function<void(bool final, double x, double y)> preview{};
    // Each step of a tracked line, rectangle or circle, after the typed-input panel was fed.
    std::function<void()> trackPreview{};
    // Enter in the typed-input panel, after its values were checked and stored.
    std::function<void(TFormAskParams& panel)> typed{};
};

// One tool: its facts and its registered routines.
struct ToolEntry {
    ToolFacts facts;
    ToolHooks hooks;
    bool registered = false;
};

// The facts of every tool code, in code order (0 included).
[[nodiscard]] const std::vector<ToolFacts>& StandardToolFacts();
// "Текущий инструмент: " + name.
[[nodiscard]] QString ToolStatusText(const char* name);

class ToolTable {
public:
    ToolTable();

    // Fills the routines of a code; false for a code the table does not know. Registering a
    // code again replaces its routines.
    bool Register(int code, ToolHooks hooks);
    // Null for an unknown code.
    [[nodiscard]] const ToolEntry* Find(int code) const;
    [[nodiscard]] bool IsRegistered(int code) const;
    // The codes with routines, in code order.
    [[nodiscard]] std::vector<int> RegisteredCodes() const;
    // Every code of the table, in code order.
    [[nodiscard]] std::vector<int> Codes() const;

private:
    std::map<int, ToolEntry> tools_;
};

// Pure rules of the tool state.

// TrackAngle from the azimuth of the tracked segment (clockwise from north): 360 − Trunc(a) + 90,
// brought into 0..359 (0 gives 90, 90 gives 0, 270 gives 180, 359.7 gives 91).
[[nodiscard]] int TrackAngleFromAzimuth(double azimuth);

// The sides shown for a tracked wall: the raw dx, dy lengthened away from zero by
// 2 × thickness cm (WallPosition 0), 1 × (2) or not at all (1); zero stays zero.
[[nodiscard]] double WallSideLength(double d, int wallPosition, double wallThicknessCm);

// The largest w × h of proportion w0 : h0 that fits in w × h.
void KeepRectProportion(double& w, double& h, double w0, double h0);

// The box a proportional resize gives: handle 1..8 of bounds dragged by (dx, dy) in map units,
// kept to the proportion of bounds and anchored at its top-left corner. The bounds as they are
// for another handle.
[[nodiscard]] engine::Rect ProportionalResizeRect(const engine::Rect& bounds, int handle, double dx,
                                                  double dy);

} // namespace project
