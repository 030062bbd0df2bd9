/*
 * Writes, reopens and repairs a project kept as up to three sibling files (sdd, sdb, dat), so that
 * an interrupted save can later be finished or undone. A save builds hidden "~new" files beside
 * the target, checks them, links the previous ones as "~old", writes a "~save" journal holding the
 * generation id, then renames the new files into place. Recovery reads the same names and ids and
 * moves forward or back, so the naming helpers and the order of steps are a contract between both
 * halves. The rest words failures, makes time-stamped folders, moves reports, compares paths and
 * copies a project into a working folder. User-facing errors mostly go through
 * common::LastError().
 */
#include "project/project_files.h"

#include "common/global_var.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "project/project_datasets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace project {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The callback lives in a function-local static, so one probe serves the whole process and is
// built on first use. An empty function turns it off.
std::function<void()>& Probe()
{
    static std::function<void()> probe;
    return probe;
}

// Called between the disk operations of a save, so the probe sees the files in each intermediate
// state. Code added between two such operations should keep these calls around it.
void Step()
{
    if (Probe())
        Probe()();
}

// Makes the names in a folder durable (a rename or a new file survives a power cut).
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // Best effort: a folder that cannot be opened is skipped and nobody is told, so no caller can
    // rely on a result from here.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies a file and puts it on disk; an existing destination is replaced only when overwrite.
// error: why not, in the user's words.
bool CopyFileDurable(const QString& from, const QString& to, bool overwrite, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = SystemFailureReason(errno, false);
        return false;
    }
    if (QFileInfo::exists(to)) {
        if (!overwrite) {
            *error = U("файл уже существует");
            return false;
        }
        // Removing the old name, not truncating the file, matters when that file has a second hard
        // link: writing into it would change the content seen under the other name too. NewOnly
        // below also requires the name to be free.
        QFile::remove(to);
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = SystemFailureReason(errno);
        return false;
    }
    // Error exits after the destination was created go through here, so a half-written copy does
    // not stay behind. The reason is built from errno before this body runs, hence before close
    // and remove can change it.
    const auto failed = [&](const QString& reason) {
        *error = reason;
        out.close();
        QFile::remove(to);
        return false;
    };
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    for (;;) {
        Step();
        // Reads at most 1 MiB at a time, which keeps memory use flat for large projects.
        buffer = in.read(kChunk);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size())
            return failed(SystemFailureReason(errno));
    }
    // An empty read ends the loop both at the end of the file and on a read error, so the two are
    // told apart here. Without this check a truncated copy would count as complete.
    if (in.error() != QFileDevice::NoError)
        return failed(SystemFailureReason(errno, false));
    // flush hands Qt's buffer to the system and fsync puts it on disk; in the other order the last
    // bytes could miss the fsync. The new name itself becomes durable only once the folder is
    // synced by the caller.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return failed(SystemFailureReason(errno));
    out.close();
    Step();
    return true;
}

// Uses std::rename because it replaces an existing destination in one step, while QFile::rename
// refuses to overwrite. The change of name is lasting only after SyncFolder on the folder.
bool RenameOver(const QString& from, const QString& to)
{
    Step();
    const bool ok =
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    Step();
    return ok;
}

void RemoveIfPresent(const QString& path)
{
    // exists() follows symbolic links and is false for a dangling one, so the link test is needed
    // to remove those as well.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
}

// The previous file kept under another name: a second link to it, or a copy where links are
// not possible.
bool KeepPrevious(const QString& from, const QString& to, QString* error)
{
    // link() fails when the new name is taken, so a leftover goes first. With a link, both names
    // share one file until a rename replaces the target name; the kept name then still leads to
    // the old content.
    RemoveIfPresent(to);
    Step();
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return CopyFileDurable(from, to, true, error);
}

// The order counts: the loops that move files into place or back follow it, so sdd goes before sdb
// and dat comes last.
const char* const kExtensions[] = {"sdd", "sdb", "dat"};

