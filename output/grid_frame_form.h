#pragma once

// "Конструкторская сетка": the editor of the grid frame, with its distances by segments and
// by positions, GridFile open and save, and "Создать".

#include "output/grid_frame.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QTabWidget;
class QTableWidget;

namespace project {
class Editor;
} // namespace project

namespace output {

class TFormSetka : public QDialog {
    Q_OBJECT
public:
    // Tabs.
    static constexpr int kSegmentsTab = 0;
    static constexpr int kPositionsTab = 1;

    explicit TFormSetka(project::Editor& editor, QWidget* parent = nullptr);
    ~TFormSetka() override;

    // The grid of a side on a tab, and its cells (the data rows).
    QTableWidget* Grid(int tab, int side) const { return grids_[tab][side]; }
    QCheckBox* SideCheck(int tab, int side) const { return checks_[tab][side]; }
    QTabWidget* Tabs() const { return tabs_; }
    QStringList Cells(int tab, int side) const;
    void SetCells(int tab, int side, const QStringList& cells);
    GridCells TabCells(int tab) const;

    double FrameWidth() const { return frameWidth_; }
    double FrameHeight() const { return frameHeight_; }

    void LoadSegmentsTab();
    void LoadPositionsTab();
    bool CheckSegmentsTab();
    bool CheckPositionsTab();
    void BuildSideBySegments(int side, const GridCorners& corners);
    void BuildSideByPositions(int side, const GridCorners& corners);
    // Moves one data row of a grid (0-based), shifting those between; nothing unless both
    // indexes are rows of the grid.
    static void MoveGridRow(QTableWidget* grid, int from, int to);
    QString SegmentsTabToLines() const;
    QString PositionsTabToLines() const;

    // "Создать".
    void BCreateClick();
    // GridFile through a chosen file; the file routines themselves.
    void BOpenClick();
    void BSaveClick();
    void OpenGridFile(const QString& path);
    bool SaveGridFile(const QString& path, QString* error);
    // The row buttons of a grid.
    void BAddClick(QTableWidget* grid);
    void BAdd2Click(QTableWidget* grid);
    void BDelClick(QTableWidget* grid);
    void BMoveUpClick(QTableWidget* grid);
    void BMoveDownClick(QTableWidget* grid);

    bool KeypadDecimalPressed() const { return keypadDecimalPressed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadTab(int tab);

    project::Editor& editor_;
    QTabWidget* tabs_ = nullptr;
    std::array<std::array<QTableWidget*, kGridSideCount>, 2> grids_{};
    std::array<std::array<QCheckBox*, kGridSideCount>, 2> checks_{};
    double frameWidth_ = 0.0;
    double frameHeight_ = 0.0;
    bool keypadDecimalPressed_ = false;
};

} // namespace output
