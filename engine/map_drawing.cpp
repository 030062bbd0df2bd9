/*
 * Turns a geometry into a flat list of drawable pieces, paints them through a view transform, and
 * measures and hit-tests the same pieces in map units. BuildShapes walks nested groups and leaves
 * each piece with map coordinates plus pointers into the source geometry. Flatten may then replace
 * the points of a curved piece before it is drawn or tested. ShapePainter maps each part to
 * pixels, clips it to a wide guard rectangle, snaps it to the pixel grid and hands it to the
 * resource libraries, while texts are lettered directly. Bounds, margins and hit tests use the
 * same pieces, and hit tests resolve styles by the same rule as drawing.
 */
#include "engine/map_drawing.h"

#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/resource_library.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace engine {

namespace {

// Pixel coordinates beyond this distance from the view are clipped before they reach the
// rasteriser, whose fixed-point range they would leave at very large scales.
constexpr double kGuardPixels = 1.0e6;
// Metrics are taken at this pixel size and scaled, as text measuring does.
constexpr int kFontPixels = 256;
// Texts lower than this on the view are not lettered.
constexpr double kMinTextPixels = 1.0;

bool finite(const Point& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// Parts with at least minPoints finite points.
void takeParts(const std::vector<Points>& parts, std::size_t minPoints,
               std::vector<std::vector<Point>>& out)
{
    // One non-finite point drops the whole part, since leaving out just that point would change
    // its outline. The minimum counts a repeated first point: a closed triangle has 4 points, a
    // line needs 2.
    for (const Points& part : parts) {
        const std::vector<Point>& pts = part.Data();
        if (pts.size() < minPoints || !std::all_of(pts.begin(), pts.end(), finite))
            continue;
        out.push_back(pts);
    }
}

// Anything that is neither multi-part nor a rectangle counts as curved, so this answer has meaning
// only for types already known to be region-like or line-like.
bool isCurved(const Geometry& g)
{
    return !dynamic_cast<const GeoMultiPart*>(&g) && g.GeometryType() != kGeoRect;
}

// Replaces the contents of out. It stays empty when the conversion yields nothing or no part
// passes takeParts, so callers must be ready for a shape without parts.
void flattenInto(const Geometry& g, int n, bool area, std::vector<std::vector<Point>>& out)
{
    out.clear();
    if (area) {
        if (const auto region = g.ConvertToRegion(n))
            takeParts(region->Parts(), 4, out);
    } else if (const auto line = g.ConvertToLine(n)) {
        takeParts(line->Parts(), 2, out);
    }
}

// Keeps partBounds index for index with parts, so it has to run after every change to the parts.
void SetPartBounds(Shape& s)
{
    s.partBounds.clear();
    s.partBounds.reserve(s.parts.size());
    for (const auto& part : s.parts) {
        Rect r = Rect::Empty();
        for (const Point& p : part)
            r.Unite(p);
        s.partBounds.push_back(r);
    }
}

void addShapes(const Geometry& g, const Style* inherited, std::vector<Shape>& out, int depth)
{
    // The nearest style wins: a member's own, else the one handed down by the closest enclosing
    // group that has one. Only the pointer is kept.
    const Style* own = g.GetStyle() ? g.GetStyle() : inherited;
    const int type = g.GeometryType();
    if (type == kGeoCompound) {
        // Groups nest; a pathological depth is cut off rather than followed.
        if (depth > 64)
            return;
        const auto& group = static_cast<const GeoCompound&>(g);
        // Group members are numbered from 1, and missing ones are skipped.
        for (int i = 1; i <= group.PartCount(); ++i)
            if (const Geometry* member = group.Member(i))
                addShapes(*member, own, out, depth + 1);
        return;
    }
    Shape s;
    s.ownStyle = own;
    if (type == kGeoPoint) {
        const auto& pt = static_cast<const GeoPoint&>(g);
        if (!finite(pt.AsPoint()))
            return;
        s.kind = Shape::Symbol;
        s.parts.push_back({pt.AsPoint()});
    } else if (type == kGeoText) {
        const auto& text = static_cast<const GeoText&>(g);
        // One drawable part is enough to keep the text. The remaining parts are not filtered out
        // here, so DrawText checks each of them again.
        bool any = false;
        for (const TextPart& part : text.Parts())
            any = any || (std::isfinite(part.X) && std::isfinite(part.Y) && !part.Text.isEmpty());
        if (!any)
            return;
        s.kind = Shape::Text;
        s.text = &text;
    } else if (IsRegionLike(type) || IsLineLike(type)) {
        const bool area = IsRegionLike(type);
        s.kind = area ? Shape::Area : Shape::Polyline;
        // Multi-part geometries are tested first because their stored vertices can be taken as
        // they are, without any conversion.
        if (const auto* multi = dynamic_cast<const GeoMultiPart*>(&g)) {
            takeParts(multi->Parts(), area ? 4 : 2, s.parts);
        } else if (isCurved(g)) {
            s.curve = &g;
            // A starting count, used until Flatten is called with one that suits the view. A
            // non-zero count goes together with a set curve pointer.
            s.segments = 64;
            flattenInto(g, s.segments, area, s.parts);
        } else {
            // The curve pointer stays null and segments stays 0 here, which makes Flatten leave
            // the shape alone.
            flattenInto(g, kDefaultSegments, area, s.parts);
        }
        if (s.parts.empty())
            return;
    } else {
        return;
    }
    SetPartBounds(s);
    out.push_back(std::move(s));
}

// Nearest pixel centre and nearest pixel edge, in painter coordinates.
inline double toCentre(double x)
{
    // A view coordinate x lies at x + 0.5 for the painter, whose pixel centres are at halves. So
    // 10.3 becomes 10.8 and snaps to the centre 10.5, while 10.7 becomes 11.2 and snaps to 11.5.
    return std::floor(x + 0.5) + 0.5;
}
inline double toEdge(double x)
{
    // The same half-pixel shift followed by rounding to a whole number: 10.3 becomes 10.8 and
    // snaps to the edge 11, while 9.4 becomes 9.9 and snaps to 10.
    return std::floor(x + 1.0);
}

// Sutherland-Hodgman against an axis-parallel rectangle; the ring stays closed.
QPolygonF clipRing(const QPolygonF& ring, const QRectF& r)
{
    QPolygonF poly = ring;
    // Each pass cuts the result of the previous one against one side, in the order left, right,
    // top, bottom. A ring wholly beyond one side becomes empty and ends the loop.
    for (int edge = 0; edge < 4 && !poly.isEmpty(); ++edge) {
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0:
                return p.x() >= r.left();
            case 1:
                return p.x() <= r.right();
            case 2:
                return p.y() >= r.top();
            default:
                return p.y() <= r.bottom();
            }
        };
        // Called only when one end is inside and the other is not, so the two differ in the tested
        // coordinate and the divisor is not zero. With left = 0, a.x = -10 and b.x = 30, t is 10 /
        // 40 = 0.25 and the cut falls at x = 0.
        auto cross = [&](const QPointF& a, const QPointF& b) {
            double t = 0.0;
            switch (edge) {
            case 0:
                t = (r.left() - a.x()) / (b.x() - a.x());
                break;
            case 1:
                t = (r.right() - a.x()) / (b.x() - a.x());
                break;
            case 2:
                t = (r.top() - a.y()) / (b.y() - a.y());
                break;
            default:
                t = (r.bottom() - a.y()) / (b.y() - a.y());
                break;
            }
            return a + (b - a) * t;
        };
        QPolygonF out;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF& cur = poly[i];
            // The first point's predecessor is the last one, so the closing edge is clipped like
            // the others.
            const QPointF& prev = poly[(i + poly.size() - 1) % poly.size()];
            const bool curIn = inside(cur), prevIn = inside(prev);
            if (curIn) {
                if (!prevIn)
                    out << cross(prev, cur);
                out << cur;
            } else if (prevIn) {
                out << cross(prev, cur);
            }
        }
        poly = out;
    }
    // Clipping can drop the repeated first point or start the ring at a new cut, so closure is
    // restored at the end.
    if (!poly.isEmpty() && poly.front() != poly.back())
        poly << poly.front();
    return poly;
}

