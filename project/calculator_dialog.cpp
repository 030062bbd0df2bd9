/*
 * Evaluates a typed expression line and shows its value or an error text in a small dialog. The
 * "=" button and Enter in the expression line both lead to Calculate, which passes the text
 * through CalculatorResultText and uses its ok flag to choose the look of the result.
 */
#include "project/calculator_dialog.h"

#include "common/expression.h"
#include "common/number_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace project {

QString CalculatorResultText(const QString& expression, bool* ok)
{
    try {
        const double value = common::EvaluateExpressionText(expression);
        if (ok)
            *ok = true;
        return common::FloatToStr(value);
    } catch (const common::ExpressionError&) {
        // Only ExpressionError becomes the error text; another exception type would pass on to the
        // caller.
        if (ok)
            *ok = false;
        return QString::fromUtf8("Ошибка в выражении");
    }
}

CalculatorDialog::CalculatorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCalculator"));
    setWindowTitle(QString::fromUtf8("Калькулятор"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    expression_ = new QLineEdit;
    expression_->setObjectName(QStringLiteral("EditExpression"));
    expression_->setMinimumWidth(260);
    result_ = new QLineEdit;
    result_->setObjectName(QStringLiteral("EditResult"));
    result_->setReadOnly(true);
    form->addRow(QString::fromUtf8("Выражение:"), expression_);
    form->addRow(QString::fromUtf8("Результат:"), result_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    // ActionRole emits neither accepted nor rejected, so the dialog stays open for the next
    // calculation.
    QPushButton* calc = buttons->addButton(QStringLiteral("="), QDialogButtonBox::ActionRole);
    calc->setObjectName(QStringLiteral("BCalc"));
    calc->setDefault(true);
    buttons->addButton(QString::fromUtf8("Закрыть"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(calc, &QPushButton::clicked, this, &CalculatorDialog::Calculate);
    connect(expression_, &QLineEdit::returnPressed, this, &CalculatorDialog::Calculate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CalculatorDialog::Calculate()
{
    bool ok = false;
    result_->setText(CalculatorResultText(expression_->text(), &ok));
    QPalette pal = result_->palette();
    // The normal colour comes from the dialog's palette, because the result line's own palette may
    // still be red from the previous failure.
    pal.setColor(QPalette::Text, ok ? palette().color(QPalette::Text) : QColor(Qt::red));
    result_->setPalette(pal);
    if (ok)
        result_->selectAll();
}

} // namespace project
