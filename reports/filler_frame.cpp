#include "reports/filler_frame.h"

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
    if (text.count(QLatin1Char(',')) != 1 || text.contains(QLatin1Char('.')))
        return text;
    QString point = text;
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    return point;
}

} // namespace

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

bool IsNumberText(const QString& text)
{
    return common::IsFloatText(WithDecimalPoint(text));
}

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
    : env_(env), calc_(calc), messages_(messages)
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
    return Guarded(SheetErrorText(), [&] {
        sheet_ = &calc_.Sheets().GetByIndex(n);
        sheetIndex_ = n;
    });
}

office::TOOCalcSheet& CalcRun::Sheet() const
{
    if (!sheet_)
        throw office::OfficeError(QStringLiteral("No sheet is selected"));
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

void CalcRun::WriteTextOrNumber(int row, int col, const QString& text)
{
    office::TOOCalcCell& cell = Sheet().Cells(row, col);
    cell.SetString(text);
    if (IsNumberText(text))
        cell.SetValue(NumberOrZero(text));
}

void CalcRun::WriteNumber(int row, int col, double x)
{
    Sheet().Cells(row, col).SetValue(x);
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
    for (const auto& [name, text] : cells)
        WriteNamed(name, text);
    return true;
}

void CalcRun::GrowRows(int r, int threshold)
{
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
    env_.ProcessMessages();
    return !env_.StopRequested();
}

void CalcRun::SaveStep(const QString& fileName)
{
    calc_.SaveAs(ReportTargetPath(env_, fileName), QString());
}

void CalcRun::EndRun()
{
    env_.ShowGauge(false);
    if (env_.StopRequested())
        messages_[0] = StoppedText();
}

QString ReportTargetPath(ReportEnvironment& env, const QString& fileName)
{
    static const QString question = QStringLiteral("Сохранить файл в путь проекта?");
    static const QString folderName = QStringLiteral("ТД");
    // The project's folder comes from the .dat, that is from outside: only an existing
    // absolute folder is offered, and the question shows where the file goes.
    const QString projectPath = DatValue(env, QStringLiteral("DATA"), QStringLiteral("ProjectPath"));
    const QFileInfo project(projectPath);
    if (!projectPath.isEmpty() && project.isAbsolute() && project.isDir()) {
        const QString target = QDir(project.absoluteFilePath()).filePath(folderName + '/' + fileName);
        if (env.AskQuestion(question + QLatin1Char('\r') + target, common::mbYes | common::mbNo) ==
            common::mrYes) {
            QDir(project.absoluteFilePath()).mkpath(folderName);
            return target;
        }
    }
    // The working folder otherwise; its ТД is made so that the store cannot fail for want of it.
    QString session = env.SessionDir();
    if (session.isEmpty())
        session = QDir::tempPath();
    QDir(session).mkpath(folderName);
    return QDir(session).filePath(folderName + '/' + fileName);
}

} // namespace reports
