/*
 * Converts between map units and view pixels from a viewport size, dots per inch, scale, centre
 * and turn. A setter checks its input and then calls Update, which derives the pixels per unit,
 * the cosine and sine, and the middle pixel. The conversions read only these derived values and
 * the centre, so moving the centre needs no Update.
 */
#include "engine/view_transform.h"

#include "engine/engine_error.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double kMetresPerInch = 0.0254;

} // namespace

ViewTransform::ViewTransform()
{
    Update();
}

void ViewTransform::SetViewport(QSizeF size)
{
    const double w = std::isfinite(size.width()) ? std::max(1.0, size.width()) : 1.0;
    const double h = std::isfinite(size.height()) ? std::max(1.0, size.height()) : 1.0;
    viewport_ = QSizeF(w, h);
    Update();
}

void ViewTransform::SetDpi(double dpi)
{
    if (std::isfinite(dpi) && dpi > 0) {
        dpi_ = dpi;
        Update();
    }
}

bool ViewTransform::SetViewScale(double viewScale)
{
    if (!std::isfinite(viewScale) || viewScale < kMinViewScale || viewScale > kMaxViewScale)
        return Fail(QStringLiteral("The view scale %1 is out of range").arg(viewScale), false);
    viewScale_ = viewScale;
    Update();
    return true;
}

bool ViewTransform::Zoom(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return Fail(QStringLiteral("Invalid zoom factor %1").arg(factor), false);
    return SetViewScale(viewScale_ * factor);
}

bool ViewTransform::ZoomAt(double factor, QPointF p)
{
    // Zooming about the centre moves the map point under p; shifting the centre by the opposite
    // amount brings it back. Unturned at 1 pixel per unit, with p 100 pixels right of the middle,
    // factor 2 shrinks the offset from 100 units to 50, so the centre moves 50 units right.
    const Point before = PixelToMap(p);
    if (!Zoom(factor))
        return false;
    const Point after = PixelToMap(p);
    SetCenter({center_.X - (after.X - before.X), center_.Y - (after.Y - before.Y)});
    return true;
}

void ViewTransform::SetCenter(const Point& c)
{
    if (std::isfinite(c.X) && std::isfinite(c.Y))
        center_ = c;
}

void ViewTransform::PanPixels(QPointF delta)
{
    // Converting both ends of the drag takes the turn into account. Unturned at 2 pixels per unit,
    // a drag of 10 pixels to the right moves the centre 5 units left.
    const Point a = PixelToMap({px0_, py0_});
    const Point b = PixelToMap({px0_ + delta.x(), py0_ + delta.y()});
    SetCenter({center_.X - (b.X - a.X), center_.Y - (b.Y - a.Y)});
}

void ViewTransform::SetRotationAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    angle_ = degrees;
    Update();
}

void ViewTransform::Update()
{
    // For example, scale 0.01 at 96 dpi gives 0.96 / 0.0254, about 37.8 pixels per unit.
    k_ = viewScale_ * dpi_ / kMetresPerInch;
    // Exact quarter turns keep axis-parallel edges exactly axis-parallel.
    const double a = std::fmod(angle_, 360.0);
    // fmod keeps the sign, so each turn is tested in both forms: -450 arrives here as -90.
    if (a == 0.0) {
        cos_ = 1.0;
        sin_ = 0.0;
    } else if (a == 90.0 || a == -270.0) {
        cos_ = 0.0;
        sin_ = 1.0;
    } else if (a == 180.0 || a == -180.0) {
        cos_ = -1.0;
        sin_ = 0.0;
    } else if (a == 270.0 || a == -90.0) {
        cos_ = 0.0;
        sin_ = -1.0;
    } else {
        const double r = a * std::numbers::pi / 180.0;
        cos_ = std::cos(r);
        sin_ = std::sin(r);
    }
    px0_ = (viewport_.width() - 1.0) / 2.0;
    py0_ = (viewport_.height() - 1.0) / 2.0;
}

