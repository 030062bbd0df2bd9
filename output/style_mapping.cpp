/*
 * Translates style codes in both directions between the engine and MapInfo. The mapping file is
 * flattened into strings that carry their section in front, and lookups parse those strings again
 * on each call, so the list is the one piece of state callers pass around. Symbols are tried
 * against the built-in font ranges before the list, both in SymbolToMapInfo and on the way back in
 * FromMapInfoStyle. Codes without an entry fall to fixed defaults, or for brushes to a small table
 * searched in either direction. Colours and line widths are converted without the list.
 */
#include "output/style_mapping.h"

#include "common/number_text.h"
#include "common/program_paths.h"
#include "common/text_file.h"
#include "common/text_routines.h"

#include <QFile>

#include <optional>

namespace output {

namespace {

constexpr char kSeparator[] = "***";
constexpr char kMapSymbols[] = "Map Symbols";

// The brackets belong to the names because the loader stores the section line whole, and EntryOf
// compares the two texts exactly.
QString SectionOf(int kind)
{
    switch (kind) {
    case kMapInfoSymbol:
        return QStringLiteral("[POINT]");
    case kMapInfoPen:
        return QStringLiteral("[LINE]");
    case kMapInfoBrush:
        return QStringLiteral("[REGION]");
    default:
        return {};
    }
}

// The parsed right-hand side of a line: "[POINT]***a=7***40***F***1***p.bmp" gives engine 7,
// mapinfo 40, font F, kind 1 and bitmap p.bmp.
struct Entry {
    int engine = 0;
    int mapinfo = 0;
    QString font;
    // Points only, and only when the file names them: the symbol kind and a bitmap's file.
    int kind = kMapInfoFontSymbol;
    QString bitmap;
};

// The entry's codes when it belongs to the section and both codes are integers.
std::optional<Entry> EntryOf(const QString& line, const QString& section)
{
    const QString sep = QString::fromLatin1(kSeparator);
    // Lines of other sections leave here, before their numbers are parsed; the same code may stand
    // in several sections with different meanings.
    if (common::TokenAt(line, sep, QString(), 1) != section)
        return std::nullopt;
    const QString value = common::TokenAt(line, QStringLiteral("="), QString(), 2);
    const std::optional<int> engine =
        common::TryStrToInt(common::TokenAt(value, sep, QString(), 1));
    const std::optional<int> mapinfo =
        common::TryStrToInt(common::TokenAt(value, sep, QString(), 2));
    // A line with a missing or non-numeric code counts as absent, so it cannot pass for a pairing
    // with code 0.
    if (!engine || !mapinfo)
        return std::nullopt;
    Entry e;
    e.engine = *engine;
    e.mapinfo = *mapinfo;
    e.font = common::TokenAt(value, sep, QString(), 3);
    const std::optional<int> kind = common::TryStrToInt(common::TokenAt(value, sep, QString(), 4));
    // A kind that is missing or outside 0 to 2 leaves the default, a font symbol.
    if (kind && *kind >= kMapInfoFontSymbol && *kind <= kMapInfoVectorSymbol)
        e.kind = *kind;
    e.bitmap = common::TokenAt(value, sep, QString(), 5);
    return e;
}

// The first entry of the kind's section for the engine code.
std::optional<Entry> EntryFor(const StyleMappingList& list, int kind, int engineCode)
{
    const QString section = SectionOf(kind);
    // The first match wins, so when an engine code is listed twice in a section the earlier line
    // holds.
    for (const QString& line : list)
        if (std::optional<Entry> e = EntryOf(line, section); e && e->engine == engineCode)
            return e;
    return std::nullopt;
}

} // namespace

StyleMappingList LoadStyleMappingFile(const QString& path)
{
    StyleMappingList list;
    QFile file(path);
    // An unreadable file is no error to the caller: lookups in an empty list end at their
    // defaults.
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QString text = common::DecodeText(file.readAll());
    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // The carriage return goes before the test for an empty line, so a blank line ends the
        // reading with either kind of line ending.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Reading stops at the first empty line.
        if (line.isEmpty())
            break;
        if (line.startsWith(QLatin1Char('['))) {
            section = line;
            continue;
        }
        // After a line "[LINE]", the line "a=3***9" is stored as "[LINE]***a=3***9".
        list << section + QString::fromLatin1(kSeparator) + line;
    }
    return list;
}

