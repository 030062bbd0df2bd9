/*
 * Converts between the text of the style mapping file and lists of rows that pair an engine style
 * with a MapInfo style. Reading goes from file text to stored lines, each carrying its section in
 * front, then RowsFromMapping puts the codes of a line into default styles and writes both back
 * out as style texts. Writing picks the same codes out of the style texts and joins them with the
 * separator. Only codes, the symbol font, the symbol kind and the picture name travel through the
 * file, so a size or colour set in a row comes back as the default.
 */
#include "stylesync/style_mapping.h"

#include "common/program_paths.h"
#include "common/text_file.h"
#include "common/text_routines.h"
#include "engine/style.h"
#include "styles/style_codec.h"
#include "stylesync/mapinfo_style.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace stylesync {

namespace {

const QString kSeparator = QStringLiteral("***");
// Stands in for a missing or empty font in a point entry, instead of the ROvovezovu font of the
// default style text.
const QString kMapSymbolsFont = QStringLiteral("Map Symbols");

// Values that are not integers take the section's defaults.
struct SectionDefaults {
    int engineCode;
    int mapInfoCode;
};
// Indexed by StyleKind, so the order must stay point, line, region.
constexpr SectionDefaults kDefaults[kStyleKindCount] = {{100001, 43}, {0, 1}, {0, 1}};

// Nothing for text that is not an integer and for one too large for int: 3000000000 has only
// digits but fails in toInt. Callers then fall back to a default.
std::optional<int> strictInt(const QString& text)
{
    if (!common::IsIntegerText(text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Changes style in place. A kind other than point or line is read as a region, as in writeQuon and
// DefaultQuonStyleString.
void readQuon(const QString& text, int kind, engine::Style& style)
{
    switch (kind) {
    case kPointKind:
        styles::StrToPointStyle(text, style);
        break;
    case kLineKind:
        styles::StrToLineStyle(text, style);
        break;
    default:
        styles::StrToRegionStyle(text, style);
        break;
    }
}

QString writeQuon(const engine::Style& style, int kind)
{
    switch (kind) {
    case kPointKind:
        return styles::PointStyleToStr(style);
    case kLineKind:
        return styles::LineStyleToStr(style);
    default:
        return styles::RegionStyleToStr(style);
    }
}

// The entry line must stay one line of three "***" pieces with one "=", whatever a name holds.
QString safeValue(QString value)
{
    // A line break inside a name would cut the entry in two when the file is read back.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n=]"));
    value.replace(breaks, QStringLiteral(" "));
    // One pass is not enough: "****" becomes "***" after the first replacement, which is a
    // separator again, and "**" after the second.
    while (value.contains(kSeparator))
        value.replace(kSeparator, QStringLiteral("**"));
    return value;
}

} // namespace

QString SectionLine(int kind)
{
    switch (kind) {
    case kPointKind:
        return QStringLiteral("[POINT]");
    case kLineKind:
        return QStringLiteral("[LINE]");
    default:
        return QStringLiteral("[REGION]");
    }
}

QString DefaultQuonStyleString(int kind)
{
    switch (kind) {
    case kPointKind:
        return QStringLiteral("0,150,100001,0,");
    case kLineKind:
        return QStringLiteral("0,1,0,");
    default:
        return QStringLiteral("0,1,0,0,16777215,1,-1,");
    }
}

// Both default texts are parsed and written back rather than copied, so a new row has the same
// spelling as rows from RowsFromMapping and the two compare equal when their styles do.
StyleRow NewStyleRow(int kind)
{
    engine::Style quon;
    readQuon(DefaultQuonStyleString(kind), kind, quon);
    const MapInfoStyle mapx = StringToMapXStyle(DefaultMapXStyleString(), MapInfoDefaultStyle());
    return {kind, writeQuon(quon, kind), MapXStyleToString(mapx)};
}

QStringList ReadStyleMapLines(const QString& fileText)
{
    // "\r\n" has to come first in the pattern, or a Windows line end would count as two breaks.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = fileText.split(lineBreak);
    // The break after the last line ends it; it starts no further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList stored;
    // Entries before the first section line get an empty section, so their stored line starts with
    // "***" and no kind claims them.
    QString section;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = line;
            continue;
        }
        stored << section + kSeparator + line;
    }
    return stored;
}

// An unreadable file and a file without entries give the same empty list; a caller cannot tell
// them apart.
QStringList ReadStyleMapFile(const QString& path)
{
    const auto text = common::ReadTextFile(path);
    if (!text)
        return {};
    return ReadStyleMapLines(*text);
}

QString StoredSection(const QString& storedLine)
{
    const qsizetype at = storedLine.indexOf(kSeparator);
    return at < 0 ? storedLine : storedLine.left(at);
}

// Example: "[POINT]***style_0=100001***43***Arial" gives "100001" for 1, "43" for 2 and "Arial"
// for 3. Piece 0 is the section and piece 1 still holds the "style_0=" key, which is why value 1
// is cut out separately.
QString StoredValue(const QString& storedLine, int n)
{
    if (n == 1) {
        const qsizetype eq = storedLine.indexOf(QLatin1Char('='));
        if (eq < 0)
            return QString();
        // The search starts after the "=" to pass over the separator that follows the section.
        const qsizetype end = storedLine.indexOf(kSeparator, eq + 1);
        return end < 0 ? storedLine.mid(eq + 1) : storedLine.mid(eq + 1, end - eq - 1);
    }
    if (n < 2)
        return QString();
    const QStringList pieces = storedLine.split(kSeparator);
    return n < pieces.size() ? pieces[n] : QString();
}

std::vector<StyleRow> RowsFromMapping(const QStringList& storedLines, int kind)
{
    // One base of each side serves every row; each row sets the same members anew.
    engine::Style quon;
    readQuon(DefaultQuonStyleString(kind), kind, quon);
    MapInfoStyle mapx = StringToMapXStyle(DefaultMapXStyleString(), MapInfoDefaultStyle());
    const MapInfoStyle mapxBase = mapx;
    const QString section = SectionLine(kind);
    // No range check here: kind must be one of the three StyleKind values.
    const SectionDefaults defaults = kDefaults[kind];

    std::vector<StyleRow> rows;
    for (const QString& line : storedLines) {
        // The comparison is exact, so case and trailing spaces in a section line count.
        if (StoredSection(line) != section)
            continue;
        const int engineCode = strictInt(StoredValue(line, 1)).value_or(defaults.engineCode);
        std::optional<int> mapInfoCode = strictInt(StoredValue(line, 2));
        switch (kind) {
        case kPointKind: {
            // SymbolCharacter is 16 bits wide. A value such as 40000 would change in the cast, so
            // it is dropped and the default 43 is used.
            if (mapInfoCode && (*mapInfoCode < std::numeric_limits<std::int16_t>::min() ||
                                *mapInfoCode > std::numeric_limits<std::int16_t>::max()))
                mapInfoCode.reset();
            quon.SymbolCode = engineCode;
            mapx.SymbolCharacter =
                static_cast<std::int16_t>(mapInfoCode.value_or(defaults.mapInfoCode));
            const QString font = StoredValue(line, 3);
            mapx.SymbolFont.Name = font.isEmpty() ? kMapSymbolsFont : font;
            // The symbol kind follows for bitmap and vector symbols only, a bitmap's picture
            // file after it.
            const auto symbolKind = strictInt(StoredValue(line, 4));
            // A missing, unreadable or unknown kind, such as 3, goes back to the base kind.
            // Without that reset the kind of the previous row would stay in the shared mapx.
            mapx.SymbolKind =
                symbolKind && *symbolKind >= 0 && *symbolKind <= static_cast<int>(kVectorSymbol)
                    ? static_cast<std::uint32_t>(*symbolKind)
                    : mapxBase.SymbolKind;
            // Reset from the base for the same reason: a picture name must not carry over to a
            // later font or vector symbol.
            mapx.BitmapName =
                mapx.SymbolKind == kBitmapSymbol ? StoredValue(line, 5) : mapxBase.BitmapName;
            break;
        }
        case kLineKind:
            // A negative pattern would turn into a huge unsigned number in the cast, -1 into
            // 4294967295, so the default 1 replaces it.
            if (mapInfoCode && *mapInfoCode < 0)
                mapInfoCode.reset();
            quon.LineStyle = engineCode;
            mapx.LinePattern =
                static_cast<std::uint32_t>(mapInfoCode.value_or(defaults.mapInfoCode));
            break;
        default:
            if (mapInfoCode && *mapInfoCode < 0)
                mapInfoCode.reset();
            quon.FillStyle = engineCode;
            mapx.FillPattern =
                static_cast<std::uint32_t>(mapInfoCode.value_or(defaults.mapInfoCode));
            break;
        }
        rows.push_back({kind, writeQuon(quon, kind), MapXStyleToString(mapx)});
    }
    return rows;
}

// Goes through the stored lines once per kind; lines under any other section end up in no list.
StyleLists ListsFromMapping(const QStringList& storedLines)
{
    StyleLists lists;
    for (int kind = 0; kind < kStyleKindCount; ++kind)
        lists[kind] = RowsFromMapping(storedLines, kind);
    return lists;
}

// The order of the pieces must match the numbers RowsFromMapping passes to StoredValue: code 1,
// MapInfo code 2, font 3, symbol kind 4, picture 5.
QString MappingEntryValues(const StyleRow& row)
{
    const QStringList quon = row.QuonStyle.split(QLatin1Char(','));
    // Fields count from 1, so field 3 of "0,150,100001,0," is "100001". A style text with too few
    // fields gives an empty value, which reads back as the section's default code.
    const auto quonField = [&](int n) { return n <= quon.size() ? quon[n - 1] : QString(); };
    switch (row.Kind) {
    case kPointKind: {
        QString values = safeValue(quonField(3)) + kSeparator +
                         safeValue(MapXStyleField(row.MapXStyle, 2)) + kSeparator +
                         safeValue(MapXStyleField(row.MapXStyle, 3));
        // A font symbol needs no kind: the file keeps the form every reader knows. A bitmap
        // symbol names its picture file after its kind.
        const QString symbolKind = MapXStyleField(row.MapXStyle, 1);
        if (!symbolKind.isEmpty() && symbolKind != QLatin1String("0"))
            values += kSeparator + safeValue(symbolKind);
        if (symbolKind == QString::number(kBitmapSymbol))
            values += kSeparator + safeValue(MapXStyleField(row.MapXStyle, 13));
        return values;
    }
    case kLineKind:
        return safeValue(quonField(3)) + kSeparator + safeValue(MapXStyleField(row.MapXStyle, 20));
    default:
        return safeValue(quonField(6)) + kSeparator + safeValue(MapXStyleField(row.MapXStyle, 24));
    }
}

QStringList StyleMapFileLines(const StyleLists& lists)
{
    QStringList lines;
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        lines << SectionLine(kind);
        // Numbering restarts in each section. The reader ignores the key, so the order of the
        // lines alone decides the order of the rows. The number is filled in before the values are
        // appended, which keeps a "%1" in a font name untouched.
        int i = 0;
        for (const StyleRow& row : lists[kind])
            lines << QStringLiteral("style_%1=").arg(i++) + MappingEntryValues(row);
    }
    return lines;
}

// The last line gets a CR LF too; ReadStyleMapLines drops the empty piece this leaves.
QString StyleMapFileText(const StyleLists& lists)
{
    QString text;
    for (const QString& line : StyleMapFileLines(lists))
        text += line + QStringLiteral("\r\n");
    return text;
}

bool WriteStyleMapFile(const QString& path, const StyleLists& lists)
{
    return common::WriteTextFile(path, StyleMapFileText(lists));
}

QString StyleMapFilePath(bool forWrite)
{
    return common::ResolveProgramFile(QString::fromLatin1(kStyleMapFileName), forWrite);
}

} // namespace stylesync
