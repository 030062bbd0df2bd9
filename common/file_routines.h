#pragma once

#include <QString>
#include <QStringList>

namespace common {

// File-name helpers take "/" and "\" both as folder separators, since stored paths may come
// from either system. Listings build paths with "/".

// Without trailing "\" or "/" characters; a path of separators only keeps one "/".
[[nodiscard]] QString ExcludeTrailingBackslashes(const QString& path);
// A text beginning with "*" is the hexadecimal form of a name (HexToText of the rest).
[[nodiscard]] QString DecodeStoredPath(const QString& text);
// DecodeStoredPath, then the text before the last "." of the whole text.
[[nodiscard]] QString NameWithoutExt(const QString& name);
// The file name without folder and last extension; lower-cased unless keepCase.
[[nodiscard]] QString FileTitle(const QString& path, bool keepCase = false);
// The extension with its dot, lower-cased; empty when the file name has no ".".
[[nodiscard]] QString FileExtLower(const QString& path);
// Each of * / : ? \ | becomes "_", each double quote and apostrophe a back-quote.
[[nodiscard]] QString ReplaceBadFileNameChars(const QString& name);

// The files (not folders) of the folder that match each of the ";"-separated masks (ignoring
// case; a file matching two masks is listed twice), sorted ignoring case, with the folder in
// front when withPath. Empty when the folder does not exist.
[[nodiscard]] QStringList ListFiles(const QString& folder, const QString& masks, bool withPath);
// The entries of the folder that are not hidden (folders, and ordinary files too), sorted
// ignoring case, with the folder in front when withPath.
[[nodiscard]] QStringList ListSubfolders(const QString& folder, bool withPath);
// ListFiles of the folder, then of every sub-folder, each name with the path relative to the
// folder after prefix (or the folder itself in front when withPath). Symbolic links to folders
// are not followed. Pending events are processed as it goes, so the window stays responsive.
[[nodiscard]] QStringList ListFilesRecursive(const QString& folder, const QString& masks,
                                             const QString& prefix, bool withPath = false);
// Deletes the folder with everything in it, read-only entries included. A symbolic link is
// removed as a file and never followed. True when the folder does not exist or was removed.
bool DeleteFolderTree(const QString& folder);
// Total size in bytes of the files of the folder tree; fileCount counts the files seen and,
// when maxFiles > 0, the walk stops once it reaches maxFiles. Links are not followed.
[[nodiscard]] qint64 FolderSize(const QString& folder, int maxFiles, int& fileCount);

} // namespace common
