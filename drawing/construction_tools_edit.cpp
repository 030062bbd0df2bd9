// The construction controller's editing commands: precise move and clone, the rotations, the
// line split, the geometry window, the build by coordinates and the picket point files.

#include "drawing/construction_tools.h"

#include "common/balloon.h"
#include "common/form_dialog.h"
#include "common/geometry_kernel.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "drawing/build_by_coordinates.h"
#include "drawing/construction_geometry.h"
#include "drawing/geometry_window.h"
#include "drawing/point_files.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/label_rows.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/project_datasets.h"
#include "project/tool_controller.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "project/action_names.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>

namespace drawing {

using namespace project::action_names;
namespace {

// Decodes the literal as UTF-8. The Russian interface texts here go through it, since a Latin-1
// conversion would garble their Cyrillic letters.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The largest number of copies one clone makes.
constexpr int kMaxCloneCount = 10000;

// The first two points of a tracked line.
bool FirstSegment(const engine::Geometry& tracked, engine::Point& p1, engine::Point& p2)
{
    // The type test has to come before the static_cast below, which checks nothing itself. On
    // false, p1 and p2 keep whatever the caller put in them.
    if (tracked.GeometryType() != engine::kGeoLine)
        return false;
    const auto& line = static_cast<const engine::GeoLine&>(tracked);
    if (line.PartCount() < 1)
        return false;
    // Parts and points are numbered from 1. A tracked line with more than two vertices is
    // accepted, and the later ones are ignored.
    const engine::Points part = line.GetPart(1);
    if (part.Count() < 2)
        return false;
    p1 = part.Item(1);
    p2 = part.Item(2);
    return true;
}

void SetChecked(project::Editor& editor, ActionName name)
{
    editor.Actions().SetChecked(name, true);
}

// Reads a field of the current record and turns the text NULL into an empty string, so callers can
// test for a missing value with isEmpty alone.
QString FieldText(const engine::Recordset& rs, const char* field)
{
    const QString v = rs.GetFieldValueText(QString::fromLatin1(field));
    return v == QLatin1String("NULL") ? QString() : v;
}

// The label rows of records that all move by one move.
project::LabelRowsFollow FollowingOneMove(engine::Recordset& records,
                                          const project::PointMove& move)
{
    project::LabelRowsFollow follow;
    // NoteMove works on the record the cursor stands on, so the loop moves the cursor first. It
    // leaves the recordset on its last record, and callers position it again before they read or
    // write.
    for (int k = 1; k <= records.RecordCount(); ++k)
        if (records.MoveTo(k))
            follow.NoteMove(records, move);
    return follow;
}

} // namespace

// Fills path and filter when a file was accepted; on cancel both keep the caller's values.
// FileChooser replaces the whole dialog when it is set.
bool ConstructionTools::ChooseFile(bool save, QString& path, int& filter)
{
    if (FileChooser)
        return FileChooser(save, path, filter);
    QStringList filters = {U("Текстовой файл (Х, У) (*.txt *.csv)"),
                           U("Текстовой файл (Имя, Х, У) (*.txt *.csv)"), U("Все файлы (*)")};
    // Saving offers two layouts, so the third filter value cannot come from the save dialog. The
    // layout with names stands at index 1 in both lists, which lets the preselection below serve
    // both.
    if (save)
        filters = {U("Текстовой файл (Х, У) (*)"), U("Текстовой файл (Имя, Х, У) (*)")};
    QString chosen = filters[1];
    QFileDialog dialog(editor_.MainWindow(), save ? U("Сохранить файл с координатами")
                                                  : U("Выбрать файл с координатами"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(chosen);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first();
    // The list index counts from 0 and PointFileFilter from 1. The second entry has index 1 and
    // gives 2, kFilterNameXY, so the order of the lists must match the enum.
    filter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

// Tells two refusals apart: false with empty set means nothing is selected (or there is no map),
// and false with empty clear means the selection belongs to another dataset. Callers choose their
// message by that flag.
bool ConstructionTools::SelectionOnFloor(bool& empty)
{
    engine::MapControl* map = Map();
    empty = !map || map->Selection().Count() == 0;
    if (empty)
        return false;
    const engine::DatasetPtr d = map->Selection().Dataset();
    // For a floor named 2, the selection must come from object_2; letter case does not matter.
    return d && d->Name().compare(QStringLiteral("object_") + Floor(), Qt::CaseInsensitive) == 0;
}

// Looks at the current record, so the caller must have moved the recordset to it. The editing
// commands collect the answers over their loop and call WallUpdateMessage once at the end.
bool ConstructionTools::IsWallOrColumn(const engine::Recordset& rs) const
{
    const QString type = FieldText(rs, "type_");
    return type == QLatin1String("wall") || type == QLatin1String("column");
}

// Writes into a step the caller has already opened; it neither ends nor aborts that step. The
// clone command calls it once per copy position with the same added recordset, so the new records
// pile up there until the caller ends the step.
QString ConstructionTools::AddOffsetCopies(engine::Recordset& records, engine::Recordset& added,
                                           double dx, double dy, bool& wallsTouched)
{
    const auto refused = [] { return engine::EngineError().Description(); };
    const engine::DatasetPtr into = added.Dataset();
    const engine::DataSourcePtr kvz = into ? into->LiveDataSource() : nullptr;
    if (!kvz)
        return refused();
    const project::PointMove move = project::MoveBy(engine::Affine::Translation(dx, dy));
    // The moves of the originals are noted before the first copy is made. Unlike in a plain move,
    // this object also changes during the loop, as it collects the pairs of old and new ids.
    project::LabelRowsFollow follow = FollowingOneMove(records, move);
    // The order matters: a copied label is linked again through the id pairs noted further down,
    // so the objects it follows have to be copied before it.
    for (int k : project::LabelRowsLast(records)) {
        records.MoveTo(k);
        wallsTouched = wallsTouched || IsWallOrColumn(records);
        engine::GeometryPtr g = records.GetGeometry();
        // A record without geometry is passed over and does not count as a refusal.
        if (!g)
            continue;
        g->Offset(dx, dy);
        if (!added.AddNew(*g, false))
            return refused();
        // The fields go into the record just opened by AddNew, and the copy gets a new object id
        // here. Running out of free ids is the failure reported to the user.
        if (!editor_.services().Labels().CopyRecordFields(records, added, true))
            return project::NoFreeObjectIdText();
        if (!follow.MovePlacement(added, move))
            return refused();
        // The new id is read back from the copy, so this must come after CopyRecordFields has
        // written it.
        follow.NoteCopy(FieldText(records, "id_"), FieldText(added, "id_"));
        // Relinking comes before Update, so that the corrected link is stored together with the
        // rest of the new record.
        if (const QString why = follow.RelinkCopy(added, *kvz, *into); !why.isEmpty())
            return why;
        if (!added.Update())
            return refused();
    }
    // Here an empty text means success; callers test the result with isEmpty.
    return {};
}

void ConstructionTools::RefuseCopies(project::UndoStep& step, const QString& reason)
{
    // The rollback comes before the message, so the map data is already restored while the user
    // reads it. The reason was turned into text earlier, so aborting the step cannot change it.
    step.Abort();
    common::ShowError(QString(), U("Копии не созданы: ") + reason);
}

void ConstructionTools::RestoreToolTick()
{
    project::RestoreToolTick(editor_);
}

// ---------------------------------------------------------------------------------------------
// Precise move and clone

void ConstructionTools::ACT_GEOBUILD_MOVEExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0) {
        editor_.SetStatusText(project::kStatusProgress, U("Ошибка: Не выделены объекты"));
        // Choosing the command may already have ticked its action, so the tick goes back to the
        // tool that is really running.
        RestoreToolTick();
        return;
    }
    // The map must be bound before the tool is armed: PreciseMove later reads the modifiers of the
    // map's mouse events to decide between moving and copying.
    BindMap();
    editor_.services().Project().ArmTool(kToolPreciseMove);
    SetChecked(editor_, ACT_GEOBUILD_MOVE);
}

// Runs when the user has drawn the displacement line. The first segment gives the offset: from
// (10, 20) to (13, 24) it is dx = 3, dy = 4. With Alt held the selection is copied by that offset,
// otherwise the originals are moved.
void ConstructionTools::PreciseMove(const engine::Geometry& tracked)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    map->TrackingLayer().Clear();
    map->TrackingLayer().Refresh();
    engine::Point p1;
    engine::Point p2;
    engine::Selection& selection = map->Selection();
    const engine::DatasetPtr dataset = selection.Dataset();
    // The recordset is taken before the copy branch clears the selection; afterwards it is what
    // still leads to the originals.
    engine::RecordsetPtr records = selection.ToRecordset(false);
    if (!FirstSegment(tracked, p1, p2) || !records || records->RecordCount() == 0 || !dataset)
        return;
    const double dx = p2.X - p1.X;
    const double dy = p2.Y - p1.Y;
    const Qt::KeyboardModifiers mods = ModifiersAtTrack ? ModifiersAtTrack() : lastMouseModifiers_;
    const bool copy = mods & Qt::AltModifier;
    bool walls = false;
    if (copy) {
        // Copies stay in the dataset of their originals: a copied room stays a room.
        selection.Clear();
        // The condition -1>0 is false for every record, so the query gives an empty recordset of
        // this dataset, ready to take new records. The other commands that add records use the
        // same query.
        engine::RecordsetPtr added = dataset->Query(QStringLiteral("-1>0"));
        if (!added)
            return;
        project::UndoStep step(editor_, engine::kStepPlain);
        // A refused copy rolls the whole step back: nothing is half copied.
        if (const QString why = AddOffsetCopies(*records, *added, dx, dy, walls); !why.isEmpty())
            return RefuseCopies(step, why);
        // The selection was cleared above and the new records join it, so after the step the
        // copies are selected and the originals are not.
        EndAddStep(step, *added, false);
    } else {
        const project::PointMove move = project::MoveBy(engine::Affine::Translation(dx, dy));
        // The moves are noted before the first geometry is written, while the records still hold
        // their old positions.
        const project::LabelRowsFollow follow = FollowingOneMove(*records, move);
        // The step receives the records before they are edited, because undo needs their state
        // from before the change.
        project::UndoStep step(editor_, project::UndoStep::Records::Modified, *records,
                               engine::kStepPlain);
        for (int k = 1; k <= records->RecordCount(); ++k) {
            records->MoveTo(k);
            walls = walls || IsWallOrColumn(*records);
            engine::GeometryPtr g = records->GetGeometry();
            if (!g)
                continue;
            // The geometry is shifted by the same dx and dy that went into the PointMove above. If
            // the two differed, label placements would part from their objects.
            g->Offset(dx, dy);
            // A refused write, a label's placement included, takes the whole move back.
            if (!records->Edit() || !records->SetGeometry(*g) ||
                !follow.MovePlacement(*records, move) || !records->Update())
                return project::RefuseEdit(step);
        }
        step.End();
    }
    RunAction(ACT_TOOL_SELECT);
    map->Refresh();
    editor_.services().Project().UpdateSelectionActions(true);
    editor_.services().Rooms().ShowObjectInfo(false, false);
    // Asked after the step has ended and once for the whole selection, however many walls or
    // columns were moved.
    if (walls)
        editor_.services().Walls().WallUpdateMessage();
}

void ConstructionTools::ACT_GEOBUILD_CLONEExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0) {
        Refuse(U("Нет выделения."));
        return;
    }
    editor_.services().Project().ArmTool(kToolClone);
    common::ShowBalloonHint(U("Информация"), U("Укажите в какую сторону выполнять клонирование."),
                            1, map);
}

