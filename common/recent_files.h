#pragma once

// The list of recently used projects: section LASTFILES of settings.dat, keys "LastFile1" to
// "LastFile20", each a full project path, most recent first. Empty keys are skipped by every
// reader and disappear at the next rewrite.

#include <QString>
#include <QStringList>

#include <vector>

namespace common {

inline constexpr int kRecentFilesMax = 20;
inline constexpr char kRecentFilesSection[] = "LASTFILES";

struct RecentFile {
    int key = 0; // the number of its LastFile key
    QString path;
};

// The non-empty keys 1..20 in key order.
[[nodiscard]] std::vector<RecentFile> ReadRecentFiles(const QString& settingsFile);
// Erases the section and writes the paths densely from key 1 (at most 20).
bool WriteRecentFiles(const QString& settingsFile, const QStringList& paths);
// Writes the given keys empty.
bool ClearRecentKeys(const QString& settingsFile, const std::vector<int>& keys);
// The keys whose value is exactly path.
[[nodiscard]] std::vector<int> RecentKeysOf(const std::vector<RecentFile>& files,
                                            const QString& path);

// The list with path on top: the entry for the same file (the same path text, or a spelling
// that resolves to the same existing file) is taken out first, and the list is cut to 20.
[[nodiscard]] QStringList AddRecentPath(QStringList paths, const QString& path);

// The menu caption of a recent file: the path shortened in the middle to 50 characters.
[[nodiscard]] QString RecentFileCaption(const QString& path);
// The items of keys 10 and 20 begin a new menu column.
[[nodiscard]] bool RecentFileStartsColumn(int key);

} // namespace common
