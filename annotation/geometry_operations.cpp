/*
 * Registers the object commands of the map and carries out those that convert selected shapes or
 * join and cut them against one fixed target. CreateActions binds commands to handlers and places
 * them in menus and toolbars; RegisterTools arms the ruler through the same handler as its action.
 * Conversions go from ConvertSelection to EditGeometries, which walks the records inside one undo
 * step. Join and remove share RunJoinOrRemove, which needs a target fixed earlier, builds the new
 * shape in memory, stores it and then unfixes the target. SetTarget changes the target, its watch
 * on the map and the state of the dependent actions together.
 */
#include "annotation/geometry_operations.h"

#include "annotation/operation_rules.h"
#include "annotation/operation_texts.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "engine/spatial_operator.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/project_datasets.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "project/action_names.h"

#include <QAction>

namespace annotation {

using namespace project::action_names;
namespace {

using ops::IsWallRecord;
using ops::kNotApplicable;
using ops::U;

const char* const kNotApplicableOperation = "К этим объектам операция неприменима.";

void SetEnabled(project::Editor& editor, ActionName name, bool enabled)
{
    editor.Actions().SetEnabled(name, enabled);
}

void SetChecked(project::Editor& editor, ActionName name, bool checked)
{
    editor.Actions().SetChecked(name, checked);
}

} // namespace

GeometryOperations::GeometryOperations(project::Editor& editor) : editor_(editor) {}

GeometryOperations::~GeometryOperations() = default;

// The later steps name actions instead of holding them, so the adds come first and the disabling
// and placing follow.
void GeometryOperations::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    // The handlers passed here capture this, so the object has to outlive the actions that call
    // them. The helper passes on only a name, a caption and the checkable flag; anything more is
    // set on the returned action or given to Add directly.
    const auto add = [&](ActionName name, const char* caption, auto execute,
                         bool checkable = false) {
        return actions.Add(
            {.name = name, .caption = U(caption), .checkable = checkable},
            execute);
    };
    add(
        ACT_ANALYSE_TARGET, "Фиксировать изменяемый объект",
        [this] { ACT_ANALYSE_TARGETExecute(); }, true);
    add(ACT_ANALYSE_TOLINE, "В линию (регион, дугу и т.п.)",
        [this] { ACT_ANALYSE_TOLINEExecute(); });
    add(ACT_ANALYSE_TOREGION, "В регион (линию, круг, прямоугольник и т.п.)",
        [this] { ACT_ANALYSE_TOREGIONExecute(); });
    add(ACT_ANALYSE_JOIN, "Объединить части (с фиксированным объектом)",
        [this] { ACT_ANALYSE_JOINExecute(); });
    add(ACT_ANALYSE_REMOVE, "Удалить часть (у фиксированного объекта)",
        [this] { ACT_ANALYSE_REMOVEExecute(); });
    add(ACT_GEOBUILD_UNION, "Соединить в один многоугольник",
        [this] { ACT_GEOBUILD_UNIONExecute(); });
    add(ACT_GEOBUILD_GROUP, "Группировать объекты", [this] { ACT_GEOBUILD_GROUPExecute(); });
    add(ACT_GEOBUILD_UNGROUP, "Разгруппировать объекты",
        [this] { ACT_GEOBUILD_UNGROUPExecute(); });
    add(ACT_GEOBUILD_FLIP, "Зеркальное отражение", [this] { ACT_GEOBUILD_FLIPExecute(); });
    add(ACT_GEOBUILD_ROTATE, "Повернуть объект (указать угол)",
        [this] { ACT_GEOBUILD_ROTATEExecute(); });
    add(ACT_GEOBUILD_SCALE, "Отмасштабировать объекты", [this] { ACT_GEOBUILD_SCALEExecute(); });
    add(ACT_FLOOR_ROTATE180, "Развернуть план на 180/90 град",
        [this] { ACT_FLOOR_ROTATE180Execute(); });
    add(ACT_GEOBUILD_DEL_DUB, "Удалить дубликаты объектов",
        [this] { ACT_GEOBUILD_DEL_DUBExecute(); });
    add(ACT_GEOBUILD_OBJS_FOREGROUND, "Объекты на передний план",
        [this] { ACT_GEOBUILD_OBJS_FOREGROUNDExecute(); });
    add(ACT_GEOBUILD_DIRECTION, "Смена направления обхода",
        [this] { ACT_GEOBUILD_DIRECTIONExecute(); });
    add(ACT_GEOBUILD_DIRECT_INVERT, "Инвентировать направление",
        [this] { ACT_GEOBUILD_DIRECT_INVERTExecute(); });
    // Tab over the map runs it by name; it has no menu item.
    add(ACT_INVERT_COMMON, "", [this] { ACT_INVERT_COMMONExecute(); });
    // The helper takes no shortcut, so F8 is set on the returned action; a null return leaves the
    // command without its key.
    if (QAction* fix = add(
            ACT_GEOBUILD_FIX_XY, "Фиксировать горизонталь/вертикаль",
            [this] { ACT_GEOBUILD_FIX_XYExecute(); }, true))
        fix->setShortcut(QKeySequence(Qt::Key_F8));
    // Added directly because the ruler needs a shortcut and a group, which the helper does not
    // pass on.
    actions.Add({.name = ACT_BUILD_RULER,
                 .caption = U("Линейка"),
                 .shortcut = QKeySequence(Qt::Key_F1),
                 .checkable = true,
                 .group = QStringLiteral("MapTools")},
                [this] { ACT_BUILD_RULERExecute(); });
    add(ACT_GEOBUILD_OBJCONVERT, "Сконвертировать в типовый объект",
        [this] { ACT_GEOBUILD_OBJCONVERTExecute(); });
    add(ACT_TEXT_EDIT, "Редактировать текст", [this] { ACT_TEXT_EDITExecute(); });
    add(ACT_OBJ_COPY, "Копировать", [this] { ACT_OBJ_COPYExecute(false); });
    // The history map's copy; the main form may have made it already.
    if (!actions.Has(ACT_OBJ_COPYHIST))
        add(ACT_OBJ_COPYHIST, "Копировать", [this] { ACT_OBJ_COPYExecute(true); });
    add(ACT_OBJ_PASTE, "Вставить", [this] { ACT_OBJ_PASTEExecute(); });
    add(ACT_OBJ_PASTE_CENTER, "Вставить в центр окна", [this] { ACT_OBJ_PASTE_CENTERExecute(); });
    add(ACT_OBJ_DEL, "Удалить", [this] { ACT_OBJ_DELExecute(); });

