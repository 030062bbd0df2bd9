#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace engine {
class Resources;
}

namespace styles {

struct StyleSet;

// The rows of the style list, in order; rows 6, 9 and 11 are blank separators.
inline constexpr int kStyleRowCount = 16;
[[nodiscard]] QString StyleRowCaption(int row);

// The tab "Стили": the editable default styles one per row, the reset button and the scale
// buttons below them. A double click on a row and the buttons are handed to the controller.
class StylePanel : public QWidget {
    Q_OBJECT
public:
    explicit StylePanel(QWidget* parent = nullptr);

    // Draws each row's sample from the styles (the "500" members on special floors).
    void ShowSamples(const StyleSet& set, bool specialFloor, const engine::Resources* resources);

    QListWidget* ListViewStyle;
    QPushButton* BDefStyle;
    // "1:100" tag 1, "1:200" 2, "1:500" 5, "1:1000" 10, "1:2000" 20.
    QPushButton* ScaleButton(int tag) const;

Q_SIGNALS:
    // The selected row, -1 when none.
    void RowDoubleClicked(int row);
    void ResetClicked();
    void ScaleClicked(int tag);

private:
    QPushButton* scaleButtons_[5] = {};
};

} // namespace styles
