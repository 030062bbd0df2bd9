/*
 * An in-memory office behind the bridge interface, with documents, sheets, tables and bookmarks
 * held as plain structures. Callers get Variants wrapping a Ref, which names a place by indices or
 * by name; each operation passes its handle through Of, which checks it, and then finds the data
 * again. Changes to content and stores go through Write first, which logs them and can raise a
 * planned failure before the document is altered. Handles count rows and columns from 0, while the
 * FakeDocument helpers that inspect results count them from 1.
 */
#include "office/fake_office.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <set>

namespace office {

// What a handle points at. It holds a position, not the content: after rows are inserted above, a
// cell handle still means the same row and column, which may now hold another cell. The doc field
// is an index into documents_, or -1 for the desktop.
struct FakeOffice::Ref : VariantData {
    enum Kind { Desktop, Document, Sheet, Cell, Table, TableCell, Cursor, Bookmark };
    Ref(Kind k, int d) : kind(k), doc(d) {}
    Kind kind;
    int doc;
    int index = 0; // sheet, table
    int row = 0;
    int col = 0;
    QString name;
};

namespace {

using Ref = FakeOffice::Ref;

Variant Make(Ref ref)
{
    return Variant(std::make_shared<Ref>(std::move(ref)));
}

OfficeError Uno(const char* type, const QString& text = QString())
{
    return OfficeError(QString::fromLatin1(type) + (text.isEmpty() ? QString() : ": " + text));
}

// Column letters and row number of an A1 reference; false for anything else.
bool ParseA1(const QString& text, int& col, int& row)
{
    static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]+)$"));
    const QRegularExpressionMatch m = pattern.match(text.toUpper());
    if (!m.hasMatch())
        return false;
    // The letters are read as a base 26 number with digits 1 to 26, then shifted to 0-based. For
    // "AB12", A gives 1, B gives 1 * 26 + 2 = 28, so the column is 27 and the row 11.
    col = 0;
    for (QChar c : m.captured(1))
        col = col * 26 + (c.unicode() - u'A' + 1);
    col -= 1;
    row = m.captured(2).toInt() - 1;
    // Row 0 does not exist in A1 notation, and a number too large for an int converts to 0, so
    // both end as -1 and are refused here.
    return row >= 0;
}

// Computes formulas recursively over one sheet. The active set holds the cells on the current path
// of evaluation; meeting one of them again means a circular reference, which sets the flag and
// counts as 0 so that the recursion ends.
struct Evaluator {
    const FakeSheet& sheet;
    std::set<std::pair<int, int>> active;
    bool circular = false;

    // Empty cells and cells with text only count as 0, so a SUM may run across headings and gaps.
    double CellValue(int row, int col)
    {
        const auto it = sheet.Cells.find({row, col});
        if (it == sheet.Cells.end())
            return 0;
        const FakeCell& c = it->second;
        if (!c.Formula.isEmpty())
            return Formula(row, col, c.Formula);
        return c.Value.value_or(0);
    }

    // Adds up signed terms, each a SUM over a range, a single cell or a plain number. With 1, 2
    // and 3 in A1 to A3 and 4 in B1, "=SUM(A1:A3)-B1+2" gives 6 - 4 + 2 = 4.
    double Formula(int row, int col, const QString& formula)
    {
        if (!active.insert({row, col}).second) {
            circular = true;
            return 0;
        }
        double total = 0;
        static const QRegularExpression term(QStringLiteral(
            "([+-]?)(?:SUM\\(([A-Z]+[0-9]+):([A-Z]+[0-9]+)\\)|([A-Z]+[0-9]+)|([0-9.]+))"));
        QString body = formula.trimmed();
        if (body.startsWith(QLatin1Char('=')))
            body.remove(0, 1);
        auto it = term.globalMatch(body);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            double v = 0;
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (!m.captured(2).isEmpty() && ParseA1(m.captured(2), c1, r1) &&
                ParseA1(m.captured(3), c2, r2)) {
                // Taking the smaller and larger corner lets a range be written from either end, so
                // B3:A1 covers the same cells as A1:B3.
                for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
                        v += CellValue(r, c);
            } else if (!m.captured(4).isEmpty() && ParseA1(m.captured(4), c1, r1)) {
                v = CellValue(r1, c1);
            } else {
                v = m.captured(5).toDouble();
            }
            total += m.captured(1) == QLatin1String("-") ? -v : v;
        }
        // Leaving the path again lets a cell be used twice in one formula: "=A1+A1" is not
        // circular, even when A1 holds a formula itself.
        active.erase({row, col});
        return total;
    }
};

