/*
 * Opens paths and addresses and starts real programs, then checks the returned codes, the reported
 * texts and the files left behind. The fixture collects error reports in a list, so they can be
 * compared as text. The RunProgram tests use /bin/cp and /usr/bin/touch, and a file in a temporary
 * folder is the proof that the program ran with the right arguments.
 */
#include "common/shell_routines.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

using namespace common;

namespace {

struct Report {
    QString caption;
    QString text;
};

class ShellRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetShellErrorReporter([this](QWidget*, const QString& caption, const QString& text) {
            reports_.push_back({caption, text});
        });
    }
    // The reporter writes into this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { SetShellErrorReporter(nullptr); }

    std::vector<Report> reports_;
};

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(ShellRoutinesTest, MissingFileAndFolderAreReportedWithTheSystemTexts)
{
    QTemporaryDir dir;
    const QString missingFile = dir.filePath("руководство.pdf");
    EXPECT_EQ(ShellOpen(nullptr, missingFile), kShellFileNotFound);
    const QString missingPath = dir.filePath("no/such/folder/file.pdf");
    // Here the folder itself is missing, which has its own code; above, only the last part of the
    // path was.
    EXPECT_EQ(ShellOpen(nullptr, missingPath), kShellPathNotFound);
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].caption, "Запуск");
    EXPECT_EQ(reports_[0].text, missingFile + "\rThe specified file was not found.");
    EXPECT_EQ(reports_[1].text, missingPath + "\rThe specified path was not found.");
}

TEST_F(ShellRoutinesTest, UrlsGoToTheirHandler)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("kvztest", &catcher, "open");
    const int code = ShellOpen(nullptr, "kvztest://example/path?q=1");
    // The handler is removed while catcher is still alive, and before any check could leave the
    // test.
    QDesktopServices::unsetUrlHandler("kvztest");
    // Values above 32 mean success; 32 itself still has an error text in the table below.
    EXPECT_GT(code, 32);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].host(), "example");
    EXPECT_TRUE(reports_.empty());
}

TEST(ShellErrorText, TableOfCodes)
{
    EXPECT_EQ(ShellErrorText(31),
              "There is no application associated with the given filename extension.");
    EXPECT_EQ(ShellErrorText(0), "The operating system is out of memory or resources.");
    EXPECT_EQ(ShellErrorText(32), "The specified dynamic-link library was not found.");
    // Codes without an entry give an empty text, both inside the error range and above it.
    EXPECT_EQ(ShellErrorText(4), "");
    EXPECT_EQ(ShellErrorText(42), "");
}

TEST(RunProgram, RefusesAnEmptyOrMissingProgram)
{
    EXPECT_FALSE(RunProgram("", "x"));
    EXPECT_FALSE(RunProgram("/no/such/program", "", false, true));
    EXPECT_FALSE(RunProgram("/no/such/program", ""));
}

TEST(RunProgram, ParametersAreArgumentsNotAShellLine)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("с пробелом.txt");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("содержимое");
    file.close();

    const QString target = dir.filePath("копия файла.txt");
    // The quotes keep each name with a blank together as one argument and are not part of it. The
    // last argument makes the call wait, so the copy can be checked at once.
    ASSERT_TRUE(RunProgram("/bin/cp", "\"" + source + "\" \"" + target + "\"", false, true));
    EXPECT_TRUE(QFileInfo::exists(target));

    // With a shell this would run a second command.
    ASSERT_TRUE(RunProgram("/usr/bin/touch", dir.filePath("a;touch") + " " + dir.filePath("b"),
                           false, true));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a;touch")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("b")));
    // A shell would have cut the line at the semicolon and created this file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
}

TEST(RunProgram, WithoutWaitTheProgramRunsOnItsOwn)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    ASSERT_TRUE(RunProgram("/usr/bin/touch", marker));
    QElapsedTimer timer;
    timer.start();
    // The call may return before touch has done its work, so the marker is polled every 20 ms for
    // up to 10 seconds.
    while (!QFileInfo::exists(marker) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

} // namespace

#include "shell_routines_test.moc"
