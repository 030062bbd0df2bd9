/*
 * Builds the side page on which a room type is chosen and the default values for new rooms are
 * entered. The constructor stacks a list of types above a block of defaults and buttons, and keeps
 * pointers to the controls in members. Qt's parent links own these widgets, so the members must
 * not be deleted by hand. The list and both combo boxes start empty, and ItemImage reads the
 * number that a filled list carries in each item.
 */
#include "rooms/room_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rooms {

namespace {

// The captions are Cyrillic and need UTF-8 decoding.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The parent owns the button, so the returned pointer is only for placing it in a layout or
// keeping it in a member. Object names are ASCII, unlike the caption and hint.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* b = new QPushButton(U(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(U(hint));
    return b;
}

} // namespace

RoomPanel::RoomPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelRoom"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(U("Двойным щелчком выберите тип комнаты,"), this));
    layout->addWidget(new QLabel(U("щелкните на плане в любом месте комнаты"), this));

    ListViewRoom = new QListWidget(this);
    ListViewRoom->setObjectName(QStringLiteral("ListViewRoom"));
    ListViewRoom->setIconSize(QSize(16, 16));
    // The stretch factor of 1 gives the list all spare height; the defaults block below keeps its
    // natural size.
    layout->addWidget(ListViewRoom, 1);

    auto* defaults = new QWidget(this);
    defaults->setObjectName(QStringLiteral("PanelRoomBtn"));
    // Each grid row holds a layout of its own that spans all six columns, so the widths in one row
    // do not affect the next.
    auto* grid = new QGridLayout(defaults);
    grid->setContentsMargins(0, 4, 0, 0);
    // Narrow rows: the page shares the side panel with the wall templates.
    auto* first = new QHBoxLayout;
    first->addWidget(new QLabel(U("По умолчанию: литер"), defaults));
    // The preset is the Cyrillic letter А, which does not compare equal to a Latin A.
    ERoomDefaultLetter = new QLineEdit(U("А"), defaults);
    ERoomDefaultLetter->setObjectName(QStringLiteral("ERoomDefaultLetter"));
    first->addWidget(ERoomDefaultLetter);
    first->addStretch();
    grid->addLayout(first, 0, 0, 1, 6);
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(U("кв."), defaults));
    ERoomDefaultFlat = new QLineEdit(QStringLiteral("1"), defaults);
    ERoomDefaultFlat->setObjectName(QStringLiteral("ERoomDefaultFlat"));
    second->addWidget(ERoomDefaultFlat);
    second->addWidget(new QLabel(U("№комн."), defaults));
    ERoomDefaultNum = new QLineEdit(defaults);
    ERoomDefaultNum->setObjectName(QStringLiteral("ERoomDefaultNum"));
    second->addWidget(ERoomDefaultNum);
    second->addStretch();
    grid->addLayout(second, 1, 0, 1, 6);
    // The cap keeps these short fields narrow; the stretch at the end of their rows takes up the
    // remaining width.
    for (QLineEdit* e : {ERoomDefaultLetter, ERoomDefaultFlat, ERoomDefaultNum})
        e->setMaximumWidth(48);

    // The name may be typed freely, and NoInsert keeps typed text from being added to the list.
    // Width follows a minimum of 12 characters and not the longest entry, so long names cannot
    // widen the panel.
    ERoomDefaultName = new QComboBox(defaults);
    ERoomDefaultName->setObjectName(QStringLiteral("ERoomDefaultName"));
    ERoomDefaultName->setEditable(true);
    ERoomDefaultName->setInsertPolicy(QComboBox::NoInsert);
    ERoomDefaultName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ERoomDefaultName->setMinimumContentsLength(12);
    grid->addWidget(ERoomDefaultName, 2, 0, 1, 6);
    // Not editable, unlike the name above: the type has to be one of the entries in the list.
    ERoomDefaultType = new QComboBox(defaults);
    ERoomDefaultType->setObjectName(QStringLiteral("ERoomDefaultType"));
    ERoomDefaultType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ERoomDefaultType->setMinimumContentsLength(12);
    grid->addWidget(ERoomDefaultType, 3, 0, 1, 6);

    auto* labelFlat = new QHBoxLayout;
    labelFlat->addWidget(new QLabel(U("При создании метки №кв"), defaults));
    // The two radio buttons exclude each other because they share the parent widget, not because
    // they share a row. Another radio button created with this parent would join the same group
    // unless it is put in a group of its own.
    RadioButtonRoomAddKv = new QRadioButton(U("добав."), defaults);
    RadioButtonRoomAddKv->setObjectName(QStringLiteral("RadioButtonRoomAddKv"));
    RadioButtonRoomAddKv->setChecked(true);
    RadioButtonRoomNoAddKv = new QRadioButton(U("нет"), defaults);
    RadioButtonRoomNoAddKv->setObjectName(QStringLiteral("RadioButtonRoomNoAddKv"));
    labelFlat->addWidget(RadioButtonRoomAddKv);
    labelFlat->addWidget(RadioButtonRoomNoAddKv);
    labelFlat->addStretch();
    grid->addLayout(labelFlat, 4, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    BRoomCreateKvWithDef = Button(defaults, "BRoomCreateKvWithDef", "Определить",
                                  "Нажмите, чтобы определить комнату с указанными параметрами");
    BRoomUpdateKv = Button(defaults, "BRoomUpdateKv", "Заменить", "Заменить выделенным");
    buttons->addWidget(BRoomCreateKvWithDef);
    buttons->addWidget(BRoomUpdateKv);
    grid->addLayout(buttons, 5, 0, 1, 6);

    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(U("Всем меткам № кв:"), defaults));
    // The caption of the second button is a true minus sign outside ASCII, so it relies on the
    // UTF-8 decoding in Button.
    BRoomAddKV = Button(defaults, "BRoomAddKV", "+", "Добавить №кв всем меткам");
    BRoomDelKV = Button(defaults, "BRoomDelKV", "−", "Убрать №кв всем меткам");
    for (QPushButton* b : {BRoomAddKV, BRoomDelKV}) {
        b->setMaximumWidth(32);
        labels->addWidget(b);
    }
    labels->addStretch();
    grid->addLayout(labels, 6, 0, 1, 6);
    layout->addWidget(defaults);
}

// Returns the number stored under Qt::UserRole. A null list, a row outside it (such as -1 when
// nothing is selected) and an item without a stored number all give 0, so callers cannot tell
// these cases from a stored 0.
int RoomPanel::ItemImage(QListWidget* list, int row)
{
    const QListWidgetItem* item = list ? list->item(row) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace rooms
