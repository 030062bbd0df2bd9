// A surveyor draws a room on a desktop (Xvfb with a window manager), with the real program, the
// mouse moved and clicked by xdotool: four walls, each begun a few pixels beside a corner of the
// wall before it and caught there, then the room inside them. The room closes exactly and has
// the area of the inside of the walls; the start prints nothing.
// Screenshots are kept for a person to look at.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "tests/app/twin_window.h"

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"

#include <QApplication>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

using namespace project::action_names;

namespace {

using engine::Point;
using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::kDesktopWaitMs;
using kvz::test::kMapBackRgb;
using kvz::test::ProgramFolders;

// Where the main window shows what the test clicks, inside the window, read from a twin of it.
struct WindowLayout {
    QRect map;
    QPoint wallTool;
    QPoint roomTab;
    QPoint firstRoomTemplate;
};

std::optional<WindowLayout> TwinLayout(QSize inside, const QString& settingsFile)
{
    std::optional<WindowLayout> layout;
    kvz::test::WithTwin(settingsFile, [&](app::MainForm& twin) {
        kvz::test::ShowTwin(twin, inside);
        WindowLayout l;
        engine::MapControl* map = twin.MapArea();
        l.map = QRect(map->mapTo(&twin, QPoint(0, 0)), map->size());
        QToolBar* walls = twin.Actions().ToolBar(QStringLiteral("TOOLBAR_WALL"));
        QWidget* wall = walls->widgetForAction(twin.Actions().Action(ACT_WALL_CREATE_SIMPLE));
        QTabWidget* pages = twin.PageControlManager();
        QWidget* roomPage = twin.SidePage(QStringLiteral("TabSheetRoom"));
        if (!wall || !roomPage)
            return;
        l.wallTool = wall->mapTo(&twin, wall->rect().center());
        QTabBar* bar = pages->tabBar();
        l.roomTab = bar->mapTo(&twin, bar->tabRect(pages->indexOf(roomPage)).center());
        pages->setCurrentWidget(roomPage);
        QApplication::processEvents();
        auto* list = roomPage->findChild<QListWidget*>(QStringLiteral("ListViewRoom"));
        if (list && list->count() > 0) {
            l.firstRoomTemplate =
                list->viewport()->mapTo(&twin, list->visualItemRect(list->item(0)).center());
            layout = l;
        }
    });
    return layout;
}

// The map on the screen: the widest run of the map's background across the screen's middle
// row, and the tallest run down the middle of that.
QRect MapOnScreen(const QImage& screen)
{
    const auto longest = [](int n, const std::function<bool(int)>& on, int& from) {
        int best = 0, run = 0;
        for (int i = 0; i <= n; ++i) {
            if (i < n && on(i)) {
                ++run;
                continue;
            }
            if (run > best) {
                best = run;
                from = i - run;
            }
            run = 0;
        }
        return best;
    };
    const int y = screen.height() / 2;
    int left = 0, top = 0;
    const int width = longest(
        screen.width(), [&](int x) { return screen.pixel(x, y) == kMapBackRgb; }, left);
    const int x = left + width / 2;
    const int height = longest(
        screen.height(), [&](int yy) { return screen.pixel(x, yy) == kMapBackRgb; }, top);
    return {left, top, width, height};
}

struct StoredWall {
    Point start;
    Point end;
};

} // namespace