// The tracked segment gives the direction of the row and the proposed spacing. The dialog can
// change the spacing and the number of copies, but the direction stays as drawn.
void ConstructionTools::CloneObjects(const engine::Geometry& tracked)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    map->TrackingLayer().Clear();
    map->TrackingLayer().Refresh();
    engine::Selection& selection = map->Selection();
    const engine::DatasetPtr dataset = selection.Dataset();
    engine::RecordsetPtr records = selection.ToRecordset(false);
    engine::Point p1;
    engine::Point p2;
    if (!FirstSegment(tracked, p1, p2) || !records || records->RecordCount() == 0 || !dataset)
        return;
    // Two equal points have no direction, so the positions along the line could not be computed.
    if (p1 == p2) {
        Refuse(U("Совпадение опорных точек."));
        return;
    }
    project::MainState& s = editor_.State();
    CloneStep = common::Distance(p1.X, p1.Y, p2.X, p2.Y);
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(U("Клонирование объектов на заданном расстоянии"));
    // The proposal is shown with two decimals and read back from the text. A drawn distance of
    // 5.678 appears as 5.68, and accepting it unchanged clones at 5.68.
    dialog.AddField(common::fkEdit, U("На расстоянии, м"), QStringLiteral("B0"),
                    common::FormatFloat(QStringLiteral("0.00"), CloneStep), true, true, 100);
    dialog.SetInputFilter(QStringLiteral("B0"), 1);
    dialog.AddField(common::fkEdit, U("Количество, шт."), QStringLiteral("B1"),
                    QString::number(s.CloneCount), true, true, 100);
    dialog.SetInputFilter(QStringLiteral("B1"), 0);
    dialog.ArrangeFields();
    double step = 0;
    int count = 0;
    // The dialog comes back until both values are usable. Cancelling leaves at once, before a step
    // is opened or a record written.
    for (;;) {
        const int result = DialogRunner ? DialogRunner(dialog) : dialog.ShowModal();
        if (result != common::mrOk)
            return;
        // Text that cannot be read as a number becomes 0, which the test at the end of the loop
        // turns into another round of the dialog.
        step = common::TryStrToFloat(dialog.GetFieldText(QStringLiteral("B0"))).value_or(0);
        const std::optional<int> typed =
            common::TryStrToInt(dialog.GetFieldText(QStringLiteral("B1")));
        // A count beyond the bound (or too long to read) is refused and asked again.
        if (!typed || *typed > kMaxCloneCount || *typed < 0) {
            common::ShowWarning(U("Количество копий должно быть от 1 до ") +
                                QString::number(kMaxCloneCount) + QLatin1Char('.'));
            continue;
        }
        count = *typed;
        CloneStep = step;
        // Kept in the main state so that the next clone proposes the same number of copies.
        s.CloneCount = count;
        // A spacing of 0 would lay the copies exactly on their originals, so it does not leave the
        // loop.
        if (step != 0 && count != 0)
            break;
    }

    engine::RecordsetPtr added = dataset->Query(QStringLiteral("-1>0"));
    if (!added)
        return;
    // The threshold counts records, not passes: 10 copies of 50 objects make 500 and run without a
    // progress bar, while 10 copies of 51 make 510 and show one. The bar itself advances once per
    // pass.
    const int total = count * records->RecordCount();
    const bool progress = total > 500;
    if (progress)
        editor_.ShowProgress(count, U("Клонирование объектов"));
    bool walls = false;
    {
        // The step lives in a block of its own, so it is finished or rolled back before the map is
        // refreshed below.
        project::UndoStep undo(editor_, engine::kStepPlain);
        for (int k = 1; k <= count; ++k) {
            engine::Point q;
            // Each position is measured from the first point and not from the previous copy, so
            // rounding does not add up along the row. With p1 (0, 0), p2 (3, 4), a spacing of 10
            // and k = 2, q is (12, 16), which is also the offset of the second copy.
            common::PointAlongLine(2, q.X, q.Y, p1.X, p1.Y, p2.X, p2.Y, p1.X, p1.Y, k * step);
            const double dx = q.X - p1.X;
            const double dy = q.Y - p1.Y;
            // Refused or stopped: the step rolls back whole, nothing is half cloned.
            if (const QString why = AddOffsetCopies(*records, *added, dx, dy, walls);
                !why.isEmpty()) {
                // The progress display is closed first so that it does not stay up behind the
                // error message.
                if (progress)
                    editor_.HideProgress();
                return RefuseCopies(undo, why);
            }
            // False means the user stopped the run. Leaving without ending the step is what takes
            // back the copies made so far.
            if (progress && !editor_.StepProgress()) {
                editor_.HideProgress();
                return;
            }
        }
        if (progress)
            editor_.HideProgress();
        // The selection was not cleared here, unlike in the copying move, so the originals stay
        // selected together with their clones.
        EndAddStep(undo, *added, false);
    }
    map->Refresh();
    if (walls)
        editor_.services().Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// Rotations and the line split

