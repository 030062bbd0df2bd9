/*
 * Drives the main window through its public methods while the fixture's services record what the
 * window asks of them. Most tests write settings, build the form with MakeForm, run commands
 * through the action registry, and then compare form state, the settings file and the recorded
 * calls. Settings that the start-up reads must be written before the form is built, and a modal
 * answer must exist before the command that opens its dialog, because the command does not return
 * until the dialog closes. A few tests need no window and check the functions that read setting
 * texts, list the hotkeys and substitute fonts.
 */
#include "app/fonts.h"
#include "app/main_form.h"
#include "app/map_binding.h"
#include "common/contacts.h"
#include "common/error_panel.h"
#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "common/shell_routines.h"
#include "engine/map_control.h"
#include "engine/resource_library.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "styles/color_names.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"
#include "tests/support/url_stand_in.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace project::action_names;

using kvz::test::BoxRecorder;
using kvz::test::ShellTest;

namespace {

// Lists a menu's entries in order without the separators. A submenu appears under the object name
// of its menu, not of the action that opens it, which is why MENU_FILE_LAST can stand beside
// ACT_EXIT in one list.
QStringList MenuActionNames(QMenu* menu)
{
    QStringList names;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            names << (a->menu() ? a->menu()->objectName() : a->objectName());
    }
    return names;
}

// Keeps the event loop turning for at least the given time, so that timers can fire. It suits
// checks that something does not happen, where waiting for a signal would only run into its
// timeout.
void Spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST_F(ShellTest, CaptionIsProductNameAndVersion)
{
    // FormCreate has not run on this form, so the caption must already be set by construction.
    app::MainForm form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("QuonКВЗ (российская версия)® v1.5.220300"));
}

TEST_F(ShellTest, FormCreateRunsTheStartUpAndHandsTheListsOn)
{
    auto form = MakeForm();
    EXPECT_TRUE(form->Created());
    // The whole list is compared, so the order is checked as well as the calls: both libraries are
    // loaded before the property lists are filled.
    EXPECT_EQ(styleServices.calls, QStringList({QStringLiteral("LoadAbrisLibrary"),
                                                QStringLiteral("LoadObjectLibrary ") +
                                                    programDir.path() + QStringLiteral("/library"),
                                                QStringLiteral("FillPropertyLists")}));
    EXPECT_EQ(projectServices.recentLoads, 1);
    ASSERT_EQ(roomServices.templates.size(), 55u);
    EXPECT_EQ(roomServices.defaultNames.size(), 53);
    EXPECT_EQ(roomServices.roomTypes.size(), 5);
    EXPECT_EQ(form->Classifiers().RoomNameList[53], QString::fromUtf8("Основное помещение"));
    EXPECT_EQ(form->State().LibraryRoot, programDir.path() + QStringLiteral("/library"));
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    // The maps, the legend and the workspace manager are bound to the one workspace.
    ASSERT_NE(form->QuonMap(), nullptr);
    ASSERT_NE(form->QuonMapHist(), nullptr);
    EXPECT_NE(form->Workspace(), nullptr);
    EXPECT_EQ(form->QuonMap()->ConnectedWorkspace(), form->Workspace());
    EXPECT_EQ(form->QuonMapHist()->ConnectedWorkspace(), form->Workspace());
    EXPECT_EQ(form->QuonMap()->Resources(), form->Resources());
    ASSERT_NE(form->MapArea(), nullptr);
    // The form has not been shown, so isVisible would be false here. isVisibleTo asks whether the
    // area would appear once the form does.
    EXPECT_TRUE(form->MapArea()->isVisibleTo(form.get()));
}

