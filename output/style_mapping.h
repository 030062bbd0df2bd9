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

// MapInfo's kinds of point symbol, as the mapping file names them after the font.
enum MapInfoSymbolKind : int {
    kMapInfoFontSymbol = 0,
    kMapInfoBitmapSymbol = 1,
    kMapInfoVectorSymbol = 2,
};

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
// fontName gets the symbol font of the entry (cleared first). Defaults 50 and 2; a fill
// without an entry takes MapInfoBrushPattern.
[[nodiscard]] int ToMapInfoStyle(const StyleMappingList& list, int kind, int engineCode,
                                 QString& fontName);
// The engine code for a MapInfo code. Defaults 1300 and 0; a brush pattern without an entry
// takes EngineFillStyle. A symbol in a font that is not one of the built-in symbol fonts is
// also found by its picture file (a custom MapInfo symbol passes the file as its font).
[[nodiscard]] int FromMapInfoStyle(const StyleMappingList& list, int kind, int number,
                                   const QString& fontName);

// The MapInfo brush of an engine fill style the mapping file does not pair: solid is brush 2,
// none 1, each built-in hatch the MapInfo hatch of the same look; a library fill its nearest
// hatch, or solid when the table has none (MapInfo has no brush 0). And the way back, 1 for a
// pattern the engine has no likeness of.
[[nodiscard]] int MapInfoBrushPattern(int fillStyle);
[[nodiscard]] int EngineFillStyle(int brushPattern);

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
    // What the mapping file says the MapInfo symbol is, and a bitmap symbol's picture file.
    int kind = kMapInfoFontSymbol;
    QString bitmap;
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
