/*
 * Builds a dialog for typing a formula and shows its value as it changes. The constructor joins
 * the text field's change signal to RichEdit1Change, so typing, the function buttons and
 * SetFormula all lead to the same recalculation. The caller sets the formula, runs the dialog and,
 * once it is accepted, reads Formula and Result.
 */
#include "rooms/formula_editor.h"

#include "common/form_font.h"
#include "rooms/formula_upkeep.h"
#include "rooms/room_records.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rooms {

TFormFormulaEdit::TFormFormulaEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFormulaEdit"));
    setWindowTitle(QString::fromUtf8("Редактировать формулу"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(570, 330);
    common::EnlargeFontIfBig(this);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter sees keys before the text field does, which eventFilter needs to replace or
    // swallow them.
    RichEdit1->installEventFilter(this);

    auto* right = new QVBoxLayout;
    const char* captions[7] = {"Число Pi", "Корень кв.", "Во 2й степ.", "В 3й степ.",
                               "sin()",    "cos()",      "tan()"};
    // Runs parallel to captions: entry i is what button i types, and both lengths must match
    // SpeedButtons.
    const char* typed[7] = {"pi", "sqrt()", "^2", "^3", "sin()", "cos()", "tan()"};
    for (int i = 0; i < 7; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("SpeedButton") + QString::number(i + 1));
        // Without focus of its own, a clicked button leaves the caret in the formula.
        b->setFocusPolicy(Qt::NoFocus);
        const QString text = QString::fromLatin1(typed[i]);
        connect(b, &QPushButton::clicked, this, [this, text] { TypeText(text); });
        SpeedButtons[i] = b;
        right->addWidget(b);
    }
    right->addStretch();
    ButtonOK = new QPushButton(QString::fromUtf8("Ок"), this);
    // Enter reaches this default button only from outside the formula field, which takes the key
    // as a new line.
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    right->addWidget(ButtonOK);
    right->addWidget(ButtonCancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QString::fromUtf8("Результат:"), this));
    EditSumm = new QLineEdit(this);
    EditSumm->setObjectName(QStringLiteral("EditSumm"));
    EditSumm->setReadOnly(true);
    bottom->addWidget(EditSumm);

    auto* left = new QVBoxLayout;
    left->addWidget(RichEdit1);
    left->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // Connected last, when EditSumm already exists for the handler to write to.
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &TFormFormulaEdit::RichEdit1Change);
}

void TFormFormulaEdit::SetFormula(const QString& formula)
{
    QString text = formula;
    // A CR LF pair becomes two line breaks; Formula drops both again.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    RichEdit1->setPlainText(text);
    RichEdit1->moveCursor(QTextCursor::End);
    RichEdit1Change();
}

QString TFormFormulaEdit::Formula() const
{
    return CleanFormula(RichEdit1->toPlainText());
}

QString TFormFormulaEdit::Result() const
{
    // Ok accepts without checking the value, so the caller must expect the failure text here.
    return EditSumm->text();
}

void TFormFormulaEdit::RichEdit1Change()
{
    EditSumm->setText(FormulaEditorValue(RichEdit1->toPlainText()));
}

void TFormFormulaEdit::TypeText(const QString& text)
{
    // Typed one character after the other, so the caret ends behind the closing parenthesis.
    for (const QChar c : text)
        RichEdit1->insertPlainText(QString(c));
    RichEdit1->setFocus();
}

bool TFormFormulaEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RichEdit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Goes through the button, so Escape and a click on it end the dialog the same way.
            ButtonCancel->click();
            return true;
        }
        // The keypad's decimal key types "." whatever the keyboard layout gives.
        if ((key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period ||
             key->key() == Qt::Key_Delete) &&
            !key->text().isEmpty() && key->text() != QLatin1String(".")) {
            // Where the keypad gives ",", a "." is inserted and the key swallowed, or both would
            // appear. A key that already gives "." takes the normal path.
            RichEdit1->insertPlainText(QStringLiteral("."));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace rooms
