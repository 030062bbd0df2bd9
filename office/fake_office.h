#pragma once

// A recording office for headless tests of the fillers: documents are plain in-memory models
// (sheets of cells with texts, numbers and formulas, named cells, text tables, bookmarks),
// every call that writes is logged, and the shown text of a formula is computed for the sums
// the reports write ("=SUM(F8:F14)-F11-F12", with "+" and "-" terms of cells, numbers and
// SUM ranges). As the office does, a text that reads as a number ("30", "20.55") gives its
// cell the text format, so that a number set there afterwards shows as typed, not in the
// cell's or column's format. What the fake does not model: formula references are not moved
// when rows are inserted or removed (the reports never insert inside a range they sum), and
// text cells count 0 in a sum.
//
// A load gives a copy of the document registered under the file's name (AddFile); other
// files fail to load as the office's IllegalArgumentException, and the factory URLs give new
// empty documents.

#include "office/office_bridge.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace office {

struct FakeCell {
    QString Text;
    std::optional<double> Value;
    QString Formula;
    // Decimals of the cell's number format; -1 for the general format.
    int Decimals = -1;
    // The text format ("@"), which a number-like text gave the cell.
    bool TextFormat = false;
};

struct FakeSheet {
    QString Name;
    // By (row, column), 0-based.
    std::map<std::pair<int, int>, FakeCell> Cells;
    // The number formats of whole columns (0-based column → decimals), as a template sets them.
    std::map<int, int> ColumnDecimals;
};

struct FakeName {
    QString Name;
    int Sheet = 0;
    int Row = 0; // 0-based
    int Column = 0;
};

struct FakeTable {
    int Columns = 0;
    std::vector<QStringList> Rows;
};

struct FakeBookmark {
    QString Name;
    QString Text;
};

struct FakeStore {
    QString URL;
    QString Filter;
    bool Copy = false; // StoreToURL (an export) rather than StoreAsURL
};

struct FakeDocument {
    // "calc", "writer", or another kind that is neither (a damaged file opened as some
    // document).
    QString Kind = QStringLiteral("calc");
    std::vector<FakeSheet> Sheets;
    std::vector<FakeName> Names;
    std::vector<FakeTable> Tables;
    std::vector<FakeBookmark> Bookmarks;

    // What happened to it.
    QString URL;
    QString Title;
    bool Visible = false;
    bool Closed = false;
    std::vector<FakeStore> Stores;
    int CursorMoves = 0;

    // A spreadsheet of that many empty sheets named "Лист1" …
    [[nodiscard]] static FakeDocument Spreadsheet(int sheetCount);
    // A text document with one table of the given size.
    [[nodiscard]] static FakeDocument TextWithTable(int rows, int columns);

    void AddName(const QString& name, int sheet, int row1, int col1);

    // 1-based, row first, as the reports address cells.
    [[nodiscard]] const FakeCell* Cell(int sheet, int row, int col) const;
    // The text the office would show: the text written, a number or a formula's result in
    // the cell's format ("Err:522" for a circular sum); empty for an empty cell.
    [[nodiscard]] QString Shown(int sheet, int row, int col) const;
    [[nodiscard]] QString Formula(int sheet, int row, int col) const;
    [[nodiscard]] std::optional<double> Value(int sheet, int row, int col) const;
    // 1-based row of a name; 0 when the document has none.
    [[nodiscard]] int NameRow(const QString& name) const;
    [[nodiscard]] QString TableText(int table, int row, int col) const;
};

// "A1" names for the log and the tests: column and row 0-based.
[[nodiscard]] QString A1Name(int col, int row);

class FakeOffice : public OfficeBridge {
public:
    FakeOffice();
    ~FakeOffice() override;

    // False: there is no office (CreateDesktop gives nothing, with ConnectError).
    bool Installed = true;
    QString ConnectError = QStringLiteral("LibreOffice (soffice) is not installed");
    // When set, the n-th write from now on raises (1: the next one); for the error paths.
    int FailAtWrite = 0;