QString FormatNumber(double v, int decimals)
{
    if (decimals >= 0)
        return QString::number(v, 'f', decimals);
    return QString::number(v, 'g', 15);
}

// The cell's own setting wins over that of its column; -1 means that neither is set.
int DecimalsOf(const FakeSheet& sheet, int row, int col)
{
    const auto it = sheet.Cells.find({row, col});
    if (it != sheet.Cells.end() && it->second.Decimals >= 0)
        return it->second.Decimals;
    const auto c = sheet.ColumnDecimals.find(col);
    return c == sheet.ColumnDecimals.end() ? -1 : c->second;
}

// Works out the visible text in order of precedence: formula, then number, then text. A cell in
// text format ignores the decimals of both cell and column. A circular formula shows an error code
// in place of a number.
QString ShownText(const FakeSheet& sheet, int row, int col)
{
    const auto it = sheet.Cells.find({row, col});
    if (it == sheet.Cells.end())
        return QString();
    const FakeCell& c = it->second;
    const int decimals = c.TextFormat ? -1 : DecimalsOf(sheet, row, col);
    if (!c.Formula.isEmpty()) {
        Evaluator e{sheet, {}, false};
        const double v = e.Formula(row, col, c.Formula);
        if (e.circular)
            return QStringLiteral("Err:522");
        return FormatNumber(v, decimals);
    }
    if (c.Value)
        return FormatNumber(*c.Value, decimals);
    return c.Text;
}

// What the office's input reads as a number (its locale has "." decimals).
bool OfficeReadsNumber(const QString& text)
{
    // Accepts "12", "12.", ".5", "-3e2" and surrounding blanks; "1,5" and "12 m" stay ordinary
    // text.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

QString FileNameOfUrl(const QString& url)
{
    const QUrl u(url);
    const QString path = u.isLocalFile() ? u.toLocalFile() : url;
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

QString A1Name(int col, int row)
{
    QString letters;
    // The reverse of the letters in ParseA1. There is no zero digit, hence the c - 1 in both
    // places: column 27 starts with c = 28, gives B, goes on with c = 1, gives A, and ends as
    // "AB".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

FakeDocument FakeDocument::Spreadsheet(int sheetCount)
{
    FakeDocument d;
    d.Kind = QStringLiteral("calc");
    for (int i = 0; i < sheetCount; ++i)
        d.Sheets.push_back(FakeSheet{QStringLiteral("Лист%1").arg(i + 1), {}, {}});
    return d;
}

FakeDocument FakeDocument::TextWithTable(int rows, int columns)
{
    FakeDocument d;
    d.Kind = QStringLiteral("writer");
    FakeTable t;
    t.Columns = columns;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString();
        t.Rows.push_back(row);
    }
    d.Tables.push_back(t);
    return d;
}

// Takes a 0-based sheet but a 1-based row and column, and stores them 0-based like the cell keys.
void FakeDocument::AddName(const QString& name, int sheet, int row1, int col1)
{
    Names.push_back(FakeName{name, sheet, row1 - 1, col1 - 1});
}

// The sheet is 0-based, the row and column 1-based. Null means no such sheet or a cell never
// written. The pointer leads into the sheet's cell map, so it must not be kept across InsertCells
// or RemoveRange, which replace that map.
const FakeCell* FakeDocument::Cell(int sheet, int row, int col) const
{
    if (sheet < 0 || sheet >= static_cast<int>(Sheets.size()))
        return nullptr;
    const auto it = Sheets[sheet].Cells.find({row - 1, col - 1});
    return it == Sheets[sheet].Cells.end() ? nullptr : &it->second;
}

QString FakeDocument::Shown(int sheet, int row, int col) const
{
    if (sheet < 0 || sheet >= static_cast<int>(Sheets.size()))
        return QString();
    return ShownText(Sheets[sheet], row - 1, col - 1);
}

QString FakeDocument::Formula(int sheet, int row, int col) const
{
    const FakeCell* c = Cell(sheet, row, col);
    return c ? c->Formula : QString();
}

// Gives the stored number only and does not evaluate: after SetFormula there is none, and Shown is
// the way to see the result.
std::optional<double> FakeDocument::Value(int sheet, int row, int col) const
{
    const FakeCell* c = Cell(sheet, row, col);
    return c ? c->Value : std::nullopt;
}

// The row is 1-based, which leaves 0 free to mean that the name is absent, for instance after
// RemoveRange deleted its row. The sheet is not considered; the first match counts.
int FakeDocument::NameRow(const QString& name) const
{
    for (const FakeName& n : Names)
        if (n.Name == name)
            return n.Row + 1;
    return 0;
}

QString FakeDocument::TableText(int table, int row, int col) const
{
    if (table < 0 || table >= static_cast<int>(Tables.size()))
        return QString();
    const FakeTable& t = Tables[table];
    if (row < 1 || row > static_cast<int>(t.Rows.size()) || col < 1 || col > t.Columns)
        return QString();
    return t.Rows[row - 1][col - 1];
}

FakeOffice::FakeOffice() = default;
FakeOffice::~FakeOffice() = default;

// Files are kept under their bare name, so adding another with the same name from a different
// folder replaces the first.
void FakeOffice::AddFile(const QString& fileName, FakeDocument document)
{
    files_[fileName.section(QLatin1Char('/'), -1)] = std::move(document);
}

// The check in front of the operations on handles: it throws for an unbound handle, for the wrong
// kind and for a closed document. A kind of -1 accepts every kind, for callers that choose by kind
// themselves.
const FakeOffice::Ref& FakeOffice::Of(const Variant& v, int kind) const
{
    const Ref* r = v.As<Ref>();
    if (!r)
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("object not bound"));
    if (kind >= 0 && r->kind != kind)
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("no such interface"));
    // The desktop has no document, and its index of -1 must not reach documents_.at, so it is
    // tested first.
    if (r->kind != Ref::Desktop && documents_.at(r->doc).Closed)
        throw Uno("com.sun.star.lang.DisposedException");
    return *r;
}