bool ConstructionTools::RotateSelection(const engine::Point& centre, double angle,
                                        bool& wallsTouched)
{
    engine::MapControl* map = Map();
    engine::RecordsetPtr records = map ? map->Selection().ToRecordset(false) : nullptr;
    if (!records)
        return false;
    // The label placements follow this transformation and the geometries are turned by Rotate
    // below. Both must use the same centre and angle, or labels would drift away from their
    // objects.
    const project::PointMove move = project::MoveBy(engine::Affine::Rotation(centre, angle));
    const project::LabelRowsFollow follow = FollowingOneMove(*records, move);
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *records,
                           engine::kStepPlain);
    for (int k = 1; k <= records->RecordCount(); ++k) {
        records->MoveTo(k);
        wallsTouched = wallsTouched || IsWallOrColumn(*records);
        engine::GeometryPtr g = records->GetGeometry();
        if (!g)
            continue;
        // An axis-parallel rectangle cannot stay one after turning.
        if (g->GeometryType() == engine::kGeoRect) {
            std::unique_ptr<engine::GeoRegion> region = g->ConvertToRegion();
            // The style pointer belongs to the rectangle, so the style is copied before the region
            // replaces g and the rectangle is destroyed.
            if (const engine::Style* style = g->GetStyle())
                region->SetStyle(*style);
            g = std::move(region);
        }
        g->Rotate(centre, angle);
        // The calls are chained, so the first failure stops the record before Update and the whole
        // rotation is refused, including records already turned.
        if (!records->Edit() || !records->SetGeometry(*g) ||
            !follow.MovePlacement(*records, move) || !records->Update()) {
            project::RefuseEdit(step);
            return false;
        }
    }
    return step.End();
}

