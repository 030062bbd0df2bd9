/*
 * Opens documents, folders and addresses through the desktop and starts other programs. ShellOpen
 * runs Open under a wait cursor, turns a failure code into text and hands it to Report, which
 * calls the installed reporter or falls back to a message box. The reporter is one process-wide
 * function object, so SetShellErrorReporter changes it for later calls from anywhere. RunProgram
 * stands apart: it shows nothing itself and tells of failure only by its return value.
 */
#include "common/shell_routines.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace common {
namespace {

ShellErrorReporter& Reporter()
{
    // Being local to the function, it is created on first use, so a reporter can be set even
    // during static initialisation. An empty function object means that none is installed.
    static ShellErrorReporter reporter;
    return reporter;
}

void Report(QWidget* owner, const QString& caption, const QString& text)
{
    if (Reporter()) {
        Reporter()(owner, caption, text);
        return;
    }
    // A message box needs a QApplication; in a process without one the failure shows only in the
    // code ShellOpen returns.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QString shown = text;
        QMessageBox::critical(owner, caption, shown.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
}

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // Override cursors form a stack, so the destructor may pop one only if this object
            // pushed one.
            active_ = true;
        }
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_ = false;
};

// A scheme of two or more letters: one letter would be a Windows drive.
bool IsUrl(const QString& target)
{
    // "mailto:x" matches, "C:/x" does not, because its colon follows a single letter.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

int Open(const QString& target)
{
    if (target.isEmpty())
        return kShellFileNotFound;
    if (IsUrl(target)) {
        const QUrl url(target, QUrl::TolerantMode);
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
            return kShellFileNotFound;
        return url.isValid() && QDesktopServices::openUrl(url) ? kShellOpenOk : kShellNoAssociation;
    }
    const QFileInfo info(target);
    // For a missing "/a/b.txt" the result is 2 when "/a" exists and 3 when it does not.
    if (!info.exists())
        return info.absoluteDir().exists() ? kShellFileNotFound : kShellPathNotFound;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))
               ? kShellOpenOk
               : kShellNoAssociation;
}

} // namespace

void SetShellErrorReporter(ShellErrorReporter reporter)
{
    Reporter() = std::move(reporter);
}

QString ShellErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE "
                              "transactions were being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QString();
    }
}

int ShellOpen(QWidget* owner, const QString& target)
{
    int code = 0;
    {
        // The inner block ends the wait cursor before Report can open a modal box.
        const WaitCursor cursor;
        code = Open(target);
    }
    // A failure code that has no text is returned to the caller but not reported.
    const QString text = code > 32 ? QString() : ShellErrorText(code);
    if (!text.isEmpty())
        Report(owner, QStringLiteral("Запуск"), target + QLatin1Char('\r') + text);
    return code;
}

bool RunProgram(const QString& programPath, const QString& parameters, bool minimized, bool wait)
{
    Q_UNUSED(minimized);
    if (programPath.isEmpty())
        return false;
    const QStringList arguments = QProcess::splitCommand(parameters);
    if (!wait)
        return QProcess::startDetached(programPath, arguments);
    QProcess process;
    // The output is discarded, so it does not pile up in QProcess's buffers during the wait.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(programPath, arguments);
    if (!process.waitForStarted(-1))
        return false;
    // -1 waits without a time limit. The exit code is not looked at: true says that the program
    // started, not that it succeeded.
    process.waitForFinished(-1);
    return true;
}

} // namespace common
