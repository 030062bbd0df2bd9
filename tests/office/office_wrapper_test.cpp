// The wrapper classes over the recording fake: addressing, the reusable items, the filter
// choice of SaveAs, opening and finding documents.

#include "office/fake_office.h"
#include "office/open_office.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>

namespace office {
namespace {

// Runs the wrapper classes against a FakeOffice and judges them by what the fake has recorded: log
// lines, stores, cell texts and window flags. Two free tests cover the helpers for file URLs and
// cell names; the rest share a fixture that registers its files before the test body. A test gives
// the fake to a wrapper, calls Connect(true), then Open, and after that reaches sheets, tables or
// bookmarks. Sheets and cells come back as references to reusable objects, so a later call can
// move an object taken earlier, and several expectations depend on that order.
TEST(FileNameToURL, EncodesEveryCharacterOutsideTheUrlAlphabet)
{
    // Slashes stay as separators and the blank becomes %20. The third slash after "file:" is the
    // path's own, behind an empty host.
    EXPECT_EQ(FileNameToURL(QStringLiteral("/home/user/a b/x.xls")),
              QStringLiteral("file:///home/user/a%20b/x.xls"));
    // "#" would start a fragment and "%" an escape; Cyrillic goes as UTF-8 escapes.
    EXPECT_EQ(FileNameToURL(QStringLiteral("/p/#1 100%/ТД.xls")),
              QStringLiteral("file:///p/%231%20100%25/%D0%A2%D0%94.xls"));
    // A relative name is taken from the current folder.
    EXPECT_EQ(FileNameToURL(QStringLiteral("x.ods")),
              FileNameToURL(QDir::current().absoluteFilePath(QStringLiteral("x.ods"))));
}

// The helper takes the column before the row and counts both from zero, the reverse of Cells(row,
// column), which counts from one.
TEST(CellNameFromPosition, OneAndTwoLetterColumns)
{
    struct Case {
        int col, row;
        const char* name;
    };
    // The cases sit where the letters carry: 25 is Z and 26 is AA; 51 = 26 + 25 is AZ and 52
    // starts BA; 701 = 26 + 26 * 26 - 1 is ZZ, the last name of two letters. The row number in the
    // name is one more than the row given, so 9 reads as 10.
    const Case cases[] = {{0, 0, "A1"},   {25, 2, "Z3"},    {26, 0, "AA1"},
                          {51, 0, "AZ1"}, {52, 0, "BA1"},   {701, 9, "ZZ10"}};
    for (const Case& c : cases)
        EXPECT_EQ(CellNameFromPosition(c.col, c.row), QString::fromLatin1(c.name))
            << c.col << "," << c.row;
}

class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeDocument sheet = FakeDocument::Spreadsheet(3);
        // The numbers are the sheet from zero, then the row and the column from one: _END_ is A40
        // of the second sheet, and the next name is B5 of the first.
        sheet.AddName(QStringLiteral("_END_"), 1, 40, 1);
        sheet.AddName(QStringLiteral("СОСТАВЛЕН"), 0, 5, 2);
        office.AddFile(QStringLiteral("book.fods"), sheet);
        // The row counts in the Writer test start from these 6 rows.
        office.AddFile(QStringLiteral("text.fodt"), FakeDocument::TextWithTable(6, 10));
        // A document of neither kind: it opens without an error but has no sheets to give.
        FakeDocument other;
        other.Kind = QStringLiteral("other");
        office.AddFile(QStringLiteral("damaged.fods"), other);
    }

    // Lives in the fixture, so it outlasts the wrappers, which are locals of the test bodies and
    // are built on it. GoogleTest makes a new fixture for each test, so no log or document carries
    // over.
    FakeOffice office;
};

