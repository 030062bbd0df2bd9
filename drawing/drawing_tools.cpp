// The drawing tools' previews, finishers, typed shapes and the storing step.

#include "drawing/drawing_tools.h"

#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "drawing/drawing_geometry.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/project_datasets.h"
#include "project/undo_step.h"
#include "walls/wall_preview.h"
#include "project/action_names.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace drawing {

using namespace project::action_names;
namespace {

using engine::Point;
using engine::Points;
using project::IsUnset;
using project::UnsetPoint;

// Both ways of storing a free object, the map's own adding and StoreFreeObject, write the new id
// to this field.
const QString kIdField = QStringLiteral("id_");

QString Fixed2(double value)
{
    return common::FloatToStrF(value, 10, 2);
}

// Whole degrees, truncated, written without decimals. Rounding noise of the coordinates must
// not turn a level 0 into 359 nor 90 into 89.
QString WholeDegrees(double angle)
{
    constexpr double kNoise = 1e-7;
    // Truncation needs the small lift: 89.99999995 becomes 90.00000005 and gives 90, while a true
    // 89.9 still gives 89. 359.99999995 gives 360, which the next step turns into 0.
    int whole = static_cast<int>(std::trunc(angle + kNoise));
    if (whole >= 360)
        whole -= 360;
    return QString::number(whole);
}

// A missing edit is skipped, so callers need to check only the panel itself.
void SetEdit(QLineEdit* edit, const QString& text)
{
    if (edit)
        edit->setText(text);
}

} // namespace

// Does not touch the map: the record initializer is hooked later, when a tool is first armed with
// a map present.
DrawingTools::DrawingTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
    setObjectName(QStringLiteral("DrawingTools"));
}

DrawingTools::~DrawingTools()
{
    // The map outlives the controllers in the main window; its records must not call back here.
    if (initializedMap_)
        initializedMap_->SetRecordInitializer({});
}

// ---------------------------------------------------------------------------------------------
// Helpers

engine::MapControl* DrawingTools::Map() const
{
    // May be null; each method here that draws or stores checks it first.
    return editor_.QuonMap();
}

project::TFormAskParams* DrawingTools::Panel() const
{
    return editor_.services().Project().AskParamsForm();
}

bool DrawingTools::Checked(ActionName action) const
{
    return editor_.Actions().IsChecked(action);
}

void DrawingTools::SetChecked(ActionName action)
{
    editor_.Actions().SetChecked(action, true);
}

// Returns a copy, so a caller can change it without touching the style set. Direction and leader
// get the plain default line here; their arrows are added in ArmDrawingCommand. None and Text fall
// to an empty style.
engine::Style DrawingTools::StyleOf(DefaultStyle kind) const
{
    const styles::StyleSet& set = editor_.State().StyleSet;
    switch (kind) {
    case DefaultStyle::Symbol:
        return set.StyleDefSymbol;
    case DefaultStyle::Region:
        return set.StyleDefRegion;
    case DefaultStyle::Line:
    case DefaultStyle::Direction:
    case DefaultStyle::Leader:
        return set.StyleDefLine;
    default:
        return {};
    }
}

void DrawingTools::ClearTracking()
{
    if (engine::MapControl* map = Map()) {
        map->TrackingLayer().Clear();
        map->TrackingLayer().Refresh();
    }
}

// Lines and arcs are drawn with the region tracking style as well, so the previews look alike. The
// tag lets a caller remove its own figure later, as PreviewOrto does.
void DrawingTools::AddTracking(const engine::Geometry& geometry, const QString& tag)
{
    if (engine::MapControl* map = Map()) {
        // A fresh copy per redraw: the previews never share the style object.
        const engine::Style style = editor_.State().StyleSet.TrackingRegionStyle();
        map->TrackingLayer().Add(geometry, style, tag);
    }
}

// Adds no label when SegmentLengthText yields none. The layer is not refreshed here; that is left
// to the caller.
void DrawingTools::AddLengthLabel(const Point& from, const Point& to)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    if (auto label =
            walls::SegmentLengthText(from, to, 0, editor_.State().StyleSet.TrackingTextStyle()))
        map->TrackingLayer().Add(*label, nullptr, QString());
}

