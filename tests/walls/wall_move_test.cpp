/*
 * Checks moving, copying and cutting a wall, each with its refusals and its undo steps. A test
 * selects records, arms the tool through its command where arming matters, and then delivers the
 * tracked geometry through the finish hook or straight to MoveWallWithOpenings or BreakWall. A
 * move takes a line whose ends give the offset, and a cut takes a region that is removed from the
 * wall. Rings are compared point by point with shifted copies of the two constants below.
 */
#include "tests/walls/wall_edit_fixture.h"

#include "engine/edit_history.h"
#include "tests/support/refused_writes.h"
#include "project/action_names.h"

using namespace project::action_names;

using namespace walls;
using engine::Points;

namespace {

// The door below lies inside this wall, from x 1 to 1.9 across its full thickness, and so counts
// as one of its openings.
const Points kWall{{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}, {0, 0}};
const Points kDoor{{1, 0}, {1.9, 0}, {1.9, 0.2}, {1, 0.2}, {1, 0}};

Points Moved(const Points& ring, double dx, double dy)
{
    Points moved = ring;
    // Items are numbered from 1. The closing point is shifted with the rest, so the ring stays
    // closed.
    for (int i = 1; i <= moved.Count(); ++i)
        moved.Item(i).Offset(dx, dy);
    return moved;
}

class WallMoveTool : public test::WallEditFixture {
protected:
    // Doors made here share one id_, so tests tell them apart by the QmID returned.
    qint64 AddDoor(const Points& ring)
    {
        return Add(engine::GeoRegion(ring),
                   {{"id_", "2000001"}, {"type_", "door"}, {"obj_name", "Распашная"}});
    }
    // Steps are numbered from 1. GetStep hands back its results through the arguments, of which
    // only the kind is of interest here.
    int StepKind(int index)
    {
        int kind = -1;
        int number = 0;
        QString text;
        History().GetStep(index, kind, number, text);
        return kind;
    }
};

TEST_F(WallMoveTool, ArmingRefusals)
{
    const qint64 wall = AddWall(kWall);
    const qint64 door = AddDoor(kDoor);
    // Typed as a wall but drawn as a line: a movable wall must also be a region, so this gets the
    // same refusal as the door.
    const qint64 line = Add(engine::GeoLine(Points{{0, 5}, {3, 5}}), {{"type_", "wall"}});
    edit->ACT_WALL_MOVEExecute();
    const qint64 layerRecord = AddRecord(*OpenAddRecordset(*Main()), engine::GeoRegion(kWall), {});
    // Done by hand because Select works on the object layer. The record has the very ring of the
    // wall, so it can be refused only for the layer it is in.
    Map().Selection().SetDataset(Main());
    Map().Selection().Add(layerRecord);
    edit->ACT_WALL_MOVEExecute();
    Select({line});
    edit->ACT_WALL_MOVEExecute();
    Select({door});
    edit->ACT_WALL_MOVEExecute();
    EXPECT_EQ(editor->refusals,
              QStringList({QString::fromUtf8("Нет выделения."),
                           QString::fromUtf8("К этим выделенным объектам функция неприменима."),
                           QString::fromUtf8("Выделена не стена."),
                           QString::fromUtf8("Выделена не стена.")}));
    // The tool that runs stays ticked, not the refused command.
    State().ToolMode = kToolWallSideEdit;
    // The door is still selected, so the command refuses again; Execute returns true all the same.
    // The tick then has to follow ToolMode and not the action just triggered.
    ASSERT_TRUE(editor->Actions().Execute(ACT_WALL_MOVE));
    EXPECT_FALSE(editor->Actions().Action(ACT_WALL_MOVE)->isChecked());
    EXPECT_TRUE(editor->Actions().Action(ACT_WALL_GEOM_EDIT3)->isChecked());
    State().ToolMode = ToolCode{0};
    Map().Selection().Clear();
    // The same rule with no tool running: the cut is refused for lack of a selection and must not
    // stay ticked.
    ASSERT_TRUE(editor->Actions().Execute(ACT_WALL_BREAK));
    EXPECT_FALSE(editor->Actions().Action(ACT_WALL_BREAK)->isChecked());

    Select({wall});
    editor->refusals.clear();
    edit->ACT_WALL_MOVEExecute();
    // The list covers the whole test, so a single code also shows that none of the refused
    // attempts armed the tool.
    EXPECT_EQ(editor->project_.armed, std::vector<project::ToolCode>{kToolWallMove});
    EXPECT_TRUE(editor->refusals.isEmpty());
}

TEST_F(WallMoveTool, MoveCarriesTheOpeningsInTwoSteps)
{
    const qint64 wall = AddWall(kWall);
    const qint64 door = AddDoor(kDoor);
    const qint64 away = AddDoor(Moved(kDoor, 0, 5));
    Select({wall});
    edit->ACT_WALL_MOVEExecute();
    // The line runs from (0, 0) to (1, 2), so everything that moves is shifted by 1 and 2.
    Hooks(kToolWallMove).finish(engine::GeoLine(Points{{0, 0}, {1, 2}}));
    EXPECT_EQ(Ring(wall), Moved(kWall, 1, 2));
    EXPECT_EQ(Ring(door), Moved(kDoor, 1, 2));
    EXPECT_EQ(Ring(away), Moved(kDoor, 0, 5)) << "a door in no wall stays";
    EXPECT_EQ(State().ToolMode, ToolCode{0});
    // The wall is moved in the first step and its openings in the second. Undo goes backwards, so
    // after one undo the door is home while the wall is still shifted.
    ASSERT_EQ(History().Count(), 2);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Ring(door), kDoor);
    EXPECT_EQ(Ring(wall), Moved(kWall, 1, 2));
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Ring(wall), kWall);
}

