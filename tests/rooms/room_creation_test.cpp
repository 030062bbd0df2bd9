/*
 * Drives the room tools on a drawn floor plan, from a click or a ready region to the stored record
 * with its number, area, label and undo step. The tests fill the room panel first, because a new
 * room takes its letter, flat, name and kind from there, then call the tool and read the datasets,
 * the history and the panels back. Within a test the map, the selection, the history and the
 * collected messages carry over from step to step, so the order of calls matters; GoogleTest
 * builds a new fixture for each test. Further cases cover changing selected rooms, the internal
 * contour of the walls and the structure list.
 */
#include "common/ini_file.h"
#include "engine/geometry_text.h"
#include "engine/spatial_operator.h"
#include "project/action_names.h"
#include "rooms/info_panel.h"
#include "rooms/room_panel.h"
#include "rooms/structure_panel.h"
#include "tests/rooms/room_tools_fixture.h"
#include "tests/support/ring_area.h"
#include "walls/wall_outline.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using namespace project::action_names;

using namespace rooms;
using namespace rooms::test;
using engine::GeoPoint;
using engine::GeoRegion;
using engine::Points;
using kvz::test::ShoelaceArea;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Adds the ready plan to the base fixture. The tests click at (3, 4) for the hall, at (8, 1) for
// the room with the column and at (1.5, 1.5) for the closet in the free-standing block.
class RoomCreationTest : public RoomToolsTest {
protected:
    void SetUp() override
    {
        RoomToolsTest::SetUp();
        BuildPlan();
    }

    RoomPanel& Panel() { return tools->Rooms(); }

    // Queries again on each call, with an empty filter that brings every room. Checks made after
    // an undo or a change call it anew instead of reading an older recordset.
    engine::RecordsetPtr Rooms() { return Dataset("room_1")->Query(QString()); }

    // Labels are records of the object dataset, next to the walls, and are told apart by their
    // type; counting rooms does not count them.
    int Labels()
    {
        return Dataset("object_1")->Query(engine::FieldEquals("type_", "label"))->RecordCount();
    }

    // The name goes in as free text, but the kind must match an item of its box exactly: findText
    // gives -1 for an unknown text, and that index leaves the box without a choice.
    void Defaults(const char* number, const char* name = "Кухня", const char* kind = "Подсобная")
    {
        Panel().ERoomDefaultNum->setText(U(number));
        Panel().ERoomDefaultName->setEditText(U(name));
        Panel().ERoomDefaultType->setCurrentIndex(Panel().ERoomDefaultType->findText(U(kind)));
    }

    void DoubleClickTemplate(int index)
    {
        QListWidget* list = Panel().ListViewRoom;
        // The handler takes no index, so the row has to be made current before the call.
        list->setCurrentRow(index);
        tools->ListViewRoomDblClick();
    }
};

