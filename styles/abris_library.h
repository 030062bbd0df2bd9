#pragma once

#include "engine/geometry.h"
#include "engine/style.h"

#include <QString>

#include <optional>
#include <vector>

namespace styles {

// The abris style library libabris.dat: section STYLE, keys item_0, item_1 … without gaps,
// each value name***kind***style***favourite (kind "0" symbol, "1" line, "2" region; the
// style a StyleString of that kind; favourite "1" or empty).
inline constexpr char kAbrisLibraryFile[] = "libabris.dat";

struct AbrisEntry {
    QString Name;
    QString Kind;
    QString Style;
    QString Favourite;

    bool operator==(const AbrisEntry&) const = default;
};

// The entries up to the first missing or empty key; a missing file gives none.
[[nodiscard]] std::vector<AbrisEntry> ReadAbrisLibrary(const QString& fileName);
// Rewrites section STYLE with the entries in order; false when the file cannot be written.
bool WriteAbrisLibrary(const QString& fileName, const std::vector<AbrisEntry>& entries);
[[nodiscard]] QString AbrisValue(const AbrisEntry& entry);

// Alphabetical by name; entries of equal names keep their order.
void SortAbrisEntries(std::vector<AbrisEntry>& entries);

// The first entry from `from` on whose name contains the needle, ignoring case; -1 when none.
[[nodiscard]] int FindAbrisEntry(const std::vector<AbrisEntry>& entries, const QString& needle,
                                 int from);
// The search text as it is looked for: trimmed and lower-cased.
[[nodiscard]] QString AbrisNeedle(const QString& text);

// Why the entry dialog refuses to close ("Тип стиля не указан." …), empty when it may.
[[nodiscard]] QString AbrisEntryProblem(const QString& name, int kindIndex);

// The entry's style made into an engine style of its kind ("0", "1", "2"), over base.
[[nodiscard]] engine::Style AbrisEntryStyle(const AbrisEntry& entry, const engine::Style& base);
// The kind and style an entry takes from a geometry (points, lines, regions); nothing for
// other types or a geometry without a style.
[[nodiscard]] std::optional<std::pair<QString, QString>>
AbrisStyleOfGeometry(const engine::Geometry& geometry);

} // namespace styles
