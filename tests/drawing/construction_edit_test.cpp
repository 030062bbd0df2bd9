/*
 * Exercises the editing constructions: moving, cloning, turning and splitting objects, editing and
 * typing coordinates, and the picket files. The usual path is that AddObject stores records,
 * editor.Select marks them, an action arms a tool, and map clicks or a direct call on construction
 * deliver the drawn geometry; the result is then read back from the dataset by QmID. dialogAnswer
 * and messageAnswer take the user's place and must be set before the call that opens the dialog.
 * Steps() is noted before an edit to show how many undo steps it made, and refusals and messages
 * gather what the user would have been told.
 */
#include "common/balloon.h"
#include "common/form_dialog.h"
#include "common/program_paths.h"
#include "common/text_file.h"
#include "drawing/build_by_coordinates.h"
#include "drawing/geometry_window.h"
#include "drawing/point_files.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "tests/common/scoped_env.h"
#include "tests/drawing/construction_fixture.h"
#include "tests/support/labelled_object.h"
#include "tests/support/project_files_on_disk.h"
#include "tests/support/refused_writes.h"
#include "tests/support/test_support.h"
#include "project/action_names.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace project::action_names;

namespace drawing::test {
namespace {

using engine::Point;

// Queries the dataset afresh on each call, so it shows what is stored now and not what an earlier
// recordset held. A null result means that no record has this id, which the split tests use to see
// a deletion.
engine::GeometryPtr GeometryOf(kvz::test::ViewEditor& editor, const char* dataset, qint64 id)
{
    auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(engine::QmIdEquals(id));
    return rs && rs->MoveFirst() ? rs->GetGeometry() : nullptr;
}

// An empty string comes back both for an empty field and for a missing record, so this cannot tell
// the two apart; use GeometryOf to ask whether a record exists.
QString FieldOf(kvz::test::ViewEditor& editor, const char* dataset, qint64 id, const char* field)
{
    auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(engine::QmIdEquals(id));
    return rs && rs->MoveFirst() ? rs->GetFieldValueText(QString::fromLatin1(field)) : QString();
}

// The tools receive what was drawn as a line; this is the shortest one, a single part from a to b.
engine::GeoLine Segment(Point a, Point b)
{
    return engine::GeoLine(engine::Points{a, b});
}

// Adds a ready answer for the generic dialog to the construction fixture; the tests that need more
// than field texts set dialogAnswer themselves.
class EditTest : public ConstructionTest {
protected:
    // Answers the program's generic dialog with these field texts and OK.
    void AnswerFormDialog(std::vector<std::pair<QString, QString>> fields, int* calls = nullptr)
    {
        // The lambda runs later, when the dialog opens, so the fields are copied into it. The
        // counter is held by pointer and must outlive the last dialog. A dialog of another class
        // makes the reference cast throw instead of being filled wrongly, and a refused save is
        // answered as a cancel.
        dialogAnswer = [fields, calls](QDialog& d) {
            auto& dialog = dynamic_cast<common::TFormDialog&>(d);
            if (calls)
                ++*calls;
            for (const auto& [name, text] : fields)
                static_cast<QLineEdit*>(dialog.FieldControl(name))->setText(text);
            return dialog.BSaveClick() ? int(common::mrOk) : int(common::mrCancel);
        };
    }
};

TEST_F(EditTest, PreciseMoveMovesByTheFirstSegmentInOneStep)
{
    ASSERT_TRUE(editor.actions->Execute(ACT_TOOL_SELECT));
    // Without a selection the action itself succeeds but arms nothing: the complaint goes to the
    // status bar and the tool mode stays what it was.
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_MOVE));
    EXPECT_EQ(editor.StatusText(project::kStatusProgress),
              QString::fromUtf8("Ошибка: Не выделены объекты"));
    EXPECT_NE(State().ToolMode, project::ToolCode{902});
    EXPECT_FALSE(Action(ACT_GEOBUILD_MOVE)->isChecked());
    EXPECT_TRUE(Action(ACT_TOOL_SELECT)->isChecked()) << "the running tool stays ticked";

    const qint64 wall =
        AddObject(kvz::test::Box(1, 1, 2, 3), QStringLiteral("wall"), QStringLiteral("1000001"));
    const qint64 point = AddObject(engine::GeoPoint(3, 3), QString(), QStringLiteral("1000002"));
    editor.Select(QStringLiteral("object_1"), {wall, point});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_MOVE));
    EXPECT_EQ(State().ToolMode, project::ToolCode{902});
    EXPECT_TRUE(Action(ACT_GEOBUILD_MOVE)->isChecked());
    const int steps = Steps();
    // Two clicks draw the first segment, and that is enough to finish the move; no double click
    // has to end the line.
    Click(2, 2);
    Click(5, 6);
    // The expected shift is computed from the same pixels that were clicked. A map position
    // rounded to a pixel need not come back exactly, so the shift may differ slightly from (3, 4).
    const Point d0 = Map().PixelToMap(At(2, 2));
    const Point d1 = Map().PixelToMap(At(5, 6));
    const auto moved = GeometryOf(editor, "object_1", point);
    EXPECT_NEAR(moved->InnerPoint().X, 3 + d1.X - d0.X, 1e-9);
    EXPECT_NEAR(moved->InnerPoint().Y, 3 + d1.Y - d0.Y, 1e-9);
    EXPECT_EQ(Steps(), steps + 1);
    // Two objects moved, yet the walls are updated once for the whole operation.
    EXPECT_EQ(answeringWalls.updates, 1);
    EXPECT_NE(State().ToolMode, project::ToolCode{902}) << "the selection tool follows";
    Undo();
    // One undo must bring back both objects, the point to X 3 and the wall's left side to 1.
    EXPECT_EQ(GeometryOf(editor, "object_1", point)->InnerPoint().X, 3);
    EXPECT_EQ(GeometryOf(editor, "object_1", wall)->Bounds().Left, 1);
}

