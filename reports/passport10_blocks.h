#pragma once

// The blocks of the non-residential passports (building, building with the cost table,
// premises): the explication by purpose, the area calculations, the general information, the
// cost sheets, the improvements, the named cells and the save. Each block writes one sheet of
// the run's document and hands its values to the later blocks through PassportRun; each
// returns false when the run must go to its end (an error text or "Стоп").

#include "reports/explication.h"
#include "reports/filler_frame.h"
#include "reports/passport_common.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace reports {

// The values of the structure that carries the passport's letter (the area calculations keep
// them for the general information and the cost sheets).
struct MainStructure {
    QString Name;
    QString YearBuilt;
    QString Wear;
    QString Purpose;
    QString ActualUse;
    QString Letter;    // kept by the cost passport only
    QString BookValue; // the building passport's composition only
};

// What one run of a passport hands from block to block.
struct PassportRun {
    PassportHeader Header;
    QString DateText;
    QString Address;
    QString Letter; // PassportLetter
    int AboveGroundFloors = 0;
    int BelowGroundFloors = 0;
    // Premises passport: the premises the explication walked last, then the Kvartira of the
    // passport's floor.
    QString CurrentPremises;
    // The areas of the room rows the explication wrote.
    double RoomArea = 0;
    double RoomSelfBuilt = 0;
    MainStructure Main;
    double VolumeSum = 0;
    // The structures of the site plan the improvements walk.
    engine::RecordsetPtr Structures;
    // Building passport: the shown totals of the explication and the rows the composition
    // added above the improvements on their common sheet.
    QString ExplicationTotalArea;
    QString ExplicationMainArea;
    int CompositionAddedRows = 0;
};

// The header values of the project's DATA section and the texts built from them.
[[nodiscard]] PassportRun StartPassportRun(ReportEnvironment& env);

// The first and second column of the purpose pair of a room's kvtype (G/H for "Жилое", an
// empty or an unknown purpose).
[[nodiscard]] std::pair<int, int> PurposeColumns(const QString& kvtype);
// The letters of a 1-based column ("AB" for 28).
[[nodiscard]] QString ColumnLetters(int column);
// The subtotal formulas of one row: column F's formula, and the same with "F" replaced by each
// of G to AK and AM.
void WritePurposeSubtotals(CalcRun& run, const QString& formula, int row);

// An explication with letter, premises and floor subtotals: the rows of each premises with a
// "Итого по лит." row after each run of one letter, "Итого по пом." after the premises,
// "Итого по этажу " after the floor, then one empty row and "ИТОГО:". Each sum leaves out the
// subtotal rows inside it (the tail of "-<column><row>" terms).
struct SubtotalLayout {
    int FirstRow = 10;
    int Threshold = 27;
    // The column whose formula the others copy ("F" in "=SUM(F10:F12)-F12").
    QString Base;
    std::function<void(CalcRun&, const QString& formula, int row)> WriteSums;
    std::function<void(CalcRun&, int row)> WriteZeros;
    std::function<void(CalcRun&, PassportRun&, const engine::Recordset&, int row,
                       const QString& floorTitle)>
        WriteRoom;
};
[[nodiscard]] SubtotalLayout PurposeLayout();

class LayoutTable {
public:
    LayoutTable(CalcRun& run, PassportRun& p, SubtotalLayout layout)
        : run_(run), p_(p), layout_(std::move(layout)), r_(layout_.FirstRow)
    {
    }
    void WriteFloor(FloorRooms& floor);
    // The total row; the row counter stays on it.
    void WriteTotal();
    [[nodiscard]] int Row() const { return r_; }

private:
    [[nodiscard]] QString Term(int row) const;
    [[nodiscard]] QString Sum(int first, int last) const;
    void Premises(FloorRooms& floor, const QString& flat);
    int Subtotal(const QString& label, int start, const QString& tail);

    CalcRun& run_;
    PassportRun& p_;
    SubtotalLayout layout_;
    int r_;
    int floorStart_ = 0;
    int premisesStart_ = 0;
    int letterStart_ = 0;
    QString totalTail_;
    QString floorTail_;
    QString premisesTail_;
};

// Explication by purpose from row 10 of the sheet; settles the passport's letter, counts the
// floors when asked, keeps the premises walked last and the room areas.
bool FillPurposeExplication(CalcRun& run, PassportRun& p, int sheet, bool countFloors);

// The structures of the letter and those under it, from firstRow, with the closing row of the
// built-up area and the volume; keeps the main structure's values and the structures queried.
// keepMain false: the main structure comes from elsewhere (the building passport's composition).
bool FillAreaCalculations(CalcRun& run, PassportRun& p, int sheet, int firstRow, int threshold,
                          bool keepLetter, bool keepMain = true);

// The general information: of the building (sheet 1, row 4), of the cost passport (sheet 1,
// row 11) and of the premises (sheet 1, row 4 and column 18 of rows 9 to 16).
bool FillGeneralInformationBuilding(CalcRun& run, PassportRun& p);
bool FillGeneralInformationCost(CalcRun& run, PassportRun& p);
bool FillGeneralInformationPremises(CalcRun& run, PassportRun& p);
// The premises of the passport floor's description (its Kvartira), the explication's last
// premises when it has none.
void ReadBasePremises(ReportEnvironment& env, PassportRun& p);

// The cost sheets 2 and 3 of the cost passport.
bool FillCostSheets(CalcRun& run, PassportRun& p);

// The utilities of every listed structure with an amenity record, from row 6.
bool FillImprovementsSheet(CalcRun& run, PassportRun& p, int sheet);
// One column of an improvements sheet and the amenity fields it shows.
struct ImprovementCell {
    int Column;
    std::vector<const char*> Fields;
    // Free text ("Другие элементы благоустройства"), not a quantity.
    bool Text = false;
};
bool FillImprovements(CalcRun& run, PassportRun& p, int sheet, int firstRow, int threshold,
                      const std::vector<ImprovementCell>& columns);
// The amenity values that share one cell: the one given, their sum when all are numbers, else
// the texts joined by "; ".
[[nodiscard]] QString JoinedAmenityValues(const QStringList& values);

// One set of named cells on its sheet.
struct NamedCellSet {
    int Sheet = 0;
    QStringList Names;
};
// The value a standard cell name receives in this run.
[[nodiscard]] QString NamedCellValue(const PassportRun& p, const QString& name);
// The sets in order; false when a sheet lookup failed.
bool WriteNamedCellSets(CalcRun& run, const PassportRun& p, const std::vector<NamedCellSet>& sets);

// "<template title> <letter>.xls", the letter without the characters a file name cannot hold.
[[nodiscard]] QString PassportFileName(ReportEnvironment& env, const QString& letter);
// The save step of a passport.
void SavePassportDocument(CalcRun& run, const QString& letter);

// The stage texts of the blocks.
namespace stage {
inline const QString& Start()
{
    static const QString t = QStringLiteral("Заполнение отчета...");
    return t;
}
inline const QString& AreaCalculations()
{
    static const QString t = QStringLiteral("Заполнение исчислений площадей...");
    return t;
}
} // namespace stage

} // namespace reports
