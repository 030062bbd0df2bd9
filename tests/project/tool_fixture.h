/*
 * Tests built on this fixture drive the tools with synthetic mouse and key events, then read the
 * outcome from recorder members, dataset record counts and the edit history. SetUp installs the
 * recorders, lets both controllers create their actions and services, shows the window, binds the
 * map and fixes the view, in that order. Input given in map coordinates passes through At to
 * become pixels, and Mouse sends it through the application with the button state kept in held.
 * TearDown takes the recorders out of the services before the members are destroyed.
 */
#pragma once

// The editor of the map view tests with the tool controller on it: the real main map over a
// real project of floor 1, the tool state's part of the project services, the map's events
// bound, and services of the subsystems not built yet that record what they are asked.

#include "tests/project/view_fixture.h"

#include "common/messages.h"
#include "engine/edit_history.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "project/action_names.h"
#include "project/ask_params_form.h"
#include "project/map_view_controller.h"
#include "project/tool_controller.h"
#include "project/tool_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace kvz::test {

// Overridden calls append their name to one list in call order, so a test can check sequence as
// well as occurrence. Calls that are not overridden keep the behaviour of the base class.
class RecordingDrawing : public project::NoDrawingServices {
public:
    void FinishOrto() override { calls.push_back("FinishOrto"); }
    void FinishPolyline() override { calls.push_back("FinishPolyline"); }
    void FinishPolygon() override { calls.push_back("FinishPolygon"); }
    void PreviewPolyline(bool final, double, double) override
    {
        // Only the final flag survives in the recorded text; the two coordinates are dropped, so
        // tests cannot check them here.
        calls.push_back(final ? "PreviewPolyline final" : "PreviewPolyline");
    }
    void AddPolylineVertexFromParams() override { calls.push_back("AddPolylineVertexFromParams"); }
    void CreateRectFromParams() override { calls.push_back("CreateRectFromParams"); }
    void RemoveLastVertex() override { calls.push_back("RemoveLastVertex"); }
    void PreviewRuler() override { calls.push_back("PreviewRuler"); }
    void ShowLiveDimensions(double, double) override { calls.push_back("ShowLiveDimensions"); }
    std::vector<std::string> calls;
};

// Keeps its calls in the drawing recorder's list, so that tests read one sequence.
class RecordingConstructions : public project::NoConstructionServices {
public:
    // In the initializer the outer name is the member and the inner one the parameter. The member
    // is a reference, so the list passed in must outlive this object.
    explicit RecordingConstructions(std::vector<std::string>& calls) : calls(calls) {}
    void CreateDistance(const engine::Geometry& g) override
    {
        // The geometry is reduced to its type number: one whose GeometryType() returns 5 is
        // recorded as "CreateDistance 5".
        calls.push_back("CreateDistance " + std::to_string(g.GeometryType()));
    }
    std::vector<std::string>& calls;
};

// Deletions, editor openings and rebuilds keep their arguments in lists, while orphan removals and
// refreshes are only counted.
class RecordingLabels : public project::NoLabelServices {
public:
    bool DeleteLabelsOf(int id) override
    {
        deleted.push_back(id);
        // The id is recorded before the answer is given, so a refused deletion shows up in the
        // list too. A test sets allowDelete to false to play the refusal.
        return allowDelete;
    }
    void OpenLabelEditor(const QString& kind, const QString& labelId) override
    {
        // Kind and id are joined by one space, so kind "a" with id "7" is stored as "a 7".
        editors.push_back(kind + QLatin1Char(' ') + labelId);
    }
    void RemoveOrphanLabels() override { ++orphanRemovals; }
    void RebuildLabel(const QString& labelId, bool) override { rebuilt << labelId; }
    void RefreshLabelsOfRecord(engine::Recordset&) override { ++refreshes; }
    bool allowDelete = true;
    std::vector<int> deleted;
    QStringList editors;
    QStringList rebuilt;
    int orphanRemovals = 0;
    int refreshes = 0;
};

class RecordingWallUpdates : public project::NoWallServices {
public:
    void WallUpdateMessage() override { ++updates; }
    int updates = 0;
};

class RecordingRoomPanels : public project::NoRoomServices {
public:
    void ShowObjectInfo(bool, bool) override { ++infoShown; }
    void HideObjectPanels() override { ++hidden; }
    void CreateRoomAtPoint(const engine::Geometry&) override { ++roomsCreated; }
    int infoShown = 0;
    int hidden = 0;
    int roomsCreated = 0;
};

