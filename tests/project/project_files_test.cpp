/*
 * Checks how a project, a set of .sdb, .sdd and .dat files, is saved, recovered after a broken
 * save, copied into a session folder and cleared of its reports. The fixture builds an open
 * working project in a temporary folder, and most tests save it to a second folder and compare
 * content digests or raw bytes. The recovery tests first bring the target folder into the state of
 * a stopped save, with side files and perhaps a journal, and then call RecoverInterruptedSave. The
 * workspace's list of open sources, the last error text and the save probe outlive a single call,
 * so the tests check or reset them.
 */
#include "tests/project/project_fixture.h"

#include "common/global_var.h"
#include "common/text_file.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "project/project_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <vector>

using namespace project;
using kvz::test::DigestOf;
using kvz::test::FileBytes;
using kvz::test::MakeProject;

namespace {

// Lists files and folders whose names begin with a dot. QDir leaves such names out on Unix unless
// QDir::Hidden is given, and the filter then drops the ordinary names. The tests expect an empty
// list once a save or a recovery has cleaned up after itself.
QStringList HiddenEntries(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

TEST(TimeFolders, NamedByTheTimeAndNeverShared)
{
    QTemporaryDir dir;
    // One-digit parts show the zero padding: 5 March 2024, 7:08:09 becomes 24-03-05 07-08-09.
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(TimeFolderName(t), QStringLiteral("24-03-05 07-08-09"));
    const QString first = MakeTimeFolder(dir.path(), QString::fromUtf8(" копия"), t);
    // The same time and suffix as before, so the name is already taken. The second folder must get
    // -2 after the suffix instead of sharing the first one.
    const QString second = MakeTimeFolder(dir.path(), QString::fromUtf8(" копия"), t);
    EXPECT_EQ(QFileInfo(first).fileName(), QString::fromUtf8("24-03-05 07-08-09 копия"));
    EXPECT_EQ(QFileInfo(second).fileName(), QString::fromUtf8("24-03-05 07-08-09 копия-2"));
    EXPECT_TRUE(QFileInfo(second).isDir());
}

TEST(ProjectPaths, TwoSpellingsOfOneFileAreOneFile)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    // A symbolic link to the folder, which gives the same file a second path that no clean-up of
    // the text alone could reveal.
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("link"))));
    const QString a = real + QStringLiteral("/house.sdb");
    // Mixes the link with .. and . parts, whereas the next path goes through the link alone.
    const QString b = dir.filePath(QStringLiteral("link/../real/./house.sdb"));
    const QString c = dir.filePath(QStringLiteral("link/house.sdb"));
    // Also before the file exists.
    EXPECT_TRUE(IsSameFile(a, b));
    EXPECT_TRUE(IsSameFile(a, c));
    EXPECT_TRUE(IsInsideFolder(c, real));
    // realx begins with the same letters as real, so a plain prefix comparison of the paths would
    // wrongly accept it.
    EXPECT_FALSE(IsInsideFolder(dir.filePath(QStringLiteral("realx/house.sdb")), real));
    EXPECT_FALSE(IsSameFile(a, QString()));
}

// CheckSaveTarget returns an empty string for a usable target and otherwise the message for the
// user.
TEST(ProjectPaths, TargetsASaveRefuses)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("Cache"));
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/24-01-01 00-00-00")));
    // An ordinary file, used below as if it were the parent folder of a target.
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder that bears the name of a project file, so a save could not replace it with a file.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.sdb"))));
    // Holds only the beginning of each message, so the wording after it is not checked. The long
    // name has 250 + 4 = 254 characters. The path with /../Cache/ shows that the cache folder is
    // recognised after the path is resolved, not by its spelling.
    struct Case {
        QString target;
        const char* starts;
    } cases[] = {
        {dir.filePath(QStringLiteral("house.txt")), "Файл проекта должен иметь расширение .sdb"},
        {dir.filePath(QStringLiteral("plain.txt/house.sdb")), "Папка для сохранения проекта не "},
        {dir.filePath(QStringLiteral("missing/house.sdb")), "Папка для сохранения проекта не "},
        {dir.filePath(QString(250, QLatin1Char('x')) + QStringLiteral(".sdb")),
         "Слишком длинное имя"},
        {cache + QStringLiteral("/24-01-01 00-00-00/kvz.sdb"), "Нельзя сохранить проект в папку "},
        {cache + QStringLiteral("/../Cache/other.sdb"), "Нельзя сохранить проект в папку "},
        {dir.filePath(QStringLiteral("folder.sdb")), "Невозможно перезаписать файл: "},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CheckSaveTarget(c.target, cache).startsWith(QString::fromUtf8(c.starts)))
            << c.target.toStdString() << " → " << CheckSaveTarget(c.target, cache).toStdString();
    // The accepted case: right extension, existing folder, outside the cache. The file itself need
    // not exist yet.
    EXPECT_EQ(CheckSaveTarget(dir.filePath(QStringLiteral("house.sdb")), cache), QString());
}