TEST_F(RoomCreationTest, ClickInsideTheWallsMakesOneRoomInOneStep)
{
    Defaults("3");
    // There may be no history object before the first edit, which counts as zero steps; after the
    // click it must exist.
    const int steps = History() ? History()->Count() : 0;
    tools->CreateRoomAtPoint(GeoPoint(3, 4));

    engine::RecordsetPtr rooms = Rooms();
    ASSERT_EQ(rooms->RecordCount(), 1);
    rooms->MoveFirst();
    // Reads the record the recordset stands on, so MoveFirst has to come before it.
    const auto f = [&](const char* name) {
        return rooms->GetFieldValueText(QString::fromLatin1(name));
    };
    EXPECT_EQ(f("room_number"), QStringLiteral("000000003"));
    EXPECT_EQ(f("room_name"), U("Кухня"));
    EXPECT_EQ(f("square_type"), U("Подсобная"));
    EXPECT_EQ(f("letter"), U("А"));
    EXPECT_EQ(f("flat"), QStringLiteral("1"));
    // The hall of 4.8 × 5.6 m without the free-standing block of 1 × 1 m.
    EXPECT_EQ(f("area_"), QStringLiteral("25.88"));
    // The user area is the exact area rounded to one decimal: 25.88 becomes 25.9.
    EXPECT_EQ(f("area_user"), QStringLiteral("25.9"));
    // The formula stays empty because the hall with the block cut out is no plain rectangle; the
    // closet in the next test does get one.
    EXPECT_EQ(f("area_calc"), QString());
    EXPECT_EQ(f("id_").size(), 7);
    EXPECT_EQ(f("height"), QString());
    const engine::GeometryPtr g = rooms->GetGeometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GeometryType(), engine::kGeoRegion);
    ASSERT_TRUE(g->GetStyle());
    EXPECT_EQ(*g->GetStyle(), editor->State().StyleSet.StyleRoomBorderLine);

    // Its label, with the flat, in the same step; the number moved on; the selection cleared.
    EXPECT_EQ(editor->labels_.templates, QStringList{U("{Квартира}-{№ комнаты}\r{Площадь}")});
    EXPECT_EQ(editor->labels_.names, QStringList{U("Метка")});
    EXPECT_EQ(Labels(), 1);
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QStringLiteral("4"));
    EXPECT_EQ(Map().Selection().Count(), 0);
    ASSERT_TRUE(History());
    // One step for both records: with separate steps for room and label, a single undo would leave
    // one of them behind.
    EXPECT_EQ(History()->Count(), steps + 1);
    int kind = 0;
    int number = 0;
    QString text;
    // Steps are counted from 1, so Count() itself names the latest one.
    ASSERT_TRUE(History()->GetStep(History()->Count(), kind, number, text));
    EXPECT_EQ(kind, engine::kStepRoom);

    // Undo takes the room and its label; redo brings both back.
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Rooms()->RecordCount(), 0);
    EXPECT_EQ(Labels(), 0);
    ASSERT_TRUE(History()->Redo());
    EXPECT_EQ(Rooms()->RecordCount(), 1);
    EXPECT_EQ(Labels(), 1);
}

TEST_F(RoomCreationTest, ColumnClosetAndSecondRoom)
{
    Defaults("1");
    tools->CreateRoomAtPoint(GeoPoint(8, 1));
    tools->CreateRoomAtPoint(GeoPoint(1.5, 1.5));
    engine::RecordsetPtr rooms = Rooms();
    ASSERT_EQ(rooms->RecordCount(), 2);
    rooms->MoveFirst();
    // The records come in the order in which they were made: the room at (8, 1) first, the closet
    // second.
    EXPECT_EQ(rooms->GetFieldValueText("area_"), QStringLiteral("26.16")); // the column is cut
    EXPECT_EQ(rooms->GetFieldValueText("room_number"), QStringLiteral("000000001"));
    rooms->MoveNext();
    // The closet of the block: a square room, so it gets the formula of its sides.
    EXPECT_EQ(rooms->GetFieldValueText("area_calc"), QStringLiteral("0.6*0.6"));
    // 0.6 × 0.6 = 0.36, rounded to 0.4; the perimeter is 4 × 0.6 = 2.4.
    EXPECT_EQ(rooms->GetFieldValueText("area_user"), QStringLiteral("0.4"));
    EXPECT_EQ(rooms->GetFieldValueText("perimeter"), QStringLiteral("2.40"));
    // Nobody typed this number: making the first room moved the default from 1 to 2.
    EXPECT_EQ(rooms->GetFieldValueText("room_number"), QStringLiteral("000000002"));
}

