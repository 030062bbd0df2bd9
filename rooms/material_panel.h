#pragma once

#include "rooms/object_attributes.h"

#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rooms {

// The materials page: the amenity record of a site-plan object in a grid like the information
// grid, with a value list for the power-line rows.
class MaterialPanel : public QWidget {
    Q_OBJECT
public:
    explicit MaterialPanel(QWidget* parent = nullptr);

    // Rows (key, caption, value); an empty list gives one empty row.
    void SetRows(const std::vector<AttributeRow>& rows, const std::vector<QString>& values);
    void Clear();
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] QString Key(int row) const;
    [[nodiscard]] QString Value(int row) const;
    void SetValue(int row, const QString& value);
    [[nodiscard]] int RowOf(const QString& key) const;
    void FitColumns();
    void ShowBody(bool visible);

    QWidget* PanelMaterialBody = nullptr;
    QLabel* LabelEmpty = nullptr;
    QLineEdit* EMaterialObject = nullptr;
    QLineEdit* EMaterialObjID = nullptr;
    QTableWidget* GridMaterial = nullptr;
    QPushButton* BMaterialSave = nullptr;
    QComboBox* ComboBoxMaterialType = nullptr;

Q_SIGNALS:
    void EditorsRequested(int row, int column, bool byMouse);
    void SaveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitCombo();
};

} // namespace rooms
