#include "app/main_form.h"
#include "common/global_var.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(common::kApplicationTitle));
    common::InitGlobalVar();
    app::MainForm form;
    form.showMaximized();
    return QApplication::exec();
}
