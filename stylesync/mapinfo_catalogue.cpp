/*
 * Holds three tables of drawings keyed by number: line patterns made of strokes, marks and arrow
 * ends, 8 by 8 bit tiles for fills, and filled outlines for point symbols. The builders compose
 * them from small helpers, and each table is made on its first lookup and then kept unchanged
 * until the program ends. The lookups return pointers into these tables, so callers do not own the
 * result, and null means the number has no entry. The range checks and number lists work from
 * constants, not from the tables, so a new number belongs in both.
 */
#include "stylesync/mapinfo_catalogue.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QtMath>

#include <map>

namespace stylesync {

namespace {

// --- pens ------------------------------------------------------------------------------------

using Dashes = std::vector<double>;

// Dashes and dots of pens 3 to 25, on and off lengths in pen widths.
const Dashes kDashTable[] = {
    {1, 1},                    // 3
    {2, 1},                    // 4
    {3, 1},                    // 5
    {6, 2},                    // 6
    {12, 2},                   // 7
    {24, 4},                   // 8
    {4, 3},                    // 9
    {1, 4},                    // 10
    {4, 6},                    // 11
    {6, 4},                    // 12
    {12, 12},                  // 13
    {8, 2, 1, 2},              // 14
    {12, 1, 1, 1},             // 15
    {12, 1, 3, 1},             // 16
    {24, 6, 4, 6},             // 17
    {24, 3, 3, 3, 3, 3},       // 18
    {24, 3, 3, 3, 3, 3, 3, 3}, // 19
    {6, 3, 1, 3, 1, 3},        // 20
    {12, 2, 1, 2, 1, 2},       // 21
    {12, 2, 1, 2, 1, 2, 1, 2}, // 22
    {4, 1, 1, 1},              // 23
    {4, 1, 1, 1, 1, 1},        // 24
    {4, 1, 1, 1, 2, 1, 1, 1},  // 25
};

// The decorations that the families of pens from 32 on combine with their base lines.
const PenMark kDecorations[] = {
    {PenMarkKind::TickLeft, 8, 5},
    {PenMarkKind::TickRight, 8, 5},
    {PenMarkKind::CrossTick, 8, 4},
    {PenMarkKind::Slash, 8, 4},
    {PenMarkKind::Dot, 8, 2},
    {PenMarkKind::Circle, 10, 3},
    {PenMarkKind::Cross, 10, 3},
    {PenMarkKind::ToothLeft, 10, 5},
    {PenMarkKind::ToothAlternate, 10, 4},
    {PenMarkKind::Scallop, 10, 4},
    {PenMarkKind::Square, 10, 3},
    {PenMarkKind::Chevron, 10, 4},
    {PenMarkKind::TickLeft, 16, 8},
    {PenMarkKind::CrossTick, 4, 3},
};
// Pen numbers follow from this count: 14 entries give 32 to 45, one fewer gives 46 to 58, and
// three rounds give 71 to 112. An entry more or less would shift them against the fixed numbers
// from 59 and 113.
constexpr int kDecorationCount = static_cast<int>(std::size(kDecorations));

// The defaults give a solid ink line as wide as the pen.
PenStroke stroke(double offset, double widthFactor = 1, Dashes dashes = {}, bool paper = false)
{
    return PenStroke{offset, widthFactor, std::move(dashes), paper};
}

std::vector<PenStroke> solidBase()
{
    return {stroke(0)};
}
std::vector<PenStroke> dashedBase()
{
    return {stroke(0, 1, {6, 3})};
}
// Strokes one width thick, centred at 2 and -2, leave a clear gap of three widths.
std::vector<PenStroke> doubleBase()
{
    return {stroke(2, 1), stroke(-2, 1)};
}
std::vector<PenStroke> thickBase()
{
    return {stroke(0, 2.5)};
}
std::vector<PenStroke> dottedBase()
{
    return {stroke(0, 1, {1, 2})};
}

// Literal numbers and running counters have to meet exactly; together they give every number from
// 1 to 118 an entry, which IsPenPattern relies on.
std::map<int, PenPattern> buildPens()
{
    std::map<int, PenPattern> pens;
    // Assigns by key, so a number put twice would silently keep the later pattern. The values of
    // ends read head, tail, open, size.
    const auto put = [&](int number, std::vector<PenStroke> strokes,
                         std::vector<PenMark> marks = {}, PenEnds ends = {},
                         PenShape shape = PenShape::Straight) {
        pens[number] = PenPattern{number, std::move(strokes), std::move(marks), ends, shape};
    };
    // An entry without strokes, so looking up pen 1 succeeds and draws nothing, whereas null
    // stands for an unknown number.
    put(kPenNone, {});
    put(kPenSolid, solidBase());
    // The table begins at pen 3: that pen reads entry 0, and pen 25 reads the last, 22.
    for (int n = 3; n <= 25; ++n)
        put(n, {stroke(0, 1, kDashTable[n - 3])});
    // Parallel lines.
    put(26, doubleBase());
    put(27, {stroke(3, 1), stroke(0, 1), stroke(-3, 1)});
    put(28, {stroke(0, 3), stroke(4, 1), stroke(-4, 1)});
    put(29, {stroke(2, 2), stroke(-2, 1)});
    // Order matters: white two widths wide goes over ink four wide and leaves two rails of one
    // width each. The other way round, the ink would hide the white.
    put(30, {stroke(0, 4), stroke(0, 2, {}, true)});
    put(31, {stroke(2, 1, {6, 3}), stroke(-2, 1, {6, 3})});
    // A base line with each decoration.
    int n = 32;
    for (int d = 0; d < kDecorationCount; ++d)
        put(n++, solidBase(), {kDecorations[d]});
    // Leaves out the last decoration, so the counter stops after 58 and does not run into arrow
    // pen 59.
    for (int d = 0; d < kDecorationCount - 1; ++d)
        put(n++, dashedBase(), {kDecorations[d]});
    // Arrows: 59 to 70.
    put(59, solidBase(), {}, {true, false, false, 6});
    put(60, solidBase(), {}, {false, true, false, 6});
    put(61, solidBase(), {}, {true, true, false, 6});
    // Pens 62 to 64 repeat 59 to 61 with open arrows.
    put(62, solidBase(), {}, {true, false, true, 6});
    put(63, solidBase(), {}, {false, true, true, 6});
    put(64, solidBase(), {}, {true, true, true, 6});
    put(65, dashedBase(), {}, {true, false, false, 6});
    put(66, doubleBase(), {}, {true, false, false, 7});
    put(67, thickBase(), {}, {true, false, false, 5});
    put(68, solidBase(), {{PenMarkKind::Chevron, 10, 4}}, {true, false, false, 6});
    put(69, solidBase(), {}, {true, false, false, 4});
    put(70, solidBase(), {}, {true, false, false, 10});
    // Each base takes 14 numbers: the double line starts at 71, the thick one at 85 and the dotted
    // one at 99.
    n = 71;
    for (const auto& base : {doubleBase(), thickBase(), dottedBase()})
        for (int d = 0; d < kDecorationCount; ++d)
            put(n++, base, {kDecorations[d]});
    // Zigzags and waves: 113 to 118.
    put(113, solidBase(), {}, {}, PenShape::Zigzag);
    put(114, solidBase(), {}, {}, PenShape::Wave);
    put(115, doubleBase(), {}, {}, PenShape::Zigzag);
    put(116, thickBase(), {}, {}, PenShape::Wave);
    put(117, solidBase(), {{PenMarkKind::Dot, 8, 2}}, {}, PenShape::Zigzag);
    put(118, dashedBase(), {}, {}, PenShape::Wave);
    return pens;
}

// A local static is built on the first call, and the language guards against two threads building
// it at once. Nothing alters the map later, so pointers to its values hold until exit.
const std::map<int, PenPattern>& pens()
{
    static const std::map<int, PenPattern> table = buildPens();
    return table;
}

// --- brushes ---------------------------------------------------------------------------------

BrushTile tile(std::initializer_list<const char*> rows)
{
    // Missing rows stay blank, but the caller must give at most eight, each with at least eight
    // characters, as neither is checked.
    BrushTile t{};
    int r = 0;
    for (const char* row : rows) {
        std::uint8_t bits = 0;
        // Column 0 goes to the high bit, so "X......." becomes 0x80 and "....XXXX" becomes 0x0F.
        for (int c = 0; c < 8; ++c)
            if (row[c] == 'X')
                bits |= static_cast<std::uint8_t>(0x80 >> c);
        t[r++] = bits;
    }
    return t;
}

// Mirrors the tile over its main diagonal: the pixel in row 0, column 5 moves to row 5, column 0.
// Level lines turn upright at the same weight.
BrushTile transposed(const BrushTile& t)
{
    BrushTile out{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (t[r] & (0x80 >> c))
                out[c] |= static_cast<std::uint8_t>(0x80 >> r);
    return out;
}

// Asks the predicate about all 64 cells before it returns, so a lambda may capture loop variables
// by reference.
BrushTile byPredicate(auto set)
{
    BrushTile t{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (set(r, c))
                t[r] |= static_cast<std::uint8_t>(0x80 >> c);
    return t;
}

// Numbers 1, 2 and 9 to 11 get no tile; the rest up to 71 do. Computed stripes have periods that
// divide 8, so they join up where tiles meet.
std::map<int, BrushTile> buildBrushes()
{
    std::map<int, BrushTile> b;
    // The six hatches of 3..8.
    b[3] = byPredicate([](int r, int) { return r == 7; });
    b[4] = byPredicate([](int, int c) { return c == 7; });
    b[5] = byPredicate([](int r, int c) { return r == c; });
    b[6] = byPredicate([](int r, int c) { return r + c == 7; });
    b[7] = byPredicate([](int r, int c) { return r == 7 || c == 7; });
    b[8] = byPredicate([](int r, int c) { return r == c || r + c == 7; });
    // Screens of growing density (an ordered dither); the half tone is 51's checker.
    static const int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // The matrix holds each value from 0 to 63 once, so a level lights exactly that many of the 64
    // pixels: 4 lights four, 56 lights 56. Pixels lit at one level stay lit at the higher ones.
    const int levels[] = {4, 8, 16, 24, 40, 48, 56};
    for (int i = 0; i < 7; ++i)
        b[12 + i] = byPredicate([&](int r, int c) { return kBayer[r][c] < levels[i]; });
    // Lines by spacing and thickness (the single line every 8 pixels is 3 and 4): horizontal
    // 19..23, vertical 24..28.
    const int spacing[] = {4, 2, 8, 8, 4};
    // Paired with the spacing by index: 2 and 1 light every second row, 8 and 4 light rows 0 to 3.
    const int thickness[] = {1, 1, 2, 4, 2};
    for (int i = 0; i < 5; ++i) {
        b[19 + i] = byPredicate([&](int r, int) { return r % spacing[i] < thickness[i]; });
        b[24 + i] = transposed(b[19 + i]);
    }
    // Diagonals "/" 29..33 and "\" 34..38, denser or wider than 5 and 6.
    const int dSpacing[] = {4, 4, 8, 8, 8};
    const int dThickness[] = {1, 2, 2, 3, 5};
    for (int i = 0; i < 5; ++i) {
        b[29 + i] =
            byPredicate([&](int r, int c) { return (r + c) % dSpacing[i] < dThickness[i]; });
        // The 8 keeps the difference positive, because % in C++ keeps the sign. At row 0, column 7
        // with spacing 4, 1 % 4 is 1 and fails the test for thickness 1, but -7 % 4 is -3 and
        // would set a stray pixel.
        b[34 + i] =
            byPredicate([&](int r, int c) { return (r - c + 8) % dSpacing[i] < dThickness[i]; });
    }
    // Grids 39..43 and diagonal grids 44..48.
    b[39] = byPredicate([](int r, int c) { return r % 4 == 3 || c % 4 == 3; });
    b[40] = byPredicate([](int r, int c) { return r >= 6 || c >= 6; });
    // The parity test keeps every other pixel of brush 7's lines, so the grid looks dotted.
    b[41] = byPredicate([](int r, int c) { return (r == 7 || c == 7) && (r + c) % 2 == 0; });
    b[42] = byPredicate([](int r, int c) { return r % 2 == 1 || c % 2 == 1; });
    b[43] = byPredicate([](int r, int c) { return r == 7 || c == 7 || (r == 3 && c == 3); });
    b[44] = byPredicate([](int r, int c) { return (r + c) % 4 == 3 || (r - c + 8) % 4 == 0; });
    b[45] = byPredicate([](int r, int c) { return (r + c) % 8 < 2 || (r - c + 8) % 8 < 2; });
    b[46] = byPredicate(
        [](int r, int c) { return ((r + c) % 8 == 7 || (r - c + 8) % 8 == 0) && r % 2 == 0; });
    b[47] = byPredicate([](int r, int c) { return (r + c) % 8 == 7 || r == 3; });
    b[48] = byPredicate([](int r, int c) { return (r - c + 8) % 8 == 0 || c == 3; });
    // Drawn tiles.
    b[49] = tile({"XXXXXXXX", "X.......", "X.......", "X.......", "XXXXXXXX", "....X...",
                  "....X...", "....X..."});
    b[50] = transposed(b[49]);
    b[51] = tile({"X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X",
                  "X.X.X.X.", ".X.X.X.X"});
    b[52] = tile({"XXXX....", "XXXX....", "XXXX....", "XXXX....", "....XXXX", "....XXXX",
                  "....XXXX", "....XXXX"});
    b[53] = tile({"...XX...", "..X..X..", ".X....X.", "X......X", "X......X", ".X....X.",
                  "..X..X..", "...XX..."});
    b[54] = tile({"........", "..XXX...", ".X...X..", "X.....XX", "........", "........",
                  "........", "........"});
    b[55] = tile({"X......X", ".X....X.", "..X..X..", "...XX...", "........", "........",
                  "........", "........"});
    b[56] = tile({"X......X", "X......X", ".X....X.", "..XXXX..", "...XX...", "...XX...",
                  "..X..X..", "XX....XX"});
    b[57] = tile({"X...X...", ".X.X.X..", "..X...X.", ".X.X...X", "X...X...", "...X.X.X",
                  "..X...X.", ".X...X.X"});
    b[58] = tile({"XXXXXXXX", "X..X...X", "X..X...X", "XXXXXXXX", "X..X...X", "X..X...X",
                  "X..X...X", "X..X...X"});
    b[59] = tile({"X...X...", ".X.X.X.X", "..X...X.", ".X.X.X.X", "X...X...", ".X.X.X.X",
                  "..X...X.", ".X.X.X.X"});
    b[60] = tile({"XXXX....", "........", "........", "........", "....XXXX", "........",
                  "........", "........"});
    b[61] = transposed(b[60]);
    b[62] = tile({"........", "...X....", "...X....", ".XXXXX..", "...X....", "...X....",
                  "........", "........"});
    b[63] = tile({"........", ".X...X..", "..X.X...", "...X....", "..X.X...", ".X...X..",
                  "........", "........"});
    b[64] = tile({"........", "..XXX...", ".X...X..", ".X...X..", ".X...X..", "..XXX...",
                  "........", "........"});
    b[65] = tile({"........", ".XXXX...", ".X..X...", ".X..X...", ".XXXX...", "........",
                  "........", "........"});
    // One pixel in each row and each column, so the dots look scattered but cover evenly.
    b[66] = tile({"X.......", "....X...", "......X.", ".X......", ".....X..", "..X.....",
                  ".......X", "...X...."});
    b[67] = tile({"XXXXXXXX", "X...X...", "X...X...", "XXXXXXXX", "..X...X.", "..X...X.",
                  "XXXXXXXX", "X...X..."});
    b[68] = tile({"X.......", ".X.....X", "..X...X.", "...X.X..", "....X...", "...X....",
                  "..X.....", ".X......"});
    b[69] = tile({"..XXX...", ".XXXXX..", ".XXXXX..", ".XXXXX..", "..XXX...", "........",
                  "........", "........"});
    b[70] = tile({"...X....", "..XXX...", ".XXXXX..", "XXXXXXX.", "........", "........",
                  "........", "........"});
    b[71] = tile({"...X....", "........", ".X...X..", "........", "X.....X.", "........",
                  ".X...X..", "........"});
    return b;
}

const std::map<int, BrushTile>& brushes()
{
    static const std::map<int, BrushTile> table = buildBrushes();
    return table;
}

// --- vector symbols --------------------------------------------------------------------------

QPolygonF regular(int n, double r, double startDeg, double cx = 0, double cy = 0)
{
    // Start angle 90 puts the first corner straight above the centre, as the sine is subtracted
    // and y grows downward: regular(4, 44, 90) begins at (0, -44).
    QPolygonF p;
    for (int i = 0; i < n; ++i) {
        const double a = qDegreesToRadians(startDeg + i * 360.0 / n);
        // y down: angles turn clockwise on screen, so "up" is -90.
        p << QPointF(cx + r * std::cos(a), cy - r * std::sin(a));
    }
    return p;
}

QPolygonF starShape(int n, double outer, double inner)
{
    QPolygonF p;
    // Outer and inner corners alternate, so five points give ten corners 36 degrees apart, the
    // first at the top.
    for (int i = 0; i < 2 * n; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = qDegreesToRadians(90 + i * 180.0 / n);
        p << QPointF(r * std::cos(a), -r * std::sin(a));
    }
    return p;
}

QPolygonF squareShape(double h, double cx = 0, double cy = 0)
{
    return QPolygonF(QRectF(cx - h, cy - h, 2 * h, 2 * h));
}

QPainterPath area(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    // addPolygon leaves the outline open; closing it gives ring() the last edge and a proper
    // mitred corner there.
    path.closeSubpath();
    return path;
}

QPainterPath disc(double cx, double cy, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// The area a stroke of the given width covers.
QPainterPath stroked(const QPainterPath& path, double width)
{
    // Half the width lies on either side of the path: a ring 6 wide on a square of 36 covers 33 to
    // 39. Flat caps end a line exactly at its points.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(path);
}

QPainterPath ring(const QPolygonF& polygon, double width = 6)
{
    return stroked(area(polygon), width);
}

QPainterPath circleRing(double cx, double cy, double r, double width = 6)
{
    return stroked(disc(cx, cy, r), width);
}

QPainterPath lines(std::initializer_list<QLineF> segments, double width)
{
    QPainterPath path;
    for (const QLineF& s : segments) {
        path.moveTo(s.p1());
        path.lineTo(s.p2());
    }
    return stroked(path, width);
}

QPolygonF shifted(const QPolygonF& polygon, double dx, double dy)
{
    return polygon.translated(dx, dy);
}

// Shadowed symbols: the shape moved down-right in ink, the face in white, its outline in ink.
VectorSymbolShape shadowed(const QPolygonF& shape)
{
    // For a half side of 30 the shadow spans -22 to 38 and the outline reaches out to -35.5, so
    // all of it stays inside the box. Larger shapes could leave it.
    return {area(shifted(shape, 8, 8)), area(shifted(shape, -3, -3)),
            ring(shifted(shape, -3, -3), 5)};
}

std::map<int, VectorSymbolShape> buildSymbols()
{
    std::map<int, VectorSymbolShape> s;
    const QPolygonF square = squareShape(36);
    const QPolygonF diamond = regular(4, 44, 90);
    const QPolygonF star = starShape(5, 46, 19);
    // A triangle centred by its corners sits high, from y -46 to 23; the shift by 6 brings it to
    // -40 to 29.
    const QPolygonF triangle = shifted(regular(3, 46, 90), 0, 6);
    const QPolygonF triangleDown = shifted(regular(3, 46, -90), 0, -6);
    // Stored empty so that FindVectorSymbol returns a blank shape for 31 and not null.
    s[31] = {};
    s[32] = {area(square), {}, {}};
    s[33] = {area(diamond), {}, {}};
    s[34] = {disc(0, 0, 40), {}, {}};
    s[35] = {area(star), {}, {}};
    s[36] = {area(triangle), {}, {}};
    s[37] = {area(triangleDown), {}, {}};
    s[38] = {ring(square), {}, {}};
    s[39] = {ring(diamond), {}, {}};
    s[40] = {circleRing(0, 0, 40), {}, {}};
    s[41] = {ring(star), {}, {}};
    s[42] = {ring(triangle), {}, {}};
    s[43] = {ring(triangleDown), {}, {}};
    s[44] = shadowed(squareShape(30));
    s[45] = shadowed(regular(4, 38, 90));
    s[46] = {disc(5, 5, 36), disc(-3, -3, 34), circleRing(-3, -3, 34, 5)};
    s[47] = shadowed(starShape(5, 40, 16));
    s[48] = shadowed(shifted(regular(3, 40, 90), 0, 4));
    s[49] = {lines({{-42, 0, 42, 0}, {0, -42, 0, 42}}, 10), {}, {}};
    s[50] = {lines({{-32, -32, 32, 32}, {-32, 32, 32, -32}}, 10), {}, {}};
    s[51] = {lines({{-42, 0, 42, 0}, {-21, -36, 21, 36}, {-21, 36, 21, -36}}, 8), {}, {}};
    // united() merges ring and cross into one outline. Simply adding the paths could leave holes
    // where they overlap, since a path is filled by the odd-even rule by default.
    s[52] = {
        circleRing(0, 0, 42).united(lines({{-28, -28, 28, 28}, {-28, 28, 28, -28}}, 6)), {}, {}};
    s[53] = {
        ring(squareShape(38)).united(lines({{-38, -38, 38, 38}, {-38, 38, 38, -38}}, 6)), {}, {}};
    s[54] = {ring(squareShape(38)).united(lines({{-38, 0, 38, 0}, {0, -38, 0, 38}}, 6)), {}, {}};
    s[55] = {lines({{-24, 46, -24, -46}}, 6)
                 .united(area(QPolygonF({{-24, -46}, {34, -30}, {-24, -14}}))),
             {},
             {}};
    s[56] = {disc(0, -18, 24).united(area(QPolygonF({{-20, -6}, {20, -6}, {0, 46}}))),
             disc(0, -18, 9),
             {}};
    s[57] = {area(QPolygonF({{-34, 40}, {34, 40}, {34, -8}, {0, -42}, {-34, -8}})), {}, {}};
    s[58] = {ring(QPolygonF(QRectF(-28, -4, 56, 48)))
                 .united(lines({{0, -4, 0, -46}, {-14, -32, 14, -32}}, 6)),
             {},
             {}};
    s[59] = {
        area(QPolygonF({{0, -46}, {-30, -8}, {-12, -8}, {-12, 44}, {12, 44}, {12, -8}, {30, -8}})),
        {},
        {}};
    s[60] = {
        area(QPolygonF({{46, 0}, {8, -30}, {8, -12}, {-44, -12}, {-44, 12}, {8, 12}, {8, 30}})),
        {},
        {}};
    s[61] = {circleRing(0, 0, 34, 12), {}, {}};
    {
        QPainterPath half;
        half.moveTo(0, 0);
        // Qt counts angles anticlockwise from three o'clock, so 90 plus a sweep of 180 fills the
        // left half.
        half.arcTo(QRectF(-40, -40, 80, 80), 90, 180);
        half.closeSubpath();
        s[62] = {circleRing(0, 0, 40).united(half), {}, {}};
    }
    s[63] = {
        ring(squareShape(36)).united(area(QPolygonF({{-36, 36}, {36, 36}, {-36, -36}}))), {}, {}};
    s[64] = {ring(regular(6, 44, 90)), {}, {}};
    s[65] = {area(regular(6, 44, 90)), {}, {}};
    s[66] = {area(starShape(4, 48, 10)).united(ring(starShape(4, 30, 8), 4)),
             {},
             circleRing(0, 0, 22, 4)};
    s[67] = {ring(squareShape(42)).united(area(squareShape(20))), {}, {}};
    return s;
}

const std::map<int, VectorSymbolShape>& symbols()
{
    static const std::map<int, VectorSymbolShape> table = buildSymbols();
    return table;
}

} // namespace

bool IsPenPattern(int number)
{
    return number >= 1 && number <= kPenPatternCount;
}

// True for 1 and 2 as well, which have no tile, so a caller must deal with none and solid before
// it looks one up.
bool IsBrushPattern(int number)
{
    return number >= 1 && number <= kBrushPatternCount && (number < 9 || number > 11);
}

bool IsVectorSymbol(int number)
{
    return number >= kFirstVectorSymbol && number <= kLastVectorSymbol;
}

std::vector<int> PenPatternNumbers()
{
    std::vector<int> out;
    for (int n = 1; n <= kPenPatternCount; ++n)
        out.push_back(n);
    return out;
}

// Skipping 9 to 11 leaves 68 numbers, so position and number part ways: 12 is at index 8.
std::vector<int> BrushPatternNumbers()
{
    std::vector<int> out;
    for (int n = 1; n <= kBrushPatternCount; ++n)
        if (IsBrushPattern(n))
            out.push_back(n);
    return out;
}

// The whole name has to match; only case is ignored.
bool IsVectorSymbolFont(const QString& fontName)
{
    return fontName.compare(QLatin1String("Map Symbols"), Qt::CaseInsensitive) == 0 ||
           fontName.compare(QLatin1String("MapInfo Symbols"), Qt::CaseInsensitive) == 0;
}

const PenPattern* FindPenPattern(int number)
{
    const auto it = pens().find(number);
    return it == pens().end() ? nullptr : &it->second;
}

// Null covers two cases the caller has to tell apart: none and solid, and numbers not in use.
const BrushTile* FindBrushTile(int number)
{
    const auto it = brushes().find(number);
    return it == brushes().end() ? nullptr : &it->second;
}

const VectorSymbolShape* FindVectorSymbol(int number)
{
    const auto it = symbols().find(number);
    return it == symbols().end() ? nullptr : &it->second;
}

} // namespace stylesync
