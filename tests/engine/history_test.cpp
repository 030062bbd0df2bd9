/*
 * Edits a small dataset through an undo history and compares text dumps of the whole dataset
 * before and after, so a record, field or colour that fails to come back shows as a difference. A
 * step opens with BeginBatch or a BatchGuard, records are written through recordsets, and EndBatch
 * or End keeps it; Undo and Redo then move Position across the kept steps. The datasource, dataset
 * and history are fixture members built anew for each test, and the literal ids rest on that:
 * setup uses 1 to 3, so the next record is 4. The last test covers the selection by itself.
 */
#include "engine_fixture.h"

#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/selection.h"

#include <stdexcept>

using namespace engine;
using kvz::test::EngineTest;
using kvz::test::Square;
using kvz::test::TextField;

namespace {

// Everything of a record as text, to compare whole states.
QString Dump(Dataset& d)
{
    // One line per record, in the order of an unfiltered query: id, field texts, then the bounds
    // and colour of its geometry. Undo has to bring back the same ids in the same order for two
    // dumps to match.
    QString out;
    auto rs = d.Query(QString());
    // MoveFirst steers the loop, so a dataset without records gives an empty text.
    for (bool ok = rs->MoveFirst(); ok; ok = rs->MoveNext()) {
        out += QString::number(rs->GetID());
        // Field numbers start at 1 and include FieldCount itself. The loop begins at 2, and the id
        // is written from GetID above.
        for (int i = 2; i <= rs->FieldCount(); ++i)
            out += QLatin1Char('|') + rs->GetFieldValueText(rs->GetFieldInfo(i)->Name);
        if (auto g = rs->GetGeometry()) {
            const Rect b = g->Bounds();
            out += QStringLiteral("|%1,%2,%3,%4").arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
            // A geometry without a style adds no colour part, so a style lost by undo changes the
            // text just as a wrong colour does.
            if (const Style* s = g->GetStyle())
                out += QStringLiteral("|c%1").arg(s->Color);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

class HistoryTest : public EngineTest {
protected:
    // The history is created after the three records, so their creation is not a step and Position
    // starts at 0.
    void SetUp() override
    {
        ds = Create();
        d = MakeObjects(*ds, QStringLiteral("object_1"), 3);
        history = std::make_unique<EditHistory>(ds);
    }

    // A selection of these records, as the program passes them to AddToBatch.
    Selection Select(std::initializer_list<qint64> ids)
    {
        // The dataset has to be set first: Add refuses an id while the selection has none.
        Selection s;
        s.SetDataset(d);
        for (qint64 id : ids)
            EXPECT_TRUE(s.Add(id));
        return s;
    }

    // Members are destroyed in reverse order, so the history goes before the dataset and the
    // datasource it was built on.
    DataSourcePtr ds;
    DatasetPtr d;
    std::unique_ptr<EditHistory> history;
};

} // namespace

TEST_F(HistoryTest, AddModifyDeleteRoundTripWithKeptIds)
{
    const QString start = Dump(*d);

    // Add two records.
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    // No record satisfies this filter, so the recordset starts empty and then gathers just what is
    // added through it. That is why IDs() gives 4 and 5 further down, without the three older
    // records.
    auto rs = d->Query(QStringLiteral("-1>0"));
    for (int i = 0; i < 2; ++i) {
        // The squares span x 10 to 11 and 11 to 12, both y 10 to 11. The bounds query after the
        // undo and redo uses exactly that window.
        GeoRegion g = Square(10 + i, 10, 1);
        g.EnsureStyle().Color = 0xFF;
        ASSERT_TRUE(rs->AddNew(g));
        rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("column"));
        ASSERT_TRUE(rs->Update());
    }
    // Added records are handed over after Update, when they have ids. The modified and deleted
    // ones below are handed over before the write, while their old state is still in the dataset.
    ASSERT_TRUE(history->AddToBatch(kBatchAdded, *rs));
    ASSERT_TRUE(history->EndBatch(true));
    const QString added = Dump(*d);
    EXPECT_EQ(rs->IDs(), (std::vector<qint64>{4, 5}));

    // Modify geometry, style and a field of record 2.
    auto two = d->Query(QmIdEquals(2));
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    ASSERT_TRUE(history->AddToBatch(kBatchModified, Select({2})));
    ASSERT_TRUE(two->Edit());
    GeoRegion moved = Square(40, 40, 3);
    moved.EnsureStyle().Color = 0xABCDEF;
    two->SetGeometry(moved);
    two->SetFieldValue(QStringLiteral("type_"), QStringLiteral("stair"));
    // A null text is written as well, so the round trip covers emptying a field besides replacing
    // its value.
    two->SetFieldValue(QStringLiteral("id_"), QString());
    ASSERT_TRUE(two->Update());
    ASSERT_TRUE(history->EndBatch());
    const QString modified = Dump(*d);

    // Delete records 1 and 4.
    auto del = d->Query(FilterOr({QmIdEquals(1), QmIdEquals(4)}));
    // Record 1 comes from the setup and record 4 from the first step, so undoing this delete has
    // to restore records of different origin, both under their old ids.
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    ASSERT_TRUE(history->AddToBatch(kBatchDeleted, *del));
    ASSERT_TRUE(del->DeleteRecords());
    ASSERT_TRUE(history->EndBatch());
    const QString deleted = Dump(*d);

    EXPECT_EQ(history->Count(), 3);
    EXPECT_EQ(history->Position(), 3);
    // Starting from -1 makes sure that the 0 expected below was written by GetStep and is not a
    // leftover.
    int kind = -1, number = -1;
    QString text;
    ASSERT_TRUE(history->GetStep(3, kind, number, text));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(number, 2);

    // Three steps are undone in reverse, each landing on the dump taken before it: modified,
    // added, start. The fourth Undo finds Position at 0 and returns false.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Dump(*d), modified);
    EXPECT_EQ(d->Query(QmIdEquals(1))->RecordCount(), 1) << "restored with its own QmID";
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Dump(*d), added);
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Dump(*d), start);
    EXPECT_FALSE(history->Undo());
    EXPECT_EQ(history->Position(), 0);
    EXPECT_EQ(d->QueryByBounds(Rect{10, 11, 12, 10})->RecordCount(), 0)
        << "the spatial index follows undo";

    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Dump(*d), added);
    EXPECT_EQ(d->QueryByBounds(Rect{10, 11, 12, 10})->IDs(), (std::vector<qint64>{4, 5}));
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Dump(*d), modified);
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Dump(*d), deleted);
    EXPECT_FALSE(history->Redo());

    // The whole history survives in the files: undo all, reopen, compare.
    ASSERT_TRUE(history->Undo());
    // Position goes from 3 to 1 over these two undos, so the file has to hold the state right
    // after the adds.
    ASSERT_TRUE(history->Undo());
    // The history was built on the old datasource, so it is released before that one is replaced.
    // The dataset is then fetched again from the reopened source.
    history.reset();
    ds = Reopen();
    d = ds->Datasets().Item(QStringLiteral("object_1"));
    EXPECT_EQ(Dump(*d), added);
}