    // No target is fixed at the start, and both commands need one; SetTarget switches them on and
    // off from here.
    SetEnabled(editor_, ACT_ANALYSE_JOIN, false);
    SetEnabled(editor_, ACT_ANALYSE_REMOVE, false);

    // Items are placed in the order of this list, with kMenuSeparator going through the same call
    // as the commands, so moving a line moves the menu item.
    for (ActionName name : {ACT_ANALYSE_TOLINE,
                             ACT_ANALYSE_TOREGION,
                             ACT_ANALYSE_TARGET,
                             ACT_ANALYSE_JOIN,
                             ACT_ANALYSE_REMOVE,
                             kMenuSeparator,
                             ACT_GEOBUILD_UNION,
                             ACT_GEOBUILD_GROUP,
                             ACT_GEOBUILD_UNGROUP,
                             kMenuSeparator,
                             ACT_GEOBUILD_FLIP,
                             ACT_GEOBUILD_ROTATE,
                             ACT_GEOBUILD_SCALE,
                             kMenuSeparator,
                             ACT_GEOBUILD_FIX_XY,
                             ACT_GEOBUILD_DIRECTION,
                             ACT_GEOBUILD_OBJS_FOREGROUND,
                             ACT_GEOBUILD_DEL_DUB,
                             kMenuSeparator,
                             ACT_TEXT_EDIT})
        actions.PlaceInMenu(QStringLiteral("MENU_GEOBUILD"), name);
    // Not the same set as the menu: union, scale and duplicate removal are left out, and the
    // typical object conversion appears here only.
    for (ActionName name :
         {ACT_ANALYSE_TOLINE, ACT_ANALYSE_TOREGION, ACT_ANALYSE_TARGET, ACT_ANALYSE_JOIN,
          ACT_ANALYSE_REMOVE, ACT_GEOBUILD_GROUP, ACT_GEOBUILD_UNGROUP, ACT_GEOBUILD_FLIP,
          ACT_GEOBUILD_ROTATE, ACT_GEOBUILD_FIX_XY, ACT_GEOBUILD_DIRECTION,
          ACT_GEOBUILD_OBJS_FOREGROUND, ACT_GEOBUILD_OBJCONVERT, ACT_TEXT_EDIT})
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_GEOBUILD"), name);
    for (ActionName name :
         {ACT_OBJ_COPY, ACT_OBJ_PASTE, ACT_OBJ_PASTE_CENTER, ACT_OBJ_DEL}) {
        actions.PlaceInMenu(QStringLiteral("MENU_EDIT"), name);
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_EDIT"), name);
    }
    actions.PlaceInMenu(QStringLiteral("MENU_LAYERS"), ACT_FLOOR_ROTATE180);
    actions.PlaceInMenu(QStringLiteral("MENU_CREATE"), ACT_BUILD_RULER);
}

