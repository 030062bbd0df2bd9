#pragma once

#include "styles/object_library.h"

#include <QWidget>

#include <vector>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace styles {

// The tab of the interior objects: the library tree (categories, then their objects), the
// instruction, the buttons and the tree's menu.
class ObjectPanel : public QWidget {
    Q_OBJECT
public:
    explicit ObjectPanel(QWidget* parent = nullptr);

    void ShowLibrary(const std::vector<LibraryCategory>& categories);
    // The selected object node's category and name; false when no object node is selected.
    bool SelectedObject(QString& category, QString& name) const;
    // Selects the object node (the category node when name is empty); false when not found.
    bool SelectObject(const QString& category, const QString& name);
    void RemoveSelectedObject();

    QTreeWidget* TreeViewObject;
    QPushButton* BLibObjNew;
    QPushButton* BLibObjDel;
    QMenu* PopupMenuLibObj;

Q_SIGNALS:
    void UseClicked();
    void NewClicked();
    void DeleteClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PopupMenuLibObjPopup();
    QAction* use_ = nullptr;
    QAction* delete_ = nullptr;
};

} // namespace styles
