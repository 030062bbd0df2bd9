/*
 * Checks a dialog that is put together at run time from rows of a caption and a control, each
 * found again by its field name. AddField places a row and enlarges the window, ArrangeFields then
 * lines up the controls, and ClearDialog returns to the empty state for the next use. Pressing the
 * save button walks through the required fields and either closes the dialog with OK or keeps it
 * open with a balloon at the first failing field. Most tests compare pixel positions worked out
 * from the row rules, without showing the dialog. Message boxes and the modal loop are answered by
 * helpers, so nothing waits for a user.
 */
#include "common/balloon.h"
#include "common/form_dialog.h"
#include "common/messages.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <gtest/gtest.h>

using common::TFormDialog;

namespace {

// Records the boxes instead of showing them.
class BoxRecorder {
public:
    // The interceptor keeps a pointer to this object, so the recorder must stay in place while it
    // is installed. Each request is answered with mrOk, which lets the calling code go on at once.
    BoxRecorder()
    {
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            requests.push_back(r);
            return common::mrOk;
        });
    }
    // An empty function takes the interceptor out again; otherwise a later message would be
    // written into a destroyed recorder.
    ~BoxRecorder() { common::SetMessageInterceptor({}); }
    std::vector<common::MessageRequest> requests;
};

// The first pixel to the right of the widget, one more than QRect::right() gives.
int Right(const QWidget* w)
{
    return w->x() + w->width();
}

} // namespace

TEST(FormDialog, ClearDialogGivesTheEmptyDialog)
{
    TFormDialog d;
    // A field is added first so that clearing has a name, a row and a larger window to undo.
    d.AddField(common::fkEdit, QStringLiteral("A"), QStringLiteral("A"), {}, false, true, 100);
    d.ClearDialog();
    EXPECT_EQ(d.FieldCount(), 0);
    EXPECT_EQ(d.RowTop(), 0);
    EXPECT_EQ(d.width(), 350);
    EXPECT_EQ(d.height(), 90);
    EXPECT_EQ(d.FieldControl(QStringLiteral("A")), nullptr);
    // The dialog was never shown, so isVisible would be false for its button in any case; isHidden
    // tells whether the button itself was hidden.
    EXPECT_FALSE(d.SaveButton()->isHidden());
}

