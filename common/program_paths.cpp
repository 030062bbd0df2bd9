#include "common/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace common {
namespace {

QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString ProgramDir()
{
    const QString fromEnvironment = qEnvironmentVariable(kProgramDirVariable);
    if (!fromEnvironment.isEmpty())
        return WithoutTrailingSlash(QDir::cleanPath(fromEnvironment));
    if (QCoreApplication::instance())
        return WithoutTrailingSlash(QCoreApplication::applicationDirPath());
    // Before the application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

bool IsProgramDirWritable()
{
    const QFileInfo info(ProgramDir());
    return info.isDir() && info.isWritable();
}

QString UserConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quonkvzru");
}

QString CacheDir()
{
    if (IsProgramDirWritable())
        return ProgramDir() + QStringLiteral("/Cache");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quonkvzru/Cache");
}

QString ResolveProgramFile(const QString& fileName, bool forWrite)
{
    return detail::ResolveProgramFile(ProgramDir(), IsProgramDirWritable(), UserConfigDir(),
                                      fileName, forWrite);
}

namespace detail {

QString ResolveProgramFile(const QString& programDir, bool programDirWritable,
                           const QString& userDir, const QString& fileName, bool forWrite)
{
    if (fileName.contains(QLatin1Char('/')))
        return fileName;
    const QString besideProgram = programDir + QLatin1Char('/') + fileName;
    if (programDirWritable)
        return besideProgram;
    const QString userFile = userDir + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(userFile))
        return userFile;
    if (!forWrite)
        return QFileInfo::exists(besideProgram) ? besideProgram : userFile;
    QDir().mkpath(userDir);
    if (QFileInfo::exists(besideProgram) && QFile::copy(besideProgram, userFile)) {
        // The shipped copy may be read-only; the user's own copy must not be.
        QFile::setPermissions(userFile, QFile::permissions(userFile) | QFileDevice::WriteOwner);
    }
    return userFile;
}

} // namespace detail

} // namespace common