TEST_F(EditTest, PreciseMoveWithAltCopiesIntoTheSelectionsOwnDataset)
{
    const qint64 a =
        AddObject(engine::GeoPoint(3, 3), QStringLiteral("abris"), QStringLiteral("1000002"));
    editor.Select(QStringLiteral("object_1"), {a});
    // This hook supplies the keyboard modifiers, so Alt can be held without a real key. When it is
    // null, the modifiers of the click on the map count, which the second half of the test relies
    // on.
    construction->ModifiersAtTrack = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_MOVE));
    construction->PreciseMove(Segment({0, 0}, {2, 1}));
    EXPECT_EQ(Count("object_1"), 2);
    EXPECT_EQ(GeometryOf(editor, "object_1", a)->InnerPoint().X, 3) << "the original stays";
    // The selection passes from the original to the copy, which is how the test learns the new id.
    // The copy stands at X 3 + 2 = 5.
    ASSERT_EQ(Map().Selection().Count(), 1);
    const qint64 copy = Map().Selection().IDs()[0];
    EXPECT_NE(copy, a);
    EXPECT_EQ(GeometryOf(editor, "object_1", copy)->InnerPoint().X, 5);
    EXPECT_EQ(FieldOf(editor, "object_1", copy, "type_"), QStringLiteral("abris"));
    // The type is copied but the id_ is not: the original has 1000002, and two objects must not
    // share one.
    EXPECT_EQ(FieldOf(editor, "object_1", copy, "id_"), QStringLiteral("9000001"));

    // Alt held on the map when the line ends.
    construction->ModifiersAtTrack = nullptr;
    editor.Select(QStringLiteral("object_1"), {a});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_MOVE));
    Click(2, 2);
    Click(4, 2, Qt::AltModifier);
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_EQ(GeometryOf(editor, "object_1", a)->InnerPoint().X, 3);
    construction->ModifiersAtTrack = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };

    // A room copied with Alt stays a room.
    const qint64 room = editor.Add(QStringLiteral("room_1"), kvz::test::Box(0, 0, 4, 4));
    editor.Select(QStringLiteral("room_1"), {room});
    construction->PreciseMove(Segment({0, 0}, {5, 0}));
    // The copy lands in room_1, where the selection came from, and object_1 keeps its three
    // records.
    EXPECT_EQ(Count("room_1"), 2);
    EXPECT_EQ(Count("object_1"), 3);
}

TEST_F(EditTest, CloneMakesCopiesAlongTheDrawnDirection)
{
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AddObject(engine::GeoPoint(1, 1 + i), QString(), QString()));
    construction->CloneObjects(Segment({0, 0}, {10, 0}));
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_CLONE));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Нет выделения."));

    editor.Select(QStringLiteral("object_1"), {ids[0], ids[1], ids[2]});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_CLONE));
    EXPECT_EQ(State().ToolMode, project::ToolCode{908});
    QString offered;
    // B0 is the step between copies and is offered with the length of the drawn line, here 10.00;
    // B1 is the number of copies. Typing 1.5 over the offer shows that the line then gives the
    // direction alone.
    dialogAnswer = [&offered](QDialog& d) {
        auto& dialog = dynamic_cast<common::TFormDialog&>(d);
        offered = dialog.GetFieldText(QStringLiteral("B0"));
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B0")))->setText("1.5");
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B1")))->setText("4");
        return int(common::mrOk);
    };
    const int steps = Steps();
    construction->CloneObjects(Segment({0, 0}, {10, 0}));
    EXPECT_EQ(offered, QStringLiteral("10.00"));
    // Three originals and four copies of each make 3 + 3 * 4 = 15 records.
    EXPECT_EQ(Count("object_1"), 15);
    EXPECT_EQ(Steps(), steps + 1);
    // The originals were stored first and hold QmID 1 to 3, so the filter leaves the 12 copies.
    EXPECT_EQ(Count("object_1", QStringLiteral("QmID>3")), 12);
    std::vector<double> xs;
    for (const Point& p : Points("object_1"))
        xs.push_back(p.X);
    // All originals stand at X 1, so copy k stands at 1 + 1.5 * k, with three objects at each
    // place.
    for (double x : {2.5, 4.0, 5.5, 7.0})
        EXPECT_EQ(std::count(xs.begin(), xs.end(), x), 3) << x;
    EXPECT_EQ(State().CloneCount, 4);
    EXPECT_EQ(State().ToolMode, project::ToolCode{908}) << "the tool stays armed";
    EXPECT_EQ(Map().Selection().Count(), 15) << "originals and copies";
    Undo();
    EXPECT_EQ(Count("object_1"), 3);

    // Zero and unbounded counts come back; a negative step goes the other way.
    editor.Select(QStringLiteral("object_1"), {ids[0]});
    int calls = 0;
    std::vector<const char*> counts = {"0", "1000000", "1"};
    // The dialog opens again after each refused count, and every opening takes the next entry of
    // counts. There are three entries, so a fourth opening would read past the end of the vector;
    // the count of calls is checked below.
    dialogAnswer = [&calls, &counts](QDialog& d) {
        auto& dialog = dynamic_cast<common::TFormDialog&>(d);
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B0")))->setText("-2");
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B1")))
            ->setText(QString::fromLatin1(counts[static_cast<std::size_t>(calls)]));
        ++calls;
        return int(common::mrOk);
    };
    construction->CloneObjects(Segment({0, 0}, {10, 0}));
    EXPECT_EQ(calls, 3);
    // The message for the oversized count names the limit of 10000.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("10000")));
    EXPECT_EQ(Count("object_1"), 4);
    // A step of -2 along a line that runs to the right puts the copy at 1 - 2 = -1.
    EXPECT_EQ(Points("object_1").back().X, -1);

    // Both ends of the line coincide, so there is no direction to copy along.
    construction->CloneObjects(Segment({3, 3}, {3, 3}));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Совпадение опорных точек."));
}

