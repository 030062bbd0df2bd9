/*
 * Writes a change either as a batch of the map's edit history or, when no batch can be had, as a
 * plain transaction of the datasource. The constructors open the step, Record and BeginSecondHalf
 * fill it, and End or EndAdd commits it; a step destroyed while still open is rolled back. The
 * open_ flag is what the methods go by: once it is false, recording and ending return false and
 * aborting does nothing. Before touching the batch they check that the map still holds the history
 * it was begun on.
 */
#include "project/undo_step.h"

#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/editor.h"
#include "project/project_datasets.h"
#include "project/services.h"

#include <QDebug>

namespace project {
namespace {

// The map's history; the engine makes one for the editable layer, so without one the floor's
// object layer becomes the editable layer.
engine::EditHistory* FetchHistory(Editor& editor)
{
    engine::MapControl* map = editor.QuonMap();
    if (!map)
        return nullptr;
    if (!map->EditHistory()) {
        const QString layer = QStringLiteral("object_") +
                              editor.services().Project().FloorSuffix() + QLatin1Char('@') +
                              QLatin1String(kProjectAlias);
        if (map->Layers().Item(layer) &&
            map->Layers().EditableLayerName().compare(layer, Qt::CaseInsensitive) != 0)
            map->Layers().SetEditableLayer(layer);
    }
    // Asked again because making the layer editable may have brought a history; still null when
    // the floor's layer is not on the map.
    return map->EditHistory();
}

engine::DataSourcePtr ProjectSource(Editor& editor)
{
    engine::Workspace* ws = editor.Workspace();
    return ws ? ws->Datasources().Item(QLatin1String(kProjectAlias)) : nullptr;
}

engine::DataSourcePtr SourceOf(const engine::Recordset& records)
{
    const engine::DatasetPtr dataset = records.Dataset();
    return dataset ? dataset->LiveDataSource() : nullptr;
}

// The records as the map shows them before the change.
engine::EditHistory* RefreshedHistory(Editor& editor)
{
    engine::EditHistory* history = FetchHistory(editor);
    if (engine::MapControl* map = editor.QuonMap())
        map->Refresh();
    return history;
}

int Flag(UndoStep::Records what)
{
    return what == UndoStep::Records::Modified ? engine::kBatchModified : engine::kBatchDeleted;
}

} // namespace

UndoStep::UndoStep(Editor* editor, const engine::DataSourcePtr& target,
                   engine::EditHistory* history, int kind, const QString& text)
    : editor_(editor)
{
    // A null or closed datasource leaves the step closed without the warning below.
    if (!target || !target->IsOpen())
        return;
    if (history && history->DataSource() == target) {
        history_ = history;
        guard_.emplace(*history, kind, text);
        open_ = guard_->Ok();
        // A step begun inside another write of the datasource joins that write.
        if (!open_)
            guard_.reset();
    }
    // Reached without a history, with a history of another datasource, or after a refused batch.
    // From here on guard_, not history_, tells whether there is a batch.
    if (!guard_) {
        transaction_.emplace(*target);
        open_ = transaction_->Ok();
    }
    if (!open_)
        qWarning() << "An edit step could not be opened; the change is not made";
}

UndoStep::UndoStep(Editor& editor, int kind)
    : UndoStep(&editor, ProjectSource(editor), FetchHistory(editor), kind, QString())
{
}

UndoStep::UndoStep(Editor& editor, Records what, const engine::Recordset& records, int kind)
    : UndoStep(&editor, SourceOf(records), RefreshedHistory(editor), kind, QString())
{
    Record(Flag(what), records);
}

// Adds to the last history step instead of opening one. There is no transaction to fall back on:
// without a history on the records' own datasource the step stays closed.
UndoStep::UndoStep(Editor& editor, Joining, Records what, const engine::Recordset& records)
    : editor_(&editor)
{
    engine::MapControl* map = editor.QuonMap();
    engine::EditHistory* history = map ? map->EditHistory() : nullptr;
    const engine::DataSourcePtr target = SourceOf(records);
    if (!history || !target || history->DataSource() != target)
        return;
    history_ = history;
    guard_.emplace(*history, engine::BatchGuard::JoinLastStep{});
    open_ = guard_->Ok();
    Record(Flag(what), records);
}

UndoStep::UndoStep(engine::DataSource& target, engine::EditHistory* history, int kind,
                   const QString& text)
    : UndoStep(nullptr, target.shared_from_this(), history, kind, text)
{
}

UndoStep::~UndoStep()
{
    // Does nothing after End or EndAdd, which have already set open_ to false.
    Abort();
}

bool UndoStep::Ok() const
{
    return open_;
}

bool UndoStep::HistoryAlive() const
{
    if (!guard_)
        return false;
    if (!editor_)
        return true; // the builder's caller keeps its history
    engine::MapControl* map = editor_->QuonMap();
    // Compared by address, since the map may have dropped or changed its history while the step
    // was open.
    return map && map->EditHistory() == history_;
}

void UndoStep::DropIfGone()
{
    if (guard_ && !HistoryAlive()) {
        // Detached first, so that the guard does not reach into a history that is gone.
        guard_->Detach();
        open_ = false;
    }
}

bool UndoStep::Record(int flag, const engine::Recordset& records)
{
    DropIfGone();
    if (!open_)
        return false;
    // A plain transaction has no batch to note records in, and an empty set adds nothing; both
    // count as success.
    if (!guard_ || records.IDs().empty())
        return true;
    return history_->AddToBatch(flag, records);
}

bool UndoStep::BeginSecondHalf(int kind)
{
    DropIfGone();
    if (!open_)
        return false;
    // With a plain transaction both halves simply share it. In a history, two halves of kind
    // kStepCompound at steps 4 and 5 are undone together, from position 5 to 3.
    if (guard_ && !guard_->Next(kind))
        open_ = guard_->Ok();
    return open_;
}

bool UndoStep::BeginSecondHalf(Records what, const engine::Recordset& records, int kind)
{
    return BeginSecondHalf(kind) && Record(Flag(what), records);
}

void UndoStep::Close()
{
    if (editor_)
        editor_->services().Project().UpdateUndoRedoActions();
}

bool UndoStep::EndAdd(const engine::Recordset& added, bool clearSelection)
{
    DropIfGone();
    if (!open_)
        return false;
    engine::MapControl* map = editor_ ? editor_->QuonMap() : nullptr;
    if (map) {
        map->Refresh();
        // Only the added records: what was selected before stays out of the step, or undo
        // would delete it too.
        engine::Selection& selection = map->Selection();
        selection.Clear();
        selection.AddRecordset(added);
        if (guard_)
            history_->AddToBatch(engine::kBatchAdded, selection);
    } else {
        Record(engine::kBatchAdded, added);
    }
    const bool ok = End();
    if (map && clearSelection)
        map->Selection().Clear();
    return ok;
}

bool UndoStep::End()
{
    DropIfGone();
    if (!open_)
        return false;
    // Cleared before the commit, so that the destructor does not abort a step already ended, even
    // when the commit fails.
    open_ = false;
    const bool ok = guard_ ? guard_->End() : transaction_->Commit();
    Close();
    return ok;
}

void UndoStep::Abort()
{
    DropIfGone();
    if (!open_)
        return;
    open_ = false;
    if (guard_)
        guard_->Abort();
    // Destroyed without Commit, unlike in End.
    transaction_.reset();
}

void RefuseEdit(UndoStep& step, const QString& reason)
{
    // Read before the step goes back: taking it back may leave a text of its own.
    const QString why = reason.isEmpty() ? engine::EngineError().Description() : reason;
    step.Abort();
    common::ShowError(QString(), QString::fromUtf8("Объекты не изменены: ") + why);
}

} // namespace project
