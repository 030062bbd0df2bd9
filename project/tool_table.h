#pragma once

// The tool table: every tool code of the tool-mode state with what the main form knows of it
// (its command, status text, the map Action and rubber band it arms, the edits of the typed-input
// panel it opens and the size it keeps there, what a tracking step gives it, the right-button and
// typed-input rules), and the routines its owning subsystem registers for it (the arming
// handler, the finisher of the tracked geometry, previews, the typed builder). Arming, the map's
// events, the typed-input panel, the tracker timer and CheckToolAction read these facts, and no
// branch elsewhere names a tool code: a new tool is its row here and the routines its owner
// registers. Only the per-kind door, window and stairs commands that CheckToolAction ticks are
// code (TickedCommand).
//
// The facts are fixed here; the routines are filled at start by the controller that owns each
// code:
//
//     editor.Tools().Register(kToolWall, {.arm = [this] { ArmWallTool(kToolWall, false); },
//                                         .finish = [this](const engine::Geometry& g) { ... },
//                                         .trackPreview = [this] { PreviewWall(); },
//                                         .typed = [this](TFormAskParams& p) { ... }});
//
// A code without routines can still be armed (ArmTool); its map events then do nothing. Who
// registers what:
// - the tool controller: fallback routes through the services for the codes whose routines are
//   members of the services (61, 501-508, 901-906, 908-918, 920-923), so that they work before
//   and without their subsystem; the subsystem's own registration takes the code over;
// - the wall tools 11, 13, 21, 22, 31 and 51; the columns 52 and 53; the stairs 601-603; the
//   wall edit tools the side edit 55, the cut 907 and the move 919; the openings 201, 301, 401;
// - the construction tools 501-508, 902, 908, 914, 917, 918 and the finisher of 901 (its
//   command is the drawing tools'); the drawing tools 905, 911, 912, 915, 916 and 920-923;
// - the label tools 906 and 913; the geometry operations the ruler 909.
// Two owners never register one code: Register refuses the second; a controller that takes
// over another's tool says so with Replace.
//
// A finisher that stores something opens its history step with UndoStep (project/undo_step.h),
// so that the step closes, or rolls back, on every path.

#include "engine/geometry_types.h"
#include "project/action_names.h"
#include "project/tool_code.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace engine {
class Geometry;
} // namespace engine

