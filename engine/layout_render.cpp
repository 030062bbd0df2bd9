/*
 * Paints a page layout by walking its elements and handing each to the routine for its type.
 * PaintLayout lays down the white paper, adds the screen extras on request, then calls
 * PaintLytElement for each element in order, and groups call it again for their members. Page
 * coordinates become device coordinates through LytPaintOptions::ToDevice, so one set of options
 * must serve a whole pass. Lines, regions and symbols go through the resource libraries, while map
 * elements are rendered either straight onto the painter or into a cached image, both with the
 * view from LytMapView.
 */
#include "engine/layout_render.h"

#include "engine/geometry_text.h"
#include "engine/map_renderer.h"
#include "engine/resource_library.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Texts are set in a large pixel font and scaled, so that they take the same room on the
// screen, in pictures and on printers of any resolution.
constexpr int kFontPixels = 256;

// The lowest byte is red and the third is blue, so 0xD77800 gives red 0, green 120, blue 215.
QColor ToColor(ColorRef c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// between paints.
const Resources& BuiltIn()
{
    static const Resources resources;
    return resources;
}

const Resources& Libraries(const LytPaintOptions& o)
{
    return o.resources ? *o.resources : BuiltIn();
}

void PaintLine(QPainter& p, const QPolygonF& line, const Style& style, const LytPaintOptions& o)
{
    Libraries(o).LineLibrary().DrawLine(p, line, style, 1.0, o.Dpi());
}

void PaintRegion(QPainter& p, const QPainterPath& path, const Style& style,
                 const LytPaintOptions& o)
{
    Libraries(o).DrawRegion(p, path, style, 1.0, o.Dpi());
}

// Fills the frame, then sets the lines one by one in a box turned about the frame's centre.
// Nothing clips the text, so lines longer or more numerous than the box can hold run past it.
void PaintText(QPainter& p, const LytText& text, const LytPaintOptions& o)
{
    const LytRect frame = text.Bounds();
    const QRectF dev = o.ToDevice(frame);
    const TextStyle& ts = text.TextStyle();
    if (!ts.Transparent)
        p.fillRect(dev, ToColor(ts.BackColor));
    const double lineH = text.LineHeight() * o.pixelsPerUnit;
    // The background is already filled here, so an empty text still shows its back colour. The
    // negated comparison also stops a NaN height.
    if (!(lineH > 0.05) || text.Text().isEmpty())
        return;

    QFont font(ts.FontName);
    font.setPixelSize(kFontPixels);
    font.setBold(ts.Bold);
    font.setItalic(ts.Italic);
    font.setUnderline(ts.Underline);
    font.setStrikeOut(ts.Strikeout);
    const QFontMetricsF fm(font);
    const double k = lineH / (fm.height() > 0 ? fm.height() : kFontPixels * 1.15);

    // The text box before the turn: the frame, its sides exchanged at a quarter turn.
    const double angle = text.Option16();
    // Angles of 90 and 270 both leave 90 here and exchange the sides. Exactly 45 or 135 does not,
    // because the comparison is strict.
    const double quarter = std::fmod(std::abs(angle), 180.0);
    const bool across = std::abs(quarter - 90.0) < 45.0;
    const double boxW = across ? dev.height() : dev.width();
    const double boxH = across ? dev.width() : dev.height();

    const QStringList lines = TextLines(text.Text());
    const int align = ts.Align >= 0 && ts.Align <= 8 ? ts.Align : 0;
    // The nine alignments form a grid read row by row: 5 gives column 2 and row 1, which is
    // right-aligned and vertically centred. Values outside 0 to 8 were turned into 0, top left.
    const int col = align % 3, row = align / 3;
    const double blockH = lineH * static_cast<double>(lines.size());

    p.save();
    QTransform t;
    // Read from the last call to the first: the box's middle moves to the origin, is turned, then
    // moves to the frame's centre. QPainter turns clockwise for positive angles, so the minus sign
    // makes a positive angle turn counter-clockwise.
    t.translate(dev.center().x(), dev.center().y());
    t.rotate(-angle);
    t.translate(-boxW / 2.0, -boxH / 2.0);
    p.setTransform(t, true);
    p.setFont(font);
    p.setPen(ToColor(ts.Color));
    // When the block is taller than the box, this is negative for the middle and bottom rows, and
    // the text starts above the box.
    const double top = row == 0 ? 0.0 : row == 1 ? (boxH - blockH) / 2.0 : boxH - blockH;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double w = fm.horizontalAdvance(lines[i]) * k;
        const double left = col == 0 ? 0.0 : col == 1 ? (boxW - w) / 2.0 : boxW - w;
        p.save();
        // drawText places the baseline, so the scaled ascent is added to the line's top. The save
        // and restore around each line keep the scaling from building up.
        p.translate(left, top + static_cast<double>(i) * lineH + fm.ascent() * k);
        p.scale(k, k);
        if (ts.Shadow) {
            p.setPen(QColor(128, 128, 128));
            // The painter is scaled by k, so an offset of 1/k comes out as one unit before
            // scaling, whatever the text size.
            p.drawText(QPointF(1.0 / k, 1.0 / k), lines[i]);
            p.setPen(ToColor(ts.Color));
        }
        p.drawText(QPointF(0, 0), lines[i]);
        p.restore();
    }
    p.restore();
}

