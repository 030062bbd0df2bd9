/*
 * Checks the file name helpers on plain strings and the folder functions on real trees built in
 * temporary folders. MakeFile lays out each tree, and the function under test then lists, measures
 * or deletes it. Symbolic links to a second temporary folder show that neither listing, measuring
 * nor deletion goes through a link into foreign data. The temporary folders remove themselves at
 * the end of each test.
 */
#include "common/file_routines.h"
#include "common/text_file.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace common;

namespace {

// Creates missing parent folders and sets the size without writing any content. A failed ASSERT
// leaves only this helper; the calling test goes on.
void MakeFile(const QString& path, qint64 size = 0)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(file.resize(size));
}

TEST(FileRoutines, NameHelpers)
{
    // Both kinds of slash are stripped, and several in a row at once, but a lone "/" stays because
    // it is the root.
    EXPECT_EQ(ExcludeTrailingBackslashes("C:\\Проекты\\\\"), "C:\\Проекты");
    EXPECT_EQ(ExcludeTrailingBackslashes("/home/user/"), "/home/user");
    EXPECT_EQ(ExcludeTrailingBackslashes("/"), "/");
    EXPECT_EQ(ExcludeTrailingBackslashes(""), "");

    EXPECT_EQ(FileTitle("/home/user/Дом.Ленина.SDB"), "дом.ленина");
    // Only the last extension goes, and the letters are lowered unless the second argument is
    // true.
    EXPECT_EQ(FileTitle("/home/user/Дом.Ленина.SDB", true), "Дом.Ленина");
    EXPECT_EQ(FileTitle("C:\\Work\\Plan.sdb", true), "Plan");
    EXPECT_EQ(FileTitle("noext"), "noext");
    EXPECT_EQ(FileExtLower("/a.b/Plan.SDB"), ".sdb");
    EXPECT_EQ(FileExtLower("/a.b/Plan"), "");
    // The dot belongs to the folder, so the file has no extension.
    EXPECT_EQ(FileExtLower("C:\\dir.x\\file"), "");
    EXPECT_EQ(NameWithoutExt("Plan.v2.sdb"), "Plan.v2");
    EXPECT_EQ(NameWithoutExt("Plan"), "Plan");

    // "*" + the hexadecimal cp1251 bytes of "План.sdb".
    const QString stored = "*CFEBE0ED2E736462";
    EXPECT_EQ(DecodeStoredPath(stored), "План.sdb");
    EXPECT_EQ(DecodeStoredPath("План.sdb"), "План.sdb");
    // The title and extension helpers decode a stored name themselves, so callers may pass either
    // form.
    EXPECT_EQ(FileTitle(stored), "план");
    EXPECT_EQ(FileExtLower(stored), ".sdb");

    // Most forbidden characters become underscores and both quotes become backticks, while the
    // angle brackets stay.
    EXPECT_EQ(ReplaceBadFileNameChars("a*b/c:d?e\\f|g\"h'i<j>k"), "a_b_c_d_e_f_g`h`i<j>k");
}