// Liang-Barsky on each segment; consecutive visible segments stay one piece.
std::vector<QPolygonF> clipPolyline(const QPolygonF& line, const QRectF& r)
{
    std::vector<QPolygonF> pieces;
    QPolygonF current;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], b = line[i];
        // t0 and t1 bound the visible stretch of the segment, from 0 at a to 1 at b. For a
        // horizontal segment from x = -50 to 150 and a rectangle from 0 to 100, the left side
        // gives t0 = 50 / 200 = 0.25 and the right side t1 = 150 / 200 = 0.75, which cuts it to x
        // = 0 and x = 100.
        double t0 = 0.0, t1 = 1.0;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(),
                             r.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            // The segment runs parallel to this side, so there is no crossing to compute: it is
            // either on the inner side along its whole length or invisible.
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double t = q[k] / p[k];
                // A negative p means the segment is heading inwards across this side, which can
                // only raise the start; a positive one is heading outwards and can only lower the
                // end.
                if (p[k] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                visible = t0 <= t1;
            }
        }
        if (!visible) {
            if (current.size() > 1)
                pieces.push_back(current);
            current.clear();
            continue;
        }
        const QPointF c0 = a + QPointF(dx, dy) * t0, c1 = a + QPointF(dx, dy) * t1;
        // A start above 0 means the line has just come in from outside, so it must not be joined
        // to what was collected before. Otherwise c0 is the vertex already stored as the end of
        // the previous segment.
        if (current.isEmpty() || t0 > 0.0) {
            if (current.size() > 1)
                pieces.push_back(current);
            current.clear();
            current << c0;
        }
        current << c1;
        // The line leaves the rectangle inside this segment, so the piece ends at the cut and a
        // later re-entry begins a new one.
        if (t1 < 1.0) {
            pieces.push_back(current);
            current.clear();
        }
    }
    if (current.size() > 1)
        pieces.push_back(current);
    return pieces;
}

