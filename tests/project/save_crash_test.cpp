/*
 * Kills a running save at many points and checks that the project on disk is still entirely the
 * old or entirely the new one. The save runs in a child process, so the kill does not touch the
 * test. An uninterrupted run first reports how many steps and file operations there are, and the
 * list of kill points is made from these numbers. Each round then restores the old project, starts
 * the save, lets it be killed, runs the recovery and compares digest and .dat with the two known
 * versions.
 */
#include "tests/project/project_fixture.h"

#include "common/text_file.h"
#include "project/project_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using namespace project;
using kvz::test::DigestOf;
using kvz::test::FileBytes;

namespace {

// The files that make up one project; the pristine copy and every restore must include all three.
const char* const kExtensions[] = {"sdb", "sdd", "dat"};

// Puts the pristine old project back as the target, with nothing else in its folder.
bool RestoreTarget(const QString& pristine, const QString& target)
{
    QDir folder(QFileInfo(target).absolutePath());
    // The whole folder goes, so files left by the previous killed save cannot influence the next
    // round. The copies below need that as well, since QFile::copy does not overwrite an existing
    // file.
    if (!folder.removeRecursively() || !QDir().mkpath(folder.path()))
        return false;
    for (const char* e : kExtensions)
        if (!QFile::copy(pristine + QLatin1Char('.') + QLatin1String(e),
                         QFileInfo(target).absolutePath() + QStringLiteral("/house.") +
                             QLatin1String(e)))
            return false;
    return true;
}

// How the child ended and what it printed. A run that reaches its end prints two numbers separated
// by a space, its steps and its file operations.
struct SaveRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString output;
};

// The mode says what killAt counts: "step" for steps of the save, "io" for file operations. With 0
// in step mode the save runs to its end.
SaveRun Save(const QString& work, const QString& target, const QString& backup, const char* mode,
             long killAt)
{
    QProcess child;
    child.start(QStringLiteral(KVZ_SAVE_CRASHER),
                {work, target, backup, QLatin1String(mode), QString::number(killAt)});
    SaveRun run;
    // A child that has not finished after 60 seconds is ended and waited for, so the exit code and
    // output below are read from a process that is gone.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.status = child.exitStatus();
    run.output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    return run;
}

} // namespace

