#pragma once

// A project in a temporary folder with the editor the rooms controller runs in: the real map
// controls, a floor chooser, and recording stand-ins for the project, wall and label services.

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/object_kind.h"
#include "project/project_datasets.h"
#include "rooms/room_tools.h"
#include "tests/rooms/rooms_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/records.h"
#include "walls/wall_combine.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace rooms::test {

// Answers floor questions from plain public members, so a test moves to another floor by assigning
// them. Calls not overridden here fall back to NoProjectServices.
class FakeProject : public project::NoProjectServices {
public:
    // The argument is ignored: the text of the floor chooser has no influence on the suffix, only
    // the member has.
    QString FloorSuffix(const QString&) override { return floor; }
    QString HistFloorSuffix(const QString&) override { return histFloor; }
    QString FloorLettersList() override { return letters; }
    void MakeLayerEditable(const QString& prefix) override
    {
        // An empty prefix means the object layer: with floor "1" the name is "object_1@kvz", and
        // "room_" gives "room_1@kvz". The part after the @ matches the alias SetUp gives the data
        // source.
        const QString name = (prefix.isEmpty() ? QStringLiteral("object_") : prefix) + floor +
                             QStringLiteral("@kvz");
        // Without a map, or when the floor's layer is not on it, the call does nothing and the
        // layer that was editable stays so.
        if (map && map->Layers().Item(name))
            map->Layers().SetEditableLayer(name);
    }
    void ResetTool() override { ++resets; }
    void StartCreateTool() override { ++starts; }
    void UpdateUndoRedoActions() override { ++undoUpdates; }
    void UpdateSelectionActions(bool check) override { selectionActions << check; }
    QString GetObjectKind(const QString& dataset, engine::Recordset& rs) override
    {
        // The qualification matters: the bare name would find this member and recurse without end.
        // Forwarding to the real function gives tests the program's own object kinds.
        return project::GetObjectKind(dataset, rs);
    }

    // Not owned; FakeEditor points it at its own map, and it stays null when the class is used
    // alone.
    engine::MapControl* map = nullptr;
    QString floor = QStringLiteral("1");
    QString histFloor = QStringLiteral("1");
    QString letters = QString::fromUtf8("А");
    int resets = 0;
    int starts = 0;
    int undoUpdates = 0;
    QList<bool> selectionActions;
};

// Logs which rebuilds were asked for, in call order, and leaves the records untouched. Openings
// are logged as "empty".
class FakeWalls : public project::NoWallServices {
public:
    void WallUpdateMessage() override { ++updates; }
    void RebuildDoorGeometry(engine::Recordset&) override { rebuilt << QStringLiteral("door"); }
    void RebuildWindowGeometry(engine::Recordset&) override { rebuilt << QStringLiteral("window"); }
    void RebuildOpeningGeometry(engine::Recordset&) override { rebuilt << QStringLiteral("empty"); }
    int updates = 0;
    QStringList rebuilt;
};

// Writes one label row for each label asked for, as the label subsystem does, so that the
// room's step can be checked to hold it.
class FakeLabels : public project::NoLabelServices {
public:
    // The expectations in the body are part of the contract: a label requested by the rooms code
    // has no leader, has a separator, passes no position and comes from a room dataset. The call
    // is logged before the row is written, so templates and names fill up even without an objects
    // dataset.
    void CreateLabel(engine::Recordset& record, const QString& dataset, const QString& templ,
                     const QString& name, bool leader, bool separator, const engine::Point* point,
                     bool, bool, const QString&) override
    {
        templates << templ;
        names << name;
        EXPECT_FALSE(leader);
        EXPECT_TRUE(separator);
        EXPECT_EQ(point, nullptr);
        EXPECT_TRUE(dataset.startsWith(QLatin1String("room_")));
        if (!objects)
            return;
        // The condition matches no record, which gives an empty recordset to append to without
        // loading the existing ones.
        engine::RecordsetPtr rs = objects->Query(QStringLiteral("-1>0"));
        const engine::GeometryPtr g = record.GetGeometry();
        engine::GeoPoint anchor(g ? g->InnerPoint() : engine::Point{});
        // A failed ASSERT leaves just this method; the code that asked for the label carries on.
        ASSERT_TRUE(rs->AddNew(anchor));
        rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("label"));
        // field1 holds the room's id_, which ties the label row to its room.
        rs->SetFieldValue(QStringLiteral("field1"),
                          record.GetFieldValueText(QStringLiteral("id_")));
        ASSERT_TRUE(rs->Update());
    }
    bool CanLabelSelection(engine::Recordset*) override { return canLabel; }
    void RefreshLabelsOfRecord(engine::Recordset&) override { ++refreshedRecords; }
    void RefreshLabelsOfSelection(engine::Recordset*) override { ++refreshedSelections; }
    void ChangeRoomLabelTemplates(const QString& op) override
    {
        // Logged before the hook runs, so the hook already finds its own operation at the end of
        // ops.
        ops << op;
        if (whileTemplatesChange)
            whileTemplatesChange(op);
    }
    void ShowLabelList(engine::Recordset& record, const QString& dataset,
                       const QString& kind) override
    {
        labelLists << dataset + QLatin1Char(' ') + kind + QLatin1Char(' ') +
                          record.GetFieldValueText(QStringLiteral("id_"));
        // Runs before the call returns, so a test can act as the user would while the list is
        // open.
        if (whileListShown)
            whileListShown();
    }

    // Where the label rows go. RoomToolsTest sets it to object_1; while it is null, labels are
    // logged but not written.
    engine::DatasetPtr objects;
    QStringList templates;
    QStringList names;
    QStringList ops;
    // "dataset kind id_" of each label list shown.
    QStringList labelLists;
    std::function<void()> whileListShown;
    // Stands for the records the template change writes.
    std::function<void(const QString& op)> whileTemplatesChange;
    bool canLabel = true;
    int refreshedRecords = 0;
    int refreshedSelections = 0;
};

