// Union, group and ungroup; flip, rotate and scale; the turn of a whole floor.

#include "annotation/geometry_operations.h"
#include "annotation/label_geometry.h"
#include "annotation/label_rules.h"
#include "annotation/operation_rules.h"
#include "annotation/operation_texts.h"
#include "common/form_dialog.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/editor.h"
#include "project/label_rows.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "styles/style_codec.h"

#include <QApplication>
#include <QCursor>

#include <cmath>
#include <optional>

namespace annotation {
namespace {

using ops::IsLabelRecord;
using ops::IsWallRecord;
using ops::kNotApplicable;
using ops::U;

// A rectangle turned or moved off its axes is stored as its four-corner region.
engine::GeometryPtr RectAsRegion(engine::GeometryPtr g)
{
    // Null and every type but a rectangle pass straight through, so a caller still has to test the
    // result for null.
    if (!g || g->GeometryType() != engine::kGeoRect)
        return g;
    std::unique_ptr<engine::GeoRegion> r = g->ConvertToRegion(4);
    engine::Style style;
    // The region takes over the source's style only when there was one; without it the region
    // keeps what the conversion gave it.
    styles::CopyStyle(g->GetStyle(), style);
    if (g->GetStyle())
        r->SetStyle(style);
    return r;
}

// A label's text row turned over by a reflection would read mirrored until its next rebuild:
// it moves as the point its lines are laid out from does and keeps its orientation, so that a
// rebuild lays it out where the reflection put it.
void ReflectLabelText(engine::Geometry& g, const QString& layout, const engine::Affine& reflection)
{
    // This inner point is the final anchor only for a geometry that is not a compound; a compound
    // gets its anchor from its layout below.
    engine::Point anchor = g.InnerPoint();
    if (g.GeometryType() == engine::kGeoCompound) {
        // The measuring is done on a copy, so g itself is only shifted at the end and never
        // turned.
        engine::GeoCompound upright = static_cast<const engine::GeoCompound&>(g);
        const bool turned = layout == QLatin1String("3");
        const engine::Point centre = upright.InnerPoint();
        // Layout "3" is a row standing on its side. The copy is laid flat about its inner point,
        // the anchor is found there, and the same point is then turned back by 90. An anchor found
        // 5 units from the centre along X therefore ends up 5 units from it along Y.
        if (turned)
            upright.Rotate(centre, -90);
        anchor = LabelLayoutAnchor(upright, layout);
        if (turned)
            anchor = engine::RotatedPoint(anchor, centre, 90);
    }
    // Only the anchor is reflected and the whole row follows by the same shift. With a mirror at x
    // = 10 an anchor at x = 4 goes to 16, so every point of the row moves by +12 and the text
    // stays readable.
    const engine::Point to = reflection.Apply(anchor);
    g.Offset(to.X - anchor.X, to.Y - anchor.Y);
}

bool IsLabelText(const engine::Recordset& rs)
{
    // Both conditions count: a label record whose field3 holds anything else is mirrored by the
    // flip like an ordinary shape.
    return IsLabelRecord(rs) &&
           rs.GetFieldValueText(QStringLiteral("field3")) == QLatin1String("text");
}

// A number typed with "." or ","; nothing for other text and for 0.
std::optional<double> NonZeroNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || v == 0.0 || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The records a new shape was made of go, and with them the labels left without an object.
void DeleteSources(project::Editor& editor, engine::Selection& sel, engine::Recordset& sources)
{
    // The order matters: the selection lets go of the records before they are deleted, and a label
    // counts as orphaned only once its object is gone. Both callers run this inside an open undo
    // step, after the new shape has been written.
    sel.Clear();
    sources.DeleteRecords();
    editor.services().Labels().RemoveOrphanLabels();
}

// Positions in a recordset count from 1. Records without geometry add nothing, so a set with none
// gives Rect::Empty(). The loop leaves the recordset on another record, and callers must move to
// the one they need afterwards.
engine::Rect SelectionExtent(engine::Recordset& rs)
{
    engine::Rect e = engine::Rect::Empty();
    for (int i = 1; i <= rs.RecordCount(); ++i)
        if (rs.MoveTo(i))
            if (const engine::GeometryPtr g = rs.GetGeometry())
                e.Unite(g->Bounds());
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Union, group, ungroup

void GeometryOperations::ACT_GEOBUILD_UNIONExecute()
{
    engine::MapControl* map = FloorSelectionMap(U("Нет выделения."), U(kNotApplicable));
    if (!map)
        return;
    // Every usable shape becomes a region, the regions are merged one by one, and the result
    // replaces the selected records in one undo step.
    engine::Selection& sel = map->Selection();
    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    // The default region style is only the starting value; the style of the record in first
    // position is copied over it.
    engine::Style style;
    styles::CopyStyle(editor_.State().StyleSet.StyleDefRegion, style);
    if (rs->MoveFirst())
        if (const engine::GeometryPtr first = rs->GetGeometry())
            styles::CopyStyle(first->GetStyle(), style);

    // Read once, so that all pieces of this union are converted with the same segment count.
    const int n = Segments();
    std::vector<engine::GeoRegion> pieces;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        if (IsLabelRecord(*rs))
            continue;
        const engine::GeometryPtr g = rs->GetGeometry();
        if (!g)
            continue;
        const int type = g->GeometryType();
        std::unique_ptr<engine::GeoRegion> r;
        // There are three ways to a region: a line converts directly, the four types listed next
        // go through a line first, and everything else is left to RegionOfGeometry. A new geometry
        // type falls into the last way unless it is added here.
        if (type == engine::kGeoLine)
            r = g->ConvertToRegion(n);
        else if (type == 24 || type == 25 || type == 27 || type == 28) {
            if (std::unique_ptr<engine::GeoLine> l = LineOfGeometry(*g, n))
                r = l->ConvertToRegion(n);
        } else
            r = RegionOfGeometry(*g, n);
        // Missing regions and regions without parts are both dropped, so the emptiness test below
        // can rely on each entry having at least one part.
        if (r && r->PartCount() > 0)
            pieces.push_back(*r);
    }
    // Nothing that has an area: the selection is kept rather than replaced by an empty shape.
    if (pieces.empty())
        return Refuse(U(kNotApplicable));
    // Merged from left to right: pieces A, B and C give (A + B) + C. A single piece skips the loop
    // and becomes the result as it is.
    engine::GeoRegion u = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i)
        u = u.Union(&pieces[i]);
    // Set after the last merge, because each Union assigns a new region to u.
    u.SetStyle(style);

