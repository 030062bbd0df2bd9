/*
 * Builds the surroundings in which the style commands run, without the real main window.
 * FakeEditor answers the project's Editor interface with its own window, map and side pages, and
 * installs small fakes that count or record calls. StylesTest fills a workspace with floor 1, puts
 * a StyleManager and the wall tools on that editor, and shows three layers. A test can then add
 * records, select them, run a command and read the result back from the dataset, while messages
 * are answered by an interceptor. The free functions at the end make small geometries with known
 * styles.
 */
#pragma once

// A project of one floor in a temporary folder, shown on a real map offscreen, with the
// style controller on an editor of its own.

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/project_datasets.h"
#include "styles/style_manager.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"
#include "walls/wall_tools.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace styles::test {

// The shell's side: floor 1 shown, the map scale set, the layer made editable on demand.
class FakeProject : public project::NoProjectServices {
public:
    QString FloorSuffix(const QString&) override { return floor; }
    QString HistFloorSuffix(const QString&) override { return QStringLiteral("2"); }
    void MakeLayerEditable(const QString&) override
    {
        // Layers are named dataset@alias. The alias is the kvz given to the data source in SetUp,
        // so floor 1 gives object_1@kvz, and the two names must change together.
        if (map)
            map->Layers().SetEditableLayer(QStringLiteral("object_") + floor +
                                           QStringLiteral("@kvz"));
    }
    void SetMapScale(double denominator) override
    {
        // Callers pass the denominator while the map wants the ratio: 500 becomes 0.002. The
        // denominator is recorded even when there is no map.
        if (map)
            map->SetViewScale(1.0 / denominator);
        scales.push_back(denominator);
    }
    void ResetTool() override { ++resets; }
    void StartCreateTool() override { ++starts; }
    void UpdateUndoRedoActions() override { ++undoUpdates; }
    // Borrowed from the FakeEditor that holds this object, which sets it in its constructor; null
    // before that.
    engine::MapControl* map = nullptr;
    QString floor = QStringLiteral("1");
    std::vector<double> scales;
    int resets = 0;
    int starts = 0;
    int undoUpdates = 0;
};

class FakeRooms : public project::NoRoomServices {
public:
    void ShowObjectInfo(bool, bool) override { ++infos; }
    int infos = 0;
};

class FakeLabels : public project::NoLabelServices {
public:
    void RestyleAllLabels() override { ++restyles; }
    void RestyleAllLabelsWithListStyle() override { ++lineRestyles; }
    int restyles = 0;
    int lineRestyles = 0;
};

class FakeEditor : public project::Editor {
public:
    explicit FakeEditor(engine::Workspace& workspace) : workspace_(workspace)
    {
        // The services object is handed plain pointers to members of this editor. They are
        // declared before services_ and so outlive it.
        services_.Install(&project_);
        services_.Install(&rooms_);
        services_.Install(&labels_);
        window_.resize(1000, 700);
        map_.resize(800, 600);
        map_.Connect(&workspace_);
        map_.SetViewScale(0.01);
        project_.map = &map_;
        for (const char* name :
             {"TabSheetProp", "TabSheetStyle", "TabSheetAbris", "TabSheetObject"}) {
            // The window owns the pages, and pages_ keeps plain pointers for the lookup by name.
            // Each page gets a layout up front so that panels can be added to it.
            auto* page = new QWidget(&window_);
            page->setObjectName(QString::fromLatin1(name));
            new QVBoxLayout(page);
            pages_[QString::fromLatin1(name)] = page;
        }
    }
    ~FakeEditor() override
    {
        // In StylesTest the manager and the wall tools are destroyed before the editor, so their
        // entries are cleared here, before the editor's own members go. The casts pick the Install
        // overload, which a bare null could not.
        services_.Install(static_cast<project::WallServices*>(nullptr));
        services_.Install(static_cast<project::StyleServices*>(nullptr));
    }

