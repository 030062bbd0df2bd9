#pragma once

// "Печатный масштаб текущего слоя": the fixed print scale (ScaleFix) of the current floor.

#include <QString>

#include <array>

namespace project {
class Editor;
} // namespace project

namespace output {

// The denominators of the list, in its order.
inline constexpr std::array<int, 7> kFloorScales = {100, 200, 500, 1000, 2000, 5000, 10000};

// The denominator of a list entry (0-based); 0 outside the list.
int FloorScaleAt(int index);

class FloorScaleCommand {
public:
    explicit FloorScaleCommand(project::Editor& editor) : editor_(editor) {}

    // ACT_FLOOR_SCALE in the menu "Слои" and on the floors' tool bar.
    void CreateActions();
    void ACT_FLOOR_SCALEExecute();

private:
    project::Editor& editor_;
};

} // namespace output
