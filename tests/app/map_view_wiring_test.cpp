// The map view inside the main window: its commands in the menus and tool bars, and its part of
// the project services in front of the services installed before it.

#include "tests/app/shell_fixture.h"
#include "tests/support/qt_printers.h"

#include "app/map_binding.h"
#include "engine/datasource.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/map_view_controller.h"
#include "project/project_datasets.h"
#include "tests/support/test_support.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace project::action_names;

using kvz::test::ShellTest;

TEST_F(ShellTest, TheMapViewCommandsStandInTheViewMenuAndToolBar)
{
    auto form = MakeForm();
    ASSERT_NE(form->MapView(), nullptr);
    project::ActionRegistry& actions = form->Actions();
    QStringList view;
    for (QAction* a : actions.Menu(QStringLiteral("MENU_VIEW"))->actions())
        if (!a->isSeparator())
            view << a->objectName();
    EXPECT_TRUE(view.startsWith(QStringLiteral("ACT_TOOL_SELECT")));
    for (ActionName name : {ACT_TOOL_PAN, ACT_TOOL_ZOOM_IN, ACT_TOOL_ZOOM_OUT,
                             ACT_TOOL_ZOOM_FREE, ACT_ENTIRE, ACT_ENTIRE_ADD, ACT_REFRESH,
                             ACT_ROTATE, ACT_OBJ_VERTEX, ACT_OBJ_VERTEX_ADD})
        EXPECT_TRUE(view.contains(name.ToString())) << name;
    QAction* standard = actions.Action(TOOL_TOOL_ZOOM_STANDART);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->menu(), form->MapView()->PopupMenuZoom());
    // The status-bar tool bar has the view buttons the window puts there.
    const QList<QAction*> status = actions.ToolBar(QStringLiteral("TOOLBAR_TOOL"))->actions();
    EXPECT_TRUE(status.contains(actions.Action(ACT_TOOL_SELECT)));
    EXPECT_TRUE(status.contains(standard));

    // The close question ends the running tool with the selection tool.
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_TRUE(actions.Action(ACT_TOOL_SELECT)->isChecked());
    EXPECT_EQ(form->StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Выделение объектов"));
}

TEST_F(ShellTest, TheMapViewServesItsPartAndPassesTheRestToTheProjectServices)
{
    auto form = MakeForm();
    // The recording services installed before the window was made still get their calls.
    EXPECT_TRUE(form->services().Project().TimerStartTimer());
    EXPECT_EQ(projectServices.startTimer, 1);
    form->services().Project().StartTimerDefCenterMap();
    EXPECT_TRUE(form->MapView()->TimerDefCenterMap()->isActive());
}

namespace {

// The main window with the engine's map control in its map panel.
class RealMapForm : public app::MainForm {
public:
    engine::MapControl* QuonMap() override { return map_; }

protected:
    std::optional<QString> BindEngineControls() override
    {
        auto* panel = findChild<QWidget*>(QStringLiteral("PanelQuonMap"));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        map_ = new engine::MapControl;
        map_->setObjectName(QStringLiteral("QuonMap"));
        layout->addWidget(map_);
        if (!map_->Connect(Workspace()))
            return app::BindingErrorText(app::BoundControl::Map);
        return std::nullopt;
    }

private:
    engine::MapControl* map_ = nullptr;
};

} // namespace