TEST_F(RoomCreationTest, ClicksThatMakeNothing)
{
    Defaults("1");
    tools->CreateRoomAtPoint(GeoPoint(0.1, 3)); // on a wall
    tools->CreateRoomAtPoint(GeoPoint(12, 3));  // outside
    // A geometry that is neither a point nor a region is ignored as well.
    tools->CreateRoomAtPoint(engine::GeoLine(Points{{2, 2}, {3, 3}}));
    EXPECT_EQ(Rooms()->RecordCount(), 0);
    tools->CreateRoomAtPoint(GeoPoint(3, 4));
    tools->CreateRoomAtPoint(GeoPoint(3.5, 4.5)); // inside the room made before
    EXPECT_EQ(Rooms()->RecordCount(), 1);
    // Clicks that miss are passed over silently: they neither reach the editor as a refusal nor
    // show a message.
    EXPECT_TRUE(editor->refusals.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RoomCreationTest, RegionsGivenDirectlyNeverOverlapARoom)
{
    Defaults("1");
    // Lies at x = 20, well away from the clicked rooms, so its size comes from these points and
    // not from the walls of the plan.
    const GeoRegion rect(Points{{20, 0}, {24.2, 0}, {24.2, 3.15}, {20, 3.15}});
    tools->CreateRoomAtPoint(rect);
    engine::RecordsetPtr rooms = Rooms();
    ASSERT_EQ(rooms->RecordCount(), 1);
    rooms->MoveFirst();
    // The formula keeps the sides as drawn: 4.2 × 3.15 = 13.23, stored as 13.2 for the user, with
    // a perimeter of 2 × (4.2 + 3.15) = 14.7.
    EXPECT_EQ(rooms->GetFieldValueText("area_calc"), QStringLiteral("4.2*3.15"));
    EXPECT_EQ(rooms->GetFieldValueText("area_user"), QStringLiteral("13.2"));
    EXPECT_EQ(rooms->GetFieldValueText("perimeter"), QStringLiteral("14.70"));
    // The same region, or one that overlaps it, is not stored over it.
    tools->CreateRoomAtPoint(rect);
    // Covers the first room between x = 23 and 24.2, a strip of 1.2 m², so it is dropped whole and
    // not trimmed to the free part.
    tools->CreateRoomAtPoint(GeoRegion(Points{{23, 1}, {26, 1}, {26, 2}, {23, 2}}));
    EXPECT_EQ(Rooms()->RecordCount(), 1);
    // One that only touches it is.
    tools->CreateRoomAtPoint(GeoRegion(Points{{24.2, 0}, {26, 0}, {26, 2}, {24.2, 2}}));
    // The regions share the edge at x = 24.2 but no area, and that does not count as an overlap.
    EXPECT_EQ(Rooms()->RecordCount(), 2);
}

TEST_F(RoomCreationTest, NextNumberPerFlat)
{
    AddObject("room_1", GeoRegion(Points{{30, 0}, {31, 0}, {31, 1}}),
              {{"room_number", "000000003"}, {"flat", "1"}});
    AddObject("room_1", GeoRegion(Points{{32, 0}, {33, 0}, {33, 1}}),
              {{"room_number", U("000000005-а")}, {"flat", "1"}});
    Panel().ERoomDefaultFlat->setText(QStringLiteral("1"));
    // The next number is the highest of the flat plus one, not the count of rooms plus one and not
    // the first gap. The stored "000000005-а" counts as 5, so 3 and 5 give 6.
    EXPECT_EQ(tools->NextRoomNumber(), 6);
    Panel().ERoomDefaultFlat->clear(); // empty means flat 1
    EXPECT_EQ(tools->NextRoomNumber(), 6);
    Panel().ERoomDefaultFlat->setText(QStringLiteral("2"));
    // Flat 2 has no rooms yet, so its numbering starts at 1.
    EXPECT_EQ(tools->NextRoomNumber(), 1);
}

TEST_F(RoomCreationTest, TemplatesChooseKindAndArmTheTool)
{
    // The index is a row of the template list. The kind follows from the template, so one double
    // click must set both boxes.
    const struct {
        int index;
        const char* name;
        const char* kind;
    } cases[] = {
        {9, "Балкон", "Холодная"},
        {8, "Спальня", "Жилая"},
        {53, "Основное помещение", "Основная"},
        {26, "Кухня", "Подсобная"},
        {14, "Веранда", "Холодная"},
    };
    for (const auto& c : cases) {
        DoubleClickTemplate(c.index);
        EXPECT_EQ(Panel().ERoomDefaultName->currentText(), U(c.name)) << c.index;
        EXPECT_EQ(Panel().ERoomDefaultType->currentText(), U(c.kind)) << c.index;
        // Double clicks store no room, so the proposed number stays 1 through the whole loop.
        EXPECT_EQ(Panel().ERoomDefaultNum->text(), QStringLiteral("1")) << c.index;
    }
    EXPECT_EQ(editor->State().ToolMode, project::ToolCode{61});
    // Each of the five double clicks starts the tool, even though it is already active after the
    // first.
    EXPECT_EQ(editor->project_.starts, 5);
    EXPECT_EQ(editor->StatusText(project::kStatusTool),
              U("Текущий инструмент: Определение помещений"));
    EXPECT_EQ(Panel().ListViewRoom->count(), 55);
    EXPECT_EQ(RoomPanel::ItemImage(Panel().ListViewRoom, 53), 48);
}

TEST_F(RoomCreationTest, NotCountedAreaGetsNoNumberAndNoLabel)
{
    // The list has 55 rows, so this is row 54, the entry for an area that is not counted.
    DoubleClickTemplate(Panel().ListViewRoom->count() - 1);
    EXPECT_EQ(Panel().ERoomDefaultName->currentText(), QString());
    EXPECT_EQ(Panel().ERoomDefaultType->currentText(), U("-Не учитывается"));
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QString());
    // The room itself is still stored. The kind takes away the number and the label, and the empty
    // default must not start counting afterwards.
    tools->CreateRoomAtPoint(GeoPoint(3, 4));
    ASSERT_EQ(Rooms()->RecordCount(), 1);
    EXPECT_EQ(Labels(), 0);
    EXPECT_TRUE(editor->labels_.templates.isEmpty());
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QString());
}

