// Library files changed entry by entry: the rest of the file as it was, the new text one the
// engine loads, and a file left alone when the change cannot be made.

#include "tests/engine/engine_fixture.h"

#include "engine/engine_error.h"
#include "engine/library_file.h"
#include "engine/resource_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kvz::test {
namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

const QByteArray kLines = "# Lines of a test\n"
                          "KVZLIB LINES 1\n"
                          "\n"
                          "# the first\n"
                          "ENTRY 10 One\n"
                          "  PEN 0 1\n"
                          "END\n"
                          "\n"
                          "ENTRY 11 Two\n"
                          "  PEN 0 1 2 1\n"
                          "END\n"
                          "# the end\n";

TEST(LibraryFile, AnEntryGoesWithItsCommentAndTheRestStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.lsl"));
    Write(path, kLines);
    ASSERT_TRUE(engine::RemoveLibraryFileEntry(path, engine::LibraryKind::Lines, 10))
        << engine::EngineError().Description().toStdString();
    EXPECT_EQ(Read(path), QByteArray("# Lines of a test\nKVZLIB LINES 1\n\nENTRY 11 Two\n"
                                     "  PEN 0 1 2 1\nEND\n# the end\n"));
    // No such entry, or a file of another kind: nothing changes.
    EXPECT_FALSE(engine::RemoveLibraryFileEntry(path, engine::LibraryKind::Lines, 10));
    EXPECT_FALSE(engine::RemoveLibraryFileEntry(path, engine::LibraryKind::Fills, 11));
    EXPECT_EQ(Read(path).count("ENTRY"), 1);
}

TEST(LibraryFile, EntriesOfAnotherFileReplaceTheirCodeOrComeAtTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.lsl"));
    const QString other = dir.filePath(QStringLiteral("other.lsl"));
    Write(path, kLines);
    Write(other, "KVZLIB LINES 1\n# newer\nENTRY 11 Two again\n  PEN 0 2\nEND\n"
                 "ENTRY 12 Three\n  MARK TICK 5 1\nEND\nENTRY 13 Four\n  PEN 0 3\nEND\n");
    ASSERT_TRUE(engine::AddLibraryFileEntries(path, other, engine::LibraryKind::Lines, {12, 11}))
        << engine::EngineError().Description().toStdString();
    EXPECT_EQ(Read(path), QByteArray("# Lines of a test\nKVZLIB LINES 1\n\n# the first\n"
                                     "ENTRY 10 One\n  PEN 0 1\nEND\n\n# newer\n"
                                     "ENTRY 11 Two again\n  PEN 0 2\nEND\n\n"
                                     "ENTRY 12 Three\n  MARK TICK 5 1\nEND\n# the end\n"));
    engine::LineLibrary loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Name(11), QStringLiteral("Two again"));
    EXPECT_EQ(loaded.FilePath(), path);

    // A code the other file lacks, or a source that is no library of the kind: nothing changes.
    const QByteArray now = Read(path);
    EXPECT_FALSE(engine::AddLibraryFileEntries(path, other, engine::LibraryKind::Lines, {99}));
    const QString fills = dir.filePath(QStringLiteral("f.bru"));
    Write(fills, "KVZLIB FILLS 1\nENTRY 20 F\n  TILE 2 2\n  LINE 0 0 2 2\nEND\n");
    EXPECT_FALSE(engine::AddLibraryFileEntries(path, fills, engine::LibraryKind::Lines, {20}));
    EXPECT_EQ(Read(path), now);
}

} // namespace
} // namespace kvz::test
