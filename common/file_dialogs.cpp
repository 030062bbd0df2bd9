/*
 * Asks for a file name to open or save. Both Ask functions pack their arguments into a request for
 * Run, which gives it to the interceptor if one is set and otherwise shows a QFileDialog. The
 * interceptor is one value for the whole process, and setting an empty function brings the real
 * dialogs back.
 */
#include "common/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace common {
namespace {

FileDialogInterceptor& Interceptor()
{
    // A local static is built on first use, so it does not depend on the start-up order of other
    // files.
    static FileDialogInterceptor interceptor;
    return interceptor;
}

QString Run(QWidget* parent, const FileDialogRequest& request)
{
    // The answer is returned as it comes, with no check that the file exists and no suffix added.
    if (Interceptor())
        return Interceptor()(request);
    QFileDialog dialog(parent, request.title);
    dialog.setNameFilter(request.filter);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QFileInfo initial(request.initialPath);
    if (!request.initialPath.isEmpty()) {
        // A path that is not an existing folder is split: "/maps/a.sdb" starts in "/maps" with
        // "a.sdb" filled in, whether or not the file exists.
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void SetFileDialogInterceptor(FileDialogInterceptor interceptor)
{
    Interceptor() = std::move(interceptor);
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialPath)
{
    // The values follow the field order of FileDialogRequest. Swapping two of its strings there
    // would still compile and mix them up here.
    return Run(parent, {false, title, filter, QString(), initialPath});
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix, const QString& initialPath)
{
    return Run(parent, {true, title, filter, defaultSuffix, initialPath});
}

} // namespace common
