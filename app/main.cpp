#include "app/fonts.h"
#include "app/main_form.h"
#include "app/single_instance.h"
#include "common/global_var.h"
#include "common/start_window.h"
#include "office/uno_office.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <memory>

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
    // Logout and shutdown end the program by a signal: its private office must go with it.
    office::EndOfficesOnSignals();
    QApplication::setApplicationName(QStringLiteral("quonkvzru"));
    QApplication::setDesktopFileName(QStringLiteral("quonkvzru"));
    // Numbers are written and read with "." whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    // The toolkit's own dialogs (file chooser, colour chooser, standard buttons) speak Russian.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    app::InstallFontSubstitutions();
    common::InitGlobalVar();

    // The splash stands until the forms are made.
    auto splash = std::make_unique<common::TFormSplash>();
    splash->show();
    const std::unique_ptr<app::MainForm> created =
        app::CreateMainForm([&splash](const QString& text) { splash->ShowSplashStatus(text); });
    splash.reset();
    if (!created)
        return 1;
    app::MainForm& form = *created;

    if (guarded) {
        QObject::connect(&instance, &app::SingleInstance::MacroReceived, &form,
                         &app::MainForm::SystemExecuteMacro);
        instance.Listen();
    }
    QObject::connect(&form, &app::MainForm::EndProgramRequested, &application,
                     [] { QCoreApplication::exit(0); });
    form.show();
    form.StartTimers(QApplication::arguments().mid(1));
    return QApplication::exec();
}
