// Selection by mouse, edit handles, vertex editing, DeleteSelection, snapping and the style
// dialogs of the map control.

#include "tests/engine/map_mouse_fixture.h"
#include "tests/support/modal_answer.h"

#include "engine/map_style_dialog.h"
#include "engine/resource_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace engine;
using kvz::test::CountPixels;
using kvz::test::Square;
using Log = std::vector<std::string>;

namespace {

class MapEdit : public kvz::test::MapMouseTest {
protected:
    void SetUp() override
    {
        MapMouseTest::SetUp();
        // A room under two objects: a 4 x 2 box and a square.
        room = AddRecord(rooms, Square(0, 0, 12));
        box = AddRecord(objects, GeoRegion(Points{{2, 2}, {6, 2}, {6, 4}, {2, 4}}));
        square = AddRecord(objects, Square(8, 8, 2));
        map.Refresh();
        ASSERT_TRUE(map.SetAction(kActionProgramSelect));
        log.clear();
    }

    void Select(const DatasetPtr& d, std::initializer_list<qint64> ids)
    {
        map.Selection().SetDataset(d);
        map.Selection().Clear();
        for (qint64 id : ids)
            ASSERT_TRUE(map.Selection().Add(id));
    }
    std::vector<qint64> Selected() { return map.Selection().IDs(); }
    Rect BoundsOf(const DatasetPtr& d, qint64 id)
    {
        auto g = Stored(d, id);
        return g ? g->Bounds() : Rect::Empty();
    }
    void ExpectRect(const Rect& actual, const Rect& expected)
    {
        EXPECT_NEAR(actual.Left, expected.Left, 1e-9);
        EXPECT_NEAR(actual.Top, expected.Top, 1e-9);
        EXPECT_NEAR(actual.Right, expected.Right, 1e-9);
        EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-9);
    }
    void ExpectRing(qint64 id, const std::vector<Point>& expected)
    {
        auto g = Stored(objects, id);
        ASSERT_TRUE(g);
        const std::vector<Point> ring = static_cast<GeoRegion&>(*g).GetPart(1).Data();
        ASSERT_EQ(ring.size(), expected.size());
        for (std::size_t i = 0; i < ring.size(); ++i) {
            EXPECT_NEAR(ring[i].X, expected[i].X, 1e-9) << i;
            EXPECT_NEAR(ring[i].Y, expected[i].Y, 1e-9) << i;
        }
    }
    // Where handle n stands, in map units.
    Point HandlePoint(int n)
    {
        for (const EditHandle& h : map.EditHandles())
            if (h.handle == n)
                return map.PixelToMap(h.pixel);
        ADD_FAILURE() << "no handle " << n;
        return {};
    }

    qint64 room = 0, box = 0, square = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(MapEdit, ClickSelectsTheTopmostSelectableRecord)
{
    Click(3, 3);
    EXPECT_EQ(Selected(), (std::vector<qint64>{box}));
    EXPECT_EQ(map.Selection().Dataset(), objects);
    EXPECT_EQ(Edits(), (Log{"Selected 1"}));
    // Beside the objects the room below is hit.
    Click(10, 2);
    EXPECT_EQ(map.Selection().Dataset(), rooms);
    EXPECT_EQ(Selected(), (std::vector<qint64>{room}));
    // A layer that is not selectable is passed over.
    map.Layers().Item(QStringLiteral("room_1@kvz"))->SetOption5(false);
    log.clear();
    Click(10, 2);
    EXPECT_EQ(map.Selection().Count(), 0);
    // Clicks outside everything clear without an event.
    Click(3, 3);
    log.clear();
    Click(35, 28);
    Click(-500, 900);
    EXPECT_EQ(map.Selection().Count(), 0);
    EXPECT_EQ(Edits(), Log{});
}

TEST_F(MapEdit, ShiftAddsCtrlBoxAddsWithPartialCapture)
{
    Click(3, 3);
    Click(9, 9, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{box, square}));
    EXPECT_EQ(Edits(), (Log{"Selected 1", "Selected 2"}));
    // Shift on an empty spot keeps the selection.
    Click(30, 25, Qt::ShiftModifier);
    EXPECT_EQ(map.Selection().Count(), 2);

