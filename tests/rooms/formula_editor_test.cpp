// The area formula editor dialog: its value while typing, the buttons that type for the user,
// the keys it takes, and what the caller reads back.

#include "rooms/formula_editor.h"
#include "tests/support/modal_answer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using rooms::TFormFormulaEdit;

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs the dialog modally, does step inside it, and gives the modal result.
int Exec(TFormFormulaEdit& dialog, const std::function<void()>& step)
{
    const kvz::test::ModalAnswer answer([&](QWidget* w) {
        ASSERT_EQ(w, &dialog);
        step();
    });
    return dialog.exec();
}

void Type(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

TEST(FormulaEditorDialog, TheGivenFormulaIsShownOverItsLinesWithItsValue)
{
    TFormFormulaEdit dialog;
    EXPECT_EQ(dialog.windowTitle(), U("Редактировать формулу"));
    dialog.SetFormula(QStringLiteral("4.2*\r3.15"));
    EXPECT_EQ(dialog.RichEdit1->document()->blockCount(), 2);
    EXPECT_EQ(dialog.EditSumm->text(), QStringLiteral("13.23"));
    EXPECT_EQ(dialog.Formula(), QStringLiteral("4.2*3.15"));

    const struct {
        const char* typed;
        const char* value;
    } values[] = {{"1/3", "0.3333"}, {"4.2*", "ош."}, {"", ""}};
    for (const auto& v : values) {
        dialog.RichEdit1->setPlainText(QString::fromLatin1(v.typed));
        EXPECT_EQ(dialog.Result(), U(v.value)) << v.typed;
    }
}

TEST(FormulaEditorDialog, ButtonsTypeAtTheCaretAndOkReturnsTheTextAsTyped)
{
    TFormFormulaEdit dialog;
    dialog.SetFormula(QStringLiteral("2*"));
    const int result = Exec(dialog, [&] {
        dialog.SpeedButtons[1]->click(); // "Корень кв.": sqrt(), the caret behind it
        Type(dialog.RichEdit1, Qt::Key_Left, QString());
        Type(dialog.RichEdit1, Qt::Key_1, QStringLiteral("1"));
        Type(dialog.RichEdit1, Qt::Key_6, QStringLiteral("6"));
        Type(dialog.RichEdit1, Qt::Key_End, QString());
        dialog.SpeedButtons[2]->click(); // "Во 2й степ."
        Type(dialog.RichEdit1, Qt::Key_Plus, QStringLiteral("+"));
        dialog.SpeedButtons[0]->click(); // "Число Pi"
        dialog.ButtonOK->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.Formula(), QStringLiteral("2*sqrt(16)^2+pi"));
    EXPECT_EQ(dialog.Result(), QStringLiteral("35.1416"));

    // Every button, in order, typed into an empty formula.
    dialog.RichEdit1->clear();
    for (QPushButton* b : dialog.SpeedButtons)
        b->click();
    EXPECT_EQ(dialog.RichEdit1->toPlainText(), QStringLiteral("pisqrt()^2^3sin()cos()tan()"));
    const QStringList captions = {U("Число Pi"), U("Корень кв."), U("Во 2й степ."), U("В 3й степ."),
                                  U("sin()"),    U("cos()"),      U("tan()")};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dialog.SpeedButtons[i]->text(), captions[i]);

    // An incomplete formula shows "ош." and is still given back as typed.
    dialog.SetFormula(QStringLiteral("4.2*"));
    EXPECT_EQ(Exec(dialog, [&] { dialog.ButtonOK->click(); }), QDialog::Accepted);
    EXPECT_EQ(dialog.Formula(), QStringLiteral("4.2*"));
    EXPECT_EQ(dialog.Result(), U("ош."));
}

TEST(FormulaEditorDialog, EscAndTheWindowButtonCancel)
{
    TFormFormulaEdit dialog;
    dialog.SetFormula(QStringLiteral("4.2*3"));
    EXPECT_EQ(Exec(dialog,
                   [&] {
                       dialog.RichEdit1->setFocus();
                       Type(dialog.RichEdit1, Qt::Key_Escape, QString());
                   }),
              QDialog::Rejected);
    EXPECT_EQ(dialog.RichEdit1->toPlainText(), QStringLiteral("4.2*3")) << "Esc types nothing";
    EXPECT_EQ(Exec(dialog, [&] { dialog.close(); }), QDialog::Rejected);
}

TEST(FormulaEditorDialog, TheKeypadDecimalKeyAlwaysTypesAPoint)
{
    TFormFormulaEdit dialog;
    dialog.SetFormula(QString());
    dialog.show();
    dialog.RichEdit1->setFocus();
    Type(dialog.RichEdit1, Qt::Key_4, QStringLiteral("4"), Qt::KeypadModifier);
    // A layout whose keypad key gives a comma, then one whose key gives a point.
    Type(dialog.RichEdit1, Qt::Key_Comma, QStringLiteral(","), Qt::KeypadModifier);
    Type(dialog.RichEdit1, Qt::Key_2, QStringLiteral("2"), Qt::KeypadModifier);
    Type(dialog.RichEdit1, Qt::Key_Asterisk, QStringLiteral("*"), Qt::KeypadModifier);
    Type(dialog.RichEdit1, Qt::Key_3, QStringLiteral("3"), Qt::KeypadModifier);
    Type(dialog.RichEdit1, Qt::Key_Period, QStringLiteral("."), Qt::KeypadModifier);
    Type(dialog.RichEdit1, Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier);
    EXPECT_EQ(dialog.RichEdit1->toPlainText(), QStringLiteral("4.2*3.5"));
    EXPECT_EQ(dialog.Result(), QStringLiteral("14.70"));
    // The comma key of the main keyboard types its comma.
    Type(dialog.RichEdit1, Qt::Key_Comma, QStringLiteral(","));
    EXPECT_EQ(dialog.RichEdit1->toPlainText(), QStringLiteral("4.2*3.5,"));
    dialog.hide();
}

} // namespace