FakeDocument& FakeOffice::Doc(const Ref& r)
{
    return documents_.at(r.doc);
}

FakeSheet& FakeOffice::SheetOf(const Ref& r)
{
    return Doc(r).Sheets.at(r.index);
}

// Call this after the arguments are checked and before the data changes, so that a planned failure
// leaves the document as it was. With FailAtWrite at 3, two writes pass and the third throws
// without being logged; the counter is then 0 and later writes succeed.
void FakeOffice::Write(const QString& line)
{
    if (FailAtWrite > 0 && --FailAtWrite == 0)
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("write failed"));
    Log << line;
}

// An empty Variant stands for an office that is not installed. Starting again clears the
// Terminated flag but leaves the documents already loaded.
Variant FakeOffice::CreateDesktop()
{
    if (!Installed)
        return {};
    ++DesktopCount;
    Terminated = false;
    return Make(Ref(Ref::Desktop, -1));
}

QString FakeOffice::LastConnectError() const
{
    return Installed ? QString() : ConnectError;
}

Variant FakeOffice::LoadComponentFromURL(const Variant& desktop, const QString& url,
                                         const QString&, int, const PropertyList& properties)
{
    Of(desktop, Ref::Desktop);
    FakeDocument d;
    if (url == QLatin1String("private:factory/scalc")) {
        d = FakeDocument::Spreadsheet(1);
    } else if (url == QLatin1String("private:factory/swriter")) {
        d.Kind = QStringLiteral("writer");
    } else {
        const auto it = files_.find(FileNameOfUrl(url));
        if (it == files_.end())
            throw Uno("com.sun.star.lang.IllegalArgumentException", "Unsupported URL <" + url + ">");
        // The stored file is copied, so edits to the opened document do not reach files_, and
        // loading the same file twice gives two independent documents.
        d = it->second;
        d.URL = url;
    }
    d.Visible = !PropertyOf(properties, QStringLiteral("Hidden")).toBool();
    documents_.push_back(std::move(d));
    Log << QStringLiteral("load ") + url;
    // The handle is the position in documents_. Close only marks an entry and never removes it, so
    // the indices in older handles stay right.
    return Make(Ref(Ref::Document, static_cast<int>(documents_.size()) - 1));
}

