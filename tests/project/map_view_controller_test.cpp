// The map view commands on a real map control over a real project datasource.

#include "tests/project/view_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"

#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "project/action_names.h"
#include "project/calculator_dialog.h"
#include "project/map_action.h"
#include "project/map_view_controller.h"
#include "project/object_kind.h"
#include "project/tool_table.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <map>
#include <set>

using namespace project::action_names;

using namespace project;
using kvz::test::ViewEditor;

namespace {

// The ring is listed as four corners without repeating the first. With x0 < x1 and y0 < y1 it runs
// counter-clockwise from the lower left, as map Y grows upward.
engine::GeoRegion Rect(double x0, double y0, double x1, double y1)
{
    return engine::GeoRegion(engine::Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A text geometry of one part anchored at (x, y), with its font height set explicitly. The floor
// drawing further down uses it for the room names, so the height also decides how large they
// appear in the saved pictures.
engine::GeoText Text(double x, double y, const QString& text)
{
    engine::GeoText t;
    t.AddPart({text, x, y, 0});
    engine::TextStyle s;
    s.FontHeight = 0.3;
    s.Align = 4;
    t.SetTextStyle(s);
    return t;
}

// Each test gets its own editor window with a project for floor 1 and a controller wired to it.
// The tests drive the controller through actions, Qt events or direct calls, then read the result
// back from the map control, the status bar and the counters in editor.project.
class MapViewTest : public ::testing::Test {
protected:
    // The project is made first, then the controller creates its actions, installs its services
    // and binds the map controls. The window gets its size before the floor is shown, because view
    // bounds and pixel positions in the tests depend on the size of the map control.
    void SetUp() override
    {
        editor.MakeProject(1);
        view.CreateActions();
        view.InstallServices();
        view.BindMapControls();
        editor.window.resize(900, 640);
        editor.ShowActive();
    }
    // A test's own answerer of the message boxes goes with it.
    void TearDown() override { common::SetMessageInterceptor(nullptr); }

    // Gives the N of 1:N for the main map, so 1:75 reads as 75. The tests compare this number and
    // not the raw view scale.
    double Denominator() const { return ScaleDenominator(editor.map->ViewScale()); }

    // One notch of the wheel at a widget pixel, through the application as the mouse sends it.
    void Wheel(engine::MapControl* map, QPointF at, bool forward, int delta = 120)
    {
        // Qt counts the wheel angle in eighths of a degree, so the default 120 is the 15 degrees
        // of one ordinary notch. Forward gives a positive vertical delta, backward a negative one.
        // A smaller delta, such as 40, plays a touchpad that sends a third of a notch.
        QWheelEvent event(at, map->mapToGlobal(at), QPoint(), QPoint(0, forward ? delta : -delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once and passes through event filters, so the new scale can be
        // checked on the next line without running the event loop.
        QApplication::sendEvent(map, &event);
    }

    QAction* Action(ActionName name) const
    {
        return editor.actions->Action(name);
    }

    // Must stay declared before view: the controller is constructed over the editor, and members
    // are destroyed in reverse order, so the controller goes while the editor still exists.
    ViewEditor editor;
    MapViewController view{editor};
};

} // namespace

// The expected steps are 100 to 75 going in, then 75 to 100 to 125 going out. Scales are compared
// as whole denominators, while the point under the cursor may drift by no more than 1e-9.
TEST_F(MapViewTest, TheWheelFromOneHundredGoesToTheNextScaleAndKeepsThePointUnderTheCursor)
{
    ASSERT_TRUE(view.SetMapScale(100));
    EXPECT_EQ(editor.StatusText(kStatusScale), QString::fromUtf8("Масштаб 1:100"));
    editor.map->SetCenter({5, 5});
    const QPointF cursor(123, 87);
    // Taken before the wheel turns, as the reference for the whole zoom sequence. The cursor is
    // away from the middle of the view, so a zoom about the centre would shift this point and fail
    // the checks.
    const engine::Point before = editor.map->PixelToMap(cursor);

    Wheel(editor.map, cursor, true);
    EXPECT_DOUBLE_EQ(Denominator(), 75);
    EXPECT_EQ(editor.StatusText(kStatusScale), QString::fromUtf8("Масштаб 1:75"));
    engine::Point after = editor.map->PixelToMap(cursor);
    EXPECT_NEAR(after.X, before.X, 1e-9);
    EXPECT_NEAR(after.Y, before.Y, 1e-9);
    // The coordinates in the status bar must match the point under the cursor after the zoom.
    // Since that point has not moved, the text is built from the position recorded earlier.
    EXPECT_EQ(editor.StatusText(kStatusCoordinates), CursorStatusText(before.X, before.Y));

    // Out again by two notches: 1:100, then 1:125; the point stays each time.
    Wheel(editor.map, cursor, false);
    // Second notch out. Two single steps are sent so that 75 goes through 100 and ends at 125; the
    // position is compared with the one from before all three turns, so errors may not add up.
    Wheel(editor.map, cursor, false);
    EXPECT_DOUBLE_EQ(Denominator(), 125);
    after = editor.map->PixelToMap(cursor);
    EXPECT_NEAR(after.X, before.X, 1e-9);
    EXPECT_NEAR(after.Y, before.Y, 1e-9);

    // A turned map keeps the point as well.
    editor.map->SetRotationAngle(30);
    // Turning the map puts another map point under the same pixel, so a new reference is needed;
    // the earlier one no longer applies.
    const engine::Point turned = editor.map->PixelToMap(cursor);
    Wheel(editor.map, cursor, true);
    EXPECT_DOUBLE_EQ(Denominator(), 100);
    EXPECT_NEAR(editor.map->PixelToMap(cursor).X, turned.X, 1e-9);
    EXPECT_NEAR(editor.map->PixelToMap(cursor).Y, turned.Y, 1e-9);
}

// Covers three limits of the wheel: deltas below a notch are collected, a busy editor ignores the
// wheel, and 1:1 is the closest scale it reaches.
TEST_F(MapViewTest, WheelPartsOfANotchAddUpAndTheWheelRestsWhileBusyOrAtOneToOne)
{
    view.SetMapScale(100);
    const QPointF cursor(200, 200);
    // A touchpad's small turns: one step once they make a notch.
    Wheel(editor.map, cursor, true, 40);
    // The sum is now 40 + 40 = 80, still below 120, so the scale stays at 100. The third turn
    // brings it to 120 and makes the single step to 75.
    Wheel(editor.map, cursor, true, 40);
    EXPECT_DOUBLE_EQ(Denominator(), 100);
    Wheel(editor.map, cursor, true, 40);
    EXPECT_DOUBLE_EQ(Denominator(), 75);

    {
        // The guard marks the editor busy until the end of this block. A full notch sent meanwhile
        // must leave 1:75 as it is.
        BusyGuard busy(editor.state);
        Wheel(editor.map, cursor, true);
        EXPECT_DOUBLE_EQ(Denominator(), 75);
    }

    view.SetMapScale(1);
    // At 1:1 a notch forward has no closer scale to go to. The centre is recorded because the zoom
    // also moves the map to hold the cursor point, and a refused step must not shift the view
    // either.
    const engine::Point centre{editor.map->CenterX(), editor.map->CenterY()};
    Wheel(editor.map, cursor, true);
    EXPECT_DOUBLE_EQ(Denominator(), 1);
    EXPECT_EQ(editor.map->CenterX(), centre.X);
    // The way out stays open at the limit: one notch back goes from 1:1 to 1:2.
    Wheel(editor.map, cursor, false);
    EXPECT_DOUBLE_EQ(Denominator(), 2);

    // From 1:10 the wheel goes on in.
    view.SetMapScale(10);
    Wheel(editor.map, cursor, true);
    EXPECT_DOUBLE_EQ(Denominator(), 9);
}

// The history map does not follow the scale steps of the main map. It halves or doubles: 200 goes
// to 100 going in, then 200 and 400 going out.
TEST_F(MapViewTest, TheHistoryMapZoomsByHalvesAndOtherWidgetsAreLeftAlone)
{
    // The panel is shown and pending events are run first, so that the history map has been
    // through its show and layout events before the wheel reaches it.
    editor.panelHist->show();
    QApplication::processEvents();
    ASSERT_TRUE(view.SetHistMapScale(200));
    Wheel(editor.hist, QPointF(20, 20), true);
    EXPECT_DOUBLE_EQ(ScaleDenominator(editor.hist->ViewScale()), 100);
    Wheel(editor.hist, QPointF(20, 20), false);
    Wheel(editor.hist, QPointF(20, 20), false);
    EXPECT_DOUBLE_EQ(ScaleDenominator(editor.hist->ViewScale()), 400);

    view.SetMapScale(100);
    // Built by hand and sent to the scroll bar, since the Wheel helper takes a map control. The
    // main map's scale must not react to a wheel turned over another widget.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.ScrollBarHor(), &event);
    EXPECT_DOUBLE_EQ(Denominator(), 100);
}

// The bars do not stand for a position in the drawing. The thumb rests at 50 in a range up to 100,
// a move of it pushes the map one way, and it then returns to 50, so scrolling has no end in
// either direction.
TEST_F(MapViewTest, ScrollBarsBesideTheMapAreAJoystickThatSpringsBack)
{
    ASSERT_TRUE(view.ScrollBarHor());
    ASSERT_TRUE(view.ScrollBarVer());
    EXPECT_EQ(view.ScrollBarHor()->objectName(), QStringLiteral("ScrollBarHor"));
    EXPECT_EQ(view.ScrollBarHorHist()->objectName(), QStringLiteral("ScrollBarHorHist"));
    EXPECT_EQ(view.ScrollBarHor()->value(), 50);
    EXPECT_EQ(view.ScrollBarHor()->maximum(), 100);
    // The map keeps its panel; the bars stand at its right and bottom.
    EXPECT_TRUE(editor.panelMap->isAncestorOf(editor.map));
    EXPECT_GE(view.ScrollBarVer()->geometry().left(), editor.map->geometry().right());
    EXPECT_GE(view.ScrollBarHor()->geometry().top(), editor.map->geometry().bottom());

    view.SetMapScale(100);
    editor.map->SetCenter({10, 10});
    const engine::Rect b = editor.map->ViewBounds();
    // A single step is a fifth of the distance from the centre to the edge, a tenth of the full
    // view. If the left edge were at 0 with the centre at 10, the step would be 2. Taking it from
    // the view bounds keeps the test independent of the window size.
    const double stepX = (10 - b.Left) / 5;
    const double stepY = (b.Top - 10) / 5;

    // triggerAction does what a click on the bar's arrow does. The horizontal step must move X
    // alone and leave the thumb at rest.
    view.ScrollBarHor()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_NEAR(editor.map->CenterX(), 10 + stepX, 1e-9);
    EXPECT_DOUBLE_EQ(editor.map->CenterY(), 10);
    EXPECT_EQ(view.ScrollBarHor()->value(), 50);

    // A vertical step back moves the thumb up, and up on the map is a larger Y, so the centre goes
    // to 10 + stepY. The bar and the map axis run in opposite directions.
    view.ScrollBarVer()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_NEAR(editor.map->CenterY(), 10 + stepY, 1e-9);
    EXPECT_EQ(view.ScrollBarVer()->value(), 50);

    editor.map->SetCenter({10, 10});
    // A page step is half the view: the centre lands on what was the bottom edge. The bounds must
    // be read before the step, because they move with it.
    const engine::Rect before = editor.map->ViewBounds();
    view.ScrollBarVer()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NEAR(editor.map->CenterY(), before.Bottom, 1e-9);
    EXPECT_EQ(view.ScrollBarVer()->value(), 50);

    // A drag: each move of the thumb is a step; letting go returns the thumb to the middle
    // and leaves the map where the drag put it.
    editor.map->SetCenter({10, 10});
    QScrollBar* bar = view.ScrollBarHor();
    // Holding the slider down is what tells a drag from a click. While it is held the thumb may
    // stand off the middle, at 70 in the check below, without being sent back.
    bar->setSliderDown(true);
    bar->setSliderPosition(60);
    bar->setSliderPosition(70);
    // Two moves make two steps, though the thumb went 20 units from the middle. The number of
    // moves counts here, not the distance.
    EXPECT_NEAR(editor.map->CenterX(), 10 + 2 * stepX, 1e-9);
    EXPECT_EQ(bar->value(), 70);
    bar->setSliderDown(false);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_NEAR(editor.map->CenterX(), 10 + 2 * stepX, 1e-9);

    // The scroll handler is called directly with the end-of-scroll code. The position is passed by
    // reference, and the handler must bring it from 100 back to 50.
    int pos = 100;
    view.ScrollMainMap(bar, nullptr, pos, kScrollEnd);
    EXPECT_EQ(pos, 50);
}

// The union of 0..4 by 0..3 and 10..12 by 20..26 is 0..12 by 0..26, so the centre must be (6, 13).
// The records at 500 and -900 lie far outside; taking in either would throw the centre off at
// once.
TEST_F(MapViewTest, FloorExtentUnitesTheLayersAndSkipsTheUnderlayAndTheSitePlan)
{
    editor.Add(QStringLiteral("object_1"), Rect(0, 0, 4, 3), QStringLiteral("wall"));
    editor.Add(QStringLiteral("room_1"), Rect(10, 20, 12, 26));
    // The site plan's amenity table is no part of the drawing.
    ASSERT_TRUE(project::CreateFloorDatasets(*editor.kvz, 99));
    editor.Add(QStringLiteral("object_99"), Rect(500, 500, 510, 510));
    // The dataset is made a layer of the map on purpose. It is then skipped although it is among
    // the layers, not because it is absent from them.
    editor.map->Layers().Add(editor.Dataset(QStringLiteral("blago_99")), false);
    editor.Add(QStringLiteral("blago_99"), Rect(-900, -900, -800, -800));

    view.ZoomToFloorExtent();
    // The bounds are checked as inequalities with a small tolerance, since the view has the shape
    // of the window and shows more than the 12 units of width that the drawing needs.
    const engine::Rect b = editor.map->ViewBounds();
    EXPECT_NEAR(editor.map->CenterX(), 6, 1e-9);
    EXPECT_NEAR(editor.map->CenterY(), 13, 1e-9);
    EXPECT_LE(b.Left, 0 + 1e-9);
    EXPECT_GE(b.Right, 12 - 1e-9);
    EXPECT_LE(b.Bottom, 0 + 1e-9);
    EXPECT_GE(b.Top, 26 - 1e-9);
    // The taller side fills the view.
    EXPECT_NEAR(b.Top - b.Bottom, 26, 1e-6);

    // The action does the same.
    editor.map->SetCenter({300, 300});
    // The centre was moved away to 300 first, so finding it back at 6 shows that the action did
    // the work and not the call before it.
    ASSERT_TRUE(editor.actions->Execute(ACT_ENTIRE));
    EXPECT_NEAR(editor.map->CenterX(), 6, 1e-9);
}

// With no records the view falls back to the square from (0, 0) to (10, 10), centred at (5, 5).
// The shorter side of the view spans exactly 10; the longer one shows more, depending on the
// window.
TEST_F(MapViewTest, AnEmptyFloorShowsTenMetresFromTheOrigin)
{
    view.ZoomToFloorExtent();
    const engine::Rect b = editor.map->ViewBounds();
    EXPECT_NEAR(editor.map->CenterX(), 5, 1e-9);
    EXPECT_NEAR(editor.map->CenterY(), 5, 1e-9);
    EXPECT_NEAR(std::min(b.Right - b.Left, b.Top - b.Bottom), 10, 1e-6);

    // Without the project nothing moves.
    editor.map->SetCenter({77, 77});
    // Closing the project's datasource by its alias takes the floor's datasets away. The command
    // must then return without touching the view, not even to show the default square.
    editor.ws.Datasources().Close(QStringLiteral("kvz"));
    view.ZoomToFloorExtent();
    EXPECT_EQ(editor.map->CenterX(), 77);
}

// The odd centres, 77 and -5, are markers: if one is still there after a command, the view was not
// moved.
TEST_F(MapViewTest, ZoomToLayerAndTheHistoryExtentChangeNothingWithoutRecords)
{
    editor.map->SetCenter({77, 77});
    view.ZoomToLayer(QStringLiteral("object_1"));
    EXPECT_EQ(editor.map->CenterX(), 77);
    view.ZoomToLayer(QStringLiteral("imgfile"));
    EXPECT_EQ(editor.map->CenterX(), 77);
    // One record is enough to give the layer an extent. 100..104 by 100..102 has its centre at
    // (102, 101).
    editor.Add(QStringLiteral("object_1"), Rect(100, 100, 104, 102));
    view.ZoomToLayer(QStringLiteral("object_1"));
    EXPECT_NEAR(editor.map->CenterX(), 102, 1e-9);
    EXPECT_NEAR(editor.map->CenterY(), 101, 1e-9);

    // Without the underlay the command says so and nothing moves.
    QStringList messages;
    // The interceptor collects the text and answers OK in place of the user, so the message box
    // cannot stop the test waiting for a click.
    common::SetMessageInterceptor([&](const common::MessageRequest& r) {
        messages << r.text;
        return int(common::mrOk);
    });
    editor.map->SetCenter({77, 77});
    editor.actions->Execute(ACT_ENTIRE_ADD);
    common::SetMessageInterceptor(nullptr);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("Нет открытого слоя подложки.")});
    EXPECT_EQ(editor.map->CenterX(), 77);

    // The history map: its datasource, its layers; nothing without records.
    auto history = editor.ws.CreateDataSource(editor.dir.filePath(QStringLiteral("hist.sdb")),
                                              QLatin1String(kHistoryAlias), kProjectSourceType);
    ASSERT_TRUE(history);
    ASSERT_TRUE(CreateFloorDatasets(*history, 2));
    // The history datasource is opened under its own alias and holds floor 2, and one of its
    // datasets becomes a layer of the history map. The layer is still empty, so the first zoom
    // below must leave the centre at -5.
    editor.hist->Layers().Add(history->Datasets().Item(QStringLiteral("object_2")));
    editor.hist->SetCenter({-5, -5});
    view.ZoomToHistoryExtent();
    EXPECT_EQ(editor.hist->CenterX(), -5);
    // The condition is false for each record, so the query returns an empty recordset that serves
    // just for adding. The record counts once Update has succeeded, which is why both calls are
    // asserted.
    auto rs = history->Datasets().Item(QStringLiteral("object_2"))->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(rs->AddNew(Rect(40, 40, 50, 60)) && rs->Update());
    view.ZoomToHistoryExtent();
    EXPECT_NEAR(editor.hist->CenterX(), 45, 1e-9);
    EXPECT_NEAR(editor.hist->CenterY(), 50, 1e-9);
}

// Scales come from the popup menu, from the standard-scale command that reads FloorScaleFix, and
// from direct calls. All three paths are checked by the resulting scale of the map.
TEST_F(MapViewTest, FixedAndStandardScales)
{
    QMenu* zoom = view.PopupMenuZoom();
    ASSERT_TRUE(zoom);
    QStringList captions;
    for (QAction* a : zoom->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"1:50", "1:100", "1:200", "1:500", "1:1000", "1:2000",
                                     "1:5000", "1:10000"}));
    // The item is found by its object name, not by its caption or its place in the list, so
    // reordering the menu does not disturb this part.
    for (QAction* a : zoom->actions())
        if (a->objectName() == QLatin1String("POPUP_ZOOMTO_200"))
            a->trigger();
    EXPECT_DOUBLE_EQ(Denominator(), 200);
    EXPECT_EQ(editor.StatusText(kStatusScale), QString::fromUtf8("Масштаб 1:200"));