    project::MainState& State() override { return state_; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return actions_; }
    project::ClassifierList& Classifiers() override { return classifiers_; }
    engine::Workspace* Workspace() override { return &workspace_; }
    engine::MapControl* QuonMap() override { return &map_; }
    // Null here and for the docks and floor lists below: code run on this editor has to manage
    // without them.
    engine::MapControl* QuonMapHist() override { return nullptr; }
    engine::Resources* Resources() override { return &workspace_.Resources(); }
    QWidget* MainWindow() override { return &window_; }
    QWidget* SidePage(const QString& name) override { return pages_.value(name, nullptr); }
    QDockWidget* Dock(const QString&, const QString&, Qt::DockWidgetArea) override
    {
        return nullptr;
    }
    QComboBox* ComboFloor() override { return nullptr; }
    QComboBox* ComboFloorHist() override { return nullptr; }
    void SetStatusText(int panel, const QString& text) override
    {
        // at() throws for a panel outside the array; a negative number turns into a huge index and
        // throws as well.
        status_.at(static_cast<std::size_t>(panel)) = text;
    }
    QString StatusText(int panel) const override
    {
        return status_.at(static_cast<std::size_t>(panel));
    }
    void RefusalMessage(const QString& reason) override { refusals << reason; }
    void RefusalMessagePlain(const QString& text) override { refusals << text; }
    void HideRefusal() override {}
    void ShowProgress(int, const QString&) override {}
    bool StepProgress() override { return true; }
    void HideProgress() override {}
    common::TFormDialog& FormDialog() override
    {
        if (!dialog_)
            dialog_ = std::make_unique<common::TFormDialog>(&window_);
        return *dialog_;
    }
    common::TFormWait& FormWait() override
    {
        if (!wait_)
            wait_ = std::make_unique<common::TFormWait>(&window_);
        return *wait_;
    }

    FakeProject project_;
    FakeRooms rooms_;
    FakeLabels labels_;
    QStringList refusals;
    QWidget window_;
    engine::MapControl map_;

private:
    // Held by reference, so the workspace has to outlive the editor; StylesTest ensures that by
    // declaring it first.
    engine::Workspace& workspace_;
    project::MainState state_;
    project::Services services_;
    // Holds the commands of the controllers the test builds, not the whole program's.
    project::ActionRegistry actions_{&window_, project::ActionSet::Partial};
    project::ClassifierList classifiers_;
    QHash<QString, QWidget*> pages_;
    std::array<QString, project::kStatusPanelCount> status_;
    // Both forms are created on first use. Being declared after window_, they are destroyed before
    // the window they were built on.
    std::unique_ptr<common::TFormDialog> dialog_;
    std::unique_ptr<common::TFormWait> wait_;
};

