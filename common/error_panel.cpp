/*
 * Shows a fixed-size message bar over its parent widget. ShowRefusal adds the prefix and hands
 * over to ShowText, which fills the label, then places, shows and raises the bar. Clicks end in
 * HidePanel, and an event filter on the parent calls Place again when the parent changes size.
 */
#include "common/error_panel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace common {
namespace {

constexpr int kPanelWidth = 409;
constexpr int kPanelHeight = 43;
constexpr int kMargin = 4;

} // namespace

QString RefusalText(const QString& reason)
{
    return QString::fromUtf8("Невозможно выполнить: ") + reason;
}

ErrorPanel::ErrorPanel(QWidget* parent)
    : QFrame(parent), caption_(new QLabel(this)), close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("ErrorPanel"));
    setFixedSize(kPanelWidth, kPanelHeight);
    // Without this a child widget shows its parent's background, and the red Window colour would
    // not appear.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0x75, 0x75)); // $7575FF
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);

    caption_->setObjectName(QStringLiteral("ErrorPanelCaption"));
    // The caption is 409 - 10 - 14 = 385 pixels wide and ends at x = 390, clear of the close
    // button at x = 395.
    caption_->setGeometry(5, 5, kPanelWidth - 10 - 14, kPanelHeight - 10);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption_->setWordWrap(true);
    // A reason containing "<" or "&" is shown literally instead of being read as rich text.
    caption_->setTextFormat(Qt::PlainText);
    // Clicks on the text pass through to the panel, whose mousePressEvent hides it.
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);

    close_->setObjectName(QStringLiteral("BErrorPanelClose"));
    close_->setAutoRaise(true);
    close_->setFixedSize(12, 12);
    close_->setIconSize(QSize(10, 10));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QString::fromUtf8("Закрыть окно"));
    close_->move(kPanelWidth - 12 - 2, 2);
    connect(close_, &QToolButton::clicked, this, [this] { HidePanel(false); });

    // An explicit hide keeps the panel from appearing together with its parent.
    hide();
    if (parent)
        parent->installEventFilter(this);
    Place();
}

void ErrorPanel::ShowRefusal(const QString& reason)
{
    ShowText(RefusalText(reason));
}

void ErrorPanel::ShowText(const QString& text)
{
    caption_->setText(text);
    Place();
    show();
    // Sibling widgets created later would otherwise cover the panel.
    raise();
}

void ErrorPanel::HidePanel(bool clearCaption)
{
    hide();
    if (clearCaption)
        caption_->clear();
}

QString ErrorPanel::Caption() const
{
    return caption_->text();
}

void ErrorPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    HidePanel(false);
}

bool ErrorPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The parent already has its new size when this event arrives, so Place can read its height.
    if (watched == parent() && event->type() == QEvent::Resize)
        Place();
    return QFrame::eventFilter(watched, event);
}

void ErrorPanel::Place()
{
    if (auto* p = parentWidget())
        move(kMargin, p->height() - kPanelHeight - kMargin);
}

} // namespace common
