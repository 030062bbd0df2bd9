// The building passport on the recording office over a real project in a temporary folder.

#include "reports/passport10_building.h"
#include "tests/reports/filler_test_support.h"
#include "tests/support/qt_printers.h"

#include <QRegularExpression>

namespace reports::test {
namespace {

// Checks the building passport by filling a fake workbook from a real temporary project and
// reading back cells, formulas, named cells, the office log and the stored file name.
// FakeBuildingTemplate gives the sheets number formats and names, BuildingTest opens it and
// supplies the project data, and Fill runs the report. Floors with rooms and the site plan are
// added separately, so a test can leave either out. Many expected texts depend on the decimals set
// here: a volume of 300.8 reads as 301 in a column with none. Names on sheets beyond the requested
// count are skipped, which allows a template that lacks its last sheet.
office::FakeDocument FakeBuildingTemplate(int sheets = 13)
{
    office::FakeDocument d = office::FakeDocument::Spreadsheet(sheets);
    SetColumnFormats(d, 11, 7, 12, 1); // G … L
    // The sizes of the composition and the areas of the improvements under it, the area
    // calculations and the volume of the cost sheet; the land plot.
    SetFormats(d, {{2, 10, 1, 10, 20},
                   {2, 11, 1, 10, 20},
                   {2, 13, 2, 10, 20},
                   {2, 14, 0, 10, 20},
                   {2, 3, 1, 28, 31},
                   {2, 7, 1, 28, 31},
                   {2, 13, 1, 28, 31},
                   {2, 14, 0, 28, 31},
                   {6, 18, 1},
                   {6, 20, 2},
                   {6, 22, 0},
                   {9, 19, 0}});
    SetColumnFormats(d, 5, 1, 7, 1);
    const std::pair<int, std::vector<const char*>> sets[] = {
        {0,
         {"ПРОЕКТН_ОРГАН", "ОБЪЕКТ", "СУБЪЕКТ", "ОКРУГ", "ГОРОД", "РАЙОН", "УЛИЦА", "ДОМ",
          "СТРОЕНИЕ", "ЛИТЕРА", "СОСТАВЛЕН", "РУКОВОДИТЕЛЬ", "ИНВ_НОМЕР", "МЕСТОПОЛОЖЕНИЕ"}},
        {4, {"ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"}},
        {10, {"ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"}},
        {12, {"СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"}},
    };
    for (const auto& [sheet, names] : sets) {
        // With 12 sheets the indexes end at 11, so the names meant for sheet 12 are left out
        // instead of pointing at a sheet that does not exist.
        if (sheet >= sheets)
            continue;
        // Names start at row 60 in column 2, one per row, below the table rows the tests read, so
        // a named cell cannot overwrite a table value.
        int row = 60;
        for (const char* name : names)
            d.AddName(QString::fromUtf8(name), sheet, row++, 2);
    }
    return d;
}

class BuildingTest : public FillerTest {
protected:
    void SetUp() override
    {
        // Opened first with the full 13 sheets. A test that needs another template calls Open
        // again and replaces the document.
        Open(QStringLiteral("Техпаспорт (здание).fods"), FakeBuildingTemplate());
        project.SetData(QStringLiteral("DateInv"), QStringLiteral("05.03.2010"));
        project.SetData(QStringLiteral("Gorod"), QStringLiteral("г. Тверь"));
        project.SetData(QStringLiteral("InoyAdres"), QStringLiteral("у реки"));
        project.SetData(QStringLiteral("InvObjName"), QStringLiteral("Контора"));
        project.SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Петров П.П."));
    }
    void Fill() { FillPassportBuilding(project, *doc, messages); }
    // Four rooms on two floors, chosen so that each area kind has its own sum: main 20.5 + 9.5 =
    // 30, auxiliary 10, cold 4, and 44 in all. The basement repeats letter А and room 001, so the
    // floor has to keep the records apart.
    void AddFloors()
    {
        project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        project.AddFloor(2, QStringLiteral("А"), QStringLiteral("подвал"));
        project.SetCurrentFloor(1);
        // The optional fields feed columns of their own: the typed formula goes to column 6, the
        // height to 11 and the selfbuilding mark to 12.
        project.AddRoom(1, Room("А", "1", "001", "Кабинет", "Основная", "20.5",
                                {{"height", "3"}, {"area_calc", "4.1*5"}, {"selfbuilding", "1"}}));
        project.AddRoom(1, Room("А", "1", "002", "Коридор", "Подсобная", "10"));
        project.AddRoom(1, Room("Б", "1", "003", "Веранда", "Холодная", "4"));
        project.AddRoom(2, Room("А", "1", "001", "Архив", "Основная", "9.5"));
    }
    // Adds one record for each way the passport treats an object: the main structure, a part under
    // it, things measured by length, one kept out, paving, and the land records. Amenities come
    // last and refer to objects by id.
    void AddSitePlan()
    {
        // The caption marks this floor as the site plan; its objects are read for the site sheets
        // and its letter is not counted as a storey.
        project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project.AddObject(99, {{"id_", "1"},
                               {"level_", "house"},
                               {"letter", "А"},
                               {"obj_name", "Контора"},
                               {"field1", "1975"},
                               {"field2", "40"},
                               {"field6", "1500000"},
                               {"field7", "900000"},
                               {"area_user", "44"},
                               {"area_calc2", "60.5"},
                               {"area_user2", "60.5"},
                               {"height", "7"},
                               {"volume", "100.4"}});
        // The parent letter puts this part under А, so its figures join those of the main
        // structure: 60.5 + 7 = 67.5 for the area and 100.4 + 200.4 = 300.8 for the volume.
        project.AddObject(99, {{"id_", "2"},
                               {"level_", "house"},
                               {"letter", "а"},
                               {"parent_letter", "А"},
                               {"obj_name", "Пристройка"},
                               {"area_calc2", "7"},
                               {"area_user2", "7"},
                               {"volume", "200.4"}});
        project.AddObject(99, {{"id_", "3"},
                               {"level_", "house"},
                               {"letter", "Б"},
                               {"obj_name", "Забор"},
                               {"area_user", "35"}});
        project.AddObject(99, {{"id_", "4"},
                               {"level_", "line"},
                               {"letter", "В"},
                               {"obj_name", "Водопровод"},
                               {"area_user", "12"}});
        // The mark in noreport keeps the object out of the passport. Its area of 99 is large
        // enough to spoil the 67.5 totals if it were counted.
        project.AddObject(99, {{"id_", "5"},
                               {"level_", "house"},
                               {"letter", "Г"},
                               {"obj_name", "Навес"},
                               {"noreport", "Нет"},
                               {"area_user2", "99"}});
        project.AddObject(99, {{"id_", "6"},
                               {"level_", "house"},
                               {"letter", "Д"},
                               {"obj_name", "Мощение"},
                               {"area_user", "40"}});
        project.AddObject(99, {{"level_", "land"}, {"land_type", "Участок"}, {"area_user", "600"}});
        // A second plot record does not add to the first: 650 replaces 600, where a sum would give
        // 1250.
        project.AddObject(99, {{"level_", "land"}, {"land_type", "Участок"}, {"area_user", "650"}});
        project.AddObject(99, {{"level_", "land"}, {"land_type", "Грунт"}, {"area_user", "100"}});
        // Ground areas do add up, 100 + 50.5 = 150.5, and here the noreport mark has no effect,
        // unlike on the structures.
        project.AddObject(99, {{"level_", "land"},
                               {"land_type", "Грунт"},
                               {"area_user", "50.5"},
                               {"noreport", "Нет"}});
        project.AddObject(
            99, {{"level_", "land"}, {"land_type", "Зел.насаждения"}, {"area_user", "30"}});
        // Joined to the object with id 1 through objid. The two water fields share one output
        // cell, 10 + 5 = 15.
        project.AddAmenity({{"objid", "1"},
                            {"steny", "кирпич"},
                            {"vodopr", "10"},
                            {"vodopr2", "5"},
                            {"otopl3", "44"},
                            {"lifty", "2"}});
        project.AddAmenity({{"objid", "4"}, {"steny", "сталь"}, {"telefon", "1"}});
    }
};

TEST_F(BuildingTest, TheWholePassport)
{
    AddFloors();
    AddSitePlan();
    Fill();
    ExpectNoError();

    // Sheet 11: the explication from row 9 with its own columns and sums over G to L.
    const QStringList labels = {
        "Кабинет",        "Коридор",        "Итого по лит.А",        "Веранда",
        "Итого по лит.Б", "Итого по пом.1", "Итого по этажу 1",      "Архив",
        "Итого по лит.А", "Итого по пом.1", "Итого по этажу Подвал", "",
        "ИТОГО:"};
    // Each run of rooms with one letter closes with a letter total, then come the totals of the
    // premises and of the floor. One blank row separates the last floor from the grand total,
    // which puts that on row 21.
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(S(11, 9 + i, 5), labels[i]) << "row " << 9 + i;
    EXPECT_EQ(S(11, 9, 6), QStringLiteral("4.1*5"));
    EXPECT_EQ(Doc().Value(11, 9, 7), 20.5);
    EXPECT_EQ(Doc().Value(11, 9, 8), 20.5);
    EXPECT_EQ(Doc().Value(11, 9, 11), 3.0);
    EXPECT_EQ(Doc().Value(11, 9, 12), 1.0);
    EXPECT_EQ(Doc().Value(11, 10, 9), 10.0);
    EXPECT_EQ(Doc().Value(11, 12, 10), 4.0);
    // The range covers rooms and letter totals alike, so the totals on rows 11 and 13 are
    // subtracted again. What counts is rows 9, 10 and 12, each room once.
    EXPECT_EQ(F(11, 14, 7), QStringLiteral("=SUM(G9:G13)-G11-G13"));
    // The same scheme over both floors: after removing seven total rows, the rooms on rows 9, 10,
    // 12 and 16 remain. Row 20 is blank and adds nothing.
    EXPECT_EQ(F(11, 21, 12), QStringLiteral("=SUM(L9:L20)-L11-L13-L14-L15-L17-L18-L19"));
    EXPECT_TRUE(F(11, 21, 6).isEmpty());
    // Column 11 holds heights, for which a sum has no meaning, so the total row leaves it without
    // a formula.
    EXPECT_TRUE(F(11, 21, 11).isEmpty());

    // Sheet 2: the composition, the main structure first, the fence and the line by length.
    EXPECT_EQ(S(2, 10, 2), QStringLiteral("Контора"));
    EXPECT_EQ(S(2, 10, 6), QStringLiteral("кирпич"));
    EXPECT_EQ(S(2, 10, 8), QStringLiteral("Общая площадь"));
    EXPECT_EQ(S(2, 10, 9), QStringLiteral("кв.м."));
    EXPECT_EQ(S(2, 10, 15), QStringLiteral("900000"));
    // In letter order (capitals first); the shed kept out.
    EXPECT_EQ(S(2, 11, 2), QStringLiteral("Забор"));
    EXPECT_EQ(S(2, 11, 8), QStringLiteral("Протяженность"));
    EXPECT_EQ(S(2, 11, 9), QStringLiteral("м"));
    EXPECT_EQ(S(2, 12, 8), QStringLiteral("Протяженность"));
    EXPECT_EQ(S(2, 12, 6), QStringLiteral("сталь"));
    EXPECT_EQ(S(2, 13, 2), QStringLiteral("Мощение"));
    // Lower-case Cyrillic letters follow all capitals in code order, so the part with letter а
    // comes after Д and not next to its parent.
    EXPECT_EQ(S(2, 14, 2), QStringLiteral("Пристройка"));
    EXPECT_EQ(S(2, 14, 8), QStringLiteral("Площадь"));
    EXPECT_TRUE(S(2, 15, 2).isEmpty());
    EXPECT_EQ(S(2, 16, 2), QStringLiteral("ИТОГО:"));
    // 60.5 + 7. The fence, the pipe and the paving carry no area in the summed field, and the
    // shed's 99 is absent.
    EXPECT_EQ(S(2, 16, 11), QStringLiteral("67.5"));
    // Its improvements from row 28: the two water supplies of one cell summed.
    EXPECT_EQ(S(2, 28, 1), QStringLiteral("А"));
    EXPECT_EQ(S(2, 28, 3), QStringLiteral("15.0"));
    EXPECT_EQ(S(2, 28, 7), QStringLiteral("44.0"));
    EXPECT_EQ(S(2, 28, 14), QStringLiteral("2"));
    // Rows are given to objects that have an amenity record, so В follows А directly although Б
    // stands between them in the composition.
    EXPECT_EQ(S(2, 29, 1), QStringLiteral("В"));
    EXPECT_EQ(S(2, 29, 16), QStringLiteral("1"));

    // Sheet 6: the area calculations of А and of what stands under it.
    EXPECT_EQ(S(6, 6, 4), QStringLiteral("Контора"));
    EXPECT_EQ(S(6, 7, 4), QStringLiteral("Пристройка"));
    EXPECT_EQ(S(6, 9, 11), QStringLiteral("Застроенная площадь:"));
    EXPECT_EQ(S(6, 9, 18), QStringLiteral("67.5"));
    // The volumes are added before rounding: 300.8 shows as 301, while rounding each first would
    // give 100 + 200 = 300.
    EXPECT_EQ(S(6, 9, 22), QStringLiteral("301"));

    // Sheet 5: the land plot; the later plot record wins, the land counts whatever its mark.
    const std::pair<int, const char*> land[] = {{1, "650.0"}, {2, "650.0"}, {3, "67.5"},
                                                {5, "40.0"},  {6, "30.0"},  {7, "150.5"}};
    for (const auto& [col, text] : land)
        EXPECT_EQ(S(5, 11, col), QString::fromUtf8(text)) << col;
    // A null cell means that nothing was ever written there, which is stricter than an empty text.
    EXPECT_EQ(Doc().Cell(5, 11, 4), nullptr);

    // Sheet 1: the information column.
    const std::pair<int, const char*> info[] = {
        {15, "Здание"}, {16, "По назначению"}, {17, "А"},  {18, "1 / 1"},
        {19, "1975"},   {21, "44.0 / 30.0"},   {22, "40"}, {23, "1500000"}};
    // The areas on row 21 are the 44 of all rooms and the 30 of the main ones, and row 18 counts
    // one storey and one basement from AddFloors.
    for (const auto& [row, text] : info)
        EXPECT_EQ(S(1, row, 21), QString::fromUtf8(text)) << row;
    EXPECT_EQ(Doc().Cell(1, 20, 21), nullptr);
    // Sheets 7 and 9: the cost cells.
    EXPECT_EQ(S(7, 3, 3), QStringLiteral("А"));
    EXPECT_EQ(S(7, 3, 7), QStringLiteral("1975"));
    EXPECT_EQ(S(7, 3, 11), QStringLiteral("1"));
    EXPECT_EQ(S(9, 5, 4), QStringLiteral("Контора"));
    EXPECT_EQ(S(9, 5, 19), QStringLiteral("301"));
    EXPECT_EQ(S(9, 5, 21), QStringLiteral("40"));
    // Sheets 3 and 8 are not this passport's.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[38]!"))).isEmpty());

    EXPECT_EQ(N(QStringLiteral("ЛИТЕРА")), QStringLiteral("А"));
    EXPECT_EQ(N(QStringLiteral("ОБЪЕКТ")), QStringLiteral("Контора"));
    EXPECT_TRUE(N(QStringLiteral("МЕСТОПОЛОЖЕНИЕ")).isEmpty());
    EXPECT_EQ(N(QStringLiteral("АДРЕС2")), QStringLiteral("Адрес объекта: г. Тверь, у реки"));
    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ3")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("Техпаспорт (здание) А.xls"))});
    for (const char* stage :
         {"Заполнение состава...", "Заполнение благоустройства...",
          "Заполнение исчислений площадей...", "Заполнение экспликации участка...",
          "Заполнение сведений...", "Заполнение исчисления стоимости..."})
        EXPECT_TRUE(project.Panels.contains(QString::fromUtf8(stage))) << stage;
}

// Areas come as typed text, and a parser that knows only the point would read 60,5 as nothing or
// as 60. Every value here has a decimal part, so such a loss would show in its column.
TEST_F(BuildingTest, TheLandPlotCountsAreasTypedWithADecimalComma)
{
    AddFloors();
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    project.AddObject(
        99,
        {{"level_", "house"}, {"letter", "А"}, {"obj_name", "Контора"}, {"area_user2", "60,5"}});
    project.AddObject(
        99,
        {{"level_", "house"}, {"letter", "Д"}, {"obj_name", "Мощение"}, {"area_user", "40,25"}});
    project.AddObject(99, {{"level_", "land"}, {"land_type", "Участок"}, {"area_user", "650,5"}});
    project.AddObject(99, {{"level_", "land"}, {"land_type", "Грунт"}, {"area_user", "100,5"}});
    project.AddObject(99,
                      {{"level_", "land"}, {"land_type", "Зел.насаждения"}, {"area_user", "30,3"}});
    Fill();
    ExpectNoError();
    // The columns have one decimal, so the typed 40,25 appears as 40.3, rounded up from the half.
    const std::pair<int, const char*> land[] = {{1, "650.5"}, {2, "650.5"}, {3, "60.5"},
                                                {5, "40.3"},  {6, "30.3"},  {7, "100.5"}};
    for (const auto& [col, text] : land)
        EXPECT_EQ(S(5, 11, col), QString::fromUtf8(text)) << col;
}

TEST_F(BuildingTest, TheImprovementsFollowTheRowsTheCompositionAdded)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    // Twelve objects are more than the composition has rows for. The number is padded to two
    // digits, so the text order Г01 to Г12 is also the order of creation.
    for (int i = 1; i <= 12; ++i) {
        const QString id = QString::number(i);
        project.AddObject(99, {{"id_", id},
                               {"level_", "house"},
                               {"letter", QStringLiteral("Г%1").arg(i, 2, 10, QChar('0'))},
                               {"obj_name", "Сарай"}});
        project.AddAmenity({{"objid", id}, {"elektr", "5"}});
    }
    Fill();
    ExpectNoError();
    // Rows 10 to 21 and three added rows (at 22, 23 and 24); the total on row 23.
    EXPECT_EQ(S(2, 21, 1), QStringLiteral("Г12"));
    EXPECT_EQ(S(2, 23, 2), QStringLiteral("ИТОГО:"));
    EXPECT_TRUE(S(2, 28, 1).isEmpty());
    // The improvements normally begin on row 28. The three rows added above push them to 28 + 3 =
    // 31, and twelve entries then end on row 42.
    EXPECT_EQ(S(2, 31, 1), QStringLiteral("Г01"));
    EXPECT_EQ(S(2, 42, 1), QStringLiteral("Г12"));
    // Row 42 lies outside the rows formatted with one decimal, also after the shift by three, so
    // the value reads 5 and not 5.0.
    EXPECT_EQ(S(2, 42, 13), QStringLiteral("5"));
}

TEST_F(BuildingTest, WithoutASitePlanTheSiteSheetsStayAsTheyWere)
{
    AddFloors();
    Fill();
    ExpectNoError();
    // Log entries for cells begin with the sheet index and an exclamation mark. The anchored
    // pattern therefore finds any write to sheets 2, 5 or 6 and does not confuse them with sheet
    // 12.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[256]!"))).isEmpty());
    EXPECT_TRUE(S(1, 15, 21).isEmpty());
    // Storeys and areas come from the ordinary floors, so these cells are filled even when the
    // cells fed by the site plan stay empty.
    EXPECT_EQ(S(1, 18, 21), QStringLiteral("1 / 1"));
    EXPECT_EQ(S(1, 21, 21), QStringLiteral("44.0 / 30.0"));
    EXPECT_TRUE(S(9, 5, 2).isEmpty());
    // With no structures the volume sum is still written, as zero.
    EXPECT_EQ(S(9, 5, 19), QStringLiteral("0"));
    EXPECT_EQ(S(7, 3, 11), QStringLiteral("1"));
    EXPECT_EQ(Stored().size(), 1);
}

TEST_F(BuildingTest, ATemplateWithoutItsLastSheetIsKeptAsUnfinished)
{
    // Twelve sheets end at index 11, so looking up sheet 12 fails in the middle of the run.
    Open(QStringLiteral("Техпаспорт (здание).fods"), FakeBuildingTemplate(12));
    AddFloors();
    Fill();
    EXPECT_EQ(messages[2], QStringLiteral("Ошибка поиска листа."));
    // Sheet 10 exists, so its named cell was filled before the failure. The information column and
    // the cost sheets come later and stay untouched, yet the work done so far is stored under the
    // unfinished name.
    EXPECT_EQ(N(QStringLiteral("АДРЕС2")), QStringLiteral("Адрес объекта: г. Тверь, у реки"));
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[79]!"))).isEmpty());
    EXPECT_TRUE(S(1, 15, 21).isEmpty());
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (здание) А (не завершен).xls"))});
}

TEST_F(BuildingTest, StopInTheLandPlotLeavesItsRowUnwritten)
{
    AddFloors();
    AddSitePlan();
    // The explication steps 4 rooms, the composition 5 objects, the improvements 5, the area
    // calculations 2, the land walk 5: the sixth pass of the land plot is its first house.
    project.StopAtPass = 4 + 5 + 5 + 2 + 5 + 1;
    // The sum gives pass 22. By then the five land records have been read, but the row is written
    // in one go after the houses too, so the stop leaves no half-filled row behind.
    Fill();
    ExpectStoppedAndKept(QStringLiteral("Техпаспорт (здание) А (не завершен).xls"));
    // The stage before the stop is complete, down to its total line.
    EXPECT_EQ(S(6, 9, 11), QStringLiteral("Застроенная площадь:"));
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^5!"))).isEmpty());
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (здание) А (не завершен).xls"))});
}

} // namespace
} // namespace reports::test
