#pragma once

// The translation of styles between the engine and MapInfo, shared by the TAB export and
// import: the mapping file quontomapinfostyles.dat that the style synchronisation tool writes,
// the built-in topographic symbol fonts, colours and line widths. Pure functions over their
// arguments and the loaded list.

#include <QString>
#include <QStringList>

#include <vector>

namespace output {

// The file in the program folder, written by the style synchronisation tool.
inline constexpr char kStyleMappingFile[] = "quontomapinfostyles.dat";

// One entry per line of the file below its section line: section + "***" + the line.
using StyleMappingList = QStringList;

// Style kinds of the lookups.
enum MapInfoStyleKind : int {
    kMapInfoSymbol = 0, // "[POINT]"
    kMapInfoPen = 1,    // "[LINE]"
    kMapInfoBrush = 2,  // "[REGION]"
};

// The mapping file of the program folder; an empty list when it is missing or unreadable.
[[nodiscard]] StyleMappingList LoadStyleMapping();
// The same from a given file: lines up to the end or the first empty line.
[[nodiscard]] StyleMappingList LoadStyleMappingFile(const QString& path);

// The MapInfo code for an engine code (symbol number, pen pattern, brush pattern); for kind 0
// fontName gets the symbol font of the entry (cleared first). Defaults 50, 2 and 0.
[[nodiscard]] int ToMapInfoStyle(const StyleMappingList& list, int kind, int engineCode,
                                 QString& fontName);
// The engine code for a MapInfo code. Defaults 1300, 0 and 1.
[[nodiscard]] int FromMapInfoStyle(const StyleMappingList& list, int kind, int number,
                                   const QString& fontName);

// A topographic symbol font: engine code = MapInfo number + offset.
struct SymbolFontRange {
    const char* font;
    int firstCode;
    int lastCode;
    int offset;
    int importSizeAddition;
};
// In table order; "UZ10000" has two rows.
[[nodiscard]] const std::vector<SymbolFontRange>& SymbolFontRanges();

// The font and number of an engine symbol code: the first range that holds it, else the
// mapping file's entry, "Map Symbols" when that gives no font.
struct MapInfoSymbol {
    QString font;
    int number = 0;
};
[[nodiscard]] MapInfoSymbol SymbolToMapInfo(const StyleMappingList& list, int engineCode);
// What the point import adds to the symbol size for a font (0 outside the table).
[[nodiscard]] int SymbolImportSizeAddition(const QString& font);

// Exchanges the first and third bytes of a colour (0x00BBGGRR and MapInfo's 0x00RRGGBB).
[[nodiscard]] int SwapRedBlue(int color);
// Engine line width (tenths of a millimetre) to MapInfo pen width, and back.
[[nodiscard]] int LineWidthToPenWidth(int lineWidth);
[[nodiscard]] int PenWidthToLineWidth(int penWidth);

} // namespace output
