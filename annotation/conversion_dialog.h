#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace annotation {

// The choice of the typical object a shape becomes, by picture. The last choice is offered
// again while the source kind stays the same.
class TFormConvToObj : public QDialog {
    Q_OBJECT
public:
    explicit TFormConvToObj(QWidget* parent = nullptr);

    // Fills the pictures of the source kind (0 line, 1 region, 2 text) and preselects the
    // remembered item, which a change of kind forgets.
    void SetObjectKind(int kind, int& lastKind, int& lastItem);
    // The chosen position, -1 when none.
    [[nodiscard]] int ChosenIndex() const;

    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxEx1 = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

} // namespace annotation
