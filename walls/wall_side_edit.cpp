// Moving one side of a straight wall parallel to itself, with the openings on that side.

#include "walls/wall_side_edit.h"

#include "common/engine_points.h"
#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometrist.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/spatial_operator.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "walls/opening_symbols.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_preview.h"
#include "walls/wall_records.h"
#include "project/action_names.h"
#include <QAction>

#include <cmath>

namespace walls {

using namespace project::action_names;
namespace {

// Copies the corners into the kernel's array form and returns one of the common::kOrientation
// values.
int Orientation(const engine::Points& corners)
{
    common::TDinArrayOfPoints array;
    common::ReadGeometryPoints(corners, array, true, true);
    return common::PolygonOrientation(array, static_cast<int>(array.size()));
}

double Dist(const engine::Point& a, const engine::Point& b)
{
    return common::Distance(a.X, a.Y, b.X, b.Y);
}

} // namespace

double DistanceToSegment(const engine::Point& p, const engine::Point& a, const engine::Point& b)
{
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // t is the place of the projection along a→b, 0 at a and 1 at b. A segment of zero length
    // takes 0, which avoids dividing by zero and gives the distance to a.
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
    // Beyond an end, the end itself is the nearest point. With a (0,0), b (10,0) and p (13,4), t
    // is 130/100 = 1.3, cut to 1, and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// Renumbers a four-cornered ring as P1..P4 and picks the side nearest to the click: 1 is P1-P2, 2
// is P3-P4, 3 is P2-P3 and 4 is P4-P1. In a parallelogram, 1 and 2 are the long sides.
// CornersInWallOrder, RingToStore and ShiftedOpeningFootprint depend on this numbering.
std::optional<WallSidePick> PickWallSide(const engine::Points& ring, const engine::Point& click)
{
    common::TDinArrayOfPoints array;
    common::ReadGeometryPoints(ring, array, true, true);
    if (array.size() != 4)
        return std::nullopt;
    const int o = common::PolygonOrientation(array, 4);
    // The walk runs counter-clockwise whatever way the ring is stored.
    const auto next = [o](int i) {
        return o == common::kOrientationCounterClockwise ? common::NextIndex1(i, 4)
                                                         : common::PrevIndex1(i, 4);
    };
    const auto prev = [o](int i) {
        return o == common::kOrientationCounterClockwise ? common::PrevIndex1(i, 4)
                                                         : common::NextIndex1(i, 4);
    };
    const auto at = [&](int i) {
        const common::TMapPoint& p = array.at(static_cast<std::size_t>(i - 1));
        return engine::Point{p.X, p.Y};
    };
    // LowerLeftMostIndex counts from 0, while at, next and prev count from 1.
    int s = common::LowerLeftMostIndex(array, 4) + 1;
    const double a = Dist(at(s), at(next(s)));
    const double b = Dist(at(s), at(prev(s)));
    // When the side behind the start corner is the longer one, starting a corner later makes P1-P2
    // a long side. For (0,0), (2,0), (2,6), (0,6) started at (0,0), a is 2 and b is 6, so P1
    // becomes (2,0) and P2 (2,6).
    if (b > a)
        s = next(s);
    const engine::Point p1 = at(s);
    const engine::Point p2 = at(next(s));
    const engine::Point p3 = at(next(next(s)));
    const engine::Point p4 = at(next(next(next(s))));
    // Two coinciding neighbours leave a side without a direction, so there is nothing to move
    // parallel to.
    if (p1 == p2 || p2 == p3 || p3 == p4 || p4 == p1)
        return std::nullopt;

    const double d1 = DistanceToSegment(click, p1, p2);
    const double d2 = DistanceToSegment(click, p3, p4);
    const double d3 = DistanceToSegment(click, p3, p2);
    const double d4 = DistanceToSegment(click, p1, p4);
    const double m = d1 < d2 ? d1 : d2;
    const double n = d3 < d4 ? d3 : d4;
    WallSidePick pick;
    // Ties go to the later choice. A click exactly on a corner makes m and n both 0 and picks an
    // end (3 or 4); equal d1 and d2 give 2, equal d3 and d4 give 4.
    if (m < n)
        pick.Side = d1 < d2 ? 1 : 2;
    else
        pick.Side = d3 < d4 ? 3 : 4;
    // Each Track lists the two corners that stay, then the two of the picked side, still going
    // round the ring. EditedWallCorners reads only the first two, so this order decides which side
    // is held.
    switch (pick.Side) {
    case 1:
        pick.Track = engine::Points{p3, p4, p1, p2};
        break;
    case 2:
        pick.Track = engine::Points{p1, p2, p3, p4};
        break;
    case 3:
        pick.Track = engine::Points{p4, p1, p2, p3};
        break;
    default:
        pick.Track = engine::Points{p2, p3, p4, p1};
        break;
    }
    return pick;
}

// Builds the four corners from the fixed side, the first two points of the track, and the point c
// that sets how far away the moved side lies. The old place of the moved side plays no part, so
// repeated previews do not add up.
std::optional<engine::Points> EditedWallCorners(const engine::Points& track, const engine::Point& c)
{
    if (track.Count() < 2)
        return std::nullopt;
    const engine::Point q1 = track.Item(1);
    const engine::Point q2 = track.Item(2);
    using G = engine::Geometrist;
    const auto foot = G::Operation6(c, q1, q2);
    if (!foot)
        return std::nullopt;
    // d becomes the new distance between the fixed and the moved side; at 0 the wall would shrink
    // to a line, so there is no result.
    const double d = Dist(c, *foot);
    if (d <= 0)
        return std::nullopt;
    const engine::GeoLine line(engine::Points{q1, q2});
    std::unique_ptr<engine::GeoLine> parallel = G::ParallelLine(line, d);
    if (!parallel)
        return std::nullopt;
    engine::Points moved = parallel->GetPart(1);
    // The sign of the distance chooses the side of q1-q2 on which the parallel falls. The line at
    // d is kept if Operation8 accepts c against it; otherwise the line at -d is taken without a
    // second test.
    if (!G::Operation8(c, moved.Item(2), moved.Item(1), true)) {
        parallel = G::ParallelLine(line, -d);
        if (!parallel)
            return std::nullopt;
        moved = parallel->GetPart(1);
    }
    // The parallel's points are swapped so that the corners go round the ring; this relies on the
    // parallel running in the same direction as q1→q2.
    return engine::Points{q1, q2, moved.Item(2), moved.Item(1)};
}

// Undoes the Track order of PickWallSide and gives back P1..P4. For side 1 the Track was P3, P4,
// P1, P2, so P1 is item 3 and P4 is item 2. The side must be the one the Track was made for.
engine::Points CornersInWallOrder(const engine::Points& r, int side)
{
    const auto R = [&r](int i) { return r.Item(i); };
    switch (side) {
    case 1:
        return {R(3), R(4), R(1), R(2)};
    case 2:
        return {R(1), R(2), R(3), R(4)};
    case 3:
        return {R(2), R(3), R(4), R(1)};
    default:
        return {R(4), R(1), R(2), R(3)};
    }
}

// P1..P4 start out counter-clockwise, and dragging across the fixed side turns them clockwise.
// With (0,0), (6,0), (6,2), (0,2) and side 2 dragged to y = -3, the corners become (0,0), (6,0),
// (6,-3), (0,-3), and the ring returned is (0,-3), (6,-3), (6,0), (0,0).
engine::Points RingToStore(const engine::Points& w, int side)
{
    if (Orientation(w) != common::kOrientationClockwise)
        return w;
    const auto W = [&w](int i) { return w.Item(i); };
    // Both orders run the ring backwards and differ in where they start. Here W1 and W4 remain the
    // first and last corners, the pair WallMidLine reads as the start side; in the order for sides
    // 3 and 4, W2 and W3 take that place.
    if (side == 1 || side == 2)
        return {W(4), W(3), W(2), W(1)};
    return {W(2), W(1), W(4), W(3)};
}

// Moves the edge of an opening that lies on the moved side of the wall by the same shift as the
// wall corner. The shift is a difference of corners with equal numbers, so oldRing and newCorners
// must be numbered alike, and footprint corners 1-2 and 3-4 must lie along sides 1 and 2.
engine::Points ShiftedOpeningFootprint(const engine::Points& footprint,
                                       const engine::Points& oldRing,
                                       const engine::Points& newCorners, int side)
{
    engine::Points pts = footprint;
    // A fifth point is taken as the closing one and dropped, because the steps below work on four
    // corners.
    if (pts.Count() == 5)
        pts.RemoveAt(5, 1);
    if (pts.Count() < 4)
        return pts;
    // Corner 4 belongs to side 2 and corner 1 to side 1. If side 2 takes corner 4 from (0,2) to
    // (0,3), the shift is (0,1): footprint corners 3 and 4 move by it, and 1 and 2 stay.
    const int corner = side == 2 ? 4 : 1;
    const double dx = newCorners.Item(corner).X - oldRing.Item(corner).X;
    const double dy = newCorners.Item(corner).Y - oldRing.Item(corner).Y;
    const int first = side == 2 ? 3 : 1;
    pts.Item(first).Offset(dx, dy);
    pts.Item(first + 1).Offset(dx, dy);
    // When the wall has turned over, the footprint is reversed as well, in the order RingToStore
    // uses for sides 1 and 2.
    if (Orientation(newCorners) == common::kOrientationClockwise)
        pts = engine::Points{pts.Item(4), pts.Item(3), pts.Item(2), pts.Item(1)};
    return pts;
}

// ---------------------------------------------------------------------------------------------
// Tool 55

void WallEditTools::ACT_WALL_GEOM_EDIT3Execute()
{
    // Arms the side edit for the selected wall. Each refused check restores the tool tick before
    // its message, and the remembered wall and the armed tool change only after all checks have
    // passed.
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    const auto uncheck = [this] { RestoreToolTick(ACT_WALL_GEOM_EDIT3); };
    if (selection.Count() != 1) {
        uncheck();
        Refuse(QString::fromUtf8("Не выделен 1 объект."));
        return;
    }
    if (!SelectionOnObjectLayer()) {
        uncheck();
        Refuse(QString::fromUtf8("К этим выделенным объектам функция неприменима."));
        return;
    }
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    engine::GeometryPtr g = rs && rs->RecordCount() == 1 ? rs->GetGeometry() : nullptr;
    if (!g || g->GeometryType() != engine::kGeoRegion) {
        uncheck();
        Refuse(QString::fromUtf8("Стена не является многоугольником."));
        return;
    }
    // The cast depends on the geometry type check just above, so the two must stay in this order.
    if (!common::IsParallelogramRegion(static_cast<engine::GeoRegion&>(*g))) {
        uncheck();
        Refuse(QString::fromUtf8("Стороны в стене не параллельны."));
        return;
    }
    if (rs->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall)) {
        uncheck();
        Refuse(QString::fromUtf8("Выделена не стена."));
        return;
    }
    // The edit goes to this wall, whatever is selected at the second click.
    editedWallId_ = rs->GetID();
    // 0 means that no side is picked yet; PreviewWallGeomEdit and ApplyWallGeomEdit do nothing
    // with the wall until PickWallEditSide sets it.
    wallEditSide_ = 0;
    editor_.services().Project().ArmTool(kToolWallSideEdit);
}

void WallEditTools::PickWallEditSide(const engine::Point& click)
{
    project::MainState& s = editor_.State();
    // The old pick is cleared before anything can fail, so a click that finds no side leaves no
    // stale track for the preview or the apply step.
    s.TrackPoints.Clear();
    wallEditSide_ = 0;
    engine::MapControl* map = Map();
    // The selection supplies only the dataset; the wall itself is found by the ID remembered at
    // arming.
    const engine::DatasetPtr dataset = map ? map->Selection().Dataset() : nullptr;
    const engine::RecordsetPtr rs =
        dataset ? dataset->Query(engine::QmIdEquals(editedWallId_)) : nullptr;
    if (!rs || rs->RecordCount() != 1)
        return;
    rs->MoveFirst();
    const engine::GeometryPtr g = rs->GetGeometry();
    if (!g || g->GeometryType() != engine::kGeoRegion || g->PartCount() < 1)
        return;
    const auto pick = PickWallSide(static_cast<const engine::GeoRegion&>(*g).GetPart(1), click);
    if (!pick)
        return;
    wallEditSide_ = pick->Side;
    s.TrackPoints = pick->Track;
}

void WallEditTools::PreviewWallGeomEdit(double x, double y)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    // Kept even when nothing can be drawn: ApplyTypedWallGeomEdit later takes the direction of the
    // move from this point.
    s.PickedPoint1 = {x, y};
    engine::TrackingLayer& tracking = map->TrackingLayer();
    tracking.Clear();
    const auto r = EditedWallCorners(s.TrackPoints, {x, y});
    if (!r || wallEditSide_ == 0) {
        tracking.Refresh();
        return;
    }
    styles::StyleSet& set = s.StyleSet;
    engine::Style outlineStyle = set.TrackLineStyle();
    outlineStyle.LineStyle = 1;
    // An open line from corner 1 through 4 and 3 to 2, so the fixed side 1-2 is not drawn.
    tracking.Add(engine::GeoLine(engine::Points{r->Item(1), r->Item(4), r->Item(3), r->Item(2)}),
                 outlineStyle);
    // The middles of the fixed and the moved side. With the fixed side (0,0)-(6,0) and the moved
    // one at y = 3 they are (3,0) and (3,3), and the label shows the length 3.
    const engine::Point m12{(r->Item(1).X + r->Item(2).X) / 2, (r->Item(1).Y + r->Item(2).Y) / 2};
    const engine::Point m34{(r->Item(3).X + r->Item(4).X) / 2, (r->Item(3).Y + r->Item(4).Y) / 2};
    // The point 10 to the right only gives the horizontal direction from which the angle is
    // measured. The fraction is cut off, so 44.9 becomes 44.
    s.TrackAngle = std::trunc(common::AngleBetween(m12.X, m12.Y, m12.X + 10, m12.Y, m34.X, m34.Y));
    const engine::GeoLine mid(engine::Points{m12, m34});
    editor_.services().Project().TrackingToAskParams(mid.Length(), 0);
    tracking.Add(mid, set.TrackLineStyle());
    if (const auto label = WallLengthText(mid, s.TrackAngle, set.TrackTextStyle()))
        tracking.Add(*label, set.TrackLabelStyle());
    tracking.Refresh();
}

