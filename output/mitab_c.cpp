/*
 * Writes and reads MapInfo tables through GDAL's OGR driver, behind C-style functions on table and
 * feature handles. To write, a caller creates a table, adds fields, then creates, fills, writes
 * and destroys each feature, and closes the table; ToOgr turns a feature into an OGR geometry and
 * a style string. To read, it opens a table, steps through the ids and reads each feature, whose
 * style string is parsed back into pen, brush, symbol and label values. Failures go into one
 * shared record that keeps the first until the next create or open. Closing also patches the text
 * boxes into the finished .map file.
 */
#include "output/mitab_c.h"

#include "common/text_file.h"
#include "engine/geometry.h"
#include "engine/ogr_bridge.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace output {

namespace {

// One record for all handles; number 0 means that no failure has been noted.
struct LastError {
    int number = 0;
    QString message;
} gLastError;

// Because create and open clear the record, a failure in the middle of writing can still be asked
// for after the table is closed.
void SetError(int number, const QString& message)
{
    if (gLastError.number != 0)
        return; // the first failure tells what went wrong
    gLastError.number = number;
    gLastError.message = message;
}

// The failures GDAL reported during the call under way.
thread_local engine::ogr::GdalErrors* gCallErrors = nullptr;

// Takes the failures GDAL reported during a call: the driver's reasons, not only GDAL's last
// line.
void TakeGdalError()
{
    if (gCallErrors && gCallErrors->Failed()) {
        // A failure that carries number 0 is stored as 1, since 0 would read as no error.
        SetError(gCallErrors->Number() ? gCallErrors->Number() : 1, gCallErrors->Reason());
        // Cleared so that a second call within the same QuietGdal scope, such as the one in its
        // destructor, does not take the same failure again.
        gCallErrors->Clear();
    }
    CPLErrorReset();
}

// GDAL's messages go to our error, not to the console.
class QuietGdal {
public:
    // Remembers the collector that was active before, so guards can be nested and each one
    // restores its predecessor.
    QuietGdal() : outer_(gCallErrors)
    {
        gCallErrors = &errors_;
        CPLErrorReset();
    }
    ~QuietGdal()
    {
        // Must run while gCallErrors still points at errors_; after the next line the failures of
        // this scope would be out of reach.
        TakeGdalError();
        gCallErrors = outer_;
    }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;

private:
    engine::ogr::GdalErrors errors_;
    engine::ogr::GdalErrors* outer_;
};

// Features are allocated inside the GDAL library, so they are released through it and not with a
// plain delete.
struct FeatureDeleter {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;

// One tool of a style string with its parameters as written ("w" -> "3px").
struct StyleTool {
    // Held in upper case, which is how FindTool's callers spell the names.
    QString name;
    QHash<QString, QString> params;
};

// Parses "PEN(w:1px,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\");BRUSH(...)": tools at ";",
// parameters at "," outside quotes, quoted values with \" and \\ escapes.
std::vector<StyleTool> ParseStyleString(const QString& style)
{
    std::vector<StyleTool> tools;
    qsizetype i = 0;
    const qsizetype n = style.size();
    while (i < n) {
        while (i < n && (style[i] == QLatin1Char(';') || style[i].isSpace()))
            ++i;
        const qsizetype open = style.indexOf(QLatin1Char('('), i);
        // No further "(" means no further tool; whatever text is left is ignored.
        if (open < 0)
            break;
        StyleTool tool;
        tool.name = style.mid(i, open - i).trimmed().toUpper();
        i = open + 1;
        QString key, value;
        bool inKey = true, quoted = false;
        auto finish = [&] {
            // A parameter without a key is dropped, and a repeated key keeps its last value.
            if (!key.trimmed().isEmpty())
                tool.params.insert(key.trimmed(), value);
            key.clear();
            value.clear();
            inKey = true;
        };
        for (; i < n; ++i) {
            const QChar c = style[i];
            if (quoted) {
                if (c == QLatin1Char('\\') && i + 1 < n) {
                    // The character after a backslash is taken as it is, so an escaped quote does
                    // not end the value and an escaped backslash gives a single one. This undoes
                    // what Quoted does.
                    value += style[++i];
                } else if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    value += c;
                }
                continue;
            }
            if (c == QLatin1Char(')')) {
                // Steps past the bracket so that the search for the next tool starts behind it. A
                // bracket inside quotes does not get here.
                ++i;
                break;
            }
            if (c == QLatin1Char(',')) {
                finish();
            } else if (inKey && c == QLatin1Char(':')) {
                // Only the first colon separates key and value; later ones go into the value.
                inKey = false;
            } else if (!inKey && c == QLatin1Char('"')) {
                quoted = true;
            } else if (inKey) {
                key += c;
            } else {
                value += c;
            }
        }
        // The last parameter has no comma after it, so it is stored here; this also covers a
        // string that ends without ")".
        finish();
        tools.push_back(std::move(tool));
    }
    return tools;
}

// Gives the first tool of that name, or null. The pointer refers into tools, so the vector must
// outlive it and stay unchanged.
const StyleTool* FindTool(const std::vector<StyleTool>& tools, const char* name)
{
    for (const StyleTool& t : tools)
        if (t.name == QLatin1String(name))
            return &t;
    return nullptr;
}

int ColorParam(const StyleTool* tool, const char* key, int fallback)
{
    if (!tool)
        return fallback;
    const QString v = tool->params.value(QString::fromLatin1(key));
    // Expects "#" and at least six hex digits: "#FF0000" gives 0xFF0000. Anything after the sixth
    // digit is ignored, and a missing or unreadable value gives the fallback.
    if (!v.startsWith(QLatin1Char('#')) || v.size() < 7)
        return fallback;
    bool ok = false;
    const int rgb = v.mid(1, 6).toInt(&ok, 16);
    return ok ? rgb : fallback;
}

// The number after prefix in an id list ("mapinfo-pen-2,ogr-pen-0").
int IdNumber(const StyleTool* tool, const QString& prefix, int fallback)
{
    if (!tool)
        return fallback;
    for (const QString& id : tool->params.value(QStringLiteral("id")).split(QLatin1Char(','))) {
        const QString t = id.trimmed();
        // With the prefix "mapinfo-pen-" the list "mapinfo-pen-2,ogr-pen-0" gives 2. An id whose
        // remainder is not a whole number is passed over, and the search goes on.
        if (t.startsWith(prefix)) {
            bool ok = false;
            const int v = t.mid(prefix.size()).toInt(&ok);
            if (ok)
                return v;
        }
    }
    return fallback;
}

// A size parameter with its unit ("12pt", "2.5g", "3px"), as a number and a unit text.
std::pair<double, QString> SizeParam(const StyleTool* tool, const char* key)
{
    if (!tool)
        return {0.0, {}};
    // Static, so the pattern is compiled once. "2.5g" gives 2.5 and "g"; a missing parameter is an
    // empty string, does not match, and gives 0 with no unit.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+0-9.eE]+)\\s*([a-z]*)\\s*$"));
    const QRegularExpressionMatch m = re.match(tool->params.value(QString::fromLatin1(key)));
    if (!m.hasMatch())
        return {0.0, {}};
    return {m.captured(1).toDouble(), m.captured(2)};
}

// Keeps the low 24 bits and pads to six digits, the form ColorParam reads back: 255 becomes
// "#0000ff".
QByteArray Hex(int rgb)
{
    return "#" + QByteArray::number(rgb & 0xFFFFFF, 16).rightJustified(6, '0');
}

QByteArray Quoted(const QString& text)
{
    QString t = text;
    // Backslashes are doubled first; in the other order, those added in front of the quotes would
    // be doubled as well.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'),
                                                                  QStringLiteral("\\\""));
    return "\"" + t.toUtf8() + "\"";
}