TEST_F(ShellTest, TheFrameHasItsMenusPagesAndPanels)
{
    auto form = MakeForm();
    project::ActionRegistry& actions = form->Actions();
    for (const char* menu :
         {"MENU_FILE", "MENU_EDIT", "MENU_VIEW", "MENU_LAYERS", "MENU_WALL", "MENU_ROOM",
          "MENU_CREATE", "MENU_OPPTS", "MENU_GEOBUILD", "MENU_SETKA", "MENU_REP", "MENU_SETT",
          "MENU_HELP", "MENU_FILE_LAST", "MENU_CASHE"})
        EXPECT_NE(actions.Menu(QString::fromLatin1(menu)), nullptr) << menu;
    for (const char* bar :
         {"TOOLBAR_FILE", "TOOLBAR_VIEW", "TOOLBAR_FLOOR", "TOOLBAR_WALL", "TOOLBAR_TOOL"})
        EXPECT_NE(actions.ToolBar(QString::fromLatin1(bar)), nullptr) << bar;
    for (const char* page : {"TabSheetWall", "TabSheetDoor", "TabSheetWindow", "TabSheetEmpty",
                             "TabSheetStairs", "TabSheetObject", "TabSheetRoom", "TabSheetAbris",
                             "TabSheetInfo", "TabSheetMaterial", "TabSheetProp", "TabSheetStyle"})
        EXPECT_NE(form->SidePage(QString::fromLatin1(page)), nullptr) << page;
    // An unknown name gives null; no page is made for it.
    EXPECT_EQ(form->SidePage(QStringLiteral("TabSheetNone")), nullptr);
    EXPECT_NE(form->ComboFloor(), nullptr);
    EXPECT_NE(form->ComboFloorHist(), nullptr);

    // The subsystems' file commands come first; the shell's close the menu.
    const QStringList fileMenu = MenuActionNames(actions.Menu(QStringLiteral("MENU_FILE")));
    // Guards the subtraction below, which would give a negative start position for a shorter menu.
    ASSERT_GE(fileMenu.size(), 2);
    EXPECT_EQ(fileMenu.mid(fileMenu.size() - 2),
              QStringList({QStringLiteral("MENU_FILE_LAST"), QStringLiteral("ACT_EXIT")}));
    EXPECT_EQ(
        MenuActionNames(actions.Menu(QStringLiteral("MENU_HELP"))),
        QStringList({"ACT_MANUAL", "ACT_HOTKEY", "ACT_UPDATE", "ACT_INSTALL_UA", "ACT_ABOUT"}));
    EXPECT_EQ(MenuActionNames(actions.Menu(QStringLiteral("MENU_CASHE"))),
              QStringList({"ACT_CASHE_NO_DELETE_ONEXIT", "ACT_CASHE_NO_COPIES", "ACT_CASHE_SIZE",
                           "ACT_CASHE_CLEAR_ALL", "ACT_CASHE_OPEN"}));
    // The report commands.
    const QStringList reportMenu = MenuActionNames(actions.Menu(QStringLiteral("MENU_REP")));
    // The four report commands must stand side by side in this order; what comes before or after
    // them is left open.
    EXPECT_EQ(reportMenu.mid(reportMenu.indexOf(QStringLiteral("ACT_REPORT_POETAZH")), 4),
              QStringList({"ACT_REPORT_POETAZH", "ACT_REPORT_SOSTAV", "ACT_REPORT_TEHPAS",
                           "ACT_REPORT_TEHPAS2"}));

    // A dock asked for twice is one dock.
    QDockWidget* d =
        form->Dock(QStringLiteral("PanelExpl"), QStringLiteral("x"), Qt::RightDockWidgetArea);
    // The title and the area differ from the first call, yet the same dock comes back: the object
    // name alone decides.
    EXPECT_EQ(form->Dock(QStringLiteral("PanelExpl"), QStringLiteral("y"), Qt::LeftDockWidgetArea),
              d);

    form->SetStatusText(project::kStatusTool,
                        QString::fromUtf8("Текущий инструмент: Выделение объектов"));
    EXPECT_EQ(form->StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Выделение объектов"));
    // 99 is no valid status index, so the text is dropped without an error and reading the same
    // index gives an empty string.
    form->SetStatusText(99, QStringLiteral("ignored"));
    EXPECT_EQ(form->StatusText(99), QString());
}

namespace {

// A binding that fails as an engine control can.
class FailingBindForm : public app::MainForm {
protected:
    // A returned text means that the binding failed, and FormCreate shows that text to the user.
    // Overriding this one step lets the test reach the failure path without a broken control.
    std::optional<QString> BindEngineControls() override
    {
        return app::BindingErrorText(app::BoundControl::Map);
    }
};

} // namespace

TEST_F(ShellTest, AFailedBindingStopsTheStartWithAMessage)
{
    BoxRecorder boxes;
    FailingBindForm form;
    // The form is built by hand because FormCreate is expected to fail. The recorder is installed
    // all the same, otherwise the empty call list at the end would prove nothing.
    form.services().Install(&styleServices);
    EXPECT_FALSE(form.FormCreate());
    EXPECT_FALSE(form.Created());
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].kind, common::MessageKind::Error);
    // Only the first line of the message, up to the carriage return, is fixed here.
    EXPECT_TRUE(boxes.requests[0].text.startsWith(
        QString::fromUtf8("Ошибка подключения карты и рабочего набора\r")));
    // Nothing after the binding ran: the program does not go on half made.
    EXPECT_TRUE(styleServices.calls.isEmpty());
}

