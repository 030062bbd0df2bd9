/*
 * Follows a history project that is open beside the current one until the project closes. A saved
 * project is opened as history through the action registry, its panel is hidden, and closing the
 * project must then clear the shared state, the datasource, the history map's layers and the menu
 * caption together.
 */
#include "tests/app/project_fixture_app.h"
#include "tests/support/test_support.h"

#include "engine/map_control.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/project_datasets.h"
#include "project/action_names.h"

#include <QAction>
#include <QComboBox>
#include <QImage>

using namespace project::action_names;

using kvz::test::LifecycleTest;

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST_F(LifecycleTest, HistoryBesideTheProjectIsClosedWithIt)
{
    const QString earlier = SavedNewProject(QStringLiteral("earlier.sdb"));
    pc->ACT_FILE_NEWExecute();
    // Takes the texts gathered so far, so the emptiness check at the end covers just the steps
    // from opening the history on.
    TakeBoxTexts();

    // The file answer is queued first because the command asks for it while it runs.
    fileAnswers.push_back(earlier);
    ASSERT_TRUE(form->Actions().Execute(ACT_FILE_HISTORYOPEN));
    ASSERT_TRUE(State().HistoryOpen) << TakeBoxTexts().join('\n').toStdString();
    engine::MapControl* hist = form->QuonMapHist();
    ASSERT_TRUE(hist->Layers().Item(QStringLiteral("main_1@kvz_history")));
    QWidget* panel = form->findChild<QWidget*>(QStringLiteral("PanelHistory"));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_GE(form->ComboFloorHist()->count(), 1);

    form->resize(1200, 800);
    const QString png = kvz::test::outputPath(QStringLiteral("history_beside_project.png"));
    EXPECT_TRUE(form->grab().save(png));

    // Hidden, it stays open.
    QAction* showHide = form->Actions().Action(ACT_FILE_HISTORY_SHOWHIDE);
    ASSERT_TRUE(showHide);
    showHide->trigger();
    EXPECT_EQ(showHide->text(), U("Показать историю"));
    EXPECT_TRUE(panel->isHidden());

    // Closing the project closes the hidden history too.
    pc->CloseProject();
    EXPECT_FALSE(State().HistoryOpen);
    // The panel was hidden before the close, yet the caption is back to its starting text.
    EXPECT_EQ(showHide->text(), U("Скрыть историю"));
    EXPECT_FALSE(form->Workspace()->Datasources().Item(QLatin1String(project::kHistoryAlias)));
    EXPECT_EQ(hist->Layers().Count(), 0);
    EXPECT_TRUE(form->Actions().Action(ACT_FILE_HISTORYOPEN)->isEnabled());
    EXPECT_TRUE(TakeBoxTexts().isEmpty());
}

} // namespace