    // What loading a file of that name gives (the folder does not matter).
    void AddFile(const QString& fileName, FakeDocument document);
    [[nodiscard]] int DocumentCount() const { return static_cast<int>(documents_.size()); }
    [[nodiscard]] FakeDocument& Document(int index) { return documents_.at(index); }
    [[nodiscard]] FakeDocument& LastDocument() { return documents_.back(); }
    // One line per writing call, e.g. "8!A10 := А", "8!F10 <- 12.5", "8!F14 = =SUM(F8:F13)",
    // "8 insert rows 29..29", "table 0 insert 46 1".
    QStringList Log;
    int DesktopCount = 0;
    bool Terminated = false;

    Variant CreateDesktop() override;
    [[nodiscard]] QString LastConnectError() const override;

    Variant LoadComponentFromURL(const Variant& desktop, const QString& url,
                                 const QString& targetFrame, int searchFlags,
                                 const PropertyList& properties) override;
    std::vector<Variant> Components(const Variant& desktop) override;
    int FrameCount(const Variant& desktop) override;
    void Terminate(const Variant& desktop) override;

    bool SupportsService(const Variant& object, const QString& service) override;
    QString URL(const Variant& document) override;
    void SetTitle(const Variant& document, const QString& title) override;
    void SetVisible(const Variant& document, bool visible) override;
    void StoreAsURL(const Variant& document, const QString& url,
                    const PropertyList& properties) override;
    void StoreToURL(const Variant& document, const QString& url,
                    const PropertyList& properties) override;
    void Close(const Variant& document) override;

    int SheetCount(const Variant& document) override;
    Variant SheetByIndex(const Variant& document, int index) override;
    QString SheetName(const Variant& sheet) override;
    Variant CellByPosition(const Variant& range, int column, int row) override;
    Variant CellRangeByName(const Variant& sheet, const QString& name) override;
    QString GetString(const Variant& cell) override;
    void SetString(const Variant& cell, const QString& text) override;
    QString GetFormula(const Variant& cell) override;
    void SetFormula(const Variant& cell, const QString& formula) override;
    double GetValue(const Variant& cell) override;
    void SetValue(const Variant& cell, double value) override;
    TOOCellRangeAddress GetRangeAddress(const Variant& cellOrRange) override;
    void InsertCells(const Variant& sheet, const TOOCellRangeAddress& address, int mode) override;
    void RemoveRange(const Variant& sheet, const TOOCellRangeAddress& address, int mode) override;

    int TableCount(const Variant& document) override;
    Variant TableByIndex(const Variant& document, int index) override;
    Variant CreateCursorByCellName(const Variant& table, const QString& cellName) override;
    int TableRowCount(const Variant& table) override;
    void InsertTableRows(const Variant& table, int index, int count) override;
    void RemoveTableRows(const Variant& table, int index, int count) override;
    Variant CreateTextCursor(const Variant& document) override;
    Variant ViewCursor(const Variant& document) override;
    void GotoStart(const Variant& cursor, bool expand) override;
    void GotoEnd(const Variant& cursor, bool expand) override;
    void CollapseToEnd(const Variant& cursor) override;
    QStringList BookmarkNames(const Variant& document) override;
    Variant BookmarkByName(const Variant& document, const QString& name) override;
    QString GetAnchorString(const Variant& bookmark) override;
    void SetAnchorString(const Variant& bookmark, const QString& text) override;

    // What a Variant of the fake holds.
    struct Ref;

private:
    const Ref& Of(const Variant& v, int kind) const;
    FakeDocument& Doc(const Ref& r);
    FakeSheet& SheetOf(const Ref& r);
    void Write(const QString& line);

    std::map<QString, FakeDocument> files_;
    std::vector<FakeDocument> documents_;
};

} // namespace office
