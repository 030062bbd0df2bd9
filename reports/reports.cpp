/*
 * Ties the report menu to the launcher and gives the fillers their view of the open project. A
 * menu action calls its command method, which builds a filler over the shared environment and
 * hands it with a template name to RunReportCommand; that sets the template in the launcher, and
 * the launcher runs the filler in the editor's wait window. Meanwhile the filler reads project
 * data and drives the gauge through EditorReportEnvironment, which asks the editor at each call
 * and keeps no copies. The objects refer to one another by reference, so the controller has to
 * outlive a running report. CreateActions and InstallServices must be called separately; the
 * constructor does neither.
 */
#include "reports/reports.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "engine/workspace.h"
#include "office/uno_office.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "reports/composition_report.h"
#include "reports/explication.h"
#include "reports/passport10_building.h"
#include "reports/passport10_linear.h"
#include "reports/passport10_nonres.h"
#include "reports/passports.h"
#include "project/action_names.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace reports {

using namespace project::action_names;

// Keeps two references and owns nothing, so the editor and the launcher must both outlive it.
// Reports builds the launcher first for this reason.
EditorReportEnvironment::EditorReportEnvironment(project::Editor& editor,
                                                 ReportLauncher& launcher)
    : editor_(editor), launcher_(launcher)
{
}

engine::DataSourcePtr EditorReportEnvironment::ProjectSource()
{
    // Without a workspace the result is a null source, so a caller has to test it before querying.
    engine::Workspace* workspace = editor_.Workspace();
    return workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
}

QStringList EditorReportEnvironment::FloorCaptions()
{
    // The captions keep the order of the floor combo box; without the box the list is empty, which
    // a filler has to accept.
    QStringList captions;
    if (QComboBox* combo = editor_.ComboFloor())
        for (int i = 0; i < combo->count(); ++i)
            captions << combo->itemText(i);
    return captions;
}

QString EditorReportEnvironment::FloorSuffix(const QString& caption)
{
    return editor_.services().Project().FloorSuffix(caption);
}

QString EditorReportEnvironment::FloorLettersList()
{
    return editor_.services().Project().FloorLettersList();
}

QString EditorReportEnvironment::DatFilePath()
{
    return editor_.State().DatFilePath;
}

QString EditorReportEnvironment::SessionDir()
{
    return common::GlobalVar().Settings.SessionDir;
}

QString EditorReportEnvironment::ProjectFilePath()
{
    return editor_.State().ProjectFileName;
}

QString EditorReportEnvironment::DictValue(const QString& value, const QString& dictName)
{
    return project::DictValue(editor_.Classifiers(), value, dictName);
}

project::TDinLetterRec EditorReportEnvironment::BuildRoomOrder(engine::Recordset& rs)
{
    return editor_.services().Rooms().BuildRoomOrder(rs);
}

// The entries carry record numbers of rs, which the site-plan blocks hand to MoveTo. An order
// therefore fits just the recordset it was built from.
project::TDinLetterRec EditorReportEnvironment::BuildLetterOrder(engine::Recordset& rs,
                                                                 const QString& orderText)
{
    return editor_.services().Rooms().BuildLetterOrder(rs, orderText);
}

void EditorReportEnvironment::SetPanelInfo(const QString& text)
{
    // Setting the text merely schedules a repaint, so during a long fill it becomes visible once
    // events are processed, as ProcessMessages does.
    editor_.FormWait().PanelInfo()->setText(text);
}

void EditorReportEnvironment::ShowGauge(bool visible)
{
    editor_.FormWait().ShowGauge(visible);
}

void EditorReportEnvironment::SetGauge(int maximum, int position)
{
    editor_.FormWait().SetGauge(maximum, position);
}

void EditorReportEnvironment::StepGauge()
{
    editor_.FormWait().StepGauge();
}

void EditorReportEnvironment::EnableStop(bool enabled)
{
    // Changes the button alone: a stop requested earlier stays set, and StopRequested still
    // reports it.
    editor_.FormWait().BCancel()->setEnabled(enabled);
}

void EditorReportEnvironment::ProcessMessages()
{
    // Lets waiting repaints and clicks through while a filler keeps the thread busy. A click on
    // the stop button gets its turn here, so StopRequested is worth asking after this call, not
    // before it.
    QCoreApplication::processEvents();
}

