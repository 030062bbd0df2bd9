/*
 * Plays user input on a map widget and records what comes back. A test gives map coordinates, the
 * helpers turn them into widget pixels, build Qt events and send them straight to the control, and
 * the signals raised on the way are appended to a text log that the test compares afterwards. The
 * buttons held down are carried from one event to the next, so a press, some moves and a release
 * add up to a drag. Plain flags and callbacks, set by a test before it acts, let the recording
 * handlers also cancel or alter an edit.
 */
#pragma once

#include "tests/engine/map_fixture.h"

#include "engine/edit_history.h"
#include "engine/geometry_shapes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace kvz::test {

// A map driven by synthetic mouse and key events at map coordinates, with a log of the
// signals it raised. Layer "object_1@kvz" is editable (its records get id_ from the
// initialiser), "room_1@kvz" lies under it.
class MapMouseTest : public MapTest {
protected:
    void SetUp() override
    {
        // Has to run first: it creates the data source that MakeDataset writes to and connects the
        // map to the workspace before layers are added.
        MapTest::SetUp();
        objects = MakeDataset(QStringLiteral("object_1"));
        ASSERT_TRUE(objects->CreateField(TextField(QStringLiteral("id_"))));
        rooms = MakeDataset(QStringLiteral("room_1"));
        ASSERT_TRUE(map.Layers().Add(rooms));
        ASSERT_TRUE(map.Layers().Add(objects));
        ASSERT_TRUE(map.Layers().SetEditableLayer(QStringLiteral("object_1@kvz")));
        // The counter is raised before use, so the first record drawn in a test gets id_ 1000001,
        // the second 1000002.
        map.SetRecordInitializer([this](engine::Recordset& rs, const engine::Geometry&) {
            rs.SetFieldValue(QStringLiteral("id_"), QString::number(++nextId));
        });
        // Takes the widget's size into the view, as the first paint would.
        map.MapImage();
        // Connected last, so signals raised while the layers are set up do not reach the log and a
        // test starts with an empty one.
        Record();
    }

    // The pixel of a map point, exactly.
    QPointF At(double x, double y) const { return map.MapToPixel({x, y}); }

