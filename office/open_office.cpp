/*
 * Drives one office document at a time through the bridge: Connect reaches a desktop, Open or
 * FindOpenDocument binds a document, and storing, exporting and closing then work on that binding.
 * The base class does the shared work, while the Calc and Writer kinds supply the factory URL, the
 * filters and the child objects. Clear is virtual and drops the document together with those
 * children, and Connect(false), Close and CloseDocument all go through it. Connect(true) has to
 * come before Open, because both the loader and the search for open documents work on the desktop.
 */
#include "office/open_office.h"

#include <QFileInfo>
#include <QUrl>

namespace office {
namespace {

const QString kTestTitle = QStringLiteral("Test title");

// The extension with its dot, upper-cased; empty when the name has none.
QString UpperExtension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

} // namespace

QString FileNameToURL(const QString& fileName)
{
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath())
        .toString(QUrl::FullyEncoded);
}

// The bridge is kept by address and not owned, so it must outlive this object.
TOpenOffice::TOpenOffice(OfficeBridge& bridge, QString factoryUrl, QString kind)
    : bridge_(&bridge), factoryUrl_(std::move(factoryUrl)), kind_(std::move(kind))
{
}

TOpenOffice::~TOpenOffice() = default;

void TOpenOffice::Clear()
{
    document_.Clear();
}

void TOpenOffice::Connect(bool flag)
{
    if (!flag) {
        Clear();
        return;
    }
    desktop_ = bridge_->CreateDesktop();
}

QString TOpenOffice::DocumentService() const
{
    // Any kind other than "writer" counts as a spreadsheet.
    return QString::fromLatin1(kind_ == QLatin1String("writer") ? kTextDocumentService
                                                                : kSpreadsheetDocumentService);
}

void TOpenOffice::Open(const QString& fileName, unsigned options, int macroExecutionMode)
{
    // A document found open is bound as it stands: the options, the macro mode and the title go
    // only to one loaded below.
    if (!fileName.isEmpty() && FindOpenDocument(fileName))
        return;
    const QString url = fileName.isEmpty() ? factoryUrl_ : FileNameToURL(fileName);
    const PropertyList properties = {
        MakePropertyValue(QStringLiteral("Hidden"), (options & ooHidden) != 0),
        MakePropertyValue(QStringLiteral("AsTemplate"), (options & ooAsTemplate) != 0),
        MakePropertyValue(QStringLiteral("ReadOnly"), (options & ooReadOnly) != 0),
        MakePropertyValue(QStringLiteral("MacroExecutionMode"), macroExecutionMode),
    };
    document_ = bridge_->LoadComponentFromURL(desktop_, url, QStringLiteral("_blank"), 0,
                                              properties);
    // The bridge may answer with an empty Variant instead of an exception, so emptiness becomes an
    // error before the title is set.
    if (document_.IsEmpty())
        throw OfficeError(QStringLiteral("The office loaded no document from ") + url);
    bridge_->SetTitle(document_, kTestTitle);
}

bool TOpenOffice::FindOpenDocument(const QString& fileName)
{
    const QString wanted = FileNameToURL(fileName).toUpper();
    const QString service = DocumentService();
    for (const Variant& component : bridge_->Components(desktop_)) {
        if (!bridge_->SupportsService(component, service))
            continue;
        if (bridge_->URL(component).toUpper() == wanted) {
            document_ = component;
            return true;
        }
    }
    return false;
}

void TOpenOffice::SetVisible(bool flag)
{
    bridge_->SetVisible(document_, flag);
}

QString TOpenOffice::StoreWithFilter(const QString& fileName, const QString& filter,
                                     const QString& extension)
{
    // With ".ods" wanted, "a.ODS" stays as it is, "a" becomes "a.ods" and "a.xlsx" becomes
    // "a.xlsx.ods": another extension is kept, not replaced.
    const QString name =
        UpperExtension(fileName) != extension.toUpper() ? fileName + extension : fileName;
    bridge_->StoreAsURL(document_, FileNameToURL(name),
                        {MakePropertyValue(QStringLiteral("FilterName"), filter),
                         MakePropertyValue(QStringLiteral("Overwrite"), true)});
    // Set after the store, so one that throws leaves the earlier name in place.
    lastSavedFile_ = name;
    return name;
}

