// The main map's events on a real map control over a real project: what a deletion takes
// along, the edits of handles, the selection, the double click, the keys of the plan, and
// undo and redo through Ctrl+Z and Ctrl+Y.

#include "tests/project/tool_fixture.h"
#include "tests/support/qt_printers.h"

#include "common/messages.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "project/undo_step.h"
#include "project/action_names.h"

#include <QAction>
#include <QLineEdit>

#include <stdexcept>

using namespace project::action_names;

using namespace project;
using kvz::test::Box;
using kvz::test::ToolTest;

namespace {

// Pasted between quotes into a filter, this text would end the string early and add a condition
// that holds for every row. Used as an id, it shows whether filters compare it as plain text: if
// they did not, records of other owners would disappear too.
const QString kCrafted = QStringLiteral("x' OR '1'='1");

// Adds to the shared fixture the means to lay out records as the program links them, and to read
// them back from the dataset rather than from the map. The links are plain text: a label row names
// its owner in field1, a cosmetic record in type_.
class ToolEventsTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        tools.MakeLayerEditable();
    }
    void TearDown() override
    {
        // The interceptor is global and may hold references to variables of the test that set it,
        // so it is removed before the next test can reach it.
        common::SetMessageInterceptor(nullptr);
        ToolTest::TearDown();
    }
    // Gives an empty rectangle when the record is not there, so a test can also use it to show
    // that a record is gone.
    engine::Rect BoundsOf(const char* dataset, qint64 id) const
    {
        auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(engine::QmIdEquals(id));
        if (!rs || rs->RecordCount() != 1)
            return engine::Rect::Empty();
        return rs->GetGeometry()->Bounds();
    }
    // An empty string means that there is no such record. A field without a value reads as the
    // text NULL instead, and the undo test relies on the difference.
    QString FieldOf(const char* dataset, qint64 id, const char* field) const
    {
        auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(engine::QmIdEquals(id));
        return rs && rs->RecordCount() == 1 ? rs->GetFieldValueText(QString::fromLatin1(field))
                                            : QString();
    }
    engine::GeoText Text(double x, double y)
    {
        engine::GeoText t;
        t.AddPart({QStringLiteral("Л"), x, y, 0});
        return t;
    }
    // A label of the object with id_ owner: its text row and its leader line.
    void AddLabel(const QString& owner, const QString& labelId, double x, const char* of = "")
    {
        // The two rows share owner and label id and differ in field3, which says whether a row is
        // the text or the line. The kind of owner, field7, is set on the text row alone.
        AddObject(Text(x, 9), QStringLiteral("label"), QString(),
                  {{"field1", owner},
                   {"field2", labelId},
                   {"field3", QStringLiteral("text")},
                   {"field7", QString::fromLatin1(of)}});
        AddObject(engine::GeoLine(engine::Points{{x, 9}, {x + 1, 8}}), QStringLiteral("label"),
                  QString(),
                  {{"field1", owner}, {"field2", labelId}, {"field3", QStringLiteral("line")}});
    }
    void AddCosmetic(const QString& owner, double x)
    {
        // The owner's id goes in as the type; the record's own id stays empty.
        AddObject(engine::GeoLine(engine::Points{{x, 12}, {x + 1, 12}}), owner, QString(), {},
                  "cosmetic_1");
    }
    // Counts rows and not labels: a complete label made by AddLabel gives 2.
    QString Labels(const QString& owner) const
    {
        return QString::number(Count(
            "object_1", engine::FilterAnd(
                            {engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("label")),
                             engine::FieldEquals(QStringLiteral("field1"), owner)})));
    }
    void DeleteSelected(const char* dataset, qint64 id)
    {
        // Goes through the selection and the map's own deletion, so the handlers under test run. A
        // refused record still counts as success here, which is why the tests check the number of
        // records afterwards. A failed ASSERT leaves this helper but not the test that called it.
        editor.Select(QString::fromLatin1(dataset), {id});
        ASSERT_TRUE(Map().DeleteSelection()) << engine::EngineError().Description().toStdString();
    }
};

} // namespace

