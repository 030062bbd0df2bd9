/*
 * Fills three spreadsheet passports: a non-residential building, the same with cost sheets, and
 * non-residential premises. Each public function hands a sheet count and a body function to
 * RunPassport, either at once or later through the filler built by MakeFiller, so both ways run
 * the same code. A body passes one PassportRun through its blocks in order and returns at the
 * first that fails. Finish comes last, so a failed block means that no named cells are written and
 * nothing is saved.
 */
#include "reports/passport10_nonres.h"

#include "office/open_office.h"
#include "reports/explication.h"
#include "reports/passport10_blocks.h"

namespace reports {
namespace {

// The literals are decoded as UTF-8, so the Cyrillic cell names match only if the compiler stores
// them in that encoding.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromUtf8(n);
    return list;
}

QStringList TitleNames(bool premises)
{
    QStringList names = Names({"ПРОЕКТН_ОРГАН", "ОБЪЕКТ", "СУБЪЕКТ", "ОКРУГ", "ГОРОД", "РАЙОН",
                               "УЛИЦА", "ДОМ", "СТРОЕНИЕ", "МЕСТОПОЛОЖЕНИЕ"});
    // Premises add two names in the middle of the list, giving 15 instead of 13.
    if (premises)
        names << Names({"КВАРТИРА", "ЛИТЕРА"});
    return names << Names({"СОСТАВЛЕН", "РУКОВОДИТЕЛЬ", "ИНВ_НОМЕР"});
}

const QStringList& Set1()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QStringList n = Names({"ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"});
    return n;
}
const QStringList& Set2()
{
    static const QStringList n = Names({"ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"});
    return n;
}
const QStringList& Set3()
{
    static const QStringList n = Names({"СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"});
    return n;
}

// The named cells, then the save, for a run that ended neither with an error nor a stop.
void Finish(CalcRun& run, const PassportRun& p, const std::vector<NamedCellSet>& sets)
{
    // The order matters: an ended run writes no cells, and the error state is read after the
    // write, so an error recorded there also prevents the save.
    if (run.ShouldEnd() || !WriteNamedCellSets(run, p, sets) || run.HasError())
        return;
    SavePassportDocument(run, p.Letter);
}

// The site-plan blocks run only when the project has its site plan.
bool HasSitePlan(CalcRun& run)
{
    // The stage is set before the test, so the panel gets it even when the blocks are then
    // skipped.
    run.Env().SetPanelInfo(stage::AreaCalculations());
    return !run.SitePlanFloor().isEmpty();
}

void NonResBuildingBody(CalcRun& run)
{
    PassportRun p = StartPassportRun(run.Env());
    if (!FillPurposeExplication(run, p, 6, true))
        return;
    if (HasSitePlan(run)) {
        if (!FillAreaCalculations(run, p, 2, 4, 7, false))
            return;
        if (!FillGeneralInformationBuilding(run, p))
            return;
        if (!FillImprovementsSheet(run, p, 3))
            return;
    }
    // The number beside each set is its sheet, not the digit in the set's name: Set1 goes to sheet
    // 4 here.
    Finish(run, p, {{0, TitleNames(false)}, {4, Set1()}, {5, Set2()}, {2, Set3()}});
}

void NonResBuildingCostBody(CalcRun& run)
{
    PassportRun p = StartPassportRun(run.Env());
    if (!FillPurposeExplication(run, p, 7, true))
        return;
    if (HasSitePlan(run)) {
        if (!FillAreaCalculations(run, p, 1, 15, 18, true))
            return;
        if (!FillGeneralInformationCost(run, p))
            return;
        if (!FillCostSheets(run, p))
            return;
        if (!FillImprovementsSheet(run, p, 4))
            return;
    }
    // Compared with the plain building passport, the three numbered sets each sit one sheet later,
    // for example Set3 on 3 instead of 2.
    Finish(run, p, {{0, TitleNames(false)}, {5, Set1()}, {6, Set2()}, {3, Set3()}});
}

void NonResPremisesBody(CalcRun& run)
{
    PassportRun p = StartPassportRun(run.Env());
    if (!FillPurposeExplication(run, p, 4, false))
        return;
    if (HasSitePlan(run)) {
        if (!FillAreaCalculations(run, p, 2, 4, 7, false))
            return;
        if (!FillGeneralInformationPremises(run, p))
            return;
    } else {
        // The premises number must not depend on whether the project has a site plan.
        ReadBasePremises(run.Env(), p);
    }
    Finish(run, p, {{0, TitleNames(true)}, {3, Set2()}, {2, Set3()}});
}

void RunPassport(ReportEnvironment& env, office::TOpenOffice& document, common::TMessages& messages,
                 int sheets, void (*body)(CalcRun&))
{
    // The cast gives null for a document that is not a spreadsheet; the messages are then filled
    // directly, as no CalcRun exists yet.
    auto* calc = dynamic_cast<office::TOOCalc*>(&document);
    if (!calc) {
        messages[2] = SheetErrorText();
        messages[3] = CheckSpreadsheet(document, sheets);
        return;
    }
    CalcRun run(env, *calc, messages);
    run.StartRun(stage::Start());
    body(run);
    // Reached after a body's early return too, so a failed block still closes the run.
    run.EndRun();
}

ReportFiller MakeFiller(ReportEnvironment& env, int sheets, void (*body)(CalcRun&))
{
    // The filler keeps a reference to env, which must outlive it; the sheet count and body are
    // copied.
    return ReportFiller{[&env, sheets, body](office::TOpenOffice& d, common::TMessages& m) {
                            RunPassport(env, d, m, sheets, body);
                        },
                        [sheets](office::TOpenOffice& d) { return CheckSpreadsheet(d, sheets); }};
}

} // namespace

void FillPassportNonResBuilding(ReportEnvironment& env, office::TOpenOffice& document,
                                common::TMessages& messages)
{
    RunPassport(env, document, messages, kNonResBuildingSheets, NonResBuildingBody);
}

void FillPassportNonResBuildingCost(ReportEnvironment& env, office::TOpenOffice& document,
                                    common::TMessages& messages)
{
    RunPassport(env, document, messages, kNonResBuildingCostSheets, NonResBuildingCostBody);
}

void FillPassportNonResPremises(ReportEnvironment& env, office::TOpenOffice& document,
                                common::TMessages& messages)
{
    RunPassport(env, document, messages, kNonResPremisesSheets, NonResPremisesBody);
}

ReportFiller PassportNonResBuildingFiller(ReportEnvironment& env)
{
    // Keep this count and body the same as in FillPassportNonResBuilding, or the two ways would
    // produce different passports.
    return MakeFiller(env, kNonResBuildingSheets, NonResBuildingBody);
}

ReportFiller PassportNonResBuildingCostFiller(ReportEnvironment& env)
{
    return MakeFiller(env, kNonResBuildingCostSheets, NonResBuildingCostBody);
}

ReportFiller PassportNonResPremisesFiller(ReportEnvironment& env)
{
    return MakeFiller(env, kNonResPremisesSheets, NonResPremisesBody);
}

} // namespace reports
