/*
 * Exercises the modal number dialog in two ways: by typing and clicking on a shown form, and by
 * calling AskLength and AskCount, which run the dialog themselves. The fixture builds a fresh
 * decimal form for each of its tests, while the integer form is built inside its own test. For the
 * blocking calls a helper is armed first, and its callback then acts on the dialog from inside the
 * call. Results are read back from the answer field, the dialog's result code, or the caller's
 * variable, which changes on confirmation and keeps its value otherwise.
 */
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"
#include "walls/length_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace walls;

namespace {

class LengthDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<AskDistForm>(QStringLiteral("Введите толщину стены (см):"),
                                             AskDistForm::Input::Float, true);
        // The form has to be shown, because the tests judge a refused or accepted OK by
        // isVisible(), and that would be false for a form never shown.
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    // Replaces the content by sending one key event per character, so the field's own input
    // filtering and key handling take part. SetAnswerText and setText are used where only the
    // resulting value matters.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<AskDistForm> form;
};

TEST_F(LengthDialogTest, FormAsTheUserSeesIt)
{
    EXPECT_EQ(form->LabelInfo->text(), QStringLiteral("Введите толщину стены (см):"));
    EXPECT_TRUE(form->LabelInfo->font().bold());
    EXPECT_TRUE(form->ELen->font().bold());
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Калькулятор:"));
    EXPECT_EQ(form->ButtonOK->text(), QStringLiteral("Ок"));
    EXPECT_TRUE(form->ButtonOK->isDefault());
    EXPECT_EQ(form->ButtonCancel->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(form->windowTitle().isEmpty());
    form->SetAnswerText(QStringLiteral("20"));
    form->EDelim1->setText(QStringLiteral("300"));
    form->EDelim2->setText(QStringLiteral("45"));
    form->grab().save(kvz::test::outputPath(QStringLiteral("walls_length_dialog.png")));
}

TEST_F(LengthDialogTest, CalculatorPutsTheDifferenceIntoTheAnswer)
{
    // The preset 20 must give way to the computed value: 300 - 45 = 255.
    form->SetAnswerText(QStringLiteral("20"));
    Type(form->EDelim1, QStringLiteral("300"));
    Type(form->EDelim2, QStringLiteral("45"));
    EXPECT_EQ(form->AnswerText(), QStringLiteral("255"));
    // The second field still holds 45, so 12.75 - 45 = -32.25. A typed comma is turned into a dot,
    // and a negative difference is shown as it is.
    Type(form->EDelim1, QStringLiteral("12,75"));
    EXPECT_EQ(form->EDelim1->text(), QStringLiteral("12.75"));
    EXPECT_EQ(form->AnswerText(), QStringLiteral("-32.25"));
    // Equal fields give a difference of zero, which empties the answer instead of writing "0".
    Type(form->EDelim1, QStringLiteral("10"));
    Type(form->EDelim2, QStringLiteral("10"));
    EXPECT_EQ(form->AnswerText(), QString());
    // Presetting 20 makes sure that the empty answer below comes from the lone minus sign and is
    // not left over from the previous step.
    form->SetAnswerText(QStringLiteral("20"));
    Type(form->EDelim2, QStringLiteral("-"));
    EXPECT_EQ(form->AnswerText(), QString()) << "a calculator field that is not a number";
}

TEST_F(LengthDialogTest, OkRefusesWhatIsNotAPositiveNumber)
{
    // One form serves all five inputs, which works because each refusal leaves it open with its
    // result still 0.
    for (const char* text : {"0", "-5", "", "-", "."}) {
        SCOPED_TRACE(text);
        Type(form->ELen, QString::fromLatin1(text));
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible()) << "the window stays open";
        EXPECT_EQ(form->result(), 0);
    }
    Type(form->ELen, QStringLiteral("12,5"));
    EXPECT_EQ(form->AnswerText(), QStringLiteral("12.5"));
    QTest::keyClick(form->ELen, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(LengthDialogTest, KeypadKeysDoubleAndHalve)
{
    // Doubling gives 40, then two halvings go through 20 to 10.
    Type(form->ELen, QStringLiteral("20"));
    QTest::keyClick(form->ELen, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(form->AnswerText(), QStringLiteral("40"));
    QTest::keyClick(form->ELen, Qt::Key_Slash, Qt::KeypadModifier);
    QTest::keyClick(form->ELen, Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(form->AnswerText(), QStringLiteral("10"));
    // Half of 0.25 is 0.125, and the expected text is 0.12, not 0.13.
    Type(form->ELen, QStringLiteral("0.25"));
    form->NDEC2->trigger();
    EXPECT_EQ(form->AnswerText(), QStringLiteral("0.12")) << "two decimals are kept";
    // The main keyboard's "*" is no shortcut; it is typed, and the filter drops it.
    Type(form->ELen, QStringLiteral("3*"));
    EXPECT_EQ(form->AnswerText(), QStringLiteral("3"));
}

TEST(LengthDialogCount, DigitsOnlyAndWholeHalves)
{
    AskDistForm form(QStringLiteral("Введите количество ступенек:"), AskDistForm::Input::Integer,
                     true);
    form.show();
    // The dot is dropped while both digits are kept, so typing 2.5 leaves 25.
    QTest::keyClicks(form.ELen, QStringLiteral("2.5"));
    EXPECT_EQ(form.AnswerText(), QStringLiteral("25"));
    form.SetAnswerText(QStringLiteral("5"));
    // Halving 5 gives 2 and doubling that gives 4, so the two actions do not undo each other for
    // odd counts.
    form.NDEC2->trigger();
    EXPECT_EQ(form.AnswerText(), QStringLiteral("2")) << "an odd count halves downwards";
    form.NINC2->trigger();
    EXPECT_EQ(form.AnswerText(), QStringLiteral("4"));
    form.SetAnswerText(QStringLiteral("0"));
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
}

// Runs act on the modal dialog once it is up; the test fails when it never is.
std::unique_ptr<kvz::test::ModalAnswer> WhenModal(std::function<void(AskDistForm&)> act)
{
    // The result must be kept alive across the blocking call it answers. ASSERT_TRUE leaves only
    // this lambda, so act never runs on a null form, but the test itself goes on.
    return std::make_unique<kvz::test::ModalAnswer>([act](QWidget* w) {
        auto* form = qobject_cast<AskDistForm*>(w);
        ASSERT_TRUE(form);
        act(*form);
    });
}

TEST(LengthDialogAsk, ConfirmReplacesCancelKeeps)
{
    double thickness = 20;
    // Armed before AskLength, since that call returns only after the dialog has closed.
    auto answer = WhenModal([](AskDistForm& f) {
        EXPECT_EQ(f.AnswerText(), QStringLiteral("20"));
        f.SetAnswerText(QStringLiteral("38.5"));
        f.ButtonOK->click();
    });
    EXPECT_TRUE(AskLength(QStringLiteral("Введите толщину стены (см):"), true, thickness));
    EXPECT_EQ(thickness, 38.5);

    answer = WhenModal([](AskDistForm& f) {
        f.SetAnswerText(QStringLiteral("99"));
        f.ButtonCancel->click();
    });
    // The variable holds 38.5 from the confirmed call, so a cancelled 99 leaking through would be
    // noticed.
    EXPECT_FALSE(AskLength(QStringLiteral("Введите толщину стены (см):"), true, thickness));
    EXPECT_EQ(thickness, 38.5);

    answer = WhenModal([](AskDistForm& f) {
        f.SetAnswerText(QStringLiteral("99"));
        f.close(); // the close box
    });
    EXPECT_FALSE(AskLength(QStringLiteral("Введите толщину стены (см):"), true, thickness));
    EXPECT_EQ(thickness, 38.5);

    int steps = 10;
    answer = WhenModal([](AskDistForm& f) { QTest::keyClick(f.ELen, Qt::Key_Escape); });
    EXPECT_FALSE(AskCount(QStringLiteral("Введите количество ступенек:"), true, steps));
    answer = WhenModal([](AskDistForm& f) {
        // Still the starting value, which shows that Escape in the previous call left steps alone.
        EXPECT_EQ(f.AnswerText(), QStringLiteral("10"));
        f.SetAnswerText(QStringLiteral("14"));
        QTest::keyClick(f.ELen, Qt::Key_Enter);
    });
    EXPECT_TRUE(AskCount(QStringLiteral("Введите количество ступенек:"), true, steps));
    EXPECT_EQ(steps, 14);
}

} // namespace