TEST_F(EditTest, ACloneWithARefusedCopyLeavesTheFloorAsItWas)
{
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(
            AddObject(engine::GeoPoint(1, 1 + i), QString(), QString::number(1000001 + i)));
    editor.Select(QStringLiteral("object_1"), {ids[0], ids[1], ids[2]});
    // The second object of the second copy is refused, after four copies were written.
    copyingLabels.refuseCopy = 5;
    dialogAnswer = [](QDialog& d) {
        auto& dialog = dynamic_cast<common::TFormDialog&>(d);
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B0")))->setText("2");
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B1")))->setText("3");
        return int(common::mrOk);
    };
    const int steps = Steps();
    construction->CloneObjects(Segment({0, 0}, {10, 0}));
    // Nine copies were asked for and the fifth failed. The four already written have to disappear
    // again, without leaving an undo step or a changed selection behind.
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Map().Selection().Count(), 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Копии не созданы: ")))
        << messages[0].toStdString();

    // The copy of a precise move says so too.
    copyingLabels.copies = 0;
    // The copy counter starts from zero again, so the second of the three copies is refused, when
    // one has already been written and must be taken back.
    copyingLabels.refuseCopy = 2;
    construction->ModifiersAtTrack = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
    construction->PreciseMove(Segment({0, 0}, {2, 1}));
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(EditTest, LeadersOfSelectedLabelsFollowMovesAndRotations)
{
    annotation::LabelTools labels(editor);
    // One edit to try: run performs it on the current selection, and moved says where the leader's
    // end on the object must land, given its old position and the bounds of the selection before
    // the edit.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<Point(const Point& end, const engine::Rect& extent)> moved;
    };
    // A hook that reports no modifiers keeps the move a move; with Alt it would make copies.
    construction->ModifiersAtTrack = [] { return Qt::KeyboardModifiers(); };
    const Case cases[] = {
        {"precise move",
         [&] {
             construction->PreciseMove(Segment({0, 0}, {2, 1}));
         },
         [](const Point& p, const engine::Rect&) {
             return Point{p.X + 2, p.Y + 1};
         }},
        {"turn to the horizontal",
         [&] {
             // An ASSERT leaves just this lambda and not the test, so after a failure here the
             // checks in the loop still run. The upright segment (0, 0)-(0, 5) becomes horizontal
             // by a turn of -90 degrees.
             ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_ROTATE_TOLINE));
             construction->RotateToHorizontal(Segment({0, 0}, {0, 5}));
         },
         [](const Point& p, const engine::Rect& e) {
             return engine::RotatedPoint(p, e.CenterPoint(), -90);
         }},
        {"turn by three points",
         [&] {
             ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_ROTATE_BY3PT));
             // Centre (1, 1), from (2, 1) on its right to (1, 2) above it: a quarter turn
             // counter-clockwise, +90 degrees.
             for (Point p : {Point{1, 1}, Point{2, 1}, Point{1, 2}})
                 construction->RotateBy3Points(engine::GeoPoint(p));
         },
         [](const Point& p, const engine::Rect&) {
             return engine::RotatedPoint(p, {1, 1}, 90);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The houses stand at X 30, 60 and 90, so the objects of one case stay clear of those of
        // the next.
        const double x = 30.0 * n;
        const kvz::test::LabelledObject h = kvz::test::AddLabelledHouse(
            labels, *editor.Dataset(QStringLiteral("object_1")), kvz::test::Box(x, 0, x + 4, 4),
            QString::number(3100000 + n), {x + 7, 6});
        editor.Select(QStringLiteral("object_1"), {h.object, h.textRow});
        // The turn to the horizontal goes about the centre of everything selected, so the bounds
        // of the object and its text are united here, before run changes them.
        engine::Rect extent = GeometryOf(editor, "object_1", h.object)->Bounds();
        extent.Unite(GeometryOf(editor, "object_1", h.textRow)->Bounds());
        c.run();
        // The leader is checked after a rebuild of the label, which shows that its moved end
        // survives the rebuild.
        labels.RebuildLabel(h.labelId, false);
        const auto leader =
            kvz::test::LeaderOf(*editor.Dataset(QStringLiteral("object_1")), h.labelId);
        ASSERT_TRUE(leader);
        const Point expected = c.moved(h.objectEnd, extent);
        EXPECT_NEAR(leader->second.X, expected.X, 1e-9);
        EXPECT_NEAR(leader->second.Y, expected.Y, 1e-9);
        Rearm();
    }
}

TEST_F(EditTest, ClonedLabelsGetIdsOfTheirOwnAndMeetTheirCopies)
{
    annotation::LabelTools labels(editor);
    engine::Dataset& objects = *editor.Dataset(QStringLiteral("object_1"));
    const kvz::test::LabelledObject h = kvz::test::AddLabelledHouse(
        labels, objects, kvz::test::Box(0, 0, 4, 4), QStringLiteral("3100001"), {7, 6});
    // All three records of the labelled house are selected: the text, the leader and the object
    // itself.
    editor.Select(QStringLiteral("object_1"), {h.textRow, h.lineRow, h.object});
    dialogAnswer = [](QDialog& d) {
        auto& dialog = dynamic_cast<common::TFormDialog&>(d);
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B0")))->setText("10");
        static_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B1")))->setText("2");
        return int(common::mrOk);
    };
    // The segment is 1 long but the typed step is 10, so copy k lies 10 * k to the right. Two
    // copies of three records beside the originals give 3 + 3 * 2 = 9.
    construction->CloneObjects(Segment({0, 0}, {1, 0}));
    ASSERT_EQ(Count("object_1"), 9);
    QStringList seen{h.labelId};
    for (int k = 1; k <= 2; ++k) {
        // The copies of the house carry the ids 9000001 and 9000002. The rows of a label name
        // their object in field1 and their label in field2, so the query finds the text and the
        // leader that belong to copy k.
        SCOPED_TRACE(k);
        const QString copyId = QString::number(9000000 + k);
        engine::RecordsetPtr rows = objects.Query(engine::FilterAnd(
            {engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("label")),
             engine::FieldEquals(QStringLiteral("field1"), copyId)}));
        ASSERT_EQ(rows->RecordCount(), 2) << "text and leader of the copy";
        QStringList ids;
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
            ids << rows->GetFieldValueText(QStringLiteral("field2"));
        // Text and leader of one copy must share a label id, and that id must be new. seen starts
        // with the original's label and grows with each copy, so two copies sharing an id would
        // fail too.
        EXPECT_EQ(ids[0], ids[1]);
        EXPECT_FALSE(seen.contains(ids[0]));
        seen << ids[0];
        labels.RebuildLabel(ids[0], false);
        const auto leader = kvz::test::LeaderOf(objects, ids[0]);
        ASSERT_TRUE(leader);
        // The leader has to end at the copied house, not at the original.
        EXPECT_NEAR(leader->second.X, h.objectEnd.X + 10 * k, 1e-9);
        EXPECT_NEAR(leader->second.Y, h.objectEnd.Y, 1e-9);
    }
    // The original keeps its one label.
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("field1"), QStringLiteral("3100001"))),
        2);
}

