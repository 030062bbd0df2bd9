// The commands of the label tools: dimensions, cosmetic annotations, control measurements,
// their actions and tools.

#include "annotation/dimension_rules.h"
#include "annotation/label_rules.h"
#include "annotation/label_tools.h"
#include "common/messages.h"
#include "common/text_routines.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "engine/spatial_operator.h"
#include "engine/tracking_layer.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "walls/wall_preview.h"
#include "project/action_names.h"

#include <QApplication>
#include <QCursor>

namespace annotation {

using namespace project::action_names;

namespace {

// Decodes UTF-8 so that the Cyrillic literals of this file reach Qt intact; fromLatin1 would
// garble them.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kType = QStringLiteral("type_");
const QString kId = QStringLiteral("id_");
// False for every row, so a query with it gives an empty recordset of the layer. The commands use
// it purely as a target for AddNew, and later hand it to EndAdd holding just the rows they added.
const QString kAppendFilter = QStringLiteral("-1>0");

// Shows the wait cursor for as long as the object lives, so an early return restores it too. Qt
// keeps override cursors on a stack, hence one restore per set; copying is deleted because a copy
// would restore twice.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The selection as it was, to put back after a command that selects what it added.
struct SavedSelection {
    engine::DatasetPtr Dataset;
    std::vector<qint64> Ids;