TEST_F(HistoryTest, WritesInsideABatchAreRecordedWithoutAddToBatch)
{
    const QString start = Dump(*d);
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    auto all = d->Query(QString());
    ASSERT_TRUE(all->MoveTo(2));
    ASSERT_TRUE(all->Edit());
    all->SetFieldValue(QStringLiteral("type_"), QStringLiteral("x"));
    ASSERT_TRUE(all->Update());
    ASSERT_TRUE(all->MoveTo(3));
    ASSERT_TRUE(all->Delete());
    auto add = d->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(add->AddNew(Square(9, 9, 1)));
    ASSERT_TRUE(add->Update());
    ASSERT_TRUE(history->EndBatch());
    int kind = 0, number = 0;
    QString text;
    history->GetStep(1, kind, number, text);
    // One change, one delete and one add make 3, although AddToBatch was not called.
    EXPECT_EQ(number, 3);
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Dump(*d), start);
}

TEST_F(HistoryTest, CompoundPairsAreStoredAsTwoStepsOfKind300)
{
    const QString start = Dump(*d);
    // A wall cut: the old wall is deleted and two pieces are added, each half kind 300.
    auto old = d->Query(QmIdEquals(1));
    ASSERT_TRUE(history->BeginBatch(kStepCompound));
    ASSERT_TRUE(history->AddToBatch(kBatchDeleted, *old));
    ASSERT_TRUE(old->Delete());
    ASSERT_TRUE(history->EndBatch());
    ASSERT_TRUE(history->BeginBatch(kStepCompound));
    auto pieces = d->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(pieces->AddNew(Square(0, 0, 0.5)));
    ASSERT_TRUE(pieces->Update());
    ASSERT_TRUE(pieces->AddNew(Square(0.5, 0, 0.5)));
    ASSERT_TRUE(pieces->Update());
    ASSERT_TRUE(history->AddToBatch(kBatchAdded, *pieces));
    ASSERT_TRUE(history->EndBatch());
    const QString cut = Dump(*d);

    // Undo as the program does: two undos when the step at Position is 300.
    int kind = 0, number = 0;
    QString text;
    // Position is the number of the last applied step, so this looks at the step Undo would take
    // back next. The step that Redo would apply is at Position + 1.
    ASSERT_TRUE(history->GetStep(history->Position(), kind, number, text));
    ASSERT_EQ(kind, kStepCompound);
    ASSERT_TRUE(history->Undo());
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Dump(*d), start);
    ASSERT_TRUE(history->GetStep(history->Position() + 1, kind, number, text));
    ASSERT_EQ(kind, kStepCompound);
    ASSERT_TRUE(history->Redo());
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Dump(*d), cut);
    // Both halves are applied again, so Position is 2 and there is no step 3. GetStep fails and
    // also resets kind, which still held the compound value from the call before.
    EXPECT_FALSE(history->GetStep(history->Position() + 1, kind, number, text));
    EXPECT_EQ(kind, 0);

    // An empty half still counts, so the pair stays a pair.
    ASSERT_TRUE(history->BeginBatch(kStepCompound));
    ASSERT_TRUE(history->EndBatch());
    EXPECT_EQ(history->Count(), 3);
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    ASSERT_TRUE(history->EndBatch());
    EXPECT_EQ(history->Count(), 3) << "an empty plain step is not kept";
}

