#pragma once

// The drawing tools on the real main map of a project of floor 1: the map view, the tool
// controller with the map's events bound, and the drawing controller serving the drawing
// services and its tool codes. The information panels only count their refreshes.

#include "tests/project/view_fixture.h"

#include "drawing/drawing_tools.h"
#include "engine/edit_history.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "project/ask_params_form.h"
#include "project/map_view_controller.h"
#include "project/tool_controller.h"
#include "project/tool_table.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>
#include <functional>

namespace kvz::test {

using namespace project::action_names;

class CountingPanels : public project::NoRoomServices {
public:
    void ShowObjectInfo(bool, bool) override { ++infoShown; }
    void ShowMaterialPanel(bool) override { ++materialsShown; }
    int infoShown = 0;
    int materialsShown = 0;
};

class DrawingTest : public ::testing::Test {
protected:
    static constexpr double kPixelsPerMetre = 25;

    void SetUp() override
    {
        editor.MakeProject(1);
        editor.services().Install(&panels);
        for (project::ActionName option : {ACT_GEOBUILD_FIX_XY, ACT_TRACKING_ANGLE_SHOW})
            editor.actions->Add({.name = option, .checkable = true}, [] {});
        view.CreateActions();
        view.InstallServices();
        tools.CreateActions();
        tools.InstallServices();
        tools.RegisterServiceTools();
        drawing.CreateActions();
        drawing.RegisterTools();
        editor.services().Install(&drawing);
        editor.ShowActive();
        view.BindMapControls();
        tools.BindMap();
        // 25 pixels a metre with the origin on a pixel: the map's mouse moves come in whole
        // pixels, and so every point of the tests is one the cursor can stand on exactly.
        engine::MapControl& map = *editor.map;
        map.SetViewBounds({0, 14, 20, 0});
        const double perPixel = map.PixelToMap({1, 0}).X - map.PixelToMap({0, 0}).X;
        ASSERT_TRUE(map.Zoom(perPixel * kPixelsPerMetre));
        const QPointF origin = map.MapToPixel({0, 0});
        map.SetCenter({map.CenterX() + (origin.x() - std::round(origin.x())) / kPixelsPerMetre,
                       map.CenterY() - (origin.y() - std::round(origin.y())) / kPixelsPerMetre});
        const QPointF corner = map.MapToPixel({20, 14});
        ASSERT_NEAR(corner.x(), std::round(corner.x()), 1e-6);
        ASSERT_NEAR(corner.y(), std::round(corner.y()), 1e-6);
        ASSERT_TRUE(map.rect().contains(corner.toPoint()));
        ASSERT_TRUE(map.rect().contains(map.MapToPixel({0, 0}).toPoint()));
        map.MapImage();
        tools.SetDialogRunner([this](QDialog& dialog) {
            auto& panel = static_cast<project::TFormAskParams&>(dialog);
            ++panelsShown;
            if (fill)
                fill(panel);
            panel.BSaveClick();
            return 0;
        });
    }
    void TearDown() override
    {
        editor.services().Install(static_cast<project::DrawingServices*>(nullptr));
        editor.services().Install(static_cast<project::RoomServices*>(nullptr));
    }

    engine::MapControl& Map() { return *editor.map; }
    engine::TrackingLayer& Tracking() { return editor.map->TrackingLayer(); }
    project::MainState& State() { return editor.state; }
    project::TFormAskParams& Panel() { return tools.AskParams(); }
    QAction* Action(project::ActionName name) const
    {
        return editor.actions->Action(name);
    }
    void Run(project::ActionName name) { ASSERT_TRUE(editor.actions->Execute(name)); }
    void SetOption(project::ActionName name, bool on) { Action(name)->setChecked(on); }
    int Steps() const { return editor.map->EditHistory() ? editor.map->EditHistory()->Count() : 0; }

    QPointF At(double x, double y) const { return editor.map->MapToPixel({x, y}); }
    void Mouse(QEvent::Type type, QPointF px, Qt::MouseButton button)
    {
        if (type == QEvent::MouseButtonPress)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        QMouseEvent e(type, px, editor.map->mapToGlobal(px),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
        QApplication::sendEvent(editor.map, &e);
    }
    void Move(double x, double y) { Mouse(QEvent::MouseMove, At(x, y), Qt::NoButton); }
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        Move(x, y);
        Mouse(QEvent::MouseButtonPress, At(x, y), button);
        Mouse(QEvent::MouseButtonRelease, At(x, y), button);
    }
    void RightClick(double x, double y) { Click(x, y, Qt::RightButton); }
    // A key typed into the main map, through the application as the keyboard sends it.
    void Key(int key, const QString& text = {})
    {
        editor.map->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor.map, &e);
    }
    // x over the map: the typed-input panel, answered by fill.
    void TypeSizes(std::function<void(project::TFormAskParams&)> values)
    {
        fill = std::move(values);
        Key(Qt::Key_X, QStringLiteral("x"));
        fill = nullptr;
    }

    engine::DatasetPtr Objects() const { return editor.Dataset(QStringLiteral("object_1")); }
    int ObjectCount() const
    {
        auto rs = Objects()->Query(QString(), false);
        return rs ? rs->RecordCount() : -1;
    }
    // The last record of object_1 (by QmID), positioned on it.
    engine::RecordsetPtr LastObject() const
    {
        auto rs = Objects()->Query(QString());
        if (!rs || rs->RecordCount() == 0 || !rs->MoveLast())
            return nullptr;
        return rs;
    }
    // The texts of the tracking layer, in drawing order.
    QStringList TrackingTexts()
    {
        QStringList texts;
        for (int i = 1; i <= Tracking().Count(); ++i)
            if (const auto* t = dynamic_cast<const engine::GeoText*>(Tracking().Item(i)))
                for (const engine::TextPart& part : t->Parts())
                    texts << part.Text;
        return texts;
    }
    // The tracking objects of one tag.
    std::vector<const engine::Geometry*> Tagged(const char* tag)
    {
        std::vector<const engine::Geometry*> found;
        for (int i = 1; i <= Tracking().Count(); ++i)
            if (Tracking().Tag(i) == QLatin1String(tag))
                found.push_back(Tracking().Item(i));
        return found;
    }

    ViewEditor editor;
    CountingPanels panels;
    project::MapViewController view{editor};
    project::ToolController tools{editor};
    drawing::DrawingTools drawing{editor};
    Qt::MouseButtons held;
    std::function<void(project::TFormAskParams&)> fill;
    int panelsShown = 0;
};

inline QString Fixed(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace kvz::test