// Gives each test its own temporary folder with an open project under work and an empty folder out
// to save into. Both files are called house.sdb, so the folder alone tells the working copy from
// the saved one.
class SaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.filePath(QStringLiteral("work/house.sdb"));
        target = dir.filePath(QStringLiteral("out/house.sdb"));
        QDir().mkpath(QFileInfo(work).absolutePath());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The folders must exist before this call creates the project files in them. A fatal
        // failure in SetUp makes googletest skip the test body, so the tests may use kvz without
        // checking it.
        kvz = MakeProject(ws, work, 3, 20, QStringLiteral("kvz"));
        ASSERT_TRUE(kvz);
    }
    // Members are destroyed in reverse order, so the data source goes before the workspace and the
    // folder is removed last. Moving dir further down would remove the files while they may still
    // be open.
    QTemporaryDir dir;
    engine::Workspace ws;
    engine::DataSourcePtr kvz;
    QString work;
    QString target;
};

TEST_F(SaveFilesTest, ASavedProjectOpensWithEverythingAndLeavesNothingBehind)
{
    // The empty last argument means that no backup folder is given.
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()))
        << common::LastError().toStdString();
    // One digest is taken from the saved file and the other from the open working source, so equal
    // values mean equal content, even where the bytes of the files differ.
    EXPECT_EQ(DigestOf(target), DigestOf(ws, *kvz));
    EXPECT_EQ(FileBytes(DatPathFor(target)), FileBytes(DatPathFor(work)));
    EXPECT_TRUE(HiddenEntries(QFileInfo(target).absolutePath()).isEmpty())
        << HiddenEntries(QFileInfo(target).absolutePath()).join(' ').toStdString();
    // The working copy is still open and unchanged.
    EXPECT_TRUE(kvz->IsOpen());
    // The save opens sources of its own in this workspace; a count of 1 shows that they were
    // closed again.
    EXPECT_EQ(ws.Datasources().Count(), 1);
}

// Every table of one SQLite file with every row, as raw values (blobs byte for byte).
std::map<QString, std::vector<QList<QVariant>>> TablesOf(const QString& file)
{
    std::map<QString, std::vector<QList<QVariant>>> tables;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Runs one query and returns its rows in the order SQLite delivers them, so the SQL must set
    // the order if two files are to be compared.
    auto rows = [&](const QByteArray& sql) {
        std::vector<QList<QVariant>> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), SQLITE_OK)
            << sql.constData();
        while (sqlite3_step(s) == SQLITE_ROW) {
            QList<QVariant> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // Asks for the storage type of each value, not the declared type of the column,
                // since SQLite lets the two differ from row to row.
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    row << QVariant(static_cast<qint64>(sqlite3_column_int64(s, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(s, c));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    // Text and blobs both end up here as bytes. QByteArray makes its own copy,
                    // which is needed because SQLite's pointer is valid only until the next step
                    // or finalize.
                    row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                               sqlite3_column_bytes(s, c)));
                }
            }
            out.push_back(row);
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        sqlite3_finalize(s);
        return out;
    };
    // The schema itself is a table too.
    tables[QStringLiteral("sqlite_master")] =
        rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    // The loop adds tables to the map it is reading from. That works because inserting into a
    // std::map leaves references to its other elements valid.
    for (const auto& row : tables[QStringLiteral("sqlite_master")]) {
        // Indexes and other schema entries have no rows to select here; their SQL is still
        // compared through sqlite_master.
        if (row[0].toByteArray() != "table")
            continue;
        const QByteArray name = row[1].toByteArray();
        // A table made WITHOUT ROWID has no rowid column, so ordering by it would make the query
        // fail.
        const bool withoutRowid = row[3].toByteArray().contains("WITHOUT ROWID");
        tables[QString::fromUtf8(name)] =
            rows("SELECT * FROM \"" + name + "\"" + (withoutRowid ? "" : " ORDER BY rowid"));
    }
    sqlite3_close(db);
    return tables;
}

