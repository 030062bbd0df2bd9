// The map's Actions driven by synthetic mouse and key events: tracking, the engine-drawn
// shapes, the view tools, keys and bad input.

#include "tests/engine/map_mouse_fixture.h"

#include "engine/geometry_text.h"
#include "engine/map_tracking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QThread>

#include <gtest/gtest.h>

using namespace engine;
using kvz::test::CountPixels;
using Log = std::vector<std::string>;

namespace {

// Adds a timed wait and a record count to the mouse fixture. The tests lean on the state they
// inherit: log holds the events in the order they arrived, Edits() gives them without the button
// and key lines, and tracking keeps the details of each tracking report. Tests clear these between
// steps, so that indexes and comparisons cover the latest step alone.
class MapActions : public kvz::test::MapMouseTest {
protected:
    // Runs the event loop for a while (timers).
    static void Spin(int ms)
    {
        QElapsedTimer t;
        t.start();
        // The wait lasts at least ms and may run over, so what a timer has done by then can be
        // checked as a lower bound, not as an exact amount. The short sleep keeps the loop from
        // using a whole core while no events are pending.
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    int Records(const DatasetPtr& d) { return d->RecordCount(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Tracking

TEST_F(MapActions, ClickTrackingReportsEveryClickAsAPoint)
{
    ASSERT_TRUE(map.SetAction(kActionTrackClicks));
    // Cleared after SetAction, because a change of action is itself logged.
    log.clear();
    Click(10, 10);
    Move(13, 14); // moves under 71 report nothing
    Click(13, 14);
    // The number after Tracking is 1 for a click and 0 for a move; the one after Tracked is the
    // type of the finished geometry.
    EXPECT_EQ(Edits(), (Log{"Tracking 1", "Tracked 1", "Tracking 1", "Tracked 1"}));
    ASSERT_EQ(tracking.size(), 2u);
    EXPECT_NEAR(tracking[0].x, 10, 1e-9);
    EXPECT_NEAR(tracking[0].y, 10, 1e-9);
    EXPECT_DOUBLE_EQ(tracking[0].dCurrentLength, 0);
    // The second click is measured from the first.
    EXPECT_NEAR(tracking[1].dCurrentLength, 5, 1e-9);
    // The distance is that of a 3-4-5 triangle. The angle is compared with the engine's own
    // Azimuth, so this checks which two points are used and in which order, not the angle
    // convention.
    EXPECT_NEAR(tracking[1].dCurrentAngle, Azimuth({10, 10}, {13, 14}), 1e-9);
    EXPECT_NEAR(tracking[1].dTotalLength, 5, 1e-9);
    auto g = map.TrackedGeometry();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GeometryType(), kGeoPoint);
    EXPECT_NEAR(static_cast<GeoPoint&>(*g).X, 13, 1e-9);
    EXPECT_NEAR(static_cast<GeoPoint&>(*g).Y, 14, 1e-9);
    // The mouse events come around the map's own: the press before, the release after.
    log.clear();
    Click(20, 20);
    EXPECT_EQ(log, (Log{"Down left", "Tracking 1", "Tracked 1", "Up"}));
}

TEST_F(MapActions, LineTrackingByTwoClicks)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    log.clear();
    Click(5, 5);
    Move(8, 9);
    Move(8, 9); // the same point twice is reported once
    Click(11, 13);
    EXPECT_EQ(Edits(), (Log{"Tracking 1", "Tracking 0", "Tracking 1", "Tracked 3"}));
    ASSERT_EQ(tracking.size(), 3u);
    EXPECT_DOUBLE_EQ(tracking[0].dCurrentLength, 0);
    EXPECT_NEAR(tracking[1].x, 8, 1e-9);
    EXPECT_NEAR(tracking[1].dCurrentLength, 5, 1e-9);
    // An azimuth: a line to the north-east between 0 and 90.
    EXPECT_NEAR(tracking[1].dCurrentAngle, Azimuth({5, 5}, {8, 9}), 1e-9);
    // Measured from the first click, not from the last move: (5, 5) to (11, 13) is 6 by 8, hence
    // 10. From (8, 9) it would be 5.
    EXPECT_NEAR(tracking[2].dCurrentLength, 10, 1e-9);
    auto g = map.TrackedGeometry();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GeometryType(), kGeoLine);
    // Parts and points both count from 1.
    const Points pts = static_cast<GeoLine&>(*g).GetPart(1);
    ASSERT_EQ(pts.Count(), 2);
    EXPECT_NEAR(pts.Item(1).X, 5, 1e-9);
    EXPECT_NEAR(pts.Item(2).Y, 13, 1e-9);
    // Delivering the line also clears its points, so the tool is ready for the next one.
    EXPECT_EQ(map.PointsTaken(), 0);
}

TEST_F(MapActions, LineTrackingByDrag)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    log.clear();
    Drag(2, 2, 6, 5);
    // Guards the back() below, which is undefined on an empty log. How many moves a drag reports
    // is left open; only its end is fixed.
    ASSERT_FALSE(Edits().empty());
    EXPECT_EQ(Edits().back(), "Tracked 3");
    auto g = map.TrackedGeometry();
    ASSERT_TRUE(g);
    const Points pts = static_cast<GeoLine&>(*g).GetPart(1);
    EXPECT_NEAR(pts.Item(2).X, 6, 1e-9);
    EXPECT_NEAR(pts.Item(2).Y, 5, 1e-9);
}

TEST_F(MapActions, FiguresOfTheTrackingActions)
{
    struct Case {
        int action;
        int type;
        // In the order left, top, right, bottom, with top the larger y. The diameter case runs
        // from (2, 4) to (5, 4), so its centre is (3.5, 4) and its radius 1.5, giving 2, 5.5, 5,
        // 2.5.
        Rect bounds;
    } cases[] = {
        {kActionTrackRectangle, kGeoRect, {2, 6, 5, 2}},
        {kActionTrackCircleRadius, kGeoCircle, {-1, 7, 5, 1}}, // centre (2, 4), radius 3
        {kActionTrackCircleDiameter, kGeoCircle, {2, 5.5, 5, 2.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(map.SetAction(c.action));
        log.clear();
        // The rectangle needs corners that differ in y, (2, 2) and (5, 6). The circles keep both
        // clicks at y = 4, so the radius or diameter is simply the 3 metres in x.
        const double y1 = c.action == kActionTrackRectangle ? 6 : 4;
        Click(2, c.action == kActionTrackRectangle ? 2 : 4);
        Move(4, 5);
        Click(5, y1);
        EXPECT_EQ(Edits().back(), "Tracked " + std::to_string(c.type));
        auto g = map.TrackedGeometry();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GeometryType(), c.type);
        const Rect r = g->Bounds();
        EXPECT_NEAR(r.Left, c.bounds.Left, 1e-9);
        EXPECT_NEAR(r.Top, c.bounds.Top, 1e-9);
        EXPECT_NEAR(r.Right, c.bounds.Right, 1e-9);
        EXPECT_NEAR(r.Bottom, c.bounds.Bottom, 1e-9);
    }
    // A rectangle of no extent does not finish: the first corner waits for another click.
    ASSERT_TRUE(map.SetAction(kActionTrackRectangle));
    log.clear();
    Click(1, 1);
    Click(6, 1);
    // The click at (6, 1) would give a height of zero. It is not taken as a point, and (6, 3) then
    // completes the rectangle from (1, 1).
    EXPECT_EQ(map.PointsTaken(), 1);
    Click(6, 3);
    EXPECT_EQ(Edits().back(), "Tracked 11");
}

TEST_F(MapActions, CutTrackingDeliversARegion)
{
    ASSERT_TRUE(map.SetAction(kActionTrackCut));
    log.clear();
    Click(1, 1);
    Click(5, 1);
    DoubleClick(5, 4);
    // The double click supplies the third corner with its first press and finishes with its
    // second, so it adds one Tracking line, not two.
    EXPECT_EQ(Edits(), (Log{"Tracking 1", "Tracking 1", "Tracking 1", "Tracked 5"}));
    auto g = map.TrackedGeometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GeometryType(), kGeoRegion);
    // A right triangle with legs 4 and 3.
    EXPECT_NEAR(g->Area(), 6.0, 1e-9);
    // Finishing again, or with too few points, finishes nothing.
    log.clear();
    DoubleClick(8, 8);
    Key(Qt::Key_Return, QStringLiteral("\r"));
    // The first press of the double click takes (8, 8) as a point. One point is too few to finish,
    // but it is kept.
    EXPECT_EQ(Edits(), (Log{"Tracking 1"}));
    // Enter finishes as a double click does.
    Click(8, 12);
    // With the (8, 8) left from above this is the third corner. Enter adds no point of its own, so
    // the log then holds the finish alone.
    Click(12, 12);
    log.clear();
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Edits(), (Log{"Tracked 5"}));
}

