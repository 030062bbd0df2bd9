#pragma once

// The geometry window: one object's geometry as numbers (its kind, the vertex table, extent,
// centre, area, perimeter, counts and traversal direction), typed over and applied back on OK,
// with a style button and the coordinates offered to the clipboard. Read-only for the history
// project.

#include "engine/geometry.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace engine {
class MapControl;
} // namespace engine

namespace drawing {

// "0.00###" as the grid shows a coordinate.
[[nodiscard]] QString GridCoordinateText(double value);

class TFormGeometryInfo : public QDialog {
    Q_OBJECT
public:
    // map: the engine's style dialogs; circleRound: the segments of curved shapes.
    TFormGeometryInfo(engine::MapControl* map, int circleRound, QWidget* parent = nullptr);
    ~TFormGeometryInfo() override;

    void LoadGeometry(const engine::Geometry& geometry, bool editable);
    void FillGeometryInfo(const engine::Geometry& geometry);
    bool ValidateCoordinateGrid();
    void ApplyGridToGeometry(const engine::Geometry& geometry);
    void BOkClick();
    void ListBoxObjectsClick(int item);
    void BStyleClick();
    // The grid rows as "X; Y" lines, or for import "n,X,Y"; CR LF between, none after.
    [[nodiscard]] QString CoordinatesText(bool forImport) const;
    void CopyToClipboard(bool forImport);

    // The geometry shown, and after OK the one to store.
    [[nodiscard]] const engine::Geometry* Geometry() const { return geometry_.get(); }
    bool IsGroup = false;
    bool Editable = true;
    QString CaptionPrefix;
    int ShownMember = 0;

    QTableWidget* ListXY = nullptr;
    QPlainTextEdit* MemoStat = nullptr;
    QGroupBox* GroupBoxXY = nullptr;
    QListWidget* ListBoxObjects = nullptr;
    QPushButton* BStylePoint = nullptr;
    QPushButton* BStyleLine = nullptr;
    QPushButton* BStyleRegion = nullptr;
    QPushButton* BStyleText = nullptr;
    QLabel* LabelCircleRound = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QPushButton* BMenuXY = nullptr;
    QMenu* PopupMenuXY = nullptr;

    // Tests answer the style dialogs: the style to edit and its kind (0 point, 1 line,
    // 2 region, 3 text); true for OK.
    std::function<bool(engine::Style*, engine::TextStyle*, int kind)> StyleDialogHook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The member shown (for a group) or the geometry.
    [[nodiscard]] std::unique_ptr<engine::Geometry> Shown() const;
    void PutShown(const engine::Geometry& g);
    void Warn(int row, int column);

    engine::MapControl* map_;
    int circleRound_;
    std::unique_ptr<engine::Geometry> geometry_;
    bool keypadDecimalPressed_ = false;
};

} // namespace drawing
