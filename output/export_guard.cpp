#include "output/export_guard.h"

#include "common/messages.h"
#include "engine/datasource.h"
#include "engine/workspace.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/project_files.h"

#include <QDir>
#include <QFileInfo>

namespace output {

namespace {

// A file of that name, with the extension in any letter case, in the file's folder.
bool SiblingExists(const QFileInfo& file, const QString& suffix)
{
    const QString wanted = file.completeBaseName() + QLatin1Char('.') + suffix;
    const QDir folder = file.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsProjectFileOnDisk(const QString& path)
{
    const QFileInfo file(path);
    const QString ext = file.suffix().toLower();
    if (ext == QLatin1String("sdb"))
        return file.exists();
    if (ext == QLatin1String("sdd"))
        return file.exists() || SiblingExists(file, QStringLiteral("sdb"));
    if (ext == QLatin1String("dat"))
        return SiblingExists(file, QStringLiteral("sdb"));
    return false;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(text) + QLatin1Char('"');
}

// The first of files that belongs to a project, empty when none does: a file among openFiles,
// an existing .sdb or .sdd, or a .sdd or .dat beside an .sdb of the same name (the
// extensions in any letter case).
QString ProjectFileAmong(const QStringList& files, const QStringList& openFiles)
{
    for (const QString& f : files) {
        for (const QString& open : openFiles)
            if (project::IsSameFile(f, open))
                return f;
        if (IsProjectFileOnDisk(f))
            return f;
    }
    return {};
}

// The files of the open project, its working copy, the history project and every datasource
// of the workspace.
QStringList OpenProjectFiles(project::Editor& editor)
{
    const project::MainState& state = editor.State();
    QStringList files;
    const auto addProject = [&](const QString& sdb) {
        if (!sdb.isEmpty())
            files << sdb << project::SddPathFor(sdb) << project::DatPathFor(sdb);
    };
    addProject(state.ProjectFileName);
    addProject(state.WorkFilePath);
    addProject(state.HistoryFileName);
    if (!state.DatFilePath.isEmpty())
        files << state.DatFilePath;
    if (engine::Workspace* ws = editor.Workspace())
        for (int i = 1; i <= ws->Datasources().Count(); ++i)
            if (const engine::DataSourcePtr ds = ws->Datasources().Item(i))
                addProject(ds->FilePath());
    return files;
}

} // namespace

bool MayExportOver(project::Editor& editor, const QString& target, const QStringList& files)
{
    const QString conflict = ProjectFileAmong(files, OpenProjectFiles(editor));
    if (conflict.isEmpty())
        return true;
    common::ShowMessage(QStringLiteral("Экспорт в файл ") + Quoted(target) +
                        QStringLiteral(" невозможен: файл ") + Quoted(conflict) +
                        QStringLiteral(" принадлежит проекту.\rВыберите для экспорта другое имя "
                                       "файла или другую папку."));
    return false;
}

} // namespace output