TEST_F(ToolEventsTest, DeletingAWallTakesItsCosmeticRecordsAndOneUndoBringsThemBack)
{
    const qint64 wall =
        AddObject(Box(1, 1, 5, 1.2), QStringLiteral("wall"), QStringLiteral("1234567"));
    const qint64 other =
        AddObject(Box(1, 3, 5, 3.2), QStringLiteral("wall"), QStringLiteral("7654321"));
    // Two records for the wall to be deleted and one for its neighbour, so that taking too few and
    // taking too many both show.
    AddCosmetic(QStringLiteral("1234567"), 1);
    AddCosmetic(QStringLiteral("1234567"), 3);
    AddCosmetic(QStringLiteral("7654321"), 5);
    Map().Refresh();

    DeleteSelected("object_1", wall);
    EXPECT_EQ(Count("object_1"), 1);
    EXPECT_EQ(Count("cosmetic_1"), 1);
    EXPECT_EQ(Count("cosmetic_1",
                    engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("7654321"))),
              1);
    EXPECT_EQ(Steps(), 1) << "the record and what it took along are one step";
    EXPECT_EQ(BoundsOf("object_1", other).Left, 1);

    // A single undo restores three records, the wall and its two cosmetic ones, since they went in
    // one step.
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("object_1"), 2);
    EXPECT_EQ(Count("cosmetic_1"), 3);
}

TEST_F(ToolEventsTest, ACraftedIdDeletesOnlyWhatBearsExactlyThatText)
{
    // Beside the owner with the odd id stand records of ordinary ids, one of them just 1. They
    // must outlive both deletions.
    const qint64 wall = AddObject(Box(1, 1, 5, 1.2), QStringLiteral("wall"), kCrafted);
    AddCosmetic(kCrafted, 1);
    AddCosmetic(QStringLiteral("1111111"), 3);
    AddCosmetic(QStringLiteral("1"), 5);
    const qint64 house =
        AddObject(Box(8, 1, 12, 5), QString(), kCrafted, {{"level_", QStringLiteral("house")}});
    AddLabel(kCrafted, QStringLiteral("L1"), 8);
    AddLabel(QStringLiteral("2222222"), QStringLiteral("L2"), 10);
    AddLabel(QStringLiteral("1"), QStringLiteral("L3"), 12);
    Map().Refresh();

    DeleteSelected("object_1", wall);
    EXPECT_EQ(Count("cosmetic_1"), 2) << "only the cosmetic record of that id";
    EXPECT_EQ(Count("cosmetic_1", engine::FieldEquals(QStringLiteral("type_"), kCrafted)), 0);

    DeleteSelected("object_1", house);
    EXPECT_EQ(Labels(kCrafted), QStringLiteral("0")) << "the house's label rows";
    EXPECT_EQ(Labels(QStringLiteral("2222222")), QStringLiteral("2"));
    EXPECT_EQ(Labels(QStringLiteral("1")), QStringLiteral("2"));
    // Eight at the start: the wall, the house and three labels of two rows. The wall takes itself,
    // the house takes itself and its two label rows, and the two other labels are left.
    EXPECT_EQ(Count("object_1"), 4);
}

TEST_F(ToolEventsTest, DeletingARoomTakesItsLabelsInTheObjects)
{
    const qint64 room =
        AddObject(Box(1, 1, 6, 6), QString(), QStringLiteral("5550001"), {}, "room_1");
    AddLabel(QStringLiteral("5550001"), QStringLiteral("R1"), 2, "room");
    AddLabel(QStringLiteral("5550002"), QStringLiteral("R2"), 4, "room");
    // A room without an id has no labels: the labels that belong to nothing stay.
    const qint64 bare = AddObject(Box(7, 1, 9, 3), QString(), QString(), {}, "room_1");
    AddLabel(QString(), QStringLiteral("R3"), 6, "room");
    // The deletion works on the editable layer, and the fixture has made the object layer
    // editable.
    Map().Layers().SetEditableLayer(QStringLiteral("room_1@kvz"));

    DeleteSelected("room_1", room);
    EXPECT_EQ(Labels(QStringLiteral("5550001")), QStringLiteral("0"));
    EXPECT_EQ(Labels(QStringLiteral("5550002")), QStringLiteral("2"));
    DeleteSelected("room_1", bare);
    // Counted by the label's own id, because its owner is empty. A lookup by an empty id would
    // have matched these rows.
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("field2"), QStringLiteral("R3"))), 2);
    EXPECT_EQ(Count("room_1"), 0);
}