TEST(FormDialog, OneEditFieldLayout)
{
    TFormDialog d;
    d.AddField(common::fkEdit, QString::fromUtf8("Число (3..360, по умолч. 100)"),
               QStringLiteral("B0"), QStringLiteral("100"), true, true, 100);
    QLabel* label = d.FieldLabel(QStringLiteral("B0"));
    QWidget* edit = d.FieldControl(QStringLiteral("B0"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(label->objectName(), QStringLiteral("LABEL_B0"));
    EXPECT_EQ(label->pos(), QPoint(8, 8));
    // The control follows the caption's real width with a gap of 8, so its x depends on the font
    // and cannot be a fixed number.
    EXPECT_EQ(edit->x(), Right(label) + 8);
    EXPECT_EQ(edit->y(), 6);
    EXPECT_EQ(edit->width(), 100);
    EXPECT_EQ(edit->property("tag").toInt(), 0);
    // A caption lower than 26 pixels gives a row of 25: 8 + 25.
    EXPECT_EQ(d.RowTop(), 33);
    // Below the last row come two strips of 35, so one row gives 33 + 70 = 103.
    EXPECT_EQ(d.height(), 33 + 35 + 35);
    // Not arranged: 350 and 20 more for the one field.
    EXPECT_EQ(d.width(), 370);
    d.SetDialogCaption(QString::fromUtf8("Точность загрубления окружности"));
    d.grab().save(kvz::test::outputPath(QStringLiteral("form_dialog_one_field.png")));
}

// With short captions each row takes 33 pixels, its 8 on top included: the second caption stands
// at 33 + 8 = 41 and the rows end at 66. The width starts at 350 and reaches 390 after two fields.
TEST(FormDialog, EveryFieldWidensByTwentyAndWideControlsWidenFirst)
{
    TFormDialog d;
    d.AddField(common::fkEdit, QStringLiteral("a"), QStringLiteral("E1"), {}, false, true, 60);
    d.AddField(common::fkEdit, QStringLiteral("b"), QStringLiteral("E2"), {}, false, true, 60);
    EXPECT_EQ(d.width(), 390);
    EXPECT_EQ(d.FieldLabel(QStringLiteral("E2"))->y(), 33 + 8);
    EXPECT_EQ(d.RowTop(), 66);

    d.AddField(common::fkEdit, QStringLiteral("c"), QStringLiteral("E3"), {}, false, true, 600);
    QWidget* wide = d.FieldControl(QStringLiteral("E3"));
    // A control that does not fit first stretches the dialog to its right edge plus 8, and the
    // field's own 20 comes on top of that.
    EXPECT_EQ(d.width(), Right(wide) + 8 + 20);
}

TEST(FormDialog, ArrangeFieldsAlignsTheControls)
{
    TFormDialog d;
    d.AddField(common::fkEdit, QStringLiteral("x"), QStringLiteral("Short"), {}, false, true, 80);
    d.AddField(common::fkCombo, QString::fromUtf8("Очень длинная подпись поля"),
               QStringLiteral("Long"), {}, false, true, 120);
    d.AddField(common::fkCheck, QStringLiteral("y"), QStringLiteral("Check"), {}, false, true, 50);
    // Read before arranging: the longest caption already pushes its control furthest right, so
    // this control stays and the others move to its column.
    const int column = d.FieldControl(QStringLiteral("Long"))->x();
    d.ArrangeFields();
    for (const char* name : {"Short", "Long", "Check"})
        EXPECT_EQ(d.FieldControl(QString::fromLatin1(name))->x(), column) << name;
    const int right = Right(d.FieldControl(QStringLiteral("Long")));
    // Arranging sets the width anew from the right edge of the widest control plus 30, so the 20
    // pixels per field no longer count. It never goes below 250.
    EXPECT_EQ(d.width(), std::max(250, right + 30));
    // The box ends up 20 wide although 50 was asked for.
    EXPECT_EQ(d.FieldControl(QStringLiteral("Check"))->width(), 20);
}

// A caption field has no control, so there is no column to align to and the size must stay as it
// was. With a real control the narrow dialog is brought to the lower limit of 250.
TEST(FormDialog, ArrangeWithoutControlsChangesNothingAndSmallDialogsAreAtLeast250)
{
    TFormDialog d;
    d.AddField(common::fkCaption, QStringLiteral("Text"), QStringLiteral("C"), {}, false, true,
               100);
    const QSize before = d.size();
    d.ArrangeFields();
    EXPECT_EQ(d.size(), before);

    TFormDialog small;
    small.AddField(common::fkEdit, QStringLiteral("a"), QStringLiteral("E"), {}, false, true, 20);
    small.ArrangeFields();
    EXPECT_EQ(small.width(), 250);
}

TEST(FormDialog, CaptionFieldWrapsWithinItsWidth)
{
    TFormDialog d;
    // The text is far too long for 120 pixels, so the label has to grow in height instead of
    // width.
    const QString text = QString::fromUtf8(
        "Длинное пояснение, которое не помещается в одну строку заданной ширины поля диалога");
    d.AddField(common::fkCaption, text, QStringLiteral("Note"), {}, false, true, 120);
    QLabel* label = d.FieldLabel(QStringLiteral("Note"));
    EXPECT_EQ(label->width(), 120);
    EXPECT_GE(label->height(), 26);
    // A caption of 26 pixels or more sets the row height itself, with 8 above and 4 below: a label
    // 39 high would end the row at 51.
    EXPECT_EQ(d.RowTop(), 8 + label->height() + 4);
    EXPECT_EQ(d.FieldControl(QStringLiteral("Note")), nullptr);
}

TEST(FormDialog, FiftyOneFieldsAndNoMore)
{
    // Must stand before the fields are added, since the message about the limit comes up inside
    // AddField and would otherwise open a real box.
    BoxRecorder boxes;
    TFormDialog d;
    for (int i = 0; i < TFormDialog::MaxFields; ++i)
        d.AddField(common::fkEdit, QStringLiteral("f"), QStringLiteral("F%1").arg(i), {}, false,
                   true, 40);
    // The names run from F0 to F50, so F51 is the fifty-second field. It is refused with one
    // message, and neither the count nor the look-up by name knows it afterwards.
    EXPECT_EQ(d.FieldCount(), 51);
    EXPECT_TRUE(boxes.requests.empty());
    d.AddField(common::fkEdit, QStringLiteral("f"), QStringLiteral("F51"), {}, false, true, 40);
    EXPECT_EQ(d.FieldCount(), 51);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(
        boxes.requests[0].text,
        QString::fromUtf8("При создании диалога перевышено количество создаваемых объектов."));
    EXPECT_EQ(d.FieldControl(QStringLiteral("F51")), nullptr);
}

TEST(FormDialog, HeightStopsGrowingNearTheWorkAreaBottom)
{
    TFormDialog d;
    // The limit depends on the machine's screen, so it is read from the dialog and not written as
    // a number.
    const int screenHeight = d.screen()->availableGeometry().height();
    int lastHeight = d.height();
    for (int i = 0; i < TFormDialog::MaxFields; ++i) {
        d.AddField(common::fkEdit, QStringLiteral("f"), QStringLiteral("F%1").arg(i), {}, false,
                   true, 40);
        // The height follows the rows only while the row end plus 135 is less than the work area.
        // With 1040 pixels and rows of 33, the 27th row ends at 891 and gives 961; the 28th would
        // need 924 + 135 = 1059, so the dialog stays at 961.
        if (d.RowTop() + 35 + 100 < screenHeight)
            EXPECT_EQ(d.height(), d.RowTop() + 70) << i;
        else
            EXPECT_EQ(d.height(), lastHeight) << i;
        // Carries the height on to the next pass, where a dialog that has stopped growing must
        // still show the same value.
        lastHeight = d.height();
    }
}

// A number counts as ticked when it is not zero, so -1 and 2.5 tick the box and 0.0 does not. The
// word true is taken in either letter case; other words and an empty text leave the box clear.
TEST(FormDialog, CheckBoxStartsFromTheTextAsABoolean)
{
    struct Case {
        const char* text;
        bool checked;
    } cases[] = {{"1", true},      {"-1", true},   {"0", false}, {"True", true}, {"true", true},
                 {"False", false}, {"abc", false}, {"", false},  {"2.5", true},  {"0.0", false}};
    for (const Case& c : cases) {
        TFormDialog d;
        d.AddField(common::fkCheck, QStringLiteral("c"), QStringLiteral("C"),
                   QString::fromLatin1(c.text), false, true, 20);
        EXPECT_EQ(d.GetFieldChecked(QStringLiteral("C")), c.checked) << c.text;
        // The box carries two blanks as its own text, not the caption passed to AddField.
        EXPECT_EQ(qobject_cast<QCheckBox*>(d.FieldControl(QStringLiteral("C")))->text(),
                  QStringLiteral("  "));
    }
}

TEST(FormDialog, ComboItemsSelectTheEntryEqualToTheText)
{
    TFormDialog d;
    d.AddField(common::fkCombo, QStringLiteral("k"), QStringLiteral("K"),
               QString::fromUtf8("кирпич"), true, true, 120);
    d.AddComboItem(QStringLiteral("K"), QString::fromUtf8("Бетон"));
    // The start text is no entry yet, so there is no index, but the text itself is kept until a
    // matching entry arrives.
    EXPECT_EQ(d.GetFieldIndex(QStringLiteral("K")), -1);
    EXPECT_EQ(d.GetFieldText(QStringLiteral("K")), QString::fromUtf8("кирпич"));
    d.AddComboItems(QStringLiteral("K"),
                    {QString::fromUtf8("Кирпич"), QString::fromUtf8("Камень")});
    // The list's own look-up ignores letter case.
    EXPECT_EQ(d.GetFieldIndex(QStringLiteral("K")), 1);
    // Once the entry is found, its own spelling replaces the start text, here with a capital
    // letter.
    EXPECT_EQ(d.GetFieldText(QStringLiteral("K")), QString::fromUtf8("Кирпич"));
    // Indexes count from 0 in the order of adding, so 2 is the third entry.
    d.SetComboIndex(QStringLiteral("K"), 2);
    EXPECT_EQ(d.GetFieldText(QStringLiteral("K")), QString::fromUtf8("Камень"));
    // A typed text that is no entry chooses nothing.
    qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("K")))
        ->setEditText(QString::fromUtf8("Глина"));
    EXPECT_EQ(d.GetFieldIndex(QStringLiteral("K")), -1);
    // An unknown field name gives the same -1 as a combo without a choice, so callers can't tell
    // the two apart.
    EXPECT_EQ(d.GetFieldIndex(QStringLiteral("nothing")), -1);
}