// The saved pair is the working pair, table by table, row by row, blob by blob: only the
// generation id that ties the two files together is their own.
TEST_F(SaveFilesTest, ASavedProjectIsItsWorkingCopyTableByTable)
{
    // Records changed and deleted, a dataset deleted and one made after it, so that the files
    // hold free pages, gaps in the ids and indexes.
    ASSERT_TRUE(kvz::test::AddRecords(*kvz, 2, 30));
    {
        // The inner block releases the recordset before datasets are deleted and the project is
        // saved.
        engine::RecordsetPtr rs =
            kvz->Datasets().Item(QStringLiteral("object_2"))->Query(QStringLiteral("QmID<=10"));
        ASSERT_TRUE(rs && rs->DeleteRecords());
    }
    ASSERT_TRUE(kvz->DeleteDataset(QStringLiteral("x_3")));
    ASSERT_TRUE(kvz->CreateDataset(QStringLiteral("extra"), engine::kDatasetMixed, 0,
                                   engine::Rect{-1e7, 1e7, 1e7, -1e7}));
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()))
        << common::LastError().toStdString();
    // The same comparison runs twice, first for the .sdb files and then for the .sdd files.
    for (const auto& [from, to] :
         {std::pair{work, target}, std::pair{SddPathFor(work), SddPathFor(target)}}) {
        SCOPED_TRACE(to.toStdString());
        auto a = TablesOf(from);
        auto b = TablesOf(to);
        // The generation row of kvz_meta differs, and it is the same in both saved files.
        auto generation = [](std::vector<QList<QVariant>>& meta) {
            // Takes the generation row out of the table and returns its value, so that the
            // remaining rows can be compared for equality. The break is needed because erase makes
            // the iterator invalid. Without such a row the result is empty.
            QByteArray value;
            for (auto it = meta.begin(); it != meta.end(); ++it)
                if ((*it)[0].toByteArray() == "generation") {
                    value = (*it)[1].toByteArray();
                    meta.erase(it);
                    break;
                }
            return value;
        };
        const QByteArray workGeneration = generation(a[QStringLiteral("kvz_meta")]);
        const QByteArray savedGeneration = generation(b[QStringLiteral("kvz_meta")]);
        EXPECT_FALSE(savedGeneration.isEmpty());
        EXPECT_NE(savedGeneration, workGeneration);
        // The id is read from the .sdb in both passes, so the second pass compares the row in the
        // .sdd with the id of the .sdb. This proves that the two saved files belong together.
        EXPECT_EQ(savedGeneration, engine::FileGenerationId(target).value_or(QString()).toUtf8());
        // Equal counts, together with the check below that each working table exists in the saved
        // file, mean that the sets of tables are the same.
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [table, rows] : a) {
            SCOPED_TRACE(table.toStdString());
            ASSERT_TRUE(b.count(table));
            ASSERT_EQ(rows.size(), b.at(table).size());
            for (std::size_t r = 0; r < rows.size(); ++r)
                ASSERT_EQ(rows[r], b.at(table)[r]) << "row " << r;
        }
    }
    // Guards against an empty comparison: if hardly any tables were read, the loops above would
    // pass without checking much.
    EXPECT_GT(TablesOf(SddPathFor(target)).size(), 40u);

    // While a write of the working copy is open the datasets are copied one by one, and the
    // saved project still holds every one of them.
    {
        // The guard is declared after the history it uses, so it is destroyed first. It stays
        // alive through the save and the comparison, which keeps the step open the whole time.
        engine::EditHistory history(kvz);
        engine::BatchGuard step(history, engine::kStepPlain);
        const QString second = dir.filePath(QStringLiteral("out/second.sdb"));
        ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), second, QString()))
            << common::LastError().toStdString();
        EXPECT_EQ(DigestOf(second), DigestOf(ws, *kvz));
    }
}