bool EditorReportEnvironment::StopRequested()
{
    return editor_.FormWait().StopRequested;
}

int EditorReportEnvironment::AskQuestion(const QString& text, common::MsgButtons buttons)
{
    return common::AskQuestion(text, buttons);
}

QString EditorReportEnvironment::ReportTemplate()
{
    // The spreadsheet template wins when both are set; the text template is returned when the
    // other is empty.
    return launcher_.ReportTemplateXls.isEmpty() ? launcher_.ReportTemplateDoc
                                                 : launcher_.ReportTemplateXls;
}

Reports::Reports(project::Editor& editor, office::OfficeBridge* bridge) : editor_(editor)
{
    // A bridge passed in stays the caller's property and ownOffice_ remains null. Otherwise the
    // office is made here, before the launcher, which needs a bridge to refer to.
    if (!bridge) {
        ownOffice_ = std::make_unique<office::UnoOffice>();
        // An office a killed run of the program left on our profiles would hold them for ever.
        ownOffice_->EndAbandonedOffices();
        bridge = ownOffice_.get();
    }
    // The wait window is fetched through a function when a run needs it, so building the
    // controller does not ask the editor for it.
    launcher_ = std::make_unique<ReportLauncher>(
        *bridge, [this]() -> common::TFormWait& { return editor_.FormWait(); });
    environment_ = std::make_unique<EditorReportEnvironment>(editor_, *launcher_);
}

// Defined here because the header only declares UnoOffice, and unique_ptr needs the full type to
// delete it. Members go in reverse order of declaration: environment, launcher, then the office,
// so neither reference is left dangling while its holder lives.
Reports::~Reports() = default;

QString Reports::TemplatesDir()
{
    return common::TemplatesFolder();
}

void Reports::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    struct Command {
        ActionName name;
        const char* caption;
        void (Reports::*execute)();
    };
    // Each row joins an action name, its caption and the method it runs. Rows are placed in the
    // menu in this order, so moving one moves its menu entry.
    const Command commands[] = {
        {ACT_REPORT_POETAZH, "Печать экспликации к поэтажному плану",
         &Reports::ACT_REPORT_POETAZHExecute},
        {ACT_REPORT_SOSTAV, "Печать состава объекта", &Reports::ACT_REPORT_SOSTAVExecute},
        {ACT_REPORT_TEHPAS, "Подготовка технического паспорта (индивидуальный жилой дом)",
         &Reports::ACT_REPORT_TEHPASExecute},
        {ACT_REPORT_TEHPAS2, "Подготовка технического паспорта (квартира)",
         &Reports::ACT_REPORT_TEHPAS2Execute},
        {ACT_REPORT_TEHPAS3, "Подготовка технического паспорта (нежилое здание)",
         &Reports::ACT_REPORT_TEHPAS3Execute},
        {ACT_REPORT_TEHPAS32, "Подготовка технического паспорта (нежилое здание+табл.стоимости)",
         &Reports::ACT_REPORT_TEHPAS32Execute},
        {ACT_REPORT_TEHPAS33, "Подготовка технического паспорта (здание)",
         &Reports::ACT_REPORT_TEHPAS33Execute},
        {ACT_REPORT_TEHPAS4, "Подготовка технического паспорта (линейный объект)",
         &Reports::ACT_REPORT_TEHPAS4Execute},
        {ACT_REPORT_TEHPAS5, "Подготовка технического паспорта (ЛЭП)",
         &Reports::ACT_REPORT_TEHPAS5Execute},
        {ACT_REPORT_TEHPAS6, "Подготовка технического паспорта (нежилое помещ.)",
         &Reports::ACT_REPORT_TEHPAS6Execute},
    };
    for (const Command& c : commands) {
        // Copied out of the row because the table is local: the handler is called long after this
        // function has returned, when a reference to the row would be invalid. The handler also
        // holds this, so the controller must exist as long as the action can be triggered.
        const auto execute = c.execute;
        actions.Add({.name = c.name, .caption = QString::fromUtf8(c.caption)},
                    [this, execute] { (this->*execute)(); });
        actions.PlaceInMenu(QStringLiteral("MENU_REP"), c.name);
    }
    // The premises passport's command has no hint of its own.
    if (QAction* premises = actions.Action(ACT_REPORT_TEHPAS6)) {
        // With an empty tool tip QAction falls back to its own text, so the caption may still
        // appear as one.
        premises->setToolTip(QString());
        premises->setStatusTip(QString());
    }
}