TEST_F(EditTest, RotateToHorizontalTurnsAboutTheCentreOfTheBounds)
{
    engine::GeoRect rect(Point{0, 2}, Point{4, 0});
    engine::Style style;
    style.Color = 255;
    rect.SetStyle(style);
    const qint64 id = AddObject(rect, QString(), QString());
    construction->RotateToHorizontal(Segment({0, 0}, {0, 5}));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Нет выделенных объектов."));
    // Objects of x_1 can be selected but not turned, and this has a refusal of its own, different
    // from the one for an empty selection.
    const qint64 ref = editor.Add(QStringLiteral("x_1"), engine::GeoPoint(1, 1));
    editor.Select(QStringLiteral("x_1"), {ref});
    construction->RotateToHorizontal(Segment({0, 0}, {0, 5}));
    EXPECT_EQ(editor.refusals.last(),
              QString::fromUtf8("К этим выделенным объектам функция неприменима."));

    editor.Select(QStringLiteral("object_1"), {id});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_ROTATE_TOLINE));
    EXPECT_EQ(State().ToolMode, project::ToolCode{914});
    const int steps = Steps();
    // The angle is 0 here, so neither a write nor an empty undo step may result.
    construction->RotateToHorizontal(Segment({0, 0}, {5, 0}));
    EXPECT_EQ(Steps(), steps) << "a horizontal line changes nothing";
    construction->RotateToHorizontal(Segment({0, 0}, {0, 5}));
    const auto g = GeometryOf(editor, "object_1", id);
    ASSERT_EQ(g->GeometryType(), engine::kGeoRegion) << "the rectangle is stored as a region";
    // Turning replaces the rectangle by a region, and the style has to be carried over to the new
    // geometry.
    EXPECT_EQ(g->GetStyle()->Color, 255u);
    // The rectangle spans X 0 to 4 and Y 0 to 2 with its centre at (2, 1). A quarter turn swaps
    // the half sizes 2 and 1, which gives X 1 to 3 and Y -1 to 3.
    const engine::Rect b = g->Bounds();
    EXPECT_NEAR(b.Left, 1, 1e-9);
    EXPECT_NEAR(b.Right, 3, 1e-9);
    EXPECT_NEAR(b.Bottom, -1, 1e-9);
    EXPECT_NEAR(b.Top, 3, 1e-9);
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(EditTest, RotateByThreePoints)
{
    const qint64 id = AddObject(engine::GeoPoint(2, 0), QStringLiteral("wall"), QString());
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_ROTATE_BY3PT));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Нет выделения."));
    editor.Select(QStringLiteral("object_1"), {id});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_ROTATE_BY3PT));
    ASSERT_EQ(State().ToolMode, project::ToolCode{918});
    // The prompt names the order in which the points are taken: centre, from, to.
    EXPECT_EQ(common::BalloonControl().Text.join(QString()),
              QString::fromUtf8("Укажите точки: центр поворота, откуда и куда."));
    // The same ray: refused, and the next click is a new centre.
    for (Point p : {Point{0, 0}, Point{1, 1}, Point{3, 3}})
        construction->RotateBy3Points(engine::GeoPoint(p));
    // Seen from (0, 0), the points (1, 1) and (3, 3) both lie at 45 degrees, so the angle between
    // them is 0.
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Угол = 0."));
    // The refusal also has to forget the picked centre; otherwise the next point would be taken
    // for the start of the turn.
    EXPECT_TRUE(project::IsUnset(State().PickedPoint1));
    construction->RotateBy3Points(engine::GeoPoint(0, 0));
    construction->RotateBy3Points(engine::GeoPoint(1, 0));
    bool red = false;
    // After the second point the tracking layer must hold a red mark. Its items are counted from
    // 1.
    for (int i = 1; i <= Tracking().Count(); ++i) {
        const auto s = Tracking().ItemStyle(i);
        red = red || (s->SymbolCode == 100001 && s->Color == 255);
    }
    EXPECT_TRUE(red);
    // From (1, 0) to (0, 1) about the origin is +90 degrees and takes the object from (2, 0) to
    // (0, 2).
    construction->RotateBy3Points(engine::GeoPoint(0, 1));
    const auto g = GeometryOf(editor, "object_1", id);
    EXPECT_NEAR(g->InnerPoint().X, 0, 1e-9);
    EXPECT_NEAR(g->InnerPoint().Y, 2, 1e-9);
    EXPECT_EQ(answeringWalls.updates, 1);
}