    // Copies the ids, so later changes of the live selection do not reach them. It must be built
    // before the command clears the selection.
    explicit SavedSelection(const engine::Selection& s) : Dataset(s.Dataset()), Ids(s.IDs()) {}
    // Clears before switching the dataset and adds the ids last, so that ids of one layer are not
    // held against another.
    void Restore(engine::Selection& s) const
    {
        s.Clear();
        s.SetDataset(Dataset);
        for (qint64 id : Ids)
            s.Add(id);
    }
};

// A field can hold the literal text "NULL" as well as nothing; both count as having no id.
bool IsRealId(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String("NULL");
}

// One row of the command table. A null hint leaves the entry's hint at its default, and a null
// toolBar means the command appears in the menu alone.
struct Command {
    ActionName action;
    const char* caption;
    const char* hint;
    const char* menu;
    const char* toolBar;
};

// An action listed here also needs a handler in the map of CreateActions, which looks it up with
// at() and throws for a missing one. The order of the rows is the order in which actions are added
// and placed in menus.
constexpr Command kCommands[] = {
    {ACT_DIST_CREATE, "Проставить промеры", "Проставить промеры для всех помещений", "MENU_ROOM",
     nullptr},
    {ACT_DIST_CREATE_SELECT, "Проставить промеры для выделенного помещ.",
     "Проставить промеры для выделенных помещений", "MENU_ROOM", nullptr},
    {ACT_DIST_CLEAR, "Очистить все промеры", nullptr, "MENU_ROOM", nullptr},
    {ACT_ROOM_CONTROL_LINE, "Контрольный замер по линии", nullptr, "MENU_ROOM", nullptr},
    {ACT_ROOM_CONTROL_CLEAR, "Очистить замеры", nullptr, "MENU_ROOM", nullptr},
    {ACT_GEOBUILD_DIST_IN, "Проставить промеры внутри", nullptr, "MENU_GEOBUILD",
     "TOOLBAR_GEOBUILD"},
    {ACT_GEOBUILD_DIST_OUT, "Проставить промеры снаружи", nullptr, "MENU_GEOBUILD",
     "TOOLBAR_GEOBUILD"},
    {ACT_GEOBUILD_NUMERIC, "Показать нумерацию узлов", nullptr, "MENU_GEOBUILD",
     "TOOLBAR_GEOBUILD"},
    {ACT_GEOBUILD_LEN, "Показать длины сторон", nullptr, "MENU_GEOBUILD", "TOOLBAR_GEOBUILD"},
    {ACT_GEOBUILD_SQ, "Показать площадь", nullptr, "MENU_GEOBUILD", "TOOLBAR_GEOBUILD"},
    {ACT_GEOBUILD_COSMO_CLEAR, "Очистить временные построения", nullptr, "MENU_GEOBUILD",
     "TOOLBAR_GEOBUILD"},
    {ACT_GEOBUILD_COSMO_SAVE, "Сохранить временные построения в промеры", nullptr,
     "MENU_GEOBUILD", "TOOLBAR_GEOBUILD"},
};

// The room's outline combined with every column of the floor's objects that stands in it;
// a failed combination leaves the room as it was.
engine::GeometryPtr CombinedWithColumns(engine::Dataset& objects, engine::GeometryPtr room)
{
    // The search uses the outline as passed in, and is not repeated after the outline changes.
    const engine::RecordsetPtr columns =
        objects.QueryByGeometry(*room, 9, engine::FieldEquals(kType, QStringLiteral("column")));
    // Each successful result becomes the base for the next column, so the columns accumulate. A
    // null recordset or a column without geometry changes nothing.
    for (bool c = columns && columns->MoveFirst(); c && !columns->IsEOF(); c = columns->MoveNext())
        if (const engine::GeometryPtr column = columns->GetGeometry())
            if (engine::GeometryPtr combined = engine::SpatialOperator(*room).Operation5(*column))
                room = std::move(combined);
    return room;
}

} // namespace

void LabelTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    // The handlers capture this, so they may be called only while this LabelTools exists.
    const std::map<ActionName, std::function<void()>> run = {
        {ACT_DIST_CREATE, [this] { ACT_DIST_CREATEExecute(); }},
        {ACT_DIST_CREATE_SELECT, [this] { ACT_DIST_CREATE_SELECTExecute(); }},
        {ACT_DIST_CLEAR, [this] { ACT_DIST_CLEARExecute(); }},
        {ACT_ROOM_CONTROL_LINE, [this] { ACT_ROOM_CONTROL_LINEExecute(); }},
        {ACT_ROOM_CONTROL_CLEAR, [this] { ACT_ROOM_CONTROL_CLEARExecute(); }},
        {ACT_GEOBUILD_DIST_IN, [this] { ACT_GEOBUILD_DIST_INExecute(); }},
        {ACT_GEOBUILD_DIST_OUT, [this] { ACT_GEOBUILD_DIST_OUTExecute(); }},
        {ACT_GEOBUILD_NUMERIC, [this] { ACT_GEOBUILD_NUMERICExecute(); }},
        {ACT_GEOBUILD_LEN, [this] { ACT_GEOBUILD_LENExecute(); }},
        {ACT_GEOBUILD_SQ, [this] { ACT_GEOBUILD_SQExecute(); }},
        {ACT_GEOBUILD_COSMO_CLEAR, [this] { ACT_GEOBUILD_COSMO_CLEARExecute(); }},
        {ACT_GEOBUILD_COSMO_SAVE, [this] { ACT_GEOBUILD_COSMO_SAVEExecute(); }},
    };
    for (const Command& c : kCommands) {
        const ActionName name = c.action;
        project::ActionEntry entry{.name = name, .caption = U(c.caption)};
        if (c.hint)
            entry.hint = U(c.hint);
        // This command arms a map tool that stays active after the call, while the others finish
        // their work inside it. It is therefore checkable and joins the "MapTools" group.
        if (name == ACT_ROOM_CONTROL_LINE) {
            entry.checkable = true;
            entry.group = QStringLiteral("MapTools");
        }
        // The action is added before it is placed, since the menu and the toolbar refer to it by
        // name alone.
        actions.Add(entry, run.at(name));
        actions.PlaceInMenu(QString::fromLatin1(c.menu), name);
        if (c.toolBar)
            actions.PlaceOnToolBar(QString::fromLatin1(c.toolBar), name);
    }
}

void LabelTools::RegisterTools()
{
    // A tool's finish handler receives the geometry drawn with it. The control line also has an
    // arm handler, the same method its menu action runs, so both ways of starting it share one
    // path.
    project::ToolTable& table = editor_.Tools();
    table.Register(project::kToolLabel,
                   {.finish = [this](const engine::Geometry& g) { CreateMapLabel(g); }});
    table.Register(project::kToolControlLine,
                   {.arm = [this] { ACT_ROOM_CONTROL_LINEExecute(); },
                    .finish = [this](const engine::Geometry& g) { ControlMeasureLine(g); }});
}