// Fifteen significant digits carry coordinates and sizes into the option and style strings without
// cutting them to QByteArray's default of six.
QByteArray Number(double v)
{
    return QByteArray::number(v, 'g', 15);
}

// The driver hands a text's box as a font size: 0.69 of the height of one of its lines (the
// rest is the gap between lines), lines counted at each line feed or "\\n" that does not end
// the text. These turn the box height into that size and back.
constexpr double kLabelSizeOfLine = 0.69;

int LabelLines(const QString& text)
{
    int lines = 1;
    // The last character is not tested by itself, so a line feed at the very end adds no line:
    // "a", line feed, "b" is 2 lines, but "a", line feed is 1.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\\') && text[i + 1] == QLatin1Char('n')))
            ++lines;
    return lines;
}

// A box 10 high with two lines gives 10 * 0.69 / 2 = 3.45, and BoxOfLabelSize turns 3.45 back into
// 3.45 / 0.69 * 2 = 10.
double LabelSizeOfBox(double boxHeight, const QString& text)
{
    return boxHeight * kLabelSizeOfLine / LabelLines(text);
}

double BoxOfLabelSize(double size, const QString& text)
{
    return size / kLabelSizeOfLine * LabelLines(text);
}

// A custom symbol's id: "mapinfo-custom-sym-<style>-<picture file>".
const QString kCustomSymbolId = QStringLiteral("mapinfo-custom-sym-");

QString CustomSymbolFile(const StyleTool* symbol)
{
    if (!symbol)
        return {};
    for (const QString& id : symbol->params.value(QStringLiteral("id")).split(QLatin1Char(','))) {
        const QString t = id.trimmed();
        if (!t.startsWith(kCustomSymbolId))
            continue;
        // The first dash after the prefix ends the style number, and later dashes belong to the
        // file name: "mapinfo-custom-sym-0-my-star.bmp" gives "my-star.bmp".
        const qsizetype dash = t.indexOf(QLatin1Char('-'), kCustomSymbolId.size());
        return dash < 0 ? QString() : t.mid(dash + 1);
    }
    return {};
}

} // namespace

// Holds a feature in both directions: the setters fill it before writing, and mitab_c_read_feature
// fills it from the table. It has its own copies of everything and keeps no link to GDAL or to the
// handle.
struct MitabFeature {
    int type = TABFC_NoGeom;
    long long fid = -1;
    // Vertices by part number. The map is sorted, so parts are written in rising number whatever
    // order they were set in.
    std::map<int, std::vector<std::pair<double, double>>> parts;
    QString text;
    double angle = 0.0;
    double height = 0.0;
    double width = 0.0;
    int fg = 0;
    int bg = 0xFFFFFF;
    bool hasBackground = false;
    // Negative means not given, and then no position goes into the label style.
    int justification = -1;
    // Shared by three types: the typeface of a text or font symbol, or the picture file name of a
    // custom symbol.
    QString font;
    int symbolNo = 35;
    int symbolSize = 12;
    int symbolColor = 0;
    int penWidth = 1;
    int penPattern = 2;
    int penColor = 0;
    int brushFg = 0xFFFFFF;
    int brushBg = 0xFFFFFF;
    int brushPattern = 1;
    bool brushTransparent = false;
    // Values as text by field index; an empty one is not set in the table.
    std::vector<QString> fields;
};

// The box a text was given, to be written into the table once the driver has closed it.
struct TextBox {
    // Also leads to the object in the .map file, because the .id file is indexed by it.
    long long fid = -1;
    double x = 0.0, y = 0.0; // the lower-left corner
    double width = 0.0, height = 0.0;
    double angle = 0.0;
};

// The state behind a table handle. Create and open hand it out as a raw pointer, and mitab_c_close
// deletes it.
struct MitabDataset {
    GDALDataset* ds = nullptr;
    // Belongs to ds and is not freed separately.
    OGRLayer* layer = nullptr;
    bool writable = false;
    // Set for created tables; closing needs it to find the .map and .id files again.
    QString path;
    std::vector<TextBox> textBoxes;
    // What was written, texts by the boxes they were given.
    engine::Rect written = engine::Rect::Empty();
    FeaturePtr next; // the feature the last next_feature_id went to
    // The id the next call must pass in to go on reading.
    long long lastId = -1;
    bool ended = false;
    // The feature the driver failed to read: reading ends there, and it reads as none.
    long long failedId = -1;
    // The driver recodes the table's texts to UTF-8 (a table of a known charset).
    bool utf8 = true;

    ~MitabDataset()
    {
        // The feature was made from the layer, which GDALClose takes down together with the data
        // set, so it is released first.
        next.reset();
        if (ds)
            GDALClose(ds);
    }
};

