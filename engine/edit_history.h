#pragma once

#include "engine/datasource.h"

#include <QString>

#include <memory>
#include <vector>

namespace engine {

class Recordset;
class Selection;

// Step kinds the program uses: 0 plain, 61 a new room, 300 one half of a compound step.
inline constexpr int kStepPlain = 0;
inline constexpr int kStepRoom = 61;
inline constexpr int kStepCompound = 300;

// AddToBatch flags: records just added, about to change, about to be deleted.
inline constexpr int kBatchAdded = 0;
inline constexpr int kBatchModified = 1;
inline constexpr int kBatchDeleted = 2;

// The undo history of one datasource. A batch is one transaction: every write made on the
// datasource while it is open belongs to the step, with a whole-record snapshot (geometry,
// style, every field) of each record before and after. Undo and redo restore records with
// their QmID. Ending a batch drops the redo tail; aborting it rolls every write back.
class EditHistory {
public:
    explicit EditHistory(DataSourcePtr dataSource);
    // Aborts an open batch.
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    int Count() const;
    // Steps done: undo is possible above 0, redo below Count.
    int Position() const { return position_; }
    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const;

    // Refused while a batch of any history is open on the datasource.
    bool BeginBatch(int kind, const QString& text = {});
    // Opens a batch whose writes join the last step done (Position) when it ends, so that what
    // follows from an edit (labels rebuilt after a move) is undone with it. Refused when no
    // step is done or a batch is open.
    bool ExtendLastStep();
    // Ends the step of the open batch and goes on with a new step of kind in the same
    // transaction: EndBatch keeps both, AbortBatch rolls both back. The two halves of a compound
    // step are written so, so that a second half that fails never leaves the first. Refused
    // when no batch is open or the batch extends the last step.
    bool BeginNextStep(int kind, const QString& text = {});
    bool IsBatchOpen() const;
    bool AddToBatch(int flag, const Selection& records);
    bool AddToBatch(int flag, const Recordset& records);
    // keep = false aborts. A batch that changed nothing adds no step, except kind 300, whose
    // halves must stay paired.
    bool EndBatch(bool keep = true);
    // Rolls back every write of the open batch and forgets it.
    void AbortBatch();

    // 1-based. number is the count of records the step touched. False (kind 0) out of range.
    bool GetStep(int index, int& kind, int& number, QString& text) const;
    // A record a step touched: whether it existed before the step and after it.
    struct StepRecord {
        DatasetPtr dataset;
        qint64 id = 0;
        bool before = false;
        bool after = false;
    };
    // The records of step index (1-based) whose dataset still exists; empty out of range.
    std::vector<StepRecord> StepRecords(int index) const;
    bool Undo();
    bool Redo();
    // Forgets every step (an open batch stays open).
    void Clear();

    DataSourcePtr DataSource() const { return ds_.lock(); }

private:
    struct Entry;
    struct Step;
    class Batch;

    bool Apply(const Step& step, bool undo);
    // The after state of every record the step touched; the records it left as they were are
    // dropped. False (the batch rolled back) when a record cannot be read.
    bool FinishEntries(Step& step, engine::DataSource& ds);

    std::weak_ptr<engine::DataSource> ds_;
    std::vector<Step> steps_;
    int position_ = 0;
    std::unique_ptr<Batch> batch_;
};

// Opens a batch and guarantees it is closed on every path: End() ends it and keeps the step;
// leaving the scope without End() (an early return, an exception) aborts and rolls it back.
class BatchGuard {
public:
    // The batch joins the last step done (EditHistory::ExtendLastStep).
    struct JoinLastStep {};

    BatchGuard(EditHistory& history, int kind, const QString& text = {});
    BatchGuard(EditHistory& history, JoinLastStep);
    ~BatchGuard();
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;

    bool Ok() const { return open_; }
    // EditHistory::BeginNextStep: the next half of a compound step in the same batch.
    bool Next(int kind, const QString& text = {});
    bool End();
    void Abort();
    // Forgets the batch without touching the history: the history is gone, and its end took
    // the batch back.
    void Detach() { open_ = false; }

private:
    EditHistory& history_;
    bool open_;
};

} // namespace engine
