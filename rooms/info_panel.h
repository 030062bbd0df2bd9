#pragma once

#include "rooms/info_display.h"

#include <QWidget>

class QEvent;

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace rooms {

// The "Инфо" page: the kind box, the three-column grid (hidden key, caption, value) with its
// cell editors, the buttons of the record's kind and the formula warning. The page holds no
// record: RoomTools fills it from the selection and reads the grid back to save.
class InfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* parent = nullptr);

    // Grid rows (0-based; the heading is the grid's header).
    void SetRows(const std::vector<InfoRow>& rows);
    [[nodiscard]] std::vector<InfoRow> Rows() const;
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] QString Key(int row) const;
    [[nodiscard]] QString Caption(int row) const;
    [[nodiscard]] QString Value(int row) const;
    void SetValue(int row, const QString& value);
    // The first (or last) row of that key; -1 when there is none.
    [[nodiscard]] int RowOf(const QString& key, bool last = false) const;
    // Value column width := grid width − caption column width − 25.
    void FitColumns();
    void HideEditors();
    // Shows the body, or the text "Информация отсутствует" in its place.
    void ShowBody(bool visible);

    QWidget* PanelInfoBody = nullptr;
    QLabel* LabelEmpty = nullptr;
    QComboBox* EInfoLevel = nullptr;
    QTableWidget* GridInfo = nullptr;
    QPushButton* BInfoSave = nullptr;
    QPushButton* BInfoLabel = nullptr;
    QPushButton* BCalcByFormula = nullptr;
    QLabel* LabelSqWarn = nullptr;
    QPushButton* BInfoSymb[4] = {}; // "'", "I", "V", "X"
    QComboBox* ComboBoxInfoType = nullptr;
    QToolButton* ButtonInfoCalc = nullptr;
    QToolButton* ButtonInfoLabelOnMap = nullptr;
    QToolButton* ButtonInfoNextLetter = nullptr;

Q_SIGNALS:
    // A left press on a cell, or the keys moving onto one: its editors are opened.
    void EditorsRequested(int row, int column, bool byMouse);
    // Enter in the grid or in the combo.
    void SaveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitCombo();
};

// Widens the caption column (never below minCaptionWidth, never past about half the grid) so
// that every caption reads whole; the value column takes the rest of the grid.
void FitGridColumns(QTableWidget& grid, int minCaptionWidth);
// Fits the columns whenever the grid itself changes size. The panel's size says nothing of the
// grid's while the grid is hidden or not laid out yet (its page behind another one).
void FollowGridSize(QTableWidget& grid, int minCaptionWidth);

// Enter in the grid's own text editor of a cell saves, as Enter on the grid does: the editor
// takes that Enter to end the edit, and the grid never sees it.
void SaveOnEditorEnter(QTableWidget& grid, const std::function<void()>& save);

// The grid's mouse and keys as the information and material panels take them: a left click
// opens the cell's editors, Up and Down move them, Tab goes to the next row, Enter saves. True
// when the event is taken.
bool HandleGridEvent(QTableWidget& grid, QObject* watched, QEvent* event, int rowCount,
                     const std::function<void(int row, int column, bool click)>& editors,
                     const std::function<void()>& save);

} // namespace rooms
