/*
 * Works out lists of LayerEntry values from dataset names and a floor number, then puts such a
 * list on a map. The plan functions touch no map; they share FloorLayer and GridLayer for the
 * options and differ in order, name matching and wall style. AddPlannedLayers walks a plan in
 * sequence, looks each dataset up in the source and gets its style from LayerDefaultStyle. Grid
 * layers planned by GridLayerPlan carry no style, and ApplyGridSideStyle colours a style by side
 * separately.
 */
#include "project/floor_layers.h"

#include "engine/datasource.h"
#include "engine/map_control.h"
#include "project/project_datasets.h"
#include "styles/style_codec.h"

#include <algorithm>

namespace project {
namespace {

bool IsGridLine(const QString& name)
{
    return std::any_of(std::begin(kGridLineDatasets), std::end(kGridLineDatasets),
                       [&](const char* n) { return name == QLatin1String(n); });
}

bool IsGridText(const QString& name)
{
    return std::any_of(std::begin(kGridTextDatasets), std::end(kGridTextDatasets),
                       [&](const char* n) { return name == QLatin1String(n); });
}

// Walls can be neither selected nor snapped to; the other kinds keep both options on. A kind other
// than "room" and "main" gets no default style.
LayerEntry FloorLayer(const QString& name, const QString& kind, bool fullWall)
{
    LayerEntry entry;
    entry.dataset = name;
    if (kind == QLatin1String("room")) {
        entry.style = LayerStyleKind::RoomBorder;
    } else if (kind == QLatin1String("main")) {
        entry.option5 = false;
        entry.option6 = false;
        entry.style = fullWall ? LayerStyleKind::WallFull : LayerStyleKind::Wall;
    }
    return entry;
}

// Grid layers go beneath the others and cannot be selected, yet can still be snapped to.
LayerEntry GridLayer(const QString& name, bool visible)
{
    LayerEntry entry;
    entry.dataset = name;
    entry.onTop = false;
    entry.visible = visible;
    entry.option5 = false;
    entry.option6 = true;
    entry.style = LayerStyleKind::None;
    return entry;
}

} // namespace

std::vector<LayerEntry> FloorLayerPlan(const QStringList& datasetNames, int floor)
{
    static const char* const kinds[] = {"room", "main", "object", "x", "cosmetic"};
    std::vector<LayerEntry> plan;
    // The outer loop runs over the names, so the plan follows the datasource: for floor 2, main_2,
    // room_1, room_2 gives main_2, room_2. Matching here is case-sensitive, unlike in the other
    // plans.
    for (const QString& name : datasetNames) {
        for (const char* kind : kinds)
            if (name == FloorDatasetName(QLatin1String(kind), floor))
                plan.push_back(FloorLayer(name, QLatin1String(kind), true));
        if (IsGridLine(name) || IsGridText(name)) {
            LayerEntry entry = GridLayer(name, true);
            // Grid texts keep the style None from GridLayer.
            if (IsGridLine(name))
                entry.style = LayerStyleKind::SetkaCopy;
            plan.push_back(entry);
        }
    }
    return plan;
}

std::vector<LayerEntry> FloorSwitchPlan(const QStringList& datasetNames, int floor,
                                        bool showReferencePoints)
{
    static const char* const kinds[] = {"main", "room", "object", "x", "cosmetic"};
    std::vector<LayerEntry> plan;
    // Here the kinds drive the loop, so the order is fixed whatever the datasource lists first.
    // The entry holds the built name, which may differ in case from the listed one.
    for (const char* kind : kinds) {
        const QString name = FloorDatasetName(QLatin1String(kind), floor);
        if (!datasetNames.contains(name, Qt::CaseInsensitive))
            continue;
        LayerEntry entry = FloorLayer(name, QLatin1String(kind), false);
        // The layer is planned even when hidden, so it can be shown later without being added.
        if (QLatin1String(kind) == QLatin1String("x"))
            entry.visible = showReferencePoints;
        plan.push_back(entry);
    }
    return plan;
}

// The reference point and cosmetic datasets are not considered for a history floor.
std::vector<LayerEntry> HistoryFloorLayerPlan(const QStringList& datasetNames, int floor,
                                              bool opened)
{
    static const char* const kinds[] = {"main", "room", "object"};
    std::vector<LayerEntry> plan;
    for (const char* kind : kinds) {
        const QString name = FloorDatasetName(QLatin1String(kind), floor);
        if (datasetNames.contains(name, Qt::CaseInsensitive))
            plan.push_back(FloorLayer(name, QLatin1String(kind), opened));
    }
    return plan;
}

std::vector<LayerEntry> GridLayerPlan(const QStringList& datasetNames, bool visible)
{
    std::vector<LayerEntry> plan;
    // Lines come before texts. With visible false the layers are still planned, just hidden.
    for (const char* n : kGridLineDatasets)
        if (datasetNames.contains(QLatin1String(n), Qt::CaseInsensitive))
            plan.push_back(GridLayer(QLatin1String(n), visible));
    for (const char* n : kGridTextDatasets)
        if (datasetNames.contains(QLatin1String(n), Qt::CaseInsensitive))
            plan.push_back(GridLayer(QLatin1String(n), visible));
    return plan;
}

// ColorRef keeps red in the low byte, so 0x0000FF is red and 0xFF0000 blue. The tests are
// case-sensitive and the first hit wins; a name with none of the three words falls through to
// green.
engine::ColorRef GridSideColor(const QString& datasetName)
{
    if (datasetName.contains(QLatin1String("right")))
        return 0x00FF00; // clLime
    if (datasetName.contains(QLatin1String("left")))
        return 0x0000FF; // clRed
    if (datasetName.contains(QLatin1String("bottom")))
        return 0xFF0000; // clBlue
    return 0x008000;     // clGreen
}

// acc must already hold a real rectangle: starting from all zeros would pull the origin into the
// result. Left 0, Bottom 0, Right 10, Top 10 joined with 5, -5, 20, 8 gives 0, -5, 20, 10.
engine::Rect& UnionBounds(engine::Rect& acc, const engine::Rect& r)
{
    acc.Left = std::min(acc.Left, r.Left);
    acc.Bottom = std::min(acc.Bottom, r.Bottom);
    acc.Right = std::max(acc.Right, r.Right);
    acc.Top = std::max(acc.Top, r.Top);
    return acc;
}

void AddPlannedLayers(engine::MapControl& map, const engine::DataSource& source,
                      const std::vector<LayerEntry>& plan, const engine::Style& roomBorder,
                      const engine::Style& gridLine)
{
    for (const LayerEntry& entry : plan) {
        const engine::DatasetPtr dataset = source.Datasets().Item(entry.dataset);
        engine::Layer* layer = dataset ? map.Layers().Add(dataset, entry.onTop) : nullptr;
        // A missing dataset or a refused layer skips that entry; the rest of the plan goes on.
        if (!layer)
            continue;
        layer->SetVisible(entry.visible);
        layer->SetOption5(entry.option5);
        layer->SetOption6(entry.option6);
        // For None the layer's own style must stay, and the call would overwrite it with a
        // default-built one.
        if (entry.style != LayerStyleKind::None)
            layer->SetStyle(LayerDefaultStyle(entry.style, roomBorder, gridLine));
    }
}

engine::Style LayerDefaultStyle(LayerStyleKind kind, const engine::Style& roomBorder,
                                const engine::Style& gridLine)
{
    engine::Style style;
    switch (kind) {
    case LayerStyleKind::None:
        break;
    case LayerStyleKind::RoomBorder:
        styles::CopyStyle(roomBorder, style);
        break;
    // Both wall kinds share the colours and line style; the full one adds the two fill settings.
    case LayerStyleKind::Wall:
    case LayerStyleKind::WallFull:
        style.Color = 0;
        style.LineStyle = 0;
        style.FillColor = 0xFFFFFF;
        if (kind == LayerStyleKind::WallFull) {
            style.FillTransparent = true;
            style.FillStyle = 1;
        }
        break;
    case LayerStyleKind::SetkaCopy:
        styles::CopyStyle(gridLine, style);
        break;
    }
    return style;
}

// Changes three fields and leaves the rest of the style as it was. The grid line's own colour is
// not used, since the side decides it.
void ApplyGridSideStyle(engine::Style& style, const QString& datasetName,
                        const engine::Style& gridLine)
{
    style.Color = GridSideColor(datasetName);
    style.LineWidth = gridLine.LineWidth;
    style.LineStyle = gridLine.LineStyle;
}

} // namespace project
