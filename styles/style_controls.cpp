/*
 * Draws and handles the controls of the style dialogs: a colour button, a colour list with a slot
 * for one custom colour, and a combo box that tells choosing a value from merely moving through
 * the list. Colours are held as ColorRef numbers with red in the lowest byte and converted to
 * QColor for drawing and for the colour dialog. Setting a colour from code is silent, while a pick
 * in the colour button's dialog is announced by a signal. The combo box sets a flag around
 * base-class event handling, so that activations caused by keys, the wheel or focus loss are not
 * reported as confirmed.
 */
#include "styles/style_controls.h"

#include "styles/color_names.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace styles {

namespace {

QIcon Swatch(engine::ColorRef color, QSize size = QSize(16, 12))
{
    QPixmap pixmap(size);
    pixmap.fill(ToColor(color));
    QPainter p(&pixmap);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, hence
    // the -1 that keeps the right and bottom edges inside the pixmap.
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

// The standard colours the colour boxes offer, by the names the settings hold them in.
const char* const kStandardColors[] = {
    "clBlack", "clMaroon", "clGreen",      "clOlive",   "clNavy",   "clPurple",  "clTeal",
    "clGray",  "clSilver", "clRed",        "clLime",    "clYellow", "clBlue",    "clFuchsia",
    "clAqua",  "clWhite",  "clMoneyGreen", "clSkyBlue", "clCream",  "clMedGray",
};

} // namespace

// Red is the lowest byte and blue the third: 0x0000FF is pure red and 0xFF0000 pure blue. Bits
// above the third byte are ignored.
QColor ToColor(engine::ColorRef color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// The inverse of ToColor for the three colour bytes; alpha is dropped.
engine::ColorRef FromColor(const QColor& c)
{
    return static_cast<engine::ColorRef>(c.red()) |
           (static_cast<engine::ColorRef>(c.green()) << 8) |
           (static_cast<engine::ColorRef>(c.blue()) << 16);
}

// Web notation puts red first, the reverse of the number's hexadecimal digits: 0x0000FF gives
// "#FF0000".
QString WebColorText(engine::ColorRef color)
{
    return ToColor(color).name(QColor::HexRgb).toUpper();
}

// ---------------------------------------------------------------------------------------------

ColorPicker::ColorPicker(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(QStringLiteral("#FFFFFF"));
    setIcon(Swatch(0xFFFFFF));
    setMinimumWidth(96);
    connect(this, &QToolButton::clicked, this, &ColorPicker::OpenDialog);
}

void ColorPicker::SetColor(engine::ColorRef color)
{
    color_ = color;
    Show();
}

void ColorPicker::Show()
{
    setIcon(Swatch(color_));
    setText(WebColorText(color_));
}

// Keeps only the three colour bytes, then updates the button before emitting, so a receiver that
// asks the button sees the new colour.
void ColorPicker::Pick(engine::ColorRef color)
{
    SetColor(color & 0xFFFFFF);
    Q_EMIT ColorPicked(ColorToString(color_));
}

void ColorPicker::OpenDialog()
{
    const QColor chosen = QColorDialog::getColor(ToColor(color_), this, toolTip());
    // A cancelled dialog returns an invalid colour; the old one then stays and no signal is sent.
    if (chosen.isValid())
        Pick(FromColor(chosen));
}

// ---------------------------------------------------------------------------------------------

ColorBox::ColorBox(engine::ColorRef color, QWidget* parent) : QComboBox(parent)
{
    for (const char* name : kStandardColors)
        AddColorItem(QString::fromLatin1(name),
                     StringToColor(QString::fromLatin1(name)).value_or(0));
    // This item carries no data, and that is how Chosen and SetColor recognise it. It must be
    // added before SetColor runs, because a custom colour is inserted just ahead of the last item.
    addItem(QString::fromUtf8("Другой..."));
    SetColor(color);
    connect(this, &QComboBox::activated, this, &ColorBox::Chosen);
}

void ColorBox::AddColorItem(const QString& name, engine::ColorRef color, int at)
{
    if (at < 0)
        addItem(Swatch(color), name, QVariant::fromValue(static_cast<uint>(color)));
    else
        insertItem(at, Swatch(color), name, QVariant::fromValue(static_cast<uint>(color)));
}

// The item without data, or no current item, yields 0, which is black.
engine::ColorRef ColorBox::Color() const
{
    const QVariant data = itemData(currentIndex());
    return data.isValid() ? static_cast<engine::ColorRef>(data.toUInt()) : 0;
}

void ColorBox::SetColor(engine::ColorRef color)
{
    // Without the blocker, moving the index and replacing the custom item would look to listeners
    // like changes of the selection.
    const QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i);
        if (data.isValid() && static_cast<engine::ColorRef>(data.toUInt()) == color) {
            setCurrentIndex(i);
            lastIndex_ = i;
            return;
        }
    }
    // A colour of its own: one item for it, before "Другой...".
    if (customIndex_ >= 0)
        removeItem(customIndex_);
    // With the 20 standard colours and "Другой...", count() is 21, so the custom item goes to
    // index 20 and "Другой..." moves to 21. Removing the old custom item first brings the count
    // back to 21, so the index stays 20 next time.
    customIndex_ = count() - 1;
    AddColorItem(ColorToString(color), color, customIndex_);
    setCurrentIndex(customIndex_);
    lastIndex_ = customIndex_;
}