// ---------------------------------------------------------------------------------------------
// Dimensions

QString LabelTools::NewId()
{
    // Ids link labels and amenity rows: a new one must be unused in the project.
    const engine::DataSourcePtr kvz = Project();
    // An empty result stands both for no open project and for an id that could not be given.
    // Callers stop the whole command on it instead of writing a row without an id.
    return kvz ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
}

// Adds one row per dimension text to target, linked to the room through roomid. False means an id
// could not be had; rows already added remain in target, and the caller must leave its undo step
// unfinished to take them back. A text that AddNew rejects is skipped and does not fail the call.
bool LabelTools::CreateDimensions(const engine::Geometry& geometry, const QString& roomId,
                                  bool simplify, bool outside, engine::Recordset& target)
{
    (void)simplify; // every caller simplifies
    const project::MainState& s = editor_.State();
    // A reference into the editor's state, which must stay unchanged through the loop;
    // DimensionTexts copies the style before setting the alignment of a text.
    const engine::TextStyle& style =
        s.IsSpecialFloor ? s.StyleSet.StyleRoomDistanceText500 : s.StyleSet.StyleRoomDistanceText;
    for (const engine::GeoText& t : DimensionTexts(geometry, style, outside)) {
        // The id is taken before the row is opened, so a refusal never leaves a half-filled row.
        const QString id = NewId();
        if (id.isEmpty())
            return false;
        if (!target.AddNew(t, true))
            continue;
        // The fields belong to the row AddNew has just opened, so they are set before Update
        // closes it.
        target.SetFieldValue(kId, id);
        target.SetFieldValue(kType, QStringLiteral("distance"));
        target.SetFieldValue(QStringLiteral("roomid"), roomId);
        target.Update();
    }
    RefreshMap();
    return true;
}

// Dimensions the inner side of all rooms in the recordset as one undo step. The caller checks the
// layers and the map; this method owns the step, and leaving before EndAdd abandons it. Afterwards
// the selection stays on the object layer, unlike in DimensionsOfSelection, which restores it.
void LabelTools::AddRoomDimensions(engine::Recordset& rooms, const engine::DatasetPtr& objects,
                                   engine::Selection& selection)
{
    project::UndoStep step(editor_, engine::kStepPlain);
    const engine::RecordsetPtr added = objects->Query(kAppendFilter);
    if (!added)
        return;
    for (bool ok = rooms.MoveFirst(); ok && !rooms.IsEOF(); ok = rooms.MoveNext()) {
        engine::GeometryPtr g = rooms.GetGeometry();
        if (!g)
            continue;
        // The dimensions follow the outline combined with the columns. That shape exists in memory
        // only; the room's stored geometry is not changed.
        g = CombinedWithColumns(*objects, std::move(g));
        if (!CreateDimensions(*g, rooms.GetFieldValueText(kId), true, false, *added))
            return; // the step goes back
    }
    // The new rows are recorded from the object layer's selection.
    selection.Clear();
    // The rooms may have come from this very selection, so it is switched only once the loop has
    // finished reading them.
    selection.SetDataset(objects);
    step.EndAdd(*added, false);
    RefreshMap();
}

// Takes all rooms of the floor, as the empty filter excludes none. With no rooms it leaves before
// an undo step is opened.
void LabelTools::ACT_DIST_CREATEExecute()
{
    // The prefix selects the layer of the current floor: rooms are read from one, dimensions are
    // written to the other.
    const engine::DatasetPtr rooms = FloorDataset("room_");
    const engine::DatasetPtr objects = FloorDataset("object_");
    engine::MapControl* map = editor_.QuonMap();
    const engine::RecordsetPtr rs = rooms ? rooms->Query(QString()) : nullptr;
    if (!objects || !rs || rs->RecordCount() == 0 || !map)
        return;
    AddRoomDimensions(*rs, objects, map->Selection());
}

