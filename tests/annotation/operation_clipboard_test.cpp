// The object clipboard between floors, delete, and bring to foreground.

#include "engine/geometry_text.h"
#include "engine/map_events.h"
#include "tests/annotation/operation_fixture.h"
#include "project/action_names.h"

using namespace project::action_names;

namespace annotation::test {
namespace {

// Supplies the house that most clipboard tests copy. Its label rows are tied to it by values
// alone: field1 holds the id_ of the house, field2 is shared by the two rows of one label, and
// field3 tells text from line.
class ClipboardTest : public OperationTest {
protected:
    // A house on floor 1 with two labels, each a text row and a leader row.
    qint64 HouseWithLabels()
    {
        engine::GeoRegion house = Square(0, 0, 5);
        // Colours and fill are set explicitly so that a paste which dropped the style would be
        // noticed.
        house.SetStyle(engine::Style{.Color = 0x0000FF, .FillColor = 0x00AA00, .FillStyle = 3});
        const qint64 id =
            Add("object_1", house,
                {{"id_", "2000001"}, {"level_", "house"}, {"obj_name", "Дом"}, {"field5", "12.5"}});
        // Two labels of two rows each make four records, five with the house. The counts 5 and 10
        // in the tests come from here.
        for (const char* labelId : {"3000001", "3000002"}) {
            engine::GeoText text;
            text.AddPart({.Text = QStringLiteral("Дом"), .X = 1, .Y = 1});
            Add("object_1", text,
                {{"type_", "label"},
                 {"field1", "2000001"},
                 {"field2", labelId},
                 {"field3", "text"}});
            Add("object_1", engine::GeoLine(Pts({{1, 1}, {2, 2}})),
                {{"type_", "label"},
                 {"field1", "2000001"},
                 {"field2", labelId},
                 {"field3", "line"}});
        }
        // This is the record's QmID, which selection and queries use, not the id_ value "2000001"
        // that the labels refer to.
        return id;
    }
};

// The links must survive although every id changes: the house gets a new id_, the labels' field1
// follows it, and field2 is renewed per label, not per row.
TEST_F(ClipboardTest, CopyToAnotherFloorKeepsFieldsStylesAndRelinksLabels)
{
    const qint64 house = HouseWithLabels();
    Select("object_1", {house});
    Run(ACT_OBJ_COPY);
    // Only the house was selected; its four label rows are collected through field1, giving 1 + 4
    // entries.
    ASSERT_EQ(ops->Clipboard().entries.size(), 5u);
    EXPECT_EQ(ops->Clipboard().sourceTable, QStringLiteral("object_1"));
    EXPECT_EQ(editor->State().CopyBufferCount, 5);

    // The clipboard has to outlive the removal of all map layers, and the floor shown at the time
    // of pasting decides the target table.
    ShowFloor("2");
    const int steps = History()->Count();
    Run(ACT_OBJ_PASTE);
    EXPECT_EQ(History()->Count(), steps + 1);
    // Only the house is selected after a paste; its label rows are added without being selected.
    ASSERT_EQ(Map().Selection().Count(), 1);
    EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("object_2"));
    const qint64 pasted = Map().Selection().IDs().front();
    const QString newId = Field("object_2", pasted, "id_");
    // The new id_ keeps the seven characters of the old one but must not equal it, or labels on
    // both floors would name the same object.
    EXPECT_EQ(newId.size(), 7);
    EXPECT_NE(newId, QStringLiteral("2000001"));
    EXPECT_EQ(Field("object_2", pasted, "obj_name"), U("Дом"));
    EXPECT_EQ(Field("object_2", pasted, "field5"), QStringLiteral("12.5"));
    EXPECT_EQ(Field("object_2", pasted, "level_"), QStringLiteral("house"));
    engine::GeometryPtr g = GeometryOf("object_2", pasted);
    EXPECT_NEAR(g->Area(), 25.0, 1e-9);
    EXPECT_EQ(g->GetStyle()->FillColor, 0x00AA00u);
    EXPECT_EQ(g->GetStyle()->FillStyle, 3);