TEST_F(MapActions, AClickOnTheStartPointFinishesNothing)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(5, 5);
    log.clear();
    Click(5, 5);
    // The repeated point is neither reported nor taken, so no line of zero length can come out.
    EXPECT_EQ(Edits(), Log{});
    EXPECT_EQ(map.PointsTaken(), 1);
    // So a double click where the line starts leaves it running.
    DoubleClick(5, 5);
    EXPECT_EQ(map.PointsTaken(), 1);
}

TEST_F(MapActions, EscDropsTheRunningFigure)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(5, 5);
    Move(9, 9);
    log.clear();
    Key(Qt::Key_Escape, QStringLiteral("\x1b"));
    // The key is reported down, the map drops the line, then the character follows.
    EXPECT_EQ(log, (Log{"KeyDown " + std::to_string(Qt::Key_Escape), "KeyPress 27"}));
    EXPECT_EQ(map.PointsTaken(), 0);
    // Makes index 0 below the first click after Esc. A length of 0 there proves the start at (5,
    // 5) is gone; otherwise it would be measured from it.
    tracking.clear();
    Click(7, 7);
    ASSERT_EQ(tracking.size(), 1u);
    EXPECT_DOUBLE_EQ(tracking[0].dCurrentLength, 0) << "the next click starts a new line";

    // A handler that takes the key keeps the map from acting on it.
    swallowKeys = true;
    Key(Qt::Key_Escape, QStringLiteral("\x1b"));
    // The line started at (7, 7) still has its point, although the same key dropped a line above.
    EXPECT_EQ(map.PointsTaken(), 1);
}

