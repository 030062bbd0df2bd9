#pragma once

// The office behind the wrapper classes: every member is one call of the office's API on the
// objects the wrappers hold. A wrapper keeps what the office hands out in a Variant and passes
// it back to the bridge; it never sees the office's own types. Two bridges exist: the UNO
// client of a private LibreOffice (uno_office.h) and the recording fake of the tests
// (fake_office.h).
//
// Rows, columns, sheet and table indexes are 0-based here, as the office counts them. Every
// failure of the office raises OfficeError; the wrappers catch nothing.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace office {

// A failure of the office (a missing sheet or name, a load or store that failed, a lost
// connection). The message names the office's exception and its text.
class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString& message);
    [[nodiscard]] QString Message() const { return QString::fromUtf8(what()); }
};

// What a bridge keeps of one office object; each bridge derives its own.
class VariantData {
public:
    virtual ~VariantData();
};

// An office object held by a wrapper: empty, or a handle its bridge made.
class Variant {
public:
    Variant() = default;
    explicit Variant(std::shared_ptr<VariantData> data) : data_(std::move(data)) {}

    [[nodiscard]] bool IsEmpty() const { return !data_; }
    void Clear() { data_.reset(); }
    // The bridge's own data; null when empty or of another kind.
    template <class T> [[nodiscard]] T* As() const { return dynamic_cast<T*>(data_.get()); }
    [[nodiscard]] bool SameObject(const Variant& other) const { return data_ == other.data_; }

private:
    std::shared_ptr<VariantData> data_;
};

// One named property of a load or store (a "com.sun.star.beans.PropertyValue"): Boolean,
// integer or text values.
struct PropertyValue {
    QString Name;
    QVariant Value;
};
using PropertyList = std::vector<PropertyValue>;

[[nodiscard]] PropertyValue MakePropertyValue(const QString& name, const QVariant& value);
// The value of the named property; an invalid QVariant when the list has none.
[[nodiscard]] QVariant PropertyOf(const PropertyList& properties, const QString& name);

// The cell range of a sheet as the office reports it, all 0-based.
struct TOOCellRangeAddress {
    int Sheet = 0;
    int StartColumn = 0;
    int StartRow = 0;
    int EndColumn = 0;
    int EndRow = 0;
};

// Modes of inserting and removing cells; the office's own values.
inline constexpr int kCellInsertRows = 3;
inline constexpr int kCellDeleteRows = 3;

// Services a loaded component is asked about.
inline constexpr char kTextDocumentService[] = "com.sun.star.text.TextDocument";
inline constexpr char kSpreadsheetDocumentService[] = "com.sun.star.sheet.SpreadsheetDocument";

class OfficeBridge {
public:
    virtual ~OfficeBridge() = default;

    // The office's desktop ("com.sun.star.frame.Desktop"), starting the office when needed;
    // empty when there is no office to reach. Never raises; LastConnectError says why.
    virtual Variant CreateDesktop() = 0;
    [[nodiscard]] virtual QString LastConnectError() const = 0;

    // Desktop.
    virtual Variant LoadComponentFromURL(const Variant& desktop, const QString& url,
                                         const QString& targetFrame, int searchFlags,
                                         const PropertyList& properties) = 0;
    virtual std::vector<Variant> Components(const Variant& desktop) = 0;
    virtual int FrameCount(const Variant& desktop) = 0;
    virtual void Terminate(const Variant& desktop) = 0;

    // Documents.
    virtual bool SupportsService(const Variant& object, const QString& service) = 0;
    virtual QString URL(const Variant& document) = 0;
    virtual void SetTitle(const Variant& document, const QString& title) = 0;
    // The document's window (the controller's frame's container window).
    virtual void SetVisible(const Variant& document, bool visible) = 0;
    virtual void StoreAsURL(const Variant& document, const QString& url,
                            const PropertyList& properties) = 0;
    virtual void StoreToURL(const Variant& document, const QString& url,
                            const PropertyList& properties) = 0;
    // Closes the document (its Close with true).
    virtual void Close(const Variant& document) = 0;

    // Spreadsheets.
    virtual int SheetCount(const Variant& document) = 0;
    virtual Variant SheetByIndex(const Variant& document, int index) = 0;
    [[nodiscard]] virtual QString SheetName(const Variant& sheet) = 0;
    // A cell of a sheet or of a text table.
    virtual Variant CellByPosition(const Variant& range, int column, int row) = 0;
    // An A1 reference or a named range of the document, on that sheet.
    virtual Variant CellRangeByName(const Variant& sheet, const QString& name) = 0;
    // Cells of sheets and text tables; a range stands for its first cell.
    virtual QString GetString(const Variant& cell) = 0;
    virtual void SetString(const Variant& cell, const QString& text) = 0;
    virtual QString GetFormula(const Variant& cell) = 0;
    virtual void SetFormula(const Variant& cell, const QString& formula) = 0;
    virtual double GetValue(const Variant& cell) = 0;
    virtual void SetValue(const Variant& cell, double value) = 0;
    virtual TOOCellRangeAddress GetRangeAddress(const Variant& cellOrRange) = 0;
    virtual void InsertCells(const Variant& sheet, const TOOCellRangeAddress& address,
                             int mode) = 0;
    virtual void RemoveRange(const Variant& sheet, const TOOCellRangeAddress& address,
                             int mode) = 0;

    // Text documents.
    virtual int TableCount(const Variant& document) = 0;
    virtual Variant TableByIndex(const Variant& document, int index) = 0;
    virtual Variant CreateCursorByCellName(const Variant& table, const QString& cellName) = 0;
    virtual int TableRowCount(const Variant& table) = 0;
    virtual void InsertTableRows(const Variant& table, int index, int count) = 0;
    virtual void RemoveTableRows(const Variant& table, int index, int count) = 0;
    // The model cursor (over the document's text) and the view cursor of its controller.
    virtual Variant CreateTextCursor(const Variant& document) = 0;
    virtual Variant ViewCursor(const Variant& document) = 0;
    virtual void GotoStart(const Variant& cursor, bool expand) = 0;
    virtual void GotoEnd(const Variant& cursor, bool expand) = 0;
    virtual void CollapseToEnd(const Variant& cursor) = 0;
    // Bookmarks by name, in document order; their anchors take and give text.
    virtual QStringList BookmarkNames(const Variant& document) = 0;
    virtual Variant BookmarkByName(const Variant& document, const QString& name) = 0;
    virtual QString GetAnchorString(const Variant& bookmark) = 0;
    virtual void SetAnchorString(const Variant& bookmark, const QString& text) = 0;
};

} // namespace office
