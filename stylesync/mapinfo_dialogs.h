#pragma once

#include "stylesync/mapinfo_style.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace engine {
class ColorButton;
}

namespace stylesync {

// The MapInfo line style dialog: the pen pattern from the catalogue with its samples, the
// width and the colour. Other parts of the style stay as they were.
class LineStyleDialog : public QDialog {
    Q_OBJECT
public:
    explicit LineStyleDialog(const MapInfoStyle& style, QWidget* parent = nullptr);
    [[nodiscard]] MapInfoStyle Result() const;

    [[nodiscard]] QListWidget* Patterns() const { return patterns_; }

private:
    void UpdateSample();

    MapInfoStyle style_;
    QListWidget* patterns_ = nullptr;
    QSpinBox* width_ = nullptr;
    QComboBox* unit_ = nullptr;
    engine::ColorButton* color_ = nullptr;
    QLabel* sample_ = nullptr;
};

// The MapInfo region style dialog: the brush pattern, its fore and back colours and a
// transparent back, and the border's pattern, width and colour.
class RegionStyleDialog : public QDialog {
    Q_OBJECT
public:
    explicit RegionStyleDialog(const MapInfoStyle& style, QWidget* parent = nullptr);
    [[nodiscard]] MapInfoStyle Result() const;

    [[nodiscard]] QListWidget* Patterns() const { return patterns_; }
    [[nodiscard]] QComboBox* BorderPatterns() const { return border_; }

private:
    void UpdateSample();

    MapInfoStyle style_;
    QListWidget* patterns_ = nullptr;
    engine::ColorButton* fore_ = nullptr;
    engine::ColorButton* back_ = nullptr;
    QCheckBox* transparent_ = nullptr;
    QComboBox* border_ = nullptr;
    QSpinBox* borderWidth_ = nullptr;
    QComboBox* borderUnit_ = nullptr;
    engine::ColorButton* borderColor_ = nullptr;
    QLabel* sample_ = nullptr;
};

// Shows the dialog on style; true and the new style on OK, false and style unchanged otherwise.
bool EditMapInfoLineStyle(MapInfoStyle& style, QWidget* parent);
bool EditMapInfoRegionStyle(MapInfoStyle& style, QWidget* parent);

// Pictures of catalogue entries, as the dialogs list them.
[[nodiscard]] QPixmap PenPatternPicture(int pattern, QSize size, int widthPixels = 1);
[[nodiscard]] QPixmap BrushPatternPicture(int pattern, QSize size);

} // namespace stylesync
