#pragma once

// The adjustment window of the underlay ("Подстройка изображения"): a small tool window on
// top of the main window whose two buttons arm the move tools.

#include <QDialog>
#include <QPoint>

class QPushButton;

namespace project {
class Editor;
} // namespace project

namespace output {

class UnderlayRegisterWindow : public QDialog {
    Q_OBJECT
public:
    UnderlayRegisterWindow(project::Editor& editor, QWidget* parent);
    ~UnderlayRegisterWindow() override;

    // Whether a window is open now, and where the last one stood when it closed.
    static bool IsOpen();
    static QPoint RememberedPosition();

    QPushButton* ButtonMoveFromTo() const { return moveFromTo_; }
    QPushButton* ButtonMoveToTop() const { return moveToTop_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    project::Editor& editor_;
    QPushButton* moveFromTo_;
    QPushButton* moveToTop_;
};

} // namespace output