    // Four label rows point at the new house; each label's text and leader share a fresh id.
    engine::RecordsetPtr labels =
        Dataset("object_2")->Query(engine::FieldEquals(QStringLiteral("field1"), newId));
    // Querying by the new id_ proves the relinking: rows still carrying "2000001" would not be
    // found.
    ASSERT_EQ(labels->RecordCount(), 4);
    // Grouping by field2 shows whether text and leader stayed together: two keys with two rows
    // each, where a fresh id per row would give four keys.
    QMap<QString, QStringList> byLabel;
    for (labels->MoveFirst(); !labels->IsEOF(); labels->MoveNext())
        byLabel[labels->GetFieldValueText(QStringLiteral("field2"))]
            << labels->GetFieldValueText(QStringLiteral("field3"));
    ASSERT_EQ(byLabel.size(), 2);
    for (auto it = byLabel.begin(); it != byLabel.end(); ++it) {
        EXPECT_FALSE(it.key() == QStringLiteral("3000001") ||
                     it.key() == QStringLiteral("3000002"));
        QStringList kinds = it.value();
        // Sorted because the order in which the query returns the two rows does not matter here.
        kinds.sort();
        EXPECT_EQ(kinds, QStringList({QStringLiteral("line"), QStringLiteral("text")}));
    }
    // The source floor is untouched; a second paste gives yet other ids.
    EXPECT_EQ(Count("object_1"), 5);
    // Pasting does not use up the clipboard, so the same five entries go in again: 5 + 5 = 10.
    Run(ACT_OBJ_PASTE);
    EXPECT_EQ(Count("object_2"), 10);
    // One undo per paste, label rows included, takes the floor from 10 records to 0.
    ASSERT_TRUE(Map().Undo());
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Count("object_2"), 0);
}

// The shift is the view centre at paste minus the one at copy: (100,50) - (0,0). The lower left
// corner of the house therefore moves from (0,0) to (100,50).
TEST_F(ClipboardTest, PasteAtCentreMovesByTheViewCentreDifference)
{
    const qint64 house = HouseWithLabels();
    // Must come before the copy, since the centre at that moment is the base of the shift.
    Map().SetCenter({0, 0});
    Select("object_1", {house});
    Run(ACT_OBJ_COPY);
    Map().SetCenter({100, 50});
    Run(ACT_OBJ_PASTE_CENTER);
    ASSERT_EQ(Map().Selection().Count(), 1);
    const engine::Rect b = GeometryOf("object_1", Map().Selection().IDs().front())->Bounds();
    EXPECT_NEAR(b.Left, 100.0, 1e-6);
    EXPECT_NEAR(b.Bottom, 50.0, 1e-6);
    // The paste lands on the same floor, so its five records join the five originals.
    EXPECT_EQ(Count("object_1"), 10);
}

// Goes from an empty selection through a lone label to a door and a wall, checking after each what
// the copy or paste reported or added.
TEST_F(ClipboardTest, CopyRefusalsEmptyEntriesAndWallMessages)
{
    Map().Selection().Clear();
    Run(ACT_OBJ_COPY);
    EXPECT_EQ(editor->refusals, QStringList{Refusal("Нет выделенных объектов.")});

    // Label rows alone take entries that hold nothing; pasting them adds nothing.
    const qint64 label = Add("object_1", engine::GeoPoint(1, 1), {{"type_", "label"}});
    Select("object_1", {label});
    Run(ACT_OBJ_COPY);
    ASSERT_EQ(ops->Clipboard().entries.size(), 1u);
    // A label travels with its owner, so copied alone it takes a slot without geometry, and paste
    // must cope with that slot.
    EXPECT_FALSE(ops->Clipboard().entries.front().geometry);
    Run(ACT_OBJ_PASTE);
    EXPECT_EQ(Count("object_1"), 1);

    const qint64 wall = Add("object_1", Square(0, 0, 1), {{"type_", "wall"}, {"id_", "4000001"}});
    const qint64 door = Add("object_1", Square(3, 0, 1), {{"type_", "door"}, {"id_", "4000002"}});
    Select("object_1", {door});
    Run(ACT_OBJ_COPY);
    Run(ACT_OBJ_PASTE);
    // Neither the empty entry nor the door has sent the wall message so far; the count of 1 below
    // is thus due to the wall alone.
    EXPECT_EQ(editor->walls_.updates, 0);
    Select("object_1", {wall});
    Run(ACT_OBJ_COPY);
    Run(ACT_OBJ_PASTE);
    EXPECT_EQ(editor->walls_.updates, 1);
}

