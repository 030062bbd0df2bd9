/*
 * Turns map geometries into an ASCII DXF drawing. Add resolves the style of a geometry and passes
 * it on to the region, polyline or text writer, which appends finished entities to body_. While
 * doing so these writers also widen extents_, register fonts in styles_ and draw handles from
 * nextHandle_. Document wraps the collected body in the header, tables, blocks and objects that
 * refer to those three, so a document holds just what was added before it was built. Save writes
 * that document to disk. The free functions at the top format numbers and codes, and match
 * colours, line weights and fill patterns to what the format offers.
 */
#include "engine/dxf_writer.h"

#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/resource_library.h"

#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace engine {

namespace {

// Degrees to radians as a factor; dividing by it turns radians back into degrees.
constexpr double kRad = std::numbers::pi / 180.0;

// Handles of the objects every file holds; the entities and text styles take theirs from
// kFirstFreeHandle on.
enum FixedHandle : unsigned {
    kBlockRecordTable = 0x1,
    kLayerTable = 0x2,
    kStyleTable = 0x3,
    kLtypeTable = 0x5,
    kViewTable = 0x6,
    kUcsTable = 0x7,
    kVportTable = 0x8,
    kAppidTable = 0x9,
    kDimstyleTable = 0xA,
    kRootDictionary = 0xC,
    kGroupDictionary = 0xD,
    kLayoutDictionary = 0xE,
    kPlotStyleDictionary = 0xF,
    kPlotStylePlaceholder = 0x10,
    kStandardStyle = 0x11,
    kActiveVport = 0x12,
    kLtypeByBlock = 0x13,
    kLtypeByLayer = 0x14,
    kLtypeContinuous = 0x15,
    kLayer0 = 0x16,
    kAppidAcad = 0x17,
    kDimstyleStandard = 0x18,
    kModelSpaceRecord = 0x19,
    kPaperSpaceRecord = 0x1A,
    kModelSpaceBlock = 0x1B,
    kModelSpaceEnd = 0x1C,
    kPaperSpaceBlock = 0x1D,
    kPaperSpaceEnd = 0x1E,
    kModelLayout = 0x1F,
    kPaperLayout = 0x20,
    // Fixed handles must stay distinct and below this value, because NextHandle counts up from
    // here and a handle may occur only once in a drawing.
    kFirstFreeHandle = 0x30,
};

// Handles are written as upper-case hexadecimal without a prefix, so 0x1A becomes "1A".
QByteArray Hex(unsigned handle)
{
    return QByteArray::number(handle, 16).toUpper();
}

// Writes a fixed-point number with a dot, never an exponent: 12.5 goes from "12.5000000000" to
// "12.5", and 3 becomes "3.0" because the last zero after the dot stays. NaN and infinity become
// "0.0", since the format has no text for them.
QByteArray Num(double v)
{
    if (!std::isfinite(v))
        return "0.0";
    QByteArray s = QByteArray::number(v, 'f', 10);
    while (s.endsWith('0') && !s.endsWith(".0"))
        s.chop(1);
    // A tiny negative such as -1e-12 rounds to "-0.0" and loses its sign here.
    return s == "-0.0" ? QByteArray("0.0") : s;
}

// One group of the format: the code on a line of its own, padded to three characters, then the
// value on the next. Each value must be free of line breaks, or the reader would take the rest of
// it for the next code.
void Put(QByteArray& out, int code, const QByteArray& value)
{
    out += QByteArray::number(code).rightJustified(3, ' ');
    out += '\n';
    out += value;
    out += '\n';
}

void Put(QByteArray& out, int code, int value)
{
    Put(out, code, QByteArray::number(value));
}

void PutNum(QByteArray& out, int code, double value)
{
    Put(out, code, Num(value));
}

// A point spreads over three codes ten apart: code 10 puts x under 10, y under 20 and a zero z
// under 30.
void PutPoint(QByteArray& out, int code, double x, double y)
{
    PutNum(out, code, x);
    PutNum(out, code + 10, y);
    PutNum(out, code + 20, 0.0);
}

// The head of every object: its type, its handle and its owner's (0 for none).
void PutHead(QByteArray& out, const char* type, unsigned handle, unsigned owner)
{
    // The entity type under code 0 also ends the object before it, so this must be the first thing
    // written for an object.
    Put(out, 0, type);
    Put(out, 5, Hex(handle));
    Put(out, 330, Hex(owner));
}

// The head of an entity, on layer 0.
void PutEntityHead(QByteArray& out, const char* type, unsigned handle, unsigned owner)
{
    // The class marker 100 follows the handles and comes before the layer; the caller then adds
    // the marker of the concrete entity class and its data.
    PutHead(out, type, handle, owner);
    Put(out, 100, "AcDbEntity");
    Put(out, 8, "0");
}

// 0x00BBGGRR as the 0x00RRGGBB of a true colour.
int TrueColor(ColorRef c)
{
    // Red and blue trade places and green stays: 0x000000FF, pure red, becomes 0x00FF0000.
    return static_cast<int>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// The nearest of the first nine colours of the CAD palette, for the fields that want one.
int NearestBasicColor(ColorRef c)
{
    // The order is that of the palette numbers, which start at 1, so the entry at index i is
    // colour i + 1.
    static constexpr std::array<std::array<int, 3>, 9> kBasic = {{{255, 0, 0},
                                                                  {255, 255, 0},
                                                                  {0, 255, 0},
                                                                  {0, 255, 255},
                                                                  {0, 0, 255},
                                                                  {255, 0, 255},
                                                                  {255, 255, 255},
                                                                  {128, 128, 128},
                                                                  {192, 192, 192}}};
    const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>((c >> 16) & 0xFF);
    int best = 7, bestDistance = 0;
    for (int i = 0; i < 9; ++i) {
        const auto& k = kBasic[static_cast<std::size_t>(i)];
        const int d = (k[0] - r) * (k[0] - r) + (k[1] - g) * (k[1] - g) + (k[2] - b) * (k[2] - b);
        // The first entry is taken whatever its distance, which gives bestDistance a real value.
        // On a tie the lower colour number stays.
        if (i == 0 || d < bestDistance) {
            best = i + 1;
            bestDistance = d;
        }
    }
    // Black and white are one colour there: the one that stands out from the background.
    return best == 8 && r + g + b < 100 ? 7 : best;
}

// A line width (tenths of a millimetre) as the nearest line weight the format allows
// (hundredths of a millimetre).
int LineWeight(int lineWidth)
{
    static constexpr std::array<int, 24> kWeights = {0,  5,   9,   13,  15,  18,  20,  25,
                                                     30, 35,  40,  50,  53,  60,  70,  80,
                                                     90, 100, 106, 120, 140, 158, 200, 211};
    // Tenths become hundredths: a width of 3 asks for 30 and gets it, 1 asks for 10 and gets 9,
    // and 22 asks for 220 and gets the largest, 211. On a tie the thinner weight wins, so 130
    // gives 120.
    const int want = lineWidth * 10;
    return *std::min_element(kWeights.begin(), kWeights.end(), [want](int a, int b) {
        return std::abs(a - want) < std::abs(b - want);
    });
}

// Returns a copy of the ring without the repeated closing point, because closed loops are marked
// by a flag in the file and a repeated point would add an edge of no length. A lone point is kept.
std::vector<Point> OpenRing(const Points& ring)
{
    std::vector<Point> pts = ring.Data();
    if (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    return pts;
}

// ---------------------------------------------------------------------------------------------
// Hatch patterns

// One line family of a pattern as pattern files give it: its angle, a point it passes, the
// step to the next line (along it, across it) and its dashes (0 a dot, negative a gap).
struct PatternLine {
    double angle;
    double baseX, baseY;
    double along, across;
    std::vector<double> dashes;
};

// A pattern at its natural size. The spacing is the divisor from which PatternCodes gets the
// scale, so it has to agree with the across steps of the lines.
struct StandardPattern {
    const char* name;
    double spacing; // between neighbouring lines
    std::vector<PatternLine> lines;
};

// The standard patterns of the metric pattern file that the map's hatches come nearest to.
const StandardPattern kPatternLine{"LINE", 3.175, {{0, 0, 0, 0, 3.175, {}}}};
const StandardPattern kPatternAnsi31{"ANSI31", 3.175, {{45, 0, 0, 0, 3.175, {}}}};
const StandardPattern kPatternNet{
    "NET", 3.175, {{0, 0, 0, 0, 3.175, {}}, {90, 0, 0, 0, 3.175, {}}}};
const StandardPattern kPatternAnsi37{
    "ANSI37", 3.175, {{45, 0, 0, 0, 3.175, {}}, {135, 0, 0, 0, 3.175, {}}}};
// Dots 1.5875 apart in rows 1.5875 apart, each row shifted by half a step (0.79375) against the
// one before.
const StandardPattern kPatternDots{"DOTS", 1.5875, {{0, 0, 0, 0.79375, 1.5875, {0, -1.5875}}}};

// What Nearest found: a pattern to use, how far to turn it and how wide to space it. The pointer
// refers to one of the constants above, so nothing owns it.
struct NearestPattern {
    const StandardPattern* pattern = nullptr;
    double angle = 0.0;   // the pattern turned by, degrees
    double spacing = 0.0; // between lines, millimetres
};

// A remainder that is not negative for a positive m, unlike that of fmod: Mod(-30, 180) is 150.
double Mod(double v, double m)
{
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

// Compares directions of lines, not of arrows, so angles half a turn apart are equal. The second
// test catches pairs on both sides of the seam: 179.5 and 0.5 differ by 179 and match at a
// tolerance of 2.
bool SameAngle(double a, double b, double tolerance)
{
    const double d = Mod(a - b, 180.0);
    return d < tolerance || d > 180.0 - tolerance;
}

// The spacing of the lines a stroke of the tile makes when the tile repeats: the lattice
// step along the stroke gives the area of a cell per line, shared by the tile's parallel
// strokes that lie on distinct lines.
double FamilySpacing(const FillPattern& p, double angle, const std::vector<double>& offsets)
{
    // Tries the steps from tile to tile, up to 12 tiles each way, and keeps the one that runs most
    // nearly along the stroke. The range of b starts at 0 because the opposite step describes the
    // same line.
    const double ux = std::cos(angle * kRad), uy = std::sin(angle * kRad);
    double best = 1e9, step = 0.0;
    for (int a = -12; a <= 12; ++a) {
        for (int b = 0; b <= 12; ++b) {
            // Steps with a common factor are multiples of a shorter one in the same direction.
            // They would give too long a step and so too narrow a spacing.
            if ((a == 0 && b == 0) || std::gcd(a, b) != 1)
                continue;
            const double vx = a * p.Width, vy = b * p.Height;
            const double len = std::hypot(vx, vy);
            const double off = std::abs(vx * uy - vy * ux) / len; // sine of the angle between
            if (off < best - 1e-9) {
                best = off;
                step = len;
            }
        }
    }
    // For an 8 by 8 tile and a stroke at 45 degrees the step is (8, 8), 11.31 long, and the lines
    // lie 64 / 11.31 = 5.66 apart. If no step comes within a sine of 0.02 of the stroke, the
    // shorter side of the tile serves as an estimate.
    double base = best < 0.02 ? p.Width * p.Height / step : std::min(p.Width, p.Height);
    std::vector<double> across;
    for (double o : offsets)
        across.push_back(Mod(o, base));
    // Offsets are first folded into one repeat of the spacing, then sorted so that neighbours can
    // be compared. Strokes closer than 2 percent of the base count as pieces of one line. With a
    // base of 8, offsets 2, 2.1 and 6 make two lines, hence a spacing of 4.
    std::sort(across.begin(), across.end());
    int lines = 0;
    for (std::size_t i = 0; i < across.size(); ++i)
        if (i == 0 || across[i] - across[i - 1] > base * 0.02)
            ++lines;
    if (lines > 1 && across.back() - across.front() > base * 0.98)
        --lines; // the first and the last are one line across the tile's edge
    return base / std::max(1, lines);
}

// Reduces a fill tile to one of the five patterns above. Strokes are grouped by direction: none at
// all gives dots, two groups at right angles give a net, and otherwise the first group alone
// decides and the rest is dropped.
NearestPattern Nearest(const FillPattern& p)
{
    struct Family {
        double angle;
        std::vector<double> offsets;
    };
    std::vector<Family> families;
    for (const QLineF& s : p.Strokes) {
        // A stroke without length has no direction to group by.
        if (s.length() < 1e-9)
            continue;
        // Folding the direction into half a turn makes a stroke count the same whichever end it
        // was drawn from. The offset is the signed distance of its line from the origin, which
        // tells parallel lines apart.
        const double angle = Mod(std::atan2(s.dy(), s.dx()) / kRad, 180.0);
        const double offset =
            -s.p1().x() * std::sin(angle * kRad) + s.p1().y() * std::cos(angle * kRad);
        auto it = std::find_if(families.begin(), families.end(),
                               [&](const Family& f) { return SameAngle(f.angle, angle, 2.0); });
        if (it == families.end())
            families.push_back({angle, {offset}});
        else
            it->offsets.push_back(offset);
    }
    NearestPattern out;
    if (families.empty()) {
        out.pattern = &kPatternDots;
        // Each mark gets an equal share of the tile, and the side of a square of that area is the
        // spacing: 4 marks on 8 by 8 give 4. A tile without marks counts as having one, which
        // avoids a division by zero.
        out.spacing = std::sqrt(p.Width * p.Height / std::max<std::size_t>(1, p.Marks.size()));
        return out;
    }
    // Decides between the upright and the slanted variant of a pattern. The slanted ones already
    // contain 45 degrees, so that much is taken off the turn.
    const auto diagonal = [](double a) {
        return SameAngle(a, 45.0, 3.0) || SameAngle(a, 135.0, 3.0);
    };
    for (std::size_t i = 0; i < families.size(); ++i)
        for (std::size_t j = i + 1; j < families.size(); ++j) {
            if (!SameAngle(families[i].angle - families[j].angle, 90.0, 3.0))
                continue;
            // A net looks the same after a quarter turn, so only the angle within 90 degrees
            // matters. Groups at 46 and 136 give the slanted net turned by 1; groups at 10 and 100
            // give the upright net turned by 10. The spacing of the first group serves for both.
            const double first = Mod(families[i].angle, 90.0);
            out.pattern = diagonal(first) ? &kPatternAnsi37 : &kPatternNet;
            out.angle = diagonal(first) ? first - 45.0 : first;
            out.spacing = FamilySpacing(p, families[i].angle, families[i].offsets);
            return out;
        }
    const Family& f = families.front();
    // A single group at 135 degrees becomes the slanted pattern turned by 90, one at 30 degrees
    // the level pattern turned by 30.
    out.pattern = diagonal(f.angle) ? &kPatternAnsi31 : &kPatternLine;
    out.angle = diagonal(f.angle) ? f.angle - 45.0 : f.angle;
    out.spacing = FamilySpacing(p, f.angle, f.offsets);
    return out;
}

// The pattern part of a hatch entity: the standard pattern turned and scaled to the spacing
// (in drawing units), its lines written out as readers draw them.
QByteArray PatternCodes(const NearestPattern& n, double spacing)
{
    // For a wanted spacing of 6.35 and a pattern spaced 3.175 the scale is 2, and it applies to
    // base points, steps and dashes alike.
    const double scale = spacing / n.pattern->spacing;
    QByteArray out;
    PutNum(out, 52, Mod(n.angle, 360.0));
    PutNum(out, 41, scale);
    Put(out, 77, 0);
    // The number of line families has to match the groups written below, as does the number of
    // dashes under code 79 in each of them.
    Put(out, 78, static_cast<int>(n.pattern->lines.size()));
    const double c = std::cos(n.angle * kRad), s = std::sin(n.angle * kRad);
    for (const PatternLine& line : n.pattern->lines) {
        // Two turns are at work: the base point turns with the whole pattern, while the step is
        // given relative to its own line and turns by the full angle of that line. For a line at
        // 90 degrees with a step across of 3.175, the step in drawing axes is (-3.175, 0).
        const double angle = line.angle + n.angle;
        const double lc = std::cos(angle * kRad), ls = std::sin(angle * kRad);
        PutNum(out, 53, Mod(angle, 360.0));
        PutNum(out, 43, (c * line.baseX - s * line.baseY) * scale);
        PutNum(out, 44, (s * line.baseX + c * line.baseY) * scale);
        PutNum(out, 45, (lc * line.along - ls * line.across) * scale);
        PutNum(out, 46, (ls * line.along + lc * line.across) * scale);
        Put(out, 79, static_cast<int>(line.dashes.size()));
        for (double d : line.dashes)
            PutNum(out, 49, d * scale);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Texts

// A text as the content of a multi-line text: line breaks as paragraph breaks, the
// characters that start codes escaped, control characters as blanks. Pieces of at most 250
// bytes, never cut inside a character or a code.
QList<QByteArray> MTextPieces(const QStringList& lines)
{
    // Starting with one empty piece keeps back() valid and means that an empty text still yields a
    // piece, which the caller needs to write the closing code 1.
    QList<QByteArray> pieces{QByteArray()};
    // A token is a whole character or a whole escape code and goes to a new piece if it would not
    // fit, which is what keeps pieces from being cut inside one.
    const auto add = [&](const QByteArray& token) {
        if (pieces.back().size() + token.size() > 250)
            pieces.append(QByteArray());
        pieces.back() += token;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            add("\\P");
        // Going through code points rather than UTF-16 units keeps surrogate pairs together, so a
        // character outside the basic plane is encoded as one token.
        for (const char32_t c : lines[i].toUcs4()) {
            if (c == U'\\')
                add("\\\\");
            else if (c == U'{')
                add("\\{");
            else if (c == U'}')
                add("\\}");
            else if (c < 0x20)
                add(" ");
            else
                add(QString::fromUcs4(&c, 1).toUtf8());
        }
    }
    return pieces;
}

// Replaces the characters that names in symbol tables may not hold: "A:B" becomes "A_B". Different
// names can therefore end up equal, which StyleName has to deal with.
QByteArray SafeTableName(const QString& name)
{
    QString out = name.trimmed();
    for (QChar& c : out)
        if (QStringLiteral("<>/\\\":;?*|=,`").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return out.toUtf8();
}

} // namespace

// The library is kept by pointer and must outlive the writer; null selects a built-in one when a
// pattern is needed. The view scale is a divisor later on, so zero, negative and non-finite values
// fall back to 0.01.
DxfWriter::DxfWriter(const FillLibrary* fills, double viewScale)
    : fills_(fills), viewScale_(std::isfinite(viewScale) && viewScale > 0 ? viewScale : 0.01),
      nextHandle_(kFirstFreeHandle)
{
}

// Entities and text styles share this one counter, which keeps their handles apart. Document
// writes its current value as the seed for handles that other programs add.
unsigned DxfWriter::NextHandle()
{
    return nextHandle_++;
}

// Opens an entity in model space and counts it. Call it only once the data is known to be fit for
// writing, because the head cannot be taken back. The caller must go on with the class marker and
// the data of the entity.
void DxfWriter::Begin(const char* type, ColorRef color, int lineWidth)
{
    PutEntityHead(body_, type, NextHandle(), kModelSpaceRecord);
    Put(body_, 420, TrueColor(color));
    // Without a positive width the weight is left out, and the entity takes that of its layer.
    if (lineWidth > 0)
        Put(body_, 370, LineWeight(lineWidth));
    ++entities_;
}

// A geometry's own style wins over the inherited one, and a default style fills in if there is
// neither. Types that match none of the branches write nothing.
void DxfWriter::Add(const Geometry& g, const Style* inherited)
{
    const Style* own = g.GetStyle();
    const Style style = own ? *own : inherited ? *inherited : Style();
    const int type = g.GeometryType();
    if (type == kGeoCompound) {
        const auto& group = static_cast<const GeoCompound&>(g);
        // Members count from 1. Each gets the style resolved here, so in nested groups a member
        // without a style takes that of the nearest group that has one.
        for (int i = 1; i <= group.PartCount(); ++i)
            if (const Geometry* m = group.Member(i))
                Add(*m, &style);
        return;
    }
    if (type == kGeoPoint) {
        const auto& p = static_cast<const GeoPoint&>(g);
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return;
        Begin("POINT", style.Color, 0);
        Put(body_, 100, "AcDbPoint");
        PutPoint(body_, 10, p.X, p.Y);
        extents_.Unite(Point{p.X, p.Y});
        return;
    }
    if (type == kGeoText) {
        // The resolved style is not passed on, as texts carry a text style of their own.
        AddText(static_cast<const GeoText&>(g));
        return;
    }
    if (IsRegionLike(type)) {
        // Shapes are brought down to plain regions and lines first, so the writers below need to
        // know only rings and point lists. A conversion that yields nothing writes nothing.
        if (const std::unique_ptr<GeoRegion> region = g.ConvertToRegion())
            AddRegion(*region, style);
        return;
    }
    if (IsLineLike(type)) {
        if (const std::unique_ptr<GeoLine> line = g.ConvertToLine())
            for (const Points& part : line->Parts())
                if (part.Count() >= 2)
                    AddPolyline(part, style, false);
    }
}

// Rings that are really lines take no part in the fill and are drawn open; the others are drawn
// closed.
void DxfWriter::AddRegion(const GeoRegion& region, const Style& style)
{
    std::vector<const Points*> areas;
    std::vector<bool> line(region.Parts().size());
    for (std::size_t i = 0; i < region.Parts().size(); ++i) {
        const Points& ring = region.Parts()[i];
        line[i] = IsLineRing(ring);
        if (!line[i] && OpenRing(ring).size() >= 3)
            areas.push_back(&ring);
    }
    // The areas go into one fill together, because a hole shows only if it is in the same hatch as
    // the ring around it. The fill precedes the outlines so that they are drawn over it.
    if (!areas.empty())
        AddFill(areas, style);
    for (std::size_t i = 0; i < region.Parts().size(); ++i) {
        const Points& ring = region.Parts()[i];
        if (ring.Count() >= 2)
            AddPolyline(ring, style, !line[i]);
    }
}

void DxfWriter::AddFill(const std::vector<const Points*>& rings, const Style& style)
{
    if (style.FillStyle == kFillNone)
        return;
    // The map fills solid whatever the transparency says.
    if (style.FillStyle == kFillSolid) {
        AddHatch(rings, style.FillColor, {}, {});
        return;
    }
    // Built on the first call that gets this far and shared by all writers after that.
    static const FillLibrary kBuiltIn;
    FillPattern pattern;
    // A fill style the library does not know leaves the region with its outlines only.
    if (!(fills_ ? *fills_ : kBuiltIn).Pattern(style.FillStyle, pattern))
        return;
    const NearestPattern nearest = Nearest(pattern);
    // Millimetres on paper become drawing units: 3.175 mm at a view scale of 0.01 is 3.175 / 10 =
    // 0.3175 units.
    const double spacing = nearest.spacing / (1000.0 * viewScale_);
    if (!(spacing > 0) || !std::isfinite(spacing))
        return;
    // An opaque pattern takes two hatches, a solid one in the back colour and the lines over it,
    // so this one has to come first. A pattern with a colour of its own gets no background.
    if (!style.FillTransparent && !pattern.OwnColor)
        AddHatch(rings, style.FillBackColor, {}, {});
    AddHatch(rings, pattern.OwnColor.value_or(style.FillColor), nearest.pattern->name,
             PatternCodes(nearest, spacing));
}

// Writes the rings as the loops of one hatch. An empty pattern means a solid fill, and the name is
// then ignored.
void DxfWriter::AddHatch(const std::vector<const Points*>& rings, ColorRef color,
                         const QByteArray& name, const QByteArray& pattern)
{
    std::vector<Points> loops;
    for (const Points* ring : rings) {
        const std::vector<Point> pts = OpenRing(*ring);
        // A ring with too few points or a non-finite coordinate is left out alone, and the
        // remaining rings are still filled.
        if (pts.size() >= 3 && std::all_of(pts.begin(), pts.end(), [](const Point& p) {
                return std::isfinite(p.X) && std::isfinite(p.Y);
            }))
            loops.emplace_back(pts);
    }
    if (loops.empty())
        return;
    // Taken from the filtered loops, so that depth[i] belongs to loops[i]. A ring, a hole in it
    // and an island in that hole have depths 0, 1 and 2 and get the flags 3, 2 and 3.
    const std::vector<int> depth = RingDepths(loops);
    Begin("HATCH", color, 0);
    Put(body_, 100, "AcDbHatch");
    // This point holds the elevation, and the three values after it the direction of extrusion,
    // straight up. They have to come before the loops, where codes 10 and 20 are vertices.
    PutPoint(body_, 10, 0.0, 0.0);
    PutNum(body_, 210, 0.0);
    PutNum(body_, 220, 0.0);
    PutNum(body_, 230, 1.0);
    Put(body_, 2, pattern.isEmpty() ? QByteArray("SOLID") : name);
    Put(body_, 70, pattern.isEmpty() ? 1 : 0);
    Put(body_, 71, 0);
    Put(body_, 91, static_cast<int>(loops.size()));
    for (std::size_t i = 0; i < loops.size(); ++i) {
        // Outer boundaries are external polyline paths; the parity of the nesting makes holes.
        Put(body_, 92, depth[i] % 2 == 0 ? 3 : 2);
        Put(body_, 72, 0);
        Put(body_, 73, 1);
        // The reader takes exactly this many vertices, so the count must come from the same list
        // as the loop below.
        Put(body_, 93, loops[i].Count());
        for (const Point& p : loops[i].Data()) {
            PutNum(body_, 10, p.X);
            PutNum(body_, 20, p.Y);
            extents_.Unite(p);
        }
        Put(body_, 97, 0);
    }
    Put(body_, 75, 0);
    Put(body_, 76, 1);
    // The pattern groups have their place between the pattern type (76) and the count of seed
    // points (98), which is zero here. For a solid fill nothing is inserted.
    body_ += pattern;
    Put(body_, 98, 0);
}

void DxfWriter::AddPolyline(const Points& points, const Style& style, bool closed)
{
    const std::vector<Point> pts = closed ? OpenRing(points) : points.Data();
    if (pts.size() < 2)
        return;
    // One bad coordinate drops the whole line, since leaving out a single point would change its
    // shape. The test comes before Begin, so neither a handle nor half an entity is left behind.
    for (const Point& p : pts)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return;
    Begin("LWPOLYLINE", style.Color, style.LineWidth);
    Put(body_, 100, "AcDbPolyline");
    Put(body_, 90, static_cast<int>(pts.size()));
    // The flag draws the last edge back to the first point, which is why OpenRing took the
    // repeated point away.
    Put(body_, 70, closed ? 1 : 0);
    for (const Point& p : pts) {
        PutNum(body_, 10, p.X);
        PutNum(body_, 20, p.Y);
        extents_.Unite(p);
    }
}

// Gives the table name of the text style for a font and registers the font on first use. Document
// later writes one STYLE record for each entry, so names used by texts have their record.
QByteArray DxfWriter::StyleName(const QString& fontName)
{
    auto it = styles_.find(fontName);
    if (it != styles_.end())
        return it->second.first;
    QByteArray name = SafeTableName(fontName);
    // The name Standard belongs to the style that Document writes itself, so a font of that name
    // becomes "Standard_Standard".
    if (name.isEmpty() || name.compare("Standard", Qt::CaseInsensitive) == 0)
        name = "Standard_" + name;
    for (const auto& [font, entry] : styles_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            name += "_" + Hex(nextHandle_);
    return styles_.emplace(fontName, std::make_pair(name, NextHandle())).first->second.first;
}

// Writes each part of a text as a multi-line text of its own, all with the same font, size and
// alignment.
void DxfWriter::AddText(const GeoText& text)
{
    const TextStyle& ts = text.GetTextStyle();
    const TextLineMetrics m = MeasureTextLine(ts, viewScale_);
    // Written as a negation so that NaN is turned away too. The cap height is also a divisor
    // further down.
    if (!(m.CapHeight > 0) || !std::isfinite(m.Height))
        return;
    // The nine alignments run row by row from the top left: 5 is column 2, row 1, thus right and
    // middle. The format counts them in the same order from 1. Values out of range are treated as
    // top left.
    const int align = ts.Align >= 0 && ts.Align <= 8 ? ts.Align : 0;
    const int col = align % 3, row = align / 3;
    const QByteArray style = StyleName(ts.FontName);
    for (const TextPart& part : text.Parts()) {
        if (part.Text.isEmpty() || !std::isfinite(part.X) || !std::isfinite(part.Y))
            continue;
        const QStringList textLines = TextLines(part.Text);
        const auto lines = static_cast<int>(textLines.size());
        const TextExtent box = MeasureText(part.Text, ts, viewScale_);
        // The box the map letters in, about the anchor before the turn (y up). Readers place a
        // multi-line text by the top of its capitals, by the middle between that and the base
        // line of its last line, or by the foot of that line's descenders.
        const double left = -col * box.Width / 2.0;
        const double top = row * box.Height / 2.0;
        // With one line of height 5, ascent 4 and capitals of 3, row 0 has its top at 0, the top
        // of the capitals at -1 and the base line at -4, so the text is placed at -1. In row 1 the
        // top is 2.5, the two become 1.5 and -1.5, and their middle is 0.
        const double capTop = top - (m.Ascent - m.CapHeight);
        const double lastBase = top - (lines - 1) * m.Height - m.Ascent;
        const double at = row == 0   ? capTop
                          : row == 2 ? top - box.Height
                                     : (capTop + lastBase) / 2.0;
        const double angle = part.Angle + ts.Angle;
        const double c = std::cos(angle * kRad), s = std::sin(angle * kRad);
        // Turns a position in the box about the anchor and moves it to the place of the part.
        const auto place = [&](double x, double y) {
            return Point{part.X + c * x - s * y, part.Y + s * x + c * y};
        };
        // The four turned corners bound the lettering, so a slanted text counts with its full
        // reach in the extents.
        for (const auto& [x, y] :
             {std::pair{left, top}, std::pair{left + box.Width, top},
              std::pair{left, top - box.Height}, std::pair{left + box.Width, top - box.Height}})
            extents_.Unite(place(x, y));
        // Only the height is shifted. The reader aligns sideways by the attachment code, so x
        // stays on the anchor.
        const Point insert = place(0.0, at);
        Begin("MTEXT", ts.Color, 0);
        Put(body_, 100, "AcDbMText");
        PutPoint(body_, 10, insert.X, insert.Y);
        PutNum(body_, 40, m.CapHeight);
        // A reference width of zero keeps the reader from wrapping lines; breaks come only from
        // the text itself.
        PutNum(body_, 41, 0.0);
        Put(body_, 71, align + 1);
        Put(body_, 72, 1);
        const QList<QByteArray> pieces = MTextPieces(textLines);
        // All pieces but the last go under code 3, and the last under code 1, which ends the text.
        // The order of the pieces is the order of the text.
        for (qsizetype i = 0; i < pieces.size(); ++i)
            Put(body_, i + 1 < pieces.size() ? 3 : 1, pieces[i]);
        Put(body_, 7, style);
        PutNum(body_, 42, box.Width);
        PutNum(body_, 43, capTop - lastBase);
        PutNum(body_, 50, Mod(angle, 360.0));
        // Base lines as far apart as the map sets them (the factor counts five thirds of the
        // capitals).
        Put(body_, 73, 2);
        PutNum(body_, 44, std::clamp(m.Height / (m.CapHeight * 5.0 / 3.0), 0.25, 4.0));
        if (!ts.Transparent) {
            Put(body_, 90, 1);
            // The palette colour is for readers that ignore the true colour that follows it.
            Put(body_, 63, NearestBasicColor(ts.BackColor));
            Put(body_, 421, TrueColor(ts.BackColor));
            PutNum(body_, 45, std::clamp(m.Height / m.CapHeight, 1.0, 5.0));
            Put(body_, 441, 0);
        }
    }
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure on the
// way leaves an existing file as it was.
bool DxfWriter::Save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("Cannot create the file %1: %2").arg(path, file.errorString()),
                    false);
    const QByteArray data = Document();
    // A short write skips the commit, and the temporary file is then discarded.
    if (file.write(data) != data.size() || !file.commit())
        return Fail(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()),
                    false);
    return true;
}

// Builds the whole file without changing the writer, so it can be called again after more
// geometries were added. Sections and the codes inside an object stand in the order readers
// expect; records refer to each other by the fixed handles, so they can point ahead.
QByteArray DxfWriter::Document() const
{
    QByteArray out;
    const bool empty = extents_.IsEmpty();
    // Limits, view centre and view height need ordinary numbers, so an empty drawing uses a
    // rectangle of zeros for them and keeps the inverted values for the extents alone.
    const Rect e = empty ? Rect{0.0, 0.0, 0.0, 0.0} : extents_;
    // An empty drawing has its extents turned inside out, as CAD programs write them.
    const Point extMin = empty ? Point{1e20, 1e20} : Point{e.Left, e.Bottom};
    const Point extMax = empty ? Point{-1e20, -1e20} : Point{e.Right, e.Top};
    const auto section = [&](const char* name) {
        Put(out, 0, "SECTION");
        Put(out, 2, name);
    };
    const auto endSection = [&] { Put(out, 0, "ENDSEC"); };
    const auto variable = [&](const char* name) { Put(out, 9, name); };

    section("HEADER");
    variable("$ACADVER");
    Put(out, 1, "AC1021");
    // Texts of this version are UTF-8 whatever the code page says; GIS readers go by the code
    // page alone, so it names UTF-8.
    variable("$DWGCODEPAGE");
    Put(out, 3, "ANSI_65001");
    variable("$INSBASE");
    PutPoint(out, 10, 0.0, 0.0);
    variable("$EXTMIN");
    PutPoint(out, 10, extMin.X, extMin.Y);
    variable("$EXTMAX");
    PutPoint(out, 10, extMax.X, extMax.Y);
    variable("$LIMMIN");
    PutNum(out, 10, e.Left);
    PutNum(out, 20, e.Bottom);
    variable("$LIMMAX");
    PutNum(out, 10, e.Right);
    PutNum(out, 20, e.Top);
    variable("$LTSCALE");
    PutNum(out, 40, 1.0);
    variable("$TEXTSTYLE");
    Put(out, 7, "Standard");
    variable("$CLAYER");
    Put(out, 8, "0");
    variable("$LUNITS");
    Put(out, 70, 2);
    variable("$INSUNITS");
    Put(out, 70, 6); // metres
    variable("$MEASUREMENT");
    Put(out, 70, 1);
    variable("$PDMODE");
    Put(out, 70, 0);
    variable("$PDSIZE");
    PutNum(out, 40, 0.0);
    variable("$HANDSEED");
    // The entities are complete by now, so this is above every handle in the file.
    Put(out, 5, Hex(nextHandle_));
    endSection();

    section("CLASSES");
    // Declares the object types in the OBJECTS section that are not built into the format.
    for (const auto& [dxfName, className] :
         {std::pair{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
          std::pair{"ACDBPLACEHOLDER", "AcDbPlaceHolder"}, std::pair{"LAYOUT", "AcDbLayout"}}) {
        Put(out, 0, "CLASS");
        Put(out, 1, dxfName);
        Put(out, 2, className);
        Put(out, 3, "ObjectDBX Classes");
        Put(out, 90, 0);
        Put(out, 91, 0);
        Put(out, 280, 0);
        Put(out, 281, 0);
    }
    endSection();

    section("TABLES");
    // The count is passed by hand and has to match the records written before endTable.
    const auto table = [&](const char* name, unsigned handle, int count) {
        Put(out, 0, "TABLE");
        Put(out, 2, name);
        Put(out, 5, Hex(handle));
        Put(out, 330, "0");
        Put(out, 100, "AcDbSymbolTable");
        Put(out, 70, count);
    };
    const auto record = [&](const char* type, unsigned handle, unsigned owner,
                            const char* subclass) {
        PutHead(out, type, handle, owner);
        Put(out, 100, "AcDbSymbolTableRecord");
        Put(out, 100, subclass);
    };
    const auto endTable = [&] { Put(out, 0, "ENDTAB"); };

    table("VPORT", kVportTable, 1);
    record("VPORT", kActiveVport, kVportTable, "AcDbViewportTableRecord");
    Put(out, 2, "*Active");
    Put(out, 70, 0);
    PutNum(out, 10, 0.0);
    PutNum(out, 20, 0.0);
    PutNum(out, 11, 1.0);
    PutNum(out, 21, 1.0);
    // The first view is centred on the drawing.
    PutNum(out, 12, (e.Left + e.Right) / 2.0);
    PutNum(out, 22, (e.Bottom + e.Top) / 2.0);
    PutNum(out, 13, 0.0);
    PutNum(out, 23, 0.0);
    PutNum(out, 14, 0.5);
    PutNum(out, 24, 0.5);
    PutNum(out, 15, 0.5);
    PutNum(out, 25, 0.5);
    PutNum(out, 16, 0.0);
    PutNum(out, 26, 0.0);
    PutNum(out, 36, 1.0);
    PutNum(out, 17, 0.0);
    PutNum(out, 27, 0.0);
    PutNum(out, 37, 0.0);
    // The height of the view must hold the drawing both ways at an aspect of 1.34. A drawing 268
    // wide and 100 high needs 268 / 1.34 = 200, plus 5 percent makes 210. The floor of 1 keeps the
    // view of an empty drawing from collapsing.
    PutNum(out, 40, std::max({e.Height(), e.Width() / 1.34, 1.0}) * 1.05);
    PutNum(out, 41, 1.34);
    PutNum(out, 42, 50.0);
    PutNum(out, 43, 0.0);
    PutNum(out, 44, 0.0);
    PutNum(out, 50, 0.0);
    PutNum(out, 51, 0.0);
    Put(out, 71, 0);
    Put(out, 72, 1000);
    Put(out, 73, 1);
    Put(out, 74, 3);
    Put(out, 75, 0);
    Put(out, 76, 0);
    Put(out, 77, 0);
    Put(out, 78, 0);
    endTable();

    table("LTYPE", kLtypeTable, 3);
    for (const auto& [handle, name] :
         {std::pair{kLtypeByBlock, "ByBlock"}, std::pair{kLtypeByLayer, "ByLayer"},
          std::pair{kLtypeContinuous, "Continuous"}}) {
        record("LTYPE", handle, kLtypeTable, "AcDbLinetypeTableRecord");
        Put(out, 2, name);
        Put(out, 70, 0);
        Put(out, 3, handle == kLtypeContinuous ? "Solid line" : "");
        Put(out, 72, 65);
        // No dashes and a pattern length of zero make the line types continuous.
        Put(out, 73, 0);
        PutNum(out, 40, 0.0);
    }
    endTable();

    table("LAYER", kLayerTable, 1);
    record("LAYER", kLayer0, kLayerTable, "AcDbLayerTableRecord");
    Put(out, 2, "0");
    Put(out, 70, 0);
    Put(out, 62, 7);
    Put(out, 6, "Continuous");
    Put(out, 370, -3);
    // Points to the plot style placeholder in the OBJECTS section, which must therefore be written
    // as well.
    Put(out, 390, Hex(kPlotStylePlaceholder));
    endTable();

    // One more than the registered fonts, for the Standard style.
    table("STYLE", kStyleTable, static_cast<int>(styles_.size()) + 1);
    const auto textStyle = [&](const QByteArray& name, unsigned handle, const QString& font) {
        record("STYLE", handle, kStyleTable, "AcDbTextStyleTableRecord");
        Put(out, 2, name);
        Put(out, 70, 0);
        // A height of zero leaves it open, so each text sets its own.
        PutNum(out, 40, 0.0);
        PutNum(out, 41, 1.0);
        PutNum(out, 50, 0.0);
        Put(out, 71, 0);
        PutNum(out, 42, 2.5);
        // Without a font name the style falls back to the plain stroke font, and the extended data
        // below is left out.
        Put(out, 3, font.isEmpty() ? QByteArray("txt") : (font + QStringLiteral(".ttf")).toUtf8());
        Put(out, 4, "");
        if (!font.isEmpty()) {
            // The family of a TrueType font, which CAD programs look the font up by.
            Put(out, 1001, "ACAD");
            Put(out, 1000, font.toUtf8());
            Put(out, 1071, 0);
        }
    };
    textStyle("Standard", kStandardStyle, QStringLiteral("Arial"));
    for (const auto& [font, entry] : styles_)
        textStyle(entry.first, entry.second, font);
    endTable();

    table("VIEW", kViewTable, 0);
    endTable();
    table("UCS", kUcsTable, 0);
    endTable();

    // Extended data may be attached only under a registered name. The text styles use ACAD, hence
    // this record.
    table("APPID", kAppidTable, 1);
    record("APPID", kAppidAcad, kAppidTable, "AcDbRegAppTableRecord");
    Put(out, 2, "ACAD");
    Put(out, 70, 0);
    endTable();

    table("DIMSTYLE", kDimstyleTable, 1);
    // This table has a class marker of its own, and its records carry their handle under code 105
    // instead of 5, so the record helper does not fit here.
    Put(out, 100, "AcDbDimStyleTable");
    Put(out, 0, "DIMSTYLE");
    Put(out, 105, Hex(kDimstyleStandard));
    Put(out, 330, Hex(kDimstyleTable));
    Put(out, 100, "AcDbSymbolTableRecord");
    Put(out, 100, "AcDbDimStyleTableRecord");
    Put(out, 2, "Standard");
    Put(out, 70, 0);
    endTable();

    table("BLOCK_RECORD", kBlockRecordTable, 2);
    for (const auto& [handle, name, layout] :
         {std::tuple{kModelSpaceRecord, "*Model_Space", kModelLayout},
          std::tuple{kPaperSpaceRecord, "*Paper_Space", kPaperLayout}}) {
        record("BLOCK_RECORD", handle, kBlockRecordTable, "AcDbBlockTableRecord");
        Put(out, 2, name);
        // The link runs both ways: the record names its layout here, and the layout names the
        // record at its end.
        Put(out, 340, Hex(layout));
        Put(out, 70, 0);
        Put(out, 280, 1);
        Put(out, 281, 0);
    }
    endTable();
    endSection();

    section("BLOCKS");
    for (const auto& [begin, end, owner, name] :
         {std::tuple{kModelSpaceBlock, kModelSpaceEnd, kModelSpaceRecord, "*Model_Space"},
          std::tuple{kPaperSpaceBlock, kPaperSpaceEnd, kPaperSpaceRecord, "*Paper_Space"}}) {
        // Both blocks are written empty. The entities stand in their own section and belong to
        // model space through the owner handle in their heads.
        PutEntityHead(out, "BLOCK", begin, owner);
        Put(out, 100, "AcDbBlockBegin");
        Put(out, 2, name);
        Put(out, 70, 0);
        PutPoint(out, 10, 0.0, 0.0);
        Put(out, 3, name);
        Put(out, 1, "");
        PutEntityHead(out, "ENDBLK", end, owner);
        Put(out, 100, "AcDbBlockEnd");
    }
    endSection();

    section("ENTITIES");
    out += body_;
    endSection();

    section("OBJECTS");
    const auto dictionary = [&](const char* type, unsigned handle, unsigned owner,
                                std::initializer_list<std::pair<const char*, unsigned>> entries) {
        PutHead(out, type, handle, owner);
        Put(out, 100, "AcDbDictionary");
        Put(out, 281, 1);
        for (const auto& [key, value] : entries) {
            Put(out, 3, key);
            Put(out, 350, Hex(value));
        }
    };
    // The root has no owner and comes first, since readers find the other dictionaries through it.
    dictionary("DICTIONARY", kRootDictionary, 0,
               {{"ACAD_GROUP", kGroupDictionary},
                {"ACAD_LAYOUT", kLayoutDictionary},
                {"ACAD_PLOTSTYLENAME", kPlotStyleDictionary}});
    dictionary("DICTIONARY", kGroupDictionary, kRootDictionary, {});
    dictionary("DICTIONARY", kLayoutDictionary, kRootDictionary,
               {{"Model", kModelLayout}, {"Layout1", kPaperLayout}});
    dictionary("ACDBDICTIONARYWDFLT", kPlotStyleDictionary, kRootDictionary,
               {{"Normal", kPlotStylePlaceholder}});
    // These two groups still belong to the dictionary just written and have to follow it at once.
    // They name the entry that counts as the default.
    Put(out, 100, "AcDbDictionaryWithDefault");
    Put(out, 340, Hex(kPlotStylePlaceholder));
    PutHead(out, "ACDBPLACEHOLDER", kPlotStylePlaceholder, kPlotStyleDictionary);
    for (const auto& [handle, name, flags, order, owner] :
         {std::tuple{kModelLayout, "Model", 1024, 0, kModelSpaceRecord},
          std::tuple{kPaperLayout, "Layout1", 0, 1, kPaperSpaceRecord}}) {
        // The owner in the head is the layout dictionary; the block record that the layout shows
        // comes last, under a second code 330.
        PutHead(out, "LAYOUT", handle, kLayoutDictionary);
        Put(out, 100, "AcDbPlotSettings");
        Put(out, 1, "");
        Put(out, 4, "A3");
        Put(out, 6, "");
        PutNum(out, 40, 7.5);
        PutNum(out, 41, 20.0);
        PutNum(out, 42, 7.5);
        PutNum(out, 43, 20.0);
        PutNum(out, 44, 420.0);
        PutNum(out, 45, 297.0);
        PutNum(out, 46, 0.0);
        PutNum(out, 47, 0.0);
        PutNum(out, 48, 0.0);
        PutNum(out, 49, 0.0);
        PutNum(out, 140, 0.0);
        PutNum(out, 141, 0.0);
        PutNum(out, 142, 1.0);
        PutNum(out, 143, 1.0);
        Put(out, 70, flags);
        Put(out, 72, 1);
        Put(out, 73, 1);
        Put(out, 74, 5);
        Put(out, 7, "");
        Put(out, 75, 16);
        Put(out, 76, 0);
        Put(out, 77, 2);
        Put(out, 78, 300);
        PutNum(out, 147, 1.0);
        PutNum(out, 148, 0.0);
        PutNum(out, 149, 0.0);
        // From this marker on, codes such as 1 and 70 have a new meaning: above they belong to the
        // plot settings, here to the layout. Moving a group across the marker would change what it
        // says.
        Put(out, 100, "AcDbLayout");
        Put(out, 1, name);
        Put(out, 70, 1);
        Put(out, 71, order);
        PutNum(out, 10, 0.0);
        PutNum(out, 20, 0.0);
        PutNum(out, 11, 420.0);
        // The paper limits repeat the 420 by 297 of the A3 sheet in the plot settings, so the two
        // should be changed together.
        PutNum(out, 21, 297.0);
        PutPoint(out, 12, 0.0, 0.0);
        PutPoint(out, 14, extMin.X, extMin.Y);
        PutPoint(out, 15, extMax.X, extMax.Y);
        PutNum(out, 146, 0.0);
        PutPoint(out, 13, 0.0, 0.0);
        PutPoint(out, 16, 1.0, 0.0);
        PutPoint(out, 17, 0.0, 1.0);
        Put(out, 76, 1);
        Put(out, 330, Hex(owner));
    }
    endSection();
    Put(out, 0, "EOF");
    return out;
}

} // namespace engine
