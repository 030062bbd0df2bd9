// A surveyor types values into the grids of the "Инфо" and "Благоус." pages on a desktop (Xvfb
// with a window manager), with the real program, the mouse and keys given by xdotool: on the
// site plan, a value typed into a cell and one Enter save it, in every kind of editor the two
// grids open (the cell's own text editor and the value list); the values are shown again when
// the objects are selected again, and are in the saved project.
// Screenshots are kept for a person to look at.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include "tests/app/twin_window.h"

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/filter.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/project_controller.h"
#include "project/services.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using kvz::test::Background;
using kvz::test::Desktop;
using kvz::test::kDesktopWaitMs;
using kvz::test::kMainWindow;
using kvz::test::kMapBackRgb;
using kvz::test::ProgramFolders;
using kvz::test::WaitFor;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kHouseId = QStringLiteral("1000001");
const QString kLineId = QStringLiteral("1000002");

// Runs f with a twin of the main window whose file dialogs are answered by path, and its
// questions by yes.
template <typename F> void WithAnsweredTwin(const QString& settingsFile, const QString& path, F f)
{
    common::SetFileDialogInterceptor([&](const common::FileDialogRequest&) { return path; });
    common::SetMessageInterceptor([](const common::MessageRequest& r) {
        return (r.buttons & common::mbYes) ? int(common::mrYes) : int(common::mrOk);
    });
    kvz::test::WithTwin(settingsFile, f);
    common::SetMessageInterceptor({});
    common::SetFileDialogInterceptor({});
}

// A new project saved as path whose site plan holds a dwelling house and a power line.
bool MakeProject(const QString& settingsFile, const QString& path)
{
    bool saved = false;
    WithAnsweredTwin(settingsFile, path, [&](app::MainForm& form) {
        project::ProjectController* pc = form.ProjectController();
        pc->ACT_FILE_NEWExecute();
        const engine::DatasetPtr site = pc->Kvz()->Datasets().Item(QStringLiteral("object_99"));
        if (!site)
            return;
        const auto add = [&](const engine::Geometry& g, const std::map<QString, QString>& fields) {
            engine::RecordsetPtr rs = site->Query(QStringLiteral("-1>0"));
            if (!rs || !rs->AddNew(g))
                return false;
            for (const auto& [name, value] : fields)
                rs->SetFieldValue(name, value);
            return rs->Update();
        };
        saved = add(engine::GeoRegion(engine::Points{{2, 2}, {8, 2}, {8, 6}, {2, 6}}),
                    {{QStringLiteral("id_"), kHouseId},
                     {QStringLiteral("level_"), QStringLiteral("house")},
                     {QStringLiteral("obj_name"), U("Жилой дом")},
                     {QStringLiteral("letter"), U("А")}}) &&
                add(engine::GeoLine(engine::Points{{2, 9}, {12, 9}}),
                    {{QStringLiteral("id_"), kLineId},
                     {QStringLiteral("level_"), QStringLiteral("line-el")},
                     {QStringLiteral("obj_name"), U("ЛЭП")}});
        if (saved) {
            pc->ACT_FILE_SAVEASExecute();
            saved = QFile::exists(path);
        }
    });
    return saved;
}

// Where the window shows what the test clicks, inside the window, read from a twin of it with
// the project open.
struct Cell {
    QPoint centre;
    QRect rect;
};
struct WindowLayout {
    QRect map;
    QPoint floorChooser;
    int sitePlanItem = -1;
    QPoint house;
    QPoint line;
    QPoint nowhere;
    QPoint infoTab;
    QPoint materialTab;
    Cell height;      // "Высота" of the house
    Cell name;        // its name, with the value list of structure names
    Cell electricity; // "Электроснабжение (кв.м.)" of the house
    Cell poles;       // "Опоры, материал" of the power line, with its value list
};

Cell CellOf(QTableWidget& grid, QWidget& window, const QString& key)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.item(r, 0) && grid.item(r, 0)->text() == key) {
            // Only a cell the grid shows without scrolling can be clicked.
            const QRect cell = grid.visualItemRect(grid.item(r, 2));
            if (!grid.viewport()->rect().contains(cell))
                return {};
            const QRect inWindow(grid.viewport()->mapTo(&window, cell.topLeft()), cell.size());
            return {inWindow.center(), inWindow};
        }
    return {};
}