    // 300 is not one of the scales in the menu, and the command leaves the view at 200. 1000 is
    // one of them and is taken.
    editor.state.FloorScaleFix = QStringLiteral("300");
    editor.actions->Execute(TOOL_TOOL_ZOOM_STANDART);
    EXPECT_DOUBLE_EQ(Denominator(), 200);
    editor.state.FloorScaleFix = QStringLiteral("1000");
    editor.actions->Execute(TOOL_TOOL_ZOOM_STANDART);
    EXPECT_DOUBLE_EQ(Denominator(), 1000);

    // A scale the map cannot take leaves the view and still shows the scale.
    EXPECT_FALSE(view.SetMapScale(0));
    EXPECT_DOUBLE_EQ(Denominator(), 1000);
    EXPECT_EQ(editor.StatusText(kStatusScale), QString::fromUtf8("Масштаб 1:1000"));

    // The standard-scale button opens the scales from its arrow.
    QApplication::processEvents();
    // A toolbar creates the button for an action itself, so it has to be asked for through
    // widgetForAction. With MenuButtonPopup the arrow opens the menu while the button proper still
    // runs the command.
    auto* button =
        qobject_cast<QToolButton*>(editor.actions->ToolBar(QStringLiteral("TOOLBAR_VIEW"))
                                       ->widgetForAction(Action(TOOL_TOOL_ZOOM_STANDART)));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
}