void PaintMissingMap(QPainter& p, const LytMap& map, const QRectF& dev)
{
    p.save();
    p.fillRect(dev, QColor(235, 235, 235));
    p.setPen(QColor(110, 110, 110));
    QFont f;
    // A tenth of the frame's height, held between 8 and 48 pixels: a frame 300 high gets 30.
    f.setPixelSize(std::max(8, static_cast<int>(std::min(dev.height() / 10.0, 48.0))));
    p.setFont(f);
    p.drawText(dev, Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Нет карты \"%1\"").arg(map.MapName()));
    p.restore();
}

// Draws the named stored map, or a grey notice when there is no workspace or no map of that name.
// An element under one pixel in either direction is skipped altogether, frame included.
void PaintMap(QPainter& p, const LytMap& map, const LytPaintOptions& o)
{
    const QRectF dev = o.ToDevice(map.Bounds());
    if (dev.width() < 1.0 || dev.height() < 1.0)
        return;
    const StoredMap* stored = o.workspace ? o.workspace->Maps().Item(map.MapName()) : nullptr;
    if (!stored) {
        PaintMissingMap(p, map, dev);
    } else if (o.mapCache) {
        // Rounded up so that the image also covers a partly filled last pixel column and row.
        const QSize px(static_cast<int>(std::ceil(dev.width())),
                       static_cast<int>(std::ceil(dev.height())));
        const QImage& image = o.mapCache->Image(map, *stored, px, o.Dpi(), o.resources);
        p.drawImage(QPointF(dev.left(), dev.top()), image);
    } else {
        p.save();
        // The clip and the background use device coordinates, so both come before the painter is
        // moved to the element's corner.
        p.setClipRect(dev, Qt::IntersectClip);
        if (!stored->BackStyle.FillTransparent)
            p.fillRect(dev, ToColor(stored->BackStyle.FillColor));
        const ViewTransform view = LytMapView(map, stored, dev.size(), o.Dpi());
        // The layers are handed over in the reverse of their stored order, as
        // LytMapImageCache::Image also does; the two paths must agree or screen and print would
        // stack layers differently.
        std::vector<Layer*> layers;
        for (auto it = stored->Layers.rbegin(); it != stored->Layers.rend(); ++it)
            layers.push_back(it->get());
        const Frame frame = PrepareFrame(layers, view);
        p.translate(dev.topLeft() - QPointF(0.5, 0.5));
        RenderFrame(p, frame, o.resources);
        p.restore();
    }
    // The frame in the element's line style (style 5 draws nothing).
    QPolygonF ring;
    ring << dev.topLeft() << dev.topRight() << dev.bottomRight() << dev.bottomLeft()
         << dev.topLeft();
    // Drawn after the clip is gone, so the outer half of a thick line is not cut off, and also
    // round a map that was not found.
    PaintLine(p, ring, map.Style(), o);
}

// Draws an arrow centred in the frame and sized by its shorter side, so it keeps its proportions
// in an oblong frame.
void PaintDirection(QPainter& p, const LytDirection& dir, const LytPaintOptions& o)
{
    const QRectF dev = o.ToDevice(dir.Bounds());
    const double len = std::min(dev.width(), dev.height());
    if (len < 2.0)
        return;
    const Style& style = dir.Style();
    p.save();
    p.translate(dev.center());
    p.rotate(-dir.Option11());
    const bool letters = dir.Option12() != 0;
    const double half = len / 2.0;
    const double letterH = letters ? len * 0.18 : 0.0;
    // With letters and a length of 100, each letter takes 18 and the shaft runs from 32 to -32.
    // Without letters it uses the full length, 50 to -50.
    const double tip = -half + letterH, tail = half - letterH;
    // The shaft, then a filled head at the north end.
    PaintLine(p, QPolygonF({QPointF(0, tail), QPointF(0, tip)}), style, o);
    const double headL = (tail - tip) * 0.3, headW = headL * 0.45;
    // The fourth of these points lies at 0.7 of the head's length, which notches its base.
    QPolygonF head({QPointF(0, tip), QPointF(-headW, tip + headL), QPointF(0, tip + headL * 0.7),
                    QPointF(headW, tip + headL), QPointF(0, tip)});
    p.setPen(Qt::NoPen);
    p.setBrush(ToColor(style.Color));
    p.drawPolygon(head);
    if (letters) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(kFontPixels);
        f.setBold(true);
        const QFontMetricsF fm(f);
        const double k = letterH / fm.height();
        p.setFont(f);
        p.setPen(ToColor(style.Color));
        // Centres a letter on the shaft's axis at the given height. The painter is still turned,
        // so the letters turn with the arrow.
        auto letter = [&](const QString& s, double centreY) {
            p.save();
            p.translate(-fm.horizontalAdvance(s) * k / 2.0,
                        centreY - letterH / 2.0 + fm.ascent() * k);
            p.scale(k, k);
            p.drawText(QPointF(0, 0), s);
            p.restore();
        };
        letter(QStringLiteral("С"), -half + letterH / 2.0);
        letter(QStringLiteral("Ю"), half - letterH / 2.0);
    }
    p.restore();
}

