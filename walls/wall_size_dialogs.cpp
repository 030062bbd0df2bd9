// The sizes of one selected object typed in a dialog: rectangles and parallelograms in place,
// openings and walls rebuilt through their builders.

#include "walls/wall_size_dialogs.h"

#include "common/engine_points.h"
#include "common/form_dialog.h"
#include "common/geometry_kernel.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometrist.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "styles/program_codes.h"
#include "walls/wall_building.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_records.h"
#include "walls/wall_tools.h"

#include <cmath>

namespace walls {
namespace {

// The dialog shows sizes rounded to five decimals, ties going to the even digit. The stored
// geometry keeps its full precision unless a size is really changed.
double Round5(double x)
{
    return common::RoundHalfEven(x, 5);
}

double Dist(const engine::Point& a, const engine::Point& b)
{
    return common::Distance(a.X, a.Y, b.X, b.Y);
}

// A point at distance d from the first point towards the second. When no such point can be
// computed the result falls back to the first point, so callers get a collapsed side and no error.
engine::Point Toward(const engine::Point& from, const engine::Point& to, double d)
{
    return engine::Geometrist::PointAtDistance(from, to, d).value_or(from);
}

// Number text of a dialog field; null for text that is no number ("-", ".", empty).
std::optional<double> FieldNumber(common::TFormDialog& dialog, const char* name)
{
    return common::TryStrToFloat(dialog.GetFieldText(QString::fromLatin1(name)).trimmed());
}

void AddSizeField(common::TFormDialog& dialog, const QString& caption, const char* name,
                  const QString& text)
{
    dialog.AddField(common::fkEdit, caption, QString::fromLatin1(name), text, true, true, 200);
    dialog.SetInputFilter(QString::fromLatin1(name), 1);
}

} // namespace

// Indices are 1-based here, hence the + 1 on the start and the i - 1 on reading the array. With
// the lower left corner stored third, a counter-clockwise ring gives Index 3, 4, 1, 2 and any
// other orientation gives 3, 2, 1, 4.
std::optional<RingCorners> CounterClockwiseCorners(const engine::Points& ring)
{
    common::TDinArrayOfPoints array;
    common::ReadGeometryPoints(ring, array, true, true);
    if (array.size() != 4)
        return std::nullopt;
    const int o = common::PolygonOrientation(array, 4);
    const int start = common::LowerLeftMostIndex(array, 4) + 1;
    RingCorners result;
    int i = start;
    for (int k = 0; k < 4; ++k) {
        const common::TMapPoint& p = array.at(static_cast<std::size_t>(i - 1));
        result.Corners.Add({p.X, p.Y});
        result.Index[k] = i;
        i = o == common::kOrientationCounterClockwise ? common::NextIndex1(i, 4)
                                                      : common::PrevIndex1(i, 4);
    }
    return result;
}

// The order of the four moves matters: C3 is first slid along the old side C2-C3, while C2 is
// still in place, and only then along C4-C3. A 4 by 2 rectangle at the origin resized to 6 by 3
// gives C4 (0, 3), C3 (4, 3), C2 (6, 0) and at last C3 (6, 3). Moving C2 first would slant the
// line from C2 to C3 and with it the new side.
engine::Points ResizedParallelogram(const engine::Points& c, double width, double height)
{
    engine::Point c1 = c.Item(1);
    engine::Point c2 = c.Item(2);
    engine::Point c3 = c.Item(3);
    engine::Point c4 = c.Item(4);
    c4 = Toward(c1, c4, height);
    c3 = Toward(c2, c3, height);
    c2 = Toward(c1, c2, width);
    c3 = Toward(c4, c3, width);
    return {c1, c2, c3, c4};
}

// With A1 (0, 0), A2 (1, 0), A3 (1, 0.2), A4 (0, 0.2), a positive v gives (0, 0.1) whatever its
// size. For v = -90 both long sides are extended to 1 + 0.9 from their far ends, which gives
// (-0.9, 0) and (-0.9, 0.2) and the anchor (-0.9, 0.1). Null for fewer than four points or when a
// side gives no direction.
std::optional<engine::Point> OpeningRebuildAnchor(const engine::Points& a, double v)
{
    if (a.Count() < 4)
        return std::nullopt;
    engine::Point p1 = a.Item(1);
    engine::Point p4 = a.Item(4);
    if (v < 0) {
        const double shift = -v / 100;
        const auto q1 = engine::Geometrist::PointAtDistance(a.Item(2), a.Item(1),
                                                            Dist(a.Item(1), a.Item(2)) + shift);
        const auto q4 = engine::Geometrist::PointAtDistance(a.Item(3), a.Item(4),
                                                            Dist(a.Item(3), a.Item(4)) + shift);
        if (!q1 || !q4)
            return std::nullopt;
        p1 = *q1;
        p4 = *q4;
    }
    return engine::Point{(p1.X + p4.X) / 2, (p1.Y + p4.Y) / 2};
}

// Both signs give an axis running in the direction C1 to C2. For a negative n the start is
// measured from C2, over the whole old length and |n| more: with C1 (0, 0), C2 (4, 0) and n = -3
// it lies 7 from C2, at (-3, 0), and the axis ends at C1.
std::optional<engine::Points> WallRebuildAxis(const engine::Points& c, double n)
{
    const double l = Dist(c.Item(1), c.Item(2));
    if (n >= 0) {
        const auto end = engine::Geometrist::PointAtDistance(c.Item(1), c.Item(2), n);
        if (!end)
            return std::nullopt;
        return engine::Points{c.Item(1), *end};
    }
    const auto start = engine::Geometrist::PointAtDistance(c.Item(2), c.Item(1), -n + l);
    if (!start)
        return std::nullopt;
    return engine::Points{*start, c.Item(1)};
}

// Measures the selected shape, asks for two new sizes and writes the changed geometry back to the
// same record, so its id and fields stay. Doors, windows, empty openings and walls are handed on
// to ACT_WALL_GEOM_EDIT2Execute before anything is measured.
void WallEditTools::ACT_GEOBUILD_WHExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() != 1)
        return;
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs || rs->RecordCount() != 1)
        return;
    rs->MoveFirst();
    const QString type = rs->GetFieldValueText(QString::fromLatin1(kFieldType));
    for (const char* element : {kTypeDoor, kTypeWindow, kTypeEmpty, kTypeWall})
        if (type == QLatin1String(element)) {
            ACT_WALL_GEOM_EDIT2Execute();
            return;
        }
    engine::GeometryPtr g = rs->GetGeometry();
    if (!g)
        return;
    double w = 0;
    double h = 0;
    std::optional<RingCorners> corners;
    QString caption;
    if (g->GeometryType() == engine::kGeoRect) {
        const auto& rect = static_cast<const engine::GeoRect&>(*g);
        w = Round5(rect.Width());
        h = Round5(rect.Height());
        caption = QString::fromUtf8("Размер прямоугольника");
    } else if (g->GeometryType() == engine::kGeoRegion) {
        auto& region = static_cast<engine::GeoRegion&>(*g);
        // The corners are filled inside the condition, only once the shape has passed as a
        // parallelogram. They are kept for the resize after the dialog, which therefore works on
        // the same C1..C4 that were measured here.
        if (!common::IsParallelogramRegion(region) ||
            !(corners = CounterClockwiseCorners(region.GetPart(1)))) {
            Refuse(QString::fromUtf8("Конфигурация объекта не имеет однозначной ширины/высоты."));
            return;
        }
        h = Round5(Dist(corners->Corners.Item(1), corners->Corners.Item(4)));
        w = Round5(Dist(corners->Corners.Item(1), corners->Corners.Item(2)));
        caption = QString::fromUtf8("Размер параллелограмма");
    } else {
        Refuse(QString::fromUtf8("Функция для данного объекта не применима."));
        return;
    }

    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(caption);
    const QString wText = common::FloatToStr(w);
    const QString hText = common::FloatToStr(h);
    AddSizeField(dialog, QString::fromUtf8("Ширина, м"), "B0", wText);
    AddSizeField(dialog, QString::fromUtf8("Высота, м"), "B1", hText);
    dialog.ArrangeFields();
    double newW = 0;
    double newH = 0;
    // Leaves only on cancel, on unchanged text or on two positive numbers; text that is no number,
    // zero or a negative size brings the dialog up again.
    for (;;) {
        if (dialog.ShowModal() != common::mrOk)
            return;
        // Compared as text, not as numbers: an untouched dialog must not replace the exact sizes
        // by the rounded ones shown, nor add an undo step. If just one field is changed, the other
        // size is still taken from its rounded text.
        if (dialog.GetFieldText(QStringLiteral("B0")) == wText &&
            dialog.GetFieldText(QStringLiteral("B1")) == hText)
            return;
        const auto a = FieldNumber(dialog, "B0");
        const auto b = FieldNumber(dialog, "B1");
        if (a && b && *a > 0 && *b > 0) {
            newW = *a;
            newH = *b;
            break;
        }
    }

    if (g->GeometryType() == engine::kGeoRect) {
        auto& rect = static_cast<engine::GeoRect&>(*g);
        // The corner read here stays fixed and the opposite one goes to greater X and smaller Y:
        // from (10, 20) a size of 4 by 3 puts it at (14, 17).
        const double x = rect.Coord26();
        const double y = rect.Coord27();
        rect.SetCorner1({x, y});
        rect.SetCorner2({x + newW, y - newH});
    } else {
        auto& region = static_cast<engine::GeoRegion&>(*g);
        const engine::Points ring = ResizedParallelogram(corners->Corners, newW, newH);
        // Emptied first, because AddPart adds to the parts already there; the region ends up with
        // the one resized ring.
        region.Empty();
        region.AddPart(ring);
    }
    {
        // The step is opened before the record is edited and ended only after Update has
        // succeeded. The braces close its lifetime before the map is redrawn.
        project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, 0);
        if (!step.Ok())
            return;
        rs->MoveFirst();
        if (!rs->Edit() || !rs->SetGeometry(*g) || !rs->Update()) {
            rs->CancelUpdate();
            return;
        }
        step.End();
    }
    map->Refresh();
    editor_.services().Rooms().ShowObjectInfo(true, false);
}