// Starting a tool resets the previous one, checks its own action, gives both maps the same action
// code and names the tool in the status bar. The codes are the numbers read back from the map
// controls.
TEST_F(MapViewTest, ViewToolsArmTheMapsAndSayWhichToolRuns)
{
    struct Case {
        ActionName action;
        int mapAction;
        const char* status;
    };
    const Case cases[] = {
        {ACT_TOOL_PAN, 1, "Текущий инструмент: Перемещение карты"},
        {ACT_TOOL_ZOOM_IN, 2, "Текущий инструмент: Увеличение плана"},
        {ACT_TOOL_ZOOM_OUT, 3, "Текущий инструмент: Уменьшение плана"},
        {ACT_TOOL_ZOOM_FREE, 102, "Текущий инструмент: Свободное масштабирование плана"},
        {ACT_TOOL_SELECT, 1005, "Текущий инструмент: Выделение объектов"},
    };
    EXPECT_TRUE(Action(ACT_TOOL_NULL)->isChecked());
    for (const Case& c : cases) {
        // Counted before the command so that each tool is held to exactly one reset; a second one,
        // or none, would fail here.
        const int resets = editor.project.resets;
        ASSERT_TRUE(editor.actions->Execute(c.action)) << c.action;
        EXPECT_EQ(editor.project.resets, resets + 1) << c.action;
        EXPECT_TRUE(Action(c.action)->isChecked()) << c.action;
        EXPECT_FALSE(Action(ACT_TOOL_NULL)->isChecked());
        EXPECT_EQ(MapAction(*editor.map), c.mapAction) << c.action;
        EXPECT_EQ(MapAction(*editor.hist), c.mapAction) << c.action;
        EXPECT_EQ(editor.StatusText(kStatusTool), QString::fromUtf8(c.status));
    }

    // F2 steps select → pan → zoom in → zoom out → select; free zoom goes to select.
    const ActionName cycle[] = {ACT_TOOL_PAN, ACT_TOOL_ZOOM_IN, ACT_TOOL_ZOOM_OUT, ACT_TOOL_SELECT};
    // The cycle relies on the table above ending with the selection tool, which is still running
    // here. Four steps from it pass through pan and the two zooms and come back to it.
    for (ActionName next : cycle) {
        editor.actions->Execute(ACT_TOOL_SELECTOR);
        EXPECT_TRUE(Action(next)->isChecked()) << next;
    }
    editor.actions->Execute(ACT_TOOL_ZOOM_FREE);
    editor.actions->Execute(ACT_TOOL_SELECTOR);
    EXPECT_TRUE(Action(ACT_TOOL_SELECT)->isChecked());
    EXPECT_EQ(Action(ACT_TOOL_SELECTOR)->shortcut(), QKeySequence(Qt::Key_F2));

    // The pan tool is started first, so that the return to selection is a real change and not the
    // state left by the lines above.
    editor.actions->Execute(ACT_TOOL_PAN);
    editor.actions->Execute(ACT_TOOL_SPACE);
    EXPECT_TRUE(Action(ACT_TOOL_SELECT)->isChecked());
}

