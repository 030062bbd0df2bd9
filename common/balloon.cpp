/*
 * Shows a small tooltip-like window whose tail touches a chosen screen point. The free functions
 * do the geometry: BalloonAnchor picks the tip, LayoutBalloon places the labels and gives the
 * window size, and ShapeBalloon turns tip and size into the window's origin and outline.
 * TBalloonControl holds the settings and removes the old balloon before making a new TBalloon,
 * which releases itself on timeout or click. ShowBalloonHint writes its settings into the one
 * shared control, so values set there earlier may not survive it.
 */
#include "common/balloon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace common {
namespace {

// Half of a length rounded to the nearest integer, halves to even.
int HalfToEven(int length)
{
    // In the default rounding mode 5 gives 2 (from 2.5) and 7 gives 4 (from 3.5).
    return static_cast<int>(std::nearbyint(length / 2.0));
}

bool IsBottomPosition(TBalloonPosition p)
{
    return p == blnArrowBottomLeft || p == blnArrowBottomRight;
}

QPainterPath ShapePath(const BalloonShape& shape)
{
    // The mask and the painting both use this path, so the drawn outline follows the edge of the
    // window. Uniting the two parts keeps the body's border from running across the base of the
    // tail.
    QPainterPath body;
    body.addRoundedRect(QRectF(shape.body), 3.5, 3.5);
    QPainterPath tail;
    tail.addPolygon(QPolygonF(shape.tail));
    tail.closeSubpath();
    return body.united(tail);
}

} // namespace

QPoint BalloonAnchor(const QRect& r, TBalloonHoriz horizontal, TBalloonVert vertical)
{
    // Right and bottom are one pixel past QRect::right() and bottom(). With x = 100 and width 25
    // the results are 100, 112 and 125.
    int x = r.x();
    if (horizontal == blnMiddle)
        x = r.x() + HalfToEven(r.width());
    else if (horizontal == blnRight)
        x = r.x() + r.width();
    int y = r.y();
    if (vertical == blnCenter)
        y = r.y() + HalfToEven(r.height());
    else if (vertical == blnBottom)
        y = r.y() + r.height();
    return {x, y};
}

BalloonLayout LayoutBalloon(QSize titleSize, QSize textSize, TBalloonPosition position)
{
    BalloonLayout l;
    // Bottom positions keep room above the body for the tail.
    const int shift = IsBottomPosition(position) ? 20 : 0;
    l.title = {34, 12 + shift};
    l.picture = {10, 10 + shift};
    l.text = {10, l.title.y() + titleSize.height() + 8};
    // The 20 pixels of the tail move from below the text to above it, so the height does not
    // depend on the position. A title of 60 x 13 and a text of 100 x 26 give 53 + 26 + 10 = 89 for
    // a bottom position and 33 + 26 + 30 = 89 for a top one; the width is 10 + max(94, 110) = 120.
    const int height = l.text.y() + textSize.height() + (IsBottomPosition(position) ? 10 : 30);
    const int width = 10 + std::max(l.title.x() + titleSize.width(), l.text.x() + textSize.width());
    l.size = {width, height};
    return l;
}

