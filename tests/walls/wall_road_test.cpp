// A wall from the user's side: the thickness asked, the tool armed from its command, the axis
// clicked on the real map, the record stored in one step, and the wall layer rebuilt.

#include "tests/project/tool_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/walls/wall_pass.h"

#include "engine/filter.h"
#include "walls/length_dialog.h"
#include "walls/wall_tools.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace project::action_names;

using namespace project;
using kvz::test::ToolTest;

namespace {

// Adds the wall tools to the editor of the base fixture, so that a test can trigger commands,
// click on the map and then look at the stored records and the undo history.
class WallRoadTest : public ToolTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the wall tools are built on its editor. They are installed
        // as the wall service before their actions and tools are registered.
        ToolTest::SetUp();
        wallTools = std::make_unique<walls::WallTools>(editor);
        editor.services().Install(static_cast<WallServices*>(wallTools.get()));
        wallTools->CreateActions();
        wallTools->RegisterTools();
    }
    void TearDown() override
    {
        // The service is withdrawn before the tools are destroyed, so that the editor is not left
        // with a dangling pointer. The cast gives the null pointer a type, which tells Install
        // which service to clear.
        editor.services().Install(static_cast<WallServices*>(nullptr));
        wallTools.reset();
        ToolTest::TearDown();
    }

    void WaitForPass() { ::walls::test::WaitForWallPass(*wallTools); }
    // Counts only the records marked as walls, so the mark of a wall end in the same table is left
    // out.
    int Walls() const
    {
        return Count("object_1",
                     engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("wall")));
    }

    std::unique_ptr<walls::WallTools> wallTools;
};

} // namespace

TEST_F(WallRoadTest, AWallDrawnByTwoClicksIsOneStepAndTheWallLayerIsRebuilt)
{
    // The thickness, as the palette's thickness row asks it.
    QString prompt;
    {
        // The answer has to be in place before the dialog opens, since the modal call does not
        // return until the form is closed. The assertion inside leaves only the lambda.
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            auto* form = qobject_cast<walls::AskDistForm*>(w);
            ASSERT_NE(form, nullptr);
            prompt = form->LabelInfo->text();
            form->SetAnswerText(QStringLiteral("38"));
            form->ButtonOK->click();
        });
        wallTools->AskWallThickness();
    }
    EXPECT_EQ(prompt, QStringLiteral("Введите толщину стены (см):"));
    EXPECT_EQ(State().WallThickness, 38);
    // The window manager gives the main window back its activation.
    editor.ShowActive();

    // The wall command arms the two-point line.
    ASSERT_NE(Action(ACT_WALL_CREATE_SIMPLE), nullptr);
    Action(ACT_WALL_CREATE_SIMPLE)->trigger();
    EXPECT_EQ(State().ToolMode, ToolCode{11});
    EXPECT_EQ(Map().Action(), engine::kActionTrackLine);
    EXPECT_EQ(editor.StatusText(kStatusTool), QStringLiteral("Текущий инструмент: Создание стены"));
    EXPECT_TRUE(Action(ACT_WALL_CREATE_SIMPLE)->isChecked());
    EXPECT_EQ(Panel().EditWallThick->text(), QStringLiteral("38"));

    Click(2, 2);
    EXPECT_FALSE(State().ToolArmed);
    // The cursor is 3 m east of the first click, which gives the length 3.00 and the angle 0 in
    // the panel.
    Move(5, 2);
    EXPECT_GT(Map().TrackingLayer().Count(), 0) << "the wall's preview follows the cursor";
    EXPECT_EQ(Panel().EditWallLen->text(), QStringLiteral("3.00"));
    EXPECT_EQ(Panel().EditWallAngle->text(), QStringLiteral("0"));
    Map().grab().save(kvz::test::outputPath(QStringLiteral("walls_road_preview.png")));
    Click(7, 2);

    ASSERT_EQ(Walls(), 1);
    auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("perimeter2")), QStringLiteral("38"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("id_")).size(), 7);
    // The second click at x = 7 ends the wall 5 m from its start; the moves in between leave no
    // trace in the record.
    EXPECT_NEAR(rs->GetGeometry()->Bounds().Width(), 5, 0.01);
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Action(ACT_UNDO)->isEnabled());
    EXPECT_TRUE(State().ToolArmed) << "the tool waits for the next wall";
    EXPECT_EQ(Map().Action(), engine::kActionTrackLine);

    // The edit only arms the timer, so the wall layer is not yet rebuilt here. Counting main_1
    // without waiting would see the old state.
    EXPECT_TRUE(wallTools->Combiner().IsArmed()) << "the wall message restarts the pass";
    WaitForPass();
    EXPECT_GT(Count("main_1"), 0);
    Map().Refresh();
    Map().grab().save(kvz::test::outputPath(QStringLiteral("walls_road_wall.png")));

    // One undo takes the wall back, and the wall layer follows.
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Walls(), 0);
    // Undo changes the walls at once but the layer only with the next pass, hence a second wait.
    WaitForPass();
    EXPECT_EQ(Count("main_1"), 0);
}