class FakeEditor : public project::Editor {
public:
    explicit FakeEditor(engine::Workspace& workspace) : workspace_(workspace)
    {
        services_.Install(&project_);
        services_.Install(&walls_);
        services_.Install(&labels_);
        classifiers_ = project::MakeClassifierList();
        for (engine::MapControl* m : {&map_, &mapHist_}) {
            m->resize(800, 600);
            m->Connect(&workspace_);
        }
        project_.map = &map_;
        comboFloor_.addItem(QString::fromUtf8("А; 1-й этаж; 1 кв"));
        comboFloorHist_.addItem(QString::fromUtf8("А; 1-й этаж; 1 кв"));
    }
    ~FakeEditor() override
    {
        // The casts pick the Install overload, which a bare nullptr would leave ambiguous. Room
        // services are cleared too although the constructor did not install them: the fixture
        // installs its RoomTools, which is destroyed before the editor, so the registry must let
        // go of that pointer.
        services_.Install(static_cast<project::RoomServices*>(nullptr));
        services_.Install(static_cast<project::ProjectServices*>(nullptr));
        services_.Install(static_cast<project::WallServices*>(nullptr));
        services_.Install(static_cast<project::LabelServices*>(nullptr));
    }

    project::MainState& State() override { return state_; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return actions_; }
    project::ClassifierList& Classifiers() override { return classifiers_; }
    engine::Workspace* Workspace() override { return &workspace_; }
    engine::MapControl* QuonMap() override { return &map_; }
    engine::MapControl* QuonMapHist() override { return &mapHist_; }
    engine::Resources* Resources() override { return nullptr; }
    QWidget* MainWindow() override { return &window_; }
    QWidget* SidePage(const QString&) override { return nullptr; }
    QDockWidget* Dock(const QString&, const QString&, Qt::DockWidgetArea) override
    {
        return nullptr;
    }
    QComboBox* ComboFloor() override { return &comboFloor_; }
    QComboBox* ComboFloorHist() override { return &comboFloorHist_; }
    void SetStatusText(int panel, const QString& text) override
    {
        // at() throws for a panel outside the array; a negative number becomes a huge index after
        // the cast and throws as well.
        status_.at(static_cast<std::size_t>(panel)) = text;
    }
    QString StatusText(int panel) const override
    {
        return status_.at(static_cast<std::size_t>(panel));
    }
    void RefusalMessage(const QString& reason) override
    {
        // Stored with the prefix, so tests must compare the whole sentence; the plain variant
        // below stores its text as given.
        refusals << QString::fromUtf8("Невозможно выполнить: ") + reason;
    }
    void RefusalMessagePlain(const QString& text) override { refusals << text; }
    void HideRefusal() override {}
    void ShowProgress(int, const QString&) override {}
    bool StepProgress() override { return true; }
    void HideProgress() override {}
    common::TFormDialog& FormDialog() override
    {
        // Built on first use, so tests that open no dialog do not pay for one, and later calls
        // return the same object with its state.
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
    FakeWalls walls_;
    FakeLabels labels_;
    QStringList refusals;
    QComboBox comboFloor_;
    QComboBox comboFloorHist_;

private:
    engine::Workspace& workspace_;
    project::MainState state_;
    project::Services services_;
    // Must stay above actions_, whose initializer takes its address, and above the two forms,
    // which have it as parent.
    QWidget window_;
    engine::MapControl map_;
    engine::MapControl mapHist_;
    // Holds the commands of the controllers the test builds, not the whole program's.
    project::ActionRegistry actions_{&window_, project::ActionSet::Partial};
    project::ClassifierList classifiers_;
    std::array<QString, project::kStatusPanelCount> status_;
    // Destroyed before window_ because it is declared after it. In the reverse order the window
    // would delete its child forms and the unique_ptr would delete them a second time.
    std::unique_ptr<common::TFormDialog> dialog_;
    std::unique_ptr<common::TFormWait> wait_;
};

// Floor 1 with the plan's walls and column as records, its wall layer re-combined by the walls
// subsystem's pass, the rooms controller and the layers on the map.
class RoomToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The steps build on one another: the datasets must exist before Dataset() can hand out
        // object_1 or the layers can be added, and the editor before the tools. A failed ASSERT
        // here makes the framework skip the test body.
        ASSERT_TRUE(dir.isValid());
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                         QStringLiteral("kvz"));
        ASSERT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 1));
        editor = std::make_unique<FakeEditor>(workspace);
        editor->labels_.objects = Dataset("object_1");
        // The lists as the main window has them after start.
        const QStringList names = project::RoomDefaultNames(editor->Classifiers().RoomNameList);
        templates = project::BuildRoomTemplates(editor->Classifiers().RoomNameList);
        tools = std::make_unique<RoomTools>(*editor);
        tools->CreateActions();
        tools->FillRoomTemplates(templates, names, editor->Classifiers().RoomTypeList);
        editor->services().Install(tools.get());
        for (const char* name : {"main_1", "room_1", "object_1"})
            Map().Layers().Add(Dataset(name), true);
        messages.clear();
        // The lambda reads answer at the time of each message, so a test can change it between two
        // commands. It also holds this, which is why TearDown has to remove it.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            return answer;
        });
    }
    // Left installed, the interceptor would write into a destroyed fixture on the next message.
    void TearDown() override { common::SetMessageInterceptor(nullptr); }

    engine::DatasetPtr Dataset(const char* name) const
    {
        return kvz->Datasets().Item(QString::fromLatin1(name));
    }
    engine::MapControl& Map() { return *editor->QuonMap(); }
    engine::EditHistory* History() { return Map().EditHistory(); }

    qint64 AddObject(const char* dataset, const engine::Geometry& g,
                     const std::map<QString, QString>& fields)
    {
        // The dataset is dereferenced straight away, so the name must be one of the floor's
        // datasets.
        return kvz::test::AddRecord(*Dataset(dataset), g, fields);
    }

    // The plan's walls and column as records of object_1, the wall layer rebuilt.
    void BuildPlan()
    {
        // The walls share one id_ on purpose of the plan's simplicity, so id_ cannot tell them
        // apart; the column gets none.
        for (const engine::GeoRegion& w : PlanWalls())
            AddObject("object_1", w, {{"type_", "wall"}, {"id_", "1000001"}});
        AddObject("object_1", PlanColumn(), {{"type_", "column"}});
        Recombine();
    }

    // The wall layer of floor 1 rebuilt from its walls and columns.
    void Recombine()
    {
        // The hooks fix the combiner to this project and to floor 1, whatever FakeProject::floor
        // says, and make Pump do nothing.
        walls::WallCombiner combiner([this] { return kvz; });
        combiner.CurrentFloor = [] { return QStringLiteral("1"); };
        combiner.Pump = [] {};
        combiner.UpdateWalls(QStringLiteral("1"));
        // An empty wall layer would make later room searches fail for the wrong reason, so it is
        // caught here. ASSERT ends this helper, not the calling test.
        ASSERT_GT(Dataset("main_1")->RecordCount(), 0);
    }

    // The history project beside the project, with the datasets of the floor.
    void OpenHistoryProject(int floor)
    {
        histKvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("old.sdb")),
                                             QString::fromLatin1(project::kHistoryAlias));
        // Select with history set reads through histKvz, so this method has to be called first. It
        // adds no layers to the history map.
        ASSERT_TRUE(histKvz);
        ASSERT_TRUE(project::CreateFloorDatasets(*histKvz, floor));
    }

    void Select(const char* dataset, qint64 id, bool history = false)
    {
        engine::MapControl* map = history ? editor->QuonMapHist() : &Map();
        // The old selection is dropped and the dataset set before the id is added, since the id is
        // meant for a record of that dataset. The test thus ends up with a single selected record.
        map->Selection().Clear();
        map->Selection().SetDataset(history ? histKvz->Datasets().Item(QString::fromLatin1(dataset))
                                            : Dataset(dataset));
        ASSERT_TRUE(map->Selection().Add(id));
    }

    QString Field(const char* dataset, qint64 id, const char* field)
    {
        // A fresh query reads what is stored now, not what a recordset opened earlier still holds.
        engine::RecordsetPtr rs = Dataset(dataset)->Query(engine::QmIdEquals(id));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. Without a recordset the result is an empty string.
        EXPECT_TRUE(rs && rs->MoveFirst());
        return rs ? rs->GetFieldValueText(QString::fromLatin1(field)) : QString();
    }

    // The declaration order matters, as members are destroyed from the bottom up: the tools go
    // before the editor they refer to, the editor before the workspace, and the folder last, after
    // the data sources in it are released.
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    engine::DataSourcePtr histKvz;
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<RoomTools> tools;
    std::vector<project::RoomTemplate> templates;
    QStringList messages;
    // Reply given to intercepted messages; set another value before a command to test the refusing
    // branch.
    int answer = common::mrYes;
};

} // namespace rooms::test