const Resources& builtinResources()
{
    // Created on first use and shared by all painters made without resources. C++ guarantees that
    // concurrent first calls construct it once.
    static const Resources resources;
    return resources;
}

// Measurements at kFontPixels, to be scaled by the user. The three numbers are kept positive,
// because DrawText divides by height and meanCharWidth.
struct FontEntry {
    QFont font;
    double height = 0.0;
    double ascent = 0.0;
    double meanCharWidth = 0.0;
    QFontMetricsF metrics{QFont()};
};

// Fonts per thread: bands of the map are lettered in parallel.
const FontEntry& fontFor(const TextStyle& style)
{
    using Key = std::tuple<QString, bool, bool, bool, bool>;
    // The key holds no size, since every size is scaled from the same font. An underlined or bold
    // variant is a separate entry.
    thread_local std::map<Key, FontEntry> cache;
    const Key key{style.FontName, style.Bold, style.Italic, style.Underline, style.Strikeout};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // A miss with more than 64 entries empties the whole cache, which ends the life of references
    // returned earlier on this thread. A caller may therefore hold only the latest one, as
    // DrawText does.
    if (cache.size() > 64)
        cache.clear();
    FontEntry e;
    e.font = QFont(style.FontName);
    e.font.setPixelSize(kFontPixels);
    e.font.setBold(style.Bold);
    e.font.setItalic(style.Italic);
    e.font.setUnderline(style.Underline);
    e.font.setStrikeOut(style.Strikeout);
    e.metrics = QFontMetricsF(e.font);
    e.height = e.metrics.height() > 0 ? e.metrics.height() : kFontPixels * 1.15;
    e.ascent = e.metrics.ascent() > 0 ? e.metrics.ascent() : kFontPixels * 0.9;
    e.meanCharWidth =
        e.metrics.averageCharWidth() > 0 ? e.metrics.averageCharWidth() : kFontPixels * 0.55;
    return cache.emplace(key, std::move(e)).first->second;
}

