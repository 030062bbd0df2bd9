#include "app/resource_paths.h"

#include "common/program_paths.h"

#include <QDir>
#include <QFileInfo>

namespace app {

QString InstalledShareDir()
{
    return QDir::cleanPath(common::ProgramDir() + QStringLiteral("/../share/quonkvzru"));
}

QString ReadOnlyResource(const QString& name)
{
    const QString beside = QDir(common::ProgramDir()).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString shared = QDir(InstalledShareDir()).filePath(name);
    if (QFileInfo::exists(shared))
        return shared;
    return beside;
}

} // namespace app
