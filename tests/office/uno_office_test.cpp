// The wrappers on the real headless LibreOffice: one private office for the whole program,
// started on first use. Documents are small flat ODF files written by the tests.

#include "office/open_office.h"
#include "office/uno_office.h"
#include "tests/support/desktop_session.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <memory>

namespace office {
namespace {

// Drives the wrappers against a running LibreOffice, with two flat ODF templates held as strings.
// A global environment owns one UnoOffice on a temporary profile; the fixture starts it, and the
// tests write a template to their own folder, fill it through the wrappers and read the stored
// files back through new ones. Two plain tests leave the shared office alone: one names a program
// that does not exist, the other ends a separate editor process with SIGTERM. Tests finish with
// CloseDocument, which keeps the shared office running; Close, which ends it, is left to the last
// fixture test.
const char kOds[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N1"><number:number number:decimal-places="1"
   number:min-decimal-places="1" number:min-integer-digits="1"/></number:number-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Титул">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Паспорт</text:p>
   </table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Экспликация">
   <table:table-column table:number-columns-repeated="5"/>
   <table:table-column table:default-cell-style-name="ce1"/>
   <table:table-row table:number-rows-repeated="40"><table:table-cell
    table:number-columns-repeated="6"/></table:table-row>
  </table:table>
  <table:named-expressions>
   <table:named-range table:name="СОСТАВЛЕН" table:base-cell-address="$Титул.$B$2"
    table:cell-range-address="$Титул.$B$2"/>
   <table:named-range table:name="_END_" table:base-cell-address="$Экспликация.$A$35"
    table:cell-range-address="$Экспликация.$A$35"/>
  </table:named-expressions>
 </office:spreadsheet></office:body>
</office:document>
)";

// The tests count on this layout: a heading row and three empty rows of three columns, and a
// bookmark that spans a dash and is not just a point in the text.
const char kOdt[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:body><office:text>
  <text:p>Состав объекта по адресу: <text:bookmark-start text:name="Адрес"/>-<text:bookmark-end
   text:name="Адрес"/></text:p>
  <table:table table:name="Состав">
   <table:table-column table:number-columns-repeated="3"/>
   <table:table-row><table:table-cell><text:p>Литера</text:p></table:table-cell>
    <table:table-cell><text:p>Наименование</text:p></table:table-cell>
    <table:table-cell><text:p>Площадь</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell/><table:table-cell/></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell/><table:table-cell/></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell/><table:table-cell/></table:table-row>
  </table:table>
 </office:text></office:body>
</office:document>
)";

// The one office of this program.
class OfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder must exist before the office is built, because its path is the root for the
        // office's profile.
        profiles_ = std::make_unique<QTemporaryDir>();
        UnoOfficeOptions options;
        options.ProfileRoot = profiles_->path();
        office_ = std::make_unique<UnoOffice>(options);
    }
    void TearDown() override
    {
        // The office goes first: its process keeps its profile in this folder, which must not be
        // deleted under it.
        office_.reset();
        profiles_.reset();
    }
    // Valid between SetUp and TearDown of the environment; outside them the pointer is empty.
    static UnoOffice& Office() { return *office_; }

private:
    // Static, so that the fixture reaches the office without holding the environment object, which
    // belongs to GoogleTest.
    static inline std::unique_ptr<UnoOffice> office_;
    std::unique_ptr<QTemporaryDir> profiles_;
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object and deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment); // NOLINT

class UnoOfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Called before every test of the fixture, so it has to succeed for an office that already
        // runs as well. A fatal failure here skips the test body and prints the reason for the
        // failed connection.
        ASSERT_TRUE(OfficeEnvironment::Office().Start())
            << OfficeEnvironment::Office().LastConnectError().toStdString();
    }
    // The file is closed when f goes out of scope, so the content is on disk before the office
    // opens the returned path. Folders in the name must exist already. QByteArray carries its
    // length, so zero bytes are written too.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    static UnoOffice& Office() { return OfficeEnvironment::Office(); }

    QTemporaryDir dir_;
};

TEST_F(UnoOfficeTest, APrivateOfficeWithItsOwnProfile)
{
    EXPECT_TRUE(Office().IsRunning());
    EXPECT_GT(Office().ProcessId(), 0);
    EXPECT_TRUE(QFileInfo(Office().ProfileFolder()).isDir());
    TOOCalc calc(Office());
    calc.Connect(true);
    EXPECT_TRUE(calc.IsConnected());
}