double segmentDistance(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular along the segment, and a zero-length segment is treated
    // as the point a. For p = (5, 3) and a segment from (0, 0) to (4, 0), t is 20 / 16 = 1.25,
    // clamped to 1, so the distance is measured to the end (4, 0).
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double partDistance(const Point& p, const std::vector<Point>& part)
{
    // An empty part stays infinitely far away and is never hit. A single point has no segment and
    // is measured directly, which is how symbols are tested.
    double d = HUGE_VAL;
    for (std::size_t i = 1; i < part.size(); ++i)
        d = std::min(d, segmentDistance(p, part[i - 1], part[i]));
    if (part.size() == 1)
        d = std::hypot(p.X - part[0].X, p.Y - part[0].Y);
    return d;
}

bool insideRing(const Point& p, const std::vector<Point>& ring)
{
    // Counts the edges crossed by a ray towards greater X; an odd count is inside. For p = (4, 5)
    // in a square from (0, 0) to (10, 10), only the edge at X = 10 counts.
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point& a = ring[i];
        const Point& b = ring[j];
        // Comparing with > at both ends counts a vertex level with p once and leaves out
        // horizontal edges, so the division never meets equal Y values. The repeated closing point
        // adds no crossing either.
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            in = !in;
    }
    return in;
}

} // namespace

bool BuildShapes(const Geometry& geometry, std::vector<Shape>& out)
{
    // Shapes are appended to whatever out already holds, so success is judged by growth and not by
    // the final size.
    const std::size_t before = out.size();
    addShapes(geometry, nullptr, out, 0);
    return out.size() > before;
}

int CurveSegmentsFor(double pixelSize)
{
    const double r = pixelSize / 2.0;
    // Written as a negation so that NaN also ends up here. Tiny and non-finite sizes get the
    // minimum.
    if (!(r > 2.0) || !std::isfinite(r))
        return 16;
    // For 200 pixels r is 100, the step is acos(0.9967), about 0.081, and need is about 77, so n
    // becomes 128. At huge radii the cosine rounds to 1 and the step to 0, which is why the
    // division uses a floor of 1e-9.
    const double step = std::acos(std::max(-1.0, 1.0 - 0.33 / r));
    const double need = 2.0 * std::numbers::pi / std::max(step, 1e-9);
    int n = 16;
    // Doubling keeps n unchanged over a range of scales, so small zoom steps let Flatten return
    // early.
    while (n < need && n < 4096)
        n *= 2;
    return n;
}

void Flatten(Shape& shape, int n)
{
    if (!shape.curve || n == shape.segments)
        return;
    flattenInto(*shape.curve, n, shape.kind == Shape::Area, shape.parts);
    shape.segments = n;
    // The parts have been replaced, so their bounds must follow. Pixel rectangles a caller derived
    // from the old bounds have to be derived again.
    SetPartBounds(shape);
}

Rect ShapeBounds(const Shape& s, double viewScale)
{
    Rect r = Rect::Empty();
    if (s.kind == Shape::Text) {
        // The box is used only when all its sides are finite. The finite anchors are added in
        // either case, so a text whose box is unusable still has a place on the map.
        const Rect t = s.text->BoundsAt(viewScale);
        if (!t.IsEmpty() && std::isfinite(t.Left) && std::isfinite(t.Right) &&
            std::isfinite(t.Top) && std::isfinite(t.Bottom))
            r = t;
        for (const TextPart& part : s.text->Parts())
            if (std::isfinite(part.X) && std::isfinite(part.Y))
                r.Unite(Point{part.X, part.Y});
        return r;
    }
    for (const auto& part : s.parts)
        for (const Point& p : part)
            r.Unite(p);
    return r;
}