    engine::DatasetPtr ds = sel.Dataset();
    {
        project::UndoStep step(editor_, engine::kStepPlain);
        if (!step.Ok())
            return;
        // The filter is false for every row, so the recordset starts empty and serves only to add
        // the new record.
        engine::RecordsetPtr add = ds->Query(QStringLiteral("-1>0"));
        if (!add || !add->AddNew(u, false) || !add->Update())
            return;
        // Reached only when the new region has been written; a failed write returns before any
        // source is deleted.
        DeleteSources(editor_, sel, *rs);
        step.End();
    }
    map->Refresh();
    RefreshPanels();
    editor_.services().Walls().WallUpdateMessage();
}

void GeometryOperations::ACT_GEOBUILD_GROUPExecute()
{
    engine::MapControl* map = FloorSelectionMap(U("Нет выделения."), U(kNotApplicable));
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    // The selected shapes become members of one compound, which takes its fields from the first
    // record that is not a label and then replaces the selection.
    engine::GeoCompound group;
    // Positions start at 1, so 0 stands for "no such record yet". It is set before the geometry is
    // read, so a record without geometry can still supply the fields.
    int firstPosition = 0;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i) || IsLabelRecord(*rs))
            continue;
        if (firstPosition == 0)
            firstPosition = i;
        engine::GeometryPtr g = rs->GetGeometry();
        if (!g)
            continue;
        // A selected group gives its members instead of itself: a group of two plus one single
        // shape makes a group of three. The members keep the look they already have.
        if (g->GeometryType() == engine::kGeoCompound) {
            const auto& inner = static_cast<const engine::GeoCompound&>(*g);
            for (int m = 1; m <= inner.PartCount(); ++m)
                if (const engine::Geometry* member = inner.Member(m))
                    group.AddGeometry(*member);
            continue;
        }
        // Done before the wall look is applied, so that the style lands on the geometry that is
        // really added.
        g = RectAsRegion(std::move(g));
        // A wall's look is found from its type_, obj_name and field1. The new record does not keep
        // these for each member, nor a type_ of "wall", so the look has to be written into the
        // member now. Without a thematic style the member's own one stays.
        if (IsWallRecord(*rs))
            if (const engine::Style* look = editor_.services().Walls().GetWallThematicStyle(
                    rs->GetFieldValueText(QStringLiteral("type_")),
                    rs->GetFieldValueText(QStringLiteral("obj_name")),
                    rs->GetFieldValueText(QStringLiteral("field1"))))
                g->SetStyle(*look);
        group.AddGeometry(*g);
    }
    // Labels alone would leave an empty group with nothing to take its fields from.
    if (firstPosition == 0 || group.PartCount() == 0)
        return Refuse(U(kNotApplicable));

    engine::DatasetPtr ds = sel.Dataset();
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!step.Ok())
        return;
    engine::RecordsetPtr add = ds->Query(QStringLiteral("-1>0"));
    if (!add || !add->AddNew(group, true))
        return;
    // The loop above left the recordset on another record, so it goes back to the one whose fields
    // the group inherits.
    rs->MoveTo(firstPosition);
    for (const QString& text : AttributeList(*rs)) {
        // Each entry reads name=value and is cut at the first "=", so a value may contain that
        // sign: "a=b=c" gives the name "a" and the value "b=c".
        const int eq = text.indexOf(QLatin1Char('='));
        const QString name = text.left(eq);
        const QString value = text.mid(eq + 1);
        // The group is a plain object even when its first record is a wall, column or label: these
        // type_ values would make other code treat it as one. Any other type_ is copied.
        if (name == QLatin1String("type_") &&
            (value == QLatin1String("wall") || value == QLatin1String("column") ||
             value == QLatin1String("label")))
            continue;
        add->SetFieldValue(name, value);
    }
    if (!add->Update())
        return;
    // The id exists once the record is written, and it is kept to select the group after the
    // sources are gone.
    const qint64 newId = add->GetID();
    DeleteSources(editor_, sel, *rs);
    step.End();
    // DeleteSources has emptied the selection, so the new group ends up as its only entry.
    sel.SetDataset(ds);
    sel.Add(newId);
    map->Refresh();
    RefreshPanels();
    editor_.services().Walls().WallUpdateMessage();
}