void LabelTools::ACT_DIST_CREATE_SELECTExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    const engine::DatasetPtr objects = FloorDataset("object_");
    if (!map || !objects)
        return;
    engine::Selection& selection = map->Selection();
    // The selection must lie in the room layer of the current floor: were Floor() "2", only a
    // selection in "room_2" would pass. Other layers, and rooms of another floor, are refused with
    // the message.
    if (selection.Count() == 0 || !selection.Dataset() ||
        selection.Dataset()->Name() != QStringLiteral("room_") + Floor()) {
        editor_.RefusalMessage(U("Нет выделенных помещений."));
        return;
    }
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    if (!rs)
        return;
    AddRoomDimensions(*rs, objects, selection);
}

// Dimensions whatever is selected, from any layer, on the inner or the outer side. Columns are not
// combined in as they are for rooms, and the id of the selected object goes into roomid whatever
// its kind.
void LabelTools::DimensionsOfSelection(bool outside)
{
    engine::MapControl* map = editor_.QuonMap();
    const engine::DatasetPtr objects = FloorDataset("object_");
    if (!map || !objects || map->Selection().Count() == 0)
        return;
    engine::Selection& selection = map->Selection();
    // Taken while the selection is still the user's. The returns below happen before the selection
    // is touched, so they need no restore.
    const SavedSelection saved(selection);
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    if (!rs)
        return;
    project::UndoStep step(editor_, engine::kStepPlain);
    const engine::RecordsetPtr added = objects->Query(kAppendFilter);
    if (!added)
        return;
    for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext())
        if (const engine::GeometryPtr g = rs->GetGeometry())
            if (!CreateDimensions(*g, rs->GetFieldValueText(kId), true, outside, *added))
                return; // the step goes back
    // The new rows are recorded from the object layer's selection; the user's comes back.
    selection.Clear();
    // EndAdd must find the object layer selected, and Restore must follow it: restoring first
    // would put the user's layer in place of the one the new rows belong to.
    selection.SetDataset(objects);
    step.EndAdd(*added, true);
    saved.Restore(selection);
    RefreshMap();
}

// Deletes the rows of one type_ value from a layer of the current floor as one undo step. A
// missing layer or no matching row ends it without a step. withGeometry is passed on to the query,
// so it decides whether the records carry their shapes.
void LabelTools::DeleteFloorRecordsOfType(const char* prefix, const QString& type,
                                          bool withGeometry)
{
    WaitCursor wait;
    const engine::DatasetPtr dataset = FloorDataset(prefix);
    const engine::RecordsetPtr rs =
        dataset ? dataset->Query(engine::FieldEquals(kType, type), withGeometry) : nullptr;
    if (!rs || rs->RecordCount() == 0)
        return;
    engine::MapControl* map = editor_.QuonMap();
    // A selection in the same layer could hold ids of rows about to go, so it is dropped first.
    // Selections in other layers are kept.
    if (map && map->Selection().Count() > 0 && map->Selection().Dataset() &&
        map->Selection().Dataset()->Name() == dataset->Name())
        map->Selection().Clear();
    // The step receives the records before they are deleted, because afterwards there is nothing
    // left to record.
    project::UndoStep step(editor_, project::UndoStep::Records::Deleted, *rs, engine::kStepPlain);
    rs->DeleteRecords();
    step.End();
    RefreshMap();
}

void LabelTools::ACT_DIST_CLEARExecute()
{
    // Goes by type alone, so it takes inner and outer dimensions of the floor and also the
    // annotations that ACT_GEOBUILD_COSMO_SAVEExecute has stored as "distance".
    DeleteFloorRecordsOfType("object_", QStringLiteral("distance"), false);
}

// ---------------------------------------------------------------------------------------------
// Cosmetic annotations

