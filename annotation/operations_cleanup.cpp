// Duplicate removal, traversal direction, the horizontal/vertical switch and the ruler.

#include "annotation/geometry_operations.h"
#include "annotation/operation_rules.h"
#include "annotation/operation_texts.h"
#include "common/form_dialog.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "styles/style_codec.h"
#include "project/action_names.h"

#include <QAction>
#include <QHash>
#include <QSet>

namespace annotation {

using namespace project::action_names;
namespace {

using ops::kNotApplicable;
using ops::U;

// The cheap part of the duplicate test as a bucket key: type, part count and bounds.
QString ShapeBucket(const engine::Geometry& g)
{
    // Seventeen significant digits tell any two different doubles apart, so records share a bucket
    // only when their bounds are equal, not merely close.
    const engine::Rect b = g.Bounds();
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(g.GeometryType())
        .arg(g.PartCount())
        .arg(b.Top, 0, 'g', 17)
        .arg(b.Bottom, 0, 'g', 17)
        .arg(b.Left, 0, 'g', 17)
        .arg(b.Right, 0, 'g', 17);
}

// Guards the casts to GeoMultiPart in this file: a geometry goes through part-by-part reversal
// only after this test has passed.
bool IsLineOrRegion(const engine::Geometry& g)
{
    return g.GeometryType() == engine::kGeoLine || g.GeometryType() == engine::kGeoRegion;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Duplicate removal

void GeometryOperations::ACT_GEOBUILD_DEL_DUBExecute()
{
    engine::DatasetPtr ds = FloorDataset(QStringLiteral("object_"));
    if (!ds)
        return;
    // The pass covers the whole table of the floor, not just what is selected.
    engine::RecordsetPtr rs = ds->Query(QString());
    if (!rs || rs->RecordCount() == 0)
        return;
    if (common::AskConfirm(U("Начать удаление дубликатов объектов?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    engine::MapControl* map = Map();
    // The selection is emptied before any record goes, so it cannot be left holding deleted ones.
    if (map)
        map->Selection().Clear();
    const int count = rs->RecordCount();
    editor_.ShowProgress(count, U("Выполнение операции..."));

    // One pass over the records in their order: each record keeps its place and every later
    // record equal to it goes. Only records of one bucket can be equal.
    struct Row {
        qint64 qmId = 0;
        engine::GeometryPtr geometry;
        QString id;
        QString type;
        bool gone = false;
    };
    // Everything the comparison and the later filters need is read once into rows. A row is known
    // by its index here, which can differ from its record number because records that cannot be
    // reached are left out.
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    QHash<QString, std::vector<std::size_t>> buckets;
    for (int i = 1; i <= count; ++i) {
        if (!rs->MoveTo(i))
            continue;
        Row row;
        row.qmId = rs->GetID();
        row.geometry = rs->GetGeometry();
        row.id = rs->GetFieldValueText(QStringLiteral("id_"));
        row.type = rs->GetFieldValueText(QStringLiteral("type_"));
        // The index is taken before the row is appended, so rows.size() is the place the row is
        // about to get, and each bucket lists its indices in ascending order. A row without
        // geometry enters no bucket and is never compared, but its id_ still counts among the kept
        // ones.
        if (row.geometry)
            buckets[ShapeBucket(*row.geometry)].push_back(rows.size());
        rows.push_back(std::move(row));
    }
    std::vector<qint64> doomed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].gone && rows[i].geometry) {
            for (std::size_t j : buckets.value(ShapeBucket(*rows[i].geometry))) {
                // Skipping j <= i leaves out the row itself and pairs already tried. With a bucket
                // {0, 3, 7} where 0 equals 7 but not 3, row 0 removes 7, and row 3 then passes
                // over 7 because it is already gone.
                if (j <= i || rows[j].gone || !rows[j].geometry)
                    continue;
                // Sharing a bucket is not enough: two regions can have the same type, part count
                // and bounds and still differ in their vertices.
                if (SameShapeKey(*rows[i].geometry, *rows[j].geometry)) {
                    rows[j].gone = true;
                    doomed.push_back(rows[j].qmId);
                }
            }
        }
        editor_.StepProgress();
    }
    editor_.HideProgress();

    bool wallGone = false;
    if (!doomed.empty()) {
        // The removal is one undo step, and the labels of a removed record go with it unless a
        // kept record carries the same id_.
        QSet<QString> keptIds;
        // The kept ids must be complete before the label filters are built, because a record that
        // keeps an id_ may stand anywhere in the list.
        for (const Row& r : rows)
            if (!r.gone)
                keptIds.insert(r.id);
        project::UndoStep step(editor_, engine::kStepPlain);
        if (step.Ok()) {
            QStringList terms;
            QStringList labelTerms;
            for (const Row& r : rows) {
                if (!r.gone)
                    continue;
                terms << engine::QmIdEquals(r.qmId);
                wallGone = wallGone || r.type == QLatin1String("wall") ||
                           r.type == QLatin1String("column");
                // An id_ that is empty or reads NULL points to no particular object, so it gives
                // no label filter. If the kept record has id_ 15 and its duplicate also has 15,
                // the labels stay; if the duplicate has 18 and no kept record does, the labels
                // with field1 = 18 go.
                if (!r.id.isEmpty() && r.id != QLatin1String("NULL") && !keptIds.contains(r.id))
                    labelTerms << engine::FieldEquals(QStringLiteral("field1"), r.id);
            }
            // All duplicates go through one query that joins their QmIDs with OR; terms cannot be
            // empty here because doomed is not.
            if (engine::RecordsetPtr gone = ds->Query(engine::FilterOr(terms)))
                gone->DeleteRecords();
            // Without a label term no query is made. Otherwise the condition reads type_ = label
            // AND (field1 = a OR field1 = b), so an ordinary object whose field1 happens to match
            // is not touched.
            if (!labelTerms.isEmpty())
                if (engine::RecordsetPtr labels = ds->Query(engine::FilterAnd(
                        {engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("label")),
                         engine::FilterOr(labelTerms)})))
                    if (labels->RecordCount() > 0)
                        labels->DeleteRecords();
            step.End();
        }
    }
    common::ShowInfo(U("Найдено и удалено дубликатов: ") + QString::number(doomed.size()));
    editor_.services().Project().UpdateSelectionActions(true);
    RefreshPanels();
    if (map)
        map->Refresh();
    // Walls and columns are what the wall layer is built from, so other duplicates do not call for
    // this message.
    if (wallGone)
        editor_.services().Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// Traversal direction

bool GeometryOperations::InvertParts(engine::Geometry& g) const
{
    // False leaves the geometry untouched, which lets the caller answer Keep instead of writing
    // the record back.
    if (!IsLineOrRegion(g))
        return false;
    auto& multi = static_cast<engine::GeoMultiPart&>(g);
    // Parts are numbered from 1. Each is reversed within itself and stays in its place: a part A,
    // B, C becomes C, B, A, and the order of the parts does not change.
    for (int i = 1; i <= multi.PartCount(); ++i)
        multi.SetPart(i, Reversed(multi.GetPart(i)));
    return true;
}

void GeometryOperations::ACT_GEOBUILD_DIRECTIONExecute()
{
    engine::MapControl* map = FloorSelectionMap(QString(), U(kNotApplicable));
    if (!map)
        return;
    common::TFormDialog& d = editor_.FormDialog();
    d.ClearDialog();
    d.SetDialogCaption(U("Параметры"));
    d.AddField(common::fkCombo, U("Направление"), QStringLiteral("B0"), QString(), true, true, 250);
    d.AddComboItems(QStringLiteral("B0"), {U("Инвертировать"), U("По часовой"), U("Против часовой"),
                                           U("Просто показать как сейчас")});
    d.SetComboIndex(QStringLiteral("B0"), directionMode_);
    d.ArrangeFields();
    if (d.ShowModal() != common::mrOk)
        return;
    const int mode = d.GetFieldIndex(QStringLiteral("B0"));
    // The index is checked before it is stored, so directionMode_, which presets the combo next
    // time, holds one of the four items.
    if (mode < 0 || mode > 3)
        return;
    directionMode_ = mode;
    engine::Style style;
    styles::CopyStyle(editor_.State().StyleSet.DirectionStyle, style);
    engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs)
        return;
    engine::TrackingLayer& tracking = map->TrackingLayer();
    // Traces left on the tracking layer by an earlier run would mix with the new ones.
    tracking.Clear();
    // Draws one part on the tracking layer in the direction style. It is called for reversed and
    // unreversed parts alike and changes no record.
    const auto show = [&](const engine::Points& part) {
        tracking.Add(engine::GeoLine(part), style, QString());
        tracking.Refresh();
    };
    const bool edited = EditGeometries(*rs, [&](engine::GeometryPtr& g) {
        // The show-only mode answers Keep for each geometry, so nothing is written. A line is
        // copied as it stands, the other accepted types are turned into lines first, and a failed
        // conversion draws nothing.
        if (mode == 3) {
            const int type = g->GeometryType();
            if (type == engine::kGeoLine || type == engine::kGeoRegion || type == 12 ||
                type == engine::kGeoRect)
                if (std::unique_ptr<engine::GeoLine> outline =
                        type == engine::kGeoLine
                            ? std::make_unique<engine::GeoLine>(static_cast<engine::GeoLine&>(*g))
                            : g->ConvertToLine(Segments()))
                    for (const engine::Points& part : outline->Parts())
                        show(part);
            return GeometryEdit::Keep;
        }
        if (!IsLineOrRegion(*g)) {
            Refuse(U("Преобразуйте объекты к виду: линия или многоугольник."));
            return GeometryEdit::Keep;
        }
        auto& multi = static_cast<engine::GeoMultiPart&>(*g);
        bool changed = false;
        for (int p = 1; p <= multi.PartCount(); ++p) {
            engine::Points part = multi.GetPart(p);
            const int orientation = PartOrientation(part);
            // Mode 0 reverses each part. Mode 1 leaves a part with orientation 3 alone and turns
            // one with 4; mode 2 does the opposite. The decision is made per part, so one geometry
            // can have some parts turned and others not.
            const bool invert =
                mode == 0 || (mode == 1 && orientation != 3) || (mode == 2 && orientation != 4);
            if (invert) {
                part = Reversed(part);
                // part is a local copy, so the reversed points reach the geometry only through
                // SetPart.
                multi.SetPart(p, part);
                changed = true;
            }
            // Drawn after the possible reversal, so the trace shows the direction the part now
            // has.
            show(part);
        }
        // A geometry whose parts already run the chosen way is not written again.
        return changed ? GeometryEdit::Write : GeometryEdit::Keep;
    });
    if (!edited)
        return;
    map->Refresh();
}

void GeometryOperations::ACT_GEOBUILD_DIRECT_INVERTExecute()
{
    engine::MapControl* map = FloorSelectionMap(QString(), U(kNotApplicable));
    if (!map)
        return;
    engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs)
        return;
    // Reverses at once, with no dialog, question or trace; geometries other than lines and regions
    // are kept as they are.
    const bool edited = EditGeometries(*rs, [&](engine::GeometryPtr& g) {
        return InvertParts(*g) ? GeometryEdit::Write : GeometryEdit::Keep;
    });
    if (!edited)
        return;
    map->Refresh();
}

void GeometryOperations::ACT_INVERT_COMMONExecute()
{
    engine::MapControl* map = FloorSelectionMap(QString(), QString());
    if (!map)
        return;
    engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs)
        return;
    // The question is put once for the whole selection, at the first line or region met. A
    // selection of texts alone is turned over without it.
    bool asked = false;
    const bool edited = EditGeometries(*rs, [&](engine::GeometryPtr& g) {
        if (IsLineOrRegion(*g)) {
            if (!asked) {
                asked = true;
                if (common::AskConfirm(U("Поменять направление обхода точек на противоположное?"),
                                       common::mbYes | common::mbCancel) != common::mrYes)
                    return GeometryEdit::Stop;
            }
            InvertParts(*g);
        } else if (g->GeometryType() == engine::kGeoText) {
            engine::TextStyle& ts = static_cast<engine::GeoText&>(*g).GetTextStyle();
            // ts is a reference into the geometry, so the assignment is the whole edit. Anchor 0
            // becomes 7, and a second run turns 7 into 1, so two runs do not lead back to 0.
            ts.Align = FlippedAlign(ts.Align);
        } else {
            return GeometryEdit::Keep;
        }
        return GeometryEdit::Write;
    });
    if (!edited)
        return;
    editor_.services().Styles().ShowPropertyPanel(false, false);
    map->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Drawing switches

void GeometryOperations::ACT_GEOBUILD_FIX_XYExecute()
{
    // The action flipped its own check; the wall preview follows the new mode at once.
    editor_.services().Walls().PreviewWall();
}

void GeometryOperations::ACT_BUILD_RULERExecute()
{
    project::Services& s = editor_.services();
    s.Project().ArmTool(project::kToolRuler);
    editor_.State().ToolMode = project::kToolRuler;
    editor_.Actions().SetChecked(ACT_BUILD_RULER, true);
    // The tool state above is set even when there is no map; only the map settings depend on one.
    if (engine::MapControl* map = Map()) {
        map->SetTrackingColor(0x0000FF);
        map->SetFixedActionCursor(false);
        // The ruler has no map action of its own: it runs line tracking, and this parameter
        // selects the ruler shape for it.
        map->SetActionParameter(engine::kActionTrackLine, engine::kTrackShapeRuler);
        map->SetAction(engine::kActionTrackLine);
        map->setFocus();
    }
    editor_.SetStatusText(project::kStatusTool, U("Текущий инструмент: Линейка"));
}

} // namespace annotation