TEST_F(HistoryTest, BothHalvesOfACompoundStepInOneBatchAreKeptOrRolledBackTogether)
{
    const QString start = Dump(*d);
    ds->Operation43();
    // Fills both halves but leaves the batch open, so the caller decides: End keeps the two steps,
    // leaving the scope without it rolls them back.
    const auto cut = [&](BatchGuard& step) {
        auto old = d->Query(QmIdEquals(1));
        EXPECT_TRUE(history->AddToBatch(kBatchDeleted, *old));
        EXPECT_TRUE(old->Delete());
        // The record both halves change: the second half starts from the first one's end.
        auto moved = d->Query(QmIdEquals(2));
        EXPECT_TRUE(moved->Edit());
        moved->SetFieldValue(QStringLiteral("type_"), QStringLiteral("a"));
        EXPECT_TRUE(moved->Update());
        // Closes the first half and opens the second under the same guard. Changes made after this
        // count for step 2.
        EXPECT_TRUE(step.Next(kStepCompound));
        auto pieces = d->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(pieces->AddNew(Square(0, 0, 0.5)));
        EXPECT_TRUE(pieces->Update());
        moved = d->Query(QmIdEquals(2));
        EXPECT_TRUE(moved->Edit());
        moved->SetFieldValue(QStringLiteral("type_"), QStringLiteral("b"));
        EXPECT_TRUE(moved->Update());
    };

    // A second half that fails takes the first back with it.
    {
        BatchGuard step(*history, kStepCompound);
        cut(step);
    }
    EXPECT_EQ(Dump(*d), start);
    // The count is 0 and not 1: the first half was finished with Next, yet it is not kept without
    // the second.
    EXPECT_EQ(history->Count(), 0);
    EXPECT_FALSE(ds->Modified());

    {
        BatchGuard step(*history, kStepCompound);
        cut(step);
        ASSERT_TRUE(step.End());
    }
    const QString done = Dump(*d);
    ASSERT_EQ(history->Count(), 2);
    int kind = 0, number = 0;
    QString text;
    ASSERT_TRUE(history->GetStep(1, kind, number, text));
    EXPECT_EQ(kind, kStepCompound);
    EXPECT_EQ(number, 2) << "the deleted record and the first change";
    ASSERT_TRUE(history->GetStep(2, kind, number, text));
    EXPECT_EQ(kind, kStepCompound);
    EXPECT_EQ(number, 2) << "the piece and the second change";

    // One undo takes back the second half alone. Record 2 then reads "a", the value it had between
    // the halves, and not the one it started with.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(d->Query(QmIdEquals(2))->GetFieldValueText(QStringLiteral("type_")),
              QStringLiteral("a"));
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Dump(*d), start);
    ASSERT_TRUE(history->Redo());
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(Dump(*d), done);

    // Only a plain batch has a next step.
    ASSERT_TRUE(history->ExtendLastStep());
    // The reopened last step refuses a next half, and the refusal leaves its batch open, so it
    // still has to be aborted.
    EXPECT_FALSE(history->BeginNextStep(kStepCompound));
    EXPECT_TRUE(history->IsBatchOpen());
    history->AbortBatch();
    EXPECT_FALSE(history->BeginNextStep(kStepCompound)) << "no batch open";
}

