#pragma once

// Exports never touch a project: neither the open one (its files, its working copy, any
// datasource open in the workspace) nor any project on disk. A MapInfo table is five files,
// and its ".dat" is the very name a project keeps its floors under beside its ".sdb".

#include <QString>
#include <QStringList>

namespace project {
class Editor;
} // namespace project

namespace output {

// The first of files that belongs to a project, empty when none does: a file among openFiles,
// an existing .sdb or .sdd, or a .sdd or .dat beside an .sdb of the same name (the
// extensions in any letter case).
[[nodiscard]] QString ProjectFileAmong(const QStringList& files, const QStringList& openFiles);

// The files of the open project, its working copy, the history project and every datasource
// of the workspace.
[[nodiscard]] QStringList OpenProjectFiles(project::Editor& editor);

// True when an export to target, writing or replacing files, may go on; otherwise the user is
// told which project file stands in the way and nothing has been touched.
[[nodiscard]] bool MayExportOver(project::Editor& editor, const QString& target,
                                 const QStringList& files);

} // namespace output