// The row in blago_99 names its object through objid. A paste on floor 99 must duplicate it under
// new ids, while a paste on another floor brings the object alone.
TEST_F(ClipboardTest, AmenityRecordFollowsOnlyOntoTheSiteFloor)
{
    // The fixture creates floors 1 and 2 only, and ShowFloor fails if the floor's object table is
    // missing.
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
    ShowFloor("99");
    const qint64 s = Add("object_99", Square(0, 0, 2), {{"id_", "6000001"}, {"level_", "house"}});
    // The condition is never true, so this opens an empty recordset that serves just for adding.
    engine::RecordsetPtr blago = Dataset("blago_99")->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(blago->AddNew(engine::GeoPoint(-9999, -9999)));
    blago->SetFieldValue(QStringLiteral("id_"), QStringLiteral("6000002"));
    blago->SetFieldValue(QStringLiteral("objid"), QStringLiteral("6000001"));
    ASSERT_TRUE(blago->Update());
    Select("object_99", {s});
    Run(ACT_OBJ_COPY);
    Run(ACT_OBJ_PASTE);
    const QString newId = Field("object_99", Map().Selection().IDs().front(), "id_");
    ASSERT_EQ(Count("blago_99", engine::FieldEquals(QStringLiteral("objid"), newId)), 1);
    engine::RecordsetPtr a =
        Dataset("blago_99")->Query(engine::FieldEquals(QStringLiteral("objid"), newId));
    ASSERT_TRUE(a->MoveFirst());
    // The copied row gets an id_ of its own as well as the new objid; two rows with one id_ could
    // not be told apart.
    EXPECT_NE(a->GetFieldValueText(QStringLiteral("id_")), QStringLiteral("6000002"));
    ShowFloor("2");
    Run(ACT_OBJ_PASTE);
    EXPECT_EQ(Count("object_2"), 1);
    // The original and the copy made on floor 99; the paste on floor 2 added no third row.
    EXPECT_EQ(Count("blago_99"), 2);
}

// The same delete is tried twice, first blocked by the map's current action and then allowed.
TEST_F(ClipboardTest, DeleteRefusesWhileVerticesAreEditedAndSendsTheWallMessage)
{
    const qint64 wall = Add("object_1", Square(0, 0, 1), {{"type_", "wall"}});
    Select("object_1", {wall});
    Map().SetAction(40);
    Run(ACT_OBJ_DEL);
    // The refusal comes as a message box, not through the editor's refusals, and leaves the
    // selection in place so the user can retry.
    EXPECT_EQ(messages, QStringList{U("Сейчас активен режим редактирования узлов. Удаление "
                                      "целого объекта неприменимо.")});
    EXPECT_EQ(Map().Selection().Count(), 1);
    Map().SetAction(engine::kActionSelect);
    Run(ACT_OBJ_DEL);
    EXPECT_EQ(Count("object_1"), 0);
    // Sent once, for the successful delete; the blocked attempt comes before this check and must
    // not have added to it.
    EXPECT_EQ(editor->walls_.updates, 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Count("object_1"), 1);
}

// Objects come to the front by being added again, which gives them higher QmIDs than everything
// before them. The total stays 5 + 1 + 1 = 7 because the old records go.
TEST_F(ClipboardTest, ForegroundReaddsObjectsWithTheirLabelsLast)
{
    const qint64 house = HouseWithLabels();
    // Added after the house and left unselected, so it marks the id that the re-added house must
    // exceed.
    const qint64 later = Add("object_1", Square(1, 1, 1), {{"id_", "2000009"}, {"level_", "room"}});
    const qint64 wall = Add("object_1", Square(8, 8, 1), {{"type_", "wall"}, {"id_", "2000010"}});
    Select("object_1", {house, wall});
    Run(ACT_GEOBUILD_OBJS_FOREGROUND);
    EXPECT_EQ(Count("object_1"), 7);
    ASSERT_EQ(Map().Selection().Count(), 2);
    // The new selection keeps the order of the old one: house first, wall second.
    const std::vector<qint64> ids = Map().Selection().IDs();
    EXPECT_GT(ids[0], later);
    EXPECT_EQ(Field("object_1", ids[0], "id_"), QStringLiteral("2000001"));
    EXPECT_EQ(Field("object_1", ids[0], "obj_name"), U("Дом"));
    EXPECT_EQ(Field("object_1", ids[1], "type_"), QStringLiteral("wall"));
    // The labels were re-added after the house and still name it.
    engine::RecordsetPtr labels =
        Dataset("object_1")
            ->Query(engine::FieldEquals(QStringLiteral("field1"), QStringLiteral("2000001")));
    ASSERT_EQ(labels->RecordCount(), 4);
    // Labels with a lower id than their house would come before it in the table.
    for (labels->MoveFirst(); !labels->IsEOF(); labels->MoveNext())
        EXPECT_GT(labels->GetID(), ids[0]);
    // HouseWithLabels never fills field7, and after the re-add it reads as NULL, not as an empty
    // text.
    EXPECT_EQ(Field("object_1", ids[0], "field7"), QStringLiteral("NULL"));
    // The user's object clipboard is no scratch buffer.
    EXPECT_TRUE(ops->Clipboard().entries.empty());
    EXPECT_EQ(editor->State().CopyBufferCount, 0);
}