TEST_F(WrapperTest, ConnectAndClear)
{
    TOOCalc calc(office);
    EXPECT_FALSE(calc.IsConnected());
    calc.Connect(true);
    EXPECT_TRUE(calc.IsConnected());
    calc.Open(QStringLiteral("/t/book.fods"));
    // Connect with false only unbinds the document.
    calc.Connect(false);
    // The link to the office survives while the document reference is emptied.
    EXPECT_TRUE(calc.IsConnected());
    EXPECT_TRUE(calc.Document().IsEmpty());

    // With no office to be had, Connect does not throw. The failure shows in IsConnected, so a
    // caller has to ask before opening anything.
    office.Installed = false;
    TOOCalc missing(office);
    missing.Connect(true);
    EXPECT_FALSE(missing.IsConnected());
}

TEST_F(WrapperTest, OpenTitlesTheDocumentAndPassesTheOptions)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    ASSERT_EQ(office.DocumentCount(), 1);
    EXPECT_EQ(office.Document(0).Title, QStringLiteral("Test title"));
    EXPECT_TRUE(office.Document(0).Visible);
    // An empty name makes a new document. A second one is needed here, because opening the book
    // again would bind the window that is already visible.
    calc.Open(QString(), TOpenOffice::ooHidden);
    EXPECT_FALSE(office.LastDocument().Visible);
    // This name was never registered with the fake, so opening it has to raise an error, not fall
    // back to a new document.
    EXPECT_THROW(calc.Open(QStringLiteral("/t/none.fods")), OfficeError);
}

TEST_F(WrapperTest, OpenBindsADocumentAlreadyOpenIgnoringCase)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    calc.Open(QStringLiteral("/T/BOOK.FODS"));
    // A count still at 1 shows that the second Open bound the loaded document; another load would
    // have made it 2.
    EXPECT_EQ(office.DocumentCount(), 1);
    // A text document of that name is not a Calc document.
    TOOCalc other(office);
    other.Connect(true);
    EXPECT_FALSE(other.FindOpenDocument(QStringLiteral("/t/text.fodt")));
}

TEST_F(WrapperTest, SaveAsChoosesTheFilterByFormatAndExtension)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    struct Case {
        const char* name;
        const char* format;
        const char* stored;
        const char* filter;
    };
    // With an empty format the extension decides, whatever its case: a.XLS is still Excel and
    // keeps its spelling. A format that disagrees with the extension adds its own and does not
    // replace the old one, so a.txt with Excel97 becomes a.txt.xls. Format names are matched with
    // case: excel97 is not recognised, and a.txt falls to the default, a.txt.ods.
    const Case calcCases[] = {
        {"/o/a.xls", "", "/o/a.xls", "MS Excel 97"},
        {"/o/a.XLS", "", "/o/a.XLS", "MS Excel 97"},
        {"/o/a", "", "/o/a.ods", "calc8"},
        // The ".ods" test comes last and wins over the format.
        {"/o/a.ods", "Excel97", "/o/a.ods", "calc8"},
        {"/o/a.txt", "Excel97", "/o/a.txt.xls", "MS Excel 97"},
        {"/o/a.xls", "Calc", "/o/a.xls.ods", "calc8"},
        {"/o/a.txt", "excel97", "/o/a.txt.ods", "calc8"},
    };
    for (const Case& c : calcCases) {
        EXPECT_EQ(calc.SaveAs(QString::fromUtf8(c.name), QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.stored));
        // Stores grows with every save, so its last entry belongs to this case. The office gets an
        // encoded URL, while SaveAs returns the plain file name; both are compared.
        EXPECT_EQ(office.Document(0).Stores.back().Filter, QString::fromUtf8(c.filter)) << c.name;
        EXPECT_EQ(office.Document(0).Stores.back().URL, FileNameToURL(QString::fromUtf8(c.stored)));
    }
    // The remembered name is the one really stored, with the added extension, not the one passed
    // in.
    EXPECT_EQ(calc.LastSavedFile(), QStringLiteral("/o/a.txt.ods"));

    TOOWriter writer(office);
    writer.Connect(true);
    writer.Open(QStringLiteral("/t/text.fodt"));
    EXPECT_EQ(writer.SaveAs(QStringLiteral("/o/Состав.doc"), QString()),
              QStringLiteral("/o/Состав.doc"));
    // The Writer document was opened second, so LastDocument means it, while Document(0) is still
    // the workbook.
    EXPECT_EQ(office.LastDocument().Stores.back().Filter, QStringLiteral("MS Word 97"));
    EXPECT_EQ(writer.SaveAs(QStringLiteral("/o/b"), QStringLiteral("Word97")),
              QStringLiteral("/o/b.doc"));
    // The same base name gives .odt now, so the Word97 of the previous save is not remembered.
    EXPECT_EQ(writer.SaveAs(QStringLiteral("/o/b"), QString()), QStringLiteral("/o/b.odt"));
    EXPECT_EQ(office.LastDocument().Stores.back().Filter, QStringLiteral("writer8"));
    EXPECT_EQ(writer.ExportPDF(QStringLiteral("/o/b")), QStringLiteral("/o/b.pdf"));
    EXPECT_EQ(office.LastDocument().Stores.back().Filter, QStringLiteral("writer_pdf_Export"));
    // The export is stored as a copy, so the PDF does not become the document's own file.
    EXPECT_TRUE(office.LastDocument().Stores.back().Copy);
}

