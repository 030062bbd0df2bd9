/*
 * Records every write of a batch as a step of before and after snapshots, and puts those snapshots
 * back for undo and redo. While a batch is open it is also the datasource's recorder, so a
 * record's first state is taken before the write changes it. The last states are read only when a
 * step ends, still inside the transaction, and the list of steps changes only after the commit has
 * succeeded. The first position_ steps are done and the rest are the redo tail. Undo and Redo run
 * a step in its own write scope and move position_ only when that scope has committed.
 */
#include "engine/edit_history.h"

#include "engine/engine_error.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/storage.h"

#include <algorithm>
#include <map>

namespace engine {

// One record's state on both sides of a step. No before means the step created it, no after means
// the step deleted it. Until FinishEntries runs, after is empty for all entries, so it says
// nothing yet.
struct EditHistory::Entry {
    qint64 datasetId = 0;
    qint64 id = 0;
    std::optional<Record> before; // absent: the record did not exist
    std::optional<Record> after;
};

struct EditHistory::Step {
    int kind = 0;
    QString text;
    std::vector<Entry> entries;
};

// The open batch: takes the first state of every record the datasource writes meanwhile.
class EditHistory::Batch : public WriteRecorder {
public:
    Batch(DataSource::Impl& impl, int kind, const QString& text) : impl_(impl)
    {
        step.kind = kind;
        step.text = text;
    }

    void BeforeChange(const Dataset& ds, qint64 id) override
    {
        const auto key = std::make_pair(ds.def().id, id);
        // Only the first call for a record counts. A second write would find a state made by this
        // same step, and undo would then stop halfway instead of going back to the start.
        if (index_.contains(key))
            return;
        bool ok = false;
        auto before = impl_.ReadRecord(ds.def(), id, &ok);
        if (!ok)
            return; // the write that follows fails the same way
        index_.emplace(key, step.entries.size());
        step.entries.push_back(Entry{ds.def().id, id, std::move(before), std::nullopt});
    }

    void Added(const Dataset& ds, qint64 id) override
    {
        const auto key = std::make_pair(ds.def().id, id);
        // A record already changed or deleted in this step keeps its before state. Deleting record
        // 5 and adding it again under the same id thus ends as one change, not as a new record.
        if (index_.contains(key))
            return;
        index_.emplace(key, step.entries.size());
        step.entries.push_back(Entry{ds.def().id, id, std::nullopt, std::nullopt});
    }

    // Goes on with a new step; the one before is done and waits for the batch to end.
    void Next(int kind, const QString& text)
    {
        done.push_back(std::move(step));
        step = Step{};
        step.kind = kind;
        step.text = text;
        // Forgetting the keys lets a record of the finished step be captured again, now with the
        // state in which the new step found it.
        index_.clear();
    }