void GeometryOperations::RegisterTools()
{
    // The ruler keeps the preview the drawing services serve; arming is ours.
    project::Services& s = editor_.services();
    // The preview lambda holds the services by reference, so they must live as long as this tool
    // entry.
    editor_.Tools().Register(project::kToolRuler,
                             {.arm = [this] { ACT_BUILD_RULERExecute(); },
                              .trackPreview = [&s] { s.Drawing().PreviewRuler(); }});
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

std::shared_ptr<engine::DataSource> GeometryOperations::Project() const
{
    // Null both when no workspace is open and when the lookup by alias finds nothing; callers test
    // the one result.
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(QString::fromLatin1(project::kProjectAlias)) : nullptr;
}

// Asked anew on each call and not kept, so dataset names and floor checks follow a change of
// floor.
QString GeometryOperations::FloorSuffix() const
{
    return editor_.services().Project().FloorSuffix();
}

std::shared_ptr<engine::Dataset> GeometryOperations::FloorDataset(const QString& prefix) const
{
    engine::DataSourcePtr kvz = Project();
    return kvz ? kvz->Datasets().Item(prefix + FloorSuffix()) : nullptr;
}

engine::MapControl* GeometryOperations::Map() const
{
    return editor_.QuonMap();
}

// Both the datasource alias and the full dataset name must match. With the suffix "1" only
// "object_1" of the project passes; a dataset of that name in another datasource does not. A
// selection without a dataset counts as off the floor.
bool GeometryOperations::OnFloor(const engine::Selection& selection) const
{
    const engine::DatasetPtr ds = selection.Dataset();
    if (!ds || ds->DataSourceAlias() != QLatin1String(project::kProjectAlias))
        return false;
    return ds->Name() == QStringLiteral("object_") + FloorSuffix();
}

engine::MapControl* GeometryOperations::FloorSelectionMap(const QString& emptyReason,
                                                          const QString& offFloorReason)
{
    engine::MapControl* map = Map();
    if (!map)
        return nullptr;
    // Returns a typed null so that each check can refuse and leave in one statement.
    const auto refuse = [&](const QString& reason) -> engine::MapControl* {
        if (!reason.isEmpty())
            Refuse(reason);
        return nullptr;
    };
    // Emptiness is tested before the floor, because an empty selection may have no dataset and
    // would otherwise get the off-floor reason.
    if (map->Selection().Count() == 0)
        return refuse(emptyReason);
    if (!OnFloor(map->Selection()))
        return refuse(offFloorReason);
    return map;
}

// The number of segments handed to the shape conversions. A setting outside 3 to 360 is replaced
// by 100, not moved to the nearest limit: 2 and 361 both give 100, while 3 and 360 are kept.
int GeometryOperations::Segments() const
{
    const int n = editor_.State().CircleRoundPrecision;
    return n >= 3 && n <= 360 ? n : 100;
}

void GeometryOperations::Refuse(const QString& reason)
{
    editor_.RefusalMessage(reason);
}

void GeometryOperations::RefreshPanels()
{
    project::Services& s = editor_.services();
    s.Rooms().ShowObjectInfo(false, false);
    s.Rooms().ShowMaterialPanel(false);
    s.Styles().ShowPropertyPanel(false, false);
}

// An id without a dataset, or a dataset with id 0, counts as no target, so the two members are set
// or cleared together. The old watch is cut first; otherwise fixing one target after another would
// pile up connections to the map.
void GeometryOperations::SetTarget(qint64 id, const engine::DatasetPtr& dataset)
{
    QObject::disconnect(targetWatch_);
    targetId_ = dataset ? id : 0;
    // Held weakly, so a fixed target does not keep the dataset of a closed project alive.
    targetDataset_ = targetId_ ? dataset : nullptr;
    // A new project, an opened one or a closed one takes the target's dataset with it; the
    // map shows the next project's layers after that, which is when the target is unfixed.
    if (engine::MapControl* map = Map(); map && targetId_)
        targetWatch_ = connect(map, &engine::MapControl::LayersChanged, this, [this] {
            // The signal also comes when layers change within the same project; the target is
            // dropped only when its dataset has been freed or is no longer valid.
            const engine::DatasetPtr target = targetDataset_.lock();
            if (!target || !target->IsValid())
                SetTarget(0, nullptr);
        });
    SetChecked(editor_, ACT_ANALYSE_TARGET, targetId_ != 0);
    SetEnabled(editor_, ACT_ANALYSE_JOIN, targetId_ != 0);
    SetEnabled(editor_, ACT_ANALYSE_REMOVE, targetId_ != 0);
}

// ---------------------------------------------------------------------------------------------
// Analysis target and conversions

void GeometryOperations::ACT_ANALYSE_TARGETExecute()
{
    // The check mark shows the state this handler sets, not the click's own toggle.
    if (targetId_ != 0) {
        SetTarget(0, nullptr);
        return;
    }
    // Every refusal below leaves no target, so the mark is cleared up front; SetTarget puts it
    // back on success.
    SetChecked(editor_, ACT_ANALYSE_TARGET, false);
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    // Exactly one object can be the target, so several selected objects are refused with the same
    // message as none.
    if (sel.Count() != 1)
        return Refuse(U("Нет выделения."));
    if (!OnFloor(sel))
        return Refuse(U(kNotApplicable));
    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs || !rs->MoveFirst())
        return Refuse(U(kNotApplicable));
    const engine::GeometryPtr g = rs->GetGeometry();
    if (!g || !IsTargetEligible(g->GeometryType()))
        return Refuse(U(kNotApplicable));
    SetTarget(rs->GetID(), sel.Dataset());
}

