/*
 * Decides whether an export may write its files, so that it does not overwrite a project.
 * MayExportOver gathers the files in use with OpenProjectFiles and has ProjectFileAmong test the
 * export's files against them, then against the cache folder, then by what lies on disk. The first
 * conflict ends the search and is explained in a message box. The disk tests lean towards refusal:
 * a catalogue that cannot be read counts as a project.
 */
#include "project/export_guard.h"

#include "common/messages.h"
#include "common/program_paths.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/workspace.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/project_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace project {

namespace {

// The file of that name with the extension in any letter case in the file's folder; empty when
// there is none.
QString Sibling(const QFileInfo& file, const QString& suffix)
{
    // completeBaseName cuts only the last extension, so "a.b.sdd" looks for "a.b.sdb". Listing the
    // folder instead of testing one path finds "A.B.SDB" on case-sensitive file systems too.
    const QString wanted = file.completeBaseName() + QLatin1Char('.') + suffix;
    const QDir folder = file.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

// One match is enough: "main_1" or "MAIN_12" counts, "main_" or "main_1a" does not.
bool HoldsFloors(const QStringList& datasets)
{
    static const QRegularExpression floor(QStringLiteral("^main_\\d+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : datasets)
        if (floor.match(name).hasMatch())
            return true;
    return false;
}

// A datasource whose datasets are floors. A file that cannot be read as a catalogue may be a
// damaged project, and counts as one.
bool IsProjectCatalogue(const QString& sdb)
{
    const std::optional<QStringList> datasets = engine::FileDatasetNames(sdb);
    return !datasets || HoldsFloors(*datasets);
}

// A dBase table: a known version byte, then the header with its field descriptors ended by
// 0x0D, as long as the header says and no longer than the file.
bool IsDBaseFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header length is a 16-bit field, at most 65535, so this read covers the largest possible
    // header.
    const QByteArray head = f.read(65536);
    // 32 bytes of fixed header plus the 0x0D terminator are the least a table can have.
    if (head.size() < 33)
        return false;
    // The cast keeps bytes from 0x80 up positive; as plain char they could turn negative and spoil
    // the comparisons and shifts.
    const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
    static constexpr unsigned char versions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                                 0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    if (std::find(std::begin(versions), std::end(versions), byte(0)) == std::end(versions))
        return false;
    // Bytes 2 and 3 are the month and day of the last update.
    if (byte(2) < 1 || byte(2) > 12 || byte(3) < 1 || byte(3) > 31)
        return false;
    // Both lengths are little-endian: bytes 0x41 0x01 give 321, which is 32 for the header, nine
    // descriptors of 32 and the terminator.
    const int headerLength = byte(8) | byte(9) << 8;
    const int recordLength = byte(10) | byte(11) << 8;
    if (headerLength < 33 || recordLength < 1 || headerLength > f.size())
        return false;
    // Descriptors are 32 bytes long, so the terminator can stand only at 32, 64, 96 and so on; a
    // 0x0D elsewhere is field data.
    for (int at = 32; at < headerLength && at < head.size(); at += 32)
        if (byte(at) == 0x0D)
            return true;
    return false;
}

// Judges by the extension, in any letter case; other extensions are never a conflict here. For
// .sdd and .dat the neighbouring .sdb decides first, so a target that does not exist yet is still
// refused beside a project's catalogue.
ProjectFileConflict::Reason OnDisk(const QString& path)
{
    const QFileInfo file(path);
    const QString ext = file.suffix().toLower();
    const auto project = [](bool is) {
        return is ? ProjectFileConflict::Project : ProjectFileConflict::None;
    };
    if (ext == QLatin1String("sdb"))
        return project(file.exists() && IsProjectCatalogue(path));
    if (ext == QLatin1String("sdd")) {
        // A geometry file without its catalogue may be half of a project.
        const QString sdb = Sibling(file, QStringLiteral("sdb"));
        return project(sdb.isEmpty() ? file.exists() : IsProjectCatalogue(sdb));
    }
    if (ext == QLatin1String("dat")) {
        const QString sdb = Sibling(file, QStringLiteral("sdb"));
        if (!sdb.isEmpty() && IsProjectCatalogue(sdb))
            return ProjectFileConflict::Project;
        // Only a dBase .dat is MapInfo's; another may be the floors of a project moved away.
        if (file.exists() && file.size() > 0 && !IsDBaseFile(path))
            return ProjectFileConflict::NotMapInfoDat;
    }
    return ProjectFileConflict::None;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(text) + QLatin1Char('"');
}

} // namespace

// Reports the first conflicting file in the order given; an empty result means no conflict. Open
// files are tested before the cache folder, so an open file lying in the cache is reported as part
// of a project.
ProjectFileConflict ProjectFileAmong(const QStringList& files, const QStringList& openFiles,
                                     WriteKind kind)
{
    const QString cache = common::CacheDir();
    for (const QString& f : files) {
        for (const QString& open : openFiles)
            if (IsSameFile(f, open))
                return {f, ProjectFileConflict::Project};
        if (kind == WriteKind::Chosen && IsInsideFolder(f, cache))
            return {f, ProjectFileConflict::InCache};
        if (const ProjectFileConflict::Reason reason = OnDisk(f);
            reason != ProjectFileConflict::None)
            return {f, reason};
    }
    return {};
}

// Lists the paths belonging to whatever is open, whether or not they exist on disk. The same path
// may appear twice, which does not matter for the comparison.
QStringList OpenProjectFiles(Editor& editor)
{
    const MainState& state = editor.State();
    QStringList files;
    const auto add = [&](const QString& sdb, bool project) {
        if (sdb.isEmpty())
            return;
        files << sdb << SddPathFor(sdb);
        if (project)
            files << DatPathFor(sdb);
    };
    // These three are taken as projects without looking inside, so their .dat counts as well.
    add(state.ProjectFileName, true);
    add(state.WorkFilePath, true);
    add(state.HistoryFileName, true);
    if (!state.DatFilePath.isEmpty())
        files << state.DatFilePath;
    // The underlay and the scratch datasources keep no .dat: one beside them is somebody else's.
    if (engine::Workspace* ws = editor.Workspace())
        for (int i = 1; i <= ws->Datasources().Count(); ++i)
            if (const engine::DataSourcePtr ds = ws->Datasources().Item(i)) {
                // The engine's collections count from 1. Floors among the dataset names decide
                // whether the .dat beside this datasource is protected too.
                QStringList datasets;
                const engine::DatasetList list = ds->Datasets();
                for (int d = 1; d <= list.Count(); ++d)
                    if (const engine::DatasetPtr dataset = list.Item(d))
                        datasets << dataset->Name();
                add(ds->FilePath(), HoldsFloors(datasets));
            }
    return files;
}

// Only the names in files are checked; target serves just the message, so files must list
// everything the export will write, the target included. Without an editor the open files are
// unknown and only the cache and disk tests apply.
bool MayExportOver(Editor* editor, const QString& target, const QStringList& files)
{
    const ProjectFileConflict conflict =
        ProjectFileAmong(files, editor ? OpenProjectFiles(*editor) : QStringList());
    if (!conflict)
        return true;
    const QString another =
        QStringLiteral("\rВыберите для экспорта другое имя файла или другую папку.");
    QString why;
    switch (conflict.reason) {
    case ProjectFileConflict::InCache:
        // Asks only for another folder, since another name inside the cache would be refused
        // again.
        why = QStringLiteral("папка ") + Quoted(common::CacheDir()) +
              QStringLiteral(" — кэш программы, в нем лежат рабочие копии проектов.\rВыберите "
                             "для экспорта другую папку.");
        break;
    case ProjectFileConflict::NotMapInfoDat:
        why = QStringLiteral("файл ") + Quoted(conflict.file) +
              QStringLiteral(" не из таблицы MapInfo и может принадлежать проекту.") + another;
        break;
    default:
        why = QStringLiteral("файл ") + Quoted(conflict.file) +
              QStringLiteral(" принадлежит проекту.") + another;
        break;
    }
    common::ShowMessage(QStringLiteral("Экспорт в файл ") + Quoted(target) +
                        QStringLiteral(" невозможен: ") + why);
    return false;
}

} // namespace project