TEST(FileRoutines, ListFilesMatchesMasksIgnoringCaseAndSorts)
{
    QTemporaryDir dir;
    for (const char* name : {"b.sdb", "A.SDB", "c.sdd", "notes.txt", ".hidden.sdb"})
        MakeFile(dir.filePath(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.sdb"));

    // The folder named folder.sdb matches the mask but is no file, so it is left out. Hidden files
    // count, and sorting ignores letter case, which puts A.SDB before b.sdb.
    EXPECT_EQ(ListFiles(dir.path(), "*.sdb", false),
              QStringList({".hidden.sdb", "A.SDB", "b.sdb"}));
    EXPECT_EQ(ListFiles(dir.path(), "*.sdb;*.SDD", false),
              QStringList({".hidden.sdb", "A.SDB", "b.sdb", "c.sdd"}));
    // A file matching two masks is listed twice.
    EXPECT_EQ(ListFiles(dir.path(), "b.*;*.sdb", false).count("b.sdb"), 2);
    EXPECT_EQ(ListFiles(dir.path(), "*.*", false).size(), 5);
    EXPECT_EQ(ListFiles(dir.path(), "*.txt", true), QStringList({dir.filePath("notes.txt")}));
    // A folder given with a trailing slash must not produce a double slash in the full paths.
    EXPECT_EQ(ListFiles(dir.path() + "/", "*.txt", true), QStringList({dir.filePath("notes.txt")}));
    EXPECT_TRUE(ListFiles(dir.filePath("missing"), "*.*", false).isEmpty());
    // An empty mask list matches nothing; it does not mean all files.
    EXPECT_TRUE(ListFiles(dir.path(), "", false).isEmpty());
}

TEST(FileRoutines, ListSubfoldersAndRecursiveListing)
{
    QTemporaryDir dir;
    MakeFile(dir.filePath("top.gml"));
    MakeFile(dir.filePath("Мебель/стол.gml"));
    MakeFile(dir.filePath("Мебель/Кухня/плита.GML"));
    MakeFile(dir.filePath("Мебель/readme.txt"));
    MakeFile(dir.filePath("деревья/дуб.gml"));
    MakeFile(dir.filePath(".cache/x.gml"));
    QTemporaryDir outside;
    MakeFile(outside.filePath("чужой.gml"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("link")));

    // The result holds the plain file top.gml and the link as well as folders, but not the hidden
    // .cache.
    EXPECT_EQ(ListSubfolders(dir.path(), false),
              QStringList({"link", "top.gml", "деревья", "Мебель"}));
    EXPECT_EQ(ListSubfolders(dir.path(), true).first(), dir.filePath("link"));

    // Files of a folder come before those of its subfolders. Unlike the listing above, .cache is
    // entered here, but the link is not, so the file outside does not appear.
    EXPECT_EQ(ListFilesRecursive(dir.path(), "*.gml", ""),
              QStringList({"top.gml", ".cache/x.gml", "деревья/дуб.gml", "Мебель/стол.gml",
                           "Мебель/Кухня/плита.GML"}));
    // The third argument is put before each path relative to the start folder.
    EXPECT_EQ(ListFilesRecursive(dir.filePath("Мебель"), "*.gml", "lib/"),
              QStringList({"lib/стол.gml", "lib/Кухня/плита.GML"}));
    EXPECT_EQ(
        ListFilesRecursive(dir.filePath("Мебель"), "*.gml", "", true),
        QStringList({dir.filePath("Мебель/стол.gml"), dir.filePath("Мебель/Кухня/плита.GML")}));
}

TEST(FileRoutines, DeleteFolderTreeRemovesLinksButNeverWhatTheyPointTo)
{
    QTemporaryDir outside;
    MakeFile(outside.filePath("keep/data.sdb"), 10);
    MakeFile(outside.filePath("single.sdb"), 10);

    QTemporaryDir parent;
    const QString cache = parent.filePath("Cache");
    MakeFile(cache + "/22-01-01 10-00-00/kvz.sdb", 100);
    MakeFile(cache + "/22-01-01 10-00-00/.hidden", 1);
    MakeFile(cache + "/read-only/file.dat", 5);
    QFile::setPermissions(cache + "/read-only/file.dat", QFileDevice::ReadOwner);
    // On Unix an entry can be removed only from a folder with write permission, so for an ordinary
    // user the deletion has to restore that permission first.
    QFile::setPermissions(cache + "/read-only", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(outside.filePath("keep"), cache + "/linked folder"));
    ASSERT_TRUE(QFile::link(outside.filePath("single.sdb"), cache + "/22-01-01 10-00-00/l.sdb"));
    // A link without a target does not exist for QFileInfo::exists, yet it must be removed or the
    // folder would not be empty.
    ASSERT_TRUE(QFile::link(parent.filePath("nowhere"), cache + "/dangling"));

    EXPECT_TRUE(DeleteFolderTree(cache));
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep/data.sdb")));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("single.sdb")));
    EXPECT_TRUE(DeleteFolderTree(cache)); // already gone

    // A link given as the folder itself goes as a link.
    ASSERT_TRUE(QFile::link(outside.filePath("keep"), parent.filePath("direct")));
    EXPECT_TRUE(DeleteFolderTree(parent.filePath("direct")));
    // isSymLink asks about the link itself, whereas exists would follow it.
    EXPECT_FALSE(QFileInfo(parent.filePath("direct")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep/data.sdb")));
}

TEST(FileRoutines, FolderSizeCountsFilesAndStops)
{
    QTemporaryDir dir;
    MakeFile(dir.filePath("a"), 100);
    MakeFile(dir.filePath("sub/b"), 20);
    MakeFile(dir.filePath("sub/deeper/c"), 3);
    QTemporaryDir outside;
    MakeFile(outside.filePath("big"), 1000000);
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("link")));

    int count = 0;
    // A limit of 0 means no limit. The sizes add up as 100 + 20 + 3 = 123.
    EXPECT_EQ(FolderSize(dir.path(), 0, count), 123);
    EXPECT_EQ(count, 4); // three files and the link, whose target is not measured

    count = 0;
    const qint64 partial = FolderSize(dir.path(), 2, count);
    EXPECT_EQ(count, 2);
    // Which two entries come first is left open; even the two largest give only 120.
    EXPECT_LT(partial, 123);

    // The counter is read as well as written: starting at the limit, the call measures nothing.
    count = 2;
    EXPECT_EQ(FolderSize(dir.path(), 2, count), 0);
    count = 0;
    EXPECT_EQ(FolderSize(dir.filePath("missing"), 0, count), 0);
    EXPECT_EQ(count, 0);
}

// Two files of 3 GiB make 6442450944 bytes, more than even an unsigned 32-bit number holds, so the
// sum must be kept in 64 bits throughout.
TEST(FileRoutines, FolderSizeGoesBeyondTwoGigabytes)
{
    QTemporaryDir dir;
    // Sparse files: sizes without the disk space.
    const qint64 big = 3LL * 1024 * 1024 * 1024;
    MakeFile(dir.filePath("one"), big);
    MakeFile(dir.filePath("sub/two"), big);
    int count = 0;
    EXPECT_EQ(FolderSize(dir.path(), 0, count), 2 * big);
    EXPECT_EQ(count, 2);
}

} // namespace
