#pragma once

// Text tables, cursors and bookmarks of a Writer document (TOOWriter, open_office.h). The
// reusable-item rule of calc.h holds here too: each collection owns one item that every
// accessor rebinds and returns.

#include "office/calc.h"
#include "office/office_bridge.h"

#include <QString>
#include <QStringList>

namespace office {

// The A1-style name of a table cell, 0-based: A1 for (0, 0), Z3 for (25, 2), AA1 for (26, 0).
// Two letters reach column 701; text tables never have more.
[[nodiscard]] QString CellNameFromPosition(int col, int row);

// A cell of a text table: also the table cursor made from the cell's name, to which the
// character and paragraph properties of the cell belong.
class TOOWriterBaseCell : public TOOBaseCell {
public:
    using TOOBaseCell::TOOBaseCell;

    void Clear() override;
    void BindWithCursor(Variant cell, Variant cursor);
    [[nodiscard]] const Variant& Cursor() const { return cursor_; }

protected:
    Variant cursor_;
};

class TOOWriterCell : public TOOWriterBaseCell {
public:
    using TOOWriterBaseCell::TOOWriterBaseCell;

    [[nodiscard]] QString GetString() const;
    void SetString(const QString& text);
};

// The rows of a table.
class TOOWriterTableRows {
public:
    explicit TOOWriterTableRows(OfficeBridge& bridge) : bridge_(&bridge) {}
    void Clear() { table_.Clear(); }
    void Bind(const Variant& table) { table_ = table; }

    [[nodiscard]] int Count() const;
    // Count rows before the 0-based row index (Insert(r, 1) adds a row below the 1-based row
    // r); nothing for a count below 1.
    void Insert(int index, int count);
    // Count rows from the 0-based row index; nothing for a count below 1.
    void Remove(int index, int count);

private:
    OfficeBridge* bridge_;
    Variant table_;
};

class TOOTable {
public:
    explicit TOOTable(OfficeBridge& bridge) : bridge_(&bridge), rows_(bridge), cell_(bridge) {}
    TOOTable(const TOOTable&) = delete;
    TOOTable& operator=(const TOOTable&) = delete;

    void Clear();
    void Bind(Variant table) { table_ = std::move(table); }
    [[nodiscard]] const Variant& Table() const { return table_; }

    TOOWriterTableRows& Rows();
    // 0-based, column first; the cell and a table cursor on it.
    TOOWriterCell& CellByPosition(int col, int row);
    // 1-based, row first: Cells(4, 1) is A4.
    TOOWriterCell& Cells(int row, int col);

private:
    OfficeBridge* bridge_;
    TOOWriterTableRows rows_;
    TOOWriterCell cell_;
    Variant table_;
};

class TOOTables {
public:
    explicit TOOTables(OfficeBridge& bridge) : bridge_(&bridge), table_(bridge) {}
    void Clear();
    void Bind(const Variant& document) { document_ = document; }

    [[nodiscard]] int Count() const;
    // 0-based; an index past the last table raises.
    TOOTable& GetByIndex(int index);

private:
    OfficeBridge* bridge_;
    TOOTable table_;
    Variant document_;
};

// A text cursor of the document (the model cursor over the text, or the view cursor of the
// document's window).
class TOOTextCursor {
public:
    explicit TOOTextCursor(OfficeBridge& bridge) : bridge_(&bridge) {}
    void Clear() { cursor_.Clear(); }
    void Bind(Variant cursor) { cursor_ = std::move(cursor); }
    [[nodiscard]] bool IsBound() const { return !cursor_.IsEmpty(); }

    void GotoStart(bool expand);
    // To the end; without expand the selection collapses there.
    void GotoEnd(bool expand);

private:
    OfficeBridge* bridge_;
    Variant cursor_;
};
using TOOModelCursor = TOOTextCursor;
using TOOViewCursor = TOOTextCursor;

class TOOBookmark {
public:
    explicit TOOBookmark(OfficeBridge& bridge) : bridge_(&bridge) {}
    void Clear();
    void Bind(Variant bookmark, const QString& name);

    [[nodiscard]] const QString& Name() const { return name_; }
    // The text the bookmark spans (empty for a point bookmark); SetString replaces it.
    [[nodiscard]] QString GetString() const;
    void SetString(const QString& text);

private:
    OfficeBridge* bridge_;
    Variant bookmark_;
    QString name_;
};

class TOOBookmarks {
public:
    explicit TOOBookmarks(OfficeBridge& bridge) : bridge_(&bridge), bookmark_(bridge) {}
    void Clear();
    void Bind(const Variant& document) { document_ = document; }

    [[nodiscard]] QStringList Names() const;
    [[nodiscard]] bool Has(const QString& name) const;
    // An unknown name raises.
    TOOBookmark& GetByName(const QString& name);

private:
    OfficeBridge* bridge_;
    TOOBookmark bookmark_;
    Variant document_;
};

} // namespace office