// Closed documents are skipped, but each handle keeps the index in documents_, which may differ
// from its place in the result.
std::vector<Variant> FakeOffice::Components(const Variant& desktop)
{
    Of(desktop, Ref::Desktop);
    std::vector<Variant> result;
    for (int i = 0; i < static_cast<int>(documents_.size()); ++i)
        if (!documents_[i].Closed)
            result.push_back(Make(Ref(Ref::Document, i)));
    return result;
}

int FakeOffice::FrameCount(const Variant& desktop)
{
    return static_cast<int>(Components(desktop).size());
}

void FakeOffice::Terminate(const Variant& desktop)
{
    Of(desktop, Ref::Desktop);
    Terminated = true;
    Log << QStringLiteral("terminate");
}

bool FakeOffice::SupportsService(const Variant& object, const QString& service)
{
    const Ref& r = Of(object, Ref::Document);
    const QString& kind = Doc(r).Kind;
    return (kind == QLatin1String("calc") && service == QLatin1String(kSpreadsheetDocumentService)) ||
           (kind == QLatin1String("writer") && service == QLatin1String(kTextDocumentService));
}

QString FakeOffice::URL(const Variant& document)
{
    return Doc(Of(document, Ref::Document)).URL;
}

void FakeOffice::SetTitle(const Variant& document, const QString& title)
{
    Doc(Of(document, Ref::Document)).Title = title;
}

void FakeOffice::SetVisible(const Variant& document, bool visible)
{
    Doc(Of(document, Ref::Document)).Visible = visible;
}

// Saving under a new name moves the document there: its URL changes, and the store is recorded
// with the export mark false. StoreToURL records true and leaves the URL alone.
void FakeOffice::StoreAsURL(const Variant& document, const QString& url,
                            const PropertyList& properties)
{
    FakeDocument& d = Doc(Of(document, Ref::Document));
    const QString filter = PropertyOf(properties, QStringLiteral("FilterName")).toString();
    Write(QStringLiteral("store ") + url + QStringLiteral(" as ") + filter);
    d.Stores.push_back(FakeStore{url, filter, false});
    d.URL = url;
}

void FakeOffice::StoreToURL(const Variant& document, const QString& url,
                            const PropertyList& properties)
{
    FakeDocument& d = Doc(Of(document, Ref::Document));
    const QString filter = PropertyOf(properties, QStringLiteral("FilterName")).toString();
    Write(QStringLiteral("export ") + url + QStringLiteral(" as ") + filter);
    d.Stores.push_back(FakeStore{url, filter, true});
}

// Only marks the document. From then on Of raises a DisposedException for its handles, including a
// second Close.
void FakeOffice::Close(const Variant& document)
{
    Doc(Of(document, Ref::Document)).Closed = true;
    Log << QStringLiteral("close");
}

int FakeOffice::SheetCount(const Variant& document)
{
    const Ref& r = Of(document, Ref::Document);
    if (Doc(r).Kind != QLatin1String("calc"))
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("not a spreadsheet"));
    return static_cast<int>(Doc(r).Sheets.size());
}

Variant FakeOffice::SheetByIndex(const Variant& document, int index)
{
    const Ref& r = Of(document, Ref::Document);
    if (index < 0 || index >= SheetCount(document))
        throw Uno("com.sun.star.lang.IndexOutOfBoundsException");
    Ref sheet(Ref::Sheet, r.doc);
    sheet.index = index;
    return Make(sheet);
}

QString FakeOffice::SheetName(const Variant& sheet)
{
    return SheetOf(Of(sheet, Ref::Sheet)).Name;
}

// Serves both sheets and text tables. A sheet is limited to 1024 columns and 1048576 rows, a table
// to the size it has now. Nothing is created in a sheet by asking: a cell enters the map on its
// first write.
Variant FakeOffice::CellByPosition(const Variant& range, int column, int row)
{
    const Ref& r = Of(range, -1);
    if (r.kind == Ref::Sheet) {
        if (column < 0 || row < 0 || column > 1023 || row > 1048575)
            throw Uno("com.sun.star.lang.IndexOutOfBoundsException");
        Ref cell(Ref::Cell, r.doc);
        cell.index = r.index;
        cell.row = row;
        cell.col = column;
        return Make(cell);
    }
    if (r.kind == Ref::Table) {
        const FakeTable& t = Doc(r).Tables.at(r.index);
        if (column < 0 || row < 0 || column >= t.Columns || row >= static_cast<int>(t.Rows.size()))
            throw Uno("com.sun.star.lang.IndexOutOfBoundsException");
        Ref cell(Ref::TableCell, r.doc);
        cell.index = r.index;
        cell.row = row;
        cell.col = column;
        return Make(cell);
    }
    throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("no such interface"));
}

