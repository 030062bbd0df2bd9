#pragma once

// The drawings of the stairs tools: a straight flight (601), an empty platform (602) and a
// turned platform whose steps fan out from one corner (603), each a band of the stairs width
// beside the tracked line; the live length label of the preview; joining several parts into
// one staircase.

#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/style.h"
#include "project/tool_code.h"
#include "styles/program_codes.h"

#include <QString>

#include <optional>
#include <vector>

namespace walls {

using project::ToolCode;
using namespace project::tool_codes;

[[nodiscard]] bool IsStairsTool(ToolCode toolMode);

// Line style of the direction arrow, fill style "none" of every member.
inline constexpr int kStairsDirectionLineStyle = styles::kArrowLine;
inline constexpr int kStairsFillStyle = 1;

// The stairs parameters of the main form (sizes in centimetres).
struct StairsParams {
    ToolCode ToolMode = kToolStairsFlight;
    int KindIndex = 0; // 0 steps by step length, 1 by step count
    double StepLength = 40;
    int StepCount = 10;
    double Width = 150;
    bool Truncated = false; // StairsFlag
    int WallPosition = 0;   // 0 band left of the line, 1 right, 2 centred
};

// The corners of the band: A1–B1 the start edge, A2–B2 the end edge.
struct StairsBand {
    engine::Point A1, A2, B1, B2;
};
// Empty when the line has no length.
[[nodiscard]] std::optional<StairsBand>
StairsBandOf(const engine::Point& start, const engine::Point& end, double widthM, int wallPosition);

// The style of every member: a copy of the preview style without fill.
[[nodiscard]] engine::Style StairsMemberStyle(const engine::Style& previewStyle);

// Tools 601 and 602 on the line start → end; empty for a line without length.
[[nodiscard]] std::optional<engine::GeoCompound> StairsGeometry(const engine::Point& start,
                                                                const engine::Point& end,
                                                                const StairsParams& params,
                                                                const engine::Style& previewStyle);
// Tool 603.
[[nodiscard]] std::optional<engine::GeoCompound>
TurnedStairsGeometry(const engine::Point& start, const engine::Point& end,
                     const StairsParams& params, const engine::Style& previewStyle);
// The drawing of params.ToolMode (601–603).
[[nodiscard]] std::optional<engine::GeoCompound> StairsFor(const engine::Point& start,
                                                           const engine::Point& end,
                                                           const StairsParams& params,
                                                           const engine::Style& previewStyle);
// The first two points of a tracked or typed line; empty for anything else.
[[nodiscard]] std::optional<std::pair<engine::Point, engine::Point>>
StairsLineEnds(const engine::Geometry& line);

// The line the live label measures: the middle line of the band, or side B of a truncated
// flight. Empty when member 1 is no band.
[[nodiscard]] std::optional<engine::GeoLine> StairsMeasureLine(const engine::GeoCompound& stairs,
                                                               bool truncated);
// The label's turn: 450 − Trunc(trackAngle) brought into 0..359.
[[nodiscard]] double StairsLabelAngle(double stairsTrackAngle);
// The length with two decimals at the line's middle, turned by StairsLabelAngle.
[[nodiscard]] engine::GeoText StairsLengthLabel(const engine::GeoLine& line,
                                                double stairsTrackAngle,
                                                const engine::TextStyle& textStyle);

// One selected part as the join reads it.
struct StairsPart {
    engine::GeometryPtr Geometry;
    QString Field1;
};
// Why a join refuses.
enum class StairsJoinError { None, NotStandard };
// The joined staircase: each part (a flight without its direction line), then one direction
// line through the flights' arrows, the platforms' middles and, for a platform that comes
// last, the middle of its end edge. used[i] tells whether part i contributed.
struct StairsJoin {
    StairsJoinError Error = StairsJoinError::None;
    engine::GeoCompound Joined;
    std::vector<bool> Used;
};
[[nodiscard]] StairsJoin JoinStairs(const std::vector<StairsPart>& parts,
                                    const engine::Style& previewStyle);

} // namespace walls