    // A plain box takes only what lies wholly inside it: the square, not the box it cuts.
    Drag(5, 7, 11, 11);
    EXPECT_EQ(Selected(), (std::vector<qint64>{square}));
    // With Ctrl whatever the box touches is added to the selection.
    log.clear();
    Drag(5, 3.5, 5.5, 7, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<qint64>{square, box}));
    EXPECT_EQ(Edits(), (Log{"Selected 2"}));
    // A box over nothing selectable clears, as a click does.
    Drag(20, 20, 30, 25);
    EXPECT_EQ(map.Selection().Count(), 0);
}

TEST_F(MapEdit, SelectionByCodeRaisesNothing)
{
    Select(objects, {box, square});
    map.Selection().Clear();
    map.Refresh();
    EXPECT_EQ(log, Log{});
}

// ---------------------------------------------------------------------------------------------
// Edit handles

TEST_F(MapEdit, HandlesStandOnTheSelectionBox)
{
    Click(3, 3);
    ASSERT_EQ(map.EditHandles().size(), 8u);
    const Point expected[] = {{2, 4}, {4, 4}, {6, 4}, {2, 3}, {6, 3}, {2, 2}, {4, 2}, {6, 2}};
    for (int n = 1; n <= 8; ++n) {
        const Point p = HandlePoint(n);
        EXPECT_NEAR(p.X, expected[n - 1].X, 1e-9) << n;
        EXPECT_NEAR(p.Y, expected[n - 1].Y, 1e-9) << n;
    }
    // Only the editable layer's records get handles.
    Click(10, 1);
    EXPECT_EQ(map.Selection().Dataset(), rooms);
    EXPECT_TRUE(map.EditHandles().empty());
}

TEST_F(MapEdit, HandleDragIsOneStepBetweenItsEvents)
{
    Click(3, 3);
    log.clear();
    const int steps = Steps();
    // Handle 8 (bottom-right) of the 4 x 2 box, 1 m right and 1 m down.
    Drag(6, 2, 7, 1);
    EXPECT_EQ(Edits(), (Log{"BeginHandle 8", "BeforeModify " + std::to_string(box),
                            "Modified " + std::to_string(box), "EndHandle 8"}));
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 7, 1});
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_TRUE(map.Undo());
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});

    // Handle 11: a drag that starts on the selected record moves it.
    log.clear();
    Drag(3, 3, 4, 5);
    ExpectRect(BoundsOf(objects, box), Rect{3, 6, 7, 4});
    EXPECT_EQ(Edits().front(), "BeginHandle 11");
    EXPECT_EQ(Edits().back(), "EndHandle 11");
}

TEST_F(MapEdit, HandlesOfSeveralRecordsFitThemTogether)
{
    Select(objects, {box, square});
    map.Refresh();
    // The common box runs from (2, 2) to (10, 10); handle 5 doubles its width.
    const Point h5 = HandlePoint(5);
    Drag(h5.X, h5.Y, 18, h5.Y);
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 10, 2});
    ExpectRect(BoundsOf(objects, square), Rect{14, 10, 18, 8});
    EXPECT_EQ(Steps(), 1);
}

TEST_F(MapEdit, CancelledHandleDrags)
{
    Click(3, 3);
    log.clear();
    // Cancelled when it begins: nothing follows.
    cancelBegin = true;
    Drag(6, 2, 7, 1);
    EXPECT_EQ(Edits(), (Log{"BeginHandle 8"}));
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});
    EXPECT_EQ(Steps(), 0);

    // Cancelled before the write: no step, no modified event, but the drag ends.
    cancelBegin = false;
    cancelModify = true;
    log.clear();
    Drag(6, 2, 7, 1);
    EXPECT_EQ(Edits(),
              (Log{"BeginHandle 8", "BeforeModify " + std::to_string(box), "EndHandle 8"}));
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});
    EXPECT_EQ(Steps(), 0);

    // Esc during the drag drops it without an end.
    cancelModify = false;
    log.clear();
    Press(6, 2);
    Move(6.5, 1.5);
    Move(7, 1);
    Key(Qt::Key_Escape, QStringLiteral("\x1b"));
    Release(7, 1);
    EXPECT_EQ(Edits(), (Log{"BeginHandle 8"}));
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});

    // A drag that would squash the box flat writes nothing.
    log.clear();
    Drag(6, 2, 6, 4);
    EXPECT_EQ(Edits(), (Log{"BeginHandle 8"}));
    EXPECT_EQ(Steps(), 0);
}

