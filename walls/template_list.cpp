/*
 * Holds a side panel list of templates, draws the small pictures for its rows, and offers two
 * helpers that reach such a list or its page through the editor. Rows are known by their position
 * in the order of adding, and that number is what travels outward: a double click, Enter and
 * Choose end in the same RowChosen signal, so a listener needs one handler. The value column is
 * written from outside, through SetValue or, by list name, through MarkTemplateRow. A position
 * without a row is tolerated: reads give an empty string, writes and choices do nothing.
 */
#include "walls/template_list.h"

#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/editor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace walls {

TemplateList::TemplateList(const QString& name, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(name);
    setColumnCount(2);
    setHeaderHidden(true);
    // Without branch marks and indentation the tree looks like a flat list; rows are top-level
    // items only.
    setRootIsDecorated(false);
    setIndentation(0);
    // Lets the view take one row's height for all, so rows must not differ in height.
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column would otherwise take the spare width; here the text column stretches and the
    // value column stays as wide as its content.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The index is -1 for an item that is not at the top level, and such an item is not
        // reported.
        const int row = indexOfTopLevelItem(item);
        if (row >= 0)
            Q_EMIT RowChosen(row);
    });
}

void TemplateList::AddRow(const QIcon& icon, const QString& text, const QString& value)
{
    // Passing the list as parent appends the item and gives the list its ownership, so the first
    // AddRow makes row 0, the second row 1.
    auto* item = new QTreeWidgetItem(this);
    item->setIcon(0, icon);
    item->setText(0, text);
    item->setText(1, value);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

QString TemplateList::Text(int row) const
{
    // topLevelItem gives null for a negative row or one past the end, which the callers of Text
    // see as an empty string.
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

QString TemplateList::Value(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(1) : QString();
}

void TemplateList::SetValue(int row, const QString& value)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(1, value);
}

void TemplateList::Choose(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        // The row becomes current before the signal goes out, so a handler that asks the list for
        // its current item finds the chosen one.
        setCurrentItem(item);
        Q_EMIT RowChosen(row);
    }
}

void TemplateList::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key and Enter the keypad's. An item can be current without being
    // selected, so both are checked before the row counts as chosen.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() &&
        currentItem()->isSelected()) {
        Q_EMIT RowChosen(indexOfTopLevelItem(currentItem()));
        return;
    }
    // Other keys, and Enter without a selected row, keep the tree's usual behaviour such as moving
    // with the arrows.
    QTreeWidget::keyPressEvent(event);
}

