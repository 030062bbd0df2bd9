/*
 * Sets up a gtest fixture that runs LabelTools against a real data source and map, and lets a test
 * look at the results. SetUp creates the data source and the datasets of floor 1, then the editor,
 * then the tools, and finally puts three layers on the map. Calls the tools make to the project
 * services land in FakeProject, which records or answers them, and message boxes are intercepted
 * and answered from a member. The remaining helpers add records, select them and query what the
 * tools wrote.
 */
#pragma once

// A project in a temporary folder with the editor the label tools run in (a namespace of its
// own: the geometry operations tests have stand-ins of the same names): the real map
// controls and a floor chooser; the other subsystems' services are plain stand-ins.

#include "annotation/label_tools.h"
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
#include "tests/support/qt_printers.h"
#include "tests/support/records.h"
#include "tests/support/stand_in_editor.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace annotation::label_test {

// For literals with Cyrillic text, which fromLatin1 would garble.
inline QString U(const char* s)
{
    return QString::fromUtf8(s);
}

class FakeProject : public project::NoProjectServices {
public:
    // Gives the same floor whatever dataset is asked about; a test changes floor to move to
    // another one.
    QString FloorSuffix(const QString&) override { return floor; }
    void MakeLayerEditable(const QString& prefix) override
    {
        // With an empty prefix and floor "1" this is "object_1@kvz": dataset name, then the alias
        // SetUp gives the data source.
        const QString name = (prefix.isEmpty() ? QStringLiteral("object_") : prefix) + floor +
                             QStringLiteral("@kvz");
        // A layer that is not on the map leaves the current editable layer as it is.
        if (map && map->Layers().Item(name))
            map->Layers().SetEditableLayer(name);
    }
    void ArmTool(project::ToolCode code) override { armed << static_cast<int>(code); }
    void StartCreateTool() override { ++starts; }
    QString GetObjectKind(const QString& dataset, engine::Recordset& rs) override
    {
        return project::GetObjectKind(dataset, rs);
    }

    // Not owned. Null until the FakeEditor constructor sets it, and MakeLayerEditable does nothing
    // while it is.
    engine::MapControl* map = nullptr;
    QString floor = QStringLiteral("1");
    // Tool codes in the order they were armed, repeats included.
    QList<int> armed;
    int starts = 0;
};

class FakeEditor : public ::kvz::test::StandInEditor {
public:
    explicit FakeEditor(engine::Workspace& workspace)
        : StandInEditor(workspace, {.historyMap = true,
                                    .floorCombo = true,
                                    .refusalPrefix = QString::fromUtf8("Невозможно выполнить: ")})
    {
        services().Install(&project_);
        Classifiers() = project::MakeClassifierList();
        project_.map = QuonMap();
        comboFloor_.addItem(QString::fromUtf8("А; 1-й этаж; 1 кв"));
    }
    // project_ is destroyed before the StandInEditor base, so the services must let go of it here.
    // The casts pick the Install overload, which a bare nullptr would leave ambiguous.
    ~FakeEditor() override
    {
        services().Install(static_cast<project::ProjectServices*>(nullptr));
        services().Install(static_cast<project::LabelServices*>(nullptr));
    }

    FakeProject project_;
};

// Corners run counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1; the first point is not
// repeated at the end.
inline engine::GeoRegion Box(double x0, double y0, double x1, double y1)
{
    return engine::GeoRegion(engine::Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Floor 1 of a new project with the label tools installed and the floor's layers on the map.
class LabelToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, and gtest then skips the test body, so tests can
        // rely on editor and tools being there.
        ASSERT_TRUE(dir.isValid());
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                         QStringLiteral("kvz"));
        ASSERT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 1));
        editor = std::make_unique<FakeEditor>(workspace);
        tools = std::make_unique<LabelTools>(*editor);
        tools->CreateActions();
        editor->services().Install(tools.get());
        for (const char* name : {"room_1", "object_1", "cosmetic_1"})
            Map().Layers().Add(Dataset(name), true);
        Map().Layers().SetEditableLayer(QStringLiteral("object_1@kvz"));
        // answer is read when a message arrives, so a test can change it between two calls.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            return answer;
        });
    }
    // The interceptor captures this and must be gone before the fixture is. Nothing else is
    // touched here, because editor and tools are still null when SetUp stopped early.
    void TearDown() override { common::SetMessageInterceptor(nullptr); }

    engine::DatasetPtr Dataset(const char* name) const
    {
        return kvz->Datasets().Item(QString::fromLatin1(name));
    }
    engine::MapControl& Map() { return *editor->QuonMap(); }
    engine::EditHistory* History() { return Map().EditHistory(); }

    qint64 Add(const char* dataset, const engine::Geometry& g,
               const std::map<QString, QString>& fields)
    {
        return kvz::test::AddRecord(*Dataset(dataset), g, fields);
    }

    // Returns the recordset placed on its first row. EXPECT does not stop the test, so after a
    // miss the caller still gets the recordset, without a row to read.
    engine::RecordsetPtr Record(const char* dataset, qint64 id)
    {
        engine::RecordsetPtr rs = Dataset(dataset)->Query(engine::QmIdEquals(id));
        EXPECT_TRUE(rs && rs->MoveFirst());
        return rs;
    }

    engine::RecordsetPtr Rows(const char* dataset, const QString& filter)
    {
        return Dataset(dataset)->Query(filter);
    }

    // Labels of floor 1, narrowed to those with part in field3. An empty part means no narrowing,
    // so it cannot be used to find labels whose field3 is empty.
    engine::RecordsetPtr LabelRows(const QString& part = QString())
    {
        QStringList terms{engine::FieldEquals("type_", "label")};
        if (!part.isEmpty())
            terms << engine::FieldEquals("field3", part);
        return Rows("object_1", engine::FilterAnd(terms));
    }

    // Replaces the whole selection. A failing ASSERT leaves only this helper; the calling test
    // goes on.
    void Select(const char* dataset, qint64 id)
    {
        Map().Selection().Clear();
        Map().Selection().SetDataset(Dataset(dataset));
        ASSERT_TRUE(Map().Selection().Add(id));
    }

    // A room of 4.2 × 3.15 m at the origin, number 12 of flat 3, area 13.2.
    qint64 AddRoom(const char* id = "0123456")
    {
        // The geometry measures 4.2 × 3.15 = 13.23 while area_user holds 13.2, so the stored and
        // the computed area can be told apart. Rooms added by repeated calls lie on top of each
        // other.
        return Add("room_1", Box(0, 0, 4.2, 3.15),
                   {{"id_", QString::fromLatin1(id)},
                    {"room_number", "000000012"},
                    {"flat", "3"},
                    {"area_user", "13.2"},
                    {"letter", U("А")},
                    {"room_name", U("Кухня")}});
    }

    // Members are destroyed from the bottom up, so the order matters: tools goes before the editor
    // it was built on, the editor before its workspace, and the folder with the data source file
    // last.
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<LabelTools> tools;
    QStringList messages;
    int answer = common::mrOk;
};

} // namespace annotation::label_test
