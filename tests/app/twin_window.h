#pragma once

// A twin of the program's main window on a desktop, made offscreen in the test's own process
// with the program's settings: the same code lays it out at the same size with the same fonts,
// so that it tells where the window on the desktop shows what a test clicks.

#include "app/fonts.h"
#include "app/main_form.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "engine/style.h"
#include "styles/color_names.h"
#include "tests/common/scoped_env.h"

#include <QApplication>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace kvz::test {

// The map's background in these runs: a colour nothing else on the screen has, so that the map
// is found on the screen by it.
inline constexpr engine::ColorRef kMapBack = 0xE6FFE6; // $BBGGRR: a pale green
inline constexpr QRgb kMapBackRgb = qRgb(0xE6, 0xFF, 0xE6);

// The map's background written into the program's settings file.
inline bool WriteMapBack(const QString& settingsFile)
{
    return common::IniWriteString(settingsFile, QStringLiteral("INTERFACE"),
                                  QStringLiteral("BackColor"), styles::ColorToString(kMapBack));
}

// Runs f with a twin main window, created, in a program folder of its own holding a copy of
// the settings file.
template <typename F> void WithTwin(const QString& settingsFile, F f)
{
    QTemporaryDir folder;
    QFile::copy(settingsFile, folder.filePath(QStringLiteral("settings.dat")));
    ScopedEnv env("QUONKVZRU_PROGRAM_DIR", folder.path().toUtf8());
    common::InitGlobalVar();
    app::InstallFontSubstitutions();
    {
        app::MainForm twin;
        if (twin.FormCreate())
            f(twin);
    }
    common::InitGlobalVar();
}

// The twin shown at the inside size of the window on the desktop.
inline void ShowTwin(app::MainForm& twin, QSize inside)
{
    twin.setWindowState(Qt::WindowNoState);
    twin.resize(inside);
    twin.show();
    QApplication::processEvents();
}

} // namespace kvz::test