void ConstructionTools::ACT_GEOBUILD_ROTATE_TOLINEExecute()
{
    // Arming does not look at the selection. RotateToHorizontal checks it when the line is
    // finished, so the user can still change the selection in between.
    editor_.services().Project().ArmTool(kToolRotateToLine);
    SetChecked(editor_, ACT_GEOBUILD_ROTATE_TOLINE);
}

// Turns the selection so that the drawn direction becomes horizontal. A line drawn at 45 degrees
// turns the objects back by 45 degrees about the centre of their common bounds.
void ConstructionTools::RotateToHorizontal(const engine::Geometry& tracked)
{
    bool empty = false;
    if (!SelectionOnFloor(empty)) {
        Refuse(empty ? U("Нет выделенных объектов.")
                     : U("К этим выделенным объектам функция неприменима."));
        return;
    }
    engine::Point a;
    engine::Point b;
    if (!FirstSegment(tracked, a, b))
        return;
    const double alpha = SegmentDirection(a, b);
    // The direction is already horizontal. No step is opened, and the tool stays armed for another
    // line.
    if (alpha == 0)
        return;
    // Map() can be used without a null test here because SelectionOnFloor returned true, which it
    // does only with a map present.
    engine::RecordsetPtr records = Map()->Selection().ToRecordset(false);
    // Starts as an empty rectangle and grows by the bounds of each geometry. It stays empty when
    // no record has one, and then there is no centre to turn about.
    engine::Rect bounds = engine::Rect::Empty();
    for (int k = 1; records && k <= records->RecordCount(); ++k) {
        records->MoveTo(k);
        if (const engine::GeometryPtr g = records->GetGeometry())
            bounds.Unite(g->Bounds());
    }
    if (bounds.IsEmpty())
        return;
    bool walls = false;
    RotateSelection(bounds.CenterPoint(), -alpha, walls);
    RunAction(ACT_TOOL_SELECT);
    RefreshMap();
    if (walls)
        editor_.services().Walls().WallUpdateMessage();
}