TEST_F(WrapperTest, CellsAreAddressedRowFirstFromOne)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    TOOCalcSheet& sheet = calc.Sheets().GetByIndex(1);
    sheet.Cells(1, 1).SetString(QStringLiteral("a1"));
    sheet.Cells(8, 6).SetValue(12.5);
    sheet.CellByName(QStringLiteral("F9")).SetFormula(QStringLiteral("=SUM(F8:F8)"));
    // The entry made before these writes is skipped. The sign tells the kind of write: ":=" for
    // text, "<-" for a number, "=" for a formula. Cells(8, 6) appears as F8, row 8 of the sixth
    // column.
    EXPECT_EQ(office.Log.mid(1), QStringList({QStringLiteral("1!A1 := a1"),
                                              QStringLiteral("1!F8 <- 12.5"),
                                              QStringLiteral("1!F9 = =SUM(F8:F8)")}));
    // GetString gives the shown result, here the sum over F8 alone, and GetFormula gives the
    // source of the same cell.
    EXPECT_EQ(sheet.Cells(9, 6).GetString(), QStringLiteral("12.5"));
    EXPECT_EQ(sheet.Cells(9, 6).GetFormula(), QStringLiteral("=SUM(F8:F8)"));
    EXPECT_EQ(sheet.Cells(8, 6).GetValue(), 12.5);
}

TEST_F(WrapperTest, OneReusableCellAndSheet)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    TOOCalcSheets& sheets = calc.Sheets();
    TOOCalcSheet& first = sheets.GetByIndex(0);
    TOOCalcSheet& third = sheets.GetByIndex(2);
    // Asking for another sheet moves the same object, so a reference kept from an earlier call now
    // means the third sheet.
    EXPECT_EQ(&first, &third);
    TOOCalcCell& a = third.Cells(1, 1);
    TOOCalcCell& b = third.Cells(2, 2);
    EXPECT_EQ(&a, &b);
    // Writing to the first cell taken writes to the second.
    a.SetString(QStringLiteral("x"));
    EXPECT_EQ(office.Document(0).Shown(2, 2, 2), QStringLiteral("x"));
    EXPECT_TRUE(office.Document(0).Shown(2, 1, 1).isEmpty());
    EXPECT_EQ(sheets.Count(), 3);
    // Sheets count from zero, so with three of them index 3 is the first one out of range.
    EXPECT_THROW(sheets.GetByIndex(3), OfficeError);
}

