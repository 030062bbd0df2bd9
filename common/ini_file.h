#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace common {

// INI files with the semantics of the Windows profile functions: section and key names match
// without regard to case, the first section and key of a name win, values are trimmed of blanks
// and lose one pair of surrounding quotes on read. A bare file name is a file of the program
// folder (ResolveProgramFile). Every call opens, acts and closes; writes replace the file by
// rename, so a failed write leaves it as it was. Files are read as cp1251 or UTF-8 and written
// as cp1251 with CR LF, or as UTF-8 when a character does not fit cp1251.

// Longest value a read returns.
inline constexpr int kIniReadLimit = 2047;

// The value, cut to kIniReadLimit characters; the default when the file, the section or the
// key is missing. Never fails and never creates the file.
[[nodiscard]] QString IniReadString(const QString& fileName, const QString& section,
                                    const QString& key, const QString& defaultValue = QString());

// Creates the file when missing, then creates or replaces the key. False when the file cannot
// be read or written, and for names or values the format cannot hold (a line break in any of
// them, "=" in a key, "]" in a section name, an empty key).
bool IniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value);

// IniWriteString for several keys of one section in one write of the file: each key is created
// or replaced in the order given. False, and the file unchanged, when any name or value is one
// IniWriteString refuses or the file cannot be read or written.
bool IniWriteStrings(const QString& fileName, const QString& section,
                     const QList<QPair<QString, QString>>& keysAndValues);

// Creates the file when missing, then removes the section with all its keys.
bool IniEraseSection(const QString& fileName, const QString& section);

// True when the file holds the section with at least one key.
[[nodiscard]] bool IniSectionExists(const QString& fileName, const QString& section);

// Section names in file order (empty when the file is missing).
[[nodiscard]] QStringList IniSectionNames(const QString& fileName);

} // namespace common
