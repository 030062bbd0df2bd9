#pragma once

#include "engine/style.h"

#include <QComboBox>
#include <QToolButton>

namespace styles {

// 0x00BBGGRR against QColor.
[[nodiscard]] QColor ToColor(engine::ColorRef color);
[[nodiscard]] engine::ColorRef FromColor(const QColor& color);
// "#RRGGBB", as the colour pickers show a colour.
[[nodiscard]] QString WebColorText(engine::ColorRef color);

// A colour picker: a button showing the colour and its web notation; a click opens the colour
// dialog, and a colour chosen there is sent as its colour text (a colour name or "$" and the
// hexadecimal value).
class ColorPicker : public QToolButton {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);

    // Shows a colour without sending it.
    void SetColor(engine::ColorRef color);
    [[nodiscard]] engine::ColorRef Color() const { return color_; }
    // As if the user chose the colour in the dialog.
    void Pick(engine::ColorRef color);

Q_SIGNALS:
    void ColorPicked(const QString& colorText);

private:
    void OpenDialog();
    void Show();

    engine::ColorRef color_ = 0xFFFFFF;
};

// A colour box: the standard colours by name, the colour it holds when that is none of them,
// and "Другой..." for the colour dialog.
class ColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColorBox(engine::ColorRef color, QWidget* parent = nullptr);
    [[nodiscard]] engine::ColorRef Color() const;
    void SetColor(engine::ColorRef color);

private:
    void Chosen(int index);
    void AddColorItem(const QString& name, engine::ColorRef color, int at = -1);

    int customIndex_ = -1;
    int lastIndex_ = 0;
};

// A choice list of the property panel. Confirmed is sent when a value is chosen in the drop-
// down list or Enter is pressed; arrows and the wheel only move the choice. Ctrl+C and Ctrl+V
// are sent on as CopyRequested and PasteRequested.
class PropComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PropComboBox(bool editable, QWidget* parent = nullptr);

    // The property key the control sends its value with.
    QString Key;
    // The closed list shows its current item as the item delegate draws it (the style lists).
    void SetPaintCurrentWithDelegate(bool on) { paintWithDelegate_ = on; }
    // The dropped-down list holds maxVisibleItems rows, whatever the platform style would show.
    void showPopup() override;

Q_SIGNALS:
    void Confirmed();
    void CopyRequested();
    void PasteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The typed text matched to its item silently, so that leaving the field sends nothing.
    void MatchTypedText();
    bool navigating_ = false;
    bool paintWithDelegate_ = false;
};

} // namespace styles
