// Moving a wall with its openings, and cutting a wall into pieces.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/field_info.h"
#include "engine/filter.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/spatial_operator.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_records.h"

#include <QAction>

namespace walls {

using namespace project::action_names;
namespace {

// Matches any of the three kinds of opening. Both the copying and the moving branch of
// MoveWallWithOpenings use it, so they carry the same objects along with the wall.
QString OpeningFilter()
{
    return engine::FilterOr({engine::FieldEquals(kFieldType, kTypeDoor),
                             engine::FieldEquals(kFieldType, kTypeWindow),
                             engine::FieldEquals(kFieldType, kTypeEmpty)});
}

// The fields of the source's record into the destination's new record, with a new id_; null
// values stay null.
void CopyFields(const engine::Recordset& source, engine::Recordset& destination,
                const QString& newId)
{
    // Values travel as text, field by field. The id field is matched without regard to case and
    // gets newId, since two records must not share an id. The caller has to have a new record open
    // in the destination and to call Update afterwards.
    const engine::FieldInfos fields = source.GetFieldInfos();
    for (const engine::FieldInfo& f : fields.Data()) {
        if (f.IsSystem)
            continue;
        if (f.Name.compare(QLatin1String(kFieldId), Qt::CaseInsensitive) == 0) {
            destination.SetFieldValue(f.Name, newId);
            continue;
        }
        const QString value = source.GetFieldValueText(f.Name);
        if (value != QLatin1String("NULL"))
            destination.SetFieldValue(f.Name, value);
    }
}

} // namespace

// Only checks the selection and arms the tool; nothing is moved here. MoveWallWithOpenings does
// that once it is given the drawn line, and checks the selection again.
void WallEditTools::ACT_WALL_MOVEExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    // Every refusal also puts the tool's tick back, because the tool is not armed on these paths.
    const auto refuse = [this](const char* reason) {
        RestoreToolTick(ACT_WALL_MOVE);
        Refuse(QString::fromUtf8(reason));
    };
    engine::Selection& selection = map->Selection();
    if (selection.Count() != 1)
        return refuse("Нет выделения.");
    if (!SelectionOnObjectLayer())
        return refuse("К этим выделенным объектам функция неприменима.");
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    const engine::GeometryPtr g = rs && rs->RecordCount() == 1 ? rs->GetGeometry() : nullptr;
    if (!g || g->GeometryType() != engine::kGeoRegion ||
        rs->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall))
        return refuse("Выделена не стена.");
    editor_.services().Project().ArmTool(kToolWallMove);
}

