/*
 * Builds a small frame that floats over the map and lists lines of text, each carrying a 64-bit
 * id. AddLine stores the id in the item's user data and LineId reads it back by row, so the text
 * never has to be parsed. Mouse events of the caption are routed to eventFilter, which moves the
 * whole frame. The panel starts hidden.
 */
#include "rooms/structure_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rooms {

StructurePanel::StructurePanel(QWidget* map, bool history) : QFrame(map)
{
    // The suffix keeps object names apart when both panels exist, as in ListBoxExpl and
    // ListBoxExplHist.
    const QString hist = history ? QStringLiteral("Hist") : QString();
    setObjectName(QStringLiteral("PanelExplToolbar") + hist);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* head = new QHBoxLayout;
    PanelExplCaption = new QLabel(QString::fromUtf8("  Структура"), this);
    PanelExplCaption->setObjectName(QStringLiteral("PanelExplCaption") + hist);
    PanelExplCaption->setCursor(Qt::SizeAllCursor);
    PanelExplCaption->installEventFilter(this);
    BCloseMapToolbar = new QToolButton(this);
    BCloseMapToolbar->setObjectName(QStringLiteral("BCloseMapToolbar") + hist);
    BCloseMapToolbar->setText(QStringLiteral("×"));
    BCloseMapToolbar->setToolTip(QString::fromUtf8("Закрыть окно"));
    BCloseMapToolbar->setAutoRaise(true);
    head->addWidget(PanelExplCaption, 1);
    head->addWidget(BCloseMapToolbar);
    layout->addLayout(head);

    ListBoxExpl = new QListWidget(this);
    ListBoxExpl->setObjectName(QStringLiteral("ListBoxExpl") + hist);
    layout->addWidget(ListBoxExpl, 1);
    BRefreshExpl = new QPushButton(QString::fromUtf8("Обновить"), this);
    BRefreshExpl->setObjectName(QStringLiteral("BRefreshExpl") + hist);
    layout->addWidget(BRefreshExpl);

    resize(260, 300);
    move(8, 8);
    hide();
}

void StructurePanel::AddLine(const QString& text, qint64 qmId)
{
    // Passing the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, ListBoxExpl);
    item->setData(Qt::UserRole, qmId);
}

qint64 StructurePanel::LineId(int row) const
{
    // item() is null for a row out of range, such as -1 when nothing is current; 0 then stands for
    // no line.
    const QListWidgetItem* item = ListBoxExpl->item(row);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool StructurePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Dragged by its caption within the map.
    if (watched == PanelExplCaption) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                dragging_ = true;
                // Global coordinates are used because the caption moves along with the panel. With
                // the cursor at (500, 300) and the panel at (8, 8) the offset is (492, 292); a
                // move to (520, 310) puts the panel at (28, 18).
                dragOffset_ = mouse->globalPosition().toPoint() - pos();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (dragging_) {
                QPoint p = mouse->globalPosition().toPoint() - dragOffset_;
                if (QWidget* parent = parentWidget()) {
                    // The inner max keeps the upper bound from dropping below 0, which std::clamp
                    // requires. A panel 260 wide in a map 200 wide stays at x = 0.
                    p.setX(std::clamp(p.x(), 0, std::max(0, parent->width() - width())));
                    p.setY(std::clamp(p.y(), 0, std::max(0, parent->height() - height())));
                }
                move(p);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace rooms
