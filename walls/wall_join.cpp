// The corner join of two walls that meet at one corner point.

#include "walls/wall_join.h"

#include "common/form_dialog.h"
#include "common/messages.h"
#include "engine/edit_history.h"
#include "engine/geometrist.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/spatial_operator.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_records.h"

namespace walls {
namespace {

// A1 and A2 of a wall by the index (1..4) of its shared corner: the other corner of the end
// at it, and the far corner of the face through that one.
constexpr int kEndCorner[5] = {0, 4, 3, 2, 1};
// Index 0 is padding, since ring points count from 1. The tables take sides 4-1 and 2-3 of the
// ring as the wall's ends and 1-2 and 3-4 as its long faces. Shared corner 1 gives A1 = 4 and A2 =
// 3: the end runs from 1 to 4, the opposite face from 4 to 3. A ring starting one corner later
// would swap ends and faces.
constexpr int kFarCorner[5] = {0, 3, 4, 1, 2};

// A null intersection or one without parts counts as no overlap.
bool Overlaps(const engine::GeoRegion& triangle, const engine::Points& ring)
{
    const engine::GeometryPtr common =
        engine::SpatialOperator(triangle).Intersection(engine::GeoRegion(ring));
    return common && common->PartCount() >= 1;
}

} // namespace

// Finds the shared corner a0, takes the end corners a1, b1 and far corners a2, b2 around it, turns
// down a gap triangle that covers either wall, then builds the region by method. Outcome becomes
// Built only after a method has run to its end, so a caller must test it before reading Region.
CornerJoin WallCornerJoin(const engine::Points& ring1, const engine::Points& ring2, int method,
                          int circleSegments)
{
    CornerJoin result;
    if (ring1.Count() != 5 || ring2.Count() != 5) {
        result.Outcome = JoinOutcome::NotFourCorners;
        return result;
    }
    int c = 0;
    int d = 0;
    // The inner break leaves only the j loop; the c == 0 test ends the outer one. If the walls
    // share several corners, the lowest index of ring1 decides, with its first match in ring2.
    for (int i = 1; i <= 5 && c == 0; ++i)
        for (int j = 1; j <= 5; ++j)
            if (ring1.Item(i).X == ring2.Item(j).X && ring1.Item(i).Y == ring2.Item(j).Y) {
                c = i;
                d = j;
                break;
            }
    // Closed rings repeat point 1 as point 5, so the first match lies in 1..4.
    if (c == 0 || c > 4 || d > 4) {
        result.Outcome = JoinOutcome::NotTouching;
        return result;
    }
    const engine::Point a0 = ring1.Item(c);
    const engine::Point a1 = ring1.Item(kEndCorner[c]);
    const engine::Point a2 = ring1.Item(kFarCorner[c]);
    const engine::Point b1 = ring2.Item(kEndCorner[d]);
    const engine::Point b2 = ring2.Item(kFarCorner[d]);

    // The gap between the two wall ends. With a wall along y 0..1 to the right of (0,0) and
    // another along x -1..0 below it, a0 = (0,0), a1 = (0,1) and b1 = (-1,0): the triangle fills
    // half of the open unit square.
    const engine::GeoRegion triangle(engine::Points{a0, a1, b1});
    if (Overlaps(triangle, ring1) || Overlaps(triangle, ring2)) {
        result.Outcome = JoinOutcome::Overlaps;
        return result;
    }

    using G = engine::Geometrist;
    switch (method) {
    case kJoinChamfer:
        result.Region = triangle;
        break;
    case kJoinExtend: {
        // Each outer face is taken as the line from the far corner through the end corner; e1 and
        // e2 are second points on these lines. In the example above the faces are y = 1 and x =
        // -1, they cross at (-1,1), and the region becomes the whole unit square.
        const auto e1 = G::PointAtDistance(a2, a1, 100);
        const auto e2 = G::PointAtDistance(b2, b1, 100);
        const auto x = e1 && e2 ? G::LineIntersection(a2, *e1, b2, *e2, true) : std::nullopt;
        if (!x) {
            result.Outcome = JoinOutcome::NoCrossing;
            return result;
        }
        // Point order matters: crossing, a1, a0, b1 walks round the gap without the outline
        // crossing itself.
        result.Region = engine::GeoRegion(engine::Points{*x, a1, a0, b1});
        break;
    }
    case kJoinRound: {
        const engine::GeoLine chord(engine::Points{a1, b1});
        const double chordLength = chord.Length();
        const engine::Point m = chord.InnerPoint();
        // The same construction is made twice from the chord's inner point, with the chord's ends
        // swapped, to get two candidate lines to choose between.
        const auto la = G::Operation3(m, b1, a1);
        const auto lb = G::Operation3(m, a1, b1);
        if (!la || !lb || chordLength <= 0) {
            result.Outcome = JoinOutcome::NoCrossing;
            return result;
        }
        const engine::Points pa = la->GetPart(1);
        const engine::Points pb = lb->GetPart(1);
        // The candidate whose first point is nearer the shared corner wins, so the disc's centre
        // is derived from that line; at equal distances it is pa.
        const engine::Points& s = a0.Distance(pa.Item(1)) > a0.Distance(pb.Item(1)) ? pb : pa;
        const auto centre = G::PointAtDistance(s.Item(2), s.Item(1), chordLength);
        if (!centre) {
            result.Outcome = JoinOutcome::NoCrossing;
            return result;
        }
        // The radius is measured to b1, so the circle passes through that end corner and the
        // rounding meets the wall there.
        const double r = centre->Distance(b1);
        const std::unique_ptr<engine::GeoRegion> disc =
            engine::GeoCircle(*centre, r).ConvertToRegion(circleSegments);
        // The wedge's sides run from a0 through the end corners and 3 * r beyond them. No point of
        // the circle is farther than 2 * r from b1, so the sides reach well past the rounding
        // instead of stopping at the chord.
        const auto a2x = G::PointAtDistance(a0, a1, a0.Distance(a1) + 3 * r);
        const auto b2x = G::PointAtDistance(a0, b1, a0.Distance(b1) + 3 * r);
        if (!disc || !a2x || !b2x) {
            result.Outcome = JoinOutcome::NoCrossing;
            return result;
        }
        const engine::GeoRegion wedge(engine::Points{*a2x, a0, *b2x});
        std::unique_ptr<engine::GeoRegion> inside;
        std::unique_ptr<engine::GeoRegion> outside;
        engine::SpatialOperator cutter(*disc);
        cutter.Segments = circleSegments;
        if (cutter.Split(wedge, inside, outside) && inside) {
            // The part of the wedge inside the disc is the rounding; the triangle is added so that
            // the gap is also filled right up to a0.
            result.Region = triangle.Union(inside.get());
        } else {
            // The disc lies wholly in the wedge: the wedge keeps all of it.
            const engine::GeometryPtr common = cutter.Intersection(wedge);
            result.Region = triangle.Union(common.get());
        }
        break;
    }
    // An unknown method leaves Region empty and Outcome at its initial NotTouching.
    default:
        return result;
    }
    result.Outcome = JoinOutcome::Built;
    return result;
}

// Checks the selection before showing the dialog, so that a method is asked for only when two
// walls are selected. FormWallCorner then does the work and repeats the checks for itself.
void WallEditTools::ACT_WALL_CONJIONExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0)
        return;
    if (map->Selection().Count() != 2) {
        Refuse(QString::fromUtf8("Не выделено две стены."));
        return;
    }
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs || rs->RecordCount() != 2)
        return;
    for (int i = 1; i <= 2; ++i) {
        rs->MoveTo(i);
        if (rs->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall)) {
            Refuse(QString::fromUtf8("Выделены не стены."));
            return;
        }
    }
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(QString::fromUtf8("Состыковка стен"));
    dialog.AddField(common::fkCombo, QString::fromUtf8("Метод состыковки"), QStringLiteral("B0"),
                    QString(), true, true, 200);
    dialog.AddComboItems(QStringLiteral("B0"), {QString::fromUtf8("Простой линией"),
                                                QString::fromUtf8("Путем продления до пересечения"),
                                                QString::fromUtf8("Полукругом")});
    dialog.SetComboIndex(QStringLiteral("B0"), 0);
    dialog.ArrangeFields();
    if (dialog.ShowModal() != common::mrOk)
        return;
    // The combo items stand in the order of the kJoin constants, which start at 1: the second item
    // has index 1 and gives method 2, kJoinExtend. Reordering the items would change the method
    // run.
    const int index = dialog.GetFieldIndex(QStringLiteral("B0"));
    if (index >= 0 && index <= 2)
        FormWallCorner(index + 1);
}

