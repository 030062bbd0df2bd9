/*
 * Builds the editor, the stub services and the wall tools that the wall command tests share, with
 * short helpers to write records, select them and read them back. EditEditor owns the EditProject
 * stub and links it to its own map and state, so arming a tool is both logged and visible in
 * MainState. SetUp hands WallTools to the editor's services and to WallEditTools before actions
 * and tools are registered. Tests address records by QmID, which Add returns and Record, Field and
 * Ring look up.
 */
#pragma once

// A project on the real map offscreen with the wall tools and the wall editing installed, for
// the tests of the editing commands.

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "common/messages.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "tests/support/modal_answer.h"
#include "tests/support/stand_in_editor.h"
#include "tests/walls/wall_pass.h"
#include "tests/walls/walls_fixture.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_records.h"
#include "walls/wall_tools.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace walls::test {

// Stands in for the project services: it logs calls in plain members and mirrors the tool calls in
// MainState. Both pointers are null until EditEditor sets them, and arming or resetting a tool
// needs state.
class EditProject : public project::NoProjectServices {
public:
    QString FloorSuffix(const QString&) override { return QStringLiteral("1"); }
    void MakeLayerEditable(const QString&) override
    {
        if (map)
            map->Layers().SetEditableLayer(QStringLiteral("object_1@kvz"));
    }
    void ArmTool(project::ToolCode code) override
    {
        armed.push_back(code);
        state->ToolMode = code;
        state->ToolArmed = true;
    }
    void ResetTool() override
    {
        // Code 0 is what the tests read as no tool running; ToolArmed keeps its value.
        state->ToolMode = project::ToolCode{0};
        ++resets;
    }
    void TrackingToAskParams(double length, double) override { lastLength = length; }
    engine::MapControl* map = nullptr;
    project::MainState* state = nullptr;
    // Codes pile up over the whole test, so comparing this with a single code also proves that no
    // earlier command armed a tool.
    std::vector<project::ToolCode> armed;
    int resets = 0;
    // Negative until a length is reported, which tells a length of 0 from no call at all.
    double lastLength = -1;
};

class EditEditor : public ::kvz::test::StandInEditor {
public:
    explicit EditEditor(engine::Workspace& workspace) : StandInEditor(workspace, {})
    {
        services().Install(&project_);
        project_.map = QuonMap();
        project_.state = &State();
    }
    ~EditEditor() override
    {
        // Both service pointers are withdrawn before the base class is destroyed: project_ goes
        // right after this body, and the fixture's WallTools, declared after the editor, is
        // already gone.
        services().Install(static_cast<project::WallServices*>(nullptr));
        services().Install(static_cast<project::ProjectServices*>(nullptr));
    }

    EditProject project_;
};

