/*
 * Runs a report job under the modal wait window and shows the saved file afterwards. Run stores
 * the file and the filler, then blocks in RunModal; OpenAndRun does the work from those stored
 * members, connecting to the office, opening the file or a copy of the template, checking it and
 * filling it. The two halves share fileToOpen_, the fillers and resultFile_, so Run must set them
 * before the window starts. Errors travel back through the messages.
 */
#include "reports/report_launcher.h"

#include "common/global_var.h"
#include "common/shell_routines.h"
#include "office/open_office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace reports {

using namespace launcher_text;

// formWait is kept as a function and called at each use, so the form need not exist yet when the
// launcher is built.
ReportLauncher::ReportLauncher(office::OfficeBridge& bridge,
                               std::function<common::TFormWait&()> formWait)
    : ShowResult([](const QString& file) { common::ShellOpen(nullptr, file); }), bridge_(bridge),
      formWait_(std::move(formWait))
{
}

void ReportLauncher::RunExcelReport(const QString& fileToOpen, const ReportFiller& filler,
                                    const QString& infoText, const QString& fillerParam,
                                    bool quiet)
{
    Run(2, fileToOpen, filler, infoText, fillerParam, quiet);
}

void ReportLauncher::RunWordReport(const QString& fileToOpen, const ReportFiller& filler,
                                   const QString& infoText, const QString& fillerParam, bool quiet)
{
    Run(1, fileToOpen, filler, infoText, fillerParam, quiet);
}

// Kind 2 is the spreadsheet job and 1 the text document job; the number also picks the member that
// receives the filler.
void ReportLauncher::Run(int kind, const QString& fileToOpen, const ReportFiller& filler,
                         const QString& infoText, const QString& fillerParam, bool quiet)
{
    common::TFormWait& wait = formWait_();
    wait.PrepareJob(kind, !quiet, infoText);
    fileToOpen_ = fileToOpen;
    (kind == 2 ? excelFiller_ : wordFiller_) = filler;
    wait.LauncherText = fillerParam;
    wait.RunInMainThread = true;
    // Cleared before the job, so a job that fails early cannot show the file of the previous
    // report.
    resultFile_.clear();
    wait.RunModal();
    // Opened only now: a handler's error box would otherwise sit under the wait window.
    const QString result = std::exchange(resultFile_, QString());
    if (!result.isEmpty() && ShowResult)
        ShowResult(result);
}

void ReportLauncher::OpenExcelAndRunReport(common::TMessages& messages)
{
    OpenAndRun(true, messages);
}

void ReportLauncher::OpenWordAndRunReport(common::TMessages& messages)
{
    OpenAndRun(false, messages);
}

// An empty fileToOpen_ means a new report from the template; otherwise that file itself is opened,
// without a copy.
void ReportLauncher::OpenAndRun(bool spreadsheet, common::TMessages& messages)
{
    QString& lastError = common::LastError();
    lastError.clear();
    // Copies lastError at the moment of the call, so the detail has to be set before fail is
    // called.
    auto fail = [&](const char* text) {
        messages[2] = QString::fromUtf8(text);
        messages[3] = lastError;
    };
    if (!fileToOpen_.isEmpty() && !QFileInfo::exists(fileToOpen_)) {
        lastError = QStringLiteral("not FileExists(") + fileToOpen_ + QLatin1Char(')');
        fail(kFileNotFound);
        return;
    }

    // Unless OpenOffice is asked for first, Microsoft Office would be tried here; it is never
    // installed on this system, and its failure is dropped as when it is missing.
    formWait_().PanelInfo()->setText(QString::fromUtf8(spreadsheet ? kStartCalc : kStartWriter));
    std::unique_ptr<office::TOpenOffice> document;
    if (spreadsheet)
        document = std::make_unique<office::TOOCalc>(bridge_);
    else
        document = std::make_unique<office::TOOWriter>(bridge_);
    document->Connect(true);
    if (!document->IsConnected()) {
        lastError = QString::fromUtf8(spreadsheet ? kNoCalc : kNoWriter);
        if (!bridge_.LastConnectError().isEmpty())
            lastError += QLatin1Char('\r') + bridge_.LastConnectError();
        fail(spreadsheet ? kNoExcel : kNoWord);
        return;
    }

    // A reference to the member, so the clear() in Cleanup empties the launcher's own template
    // path.
    QString& templatePath = spreadsheet ? ReportTemplateXls : ReportTemplateDoc;
    const ReportFiller& filler = spreadsheet ? excelFiller_ : wordFiller_;
    // Whatever way the job ends, the document is closed in the private office, the copy goes
    // and the template of the run is forgotten.
    std::unique_ptr<QTemporaryDir> copyFolder;
    // Declared after document and copyFolder and therefore destroyed before them: the document is
    // closed while its file still exists, and only then is the folder removed. The destructor
    // swallows exceptions from closing because one leaving it would end the program.
    struct Cleanup {
        office::TOpenOffice& document;
        QString& templatePath;
        ~Cleanup()
        {
            try {
                document.CloseDocument();
            } catch (const std::exception&) {
            }
            templatePath.clear();
        }
    } cleanup{*document, templatePath};

    QString source = fileToOpen_;
    if (source.isEmpty()) {
        if (!QFileInfo::exists(templatePath)) {
            lastError = QStringLiteral("not FileExists(") + templatePath + QLatin1Char(')');
            fail(kFileNotFound);
            return;
        }
        // The result of mkpath is not tested here; if the folder cannot be made, the temporary
        // folder is invalid and the check below reports it.
        const QString root = WorkFolder.isEmpty() ? QDir::tempPath() : WorkFolder;
        QDir().mkpath(root);
        // The X characters are replaced by a random part, so each run gets a folder of its own and
        // QFile::copy, which does not overwrite, finds no earlier copy there.
        copyFolder = std::make_unique<QTemporaryDir>(root + QStringLiteral("/report-XXXXXX"));
        source = copyFolder->filePath(QFileInfo(templatePath).fileName());
        if (!copyFolder->isValid() || !QFile::copy(templatePath, source)) {
            lastError = QStringLiteral("Cannot copy ") + templatePath + QStringLiteral(" to ") + source;
            fail(kBadFile);
            return;
        }
    }

    // A thrown exception and a complaint from Check both end up as text in lastError, so the
    // single test below keeps Fill away from an unsuitable document.
    try {
        document->Open(source, 0, 0);
        document->SetVisible(true);
        if (filler.Check)
            lastError = filler.Check(*document);
    } catch (const std::exception& e) {
        lastError = QString::fromUtf8(e.what());
    }
    if (!lastError.isEmpty()) {
        fail(kBadFile);
        return;
    }
    if (filler.Fill)
        filler.Fill(*document, messages);
    // Read before Cleanup closes the document. Run picks the name up once the window is gone, and
    // an empty name shows nothing.
    resultFile_ = document->LastSavedFile();
}

} // namespace reports