TEST_F(MapEdit, AClickOnTheSelectionIsAClick)
{
    Select(objects, {box, square});
    map.Refresh();
    Click(3, 3);
    EXPECT_EQ(Selected(), (std::vector<qint64>{box}));
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Edits(), (Log{"Selected 1"}));
}

// ---------------------------------------------------------------------------------------------
// Vertex editing

TEST_F(MapEdit, VertexDragDeleteAndInsert)
{
    Click(3, 3);
    ASSERT_TRUE(map.SetAction(kActionVertexEdit));
    ASSERT_EQ(map.EditHandles().size(), 4u);
    log.clear();
    // The vertex (6, 4) dragged to (7, 5): the ring stays closed.
    Drag(6, 4, 7, 5);
    EXPECT_EQ(Edits(), (Log{"BeginHandle 12", "BeforeModify " + std::to_string(box),
                            "Modified " + std::to_string(box), "EndHandle 12"}));
    ExpectRing(box, {{2, 2}, {6, 2}, {7, 5}, {2, 4}, {2, 2}});

    // Delete removes the vertex just dragged, as one step with handle 12.
    log.clear();
    Key(Qt::Key_Delete);
    ExpectRing(box, {{2, 2}, {6, 2}, {2, 4}, {2, 2}});
    EXPECT_EQ(Edits(), (Log{"BeginHandle 12", "BeforeModify " + std::to_string(box),
                            "Modified " + std::to_string(box), "EndHandle 12"}));
    // A triangle keeps its three vertices.
    Click(6, 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(static_cast<GeoRegion&>(*Stored(objects, box)).GetPart(1).Count(), 4);
    EXPECT_EQ(Steps(), 2);

    // Vertex adding: a click on an edge puts a vertex there.
    ASSERT_TRUE(map.SetAction(kActionVertexAdd));
    Click(4, 2);
    ExpectRing(box, {{2, 2}, {4, 2}, {6, 2}, {2, 4}, {2, 2}});
    ASSERT_TRUE(map.Undo());
    ASSERT_TRUE(map.Undo());
    ASSERT_TRUE(map.Undo());
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});
}

// ---------------------------------------------------------------------------------------------
// DeleteSelection and the program's own writes

TEST_F(MapEdit, DeleteSelectionRaisesItsEventsInsideTheStep)
{
    const qint64 label = AddRecord(objects, Square(20, 20, 1), QStringLiteral("label"));
    Select(objects, {box, square});
    spareOnDelete = square;
    // What a handler deletes along (the labels of a room) belongs to the same step.
    onDelete = [&](qint64 id) {
        if (id == box)
            objects->Query(QStringLiteral("QmID=%1").arg(label))->DeleteRecords();
    };
    ASSERT_TRUE(map.DeleteSelection());
    EXPECT_EQ(log, (Log{"BeforeDelete " + std::to_string(box),
                        "BeforeDelete " + std::to_string(square)}));
    EXPECT_FALSE(Stored(objects, box));
    EXPECT_FALSE(Stored(objects, label));
    EXPECT_TRUE(Stored(objects, square));
    EXPECT_EQ(Selected(), (std::vector<qint64>{square})) << "the spared record stays selected";
    EXPECT_EQ(Steps(), 1);
    ASSERT_TRUE(map.Undo());
    EXPECT_TRUE(Stored(objects, box));
    EXPECT_TRUE(Stored(objects, label));

    // Nothing selected: nothing to do.
    map.Selection().Clear();
    EXPECT_TRUE(map.DeleteSelection());
    EXPECT_EQ(Steps(), 1);
}

TEST_F(MapEdit, TheProgramsWritesRaiseNoEvents)
{
    auto rs = objects->Query(QStringLiteral("QmID=%1").arg(box));
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->SetGeometry(Square(0, 0, 1)));
    ASSERT_TRUE(rs->Update());
    AddRecord(objects, Square(5, 5, 1));
    {
        BatchGuard step(*map.EditHistory(), kStepPlain);
        objects->Query(QStringLiteral("QmID=%1").arg(square))->DeleteRecords();
        ASSERT_TRUE(step.End());
    }
    ASSERT_TRUE(map.Undo());
    ASSERT_TRUE(map.Redo());
    map.Refresh();
    EXPECT_EQ(log, Log{});
}

// ---------------------------------------------------------------------------------------------
// Snapping

