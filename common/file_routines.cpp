/*
 * Takes file names apart as text, and lists, measures and deletes folders on disk. The name
 * helpers decode a stored path before they cut it, because separators and dots can be found only
 * in the decoded form. ListFilesRecursive builds on ListFiles, while DeleteFolderTree and
 * FolderSize call themselves for each real sub-folder and treat a symbolic link as a single entry.
 */
#include "common/file_routines.h"

#include "common/text_routines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace common {
namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString FileNamePart(const QString& path)
{
    qsizetype at = path.size();
    while (at > 0 && !IsSeparator(path[at - 1]))
        --at;
    return path.mid(at);
}

QString JoinPath(const QString& folder, const QString& name)
{
    // Trailing separators go first so that none is doubled: "C:\maps\" and "a.txt" give
    // "C:\maps/a.txt".
    return ExcludeTrailingBackslashes(folder) + QLatin1Char('/') + name;
}

void SortIgnoringCase(QStringList& list)
{
    // The stable sort leaves names that differ only in case in the order in which they were
    // listed.
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

void ProcessPendingEvents()
{
    // Without an application object there is no event processing to do, and the listing simply
    // goes on.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The first two entries of a Windows listing ("." and "..") are never part of the result.
constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

QString ExcludeTrailingBackslashes(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    // Cutting "///" down to nothing would turn the root folder into an empty path, which Qt takes
    // as the current folder.
    if (end == 0 && !path.isEmpty())
        return QStringLiteral("/");
    return path.left(end);
}

QString DecodeStoredPath(const QString& text)
{
    return text.startsWith(QLatin1Char('*')) ? HexToText(text.mid(1)) : text;
}

QString NameWithoutExt(const QString& name)
{
    const QString decoded = DecodeStoredPath(name);
    // The folder is not removed here, so "v1.2/readme" gives "v1". FileTitle passes in the bare
    // file name to avoid this.
    const qsizetype dot = decoded.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? decoded : decoded.left(dot);
}

QString FileTitle(const QString& path, bool keepCase)
{
    const QString title = NameWithoutExt(FileNamePart(DecodeStoredPath(path)));
    return keepCase ? title : title.toLower();
}

QString FileExtLower(const QString& path)
{
    const QString name = FileNamePart(DecodeStoredPath(path));
    // The search covers only the file name, so a dot in a folder name does not count. "Map.TAR.GZ"
    // gives ".gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString ReplaceBadFileNameChars(const QString& name)
{
    QString result = name;
    // Characters are replaced one for one, so the length stays the same: "a:b?" becomes "a_b_".
    for (QChar& c : result) {
        if (QStringLiteral("*/:?\\|").contains(c))
            c = QLatin1Char('_');
        else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            c = QLatin1Char('`');
    }
    return result;
}

QStringList ListFiles(const QString& folder, const QString& masks, bool withPath)
{
    QStringList files;
    const QDir dir(folder);
    // The test for an empty name is needed because QDir takes an empty path as the current folder,
    // which would then be listed.
    if (folder.isEmpty() || !dir.exists())
        return files;
    for (QString mask : SplitToArray(masks, QStringLiteral(";"))) {
        if (mask.isEmpty())
            continue;
        // "*.*" matches every file on Windows, names without a dot too.
        if (mask == QLatin1String("*.*"))
            mask = QStringLiteral("*");
        const QStringList names =
            dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names) {
            const QFileInfo info(dir.filePath(name));
            // On Unix QDir::System also brings in pipes, sockets and broken links. Only files and
            // links that lead to files pass this test.
            if (info.isFile())
                files.append(withPath ? JoinPath(folder, name) : name);
        }
    }
    SortIgnoringCase(files);
    return files;
}

QStringList ListSubfolders(const QString& folder, bool withPath)
{
    QStringList entries;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return entries;
    // QDir::Hidden is absent here, unlike in ListFiles, which is what keeps hidden entries out.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
        entries.append(withPath ? JoinPath(folder, name) : name);
    SortIgnoringCase(entries);
    return entries;
}

QStringList ListFilesRecursive(const QString& folder, const QString& masks, const QString& prefix,
                               bool withPath)
{
    QStringList result;
    for (const QString& name : ListFiles(folder, masks, false)) {
        result.append(withPath ? JoinPath(folder, name) : prefix + name);
        // Slots and timers can run at this point, so a caller must be ready for its own state to
        // change, or for another listing to start, before this one returns.
        ProcessPendingEvents();
    }
    const QDir dir(folder);
    // ListFiles makes the same test for itself, but the sub-folder search below needs it again for
    // an empty folder name.
    if (folder.isEmpty() || !dir.exists())
        return result;
    QStringList subfolders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    SortIgnoringCase(subfolders);
    for (const QString& name : subfolders) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink())
            continue; // a link may lead outside the tree or back into it
        // The prefix grows with each level: with an empty prefix at the start, b.txt in sub-folder
        // a is listed as "a/b.txt". With withPath the prefix is not used, as path already holds
        // the folders.
        result.append(ListFilesRecursive(path, masks, prefix + name + QLatin1Char('/'), withPath));
        ProcessPendingEvents();
    }
    return result;
}

bool DeleteFolderTree(const QString& folder)
{
    const QFileInfo root(folder);
    // The link test must come before isDir, which follows links. Otherwise the contents of the
    // link's target would be deleted.
    if (root.isSymLink())
        return QFile::remove(folder);
    // A path that is not a folder, such as an ordinary file, also gives true and is left where it
    // is.
    if (!root.isDir())
        return true;
    const QDir dir(folder);
    // Entries can only go when the folder itself is writable.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    for (const QFileInfo& entry : dir.entryInfoList(kEverything)) {
        const QString path = entry.filePath();
        if (entry.isDir() && !entry.isSymLink())
            DeleteFolderTree(path);
        else
            QFile::remove(path); // a link goes as itself; its target stays
    }
    // The results of the single deletions are not kept. They show up here, since rmdir removes
    // only an empty folder: one entry left at a lower level makes every folder above it fail as
    // well.
    return QDir().rmdir(folder);
}

qint64 FolderSize(const QString& folder, int maxFiles, int& fileCount)
{
    const QFileInfo root(folder);
    // fileCount runs on through the recursion and is never reset, so the caller must set it before
    // the first call. If it has already reached the limit, the result is 0.
    if (!root.isDir() || root.isSymLink() || (maxFiles > 0 && fileCount >= maxFiles))
        return 0;
    qint64 total = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(kEverything)) {
        if (entry.isSymLink()) {
            ++fileCount; // counted, but its target is not ours to measure
        } else if (entry.isDir()) {
            total += FolderSize(entry.filePath(), maxFiles, fileCount);
        } else {
            total += entry.size();
            ++fileCount;
        }
        // The test follows each entry, sub-folders included, so a limit reached deep in the tree
        // stops every level above. With maxFiles 3 and five files of 10 bytes, the result is 30
        // and fileCount is 3.
        if (maxFiles > 0 && fileCount >= maxFiles)
            break;
    }
    return total;
}

} // namespace common
