#pragma once

#include <QMainWindow>

namespace app {

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;
};

} // namespace app
