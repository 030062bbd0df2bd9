/*
 * Builds a modal form at run time from rows of a label and an optional edit, combo or check box,
 * kept in a fixed array of slots. A caller clears the dialog, adds fields, then sets filters and
 * combo items by field name, may align the columns with ArrangeFields, and calls ShowModal. The
 * controls outlive the closing, so the Get functions can read them until the next ClearDialog.
 * Rows, window size and scrolled content are laid out by hand from rowTop_, width_ and height_.
 * FormDialog gives access to one shared instance.
 */
#include "common/form_dialog.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "common/widget_routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace common {
namespace {

const QString kLabelPrefix = QStringLiteral("LABEL_");

int WorkAreaHeight(const QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // The 600 is used when there is no screen at all, so that the layout still has a height to
    // compare with.
    return screen ? screen->availableGeometry().height() : 600;
}

// A check box starts checked when its text reads true: a number other than 0, or "True".
bool TextReadsTrue(const QString& text)
{
    // The word is tested before the number, in any letter case. "1" reads true, while "0" and a
    // text that is no number read false.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<double> number = TryStrToFloat(text.trimmed());
    return number && *number != 0.0;
}

int ComboIndex(const QComboBox* combo)
{
    const QString text = combo->currentText();
    // In an editable box the current index can stay behind while the user types, so it counts only
    // if its entry still equals the text. Testing it first also keeps the chosen one of two equal
    // entries, where findText would return the first.
    const int current = combo->currentIndex();
    if (current >= 0 && combo->itemText(current) == text)
        return current;
    return combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

// A text that holds no number at all ("-", "."), which a number filter lets through.
bool IsBareSign(const QString& text)
{
    const QString t = text.trimmed();
    // An empty text gives false here, and BSaveClick tests for it separately.
    return !t.isEmpty() && std::none_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

QPointer<TFormDialog>& Instance()
{
    // QPointer becomes null when the parent deletes the dialog, so the next request creates a new
    // one instead of using a dead pointer.
    static QPointer<TFormDialog> instance;
    return instance;
}

} // namespace

// The two buttons are created with panelBtn_ as parent, so the class has to declare that member
// ahead of them. content_ starts without a parent and belongs to the scroll area once setWidget
// has been called.
TFormDialog::TFormDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      scrollBox1_(new QScrollArea(this)), content_(new QWidget), panelBtn_(new QWidget(this)),
      bSave_(new QPushButton(QString::fromUtf8("Ок"), panelBtn_)),
      bCancel_(new QPushButton(QString::fromUtf8("Отмена"), panelBtn_)), timer1_(new QTimer(this))
{
    setObjectName(QStringLiteral("FormDialog"));
    SetFormFont(this, QStringLiteral("Tahoma"), 8);
    scrollBox1_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox1_->setFrameShape(QFrame::NoFrame);
    // The content keeps the size that UpdateContentSize gives it, and scroll bars appear when that
    // is larger than the visible area.
    scrollBox1_->setWidgetResizable(false);
    scrollBox1_->setWidget(content_);
    panelBtn_->setObjectName(QStringLiteral("PanelBtn"));
    bSave_->setObjectName(QStringLiteral("BSave"));
    bCancel_->setObjectName(QStringLiteral("BCancel"));
    bSave_->setDefault(true);
    bSave_->setAutoDefault(true);
    // A focused button with autoDefault on becomes the default one, so this keeps the Cancel
    // button from taking that role away from bSave_.
    bCancel_->setAutoDefault(false);
    connect(bSave_, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(bCancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The hidden menu item Save1 (Ctrl+S) acts like "Ок".
    auto* save1 = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    connect(save1, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the dialog and not to the button, so it would still work with
        // the button hidden if this test were not here.
        if (bSave_->isVisible())
            BSaveClick();
    });
    timer1_->setSingleShot(true);
    timer1_->setInterval(50);
    connect(timer1_, &QTimer::timeout, this, [this] {
        // One repaint of every field once the dialog is on screen.
        content_->update();
        for (int i = 0; i < count_; ++i) {
            if (slots_[i].control)
                slots_[i].control->update();
            slots_[i].label->update();
        }
    });
    // A new dialog gets its starting values the same way as one that is used again.
    ClearDialog();
}

TFormDialog::~TFormDialog() = default;

void TFormDialog::ClearDialog()
{
    for (int i = 0; i < count_; ++i) {
        // The controls are deleted at once, not with deleteLater, so old rows never lie beneath
        // new ones. For that reason ClearDialog must not be called from a signal of one of these
        // controls. Deleting the null control of a caption row does nothing.
        delete slots_[i].control;
        delete slots_[i].label;
        slots_[i] = Slot{};
    }
    count_ = 0;
    rowTop_ = 0;
    rowSpacing_ = 8;
    bSave_->setVisible(true);
    validationMessage_.clear();
    SetFormSize(350, 90);
    UpdateContentSize();
}

void TFormDialog::SetDialogCaption(const QString& text)
{
    setWindowTitle(text);
}

void TFormDialog::AddField(int kind, const QString& caption, const QString& name,
                           const QString& text, bool required, bool enabled, int width,
                           bool blueCaption, bool sameRow)
{
    Q_UNUSED(sameRow);
    // A field beyond the limit is reported and dropped, so later calls with its name find no slot.
    if (count_ >= MaxFields) {
        ShowMessage(
            QString::fromUtf8("При создании диалога перевышено количество создаваемых объектов."));
        return;
    }
    const int top = rowTop_ + rowSpacing_;
    const int left = 8;

    auto* label = new QLabel(caption, content_);
    // The prefix keeps the label's object name apart from that of the control, which bears the
    // plain field name.
    label->setObjectName(kLabelPrefix + name);
    label->setProperty("tag", count_);
    label->setTextFormat(Qt::PlainText);
    label->setEnabled(enabled);
    if (blueCaption) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(pal);
    }
    if (kind == fkCaption) {
        label->setWordWrap(true);
        // For a caption row width is the width of the wrapped label, for the other kinds that of
        // the control. The height can be worked out only once the wrapping width is known.
        label->setFixedWidth(std::max(1, width));
        label->setFixedHeight(label->heightForWidth(std::max(1, width)));
    } else {
        label->adjustSize();
    }
    label->move(left, top);
    // A widget added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    label->show();
    // A label of ordinary height gives a row of 25 pixels, and a taller one adds 4 to its own
    // height: 40 gives 44.
    const int rowHeight = label->height() < 26 ? 25 : label->height() + 4;

    QWidget* control = nullptr;
    switch (kind) {
    case fkEdit: {
        auto* edit = new QLineEdit(text, content_);
        edit->setFixedWidth(width);
        control = edit;
        break;
    }
    case fkCombo: {
        auto* combo = new QComboBox(content_);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The list is still empty, so the text stands alone until AddComboItems looks for it among
        // the entries.
        combo->setEditText(text);
        combo->setFixedWidth(width);
        control = combo;
        break;
    }
    case fkCheck: {
        auto* check = new QCheckBox(QStringLiteral("  "), content_);
        check->setChecked(TextReadsTrue(text));
        check->setFixedWidth(20);
        control = check;
        break;
    }
    // Captions and unknown kinds have only a label. Their control stays null, which is why later
    // loops test it before use.
    default:
        break;
    }

    Slot& slot = slots_[count_];
    slot.label = label;
    slot.control = control;
    slot.required = required;
    slot.enabled = enabled;
    slot.kind = kind;
    slot.text = text;
    if (control) {
        control->setObjectName(name);
        control->setProperty("tag", count_);
        control->setEnabled(enabled);
        // Each control follows its own label, so the columns are ragged until ArrangeFields lines
        // them up.
        control->move(label->x() + label->width() + 8, label->y() - 2);
        control->show();
        const int right = control->x() + control->width();
        if (width_ < right + 8)
            width_ = right + 8;
    }
    ++count_;

    // rowTop_ is the lower edge of the last row. Rows of ordinary height move it by 8 + 25 = 33,
    // so it is 33 after the first field and 66 after the second.
    rowTop_ += rowSpacing_ + rowHeight;
    // When the form would come within 100 pixels of the screen height, height_ keeps its last
    // value and further rows are reached by scrolling.
    if (rowTop_ + ButtonPanelHeight + 100 < WorkAreaHeight(this))
        height_ = rowTop_ + ButtonPanelHeight + 35;
    SetFormSize(width_ + 20, height_);
    UpdateContentSize();
}

void TFormDialog::SetInputFilter(const QString& name, int filter)
{
    const Slot* slot = FindSlot(name);
    auto* edit = slot ? qobject_cast<QLineEdit*>(slot->control) : nullptr;
    if (!edit || (filter != 0 && filter != 1))
        return;
    // FindSlot returns a const slot because the const getters use it too. The slots themselves are
    // not const in this method, so writing through the cast is valid.
    const_cast<Slot*>(slot)->filter = filter;
    // Setting a filter a second time replaces the first instead of running both on each change.
    disconnect(edit, &QLineEdit::textChanged, this, nullptr);
    if (filter == 0) {
        // The lambda holds a plain pointer to the edit, which is enough because the connection
        // ends when the edit is deleted.
        connect(edit, &QLineEdit::textChanged, this,
                [edit] { KeepCharsInEdit(edit, QStringLiteral("0123456789")); });
    } else {
        connect(edit, &QLineEdit::textChanged, this, [edit] { FilterNumberEdit(edit, 12, 4); });
    }
}

void TFormDialog::AddComboItem(const QString& name, const QString& item)
{
    AddComboItems(name, QStringList{item});
}

void TFormDialog::AddComboItems(const QString& name, const QStringList& items)
{
    const Slot* slot = FindSlot(name);
    auto* combo = slot ? qobject_cast<QComboBox*>(slot->control) : nullptr;
    if (!combo)
        return;
    // Adding entries to an empty combo box makes the first one current and overwrites the text, so
    // the text is saved beforehand.
    const QString text = combo->currentText();
    combo->addItems(items);
    // The entry equal to the text, as the list's own look-up finds it (any letter case).
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0) {
        // The field takes over the spelling of the list, so "abc" becomes "ABC" if that is the
        // entry. The case-sensitive look-up in ComboIndex then finds it.
        combo->setCurrentIndex(index);
    } else {
        // Selecting -1 clears the edit line, so the text has to be put back after it.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

void TFormDialog::SetComboIndex(const QString& name, int index)
{
    const Slot* slot = FindSlot(name);
    // An index past the end selects nothing instead of leaving the old choice.
    if (auto* combo = slot ? qobject_cast<QComboBox*>(slot->control) : nullptr)
        combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void TFormDialog::ArrangeFields()
{
    int column = -1;
    for (int i = 0; i < count_; ++i) {
        // The first pass finds the control that starts farthest right, the second moves the others
        // to it. Labels 60 and 100 pixels wide put their controls at 8 + 60 + 8 = 76 and at 116,
        // so both end up at 116 and no label is covered.
        if (slots_[i].control)
            column = std::max(column, slots_[i].control->x());
    }
    // A form of captions only has nothing to align and keeps its size.
    if (column < 0)
        return;
    int right = 0;
    for (int i = 0; i < count_; ++i) {
        if (QWidget* c = slots_[i].control) {
            c->move(column, c->y());
            right = std::max(right, c->x() + c->width());
        }
        right = std::max(right, slots_[i].label->x() + slots_[i].label->width());
    }
    // The width is set anew from the aligned rows and can shrink, though not below 250. The height
    // is only capped, at 600.
    width_ = std::max(250, right + 30);
    SetFormSize(width_, std::min(height(), 600));
    height_ = height();
    UpdateContentSize();
}

int TFormDialog::ShowModal()
{
    // Esc and the title bar's close button end exec with a code of their own, so everything except
    // mrOk is reported as cancelled.
    return exec() == mrOk ? mrOk : mrCancel;
}

QString TFormDialog::GetFieldText(const QString& name) const
{
    const Slot* slot = FindSlot(name);
    if (!slot || !slot->control)
        return {};
    if (auto* edit = qobject_cast<QLineEdit*>(slot->control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(slot->control))
        return combo->currentText();
    // This is the fixed text beside the box, not its state, which GetFieldChecked gives.
    if (auto* check = qobject_cast<QCheckBox*>(slot->control))
        return check->text();
    return {};
}

int TFormDialog::GetFieldIndex(const QString& name) const
{
    const Slot* slot = FindSlot(name);
    auto* combo = slot ? qobject_cast<QComboBox*>(slot->control) : nullptr;
    // A typed text that exactly equals an entry gives that entry's index, even if it was not
    // picked from the list.
    return combo ? ComboIndex(combo) : -1;
}

bool TFormDialog::GetFieldChecked(const QString& name) const
{
    const Slot* slot = FindSlot(name);
    auto* check = slot ? qobject_cast<QCheckBox*>(slot->control) : nullptr;
    // An unknown name and a field of another kind give false as well, the same as an unchecked
    // box.
    return check && check->isChecked();
}

bool TFormDialog::BSaveClick()
{
    validationMessage_.clear();
    for (int i = 0; i < count_; ++i) {
        const Slot& slot = slots_[i];
        // A disabled field is passed over, since the user could not correct it.
        if (!slot.control || !slot.control->isEnabled() || !slot.required)
            continue;
        QString failure;
        if (slot.kind == fkEdit) {
            // AddField sets the kind and creates the matching control together, so this cast and
            // the one for combo boxes do not return null.
            const QString text = qobject_cast<QLineEdit*>(slot.control)->text();
            // A number field holding only "-" or "." has no value either.
            if (text.isEmpty() || (slot.filter >= 0 && IsBareSign(text)))
                failure = QString::fromUtf8("Поле должно иметь значение.");
        } else if (slot.kind == fkCombo) {
            if (ComboIndex(qobject_cast<QComboBox*>(slot.control)) < 0)
                failure = QString::fromUtf8("Значение поля должно быть выбрано из списка.");
        }
        // The first failing row ends the check: the dialog stays open, the focus goes to that
        // field and later rows are not looked at.
        if (!failure.isEmpty()) {
            validationMessage_ = failure;
            slot.control->setFocus();
            ShowBalloonHint(QString::fromUtf8("Предупреждение"), failure, 2, slot.control);
            return false;
        }
    }
    // Closing only hides the dialog, so the entered values can still be read after ShowModal
    // returns.
    done(mrOk);
    return true;
}

QWidget* TFormDialog::FieldControl(const QString& name) const
{
    const Slot* slot = FindSlot(name);
    return slot ? slot->control : nullptr;
}

QLabel* TFormDialog::FieldLabel(const QString& name) const
{
    // The search goes by label and not through FindSlot, which cannot find a caption row because
    // it has no control.
    for (int i = 0; i < count_; ++i) {
        if (slots_[i].label->objectName() == kLabelPrefix + name)
            return slots_[i].label;
    }
    return nullptr;
}

const TFormDialog::Slot* TFormDialog::FindSlot(const QString& name) const
{
    for (int i = 0; i < count_; ++i) {
        // With two fields of the same name the first one is found, and the second cannot be
        // reached by name.
        if (slots_[i].control && slots_[i].control->objectName() == name)
            return &slots_[i];
    }
    return nullptr;
}

void TFormDialog::SetFormSize(int width, int height)
{
    width_ = width;
    height_ = height;
    // The fixed size keeps the user from resizing the window, and the change of size leads to
    // resizeEvent, which places the scroll area and the buttons.
    setFixedSize(width, height);
}

void TFormDialog::UpdateContentSize()
{
    int right = 0;
    for (int i = 0; i < count_; ++i) {
        right = std::max(right, slots_[i].label->x() + slots_[i].label->width());
        if (slots_[i].control)
            right = std::max(right, slots_[i].control->x() + slots_[i].control->width());
    }
    // Setting a size by hand is needed because the scroll area does not resize its content.
    content_->resize(right + 8, rowTop_ + rowSpacing_);
}

void TFormDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    scrollBox1_->setGeometry(0, 0, w, h - ButtonPanelHeight);
    panelBtn_->setGeometry(0, h - ButtonPanelHeight, w, ButtonPanelHeight);
    const int bw = 75;
    const int bh = 25;
    // The buttons are placed from the right edge: at a width of 350 the Cancel button starts at
    // 350 - 8 - 75 = 267 and the other at 184, which leaves 8 pixels between them.
    bCancel_->setGeometry(w - 8 - bw, (ButtonPanelHeight - bh) / 2, bw, bh);
    bSave_->setGeometry(w - 8 - 2 * bw - 8, (ButtonPanelHeight - bh) / 2, bw, bh);
}

void TFormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormDialog::FormShow()
{
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The free area may not begin at 0, so its corner is added. On an area 1920 wide starting
        // at 0, a form of 350 is placed at x = 785.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // The button gets the focus when no field can take it, as in a form of captions or disabled
    // fields.
    QWidget* focus = bSave_;
    for (int i = 0; i < count_; ++i) {
        if (slots_[i].control && slots_[i].control->isEnabled()) {
            focus = slots_[i].control;
            break;
        }
    }
    focus->setFocus();
    // The timer is started at each showing, because a single-shot timer stops after it has fired.
    timer1_->start();
    activateWindow();
}

TFormDialog& FormDialog()
{
    // If CreateFormDialog has not been called before, the dialog is created without a parent.
    if (!Instance())
        Instance() = new TFormDialog(nullptr);
    return *Instance();
}

void CreateFormDialog(QWidget* parent)
{
    // The parent counts only when no dialog exists yet, so this has to run before the first use of
    // FormDialog. A later call changes nothing.
    if (!Instance())
        Instance() = new TFormDialog(parent);
}

} // namespace common