TEST(InterfaceToggle, OnlyIntegerTextsApplyAndOnlyOneChecks)
{
    // There are three outcomes: true, false, and no value for a text that is not an integer, in
    // which case the caller keeps the design state. The text itself counts, not its number: "01"
    // is an integer equal to 1 and still gives false.
    struct Case {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {{"1", true},        {"0", false},          {"2", false},
                 {"01", false},      {"-1", false},         {"yes", std::nullopt},
                 {"", std::nullopt}, {"1.0", std::nullopt}, {"True", std::nullopt},
                 {"-", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(app::InterfaceToggle(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(InterfaceToggle, CircleRoundPrecisionIsClamped)
{
    // Values from 3 to 360 are taken as they are. Anything else becomes 100 and not the nearest
    // limit: 361 gives 100, not 360. The same goes for empty text, for letters and for a number
    // too large for an int.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"100", 100}, {"3", 3},  {"360", 360}, {"2", 100}, {"361", 100},
                 {"-5", 100},  {"", 100}, {"abc", 100}, {"50", 50}, {"99999999999999", 100}};
    for (const Case& c : cases)
        EXPECT_EQ(app::CircleRoundFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST_F(ShellTest, SettingsAreAppliedAtStart)
{
    WriteInterface("OOPrimary", "yes");            // not a number: design (unchecked)
    WriteInterface("RoomPrint", "1");              // checked
    WriteInterface("CapitalNoBold", "0");          // unchecked
    WriteInterface("SincTextFormula", "abc");      // design (checked)
    WriteInterface("ACT_TRACKING_INFO_SHOW", "2"); // an integer other than 1 unchecks
    WriteInterface("ACT_SETT_MARGIN_PAN", "1");
    WriteInterface("ACT_CASHE_NO_DELETE_ONEXIT", "01");
    WriteInterface("BIGFONT", "1");
    WriteInterface("QuonCircleRound", "2");
    auto form = MakeForm();
    auto checked = [&](ActionName name) {
        return form->Actions().Action(name)->isChecked();
    };
    EXPECT_FALSE(checked(ACT_OO_PRIMARY));
    // The option also drives a state field, so the action and the field have to agree after the
    // start.
    EXPECT_FALSE(form->State().ReportsPreferOpenOffice);
    EXPECT_TRUE(checked(ACT_ROOM_PRINT));
    EXPECT_FALSE(checked(ACT_CAPITAL_NOBOLD));
    EXPECT_TRUE(checked(ACT_SINC_TEXT_FORMULA));
    EXPECT_FALSE(checked(ACT_TRACKING_INFO_SHOW));
    EXPECT_FALSE(form->State().TrackingInfoShow);
    // No key was written for this option, so its design state shows. The same holds for
    // ACT_CASHE_NO_COPIES and ACT_TRACKING_ANGLE_SHOW below.
    EXPECT_TRUE(checked(ACT_SETT_SNAP));
    EXPECT_TRUE(checked(ACT_SETT_MARGIN_PAN));
    EXPECT_FALSE(checked(ACT_CASHE_NO_DELETE_ONEXIT));
    EXPECT_FALSE(checked(ACT_CASHE_NO_COPIES));
    EXPECT_TRUE(checked(ACT_BIGFONT));
    EXPECT_FALSE(checked(ACT_TRACKING_ANGLE_SHOW));
    // The stored 2 is below the smallest accepted value, 3, so 100 is in force. The caption shows
    // the value in force, not the stored text.
    EXPECT_EQ(form->State().CircleRoundPrecision, 100);
    EXPECT_EQ(form->Actions().Action(ACT_CIRCLE_ROUND)->text(),
              QString::fromUtf8("Точность загрубления окружности (100)"));
}

TEST_F(ShellTest, MissingSettingsKeepTheDesignStates)
{
    auto form = MakeForm();
    // Walks the option table itself, so an option added there is covered without a change here.
    for (const app::ToggleOption& option : app::ToggleOptions())
        EXPECT_EQ(form->Actions().Action(option.action)->isChecked(),
                  option.design)
            << option.action;
    EXPECT_TRUE(form->State().TrackingInfoShow);
    EXPECT_EQ(form->MapBackColor(), app::kDefaultMapBackColor);
    // Reading wrote nothing.
    EXPECT_FALSE(QFileInfo::exists(Settings()));
}

TEST_F(ShellTest, EveryToggleIsWrittenAtOnceAndSurvivesARestart)
{
    // The recorder is in place before the toggles run, because one of them raises a message box.
    BoxRecorder boxes;
    {
        // The first form lives only in this block. It is gone before the second one is built, so
        // the second can learn the states only from the settings file.
        auto form = MakeForm();
        for (const app::ToggleOption& option : app::ToggleOptions()) {
            ASSERT_TRUE(form->Actions().Execute(option.action));
            // Each option starts in its design state and is flipped once, so the key holds the
            // opposite: an option checked by design is stored as 0, one unchecked by design as 1.
            EXPECT_EQ(ReadInterface(option.key),
                      option.design ? QStringLiteral("0") : QStringLiteral("1"))
                << option.action;
        }
        EXPECT_TRUE(form->State().ReportsPreferOpenOffice);
        EXPECT_FALSE(form->State().TrackingInfoShow);
        // The wall thematic follows the capital-wall option.
        ASSERT_EQ(wallServices.thematics.size(), 1u);
        EXPECT_EQ(wallServices.thematics[0].second, QStringLiteral("-1"));
        // The enlarged fonts wait for the next start.
        ASSERT_EQ(boxes.requests.size(), 1u);
        EXPECT_EQ(boxes.requests[0].text,
                  QString::fromUtf8("Изменения вступят в силу при следующей загрузке программы."));
    }
    auto again = MakeForm();
    for (const app::ToggleOption& option : app::ToggleOptions())
        EXPECT_EQ(again->Actions().Action(option.action)->isChecked(),
                  !option.design)
            << option.action;
    EXPECT_TRUE(again->State().ReportsPreferOpenOffice);
}

namespace {

// Answers the generic dialog: each entry is typed into B0 and confirmed; an empty entry
// cancels.
std::unique_ptr<kvz::test::ModalAnswer> AnswerCircleDialog(const QStringList& answers,
                                                           std::vector<QString>* shownValues)
{
    // The handler is kept by the ModalAnswer and runs after this function has returned, so the
    // list is shared and not referenced. The pointer also lets the non-mutable lambda take entries
    // off the list.
    auto remaining = std::make_shared<QStringList>(answers);
    return std::make_unique<kvz::test::ModalAnswer>(
        [remaining, shownValues](QWidget* w) {
            auto* dialog = qobject_cast<common::TFormDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            auto* edit = qobject_cast<QLineEdit*>(dialog->FieldControl(QStringLiteral("B0")));
            // Recorded before anything is typed, so the caller sees what the dialog itself offered
            // in each round.
            shownValues->push_back(edit->text());
            const QString answer = remaining->takeFirst();
            if (answer.isEmpty()) {
                dialog->CancelButton()->click();
            } else {
                edit->setText(answer);
                dialog->SaveButton()->click();
            }
        },
        static_cast<int>(answers.size()));
}

} // namespace

TEST_F(ShellTest, CircleRoundAsksAgainUntilTheValueIsInRange)
{
    auto form = MakeForm();
    std::vector<QString> shown;
    auto answers = AnswerCircleDialog(
        {QStringLiteral("2"), QStringLiteral("361"), QStringLiteral("360")}, &shown);
    // One command runs three rounds: 100 is shown and 2 typed, 2 is shown and 361 typed, 361 is
    // shown and 360 typed. 360 is the upper limit and still accepted, which ends the loop.
    form->Actions().Execute(ACT_CIRCLE_ROUND);
    // Released before the next helper is made. Plain assignment would build the second one while
    // the first still existed.
    answers.reset();
    // The dialog comes back with the typed value each time.
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("100"), QStringLiteral("2"),
                                           QStringLiteral("361")}));
    EXPECT_EQ(form->State().CircleRoundPrecision, 360);
    EXPECT_EQ(ReadInterface("QuonCircleRound"), QStringLiteral("360"));
    EXPECT_EQ(form->Actions().Action(ACT_CIRCLE_ROUND)->text(),
              QString::fromUtf8("Точность загрубления окружности (360)"));
    // The generic dialog is a shared object, so its title can still be read after the command has
    // finished.
    EXPECT_EQ(common::FormDialog().windowTitle(),
              QString::fromUtf8("Точность загрубления окружности"));

    // Cancel keeps the value.
    shown.clear();
    answers = AnswerCircleDialog({QString()}, &shown);
    form->Actions().Execute(ACT_CIRCLE_ROUND);
    answers.reset();
    EXPECT_EQ(form->State().CircleRoundPrecision, 360);
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("360")});
}

TEST_F(ShellTest, BackColorIsRestoredAtStart)
{
    WriteInterface("BackColor", "clWhite");
    // The form is a temporary that is gone at the end of the statement, so each of the three
    // checks is a start of its own that reads the text just written.
    EXPECT_EQ(MakeForm()->MapBackColor(), 0xFFFFFFu);
    WriteInterface("BackColor", "$00FF8000");
    EXPECT_EQ(MakeForm()->MapBackColor(), 0xFF8000u);
    // A text that is neither a colour name nor a number falls back to the default colour.
    WriteInterface("BackColor", "not a colour");
    EXPECT_EQ(MakeForm()->MapBackColor(), app::kDefaultMapBackColor);
}

TEST_F(ShellTest, TheRefusalPanelIsHiddenByTheNextAction)
{
    auto form = MakeForm();
    // A child widget of a hidden window never counts as visible, so the form has to be shown for
    // the panel checks to mean anything.
    form->show();
    common::ErrorPanel* panel = form->RefusalPanel();
    bool hiddenWhenRun = false;
    // Commands of the test's own beside the program's.
    constexpr project::ActionName plain{"ACT_TEST_PLAIN"};
    constexpr project::ActionName refuse{"ACT_TEST_REFUSE"};
    // Notes the panel's state from inside the handler. This proves that the panel goes away before
    // the command runs, not merely by the time it has ended.
    form->Actions().Add({.name = plain}, [&] { hiddenWhenRun = !panel->isVisible(); });
    form->Actions().Add({.name = refuse},
                        [&] { form->RefusalMessage(QString::fromUtf8("Выделите 1 объект.")); });

    form->RefusalMessage(QString::fromUtf8("Нет выделенных объектов."));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Caption(),
              QString::fromUtf8("Невозможно выполнить: Нет выделенных объектов."));
    form->Actions().Execute(plain);
    EXPECT_TRUE(hiddenWhenRun);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->Caption().isEmpty());

    // A refusal of the running action is shown after it.
    form->Actions().Execute(refuse);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Caption(), QString::fromUtf8("Невозможно выполнить: Выделите 1 объект."));
    panel->CloseButton()->click();
    EXPECT_FALSE(panel->isVisible());

    // A refusal that is a whole text of its own gets no prefix.
    const QString whole =
        QString::fromUtf8("Невозможно создать точку пересечения, окружности не пересеклись.");
    form->RefusalMessagePlain(whole);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Caption(), whole);
}