StyleMappingList LoadStyleMapping()
{
    return LoadStyleMappingFile(
        common::ResolveProgramFile(QString::fromLatin1(kStyleMappingFile), false));
}

int ToMapInfoStyle(const StyleMappingList& list, int kind, int engineCode, QString& fontName)
{
    // The default is settled first and stays when the list has no entry; a kind that is neither
    // symbol nor pen is treated as a brush.
    int result = kind == kMapInfoSymbol ? 50
                 : kind == kMapInfoPen  ? 2
                                        : MapInfoBrushPattern(engineCode);
    // Other kinds leave fontName untouched, so pen and brush callers may pass a dummy string.
    if (kind == kMapInfoSymbol)
        fontName.clear();
    if (const std::optional<Entry> e = EntryFor(list, kind, engineCode)) {
        result = e->mapinfo;
        if (kind == kMapInfoSymbol)
            fontName = e->font;
        // Solid and invisible lines keep their MapInfo patterns whatever the file pairs.
        if (kind == kMapInfoPen && engineCode == 0)
            result = 2;
        if (kind == kMapInfoPen && engineCode == 5)
            result = 1;
    }
    return result;
}

int FromMapInfoStyle(const StyleMappingList& list, int kind, int number, const QString& fontName)
{
    const int fallback = kind == kMapInfoSymbol ? 1300
                         : kind == kMapInfoPen  ? 0
                                                : EngineFillStyle(number);
    if (kind == kMapInfoSymbol) {
        // These symbols are settled without the list: number 35 becomes 100018, and a number
        // outside 32 to 67 becomes 1300.
        if (fontName.isEmpty() || fontName == QLatin1String(kMapSymbols))
            return number >= 32 && number <= 67 ? number + 99983 : 1300;
        bool topographic = false;
        for (const SymbolFontRange& r : SymbolFontRanges()) {
            if (fontName != QLatin1String(r.font) || fontName == QLatin1String(kMapSymbols))
                continue;
            topographic = true;
            // A miss moves on to the next row because a font may have two: "UZ10000" number 161
            // gives 60129, outside the first row but inside the second.
            const int code = number + r.offset;
            if (code >= r.firstCode && code <= r.lastCode)
                return code;
        }
        // A built-in font whose number fits no row ends here and is not looked up in the list:
        // "UZ10000" number 127 gives 60095, which lies between its two rows.
        if (topographic)
            return 1300;
    }
    const QString section = SectionOf(kind);
    for (const QString& line : list) {
        const std::optional<Entry> e = EntryOf(line, section);
        // The font has to match for pens and brushes too, not just for symbols.
        if (e && e->mapinfo == number && e->font == fontName)
            return e->engine;
        // A bitmap symbol is found by its file alone, whatever the number. Both tests run on one
        // line before the next is read, so an earlier bitmap match beats a later match by number.
        if (e && kind == kMapInfoSymbol && e->kind == kMapInfoBitmapSymbol &&
            !e->bitmap.isEmpty() && e->bitmap.compare(fontName, Qt::CaseInsensitive) == 0)
            return e->engine;
    }
    return fallback;
}

namespace {

// Engine fill style and MapInfo brush pattern of the same look.
struct BrushPair {
    int fillStyle;
    int pattern;
};
// No value repeats within either column, which lets the same table be searched from both sides.
constexpr BrushPair kBrushPairs[] = {
    {0, 2}, // solid
    {1, 1}, // none
    {2, 3}, // horizontal lines
    {3, 4}, // vertical lines
    {4, 5}, // diagonal lines from top left to bottom right
    {5, 6}, // diagonal lines from bottom left to top right
    {6, 7}, // cross hatch
    {7, 8}, // diagonal cross hatch
};
// Library fills that have a MapInfo likeness: the two-material wall hatch rises to the right.
constexpr BrushPair kLibraryBrushes[] = {{953022, 6}};
// The two constants belong to different numberings: this one is a MapInfo pattern, kNoFill an
// engine fill style.
constexpr int kSolidBrush = 2;
constexpr int kNoFill = 1;

} // namespace

int MapInfoBrushPattern(int fillStyle)
{
    for (const BrushPair& p : kBrushPairs)
        if (p.fillStyle == fillStyle)
            return p.pattern;
    for (const BrushPair& p : kLibraryBrushes)
        if (p.fillStyle == fillStyle)
            return p.pattern;
    return kSolidBrush;
}

