#pragma once

// Sheets and cells of a Calc document (TOOCalc, open_office.h).
//
// The reusable-item rule: every collection owns exactly one item object, made with it. Each
// accessor rebinds that item to the office object asked for and returns it, so a caller holds
// one sheet of a document and one cell of a sheet at a time: asking for a second cell rebinds
// the object returned for the first. Complete each write (take the cell, then set it) before
// asking for the next cell.
//
// Rows and columns are 1-based and row first in Cells; CellByPosition and the office count
// from 0, column first.

#include "office/office_bridge.h"

#include <QString>

namespace office {

// The base of every cell object: the office's cell.
class TOOBaseCell {
public:
    explicit TOOBaseCell(OfficeBridge& bridge) : bridge_(&bridge) {}
    virtual ~TOOBaseCell() = default;
    TOOBaseCell(const TOOBaseCell&) = delete;
    TOOBaseCell& operator=(const TOOBaseCell&) = delete;

    virtual void Clear();
    [[nodiscard]] const Variant& Cell() const { return cell_; }

protected:
    OfficeBridge& Bridge() const { return *bridge_; }
    void Bind(Variant cell);

    OfficeBridge* bridge_;
    Variant cell_;
};

// A cell of a sheet: also knows its sheet and document, for the row operations.
class TOOCalcBaseCell : public TOOBaseCell {
public:
    using TOOBaseCell::TOOBaseCell;

    void Clear() override;
    void BindInSheet(Variant cell, const Variant& sheet, const Variant& document);

    // The whole-row operations: mode 3 inserts empty rows above the cell's row (as many as
    // the bound range spans: one for a cell), moving that row and those below down; removing
    // with mode 3 deletes the cell's rows, the rows below moving up.
    void InsertCells(int mode);
    void RemoveRange(int mode);
    void GetRangeAddress(TOOCellRangeAddress& address) const;
    [[nodiscard]] TOOCellRangeAddress GetRangeAddress() const;

protected:
    Variant document_;
    Variant sheet_;
};

class TOOCalcCell : public TOOCalcBaseCell {
public:
    using TOOCalcBaseCell::TOOCalcBaseCell;

    // The shown text (a formula's result as formatted).
    [[nodiscard]] QString GetString() const;
    void SetString(const QString& text);
    // Formulas in the office's own notation with English function names ("=SUM(F8:F10)").
    void SetFormula(const QString& formula);
    [[nodiscard]] QString GetFormula() const;
    void SetValue(double x);
    [[nodiscard]] double GetValue() const;
};

// One sheet: its reusable cell.
class TOOCalcSheet {
public:
    explicit TOOCalcSheet(OfficeBridge& bridge) : bridge_(&bridge), cell_(bridge) {}
    TOOCalcSheet(const TOOCalcSheet&) = delete;
    TOOCalcSheet& operator=(const TOOCalcSheet&) = delete;

    void Clear();
    void Bind(Variant sheet, const Variant& document);
    [[nodiscard]] const Variant& Sheet() const { return sheet_; }
    [[nodiscard]] QString Name() const;

    // 0-based, column first.
    TOOCalcCell& CellByPosition(int col, int row);
    // 1-based, row first: Cells(8, 6) is F8.
    TOOCalcCell& Cells(int row, int col);
    // An A1 reference ("F12") or a named cell of the document on this sheet ("_END_"). A name
    // holding ":" is a range and is refused with "Try to return CellRange, expect Cell."
    // before anything is touched.
    TOOCalcCell& CellByName(const QString& name);

private:
    OfficeBridge* bridge_;
    TOOCalcCell cell_;
    Variant sheet_;
    Variant document_;
};

// The sheets of a document and its one reusable sheet.
class TOOCalcSheets {
public:
    explicit TOOCalcSheets(OfficeBridge& bridge) : bridge_(&bridge), sheet_(bridge) {}
    TOOCalcSheets(const TOOCalcSheets&) = delete;
    TOOCalcSheets& operator=(const TOOCalcSheets&) = delete;

    void Clear();
    void Bind(const Variant& document) { document_ = document; }

    [[nodiscard]] int Count() const;
    // 0-based; an index past the last sheet raises.
    TOOCalcSheet& GetByIndex(int index);

private:
    OfficeBridge* bridge_;
    TOOCalcSheet sheet_;
    Variant document_;
};

} // namespace office