namespace {

// The parts of the table's .map file the text boxes are written into. Coordinates are integers
// x * scale + displacement; a text object holds its box's bounding rectangle, and every index
// entry above its block the rectangle of what lies below.
constexpr qint32 kMapMagic = 42424242;
// The offsets in this group count bytes from the start of the file.
constexpr int kMapMagicAt = 0x100;
constexpr int kMapBlockSizeAt = 0x106;
constexpr int kMapBoundsAt = 0x110;
constexpr int kMapIndexRootAt = 0x130;
constexpr int kMapScaleAt = 0x170;
constexpr char kMapText = 0x11;
// Offsets within a text object. The label point takes two 32-bit numbers from byte 23, and the
// bounds four from byte 36, so both lie within its 53 bytes.
constexpr int kTextLabelAt = 23;
constexpr int kTextBoundsAt = 36;
constexpr int kTextSize = 53;
constexpr qint16 kIndexBlock = 1;
// Four 32-bit numbers of a rectangle and then the 32-bit position of the child block: 16 + 4 = 20.
constexpr int kIndexEntrySize = 20;

// The corners of a text's box, turned about its lower-left corner.
std::array<engine::Point, 4> Corners(const TextBox& b)
{
    // The angle is in degrees, counter-clockwise with y pointing up. A box of 4 x 2 at (10, 20)
    // turned by 90 gives (10, 20), (10, 24), (8, 24) and (8, 20).
    const double c = std::cos(b.angle * M_PI / 180.0), s = std::sin(b.angle * M_PI / 180.0);
    std::array<engine::Point, 4> out;
    const std::pair<double, double> local[] = {
        {0.0, 0.0}, {b.width, 0.0}, {b.width, b.height}, {0.0, b.height}};
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = {b.x + c * local[i].first - s * local[i].second,
                  b.y + s * local[i].first + c * local[i].second};
    return out;
}

struct IntRect {
    qint32 xmin, ymin, xmax, ymax;
};

// Copies byte by byte because the offsets need not be aligned for T, then converts from the file's
// little-endian order. There is no range check here; the caller makes sure the bytes exist.
template <typename T> T ReadAt(const QByteArray& data, qsizetype at)
{
    T v{};
    std::memcpy(&v, data.constData() + at, sizeof v);
    return qFromLittleEndian(v);
}

// The counterpart of ReadAt, with the same duty on the caller. It overwrites bytes in place and
// does not lengthen the array.
template <typename T> void WriteAt(QByteArray& data, qsizetype at, T v)
{
    v = qToLittleEndian(v);
    std::memcpy(data.data() + at, &v, sizeof v);
}

IntRect ReadRect(const QByteArray& data, qsizetype at)
{
    return {ReadAt<qint32>(data, at), ReadAt<qint32>(data, at + 4), ReadAt<qint32>(data, at + 8),
            ReadAt<qint32>(data, at + 12)};
}

void WriteRect(QByteArray& data, qsizetype at, const IntRect& r)
{
    WriteAt(data, at, r.xmin);
    WriteAt(data, at + 4, r.ymin);
    WriteAt(data, at + 8, r.xmax);
    WriteAt(data, at + 12, r.ymax);
}

IntRect United(const IntRect& a, const IntRect& b)
{
    return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
            std::max(a.ymax, b.ymax)};
}

// Widens the index entries on the way from block at to the object block target; false when
// target does not lie below it.
bool GrowIndex(QByteArray& map, qint32 at, qint32 target, const IntRect& box, int blockSize,
               int depth)
{
    // The depth limit stops the recursion if damaged blocks point back at one another. The block
    // must also lie wholly inside the file and be an index block.
    if (depth > 32 || at <= 0 || at + blockSize > map.size() ||
        ReadAt<qint16>(map, at) != kIndexBlock)
        return false;
    const int entries = ReadAt<qint16>(map, at + 2);
    bool found = false;
    // The stored count is not relied on alone: an entry has to fit into the block, so 512 bytes
    // hold at most 25, as 4 + 25 * 20 = 504.
    for (int i = 0; i < entries && 4 + (i + 1) * kIndexEntrySize <= blockSize; ++i) {
        const qsizetype entry = at + 4 + static_cast<qsizetype>(i) * kIndexEntrySize;
        const qint32 child = ReadAt<qint32>(map, entry + 16);
        if (child == target || GrowIndex(map, child, target, box, blockSize, depth + 1)) {
            // Done on the way back up, once the target has been found below this entry, so entries
            // off the path keep their rectangles. Widening without ever shrinking keeps the other
            // objects below covered.
            WriteRect(map, entry, United(ReadRect(map, entry), box));
            found = true;
        }
    }
    return found;
}

// Looks for the suffix as given and then in upper case, for file systems that tell them apart:
// "towns.tab" with "map" tries "towns.map", then "towns.MAP". Empty when neither exists.
QString SiblingFile(const QString& tabPath, const char* suffix)
{
    const QFileInfo info(tabPath);
    const QString base =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    for (const QString& s : {QString::fromLatin1(suffix), QString::fromLatin1(suffix).toUpper()})
        if (QFileInfo::exists(base + s))
            return base + s;
    return {};
}

// Writes each text's own box into the closed table, where the driver left the box it guessed.
// A file that is not laid out as expected is left as the driver wrote it.
// written: the bounds of every feature written, texts by their boxes; the table's bounds become
// those.
void WriteTextBoxes(const QString& tabPath, const std::vector<TextBox>& boxes,
                    const engine::Rect& written)
{
    const QString mapPath = SiblingFile(tabPath, "map");
    const QString idPath = SiblingFile(tabPath, "id");
    QFile mapFile(mapPath), idFile(idPath);
    if (mapPath.isEmpty() || idPath.isEmpty() || !mapFile.open(QIODevice::ReadOnly) ||
        !idFile.open(QIODevice::ReadOnly))
        return;
    // All changes are made in this copy in memory; the file itself is replaced in one go at the
    // end.
    QByteArray map = mapFile.readAll();
    const QByteArray ids = idFile.readAll();
    mapFile.close();
    // The 0x200 bytes cover every header field read below; the last one, yShift, ends at 0x190.
    if (map.size() < 0x200 || ReadAt<qint32>(map, kMapMagicAt) != kMapMagic)
        return;
    const int blockSize = ReadAt<qint16>(map, kMapBlockSizeAt);
    const double xScale = ReadAt<double>(map, kMapScaleAt);
    const double yScale = ReadAt<double>(map, kMapScaleAt + 8);
    const double xShift = ReadAt<double>(map, kMapScaleAt + 16);
    const double yShift = ReadAt<double>(map, kMapScaleAt + 24);
    // Written as !(scale > 0) so that a NaN is turned away together with zero and negative scales.
    if (blockSize < 512 || !(xScale > 0) || !(yScale > 0) || !std::isfinite(xShift) ||
        !std::isfinite(yShift))
        return;
    const auto toInt = [](double v, bool up) {
        // Lower edges go down and upper edges up, so the integer rectangle contains the real one:
        // 10.2 to 20.7 becomes 10 to 21. The clamp keeps the cast within the range of qint32.
        const double r = up ? std::ceil(v) : std::floor(v);
        return static_cast<qint32>(std::clamp(r, -2147483647.0, 2147483647.0));
    };
    // The integer rectangle that holds r.
    const auto toMap = [&](const engine::Rect& r) {
        // y grows upwards in engine::Rect, so Bottom supplies ymin and Top supplies ymax.
        return IntRect{
            toInt(r.Left * xScale + xShift, false), toInt(r.Bottom * yScale + yShift, false),
            toInt(r.Right * xScale + xShift, true), toInt(r.Top * yScale + yShift, true)};
    };
    const qint32 root = ReadAt<qint32>(map, kMapIndexRootAt);
    bool changed = false;
    std::vector<IntRect> kept; // texts left with the driver's box
    for (const TextBox& b : boxes) {
        // Ids count from 1 and each takes four bytes in the .id file, so feature 3 is found at
        // byte 8.
        const qsizetype idAt = (b.fid - 1) * 4;
        if (b.fid < 1 || idAt + 4 > ids.size())
            continue;
        const qint32 at = ReadAt<qint32>(ids, idAt);
        // The position has to leave room for a whole text object and point at its type byte;
        // otherwise this text is skipped.
        if (at <= 0 || at + kTextSize > map.size() || map[at] != kMapText)
            continue;
        // The corner the text stands on lies in the rectangle the driver wrote, or the object
        // is not what it seems.
        const IntRect old = ReadRect(map, at + kTextBoundsAt);
        const double cx = b.x * xScale + xShift, cy = b.y * yScale + yShift;
        // The margin of 2 integer units allows for rounding when the driver stored the
        // coordinates.
        if (cx < old.xmin - 2 || cx > old.xmax + 2 || cy < old.ymin - 2 || cy > old.ymax + 2) {
            kept.push_back(old);
            continue;
        }
        engine::Rect r = engine::Rect::Empty();
        // A turned box needs the bounds of all four corners; the lower-left corner with width and
        // height would do only for angle 0.
        for (const engine::Point& p : Corners(b))
            r.Unite(p);
        const IntRect box = toMap(r);
        WriteRect(map, at + kTextBoundsAt, box);
        // The end of the label line stays at the box's centre, as the driver puts it.
        WriteAt(map, at + kTextLabelAt, static_cast<qint32>((qint64(box.xmin) + box.xmax) / 2));
        // Added in 64 bits, because the sum of two large qint32 values could overflow.
        WriteAt(map, at + kTextLabelAt + 4, static_cast<qint32>((qint64(box.ymin) + box.ymax) / 2));
        // Rounds the object's position down to the start of its block: 1300 with blocks of 512
        // gives 1024. If the root is not an index block there are no entries to widen, and the
        // false result is ignored.
        GrowIndex(map, root, at - at % blockSize, box, blockSize, 0);
        changed = true;
    }
    if (!changed || written.IsEmpty())
        return;
    // Texts that kept the driver's box are missing from the rectangle made of written, so their
    // old rectangles are added to keep the table's bounds around them.
    IntRect all = toMap(written);
    for (const IntRect& r : kept)
        all = United(all, r);
    WriteRect(map, kMapBoundsAt, all);
    // QSaveFile puts the new content in place at commit(), so a failed write leaves the driver's
    // .map file whole.
    QSaveFile out(mapPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(map) != map.size() || !out.commit())
        SetError(1, QStringLiteral("The text boxes cannot be written to %1").arg(mapPath));
}

} // namespace