TEST_F(RoomCreationTest, LabelWithoutFlatAndNumbersThatDoNotCount)
{
    // This choice drops the flat from the template: "{№ комнаты}" stands alone, where the default
    // puts "{Квартира}-" before it.
    Panel().RadioButtonRoomNoAddKv->setChecked(true);
    Defaults("XII");
    tools->CreateRoomAtPoint(GeoPoint(3, 4));
    EXPECT_EQ(editor->labels_.templates, QStringList{U("{№ комнаты}\r{Площадь}")});
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QStringLiteral("XII")); // Roman numbers stay
    // The leading digits count and the suffix is dropped: 12-а is followed by 13. The click goes
    // to the other room because a second one in the hall would make nothing.
    Defaults("12-а");
    tools->CreateRoomAtPoint(GeoPoint(8, 1));
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QStringLiteral("13"));
}

TEST_F(RoomCreationTest, FloorDefaultsFromTheDataFile)
{
    const QString dat = QDir(dir.path()).filePath(QStringLiteral("plan.dat"));
    editor->State().DatFilePath = dat;
    // The floor number picks the section of the data file: floor 1 reads LAYER_1.
    editor->State().CurFloorNum = 1;
    ASSERT_TRUE(common::IniWriteString(dat, "LAYER_1", "Litera", U("Б")));
    ASSERT_TRUE(common::IniWriteString(dat, "LAYER_1", "Kvartira", "2"));
    AddObject("room_1", GeoRegion(Points{{30, 0}, {31, 0}, {31, 1}}),
              {{"room_number", "000000004"}, {"flat", "2"}});
    tools->LoadFloorRoomDefaults();
    EXPECT_EQ(Panel().ERoomDefaultLetter->text(), U("Б"));
    EXPECT_EQ(Panel().ERoomDefaultFlat->text(), QStringLiteral("2"));
    // The flat has to be loaded before the number is worked out. Flat 2 holds room 4, which gives
    // 5; an empty flat would give 1.
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QStringLiteral("5"));

    // An empty letter falls back to А and a flat without digits to 1, so the defaults of the floor
    // read before do not linger.
    ASSERT_TRUE(common::IniWriteString(dat, "LAYER_1", "Litera", ""));
    ASSERT_TRUE(common::IniWriteString(dat, "LAYER_1", "Kvartira", U("кв")));
    Panel().ERoomDefaultType->setCurrentIndex(4); // "-Не учитывается"
    tools->LoadFloorRoomDefaults();
    EXPECT_EQ(Panel().ERoomDefaultLetter->text(), U("А"));
    EXPECT_EQ(Panel().ERoomDefaultFlat->text(), QStringLiteral("1"));
    // With the kind that is not counted, loading the floor leaves the number empty instead of
    // proposing one.
    EXPECT_EQ(Panel().ERoomDefaultNum->text(), QString());
}

