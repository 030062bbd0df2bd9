/*
 * Checks the command that shows an object's sizes in a dialog and rebuilds the object from the
 * answer. The pure helpers come first. In the other tests a handler queued with OnDialog answers
 * the dialog, so it has to be queued before the command runs. Rectangles and parallelograms are
 * resized in their own record, while walls and openings are built as new records and the old ones
 * deleted. That second path borrows settings from the shared state, so the tests look at the
 * settings and the undo history as well as at the geometry.
 */
#include "tests/walls/wall_edit_fixture.h"
#include "walls/opening_symbols.h"
#include "walls/opening_tools.h"
#include "walls/wall_size_dialogs.h"

#include "engine/edit_history.h"
#include "tests/support/refused_writes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace walls;
using engine::Point;
using engine::Points;

namespace {

// A wall of 5 m by 20 cm with its lower side on y = 0; the doors below span the same 0 to 0.2.
const Points kWall{{0, 0}, {5, 0}, {5, 0.2}, {0, 0.2}, {0, 0}};

// Finds a dialog field by its key, B0 or B1 in these tests. The cast gives null for a control of
// another class and the callers dereference the result at once, so name has to be the key of a
// text field.
QLineEdit* Edit(common::TFormDialog& d, const char* name)
{
    return qobject_cast<QLineEdit*>(d.FieldControl(QString::fromLatin1(name)));
}

// Fills the fields in order and presses "Ок".
std::function<void(common::TFormDialog&)> Answer(std::vector<QString> values)
{
    // The values are copied into the handler because it runs later, when the dialog is open and
    // the caller's argument is gone. There may be two at most, the size of names; with one value
    // B1 is not touched.
    return [values](common::TFormDialog& d) {
        const char* names[] = {"B0", "B1"};
        for (std::size_t i = 0; i < values.size(); ++i)
            Edit(d, names[i])->setText(values[i]);
        d.SaveButton()->click();
    };
}

TEST(WallSizeDialogs, CornerOrderAndPureRebuilds)
{
    // Stored clockwise from the upper left: walked counter-clockwise from the lower left.
    const auto c = CounterClockwiseCorners(Points{{0, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 1}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Corners, (Points{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    // Index holds the 1-based place of a corner in the stored ring: (0, 0) was the fourth point
    // there and (2, 0) the third.
    EXPECT_EQ(c->Index[0], 4);
    EXPECT_EQ(c->Index[1], 3);
    // Without its closing point this ring has two corners, which enclose nothing.
    EXPECT_FALSE(CounterClockwiseCorners(Points{{0, 0}, {1, 0}, {0, 0}}));

    // A slanted parallelogram keeps C1 and its side directions.
    const Points slanted{{0, 0}, {2, 0}, {3, 1}, {1, 1}};
    // The sides are 2 and sqrt(2) long and both are doubled. C2 goes to (4, 0), C4 keeps its 45
    // degree direction and goes to (2, 2), and C3 follows as C2 + C4 - C1 = (6, 2).
    const Points resized = ResizedParallelogram(slanted, 4, std::sqrt(2.0) * 2);
    EXPECT_NEAR(resized.Item(2).X, 4, 1e-12);
    EXPECT_NEAR(resized.Item(4).X, 2, 1e-12);
    EXPECT_NEAR(resized.Item(4).Y, 2, 1e-12);
    EXPECT_NEAR(resized.Item(3).X, 6, 1e-12);
    EXPECT_NEAR(resized.Item(3).Y, 2, 1e-12);

    // A door footprint A1..A4 with A1-A2 its width: the anchor is the middle of A1-A4, moved
    // beyond A1 for a negative width.
    const Points door{{1, 0}, {1.85, 0}, {1.85, 0.2}, {1, 0.2}};
    // Widths are in centimetres, coordinates in metres. For 90 the anchor is halfway between (1,
    // 0) and (1, 0.2); for -90 it lies 0.9 m further left, at 1 - 0.9 = 0.1.
    EXPECT_EQ(*OpeningRebuildAnchor(door, 90), (Point{1, 0.1}));
    const Point back = *OpeningRebuildAnchor(door, -90);
    EXPECT_NEAR(back.X, 0.1, 1e-12);
    EXPECT_NEAR(back.Y, 0.1, 1e-12);

    const Points c4{{0, 0}, {5, 0}, {5, 0.2}, {0, 0.2}};
    EXPECT_EQ(*WallRebuildAxis(c4, 3), (Points{{0, 0}, {3, 0}}));
    // A negative length builds the wall on the other side of C1. The axis still runs from left to
    // right, so it ends at C1, where a positive one starts.
    EXPECT_EQ(*WallRebuildAxis(c4, -2), (Points{{-2, 0}, {0, 0}}));
}

class SizeDialogs : public test::WallEditFixture {};

TEST_F(SizeDialogs, RectangleSizesAndTheUnchangedAnswer)
{
    // The corners are upper left and lower right with y pointing up: 3 - 1 = 2 wide and 3 - 2 = 1
    // high.
    const qint64 rect = Add(engine::GeoRect({1, 3}, {3, 2}), {{"type_", ""}});
    Select({rect});
    OnDialog([](common::TFormDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Размер прямоугольника"));
        EXPECT_EQ(Edit(d, "B0")->text(), QStringLiteral("2"));
        EXPECT_EQ(Edit(d, "B1")->text(), QStringLiteral("1"));
        EXPECT_EQ(d.FieldLabel(QStringLiteral("B0"))->text(), QString::fromUtf8("Ширина, м"));
        // Saves without touching the fields, so the command gets back the very sizes it showed.
        d.SaveButton()->click();
    });
    edit->ACT_GEOBUILD_WHExecute();
    // A map that has no edit history at all passes too, so the pointer is tested before the count.
    EXPECT_FALSE(Map().EditHistory() && History().Count() > 0) << "unchanged: no step";

    // A zero and a lone minus bring the dialog back; then the new size is written.
    int shown = 0;
    // A named std::function, because the handler has to queue itself again for the dialog that
    // follows a refused answer.
    std::function<void(common::TFormDialog&)> step = [&](common::TFormDialog& d) {
        ++shown;
        if (shown == 1)
            Edit(d, "B0")->setText(QStringLiteral("0"));
        else if (shown == 2)
            Edit(d, "B0")->setText(QStringLiteral("-"));
        else
            Edit(d, "B0")->setText(QStringLiteral("4.5"));
        // Has to be queued before the button is pressed: the refused answer brings the dialog
        // back, and this handler must be waiting for it. The third answer is valid, so nothing is
        // queued then.
        if (shown < 3)
            OnDialog(step);
        d.SaveButton()->click();
    };
    OnDialog(step);
    edit->ACT_GEOBUILD_WHExecute();
    EXPECT_EQ(shown, 3);
    const engine::GeometryPtr g = Record(rect)->GetGeometry();
    ASSERT_EQ(g->GeometryType(), engine::kGeoRect);
    EXPECT_EQ(g->Bounds().Left, 1);
    EXPECT_EQ(g->Bounds().Top, 3);
    // The upper left corner stays in place, so the right edge is at 1 + 4.5 = 5.5. The height was
    // not changed and the bottom remains at 2.
    EXPECT_EQ(g->Bounds().Right, 5.5);
    EXPECT_EQ(g->Bounds().Bottom, 2);
    EXPECT_EQ(History().Count(), 1);
}

TEST_F(SizeDialogs, ParallelogramAndRefusals)
{
    const qint64 par = Add(engine::GeoRegion(Points{{0, 0}, {2, 0}, {3, 1}, {1, 1}}), {});
    // In this region neither pair of opposite sides is parallel, and the line below has no width.
    // Both are refused without a dialog, which is why no handler is queued for them.
    const qint64 skew = Add(engine::GeoRegion(Points{{0, 5}, {2, 5}, {3, 6}, {0, 7}}), {});
    const qint64 line = Add(engine::GeoLine(Points{{0, 9}, {1, 9}}), {});
    for (qint64 id : {skew, line}) {
        Select({id});
        edit->ACT_GEOBUILD_WHExecute();
    }
    EXPECT_EQ(
        editor->refusals,
        QStringList({QString::fromUtf8("Конфигурация объекта не имеет однозначной ширины/высоты."),
                     QString::fromUtf8("Функция для данного объекта не применима.")}));
    Select({par});
    OnDialog([](common::TFormDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Размер параллелограмма"));
        EXPECT_EQ(Edit(d, "B0")->text(), QStringLiteral("2"));
        // The side is measured along its slant, sqrt(1 + 1), and not as the vertical height of 1.
        EXPECT_EQ(Edit(d, "B1")->text(), QStringLiteral("1.41421"));
        Answer({QStringLiteral("4"), QStringLiteral("1.41421")})(d);
    });
    edit->ACT_GEOBUILD_WHExecute();
    const Points ring = Ring(par);
    ASSERT_EQ(ring.Count(), 5);
    EXPECT_NEAR(ring.Item(2).X, 4, 1e-9);
    // The dialog returns 1.41421 and not sqrt(2), so the slanted side gets a little shorter and X
    // comes out near 4.9999975. The wider tolerance allows for that; the second corner depends on
    // the width alone.
    EXPECT_NEAR(ring.Item(3).X, 5, 1e-4);
    EXPECT_EQ(History().Count(), 1);
}

TEST_F(SizeDialogs, WallRebuiltAsANewWallReplacingTheOldInAPairedEdit)
{
    // The last argument is the thickness in centimetres, stored in perimeter2. The dialog shows it
    // in B0 and the length in metres in B1.
    const qint64 old = AddWall(kWall, QString::fromUtf8("Перегородка"), QStringLiteral("NULL"),
                               QStringLiteral("20"));
    Select({old});
    editor->refusals.clear();
    OnDialog([](common::TFormDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Размер стены"));
        EXPECT_EQ(Edit(d, "B0")->text(), QStringLiteral("20.00"));
        EXPECT_EQ(Edit(d, "B1")->text(), QStringLiteral("5.00"));
        EXPECT_EQ(d.FieldLabel(QStringLiteral("B1"))->text(), QString::fromUtf8("Длина, м   "));
        Answer({QStringLiteral("30"), QStringLiteral("4")})(d);
    });
    // Known values set before the command, so that they can be compared once the build is over.
    State().WallKindIndex = 2;
    State().WallMaterialIndex = 5;
    edit->ACT_GEOBUILD_WHExecute();
    // Record gives a recordset for one id, and it is empty once that record is gone.
    EXPECT_FALSE(Record(old)->RecordCount()) << "the old wall is deleted";
    engine::RecordsetPtr rs = Objects()->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("perimeter2")), QStringLiteral("30"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("obj_name")), QString::fromUtf8("Перегородка"));
    EXPECT_NEAR(rs->GetGeometry()->Area(), 4 * 0.3, 1e-9);
    // The settings borrowed for the build are back.
    EXPECT_EQ(State().WallKindIndex, 2);
    EXPECT_EQ(State().WallMaterialIndex, 5);
    EXPECT_EQ(State().WallThickness, 20);
    ASSERT_EQ(History().Count(), 2);
    // Steps count from 1. The replacement takes two of them, and both have to be of the compound
    // kind.
    for (int i = 1; i <= 2; ++i) {
        int kind = 0;
        int number = 0;
        QString text;
        History().GetStep(i, kind, number, text);
        EXPECT_EQ(kind, engine::kStepCompound);
    }
}

TEST_F(SizeDialogs, AWallThatCannotBeDeletedIsNotRebuilt)
{
    const qint64 old = AddWall(kWall, QString::fromUtf8("Перегородка"), QStringLiteral("NULL"),
                               QStringLiteral("20"));
    // Makes the store turn down the deletion of this one record. The command must then leave no
    // new wall behind, or two walls would lie on top of each other.
    ASSERT_TRUE(kvz::test::RefuseWrites(*Objects(), kvz::test::Write::Delete, old));
    Select({old});
    OnDialog(Answer({QStringLiteral("30"), QStringLiteral("4")}));
    edit->ACT_GEOBUILD_WHExecute();
    EXPECT_EQ(Objects()->RecordCount(), 1) << "no new wall beside the old one";
    EXPECT_TRUE(Record(old)->RecordCount());
    EXPECT_EQ(Field(old, "perimeter2"), QStringLiteral("20"));
    EXPECT_EQ(History().Count(), 0);
    // A wall that was added and then undone would leave a step to redo, so this is checked besides
    // the empty count.
    EXPECT_FALSE(History().CanRedo());
}

TEST_F(SizeDialogs, AWallKeepsItsFormUnlessItIsAConventionalWall)
{
    // The kind and material columns describe the wall at the start, the last four columns what the
    // rebuilt one has to hold. An empty expected text stands for no kind or no material. In the
    // converted row kind is null and is not read.
    const struct {
        const char* name;
        bool converted; // made a wall by "Преобразовать в стену", which sets no kind
        const char* kind;
        const char* material;
        int geometryType;
        const char* thickness;
        const char* storedKind;
        const char* storedMaterial;
    } cases[] = {
        {"an object made a wall", true, nullptr, "Кирпич", engine::kGeoRegion, "30", "", "Кирпич"},
        {"a wall of no kind", false, "NULL", "Бетон", engine::kGeoRegion, "30", "", "Бетон"},
        {"a capital wall", false, "Капитальная", "Дерево", engine::kGeoRegion, "30", "Капитальная",
         "Дерево"},
        {"a conventional wall", false, "Условная", "NULL", engine::kGeoLine, "1", "Условная", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below expect a single record, so what the case before left is removed first.
        ASSERT_TRUE(Objects()->DeleteAllRecords());
        const Points ring{{0, 0}, {4, 0}, {4, 0.3}, {0, 0.3}};
        qint64 id = 0;
        if (c.converted) {
            engine::GeoRegion region(ring);
            // Starts as an ordinary object with a material. The conversion command works on the
            // selection and leaves the text NULL as the kind, a state AddWall is not used for
            // here.
            id = Add(region, {{"id_", "2000001"}, {"field1", QString::fromUtf8(c.material)}});
            Select({id});
            edit->ACT_WALL_FROM_USEROBJExecute();
            ASSERT_EQ(Field(id, "type_"), QStringLiteral("wall"));
            ASSERT_EQ(Field(id, "obj_name"), QStringLiteral("NULL"));
        } else {
            id = AddWall(ring, QString::fromUtf8(c.kind), QString::fromUtf8(c.material),
                         QStringLiteral("30"));
        }
        Select({id});
        OnDialog([](common::TFormDialog& d) {
            EXPECT_EQ(Edit(d, "B0")->text(), QStringLiteral("30.00"));
            EXPECT_EQ(Edit(d, "B1")->text(), QStringLiteral("4.00"));
            // The thickness stays 30 and the length goes from 4 to 3: a region then has 3 * 0.3 =
            // 0.9 square metres, and the line of a conventional wall is 3 m long.
            Answer({QStringLiteral("30"), QStringLiteral("3")})(d);
        });
        edit->ACT_GEOBUILD_WHExecute();
        engine::RecordsetPtr rs = Objects()->Query(QString());
        ASSERT_EQ(rs->RecordCount(), 1);
        rs->MoveFirst();
        EXPECT_NE(rs->GetID(), id) << "the wall is built anew";
        const engine::GeometryPtr g = rs->GetGeometry();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GeometryType(), c.geometryType);
        if (c.geometryType == engine::kGeoRegion)
            EXPECT_NEAR(g->Area(), 3 * 0.3, 1e-9);
        else
            EXPECT_NEAR(g->Length(), 3, 1e-9);
        // Region walls keep the 30 that was entered, while the conventional wall stores 1 in spite
        // of it.
        EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("perimeter2")),
                  QString::fromLatin1(c.thickness));
        EXPECT_EQ(StoredText(rs->GetFieldValueText(QStringLiteral("obj_name"))),
                  QString::fromUtf8(c.storedKind));
        EXPECT_EQ(StoredText(rs->GetFieldValueText(QStringLiteral("field1"))),
                  QString::fromUtf8(c.storedMaterial));
        EXPECT_EQ(walls->ConventionalWallMode, 0) << "the tool's mode is put back";
    }
}

TEST_F(SizeDialogs, OpeningRebuiltOnlyWhenTheNewOneIsPlaced)
{
    const qint64 wall = AddWall(kWall);
    const qint64 door = Add(engine::GeoRegion(Points{{1, 0}, {1.85, 0}, {1.85, 0.2}, {1, 0.2}}),
                            {{"type_", "door"}, {"obj_name", "Стеклянная"}});
    // The door tool's finisher: places a door record at the point when it lies in the wall.
    std::vector<std::pair<Point, double>> placed;
    // These hooks take the place of the door tool, so the test decides when a door gets placed.
    // The lambda refers to locals of this test and must not be called after it ends.
    project::ToolHooks hooks;
    hooks.finish = [&](const engine::Geometry& g) {
        const Point p = g.InnerPoint();
        // Returns without placing or selecting anything, which is the outcome the last part of the
        // test needs.
        if (!engine::GeoRegion(kWall).Operation17(p))
            return;
        // The width is noted during the call because the setting is put back before the command
        // returns.
        placed.emplace_back(p, State().DoorWidth);
        EXPECT_EQ(State().DoorKindIndex, 3);
        engine::EditHistory& h = History();
        // The insertion is closed as a batch of its own. The command deletes the old door
        // afterwards, and the history must still show a single step for both.
        engine::BatchGuard batch(h, engine::kStepPlain);
        const qint64 id =
            Add(engine::GeoRegion(Points{{p.X, 0}, {p.X + 0.9, 0}, {p.X + 0.9, 0.2}, {p.X, 0.2}}),
                {{"type_", "door"}});
        batch.End();
        Map().Selection().Clear();
        Map().Selection().Add(id);
    };
    editor->Tools().Register(ToolCode{301}, hooks);
    (void)wall;

    Select({door});
    OnDialog([](common::TFormDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Размер двери"));
        EXPECT_EQ(d.FieldLabel(QStringLiteral("B0"))->text(),
                  QString::fromUtf8("Новая длина двери, cм"));
        EXPECT_EQ(Edit(d, "B0")->text(), QStringLiteral("85.00"));
        Answer({QStringLiteral("90")})(d);
    });
    edit->ACT_GEOBUILD_WHExecute();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first, (Point{1, 0.1}));
    EXPECT_EQ(placed[0].second, 90);
    EXPECT_EQ(State().DoorWidth, 85) << "the width setting is put back";
    EXPECT_FALSE(Record(door)->RecordCount());
    EXPECT_EQ(Objects()->RecordCount(), 2);
    // One step holds the insertion and the deletion: undo and redo keep one door.
    ASSERT_EQ(History().Count(), 1);
    // The count stays at 2, the wall and one door. If the deletion were a step of its own, a
    // single undo would leave both doors and three records.
    ASSERT_TRUE(Map().Undo());
    EXPECT_TRUE(Record(door)->RecordCount());
    EXPECT_EQ(Objects()->RecordCount(), 2);
    ASSERT_TRUE(Map().Redo());
    EXPECT_EQ(Objects()->RecordCount(), 2);

