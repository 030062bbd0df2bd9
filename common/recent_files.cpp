/*
 * Keeps the list of recent projects in one ini section and prepares it for the menu. Reading tags
 * each path with its key number, so gaps in the numbering survive and ClearRecentKeys can blank
 * single keys, while AddRecentPath reorders a plain list in memory and WriteRecentFiles stores
 * such a list densely. No call leaves state behind: the functions that touch the disk are given
 * the settings file.
 */
#include "common/recent_files.h"

#include "common/ini_file.h"
#include "common/text_routines.h"

#include <QFileInfo>

namespace common {
namespace {

const QString kSection = QString::fromLatin1(kRecentFilesSection);

QString KeyName(int n)
{
    return QStringLiteral("LastFile") + QString::number(n);
}

bool SameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Both must exist: canonicalFilePath is empty for a missing file, so two different missing
    // paths would otherwise compare equal.
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

std::vector<RecentFile> ReadRecentFiles(const QString& settingsFile)
{
    std::vector<RecentFile> files;
    for (int n = 1; n <= kRecentFilesMax; ++n) {
        const QString path = IniReadString(settingsFile, kSection, KeyName(n));
        if (!path.isEmpty())
            files.push_back({n, path});
    }
    return files;
}

bool WriteRecentFiles(const QString& settingsFile, const QStringList& paths)
{
    // Erasing first drops leftover keys: going from 5 paths to 3 would otherwise leave LastFile4
    // and LastFile5 behind.
    if (!IniEraseSection(settingsFile, kSection))
        return false;
    QList<QPair<QString, QString>> keys;
    for (int i = 0; i < paths.size() && i < kRecentFilesMax; ++i)
        keys.append({KeyName(i + 1), paths[i]});
    return keys.isEmpty() || IniWriteStrings(settingsFile, kSection, keys);
}

bool ClearRecentKeys(const QString& settingsFile, const std::vector<int>& keys)
{
    QList<QPair<QString, QString>> values;
    for (int key : keys)
        values.append({KeyName(key), QString()});
    return values.isEmpty() || IniWriteStrings(settingsFile, kSection, values);
}

std::vector<int> RecentKeysOf(const std::vector<RecentFile>& files, const QString& path)
{
    std::vector<int> keys;
    for (const RecentFile& f : files)
        if (f.path == path)
            keys.push_back(f.key);
    return keys;
}

QStringList AddRecentPath(QStringList paths, const QString& path)
{
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (SameFile(paths[i], path)) {
            paths.removeAt(i);
            break;
        }
    paths.prepend(path);
    while (paths.size() > kRecentFilesMax)
        paths.removeLast();
    return paths;
}

QString RecentFileCaption(const QString& path)
{
    return ShortenMiddle(path, 50);
}

bool RecentFileStartsColumn(int key)
{
    return key == 10 || key == 20;
}

} // namespace common