// Stores the moved side in the wall record and then adjusts the openings. The result tells only
// whether the wall was changed; a failure with the openings does not alter it.
bool WallEditTools::ApplyWallGeomEdit(const engine::Point& point)
{
    engine::MapControl* map = Map();
    if (!map || wallEditSide_ == 0)
        return false;
    project::MainState& s = editor_.State();
    const auto r = EditedWallCorners(s.TrackPoints, point);
    // Cleared before the result is tested, so a refused point leaves no preview on the map either.
    map->TrackingLayer().Clear();
    map->TrackingLayer().Refresh();
    if (!r)
        return false;
    // Copied before the tool is switched, so the opening update further down does not depend on
    // the member still holding the side.
    const int side = wallEditSide_;
    const engine::Points w = CornersInWallOrder(*r, side);
    const engine::Points ring = RingToStore(w, side);

    // The wall remembered at arming, checked again: another selected object is never changed.
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    const engine::RecordsetPtr rs =
        dataset && dataset->Name().compare(ObjectDatasetName(), Qt::CaseInsensitive) == 0
            ? dataset->Query(engine::QmIdEquals(editedWallId_))
            : nullptr;
    if (!rs || rs->RecordCount() != 1)
        return false;
    rs->MoveFirst();
    const engine::GeometryPtr old = rs->GetGeometry();
    if (!old || old->GeometryType() != engine::kGeoRegion || old->PartCount() < 1 ||
        rs->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall))
        return false;
    // Taken before the record is edited: the openings still lie where the old ring was, and their
    // shift is measured from it.
    const engine::Points oldRing = static_cast<const engine::GeoRegion&>(*old).GetPart(1);
    engine::GeoRegion region(ring);
    // The new region is made from bare corners, so the wall's own style has to be carried over.
    if (old->GetStyle())
        region.SetStyle(*old->GetStyle());
    {
        // The undo step is opened before the first change and ended only after a successful
        // Update; a failed edit is cancelled and leaves without End.
        project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, 0);
        if (!step.Ok())
            return false;
        rs->MoveFirst();
        // perimeter2 holds the wall thickness, which the move may have changed, so it is emptied
        // in the same update as the geometry.
        if (!rs->Edit() || !rs->SetGeometry(region) ||
            !rs->SetFieldValue(QString::fromLatin1(kFieldPerimeter2), QString()) || !rs->Update()) {
            rs->CancelUpdate();
            return false;
        }
        step.End();
    }
    editor_.services().Project().StartCreateTool();
    EndToSelectTool();
    map->Refresh();
    AfterWallChange();
    // Gets w and not the stored ring, because the side number refers to P1..P4, which RingToStore
    // may have reversed.
    UpdateEmbeddedOpenings(oldRing, w, side);
    return true;
}