    // Sends one mouse event at a widget pixel and keeps the held buttons up to date for the events
    // that follow.
    void Mouse(QEvent::Type type, QPointF px, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = {})
    {
        // Updated before the event is built, because Qt counts the button in buttons() on its own
        // press and no longer on its own release.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        // A move has no button of its own, as in Qt; a drag shows only in the held buttons.
        QMouseEvent e(type, px, map.mapToGlobal(px),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        // Delivery is synchronous: when this returns, the handlers have run and the log can be
        // read. It also allows the event to live on the stack.
        QApplication::sendEvent(&map, &e);
    }
    void Press(double x, double y, Qt::KeyboardModifiers mods = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        // This At is the unrounded pixel position declared above; it hides the base fixture's At,
        // which returns a colour.
        Mouse(QEvent::MouseButtonPress, At(x, y), button, mods);
    }
    void Release(double x, double y, Qt::KeyboardModifiers mods = {},
                 Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonRelease, At(x, y), button, mods);
    }
    // Acts as a hover when no button is held and as a drag step between Press and Release.
    void Move(double x, double y, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseMove, At(x, y), Qt::NoButton, mods);
    }
    void Click(double x, double y, Qt::KeyboardModifiers mods = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        Press(x, y, mods, button);
        Release(x, y, mods, button);
    }
    // Follows Qt's order for a double click: press, release, double-click event in place of the
    // second press, release.
    void DoubleClick(double x, double y)
    {
        Click(x, y);
        Mouse(QEvent::MouseButtonDblClick, At(x, y), Qt::LeftButton);
        Release(x, y);
    }
    // Press, move in steps, release.
    void Drag(double x0, double y0, double x1, double y1, Qt::KeyboardModifiers mods = {})
    {
        Press(x0, y0, mods);
        // Four equal steps: from (0, 0) to (8, 4) the moves go to (2, 1), (4, 2), (6, 3) and (8,
        // 4). The last one is already at the end point, so the release adds no movement.
        for (int i = 1; i <= 4; ++i)
            Move(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, mods);
        Release(x1, y1, mods);
    }
    // Sends the press only, no key release. Typed characters need text as well as the key code.
    void Key(int key, const QString& text = {}, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&map, &e);
    }

    // Every signal as a short line: "Tracking 1 (2,3)", "Tracked 3", "PointInput", "Added 5" …
    void Record()
    {
        using namespace engine;
        // Captured by copy in the handlers below, so it stays usable after Record has returned.
        auto add = [this](std::string s) { log.push_back(std::move(s)); };
        // The whole event is kept in tracking as well, since the log line holds just the button
        // number.
        QObject::connect(&map, &MapControl::OnTracking, [=, this](TrackingEvent& e) {
            tracking.push_back(e);
            add("Tracking " + std::to_string(e.nButtonClicked));
        });
        // Logs type 0 when the control has no tracked geometry.
        QObject::connect(&map, &MapControl::OnTracked, [=, this] {
            auto g = map.TrackedGeometry();
            add("Tracked " + std::to_string(g ? g->GeometryType() : 0));
        });
        // The event comes by reference, so the shift added to dx is seen by the control after the
        // handler.
        QObject::connect(&map, &MapControl::OnAfterPointInput, [=, this](PointInputEvent& e) {
            if (movePointBy)
                e.dx += *movePointBy;
            add("PointInput");
        });
        QObject::connect(&map, &MapControl::OnActionChanged,
                         [=](int old) { add("ActionChanged " + std::to_string(old)); });
        QObject::connect(&map, &MapControl::OnGeometrySelected,
                         [=](int n) { add("Selected " + std::to_string(n)); });
        QObject::connect(&map, &MapControl::OnAfterGeometryAdded,
                         [=](qint64 id) { add("Added " + std::to_string(id)); });
        QObject::connect(&map, &MapControl::OnAfterGeometryModified,
                         [=](qint64 id) { add("Modified " + std::to_string(id)); });
        // The line is logged even when the change is cancelled, so a test sees that the question
        // was asked.
        QObject::connect(&map, &MapControl::OnBeforeGeometryModified, [=, this](GeometryEvent& e) {
            e.bCancel = cancelModify;
            add("BeforeModify " + std::to_string(e.nGeometryID));
        });
        // Cancels the deletion of one chosen record and lets others go on. onDelete runs before
        // the line is added, so whatever it causes to be logged stands ahead of "BeforeDelete".
        QObject::connect(&map, &MapControl::OnBeforeGeometryDeleted, [=, this](GeometryEvent& e) {
            e.bCancel = e.nGeometryID == spareOnDelete;
            if (onDelete)
                onDelete(e.nGeometryID);
            add("BeforeDelete " + std::to_string(e.nGeometryID));
        });
        QObject::connect(&map, &MapControl::OnBeginEditHandle, [=, this](EditHandleEvent& e) {
            e.bCancel = cancelBegin;
            add("BeginHandle " + std::to_string(e.nHandle));
        });
        QObject::connect(&map, &MapControl::OnEndEditHandle, [=](EditHandleEvent& e) {
            add("EndHandle " + std::to_string(e.nHandle));
        });
        QObject::connect(&map, &MapControl::OnMouseDown, [=](MapMouseEvent& e) {
            add(std::string("Down ") +
                (e.Button == Qt::LeftButton    ? "left"
                 : e.Button == Qt::RightButton ? "right"
                                               : "middle") +
                (e.Double ? " double" : ""));
        });
        QObject::connect(&map, &MapControl::OnMouseUp, [=](MapMouseEvent&) { add("Up"); });
        QObject::connect(&map, &MapControl::OnDblClick, [=] { add("DblClick"); });
        QObject::connect(&map, &MapControl::OnMouseWheel,
                         [=](MapWheelEvent& e) { add("Wheel " + std::to_string(e.zDelta)); });
        // The key is logged before it is set to 0, so the log shows the original code even for a
        // swallowed key.
        QObject::connect(&map, &MapControl::OnKeyDown, [=, this](MapKeyEvent& e) {
            add("KeyDown " + std::to_string(e.Key));
            if (swallowKeys)
                e.Key = 0;
        });
        QObject::connect(&map, &MapControl::OnKeyPress, [=](MapKeyPressEvent& e) {
            add("KeyPress " + std::to_string(e.Key.unicode()));
        });
    }

    // The log without mouse and key lines, which every test would otherwise repeat.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> out;
        // rfind with position 0 tests for a prefix: "Key" covers both KeyDown and KeyPress, while
        // wheel lines stay in the result.
        for (const std::string& s : log)
            if (s.rfind("Down", 0) != 0 && s.rfind("Up", 0) != 0 && s.rfind("Key", 0) != 0 &&
                s.rfind("DblClick", 0) != 0)
                out.push_back(s);
        return out;
    }

    // Reads the geometry back from the dataset, not from the map. Null means the query failed or
    // did not find exactly one record, which is also how a deleted record looks.
    engine::GeometryPtr Stored(const engine::DatasetPtr& d, qint64 id)
    {
        auto rs = d->Query(QStringLiteral("QmID=%1").arg(id));
        return rs && rs->RecordCount() == 1 ? rs->GetGeometry() : nullptr;
    }
    // An empty string stands for a missing record as well as for an empty value.
    QString Field(const engine::DatasetPtr& d, qint64 id, const QString& field)
    {
        auto rs = d->Query(QStringLiteral("QmID=%1").arg(id));
        return rs && rs->RecordCount() == 1 ? rs->GetFieldValueText(field) : QString();
    }
    // Tells a map without a history (-1) from one whose history is empty (0).
    int Steps() { return map.EditHistory() ? map.EditHistory()->Count() : -1; }

    engine::DatasetPtr objects;
    engine::DatasetPtr rooms;
    std::vector<std::string> log;
    // One entry for each "Tracking" line of the log, in the same order.
    std::vector<engine::TrackingEvent> tracking;
    Qt::MouseButtons held;
    int nextId = 1000000;
    bool cancelModify = false;
    bool cancelBegin = false;
    bool swallowKeys = false;
    // Id of the record whose deletion is refused.
    qint64 spareOnDelete = 0;
    std::optional<double> movePointBy;
    std::function<void(qint64)> onDelete;
};

} // namespace kvz::test
