#pragma once

// The document level of the office wrapper: TOpenOffice and its two kinds, TOOCalc and
// TOOWriter. A document object is connected to the office's desktop, opens (or finds) one
// document, makes it visible, stores it under a filter chosen from the file name, and closes
// it. The sheets and cells (calc.h) and the tables, cursors and bookmarks (writer.h) hang
// below it; the document owns them all. Destroying the object releases the wrapper's
// references and never closes the document in the office.
//
// Every failure of the office raises OfficeError to the caller, except Connect, which
// swallows it (IsConnected tells).

#include "office/calc.h"
#include "office/office_bridge.h"
#include "office/writer.h"

#include <QString>

namespace office {

// A proper file URL of a local path ("file:///home/a/%D0%A2%D0%94/x%20y.xls"): every
// character outside the URL alphabet is percent-encoded, so "#", "%", "?" and Cyrillic names
// reach the office intact. A relative path is taken from the current folder.
[[nodiscard]] QString FileNameToURL(const QString& fileName);

class TOpenOffice {
public:
    // The option bits of Open.
    enum OpenOption : unsigned {
        ooHidden = 1u << 0,
        ooAsTemplate = 1u << 1,
        ooReadOnly = 1u << 2,
    };

    TOpenOffice(OfficeBridge& bridge, QString factoryUrl, QString kind);
    virtual ~TOpenOffice();
    TOpenOffice(const TOpenOffice&) = delete;
    TOpenOffice& operator=(const TOpenOffice&) = delete;

    // "private:factory/scalc" or "private:factory/swriter"; "calc" or "writer".
    [[nodiscard]] const QString& FactoryURL() const { return factoryUrl_; }
    [[nodiscard]] const QString& Kind() const { return kind_; }
    [[nodiscard]] const Variant& Desktop() const { return desktop_; }
    [[nodiscard]] const Variant& Document() const { return document_; }
    [[nodiscard]] OfficeBridge& Bridge() const { return *bridge_; }

    // Unbinds the document and the objects below it; the desktop stays.
    virtual void Clear();
    // With true: reaches the office's desktop (failures leave it empty); with false: Clear.
    void Connect(bool flag);
    [[nodiscard]] bool IsConnected() const { return !desktop_.IsEmpty(); }

    // Binds a document of this kind already open under that file name, or loads the file (a
    // new empty document for an empty name) with the options and the macro mode (0: macros
    // never run), and titles it "Test title".
    virtual void Open(const QString& fileName, unsigned options = 0, int macroExecutionMode = 0);
    // A document of this kind open under that file name (letter case ignored) becomes the
    // bound document; false leaves the binding as it was.
    bool FindOpenDocument(const QString& fileName);
    void SetVisible(bool flag);
    // Stores under the filter that the format or the extension chooses (see the kinds); the
    // kind's extension is appended when the name has another. An existing file is replaced.
    // Returns the name stored; LastSavedFile keeps it.
    virtual QString SaveAs(const QString& fileName, const QString& format) = 0;
    // A PDF copy of the document (".pdf" appended unless the name has it); the document stays
    // bound to its own file. Returns the name written.
    virtual QString ExportPDF(const QString& fileName);
    // Closes the document; when it was the office's last window the office quits and this
    // object is disconnected.
    void Close();
    // Closes the bound document only; the office keeps running for the next one.
    void CloseDocument();

    // The file the last SaveAs of this object wrote; empty before one.
    [[nodiscard]] const QString& LastSavedFile() const { return lastSavedFile_; }

protected:
    QString StoreWithFilter(const QString& fileName, const QString& filter,
                            const QString& extension);
    [[nodiscard]] QString DocumentService() const;

    OfficeBridge* bridge_;
    QString factoryUrl_;
    QString kind_;
    Variant desktop_;
    Variant document_;
    QString lastSavedFile_;
};

class TOOCalc : public TOpenOffice {
public:
    explicit TOOCalc(OfficeBridge& bridge);

    void Clear() override;
    // Filters: "calc8" (.ods) by default; "MS Excel 97" (.xls) for the format "Excel97" or a
    // name ending ".xls"; then "calc8" again for the format "Calc" or a name ending ".ods".
    // Extensions compare without letter case, formats exactly.
    QString SaveAs(const QString& fileName, const QString& format) override;

    // The sheet collection bound to the document; every Calc branch starts here.
    TOOCalcSheets& Sheets();

private:
    TOOCalcSheets sheets_;
};

class TOOWriter : public TOpenOffice {
public:
    explicit TOOWriter(OfficeBridge& bridge);

    void Clear() override;
    // Also binds the model cursor over the document's text and the view cursor, both moved to
    // the start.
    void Open(const QString& fileName, unsigned options = 0, int macroExecutionMode = 0) override;
    // Filters: "writer8" (.odt) by default; "MS Word 97" (.doc) for the format "Word97" or a
    // name ending ".doc"; then "writer8" for the format "Writer" or a name ending ".odt".
    QString SaveAs(const QString& fileName, const QString& format) override;

    TOOTables& Tables();
    TOOBookmarks& Bookmarks();
    TOOModelCursor& ModelCursor() { return modelCursor_; }
    TOOViewCursor& ViewCursor() { return viewCursor_; }

private:
    TOOTables tables_;
    TOOModelCursor modelCursor_;
    TOOViewCursor viewCursor_;
    TOOBookmarks bookmarks_;
};

} // namespace office
