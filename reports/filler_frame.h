#pragma once

// The frame every spreadsheet filler is built from (the explication and all passports, also
// those of the non-residential and linear objects): one run over one Calc document, with the
// rules each block follows: the start of a run and of a block, the sheet lookup, the dataset
// query, the writes of one cell, of a formula and of a named cell, the row growth, the per-row
// step, the guarded section, the save step and the end of the run.
//
// Sheets are 0-based, rows and columns 1-based (column 1 is A), row first. An error text
// ([2] with its detail [3]) or the stop flag ends the run: every block asks ShouldEnd() before
// it starts and the run goes to EndRun, which keeps the document as far as it was filled.

#include "reports/report_environment.h"

#include "common/form_wait.h"
#include "engine/recordset.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace office {
class TOpenOffice;
class TOOCalc;
class TOOCalcSheet;
} // namespace office

namespace reports {

// The error texts of the frame.
inline const QString& SheetErrorText()
{
    static const QString text = QStringLiteral("Ошибка поиска листа.");
    return text;
}
inline const QString& QueryErrorText()
{
    static const QString text = QStringLiteral("Ошибка запроса данных.");
    return text;
}
inline const QString& FillErrorText()
{
    static const QString text = QStringLiteral("Ошибка заполнения данных.");
    return text;
}
inline const QString& StoppedText()
{
    static const QString text = QStringLiteral("Прервано пользователем.");
    return text;
}
// The question before a report replaces a file, and the warning when the user keeps the file.
inline const QString& ReplaceQuestionText()
{
    static const QString text = QStringLiteral("Файл уже существует:\r%1\rЗаменить?");
    return text;
}
inline const QString& NotStoredText()
{
    static const QString text =
        QStringLiteral("Новый документ не сохранен, прежний файл оставлен без изменений:\r%1");
    return text;
}
// What the name of a report that an error or "Стоп" ended carries.
inline const QString& UnfinishedMark()
{
    static const QString text = QStringLiteral(" (не завершен)");
    return text;
}
// The warning after "Стоп": "Прервано пользователем.", and where what was filled went (the
// file's name and its folder) when a document was kept.
[[nodiscard]] QString StoppedMessage(const QString& keptFile);

// A field as text, "NULL" read as empty.
[[nodiscard]] QString FieldText(const engine::Recordset& rs, const QString& field);
// A number as the surveyor typed it, the one reading of every report: "." decimals, or ","
// ("12,5") as the Russian keyboard gives it, also first or last (",5" is 0.5, "12," is 12);
// none (NumberOrZero: 0) when the text is no number.
[[nodiscard]] std::optional<double> ReadNumber(const QString& text);
[[nodiscard]] double NumberOrZero(const QString& text);
// The records of a dataset of the project datasource; raises (OfficeError) when the
// datasource, the dataset or the query fails.
[[nodiscard]] engine::RecordsetPtr QueryProject(ReportEnvironment& env, const QString& dataset,
                                                const QString& filter, const QString& order);
// A key of the project .dat (an empty default).
[[nodiscard]] QString DatValue(ReportEnvironment& env, const QString& section, const QString& key,
                               const QString& fallback = QString());

class CalcRun {
public:
    CalcRun(ReportEnvironment& env, office::TOOCalc& calc, common::TMessages& messages);

    [[nodiscard]] ReportEnvironment& Env() const { return env_; }
    [[nodiscard]] office::TOOCalc& Calc() const { return calc_; }
    [[nodiscard]] common::TMessages& Messages() const { return messages_; }

    [[nodiscard]] bool HasError() const { return !messages_[2].isEmpty(); }
    [[nodiscard]] bool Stopped() const { return env_.StopRequested(); }
    // An error text is set or "Стоп" was pressed: the run goes to its end.
    [[nodiscard]] bool ShouldEnd() const { return HasError() || Stopped(); }
    void SetError(const QString& text, const QString& detail);

