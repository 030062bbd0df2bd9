#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace walls {

// The length entry dialog: one number (a length in centimetres or a whole count), a
// two-field calculator whose difference goes into the answer, and the keypad keys "*" and "/"
// that double and halve the answer. Made for one question and freed after it; AskLength and
// AskCount are the ways in.
class AskDistForm : public QDialog {
    Q_OBJECT
public:
    enum class Input { Float, Integer };

    AskDistForm(const QString& prompt, Input input, bool positiveOnly, QWidget* parent = nullptr);

    // The answer as typed so far.
    QString AnswerText() const;
    void SetAnswerText(const QString& text);

    QLabel* LabelInfo = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EDelim1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EDelim2 = nullptr;
    QLineEdit* ELen = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QAction* NINC2 = nullptr;
    QAction* NDEC2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ButtonOKClick();
    void FilterEdit(QLineEdit* edit);
    void Calculate();
    void Scale(double factor);

    bool FloatInput = false;
    bool IntegerInput = false;
    bool PositiveOnly = false;
};

// Asks a length (decimal). True with value replaced when the user confirms; false with value
// unchanged on Отмена, Esc or the close box.
bool AskLength(const QString& prompt, bool positiveOnly, double& value, QWidget* parent = nullptr);
// The same for a whole number.
bool AskCount(const QString& prompt, bool positiveOnly, int& value, QWidget* parent = nullptr);

} // namespace walls