// Every record of object_1 by QmID: the fields that link objects and labels.
std::map<qint64, QStringList> Snapshot(engine::Dataset& ds)
{
    // Keyed by QmID, so a record that comes back under another id makes two snapshots unequal even
    // if its fields agree. Geometry is not captured.
    std::map<qint64, QStringList> out;
    engine::RecordsetPtr rs = ds.Query(QString());
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        QStringList fields;
        for (const char* f : {"type_", "id_", "level_", "field1", "field2", "field3"})
            fields << rs->GetFieldValueText(QString::fromLatin1(f));
        out[rs->GetID()] = fields;
    }
    return out;
}

// Undo must restore the old QmIDs, because the rotation step recorded earlier refers to the house
// by its id and could otherwise not find it.
TEST_F(ClipboardTest, ForegroundIsOneStepThatOneUndoTakesBackExactly)
{
    const qint64 house = HouseWithLabels();
    Add("object_1", Square(1, 1, 1), {{"id_", "2000009"}, {"level_", "room"}});
    // An earlier step names the house by its QmID.
    Select("object_1", {house});
    WhenDialog([&](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("30")); });
    Run(ACT_GEOBUILD_ROTATE);
    // Taken after the rotation, so it is the state that the first undo has to reach.
    const std::map<qint64, QStringList> before = Snapshot(*Dataset("object_1"));
    const int steps = History()->Count();

    Select("object_1", {house});
    Run(ACT_GEOBUILD_OBJS_FOREGROUND);
    EXPECT_EQ(History()->Count(), steps + 1);
    EXPECT_EQ(Snapshot(*Dataset("object_1")).size(), before.size());
    // The sizes agree but the maps differ, since the house and its labels now sit under new ids.
    EXPECT_NE(Snapshot(*Dataset("object_1")), before);

    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Snapshot(*Dataset("object_1")), before);
    // The turn before it is undone on the one house there is, not on a second one.
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("id_"), QStringLiteral("2000001"))),
        1);
    EXPECT_EQ(Count("object_1"), static_cast<int>(before.size()));
    // The two redos repeat the rotation and then the re-add, which must again replace the house
    // and not leave a second one.
    ASSERT_TRUE(Map().Redo());
    ASSERT_TRUE(Map().Redo());
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("id_"), QStringLiteral("2000001"))),
        1);
    EXPECT_EQ(Count("object_1"), static_cast<int>(before.size()));
}

// Bringing objects to the front also copies and re-adds records, so it needs storage apart from
// what the user copied.
TEST_F(ClipboardTest, ForegroundLeavesTheCopiedObjectsInTheClipboard)
{
    const qint64 room = Add("room_1", Square(0, 0, 3), {{"id_", "5000001"}});
    Select("room_1", {room});
    Run(ACT_OBJ_COPY);
    ASSERT_EQ(ops->Clipboard().entries.size(), 1u);
    const qint64 wall = Add("object_1", Square(8, 8, 1), {{"type_", "wall"}, {"id_", "5000002"}});
    Select("object_1", {wall});
    Run(ACT_GEOBUILD_OBJS_FOREGROUND);
    EXPECT_EQ(ops->Clipboard().sourceTable, QStringLiteral("room_1"));
    EXPECT_EQ(editor->State().CopyBufferCount, 1);

    // Pasting gives the room back as a room; no wall outline turns up among the rooms.
    Run(ACT_OBJ_PASTE);
    // The room goes back among the rooms although object_1 is the editable layer: the source table
    // of the clipboard decides the kind of target.
    EXPECT_EQ(Count("room_1"), 2);
    EXPECT_EQ(Count("object_1"), 1);
    ASSERT_EQ(Map().Selection().Count(), 1);
    EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("room_1"));
    EXPECT_NEAR(GeometryOf("room_1", Map().Selection().IDs().front())->Area(), 9.0, 1e-9);
}

} // namespace
} // namespace annotation::test
