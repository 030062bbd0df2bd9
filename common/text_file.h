#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace common {

// Code page 1251. Every byte decodes to one character (0x98, unassigned, to U+0098), so a
// cp1251 file always round-trips byte for byte.
[[nodiscard]] bool FitsCp1251(const QString& text);
// Characters outside the code page become '?'; check FitsCp1251 first where that matters.
[[nodiscard]] QByteArray ToCp1251(const QString& text);
[[nodiscard]] QString FromCp1251(const QByteArray& bytes);

// The text files of the program (settings, project data, libraries) are cp1251 or UTF-8:
// valid UTF-8 holding a non-ASCII byte (or starting with a BOM) is UTF-8, anything else cp1251.
[[nodiscard]] QString DecodeText(const QByteArray& bytes);
// cp1251 when every character fits, otherwise UTF-8, so that no character is ever lost.
[[nodiscard]] QByteArray EncodeText(const QString& text);

// The whole file decoded; nullopt when it does not exist or cannot be read.
[[nodiscard]] std::optional<QString> ReadTextFile(const QString& path);
// Writes EncodeText(text) beside the target and renames it over the target, so a failure
// leaves the old file as it was. Line breaks are written as they are in text.
[[nodiscard]] bool WriteTextFile(const QString& path, const QString& text);
// The same for raw bytes.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace common
