#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace project {

// The value of a calculator line: the number as text, or the error text for a line that is
// not an expression.
[[nodiscard]] QString CalculatorResultText(const QString& expression, bool* ok = nullptr);

// A small calculator for when no calculator program is set: an expression line (numbers with
// ".", + - * / ^, parentheses, sqrt, sin, cos, tan, pi) and its value, ready to copy.
class CalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget* parent = nullptr);

    // Evaluates the expression line into the result line.
    void Calculate();

    [[nodiscard]] QLineEdit* ExpressionEdit() const { return expression_; }
    [[nodiscard]] QLineEdit* ResultEdit() const { return result_; }

private:
    QLineEdit* expression_;
    QLineEdit* result_;
};

} // namespace project
