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

// True when an export to target, writing or replacing files, may go on; otherwise the user is
// told which project file stands in the way and nothing has been touched.
[[nodiscard]] bool MayExportOver(project::Editor& editor, const QString& target,
                                 const QStringList& files);

} // namespace output