TEST_F(MapActions, SettingTheActionRestartsIt)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(5, 5);
    log.clear();
    // Choosing the action already in force still drops the started line, but is not announced as a
    // change.
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    EXPECT_EQ(log, Log{}) << "no change, no event";
    EXPECT_EQ(map.PointsTaken(), 0);
    ASSERT_TRUE(map.SetAction(kActionProgramSelect));
    EXPECT_EQ(log, (Log{"ActionChanged 72"}));
    // Codes the map does not know change nothing.
    EXPECT_FALSE(map.SetAction(4711));
    // A refused code leaves the current action in place and sets the engine's error text.
    EXPECT_EQ(map.Action(), kActionProgramSelect);
    EXPECT_FALSE(EngineError().Description().isEmpty());
    // The program turns the engine's selection into its own from the handler.
    QObject::connect(&map, &MapControl::OnActionChanged, [this] {
        if (map.Action() == kActionSelect) {
            // The nested SetAction would emit OnActionChanged again and put a second line in the
            // log. The blocker silences the signals of the map until the end of this scope, so the
            // log shows the first change alone.
            const QSignalBlocker quiet(&map);
            map.SetAction(kActionProgramSelect);
        }
    });
    log.clear();
    ASSERT_TRUE(map.SetAction(kActionSelect));
    EXPECT_EQ(map.Action(), kActionProgramSelect);
    EXPECT_EQ(log, (Log{"ActionChanged 1005"}));
    // An action whose parameter was not set reads as -1.
    EXPECT_EQ(map.ActionParameter(kActionTrackClicks), -1);
    map.SetActionParameter(kActionTrackClicks, kTrackShapePolyline);
    EXPECT_EQ(map.ActionParameter(kActionTrackClicks), kTrackShapePolyline);
}

TEST_F(MapActions, AHandlerMayRestartTheActionWhileItRuns)
{
    // The program's finishers re-arm their tool from inside OnTracked.
    QObject::connect(&map, &MapControl::OnTracked, [this] { map.SetAction(kActionTrackLine); });
    // The handler calls SetAction while the map is still inside its own finish. The map must not
    // carry on with old points afterwards, so the checks below look for an empty point list and
    // for a next click that starts from length 0.
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(1, 1);
    Click(4, 5);
    EXPECT_EQ(map.PointsTaken(), 0);
    tracking.clear();
    Click(2, 2);
    ASSERT_EQ(tracking.size(), 1u);
    EXPECT_DOUBLE_EQ(tracking[0].dCurrentLength, 0);
}

