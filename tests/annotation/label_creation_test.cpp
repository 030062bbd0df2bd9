/*
 * Checks how labels of rooms, walls and houses are created, rebuilt, moved, restyled and deleted.
 * A label is a text row in object_1, joined by a line row when it has a leader; both carry the
 * target's id in field1 and the label's own id in field2. The text row keeps its templates in
 * field5 and field6 and its placement in field9, and rebuilding works from these stored values and
 * the target's current fields. Most tests therefore change a record or a row, call the tool that
 * should react, and query the rows again before checking texts and coordinates.
 */
#include "annotation/label_geometry.h"
#include "annotation/label_rules.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/map_events.h"
#include "tests/annotation/annotation_fixture.h"

#include <QRadioButton>
#include <QRegularExpression>

using namespace annotation;
using namespace annotation::label_test;

namespace {

// Starts each test with one room already drawn. The helpers read label rows back in the form the
// tests compare: field texts, the texts of one label line, and the label's compound geometry.
class LabelCreationTest : public LabelToolsTest {
protected:
    // The one text row of the floor.
    engine::RecordsetPtr TextRow()
    {
        // Fits tests with a single label on the floor. Where a second object is labelled as well,
        // the rows have to be picked by field1 instead.
        engine::RecordsetPtr rs = LabelRows(QStringLiteral("text"));
        // EXPECT is used because ASSERT can stand only in functions returning void. A wrong count
        // is reported and the test goes on with the first row.
        EXPECT_EQ(rs->RecordCount(), 1);
        rs->MoveFirst();
        return rs;
    }

    static QString F(const engine::Recordset& rs, const char* name)
    {
        return rs.GetFieldValueText(QString::fromLatin1(name));
    }

    // The texts of member i of the label geometry.
    static QStringList Texts(const engine::GeoCompound& label, int member)
    {
        // A label line is itself a compound of texts: the main part and, if there is one, a raised
        // index. Members count from 1 while Parts() counts from 0. A member that is not a compound
        // gives an empty list, so a label in the older flat form fails the comparison instead of
        // being misread.
        QStringList texts;
        const engine::Geometry* m = label.Member(member);
        const auto* line = dynamic_cast<const engine::GeoCompound*>(m);
        for (int i = 1; line && i <= line->PartCount(); ++i)
            texts << static_cast<const engine::GeoText*>(line->Member(i))->Parts()[0].Text;
        return texts;
    }

    // Returns a copy, so the label can be examined or shifted without touching the row. Missing
    // geometry is reported and gives an empty compound, which then fails the part count in the
    // caller.
    static engine::GeoCompound Geometry(const engine::Recordset& rs)
    {
        const engine::GeometryPtr g = rs.GetGeometry();
        EXPECT_TRUE(g && g->GeometryType() == engine::kGeoCompound);
        return g ? static_cast<const engine::GeoCompound&>(*g) : engine::GeoCompound();
    }

    void LabelRoom(const QString& templ = QString(), bool leader = false)
    {
        // An empty template asks for the default ones, and the null point leaves the place to the
        // tool, which puts the label on the room's middle.
        engine::RecordsetPtr room = Record("room_1", roomQmId);
        tools->CreateLabel(*room, QStringLiteral("room_1"), templ, QString(), leader, true, nullptr,
                           false, false, QString());
    }

    // The base set-up has to run first, as AddRoom writes into the floor it prepares.
    void SetUp() override
    {
        LabelToolsTest::SetUp();
        roomQmId = AddRoom();
    }

