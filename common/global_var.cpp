#include "common/global_var.h"

#include "common/program_paths.h"

#include <QDir>
#include <QFileInfo>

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
    settings.TemplatesDir = ResolveProgramFolder(QString::fromLatin1(kTemplatesFolderName), false);
    // The place writes go to, so that every caller reads and writes the same file.
    settings.SettingsFile = ResolveProgramFile(QString::fromUtf8(kSettingsFileName), true);
    settings.SessionDir.clear();
}

QString TemplatesFolder()
{
    const QString& dir = GlobalVar().Settings.TemplatesDir;
    return dir.isEmpty() ? ResolveProgramFolder(QString::fromLatin1(kTemplatesFolderName), false)
                         : dir;
}

QString TemplatesFolderToChange()
{
    const QString read = TemplatesFolder();
    const QString target = ProgramFolderToChange(read, true);
    // With nothing shipped the user's folder starts empty; a copy that failed is not
    // replaced by an empty folder, which would hide the shipped templates.
    if (!QFileInfo(target).isDir() && !QFileInfo(read).isDir())
        QDir().mkpath(target);
    if (QFileInfo(target).isDir())
        GlobalVar().Settings.TemplatesDir = target;
    return target;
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
