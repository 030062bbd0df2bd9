#pragma once

// The wall palette of the "Стены" page: forty rows that arm the wall and column tools, set
// the thickness, kind and material of the next walls and the column sizes, and run the wall
// edit commands; with it the three wall-side commands and the side selector key.

#include "project/tool_code.h"

#include <QObject>

#include <memory>

namespace project {
class Editor;
}

namespace walls {

class ColumnTools;
class TemplateList;
class WallTools;

// The row count of the palette and the rows the tests and the arming handlers name.
inline constexpr int kWallPaletteRows = 40;
// The palette row marked "*" while a wall tool is armed; -1 for other codes.
[[nodiscard]] int WallPaletteRowOfTool(project::ToolCode toolMode);
// The wall tool a row arms; kToolNone for the other rows.
[[nodiscard]] project::ToolCode WallToolOfRow(int row);

class WallPalette : public QObject {
    Q_OBJECT
public:
    WallPalette(project::Editor& editor, WallTools& walls, ColumnTools& columns,
                QObject* parent = nullptr);
    ~WallPalette() override;

    // ACT_WALL_POS_UP, ACT_WALL_POS_DOWN, ACT_WALL_POS_CENTER (one radio group, enabled while
    // a tool that uses the side is armed) and ACT_WALLPOS_SELECTOR (F3).
    void CreateActions();

    // The double click on a row.
    void ListViewWallDblClick(int row);
    [[nodiscard]] TemplateList* Palette() const { return palette_; }

private:
    void FillPalette();
    bool AskSize(const char* prompt, double& value);

    project::Editor& editor_;
    WallTools& walls_;
    ColumnTools& columns_;
    TemplateList* palette_ = nullptr;
    std::unique_ptr<TemplateList> ownPalette_;
};

} // namespace walls