// An A1 reference is tried first, in either letter case, so a defined name that looks like one,
// such as "AB12", is taken as a position. Defined names must match exactly and belong to this
// sheet.
Variant FakeOffice::CellRangeByName(const Variant& sheet, const QString& name)
{
    const Ref& r = Of(sheet, Ref::Sheet);
    Ref cell(Ref::Cell, r.doc);
    cell.index = r.index;
    int col = 0, row = 0;
    if (ParseA1(name, col, row)) {
        cell.row = row;
        cell.col = col;
        return Make(cell);
    }
    for (const FakeName& n : Doc(r).Names) {
        if (n.Name == name && n.Sheet == r.index) {
            cell.row = n.Row;
            cell.col = n.Column;
            return Make(cell);
        }
    }
    throw Uno("com.sun.star.uno.RuntimeException");
}

QString FakeOffice::GetString(const Variant& cell)
{
    const Ref& r = Of(cell, -1);
    if (r.kind == Ref::TableCell)
        return Doc(r).Tables.at(r.index).Rows.at(r.row).at(r.col);
    Of(cell, Ref::Cell);
    return ShownText(SheetOf(r), r.row, r.col);
}

void FakeOffice::SetString(const Variant& cell, const QString& text)
{
    const Ref& r = Of(cell, -1);
    if (r.kind == Ref::TableCell) {
        Write(QStringLiteral("table %1 %2 := %3").arg(r.index).arg(A1Name(r.col, r.row), text));
        Doc(r).Tables.at(r.index).Rows.at(r.row)[r.col] = text;
        return;
    }
    Of(cell, Ref::Cell);
    Write(QStringLiteral("%1!%2 := %3").arg(r.index).arg(A1Name(r.col, r.row), text));
    FakeCell& c = SheetOf(r).Cells[{r.row, r.col}];
    // The cell is reset so that no old formula or number remains, but its decimals survive. The
    // text format is set when the text reads as a number and then stays: after "12.5" is written
    // as a string, SetValue(3) shows "3" even with two decimals set.
    const int decimals = c.Decimals;
    const bool textFormat = c.TextFormat || OfficeReadsNumber(text);
    c = FakeCell{};
    c.Decimals = decimals;
    c.TextFormat = textFormat;
    c.Text = text;
}

// A cell without a formula gives its content instead: a number with up to 15 digits, or else its
// text. A cell never written gives an empty string.
QString FakeOffice::GetFormula(const Variant& cell)
{
    const Ref& r = Of(cell, Ref::Cell);
    const auto it = SheetOf(r).Cells.find({r.row, r.col});
    if (it == SheetOf(r).Cells.end())
        return QString();
    if (!it->second.Formula.isEmpty())
        return it->second.Formula;
    return it->second.Value ? QString::number(*it->second.Value, 'g', 15) : it->second.Text;
}

void FakeOffice::SetFormula(const Variant& cell, const QString& formula)
{
    const Ref& r = Of(cell, Ref::Cell);
    Write(QStringLiteral("%1!%2 = %3").arg(r.index).arg(A1Name(r.col, r.row), formula));
    // Drops the old text and number, since a cell holds one kind of content; decimals and text
    // format are kept.
    FakeCell& c = SheetOf(r).Cells[{r.row, r.col}];
    c.Text.clear();
    c.Value.reset();
    c.Formula = formula;
}

// Evaluates formulas anew on each call. A circular reference adds 0 here, whereas GetString shows
// the error code.
double FakeOffice::GetValue(const Variant& cell)
{
    const Ref& r = Of(cell, Ref::Cell);
    Evaluator e{SheetOf(r), {}, false};
    return e.CellValue(r.row, r.col);
}

void FakeOffice::SetValue(const Variant& cell, double value)
{
    const Ref& r = Of(cell, Ref::Cell);
    Write(QStringLiteral("%1!%2 <- %3").arg(r.index).arg(A1Name(r.col, r.row)).arg(value, 0, 'g', 15));
    FakeCell& c = SheetOf(r).Cells[{r.row, r.col}];
    c.Text.clear();
    c.Formula.clear();
    c.Value = value;
}

