// The tool-mode state on a real map control over a real project: arming, restarting with the
// right button and Esc, the map's tracking events handed to the armed tool.

#include "project/action_names.h"
#include "tests/project/tool_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace project::action_names;

using namespace project;
using kvz::test::Box;
using kvz::test::ToolTest;

namespace {

// What arming a code shows, as the tool table of the main form lists it.
struct Armed {
    int code;
    int action;
    int parameter; // ActionParameter of the Action, -1 none
    const char* status;
};

// In ascending order of code, because the first test compares this list with RegisteredCodes()
// element by element. A row added in the wrong place fails there even when its tool is registered
// correctly.
constexpr Armed kArmed[] = {
    {61, 71, -1, "Текущий инструмент: Определение помещений"},
    {501, 71, -1, "Текущий инструмент: Создание опорной точки"},
    {502, 71, -1, "Текущий инструмент: Создание опорной точки на расстоянии"},
    {503, 71, -1, "Текущий инструмент: Создание опорной точки как середины"},
    {504, 71, -1, "Текущий инструмент: Создание опорной точки как угловая засечка"},
    {505, 71, -1, "Текущий инструмент: Создание опорной точки как линейная засечка"},
    {506, 71, -1, "Текущий инструмент: Создание опорной точки как перпендикуляры"},
    {507, 71, -1, "Текущий инструмент: Создание опорной точки как прямая геосъемка"},
    {508, 71, -1, "Текущий инструмент: Создание опорной точки как полярные коор-ты"},
    {901, 71, 22, "Текущий инструмент: Создание промера"},
    {902, 72, 21, "Текущий инструмент: Точное перемещение"},
    {903, 72, -1, "Текущий инструмент: Перемещение подложки"},
    {904, 71, -1, "Текущий инструмент: Перемещение подложки"},
    {905, 71, 28, "Текущий инструмент: Создание орто объекта"},
    {906, 71, -1, "Текущий инструмент: Создание метки"},
    {908, 72, -1, "Текущий инструмент: Клонирование объектов"},
    {909, 72, 400, "Текущий инструмент: Линейка"},
    {910, 71, -1, "Текущий инструмент: Создание элемента интерьера"},
    {911, 71, 24, "Текущий инструмент: Создание линии"},
    {912, 71, 32, "Текущий инструмент: Создание многоугольника"},
    {913, 72, -1, "Текущий инструмент: Контрольный замер"},
    {914, 72, -1, "Текущий инструмент: Поворот к горизонтали"},
    {915, 71, 44, "Текущий инструмент: Создание дуги"},
    {916, 26, -1, "Текущий инструмент: Создание прямоугольника"},
    {917, 71, -1, "Текущий инструмент: Разделение линии: выделите узел"},
    {918, 71, -1, "Текущий инструмент: Поворот по 3 точкам"},
    {920, 29, -1, "Текущий инструмент: Создание круга по радиусу"},
    {921, 47, -1, "Текущий инструмент: Создание круга по диагонали"},
    {922, 22, -1, "Текущий инструмент: Создание направления"},
    {923, 22, -1, "Текущий инструмент: Создание выноса"},
};

// Adds nothing to the shared fixture; it gives the tests here a suite name of their own.
class ToolArmingTest : public ToolTest {};

} // namespace

// Arms the tools one after another on the same map with no reset between them, so a row also
// proves that arming replaces what the tool before it left behind.
TEST_F(ToolArmingTest, EveryRegisteredCodeArmsItsActionRubberBandAndStatusText)
{
    std::vector<ToolCode> listed;
    for (const Armed& a : kArmed)
        listed.push_back(ToolCode{a.code});
    EXPECT_EQ(editor.Tools().RegisteredCodes(), listed)
        << "the codes served through the other subsystems' services";

    for (const Armed& a : kArmed) {
        SCOPED_TRACE(a.code);
        tools.ArmTool(ToolCode{a.code});
        EXPECT_EQ(State().ToolMode, ToolCode{a.code});
        EXPECT_TRUE(State().ToolArmed);
        EXPECT_EQ(Map().Action(), a.action);
        // A row with a parameter checks it on its own action. A row without one checks that both
        // 71 and 72 are back at -1: by the time 903 is armed, 901 has put 22 on action 71 and 902
        // has put 21 on action 72, and either one left over would give the next tool a wrong
        // rubber band.
        if (a.parameter >= 0) {
            EXPECT_EQ(Map().ActionParameter(a.action), a.parameter);
            EXPECT_FALSE(Map().FixedActionCursor());
        } else {
            EXPECT_EQ(Map().ActionParameter(71), -1);
            EXPECT_EQ(Map().ActionParameter(72), -1);
            EXPECT_TRUE(Map().FixedActionCursor());
        }
        EXPECT_EQ(editor.StatusText(kStatusTool), QString::fromUtf8(a.status));
        // The ruler is the one tool in the table that tracks in a colour of its own. The tools
        // after it in the list show that the common colour comes back.
        EXPECT_EQ(Map().TrackingColor(), a.code == 909 ? 0x0000FFu : 0xFF0000u);
    }
}