TEST_F(ShellTest, CloseWritesTheWindowSettings)
{
    auto form = MakeForm();
    form->show();
    ASSERT_TRUE(form->close());
    EXPECT_EQ(projectServices.closeQueries, 1);
    // The panel width is stored even though the window is maximised; only the window bounds are
    // left out.
    EXPECT_TRUE(ReadInterface("PanelTemplateWidth").toInt() > 0);
    // Maximised: the bounds are not written.
    EXPECT_EQ(ReadInterface("WindowLeft"), QStringLiteral("<missing>"));
    // Nobody toggled this option and the start writes nothing, so the close itself stores its
    // state.
    EXPECT_EQ(ReadInterface("BIGFONT"), QStringLiteral("0"));
}

TEST_F(ShellTest, CloseInTheNormalStateWritesTheBoundsAndTheyComeBack)
{
    {
        auto form = MakeForm();
        form->show();
        // The form starts maximised, and in that state the bounds are not stored, so it has to
        // return to the normal state first.
        form->setWindowState(Qt::WindowNoState);
        form->setGeometry(40, 50, 900, 640);
        // The question is called directly, which shows that the settings are written while it is
        // being answered and not when the window goes away.
        ASSERT_TRUE(form->FormCloseQuery());
        EXPECT_EQ(ReadInterface("WindowWidth"), QStringLiteral("900"));
        EXPECT_EQ(ReadInterface("WindowHeight"), QStringLiteral("640"));
        // Compared with the form's own position and not with 40: setGeometry places the area
        // inside the window frame, while x() includes the frame.
        EXPECT_EQ(ReadInterface("WindowLeft"), QString::number(form->x()));
    }
    auto again = MakeForm();
    // A new form starts maximised again. The stored size shows only when it returns to the normal
    // state.
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    again->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(again->size(), QSize(900, 640));
}

