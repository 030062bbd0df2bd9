/*
 * Passes sheet and cell operations on to the OfficeBridge, using handles bound from the top down:
 * the document into the sheets, a sheet into its item, a cell into that sheet's item. A cell
 * carries its sheet and document handles along, because row operations address the sheet rather
 * than the cell.
 */
#include "office/calc.h"

namespace office {

void TOOBaseCell::Clear()
{
    cell_.Clear();
}

void TOOBaseCell::Bind(Variant cell)
{
    cell_ = std::move(cell);
}

void TOOCalcBaseCell::Clear()
{
    TOOBaseCell::Clear();
    document_.Clear();
    sheet_.Clear();
}

void TOOCalcBaseCell::BindInSheet(Variant cell, const Variant& sheet, const Variant& document)
{
    Bind(std::move(cell));
    sheet_ = sheet;
    document_ = document;
}

// The address is asked from the bridge at the time of the call, not remembered from binding.
void TOOCalcBaseCell::InsertCells(int mode)
{
    Bridge().InsertCells(sheet_, GetRangeAddress(), mode);
}

void TOOCalcBaseCell::RemoveRange(int mode)
{
    Bridge().RemoveRange(sheet_, GetRangeAddress(), mode);
}

void TOOCalcBaseCell::GetRangeAddress(TOOCellRangeAddress& address) const
{
    address = Bridge().GetRangeAddress(cell_);
}

TOOCellRangeAddress TOOCalcBaseCell::GetRangeAddress() const
{
    return Bridge().GetRangeAddress(cell_);
}

QString TOOCalcCell::GetString() const
{
    return Bridge().GetString(cell_);
}

void TOOCalcCell::SetString(const QString& text)
{
    Bridge().SetString(cell_, text);
}

void TOOCalcCell::SetFormula(const QString& formula)
{
    Bridge().SetFormula(cell_, formula);
}

QString TOOCalcCell::GetFormula() const
{
    return Bridge().GetFormula(cell_);
}

void TOOCalcCell::SetValue(double x)
{
    Bridge().SetValue(cell_, x);
}

double TOOCalcCell::GetValue() const
{
    return Bridge().GetValue(cell_);
}

void TOOCalcSheet::Clear()
{
    sheet_.Clear();
    document_.Clear();
    cell_.Clear();
}

// The reusable cell is left as it was, so it still refers to the former sheet until a cell is
// asked for here.
void TOOCalcSheet::Bind(Variant sheet, const Variant& document)
{
    sheet_ = std::move(sheet);
    document_ = document;
}

QString TOOCalcSheet::Name() const
{
    return bridge_->SheetName(sheet_);
}

TOOCalcCell& TOOCalcSheet::CellByPosition(int col, int row)
{
    cell_.BindInSheet(bridge_->CellByPosition(sheet_, col, row), sheet_, document_);
    return cell_;
}

// Swaps the order and shifts both to 0-based: Cells(12, 2) becomes CellByPosition(1, 11), which is
// B12.
TOOCalcCell& TOOCalcSheet::Cells(int row, int col)
{
    return CellByPosition(col - 1, row - 1);
}

TOOCalcCell& TOOCalcSheet::CellByName(const QString& name)
{
    if (name.contains(QLatin1Char(':')))
        throw OfficeError(QStringLiteral("Try to return CellRange, expect Cell."));
    // The bridge resolves the name before BindInSheet is entered, so if it throws, the item keeps
    // its previous cell.
    cell_.BindInSheet(bridge_->CellRangeByName(sheet_, name), sheet_, document_);
    return cell_;
}

// Clearing the sheet item also clears the cell inside it, so no handle of the document remains in
// this chain.
void TOOCalcSheets::Clear()
{
    document_.Clear();
    sheet_.Clear();
}

int TOOCalcSheets::Count() const
{
    return bridge_->SheetCount(document_);
}

TOOCalcSheet& TOOCalcSheets::GetByIndex(int index)
{
    sheet_.Bind(bridge_->SheetByIndex(document_, index), document_);
    return sheet_;
}

} // namespace office
