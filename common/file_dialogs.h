#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace common {

// One file dialog about to be shown.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;        // "Файлы проекта (*.sdb)"
    QString defaultSuffix; // added to a typed name without extension (save dialogs)
    QString initialPath;   // file name or folder the dialog starts at
};

// Tests answer file dialogs without showing them: the interceptor gets every request and
// returns the chosen path, empty for a cancelled dialog.
using FileDialogInterceptor = std::function<QString(const FileDialogRequest&)>;
void SetFileDialogInterceptor(FileDialogInterceptor interceptor);

// The open dialog: the file must exist, hidden files are shown. Empty when cancelled.
[[nodiscard]] QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& initialPath);
// The save dialog: asks before overwriting, adds defaultSuffix to a name without one. Empty
// when cancelled.
[[nodiscard]] QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& defaultSuffix, const QString& initialPath);

} // namespace common