TEST_F(ShellTest, AVetoedCloseQuestionKeepsTheWindowOpen)
{
    projectServices.allowClose = false;
    auto form = MakeForm();
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    // The veto must take effect before any setting is written, so the settings file does not even
    // exist.
    EXPECT_FALSE(QFileInfo::exists(Settings()));
    projectServices.allowClose = true;
}

TEST_F(ShellTest, TheWorkingFolderIsDeletedAtCloseOnlyWhenNotKept)
{
    const QString session = programDir.path() + QStringLiteral("/Cache/24-01-02 10-11-12");
    ASSERT_TRUE(QDir().mkpath(session));
    // The session folder is a process-wide setting. It is cleared at the end so that later tests
    // do not work on this folder.
    common::GlobalVar().Settings.SessionDir = session;
    {
        auto form = MakeForm(); // ACT_CASHE_NO_DELETE_ONEXIT checked by design: kept
        ASSERT_TRUE(form->FormCloseQuery());
        EXPECT_TRUE(QDir(session).exists());
        // Executing the command flips the option from checked to unchecked. The same close
        // question that kept the folder a moment ago now deletes it.
        form->Actions().Execute(ACT_CASHE_NO_DELETE_ONEXIT);
        ASSERT_TRUE(form->FormCloseQuery());
        EXPECT_FALSE(QDir(session).exists());
    }
    common::GlobalVar().Settings.SessionDir.clear();
}