TEST_F(WrapperTest, NamedCellsAndRanges)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    TOOCalcSheet& sheet = calc.Sheets().GetByIndex(1);
    TOOCalcCell& cell = sheet.CellByName(QStringLiteral("F12"));
    cell.SetString(QStringLiteral("x"));
    // The name stands at row 40, and range addresses count from zero, hence 39.
    EXPECT_EQ(sheet.CellByName(QStringLiteral("_END_")).GetRangeAddress().StartRow, 39);
    TOOCellRangeAddress address;
    sheet.CellByName(QStringLiteral("_END_")).GetRangeAddress(address);
    EXPECT_EQ(address.StartColumn, 0);
    EXPECT_EQ(address.Sheet, 1);
    // A range is refused before the reusable cell is touched.
    try {
        sheet.CellByName(QStringLiteral("A1:B2"));
        ADD_FAILURE() << "a range was taken";
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Try to return CellRange, expect Cell."));
    }
    // The cell was taken at F12, but as the reusable object it followed the lookup of _END_ to row
    // 39. Still being there shows that the refused range did not move it.
    EXPECT_EQ(cell.GetRangeAddress().StartRow, 39);
    // A name of another sheet, and an unknown one, raise the office's error.
    EXPECT_THROW(sheet.CellByName(QStringLiteral("СОСТАВЛЕН")), OfficeError);
    EXPECT_THROW(sheet.CellByName(QStringLiteral("НЕТ")), OfficeError);
    // The name refused above is found through the sheet it belongs to.
    calc.Sheets().GetByIndex(0).CellByName(QStringLiteral("СОСТАВЛЕН")).SetString(QStringLiteral("y"));
    EXPECT_EQ(office.Document(0).Shown(0, 5, 2), QStringLiteral("y"));
}

TEST_F(WrapperTest, WholeRowsInsertAndRemove)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/book.fods"));
    TOOCalcSheet& sheet = calc.Sheets().GetByIndex(1);
    sheet.Cells(10, 1).SetString(QStringLiteral("r10"));
    sheet.Cells(11, 1).SetString(QStringLiteral("r11"));
    // The new row goes in above the cell's own row: r11 moves to row 12, and _END_ from 40 to 41.
    sheet.Cells(11, 1).InsertCells(kCellInsertRows);
    // A reference, not a copy, so the checks after RemoveRange see the changed document.
    const FakeDocument& d = office.Document(0);
    EXPECT_EQ(d.Shown(1, 10, 1), QStringLiteral("r10"));
    EXPECT_TRUE(d.Shown(1, 11, 1).isEmpty());
    EXPECT_EQ(d.Shown(1, 12, 1), QStringLiteral("r11"));
    EXPECT_EQ(d.NameRow(QStringLiteral("_END_")), 41);
    // Row 10 goes together with its text; r11 moves from 12 to 11 and _END_ from 41 back to 40.
    sheet.Cells(10, 1).RemoveRange(kCellDeleteRows);
    EXPECT_TRUE(d.Shown(1, 10, 1).isEmpty());
    EXPECT_EQ(d.Shown(1, 11, 1), QStringLiteral("r11"));
    EXPECT_EQ(d.NameRow(QStringLiteral("_END_")), 40);
}

TEST_F(WrapperTest, WriterTablesRowsAndCursors)
{
    TOOWriter writer(office);
    writer.Connect(true);
    writer.Open(QStringLiteral("/t/text.fodt"));
    // Open moved the view cursor and the model cursor to the start.
    EXPECT_EQ(office.LastDocument().CursorMoves, 2);
    ASSERT_EQ(writer.Tables().Count(), 1);
    TOOTable& table = writer.Tables().GetByIndex(0);
    table.Cells(4, 1).SetString(QStringLiteral("А"));
    EXPECT_EQ(office.Log.last(), QStringLiteral("table 0 A4 := А"));
    EXPECT_EQ(table.Cells(4, 1).GetString(), QStringLiteral("А"));
    TOOWriterTableRows& rows = table.Rows();
    EXPECT_EQ(rows.Count(), 6);
    // Insert(r, 1) adds a row below the 1-based row r.
    rows.Insert(4, 1);
    EXPECT_EQ(rows.Count(), 7);
    EXPECT_EQ(office.LastDocument().TableText(0, 4, 1), QStringLiteral("А"));
    EXPECT_TRUE(office.LastDocument().TableText(0, 5, 1).isEmpty());
    // A count of zero or below must do nothing, and the unchanged log size shows that no call
    // reached the office.
    const int logged = office.Log.size();
    rows.Insert(2, 0);
    rows.Remove(2, -1);
    EXPECT_EQ(office.Log.size(), logged);
    // Removing every row from r on leaves r − 1 rows.
    rows.Remove(3, rows.Count() - 3);
    EXPECT_EQ(rows.Count(), 3);
    EXPECT_THROW(writer.Tables().GetByIndex(1), OfficeError);
    EXPECT_THROW(table.Cells(9, 1), OfficeError);
}