// ---------------------------------------------------------------------------------------------
// Storing

void DrawingTools::EnsureRecordInitializer()
{
    // Called on every arming; the remembered map makes repeated calls do nothing. The destructor
    // uses the same pointer to take the hook off again.
    engine::MapControl* map = Map();
    if (!map || map == initializedMap_)
        return;
    initializedMap_ = map;
    // The shapes the map adds itself are free objects too: each gets its own id_.
    map->SetRecordInitializer([this](engine::Recordset& records, const engine::Geometry&) {
        // The hook runs for records of other datasets too, so everything whose name does not start
        // with object_ is left alone.
        const engine::DatasetPtr dataset = records.Dataset();
        if (!dataset || !dataset->Name().startsWith(QLatin1String("object_")))
            return;
        // Looked up for each record instead of being captured with the hook, so the id comes from
        // the data source that is open at that moment.
        engine::Workspace* ws = editor_.Workspace();
        const engine::DataSourcePtr kvz =
            ws ? ws->Datasources().Item(QLatin1String(project::kProjectAlias)) : nullptr;
        if (!kvz)
            return;
        // Without an id of its own the shape is not stored: the map's write then fails.
        const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
        if (id.isEmpty())
            records.CancelUpdate();
        else
            records.SetFieldValue(kIdField, id);
    });
}

// The common end of finished and typed shapes. On success the record is written, the preview
// cleared and the tool armed again, so the caller has nothing left to do. On false the tool has
// not been re-armed and the caller decides: the outline finishers restart, FinishArc takes back
// its third point. The geometry passed in is changed, as it receives the style.
bool DrawingTools::StoreFreeObject(engine::Geometry& geometry, const engine::Style& style,
                                   bool selectAndShow, ActionName action)
{
    engine::MapControl* map = Map();
    engine::Workspace* ws = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        ws ? ws->Datasources().Item(QLatin1String(project::kProjectAlias)) : nullptr;
    // The dataset of the current floor: its name is object_ followed by the floor suffix.
    const engine::DatasetPtr dataset =
        kvz ? kvz->Datasets().Item(QStringLiteral("object_") +
                                   editor_.services().Project().FloorSuffix())
            : nullptr;
    if (!map || !dataset)
        return false;
    geometry.SetStyle(style);
    // The condition is never true, so no existing records are fetched; the set serves only to add
    // one.
    const engine::RecordsetPtr records = dataset->Query(QStringLiteral("-1>0"));
    if (!records)
        return false;
    // Taken before the undo step opens, so a refused id ends the call without starting a step.
    const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
    if (id.isEmpty())
        return false;
    qint64 added = 0;
    {
        // The inner block ends the step's life before the selection and redraw below. The tests
        // run left to right and stop at the first failure: the new record must exist before its
        // id_ is set, and both must be in place before Update writes them.
        project::UndoStep step(editor_, engine::kStepPlain);
        // A record the engine refuses leaves nothing behind: the step rolls back on return.
        if (!step.Ok() || !records->AddNew(geometry) || !records->SetFieldValue(kIdField, id) ||
            !records->Update()) {
            editor_.RefusalMessage(QString::fromUtf8("Объект не записан. ") +
                                   engine::EngineError().Description());
            return false;
        }
        // The engine's record number, read after Update and needed for the selection; it is not
        // the text id written to id_.
        added = records->GetID();
        if (!step.EndAdd(*records, !selectAndShow))
            return false;
    }
    if (selectAndShow) {
        engine::Selection& selection = map->Selection();
        selection.Clear();
        // The dataset is set before the record is added, because a record number has a meaning
        // only within its dataset.
        selection.SetDataset(dataset);
        selection.Add(added);
        project::Services& s = editor_.services();
        s.Rooms().ShowObjectInfo(false, false);
        s.Rooms().ShowMaterialPanel(false);
        s.Styles().ShowPropertyPanel(false, false);
    } else {
        map->Refresh();
    }
    ClearTracking();
    map->Refresh();
    // Comes last, after the selection and the cleared preview, so the tool is ready for the next
    // shape.
    ArmCommand(action);
    return true;
}