TEST_F(ShellTest, StartTimersChooseTheStartDialogOrTheNamedFile)
{
    {
        auto form = MakeForm();
        QSignalSpy end(form.get(), &app::MainForm::EndProgramRequested);
        form->StartTimers({});
        // A fixed wait, because the block also has to show that no request to end the program
        // arrives.
        Spin(250);
        EXPECT_EQ(projectServices.startTimer, 1);
        EXPECT_TRUE(projectServices.opened.empty());
        EXPECT_EQ(end.count(), 0);
    }
    {
        auto form = MakeForm();
        // The quotes around the first argument are stripped, the space inside the path survives,
        // and the second argument is not opened.
        form->StartTimers({QStringLiteral("\"/home/u/Проект 1.sdb\""), QStringLiteral("x")});
        Spin(250);
        // Still 1 from the first block: a file named at the start takes the place of the start
        // dialog.
        EXPECT_EQ(projectServices.startTimer, 1);
        ASSERT_EQ(projectServices.opened.size(), 1u);
        EXPECT_EQ(projectServices.opened[0].path, QString::fromUtf8("/home/u/Проект 1.sdb"));
        EXPECT_TRUE(projectServices.opened[0].fallBackToNew);
    }
    {
        // The start dialog closed: the main routine is asked to end the program.
        projectServices.goOnAfterStart = false;
        auto form = MakeForm();
        QSignalSpy end(form.get(), &app::MainForm::EndProgramRequested);
        form->StartTimers({});
        // Returns as soon as the signal arrives; the 5000 ms are only the upper bound.
        EXPECT_TRUE(end.wait(5000));
        // The count runs on through the blocks: one from the first, none from the second, one from
        // this.
        EXPECT_EQ(projectServices.startTimer, 2);
    }
}

TEST_F(ShellTest, TheOpenMacroAndDropsReachTheOpenCommand)
{
    auto form = MakeForm();
    // Of several macros in one call only the first is opened. In the next two calls the lower-case
    // "open:" is not recognised, while "Open:" with nothing after it passes an empty path on. That
    // makes two openings in all.
    form->SystemExecuteMacro({QStringLiteral("Open:/p/a.sdb"), QStringLiteral("Open:/p/b.sdb")});
    form->SystemExecuteMacro({QStringLiteral("open:/p/c.sdb")});
    form->SystemExecuteMacro({QStringLiteral("Open:")});
    ASSERT_EQ(projectServices.opened.size(), 2u);
    EXPECT_EQ(projectServices.opened[0].path, QStringLiteral("/p/a.sdb"));
    EXPECT_FALSE(projectServices.opened[0].fallBackToNew);
    EXPECT_EQ(projectServices.opened[1].path, QString());

    EXPECT_TRUE(form->acceptDrops());
    // The text file is skipped and the first project file is taken, so other.sdb is left alone.
    // The extension matches in any letter case, and Plan.SDD is handed over as Plan.sdb.
    form->WMDropFiles({QStringLiteral("/p/readme.txt"), QStringLiteral("/p/Plan.SDD"),
                       QStringLiteral("/p/other.sdb")});
    form->WMDropFiles({QStringLiteral("/p/readme.txt")});
    // Two from the macros and one from the first drop; a drop without a project file adds nothing.
    ASSERT_EQ(projectServices.opened.size(), 3u);
    EXPECT_EQ(projectServices.opened[2].path, QStringLiteral("/p/Plan.sdb"));
    form->FormClose();
    EXPECT_FALSE(form->acceptDrops());
}

TEST_F(ShellTest, FirstShowFillsTheTemplatePagesAndEndsOnTheWalls)
{
    auto form = MakeForm();
    form->show();
    // The comparison fixes the order in which the kinds are filled, which is not the numeric one:
    // 8 and 9 come before 3.
    EXPECT_EQ(projectServices.creationKinds, (std::vector<int>{0, 1, 2, 8, 9, 3, 4, 5, 6}));
    EXPECT_EQ(form->PageControlManager()->currentWidget(),
              form->SidePage(QStringLiteral("TabSheetWall")));
    form->hide();
    form->show();
    // Showing the window again must not fill the pages a second time, so the count stays at nine.
    EXPECT_EQ(projectServices.creationKinds.size(), 9u);
}

TEST_F(ShellTest, ProgressWindowDisablesTheMainWindow)
{
    auto form = MakeForm();
    form->show();
    form->ShowProgress(2, QString::fromUtf8("Пересчет стен"));
    EXPECT_FALSE(form->isEnabled());
    EXPECT_TRUE(form->StepProgress());
    form->HideProgress();
    EXPECT_TRUE(form->isEnabled());
    // Stepping after the progress window is gone still answers true, so a caller that tests the
    // result sees no difference.
    EXPECT_TRUE(form->StepProgress());
}

TEST_F(ShellTest, ReportJobsRunThroughTheReportServices)
{
    BoxRecorder boxes;
    auto form = MakeForm();
    common::TFormWait& wait = form->FormWait();
    // Each job is prepared and then run before the next is prepared. The numbers reach the report
    // services unchanged and in the order they were run.
    wait.PrepareJob(2, true, QString());
    wait.RunJob();
    wait.PrepareJob(1, true, QString());
    wait.RunJob();
    EXPECT_EQ(reportServices.jobs, (std::vector<int>{2, 1}));
    EXPECT_EQ(wait.Warning(), QStringLiteral("word"));
}