void ConstructionTools::ACT_GEOBUILD_ROTATE_BY3PTExecute()
{
    // The selection is checked before arming, so the user does not pick three points for objects
    // that cannot be turned.
    bool empty = false;
    if (!SelectionOnFloor(empty)) {
        Refuse(empty ? U("Нет выделения.") : U("К этим выделенным объектам функция неприменима."));
        RestoreToolTick();
        return;
    }
    editor_.services().Project().ArmTool(kToolRotateBy3Points);
    SetChecked(editor_, ACT_GEOBUILD_ROTATE_BY3PT);
    common::ShowBalloonHint(U("Информация"), U("Укажите точки: центр поворота, откуда и куда."), 1,
                            Map());
}

// Called once per click. The picked points in the main state carry the progress from one click to
// the next: the centre, then the point to turn from, then the point to turn to.
void ConstructionTools::RotateBy3Points(const engine::Geometry& tracked)
{
    project::MainState& s = editor_.State();
    if (s.ToolMode != kToolRotateBy3Points || tracked.GeometryType() != engine::kGeoPoint)
        return;
    const engine::Point click = tracked.InnerPoint();
    engine::Point* points[] = {&s.PickedPoint1, &s.PickedPoint2, &s.PickedPoint3};
    int step = 0;
    // The first unset slot tells which click this is. After two clicks the first two slots are
    // filled, so the loop stops at i = 2 and step becomes 3.
    for (int i = 0; i < 3; ++i) {
        if (project::IsUnset(*points[i])) {
            step = i + 1;
            break;
        }
    }
    // All three slots are already filled, so the click is ignored instead of overwriting a point.
    if (step == 0)
        return;
    *points[step - 1] = click;
    DrawConstructionMarkers(step);
    if (step < 3)
        return;
    // The result holds either an angle or the text of the refusal, so the angle is tested before
    // it is used.
    const RotationAngle angle = RotationBy3Points(s.PickedPoint1, s.PickedPoint2, s.PickedPoint3);
    if (!angle.angle) {
        Refuse(angle.refusal);
        // The next click picks a new centre.
        s.PickedPoint1 = s.PickedPoint2 = s.PickedPoint3 = project::UnsetPoint();
        editor_.services().Project().StartTimerTrackerClear();
        return;
    }
    bool walls = false;
    RotateSelection(s.PickedPoint1, *angle.angle, walls);
    editor_.services().Project().StartTimerTrackerClear();
    RunAction(ACT_TOOL_SELECT);
    RefreshMap();
    if (walls)
        editor_.services().Walls().WallUpdateMessage();
}

void ConstructionTools::ACT_ANALYSE_SPLIT_LINEExecute()
{
    engine::MapControl* map = Map();
    const auto uncheck = [this] { RestoreToolTick(); };
    // Zero and several selected objects are refused alike, because the split works on exactly one
    // record.
    if (!map || map->Selection().Count() != 1) {
        Refuse(U("Нет выделения."));
        uncheck();
        return;
    }
    bool empty = false;
    // With exactly one object selected the empty flag cannot be set, so a failure here means the
    // object is from another dataset.
    if (!SelectionOnFloor(empty)) {
        Refuse(U("К этим выделенным объектам функция неприменима."));
        uncheck();
        return;
    }
    engine::RecordsetPtr records = map->Selection().ToRecordset(false);
    const engine::GeometryPtr g = records ? records->GetGeometry() : nullptr;
    // A record without geometry gets type 0. That is not in the table below, so it ends in the
    // message that there are no suitable objects.
    const int type = g ? g->GeometryType() : 0;
    if (type != engine::kGeoLine) {
        // Objects of these geometry types get the advice to convert them to a line first; other
        // unsuitable types are told that nothing fits. The table affects the wording of the
        // refusal and nothing else.
        static constexpr int kShapes[] = {5, 11, 12, 13, 15, 19, 20, 23, 24, 25, 27, 28};
        const bool shape =
            std::find(std::begin(kShapes), std::end(kShapes), type) != std::end(kShapes);
        Refuse(shape ? U("Сначала преобразуйте объект в линейный.")
                     : U("Нет подходящих объектов."));
        uncheck();
        return;
    }
    editor_.services().Project().ArmTool(kToolSplitLine);
    SetChecked(editor_, ACT_ANALYSE_SPLIT_LINE);
}