TEST_F(UnoOfficeTest, AnOfficeWhoseProfileIsHeldIsNotTakenForAbandoned)
{
    const qint64 pid = Office().ProcessId();
    UnoOfficeOptions options;
    // The parent of the live profile folder is the root under which the second bridge looks for
    // abandoned offices, so it is sure to meet the running one.
    options.ProfileRoot = QFileInfo(Office().ProfileFolder()).absolutePath();
    UnoOffice another(options);
    EXPECT_EQ(another.EndAbandonedOffices(), 0);
    EXPECT_TRUE(Office().IsRunning());
    // The same process id shows that the office was neither ended nor quietly started anew.
    EXPECT_EQ(Office().ProcessId(), pid);
}

TEST_F(UnoOfficeTest, CalcCellsNamesRowsAndStores)
{
    // The folder has a blank and Cyrillic letters, as the project folders of users do.
    QDir(dir_.path()).mkpath(QStringLiteral("ТД 1"));
    const QString source = Write(QStringLiteral("ТД 1/Техпаспорт.fods"), kOds);
    TOOCalc calc(Office());
    calc.Connect(true);
    calc.Open(source);
    ASSERT_EQ(calc.Sheets().Count(), 2);
    EXPECT_EQ(calc.Sheets().GetByIndex(1).Name(), QStringLiteral("Экспликация"));

    // The name stands for B2 of the first sheet, so it is looked up there; the second sheet
    // refuses it further down.
    calc.Sheets().GetByIndex(0).CellByName(QStringLiteral("СОСТАВЛЕН")).SetString(
        QStringLiteral("Паспорт составлен по состоянию на «05» марта 2010 г."));
    TOOCalcSheet& sheet = calc.Sheets().GetByIndex(1);
    sheet.Cells(8, 5).SetString(QStringLiteral("Жилая"));
    sheet.Cells(8, 6).SetValue(12.34);
    sheet.Cells(9, 6).SetValue(5);
    sheet.CellByName(QStringLiteral("F10")).SetFormula(QStringLiteral("=SUM(F8:F9)"));
    sheet.Cells(11, 6).SetValue(41);
    // The pinned locale shows "." decimals in the template's format.
    EXPECT_EQ(sheet.Cells(10, 6).GetString(), QStringLiteral("17.3"));
    EXPECT_EQ(sheet.Cells(11, 6).GetString(), QStringLiteral("41.0"));

    // The template puts _END_ at A35, which is row 34 counted from zero.
    EXPECT_EQ(sheet.CellByName(QStringLiteral("_END_")).GetRangeAddress().StartRow, 34);
    // The new row goes in above row 9, inside the summed F8:F9. The formula moves from F10 to F11
    // and its range grows to F8:F10, while _END_ moves down by one.
    sheet.Cells(9, 1).InsertCells(kCellInsertRows);
    EXPECT_EQ(sheet.CellByName(QStringLiteral("_END_")).GetRangeAddress().StartRow, 35);
    EXPECT_EQ(sheet.Cells(11, 6).GetFormula(), QStringLiteral("=SUM(F8:F10)"));
    EXPECT_TRUE(sheet.Cells(9, 6).GetString().isEmpty());
    // Takes the inserted row out again, so the 5 is back in F9 and the formula in F10, where the
    // stored file is checked later.
    sheet.Cells(9, 1).RemoveRange(kCellDeleteRows);
    EXPECT_EQ(sheet.Cells(9, 6).GetString(), QStringLiteral("5.0"));
    EXPECT_THROW(sheet.CellByName(QStringLiteral("СОСТАВЛЕН")), OfficeError);
    EXPECT_THROW(sheet.CellByName(QStringLiteral("НЕТ_ТАКОГО")), OfficeError);
    EXPECT_THROW(calc.Sheets().GetByIndex(2), OfficeError);

    // The empty format leaves the choice to the .xls extension. An unescaped "#" would cut the URL
    // short, so finding the file under its full name also tests the encoding.
    const QString xls = calc.SaveAs(dir_.filePath(QStringLiteral("ТД 1/Паспорт #1 А.xls")), {});
    EXPECT_TRUE(QFileInfo::exists(xls));
    const QString pdf = calc.ExportPDF(dir_.filePath(QStringLiteral("ТД 1/Паспорт")));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    // A PDF begins with these four bytes, so this tells a real export from an empty or wrongly
    // filtered file.
    EXPECT_EQ(pdfFile.read(4), QByteArray("%PDF"));
    // Open binds a document that is already open under the name asked for. Without closing it
    // here, the check below would read the workbook in memory and not the stored file.
    calc.CloseDocument();

    // The stored workbook read back: texts, numbers, the formula and the named cell.
    TOOCalc back(Office());
    back.Connect(true);
    back.Open(xls);
    TOOCalcSheet& s = back.Sheets().GetByIndex(1);
    EXPECT_EQ(s.Cells(8, 5).GetString(), QStringLiteral("Жилая"));
    EXPECT_EQ(s.Cells(10, 6).GetFormula(), QStringLiteral("=SUM(F8:F9)"));
    // The value keeps both decimals; the rounding to 17.3 was in the display alone.
    EXPECT_DOUBLE_EQ(s.Cells(10, 6).GetValue(), 17.34);
    EXPECT_EQ(back.Sheets().GetByIndex(0).CellByName(QStringLiteral("СОСТАВЛЕН")).GetString(),
              QStringLiteral("Паспорт составлен по состоянию на «05» марта 2010 г."));
    back.CloseDocument();
}