// Stretches the image to the whole frame without keeping its proportions; a null image gets a
// crossed frame instead.
void PaintPicture(QPainter& p, const LytPicture& pic, const LytPaintOptions& o)
{
    const QRectF dev = o.ToDevice(pic.Bounds());
    const QImage& image = pic.Image();
    if (!image.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(dev, image);
        p.restore();
        return;
    }
    // A picture that cannot be read: its frame crossed, and the file's name.
    p.save();
    QPen pen(QColor(160, 160, 160));
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(dev);
    p.drawLine(dev.topLeft(), dev.bottomRight());
    p.drawLine(dev.bottomLeft(), dev.topRight());
    p.restore();
}

void PaintScreenExtras(QPainter& p, const LayoutDocument& doc, const LytPaintOptions& o)
{
    const LytPage& page = doc.Page();
    const QRectF paper = o.ToDevice(LytRect{0, 0, page.PageWidth(), page.PageHeight()});
    p.save();
    // The printable area inside the margins.
    const LytRect m = page.Margins();
    QPen margin(QColor(190, 190, 190), 1.0, Qt::DotLine);
    margin.setCosmetic(true);
    p.setPen(margin);
    p.setBrush(Qt::NoBrush);
    p.drawRect(o.ToDevice(
        LytRect{m.Left, m.Top, page.PageWidth() - m.Right, page.PageHeight() - m.Bottom}));
    // The grid the elements snap to, while snapping is on and its points are far enough apart.
    const double step = doc.GridSpacing() * 10.0;
    if (doc.GridSnapable() && step * o.pixelsPerUnit >= 6.0) {
        QPen dot(QColor(150, 150, 150), 1.0);
        dot.setCosmetic(true);
        p.setPen(dot);
        for (double x = 0; x <= page.PageWidth(); x += step)
            for (double y = 0; y <= page.PageHeight(); y += step)
                p.drawPoint(o.ToDevice(x, y));
    }
    QPen guide(QColor(0, 120, 215), 1.0, Qt::DashLine);
    guide.setCosmetic(true);
    p.setPen(guide);
    for (const LytRulerLine& g : doc.RulerLines().List()) {
        if (g.Orientation == 1) {
            const double x = o.ToDevice(g.Position, 0).x();
            p.drawLine(QPointF(x, paper.top()), QPointF(x, paper.bottom()));
        } else {
            const double y = o.ToDevice(0, g.Position).y();
            p.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
        }
    }
    p.restore();
}

} // namespace

// Normalizing gives a positive size even when the sides are reversed, so a line's slant comes from
// its element type and not from the order of its corners.
QRectF LytPaintOptions::ToDevice(const LytRect& r) const
{
    return QRectF(ToDevice(r.Left, r.Top), ToDevice(r.Right, r.Bottom)).normalized();
}

// A sixth of the shorter side, at most 50: a 600 by 240 frame gets 40, a 1200 by 600 one gets 50.
double LytRoundRadius(const LytRect& frame)
{
    return std::min({std::abs(frame.Width()) / 6.0, std::abs(frame.Height()) / 6.0, 50.0});
}

// The view knows only the size of the rectangle, so callers place the result themselves. Without a
// stored map the rotation is 0.
ViewTransform LytMapView(const LytMap& map, const StoredMap* stored, QSizeF devicePixels,
                         double dpi)
{
    ViewTransform view;
    view.SetViewport(devicePixels);
    view.SetDpi(dpi);
    view.SetViewScale(map.Scale());
    view.SetCenter(map.Center());
    view.SetRotationAngle(stored ? stored->RotationAngle : 0.0);
    return view;
}

