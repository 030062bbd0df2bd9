#pragma once

// The auxiliary layers of the current floor that never go on paper (the grid frame, reference
// points, cosmetics and, unless room borders are printed, the rooms), hidden around an output
// and shown again as they were.

#include <QString>

#include <map>

namespace engine {
class MapControl;
} // namespace engine

namespace output {

class OutputLayerHiding {
public:
    // floorSuffix names the floor's layers; printRooms: the room layer stays visible.
    OutputLayerHiding(engine::MapControl* map, const QString& floorSuffix, bool printRooms);
    // Restores what Hide changed, if it was not restored yet.
    ~OutputLayerHiding();
    OutputLayerHiding(const OutputLayerHiding&) = delete;
    OutputLayerHiding& operator=(const OutputLayerHiding&) = delete;

    // Remembers the visibility of the layers, then hides them. Layers the map does not show
    // are passed over.
    void Hide();
    // Each layer gets back what it had, except that the frame's dimension texts of a side
    // follow that side's grid lines, which they are switched with.
    void Restore();

private:
    engine::MapControl* map_;
    QString suffix_;
    bool printRooms_;
    bool hidden_ = false;
    std::map<QString, bool> remembered_;
};

} // namespace output