// First leaves something behind in the places a reset has to clean: an armed tool, text in an edit
// and an object in the tracking layer.
TEST_F(ToolArmingTest, ResetToolDropsTheToolWithoutReachingTheActionHandler)
{
    tools.ArmTool(ToolCode{911});
    Panel().EditWallLen->setText(QStringLiteral("3"));
    Map().TrackingLayer().Add(engine::GeoPoint(1, 1), engine::Style{});
    int actionChanges = 0;
    // Connected after arming, so the count holds the reset's own change of action alone. A second
    // signal would mean that the handler had answered by setting an action again.
    QObject::connect(&Map(), &engine::MapControl::OnActionChanged, [&] { ++actionChanges; });

    tools.ResetTool();
    EXPECT_EQ(State().ToolMode, ToolCode{0});
    EXPECT_EQ(Map().Action(), engine::kActionProgramSelect);
    EXPECT_EQ(actionChanges, 1) << "the map says so, the tool state does not answer";
    EXPECT_FALSE(Action(ACT_TOOL_SELECT)->isChecked());
    EXPECT_TRUE(Action(ACT_TOOL_NULL)->isChecked());
    EXPECT_EQ(Map().TrackingLayer().Count(), 0);
    EXPECT_TRUE(Panel().EditWallLen->text().isEmpty());
    EXPECT_FALSE(Panel().EditWallLen->isEnabled());
    EXPECT_EQ(Panel().Label11->text(), QStringLiteral("Радиус, м:"));
}

// Arms tools in turn without a reset, to show that arming opens the edits of the new tool and
// closes those of the one before it.
TEST_F(ToolArmingTest, ArmingEditsAndTheEditableLayer)
{
    // The line tool opens the length and angle and draws on the floor's objects.
    Map().Layers().SetEditableLayer(QStringLiteral("room_1@kvz"));
    tools.ArmTool(ToolCode{911});
    EXPECT_EQ(Map().Layers().EditableLayerName(), QStringLiteral("object_1@kvz"));
    EXPECT_TRUE(Panel().EditWallLen->isEnabled());
    EXPECT_TRUE(Panel().EditWallAngle->isEnabled());
    EXPECT_FALSE(Panel().EditWallThick->isEnabled());

    // The diameter circle renames the circle row; the next tool names it back.
    tools.ArmTool(ToolCode{921});
    EXPECT_EQ(Panel().Label11->text(), QStringLiteral("Диаметр, м:"));
    EXPECT_TRUE(Panel().EditCircleHeight->isEnabled());
    EXPECT_FALSE(Panel().EditWallLen->isEnabled()) << "the line tool's edits were dropped";
    tools.ArmTool(ToolCode{920});
    EXPECT_EQ(Panel().Label11->text(), QStringLiteral("Радиус, м:"));

    tools.ArmTool(ToolCode{916});
    EXPECT_TRUE(Panel().EditRectHeight->isEnabled());
    EXPECT_TRUE(Panel().EditRectWidth->isEnabled());
    tools.ArmTool(ToolCode{913});
    EXPECT_FALSE(Panel().EditWallLen->isEnabled());
    EXPECT_FALSE(Panel().EditRectHeight->isEnabled());
}