// A single cell is a range whose start and end are equal, so InsertCells and RemoveRange given
// this address work on exactly one row.
TOOCellRangeAddress FakeOffice::GetRangeAddress(const Variant& cellOrRange)
{
    const Ref& r = Of(cellOrRange, Ref::Cell);
    return TOOCellRangeAddress{r.index, r.col, r.row, r.col, r.row};
}

void FakeOffice::InsertCells(const Variant& sheet, const TOOCellRangeAddress& a, int mode)
{
    const Ref& r = Of(sheet, Ref::Sheet);
    if (mode != kCellInsertRows)
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("mode not modelled"));
    const int n = a.EndRow - a.StartRow + 1;
    Write(QStringLiteral("%1 insert rows %2..%3").arg(r.index).arg(a.StartRow + 1).arg(a.EndRow + 1));
    FakeSheet& s = SheetOf(r);
    // Map keys cannot be changed in place, so the shifted cells go into a new map. Inserting at
    // rows 4 to 5 gives n = 2: row 4 moves to 6, row 3 stays.
    std::map<std::pair<int, int>, FakeCell> moved;
    for (auto& [key, cell] : s.Cells)
        moved[{key.first >= a.StartRow ? key.first + n : key.first, key.second}] = cell;
    s.Cells = std::move(moved);
    // Defined names move with their rows, so a name marking the end of a form still points at it
    // after rows are inserted above.
    for (FakeName& name : Doc(r).Names)
        if (name.Sheet == r.index && name.Row >= a.StartRow)
            name.Row += n;
}

// Drops the cells in the range and moves those below up. Removing rows 2 to 3 gives n = 2, so row
// 4 becomes row 2. Names inside the range are deleted, and names below it move up by the same
// amount.
void FakeOffice::RemoveRange(const Variant& sheet, const TOOCellRangeAddress& a, int mode)
{
    const Ref& r = Of(sheet, Ref::Sheet);
    if (mode != kCellDeleteRows)
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("mode not modelled"));
    const int n = a.EndRow - a.StartRow + 1;
    Write(QStringLiteral("%1 remove rows %2..%3").arg(r.index).arg(a.StartRow + 1).arg(a.EndRow + 1));
    FakeSheet& s = SheetOf(r);
    std::map<std::pair<int, int>, FakeCell> moved;
    for (auto& [key, cell] : s.Cells) {
        if (key.first >= a.StartRow && key.first <= a.EndRow)
            continue;
        moved[{key.first > a.EndRow ? key.first - n : key.first, key.second}] = cell;
    }
    s.Cells = std::move(moved);
    std::vector<FakeName>& names = Doc(r).Names;
    for (auto it = names.begin(); it != names.end();) {
        if (it->Sheet == r.index && it->Row >= a.StartRow && it->Row <= a.EndRow) {
            // The iterator returned by erase already stands on the next name, so the loop must not
            // advance it as well.
            it = names.erase(it);
            continue;
        }
        if (it->Sheet == r.index && it->Row > a.EndRow)
            it->Row -= n;
        ++it;
    }
}

int FakeOffice::TableCount(const Variant& document)
{
    const Ref& r = Of(document, Ref::Document);
    if (Doc(r).Kind != QLatin1String("writer"))
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("not a text document"));
    return static_cast<int>(Doc(r).Tables.size());
}

Variant FakeOffice::TableByIndex(const Variant& document, int index)
{
    const Ref& r = Of(document, Ref::Document);
    if (index < 0 || index >= TableCount(document))
        throw Uno("com.sun.star.lang.IndexOutOfBoundsException");
    Ref table(Ref::Table, r.doc);
    table.index = index;
    return Make(table);
}

// The name is checked against the table's present size, so a cursor is refused for a cell that
// does not exist, such as "C1" in a table of two columns.
Variant FakeOffice::CreateCursorByCellName(const Variant& table, const QString& cellName)
{
    const Ref& r = Of(table, Ref::Table);
    int col = 0, row = 0;
    const FakeTable& t = Doc(r).Tables.at(r.index);
    if (!ParseA1(cellName, col, row) || col >= t.Columns || row >= static_cast<int>(t.Rows.size()))
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("no cell ") + cellName);
    Ref cursor(Ref::Cursor, r.doc);
    cursor.name = cellName;
    return Make(cursor);
}

