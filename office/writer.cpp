/*
 * Carries work on text tables, cursors and bookmarks over to the office bridge. The wrappers hold
 * office handles, and a collection has to be bound to a document before its accessors are used.
 * Control then goes downwards: the collection fetches a table or bookmark and rebinds its one
 * item, and a table does the same with its rows and its cell.
 */
#include "office/writer.h"

namespace office {

QString CellNameFromPosition(int col, int row)
{
    QString name;
    if (col < 26) {
        name = QChar(u'A' + col);
    } else {
        // The first letter counts the full alphabets passed, less one for the single-letter
        // columns: column 52 gives 52 / 26 - 1 = 1 (B) and 52 % 26 = 0 (A), so (52, 4) is BA5.
        name = QChar(u'A' + (col / 26 - 1));
        name += QChar(u'A' + col % 26);
    }
    return name + QString::number(row + 1);
}

void TOOWriterBaseCell::Clear()
{
    TOOBaseCell::Clear();
    cursor_.Clear();
}

void TOOWriterBaseCell::BindWithCursor(Variant cell, Variant cursor)
{
    Bind(std::move(cell));
    cursor_ = std::move(cursor);
}

QString TOOWriterCell::GetString() const
{
    return Bridge().GetString(cell_);
}

void TOOWriterCell::SetString(const QString& text)
{
    Bridge().SetString(cell_, text);
}

int TOOWriterTableRows::Count() const
{
    return bridge_->TableRowCount(table_);
}

void TOOWriterTableRows::Insert(int index, int count)
{
    if (count > 0)
        bridge_->InsertTableRows(table_, index, count);
}

void TOOWriterTableRows::Remove(int index, int count)
{
    if (count > 0)
        bridge_->RemoveTableRows(table_, index, count);
}

void TOOTable::Clear()
{
    table_.Clear();
    rows_.Clear();
    cell_.Clear();
}

TOOWriterTableRows& TOOTable::Rows()
{
    // Rebound on each call, because binding the table anew leaves the rows on the former one.
    rows_.Bind(table_);
    return rows_;
}

TOOWriterCell& TOOTable::CellByPosition(int col, int row)
{
    // Both handles are fetched before the cell is rebound, so an error raised by the bridge leaves
    // the old cell and cursor paired.
    Variant cell = bridge_->CellByPosition(table_, col, row);
    Variant cursor = bridge_->CreateCursorByCellName(table_, CellNameFromPosition(col, row));
    cell_.BindWithCursor(std::move(cell), std::move(cursor));
    return cell_;
}

TOOWriterCell& TOOTable::Cells(int row, int col)
{
    // Cells(2, 3) becomes CellByPosition(2, 1), which is C2.
    return CellByPosition(col - 1, row - 1);
}

void TOOTables::Clear()
{
    document_.Clear();
    table_.Clear();
}

int TOOTables::Count() const
{
    return bridge_->TableCount(document_);
}

TOOTable& TOOTables::GetByIndex(int index)
{
    table_.Bind(bridge_->TableByIndex(document_, index));
    return table_;
}

void TOOTextCursor::GotoStart(bool expand)
{
    bridge_->GotoStart(cursor_, expand);
}

void TOOTextCursor::GotoEnd(bool expand)
{
    bridge_->GotoEnd(cursor_, expand);
    if (!expand)
        bridge_->CollapseToEnd(cursor_);
}

void TOOBookmark::Clear()
{
    bookmark_.Clear();
    name_.clear();
}

void TOOBookmark::Bind(Variant bookmark, const QString& name)
{
    bookmark_ = std::move(bookmark);
    name_ = name;
}

QString TOOBookmark::GetString() const
{
    return bridge_->GetAnchorString(bookmark_);
}

void TOOBookmark::SetString(const QString& text)
{
    bridge_->SetAnchorString(bookmark_, text);
}

void TOOBookmarks::Clear()
{
    document_.Clear();
    bookmark_.Clear();
}

QStringList TOOBookmarks::Names() const
{
    return bridge_->BookmarkNames(document_);
}

bool TOOBookmarks::Has(const QString& name) const
{
    return Names().contains(name);
}

TOOBookmark& TOOBookmarks::GetByName(const QString& name)
{
    bookmark_.Bind(bridge_->BookmarkByName(document_, name), name);
    return bookmark_;
}

} // namespace office