TEST_F(MapActions, RubberBandIsDrawnInTheTrackingColour)
{
    // The low byte of a colour is red, so 0x0000FF is pure red.
    map.SetTrackingColor(0x0000FF); // red
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(5, 15);
    Move(35, 15);
    const QImage shown = map.grab().toImage();
    // Looks at a strip around the middle of the line, from x = 10 to 30 and two pixels to either
    // side, away from both ends. At 10 pixels a metre a solid line one pixel thick gives about 200
    // red pixels; asking for 150 leaves room for how it is drawn.
    const int red = CountPixels(shown, QRect(Px(10, 15) - QPoint(0, 2), Px(30, 15) + QPoint(0, 2)),
                                [](QColor c) { return c.red() > 200 && c.green() < 80; });
    EXPECT_GE(red, 150);
    Key(Qt::Key_Escape, QStringLiteral("\x1b"));
    const QImage after = map.grab().toImage();
    // Searches the whole widget, not just the strip, so a leftover anywhere is caught. For the
    // same reason nothing else in the test view may be this red.
    EXPECT_EQ(
        CountPixels(after, after.rect(), [](QColor c) { return c.red() > 200 && c.green() < 80; }),
        0);
}

// ---------------------------------------------------------------------------------------------
// Engine-drawn shapes

TEST_F(MapActions, EveryShapeIsAddedAsOneStepWithTheInitialiser)
{
    struct Case {
        int action;
        std::vector<Point> clicks;
        // Open-ended shapes need a double click to end them, and its position is their last point.
        // The others finish by themselves at a fixed number of clicks: one, two or three,
        // depending on the shape.
        bool finishByDoubleClick;
        int type;
    } cases[] = {
        {kActionPointSymbol, {{3, 3}}, false, kGeoPoint},
        {kActionDirection, {{3, 3}, {8, 4}}, false, kGeoLine},
        {kActionPolyline, {{3, 3}, {8, 4}, {9, 9}}, true, kGeoLine},
        {kActionCurve, {{3, 3}, {8, 4}, {9, 9}}, true, kGeoCurve},
        {kActionRectangle, {{3, 3}, {8, 6}}, false, kGeoRect},
        {kActionRoundRectangle, {{3, 3}, {8, 6}}, false, kGeoRoundRect},
        {kActionParallelogram, {{3, 3}, {8, 3}, {9, 6}}, false, kGeoParallelogram},
        {kActionCircleFromCentre, {{5, 5}, {8, 9}}, false, kGeoCircle},
        {kActionOval, {{3, 3}, {8, 6}}, false, kGeoEllipse},
        {kActionPolygon, {{3, 3}, {8, 3}, {8, 8}}, true, kGeoRegion},
        {kActionCircleFromSide, {{3, 3}, {3, 7}}, false, kGeoCircle},
        {kActionParallelLines, {{3, 3}, {9, 3}, {6, 5}}, false, kGeoParallelLines},
    };
    Style style;
    style.Color = 0x123456;
    style.LineStyle = 142;
    style.FillStyle = 4;
    map.SetCurStyle(style);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(map.SetAction(c.action));
        // Taken anew for each case, because the redo at the end of the loop leaves the record in
        // the dataset for the cases that follow.
        const int records = Records(objects);
        const int steps = Steps();
        log.clear();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            if (c.finishByDoubleClick && i + 1 == c.clicks.size())
                DoubleClick(c.clicks[i].X, c.clicks[i].Y);
            else
                Click(c.clicks[i].X, c.clicks[i].Y);
        }
        ASSERT_EQ(Records(objects), records + 1);
        // The record, its style and its fields must share one history step; otherwise a single
        // undo would leave part of them behind.
        ASSERT_EQ(Steps(), steps + 1);
        // One point input per point, then the record.
        Log expected(c.clicks.size(), "PointInput");
        // The id is read from the selection, since the new record is expected to be selected. If
        // nothing is, 0 makes the log comparison fail instead of calling front() on an empty list.
        const qint64 id = map.Selection().IDs().empty() ? 0 : map.Selection().IDs().front();
        expected.push_back("Added " + std::to_string(id));
        EXPECT_EQ(Edits(), expected);
        auto g = Stored(objects, id);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GeometryType(), c.type);
        ASSERT_TRUE(g->GetStyle());
        EXPECT_EQ(*g->GetStyle(), style);
        EXPECT_EQ(Field(objects, id, QStringLiteral("id_")), QString::number(nextId));
        // The new record is what is selected.
        EXPECT_EQ(map.Selection().Count(), 1);
        EXPECT_EQ(map.Selection().Dataset(), objects);
        // One undo takes the record and its fields away; redo brings both back.
        ASSERT_TRUE(map.Undo());
        EXPECT_EQ(Records(objects), records);
        ASSERT_TRUE(map.Redo());
        // The field is read again because a redo that restored only the geometry would pass a
        // count of records.
        EXPECT_EQ(Field(objects, id, QStringLiteral("id_")), QString::number(nextId));
    }
}