// Entries are keyed by the element's address and compared by size, resolution, scale, centre and
// the stored map's address. Changes to layer data, rotation, background or resources are not
// noticed and need Clear, which also ends the life of returned references.
const QImage& LytMapImageCache::Image(const LytMap& map, const StoredMap& stored, QSize pixels,
                                      double dpi, const Resources* resources)
{
    Entry& e = images_[&map];
    if (e.image.isNull() || e.pixels != pixels || e.dpi != dpi || e.scale != map.Scale() ||
        !(e.center == map.Center()) || e.stored != &stored) {
        e.pixels = pixels;
        e.dpi = dpi;
        e.scale = map.Scale();
        e.center = map.Center();
        e.stored = &stored;
        // A zero-sized QImage is null and cannot be painted on, hence at least one pixel each way.
        e.image = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        const ViewTransform view = LytMapView(map, &stored, QSizeF(pixels), dpi);
        std::vector<Layer*> layers;
        for (auto it = stored.Layers.rbegin(); it != stored.Layers.rend(); ++it)
            layers.push_back(it->get());
        const Frame frame = PrepareFrame(layers, view);
        // A copy, so that setting white for a transparent background leaves the stored style
        // alone.
        Style back = stored.BackStyle;
        if (back.FillTransparent)
            back.FillColor = 0xFFFFFF;
        RenderFrame(e.image, frame, back, resources);
    }
    return e.image;
}

// The casts below rely on ElementType matching the element's class, so a new type needs its own
// case; unknown types draw nothing.
void PaintLytElement(QPainter& p, const LytElement& e, const LytPaintOptions& o)
{
    const LytRect b = e.Bounds();
    const QRectF dev = o.ToDevice(b);
    switch (e.ElementType()) {
    case kLytLine:
        PaintLine(p, QPolygonF({dev.topLeft(), dev.bottomRight()}), e.Style(), o);
        break;
    case kLytLineUp:
        PaintLine(p, QPolygonF({dev.bottomLeft(), dev.topRight()}), e.Style(), o);
        break;
    case kLytRectangle: {
        QPainterPath path;
        path.addPolygon(QPolygonF(
            {dev.topLeft(), dev.topRight(), dev.bottomRight(), dev.bottomLeft(), dev.topLeft()}));
        PaintRegion(p, path, e.Style(), o);
        break;
    }
    case kLytEllipse: {
        QPainterPath path;
        path.addEllipse(dev);
        PaintRegion(p, path, e.Style(), o);
        break;
    }
    case kLytRoundRect: {
        QPainterPath path;
        const double r = LytRoundRadius(b) * o.pixelsPerUnit;
        path.addRoundedRect(dev, r, r);
        PaintRegion(p, path, e.Style(), o);
        break;
    }
    case kLytPolygon:
    case kLytPolyline: {
        const auto& poly = static_cast<const LytPolyShape&>(e);
        QPolygonF pts;
        for (const Point& pt : poly.PointList().Data())
            pts << o.ToDevice(pt.X, pt.Y);
        if (pts.size() < 2)
            break;
        if (e.ElementType() == kLytPolyline) {
            PaintLine(p, pts, e.Style(), o);
        } else {
            if (pts.front() != pts.back())
                pts << pts.front();
            QPainterPath path;
            path.addPolygon(pts);
            PaintRegion(p, path, e.Style(), o);
        }
        break;
    }
    case kLytText:
        PaintText(p, static_cast<const LytText&>(e), o);
        break;
    case kLytMap:
        PaintMap(p, static_cast<const LytMap&>(e), o);
        break;
    case kLytGroup: {
        const auto& group = static_cast<const LytGroup&>(e);
        // Items count from 1. Members use the same options as the group, with no transform of its
        // own.
        for (int i = 1; i <= group.Count(); ++i)
            PaintLytElement(p, *group.Item(i), o);
        break;
    }
    case kLytDirection:
        PaintDirection(p, static_cast<const LytDirection&>(e), o);
        break;
    case kLytPoint:
        // Only the centre of the frame is passed on; its size has no influence on the symbol.
        Libraries(o).SymbolLibrary().DrawSymbol(p, dev.center(), e.Style(), 1.0, o.Dpi());
        break;
    case kLytPicture:
        PaintPicture(p, static_cast<const LytPicture&>(e), o);
        break;
    default:
        break;
    }
}

void PaintLayout(QPainter& p, const LayoutDocument& doc, const LytPaintOptions& o)
{
    const LytPage& page = doc.Page();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(o.ToDevice(LytRect{0, 0, page.PageWidth(), page.PageHeight()}), Qt::white);
    if (o.screen)
        PaintScreenExtras(p, doc, o);
    // Later elements cover earlier ones, and all of them cover the screen extras.
    for (int i = 1; i <= doc.Elements().Count(); ++i)
        PaintLytElement(p, *doc.Elements().Item(i), o);
    p.restore();
}

} // namespace engine