    // The record number used by Record and Select. It differs from the room's id_ "0123456", which
    // is what labels refer to.
    qint64 roomQmId = 0;
};

// Pins down the stored form of a default room label, which the rebuilding tests further down
// depend on: which field holds what, the order of the geometry members and the layout of the
// placement string.
TEST_F(LabelCreationTest, RoomLabelStoresTemplatesPlacementAndTwoLines)
{
    LabelRoom();
    const engine::RecordsetPtr row = TextRow();
    EXPECT_EQ(F(*row, "type_"), QStringLiteral("label"));
    EXPECT_EQ(F(*row, "id_"), QStringLiteral("NULL"));
    // The target's id keeps its leading zero.
    EXPECT_EQ(F(*row, "field1"), QStringLiteral("0123456"));
    // The label has a seven-digit id of its own in field2, while id_ stays unset.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{7}$")).match(F(*row, "field2")).hasMatch());
    EXPECT_EQ(F(*row, "field4"), U("Метка"));
    // The templates are stored, not the finished texts, so the label can be filled in again when
    // the room changes.
    EXPECT_EQ(F(*row, "field5"), U("{Квартира}-{№ комнаты}"));
    EXPECT_EQ(F(*row, "field6"), U("{Площадь}"));
    EXPECT_EQ(F(*row, "field7"), QStringLiteral("room"));
    EXPECT_EQ(F(*row, "field8"), QStringLiteral("1"));

    const engine::GeoCompound label = Geometry(*row);
    // Two text lines and the separator between them, in this order; a label with one line has two
    // members.
    ASSERT_EQ(label.PartCount(), 3);
    EXPECT_EQ(Texts(label, 1), QStringList{QStringLiteral("3-12")});
    EXPECT_EQ(Texts(label, 2), QStringList{QStringLiteral("13.2")});
    // The first line stands on the room's middle, the second hangs from it.
    const engine::Rect up = label.Member(1)->Bounds();
    const engine::Rect down = label.Member(2)->Bounds();
    EXPECT_NEAR(up.Bottom, 1.575, 1e-9);
    EXPECT_NEAR(down.Top, 1.575, 1e-9);
    // The room is 4.2 by 3.15, so its middle is (2.1, 1.575), and the separator lies level at that
    // height.
    EXPECT_NEAR((up.Left + up.Right) / 2, 2.1, 1e-9);
    const engine::Rect sep = label.Member(3)->Bounds();
    EXPECT_NEAR(sep.Top, 1.575, 1e-9);
    EXPECT_NEAR(sep.Bottom, 1.575, 1e-9);

    // Leader off, label end at a separator end, object end at the nearest side's middle.
    const LabelPlacement pl = LabelPlacement::Parse(F(*row, "field9"));
    // Item 1 is the leader switch, items 3 and 4 are the label end and items 5 and 6 the object
    // end. The anchor and the layout follow; with an empty layout the string ends in ";2;".
    EXPECT_EQ(pl.Item(1), QStringLiteral("0"));
    EXPECT_EQ(pl.Item(2), QStringLiteral("0"));
    EXPECT_EQ(pl.Anchor(), QStringLiteral("2"));
    EXPECT_TRUE(pl.Layout().isEmpty());
    EXPECT_TRUE(F(*row, "field9").endsWith(QStringLiteral(";2;")));
    EXPECT_NEAR(*pl.Number(4), 1.575, 1e-9);
    // Either end of the separator may serve as the label end, so both are accepted.
    EXPECT_TRUE(std::abs(*pl.Number(3) - sep.Left) < 1e-9 ||
                std::abs(*pl.Number(3) - sep.Right) < 1e-9);
    // A label end inside the room ties the object end to the room's middle.
    EXPECT_NEAR(*pl.Number(5), 2.1, 1e-9);
    EXPECT_NEAR(*pl.Number(6), 1.575, 1e-9);
    // With the leader off no line row is written, although the placement still records both ends.
    EXPECT_EQ(LabelRows(QStringLiteral("line"))->RecordCount(), 0);
}

// A one-line label placed at a given point, with its own template and kind. It checks that the
// leader row and the placement in the text row describe the same two points.
TEST_F(LabelCreationTest, WallLabelWithLeaderWritesItsLineRow)
{
    // The thickness in the template is filled from perimeter2, hence "b=38" below.
    const qint64 wall = Add("object_1", Box(10, 0, 14, 0.38),
                            {{"type_", "wall"}, {"id_", "7000001"}, {"perimeter2", "38"}});
    engine::RecordsetPtr rs = Record("object_1", wall);
    // The point lies above the wall, outside its outline, which makes the upper face the nearest
    // side. The first line then stands on y = 3.
    const engine::Point at{12, 3};
    tools->CreateLabel(*rs, QStringLiteral("object_1"), U("b={Толщина}"), U("Стена"), true, false,
                       &at, false, false, QString());
    const engine::RecordsetPtr row = TextRow();
    EXPECT_EQ(F(*row, "field7"), QStringLiteral("object"));
    EXPECT_EQ(F(*row, "field8"), QStringLiteral("0"));
    EXPECT_EQ(F(*row, "field4"), U("Стена"));
    const engine::GeoCompound label = Geometry(*row);
    ASSERT_EQ(label.PartCount(), 2);
    EXPECT_EQ(Texts(label, 1), QStringList{QStringLiteral("b=38")});
    EXPECT_NEAR(label.Member(1)->Bounds().Bottom, 3, 1e-9);

    const LabelPlacement pl = LabelPlacement::Parse(F(*row, "field9"));
    EXPECT_TRUE(pl.Leader());
    engine::RecordsetPtr lines = LabelRows(QStringLiteral("line"));
    ASSERT_EQ(lines->RecordCount(), 1);
    lines->MoveFirst();
    EXPECT_EQ(F(*lines, "field1"), QStringLiteral("7000001"));
    // The shared label id is what ties the leader to its text row; field1 names the wall in both.
    EXPECT_EQ(F(*lines, "field2"), F(*row, "field2"));
    const engine::GeometryPtr g = lines->GetGeometry();
    const engine::Points part = static_cast<const engine::GeoLine&>(*g).GetPart(1);
    ASSERT_EQ(part.Count(), 2);
    // The leader runs from the label end to the object end. Its second point is the middle of the
    // upper face, x = (10 + 14) / 2 = 12 at y = 0.38.
    EXPECT_NEAR(part.Item(1).X, *pl.Number(3), 1e-9);
    EXPECT_NEAR(part.Item(1).Y, *pl.Number(4), 1e-9);
    // The object end is the middle of the wall's upper face, the side nearest the label.
    EXPECT_NEAR(part.Item(2).X, 12, 1e-9);
    EXPECT_NEAR(part.Item(2).Y, 0.38, 1e-9);
}

// Digits in one pair of square brackets become a raised index and leave a space in the main text.
// Leading zeros are dropped, so "[010]" gives "10" and "[00]" gives an empty index that still has
// its member. Nested, reversed or unclosed brackets stay in the text as typed.
TEST_F(LabelCreationTest, FirstLineWithAnIndexAndPlainBrackets)
{
    struct Case {
        const char* first;
        QStringList texts;
    } cases[] = {
        {"12[01]-3", {QStringLiteral("12 -3"), QStringLiteral("1")}},
        {"12[00]-3", {QStringLiteral("12 -3"), QString()}},
        {"12[0]-3", {QStringLiteral("12 -3"), QString()}},
        {"12[010]-3", {QStringLiteral("12 -3"), QStringLiteral("10")}},
        {"1[2[3]", {QStringLiteral("1[2[3]")}},
        {"1]2[3", {QStringLiteral("1]2[3")}},
        {"1[2", {QStringLiteral("1[2")}},
    };
    for (const Case& c : cases) {
        // The previous case's label is removed first, because TextRow expects a single one.
        LabelRows()->DeleteRecords();
        // The carriage return separates the first line's template from the second's.
        LabelRoom(U(c.first) + QLatin1Char('\r') + QStringLiteral("B"));
        const engine::GeoCompound label = Geometry(*TextRow());
        EXPECT_EQ(Texts(label, 1), c.texts) << c.first;
        // Just the cases with a real index have a second member to examine.
        if (c.texts.size() == 2) {
            // The index is raised above the main part's baseline and smaller.
            const auto* line = static_cast<const engine::GeoCompound*>(label.Member(1));
            const auto* index = static_cast<const engine::GeoText*>(line->Member(2));
            const auto* main = static_cast<const engine::GeoText*>(line->Member(1));
            EXPECT_EQ(index->GetTextStyle().Align, 6);
            // Y grows upwards in map coordinates, so raised means a larger Y.
            EXPECT_GT(index->Parts()[0].Y, main->Parts()[0].Y);
            EXPECT_NEAR(index->GetTextStyle().FontHeight, main->GetTextStyle().FontHeight / 1.5,
                        1e-12);
        }
    }
}

TEST_F(LabelCreationTest, RoomTabOptionAndSpecialFloorStyle)
{
    // The rooms tab says not to add the flat: the default first line is the bare number.
    auto* noFlat = new QRadioButton(editor->MainWindow());
    // No pointer to the button is handed to the tools; it can be reached just through its parent
    // window and this object name, so both have to match.
    noFlat->setObjectName(QStringLiteral("RadioButtonRoomNoAddKv"));
    noFlat->setChecked(true);
    // On a special floor the label takes its text style from StyleLabelText500. The unusual height
    // 1.35 is set to show that this style was used and not StyleLabelText.
    editor->State().IsSpecialFloor = true;
    editor->State().StyleSet.StyleLabelText500.FontHeight = 1.35;
    LabelRoom();
    const engine::RecordsetPtr row = TextRow();
    EXPECT_EQ(F(*row, "field5"), U("{№ комнаты}"));
    const engine::GeoCompound label = Geometry(*row);
    EXPECT_EQ(Texts(label, 1), QStringList{QStringLiteral("12")});
    const auto* line = static_cast<const engine::GeoCompound*>(label.Member(1));
    EXPECT_DOUBLE_EQ(
        static_cast<const engine::GeoText*>(line->Member(1))->GetTextStyle().FontHeight, 1.35);
}

// Rebuilding reads the templates from the row and replaces the flat geometry with the nested one.
// The stale words "old" and "text" must disappear, while place and colour are taken over from the
// old texts.
TEST_F(LabelCreationTest, OlderRowsAreRebuiltInTheCurrentForm)
{
    // An older label: members 1 and 2 are texts, no separator member.
    engine::GeoCompound old;
    for (const char* t : {"old", "text"}) {
        engine::GeoText text;
        engine::TextStyle style = editor->State().StyleSet.StyleLabelText;
        // The colour is set on the old texts so that the last check can show it was carried into
        // the new ones.
        style.Color = 0xFF0000;
        text.SetTextStyle(style);
        text.AddPart({QString::fromLatin1(t), 8, 8, 0});
        old.AddGeometry(text);
    }
    Add("object_1", old,
        {{"type_", "label"},
         {"field1", "0123456"},
         {"field2", "1234567"},
         {"field3", "text"},
         {"field5", U("{№ комнаты}")},
         {"field6", U("{Площадь}")},
         {"field7", "room"},
         {"field8", "1"},
         {"field9", "0;0;8;8;2;1"}});
    // The label is found by its own id in field2, not by the room's.
    tools->RebuildLabel(QStringLiteral("1234567"), false);
    const engine::GeoCompound label = Geometry(*TextRow());
    ASSERT_EQ(label.PartCount(), 3);
    EXPECT_EQ(label.Member(1)->GeometryType(), engine::kGeoCompound);
    // The row's own template has no flat in it, so the result is "12" and not the default "3-12".
    EXPECT_EQ(Texts(label, 1), QStringList{QStringLiteral("12")});
    EXPECT_EQ(Texts(label, 2), QStringList{QStringLiteral("13.2")});
    // It stays where it was, and keeps its colour.
    EXPECT_NEAR(label.Bounds().CenterPoint().X, 8, 0.5);
    EXPECT_EQ(FirstTextStyle(label.Member(1))->Color, 0xFF0000u);
}

// A record with neither a type nor a level gets no label, nor does a record of the cosmetic layer.
// CreateLabel passes over them silently, while CanLabelSelection tells the user why.
TEST_F(LabelCreationTest, UntypedAndCosmeticRecordsGetNoLabel)
{
    const qint64 plain = Add("object_1", Box(0, 0, 1, 1), {{"id_", "7000002"}});
    tools->CreateLabel(*Record("object_1", plain), QStringLiteral("object_1"), QString(), QString(),
                       false, true, nullptr, false, false, QString());
    const qint64 cosmetic = Add("cosmetic_1", Box(0, 0, 1, 1), {});
    tools->CreateLabel(*Record("cosmetic_1", cosmetic), QStringLiteral("cosmetic_1"), QString(),
                       QString(), false, true, nullptr, false, false, QString());
    EXPECT_EQ(LabelRows()->RecordCount(), 0);

    Select("cosmetic_1", cosmetic);
    EXPECT_FALSE(tools->CanLabelSelection(nullptr));
    // With two objects selected the refusal speaks of their number, although both are cosmetic as
    // well.
    Map().Selection().Add(Add("cosmetic_1", Box(2, 2, 3, 3), {}));
    EXPECT_FALSE(tools->CanLabelSelection(nullptr));
    // The list holds exactly these two messages, which also shows that the CreateLabel calls above
    // reported nothing.
    EXPECT_EQ(editor->refusals,
              QStringList({U("Невозможно выполнить: Метка создается для типизированного объекта."),
                           U("Невозможно выполнить: Выделено более чем 1 объект.")}));
    Select("room_1", roomQmId);
    EXPECT_TRUE(tools->CanLabelSelection(nullptr));
}

// First the record changes and the label is refilled from it, then the label's own geometry is
// moved and must win over the stored placement.
TEST_F(LabelCreationTest, LabelFollowsItsRecordAndItsOwnMove)
{
    LabelRoom();
    engine::RecordsetPtr room = Record("room_1", roomQmId);
    ASSERT_TRUE(room->Edit());
    // Leading zeros of the room number are not shown: "000000007" appears as 7 after the flat
    // number.
    room->SetFieldValue(QStringLiteral("room_number"), QStringLiteral("000000007"));
    room->SetFieldValue(QStringLiteral("area_user"), QStringLiteral("9.9"));
    ASSERT_TRUE(room->Update());
    tools->RefreshLabelsOfRecord(*room);
    engine::GeoCompound label = Geometry(*TextRow());
    EXPECT_EQ(Texts(label, 1), QStringList{QStringLiteral("3-7")});
    EXPECT_EQ(Texts(label, 2), QStringList{QStringLiteral("9.9")});

    // The user moves the label: it stays where it was put, separator and label end with it.
    engine::RecordsetPtr row = TextRow();
    // Only the geometry is shifted here; field9 still describes the old place. The rebuild has to
    // take the position from the geometry and bring field9 up to date: 1.575 + 2 = 3.575.
    label.Offset(1, 2);
    ASSERT_TRUE(row->Edit());
    row->SetGeometry(label);
    ASSERT_TRUE(row->Update());
    tools->RebuildLabel(F(*row, "field2"), false);
    // The row is queried again because the rebuild has rewritten it.
    row = TextRow();
    label = Geometry(*row);
    EXPECT_NEAR(label.Member(3)->Bounds().Top, 3.575, 1e-9);
    EXPECT_NEAR(label.Member(1)->Bounds().Bottom, 3.575, 1e-9);
    EXPECT_NEAR(*LabelPlacement::Parse(F(*row, "field9")).Number(4), 3.575, 1e-9);
}

// Goes through the three ways a user can edit a leader: dragging the label end, dragging the
// object end and moving the whole line.
TEST_F(LabelCreationTest, LeaderEditsOnTheMap)
{
    const qint64 wall = Add("object_1", Box(10, 0, 14, 0.38),
                            {{"type_", "wall"}, {"id_", "7000001"}, {"perimeter2", "38"}});
    const engine::Point at{12, 3};
    tools->CreateLabel(*Record("object_1", wall), QStringLiteral("object_1"), U("{Толщина}"),
                       QString(), true, true, &at, false, false, QString());
    const QString before = F(*TextRow(), "field9");
    // Imitates an edit on the map: the changed line is stored first, then the handle that was
    // used, and then the tool is told. An ASSERT in here leaves just the lambda, not the test.
    const auto moveLine = [&](engine::Point a, engine::Point b, int handle) {
        engine::RecordsetPtr line = LabelRows(QStringLiteral("line"));
        line->MoveFirst();
        ASSERT_TRUE(line->Edit());
        line->SetGeometry(engine::GeoLine(engine::Points{a, b}));
        ASSERT_TRUE(line->Update());
        // The handle lets the tool tell a dragged vertex from a move of the whole line, so it has
        // to be set before the call.
        editor->State().LastEditHandle = handle;
        tools->UpdateLeaderAfterLabelMove(*line);
    };
    const LabelPlacement pl = LabelPlacement::Parse(before);
    const engine::Point labelEnd{*pl.Number(3), *pl.Number(4)};

    // The label end dragged: the leader goes back.
    moveLine({labelEnd.X + 1, labelEnd.Y}, {12, 0.38}, engine::kHandleVertex);
    // The line is queried again after each edit, since the tool may have written it back.
    engine::RecordsetPtr line = LabelRows(QStringLiteral("line"));
    line->MoveFirst();
    EXPECT_EQ(static_cast<const engine::GeoLine&>(*line->GetGeometry()).GetPart(1).Item(1).X,
              labelEnd.X);
    EXPECT_EQ(F(*TextRow(), "field9"), before);

    // The object end dragged: it stays there, anchor "0", also after the wall moves.
    moveLine(labelEnd, {13, 0.38}, engine::kHandleVertex);
    LabelPlacement fixed = LabelPlacement::Parse(F(*TextRow(), "field9"));
    // Anchor "0" marks an object end fixed by hand. The wall's move from 10..14 to 20..24 must
    // leave it at x = 13, unlike the near-side anchor in the next test.
    EXPECT_EQ(fixed.Anchor(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(*fixed.Number(5), 13);
    engine::RecordsetPtr w = Record("object_1", wall);
    ASSERT_TRUE(w->Edit());
    w->SetGeometry(Box(20, 0, 24, 0.38));
    ASSERT_TRUE(w->Update());
    tools->RefreshLabelsOfRecord(*w);
    line = LabelRows(QStringLiteral("line"));
    line->MoveFirst();
    EXPECT_DOUBLE_EQ(static_cast<const engine::GeoLine&>(*line->GetGeometry()).GetPart(1).Item(2).X,
                     13);

    // The whole leader moved: back to the placement.
    moveLine({0, 0}, {1, 1}, engine::kHandleMove);
    line = LabelRows(QStringLiteral("line"));
    line->MoveFirst();
    EXPECT_DOUBLE_EQ(static_cast<const engine::GeoLine&>(*line->GetGeometry()).GetPart(1).Item(2).X,
                     13);
}

TEST_F(LabelCreationTest, NearSideAnchorFollowsTheMovedTarget)
{
    const qint64 wall =
        Add("object_1", Box(10, 0, 14, 0.38), {{"type_", "wall"}, {"id_", "7000001"}});
    const engine::Point at{12, 3};
    tools->CreateLabel(*Record("object_1", wall), QStringLiteral("object_1"), U("x"), QString(),
                       true, true, &at, false, false, QString());
    const QString stored = F(*TextRow(), "field9");
    engine::RecordsetPtr w = Record("object_1", wall);
    ASSERT_TRUE(w->Edit());
    w->SetGeometry(Box(10, 1, 14, 1.38));
    ASSERT_TRUE(w->Update());
    tools->RefreshLabelsOfRecord(*w);
    engine::RecordsetPtr line = LabelRows(QStringLiteral("line"));
    // The refresh must leave one leader, not add a second beside the old one.
    ASSERT_EQ(line->RecordCount(), 1);
    line->MoveFirst();
    EXPECT_NEAR(static_cast<const engine::GeoLine&>(*line->GetGeometry()).GetPart(1).Item(2).Y,
                1.38, 1e-9);
    // The stored object point is the previous one.
    const LabelPlacement pl = LabelPlacement::Parse(F(*TextRow(), "field9"));
    // The refresh redraws the line but leaves the object point in field9 as it was, so the
    // leader's geometry and the stored point differ after such a move.
    EXPECT_EQ(pl.Item(6), LabelPlacement::Parse(stored).Item(6));
}

// Covers deletion of a leader, of a label text and of the labelled record itself.
TEST_F(LabelCreationTest, DeletionKeepsNoOrphans)
{
    LabelRoom(QString(), true);
    // A house is recognised by its level_ value; it has no type_.
    const qint64 house =
        Add("object_1", Box(20, 0, 26, 5),
            {{"id_", "0700003"}, {"level_", "house"}, {"letter", U("Б")}, {"height", "3"}});
    tools->CreateLabel(*Record("object_1", house), QStringLiteral("object_1"), QString(), QString(),
                       true, true, nullptr, false, false, QString());
    // Two labels with a text row and a leader row each.
    ASSERT_EQ(LabelRows()->RecordCount(), 4);

    // The map's deletion of a label text takes its leader; a leader alone is refused.
    engine::RecordsetPtr lines = LabelRows(QStringLiteral("line"));
    lines->MoveFirst();
    Select("object_1", lines->GetID());
    // False tells the caller not to go on with the deletion, so a label cannot lose its leader
    // this way.
    EXPECT_FALSE(tools->DeleteLabelsOf(static_cast<int>(lines->GetID())));
    engine::RecordsetPtr houseText =
        Rows("object_1", engine::FilterAnd({engine::FieldEquals("field1", "0700003"),
                                            engine::FieldEquals("field3", "text")}));
    houseText->MoveFirst();
    EXPECT_TRUE(tools->DeleteLabelsOf(static_cast<int>(houseText->GetID())));
    // Of the house's two label rows one is left: the call takes the leader away and does not
    // remove the text row itself.
    EXPECT_EQ(Rows("object_1", engine::FieldEquals("field1", "0700003"))->RecordCount(), 1);

    // The labelled room goes: its label and leader go with the orphan pass.
    Record("room_1", roomQmId)->Delete();
    // A label is an orphan when no record has the id in its field1 any more. The house still
    // exists, so its remaining row must survive the pass.
    tools->RemoveOrphanLabels();
    EXPECT_EQ(Rows("object_1", engine::FieldEquals("field1", "0123456"))->RecordCount(), 0);
    EXPECT_EQ(Rows("object_1", engine::FieldEquals("field1", "0700003"))->RecordCount(), 1);
}

TEST_F(LabelCreationTest, RestyleKeepsColoursAndClearsTheOverride)
{
    engine::RecordsetPtr room = Record("room_1", roomQmId);
    tools->CreateLabel(*room, QStringLiteral("room_1"), QString(), QString(), false, true, nullptr,
                       true, false, QString());
    // The styles are changed after the label was made, so the label picks them up through the
    // restyling calls alone.
    editor->State().StyleSet.StyleLabelText.FontHeight = 0.54;
    editor->State().StyleSet.StyleLabelLine.Color = 255;
    tools->RestyleAllLabels();
    tools->RestyleAllLabelsWithListStyle();
    EXPECT_FALSE(tools->LabelTextOverride);
    EXPECT_FALSE(tools->LabelLineOverride);
    const engine::GeoCompound label = Geometry(*TextRow());
    const auto* line = static_cast<const engine::GeoCompound*>(label.Member(1));
    const auto* text = static_cast<const engine::GeoText*>(line->Member(1));
    // The text keeps its own colour and takes just the new height, while the separator does take
    // the new line colour.
    EXPECT_EQ(text->GetTextStyle().Color, 0xFF0000u);
    EXPECT_DOUBLE_EQ(text->GetTextStyle().FontHeight, 0.54);
    EXPECT_EQ(label.Member(3)->GetStyle()->Color, 255u);
}

// Adds the flat to the room label's template and takes it out again. A house label stands on the
// same floor to show that letter labels are rebuilt within the same history step.
TEST_F(LabelCreationTest, FlatInAndOutOfRoomLabelsIsOneStep)
{
    LabelRoom(U("{№ комнаты} ({Название})\r{Площадь}"));
    const qint64 house =
        Add("object_1", Box(20, 0, 26, 5),
            {{"id_", "0700003"}, {"level_", "house"}, {"letter", U("Б")}, {"height", "3"}});
    tools->CreateLabel(*Record("object_1", house), QStringLiteral("object_1"), QString(), QString(),
                       false, true, nullptr, false, false, QString());
    ASSERT_TRUE(History());
    const int steps = History()->Count();
    // The house letter changed since: the letter labels are rebuilt by the same step.
    engine::RecordsetPtr h = Record("object_1", house);
    ASSERT_TRUE(h->Edit());
    // The letter is changed without refreshing the label, which therefore still shows the old one
    // until the command runs.
    h->SetFieldValue(QStringLiteral("letter"), U("В"));
    ASSERT_TRUE(h->Update());

    tools->ChangeRoomLabelTemplates(QStringLiteral("addkv"));
    EXPECT_EQ(History()->Count(), steps + 1);
    // Two labels are on the floor now, so the text row is chosen by its target's id.
    const QString roomLabel = engine::FilterAnd(
        {engine::FieldEquals("field1", "0123456"), engine::FieldEquals("field3", "text")});
    engine::RecordsetPtr row = Rows("object_1", roomLabel);
    row->MoveFirst();
    // The flat goes in directly before the room number, and the rest of the user's template is
    // left as it was.
    EXPECT_EQ(F(*row, "field5"), U("{Квартира}-{№ комнаты} ({Название})"));
    EXPECT_EQ(Texts(Geometry(*row), 1), QStringList{U("3-12 (Кухня)")});
    engine::RecordsetPtr houseRow =
        Rows("object_1", engine::FilterAnd({engine::FieldEquals("field1", "0700003"),
                                            engine::FieldEquals("field3", "text")}));
    houseRow->MoveFirst();
    // The new letter shows that the house label was rebuilt although its template has no flat to
    // change.
    EXPECT_EQ(Texts(Geometry(*houseRow), 1), QStringList{U("В")});

    tools->ChangeRoomLabelTemplates(QStringLiteral("delkv"));
    row = Rows("object_1", roomLabel);
    row->MoveFirst();
    EXPECT_EQ(F(*row, "field5"), U("{№ комнаты} ({Название})"));
    EXPECT_EQ(Texts(Geometry(*row), 1), QStringList{U("12 (Кухня)")});

    // One undo takes the whole "delkv" back.
    ASSERT_TRUE(History()->Undo());
    row = Rows("object_1", roomLabel);
    row->MoveFirst();
    EXPECT_EQ(F(*row, "field5"), U("{Квартира}-{№ комнаты} ({Название})"));
    EXPECT_EQ(Texts(Geometry(*row), 1), QStringList{U("3-12 (Кухня)")});
}

// The counterpart of the previous test: whether a room label is rebuilt depends on whether its
// template actually changes.
TEST_F(LabelCreationTest, ARoomLabelTheFlatChangeDoesNotApplyToIsLeftAlone)
{
    LabelRoom(U("{Квартира}-{№ комнаты} {Литер}\r{Площадь}"));
    engine::RecordsetPtr room = Record("room_1", roomQmId);
    ASSERT_TRUE(room->Edit());
    // Makes the label stale on purpose. If the text still shows the old letter after "addkv", the
    // label was not rebuilt.
    room->SetFieldValue(QStringLiteral("letter"), U("Б"));
    ASSERT_TRUE(room->Update());

    // It holds the flat already: neither its template nor its texts change, stale letter
    // included.
    tools->ChangeRoomLabelTemplates(QStringLiteral("addkv"));
    engine::RecordsetPtr row = TextRow();
    EXPECT_EQ(F(*row, "field5"), U("{Квартира}-{№ комнаты} {Литер}"));
    EXPECT_EQ(Texts(Geometry(*row), 1), QStringList{U("3-12 А")});

    // Taking the flat out does change the template, so this time the texts are rebuilt as well and
    // pick up the new letter.
    tools->ChangeRoomLabelTemplates(QStringLiteral("delkv"));
    row = TextRow();
    EXPECT_EQ(F(*row, "field5"), U("{№ комнаты} {Литер}"));
    EXPECT_EQ(Texts(Geometry(*row), 1), QStringList{U("12 Б")});
}

// The clicked point decides the place and the chosen attribute fills the first line. The house
// also has a name, which must stay out of the label.
TEST_F(LabelCreationTest, MapLabelToolPutsOneAttributeWhereClicked)
{
    const qint64 house = Add("object_1", Box(20, 0, 26, 5),
                             {{"id_", "0700003"},
                              {"level_", "house"},
                              {"letter", U("Б")},
                              {"height", "3"},
                              {"obj_name", U("сарай")}});
    Select("object_1", house);
    // The flags are set from the selected house before the attribute is chosen, in the order the
    // tool is used.
    tools->SetMapLabelFlags(U("Б"), U("сарай"));
    editor->State().MapLabelField = U("Литер");
    tools->CreateMapLabel(engine::GeoPoint(30, 8));
    const engine::RecordsetPtr row = TextRow();
    EXPECT_EQ(F(*row, "field5"), U("{Литер}"));
    EXPECT_EQ(F(*row, "field6"), U("H={Высота}"));
    const engine::GeoCompound label = Geometry(*row);
    EXPECT_EQ(Texts(label, 2), QStringList{QStringLiteral("H=3")});
    // The first line stands on the clicked height, y = 8, and no leader is drawn although the
    // point lies outside the house.
    EXPECT_NEAR(label.Member(1)->Bounds().Bottom, 8, 1e-9);
    EXPECT_EQ(LabelRows(QStringLiteral("line"))->RecordCount(), 0);
}

// A copied record must not share its id with the source, and the amenity row tied to it by objid
// has to be duplicated under the new id.
TEST_F(LabelCreationTest, CopiedRecordsGetNewIdsAndTheirAmenityRow)
{
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
    // The current floor is switched to the new datasets, so that the copying works on the tables
    // ending in 99.
    editor->project_.floor = QStringLiteral("99");
    const qint64 source = Add("object_99", Box(0, 0, 2, 2),
                              {{"id_", "0123999"}, {"level_", "land"}, {"obj_name", U("Сад")}});
    Add("blago_99", engine::GeoPoint(-9999, -9999), {{"id_", "5555555"}, {"objid", "0123999"}});
    engine::RecordsetPtr from = Record("object_99", source);
    // The condition is never true, so the recordset comes back empty and serves just to add a row.
    engine::RecordsetPtr to = Dataset("object_99")->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(to->AddNew(*from->GetGeometry()));
    // The fields are copied between AddNew and Update, while the new row is still open for
    // editing.
    tools->CopyRecordFields(*from, *to, true);
    ASSERT_TRUE(to->Update());
    engine::RecordsetPtr copy = Record("object_99", to->GetID());
    const QString newId = F(*copy, "id_");
    EXPECT_NE(newId, QStringLiteral("0123999"));
    EXPECT_EQ(newId.size(), 7);
    EXPECT_EQ(F(*copy, "obj_name"), U("Сад"));
    // The source has no letter, and the copy reads as the text "NULL" rather than as an empty
    // string.
    EXPECT_EQ(F(*copy, "letter"), QStringLiteral("NULL"));
    engine::RecordsetPtr amenity = Rows("blago_99", engine::FieldEquals("objid", newId));
    ASSERT_EQ(amenity->RecordCount(), 1);
    amenity->MoveFirst();
    EXPECT_NE(F(*amenity, "id_"), QStringLiteral("5555555"));
    // The source keeps its own amenity row, so the row was copied and not moved over to the new
    // id.
    EXPECT_EQ(Rows("blago_99", engine::FieldEquals("objid", "0123999"))->RecordCount(), 1);
}

} // namespace
