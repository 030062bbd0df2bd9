/*
 * Carries what the report fillers share: reading fields and numbers, querying the project, writing
 * spreadsheet cells through CalcRun, and choosing where a report is stored. A CalcRun is started,
 * given a sheet, written to row by row and ended; SelectSheet has to succeed before the cell
 * calls, as Sheet throws otherwise. Sheet also marks the run as touched, and EndRun uses that mark
 * to decide whether to store an unfinished copy. Finished reports go through StoreReport, which
 * asks the user; unfinished ones go through StoreUnfinishedReport, which asks nothing.
 */
#include "reports/filler_frame.h"

#include "common/file_routines.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "office/open_office.h"

#include <QDir>
#include <QFileInfo>

namespace reports {
namespace {

const QString kNull = QStringLiteral("NULL");

// The one decimal comma of a number typed with it ("12,5"); any other text stays as it is.
QString WithDecimalPoint(const QString& text)
{
    // Two commas, or a comma beside a point, leave the decimal mark in doubt, so "1,234,5" and
    // "1.234,5" are returned as they are.
    if (text.count(QLatin1Char(',')) != 1 || text.contains(QLatin1Char('.')))
        return text;
    QString point = text;
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    return point;
}

} // namespace

QString StoppedMessage(const QString& keptFile)
{
    if (keptFile.isEmpty())
        return StoppedText();
    // Both values go into one arg call, so a "%2" inside a file name is not taken for the folder's
    // place.
    const QFileInfo file(keptFile);
    return StoppedText() +
           QStringLiteral("\rЗаполненная часть сохранена в документе\r«%1»\rв папке %2")
               .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

QString FieldText(const engine::Recordset& rs, const QString& field)
{
    const QString text = rs.GetFieldValueText(field);
    return text == kNull ? QString() : text;
}

std::optional<double> ReadNumber(const QString& text)
{
    return common::TryStrToFloat(WithDecimalPoint(text));
}

double NumberOrZero(const QString& text)
{
    return ReadNumber(text).value_or(0.0);
}

// Never returns null: a closed source, a missing dataset and a failed query each throw with their
// own text. CalcRun::Query turns that into a recorded error and a null recordset.
engine::RecordsetPtr QueryProject(ReportEnvironment& env, const QString& dataset,
                                  const QString& filter, const QString& order)
{
    const engine::DataSourcePtr source = env.ProjectSource();
    if (!source)
        throw office::OfficeError(QStringLiteral("Источник данных kvz не открыт"));
    const engine::DatasetPtr set = source->Datasets().Item(dataset);
    if (!set)
        throw office::OfficeError(QStringLiteral("Нет набора данных ") + dataset);
    engine::RecordsetPtr rs = set->Query(filter, false, nullptr, order);
    if (!rs)
        throw office::OfficeError(engine::EngineError().Description());
    return rs;
}

QString DatValue(ReportEnvironment& env, const QString& section, const QString& key,
                 const QString& fallback)
{
    return common::IniReadString(env.DatFilePath(), section, key, fallback);
}

CalcRun::CalcRun(ReportEnvironment& env, office::TOOCalc& calc, common::TMessages& messages)
    : env_(env), calc_(calc), messages_(messages),
      documentName_(common::FileTitle(env.ReportTemplate(), true) + QStringLiteral(".xls"))
{
}

void CalcRun::SetError(const QString& text, const QString& detail)
{
    messages_[2] = text;
    messages_[3] = detail;
}

void CalcRun::StartRun(const QString& stageText)
{
    env_.SetPanelInfo(stageText);
    env_.ShowGauge(false);
    env_.EnableStop(true);
}

void CalcRun::StartBlock(const QString& stageText)
{
    env_.SetPanelInfo(stageText);
    env_.SetGauge(0, 0);
    env_.ShowGauge(true);
}

bool CalcRun::SelectSheet(int n)
{
    // If the lookup throws, the sheet chosen before stays current together with its index.
    return Guarded(SheetErrorText(), [&] {
        sheet_ = &calc_.Sheets().GetByIndex(n);
        sheetIndex_ = n;
    });
}

office::TOOCalcSheet& CalcRun::Sheet() const
{
    if (!sheet_)
        throw office::OfficeError(QStringLiteral("No sheet is selected"));
    // Reading counts as touching too, since ShownText also comes through here.
    touched_ = true;
    return *sheet_;
}

engine::RecordsetPtr CalcRun::Query(const QString& dataset, const QString& filter,
                                    const QString& order)
{
    engine::RecordsetPtr rs;
    Guarded(QueryErrorText(), [&] { rs = QueryProject(env_, dataset, filter, order); });
    return rs;
}

QString CalcRun::SitePlanFloor() const
{
    for (const QString& caption : env_.FloorCaptions())
        if (env_.FloorSuffix(caption) == QLatin1String("99"))
            return QStringLiteral("99");
    return QString();
}

void CalcRun::WriteText(int row, int col, const QString& text)
{
    Sheet().Cells(row, col).SetString(text);
}

void CalcRun::WriteNumber(int row, int col, double x)
{
    Sheet().Cells(row, col).SetValue(x);
}

void CalcRun::WriteQuantity(int row, int col, const QString& text)
{
    // SUM over a range skips text cells, so a typed "12,5" has to be stored as the number 12.5 to
    // be counted.
    if (const std::optional<double> x = ReadNumber(text))
        WriteNumber(row, col, *x);
    else
        WriteText(row, col, text);
}

void CalcRun::WriteFormula(const QString& address, const QString& formula)
{
    Sheet().CellByName(address).SetFormula(formula);
}

QString CalcRun::ShownText(const QString& address) const
{
    return Sheet().CellByName(address).GetString();
}

bool CalcRun::WriteNamed(const QString& name, const QString& text)
{
    try {
        Sheet().CellByName(name).SetString(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CalcRun::WriteNamedCells(int sheet, const std::vector<std::pair<QString, QString>>& cells)
{
    if (!SelectSheet(sheet))
        return false;
    // The result tells only that the sheet was selected; a name that could not be written is
    // passed over.
    for (const auto& [name, text] : cells)
        WriteNamed(name, text);
    return true;
}

void CalcRun::GrowRows(int r, int threshold)
{
    // With a threshold of 27 the step to row 27 inserts nothing and the step to 28 inserts a row
    // at 29. The insertion is below r, so the rows already written keep their places and what lies
    // under the table moves down.
    if (r > threshold)
        Sheet().Cells(r + 1, 1).InsertCells(office::kCellInsertRows);
}

void CalcRun::Advance(int& r, int threshold)
{
    ++r;
    GrowRows(r, threshold);
}

bool CalcRun::RowStep()
{
    env_.StepGauge();
    // A press of the stop button can arrive while messages are processed, so the request is read
    // after that.
    env_.ProcessMessages();
    return !env_.StopRequested();
}

void CalcRun::SaveStep(const QString& fileName)
{
    // Set before storing, because EndRun names an unfinished copy after it.
    documentName_ = fileName;
    StoreReport(env_, calc_, fileName, messages_);
}

void CalcRun::EndRun()
{
    env_.ShowGauge(false);
    QString kept;
    // An unfinished copy is stored when the run failed or was stopped, a sheet was used and the
    // document has not been saved yet; a run that already saved a step keeps that file instead.
    if (ShouldEnd() && touched_ && calc_.LastSavedFile().isEmpty())
        kept = StoreUnfinishedReport(env_, calc_, documentName_);
    if (env_.StopRequested())
        messages_[0] = StoppedMessage(kept);
}

namespace {

const QString kReportFolder = QStringLiteral("ТД");

// The folder of the project file opened; empty for a project never saved (or one whose folder
// has gone). The .dat's ProjectPath is not asked: a copied project keeps the original's.
QString ProjectFolder(ReportEnvironment& env)
{
    const QString file = env.ProjectFilePath();
    if (file.isEmpty())
        return QString();
    const QFileInfo info(file);
    return info.absoluteDir().exists() ? info.absolutePath() : QString();
}

// The working folder's ТД, made so that the store cannot fail for want of it.
QString WorkingReportFolder(ReportEnvironment& env)
{
    QString session = env.SessionDir();
    if (session.isEmpty())
        session = QDir::tempPath();
    QDir(session).mkpath(kReportFolder);
    return QDir(session).filePath(kReportFolder);
}

} // namespace

QString ReportTargetPath(ReportEnvironment& env, const QString& fileName)
{
    static const QString question = QStringLiteral("Сохранить файл в путь проекта?");
    const QString project = ProjectFolder(env);
    if (!project.isEmpty()) {
        const QString target = QDir(project).filePath(kReportFolder + '/' + fileName);
        // The folder is made only after the user agrees; a refusal, or the lack of a project
        // folder, leads to the working folder.
        if (env.AskQuestion(question + QLatin1Char('\r') + target, common::mbYes | common::mbNo) ==
            common::mrYes) {
            QDir(project).mkpath(kReportFolder);
            return target;
        }
    }
    return QDir(WorkingReportFolder(env)).filePath(fileName);
}

bool StoreReport(ReportEnvironment& env, office::TOpenOffice& document, const QString& fileName,
                 common::TMessages& messages)
{
    const QString target = ReportTargetPath(env, fileName);
    // The question is put only when the target exists. A refusal leaves the old file alone and
    // returns false with a notice in messages[0]; an exception from SaveAs is not caught here and
    // goes to the caller.
    if (QFileInfo::exists(target) &&
        env.AskQuestion(ReplaceQuestionText().arg(target), common::mbYes | common::mbNo) !=
            common::mrYes) {
        messages[0] = NotStoredText().arg(target);
        return false;
    }
    document.SaveAs(target, QString());
    return true;
}

QString StoreUnfinishedReport(ReportEnvironment& env, office::TOpenOffice& document,
                              const QString& fileName)
{
    const QString project = ProjectFolder(env);
    // mkpath is part of the test: when the folder cannot be made in the project, the working
    // folder is used.
    const QString folder = !project.isEmpty() && QDir(project).mkpath(kReportFolder)
                               ? QDir(project).filePath(kReportFolder)
                               : WorkingReportFolder(env);
    const QFileInfo name(fileName);
    // "Техпаспорт (лэп) .xls" has no letter: the mark follows the title.
    const QString base = name.completeBaseName().trimmed() + UnfinishedMark();
    const QString extension = name.suffix().isEmpty() ? QString() : '.' + name.suffix();
    QString target = QDir(folder).filePath(base + extension);
    // Copies are numbered from 2, so an earlier one is not overwritten: with the base "X" the
    // names run "X.xls", "X 2.xls", "X 3.xls".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(base + QStringLiteral(" %1").arg(n) + extension);
    try {
        return document.SaveAs(target, QString());
    } catch (const std::exception&) {
        // The run's own error stands; what was filled cannot be kept.
        return QString();
    }
}

} // namespace reports
