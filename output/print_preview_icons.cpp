/*
 * Paints small square icons in code and hands them out by action name. Drawers pairs an action
 * with a function that paints through a QPainter; PreviewIcon looks the action up, runs the
 * function on a transparent pixmap and wraps the result. Shared helpers draw a base such as a
 * sheet or a framed map, and the entries add their marks on top. Pen, brush and font are shared
 * state: what a helper sets stays set for the code after it in the same icon, while a new painter
 * per call keeps it out of the next icon.
 */
#include "output/print_preview_icons.h"

#include "project/form_action_names.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace output {

using namespace project::action_names;

namespace {

// Side of the square canvas in pixels. The coordinates below are literals laid out for 24, and
// Letters alone uses the constant to centre its text, so a new value here would not rescale the
// drawings.
constexpr int kSide = 24;
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 200);
const QColor kGreen(20, 140, 60);
const QColor kRed(200, 40, 40);

using Drawer = std::function<void(QPainter&)>;

// The circle spans 3 to 16 in both directions, so its centre is 9.5. Both bars run through that
// coordinate and cross exactly in the middle. The handle starts at 14, close to where the rim lies
// on the diagonal (9.5 + 6.5 * 0.71 = 14.1), so it joins the rim without a gap.
void Lens(QPainter& p, bool plus)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    p.setPen(QPen(kBlue, 2));
    p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
    if (plus)
        p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
}

// Draws a cross of two lines with an arrowhead at each of the four ends. It sets the pen but no
// brush, because lines ignore the brush; it can therefore be laid over MapFrame without disturbing
// the fill already painted.
void Hand(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 2));
    p.drawLine(QPointF(12, 3), QPointF(12, 21));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    // In each triple the first point is the tip and the other two are the ends of its barbs, so
    // two lines per triple make one open arrowhead.
    for (const auto& [a, b, d] : {std::tuple{QPointF(12, 3), QPointF(9, 6), QPointF(15, 6)},
                                  std::tuple{QPointF(12, 21), QPointF(9, 18), QPointF(15, 18)},
                                  std::tuple{QPointF(3, 12), QPointF(6, 9), QPointF(6, 15)},
                                  std::tuple{QPointF(21, 12), QPointF(18, 9), QPointF(18, 15)}}) {
        p.drawLine(a, b);
        p.drawLine(a, d);
    }
}

// The text is centred on the whole canvas, not on a shape drawn before it. The callers choose the
// size by length: 8 for three characters such as 1:1, 14 to 18 for most single signs, so that the
// text stays inside 24 pixels. The pen is left in the text colour.
void Letters(QPainter& p, const QString& text, const QColor& c, int pixels = 11)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text in proportion to the fixed canvas; a point size would change
    // with the screen resolution.
    f.setPixelSize(pixels);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, text);
}

// Leaves its pale green brush set. A closed shape drawn next is filled with it unless the caller
// sets another brush, as the dashed frame of ACT_MAP_ZOOMFREE does.
void MapFrame(QPainter& p)
{
    p.setPen(QPen(kGreen, 1.5));
    p.setBrush(QColor(230, 245, 230));
    // Half-pixel coordinates put the middle of a thin pen on the centre of a pixel row or column,
    // which keeps straight edges crisp under antialiasing. The other thin rectangles follow the
    // same habit.
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
}