// Applies a typed length in place of a click. The length must be a number above 0; the last
// previewed point says only in which direction it is measured.
bool WallEditTools::ApplyTypedWallGeomEdit(const QString& editWallLen)
{
    const std::optional<double> typed = common::TryStrToFloat(editWallLen);
    if (!typed || *typed <= 0)
        return false;
    const double length = *typed;
    const auto r = EditedWallCorners(editor_.State().TrackPoints, editor_.State().PickedPoint1);
    if (!r)
        return false;
    const engine::Point m12 = engine::GeoLine(engine::Points{r->Item(1), r->Item(2)}).InnerPoint();
    const engine::Point m34 = engine::GeoLine(engine::Points{r->Item(3), r->Item(4)}).InnerPoint();
    // Keeps the direction of the preview and replaces its length: from (3,0) towards (3,3) with
    // length 5, the target is (3,5). ApplyWallGeomEdit then works out the corners afresh from the
    // target, as it does for a click.
    const auto target = engine::Geometrist::PointAtDistance(m12, m34, length);
    return target && ApplyWallGeomEdit(*target);
}

// Brings the doors, windows and empty openings of the wall to its new shape, after the wall itself
// has been stored. They get an undo step of their own, since the wall's step has already ended.
void WallEditTools::UpdateEmbeddedOpenings(const engine::Points& oldRing,
                                           const engine::Points& newCorners, int side)
{
    engine::Workspace* workspace = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
    if (!kvz || oldRing.Count() < 4 || newCorners.Count() < 4)
        return;
    // An unchanged distance between corners 1 and 4 leaves the openings alone. The lengths are
    // compared exactly, without a tolerance.
    if (Dist(oldRing.Item(1), oldRing.Item(4)) == Dist(newCorners.Item(1), newCorners.Item(4)))
        return;
    const engine::DatasetPtr objects = kvz->Datasets().Item(ObjectDatasetName());
    if (!objects)
        return;
    const QString filter = engine::FilterOr({engine::FieldEquals(kFieldType, kTypeDoor),
                                             engine::FieldEquals(kFieldType, kTypeWindow),
                                             engine::FieldEquals(kFieldType, kTypeEmpty)});
    // Searched with the old ring, since the openings have not moved yet. Interiors must overlap,
    // so an opening that only touches the wall's edge is not found.
    const engine::RecordsetPtr found = objects->QueryByGeometry(
        engine::GeoRegion(oldRing), engine::kRelationInteriorsIntersect, filter);
    if (!found || found->RecordCount() == 0)
        return;
    // One step covers the whole set found, so it is opened before the loop changes the first
    // record.
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *found, 0);
    if (!step.Ok())
        return;
    project::WallServices& wallServices = editor_.services().Walls();
    for (int i = 1; i <= found->RecordCount(); ++i) {
        found->MoveTo(i);
        const engine::GeometryPtr stored = found->GetGeometry();
        if (!stored)
            continue;
        const QString type = found->GetFieldValueText(QString::fromLatin1(kFieldType));
        // The stored geometry is a drawn symbol, so the shift is applied to its footprint, and
        // RebuildOpening makes the symbol again from the moved footprint.
        const std::unique_ptr<engine::Geometry> f = wallServices.OpeningFootprint(*stored, type);
        if (!f || f->GeometryType() != engine::kGeoRegion || f->PartCount() < 1)
            continue;
        engine::GeoRegion moved(ShiftedOpeningFootprint(
            static_cast<const engine::GeoRegion&>(*f).GetPart(1), oldRing, newCorners, side));
        if (stored->GetStyle())
            moved.SetStyle(*stored->GetStyle());
        if (!RebuildOpening(*found, moved))
            break; // this opening and the ones after it keep their old geometry
    }
    // Reached after a break too, so the openings already rebuilt stay within the undo step.
    step.End();
    if (engine::MapControl* map = Map())
        map->Refresh();
}

// Redraws the opening of the current record on the given footprint. False makes the caller stop
// its loop, so it is kept for results after which going on is not wanted.
bool WallEditTools::RebuildOpening(engine::Recordset& rs, const engine::GeoRegion& footprint)
{
    const QString type = rs.GetFieldValueText(QString::fromLatin1(kFieldType));
    // Whatever is neither a door nor a window counts as an empty opening; the caller's filter lets
    // only these three types through.
    const OpeningFamily family = type == QLatin1String(kTypeDoor)     ? OpeningFamily::Door
                                 : type == QLatin1String(kTypeWindow) ? OpeningFamily::Window
                                                                      : OpeningFamily::Empty;
    switch (RebuildOpeningSymbol(rs, family, footprint)) {
    case RebuildResult::Rebuilt:
    case RebuildResult::NotAKind: // an unknown kind keeps its geometry
    // Counts as success like the unknown kind above, so one such opening does not keep the rest
    // from being rebuilt.
    case RebuildResult::RoundWall:
        return true;
    case RebuildResult::NoFootprint:
    case RebuildResult::Failed:
        break;
    }
    return false; // no symbol: the opening keeps what it had
}

} // namespace walls