TEST_F(WallMoveTool, WallWithoutOpeningsMovesInOneStep)
{
    const qint64 wall = AddWall(kWall);
    Select({wall});
    edit->MoveWallWithOpenings(engine::GeoLine(Points{{0, 0}, {0, -1}}));
    EXPECT_EQ(Ring(wall), Moved(kWall, 0, -1));
    // With no opening to carry, no empty second step may appear.
    EXPECT_EQ(History().Count(), 1);
}

TEST_F(WallMoveTool, CopyWithTheModifierAddsSelectedCopiesInOneStep)
{
    const qint64 wall = AddWall(kWall);
    const qint64 door = AddDoor(kDoor);
    // Replaces the query for the held key, so the test needs no keyboard.
    edit->CopyModifierHeld = [] { return true; };
    Select({wall});
    edit->MoveWallWithOpenings(engine::GeoLine(Points{{0, 0}, {1, 2}}));
    EXPECT_EQ(Ring(wall), kWall);
    EXPECT_EQ(Ring(door), kDoor);
    ASSERT_EQ(Objects()->RecordCount(), 4);
    // Unlike a move, the copy of the wall and that of the door share one step, and a single undo
    // removes both.
    ASSERT_EQ(History().Count(), 1);
    const std::vector<qint64> copies = Map().Selection().IDs();
    // The copies are selected in place of the originals, the wall first and its opening after it;
    // the indexes below depend on that order.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(Ring(copies[0]), Moved(kWall, 1, 2));
    EXPECT_EQ(Ring(copies[1]), Moved(kDoor, 1, 2));
    EXPECT_EQ(Field(copies[0], "type_"), QStringLiteral("wall"));
    EXPECT_EQ(Field(copies[0], "obj_name"), QString::fromUtf8("Капитальная"));
    EXPECT_EQ(Field(copies[1], "obj_name"), QString::fromUtf8("Распашная"));
    // Copies keep the texts of their originals but must get an id_ of their own.
    EXPECT_NE(Field(copies[0], "id_"), Field(wall, "id_"));
    EXPECT_NE(Field(copies[1], "id_"), Field(door, "id_"));
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Objects()->RecordCount(), 2);
}