TEST_F(MapActions, ShapeCoordinatesAndAMovedInputPoint)
{
    ASSERT_TRUE(map.SetAction(kActionRectangle));
    Drag(2, 3, 7, 5);
    auto id = map.Selection().IDs().front();
    auto rect = Stored(objects, id);
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->Bounds().Left, 2, 1e-9);
    // The drag goes upwards, from y = 3 to y = 5, so the end point sets the top.
    EXPECT_NEAR(rect->Bounds().Top, 5, 1e-9);
    EXPECT_NEAR(rect->Bounds().Right, 7, 1e-9);
    EXPECT_NEAR(rect->Bounds().Bottom, 3, 1e-9);

    // The point-input handler may move a point before the map uses it.
    movePointBy = 1.0;
    ASSERT_TRUE(map.SetAction(kActionCircleFromCentre));
    // The handler moves both clicks by 1 in x, to (11, 10) and (11, 12). The centre follows and
    // the radius stays 2.
    Click(10, 10);
    Click(10, 12);
    auto circle = Stored(objects, map.Selection().IDs().front());
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->GeometryType(), kGeoCircle);
    const auto& c = static_cast<GeoCircle&>(*circle);
    EXPECT_NEAR(c.Center.X, 11, 1e-9);
    EXPECT_NEAR(c.Center.Y, 10, 1e-9);
    EXPECT_NEAR(c.Radius, 2, 1e-9);

    // A point the handler makes unusable drops the shape.
    movePointBy = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(map.SetAction(kActionPointSymbol));
    Click(12, 12);
    // Only the rectangle and the circle from above: the point with the NaN coordinate added no
    // record.
    EXPECT_EQ(objects->RecordCount(), 2);
    EXPECT_EQ(map.PointsTaken(), 0);
}