// Drops the shape in progress and arms the tool afresh. The finishers come here when there are too
// few vertices or when storing failed.
void DrawingTools::Restart(ActionName action)
{
    ClearTracking();
    if (engine::MapControl* map = Map())
        map->Refresh();
    ArmCommand(action);
}

// ---------------------------------------------------------------------------------------------
// Live dimensions

void DrawingTools::ShowLiveDimensions(double x, double y)
{
    // Measures from ShapeStartPoint, so a preview must set that before the call. The choice goes
    // by the map's action, not by the tool code; actions without a case get just the length label.
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    project::TFormAskParams* p = Panel();
    const Point f = s.ShapeStartPoint;
    const Point c{x, y};
    switch (map->Action()) {
    case engine::kActionDirection:
        AddLengthLabel(f, c);
        // Kept for the typed shapes: the last cursor position tells CreateRectFromParams and
        // CreateCircleBySideFromParams which way to lay out the sizes.
        s.ShapeSecondPoint = c;
        if (p) {
            SetEdit(p->EditWallLen, Fixed2(f.Distance(c)));
            SetEdit(p->EditWallAngle, WholeDegrees(DirectionDegrees(f, c)));
        }
        break;
    case engine::kActionRectangle:
        // Two labels from the start corner, one per side. From (0, 0) to (3, -2) they run to (3,
        // 0) and (0, -2), and the fields get width 3 and height 2. The signs are lost in the
        // fields, but ShapeSecondPoint keeps the direction.
        AddLengthLabel(f, {c.X, f.Y});
        AddLengthLabel(f, {f.X, c.Y});
        s.ShapeSecondPoint = c;
        if (p) {
            SetEdit(p->EditRectHeight, Fixed2(std::abs(c.Y - f.Y)));
            SetEdit(p->EditRectWidth, Fixed2(std::abs(c.X - f.X)));
        }
        break;
    case engine::kActionCircleFromCentre:
    case engine::kActionCircleFromSide:
        AddLengthLabel(f, c);
        s.ShapeSecondPoint = c;
        // One field for both circles: from the centre the distance is the radius, from the side it
        // is the diameter. The typed methods read it the same way.
        if (p)
            SetEdit(p->EditCircleHeight, Fixed2(f.Distance(c)));
        break;
    default:
        AddLengthLabel(f, c);
        break;
    }
    map->TrackingLayer().Refresh();
}

// ---------------------------------------------------------------------------------------------
// Polyline, polygon and orthogonal outline

void DrawingTools::WriteSegment(const Point& from, const Point& to)
{
    // Fills the two fields that AddTypedVertex reads back, so each preview replaces what they
    // held.
    if (project::TFormAskParams* p = Panel()) {
        // A direction a hair below 360 shows as 0, not as "360".
        double angle = DirectionDegrees(from, to);
        if (angle >= 359.995)
            angle = 0;
        SetEdit(p->EditWallAngle, common::FormatFloat(QStringLiteral("0.##"), angle));
        SetEdit(p->EditWallLen, Fixed2(from.Distance(to)));
    }
}