TEST(FormDialog, InputFilters)
{
    TFormDialog d;
    d.AddField(common::fkEdit, QStringLiteral("i"), QStringLiteral("I"), {}, false, true, 80);
    d.AddField(common::fkEdit, QStringLiteral("f"), QStringLiteral("F"), {}, false, true, 80);
    d.SetInputFilter(QStringLiteral("I"), 0);
    d.SetInputFilter(QStringLiteral("F"), 1);
    // A filter for a name that is not there is ignored.
    d.SetInputFilter(QStringLiteral("missing"), 0);
    auto* i = qobject_cast<QLineEdit*>(d.FieldControl(QStringLiteral("I")));
    auto* f = qobject_cast<QLineEdit*>(d.FieldControl(QStringLiteral("F")));
    // Filter 0 keeps digits only, so the letter and the minus go. Text set from code is filtered
    // as well, not just refused.
    i->setText(QStringLiteral("1a2-3"));
    EXPECT_EQ(i->text(), QStringLiteral("123"));
    // Filter 1 accepts a number with a fraction: the comma turns into a point and the letter is
    // dropped.
    f->setText(QStringLiteral("12,5x"));
    EXPECT_EQ(f->text(), QStringLiteral("12.5"));
}

namespace {

// One row describes a dialog with a single field, and the failure text doubles as the expected
// outcome: null means that saving succeeds and no message is kept.
struct ValidationCase {
    const char* name;
    int kind;
    const char* text;
    bool required;
    bool enabled;
    int filter;          // -1 none
    const char* typed;   // a combo's typed text after its items were added, or null
    const char* failure; // null when the dialog closes with OK
};

} // namespace