// Puts a dot before the base name and the tail after it, in the target's own folder:
// "a/plan.v2.sdb" with "~new.sdb" gives "a/.plan.v2~new.sdb". Staying in one folder lets link and
// rename work without crossing file systems.
QString HiddenPath(const QString& target, const QString& tail)
{
    const QFileInfo fi(target);
    return fi.dir().filePath(QLatin1Char('.') + fi.completeBaseName() + tail);
}

// Replaces only the last suffix, so "plan.v2.sdb" with "dat" becomes "plan.v2.dat".
QString TargetPath(const QString& target, const QString& extension)
{
    const QFileInfo fi(target);
    return fi.dir().filePath(fi.completeBaseName() + QLatin1Char('.') + extension);
}

// Clears the hidden files of a save, by group, and never the "~save" journal. While a journal
// exists, the files it relies on must stay, so callers settle the journal before they call this.
void RemoveSaveFiles(const QString& target, bool newFiles, bool oldFiles)
{
    for (const char* e : kExtensions) {
        const QString ext = QLatin1String(e);
        if (newFiles) {
            RemoveIfPresent(SaveNewPath(target, ext));
            RemoveIfPresent(SaveNewPath(target, ext) + QStringLiteral("-journal"));
        }
        if (oldFiles)
            RemoveIfPresent(SaveOldPath(target, ext));
    }
    if (newFiles) {
        // The super-journal of a commit of the new pair that was cut short.
        const QFileInfo fi(SaveNewPath(target, QStringLiteral("sdb")));
        // The names start with a dot, so without QDir::Hidden the listing would not return them.
        for (const QString& name : fi.dir().entryList({fi.fileName() + QStringLiteral("-mj*")},
                                                      QDir::Files | QDir::Hidden))
            QFile::remove(fi.dir().filePath(name));
    }
}

// True when both files give a generation id and the ids are equal, and also equal to the given
// generation if there is one. An id that cannot be read counts as a mismatch.
bool PairMatches(const QString& sdb, const QString& sdd, const QString* generation = nullptr)
{
    const std::optional<QString> a = engine::FileGenerationId(sdb);
    const std::optional<QString> b = engine::FileGenerationId(sdd);
    if (!a || !b || *a != *b)
        return false;
    return !generation || *a == *generation;
}

// Has three outcomes: nullopt when the journal cannot be opened, an empty string when it has no
// generation line, otherwise the id. The 11 skipped bytes are the length of "generation=".
std::optional<QString> ReadJournal(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("generation="))
            return QString::fromUtf8(line.mid(11)).trimmed();
    return QString();
}

// The datasets of two datasources agree in names, order, fields and record counts.
QString CompareDatasources(engine::DataSource& a, engine::DataSource& b)
{
    // Returns the first difference as text for the user, and an empty string when none is found.
    // Items are numbered from 1, and the counts are compared first so that one index serves both
    // lists.
    const engine::DatasetList la = a.Datasets();
    const engine::DatasetList lb = b.Datasets();
    if (la.Count() != lb.Count())
        return U("число наборов данных %1 вместо %2").arg(lb.Count()).arg(la.Count());
    for (int i = 1; i <= la.Count(); ++i) {
        const engine::DatasetPtr da = la.Item(i);
        const engine::DatasetPtr db = lb.Item(i);
        if (!da || !db || da->Name() != db->Name())
            return U("набор данных %1 отсутствует").arg(da ? da->Name() : QString::number(i));
        if (da->GetFieldInfos().Count() != db->GetFieldInfos().Count())
            return U("поля набора данных %1 не совпадают").arg(da->Name());
        const int ca = da->RecordCount();
        const int cb = db->RecordCount();
        // A negative count in the first datasource is a failure even if the second gives the same
        // number, since two equal errors prove nothing about the records.
        if (ca < 0 || ca != cb)
            return U("в наборе данных %1 %2 записей вместо %3").arg(da->Name()).arg(cb).arg(ca);
    }
    return {};
}

} // namespace