// Shared by polyline and polygon, for cursor moves (add false) and for clicks or typed vertices
// (add true). The figure is drawn from a copy of the vertices plus the candidate; TrackPoints
// itself grows only when add is set.
void DrawingTools::PreviewVertices(bool polygon, bool add, double x, double y)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    Points& vertices = s.TrackPoints;
    engine::TrackingLayer& tracking = map->TrackingLayer();
    tracking.Clear();
    tracking.Refresh();
    const Point c{x, y};
    const int n = vertices.Count();
    // The first point has no side to show, so it is only stored.
    if (n == 0) {
        if (add)
            vertices.Add(c);
        return;
    }
    // Points count from 1, so Item(n) is the last vertex.
    const Point v = vertices.Item(n);
    const bool fix = Checked(ACT_GEOBUILD_FIX_XY);
    // With the lock on and the last vertex at (0, 0), a cursor at (5, 2) gives (5, 0) and one at
    // (2, 5) gives (0, 5). The snapped point is used for drawing, for the fields and for storing.
    const Point next = fix ? SnapToAxis(v, c) : c;
    Points figure = vertices;
    figure.Add(next);
    tracking.Clear();
    if (s.TrackingInfoShow) {
        // ShowLiveDimensions measures from this point, so it must be the last vertex before the
        // call.
        s.ShapeStartPoint = v;
        ShowLiveDimensions(next.X, next.Y);
    }
    if (polygon && n == 1)
        // The ring there and back has no area to draw: its one side is the preview.
        AddTracking(engine::GeoLine(Points{v, next}), QString::fromLatin1(kTagPolygon));
    else if (polygon)
        AddTracking(engine::GeoRegion(figure), QString::fromLatin1(kTagPolygon));
    else
        AddTracking(engine::GeoLine(figure), QString::fromLatin1(kTagPolyline));
    WriteSegment(v, next);
    // An angle needs a side before the last vertex, hence at least two stored vertices.
    if (!fix && n >= 2 && Checked(ACT_TRACKING_ANGLE_SHOW)) {
        if (auto label = walls::InnerAngleText(v, next, vertices.Item(n - 1),
                                               s.StyleSet.TrackingTextStyle()))
            tracking.Add(*label, nullptr, QString());
    }
    tracking.Refresh();
    // A click on the last vertex again adds a side without length: nothing to keep.
    if (add && !(next == v))
        vertices.Add(next);
}

void DrawingTools::PreviewPolyline(bool final, double x, double y)
{
    PreviewVertices(false, final, x, y);
}

void DrawingTools::PreviewPolygon(bool final, double x, double y)
{
    PreviewVertices(true, final, x, y);
}

// Like PreviewVertices, but from the third vertex on the candidate is held at right angles to the
// last side. After (0, 0) and (10, 0), a cursor at (12, 7) gives (10, 7).
void DrawingTools::PreviewOrto(bool final, double x, double y)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    Points& vertices = s.TrackPoints;
    engine::TrackingLayer& tracking = map->TrackingLayer();
    tracking.Remove(QString::fromLatin1(kTagOrtho));
    tracking.Refresh();
    const Point c{x, y};
    const int n = vertices.Count();
    if (n == 0) {
        if (final)
            vertices.Add(c);
        return;
    }
    // The axis lock matters for the second vertex only; later sides take their direction from the
    // one before.
    const bool fix = n == 1 && Checked(ACT_GEOBUILD_FIX_XY);
    const std::optional<Point> next = OrthoNextVertex(vertices, c, fix);
    // Without a direction there is no candidate: the old outline has been removed above and no
    // vertex is added.
    if (!next)
        return;
    const Point v = vertices.Item(n);
    tracking.Clear();
    if (s.TrackingInfoShow) {
        s.ShapeStartPoint = v;
        ShowLiveDimensions(next->X, next->Y);
    }
    Points figure = vertices;
    figure.Add(*next);
    // The snapped first side is drawn there and back, as the engine draws a closed figure.
    if (fix)
        figure.Add(vertices.Item(1));
    AddTracking(engine::GeoLine(figure), QString::fromLatin1(kTagOrtho));
    WriteSegment(v, *next);
    tracking.Refresh();
    // A cursor level with the last side falls back on its end: after (0, 0) and (10, 0), a cursor
    // at (12, 0) gives (10, 0), and no vertex is added.
    if (final && !(*next == v))
        vertices.Add(*next);
}

void DrawingTools::RemoveLastVertex()
{
    Points& vertices = editor_.State().TrackPoints;
    // Points count from 1, so the count is the index of the last vertex. Nothing is redrawn here;
    // the next preview shows the shorter outline.
    if (!vertices.IsEmpty())
        vertices.RemoveAt(vertices.Count());
}

