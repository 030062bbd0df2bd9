#pragma once

// The file dialogs of the export and underlay commands, with the filter the user chose.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace output {

struct ExportFileRequest {
    bool save = true;
    QString title;
    QStringList filters; // "Mapinfo TAB (*.tab)"
    int filterIndex = 1; // 1-based, the filter offered first
    QString defaultSuffix;
    QString initialPath;
    bool confirmOverwrite = false;
};

struct ExportFileAnswer {
    QString path; // empty when cancelled
    int filterIndex = 1;
};

// Tests answer the dialogs without showing them.
using ExportFileInterceptor = std::function<ExportFileAnswer(const ExportFileRequest&)>;
void SetExportFileInterceptor(ExportFileInterceptor interceptor);

[[nodiscard]] ExportFileAnswer AskExportFile(QWidget* parent, const ExportFileRequest& request);

// The dialog of the picture exports: BMP, PNG (offered first) or JPEG, asking before a file is
// replaced.
[[nodiscard]] ExportFileRequest PictureFileRequest(const QString& defaultSuffix);

} // namespace output
