/*
 * Checks how INI text is read, changed and stored, then which folder a file goes to when its name
 * carries none. Most tests write bytes or call a writer, read back through the Ini functions and,
 * where layout matters, compare the raw bytes, so encoding, line ends and line order are checked
 * apart from the parser. The fixture points the program folder and the user configuration folder
 * into a temporary folder, so bare names stay out of real settings. The ProgramPaths tests hand
 * their folders straight to the detail functions instead of going through the environment.
 */
#include "common/ini_file.h"
#include "common/program_paths.h"
#include "common/text_file.h"
#include "tests/common/scoped_env.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace common;
using kvz::test::ScopedEnv;

namespace {

// A file that cannot be opened and an empty file both give an empty array, so a test that cares
// about the difference has to ask QFileInfo too. The file is opened without text mode, so CrLf
// pairs arrive untouched.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failure here does
// not stop the calling test by itself. WriteOnly truncates, so a loop can reuse one path, and the
// QFile destructor flushes before the caller reads the file back.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class IniFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Has to stay above the two variables below, whose initializers use its path. Members are
    // destroyed in reverse order, so the environment is restored before the folder is removed.
    QTemporaryDir dir_;
    ScopedEnv programDir_{kProgramDirVariable, dir_.path().toUtf8()};
    // Moves the user's folder under the temporary one: a bare name that cannot go to the program
    // folder ends up in config/quonkvzru there.
    ScopedEnv configHome_{"XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8()};
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated)
{
    const QString path = Path("missing.dat");
    EXPECT_EQ(IniReadString(path, "DATA", "Oblast", "по умолчанию"), "по умолчанию");
    EXPECT_EQ(IniReadString(path, "DATA", "Oblast"), "");
    EXPECT_FALSE(IniSectionExists(path, "DATA"));
    EXPECT_TRUE(IniSectionNames(path).isEmpty());
    // Checked last, after each kind of read above has had its chance to create the file.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(IniFileTest, WriteCreatesCp1251FileWithCrLf)
{
    const QString path = Path("new.dat");
    ASSERT_TRUE(IniWriteString(path, "DATA", "Oblast", "Московская"));
    ASSERT_TRUE(IniWriteString(path, "DATA", "Raion", "Ленинский"));
    ASSERT_TRUE(IniWriteString(path, "LAYER_1", "Litera", "А"));
    // Compares the whole layout: the second key sits directly under the first, a new section is
    // set off by one empty line, and the last line also ends with CrLf.
    EXPECT_EQ(ReadBytes(path), ToCp1251("[DATA]\r\nOblast=Московская\r\nRaion=Ленинский\r\n\r\n"
                                        "[LAYER_1]\r\nLitera=А\r\n"));
    EXPECT_EQ(IniReadString(path, "DATA", "Oblast"), "Московская");
    EXPECT_EQ(IniReadString(path, "LAYER_1", "Litera"), "А");
}

TEST_F(IniFileTest, TextOutsideCp1251IsKeptWholeAsUtf8)
{
    const QString path = Path("utf8.dat");
    // The signs ² and ≈ do not exist in cp1251, while the middle dot does. One such character
    // decides the encoding of the whole file, so the Oblast line, stored as cp1251 by the first
    // write, has to be converted as well.
    const QString area = QString::fromUtf8("Площадь 12 м² · ≈");
    ASSERT_TRUE(IniWriteString(path, "DATA", "Oblast", "Московская"));
    ASSERT_TRUE(IniWriteString(path, "DATA", "InvObjName", area));
    // The expected bytes begin with the section line, so the UTF-8 form is written without a byte
    // order mark and has to be recognized by its content on the next read.
    EXPECT_EQ(ReadBytes(path),
              QString("[DATA]\r\nOblast=Московская\r\nInvObjName=" + area + "\r\n").toUtf8());
    EXPECT_EQ(IniReadString(path, "DATA", "InvObjName"), area);
    EXPECT_EQ(IniReadString(path, "DATA", "Oblast"), "Московская");

    // Once the last such character is gone the file is cp1251 again.
    ASSERT_TRUE(IniWriteString(path, "DATA", "InvObjName", "Дом"));
    EXPECT_EQ(ReadBytes(path), ToCp1251("[DATA]\r\nOblast=Московская\r\nInvObjName=Дом\r\n"));
}

TEST_F(IniFileTest, ReadsHandMadeCp1251AndUtf8Files)
{
    const QString cp1251 = Path("cp1251.dat");
    WriteBytes(cp1251, ToCp1251("[Раздел]\r\nКлюч=значение\r\n"));
    // Folding of case has to work on decoded text: comparing bytes with ASCII rules would miss
    // both the Cyrillic section and the Cyrillic key.
    EXPECT_EQ(IniReadString(cp1251, "РАЗДЕЛ", "ключ"), "значение");

    const QString utf8 = Path("utf8.dat");
    // No byte order mark and plain LF line ends. Taken for cp1251, these bytes would give other
    // letters and the section would not be found.
    WriteBytes(utf8, QString("[Раздел]\nКлюч=значение²\n").toUtf8());
    EXPECT_EQ(IniReadString(utf8, "раздел", "КЛЮЧ"), "значение²");

    const QString bom = Path("bom.dat");
    // The mark has to be dropped before parsing, or the first line would not begin with a bracket
    // and section A would be lost.
    WriteBytes(bom, "\xEF\xBB\xBF[A]\r\nk=v\r\n");
    EXPECT_EQ(IniReadString(bom, "A", "k"), "v");

    const QString oldMac = Path("cr.dat");
    // A lone CR ends a line too, and the last line needs no end at all. Without that rule the
    // whole text would be one line and j would not be a key.
    WriteBytes(oldMac, "[A]\rk=v\rj=w");
    EXPECT_EQ(IniReadString(oldMac, "A", "j"), "w");
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase)
{
    const QString path = Path("case.dat");
    ASSERT_TRUE(IniWriteString(path, "INTERFACE", "BigFont", "0"));
    ASSERT_TRUE(IniWriteString(path, "interface", "BIGFONT", "1"));
    ASSERT_TRUE(IniWriteString(path, "Этаж", "Литера", "Б"));
    EXPECT_EQ(IniReadString(path, "Interface", "bigfont"), "1");
    EXPECT_EQ(IniReadString(path, "ЭТАЖ", "литера"), "Б");
    // A section keeps the spelling it was created with; the later write to "interface" neither
    // renames it nor adds another.
    EXPECT_EQ(IniSectionNames(path), QStringList({"INTERFACE", "Этаж"}));
    // The count is case sensitive, so 1 means the line now carries the spelling of the last write.
    // A second line appended below BigFont would also give 1, but then the read above would have
    // found the first key and returned "0".
    EXPECT_EQ(ReadBytes(path).count("BIGFONT"), 1) << ReadBytes(path).constData();
}

TEST_F(IniFileTest, ValuesAreTrimmedAndLoseOnePairOfQuotes)
{
    struct Case {
        const char* line;
        const char* value;
    };
    // Outer blanks go first, then one pair of equal quotes, and nothing is trimmed after that: the
    // quoted "  inner blanks " followed by a blank loses the outer blank, then the quotes, and
    // keeps the blanks inside. A lone quote or two different ones are no pair and stay. The first
    // equals sign ends the key, so k=a=b gives a=b.
    const Case cases[] = {
        {"k=plain", "plain"},
        {"k=  padded\t ", "padded"},
        {"  k  =  spaced key", "spaced key"},
        {"k=\"double\"", "double"},
        {"k='single'", "single"},
        {"k= \"  inner blanks \" ", "  inner blanks "},
        {"k=\"\"twice\"\"", "\"twice\""},
        {"k=\"unbalanced", "\"unbalanced"},
        {"k=\"mixed'", "\"mixed'"},
        {"k=\"", "\""},
        {"k=", ""},
        {"k=a=b", "a=b"},
    };
    const QString path = Path("quotes.dat");
    for (const Case& c : cases) {
        WriteBytes(path, QByteArray("[S]\r\n") + c.line + "\r\n");
        // None of the expected values is "default", so a key that was not found cannot pass for
        // one that was read. This matters for "k=", which has to give an empty value and not the
        // default.
        EXPECT_EQ(IniReadString(path, "S", "k", "default"), QString::fromUtf8(c.value)) << c.line;
    }
}

TEST_F(IniFileTest, ValuesThatReadingWouldChangeRoundTrip)
{
    const QString path = Path("roundtrip.dat");
    // Stored bare, some of these would come back changed: " leading" would lose its blank and the
    // quoted texts their quotes, so the writer has to protect them. The last two look like a
    // comment and a section header, but they follow "k=" on their line and have to stay values.
    const QString values[] = {" leading", "trailing ", "\"quoted\"",      "'single'",       "\"",
                              "",         "a = b",     "; not a comment", "[not a section]"};
    // Each pass overwrites the same key, so a value also has to replace the one before it
    // completely, whatever form that one was stored in.
    for (const QString& value : values) {
        ASSERT_TRUE(IniWriteString(path, "S", "k", value));
        EXPECT_EQ(IniReadString(path, "S", "k", "default"), value) << value.toStdString();
    }
}

TEST_F(IniFileTest, ReadIsCutAtTheLimitButTheFileKeepsEverything)
{
    const QString path = Path("long.dat");
    // One such letter is one QChar and one cp1251 byte, so characters and stored bytes can be
    // counted alike; 3000 is well above the limit.
    const QString value(3000, QChar(u'ж'));
    ASSERT_TRUE(IniWriteString(path, "S", "k", value));
    EXPECT_EQ(IniReadString(path, "S", "k"), value.left(kIniReadLimit));
    // Fixes the limit as a number. The check above alone would accept a different kIniReadLimit.
    EXPECT_EQ(IniReadString(path, "S", "k").size(), 2047);
    // Only reading shortens the value; the file holds all 3000 letters.
    EXPECT_TRUE(ReadBytes(path).contains(ToCp1251(value)));
}

TEST_F(IniFileTest, SectionWithoutKeysCountsAsMissing)
{
    const QString path = Path("sections.dat");
    // A section exists once it has a key line. Neither an empty line nor a comment counts, so of
    // these only FULL is there for a caller.
    WriteBytes(path, "[EMPTY]\r\n\r\n[COMMENTED]\r\n; only a comment\r\n[FULL]\r\nk=v\r\n");
    EXPECT_FALSE(IniSectionExists(path, "EMPTY"));
    EXPECT_FALSE(IniSectionExists(path, "COMMENTED"));
    EXPECT_TRUE(IniSectionExists(path, "full"));
    EXPECT_FALSE(IniSectionExists(path, "ABSENT"));
    EXPECT_EQ(IniReadString(path, "EMPTY", "k", "d"), "d");
}

TEST_F(IniFileTest, FirstSectionAndKeyOfANameWin)
{
    const QString path = Path("duplicates.dat");
    WriteBytes(path,
               "[A]\r\nk=first\r\nk=second\r\n[B]\r\nk=b\r\n[a]\r\nk=third\r\nj=only later\r\n");
    EXPECT_EQ(IniReadString(path, "A", "k"), "first");
    // [a] is the same name as [A], yet its keys are not merged into the first section, so j stays
    // out of reach although the file contains it.
    EXPECT_EQ(IniReadString(path, "A", "j", "missing"), "missing");
    // The write has to change the first k of the first section, the same line a read picks.
    // Changing the second one would leave the next read at "first".
    ASSERT_TRUE(IniWriteString(path, "A", "k", "new"));
    EXPECT_EQ(IniReadString(path, "A", "k"), "new");
    EXPECT_EQ(IniReadString(path, "B", "k"), "b");
}

TEST_F(IniFileTest, EraseSectionRemovesItsKeysAndKeepsTheRest)
{
    const QString path = Path("erase.dat");
    WriteBytes(path, "; head comment\r\n[LASTFILES]\r\nLastFile1=/a.sdb\r\nLastFile2=/b.sdb\r\n"
                     "[INTERFACE]\r\nBIGFONT=1\r\n[lastfiles]\r\nLastFile3=/c.sdb\r\n");
    // Erases each section of that name, not just the one a read would use. If only the first went,
    // [lastfiles] would become the first of its name and LastFile3 would come back.
    ASSERT_TRUE(IniEraseSection(path, "LastFiles"));
    EXPECT_FALSE(IniSectionExists(path, "LASTFILES"));
    EXPECT_EQ(IniReadString(path, "LASTFILES", "LastFile3", "gone"), "gone");
    EXPECT_EQ(IniReadString(path, "INTERFACE", "BIGFONT"), "1");
    // Lines above the first header belong to no section, so erasing leaves them at the top.
    EXPECT_TRUE(ReadBytes(path).startsWith("; head comment\r\n"));

    // A rewrite of the section starts from scratch.
    ASSERT_TRUE(IniWriteString(path, "LASTFILES", "LastFile1", "/d.sdb"));
    EXPECT_EQ(IniReadString(path, "LASTFILES", "LastFile1"), "/d.sdb");
    EXPECT_EQ(IniReadString(path, "LASTFILES", "LastFile2", "gone"), "gone");
}

TEST_F(IniFileTest, EraseSectionOfAMissingFileCreatesItEmpty)
{
    const QString path = Path("erase-missing.dat");
    // Nothing to erase still counts as success, and the result is saved all the same: a file of
    // zero bytes.
    EXPECT_TRUE(IniEraseSection(path, "DATA"));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(IniFileTest, NewKeysJoinTheirSectionAndOtherLinesStay)
{
    const QString path = Path("order.dat");
    WriteBytes(path, "[A]\r\na1=1\r\n\r\n[B]\r\nb1=1\r\n");
    ASSERT_TRUE(IniWriteString(path, "A", "a2", "2"));
    // The new key goes after the last key of its section and before the empty line, which keeps
    // separating [A] from [B]. Added at the end of the text, a2 would have become a key of [B].
    EXPECT_EQ(ReadBytes(path), "[A]\r\na1=1\r\na2=2\r\n\r\n[B]\r\nb1=1\r\n");
}

TEST_F(IniFileTest, TextsTheFormatCannotHoldAreRefusedAndChangeNothing)
{
    const QString path = Path("refused.dat");
    ASSERT_TRUE(IniWriteString(path, "S", "k", "v"));
    // The snapshot is compared only after all the refusals, so a single one that touched the file
    // would show.
    const QByteArray before = ReadBytes(path);
    // A line break would end the value early and turn its rest into a line of its own.
    EXPECT_FALSE(IniWriteString(path, "S", "k", "two\nlines"));
    EXPECT_FALSE(IniWriteString(path, "S", "k", "two\rlines"));
    // Written out, this would be a=b=v, which reads back as key a with the value b=v.
    EXPECT_FALSE(IniWriteString(path, "S", "a=b", "v"));
    EXPECT_FALSE(IniWriteString(path, "S", "", "v"));
    EXPECT_FALSE(IniWriteString(path, "S]", "k", "v"));
    // A key line that begins with a bracket could be taken for a section header.
    EXPECT_FALSE(IniWriteString(path, "S", "[k", "v"));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(IniFileTest, WriteReplacesTheFileInsteadOfRewritingIt)
{
    // A hard link still shows the old content when the new one was written beside and renamed.
    const QString path = Path("atomic.dat");
    const QString link = Path("atomic-old.dat");
    ASSERT_TRUE(IniWriteString(path, "S", "k", "old"));
    // The global qualifier is needed because the local variable link hides the POSIX function.
    // Both names refer to one file at this point, so truncating and rewriting it in place would
    // change what the second name shows too.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(IniWriteString(path, "S", "k", "new"));
    EXPECT_EQ(IniReadString(path, "S", "k"), "new");
    EXPECT_EQ(IniReadString(link, "S", "k"), "old");
}

TEST_F(IniFileTest, WriteIntoAFolderThatDoesNotExistFails)
{
    // A missing file is created, but a missing folder on an explicit path is not; the call reports
    // failure instead.
    EXPECT_FALSE(IniWriteString(Path("no/such/folder/x.dat"), "S", "k", "v"));
    EXPECT_FALSE(IniEraseSection(Path("no/such/folder/x.dat"), "S"));
}

TEST_F(IniFileTest, BareNameIsAFileOfTheProgramFolderWhateverTheCurrentFolder)
{
    QTemporaryDir elsewhere;
    const QString oldCurrent = QDir::currentPath();
    // The current folder belongs to the whole process, so it has to be put back before the test
    // ends.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const bool written = IniWriteString("settings.dat", "INTERFACE", "BIGFONT", "1");
    const QString read = IniReadString("settings.dat", "INTERFACE", "BIGFONT");
    // Restored ahead of the first check on the results: a failing ASSERT_TRUE would otherwise
    // leave the test with the process still inside a folder that is about to be deleted. That is
    // why both results are kept in variables first.
    QDir::setCurrent(oldCurrent);
    ASSERT_TRUE(written);
    EXPECT_EQ(read, "1");
    EXPECT_TRUE(QFileInfo::exists(Path("settings.dat")));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("settings.dat")));
    EXPECT_EQ(IniReadString(Path("settings.dat"), "INTERFACE", "BIGFONT"), "1");
}

TEST_F(IniFileTest, BareNameGoesToTheUserFolderWhenTheProgramFolderIsNotWritable)
{
    // Covers the fixture's value for this test only; on destruction the fixture's value is put
    // back. A program folder that does not exist counts as not writable.
    const ScopedEnv readOnlyProgram(kProgramDirVariable, Path("not-there").toUtf8());
    EXPECT_FALSE(IsProgramDirWritable());
    EXPECT_EQ(IniReadString("settings.dat", "INTERFACE", "BIGFONT", "d"), "d");
    ASSERT_TRUE(IniWriteString("settings.dat", "INTERFACE", "BIGFONT", "1"));
    // Unlike a folder on an explicit path, the user's folder is created by the first write.
    EXPECT_TRUE(QFileInfo::exists(Path("config/quonkvzru/settings.dat")));
    EXPECT_EQ(IniReadString("settings.dat", "INTERFACE", "BIGFONT"), "1");
}

// An installed program: its folder is no place to write (here it is not there at all, which
// no user can write, root included) and the file ships in the share folder beside it.
TEST_F(IniFileTest, AShippedFileIsReadThenCopiedToTheUserFolderOnTheFirstWrite)
{
    const QString program = Path("prefix/bin");
    const QString shared = Path("prefix/share/quonkvzru");
    // Creates only the share folder; prefix/bin stays missing until the end, which the last check
    // relies on.
    ASSERT_TRUE(QDir().mkpath(shared));
    WriteBytes(shared + "/libabris.dat", ToCp1251("[STYLE]\r\nitem_0=Дерево\r\n"));
    QFile::setPermissions(shared + "/libabris.dat", QFileDevice::ReadOwner);
    const ScopedEnv installed(kProgramDirVariable, program.toUtf8());
    ASSERT_FALSE(IsProgramDirWritable());
    EXPECT_EQ(IniReadString("libabris.dat", "STYLE", "item_0"), "Дерево");
    ASSERT_TRUE(IniWriteString("libabris.dat", "STYLE", "item_1", "Куст"));
    // The user's file now answers for the bare name. Had the first write started from an empty
    // file, item_1 would be there but the shipped item_0 would be hidden.
    EXPECT_EQ(IniReadString("libabris.dat", "STYLE", "item_0"), "Дерево");
    EXPECT_EQ(IniReadString("libabris.dat", "STYLE", "item_1"), "Куст");
    EXPECT_EQ(IniReadString(Path("config/quonkvzru/libabris.dat"), "STYLE", "item_1"), "Куст");
    EXPECT_EQ(IniReadString(shared + "/libabris.dat", "STYLE", "item_1", "none"), "none");
    EXPECT_FALSE(QFileInfo::exists(program));
}

} // namespace

namespace {

TEST(ProgramPaths, ReadOnlyProgramFolderSendsWritesToTheUserFolderWithTheShippedKeys)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    const QString user = dir.filePath("user");
    ASSERT_TRUE(QDir().mkpath(program));
    WriteBytes(program + "/libabris.dat", ToCp1251("[STYLE]\r\nitem_0=Дерево\r\n"));
    QFile::setPermissions(program + "/libabris.dat", QFileDevice::ReadOwner);