TEST_F(EditTest, SplitLineAtNodeWritesEveryPartAsItsOwnRecord)
{
    // Two parts with a gap between them, so that a split inside the second one also shows what
    // becomes of the untouched first.
    engine::GeoLine line(engine::Points{{0, 0}, {1, 0}, {2, 0}});
    line.AddPart(engine::Points{{10, 0}, {11, 0}, {12, 0}, {13, 0}});
    const qint64 id = AddObject(line, QStringLiteral("line"), QStringLiteral("1234567"));
    const qint64 region = AddObject(kvz::test::Box(0, 0, 1, 1), QString(), QString());
    // Two selected objects are refused with the same text as none, although one of them is a line.
    editor.Select(QStringLiteral("object_1"), {id, region});
    ASSERT_TRUE(editor.actions->Execute(ACT_ANALYSE_SPLIT_LINE));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Нет выделения."));
    editor.Select(QStringLiteral("object_1"), {region});
    ASSERT_TRUE(editor.actions->Execute(ACT_ANALYSE_SPLIT_LINE));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Сначала преобразуйте объект в линейный."));

    editor.Select(QStringLiteral("object_1"), {id});
    ASSERT_TRUE(editor.actions->Execute(ACT_ANALYSE_SPLIT_LINE));
    EXPECT_EQ(State().ToolMode, project::ToolCode{917});
    // (10, 0) is the first node of the second part. Splitting there would cut nothing off, so it
    // is refused and no record changes.
    construction->SplitLineAtNode(engine::GeoPoint(10, 0));
    EXPECT_EQ(editor.refusals.last(),
              QString::fromUtf8("Точка раздела совпадает с первой точкой."));
    EXPECT_EQ(Count("object_1"), 2);

    editor.Select(QStringLiteral("object_1"), {id});
    ASSERT_TRUE(editor.actions->Execute(ACT_ANALYSE_SPLIT_LINE));
    // The point need not hit the node exactly: 12.0004 is taken as the node at 12. The pieces are
    // the first part whole, (10, 0) to (12, 0), and (12, 0) to (13, 0); both cut pieces keep the
    // node itself.
    construction->SplitLineAtNode(engine::GeoPoint(12.0004, 0));
    EXPECT_EQ(Count("object_1"), 4) << "three pieces and the region";
    // The whole line is deleted and the pieces are new records that take over its type_.
    EXPECT_FALSE(GeometryOf(editor, "object_1", id));
    EXPECT_EQ(Count("object_1", QStringLiteral("type_='line'")), 3);
    // Only the last piece stays selected, the one behind the split point.
    ASSERT_EQ(Map().Selection().Count(), 1);
    const qint64 last = Map().Selection().IDs()[0];
    const auto g = GeometryOf(editor, "object_1", last);
    ASSERT_EQ(g->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(static_cast<const engine::GeoLine&>(*g).GetPart(1),
              (engine::Points{{12, 0}, {13, 0}}));
    Undo();
    Undo();
    // After two undos the line is back under its old QmID and the pieces are gone.
    EXPECT_TRUE(GeometryOf(editor, "object_1", id));
    EXPECT_EQ(Count("object_1"), 2);
}

TEST_F(EditTest, ALineThatCannotBeDeletedIsNotSplit)
{
    const qint64 id = AddObject(engine::GeoLine(engine::Points{{0, 0}, {1, 0}, {2, 0}}),
                                QStringLiteral("line"), QStringLiteral("1234567"));
    // Makes the dataset refuse to delete this one record, so the split fails while replacing the
    // line.
    ASSERT_TRUE(kvz::test::RefuseWrites(*editor.Dataset(QStringLiteral("object_1")),
                                        kvz::test::Write::Delete, id));
    editor.Select(QStringLiteral("object_1"), {id});
    ASSERT_TRUE(editor.actions->Execute(ACT_ANALYSE_SPLIT_LINE));
    construction->SplitLineAtNode(engine::GeoPoint(1, 0));
    EXPECT_EQ(Count("object_1"), 1) << "no pieces beside the whole line";
    EXPECT_TRUE(GeometryOf(editor, "object_1", id));
    // A map without a history passes. If there is one, it must hold no step and offer no redo,
    // since a redo would bring back the pieces of the failed split.
    engine::EditHistory* history = Map().EditHistory();
    EXPECT_TRUE(!history || (history->Count() == 0 && !history->CanRedo()));
}

TEST(GeometryWindow, ShowsRowsMeasuresAndDirection)
{
    struct Case {
        const char* name;
        engine::Points ring;
        const char* direction;
    };
    // The same square of side 2, once in each direction. The area is shown as 4 for both, so it
    // must not take a sign from the order of the nodes.
    const Case cases[] = {
        {"counter-clockwise", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, "Против часовой"},
        {"clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, "По часовой"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormGeometryInfo w(nullptr, 100);
        w.LoadGeometry(engine::GeoRegion(c.ring), true);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("[Полигон]"));
        EXPECT_EQ(w.ListXY->rowCount(), 4);
        const QString memo = w.MemoStat->toPlainText();
        EXPECT_TRUE(memo.contains(QString::fromUtf8("Направление обхода: ") +
                                  QString::fromUtf8(c.direction)));
        EXPECT_TRUE(memo.contains(QString::fromUtf8("Площадь: 4.0000 (кв.м)")));
        EXPECT_TRUE(memo.contains(QString::fromUtf8("Минимум:  0.0000, 0.0000")));
    }
    engine::GeoLine line(engine::Points{{12.5, 1}, {12.123456, 2}});
    line.AddPart(engine::Points{{0, 0}, {1, 1}});
    TFormGeometryInfo w(nullptr, 100);
    w.LoadGeometry(line, true);
    // The first column reads part-node, counted from 1, so the third row is the first node of the
    // second part.
    EXPECT_EQ(w.ListXY->item(0, 0)->text(), QStringLiteral("1-1"));
    EXPECT_EQ(w.ListXY->item(2, 0)->text(), QStringLiteral("2-1"));
    // Numbers show at least two decimals and at most five: 12.5 is padded to 12.50 and 12.123456
    // is rounded to 12.12346.
    EXPECT_EQ(w.ListXY->item(0, 1)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w.ListXY->item(1, 1)->text(), QStringLiteral("12.12346"));
    EXPECT_FALSE(w.MemoStat->toPlainText().contains(QString::fromUtf8("Площадь")));
    EXPECT_EQ(w.CoordinatesText(false).split(QStringLiteral("\r\n")).first(),
              QStringLiteral("12.50; 1.00"));
    // The text for import must be readable by ParseNxyLines. A line break at its end would give a
    // fifth, empty line when it is split.
    const QString forImport = w.CoordinatesText(true);
    EXPECT_FALSE(forImport.endsWith(QStringLiteral("\r\n")));
    const NxyReadResult back = ParseNxyLines(forImport.split(QStringLiteral("\r\n")), 2);
    ASSERT_EQ(back.points.size(), 4u);
    EXPECT_EQ(back.points[1].name, QStringLiteral("2"));
    // The coordinate comes back as it was shown, with five decimals, and not as the 12.123456 it
    // started from.
    EXPECT_DOUBLE_EQ(back.points[1].x, 12.12346);
}

TEST(GeometryWindow, AppliesTheGridAndStoresCurvesAsTheirApproximation)
{
    // The second argument sets how many points stand in for a curve: 36 gives 36 rows.
    TFormGeometryInfo circle(nullptr, 36);
    circle.LoadGeometry(engine::GeoCircle({0, 0}, 1), true);
    EXPECT_FALSE(circle.LabelCircleRound->isHidden());
    EXPECT_EQ(circle.ListXY->rowCount(), 36);
    circle.BOkClick();
    // OK without a single change still replaces the circle by a region of those points.
    ASSERT_EQ(circle.result(), QDialog::Accepted);
    EXPECT_EQ(circle.Geometry()->GeometryType(), engine::kGeoRegion);

    TFormGeometryInfo rect(nullptr, 36);
    rect.LoadGeometry(engine::GeoRect(Point{0, 2}, Point{3, 0}), true);
    EXPECT_TRUE(rect.LabelCircleRound->isHidden());
    // A cell that is not a number keeps the window from being accepted. The same window then takes
    // the corrected value, so a refusal must leave it usable.
    rect.ListXY->item(0, 1)->setText(QStringLiteral("x"));
    rect.BOkClick();
    EXPECT_NE(rect.result(), QDialog::Accepted);
    EXPECT_EQ(common::BalloonControl().Text.join(QString()),
              QString::fromUtf8("Значение должно быть вещественным числом."));
    rect.ListXY->item(0, 1)->setText(QStringLiteral("-1"));
    rect.BOkClick();
    ASSERT_EQ(rect.result(), QDialog::Accepted);
    EXPECT_EQ(rect.Geometry()->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(rect.Geometry()->Bounds().Left, -1);

    // Parallel lines keep what was typed (they used to be rewritten unchanged).
    engine::GeoParallelLines parallel;
    parallel.AddPart(engine::Points{{0, 0}, {5, 0}});
    TFormGeometryInfo p(nullptr, 36);
    p.LoadGeometry(parallel, true);
    // Column 1 is X, so this moves the second node from 5 to 7, seen as the right side of the
    // bounds.
    p.ListXY->item(1, 1)->setText(QStringLiteral("7"));
    p.BOkClick();
    EXPECT_EQ(p.Geometry()->Bounds().Right, 7);

    // Group members: the edits of the member left are kept; the same member reloads.
    engine::GeoCompound group;
    group.AddGeometry(engine::GeoPoint(1, 1));
    engine::GeoText text;
    text.AddPart({QStringLiteral("old"), 2, 2, 0});
    group.AddGeometry(text);
    TFormGeometryInfo g(nullptr, 36);
    // The first member of the group, the point, is shown first.
    g.LoadGeometry(group, true);
    EXPECT_EQ(g.windowTitle(), QString::fromUtf8("[Сгруппированный]-[Точка]"));
    g.ListXY->item(0, 1)->setText(QStringLiteral("9"));
    // Switching members has to store the 9 typed for the point before the text is loaded. The list
    // counts members from 0 and GetGeometry below from 1, so index 1 here is member 2 there.
    g.ListBoxObjectsClick(1);
    EXPECT_EQ(g.windowTitle(), QString::fromUtf8("[Сгруппированный]-[Текст]"));
    // For a text member the memo holds the text itself. The line breaks around it are dropped when
    // it is stored.
    g.MemoStat->setPlainText(QStringLiteral("\r\nnew\r\n"));
    g.BOkClick();
    const auto& stored = static_cast<const engine::GeoCompound&>(*g.Geometry());
    EXPECT_EQ(stored.GetGeometry(1)->InnerPoint().X, 9);
    EXPECT_EQ(static_cast<const engine::GeoText&>(*stored.GetGeometry(2)).GetPart(1)->Text,
              QStringLiteral("new"));
}

TEST_F(EditTest, GeometryWindowWritesTheRecordInOneStep)
{
    const qint64 label = AddObject(engine::GeoPoint(1, 1), QStringLiteral("label"), QString());
    editor.Select(QStringLiteral("object_1"), {label});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEO_EDIT));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Функция для метки не применима."));

    const qint64 id = AddObject(kvz::test::Box(1, 1, 5, 4), QStringLiteral("wall"), QString());
    editor.Select(QStringLiteral("object_1"), {id});
    // Takes the place of the running dialog: it edits X of the first node, presses OK and hands
    // the result back. It is set after the label was refused, since that refusal comes before a
    // dialog opens.
    dialogAnswer = [](QDialog& d) {
        auto& w = dynamic_cast<TFormGeometryInfo&>(d);
        w.show();
        w.grab().save(kvz::test::outputPath(QStringLiteral("geometry_window.png")));
        w.ListXY->item(0, 1)->setText(QStringLiteral("0.5"));
        w.BOkClick();
        return w.result();
    };
    const int steps = Steps();
    ASSERT_TRUE(editor.actions->Execute(ACT_GEO_EDIT));
    // The box began at X 1, and its left side must now reach 0.5.
    EXPECT_EQ(GeometryOf(editor, "object_1", id)->Bounds().Left, 0.5);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(answeringWalls.updates, 1);
    Undo();
    EXPECT_EQ(GeometryOf(editor, "object_1", id)->Bounds().Left, 1);
}