QRectF ViewTransform::PixelViewRect() const
{
    return QRectF(-0.5, -0.5, viewport_.width(), viewport_.height());
}

Rect ViewTransform::ViewBounds() const
{
    const QRectF v = PixelViewRect();
    Rect r = Rect::Empty();
    // On a turned view two opposite corners do not span the visible area, so all four are united.
    for (const QPointF& c : {v.topLeft(), v.topRight(), v.bottomLeft(), v.bottomRight()})
        r.Unite(PixelToMap(c));
    return r;
}

bool ViewTransform::SetViewBounds(const Rect& given)
{
    if (!std::isfinite(given.Left) || !std::isfinite(given.Right) || !std::isfinite(given.Top) ||
        !std::isfinite(given.Bottom))
        return Fail(QStringLiteral("Invalid view bounds"), false);
    // Callers give rectangles with Top below Bottom too (the empty floor's 0, 0, 10, 10).
    const Rect r = Rect::FromPoints({given.Left, given.Top}, {given.Right, given.Bottom});
    const Point c = r.CenterPoint();
    // Extent of the rectangle turned onto the view, in map units.
    const double w = r.Width(), h = r.Height();
    const double ac = std::abs(cos_), as = std::abs(sin_);
    // At a quarter turn the sides swap: 100 by 50 units need 50 by 100.
    const double turnedW = ac * w + as * h;
    const double turnedH = as * w + ac * h;
    if (turnedW <= 0 && turnedH <= 0) {
        center_ = c;
        return true;
    }
    // A side without extent sets no limit, hence the infinite factor. For 100 by 100 units in 640
    // by 480 pixels the smaller factor, 4.8, wins.
    const double kx = turnedW > 0 ? viewport_.width() / turnedW : HUGE_VAL;
    const double ky = turnedH > 0 ? viewport_.height() / turnedH : HUGE_VAL;
    const double k = std::min(kx, ky);
    const double viewScale = std::clamp(k * kMetresPerInch / dpi_, kMinViewScale, kMaxViewScale);
    if (!std::isfinite(viewScale))
        return Fail(QStringLiteral("Invalid view bounds"), false);
    viewScale_ = viewScale;
    center_ = c;
    Update();
    return true;
}

QRectF ViewTransform::MapToPixelRect(const Rect& r) const
{
    if (r.IsEmpty())
        return {};
    const QPointF a = MapToPixel({r.Left, r.Top});
    // A sine of exactly 0 means no turn or a half turn, where two opposite corners are enough.
    // They still need sorting, because y runs the other way and a half turn swaps the sides.
    if (sin_ == 0.0) {
        const QPointF b = MapToPixel({r.Right, r.Bottom});
        return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    }
    double x0 = a.x(), x1 = a.x(), y0 = a.y(), y1 = a.y();
    for (const Point& p :
         {Point{r.Right, r.Top}, Point{r.Right, r.Bottom}, Point{r.Left, r.Bottom}}) {
        const QPointF q = MapToPixel(p);
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

ViewTransform ViewTransform::Scaled(double ratio) const
{
    ViewTransform t = *this;
    // Written as a negation so that NaN is caught too.
    if (!(ratio > 0) || !std::isfinite(ratio) || ratio == 1.0)
        return t;
    t.viewport_ = QSizeF(viewport_.width() * ratio, viewport_.height() * ratio);
    // Size and dpi grow together: at ratio 2, twice the pixels at twice the pixels per unit cover
    // the same map area.
    t.dpi_ = dpi_ * ratio;
    t.Update();
    return t;
}

bool ViewTransform::operator==(const ViewTransform& o) const
{
    // The derived values follow from these five, so they need no comparison.
    return viewport_ == o.viewport_ && dpi_ == o.dpi_ && viewScale_ == o.viewScale_ &&
           center_ == o.center_ && angle_ == o.angle_;
}

} // namespace engine
