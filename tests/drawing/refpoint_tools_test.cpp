/*
 * Drives the reference point tools through simulated clicks, dialog answers and menu actions, then
 * checks what reaches the x_1 dataset, the tracking layer, the selection and the undo steps. A
 * typical test arms an action, clicks the points it needs, reads the stored result and calls Rearm
 * before the next construction, because a finished tool ignores further clicks. Dialog and message
 * answers have to be set before the click or action that opens them. The distance tool differs in
 * that it writes a text object to the floor's object dataset.
 */
#include "drawing/construction_dialogs.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "project/project_datasets.h"
#include "tests/drawing/construction_fixture.h"
#include "project/action_names.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

using namespace project::action_names;

namespace drawing::test {
namespace {

using engine::Point;

constexpr double kTol = 0.05; // a click lands within a pixel

// Both checks are non-fatal, so a wrong point reports X and Y together. Callers assert the number
// of points first, since indexing an empty list would be undefined.
void ExpectAt(const Point& p, double x, double y)
{
    EXPECT_NEAR(p.X, x, kTol);
    EXPECT_NEAR(p.Y, y, kTol);
}

bool Has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Adds arming and scripted dialog answers to the shared fixture. Recorded dialog values live as
// long as one test, as each test gets a fresh fixture object.
class RefPointTest : public ConstructionTest {
protected:
    // A failed ASSERT here leaves only this helper. The calling test runs on, so later failures
    // may just follow from an action that did not execute.
    void Arm(ActionName action)
    {
        ASSERT_TRUE(editor.actions->Execute(action));
    }
    // Answers the construction dialog with the values and OK.
    void AnswerWith(double a, double b)
    {
        // The handler captures a and b by value and stays installed for later dialogs until it is
        // replaced. The cast to a reference throws std::bad_cast if a different kind of dialog
        // opens.
        dialogAnswer = [this, a, b](QDialog& d) {
            auto& form = dynamic_cast<TFormGeoBuild&>(d);
            // Recorded before the fields are overwritten, so this holds what the dialog offered.
            // An angle field wins over a length field in either slot, and a form with neither
            // second field repeats Length1.
            shownValues.push_back({form.EditAngle1Grad ? form.Angle1() : form.Length1(),
                                   form.EditAngle2Grad ? form.Angle2()
                                   : form.EditLength2  ? form.Length2()
                                                       : form.Length1()});
            form.Filling = true;
            // The meaning of a and b depends on the kind: two angles, an angle then a length, or
            // two lengths. Survey and polar cases therefore pass the angle first.
            if (form.Kind() == GeoBuildKind::NotchByAngle) {
                form.SetAngle1(a);
                form.SetAngle2(b);
            } else if (form.Kind() == GeoBuildKind::Survey || form.Kind() == GeoBuildKind::Polar) {
                form.SetAngle1(a);
                form.SetLength1(b);
            } else {
                form.SetLength1(a);
                form.SetLength2(b);
            }
            form.Filling = false;
            form.BOkClick();
            return form.result();
        };
    }
    std::vector<std::pair<double, double>> shownValues;
};

// Two points are stored by three clicks, because the second click comes before the re-arm. Each
// stored point is one undo step, so a single Undo leaves one point.
TEST_F(RefPointTest, CreatePointStoresOnePointPerArmingAndKeepsItSelected)
{
    Arm(ACT_OPPTS_PT_CREATE);
    EXPECT_EQ(State().ToolMode, project::ToolCode{501});
    EXPECT_EQ(editor.StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Создание опорной точки"));
    Click(2, 3);
    Click(6, 6); // before the re-arm: lost
    ASSERT_EQ(Points("x_1").size(), 1u);
    ExpectAt(Points("x_1")[0], 2, 3);
    EXPECT_EQ(Map().Selection().Count(), 1);
    EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("x_1"));
    Rearm();
    EXPECT_EQ(State().ToolMode, project::ToolCode{501});
    Click(6, 6);
    EXPECT_EQ(Points("x_1").size(), 2u);
    EXPECT_EQ(Steps(), 2);
    Undo();
    EXPECT_EQ(Points("x_1").size(), 1u);
    EXPECT_EQ(construction->LastConstructionTool, project::ToolCode{0})
        << "the plain point is no construction";
}

// The midpoint of (1,1) and (5,7) is (3,4). Markers appear click by click, and the point is stored
// only on the second one.
TEST_F(RefPointTest, MiddlePointDrawsMarkersStoresAndRearms)
{
    Arm(ACT_OPPTS_MIDDLEPOINT);
    Click(1, 1);
    EXPECT_TRUE(Has(MarkerCodes(), 100004));
    EXPECT_FALSE(Has(MarkerCodes(), 100005));
    EXPECT_TRUE(Points("x_1").empty());
    Click(5, 7);
    EXPECT_TRUE(Has(MarkerCodes(), 100005));
    ASSERT_EQ(Points("x_1").size(), 1u);
    ExpectAt(Points("x_1")[0], 3, 4);
    EXPECT_EQ(Map().Selection().Count(), 0) << "constructions clear the selection";
    Rearm();
    EXPECT_EQ(Tracking().Count(), 0);
    EXPECT_EQ(State().ToolMode, project::ToolCode{503});
    EXPECT_TRUE(project::IsUnset(State().PickedPoint1));
    // The same point twice is refused and nothing is stored.
    Click(4, 4);
    Click(4, 4);
    // value() gives an empty string when the list is empty, where last() would assert, so a
    // missing refusal shows up as a plain mismatch.
    EXPECT_EQ(editor.refusals.value(editor.refusals.size() - 1),
              QString::fromUtf8("Опорные точки совпадают."));
    EXPECT_EQ(Points("x_1").size(), 1u);
    EXPECT_EQ(Steps(), 1);
}

// The second click gives only the direction: 3 from (2,2) towards (2,10) is (2,5), although the
// click itself was 8 away.
TEST_F(RefPointTest, PointAtDistanceAsksTheLengthAndRemembersIt)
{
    answeringWalls.answer = 3;
    Arm(ACT_OPPTS_PT_BY_DIST);
    Click(2, 2);
    Click(2, 10);
    ASSERT_EQ(answeringWalls.prompts.size(), 1);
    EXPECT_EQ(answeringWalls.prompts[0], QString::fromUtf8("Введите расстояние (м):"));
    EXPECT_EQ(answeringWalls.shown[0], 0);
    ASSERT_EQ(Points("x_1").size(), 1u);
    ExpectAt(Points("x_1")[0], 2, 5);
    Rearm();
    // An empty answer stands for a cancelled prompt. The prompt is still shown and counted, but no
    // point follows.
    answeringWalls.answer.reset();
    Click(2, 2);
    Click(8, 2);
    EXPECT_EQ(answeringWalls.shown[1], 3) << "the last distance is offered";
    EXPECT_EQ(Points("x_1").size(), 1u) << "cancelled";
    // A direction point on the start gives no direction: refused before asking.
    Rearm();
    Click(3, 3);
    Click(3, 3);
    // Still two prompts, which proves that the coinciding points were refused before the length
    // was asked.
    EXPECT_EQ(answeringWalls.prompts.size(), 2);
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Опорные точки совпадают."));
}

// One construction: the clicks in order, the two dialog values in the order AnswerWith expects,
// and the resulting point.
struct DialogCase {
    ActionName action;
    std::vector<Point> clicks;
    double a;
    double b;
    Point expected;
};

// Angles of 45 and 45 on a base of length 10 put the apex 5 away from its middle, so y is 2 + 5 =
// 7 or 8 - 5 = 3, depending on the side of the third click. For the linear notch, radii of 5
// around centres 6 apart meet at height 4, since 3, 4 and 5 form a right triangle, giving (5,6).
TEST_F(RefPointTest, DialogConstructionsStoreThePointOnTheSideOfTheDirection)
{
    // The perpendicular goes 4 along the base and 2 off it. When the third click lies on the base
    // itself, as in the second such case, the point falls on the lower side: 6 - 2 = 4. Survey
    // angle 90 points along +X, so 5 from (5,5) is (10,5). Polar turns 30 degrees from the base
    // towards the third click: x = 5 + 2 sin 30 = 6, y = 2 + 2 cos 30.
    const DialogCase cases[] = {
        {ACT_OPPTS_NOTCHBYANG, {{2, 2}, {12, 2}, {7, 9}}, 45, 45, {7, 7}},
        {ACT_OPPTS_NOTCHBYANG, {{2, 8}, {12, 8}, {7, 1}}, 45, 45, {7, 3}},
        {ACT_OPPTS_NOTCHBYLINE, {{2, 2}, {8, 2}, {5, 9}}, 5, 5, {5, 6}},
        {ACT_OPPTS_PERPENDICULAR, {{2, 2}, {12, 2}, {7, 5}}, 4, 2, {6, 4}},
        {ACT_OPPTS_PERPENDICULAR, {{2, 6}, {12, 6}, {7, 6}}, 4, 2, {6, 4}},
        {ACT_OPPTS_SURVEY, {{5, 5}, {9, 6}}, 90, 5, {10, 5}},
        {ACT_OPPTS_POLAR, {{5, 2}, {5, 12}, {6, 3}}, 30, 2, {6, 2 + 1.7320508}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.action);
        Map().Selection().Clear();
        // Points pile up over the cases, so each one is checked against the count before it and
        // read from the end of the list.
        const std::size_t before = Points("x_1").size();
        AnswerWith(c.a, c.b);
        Arm(c.action);
        for (const Point& p : c.clicks)
            Click(p.X, p.Y);
        ASSERT_EQ(Points("x_1").size(), before + 1) << editor.refusals.join(' ').toStdString();
        ExpectAt(Points("x_1").back(), c.expected.X, c.expected.Y);
        Rearm();
    }
}

// The centres are 2 apart and the radii differ by 4, so the circles cannot touch. This refusal
// arrives in plainRefusals, and the ordinary list has to stay empty.
TEST_F(RefPointTest, LinearNotchRefusalsStandWithoutThePrefix)
{
    // A small circle inside the big one: they never meet.
    AnswerWith(5, 1);
    Arm(ACT_OPPTS_NOTCHBYLINE);
    for (const Point& p : {Point{2, 2}, Point{4, 2}, Point{3, 5}})
        Click(p.X, p.Y);
    EXPECT_TRUE(Points("x_1").empty());
    EXPECT_TRUE(editor.refusals.isEmpty()) << "no prefix is put in front";
    EXPECT_EQ(editor.plainRefusals,
              QStringList{QString::fromUtf8(
                  "Невозможно создать точку пересечения, окружности не пересеклись.")});
}

// Replay needs no clicks: it reuses the points of the last construction and opens the dialog
// again. With nothing to replay, the action still executes and only shows a message.
TEST_F(RefPointTest, ReplayBringsBackThePointsAndTheLastValues)
{
    EXPECT_FALSE(Map().EditHistory() && Steps() > 0);
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_PREV));
    EXPECT_EQ(messages.value(0),
              QString::fromUtf8("Инструмент построения опорной точки уже забыт."));