Rect ShapesBounds(const std::vector<Shape>& shapes, double viewScale)
{
    Rect r = Rect::Empty();
    for (const Shape& s : shapes) {
        const Rect b = ShapeBounds(s, viewScale);
        // The corners of an empty rectangle are not map positions, so it must not be united with
        // the rest.
        if (!b.IsEmpty()) {
            r.Unite(Point{b.Left, b.Top});
            r.Unite(Point{b.Right, b.Bottom});
        }
    }
    return r;
}

double StyleMarginPixels(const Shape& s, const Style& style, const ViewTransform& view,
                         double symbolScale)
{
    const double dpi = view.Dpi();
    switch (s.kind) {
    case Shape::Symbol:
        // Half the diagonal of a square is about 0.71 of its side, so 0.75 covers the box turned
        // to any angle about its centre.
        return SymbolLibrary::SymbolSidePixels(style, symbolScale, dpi) * 0.75 + 2.0;
    case Shape::Text:
        return 3.0;
    case Shape::Area:
    case Shape::Polyline:
        break;
    }
    const double pen = LineLibrary::PenWidthPixels(style.LineWidth, 1.0, dpi);
    if (style.LineStyle >= 0 && style.LineStyle <= kLastBuiltinLineStyle)
        return pen / 2.0 + 2.0;
    // Library lines draw strokes and marks beside the line, a few millimetres at most.
    return pen * 2.0 + 5.0 * dpi / 25.4 + 2.0;
}

ShapePainter::ShapePainter(QPainter& painter, const ViewTransform& view, const Resources* resources)
    : painter_(painter), view_(view), resources_(resources ? resources : &builtinResources())
{
    // Computed once from the view, so the view must keep its pixel rectangle, and stay alive, as
    // long as the painter is in use.
    guard_ =
        view.PixelViewRect().adjusted(-kGuardPixels, -kGuardPixels, kGuardPixels, kGuardPixels);
}

bool ShapePainter::ToPixels(const std::vector<Point>& part, bool fill, bool closed,
                            QPolygonF& out) const
{
    out.resize(static_cast<qsizetype>(part.size()));
    bool outside = false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const QPointF q = view_.MapToPixel(part[i]);
        // The comparisons are negated as a group so that a NaN coordinate also counts as outside.
        outside = outside || !(q.x() >= guard_.left() && q.x() <= guard_.right() &&
                               q.y() >= guard_.top() && q.y() <= guard_.bottom());
        out[static_cast<qsizetype>(i)] = q;
    }
    if (outside && closed)
        out = clipRing(out, guard_);
    // Snapping comes after clipping, so the cut points land on the grid too.
    for (QPointF& q : out) {
        if (fill)
            q = QPointF(toEdge(q.x()), toEdge(q.y()));
        else
            q = QPointF(toCentre(q.x()), toCentre(q.y()));
    }
    return outside;
}

void ShapePainter::Draw(const std::vector<Shape>& shapes, const Style* override,
                        const Style& fallback)
{
    for (const Shape& s : shapes)
        Draw(s, override, fallback);
}

void ShapePainter::Draw(const std::vector<Shape>& shapes, const Style* override,
                        const Style& fallback, const std::vector<QRectF>& partPixels)
{
    std::size_t offset = 0;
    for (const Shape& s : shapes) {
        // partPixels is one flat list: shapes with 2 and 3 parts use entries 0 to 1 and 2 to 4. A
        // shape the list does not fully cover is drawn without leaving parts out.
        if (offset + s.parts.size() <= partPixels.size()) {
            partPixels_ = partPixels.data() + offset;
            partCount_ = s.parts.size();
        }
        offset += s.parts.size();
        Draw(s, override, fallback);
        // Cleared after each shape, so a later Draw without rectangles does not test its parts
        // against these.
        partPixels_ = nullptr;
        partCount_ = 0;
    }
}