TEST_F(RoomCreationTest, SelectedRoomsTakeTheDefaultLetterAndFlatInOneStep)
{
    Defaults("1");
    for (const GeoPoint& p : {GeoPoint(3, 4), GeoPoint(8, 1), GeoPoint(1.5, 1.5)})
        tools->CreateRoomAtPoint(p);
    ASSERT_EQ(Rooms()->RecordCount(), 3);

    // Walls selected: refused with a message, nothing changes.
    Select("object_1", 1);
    tools->BRoomUpdateKvClick();
    EXPECT_EQ(messages, QStringList{U("Выделены не комнаты.")});
    // Without this the wall would stay selected and the next click would repeat the first message
    // instead of reporting an empty selection.
    Map().Selection().Clear();
    tools->BRoomUpdateKvClick();
    EXPECT_EQ(messages.last(), U("Комнаты не выделены."));

    // The selection is bound to the room dataset before the records go in, since it held walls
    // until now and its IDs mean something only within one dataset.
    Map().Selection().SetDataset(Dataset("room_1"));
    Map().Selection().AddRecordset(*Rooms());
    Panel().ERoomDefaultLetter->setText(U("Б"));
    Panel().ERoomDefaultFlat->setText(QStringLiteral("7"));
    // Taken after the three rooms are made, so the difference below belongs to the button alone.
    const int steps = History()->Count();
    tools->BRoomUpdateKvClick();
    EXPECT_EQ(History()->Count(), steps + 1);
    // One label for each changed room has to be redrawn, as the label text contains the flat.
    EXPECT_EQ(editor->labels_.refreshedRecords, 3);
    for (engine::RecordsetPtr rs = Rooms(); !rs->IsEOF(); rs->MoveNext()) {
        EXPECT_EQ(rs->GetFieldValueText("letter"), U("Б"));
        EXPECT_EQ(rs->GetFieldValueText("flat"), QStringLiteral("7"));
    }
    EXPECT_EQ(Map().Selection().Count(), 3);
    // A single undo must bring back all three rooms; with one step per room, two of them would
    // keep the new values.
    ASSERT_TRUE(History()->Undo());
    for (engine::RecordsetPtr rs = Rooms(); !rs->IsEOF(); rs->MoveNext()) {
        EXPECT_EQ(rs->GetFieldValueText("letter"), U("А"));
        EXPECT_EQ(rs->GetFieldValueText("flat"), QStringLiteral("1"));
    }

    tools->BRoomAddKVClick();
    tools->BRoomDelKVClick();
    EXPECT_EQ(editor->labels_.ops, QStringList({"addkv", "delkv"}));
}

TEST_F(RoomCreationTest, TheInformationPanelShowsTheNewLetterAndFlatAndASaveKeepsThem)
{
    Defaults("1");
    tools->CreateRoomAtPoint(GeoPoint(3, 4));
    engine::RecordsetPtr rs = Rooms();
    ASSERT_EQ(rs->RecordCount(), 1);
    // The ID is kept because the record is selected, queried again and read back by it below.
    const qint64 room = rs->GetID();
    Select("room_1", room);
    tools->ShowObjectInfo(false, false);
    InfoPanel& info = tools->Info();
    // Reads a value by its field key, so the checks do not depend on the order of the panel's
    // rows.
    const auto shown = [&](const char* key) {
        return info.Value(info.RowOf(QString::fromLatin1(key)));
    };
    ASSERT_EQ(shown("flat"), QStringLiteral("1"));

    Panel().ERoomDefaultLetter->setText(U("Б"));
    Panel().ERoomDefaultFlat->setText(QStringLiteral("7"));
    // The button changes the stored record and the open panel together. If the panel kept flat 1,
    // the save below would write it back over 7.
    tools->BRoomUpdateKvClick();
    EXPECT_EQ(shown("letter"), U("Б"));
    EXPECT_EQ(shown("flat"), QStringLiteral("7"));
    // "Сохранить" afterwards writes what the panel shows: the new letter and flat stay.
    ASSERT_TRUE(info.BInfoSave->isEnabled());
    tools->BInfoSaveClick();
    EXPECT_EQ(Field("room_1", room, "letter"), U("Б"));
    EXPECT_EQ(Field("room_1", room, "flat"), QStringLiteral("7"));

    // The label buttons show the room again as the change left it stored, so that a later
    // "Сохранить" writes nothing old back.
    editor->labels_.whileTemplatesChange = [&](const QString& op) {
        engine::RecordsetPtr stored = Dataset("room_1")->Query(engine::QmIdEquals(room));
        ASSERT_TRUE(stored && stored->MoveFirst() && stored->Edit());
        stored->SetFieldValue(QStringLiteral("room_name"), op);
        ASSERT_TRUE(stored->Update());
    };
    tools->BRoomAddKVClick();
    EXPECT_EQ(shown("room_name"), QStringLiteral("addkv"));
    EXPECT_EQ(shown("flat"), QStringLiteral("7"));
    tools->BRoomDelKVClick();
    EXPECT_EQ(shown("room_name"), QStringLiteral("delkv"));
    // isVisibleTo asks whether the body would show if the panel did, so the check holds without a
    // window on screen.
    EXPECT_TRUE(info.PanelInfoBody->isVisibleTo(&info));
    // The hook refers to local variables of this test, while the editor belongs to the fixture and
    // outlives them, so it is removed before they go.
    editor->labels_.whileTemplatesChange = nullptr;
}