int EngineFillStyle(int brushPattern)
{
    // Library fills are not searched, so one comes back as a built-in hatch: 953022 goes out as
    // pattern 6 and returns as fill style 5.
    for (const BrushPair& p : kBrushPairs)
        if (p.pattern == brushPattern)
            return p.fillStyle;
    return kNoFill;
}

const std::vector<SymbolFontRange>& SymbolFontRanges()
{
    // The code ranges do not overlap, so an engine code belongs to one row at most.
    static const std::vector<SymbolFontRange> ranges = {
        {"Map Symbols", 100015, 100050, 99983, 0},
        {"UZ10000", 60001, 60094, 59968, 0},
        {"UZ10000", 60129, 60222, 59968, 0},
        {"UZ10000les", 60224, 60268, 60159, 100},
        {"UZdorogi", 60271, 60284, 60238, 0},
        {"ROvovezovu", 60287, 60297, 60254, 150},
        {"UZgidrografia", 60301, 60353, 60268, 100},
        {"UZgrunt_bolota", 60356, 60369, 60323, 0},
        {"UZprom_obiekt", 60372, 60442, 60339, 0},
        {"UZrastenie", 60445, 60480, 60412, 150},
        {"UZrelief", 60482, 60491, 60449, 150},
        {"UZstroenie_zdanie", 60494, 60522, 60461, 0},
    };
    return ranges;
}

MapInfoSymbol SymbolToMapInfo(const StyleMappingList& list, int engineCode)
{
    // The built-in ranges come before the list, so a file entry cannot redirect their codes. Code
    // 60301 gives "UZgidrografia" number 33, and kind stays a font symbol.
    for (const SymbolFontRange& r : SymbolFontRanges())
        if (engineCode >= r.firstCode && engineCode <= r.lastCode) {
            MapInfoSymbol s;
            s.font = QString::fromLatin1(r.font);
            s.number = engineCode - r.offset;
            return s;
        }
    MapInfoSymbol s;
    s.number = ToMapInfoStyle(list, kMapInfoSymbol, engineCode, s.font);
    if (s.font.isEmpty())
        s.font = QString::fromLatin1(kMapSymbols);
    // The entry is fetched again because ToMapInfoStyle hands back just the number and font.
    // Without an entry the result is number 50 in "Map Symbols".
    if (const std::optional<Entry> e = EntryFor(list, kMapInfoSymbol, engineCode)) {
        s.kind = e->kind;
        s.bitmap = e->bitmap;
    }
    return s;
}

int SymbolImportSizeAddition(const QString& font)
{
    // The first row of the font decides; both rows of "UZ10000" hold the same addition.
    for (const SymbolFontRange& r : SymbolFontRanges())
        if (font == QLatin1String(r.font))
            return r.importSizeAddition;
    return 0;
}

// For colours from 0 to 0xFFFFFF the exchange is its own inverse, so it serves both directions:
// 255 becomes 16711680, and that becomes 255 again.
int SwapRedBlue(int color)
{
    // Truncating division and remainder, as the rule is written.
    return color / 65536 + ((color % 65536) / 256) * 256 + (color % 256) * 65536;
}

int LineWidthToPenWidth(int lineWidth)
{
    // Widths 0 to 2 give pen 1 and width 10 gives pen 4. The division truncates toward zero, so
    // the sum is 0 for widths -5 to -3.
    const int pen = lineWidth / 3 + 1;
    return pen == 0 ? 1 : pen;
}

int PenWidthToLineWidth(int penWidth)
{
    struct Step {
        int upTo;
        int width;
    };
    // The first step that reaches the pen width wins, so upTo must stay ascending. The widths do
    // not: pen 7 gives 25, pen 8 gives 1 and pen 15 gives 3. It does not invert
    // LineWidthToPenWidth either: width 10 goes out as pen 4 and returns as 13.
    static constexpr Step kSteps[] = {{1, 1},   {2, 5},   {3, 10},  {4, 13},  {5, 16},
                                      {6, 20},  {7, 25},  {10, 1},  {20, 3},  {25, 5},
                                      {30, 10}, {35, 13}, {40, 16}, {50, 20}, {60, 25},
                                      {70, 30}, {80, 35}, {90, 40}, {100, 55}};
    if (penWidth < 1 || penWidth > 100)
        return 55;
    for (const Step& s : kSteps)
        if (penWidth <= s.upTo)
            return s.width;
    return 55;
}

} // namespace output