    // Fills the folders in order: program, its writable flag, share, user. The flag is given by
    // hand, so the outcome does not depend on real permissions, and the share folder is never
    // created, which leaves the program folder as the one place with a shipped copy.
    const auto ResolveProgramFile = [&](const QString& programDir, bool writable,
                                        const QString& userDir, const QString& name,
                                        bool forWrite) {
        return detail::ResolveProgramFile({programDir, writable, dir.filePath("share"), userDir},
                                          name, forWrite);
    };
    // Reads see the shipped copy until the user has one; nothing is created by reading.
    EXPECT_EQ(ResolveProgramFile(program, false, user, "libabris.dat", false),
              program + "/libabris.dat");
    // This name ships nowhere, so a read gets the path in the user's folder even though no file is
    // there yet.
    EXPECT_EQ(ResolveProgramFile(program, false, user, "settings.dat", false),
              user + "/settings.dat");
    EXPECT_FALSE(QFileInfo::exists(user));

    // Asking for a path to write makes the folder and the copy at once. The write below gets a
    // full path, which neither creates folders nor looks for shipped content, so item_0 can only
    // come from this call.
    const QString target = ResolveProgramFile(program, false, user, "libabris.dat", true);
    EXPECT_EQ(target, user + "/libabris.dat");
    ASSERT_TRUE(IniWriteString(target, "STYLE", "item_1", "Куст"));
    EXPECT_EQ(IniReadString(target, "STYLE", "item_0"), "Дерево");
    EXPECT_EQ(IniReadString(target, "STYLE", "item_1"), "Куст");
    EXPECT_EQ(IniReadString(program + "/libabris.dat", "STYLE", "item_1", "none"), "none");
    // From now on the user's copy is the one read.
    EXPECT_EQ(ResolveProgramFile(program, false, user, "libabris.dat", false), target);