// Cuts the selected line at the vertex found for the click and replaces it by the pieces. The
// selection is read again here because it may have changed since the tool was armed.
void ConstructionTools::SplitLineAtNode(const engine::Geometry& tracked)
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    const engine::DatasetPtr dataset = selection.Dataset();
    engine::RecordsetPtr records = selection.ToRecordset(false);
    const engine::GeometryPtr g = records ? records->GetGeometry() : nullptr;
    if (!dataset || !g || g->GeometryType() != engine::kGeoLine) {
        RunAction(ACT_TOOL_SELECT);
        map->Refresh();
        return;
    }
    // This reference points into g, which has to stay alive to the end of the loop because the
    // pieces take their style from it.
    const auto& line = static_cast<const engine::GeoLine&>(*g);
    const LineSplit split = SplitLineAtVertex(line, tracked.InnerPoint());
    if (!split.Ok()) {
        Refuse(split.refusal);
        RunAction(ACT_TOOL_SELECT);
        map->Refresh();
        return;
    }
    engine::RecordsetPtr added = dataset->Query(QStringLiteral("-1>0"));
    if (!added)
        return;
    qint64 lastId = 0;
    {
        // The pieces and the deletion of the line are one compound edit: a line that cannot be
        // deleted takes the pieces back.
        project::UndoStep step(editor_, engine::kStepCompound);
        for (const engine::Points& piece : split.pieces) {
            engine::GeoLine part(piece);
            // A line built from bare points carries no style of the original, so it is set
            // explicitly on each piece.
            if (const engine::Style* style = line.GetStyle())
                part.SetStyle(*style);
            // Returning from inside this block leaves the step without its End, so the pieces
            // already added are rolled back.
            if (!added->AddNew(part, true))
                return;
            if (!editor_.services().Labels().CopyRecordFields(*records, *added, true)) {
                Refuse(project::NoFreeObjectIdText());
                return;
            }
            if (!added->Update())
                return;
            // Overwritten by each piece, so after the loop it holds the last one, which becomes
            // the new selection.
            lastId = added->GetID();
        }
        records->MoveFirst();
        // The order is fixed: the added pieces are recorded first, then the line is recorded as
        // deleted while it still exists, and only then is it deleted. The chain stops at the first
        // failure, so End is not reached with half of the edit done.
        if (!step.Record(engine::kBatchAdded, *added) ||
            !step.BeginSecondHalf(project::UndoStep::Records::Deleted, *records,
                                  engine::kStepCompound) ||
            !records->Delete() || !step.End())
            return;
    }
    RunAction(ACT_TOOL_SELECT);
    selection.Clear();
    // The selection must know its dataset before a record can be added to it by id.
    selection.SetDataset(dataset);
    selection.Add(lastId);
    map->Refresh();
    RefreshPanels();
}

// ---------------------------------------------------------------------------------------------
// The geometry window

void ConstructionTools::ACT_GEO_EDITExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() != 1)
        return;
    engine::RecordsetPtr records = map->Selection().ToRecordset(false);
    if (!records || records->RecordCount() == 0)
        return;
    // Labels are kept out of the geometry window; a label's position also has placement data,
    // which the move and rotation commands update together with the geometry.
    if (FieldText(*records, "type_") == QLatin1String("label")) {
        Refuse(U("Функция для метки не применима."));
        return;
    }
    const engine::GeometryPtr g = records->GetGeometry();
    if (!g)
        return;
    TFormGeometryInfo window(map, editor_.State().CircleRoundPrecision, editor_.MainWindow());
    // The pointer is a QPointer to a window on the stack. It turns null by itself when the window
    // is destroyed at the end of the method.
    geometryInfoWindow_ = &window;
    window.LoadGeometry(*g, true);
    if (RunDialog(window) != QDialog::Accepted || !window.Geometry())
        return;
    // Opened after the dialog has closed, so no edit step stays open while the user is typing
    // coordinates.
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *records,
                           engine::kStepPlain);
    if (!records->Edit() || !records->SetGeometry(*window.Geometry()) || !records->Update()) {
        common::ShowError(QString(), engine::EngineError().Description());
        return;
    }
    step.End();
    if (IsWallOrColumn(*records))
        editor_.services().Walls().WallUpdateMessage();
    editor_.services().Styles().ShowPropertyPanel(false, false);
    map->Refresh();
}

void ConstructionTools::LoadGeometry(const engine::Geometry& geometry, bool editable)
{
    // The window on its own stores nothing: the history map's objects are only shown.
    TFormGeometryInfo window(Map(), editor_.State().CircleRoundPrecision, editor_.MainWindow());
    geometryInfoWindow_ = &window;
    window.LoadGeometry(geometry, editable);
    RunDialog(window);
}

// ---------------------------------------------------------------------------------------------
// Build by coordinates

TFormGeoBuildManual* ConstructionTools::ManualForm() const
{
    // Null until the first build by coordinates, and null again if the main window has deleted the
    // form.
    return manualForm_.data();
}