// Returns a handle that the caller must pass to mitab_c_close, or null with the reason in the
// error record.
mitab_handle mitab_c_create(const QString& filename, const QString& mifOrTab,
                            const QString& projection, double north, double south, double east,
                            double west)
{
    gLastError = {};
    engine::ogr::EnsureDrivers();
    QuietGdal quiet;
    // The projection text serves for this test alone; the layer below is created without a spatial
    // reference.
    if (!projection.contains(QLatin1String("Units \"m\""))) {
        SetError(1, QStringLiteral("Unsupported coordinate system: %1").arg(projection));
        return nullptr;
    }
    // The negated comparisons also reject NaN, and the isfinite checks reject infinite bounds.
    if (!(north > south) || !(east > west) || !std::isfinite(north) || !std::isfinite(south) ||
        !std::isfinite(east) || !std::isfinite(west)) {
        SetError(1, QStringLiteral("The bounds of the table must have a width and a height"));
        return nullptr;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
    if (!driver) {
        SetError(1, QStringLiteral("The MapInfo driver is not available"));
        return nullptr;
    }
    char** dsOptions = nullptr;
    // "mif" in any letter case selects the text format; any other value gives a native table.
    if (mifOrTab.compare(QLatin1String("mif"), Qt::CaseInsensitive) == 0)
        dsOptions = CSLSetNameValue(dsOptions, "FORMAT", "MIF");
    GDALDataset* ds =
        driver->Create(QFile::encodeName(filename).constData(), 0, 0, 0, GDT_Unknown, dsOptions);
    CSLDestroy(dsOptions);
    // No SetError here, as GDAL's own reason is taken by the destructor of quiet.
    if (!ds)
        return nullptr;
    // Declared after quiet, hence destroyed before it: if the layer cannot be created, the data
    // set is closed while quiet still collects GDAL's messages.
    auto handle = std::make_unique<MitabDataset>();
    handle->ds = ds;
    handle->writable = true;
    handle->path = filename;
    char** options = nullptr;
    // The driver expects xmin, ymin, xmax, ymax, which is west, south, east, north.
    const QByteArray bounds = Number(west) + "," + Number(south) + "," + Number(east) + "," +
                              Number(north);
    options = CSLSetNameValue(options, "BOUNDS", bounds.constData());
    options = CSLSetNameValue(options, "ENCODING", "CP1251");
    handle->layer = ds->CreateLayer(QFileInfo(filename).completeBaseName().toUtf8().constData(),
                                    nullptr, wkbUnknown, options);
    CSLDestroy(options);
    if (!handle->layer)
        return nullptr;
    return handle.release();
}

// Returns the index of the new field, to be used with mitab_c_set_field, or -1 on failure. Fields
// should be added before features are created, since a feature sizes its values by the count at
// that time.
int mitab_c_add_field(mitab_handle handle, const QString& fieldName, int fieldType, int width,
                      int precision, int /*indexed*/, int /*unique*/)
{
    if (!handle || !handle->layer || !handle->writable)
        return -1;
    QuietGdal quiet;
    OGRFieldType type = OFTString;
    switch (fieldType) {
    case TABFT_Integer:
    case TABFT_SmallInt:
    case TABFT_Logical:
        type = OFTInteger;
        break;
    case TABFT_Decimal:
    case TABFT_Float:
        type = OFTReal;
        break;
    case TABFT_Date:
        type = OFTDate;
        break;
    // Every other type is stored as a string.
    default:
        break;
    }
    OGRFieldDefn field(fieldName.toUtf8().constData(), type);
    field.SetWidth(width);
    field.SetPrecision(precision);
    if (handle->layer->CreateField(&field) != OGRERR_NONE)
        return -1;
    // The driver appends fields, so the newest one is last: after the third the count is 3 and the
    // index 2.
    return handle->layer->GetLayerDefn()->GetFieldCount() - 1;
}

// Opens for reading only; writable stays false, so adding a field or writing a feature through
// this handle is refused.
mitab_handle mitab_c_open(const QString& filename)
{
    gLastError = {};
    engine::ogr::EnsureDrivers();
    QuietGdal quiet;
    // Restricts GDALOpenEx to this one driver, so a file of another format is not opened by some
    // other driver.
    const char* drivers[] = {"MapInfo File", nullptr};
    auto* ds = static_cast<GDALDataset*>(GDALOpenEx(
        QFile::encodeName(filename).constData(),
        GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, drivers, nullptr, nullptr));
    if (!ds)
        return nullptr;
    auto handle = std::make_unique<MitabDataset>();
    handle->ds = ds;
    handle->layer = ds->GetLayerCount() > 0 ? ds->GetLayer(0) : nullptr;
    if (!handle->layer) {
        SetError(1, QStringLiteral("The table %1 has no layer").arg(filename));
        // The handle already owns ds, so its destructor closes the data set on this return.
        return nullptr;
    }
    handle->utf8 = handle->layer->TestCapability(OLCStringsAsUTF8) != 0;
    return handle.release();
}

void mitab_c_close(mitab_handle handle)
{
    if (!handle)
        return;
    const QString path = handle->path;
    // Taken out before the handle is deleted, because they are needed after it is gone.
    const std::vector<TextBox> boxes = std::move(handle->textBoxes);
    const engine::Rect written = handle->written;
    {
        // Closing is when the driver finishes its files and may still fail, so the guard surrounds
        // the delete. The text boxes must wait until after this block, or the driver would write
        // over them.
        QuietGdal quiet;
        delete handle;
    }
    if (!boxes.empty())
        WriteTextBoxes(path, boxes, written);
}

int mitab_c_get_field_count(mitab_handle handle)
{
    return handle && handle->layer ? handle->layer->GetLayerDefn()->GetFieldCount() : 0;
}

// Start with -1 and pass back each id received; -1 comes back at the end. Passing -1 again starts
// over from the first feature.
int mitab_c_next_feature_id(mitab_handle handle, int lastId)
{
    if (!handle || !handle->layer)
        return -1;
    // Its constructor resets GDAL's last error, so the error type tested below comes from this
    // call.
    QuietGdal quiet;
    if (lastId == -1) {
        handle->layer->ResetReading();
        handle->ended = false;
    } else if (handle->ended || handle->lastId != lastId) {
        // Only reading in order is offered: the features after the one last handed out.
        return -1;
    }
    // Kept in the handle so that mitab_c_read_feature can use it without asking the driver a
    // second time.
    handle->next.reset(handle->layer->GetNextFeature());
    if (!handle->next) {
        handle->ended = true;
        // A feature the driver could not read is no end of the table: its id is handed out, and
        // reading it fails, so that the reader knows the table was not read whole.
        if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
            // After id 7 the failed one is handed out as 8, and as 1 if the very first feature
            // fails. Since ended is already set, the following call returns -1.
            handle->failedId = handle->lastId < 0 ? 1 : handle->lastId + 1;
            handle->lastId = handle->failedId;
            return static_cast<int>(handle->failedId);
        }
        handle->lastId = -1;
        return -1;
    }
    handle->lastId = handle->next->GetFID();
    return static_cast<int>(handle->lastId);
}