TEST_F(ToolArmingTest, TheWallSideCommandsFollowTheArmedTool)
{
    // The three commands share one exclusive group, so checking the command for the current side
    // unchecks the others. WallPosition 2 stands for the centre here.
    for (ActionName name : {ACT_WALL_POS_UP, ACT_WALL_POS_DOWN, ACT_WALL_POS_CENTER})
        editor.actions->Add({.name = name,
                             .checkable = true,
                             .group = QStringLiteral("WallSide")},
                            [] {});
    State().WallPosition = 2;
    // A code without routines of its own can still be armed.
    tools.ArmTool(ToolCode{301});
    EXPECT_EQ(Map().Action(), engine::kActionTrackClicks);
    EXPECT_TRUE(Action(ACT_WALL_POS_DOWN)->isEnabled());
    EXPECT_TRUE(Action(ACT_WALL_POS_CENTER)->isChecked());
    // The expected 85 is the start value of DoorWidth, which this test does not change; the wall
    // thickness would have given 20.
    EXPECT_EQ(Panel().EditWallThick->text(), QStringLiteral("85")) << "the door width";
    tools.ArmTool(ToolCode{909});
    EXPECT_FALSE(Action(ACT_WALL_POS_UP)->isEnabled());
    tools.ResetTool();
    EXPECT_FALSE(Action(ACT_WALL_POS_CENTER)->isEnabled());
}

TEST_F(ToolArmingTest, TwoThicknessWallFillsOnlyEmptyThicknesses)
{
    // Differs from the start value 20 of both WallThickness and WallThicknessStart, so the 25
    // expected below can come from WallThickness alone.
    State().WallThickness = 25;
    Panel().EditThick1->clear();
    Panel().EditThick2->setText(QStringLiteral("12"));
    tools.ArmTool(ToolCode{31});
    EXPECT_EQ(Panel().EditThick1->text(), QStringLiteral("25"));
    EXPECT_EQ(Panel().EditThick2->text(), QStringLiteral("12"));
    EXPECT_FALSE(Panel().EditWallThick->isEnabled());
    // Now the first field holds 25 and the second is empty. Arming the same tool again fills the
    // second with 50, twice the thickness, while the 12 typed earlier had been left alone.
    Panel().EditThick2->clear();
    tools.ArmTool(ToolCode{31});
    EXPECT_EQ(Panel().EditThick2->text(), QStringLiteral("50"));
}

// The side is the distance along x plus an allowance for the wall, given the sign of the distance.
// The thickness is in centimetres and the side in metres, so 25 counts as 0.25. Position 0 adds it
// twice (3 gives 3.50), position 2 once (-1.2 gives -1.45) and position 1 not at all. A distance
// of zero has no direction and stays 0.00.
TEST_F(ToolArmingTest, TrackingWritesTheSidesLengthenedByTheWallSide)
{
    struct Case {
        int position;
        double dx;
        const char* side1;
    };
    const Case cases[] = {{0, 3, "3.50"}, {0, -3, "-3.50"}, {0, 0, "0.00"},
                          {1, 3, "3.00"}, {2, 3, "3.25"},   {2, -1.2, "-1.45"}};
    State().WallThickness = 25;
    State().TrackStartPoint = {1, 1};
    for (const Case& c : cases) {
        State().WallPosition = c.position;
        // Built from the start point's x of 1, so that dx is exactly the tracked distance. The y
        // stays fixed, as the second side is not checked here.
        State().TrackCurrentPoint = {1 + c.dx, 3};
        tools.TrackingToAskParams(12.345, 33);
        EXPECT_EQ(Panel().EditSide1->text(), QString::fromLatin1(c.side1))
            << c.position << " " << c.dx;
    }
    // The length and the angle come from the arguments and not from the two points, so they are
    // the same after each case: 12.345 is shown with two decimals, 33 as it is.
    EXPECT_EQ(Panel().EditWallLen->text(), QStringLiteral("12.35"));
    EXPECT_EQ(Panel().EditWallAngle->text(), QStringLiteral("33"));
}