void ConstructionTools::ACT_GEOBUILD_MANUALExecute()
{
    engine::Workspace* ws = editor_.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return;
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    const engine::DataSourcePtr kvz = Project();
    if (!objects || !kvz)
        return;
    // The form is created on first use and kept for later runs. The main window owns it, so it is
    // not deleted here.
    if (!manualForm_)
        manualForm_ = new TFormGeoBuildManual(editor_.MainWindow());
    if (RunDialog(*manualForm_) != QDialog::Accepted)
        return;
    const engine::Points points = manualForm_->RowPoints();
    const styles::StyleSet& styles = editor_.State().StyleSet;
    std::vector<std::unique_ptr<engine::Geometry>> shapes;
    // The chosen action decides how the rows become records: with four rows, index 0 makes four
    // separate points, index 1 one line through them, and any other index one region.
    switch (manualForm_->ComboBoxAction->currentIndex()) {
    case 0:
        for (const engine::Point& p : points.Data()) {
            auto point = std::make_unique<engine::GeoPoint>(p);
            point->SetStyle(styles.StyleDefSymbol);
            shapes.push_back(std::move(point));
        }
        break;
    case 1: {
        auto line = std::make_unique<engine::GeoLine>(points);
        line->SetStyle(styles.StyleDefLine);
        shapes.push_back(std::move(line));
        break;
    }
    default: {
        auto region = std::make_unique<engine::GeoRegion>(points);
        region->SetStyle(styles.StyleDefRegion);
        shapes.push_back(std::move(region));
        break;
    }
    }
    engine::RecordsetPtr added = objects->Query(QStringLiteral("-1>0"));
    if (!added)
        return;
    {
        project::UndoStep step(editor_, engine::kStepPlain);
        // Every shape gets an object id of its own. A refusal halfway leaves the step without its
        // End, so the shapes already written go back too.
        for (const auto& shape : shapes) {
            const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
            if (id.isEmpty())
                return;
            if (!added->AddNew(*shape, false) || !added->SetFieldValue(QStringLiteral("id_"), id) ||
                !added->Update()) {
                common::ShowError(QString(), engine::EngineError().Description());
                return;
            }
        }
        EndAddStep(step, *added, false);
    }
    RefreshMap();
}

// ---------------------------------------------------------------------------------------------
// Pickets

engine::GeoText ConstructionTools::PicketNameText(double x, double y, const QString& name) const
{
    // Builds the text at the picket's coordinates but stores nothing. The import and the rename
    // add it to the cosmetic dataset and write the point's id into type_, which links the two.
    engine::GeoText text;
    engine::TextStyle style;
    style.FontName = QStringLiteral("GOST type A");
    style.Color = 0;
    style.FixedSize = true;
    // The text size rule of the annotations gives 16 pt as 56 fixed-height units.
    const int fixed = editor_.services().Labels().TextSizeToFixedHeight(16);
    // Falls back to 56 when the rule gives no positive height, so the name does not get a zero or
    // negative size.
    style.FixedFontSize = fixed > 0 ? fixed : 56;
    style.Align = 2;
    style.Transparent = true;
    text.SetTextStyle(style);
    engine::TextPart part;
    part.X = x;
    part.Y = y;
    part.Text = name;
    text.AddPart(part);
    return text;
}

void ConstructionTools::ACT_GEOBUILD_POINT_FROM_FILE_NXYExecute()
{
    QString path;
    int filter = kFilterNameXY;
    if (!ChooseFile(false, path, filter))
        return;
    // Without both floor datasets the command ends quietly before reading the file: the points go
    // into one and their names into the other.
    if (!FloorDataset(QStringLiteral("object")) || !FloorDataset(QStringLiteral("cosmetic")))
        return;
    if (!ImportPicketFile(path, filter))
        return;
    if (common::AskConfirm(U("Если вы не увидели объектов на карте,\rхотите выполнить операцию "
                             "отображения всех объектов?"),
                           common::mbYes | common::mbNo) == common::mrYes)
        editor_.services().Project().ZoomToFloorExtent();
}

bool ConstructionTools::ImportPicketFile(const QString& path, int filter)
{
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    const engine::DatasetPtr cosmetic = FloorDataset(QStringLiteral("cosmetic"));
    const engine::DataSourcePtr kvz = Project();
    if (!objects || !cosmetic || !kvz)
        return false;
    QStringList lines;
    QString error;
    if (!ReadPointFileLines(path, lines, error)) {
        common::ShowMessage(error);
        return false;
    }
    // The whole text is parsed before the step opens. Lines that cannot be read do not stop the
    // import; they are collected and reported after the good points are stored.
    const NxyReadResult read = ParseNxyLines(lines, filter);
    engine::RecordsetPtr added = objects->Query(QStringLiteral("-1>0"));
    engine::RecordsetPtr names = cosmetic->Query(QStringLiteral("-1>0"));
    if (!added || !names)
        return false;
    {
        // Pickets and their names are one step: a failed write leaves nothing half imported.
        project::UndoStep step(editor_, engine::kStepPlain);
        engine::GeoPoint point;
        point.SetStyle(editor_.State().StyleSet.StylePiket);
        for (const NxyPoint& p : read.points) {
            point.X = p.x;
            point.Y = p.y;
            const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
            if (id.isEmpty())
                return false;
            // The name goes into topid, where the export and the rename look for it, and the id
            // into id_. The && chain skips Update when a field could not be set.
            bool ok = added->AddNew(point, false) &&
                      added->SetFieldValue(QStringLiteral("topid"), p.name) &&
                      added->SetFieldValue(QStringLiteral("id_"), id) && added->Update();
            // A picket without a name gets no text. For a named one, the point's id is written
            // into type_ of the text, by which the rename finds it again.
            if (ok && !p.name.isEmpty()) {
                ok = names->AddNew(PicketNameText(p.x, p.y, p.name), false) &&
                     names->SetFieldValue(QStringLiteral("type_"), id) && names->Update();
            }
            if (!ok) {
                common::ShowError(QString(), U("Пикеты не импортированы: ") +
                                                 engine::EngineError().Description());
                return false;
            }
        }
        EndAddStep(step, *added, false);
    }
    RefreshMap();
    if (!read.badLines.empty())
        common::ShowWarning(filter == kFilterAll
                                ? U("Не выбран формат файла (Х, У или Имя, Х, У): строки не "
                                    "прочитаны.")
                                : BadLinesText(read.badLines));
    return true;
}

