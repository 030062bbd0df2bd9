/*
 * Measures what one write batch leaves behind when its process is killed. The test builds a base
 * datasource, runs the batch to its end on one copy, then runs it again on fresh copies that are
 * killed at chosen file operations. The complete run has to come first, as it gives both the
 * operation count that the kill points are spread over and the digest of a whole batch. After a
 * kill, the text from Digest must equal the digest before the batch or the one after it; anything
 * else is a partial batch.
 */
#include "engine_fixture.h"

#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <iostream>
#include <set>

using namespace engine;
using kvz::test::Square;
using kvz::test::TextField;
using kvz::test::WideBounds;

namespace {

// Gives the first row of SQLite's report, "ok" for a sound file. A failed open, prepare or step
// leaves "cannot open", which fails the callers' comparison as well. The connection is read-only
// and so cannot roll back a leftover journal; the test calls Digest first, which opens the
// datasource through the engine.
QString IntegrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // SQLite usually hands back a handle even when the open fails, so it is closed on both paths;
    // closing null does nothing.
    sqlite3_close(db);
    return result;
}

// The whole content of object_1 (ids, fields, bounds) and of the spatial index, as text.
QString Digest(const QString& sdb, QString* error)
{
    Workspace ws;
    auto ds = ws.OpenDataSource(sdb, QStringLiteral("check"), 14);
    if (!ds) {
        *error = EngineError().Description();
        // Empty text means "did not open" and nothing else: a datasource that opens gives at least
        // a record count and a newline.
        return {};
    }
    auto d = ds->Datasets().Item(QStringLiteral("object_1"));
    auto rs = d->Query(QString());
    QString out = QString::number(rs->RecordCount()) + QLatin1Char('\n');
    for (bool ok = rs->MoveFirst(); ok; ok = rs->MoveNext()) {
        const Rect b = rs->GetGeometry()->Bounds();
        out += QStringLiteral("%1|%2|%3|%4,%5\n")
                   .arg(rs->GetID())
                   .arg(rs->GetFieldValueText(QStringLiteral("id_")),
                        rs->GetFieldValueText(QStringLiteral("type_")))
                   .arg(b.Left)
                   .arg(b.Top);
    }
    // The spatial index is asked separately from the table, so an index that disagrees with the
    // records changes the digest even when the records are right.
    out += QString::number(d->QueryByBounds(WideBounds())->RecordCount());
    return out;
}

// QFile::copy does not overwrite, hence the removals; their results are ignored because the first
// copy has nothing to remove. The two files form one datasource and are copied together.
bool CopyPair(const QString& fromBase, const QString& toBase)
{
    QFile::remove(toBase + ".sdb");
    QFile::remove(toBase + ".sdd");
    return QFile::copy(fromBase + ".sdb", toBase + ".sdb") &&
           QFile::copy(fromBase + ".sdd", toBase + ".sdd");
}

} // namespace

// A process killed with SIGKILL anywhere inside a write batch leaves a datasource that opens,
// passes SQLite's integrity check and holds the batch whole or not at all.
TEST(CrashTest, KilledWriterLeavesTheBatchWholeOrAbsent)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    {
        // This scope releases the workspace and its recordset before the files are read and copied
        // below.
        Workspace ws;
        auto ds = ws.CreateDataSource(base + ".sdb", QStringLiteral("kvz"), 14);
        ASSERT_TRUE(ds);
        auto d = ds->CreateDataset(QStringLiteral("object_1"), kDatasetMixed, 0, WideBounds());
        ASSERT_TRUE(d->CreateField(TextField(QStringLiteral("id_"))));
        ASSERT_TRUE(d->CreateField(TextField(QStringLiteral("type_"))));
        ASSERT_TRUE(d->CreateIndex(QStringLiteral("type_")));
        // The condition is false for every record, so the recordset starts empty and serves only
        // for adding.
        auto rs = d->Query(QStringLiteral("-1>0"));
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(rs->AddNew(Square(-i, -i, 1)));
            rs->SetFieldValue(QStringLiteral("id_"), QString::number(1000000 + i));
            rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("wall"));
            ASSERT_TRUE(rs->Update());
        }
    }
    QString error;
    const QString before = Digest(base + ".sdb", &error);
    ASSERT_FALSE(before.isEmpty()) << error.toStdString();

    // A full run tells how many file operations the batch makes, and what "whole" looks like.
    const QString full = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(CopyPair(base, full));
    QProcess p;
    p.start(QStringLiteral(KVZ_CRASH_WRITER), {full + ".sdb", QStringLiteral("0")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const long total = p.readAllStandardOutput().trimmed().toLong();
    // With 61 operations the spread below already gives 61 different points, enough for the check
    // of at least 50 kills.
    ASSERT_GT(total, 60);
    const QString after = Digest(full + ".sdb", &error);
    // If both digests were equal, every result would count as absent and a whole batch could not
    // be told apart.
    ASSERT_NE(after, before);

    // The set drops points that both loops choose. For 1000 operations the first loop gives 1, 16,
    // 32 and so on up to 1000, since it multiplies before dividing; the second adds 988 to 1000.
    std::set<long> points;
    constexpr int kPoints = 64;
    for (int i = 0; i < kPoints; ++i)
        points.insert(1 + static_cast<long>(i) * (total - 1) / (kPoints - 1));
    // The last few operations are the commit: try each of them.
    for (long k = std::max(1L, total - 12); k <= total; ++k)
        points.insert(k);

    int killed = 0, whole = 0, absent = 0;
    const QString run = dir.filePath(QStringLiteral("run"));
    for (long k : points) {
        ASSERT_TRUE(CopyPair(base, run));
        QProcess child;
        child.start(QStringLiteral(KVZ_CRASH_WRITER), {run + ".sdb", QString::number(k)});
        ASSERT_TRUE(child.waitForFinished(60000));
        // A normal exit would mean that operation k was not reached, and the run would say nothing
        // about a kill.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "not killed at " << k;
        ++killed;

        const QString state = Digest(run + ".sdb", &error);
        ASSERT_FALSE(state.isEmpty())
            << "does not open after a kill at " << k << ": " << error.toStdString();
        EXPECT_EQ(IntegrityOf(run + ".sdb"), QStringLiteral("ok")) << k;
        EXPECT_EQ(IntegrityOf(run + ".sdd"), QStringLiteral("ok")) << k;
        if (state == before)
            ++absent;
        else if (state == after)
            ++whole;
        else
            ADD_FAILURE() << "a partial batch after a kill at operation " << k << " of " << total;
    }
    EXPECT_GE(killed, 50);
    // No whole batch is demanded, because that depends on a kill landing after the commit has
    // taken effect.
    EXPECT_GT(absent, 0);
    std::cout << "[ crash    ] " << killed << " kills over " << total
              << " file operations: " << absent << " batches absent, " << whole << " whole\n";
    ::testing::Test::RecordProperty("kills", killed);
}
