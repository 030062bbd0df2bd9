// Snapping on the main map of a new project: every tool that takes a point lands on a stored
// vertex near the cursor while "Отображать привязки к объектам" is checked, and the snap mark
// shows where; the rule the floor display, the floor switch and the toggle apply on both maps;
// the snap settings dialog.

#include "tests/app/project_fixture_app.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_support.h"

#include "engine/filter.h"
#include "engine/geometry_shapes.h"
#include "engine/map_style_dialog.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "project/action_names.h"
#include "project/tool_code.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

using namespace project::action_names;

namespace {

using engine::Point;
using kvz::test::LifecycleTest;
using kvz::test::MapWiringTest;

// The snapping a checked toggle gives: vertices, edges, points and texts; no midpoints or
// centres.
void ExpectRuleApplied(const engine::SnapOption& o, bool checked, const char* where)
{
    EXPECT_EQ(o.Option1(), checked) << where;
    EXPECT_EQ(o.Option2(), checked) << where;
    EXPECT_EQ(o.Option3(), checked) << where;
    EXPECT_FALSE(o.Option4()) << where;
    EXPECT_FALSE(o.Option5()) << where;
}

class SnappingTest : public MapWiringTest {
protected:
    void SetUp() override
    {
        MapWiringTest::SetUp();
        // Another object's outline, its corner off every round number.
        other = Store(engine::GeoRegion(
            engine::Points{{5.137, 4.291}, {7.5, 4.291}, {7.5, 6.7}, {5.137, 6.7}}));
        map->Refresh();
        map->MapImage();
    }

    qint64 Store(const engine::Geometry& g)
    {
        auto rs =
            pc->Kvz()->Datasets().Item(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs->AddNew(g));
        EXPECT_TRUE(rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("region")));
        EXPECT_TRUE(rs->Update());
        return rs->GetFieldValueText(QStringLiteral("QmID")).toLongLong();
    }
    engine::GeometryPtr Stored(qint64 id)
    {
        auto rs = pc->Kvz()
                      ->Datasets()
                      .Item(QStringLiteral("object_1"))
                      ->Query(QStringLiteral("QmID=%1").arg(id));
        return rs && rs->RecordCount() == 1 ? rs->GetGeometry() : nullptr;
    }
    // A press, a move with the left button held, or a release, at a widget pixel.
    void Mouse(QEvent::Type type, QPointF px)
    {
        const bool move = type == QEvent::MouseMove;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, px, map->mapToGlobal(px), move ? Qt::NoButton : Qt::LeftButton, held,
                      {});
        QApplication::sendEvent(map, &e);
    }
    void Hover(QPointF px)
    {
        QMouseEvent e(QEvent::MouseMove, px, map->mapToGlobal(px), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(map, &e);
    }
    // A click at a widget pixel, the pointer moved there first as a hand moves it.
    void ClickPixel(QPointF px)
    {
        Hover(px);
        Mouse(QEvent::MouseButtonPress, px);
        Mouse(QEvent::MouseButtonRelease, px);
    }
    // Two pixels right and one up from the corner (5.137, 4.291): within the catch radius.
    QPointF NearCorner() const { return map->MapToPixel(corner) + QPointF(2, -1); }
    Point TrackedPoint() const
    {
        const engine::GeometryPtr g = map->TrackedGeometry();
        return g && g->GeometryType() == engine::kGeoPoint
                   ? static_cast<const engine::GeoPoint&>(*g).AsPoint()
                   : Point{NAN, NAN};
    }
    // Runs a command; false when there is none of that name.
    bool Run(ActionName action) { return form->Actions().Execute(action); }
    void Reset()
    {
        Action(ACT_TOOL_SELECT)->trigger();
        map->Selection().Clear();
        QApplication::processEvents();
    }

    const Point corner{5.137, 4.291};
    qint64 other = 0;
};

// A tool, what it does with a click near the corner, and where the point it took went.
struct ToolCase {
    const char* name;
    std::function<Point()> run;
};

} // namespace

