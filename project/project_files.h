#pragma once

// The files of a project on disk: the working folders in the cache, copying a project in, and
// the save that replaces the user's files without ever leaving them damaged.
//
// A project is <name>.sdb with <name>.sdd (the datasource pair, one generation id) and
// <name>.dat beside them. A save writes the new pair and .dat beside the target under hidden
// names, checks them, keeps links to the previous files, writes a small journal, and renames
// the new files over the old ones. A process killed anywhere in between leaves either the old
// project untouched or a journal from which RecoverInterruptedSave completes the new one; the
// previous files stay until all three new ones are in place.

#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/workspace.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace project {

// Why a file could not be read or written, in the user's words: a phrase without a capital or a
// full stop, naming no file ("на диске нет свободного места"). writing: the failure of a write
// (a missing right is then one to write).
[[nodiscard]] QString FailureReason(engine::ErrorKind kind, bool writing = true);
// The same for the engine's last failure, and for a failed system call (its errno value).
[[nodiscard]] QString EngineFailureReason(bool writing = true);
[[nodiscard]] QString SystemFailureReason(int error, bool writing = true);

// "yy-MM-dd hh-mm-ss", the name of a working folder and of the backup folders in it.
[[nodiscard]] QString TimeFolderName(const QDateTime& time);
// Creates parent/<time name><suffix>, or, when that exists already, the same with "-2", "-3" …
// appended. The folder made; empty when it cannot be made (errno then says why).
[[nodiscard]] QString MakeTimeFolder(const QString& parent, const QString& suffix,
                                     const QDateTime& time = QDateTime::currentDateTime());

// The files beside a project's .sdb.
// Reports of a project without a folder of its own are stored in the working folder's "ТД",
// which goes when the working folder is deleted: they are moved first into the "ТД" beside the
// project file when there is one, else into the user's documents. Returns the folder they went
// to, empty when there was nothing to keep (or it could not be kept).
[[nodiscard]] QString KeepWorkingReports(const QString& sessionDir, const QString& projectFile,
                                         const QString& documentsDir);

[[nodiscard]] QString SddPathFor(const QString& sdb);
[[nodiscard]] QString DatPathFor(const QString& sdb);

// The path with every link and "." or ".." resolved; for a file that does not exist yet, its
// folder resolved and the name appended. Two spellings of one file give the same text.
[[nodiscard]] QString CanonicalPath(const QString& path);
[[nodiscard]] bool IsSameFile(const QString& a, const QString& b);
// The path lies inside folder (or is folder itself).
[[nodiscard]] bool IsInsideFolder(const QString& path, const QString& folder);

// Copies <file>.sdb and the .sdd and .dat of the same base name into folder (a missing .sdd or
// .dat is skipped; nothing is overwritten). The copied .sdb; empty with LastError on failure
// (naming the user's file, not the copy), and then nothing of it is left in the folder.
[[nodiscard]] QString CopyProjectIn(const QString& sdb, const QString& folder);

// Why target cannot take a save, empty when it can: a name that is not .sdb, a folder that does
// not exist or is no folder, a name or path too long for the file system, or a place inside the
// program's cache (the working copy among them).
[[nodiscard]] QString CheckSaveTarget(const QString& target, const QString& cacheDir);

// Writes the project datasource kvz and its working .dat to target. backupDir, when not empty,
// first receives a copy of the files the save replaces. False with LastError on failure; the
// files at target are then as they were before (or, after a failure the program could not undo,
// left for RecoverInterruptedSave with a journal, which LastError says).
[[nodiscard]] bool SaveProjectFiles(engine::Workspace& workspace, engine::DataSource& kvz,
                                    const QString& workingDat, const QString& target,
                                    const QString& backupDir);

enum class Recovery {
    None,       // no interrupted save was found
    Completed,  // an interrupted save was finished: the project is the saved version
    RolledBack, // the new files were unusable: the project is the version before the save
    Failed,     // the files could not be put right; see the message
};
// Looks for the traces of a save of target that did not finish and puts the files right;
// leftovers of a save that never reached its journal are removed (the old files are whole).
// message tells the user what was done or what is wrong.
Recovery RecoverInterruptedSave(const QString& target, QString* message = nullptr);

// The hidden files a save of target uses: the new files, the previous ones and the journal.
[[nodiscard]] QString SaveNewPath(const QString& target, const QString& extension);
[[nodiscard]] QString SaveOldPath(const QString& target, const QString& extension);
[[nodiscard]] QString SaveJournalPath(const QString& target);

namespace detail {
// Called at every step of a save and of the file copies inside it (tests kill the process
// there). Empty by default.
void SetSaveProbe(std::function<void()> probe);
} // namespace detail

} // namespace project
