/*
 * Drives the wall tools end to end: a test fills the shared tool state, calls a build, preview or
 * theme method, then reads the stored object records, the wall layer, the tracking layer or a
 * rendered picture. A fake project service stands between the tools and the map; it fixes the
 * floor and counts the calls that come back. Building a wall writes the object dataset at once,
 * while the wall layer is rebuilt later by a timed pass, so a test has to wait for that pass
 * before it reads the layer's records or draws them.
 */
#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "common/messages.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "tests/support/stand_in_editor.h"
#include "tests/support/test_support.h"
#include "tests/walls/wall_pass.h"
#include "tests/walls/walls_fixture.h"
#include "walls/wall_tools.h"
#include "project/action_names.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <array>

using namespace project::action_names;

using namespace walls;
using engine::Points;

namespace {

// The shell's side of the tools: floor 1 shown, the tool re-armed, the undo actions updated.
class FakeProject : public project::NoProjectServices {
public:
    // The floor in view is 1, matching the datasets the fixture creates, while the history floor
    // below is 2, so the two cannot be mistaken for each other.
    QString FloorSuffix(const QString&) override { return QStringLiteral("1"); }
    void MakeLayerEditable(const QString&) override
    {
        // The history that MapHistory() returns depends on an editable layer; without this call
        // the undo checks would have nothing to count.
        if (map)
            map->Layers().SetEditableLayer(QStringLiteral("object_1@kvz"));
    }
    // Null until the FakeEditor constructor sets it, hence the test in MakeLayerEditable.
    engine::MapControl* map = nullptr;
    QString HistFloorSuffix(const QString&) override { return QStringLiteral("2"); }
    void StartCreateTool() override { ++starts; }
    void UpdateUndoRedoActions() override { ++undoUpdates; }
    int starts = 0;
    int undoUpdates = 0;
};

// Installs the fake project on construction and hands it the editor's map, so a tool built on this
// editor finds both in place.
class FakeEditor : public ::kvz::test::StandInEditor {
public:
    explicit FakeEditor(engine::Workspace& workspace) : StandInEditor(workspace, {})
    {
        services().Install(&project_);
        project_.map = QuonMap();
    }
    // The fixture destroys the tools before the editor, so the registered pointer is dropped here.
    // The cast picks the Install overload for the wall services, which a bare nullptr could not.
    ~FakeEditor() override { services().Install(static_cast<project::WallServices*>(nullptr)); }

    FakeProject project_;
};

class WallToolsTest : public test::ProjectFixture {
protected:
    void SetUp() override
    {
        // The base comes first: Main() and Objects() below read the data source it opens.
        ProjectFixture::SetUp();
        editor = std::make_unique<FakeEditor>(workspace);
        tools = std::make_unique<WallTools>(*editor);
        editor->services().Install(tools.get());
        // The floor as the project shows it: the wall layer under the objects.
        Map().Layers().Add(Main(), true);
        Map().Layers().Add(Objects(), true);
    }

    engine::MapControl& Map() { return *editor->QuonMap(); }
    engine::EditHistory* MapHistory() { return Map().EditHistory(); }
    // An interceptor may hold references to a test's local variables, so it must not outlive that
    // test.
    void TearDown() override { common::SetMessageInterceptor(nullptr); }

    project::MainState& State() { return editor->State(); }

    // The handler is empty because the tools look at the checked state of the action and nothing
    // has to run.
    void AddOption(ActionName name, bool checked)
    {
        editor->Actions().Add(
            {.name = name, .checkable = true, .checked = checked}, [] {});
    }

    // Waits for the pass the timer runs.
    void WaitForPass() { ::walls::test::WaitForWallPass(*tools); }

    // The order of these two matters: the tools keep a reference to the editor, and members are
    // destroyed in reverse, so the tools go first.
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<WallTools> tools;
};

// Follows one wall from the shared state to the object record, then through the pass to the wall
// layer, and back again by undo.
TEST_F(WallToolsTest, DrawnWallIsStoredAndTheWallLayerRebuilt)
{
    State().ToolMode = kToolWall;
    State().WallThickness = 38;
    State().WallKindIndex = 2;
    State().WallMaterialIndex = 2;
    State().TrackStartPoint = {0, 0};
    State().TrackCurrentPoint = {5, 0};
    const engine::GeoLine axis(Points{{0, 0}, {5, 0}});
    const WallBuildResult built = tools->BuildWalls(&axis);
    ASSERT_EQ(built.WallIds.size(), 1u);
    EXPECT_EQ(editor->project_.starts, 1) << "the tool is armed again";
    EXPECT_EQ(editor->project_.undoUpdates, 1);
    ASSERT_TRUE(MapHistory()) << "the object layer was made editable for the step";
    EXPECT_EQ(MapHistory()->Count(), 1);

    engine::RecordsetPtr rs = Objects()->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("perimeter2")), QStringLiteral("38"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("field1")), QStringLiteral("Кирпич"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("obj_name")), QStringLiteral("Капитальная"));

    // The build has only armed the pass at this point; the keys are read after the wait.
    EXPECT_TRUE(tools->Combiner().IsArmed());
    WaitForPass();
    EXPECT_EQ(MainKeys(), QStringList({"wall", "wall_1_1"}));
    ASSERT_FALSE(editor->progress.isEmpty());
    EXPECT_TRUE(editor->progress.contains(QStringLiteral("Обновление стен...99%")));
    // The progress text reached 99% during the pass, and the status field must be blank once it is
    // over.
    EXPECT_EQ(editor->StatusText(project::kStatusProgress), QString());

    // Undo and the message that follows it leave the layer empty again.
    ASSERT_TRUE(Map().Undo());
    editor->services().Walls().WallUpdateMessage();
    WaitForPass();
    EXPECT_TRUE(MainKeys().isEmpty());
}