TEST_F(RoomCreationTest, InternalContourReplacesTheOldOne)
{
    const auto external = [&] {
        return Dataset("object_1")->Query(engine::FieldEquals("type_", "external"));
    };
    // The fixture's answer to the question that the command asks. Cancel must leave the dataset as
    // it was, although the question has been shown once.
    answer = common::mrCancel;
    tools->ACT_ROOM_INTERNAL_WALLExecute();
    EXPECT_EQ(external()->RecordCount(), 0);
    ASSERT_EQ(messages.size(), 1);

    answer = common::mrYes;
    // Run twice on purpose of the count below: the second run has to remove the first contour, or
    // two records would be found.
    tools->ACT_ROOM_INTERNAL_WALLExecute();
    tools->ACT_ROOM_INTERNAL_WALLExecute();
    engine::RecordsetPtr rs = external();
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    const engine::GeometryPtr g = rs->GetGeometry();
    ASSERT_TRUE(g);
    // Both rooms and the partition between them: the building inside its outer walls.
    EXPECT_NEAR(g->Area(), 9.6 * 5.6, 1e-6);
    ASSERT_TRUE(g->GetStyle());
    EXPECT_EQ(g->GetStyle()->Color, 255u);
    EXPECT_EQ(g->GetStyle()->LineWidth, 10);
    EXPECT_TRUE(g->GetStyle()->FillTransparent);
    EXPECT_EQ(rs->GetFieldValueText("id_").size(), 7);
}

TEST_F(RoomCreationTest, InternalContourOfTwoWallsDeletesTheOldOne)
{
    // Clears the walls of the ready plan, so that the two walls below are the only ones.
    ASSERT_TRUE(Dataset("object_1")->DeleteAllRecords());
    // The two walls meet in the corner at (0, 0) and enclose nothing, so there is no inner area to
    // draw a contour from.
    AddObject("object_1", Box(0, 0, 1, 0.2), {{"type_", "wall"}});
    AddObject("object_1", Box(0, 0, 0.2, 1), {{"type_", "wall"}});
    AddObject("object_1", Box(5, 5, 6, 6), {{"type_", "external"}});
    tools->ACT_ROOM_INTERNAL_WALLExecute();
    EXPECT_EQ(Dataset("object_1")->Query(engine::FieldEquals("type_", "external"))->RecordCount(),
              0);
    // Both walls are still there: the old contour goes even when no new one replaces it, and
    // nothing else is deleted.
    EXPECT_EQ(Dataset("object_1")->RecordCount(), 2);
}