TEST_F(ShellTest, AFloorInTheMainWindowZoomedWithTheWheelScrolledAndTurned)
{
    RealMapForm form;
    form.services().Install(&projectServices);
    ASSERT_TRUE(form.FormCreate());
    engine::MapControl* map = form.QuonMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(form.Workspace()->Resources().LoadDefaultLibraries(
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources"))));

    // A floor of two rooms: outer walls, an inner wall with a door gap, room names.
    QTemporaryDir dir;
    auto kvz = form.Workspace()->CreateDataSource(dir.filePath(QStringLiteral("kvz.sdb")),
                                                  QStringLiteral("kvz"), 14);
    ASSERT_TRUE(kvz);
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 1));
    auto objects = kvz->Datasets().Item(QStringLiteral("object_1"));
    auto rs = objects->Query(QStringLiteral("-1>0"));
    engine::Style wall;
    wall.FillColor = 0x505050;
    const auto add = [&](engine::Geometry& g, const char* type) {
        ASSERT_TRUE(rs->AddNew(g));
        rs->SetFieldValue(QStringLiteral("type_"), QString::fromLatin1(type));
        ASSERT_TRUE(rs->Update());
    };
    for (const engine::Rect& r : {engine::Rect{0, 0.4, 12, 0}, engine::Rect{0, 9, 12, 8.6},
                                  engine::Rect{0, 9, 0.4, 0}, engine::Rect{11.6, 9, 12, 0},
                                  engine::Rect{7, 4, 7.2, 0.4}, engine::Rect{7, 8.6, 7.2, 5}}) {
        engine::GeoRegion g(engine::Points{
            {r.Left, r.Bottom}, {r.Right, r.Bottom}, {r.Right, r.Top}, {r.Left, r.Top}});
        g.SetStyle(wall);
        add(g, "wall");
    }
    for (const auto& [x, text] : {std::pair{3.7, "Жилая 23.8"}, std::pair{9.4, "Кухня 14.1"}}) {
        engine::GeoText t;
        t.AddPart({QString::fromUtf8(text), x, 4.5, 0});
        engine::TextStyle s;
        s.FontHeight = 0.35;
        s.Align = 4;
        t.SetTextStyle(s);
        add(t, "");
    }
    map->Layers().Add(objects);

    form.resize(1400, 900);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    const auto keep = [&](const char* name) {
        QApplication::processEvents();
        form.grab().save(kvz::test::outputPath(QString::fromLatin1(name)));
    };

    ASSERT_TRUE(form.Actions().Execute(ACT_ENTIRE));
    keep("main_window_floor.png");

    // The wheel at the door gap: the gap stays under the cursor.
    const QPointF gap = map->MapToPixel({7.1, 4.5});
    const engine::Point under = map->PixelToMap(gap);
    const double before = 1 / map->ViewScale();
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(gap, map->mapToGlobal(gap), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
    }
    EXPECT_LT(1 / map->ViewScale(), before);
    EXPECT_NEAR(map->PixelToMap(gap).X, under.X, 1e-9);
    EXPECT_NEAR(map->PixelToMap(gap).Y, under.Y, 1e-9);
    EXPECT_TRUE(form.StatusText(project::kStatusScale).startsWith(QString::fromUtf8("Масштаб 1:")));
    keep("main_window_floor_wheel.png");

    // The bar beside the map moves the view down by a tenth of its height.
    auto* vertical = form.findChild<QScrollBar*>(QStringLiteral("ScrollBarVer"));
    ASSERT_NE(vertical, nullptr);
    const double y0 = map->CenterY();
    const double step = (map->ViewBounds().Top - y0) / 5;
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_NEAR(map->CenterY(), y0 - step, 1e-9);
    EXPECT_EQ(vertical->value(), 50);
    keep("main_window_floor_scrolled.png");

    // Turned by 90 degrees: the floor stands on its side.
    map->SetRotationAngle(90);
    ASSERT_TRUE(form.Actions().Execute(ACT_ENTIRE));
    const engine::Rect shown = map->ViewBounds();
    EXPECT_LE(shown.Left, 0.0 + 1e-9);
    EXPECT_GE(shown.Right, 12.0 - 1e-9);
    // The floor is wider than high; turned, it fills the view's height.
    const QRectF pixels = map->View().MapToPixelRect(engine::Rect{0, 9, 12, 0});
    EXPECT_GT(pixels.height(), pixels.width());
    keep("main_window_floor_turned.png");
}
