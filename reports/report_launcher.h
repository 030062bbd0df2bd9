#pragma once

// The report launcher: a report command hands its filler to RunExcelReport (spreadsheets) or
// RunWordReport (the composition); the wait window runs the job, which opens the document in
// the office, checks it, calls the filler and shows the outcome.
//
// Microsoft Office does not exist here, so every job takes the OpenOffice branch, as the jobs
// do where Excel or Word is missing: the office is LibreOffice through the bridge. Unlike the
// office of a desktop, a private headless office shows no window, so a report the filler
// stored is opened for the user with the desktop's handler, and the document is closed in the
// private office once the job is over. The template is never opened itself: a copy is, so
// nothing done to the document can change the template. The setting "Приоритет создания
// отчетов в OpenOffice" only decides whether Microsoft Office is tried first, so it changes
// nothing here.

#include "reports/report_filler.h"

#include "common/form_wait.h"

#include <QString>

#include <functional>

namespace office {
class OfficeBridge;
} // namespace office

namespace reports {

class ReportLauncher {
public:
    // formWait: the program's wait window, ready to run jobs.
    ReportLauncher(office::OfficeBridge& bridge, std::function<common::TFormWait&()> formWait);

    // The templates of the pending report, set by the report command, emptied after a run
    // that reached the office.
    QString ReportTemplateXls;
    QString ReportTemplateDoc;
    // Where the copies of the templates are opened; the system's temporary folder when empty.
    QString WorkFolder;
    // Opens a stored report for the user; the desktop's handler unless replaced (tests).
    std::function<void(const QString& file)> ShowResult;

    // Prepares the wait window for a job of kind 2 (1 for Word), keeps the document to open
    // (empty: a new one from the template), the filler and its parameter, and runs the job in
    // the modal wait window. Quiet: no outcome boxes.
    void RunExcelReport(const QString& fileToOpen, const ReportFiller& filler,
                        const QString& infoText, const QString& fillerParam, bool quiet);
    void RunWordReport(const QString& fileToOpen, const ReportFiller& filler,
                       const QString& infoText, const QString& fillerParam, bool quiet);

    // The jobs the wait window runs.
    void OpenExcelAndRunReport(common::TMessages& messages);
    void OpenWordAndRunReport(common::TMessages& messages);

    [[nodiscard]] office::OfficeBridge& Bridge() const { return bridge_; }

private:
    void Run(int kind, const QString& fileToOpen, const ReportFiller& filler,
             const QString& infoText, const QString& fillerParam, bool quiet);
    void OpenAndRun(bool spreadsheet, common::TMessages& messages);

    office::OfficeBridge& bridge_;
    std::function<common::TFormWait&()> formWait_;
    QString fileToOpen_;
    // The report the last job stored, opened once the wait window has closed.
    QString resultFile_;
    ReportFiller excelFiller_;
    ReportFiller wordFiller_;
};

// The texts of the launcher.
namespace launcher_text {
inline constexpr char kFileNotFound[] = "Файл не найден.";
inline constexpr char kNoExcel[] = "Microsoft Excel или OpenOffice не установлен.";
inline constexpr char kNoWord[] = "Microsoft Word или OpenOffice не установлен.";
inline constexpr char kBadFile[] = "Файл имеет неправильный формат или не существует. Возможно не "
                                   "хватает прав на папке программы.";
inline constexpr char kStartCalc[] = "Запуск OO Calc...";
inline constexpr char kStartWriter[] = "Запуск OO Writer...";
inline constexpr char kNoCalc[] = "Cant connect to TOOCalc.";
inline constexpr char kNoWriter[] = "Cant connect to TOOWriter.";
} // namespace launcher_text

} // namespace reports