void LabelTools::Annotate(Annotation what)
{
    // Writes texts for the selected shapes into the floor's cosmetic layer: vertex numbers, side
    // lengths or areas. The selected rows themselves are only read, and the user's selection is
    // put back at the end.
    engine::MapControl* map = editor_.QuonMap();
    const engine::DatasetPtr cosmetic = FloorDataset("cosmetic_");
    if (!map || map->Selection().Count() == 0 || !cosmetic)
        return;
    engine::Selection& selection = map->Selection();
    const SavedSelection saved(selection);
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    if (!rs)
        return;
    // Built scalable at 16 points, then fixed at the same size on the plan.
    engine::TextStyle style;
    style.FontName = QStringLiteral("GOST type A");
    style.Color = 0;
    style.BackColor = 0xFFFFFF;
    // The map-unit height and the fixed height below come from the same point size; changing one
    // alone would make the two disagree.
    style.FontHeight = TextSizeToMapUnits(16);
    style.Align = 1;
    style.Transparent = true;
    style.FixedSize = true;
    style.FixedFontSize = TextSizeToFixedHeight(16);
    style.Align = what == Annotation::Areas ? 4 : 2;

    project::UndoStep step(editor_, engine::kStepPlain);
    const engine::RecordsetPtr added = cosmetic->Query(kAppendFilter);
    if (!added)
        return;
    int counter = 0;
    for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
        const engine::GeometryPtr g = rs->GetGeometry();
        if (!g)
            continue;
        std::vector<AnnotationText> texts;
        if (what == Annotation::Numbers && g->GeometryType() == engine::kGeoPoint) {
            // Counts all points, including those labelled with their own topid, so the numbers
            // keep the position in the selection. Of three points where the second has topid 57,
            // the labels are 1, 57 and 3.
            ++counter;
            const QString topid = rs->GetFieldValueText(QStringLiteral("topid"));
            texts.push_back({IsRealId(topid) ? topid : QString::number(counter), g->InnerPoint()});
        } else if (what == Annotation::Numbers) {
            // Other shapes number their own vertices and leave the counter alone.
            texts = VertexNumbers(*g);
        } else if (what == Annotation::Lengths) {
            texts = SideLengths(*g);
        } else {
            // An empty list, as for a line here, adds no rows and the loop goes on to the next
            // shape.
            texts = AreaText(*g);
        }
        // The id of the annotated object, cleared if it is not a real one, so that "NULL" is not
        // stored as text.
        QString owner = rs->GetFieldValueText(kId);
        if (!IsRealId(owner))
            owner.clear();
        for (const AnnotationText& a : texts) {
            engine::GeoText t;
            t.SetTextStyle(style);
            t.AddPart({a.Text, a.At.X, a.At.Y, 0.0});
            if (!added->AddNew(t, false))
                continue;
            // In these rows type_ holds the owner's id, not a kind. Control measurements in the
            // same layer carry "control" there, which is how they are told apart.
            added->SetFieldValue(kType, owner);
            added->Update();
        }
    }
    selection.Clear();
    // The new rows lie in the cosmetic layer, so that layer has to be the selected one when the
    // step is closed.
    selection.SetDataset(cosmetic);
    step.EndAdd(*added, true);
    saved.Restore(selection);
    RefreshMap();
}

void LabelTools::ACT_GEOBUILD_NUMERICExecute()
{
    Annotate(Annotation::Numbers);
}

void LabelTools::ACT_GEOBUILD_LENExecute()
{
    Annotate(Annotation::Lengths);
}

void LabelTools::ACT_GEOBUILD_SQExecute()
{
    Annotate(Annotation::Areas);
}

// Empties the tracking layer and then the floor's cosmetic layer. The tracking layer is cleared
// outside the undo step, which covers the deleted rows alone.
void LabelTools::ACT_GEOBUILD_COSMO_CLEARExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    if (map) {
        map->TrackingLayer().Clear();
        map->TrackingLayer().Refresh();
    }
    {
        // The inner block ends the wait cursor before the panels are refreshed.
        WaitCursor wait;
        const engine::DatasetPtr cosmetic = FloorDataset("cosmetic_");
        // Without a filter the query takes annotations and control measurements alike.
        const engine::RecordsetPtr rs = cosmetic ? cosmetic->Query(QString(), false) : nullptr;
        if (rs && rs->RecordCount() > 0) {
            if (map && map->Selection().Dataset() &&
                map->Selection().Dataset()->Name() == cosmetic->Name())
                map->Selection().Clear();
            // Opened only when there are rows, so an empty layer leaves no step behind; the rows
            // are recorded before DeleteRecords removes them.
            project::UndoStep step(editor_, project::UndoStep::Records::Deleted, *rs,
                                   engine::kStepPlain);
            rs->DeleteRecords();
            step.End();
        }
    }
    // Runs even if nothing was deleted, since the tracking layer may have changed.
    editor_.services().Project().UpdateSelectionActions(true);
    RefreshPanels(true);
    RefreshMap();
}