TEST(XvfbSnapping, FourWallsCaughtOnTheCornersBeforeThemCloseARoomOfTheirInsideArea)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ProgramFolders folders;
    const QString settings = folders.Settings();
    ASSERT_TRUE(kvz::test::WriteMapBack(settings));
    QTemporaryDir projects;
    const QString target = projects.filePath(QStringLiteral("room.sdb"));

    Background program(QStringLiteral(QUONKVZRU_EXE), {},
                       folders.Environment(desktop.Environment()));
    ASSERT_TRUE(desktop.WaitWindow(kvz::test::kStartWindow))
        << "no start window: " << program.Output();
    // The start says nothing on the terminal but the toolkit's own platform notes.
    for (const QString& line : program.Errors().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QLatin1String("qt.qpa."))) << line.toStdString();
    ASSERT_TRUE(kvz::test::StartNewProject(desktop)) << "no new project";
    const QString main = desktop.Window(kvz::test::kMainWindow);
    ASSERT_TRUE(desktop.Activate(main));

    // Where things are: the twin's layout, checked against the map found on the screen.
    const QRect inside = desktop.ClientRect(main);
    const std::optional<WindowLayout> layout = TwinLayout(inside.size(), settings);
    ASSERT_TRUE(layout) << "the twin window could not be laid out";
    const QImage start = desktop.SettledGrab();
    const QRect map = MapOnScreen(start);
    ASSERT_EQ(map, layout->map.translated(inside.topLeft()))
        << "the map on the screen is not where the twin window has it";

    // The wall tool from its tool bar.
    desktop.Click(inside.topLeft() + layout->wallTool);

    // Four walls round a rectangle, counter-clockwise, so that each lies inside its axis. The
    // first starts free; each other starts two pixels outside the corner the wall before it
    // ended on, and the last ends there beside the first one's start.
    const QPoint c = map.center();
    const QPoint a = c + QPoint(-120, 80), b = c + QPoint(120, 80), cc = c + QPoint(120, -80),
                 d = c + QPoint(-120, -80);
    const auto wall = [&](QPoint from, QPoint to) {
        desktop.Click(from);
        desktop.Click(to);
    };
    wall(a, b);
    // The pointer caught on the corner: the snap mark stands there. The program is held while
    // the pointer moves, as a loaded machine holds it, so the first screens show no mark yet:
    // the check waits for the mark itself, not for a screen that stopped changing.
    const auto marked = [&](const QImage& screen) {
        int count = 0;
        for (int k = -6; k <= 6; ++k)
            for (const QPoint p :
                 {b + QPoint(6, k), b + QPoint(-6, k), b + QPoint(k, 6), b + QPoint(k, -6)})
                for (const QPoint q : {p, p + QPoint(1, 0), p + QPoint(0, 1), p + QPoint(1, 1)})
                    if (screen.pixel(q) == qRgb(0, 0, 255)) {
                        ++count;
                        break;
                    }
        return count;
    };
    const auto pid = static_cast<pid_t>(program.process.processId());
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } const resume{pid};
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    desktop.MoveTo(b + QPoint(2, 1));
    int looks = 0;
    const QImage caught = desktop.GrabWhen([&](const QImage& screen) {
        if (++looks == 3)
            ::kill(pid, SIGCONT);
        return marked(screen) > 20;
    });
    caught.save(kvz::test::outputPath(QStringLiteral("snapping_1_caught_on_corner.png")));
    EXPECT_GT(looks, 3) << "the held program drew the mark before it could";
    EXPECT_GT(marked(caught), 20) << "no snap mark on the corner";
    wall(b + QPoint(2, 1), cc);
    wall(cc + QPoint(2, -1), d);
    wall(d + QPoint(-2, -1), a + QPoint(-1, 2));

    // The room: its page, its first template, a click inside the walls.
    desktop.Click(inside.topLeft() + layout->roomTab);
    desktop.Click(inside.topLeft() + layout->firstRoomTemplate, 1, 2);
    desktop.Click(c);
    desktop.MoveTo(c + QPoint(0, 140));
    desktop.Shot(kvz::test::outputPath(QStringLiteral("snapping_2_room_in_four_walls.png")));

    // Saved through "Файл" → "Сохранить проект".
    ASSERT_TRUE(kvz::test::SaveNewProjectAs(desktop, main, target));
    ASSERT_TRUE(desktop.WaitWindow(target)) << "the project was not saved";
    desktop.Close(main);
    ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs)) << "the program did not close";

    // What was stored.
    engine::Workspace ws;
    const engine::DataSourcePtr kvz = ws.OpenDataSource(target, QStringLiteral("t"), 14);
    ASSERT_TRUE(kvz);
    std::vector<StoredWall> walls;
    const engine::RecordsetPtr w = kvz->Datasets()
                                       .Item(QStringLiteral("object_1"))
                                       ->Query(QStringLiteral("type_='wall' order by QmID"));
    ASSERT_TRUE(w);
    for (w->MoveFirst(); !w->IsEOF(); w->MoveNext()) {
        const engine::GeometryPtr g = w->GetGeometry();
        ASSERT_EQ(g->GeometryType(), engine::kGeoRegion);
        const engine::Points ring = static_cast<const engine::GeoRegion&>(*g).GetPart(1);
        // The ring runs along the drawn axis first.
        walls.push_back({ring.Item(1), ring.Item(2)});
    }
    ASSERT_EQ(walls.size(), 4u);
    // Each wall begins exactly where the one before it ends; the last ends on the first's start.
    for (std::size_t i = 0; i < 4; ++i) {
        const Point& end = walls[i].end;
        const Point& next = walls[(i + 1) % 4].start;
        EXPECT_EQ(end.X, next.X) << "wall " << i + 1;
        EXPECT_EQ(end.Y, next.Y) << "wall " << i + 1;
    }
    const double t = 0.2; // the wall thickness, in metres
    const double width = walls[0].end.X - walls[0].start.X;
    const double height = walls[1].end.Y - walls[1].start.Y;
    EXPECT_GT(width, 5.0);
    EXPECT_GT(height, 3.0);
    const engine::RecordsetPtr rooms =
        kvz->Datasets().Item(QStringLiteral("room_1"))->Query(QString());
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->RecordCount(), 1) << "no room inside the walls";
    rooms->MoveFirst();
    EXPECT_NEAR(rooms->GetFieldValueText(QStringLiteral("QmArea")).toDouble(),
                (width - 2 * t) * (height - 2 * t), 1e-6);
}