    // Guarded section: an exception of f sets the error text with the exception's message as
    // detail; what was written before stays. True when f ran through.
    template <class F> bool Guarded(const QString& errorText, F&& f)
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception& e) {
            SetError(errorText, QString::fromUtf8(e.what()));
            return false;
        }
    }

    // Start of a run: the stage text, the gauge hidden, "Стоп" enabled.
    void StartRun(const QString& stageText);
    // Start of a block: the stage text, the gauge at 0 of 0 and shown.
    void StartBlock(const QString& stageText);

    // Sheet lookup: sheet n becomes the current sheet; false with "Ошибка поиска листа.".
    bool SelectSheet(int n);
    [[nodiscard]] office::TOOCalcSheet& Sheet() const;
    [[nodiscard]] int CurrentSheet() const { return sheetIndex_; }

    // Dataset query of the project datasource; null with "Ошибка запроса данных." (also for
    // a missing datasource or dataset).
    engine::RecordsetPtr Query(const QString& dataset, const QString& filter,
                               const QString& order);
    // The floor number "99" when a floor caption gives it; empty when none does.
    [[nodiscard]] QString SitePlanFloor() const;

    // Cell writes on the current sheet. A number goes in as a number only: a text written
    // first would make the office give a number-like cell the text format, and the number
    // would then show as typed instead of in the template's format.
    void WriteText(int row, int col, const QString& text);
    void WriteNumber(int row, int col, double x);
    // A quantity as typed (an area, a length, a height, a volume): the number when the text
    // reads as one (ReadNumber), so that the sums count it and the template's format shows
    // it; any other text as it is.
    void WriteQuantity(int row, int col, const QString& text);
    // A formula into the cell of an A1 address ("F12").
    void WriteFormula(const QString& address, const QString& formula);
    // The shown text of the cell of an A1 address.
    [[nodiscard]] QString ShownText(const QString& address) const;
    // A named cell of the current sheet; a name the template lacks is skipped (false).
    bool WriteNamed(const QString& name, const QString& text);
    // The named cells of one sheet, in order: the sheet lookup first (false with its error),
    // then each name on its own.
    bool WriteNamedCells(int sheet, const std::vector<std::pair<QString, QString>>& cells);

    // Row growth: after the advance of a table's row counter to r, one empty whole row at
    // r + 1 when r is greater than the table's threshold, so that the template rows below the
    // table keep ahead of the data.
    void GrowRows(int r, int threshold);
    // r + 1, then the growth.
    void Advance(int& r, int threshold);
    // Per-row step: the gauge, one pass of the message queue; false once "Стоп" was pressed.
    bool RowStep();

    // The name the document is stored under ("<template title> <letter>.xls"); a run names it
    // as soon as it knows its letter, the template's title alone until then.
    void SetDocumentName(const QString& fileName) { documentName_ = fileName; }
    [[nodiscard]] const QString& DocumentName() const { return documentName_; }

    // Save step: the finished document under that name (StoreReport).
    void SaveStep(const QString& fileName);
    // End of run: the gauge hidden. A run that an error or "Стоп" ended keeps what it filled
    // (StoreUnfinishedReport); after "Стоп" the warning says so (StoppedMessage).
    void EndRun();

private:
    ReportEnvironment& env_;
    office::TOOCalc& calc_;
    common::TMessages& messages_;
    office::TOOCalcSheet* sheet_ = nullptr;
    int sheetIndex_ = -1;
    QString documentName_;
    // A sheet was written to (or read): there is something to keep when the run breaks off.
    mutable bool touched_ = false;
};

// Where a report goes: the "ТД" folder beside the project file opened, when there is one and
// the user agrees to the question that shows the path; else the "ТД" folder of the working
// folder. The folder is created; the result is the full path to store to.
[[nodiscard]] QString ReportTargetPath(ReportEnvironment& env, const QString& fileName);

// Save step of any document kind: the finished document goes where ReportTargetPath says. A
// file already there is replaced only when the user agrees ("Файл уже существует: …
// Заменить?"); otherwise nothing is stored and the warning [0] says so. True when stored.
bool StoreReport(ReportEnvironment& env, office::TOpenOffice& document, const QString& fileName,
                 common::TMessages& messages);
// A document that an error or "Стоп" ended, as far as it was filled: beside where the finished
// one would go (no question), under its name marked "(не завершен)", never over another file.
// The path stored; empty when the store failed.
QString StoreUnfinishedReport(ReportEnvironment& env, office::TOpenOffice& document,
                              const QString& fileName);

} // namespace reports