void ShapePainter::Draw(const Shape& s, const Style* override, const Style& fallback)
{
    switch (s.kind) {
    case Shape::Area:
        DrawArea(s, ResolveStyle(s, override, fallback));
        break;
    case Shape::Polyline:
        DrawPolyline(s, ResolveStyle(s, override, fallback));
        break;
    case Shape::Symbol:
        // Only the colour is borrowed from the selection style, because replacing the whole style
        // would swap the symbol itself.
        if (selectionLook_ && override) {
            Style marked = ResolveStyle(s, nullptr, fallback);
            marked.Color = override->Color;
            DrawSymbol(s, marked);
        } else {
            DrawSymbol(s, ResolveStyle(s, override, fallback));
        }
        break;
    case Shape::Text:
        DrawText(s, override);
        break;
    }
}

bool ShapePainter::Hidden(std::size_t part) const
{
    // Without rectangles or a visible area nothing is hidden. QRectF treats a rectangle of zero
    // width or height as intersecting nothing, so the rectangles of straight horizontal or
    // vertical parts must come in already widened, for instance by the style margin.
    return partPixels_ && part < partCount_ && !visible_.isNull() &&
           !partPixels_[part].intersects(visible_);
}

void ShapePainter::DrawArea(const Shape& s, const Style& style)
{
    const double dpi = view_.Dpi();
    // The fill goes first so that the outline lies on top of it.
    if (style.FillStyle != kFillNone) {
        rings_.clear();
        for (std::size_t i = 0; i < s.parts.size(); ++i) {
            if (Hidden(i))
                continue;
            rings_.emplace_back();
            ToPixels(s.parts[i], true, true, rings_.back());
        }
        // Both counts must be 1: a shape of many rings goes through the path below even when only
        // one of them is left in this band.
        if (rings_.size() == 1 && s.parts.size() == 1) {
            resources_->FillLibrary().DrawFill(painter_, rings_[0], style, 1.0, dpi);
        } else if (!rings_.empty()) {
            QPainterPath path;
            // All rings are filled together, and odd-even filling leaves a ring inside another one
            // open as a hole.
            path.setFillRule(Qt::OddEvenFill);
            for (const QPolygonF& ring : rings_)
                path.addPolygon(ring);
            resources_->FillLibrary().DrawFill(painter_, path, style, 1.0, dpi);
        }
    }
    if (style.LineStyle == kLineNone)
        return;
    for (std::size_t i = 0; i < s.parts.size(); ++i) {
        if (Hidden(i))
            continue;
        // The parts are mapped a second time because outlines snap to pixel centres, whereas the
        // rings above were snapped to edges.
        ToPixels(s.parts[i], false, true, scratch_);
        resources_->LineLibrary().DrawLine(painter_, scratch_, style, 1.0, dpi);
    }
}

void ShapePainter::DrawPolyline(const Shape& s, const Style& style)
{
    if (style.LineStyle == kLineNone)
        return;
    const double dpi = view_.Dpi();
    for (std::size_t k = 0; k < s.parts.size(); ++k) {
        if (Hidden(k))
            continue;
        const auto& part = s.parts[k];
        // The mapping is done here and not by ToPixels, whose ring clipping would close an open
        // line. Points stay unsnapped until any clipping is done.
        scratch_.resize(static_cast<qsizetype>(part.size()));
        bool outside = false;
        for (std::size_t i = 0; i < part.size(); ++i) {
            const QPointF q = view_.MapToPixel(part[i]);
            outside = outside || !guard_.contains(q);
            scratch_[static_cast<qsizetype>(i)] = q;
        }
        auto draw = [&](QPolygonF& line) {
            for (QPointF& q : line)
                q = QPointF(toCentre(q.x()), toCentre(q.y()));
            resources_->LineLibrary().DrawLine(painter_, line, style, 1.0, dpi);
        };
        if (!outside) {
            draw(scratch_);
            continue;
        }
        for (QPolygonF& piece : clipPolyline(scratch_, guard_))
            draw(piece);
    }
}

