#pragma once

#include "engine/geometry.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QToolButton;

namespace engine {
class Resources;
}

namespace styles {

class ColorPicker;
class PropComboBox;

// One group of the panel: a caption strip that folds the group to its caption or opens it.
class PropGroup : public QWidget {
    Q_OBJECT
public:
    PropGroup(const QString& name, const QString& caption, int expandedHeight,
              QWidget* parent = nullptr);
    [[nodiscard]] QWidget* Body() const { return body_; }
    [[nodiscard]] QLabel* Header() const { return header_; }
    [[nodiscard]] bool Expanded() const;
    void SetExpanded(bool expanded);
    // The design height of the open group; a folded one shows its caption only.
    [[nodiscard]] int ExpandedHeight() const { return expandedHeight_; }
    static constexpr int CollapsedHeight = 14;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* header_;
    QWidget* body_;
    QString caption_;
    int expandedHeight_;
};

// The tab "Стиль объекта": the style of the selected objects in four groups ("Шрифт",
// "Символ", "Граница", "Заливка"), each control sending one property of all of them. The
// panel checks what is typed (a balloon says what is wrong) and sends PropertyChanged with
// the control's key and the value text.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPanel(QWidget* parent = nullptr);

    // The lists taken from the fonts and the libraries, filled once at start.
    void FillLists(const QStringList& fonts, const engine::Resources* resources);
    // PanelPropBody shown, or the text "Информация отсутствует или неприменимо" instead.
    void ShowBody(bool visible);
    [[nodiscard]] bool BodyVisible() const;
    // Fills the groups from the first point, line, region and text among the geometries
    // (groups opened one level); the groups without one are folded.
    void ShowGeometries(const std::vector<const engine::Geometry*>& geometries, double viewScale);

    // The controls, by the names the commands and tests use.
    PropGroup* GroupBoxPropFont;
    PropGroup* GroupBoxPropSymbol;
    PropGroup* GroupBoxPropLine;
    PropGroup* GroupBoxPropBrush;
    PropComboBox* PropFontName;
    PropComboBox* PropFontSize;
    PropComboBox* PropFontRotate;
    ColorPicker* PropFontColor;
    ColorPicker* PropFontBgColor;
    QToolButton* PropFontBold;
    QToolButton* PropFontItalic;
    QToolButton* PropFontUnderline;
    QToolButton* PropFontStroke;
    QToolButton* PropFontShadow;
    QToolButton* PropFontTransparent;
    QToolButton* PropFontFix;
    PropComboBox* PropSymbolStyle;
    PropComboBox* PropSymbolSize;
    PropComboBox* PropSymbolRotate;
    ColorPicker* PropSymbolColor;
    PropComboBox* PropLineStyle;
    PropComboBox* PropLineSize;
    ColorPicker* PropLineColor;
    PropComboBox* PropBrushStyle;
    ColorPicker* PropBrushColor;
    ColorPicker* PropBrushBgColor;
    QToolButton* PropBrushTransparent;
    QMenu* PopupMenuPropCombo;

    // The change routine of a choice list: the checks, then PropertyChanged.
    void ComboChange(PropComboBox* combo);
    // Copy and paste of a style list's code (Ctrl+C, Ctrl+V and the list's menu).
    void CopyCode(PropComboBox* combo);
    void PasteCode(PropComboBox* combo);

Q_SIGNALS:
    void PropertyChanged(const QString& key, const QString& text);

private:
    PropComboBox* Combo(const QString& name, const QString& key, bool editable,
                        const QStringList& items);
    QToolButton* Toggle(const QString& name, const QString& text, const QString& tip,
                        const QString& key);
    ColorPicker* Picker(const QString& name, const QString& tip, const QString& key);
    void Fail(QWidget* control, const QString& message);
    void SelectText(PropComboBox* combo, const QString& text);

    QWidget* body_;
    QLabel* empty_;
    PropComboBox* menuTarget_ = nullptr;
};

} // namespace styles