TEST_F(EditTest, BuildByCoordinates)
{
    // One use of the form. In these cases action 0 builds points, 1 a line and 2 a polygon;
    // coordType 1 takes the first number as Y. records is the number of new records, with 0
    // meaning a refusal and its warning, and type is the geometry type of the last one.
    struct Case {
        int action;
        int coordType;
        std::vector<std::pair<const char*, const char*>> rows;
        int records;
        int type;
        const char* warning;
    };
    // The order matters for the checks after the loop: the five points take QmID 1 to 5, so the
    // geodetic point is 6. All cases together write 5 + 1 + 1 + 1 = 8 records.
    const Case cases[] = {
        {0, 0, {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}}, 5, 1, ""},
        {0, 1, {{"100", "200"}}, 1, 1, ""},
        {1, 0, {{"12,5", "1"}, {"3", "4"}}, 1, 3, ""},
        {1, 0, {{"1", "1"}}, 0, 0, "Для построения линии необходимо не менее двух точек."},
        {2, 0, {{"0", "0"}, {"4", "0"}, {"0", "3"}}, 1, 5, ""},
        {2,
         0,
         {{"0", "0"}, {"4", "0"}},
         0,
         0,
         "Для построения многоугольника необходимо не менее трех точек."},
        {0, 0, {{"1", "x"}}, 0, 0, "Значение должно быть вещественным числом."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        const int before = Count("object_1");
        const int steps = Steps();
        dialogAnswer = [&c](QDialog& d) {
            auto& form = dynamic_cast<TFormGeoBuildManual&>(d);
            form.ComboBoxAction->setCurrentIndex(c.action);
            form.ComboBoxCoordType->setCurrentIndex(c.coordType);
            // The form is kept between uses and still holds the rows of the case before. Clearing
            // it leaves one empty row, so a row is added from the second entry on.
            form.BDelAllClick();
            for (std::size_t i = 0; i < c.rows.size(); ++i) {
                if (i > 0)
                    form.BAddClick();
                form.SetCell(static_cast<int>(i), 0, QString::fromUtf8(c.rows[i].first));
                form.SetCell(static_cast<int>(i), 1, QString::fromUtf8(c.rows[i].second));
            }
            // The kept form may still carry Accepted from an earlier case, which would hide a
            // refusal.
            form.setResult(0);
            form.BOkClick();
            return form.result() == QDialog::Accepted ? int(QDialog::Accepted)
                                                      : int(QDialog::Rejected);
        };
        ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_MANUAL));
        EXPECT_EQ(Count("object_1") - before, c.records);
        if (c.records > 0) {
            EXPECT_EQ(Steps(), steps + 1);
            auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
            // The newest record is the last one. It stands for all records of a case, since the
            // five points share one type.
            rs->MoveLast();
            EXPECT_EQ(rs->GetGeometry()->GeometryType(), c.type);
            EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("id_")).size(), 7);
        } else {
            EXPECT_EQ(common::BalloonControl().Text.join(QString()), QString::fromUtf8(c.warning));
        }
    }
    // The geodetic row (100, 200) is the point (200, 100); the comma became a point.
    EXPECT_TRUE(Count("object_1", QStringLiteral("QmID=6")) == 1);
    {
        const auto g = GeometryOf(editor, "object_1", 6);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->InnerPoint().X, 200);
        EXPECT_EQ(g->InnerPoint().Y, 100);
        // The form still shows the row of the last, refused case.
        EXPECT_EQ(construction->ManualForm()->Cell(0, 0), QStringLiteral("1"));
    }
    Undo();
    // The last successful build was the polygon, a single record, so 8 becomes 7.
    EXPECT_EQ(Count("object_1"), 7) << "the last build went back whole";

    // The rows stay for the next use; a KOR file fills them.
    QTemporaryDir dir;
    const QString kor = QDir(dir.path()).filePath(QStringLiteral("a.kor"));
    QFile f(kor);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // After a heading and the number of points, the file gives X and Y on lines of their own:
    // (10.5, 20.5), then (11, 21).
    f.write("head\r\n2\r\n10.5\r\n20.5\r\n11\r\n21\r\n");
    f.close();
    TFormGeoBuildManual* form = construction->ManualForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->ListPolygonXY->rowCount(), 1);
    ASSERT_TRUE(form->ImportFile(kor, 3));
    // The import replaces the one row that was there instead of adding to it.
    ASSERT_EQ(form->ListPolygonXY->rowCount(), 2);
    EXPECT_EQ(form->Cell(1, 0), QStringLiteral("11"));
    EXPECT_EQ(form->Cell(1, 1), QStringLiteral("21"));
    EXPECT_FALSE(form->ImportFile(QDir(dir.path()).filePath(QStringLiteral("none")), 1));
    EXPECT_TRUE(messages.last().startsWith(QString::fromUtf8("Ошибка открытия файла \"")));
    EXPECT_EQ(form->ListPolygonXY->rowCount(), 2) << "the rows stay";
}

