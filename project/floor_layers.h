#pragma once

// Which layers the map shows for a floor, with their options and default styles, as plain
// values; the project controller applies them to the map.

#include "engine/geometry_types.h"
#include "engine/style.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace engine {
class DataSource;
class MapControl;
} // namespace engine

namespace project {

// The default style a layer is given.
enum class LayerStyleKind {
    None,
    RoomBorder, // a copy of StyleRoomBorderLine
    Wall,       // colour 0, line style 0, fill $FFFFFF
    WallFull,   // the same, transparent with fill style 1 (the layer built with the project)
    SetkaCopy,  // a copy of StyleSetkaLine (grid lines built with the project)
};

struct LayerEntry {
    QString dataset;
    bool onTop = true;
    bool visible = true;
    bool option5 = true; // selectable
    bool option6 = true; // snappable
    LayerStyleKind style = LayerStyleKind::None;
};

// The layers of floor n built with the project (new, open): the datasets room_n, main_n,
// object_n, x_n, cosmetic_n and the grid frame, in the order the datasource lists them.
[[nodiscard]] std::vector<LayerEntry> FloorLayerPlan(const QStringList& datasetNames, int floor);
// The layers of a floor switch: main_n, room_n, object_n, x_n, cosmetic_n in this order, where
// present; x_n visible only when reference points are shown.
[[nodiscard]] std::vector<LayerEntry> FloorSwitchPlan(const QStringList& datasetNames, int floor,
                                                      bool showReferencePoints);
// The layers of a history floor: main_n, room_n, object_n in this order, where present, with
// the options of the floor layers; the wall style is the full one when the history is opened
// (opened), the plain one at a floor switch.
[[nodiscard]] std::vector<LayerEntry> HistoryFloorLayerPlan(const QStringList& datasetNames,
                                                            int floor, bool opened);
// The grid frame: the four line and four text datasets that exist, added at the bottom; their
// styles keep what they have and get the side colours (ApplyGridSideStyle).
[[nodiscard]] std::vector<LayerEntry> GridLayerPlan(const QStringList& datasetNames, bool visible);

// The colour of a grid side by the dataset name: right lime, left red, bottom blue, top green.
[[nodiscard]] engine::ColorRef GridSideColor(const QString& datasetName);

// The grid pass on a layer's style: the side colour, the width and line style of the grid line.
void ApplyGridSideStyle(engine::Style& style, const QString& datasetName,
                        const engine::Style& gridLine);

// Widens acc in place to enclose r (Left and Bottom the smaller, Right and Top the larger
// value) and returns it.
engine::Rect& UnionBounds(engine::Rect& acc, const engine::Rect& r);

// Adds the planned layers of source's datasets that exist to map, each with the options and
// the default style of its entry (roomBorder, gridLine: the style set's room border and grid
// line styles).
void AddPlannedLayers(engine::MapControl& map, const engine::DataSource& source,
                      const std::vector<LayerEntry>& plan, const engine::Style& roomBorder,
                      const engine::Style& gridLine);

// The default style of that kind, from the style set's room border and grid line styles.
[[nodiscard]] engine::Style LayerDefaultStyle(LayerStyleKind kind, const engine::Style& roomBorder,

                                              const engine::Style& gridLine);

} // namespace project
