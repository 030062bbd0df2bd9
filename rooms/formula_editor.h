#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rooms {

// The area formula editor "Редактировать формулу": the formula over several lines, buttons that
// type pi, sqrt(), ^2, ^3 and the trigonometric functions, and its value while typing. It stores
// nothing; the caller reads Formula() and Result() after an accepted exec().
class TFormFormulaEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormFormulaEdit(QWidget* parent = nullptr);

    // The formula given, split into lines at every CR.
    void SetFormula(const QString& formula);
    // The text without line feeds, carriage returns and blanks.
    [[nodiscard]] QString Formula() const;
    // The shown value ("ош." when the formula fails).
    [[nodiscard]] QString Result() const;

    QPlainTextEdit* RichEdit1 = nullptr;
    QLineEdit* EditSumm = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    // Число Pi, Корень кв., Во 2й степ., В 3й степ., sin(), cos(), tan().
    QPushButton* SpeedButtons[7] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RichEdit1Change();
    void TypeText(const QString& text);
};

} // namespace rooms
