#pragma once

// The codes of the tool-mode state (MainState::ToolMode). A code has a type of its own, so that
// it is never mistaken for a map Action (a small integer as well) and every code a branch
// names is one of these; the tool table (project/tool_table.h) says what each tool does.

#include <iosfwd>

namespace project {

enum class ToolCode : int {};

// The codes, which the subsystems take into their namespaces with `using namespace
// project::tool_codes`.
inline namespace tool_codes {

// No tool armed: the selection.
inline constexpr ToolCode kToolNone{0};

// Walls, columns and the wall side edit.
inline constexpr ToolCode kToolWall{11};
inline constexpr ToolCode kToolFourWalls{13};
inline constexpr ToolCode kToolRoundWallRadius{21};
inline constexpr ToolCode kToolRoundWallDiameter{22};
inline constexpr ToolCode kToolDiffSideWall{31};
inline constexpr ToolCode kToolWallEnd{51};
inline constexpr ToolCode kToolColumn{52};
inline constexpr ToolCode kToolRoundColumn{53};
inline constexpr ToolCode kToolWallSideEdit{55};

// Rooms.
inline constexpr ToolCode kToolRoom{61};

// Openings.
inline constexpr ToolCode kToolWindow{201};
inline constexpr ToolCode kToolDoor{301};
inline constexpr ToolCode kToolEmpty{401};

// Reference-point constructions.
inline constexpr ToolCode kToolRefPoint{501};
inline constexpr ToolCode kToolRefPointByDistance{502};
inline constexpr ToolCode kToolRefPointMiddle{503};
inline constexpr ToolCode kToolRefPointNotchByAngle{504};
inline constexpr ToolCode kToolRefPointNotchByLine{505};
inline constexpr ToolCode kToolRefPointPerpendicular{506};
inline constexpr ToolCode kToolRefPointSurvey{507};
inline constexpr ToolCode kToolRefPointPolar{508};
inline constexpr ToolCode kRefPointTools[] = {
    kToolRefPoint,
    kToolRefPointByDistance,
    kToolRefPointMiddle,
    kToolRefPointNotchByAngle,
    kToolRefPointNotchByLine,
    kToolRefPointPerpendicular,
    kToolRefPointSurvey,
    kToolRefPointPolar,
};

// Stairs.
inline constexpr ToolCode kToolStairsFlight{601};
inline constexpr ToolCode kToolStairsPlatform{602};
inline constexpr ToolCode kToolStairsTurned{603};

// Drawing, geometry operations, labels, the underlay and the wall edits.
inline constexpr ToolCode kToolDistance{901};
inline constexpr ToolCode kToolPreciseMove{902};
inline constexpr ToolCode kToolUnderlayByLine{903};
inline constexpr ToolCode kToolUnderlayToPoint{904};
inline constexpr ToolCode kToolOrtho{905};
inline constexpr ToolCode kToolLabel{906};
inline constexpr ToolCode kToolWallBreak{907};
inline constexpr ToolCode kToolClone{908};
inline constexpr ToolCode kToolRuler{909};
inline constexpr ToolCode kToolLibraryObject{910};
inline constexpr ToolCode kToolPolyline{911};
inline constexpr ToolCode kToolPolygon{912};
inline constexpr ToolCode kToolControlLine{913};
inline constexpr ToolCode kToolRotateToLine{914};
inline constexpr ToolCode kToolArc{915};
inline constexpr ToolCode kToolRectangle{916};
inline constexpr ToolCode kToolSplitLine{917};
inline constexpr ToolCode kToolRotateBy3Points{918};
inline constexpr ToolCode kToolWallMove{919};
inline constexpr ToolCode kToolCircleCentre{920};
inline constexpr ToolCode kToolCircleSide{921};
inline constexpr ToolCode kToolDirection{922};
inline constexpr ToolCode kToolLeader{923};

} // namespace tool_codes

// The code as the tool table's listing writes it (test failure messages).
std::ostream& operator<<(std::ostream& out, ToolCode code);

} // namespace project