void DrawingTools::AddTypedVertex(bool ortho)
{
    project::TFormAskParams* p = Panel();
    project::MainState& s = editor_.State();
    // The typed side starts at the last vertex, so the first one must have been placed before.
    if (!p || s.TrackPoints.IsEmpty())
        return;
    const std::optional<double> length = common::TryStrToFloat(p->EditWallLen->text());
    const std::optional<double> angle = common::TryStrToFloat(p->EditWallAngle->text());
    if (!length || !angle)
        return;
    // Length 5 at 90 degrees from (2, 3) gives (2, 8). The point then takes the same path as a
    // click, so the axis lock or the right-angle rule applies to it as well.
    const Point n = TypedVertex(s.TrackPoints.Item(s.TrackPoints.Count()), *length, *angle);
    if (ortho)
        PreviewOrto(true, n.X, n.Y);
    else if (s.ToolMode == kToolPolygon)
        PreviewPolygon(true, n.X, n.Y);
    else
        PreviewPolyline(true, n.X, n.Y);
}

void DrawingTools::AddOrtoVertexFromParams()
{
    AddTypedVertex(true);
}

void DrawingTools::AddPolylineVertexFromParams()
{
    AddTypedVertex(false);
}

void DrawingTools::FinishPolyline()
{
    const Points& vertices = editor_.State().TrackPoints;
    // With fewer than two vertices there is no line, and the tool just starts again. After a
    // successful store the return skips Restart, because StoreFreeObject has already re-armed the
    // tool.
    if (vertices.Count() >= 2) {
        engine::GeoLine line(vertices);
        if (StoreFreeObject(line, StyleOf(DefaultStyle::Line), true, ACT_CREATE_PLINE))
            return;
    }
    Restart(ACT_CREATE_PLINE);
}

void DrawingTools::FinishPolygon()
{
    const Points& vertices = editor_.State().TrackPoints;
    // Fewer than three vertices enclose no area, so nothing is stored.
    if (vertices.Count() >= 3) {
        engine::GeoRegion region(vertices);
        if (StoreFreeObject(region, StyleOf(DefaultStyle::Region), true, ACT_CREATE_REGION))
            return;
    }
    Restart(ACT_CREATE_REGION);
}

void DrawingTools::FinishOrto()
{
    // The ring gets its last corner here: (0, 0), (10, 0), (10, 7) is completed by (0, 7). An
    // outline without a valid ring is dropped by the restart.
    if (const std::optional<Points> ring = OrthoClosingRing(editor_.State().TrackPoints)) {
        engine::GeoRegion region(*ring);
        if (StoreFreeObject(region, StyleOf(DefaultStyle::Region), true, ACT_CREATE_ORTO))
            return;
    }
    Restart(ACT_CREATE_ORTO);
}

// ---------------------------------------------------------------------------------------------
// Arc

void DrawingTools::FinishArc(const engine::Geometry& tracked)
{
    // Called once per tracked point, three times for an arc: two chord ends, then the bulge. Which
    // of the picked points are still unset tells the stage. The type check also makes the cast
    // below valid.
    if (tracked.GeometryType() != engine::kGeoPoint)
        return;
    project::MainState& s = editor_.State();
    const Point k = static_cast<const engine::GeoPoint&>(tracked).AsPoint();
    if (IsUnset(s.PickedPoint1)) {
        s.PickedPoint1 = k;
        s.TrackPoints.Add(k);
        return;
    }
    if (IsUnset(s.PickedPoint2)) {
        // A chord needs two different ends.
        if (k == s.PickedPoint1)
            return;
        s.PickedPoint2 = k;
        s.TrackPoints.Add(k);
        return;
    }
    // A set third point means the arc is already being stored, so further points are ignored.
    if (!IsUnset(s.PickedPoint3))
        return;
    // The third point gives only the height: for the chord (0, 0) to (10, 0) and a click at (8, 3)
    // the arc passes through (5, 3).
    std::unique_ptr<engine::GeoArc> arc = ArcThrough(s.PickedPoint1, s.PickedPoint2, k);
    if (!arc) {
        // A point on the chord's line gives no arc; the tool waits for another.
        editor_.RefusalMessage(QString::fromUtf8("Точка лежит на линии хорды, дуга не строится."));
        return;
    }
    // Set before the call, because a successful store re-arms the tool inside it. Only a failure
    // takes the mark back, which keeps the chord for another bulge point.
    s.PickedPoint3 = k;
    if (!StoreFreeObject(*arc, StyleOf(DefaultStyle::Region), true, ACT_CREATE_ARC))
        s.PickedPoint3 = UnsetPoint();
}

