#include "app/main_form.h"

#include "common/global_var.h"

namespace app {

MainForm::MainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(common::MainCaption());
    resize(1280, 800);
}

MainForm::~MainForm() = default;

} // namespace app