TEST(ToolTableRegistration, OneOwnerPerCodeAndATakeOverSaysSo)
{
    ToolTable table;
    int calls = 0;
    // Makes hooks that add their own number to the shared counter, so the sum tells which
    // registration was called.
    const auto hooks = [&calls](int value) {
        return ToolHooks{.trackPreview = [&calls, value] { calls += value; }};
    };
    // Sets the counter to zero first, so the result is the number of the hooks that ran this time.
    // Find is asked again on each call because a registration in between may have changed the
    // entry.
    const auto run = [&] {
        calls = 0;
        table.Find(kToolRuler)->hooks.trackPreview();
        return calls;
    };
    // The services' route works until the owner registers the code.
    ASSERT_TRUE(table.RegisterFallback(kToolRuler, hooks(1)));
    EXPECT_TRUE(table.IsRegistered(kToolRuler));
    EXPECT_EQ(run(), 1);
    // An owner may take the place of a fallback, which is why this succeeds although the code is
    // already registered.
    EXPECT_TRUE(table.Register(kToolRuler, hooks(2)));
    EXPECT_EQ(run(), 2);
    // A second owner is refused, and a route never displaces the owner.
    EXPECT_FALSE(table.Register(kToolRuler, hooks(3)));
    EXPECT_FALSE(table.RegisterFallback(kToolRuler, hooks(4)));
    EXPECT_EQ(run(), 2);
    // Taking a tool over is said so.
    EXPECT_TRUE(table.Replace(kToolRuler, hooks(5)));
    EXPECT_EQ(run(), 5);
    // Code 12 has no row in the table, and neither Register nor Replace creates one. Replace can
    // take over a known tool but cannot introduce a new one.
    EXPECT_FALSE(table.Register(ToolCode{12}, hooks(6))) << "not a tool";
    EXPECT_FALSE(table.Replace(ToolCode{12}, hooks(6)));
}

