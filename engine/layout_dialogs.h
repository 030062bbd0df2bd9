#pragma once

// The dialogs of the layout control: an element's properties and the page settings.

#include "engine/layout_model.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace engine {

class ColorButton;
class Resources;
class Workspace;

// An element's dialog: its name and frame (millimetres), its style, and what its kind holds
// (the text and its font, the map's name, scale and centre, the sign's angle, the picture's
// file). Accept() writes the values into the element.
class LytPropertiesForm : public QDialog {
    Q_OBJECT
public:
    LytPropertiesForm(LytElement& element, const Workspace* workspace,
                      const QStringList& nameSuggestions, QWidget* parent = nullptr);
    // Writes the dialog's values into the element.
    void Apply();

    QComboBox* NameBox() const { return name_; }
    QPlainTextEdit* TextBox() const { return text_; }
    QDoubleSpinBox* FrameBox(int i) const { return frame_[i]; }
    QComboBox* MapNameBox() const { return mapName_; }
    QDoubleSpinBox* MapScaleBox() const { return mapScale_; }

private:
    void EditStyle();

    LytElement& element_;
    const Resources* resources_;
    Style style_;
    QComboBox* name_ = nullptr;
    QDoubleSpinBox* frame_[4] = {nullptr, nullptr, nullptr, nullptr};
    QPlainTextEdit* text_ = nullptr;
    QComboBox* font_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* transparent_ = nullptr;
    ColorButton* color_ = nullptr;
    ColorButton* backColor_ = nullptr;
    QComboBox* align_ = nullptr;
    QDoubleSpinBox* angle_ = nullptr;
    QComboBox* mapName_ = nullptr;
    QDoubleSpinBox* mapScale_ = nullptr;
    QDoubleSpinBox* mapX_ = nullptr;
    QDoubleSpinBox* mapY_ = nullptr;
    QSpinBox* dirAngle_ = nullptr;
    QCheckBox* dirLetters_ = nullptr;
    QLineEdit* picture_ = nullptr;
};

// "Свойства шаблона": the paper, the orientation, the page size and margins (millimetres)
// and the grid spacing.
class LytPageSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit LytPageSetupForm(LayoutDocument& document, QWidget* parent = nullptr);
    // Writes the values into the layout; false (nothing written) for a size it refuses.
    bool Apply();

    QComboBox* PaperBox() const { return paper_; }
    QComboBox* OrientationBox() const { return orientation_; }

private:
    void PaperChosen();

    LayoutDocument& document_;
    QComboBox* paper_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QDoubleSpinBox* margins_[4] = {nullptr, nullptr, nullptr, nullptr};
    QDoubleSpinBox* grid_ = nullptr;
};

// The style dialog kind of an element kind: 0 point, 1 line, 2 region; -1 for none.
int LytStyleDialogKind(int elementKind);

} // namespace engine
