/*
 * Runs the geometry operations through the editor's action registry and lets tests read the
 * outcome back from the datasets. A test adds records, selects them, queues an answer with
 * WhenDialog if a dialog will open, and calls Run. It then checks the stored records, the counters
 * in the fakes, the collected messages and the undo history. The floor text in FakeProject and the
 * layers on the map have to agree, so floors are switched through ShowFloor, which changes both.
 */
#pragma once

// A project of a few floors in a temporary folder with the editor the operations run in: the
// real map control offscreen with its selection and edit history, the real generic dialog
// driven by a timer, and recording stand-ins for the neighbouring services.

#include "annotation/geometry_operations.h"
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
#include "engine/map_layer.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/object_kind.h"
#include "project/project_datasets.h"
#include "styles/style_set.h"
#include "tests/support/qt_printers.h"
#include "tests/support/records.h"
#include "tests/support/stand_in_editor.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace annotation::test {

// Both floor queries answer with the one `floor` text, so the current and the historical floor
// coincide in these tests.
class FakeProject : public project::NoProjectServices {
public:
    QString FloorSuffix(const QString&) override { return floor; }
    QString HistFloorSuffix(const QString&) override { return floor; }
    void MakeLayerEditable(const QString& prefix) override
    {
        // An empty prefix stands for the object layer: with floor "1" it gives "object_1@kvz",
        // while "room_" gives "room_1@kvz". A name that is not on the map leaves the editable
        // layer as it was.
        const QString name = (prefix.isEmpty() ? QStringLiteral("object_") : prefix) + floor +
                             QStringLiteral("@kvz");
        if (map && map->Layers().Item(name))
            map->Layers().SetEditableLayer(name);
    }
    void ArmTool(project::ToolCode code) override { armed << static_cast<int>(code); }
    void UpdateSelectionActions(bool) override { ++selectionUpdates; }
    QString GetObjectKind(const QString& dataset, engine::Recordset& rs) override
    {
        // Forwards to the real classification, so object kinds in the tests follow the stored
        // fields.
        return project::GetObjectKind(dataset, rs);
    }

    // Not owned; null until the FakeEditor constructor sets it, hence the check in
    // MakeLayerEditable.
    engine::MapControl* map = nullptr;
    QString floor = QStringLiteral("1");
    QList<int> armed;
    int selectionUpdates = 0;
};

// Counts the requests, so a test can tell one redraw from none or several. Every wall gets the
// same look whatever is asked for.
class FakeWalls : public project::NoWallServices {
public:
    void WallUpdateMessage() override { ++updates; }
    void PreviewWall() override { ++previews; }
    const engine::Style* GetWallThematicStyle(const QString&, const QString&,
                                              const QString&) override
    {
        // Points into this object, so the style must not be used after the fake is gone.
        return &wallLook;
    }
    int updates = 0;
    int previews = 0;
    engine::Style wallLook{.Color = 0x123456, .FillColor = 0x654321};
};

class FakeLabels : public project::NoLabelServices {
public:
    void RemoveOrphanLabels() override { ++orphanRuns; }
    int orphanRuns = 0;
};

// The fakes are members and the service table receives their addresses, so installing and removing
// them is tied to this object's lifetime.
class FakeEditor : public ::kvz::test::StandInEditor {
public:
    explicit FakeEditor(engine::Workspace& workspace)
        : StandInEditor(workspace, {.mapSize = {640, 480},
                                    .historyMap = true,
                                    .floorCombo = true,
                                    .refusalPrefix = QString::fromUtf8("Невозможно выполнить: ")})
    {
        services().Install(&project_);
        services().Install(&walls_);
        services().Install(&labels_);
        Classifiers() = project::MakeClassifierList();
        project_.map = QuonMap();
        styles::InitDefaultStyles(State().StyleSet);
    }
    ~FakeEditor() override
    {
        // Members are destroyed before the base class, so the base would be left with dangling
        // pointers if they stayed installed. The casts choose the overload, as a bare nullptr fits
        // all three.
        services().Install(static_cast<project::ProjectServices*>(nullptr));
        services().Install(static_cast<project::WallServices*>(nullptr));
        services().Install(static_cast<project::LabelServices*>(nullptr));
    }

    FakeProject project_;
    FakeWalls walls_;
    FakeLabels labels_;
};

inline engine::Points Pts(std::initializer_list<engine::Point> pts)
{
    return engine::Points(pts);
}

// Counter-clockwise from the lower left corner, without repeating the first point: Square(0, 0, 2)
// gives (0,0), (2,0), (2,2), (0,2). Tests on direction and vertex order rely on this.
inline engine::GeoRegion Square(double x, double y, double side)
{
    return engine::GeoRegion(Pts({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}));
}

