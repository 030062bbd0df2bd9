/*
 * Asks the user for a file to export to or import from and returns the path with the 1-based
 * filter chosen. AskExportFile gives the whole request to the interceptor when one is set;
 * otherwise it builds a Qt dialog from the request. The interceptor and the last folder are
 * function-local statics, shared by every caller for the whole program run.
 */
#include "output/export_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace output {

namespace {

ExportFileInterceptor& Interceptor()
{
    static ExportFileInterceptor interceptor;
    return interceptor;
}

// The folder of the last file chosen: the next export or import starts there, not in whatever
// folder the program was started from.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void SetExportFileInterceptor(ExportFileInterceptor interceptor)
{
    Interceptor() = std::move(interceptor);
}

ExportFileAnswer AskExportFile(QWidget* parent, const ExportFileRequest& request)
{
    // This path returns before the dialog code, so LastFolder() is neither read nor changed by an
    // intercepted answer.
    if (Interceptor())
        return Interceptor()(request);
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    // filterIndex counts from 1 and the list from 0; an index outside the list selects nothing and
    // leaves the choice to the dialog.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters[request.filterIndex - 1]);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.initialPath.isEmpty())
        dialog.selectFile(request.initialPath);
    else
        dialog.setDirectory(LastFolder().isEmpty() ? QDir::homePath() : LastFolder());
    ExportFileAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.path = dialog.selectedFiles().constFirst();
    LastFolder() = QFileInfo(answer.path).absolutePath();
    // indexOf gives -1 for a filter that is not in the request, which becomes 0 here and 1 below.
    // The second filter of three has index 1 and is reported as 2.
    answer.filterIndex = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = 1;
    return answer;
}

ExportFileRequest PictureFileRequest(const QString& defaultSuffix)
{
    ExportFileRequest request;
    request.title = QStringLiteral("Сохранить как");
    request.filters = {QStringLiteral("Изображения (*.bmp)"), QStringLiteral("Изображения (*.png)"),
                       QStringLiteral("Изображения (*.jpg)")};
    request.filterIndex = 2;
    request.defaultSuffix = defaultSuffix;
    request.confirmOverwrite = true;
    return request;
}

} // namespace output
