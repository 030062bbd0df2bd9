#pragma once

#include "engine/style.h"
#include "styles/style_set.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace engine {
class Resources;
}

namespace styles {

class ColorBox;

// "Материалы стен": eleven colour boxes, ColorBox1 … ColorBox7 for slots 1-7 and ColorBox8 …
// ColorBox11 for slots 9-12, in the rows of the wall materials.
class TFormWallMaterialEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormWallMaterialEdit(const WallColors& colors, QWidget* parent = nullptr);
    // The slots with the boxes' colours (slot 8 as it was).
    [[nodiscard]] WallColors Colors() const;
    // ColorBox<n>, 1-based.
    [[nodiscard]] ColorBox* Box(int n) const;

private:
    WallColors colors_;
    std::array<ColorBox*, WallColors::KeyCount> boxes_{};
};

// "Редактировать стиль абриса": the name, the kind ("Символ", "Линия", "Регион"), the
// favourite mark and a picker for the style of each kind; the picker of the chosen kind opens
// the map's style dialog on its style.
class TFormLibAbrisItem : public QDialog {
    Q_OBJECT
public:
    // styleDialog edits a style of kind 0, 1 or 2 and returns true on OK.
    TFormLibAbrisItem(engine::Style symbol, engine::Style line, engine::Style region,
                      const engine::Resources* resources,
                      std::function<bool(engine::Style&, int)> styleDialog,
                      QWidget* parent = nullptr);

    QLineEdit* EStyleName;
    QComboBox* EStyleType;
    QCheckBox* EStyleFav;
    QPushButton* BPickStyleSymbol;
    QPushButton* BPickStyleLine;
    QPushButton* BPickStyleRegion;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // The style of a kind index (0, 1, 2) as it is now.
    [[nodiscard]] const engine::Style& StyleOf(int kind) const;
    // "Ок": the checks; the dialog closes with Yes (mrYes) when they pass.
    bool ValidateInput();
    void UpdateStylePreviews();

private:
    void Pick(int kind);

    std::array<engine::Style, 3> styles_;
    const engine::Resources* resources_;
    std::function<bool(engine::Style&, int)> styleDialog_;
};

} // namespace styles
