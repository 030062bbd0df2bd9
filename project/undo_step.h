#pragma once

#include "engine/datasource.h"
#include "engine/edit_history.h"

#include <QString>

#include <optional>

namespace engine {
class Recordset;
} // namespace engine

namespace project {

class Editor;

// One edit step around a change: every write on the step's datasource while it is open belongs
// to it. It is a step of the main map's edit history when that history is the datasource's;
// otherwise (no map, no history yet, writes to another datasource, a step begun inside another
// write, which it then joins) the writes still go in one transaction, kept or taken back as a
// step is, but nothing undoes them on their own. Leaving the scope
// without ending it (an early return, an exception) takes every write back, so that no path
// leaves a step open and a failed change leaves the data as it was.
//
//     UndoStep step = BeginUndoAdd(editor, engine::kStepPlain);
//     ... add the records ...
//     step.EndAdd(*added, true);                       // EndUndoAdd(added, true)
//
//     UndoStep step = BeginUndoModify(editor, *records, engine::kStepPlain);
//     ... change the records ...
//     step.End();                                      // EndUndoModify
//
// A compound edit (two steps of kind 300 that undo and redo as one) is one UndoStep: the first
// half is written, BeginSecondHalf ends it as a step and opens the second in the same
// transaction, and End keeps both. A second half that fails takes the first back with it.
class UndoStep {
public:
    enum class Records { Modified, Deleted };
    // The writes join the last step done instead of making one (what follows from that step and
    // goes back with it).
    enum class Joining { LastStep };

    // BeginUndoAdd(kind): a step for records about to be added to the project. Without a history
    // the floor's object layer is made editable first (the map makes one for it).
    UndoStep(Editor& editor, int kind);
    // BeginUndoModify(records, kind) and BeginUndoDelete(records, kind): a step on the records'
    // datasource, which records them as they are before the change.
    UndoStep(Editor& editor, Records what, const engine::Recordset& records, int kind);
    // The records' change joins the last step of the map's history; not open when there is no
    // step to join.
    UndoStep(Editor& editor, Joining, Records what, const engine::Recordset& records);
    // Without an editor (the builders that tests drive by hand): a step of history when it is
    // target's, else one transaction on target.
    UndoStep(engine::DataSource& target, engine::EditHistory* history, int kind,
             const QString& text = {});
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // The step is open: the change may be made.
    [[nodiscard]] bool Ok() const;
    // The step goes into the edit history (not a bare transaction).
    [[nodiscard]] bool Undoable() const { return guard_.has_value(); }
    // Records the records in the open step with an AddToBatch flag (engine::kBatchAdded …);
    // nothing to do in a bare transaction.
    bool Record(int flag, const engine::Recordset& records);
    // Ends the first half of a compound edit as a step and opens the second, of kind, in the
    // same transaction; the second form records the records the second half changes.
    bool BeginSecondHalf(int kind);
    bool BeginSecondHalf(Records what, const engine::Recordset& records, int kind);
    // EndUndoAdd: the added records are selected and recorded, the step closed, the undo
    // commands updated; clearSelection then empties the selection. Without an editor the
    // records are only recorded.
    bool EndAdd(const engine::Recordset& added, bool clearSelection);
    // EndUndoModify and EndUndoDelete.
    bool End();
    // Takes the step back now.
    void Abort();

    [[nodiscard]] engine::EditHistory* History() const { return guard_ ? history_ : nullptr; }

private:
    UndoStep(Editor* editor, const engine::DataSourcePtr& target, engine::EditHistory* history,
             int kind, const QString& text);
    [[nodiscard]] bool HistoryAlive() const;
    // The history went away with its layers and took the open batch back.
    void DropIfGone();
    void Close();

    Editor* editor_ = nullptr;
    engine::EditHistory* history_ = nullptr;
    std::optional<engine::BatchGuard> guard_;
    std::optional<engine::WriteTransaction> transaction_;
    bool open_ = false;
};

// Takes back an edit one of whose writes was refused and says so: "Объекты не изменены: " and
// the reason, the engine's text when none is given, in an error box.
void RefuseEdit(UndoStep& step, const QString& reason = {});

// The history services by the names their callers know them under, as forms of the one step:
// EndUndoAdd is the step's EndAdd, EndUndoModify and EndUndoDelete its End.
[[nodiscard]] inline UndoStep BeginUndoAdd(Editor& editor, int kind)
{
    return UndoStep(editor, kind);
}
[[nodiscard]] inline UndoStep BeginUndoModify(Editor& editor, const engine::Recordset& records,
                                              int kind)
{
    return UndoStep(editor, UndoStep::Records::Modified, records, kind);
}
[[nodiscard]] inline UndoStep BeginUndoDelete(Editor& editor, const engine::Recordset& records,
                                              int kind)
{
    return UndoStep(editor, UndoStep::Records::Deleted, records, kind);
}

} // namespace project