TEST(HotkeyList, ThirtyTwoLinesOneEmpty)
{
    const QStringList lines = app::HotkeyList();
    EXPECT_EQ(lines.size(), 32);
    // An empty line equals a null QString in Qt, so this counts the blank entry in the list.
    EXPECT_EQ(lines.count(QString()), 1);
    EXPECT_EQ(lines.first(), QString::fromUtf8("F1 - линейка"));
    EXPECT_EQ(lines.last(),
              QString::fromUtf8("двойной щелчок прав.кн. - переход на инструмент Ладошка"));
}

TEST_F(ShellTest, HelpCommands)
{
    BoxRecorder boxes;
    auto form = MakeForm();
    // The download pages as the settings file gives them, handed to the desktop.
    const QString update = QStringLiteral("https://bureau.example/download/");
    const QString ukrainian = QStringLiteral("https://bureau.example/ua/");
    const QString section = QLatin1String(common::kContactsSection);
    // Written after the form was built: the command reads the address when it runs, so a change
    // needs no restart.
    ASSERT_TRUE(common::IniWriteString(Settings(), section, QStringLiteral("UpdatePage"), update));
    ASSERT_TRUE(
        common::IniWriteString(Settings(), section, QStringLiteral("UkrainianPage"), ukrainian));
    {
        const kvz::test::UrlStandIn desktop;
        form->Actions().Execute(ACT_UPDATE);
        form->Actions().Execute(ACT_INSTALL_UA);
        EXPECT_EQ(desktop.opened, QStringList({update, ukrainian}));
        EXPECT_TRUE(boxes.requests.empty());
    }
    // No handler on the desktop: the "Запуск" box names the page.
    form->Actions().Execute(ACT_UPDATE);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].caption, QString::fromUtf8("Запуск"));
    EXPECT_EQ(boxes.requests[0].text,
              update + QLatin1Char('\r') + common::ShellErrorText(common::kShellNoAssociation));
    // A page the bureau does not give.
    ASSERT_TRUE(
        common::IniWriteString(Settings(), section, QStringLiteral("UkrainianPage"), QString()));
    // An empty address is not treated as a failed launch. The user gets an information box, and
    // nothing is handed to the desktop.
    form->Actions().Execute(ACT_INSTALL_UA);
    ASSERT_EQ(boxes.requests.size(), 2u);
    EXPECT_EQ(boxes.requests[1].kind, common::MessageKind::Information);
    EXPECT_EQ(boxes.requests[1].text, common::UkrainianPageNotSetText());
    // Emptied so that the count for the manual starts again from one.
    boxes.requests.clear();

    // The manual is not beside the program: the "Запуск" error names it.
    form->Actions().Execute(ACT_MANUAL);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].caption, QString::fromUtf8("Запуск"));
    EXPECT_TRUE(boxes.requests[0].text.contains(QString::fromUtf8("quonkvzru, руководство.pdf")));

    int lines = 0;
    QString caption;
    {
        // The handler runs while the command below is still waiting in the modal window, so its
        // findings are carried out through the captured variables.
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            caption = w->windowTitle();
            auto* edit = w->findChild<QPlainTextEdit*>();
            ASSERT_NE(edit, nullptr);
            lines = edit->document()->blockCount();
            EXPECT_EQ(edit->font().family(), QStringLiteral("Arial"));
            w->grab().save(kvz::test::outputPath(QStringLiteral("hotkey_window.png")));
            // Called by name because the handler knows the window only as a QWidget. Closing it
            // here is what lets the command return.
            QMetaObject::invokeMethod(w, "reject");
        });
        form->Actions().Execute(ACT_HOTKEY);
    }
    EXPECT_EQ(caption, QString::fromUtf8("Сочетания клавиш программы"));
    // Every list entry becomes one text block, the blank one included, so the number matches the
    // length of the hotkey list.
    EXPECT_EQ(lines, 32);
}

TEST_F(ShellTest, MainWindowPicturesForAPerson)
{
    auto form = MakeForm();
    // Taken out of the maximised state so that the size set next applies to the picture.
    form->setWindowState(Qt::WindowNoState);
    form->resize(1400, 900);
    form->show();
    form->RefusalMessage(QString::fromUtf8("Нет выделенных объектов."));
    // Lets pending layout and show events run, so the picture holds the finished window with the
    // refusal panel.
    QCoreApplication::processEvents();
    const QImage window = form->grab().toImage();
    EXPECT_FALSE(window.isNull());
    window.save(kvz::test::outputPath(QStringLiteral("main_window_offscreen.png")));
    QMenu* settings = form->Actions().Menu(QStringLiteral("MENU_SETT"));
    // The menu has not been popped up, so it gets its size here before it is drawn.
    settings->adjustSize();
    settings->grab().save(kvz::test::outputPath(QStringLiteral("menu_settings.png")));
}