// Floor 1 in a temporary project folder, which also stands for the program folder (settings,
// the abris library).
class StylesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before the controllers are built, so that what they look for in the program folder
        // is looked for in the temporary one.
        qputenv(common::kProgramDirVariable, dir.path().toUtf8());
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                         QStringLiteral("kvz"));
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so TearDown must
        // not count on editor or kvz.
        ASSERT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 1));
        workspace.Resources().LoadDefaultLibraries(
            QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources")));
        editor = std::make_unique<FakeEditor>(workspace);
        editor->State().CurFloorNum = 1;
        manager = std::make_unique<StyleManager>(*editor);
        manager->CreateActions();
        manager->CreatePanels();
        editor->services().Install(manager.get());
        walls = std::make_unique<walls::WallTools>(*editor);
        editor->services().Install(walls.get());
        Map().Layers().Add(Dataset("main_1"), true);
        Map().Layers().Add(Dataset("room_1"), true);
        Map().Layers().Add(Dataset("object_1"), true);
        // The text is kept and answer is read at the moment of the call, so a test can change the
        // reply between commands.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            return answer;
        });
    }
    void TearDown() override
    {
        // The interceptor holds a pointer to this fixture and must be gone before the fixture is.
        // The environment variable would otherwise carry over to later tests in the same process.
        common::SetMessageInterceptor(nullptr);
        qunsetenv(common::kProgramDirVariable);
    }

    engine::MapControl& Map() { return editor->map_; }
    engine::DatasetPtr Dataset(const char* name) const
    {
        return kvz->Datasets().Item(QString::fromLatin1(name));
    }
    engine::EditHistory* History() { return Map().EditHistory(); }
    // No history counts as zero steps, so positions can be compared even before the first edit.
    int Steps() { return History() ? History()->Position() : 0; }

    // Adds a record to a floor dataset; its QmID.
    qint64 Add(const engine::Geometry& g, const QString& type = {},
               const char* dataset = "object_1", const QString& objName = {},
               const QString& field1 = {})
    {
        // The condition is never true, so the recordset starts empty and serves just for adding.
        const engine::RecordsetPtr rs = Dataset(dataset)->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs->AddNew(g));
        // An empty argument leaves its field untouched instead of writing an empty string.
        if (!type.isEmpty())
            rs->SetFieldValue(QStringLiteral("type_"), type);
        if (!objName.isEmpty())
            rs->SetFieldValue(QStringLiteral("obj_name"), objName);
        if (!field1.isEmpty())
            rs->SetFieldValue(QStringLiteral("field1"), field1);
        EXPECT_TRUE(rs->Update()) << engine::EngineError().Description().toStdString();
        return rs->GetID();
    }
    void Select(std::initializer_list<qint64> ids, const char* dataset = "object_1")
    {
        Map().Selection().Clear();
        // Ids have a meaning only within a dataset, so it is set after the old selection is
        // cleared and before ids are added.
        Map().Selection().SetDataset(Dataset(dataset));
        for (qint64 id : ids)
            Map().Selection().Add(id);
    }
    engine::GeometryPtr Read(qint64 id, const char* dataset = "object_1") const
    {
        // A new query each time, so the result comes from the dataset and not from a geometry the
        // test still holds. An id that is not found gives null.
        const engine::RecordsetPtr rs =
            Dataset(dataset)->Query(QStringLiteral("QmID=") + QString::number(id));
        return rs && rs->MoveFirst() ? rs->GetGeometry() : nullptr;
    }
    engine::Style StyleOf(qint64 id) const
    {
        const engine::GeometryPtr g = Read(id);
        // A missing record or style gives a default style, so a match with defaults does not prove
        // that the record exists.
        return g && g->GetStyle() ? *g->GetStyle() : engine::Style();
    }
    engine::TextStyle TextStyleOf(qint64 id) const
    {
        const engine::GeometryPtr g = Read(id);
        return g && g->GeometryType() == engine::kGeoText
                   ? static_cast<const engine::GeoText&>(*g).GetTextStyle()
                   : engine::TextStyle();
    }
    bool Undo() { return Map().Undo(); }

    // Members are destroyed in reverse order: the controllers before the editor, the editor before
    // the workspace, and the folder last, after the workspace that created a data file in it.
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<StyleManager> manager;
    std::unique_ptr<walls::WallTools> walls;
    QStringList messages;
    int answer = common::mrYes;
};

inline engine::Style LineStyle(engine::ColorRef color, int width = 1)
{
    engine::Style s;
    s.Color = color;
    s.LineWidth = width;
    return s;
}

inline engine::GeoLine MakeLine(engine::ColorRef color, double y = 0)
{
    engine::GeoLine l(engine::Points{{0, y}, {3, y}});
    l.SetStyle(LineStyle(color));
    return l;
}

inline engine::GeoRegion MakeRegion(engine::ColorRef outline, engine::ColorRef fill, double x = 0)
{
    // A square with side 2 whose left edge is at x; the closing point is not repeated.
    engine::GeoRegion r(engine::Points{{x, 0}, {x + 2, 0}, {x + 2, 2}, {x, 2}});
    engine::Style s = LineStyle(outline);
    s.FillColor = fill;
    s.FillStyle = 0;
    r.SetStyle(s);
    return r;
}

inline engine::GeoPoint MakePoint(int code, double x = 1, double y = 1)
{
    engine::GeoPoint p(x, y);
    engine::Style s;
    s.SymbolCode = code;
    s.SymbolSize = 100;
    p.SetStyle(s);
    return p;
}

inline engine::GeoText MakeText(int align, double angle = 0,
                                const QString& text = QStringLiteral("12,5"))
{
    engine::GeoText t;
    t.AddPart({text, 1, 1, 0});
    engine::TextStyle s;
    s.Align = align;
    s.Angle = angle;
    s.FontName = QStringLiteral("Arial");
    // 10 points at 1:100, the scale the fake editor's map starts with.
    s.FontHeight = 0.35;
    t.SetTextStyle(s);
    return t;
}

// Members come as pointers because a list of base-class values would cut off their derived parts.
// Each one is dereferenced, so null is not allowed.
inline engine::GeoCompound Group(std::initializer_list<const engine::Geometry*> members)
{
    engine::GeoCompound g;
    for (const engine::Geometry* m : members)
        g.AddGeometry(*m);
    return g;
}

} // namespace styles::test