QString TOpenOffice::ExportPDF(const QString& fileName)
{
    const QString name = UpperExtension(fileName) == QLatin1String(".PDF")
                             ? fileName
                             : fileName + QStringLiteral(".pdf");
    // The filter name is built from the kind, as in "calc_pdf_Export".
    bridge_->StoreToURL(document_, FileNameToURL(name),
                        {MakePropertyValue(QStringLiteral("FilterName"),
                                           QString(kind_ + QStringLiteral("_pdf_Export"))),
                         MakePropertyValue(QStringLiteral("Overwrite"), true)});
    return name;
}

void TOpenOffice::Close()
{
    bridge_->Close(document_);
    Clear();
    // Counted after the document is closed, so its own window no longer keeps the office open.
    // Connect(false) unbinds only the document, hence the separate clearing of the desktop.
    if (bridge_->FrameCount(desktop_) == 0) {
        bridge_->Terminate(desktop_);
        Connect(false);
        desktop_.Clear();
    }
}

void TOpenOffice::CloseDocument()
{
    // Unlike Close, this does nothing when no document is bound.
    if (document_.IsEmpty())
        return;
    bridge_->Close(document_);
    Clear();
}

TOOCalc::TOOCalc(OfficeBridge& bridge)
    : TOpenOffice(bridge, QStringLiteral("private:factory/scalc"), QStringLiteral("calc")),
      sheets_(bridge)
{
}

void TOOCalc::Clear()
{
    TOpenOffice::Clear();
    sheets_.Clear();
}

QString TOOCalc::SaveAs(const QString& fileName, const QString& format)
{
    QString filter = QStringLiteral("calc8");
    QString extension = QStringLiteral(".ods");
    const QString e = UpperExtension(fileName);
    if (format == QLatin1String("Excel97") || e == QLatin1String(".XLS")) {
        filter = QStringLiteral("MS Excel 97");
        extension = QStringLiteral(".xls");
    }
    // Tested second, so it wins: "a.ods" with the format "Excel97" is stored as calc8, and "a.xls"
    // with "Calc" becomes "a.xls.ods".
    if (format == QLatin1String("Calc") || e == QLatin1String(".ODS")) {
        filter = QStringLiteral("calc8");
        extension = QStringLiteral(".ods");
    }
    return StoreWithFilter(fileName, filter, extension);
}

TOOCalcSheets& TOOCalc::Sheets()
{
    // Bound at each call, so the sheets follow the current document.
    sheets_.Bind(document_);
    return sheets_;
}

TOOWriter::TOOWriter(OfficeBridge& bridge)
    : TOpenOffice(bridge, QStringLiteral("private:factory/swriter"), QStringLiteral("writer")),
      tables_(bridge), modelCursor_(bridge), viewCursor_(bridge), bookmarks_(bridge)
{
}

void TOOWriter::Clear()
{
    TOpenOffice::Clear();
    tables_.Clear();
    modelCursor_.Clear();
    viewCursor_.Clear();
    bookmarks_.Clear();
}

void TOOWriter::Open(const QString& fileName, unsigned options, int macroExecutionMode)
{
    TOpenOffice::Open(fileName, options, macroExecutionMode);
    // Both old cursors are dropped before a new one is asked for, so a failure below leaves none
    // from an earlier document.
    modelCursor_.Clear();
    viewCursor_.Clear();
    modelCursor_.Bind(bridge_->CreateTextCursor(document_));
    viewCursor_.Bind(bridge_->ViewCursor(document_));
    viewCursor_.GotoStart(false);
    modelCursor_.GotoStart(false);
}

QString TOOWriter::SaveAs(const QString& fileName, const QString& format)
{
    QString filter = QStringLiteral("writer8");
    QString extension = QStringLiteral(".odt");
    const QString e = UpperExtension(fileName);
    if (format == QLatin1String("Word97") || e == QLatin1String(".DOC")) {
        filter = QStringLiteral("MS Word 97");
        extension = QStringLiteral(".doc");
    }
    if (format == QLatin1String("Writer") || e == QLatin1String(".ODT")) {
        filter = QStringLiteral("writer8");
        extension = QStringLiteral(".odt");
    }
    return StoreWithFilter(fileName, filter, extension);
}

TOOTables& TOOWriter::Tables()
{
    tables_.Bind(document_);
    return tables_;
}

TOOBookmarks& TOOWriter::Bookmarks()
{
    bookmarks_.Bind(document_);
    return bookmarks_;
}

} // namespace office