void Reports::InstallServices()
{
    // The cast chooses the interface under which this object is registered; users of the services
    // see the ReportServices methods and not the commands.
    editor_.services().Install(static_cast<project::ReportServices*>(this));
}

bool Reports::RunReportCommand(const QString& templateName, bool textDocument,
                               const ReportFiller& filler)
{
    // For the explication this gives the templates folder followed by "/7. Экспликация.fods". The
    // same textDocument flag picks the launcher's field here and the kind of run below; the two
    // must agree, or the run would look for its template in the other field.
    const QString path = TemplatesDir() + QLatin1Char('/') + templateName;
    (textDocument ? launcher_->ReportTemplateDoc : launcher_->ReportTemplateXls) = path;
    if (!QFileInfo::exists(path)) {
        common::ShowError(QString(), QStringLiteral("Отсутствует файл шаблона \"") + path +
                                         QLatin1Char('"'));
        return false;
    }
    // Taken anew for each command, so the template's copy is opened in the session folder valid at
    // that moment.
    launcher_->WorkFolder = common::GlobalVar().Settings.SessionDir;
    // The empty file name asks for a new document from the template set above; false keeps the
    // outcome boxes.
    if (textDocument)
        RunWordReport(QString(), filler, QString(), QString(), false);
    else
        RunExcelReport(QString(), filler, QString(), QString(), false);
    // True says that the run was handed to the launcher, not that a report came out: the run
    // methods return nothing, and the outcome is shown to the user instead.
    return true;
}

// This and the following commands differ in the template, the document kind and the filler. A
// filler writes to fixed places of its template, so the two have to be changed together.
void Reports::ACT_REPORT_POETAZHExecute()
{
    RunReportCommand(QString::fromUtf8(template_name::kExplication), false,
                     ExplicationReportFiller(*environment_));
}

// The one command here that passes true: its template is a text document, so it takes the Word
// run.
void Reports::ACT_REPORT_SOSTAVExecute()
{
    RunReportCommand(QString::fromUtf8(template_name::kComposition), true,
                     CompositionReportFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPASExecute()
{
    RunReportCommand(QString::fromUtf8(template_name::kHousePassport), false,
                     PassportHouseFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS2Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kFlatPassport), false,
                     PassportFlatFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS3Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kNonResBuildingPassport), false,
                     PassportNonResBuildingFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS32Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kNonResBuildingCostPassport), false,
                     PassportNonResBuildingCostFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS33Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kBuildingPassport), false,
                     PassportBuildingFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS4Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kLinearPassport), false,
                     PassportLinearFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS5Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kPowerLinePassport), false,
                     PassportPowerLineFiller(*environment_));
}

void Reports::ACT_REPORT_TEHPAS6Execute()
{
    RunReportCommand(QString::fromUtf8(template_name::kNonResPremisesPassport), false,
                     PassportNonResPremisesFiller(*environment_));
}

// Unlike RunReportCommand, this neither checks nor sets a template and leaves WorkFolder alone. A
// caller with an empty fileToOpen depends on the template already set in the launcher.
void Reports::RunWordReport(const QString& fileToOpen, const ReportFiller& filler,
                            const QString& infoText, const QString& fillerParam, bool quiet)
{
    launcher_->RunWordReport(fileToOpen, filler, infoText, fillerParam, quiet);
}

void Reports::RunExcelReport(const QString& fileToOpen, const ReportFiller& filler,
                             const QString& infoText, const QString& fillerParam, bool quiet)
{
    launcher_->RunExcelReport(fileToOpen, filler, infoText, fillerParam, quiet);
}

// The second half of a run: it works with the file and filler that the launcher kept in
// RunWordReport, so that call has to come first. The Excel pair follows the same order.
void Reports::OpenWordAndRunReport(common::TMessages& messages)
{
    launcher_->OpenWordAndRunReport(messages);
}

void Reports::OpenExcelAndRunReport(common::TMessages& messages)
{
    launcher_->OpenExcelAndRunReport(messages);
}

} // namespace reports
