#include "common/global_var.h"

#include "common/program_paths.h"

namespace common {

TGlobalVar& GlobalVar()
{
    static TGlobalVar g{QString::fromUtf8(kProductName), QString::fromUtf8(kVersion), {}};
    return g;
}

void InitGlobalVar()
{
    TSettings& settings = GlobalVar().Settings;
    settings.ProgramDir = ProgramDir();
    settings.TemplatesDir = settings.ProgramDir + QStringLiteral("/Templ");
    // The place writes go to, so that every caller reads and writes the same file.
    settings.SettingsFile = ResolveProgramFile(QString::fromUtf8(kSettingsFileName), true);
    settings.SessionDir.clear();
}

QString MainCaption()
{
    return GlobalVar().ProductName + QStringLiteral(" v") + GlobalVar().Version;
}

QString& LastError()
{
    static QString text;
    return text;
}

} // namespace common