// Floors 1 and 2 (and 99 on demand), the operations controller, floor 1's layers on the map
// with object_1 editable, every message box answered by `answer`.
class OperationTest : public ::testing::Test {
protected:
    // The floor tables must exist before ShowFloor puts them on the map, and the editor before the
    // operations that refer to it. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                         QStringLiteral("kvz"));
        ASSERT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 1));
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 2));
        editor = std::make_unique<FakeEditor>(workspace);
        ops = std::make_unique<GeometryOperations>(*editor);
        ops->CreateActions();
        ops->RegisterTools();
        ShowFloor("1");
        messages.clear();
        // Installed last, so `messages` starts empty for the test. `answer` is read at each call,
        // which lets a test switch to cancel halfway through.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            messages << r.text;
            return answer;
        });
    }
    // The interceptor captures this fixture and would otherwise outlive it.
    void TearDown() override { common::SetMessageInterceptor(nullptr); }

    // The floor's four drawn layers on the map, its object_ layer editable.
    void ShowFloor(const char* floor)
    {
        editor->project_.floor = QString::fromLatin1(floor);
        Map().Layers().RemoveAll();
        // A floor without one of these tables simply lacks that layer, except for object_, which
        // the assertion below requires.
        for (const char* kind : {"room_", "x_", "cosmetic_", "object_"})
            if (engine::DatasetPtr ds = Dataset((QString::fromLatin1(kind) + floor).toLatin1()))
                Map().Layers().Add(ds, true);
        ASSERT_TRUE(Map().Layers().SetEditableLayer(QStringLiteral("object_") + floor +
                                                    QStringLiteral("@kvz")));
        ASSERT_NE(History(), nullptr);
    }

    // The result can be empty for an unknown name. ShowFloor checks for that, but the helpers
    // below dereference it, so they need an existing table.
    engine::DatasetPtr Dataset(const QByteArray& name) const
    {
        return kvz->Datasets().Item(QString::fromLatin1(name));
    }
    engine::MapControl& Map() { return *editor->QuonMap(); }
    engine::EditHistory* History() { return Map().EditHistory(); }

    qint64 Add(const char* dataset, const engine::Geometry& g,
               const std::map<QString, QString>& fields = {})
    {
        return kvz::test::AddRecord(*Dataset(dataset), g, fields);
    }

    // Ids are added in the order given, and some tests depend on that order. A failed assertion
    // leaves this helper only; the calling test continues.
    void Select(const char* dataset, std::initializer_list<qint64> ids)
    {
        engine::Selection& sel = Map().Selection();
        sel.Clear();
        sel.SetDataset(Dataset(dataset));
        for (qint64 id : ids)
            ASSERT_TRUE(sel.Add(id));
    }

    // Queries the table on each call, so it shows the stored state after a command, not an earlier
    // copy. Null if the record is gone.
    engine::GeometryPtr GeometryOf(const char* dataset, qint64 id)
    {
        engine::RecordsetPtr rs = Dataset(dataset)->Query(engine::QmIdEquals(id));
        if (!rs || !rs->MoveFirst())
            return nullptr;
        return rs->GetGeometry();
    }

    // "<gone>" marks a missing record, which keeps it distinct from a record whose field is empty.
    QString Field(const char* dataset, qint64 id, const char* field)
    {
        engine::RecordsetPtr rs = Dataset(dataset)->Query(engine::QmIdEquals(id));
        if (!rs || !rs->MoveFirst())
            return QStringLiteral("<gone>");
        return rs->GetFieldValueText(QString::fromLatin1(field));
    }

    // -1 means that the query itself failed, so a failure cannot pass for an empty table.
    int Count(const char* dataset, const QString& filter = QString())
    {
        engine::RecordsetPtr rs = Dataset(dataset)->Query(filter, false);
        return rs ? rs->RecordCount() : -1;
    }

    bool Run(project::ActionName action) { return editor->Actions().Execute(action); }

    // Fills the generic dialog once it is shown, then presses "Ок" (or "Отмена").
    void WhenDialog(std::function<void(common::TFormDialog&)> fill, bool ok = true)
    {
        // The dialog owns the timer, so one that never fires its answer is destroyed with it.
        // Polling is needed because Run does not return until the dialog is closed.
        auto* timer = new QTimer(&editor->FormDialog());
        timer->setInterval(10);
        // `fill` is copied because this function returns long before the tick; whatever it
        // captures by reference must live until Run is done.
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, fill, ok] {
            common::TFormDialog& d = editor->FormDialog();
            if (!d.isVisible())
                return;
            // Stopped before filling and clicking, so a later tick cannot answer a second dialog.
            timer->stop();
            timer->deleteLater();
            if (fill)
                fill(d);
            if (ok)
                d.SaveButton()->click();
            else
                d.CancelButton()->click();
        });
        timer->start();
    }
    // Returns nothing because the fatal assertions can be used only in void functions. `index`
    // counts from 0 in the combo box.
    static void Choose(common::TFormDialog& d, const char* field, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(d.FieldControl(QString::fromLatin1(field)));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
    }
    static void Type(common::TFormDialog& d, const char* field, const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(d.FieldControl(QString::fromLatin1(field)));
        ASSERT_NE(combo, nullptr);
        // Works on a combo box that accepts typed text; Choose is the one for picking from the
        // list.
        combo->setEditText(text);
    }
    static void Check(common::TFormDialog& d, const char* field, bool on)
    {
        auto* box = qobject_cast<QCheckBox*>(d.FieldControl(QString::fromLatin1(field)));
        ASSERT_NE(box, nullptr);
        box->setChecked(on);
    }

    // Members are destroyed from the bottom up: the operations go before the editor they refer to,
    // the editor before the workspace, and the folder last, once the data source in it is no
    // longer held.
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<GeometryOperations> ops;
    QStringList messages;
    int answer = common::mrYes;
};

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The prefix must match refusalPrefix in the FakeEditor constructor, because tests compare the
// whole text.
inline QString Refusal(const char* reason)
{
    return QString::fromUtf8("Невозможно выполнить: ") + QString::fromUtf8(reason);
}

} // namespace annotation::test