namespace {

void AddPartsOfLine(MitabFeature& f, const OGRSimpleCurve& line)
{
    // The current size serves as the next key, so parts filled in by reading are numbered 0, 1, 2
    // without gaps.
    auto& part = f.parts[static_cast<int>(f.parts.size())];
    for (int i = 0; i < line.getNumPoints(); ++i)
        part.emplace_back(line.getX(i), line.getY(i));
}

void TakeGeometry(MitabFeature& f, const OGRGeometry& g)
{
    switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint:
        f.parts[0] = {{g.toPoint()->getX(), g.toPoint()->getY()}};
        break;
    case wkbLineString:
        AddPartsOfLine(f, *g.toLineString());
        break;
    case wkbMultiLineString:
        for (const OGRLineString* l : *g.toMultiLineString())
            AddPartsOfLine(f, *l);
        break;
    case wkbPolygon:
        // Outer and inner rings become parts alike; nothing marks a part as a hole.
        for (const OGRLinearRing* r : *g.toPolygon())
            AddPartsOfLine(f, *r);
        break;
    case wkbMultiPolygon:
        for (const OGRPolygon* p : *g.toMultiPolygon())
            for (const OGRLinearRing* r : *p)
                AddPartsOfLine(f, *r);
        break;
    case wkbMultiPoint:
        for (const OGRPoint* p : *g.toMultiPoint())
            f.parts[static_cast<int>(f.parts.size())] = {{p->getX(), p->getY()}};
        break;
    // Other geometries, mixed collections among them, leave the feature without parts.
    default:
        break;
    }
}

// The driver hands arcs over as lines and rectangles, rounded rectangles and ellipses as
// polygons; only the class of its feature tells them from polylines and regions.
int NativeClass(const OGRFeature& feature)
{
    // The name may have a compiler's prefix, such as "6TABArc" with GCC, so only its end is
    // compared.
    const std::string_view name = typeid(feature).name();
    if (name.ends_with("TABArc"))
        return TABFC_Arc;
    if (name.ends_with("TABRectangle"))
        return TABFC_Rectangle;
    if (name.ends_with("TABEllipse"))
        return TABFC_Ellipse;
    return TABFC_NoGeom;
}

} // namespace

// Returns a feature that the caller frees with mitab_c_destroy_feature, or null if it cannot be
// read. It is a full copy and stays usable after reading moves on or the table is closed.
mitab_feature mitab_c_read_feature(mitab_handle handle, int featureId)
{
    if (!handle || !handle->layer || featureId == handle->failedId)
        return nullptr;
    QuietGdal quiet;
    FeaturePtr owned;
    OGRFeature* src = nullptr;
    // In normal reading the wanted feature is the one just stepped to. Any other id is fetched
    // separately, and owned frees that one on return while next stays with the handle.
    if (handle->next && handle->next->GetFID() == featureId) {
        src = handle->next.get();
    } else {
        owned.reset(handle->layer->GetFeature(featureId));
        src = owned.get();
    }
    if (!src)
        return nullptr;
    auto f = std::make_unique<MitabFeature>();
    f->fid = src->GetFID();
    // A table of a known charset comes recoded to UTF-8; a "Neutral" one as its bytes, which are
    // taken as UTF-8 when they are that and as code page 1251 otherwise.
    const auto text = [&](const char* bytes) {
        return handle->utf8 ? QString::fromUtf8(bytes) : common::DecodeText(QByteArray(bytes));
    };
    for (int i = 0; i < src->GetFieldCount(); ++i)
        f->fields.push_back(text(src->GetFieldAsString(i)));
    const OGRGeometry* g = src->GetGeometryRef();
    const std::vector<StyleTool> tools =
        ParseStyleString(text(src->GetStyleString() ? src->GetStyleString() : ""));
    const StyleTool* pen = FindTool(tools, "PEN");
    const StyleTool* brush = FindTool(tools, "BRUSH");
    const StyleTool* symbol = FindTool(tools, "SYMBOL");
    const StyleTool* label = FindTool(tools, "LABEL");
    if (!g) {
        f->type = TABFC_NoGeom;
        return f.release();
    }
    TakeGeometry(*f, *g);
    // Returns before the style is evaluated, so arcs, rectangles and ellipses carry their vertices
    // and fields with the default pen and brush.
    if (const int native = NativeClass(*src); native != TABFC_NoGeom) {
        f->type = native;
        return f.release();
    }
    switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint:
        // Texts and all kinds of symbol arrive as points. A LABEL tool marks a text and is tested
        // first; after that the symbol's id list decides.
        if (label) {
            f->type = TABFC_Text;
        } else if (symbol && symbol->params.value(QStringLiteral("id")).contains(
                                 QLatin1String("font-sym-"))) {
            f->type = TABFC_FontPoint;
        } else if (symbol && symbol->params.value(QStringLiteral("id")).contains(
                                 QLatin1String("mapinfo-custom-sym-"))) {
            f->type = TABFC_CustomPoint;
        } else {
            f->type = TABFC_Point;
        }
        break;
    case wkbLineString:
    case wkbMultiLineString:
        f->type = TABFC_Polyline;
        break;
    case wkbPolygon:
    case wkbMultiPolygon:
        f->type = TABFC_Region;
        break;
    case wkbMultiPoint:
        f->type = TABFC_MultiPoint;
        break;
    default:
        f->type = TABFC_Collection;
        break;
    }
    if (symbol) {
        f->symbolColor = ColorParam(symbol, "c", 0);
        const auto [size, unit] = SizeParam(symbol, "s");
        f->symbolSize = static_cast<int>(std::lround(size));
        // The same two members mean different things by type, so the type must be settled before
        // this point.
        if (f->type == TABFC_FontPoint) {
            f->symbolNo = IdNumber(symbol, QStringLiteral("font-sym-"), 0);
            f->font = symbol->params.value(QStringLiteral("f"));
        } else if (f->type == TABFC_CustomPoint) {
            f->symbolNo = 0;
            f->font = CustomSymbolFile(symbol);
        } else {
            f->symbolNo = IdNumber(symbol, QStringLiteral("mapinfo-sym-"), 0);
        }
    }
    if (pen) {
        f->penColor = ColorParam(pen, "c", 0);
        f->penPattern = IdNumber(pen, QStringLiteral("mapinfo-pen-"), 2);
        // Widths of 11 and more are MapInfo's point widths (ten times the points plus ten);
        // the driver gives them as that number with the unit "pt", pixel widths as "px".
        f->penWidth = static_cast<int>(std::lround(SizeParam(pen, "w").first));
    }
    if (brush) {
        f->brushFg = ColorParam(brush, "fc", 0);
        // A missing background colour stands for a transparent brush; ToOgr leaves out "bc" for
        // the same case.
        f->brushTransparent = !brush->params.contains(QStringLiteral("bc"));
        f->brushBg = ColorParam(brush, "bc", 0xFFFFFF);
        f->brushPattern = IdNumber(brush, QStringLiteral("mapinfo-brush-"), 1);
    }
    if (label) {
        f->text = label->params.value(QStringLiteral("t"));
        f->font = label->params.value(QStringLiteral("f"));
        f->angle = label->params.value(QStringLiteral("a")).toDouble();
        // Needs f->text, set above, because the height depends on the number of lines.
        f->height = BoxOfLabelSize(SizeParam(label, "s").first, f->text);
        f->fg = ColorParam(label, "c", 0);
        f->hasBackground = label->params.contains(QStringLiteral("b"));
        f->bg = ColorParam(label, "b", 0xFFFFFF);
    }
    return f.release();
}