void GeometryOperations::ACT_GEOBUILD_UNGROUPExecute()
{
    engine::MapControl* map = FloorSelectionMap(U("Нет выделения."), U(kNotApplicable));
    if (!map)
        return;
    // Groups, lines of several parts and regions of several rings are split into records of their
    // own; other selected shapes stay in the dataset as they are.
    engine::Selection& sel = map->Selection();
    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs || !rs->MoveFirst())
        return;
    if (IsLabelRecord(*rs))
        return Refuse(U("Функция для метки не применима."));
    engine::DatasetPtr ds = sel.Dataset();
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!step.Ok())
        return;
    engine::RecordsetPtr add = ds->Query(QStringLiteral("-1>0"));
    if (!add)
        return;
    // Parts that could get no id of their own take the whole split back.
    bool noFreeId = false;
    // The fields come from the record rs stands on, so this must run while the loop is still on
    // the record being split. Once an id was refused, further calls do nothing and the loops
    // simply run out.
    const auto addRecord = [&](const engine::Geometry& g) {
        if (noFreeId || !add->AddNew(g, true))
            return;
        // A failed copy is taken to mean that no id was free. Only the pending row is cancelled
        // here; parts added earlier go with the Abort below.
        if (!CopyRecordFields(editor_, *rs, *add, true)) {
            noFreeId = true;
            add->CancelUpdate();
            return;
        }
        add->Update();
    };
    // Ids of the records really taken apart. Only these are deleted at the end, so a line with one
    // part is neither copied nor lost.
    std::vector<qint64> split;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        const engine::GeometryPtr g = rs->GetGeometry();
        if (!g)
            continue;
        engine::Style style;
        // Lines and regions built from bare points carry no style, so the source's one is handed
        // on to them. Members of a group are added with the style they have.
        styles::CopyStyle(g->GetStyle(), style);
        const int type = g->GeometryType();
        if (type == engine::kGeoCompound) {
            const auto& group = static_cast<const engine::GeoCompound&>(*g);
            for (int m = 1; m <= group.PartCount(); ++m)
                if (const engine::Geometry* member = group.Member(m))
                    addRecord(*member);
            split.push_back(rs->GetID());
        } else if (type == engine::kGeoLine && g->PartCount() >= 2) {
            for (const engine::Points& part : static_cast<const engine::GeoLine&>(*g).Parts()) {
                // One record for each part: a line of three parts gives three lines with the same
                // style.
                engine::GeoLine line(part);
                line.SetStyle(style);
                addRecord(line);
            }
            split.push_back(rs->GetID());
        } else if (type == engine::kGeoRegion && g->PartCount() >= 2) {
            // The ring is taken by value because a short one loses a point below. Each ring
            // becomes a separate shape, so one lying inside another turns into a region of its
            // own.
            for (engine::Points ring : static_cast<const engine::GeoRegion&>(*g).Parts()) {
                // Rings are stored closed: three stored points are a two-point stroke.
                if (ring.Count() <= 3) {
                    // Drops the first stored point, which the closing point repeats: A, B, A
                    // becomes B, A, a plain line of two points.
                    ring.RemoveAt(1, 1);
                    engine::GeoLine line(ring);
                    line.SetStyle(style);
                    addRecord(line);
                } else {
                    engine::GeoRegion region(ring);
                    region.SetStyle(style);
                    addRecord(region);
                }
            }
            split.push_back(rs->GetID());
        }
    }
    if (noFreeId) {
        // The step is taken back before the message is shown, so the selected records are still
        // there unsplit.
        step.Abort();
        return Refuse(project::NoFreeObjectIdText());
    }
    // Read before the sources are deleted; these are the ids selected at the end.
    std::vector<qint64> added = add->IDs();
    sel.Clear();
    // Without a split there are no terms, and the guard keeps an empty list from ever becoming the
    // filter of a delete.
    if (!split.empty()) {
        QStringList terms;
        for (qint64 id : split)
            terms << engine::QmIdEquals(id);
        if (engine::RecordsetPtr gone = ds->Query(engine::FilterOr(terms)))
            gone->DeleteRecords();
    }
    step.End();
    // The selection now holds the new parts only; records that were not split lose their place in
    // it.
    sel.SetDataset(ds);
    for (qint64 id : added)
        sel.Add(id);
    RefreshPanels();
    map->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Flip, rotate, scale