    // Far beyond the wall's end nothing is placed: the door stays and the user is told.
    engine::RecordsetPtr rs = Objects()->Query(QStringLiteral("type_='door'"));
    rs->MoveFirst();
    Select({rs->GetID()});
    // The anchor lands 9 m to the left of the door's first corner, at 1 - 9 = -8, while the wall
    // begins at 0.
    OnDialog(Answer({QStringLiteral("-900")}));
    edit->ACT_GEOBUILD_WHExecute();
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_EQ(Objects()->RecordCount(), 2);
    EXPECT_EQ(editor->refusals.size(), 1);
}

} // namespace

namespace {

// Repeats the rebuild with the real OpeningTools, so that its registration, its insertion and the
// geometry of the drawn symbol take part too.
TEST_F(SizeDialogs, ARealDoorRebuiltWiderThroughTheDoorTool)
{
    AddWall(kWall);
    walls::OpeningTools openings(*editor);
    openings.RegisterTools();
    State().ToolMode = walls::kToolDoor;
    State().DoorKindIndex = 3;
    const qint64 door =
        openings.InsertOpening(walls::OpeningFamily::Door, engine::GeoPoint(1.5, 0.1));
    ASSERT_NE(door, 0);
    State().ToolMode = ToolCode{0};
    // A kind other than that of the placed door. The rebuild has to take the kind from the old
    // record, or the new door would come out with this one.
    State().DoorKindIndex = 1;
    // Placing the first door may have added steps already, so the rebuild is counted from here.
    const int steps = History().Count();

    Select({door});
    OnDialog(Answer({QStringLiteral("120")}));
    edit->ACT_GEOBUILD_WHExecute();
    // If the old door is still there, the collected refusals are printed to tell why.
    ASSERT_FALSE(Record(door)->RecordCount()) << editor->refusals.join('\n').toStdString();
    engine::RecordsetPtr rs = Objects()->Query(QStringLiteral("type_='door'"));
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("obj_name")), QString::fromUtf8("Стеклянная"));
    const auto footprint = walls::OpeningFootprint(*rs->GetGeometry(), QStringLiteral("door"));
    ASSERT_TRUE(footprint);
    // 120 cm entered is 1.2 m here. The footprint is measured, as the whole symbol may reach
    // beyond it.
    EXPECT_NEAR(footprint->Bounds().Width(), 1.2, 1e-9);
    EXPECT_EQ(State().DoorKindIndex, 1) << "the door tool's kind is put back";
    EXPECT_EQ(History().Count(), steps + 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_TRUE(Record(door)->RecordCount());
    EXPECT_EQ(Objects()->RecordCount(), 2);
}

} // namespace