void GeometryOperations::ACT_ANALYSE_TOLINEExecute()
{
    ConvertSelection(false, &ToLineGeometry);
}

void GeometryOperations::ACT_ANALYSE_TOREGIONExecute()
{
    ConvertSelection(true, &ToRegionGeometry);
}

// The callback gets the geometry pointer by reference and may put a new shape in it, but only a
// Write result is stored. True means that no write was refused, not that anything changed: a run
// where every record is kept also returns true.
bool GeometryOperations::EditGeometries(
    engine::Recordset& rs, const std::function<GeometryEdit(engine::GeometryPtr&)>& edit,
    const std::function<bool(engine::Recordset&)>& alsoWrite)
{
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, rs, engine::kStepPlain);
    if (!step.Ok())
        return false;
    // Records are numbered from 1, so the last one is RecordCount itself.
    for (int i = 1; i <= rs.RecordCount(); ++i) {
        if (!rs.MoveTo(i))
            continue;
        engine::GeometryPtr g = rs.GetGeometry();
        if (!g)
            continue;
        const GeometryEdit what = edit(g);
        // Leaves the loop but still reaches End below, so the records written so far stay in the
        // step.
        if (what == GeometryEdit::Stop)
            break;
        if (what == GeometryEdit::Keep)
            continue;
        // The chain stops at the first refusal, and its order matters: Edit opens the record, the
        // geometry and the extra fields go into the same pending record, and Update stores them.
        // If the third of five records fails, the first two go back as well.
        if (!rs.Edit() || !rs.SetGeometry(*g) || (alsoWrite && !alsoWrite(rs)) || !rs.Update()) {
            project::RefuseEdit(step);
            return false;
        }
    }
    step.End();
    return true;
}

void GeometryOperations::ConvertSelection(bool toRecordsetFlag,
                                          engine::GeometryPtr (*convert)(const engine::Geometry&,
                                                                         int))
{
    // An empty selection ends the command silently; only a selection off the floor gets a message.
    engine::MapControl* map = FloorSelectionMap(QString(), U(kNotApplicableOperation));
    if (!map)
        return;
    engine::RecordsetPtr rs = map->Selection().ToRecordset(toRecordsetFlag);
    if (!rs)
        return;
    // Read once, so all shapes of one run are rounded with the same number of segments.
    const int n = Segments();
    bool wallChanged = false;
    // A null from convert means the shape does not suit this conversion; the record is kept and
    // the run goes on, so a mixed selection is converted where possible.
    const bool edited = EditGeometries(*rs, [&](engine::GeometryPtr& g) {
        engine::GeometryPtr converted = convert(*g, n);
        if (!converted)
            return GeometryEdit::Keep;
        // EditGeometries has already moved rs to the record whose geometry is being edited, so
        // this looks at the right one. Once true the flag stays true, whatever records follow.
        wallChanged = wallChanged || IsWallRecord(*rs);
        g = std::move(converted);
        return GeometryEdit::Write;
    });
    if (!edited)
        return;
    map->Refresh();
    // The wall layer is built from the wall records, so a converted wall must show at once.
    if (wallChanged)
        editor_.services().Walls().WallUpdateMessage();
}