TEST_F(ToolEventsTest, ALeaderIsNotDeletedAndALabelWhoseRowsCannotGoStays)
{
    AddLabel(QStringLiteral("1234567"), QStringLiteral("L1"), 2);
    auto rows = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
    // AddLabel writes the text row first and the line second, and the rows are read back in that
    // order.
    rows->MoveFirst();
    const qint64 text = rows->GetID();
    rows->MoveNext();
    const qint64 line = rows->GetID();

    // The refusal reaches the user as a message while the deletion as a whole goes on, so both
    // rows are still there.
    DeleteSelected("object_1", line);
    EXPECT_EQ(Count("object_1"), 2);
    ASSERT_EQ(editor.refusals.size(), 1);
    EXPECT_EQ(editor.refusals.front(),
              QStringLiteral("Удаление выноса сделайте в окне настройки метки."));

    // Deleting a text row first asks the labels service. With a no the row must stay, although the
    // service has been asked and has noted the id.
    labels.allowDelete = false;
    DeleteSelected("object_1", text);
    EXPECT_EQ(labels.deleted, (std::vector<int>{static_cast<int>(text)}));
    EXPECT_EQ(Count("object_1"), 2);
    labels.allowDelete = true;
    DeleteSelected("object_1", text);
    // With a yes the text row goes and one record is left, the line.
    EXPECT_EQ(Count("object_1"), 1);
}

// With Busy set, the handler stands aside: a leader that would be refused is deleted, and a wall
// leaves its cosmetic record behind. Code that deletes while busy has to see to such dependents
// itself.
TEST_F(ToolEventsTest, WhileBusyADeletionTakesNothingAlong)
{
    const qint64 wall =
        AddObject(Box(1, 1, 5, 1.2), QStringLiteral("wall"), QStringLiteral("1234567"));
    AddCosmetic(QStringLiteral("1234567"), 1);
    const qint64 line =
        AddObject(engine::GeoLine(engine::Points{{1, 5}, {2, 6}}), QStringLiteral("label"),
                  QString(), {{"field3", QStringLiteral("line")}});
    State().Busy = true;
    DeleteSelected("object_1", line);
    EXPECT_EQ(Count("object_1"), 1) << "not refused";
    DeleteSelected("object_1", wall);
    EXPECT_EQ(Count("cosmetic_1"), 1);
    State().Busy = false;
}

TEST_F(ToolEventsTest, UndoOfAnAddLeavesWhatWasSelectedBefore)
{
    // The condition is false for every row, so the recordset opens empty and serves just to add a
    // record.
    auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
    rs->AddNew(Box(5, 5, 6, 6));
    rs->Update();
    Map().Selection().Clear();
    // The selection has to know its dataset before it can take an id of it.
    Map().Selection().SetDataset(editor.Dataset(QStringLiteral("object_1")));
    Map().Selection().Add(rs->GetID());
    {
        // The step has a block of its own so that it is over before Ctrl+Z is pressed.
        UndoStep step(editor, engine::kStepPlain);
        ASSERT_TRUE(step.Ok());
        auto added = editor.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
        added->AddNew(Box(1, 1, 3, 3));
        added->Update();
        EXPECT_TRUE(step.EndAdd(*added, false));
    }
    EXPECT_EQ(Map().Selection().Count(), 1) << "the new record alone is selected";
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("object_1"), 1) << "the record selected before the step stays";
}