// Moves the cosmetic rows of the floor into the object layer as "distance" rows, after a
// confirmation. Their former type_, an owner's id or "control", is not carried over and roomid is
// not set, so a moved row keeps its geometry but no link to a room.
void LabelTools::ACT_GEOBUILD_COSMO_SAVEExecute()
{
    if (common::AskConfirm(U("Сохранить всю косметику в слой промеров?"),
                           common::mbOK | common::mbCancel) != common::mrOk)
        return;
    const engine::DatasetPtr cosmetic = FloorDataset("cosmetic_");
    const engine::DatasetPtr objects = FloorDataset("object_");
    const engine::RecordsetPtr rs = cosmetic ? cosmetic->Query(QString()) : nullptr;
    engine::MapControl* map = editor_.QuonMap();
    if (rs && objects && map && rs->RecordCount() > 0) {
        // The additions and the deletions make one step: one undo brings the cosmetics back.
        project::UndoStep step(editor_, engine::kStepPlain);
        const engine::RecordsetPtr added = objects->Query(kAppendFilter);
        if (!added)
            return;
        for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
            const engine::GeometryPtr g = rs->GetGeometry();
            if (!g)
                continue;
            const QString id = NewId();
            // Nothing has been deleted yet at this point: the cosmetic rows are removed only after
            // the loop has copied them.
            if (id.isEmpty())
                return; // the step goes back
            if (!added->AddNew(*g, false))
                continue;
            added->SetFieldValue(kId, id);
            added->SetFieldValue(kType, QStringLiteral("distance"));
            added->Update();
        }
        if (map->Selection().Dataset() && map->Selection().Dataset()->Name() == cosmetic->Name())
            map->Selection().Clear();
        // The deletions join the batch of the open step and must do so before DeleteRecords.
        // Without a history there is nothing to record to, and the move still goes ahead.
        if (step.History())
            step.History()->AddToBatch(engine::kBatchDeleted, *rs);
        rs->DeleteRecords();
        // The additions are closed against the object layer. The user's selection is not restored
        // here, as it may have pointed at rows now deleted.
        map->Selection().Clear();
        map->Selection().SetDataset(objects);
        step.EndAdd(*added, true);
    }
    editor_.services().Project().UpdateSelectionActions(true);
    RefreshPanels(true);
    RefreshMap();
}

// ---------------------------------------------------------------------------------------------
// Control measurement

void LabelTools::ACT_ROOM_CONTROL_LINEExecute()
{
    editor_.services().Project().ArmTool(project::kToolControlLine);
    // Keyboard focus moves from the menu or panel to the map, so keys pressed while drawing go
    // there.
    if (engine::MapControl* map = editor_.QuonMap())
        map->setFocus();
}

