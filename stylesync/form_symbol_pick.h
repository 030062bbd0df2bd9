#pragma once

#include "stylesync/mapinfo_style.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QToolButton;

namespace stylesync {

// Kept from one picker to the next for the whole run.
struct SymbolPickerMemory {
    bool OnlySymbolFonts = true;
    QStringList FontListCache;
};
[[nodiscard]] SymbolPickerMemory& PickerMemory();

// The symbol picker: the symbol part of a MapInfo style (kind, character, and the font or
// vector symbol's look) on its own copy of the style.
class FormSymbolPick : public QDialog {
    Q_OBJECT
public:
    // The grid: 16 columns, 17 rows, cells numbered row by row from 32.
    static constexpr int kColumns = 16;
    static constexpr int kRows = 17;
    static constexpr int kFirstCell = 32;
    static constexpr int kLastCell = 255;

    explicit FormSymbolPick(QWidget* parent = nullptr);
    ~FormSymbolPick() override;

    void SetSymbolStyle(const MapInfoStyle& style);
    [[nodiscard]] MapInfoStyle GetSymbolStyle() const { return editStyle_; }

    void FillSymbolGrid();
    void UpdateSymbolSample();
    void ControlsToSymbolStyle();
    bool ValidateSymbolInput(bool silent);
    void CheckBoxSymbolFontClick();

    // The number of a cell, and the cell of a number.
    [[nodiscard]] static int CellNumber(int row, int column);
    // The last number the grid shows for the style being edited.
    [[nodiscard]] int LastNumber() const;
    // The number of the selected cell (32 for the first cell).
    [[nodiscard]] int SelectedNumber() const;

    // Controls, for the tests and the delegate.
    [[nodiscard]] QListWidget* BoxType() const { return boxType_; }
    [[nodiscard]] QComboBox* BoxFont() const { return boxFont_; }
    [[nodiscard]] QComboBox* BoxSize() const { return boxSize_; }
    [[nodiscard]] QLineEdit* BoxColor() const { return boxColor_; }
    [[nodiscard]] QLineEdit* BoxBkColor() const { return boxBkColor_; }
    [[nodiscard]] QCheckBox* CheckBoxSymbolFont() const { return checkSymbolFont_; }
    [[nodiscard]] QCheckBox* CheckBold() const { return checkBold_; }
    [[nodiscard]] QCheckBox* CheckItalic() const { return checkItalic_; }
    [[nodiscard]] QCheckBox* CheckShadow() const { return checkShadow_; }
    [[nodiscard]] QRadioButton* CheckBkNo() const { return bkNo_; }
    [[nodiscard]] QRadioButton* CheckBkHalo() const { return bkHalo_; }
    [[nodiscard]] QRadioButton* CheckBkOpaque() const { return bkOpaque_; }
    [[nodiscard]] QGroupBox* GroupBoxHalo() const { return groupHalo_; }
    [[nodiscard]] QTableWidget* BoxSymbol() const { return boxSymbol_; }
    [[nodiscard]] QPushButton* BOk() const { return bOk_; }
    [[nodiscard]] QPushButton* BCancel() const { return bCancel_; }
    [[nodiscard]] QLabel* ImageSample() const { return imageSample_; }
    [[nodiscard]] const std::optional<MapInfoStyle>& CellStyle() const { return cellStyle_; }
    [[nodiscard]] bool Updating() const { return updating_; }

    // Draws one cell (the grid's delegate calls it).
    void BoxSymbolDrawCell(QPainter& painter, const QRect& rect, int row, int column, bool selected,
                           bool focused) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BOkClick();
    void BoxTypeClick();
    void BoxFontChange();
    void TimerLoadTimer();
    void CtrlChange();
    void CtrlClick();
    void BColorPickClick();
    void BBkColorPickClick();
    void CellChanged(int row, int column, int previousRow, int previousColumn);
    bool BoxSymbolKeyDown(int key);
    bool PickColor(QLineEdit* box);
    void SetBoxColor(QLineEdit* box, std::uint32_t color);
    [[nodiscard]] std::uint32_t BoxColorValue(const QLineEdit* box) const;
    void SelectCell(int number);
    [[nodiscard]] int SelectedKind() const;
    [[nodiscard]] bool FontSelected() const;

    MapInfoStyle editStyle_;
    std::optional<MapInfoStyle> cellStyle_;
    QImage pickerBitmap_;
    bool updating_ = false;

    QLabel* imageSample_ = nullptr;
    QListWidget* boxType_ = nullptr;
    QGroupBox* groupFont_ = nullptr;
    QCheckBox* checkSymbolFont_ = nullptr;
    QComboBox* boxFont_ = nullptr;
    QComboBox* boxSize_ = nullptr;
    QLineEdit* boxColor_ = nullptr;
    QToolButton* bColorPick_ = nullptr;
    QCheckBox* checkBold_ = nullptr;
    QCheckBox* checkItalic_ = nullptr;
    QCheckBox* checkShadow_ = nullptr;
    QGroupBox* groupHalo_ = nullptr;
    QRadioButton* bkNo_ = nullptr;
    QRadioButton* bkHalo_ = nullptr;
    QRadioButton* bkOpaque_ = nullptr;
    QLineEdit* boxBkColor_ = nullptr;
    QToolButton* bBkColorPick_ = nullptr;
    QTableWidget* boxSymbol_ = nullptr;
    QPushButton* bOk_ = nullptr;
    QPushButton* bCancel_ = nullptr;
    QTimer* timerLoad_ = nullptr;
};

// Empties every cell and sets the row count to rows (at least 1); the grid has no fixed rows.
void ClearStringGrid(QTableWidget* grid, int rows);

} // namespace stylesync