    Step step;
    // The steps the batch ended before the current one (the first half of a compound step).
    std::vector<Step> done;
    // The batch adds to the last step done instead of making one.
    bool extends = false;

private:
    DataSource::Impl& impl_;
    // Dataset id and record id together form the key, since record ids alone can repeat between
    // datasets.
    std::map<std::pair<qint64, qint64>, std::size_t> index_;
};

EditHistory::EditHistory(DataSourcePtr dataSource) : ds_(dataSource) {}

EditHistory::~EditHistory()
{
    AbortBatch();
}

int EditHistory::Count() const
{
    return static_cast<int>(steps_.size());
}

bool EditHistory::CanRedo() const
{
    return position_ < Count();
}

bool EditHistory::IsBatchOpen() const
{
    return batch_ != nullptr;
}

bool EditHistory::BeginBatch(int kind, const QString& text)
{
    if (batch_)
        return Fail(QStringLiteral("An edit batch is already open"), false);
    DataSourcePtr ds = ds_.lock();
    if (!ds || !ds->IsOpen())
        return Fail(QStringLiteral("The datasource of the edit history is closed"), false);
    auto& impl = ds->impl();
    if (!impl.BeginBatchTransaction())
        return false;
    batch_ = std::make_unique<Batch>(impl, kind, text);
    // The datasource gets a bare pointer while batch_ keeps the ownership, so the batch must not
    // be destroyed while it is still the recorder.
    impl.recorder = batch_.get();
    return true;
}

bool EditHistory::ExtendLastStep()
{
    if (position_ == 0)
        return Fail(QStringLiteral("There is no step to extend"), false);
    const Step& last = steps_[static_cast<std::size_t>(position_ - 1)];
    if (!BeginBatch(last.kind, last.text))
        return false;
    // The kind and text handed to BeginBatch matter only if Clear empties the history before the
    // batch ends. EndBatch then makes the batch a step of its own.
    batch_->extends = true;
    return true;
}

bool EditHistory::BeginNextStep(int kind, const QString& text)
{
    if (!batch_)
        return Fail(QStringLiteral("No edit batch is open"), false);
    if (batch_->extends)
        return Fail(QStringLiteral("A batch that extends the last step has no next step"), false);
    DataSourcePtr ds = ds_.lock();
    // An open datasource is not enough: its running batch must be this one, which the comparison
    // of the recorder confirms.
    if (!ds || !ds->IsOpen() || !ds->impl().inBatch || ds->impl().recorder != batch_.get()) {
        batch_.reset();
        return Fail(QStringLiteral("The datasource of the edit history was closed while a batch "
                                   "was open; its changes are lost"),
                    false);
    }
    // The records the next step changes again keep this step's last state as their first.
    if (!FinishEntries(batch_->step, *ds)) {
        // FinishEntries has already rolled the transaction back, so only the batch object is left
        // to drop.
        batch_.reset();
        return false;
    }
    batch_->Next(kind, text);
    return true;
}

bool EditHistory::FinishEntries(Step& step, engine::DataSource& ds)
{
    auto& impl = ds.impl();
    // What each record of the step is now, read a block of records at a time.
    std::map<qint64, std::vector<qint64>> idsByDataset;
    for (const Entry& e : step.entries)
        idsByDataset[e.datasetId].push_back(e.id);
    std::map<std::pair<qint64, qint64>, Record> now;
    for (auto& [datasetId, ids] : idsByDataset) {
        // The ids of a dataset that is gone are never read, so the loop below finds no present
        // state for them and they count as deleted.
        const DatasetPtr d = impl.FindById(datasetId);
        if (!d)
            continue;
        std::vector<Record> read;
        if (!impl.ReadRecords(d->def(), ids, read)) {
            // The text is copied first, because the rollback could put another error into the one
            // error object.
            const QString err = EngineError().Description();
            impl.RollbackBatchTransaction();
            return Fail(QStringLiteral("The edit batch was rolled back: ") + err, false);
        }
        for (Record& r : read)
            now.emplace(std::make_pair(datasetId, r.id), std::move(r));
    }
    std::vector<Entry> kept;
    kept.reserve(step.entries.size());
    for (Entry& e : step.entries) {
        const auto it = now.find({e.datasetId, e.id});
        e.after = it == now.end() ? std::nullopt : std::optional<Record>(std::move(it->second));
        // Equal states leave nothing to undo. This also drops a record added and deleted in the
        // same step, which is empty on both sides.
        if (e.before != e.after)
            kept.push_back(std::move(e));
    }
    step.entries = std::move(kept);
    return true;
}

// Passes listed records through the same calls as the datasource's own writes, so a record already
// captured is skipped. Modified and deleted are treated alike: both need only the state before,
// and FinishEntries finds out whether the record is still there. The call must therefore come
// before the change, as BeforeChange reads what is stored now.
template <typename Ids>
static void AddIds(WriteRecorder& rec, const Dataset& ds, int flag, const Ids& ids)
{
    for (qint64 id : ids) {
        if (flag == kBatchAdded)
            rec.Added(ds, id);
        else
            rec.BeforeChange(ds, id);
    }
}

static bool CheckBatchTarget(const DataSourcePtr& mine, const DatasetPtr& dataset, int flag)
{
    if (flag != kBatchAdded && flag != kBatchModified && flag != kBatchDeleted)
        return Fail(QStringLiteral("Unknown edit batch flag %1").arg(flag), false);
    if (!dataset)
        return Fail(QStringLiteral("The records to record have no dataset"), false);
    DataSourcePtr ds = dataset->LiveDataSource();
    if (!ds)
        return false;
    // An entry keeps only the dataset's id, which could match an unrelated dataset in another
    // datasource.
    if (ds != mine)
        return Fail(QStringLiteral("The records belong to another datasource than the edit "
                                   "history"),
                    false);
    return true;
}

bool EditHistory::AddToBatch(int flag, const Selection& records)
{
    if (!batch_)
        return Fail(QStringLiteral("No edit batch is open"), false);
    DataSourcePtr ds = ds_.lock();
    if (!ds || !CheckBatchTarget(ds, records.Dataset(), flag))
        return false;
    AddIds(*batch_, *records.Dataset(), flag, records.IDs());
    return true;
}

bool EditHistory::AddToBatch(int flag, const Recordset& records)
{
    if (!batch_)
        return Fail(QStringLiteral("No edit batch is open"), false);
    DataSourcePtr ds = ds_.lock();
    if (!ds || !CheckBatchTarget(ds, records.Dataset(), flag))
        return false;
    AddIds(*batch_, *records.Dataset(), flag, records.IDs());
    return true;
}

bool EditHistory::EndBatch(bool keep)
{
    if (!batch_)
        return Fail(QStringLiteral("No edit batch is open"), false);
    if (!keep) {
        AbortBatch();
        return true;
    }
    // Taking the batch out of the member first means that each return below leaves the history
    // without an open batch. After a failure EndBatch cannot be tried again; a new batch has to be
    // begun.
    std::unique_ptr<Batch> batch = std::move(batch_);
    DataSourcePtr ds = ds_.lock();
    if (!ds || !ds->IsOpen() || !ds->impl().inBatch || ds->impl().recorder != batch.get())
        return Fail(QStringLiteral("The datasource of the edit history was closed while a batch "
                                   "was open; its changes are lost"),
                    false);
    auto& impl = ds->impl();
    // The batch dies when this method returns, so the datasource must let go of it first.
    impl.recorder = nullptr;

    Step& step = batch->step;
    // This has to come before the commit: a record that cannot be read must still be able to roll
    // everything back.
    if (!FinishEntries(step, *ds))
        return false;

    if (!impl.CommitBatchTransaction())
        return false;
    // Undo and Redo are refused during a batch, so position_ can be 0 here only after Clear. The
    // batch then goes on below as an ordinary new step.
    if (batch->extends && position_ > 0) {
        // The batch began where the step ended: a record both touched keeps the step's first
        // state and takes the batch's last.
        Step& last = steps_[static_cast<std::size_t>(position_ - 1)];
        for (Entry& e : step.entries) {
            const auto same =
                std::find_if(last.entries.begin(), last.entries.end(), [&](const Entry& o) {
                    return o.datasetId == e.datasetId && o.id == e.id;
                });
            if (same == last.entries.end()) {
                last.entries.push_back(std::move(e));
            } else {
                // If the step took a record from A to B and the batch from B to C, the entry now
                // reads A to C. Should C equal A, the entry goes, but the step stays even when it
                // was the last one.
                same->after = std::move(e.after);
                if (same->before == same->after)
                    last.entries.erase(same);
            }
        }
        return true;
    }
    batch->done.push_back(std::move(step));
    // The redo tail is cut once, at the first step worth keeping, so a batch that changed nothing
    // leaves redo possible. With 5 steps and position 3, a compound batch cuts to 3 and adds two,
    // giving 5. Cutting again for the second half would remove the first, as position_ moves only
    // after the loop.
    bool dropTail = true;
    for (Step& s : batch->done) {
        if (s.entries.empty() && s.kind != kStepCompound)
            continue;
        if (dropTail)
            steps_.resize(static_cast<std::size_t>(position_));
        dropTail = false;
        steps_.push_back(std::move(s));
    }
    position_ = Count();
    return true;
}

void EditHistory::AbortBatch()
{
    if (!batch_)
        return;
    DataSourcePtr ds = ds_.lock();
    // Rolls back only when the transaction running on the datasource belongs to this batch;
    // another history's batch is left alone.
    if (ds && ds->impl().inBatch && ds->impl().recorder == batch_.get())
        ds->impl().RollbackBatchTransaction();
    batch_.reset();
}

bool EditHistory::GetStep(int index, int& kind, int& number, QString& text) const
{
    if (index < 1 || index > Count()) {
        kind = 0;
        number = 0;
        text.clear();
        return false;
    }
    const Step& s = steps_[static_cast<std::size_t>(index - 1)];
    kind = s.kind;
    number = static_cast<int>(s.entries.size());
    text = s.text;
    return true;
}

std::vector<EditHistory::StepRecord> EditHistory::StepRecords(int index) const
{
    std::vector<StepRecord> records;
    DataSourcePtr ds = ds_.lock();
    if (index < 1 || index > Count() || !ds || !ds->IsOpen())
        return records;
    // Entries of vanished datasets are skipped, so the result can be shorter than the number
    // GetStep reports.
    for (const Entry& e : steps_[static_cast<std::size_t>(index - 1)].entries)
        if (DatasetPtr d = ds->impl().FindById(e.datasetId))
            records.push_back({d, e.id, e.before.has_value(), e.after.has_value()});
    return records;
}

bool EditHistory::Apply(const Step& step, bool undo)
{
    DataSourcePtr ds = ds_.lock();
    if (!ds || !ds->IsOpen())
        return Fail(QStringLiteral("The datasource of the edit history is closed"), false);
    auto& impl = ds->impl();
    // Undo and Redo check only their own batch; this also catches one that another history has
    // open on the same datasource.
    if (impl.inBatch)
        return Fail(QStringLiteral("Undo and redo wait until the open edit batch ends"), false);
    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    auto apply = [&](const Entry& e) {
        DatasetPtr d = impl.FindById(e.datasetId);
        if (!d)
            return Fail(QStringLiteral("A dataset of this step no longer exists"), false);
        // An absent state is passed on as it is and stands for a record that does not exist on
        // that side of the step.
        return impl.RestoreRecord(d->def(), e.id, undo ? e.before : e.after);
    };
    if (undo) {
        // Undo walks backwards: entries captured as 1, 2, 3 are put back as 3, 2, 1, so the last
        // record touched is the first restored.
        for (auto it = step.entries.rbegin(); it != step.entries.rend(); ++it)
            if (!apply(*it))
                return false;
    } else {
        for (const Entry& e : step.entries)
            if (!apply(e))
                return false;
    }
    if (!scope.Commit())
        return false;
    impl.Touched();
    return true;
}

bool EditHistory::Undo()
{
    if (batch_)
        return Fail(QStringLiteral("Undo waits until the open edit batch ends"), false);
    if (!CanUndo())
        return Fail(QStringLiteral("There is nothing to undo"), false);
    // At position 3 of 5, undo takes index 2 and redo would take index 3. A failed Apply leaves
    // position_ alone, so the same step can be tried again.
    if (!Apply(steps_[static_cast<std::size_t>(position_ - 1)], true))
        return false;
    --position_;
    return true;
}

bool EditHistory::Redo()
{
    if (batch_)
        return Fail(QStringLiteral("Redo waits until the open edit batch ends"), false);
    if (!CanRedo())
        return Fail(QStringLiteral("There is nothing to redo"), false);
    if (!Apply(steps_[static_cast<std::size_t>(position_)], false))
        return false;
    ++position_;
    return true;
}

void EditHistory::Clear()
{
    steps_.clear();
    position_ = 0;
}

// When BeginBatch refuses because another batch is open, open_ stays false, and the guard never
// ends or aborts that other batch.
BatchGuard::BatchGuard(EditHistory& history, int kind, const QString& text)
    : history_(history), open_(history.BeginBatch(kind, text))
{
}

BatchGuard::BatchGuard(EditHistory& history, JoinLastStep)
    : history_(history), open_(history.ExtendLastStep())
{
}

BatchGuard::~BatchGuard()
{
    if (open_)
        history_.AbortBatch();
}

bool BatchGuard::Next(int kind, const QString& text)
{
    if (!open_)
        return false;
    const bool ok = history_.BeginNextStep(kind, text);
    // A failed Next may or may not have cost the batch: a batch extending the last step is refused
    // but stays open, while a failed read drops it. The history is therefore asked.
    open_ = history_.IsBatchOpen();
    return ok;
}

bool BatchGuard::End()
{
    if (!open_)
        return false;
    // EndBatch gives the batch up whether it succeeds or fails, so the destructor must have
    // nothing left to abort.
    open_ = false;
    return history_.EndBatch(true);
}

void BatchGuard::Abort()
{
    if (open_) {
        open_ = false;
        history_.AbortBatch();
    }
}

} // namespace engine