// While the selection tool runs, the two switches choose what the main map does: 1005 for plain
// selection, 40 with vertex editing on, 41 with adding on as well. Each Execute toggles one
// switch.
TEST_F(MapViewTest, VertexSwitchesFollowTheSelectionTool)
{
    editor.actions->Execute(ACT_TOOL_SELECT);
    editor.actions->Execute(ACT_OBJ_VERTEX);
    EXPECT_TRUE(Action(ACT_OBJ_VERTEX)->isChecked());
    EXPECT_EQ(MapAction(*editor.map), 40);
    editor.actions->Execute(ACT_OBJ_VERTEX_ADD);
    EXPECT_EQ(MapAction(*editor.map), 41);
    // Switching adding off returns to vertex editing.
    editor.actions->Execute(ACT_OBJ_VERTEX_ADD);
    EXPECT_FALSE(Action(ACT_OBJ_VERTEX_ADD)->isChecked());
    EXPECT_TRUE(Action(ACT_OBJ_VERTEX)->isChecked());
    EXPECT_EQ(MapAction(*editor.map), 40);
    editor.actions->Execute(ACT_OBJ_VERTEX);
    EXPECT_EQ(MapAction(*editor.map), 1005);

    // The selection tool takes the switches along; the history map stays on selection.
    editor.actions->Execute(ACT_OBJ_VERTEX);
    editor.actions->Execute(ACT_TOOL_PAN);
    editor.actions->Execute(ACT_TOOL_SELECT);
    EXPECT_EQ(MapAction(*editor.map), 40);
    EXPECT_EQ(MapAction(*editor.hist), 1005);

    // With another tool running the switches only change their checks.
    editor.actions->Execute(ACT_TOOL_PAN);
    // The switch was on, so this press turns it off. The map stays with the pan tool's code 1,
    // because the selection tool is not the one running.
    editor.actions->Execute(ACT_OBJ_VERTEX);
    EXPECT_FALSE(Action(ACT_OBJ_VERTEX)->isChecked());
    EXPECT_EQ(MapAction(*editor.map), 1);
    EXPECT_EQ(Action(ACT_OBJ_VERTEX)->shortcut(), QKeySequence(Qt::Key_F4));
}