// Mode 2 stores the bare axis as a line; the typed length is added to the start point, so 1 + 3
// gives the end at X = 4.
TEST_F(WallToolsTest, ConventionalModeAndTypedWalls)
{
    State().ToolMode = kToolWall;
    State().WallMaterialIndex = 3;
    tools->ConventionalWallMode = 2;
    State().TrackStartPoint = {1, 1};
    ASSERT_TRUE(tools->BuildTypedWall(QStringLiteral("3"), QStringLiteral("0")).Built());
    engine::RecordsetPtr rs = Objects()->Query(QString());
    rs->MoveFirst();
    EXPECT_EQ(rs->GetGeometry()->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("obj_name")), QStringLiteral("Условная"));
    EXPECT_EQ(State().TrackCurrentPoint.X, 4) << "the typed end goes back into the shared state";

    tools->ConventionalWallMode = 0;
    State().ToolMode = kToolFourWalls;
    EXPECT_EQ(tools->BuildTypedFourWalls(QStringLiteral("4"), QStringLiteral("3")).WallIds.size(),
              4u);
    // Two steps, not five: the typed wall is one and the four walls together are the other, so one
    // undo removes the whole room.
    EXPECT_EQ(MapHistory()->Count(), 2);
}

// With the fix-to-axes option on, the end (3, 1.2) leans towards x, so Y and the angle become 0
// and the length reads 3.00 instead of the slanted 3.23.
TEST_F(WallToolsTest, PreviewOnTheMapsTrackingLayer)
{
    AddOption(ACT_GEOBUILD_FIX_XY, true);
    State().ToolMode = kToolWall;
    State().TrackStartPoint = {0, 0};
    State().TrackCurrentPoint = {3, 1.2};
    State().TrackAngle = 21.8;
    Map().TrackingLayer().Add(engine::GeoPoint(9, 9), engine::Style{}); // an older preview
    editor->services().Walls().PreviewWall();
    engine::TrackingLayer& tracking = Map().TrackingLayer();
    // Two items, not three: the older point has been cleared. Items count from 1, the wall's shape
    // first and its caption second.
    ASSERT_EQ(tracking.Count(), 2);
    EXPECT_EQ(tracking.Item(1)->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(tracking.ItemStyle(1), State().StyleSet.TrackShapeStyle());
    EXPECT_EQ(tracking.Item(2)->GeometryType(), engine::kGeoText);
    // Snapped: the end point and the angle go back into the shared state.
    EXPECT_EQ(State().TrackCurrentPoint.Y, 0);
    EXPECT_EQ(State().TrackAngle, 0);
    EXPECT_EQ(tools->LastSnap().EditWallLen, QStringLiteral("3.00"));

    // Without the caption the shape alone remains, which also shows that the preceding preview was
    // replaced.
    State().TrackingInfoShow = false;
    tools->PreviewWall();
    EXPECT_EQ(tracking.Count(), 1);
}

TEST_F(WallToolsTest, ThematicOnTheWallLayer)
{
    AddOption(ACT_CAPITAL_NOBOLD, true);
    State().FloorSpecColor = QStringLiteral("clBlue");
    // Applied twice on purpose: the theme must still have 44 items afterwards, not 88.
    for (int i = 0; i < 2; ++i)
        editor->services().Walls().ApplyWallThematic(false, QStringLiteral("-1"));
    const engine::LayerTheme& theme = Map().Layers().Item(QStringLiteral("main_1@kvz"))->Theme();
    ASSERT_EQ(theme.Count(), 44);
    EXPECT_EQ(theme.Expression(), QStringLiteral("type_"));
    EXPECT_TRUE(theme.Visible());
    EXPECT_EQ(theme.ItemValue(2), QStringLiteral("wall_1"));
    EXPECT_EQ(theme.ItemStyle(2)->LineWidth, 1) << "thin load-bearing walls";
    // The low byte is red, as the rgb helper further down unpacks it: red 0x00, green 0x71, blue
    // 0xFF.
    EXPECT_EQ(theme.ItemStyle(2)->Color, 0xFF7100u);
    EXPECT_EQ(State().StyleSet.WallThematicBaseStyle().Color, 0xFF7100u);

    // The look-up goes to that theme by the key the description is drawn with.
    const engine::Style* style = editor->services().Walls().GetWallThematicStyle(
        QStringLiteral("column"), QString(), QStringLiteral("Металл"));
    ASSERT_TRUE(style);
    EXPECT_EQ(*style, *theme.ItemStyle(30)); // wall_8_0

    // A floor whose wall layer is not on the map is said so.
    QStringList boxes;
    // Answers OK in place of a message box, so that nothing waits for a user, and keeps the text
    // for the checks.
    common::SetMessageInterceptor([&](const common::MessageRequest& r) {
        boxes << r.text;
        return common::mrOk;
    });
    tools->ApplyWallThematic(false, QStringLiteral("5"));
    EXPECT_EQ(boxes, QStringList({"Ошибка загрузки тематики стен. Возможно слой main поврежден."}));
    // No history map: nothing to theme, nothing said.
    tools->ApplyWallThematic(true, QStringLiteral("-1"));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(WallToolsTest, FourWallsOfTwoMaterialsDrawnMergedAndColoured)
{
    // Two load-bearing brick walls and two concrete partitions around a room, a partition
    // block wall across it.
    State().ToolMode = kToolWall;
    State().WallThickness = 40;
    // An ASSERT inside a lambda returns from the lambda alone, so the test goes on after a failed
    // wall. It also obliges the lambda to return void.
    auto draw = [&](engine::Point a, engine::Point b, int kind, int material) {
        State().WallKindIndex = kind;
        State().WallMaterialIndex = material;
        State().TrackStartPoint = a;
        State().TrackCurrentPoint = b;
        const engine::GeoLine axis(Points{a, b});
        ASSERT_TRUE(tools->BuildWalls(&axis).Built());
    };
    draw({0, 0}, {6, 0}, 2, 2);
    draw({6, 0}, {6, 4}, 2, 2);
    draw({6, 4}, {0, 4}, 1, 1);
    draw({0, 4}, {0, 0}, 1, 1);
    State().WallThickness = 12;
    draw({3, 0.4}, {3, 3.6}, 1, 11);
    WaitForPass();
    // Five walls give three typed records besides "wall", since walls of the same kind and
    // material are merged. The first number is the material index less one: 2 gives wall_1_1, 11
    // gives wall_10_0.
    EXPECT_EQ(MainKeys(), QStringList({"wall", "wall_0_2", "wall_1_1", "wall_10_0"}));

    tools->ApplyWallThematic(false, QStringLiteral("-1"));
    // Left, top, right, bottom: the 6 by 4 room with a margin of 1 on each side.
    ASSERT_TRUE(Map().SetViewBounds({-1, 5, 7, -1}));
    const QString file = kvz::test::outputPath(QStringLiteral("walls_floor_thematic.png"));
    ASSERT_TRUE(Map().OutputMapToFile(file, engine::kMapFilePng));
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    // Map pixels are used directly as image pixels, so the view must not change between the output
    // and these look-ups.
    auto colourAt = [&](engine::Point p) {
        const QPointF px = Map().MapToPixel(p);
        return image.pixelColor(static_cast<int>(px.x()), static_cast<int>(px.y()));
    };
    auto rgb = [](engine::ColorRef c) {
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    };
    const styles::WallColors& colours = State().StyleSet.WallMaterialColors;
    // The wall probes lie 0.2 inside the drawn lines, half of the 40 cm thickness, which keeps
    // them away from the outlines.
    EXPECT_EQ(colourAt({3, 0.2}), rgb(colours[2])) << "brick fill";
    EXPECT_EQ(colourAt({1.5, 3.8}), rgb(colours[1])) << "concrete fill";
    EXPECT_EQ(colourAt({1.5, 2}), QColor(Qt::white)) << "the room stays empty";
}

TEST_F(WallToolsTest, LiveTextsThroughTheServices)
{
    project::WallServices& walls = editor->services().Walls();
    auto length = walls.SegmentLengthText({0, 0}, {3, 0}, 0.5);
    ASSERT_TRUE(length);
    EXPECT_EQ(static_cast<engine::GeoText&>(*length).Parts().front().Text, QStringLiteral("3.00"));
    EXPECT_EQ(static_cast<engine::GeoText&>(*length).GetTextStyle().Color,
              State().StyleSet.TrackTextStyle().Color);
    // Three points on one straight line have no corner, so no angle text comes back.
    EXPECT_FALSE(walls.InnerAngleText({0, 0}, {1, 0}, {2, 0}));
    EXPECT_TRUE(walls.SegmentCaptionText(QStringLiteral("1"), {0, 0}, {1, 0}));
    // The first point stays in front and the others follow by distance from it: 5, 1, 3 become 1,
    // 3, 5.
    EXPECT_EQ(walls.SortPointsFromFirst(Points{{0, 0}, {5, 0}, {1, 0}, {3, 0}}),
              (Points{{0, 0}, {1, 0}, {3, 0}, {5, 0}}));
}

} // namespace