namespace project {

class TFormAskParams;
struct MainState;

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

// The size the panel's thickness box (EditWallThick) shows at every start of the tool and stores
// at Enter; None keeps the box closed.
enum class ToolSize { None, WallThickness, WindowWidth, DoorWidth, OpeningWidth, StairsWidth };

// The other edits of the typed-input panel, as bits of a set.
enum AskEdit : unsigned {
    kAskWallLen = 1u << 0,
    kAskWallAngle = 1u << 1,
    kAskThick1 = 1u << 2,
    kAskThick2 = 1u << 3,
    kAskSide1 = 1u << 4,
    kAskSide2 = 1u << 5,
    kAskRectHeight = 1u << 6,
    kAskRectWidth = 1u << 7,
    kAskCircleHeight = 1u << 8,
};

// What a tracking step of the map gives the armed tool.
enum class TrackFeed {
    None,
    // A tracked line or rectangle (walls, stairs): its length and angle to the panel, then the
    // tool's preview.
    Line,
    // A round wall: the same from the chord between the two points.
    Chord,
    // The preview alone (the ruler).
    Preview,
    // A click-by-click tool: the preview of each vertex taken, and on every mouse move the
    // cursor kept as PickedPoint1.
    Vertices,
};

// Whether a click of the tool picks what lies under the cursor (a hole of the wall layer, a
// wall, a side of a wall): such a click is decided by the point under the cursor, never by the
// point snapped to, which lies on a face and so on the wall or on its neighbour.
enum class ClickPick {
    None,
    Always,
    FirstClick, // the first click of a two-click tool (ToolArmed still set)
};

// The fixed facts of one tool code.
struct ToolFacts {
    ToolCode code = kToolNone;
    // The command that arms it (the first, when several do); ticked by CheckToolAction. None
    // for the tools that a palette, a kind command or a list arms (columns, openings, stairs,
    // rooms, labels, interior objects).
    std::optional<ActionName> action{};
    // The tool's name after "Текущий инструмент: ".
    const char* name = nullptr;
    // The Action StartCreateTool sets; -1 leaves the Action as it is.
    int mapAction = -1;
    // ActionParameter of mapAction set after StartCreateTool (with FixedActionCursor false);
    // -1 for none.
    int parameter = -1;
    // The Action the arming handler sets before it stores the code (-1: none).
    int presetAction = -1;
    // The rubber band is drawn red instead of blue.
    bool redRubberBand = false;
    RightButton right = RightButton::Nothing;
    // Vertices TrackPoints must hold for the right-button finisher.
    int rightAtLeast = 0;
    AskWhen ask = AskWhen::Never;
    TypedAfter typedAfter = TypedAfter::Nothing;
    ToolSize size = ToolSize::None;
    // The edits (AskEdit bits) the tool opens; closed ones are not shown.
    unsigned edits = 0;
    // The edits every start of the tool empties.
    unsigned cleared = 0;
    // Every start of the tool empties TrackPoints.
    bool clearsVertices = false;
    // The caption of the circle row instead of "Радиус, м:".
    const char* circleCaption = nullptr;
    TrackFeed feed = TrackFeed::None;
    // MakeLayerEditable before arming.
    bool makeEditable = false;
    // CheckToolAction after StartCreateTool (the wall, column, opening and stairs tools).
    bool checkAction = false;
    // The wall-side actions are enabled while it is armed.
    bool wallSide = false;
    // A left click while the map holds none of its points starts the half-drawn shape again
    // (the rectangle of four walls, whose first corner the map takes itself).
    bool leftClickRestarts = false;
    // The mouse-move preview waits for the first tracked point (the side edit, whose first
    // click picks the side).
    bool previewAfterFirst = false;
    // The tracked geometry is only measured: the tracking layer is cleared and the next click
    // measures again, with no finisher (the ruler).
    bool measuresAgain = false;
    // Esc goes on to the selection tool once the tool has restarted.
    bool escSelects = false;
    // Its command runs again once the marks of its construction are cleared (the tracker timer).
    bool rearmAfterTracker = false;
    // The typed length must be above 0; other tools take a wall of length 0.
    bool lengthAboveZero = false;
    ClickPick pick = ClickPick::None;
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
    // The routines are the services' fallback that an owner's registration takes over.
    bool fallback = false;
};

// The facts of every tool code, in code order (kToolNone included).
[[nodiscard]] const std::vector<ToolFacts>& StandardToolFacts();
// The facts of one code; null for a code the table does not know.
[[nodiscard]] const ToolFacts* StandardToolFacts(ToolCode code);
// "Текущий инструмент: " + name.
[[nodiscard]] QString ToolStatusText(const char* name);

// The command ticked while the armed tool runs: the tool's own, or for the door, window and
// opening tools and the single flight the command of the kind they draw with; none for no tool
// and for a tool without one (the tool command of ResetTool stays ticked then).
[[nodiscard]] std::optional<ActionName> TickedCommand(const MainState& state);

class ToolTable {
public:
    ToolTable();

    // The owner's routines of a code. Refused (false, with a warning) for a code the table does
    // not know and for a code another owner registered already.
    bool Register(ToolCode code, ToolHooks hooks);
    // Takes a code over from whoever registered it; false for a code the table does not know.
    bool Replace(ToolCode code, ToolHooks hooks);
    // Routes a code through the services until its owner registers it; never replaces a
    // registration.
    bool RegisterFallback(ToolCode code, ToolHooks hooks);
    // Null for an unknown code.
    [[nodiscard]] const ToolEntry* Find(ToolCode code) const;
    [[nodiscard]] bool IsRegistered(ToolCode code) const;
    // The codes with routines, in code order.
    [[nodiscard]] std::vector<ToolCode> RegisteredCodes() const;
    // Every code of the table, in code order.
    [[nodiscard]] std::vector<ToolCode> Codes() const;

private:
    std::map<ToolCode, ToolEntry> tools_;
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
