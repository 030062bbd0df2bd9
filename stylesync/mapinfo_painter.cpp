#include "stylesync/mapinfo_painter.h"

#include "common/text_file.h"
#include "stylesync/mapinfo_catalogue.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace stylesync {

namespace {

const QColor kMissing(255, 0, 255);
const QColor kWarning(255, 140, 0);
// Also colours the frame that stands for a bitmap symbol.
const QColor kShadow(128, 128, 128);
// Stands in for a symbol font that is not installed.
const QString kFallbackFont = QStringLiteral("DejaVu Sans");

// Falls back to 96 dpi when the painter has no device or the device reports no usable value, so
// point sizes never scale to zero.
double deviceDpi(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    const int dpi = device ? device->logicalDpiY() : 96;
    return dpi > 0 ? dpi : 96;
}

// A zero vector gives (1, 0), so the result is never null. offsetPolyline relies on this: a null
// direction there can only mean that the point has no neighbour on that side.
QPointF unit(QPointF v)
{
    const double len = std::hypot(v.x(), v.y());
    return len > 0 ? v / len : QPointF(1, 0);
}

// The normal to the left of the drawing direction (y down).
QPointF leftNormal(QPointF t)
{
    // Moving right, t = (1, 0), gives (0, -1), which is up on the screen.
    return QPointF(t.y(), -t.x());
}

// A closed line must repeat its first point as its last, as a QPolygonF built from a rectangle
// does. Two equal points alone do not count as closed.
bool isClosed(const QPolygonF& p)
{
    return p.size() > 2 && p.first() == p.last();
}

// The polyline moved sideways by offset pixels, corners mitred.
QPolygonF offsetPolyline(const QPolygonF& line, double offset)
{
    if (offset == 0.0 || line.size() < 2)
        return line;
    // On a closed line the first and last points both use the last and first segments as
    // neighbours. They therefore move to the same place, and the shifted line is still closed for
    // strokePolyline.
    const bool closed = isClosed(line);
    const int n = static_cast<int>(line.size());
    QPolygonF out;
    for (int i = 0; i < n; ++i) {
        QPointF before;
        QPointF after;
        if (i > 0)
            before = unit(line[i] - line[i - 1]);
        else if (closed)
            before = unit(line[n - 1] - line[n - 2]);
        if (i < n - 1)
            after = unit(line[i + 1] - line[i]);
        else if (closed)
            after = unit(line[1] - line[0]);
        // An end of an open line has one neighbouring segment, whose direction serves for both
        // sides; the end then moves straight sideways.
        if (before.isNull())
            before = after;
        if (after.isNull())
            after = before;
        const QPointF n1 = leftNormal(before);
        const QPointF n2 = leftNormal(after);
        QPointF miter = unit(n1 + n2);
        // The mitre direction halves the corner, and the shift along it must grow by 1 / cos of
        // half the turn to keep both segments at the full offset. For a right angle the cosine is
        // 0.707 and the factor 1.414. Below 0.2 the factor stays at 5, which equals 1 / 0.2, so a
        // very sharp corner does not throw a long spike.
        const double cosHalf = QPointF::dotProduct(miter, n2);
        const double scale = std::abs(cosHalf) < 0.2 ? 5.0 : 1.0 / cosHalf;
        out << line[i] + miter * offset * scale;
    }
    return out;
}

// Walks a polyline by length.
class Walker {
public:
    // Keeps a reference to the line, so the polyline must outlive the walker; do not pass a
    // temporary.
    explicit Walker(const QPolygonF& line) : line_(line)
    {
        for (int i = 1; i < line.size(); ++i)
            total_ += QLineF(line[i - 1], line[i]).length();
    }
    double length() const { return total_; }
    // Point and unit direction at distance d from the start.
    std::pair<QPointF, QPointF> at(double d) const
    {
        // Each call starts again from the first point. With segments of 10 and 5 pixels and d =
        // 12, the first is passed over and the point lies at 2 / 5 = 0.4 of the second. At a
        // shared corner the earlier segment gives the direction.
        double walked = 0;
        for (int i = 1; i < line_.size(); ++i) {
            const QLineF seg(line_[i - 1], line_[i]);
            const double len = seg.length();
            // A repeated point has no direction and would divide by zero below.
            if (len <= 0)
                continue;
            // The last segment takes any distance that is left, and the clamp puts values past the
            // end on the end point.
            if (walked + len >= d || i == line_.size() - 1) {
                const double f = std::clamp((d - walked) / len, 0.0, 1.0);
                return {seg.pointAt(f), unit(seg.p2() - seg.p1())};
            }
            walked += len;
        }
        // Reached for an empty line or one whose points all coincide.
        return {line_.isEmpty() ? QPointF() : line_.first(), QPointF(1, 0)};
    }

private:
    // Not a copy; see the constructor.
    const QPolygonF& line_;
    double total_ = 0;
};

// The line bent into a zigzag or a wave of the given amplitude and period.
QPolygonF bent(const QPolygonF& line, PenShape shape, double amplitude, double period)
{
    // Distances are measured on the original line, so the period follows its length around corners
    // and not the longer bent path.
    const Walker walk(line);
    if (shape == PenShape::Straight || walk.length() <= 0)
        return line;
    QPolygonF out;
    // A zigzag needs one point per half period, its peaks; a wave is sampled twelve times per
    // period to look round. With a period of 10 the steps are 5 and about 0.83.
    const double step = shape == PenShape::Zigzag ? period / 2 : period / 12;
    int k = 0;
    // The small tolerance keeps a last sample that rounding in the summed d would push just past
    // the end.
    for (double d = 0; d <= walk.length() + 1e-9; d += step, ++k) {
        const auto [p, t] = walk.at(d);
        // The zigzag starts on the line (k = 0), then goes left for odd k and right for even k.
        // The wave also starts at zero, so the first point of the line stays where it was.
        const double side = shape == PenShape::Zigzag ? (k == 0 ? 0.0 : (k % 2 ? 1.0 : -1.0))
                                                      : std::sin(2 * M_PI * d / period);
        out << p + leftNormal(t) * side * amplitude;
    }
    const auto [end, t] = walk.at(walk.length());
    Q_UNUSED(t);
    // The length is rarely a whole number of steps; adding the true end keeps the bent line from
    // stopping short or off to one side.
    out << end;
    return out;
}

void strokePolyline(QPainter& painter, const QPolygonF& line, const QPen& pen)
{
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Dropping the repeated point and drawing a polygon gives the seam a proper mitred join. A
    // polyline with flat caps would leave a notch at that corner.
    if (isClosed(line))
        painter.drawPolygon(line.mid(0, line.size() - 1));
    else
        painter.drawPolyline(line);
}

// The position p and unit direction t come from Walker::at, and u scales the catalogue size to
// pixels. The result s is a reach from the line, so a cross tick is 2s long and a one-sided tick
// s. Only ToothAlternate uses index.
void drawMark(QPainter& painter, const PenMark& mark, QPointF p, QPointF t, double u, int index,
              const QColor& color, double width)
{
    const QPointF n = leftNormal(t);
    const double s = mark.size * u;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (mark.kind) {
    case PenMarkKind::TickLeft:
        painter.drawLine(p, p + n * s);
        break;
    case PenMarkKind::TickRight:
        painter.drawLine(p, p - n * s);
        break;
    case PenMarkKind::CrossTick:
        painter.drawLine(p - n * s, p + n * s);
        break;
    case PenMarkKind::Slash:
        // The left end leans forward along the line by 0.6 s and the right end leans back by as
        // much.
        painter.drawLine(p - n * s - t * s * 0.6, p + n * s + t * s * 0.6);
        break;
    case PenMarkKind::Dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(p, s, s);
        break;
    case PenMarkKind::Circle:
        // The white inside hides the line under the circle, which works because marks are drawn
        // after the strokes.
        painter.setBrush(Qt::white);
        painter.drawEllipse(p, s, s);
        break;
    case PenMarkKind::Cross:
        painter.drawLine(p - (t + n) * s, p + (t + n) * s);
        painter.drawLine(p - (t - n) * s, p + (t - n) * s);
        break;
    case PenMarkKind::ToothLeft:
    case PenMarkKind::ToothAlternate: {
        // Odd marks flip to the right, so teeth 0, 1, 2 stand left, right, left.
        const QPointF side = mark.kind == PenMarkKind::ToothAlternate && index % 2 ? -n : n;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF({p - t * s * 0.7, p + t * s * 0.7, p + side * s}));
        break;
    }
    case PenMarkKind::Scallop: {
        QPainterPath arc;
        arc.moveTo(p - t * s);
        // The control points stand 1.3 s off the line, but a cubic reaches only three quarters of
        // that at its middle: 0.975 s, about the height of the other marks.
        arc.cubicTo(p - t * s + n * s * 1.3, p + t * s + n * s * 1.3, p + t * s);
        painter.drawPath(arc);
        break;
    }
    case PenMarkKind::Square:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // A filled square with sides of 2s, turned with the line and centred on p.
        painter.drawPolygon(
            QPolygonF({p - (t + n) * s, p + (t - n) * s, p + (t + n) * s, p - (t - n) * s}));
        break;
    case PenMarkKind::Chevron:
        // The tip is at p and both arms trail behind, so the chevron points the way the line was
        // drawn.
        painter.drawPolyline(QPolygonF({p - t * s + n * s, p, p - t * s - n * s}));
        break;
    // These kinds draw nothing along the line; arrows at its ends come from PenEnds through
    // drawEnd.
    case PenMarkKind::FilledArrow:
    case PenMarkKind::OpenArrow:
        break;
    }
}