void ShapePainter::DrawSymbol(const Shape& s, const Style& style)
{
    // Relies on addShapes giving a symbol exactly one part with one point.
    const QPointF q = view_.MapToPixel(s.parts.front().front());
    if (!guard_.contains(q))
        return;
    Style turned = style;
    // The view's rotation is in degrees and the symbol angle in tenths of a degree, so a view
    // turned by 30 adds 300.
    turned.SymbolAngle = style.SymbolAngle + view_.RotationAngle() * 10.0;
    resources_->SymbolLibrary().DrawSymbol(painter_, q + QPointF(0.5, 0.5), turned, symbolScale_,
                                           view_.Dpi());
}

void ShapePainter::DrawText(const Shape& s, const Style* override)
{
    const GeoText& text = *s.text;
    const TextStyle& ts = text.GetTextStyle();
    const double k = view_.PixelsPerUnit();
    const double lineH = std::abs(TextLineHeight(ts, view_.ViewScale())) * k;
    // The negated test also rejects NaN. Heights beyond the guard distance are skipped as a whole,
    // since letters are not clipped here.
    if (!(lineH >= kMinTextPixels) || lineH > kGuardPixels)
        return;
    const FontEntry& fe = fontFor(ts);
    const double sy = lineH / fe.height;
    // A font width of 0 or less keeps the font's natural proportions. Otherwise the letters are
    // stretched so that the average character gets the wanted width: 12 pixels against a mean of
    // 120 gives 0.1.
    const double sx = ts.FontWidth > 0 ? ts.FontWidth * k / fe.meanCharWidth : sy;
    if (!std::isfinite(sx) || !(sx > 0))
        return;
    const int align = ts.Align >= 0 && ts.Align <= 8 ? ts.Align : 0;
    // The nine alignments form a 3 by 3 grid. Value 5 gives col 2 and row 1, so the box is moved
    // left by its full width and up by half its height, which puts the anchor at the middle of its
    // right side.
    const int col = align % 3, row = align / 3;
    const QColor ink = ToQColor(override && selectionLook_ ? override->Color : ts.Color);
    // The painter's state is saved here and restored after the last part. base carries any band
    // offset, and since setTransform replaces the old matrix, each one set below must end with it.
    const QTransform base = painter_.transform();
    const QPen pen = painter_.pen();
    const QBrush brush = painter_.brush();
    const QFont font = painter_.font();
    painter_.setFont(fe.font);

    for (const TextPart& part : text.Parts()) {
        if (part.Text.isEmpty() || !std::isfinite(part.X) || !std::isfinite(part.Y))
            continue;
        const QPointF anchor = view_.MapToPixel({part.X, part.Y}) + QPointF(0.5, 0.5);
        if (!guard_.contains(anchor))
            continue;
        const QStringList lines = TextLines(part.Text);
        std::vector<double> widths;
        double w = 0.0;
        for (const QString& line : lines) {
            widths.push_back(fe.metrics.horizontalAdvance(line) * sx);
            w = std::max(w, widths.back());
        }
        const double h = lineH * lines.size();
        const double angle = part.Angle + ts.Angle + view_.RotationAngle();
        QTransform box;
        box.translate(anchor.x(), anchor.y());
        // Qt turns clockwise for positive angles on a y-down surface, so the sign is reversed to
        // make text angles counter-clockwise. Turning before the alignment shift makes the anchor
        // the pivot.
        box.rotate(-angle);
        box.translate(-col * w / 2.0, -row * h / 2.0);
        painter_.setTransform(box * base);
        if (!ts.Transparent) {
            painter_.setPen(ThreadNoPen());
            painter_.setBrush(ToQColor(ts.BackColor));
            painter_.drawRect(QRectF(0, 0, w, h));
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QTransform at;
            // Shorter lines are aligned within the widest: at widths 60 and 100 with col 1 the
            // shift is 20. drawText takes the baseline, so the scaled ascent is added to the top
            // of the line.
            at.translate((w - widths[static_cast<std::size_t>(i)]) * col / 2.0,
                         i * lineH + fe.ascent * sy);
            at.scale(sx, sy);
            if (ts.Shadow) {
                // In Qt the leftmost matrix applies first, so the one-pixel shadow offset comes
                // after the font scaling and before the rotation: it does not grow with the
                // letters but turns with them.
                painter_.setTransform(at * QTransform::fromTranslate(1.0, 1.0) * box * base);
                painter_.setPen(QColor(128, 128, 128));
                painter_.drawText(QPointF(0, 0), lines[i]);
            }
            painter_.setTransform(at * box * base);
            painter_.setPen(ink);
            painter_.drawText(QPointF(0, 0), lines[i]);
        }
        if (override && selectionLook_) {
            painter_.setTransform(box * base);
            QPen outline(ToQColor(override->Color), 2.0);
            outline.setCosmetic(true);
            painter_.setPen(outline);
            painter_.setBrush(ThreadNoBrush());
            painter_.drawRect(QRectF(-1, -1, w + 2, h + 2));
        }
    }
    // Each part left its own matrix, pen and brush behind, so the caller's are put back.
    painter_.setTransform(base);
    painter_.setPen(pen);
    painter_.setBrush(brush);
    painter_.setFont(font);
}

