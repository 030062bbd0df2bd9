/*
 * Shows the object library as a tree of two levels, categories with their objects beneath, and
 * turns clicks on the tree, the buttons and the popup menu into UseClicked, NewClicked and
 * DeleteClicked. It reads and writes no files: ShowLibrary is handed the list, and whoever handles
 * a click asks SelectedObject what it concerns. Throughout, an item with a parent is an object and
 * one without is a category.
 */
#include "styles/object_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace styles {

// Builds the widgets and their connections but leaves the tree empty until ShowLibrary is called.
// Widgets made without a parent get one when their layout takes them in.
ObjectPanel::ObjectPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ObjectPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QString::fromUtf8("Двойным щелчком выберите элемент,\n"
                                              "укажите местоположение на плане"));
    hint->setObjectName(QStringLiteral("LabelObjectHint"));
    layout->addWidget(hint);
    TreeViewObject = new QTreeWidget;
    TreeViewObject->setObjectName(QStringLiteral("TreeViewObject"));
    TreeViewObject->setHeaderHidden(true);
    TreeViewObject->setColumnCount(1);
    TreeViewObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewObject->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter sits on the viewport because a scrolling view receives its mouse events there; on
    // the tree itself it would not see them.
    TreeViewObject->viewport()->installEventFilter(this);
    layout->addWidget(TreeViewObject, 1);
    auto* buttons = new QHBoxLayout;
    BLibObjNew = new QPushButton(QString::fromUtf8("Новый объект"));
    BLibObjNew->setObjectName(QStringLiteral("BLibObjNew"));
    BLibObjDel = new QPushButton(QString::fromUtf8("Удалить объект"));
    BLibObjDel->setObjectName(QStringLiteral("BLibObjDel"));
    buttons->addWidget(BLibObjNew);
    buttons->addWidget(BLibObjDel);
    layout->addLayout(buttons);

    PopupMenuLibObj = new QMenu(this);
    PopupMenuLibObj->setObjectName(QStringLiteral("PopupMenuLibObj"));
    use_ = PopupMenuLibObj->addAction(QString::fromUtf8("Строить!"));
    use_->setObjectName(QStringLiteral("PBLibObjUse"));
    QAction* add = PopupMenuLibObj->addAction(QString::fromUtf8("Добавить новый"));
    add->setObjectName(QStringLiteral("PBLibObjNew"));
    delete_ = PopupMenuLibObj->addAction(QString::fromUtf8("Удалить"));
    delete_->setObjectName(QStringLiteral("PBLibObjDel"));
    // The menu entries raise the same signals as the buttons and the double click, so each action
    // needs handling once.
    connect(use_, &QAction::triggered, this, &ObjectPanel::UseClicked);
    connect(add, &QAction::triggered, this, &ObjectPanel::NewClicked);
    connect(delete_, &QAction::triggered, this, &ObjectPanel::DeleteClicked);
    // aboutToShow comes before the menu is drawn, in time to set which entries are enabled.
    connect(PopupMenuLibObj, &QMenu::aboutToShow, this, &ObjectPanel::PopupMenuLibObjPopup);
    connect(TreeViewObject, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double click on a category is left to the tree, which opens or closes it.
        if (item && item->parent())
            Q_EMIT UseClicked();
    });
    connect(BLibObjNew, &QPushButton::clicked, this, &ObjectPanel::NewClicked);
    connect(BLibObjDel, &QPushButton::clicked, this, &ObjectPanel::DeleteClicked);
}

void ObjectPanel::ShowLibrary(const std::vector<LibraryCategory>& categories)
{
    // Painting is held back while the tree is refilled, so that it is redrawn once and not for
    // each item.
    TreeViewObject->setUpdatesEnabled(false);
    // Clearing deletes the items and with them the selection and the open nodes; SelectObject can
    // bring a selection back afterwards.
    TreeViewObject->clear();
    for (const LibraryCategory& c : categories) {
        auto* node = new QTreeWidgetItem(TreeViewObject, QStringList{c.Name});
        for (const QString& object : c.Objects)
            new QTreeWidgetItem(node, QStringList{object});
    }
    TreeViewObject->setUpdatesEnabled(true);
}

bool ObjectPanel::SelectedObject(QString& category, QString& name) const
{
    // Asks for the selected items, not the current one: a click beside the nodes clears the
    // selection but can leave a current item behind.
    const QList<QTreeWidgetItem*> selected = TreeViewObject->selectedItems();
    // With nothing or a category selected, the two output strings keep the values the caller gave
    // them.
    if (selected.isEmpty() || !selected.first()->parent())
        return false;
    category = selected.first()->parent()->text(0);
    name = selected.first()->text(0);
    return true;
}

// Selects an object by its category and name, or the category itself when the name is empty. The
// comparison is exact, and the selection is left untouched when false is returned.
bool ObjectPanel::SelectObject(const QString& category, const QString& name)
{
    for (int i = 0; i < TreeViewObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeViewObject->topLevelItem(i);
        if (node->text(0) != category)
            continue;
        QTreeWidgetItem* target = name.isEmpty() ? node : nullptr;
        for (int j = 0; !target && j < node->childCount(); ++j) {
            if (node->child(j)->text(0) == name)
                target = node->child(j);
        }
        // The search ends at the first category with this name, whether or not it holds the
        // object.
        if (!target)
            return false;
        TreeViewObject->clearSelection();
        // The category is opened first, so that the object's row is visible and can be scrolled
        // to.
        node->setExpanded(true);
        TreeViewObject->setCurrentItem(target);
        target->setSelected(true);
        TreeViewObject->scrollToItem(target);
        return true;
    }
    return false;
}

void ObjectPanel::RemoveSelectedObject()
{
    const QList<QTreeWidgetItem*> selected = TreeViewObject->selectedItems();
    // Deleting a tree item also takes it out of its parent. Just the row goes; a category stays
    // even when its last object is removed.
    if (!selected.isEmpty() && selected.first()->parent())
        delete selected.first();
}

void ObjectPanel::PopupMenuLibObjPopup()
{
    QString category;
    QString name;
    // Using and deleting need an object, so both are off for a category or an empty spot; adding a
    // new one stays available.
    const bool object = SelectedObject(category, name);
    use_->setEnabled(object);
    delete_->setEnabled(object);
}

bool ObjectPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeViewObject->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The node under the pointer becomes the selection (none off the nodes); the right
        // button then opens the menu there.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event was sent to the viewport, so its position is already in the coordinates itemAt
        // expects.
        QTreeWidgetItem* item = TreeViewObject->itemAt(mouse->position().toPoint());
        TreeViewObject->clearSelection();
        if (item) {
            TreeViewObject->setCurrentItem(item);
            item->setSelected(true);
        }
        // The menu opens after the selection is set, because PopupMenuLibObjPopup reads that
        // selection to enable its entries.
        if (mouse->button() == Qt::RightButton)
            PopupMenuLibObj->popup(mouse->globalPosition().toPoint());
    }
    // The event is passed on, so the tree still does its own handling of the release.
    return QWidget::eventFilter(watched, event);
}

} // namespace styles
