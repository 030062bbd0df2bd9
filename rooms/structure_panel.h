#pragma once

#include <QFrame>
#include <QPoint>

class QListWidget;
class QPushButton;
class QToolButton;
class QLabel;

namespace rooms {

// The small movable panel "  Структура" over a map: the floor's rooms, or the buildings, lines
// and land of a special floor, in report order. Each line keeps its record's QmID.
class StructurePanel : public QFrame {
    Q_OBJECT
public:
    explicit StructurePanel(QWidget* map, bool history);

    // Appends a line for the record with that QmID.
    void AddLine(const QString& text, qint64 qmId);
    // The QmID of a line; 0 for none.
    [[nodiscard]] qint64 LineId(int row) const;

    QLabel* PanelExplCaption = nullptr;
    QToolButton* BCloseMapToolbar = nullptr;
    QListWidget* ListBoxExpl = nullptr;
    QPushButton* BRefreshExpl = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace rooms