std::optional<WindowLayout> TwinLayout(QSize inside, const QString& settingsFile,
                                       const QString& path)
{
    std::optional<WindowLayout> layout;
    WithAnsweredTwin(settingsFile, path, [&](app::MainForm& twin) {
        kvz::test::ShowTwin(twin, inside);
        twin.ProjectController()->OpenProject(path);
        QApplication::processEvents();
        WindowLayout l;
        QComboBox* floors = twin.ComboFloor();
        l.sitePlanItem = floors->findText(U("межевой план"));
        l.floorChooser = floors->mapTo(&twin, floors->rect().center());
        floors->setCurrentIndex(l.sitePlanItem);
        QApplication::processEvents();
        engine::MapControl* map = twin.MapArea();
        l.map = QRect(map->mapTo(&twin, QPoint(0, 0)), map->size());
        const auto at = [&](const engine::Point& p) {
            return map->mapTo(&twin, map->MapToPixel(p).toPoint());
        };
        l.house = at({5, 4});
        l.line = at({7, 9});
        l.nowhere = at({10, 4});
        QWidget* info = twin.SidePage(QStringLiteral("TabSheetInfo"));
        QWidget* material = twin.SidePage(QStringLiteral("TabSheetMaterial"));
        auto* pages =
            info ? qobject_cast<QTabWidget*>(info->parentWidget()->parentWidget()) : nullptr;
        if (!pages || !material)
            return;
        QTabBar* bar = pages->tabBar();
        l.infoTab = bar->mapTo(&twin, bar->tabRect(pages->indexOf(info)).center());
        l.materialTab = bar->mapTo(&twin, bar->tabRect(pages->indexOf(material)).center());
        const engine::DatasetPtr site =
            twin.ProjectController()->Kvz()->Datasets().Item(QStringLiteral("object_99"));
        const auto select = [&](const QString& id) {
            engine::RecordsetPtr rs = site->Query(engine::FieldEquals(QStringLiteral("id_"), id));
            map->Selection().Clear();
            map->Selection().SetDataset(site);
            if (rs && rs->MoveFirst())
                map->Selection().Add(rs->GetID());
            twin.services().Rooms().ShowObjectInfo(false, false);
            twin.services().Rooms().ShowMaterialPanel(false);
        };
        select(kHouseId);
        pages->setCurrentWidget(info);
        QApplication::processEvents();
        auto* infoGrid = info->findChild<QTableWidget*>(QStringLiteral("GridInfo"));
        auto* materialGrid = material->findChild<QTableWidget*>(QStringLiteral("GridMaterial"));
        if (!infoGrid || !materialGrid)
            return;
        l.height = CellOf(*infoGrid, twin, QStringLiteral("height"));
        l.name = CellOf(*infoGrid, twin, QStringLiteral("obj_name"));
        pages->setCurrentWidget(material);
        QApplication::processEvents();
        l.electricity = CellOf(*materialGrid, twin, QStringLiteral("elektr"));
        select(kLineId);
        QApplication::processEvents();
        l.poles = CellOf(*materialGrid, twin, QStringLiteral("field5"));
        if (l.height.rect.isValid() && l.name.rect.isValid() && l.electricity.rect.isValid() &&
            l.poles.rect.isValid())
            layout = l;
    });
    return layout;
}

// The map stands at rect on the screen: its background just inside each corner of it, and
// not just outside.
bool MapStandsAt(const QImage& screen, const QRect& rect)
{
    const QRect in = rect.adjusted(2, 2, -3, -3);
    const QRect out = rect.adjusted(-3, -3, 2, 2);
    for (const QPoint p : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()})
        if (screen.pixel(p) != kMapBackRgb)
            return false;
    for (const QPoint p : {out.topLeft(), out.topRight(), out.bottomLeft(), out.bottomRight()})
        if (screen.pixel(p) == kMapBackRgb)
            return false;
    return true;
}

// The dark pixels of a cell on the screen: the text it shows.
int InkIn(const QImage& screen, const QRect& cell)
{
    int ink = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            ink += qGray(screen.pixel(x, y)) < 110;
    return ink;
}

QString Stored(const engine::DataSourcePtr& kvz, const char* dataset, const char* key,
               const QString& id, const char* field)
{
    const engine::DatasetPtr d = kvz->Datasets().Item(QLatin1String(dataset));
    engine::RecordsetPtr rs = d ? d->Query(engine::FieldEquals(QLatin1String(key), id)) : nullptr;
    return rs && rs->MoveFirst() ? rs->GetFieldValueText(QLatin1String(field)) : QString();
}

} // namespace