    // A writable program folder keeps its files; a name with a folder is taken as it is.
    EXPECT_EQ(ResolveProgramFile(program, true, user, "settings.dat", true),
              program + "/settings.dat");
    // Returned unchanged although it asks for writing and the program folder is read-only; the
    // folders are consulted for bare names only.
    EXPECT_EQ(ResolveProgramFile(program, false, user, "/x/y.dat", true), "/x/y.dat");
}

// The shipped files and folders of the programs (a style library, the interior-object library),
// wherever they ship: read there until the first change, which goes to the writable place with
// the shipped content and leaves the shipped copy as it was; from then on that copy is read.
TEST(ProgramPaths, ShippedFilesAndFoldersAreChangedInAWritableCopy)
{
    struct Case {
        const char* name;
        bool folder;
        bool inShare;
        bool programWritable;
    };
    // The combination of a copy beside the program and a writable program folder is left out on
    // purpose: source and target would be one path, and the check that the target does not exist
    // yet could not hold.
    const Case cases[] = {
        {"defaultlinelib.lsl", false, true, false},  // installed, run by a user
        {"defaultlinelib.lsl", false, false, false}, // beside a program in a read-only folder
        {"defaultlinelib.lsl", false, true, true},   // installed, its folder writable
        {"library", true, true, false},
        {"library", true, false, false},
        {"library", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.inShare ? " in share" : " beside") +
                     (c.programWritable ? ", writable" : ", read-only"));
        QTemporaryDir dir;
        const detail::ProgramFolders f{dir.filePath("bin"), c.programWritable,
                                       dir.filePath("share"), dir.filePath("user")};
        const QString name = QString::fromLatin1(c.name);
        const QString shipped = (c.inShare ? f.Share : f.Program) + '/' + name;
        // A folder ships with a category holding an object.
        const QString content = c.folder ? shipped + "/Мебель/Шкаф.gml" : shipped;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(content).absolutePath()));
        // Needed when the file ships in share: bin would otherwise be missing. The user's folder
        // is not made here, so copying has to create it.
        ASSERT_TRUE(QDir().mkpath(f.Program));
        WriteBytes(content, "ENTRY 22\n");
        // The source is read-only, but the copy has to come out writable; opening it for writing
        // further down depends on that.
        QFile::setPermissions(content, QFileDevice::ReadOwner);
        const auto read = [&] {
            return c.folder ? detail::ResolveProgramFolder(f, name, false)
                            : detail::ResolveProgramFile(f, name, false);
        };
        const QString expected = (c.programWritable ? f.Program : f.User) + '/' + name;
        // Maps a place to the file that holds the content: the object inside a folder, or the file
        // itself. The checks below can then serve both kinds.
        const auto inside = [&](const QString& place) {
            return c.folder ? place + "/Мебель/Шкаф.gml" : place;
        };

        EXPECT_EQ(read(), shipped);
        // With false as the last argument the call only names the place; with true, two lines
        // below, it also makes the copy.
        EXPECT_EQ(detail::ProgramFileToChange(f, shipped, c.folder, false), expected);
        EXPECT_FALSE(QFileInfo::exists(expected));
        const QString target = detail::ProgramFileToChange(f, shipped, c.folder, true);
        ASSERT_EQ(target, expected);
        EXPECT_EQ(ReadBytes(inside(target)), "ENTRY 22\n");
        // Others may read the copy of a folder as they may read the shipped one.
        constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                 QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (c.folder) {
            // Only the bits of group and others are compared, since the owner's rights may differ
            // on a copy that has to be writable.
            EXPECT_EQ(QFileInfo(target).permissions() & kOthers,
                      QFileInfo(shipped).permissions() & kOthers);
        }
        QFile changed(inside(target));
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly)) << "the copy is writable";
        changed.write("ENTRY 27\n");
        changed.close();
        EXPECT_EQ(ReadBytes(content), "ENTRY 22\n");
        EXPECT_EQ(read(), target);
        // A second change finds its copy.
        EXPECT_EQ(detail::ProgramFileToChange(f, target, c.folder, true), target);
        EXPECT_EQ(ReadBytes(inside(target)), "ENTRY 27\n");
        // A file the program does not own is changed where it is.
        const QString elsewhere = dir.filePath("elsewhere/") + name;
        // Nothing exists at this path, so the answer rests on the path alone: it lies in none of
        // the program's folders.
        EXPECT_EQ(detail::ProgramFileToChange(f, elsewhere, c.folder, true), elsewhere);
    }
}

} // namespace