TEST_F(MapEdit, SnappingToVerticesAndEdges)
{
    map.SnapOption().EnableAll();
    map.SnapOption().SetOption4(false);
    map.SnapOption().SetOption5(false);
    map.SnapOption().SetSetting14(3);
    ASSERT_TRUE(map.SetAction(kActionTrackClicks));
    auto clickAt = [&](QPointF px) {
        Mouse(QEvent::MouseButtonPress, px, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, px, Qt::LeftButton);
        auto g = map.TrackedGeometry();
        return static_cast<GeoPoint&>(*g).AsPoint();
    };
    // Two pixels from the corner (6, 4): the corner itself.
    Point p = clickAt(At(6, 4) + QPointF(2, -1));
    EXPECT_EQ(p, (Point{6, 4}));
    // Two pixels above the middle of the bottom edge: on the edge.
    p = clickAt(At(4.3, 2) + QPointF(0, -2));
    EXPECT_NEAR(p.Y, 2.0, 1e-12);
    EXPECT_NEAR(p.X, 4.3, 1e-9);
    // Five pixels off: no snap.
    p = clickAt(At(6, 4) + QPointF(5, 0));
    EXPECT_NEAR(p.X, 6.5, 1e-9);
    // Layers that are not snappable, or hidden, are passed over.
    map.Layers().Item(QStringLiteral("object_1@kvz"))->SetOption6(false);
    p = clickAt(At(6, 4) + QPointF(2, 0));
    EXPECT_NEAR(p.X, 6.2, 1e-9);
    map.Layers().Item(QStringLiteral("object_1@kvz"))->SetOption6(true);
    map.SnapOption().DisableAll();
    p = clickAt(At(6, 4) + QPointF(2, 0));
    EXPECT_NEAR(p.X, 6.2, 1e-9);

    // The cursor tells of a snap unless the Action's cursor is fixed.
    map.SnapOption().EnableAll();
    map.SetFixedActionCursor(false);
    Mouse(QEvent::MouseMove, At(6, 4) + QPointF(1, 1), Qt::NoButton);
    EXPECT_EQ(map.cursor().shape(), Qt::PointingHandCursor);
    map.SetFixedActionCursor(true);
    Mouse(QEvent::MouseMove, At(6, 4) + QPointF(1, 1), Qt::NoButton);
    EXPECT_EQ(map.cursor().shape(), Qt::CrossCursor);
}

TEST_F(MapEdit, ADraggedVertexSnapsToOthersNotToItself)
{
    map.SnapOption().EnableAll();
    Click(3, 3);
    ASSERT_TRUE(map.SetAction(kActionVertexEdit));
    // (6, 4) dragged to a pixel from the square's corner (8, 8).
    Press(6, 4);
    Move(7, 6);
    Mouse(QEvent::MouseMove, At(8, 8) + QPointF(-1, 1), Qt::NoButton);
    Mouse(QEvent::MouseButtonRelease, At(8, 8) + QPointF(-1, 1), Qt::LeftButton);
    const Points ring = static_cast<GeoRegion&>(*Stored(objects, box)).GetPart(1);
    EXPECT_EQ(ring.Item(3), (Point{8, 8}));
}

TEST_F(MapEdit, AVertexBeingInsertedSnapsToOthers)
{
    map.SnapOption().EnableAll();
    Click(3, 3);
    ASSERT_TRUE(map.SetAction(kActionVertexAdd));
    // A press on the top edge of the box, dragged to a pixel from the square's corner (8, 8).
    Press(4, 4);
    Move(6, 6);
    Mouse(QEvent::MouseMove, At(8, 8) + QPointF(-1, 1), Qt::NoButton);
    Mouse(QEvent::MouseButtonRelease, At(8, 8) + QPointF(-1, 1), Qt::LeftButton);
    ExpectRing(box, {{2, 2}, {6, 2}, {6, 4}, {8, 8}, {2, 4}, {2, 2}});
}

// ---------------------------------------------------------------------------------------------
// Style dialogs