// The direction t must point out of the line at the tip; the arrow is built backwards from there,
// so its tip does not reach past the end point.
void drawEnd(QPainter& painter, QPointF tip, QPointF t, double size, bool open, const QColor& color,
             double width)
{
    const QPointF n = leftNormal(t);
    const QPointF base = tip - t * size;
    if (open) {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({base + n * size * 0.6, tip, base - n * size * 0.6}));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF({tip, base + n * size * 0.5, base - n * size * 0.5}));
    }
}

void drawMissingLine(QPainter& painter, const QPolygonF& polyline, double width)
{
    QPen pen(kMissing, std::max(1.0, width), Qt::DashLine, Qt::FlatCap);
    strokePolyline(painter, polyline, pen);
}

QImage brushTile(const BrushTile& bits, const QColor& fore, const QColor& back, bool transparent)
{
    // One catalogue tile becomes an 8 by 8 image that a texture brush repeats. Set bits take the
    // fore colour; clear bits keep the back colour, or stay see-through for a transparent brush.
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(transparent ? QColor(Qt::transparent) : back);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (bits[r] & (0x80 >> c))
                tile.setPixelColor(c, r, fore);
    return tile;
}

// The small mark of a font that is not installed.
void drawWarningMark(QPainter& painter, const QRectF& rect)
{
    // A third of the sample's height, kept between 4 and 9 pixels: a row 18 pixels high gets a
    // mark of 6.
    const double s = std::clamp(rect.height() / 3.0, 4.0, 9.0);
    const QPointF corner = rect.topRight();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWarning);
    painter.drawPolygon(QPolygonF({corner, corner + QPointF(-s, 0), corner + QPointF(0, s)}));
}

