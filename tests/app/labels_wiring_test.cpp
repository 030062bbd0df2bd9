// The label tools in the main window: their services installed, their commands in the menus,
// dimensions and a control measurement on the real main map of a new project.

#include "tests/app/project_fixture_app.h"
#include "tests/support/qt_printers.h"

#include "annotation/label_tools.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "project/editor.h"
#include "project/tool_table.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

using namespace project::action_names;

namespace {

using kvz::test::MapWiringTest;

// Adds dataset access by name and direct record insertion to the map fixture, so a test can lay
// down rooms and walls without drawing them with the mouse.
class LabelsWiringTest : public MapWiringTest {
protected:
    LabelsWiringTest() : MapWiringTest(false) {}
    engine::DatasetPtr Dataset(const char* name) const
    {
        return pc->Kvz()->Datasets().Item(QString::fromLatin1(name));
    }
    void Add(const char* dataset, const engine::Geometry& g, const char* type)
    {
        // The condition is never true, so the recordset opens with no rows and serves only for
        // adding one.
        engine::RecordsetPtr rs = Dataset(dataset)->Query(QStringLiteral("-1>0"));
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(rs->AddNew(g));
        rs->SetFieldValue(QStringLiteral("type_"), QString::fromLatin1(type));
        rs->SetFieldValue(QStringLiteral("id_"), QStringLiteral("0100001"));
        ASSERT_TRUE(rs->Update());
    }
};

TEST_F(LabelsWiringTest, ServicesToolsAndMenus)
{
    // The cast yields null for any other implementation, so this tells the real label service from
    // a placeholder.
    EXPECT_NE(dynamic_cast<annotation::LabelTools*>(&form->services().Labels()), nullptr);
    project::ToolTable& tools = static_cast<project::Editor&>(*form).Tools();
    ASSERT_TRUE(tools.IsRegistered(project::kToolControlLine));
    // The label tools' own arming handler, not only the service finisher.
    EXPECT_TRUE(static_cast<bool>(tools.Find(project::kToolControlLine)->hooks.arm));
    EXPECT_TRUE(static_cast<bool>(tools.Find(project::kToolLabel)->hooks.finish));
    for (ActionName name : {ACT_DIST_CREATE, ACT_DIST_CLEAR, ACT_ROOM_CONTROL_LINE})
        EXPECT_TRUE(
            form->Actions().Menu(QStringLiteral("MENU_ROOM"))->actions().contains(Action(name)))
            << name;
    EXPECT_TRUE(form->Actions()
                    .Menu(QStringLiteral("MENU_GEOBUILD"))
                    ->actions()
                    .contains(Action(ACT_GEOBUILD_COSMO_SAVE)));
}

TEST_F(LabelsWiringTest, DimensionsAreUndoneAndAControlLineIsMeasured)
{
    Add("room_1", engine::GeoRegion(engine::Points{{1, 1}, {5, 1}, {5, 4}, {1, 4}}), "");
    Action(ACT_DIST_CREATE)->trigger();
    // Queries afresh on each call, so the count follows the undo.
    const auto dims = [this] {
        return Dataset("object_1")->Query(engine::FieldEquals("type_", "distance"))->RecordCount();
    };
    // One distance object is expected for each side of the 4 by 3 rectangle. A single undo below
    // takes all four back, so the command must record them as one step.
    EXPECT_EQ(dims(), 4);
    ASSERT_TRUE(Action(ACT_UNDO)->isEnabled());
    Action(ACT_UNDO)->trigger();
    EXPECT_EQ(dims(), 0);

    // A wall strip from x = 7 to x = 7.4. The control line drawn at y = 5 from x = 6 to x = 9
    // crosses it, which splits the line into stretches of 1, 0.4 and 1.6.
    Add("object_1", engine::GeoRegion(engine::Points{{7, 0}, {7.4, 0}, {7.4, 8}, {7, 8}}), "wall");
    Action(ACT_ROOM_CONTROL_LINE)->trigger();
    EXPECT_EQ(form->State().ToolMode, project::ToolCode{913});
    Click(6, 5);
    Click(9, 5);
    EXPECT_EQ(Dataset("cosmetic_1")->Query(engine::FieldEquals("type_", "control"))->RecordCount(),
              6);
    // The tool stays armed for the next line.
    EXPECT_EQ(form->State().ToolMode, project::ToolCode{913});
}

} // namespace
