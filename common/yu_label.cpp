/*
 * Draws a label's text in layers: first coloured copies at small offsets, then the text itself on
 * top. EffectCopies turns the style, colours and widths into a list of offsets, and paintEvent
 * draws that list in order. The setters store a value and call update to schedule a repaint; a
 * refused width changes nothing.
 */
#include "common/yu_label.h"

#include <QPainter>
#include <QStyle>

namespace common {

TYuLabel::TYuLabel(QWidget* parent) : QLabel(parent)
{
    resize(50, 17);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TYuLabel::SetBorderColor(const QColor& c)
{
    borderColor_ = c;
    update();
}

void TYuLabel::SetBorderWidth(int width)
{
    if (width < 0 || width > 255)
        return;
    borderWidth_ = width;
    update();
}

void TYuLabel::SetTextStyle(TTextStyle style)
{
    textStyle_ = style;
    update();
}

void TYuLabel::SetShadowColor(const QColor& c)
{
    shadowColor_ = c;
    update();
}

void TYuLabel::SetShadowWidth(int width)
{
    if (width < 0 || width >= 10)
        return;
    shadowWidth_ = width;
    update();
}

// Later copies cover earlier ones, so their order matters. A disabled label gets none and shows
// plain text in the disabled colour.
std::vector<TYuLabel::Copy> TYuLabel::EffectCopies() const
{
    std::vector<Copy> copies;
    if (!isEnabled())
        return copies;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    switch (textStyle_) {
    case tsRaised:
        copies.push_back({{1, 1}, shadow});
        copies.push_back({{-1, -1}, highlight});
        break;
    case tsRecessed:
        // The light and dark sides trade places against tsRaised, which makes the text look sunk.
        copies.push_back({{1, 1}, highlight});
        copies.push_back({{-1, -1}, shadow});
        break;
    case tsShadow:
        copies.push_back({{shadowWidth_, shadowWidth_}, shadowColor_});
        break;
    case tsBorder:
        // Both indices start at 1, so no copy lies straight above or beside the text. Width 1
        // gives 4 copies, width 2 gives 16, width 0 none.
        for (int i = 1; i <= borderWidth_; ++i) {
            for (int j = 1; j <= borderWidth_; ++j) {
                for (const QPoint d : {QPoint(i, j), QPoint(-i, j), QPoint(i, -j), QPoint(-i, -j)})
                    copies.push_back({d, borderColor_});
            }
        }
        break;
    case tsNone:
        break;
    }
    return copies;
}

void TYuLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (autoFillBackground())
        p.fillRect(rect(), palette().color(backgroundRole()));
    p.setFont(font());
    // The text rectangle is moved one pixel to the right.
    const QRect textRect = contentsRect().translated(1, 0);
    // QLabel's own painting is not called, so alignment, tabs and wrapping must be passed on here.
    int flags = static_cast<int>(alignment()) | Qt::TextExpandTabs;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    const QString shown = text();
    for (const Copy& c : EffectCopies()) {
        p.setPen(c.color);
        p.drawText(textRect.translated(c.offset), flags, shown);
    }
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                         : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, flags, shown);
}

} // namespace common