TEST_F(HistoryTest, NewStepDropsTheRedoTailAndClearForgets)
{
    for (int i = 0; i < 3; ++i) {
        BatchGuard step(*history, kStepPlain);
        auto rs = d->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(Square(20 + i, 0, 1)));
        ASSERT_TRUE(rs->Update());
        ASSERT_TRUE(step.End());
    }
    // Position goes from 3 to 1, which leaves steps 2 and 3 as the redo tail. The room step then
    // takes their place, giving a count of 1 + 1 = 2.
    ASSERT_TRUE(history->Undo());
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(history->Position(), 1);
    EXPECT_TRUE(history->CanRedo());
    {
        BatchGuard step(*history, kStepRoom);
        auto rs = d->Query(QmIdEquals(1));
        ASSERT_TRUE(rs->Edit());
        rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("room"));
        ASSERT_TRUE(rs->Update());
        ASSERT_TRUE(step.End());
    }
    EXPECT_EQ(history->Count(), 2);
    EXPECT_EQ(history->Position(), 2);
    EXPECT_FALSE(history->CanRedo());
    int kind = 0, number = 0;
    QString text;
    history->GetStep(2, kind, number, text);
    EXPECT_EQ(kind, kStepRoom);
    // The undone adds are gone for good; their ids are not given out again.
    auto rs = d->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(rs->AddNew(Square(0, 0, 1)));
    ASSERT_TRUE(rs->Update());
    // Setup used ids 1 to 3 and the loop 4 to 6. Undoing the last two adds freed 5 and 6, but the
    // next record still gets 7.
    EXPECT_EQ(rs->GetID(), 7);

    history->Clear();
    EXPECT_EQ(history->Count(), 0);
    EXPECT_EQ(history->Position(), 0);
    EXPECT_FALSE(history->Undo());
}

TEST_F(HistoryTest, GuardRollsBackOnEarlyReturnAndException)
{
    const QString start = Dump(*d);
    ds->Operation43();
    auto work = [&](bool fail) {
        // The guard is declared before the recordset, so on leaving the function the recordset is
        // destroyed first and the rollback runs after it. The same order holds when the exception
        // unwinds the stack.
        BatchGuard step(*history, kStepPlain);
        EXPECT_TRUE(step.Ok());
        auto rs = d->Query(QString());
        EXPECT_TRUE(rs->DeleteRecords());
        if (fail)
            throw std::runtime_error("builder failed");
        // An early return without End().
    };
    EXPECT_THROW(work(true), std::runtime_error);
    EXPECT_EQ(Dump(*d), start);
    EXPECT_FALSE(history->IsBatchOpen());
    work(false);
    EXPECT_EQ(Dump(*d), start);
    EXPECT_EQ(history->Count(), 0);
    EXPECT_FALSE(ds->Modified()) << "an aborted batch leaves no unsaved changes";

    // Nothing of an aborted batch leaks into the next step.
    {
        BatchGuard step(*history, kStepPlain);
        auto rs = d->Query(QmIdEquals(3));
        ASSERT_TRUE(rs->Delete());
        ASSERT_TRUE(step.End());
    }
    int kind = 0, number = 0;
    QString text;
    history->GetStep(1, kind, number, text);
    // This step holds the single delete of record 3. Deletes carried over from the two aborted
    // batches would raise the number.
    EXPECT_EQ(number, 1);

    // A dataset made inside an aborted batch is gone with it.
    {
        BatchGuard step(*history, kStepPlain);
        ASSERT_TRUE(
            ds->CreateDataset(QStringLiteral("tmp_1"), kDatasetMixed, 0, kvz::test::WideBounds()));
    }
    EXPECT_FALSE(ds->Datasets().Item(QStringLiteral("tmp_1")));
    EXPECT_EQ(ds->Datasets().Count(), 1);
}

