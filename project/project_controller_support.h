#pragma once

// Helpers shared by the two halves of the project controller.

#include "common/file_routines.h"
#include "common/global_var.h"

#include <QApplication>
#include <QString>

namespace project::detail {

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

inline QString SettingsFile()
{
    const QString& file = common::GlobalVar().Settings.SettingsFile;
    return file.isEmpty() ? QString::fromUtf8(common::kSettingsFileName) : file;
}

inline QString ProjectFilter()
{
    return U("Файлы проекта (*.sdb)");
}

// The hourglass for as long as a step runs.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

inline void LetMessagesRun()
{
    QCoreApplication::processEvents();
}

// A typed name without the project extension gets it.
inline QString WithProjectExtension(const QString& path)
{
    if (path.isEmpty() || common::FileExtLower(path) == QLatin1String(".sdb"))
        return path;
    return path + QStringLiteral(".sdb");
}

inline constexpr const char* kFloorDatasetKinds[] = {"main_", "room_", "object_", "x_",
                                                     "cosmetic_"};

} // namespace project::detail
