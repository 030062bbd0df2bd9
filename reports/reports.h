#pragma once

// The report subsystem's controller: the report commands of the menu "Отчеты и печать", the
// launcher with its office, and the report services of the other subsystems.

#include "project/services.h"
#include "reports/report_environment.h"
#include "reports/report_launcher.h"

#include <QString>

#include <memory>

namespace office {
class OfficeBridge;
class UnoOffice;
} // namespace office

namespace project {
class Editor;
} // namespace project

namespace reports {

// Templates of the commands, in the templates folder.
namespace template_name {
inline constexpr char kExplication[] = "7. Экспликация.fods";
inline constexpr char kComposition[] = "2. Состав объекта.fodt";
inline constexpr char kHousePassport[] = "Техпаспорт (инд.жил.дом).fods";
inline constexpr char kFlatPassport[] = "Техпаспорт (кв).fods";
inline constexpr char kNonResBuildingPassport[] = "Техпаспорт (нежилое здание).fods";
inline constexpr char kNonResBuildingCostPassport[] =
    "Техпаспорт (нежилое здание+табл.стоимости).fods";
inline constexpr char kNonResPremisesPassport[] = "Техпаспорт (нежилое помещение).fods";
inline constexpr char kBuildingPassport[] = "Техпаспорт (здание).fods";
inline constexpr char kLinearPassport[] = "Техпаспорт (линейный объект).fods";
inline constexpr char kPowerLinePassport[] = "Техпаспорт (лэп).fods";
} // namespace template_name

class Reports : public project::ReportServices {
public:
    // bridge: the office to use; null: a private LibreOffice of its own, started on the first
    // report and ended with the controller (first ending any office a killed run left on its
    // profiles).
    explicit Reports(project::Editor& editor, office::OfficeBridge* bridge = nullptr);
    ~Reports() override;
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    void CreateActions();
    void InstallServices();

    [[nodiscard]] ReportLauncher& Launcher() { return *launcher_; }
    [[nodiscard]] ReportEnvironment& Environment() { return *environment_; }
    // The folder of the report templates (TemplatesDir).
    [[nodiscard]] static QString TemplatesDir();

    // The report commands: check the template, then run the report.
    void ACT_REPORT_POETAZHExecute();
    void ACT_REPORT_SOSTAVExecute();
    void ACT_REPORT_TEHPASExecute();
    void ACT_REPORT_TEHPAS2Execute();
    void ACT_REPORT_TEHPAS3Execute();
    void ACT_REPORT_TEHPAS32Execute();
    void ACT_REPORT_TEHPAS33Execute();
    void ACT_REPORT_TEHPAS4Execute();
    void ACT_REPORT_TEHPAS5Execute();
    void ACT_REPORT_TEHPAS6Execute();
    // The pattern of every report command (also those of the other passports): the template's
    // full path becomes the pending template; a missing one is reported ("Отсутствует файл
    // шаблона") and nothing starts. False then.
    bool RunReportCommand(const QString& templateName, bool textDocument,
                          const ReportFiller& filler);

    // project::ReportServices
    void RunWordReport(const QString& fileToOpen, const ReportFiller& filler,
                       const QString& infoText, const QString& fillerParam, bool quiet) override;
    void RunExcelReport(const QString& fileToOpen, const ReportFiller& filler,
                        const QString& infoText, const QString& fillerParam, bool quiet) override;
    void OpenWordAndRunReport(common::TMessages& messages) override;
    void OpenExcelAndRunReport(common::TMessages& messages) override;

private:
    project::Editor& editor_;
    std::unique_ptr<office::UnoOffice> ownOffice_;
    std::unique_ptr<ReportLauncher> launcher_;
    std::unique_ptr<EditorReportEnvironment> environment_;
};

} // namespace reports
