#include "app/fonts.h"
#include "app/main_form.h"
#include "app/single_instance.h"
#include "common/form_dialog.h"
#include "common/form_font.h"
#include "common/form_wait.h"
#include "common/global_var.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv)
{
    // One running copy per executable and user, decided before anything else: a second copy
    // ends at once.
    QString folderError;
    const QString folder = app::InstanceFolder(&folderError);
    app::SingleInstance instance(
        folder, app::InstanceKey(app::CanonicalExecutable(), app::CurrentUserName()));
    const bool guarded = !folder.isEmpty();
    if (guarded && !instance.Acquire())
        return 0;
    if (!guarded)
        std::fprintf(stderr, "quonkvzru: running without the single-instance guard (%s)\n",
                     qPrintable(folderError));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quonkvzru"));
    QApplication::setDesktopFileName(QStringLiteral("quonkvzru"));
    // Numbers are written and read with "." whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    app::InstallFontSubstitutions();
    common::InitGlobalVar();
    if (common::BigFontEnabled())
        app::ApplyBigMenuFont();

    app::MainForm form;
    if (!form.FormCreate())
        return 1;
    common::CreateFormDialog(&form);
    // Not a child of the main window, which it disables while it stands in front of it.
    common::CreateFormWait(nullptr);

    if (guarded) {
        QObject::connect(&instance, &app::SingleInstance::MacroReceived, &form,
                         &app::MainForm::SystemExecuteMacro);
        instance.Listen();
    }
    form.show();
    form.StartTimers(QApplication::arguments().mid(1));
    return QApplication::exec();
}