// A field is checked only when it is both required and enabled. A number field holding just a
// minus or a point counts as empty, a combo needs a real entry and not merely some text, and a
// check box passes even when it is not ticked.
TEST(FormDialog, ValidationOfRequiredFields)
{
    const char* empty = "Поле должно иметь значение.";
    const char* notChosen = "Значение поля должно быть выбрано из списка.";
    const ValidationCase cases[] = {
        {"required empty edit", common::fkEdit, "", true, true, -1, nullptr, empty},
        {"required filled edit", common::fkEdit, "x", true, true, -1, nullptr, nullptr},
        {"optional empty edit", common::fkEdit, "", false, true, -1, nullptr, nullptr},
        {"disabled required empty edit", common::fkEdit, "", true, false, -1, nullptr, nullptr},
        {"lone minus in a number field", common::fkEdit, "-", true, true, 1, nullptr, empty},
        {"lone point in a number field", common::fkEdit, ".", true, true, 1, nullptr, empty},
        {"required combo, typed text is no entry", common::fkCombo, "", true, true, -1, "Глина",
         notChosen},
        {"required combo, typed text is an entry", common::fkCombo, "", true, true, -1, "Бетон",
         nullptr},
        {"optional combo without choice", common::fkCombo, "", false, true, -1, "Глина", nullptr},
        {"required check box", common::fkCheck, "0", true, true, -1, nullptr, nullptr},
    };
    for (const ValidationCase& c : cases) {
        TFormDialog d;
        d.AddField(c.kind, QStringLiteral("v"), QStringLiteral("V"), QString::fromUtf8(c.text),
                   c.required, c.enabled, 100);
        if (c.filter >= 0)
            d.SetInputFilter(QStringLiteral("V"), c.filter);
        // The typed text is set after the entries, because adding entries may itself choose one,
        // as when an entry equals the current text.
        if (c.kind == common::fkCombo) {
            d.AddComboItems(QStringLiteral("V"),
                            {QString::fromUtf8("Бетон"), QString::fromUtf8("Кирпич")});
            qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("V")))
                ->setEditText(QString::fromUtf8(c.typed));
        }
        // The dialog must be on screen, since a failure is proved by its still being visible and
        // by a balloon at the field's screen position.
        d.show();
        const bool passed = d.BSaveClick();
        EXPECT_EQ(passed, c.failure == nullptr) << c.name;
        // An empty message after success also shows that nothing is reported for the passing rows.
        EXPECT_EQ(d.ValidationMessage(), c.failure ? QString::fromUtf8(c.failure) : QString())
            << c.name;
        if (c.failure) {
            EXPECT_TRUE(d.isVisible()) << c.name;
            common::TBalloon* balloon = common::BalloonControl().Balloon();
            ASSERT_NE(balloon, nullptr) << c.name;
            EXPECT_EQ(balloon->TitleLabel()->text(), QString::fromUtf8("Предупреждение"));
            EXPECT_EQ(balloon->TextLabel()->text(), QString::fromUtf8(c.failure));
            // Kind 2 at the field: the tail's tip on its lower-left corner.
            QWidget* control = d.FieldControl(QStringLiteral("V"));
            const QPoint corner = control->mapToGlobal(QPoint(0, control->height()));
            EXPECT_EQ(balloon->pos() + QPoint(20, 2), corner) << c.name;
        }
        // The balloon belongs to a shared object and not to this dialog, so it is taken down
        // before the next row starts.
        common::BalloonControl().HideBalloon();
    }
}