void GeometryOperations::ACT_GEOBUILD_FLIPExecute()
{
    engine::MapControl* map = FloorSelectionMap(U("Нет выделения."), U(kNotApplicable));
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    project::MainState& state = editor_.State();
    common::TFormDialog& d = editor_.FormDialog();
    // The dialog object is shared by the commands, so fields left by an earlier one are cleared
    // before new ones are added.
    d.ClearDialog();
    d.SetDialogCaption(U("Способ отражения"));
    d.AddField(common::fkCombo, U("Отразить"), QStringLiteral("B0"), QString(), true, true, 200);
    // The position in this list is the mode used by the switch in mirrorLine and the value kept in
    // FlipMode, so both must change together.
    d.AddComboItems(QStringLiteral("B0"),
                    {U("Горизонтально вниз"), U("Горизонтально вверх"), U("Вертикально вправо"),
                     U("Вертикально влево"), U("По центру влево"), U("По центру вверх")});
    d.SetComboIndex(QStringLiteral("B0"), state.FlipMode);
    d.AddField(common::fkCheck, U("Сделать копию"), QStringLiteral("B1"),
               flipMakeCopy_ ? QStringLiteral("1") : QStringLiteral("0"), false, true, 200);
    d.ArrangeFields();
    if (d.ShowModal() != common::mrOk)
        return;
    const int mode = d.GetFieldIndex(QStringLiteral("B0"));
    // With the index held to 0..5, the default branch of mirrorLine stands for mode 5 alone.
    if (mode < 0 || mode > 5)
        return;
    // Both choices are kept for the next call, and only after a confirmed dialog with a valid
    // mode.
    state.FlipMode = mode;
    flipMakeCopy_ = d.GetFieldChecked(QStringLiteral("B1"));

    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    const engine::Rect e = SelectionExtent(*rs);
    // Modes 0 to 3 mirror at an edge of the common extent, so the selection flips as one piece:
    // with an extent of 0..10 in X, mode 2 mirrors at x = 10 and takes a shape at 2..4 to 16..18.
    // The last two modes use each shape's own middle, so every shape stays in its place.
    const auto mirrorLine = [&](const engine::Geometry& g) -> engine::Points {
        switch (mode) {
        case 0:
            return {{e.Left, e.Bottom}, {e.Right, e.Bottom}};
        case 1:
            return {{e.Left, e.Top}, {e.Right, e.Top}};
        case 2:
            return {{e.Right, e.Top}, {e.Right, e.Bottom}};
        case 3:
            return {{e.Left, e.Top}, {e.Left, e.Bottom}};
        case 4: {
            const engine::Rect b = g.Bounds();
            const double x = (b.Left + b.Right) / 2;
            return {{x, b.Top}, {x, b.Bottom}};
        }
        default: {
            const engine::Rect b = g.Bounds();
            const double y = (b.Top + b.Bottom) / 2;
            return {{b.Left, y}, {b.Right, y}};
        }
        }
    };
    // Each record's own reflection, known before any is written, so that a selected label's
    // stored ends follow the row and its object. A point turned over in place stays.
    std::vector<engine::Affine> moves(static_cast<std::size_t>(rs->RecordCount()));
    project::LabelRowsFollow follow;
    // Positions count from 1 and the vector from 0, so record i owns entry i - 1.
    const auto moveOf = [&](int i) {
        return project::MoveBy(moves[static_cast<std::size_t>(i - 1)]);
    };
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        const engine::GeometryPtr g = rs->GetGeometry();
        if (!g)
            continue;
        const engine::Points line = mirrorLine(*g);
        if (!(line.Item(1) == line.Item(2)))
            moves[static_cast<std::size_t>(i - 1)] =
                engine::Affine::Reflection(line.Item(1), line.Item(2));
        // Every move has to be noted before the writing loop, which asks follow for the new label
        // placements.
        follow.NoteMove(*rs, moveOf(i));
    }
    engine::DatasetPtr ds = sel.Dataset();
    engine::DataSourcePtr kvz = Project();
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!step.Ok() || !kvz)
        return;
    // Set only for a copy; below, it decides between adding a record and editing the source.
    engine::RecordsetPtr add = flipMakeCopy_ ? ds->Query(QStringLiteral("-1>0")) : nullptr;
    // Records are not written in position order. Labels come last, so that the old and new id_ of
    // the copied objects are already noted when a label's copy is linked again.
    const std::vector<int> order = project::LabelRowsLast(*rs);
    for (int i : order) {
        if (!rs->MoveTo(i))
            continue;
        engine::GeometryPtr g = rs->GetGeometry();
        if (!g)
            continue;
        // Text rows of labels are shifted and keep their orientation; everything else is really
        // mirrored.
        if (IsLabelText(*rs))
            ReflectLabelText(
                *g, LabelPlacement::Parse(rs->GetFieldValueText(QStringLiteral("field9"))).Layout(),
                moves[static_cast<std::size_t>(i - 1)]);
        else
            g->Mirror(mirrorLine(*g));
        // A refused write, a label's placement included, takes the whole flip back.
        if (add) {
            // The steps of a copy build on each other: the fields must be there before the
            // placement is moved, the new id_ before the pair is noted, and the links before the
            // record is written.
            if (!add->AddNew(*g, false))
                return project::RefuseEdit(step);
            if (!CopyRecordFields(editor_, *rs, *add, true))
                return project::RefuseEdit(step, project::NoFreeObjectIdText());
            if (!follow.MovePlacement(*add, moveOf(i)))
                return project::RefuseEdit(step);
            // Read after CopyRecordFields, when the copy has its own id_ rather than the source's.
            follow.NoteCopy(rs->GetFieldValueText(QStringLiteral("id_")),
                            add->GetFieldValueText(QStringLiteral("id_")));
            // An empty text means success; anything else is the reason given to the user.
            if (const QString why = follow.RelinkCopy(*add, *kvz, *ds); !why.isEmpty())
                return project::RefuseEdit(step, why);
            if (!add->Update())
                return project::RefuseEdit(step);
        } else if (!rs->Edit() || !rs->SetGeometry(*g) || !follow.MovePlacement(*rs, moveOf(i)) ||
                   !rs->Update()) {
            return project::RefuseEdit(step);
        }
    }
    // The copies are added unselected, the sources lose their selection.
    if (add)
        sel.Clear();
    step.End();
    map->Refresh();
    editor_.services().Rooms().ShowObjectInfo(false, false);
    editor_.services().Walls().WallUpdateMessage();
}