    // A linear notch whose dialog is cancelled still keeps its points.
    Arm(ACT_OPPTS_NOTCHBYLINE);
    Click(2, 2);
    Click(8, 2);
    Click(5, 9);
    EXPECT_TRUE(Points("x_1").empty());
    EXPECT_EQ(construction->LastConstructionTool, project::ToolCode{505});
    Rearm();

    AnswerWith(5, 5);
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_PREV));
    // One entry only, as the cancelled dialog ran before AnswerWith installed its recorder. The
    // offered 1 and 1 also show that cancelling changed no remembered values.
    ASSERT_EQ(shownValues.size(), 1u);
    EXPECT_EQ(shownValues[0], (std::pair<double, double>{1, 1})) << "the values at start";
    const std::vector<int> codes = MarkerCodes();
    EXPECT_TRUE(Has(codes, 100004) && Has(codes, 100005) && Has(codes, 100006));
    int circles = 0;
    // Tracking items are numbered from 1. The circles are held as line geometries, which is why
    // they are counted by that type.
    for (int i = 1; i <= Tracking().Count(); ++i)
        circles += Tracking().Item(i)->GeometryType() == engine::kGeoLine ? 1 : 0;
    EXPECT_EQ(circles, 2) << "the two circles stay until the re-arm";
    ASSERT_EQ(Points("x_1").size(), 1u);
    ExpectAt(Points("x_1")[0], 5, 6);
    Rearm();
    EXPECT_EQ(Tracking().Count(), 0);

    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_PREV));
    ASSERT_EQ(shownValues.size(), 2u);
    EXPECT_EQ(shownValues[1], (std::pair<double, double>{5, 5}));
    EXPECT_EQ(Points("x_1").size(), 2u) << "the same point again";
}