// Takes one record through being added, modified and deleted, with an undo and a redo after each,
// and checks the data as well as the state of the two commands.
TEST_F(ToolEventsTest, UndoAndRedoOfAnAddedAModifiedAndADeletedRecord)
{
    QAction* undo = Action(ACT_UNDO);
    QAction* redo = Action(ACT_REDO);
    tools.UpdateUndoRedoActions();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Added.
    qint64 id = 0;
    {
        UndoStep step(editor, engine::kStepPlain);
        ASSERT_TRUE(step.Ok());
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
        rs->AddNew(Box(1, 1, 3, 3));
        rs->SetFieldValue(QStringLiteral("id_"), QStringLiteral("1000001"));
        rs->Update();
        id = rs->GetID();
        EXPECT_TRUE(step.EndAdd(*rs, false));
    }
    EXPECT_EQ(Map().Selection().Count(), 1) << "the new record is selected";
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // Read after the step has ended, so the difference below is the undo's own update.
    const int wallUpdates = walls.updates;
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("object_1"), 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(Map().Selection().Count(), 0) << "what went back is not selected";
    EXPECT_EQ(walls.updates, wallUpdates + 1) << "walls are combined again after every undo";
    EXPECT_EQ(labels.orphanRemovals, 1);
    Key(Qt::Key_Y, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("object_1"), 1);
    EXPECT_EQ(FieldOf("object_1", id, "id_"), QStringLiteral("1000001"));

    // Modified.
    {
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(engine::QmIdEquals(id));
        // Built from the recordset before Edit: the step has to see the old values, or there would
        // be nothing to go back to.
        UndoStep step(editor, UndoStep::Records::Modified, *rs, engine::kStepPlain);
        rs->MoveFirst();
        rs->Edit();
        rs->SetGeometry(Box(1, 1, 8, 3));
        rs->SetFieldValue(QStringLiteral("perimeter2"), QStringLiteral("38"));
        rs->Update();
        EXPECT_TRUE(step.End());
    }
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(BoundsOf("object_1", id).Right, 3);
    // The field had no value before the step, so undo has to give back the missing value and not
    // an empty text.
    EXPECT_EQ(FieldOf("object_1", id, "perimeter2"), QStringLiteral("NULL"));
    Key(Qt::Key_Y, QString(), Qt::ControlModifier);
    EXPECT_EQ(BoundsOf("object_1", id).Right, 8);
    EXPECT_EQ(FieldOf("object_1", id, "perimeter2"), QStringLiteral("38"));

    // Deleted.
    DeleteSelected("object_1", id);
    EXPECT_EQ(Count("object_1"), 0);
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("object_1"), 1);
    // Found by the same internal id as before, so whatever refers to the record by that id still
    // fits after an undo.
    EXPECT_EQ(FieldOf("object_1", id, "id_"), QStringLiteral("1000001")) << "the same record";
    Key(Qt::Key_Y, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("object_1"), 0);
    // Three edits, three steps: the undos and redos in between moved the position in the history
    // and added nothing to it.
    EXPECT_EQ(Steps(), 3);
}

TEST_F(ToolEventsTest, TheTwoHalvesOfAReplacementGoBackAndComeAgainTogether)
{
    const qint64 old =
        AddObject(Box(1, 1, 9, 1.2), QStringLiteral("wall"), QStringLiteral("1000001"));
    {
        // A plain step just before the cut. It shows where the undo of the two halves has to stop.
        UndoStep plain(editor, engine::kStepPlain);
        AddObject(Box(1, 5, 2, 6), QStringLiteral("column"), QStringLiteral("1000009"));
        auto rs =
            editor.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("id_='1000009'"));
        plain.EndAdd(*rs, true);
    }
    // A cut: the old wall deleted, then its two pieces added, each half of kind 300.
    {
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(engine::QmIdEquals(old));
        // As with a modification, the step is built before the records are deleted, while they can
        // still be read.
        UndoStep half(editor, UndoStep::Records::Deleted, *rs, engine::kStepCompound);
        rs->DeleteRecords();
        half.End();
    }
    std::vector<qint64> pieces;
    {
        UndoStep half(editor, engine::kStepCompound);
        pieces.push_back(
            AddObject(Box(1, 1, 4, 1.2), QStringLiteral("wall"), QStringLiteral("1000002")));
        pieces.push_back(
            AddObject(Box(6, 1, 9, 1.2), QStringLiteral("wall"), QStringLiteral("1000003")));
        // Made from the ids, so the step is told of exactly the two new pieces and of nothing else
        // in the dataset.
        half.EndAdd(*engine::Recordset::Make(editor.Dataset(QStringLiteral("object_1")), pieces),
                    true);
    }
    ASSERT_EQ(Steps(), 3);
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("wall"))), 2);

    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    // From position 3 to 1: the halves are two entries in the history, yet one key press goes over
    // both. Stopping at 2 would leave the plan with neither the old wall nor its pieces.
    EXPECT_EQ(Map().EditHistory()->Position(), 1) << "one undo takes both halves";
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("wall"))), 1);
    EXPECT_EQ(BoundsOf("object_1", old).Right, 9);
    EXPECT_EQ(Count("object_1"), 2) << "the plain step before stays";

    Key(Qt::Key_Y, QString(), Qt::ControlModifier);
    EXPECT_EQ(Map().EditHistory()->Position(), 3);
    // The column and the two pieces. The old wall is gone again, as its empty bounds show.
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_TRUE(BoundsOf("object_1", old).IsEmpty());
    EXPECT_EQ(Map().Selection().IDs(), pieces) << "the new pieces are selected afterwards";
}