namespace detail {
void SetSaveProbe(std::function<void()> probe)
{
    Probe() = std::move(probe);
}
} // namespace detail

// The writing flag changes the text for NoAccess only. The switch has no default label, so a
// compiler can warn when a new error kind is not handled; None and Other share the general text at
// the end.
QString FailureReason(engine::ErrorKind kind, bool writing)
{
    using engine::ErrorKind;
    switch (kind) {
    case ErrorKind::FileMissing:
        return U("файл или папка не найдены");
    case ErrorKind::NotDatasource:
        return U("файл не является файлом проекта");
    case ErrorKind::Damaged:
        return U("файл поврежден или обрезан");
    case ErrorKind::NewerFormat:
        return U("файл записан более новой версией программы");
    case ErrorKind::Mismatched:
        return U("файл геометрии относится к другому сохранению проекта");
    case ErrorKind::InUse:
        return U("файл занят другой программой");
    case ErrorKind::DiskFull:
        return U("на диске нет свободного места");
    case ErrorKind::NoAccess:
        return writing ? U("нет прав на запись или диск доступен только для чтения")
                       : U("нет прав на чтение файла");
    case ErrorKind::Io:
        return U("ошибка чтения или записи диска");
    case ErrorKind::None:
    case ErrorKind::Other:
        break;
    }
    return U("непредвиденная ошибка");
}

QString EngineFailureReason(bool writing)
{
    return FailureReason(engine::EngineError().Kind(), writing);
}

QString SystemFailureReason(int error, bool writing)
{
    return FailureReason(engine::SystemErrorKind(error), writing);
}

// For 5 March 2024, 14:07:09 the name is "24-03-05 14-07-09". It has no colons, and within one
// century the names sort by time.
QString TimeFolderName(const QDateTime& time)
{
    return time.toString(QStringLiteral("yy-MM-dd hh-mm-ss"));
}

// Tries the plain name first, then "-2", "-3" and so on up to "-999". The result is the path of a
// folder created by this call, never of one that was there before; it is empty on failure.
QString MakeTimeFolder(const QString& parent, const QString& suffix, const QDateTime& time)
{
    if (!QDir().mkpath(parent))
        return {};
    const QString base = TimeFolderName(time) + suffix;
    QDir dir(parent);
    for (int i = 1; i < 1000; ++i) {
        const QString name = i == 1 ? base : base + QStringLiteral("-%1").arg(i);
        if (dir.exists(name))
            continue;
        if (dir.mkdir(name))
            return dir.filePath(name);
        // mkdir can also fail because the name appeared after the check above; then the next
        // number is tried. Any other failure ends the search, with errno put back because the
        // exists() call may have changed it.
        const int error = errno;
        if (!dir.exists(name)) {
            errno = error;
            return {};
        }
    }
    return {};
}