// The caller owns the result. The values are sized to the table's present fields, and those left
// empty are not written.
mitab_feature mitab_c_create_feature(mitab_handle handle, int featureType)
{
    if (!handle)
        return nullptr;
    auto f = std::make_unique<MitabFeature>();
    f->type = featureType;
    f->fields.resize(static_cast<std::size_t>(mitab_c_get_field_count(handle)));
    return f.release();
}

void mitab_c_destroy_feature(mitab_feature feature)
{
    delete feature;
}

namespace {

std::unique_ptr<OGRLineString> LineOf(const std::vector<std::pair<double, double>>& pts)
{
    auto line = std::make_unique<OGRLineString>();
    // Sets the length once, so that setPoint does not have to enlarge the line point by point.
    line->setNumPoints(static_cast<int>(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i)
        line->setPoint(static_cast<int>(i), pts[i].first, pts[i].second);
    return line;
}

// Repairing and combining polygons can yield collections that mix in lines and points. Only
// non-empty polygons are copied to out; collections, multipolygons included, are searched member
// by member.
void CollectPolygons(const OGRGeometry& g, OGRMultiPolygon& out)
{
    const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
    if (type == wkbPolygon) {
        if (!g.IsEmpty())
            out.addGeometry(&g);
    } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* member : *g.toGeometryCollection())
            if (member)
                CollectPolygons(*member, out);
    }
}

// The area a region's rings fill as one valid polygon (or multipolygon). Rings nested in one
// another give outer boundaries and holes; rings that cross or overlap are combined as the map
// fills them, every point inside an odd number of rings, and their outlines, which that area's
// boundary no longer shows all of, go to lines.
std::unique_ptr<OGRGeometry> RegionArea(const std::vector<engine::Points>& rings,
                                        std::vector<engine::Points>& lines)
{
    if (rings.empty())
        return nullptr;
    engine::GeoRegion region;
    for (const engine::Points& ring : rings)
        region.AddPart(ring);
    std::unique_ptr<OGRGeometry> nested = engine::ogr::RegionToOgr(region);
    // The usual case: the rings form a valid area, and lines is left untouched.
    if (nested && nested->IsValid())
        return nested;
    std::unique_ptr<OGRGeometry> combined;
    for (const engine::Points& ring : rings) {
        OGRPolygon polygon;
        auto linear = std::make_unique<OGRLinearRing>();
        linear->addSubLineString(engine::ogr::PointsToOgr(ring).get());
        polygon.addRingDirectly(linear.release());
        // A ring that crosses itself is repaired first, since the set operation below needs valid
        // input.
        std::unique_ptr<OGRGeometry> valid(polygon.MakeValid());
        if (!valid)
            continue;
        // The symmetric difference keeps what lies in exactly one operand, so taking ring after
        // ring leaves the points with an odd count: inside one ring is filled, inside two is
        // empty, inside three is filled again.
        combined = combined ? std::unique_ptr<OGRGeometry>(combined->SymDifference(valid.get()))
                            : std::move(valid);
        // If GDAL cannot combine the rings, no area results, and they survive as outlines alone.
        if (!combined)
            break;
    }
    lines.insert(lines.end(), rings.begin(), rings.end());
    auto polygons = std::make_unique<OGRMultiPolygon>();
    if (combined)
        CollectPolygons(*combined, *polygons);
    if (polygons->IsEmpty())
        return nullptr;
    // Cloned because the collection owns its member and frees it on return.
    if (polygons->getNumGeometries() == 1)
        return std::unique_ptr<OGRGeometry>(polygons->getGeometryRef(0)->clone());
    return polygons;
}