QIcon TemplateIconImage(TemplateIcon kind, const QColor& colour)
{
    if (kind == TemplateIcon::None)
        return QIcon();
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor wall(110, 110, 110);
    const QPen outline(QColor(40, 40, 40), 1);
    // This pen and brush are the starting point for each case; a case that wants an unfilled or
    // coloured shape replaces them itself.
    p.setPen(outline);
    p.setBrush(wall);
    switch (kind) {
    case TemplateIcon::Wall:
        // Coordinates ending in .5 put a one-pixel pen on the middle of a pixel, which keeps
        // straight edges sharp under antialiasing.
        p.drawRect(QRectF(1.5, 6.5, 13, 4));
        break;
    case TemplateIcon::FourWalls:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(wall, 3));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case TemplateIcon::Thickness:
    case TemplateIcon::Size:
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(2, 8), QPointF(5, 5));
        p.drawLine(QPointF(2, 8), QPointF(5, 11));
        p.drawLine(QPointF(14, 8), QPointF(11, 5));
        p.drawLine(QPointF(14, 8), QPointF(11, 11));
        // Size is the double arrow of Thickness with a bar at each end.
        if (kind == TemplateIcon::Size) {
            p.drawLine(QPointF(1.5, 3), QPointF(1.5, 13));
            p.drawLine(QPointF(14.5, 3), QPointF(14.5, 13));
        }
        break;
    case TemplateIcon::DiffWall: {
        // The wall widens from 3 pixels on the left (7.5 to 10.5) to 8 on the right (4.5 to 12.5).
        const QPointF pts[] = {{1.5, 7.5}, {14.5, 4.5}, {14.5, 12.5}, {1.5, 10.5}};
        p.drawPolygon(pts, 4);
        break;
    }
    case TemplateIcon::RoundWall:
    case TemplateIcon::RoundWallDiameter:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(wall, 3));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::black, 1));
        // The line tells the two apart: from the centre to the ring for the radius, right across
        // for the diameter.
        if (kind == TemplateIcon::RoundWall)
            p.drawLine(QPointF(8, 8), QPointF(13, 8));
        else
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case TemplateIcon::Conventional:
    case TemplateIcon::ConventionalHidden:
        p.setPen(QPen(kind == TemplateIcon::Conventional ? QColor(0, 0, 200) : QColor(200, 0, 0), 2,
                      Qt::DashLine));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case TemplateIcon::Balcony:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 4.5, 11, 8));
        p.drawLine(QPointF(2.5, 8.5), QPointF(13.5, 8.5));
        break;
    case TemplateIcon::Kind:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(1.5, 5.5, 13, 6));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(4, 5.5), QPointF(4, 11.5));
        break;
    case TemplateIcon::Material:
        // The default colour argument is an invalid QColor, which gives a white swatch.
        p.setBrush(colour.isValid() ? colour : QColor(Qt::white));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case TemplateIcon::ColumnSquare:
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case TemplateIcon::ColumnRound:
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        break;
    case TemplateIcon::WallEnd: {
        p.drawRect(QRectF(1.5, 6.5, 8, 4));
        p.setBrush(Qt::NoBrush);
        const QPointF zig[] = {{9.5, 3}, {12, 6}, {8, 10}, {11, 14}};
        p.drawPolyline(zig, 4);
        break;
    }
    case TemplateIcon::Flight:
    case TemplateIcon::Truncated:
    case TemplateIcon::Join: {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        // Draws the treads at x = 4.5, 7.5, 10.5 and 13.5.
        for (double x = 4.5; x < 14; x += 3)
            p.drawLine(QPointF(x, 3.5), QPointF(x, 12.5));
        if (kind == TemplateIcon::Truncated) {
            p.setPen(QPen(Qt::red, 1));
            p.drawLine(QPointF(1.5, 12.5), QPointF(14.5, 3.5));
        } else {
            p.setPen(QPen(kind == TemplateIcon::Join ? QColor(0, 120, 0) : QColor(Qt::black), 1));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            p.drawLine(QPointF(14.5, 8), QPointF(12, 6));
            p.drawLine(QPointF(14.5, 8), QPointF(12, 10));
        }
        break;
    }
    case TemplateIcon::Platform:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case TemplateIcon::Turned:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        // The steps fan out from the lower-left corner, as y grows downwards in a pixmap.
        for (const QPointF end : {QPointF(13.5, 6), QPointF(13.5, 10), QPointF(10, 2.5)})
            p.drawLine(QPointF(2.5, 13.5), end);
        break;
    case TemplateIcon::None:
    // Command leaves the pixmap transparent, so the row gets a blank picture, not a null icon;
    // None has already returned above.
    case TemplateIcon::Command:
        break;
    }
    // Painting has to be finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

void MarkTemplateRow(project::Editor& editor, const char* list, int row)
{
    QWidget* window = editor.MainWindow();
    if (!window)
        return;
    // The search goes through all descendants of the window and needs both the class and the
    // object name to match. Marks on other rows are left as they are.
    if (auto* l = window->findChild<TemplateList*>(QString::fromLatin1(list)))
        l->SetValue(row, QStringLiteral("*"));
}

void PlaceOnSidePage(project::Editor& editor, const char* page, QWidget* widget)
{
    QWidget* host = editor.SidePage(QString::fromLatin1(page));
    if (!host)
        return;
    QLayout* layout = host->layout();
    // The first widget placed on a page without a layout creates one, which installs itself on the
    // page; later widgets are added to that same layout.
    if (!layout)
        layout = new QVBoxLayout(host);
    widget->setParent(host);
    layout->addWidget(widget);
}

} // namespace walls