// Replaces the selected opening or wall by a new one made by the ordinary building tools, since
// these take their settings from the shared state and not as arguments. Both branches follow the
// same order: ask for sizes, set the tool's settings from the record, build, put the settings
// back, and delete the old record only when the new one exists. The signs of the typed numbers
// choose the side or direction of the new object.
void WallEditTools::ACT_WALL_GEOM_EDIT2Execute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    if (selection.Count() != 1) {
        Refuse(QString::fromUtf8("Выделен должен быть 1 объект."));
        return;
    }
    if (!SelectionOnObjectLayer()) {
        Refuse(QString::fromUtf8("К этим выделенным объектам функция неприменима."));
        return;
    }
    // Held from the start, with the record's id below, because building and clearing change the
    // selection; the old object is later found again through this dataset by its id.
    const engine::DatasetPtr objects = selection.Dataset();
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    if (!rs || rs->RecordCount() != 1)
        return;
    rs->MoveFirst();
    const QString type = rs->GetFieldValueText(QString::fromLatin1(kFieldType));
    const bool isWall = type == QLatin1String(kTypeWall);
    const bool isDoor = type == QLatin1String(kTypeDoor);
    const bool isWindow = type == QLatin1String(kTypeWindow);
    const bool isEmpty = type == QLatin1String(kTypeEmpty);
    if (!isWall && !isDoor && !isWindow && !isEmpty) {
        Refuse(QString::fromUtf8("Объект не является дверью\\окном\\проемом\\стеной."));
        return;
    }
    const engine::GeometryPtr stored = rs->GetGeometry();
    if (!stored)
        return;
    std::unique_ptr<engine::Geometry> footprint;
    if (isWall) {
        if (stored->GeometryType() == engine::kGeoRegion)
            footprint = stored->Clone();
    } else {
        // An opening is measured by its footprint, which the wall service derives from the stored
        // geometry and the type, whereas a wall's own region serves as its footprint. A result
        // that is missing or is no region ends the command silently below.
        footprint = editor_.services().Walls().OpeningFootprint(*stored, type);
    }
    if (isWall && footprint) {
        engine::GeoRegion check = static_cast<const engine::GeoRegion&>(*footprint);
        if (!common::IsParallelogramRegion(check)) {
            Refuse(QString::fromUtf8("Функция доступна только для правильных стен."));
            return;
        }
    }
    if (!footprint || footprint->GeometryType() != engine::kGeoRegion || footprint->PartCount() < 1)
        return;
    const engine::Points b = static_cast<const engine::GeoRegion&>(*footprint).GetPart(1);
    if (b.Count() < 4)
        return;
    // The genitive form, as the word completes both the dialog caption and the label of the length
    // field.
    const QString noun = QString::fromUtf8(isDoor     ? "двери"
                                           : isWindow ? "окна"
                                           : isEmpty  ? "проема"
                                                      : "стены");
    project::MainState& s = editor_.State();
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(QString::fromUtf8("Размер ") + noun);
    const qint64 oldId = rs->GetID();

    if (!isWall) {
        // "cм": a Latin c before the Cyrillic м, as the program has always shown it.
        AddSizeField(dialog, QString::fromUtf8("Новая длина ") + noun + QString::fromUtf8(", cм"),
                     "B0", common::FloatToStrF(Dist(b.Item(1), b.Item(2)) * 100, 10, 2));
        dialog.ArrangeFields();
        double v = 0;
        for (;;) {
            if (dialog.ShowModal() != common::mrOk)
                return;
            const auto typed = FieldNumber(dialog, "B0");
            // A negative width is accepted: its sign only moves the anchor beyond A1, and the size
            // itself is taken as an absolute value.
            if (typed && *typed != 0) {
                v = *typed;
                break;
            }
        }
        const auto anchor = OpeningRebuildAnchor(b, v);
        if (!anchor)
            return;
        const ToolCode code = isDoor ? kToolDoor : isWindow ? kToolWindow : kToolEmpty;
        const project::ToolEntry* entry = editor_.Tools().Find(code);
        engine::EditHistory* history = map->EditHistory();
        // Position and record count are taken before the insertion, since the finish hook's
        // outcome is judged only by how these two have changed.
        const int before = history ? history->Position() : 0;
        const int beforeCount = objects->RecordCount();
        // The opening tool's settings for one insertion, put back afterwards.
        const int savedPosition = s.WallPosition;
        const int savedKind = isDoor     ? s.DoorKindIndex
                              : isWindow ? s.WindowKindIndex
                                         : s.OpeningKindIndex;
        const double savedWidth = isDoor ? s.DoorWidth : isWindow ? s.WindowWidth : s.OpeningWidth;
        const ToolCode savedMode = s.ToolMode;
        const QString name = rs->GetFieldValueText(QString::fromLatin1(kFieldObjName));
        // References into the shared tool state: writing kind or width changes the tool's own
        // setting, which is why the old values were copied out above.
        int& kind = isDoor ? s.DoorKindIndex : isWindow ? s.WindowKindIndex : s.OpeningKindIndex;
        double& width = isDoor ? s.DoorWidth : isWindow ? s.WindowWidth : s.OpeningWidth;
        const int named = isDoor     ? DoorKindIndexOf(name)
                          : isWindow ? WindowKindIndexOf(name)
                                     : OpeningKindIndexOf(name);
        // A name that matches no known kind leaves the kind the tool was last set to.
        if (named >= 0)
            kind = named;
        width = std::abs(v);
        s.WallPosition = 0;
        s.ToolMode = code;
        // Runs the tool's last stage directly, with the anchor in place of the user's point; the
        // tool then reads the kind, width, position and mode set above.
        if (entry && entry->hooks.finish)
            entry->hooks.finish(engine::GeoPoint(anchor->X, anchor->Y));
        // Restored before the outcome is checked, so that a refused insertion also leaves the
        // user's tool settings as they were.
        s.ToolMode = savedMode;
        s.WallPosition = savedPosition;
        kind = savedKind;
        width = savedWidth;

        // The old opening goes only when the new one was placed: an anchor outside every wall
        // places nothing, and the opening would be lost.
        history = map->EditHistory();
        // Both signs of success are required: from position 7 and 120 records, the history must
        // stand at exactly 8 and there must be at least 121 records.
        if (objects->RecordCount() <= beforeCount || !history ||
            history->Position() != before + 1) {
            Refuse(QString::fromUtf8("Проем не удалось вставить в стену."));
            return;
        }
        // Read before the selection is cleared: what the insertion left selected is selected again
        // after the deletion, without the old opening's id.
        const std::vector<qint64> placed = selection.IDs();
        selection.Clear();
        // The deletion joins the insertion's step, so that undo and redo take both at once.
        const engine::RecordsetPtr old = objects->Query(engine::QmIdEquals(oldId));
        if (old && old->RecordCount() == 1) {
            project::UndoStep join(editor_, project::UndoStep::Joining::LastStep,
                                   project::UndoStep::Records::Deleted, *old);
            if (join.Ok() && old->MoveFirst() && old->Delete())
                join.End();
        }
        selection.SetDataset(objects);
        for (qint64 id : placed)
            if (id != oldId)
                selection.Add(id);
        editor_.services().Rooms().ShowObjectInfo(true, false);
        editor_.services().Styles().ShowPropertyPanel(false, false);
        EndToSelectTool();
        map->Refresh();
        return;
    }

    // Wall.
    std::optional<RingCorners> rc = CounterClockwiseCorners(b);
    if (!rc)
        return;
    // For a ring stored counter-clockwise this makes C1-C2 one of the stored sides 1-2 or 3-4, as
    // length and thickness are told apart by the stored order and not by which is longer. If the
    // walk starts at point 4, C1 moves on to point 1; if it starts at 2, C1 moves on to 3. Starts
    // at 1 and 3 already fit, and other walks are left as they are.
    engine::Points c = rc->Corners;
    const int* idx = rc->Index;
    if (idx[0] == 4 && idx[1] == 1 && idx[2] == 2 && idx[3] == 3)
        c = engine::Points{b.Item(1), b.Item(2), b.Item(3), b.Item(4)};
    else if (idx[0] == 2 && idx[1] == 3 && idx[2] == 4 && idx[3] == 1)
        c = engine::Points{b.Item(3), b.Item(4), b.Item(1), b.Item(2)};
    const double l = Dist(c.Item(1), c.Item(2));
    // Thickness is shown in centimetres and length in metres, so only the thickness is scaled.
    const double t0 = Dist(c.Item(1), c.Item(4)) * 100;
    AddSizeField(dialog, QString::fromUtf8("Толщина, см"), "B0", common::FloatToStrF(t0, 10, 2));
    AddSizeField(dialog, QString::fromUtf8("Длина, м   "), "B1", common::FloatToStrF(l, 10, 2));
    dialog.ArrangeFields();
    double t = 0;
    double n = 0;
    for (;;) {
        if (dialog.ShowModal() != common::mrOk)
            return;
        const auto a = FieldNumber(dialog, "B0");
        const auto bn = FieldNumber(dialog, "B1");
        // Both signs pass and only zero is turned back. A negative length lays the wall out beyond
        // C1, and a negative thickness selects the other wall position.
        if (a && bn && *a != 0 && *bn != 0) {
            t = *a * 0.01;
            n = *bn;
            break;
        }
    }
    // Checked before any shared setting is touched, so this exit has nothing to restore.
    const auto axis = WallRebuildAxis(c, n);
    if (!axis || !Walls)
        return;

    // The wall tool's settings for one build, from the record, put back afterwards.
    const int savedKind = s.WallKindIndex;
    const int savedConventional = Walls->ConventionalWallMode;
    const int savedMaterial = s.WallMaterialIndex;
    const double savedThickness = s.WallThickness;
    const int savedPosition = s.WallPosition;
    const ToolCode savedMode = s.ToolMode;
    const QString name = rs->GetFieldValueText(QString::fromLatin1(kFieldObjName));
    // A conventional wall's mode is not stored as text but read back from its line style. A name
    // that fits none of the branches keeps the tool's current kind and mode.
    if (name == ConventionalWallKind()) {
        s.WallKindIndex = 0;
        Walls->ConventionalWallMode =
            stored->GetStyle() && stored->GetStyle()->LineStyle == styles::kConventionalWallLine
                ? 1
                : 2;
    } else if (name == QLatin1String("NULL") || name.isEmpty()) {
        // A wall without a kind (a converted object) stays a wall of its thickness and
        // material; only a conventional wall becomes a line.
        s.WallKindIndex = 0;
        Walls->ConventionalWallMode = 0;
    } else if (name == WallKindText(2) || name == WallKindText(1) || name == WallKindText(3)) {
        s.WallKindIndex = WallKindIndexOf(name);
        Walls->ConventionalWallMode = 0;
    }
    const QString material = rs->GetFieldValueText(QString::fromLatin1(kFieldField1));
    // No material gives index 0, and a known text gives its index from 1 to 11. A text that
    // matches none of them leaves the tool's current material.
    if (material.isEmpty() || material == QLatin1String("NULL"))
        s.WallMaterialIndex = 0;
    else
        for (int i = 1; i <= 11; ++i)
            if (material == WallMaterialText(i))
                s.WallMaterialIndex = i;
    // The sign becomes the position and the size goes back to centimetres: -25 typed gives t =
    // -0.25, position 1 and thickness 25.
    s.WallPosition = t >= 0 ? 0 : 1;
    s.WallThickness = std::abs(t) * 100;
    s.ToolMode = kToolWall;
    const engine::GeoLine axisLine(*axis);
    // The new wall and the deletion of the old are one compound edit: one undo takes both
    // back, and an old wall that cannot be deleted takes the new one back.
    project::UndoStep step(editor_, engine::kStepCompound);
    // The builder gets the open step, so its insertion is recorded there and not as a step of its
    // own. The settings go back right after the call, ahead of every exit below.
    const WallBuildResult built = Walls->BuildWalls(&axisLine, &step);
    s.WallKindIndex = savedKind;
    Walls->ConventionalWallMode = savedConventional;
    s.WallMaterialIndex = savedMaterial;
    s.WallThickness = savedThickness;
    s.WallPosition = savedPosition;
    s.ToolMode = savedMode;
    if (!built.Built())
        return;

    selection.Clear();
    const engine::RecordsetPtr old = objects->Query(engine::QmIdEquals(oldId));
    // The order of the conditions matters: the second half of the step must be given the old
    // record while it still exists, then the record is deleted, and End is reached only when both
    // halves are done.
    if (!old || old->RecordCount() != 1 ||
        !step.BeginSecondHalf(project::UndoStep::Records::Deleted, *old, engine::kStepCompound) ||
        !old->MoveFirst() || !old->Delete() || !step.End()) {
        step.Abort();
        // The map and the wall data are brought up to date after an abort too, because the new
        // wall had already been built.
        map->Refresh();
        AfterWallChange();
        return;
    }
    editor_.services().Rooms().HideObjectPanels();
    EndToSelectTool();
    map->Refresh();
    AfterWallChange();
}

} // namespace walls