// Follows the stages of FinishArc without changing the picked points: nothing before the first
// point, then the chord to the cursor, then the arc with its height line.
void DrawingTools::PreviewArc(double x, double y)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    project::TFormAskParams* p = Panel();
    const Point c{x, y};
    engine::TrackingLayer& tracking = map->TrackingLayer();
    if (IsUnset(s.PickedPoint1))
        return;
    if (IsUnset(s.PickedPoint2)) {
        const Point p1 = s.PickedPoint1;
        tracking.Clear();
        AddTracking(engine::GeoLine(Points{p1, c}), QString());
        s.ShapeStartPoint = p1;
        ShowLiveDimensions(c.X, c.Y);
        tracking.Refresh();
        if (p) {
            SetEdit(p->EditWallAngle, WholeDegrees(DirectionDegrees(p1, c)));
            SetEdit(p->EditWallLen, Fixed2(p1.Distance(c)));
        }
        return;
    }
    if (!IsUnset(s.PickedPoint3))
        return;
    const Point p1 = s.PickedPoint1;
    const Point p2 = s.PickedPoint2;
    // The middle of the chord, from which the height is measured. For the chord (0, 0) to (10, 0)
    // and a cursor at (8, 3) it is (5, 0), the arc's middle is (5, 3) and the length field shows
    // 3.
    const Point m{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
    tracking.Clear();
    const std::optional<Point> h = ArcMiddle(p1, p2, c);
    if (!h) {
        // The cursor on the chord's line: the chord alone.
        AddTracking(engine::GeoLine(Points{p1, p2}), QString());
        tracking.Refresh();
        if (p) {
            SetEdit(p->EditWallAngle, QStringLiteral("0"));
            SetEdit(p->EditWallLen, Fixed2(0));
        }
        return;
    }
    if (std::unique_ptr<engine::GeoArc> arc = ArcThrough(p1, p2, c))
        AddTracking(*arc, QString());
    AddTracking(engine::GeoLine(Points{m, *h}), QString());
    // The label must show the height, so the start point is moved to the chord's middle before the
    // call.
    s.ShapeStartPoint = m;
    ShowLiveDimensions(h->X, h->Y);
    tracking.Refresh();
    if (p)
        SetEdit(p->EditWallAngle, QStringLiteral("0"));
    s.ShapeStartPoint = *h;
    if (p)
        SetEdit(p->EditWallLen, Fixed2(m.Distance(*h)));
}

// ---------------------------------------------------------------------------------------------
// Typed shapes

bool DrawingTools::TypedValue(const QString& text, double& value) const
{
    // A typed size needs a start point to be laid out from. On false the value is left as it was.
    if (IsUnset(editor_.State().ShapeStartPoint))
        return false;
    const std::optional<double> v = common::TryStrToFloat(text);
    if (!v)
        return false;
    value = *v;
    return true;
}

void DrawingTools::StoreTypedShape(engine::Geometry& geometry, const engine::Style& style,
                                   ActionName action)
{
    if (engine::MapControl* map = Map())
        map->Refresh();
    // Typed shapes are stored without being selected. The result is not needed: success re-arms
    // the tool, and after a failure the tool simply stays as it is.
    StoreFreeObject(geometry, style, false, action);
}

void DrawingTools::CreateRectFromParams()
{
    project::TFormAskParams* p = Panel();
    double h = 0;
    double w = 0;
    if (!p || !TypedValue(p->EditRectHeight->text(), h) || !TypedValue(p->EditRectWidth->text(), w))
        return;
    const project::MainState& s = editor_.State();
    // The sizes come from the fields, the direction from the last cursor position. From (0, 0)
    // towards (3, -2), height 4 and width 6 put the far corner at (6, -4).
    const std::optional<Points> ring = TypedRectangle(s.ShapeStartPoint, s.ShapeSecondPoint, h, w);
    if (!ring)
        return;
    engine::GeoRegion region(*ring);
    StoreTypedShape(region, StyleOf(DefaultStyle::Region), ACT_CREATE_RECT);
}