void GeometryOperations::ACT_GEOBUILD_ROTATEExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    if (sel.Count() == 0)
        return Refuse(U("Нет выделения."));
    project::MainState& state = editor_.State();
    common::TFormDialog& d = editor_.FormDialog();
    // These values live outside the loop, so a rejected entry brings the dialog back with the
    // typed text and the chosen option. "abc" and "0" ask again, "22,5" is taken as 22.5, and
    // cancelling leaves the command without storing anything.
    QString angleText = common::FloatToStr(state.RotationAngle);
    int modeIndex = state.RotationOption;
    double angle = 0;
    for (;;) {
        d.ClearDialog();
        d.SetDialogCaption(U("Поворот объекта"));
        d.AddField(common::fkCombo, U("Повернуть на"), QStringLiteral("B0"), angleText, false, true,
                   100);
        d.AddComboItems(QStringLiteral("B0"),
                        {QStringLiteral("45"), QStringLiteral("90"), QStringLiteral("180"),
                         QStringLiteral("270"), QStringLiteral("-45"), QStringLiteral("-90")});
        d.AddField(common::fkCombo, U("Повернуть как"), QStringLiteral("B1"), QString(), false,
                   true, 150);
        d.AddComboItems(QStringLiteral("B1"),
                        {U("Вокруг общего центра"), U("Каждый возле своего центра")});
        d.SetComboIndex(QStringLiteral("B1"), modeIndex);
        d.ArrangeFields();
        if (d.ShowModal() != common::mrOk)
            return;
        angleText = d.GetFieldText(QStringLiteral("B0"));
        modeIndex = d.GetFieldIndex(QStringLiteral("B1"));
        if (const std::optional<double> v = NonZeroNumber(angleText)) {
            angle = *v;
            break;
        }
    }
    state.RotationAngle = angle;
    // An edited "how" text names no centre: the common one is the safe reading.
    state.RotationOption = modeIndex == 1 ? 1 : 0;

    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    // Middle of the common extent. Every record starts with it as its centre, and the option "each
    // about its own centre" replaces it record by record.
    const engine::Point common = SelectionExtent(*rs).CenterPoint();
    // Each record's turn, known before any is written, so that a selected label's stored ends
    // follow the row and its object.
    std::vector<engine::Point> centres(static_cast<std::size_t>(rs->RecordCount()), common);
    project::LabelRowsFollow follow;
    const auto moveOf = [&](int i) {
        // The sign is turned because a negative angle is clockwise here, as the -90 of the floor
        // turn shows: a typed 90 turns the selection clockwise. The geometry edit below must use
        // the same centre and sign, or labels would part from their objects.
        return project::MoveBy(
            engine::Affine::Rotation(centres[static_cast<std::size_t>(i - 1)], -angle));
    };
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        // The inner point is taken from the region form, the same shape that is turned later.
        if (state.RotationOption == 1)
            if (const engine::GeometryPtr g = RectAsRegion(rs->GetGeometry()))
                centres[static_cast<std::size_t>(i - 1)] = g->InnerPoint();
        follow.NoteMove(*rs, moveOf(i));
    }
    // Both callbacks find their centre through the current position of the recordset, so they hold
    // only while it stands on the record being edited. The first turns the shape, the second moves
    // a label's stored ends with the same rotation.
    const bool edited = EditGeometries(
        *rs,
        [&](engine::GeometryPtr& g) {
            g = RectAsRegion(std::move(g));
            g->Rotate(centres[static_cast<std::size_t>(rs->Position() - 1)], -angle);
            return GeometryEdit::Write;
        },
        [&](engine::Recordset& row) { return follow.MovePlacement(row, moveOf(row.Position())); });
    if (!edited)
        return;
    map->Refresh();
    editor_.services().Walls().WallUpdateMessage();
}