// Moves the files of the session's report folder into a folder of the same name beside the
// project, or in documentsDir when the project has no usable folder. Subfolders are not taken. A
// file that cannot be moved is passed over, and the returned path is empty when none was moved.
QString KeepWorkingReports(const QString& sessionDir, const QString& projectFile,
                           const QString& documentsDir)
{
    const QString reportsName = QString::fromUtf8("ТД");
    const QDir reports(QDir(sessionDir).filePath(reportsName));
    if (sessionDir.isEmpty() || !reports.exists())
        return {};
    const QStringList files = reports.entryList(QDir::Files | QDir::NoDotAndDotDot);
    if (files.isEmpty())
        return {};
    QString base = projectFile.isEmpty() ? QString() : QFileInfo(projectFile).absolutePath();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = documentsDir;
    if (base.isEmpty())
        return {};
    const QString target = QDir(base).filePath(reportsName);
    if (!QDir().mkpath(target))
        return {};
    bool moved = false;
    for (const QString& name : files) {
        // A report of the same name there is the user's: the kept one gets a number.
        QString to = QDir(target).filePath(name);
        const QFileInfo info(name);
        // Numbering starts at 2 and keeps the suffix last: "a.b.txt" becomes "a.b (2).txt", then
        // "a.b (3).txt". A name without a suffix gets no trailing dot.
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = QDir(target).filePath(
                QStringLiteral("%1 (%2)").arg(info.completeBaseName()).arg(n) +
                (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
        const QString from = reports.filePath(name);
        if (QFile::rename(from, to) || (QFile::copy(from, to) && QFile::remove(from)))
            moved = true;
    }
    return moved ? target : QString();
}

QString SddPathFor(const QString& sdb)
{
    return TargetPath(sdb, QStringLiteral("sdd"));
}

QString DatPathFor(const QString& sdb)
{
    return TargetPath(sdb, QStringLiteral("dat"));
}

QString CanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist yet, such as a new save target.
    // So the folder is resolved and the name appended: with /link pointing to /data,
    // "/link/new.sdb" gives "/data/new.sdb". If the folder is missing too, only the text of the
    // path is tidied.
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(fi.absoluteFilePath());
    return QDir(folder).filePath(fi.fileName());
}

bool IsSameFile(const QString& a, const QString& b)
{
    // Without this test two empty paths would compare equal and count as the same file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return CanonicalPath(a) == CanonicalPath(b);
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString p = CanonicalPath(path);
    const QString f = CanonicalPath(folder);
    // The added slash keeps "/cache2/x" from counting as inside "/cache". The folder itself does
    // count as inside.
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

// Copies the sdb, which must exist, and the sdd and dat where present. Files already in the
// working folder are not overwritten: one of the same name makes the call fail. Returns the path
// of the copied sdb, or an empty string with LastError set.
QString CopyProjectIn(const QString& sdb, const QString& folder)
{
    common::LastError().clear();
    const QString name = QFileInfo(sdb).fileName();
    const QString work = QDir(folder).filePath(name);
    std::vector<QString> made;
    const auto copy = [&](const QString& from, const QString& to, bool required) {
        if (!QFileInfo::exists(from))
            return !required;
        QString error;
        if (!CopyFileDurable(from, to, false, &error)) {
            common::LastError() =
                U("Не удалось скопировать файл \"%1\" в рабочую папку программы: %2.")
                    .arg(from, error);
            return false;
        }
        // Recorded only after a full copy, so the cleanup below removes what this call made and
        // leaves alone a file that was there before and caused the failure.
        made.push_back(to);
        return true;
    };
    if (!copy(sdb, work, true) || !copy(SddPathFor(sdb), SddPathFor(work), false) ||
        !copy(DatPathFor(sdb), DatPathFor(work), false)) {
        // A failed copy has already set its own message, so an empty one here means that the
        // required sdb was not found.
        if (common::LastError().isEmpty())
            common::LastError() = U("Файл \"%1\" не существует!").arg(sdb);
        for (const QString& f : made)
            QFile::remove(f);
        return {};
    }
    return work;
}

// Returns an empty string when the target is acceptable, otherwise the message for the user. It
// only looks at paths and creates nothing, so it does not prove that the folder can be written to.
QString CheckSaveTarget(const QString& target, const QString& cacheDir)
{
    const QFileInfo fi(target);
    if (target.isEmpty() || fi.suffix().compare(QLatin1String("sdb"), Qt::CaseInsensitive) != 0)
        return U("Файл проекта должен иметь расширение .sdb: ") + target;
    // The longest name the save makes beside the target, and the whole path.
    bool tooLong = QFile::encodeName(fi.absoluteFilePath()).size() > 4000;
    // Lengths are counted in encoded bytes, not characters: in UTF-8 a name of 130 Cyrillic
    // letters takes 260 bytes and is over the limit of 255.
    for (const QString& part : QFileInfo(SaveNewPath(target, QStringLiteral("sdb")))
                                   .absoluteFilePath()
                                   .split(QLatin1Char('/')))
        tooLong = tooLong || QFile::encodeName(part).size() > 255;
    if (tooLong)
        return U("Слишком длинное имя или путь файла проекта: ") + target;
    const QFileInfo folder(fi.absolutePath());
    if (!folder.exists() || !folder.isDir())
        return U("Папка для сохранения проекта не существует: ") + fi.absolutePath();
    if (!cacheDir.isEmpty() && IsInsideFolder(target, cacheDir))
        return U("Нельзя сохранить проект в папку кэша программы: ") + target;
    if (fi.exists() && !fi.isFile())
        return U("Невозможно перезаписать файл: ") + target;
    return {};
}

QString SaveNewPath(const QString& target, const QString& extension)
{
    return HiddenPath(target, QStringLiteral("~new.") + extension);
}

QString SaveOldPath(const QString& target, const QString& extension)
{
    return HiddenPath(target, QStringLiteral("~old.") + extension);
}

QString SaveJournalPath(const QString& target)
{
    return HiddenPath(target, QStringLiteral("~save"));
}

// The journal decides the path. Without one, leftovers are cleared, or the kept pair is put back
// if the project's own pair does not match. With one, the save is finished if the new files carry
// the journal's generation, otherwise rolled back from a matching kept pair. Failed leaves the
// journal in place if there was one, so a later call can try again.
Recovery RecoverInterruptedSave(const QString& target, QString* message)
{
    const QString journal = SaveJournalPath(target);
    const QString sdb = TargetPath(target, QStringLiteral("sdb"));
    const QString sdd = TargetPath(target, QStringLiteral("sdd"));
    const auto say = [&](const QString& text) {
        if (message)
            *message = text;
    };
    say(QString());

    if (!QFileInfo::exists(journal)) {
        // A save that ended before its journal: the project files were never touched. What it
        // left beside them goes, unless the project itself is unusable and the kept previous
        // files are whole.
        const bool anyLeft = [&] {
            for (const char* e : kExtensions)
                if (QFileInfo::exists(SaveNewPath(target, QLatin1String(e))) ||
                    QFileInfo::exists(SaveOldPath(target, QLatin1String(e))))
                    return true;
            return false;
        }();
        if (!anyLeft)
            return Recovery::None;
        // For example, if the project's sdb and sdd carry ids A and B while both kept files carry
        // A, the kept files are put back. If the project's own pair matches, the leftovers are
        // simply deleted.
        if (QFileInfo::exists(sdb) && !PairMatches(sdb, sdd) &&
            PairMatches(SaveOldPath(target, QStringLiteral("sdb")),
                        SaveOldPath(target, QStringLiteral("sdd")))) {
            for (const char* e : kExtensions) {
                const QString old = SaveOldPath(target, QLatin1String(e));
                if (QFileInfo::exists(old) &&
                    !RenameOver(old, TargetPath(target, QLatin1String(e)))) {
                    say(U("Не удалось восстановить файл проекта %1 из %2").arg(target, old));
                    return Recovery::Failed;
                }
            }
            RemoveSaveFiles(target, true, true);
            SyncFolder(QFileInfo(target).absolutePath());
            say(U("Файлы проекта %1 не совпадали друг с другом; восстановлена предыдущая версия.")
                    .arg(target));
            return Recovery::RolledBack;
        }
        RemoveSaveFiles(target, true, true);
        return Recovery::None;
    }

    const std::optional<QString> generation = ReadJournal(journal);
    const QString folder = QFileInfo(target).absolutePath();
    // Finish the save: every new file still waiting goes into its place.
    if (generation && !generation->isEmpty()) {
        bool ok = true;
        for (const char* e : kExtensions) {
            const QString ext = QLatin1String(e);
            const QString from = SaveNewPath(target, ext);
            // A missing new file was already moved before the interruption. If the save stopped
            // after the sdd, this loop skips sdd and moves sdb and dat, and the pair test below
            // then finds both ids equal to the journal's.
            if (!QFileInfo::exists(from))
                continue;
            if (ext != QLatin1String("dat")) {
                // A new file from some other save must not replace the project's file, so its id
                // has to equal the journal's. The dat is moved without such a test.
                const std::optional<QString> g = engine::FileGenerationId(from);
                if (!g || *g != *generation)
                    continue;
            }
            // The rename stands before "&& ok" so that it is still tried after an earlier one
            // failed.
            ok = RenameOver(from, TargetPath(target, ext)) && ok;
        }
        SyncFolder(folder);
        if (ok && PairMatches(sdb, sdd, &*generation)) {
            // The moved names are synced before the journal goes, and its removal is synced before
            // the kept files are deleted. At each point a power cut leaves either a complete
            // project or the means to repair it.
            QFile::remove(journal);
            SyncFolder(folder);
            RemoveSaveFiles(target, true, true);
            say(U("Сохранение проекта %1 было прервано; оно завершено, проект открыт в "
                  "сохраненном виде.")
                    .arg(target));
            return Recovery::Completed;
        }
    }
    // The new files are not usable: the previous ones go back.
    const QString oldSdb = SaveOldPath(target, QStringLiteral("sdb"));
    const QString oldSdd = SaveOldPath(target, QStringLiteral("sdd"));
    if (PairMatches(oldSdb, oldSdd)) {
        for (const char* e : kExtensions) {
            const QString old = SaveOldPath(target, QLatin1String(e));
            if (QFileInfo::exists(old) && !RenameOver(old, TargetPath(target, QLatin1String(e)))) {
                say(U("Не удалось восстановить файл проекта %1 из %2").arg(target, old));
                return Recovery::Failed;
            }
        }
        SyncFolder(folder);
        QFile::remove(journal);
        // Still needed after the renames: when a kept file and the project file are hard links to
        // one file, rename() reports success and leaves both names, so the "~old" one is removed
        // here.
        RemoveSaveFiles(target, true, true);
        SyncFolder(folder);
        say(U("Сохранение проекта %1 было прервано; восстановлена версия до сохранения.")
                .arg(target));
        return Recovery::RolledBack;
    }
    say(U("Файлы проекта %1 повреждены прерванным сохранением, и восстановить их не удалось. "
          "Файлы сохранения оставлены рядом с проектом: %2")
            .arg(target, journal));
    return Recovery::Failed;
}

// Up to step 7 the project's own files keep their names and content, so an earlier failure costs
// only the hidden files. On false, LastError holds the message. An empty backupDir skips the
// backup; otherwise the folder must exist, because the copy does not create it.
bool SaveProjectFiles(engine::Workspace& workspace, engine::DataSource& kvz,
                      const QString& workingDat, const QString& target, const QString& backupDir)
{
    common::LastError().clear();
    const QString folder = QFileInfo(target).absolutePath();
    const QString sdb = TargetPath(target, QStringLiteral("sdb"));
    const QString newSdb = SaveNewPath(target, QStringLiteral("sdb"));
    const QString newDat = SaveNewPath(target, QStringLiteral("dat"));
    const QString journal = SaveJournalPath(target);
    // Deletes the new and the kept files, so it may be used only while no journal exists: before
    // step 6 has succeeded, or after the journal was removed again. The text is built before the
    // body runs, so the engine's reason is read before the datasources are closed.
    const auto fail = [&](const QString& text) {
        common::LastError() = text;
        workspace.Datasources().Close(QLatin1String(kSaveAlias));
        workspace.Datasources().Close(QStringLiteral("kvzcheck"));
        RemoveSaveFiles(target, true, true);
        return false;
    };

    // What an earlier save left open in this workspace.
    for (const QString& alias : {QString::fromLatin1(kSaveAlias), QStringLiteral("kvzcheck")})
        if (workspace.Datasources().Item(alias))
            workspace.Datasources().Close(alias);

    // A save that was interrupted before is finished first, so that the old files are whole.
    if (QFileInfo::exists(journal)) {
        QString message;
        if (RecoverInterruptedSave(target, &message) == Recovery::Failed) {
            // Returns without fail(), because that would delete the files the remaining journal
            // needs for another attempt.
            common::LastError() = message;
            return false;
        }
    }
    RemoveSaveFiles(target, true, true);
    Step();

    // 1. The new datasource beside the target: the working files copied page by page, or,
    // while a write of them is open, every dataset copied one by one.
    if (!kvz.WriteCopy(newSdb, [] { Step(); })) {
        // Clears whatever the page copy left, since the datasource created next uses the same
        // path.
        RemoveSaveFiles(target, true, false);
        engine::DataSourcePtr save =
            workspace.CreateDataSource(newSdb, QLatin1String(kSaveAlias), kProjectSourceType);
        if (!save)
            return fail(
                U("Невозможно записать файл проекта %1: %2.").arg(target, EngineFailureReason()));
        // One transaction covers all the datasets, so they are committed together after the last
        // copy.
        engine::WriteTransaction group(*save);
        const engine::DatasetList list = kvz.Datasets();
        for (int i = 1; i <= list.Count(); ++i) {
            Step();
            const engine::DatasetPtr source = list.Item(i);
            if (!source)
                return fail(U("Невозможно записать файл проекта %1: набор данных №%2 не прочитан "
                              "(%3).")
                                .arg(target)
                                .arg(i)
                                .arg(EngineFailureReason(false)));
            const engine::DatasetPtr copy = save->CopyDataset(*source, source->Name(), false);
            // Record counts are compared here for vector datasets only; the check in step 3
            // compares them for all datasets.
            if (!copy || (source->IsVector() && copy->RecordCount() != source->RecordCount()))
                return fail(U("Невозможно записать файл проекта %1: набор данных %2 не скопирован "
                              "(%3).")
                                .arg(target, source->Name(), EngineFailureReason()));
        }
        Step();
        if (!group.Ok() || !group.Commit() || !save->Operation44())
            return fail(
                U("Невозможно записать файл проекта %1: %2.").arg(target, EngineFailureReason()));
        workspace.Datasources().Close(QLatin1String(kSaveAlias));
    }
    Step();

    // 2. The working description beside it.
    const bool withDat = QFileInfo::exists(workingDat);
    // Remembered for step 7: without a working dat no new one is made, and a dat already beside
    // the target stays as it is.
    if (withDat) {
        QString error;
        if (!CopyFileDurable(workingDat, newDat, true, &error))
            return fail(U("Невозможно записать файл описания проекта %1: %2.")
                            .arg(DatPathFor(target), error));
    }

    // 3. The written pair read back as the engine opens a project.
    QString generation;
    {
        engine::DataSourcePtr check =
            workspace.OpenDataSource(newSdb, QStringLiteral("kvzcheck"), kProjectSourceType, true);
        if (!check)
            return fail(U("Проверка записанного проекта %1 не пройдена: %2.")
                            .arg(target, EngineFailureReason(false)));
        const QString difference = CompareDatasources(kvz, *check);
        // The id is taken from the reopened file, so the journal names the generation that is
        // really on disk. Recovery later compares the files with it.
        generation = check->GenerationId();
        workspace.Datasources().Close(QStringLiteral("kvzcheck"));
        if (!difference.isEmpty())
            return fail(
                U("Проверка записанного проекта %1 не пройдена: %2.").arg(target, difference));
    }
    Step();

    // 4. The backup copy of what is replaced.
    if (!backupDir.isEmpty()) {
        for (const char* e : kExtensions) {
            const QString from = TargetPath(target, QLatin1String(e));
            if (!QFileInfo::exists(from))
                continue;
            QString error;
            if (!CopyFileDurable(from, QDir(backupDir).filePath(QFileInfo(from).fileName()), true,
                                 &error))
                return fail(U("Не удалось сохранить в кэше программы копию прежнего файла %1: %2.")
                                .arg(from, error));
        }
    }

    // 5. The previous files stay reachable until all new ones are in place.
    for (const char* e : kExtensions) {
        const QString from = TargetPath(target, QLatin1String(e));
        // A first save has no previous files, so no "~old" file is made; the undo in step 7 uses
        // that absence to tell a new file from a replaced one.
        if (!QFileInfo::exists(from))
            continue;
        QString error;
        if (!KeepPrevious(from, SaveOldPath(target, QLatin1String(e)), &error))
            return fail(U("Невозможно перезаписать файл %1: %2.").arg(from, error));
    }
    // The kept names must be on disk before the journal is, because a rollback after a power cut
    // depends on them.
    SyncFolder(folder);
    Step();

    // 6. The journal: from here on an interrupted save is finished at the next open.
    {
        QSaveFile j(journal);
        // QSaveFile writes to a temporary file and renames it on commit. With the direct fallback
        // off, the journal appears whole or not at all, never half written.
        j.setDirectWriteFallback(false);
        const QByteArray text = "quonkvzru save\ngeneration=" + generation.toUtf8() + "\n";
        if (!j.open(QIODevice::WriteOnly) || j.write(text) != text.size() || !j.commit())
            return fail(
                U("Невозможно перезаписать файл %1: %2.").arg(target, SystemFailureReason(errno)));
    }
    // The journal has to be durable before the first rename; otherwise a power cut could leave a
    // mixed pair with nothing to say which save it belongs to.
    SyncFolder(folder);
    Step();

    // 7. The new files into place, the geometry first.
    const QFile::Permissions permissions =
        QFileInfo::exists(sdb) ? QFile::permissions(sdb) : QFile::Permissions();
    QStringList moved;
    for (const char* e : kExtensions) {
        const QString ext = QLatin1String(e);
        const QString from = SaveNewPath(target, ext);
        if (ext == QLatin1String("dat") && !withDat)
            continue;
        // All new files take the permissions of the previous sdb, set before the rename so that
        // they never appear under the project's name with other ones. For a new project the value
        // is empty and the files keep their own.
        if (permissions)
            QFile::setPermissions(from, permissions);
        if (!RenameOver(from, TargetPath(target, ext))) {
            const QString error = SystemFailureReason(errno);
            // Undo what was moved; the journal goes only when that worked.
            bool undone = true;
            for (const QString& m : moved) {
                const QString old = SaveOldPath(target, m);
                // If sdd was moved and sdb then failed, the kept sdd goes back over the new one;
                // with no kept sdd, the new one is deleted. Each step stands before "&& undone",
                // so one failure does not stop the rest.
                undone = QFileInfo::exists(old) ? RenameOver(old, TargetPath(target, m)) && undone
                                                : QFile::remove(TargetPath(target, m)) && undone;
            }
            SyncFolder(folder);
            if (!undone) {
                common::LastError() =
                    U("Невозможно перезаписать файл %1: %2.\rСохранение будет завершено при "
                      "следующем открытии проекта.")
                        .arg(target, error);
                // The journal and the hidden files stay on purpose: RecoverInterruptedSave needs
                // them to finish or roll back, so fail() must not run here.
                return false;
            }
            QFile::remove(journal);
            return fail(U("Невозможно перезаписать файл %1: %2.").arg(target, error));
        }
        moved << ext;
    }
    SyncFolder(folder);
    Step();

    // 8. Done: the journal and the previous files go.
    QFile::remove(journal);
    // The kept files are deleted only after the journal's removal is durable, because a journal
    // that reappears after a power cut could still call for them. A stop between the two leaves a
    // matching pair and some leftovers, which recovery clears.
    SyncFolder(folder);
    Step();
    RemoveSaveFiles(target, false, true);
    return true;
}

} // namespace project