// Draws an upright sheet from (5, 2) to (19, 22) with its upper right corner cut off between x 15
// and 19. The ink pen and the white brush remain set afterwards, so a caller that wants another
// line colour must set its own pen.
void Page(QPainter& p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    QPainterPath path;
    path.moveTo(5, 2);
    path.lineTo(15, 2);
    path.lineTo(19, 6);
    path.lineTo(19, 22);
    path.lineTo(5, 22);
    path.closeSubpath();
    p.drawPath(path);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Order matters only if an action appears twice, as the search takes the first match.
// A new picture needs just an entry here; an action without one gets a null icon.
const std::vector<std::pair<ActionName, Drawer>>& Drawers()
{
    static const std::vector<std::pair<ActionName, Drawer>> drawers = {
        {ACT_SELECT,
         [](QPainter& p) {
             QPainterPath arrow;
             arrow.moveTo(6, 3);
             arrow.lineTo(6, 19);
             arrow.lineTo(10, 15);
             arrow.lineTo(13, 21);
             arrow.lineTo(15.5, 20);
             arrow.lineTo(12.5, 14);
             arrow.lineTo(18, 14);
             arrow.closeSubpath();
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(Qt::white);
             p.drawPath(arrow);
         }},
        {ACT_ZOOMIN, [](QPainter& p) { Lens(p, true); }},
        {ACT_ZOOMOUT, [](QPainter& p) { Lens(p, false); }},
        {ACT_PAN, [](QPainter& p) { Hand(p, kInk); }},
        {ACT_ENTIRE,
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(kBlue, 1.5));
             p.drawRect(QRectF(1.5, 1.5, 21, 21));
         }},
        {ACT_ACTUAL,
         [](QPainter& p) {
             Page(p);
             Letters(p, QStringLiteral("1:1"), kBlue, 8);
         }},
        {ACT_REFRESH,
         [](QPainter& p) {
             p.setPen(QPen(kGreen, 2.2));
             // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
             // o'clock. Starting at 30 and spanning 300 degrees ends at 330, which leaves a 60
             // degree gap on the right; the arrowhead sits at its upper end.
             p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(19, 3), QPointF(21, 10), QPointF(14, 9)}));
         }},
        {ACT_ADD_LINE,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(QPointF(4, 20), QPointF(20, 4));
         }},
        {ACT_CREATE_RECT,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.6));
             p.drawRect(QRectF(3.5, 6.5, 17, 11));
         }},
        {ACT_CREATE_ELLIPSE,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.6));
             p.drawEllipse(QRectF(3, 6, 18, 12));
         }},
        {ACT_CREATE_REGION,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.4));
             p.setBrush(QColor(200, 220, 250));
             // A polygon is closed and filled by Qt, whereas the polyline of ACT_CREATE_POLY stays
             // open; this is what tells the two icons apart.
             p.drawPolygon(
                 QPolygonF({QPointF(3, 18), QPointF(7, 4), QPointF(20, 8), QPointF(16, 20)}));
         }},
        {ACT_CREATE_POLY,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.8));
             p.drawPolyline(
                 QPolygonF({QPointF(3, 19), QPointF(8, 6), QPointF(14, 16), QPointF(21, 4)}));
         }},
        {ACT_ADD_TEXT,
         [](QPainter& p) { Letters(p, QStringLiteral("T"), kInk, 18); }},
        {ACT_CREATE_MAP,
         [](QPainter& p) {
             MapFrame(p);
             p.setPen(QPen(kInk, 1.2));
             // The two rectangles share the edge at x = 12.5 (6.5 + 6), so they read as adjoining
             // plots. Their fill is the brush left by MapFrame.
             p.drawRect(QRectF(6.5, 8.5, 6, 5));
             p.drawRect(QRectF(12.5, 8.5, 5, 8));
         }},
        {ACT_ADD_DIRECTION,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.6));
             p.drawLine(QPointF(12, 21), QPointF(12, 7));
             p.setBrush(kInk);
             p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(8, 10), QPointF(16, 10)}));
         }},
        {ACT_ADD_PT,
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawEllipse(QRectF(8, 8, 8, 8));
         }},
        {ACT_ADD_PICT,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(QColor(235, 245, 255));
             p.drawRect(QRectF(2.5, 4.5, 19, 15));
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(4, 18), QPointF(10, 10), QPointF(14, 15),
                                      QPointF(17, 12), QPointF(20, 18)}));
             p.setBrush(QColor(240, 190, 40));
             // The outline is switched off only now, since the frame and the hills before it need
             // the ink pen.
             p.setPen(Qt::NoPen);
             p.drawEllipse(QRectF(15, 6, 4, 4));
         }},
        {ACT_MAP_PAN,
         [](QPainter& p) {
             MapFrame(p);
             Hand(p, kGreen);
         }},
        {ACT_MAP_ZOOMIN,
         [](QPainter& p) {
             MapFrame(p);
             Letters(p, QStringLiteral("+"), kGreen, 16);
         }},
        {ACT_MAP_ZOOMOUT,
         [](QPainter& p) {
             MapFrame(p);
             Letters(p, QStringLiteral("−"), kGreen, 16);
         }},
        {ACT_MAP_ZOOMFREE,
         [](QPainter& p) {
             MapFrame(p);
             p.setPen(QPen(kGreen, 1.2, Qt::DashLine));
             // Without this the brush of MapFrame would fill the dashed frame.
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(7.5, 8.5, 9, 7));
         }},
        {ACT_MAP_ZOOMSTANDART,
         [](QPainter& p) {
             MapFrame(p);
             Letters(p, QStringLiteral("1:N"), kGreen, 8);
         }},
        {ACT_FLOOR_SCALE,
         [](QPainter& p) {
             Page(p);
             Letters(p, QStringLiteral("1:N"), kRed, 8);
         }},
        {ACT_PRINT,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7.5, 2.5, 9, 7));
             p.setBrush(QColor(190, 190, 190));
             // Painting order makes the overlap: the grey body covers the lower edge of the upper
             // sheet, and the white sheet drawn last covers the bottom of the body.
             p.drawRect(QRectF(2.5, 9.5, 19, 8));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7.5, 15.5, 9, 6));
         }},
        {ACT_PASE_SETT,
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(kBlue, 1, Qt::DotLine));
             p.drawRect(QRectF(7.5, 5.5, 9, 13));
         }},
        {ACT_TEMPL_SETT,
         [](QPainter& p) {
             Page(p);
             Letters(p, QStringLiteral("A4"), kBlue, 8);
         }},
        {ACT_TEMPL_EXPORT,
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(kGreen, 2));
             p.drawLine(QPointF(9, 14), QPointF(21, 14));
             p.drawLine(QPointF(21, 14), QPointF(17, 10));
             p.drawLine(QPointF(21, 14), QPointF(17, 18));
         }},
        {ACT_ADD_RULER,
         [](QPainter& p) {
             p.setPen(QPen(kBlue, 1.5, Qt::DashLine));
             p.drawLine(QPointF(12, 2), QPointF(12, 22));
             p.drawLine(QPointF(2, 12), QPointF(22, 12));
         }},
        {ACT_UNDO,
         [](QPainter& p) {
             p.setPen(QPen(kBlue, 2.2));
             // The negative span runs clockwise: from the top (90 degrees) over the right side to
             // 200 degrees further, just past the bottom. ACT_REDO is the mirror image, with x
             // replaced by 24 - x and a positive span; its arrow tip moves from 3 to 21.
             p.drawArc(QRectF(6, 6, 14, 12), 90 * 16, -200 * 16);
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(10, 3), QPointF(10, 11)}));
         }},
        {ACT_REDO,
         [](QPainter& p) {
             p.setPen(QPen(kBlue, 2.2));
             p.drawArc(QRectF(4, 6, 14, 12), 90 * 16, 200 * 16);
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF({QPointF(21, 7), QPointF(14, 3), QPointF(14, 11)}));
         }},
        {ACT_COPY,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3.5, 3.5, 11, 13));
             p.drawRect(QRectF(9.5, 7.5, 11, 13));
         }},
        {ACT_PASTE,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(QColor(220, 190, 140));
             p.drawRect(QRectF(4.5, 4.5, 13, 17));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(10.5, 9.5, 10, 12));
         }},
        {ACT_DELETE,
         [](QPainter& p) {
             p.setPen(QPen(kRed, 2.6));
             p.drawLine(QPointF(5, 5), QPointF(19, 19));
             p.drawLine(QPointF(19, 5), QPointF(5, 19));
         }},
        {ACT_OBJ_GROUP,
         [](QPainter& p) {
             p.setPen(QPen(kBlue, 1, Qt::DashLine));
             p.drawRect(QRectF(1.5, 1.5, 21, 21));
             p.setPen(QPen(kInk, 1.2));
             p.drawRect(QRectF(4.5, 4.5, 8, 8));
             // The circle starts at 10 and the square ends at 12.5, so they overlap inside the
             // dashed frame. In ACT_OBJ_UNGROUP the same shapes stand apart and the frame is gone.
             p.drawEllipse(QRectF(10, 10, 10, 10));
         }},
        {ACT_OBJ_UNGROUP,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.drawRect(QRectF(2.5, 2.5, 8, 8));
             p.drawEllipse(QRectF(12, 12, 10, 10));
         }},
        {ACT_INFO,
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawEllipse(QRectF(2, 2, 20, 20));
             // The letter must follow the disc, which would otherwise paint over it.
             Letters(p, QStringLiteral("i"), Qt::white, 15);
         }},
        {ACT_OBJ_SIZE,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.drawRect(QRectF(4.5, 8.5, 12, 12));
             p.setPen(QPen(kBlue, 1.6));
             p.drawLine(QPointF(10, 14), QPointF(21, 3));
             p.drawLine(QPointF(21, 3), QPointF(15, 3));
             p.drawLine(QPointF(21, 3), QPointF(21, 9));
         }},
        {ACT_OBJ_STYLE,
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawEllipse(QRectF(3, 3, 10, 10));
             p.setBrush(kGreen);
             p.drawEllipse(QRectF(11, 3, 10, 10));
             p.setBrush(kBlue);
             p.drawEllipse(QRectF(7, 11, 10, 10));
         }},
        {ACT_TEMPL_NEW,
         [](QPainter& p) {
             Page(p);
             Letters(p, QStringLiteral("+"), kGreen, 14);
         }},
        {ACT_TEMPL_SAVE,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(kBlue);
             p.drawRect(QRectF(3.5, 3.5, 17, 17));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7.5, 3.5, 9, 6));
             p.drawRect(QRectF(6.5, 13.5, 11, 7));
         }},
        {ACT_TEMPL_COPYAS,
         [](QPainter& p) {
             Page(p);
             Letters(p, QStringLiteral("2"), kBlue, 12);
         }},
        {ACT_TEMPL_DEL,
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(kRed, 2.2));
             p.drawLine(QPointF(8, 9), QPointF(16, 17));
             p.drawLine(QPointF(16, 9), QPointF(8, 17));
         }},
        {ACT_TEMPL_ARC,
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.2));
             p.setBrush(QColor(230, 200, 130));
             p.drawRect(QRectF(3.5, 8.5, 17, 12));
             p.drawRect(QRectF(2.5, 4.5, 19, 4));
             p.drawLine(QPointF(9, 12), QPointF(15, 12));
         }},
        {ACT_TEMPL_PARAMS,
         [](QPainter& p) {
             Page(p);
             Letters(p, QStringLiteral("{}"), kBlue, 10);
         }},
    };
    return drawers;
}

} // namespace

// Paints the picture anew on every call, with nothing cached. QPixmap needs a running GUI
// application, so this must not be called before one exists.
QIcon PreviewIcon(ActionName action)
{
    const auto& drawers = Drawers();
    const auto it = std::find_if(drawers.begin(), drawers.end(),
                                 [action](const auto& d) { return d.first == action; });
    if (it == drawers.end())
        return QIcon();
    QPixmap pixmap(kSide, kSide);
    // A new QPixmap has undefined contents; without the fill, stray pixels could show around the
    // drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    it->second(p);
    // Painting is finished before the pixmap is handed to QIcon, so it is no longer an active
    // paint device when it is copied.
    p.end();
    return QIcon(pixmap);
}

} // namespace output
