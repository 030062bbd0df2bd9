/*
 * Decides where a program file or folder is read from and where its changes go, choosing among the
 * program folder, the installed share folder and the user's folder. The public functions collect
 * these folders afresh on each call and hand them to the detail functions, which depend on nothing
 * but their arguments and the disk. A lookup for reading creates nothing. A lookup for writing
 * copies the shipped item to the write target if that is not there yet, then returns the target.
 */
#include "common/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace common {
namespace {

QString WithoutTrailingSlash(QString path)
{
    // The length test keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

detail::ProgramFolders Folders()
{
    return {ProgramDir(), IsProgramDirWritable(), InstalledShareDir(), UserConfigDir()};
}

// The shipped copies of a name, in the order they are looked for.
QStringList ShippedCopies(const detail::ProgramFolders& f, const QString& name)
{
    return {f.Program + QLatin1Char('/') + name, f.Share + QLatin1Char('/') + name};
}

QString WriteTarget(const detail::ProgramFolders& f, const QString& name)
{
    return (f.ProgramWritable ? f.Program : f.User) + QLatin1Char('/') + name;
}

// What a read finds, or the write target when nothing is there; nothing is created.
QString ReadPath(const detail::ProgramFolders& f, const QString& name, bool folder)
{
    // The kind has to match: a folder that bears a wanted file's name does not count, nor the
    // reverse.
    const auto present = [folder](const QString& path) {
        const QFileInfo info(path);
        return folder ? info.isDir() : info.exists() && !info.isDir();
    };
    // A user's copy hides the shipped one, but it is considered only while the program folder is
    // not writable; otherwise changes go into the program folder itself.
    if (!f.ProgramWritable) {
        const QString own = f.User + QLatin1Char('/') + name;
        if (present(own))
            return own;
    }
    for (const QString& shipped : ShippedCopies(f, name))
        if (present(shipped))
            return shipped;
    return WriteTarget(f, name);
}

// The user's copy must be writable even when the shipped one is not.
void MakeOwnerWritable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOwner);
}

// Stops at the first failure and leaves what it has copied so far; CopyFolderIn drops that with
// its temporary folder.
bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    MakeOwnerWritable(to);
    // Without Hidden, files whose names begin with a dot would be left out.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below the source is kept: copying /a/Maps to /b/Maps turns /a/Maps/x/y.txt into
        // /b/Maps/x/y.txt.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
            MakeOwnerWritable(target);
            continue;
        }
        if (!QFile::copy(source, target))
            return false;
        MakeOwnerWritable(target);
    }
    return true;
}

// A shipped folder copied in whole: aside first and then renamed, so that a copy cut short
// never hides the shipped folder.
void CopyFolderIn(const QString& shipped, const QString& target)
{
    // The temporary folder is made beside the target, so the rename stays within one file system
    // and does not have to copy data.
    const QFileInfo info(target);
    QTemporaryDir part(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                       QStringLiteral(".part-XXXXXX"));
    if (part.isValid() && CopyTree(shipped, part.path()) && QDir().rename(part.path(), target)) {
        // After the rename nothing is left at the temporary path to remove. On a failure the flag
        // stays on, and the destructor deletes the partial copy.
        part.setAutoRemove(false);
        // The aside folder was the user's alone; the copy opens as the shipped one does.
        QFile::setPermissions(target, QFileInfo(shipped).permissions() | QFileDevice::ReadOwner |
                                          QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// ResolveProgramFile, or ResolveProgramFolder when folder is true.
QString Resolve(const detail::ProgramFolders& f, const QString& name, bool folder, bool forWrite)
{
    // A name with a slash counts as a finished path and comes back unchanged, with no lookup or
    // copy, even for writing.
    if (name.contains(QLatin1Char('/')))
        return name;
    if (!forWrite)
        return ReadPath(f, name, folder);
    const QString target = WriteTarget(f, name);
    // An existing target is never replaced, so earlier changes survive.
    if (folder ? QFileInfo(target).isDir() : QFileInfo::exists(target))
        return target;
    // The user's folder may not exist on first use, and neither the file copy nor the temporary
    // folder creates its parent.
    QDir().mkpath(QFileInfo(target).absolutePath());
    for (const QString& shipped : ShippedCopies(f, name)) {
        const QFileInfo info(shipped);
        // When the program folder is writable, the first candidate is the missing target itself;
        // it is skipped and the share folder's copy is tried.
        if (shipped == target || !(folder ? info.isDir() : info.isFile()))
            continue;
        if (folder)
            CopyFolderIn(shipped, target);
        else if (QFile::copy(shipped, target))
            MakeOwnerWritable(target);
        // The first usable copy ends the search, whether or not copying it worked.
        break;
    }
    // Returned even when nothing was copied, so the caller may have to create the file or folder.
    return target;
}

} // namespace

// The environment variable comes first, then the application's folder, then the path of the
// running executable.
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

QString InstalledShareDir()
{
    // Purely textual: a program folder /opt/p/bin gives /opt/p/share/quonkvzru, whether or not
    // that exists.
    return QDir::cleanPath(ProgramDir() + QStringLiteral("/../share/quonkvzru"));
}

QString UserConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quonkvzru");
}

// Leaves out the user's folder, so it finds the shipped file even when a changed copy hides it
// from ordinary reads.
QString ShippedProgramFile(const QString& fileName)
{
    for (const QString& shipped : ShippedCopies(Folders(), fileName))
        if (QFileInfo(shipped).isFile())
            return shipped;
    return {};
}

// Names the folder without creating it.
QString CacheDir()
{
    if (IsProgramDirWritable())
        return ProgramDir() + QStringLiteral("/Cache");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quonkvzru/Cache");
}

QString ResolveProgramFile(const QString& fileName, bool forWrite)
{
    return detail::ResolveProgramFile(Folders(), fileName, forWrite);
}

QString ResolveProgramFolder(const QString& folderName, bool forWrite)
{
    return detail::ResolveProgramFolder(Folders(), folderName, forWrite);
}

QString ProgramFileToChange(const QString& readPath, bool copy)
{
    return detail::ProgramFileToChange(Folders(), readPath, false, copy);
}

QString ProgramFolderToChange(const QString& readPath, bool copy)
{
    return detail::ProgramFileToChange(Folders(), readPath, true, copy);
}

namespace detail {

QString ResolveProgramFile(const ProgramFolders& folders, const QString& fileName, bool forWrite)
{
    return Resolve(folders, fileName, false, forWrite);
}

QString ResolveProgramFolder(const ProgramFolders& folders, const QString& folderName,
                             bool forWrite)
{
    return Resolve(folders, folderName, true, forWrite);
}

QString ProgramFileToChange(const ProgramFolders& folders, const QString& readPath, bool folder,
                            bool copy)
{
    const QString name = QFileInfo(readPath).fileName();
    // Only a path that a lookup of its own name would also give is redirected; a file chosen
    // elsewhere is changed in place. With /opt/p not writable and /u as the user's folder,
    // /opt/p/a.ini leads to /u/a.ini, provided /u holds no such file yet.
    if (name.isEmpty() || QFileInfo(readPath) != QFileInfo(ReadPath(folders, name, folder)))
        return readPath;
    // Tells where the change would go without touching the disk.
    if (!copy)
        return WriteTarget(folders, name);
    return Resolve(folders, name, folder, true);
}

} // namespace detail

} // namespace common
