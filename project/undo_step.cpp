#include "project/undo_step.h"

#include "engine/edit_history.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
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
    return map->EditHistory();
}

} // namespace

UndoStep::UndoStep(Editor& editor, int kind) : editor_(editor)
{
    history_ = FetchHistory(editor_);
    Open(kind);
}

UndoStep::UndoStep(Editor& editor, Records what, const engine::Recordset& records, int kind)
    : editor_(editor)
{
    history_ = FetchHistory(editor_);
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
    Open(kind);
    if (open_)
        history_->AddToBatch(
            what == Records::Modified ? engine::kBatchModified : engine::kBatchDeleted, records);
}

UndoStep::~UndoStep()
{
    if (open_)
        Abort();
}

void UndoStep::Open(int kind)
{
    if (!history_)
        return;
    open_ = history_->BeginBatch(kind, QString());
    if (!open_)
        qWarning() << "An edit step could not be opened; the change is not made";
}

bool UndoStep::HistoryAlive() const
{
    engine::MapControl* map = editor_.QuonMap();
    return history_ && map && map->EditHistory() == history_;
}

bool UndoStep::Close()
{
    if (!open_)
        return false;
    open_ = false;
    if (!HistoryAlive())
        return false; // the history went with its layers and took the step back
    const bool ok = history_->EndBatch(true);
    editor_.services().Project().UpdateUndoRedoActions();
    return ok;
}

bool UndoStep::EndAdd(const engine::Recordset& added, bool clearSelection)
{
    if (!open_)
        return false;
    engine::MapControl* map = editor_.QuonMap();
    if (map && HistoryAlive()) {
        map->Refresh();
        // Only the added records: what was selected before stays out of the step, or undo
        // would delete it too.
        engine::Selection& selection = map->Selection();
        selection.Clear();
        selection.AddRecordset(added);
        history_->AddToBatch(engine::kBatchAdded, selection);
    }
    const bool ok = Close();
    if (map && clearSelection)
        map->Selection().Clear();
    return ok;
}

bool UndoStep::End()
{
    return Close();
}

void UndoStep::Abort()
{
    if (!open_)
        return;
    open_ = false;
    if (HistoryAlive())
        history_->AbortBatch();
}

} // namespace project