TEST_F(MapActions, TextIsTypedWhereTheClickWas)
{
    TextStyle ts;
    ts.FontName = QStringLiteral("Arial");
    ts.FontHeight = 0.5;
    ts.Color = 0xFF;
    map.SetCurTextStyle(ts);
    ASSERT_TRUE(map.SetAction(kActionText));
    Click(6, 7);
    auto* editor = map.findChild<QLineEdit*>(QStringLiteral("MapTextEditor"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisibleTo(&map));
    editor->setText(QString::fromUtf8("Кладовая"));
    // Sent to the editor itself rather than through the Key helper, so the test does not depend on
    // which widget has the focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editor, &enter);
    ASSERT_EQ(Records(objects), 1);
    auto g = Stored(objects, map.Selection().IDs().front());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GeometryType(), kGeoText);
    const auto& t = static_cast<GeoText&>(*g);
    EXPECT_EQ(t.GetTextStyle(), ts);
    EXPECT_EQ(t.GetPart(1)->Text, QString::fromUtf8("Кладовая"));
    EXPECT_NEAR(t.GetPart(1)->X, 6, 1e-9);
    EXPECT_NEAR(t.GetPart(1)->Y, 7, 1e-9);
    // Carries out pending deleteLater calls. A finished editor awaiting deletion would still be a
    // child of the map, and the search by name below could return it instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Esc in the editor, or an empty text, stores nothing.
    Click(9, 9);
    editor = map.findChild<QLineEdit*>(QStringLiteral("MapTextEditor"));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("x"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(editor, &esc);
    Click(12, 12);
    Click(14, 14); // the press commits the empty text of the second editor
    // Still just the first text: neither the one abandoned with Esc nor the empty one was stored.
    EXPECT_EQ(Records(objects), 1);
}

TEST_F(MapActions, AShapeWithoutAnEditableLayerIsReportedButNotStored)
{
    ASSERT_TRUE(map.Layers().SetEditableLayer(QString()));
    // The edit history goes with the editable layer, so the steps below run without one.
    ASSERT_EQ(map.EditHistory(), nullptr);
    ASSERT_TRUE(map.SetAction(kActionRectangle));
    log.clear();
    Click(2, 2);
    Click(6, 6);
    // The clicks still reach the program as input points; what is absent is the Added line.
    EXPECT_EQ(Edits(), (Log{"PointInput", "PointInput"}));
    EXPECT_EQ(Records(objects), 0);
    EXPECT_FALSE(EngineError().Description().isEmpty());
    // Deleting without a history refuses, and vertex editing offers no handles.
    const qint64 id = AddRecord(objects, kvz::test::Square(2, 2, 3));
    map.Selection().SetDataset(objects);
    ASSERT_TRUE(map.Selection().Add(id));
    // The record is selected, so the refusal comes from the missing history and not from an empty
    // selection.
    EXPECT_FALSE(map.DeleteSelection());
    EXPECT_EQ(Records(objects), 1);
    ASSERT_TRUE(map.SetAction(kActionVertexEdit));
    EXPECT_TRUE(map.EditHandles().empty());
    Key(Qt::Key_Delete);
    // Square(2, 2, 3) has its lower left corner at (2, 2) and side 3. The record must come through
    // both the refused deletion and the Delete key unchanged.
    EXPECT_EQ(Stored(objects, id)->Bounds(), (Rect{2, 5, 5, 2}));
}

TEST_F(MapActions, ShapesThatMakeNoFigureStoreNothing)
{
    ASSERT_TRUE(map.SetAction(kActionParallelogram));
    Click(1, 1);
    Click(3, 3);
    Click(5, 5); // collinear
    EXPECT_EQ(Records(objects), 0);
    // All three points are used up here, so the failed shape is dropped as a whole. The polygon
    // below is different: it is only unfinished, and keeps its points.
    EXPECT_EQ(map.PointsTaken(), 0) << "the next click starts a new parallelogram";
    ASSERT_TRUE(map.SetAction(kActionPolygon));
    Click(1, 1);
    DoubleClick(4, 4); // two points: not a polygon yet
    EXPECT_EQ(Records(objects), 0);
    EXPECT_EQ(map.PointsTaken(), 2);
    // The third corner, (1, 6), joins the two kept points, and the same double click finishes the
    // polygon.
    DoubleClick(1, 6);
    EXPECT_EQ(Records(objects), 1);
}

// ---------------------------------------------------------------------------------------------
// View tools, buttons, wheel

TEST_F(MapActions, ViewTools)
{
    const double scale = map.ViewScale();
    ASSERT_TRUE(map.SetAction(kActionPan));
    // The content follows the drag: 50 pixels to the right show what lay 5 m to the left.
    const QPointF from = At(20, 15);
    // The pixel position was worked out once, before the view moves. Calling At() again halfway
    // through the drag would give a different pixel for the same map point.
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(QEvent::MouseMove, from + QPointF(20, 0), Qt::NoButton);
    Mouse(QEvent::MouseMove, from + QPointF(50, 0), Qt::NoButton);
    Mouse(QEvent::MouseButtonRelease, from + QPointF(50, 0), Qt::LeftButton);
    // The moves are measured from the press, not added up: 50 pixels at 10 a metre take the centre
    // from 20 to 15, while 20 + 50 would take it to 13.
    EXPECT_NEAR(map.CenterX(), 15, 1e-9);
    EXPECT_NEAR(map.CenterY(), 15, 1e-9);

    ASSERT_TRUE(map.SetAction(kActionZoomIn));
    Click(10, 10);
    EXPECT_NEAR(map.ViewScale(), scale * 2, scale * 1e-9);
    EXPECT_NEAR(map.CenterX(), 10, 1e-9);
    ASSERT_TRUE(map.SetAction(kActionZoomOut));
    Click(10, 10);
    EXPECT_NEAR(map.ViewScale(), scale, scale * 1e-9);

    // A box drawn with zoom in fills the view.
    ASSERT_TRUE(map.SetAction(kActionZoomIn));
    Drag(0, 5, 20, 20);
    // The view shows 40 by 30 metres at the first scale. The box is 20 by 15, the same
    // proportions, so it fits exactly at twice the scale, centred on (10, 12.5).
    EXPECT_NEAR(map.ViewScale(), scale * 2, scale * 1e-6);
    EXPECT_NEAR(map.CenterX(), 10, 1e-6);
    EXPECT_NEAR(map.CenterY(), 12.5, 1e-6);

    ASSERT_TRUE(map.SetAction(kActionFreeZoom));
    const double before = map.ViewScale();
    const QPointF start = At(10, 12.5);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(QEvent::MouseMove, start - QPointF(0, 100), Qt::NoButton);
    Mouse(QEvent::MouseButtonRelease, start - QPointF(0, 100), Qt::LeftButton);
    // Dragging up by 100 pixels doubles the scale.
    EXPECT_NEAR(map.ViewScale(), before * 2, before * 1e-9);

    ASSERT_TRUE(map.SetAction(kActionCentre));
    Click(11, 13);
    EXPECT_NEAR(map.CenterX(), 11, 1e-9);
    EXPECT_NEAR(map.CenterY(), 13, 1e-9);
}

TEST_F(MapActions, RightMiddleAndWheelAreThePrograms)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(5, 5);
    log.clear();
    Click(7, 7, {}, Qt::RightButton);
    Click(7, 7, {}, Qt::MiddleButton);
    EXPECT_EQ(log, (Log{"Down right", "Up", "Down middle", "Up"}));
    // The line started at (5, 5) is untouched: the other two buttons neither add a point nor
    // cancel it.
    EXPECT_EQ(map.PointsTaken(), 1);

    const double scale = map.ViewScale();
    log.clear();
    // An angle delta of 120 is one notch of an ordinary wheel. It is passed on to the program as
    // it is, and the map does not zoom by itself.
    QWheelEvent wheel(At(5, 5), map.mapToGlobal(At(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    EXPECT_EQ(log, (Log{"Wheel 120"}));
    EXPECT_DOUBLE_EQ(map.ViewScale(), scale);
}

TEST_F(MapActions, DoubleClickIsReportedAfterThePress)
{
    ASSERT_TRUE(map.SetAction(kActionProgramSelect));
    log.clear();
    DoubleClick(30, 25);
    // The second press is reported as a button press marked double, and DblClick follows it. A
    // handler of plain presses therefore sees both presses of the pair.
    EXPECT_EQ(log, (Log{"Down left", "Up", "Down left double", "DblClick", "Up"}));
}

TEST_F(MapActions, MarginScrollsTheViewWhileTracking)
{
    ASSERT_TRUE(map.SetAction(kActionTrackLine));
    Click(20, 15);
    // Two pixels inside the right border and halfway up, so only a scroll to the right can start.
    const QPointF edge(map.width() - 2.0, 150);
    Mouse(QEvent::MouseMove, edge, Qt::NoButton);
    Spin(150);
    EXPECT_DOUBLE_EQ(map.CenterX(), 20) << "off by default";

    map.SetMarginPanEnable(true);
    Mouse(QEvent::MouseMove, edge, Qt::NoButton);
    Spin(200);
    // Only a minimum is asked for, because the distance depends on how often the timer fired
    // during the wait.
    EXPECT_GT(map.CenterX(), 20.5);
    // The line follows: the last reported point is under the cursor where the view is now.
    ASSERT_FALSE(tracking.empty());
    // Compared with the map position of that pixel in the present view, not the one at the time of
    // the move. The 0.2 metres allow two pixels of difference.
    EXPECT_NEAR(tracking.back().x, map.PixelToMapX(edge.x(), edge.y()), 0.2);
    const double x = map.CenterX();
    Key(Qt::Key_Escape, QStringLiteral("\x1b"));
    Spin(100);
    // Compared exactly: the cursor still rests in the margin and the setting is still on, so only
    // the dropped line can have stopped the scrolling.
    EXPECT_DOUBLE_EQ(map.CenterX(), x) << "nothing to follow after Esc";
}