TEST_F(SaveFilesTest, SavingOverAProjectKeepsItsBackup)
{
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
    // The old bytes must be read before the second save replaces the files.
    const QByteArray oldSdb = FileBytes(target);
    const QByteArray oldDat = FileBytes(DatPathFor(target));
    // Changes the records, and the next line the .dat text, so that old and new content can be
    // told apart afterwards.
    kvz::test::AddRecords(*kvz, 1, 5);
    ASSERT_TRUE(common::WriteTextFile(DatPathFor(work), QStringLiteral("[DATA]\r\nDom=7\r\n")));
    const QString backup = dir.filePath(QStringLiteral("backup"));
    QDir().mkpath(backup);
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, backup));
    // The backup keeps the original file name and must hold the earlier bytes exactly. For the
    // .sdd only its presence is checked.
    EXPECT_EQ(FileBytes(backup + QStringLiteral("/house.sdb")), oldSdb);
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/house.sdd")));
    EXPECT_EQ(FileBytes(backup + QStringLiteral("/house.dat")), oldDat);
    EXPECT_EQ(DigestOf(target), DigestOf(ws, *kvz));
    EXPECT_EQ(FileBytes(DatPathFor(target)), QByteArray("[DATA]\r\nDom=7\r\n"));
}

TEST_F(SaveFilesTest, AFailedSaveLeavesTheOldProjectAndSaysWhy)
{
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
    const QString before = DigestOf(target);
    const QByteArray dat = FileBytes(DatPathFor(target));
    // Makes the working copy differ from the saved one; otherwise an unwanted overwrite would
    // leave the digest unchanged and go unnoticed.
    kvz::test::AddRecords(*kvz, 2, 3);
    // Something in the way of the new files, then of the journal.
    for (const QString& blocker :
         {SaveNewPath(target, QStringLiteral("sdb")), SaveJournalPath(target)}) {
        // A folder stands where the save wants to write a file. The subfolder keeps it from being
        // empty, so a simple remove cannot clear it away.
        ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));
        EXPECT_FALSE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
        EXPECT_FALSE(common::LastError().isEmpty());
        EXPECT_EQ(DigestOf(target), before) << blocker.toStdString();
        EXPECT_EQ(FileBytes(DatPathFor(target)), dat);
        // A failed save has to close its own sources too, not just a successful one.
        EXPECT_EQ(ws.Datasources().Count(), 1);
        // Clears the way so that the second round fails because of the journal alone.
        ASSERT_TRUE(QDir(blocker).removeRecursively());
    }
}

TEST_F(SaveFilesTest, AnInterruptedSaveIsFinishedFromItsJournal)
{
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
    const QString old = DigestOf(target);
    kvz::test::AddRecords(*kvz, 1, 4);
    const QString expected = DigestOf(ws, *kvz);
    // Stop the save right after the geometry file was renamed into place.
    bool stopped = false;
    // The save calls this probe while it works. A journal that exists together with a missing new
    // .sdd means that the .sdd has already been renamed into place. The flag lets the probe throw
    // only once and later proves that this point was reached.
    detail::SetSaveProbe([&] {
        if (!stopped && QFileInfo::exists(SaveJournalPath(target)) &&
            !QFileInfo::exists(SaveNewPath(target, QStringLiteral("sdd")))) {
            stopped = true;
            throw std::runtime_error("stop");
        }
    });
    EXPECT_THROW((void)SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()),
                 std::runtime_error);
    // The probe captures local variables by reference, so it must be removed before the test
    // returns and before recovery runs.
    detail::SetSaveProbe({});
    // The exception left the save before it could close its own two sources, so they are closed
    // here by name, before the target files are opened again.
    ws.Datasources().Close(QStringLiteral("kvzsave"));
    ws.Datasources().Close(QStringLiteral("kvzcheck"));
    ASSERT_TRUE(stopped);
    // A mismatched pair: the engine refuses it as it stands.
    {
        // A separate workspace, so the attempt does not touch the sources held by ws. The .sdd is
        // already new while the .sdb is still the old one, and so opening must fail.
        engine::Workspace other;
        EXPECT_FALSE(other.OpenDataSource(target, QStringLiteral("x"), 14, true));
    }
    QString message;
    // With the journal and the remaining new files present, recovery goes forward and does not
    // return to the old project. The digest below must be the one taken from the working copy
    // before the save.
    EXPECT_EQ(RecoverInterruptedSave(target, &message), Recovery::Completed);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(DigestOf(target), expected);
    EXPECT_NE(DigestOf(target), old);
    EXPECT_TRUE(HiddenEntries(QFileInfo(target).absolutePath()).isEmpty());
    // A second call finds nothing left to do, so recovery can be repeated without harm.
    EXPECT_EQ(RecoverInterruptedSave(target), Recovery::None);
}