// The first two clicks measure and the third places the text. From (1,1) to (4,5) the legs are 3
// and 4, hence "5.00". Both floors run the same steps, but the text height comes from a different
// style.
TEST_F(RefPointTest, DistanceToolStoresAMeasuredText)
{
    for (int floor : {1, 99}) {
        SCOPED_TRACE(floor);
        if (floor == 99) {
            // Floor 99 needs its datasets created before it can be shown and written to.
            ASSERT_TRUE(project::CreateFloorDatasets(*editor.kvz, 99));
            editor.ShowFloor(99);
        }
        const char* dataset = floor == 1 ? "object_1" : "object_99";
        tools.ArmTool(project::ToolCode{901});
        Click(1, 1);
        Click(4, 5);
        bool segment = false;
        for (int i = 1; i <= Tracking().Count(); ++i)
            segment = segment || Tracking().Item(i)->GeometryType() == engine::kGeoLine;
        EXPECT_TRUE(segment) << "the measured segment stays visible";
        Click(10, 10);
        auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(QString());
        ASSERT_EQ(rs->RecordCount(), 1);
        rs->MoveFirst();
        EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("distance"));
        EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("id_")).size(), 7);
        const auto g = rs->GetGeometry();
        ASSERT_EQ(g->GeometryType(), engine::kGeoText);
        // The cast is valid only because the assertion above has already ended the test for any
        // other geometry type.
        const auto& text = static_cast<const engine::GeoText&>(*g);
        EXPECT_EQ(text.GetPart(1)->Text, QStringLiteral("5.00"));
        EXPECT_EQ(text.GetTextStyle().Align, 1);
        const engine::TextStyle& expected = floor == 1 ? State().StyleSet.StyleRoomDistanceText
                                                       : State().StyleSet.StyleRoomDistanceText500;
        EXPECT_EQ(text.GetTextStyle().FontHeight, expected.FontHeight);
        EXPECT_EQ(Map().Selection().Count(), 0);
        Undo();
        EXPECT_EQ(editor.Dataset(QString::fromLatin1(dataset))->RecordCount(), 0);
    }
}