class WallEditFixture : public ProjectFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the editor is built on its workspace.
        ProjectFixture::SetUp();
        editor = std::make_unique<EditEditor>(workspace);
        walls = std::make_unique<WallTools>(*editor);
        editor->services().Install(static_cast<project::WallServices*>(walls.get()));
        edit = std::make_unique<WallEditTools>(*editor);
        edit->Walls = walls.get();
        edit->CreateActions();
        edit->RegisterTools();
        Map().Layers().Add(Main(), true);
        Map().Layers().Add(Objects(), true);
        // The name refers to a layer added just above, so this has to follow the Add calls.
        Map().Layers().SetEditableLayer(QStringLiteral("object_1@kvz"));
    }
    // The interceptor is set through a free function and not on the fixture, so it is cleared here
    // to keep it from reaching the next test.
    void TearDown() override { common::SetMessageInterceptor(nullptr); }

    engine::MapControl& Map() { return *editor->QuonMap(); }
    project::MainState& State() { return editor->State(); }
    // Dereferences the history pointer, so tests that expect no edit at all check
    // Map().EditHistory() first.
    engine::EditHistory& History() { return *Map().EditHistory(); }

    // A record of object_1 with the fields given; its QmID.
    qint64 Add(const engine::Geometry& g, const FieldValues& fields)
    {
        engine::RecordsetPtr rs = OpenAddRecordset(*Objects());
        return AddRecord(*rs, g, fields);
    }
    // A wall on the ring with kind, material and thickness texts.
    qint64 AddWall(const engine::Points& ring, const QString& kind = QStringLiteral("Капитальная"),
                   const QString& material = QStringLiteral("Кирпич"),
                   const QString& thickness = QStringLiteral("20"))
    {
        engine::GeoRegion region(ring);
        // As the wall tools store them: no outline, no fill; the wall layer draws the wall.
        region.SetStyle(State().StyleSet.WallStyle);
        // The counter is raised before use, so the first wall gets 1000001 and no two walls of a
        // test share an id_. The thickness is stored as given and is not derived from the ring.
        return Add(region, {{"id_", QString::number(1000000 + ++ids_)},
                            {"type_", "wall"},
                            {"obj_name", kind},
                            {"field1", material},
                            {"perimeter2", thickness}});
    }
    // Replaces the selection. Ids are added in the order given, and tests rely on it: a join takes
    // its texts from the wall named first.
    void Select(std::initializer_list<qint64> ids)
    {
        engine::Selection& s = Map().Selection();
        s.SetDataset(Objects());
        s.Clear();
        for (qint64 id : ids)
            s.Add(id);
    }
    // For a deleted id the recordset has no records, so callers look at RecordCount before they
    // read from it.
    engine::RecordsetPtr Record(qint64 id) const
    {
        engine::RecordsetPtr rs = Objects()->Query(QStringLiteral("QmID=") + QString::number(id));
        if (rs)
            rs->MoveFirst();
        return rs;
    }
    engine::Points Ring(qint64 id) const
    {
        engine::RecordsetPtr rs = Record(id);
        if (!rs || rs->RecordCount() != 1)
            return {};
        const engine::GeometryPtr g = rs->GetGeometry();
        // Parts are numbered from 1. A missing record or a geometry that is not a region gives
        // empty points, which match no expected ring.
        return g && g->GeometryType() == engine::kGeoRegion
                   ? static_cast<const engine::GeoRegion&>(*g).GetPart(1)
                   : engine::Points{};
    }
    // A missing record and an empty field both read as an empty string.
    QString Field(qint64 id, const char* field) const
    {
        engine::RecordsetPtr rs = Record(id);
        return rs && rs->RecordCount() == 1 ? rs->GetFieldValueText(QString::fromLatin1(field))
                                            : QString();
    }
    // Answers the next generic dialog with step(dialog); step presses a button itself. The test
    // fails when the dialog is never shown.
    void OnDialog(std::function<void(common::TFormDialog&)> step)
    {
        // Call this before the command that opens the dialog: the dialog is modal, so the command
        // does not return until step has pressed a button.
        common::TFormDialog* dialog = &editor->FormDialog();
        answers_.push_back(std::make_unique<kvz::test::ModalAnswer>([dialog, step](QWidget* w) {
            ASSERT_EQ(w, dialog);
            step(*dialog);
        }));
    }
    void WaitForPass() { ::walls::test::WaitForWallPass(*walls); }
    // Lets a test call a tool's finish hook with a ready geometry instead of tracking the mouse.
    // The code must belong to a registered tool, as the result of Find is dereferenced.
    const project::ToolHooks& Hooks(project::ToolCode code)
    {
        return editor->Tools().Find(code)->hooks;
    }

    int ids_ = 0;
    // Members are destroyed in reverse order, so edit goes before the walls it points to, and both
    // go before the editor they were built on.
    std::unique_ptr<EditEditor> editor;
    std::unique_ptr<WallTools> walls;
    std::unique_ptr<WallEditTools> edit;
    // Last, so that they go before the editor they answer.
    std::vector<std::unique_ptr<kvz::test::ModalAnswer>> answers_;
};

} // namespace walls::test