// Shifts the selected wall and the openings in it by the first segment of the drawn line, or, with
// the copy modifier held, adds shifted copies and leaves the originals. Openings are found by the
// wall's old outline in both cases. Apart from the missing map, every way out returns to the
// selection tool.
void WallEditTools::MoveWallWithOpenings(const engine::Geometry& line)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    map->TrackingLayer().Clear();
    map->TrackingLayer().Refresh();
    engine::Selection& selection = map->Selection();
    const engine::RecordsetPtr wall = selection.ToRecordset(false);
    const engine::DatasetPtr objects = selection.Dataset();
    if (!wall || wall->RecordCount() != 1 || !objects || !SelectionOnObjectLayer() ||
        line.GeometryType() != engine::kGeoLine) {
        EndToSelectTool();
        return;
    }
    wall->MoveFirst();
    // Only a wall moves here; the selection may have changed since arming.
    if (wall->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall)) {
        EndToSelectTool();
        return;
    }
    const engine::Points track = static_cast<const engine::GeoLine&>(line).GetPart(1);
    if (track.Count() < 2) {
        EndToSelectTool();
        return;
    }
    // Only the first two points count; later ones are ignored. A line from (2,3) to (5,1) gives dx
    // = 3 and dy = -2.
    const double dx = track.Item(2).X - track.Item(1).X;
    const double dy = track.Item(2).Y - track.Item(1).Y;
    // The callback may be unset; the wall is then moved, not copied.
    const bool copy = CopyModifierHeld && CopyModifierHeld();

    engine::GeometryPtr g = wall->GetGeometry();
    if (!g) {
        EndToSelectTool();
        return;
    }
    // Offset changes g in place, so the old outline is cloned first. The openings still stand at
    // the old place, and a query with the shifted outline would miss them.
    const engine::GeometryPtr old = g->Clone();
    g->Offset(dx, dy);
    project::LabelServices& labels = editor_.services().Labels();

    if (copy) {
        // The wall and its dataset were taken from the selection above, so it can be emptied here;
        // addCopy then fills it with the new records.
        selection.Clear();
        const engine::RecordsetPtr added = OpenAddRecordset(*objects);
        project::UndoStep step(editor_, engine::kStepPlain);
        if (!added || !step.Ok()) {
            EndToSelectTool();
            return;
        }
        // Told once the tool is back to the selection, which would hide it.
        QString refusal;
        // Adds one shifted record: new id, empty record, copied fields, label fields, Update. The
        // id is drawn before AddNew, so running out of ids leaves no half-made record; later
        // failures cancel the pending one. False makes the caller leave without EndAdd, and
        // refusal is filled only when ids ran out.
        const auto addCopy = [&](engine::Recordset& source, const engine::Geometry& geometry) {
            const QString id = NewId();
            if (id.isEmpty()) {
                refusal = project::NoFreeObjectIdText();
                return false;
            }
            if (!added->AddNew(geometry, false))
                return false;
            CopyFields(source, *added, id);
            if (!labels.CopyRecordFields(source, *added, true)) {
                added->CancelUpdate();
                refusal = project::NoFreeObjectIdText();
                return false;
            }
            if (!added->Update()) {
                added->CancelUpdate();
                return false;
            }
            selection.Add(added->GetID());
            return true;
        };
        if (!addCopy(*wall, *g)) {
            EndToSelectTool();
            if (!refusal.isEmpty())
                Refuse(refusal);
            return;
        }
        // The relation asks for common interior, so an opening that merely touches the wall's
        // edge, such as one in a neighbouring wall, is left out. The wall's own copy is not found
        // either, since the filter takes openings only.
        const engine::RecordsetPtr openings =
            objects->QueryByGeometry(*old, engine::kRelationInteriorsIntersect, OpeningFilter());
        if (openings)
            for (int i = 1; i <= openings->RecordCount(); ++i) {
                openings->MoveTo(i);
                engine::GeometryPtr og = openings->GetGeometry();
                if (!og)
                    continue;
                og->Offset(dx, dy);
                if (!addCopy(*openings, *og)) {
                    EndToSelectTool();
                    if (!refusal.isEmpty())
                        Refuse(refusal);
                    // Leaving before EndAdd drops the whole step: the wall's copy and the openings
                    // already copied go with it, so no partly furnished copy remains.
                    return;
                }
            }
        step.EndAdd(*added, false);
    } else {
        {
            // The inner braces close the wall's step before the openings start their own.
            project::UndoStep step(editor_, project::UndoStep::Records::Modified, *wall, 0);
            if (!step.Ok()) {
                EndToSelectTool();
                return;
            }
            wall->MoveFirst();
            if (!wall->Edit() || !wall->SetGeometry(*g) || !wall->Update()) {
                wall->CancelUpdate();
                EndToSelectTool();
                return;
            }
            step.End();
        }
        // The wall's record already holds the new position, so the search has to use the saved
        // outline.
        const engine::RecordsetPtr openings =
            objects->QueryByGeometry(*old, engine::kRelationInteriorsIntersect, OpeningFilter());
        if (openings && openings->RecordCount() > 0) {
            project::UndoStep step(editor_, project::UndoStep::Records::Modified, *openings, 0);
            // One failed opening stops the loop and skips End, so the changes to the openings
            // before it are rolled back as well.
            if (step.Ok()) {
                bool ok = true;
                for (int i = 1; i <= openings->RecordCount() && ok; ++i) {
                    openings->MoveTo(i);
                    engine::GeometryPtr og = openings->GetGeometry();
                    if (!og)
                        continue;
                    og->Offset(dx, dy);
                    ok = openings->Edit() && openings->SetGeometry(*og) && openings->Update();
                    if (!ok)
                        openings->CancelUpdate();
                }
                if (ok)
                    step.End();
            }
        }
    }
    EndToSelectTool();
    map->Refresh();
    RefreshPanels();
    AfterWallChange();
}

// Checks only that one object is selected; whether it is a wall on the object layer is left to
// BreakWall, which gets the drawn shape.
void WallEditTools::ACT_WALL_BREAKExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    if (map->Selection().Count() != 1) {
        Refuse(QString::fromUtf8("Нет выделенной стены."));
        RestoreToolTick(ACT_WALL_BREAK);
        return;
    }
    editor_.services().Project().ArmTool(kToolWallBreak);
}

