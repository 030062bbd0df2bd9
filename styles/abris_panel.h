#pragma once

#include "styles/abris_library.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace engine {
class Resources;
}

namespace styles {

// The tab "Абрис": the library entries with the sample of each style, the buttons below the
// list, the search field and the list's menu. What the buttons do is the controller's.
class AbrisPanel : public QWidget {
    Q_OBJECT
public:
    explicit AbrisPanel(QWidget* parent = nullptr);

    void SetResources(const engine::Resources* resources);
    // Shows the entries and selects the row (none for -1).
    void ShowEntries(const std::vector<AbrisEntry>& entries, int select);
    // The selected row; -1 when none.
    [[nodiscard]] int SelectedRow() const;
    void SelectRow(int row);

    QListWidget* ListViewAbris;
    QPushButton* BLibAbrisNew;
    QPushButton* BLibAbrisEdit;
    QPushButton* BLibAbrisDel;
    QPushButton* BLibAbrisPaintSel;
    QLineEdit* ELibAbrisSearchText;
    QPushButton* BLibAbrisSearch;
    QMenu* PopupMenuLibAbris;

Q_SIGNALS:
    void UseClicked();
    void NewClicked();
    void EditClicked();
    void DeleteClicked();
    void FavouriteClicked();
    void PaintClicked();
    void TakeClicked();
    void SearchTextChanged();
    void SearchNextClicked();

private:
    const engine::Resources* resources_ = nullptr;
};

} // namespace styles
