#pragma once

// The build-by-coordinates dialog: a list of X/Y rows typed, reordered or imported from a
// point file, and the kind of object to build from them (points, a line, a polygon). It is
// made once and keeps its rows for the rest of the run.

#include "engine/geometry_types.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace drawing {

class TFormGeoBuildManual : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildManual(QWidget* parent = nullptr);

    // Commas turned into points; true when every cell is a number and there are enough rows
    // for the chosen object.
    bool ValidatePointGrid();
    void BOkClick();
    void BAddClick();
    void BDelClick();
    void BDelAllClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void BImportClick();
    // Fills the rows from a file; false (with the message shown) when it cannot be read.
    bool ImportFile(const QString& path, int filter);

    // The rows as points, the columns swapped for geodetic coordinates.
    [[nodiscard]] engine::Points RowPoints() const;
    void SetCell(int row, int column, const QString& text);
    [[nodiscard]] QString Cell(int row, int column) const;

    QComboBox* ComboBoxAction = nullptr;
    QComboBox* ComboBoxCoordType = nullptr;
    QTableWidget* ListPolygonXY = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BDel = nullptr;
    QPushButton* BDelAll = nullptr;
    QPushButton* BMoveUp = nullptr;
    QPushButton* BMoveDown = nullptr;
    QPushButton* BImport = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Tests choose the file of the import: path and filter index; false cancels.
    std::function<bool(QString& path, int& filter)> FileChooser;

private:
    void Warn(int kind, const QString& text);
    void SwapRows(int a, int b);
};

} // namespace drawing