TEST_F(HistoryTest, RefusalsWhileABatchIsOpen)
{
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    EXPECT_FALSE(history->BeginBatch(kStepPlain));
    EditHistory other(ds);
    EXPECT_FALSE(other.BeginBatch(kStepPlain)) << "one batch per datasource";
    EXPECT_FALSE(history->Undo());
    EXPECT_FALSE(ds->Operation44());
    EXPECT_FALSE(history->AddToBatch(7, Select({1})));
    // The other source has a dataset of the same name, so the refusal below shows that a matching
    // name is not enough to join the batch.
    auto otherSource = Create(QStringLiteral("other.sdb"), QStringLiteral("other"));
    auto foreign = MakeObjects(*otherSource, QStringLiteral("object_1"), 1);
    EXPECT_FALSE(history->AddToBatch(kBatchModified, *foreign->Query(QString())));
    // The refused calls above leave the first batch usable: it still ends normally, though it is
    // empty.
    ASSERT_TRUE(history->EndBatch());
    EXPECT_FALSE(history->EndBatch()) << "nothing open any more";
}

TEST_F(HistoryTest, ClosingTheDatasourceDuringABatchLosesOnlyTheBatch)
{
    {
        BatchGuard step(*history, kStepPlain);
        auto rs = d->Query(QmIdEquals(1));
        ASSERT_TRUE(rs->Delete());
        ASSERT_TRUE(step.End());
    }
    ASSERT_TRUE(history->BeginBatch(kStepPlain));
    auto rs = d->Query(QmIdEquals(2));
    ASSERT_TRUE(rs->Delete());
    ws.Datasources().Close(QStringLiteral("kvz"));
    // The datasource was closed under the open batch, so EndBatch and Undo both report failure.
    EXPECT_FALSE(history->EndBatch());
    EXPECT_FALSE(history->Undo());
    ds = Reopen();
    d = ds->Datasets().Item(QStringLiteral("object_1"));
    // Record 1 stays deleted because its step was finished. The delete of record 2 was in the
    // unfinished batch, so that record is back.
    EXPECT_EQ(d->Query(QString())->IDs(), (std::vector<qint64>{2, 3}));
}

TEST_F(HistoryTest, SelectionModel)
{
    Selection s;
    EXPECT_FALSE(s.Add(1)) << "no dataset yet";
    s.SetDataset(d);
    EXPECT_TRUE(s.Add(3));
    EXPECT_TRUE(s.Add(1));
    // Adding a selected record again succeeds without a second entry, so the count below is 2. An
    // id that is not in the dataset is refused.
    EXPECT_TRUE(s.Add(3));
    EXPECT_FALSE(s.Add(42));
    EXPECT_EQ(s.Count(), 2);
    auto rs = s.ToRecordset(false);
    EXPECT_EQ(rs->IDs(), (std::vector<qint64>{3, 1})) << "in the order selected";
    EXPECT_EQ(rs->GetID(), 3);
    EXPECT_TRUE(s.Remove(3));
    EXPECT_FALSE(s.Remove(3));
    auto more = d->Query(QStringLiteral("QmID>1"));
    // At this point the selection holds 1. The recordset brings 2 and 3, which are appended behind
    // it.
    EXPECT_TRUE(s.AddRecordset(*more));
    EXPECT_EQ(s.IDs(), (std::vector<qint64>{1, 2, 3}));
    // A deleted record drops out of the recordset.
    ASSERT_TRUE(d->Query(QmIdEquals(2))->Delete());
    EXPECT_EQ(s.ToRecordset(true)->IDs(), (std::vector<qint64>{1, 3}));
    Style st;
    st.Color = 255;
    st.FillTransparent = true;
    s.SetStyle(st);
    EXPECT_EQ(s.GetStyle(), st);
    // Records of another dataset replace the selection.
    auto other = MakeObjects(*ds, QStringLiteral("room_1"), 2);
    EXPECT_TRUE(s.AddRecordset(*other->Query(QString())));
    EXPECT_EQ(s.Dataset(), other);
    EXPECT_EQ(s.Count(), 2);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    // A cleared selection still gives a recordset, one with no records, so callers can ask for its
    // count without a null check.
    EXPECT_EQ(s.ToRecordset()->RecordCount(), 0);
}
