// The print scale of the current floor.

#include "tests/output/print_fixture.h"

#include "common/ini_file.h"
#include "output/floor_scale.h"
#include "project/action_names.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>

using namespace project::action_names;

namespace kvz::test {
namespace {

using output::FloorScaleCommand;

// Floor 3 is current with scale 500, held both in FloorScaleFix and in its list entry. Floor 1 has
// 100, so a write to the wrong entry shows up.
class FloorScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        command.CreateActions();
        editor.state.CurFloorNum = 3;
        editor.state.FloorScaleFix = QStringLiteral("500");
        project::FLOORREC other, floor;
        other.IndexSloya = QStringLiteral("1");
        other.ScaleFix = QStringLiteral("100");
        floor.IndexSloya = QStringLiteral("3");
        floor.ScaleFix = QStringLiteral("500");
        // Floor 3 sits at index 1, so taking the floor number for a list position would not find
        // it.
        editor.state.FloorList = {other, floor};
    }
    QString Stored() const
    {
        // The fallback text tells a key that was not written from one holding a scale.
        return common::IniReadString(editor.state.DatFilePath, QStringLiteral("LAYER_3"),
                                     QStringLiteral("ScaleFix"), QStringLiteral("<none>"));
    }

    // Declared before command, which is built from it and must be destroyed first.
    PrintEditor editor;
    FloorScaleCommand command{editor};
};

TEST_F(FloorScaleTest, TheStoredScaleIsPreselectedAndWrittenAgain)
{
    QAction* action = editor.Actions().Action(ACT_FLOOR_SCALE);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Печатный масштаб текущего слоя"));
    EXPECT_TRUE(
        editor.Actions().ToolBar(QStringLiteral("TOOLBAR_FLOOR"))->actions().contains(action));
    // Armed before Execute, which does not return until the dialog is closed.
    WhenModal<common::TFormDialog>([](common::TFormDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Фиксировать масштаб"));
        EXPECT_EQ(d->GetFieldIndex(QStringLiteral("B0")), 2);
        EXPECT_EQ(d->GetFieldText(QStringLiteral("B0")), QStringLiteral("1:500"));
        d->SaveButton()->click();
    });
    editor.Actions().Execute(ACT_FLOOR_SCALE);
    // SetUp puts the scale into the state, not the file, so reading 500 here shows that OK writes
    // even an unchanged choice.
    EXPECT_EQ(Stored(), QStringLiteral("500"));
}

TEST_F(FloorScaleTest, AChoiceGoesToTheFileTheFloorAndTheShownFloor)
{
    WhenModal<common::TFormDialog>([](common::TFormDialog* d) {
        auto* combo = qobject_cast<QComboBox*>(d->FieldControl(QStringLiteral("B0")));
        ASSERT_EQ(combo->count(), 7);
        // Index 6 is the last of the seven entries and stands for 1:10000.
        combo->setCurrentIndex(6);
        d->SaveButton()->click();
    });
    command.ACT_FLOOR_SCALEExecute();
    EXPECT_EQ(Stored(), QStringLiteral("10000"));
    EXPECT_EQ(editor.state.FloorScaleFix, QStringLiteral("10000"));
    EXPECT_EQ(editor.state.FloorList[1].ScaleFix, QStringLiteral("10000"));
    EXPECT_EQ(editor.state.FloorList[0].ScaleFix, QStringLiteral("100"));
}

TEST_F(FloorScaleTest, AScaleOffTheListMustBeChosenAndCancelChangesNothing)
{
    // The list entry keeps 500, which would be found at index 2. The -1 below therefore shows that
    // the preselection follows FloorScaleFix.
    editor.state.FloorScaleFix = QStringLiteral("250");
    WhenModal<common::TFormDialog>([](common::TFormDialog* d) {
        EXPECT_EQ(d->GetFieldIndex(QStringLiteral("B0")), -1);
        // OK is refused while no entry is chosen.
        EXPECT_FALSE(d->BSaveClick());
        EXPECT_EQ(d->ValidationMessage(),
                  QStringLiteral("Значение поля должно быть выбрано из списка."));
        // The refused OK leaves the dialog open, so it has to be cancelled for the command to
        // return.
        d->CancelButton()->click();
    });
    command.ACT_FLOOR_SCALEExecute();
    EXPECT_EQ(Stored(), QStringLiteral("<none>"));
    EXPECT_EQ(editor.state.FloorScaleFix, QStringLiteral("250"));
    EXPECT_EQ(editor.state.FloorList[1].ScaleFix, QStringLiteral("500"));
    // Index 7 is one past the last entry and gives 0 instead of a scale.
    EXPECT_EQ(output::FloorScaleAt(7), 0);
}

} // namespace
} // namespace kvz::test
