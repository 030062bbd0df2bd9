#pragma once

#include "engine/map_snap.h"
#include "engine/style.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace engine {

class Resources;

// A button that shows a colour and picks another.
class ColorButton : public QWidget {
    Q_OBJECT
public:
    explicit ColorButton(ColorRef color, QWidget* parent = nullptr);
    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);

Q_SIGNALS:
    void ColorChanged();

private:
    void Pick();
    QPushButton* button_;
    ColorRef color_;
};

// The map's style dialog over the fields of a point (kind 0), line (1) or region (2) style.
// Codes are listed as the libraries hold them, each with its sample; a code no library holds
// stays in the list as it is. Fields the kind does not show are kept.
class StyleDialogForm : public QDialog {
    Q_OBJECT
public:
    StyleDialogForm(const Style& style, int kind, const Resources* resources,
                    QWidget* parent = nullptr);
    // The style with the dialog's values.
    Style Result() const;

private:
    void AddCode(QComboBox* combo, int code, const QString& name, const QIcon& icon) const;
    QComboBox* CodeCombo(const QString& objectName, int current);

    Style style_;
    int kind_;
    const Resources* resources_;
    QComboBox* symbolCode_ = nullptr;
    QDoubleSpinBox* symbolSize_ = nullptr;
    QDoubleSpinBox* symbolAngle_ = nullptr;
    QComboBox* lineStyle_ = nullptr;
    QDoubleSpinBox* lineWidth_ = nullptr;
    ColorButton* color_ = nullptr;
    QComboBox* fillStyle_ = nullptr;
    ColorButton* fillColor_ = nullptr;
    ColorButton* fillBackColor_ = nullptr;
    QCheckBox* fillTransparent_ = nullptr;
};

// The map's text style dialog.
class TextStyleDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TextStyleDialogForm(const TextStyle& style, QWidget* parent = nullptr);
    TextStyle Result() const;

private:
    TextStyle style_;
    QComboBox* font_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QCheckBox* fixed_ = nullptr;
    QDoubleSpinBox* fixedSize_ = nullptr;
    QDoubleSpinBox* angle_ = nullptr;
    QComboBox* align_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* strikeout_ = nullptr;
    QCheckBox* shadow_ = nullptr;
    QCheckBox* transparent_ = nullptr;
    ColorButton* color_ = nullptr;
    ColorButton* backColor_ = nullptr;
};

// The map's snapping dialog.
class SnapOptionDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit SnapOptionDialogForm(const SnapOption& option, QWidget* parent = nullptr);
    SnapOption Result() const;

private:
    QCheckBox* options_[5] = {};
    QSpinBox* tolerance_ = nullptr;
    QSpinBox* markSize_ = nullptr;
};

} // namespace engine
