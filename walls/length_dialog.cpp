/*
 * Asks for a length or a count in a small modal form with a built-in subtraction and keypad keys
 * that double or halve the answer. Each change of text goes through a filter first, and a change
 * in either operand then rewrites the answer field. OK parses the answer and closes the form only
 * if it is acceptable; the two Ask functions preset the field, run the form and parse its text
 * again. Their value argument is changed only on success.
 */
#include "walls/length_dialog.h"

#include "common/form_font.h"
#include "common/number_text.h"
#include "common/widget_routines.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace walls {

namespace {

// Limits handed to the number filter for decimal input; whole-number input uses a plain digit
// filter instead.
constexpr int kIntegerDigits = 15;
constexpr int kFractionDigits = 2;

// The modifier tells the keypad's keys from the same characters on the main keyboard, which stay
// ordinary typing.
bool IsKeypadKey(const QKeyEvent* key, int code)
{
    return key->key() == code && key->modifiers().testFlag(Qt::KeypadModifier);
}

} // namespace

AskDistForm::AskDistForm(const QString& prompt, Input input, bool positiveOnly, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FloatInput(input == Input::Float), IntegerInput(input == Input::Integer),
      PositiveOnly(positiveOnly)
{
    setObjectName(QStringLiteral("TFormAskDist"));
    setWindowTitle(QString());
    common::SetFormFont(this, QStringLiteral("Tahoma"), 8);
    QFont bold = font();
    bold.setBold(true);

    LabelInfo = new QLabel(prompt.isEmpty() ? QStringLiteral("Введите длину:") : prompt, this);
    LabelInfo->setFont(bold);
    Label2 = new QLabel(QStringLiteral("Калькулятор:"), this);
    EDelim1 = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("-"), this);
    EDelim2 = new QLineEdit(this);
    ELen = new QLineEdit(this);
    ELen->setFont(bold);
    ButtonOK = new QPushButton(QStringLiteral("Ок"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Otherwise Enter would press Cancel while that button has the focus; this way it still goes
    // to OK.
    ButtonCancel->setAutoDefault(false);

    auto* calculator = new QHBoxLayout;
    calculator->addWidget(Label2);
    calculator->addWidget(EDelim1, 1);
    calculator->addWidget(Label3);
    calculator->addWidget(EDelim2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelInfo);
    layout->addLayout(calculator);
    layout->addWidget(ELen);
    layout->addLayout(buttons);
    setMinimumWidth(260);

    // The menu items of the form: invisible, reached only through their keypad shortcuts.
    NINC2 = new QAction(QStringLiteral("inc2"), this);
    NINC2->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
    // Window-wide, so the keys also work while a button has the focus, where the event filter on
    // the edits is not involved.
    NINC2->setShortcutContext(Qt::WindowShortcut);
    NDEC2 = new QAction(QStringLiteral("dec2"), this);
    NDEC2->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Slash));
    NDEC2->setShortcutContext(Qt::WindowShortcut);
    addAction(NINC2);
    addAction(NDEC2);
    connect(NINC2, &QAction::triggered, this, [this] { Scale(2.0); });
    connect(NDEC2, &QAction::triggered, this, [this] { Scale(0.5); });

    for (QLineEdit* edit : {ELen, EDelim1, EDelim2}) {
        // A line edit takes "*" and "/" as text before any shortcut sees them.
        edit->installEventFilter(this);
        // The answer field is left out of the recalculation: Calculate writes to it, and
        // recalculating there would overwrite whatever the user types as the answer.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            FilterEdit(edit);
            if (edit != ELen)
                Calculate();
        });
    }
    connect(ButtonOK, &QPushButton::clicked, this, &AskDistForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    ELen->setFocus();
}

QString AskDistForm::AnswerText() const
{
    return ELen->text();
}

// Setting the text fires textChanged when it differs, so a preset passes the same filter as typed
// input.
void AskDistForm::SetAnswerText(const QString& text)
{
    ELen->setText(text);
}

void AskDistForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With a parent the dialog is placed by Qt; without one it is centred on the primary screen.
    if (!parentWidget())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    ELen->setFocus();
    // The preset is selected, so the first typed digit replaces it.
    ELen->selectAll();
}

bool AskDistForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsKeypadKey(key, Qt::Key_Asterisk)) {
            // Reached when the key arrives as a plain press after all; the same action runs, and
            // returning true keeps the character out of the text.
            NINC2->trigger();
            return true;
        }
        if (IsKeypadKey(key, Qt::Key_Slash)) {
            NDEC2->trigger();
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Qt asks the focused widget first whether it wants the key. A line edit would claim a
        // printable character, so the question is stopped before it gets there.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsKeypadKey(key, Qt::Key_Asterisk) || IsKeypadKey(key, Qt::Key_Slash))
            return true; // not accepted: the form's shortcut takes the key
    }
    return QDialog::eventFilter(watched, event);
}

// A refused answer leaves the form open with the focus back in the answer field.
void AskDistForm::ButtonOKClick()
{
    const QString text = ELen->text();
    if (FloatInput) {
        const std::optional<double> x = common::TryStrToFloat(text);
        // Written as a negated comparison so that a NaN, for which every comparison is false, is
        // refused together with zero and negatives.
        if (!x || (PositiveOnly && !(*x > 0.0))) {
            ELen->setFocus();
            return;
        }
    }
    if (IntegerInput) {
        const std::optional<int> n = common::TryStrToInt(text);
        if (!n || (PositiveOnly && *n <= 0)) {
            ELen->setFocus();
            return;
        }
    }
    accept();
}

void AskDistForm::FilterEdit(QLineEdit* edit)
{
    if (FloatInput)
        common::FilterNumberEdit(edit, kIntegerDigits, kFractionDigits);
    else
        common::KeepCharsInEdit(edit, QStringLiteral("0123456789"));
}

// Needs both operands: 5 and 2 give 3. A missing operand or a difference of zero leaves the answer
// empty, and a previous answer is lost in either case.
void AskDistForm::Calculate()
{
    double x = 0.0;
    const std::optional<double> a = common::TryStrToFloat(EDelim1->text());
    const std::optional<double> b = common::TryStrToFloat(EDelim2->text());
    if (a && b)
        x = *a - *b;
    ELen->clear();
    if (x != 0.0)
        ELen->setText(common::FloatToStr(x));
}

void AskDistForm::Scale(double factor)
{
    const std::optional<double> x = common::TryStrToFloat(ELen->text());
    if (!x)
        return;
    double scaled = *x * factor;
    // A count stays whole: an odd count halves downwards instead of losing its point.
    if (IntegerInput)
        scaled = std::floor(scaled);
    ELen->setText(common::FloatToStr(scaled));
}

bool AskLength(const QString& prompt, bool positiveOnly, double& value, QWidget* parent)
{
    AskDistForm form(prompt, AskDistForm::Input::Float, positiveOnly, parent);
    form.SetAnswerText(common::FloatToStr(value));
    if (form.exec() != QDialog::Accepted)
        return false;
    // The form hands back text, so it is parsed once more; value keeps its old content if the form
    // is cancelled or the text is no number.
    const std::optional<double> x = common::TryStrToFloat(form.AnswerText());
    if (!x)
        return false;
    value = *x;
    return true;
}

// The same exchange for whole numbers: value supplies the preset and receives the answer, and
// false means it was left alone.
bool AskCount(const QString& prompt, bool positiveOnly, int& value, QWidget* parent)
{
    AskDistForm form(prompt, AskDistForm::Input::Integer, positiveOnly, parent);
    form.SetAnswerText(QString::number(value));
    if (form.exec() != QDialog::Accepted)
        return false;
    const std::optional<int> n = common::TryStrToInt(form.AnswerText());
    if (!n)
        return false;
    value = *n;
    return true;
}

} // namespace walls