// The first field is filled and the other two would both fail, so the focus shows that checking
// goes in the order of adding and stops at the first failure.
TEST(FormDialog, FirstFailingFieldGetsTheFocus)
{
    TFormDialog d;
    d.AddField(common::fkEdit, QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ok"), true,
               true, 80);
    d.AddField(common::fkEdit, QStringLiteral("b"), QStringLiteral("B"), {}, true, true, 80);
    d.AddField(common::fkEdit, QStringLiteral("c"), QStringLiteral("C"), {}, true, true, 80);
    d.show();
    EXPECT_FALSE(d.BSaveClick());
    // focusWidget names the dialog's own focus choice, even when the test window is not the active
    // one.
    EXPECT_EQ(d.focusWidget(), d.FieldControl(QStringLiteral("B")));
    common::BalloonControl().HideBalloon();
}

TEST(FormDialog, ShowModalReturnsOkOnlyAfterPassingChecks)
{
    TFormDialog d;
    d.SetDialogCaption(QStringLiteral("Caption"));
    d.AddField(common::fkEdit, QStringLiteral("a"), QStringLiteral("A"), {}, true, true, 80);
    int step = 0;
    // First "Ок" fails (empty), the dialog stays; then a value and Ctrl+S closes it with OK.
    {
        // The helper has to be in place before ShowModal, which does not return until the dialog
        // closes. The surrounding block ends its life before the second answer is set up.
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            ASSERT_EQ(w, &d);
            // The first enabled field has the focus when the dialog is shown.
            EXPECT_EQ(d.focusWidget(), d.FieldControl(QStringLiteral("A")));
            d.SaveButton()->click();
            // The click runs the checks at once, so a dialog still visible here has refused the
            // empty field.
            EXPECT_TRUE(d.isVisible());
            step = 1;
            qobject_cast<QLineEdit*>(d.FieldControl(QStringLiteral("A")))
                ->setText(QStringLiteral("5"));
            // The hidden Ctrl+S item.
            auto* save1 = d.findChild<QShortcut*>();
            ASSERT_NE(save1, nullptr);
            EXPECT_EQ(save1->key(), QKeySequence(QStringLiteral("Ctrl+S")));
            // Raising the signal directly takes the same path as the shortcut without a real key
            // press, which would need an active window.
            Q_EMIT save1->activated();
        });
        EXPECT_EQ(d.ShowModal(), common::mrOk);
    }
    // Proves that the callback got past the refused click before the dialog closed.
    EXPECT_EQ(step, 1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Caption"));
    // Closing does not empty the fields; callers read the values after ShowModal has returned.
    EXPECT_EQ(d.GetFieldText(QStringLiteral("A")), QStringLiteral("5"));
    common::BalloonControl().HideBalloon();

    // Cancel never validates.
    d.ClearDialog();
    d.AddField(common::fkEdit, QStringLiteral("a"), QStringLiteral("A"), {}, true, true, 80);
    // The field is required and empty, so saving would be refused; cancelling still closes the
    // dialog.
    const kvz::test::ModalAnswer answer([&](QWidget*) { d.CancelButton()->click(); });
    EXPECT_EQ(d.ShowModal(), common::mrCancel);
}

TEST(FormDialog, OneInstanceServesTheProgram)
{
    // Comparing addresses shows that both calls give one object, so fields added through one
    // reference are seen through the other.
    EXPECT_EQ(&common::FormDialog(), &common::FormDialog());
}