TEST_F(SnappingTest, EveryToolThatTakesAPointLandsOnTheStoredVertexNearTheCursor)
{
    const std::vector<ToolCase> cases = {
        {"wall",
         [this] {
             EXPECT_TRUE(Run(ACT_WALL_CREATE_SIMPLE));
             EXPECT_EQ(State().ToolMode, project::ToolCode{11});
             ClickPixel(NearCorner());
             const Point start = State().TrackStartPoint;
             // The wall stored from there starts on the same point.
             const int before = Objects();
             Click(11, 1.5);
             EXPECT_EQ(Objects(), before + 1);
             EXPECT_TRUE(Run(ACT_UNDO));
             return start;
         }},
        {"column",
         [this] {
             // The column tool, as the palette arms it.
             form->services().Project().ArmTool(project::kToolColumn);
             EXPECT_EQ(State().ToolMode, project::ToolCode{52});
             ClickPixel(NearCorner());
             const Point p = TrackedPoint();
             EXPECT_TRUE(Run(ACT_UNDO));
             return p;
         }},
        {"window",
         [this] {
             EXPECT_TRUE(Run(ACT_CREATE_WND1));
             EXPECT_EQ(State().ToolMode, project::ToolCode{201});
             ClickPixel(NearCorner());
             return TrackedPoint();
         }},
        {"polyline",
         [this] {
             EXPECT_TRUE(Run(ACT_CREATE_PLINE));
             EXPECT_EQ(State().ToolMode, project::ToolCode{911});
             ClickPixel(NearCorner());
             return State().TrackPoints.Count() > 0 ? State().TrackPoints.Item(1) : Point{NAN, NAN};
         }},
        {"ruler",
         [this] {
             EXPECT_TRUE(Run(ACT_BUILD_RULER));
             EXPECT_EQ(State().ToolMode, project::ToolCode{909});
             ClickPixel(NearCorner());
             return State().TrackStartPoint;
         }},
        {"vertex edit",
         [this] {
             // A line of its own, its end vertex dragged next to the corner.
             const qint64 line = Store(engine::GeoLine(engine::Points{{1.5, 1.5}, {3.5, 1.5}}));
             map->Refresh();
             EXPECT_TRUE(Run(ACT_TOOL_SELECT));
             ClickPixel(map->MapToPixel({2.5, 1.5}));
             if (map->Selection().Count() != 1)
                 return Point{NAN, NAN};
             EXPECT_TRUE(Run(ACT_OBJ_VERTEX));
             const QPointF from = map->MapToPixel({3.5, 1.5});
             Mouse(QEvent::MouseButtonPress, from);
             for (int i = 1; i <= 4; ++i)
                 Mouse(QEvent::MouseMove, from + (NearCorner() - from) * i / 4);
             Mouse(QEvent::MouseButtonRelease, NearCorner());
             EXPECT_TRUE(Run(ACT_OBJ_VERTEX));
             const engine::GeometryPtr g = Stored(line);
             Point p{NAN, NAN};
             if (g && g->GeometryType() == engine::kGeoLine)
                 p = static_cast<const engine::GeoLine&>(*g).GetPart(1).Item(2);
             EXPECT_TRUE(Run(ACT_UNDO));
             return p;
         }},
    };

    for (const bool snapping : {true, false}) {
        QAction* toggle = Action(ACT_SETT_SNAP);
        ASSERT_NE(toggle, nullptr);
        if (toggle->isChecked() != snapping)
            toggle->trigger();
        ASSERT_EQ(toggle->isChecked(), snapping);
        for (const ToolCase& c : cases) {
            Reset();
            const Point p = c.run();
            ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << c.name;
            if (snapping) {
                EXPECT_NEAR(p.X, corner.X, 1e-9) << c.name;
                EXPECT_NEAR(p.Y, corner.Y, 1e-9) << c.name;
            } else {
                EXPECT_GT(std::hypot(p.X - corner.X, p.Y - corner.Y), 1e-3)
                    << c.name << ": landed on the corner with snapping off";
            }
        }
    }
}