void GeometryOperations::ACT_GEOBUILD_SCALEExecute()
{
    engine::MapControl* map = FloorSelectionMap(U("Нет выделения."), U(kNotApplicable));
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    project::MainState& state = editor_.State();
    common::TFormDialog& d = editor_.FormDialog();
    QString factorText = common::FloatToStr(state.ScaleFactor);
    double factor = 0;
    // Asks until the factor is a finite number other than 0 or the user cancels; the typed text is
    // kept between rounds.
    for (;;) {
        d.ClearDialog();
        d.SetDialogCaption(U("Отмасштабировать"));
        d.AddField(common::fkCombo, U("Масштабный коэффициент"), QStringLiteral("B0"), factorText,
                   false, true, 100);
        d.AddComboItems(QStringLiteral("B0"),
                        {QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("2"),
                         QStringLiteral("10"), QStringLiteral("100")});
        d.ArrangeFields();
        if (d.ShowModal() != common::mrOk)
            return;
        factorText = d.GetFieldText(QStringLiteral("B0"));
        if (const std::optional<double> v = NonZeroNumber(factorText)) {
            factor = *v;
            break;
        }
    }
    state.ScaleFactor = factor;

    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the method from here on, the early returns included.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    // The shapes are scaled together in one compound, so the distances between them scale too:
    // with factor 2, shapes 5 units apart end 10 apart.
    engine::GeoCompound c;
    // Links the members back to their records. Records without geometry have no member: if only
    // records 1 and 3 have one, member 2 belongs to position 3.
    std::vector<int> positions;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        if (const engine::GeometryPtr g = rs->GetGeometry()) {
            c.AddGeometry(*g);
            positions.push_back(i);
        }
    }
    if (positions.empty())
        return;
    const engine::Rect b0 = c.Bounds();
    c.Scale(factor, factor);
    const engine::Rect b1 = c.Bounds();
    // Puts the left and bottom edges back where they were, so the selection grows from that
    // corner. An X range of 10..20 with factor 2 becomes 5..25 about its centre, and the shift of
    // +5 makes it 10..30.
    c.Offset(b0.Left - b1.Left, b0.Bottom - b1.Bottom);
    // The same map for a selected label's stored ends: about the old centre, then shifted.
    engine::Affine scaling = engine::Affine::Scaling(b0.CenterPoint(), factor, factor);
    // Must repeat the shift of the compound exactly. In the example above x = 20 is scaled to 25
    // and shifted to 30, the new right edge.
    scaling.To.Offset(b0.Left - b1.Left, b0.Bottom - b1.Bottom);
    const project::PointMove move = project::MoveBy(scaling);
    project::LabelRowsFollow follow;
    // All moves are noted before the first write, as in the flip.
    for (int i : positions)
        if (rs->MoveTo(i))
            follow.NoteMove(*rs, move);
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, engine::kStepPlain);
    if (!step.Ok()) {
        map->Refresh();
        return;
    }
    for (std::size_t k = 0; k < positions.size(); ++k) {
        // Members count from 1 while k counts from 0.
        const engine::Geometry* member = c.Member(static_cast<int>(k) + 1);
        if (!member || !rs->MoveTo(positions[k]))
            continue;
        // A refused write, a label's placement included, takes the whole scaling back.
        if (!rs->Edit() || !rs->SetGeometry(*member) || !follow.MovePlacement(*rs, move) ||
            !rs->Update()) {
            project::RefuseEdit(step);
            map->Refresh();
            return;
        }
    }
    step.End();
    map->Refresh();
    editor_.services().Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// Floor turn