TEST_F(MapEdit, StyleDialogListsTheLibraryCodes)
{
    Style s;
    s.LineStyle = 2;
    s.FillStyle = 987654; // in no library: kept as it is
    s.FillColor = 0x00FF00;
    StyleDialogForm dialog(s, kStyleKindRegion, &ws.Resources());
    auto* fill = dialog.findChild<QComboBox*>(QStringLiteral("FillStyle"));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->count(), 8 + ws.Resources().FillLibrary().Count() + 1);
    EXPECT_EQ(fill->currentData().toInt(), 987654);
    auto* line = dialog.findChild<QComboBox*>(QStringLiteral("LineStyle"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count(), 6 + ws.Resources().LineLibrary().Count());
    EXPECT_EQ(dialog.Result(), s) << "nothing changed, nothing changes";
    line->setCurrentIndex(line->findData(ws.Resources().LineLibrary().CodeAt(1)));
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("LineWidth"))->setValue(0.5);
    dialog.findChild<QCheckBox*>(QStringLiteral("FillTransparent"))->setChecked(true);
    const Style r = dialog.Result();
    EXPECT_EQ(r.LineStyle, ws.Resources().LineLibrary().CodeAt(1));
    EXPECT_EQ(r.LineWidth, 5);
    EXPECT_TRUE(r.FillTransparent);
    EXPECT_EQ(r.FillStyle, 987654);

    dialog.show();
    dialog.grab().save(kvz::test::outputPath(QStringLiteral("map_style_dialog_region.png")));

    StyleDialogForm symbols(s, kStyleKindPoint, &ws.Resources());
    symbols.show();
    if (auto* c = symbols.findChild<QComboBox*>(QStringLiteral("SymbolCode")))
        c->showPopup();
    symbols.grab().save(kvz::test::outputPath(QStringLiteral("map_style_dialog_point.png")));
    auto* code = symbols.findChild<QComboBox*>(QStringLiteral("SymbolCode"));
    ASSERT_TRUE(code);
    EXPECT_GE(code->count(), ws.Resources().SymbolLibrary().Count());
    EXPECT_FALSE(symbols.findChild<QComboBox*>(QStringLiteral("FillStyle")));
}

TEST_F(MapEdit, TextAndSnapDialogsKeepWhatTheyDoNotShow)
{
    TextStyle ts;
    ts.FontName = QStringLiteral("GOST type A");
    ts.FixedSize = true;
    ts.FixedFontSize = 57;
    ts.Align = 7;
    ts.Flag15 = true;
    ts.Field18 = 3;
    TextStyleDialogForm dialog(ts);
    EXPECT_EQ(dialog.Result(), ts);
    dialog.findChild<QCheckBox*>(QStringLiteral("Bold"))->setChecked(true);
    EXPECT_TRUE(dialog.Result().Bold);
    EXPECT_TRUE(dialog.Result().Flag15);

    SnapOption o;
    o.EnableAll();
    o.SetOption4(false);
    o.SetSetting14(5);
    SnapOptionDialogForm snap(o);
    const SnapOption r = snap.Result();
    EXPECT_TRUE(r.Option1());
    EXPECT_FALSE(r.Option4());
    EXPECT_EQ(r.Setting14(), 5);
    EXPECT_EQ(r.Setting15(), 6);
}

TEST_F(MapEdit, StyleDialogOfTheMapReturnsTheChoice)
{
    Style s;
    s.Color = 0x0000FF;
    {
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* d = qobject_cast<StyleDialogForm*>(w);
            ASSERT_NE(d, nullptr);
            d->findChild<QDoubleSpinBox*>(QStringLiteral("LineWidth"))->setValue(1.2);
            d->accept();
        });
        ASSERT_TRUE(map.StyleDialog(s, kStyleKindLine));
    }
    EXPECT_EQ(s.LineWidth, 12);
    EXPECT_EQ(s.Color, 0x0000FFu);
    TextStyle ts;
    {
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* d = qobject_cast<QDialog*>(w);
            ASSERT_NE(d, nullptr);
            d->reject();
        });
        EXPECT_FALSE(map.TextStyleDialog(ts));
    }
    EXPECT_EQ(ts, TextStyle());
}