TEST_F(WallMoveTool, CutReplacesTheWallByItsPiecesAsOnePairedEdit)
{
    const qint64 wall = AddWall(kWall, QStringLiteral("Перегородка"), QStringLiteral("Бетон"),
                                QStringLiteral("12"));
    {
        engine::RecordsetPtr rs = Record(wall);
        // AddWall has no argument for field2, so it is written afterwards. The block lets go of
        // the recordset before the wall is cut.
        rs->Edit();
        rs->SetFieldValue(QStringLiteral("field2"), QStringLiteral("round"));
        rs->Update();
    }
    Select({wall});
    edit->ACT_WALL_BREAKExecute();
    EXPECT_EQ(editor->project_.armed, std::vector<project::ToolCode>{kToolWallBreak});
    // Two cuts across the wall leave three pieces outside the cutter.
    engine::GeoRegion cutter(Points{{1, -1}, {1.2, -1}, {1.2, 1}, {1, 1}});
    // A second part in the same region makes two cuts in one go.
    cutter.AddPart(Points{{3, -1}, {3.1, -1}, {3.1, 1}, {3, 1}});
    Hooks(kToolWallBreak).finish(cutter);
    // The lookup goes by QmID, so this shows that the wall was removed and not shortened into one
    // of the pieces.
    EXPECT_FALSE(Record(wall)->RecordCount()) << "the cut wall is gone";
    engine::RecordsetPtr pieces = Objects()->Query(QString());
    ASSERT_EQ(pieces->RecordCount(), 3);
    double area = 0;
    for (pieces->MoveFirst(); !pieces->IsEOF(); pieces->MoveNext()) {
        EXPECT_EQ(pieces->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("wall"));
        EXPECT_EQ(pieces->GetFieldValueText(QStringLiteral("obj_name")),
                  QString::fromUtf8("Перегородка"));
        EXPECT_EQ(pieces->GetFieldValueText(QStringLiteral("field1")), QString::fromUtf8("Бетон"));
        EXPECT_EQ(pieces->GetFieldValueText(QStringLiteral("perimeter2")), QStringLiteral("12"));
        EXPECT_EQ(pieces->GetFieldValueText(QStringLiteral("field2")), QStringLiteral("round"));
        area += pieces->GetGeometry()->Area();
    }
    // The cuts are 0.2 and 0.1 wide, which leaves 3.7 of the length of 4. The pieces measure 0.2,
    // 0.36 and 0.18, together 0.74.
    EXPECT_NEAR(area, (4 - 0.3) * 0.2, 1e-9);
    EXPECT_EQ(Map().Selection().Count(), 0);
    ASSERT_EQ(History().Count(), 2);
    EXPECT_EQ(StepKind(1), engine::kStepCompound);
    EXPECT_EQ(StepKind(2), engine::kStepCompound);
    // The cut takes two steps, so both have to be undone. The wall then answers to its old QmID
    // again, which the last check relies on.
    ASSERT_TRUE(Map().Undo());
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Objects()->RecordCount(), 1);
    EXPECT_EQ(Ring(wall), kWall);
}

TEST_F(WallMoveTool, AWallThatCannotBeDeletedIsNotCut)
{
    const qint64 wall = AddWall(kWall);
    // Makes deleting this one record fail, so the cut cannot be completed. It must then leave
    // neither pieces nor an undo step behind.
    ASSERT_TRUE(kvz::test::RefuseWrites(*Objects(), kvz::test::Write::Delete, wall));
    Select({wall});
    edit->ACT_WALL_BREAKExecute();
    Hooks(kToolWallBreak).finish(engine::GeoRegion(Points{{1, -1}, {1.2, -1}, {1.2, 1}, {1, 1}}));
    EXPECT_EQ(Objects()->RecordCount(), 1) << "no pieces beside the whole wall";
    EXPECT_EQ(Ring(wall), kWall);
    EXPECT_FALSE(Map().EditHistory() && History().Count() > 0);
}

TEST_F(WallMoveTool, CutRefusals)
{
    const qint64 wall = AddWall(kWall);
    const qint64 column = Add(engine::GeoRegion(Points{{6, 0}, {6.4, 0}, {6.4, 0.4}, {6, 0.4}}),
                              {{"type_", "column"}});
    const qint64 line = Add(engine::GeoLine(Points{{0, 5}, {3, 5}}), {{"type_", "wall"}});
    edit->ACT_WALL_BREAKExecute();
    // Crosses the column, which spans x 6 to 6.4, so the column is refused for its type and not
    // for being missed by the cutter.
    const engine::GeoRegion across(Points{{6.1, -1}, {6.2, -1}, {6.2, 1}, {6.1, 1}});
    Select({line});
    edit->BreakWall(across);
    // Only walls are cut: a column would be replaced by pieces typed as walls.
    Select({column});
    edit->BreakWall(across);
    Select({wall});
    // A triangle far from the wall: the selection is valid here, and the refusal comes from the
    // missing overlap.
    edit->BreakWall(engine::GeoRegion(Points{{9, 9}, {10, 9}, {10, 10}}));
    EXPECT_EQ(editor->refusals,
              QStringList({QString::fromUtf8("Нет выделенной стены."),
                           QString::fromUtf8("Неприменимо для этого типа объекта."),
                           QString::fromUtf8("Выделена не стена."),
                           QString::fromUtf8("Объекты не пересеклись.")}));
    // The wall, the column and the line are all still there, and no refused cut has added a piece.
    EXPECT_EQ(Objects()->RecordCount(), 3);
    EXPECT_FALSE(Map().EditHistory() && History().Count() > 0);
}

} // namespace
