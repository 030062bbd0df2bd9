/*
 * Draws and stores rectangular and elliptical columns. Registering puts arm, preview and finish
 * hooks into the tool table; the arm hook selects the tool and its palette row, the preview hook
 * redraws the shape at the cursor, and the finish hook turns a clicked point into an object
 * record. Preview and finish take their shape from the same Geometry method, which reads the sizes
 * from the shared state, so what is stored matches what was shown. Both tools share this path and
 * differ by a single flag.
 */
#include "walls/column_tools.h"

#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/tracking_layer.h"
#include "engine/workspace.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "styles/style_codec.h"
#include "walls/template_list.h"
#include "walls/wall_records.h"

#include <algorithm>

namespace walls {

using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// Works on a copy, so the wall style in the shared state keeps its own line style.
engine::Style ColumnStyle(const engine::Style& wallStyle)
{
    engine::Style s;
    styles::CopyStyle(wallStyle, s);
    s.LineStyle = 0;
    return s;
}

// The palette rows of the two tools.
constexpr int kColumnRow = 27;
constexpr int kRoundColumnRow = 28;

} // namespace

GeoRegion ColumnGeometry(const Point& centre, double size1Cm, double size2Cm,
                         const engine::Style& wallStyle)
{
    // Half the size, then centimetres to metres: 40 × 60 about (0, 0) gives a = 0.2 and b = 0.3,
    // with the ring starting at (-0.2, -0.3).
    const double a = size1Cm * 0.5 * 0.01;
    const double b = size2Cm * 0.5 * 0.01;
    const double cx = centre.X;
    const double cy = centre.Y;
    GeoRegion region(
        Points{{cx - a, cy - b}, {cx - a, cy + b}, {cx + a, cy + b}, {cx + a, cy - b}});
    region.SetStyle(ColumnStyle(wallStyle));
    return region;
}

GeoRegion RoundColumnGeometry(const Point& centre, double size1Cm, double size2Cm, int segments,
                              const engine::Style& wallStyle)
{
    const engine::GeoEllipse ellipse(centre, size1Cm / 2 * 0.01, size2Cm / 2 * 0.01);
    // Fewer than three sides make no polygon; a setting of 2 becomes 3, and 500 becomes 360.
    std::unique_ptr<GeoRegion> region = ellipse.ConvertToRegion(std::clamp(segments, 3, 360));
    // A failed conversion yields an empty region, which Build recognises by its part count and
    // does not store.
    GeoRegion result = region ? *region : GeoRegion();
    result.SetStyle(ColumnStyle(wallStyle));
    return result;
}

ColumnTools::ColumnTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
}

void ColumnTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    for (const bool round : {false, true}) {
        // The hooks capture this, so the object must live as long as the table may call them;
        // round is captured by value because the loop variable ends with each turn.
        project::ToolHooks hooks;
        if (round)
            hooks.arm = [this] { ACT_COLUMNCIRCLE_CREATEExecute(); };
        else
            hooks.arm = [this] { ACT_COLUMN_CREATEExecute(); };
        hooks.finish = [this, round](const engine::Geometry& tracked) { Build(round, tracked); };
        hooks.preview = [this, round](bool, double x, double y) { Preview(round, x, y); };
        table.Register(round ? kToolRoundColumn : kToolColumn, std::move(hooks));
    }
}

void ColumnTools::Arm(ToolCode code, int row)
{
    editor_.services().Project().ArmTool(code);
    MarkTemplateRow(editor_, "ListViewWall", row);
}

void ColumnTools::ACT_COLUMN_CREATEExecute()
{
    Arm(kToolColumn, kColumnRow);
}

void ColumnTools::ACT_COLUMNCIRCLE_CREATEExecute()
{
    Arm(kToolRoundColumn, kRoundColumnRow);
}

// Besides returning the shape it moves the shared start point to the centre, so a preview and a
// build both leave that point changed.
GeoRegion ColumnTools::Geometry(bool round, const Point& centre)
{
    project::MainState& s = editor_.State();
    // The side selector redraws the preview here.
    s.TrackStartPoint = centre;
    const engine::Style& wallStyle = s.StyleSet.WallStyle;
    return round ? RoundColumnGeometry(centre, s.ColumnSize1, s.ColumnSize2, s.CircleRoundPrecision,
                                       wallStyle)
                 : ColumnGeometry(centre, s.ColumnSize1, s.ColumnSize2, wallStyle);
}

void ColumnTools::Preview(bool round, double x, double y)
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    engine::TrackingLayer& layer = map->TrackingLayer();
    // The last preview goes at once, even when the new one is slow to come.
    layer.Clear();
    layer.Refresh();
    const GeoRegion region = Geometry(round, {x, y});
    layer.Add(region, editor_.State().StyleSet.PreviewStyle());
    layer.Refresh();
}

void ColumnTools::PreviewColumn(double x, double y)
{
    Preview(false, x, y);
}

void ColumnTools::PreviewRoundColumn(double x, double y)
{
    Preview(true, x, y);
}

qint64 ColumnTools::BuildColumn(const engine::Geometry& tracked)
{
    return Build(false, tracked);
}

qint64 ColumnTools::BuildRoundColumn(const engine::Geometry& tracked)
{
    return Build(true, tracked);
}

// Returns 0 at once when the data source is absent or closed. Past that check a failure merely
// leaves id at 0, and the tail still runs, so the tool is armed again even after a refused click.
qint64 ColumnTools::Build(bool round, const engine::Geometry& tracked)
{
    engine::Workspace* workspace = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
    if (!kvz || !kvz->IsOpen())
        return 0;
    project::ProjectServices& p = editor_.services().Project();
    qint64 id = 0;
    const engine::DatasetPtr dataset =
        kvz->Datasets().Item(QStringLiteral("object_") + p.FloorSuffix());
    // The type is checked before the static_cast below, which would not check it itself.
    if (dataset && tracked.GeometryType() == engine::kGeoPoint) {
        const auto& point = static_cast<const engine::GeoPoint&>(tracked);
        const GeoRegion region = Geometry(round, point.AsPoint());
        if (region.PartCount() > 0) {
            // Opened before the record is added so that the addition belongs to the step; the
            // block ends it before the tool is armed again.
            project::UndoStep step(editor_, engine::kStepPlain);
            engine::RecordsetPtr records = step.Ok() ? OpenAddRecordset(*dataset) : nullptr;
            // An id is requested only once the recordset is open. An empty one means refusal, and
            // no record is added.
            const QString newId = records ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
            if (!newId.isEmpty()) {
                id = AddRecord(*records, region,
                               {{kFieldId, newId}, {kFieldType, QString::fromLatin1(kTypeColumn)}});
                // A step that could not be completed is reported as 0, so the caller never gets
                // the id of a column whose step failed.
                if (id != 0 && !step.EndAdd(*records, true))
                    id = 0;
            }
        }
    }
    p.StartCreateTool();
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
    editor_.services().Walls().WallUpdateMessage();
    return id;
}

} // namespace walls