// By the time this runs, "Другой..." is already the current item, so lastIndex_ supplies the
// dialog's starting colour and the item to return to on cancel.
void ColorBox::Chosen(int index)
{
    if (itemData(index).isValid()) {
        lastIndex_ = index;
        return;
    }
    const QColor chosen = QColorDialog::getColor(ToColor(itemData(lastIndex_).toUInt()), this);
    if (chosen.isValid())
        SetColor(FromColor(chosen));
    else
        setCurrentIndex(lastIndex_);
}

// ---------------------------------------------------------------------------------------------

PropComboBox::PropComboBox(bool editable, QWidget* parent) : QComboBox(parent)
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    // The default completer of an editable box would extend the typed text to a matching item, so
    // it is removed.
    if (editable)
        setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, [this] {
        // activated also fires when keys or the wheel change the item; the flag keeps those steps
        // from confirming a value.
        if (!navigating_)
            Q_EMIT Confirmed();
    });
}

// Makes the current index agree with text typed by hand. Signals are blocked because this is no
// new choice by the user, and the text is written back since setCurrentIndex replaces it.
void PropComboBox::MatchTypedText()
{
    if (!isEditable())
        return;
    const int index = findText(currentText());
    if (index >= 0 && index != currentIndex()) {
        const QSignalBlocker block(this);
        const QString typed = currentText();
        setCurrentIndex(index);
        setEditText(typed);
    }
}

void PropComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Matching comes before Confirmed so that receivers find the index already in step with
        // the typed text.
        MatchTypedText();
        event->accept();
        Q_EMIT Confirmed();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // An editable box passes Ctrl+C and Ctrl+V on to the base class instead of asking for a
        // copy or paste of the value.
        if (key == Qt::Key_C && !isEditable()) {
            event->accept();
            Q_EMIT CopyRequested();
            return;
        }
        if (key == Qt::Key_V && !isEditable()) {
            event->accept();
            Q_EMIT PasteRequested();
            return;
        }
    }
    // The base class emits activated during this call, so the flag has to be set before it and
    // cleared right after.
    navigating_ = true;
    QComboBox::keyPressEvent(event);
    navigating_ = false;
}

void PropComboBox::wheelEvent(QWheelEvent* event)
{
    navigating_ = true;
    QComboBox::wheelEvent(event);
    navigating_ = false;
}

void PropComboBox::paintEvent(QPaintEvent* event)
{
    if (!paintWithDelegate_ || isEditable() || currentIndex() < 0) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox frame;
    initStyleOption(&frame);
    // The frame is drawn without text and icon because the item delegate paints the content
    // afterwards; otherwise both would overlap.
    frame.currentText.clear();
    frame.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, frame);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &frame, QStyle::SC_ComboBoxEditField, this);
    QStyleOptionViewItem item;
    item.initFrom(this);
    item.rect = field;
    // The closed control should show the item plainly, without the highlight of a selected list
    // row.
    item.state &= ~QStyle::State_Selected;
    item.palette.setBrush(QPalette::Base, palette().base());
    itemDelegate()->paint(&painter, item,
                          model()->index(currentIndex(), modelColumn(), rootModelIndex()));
}

void PropComboBox::showPopup()
{
    // The base class opens the list first, since its window and sizes are what the code below
    // measures and corrects.
    QComboBox::showPopup();
    // Styles that open the list over the control as a menu show every row the screen holds
    // and pass over maxVisibleItems: the list's window is cut to that many rows here, below
    // the control where there is room for it, else above.
    QAbstractItemView* list = view();
    QWidget* popup = list ? list->window() : nullptr;
    // Nothing is resized if the list shares this control's own window, or if all items fit anyway.
    if (!popup || popup == window() || count() <= maxVisibleItems())
        return;
    int rows = 0;
    for (int i = 0; i < maxVisibleItems(); ++i)
        rows += std::max(1, list->sizeHintForRow(i));
    // Adds what the popup needs around the rows, such as its frame: with 200 pixels of rows, a
    // popup of 600 and a viewport of 590, the target is 210.
    int height = rows + std::max(0, popup->height() - list->viewport()->height());
    if (popup->height() <= height)
        return;
    // Captures height by reference, so each later call uses the value enlarged in the loop. The
    // position is worked out again too, as a taller list may no longer fit below.
    const auto place = [&] {
        QPoint at = mapToGlobal(QPoint(0, this->height()));
        if (const QScreen* screen = this->screen())
            if (at.y() + height > screen->availableGeometry().bottom())
                at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        popup->setGeometry(popup->x(), at.y(), popup->width(), height);
        if (popup->layout())
            popup->layout()->activate();
    };
    // A shorter list brings the style's scroll arrows, as many as there is list above and
    // below the rows shown: the rows keep their room.
    for (int round = 0; round < 3; ++round) {
        place();
        list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtCenter);
        // If the viewport shows 170 of the 200 pixels wanted, the popup grows by 30 and is placed
        // again. Three rounds at most keep this from running on if a style never yields the room.
        const int missing = rows - list->viewport()->height();
        if (missing <= 0)
            break;
        height += missing;
    }
}

// Leaving the box brings the index in line with the typed text but does not confirm it: the flag
// holds back Confirmed if the base class emits activated here.
void PropComboBox::focusOutEvent(QFocusEvent* event)
{
    MatchTypedText();
    navigating_ = true;
    QComboBox::focusOutEvent(event);
    navigating_ = false;
}

} // namespace styles