TEST_F(SnappingTest, ToolsThatPickDecideByThePointUnderTheCursor)
{
    QAction* snapping = Action(ACT_SETT_SNAP);
    ASSERT_NE(snapping, nullptr);
    if (!snapping->isChecked())
        snapping->trigger();
    // A room of 20 cm walls, and a point just above the inner face of its bottom wall.
    const auto wall = [&](double x0, double y0, double x1, double y1) {
        const qint64 id =
            Store(engine::GeoRegion(engine::Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
        auto rs =
            pc->Kvz()->Datasets().Item(QStringLiteral("object_1"))->Query(engine::QmIdEquals(id));
        EXPECT_TRUE(rs && rs->MoveFirst() && rs->Edit());
        rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("wall"));
        EXPECT_TRUE(rs->Update());
        return id;
    };
    wall(8, 1, 13, 1.2);
    const qint64 top = wall(8, 4.8, 13, 5);
    wall(8, 1.2, 8.2, 4.8);
    wall(12.8, 1.2, 13, 4.8);
    // Near enough that a wall is many pixels thick.
    map->SetViewBounds({7.5, 5.5, 13.5, 0.5});
    const QPointF onBottomFace = map->MapToPixel({10.5, 1.2});
    Store(engine::GeoPoint(map->PixelToMap(onBottomFace + QPointF(0, -1))));
    const auto count = [&](const char* dataset, const char* filter) {
        auto rs = pc->Kvz()->Datasets().Item(QLatin1String(dataset))->Query(QLatin1String(filter));
        return rs ? rs->RecordCount() : -1;
    };
    form->services().Walls().WallUpdateMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("main_1", "") > 0; }, 10000));
    map->Refresh();
    map->MapImage();

    const struct {
        const char* name;
        std::function<void()> arm;
        QPointF click;
        std::function<bool()> done;
    } cases[] = {
        // One pixel inside the inner face of the left wall: the face is caught, the room is
        // still the one clicked in.
        {"room beside a wall", [&] { form->services().Project().ArmTool(project::kToolRoom); },
         map->MapToPixel({8.2, 3}) + QPointF(1, 0), [&] { return count("room_1", "") == 1; }},
        // On the wall, and inside the room made: nothing.
        {"room on a wall", [&] { form->services().Project().ArmTool(project::kToolRoom); },
         map->MapToPixel({8.1, 3}), [&] { return count("room_1", "") == 1; }},
        {"room inside a room", [&] { form->services().Project().ArmTool(project::kToolRoom); },
         map->MapToPixel({10.5, 3}), [&] { return count("room_1", "") == 1; }},
        // One pixel inside the bottom wall, two from the point above its face: the point is
        // caught, the window still goes into the wall under the cursor.
        {"window beside a point", [&] { EXPECT_TRUE(Run(ACT_CREATE_WND1)); },
         onBottomFace + QPointF(0, 1), [&] { return count("object_1", "type_='window'") == 1; }},
        // Inside the top wall, one pixel from its inner face and two from its end: the corner
        // is caught, the side picked is still the face.
        {"wall side near a corner",
         [&] {
             map->Selection().SetDataset(pc->Kvz()->Datasets().Item(QStringLiteral("object_1")));
             map->Selection().Add(top);
             form->services().Project().UpdateSelectionActions(true);
             EXPECT_TRUE(Run(ACT_WALL_GEOM_EDIT3));
         },
         map->MapToPixel({13, 4.8}) + QPointF(-2, -1),
         [&] {
             const engine::Points& q = State().TrackPoints;
             return q.Count() == 4 && q.Item(3).Y == 4.8 && q.Item(4).Y == 4.8;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.arm();
        Hover(c.click);
        ClickPixel(c.click);
        EXPECT_TRUE(c.done());
    }
    // The window's preview stood where it went in.
    Reset();
    ASSERT_TRUE(Run(ACT_CREATE_WND1));
    Hover(onBottomFace + QPointF(0, 1));
    EXPECT_GT(map->TrackingLayer().Count(), 0);
}

TEST_F(SnappingTest, ThePreviewsStandWhereTheClickWillLand)
{
    // The column drawn under the cursor is centred on the corner the cursor is caught by.
    form->services().Project().ArmTool(project::kToolColumn);
    Hover(NearCorner());
    EXPECT_NEAR(State().TrackStartPoint.X, corner.X, 1e-9);
    EXPECT_NEAR(State().TrackStartPoint.Y, corner.Y, 1e-9);
    // The next vertex of a line follows it there too.
    Reset();
    ASSERT_TRUE(Run(ACT_CREATE_PLINE));
    ClickPixel(map->MapToPixel({1.5, 1.5}));
    Hover(NearCorner());
    EXPECT_NEAR(State().PickedPoint1.X, corner.X, 1e-9);
    EXPECT_NEAR(State().PickedPoint1.Y, corner.Y, 1e-9);
}

TEST_F(SnappingTest, TheSnapMarkStandsOnThePointWhileTheCursorIsCaught)
{
    const QRgb tracking = qRgb(0, 0, 255); // the wall tools' tracking colour
    // The marked square's side runs Setting15 pixels from the point.
    const auto markPixels = [&](const QImage& image) {
        const QPoint c = map->MapToPixel(corner).toPoint();
        const int m = map->SnapOption().Setting15();
        int found = 0;
        for (int d = -m + 1; d < m; ++d)
            for (const QPoint p :
                 {c + QPoint(m, d), c + QPoint(-m, d), c + QPoint(d, m), c + QPoint(d, -m)})
                for (const QPoint q : {p, p + QPoint(1, 0), p + QPoint(0, 1)})
                    if (image.pixel(q) == tracking) {
                        ++found;
                        break;
                    }
        return found;
    };
    Action(ACT_WALL_CREATE_SIMPLE)->trigger();
    Hover(NearCorner());
    const QImage caught = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    caught.save(kvz::test::outputPath(QStringLiteral("snap_mark_caught.png")));
    EXPECT_GT(markPixels(caught), 4 * map->SnapOption().Setting15())
        << "no snap mark round the corner";

    // Away from every object: no mark.
    Hover(map->MapToPixel({2, 8}));
    EXPECT_LT(markPixels(map->grab().toImage().convertToFormat(QImage::Format_RGB32)), 3);

    // Snapping off: the cursor at the corner is not caught.
    Action(ACT_SETT_SNAP)->trigger();
    Hover(NearCorner());
    const QImage free = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    free.save(kvz::test::outputPath(QStringLiteral("snap_mark_off.png")));
    EXPECT_LT(markPixels(free), 3);
}

TEST_F(LifecycleTest, TheSnappingRuleFollowsTheToggleOnBothMapsAndSurvivesARestart)
{
    engine::MapControl* map = form->QuonMap();
    engine::MapControl* hist = form->QuonMapHist();
    // The start applies the stored (here the designed, checked) setting to both maps, with the
    // catch radius and the mark of the start.
    ExpectRuleApplied(map->SnapOption(), true, "main map at start");
    ExpectRuleApplied(hist->SnapOption(), true, "history map at start");
    EXPECT_EQ(map->SnapOption().Setting14(), 3);
    EXPECT_EQ(map->SnapOption().Setting15(), 6);

    // The settings dialog stands beside the toggle; its choices hold until the rule is applied
    // again by the next floor display.
    QMenu* settings = form->Actions().Menu(QStringLiteral("MENU_SETT"));
    QAction* dialogAction = form->Actions().Action(ACT_SNAPSETT);
    ASSERT_NE(dialogAction, nullptr);
    EXPECT_EQ(dialogAction->text(), QString::fromUtf8("Настройки привязок"));
    const QList<QAction*> items = settings->actions();
    ASSERT_TRUE(items.contains(dialogAction));
    EXPECT_EQ(items.indexOf(dialogAction),
              items.indexOf(form->Actions().Action(ACT_SETT_SNAP)) + 1);
    {
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* dialog = qobject_cast<engine::SnapOptionDialogForm*>(w);
            ASSERT_NE(dialog, nullptr) << "no snap settings dialog";
            dialog->findChild<QCheckBox*>(QStringLiteral("Option4"))->setChecked(true);
            dialog->accept();
        });
        dialogAction->trigger();
    }
    EXPECT_TRUE(map->SnapOption().Option4());
    EXPECT_TRUE(hist->SnapOption().Option4());

    // A new project shows its floor: the rule again.
    pc->ACT_FILE_NEWExecute();
    ExpectRuleApplied(map->SnapOption(), true, "floor shown");

    // The toggle switches both maps and is written at once.
    QAction* toggle = form->Actions().Action(ACT_SETT_SNAP);
    toggle->trigger();
    EXPECT_FALSE(toggle->isChecked());
    ExpectRuleApplied(map->SnapOption(), false, "main map unchecked");
    ExpectRuleApplied(hist->SnapOption(), false, "history map unchecked");
    EXPECT_EQ(common::IniReadString(common::GlobalVar().Settings.SettingsFile,
                                    QStringLiteral("INTERFACE"), QStringLiteral("ACT_SETT_SNAP")),
              QStringLiteral("0"));

    // A floor switch applies the rule by the toggle.
    map->SnapOption().EnableAll();
    const QString saved = SavedNewProject(QStringLiteral("snap.sdb"));
    fileAnswers.clear();
    State().LastProjectPath = saved;
    pc->ACT_FILE_OPENExecute(false);
    ExpectRuleApplied(map->SnapOption(), false, "opened project");
    map->SnapOption().EnableAll();
    ASSERT_GE(Combo()->count(), 2);
    Combo()->setCurrentIndex(Combo()->currentIndex() == 0 ? 1 : 0);
    ExpectRuleApplied(map->SnapOption(), false, "floor switched");

    // The history map shows its floor by the rule too.
    toggle->trigger();
    hist->SnapOption().DisableAll();
    pc->ACT_FILE_NEWExecute();
    TakeBoxTexts();
    fileAnswers.push_back(saved);
    ASSERT_TRUE(form->Actions().Execute(ACT_FILE_HISTORYOPEN));
    ASSERT_TRUE(State().HistoryOpen) << TakeBoxTexts().join('\n').toStdString();
    ExpectRuleApplied(hist->SnapOption(), true, "history floor shown");
    form->Actions().Execute(ACT_FILE_HISTORYCLOSE);

    // Unchecked, it stays so after a restart: no snapping on either map.
    toggle->trigger();
    ASSERT_FALSE(toggle->isChecked());
    form.reset();
    form = std::make_unique<app::MainForm>();
    ASSERT_TRUE(form->FormCreate());
    pc = form->ProjectController();
    EXPECT_FALSE(form->Actions().Action(ACT_SETT_SNAP)->isChecked());
    ExpectRuleApplied(form->QuonMap()->SnapOption(), false, "main map after a restart");
    ExpectRuleApplied(form->QuonMapHist()->SnapOption(), false, "history map after a restart");
    pc->ACT_FILE_NEWExecute();
    ExpectRuleApplied(form->QuonMap()->SnapOption(), false, "new project after a restart");
}
