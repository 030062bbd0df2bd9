#pragma once

// The drawing of a floor written as one MapInfo table: every object and room as points,
// polylines, regions and texts with seven text attributes, styles through the style mapping.

#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/map_layer.h"
#include "output/mitab_c.h"
#include "output/style_mapping.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class GeoCompound;
class Recordset;
} // namespace engine

namespace output {

// The attribute table of the written file: name and width, all character fields.
struct TabField {
    const char* name;
    int width;
};
[[nodiscard]] const std::vector<TabField>& TabFeatureFields();

// The text of field 0 for an object kind; empty for a kind without one.
[[nodiscard]] QString TabKindText(const QString& kind);
// The seven field values of a record of that kind (empty texts where the kind sets none; all
// empty for a kind without a text). Values read "NULL" count as empty.
[[nodiscard]] QStringList TabFieldValues(engine::Recordset& rs, const QString& kind);

// The wall thematic key a wall of that kind (obj_name) and material (field1) is drawn under.
[[nodiscard]] QString WallExportKey(const QString& kind, const QString& material);
// The style of the theme's value for that key; nothing when the theme has none.
[[nodiscard]] std::optional<engine::Style> WallExportStyle(const engine::LayerTheme* theme,
                                                           const QString& kind,
                                                           const QString& material);

// A group holding the members of group that are no groups, nested groups opened in order.
[[nodiscard]] std::unique_ptr<engine::GeoCompound> FlattenCompound(const engine::GeoCompound& group);
// The shape a geometry is written as (curves as polylines and polygons of n segments); null
// for types that are not written. Points, lines, regions, texts and groups come back as they
// are.
[[nodiscard]] engine::GeometryPtr TabExportShape(const engine::Geometry& geometry, int n);

// The files of a MapInfo table besides the .tab itself.
[[nodiscard]] QStringList TabFileSet(const QString& tabFile);

// What a run of the export reads and calls.
struct TabExportContext {
    // The project datasource ("kvz"); null when it is not open.
    engine::DataSourcePtr Project;
    QString FloorSuffix;
    // The wall layer's theme of the floor (null when the map shows none).
    const engine::LayerTheme* WallTheme = nullptr;
    // The circle coarsening precision.
    int CirclePrecision = 100;
    // Sets the map scale for the export (1:100, 1:500 on the special floors); called before
    // any record is written.
    std::function<void()> SetExportScale;
    // The map's view scale, for fixed-size texts, after SetExportScale.
    std::function<double()> ViewScale;
    // The progress window.
    std::function<void(int maximum, const QString& caption)> ShowProgress;
    std::function<void()> StepProgress;
    std::function<void()> HideProgress;
    // The text bounds (the engine's own when empty).
    std::function<engine::Rect(const engine::GeoText&)> TextBounds;
};

// Writes the floor to fileName. False with the reason in common::LastError(): a datasource
// or dataset missing, nothing to export, the table not made or a MapInfo failure while
// writing (then what was written stays). skipped, when given, gets the number of shapes left
// out because they have no geometry a MapInfo table can hold (a line of fewer than two points,
// a region without a ring of three).
bool ExportFloorToTab(const QString& fileName, const TabExportContext& context,
                      int* skipped = nullptr);

// What a writer did with its shape.
enum class TabWrite {
    Written,
    Skipped, // nothing a MapInfo table can hold
    Failed,  // the table refused it
};

// The writers of one feature each (styles by the mapping list).
TabWrite WriteTabPoint(engine::Recordset* rs, const QString& kind, const engine::GeoPoint& point,
                       mitab_handle handle, const engine::Style& style,
                       const StyleMappingList& list);
TabWrite WriteTabLine(engine::Recordset* rs, const QString& kind, const engine::GeoMultiPart& line,
                      mitab_handle handle, const engine::Style& style,
                      const StyleMappingList& list);
TabWrite WriteTabRegion(engine::Recordset* rs, const QString& kind,
                        const engine::GeoMultiPart& region, mitab_handle handle,
                        const engine::Style& style, const StyleMappingList& list);

} // namespace output

namespace project {
class Editor;
} // namespace project

namespace output {

// The command "Экспорт в Mapinfo tab (как вектор)" for the floor on the main map.
void ExportCurrentFloorToTab(project::Editor& editor);

} // namespace output