// Cuts the drawn shape out of the selected wall. What lies inside the shape is dropped, each part
// left outside becomes a wall record of its own, and the old record is deleted in the same
// compound edit.
void WallEditTools::BreakWall(const engine::Geometry& shape)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    if (selection.Count() != 1)
        return;
    const engine::RecordsetPtr wall = selection.ToRecordset(false);
    const engine::DatasetPtr objects = selection.Dataset();
    if (!wall || wall->RecordCount() != 1 || !objects)
        return;
    wall->MoveFirst();
    const engine::GeometryPtr g = wall->GetGeometry();
    if (!g || g->GeometryType() != engine::kGeoRegion) {
        Refuse(QString::fromUtf8("Неприменимо для этого типа объекта."));
        return;
    }
    // Only walls of the floor's object layer are cut: a column, a site object or a room would
    // be replaced by pieces typed as walls.
    if (!SelectionOnObjectLayer() ||
        wall->GetFieldValueText(QString::fromLatin1(kFieldType)) != QLatin1String(kTypeWall)) {
        Refuse(QString::fromUtf8("Выделена не стена."));
        return;
    }
    // Read now as text, so that each piece can be given the same values later.
    const QString field2 = wall->GetFieldValueText(QString::fromLatin1(kFieldField2));
    const QString objName = wall->GetFieldValueText(QString::fromLatin1(kFieldObjName));
    const QString field1 = wall->GetFieldValueText(QString::fromLatin1(kFieldField1));
    const QString perimeter2 = wall->GetFieldValueText(QString::fromLatin1(kFieldPerimeter2));

    std::unique_ptr<engine::GeoRegion> inside;
    std::unique_ptr<engine::GeoRegion> outside;
    std::unique_ptr<engine::GeoRegion> cutter;
    // A region cuts as drawn; other shapes, such as a line, are turned into a region first, and a
    // null result is reported as not crossing the wall.
    if (shape.GeometryType() == engine::kGeoRegion)
        cutter = std::make_unique<engine::GeoRegion>(static_cast<const engine::GeoRegion&>(shape));
    else
        cutter = shape.ConvertToRegion();
    // Told once the tool is back to the selection, which would hide it.
    QString refusal;
    // A missing outside part is refused too: there would be no piece to put in the wall's place.
    if (!cutter || !engine::SpatialOperator(*cutter).Split(*g, inside, outside) || !outside) {
        refusal = QString::fromUtf8("Объекты не пересеклись.");
    } else {
        const auto text = [](const QString& v) {
            return v == QLatin1String("NULL") ? QString() : v;
        };
        // The pieces and the deletion of the wall are one compound edit: a wall that cannot be
        // deleted takes the pieces back.
        project::UndoStep step(editor_, engine::kStepCompound);
        const engine::RecordsetPtr added = OpenAddRecordset(*objects);
        bool ok = step.Ok() && added;
        // A strip drawn across the middle of a wall leaves two parts, so two records are added,
        // each with its own id and the wall's style. The first failure ends the loop and leads to
        // Abort.
        for (int i = 1; ok && i <= outside->PartCount(); ++i) {
            engine::GeoRegion piece(outside->GetPart(i));
            if (g->GetStyle())
                piece.SetStyle(*g->GetStyle());
            const QString id = NewId();
            if (id.isEmpty()) {
                refusal = project::NoFreeObjectIdText();
                ok = false;
                break;
            }
            FieldValues fields = {
                {QString::fromLatin1(kFieldId), id},
                {QString::fromLatin1(kFieldType), QString::fromLatin1(kTypeWall)},
                {QString::fromLatin1(kFieldObjName), text(objName)},
                {QString::fromLatin1(kFieldField1), text(field1)},
                {QString::fromLatin1(kFieldPerimeter2), text(perimeter2)},
            };
            // Of this field only the round wall mark is handed on; any other value is left off the
            // pieces.
            if (field2 == QLatin1String(kRoundWallMark))
                fields.emplace_back(QString::fromLatin1(kFieldField2),
                                    QString::fromLatin1(kRoundWallMark));
            ok = AddRecord(*added, piece, fields) != 0;
        }
        // The wall is fetched again by its id into a recordset of its own, which serves for
        // recording and then deleting it. After a failure it is not fetched, and the null leads to
        // Abort.
        const engine::RecordsetPtr old =
            ok ? objects->Query(engine::QmIdEquals(wall->GetID())) : nullptr;
        // The order matters: the added pieces are recorded first, then the wall is recorded as
        // deleted, and only then is it deleted, so its state is known to the step beforehand. The
        // chain stops at the first failure, and Abort takes back what was done.
        if (ok && step.Record(engine::kBatchAdded, *added) && old &&
            step.BeginSecondHalf(project::UndoStep::Records::Deleted, *old,
                                 engine::kStepCompound) &&
            old->MoveFirst() && old->Delete())
            step.End();
        else
            step.Abort();
    }
    // Cleared on every path that gets here, because after a successful cut the selected record no
    // longer exists.
    selection.Clear();
    map->Refresh();
    EndToSelectTool();
    if (!refusal.isEmpty())
        Refuse(refusal);
    RefreshPanels();
    AfterWallChange();
}

} // namespace walls