TEST_F(ToolEventsTest, ANewRoomIsOneStepLikeAPlainOne)
{
    AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1000001"));
    {
        // A step of the room kind is a whole by itself. Undo must not look for a second half and
        // take along what came before.
        UndoStep room(editor, engine::kStepRoom);
        AddObject(Box(1, 1, 6, 6), QString(), QStringLiteral("5550001"), {}, "room_1");
        room.EndAdd(*editor.Dataset(QStringLiteral("room_1"))->Query(QString()), true);
    }
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Count("room_1"), 0);
    EXPECT_EQ(Count("object_1"), 1) << "what came before the room stays";
}

TEST_F(ToolEventsTest, AStepLeftByAnExceptionTakesItsWritesBack)
{
    // The step lives inside the function that throws, so it is destroyed while the exception
    // passes, without End having been called. That is the case in which it has to roll back.
    const auto failing = [this] {
        UndoStep step(editor, engine::kStepPlain);
        AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1000001"));
        throw std::runtime_error("the builder failed");
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_EQ(Count("object_1"), 0);
    EXPECT_EQ(Steps(), 0);
    // A batch left open would swallow the edits that follow into a step that had failed.
    EXPECT_FALSE(Map().EditHistory()->IsBatchOpen());

    // The services' forms of the step: one begun and never ended takes its writes back.
    {
        // The step comes back by value, so the caller has to keep it in a variable: its lifetime
        // bounds the step.
        UndoStep forgotten = BeginUndoAdd(editor, engine::kStepPlain);
        AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1000002"));
    }
    EXPECT_EQ(Count("object_1"), 0);
    {
        UndoStep step = BeginUndoAdd(editor, engine::kStepPlain);
        AddObject(Box(4, 1, 6, 3), QStringLiteral("wall"), QStringLiteral("1000003"));
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
        step.EndAdd(*rs, false);
    }
    EXPECT_EQ(Count("object_1"), 1);
    // One step, although three were begun: the two that were abandoned have left no trace in the
    // history.
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(Map().EditHistory()->IsBatchOpen());
}

TEST_F(ToolEventsTest, WithoutAHistoryAStepIsStillAllOrNothing)
{
    // With the layers gone the map has no history either, as the next line makes sure. The dataset
    // can still be written to.
    Map().Layers().RemoveAll();
    ASSERT_FALSE(Map().EditHistory());
    {
        UndoStep step(editor, engine::kStepPlain);
        ASSERT_TRUE(step.Ok());
        // Ok and Undoable are different promises. The step protects its writes, but there is
        // nowhere to record them for a later undo.
        EXPECT_FALSE(step.Undoable());
        AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1000001"));
    }
    EXPECT_EQ(Count("object_1"), 0) << "left without End: taken back";
    {
        UndoStep step(editor, engine::kStepPlain);
        AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1000002"));
        EXPECT_TRUE(step.End());
    }
    EXPECT_EQ(Count("object_1"), 1);
}

TEST_F(ToolEventsTest, AltDragOfAHandleResizesInProportionInOneStep)
{
    // 4 wide and 2 high, with its top edge at 6. Raising the top by one metre makes it 3 high, so
    // the width has to become 6 and the right edge moves from 6 to 8.
    const qint64 id = AddObject(Box(2, 4, 6, 6), QStringLiteral("wall"), QStringLiteral("1000001"));
    Map().Refresh();
    editor.Select(QStringLiteral("object_1"), {id});
    QPointF top;
    // The position is asked of the map, as it depends on the zoom. If no handle had the number 2
    // the point would stay null, and the assertion below stops the test.
    for (const engine::EditHandle& h : Map().EditHandles())
        if (h.handle == 2)
            top = h.pixel;
    ASSERT_FALSE(top.isNull());
    const double pixelsPerMetre = At(1, 0).x() - At(0, 0).x();
    const int updates = walls.updates;
    // Subtracted, because pixel rows grow downwards while map y grows upwards. The drag ends on
    // pixels, hence the tolerance of 0.05 in the checks.
    DragPixels(top, top - QPointF(0, pixelsPerMetre), Qt::AltModifier);
    const engine::Rect r = BoundsOf("object_1", id);
    EXPECT_NEAR(r.Left, 2, 0.05);
    EXPECT_NEAR(r.Top, 7, 0.05);
    EXPECT_NEAR(r.Right, 8, 0.05) << "6 × 3 from the new top-left corner";
    EXPECT_NEAR(r.Bottom, 4, 0.05);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(walls.updates, updates + 1);

    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(BoundsOf("object_1", id).Right, 6);
    EXPECT_EQ(BoundsOf("object_1", id).Top, 6);

    // The other key of the setting does the same.
    tools.SetProportionalResizeModifiers(Qt::MetaModifier);
    Map().Refresh();
    editor.Select(QStringLiteral("object_1"), {id});
    DragPixels(top, top - QPointF(0, pixelsPerMetre), Qt::MetaModifier);
    EXPECT_NEAR(BoundsOf("object_1", id).Right, 8, 0.05);
}

TEST_F(ToolEventsTest, HandlesOfRoomsAndOfLabelsAreHeldBack)
{
    const qint64 room =
        AddObject(Box(2, 2, 6, 6), QString(), QStringLiteral("5550001"), {}, "room_1");
    Map().Layers().SetEditableLayer(QStringLiteral("room_1@kvz"));
    Map().Refresh();
    editor.Select(QStringLiteral("room_1"), {room});
    // From the middle of the room, which would move it as a whole. The records were added without
    // a step, so the history must still stand at 0 afterwards.
    DragPixels(At(4, 4), At(5, 5));
    EXPECT_EQ(BoundsOf("room_1", room).Left, 2) << "rooms follow their walls, not the mouse";
    EXPECT_EQ(Map().EditHistory()->Position(), 0);

    // A label's leader goes only by its vertices: a move is refused.
    tools.MakeLayerEditable();
    const qint64 leader =
        AddObject(engine::GeoLine(engine::Points{{2, 9}, {8, 9}}), QStringLiteral("label"),
                  QString(), {{"field3", QStringLiteral("line")}});
    const qint64 wall =
        AddObject(Box(2, 11, 8, 11.2), QStringLiteral("wall"), QStringLiteral("1000004"));
    Map().Refresh();
    editor.Select(QStringLiteral("object_1"), {leader});
    // From the middle of the line and so not at one of its two vertices, which would count as
    // reshaping it.
    DragPixels(At(5, 9), At(5, 10));
    EXPECT_EQ(BoundsOf("object_1", leader).Top, 9);

    // A wall moved asks for the wall layer.
    const int updates = walls.updates;
    editor.Select(QStringLiteral("object_1"), {wall});
    // The wall is 0.2 high and is grabbed in the middle, then moved up by one metre: its top goes
    // from 11.2 to 12.2.
    DragPixels(At(5, 11.1), At(5, 12.1));
    EXPECT_NEAR(BoundsOf("object_1", wall).Top, 12.2, 0.05);
    EXPECT_EQ(walls.updates, updates + 1);
}

TEST_F(ToolEventsTest, CtrlDragFlipsTheRecordsInTheBox)
{
    const qint64 a = AddObject(Box(1, 1, 2, 2), QStringLiteral("wall"), QStringLiteral("1000001"));
    const qint64 b = AddObject(Box(4, 4, 5, 5), QStringLiteral("wall"), QStringLiteral("1000002"));
    const qint64 c =
        AddObject(Box(12, 10, 13, 11), QStringLiteral("wall"), QStringLiteral("1000003"));
    Map().Refresh();
    // One record inside the coming box and one outside it, so that each case has its witness: a is
    // flipped off, b is flipped on, and c is not touched.
    editor.Select(QStringLiteral("object_1"), {a, c});
    DragPixels(At(0.5, 0.5), At(6, 6), Qt::ControlModifier);
    EXPECT_FALSE(Map().Selection().Contains(a)) << "selected before: taken out";
    EXPECT_TRUE(Map().Selection().Contains(b)) << "not selected before: added";
    EXPECT_TRUE(Map().Selection().Contains(c)) << "outside the box: as it was";
}

TEST_F(ToolEventsTest, ASelectionMakesItsLayerEditableAndShowsThePanels)
{
    AddObject(Box(10, 8, 14, 12), QString(), QStringLiteral("5550001"), {}, "room_1");
    Map().Refresh();
    const int shown = rooms.infoShown;
    // A real click inside the room. The object layer is editable at this point, so the change to
    // the room layer has to come from the selection.
    Click(12, 10);
    ASSERT_EQ(Map().Selection().Count(), 1);
    EXPECT_EQ(Map().Layers().EditableLayerName(), QStringLiteral("room_1@kvz"));
    // Checks that the number has grown, not by how much, as a selection may refresh the panel more
    // than once.
    EXPECT_GT(rooms.infoShown, shown);
    EXPECT_TRUE(Map().EditHistory()) << "the history stays with the datasource";
}

TEST_F(ToolEventsTest, DoubleClickOnALabelOpensItsDialog)
{
    AddObject(Box(1, 1, 6, 6), QString(), QStringLiteral("5550001"), {}, "room_1");
    AddLabel(QStringLiteral("5550001"), QStringLiteral("R1"), 2, "room");
    AddLabel(QStringLiteral("9999999"), QStringLiteral("R2"), 4, "room");
    // Text rows alone, in the order they were added: first the label of a room that exists, then
    // one whose owner is not in the plan.
    auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("field3='text'"));
    rs->MoveFirst();
    const qint64 first = rs->GetID();
    rs->MoveNext();
    const qint64 second = rs->GetID();

    editor.Select(QStringLiteral("object_1"), {first});
    tools.QuonMapDblClick();
    // The service gets the kind of owner as the prefix room_, together with the id of the label.
    EXPECT_EQ(labels.editors, QStringList{QStringLiteral("room_ R1")});

    QStringList messages;
    // Answers the message in place of the user. A real message box would wait for a click and hold
    // up the test.
    common::SetMessageInterceptor([&](const common::MessageRequest& r) {
        messages << r.text;
        return common::mrOk;
    });
    editor.Select(QStringLiteral("object_1"), {second});
    tools.QuonMapDblClick();
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Нельзя устанавливать метки для объектов данного типа.")});
    EXPECT_EQ(labels.editors.size(), 1);
}