TEST_F(UnoOfficeTest, WriterTablesBookmarksAndStores)
{
    const QString source = Write(QStringLiteral("Состав.fodt"), kOdt);
    TOOWriter writer(Office());
    writer.Connect(true);
    writer.Open(source);
    EXPECT_EQ(writer.Bookmarks().Names(), QStringList{QStringLiteral("Адрес")});
    // Setting the text replaces the dash inside the bookmark, and the bookmark must survive that
    // to be found in the stored files.
    writer.Bookmarks().GetByName(QStringLiteral("Адрес")).SetString(QStringLiteral("г. Тверь"));
    ASSERT_EQ(writer.Tables().Count(), 1);
    TOOTable& table = writer.Tables().GetByIndex(0);
    EXPECT_EQ(table.Rows().Count(), 4);
    table.Cells(2, 1).SetString(QStringLiteral("А"));
    table.Cells(2, 2).SetString(QStringLiteral("Жилой дом"));
    // A row below row 4, the last one.
    table.Rows().Insert(4, 1);
    table.Cells(5, 2).SetString(QStringLiteral("ИТОГО:"));
    EXPECT_EQ(table.Rows().Count(), 5);
    // Takes the two rows after row 2, that is rows 3 and 4. Of five rows three stay, and the total
    // moves from row 5 to row 3.
    table.Rows().Remove(2, 2);
    EXPECT_EQ(table.Rows().Count(), 3);
    EXPECT_EQ(table.Cells(3, 2).GetString(), QStringLiteral("ИТОГО:"));
    // False moves the cursor without extending a selection.
    writer.ModelCursor().GotoEnd(false);
    // The name has no extension, so the format supplies .doc.
    const QString doc = writer.SaveAs(dir_.filePath(QStringLiteral("Состав объекта")), "Word97");
    EXPECT_TRUE(doc.endsWith(QLatin1String(".doc")));
    // The same open document is stored a second time, now by its .odt extension, so both files
    // must hold the same content.
    const QString odt = writer.SaveAs(dir_.filePath(QStringLiteral("Состав объекта.odt")), {});
    writer.CloseDocument();

    // Both formats have to keep the row count, the cell texts and the bookmark; the file name in
    // the message tells which one lost them.
    for (const QString& file : {doc, odt}) {
        TOOWriter back(Office());
        back.Connect(true);
        back.Open(file);
        TOOTable& t = back.Tables().GetByIndex(0);
        EXPECT_EQ(t.Rows().Count(), 3) << file.toStdString();
        EXPECT_EQ(t.Cells(2, 2).GetString(), QStringLiteral("Жилой дом"));
        EXPECT_EQ(t.Cells(3, 2).GetString(), QStringLiteral("ИТОГО:"));
        EXPECT_EQ(back.Bookmarks().GetByName(QStringLiteral("Адрес")).GetString(),
                  QStringLiteral("г. Тверь"));
        back.CloseDocument();
    }
}

TEST_F(UnoOfficeTest, ADamagedFileOpensAsSomeOtherDocument)
{
    QByteArray noise(3000, '\0');
    // The fixed seed gives the same bytes on every run, so the office meets the same file each
    // time.
    QRandomGenerator random(7);
    for (char& c : noise)
        c = static_cast<char>(random.bounded(256));
    const QString source = Write(QStringLiteral("Экспликация.fods"), noise);
    TOOCalc calc(Office());
    calc.Connect(true);
    // Two outcomes are accepted: the office refuses the file with an error, or loads it as
    // something that is not a spreadsheet.
    try {
        calc.Open(source);
    } catch (const OfficeError&) {
        return; // refused outright: as good
    }
    // It loads, but as no spreadsheet: whoever fills it must look first.
    EXPECT_FALSE(Office().SupportsService(calc.Document(),
                                          QString::fromLatin1(kSpreadsheetDocumentService)));
    // Open alone does not prove that there is a workbook; the sheets raise the error when they are
    // first used.
    EXPECT_THROW(static_cast<void>(calc.Sheets().Count()), OfficeError);
    calc.CloseDocument();
}

