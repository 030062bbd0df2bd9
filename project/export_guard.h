#pragma once

// Nothing the exports write may touch a project: neither the open one (its files, its working
// copy, any datasource open in the workspace) nor any project on disk, nor the program's cache,
// where the working copies live. A project is told by what its files hold: its .sdb lists the
// datasets of its floors. A MapInfo table is five files, and its ".dat", a dBase file, has the
// very name a project keeps its floors under beside its ".sdb"; that one stays the project's
// even before its first write makes it.

#include <QString>
#include <QStringList>

namespace project {

class Editor;

// A file the user chose, or a scratch file the program makes in its working folder: that one
// may lie in the cache, but never take a project's file either.
enum class WriteKind { Chosen, Scratch };

struct ProjectFileConflict {
    enum Reason { None, Project, InCache, NotMapInfoDat };
    QString file; // the file that stands in the way; empty when none does
    Reason reason = None;
    explicit operator bool() const { return reason != None; }
};

// The first of files that belongs to a project. openFiles: the files the program holds open
// (OpenProjectFiles).
[[nodiscard]] ProjectFileConflict ProjectFileAmong(const QStringList& files,
                                                   const QStringList& openFiles,
                                                   WriteKind kind = WriteKind::Chosen);

// The files of the open project, its working copy, the history project and every datasource of
// the workspace; a project's .dat among them.
[[nodiscard]] QStringList OpenProjectFiles(Editor& editor);

// True when a command writing or replacing files for target may go on; otherwise the user is
// told which project file stands in the way and nothing has been touched. Without an editor
// only what lies on disk is known.
[[nodiscard]] bool MayExportOver(Editor* editor, const QString& target, const QStringList& files);
[[nodiscard]] inline bool MayExportOver(Editor& editor, const QString& target,
                                        const QStringList& files)
{
    return MayExportOver(&editor, target, files);
}

} // namespace project