void GeometryOperations::ACT_FLOOR_ROTATE180Execute()
{
    common::TFormDialog& d = editor_.FormDialog();
    d.ClearDialog();
    d.SetDialogCaption(U("Выполнить поворот плана"));
    d.AddField(common::fkCombo, U("Повернуть на"), QStringLiteral("B0"), U("180 град."), true, true,
               200);
    d.AddComboItems(QStringLiteral("B0"),
                    {U("180 град."), U("90 град. (по часовой)"), U("90 град. (против часовой)")});
    d.ArrangeFields();
    if (d.ShowModal() != common::mrOk)
        return;
    const int index = d.GetFieldIndex(QStringLiteral("B0"));
    // The angle follows the order of the list; any other index gives 0. The tests below compare
    // with exactly these values, so a half turn has to stay -180 and not become 180.
    const double a = index == 0 ? -180.0 : index == 1 ? -90.0 : index == 2 ? 90.0 : 0.0;

    engine::DatasetPtr objects = FloorDataset(QStringLiteral("object_"));
    if (!objects)
        return;
    engine::RecordsetPtr rs = objects->Query(QString());
    if (!rs || rs->RecordCount() == 0)
        return;
    // The centre comes from the object_ dataset alone, and the other three datasets turn about the
    // same point. A centre of their own would shift them against the objects.
    engine::Rect extent = engine::Rect::Empty();
    for (int i = 1; i <= rs->RecordCount(); ++i)
        if (rs->MoveTo(i))
            if (const engine::GeometryPtr g = rs->GetGeometry())
                extent.Unite(g->Bounds());
    const engine::Point c = extent.CenterPoint();

    // All four datasets turn in one step: an undo never leaves the floor half turned.
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!step.Ok())
        return;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        engine::GeometryPtr g = RectAsRegion(rs->GetGeometry());
        if (!g)
            continue;
        g->Rotate(c, a);
        bool placementChanged = false;
        QString placement;
        if (IsLabelRecord(*rs)) {
            // The turn that cancels a: a quarter turn is undone by its opposite, a half turn by a
            // second one in the same direction.
            const double back = a == -180.0 ? -180.0 : a == -90.0 ? 90.0 : a == 90.0 ? -90.0 : 0.0;
            // Taken after the turn with the plan. The label thus travels to its new place and is
            // then turned back about its own middle, so it keeps its orientation.
            const engine::Point inner = g->InnerPoint();
            g->Rotate(inner, back);
            // The stored ends move too, or the next rebuild draws the leader to the old place:
            // the label end as the label, the object end with the plan.
            placement = rs->GetFieldValueText(QStringLiteral("field9"));
            const project::PointMove withPlan = [&](const engine::Point& p) {
                return engine::RotatedPoint(p, c, a);
            };
            // The first function moves the label end and the second the object end. The label end
            // gets both turns, in the same order as the label's geometry.
            placementChanged = project::MoveLabelPlacement(
                placement,
                [&](const engine::Point& p) {
                    return engine::RotatedPoint(withPlan(p), inner, back);
                },
                withPlan);
        }
        if (g->GeometryType() == engine::kGeoText) {
            engine::TextStyle& ts = static_cast<engine::GeoText&>(*g).GetTextStyle();
            // Runs after the text was turned with the plan. Only an angle of exactly -90 is
            // changed, to 90, and the alignment is swapped with it: 1 becomes 7 and every other
            // value becomes 1.
            const auto uprightFromMinus90 = [&ts] {
                if (ts.Angle == -90.0) {
                    ts.Angle = 90.0;
                    ts.Align = ts.Align == 1 ? 7 : 1;
                }
            };
            if (a == -180.0) {
                ts.Angle -= 180.0;
                ts.Align = FlippedAlign(ts.Align);
            } else if (a == 90.0) {
                // A text at exactly 180 after the turn is set to 0 with its alignment flipped, so
                // it does not stand on its head; other angles are left to the -90 check that
                // follows.
                if (ts.Angle == 180.0) {
                    ts.Angle -= 180.0;
                    ts.Align = FlippedAlign(ts.Align);
                }
                uprightFromMinus90();
            } else if (a == -90.0) {
                uprightFromMinus90();
            }
        }
        // Geometry and placement go into the same edit, so a label's stored ends match its new
        // position.
        rs->Edit();
        rs->SetGeometry(*g);
        if (placementChanged)
            rs->SetFieldValue(QStringLiteral("field9"), placement);
        rs->Update();
    }
    // These datasets get the plain turn, with no handling of labels or text angles. One that is
    // not there is skipped and the others still turn.
    for (const char* prefix : {"room_", "x_", "cosmetic_"}) {
        engine::DatasetPtr ds = FloorDataset(QString::fromLatin1(prefix));
        if (!ds)
            continue;
        engine::RecordsetPtr all = ds->Query(QString());
        if (!all)
            continue;
        for (int i = 1; i <= all->RecordCount(); ++i) {
            if (!all->MoveTo(i))
                continue;
            engine::GeometryPtr g = all->GetGeometry();
            if (!g)
                continue;
            g->Rotate(c, a);
            all->Edit();
            all->SetGeometry(*g);
            all->Update();
        }
    }
    step.End();
    // The turn works on the datasets and needs no map; only the redraw depends on one being open.
    if (engine::MapControl* map = Map())
        map->Refresh();
    editor_.services().Walls().WallUpdateMessage();
}

} // namespace annotation