// Three answers are given to one opening of the dialog. A lone "-" and a lone "." are refused with
// the text for a field without a value, and "-12.5" is accepted and becomes the map's angle.
TEST_F(MapViewTest, TheRotationDialogRefusesASignOrAPointAlone)
{
    common::TFormDialog& dialog = *editor.dialog;
    QStringList refusals;
    QStringList warnings;
    // Collects message boxes apart from the dialog's own refusals. The list must stay empty: a
    // refused value is reported through ValidationMessage, not through a box.
    common::SetMessageInterceptor([&](const common::MessageRequest& r) {
        warnings << r.text;
        return int(common::mrOk);
    });
    int round = 0;
    const std::vector<QString> typed = {QStringLiteral("-"), QStringLiteral("."),
                                        QStringLiteral("-12.5")};
    {
        // A refused answer leaves the dialog standing for the next one.
        const kvz::test::ModalAnswer answer(
            [&](QWidget* w) {
                // A failed ASSERT inside the lambda leaves the lambda alone, not the test, so the
                // number of rounds is checked again after the dialog has closed.
                ASSERT_EQ(w, &dialog);
                auto* edit = qobject_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B0")));
                if (round == 0) {
                    EXPECT_EQ(edit->text(), QStringLiteral("0"));
                }
                edit->setText(typed[static_cast<std::size_t>(round)]);
                // A false result means the value was refused and the dialog is still open, which
                // lets the next round type another one. A true result ends the dialog and lets
                // Execute return.
                const bool passed = dialog.BSaveClick();
                if (!passed)
                    refusals << dialog.ValidationMessage();
                ++round;
            },
            3);
        // The dialog is modal, so this call returns once the answers have closed it. The answerer
        // has to exist before the call, which is why it is set up first in the same block.
        editor.actions->Execute(ACT_ROTATE);
    }
    common::SetMessageInterceptor(nullptr);

    EXPECT_EQ(round, 3);
    EXPECT_EQ(refusals, (QStringList{QString::fromUtf8("Поле должно иметь значение."),
                                     QString::fromUtf8("Поле должно иметь значение.")}));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_DOUBLE_EQ(editor.map->RotationAngle(), -12.5);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Поворот карты"));
    EXPECT_EQ(dialog.FieldLabel(QStringLiteral("B0"))->text(), QString::fromUtf8("Повернуть на"));

    // Cancelled: nothing changes.
    {
        // On a second opening the field starts from the map's present angle, -12.5. Typing 90 and
        // cancelling must leave that angle in force.
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            ASSERT_EQ(w, &dialog);
            auto* edit = qobject_cast<QLineEdit*>(dialog.FieldControl(QStringLiteral("B0")));
            EXPECT_EQ(edit->text(), QStringLiteral("-12.5"));
            edit->setText(QStringLiteral("90"));
            dialog.CancelButton()->click();
        });
        editor.actions->Execute(ACT_ROTATE);
    }
    EXPECT_DOUBLE_EQ(editor.map->RotationAngle(), -12.5);
}

// For walls, doors and columns the kind is the type with an underscore, whatever the level says:
// "wall" with level "house" gives "wall_". A label or an empty type takes the level instead, and a
// level that was not set gives "NULL". Room and cosmetic records go by their dataset, and an
// unknown dataset gives an empty kind.
TEST_F(MapViewTest, ObjectKindsOfRecordsInTheProjectDatasets)
{
    // A null type or level leaves that field of the new record unset, which is not the same as
    // setting it to an empty string.
    struct Row {
        const char* dataset;
        const char* type;
        const char* level;
        const char* kind;
    };
    const Row rows[] = {
        {"object_1", "door", "", "door_"},       {"object_1", "wall", "house", "wall_"},
        {"object_1", "label", "house", "house"}, {"object_1", "label", nullptr, "NULL"},
        {"object_1", "", "land", "land"},        {"object_1", "column", "", "column_"},
        {"room_1", nullptr, nullptr, "room_"},   {"cosmetic_1", "123", nullptr, "cosmetic_"},
        {"x_1", nullptr, nullptr, ""},
    };
    for (const Row& row : rows) {
        const QString dataset = QString::fromLatin1(row.dataset);
        auto rs = editor.Dataset(dataset)->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(engine::GeoPoint(1, 1)));
        if (row.type && dataset != QLatin1String("x_1") && dataset != QLatin1String("room_1"))
            rs->SetFieldValue(QStringLiteral("type_"), QString::fromLatin1(row.type));
        if (row.level)
            rs->SetFieldValue(QStringLiteral("level_"), QString::fromLatin1(row.level));
        ASSERT_TRUE(rs->Update()) << engine::EngineError().Description().toStdString();
        // The record is read back by its ID through a new query, so the kind is worked out from
        // what was stored and not from the recordset still used for writing.
        auto one = editor.Dataset(dataset)->Query(QStringLiteral("QmID=%1").arg(rs->GetID()));
        ASSERT_TRUE(one && one->MoveFirst());
        EXPECT_EQ(GetObjectKind(dataset, *one), QString::fromLatin1(row.kind))
            << row.dataset << " " << (row.type ? row.type : "-");
        // Through the services, as the panels ask.
        EXPECT_EQ(editor.services().Project().GetObjectKind(dataset, *one),
                  QString::fromLatin1(row.kind));
    }
}