// The outline of a character as a path with its centre at the origin, height about side.
QPainterPath characterPath(const QString& text, const QFont& font)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // Centring on the outline's own box, not on the baseline or advance width, puts even a small
    // or low character in the middle of the sample.
    path.translate(-box.center());
    return path;
}

// Catalogue shapes are drawn on a scale of 100 units to the symbol's side, so a coordinate of 50
// becomes 12 pixels at side 24. For an unknown number the result is empty and paper and over are
// left untouched.
QPainterPath vectorPath(int number, double side, QPainterPath* paper, QPainterPath* over)
{
    const VectorSymbolShape* shape = FindVectorSymbol(number);
    if (!shape)
        return {};
    QTransform scale;
    scale.scale(side / 100.0, side / 100.0);
    if (paper)
        *paper = scale.map(shape->paper);
    if (over)
        *over = scale.map(shape->over);
    return scale.map(shape->ink);
}

// Draws a symbol outline with the font symbol's effects: shadow, box, halo.
void drawEffects(QPainter& painter, const QPainterPath& glyph, const MapInfoStyle& style,
                 QPointF centre, double side)
{
    const QColor back = MapInfoColor(style.SymbolBackColor);
    // The caller paints the glyph itself afterwards; everything here lies beneath it. The order
    // matters between the effects too: the box covers the part of the shadow it overlaps, and the
    // halo goes over both.
    const QPainterPath placed = glyph.translated(centre);
    if (style.SymbolShadow) {
        // At side 24 the shadow falls 2 pixels right and down; small symbols still get one pixel.
        const double d = std::max(1.0, side / 12.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kShadow);
        painter.drawPath(placed.translated(d, d));
    }
    if (style.SymbolBox) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawRect(placed.boundingRect().adjusted(-1, -1, 1, 1));
    }
    if (style.SymbolHalo) {
        // The pen is centred on the outline, so only half its width shows outside: 3 pixels at
        // side 24 give a rim of 1.5.
        painter.setPen(
            QPen(back, std::max(2.0, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(back);
        painter.drawPath(placed);
    }
}

void drawFontSymbol(QPainter& painter, const QRectF& rect, const MapInfoStyle& style)
{
    const double dpi = deviceDpi(painter);
    // The font size is in points: 12 at 96 dpi is 16 pixels. The next line limits it to the height
    // of the sample, so large sizes look alike in a low row.
    double side = std::max(1, style.SymbolFont.Size) * dpi / 72.0;
    side = std::min(side, std::max(1.0, rect.height()));
    const QPointF centre = rect.center();
    const QColor color = MapInfoColor(style.SymbolColor);
    const QString family = style.SymbolFont.Name;
    // SymbolCharacterText turns the code into one byte, so it must lie between 0 and 255.
    const int code = std::clamp<int>(style.SymbolCharacter, 0, 255);

    QPainterPath ink;
    QPainterPath paper;
    QPainterPath over;
    bool missing = false;
    if (IsVectorSymbolFont(family)) {
        // The font holds the vector symbols only; its other characters are blank.
        ink = vectorPath(code, side, &paper, &over);
    } else {
        missing = !QFontDatabase::hasFamily(family);
        QFont font(missing ? kFallbackFont : family);
        font.setPixelSize(std::max(1, qRound(side)));
        font.setBold(style.SymbolFont.Bold);
        font.setItalic(style.SymbolFont.Italic);
        // Without this Qt would quietly take a character the family lacks from some other font,
        // and the sample would show a symbol that is not in the chosen one.
        font.setStyleStrategy(QFont::NoFontMerging);
        ink = characterPath(SymbolCharacterText(code, family), font);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps shadow, halo and oversized glyphs out of neighbouring samples; one extra pixel leaves
    // room for smoothed edges.
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
    // Effects follow the coloured parts, ink and over. The layers then go on in order: ink, white
    // paper on top of it, and over in the symbol colour again. Another order would hide the
    // details.
    drawEffects(painter, ink.united(over), style, centre, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(ink.translated(centre));
    if (!paper.isEmpty()) {
        painter.setBrush(Qt::white);
        painter.drawPath(paper.translated(centre));
    }
    if (!over.isEmpty()) {
        painter.setBrush(color);
        painter.drawPath(over.translated(centre));
    }
    // Drawn last so that the glyph cannot cover it, and inside the clip of the sample.
    if (missing)
        drawWarningMark(painter, rect);
    painter.restore();
}

void drawBitmapSymbol(QPainter& painter, const QRectF& rect, const MapInfoStyle& style)
{
    // No picture folder here: the picture's name in a frame.
    painter.save();
    const QRectF frame = rect.adjusted(2, 2, -2, -2);
    painter.setPen(QPen(kShadow, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    QFont font(kFallbackFont);
    // A frame 22 pixels high gives text of 10 pixels; the limits keep it readable in low rows and
    // modest in high ones.
    font.setPixelSize(std::clamp(qRound(frame.height() / 2.2), 6, 12));
    painter.setFont(font);
    painter.setPen(Qt::black);
    // A long name loses its middle, so its start and its extension both stay visible.
    const QString name = style.BitmapName.isEmpty() ? QStringLiteral("BMP") : style.BitmapName;
    painter.drawText(frame, Qt::AlignCenter,
                     QFontMetricsF(font).elidedText(name, Qt::ElideMiddle, frame.width() - 4));
    painter.restore();
}

} // namespace

MapXRectangle NewMapXRectangle(double x1, double y1, double x2, double y2)
{
    // The corners keep their order, since a line sample runs from the first to the second; rect()
    // sorts them when an area is needed.
    return {x1, y1, x2, y2};
}

QColor MapInfoColor(std::uint32_t color)
{
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

std::uint32_t MapInfoColorRef(const QColor& color)
{
    // The reverse of MapInfoColor; the alpha of the colour is dropped.
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

double WidthPixels(int width, std::uint32_t unit, double dpi)
{
    // A width of 3 points at 96 dpi is 4 pixels. Any unit other than points counts as pixels, and
    // width 0 still gives a line of one pixel.
    const double px = unit == kWidthPoints ? width * dpi / 72.0 : width;
    return std::max(1.0, px);
}

void DrawPenPattern(QPainter& painter, const QPolygonF& polyline, int pattern, const QColor& color,
                    double widthPixels)
{
    // A line needs a direction; the end arrows below also read the last two points without a
    // further check.
    if (polyline.size() < 2)
        return;
    const double w = std::max(1.0, widthPixels);
    painter.save();
    const PenPattern* pen = FindPenPattern(pattern);
    if (!pen) {
        drawMissingLine(painter, polyline, w);
        painter.restore();
        return;
    }
    // Sizes of offsets and marks grow with the width, but never get smaller than a pixel's.
    const double u = std::max(1.0, w * 0.75);
    // From here on everything follows the bent line. At a width of 4 pixels u is 3, so a zigzag
    // swings 9 pixels to each side with a period of 30.
    const QPolygonF line = bent(polyline, pen->shape, 3 * u, 10 * u);
    // Strokes paint in list order, so a white paper stroke can hollow out a wider one painted
    // before it.
    for (const PenStroke& stroke : pen->strokes) {
        const double strokeWidth = w * stroke.widthFactor;
        QPen qpen(stroke.paper ? QColor(Qt::white) : color, strokeWidth, Qt::SolidLine, Qt::FlatCap,
                  Qt::MiterJoin);
        if (!stroke.dashes.empty()) {
            // Qt measures dashes in widths of the pen that draws them. With w = 2 and a stroke 6
            // pixels wide, a dash of 4 becomes 4 * 2 / 6 = 1.33 and comes out 8 pixels long, four
            // base widths.
            QList<qreal> dashes(stroke.dashes.begin(), stroke.dashes.end());
            // Dash lengths count in pen widths of the base pen, not of a wider stroke.
            for (qreal& d : dashes)
                d = d * w / strokeWidth;
            qpen.setDashPattern(dashes);
        }
        // Set anew for every stroke, since the one before may have changed it. A straight stroke
        // on the line itself keeps hard edges; shifted and bent ones are smoothed.
        painter.setRenderHint(QPainter::Antialiasing,
                              stroke.offset != 0.0 || pen->shape != PenShape::Straight);
        strokePolyline(painter, offsetPolyline(line, stroke.offset * u), qpen);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const Walker walk(line);
    for (const PenMark& mark : pen->marks) {
        const double interval = mark.interval * u;
        int index = 0;
        // Starting half an interval in keeps marks away from the start: on a line of 20 pixels
        // with an interval of 8 they fall at 4 and 12. The interval must be above zero, or d would
        // not advance.
        for (double d = interval / 2; d < walk.length(); d += interval, ++index) {
            const auto [p, t] = walk.at(d);
            drawMark(painter, mark, p, t, u, index, color, w);
        }
    }
    const PenEnds& ends = pen->ends;
    const double endSize = ends.size * u;
    if (ends.head) {
        const QPointF t = unit(line[line.size() - 1] - line[line.size() - 2]);
        drawEnd(painter, line.last(), t, endSize, ends.open, color, w);
    }
    if (ends.tail) {
        // Taken from the second point to the first, so the tail arrow points away from the line.
        const QPointF t = unit(line[0] - line[1]);
        drawEnd(painter, line.first(), t, endSize, ends.open, color, w);
    }
    painter.restore();
}

void FillBrushPattern(QPainter& painter, const QPainterPath& area, int pattern, const QColor& fore,
                      const QColor& back, bool transparent)
{
    // No brush paints nothing at all, not even the back colour.
    if (pattern == kBrushNone)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    // A solid brush covers the whole area, so back and transparent have no effect on it.
    if (pattern == kBrushSolid) {
        painter.setBrush(fore);
    } else if (const BrushTile* bits = FindBrushTile(pattern)) {
        painter.setBrush(QBrush(brushTile(*bits, fore, back, transparent)));
    } else {
        // Qt's hatch brush draws just its lines, so the back colour goes underneath first. A
        // catalogue tile carries its back colour in its own pixels.
        if (!transparent) {
            painter.setBrush(back);
            painter.drawPath(area);
        }
        painter.setBrush(QBrush(kMissing, Qt::DiagCrossPattern));
    }
    painter.drawPath(area);
    painter.restore();
}

void DrawVectorSymbol(QPainter& painter, QPointF centre, double side, int number,
                      const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An unknown number would give empty paths and an invisible symbol; a magenta cross shows it
    // instead.
    if (!IsVectorSymbol(number)) {
        painter.setPen(QPen(kMissing, std::max(1.0, side / 10)));
        const double h = side / 3;
        painter.drawLine(centre + QPointF(-h, -h), centre + QPointF(h, h));
        painter.drawLine(centre + QPointF(-h, h), centre + QPointF(h, -h));
        painter.restore();
        return;
    }
    QPainterPath paper;
    QPainterPath over;
    const QPainterPath ink = vectorPath(number, side, &paper, &over);
    // Same layer order as in drawFontSymbol, but without shadow, box or halo.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(ink.translated(centre));
    painter.setBrush(Qt::white);
    painter.drawPath(paper.translated(centre));
    painter.setBrush(color);
    painter.drawPath(over.translated(centre));
    painter.restore();
}

void DrawSymbolSample(QPainter& painter, const MapXRectangle& rect, const MapInfoStyle& style)
{
    const QRectF r = rect.rect();
    switch (style.SymbolKind) {
    case kBitmapSymbol:
        drawBitmapSymbol(painter, r, style);
        break;
    case kVectorSymbol: {
        // VectorSize is in points, as a font size is: 18 at 96 dpi is 24 pixels, limited to the
        // sample's height. SymbolCharacter serves as the symbol's number here.
        const double side = std::min(std::max<int>(1, style.VectorSize) * deviceDpi(painter) / 72.0,
                                     std::max(1.0, r.height()));
        DrawVectorSymbol(painter, r.center(), side, style.SymbolCharacter,
                         MapInfoColor(style.VectorColor));
        break;
    }
    // Font symbols, and any kind not named above.
    default:
        drawFontSymbol(painter, r, style);
        break;
    }
}

void DrawLineSample(QPainter& painter, const MapXRectangle& rect, const MapInfoStyle& style)
{
    const double w = WidthPixels(style.LineWidth, style.LineWidthUnit, deviceDpi(painter));
    // The corners are used as given, without sorting, so swapping them turns one-sided marks and
    // end arrows around. Equal y values give a level line.
    DrawPenPattern(painter, QPolygonF({QPointF(rect.x1, rect.y1), QPointF(rect.x2, rect.y2)}),
                   static_cast<int>(style.LinePattern), MapInfoColor(style.LineColor), w);
}

void DrawRegionSample(QPainter& painter, const MapXRectangle& rect, const MapInfoStyle& style)
{
    const QRectF r = rect.rect();
    QPainterPath area;
    area.addRect(r);
    // The fill goes first, out to the full rectangle, so the border lies on top of its edge.
    FillBrushPattern(painter, area, static_cast<int>(style.FillPattern),
                     MapInfoColor(style.FillColor), MapInfoColor(style.FillBackColor),
                     style.FillTransparent);
    const double w = WidthPixels(style.BorderWidth, style.BorderWidthUnit, deviceDpi(painter));
    // The border inside the rectangle, so that a wide one is not cut off.
    const QRectF ring = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // A polygon made from a rectangle repeats its first corner, so the pen routines treat it as
    // closed and join all four corners.
    QPolygonF border(ring);
    DrawPenPattern(painter, border, static_cast<int>(style.BorderPattern),
                   MapInfoColor(style.BorderColor), w);
}

bool SymbolFontAvailable(const QString& family)
{
    // The vector symbol fonts are drawn from the catalogue and need no installed file.
    return IsVectorSymbolFont(family) || QFontDatabase::hasFamily(family);
}

QString SymbolCharacterText(int code, const QString& family)
{
    // Below 128 the code and the Unicode value agree for every font.
    if (code < 128)
        return QString(QChar(code));
    const bool symbolFont = IsVectorSymbolFont(family) ||
                            QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
    if (symbolFont)
        return QString(QChar(code));
    // In an ordinary font code 192 becomes the Cyrillic capital А, while a symbol font gets
    // character 192 itself. The cast keeps one byte, so codes must not exceed 255.
    return common::FromCp1251(QByteArray(1, static_cast<char>(code)));
}

} // namespace stylesync
