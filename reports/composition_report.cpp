/*
 * Fills the first table of a text document with the structures of the current floor and stores the
 * result. FillCompositionReport checks the document, queries the objects, writes one row each in
 * letter order and a total, trims the unused rows and saves. Failures are collected in the shared
 * messages: a text at index 2 closes the later stages, while index 0 carries notices. The measure,
 * filter, amenity and document check helpers keep no state of a fill, so they can be called
 * without one.
 */
#include "reports/composition_report.h"

#include "common/file_routines.h"
#include "common/number_text.h"
#include "engine/filter.h"
#include "office/open_office.h"
#include "reports/filler_frame.h"

namespace reports {
namespace {

const QString kHouse = QStringLiteral("Жилой дом");
const QString kFence = QStringLiteral("Забор");

// A fence is a length at any level; the line levels count only when lengthByLevel asks for them.
// MeasureName and MeasureUnit both decide by this one test, so a name and its unit cannot
// disagree.
bool IsLength(const QString& objName, const QString& level, bool lengthByLevel)
{
    return objName == kFence ||
           (lengthByLevel && (level == QLatin1String("line") || level == QLatin1String("line-el")));
}

// A text table has no number formats: a typed quantity is printed in its column's format, as
// the spreadsheets show it, so that a column does not mix "30", "12,5" and "20.55". A text
// that is no number stays as typed.
QString QuantityText(const QString& text, const char* format)
{
    const std::optional<double> x = ReadNumber(text);
    return x ? common::FormatFloat(QString::fromLatin1(format), *x) : text;
}

} // namespace

QString MeasureName(const QString& objName, const QString& level, bool lengthByLevel)
{
    if (IsLength(objName, level, lengthByLevel))
        return QStringLiteral("Протяженность");
    return objName == kHouse ? QStringLiteral("Общая площадь") : QStringLiteral("Площадь");
}

QString MeasureUnit(const QString& objName, const QString& level, bool lengthByLevel)
{
    return IsLength(objName, level, lengthByLevel) ? QStringLiteral("м") : QStringLiteral("кв.м.");
}

const QString& StructureFilter()
{
    static const QString filter =
        QStringLiteral("level_='house' or level_='line' or level_='line-el'");
    return filter;
}

const QString& StructureOrder()
{
    static const QString order = QStringLiteral("order by classid, letter");
    return order;
}

// When several records share the objid, the first one is taken. A failed query throws out of
// QueryProject, so null means just that there is no such record.
engine::RecordsetPtr AmenityRecord(ReportEnvironment& env, const QString& id)
{
    // The id comes from a record: it is quoted, never pasted into the filter.
    engine::RecordsetPtr rs = QueryProject(env, QStringLiteral("blago_99"),
                                           engine::FieldEquals(QStringLiteral("objid"), id), {});
    if (!rs || rs->RecordCount() == 0)
        return nullptr;
    rs->MoveFirst();
    return rs;
}

QString CheckTextTable(office::TOpenOffice& document)
{
    auto* writer = dynamic_cast<office::TOOWriter*>(&document);
    if (!writer || !document.Bridge().SupportsService(
                       document.Document(), QString::fromLatin1(office::kTextDocumentService)))
        return QStringLiteral("Шаблон не является текстовым документом.");
    if (writer->Tables().Count() < 1)
        return QStringLiteral("В шаблоне нет таблицы.");
    return QString();
}

void FillCompositionReport(ReportEnvironment& env, office::TOpenOffice& document,
                           common::TMessages& messages)
{
    auto setError = [&](const QString& text, const QString& detail) {
        messages[2] = text;
        messages[3] = detail;
    };
    env.SetPanelInfo(QStringLiteral("Формирование отчета..."));
    env.ShowGauge(false);
    env.EnableStop(true);

    office::TOOTable* table = nullptr;
    QString kept;
    auto* writer = dynamic_cast<office::TOOWriter*>(&document);
    try {
        // CheckTextTable is called here for its text alone: without a writer its first test fails,
        // so the reason is not empty.
        if (!writer)
            throw office::OfficeError(CheckTextTable(document));
        table = &writer->Tables().GetByIndex(0);
    } catch (const std::exception& e) {
        setError(FillErrorText(), QString::fromUtf8(e.what()));
    }

    engine::RecordsetPtr rs;
    if (messages[2].isEmpty() && !env.StopRequested()) {
        try {
            rs = QueryProject(env, QStringLiteral("object_") + env.FloorSuffix(QString()),
                              StructureFilter(), StructureOrder());
        } catch (const std::exception& e) {
            setError(QueryErrorText(), QString::fromUtf8(e.what()));
        }
    }

    // An empty floor gives no document: the user is told so rather than left with nothing.
    if (messages[2].isEmpty() && !env.StopRequested() && rs && rs->RecordCount() == 0)
        messages[0] = QString::fromUtf8(kNoCompositionObjects);
    if (messages[2].isEmpty() && !env.StopRequested() && rs && rs->RecordCount() > 0) {
        const QString fileName =
            common::FileTitle(env.ReportTemplate(), true) + QStringLiteral(".doc");
        const project::TDinLetterRec order = env.BuildLetterOrder(*rs, env.FloorLettersList());
        env.SetGauge(static_cast<int>(order.size()), 0);
        env.ShowGauge(true);
        env.EnableStop(true);
        // The first structure goes to row 4. r is the row to be written next; advance moves it on
        // and, past kCompositionThreshold, adds a row to the table, so the step to 46 is the first
        // to insert one.
        int r = 4;
        double sum = 0;
        auto advance = [&] {
            ++r;
            if (r > kCompositionThreshold)
                table->Rows().Insert(r, 1);
        };
        try {
            for (const project::LETTERREC& entry : order) {
                rs->MoveTo(entry.Number);
                if (FieldText(*rs, QStringLiteral("noreport")) == QStringLiteral("Нет"))
                    continue;
                const QString name = FieldText(*rs, QStringLiteral("obj_name"));
                const QString builtUp = FieldText(*rs, QStringLiteral("area_calc2"));
                // The total adds the values as typed, not as printed: 10.04 twice gives 20.08,
                // although each cell shows one decimal. A text that is no number adds 0.
                sum += NumberOrZero(builtUp);
                // The fourth cell stays empty until the amenity record is read. MeasureName and
                // MeasureUnit get no level here, so a linear object not named "Забор" is shown as
                // an area.
                const QString cells[] = {
                    FieldText(*rs, QStringLiteral("letter")),
                    name,
                    FieldText(*rs, QStringLiteral("field1")),
                    QString(),
                    MeasureName(name),
                    MeasureUnit(name),
                    QuantityText(FieldText(*rs, QStringLiteral("area_user")), "0.0"),
                    QuantityText(builtUp, "0.0"),
                    QuantityText(FieldText(*rs, QStringLiteral("height")), "0.00"),
                    QuantityText(FieldText(*rs, QStringLiteral("volume")), "0")};
                for (int c = 0; c < 10; ++c)
                    table->Cells(r, c + 1).SetString(cells[c]);
                // Its own try block keeps a failed amenity query from reaching the outer handler,
                // which would end the whole fill.
                try {
                    if (engine::RecordsetPtr amenity =
                            AmenityRecord(env, FieldText(*rs, QStringLiteral("id_"))))
                        table->Cells(r, 4).SetString(FieldText(*amenity, QStringLiteral("steny")));
                } catch (const std::exception&) {
                    // A structure without its materials keeps the cell empty.
                }
                advance();
                env.StepGauge();
                env.ProcessMessages();
                if (env.StopRequested())
                    break;
            }
            // One empty row separates the total from the structures. The loop may have ended by a
            // stop, in which case the total covers the rows written so far.
            advance();
            table->Cells(r, 2).SetString(QStringLiteral("ИТОГО:"));
            table->Cells(r, 8).SetString(common::FormatFloat(QStringLiteral("0.0"), sum));
        } catch (const std::exception& e) {
            setError(FillErrorText(), QString::fromUtf8(e.what()));
        }

        if (messages[2].isEmpty() && !env.StopRequested()) {
            // With structures in rows 4 and 5 the total is in row 7 and r becomes 8: of a table of
            // 45 rows the last 38 go and 7 stay. A failed removal is ignored, since the structures
            // and the total are already written.
            ++r;
            try {
                office::TOOWriterTableRows& rows = table->Rows();
                for (int n = rows.Count() - r + 1; n > 0; --n)
                    rows.Remove(r - 1, 1);
            } catch (const std::exception&) {
            }
            StoreReport(env, *writer, fileName, messages);
        } else {
            kept = StoreUnfinishedReport(env, *writer, fileName);
        }
    }
    env.ShowGauge(false);
    if (env.StopRequested())
        messages[0] = StoppedMessage(kept);
}

ReportFiller CompositionReportFiller(ReportEnvironment& env)
{
    // env is captured by reference and has to outlive the filler.
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillCompositionReport(env, d, m); },
        [](office::TOpenOffice& d) { return CheckTextTable(d); }};
}

} // namespace reports