// The choice depends on the dataset, the type, the shape and the number of selected records, so
// the sample records repeat one of these while changing another.
TEST_F(MapViewTest, TheQuickMenuIsChosenByTheSelectedKind)
{
    // The same group is stored twice, once as a label and once without a type. The type alone
    // makes the difference between the label menu and the group menu.
    engine::GeoCompound group;
    group.AddGeometry(engine::GeoPoint(1, 1));
    group.AddGeometry(Text(2, 2, QStringLiteral("5")));
    const qint64 wall = editor.Add(QStringLiteral("object_1"), Rect(0, 0, 5, 0.2), "wall");
    const qint64 door = editor.Add(QStringLiteral("object_1"), Rect(1, 0, 2, 0.2), "door");
    const qint64 text = editor.Add(QStringLiteral("object_1"), Text(3, 3, QStringLiteral("А")));
    const qint64 label = editor.Add(QStringLiteral("object_1"), group, "label");
    const qint64 plain = editor.Add(QStringLiteral("object_1"), group);
    const qint64 point = editor.Add(QStringLiteral("object_1"), engine::GeoPoint(4, 4));
    const qint64 line =
        editor.Add(QStringLiteral("object_1"), engine::GeoLine(engine::Points{{0, 5}, {6, 5}}));
    // A plain rectangle without a type. Walls and doors have the same shape, so here the shape
    // decides because there is no type to go by.
    const qint64 region = editor.Add(QStringLiteral("object_1"), Rect(7, 7, 8, 8));
    const qint64 room = editor.Add(QStringLiteral("room_1"), Rect(0, 0, 5, 5));
    const qint64 cosmo = editor.Add(QStringLiteral("cosmetic_1"), Text(1, 1, QStringLiteral("1")));

    struct Case {
        const char* dataset;
        std::initializer_list<qint64> ids;
        QuickMenu menu;
    };
    const Case cases[] = {
        {"object_1", {wall}, QuickMenu::Wall},       {"object_1", {door}, QuickMenu::Door},
        {"object_1", {text}, QuickMenu::Text},       {"object_1", {label}, QuickMenu::Label},
        {"object_1", {plain}, QuickMenu::Group},     {"object_1", {point}, QuickMenu::Pt},
        {"object_1", {line}, QuickMenu::Line},       {"object_1", {region}, QuickMenu::Rect},
        {"room_1", {room}, QuickMenu::Room},         {"cosmetic_1", {cosmo}, QuickMenu::Cosmo},
        {"object_1", {wall, door}, QuickMenu::Many},
    };
    for (const Case& c : cases) {
        // Each selection replaces the one before it. The last case selects a wall and a door
        // together, and the number of records then outweighs their kinds.
        editor.Select(QString::fromLatin1(c.dataset), c.ids);
        EXPECT_EQ(view.ChosenQuickMenu(), c.menu) << c.dataset << " " << *c.ids.begin();
    }
    editor.map->Selection().Clear();
    EXPECT_EQ(view.ChosenQuickMenu(), QuickMenu::None);

    // On the site plan a polyline opens the abris menu.
    ASSERT_TRUE(CreateFloorDatasets(*editor.kvz, 99));
    // The floor shown has to change as well, not just the dataset: the same kind of geometry gave
    // the line menu on floor 1.
    editor.ShowFloor(99);
    const qint64 abris =
        editor.Add(QStringLiteral("object_99"), engine::GeoLine(engine::Points{{0, 0}, {3, 4}}));
    editor.Select(QStringLiteral("object_99"), {abris});
    EXPECT_EQ(view.ChosenQuickMenu(), QuickMenu::Abris);
}

