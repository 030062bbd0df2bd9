/*
 * A dialog that asks for the sizes of a shape about to be drawn, with one panel per row of edits.
 * The enabled state of the edits and ToolMode steer everything and must be set before the dialog
 * is shown: FormShow shows the rows that belong to enabled edits, and ValidateAskParams checks
 * those edits only. The Ok button validates first, then asks OnSave, and closes only when both
 * agree. A failed check leaves the dialog open with a balloon at the edit concerned.
 */
#include "project/ask_params_form.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/number_text.h"
#include "common/widget_routines.h"
#include "project/tool_table.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace project {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Rows have a fixed height, because FormShow computes the dialog's height by adding them up.
constexpr int kPanelHeight = 30;
// Below the rows: the two buttons.
constexpr int kButtonsHeight = 40;

QLabel* RowLabel(const char* name, const char* caption)
{
    auto* label = new QLabel(U(caption));
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The common minimum width lines up the first edits of the rows in a column, as long as no
    // caption needs more.
    label->setMinimumWidth(95);
    return label;
}

// The filter hangs on textChanged, which setText emits too, so values filled in by code pass
// through it just like typed ones.
QLineEdit* RowEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(70);
    // A size typed with a comma reads with a point; no more than 15 + 5 digits.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit] { common::FilterNumberEdit(edit, 15, 5); });
    return edit;
}

// The second pair is optional and is added only when both its label and its edit are given. The
// widgets arrive without a parent; the layout hands them to the panel, which then owns them.
QWidget* Row(const char* name, QLabel* l1, QLineEdit* e1, QLabel* l2 = nullptr,
             QLineEdit* e2 = nullptr)
{
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(kPanelHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(l1);
    row->addWidget(e1);
    if (l2 && e2) {
        row->addSpacing(8);
        row->addWidget(l2);
        row->addWidget(e2);
    }
    row->addStretch(1);
    return panel;
}

// Positive wants more than zero, NonZero lets negative values through, and Any takes whatever
// reads as a number. Length is Positive or Any depending on the tool.
enum class Rule { Positive, Length, Any, NonZero };

// Independent of visibility, so it gives the right answer for edits in rows that are still hidden.
// A null edit counts as disabled.
bool Enabled(const QLineEdit* edit)
{
    return edit && edit->isEnabled();
}

} // namespace

QString NoValueText()
{
    return U("Не введено значение.");
}
QString BadValueText()
{
    return U("Неправильно введено значение.");
}
QString NotPositiveText()
{
    return U("Значение должно быть больше нуля.");
}
QString ZeroValueText()
{
    return U("Значение не должно быть = нулю.");
}