// One floor holding a rectangular building, a round wall drawn with each wall side setting and
// an L-shaped building, 20 cm walls each.
TEST_F(RoomToolsTest, InternalContourOfEachBuildingLiesInsideItsWalls)
{
    // A building is described twice: by the walls that are stored and by the inner face that the
    // contour has to match.
    struct Building {
        const char* name;
        std::vector<GeoRegion> walls;
        Points inside; // the inner face, as the walls leave it
        bool round = false;
    };
    std::vector<Building> buildings;
    buildings.push_back(
        {"rectangular",
         {Box(0, 0, 6, 0.2), Box(0, 3.8, 6, 4), Box(0, 0.2, 0.2, 3.8), Box(5.8, 0.2, 6, 3.8)},
         Points{{0.2, 0.2}, {5.8, 0.2}, {5.8, 3.8}, {0.2, 3.8}}});
    // The centres lie at x = 11, 17 and 23. With a radius of 2 and a wall of 0.2 the circles reach
    // from 8.8 to 25.2 at most, clear of each other, of the rectangle ending at 6 and of the L
    // starting at 30.
    for (int side : {0, 1, 2}) {
        walls::WallToolState state;
        state.ToolMode = walls::kToolRoundWallRadius;
        state.Params.WallPosition = side;
        const engine::Point centre{11.0 + 6 * side, 2};
        state.Track.StartPoint = centre;
        // The second point lies 2 m to the right of the centre, which sets the radius of the drawn
        // circle.
        state.Track.CurrentPoint = {centre.X + 2, centre.Y};
        const std::unique_ptr<GeoRegion> wall = walls::WallOutline(nullptr, state);
        ASSERT_TRUE(wall);
        // A closed round wall is a ring, so its outline has two parts, the outer and the inner
        // boundary; parts are numbered from 1.
        ASSERT_EQ(wall->PartCount(), 2);
        const Points a = wall->GetPart(1);
        const Points b = wall->GetPart(2);
        // The smaller of the two rings is the inner face. Comparing areas avoids relying on the
        // order in which the outline stores them.
        buildings.push_back({side == 0   ? "round, wall outside the circle drawn"
                             : side == 1 ? "round, wall inside the circle drawn"
                                         : "round, wall centred on the circle drawn",
                             {*wall},
                             ShoelaceArea(a) < ShoelaceArea(b) ? a : b,
                             true});
    }
    // The inner face measures 7.6 × 2.6 + 2.6 × 4 = 30.16 m². The inward corner at (32.8, 2.8)
    // tells a contour that follows the walls from one that merely spans their bounds.
    buildings.push_back(
        {"L-shaped",
         {Box(30, 0, 38, 0.2), Box(37.8, 0.2, 38, 3), Box(32.8, 2.8, 37.8, 3), Box(32.8, 3, 33, 7),
          Box(30, 6.8, 32.8, 7), Box(30, 0.2, 30.2, 6.8)},
         Points{{30.2, 0.2}, {37.8, 0.2}, {37.8, 2.8}, {32.8, 2.8}, {32.8, 6.8}, {30.2, 6.8}}});
    for (const Building& b : buildings)
        for (const GeoRegion& w : b.walls)
            AddObject("object_1", w,
                      {{"type_", "wall"}, {"field2", b.round ? "round" : ""}, {"id_", "1000001"}});
    Recombine();

    tools->ACT_ROOM_INTERNAL_WALLExecute();
    engine::RecordsetPtr rs = Dataset("object_1")->Query(engine::FieldEquals("type_", "external"));
    // One record holds the contour of all five buildings together, so each building is measured
    // below by cutting its part out.
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    const engine::GeometryPtr contour = rs->GetGeometry();
    ASSERT_TRUE(contour);
    double total = 0;
    for (const Building& b : buildings) {
        SCOPED_TRACE(b.name);
        const double expected = ShoelaceArea(b.inside);
        total += expected;
        // What the contour holds within the building's outline, and within its inner face.
        engine::Rect bounds = b.walls.front().Bounds();
        // The walls are separate boxes, so their bounds are joined into one. For the L this also
        // takes in the notch outside the building, where any stray contour would add to the area.
        for (const GeoRegion& w : b.walls)
            bounds.Unite(w.Bounds());
        const GeoRegion outline(Points{{bounds.Left, bounds.Bottom},
                                       {bounds.Right, bounds.Bottom},
                                       {bounds.Right, bounds.Top},
                                       {bounds.Left, bounds.Top}});
        const engine::SpatialOperator of(*contour);
        const engine::GeometryPtr inBuilding = of.Intersection(outline);
        const engine::GeometryPtr inFace = of.Intersection(GeoRegion(b.inside));
        ASSERT_TRUE(inBuilding && inFace);
        // The two checks need each other: a contour spreading over the walls makes the first area
        // too large, and one that leaves part of the inner face empty makes the second too small.
        EXPECT_NEAR(inBuilding->Area(), expected, 1e-6);
        EXPECT_NEAR(inFace->Area(), expected, 1e-6);
    }
    // Catches contour area lying outside every building's bounds, which the checks in the loop
    // cannot see.
    EXPECT_NEAR(contour->Area(), total, 1e-6);
}