void DrawingTools::CreateCircleByCentreFromParams()
{
    project::TFormAskParams* p = Panel();
    double r = 0;
    // Written as a negation so that a value that is not a number is turned away along with zero
    // and negative radii.
    if (!p || !TypedValue(p->EditCircleHeight->text(), r) || !(r > 0))
        return;
    engine::GeoCircle circle(editor_.State().ShapeStartPoint, r);
    StoreTypedShape(circle, StyleOf(DefaultStyle::Region), ACT_CREATE_CIRCLE_CENTER);
}

void DrawingTools::CreateCircleBySideFromParams()
{
    project::TFormAskParams* p = Panel();
    double d = 0;
    if (!p || !TypedValue(p->EditCircleHeight->text(), d))
        return;
    const project::MainState& s = editor_.State();
    // The field is a diameter here: from (0, 0) towards (3, 0), a size of 10 gives centre (5, 0)
    // and radius 5. A size of zero or less needs no check of its own, as it gives no circle.
    const std::optional<Circle> c = CircleBySide(s.ShapeStartPoint, s.ShapeSecondPoint, d);
    if (!c)
        return;
    engine::GeoCircle circle(c->centre, c->radius);
    StoreTypedShape(circle, StyleOf(DefaultStyle::Region), ACT_CREATE_CIRCLE_SIDE);
}

void DrawingTools::CreateDirectionFromParams()
{
    project::TFormAskParams* p = Panel();
    engine::MapControl* map = Map();
    double length = 0;
    double angle = 0;
    if (!p || !map || !TypedValue(p->EditWallLen->text(), length) ||
        !TypedValue(p->EditWallAngle->text(), angle))
        return;
    engine::GeoLine line(DirectionLine(editor_.State().ShapeStartPoint, length, angle));
    // Takes the map's current style, not StyleOf, because only that one carries the arrow set
    // while arming. ToolMode names the command to arm again, which lets the leader share this
    // method.
    StoreTypedShape(line, map->CurStyle(),
                    editor_.State().ToolMode == kToolLeader ? ACT_CREATE_ARROW
                                                            : ACT_CREATE_DIRECTION);
}

void DrawingTools::CreateArrowFromParams()
{
    CreateDirectionFromParams();
}

// ---------------------------------------------------------------------------------------------
// Ruler, library object, traversal

void DrawingTools::PreviewRuler()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    engine::TrackingLayer& tracking = map->TrackingLayer();
    tracking.Clear();
    // Both ends must be set before there is a length to show; until then the layer is just
    // emptied.
    if (!IsUnset(s.TrackStartPoint) && !IsUnset(s.TrackCurrentPoint)) {
        if (auto label = walls::SegmentLengthText(s.TrackStartPoint, s.TrackCurrentPoint, 0,
                                                  s.StyleSet.TrackingTextStyle())) {
            // A reference into the label, so it has to be changed before the label is added to the
            // layer.
            engine::TextStyle& style = label->GetTextStyle();
            style.Color = 255;
            style.FixedSize = true;
            style.FixedFontSize = RulerTextSize(s.StyleSet.StyleRulerSize);
            style.Flag15 = true;
            style.BackColor = 0xFFFFFF;
            style.Bold = true;
            tracking.Add(*label, nullptr, QString());
        }
    }
    tracking.Refresh();
}

void DrawingTools::PreviewLibraryObject(double x, double y)
{
    // The styles controller holds the loaded object and places it about the same pivot.
    editor_.services().Styles().PreviewLibraryObject(x, y);
}

int DrawingTools::GetTraversalDirection(const engine::Points& ring)
{
    // The geometry kernel has its own point type, so the ring is copied with the third member left
    // at its default. The result is the kernel's orientation value, passed on unchanged.
    common::TDinArrayOfPoints points;
    points.reserve(ring.Data().size());
    for (const Point& p : ring.Data())
        points.push_back({p.X, p.Y, {}});
    return common::PolygonOrientation(points, static_cast<int>(points.size()));
}

} // namespace drawing