TEST_F(MapEdit, HandlesAndBandsAsTheUserSeesThem)
{
    Click(3, 3);
    QImage shown = map.grab().toImage();
    shown.save(kvz::test::outputPath(QStringLiteral("map_edit_handles.png")));
    // Each handle: a white square with a black rim on the box corner.
    for (const EditHandle& h : map.EditHandles()) {
        const QPoint c(static_cast<int>(std::lround(h.pixel.x())),
                       static_cast<int>(std::lround(h.pixel.y())));
        EXPECT_EQ(shown.pixelColor(c + QPoint(1, 1)), QColor(Qt::white)) << h.handle;
        EXPECT_LT(shown.pixelColor(c + QPoint(3, 0)).lightness(), 60) << h.handle;
    }
    ASSERT_TRUE(map.SetAction(kActionVertexEdit));
    Click(6, 4); // the vertex becomes the current one, drawn in the tracking colour
    shown = map.grab().toImage();
    shown.save(kvz::test::outputPath(QStringLiteral("map_edit_vertices.png")));
    const QColor current = shown.pixelColor(Px(6, 4) + QPoint(1, 1));
    EXPECT_GT(current.blue(), 200);
    EXPECT_LT(current.red(), 60);

    ASSERT_TRUE(map.SetAction(kActionPolygon));
    Click(15, 5);
    Click(30, 8);
    Move(25, 20);
    shown = map.grab().toImage();
    shown.save(kvz::test::outputPath(QStringLiteral("map_edit_polygon_band.png")));
    EXPECT_GT(CountPixels(shown, QRect(Px(15, 20), Px(30, 5)),
                          [](QColor c) { return c.blue() > 200 && c.red() < 60; }),
              40);
}

TEST_F(MapEdit, WhatTheModifiedHandlerWritesIsUndoneWithTheEdit)
{
    const qint64 label = AddRecord(objects, Square(3, 5, 1), QStringLiteral("label"));
    // The program's upkeep moves the label with its object, and keeps the undo buttons in step.
    bool couldUndo = false;
    QObject::connect(&map, &MapControl::OnAfterGeometryModified, [&](qint64 id) {
        couldUndo = map.EditHistory()->CanUndo();
        if (id != box)
            return;
        auto rs = objects->Query(QStringLiteral("QmID=%1").arg(label));
        ASSERT_TRUE(rs->Edit());
        ASSERT_TRUE(rs->SetGeometry(Square(4, 6, 1)));
        ASSERT_TRUE(rs->Update());
    });
    Click(3, 3);
    Drag(3, 3, 4, 4);
    EXPECT_TRUE(couldUndo);
    EXPECT_EQ(Steps(), 1);
    ExpectRect(BoundsOf(objects, label), Rect{4, 7, 5, 6});
    ASSERT_TRUE(map.Undo());
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});
    ExpectRect(BoundsOf(objects, label), Rect{3, 6, 4, 5});
    ASSERT_TRUE(map.Redo());
    ExpectRect(BoundsOf(objects, label), Rect{4, 7, 5, 6});
    // The step is closed again: the program's own steps go on.
    BatchGuard next(*map.EditHistory(), kStepPlain);
    EXPECT_TRUE(next.Ok());
}

TEST_F(MapEdit, ExtendingTheLastStep)
{
    EditHistory& h = *map.EditHistory();
    EXPECT_FALSE(h.ExtendLastStep()) << "no step to extend";
    auto write = [&](qint64 id, const Geometry& g) {
        auto rs = objects->Query(QStringLiteral("QmID=%1").arg(id));
        ASSERT_TRUE(rs->Edit());
        ASSERT_TRUE(rs->SetGeometry(g));
        ASSERT_TRUE(rs->Update());
    };
    {
        BatchGuard step(h, kStepPlain);
        write(box, Square(0, 0, 1));
        ASSERT_TRUE(step.End());
    }
    ASSERT_TRUE(h.ExtendLastStep());
    write(box, Square(0, 0, 2));    // the same record again: the step keeps its first state
    write(square, Square(0, 0, 3)); // another record joins
    ASSERT_TRUE(h.EndBatch(true));
    EXPECT_EQ(h.Count(), 1);
    int kind = -1, number = 0;
    QString text;
    ASSERT_TRUE(h.GetStep(1, kind, number, text));
    EXPECT_EQ(number, 2);
    ASSERT_TRUE(h.Undo());
    ExpectRect(BoundsOf(objects, box), Rect{2, 4, 6, 2});
    ExpectRect(BoundsOf(objects, square), Rect{8, 10, 10, 8});
    ASSERT_TRUE(h.Redo());
    ExpectRect(BoundsOf(objects, box), Rect{0, 2, 2, 0});
    // A record put back as it was before the step leaves it.
    ASSERT_TRUE(h.ExtendLastStep());
    write(square, Square(8, 8, 2));
    ASSERT_TRUE(h.EndBatch(true));
    ASSERT_TRUE(h.GetStep(1, kind, number, text));
    EXPECT_EQ(number, 1);
}