// The OGR geometry and style of a feature; no geometry for a feature without vertices.
std::pair<std::unique_ptr<OGRGeometry>, QByteArray> ToOgr(const MitabFeature& f)
{
    // Used for lines and regions. A width below 1 is raised to 1.
    const QByteArray pen = "PEN(w:" + QByteArray::number(std::max(1, f.penWidth)) +
                           "px,c:" + Hex(f.penColor) + ",id:\"mapinfo-pen-" +
                           QByteArray::number(f.penPattern) + "\")";
    switch (f.type) {
    case TABFC_Point:
    case TABFC_FontPoint:
    case TABFC_CustomPoint:
    case TABFC_Text: {
        // A point or text stands at the first vertex of its first part; further vertices are
        // ignored.
        if (f.parts.empty() || f.parts.begin()->second.empty())
            return {};
        const auto& [x, y] = f.parts.begin()->second.front();
        auto point = std::make_unique<OGRPoint>(x, y);
        QByteArray style;
        if (f.type == TABFC_Text) {
            // The size carries the unit "g", ground units, and is derived from the box height;
            // reading the label turns it back.
            style = "LABEL(t:" + Quoted(f.text) + ",a:" + Number(f.angle) +
                    ",s:" + Number(LabelSizeOfBox(f.height, f.text)) + "g,c:" + Hex(f.fg);
            if (f.hasBackground)
                style += ",b:" + Hex(f.bg);
            if (f.justification >= 0)
                style += ",p:" + QByteArray::number(f.justification);
            if (!f.font.isEmpty())
                style += ",f:" + Quoted(f.font);
            style += ")";
        } else if (f.type == TABFC_FontPoint) {
            style = "SYMBOL(a:0,c:" + Hex(f.symbolColor) +
                    ",s:" + QByteArray::number(f.symbolSize) + "pt,id:\"font-sym-" +
                    QByteArray::number(f.symbolNo) + "\",f:" + Quoted(f.font) + ")";
        } else if (f.type == TABFC_CustomPoint) {
            QString file = f.font;
            // The id is a quoted, comma-separated list, so a quote or comma within the file name
            // would cut it short.
            file.remove(QLatin1Char('"')).remove(QLatin1Char(','));
            style = "SYMBOL(a:0,c:" + Hex(f.symbolColor) +
                    ",s:" + QByteArray::number(f.symbolSize) + "pt,id:\"" +
                    kCustomSymbolId.toUtf8() + "0-" + file.toUtf8() + "\")";
        } else {
            style = "SYMBOL(a:0,c:" + Hex(f.symbolColor) +
                    ",s:" + QByteArray::number(f.symbolSize) + "pt,id:\"mapinfo-sym-" +
                    QByteArray::number(f.symbolNo) + "\")";
        }
        return {std::move(point), style};
    }
    case TABFC_Polyline: {
        std::vector<std::unique_ptr<OGRLineString>> lines;
        // A part with fewer than two points is no line and is left out.
        for (const auto& [index, pts] : f.parts)
            if (pts.size() >= 2)
                lines.push_back(LineOf(pts));
        if (lines.empty())
            return {};
        if (lines.size() == 1)
            return {std::move(lines.front()), pen};
        auto multi = std::make_unique<OGRMultiLineString>();
        for (auto& l : lines)
            multi->addGeometryDirectly(l.release());
        return {std::move(multi), pen};
    }
    case TABFC_Region: {
        std::vector<engine::Points> rings, lines;
        for (const auto& [index, pts] : f.parts) {
            if (pts.size() < 3)
                continue;
            engine::Points ring;
            for (const auto& [x, y] : pts)
                ring.AddXY(x, y);
            // Items count from 1, so this compares first and last vertex. An open triangle of
            // three points becomes a ring of four.
            if (!(ring.Item(1) == ring.Item(ring.Count())))
                ring.Add(ring.Item(1));
            (engine::IsLineRing(ring) ? lines : rings).push_back(std::move(ring));
        }
        // Has to run before the strokes are built, because RegionArea may add outlines to lines.
        std::unique_ptr<OGRGeometry> area = RegionArea(rings, lines);
        std::unique_ptr<OGRMultiLineString> strokes;
        if (!lines.empty()) {
            strokes = std::make_unique<OGRMultiLineString>();
            for (const engine::Points& line : lines)
                strokes->addGeometryDirectly(engine::ogr::PointsToOgr(line).release());
        }
        if (!area && !strokes)
            return {};
        // With no area left there is nothing to fill, so the pen is the whole style.
        if (!area)
            return {std::move(strokes), pen};
        QByteArray brush = "BRUSH(fc:" + Hex(f.brushFg);
        if (!f.brushTransparent)
            brush += ",bc:" + Hex(f.brushBg);
        brush += ",id:\"mapinfo-brush-" + QByteArray::number(f.brushPattern) + "\")";
        if (!strokes)
            return {std::move(area), brush + ";" + pen};
        // The driver writes the members of a collection one after the other with the feature's
        // fields: the region, then its lines in its pen.
        auto both = std::make_unique<OGRGeometryCollection>();
        both->addGeometryDirectly(area.release());
        both->addGeometryDirectly(strokes.release());
        return {std::move(both), brush + ";" + pen};
    }
    // Types not listed above give no geometry, and mitab_c_write_feature then reports a failure.
    default:
        return {};
    }
}

} // namespace

// Returns 1 on success and 0 on failure. The feature stays the caller's and still has to be
// destroyed.
int mitab_c_write_feature(mitab_handle handle, mitab_feature feature)
{
    if (!handle || !handle->layer || !handle->writable || !feature) {
        SetError(1, QStringLiteral("No table to write the feature to"));
        return 0;
    }
    QuietGdal quiet;
    auto [geometry, style] = ToOgr(*feature);
    if (!geometry) {
        SetError(1, QStringLiteral("A feature of type %1 without vertices cannot be written")
                        .arg(feature->type));
        return 0;
    }
    FeaturePtr f(OGRFeature::CreateFeature(handle->layer->GetLayerDefn()));
    // OGR takes over the geometry, hence the release().
    f->SetGeometryDirectly(geometry.release());
    f->SetStyleString(style.constData());
    const int fields = f->GetFieldCount();
    // Stops at the shorter of the two lists. An empty value leaves the field unset, so it is not
    // converted to the field's type.
    for (int i = 0; i < fields && i < static_cast<int>(feature->fields.size()); ++i)
        if (!feature->fields[static_cast<std::size_t>(i)].isEmpty())
            f->SetField(i, feature->fields[static_cast<std::size_t>(i)].toUtf8().constData());
    if (handle->layer->CreateFeature(f.get()) != OGRERR_NONE) {
        // Taken ahead of the general message, because SetError keeps the first: the driver's
        // reason wins if there is one.
        TakeGdalError();
        SetError(1, QStringLiteral("The feature cannot be written"));
        return 0;
    }
    // The driver sizes a text's box from the length of its bytes; the box it was given goes
    // into the table after the driver has closed it.
    if (feature->type == TABFC_Text && feature->width > 0 && feature->height > 0 &&
        std::isfinite(feature->width) && std::isfinite(feature->height)) {
        const auto& [x, y] = feature->parts.begin()->second.front();
        // CreateFeature has assigned the feature id by now; before it succeeds there is no id to
        // record.
        const TextBox box{f->GetFID(), x, y, feature->width, feature->height, feature->angle};
        handle->textBoxes.push_back(box);
        for (const engine::Point& p : Corners(box))
            handle->written.Unite(p);
    } else if (const OGRGeometry* g = f->GetGeometryRef()) {
        OGREnvelope e;
        g->getEnvelope(&e);
        // The members run left, top, right, bottom, so MaxY comes second and MinY last.
        handle->written.Unite(engine::Rect{e.MinX, e.MaxY, e.MaxX, e.MinY});
    }
    return 1;
}

