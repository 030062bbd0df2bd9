#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;

namespace common {

// The text of a refusal: "Невозможно выполнить: " followed by the reason.
[[nodiscard]] QString RefusalText(const QString& reason);

// The refusal panel: a light red bar at the lower left corner of the map area in which
// editing commands say why they cannot run. A click on it or on its close button hides it;
// the main window also hides it before every action.
class ErrorPanel : public QFrame {
    Q_OBJECT
public:
    // parent: the map area; the panel keeps to its lower left corner.
    explicit ErrorPanel(QWidget* parent);

    // Shows "Невозможно выполнить: " + reason (a new refusal replaces the text).
    void ShowRefusal(const QString& reason);
    // Shows a refusal whose text has no prefix, as it stands.
    void ShowText(const QString& text);
    // Hides the panel; clearCaption also empties its text (the action manager does).
    void HidePanel(bool clearCaption);

    [[nodiscard]] QString Caption() const;
    [[nodiscard]] QToolButton* CloseButton() const { return close_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QLabel* caption_;
    QToolButton* close_;
};

} // namespace common