// A shown main window with the project of floor 1, the view over (0, 0)…(20, 14) and the tool
// controller bound to the main map.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.MakeProject(1);
        // The recorders go in before either controller is set up, so a service call made during
        // the set-up already reaches them.
        editor.services().Install(&drawing);
        editor.services().Install(&constructions);
        editor.services().Install(&labels);
        editor.services().Install(&walls);
        editor.services().Install(&rooms);
        view.CreateActions();
        view.InstallServices();
        tools.CreateActions();
        tools.InstallServices();
        tools.RegisterServiceTools();
        editor.ShowActive();
        view.BindMapControls();
        tools.BindMap();
        // The bounds read left, top, right, bottom, with y growing upwards: x runs from 0 to 20
        // and y from 0 to 14.
        editor.map->SetViewBounds({0, 14, 20, 0});
        editor.map->MapImage();
    }
    void TearDown() override
    {
        // A test's own answerer of the message boxes goes with it.
        common::SetMessageInterceptor(nullptr);
        // A bare nullptr would not tell the Install overloads apart, so the cast picks the service
        // to clear. The recorders are declared after the editor and controllers and are destroyed
        // before them; clearing the pointers here keeps the services from referring to dead
        // objects.
        editor.services().Install(static_cast<project::DrawingServices*>(nullptr));
        editor.services().Install(static_cast<project::ConstructionServices*>(nullptr));
        editor.services().Install(static_cast<project::LabelServices*>(nullptr));
        editor.services().Install(static_cast<project::WallServices*>(nullptr));
        editor.services().Install(static_cast<project::RoomServices*>(nullptr));
    }

    engine::MapControl& Map() { return *editor.map; }
    project::MainState& State() { return editor.state; }
    project::TFormAskParams& Panel() { return tools.AskParams(); }
    QAction* Action(project::ActionName name) const
    {
        return editor.actions->Action(name);
    }
    // Returns -1 when the map has no edit history, which keeps that case apart from an existing
    // history with 0 steps.
    int Steps() const
    {
        return editor.map->EditHistory() ? editor.map->EditHistory()->Count() : -1;
    }

    QPointF At(double x, double y) const { return editor.map->MapToPixel({x, y}); }
    // The held buttons are updated before the event is built, because Qt reports a pressed button
    // as down in its own press event and a released one as already up in its release event. With
    // the right button held, a left press carries both; the left release that follows carries only
    // the right.
    void Mouse(QEvent::Type type, QPointF px, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = {})
    {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        // A move has no button of its own, so it passes NoButton and a drag is recognised by the
        // held buttons alone.
        QMouseEvent e(type, px, editor.map->mapToGlobal(px),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QApplication::sendEvent(editor.map, &e);
    }
    void Press(double x, double y, Qt::KeyboardModifiers mods = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, At(x, y), button, mods);
    }
    void Release(double x, double y, Qt::KeyboardModifiers mods = {},
                 Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonRelease, At(x, y), button, mods);
    }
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
    // Works in pixels and so bypasses At. Four evenly spaced moves lie between press and release:
    // from x = 0 to x = 40 they fall at 10, 20, 30 and 40, the last on the release point.
    void DragPixels(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 4.0, Qt::NoButton, mods);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
    }
    // A key typed into the main map, through the application as the keyboard sends it.
    void Key(int key, const QString& text = {}, Qt::KeyboardModifiers mods = {})
    {
        // Focus is set first so that code asking for the focus widget can find the map. Only the
        // press is sent; no key release follows.
        editor.map->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(editor.map, &e);
    }

    // A record of object_1 with its type_ and id_ (and more fields), its QmID.
    qint64 AddObject(const engine::Geometry& g, const QString& type, const QString& id,
                     std::initializer_list<std::pair<const char*, QString>> more = {},
                     const char* dataset = "object_1")
    {
        // The condition is false for every record, so the query yields an empty recordset that
        // serves just for adding.
        auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs && rs->AddNew(g));
        if (!type.isEmpty())
            rs->SetFieldValue(QStringLiteral("type_"), type);
        if (!id.isEmpty())
            rs->SetFieldValue(QStringLiteral("id_"), id);
        // These are written after type_ and id_, so an entry naming one of those fields replaces
        // the value set above.
        for (const auto& [field, value] : more)
            rs->SetFieldValue(QString::fromLatin1(field), value);
        EXPECT_TRUE(rs->Update()) << engine::EngineError().Description().toStdString();
        return rs->GetID();
    }
    // Returns -1 when the query gives no recordset, as distinct from 0 for a filter that matches
    // nothing.
    int Count(const char* dataset, const QString& filter = {}) const
    {
        auto rs = editor.Dataset(QString::fromLatin1(dataset))->Query(filter, false);
        return rs ? rs->RecordCount() : -1;
    }

    // Declaration order matters: both controllers receive the editor in their initializers, and
    // constructions binds to the list inside drawing, so each must follow what it uses.
    // Destruction runs the other way, and the editor goes last.
    ViewEditor editor;
    project::MapViewController view{editor};
    project::ToolController tools{editor};
    RecordingDrawing drawing;
    RecordingConstructions constructions{drawing.calls};
    RecordingLabels labels;
    RecordingWallUpdates walls;
    RecordingRoomPanels rooms;
    Qt::MouseButtons held;
};

// Corners run counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1, and the first is not
// repeated at the end. Box(1, 2, 4, 6) gives (1, 2), (4, 2), (4, 6), (1, 6).
inline engine::GeoRegion Box(double x0, double y0, double x1, double y1)
{
    return engine::GeoRegion(engine::Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

} // namespace kvz::test