// Gives each picket test a directory of its own, which QTemporaryDir removes together with the
// fixture.
class PicketTest : public EditTest {
protected:
    // Writes the bytes exactly as given, so a test controls line ends and encoding, and returns
    // the full path. The file is closed when f goes out of scope, so the content is on disk before
    // the path is used.
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(PicketTest, ImportWritesPicketsAndNamesInOneStepAndReportsBadLines)
{
    // Five lines: a name with blanks around it, a point without a name, one line that cannot be
    // read, an empty one, and a Cyrillic name in code page 1251.
    const QString path = Write("p.txt", " P17 , 1000.5 ,  2000.25\r\n,10,20\r\nbad line\r\n\r\n" +
                                            common::ToCp1251(QString::fromUtf8("Пт,1,2")) + "\r\n");
    // Takes the place of the file dialog: it sets the path and the filter and returns true for a
    // confirmed choice. An import must ask with save set to false.
    construction->FileChooser = [path](bool save, QString& p, int& filter) {
        EXPECT_FALSE(save);
        p = path;
        filter = kFilterNameXY;
        return true;
    };
    const int steps = Steps();
    // Answers the question that comes at the end of the import.
    messageAnswer = common::mrNo;
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_POINT_FROM_FILE_NXY));
    // Three lines hold coordinates and two of them a name, hence three pickets but two name texts.
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_EQ(Count("cosmetic_1"), 2);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_GE(messages.size(), 2);
    // The 3 is the number of the unreadable line, not a count. The empty fourth line is not
    // reported.
    EXPECT_EQ(messages[messages.size() - 2],
              QString::fromUtf8("Пропущены строки без координат: 3."));
    EXPECT_TRUE(messages.last().startsWith(QString::fromUtf8("Если вы не увидели объектов")));
    EXPECT_EQ(Map().Selection().Count(), 3) << "the pickets end selected";

    auto rs =
        editor.Dataset(QStringLiteral("object_1"))->Query(engine::FieldEquals("topid", "P17"));
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->GetGeometry()->InnerPoint().X, 1000.5);
    // A picket and its name are linked by the id: the text in cosmetic_1 keeps the picket's id_ in
    // its type_.
    const QString id = rs->GetFieldValueText(QStringLiteral("id_"));
    auto names =
        editor.Dataset(QStringLiteral("cosmetic_1"))->Query(engine::FieldEquals("type_", id));
    ASSERT_EQ(names->RecordCount(), 1);
    names->MoveFirst();
    const auto text = names->GetGeometry();
    const auto& t = static_cast<const engine::GeoText&>(*text);
    EXPECT_EQ(t.GetPart(1)->Text, QStringLiteral("P17"));
    EXPECT_EQ(t.GetTextStyle().Align, 2);
    EXPECT_TRUE(t.GetTextStyle().FixedSize);
    // Found only when the file was decoded as code page 1251.
    EXPECT_EQ(Count("object_1", engine::FieldEquals("topid", QString::fromUtf8("Пт"))), 1);

    // One undo takes the pickets and their names.
    Undo();
    EXPECT_EQ(Count("object_1"), 0);
    EXPECT_EQ(Count("cosmetic_1"), 0);

    const QString missing = QDir(dir.path()).filePath(QStringLiteral("none.txt"));
    // A file that cannot be opened is reported and adds nothing.
    EXPECT_FALSE(construction->ImportPicketFile(missing, kFilterXY));
    EXPECT_EQ(messages.last(), OpenFailureText(missing));
    EXPECT_EQ(Count("object_1"), 0);
}

