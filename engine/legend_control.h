#pragma once

#include <QPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace engine {

class MapControl;

// The legend: the layers of a map, top first, each with a visibility check, and the values
// of a layer's theme under it with their look. Changing a check shows or hides the layer,
// refreshes the map and raises Modified.
class LegendControl : public QWidget {
    Q_OBJECT

public:
    explicit LegendControl(QWidget* parent = nullptr);
    ~LegendControl() override;

    bool Connect(MapControl* map);
    bool Disconnect();
    MapControl* ConnectedMap() const { return map_; }
    // Reads the map's layers again.
    void Refresh();

    // The list the legend shows (for the program's styling and for tests).
    QTreeWidget* Tree() const { return tree_; }

Q_SIGNALS:
    // The user changed what the map shows.
    void Modified();

private:
    void ItemChanged(QTreeWidgetItem* item, int column);

    QPointer<MapControl> map_;
    QTreeWidget* tree_ = nullptr;
    bool filling_ = false;
};

} // namespace engine