TEST_F(ToolEventsTest, TheKeysOfThePlan)
{
    int inverted = 0, selected = 0;
    editor.actions->Add({.name = ACT_INVERT_COMMON}, [&] { ++inverted; });
    editor.actions->Add({.name = ACT_CREATE_PLINE, .checkable = true}, [] {});
    Key(Qt::Key_Tab);
    EXPECT_EQ(inverted, 1);
    EXPECT_TRUE(editor.map->hasFocus()) << "Tab does not leave the map";

    Action(ACT_CREATE_PLINE)->setChecked(true);
    // While the polyline command is checked, Delete takes back the last vertex and draws the
    // preview again, in this order, so that the preview shows the shortened line.
    Key(Qt::Key_Delete);
    EXPECT_EQ(drawing.calls, (std::vector<std::string>{"RemoveLastVertex", "PreviewPolyline"}));

    // Space goes to the selection tool.
    QObject::connect(Action(ACT_TOOL_SELECT), &QAction::triggered, [&] { ++selected; });
    Key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(selected, 1);

    // The keypad's decimal key types a point in any field of the window.
    auto* edit = new QLineEdit(&editor.window);
    edit->show();
    edit->setFocus();
    // Sent to the edit and not to the map, with the keypad modifier that tells this key from the
    // comma of the main keyboard. The replacement therefore has to work for the whole window.
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    QApplication::sendEvent(edit, &comma);
    EXPECT_EQ(edit->text(), QStringLiteral("."));

    // While busy the plan's keys do nothing.
    State().Busy = true;
    Key(Qt::Key_Tab);
    // Still 1 from the first Tab: the key was held back, not put off until later.
    EXPECT_EQ(inverted, 1);
    State().Busy = false;
}