TFormAskParams::TFormAskParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAskParams"));
    setWindowTitle(U("Параметры"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label7 = new QLabel(U("  Enter - строить, Esc - отмена"));
    Label7->setObjectName(QStringLiteral("Label7"));
    QFont big = Label7->font();
    big.setPointSize(12);
    Label7->setFont(big);
    QPalette blue = Label7->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label7->setPalette(blue);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Label3 = RowLabel("Label3", "Толщина, см:");
    EditWallThick = RowEdit("EditWallThick");
    Label9 = RowLabel("Label9", "Длина, м:");
    EditWallLen = RowEdit("EditWallLen");
    Label2 = RowLabel("Label2", "Угол, град:");
    EditWallAngle = RowEdit("EditWallAngle");
    Label1 = RowLabel("Label1", "1 толщина, см:");
    EditThick1 = RowEdit("EditThick1");
    Label10 = RowLabel("Label10", "2 толщина, см:");
    EditThick2 = RowEdit("EditThick2");
    Label4 = RowLabel("Label4", "Стор.гориз.,м:");
    EditSide1 = RowEdit("EditSide1");
    Label5 = RowLabel("Label5", "Стор.верт. ,м:");
    EditSide2 = RowEdit("EditSide2");
    Label6 = RowLabel("Label6", "Высота, м:");
    EditRectHeight = RowEdit("EditRectHeight");
    Label8 = RowLabel("Label8", "Ширина, м:");
    EditRectWidth = RowEdit("EditRectWidth");
    Label11 = RowLabel("Label11", "Радиус, м:");
    EditCircleHeight = RowEdit("EditCircleHeight");

    Panel1 = Row("Panel1", Label3, EditWallThick);
    Panel2 = Row("Panel2", Label9, EditWallLen, Label2, EditWallAngle);
    Panel3 = Row("Panel3", Label1, EditThick1, Label10, EditThick2);
    Panel4 = Row("Panel4", Label4, EditSide1, Label5, EditSide2);
    Panel5 = Row("Panel5", Label6, EditRectHeight, Label8, EditRectWidth);
    Panel6 = Row("Panel6", Label11, EditCircleHeight);

    BSave = new QPushButton(U("Ок"));
    BSave->setObjectName(QStringLiteral("BSave"));
    // Enter anywhere in the edits presses this button, which is what the heading promises. Cancel
    // gives up autoDefault, or it would take Enter over once it had the focus.
    BSave->setDefault(true);
    BSave->setAutoDefault(true);
    BCancel = new QPushButton(U("Отмена"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAutoDefault(false);
    // The buttons are no tab stops: Tab walks the edits only.
    BSave->setFocusPolicy(Qt::ClickFocus);
    BCancel->setFocusPolicy(Qt::ClickFocus);
    connect(BSave, &QPushButton::clicked, this, &TFormAskParams::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormAskParams::BCancelClick);

    auto* buttons = new QWidget;
    buttons->setFixedHeight(kButtonsHeight);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(6, 4, 6, 4);
    buttonRow->addStretch(1);
    buttonRow->addWidget(BSave);
    buttonRow->addWidget(BCancel);

    auto* column = new QVBoxLayout(this);
    // No margins and no spacing, so that the sum of heights in FormShow matches the layout
    // exactly.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Label7);
    for (QWidget* panel : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        column->addWidget(panel);
    column->addWidget(buttons);
    column->addStretch(1);

    common::EnlargeFontIfBig(this);
}

TFormAskParams::~TFormAskParams() = default;

void TFormAskParams::showEvent(QShowEvent* event)
{
    // The rows are chosen anew at each show and before the base class handles the event, so one
    // dialog object can serve different tools in turn.
    FormShow();
    QDialog::showEvent(event);
}

// A row with two edits follows its first one alone, so the second edit of a pair should be enabled
// together with the first; otherwise it could be checked while its row is hidden.
void TFormAskParams::FormShow()
{
    Panel1->setVisible(Enabled(EditWallThick));
    const ToolFacts* tool = StandardToolFacts(ToolMode);
    // This row also appears for a tool that asks after a vertex, even with its length edit
    // disabled. StandardToolFacts may give null, hence the test before the member is read.
    Panel2->setVisible(Enabled(EditWallLen) || (tool && tool->ask == AskWhen::AfterVertex));
    Panel3->setVisible(Enabled(EditThick1));
    Panel4->setVisible(Enabled(EditSide1));
    Panel5->setVisible(Enabled(EditRectHeight));
    Panel6->setVisible(Enabled(EditCircleHeight));

    // The length wins over the thickness, and that over the horizontal side. When none of the
    // three is enabled the focus is left to Qt. Selecting the text lets the first key typed
    // replace the old value.
    QLineEdit* first = nullptr;
    if (Enabled(EditWallLen))
        first = EditWallLen;
    else if (Enabled(EditWallThick))
        first = EditWallThick;
    else if (Enabled(EditSide1))
        first = EditSide1;
    if (first) {
        first->setFocus();
        first->selectAll();
    }

    // isHidden reads the flag set by the calls above and does not depend on whether the dialog
    // itself is on screen yet. With Panel1 and Panel2 shown, the height is that of the heading
    // plus 40 + 30 + 30.
    int height = Label7->sizeHint().height() + kButtonsHeight;
    for (const QWidget* panel : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        if (!panel->isHidden())
            height += panel->height();
    setFixedHeight(height);
}

// Returns the first failure in the order of the table, which is not quite the order on screen:
// with EditThick1 and EditWallLen both empty, EditThick1 is reported. An empty result means that
// every enabled edit passed. The form is only read; showing the failure is left to the caller.
std::optional<AskParamsFailure> ValidateAskParams(const TFormAskParams& form, ToolCode toolMode)
{
    const ToolFacts* tool = StandardToolFacts(toolMode);
    // A tool without facts counts as one that allows any length, zero and negative included.
    const bool lengthAboveZero = tool && tool->lengthAboveZero;
    const std::pair<QLineEdit*, Rule> checks[] = {
        {form.EditWallThick, Rule::Positive}, {form.EditThick1, Rule::Positive},
        {form.EditThick2, Rule::Positive},    {form.EditWallLen, Rule::Length},
        {form.EditWallAngle, Rule::Any},      {form.EditSide1, Rule::NonZero},
        {form.EditSide2, Rule::NonZero},      {form.EditRectHeight, Rule::NonZero},
        {form.EditRectWidth, Rule::NonZero},  {form.EditCircleHeight, Rule::Positive},
    };
    for (const auto& [edit, rule] : checks) {
        if (!Enabled(edit))
            continue;
        // Trimmed first, so an edit with nothing but blanks is reported as empty and not as a bad
        // number.
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            return AskParamsFailure{edit, NoValueText()};
        // A sign or a point alone is no number.
        const std::optional<double> value = common::TryStrToFloat(text);
        if (!value)
            return AskParamsFailure{edit, BadValueText()};
        // By example, -2.5 passes for EditSide1 (NonZero) but fails for EditCircleHeight
        // (Positive), and 0 fails for both.
        switch (rule) {
        case Rule::Positive:
            if (*value <= 0)
                return AskParamsFailure{edit, NotPositiveText()};
            break;
        case Rule::Length:
            if (lengthAboveZero && *value <= 0)
                return AskParamsFailure{edit, BadValueText()};
            break;
        case Rule::NonZero:
            if (*value == 0)
                return AskParamsFailure{edit, ZeroValueText()};
            break;
        case Rule::Any:
            break;
        }
    }
    return std::nullopt;
}

void TFormAskParams::BSaveClick()
{
    // ToolMode is read at the click, so the length rule follows the tool set at that moment.
    if (const std::optional<AskParamsFailure> failure = ValidateAskParams(*this, ToolMode)) {
        common::ShowBalloonHint(U("Предупреждение"), failure->message, 2, failure->edit);
        failure->edit->setFocus();
        return;
    }
    // OnSave is optional: without one, valid input is enough to close. When it returns false the
    // dialog stays open with the values as typed.
    if (!OnSave || OnSave())
        done(QDialog::Accepted);
}

void TFormAskParams::BCancelClick()
{
    done(QDialog::Rejected);
}

// QDialog sends both Esc and the window's close button through here. The balloon is taken down
// first, so that it does not stay behind pointing at an edit that is gone from the screen.
void TFormAskParams::reject()
{
    common::BalloonControl().HideBalloon();
    QDialog::reject();
}

} // namespace project
