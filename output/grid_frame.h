#pragma once

// The grid frame (конструкторская сетка): a construction grid laid near the map origin, one
// line dataset and one dimension-text dataset per side of the sheet. The distances are whole
// centimetres; map units are metres.

#include "engine/geometry_types.h"
#include "engine/style.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace engine {
class DataSource;
class MapControl;
} // namespace engine

namespace output {

// Sides in the order the frame is built: top, bottom, left, right.
enum GridSide : int { kGridTop = 0, kGridBottom = 1, kGridLeft = 2, kGridRight = 3 };
inline constexpr int kGridSideCount = 4;

QString GridLineDataset(int side); // "grid_top" …
QString GridTextDataset(int side); // "dist_top" …

// The cells of the four grids of a tab, by side.
using GridCells = std::array<QStringList, kGridSideCount>;

// A cell the builders use: a whole number.
bool IsGridNumber(const QString& cell);
// Distances in metres written in the general decimal form ("2.5", "3", "0.2").
QString GridMetresText(double metres);

// The check of "Создать": every cell that is not a whole number becomes "0", then the frame's
// width and height in metres; a message when one of them is 0.
struct GridCheck {
    bool Ok = false;
    double FrameWidth = 0.0;
    double FrameHeight = 0.0;
    QString Message;
};
GridCheck CheckSegmentsTab(GridCells& cells);
GridCheck CheckPositionsTab(GridCells& cells);

// The corners: TL (0, 200), TR (W, 200), BL (0, 200 − H), BR (W, 200 − H).
struct GridCorners {
    engine::Point TL, TR, BL, BR;
};
std::optional<GridCorners> GridFrameCorners(double width, double height);

// What one side gets: lines across the frame and dimension texts (anchors already moved
// outward by 0.2).
struct GridLinePlan {
    engine::Point A, B;
};
struct GridTextPlan {
    engine::Point At;
    QString Text;
};
struct GridSidePlan {
    std::vector<GridLinePlan> Lines;
    std::vector<GridTextPlan> Texts;
};
// Each cell the length of one segment: lines at 0 and at each running sum, each length's text
// in the middle of its segment.
GridSidePlan PlanSideBySegments(int side, const GridCorners& c, const QStringList& cells);
// Each cell a line's distance from the starting edge: a line at 0 and one per cell, each with
// its distance as text.
GridSidePlan PlanSideByPositions(int side, const GridCorners& c, const QStringList& cells);

// Replaces the records of a side by the plan: the line layer is added to the map when it is
// missing (the text layer too). Writes are not part of the edit history. False (engine error)
// when a dataset is missing or a write fails; the side then keeps its old records.
bool BuildGridSide(engine::DataSource& kvz, engine::MapControl* map, int side,
                   const GridSidePlan& plan, const engine::TextStyle& textStyle);

// The distances of a side as stored: its texts in creation order, in centimetres. A text that
// is not a number counts as empty.
QStringList LoadGridSide(engine::DataSource& kvz, int side);

// Deletes every record of the eight datasets (they stay).
bool DeleteGridFrame(engine::DataSource& kvz);

// GridFile: four lines "TOP=", "LEFT=", "RIGHT=", "BOTTOM=" with the cells joined by ",",
// each line ended by CR LF.
QString GridFileText(const GridCells& cells);
// The sides the file has a line for (keys in any case); other sides stay empty.
std::array<std::optional<QStringList>, kGridSideCount> ParseGridFile(const QString& text);

} // namespace output