BalloonShape ShapeBalloon(QPoint tip, QSize size, TBalloonPosition position)
{
    const int w = size.width();
    const int h = size.height();
    const int x = tip.x();
    const int y = tip.y();
    BalloonShape s;
    // Top positions put the balloon above the tip, bottom ones below it; left and right say to
    // which side most of the body extends. Origin and tail must change together, because origin
    // plus the tail's tip has to equal the given point. For blnArrowTopLeft, tip (500, 300) and
    // size 120 x 89, the origin is (400, 211) and the tail's tip is (100, 89), which add up to
    // (500, 300).
    switch (position) {
    case blnArrowTopLeft:
        s.origin = {x - w + 20, y - h};
        // The body reaches 2 pixels past the base of the tail at h - 20, so the two overlap and
        // unite into one outline.
        s.body = QRect(0, 0, w, h - 18);
        s.tail << QPoint(w - 40, h - 20) << QPoint(w - 20, h) << QPoint(w - 20, h - 20);
        break;
    case blnArrowTopRight:
        s.origin = {x - 20, y - h};
        s.body = QRect(0, 0, w, h - 18);
        s.tail << QPoint(20, h - 20) << QPoint(20, h) << QPoint(40, h - 20);
        break;
    case blnArrowBottomRight:
        s.origin = {x - 20, y - 2};
        s.body = QRect(0, 22, w, h - 22);
        s.tail << QPoint(20, 2) << QPoint(20, 22) << QPoint(40, 22);
        break;
    case blnArrowBottomLeft:
        s.origin = {x - w + 20, y - 2};
        s.body = QRect(0, 22, w, h - 22);
        s.tail << QPoint(w - 20, 2) << QPoint(w - 20, 22) << QPoint(w - 40, 22);
        break;
    }
    return s;
}

TBalloon::TBalloon(TBalloonControl* owner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      title_(new QLabel(this)), text_(new QLabel(this)), picture_(new QLabel(this)),
      timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("Balloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);

    QFont bold = font();
    bold.setBold(true);
    title_->setFont(bold);
    for (QLabel* label : {title_, text_, picture_}) {
        // A click anywhere on the balloon releases it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Markup in a title or text is shown literally.
        label->setTextFormat(Qt::PlainText);
    }
    picture_->setFixedSize(16, 16);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TBalloon::Release);
    // The balloon has no parent widget that would delete it, so the end of its owner is tied to
    // its deletion here.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TBalloon::~TBalloon() = default;

int TBalloon::DurationMs() const
{
    // Zero until ShowAt has started the timer.
    return timer_->interval();
}

void TBalloon::ShowAt(int x, int y, TBalloonPosition position, int durationSeconds,
                      TBalloonType type, const QString& text, const QString& title)
{
    title_->setText(title);
    // The labels must take their new sizes before LayoutBalloon reads them.
    title_->adjustSize();
    text_->setText(text);
    text_->adjustSize();
    const QStyle::StandardPixmap icon = type == blnInfo    ? QStyle::SP_MessageBoxInformation
                                        : type == blnError ? QStyle::SP_MessageBoxCritical
                                                           : QStyle::SP_MessageBoxWarning;
    picture_->setPixmap(style()->standardIcon(icon).pixmap(16, 16));

    const BalloonLayout layout = LayoutBalloon(title_->size(), text_->size(), position);
    title_->move(layout.title);
    text_->move(layout.text);
    picture_->move(layout.picture);
    shape_ = ShapeBalloon({x, y}, layout.size, position);

    setFixedSize(layout.size);
    move(shape_.origin);
    // Cuts the window to the outline, so the corners beside the tail are not part of it.
    setMask(QRegion(ShapePath(shape_).toFillPolygon().toPolygon()));
    // A negative duration counts as zero, and zero releases the balloon as soon as the event loop
    // handles the timer. 2 seconds become 2000 ms.
    timer_->start(std::max(0, durationSeconds) * 1000);
    show();
    raise();
}

void TBalloon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPainterPath path = ShapePath(shape_);
    p.fillPath(path, palette().color(QPalette::Window));
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path);
}

void TBalloon::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    Release();
}

void TBalloon::Release()
{
    // Reached from the balloon's own timer signal or mouse handler, so the object must outlive
    // this call: it is hidden at once and deleted later by the event loop. Stopping the timer
    // keeps a click from being followed by a second release.
    timer_->stop();
    hide();
    deleteLater();
}

TBalloonControl::TBalloonControl(QObject* parent) : QObject(parent) {}

TBalloonControl::~TBalloonControl()
{
    // Going with the application object: the widget machinery is gone by then, and a balloon
    // still shown can no longer be destroyed safely; the process ends anyway.
    if (QCoreApplication::closingDown())
        return;
    HideBalloon();
}