TEST(UnoOfficeMissing, NoOfficeLeavesTheDocumentUnconnected)
{
    QTemporaryDir profiles;
    UnoOfficeOptions options;
    // A name inside a new, empty temporary folder cannot exist, whatever is installed on the
    // machine.
    options.SofficePath = profiles.filePath(QStringLiteral("no-soffice"));
    options.ProfileRoot = profiles.path();
    UnoOffice office(options);
    TOOCalc calc(office);
    calc.Connect(true);
    EXPECT_FALSE(calc.IsConnected());
    // Connect reports the failure without throwing; the reason is kept in the bridge, not in the
    // wrapper.
    EXPECT_FALSE(office.LastConnectError().isEmpty());
}

// The offices that run on a profile folder under root (by the profile argument they were
// started with).
QList<qint64> OfficesOn(const QString& root)
{
    // The folder is turned into a fully encoded file URL, because the text must match the office's
    // command line character for character.
    return kvz::test::ProcessesWith(
        "-env:UserInstallation=" + QUrl::fromLocalFile(root).toString(QUrl::FullyEncoded).toUtf8());
}

TEST(UnoOfficeSignal, AnEditorEndedBySigtermWhileItsOfficeFillsADocumentLeavesNoOffice)
{
    // Locals are destroyed in reverse order: leftovers kills the remaining offices, then the
    // editor's QProcess goes, and the profile folder is removed last, when nothing should be using
    // it.
    QTemporaryDir profiles;
    QProcess editor;
    // Whatever the test finds, no office of this test outlives it.
    struct Leftovers {
        QString root;
        ~Leftovers()
        {
            // SIGKILL cannot be caught or ignored, so even an office that hangs is ended.
            for (const qint64 pid : OfficesOn(root))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    } leftovers{profiles.path()};
    // Errors of the editor go to the test's own error output, which leaves standard output to the
    // one line parsed below.
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QStringLiteral(FILLING_EDITOR), {profiles.path()});
    ASSERT_TRUE(editor.waitForStarted(30000));
    QByteArray said;
    // A first start on a new profile takes some seconds.
    ASSERT_TRUE(kvz::test::WaitFor(
        [&] {
            // Waiting here lets QProcess take in the output, as no event loop runs. The wait ends
            // at a full line, or early if the editor has stopped, so a failed start does not cost
            // the whole 90 seconds.
            editor.waitForReadyRead(100);
            said += editor.readAllStandardOutput();
            return said.contains('\n') || editor.state() == QProcess::NotRunning;
        },
        90000));
    ASSERT_TRUE(said.startsWith("filling ")) << said.toStdString();
    // "filling " has 8 characters, and the process id follows. Text that is no number gives 0,
    // which the next check refuses.
    const qint64 office = said.mid(8).trimmed().toLongLong();
    ASSERT_GT(office, 0);
    // Shows that the search does find the running office; otherwise the empty list expected at the
    // end would prove nothing.
    ASSERT_TRUE(OfficesOn(profiles.path()).contains(office));

    // The editor gets SIGTERM (a logout) in the middle of its writes.
    ::kill(static_cast<pid_t>(editor.processId()), SIGTERM);
    ASSERT_TRUE(editor.waitForFinished(15000));
    // Qt reports a process ended by a signal as CrashExit. So the editor must still die of SIGTERM
    // after its office has been ended, and not return from main.
    EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);
    // The office may need a moment to disappear after the editor, so the list is polled for up to
    // 10 seconds.
    EXPECT_TRUE(kvz::test::WaitFor([&] { return OfficesOn(profiles.path()).isEmpty(); }, 10000))
        << "office processes left: " << OfficesOn(profiles.path()).size();
}

// Last: closing the office's last window ends it; the next connection starts it again.
TEST_F(UnoOfficeTest, ZClosingTheLastWindowEndsTheOfficeAndItComesBack)
{
    TOOCalc calc(Office());
    calc.Connect(true);
    calc.Open(QString());
    // Kept for comparison: a different id after the next Connect proves a new process and not a
    // connection to the old one.
    const qint64 first = Office().ProcessId();
    calc.Close();
    // Closing the last window also drops this wrapper's connection, so it has to connect again
    // before it opens anything.
    EXPECT_FALSE(calc.IsConnected());
    EXPECT_FALSE(Office().IsRunning());
    calc.Connect(true);
    ASSERT_TRUE(calc.IsConnected());
    EXPECT_NE(Office().ProcessId(), first);
    calc.Open(QString());
    // A write to a cell shows that the new connection really works and is not just reported as
    // there.
    calc.Sheets().GetByIndex(0).Cells(1, 1).SetValue(1);
    calc.CloseDocument();
}

} // namespace
} // namespace office