TEST_F(ShellTest, DefaultLibrariesAndStylesAreLoadedAtStart)
{
    const QString source = kvz::test::sourceDir() + QStringLiteral("/resources/");
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("defaultlinelib.lsl"),
                            programDir.filePath(QStringLiteral("defaultlinelib.lsl"))));
    // A damaged library is skipped; the start goes on.
    QFile damaged(programDir.filePath(QStringLiteral("defaultrgnlib.bru")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a library");
    damaged.close();
    // The first number becomes the line colour and the second its width, as the checks on
    // StyleDefLine below show.
    ASSERT_TRUE(common::IniWriteString(Settings(), QStringLiteral("STYLE"),
                                       QStringLiteral("STYLE_DEF_LINE"),
                                       QStringLiteral("255,3,1,")));

    auto form = MakeForm();
    ASSERT_NE(form->Resources(), nullptr);
    EXPECT_GT(form->Resources()->LineLibrary().Count(), 0);
    // The damaged file leaves this library empty. The symbol library is empty for another reason:
    // no file was put there for it.
    EXPECT_EQ(form->Resources()->FillLibrary().Count(), 0);
    EXPECT_EQ(form->Resources()->SymbolLibrary().Count(), 0);
    EXPECT_EQ(form->State().StyleSet.StyleDefLine.Color, 255u);
    EXPECT_EQ(form->State().StyleSet.StyleDefLine.LineWidth, 3);
    // Members without a key keep their built-in values.
    EXPECT_EQ(form->State().StyleSet.WallStyle.LineStyle, 5);
}

TEST_F(ShellTest, BackColorCommandStoresTheColourText)
{
    auto form = MakeForm();
    {
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            // The dialog has to open on the colour in use, which is white here as no setting was
            // written.
            EXPECT_EQ(dialog->currentColor(), QColor(Qt::white));
            dialog->setCurrentColor(QColor(0x10, 0x80, 0xFF));
            dialog->accept();
        });
        form->Actions().Execute(ACT_BACK_COLOR);
    }
    // The number holds blue in the high byte and red in the low one: red 10, green 80 and blue FF
    // give FF8010.
    EXPECT_EQ(form->MapBackColor(), 0xFF8010u);
    EXPECT_EQ(ReadInterface("BackColor"), styles::ColorToString(0xFF8010u));
    // The next start shows it again.
    EXPECT_EQ(MakeForm()->MapBackColor(), 0xFF8010u);

    {
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->reject();
        });
        // A cancelled dialog must leave the colour chosen before.
        form->Actions().Execute(ACT_BACK_COLOR);
    }
    EXPECT_EQ(form->MapBackColor(), 0xFF8010u);
}

TEST_F(ShellTest, BigFontEnlargesTheFormsByOnePoint)
{
    // Both base sizes are measured before the setting is written. The checks compare differences,
    // so they do not depend on the platform's default font size.
    const double normal = MakeForm()->font().pointSizeF();
    const double dialogNormal = common::TFormDialog().font().pointSizeF();
    WriteInterface("BIGFONT", "1");
    EXPECT_EQ(MakeForm()->font().pointSizeF(), normal + 1);
    EXPECT_EQ(common::TFormDialog().font().pointSizeF(), dialogNormal + 1);
    WriteInterface("BIGFONT", "2");
    // Only the text "1" enlarges the font, so 2 brings the normal size back.
    EXPECT_EQ(MakeForm()->font().pointSizeF(), normal);
}

TEST(Fonts, TheNamedFontsResolveToTheInstalledSubstitutes)
{
    app::InstallFontSubstitutions();
    struct Case {
        const char* family;
        const char* resolved;
    } cases[] = {{"Tahoma", "DejaVu Sans"},
                 {"Arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"},
                 {"GOST type A", "DejaVu Sans"}};
    for (const Case& c : cases) {
        // QFontInfo reports the font that was actually found, while QFont would only repeat the
        // requested name. The check therefore depends on the substitute fonts being installed.
        const QFontInfo info(QFont(QString::fromLatin1(c.family), 10));
        EXPECT_TRUE(info.family().startsWith(QString::fromLatin1(c.resolved)))
            << c.family << " -> " << info.family().toStdString();
    }
    // Makes sure that the list has its one entry before first() is called, which must not be used
    // on an empty list.
    ASSERT_EQ(QFont::substitutes(QStringLiteral("Tahoma")).size(), 1);
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Tahoma"))
                  .first()
                  .compare(QStringLiteral("DejaVu Sans"), Qt::CaseInsensitive),
              0);
}