TEST_F(WrapperTest, BookmarksTakeText)
{
    FakeDocument d = FakeDocument::TextWithTable(1, 1);
    // One bookmark is empty and the other holds a dash. The first shows that text can be put where
    // there was none.
    d.Bookmarks = {{QStringLiteral("Адрес"), QString()}, {QStringLiteral("Дата"), QStringLiteral("-")}};
    office.AddFile(QStringLiteral("marks.fodt"), d);
    TOOWriter writer(office);
    writer.Connect(true);
    writer.Open(QStringLiteral("/t/marks.fodt"));
    TOOBookmarks& marks = writer.Bookmarks();
    EXPECT_EQ(marks.Names(), QStringList({QStringLiteral("Адрес"), QStringLiteral("Дата")}));
    EXPECT_TRUE(marks.Has(QStringLiteral("Дата")));
    marks.GetByName(QStringLiteral("Адрес")).SetString(QStringLiteral("г. Тверь"));
    // The bookmark is still found by name after its text was set, so it can be read or filled
    // again.
    EXPECT_EQ(marks.GetByName(QStringLiteral("Адрес")).GetString(), QStringLiteral("г. Тверь"));
    EXPECT_EQ(marks.GetByName(QStringLiteral("Дата")).Name(), QStringLiteral("Дата"));
    EXPECT_THROW(marks.GetByName(QStringLiteral("Нет")), OfficeError);
}

TEST_F(WrapperTest, CloseOfTheLastWindowEndsTheOffice)
{
    TOOCalc a(office);
    TOOCalc b(office);
    a.Connect(true);
    b.Connect(true);
    a.Open(QStringLiteral("/t/book.fods"));
    b.Open(QString());
    // The window of b is still open, so closing this one must not end the office that both
    // wrappers share.
    a.Close();
    EXPECT_FALSE(office.Terminated);
    EXPECT_TRUE(a.IsConnected());
    b.Close();
    EXPECT_TRUE(office.Terminated);
    EXPECT_FALSE(b.IsConnected());

    // CloseDocument leaves the office running.
    TOOCalc c(office);
    c.Connect(true);
    c.Open(QStringLiteral("/t/book.fods"));
    // Cleared here so that the check below speaks of CloseDocument alone and not of the Close
    // calls above.
    office.Terminated = false;
    c.CloseDocument();
    EXPECT_TRUE(office.LastDocument().Closed);
    EXPECT_FALSE(office.Terminated);
    EXPECT_TRUE(c.Document().IsEmpty());
}

TEST_F(WrapperTest, ADocumentOfAnotherKindHasNoSheets)
{
    TOOCalc calc(office);
    calc.Connect(true);
    calc.Open(QStringLiteral("/t/damaged.fods"));
    // Open has accepted the file, so the error first appears when the sheets are asked for. The
    // cast marks the unused result as intended.
    EXPECT_THROW(static_cast<void>(calc.Sheets().Count()), OfficeError);
    EXPECT_THROW(calc.Sheets().GetByIndex(0), OfficeError);
}

} // namespace
} // namespace office