void ConstructionTools::ACT_GEOBUILD_POINT_TO_FILE_NXYExecute()
{
    if (common::AskConfirm(U("Сохранены будут только точки, проимпортированные как пикеты. "
                             "Продолжить?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    QString path;
    int filter = kFilterNameXY;
    if (!ChooseFile(true, path, filter))
        return;
    ExportPicketFile(path, filter);
}

bool ConstructionTools::ExportPicketFile(const QString& path, int filter)
{
    // Asked before anything is read or written, because the chosen path may name a file that must
    // not be overwritten.
    if (!project::MayExportOver(editor_, path, {path}))
        return false;
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    engine::RecordsetPtr all = objects ? objects->Query(QString()) : nullptr;
    if (!all || all->RecordCount() == 0)
        return false;
    QStringList lines;
    for (int k = 1; k <= all->RecordCount(); ++k) {
        all->MoveTo(k);
        const engine::GeometryPtr g = all->GetGeometry();
        // A record counts as a picket when it is a point with a non-empty topid. Unnamed points
        // are left out even when the layout has no names.
        const QString name = FieldText(*all, "topid");
        if (!g || g->GeometryType() != engine::kGeoPoint || name.isEmpty())
            continue;
        const engine::Point p = g->InnerPoint();
        // Any filter other than kFilterXY writes the layout with names, so an unexpected value
        // still gives a readable file.
        lines << FormatNxyLine({name, p.X, p.Y}, filter == kFilterXY ? kFilterXY : kFilterNameXY);
    }
    // With no pickets found, the method leaves before WritePointFile, so an existing file is not
    // replaced by an empty one.
    if (lines.isEmpty()) {
        common::ShowMessage(U("Пикеты не найдены."));
        return false;
    }
    QString error;
    if (!WritePointFile(path, lines, error)) {
        common::ShowMessage(error);
        return false;
    }
    return true;
}

// Renames one picket in two places: the topid of the point and its text in the cosmetic dataset.
// The text is not edited but removed and made anew at the point's coordinates.
void ConstructionTools::ACT_GEOBUILD_POINT_RENAMEExecute()
{
    engine::MapControl* map = Map();
    engine::RecordsetPtr records =
        map && map->Selection().Count() == 1 ? map->Selection().ToRecordset(false) : nullptr;
    const engine::GeometryPtr g = records ? records->GetGeometry() : nullptr;
    if (!g || g->GeometryType() != engine::kGeoPoint) {
        Refuse(U("Функция применима для 1 точки."));
        return;
    }
    const QString name = FieldText(*records, "topid");
    QString id = FieldText(*records, "id_");
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(U("Изменить имя пикета"));
    dialog.AddField(common::fkEdit, U("Имя пикета"), QStringLiteral("B0"), name, true, true, 200);
    dialog.ArrangeFields();
    const int result = DialogRunner ? DialogRunner(dialog) : dialog.ShowModal();
    // The dialog comes before any write, so cancelling leaves the point and its text as they were.
    if (result != common::mrOk)
        return;
    const QString newName = dialog.GetFieldText(QStringLiteral("B0"));
    const engine::DatasetPtr cosmetic = FloorDataset(QStringLiteral("cosmetic"));
    const engine::DataSourcePtr kvz = Project();
    // The name text is found by the point's id: a point without one gets it first.
    if (id.isEmpty() && kvz) {
        id = project::NewObjectIdOrRefuse(editor_, *kvz);
        if (id.isEmpty())
            return;
    }
    if (!id.isEmpty() && cosmetic) {
        // The old text is removed before the new one is added, otherwise both names would stand at
        // the same point.
        engine::RecordsetPtr old =
            cosmetic->Query(engine::FieldEquals(QStringLiteral("type_"), id), false);
        if (old && old->RecordCount() > 0)
            old->DeleteRecords();
    }
    if (records->Edit()) {
        records->SetFieldValue(QStringLiteral("topid"), newName);
        // Written together with the name because the id may have been created just above; the new
        // text refers to the point by it.
        records->SetFieldValue(QStringLiteral("id_"), id);
        records->Update();
    }
    // An empty new name adds no text. Since the old one has been deleted, clearing the name also
    // clears it from the map.
    if (!newName.isEmpty() && cosmetic) {
        const engine::Point p = g->InnerPoint();
        engine::RecordsetPtr names = cosmetic->Query(QStringLiteral("-1>0"));
        if (names && names->AddNew(PicketNameText(p.X, p.Y, newName), false)) {
            names->SetFieldValue(QStringLiteral("type_"), id);
            names->Update();
        }
    }
    RefreshMap();
}

} // namespace drawing
