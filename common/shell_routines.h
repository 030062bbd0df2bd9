#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace common {

// Where ShellOpen reports a failure: the caption "Запуск" and the target, a carriage return
// and the system text. Until the message layer installs its own, a plain error box is shown.
using ShellErrorReporter =
    std::function<void(QWidget* owner, const QString& caption, const QString& text)>;
void SetShellErrorReporter(ShellErrorReporter reporter);

// Result codes of ShellOpen; above 32 means success.
inline constexpr int kShellOpenOk = 42;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellNoAssociation = 31;

// The system text of a failure code ("The specified file was not found." …); empty for codes
// that show nothing.
[[nodiscard]] QString ShellErrorText(int code);

// Opens a document, folder or URL ("http:", "mailto:" …) with the desktop's handler, the wait
// cursor shown meanwhile. Returns kShellOpenOk or a failure code, which is also reported.
int ShellOpen(QWidget* owner, const QString& target);

// Starts the program with the parameters split into arguments as a command line would be
// (double quotes group), never through a shell. With wait it blocks until the program ends.
// False when the path is empty or the program cannot be started. minimized has no portable
// meaning for another program's window and is ignored.
bool RunProgram(const QString& programPath, const QString& parameters, bool minimized = false,
                bool wait = false);

} // namespace common