TEST(IniWriteStrings, KeysOfOneSectionInOneWriteAndNothingOnARefusal)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.dat"));
    ASSERT_TRUE(common::IniWriteString(file, QStringLiteral("LAYER_1"), QStringLiteral("Etazh"),
                                       QStringLiteral("old")));
    // Etazh is already there, so it keeps its place and only its value changes from old to 2.
    // Litera and Tip are new and follow it in the order given.
    ASSERT_TRUE(common::IniWriteStrings(file, QStringLiteral("LAYER_1"),
                                        {{QStringLiteral("Litera"), QString::fromUtf8("А")},
                                         {QStringLiteral("Etazh"), QStringLiteral("2")},
                                         {QStringLiteral("Tip"), QStringLiteral("0")}}));
    EXPECT_EQ(*common::ReadTextFile(file),
              QString::fromUtf8("[LAYER_1]\r\nEtazh=2\r\nLitera=А\r\nTip=0\r\n"));
    const QString before = *common::ReadTextFile(file);
    // The valid pair comes first on purpose. Writing pair by pair would leave Tip=1 behind before
    // bad=key is refused, so all pairs have to be checked before anything is saved.
    EXPECT_FALSE(common::IniWriteStrings(file, QStringLiteral("LAYER_1"),
                                         {{QStringLiteral("Tip"), QStringLiteral("1")},
                                          {QStringLiteral("bad=key"), QStringLiteral("x")}}));
    EXPECT_FALSE(common::IniWriteStrings(file, QStringLiteral("LAYER_1"),
                                         {{QStringLiteral("Tip"), QStringLiteral("a\nb")}}));
    EXPECT_EQ(*common::ReadTextFile(file), before);
}