TEST_F(MapViewTest, TheQuickMenuPopsUpWithTheCommandsThatExist)
{
    const qint64 wall = editor.Add(QStringLiteral("object_1"), Rect(0, 0, 5, 0.2), "wall");
    editor.Select(QStringLiteral("object_1"), {wall});
    int moves = 0;
    // Registers a wall command that counts its runs. It must be there before the menu is opened,
    // because the menu offers items for commands that are registered.
    editor.actions->Add({.name = ACT_WALL_MOVE,
                         .caption = QString::fromUtf8("Перемещение стены")},
                        [&] { ++moves; });
    ASSERT_TRUE(editor.actions->Execute(ACT_QUICK_MENU));
    QMenu* menu = view.QuickMenuWidget(QuickMenu::Wall);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenuQuickWall"));
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    // The wall commands not built yet have no item.
    EXPECT_EQ(items, (QStringList{QString::fromUtf8("Вкладка \"Инфо\""),
                                  QString::fromUtf8("Перемещение стены")}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(moves, 1);

    // The information item shows the information page.
    editor.infoTabs->setCurrentIndex(1);
    // Another tab was made current first, so that landing on the information page is the effect of
    // the menu item.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(editor.infoTabs->currentWidget()->objectName(), QStringLiteral("TabSheetInfo"));
    menu->hide();

    // The label item goes to the map's double-click handling.
    engine::GeoCompound group;
    group.AddGeometry(Text(2, 2, QStringLiteral("5")));
    editor.Select(QStringLiteral("object_1"),
                  {editor.Add(QStringLiteral("object_1"), group, "label")});
    // The menu is fetched for the chosen kind without popping it up; its items are ready to
    // trigger either way.
    QMenu* labelMenu = view.QuickMenuWidget(view.ChosenQuickMenu());
    ASSERT_TRUE(labelMenu);
    ASSERT_EQ(labelMenu->actions().size(), 1);
    EXPECT_EQ(labelMenu->actions().at(0)->text(), QString::fromUtf8("Изменить метку"));
    labelMenu->actions().at(0)->trigger();
    EXPECT_EQ(editor.project.doubleClicks, 1);
}

// With a selection, its dataset decides which layer is taken; without one, the floor's object
// layer is used. The command reports the new selection once, however many records it holds.
TEST_F(MapViewTest, SelectAllTakesTheSelectedLayerOrTheFloorObjects)
{
    const qint64 r1 = editor.Add(QStringLiteral("room_1"), Rect(0, 0, 5, 5));
    const qint64 r2 = editor.Add(QStringLiteral("room_1"), Rect(5, 0, 9, 5));
    const qint64 o1 = editor.Add(QStringLiteral("object_1"), Rect(0, 0, 5, 0.2), "wall");
    const qint64 o2 = editor.Add(QStringLiteral("object_1"), engine::GeoPoint(3, 3));
    const qint64 o3 = editor.Add(QStringLiteral("object_1"), engine::GeoPoint(4, 3));

    // One room is enough to point at the layer. The result must hold both rooms and none of the
    // objects.
    editor.Select(QStringLiteral("room_1"), {r1});
    const int updates = editor.project.selectionUpdates;
    editor.actions->Execute(ACT_SEL_ALL);
    EXPECT_EQ(editor.map->Selection().Dataset()->Name(), QStringLiteral("room_1"));
    EXPECT_EQ(editor.map->Selection().IDs(), (std::vector<qint64>{r1, r2}));
    EXPECT_EQ(editor.project.selectionUpdates, updates + 1);

    editor.map->Selection().Clear();
    editor.actions->Execute(ACT_SEL_ALL);
    EXPECT_EQ(editor.map->Selection().Dataset()->Name(), QStringLiteral("object_1"));
    EXPECT_EQ(editor.map->Selection().IDs(), (std::vector<qint64>{o1, o2, o3}));

    // An empty layer changes nothing.
    ASSERT_TRUE(CreateFloorDatasets(*editor.kvz, 2));
    editor.map->Selection().Clear();
    // The current floor becomes 2, whose datasets exist but hold no records. The selection must
    // stay empty and still belong to object_1, which shows that it was not switched to the empty
    // layer.
    editor.project.floor = QStringLiteral("2");
    editor.actions->Execute(ACT_SEL_ALL);
    EXPECT_EQ(editor.map->Selection().Count(), 0);
    EXPECT_EQ(editor.map->Selection().Dataset()->Name(), QStringLiteral("object_1"));
}

// Both timer handlers are called directly, so the test does not wait for real time and the order
// of events is fixed.
TEST_F(MapViewTest, TheDefaultViewTimerAndTheTrackerTimer)
{
    EXPECT_FALSE(view.TimerDefCenterMap()->isActive());
    EXPECT_EQ(view.TimerDefCenterMap()->interval(), 100);
    EXPECT_TRUE(view.TimerDefCenterMap()->isSingleShot());
    editor.services().Project().StartTimerDefCenterMap();
    EXPECT_TRUE(view.TimerDefCenterMap()->isActive());
    // The handler stops the timer itself, sets 1:100 with the centre at (0, 100) and starts the
    // selection tool. The timer was active just before, so the check after it is not an empty one.
    view.TimerDefCenterMapTimer();
    EXPECT_FALSE(view.TimerDefCenterMap()->isActive());
    EXPECT_DOUBLE_EQ(Denominator(), 100);
    EXPECT_EQ(editor.map->CenterX(), 0);
    EXPECT_EQ(editor.map->CenterY(), 100);
    EXPECT_TRUE(Action(ACT_TOOL_SELECT)->isChecked());

    // The reference-point constructions and the distance run their command again; every other
    // tool only clears.
    const std::set<int> rearmed = {501, 502, 503, 504, 505, 506, 507, 508, 901};
    std::map<QString, int> runs;
    // Tools whose command is not registered yet get one that counts its runs under the command's
    // name. Commands already present are left as they are, so they do not appear in the counts.
    for (const ToolFacts& f : StandardToolFacts())
        if (f.action && !editor.actions->Has(*f.action)) {
            const QString name = f.action->ToString();
            editor.actions->Add({.name = *f.action, .caption = name},
                                [&runs, name] { ++runs[name]; });
        }
    editor.services().Project().StartTimerTrackerClear();
    for (const ToolFacts& f : StandardToolFacts()) {
        runs.clear();
        // A fresh mark is put on the tracking layer for each tool, because the handler has to
        // clear it whichever tool is set.
        editor.map->TrackingLayer().Add(engine::GeoPoint(1, 1), engine::Style{});
        editor.state.ToolMode = f.code;
        view.TimerTrackerClearTimer();
        EXPECT_EQ(editor.map->TrackingLayer().Count(), 0) << f.code;
        const int expected = rearmed.count(static_cast<int>(f.code)) ? 1 : 0;
        // Looks up the runs of the tool's own command; a tool without a command counts as zero.
        // The size check below then catches a handler that ran the command of another tool.
        const auto own = f.action ? runs.find(f.action->ToString()) : runs.end();
        EXPECT_EQ(own == runs.end() ? 0 : own->second, expected) << f.code;
        EXPECT_EQ(int(runs.size()), expected) << f.code << " runs another command";
    }
}

// Calls to the project services reach the controller's relay first. It answers those about the
// view, such as SetMapScale, and hands others, such as FloorSuffix and ResetTool, to the services
// that were installed before it.
TEST_F(MapViewTest, TheRelayServesTheViewAndPassesTheRestOn)
{
    // Installed over the floor services of the test window.
    EXPECT_EQ(editor.services().Project().FloorSuffix(), QStringLiteral("1"));
    editor.services().Project().ResetTool();
    EXPECT_EQ(editor.project.resets, 1);
    editor.services().Project().SetMapScale(500);
    EXPECT_DOUBLE_EQ(Denominator(), 500);
    {
        // A second relay is stacked on the first, and the floor suffix must still come through
        // both. The block ends its life, after which the first one has to be in place and working.
        MapViewController second(editor);
        second.InstallServices();
        EXPECT_EQ(editor.services().Project().FloorSuffix(), QStringLiteral("1"));
    }
    // The second relay put the first back when it went.
    editor.services().Project().SetMapScale(200);
    EXPECT_DOUBLE_EQ(Denominator(), 200);
}

TEST_F(MapViewTest, TheCalculatorIsTheSetProgramOrTheBuiltInOne)
{
    QTemporaryDir programDir;
    // The settings file is placed in a temporary folder where nothing has been written yet. No
    // program is set, so the built-in calculator opens.
    common::GlobalVar().Settings.SettingsFile = programDir.filePath(QStringLiteral("settings.dat"));
    editor.actions->Execute(ACT_CALCULATOR);
    ASSERT_TRUE(view.Calculator());
    EXPECT_TRUE(view.Calculator()->isVisible());
    view.Calculator()->ExpressionEdit()->setText(QStringLiteral("(2.5+0.5)*4"));
    // (2.5 + 0.5) * 4 = 12: the brackets must be worked out first, since without them the result
    // would be 4.5.
    view.Calculator()->Calculate();
    EXPECT_EQ(view.Calculator()->ResultEdit()->text(), QStringLiteral("12"));
    view.Calculator()->hide();

    // A program that cannot start is named in an error box.
    ASSERT_TRUE(common::IniWriteString(
        common::GlobalVar().Settings.SettingsFile, QStringLiteral("INTERFACE"),
        QString::fromLatin1(kCalculatorKey), QStringLiteral("/nonexistent/calculator")));
    QStringList errors;
    common::SetMessageInterceptor([&](const common::MessageRequest& r) {
        errors << r.text;
        return int(common::mrOk);
    });
    editor.actions->Execute(ACT_CALCULATOR);
    common::SetMessageInterceptor(nullptr);
    // The settings path is global and the folder goes with this test, so it is cleared here. It
    // stands before the ASSERT, which would leave the test early and skip it.
    common::GlobalVar().Settings.SettingsFile.clear();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("/nonexistent/calculator")));
    // The built-in calculator was hidden earlier, so this shows that it does not open in place of
    // a program that failed to start.
    EXPECT_FALSE(view.Calculator()->isVisible());
}

TEST_F(MapViewTest, TheAdministratorModeShowsTheWorkspaceManager)
{
    // The dock is not visible to begin with, so the first run of the command must show it and the
    // second must hide it again.
    QDockWidget* manager =
        editor.Dock(QStringLiteral("PanelManager"), QString(), Qt::RightDockWidgetArea);
    EXPECT_FALSE(manager->isVisible());
    editor.actions->Execute(ACT_SETT_LAYERS);
    EXPECT_TRUE(manager->isVisible());
    editor.actions->Execute(ACT_SETT_LAYERS);
    EXPECT_FALSE(manager->isVisible());
}

