#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace stylesync {

// quontomapinfostyles.dat pairs engine style codes with MapInfo codes:
//
//   [POINT]
//   style_0=<symbol code>***<MapInfo character>***<MapInfo font>[***<symbol kind>[***<picture>]]
//   [LINE]
//   style_0=<line style>***<MapInfo pen pattern>
//   [REGION]
//   style_0=<fill pattern>***<MapInfo brush pattern>
//
// Written whole in cp1251 (UTF-8 when a font name does not fit) with CR LF. The symbol kind
// follows only for bitmap and vector symbols, and a bitmap symbol's picture file after it;
// readers that know only the first three values pass over them.

inline constexpr char kStyleMapFileName[] = "quontomapinfostyles.dat";

enum StyleKind : int { kPointKind = 0, kLineKind = 1, kRegionKind = 2 };
inline constexpr int kStyleKindCount = 3;

// "[POINT]", "[LINE]", "[REGION]".
[[nodiscard]] QString SectionLine(int kind);

// The engine style every row of a kind starts from.
[[nodiscard]] QString DefaultQuonStyleString(int kind);

// One row of a list: its kind, the engine style as StyleString and the MapInfo style as
// MapXStyleString.
struct StyleRow {
    int Kind = kPointKind;
    QString QuonStyle;
    QString MapXStyle;

    bool operator==(const StyleRow&) const = default;
};
using StyleLists = std::array<std::vector<StyleRow>, kStyleKindCount>;

// A new row of a kind: both default styles.
[[nodiscard]] StyleRow NewStyleRow(int kind);

// The stored lines of a file text: each line that is not a section line, behind the current
// section line and "***". Blank lines are passed over, so that a blank line typed into the
// file does not hide the entries after it.
[[nodiscard]] QStringList ReadStyleMapLines(const QString& fileText);
// The same from a file; empty when it cannot be read.
[[nodiscard]] QStringList ReadStyleMapFile(const QString& path);

// Parts of a stored line: the section, value 1 (between the first "=" and the next "***"),
// and value n >= 2 (the (n + 1)-th "***" piece); empty when missing.
[[nodiscard]] QString StoredSection(const QString& storedLine);
[[nodiscard]] QString StoredValue(const QString& storedLine, int n);

// The rows of one kind from the stored lines, in file order.
[[nodiscard]] std::vector<StyleRow> RowsFromMapping(const QStringList& storedLines, int kind);
[[nodiscard]] StyleLists ListsFromMapping(const QStringList& storedLines);

// The values of an entry line of a row ("100001***43***Map Symbols").
[[nodiscard]] QString MappingEntryValues(const StyleRow& row);
// The lines of the whole file, section lines included, without line ends.
[[nodiscard]] QStringList StyleMapFileLines(const StyleLists& lists);
[[nodiscard]] QString StyleMapFileText(const StyleLists& lists);
// Replaces the file by rename; false when it cannot be written (the old file stays).
[[nodiscard]] bool WriteStyleMapFile(const QString& path, const StyleLists& lists);

// Where the tool reads and writes the file: the program folder, or the user's folder when the
// program folder cannot be written.
[[nodiscard]] QString StyleMapFilePath(bool forWrite);

} // namespace stylesync