// Yes deletes the last point, yes to all deletes the rest, and cancel keeps them. The question is
// asked even when there are no points yet.
TEST_F(RefPointTest, ClearDeletesTheLastOrAllInOneStep)
{
    messageAnswer = common::mrYes;
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_CLEAR));
    EXPECT_EQ(messages.last(), QString::fromUtf8("Удалить последнюю точку или все?"));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(construction->StoreReferencePoint(i, i, true));
    auto rs = editor.Dataset(QStringLiteral("x_1"))->Query(QString());
    rs->MoveFirst();
    // Selects the first point on purpose. The clear still removes the last one, (3,3), so (1,1)
    // and (2,2) remain, and the selection is dropped.
    editor.Select(QStringLiteral("x_1"), {rs->GetID()});
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_CLEAR));
    EXPECT_EQ(Map().Selection().Count(), 0);
    ASSERT_EQ(Points("x_1").size(), 2u);
    ExpectAt(Points("x_1")[1], 2, 2);
    messageAnswer = common::mrYesToAll;
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_CLEAR));
    EXPECT_TRUE(Points("x_1").empty());
    Undo();
    EXPECT_EQ(Points("x_1").size(), 2u) << "one step brings every point back";
    messageAnswer = common::mrCancel;
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_CLEAR));
    EXPECT_EQ(Points("x_1").size(), 2u);
}