// ---------------------------------------------------------------------------------------------
// Join and remove against the target

void GeometryOperations::ACT_ANALYSE_JOINExecute()
{
    RunJoinOrRemove(true);
}

void GeometryOperations::ACT_ANALYSE_REMOVEExecute()
{
    RunJoinOrRemove(false);
}

// Runs in three stages: find and check the target, fold the selected objects into a shape in
// memory, then write it once. Refusals and the cancelled question all come before the first write,
// so they leave the records as they were.
void GeometryOperations::RunJoinOrRemove(bool join)
{
    engine::MapControl* map = Map();
    if (targetId_ == 0 || !map)
        return;
    engine::Selection& sel = map->Selection();
    if (sel.Count() == 0)
        return Refuse(join ? U("Выделите объект(ы), с которыми хотите объединить.")
                           : U("Нет выделенных объектов."));
    if (!OnFloor(sel))
        return Refuse(U(kNotApplicable));
    engine::DatasetPtr ds = sel.Dataset();
    // The target is known by its QmID only within the very dataset it was fixed on: on another
    // floor, or in another project, the same number names an unrelated record.
    if (targetDataset_.lock() != ds)
        return Refuse(U("Утерян исходный объект."));
    // The target is read again by id instead of being kept as a shape, so edits made since it was
    // fixed are taken in, and a record deleted meanwhile is reported as lost.
    engine::RecordsetPtr target = ds->Query(engine::QmIdEquals(targetId_));
    if (!target)
        return;
    if (!target->MoveFirst())
        return Refuse(U("Утерян исходный объект."));
    const engine::GeometryPtr g0 = target->GetGeometry();
    if (!g0)
        return Refuse(U("Утерян исходный объект."));
    const int n = Segments();
    std::unique_ptr<engine::GeoLine> tl;
    std::unique_ptr<engine::GeoRegion> tr;
    // Only one of tl and tr is filled, and this decides the branches that can run below: the
    // listed types are worked on as lines, the rest as regions.
    const int type0 = g0->GeometryType();
    if (type0 == 3 || type0 == 23 || type0 == 24 || type0 == 25 || type0 == 27 || type0 == 28)
        tl = LineOfGeometry(*g0, n);
    else
        tr = RegionOfGeometry(*g0, n);
    if (!tl && !tr)
        return Refuse(U(kNotApplicable));

    const int answer =
        common::AskConfirm(join ? U("Удалять объекты, участвующие в объединении?")
                                : U("Удалять объекты, участвующие в удалении частей?"),
                           common::mbYes | common::mbNo | common::mbCancel);
    // Any answer other than yes or no ends the command, including a cancel; no still runs the
    // operation but keeps the participants.
    if (answer != common::mrYes && answer != common::mrNo)
        return;
    const bool deleteThem = answer == common::mrYes;

    engine::RecordsetPtr rs = sel.ToRecordset(false);
    if (!rs)
        return;
    std::vector<qint64> participants;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        // The target may be part of the selection. Without this skip it would be joined to or cut
        // by itself, and then be deleted with the participants.
        if (!rs->MoveTo(i) || rs->GetID() == targetId_)
            continue;
        const engine::GeometryPtr c = rs->GetGeometry();
        if (!c)
            continue;
        // The line form is tried first and the region form only when there is none, so an object
        // acts as one kind and never as both.
        std::unique_ptr<engine::GeoLine> cl = LineOfGeometry(*c, n);
        std::unique_ptr<engine::GeoRegion> cr = cl ? nullptr : RegionOfGeometry(*c, n);
        // Set only when the object was accepted into the result. Objects passed over, such as a
        // region in a join with a line target, do not enter participants and are never deleted.
        bool took = false;
        if (join) {
            if (tl && cl) {
                *tl = tl->Operation36(*cl);
                MergeLineParts(*tl);
                took = true;
            } else if (tr && cr) {
                // The union is built aside and replaces the target only when it has parts, so an
                // empty result does not lose what was joined before.
                engine::GeoRegion u = tr->Union(cr.get());
                if (u.PartCount() > 0) {
                    *tr = std::move(u);
                    took = true;
                }
            }
        } else if (tl && cl) {
            engine::GeometryPtr d = engine::SpatialOperator(*tl).Difference(*cl);
            // The type check makes the cast below valid, and release hands the ownership to tl. A
            // null or another type leaves the target as the earlier objects made it.
            if (d && d->GeometryType() == engine::kGeoLine) {
                tl.reset(static_cast<engine::GeoLine*>(d.release()));
                took = true;
            }
        } else if (tl && cr) {
            // The stretch of the target inside the region is what goes.
            engine::GeometryPtr d = engine::SpatialOperator(*tl).Difference(*cr);
            // A difference alone does not show that the region took something away, since a line
            // it misses would come back whole. When Operation35 gives nothing, the region is not
            // counted and so not deleted.
            if (d && d->GeometryType() == engine::kGeoLine && !tl->Operation35(*cr).IsEmpty()) {
                tl.reset(static_cast<engine::GeoLine*>(d.release()));
                took = true;
            }
        } else if (tr && cr) {
            engine::GeometryPtr d = engine::SpatialOperator(*tr).Difference(*cr);
            if (d && d->GeometryType() == engine::kGeoRegion) {
                tr.reset(static_cast<engine::GeoRegion*>(d.release()));
                took = true;
            }
        } else if (tr && cl && cl->PartCount() > 0) {
            // A line has no area to subtract from a region, so a cutter region is made from it
            // first. Only the first part of the line is used, and the part count is tested before
            // that part is read.
            if (std::unique_ptr<engine::GeoRegion> cutter = HairlineCutter(cl->GetPart(1))) {
                engine::GeometryPtr d = engine::SpatialOperator(*tr).Difference(*cutter);
                if (d && d->GeometryType() == engine::kGeoRegion) {
                    tr.reset(static_cast<engine::GeoRegion*>(d.release()));
                    took = true;
                }
            }
        }
        if (took)
            participants.push_back(rs->GetID());
    }
    // Borrowed from whichever of tl and tr is filled; that pointer keeps the ownership until the
    // function ends.
    engine::Geometry* result = tl ? static_cast<engine::Geometry*>(tl.get()) : tr.get();
    // A remove that leaves nothing of the target would store an empty shape.
    if (participants.empty() || !result || result->IsEmpty())
        return Refuse(join ? U("Нет подходящих для объединения объектов.")
                           : U("Удаления частей не получилось."));
    // The style comes from the target as it was read, so the result keeps its look and takes none
    // from the participants.
    if (const engine::Style* s = g0->GetStyle())
        result->SetStyle(*s);

    {
        // The block limits the life of the step, which is over before the selection, map and
        // panels are brought up to date.
        project::UndoStep step(editor_, project::UndoStep::Records::Modified, *target,
                               engine::kStepPlain);
        if (!step.Ok())
            return;
        target->MoveFirst();
        target->Edit();
        target->SetGeometry(*result);
        if (!target->Update())
            return;
        if (deleteThem) {
            QStringList terms;
            for (qint64 id : participants)
                terms << engine::QmIdEquals(id);
            // One query fetches all participants: ids 7 and 9 give two terms joined by FilterOr.
            // The target cannot be among them, as the loop above skipped it.
            engine::RecordsetPtr gone = ds->Query(engine::FilterOr(terms));
            if (gone && gone->RecordCount() > 0) {
                // The ids leave the selection before their records are deleted, so it does not go
                // on naming records that are gone.
                for (qint64 id : participants)
                    sel.Remove(id);
                gone->DeleteRecords();
            }
        }
        step.End();
    }
    // The result ends up selected even when the target was not part of the selection. This must
    // come before SetTarget below, which resets targetId_ to 0.
    sel.Add(targetId_);
    map->Refresh();
    RefreshPanels();
    // Sent after every join or remove, without the wall check that ConvertSelection makes.
    editor_.services().Walls().WallUpdateMessage();
    // The target serves one operation: join and remove are disabled again until another object is
    // fixed. The refusals above do not come here, so after them the user can change the selection
    // and try again with the same target.
    SetTarget(0, nullptr);
}

} // namespace annotation