int FakeOffice::TableRowCount(const Variant& table)
{
    const Ref& r = Of(table, Ref::Table);
    return static_cast<int>(Doc(r).Tables.at(r.index).Rows.size());
}

// An index equal to the row count is allowed and appends. The new rows get one empty string per
// column, because TableText checks against Columns and then indexes the row directly.
void FakeOffice::InsertTableRows(const Variant& table, int index, int count)
{
    const Ref& r = Of(table, Ref::Table);
    FakeTable& t = Doc(r).Tables.at(r.index);
    if (index < 0 || index > static_cast<int>(t.Rows.size()) || count < 1)
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("Illegal arguments"));
    Write(QStringLiteral("table %1 insert %2 %3").arg(r.index).arg(index).arg(count));
    QStringList empty;
    for (int c = 0; c < t.Columns; ++c)
        empty << QString();
    t.Rows.insert(t.Rows.begin() + index, count, empty);
}

void FakeOffice::RemoveTableRows(const Variant& table, int index, int count)
{
    const Ref& r = Of(table, Ref::Table);
    FakeTable& t = Doc(r).Tables.at(r.index);
    // The range must lie wholly inside the table: with 5 rows, index 3 and count 2 pass, count 3
    // throws and nothing is removed.
    if (index < 0 || count < 1 || index + count > static_cast<int>(t.Rows.size()))
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("Illegal arguments"));
    Write(QStringLiteral("table %1 remove %2 %3").arg(r.index).arg(index).arg(count));
    t.Rows.erase(t.Rows.begin() + index, t.Rows.begin() + index + count);
}

Variant FakeOffice::CreateTextCursor(const Variant& document)
{
    const Ref& r = Of(document, Ref::Document);
    if (Doc(r).Kind != QLatin1String("writer"))
        throw Uno("com.sun.star.uno.RuntimeException", QStringLiteral("not a text document"));
    return Make(Ref(Ref::Cursor, r.doc));
}

Variant FakeOffice::ViewCursor(const Variant& document)
{
    return CreateTextCursor(document);
}

// Moves are only counted in CursorMoves; no position is kept, and the flag has no effect.
// CollapseToEnd checks the handle and counts nothing.
void FakeOffice::GotoStart(const Variant& cursor, bool)
{
    ++Doc(Of(cursor, Ref::Cursor)).CursorMoves;
}

void FakeOffice::GotoEnd(const Variant& cursor, bool)
{
    ++Doc(Of(cursor, Ref::Cursor)).CursorMoves;
}

void FakeOffice::CollapseToEnd(const Variant& cursor)
{
    Of(cursor, Ref::Cursor);
}

QStringList FakeOffice::BookmarkNames(const Variant& document)
{
    QStringList names;
    for (const FakeBookmark& b : Doc(Of(document, Ref::Document)).Bookmarks)
        names << b.Name;
    return names;
}

// The handle keeps the name rather than an index, and the text is looked up by that name on each
// access.
Variant FakeOffice::BookmarkByName(const Variant& document, const QString& name)
{
    const Ref& r = Of(document, Ref::Document);
    for (const FakeBookmark& b : Doc(r).Bookmarks) {
        if (b.Name == name) {
            Ref bookmark(Ref::Bookmark, r.doc);
            bookmark.name = name;
            return Make(bookmark);
        }
    }
    throw Uno("com.sun.star.container.NoSuchElementException", name);
}

QString FakeOffice::GetAnchorString(const Variant& bookmark)
{
    const Ref& r = Of(bookmark, Ref::Bookmark);
    for (const FakeBookmark& b : Doc(r).Bookmarks)
        if (b.Name == r.name)
            return b.Text;
    return QString();
}

// The change is logged before the text is replaced, so a planned failure keeps the old text.
void FakeOffice::SetAnchorString(const Variant& bookmark, const QString& text)
{
    const Ref& r = Of(bookmark, Ref::Bookmark);
    Write(QStringLiteral("bookmark %1 := %2").arg(r.name, text));
    for (FakeBookmark& b : Doc(r).Bookmarks)
        if (b.Name == r.name)
            b.Text = text;
}

} // namespace office
