#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace rooms {

// The "Комнаты" page: the room templates and the defaults new rooms take.
class RoomPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoomPanel(QWidget* parent = nullptr);

    // The picture of a template item (46, 47, 48, 49).
    static int ItemImage(QListWidget* list, int row);

    QListWidget* ListViewRoom = nullptr;
    QLineEdit* ERoomDefaultLetter = nullptr;
    QLineEdit* ERoomDefaultFlat = nullptr;
    QLineEdit* ERoomDefaultNum = nullptr;
    QComboBox* ERoomDefaultName = nullptr;
    QComboBox* ERoomDefaultType = nullptr;
    QRadioButton* RadioButtonRoomAddKv = nullptr;
    QRadioButton* RadioButtonRoomNoAddKv = nullptr;
    QPushButton* BRoomCreateKvWithDef = nullptr;
    QPushButton* BRoomUpdateKv = nullptr;
    QPushButton* BRoomAddKV = nullptr;
    QPushButton* BRoomDelKV = nullptr;
};

} // namespace rooms