TEST_F(RoomCreationTest, StructurePanelListsRoomsInOrderAndSelectsThem)
{
    // Added first but listed second: the list goes by flat and number, not by the order of
    // storing.
    AddObject("room_1", GeoRegion(Points{{30, 0}, {31, 0}, {31, 1}}),
              {{"room_number", "000000005"},
               {"flat", "2"},
               {"letter", U("А")},
               {"room_name", U("Кухня")}});
    // This room has neither letter nor name, so its line keeps the fixed words with blanks between
    // them.
    const qint64 first = AddObject("room_1", GeoRegion(Points{{32, 0}, {33, 0}, {33, 1}}),
                                   {{"room_number", "000000002"}, {"flat", "1"}});
    QAction* action = editor->Actions().Action(ACT_EXPL_CREATE);
    ASSERT_TRUE(action);
    editor->Actions().Execute(ACT_EXPL_CREATE);
    StructurePanel* panel = tools->Structure(false);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisibleTo(&Map()));
    ASSERT_EQ(panel->ListBoxExpl->count(), 2);
    EXPECT_EQ(panel->ListBoxExpl->item(0)->text(), U("Пом.№ 1, Лит., № 2 - "));
    EXPECT_EQ(panel->ListBoxExpl->item(1)->text(), U("Пом.№ 2, Лит.А, № 5 - Кухня"));

    // Row 0 is the room added last, so the selected ID shows that rows are matched to records by
    // their sorted place.
    tools->ListBoxExplDblClick(false, 0);
    ASSERT_EQ(Map().Selection().Count(), 1);
    EXPECT_EQ(Map().Selection().IDs().front(), first);
    EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("room_1"));

    // Closing unchecks the action; checking it again shows a fresh list.
    tools->BCloseMapToolbarClick();
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(panel->isVisibleTo(&Map()));
    // The rooms are deleted while the panel is closed. A list kept from before would still show
    // two lines when it opens again.
    ASSERT_TRUE(Dataset("room_1")->DeleteAllRecords());
    editor->Actions().Execute(ACT_EXPL_CREATE);
    EXPECT_EQ(panel->ListBoxExpl->count(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RoomCreationTest, StructurePanelOfTheSitePlanPutsLandLast)
{
    // The site plan uses floor number 99, whose datasets the ready plan does not need and which
    // are therefore created here; the floor and its caption are then switched to match.
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
    editor->project_.floor = QStringLiteral("99");
    editor->comboFloor_.setItemText(0, U("межевой план"));
    // Stored first and expected last, so the order of the records cannot explain the result; the
    // two houses are likewise stored as Б before А and listed by letter.
    AddObject("object_99", Box(0, 0, 10, 10), {{"level_", "land"}, {"land_type", U("Участок")}});
    AddObject("object_99", Box(1, 1, 2, 2),
              {{"level_", "house"}, {"letter", U("Б")}, {"obj_name", U("Сарай")}});
    AddObject("object_99", Box(3, 1, 4, 2),
              {{"level_", "house"}, {"letter", U("А")}, {"obj_name", U("Жилой дом")}});
    // A wall has a type but no level, so it gets no line: four records give three rows.
    AddObject("object_99", Box(5, 1, 6, 2), {{"type_", "wall"}});
    tools->RefreshStructureList(false);
    StructurePanel* panel = tools->Structure(false);
    ASSERT_EQ(panel->ListBoxExpl->count(), 3);
    EXPECT_EQ(panel->ListBoxExpl->item(0)->text(), U("А - Жилой дом"));
    EXPECT_EQ(panel->ListBoxExpl->item(1)->text(), U("Б - Сарай"));
    EXPECT_EQ(panel->ListBoxExpl->item(2)->text(), U("Угодье - Участок"));
}

} // namespace