TEST_F(SaveFilesTest, LeftoversOfASaveThatNeverStartedAreRemoved)
{
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
    const QString old = DigestOf(target);
    // A new file without a journal: the save stopped before it began to replace anything, so the
    // target is still the valid project.
    QFile junk(SaveNewPath(target, QStringLiteral("sdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("half a file");
    junk.close();
    // The kept old file is a link to the target here. Recovery must remove the link and leave the
    // file it points to.
    ASSERT_TRUE(QFile::link(target, SaveOldPath(target, QStringLiteral("sdb"))));
    // Returns None although files were removed: the result tells what happened to the project, not
    // whether there was something to tidy up.
    EXPECT_EQ(RecoverInterruptedSave(target), Recovery::None);
    EXPECT_TRUE(HiddenEntries(QFileInfo(target).absolutePath()).isEmpty());
    EXPECT_EQ(DigestOf(target), old);
}

TEST_F(SaveFilesTest, UnusableNewFilesGiveTheOldProjectBack)
{
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
    const QString old = DigestOf(target);
    const QByteArray oldDat = FileBytes(DatPathFor(target));
    // The state after the previous files were kept and the journal written, with a new .sdd in
    // place that belongs to no .sdb.
    for (const char* e : {"sdb", "sdd", "dat"})
        ASSERT_TRUE(QFile::copy(QFileInfo(target).absolutePath() + QStringLiteral("/house.") +
                                    QLatin1String(e),
                                SaveOldPath(target, QLatin1String(e))));
    // The journal makes recovery treat the save as begun, but the generation it names matches no
    // file here, so the save cannot be completed.
    QFile journal(SaveJournalPath(target));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("quonkvzru save\ngeneration=not-this-one\n");
    journal.close();
    // The .sdd is replaced by 4096 bytes that are no database, while the .sdb and .dat stay as
    // they were. The kept copy made above is now what the old .sdd can be restored from.
    ASSERT_TRUE(QFile::remove(SddPathFor(target)));
    QFile garbage(SddPathFor(target));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // RolledBack is the counterpart of Completed: the old project returns in full, and the kept
    // copies and the journal are gone afterwards.
    EXPECT_EQ(RecoverInterruptedSave(target), Recovery::RolledBack);
    EXPECT_EQ(DigestOf(target), old);
    EXPECT_EQ(FileBytes(DatPathFor(target)), oldDat);
    EXPECT_TRUE(HiddenEntries(QFileInfo(target).absolutePath()).isEmpty());
}

TEST_F(SaveFilesTest, CopyingInTakesTheThreeFilesAndOverwritesNothing)
{
    ASSERT_TRUE(SaveProjectFiles(ws, *kvz, DatPathFor(work), target, QString()));
    const QString session = dir.filePath(QStringLiteral("session"));
    QDir().mkpath(session);
    // Returns the path of the copied .sdb, or an empty string if nothing could be copied.
    const QString copied = CopyProjectIn(target, session);
    ASSERT_EQ(copied, session + QStringLiteral("/house.sdb"));
    EXPECT_EQ(FileBytes(copied), FileBytes(target));
    EXPECT_EQ(FileBytes(SddPathFor(copied)), FileBytes(SddPathFor(target)));
    EXPECT_EQ(FileBytes(DatPathFor(copied)), FileBytes(DatPathFor(target)));
    // The session folder already holds house.sdb, so the same call now has to fail and leave an
    // error text.
    EXPECT_EQ(CopyProjectIn(target, session), QString());
    EXPECT_FALSE(common::LastError().isEmpty());
    EXPECT_EQ(CopyProjectIn(dir.filePath(QStringLiteral("none.sdb")), session), QString());
    // A missing .dat is skipped.
    ASSERT_TRUE(QFile::remove(DatPathFor(target)));
    // A fresh folder is needed, since the first one would be refused for the files it already
    // holds.
    const QString other = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    EXPECT_FALSE(CopyProjectIn(target, other).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/house.dat")));
}

TEST(WorkingReports, KeptBesideTheProjectOrInTheDocumentsBeforeTheWorkingFolderGoes)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString reports = QString::fromUtf8("ТД");
    // Builds a working folder with a reports subfolder and writes the name of each report into it
    // as content, so a file can be recognised after it has been moved or renamed.
    const auto session = [&](const QString& name, const QStringList& files) {
        const QString s = dir.filePath(name);
        QDir().mkpath(QDir(s).filePath(reports));
        for (const QString& f : files) {
            QFile file(QDir(s).filePath(reports + QLatin1Char('/') + f));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.toUtf8());
        }
        return s;
    };
    QDir().mkpath(dir.filePath(QStringLiteral("house")));
    QDir().mkpath(dir.filePath(QStringLiteral("docs")));
    const QString projectFile = dir.filePath(QStringLiteral("house/house.sdb"));
    const QString docs = dir.filePath(QStringLiteral("docs"));
    const QString explication = QString::fromUtf8("7. Экспликация А.xls");

    // Beside the saved project; a report of the same name there stays and the kept one is
    // numbered.
    const QString besideProject = dir.filePath(QStringLiteral("house/") + reports);
    // Puts a report of the same name beside the project first, to force a clash of names.
    QDir().mkpath(besideProject);
    QFile old(QDir(besideProject).filePath(explication));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString s1 = session(QStringLiteral("s1"), {explication});
    // The return value is the folder that received the reports; the checks at the end expect it to
    // be empty when there were none.
    EXPECT_EQ(KeepWorkingReports(s1, projectFile, docs), besideProject);
    EXPECT_EQ(FileBytes(QDir(besideProject).filePath(explication)), QByteArray("old"));
    // The number goes before the extension, not after the first dot: "7. Экспликация А.xls"
    // becomes "7. Экспликация А (2).xls".
    EXPECT_EQ(
        FileBytes(QDir(besideProject).filePath(QString::fromUtf8("7. Экспликация А (2).xls"))),
        explication.toUtf8());
    // The reports are moved and not copied, so the working folder has none left.
    EXPECT_TRUE(QDir(QDir(s1).filePath(reports)).isEmpty());

    // A project never saved: into the documents.
    const QString s2 = session(QStringLiteral("s2"), {QStringLiteral("a.doc")});
    // An empty project path stands for a project without a file of its own, and the documents
    // folder takes its place.
    EXPECT_EQ(KeepWorkingReports(s2, QString(), docs), QDir(docs).filePath(reports));
    EXPECT_TRUE(QFileInfo::exists(QDir(docs).filePath(reports + QStringLiteral("/a.doc"))));

    // Nothing to keep.
    EXPECT_TRUE(KeepWorkingReports(session(QStringLiteral("s3"), {}), projectFile, docs).isEmpty());
    // A working folder that does not exist and an empty path are treated like an empty reports
    // folder: nothing is kept and the result is empty.
    EXPECT_TRUE(
        KeepWorkingReports(dir.filePath(QStringLiteral("none")), projectFile, docs).isEmpty());
    EXPECT_TRUE(KeepWorkingReports(QString(), projectFile, docs).isEmpty());
}