// Reads the project's sources as text. The names of the codes are taken from tool_code.h, comments
// are stripped, the rest is cut into statements, and a statement that holds both a tool code and a
// branch is reported. A new constant in the header is covered without touching this test.
TEST(ToolTableRegistration, NoBranchOutsideTheTableNamesAToolCode)
{
    // A branch elsewhere would need an edit beside the new tool's row; the tool table says it.
    const QString root = kvz::test::sourceDir() + QStringLiteral("/project");
    const auto read = [&root](const QString& name) {
        QFile file(root + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    QStringList codes;
    static const QRegularExpression declared(QStringLiteral(R"re(constexpr ToolCode (\w+))re"));
    for (auto m = declared.globalMatch(read(QStringLiteral("tool_code.h"))); m.hasNext();)
        codes << m.next().captured(1);
    codes.removeAll(QStringLiteral("kToolNone")); // the selection, which every tool leaves for
    // Has to stop the test here. With an empty list the alternation of names below would become an
    // empty group, which matches at any word boundary, and ordinary branches all over the sources
    // would be reported instead of the real cause.
    ASSERT_GT(codes.size(), 40) << "tool_code.h was not read";
    // A code by its name or by its number.
    const QRegularExpression code(QStringLiteral(R"re(\b(%1)\b|ToolCode\s*[{(]\s*\d|<ToolCode>)re")
                                      .arg(codes.join(QLatin1Char('|'))));
    // A branch is a comparison, a case label or a call that searches or counts. A statement that
    // merely passes a code on, such as ArmTool(kToolRuler), holds a code but none of these and is
    // allowed.
    static const QRegularExpression branch(
        QStringLiteral(R"re([=!]=|\bcase\b|\b(find|count|contains|any_of|IsOneOf|OneOf)\s*\()re"));
    // The line form stops at the newline by its own character class, because the option lets a dot
    // run across lines. That option is needed for block comments of several lines, and the lazy
    // match ends each at its first closing mark.
    static const QRegularExpression comment(QStringLiteral(R"re(//[^\n]*|/\*.*?\*/)re"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Counts the files read. Without the check at the end, a wrong folder would give an empty
    // listing and the test would pass without looking at anything.
    int scanned = 0;
    for (const QString& name :
         QDir(root).entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
        // The table is where codes may be told apart, and the header is where they are declared.
        if (name == QLatin1String("tool_table.cpp") || name == QLatin1String("tool_code.h"))
            continue;
        ++scanned;
        const QString text = read(name).replace(comment, QString());
        // Cutting at braces and semicolons keeps a condition apart from the body it guards. A code
        // used inside the body is thus not taken for one that the condition tests.
        for (const QString& statement : text.split(QRegularExpression(QStringLiteral("[;{}]"))))
            if (statement.contains(code) && statement.contains(branch))
                ADD_FAILURE() << "project/" << name.toStdString() << " branches on a tool code: "
                              << statement.simplified().toStdString();
    }
    EXPECT_GT(scanned, 30) << "the sources were not found";
}

TEST(ToolRules, TrackAngleFromTheAzimuth)
{
    const std::pair<double, int> cases[] = {{0, 90},     {90, 0},    {270, 180},
                                            {359.7, 91}, {180, 270}, {45.9, 45}};
    for (const auto& [azimuth, angle] : cases)
        EXPECT_EQ(TrackAngleFromAzimuth(azimuth), angle) << azimuth;
}

TEST(ToolRules, ProportionalResizeOfTheSelectionBox)
{
    // Left, top, right, bottom, with y growing upwards. Dragging the lower edge down therefore
    // means a negative dy.
    const engine::Rect box{0, 2, 4, 0}; // 4 × 2
    struct Case {
        int handle;
        double dx, dy;
        engine::Rect expected;
    };
    // At the corner the smaller of the two scales wins. Dragged to 6 × 4, the width has grown 1.5
    // times and the height 2 times, so 1.5 gives 6 × 3. Dragged to 8 × 2.5, the scales are 2 and
    // 1.25, so 1.25 gives 5 × 2.5. Handle 9 is not one the function resizes by, and the box comes
    // back unchanged.
    const Case cases[] = {
        // Handle 2 by +1 up: 6 × 3 from the new top-left corner.
        {2, 0, 1, {0, 3, 6, 0}},
        // The corner handle 8: the box dragged to 6 × 4 keeps 2 : 1 at its full width, the one
        // dragged to 8 × 2.5 at its full height.
        {8, 2, -2, {0, 2, 6, -1}},
        {8, 4, -0.5, {0, 2, 5, -0.5}},
        // Handle 5 to the right: the height follows.
        {5, 2, 0, {0, 2, 6, -1}},
        {9, 1, 1, box},
    };
    for (const Case& c : cases) {
        const engine::Rect r = ProportionalResizeRect(box, c.handle, c.dx, c.dy);
        EXPECT_NEAR(r.Left, c.expected.Left, 1e-12) << c.handle;
        EXPECT_NEAR(r.Top, c.expected.Top, 1e-12) << c.handle;
        EXPECT_NEAR(r.Right, c.expected.Right, 1e-12) << c.handle;
        EXPECT_NEAR(r.Bottom, c.expected.Bottom, 1e-12) << c.handle;
    }
    // A 3 × 3 size already has the proportion 1 : 1 and must not be touched.
    double w = 3, h = 3;
    KeepRectProportion(w, h, 1, 1);
    EXPECT_EQ(w, 3);
    // At 1 : 2 a height of 2 allows a width of 1. The side that is too long is cut down; the other
    // one is not stretched to 10 to match a width of 5.
    w = 5;
    h = 2;
    KeepRectProportion(w, h, 1, 2);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
}

TEST_F(ToolArmingTest, TheRightButtonRestartsALineToolAndKeepsItsRubberBand)
{
    tools.ArmTool(ToolCode{902});
    Click(2, 2);
    EXPECT_EQ(Map().PointsTaken(), 1);
    // ToolArmed means waiting for the first point. It drops once a step is running and comes back
    // when the step is abandoned.
    EXPECT_FALSE(State().ToolArmed);
    // The expected value goes through the pixel as well, because the click reaches the map as a
    // pixel position and need not land on exactly 2.
    EXPECT_EQ(State().TrackStartPoint.X, Map().PixelToMap(At(2, 2)).X);
    // Something for the restart to clear, so that the empty layer below proves it was emptied.
    Map().TrackingLayer().Add(engine::GeoPoint(1, 1), engine::Style{});
    Click(5, 5, {}, Qt::RightButton);
    EXPECT_EQ(Map().PointsTaken(), 0) << "the running step is abandoned";
    EXPECT_TRUE(State().ToolArmed);
    EXPECT_EQ(State().ToolMode, ToolCode{902}) << "the tool stays";
    EXPECT_TRUE(IsUnset(State().TrackStartPoint));
    EXPECT_EQ(Map().TrackingLayer().Count(), 0);
    // 21 is the parameter that arming 902 sets in the table at the top. The restart has to set it
    // again, or the tool would go on without its rubber band.
    EXPECT_EQ(Map().ActionParameter(72), 21);
}

// Esc is tried twice: on a tool with a step already running, then on each tool of the standard
// table just after arming.
TEST_F(ToolArmingTest, EscRestartsTheToolAndTheLibraryObjectGoesToTheSelection)
{
    tools.ArmTool(ToolCode{902});
    Click(2, 2);
    ASSERT_EQ(Map().PointsTaken(), 1);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(State().ToolArmed);
    EXPECT_EQ(State().ToolMode, ToolCode{902});
    EXPECT_EQ(Map().Action(), 72);

    // Only the interior object goes on to the selection; every other tool stays armed.
    for (const ToolFacts& f : StandardToolFacts()) {
        // The selection has no step to restart, and arming it is not what is tested here.
        if (f.code == kToolNone)
            continue;
        // Armed afresh for each code, so the result does not depend on the code before it, not
        // even after 910 has dropped to the selection.
        tools.ArmTool(f.code);
        Key(Qt::Key_Escape);
        if (f.code == ToolCode{910}) {
            EXPECT_EQ(State().ToolMode, ToolCode{0});
            EXPECT_EQ(Map().Action(), engine::kActionProgramSelect);
            EXPECT_TRUE(Action(ACT_TOOL_SELECT)->isChecked());
        } else {
            EXPECT_EQ(State().ToolMode, f.code);
            EXPECT_TRUE(State().ToolArmed) << f.code;
        }
    }
}

TEST_F(ToolArmingTest, TheRightButtonFinishesAPolylineOnlyWithTwoVertices)
{
    tools.ArmTool(ToolCode{911});
    Click(1, 1);
    EXPECT_EQ(drawing.calls.back(), "PreviewPolyline final") << "each vertex is tracked";
    // The recording service writes down the calls and does not fill TrackPoints, so the test adds
    // the vertices itself. The right button decides by the number of points in this list.
    State().TrackPoints.Add({1, 1}); // what the drawing tool keeps of the vertex
    // Forgets the preview of the first click, so the list shows what the right button alone
    // caused.
    drawing.calls.clear();
    Click(4, 4, {}, Qt::RightButton);
    EXPECT_TRUE(drawing.calls.empty()) << "one vertex: nothing stored, nothing restarted";
    State().TrackPoints.Add({3, 1});
    Click(4, 4, {}, Qt::RightButton);
    EXPECT_EQ(drawing.calls, (std::vector<std::string>{"FinishPolyline"}));

    tools.ArmTool(ToolCode{905});
    Click(4, 4, {}, Qt::RightButton);
    EXPECT_EQ(drawing.calls.back(), "FinishOrto") << "the orto object finishes at once";
}

TEST_F(ToolArmingTest, TheRightButtonClearsTheSelectionAndARightDoubleClickTakesTheHand)
{
    const qint64 id = AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1234567"));
    Map().Refresh();
    editor.Select(QStringLiteral("object_1"), {id});
    // Away from the object, whose box ends at 3. The click selects nothing new, and the old
    // selection still has to go.
    Click(8, 8, {}, Qt::RightButton);
    EXPECT_EQ(Map().Selection().Count(), 0);
    // Sent as separate events: the double click takes the place of a second press, and its release
    // follows so that the button does not stay down.
    Mouse(QEvent::MouseButtonDblClick, At(8, 8), Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, At(8, 8), Qt::RightButton);
    EXPECT_EQ(Map().Action(), engine::kActionPan);
    EXPECT_TRUE(Action(ACT_TOOL_PAN)->isChecked());
}

// Follows three tools from the mouse to the service that finishes their geometry, then shows that
// the same click finishes nothing when no tool is armed.
TEST_F(ToolArmingTest, TrackedGeometryGoesToTheArmedToolsFinisher)
{
    tools.ArmTool(ToolCode{901});
    Click(6, 6);
    EXPECT_EQ(drawing.calls.back(), "CreateDistance 1") << "a point for each click of 71";
    tools.ArmTool(ToolCode{61});
    Click(6, 6);
    EXPECT_EQ(rooms.roomsCreated, 1);

    // The ruler only measures again.
    tools.ArmTool(ToolCode{909});
    // The ruler works by dragging, unlike the clicks above: press, move with a live preview,
    // release.
    Press(1, 1);
    Move(3, 1);
    EXPECT_EQ(drawing.calls.back(), "PreviewRuler");
    Release(5, 1);
    // Armed again with an empty tracking layer: the measured line is dropped and the next one can
    // start at once.
    EXPECT_TRUE(State().ToolArmed);
    EXPECT_EQ(Map().TrackingLayer().Count(), 0);

    // With no tool nothing is finished.
    tools.ResetTool();
    rooms.roomsCreated = 0;
    // Sets the action by hand, so the map still delivers clicks as it does for a tool. What holds
    // the room back is the tool mode of 0.
    Map().SetAction(71);
    Click(6, 6);
    EXPECT_EQ(rooms.roomsCreated, 0);
}

// The first corner is kept in the state while the mouse moves, and the live dimensions need it.
// Finishing has to unset it, or the next rectangle would start from the old corner.
TEST_F(ToolArmingTest, ShapePointsAndTheLiveDimensions)
{
    tools.ArmTool(ToolCode{916});
    EXPECT_TRUE(IsUnset(State().ShapeStartPoint));
    Click(2, 2);
    EXPECT_FALSE(IsUnset(State().ShapeStartPoint));
    Move(4, 3);
    EXPECT_EQ(drawing.calls.back(), "ShowLiveDimensions");
    // The second corner finishes the rectangle and the points start again.
    Click(5, 4);
    EXPECT_TRUE(IsUnset(State().ShapeStartPoint));
}

TEST_F(ToolArmingTest, MouseMoveShowsTheCursorAndTheScale)
{
    Move(3, 4);
    // Taken from the pixel the mouse was moved to, so that any rounding on the way to the screen
    // is the same in the expected text.
    const engine::Point p = Map().PixelToMap(At(3, 4));
    EXPECT_EQ(editor.StatusText(kStatusCoordinates), CursorStatusText(p.X, p.Y));
    // Checks the beginning alone, as the number depends on the size and zoom of the map.
    EXPECT_TRUE(editor.StatusText(kStatusScale).startsWith(QStringLiteral("Масштаб 1:")));
}

TEST_F(ToolArmingTest, CreationParamsGoIntoTheTemplateLists)
{
    auto* list = new QTreeWidget(&editor.window);
    // The list is not handed to the tools. Its parent window and this object name are what they
    // can find it by.
    list->setObjectName(QStringLiteral("ListViewWall"));
    list->setColumnCount(2);
    // Blank rows, enough for the row numbers used below, the highest of which is 25.
    for (int i = 0; i < 40; ++i)
        new QTreeWidgetItem(list, {QStringLiteral("row %1").arg(i)});
    State().WallMaterialIndex = 8;
    tools.ShowCreationParams(8);
    EXPECT_EQ(list->topLevelItem(25)->text(1), QStringLiteral("*")) << "value 8 stands on row 25";
    EXPECT_EQ(list->topLevelItem(23)->text(1), QString());
    State().WallKindIndex = 2;
    tools.ShowCreationParams(9);
    EXPECT_EQ(list->topLevelItem(13)->text(1), QStringLiteral("*"));
    EXPECT_EQ(list->topLevelItem(11)->text(1), QString());
    State().WallThickness = 38;
    // A number is written into the row as a value, where a choice from a list is marked with an
    // asterisk.
    tools.ShowCreationParams(0);
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("38"));
    State().WallThicknessStart = 12.5;
    // Parameter 1 goes to the edit of the panel, and 12.5 is written without padding zeros.
    tools.ShowCreationParams(1);
    EXPECT_EQ(Panel().EditThick1->text(), QStringLiteral("12.5"));

    // Sets up both kinds of text by hand. The reset has to tell them apart by their content: an
    // asterisk is cleared, a number stays.
    list->topLevelItem(0)->setText(1, QStringLiteral("*"));
    list->topLevelItem(2)->setText(1, QStringLiteral("38"));
    tools.ResetTool();
    EXPECT_EQ(list->topLevelItem(0)->text(1), QString()) << "the tool marks go";
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("38")) << "values stay";
}

// A command needs two things at once, the argument true and a selection that is not empty. The
// test takes away first the selection, then the argument.
TEST_F(ToolArmingTest, SelectionCommandsFollowTheSelection)
{
    for (ActionName name : {ACT_OBJ_DEL, ACT_WALL_MOVE})
        editor.actions->Add({.name = name}, [] {});
    tools.UpdateSelectionActions(true);
    EXPECT_FALSE(Action(ACT_OBJ_DEL)->isEnabled());
    const qint64 id = AddObject(Box(1, 1, 3, 3), QStringLiteral("wall"), QStringLiteral("1"));
    editor.Select(QStringLiteral("object_1"), {id});
    tools.UpdateSelectionActions(true);
    EXPECT_TRUE(Action(ACT_OBJ_DEL)->isEnabled());
    EXPECT_TRUE(Action(ACT_WALL_MOVE)->isEnabled());
    tools.UpdateSelectionActions(false);
    EXPECT_FALSE(Action(ACT_WALL_MOVE)->isEnabled());
}

TEST_F(ToolArmingTest, MakeLayerEditableOnlyForALayerThatIsThere)
{
    Map().Layers().SetEditableLayer(QStringLiteral("room_1@kvz"));
    // The map has no layer for floor 7. The call must then leave the former layer editable, rather
    // than leave none.
    editor.project.floor = QStringLiteral("7");
    tools.MakeLayerEditable();
    EXPECT_EQ(Map().Layers().EditableLayerName(), QStringLiteral("room_1@kvz"));
    editor.project.floor = QStringLiteral("1");
    // The prefix and the number of the floor make the name of the dataset: x_ and 1 give x_1.
    tools.MakeLayerEditable(QStringLiteral("x_"));
    EXPECT_EQ(Map().Layers().EditableLayerName(), QStringLiteral("x_1@kvz"));
}

// A hidden layer unchecks the show command and disables the command that makes points. A layer
// that is missing altogether counts as visible, so both come back once it is removed.
TEST_F(ToolArmingTest, ReferencePointCommandsFollowThePointLayer)
{
    editor.actions->Add({.name = ACT_OPPTS_SHOW, .checkable = true}, [] {});
    editor.actions->Add({.name = ACT_OPPTS_POLAR}, [] {});
    Map().Layers().Item(QStringLiteral("x_1@kvz"))->SetVisible(false);
    tools.SyncRefPointActions();
    EXPECT_FALSE(Action(ACT_OPPTS_SHOW)->isChecked());
    EXPECT_FALSE(Action(ACT_OPPTS_POLAR)->isEnabled());
    Map().Layers().Remove(QStringLiteral("x_1@kvz"));
    tools.SyncRefPointActions();
    EXPECT_TRUE(Action(ACT_OPPTS_SHOW)->isChecked());
    EXPECT_TRUE(Action(ACT_OPPTS_POLAR)->isEnabled());
}

// Sets the engine's own selection action directly, past the tools. The handler answers by putting
// the program's selection in its place, and the second control, hist, has to end up with the same
// action.
TEST_F(ToolArmingTest, TheEnginesSelectionBecomesTheProgramsSelectionTool)
{
    tools.ArmTool(ToolCode{902});
    Map().SetAction(engine::kActionSelect);
    EXPECT_EQ(Map().Action(), engine::kActionProgramSelect);
    EXPECT_TRUE(Action(ACT_TOOL_SELECT)->isChecked());
    EXPECT_EQ(editor.hist->Action(), engine::kActionProgramSelect);
}

TEST_F(ToolArmingTest, TrackingOnTheStartPointChangesNothing)
{
    tools.ArmTool(ToolCode{902});
    engine::TrackingEvent first;
    first.x = 2;
    first.y = 3;
    // The first event gives the start point and marks the step as running.
    tools.QuonMapTracking(first);
    EXPECT_FALSE(State().ToolArmed);
    engine::TrackingEvent same = first;
    // Same place, different angle. On the start point there is no direction yet, so the event is
    // ignored and the current point stays unset.
    same.dCurrentAngle = 90;
    tools.QuonMapTracking(same);
    EXPECT_TRUE(IsUnset(State().TrackCurrentPoint));
    engine::TrackingEvent next = first;
    // Now the pointer has left the start point. The current point is taken over, and by the
    // conversion tested above 90 becomes an angle of 0.
    next.x = 5;
    next.dCurrentAngle = 90;
    tools.QuonMapTracking(next);
    EXPECT_EQ(State().TrackCurrentPoint.X, 5);
    EXPECT_EQ(State().TrackAngle, 0);
    EXPECT_EQ(State().StairsTrackAngle, 0);
}
