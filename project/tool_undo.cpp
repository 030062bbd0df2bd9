// Undo and redo over the main map's edit history.

#include "project/tool_controller.h"

#include "engine/edit_history.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/services.h"

#include <QAction>

namespace project {
namespace {

int StepKind(const engine::EditHistory& history, int index)
{
    int kind = 0;
    int number = 0;
    QString text;
    return history.GetStep(index, kind, number, text) ? kind : -1;
}

} // namespace

void ToolController::UpdateUndoRedoActions()
{
    engine::MapControl* map = Map();
    const engine::EditHistory* history = map ? map->EditHistory() : nullptr;
    const bool any = history && history->Count() != 0;
    SetEnabled(ACT_UNDO, any && history->Position() != 0);
    SetEnabled(ACT_REDO, any && history->Position() < history->Count());
}

// Records taken back by an undo are no longer selected.
void ToolController::PruneSelection()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0)
        return;
    engine::Selection& selection = map->Selection();
    const engine::RecordsetPtr live = selection.ToRecordset();
    const std::vector<qint64> ids = selection.IDs();
    for (qint64 id : ids)
        if (!live || !live->SeekID(id))
            selection.Remove(id);
    map->InvalidateSelection();
}

void ToolController::ACT_UNDOExecute()
{
    engine::MapControl* map = Map();
    engine::EditHistory* history = map ? map->EditHistory() : nullptr;
    if (!history) {
        UpdateUndoRedoActions();
        return;
    }
    const int p = history->Position();
    // Both halves of a compound step go back together; a half without its partner goes alone.
    const bool pair = StepKind(*history, p) == engine::kStepCompound &&
                      StepKind(*history, p - 1) == engine::kStepCompound;
    if (map->Undo() && pair)
        map->Undo();
    AfterHistoryMove(*map);
    Services& s = editor_.services();
    s.Rooms().ShowMaterialPanel(false);
    s.Styles().ShowPropertyPanel(false, false);
    s.Labels().RemoveOrphanLabels();
}

void ToolController::AfterHistoryMove(engine::MapControl& map)
{
    map.Refresh();
    PruneSelection();
    // The wall layer is derived from the walls and not part of the history.
    Services& s = editor_.services();
    s.Walls().WallUpdateMessage();
    UpdateUndoRedoActions();
    UpdateSelectionActions(true);
    s.Rooms().ShowObjectInfo(false, false);
}

void ToolController::ACT_REDOExecute()
{
    engine::MapControl* map = Map();
    engine::EditHistory* history = map ? map->EditHistory() : nullptr;
    if (!history) {
        UpdateUndoRedoActions();
        return;
    }
    const int next = history->Position() + 1;
    const bool pair = StepKind(*history, next) == engine::kStepCompound &&
                      StepKind(*history, next + 1) == engine::kStepCompound;
    engine::Selection& selection = map->Selection();
    if (pair) {
        if (map->Redo()) {
            const engine::RecordsetPtr kept = selection.ToRecordset(true);
            if (map->Redo()) {
                // The records the second half brought back are the ones selected afterwards
                // (the new pieces of a cut, the new element of a replacement).
                engine::DatasetPtr dataset;
                std::vector<qint64> added;
                for (const engine::EditHistory::StepRecord& r :
                     history->StepRecords(history->Position())) {
                    if (r.before || !r.after || (dataset && r.dataset != dataset))
                        continue;
                    dataset = r.dataset;
                    added.push_back(r.id);
                }
                if (dataset) {
                    selection.SetDataset(dataset);
                    selection.Clear();
                    for (qint64 id : added)
                        selection.Add(id);
                }
                if (kept && kept->RecordCount() > 0)
                    selection.AddRecordset(*kept);
            }
        }
    } else {
        map->Redo();
    }
    AfterHistoryMove(*map);
    UpdateSelectionActions(true);
}

} // namespace project
