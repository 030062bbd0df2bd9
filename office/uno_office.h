#pragma once

// The UNO client of a private LibreOffice: the bridge behind the wrappers in the program and
// in the integration tests.
//
// The office is started on first use as its own headless process,
//   soffice --headless --invisible --norestore --accept="pipe,name=<unique>;urp;"
// with a profile folder of its own (never the user's: sharing it would attach to the user's
// running LibreOffice and close it on terminate), in the pinned locale C.UTF-8 so that numbers
// show with "." as everywhere in the program. It is connected through the pipe and kept
// running for the next document; destroying the object (or Shutdown) terminates it, and so do
// the signals that end the program (EndOfficesOnSignals). A lost office is started again by the
// next CreateDesktop. The profile folders are locked by the program using them: an office
// found on a profile nobody holds was left by a run that was killed, and is ended.
//
// A headless office has no screen: documents are always loaded hidden (a visible window in a
// headless office crashes it) and SetVisible does nothing.

#include "office/office_bridge.h"

#include <QString>

#include <memory>

namespace office {

struct UnoOfficeOptions {
    // The soffice to start; empty: soffice on the PATH, else the one found at build time.
    QString SofficePath;
    // Where the profile folders go (one per running office, reused by later runs); empty:
    // "office" in the user's cache folder of the program.
    QString ProfileRoot;
    // How long the first start may take (a new profile takes several seconds).
    int StartTimeoutMs = 90000;
};

class UnoOffice : public OfficeBridge {
public:
    explicit UnoOffice(UnoOfficeOptions options = {});
    ~UnoOffice() override;
    UnoOffice(const UnoOffice&) = delete;
    UnoOffice& operator=(const UnoOffice&) = delete;

    // Starts and connects the office unless it runs; false with LastConnectError.
    bool Start();
    // Ends every office that runs on a profile folder of this object's root that no running
    // program holds (left by a run that was killed); the number ended.
    int EndAbandonedOffices();
    // Terminates the office this object started (killing it when it does not quit).
    void Shutdown();
    [[nodiscard]] bool IsRunning() const;
    // The process started (0 when none) and its profile folder.
    [[nodiscard]] qint64 ProcessId() const;
    [[nodiscard]] QString ProfileFolder() const;

    // The soffice program to start: the given path, else soffice on the PATH, else the one of
    // the build; empty when none exists.
    [[nodiscard]] static QString FindSoffice(const QString& given = QString());

    // A property of an office object ("CharHeight" of a cell …) as a number, a text or a truth
    // value (an enumeration as its number; invalid for other kinds): what the office made of a
    // document, for reading it back.
    [[nodiscard]] QVariant ObjectProperty(const Variant& object, const QString& name);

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

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// From now on SIGTERM, SIGHUP and SIGINT (logout, shutdown, Ctrl+C) first end the offices this
// process started, then end the process as they would have. A signal the process ignores stays
// ignored. Safe to call more than once.
void EndOfficesOnSignals();

} // namespace office