TEST_F(WallRoadTest, TypedLengthAndAngleBuildTheWallAndArmTheToolAgain)
{
    Action(ACT_WALL_CREATE_SIMPLE)->trigger();
    bool asked = false;
    // The runner stands in for showing the dialog, so FormShow is called by hand to prepare it. As
    // the form never appears on screen, isVisibleTo is asked instead of isVisible, which would be
    // false for both panels.
    tools.SetDialogRunner([&](QDialog& dialog) {
        asked = true;
        auto& p = static_cast<TFormAskParams&>(dialog);
        p.FormShow();
        EXPECT_TRUE(p.Panel1->isVisibleTo(&p));
        EXPECT_TRUE(p.Panel2->isVisibleTo(&p));
        p.EditWallLen->setText(QStringLiteral("4"));
        p.EditWallAngle->setText(QStringLiteral("90"));
        p.BSaveClick();
        return 0;
    });
    // Without a first point the key opens nothing; after the click at (3, 3) the same key asks for
    // the length and angle, and saving finishes the wall without a second click.
    Key(Qt::Key_X, QStringLiteral("x"));
    EXPECT_FALSE(asked) << "the first point comes first";
    Click(3, 3);
    Key(Qt::Key_X, QStringLiteral("x"));
    ASSERT_TRUE(asked);
    ASSERT_EQ(Walls(), 1);
    auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
    rs->MoveFirst();
    const engine::Rect b = rs->GetGeometry()->Bounds();
    // An angle of 90 points up, so the typed length shows as the height of the bounds.
    EXPECT_NEAR(b.Top - b.Bottom, 4, 0.3) << "four metres up";
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(State().ToolMode, ToolCode{11});
    EXPECT_TRUE(State().ToolArmed);
    EXPECT_EQ(Map().Action(), engine::kActionTrackLine);
}

TEST_F(WallRoadTest, FourWallsByTheirRectangleAndTheWallEndInOneUndo)
{
    Action(ACT_WALL_CREATE_4SIDE)->trigger();
    EXPECT_EQ(Map().Action(), engine::kActionTrackRectangle);
    Click(2, 2);
    Move(5, 4);
    EXPECT_FALSE(Panel().EditSide1->text().isEmpty()) << "the sides follow the cursor";
    Click(8, 6);
    EXPECT_EQ(Walls(), 4);
    // The four walls are stored together, so one undo would take them back as a whole.
    EXPECT_EQ(Steps(), 1);

    // The wall end: the wall and its mark, two halves of one step.
    Action(ACT_WALL_CREATE_END)->trigger();
    Click(2, 10);
    Click(8, 10);
    EXPECT_EQ(Walls(), 5);
    // One step for the four walls and two for the wall end. The undo below takes both halves,
    // which moves the history from 3 to 1.
    EXPECT_EQ(Steps(), 3);
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Walls(), 4);
    // Counted without a filter on purpose: a mark left behind would make it 5 while Walls() still
    // gave 4.
    EXPECT_EQ(Count("object_1"), 4) << "the mark went with its wall";
    EXPECT_EQ(Map().EditHistory()->Position(), 1);
}
