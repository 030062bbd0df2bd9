#pragma once

#include "engine/geometry.h"
#include "project/tool_code.h"
#include "walls/opening_symbols.h"
#include "project/action_names.h"

#include <QObject>
#include <QString>

namespace engine {
class Dataset;
class MapControl;
} // namespace engine

namespace project {
class Editor;
}

class QTreeWidget;

namespace walls {

// The tools are named by the project's tool codes.
using project::ToolCode;
using namespace project::tool_codes;
using namespace project::action_names;

[[nodiscard]] project::ToolCode OpeningToolCode(OpeningFamily family);

// The door, window and empty-opening tools: their kind commands, the three palettes of the
// template panel, the arming, the live preview on every mouse move and the finishers that set
// an opening into the wall under the click. Reads the kinds and widths from the editor's
// MainState.
class OpeningTools : public QObject {
    Q_OBJECT
public:
    explicit OpeningTools(project::Editor& editor, QObject* parent = nullptr);
    ~OpeningTools() override;

    // The fourteen kind commands (on the wall tool bar where they have a button).
    void CreateActions();
    // The palettes on the pages "Двери", "Окна", "Проемы" (nothing without those pages).
    void CreatePalettes();
    // Tools 201, 301 and 401 in the tool table.
    void RegisterTools();

    // Arms the family's tool with the kind already stored and marks the kind's palette row.
    void ArmOpeningTool(OpeningFamily family);
    // A kind command: stores the kind, then arms.
    void ArmKind(OpeningFamily family, int kind);
    // The double-click on a palette row (rows as the palette lists them).
    void PaletteRowChosen(OpeningFamily family, int row);

    // The finisher: sets an opening of the armed family into the wall under the tracked point.
    // The new record's QmID, 0 when nothing was placed.
    qint64 InsertOpening(OpeningFamily family, const engine::Geometry& tracked);
    // The tracking layer shows what a click at (x, y) would place.
    void PreviewOpening(OpeningFamily family, double x, double y);

    [[nodiscard]] QTreeWidget* Palette(OpeningFamily family) const;

private:
    [[nodiscard]] engine::DatasetPtr FloorDataset(const QString& kind) const;
    [[nodiscard]] bool Checked(ActionName action) const;
    [[nodiscard]] int& Kind(OpeningFamily family) const;
    [[nodiscard]] double& Width(OpeningFamily family) const;
    void MarkPalette(OpeningFamily family);
    void AskWidth(OpeningFamily family);
    QTreeWidget* MakePalette(OpeningFamily family);
    // The symbol a click at point would get in the wall, or null (a message of a round wall
    // goes to the status bar).
    std::unique_ptr<engine::Geometry> BuildSymbol(OpeningFamily family, const engine::Point& point);

    project::Editor& editor_;
    QTreeWidget* doors_ = nullptr;
    QTreeWidget* windows_ = nullptr;
    QTreeWidget* empties_ = nullptr;
};

} // namespace walls