TEST(XvfbInfoGrid, OneEnterSavesWhatIsTypedInEveryEditorOfBothGrids)
{
    Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ProgramFolders folders;
    const QString settings = folders.Settings();
    ASSERT_TRUE(kvz::test::WriteMapBack(settings));
    QTemporaryDir projects;
    const QString target = projects.filePath(QStringLiteral("site.sdb"));
    ASSERT_TRUE(MakeProject(settings, target)) << "the project could not be made";

    Background program(QStringLiteral(QUONKVZRU_EXE), {target},
                       folders.Environment(desktop.Environment()));
    ASSERT_TRUE(desktop.WaitWindow(U("(Проект: ") + target + QLatin1Char(')')))
        << "the project did not open: " << program.Output();
    const QString main = desktop.Window(kMainWindow);
    ASSERT_TRUE(desktop.Activate(main));
    const QRect inside = desktop.ClientRect(main);
    const std::optional<WindowLayout> layout = TwinLayout(inside.size(), settings, target);
    ASSERT_TRUE(layout) << "the twin window could not be laid out";
    const auto on = [&](QPoint p) { return inside.topLeft() + p; };

    // The site plan, chosen in the floor chooser by the keyboard.
    desktop.Click(on(layout->floorChooser));
    QStringList keys = {QStringLiteral("Home")};
    for (int i = 0; i < layout->sitePlanItem; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    desktop.Keys(keys);
    const QRect map = layout->map.translated(inside.topLeft());
    ASSERT_TRUE(WaitFor([&] { return MapStandsAt(desktop.Grab(), map); }, kDesktopWaitMs))
        << "the map on the screen is not where the twin window has it";

    // Each value typed, one Enter, and the object selected anew: what it shows then is what
    // was stored, since a selection reads the record again. (Latin letters: xdotool types
    // others by changing the key map for a moment, which a program may read too late.)
    struct Typed {
        const char* name;
        QPoint object;
        QPoint page;
        Cell cell;
        bool list; // the cell opens a value list, whose text is replaced
        QString text;
        const char* shot;
    };
    const Typed typed[] = {
        {"the height of the house, in its cell", layout->house, layout->infoTab, layout->height,
         false, QStringLiteral("4"), "info_grid_1_height.png"},
        {"the name of the house, in its value list", layout->house, layout->infoTab, layout->name,
         true, QStringLiteral("Banya 2"), "info_grid_2_name.png"},
        {"the electricity of the house, in its cell", layout->house, layout->materialTab,
         layout->electricity, false, QStringLiteral("120"), "info_grid_3_electricity.png"},
        {"the pole material of the power line, in its value list", layout->line,
         layout->materialTab, layout->poles, true, QStringLiteral("SV-95"),
         "info_grid_4_poles.png"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.name);
        const QRect cell = t.cell.rect.translated(inside.topLeft());
        desktop.Click(on(t.object));
        desktop.Click(on(t.page));
        if (!t.list) {
            EXPECT_LT(InkIn(desktop.SettledGrab(), cell), 5) << "shown before it is typed";
        }
        desktop.Click(on(t.cell.centre));
        if (t.list)
            desktop.Keys({QStringLiteral("ctrl+a")});
        desktop.Type(t.text);
        desktop.Keys({QStringLiteral("Return")});
        desktop.Click(on(layout->nowhere));
        desktop.Click(on(t.object));
        desktop.Click(on(t.page));
        const QImage shown = desktop.Shot(kvz::test::outputPath(QLatin1String(t.shot)));
        EXPECT_GT(InkIn(shown, cell), 5) << "what was typed is not shown again";
    }

    // Saved through "Файл" → "Сохранить проект", then closed.
    const QDateTime made = QFileInfo(target).lastModified();
    ASSERT_TRUE(desktop.MenuCommand(main, 0, 2, kMainWindow));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(target).lastModified() != made; }, kDesktopWaitMs))
        << "the project was not saved";
    desktop.Close(main);
    ASSERT_TRUE(program.process.waitForFinished(kDesktopWaitMs)) << "the program did not close";

    engine::Workspace ws;
    const engine::DataSourcePtr kvz = ws.OpenDataSource(target, QStringLiteral("t"), 14);
    ASSERT_TRUE(kvz);
    EXPECT_EQ(Stored(kvz, "object_99", "id_", kHouseId, "height"), QStringLiteral("4"));
    EXPECT_EQ(Stored(kvz, "object_99", "id_", kHouseId, "obj_name"), QStringLiteral("Banya 2"));
    EXPECT_EQ(Stored(kvz, "blago_99", "objid", kHouseId, "elektr"), QStringLiteral("120"));
    EXPECT_EQ(Stored(kvz, "blago_99", "objid", kLineId, "field5"), QStringLiteral("SV-95"));
}
