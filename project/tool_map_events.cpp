// The main map's events: each handed to the armed tool, to the panels that follow the
// selection, or to the upkeep of labels and cosmetic records; and the keyboard hook of the plan.

#include "project/tool_controller.h"

#include "common/geometry_kernel.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/map_view.h"
#include "project/object_kind.h"
#include "project/project_datasets.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace project {
namespace {

// The Cyrillic literals are UTF-8 bytes; QLatin1String would turn each byte into a character of
// its own, so both the messages and the comparison with the setting go through here.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kType = QStringLiteral("type_");
// In a record of type_ "label", field1 holds the id_ of the labelled object, field2 the value by
// which the label service rebuilds or opens the label, field3 the part ("text" or "line"), and
// field7 is "room" when the labelled object lies in the room_ dataset.
const QString kField1 = QStringLiteral("field1");
const QString kField2 = QStringLiteral("field2");
const QString kField3 = QStringLiteral("field3");
const QString kField7 = QStringLiteral("field7");
const QString kId = QStringLiteral("id_");

bool IsOneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A change to either type is followed by WallUpdateMessage, after a plain edit as well as after a
// proportional resize.
bool IsWallOrColumn(const QString& type)
{
    return type == QLatin1String("wall") || type == QLatin1String("column");
}

// The click now taken picks what lies under the cursor.
bool PicksUnderCursor(const ToolEntry* entry, const MainState& s)
{
    if (!entry)
        return false;
    // ToolArmed stands for "no point taken yet": QuonMapTracking clears it on the first tracking
    // event. A FirstClick tool therefore picks under the cursor for its first point and takes the
    // snapped point after that.
    return entry->facts.pick == ClickPick::Always ||
           (entry->facts.pick == ClickPick::FirstClick && s.ToolArmed);
}

// The record of that QmID in the dataset, positioned on it; null when there is none.
engine::RecordsetPtr RecordById(const engine::DatasetPtr& dataset, qint64 id)
{
    if (!dataset)
        return nullptr;
    engine::RecordsetPtr rs = dataset->Query(engine::QmIdEquals(id));
    // A query that matches nothing can still give a recordset, so the count is tested as well as
    // the pointer; callers may read fields at once from what they get.
    if (!rs || rs->RecordCount() == 0 || !rs->MoveFirst())
        return nullptr;
    return rs;
}

// A stored id that names something: neither empty nor a null.
bool IsRealId(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String("NULL");
}

// The modifier named by the proportional-resize setting.
Qt::KeyboardModifiers SecondResizeModifier(const QString& text)
{
    // Surrounding blanks and the case of the Latin names do not matter, so " shift " gives Shift.
    // "Alt" adds nothing here because the callers' mask holds Alt already, and text that is not
    // recognised, the empty one included, falls back to Meta.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0 || t == U("Нет"))
        return {};
    if (t.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
        return Qt::ShiftModifier;
    if (t.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
        return Qt::ControlModifier;
    return Qt::MetaModifier;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Binding

void ToolController::BindMap()
{
    engine::MapControl* map = Map();
    // A second call for the same map stops here; otherwise every signal would be connected twice
    // and each handler would run twice per event. boundMap_ turns null when its map is destroyed,
    // so a map created later is bound afresh.
    if (!map || boundMap_ == map)
        return;
    boundMap_ = map;
    using M = engine::MapControl;
    // Without the test of quietAction_, the switch from Select to ProgramSelect inside
    // QuonMapActionChanged would enter that handler again while it is still running.
    connect(map, &M::OnActionChanged, this, [this](int old) {
        if (!quietAction_)
            QuonMapActionChanged(old);
    });
    connect(map, &M::OnAfterGeometryAdded, this, &ToolController::QuonMapAfterGeometryAdded);
    connect(map, &M::OnAfterGeometryModified, this, &ToolController::QuonMapAfterGeometryModified);
    connect(map, &M::OnBeforeGeometryModified, this,
            &ToolController::QuonMapBeforeGeometryModified);
    connect(map, &M::OnBeforeGeometryDeleted, this, &ToolController::QuonMapBeforeGeometryDeleted);
    // A selection made in the control refreshes the panels, hence true. QuonMapMouseUp calls the
    // same handler with false after it has filled the selection itself.
    connect(map, &M::OnGeometrySelected, this, [this](int) { QuonMapGeometrySelected(true); });
    connect(map, &M::OnDblClick, this, &ToolController::QuonMapDblClick);
    connect(map, &M::OnMouseDown, this, &ToolController::QuonMapMouseDown);
    connect(map, &M::OnMouseMove, this, &ToolController::QuonMapMouseMove);
    connect(map, &M::OnMouseUp, this, &ToolController::QuonMapMouseUp);
    connect(map, &M::OnTracking, this, &ToolController::QuonMapTracking);
    connect(map, &M::OnTracked, this, &ToolController::QuonMapTracked);
    connect(map, &M::OnAfterPointInput, this, &ToolController::QuonMapAfterPointInput);
    connect(map, &M::OnBeginEditHandle, this, &ToolController::QuonMapBeginEditHandle);
    connect(map, &M::OnEndEditHandle, this, &ToolController::QuonMapEndEditHandle);
    connect(map, &M::OnKeyPress, this, &ToolController::QuonMapKeyPress);
    connect(map, &M::OnKeyDown, this, &ToolController::QuonMapKeyDown);
    // The wheel zooms through the map view's own hook; the map's event stays unbound.

    QString settings = common::GlobalVar().Settings.SettingsFile;
    if (settings.isEmpty())
        settings = QString::fromUtf8(common::kSettingsFileName);
    // The setting is read while the map is being bound. With the default "Meta" the mask becomes
    // Alt and Meta, with "Ctrl" it becomes Alt and Ctrl, and with "Нет" Alt stays alone.
    SetProportionalResizeModifiers(
        Qt::AltModifier |
        SecondResizeModifier(common::IniReadString(settings, QStringLiteral("INTERFACE"),
                                                   QString::fromLatin1(kProportionalResizeKey),
                                                   QStringLiteral("Meta"))));
    // The filter sits on the application and compares the watched object with the current map, so
    // binding another map needs no second installation.
    if (!hooked_) {
        qApp->installEventFilter(this);
        hooked_ = true;
    }
}

void ToolController::SetProportionalResizeModifiers(Qt::KeyboardModifiers modifiers)
{
    // Alt is added whatever the caller passes, so an empty argument still leaves one working
    // modifier.
    proportionalModifiers_ = modifiers | Qt::AltModifier;
}

bool ToolController::ResizeModifierHeld() const
{
    // Two sources are joined: the modifiers eventFilter noted at the last mouse event on the map,
    // and the state the window system reports now. A key let go just after the last mouse event
    // therefore still counts, and any one key of the mask is enough.
    const Qt::KeyboardModifiers held =
        mapMouseModifiers_ | QGuiApplication::queryKeyboardModifiers();
    return (held & proportionalModifiers_) != 0;
}

void ToolController::RefreshPanels(bool keepKindList)
{
    Services& s = editor_.services();
    s.Rooms().ShowObjectInfo(keepKindList, false);
    s.Rooms().ShowMaterialPanel(false);
    s.Styles().ShowPropertyPanel(keepKindList, false);
}

// ---------------------------------------------------------------------------------------------
// Actions, additions and changes

void ToolController::QuonMapActionChanged(int)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    try {
        const int action = map->Action();
        if (action == engine::kActionSelect) {
            // The user's selection Action is replaced by the program's own on both maps, so that
            // plan and historic plan select in the same mode. The quiet setter keeps this handler
            // from being entered again.
            SetActionQuiet(*map, engine::kActionProgramSelect);
            if (engine::MapControl* hist = editor_.QuonMapHist())
                (void)hist->SetAction(engine::kActionProgramSelect);
        }
        // The local action still holds the value read before the switch above, so both codes are
        // tested. A map set straight to the program's selection ticks the command in the same way.
        if (action == engine::kActionSelect || action == engine::kActionProgramSelect) {
            SetChecked(ACT_TOOL_SELECT, true);
            map->Refresh();
            if (engine::MapControl* hist = editor_.QuonMapHist())
                hist->Refresh();
        }
    } catch (...) {
        // A failure here must not stop the map's own change of the Action.
    }
}

void ToolController::QuonMapAfterGeometryAdded(qint64)
{
    if (Busy())
        return;
    UpdateUndoRedoActions();
    UpdateSelectionActions(true);
    editor_.services().Rooms().ShowObjectInfo(false, false);
    editor_.services().Styles().ShowPropertyPanel(false, false);
}

void ToolController::QuonMapAfterGeometryModified(qint64 id)
{
    if (Busy())
        return;
    UpdateUndoRedoActions();
    engine::MapControl* map = Map();
    // The event carries only an id, and the dataset to look it up in is that of the selection.
    // With nothing selected the labels and walls are left as they are; the undo commands have been
    // updated by then.
    if (!map || map->Selection().Count() == 0)
        return;
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    if (!dataset || !dataset->Name().contains(QLatin1String("object_")))
        return;
    engine::RecordsetPtr rs = RecordById(dataset, id);
    if (!rs)
        return;
    Services& s = editor_.services();
    const QString type = rs->GetFieldValueText(kType);
    // Walls and columns end here: they get the wall message and skip the label refresh below.
    if (IsWallOrColumn(type)) {
        s.Walls().WallUpdateMessage();
        return;
    }
    // Moving the text rebuilds its label from field2, while a changed leader is passed on as a
    // record. Neither case returns, so a label still goes through the kind test below.
    if (type == QLatin1String("label")) {
        const QString part = rs->GetFieldValueText(kField3);
        if (part == QLatin1String("text"))
            s.Labels().RebuildLabel(rs->GetFieldValueText(kField2), false);
        else if (part == QLatin1String("line"))
            s.Labels().UpdateLeaderAfterLabelMove(*rs);
    }
    const QString kind = GetObjectKind(dataset->Name(), *rs);
    if (!kind.isEmpty() && kind != QLatin1String("cosmetic_"))
        s.Labels().RefreshLabelsOfRecord(*rs);
}

void ToolController::QuonMapBeforeGeometryModified(engine::GeometryEvent& event)
{
    if (Busy())
        return;
    // Handles 1 to 8 are those of the selection box. The index was stored by
    // QuonMapBeginEditHandle, so this handler relies on the drag having been announced before the
    // change.
    const bool boxHandle = EditHandleIndex >= 1 && EditHandleIndex <= 8;
    // The proportional resize of the end of the drag takes over.
    if (boxHandle && ResizeModifierHeld()) {
        // Cancelling keeps the geometry at its old size. ProportionalResize starts from the bounds
        // of the stored geometry, and a stretch already applied by the map would be counted a
        // second time.
        event.bCancel = true;
        return;
    }
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0 || !map->Selection().Dataset())
        return;
    engine::RecordsetPtr rs = RecordById(map->Selection().Dataset(), event.nGeometryID);
    if (!rs)
        return;
    if (rs->GetFieldValueText(kType) == QLatin1String("label")) {
        // A label's text moves only as a whole, its leader only by its vertices.
        const QString part = rs->GetFieldValueText(kField3);
        if (part == QLatin1String("text") && EditHandleIndex != engine::kHandleMove)
            event.bCancel = true;
        else if (part == QLatin1String("line") && EditHandleIndex != engine::kHandleVertex)
            event.bCancel = true;
        return;
    }
    // A text geometry refuses the box handles but can still be moved; ProportionalResize leaves
    // texts out as well.
    if (boxHandle) {
        const engine::GeometryPtr g = rs->GetGeometry();
        if (g && g->GeometryType() == engine::kGeoText)
            event.bCancel = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Deletion

void ToolController::QuonMapBeforeGeometryDeleted(engine::GeometryEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    if (!dataset)
        return;
    engine::RecordsetPtr rs = RecordById(dataset, event.nGeometryID);
    if (!rs)
        return;
    const QString name = dataset->Name();
    const QString type = rs->GetFieldValueText(kType);
    if (type == QLatin1String("label")) {
        const QString part = rs->GetFieldValueText(kField3);
        if (part == QLatin1String("line")) {
            // The leader is not deleted alone: the user is told to do it in the label's settings
            // window, and the record stays.
            editor_.RefusalMessage(U("Удаление выноса сделайте в окне настройки метки."));
            event.bCancel = true;
            return;
        }
        if (part == QLatin1String("text")) {
            try {
                // A false result means the labels were not deleted, and the map must then keep the
                // record too. An exception instead ends the handler with bCancel untouched, so the
                // map's own deletion goes on.
                if (!editor_.services().Labels().DeleteLabelsOf(
                        static_cast<int>(event.nGeometryID))) {
                    event.bCancel = true;
                    return;
                }
            } catch (...) {
                return;
            }
        }
    }
    // Kind and id are read now, while the record still exists; after the deletion there would be
    // nothing left to find its labels and cosmetic records by.
    const QString kind = ObjectKindOf(name, rs->GetFieldValueText(QStringLiteral("level_")), type);
    const QString id = rs->GetFieldValueText(kId);
    // Without an id nothing belongs to the record: an empty one would match every label and
    // cosmetic record that belongs to nothing either.
    if (!IsRealId(id))
        return;
    // Labels of rooms and of the whole-object kinds go with them.
    static const char* const labelled[] = {"room_", "room", "house", "line", "line-el", "land"};
    for (const char* k : labelled) {
        if (kind == QLatin1String(k)) {
            DeleteCascade(true, id);
            break;
        }
    }
    // Cosmetic records are removed only for records of an object_ dataset. A deleted room takes
    // its labels with it but starts no cosmetic cascade.
    if (name.contains(QLatin1String("object_")))
        DeleteCascade(false, id);
}

// labels: the labels in object_<floor> whose field1 is id; else the records of
// cosmetic_<floor> whose type_ is id. The id is a literal of the filter, never its text.
void ToolController::DeleteCascade(bool labels, const QString& id)
{
    engine::Workspace* ws = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        ws ? ws->Datasources().Item(QLatin1String(kProjectAlias)) : nullptr;
    if (!kvz)
        return;
    // The target is always on the current floor: with the suffix 2 the labels are sought in
    // object_2 and the cosmetic records in cosmetic_2. A floor without that dataset ends the
    // cascade quietly.
    const QString floor = editor_.services().Project().FloorSuffix();
    const engine::DatasetPtr target = kvz->Datasets().Item(
        (labels ? QStringLiteral("object_") : QStringLiteral("cosmetic_")) + floor);
    if (!target)
        return;
    // Labels need both conditions, because field1 is also a field of records that are not labels.
    // A cosmetic record carries its owner's id directly in type_, so one condition is enough.
    const QString filter =
        labels ? engine::FilterAnd({engine::FieldEquals(kType, QStringLiteral("label")),
                                    engine::FieldEquals(kField1, id)})
               : engine::FieldEquals(kType, id);
    engine::RecordsetPtr doomed = target->Query(filter, false);
    if (doomed && doomed->RecordCount() > 0)
        doomed->DeleteRecords();
    RefreshMap();
}

// ---------------------------------------------------------------------------------------------
// Selection

void ToolController::QuonMapGeometrySelected(bool fromControl)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    const engine::DatasetPtr dataset = selection.Dataset();
    const QString name = dataset ? dataset->Name() : QString();
    // Layers are named by dataset and data source alias joined with "@", the form the layer list
    // and the editable-layer name are compared in.
    const QString layerName = name + QLatin1Char('@') + QLatin1String(kProjectAlias);
    const bool floorData = name.contains(QLatin1String("object_")) ||
                           name.contains(QLatin1String("room_")) ||
                           name.contains(QLatin1String("cosmetic_"));
    if (floorData) {
        // The layer of what was just selected becomes the editable one, so that the handles act on
        // it. The comparison ignores case and spares a redraw when that layer is editable already;
        // a dataset without a layer on the map changes nothing.
        if (map->Layers().Item(layerName) &&
            map->Layers().EditableLayerName().compare(layerName, Qt::CaseInsensitive) != 0) {
            map->Layers().SetEditableLayer(layerName);
            map->Refresh();
        }
        // The old value is kept because the vertex test below compares the selection before this
        // event with the present one.
        const bool previous = SingleEditableSelected;
        SingleEditableSelected = false;
        if (engine::RecordsetPtr rs = selection.ToRecordset();
            rs && rs->RecordCount() == 1 && rs->MoveFirst()) {
            const engine::GeometryPtr g = rs->GetGeometry();
            // One selected record counts unless its geometry is compound; a record without a
            // geometry counts too. An empty or multiple selection leaves the flag false.
            SingleEditableSelected = !g || g->GeometryType() != engine::kGeoCompound;
        }
        // While the vertex command is ticked, its Action is set again if the map has left it, if
        // the selection before was not a single plain record, or if the dataset has changed. Going
        // from one single object to another of the same dataset leaves the Action alone.
        if (Checked(ACT_OBJ_VERTEX) && Enabled(ACT_OBJ_VERTEX)) {
            if (map->Action() != engine::kActionVertexEdit || !previous ||
                LastSelectedDataset != name)
                map->SetAction(engine::kActionVertexEdit);
        }
    }
    // This must follow the vertex test, which needs the dataset of the previous selection; set
    // earlier, the names would always be equal.
    LastSelectedDataset = name;
    if (Checked(ACT_OPPTS_EDITABLE) && name.contains(QLatin1String("x_")) &&
        map->Layers().Item(layerName) &&
        map->Layers().EditableLayerName().compare(layerName, Qt::CaseInsensitive) != 0) {
        map->Layers().SetEditableLayer(layerName);
        map->Refresh();
    }
    if (fromControl)
        RefreshPanels(false);
}

void ToolController::QuonMapDblClick()
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    engine::Selection& selection = map->Selection();
    // RightClickCleared is set by a right press that cleared the selection and reset by a left or
    // middle press, so a double click of the left button on an empty spot does not switch to the
    // hand.
    if (selection.Count() == 0 && RightClickCleared) {
        // A double click of the right button on an empty plan: the hand.
        (void)map->SetAction(engine::kActionPan);
        SetChecked(ACT_TOOL_PAN, true);
        map->Refresh();
        RightClickCleared = false;
        return;
    }
    const QString floor = editor_.services().Project().FloorSuffix();
    const engine::DatasetPtr dataset = selection.Dataset();
    // From here on only a single record of the current floor's object dataset is served. Rooms,
    // cosmetic records and multiple selections ignore the double click.
    if (selection.Count() != 1 || !dataset || dataset->Name() != QStringLiteral("object_") + floor)
        return;
    engine::RecordsetPtr rs = selection.ToRecordset();
    if (!rs || !rs->MoveFirst())
        return;
    if (rs->GetFieldValueText(kType) == QLatin1String("label") &&
        rs->GetFieldValueText(kField3) == QLatin1String("text")) {
        const engine::DataSourcePtr kvz = dataset->DataSource();
        // The label does not say its object's kind, so the object is looked up: field7 chooses
        // between room_ and object_, field1 gives the id_, and the kind follows from the record
        // found.
        const bool ofRoom = rs->GetFieldValueText(kField7) == QLatin1String("room");
        const QString objectsName =
            (ofRoom ? QStringLiteral("room_") : QStringLiteral("object_")) + floor;
        const engine::DatasetPtr objects = kvz ? kvz->Datasets().Item(objectsName) : nullptr;
        QString kind;
        if (objects) {
            engine::RecordsetPtr labelled =
                objects->Query(engine::FieldEquals(kId, rs->GetFieldValueText(kField1)));
            if (labelled && labelled->RecordCount() > 0 && labelled->MoveFirst())
                kind = GetObjectKind(objects->Name(), *labelled);
        }
        // The kind is also empty when the labelled object no longer exists or its dataset is
        // absent; the user then gets the same refusal as for a kind that takes no labels.
        if (kind.isEmpty() || kind == QLatin1String("cosmetic_")) {
            common::ShowMessage(U("Нельзя устанавливать метки для объектов данного типа."));
            return;
        }
        editor_.services().Labels().OpenLabelEditor(kind, rs->GetFieldValueText(kField2));
        return;
    }
    // Outside labels, only a text geometry reacts to a double click, by opening the text command.
    const engine::GeometryPtr g = rs->GetGeometry();
    if (g && g->GeometryType() == engine::kGeoText)
        Run(ACT_TEXT_EDIT);
}

// ---------------------------------------------------------------------------------------------
// The mouse

void ToolController::QuonMapMouseDown(engine::MapMouseEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    MainState& s = editor_.State();
    if (event.Button == Qt::LeftButton) {
        RightClickCleared = false;
        // A shape left half drawn starts again; one whose first corner the map holds is
        // finished by this click.
        if (const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
            entry && entry->facts.leftClickRestarts && !s.ToolArmed && map->PointsTaken() == 0)
            StartCreateTool();
        // The flag is cleared on each left press, so a Ctrl drag whose release was never handled
        // cannot leak into the next one.
        CtrlDragSelect = false;
        const int action = map->Action();
        if ((event.Shift & Qt::ControlModifier) && !event.Double &&
            (action == engine::kActionProgramSelect || action == engine::kActionSelect)) {
            // Start point and selection are noted before the drag goes on, because QuonMapMouseUp
            // needs the state from before it to decide which records to flip.
            CtrlDragSelect = true;
            CtrlDragStart = map->PixelToMap(QPointF(event.X, event.Y));
            CtrlDragPrevSelection = map->Selection().ToRecordset();
        }
        return;
    }
    if (event.Button == Qt::RightButton) {
        // The points are unset before the tool's hook runs, so a rightFinish hook cannot use them
        // and has to work from TrackPoints.
        s.ShapeStartPoint = s.ShapeSecondPoint = UnsetPoint();
        s.PickedPoint1 = s.PickedPoint2 = s.PickedPoint3 = UnsetPoint();
        ClearTracking();
        if (const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
            entry && s.ToolMode != kToolNone) {
            // A Finish tool runs its hook only with enough points: with rightAtLeast at 3 and two
            // points in TrackPoints, the click neither finishes nor restarts it.
            if (entry->facts.right == RightButton::Restart)
                StartCreateTool();
            else if (entry->facts.right == RightButton::Finish &&
                     s.TrackPoints.Count() >= entry->facts.rightAtLeast && entry->hooks.rightFinish)
                entry->hooks.rightFinish();
        }
        // The Action is read after the restart or finish above, since either may have changed it.
        // Only the selecting, panning and zooming Actions clear the selection; a right click
        // during drawing leaves it.
        const int action = map->Action();
        if (IsOneOf(action,
                    {engine::kActionSelect, engine::kActionProgramSelect, engine::kActionCentre,
                     engine::kActionPan, engine::kActionZoomIn, engine::kActionZoomOut})) {
            map->Selection().Clear();
            map->Refresh();
            RightClickCleared = true;
            SingleEditableSelected = false;
        }
        return;
    }
    if (event.Button == Qt::MiddleButton) {
        RightClickCleared = false;
        Run(ACT_GEOBUILD_MOVE);
    }
}

void ToolController::QuonMapMouseMove(engine::MapMouseEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    MainState& s = editor_.State();
    LastMouseX = event.X;
    LastMouseY = event.Y;
    const QPointF pixel(event.X, event.Y);
    const engine::Point under = map->PixelToMap(pixel);
    editor_.SetStatusText(kStatusCoordinates, CursorStatusText(under.X, under.Y));
    editor_.SetStatusText(kStatusScale, ScaleStatusText(ScaleDenominator(map->ViewScale())));
    const ToolCode mode = s.ToolMode;
    const ToolEntry* entry = editor_.Tools().Find(mode);
    // The previews go where the click would land: on the point snapped to when caught, under
    // the cursor for a tool that picks.
    const engine::Point p = PicksUnderCursor(entry, s) ? under : map->TrackPoint(pixel);

    // Once a first point is taken (QuonMapAfterPointInput sets ShapeStartPoint) and the live
    // dimensions are on, they take the place of the tool's preview for these Actions. The earlier
    // tracking goes first, so that the dimensions of each mouse move do not pile up.
    if (s.TrackingInfoShow && !IsUnset(s.ShapeStartPoint) &&
        IsOneOf(map->Action(), {22, 24, 26, 28, 29, 32, 47, 48})) {
        ClearTracking();
        editor_.services().Drawing().ShowLiveDimensions(p.X, p.Y);
        return;
    }
    if (!entry || mode == kToolNone || !entry->hooks.preview)
        return;
    // Such a tool has nothing to show until its first point is taken, which is when ToolArmed
    // falls.
    if (entry->facts.previewAfterFirst && s.ToolArmed)
        return;
    entry->hooks.preview(false, p.X, p.Y);
    // The last cursor point of a vertex tool is kept for ShortcutKey: after Delete removes a
    // vertex, the preview is drawn again to this point without waiting for a mouse move.
    if (entry->facts.feed == TrackFeed::Vertices)
        s.PickedPoint1 = p;
}

void ToolController::QuonMapMouseUp(engine::MapMouseEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    // This is read before UpdateSelectionActions changes it. At the end it tells whether this
    // click emptied a selection, the case in which the object panels are hidden.
    const bool copyEnabledBefore = Enabled(ACT_OBJ_COPY);
    const int action = map->Action();
    if (event.Button == Qt::LeftButton && (event.Shift & Qt::ControlModifier) &&
        (action == engine::kActionProgramSelect || action == engine::kActionSelect) &&
        CtrlDragSelect) {
        const engine::Point end = map->PixelToMap(QPointF(event.X, event.Y));
        // A Ctrl click without movement has no box and is left to the map's own selection.
        if (common::Distance(CtrlDragStart.X, CtrlDragStart.Y, end.X, end.Y) > 0) {
            engine::Selection& selection = map->Selection();
            const int count = selection.Count();
            engine::Workspace* ws = editor_.Workspace();
            const engine::DataSourcePtr kvz =
                ws ? ws->Datasources().Item(QLatin1String(kProjectAlias)) : nullptr;
            const QString floor = editor_.services().Project().FloorSuffix();
            // A drag extends the dataset already selected from; only with an empty selection does
            // it start from the current floor's objects. Datasets outside the project's data
            // source are not touched.
            engine::DatasetPtr dataset =
                count > 0
                    ? selection.Dataset()
                    : (kvz ? kvz->Datasets().Item(QStringLiteral("object_") + floor) : nullptr);
            if (dataset && dataset->DataSourceAlias() == QLatin1String(kProjectAlias)) {
                // The corners run round the box: a drag from (0, 0) to (4, 3) gives (0, 0), (4,
                // 0), (4, 3), (0, 3).
                const engine::GeoRegion box(engine::Points{{CtrlDragStart.X, CtrlDragStart.Y},
                                                           {end.X, CtrlDragStart.Y},
                                                           {end.X, end.Y},
                                                           {CtrlDragStart.X, end.Y}});
                engine::RecordsetPtr found = dataset->QueryByGeometry(box, 5);
                // Rooms are tried only when the box holds no object, so objects take precedence
                // over the rooms they stand in.
                if (found && found->RecordCount() == 0 &&
                    dataset->Name().startsWith(QLatin1String("object_")) && kvz) {
                    dataset = kvz->Datasets().Item(QStringLiteral("room_") + floor);
                    found = dataset ? dataset->QueryByGeometry(box, 5) : nullptr;
                }
                if (found && found->RecordCount() > 0) {
                    // An empty selection has no dataset yet and needs one before ids can be added,
                    // since ids mean something only within a dataset.
                    if (count == 0)
                        selection.SetDataset(dataset);
                    // What was selected before the drag flips; a selection of another dataset
                    // says nothing about these records.
                    engine::Recordset* prev =
                        CtrlDragPrevSelection && CtrlDragPrevSelection->Dataset() &&
                                CtrlDragPrevSelection->Dataset()->Name() == dataset->Name()
                            ? CtrlDragPrevSelection.get()
                            : nullptr;
                    // With 3 and 5 selected before the drag and still selected, a box that finds 5
                    // and 7 removes 5 and adds 7, leaving 3 and 7. Records outside the box keep
                    // their state.
                    for (qint64 id : found->IDs()) {
                        if (prev && prev->SeekID(id))
                            selection.Remove(id);
                        else
                            selection.Add(id);
                    }
                    // The selection was started by the program, so the handler is called by hand
                    // to make the layer editable. False leaves the panels alone.
                    if (count == 0)
                        QuonMapGeometrySelected(false);
                    map->InvalidateSelection();
                    map->Refresh();
                }
            }
        }
        CtrlDragSelect = false;
    }
    UpdateSelectionActions(true);
    if (Checked(ACT_OBJ_VERTEX_ADD))
        Run(ACT_OBJ_VERTEX_ADD);
    if (map->Selection().Count() == 0 && copyEnabledBefore)
        editor_.services().Rooms().HideObjectPanels();
}

// ---------------------------------------------------------------------------------------------
// Tracking

void ToolController::QuonMapTracking(engine::TrackingEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    MainState& s = editor_.State();
    const int action = map->Action();
    const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
    // No tool means no feed. This also guards the entry pointer: the branches that dereference it
    // run only for a feed other than None, which needs an entry.
    const TrackFeed feed = entry && s.ToolMode != kToolNone ? entry->facts.feed : TrackFeed::None;
    const auto trackPreview = [entry] {
        if (entry->hooks.trackPreview)
            entry->hooks.trackPreview();
    };
    if (IsOneOf(action, {engine::kActionTrackRectangle, engine::kActionTrackLine,
                         engine::kActionTrackCircleRadius, engine::kActionTrackCircleDiameter})) {
        // The first tracking event after arming only fixes the start point. Length and angle have
        // no meaning yet, so neither the panel nor the preview is fed.
        if (s.ToolArmed) {
            s.TrackStartPoint = {event.x, event.y};
            s.ToolArmed = false;
            return;
        }
        // With the cursor back on the start point there is no direction, so the last angle and
        // preview stay.
        if (event.x == s.TrackStartPoint.X && event.y == s.TrackStartPoint.Y)
            return;
        const int angle = TrackAngleFromAzimuth(event.dCurrentAngle);
        s.TrackCurrentPoint = {event.x, event.y};
        s.TrackAngle = angle;
        // A rectangle's drag gives no usable direction, so the stairs keep the angle of the last
        // line or circle.
        if (action != engine::kActionTrackRectangle)
            s.StairsTrackAngle = angle;
        switch (feed) {
        case TrackFeed::Line:
            TrackingToAskParams(event.dCurrentLength, angle);
            trackPreview();
            break;
        case TrackFeed::Chord:
            // The chord is measured between the two stored points, not taken from the event: from
            // (0, 0) to (3, 4) the length is 5. The angle against the horizontal loses its
            // fraction, so 53.9 is stored as 53.
            if (action != engine::kActionTrackRectangle) {
                const engine::Point& a = s.TrackStartPoint;
                const engine::Point& b = s.TrackCurrentPoint;
                s.TrackAngle = std::trunc(common::AngleBetween(a.X, a.Y, a.X + 10, a.Y, b.X, b.Y));
                TrackingToAskParams(std::hypot(b.X - a.X, b.Y - a.Y), s.TrackAngle);
                trackPreview();
            }
            break;
        case TrackFeed::Preview:
            if (action != engine::kActionTrackRectangle)
                trackPreview();
            break;
        case TrackFeed::None:
        case TrackFeed::Vertices:
            break;
        }
        return;
    }
    // Here the preview gets true, for a point of the click Action, whereas QuonMapMouseMove passes
    // false for a mere cursor position.
    if (action == engine::kActionTrackClicks && feed == TrackFeed::Vertices && entry->hooks.preview)
        entry->hooks.preview(true, event.x, event.y);
}

void ToolController::QuonMapTracked()
{
    if (Busy())
        return;
    MainState& s = editor_.State();
    engine::MapControl* map = Map();
    if (s.ToolMode == kToolNone || !map)
        return;
    const engine::GeometryPtr tracked = map->TrackedGeometry();
    const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
    if (!tracked || !entry)
        return;
    // A measuring tool builds nothing: its tracking is cleared and it is armed again, so the next
    // tracking event sets a new start point. The finish hook is not reached.
    if (entry->facts.measuresAgain) {
        ClearTracking();
        s.ToolArmed = true;
        return;
    }
    if (!entry->hooks.finish)
        return;
    // The map's tracked point may have been snapped to a neighbour. A picking tool gets PressPoint
    // instead, which eventFilter noted from the press itself.
    if (tracked->GeometryType() == engine::kGeoPoint && PicksUnderCursor(entry, s)) {
        entry->hooks.finish(engine::GeoPoint(PressPoint));
        return;
    }
    entry->hooks.finish(*tracked);
}

void ToolController::QuonMapAfterPointInput(engine::PointInputEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    MainState& s = editor_.State();
    const engine::Point p{event.dx, event.dy};
    const bool startTaken = !IsUnset(s.ShapeStartPoint);
    switch (map->Action()) {
    case engine::kActionParallelogram:
        // Three clicks A, B and C make the cycle: A becomes the start, B becomes both second point
        // and start so that the live dimensions run from B, and C unsets both and clears the
        // tracking.
        if (!startTaken) {
            s.ShapeStartPoint = p;
        } else if (IsUnset(s.ShapeSecondPoint)) {
            s.ShapeSecondPoint = p;
            s.ShapeStartPoint = p;
        } else {
            s.ShapeStartPoint = s.ShapeSecondPoint = UnsetPoint();
            ClearTracking();
        }
        break;
    case engine::kActionDirection:
    case engine::kActionRectangle:
    case engine::kActionCircleFromCentre:
    case engine::kActionCircleFromSide:
        // These shapes take two points: the first sets the start, the second unsets it, which also
        // stops the live dimensions in QuonMapMouseMove.
        if (startTaken) {
            s.ShapeStartPoint = s.ShapeSecondPoint = UnsetPoint();
            ClearTracking();
        } else {
            s.ShapeStartPoint = p;
        }
        break;
    default:
        s.ShapeStartPoint = p;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Edit handles

void ToolController::QuonMapBeginEditHandle(engine::EditHandleEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map)
        return;
    EditHandleIndex = event.nHandle;
    EditHandleStart = map->PixelToMap(QPointF(event.x, event.y));
    // The position lets QuonMapEndEditHandle tell whether the drag added a step of its own to the
    // history.
    EditHandlePosition = map->EditHistory() ? map->EditHistory()->Position() : 0;
}

void ToolController::QuonMapEndEditHandle(engine::EditHandleEvent& event)
{
    engine::MapControl* map = IdleMap();
    if (!map || map->Selection().Count() == 0)
        return;
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    if (!Checked(ACT_ROOM_EDITABLE) && dataset &&
        dataset->Name().contains(QLatin1String("room_"))) {
        // Rooms follow their walls, not the handles. Only the drag's own step goes back.
        engine::EditHistory* history = map->EditHistory();
        // If the position was 7 at the start and is 8 now, the drag's step is undone. If it is
        // still 7, an undo would take back some earlier edit, so none is made.
        if (history && history->Position() > EditHandlePosition)
            map->Undo();
        map->Refresh();
        if (Checked(ACT_OBJ_VERTEX))
            (void)map->SetAction(engine::kActionVertexEdit);
        UpdateUndoRedoActions();
        return;
    }
    // The map's own change was cancelled in QuonMapBeforeGeometryModified under the same modifier
    // test; the resize is made here, with the drag complete.
    if (event.nHandle >= 1 && event.nHandle <= 8 && ResizeModifierHeld())
        ProportionalResize(event.nHandle, event.x, event.y);
}

// Each selected geometry fitted into its box dragged by the handle, kept to its proportion:
// one step of the history, so that one undo takes the resize back.
void ToolController::ProportionalResize(int handle, int x, int y)
{
    engine::MapControl* map = Map();
    engine::RecordsetPtr rs = map->Selection().ToRecordset();
    if (!rs || rs->RecordCount() == 0)
        return;
    const engine::Point end = map->PixelToMap(QPointF(x, y));
    // The shift is in map units and is the same for each selected geometry, but it is applied to
    // that geometry's own bounds, so objects of different size scale by different factors.
    const double dx = end.X - EditHandleStart.X;
    const double dy = end.Y - EditHandleStart.Y;
    bool walls = false;
    {
        // The step opens before the first record is changed and takes in the whole selection.
        // Leaving the block without End rolls all of it back, so no return inside may follow a
        // partial change that should stay.
        UndoStep step(editor_, UndoStep::Records::Modified, *rs, engine::kStepPlain);
        if (!step.Ok())
            return;
        // Record positions count from 1. A record that cannot be reached is skipped and the others
        // are still resized.
        for (int i = 1; i <= rs->RecordCount(); ++i) {
            if (!rs->MoveTo(i))
                continue;
            if (IsWallOrColumn(rs->GetFieldValueText(kType)))
                walls = true;
            engine::GeometryPtr g = rs->GetGeometry();
            if (!g || g->GeometryType() == engine::kGeoPoint ||
                g->GeometryType() == engine::kGeoText)
                continue;
            const engine::Rect box = ProportionalResizeRect(g->Bounds(), handle, dx, dy);
            // Written as a negated "greater than", the test also rejects a width or height that is
            // not a number. A box dragged flat or turned over, or a geometry that refuses the new
            // box, leaves that record unchanged.
            if (!(box.Width() > 0) || !(box.Height() > 0) || !g->Operation24(box))
                continue;
            if (!rs->Edit() || !rs->SetGeometry(*g) || !rs->Update()) {
                qWarning() << "A proportional resize was not stored; nothing of it is kept";
                return; // the step rolls back
            }
        }
        step.End();
    }
    // The redraw and the wall message wait until the step has ended, so they work on stored
    // geometry and stay outside the resize's undo step.
    map->Refresh();
    if (walls)
        editor_.services().Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// The keyboard

void ToolController::QuonMapKeyPress(engine::MapKeyPressEvent& event)
{
    if (Busy())
        return;
    const QChar c = event.Key;
    const MainState& s = editor_.State();
    // The two codes are the small and capital Cyrillic Ч, which shares the X key on the Russian
    // layout, so the shortcut works without switching layouts.
    if (c == QLatin1Char('x') || c == QLatin1Char('X') || c == QChar(0x0447) ||
        c == QChar(0x0427)) {
        const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
        if (entry && s.ToolMode != kToolNone && entry->facts.ask != AskWhen::Never)
            ShowAskParamsAtCursor();
        return;
    }
    if (c == QChar(27)) {
        ClearTracking();
        RefreshMap();
        const ToolEntry* entry = editor_.Tools().Find(s.ToolMode);
        // The fact is read before StartCreateTool, which may change the tool state. Esc thus arms
        // the same tool again and then, for the tools marked so, goes over to selection.
        const bool selects = entry && entry->facts.escSelects;
        StartCreateTool();
        if (selects)
            Run(ACT_TOOL_SELECT);
    }
}

void ToolController::QuonMapKeyDown(engine::MapKeyEvent& event)
{
    if (Busy())
        return;
    switch (event.Key) {
    case Qt::Key_Delete:
        // Nothing is deleted here. ShortcutKey lets Delete through to the map while vertices are
        // edited, and this brings panels and commands up to date; true keeps the kind list as it
        // is.
        editor_.services().Rooms().ShowObjectInfo(true, false);
        editor_.services().Rooms().ShowMaterialPanel(false);
        editor_.services().Styles().ShowPropertyPanel(true, false);
        UpdateSelectionActions(true);
        UpdateUndoRedoActions();
        break;
    case Qt::Key_Menu:
        Run(ACT_QUICK_MENU);
        break;
    case Qt::Key_Backspace:
        Run(ACT_OPPTS_PT_BY_DIST);
        break;
    default:
        break;
    }
}

// The plan's keys while the main map has the focus; true when the key was used.
bool ToolController::ShortcutKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers)
{
    engine::MapControl* map = Map();
    const bool ctrl = modifiers & Qt::ControlModifier;
    // The historic plan offers only copying, by Ctrl+C; its other keys go on to the control
    // itself.
    if (watched == editor_.QuonMapHist()) {
        if (!ctrl || key != Qt::Key_C)
            return false;
        Run(ACT_OBJ_COPYHIST);
        return true;
    }
    if (!map || watched != map)
        return false;
    // All Ctrl combinations are settled in this block. One that is not listed, such as
    // Ctrl+Delete, goes on to the map and never reaches the plain keys below.
    if (ctrl) {
        switch (key) {
        case Qt::Key_C:
            Run(ACT_OBJ_COPY);
            return true;
        case Qt::Key_V:
            Run(ACT_OBJ_PASTE);
            UpdateUndoRedoActions();
            return true;
        // The commands follow the history first: an edit of the map itself may not have
        // told them yet.
        case Qt::Key_Z:
            UpdateUndoRedoActions();
            Run(ACT_UNDO);
            return true;
        case Qt::Key_Y:
            UpdateUndoRedoActions();
            Run(ACT_REDO);
            return true;
        default:
            return false;
        }
    }
    MainState& s = editor_.State();
    switch (key) {
    case Qt::Key_Delete:
        // While a polyline or a region is drawn, Delete takes back the last vertex instead of
        // deleting the selection, and the preview is redrawn to the last cursor point.
        if (Checked(ACT_CREATE_PLINE)) {
            editor_.services().Drawing().RemoveLastVertex();
            editor_.services().Drawing().PreviewPolyline(false, s.PickedPoint1.X, s.PickedPoint1.Y);
            return true;
        }
        if (Checked(ACT_CREATE_REGION)) {
            editor_.services().Drawing().RemoveLastVertex();
            editor_.services().Drawing().PreviewPolygon(false, s.PickedPoint1.X, s.PickedPoint1.Y);
            return true;
        }
        // Vertex editing deletes the vertex itself.
        if (map->Action() == engine::kActionVertexEdit || map->Action() == engine::kActionVertexAdd)
            return false;
        Run(ACT_OBJ_DEL);
        return true;
    case Qt::Key_Space:
        // With the text command ticked, the space must reach the control as a character to type.
        if (Checked(ACT_CREATE_TEXT))
            return false;
        Run(ACT_TOOL_SPACE);
        return true;
    case Qt::Key_Tab:
        Run(ACT_INVERT_COMMON);
        return true;
    case Qt::Key_Insert:
        Run(ACT_WALL_GEOM_EDIT3);
        return true;
    default:
        return false;
    }
}

bool ToolController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick) {
        // The keys held with the mouse on the map, as the map's handlers see them.
        if (watched == Map()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            mapMouseModifiers_ = mouse->modifiers();
            // The map snaps the point it takes from a press; a picking tool needs the one
            // under the cursor, to the fraction of a pixel the map's events round away.
            if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
                mouse->button() == Qt::LeftButton)
                PressPoint = Map()->PixelToMap(mouse->position());
        }
        // Mouse events are only observed; returning true would keep the press or move from the
        // map.
        return false;
    }
    if (type != QEvent::KeyPress)
        return false;
    QWidget* window = editor_.MainWindow();
    // While another window is active, a dialog for instance, or a long operation runs, keys go to
    // their targets untouched.
    if (Busy() || !window || !window->isActiveWindow())
        return false;
    try {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's decimal key types the program's decimal separator in every field.
        if ((key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period) &&
            key->text() != QLatin1String(".")) {
            // The replacement passes through this same filter again. Its text is ".", so the test
            // above fails for it and the replacement is not repeated without end. sendEvent
            // returns only after delivery, so the event may live on the stack.
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                            key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(watched, &point);
            return true;
        }
        // The keypad rule above serves every control, while the shortcuts need the focus on one of
        // the two maps; letters typed in a field stay letters.
        if (watched != Map() && watched != editor_.QuonMapHist())
            return false;
        return ShortcutKey(watched, key->key(), key->modifiers());
    } catch (...) {
        // Qt does not support exceptions passing through its event delivery, so a failed command
        // ends here, and the key counts as used so that the map does not act on it as well.
        return true;
    }
}

} // namespace project