bool HitShapes(const std::vector<Shape>& shapes, const Style* override, const Style& fallback,
               const Point& p, double tolerancePx, const ViewTransform& view, double symbolScale)
{
    const double upp = view.UnitsPerPixel();
    // Distances are compared in map units, so pixel sizes are multiplied by units per pixel. At
    // 0.5 units per pixel, 3 pixels of tolerance and a 2 pixel pen reach 1.5 + 0.5 = 2 units.
    const double tol = std::max(0.0, tolerancePx) * upp;
    for (const Shape& s : shapes) {
        const Style& style = ResolveStyle(s, override, fallback);
        const double pen =
            LineLibrary::PenWidthPixels(style.LineWidth, 1.0, view.Dpi()) / 2.0 * upp;
        switch (s.kind) {
        case Shape::Area: {
            bool in = false;
            for (const auto& ring : s.parts) {
                // Nearness to any ring is a hit at once, the edge of a hole included. Otherwise
                // the rings are counted by parity as in the fill: a point inside both an outer
                // ring and its hole toggles twice and is outside.
                if (partDistance(p, ring) <= tol + pen)
                    return true;
                if (insideRing(p, ring))
                    in = !in;
            }
            if (in)
                return true;
            break;
        }
        case Shape::Polyline:
            for (const auto& part : s.parts)
                if (partDistance(p, part) <= tol + pen)
                    return true;
            break;
        case Shape::Symbol: {
            // A symbol is tested as a circle with a radius of half its side, so its angle does not
            // matter.
            const double half =
                SymbolLibrary::SymbolSidePixels(style, symbolScale, view.Dpi()) / 2.0 * upp;
            if (partDistance(p, s.parts.front()) <= tol + half)
                return true;
            break;
        }
        case Shape::Text:
            for (int i = 1; i <= s.text->PartCount(); ++i) {
                // Part boxes are numbered from 1 and taken at the current view scale. Fewer than 4
                // points do not make a box and cannot be hit.
                const Points box = s.text->PartBox(i, view.ViewScale());
                if (box.Count() < 4)
                    continue;
                if (insideRing(p, box.Data()) || partDistance(p, box.Data()) <= tol)
                    return true;
            }
            break;
        }
    }
    return false;
}

} // namespace engine