QString TBalloonControl::JoinedText() const
{
    // Only spaces, carriage returns and line feeds at the two ends are dropped; tabs and inner
    // blank lines stay. The lines "", " a", "b " and "" give "a", a line break and "b"; a text of
    // blanks alone gives an empty string.
    QString text = Text.join(QLatin1Char('\n'));
    auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

void TBalloonControl::ShowAtControl()
{
    // Comes before the check, so an old balloon is closed even when Control is null or its widget
    // has been destroyed.
    HideBalloon();
    if (!Control)
        return;
    const QRect screenRect(Control->mapToGlobal(QPoint(0, 0)), Control->size());
    ShowAt(BalloonAnchor(screenRect, ControlAlignHorizontal, ControlAlignVertical));
}

void TBalloonControl::ShowAtPoint()
{
    HideBalloon();
    ShowAt({PixelCoordinateX, PixelCoordinateY});
}

void TBalloonControl::ShowAt(QPoint tip)
{
    // Callers hide the old balloon first: this overwrites the only pointer through which
    // HideBalloon could reach it.
    balloon_ = new TBalloon(this);
    balloon_->ShowAt(tip.x(), tip.y(), Position, Duration, BalloonType, JoinedText(), Title);
}

void TBalloonControl::HideBalloon()
{
    if (balloon_) {
        balloon_->hide();
        // Deleted at once, not through Release; the QPointer then becomes null by itself, so a
        // second call does nothing.
        delete balloon_.data();
    }
}

TBalloonControl& BalloonControl()
{
    // Becomes null when the control is destroyed, so a later call would make a new one under the
    // current application.
    static QPointer<TBalloonControl> control;
    if (!control) {
        control = new TBalloonControl(QCoreApplication::instance());
        // A balloon still up must go before the application closes the window system, not
        // with the application's children after it.
        qAddPostRoutine([] { delete control.data(); });
    }
    return *control;
}

void ShowBalloonHint(const QString& title, const QString& text, int kind, QWidget* control)
{
    TBalloonControl& c = BalloonControl();
    // Needed here for kind 1 without a control, which returns before reaching a method that hides
    // the old balloon.
    c.HideBalloon();
    c.Title = title;
    c.Text = QStringList{text};
    c.Duration = 2;
    c.Position = blnArrowBottomRight;
    c.BalloonType = kind == 1 ? blnInfo : blnWarning;
    c.Control = control;
    if (kind == 1) {
        if (!control)
            return;
        c.ControlAlignHorizontal = blnLeft;
        c.ControlAlignVertical = blnTop;
        c.ShowAtControl();
        return;
    }
    if (!control) {
        const QPoint mouse = QCursor::pos();
        c.PixelCoordinateX = mouse.x();
        c.PixelCoordinateY = mouse.y();
        c.ShowAtPoint();
        return;
    }
    if (kind == 2) {
        // A grid without a valid current cell falls through to the bottom-left corner of the whole
        // widget.
        if (auto* grid = qobject_cast<QAbstractItemView*>(control);
            grid && grid->currentIndex().isValid()) {
            // The cell's rectangle is in viewport coordinates, so the viewport must do the
            // mapping, not the grid, whose headers and frame would shift it. A cell at y = 40 with
            // height 20 is aimed at y = 60.
            const QRect cell = grid->visualRect(grid->currentIndex());
            const QPoint corner =
                grid->viewport()->mapToGlobal(QPoint(cell.x(), cell.y() + cell.height()));
            c.PixelCoordinateX = corner.x();
            c.PixelCoordinateY = corner.y();
            c.ShowAtPoint();
            return;
        }
        c.ControlAlignHorizontal = blnLeft;
        c.ControlAlignVertical = blnBottom;
    } else {
        c.ControlAlignHorizontal = blnMiddle;
        c.ControlAlignVertical = blnCenter;
    }
    c.ShowAtControl();
}

} // namespace common