// Hiding the layer also disables the listed point actions. The show action itself still executes,
// and running it again restores the layer and re-enables point creation.
TEST_F(RefPointTest, ShowHidesTheLayerAndTheTools)
{
    QAction* show = Action(ACT_OPPTS_SHOW);
    ASSERT_TRUE(show->isChecked());
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_SHOW));
    EXPECT_FALSE(show->isChecked());
    EXPECT_FALSE(Map().Layers().Item(QStringLiteral("x_1@kvz"))->Visible());
    for (ActionName name : {ACT_OPPTS_PT_CREATE, ACT_OPPTS_POLAR, ACT_OPPTS_PREV,
                             ACT_OPPTS_CLEAR, ACT_OPPTS_BYOBJ})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_SHOW));
    EXPECT_TRUE(Map().Layers().Item(QStringLiteral("x_1@kvz"))->Visible());
    EXPECT_TRUE(Action(ACT_OPPTS_PT_CREATE)->isEnabled());
}

// Each vertex of the selected object becomes a point, and the whole batch is one undo step. The
// text in the group adds none, so the group yields just the 4 corners of its box.
TEST_F(RefPointTest, PointsOnTheVerticesOfTheSelectedShapes)
{
    engine::GeoCompound group;
    group.AddGeometry(kvz::test::Box(0, 0, 3, 2));
    engine::GeoText text;
    text.AddPart({QStringLiteral("t"), 1, 1, 0});
    group.AddGeometry(text);
    // The unique_ptr makes this type move-only, so the cases are pushed one by one; a braced
    // initializer list would have to copy them.
    struct Case {
        const char* name;
        std::unique_ptr<engine::Geometry> g;
        std::size_t points;
    };
    std::vector<Case> cases;
    cases.push_back({"rectangle", std::make_unique<engine::GeoRect>(Point{1, 5}, Point{4, 2}), 4});
    cases.push_back(
        {"open polyline",
         std::make_unique<engine::GeoLine>(engine::Points{{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 4}}),
         5});
    cases.push_back({"group of a region and a text", group.Clone(), 4});
    cases.push_back({"point", std::make_unique<engine::GeoPoint>(2, 2), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Points("x_1").size();
        // Taken before AddObject, so the expected difference of one also requires that adding the
        // object records no step. The point case yields no vertices and must leave the count
        // unchanged.
        const int steps = Steps();
        const qint64 id = AddObject(*c.g, QString(), QString());
        editor.Select(QStringLiteral("object_1"), {id});
        ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_BYOBJ));
        EXPECT_EQ(Points("x_1").size() - before, c.points);
        EXPECT_EQ(Steps(), steps + (c.points > 0 ? 1 : 0));
        EXPECT_EQ(Map().Selection().Count(), 0);
    }
    // The loop's last run cleared the selection even though it stored nothing, so this call finds
    // nothing selected and refuses.
    ASSERT_TRUE(editor.actions->Execute(ACT_OPPTS_BYOBJ));
    EXPECT_EQ(editor.refusals.last(), QString::fromUtf8("Нет выделенных объектов."));
}

} // namespace
} // namespace drawing::test