// Finishes the control line: finds the walls and openings it crosses, cuts it at their outlines,
// and writes the piece lengths, the two end labels and the line itself to the cosmetic layer. All
// exits go through rearm, so the tool is ready for the next line even when nothing could be
// measured.
void LabelTools::ControlMeasureLine(const engine::Geometry& tracked)
{
    project::ProjectServices& p = editor_.services().Project();
    const auto rearm = [&] {
        p.StartCreateTool();
        RefreshMap();
    };
    if (tracked.GeometryType() != engine::kGeoLine)
        return rearm();
    // The cast relies on the type check just above.
    const auto& line = static_cast<const engine::GeoLine&>(tracked);
    const engine::DatasetPtr objects = FloorDataset("object_");
    // Parts and points count from 1. The first two points of the first part become the ends of the
    // measurement, so a part with fewer cannot be measured.
    const engine::Points first = line.GetPart(1);
    if (!objects || first.Count() < 2)
        return rearm();
    const engine::RecordsetPtr crossed = objects->QueryByGeometry(
        line, 5,
        engine::FilterOr({engine::FieldEquals(kType, QStringLiteral("wall")),
                          engine::FieldEquals(kType, QStringLiteral("window")),
                          engine::FieldEquals(kType, QStringLiteral("door")),
                          engine::FieldEquals(kType, QStringLiteral("empty"))}));
    if (!crossed || crossed->RecordCount() == 0)
        return rearm();
    engine::Points cuts;
    for (bool ok = crossed->MoveFirst(); ok && !crossed->IsEOF(); ok = crossed->MoveNext()) {
        const engine::GeometryPtr g = crossed->GetGeometry();
        if (!g)
            continue;
        const QString type = crossed->GetFieldValueText(kType);
        // Declared outside the branch because outline below may refer to it and must not outlive
        // it.
        std::unique_ptr<engine::Geometry> footprint;
        if (type != QLatin1String("wall"))
            footprint = editor_.services().Walls().OpeningFootprint(*g, type);
        // Without a footprint the opening's own outline is where the line crosses it.
        const engine::Geometry& outline = footprint ? *footprint : *g;
        const engine::Points crossings = line.Operation34(outline);
        // Neighbouring outlines can give the same crossing twice; MeasureControlLine drops the
        // repeats.
        for (const engine::Point& c : crossings.Data())
            cuts.Add(c);
    }
    const engine::Point start = first.Item(1);
    const engine::Point end = first.Item(2);
    const ControlMeasure m = MeasureControlLine(start, end, cuts);
    const engine::DatasetPtr cosmetic = FloorDataset("cosmetic_");
    // No points in the result means the line has no cut between its ends, so no rows are written.
    if (m.Points.Count() == 0 || !cosmetic)
        return rearm();

    const project::MainState& s = editor_.State();
    // A copy, so the red colour and the font set here do not leak into the project's style set.
    engine::TextStyle style = s.StyleSet.StyleRoomDistanceText;
    style.Color = 255;
    style.FontName = QStringLiteral("Arial");
    style.FixedSize = true;
    style.FixedFontSize = ControlTextSize(s.StyleSet.StyleRulerSize);
    engine::Style lineStyle;
    lineStyle.Color = 255;

    const engine::RecordsetPtr rs = cosmetic->Query(kAppendFilter);
    // Adds one row marked "control", the type ACT_ROOM_CONTROL_CLEARExecute deletes by. The rows
    // are written without an UndoStep, and a null recordset turns the call into a no-op.
    const auto write = [&rs](const engine::Geometry& g) {
        if (rs && rs->AddNew(g, false)) {
            rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("control"));
            rs->Update();
        }
    };
    for (const ControlMeasure::Piece& piece : m.Pieces) {
        // A piece too short to caption has an empty text; its length is still part of the total at
        // the end label.
        if (piece.Caption.isEmpty())
            continue;
        std::unique_ptr<engine::GeoText> caption = walls::SegmentCaptionText(
            piece.Caption, piece.From.X, piece.From.Y, piece.To.X, piece.To.Y, style);
        if (!caption)
            continue;
        // The look is set again on the finished caption. Align is left out on purpose of
        // placement: it stays as SegmentCaptionText made it.
        engine::TextStyle& cs = caption->GetTextStyle();
        cs.Color = style.Color;
        cs.FontName = style.FontName;
        cs.FixedSize = style.FixedSize;
        cs.FixedFontSize = style.FixedFontSize;
        cs.FontHeight = style.FontHeight;
        write(*caption);
    }
    // The start gets the zero label and the end the total, with alignments that depend on the
    // direction of the line.
    for (const auto& [text, at, align] :
         {std::tuple{m.StartText, start, m.StartAlign}, std::tuple{m.EndText, end, m.EndAlign}}) {
        engine::GeoText t;
        // Copied per label, so the alignment of one end does not carry over to the other.
        engine::TextStyle ts = style;
        ts.Align = align;
        t.SetTextStyle(ts);
        t.AddPart({text, at.X, at.Y, 0.0});
        write(t);
    }
    // The tracked line is const, so a copy takes the red style and goes in as the last row.
    engine::GeoLine measured = line;
    measured.SetStyle(lineStyle);
    write(measured);
    rearm();
}

void LabelTools::ACT_ROOM_CONTROL_CLEARExecute()
{
    DeleteFloorRecordsOfType("cosmetic_", QStringLiteral("control"), true);
}

} // namespace annotation
