#pragma once

#include <QString>

namespace engine {
class EditHistory;
class Recordset;
} // namespace engine

namespace project {

class Editor;

// One step of the main map's edit history around a change: the BeginUndo…/EndUndo… pairs as
// one object. Every write on the project datasource while it is open belongs to the step.
// Leaving the scope without ending it (an early return, an exception) rolls every write of the
// step back and closes it, so that no path leaves a step open and a failed change leaves the
// data as it was.
//
//     UndoStep step(editor, engine::kStepPlain);      // BeginUndoAdd(0)
//     ... add the records ...
//     step.EndAdd(*added, true);                      // EndUndoAdd(added, true)
//
//     UndoStep step(editor, UndoStep::Records::Modified, *records, 0);   // BeginUndoModify
//     ... change the records ...
//     step.End();                                     // EndUndoModify
class UndoStep {
public:
    enum class Records { Modified, Deleted };

    // BeginUndoAdd(kind): without a history the floor's object layer is made editable first.
    UndoStep(Editor& editor, int kind);
    // BeginUndoModify(records, kind) and BeginUndoDelete(records, kind): the records are
    // recorded as they are before the change.
    UndoStep(Editor& editor, Records what, const engine::Recordset& records, int kind);
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // The step is open (there is a history and no other step was open on it).
    [[nodiscard]] bool Ok() const { return open_; }
    // EndUndoAdd: the added records are selected and recorded, the step closed, the undo
    // commands updated; clearSelection then empties the selection.
    bool EndAdd(const engine::Recordset& added, bool clearSelection);
    // EndUndoModify and EndUndoDelete.
    bool End();
    // Rolls the step back now.
    void Abort();

    [[nodiscard]] engine::EditHistory* History() const { return history_; }

private:
    void Open(int kind);
    bool Close();
    [[nodiscard]] bool HistoryAlive() const;

    Editor& editor_;
    engine::EditHistory* history_ = nullptr;
    bool open_ = false;
};

} // namespace project