// Reads the first ring of both walls, has WallCornerJoin build the filling region, and stores that
// as a new wall record; the two selected walls stay as they are.
void WallEditTools::FormWallCorner(int method)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    if (selection.Count() != 2) {
        Refuse(QString::fromUtf8("Нужно выделить две соприкасающиеся стены."));
        return;
    }
    const engine::DatasetPtr dataset = selection.Dataset();
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    if (!dataset || !rs || rs->RecordCount() != 2)
        return;
    engine::Points rings[2];
    engine::GeometryPtr first;
    for (int i = 1; i <= 2; ++i) {
        rs->MoveTo(i);
        if (rs->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall)) {
            Refuse(QString::fromUtf8("Действие возможно только для стен."));
            return;
        }
        engine::GeometryPtr g = rs->GetGeometry();
        // Geometry that is not a region leaves its ring empty, which WallCornerJoin then reports
        // as NotFourCorners.
        if (g && g->GeometryType() == engine::kGeoRegion && g->PartCount() >= 1)
            rings[i - 1] = static_cast<const engine::GeoRegion&>(*g).GetPart(1);
        // Moved only after its ring has been read; the first wall's geometry is kept for its
        // style.
        if (i == 1)
            first = std::move(g);
    }
    const CornerJoin join =
        WallCornerJoin(rings[0], rings[1], method, editor_.State().CircleRoundPrecision);
    switch (join.Outcome) {
    case JoinOutcome::NotFourCorners:
        Refuse(QString::fromUtf8("стены должны иметь по 4 узла."));
        return;
    case JoinOutcome::NotTouching:
        Refuse(QString::fromUtf8("стены должны соприкасаться в одной точке."));
        return;
    // These two outcomes end without a message and without a new record.
    case JoinOutcome::Overlaps:
    case JoinOutcome::NoCrossing:
        return;
    case JoinOutcome::Built:
        break;
    }
    engine::GeoRegion region = *join.Region;
    if (first && first->GetStyle())
        region.SetStyle(*first->GetStyle());
    // The loop above left the recordset on the second wall; the name and other fields below must
    // come from the first, like the style.
    rs->MoveTo(1);
    const QString id = NewId();
    // Checked before the undo step opens, so running out of ids leaves nothing to roll back.
    if (id.isEmpty())
        return Refuse(project::NoFreeObjectIdText());
    const FieldValues fields = {
        {QString::fromLatin1(kFieldId), id},
        {QString::fromLatin1(kFieldType), QString::fromLatin1(kTypeWall)},
        {QString::fromLatin1(kFieldObjName), rs->GetFieldValueText(kFieldObjName)},
        {QString::fromLatin1(kFieldField1), rs->GetFieldValueText(kFieldField1)},
        {QString::fromLatin1(kFieldPerimeter2), rs->GetFieldValueText(kFieldPerimeter2)},
    };
    // "NULL" is how an unset field reads; it is not written back as text.
    FieldValues stored;
    for (const auto& [name, value] : fields)
        if (value != QLatin1String("NULL"))
            stored.emplace_back(name, value);
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!step.Ok())
        return;
    const engine::RecordsetPtr added = OpenAddRecordset(*dataset);
    if (!added || AddRecord(*added, region, stored) == 0)
        return; // the step rolls back
    step.EndAdd(*added, true);
    map->Refresh();
    editor_.services().Rooms().HideObjectPanels();
    AfterWallChange();
}

} // namespace walls