// Replaces the part's earlier vertices. Both arrays must hold vertexCount values; a count of 0
// leaves an empty part that mitab_c_get_parts still counts.
void mitab_c_set_points(mitab_feature feature, int part, int vertexCount, const double* x,
                        const double* y)
{
    if (!feature || part < 0 || vertexCount < 0)
        return;
    auto& pts = feature->parts[part];
    pts.clear();
    for (int i = 0; i < vertexCount; ++i)
        pts.emplace_back(x[i], y[i]);
}

void mitab_c_set_text(mitab_feature feature, const QString& text)
{
    if (feature)
        feature->text = text;
}

void mitab_c_set_text_display(mitab_feature feature, double angle, double height, double width,
                              int fgColor, int bgColor, int justification, int /*spacing*/,
                              int /*lineType*/)
{
    if (!feature)
        return;
    feature->angle = angle;
    feature->height = height;
    feature->width = width;
    feature->fg = fgColor;
    // A negative colour means no background, and the earlier background settings stay as they are.
    if (bgColor >= 0) {
        feature->bg = bgColor;
        feature->hasBackground = true;
    }
    feature->justification = justification;
}

void mitab_c_set_font(mitab_feature feature, const QString& fontName)
{
    if (feature)
        feature->font = fontName;
}

void mitab_c_set_symbol(mitab_feature feature, int symbolNo, int symbolSize, int symbolColor)
{
    if (!feature)
        return;
    feature->symbolNo = symbolNo;
    feature->symbolSize = symbolSize;
    feature->symbolColor = symbolColor;
}

void mitab_c_set_pen(mitab_feature feature, int width, int pattern, int color)
{
    if (!feature)
        return;
    feature->penWidth = width;
    feature->penPattern = pattern;
    feature->penColor = color;
}

void mitab_c_set_brush(mitab_feature feature, int fgColor, int bgColor, int pattern,
                       int transparent)
{
    if (!feature)
        return;
    feature->brushFg = fgColor;
    feature->brushBg = bgColor;
    feature->brushPattern = pattern;
    feature->brushTransparent = transparent != 0;
}

void mitab_c_set_field(mitab_feature feature, int fieldIndex, const QString& value)
{
    if (!feature || fieldIndex < 0)
        return;
    // Grows the list when needed, but values beyond the table's field count are ignored on
    // writing.
    if (static_cast<std::size_t>(fieldIndex) >= feature->fields.size())
        feature->fields.resize(static_cast<std::size_t>(fieldIndex) + 1);
    feature->fields[static_cast<std::size_t>(fieldIndex)] = value;
}

int mitab_c_get_type(mitab_feature feature)
{
    return feature ? feature->type : TABFC_NoGeom;
}

int mitab_c_get_parts(mitab_feature feature)
{
    return feature ? static_cast<int>(feature->parts.size()) : 0;
}

namespace {

// Counts entries in key order and does not look up the key: with parts set as 0 and 5, part 1 is
// the one stored under 5. The pointer is valid while the feature's parts stay unchanged.
const std::vector<std::pair<double, double>>* PartAt(mitab_feature feature, int part)
{
    if (!feature || part < 0 || part >= static_cast<int>(feature->parts.size()))
        return nullptr;
    auto it = feature->parts.begin();
    std::advance(it, part);
    return &it->second;
}

} // namespace

int mitab_c_get_vertex_count(mitab_feature feature, int part)
{
    const auto* pts = PartAt(feature, part);
    return pts ? static_cast<int>(pts->size()) : 0;
}

// Outside the valid range it returns 0.0, which is also a possible coordinate, so a caller has to
// go by mitab_c_get_vertex_count.
double mitab_c_get_vertex_x(mitab_feature feature, int part, int vertex)
{
    const auto* pts = PartAt(feature, part);
    return pts && vertex >= 0 && vertex < static_cast<int>(pts->size())
               ? (*pts)[static_cast<std::size_t>(vertex)].first
               : 0.0;
}

double mitab_c_get_vertex_y(mitab_feature feature, int part, int vertex)
{
    const auto* pts = PartAt(feature, part);
    return pts && vertex >= 0 && vertex < static_cast<int>(pts->size())
               ? (*pts)[static_cast<std::size_t>(vertex)].second
               : 0.0;
}

// For a null feature, this and the getters after it give an empty text or zero. Otherwise they
// return the stored value, which may still be the default if nothing set it.
QString mitab_c_get_text(mitab_feature feature)
{
    return feature ? feature->text : QString();
}
double mitab_c_get_text_angle(mitab_feature feature)
{
    return feature ? feature->angle : 0.0;
}
double mitab_c_get_text_height(mitab_feature feature)
{
    return feature ? feature->height : 0.0;
}
int mitab_c_get_text_fgcolor(mitab_feature feature)
{
    return feature ? feature->fg : 0;
}
int mitab_c_get_text_bgcolor(mitab_feature feature)
{
    return feature ? feature->bg : 0;
}
QString mitab_c_get_font(mitab_feature feature)
{
    // Other types get an empty text, whatever the member holds.
    return feature && (feature->type == TABFC_Text || feature->type == TABFC_FontPoint ||
                       feature->type == TABFC_CustomPoint)
               ? feature->font
               : QString();
}
int mitab_c_get_symbol_no(mitab_feature feature)
{
    return feature ? feature->symbolNo : 0;
}
int mitab_c_get_symbol_size(mitab_feature feature)
{
    return feature ? feature->symbolSize : 0;
}
int mitab_c_get_symbol_color(mitab_feature feature)
{
    return feature ? feature->symbolColor : 0;
}
int mitab_c_get_pen_width(mitab_feature feature)
{
    return feature ? feature->penWidth : 0;
}
int mitab_c_get_pen_pattern(mitab_feature feature)
{
    return feature ? feature->penPattern : 0;
}
int mitab_c_get_pen_color(mitab_feature feature)
{
    return feature ? feature->penColor : 0;
}
int mitab_c_get_brush_fgcolor(mitab_feature feature)
{
    return feature ? feature->brushFg : 0;
}
int mitab_c_get_brush_bgcolor(mitab_feature feature)
{
    return feature ? feature->brushBg : 0;
}
int mitab_c_get_brush_pattern(mitab_feature feature)
{
    return feature ? feature->brushPattern : 0;
}
int mitab_c_get_brush_transparent(mitab_feature feature)
{
    return feature && feature->brushTransparent ? 1 : 0;
}

// An index outside the feature's values gives an empty text, the same as an empty field.
QString mitab_c_get_field_as_string(mitab_feature feature, int fieldIndex)
{
    if (!feature || fieldIndex < 0 || fieldIndex >= static_cast<int>(feature->fields.size()))
        return {};
    return feature->fields[static_cast<std::size_t>(fieldIndex)];
}

// 0 when nothing has failed since the last create or open. Reading the number or the message does
// not clear them.
int mitab_c_getlasterrorno()
{
    return gLastError.number;
}

QString mitab_c_getlasterrormsg()
{
    return gLastError.message;
}

} // namespace output
