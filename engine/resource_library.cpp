/*
 * Parses text libraries into symbol, line and fill definitions and draws map styles from them with
 * QPainter. Library text is first cut into entry blocks, each block is parsed into a definition,
 * and the definitions enter a library once the whole text has parsed, so a failed load leaves the
 * old entries in place. The drawing calls look a style's code up, turn its sizes into device
 * pixels from dpi and scale, and show an unknown code in a magenta fallback. Symbol bitmaps and
 * fill tiles are cached in the library under a mutex, while pens and brushes are kept per thread.
 * Changing a library's entries also drops its cached images or raises its generation number, so
 * that old drawings are not reused.
 */
#include "engine/resource_library.h"

#include "engine/engine_error.h"

#include <QDir>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QStringDecoder>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

namespace engine {

namespace detail {

// A symbol as layers in a 100-unit box centred on the origin. paintSymbol draws the layers in
// order, so a later one covers an earlier one.
struct SymbolDef {
    int code = 0;
    QString name;
    // One path with the width and ink/paper choice in force when its command was read. When fill
    // is set the path is filled and width goes unused.
    struct Layer {
        QPainterPath path;
        bool fill = false;
        bool paper = false;
        double width = 0.0; // stroke width in box units
    };
    std::vector<Layer> layers;
};

enum class MarkKind { Tick, CrossTick, Slash, Cross, Circle, Dot, Arrow, OpenArrow, Triangle };

// A line style: parallel pens drawn first, then marks repeated along the line, then the marks at
// its two ends. An entry needs at least one pen or repeated mark; HEAD or TAIL alone is refused.
struct LineDef {
    int code = 0;
    QString name;
    struct Pen {
        double offset = 0.0; // mm, positive to the left of the drawing direction
        double width = 1.0;  // times the style's pen width
        QVector<qreal> dash; // mm, on and off in turn; empty: solid
    };
    // Repeats from phase in steps of interval, both measured along the line. With phase 2 and
    // interval 4 the marks fall at 2, 6, 10 mm and so on.
    struct Mark {
        MarkKind kind = MarkKind::Tick;
        double interval = 0.0; // mm
        double size = 0.0;     // mm
        double phase = 0.0;    // mm from the start to the first mark
    };
    struct EndMark {
        MarkKind kind = MarkKind::Arrow;
        double size = 0.0;
    };
    std::vector<Pen> pens;
    std::vector<Mark> marks;
    std::optional<EndMark> head; // at the last point
    std::optional<EndMark> tail; // at the first point
};

// A pattern tile with its origin at the lower left corner. Primitives may reach over the tile's
// edges; tile() draws the overhang on the opposite side.
struct FillDef {
    int code = 0;
    QString name;
    double width = 0.0; // tile, mm
    double height = 0.0;
    // Line and Polygon use all the points. Dot and Circle keep just their centre in points[0],
    // with the radius beside it.
    struct Prim {
        enum Kind { Line, Dot, Circle, Polygon } kind = Line;
        QPolygonF points; // tile mm, y up
        double radius = 0.0;
        double width = 0.0; // stroke, mm
    };
    std::vector<Prim> prims;
};

} // namespace detail

using detail::FillDef;
using detail::LineDef;
using detail::MarkKind;
using detail::SymbolDef;

// ---------------------------------------------------------------------------------------------
// Entries

template <typename Def> int LibraryEntries<Def>::CodeAt(int index) const
{
    // Positions are 1-based and 0 stands for out of range. A symbol entry may itself have code 0,
    // so compare the index with Count() to tell the two apart.
    if (index < 1 || index > Count())
        return 0;
    return order_[static_cast<std::size_t>(index - 1)];
}

// The pointer belongs to the library. It stays good until Clear, or until Put replaces the same
// code, so don't keep it across a load.
template <typename Def> const Def* LibraryEntries<Def>::Find(int code) const
{
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : it->second.get();
}

template <typename Def> void LibraryEntries<Def>::Clear()
{
    // order_ and byCode_ must hold the same codes, so both are emptied together.
    order_.clear();
    byCode_.clear();
}

template <typename Def> void LibraryEntries<Def>::Put(std::shared_ptr<const Def> def)
{
    const int code = def->code;
    // A code already present keeps its place in the order and just gets the new definition.
    // Pushing it again would list it twice.
    if (byCode_.count(code) == 0)
        order_.push_back(code);
    byCode_[code] = std::move(def);
}

// The member bodies are in this source file, so other files link against these three
// instantiations. A further definition type needs its own line here.
template class LibraryEntries<SymbolDef>;
template class LibraryEntries<LineDef>;
template class LibraryEntries<FillDef>;

// ---------------------------------------------------------------------------------------------
// Reading library files

namespace {

// Bounds on what one library may cost: bytes per file, entries per file, and points per drawing
// command. Each limit itself is still accepted; the next value up fails.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
constexpr int kMaxEntries = 100000;
constexpr int kMaxPoints = 1000;

// A line split at spaces, with its place in the file for error messages. Blank lines are dropped
// beforehand, so tokens[0], the command word, is there to read.
struct SourceLine {
    int number = 0;
    QStringList tokens;
};

// The lines between ENTRY and END, not yet interpreted. line is where ENTRY stood and is used for
// errors that concern the entry as a whole.
struct Block {
    int code = 0;
    QString name;
    int line = 0;
    std::vector<SourceLine> body;
};

struct ParseFailure {
    int line = 0;
    QString what;
};

bool toNumber(const QString& token, double& value)
{
    bool ok = false;
    value = token.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Whole decimal numbers only: "12" passes, while "12.5" and "0x10" fail. On failure value is set
// to 0.
bool toInt(const QString& token, int& value)
{
    bool ok = false;
    value = token.toInt(&ok, 10);
    return ok;
}

// Splits the file into entry blocks after checking the header line "KVZLIB <kind> 1".
std::optional<std::vector<Block>> blocksOf(const QByteArray& data, const char* kind,
                                           ParseFailure& failure)
{
    // Checked here as well as in readBlocks, because CheckLibraryText hands its data over without
    // going through a file.
    if (data.size() > kMaxFileSize) {
        failure.what = QStringLiteral("too large for a library");
        return std::nullopt;
    }
    if (data.contains('\0')) {
        failure.what = QStringLiteral("not a text file");
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    // The error state is known only once the decoding has run, so this test must come after text
    // is made.
    if (decoder.hasError()) {
        failure.what = QStringLiteral("not UTF-8 text");
        return std::nullopt;
    }

    std::vector<Block> blocks;
    // Codes met so far in this text. A repeat is an error within one file, although a code may
    // replace one loaded from an earlier file.
    std::set<int> codes;
    bool headerSeen = false;
    std::optional<Block> open;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Counts blank and comment lines too, so that messages agree with the line numbers of a
        // text editor. trimmed() also takes off the carriage return of a Windows line ending.
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        // A "#" starts a comment only at the beginning of a line; further along it is part of a
        // token.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Runs of spaces and tabs become one space, so the split yields no empty tokens and the
        // token counts below can be relied on.
        const QString simple = line.simplified();
        const QStringList tokens = simple.split(QLatin1Char(' '));
        // Records the current line and gives back nullopt, so a caller can fail in one return
        // statement.
        auto fail = [&](const QString& what) {
            failure = {number, what};
            return std::nullopt;
        };
        if (!headerSeen) {
            if (tokens.size() != 3 || tokens[0] != QLatin1String("KVZLIB") ||
                tokens[1] != QLatin1String(kind))
                return fail(QStringLiteral("no \"KVZLIB %1 1\" header").arg(QLatin1String(kind)));
            if (tokens[2] != QLatin1String("1"))
                return fail(QStringLiteral("unknown format version %1").arg(tokens[2]));
            headerSeen = true;
            continue;
        }
        const QString& word = tokens[0];
        if (word == QLatin1String("ENTRY")) {
            if (open)
                return fail(QStringLiteral("entry %1 has no END").arg(open->code));
            Block block;
            if (tokens.size() < 2 || !toInt(tokens[1], block.code))
                return fail(QStringLiteral("ENTRY needs a whole-number code"));
            // insert reports whether the code was new, so this both stores the code and finds the
            // duplicate.
            if (!codes.insert(block.code).second)
                return fail(QStringLiteral("code %1 appears twice").arg(block.code));
            if (static_cast<int>(codes.size()) > kMaxEntries)
                return fail(QStringLiteral("too many entries"));
            // The rest of the line is the name, joined with single spaces: "ENTRY 12 Small   town"
            // gives "Small town". With no further tokens the name is empty, which is allowed.
            block.name = QStringList(tokens.mid(2)).join(QLatin1Char(' '));
            block.line = number;
            open = std::move(block);
        } else if (word == QLatin1String("END")) {
            if (!open)
                return fail(QStringLiteral("END without ENTRY"));
            if (tokens.size() != 1)
                return fail(QStringLiteral("text after END"));
            if (open->body.empty())
                return fail(QStringLiteral("entry %1 draws nothing").arg(open->code));
            // The block is moved out, but the optional still counts as holding a value. Without
            // the reset the next ENTRY would be taken for a nested one.
            blocks.push_back(std::move(*open));
            open.reset();
        } else {
            if (!open)
                return fail(QStringLiteral("\"%1\" outside an entry").arg(word));
            open->body.push_back({number, tokens});
        }
    }
    // Reached by a text that is empty or has nothing but comments, where the header test in the
    // loop never ran.
    if (!headerSeen) {
        failure.what = QStringLiteral("no \"KVZLIB %1 1\" header").arg(QLatin1String(kind));
        return std::nullopt;
    }
    // Reported at the ENTRY line, which is where to look, rather than at the end of the file.
    if (open) {
        failure = {open->line, QStringLiteral("entry %1 has no END").arg(open->code)};
        return std::nullopt;
    }
    return blocks;
}

// Opens the file and hands its bytes to blocksOf. The failures found here have no line number.
std::optional<std::vector<Block>> readBlocks(const QString& path, const char* kind,
                                             ParseFailure& failure)
{
    QFile file(path);
    if (!file.exists()) {
        failure.what = QStringLiteral("file not found");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        failure.what = QStringLiteral("cannot be opened: %1").arg(file.errorString());
        return std::nullopt;
    }
    // Tested before readAll, so an oversized file is not pulled into memory first.
    if (file.size() > kMaxFileSize) {
        failure.what = QStringLiteral("too large for a library");
        return std::nullopt;
    }
    return blocksOf(file.readAll(), kind, failure);
}

// Numbers after the command word; false (with a message) when any does not convert.
bool numbersOf(const SourceLine& line, std::vector<double>& out, ParseFailure& failure)
{
    // Callers use one vector for all the lines of an entry, so the numbers of the previous line
    // must go.
    out.clear();
    for (int i = 1; i < line.tokens.size(); ++i) {
        double v = 0;
        if (!toNumber(line.tokens[i], v)) {
            failure = {line.number, QStringLiteral("\"%1\" is not a number").arg(line.tokens[i])};
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Always returns false, so that a caller can report and fail together. The parsers that return
// pointers ignore the result and return nullptr themselves.
bool failAt(ParseFailure& failure, int line, const QString& what)
{
    failure = {line, what};
    return false;
}

// Pairs the numbers as x and y: 1 2 3 4 gives (1,2) and (3,4). A leftover odd number would be
// dropped without notice, so the parsers test for an even count first.
QPolygonF pointsOf(const std::vector<double>& v, std::size_t from = 0)
{
    QPolygonF poly;
    for (std::size_t i = from; i + 1 < v.size(); i += 2)
        poly << QPointF(v[i], v[i + 1]);
    return poly;
}

// Looks at all the numbers of a line, so radii, widths and angles are held to the limit too, not
// just coordinates.
bool withinBox(const std::vector<double>& v, double limit)
{
    return std::all_of(v.begin(), v.end(), [limit](double x) { return std::abs(x) <= limit; });
}

// Symbol commands; coordinates in a box -50..50 (the symbol's size), y up.
std::shared_ptr<SymbolDef> parseSymbol(const Block& block, ParseFailure& failure)
{
    auto def = std::make_shared<SymbolDef>();
    def->code = block.code;
    def->name = block.name;
    // Pen state that runs through the entry: WIDTH, INK and PAPER affect the layers after them,
    // not those before. Each entry starts again with these values.
    double width = 6.0;
    bool paper = false;
    std::vector<double> v;
    for (const SourceLine& line : block.body) {
        const QString& cmd = line.tokens[0];
        if (!numbersOf(line, v, failure))
            return nullptr;
        // Far wider than the box itself, so a shape may reach outside it; the limit keeps out
        // extreme values. Arc angles must fit in it as well.
        if (!withinBox(v, 1000.0)) {
            failAt(failure, line.number, QStringLiteral("coordinate out of range"));
            return nullptr;
        }
        const std::size_t n = v.size();
        auto bad = [&](const char* shape) {
            failAt(failure, line.number, QStringLiteral("%1: wrong number of values").arg(shape));
            return nullptr;
        };
        // Filled in before the command is known. For the commands that only change the state, the
        // layer is discarded by their continue.
        SymbolDef::Layer layer;
        layer.width = width;
        layer.paper = paper;
        if (cmd == QLatin1String("WIDTH")) {
            if (n != 1 || v[0] <= 0)
                return bad("WIDTH");
            width = v[0];
            continue;
        } else if (cmd == QLatin1String("INK") || cmd == QLatin1String("PAPER")) {
            if (n != 0)
                return bad("INK/PAPER");
            paper = cmd == QLatin1String("PAPER");
            continue;
        } else if (cmd == QLatin1String("LINE")) {
            // Two points at least, given in pairs. n / 2 is the number of points, which is what
            // kMaxPoints limits.
            if (n < 4 || n % 2 != 0 || n / 2 > kMaxPoints)
                return bad("LINE");
            layer.path.addPolygon(pointsOf(v));
        } else if (cmd == QLatin1String("POLYGON") || cmd == QLatin1String("FILLPOLYGON")) {
            if (n < 6 || n % 2 != 0 || n / 2 > kMaxPoints)
                return bad("POLYGON");
            layer.path.addPolygon(pointsOf(v));
            layer.path.closeSubpath();
            layer.fill = cmd == QLatin1String("FILLPOLYGON");
        } else if (cmd == QLatin1String("CIRCLE") || cmd == QLatin1String("FILLCIRCLE")) {
            if (n != 3 || v[2] <= 0)
                return bad("CIRCLE");
            layer.path.addEllipse(QPointF(v[0], v[1]), v[2], v[2]);
            layer.fill = cmd == QLatin1String("FILLCIRCLE");
        } else if (cmd == QLatin1String("ARC") || cmd == QLatin1String("PIE")) {
            if (n != 5 || v[2] <= 0)
                return bad("ARC");
            // The square around the circle, from centre and radius, as arcTo expects. Start 0 and
            // sweep 90 run from the right of the circle to its top once the symbol is drawn y up.
            const QRectF box(v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2]);
            // The box is y up, so Qt's counter-clockwise angles come out clockwise: negate.
            if (cmd == QLatin1String("PIE")) {
                // Starting at the centre makes arcTo add the first straight edge; closeSubpath
                // then adds the second one back to the centre.
                layer.path.moveTo(v[0], v[1]);
                layer.path.arcTo(box, -v[3], -v[4]);
                layer.path.closeSubpath();
                layer.fill = true;
            } else {
                // Moves to the start of the arc without drawing. Otherwise arcTo would join the
                // arc to the path's current position with a line.
                layer.path.arcMoveTo(box, -v[3]);
                layer.path.arcTo(box, -v[3], -v[4]);
            }
        } else {
            failAt(failure, line.number, QStringLiteral("unknown command \"%1\"").arg(cmd));
            return nullptr;
        }
        def->layers.push_back(std::move(layer));
    }
    // The block had lines, but they may all have been WIDTH, INK or PAPER.
    if (def->layers.empty()) {
        failAt(failure, block.line, QStringLiteral("entry %1 draws nothing").arg(block.code));
        return nullptr;
    }
    return def;
}

// Matches exactly, capitals included. A new MarkKind needs a word here and a case in drawMark.
std::optional<MarkKind> markKindOf(const QString& word)
{
    static const std::pair<const char*, MarkKind> kinds[] = {
        {"TICK", MarkKind::Tick},        {"CROSSTICK", MarkKind::CrossTick},
        {"SLASH", MarkKind::Slash},      {"CROSS", MarkKind::Cross},
        {"CIRCLE", MarkKind::Circle},    {"DOT", MarkKind::Dot},
        {"ARROW", MarkKind::Arrow},      {"OPENARROW", MarkKind::OpenArrow},
        {"TRIANGLE", MarkKind::Triangle}};
    for (const auto& [name, kind] : kinds)
        if (word == QLatin1String(name))
            return kind;
    return std::nullopt;
}

// Line commands; lengths in millimetres.
std::shared_ptr<LineDef> parseLine(const Block& block, ParseFailure& failure)
{
    auto def = std::make_shared<LineDef>();
    def->code = block.code;
    def->name = block.name;
    std::vector<double> v;
    for (const SourceLine& line : block.body) {
        const QString& cmd = line.tokens[0];
        auto bad = [&](const QString& what) {
            failAt(failure, line.number, what);
            return nullptr;
        };
        if (cmd == QLatin1String("PEN")) {
            if (!numbersOf(line, v, failure))
                return nullptr;
            // Offset and width make two values and the dash lengths come in on/off pairs, so the
            // total is even. "PEN 0 1 2.5 1" is a centred pen of normal width with 2.5 mm dashes
            // and 1 mm gaps.
            if (v.size() < 2 || v.size() % 2 != 0)
                return bad(QStringLiteral("PEN needs an offset, a width and dash pairs"));
            if (std::abs(v[0]) > 20 || v[1] <= 0 || v[1] > 20)
                return bad(QStringLiteral("PEN offset or width out of range"));
            LineDef::Pen pen;
            pen.offset = v[0];
            pen.width = v[1];
            for (std::size_t i = 2; i < v.size(); ++i) {
                if (v[i] <= 0 || v[i] > 100)
                    return bad(QStringLiteral("PEN dash lengths must be above 0"));
                pen.dash << v[i];
            }
            def->pens.push_back(pen);
        } else if (cmd == QLatin1String("MARK") || cmd == QLatin1String("HEAD") ||
                   cmd == QLatin1String("TAIL")) {
            if (line.tokens.size() < 2)
                return bad(QStringLiteral("%1 needs a mark kind").arg(cmd));
            const auto kind = markKindOf(line.tokens[1]);
            if (!kind)
                return bad(QStringLiteral("unknown mark \"%1\"").arg(line.tokens[1]));
            // The second token is a word, so numbersOf would refuse this line; the numbers are
            // read from the third token on.
            v.clear();
            for (int i = 2; i < line.tokens.size(); ++i) {
                double x = 0;
                if (!toNumber(line.tokens[i], x))
                    return bad(QStringLiteral("\"%1\" is not a number").arg(line.tokens[i]));
                v.push_back(x);
            }
            if (cmd == QLatin1String("MARK")) {
                if (v.size() < 2 || v.size() > 3 || v[0] <= 0.05 || v[0] > 1000 || v[1] <= 0 ||
                    v[1] > 50)
                    return bad(QStringLiteral("MARK needs an interval, a size and a phase"));
                // Without a phase the first mark sits half an interval in. "MARK TICK 4 1.5"
                // starts at 2 mm, which leaves the start of the line free.
                def->marks.push_back({*kind, v[0], v[1], v.size() == 3 ? v[2] : v[0] / 2});
            } else {
                // End marks take just a size, since their place is given by the line's ends. A
                // second HEAD or TAIL in the entry replaces the first.
                if (v.size() != 1 || v[0] <= 0 || v[0] > 50)
                    return bad(QStringLiteral("%1 needs a size").arg(cmd));
                (cmd == QLatin1String("HEAD") ? def->head : def->tail) =
                    LineDef::EndMark{*kind, v[0]};
            }
        } else {
            return bad(QStringLiteral("unknown command \"%1\"").arg(cmd));
        }
    }
    if (def->pens.empty() && def->marks.empty()) {
        failAt(failure, block.line, QStringLiteral("entry %1 draws nothing").arg(block.code));
        return nullptr;
    }
    return def;
}

// Fill commands; a tile in millimetres, y up, repeated in both directions.
std::shared_ptr<FillDef> parseFill(const Block& block, ParseFailure& failure)
{
    auto def = std::make_shared<FillDef>();
    def->code = block.code;
    def->name = block.name;
    // Stroke width in millimetres for the primitives that follow, until a WIDTH line changes it.
    double width = 0.25;
    std::vector<double> v;
    for (const SourceLine& line : block.body) {
        const QString& cmd = line.tokens[0];
        if (!numbersOf(line, v, failure))
            return nullptr;
        const std::size_t n = v.size();
        auto bad = [&](const QString& what) {
            failAt(failure, line.number, what);
            return nullptr;
        };
        if (cmd == QLatin1String("TILE")) {
            // The lower bound keeps the tile size above zero, which tile() divides by. A later
            // TILE line changes the size without rescaling the primitives already read.
            if (n != 2 || v[0] < 0.2 || v[1] < 0.2 || v[0] > 50 || v[1] > 50)
                return bad(QStringLiteral("TILE needs a width and a height of 0.2 to 50 mm"));
            def->width = v[0];
            def->height = v[1];
            continue;
        }
        // The width is zero until TILE has been read, so it doubles as the sign that TILE came
        // first.
        if (def->width <= 0)
            return bad(QStringLiteral("TILE must come first"));
        if (!withinBox(v, 100.0))
            return bad(QStringLiteral("coordinate out of range"));
        FillDef::Prim prim;
        prim.width = width;
        if (cmd == QLatin1String("WIDTH")) {
            if (n != 1 || v[0] <= 0 || v[0] > 10)
                return bad(QStringLiteral("WIDTH needs one value"));
            width = v[0];
            continue;
        } else if (cmd == QLatin1String("LINE")) {
            if (n < 4 || n % 2 != 0 || n / 2 > kMaxPoints)
                return bad(QStringLiteral("LINE: wrong number of values"));
            prim.kind = FillDef::Prim::Line;
            prim.points = pointsOf(v);
        } else if (cmd == QLatin1String("FILLPOLYGON")) {
            if (n < 6 || n % 2 != 0 || n / 2 > kMaxPoints)
                return bad(QStringLiteral("FILLPOLYGON: wrong number of values"));
            prim.kind = FillDef::Prim::Polygon;
            prim.points = pointsOf(v);
        } else if (cmd == QLatin1String("DOT") || cmd == QLatin1String("CIRCLE")) {
            if (n != 3 || v[2] <= 0)
                return bad(QStringLiteral("%1: wrong number of values").arg(cmd));
            prim.kind = cmd == QLatin1String("DOT") ? FillDef::Prim::Dot : FillDef::Prim::Circle;
            // Just the centre is stored as a point, and tile() and Pattern() read it back as
            // points[0].
            prim.points << QPointF(v[0], v[1]);
            prim.radius = v[2];
        } else {
            return bad(QStringLiteral("unknown command \"%1\"").arg(cmd));
        }
        def->prims.push_back(std::move(prim));
    }
    if (def->prims.empty()) {
        failAt(failure, block.line, QStringLiteral("entry %1 draws nothing").arg(block.code));
        return nullptr;
    }
    return def;
}

// Parses the blocks of a library (read from path, or the given data) into entries.
template <typename Def, typename Parse>
bool loadLibrary(LibraryEntries<Def>& entries, const QString& path, const char* kind, bool replace,
                 Parse parse, int reservedUpTo, const QByteArray* data = nullptr)
{
    // Filled in by whichever step fails, the splitting or the parsing; report then turns it into
    // the engine error.
    ParseFailure failure;
    auto report = [&] {
        EngineError().Set(failure.line > 0
                              ? QStringLiteral("Library file \"%1\", line %2: %3")
                                    .arg(path)
                                    .arg(failure.line)
                                    .arg(failure.what)
                              : QStringLiteral("Library file \"%1\": %2").arg(path, failure.what));
        return false;
    };
    // Given data takes the place of the file, and path is then just a label for the messages.
    const auto blocks = data ? blocksOf(*data, kind, failure) : readBlocks(path, kind, failure);
    if (!blocks)
        return report();
    std::vector<std::shared_ptr<const Def>> defs;
    defs.reserve(blocks->size());
    for (const Block& block : *blocks) {
        // Codes from 0 to reservedUpTo are drawn by code in this file, so an entry with one of
        // them would never be shown. Symbols pass -1, which reserves none.
        if (block.code >= 0 && block.code <= reservedUpTo) {
            failure = {block.line, QStringLiteral("code %1 is a built-in style").arg(block.code)};
            return report();
        }
        auto def = parse(block, failure);
        if (!def)
            return report();
        // Collected aside until every block has parsed, so that an error in the last entry doesn't
        // leave the library half changed.
        defs.push_back(std::move(def));
    }
    // Nothing can fail from here on. Without replace the new entries join the old ones and take
    // over the codes they share.
    if (replace)
        entries.Clear();
    for (auto& def : defs)
        entries.Put(std::move(def));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers

double resolveDpi(const QPainter& painter, double dpi)
{
    // A dpi given by the caller wins; zero or less means asking the device. 96 is used when there
    // is no device or it reports no resolution.
    if (dpi > 0)
        return dpi;
    if (const QPaintDevice* device = painter.device())
        return device->logicalDpiX() > 0 ? device->logicalDpiX() : 96.0;
    return 96.0;
}

// Magenta marks a style whose code is not in the library, so that it stands out on the map instead
// of vanishing.
const QColor kFallbackColor(255, 0, 255);

// Restores what a drawing routine changes on the painter.
class PainterState {
public:
    // Saves pen, brush and transform when made and puts them back when destroyed, on early returns
    // too. Render hints, clip and opacity are not covered, and the painter must outlive it.
    explicit PainterState(QPainter& painter)
        : painter_(painter), pen_(painter.pen()), brush_(painter.brush()),
          transform_(painter.transform())
    {
    }
    const QTransform& transform() const { return transform_; }
    ~PainterState()
    {
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        painter_.setTransform(transform_);
    }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& painter_;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

// A zero vector gives (1, 0) rather than a division by zero, so a mark on a segment without length
// still has a direction.
QPointF unit(QPointF v)
{
    const double len = std::hypot(v.x(), v.y());
    return len > 0 ? v / len : QPointF(1, 0);
}

// Left of the direction as the viewer sees it on a y-down device.
QPointF leftNormal(QPointF u)
{
    // Heading right, (1, 0), this gives (0, -1), which is up on a device whose y grows downwards.
    return QPointF(u.y(), -u.x());
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Drops a point equal to the one before it, as such a segment has no direction. Equal points
// further apart stay, so a closed ring keeps its closing point.
QPolygonF withoutRepeats(const QPolygonF& line)
{
    QPolygonF out;
    out.reserve(line.size());
    for (const QPointF& p : line)
        if (out.isEmpty() || out.back() != p)
            out << p;
    return out;
}

// The polyline moved sideways by d pixels (positive: left), mitred at the vertices.
QPolygonF offsetPolyline(const QPolygonF& source, double d)
{
    const QPolygonF line = withoutRepeats(source);
    const int n = static_cast<int>(line.size());
    if (n < 2)
        return line;
    // A closed ring needs three different corners and the repeated first point, hence at least
    // four points.
    const bool closed = n >= 4 && line.front() == line.back();
    std::vector<QPointF> normals;
    for (int i = 0; i + 1 < n; ++i)
        normals.push_back(leftNormal(unit(line[i + 1] - line[i])));
    const int segments = n - 1;
    QPolygonF out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        int before = i - 1;
        int after = i;
        // The first and last points of a ring are one corner, so both use the last and the first
        // segment. For a square of five points these are segments 3 and 0, and both ends move
        // alike, which keeps the ring closed.
        if (closed && (i == 0 || i == n - 1)) {
            before = segments - 1;
            after = 0;
        }
        // An end of an open line has one segment and simply moves along that segment's normal.
        if (before < 0) {
            out << line[i] + normals[0] * d;
            continue;
        }
        if (after >= segments) {
            out << line[i] + normals[segments - 1] * d;
            continue;
        }
        const QPointF a = normals[static_cast<std::size_t>(before)];
        const QPointF b = normals[static_cast<std::size_t>(after)];
        const QPointF bisector = a + b;
        const double len = std::hypot(bisector.x(), bisector.y());
        // The line turns straight back here, so the two normals cancel and there is no bisector.
        // The normal of the next segment is used.
        if (len < 1e-9) {
            out << line[i] + b * d;
            continue;
        }
        // For a right-angled corner with d = 2 the cosine is 0.707, so the point moves 2.83 along
        // the bisector and both sides end up 2 pixels away. The lower bound of 0.25 holds the move
        // to four times d.
        const QPointF m = bisector / len;
        const double cosHalf = std::max(dot(m, b), 0.25); // limits the mitre at sharp turns
        out << line[i] + m * (d / cosHalf);
    }
    return out;
}

// Pens narrower than this many device pixels are drawn one pixel wide: a crisp hairline looks
// better than a smeared 1.2-pixel stroke, and takes the rasteriser's fast path.
constexpr double kHairlinePixels = 1.5;

// The pen of a stroke, made once per thread and kept: a map draws thousands of lines with a
// handful of pens, and a pen made anew costs two allocations.
const QPen& strokePen(const QColor& color, double width, const QVector<qreal>& dashPx)
{
    using Key = std::tuple<QRgb, double, QVector<qreal>>;
    // The reference handed out stays good until a later call on the same thread empties the map,
    // so use it at once, as setPen does, and don't keep it.
    thread_local std::map<Key, QPen> pens;
    const Key key{color.rgba(), width, dashPx};
    if (const auto it = pens.find(key); it != pens.end())
        return it->second;
    // Emptied as a whole when it grows large, for instance while zooming through many widths. Pens
    // are cheap enough to make again.
    if (pens.size() > 256)
        pens.clear();
    QPen pen(color, width);
    // A pen of one pixel stays one pixel under whatever transform the painter has.
    pen.setCosmetic(width <= 1.0);
    if (dashPx.isEmpty()) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        // Round caps would lengthen each dash by half the pen width at both ends and eat into the
        // gaps.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // Qt's dash lengths are in pen widths.
        QVector<qreal> pattern;
        // A 10-pixel dash of a 4-pixel pen becomes 2.5. strokePolyline raises the width to at
        // least 1, so the division is sound, and the minimum keeps very short dashes from becoming
        // zero.
        pattern.reserve(dashPx.size());
        for (qreal len : dashPx)
            pattern << std::max(len / width, 0.05);
        pen.setDashPattern(pattern);
    }
    return pens.emplace(key, pen).first->second;
}

// Leaves its pen set on the painter; DrawLine restores the old one through PainterState.
void strokePolyline(QPainter& painter, const QPolygonF& line, const QColor& color, double width,
                    const QVector<qreal>& dashPx)
{
    if (width < kHairlinePixels)
        width = 1.0;
    // A polyline is never filled: the brush stays as it is.
    painter.setPen(strokePen(color, width, dashPx));
    painter.drawPolyline(line);
}

// Draws one mark at p, where u is the line's direction as a unit vector and size is in pixels.
// Ticks and triangles stand on the line and rise to its left, arrows have their tip at p, and the
// others are centred on it. Pen and brush are left changed for the caller to restore.
void drawMark(QPainter& painter, MarkKind kind, QPointF p, QPointF u, double size,
              const QColor& color, double width)
{
    const QPointF n = leftNormal(u);
    if (width < kHairlinePixels)
        width = 1.0;
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(width <= 1.0);
    painter.setPen(pen);
    // The previous mark may have left a filling brush, which would fill the circle. The solid
    // kinds set their own brush below.
    painter.setBrush(ThreadNoBrush());
    const double s = size;
    const double halfWidth = s * 0.35;
    // Unit vectors at 45 degrees to the line, since u and n are perpendicular and of length 1.
    const QPointF diagA = (u + n) / std::sqrt(2.0);
    const QPointF diagB = (u - n) / std::sqrt(2.0);
    switch (kind) {
    case MarkKind::Tick:
        painter.drawLine(p, p + n * s);
        break;
    case MarkKind::CrossTick:
        painter.drawLine(p - n * (s / 2), p + n * (s / 2));
        break;
    case MarkKind::Slash:
        painter.drawLine(p - diagA * (s / 2), p + diagA * (s / 2));
        break;
    case MarkKind::Cross:
        painter.drawLine(p - diagA * (s / 2), p + diagA * (s / 2));
        painter.drawLine(p - diagB * (s / 2), p + diagB * (s / 2));
        break;
    case MarkKind::Circle:
        painter.drawEllipse(p, s / 2, s / 2);
        break;
    case MarkKind::Dot:
        painter.setBrush(color);
        painter.drawEllipse(p, s / 2, s / 2);
        break;
    case MarkKind::Arrow: {
        // The base lies one size behind the tip and is 0.7 sizes wide, so a 10-pixel arrow is 7
        // pixels across.
        const QPointF base = p - u * s;
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF{p, base + n * halfWidth, base - n * halfWidth});
        break;
    }
    case MarkKind::OpenArrow: {
        const QPointF base = p - u * s;
        painter.drawPolyline(QPolygonF{base + n * halfWidth, p, base - n * halfWidth});
        break;
    }
    case MarkKind::Triangle:
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF{p - u * (s / 2), p + u * (s / 2), p + n * (s * 0.8)});
        break;
    }
}

// Marks every interval pixels along the polyline, starting at phase.
void drawMarksAlong(QPainter& painter, const QPolygonF& line, const LineDef::Mark& mark,
                    double pxPerMm, const QColor& color, double width)
{
    const double interval = mark.interval * pxPerMm;
    const double size = mark.size * pxPerMm;
    double length = 0;
    for (int i = 0; i + 1 < line.size(); ++i)
        length += std::hypot(line[i + 1].x() - line[i].x(), line[i + 1].y() - line[i].y());
    // Marks closer than a pixel apart cannot be read; the pens alone still show the line.
    if (interval < 1.0 || length / interval > 20000)
        return;
    // at is the distance of the next mark from the start of the line, and segmentStart that of
    // segment i. Both only grow, so one pass over the points serves all the marks.
    double at = mark.phase * pxPerMm;
    double segmentStart = 0;
    int i = 0;
    // Take segments of 30 and 20 pixels, phase 10 and interval 20: marks fall at 10 and 30 on the
    // first segment, then the walk moves on and puts the last at 50. A mark right on a vertex
    // takes the direction of the segment that ends there. The tiny tolerance keeps a mark at the
    // very end from being lost to rounding.
    while (at <= length + 1e-9 && i + 1 < line.size()) {
        const QPointF a = line[i];
        const QPointF b = line[i + 1];
        const double segLen = std::hypot(b.x() - a.x(), b.y() - a.y());
        // The last segment is never left, so a distance slightly past the end through rounding is
        // clamped to the last point.
        if (at > segmentStart + segLen && i + 2 < line.size()) {
            segmentStart += segLen;
            ++i;
            continue;
        }
        const QPointF u = unit(b - a);
        const double t = segLen > 0 ? std::clamp((at - segmentStart) / segLen, 0.0, 1.0) : 0.0;
        drawMark(painter, mark.kind, a + (b - a) * t, u, size, color, width);
        at += interval;
    }
}

// Makes a built-in pattern of plain lines in the same form as a parsed entry, so that tile() and
// Pattern() treat both alike.
std::shared_ptr<FillDef> hatchDef(int code, std::initializer_list<QPolygonF> lines)
{
    auto def = std::make_shared<FillDef>();
    def->code = code;
    // Eight pixels on a 96 dpi screen, as the classic hatch brushes.
    def->width = def->height = 25.4 * 8 / 96;
    for (const QPolygonF& l : lines) {
        FillDef::Prim prim;
        prim.kind = FillDef::Prim::Line;
        prim.points = l;
        prim.width = 0.25;
        def->prims.push_back(prim);
    }
    return def;
}

const FillDef* builtinFill(int code)
{
    // The same tile size as hatchDef uses, so the lines run exactly from edge to edge and join up
    // with the next tile. The two formulas must change together.
    const double s = 25.4 * 8 / 96;
    const double h = s / 2;
    static const std::shared_ptr<FillDef> defs[] = {
        hatchDef(2, {QPolygonF{{0, h}, {s, h}}}),
        hatchDef(3, {QPolygonF{{h, 0}, {h, s}}}),
        hatchDef(4, {QPolygonF{{0, s}, {s, 0}}}),
        hatchDef(5, {QPolygonF{{0, 0}, {s, s}}}),
        hatchDef(6, {QPolygonF{{0, h}, {s, h}}, QPolygonF{{h, 0}, {h, s}}}),
        hatchDef(7, {QPolygonF{{0, s}, {s, 0}}, QPolygonF{{0, 0}, {s, s}}}),
    };
    // The array is indexed by the distance from kFillHorizontal, so its order must follow the
    // codes. Other codes give null and the caller looks in the library.
    if (code < kFillHorizontal || code > kLastBuiltinFillStyle)
        return nullptr;
    return defs[code - kFillHorizontal].get();
}

// The pattern for unknown fill codes: a 2.5 mm grid of lines through the middle of the tile.
// hatchDef is called without lines because its tile size is replaced here.
const FillDef& fallbackFill()
{
    static const std::shared_ptr<FillDef> def = [] {
        auto d = hatchDef(-1, {});
        d->width = d->height = 2.5;
        for (const QPolygonF& l :
             {QPolygonF{{0, 1.25}, {2.5, 1.25}}, QPolygonF{{1.25, 0}, {1.25, 2.5}}}) {
            FillDef::Prim prim;
            prim.points = l;
            prim.width = 0.3;
            d->prims.push_back(prim);
        }
        return d;
    }();
    return *def;
}

// Built-in dash patterns in millimetres.
QVector<qreal> builtinDash(int code)
{
    switch (code) {
    case kLineDash:
        return {2.5, 1.0};
    case kLineDot:
        return {0.4, 0.8};
    case kLineDashDot:
        return {2.5, 0.8, 0.4, 0.8};
    case kLineDashDotDot:
        return {2.5, 0.8, 0.4, 0.8, 0.4, 0.8};
    default:
        return {};
    }
}

// Millimetres to pixels for a dash pattern; an empty pattern stays empty, so solid lines stay
// solid.
QVector<qreal> scaled(const QVector<qreal>& mm, double factor)
{
    QVector<qreal> out;
    out.reserve(mm.size());
    for (qreal v : mm)
        out << v * factor;
    return out;
}

} // namespace

// Red is in the lowest byte, then green, then blue: 0x203040 has red 0x40, green 0x30 and blue
// 0x20. The top byte is ignored and the colour is opaque.
QColor ToQColor(ColorRef color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// ---------------------------------------------------------------------------------------------
// Symbols

SymbolLibrary::SymbolLibrary() = default;
SymbolLibrary::~SymbolLibrary() = default;

// No code is reserved, as there are no built-in symbols. The bitmaps are keyed by code and not by
// content, so they must go after a load that succeeded.
bool SymbolLibrary::LoadFromFile(const QString& fullPath, bool replace)
{
    const bool loaded = loadLibrary(entries_, fullPath, "SYMBOLS", replace, parseSymbol, -1);
    if (loaded) {
        // The symbols drawn before may have another drawing now.
        QMutexLocker lock(&bitmapsMutex_);
        bitmaps_.clear();
        ++generation_;
    }
    // The path names the file that replaced the contents; a file merely added to them leaves it
    // alone.
    if (loaded && replace)
        filePath_ = fullPath;
    return loaded;
}

void SymbolLibrary::Clear()
{
    entries_.Clear();
    QMutexLocker lock(&bitmapsMutex_);
    bitmaps_.clear();
    ++generation_;
}
int SymbolLibrary::Count() const
{
    return entries_.Count();
}
int SymbolLibrary::CodeAt(int index) const
{
    return entries_.CodeAt(index);
}
bool SymbolLibrary::Contains(int code) const
{
    return entries_.Contains(code);
}

QString SymbolLibrary::Name(int code) const
{
    const SymbolDef* def = entries_.Find(code);
    return def ? def->name : QString();
}

// A size of 120 is 12 points, which gives 16 pixels at 96 dpi and scale 1. A negative size counts
// as 0, and DrawSymbol then draws nothing.
double SymbolLibrary::SymbolSidePixels(const Style& style, double scale, double dpi)
{
    // SymbolSize is in tenths of a point.
    return std::max(style.SymbolSize, 0) / 10.0 / 72.0 * dpi * scale;
}

namespace {

// Vector drawing of one symbol (or the fallback cross when def is null).
void paintSymbol(QPainter& painter, const SymbolDef* def, QPointF centre, double side, double angle,
                 const QColor& ink)
{
    const double k = side / 100.0; // pixels per box unit
    // Works on top of the painter's own transform. A box point is scaled and flipped first, then
    // turned, then moved: with side 16 and angle 90 the point (50, 0) lands 8 pixels above the
    // centre. Positive angles turn counter-clockwise on the screen. The caller has to restore the
    // transform.
    QTransform t = painter.transform();
    t.translate(centre.x(), centre.y());
    t.rotate(-angle);
    t.scale(k, -k);
    painter.setTransform(t);
    painter.setBrush(ThreadNoBrush());
    if (!def) {
        // Widths here are in box units, so 1.5 / k is one and a half pixels; a small cross stays
        // visible.
        QPen pen(kFallbackColor, std::max(10.0, 1.5 / k), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(-40, -40), QPointF(40, 40));
        painter.drawLine(QPointF(-40, 40), QPointF(40, -40));
        return;
    }
    // Paper layers are painted white and not left transparent, so they hide the layers beneath
    // them and the map behind.
    const QColor paper(Qt::white);
    for (const SymbolDef::Layer& layer : def->layers) {
        const QColor& color = layer.paper ? paper : ink;
        if (layer.fill) {
            painter.fillPath(layer.path, color);
        } else {
            // Never thinner than one pixel: at 16 pixels a box unit is 0.16 pixels, so the default
            // width of 6 would come out at 0.96 and is raised to 6.25 units.
            QPen pen(color, std::max(layer.width, 1.0 / k), Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin);
            painter.strokePath(layer.path, pen);
        }
    }
}

// Screen and image painters get symbols from a cache of small bitmaps; printers and PDF keep
// vectors.
bool cachesBitmaps(const QPainter& painter, double side)
{
    // A bitmap fits only where one of its pixels meets one device pixel, hence the raster engine,
    // a pixel ratio of 1 and at most a shift in the transform. Larger symbols are drawn directly,
    // which keeps the cached images small.
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = painter.device();
    return side <= 256 && engine && engine->type() == QPaintEngine::Raster && device &&
           device->devicePixelRatioF() == 1.0 &&
           painter.transform().type() <= QTransform::TxTranslate;
}

} // namespace

// A pen that draws nothing, one for each thread. Qt pens share their data through a reference
// count, and threads using one common pen would contend for it.
const QPen& ThreadNoPen()
{
    // Made from a colour, so that it is not Qt's shared one.
    thread_local const QPen pen = [] {
        QPen p{QColor(Qt::black)};
        p.setStyle(Qt::NoPen);
        return p;
    }();
    return pen;
}

// The brush counterpart of ThreadNoPen, made from a colour and kept per thread for the same
// reasons.
const QBrush& ThreadNoBrush()
{
    thread_local const QBrush brush = [] {
        QBrush b{QColor(Qt::black)};
        b.setStyle(Qt::NoBrush);
        return b;
    }();
    return brush;
}

// Hashes the rounded side and angle held in the key, so symbols that differ by less than the
// rounding can share a bitmap.
size_t qHash(const SymbolLibrary::BitmapKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.code, key.color, key.side, key.angle, key.smooth);
}

// Draws as vectors where cachesBitmaps says no. Otherwise it fetches the bitmap for this look, or
// makes and stores it, and places it on whole pixels. The two mutexes are never held together, so
// they cannot block each other.
void SymbolLibrary::DrawSymbol(QPainter& painter, QPointF centre, const Style& style, double scale,
                               double dpi) const
{
    const double side = SymbolSidePixels(style, scale, resolveDpi(painter, dpi));
    // Written as a negation so that a NaN side is refused as well. A NaN angle or position would
    // otherwise reach the rounding below.
    if (!(side > 0) || !std::isfinite(side) || !std::isfinite(centre.x()) ||
        !std::isfinite(centre.y()) || !std::isfinite(style.SymbolAngle))
        return;
    const SymbolDef* def = entries_.Find(style.SymbolCode);
    const QColor ink = ToQColor(style.Color);
    PainterState state(painter);
    // The style keeps the angle in tenths of a degree.
    const double angle = std::fmod(std::fmod(style.SymbolAngle / 10.0, 360.0) + 360.0, 360.0);
    if (!cachesBitmaps(painter, side)) {
        // Threads drawing from this library share the layer paths, so one at a time works with
        // them.
        QMutexLocker lock(&pathsMutex_);
        paintSymbol(painter, def, centre, side, angle, ink);
        return;
    }
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    // The side is kept to an eighth of a pixel and the angle to a tenth of a degree: 16.03 becomes
    // 128, that is 16.0. An angle of 359.97 rounds to 3600, which the remainder turns into 0. The
    // fallback cross has a fixed colour, so its key leaves the style's colour out.
    const BitmapKey key{def ? style.SymbolCode : -1, def ? style.Color : 0u,
                        static_cast<int>(std::lround(side * 8)),
                        static_cast<int>(std::lround(angle * 10)) % 3600, smooth};
    QImage image;
    {
        // The lock covers just the lookup. image shares the cached pixels, so they remain even if
        // another thread empties the cache before they are drawn.
        QMutexLocker lock(&bitmapsMutex_);
        if (const auto it = bitmaps_.constFind(key); it != bitmaps_.constEnd())
            image = *it;
    }
    if (image.isNull()) {
        // Room for the box turned by any angle and for strokes over its edge.
        const int extent = static_cast<int>(std::ceil(side * 1.5)) + 4;
        // A 16-pixel symbol gets a 28-pixel bitmap, while the box turned by 45 degrees needs about
        // 23.
        image = QImage(extent, extent, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        {
            QMutexLocker lock(&pathsMutex_);
            // Drawn with the rounded side and angle from the key, not the exact ones, so the
            // bitmap is the same whichever request made it.
            paintSymbol(p, def, QPointF(extent / 2.0, extent / 2.0), key.side / 8.0,
                        key.angle / 10.0, ink);
        }
        p.end();
        QMutexLocker lock(&bitmapsMutex_);
        // Two threads may have made the same bitmap meanwhile; the later one simply replaces an
        // equal image. The cache is emptied as a whole when it grows too large.
        if (bitmaps_.size() > 4096)
            bitmaps_.clear();
        bitmaps_.insert(key, image);
    }
    painter.setTransform(state.transform());
    // Rounds the corner to a whole number, since a bitmap at a fractional offset would be blurred.
    // With the centre at 100.3 and a width of 28 the left edge is at 86.
    painter.drawImage(QPointF(std::floor(centre.x() - image.width() / 2.0 + 0.5),
                              std::floor(centre.y() - image.height() / 2.0 + 0.5)),
                      image);
}

// ---------------------------------------------------------------------------------------------
// Lines

LineLibrary::LineLibrary() = default;
LineLibrary::~LineLibrary() = default;

bool LineLibrary::LoadFromFile(const QString& fullPath, bool replace)
{
    const bool loaded =
        loadLibrary(entries_, fullPath, "LINES", replace, parseLine, kLastBuiltinLineStyle);
    // There is no drawing cache to empty here: strokePen keys its pens by colour, width and dash,
    // not by line code.
    if (loaded)
        ++generation_;
    if (loaded && replace)
        filePath_ = fullPath;
    return loaded;
}

void LineLibrary::Clear()
{
    entries_.Clear();
    ++generation_;
}
int LineLibrary::Count() const
{
    return entries_.Count();
}
int LineLibrary::CodeAt(int index) const
{
    return entries_.CodeAt(index);
}
bool LineLibrary::Contains(int code) const
{
    return entries_.Contains(code);
}

QString LineLibrary::Name(int code) const
{
    const LineDef* def = entries_.Find(code);
    return def ? def->name : QString();
}

// True for the built-in codes even with no file loaded, unlike Contains, which asks about loaded
// entries.
bool LineLibrary::Knows(int code) const
{
    return (code >= 0 && code <= kLastBuiltinLineStyle) || entries_.Contains(code);
}

// A width of 10 is 1 mm, about 3.8 pixels at 96 dpi and scale 1. Zero or negative widths still
// give the one-pixel line.
double LineLibrary::PenWidthPixels(int lineWidth, double scale, double dpi)
{
    // LineWidth is in tenths of a millimetre.
    return std::max(1.0, lineWidth * 0.1 * dpi / 25.4 * scale);
}

// Built-in codes are stroked directly with a dash, unknown codes as a magenta dashed line. A
// library style is drawn in layers: its pens, then the marks along the line, then the end marks on
// top.
void LineLibrary::DrawLine(QPainter& painter, const QPolygonF& polyline, const Style& style,
                           double scale, double dpi) const
{
    if (polyline.size() < 2 || style.LineStyle == kLineNone)
        return;
    // One bad point drops the whole line, since leaving the point out would draw a segment that
    // isn't in the data.
    for (const QPointF& p : polyline)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return;
    const double resolvedDpi = resolveDpi(painter, dpi);
    const double pxPerMm = resolvedDpi / 25.4 * scale;
    // The one-pixel minimum also feeds the growth factor below. A 1 mm line makes dashes and marks
    // about 3.3 times larger, and so does a thin line at a scale where 1 mm is one pixel.
    const double width = PenWidthPixels(style.LineWidth, scale, resolvedDpi);
    // Dashes and marks grow with lines thicker than 0.3 mm, as a heavy pen's pattern does.
    const double grow = std::max(1.0, width / (0.3 * pxPerMm));
    const QColor color = ToQColor(style.Color);
    PainterState state(painter);

    if (style.LineStyle >= 0 && style.LineStyle <= kLastBuiltinLineStyle) {
        strokePolyline(painter, polyline, color, width,
                       scaled(builtinDash(style.LineStyle), pxPerMm * grow));
        return;
    }
    const LineDef* def = entries_.Find(style.LineStyle);
    // At least 1.5 pixels wide, which is just enough to escape the hairline rule in
    // strokePolyline.
    if (!def) {
        strokePolyline(painter, polyline, kFallbackColor, std::max(width, 1.5),
                       scaled({2.0, 1.0}, pxPerMm * grow));
        return;
    }
    for (const LineDef::Pen& pen : def->pens) {
        const QPolygonF line =
            pen.offset == 0 ? polyline : offsetPolyline(polyline, pen.offset * pxPerMm * grow);
        // The minimum applies again after the multiplication, because a pen may be narrower than
        // the style's own width.
        strokePolyline(painter, line, color, std::max(1.0, width * pen.width),
                       scaled(pen.dash, pxPerMm * grow));
    }
    // Marks take their direction from the segments next to them, so repeated points must go. If
    // all the points coincide there is no direction, and just the pens have been drawn.
    const QPolygonF line = withoutRepeats(polyline);
    if (line.size() < 2)
        return;
    for (const LineDef::Mark& mark : def->marks)
        drawMarksAlong(painter, line, mark, pxPerMm * grow, color, width);
    if (def->head) {
        // The direction of the last segment, so that an arrow's tip is on the last point and it
        // points out of the line.
        const QPointF u = unit(line[line.size() - 1] - line[line.size() - 2]);
        drawMark(painter, def->head->kind, line.back(), u, def->head->size * pxPerMm * grow, color,
                 width);
    }
    if (def->tail) {
        // Taken from the second point to the first, so the tail mark also points away from the
        // line: for a line running right it points left.
        const QPointF u = unit(line[0] - line[1]);
        drawMark(painter, def->tail->kind, line.front(), u, def->tail->size * pxPerMm * grow, color,
                 width);
    }
}

// ---------------------------------------------------------------------------------------------
// Fills

FillLibrary::FillLibrary() = default;
FillLibrary::~FillLibrary() = default;

size_t qHash(const FillLibrary::TileKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.code, key.fore, key.back, key.transparent, key.pixelsPerMetre);
}

// Codes up to kLastBuiltinFillStyle are refused in a file. The tiles are dropped here; the brushes
// kept by the threads cannot be reached, and the raised generation makes them stop matching.
bool FillLibrary::LoadFromFile(const QString& fullPath, bool replace)
{
    const bool loaded =
        loadLibrary(entries_, fullPath, "FILLS", replace, parseFill, kLastBuiltinFillStyle);
    if (loaded) {
        QMutexLocker lock(&tilesMutex_);
        tiles_.clear();
        ++generation_;
    }
    if (loaded && replace)
        filePath_ = fullPath;
    return loaded;
}

void FillLibrary::Clear()
{
    entries_.Clear();
    QMutexLocker lock(&tilesMutex_);
    tiles_.clear();
    ++generation_;
}

int FillLibrary::Count() const
{
    return entries_.Count();
}
int FillLibrary::CodeAt(int index) const
{
    return entries_.CodeAt(index);
}
bool FillLibrary::Contains(int code) const
{
    return entries_.Contains(code);
}

QString FillLibrary::Name(int code) const
{
    const FillDef* def = entries_.Find(code);
    return def ? def->name : QString();
}

bool FillLibrary::Knows(int code) const
{
    return (code >= 0 && code <= kLastBuiltinFillStyle) || entries_.Contains(code);
}

// Returns one repeat of the pattern as an image, from the cache or newly drawn. A negative code
// marks the fallback, whose key ignores the style's colours because it looks the same for all of
// them.
QImage FillLibrary::tile(const FillDef& def, int code, const Style& style, double pxPerMm) const
{
    const bool fallback = code < 0;
    const TileKey key{code, fallback ? 0u : style.FillColor, fallback ? 0u : style.FillBackColor,
                      fallback || style.FillTransparent,
                      static_cast<int>(std::lround(pxPerMm * 1000))};
    {
        QMutexLocker lock(&tilesMutex_);
        if (const auto it = tiles_.constFind(key); it != tiles_.constEnd())
            return *it;
    }

    // Tiles repeat in whole pixels, so the size is rounded: the built-in hatch of 2.117 mm gives 8
    // pixels at 96 dpi. The minimum of 2 keeps a tiny scale from making an empty image.
    const int tw = std::max(2, static_cast<int>(std::lround(def.width * pxPerMm)));
    const int th = std::max(2, static_cast<int>(std::lround(def.height * pxPerMm)));
    QImage image(tw, th, QImage::Format_ARGB32_Premultiplied);
    image.fill(key.transparent ? QColor(Qt::transparent) : ToQColor(style.FillBackColor));
    const QColor fore = fallback ? kFallbackColor : ToQColor(style.FillColor);
    {
        QPainter p(&image);
        // Thin hatches stay crisp on a screen; smoothing pays off at print resolutions.
        p.setRenderHint(QPainter::Antialiasing, pxPerMm > 6.0);
        // Scaled from the rounded size and not from pxPerMm, so the pattern fills the tile exactly
        // and its lines meet at the seams.
        const double sx = tw / def.width;
        const double sy = th / def.height;
        for (int ox = -1; ox <= 1; ++ox) {
            for (int oy = -1; oy <= 1; ++oy) {
                // Tile millimetres (y up) to tile pixels, one tile over, so that lines
                // crossing an edge continue on the other side.
                QTransform t;
                // The pattern's y = 0 goes to the lower edge of the tile, and the negative scale
                // makes y run up from there.
                t.translate(ox * tw, th + oy * th);
                t.scale(sx, -sy);
                p.setTransform(t);
                for (const FillDef::Prim& prim : def.prims) {
                    // At least one pixel in tile millimetres: at 96 dpi a 0.25 mm line is widened
                    // to about 0.26.
                    const double penMm = std::max(prim.width, 1.0 / pxPerMm);
                    QPen pen(fore, penMm, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                    switch (prim.kind) {
                    case FillDef::Prim::Line:
                        p.setPen(pen);
                        p.setBrush(Qt::NoBrush);
                        p.drawPolyline(prim.points);
                        break;
                    case FillDef::Prim::Polygon:
                        p.setPen(Qt::NoPen);
                        p.setBrush(fore);
                        p.drawPolygon(prim.points);
                        break;
                    case FillDef::Prim::Dot:
                        p.setPen(Qt::NoPen);
                        p.setBrush(fore);
                        p.drawEllipse(prim.points[0], prim.radius, prim.radius);
                        break;
                    case FillDef::Prim::Circle:
                        p.setPen(pen);
                        p.setBrush(Qt::NoBrush);
                        p.drawEllipse(prim.points[0], prim.radius, prim.radius);
                        break;
                    }
                }
            }
        }
    }
    // The lock was free while drawing, so another thread may have stored the same tile; this
    // insert then replaces it with an equal one.
    QMutexLocker lock(&tilesMutex_);
    if (tiles_.size() > 512)
        tiles_.clear();
    tiles_.insert(key, image);
    return image;
}

// Chooses the brush for a fill style. False means there is nothing to draw, and out is then left
// as it was; an unknown code isn't a failure and gives the fallback pattern.
bool FillLibrary::brush(QBrush& out, const QPainter& painter, const Style& style, double scale,
                        double dpi) const
{
    if (style.FillStyle == kFillNone)
        return false;
    if (style.FillStyle == kFillSolid) {
        // Kept per thread, as the pens of strokes are.
        thread_local std::map<ColorRef, QBrush> solids;
        auto it = solids.find(style.FillColor);
        if (it == solids.end()) {
            if (solids.size() > 256)
                solids.clear();
            it = solids.emplace(style.FillColor, QBrush(ToQColor(style.FillColor))).first;
        }
        out = it->second;
        return true;
    }
    const double pxPerMm = resolveDpi(painter, dpi) / 25.4 * scale;
    // Catches a zero, negative or NaN resolution before the tile size is worked out from it.
    if (!(pxPerMm > 0) || !std::isfinite(pxPerMm))
        return false;
    // Built-in patterns are looked up first, then the library, then the fallback, which takes -1
    // as its code.
    const FillDef* def = builtinFill(style.FillStyle);
    int code = style.FillStyle;
    if (!def)
        def = entries_.Find(style.FillStyle);
    if (!def) {
        def = &fallbackFill();
        code = -1;
    }
    // The brush of this thread, over its own copy of the tile: a tile shared by the threads
    // would have its count contended for at every shape.
    using Key = std::tuple<const FillLibrary*, quint64, int, ColorRef, ColorRef, bool, int>;
    thread_local std::map<Key, QBrush> brushes;
    const bool fallback = code < 0;
    // The library's address and generation are part of the key because the map serves all
    // libraries on this thread. After a load the old brushes no longer match and stay until the
    // map is emptied.
    const Key key{this,
                  generation_.load(),
                  code,
                  fallback ? 0u : style.FillColor,
                  fallback ? 0u : style.FillBackColor,
                  fallback || style.FillTransparent,
                  static_cast<int>(std::lround(pxPerMm * 1000))};
    if (const auto it = brushes.find(key); it != brushes.end()) {
        out = it->second;
        return true;
    }
    if (brushes.size() > 512)
        brushes.clear();
    // copy() makes separate pixels for this thread; plain assignment would go on sharing them with
    // the cached tile.
    out = QBrush(tile(*def, code, style, pxPerMm).copy());
    brushes.emplace(key, out);
    return true;
}

// Gives the pattern as geometry in tile millimetres instead of an image. Solid and empty fills
// have no pattern: they return false and leave out untouched.
bool FillLibrary::Pattern(int code, FillPattern& out) const
{
    if (code == kFillSolid || code == kFillNone)
        return false;
    const FillDef* def = builtinFill(code);
    if (!def)
        def = entries_.Find(code);
    out = FillPattern();
    if (!def) {
        def = &fallbackFill();
        // Packed in the order ToQColor reads, with red lowest, which makes 0xFF00FF. It is set
        // just for the fallback; other patterns leave OwnColor at its initial value.
        out.OwnColor = kFallbackColor.red() | (kFallbackColor.green() << 8) |
                       (static_cast<ColorRef>(kFallbackColor.blue()) << 16);
    }
    out.Width = def->width;
    out.Height = def->height;
    for (const FillDef::Prim& prim : def->prims) {
        switch (prim.kind) {
        case FillDef::Prim::Line:
            // A polyline of n points becomes n - 1 separate strokes, so three points give two.
            for (qsizetype i = 1; i < prim.points.size(); ++i)
                out.Strokes.emplace_back(prim.points[i - 1], prim.points[i]);
            break;
        case FillDef::Prim::Polygon:
            // Polygons are reduced to the centre of their bounding box, and dots and circles to
            // their centre. Size and outline are not passed on.
            out.Marks.push_back(prim.points.boundingRect().center());
            break;
        case FillDef::Prim::Dot:
        case FillDef::Prim::Circle:
            out.Marks.push_back(prim.points[0]);
            break;
        }
    }
    return true;
}

void FillLibrary::DrawFill(QPainter& painter, const QPainterPath& path, const Style& style,
                           double scale, double dpi) const
{
    QBrush b = ThreadNoBrush();
    // fillPath takes the brush as an argument, so the painter's own pen and brush need no saving
    // here.
    if (!path.isEmpty() && brush(b, painter, style, scale, dpi))
        painter.fillPath(path, b);
}

// For a single ring, without building a path. Fewer than three points enclose no area and are
// skipped.
void FillLibrary::DrawFill(QPainter& painter, const QPolygonF& ring, const Style& style,
                           double scale, double dpi) const
{
    QBrush b = ThreadNoBrush();
    if (ring.size() < 3 || !brush(b, painter, style, scale, dpi))
        return;
    const QPen pen = painter.pen();
    const QBrush previous = painter.brush();
    // drawPolygon would outline the ring with the current pen, and the outline is a matter for the
    // line style.
    painter.setPen(ThreadNoPen());
    painter.setBrush(b);
    painter.drawPolygon(ring, Qt::OddEvenFill);
    painter.setPen(pen);
    painter.setBrush(previous);
}

// ---------------------------------------------------------------------------------------------
// Resources

bool Resources::LoadDefaultLibraries(const QString& folder)
{
    const QDir dir(folder);
    // Each result is kept in a variable so that all three files are tried. Joining the calls with
    // && would skip the remaining ones after the first failure.
    const bool symbols =
        symbols_.LoadFromFile(dir.filePath(QLatin1String(kDefaultSymbolLibraryFile)));
    const bool lines = lines_.LoadFromFile(dir.filePath(QLatin1String(kDefaultLineLibraryFile)));
    const bool fills = fills_.LoadFromFile(dir.filePath(QLatin1String(kDefaultFillLibraryFile)));
    return symbols && lines && fills;
}

void Resources::DrawRegion(QPainter& painter, const QPainterPath& path, const Style& style,
                           double scale, double dpi) const
{
    // The fill comes first, as it would otherwise cover the inner half of the outline.
    fills_.DrawFill(painter, path, style, scale, dpi);
    if (style.LineStyle == kLineNone)
        return;
    // Curves are flattened to points here, and each subpath, holes included, is outlined as a line
    // of its own.
    for (const QPolygonF& ring : path.toSubpathPolygons())
        lines_.DrawLine(painter, ring, style, scale, dpi);
}

// Runs the same parsing as a real load, into a library that is thrown away, so no library in use
// changes. label takes the place of the file path in the error message.
bool CheckLibraryText(const QByteArray& data, LibraryKind kind, const QString& label)
{
    switch (kind) {
    case LibraryKind::Symbols: {
        LibraryEntries<SymbolDef> scratch;
        return loadLibrary(scratch, label, "SYMBOLS", true, parseSymbol, -1, &data);
    }
    case LibraryKind::Lines: {
        LibraryEntries<LineDef> scratch;
        return loadLibrary(scratch, label, "LINES", true, parseLine, kLastBuiltinLineStyle, &data);
    }
    case LibraryKind::Fills: {
        LibraryEntries<FillDef> scratch;
        return loadLibrary(scratch, label, "FILLS", true, parseFill, kLastBuiltinFillStyle, &data);
    }
    }
    // Reached only with a value outside the enumeration.
    return false;
}

} // namespace engine
