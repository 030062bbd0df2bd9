#include "stylesync/form_main.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvane"));
    // Numbers are written and read with "." whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    stylesync::InstallFontSubstitutions();

    stylesync::FormMain form;
    if (!form.CreateEngines())
        return 1;
    form.FillListsFromMapping();
    form.show();
    return QApplication::exec();
}