namespace {

// A small floor: four walls round a room, an inner wall with a door gap, two room names.
void DrawFloor(ViewEditor& editor)
{
    // The wall fill 0x505050 has 80 in each channel, below the limit of 120 in Dark. The room
    // colour 0xC08040 contains 0xC0 = 192, so a room pixel cannot pass for a wall. The pixel
    // checks rest on this difference.
    engine::Style wall;
    wall.Color = 0;
    wall.FillColor = 0x505050;
    wall.FillStyle = 0;
    const auto addWall = [&](double x0, double y0, double x1, double y1) {
        engine::GeoRegion g = Rect(x0, y0, x1, y1);
        g.SetStyle(wall);
        editor.Add(QStringLiteral("object_1"), g, QStringLiteral("wall"));
    };
    // The outer walls frame 10 by 8 units and are 0.4 thick, overlapping at the corners. The
    // middle of a corner is thus 0.2 from both edges, which is where the test probes.
    addWall(0, 0, 10, 0.4);
    addWall(0, 7.6, 10, 8);
    addWall(0, 0, 0.4, 8);
    addWall(9.6, 0, 10, 8);
    // The inner wall is two pieces, ending at 3.5 and starting again at 4.5; the free unit between
    // them is the door gap.
    addWall(6, 0.4, 6.2, 3.5);
    addWall(6, 4.5, 6.2, 7.6);
    engine::Style room;
    room.Color = 0xC08040;
    room.FillStyle = 1;
    for (const engine::Rect r :
         {engine::Rect{0.4, 7.6, 6, 0.4}, engine::Rect{6.2, 7.6, 9.6, 0.4}}) {
        // engine::Rect is listed as left, top, right, bottom, while the helper wants the lower
        // corner first, so Bottom goes in as y0 and Top as y1.
        engine::GeoRegion g = Rect(r.Left, r.Bottom, r.Right, r.Top);
        g.SetStyle(room);
        editor.Add(QStringLiteral("room_1"), g);
    }
    editor.Add(QStringLiteral("object_1"), Text(3.2, 4, QString::fromUtf8("Жилая 18.5")));
    editor.Add(QStringLiteral("object_1"), Text(7.9, 4, QString::fromUtf8("Кухня 9.1")));
}

// All three channels must be below 120, so a strong colour with one bright channel does not count
// as dark.
bool Dark(QColor c)
{
    return c.red() < 120 && c.green() < 120 && c.blue() < 120;
}

} // namespace

// Runs the view commands one after another on a drawn floor and looks at pixels as well as
// numbers. Each stage starts from the view the previous one left, so their order matters.
TEST_F(MapViewTest, AFloorZoomedWithTheWheelScrolledAndTurnedAsTheSurveyorSeesIt)
{
    DrawFloor(editor);
    editor.window.resize(1000, 700);
    QApplication::processEvents();
    ASSERT_TRUE(editor.actions->Execute(ACT_ENTIRE));
    QApplication::processEvents();
    // Saves a picture of the whole window for a person to look at. Nothing is compared with it;
    // pending events are run first so that the picture shows the current state.
    const auto keep = [&](const char* name) {
        QApplication::processEvents();
        editor.window.grab().save(kvz::test::outputPath(QString::fromLatin1(name)));
    };
    // Rounds to the nearest whole pixel, because the map image is read by whole pixels. The probes
    // lie well inside a wall or a room, so the rounding does not carry them over an edge.
    const auto pixelOf = [&](double x, double y) {
        const QPointF p = editor.map->MapToPixel({x, y});
        return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    };
    const auto at = [&](QPoint p) { return editor.map->MapImage().pixelColor(p); };
    keep("view_floor_entire.png");
    // The whole floor is in view, the lower-left wall corner drawn dark.
    EXPECT_TRUE(Dark(at(pixelOf(0.2, 0.2))));

    // Three notches in at the inner wall's end by the door: the end stays under the cursor.
    const QPoint cursor = pixelOf(6.1, 3.3);
    const double before = Denominator();
    // Taken back from the rounded pixel, not set to (6.1, 3.3). Otherwise the rounding error would
    // far exceed the 1e-9 allowed after the zoom.
    const engine::Point under = editor.map->PixelToMap(cursor);
    for (int i = 0; i < 3; ++i)
        Wheel(editor.map, cursor, true);
    // The starting scale comes from fitting the floor to the window, so the exact result is not
    // fixed here, just that the map came closer.
    EXPECT_LT(Denominator(), before);
    EXPECT_NEAR(editor.map->PixelToMap(cursor).X, under.X, 1e-9);
    EXPECT_NEAR(editor.map->PixelToMap(cursor).Y, under.Y, 1e-9);
    EXPECT_TRUE(Dark(at(cursor)));
    EXPECT_EQ(editor.StatusText(kStatusScale), ScaleStatusText(Denominator()));
    keep("view_floor_wheel.png");

    // Two steps to the right with the bar: the view moves a fifth of its width on.
    const double x0 = editor.map->CenterX();
    // Half the view's width, read before scrolling. Two steps of a fifth of it make 2/5 of the
    // half, which is 1/5 of the whole width.
    const double halfWidth = x0 - editor.map->ViewBounds().Left;
    view.ScrollBarHor()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    view.ScrollBarHor()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_NEAR(editor.map->CenterX(), x0 + 2 * halfWidth / 5, 1e-6);
    EXPECT_EQ(view.ScrollBarHor()->value(), 50);
    keep("view_floor_scrolled.png");

    // Turned by 30 degrees through the rotation dialog.
    {
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            ASSERT_EQ(w, editor.dialog);
            auto* edit =
                qobject_cast<QLineEdit*>(editor.dialog->FieldControl(QStringLiteral("B0")));
            edit->setText(QStringLiteral("30"));
            editor.dialog->BSaveClick();
        });
        editor.actions->Execute(ACT_ROTATE);
    }
    EXPECT_DOUBLE_EQ(editor.map->RotationAngle(), 30);
    // The floor is fitted again after the turn, so that all four corners lie inside the image; a
    // pixel outside it could not be read.
    ASSERT_TRUE(editor.actions->Execute(ACT_ENTIRE));
    // Every wall corner is drawn where the turned view puts it.
    for (const engine::Point& corner : {engine::Point{0.2, 0.2}, engine::Point{9.8, 0.2},
                                        engine::Point{0.2, 7.8}, engine::Point{9.8, 7.8}})
        EXPECT_TRUE(Dark(at(pixelOf(corner.X, corner.Y)))) << corner.X << " " << corner.Y;
    // The room between the walls is not.
    EXPECT_FALSE(Dark(at(pixelOf(3, 2))));
    keep("view_floor_rotated.png");
}