TEST_F(PicketTest, ExportGivesTheNamedPicketsBack)
{
    // The second point has no name and will be missing from the export, even from the one without
    // names.
    const QString in = Write("in.txt", "P1,1000,2000.25\r\n,5,6\r\nP2,1.23456,7\r\n");
    ASSERT_TRUE(construction->ImportPicketFile(in, kFilterNameXY));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(construction->ExportPicketFile(out, kFilterNameXY));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Coordinates are written with at least one decimal and at most four: 1000 becomes 1000.0 and
    // 1.23456 becomes 1.2346.
    EXPECT_EQ(f.readAll(), QByteArray("P1,1000.0,2000.25\r\nP2,1.2346,7.0\r\n"));
    // The same file is exported again with the other filter; its old content has to be replaced.
    ASSERT_TRUE(construction->ExportPicketFile(out, kFilterXY));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1000.0,2000.25\r\n1.2346,7.0\r\n"));

    Undo();
    // The undo took the named pickets away and this import brings one without a name, so the
    // export finds nothing to write and fails.
    ASSERT_TRUE(construction->ImportPicketFile(Write("u.txt", "1,2\r\n"), kFilterXY));
    EXPECT_FALSE(construction->ExportPicketFile(out, kFilterXY));
    EXPECT_EQ(messages.last(), QString::fromUtf8("Пикеты не найдены."));
}

// The file the user names never takes a project's: its datasource, its .dat (also one not
// written yet) or a working copy in the cache.
TEST_F(PicketTest, ThePicketFileIsNeverWrittenOverAProjectFile)
{
    // The program folder is set to the temporary directory before CacheDir is called below.
    const kvz::test::ScopedEnv programDir(common::kProgramDirVariable,
                                          QFile::encodeName(dir.path()));
    // There must be a named picket to export; otherwise the export would fail for want of pickets
    // and prove nothing about the files.
    ASSERT_TRUE(construction->ImportPicketFile(Write("in.txt", "P1,3,4\r\n"), kFilterNameXY));
    editor.State().ProjectFileName = QDir(dir.path()).filePath(QStringLiteral("proj/dom.sdb"));
    for (const kvz::test::ProjectFileKind& kind : kvz::test::MakeProjectFiles(
             QDir(dir.path()).filePath(QStringLiteral("proj")), common::CacheDir())) {
        // Paths with their contents, taken before each attempt. Comparing the whole map finds a
        // changed file as well as a new one, which matters for the .dat that does not exist yet.
        const std::map<QString, QByteArray> before = kvz::test::FilesUnder(dir.path());
        // Cleared for each kind, so exactly one message has to come from this attempt.
        messages.clear();
        EXPECT_FALSE(construction->ExportPicketFile(kind.file, kFilterNameXY)) << kind.what;
        ASSERT_EQ(messages.size(), 1) << kind.what;
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Экспорт в файл \"") +
                                           QDir::toNativeSeparators(kind.file) +
                                           QString::fromUtf8("\" невозможен: ")))
            << messages[0].toStdString();
        EXPECT_TRUE(kvz::test::FilesUnder(dir.path()) == before) << kind.what;
    }
}

TEST_F(PicketTest, RenameReplacesTheNameText)
{
    ASSERT_TRUE(construction->ImportPicketFile(Write("in.txt", "P1,3,4\r\n"), kFilterNameXY));
    auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
    rs->MoveFirst();
    const qint64 picket = rs->GetID();
    const QString id = rs->GetFieldValueText(QStringLiteral("id_"));
    editor.Select(QStringLiteral("object_1"), {picket});
    // The new name goes into B0. The answer stays in place for the second rename below.
    AnswerFormDialog({{QStringLiteral("B0"), QStringLiteral("P18")}});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_POINT_RENAME));
    EXPECT_EQ(FieldOf(editor, "object_1", picket, "topid"), QStringLiteral("P18"));
    auto names =
        editor.Dataset(QStringLiteral("cosmetic_1"))->Query(engine::FieldEquals("type_", id));
    // One text must remain: the old name is replaced and not joined by a second.
    ASSERT_EQ(names->RecordCount(), 1);
    names->MoveFirst();
    EXPECT_EQ(static_cast<const engine::GeoText&>(*names->GetGeometry()).GetPart(1)->Text,
              QStringLiteral("P18"));

    const qint64 plain = AddObject(engine::GeoPoint(1, 1), QString(), QString());
    editor.Select(QStringLiteral("object_1"), {plain});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_POINT_RENAME));
    // This point was stored without an id_. Renaming has to give it one, since the name text finds
    // its picket by that id.
    EXPECT_EQ(FieldOf(editor, "object_1", plain, "id_").size(), 7);

    editor.Select(QStringLiteral("object_1"), {plain, picket});
    ASSERT_TRUE(editor.actions->Execute(ACT_GEOBUILD_POINT_RENAME));
    // Two selected pickets are refused.
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Функция применима для 1 точки."));
}

} // namespace
} // namespace drawing::test

namespace drawing::test {
namespace {

TEST(GeometryWindow, TheKeypadDecimalKeyTypesThePoint)
{
    TFormGeometryInfo w(nullptr, 36);
    w.LoadGeometry(engine::GeoText(), true);
    // The edit is a child of the window, so its keys pass under the window's handling. Being
    // declared after w, it is destroyed first and leaves the parent before the parent deletes its
    // children.
    QLineEdit edit(&w);
    w.show();
    edit.setFocus();
    // Some keyboard layouts send a comma from the decimal key of the keypad. It must arrive as a
    // point, while the comma of the main keys, sent next, stays a comma; the edit therefore ends
    // with both.
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    QApplication::sendEvent(&edit, &comma);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    QApplication::sendEvent(&edit, &plain);
    EXPECT_EQ(edit.text(), QStringLiteral(".,"));
}

} // namespace
} // namespace drawing::test
