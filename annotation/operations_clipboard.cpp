// The object clipboard (copy, paste, paste at the window centre, delete), the row copier and
// bring-to-foreground, which re-adds records through the clipboard's buffers.

#include "annotation/geometry_operations.h"
#include "annotation/operation_texts.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/editor.h"
#include "project/label_rows.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/project_datasets.h"
#include "project/services.h"
#include "project/undo_step.h"

#include <QCoreApplication>

#include <map>

namespace annotation {
namespace {

using ops::kNotApplicable;
using ops::U;

// Tells the fields that must not pass from one record to another: a copy needs its own QmID, by
// which records are looked up. Case is ignored in the comparison.
bool IsEngineField(const QString& name)
{
    for (const char* f : {"QmID", "QmUserID", "QmArea", "QmPerimeter"})
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Takes apart an entry made by AttributeList. Only the first '=' divides, so "name=a=b" gives
// "name" and "a=b"; "name=" gives an empty value, and text without '=' becomes a name with an
// empty value.
std::pair<QString, QString> SplitAttribute(const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {text, QString()};
    return {text.left(eq), text.mid(eq + 1)};
}

// Null when there is no workspace. DatasetOf accepts a null source, so the two can be chained and
// only the final dataset needs testing.
engine::DataSourcePtr SourceByAlias(project::Editor& editor, const char* alias)
{
    engine::Workspace* ws = editor.Workspace();
    return ws ? ws->Datasources().Item(QString::fromLatin1(alias)) : nullptr;
}

engine::DatasetPtr DatasetOf(const engine::DataSourcePtr& source, const QString& name)
{
    return source ? source->Datasets().Item(name) : nullptr;
}

// The kinds whose labels travel with them.
bool CarriesLabels(const QString& kind)
{
    // Whole names are compared, which is why "line" does not cover "line-el" and both are listed.
    for (const char* k : {"room_", "house", "land", "line", "line-el"})
        if (kind == QLatin1String(k))
            return true;
    return false;
}

// A label row points to its object by holding the object's id_ in field1. Callers first make sure
// that the id is neither empty nor NULL, since such an id would not single out one object.
QString LabelRowsFilter(const QString& objectId)
{
    return engine::FilterAnd({engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("label")),
                              engine::FieldEquals(QStringLiteral("field1"), objectId)});
}

// An entry for every label row of rows, after the entries there are.
void AppendLabelEntries(engine::Recordset& rows, std::vector<ClipEntry>& entries)
{
    for (int k = 1; k <= rows.RecordCount(); ++k) {
        if (!rows.MoveTo(k))
            continue;
        ClipEntry label;
        label.geometry = rows.GetGeometry();
        label.attributes = AttributeList(rows);
        // The flag decides which recordset the entry is later added to, and in a paste also that
        // its field1 and field2 are replaced.
        label.isLabel = true;
        entries.push_back(std::move(label));
    }
}

// A new amenity record: the point far off the plan that the materials panel also makes.
bool AddAmenityRecord(engine::Recordset& amenities)
{
    engine::GeoPoint point(-9999.0, -9999.0);
    engine::Style style;
    style.SymbolCode = 0;
    point.SetStyle(style);
    // The record is only begun here; the caller fills in its fields and then calls Update or
    // CancelUpdate.
    return amenities.AddNew(point, false);
}

} // namespace

// Turns the current record into "name=value" texts that no longer depend on the recordset. The id_
// is included as it is, so a paste has to replace it, while bring-to-foreground relies on it to
// keep the object's identity.
QStringList AttributeList(const engine::Recordset& rs)
{
    QStringList out;
    const engine::FieldInfos fields = rs.GetFieldInfos();
    for (const engine::FieldInfo& f : fields.Data()) {
        if (IsEngineField(f.Name))
            continue;
        const QString value = rs.GetFieldValueText(f.Name);
        // A field without a value is left out, so it stays unset in the new record instead of
        // receiving the word NULL as text. An empty value is different and is kept as "name=".
        if (value == QLatin1String("NULL"))
            continue;
        out << f.Name + QLatin1Char('=') + value;
    }
    return out;
}

// Fills a record the caller has already begun; the caller also saves it. Names the target table
// lacks are passed over, so a list taken from another table can be written.
void WriteAttributes(engine::Recordset& target, const QStringList& attributes)
{
    for (const QString& text : attributes) {
        const auto [name, value] = SplitAttribute(text);
        if (target.GetFieldInfo(name))
            target.SetFieldValue(name, value);
    }
}

// Copies the current source record into a record already begun in target, giving it a new id_. The
// caller must call Update itself. False means that some id could not be made, and then the target
// must not be saved.
bool CopyRecordFields(project::Editor& editor, engine::Recordset& source, engine::Recordset& target,
                      bool withLinked)
{
    engine::DataSourcePtr kvz = SourceByAlias(editor, project::kProjectAlias);
    const engine::FieldInfos fields = source.GetFieldInfos();
    const QString oldId = source.GetFieldValueText(QStringLiteral("id_"));
    for (const engine::FieldInfo& f : fields.Data()) {
        if (IsEngineField(f.Name))
            continue;
        QString value = source.GetFieldValueText(f.Name);
        if (value == QLatin1String("NULL") || !target.GetFieldInfo(f.Name))
            continue;
        // The old id_ is never copied. It serves only to find the amenity row that belongs to the
        // source.
        if (f.Name.compare(QLatin1String("id_"), Qt::CaseInsensitive) == 0) {
            value = kvz ? project::NewObjectId(*kvz) : QString();
            // A copy without an id of its own would share its labels and amenity row.
            if (value.isEmpty())
                return false;
            // The nested call below passes false, so copying the amenity row, which has an id_ of
            // its own, does not start another search.
            if (withLinked && oldId != QLatin1String("NULL")) {
                engine::DatasetPtr blago = DatasetOf(
                    kvz, QStringLiteral("blago_") + editor.services().Project().FloorSuffix());
                engine::RecordsetPtr found =
                    blago ? blago->Query(engine::FieldEquals(QStringLiteral("objid"), oldId))
                          : nullptr;
                // Only a single matching amenity row is copied; with none or several the copy gets
                // no amenity row.
                if (found && found->RecordCount() == 1 && found->MoveFirst()) {
                    // The condition is false for every record, so this gives an empty recordset
                    // that serves only for adding.
                    engine::RecordsetPtr add = blago->Query(QStringLiteral("-1>0"));
                    if (add && AddAmenityRecord(*add)) {
                        if (!CopyRecordFields(editor, *found, *add, false))
                            return false;
                        QString amenityId = project::NewObjectId(*kvz);
                        // The object's new id is not written to target until after this block, so
                        // the two ids are compared here to keep the amenity row from taking the
                        // same one.
                        if (amenityId == value)
                            amenityId = project::NewObjectId(*kvz);
                        if (amenityId.isEmpty())
                            return false;
                        // These two come after the nested copy because it has already filled both
                        // fields: id_ with an id drawn there, and objid with the id of the old
                        // object.
                        add->SetFieldValue(QStringLiteral("id_"), amenityId);
                        add->SetFieldValue(QStringLiteral("objid"), value);
                        add->Update();
                    }
                }
            }
        }
        target.SetFieldValue(f.Name, value);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copy

void GeometryOperations::ACT_OBJ_COPYExecute(bool fromHistory)
{
    // The flag must choose the map, the data source and the floor suffix alike, or labels and
    // amenities would be looked up in tables the selection does not come from.
    engine::MapControl* map = fromHistory ? editor_.QuonMapHist() : editor_.QuonMap();
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    if (sel.Count() == 0 || !sel.Dataset())
        return Refuse(U("Нет выделенных объектов."));
    engine::DataSourcePtr source =
        SourceByAlias(editor_, fromHistory ? project::kHistoryAlias : project::kProjectAlias);
    project::ProjectServices& ps = editor_.services().Project();
    const QString suffix = fromHistory ? ps.HistFloorSuffix() : ps.FloorSuffix();
    // Labels are looked up in the object_ table even when the selection lies in another one, such
    // as a room_ table.
    engine::DatasetPtr labels = DatasetOf(source, QStringLiteral("object_") + suffix);
    engine::DatasetPtr blago = DatasetOf(source, QStringLiteral("blago_") + suffix);
    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    editor_.ShowProgress(rs->RecordCount(), U("Выполнение операции..."));

    ObjectClipboard clip;
    clip.sourceTable = sel.Dataset()->TableName();
    const bool roomSource =
        clip.sourceTable.startsWith(QLatin1String("room_")) && sel.Dataset()->DatasetType() == 5;
    int skippedLabels = 0;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (!rs->MoveTo(i))
            continue;
        // A label selected by itself is only counted; labels enter the clipboard through the
        // object they belong to.
        if (rs->GetFieldValueText(QStringLiteral("type_")) == QLatin1String("label")) {
            ++skippedLabels;
            editor_.StepProgress();
            continue;
        }
        ClipEntry entry;
        entry.geometry = rs->GetGeometry();
        // Only the clipboard's geometry gets the border line style, and nothing is written to the
        // source record.
        if (entry.geometry && roomSource)
            entry.geometry->SetStyle(editor_.State().StyleSet.StyleRoomBorderLine);
        entry.attributes = AttributeList(*rs);
        const QString oldId = rs->GetFieldValueText(QStringLiteral("id_"));
        const bool knownId = !oldId.isEmpty() && oldId != QLatin1String("NULL");
        if (blago && knownId) {
            engine::RecordsetPtr a =
                blago->Query(engine::FieldEquals(QStringLiteral("objid"), oldId));
            // As in CopyRecordFields, exactly one amenity row is required. Otherwise the list
            // stays empty, and the paste then adds no amenity row.
            if (a && a->RecordCount() == 1 && a->MoveFirst())
                entry.amenities = AttributeList(*a);
        }
        // The object must come before its labels, because a paste gives each label the id of the
        // object saved last before it.
        clip.entries.push_back(std::move(entry));
        const QString kind = ps.GetObjectKind(sel.Dataset()->Name(), *rs);
        if (labels && knownId && CarriesLabels(kind)) {
            if (engine::RecordsetPtr rows = labels->Query(LabelRowsFilter(oldId))) {
                AppendLabelEntries(*rows, clip.entries);
            }
        }
        editor_.StepProgress();
    }
    // The selected label rows themselves take entries that hold nothing.
    for (int k = 0; k < skippedLabels; ++k)
        clip.entries.emplace_back();
    editor_.HideProgress();
    // The centre of the view is remembered so that a paste at the centre can work out how far the
    // view has moved since.
    clip.viewCenterX = map->CenterX();
    clip.viewCenterY = map->CenterY();
    // The old clipboard is replaced only here, so a copy that returned early leaves it as it was.
    clipboard_ = std::move(clip);
    editor_.State().CopyBufferCount = static_cast<int>(clipboard_.entries.size());
}

// ---------------------------------------------------------------------------------------------
// Paste

void GeometryOperations::ACT_OBJ_PASTEExecute()
{
    Paste(false);
}

void GeometryOperations::ACT_OBJ_PASTE_CENTERExecute()
{
    Paste(true);
}

void GeometryOperations::Paste(bool atCentre)
{
    engine::MapControl* map = Map();
    if (clipboard_.entries.empty() || !map)
        return;
    const QString& src = clipboard_.sourceTable;
    // Only the kind of table is taken from the source name, not its floor: room_ and x_ tables
    // keep their kind, and any other name goes to object_. FloorDataset then supplies the table to
    // paste into.
    const QString prefix = src.startsWith(QLatin1String("room_")) ? QStringLiteral("room_")
                           : src.startsWith(QLatin1String("x_"))  ? QStringLiteral("x_")
                                                                  : QStringLiteral("object_");
    project::Services& s = editor_.services();
    s.Project().MakeLayerEditable(prefix);
    engine::DataSourcePtr kvz = Project();
    engine::DatasetPtr target = FloorDataset(prefix);
    engine::DatasetPtr labelSet = FloorDataset(QStringLiteral("object_"));
    engine::DatasetPtr blagoSet = FloorDataset(QStringLiteral("blago_"));
    // The amenity table is not required; without it the objects are pasted without amenity rows.
    if (!kvz || !target || !labelSet)
        return;
    // One offset serves all entries, so their positions relative to each other are kept. Copied
    // with the view centred at (100, 50) and pasted with it at (130, 40), each moves by (30, -10).
    const double dx = atCentre ? map->CenterX() - clipboard_.viewCenterX : 0.0;
    const double dy = atCentre ? map->CenterY() - clipboard_.viewCenterY : 0.0;

    bool wallChanged = false;
    std::vector<qint64> added;
    {
        project::UndoStep step(editor_, engine::kStepPlain);
        if (!step.Ok())
            return;
        engine::RecordsetPtr objects = target->Query(QStringLiteral("-1>0"));
        engine::RecordsetPtr labels = labelSet->Query(QStringLiteral("-1>0"));
        engine::RecordsetPtr amenities =
            blagoSet ? blagoSet->Query(QStringLiteral("-1>0")) : nullptr;
        if (!objects || !labels)
            return;
        editor_.ShowProgress(static_cast<int>(clipboard_.entries.size()),
                             U("Выполнение операции..."));
        // The selection is built anew from the pasted objects and needs its dataset before ids are
        // added to it.
        map->Selection().Clear();
        map->Selection().SetDataset(target);
        // The new id of the object saved last; the label entries that follow it in the clipboard
        // take it as their field1.
        QString lastIdentity;
        // Each copied label keeps its text and leader rows paired under one fresh id.
        std::map<QString, QString> labelIds;
        // A record that can get no id of its own takes the whole paste back.
        bool noFreeId = false;
        for (const ClipEntry& entry : clipboard_.entries) {
            if (noFreeId)
                break;
            editor_.StepProgress();
            if (!entry.geometry)
                continue;
            // The shift is applied to a clone, so the clipboard keeps its original positions and
            // can be pasted again.
            engine::GeometryPtr g = entry.geometry->Clone();
            if (atCentre)
                g->Offset(dx, dy);
            if (entry.isLabel) {
                if (!labels->AddNew(*g, false))
                    continue;
                for (const QString& text : entry.attributes) {
                    const auto [name, value] = SplitAttribute(text);
                    if (!labels->GetFieldInfo(name))
                        continue;
                    // The copied field1 still names the original object, so it is replaced to tie
                    // the label to the pasted one.
                    if (name == QLatin1String("field1")) {
                        labels->SetFieldValue(name, lastIdentity);
                    } else if (name == QLatin1String("field2")) {
                        // The first row with a given field2 finds an empty string and draws a new
                        // id; later rows with the same field2 reuse it. If text and leader both
                        // carry 7 and the first draws 31, both are stored with 31.
                        QString& id = labelIds[value];
                        if (id.isEmpty())
                            id = project::NewLabelId(*kvz, *labelSet);
                        noFreeId = noFreeId || id.isEmpty();
                        labels->SetFieldValue(name, id);
                    } else {
                        labels->SetFieldValue(name, value);
                    }
                }
                if (noFreeId)
                    labels->CancelUpdate();
                else
                    labels->Update();
                continue;
            }
            if (!objects->AddNew(*g, false))
                continue;
            // Starting afresh for each object keeps labels of two objects that carry the same
            // field2 from being joined under one id.
            labelIds.clear();
            QString identity;
            bool hadId = false;
            for (const QString& text : entry.attributes) {
                const auto [name, value] = SplitAttribute(text);
                if (!objects->GetFieldInfo(name))
                    continue;
                // As soon as an id cannot be made, noFreeId is set. The record is then cancelled
                // below instead of saved, and the loop ends.
                if (name == QLatin1String("id_")) {
                    hadId = true;
                    identity = project::NewObjectId(*kvz);
                    noFreeId = noFreeId || identity.isEmpty();
                    objects->SetFieldValue(name, identity);
                } else {
                    objects->SetFieldValue(name, value);
                }
                if (name == QLatin1String("type_") &&
                    (value == QLatin1String("wall") || value == QLatin1String("column")))
                    wallChanged = true;
            }
            // AttributeList leaves out an id_ that reads NULL, so the loop above may have met
            // none. A paste in place then draws one, provided the table has the field.
            if (!hadId && !atCentre && objects->GetFieldInfo(QStringLiteral("id_"))) {
                identity = project::NewObjectId(*kvz);
                noFreeId = noFreeId || identity.isEmpty();
                objects->SetFieldValue(QStringLiteral("id_"), identity);
            }
            if (noFreeId) {
                objects->CancelUpdate();
                break;
            }
            if (!objects->Update())
                continue;
            // Set only after the record has been saved, so labels are not given the id of a record
            // that Update refused.
            lastIdentity = identity;
            added.push_back(objects->GetID());
            map->Selection().Add(objects->GetID());
            // An amenity row needs an object id to point to, so an object pasted without one gets
            // none, even if its entry carries amenity values.
            if (amenities && !identity.isEmpty() && !entry.amenities.isEmpty() &&
                AddAmenityRecord(*amenities)) {
                const QString amenityId = project::NewObjectId(*kvz);
                if (amenityId.isEmpty()) {
                    noFreeId = true;
                    amenities->CancelUpdate();
                    break;
                }
                WriteAttributes(*amenities, entry.amenities);
                // Both fields are set after WriteAttributes, which has just written the original
                // amenity id and the original object's id from the copied list.
                amenities->SetFieldValue(QStringLiteral("id_"), amenityId);
                amenities->SetFieldValue(QStringLiteral("objid"), identity);
                amenities->Update();
            }
        }
        editor_.HideProgress();
        // Aborting takes back the objects, labels and amenity rows added so far. The selection
        // already holds some of those objects, so it is emptied too.
        if (noFreeId) {
            step.Abort();
            map->Selection().Clear();
            map->Refresh();
            return Refuse(project::NoFreeObjectIdText());
        }
        step.End();
    }
    map->Refresh();
    s.Project().UpdateSelectionActions(true);
    RefreshPanels();
    if (wallChanged)
        s.Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// Delete

void GeometryOperations::ACT_OBJ_DELExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    // While one of these two map actions is active, the user is told that node editing is on and
    // no object is deleted.
    if (map->Action() == 40 || map->Action() == 41) {
        common::ShowInfo(U("Сейчас активен режим редактирования узлов. Удаление целого объекта "
                           "неприменимо."));
        return;
    }
    // The types are read before the deletion, as the selected records cannot be asked afterwards.
    bool wall = false;
    if (engine::RecordsetPtr rs = map->Selection().ToRecordset(false))
        for (int i = 1; i <= rs->RecordCount(); ++i)
            if (rs->MoveTo(i)) {
                const QString type = rs->GetFieldValueText(QStringLiteral("type_"));
                wall = wall || type == QLatin1String("wall") || type == QLatin1String("column");
            }
    map->DeleteSelection();
    // Events already waiting are handled first, so the panels and the undo and redo actions are
    // updated after them.
    QCoreApplication::processEvents();
    project::Services& s = editor_.services();
    s.Rooms().HideObjectPanels();
    s.Project().UpdateUndoRedoActions();
    if (wall)
        s.Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// Bring to foreground

void GeometryOperations::ACT_GEOBUILD_OBJS_FOREGROUNDExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    if (sel.Count() == 0)
        return Refuse(U("Нет выделенных объектов."));
    // Only the object_ table of the current floor is reordered; selections in other tables, rooms
    // for example, are refused.
    if (!sel.Dataset() || sel.Dataset()->TableName() != QStringLiteral("object_") + FloorSuffix())
        return Refuse(U(kNotApplicable));
    engine::DatasetPtr ds = sel.Dataset();
    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    // The ids are taken out first because the loop adds and deletes records of this same table;
    // each record is then fetched by its own query.
    const std::vector<qint64> ids = rs->IDs();
    editor_.ShowProgress(static_cast<int>(ids.size()), U("Выполнение операции..."));
    // Hides the progress display on every way out of the function, including the error returns
    // inside the loop.
    struct ProgressBack {
        project::Editor& e;
        ~ProgressBack() { e.HideProgress(); }
    } progressBack{editor_};
    project::ProjectServices& ps = editor_.services().Project();

    // Each record is added again before its old self goes, all in one step: an engine error
    // rolls the whole step back instead of losing a record, and one undo gives the floor back
    // exactly, QmIDs included. The user's object clipboard is not touched.
    std::vector<qint64> readded;
    {
        project::UndoStep step(editor_, engine::kStepPlain);
        if (!step.Ok())
            return;
        // Both recordsets start empty and belong to the same table; one takes the objects and the
        // other the label rows.
        engine::RecordsetPtr objects = ds->Query(QStringLiteral("-1>0"));
        engine::RecordsetPtr labelRows = ds->Query(QStringLiteral("-1>0"));
        if (!objects || !labelRows)
            return;
        // Reports the engine's error text. Its callers return at once, so End is not reached and
        // the step is not completed.
        const auto fail = [] {
            common::ShowError(QString(), U("Объекты не перенесены на передний план: ") +
                                             engine::EngineError().Description());
        };
        for (qint64 id : ids) {
            editor_.StepProgress();
            engine::RecordsetPtr one = ds->Query(engine::QmIdEquals(id));
            // A selected label may already have been replaced together with its object earlier in
            // the loop. Its old QmID then finds nothing, and it is passed over.
            if (!one || !one->MoveFirst())
                continue;
            std::vector<ClipEntry> entries;
            ClipEntry entry;
            entry.geometry = one->GetGeometry();
            // The list includes id_, so the new record keeps the object's id and only its QmID
            // changes; links through field1 and objid stay valid.
            entry.attributes = AttributeList(*one);
            entries.push_back(std::move(entry));
            const QString kind = ps.GetObjectKind(ds->Name(), *one);
            const QString key = one->GetFieldValueText(QStringLiteral("id_"));
            engine::RecordsetPtr rows;
            // The old label rows are gathered before new ones are added. The new rows carry the
            // same field1, so a later query would find both and the deletion below would take the
            // new ones too.
            if (CarriesLabels(kind) && !key.isEmpty() && key != QLatin1String("NULL"))
                rows = ds->Query(LabelRowsFilter(key));
            if (rows)
                AppendLabelEntries(*rows, entries);
            qint64 newId = 0;
            // The object is first in entries, so its labels are added after it.
            for (const ClipEntry& e : entries) {
                if (!e.geometry)
                    continue;
                engine::Recordset& into = e.isLabel ? *labelRows : *objects;
                if (!into.AddNew(*e.geometry, false))
                    return fail();
                WriteAttributes(into, e.attributes);
                if (!into.Update())
                    return fail();
                if (!e.isLabel)
                    newId = into.GetID();
            }
            if (!one->MoveFirst())
                return fail();
            // Read before Delete, while the record still has fields to read.
            const bool labelRow = project::IsLabelRow(*one);
            if (!one->Delete())
                return fail();
            // rows is null for kinds that carry no labels and may be empty for the others; neither
            // counts as a failure.
            if (rows && rows->RecordCount() > 0 && !rows->DeleteRecords())
                return fail();
            // Label rows selected on their own come forward too, but leave the selection.
            if (newId && !labelRow)
                readded.push_back(newId);
        }
        // If the step cannot be completed, the selection is left as it was.
        if (!step.End())
            return;
    }
    // The replaced records have new QmIDs, so the selection is rebuilt from those collected in the
    // loop.
    sel.Clear();
    sel.SetDataset(ds);
    for (qint64 id : readded)
        sel.Add(id);
    map->Refresh();
}

} // namespace annotation