// The save is killed at every one of its steps in turn, and at file operations of SQLite spread
// over the whole save. After each kill the project opens, as the next open does it (recovery
// first), and is whole: either the old version with its old .dat, or the new version with its
// new .dat.
TEST(SaveCrashTest, AKilledSaveLeavesTheOldOrTheNewProjectNeverADamagedOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pristine = dir.filePath(QStringLiteral("pristine/house"));
    const QString target = dir.filePath(QStringLiteral("target/house.sdb"));
    const QString work = dir.filePath(QStringLiteral("work/house.sdb"));
    const QString backup = dir.filePath(QStringLiteral("backup"));
    for (const QString& f : QStringList{pristine, target, work, backup + QStringLiteral("/x"),
                                        dir.filePath(QStringLiteral("made/x"))})
        QDir().mkpath(QFileInfo(f).absolutePath());

    // The old project at the target, and a changed working copy of it.
    QString oldDigest;
    QString newDigest;
    {
        // The block destroys the workspace before the project's files are copied.
        engine::Workspace ws;
        const engine::DataSourcePtr old = kvz::test::MakeProject(
            ws, dir.filePath(QStringLiteral("made/house.sdb")), 20, 30, QStringLiteral("made"));
        ASSERT_TRUE(old);
        // The old version reaches the target through the same save function, so its files are laid
        // out as a real save leaves them.
        ASSERT_TRUE(SaveProjectFiles(ws, *old, DatPathFor(old->FilePath()), target, QString()));
        oldDigest = DigestOf(ws, *old);
    }
    for (const char* e : kExtensions)
        ASSERT_TRUE(QFile::copy(QFileInfo(target).absolutePath() + QStringLiteral("/house.") +
                                    QLatin1String(e),
                                pristine + QLatin1Char('.') + QLatin1String(e)));
    // Compares the returned path with the expected one, because the later steps use work directly.
    ASSERT_TRUE(CopyProjectIn(target, QFileInfo(work).absolutePath()) == work);
    {
        engine::Workspace ws;
        const engine::DataSourcePtr changed = ws.OpenDataSource(work, QStringLiteral("kvz"), 14);
        ASSERT_TRUE(changed);
        // Floor 5 had 30 walls, so this adds ids 1050030 to 1050069. With the dropped dataset
        // below, the save has to carry over both additions and a deletion.
        ASSERT_TRUE(kvz::test::AddRecords(*changed, 5, 40));
        ASSERT_TRUE(changed->DeleteDataset(QStringLiteral("x_7")));
        newDigest = DigestOf(ws, *changed);
    }
    ASSERT_TRUE(common::IniWriteString(DatPathFor(work), QStringLiteral("DATA"),
                                       QStringLiteral("Dom"), QStringLiteral("12")));
    const QByteArray oldDat = FileBytes(pristine + QStringLiteral(".dat"));
    const QByteArray newDat = FileBytes(DatPathFor(work));
    // Without a difference in both the digest and the .dat, the loop could not tell the old
    // version from the new one.
    ASSERT_NE(oldDigest, newDigest);
    ASSERT_NE(oldDat, newDat);

    // A save that runs to its end: the number of its steps and file operations.
    const SaveRun full = Save(work, target, backup, "step", 0);
    ASSERT_EQ(full.status, QProcess::NormalExit);
    ASSERT_EQ(full.exitCode, 0);
    ASSERT_EQ(DigestOf(target), newDigest);
    const long steps = full.output.section(QLatin1Char(' '), 0, 0).toLong();
    const long operations = full.output.section(QLatin1Char(' '), 1, 1).toLong();
    ASSERT_GE(steps, 100) << "too few points to kill at";
    ASSERT_GT(operations, 0);

    // Every step, then 60 file operations spread evenly.
    std::vector<std::pair<const char*, long>> points;
    // Steps count from 1, and the last one is included.
    for (long n = 1; n <= steps; ++n)
        points.push_back({"step", n});
    for (long i = 1; i <= 60; ++i)
        points.push_back({"io", std::max(1L, operations * i / 61)});

    int kills = 0;
    int keptOld = 0;
    int gotNew = 0;
    for (const auto& [mode, n] : points) {
        const std::string at = std::string(mode) + " " + std::to_string(n);
        ASSERT_TRUE(RestoreTarget(pristine, target));
        const SaveRun run = Save(work, target, backup, mode, n);
        // Fatal, because a save that was not killed would show nothing about this point.
        ASSERT_EQ(run.status, QProcess::CrashExit) << at << " did not kill the save";
        ++kills;
        QString message;
        // Must come before the digest: an interrupted save may leave the project in a state that
        // only the recovery completes or takes back.
        const Recovery recovery = RecoverInterruptedSave(target, &message);
        ASSERT_NE(recovery, Recovery::Failed) << at << ": " << message.toStdString();
        const QString digest = DigestOf(target);
        const QByteArray dat = FileBytes(DatPathFor(target));
        if (digest == oldDigest) {
            // The .sdb and the .dat must belong to the same version; old records beside a new .dat
            // would be a mixed project.
            EXPECT_EQ(dat, oldDat) << at << ": the old project with another .dat";
            ++keptOld;
        } else {
            // Whatever is not the old version must be exactly the new one. The text DigestOf
            // returns for a project that does not open matches neither and fails here too.
            ASSERT_EQ(digest, newDigest) << at << ": " << digest.toStdString();
            EXPECT_EQ(dat, newDat) << at << ": the new project with another .dat";
            ++gotNew;
        }
        // Nothing of the save is left beside the project.
        const QStringList hidden = QDir(QFileInfo(target).absolutePath())
                                       .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                                       .filter(QRegularExpression(QStringLiteral("^\\.")));
        // The list holds names that start with a dot, which QDir returns on Unix only when hidden
        // files are asked for.
        EXPECT_TRUE(hidden.isEmpty()) << at << ": " << hidden.join(' ').toStdString();
    }
    std::cout << "[ info ] save killed at " << kills << " points (" << steps << " steps, 60 of "
              << operations << " file operations): " << keptOld << " times the old project, "
              << gotNew << " times the new one" << std::endl;
    RecordProperty("kills", kills);
    // Both outcomes must occur, otherwise all the kills fell on one side of the moment when the
    // new version takes over.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(gotNew, 0);
}
