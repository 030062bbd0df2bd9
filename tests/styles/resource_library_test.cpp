/*
 * Checks the library files in the resources folder and the loader that reads them. The first two
 * tests load the real symbol, line and fill libraries and compare them with the codes listed here;
 * the loader tests write small files into a temporary directory and load those. A failed load
 * returns false and leaves its reason in the shared EngineError() object, which the tests read
 * afterwards. A library keeps its entries between loads, and the damage and replace tests build on
 * that.
 */
#include "engine/engine_error.h"
#include "engine/resource_library.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace engine;

namespace {

QString resourcesDir()
{
    return QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources"));
}

// WriteOnly truncates, so reusing a name such as damaged.sym replaces the earlier bytes, and the
// QFile destructor closes the file before the caller can load it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A googletest ASSERT macro needs a function returning void, so a helper that returns the path
    // has to use EXPECT.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Every symbol, line and fill code that the program's parts draw with.
std::vector<int> requiredSymbolCodes()
{
    std::vector<int> codes = {0, 31, 36, 84, 342, 1300, 2360, 100001, 100004, 100005, 100006};
    for (int c = 100015; c <= 100050; ++c)
        codes.push_back(c);
    // Both ends of a pair are included, so {60001, 60094} adds 94 codes; the eleven ranges
    // together add 471.
    const std::pair<int, int> topographic[] = {{60001, 60094}, {60129, 60222}, {60224, 60268},
                                               {60271, 60284}, {60287, 60297}, {60301, 60353},
                                               {60356, 60369}, {60372, 60442}, {60445, 60480},
                                               {60482, 60491}, {60494, 60522}};
    for (const auto& [lo, hi] : topographic)
        for (int c = lo; c <= hi; ++c)
            codes.push_back(c);
    return codes;
}

const std::vector<int> kRequiredLineCodes = {8, 22, 27, 101, 124, 142, 143, 10000, 877215};
const std::vector<int> kRequiredFillCodes = {953022};

TEST(ShippedLibraries, HoldEveryCodeThePartsUse)
{
    Resources resources;
    ASSERT_TRUE(resources.LoadDefaultLibraries(resourcesDir()))
        << EngineError().Description().toStdString();

    const auto symbols = requiredSymbolCodes();
    // The count must match exactly: 11 single codes, 36 from 100015 to 100050 and 471 from the
    // ranges make 518. A symbol added to the shipped file therefore needs a place in
    // requiredSymbolCodes() too, while extra line or fill codes would pass.
    EXPECT_EQ(resources.SymbolLibrary().Count(), static_cast<int>(symbols.size()));
    for (int code : symbols)
        EXPECT_TRUE(resources.SymbolLibrary().Contains(code)) << code;
    for (int code : kRequiredLineCodes)
        EXPECT_TRUE(resources.LineLibrary().Contains(code)) << code;
    for (int code : kRequiredFillCodes)
        EXPECT_TRUE(resources.FillLibrary().Contains(code)) << code;
    // Built-in codes are known without being library entries (the lists put them first).
    for (int code = 0; code <= 5; ++code) {
        EXPECT_TRUE(resources.LineLibrary().Knows(code));
        EXPECT_FALSE(resources.LineLibrary().Contains(code));
    }
    for (int code = 0; code <= 7; ++code)
        EXPECT_TRUE(resources.FillLibrary().Knows(code));
    // Code 9 lies past the built-in line codes and has no entry in the file, so neither source
    // makes it known.
    EXPECT_FALSE(resources.LineLibrary().Knows(9));
    EXPECT_EQ(resources.SymbolLibrary().Name(1300), QStringLiteral("Пикет"));
}

TEST(ShippedLibraries, CodesAreListedOneBasedInFileOrder)
{
    SymbolLibrary lib;
    ASSERT_TRUE(lib.LoadFromFile(QDir(resourcesDir()).filePath(kDefaultSymbolLibraryFile)));
    // Zero is the real first code here, yet CodeAt also returns 0 for positions outside
    // 1..Count(), so a 0 alone does not tell the two apart.
    EXPECT_EQ(lib.CodeAt(1), 0);
    EXPECT_EQ(lib.CodeAt(2), 31);
    EXPECT_EQ(lib.CodeAt(lib.Count()), 100050);
    EXPECT_EQ(lib.CodeAt(0), 0);
    EXPECT_EQ(lib.CodeAt(lib.Count() + 1), 0);
    for (int i = 2; i <= lib.Count(); ++i)
        EXPECT_LT(lib.CodeAt(i - 1), lib.CodeAt(i));
}

const char kValidSymbols[] = "KVZLIB SYMBOLS 1\n"
                             "ENTRY 7 Seven\n  CIRCLE 0 0 10\nEND\n";

// Each case starts from a good library holding only code 7, so the test proves both that the bad
// file is refused and that the refusal leaves the old entry in place.
TEST(LibraryLoader, DamagedFileLoadsNothingAndSaysWhere)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* expectInError;
    };
    // The binary case passes its length, 16, because the bytes contain zeros and a plain C string
    // would end at the first one. The value 1e9 does convert to a number but is still refused for
    // its size.
    const Case cases[] = {
        {"empty file", "", "header"},
        {"only comments", "# nothing\n\n", "header"},
        {"wrong kind", "KVZLIB LINES 1\nENTRY 9 x\n PEN 0 1\nEND\n", "line 1"},
        {"newer version", "KVZLIB SYMBOLS 2\n", "version"},
        {"unknown command", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  SPLINE 0 0 1 1\nEND\n", "line 3"},
        {"comma decimal", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  CIRCLE 0 0 1,5\nEND\n", "line 3"},
        {"not a number", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  CIRCLE 0 0 nan\nEND\n", "line 3"},
        {"odd coordinates", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  LINE 0 0 1\nEND\n", "line 3"},
        {"out of range", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  CIRCLE 0 0 1e9\nEND\n", "line 3"},
        {"missing END", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  CIRCLE 0 0 5\n", "no END"},
        {"nested entry", "KVZLIB SYMBOLS 1\nENTRY 9 x\nENTRY 10 y\nEND\n", "no END"},
        {"END alone", "KVZLIB SYMBOLS 1\nEND\n", "END without"},
        {"repeated code",
         "KVZLIB SYMBOLS 1\nENTRY 9 x\n CIRCLE 0 0 5\nEND\nENTRY 9 y\n CIRCLE 0 0 5\nEND\n",
         "twice"},
        {"entry without drawing", "KVZLIB SYMBOLS 1\nENTRY 9 x\n  WIDTH 3\nEND\n", "nothing"},
        {"code not a number", "KVZLIB SYMBOLS 1\nENTRY x9 x\n CIRCLE 0 0 5\nEND\n", "code"},
        {"text outside entries", "KVZLIB SYMBOLS 1\nCIRCLE 0 0 5\n", "outside"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a text"},
        {"bad UTF-8", "KVZLIB SYMBOLS 1\nENTRY 9 \xff\xfe\n CIRCLE 0 0 5\nEND\n", "UTF-8"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SymbolLibrary lib;
        ASSERT_TRUE(lib.LoadFromFile(writeFile(dir, "valid.sym", kValidSymbols)));
        const QString path = writeFile(dir, QStringLiteral("damaged.sym"), c.content);
        // Without this, a message left by an earlier case could satisfy the checks below.
        EngineError().Clear();
        EXPECT_FALSE(lib.LoadFromFile(path, true)) << c.name;
        EXPECT_TRUE(EngineError().Description().contains(QLatin1String(c.expectInError)))
            << c.name << ": " << EngineError().Description().toStdString();
        EXPECT_TRUE(EngineError().Description().contains(path)) << c.name;
        EXPECT_EQ(lib.Count(), 1) << c.name;
        EXPECT_TRUE(lib.Contains(7)) << c.name;
    }
}

TEST(LibraryLoader, MissingFileAndBuiltinCodesAreRefused)
{
    QTemporaryDir dir;
    LineLibrary lines;
    EXPECT_FALSE(lines.LoadFromFile(dir.filePath("absent.lsl")));
    EXPECT_TRUE(EngineError().Description().contains("not found"));
    // Code 3 is one of the built-in line codes 0 to 5, so a file may not define it.
    EXPECT_FALSE(lines.LoadFromFile(
        writeFile(dir, "builtin.lsl", "KVZLIB LINES 1\nENTRY 3 dash\n PEN 0 1 1 1\nEND\n")));
    EXPECT_TRUE(EngineError().Description().contains("built-in"));
    // Three numbers after PEN are refused, while the four of PEN 0.5 1 2 1 load in the last test.
    EXPECT_FALSE(lines.LoadFromFile(
        writeFile(dir, "oddpen.lsl", "KVZLIB LINES 1\nENTRY 30 x\n PEN 0 1 2\nEND\n")));
    EXPECT_FALSE(lines.LoadFromFile(
        writeFile(dir, "mark.lsl", "KVZLIB LINES 1\nENTRY 30 x\n MARK STAR 2 1\nEND\n")));
    EXPECT_EQ(lines.Count(), 0);

    FillLibrary fills;
    EXPECT_FALSE(fills.LoadFromFile(writeFile(
        dir, "builtin.bru", "KVZLIB FILLS 1\nENTRY 7 x\n TILE 2 2\n LINE 0 0 2 2\nEND\n")));
    EXPECT_FALSE(fills.LoadFromFile(
        writeFile(dir, "notile.bru", "KVZLIB FILLS 1\nENTRY 70 x\n LINE 0 0 2 2\nEND\n")));
    EXPECT_TRUE(EngineError().Description().contains("TILE"));
    EXPECT_FALSE(fills.LoadFromFile(
        writeFile(dir, "hugetile.bru", "KVZLIB FILLS 1\nENTRY 70 x\n TILE 500 2\nEND\n")));
    EXPECT_EQ(fills.Count(), 0);
}

// A code repeated inside one file is an error, but a code that an earlier load brought in is
// replaced.
TEST(LibraryLoader, ReplaceOrAdd)
{
    QTemporaryDir dir;
    SymbolLibrary lib;
    ASSERT_TRUE(lib.LoadFromFile(writeFile(dir, "a.sym", kValidSymbols)));
    const QString more = writeFile(dir, "b.sym",
                                   "KVZLIB SYMBOLS 1\n"
                                   "ENTRY 8 Eight\n  LINE -10 0 10 0\nEND\n"
                                   "ENTRY 7 Seven again\n  LINE 0 -10 0 10\nEND\n");
    // False merges into what is loaded: 7 gets its new name and stays at position 1, and 8 comes
    // second although the file lists it first.
    ASSERT_TRUE(lib.LoadFromFile(more, false));
    EXPECT_EQ(lib.Count(), 2);
    EXPECT_EQ(lib.CodeAt(1), 7);
    EXPECT_EQ(lib.CodeAt(2), 8);
    EXPECT_EQ(lib.Name(7), "Seven again");
    // True drops the earlier entries, so 8 is gone and 7 has its first name back.
    ASSERT_TRUE(lib.LoadFromFile(writeFile(dir, "c.sym", kValidSymbols), true));
    EXPECT_EQ(lib.Count(), 1);
    EXPECT_EQ(lib.Name(7), "Seven");
}

TEST(LibraryLoader, NamesCommentsAndBlanksAreRead)
{
    QTemporaryDir dir;
    LineLibrary lib;
    ASSERT_TRUE(lib.LoadFromFile(writeFile(dir, "n.lsl",
                                           "# leading comment\r\n\r\n"
                                           "KVZLIB LINES 1\r\n"
                                           "ENTRY 4242   Линия  с   пробелами\r\n"
                                           "\tPEN 0.5 1 2 1\r\n"
                                           "  # a comment inside\r\n"
                                           "  HEAD ARROW 2\r\n"
                                           "END\r\n")))
        << EngineError().Description().toStdString();
    // Runs of spaces inside the name shrink to one, and the carriage return at the line end does
    // not become part of it.
    EXPECT_EQ(lib.Name(4242), QStringLiteral("Линия с пробелами"));
}

} // namespace
