// The non-residential passports (building, building with the cost table, premises) on the
// recording office over a real project in a temporary folder.

#include "reports/passport10_blocks.h"
#include "reports/passport10_nonres.h"
#include "tests/reports/filler_test_support.h"
#include "tests/support/qt_printers.h"

#include "common/ini_file.h"

#include <QRegularExpression>

namespace reports::test {
namespace {

// Runs the non-residential passport fillers against a fake spreadsheet and reads back cells,
// formulas, named cells, the call log and the stored files. A template is built and opened, a
// project is given floors, rooms and structures, and one filler then writes the document. The
// filler does the explication first, then the sheets that need the site plan, then the named
// cells, and a run that breaks off shows in what is absent. The shared project serves the
// single-case tests, while the table-driven ones build a fresh project and office for each case. A
// few helper functions are checked directly, without a document.
const char* const kTitleNames[] = {"ПРОЕКТН_ОРГАН", "ОБЪЕКТ",         "СУБЪЕКТ",  "ОКРУГ",
                                   "ГОРОД",         "РАЙОН",          "УЛИЦА",    "ДОМ",
                                   "СТРОЕНИЕ",      "МЕСТОПОЛОЖЕНИЕ", "КВАРТИРА", "ЛИТЕРА",
                                   "СОСТАВЛЕН",     "РУКОВОДИТЕЛЬ",   "ИНВ_НОМЕР"};

// A template of that many sheets with the title names on sheet 0 and the further sets on
// theirs (set 1, set 2, set 3; -1: none).
office::FakeDocument FakeNonResTemplate(int sheets, int set1, int set2, int set3)
{
    // The sheet count also selects the layout: 8 is the cost template, 5 the premises, and any
    // other count gets the building's formats. That lets the failure cases ask for 3 or 6 sheets
    // and still have a building template that merely lacks its last sheets.
    office::FakeDocument d = office::FakeDocument::Spreadsheet(sheets);
    int row = 1;
    // Successive rows give each title name a cell of its own, so a value written under the wrong
    // name cannot hide behind the right one.
    for (const char* name : kTitleNames)
        d.AddName(QString::fromUtf8(name), 0, row++, 2);
    // Starting at row 60 keeps these names clear of the fifteen title names and of the table rows
    // the tests read. Set 3 needs this, because it shares its sheet with a filled table: in the
    // building template that is sheet 2, the area calculations.
    auto add = [&](int sheet, std::initializer_list<const char*> names) {
        if (sheet < 0)
            return;
        int r = 60;
        for (const char* name : names)
            d.AddName(QString::fromUtf8(name), sheet, r++, 2);
    };
    add(set1, {"ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"});
    add(set2, {"ПРОЕКТН_ОРГАН2", "РУКОВОДИТЕЛЬ2", "АДРЕС2"});
    add(set3, {"СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"});
    // The quantity formats of the three templates (told apart by their sheets): the area
    // calculations, the improvements, the cost sheet's volume, the premises' totals.
    if (sheets == 8)
        SetFormats(d, {{1, 18, 1, 15, 20}, {1, 20, 2, 15, 20}, {1, 22, 0, 15, 20}});
    else
        SetFormats(d, {{2, 18, 1}, {2, 20, 2}, {2, 22, 0}});
    // One decimal in the improvement columns makes 200 show as "200.0". The cost template has this
    // sheet one place later, and the premises template is given no such formats.
    if (sheets != 5)
        SetColumnFormats(d, sheets == 8 ? 4 : 3, 2, 12, 1);
    // Without decimals the summed volume 100.4 + 50.3 = 150.7 shows as "151" on the cost sheet.
    if (sheets == 8)
        SetFormats(d, {{3, 19, 0}});
    // In the premises template only rows 15 and 16 of column 18 are quantities, the total area and
    // the self-built area. The cells above them in that column hold text and must stay
    // unformatted.
    if (sheets == 5)
        SetFormats(d, {{1, 18, 1, 15, 16}});
    return d;
}

TEST(PurposeColumns, EachPurposeHasItsPairAndAnyOtherTheFirst)
{
    // The number is the first column of a pair, the second being the next one. Matching is by
    // exact case: "Складское" gives 13 and 14, but "складское" falls back to 7 and 8, the same as
    // an empty purpose.
    const std::pair<const char*, int> cases[] = {
        {"Жилое", 7},
        {"", 7},
        {"складское", 7},
        {"Торговое", 9},
        {"Складское", 13},
        {"Административное", 19},
        {"Общественное питание", 21},
        {"Лечебно-оздоровительное", 27},
        {"Объекты связи", 33},
        {"Прочих", 35},
    };
    for (const auto& [kvtype, first] : cases) {
        EXPECT_EQ(PurposeColumns(QString::fromUtf8(kvtype)), std::make_pair(first, first + 1))
            << kvtype;
    }
    // The letters count without a zero digit, so 26 is still the single letter Z, 28 is 26 + 2 and
    // gives AB, and 39 is 26 + 13 and gives AM. The explication's sum formulas are built with such
    // letters.
    EXPECT_EQ(ColumnLetters(1), QStringLiteral("A"));
    EXPECT_EQ(ColumnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(ColumnLetters(28), QStringLiteral("AB"));
    EXPECT_EQ(ColumnLetters(39), QStringLiteral("AM"));
}

TEST(JoinedAmenityValues, NoKindIsLost)
{
    // When the filled values are all numbers they are added, with a comma or a point as the
    // decimal sign and with digits allowed to be absent on one side: ",5" and "12," give 0.5 + 12
    // = 12.5. One value that is no number turns the result into a list joined by "; ", so "котел"
    // survives beside the 12. Four empty values give an empty text, not a zero.
    const std::pair<QStringList, const char*> cases[] = {
        {{"", "", "", ""}, ""},           {{"", "40", "", ""}, "40"},
        {{"", "40", "", "59.5"}, "99.5"}, {{"", "40", "", "59,5"}, "99.5"},
        {{",5", "12,", "", ""}, "12.5"},  {{"12", "котел", "", ""}, "12; котел"},
    };
    for (const auto& [values, expected] : cases)
        EXPECT_EQ(JoinedAmenityValues(values), QString::fromUtf8(expected))
            << values.join('|').toStdString();
}

// Holds the project data and template layouts that the tests share. A test opens a template and
// adds floors before it calls a filler; AddSitePlan is a separate step because a project without a
// site plan is a case of its own.
class NonResTest : public FillerTest {
protected:
    // The premises passport of a project of its own on an office of its own.
    static void FillPremises(ReportProject& p, office::FakeOffice& o, common::TMessages& m)
    {
        // The template path gives the passport its file name, while the document itself is opened
        // from the fake office's work folder. The file has to be added before Open asks for it.
        // The filled document stays with the office, so callers read it through o after calc has
        // gone out of scope.
        p.Template = QStringLiteral("/templ/Техпаспорт (нежилое помещение).fods");
        o.AddFile(QStringLiteral("t.fods"), FakeNonResTemplate(5, -1, 3, 2));
        office::TOOCalc calc(o);
        calc.Connect(true);
        calc.Open(QStringLiteral("/work/t.fods"));
        FillPassportNonResPremises(p, calc, m);
    }

    void SetUp() override
    {
        // These values meet again in the named cells: the town, street, house and other address
        // are joined into one address line, and the date is used both as typed and with its month
        // in words.
        project.SetData(QStringLiteral("DateInv"), QStringLiteral("05.03.2010"));
        project.SetData(QStringLiteral("Gorod"), QStringLiteral("г. Тверь"));
        project.SetData(QStringLiteral("Ulica"), QStringLiteral("Лесная"));
        project.SetData(QStringLiteral("Dom"), QStringLiteral("7"));
        project.SetData(QStringLiteral("InvNo"), QStringLiteral("28-001"));
        project.SetData(QStringLiteral("InvObjName"), QStringLiteral("Склад"));
        project.SetData(QStringLiteral("InoyAdres"), QStringLiteral("промзона"));
        project.SetData(QStringLiteral("ProektOrgan"), QStringLiteral("ГУП «Техинвентаризация»"));
        project.SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Петров П.П."));
        project.SetData(QStringLiteral("Podgotovil"), QStringLiteral("Сидорова А.А."));
        project.SetData(QStringLiteral("Proveril"), QStringLiteral("Кузнецов В.В."));
    }
    // The last three arguments place the further name sets on sheets 4, 5 and 2. The explication
    // is on sheet 6, so seven sheets is the least this passport can be filled on.
    void OpenBuilding()
    {
        Open(QStringLiteral("Техпаспорт (нежилое здание).fods"), FakeNonResTemplate(7, 4, 5, 2));
    }
    // The cost table takes a sheet of its own, which moves the later sheets by one against the
    // plain building: improvements from 3 to 4, explication from 6 to 7, and the name sets to 5, 6
    // and 3.
    void OpenCost()
    {
        Open(QStringLiteral("Техпаспорт (нежилое здание+табл.стоимости).fods"),
             FakeNonResTemplate(8, 5, 6, 3));
    }
    void OpenPremises()
    {
        Open(QStringLiteral("Техпаспорт (нежилое помещение).fods"),
             FakeNonResTemplate(5, -1, 3, 2));
    }
    // Floor 1 of letter А with the rooms of the explication case: А, А, then Б.
    void AddBuilding()
    {
        // The floor's own letter decides whether it belongs to the passport. Floor 3 is of letter
        // Б and its room of 50 must stay out of a passport for А, whereas room 003 on floor 1
        // counts although the room itself is lettered Б.
        project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        project.AddFloor(2, QStringLiteral("А"), QStringLiteral("подвал"));
        project.AddFloor(3, QStringLiteral("Б"), QStringLiteral("1"));
        project.SetCurrentFloor(1);
        project.AddRoom(1,
                        Room("А", "1", "001", "Склад", "Основная", "12.5",
                             {{"kvtype", "Складское"}, {"height", "3.2"}, {"area_calc", "2.5*5"}}));
        project.AddRoom(1, Room("А", "1", "002", "Коридор", "Подсобная", "4",
                                {{"kvtype", "Складское"}, {"selfbuilding", "1.5"}}));
        project.AddRoom(1, Room("Б", "1", "003", "Кабинет", "Основная", "10.5",
                                {{"kvtype", "Административное"}}));
        // An uncounted room gets no row in the explication and its area of 2 enters no total.
        project.AddRoom(1, Room("А", "1", "004", "Тамбур", "-Не учитывается", "2"));
        project.AddRoom(3, Room("Б", "1", "001", "Склад", "Основная", "50"));
    }
    void AddSitePlan()
    {
        // The four structures differ in how they relate to А: the building itself, an annex placed
        // under it by parent_letter, a separate building Б, and a shed that is also under А but
        // carries noreport.
        project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project.AddObject(99, {{"id_", "1000001"},
                               {"level_", "house"},
                               {"letter", "А"},
                               {"obj_name", "Склад"},
                               {"floor", "1"},
                               {"area_calc", "10*20"},
                               {"area_user", "200"},
                               {"area_calc2", "12.5"},
                               {"height", "6"},
                               {"volume", "100.4"},
                               {"field1", "1985"},
                               {"field2", "30"},
                               {"field3", "складское"},
                               {"field4", "склад"}});
        project.AddObject(99, {{"id_", "1000002"},
                               {"level_", "house"},
                               {"letter", "а"},
                               {"parent_letter", "А"},
                               {"obj_name", "Пристройка"},
                               {"area_calc2", "7.25"},
                               {"volume", "50.3"}});
        project.AddObject(99, {{"id_", "1000003"},
                               {"level_", "house"},
                               {"letter", "Б"},
                               {"obj_name", "Гараж"},
                               {"area_calc2", "30"},
                               {"volume", "90"}});
        project.AddObject(99, {{"id_", "1000004"},
                               {"level_", "house"},
                               {"letter", "В"},
                               {"parent_letter", "А"},
                               {"obj_name", "Навес"},
                               {"noreport", "Нет"},
                               {"area_calc2", "9"}});
        // Improvements are tied to a structure through objid, which repeats the id_ above. The
        // annex gets a record without values and the shed one with a value, so an empty record and
        // a structure kept out are both covered.
        project.AddAmenity({{"objid", "1000001"},
                            {"vodopr", "200"},
                            {"otopl3", "40"},
                            {"otopl5", "160"},
                            {"elektr", "200"}});
        project.AddAmenity({{"objid", "1000002"}});
        project.AddAmenity({{"objid", "1000003"}, {"other", "ворота"}});
        project.AddAmenity({{"objid", "1000004"}, {"elektr", "9"}});
    }
};

TEST_F(NonResTest, TheBuildingPassport)
{
    OpenBuilding();
    AddBuilding();
    AddSitePlan();
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    EXPECT_TRUE(messages[0].isEmpty());

    // Sheet 6: the explication by purpose from row 10.
    const QStringList labels = {"Склад",          "Коридор",        "Итого по лит.А",   "Кабинет",
                                "Итого по лит.Б", "Итого по пом.1", "Итого по этажу 1", "",
                                "ИТОГО:"};
    // Subtotals nest: a letter closes first, then the premises, then the floor. One blank row
    // stands before the grand total. The basement has no rooms and so leaves no row at all.
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(S(6, 10 + i, 5), labels[i]) << "row " << 10 + i;
    // A letter's subtotal spans only its own room rows and needs no correction. The wider sums run
    // over rows that already hold subtotals, so they subtract each of those cells again.
    EXPECT_EQ(F(6, 12, 6), QStringLiteral("=SUM(F10:F11)"));
    EXPECT_EQ(F(6, 14, 6), QStringLiteral("=SUM(F13:F13)"));
    EXPECT_EQ(F(6, 15, 6), QStringLiteral("=SUM(F10:F14)-F12-F14"));
    EXPECT_EQ(F(6, 16, 6), QStringLiteral("=SUM(F10:F15)-F12-F14-F15"));
    // With the areas filled in, F10:F17 adds 12.5 + 4 + 16.5 + 10.5 + 10.5 + 27 + 27 = 108. The
    // four subtotals taken away make 81, which leaves the true 27. A subtotal row missing from the
    // subtraction would be counted twice.
    EXPECT_EQ(F(6, 18, 6), QStringLiteral("=SUM(F10:F17)-F12-F14-F15-F16"));
    EXPECT_EQ(F(6, 15, 28), QStringLiteral("=SUM(AB10:AB14)-AB12-AB14"));
    EXPECT_EQ(F(6, 18, 39), QStringLiteral("=SUM(AM10:AM17)-AM12-AM14-AM15-AM16"));
    // No sums in the height and the formula-text columns.
    EXPECT_TRUE(F(6, 18, 38).isEmpty());
    EXPECT_TRUE(F(6, 18, 40).isEmpty());
    // A stored area: text then number; a warehouse's main area in M, its auxiliary one in N.
    EXPECT_EQ(Doc().Value(6, 10, 6), 12.5);
    EXPECT_EQ(Doc().Value(6, 10, 13), 12.5);
    EXPECT_EQ(Doc().Value(6, 11, 14), 4.0);
    // The self-built 1.5 goes to AM in addition to the room's normal columns; the same row still
    // has its full area of 4 in column N.
    EXPECT_EQ(Doc().Value(6, 11, 39), 1.5);
    EXPECT_EQ(Doc().Value(6, 13, 19), 10.5);
    EXPECT_EQ(S(6, 10, 38), QStringLiteral("3.2"));
    EXPECT_EQ(S(6, 10, 40), QStringLiteral("2.5*5"));
    EXPECT_EQ(S(6, 10, 4), QStringLiteral("1"));
    EXPECT_EQ(S(6, 18, 6), QStringLiteral("27"));
    EXPECT_EQ(S(6, 18, 13), QStringLiteral("12.5"));

    // Sheet 2: the area calculations of А and of the structure under it; the closing row.
    EXPECT_EQ(S(2, 4, 2), QStringLiteral("А"));
    EXPECT_EQ(S(2, 4, 4), QStringLiteral("Склад"));
    EXPECT_EQ(S(2, 4, 10), QStringLiteral("1"));
    EXPECT_EQ(S(2, 4, 11), QStringLiteral("10*20"));
    // The sizes as numbers in their columns' formats.
    EXPECT_EQ(S(2, 4, 18), QStringLiteral("200.0"));
    EXPECT_EQ(S(2, 4, 20), QStringLiteral("6.00"));
    EXPECT_EQ(S(2, 4, 22), QStringLiteral("100"));
    // Only the display is rounded to "100"; the cell keeps 100.4, so the closing sum is not built
    // from rounded parts.
    EXPECT_EQ(Doc().Value(2, 4, 22), 100.4);
    EXPECT_EQ(S(2, 5, 4), QStringLiteral("Пристройка"));
    EXPECT_TRUE(S(2, 6, 4).isEmpty());
    EXPECT_EQ(S(2, 7, 11), QStringLiteral("Застроенная площадь:"));
    // 12.5 of the building and 7.25 of the annex make 19.75, shown as 19.8. The garage's 30 and
    // the shed's 9 would be visible here at once if they were let in.
    EXPECT_EQ(S(2, 7, 18), QStringLiteral("19.8"));
    EXPECT_EQ(S(2, 7, 22), QStringLiteral("151"));

    // Sheet 1: the building's row; one floor above and one under ground.
    EXPECT_EQ(S(1, 4, 2), QStringLiteral("А"));
    EXPECT_EQ(S(1, 4, 5), QStringLiteral("Склад"));
    EXPECT_EQ(S(1, 4, 13), QStringLiteral("складское"));
    EXPECT_EQ(S(1, 4, 19), QStringLiteral("склад"));
    EXPECT_EQ(S(1, 4, 25), QStringLiteral("1985"));
    // Columns 28 and 31 count the floors of letter А above and under the ground. The site plan is
    // stored as a floor of А too, but must not raise either count.
    EXPECT_EQ(S(1, 4, 28), QStringLiteral("1"));
    EXPECT_EQ(S(1, 4, 31), QStringLiteral("1"));
    EXPECT_EQ(S(1, 4, 34), QStringLiteral("30 %"));
    EXPECT_TRUE(S(1, 5, 2).isEmpty());

    // Sheet 3: the improvements; the heating kinds summed in column 7; the shed kept out.
    EXPECT_EQ(S(3, 6, 1), QStringLiteral("А"));
    EXPECT_EQ(S(3, 6, 2), QStringLiteral("200.0"));
    // Heating is split over two fields, 40 in otopl3 and 160 in otopl5, and the sheet has one
    // column for it.
    EXPECT_EQ(S(3, 6, 7), QStringLiteral("200.0"));
    EXPECT_EQ(S(3, 6, 12), QStringLiteral("200.0"));
    // Unlike the explication and the area calculations, this sheet also lists building Б. The
    // annex with its empty record gets no row, so Б follows А directly.
    EXPECT_EQ(S(3, 7, 1), QStringLiteral("Б"));
    EXPECT_EQ(S(3, 7, 13), QStringLiteral("ворота"));
    EXPECT_TRUE(S(3, 8, 1).isEmpty());

    // The named cells of sheets 0, 4, 5 and 2; the premises names are not this passport's.
    EXPECT_EQ(N(QStringLiteral("ОБЪЕКТ")), QStringLiteral("Склад"));
    EXPECT_EQ(N(QStringLiteral("МЕСТОПОЛОЖЕНИЕ")), QStringLiteral("промзона"));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН")),
              QStringLiteral("Паспорт составлен по состоянию на «05» марта 2010 г."));
    EXPECT_EQ(N(QStringLiteral("ИНВ_НОМЕР")), QStringLiteral("28-001"));
    // The template does contain this name, so an empty cell shows that the building passport
    // leaves it alone and not that the name is absent.
    EXPECT_TRUE(N(QStringLiteral("ЛИТЕРА")).isEmpty());
    EXPECT_EQ(N(QStringLiteral("ПРОЕКТН_ОРГАН1")), QStringLiteral("ГУП «Техинвентаризация»"));
    EXPECT_EQ(N(QStringLiteral("АДРЕС2")),
              QStringLiteral("Адрес объекта: г. Тверь, ул. Лесная, Д.7, промзона"));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН3")), QStringLiteral("05.03.2010"));
    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ3")), QStringLiteral("Петров П.П."));

    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (нежилое здание) А.xls"))});
    // The order of the first two messages is fixed because the explication comes before the other
    // blocks. The later stages are checked only for being announced.
    EXPECT_EQ(project.Panels.mid(0, 2),
              QStringList({"Заполнение отчета...", "Заполнение экспликации..."}));
    for (const char* stage : {"Заполнение исчислений площадей...", "Заполнение общих сведений...",
                              "Заполнение благоустройства..."})
        EXPECT_TRUE(project.Panels.contains(QString::fromUtf8(stage))) << stage;
    EXPECT_TRUE(project.StopEnabled);
    EXPECT_FALSE(project.GaugeShown);
}

TEST_F(NonResTest, TheCostPassport)
{
    OpenCost();
    AddBuilding();
    AddSitePlan();
    FillPassportNonResBuildingCost(project, *doc, messages);
    ExpectNoError();
    EXPECT_EQ(S(7, 18, 5), QStringLiteral("ИТОГО:"));
    // Sheet 1: the area calculations from row 15 and the general row 11 of the same sheet.
    EXPECT_EQ(S(1, 15, 2), QStringLiteral("А"));
    EXPECT_EQ(S(1, 16, 2), QStringLiteral("а"));
    EXPECT_EQ(S(1, 18, 11), QStringLiteral("Застроенная площадь:"));
    const std::pair<int, const char*> general[] = {{2, "А"},      {8, "Склад"}, {12, "складское"},
                                                   {15, "склад"}, {18, "1"},    {20, "1"},
                                                   {22, "1985"}};
    for (const auto& [col, text] : general)
        EXPECT_EQ(S(1, 11, col), QString::fromUtf8(text)) << col;
    // Sheets 2 and 3: the cost cells.
    EXPECT_EQ(S(2, 3, 3), QStringLiteral("А"));
    EXPECT_EQ(S(2, 3, 7), QStringLiteral("1985"));
    EXPECT_EQ(S(2, 3, 11), QStringLiteral("1"));
    EXPECT_EQ(S(3, 5, 2), QStringLiteral("А"));
    EXPECT_EQ(S(3, 5, 4), QStringLiteral("Склад"));
    EXPECT_EQ(S(3, 5, 19), QStringLiteral("151"));
    // Here the wear is the bare number of field2, while the plain building passport writes it as
    // "30 %".
    EXPECT_EQ(S(3, 5, 21), QStringLiteral("30"));
    // Sheet 4: the improvements.
    EXPECT_EQ(S(4, 6, 1), QStringLiteral("А"));
    EXPECT_EQ(S(4, 7, 13), QStringLiteral("ворота"));
    EXPECT_EQ(N(QStringLiteral("АДРЕС1")),
              QStringLiteral("Адрес объекта: г. Тверь, ул. Лесная, Д.7, промзона"));
    EXPECT_EQ(N(QStringLiteral("ПРОВЕРИЛ3")), QStringLiteral("Кузнецов В.В."));
    EXPECT_EQ(Stored(), QStringList{SessionFile(
                            QStringLiteral("Техпаспорт (нежилое здание+табл.стоимости) А.xls"))});
}

TEST_F(NonResTest, WithoutASitePlanOnlyTheExplicationTheNamesAndTheSave)
{
    OpenCost();
    AddBuilding();
    FillPassportNonResBuildingCost(project, *doc, messages);
    ExpectNoError();
    // Sheet 3 gets only its named cells.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[124]!"))).isEmpty());
    EXPECT_TRUE(S(3, 5, 2).isEmpty());
    EXPECT_EQ(N(QStringLiteral("ПОДГОТОВИЛ3")), QStringLiteral("Сидорова А.А."));
    EXPECT_FALSE(office.Log.filter(QRegularExpression(QStringLiteral("^7!"))).isEmpty());
    EXPECT_EQ(N(QStringLiteral("ГОРОД")), QStringLiteral("г. Тверь"));
    EXPECT_EQ(Stored().size(), 1);
}

TEST_F(NonResTest, NoRoomsOfTheLetterGiveTheTotalAloneAndNoStructureAnEmptyRow)
{
    OpenBuilding();
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    project.SetCurrentFloor(1);
    project.AddObject(99, {{"level_", "house"}, {"letter", "Б"}, {"obj_name", "Гараж"}});
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    // Row 10, the first table row, stays blank and the total follows in row 11. Its range F10:F10
    // covers that blank row, so the formula is valid and does not include its own cell.
    EXPECT_EQ(S(6, 11, 5), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(F(6, 11, 6), QStringLiteral("=SUM(F10:F10)"));
    EXPECT_TRUE(S(6, 10, 5).isEmpty());
    // A structure of another letter: only the closing row, one row below the first.
    EXPECT_TRUE(S(2, 4, 2).isEmpty());
    // The closing row keeps one blank row above it whatever the number of structures: two
    // structures in rows 4 and 5 put it in row 7, none puts it in row 5.
    EXPECT_EQ(S(2, 5, 11), QStringLiteral("Застроенная площадь:"));
    EXPECT_EQ(S(2, 5, 18), QStringLiteral("0.0"));
    EXPECT_EQ(S(2, 5, 22), QStringLiteral("0"));
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^1!"))).isEmpty());
}

TEST_F(NonResTest, APremisesOfUncountedRoomsOnlySumsNoCircle)
{
    OpenBuilding();
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Склад", "Основная", "20"));
    project.AddRoom(1, Room("А", "2", "002", "Тамбур", "-Не учитывается", "3"));
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    EXPECT_EQ(S(6, 13, 5), QStringLiteral("Итого по пом.2"));
    // Premises 2 has no room row, so its range would begin at row 13, the subtotal's own row, and
    // the cell would sum itself. A plain 0 is written in place of a formula, and the grand total
    // still comes to 20.
    EXPECT_TRUE(F(6, 13, 6).isEmpty());
    EXPECT_EQ(Doc().Value(6, 13, 6), 0.0);
    EXPECT_EQ(S(6, 16, 5), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(S(6, 16, 6), QStringLiteral("20"));
}

TEST_F(NonResTest, RoomsOfAFlatTypedInAnotherCaseStayInTheirPremises)
{
    OpenBuilding();
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1а", "001", "Склад", "Основная", "20"));
    project.AddRoom(1, Room("А", "1А", "002", "Склад", "Основная", "5"));
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    EXPECT_EQ(S(6, 12, 5), QStringLiteral("Итого по лит.А"));
    // The two spellings are compared without regard to case, so 20 and 5 meet in one subtotal of
    // 25. The label takes the spelling of the first room.
    EXPECT_EQ(S(6, 13, 5), QStringLiteral("Итого по пом.1а"));
    EXPECT_EQ(S(6, 13, 6), QStringLiteral("25"));
}

TEST_F(NonResTest, TheTableGrowsPastRow27)
{
    OpenBuilding();
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    // Eighteen rooms are just enough to fill rows 10 to 27, so the letter's subtotal is the first
    // line to need row 28. The numbers are padded to three digits like those in the other tests.
    for (int i = 1; i <= 18; ++i)
        project.AddRoom(1, Room("А", "1", QStringLiteral("%1").arg(i, 3, 10, QChar('0')), "Склад",
                                "Основная", "1"));
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    // Rooms in rows 10 to 27; the advance to 28 adds row 29, and so each row after it.
    const QStringList inserts = office.Log.filter(QStringLiteral("insert rows"));
    ASSERT_FALSE(inserts.isEmpty());
    EXPECT_EQ(inserts.first(), QStringLiteral("6 insert rows 29..29"));
    EXPECT_EQ(S(6, 28, 5), QStringLiteral("Итого по лит.А"));
}

TEST_F(NonResTest, ThePremisesPassport)
{
    struct Case {
        const char* name;
        bool sitePlan;
        const char* kvartira; // nullptr: no key
        const char* expected;
    };
    // A key that is present decides even when it is empty; only a missing key falls back to the
    // premises of the last room, here 2. The fallback therefore has to tell "no key" from "empty",
    // which is why the table uses nullptr for the first.
    const Case cases[] = {
        {"the key wins", true, "12", "12"},
        {"without a key the premises walked last", true, nullptr, "2"},
        {"an empty key", true, "", ""},
        {"the key also without a site plan", false, "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportProject p;
        p.SetData(QStringLiteral("InvObjName"), QStringLiteral("Магазин"));
        p.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        // The base floor's description holds only what the case gives.
        common::IniEraseSection(p.Dat, QStringLiteral("LAYER_1"));
        if (c.kvartira)
            p.SetLayer(1, QStringLiteral("Kvartira"), QString::fromUtf8(c.kvartira));
        // The storeys are set after the section was erased, otherwise they would be lost with it.
        // Year and floor stay absent and have to show as empty cells further down.
        p.SetLayer(1, QStringLiteral("Etazhei"), QStringLiteral("5"));
        p.AddRoom(1, Room("А", "1", "001", "Торговый зал", "Основная", "10.5",
                          {{"kvtype", "Торговое"}, {"selfbuilding", "2"}}));
        // A self-built area that is no number counts as nothing, so the sum of "2" and "два" is
        // 2.0. The two room areas still give 10.5 + 20 = 30.5, across both premises.
        p.AddRoom(1, Room("А", "2", "002", "Склад", "Подсобная", "20",
                          {{"kvtype", "Торговое"}, {"selfbuilding", "два"}}));
        if (c.sitePlan) {
            p.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
            p.AddObject(99, {{"level_", "house"},
                             {"letter", "А"},
                             {"obj_name", "Дом"},
                             {"field3", "жилое"},
                             {"field4", "магазин"}});
        }
        office::FakeOffice o;
        common::TMessages m;
        FillPremises(p, o, m);
        // A fatal check ends the whole test and not just this case, so the cases after a failing
        // one are not run.
        ASSERT_TRUE(m[2].isEmpty()) << m[2].toStdString() << m[3].toStdString();
        office::FakeDocument& d = o.LastDocument();
        auto named = [&](const char* name) {
            for (const office::FakeName& n : d.Names)
                if (n.Name == QString::fromUtf8(name))
                    return d.Shown(n.Sheet, n.Row + 1, n.Column + 1);
            return QStringLiteral("<none>");
        };
        EXPECT_EQ(named("КВАРТИРА"), QString::fromUtf8(c.expected));
        EXPECT_EQ(named("ЛИТЕРА"), QStringLiteral("А"));
        EXPECT_EQ(named("ПОДГОТОВИЛ3"), QString());
        EXPECT_EQ(named("ПРОЕКТН_ОРГАН1"), QStringLiteral("<none>"));
        EXPECT_EQ(d.Shown(4, 10, 9), QStringLiteral("10.5"));
        EXPECT_EQ(d.Stores.size(), 1u);
        if (!c.sitePlan) {
            EXPECT_TRUE(d.Shown(1, 9, 18).isEmpty());
            continue;
        }
        // Row 4 of the base floor: the letter, the storeys; no placeholders, no letter as year.
        EXPECT_EQ(d.Shown(1, 4, 2), QStringLiteral("А"));
        EXPECT_TRUE(d.Shown(1, 4, 5).isEmpty());
        EXPECT_TRUE(d.Shown(1, 4, 25).isEmpty());
        EXPECT_EQ(d.Shown(1, 4, 28), QStringLiteral("5"));
        const std::pair<int, QString> fixed[] = {{9, QString::fromUtf8(c.expected)},
                                                 {10, "А"},
                                                 {11, ""},
                                                 {12, "Магазин"},
                                                 {13, "жилое"},
                                                 {14, "магазин"},
                                                 {15, "30.5"},
                                                 {16, "2.0"}};
        for (const auto& [row, text] : fixed)
            EXPECT_EQ(d.Shown(1, row, 18), text) << row;
    }
}

TEST_F(NonResTest, ThePremisesPassportDescribesTheFloorOfItsLetter)
{
    struct Case {
        const char* name;
        int current;
        const char* letter;
        const char* kvartira;
        const char* etazh;
        const char* built;
        const char* storeys;
    };
    // Floor 1 is building А's; floor 2 is premises 7 in building Б.
    const Case cases[] = {
        {"the current floor", 2, "Б", "7", "2", "1980", "3"},
        {"floor 1 on the screen", 1, "А", "12", "1", "1950", "5"},
        {"the site plan on the screen: the first ordinary floor", 99, "Б", "7", "2", "1980", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportProject p;
        // The order of adding matters: floor 2 comes before floor 1, so the first ordinary floor
        // is floor 2 and not the one with the lowest number. The site plan has letter А, which
        // must not be taken when it is the current floor.
        p.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        p.AddFloor(2, QStringLiteral("Б"), QStringLiteral("2"), QStringLiteral("7"));
        p.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"), QStringLiteral("12"));
        p.SetLayer(1, QStringLiteral("Postroen"), QStringLiteral("1950"));
        p.SetLayer(1, QStringLiteral("Etazhei"), QStringLiteral("5"));
        p.SetLayer(2, QStringLiteral("Postroen"), QStringLiteral("1980"));
        p.SetLayer(2, QStringLiteral("Etazhei"), QStringLiteral("3"));
        p.SetCurrentFloor(c.current);
        // Both letters get a structure, so whichever letter is chosen has a row on sheet 1 and a
        // wrong choice shows as wrong values instead of empty cells.
        for (const char* letter : {"А", "Б"})
            p.AddObject(99, {{"level_", "house"}, {"letter", letter}, {"obj_name", "Дом"}});
        office::FakeOffice o;
        common::TMessages m;
        FillPremises(p, o, m);
        ASSERT_TRUE(m[2].isEmpty()) << m[2].toStdString() << m[3].toStdString();
        const office::FakeDocument& d = o.LastDocument();
        EXPECT_EQ(d.Shown(1, 4, 2), QString::fromUtf8(c.letter));
        EXPECT_EQ(d.Shown(1, 4, 25), QString::fromUtf8(c.built));
        EXPECT_EQ(d.Shown(1, 4, 28), QString::fromUtf8(c.storeys));
        EXPECT_EQ(d.Shown(1, 9, 18), QString::fromUtf8(c.kvartira));
        EXPECT_EQ(d.Shown(1, 10, 18), QString::fromUtf8(c.letter));
        EXPECT_EQ(d.Shown(1, 11, 18), QString::fromUtf8(c.etazh));
        for (const office::FakeName& n : d.Names) {
            if (n.Name == QStringLiteral("КВАРТИРА")) {
                EXPECT_EQ(d.Shown(n.Sheet, n.Row + 1, n.Column + 1), QString::fromUtf8(c.kvartira));
            }
        }
    }
}

TEST_F(NonResTest, AreasTypedWithADecimalCommaCountInEveryColumnAndSum)
{
    OpenBuilding();
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Склад", "Основная", "12,5",
                            {{"kvtype", "Складское"}, {"height", "3,2"}}));
    project.AddRoom(1, Room("А", "1", "002", "Коридор", "Подсобная", "4,25",
                            {{"kvtype", "Складское"}, {"selfbuilding", "1,5"}}));
    // A cold room has a column of its own, AK, in place of a purpose pair, and its area still
    // belongs to the overall total: 12.5 + 4.25 + 2.5 = 19.25.
    project.AddRoom(1, Room("А", "1", "003", "Веранда", "Холодная", "2,5"));
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    project.AddObject(99, {{"level_", "house"},
                           {"letter", "А"},
                           {"obj_name", "Склад"},
                           {"area_calc2", "60,5"},
                           {"volume", "100,4"}});
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    // The storage pair M/N, the cold column AK and the self-built AM hold numbers.
    EXPECT_EQ(Doc().Value(6, 10, 6), 12.5);
    EXPECT_EQ(Doc().Value(6, 10, 13), 12.5);
    EXPECT_EQ(Doc().Value(6, 10, 38), 3.2);
    EXPECT_EQ(Doc().Value(6, 11, 14), 4.25);
    EXPECT_EQ(Doc().Value(6, 11, 39), 1.5);
    EXPECT_EQ(Doc().Value(6, 12, 37), 2.5);
    EXPECT_EQ(S(6, 13, 5), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(S(6, 13, 6), QStringLiteral("19.25"));
    EXPECT_EQ(S(6, 13, 13), QStringLiteral("12.5"));
    // The area calculations' closing row sums the built-up areas and volumes.
    EXPECT_EQ(S(2, 6, 11), QStringLiteral("Застроенная площадь:"));
    EXPECT_EQ(S(2, 6, 18), QStringLiteral("60.5"));
    EXPECT_EQ(S(2, 6, 22), QStringLiteral("100"));
}

TEST_F(NonResTest, APrintPlanIsNoFloorOfTheBuilding)
{
    OpenBuilding();
    AddBuilding();
    AddSitePlan();
    // The second print plan repeats floor 1 with the letter of another building, and it is the
    // floor on the screen.
    project.AddFloor(97, QStringLiteral("Б"), QStringLiteral("1"));
    project.AddRoom(97,
                    Room("Б", "1", "001", "Склад", "Основная", "12.5", {{"kvtype", "Складское"}}));
    // This print plan carries the passport's own letter, so the letter alone would not keep it
    // out. Counted as a second basement it would turn the 1 in column 31 into 2.
    project.AddFloor(98, QStringLiteral("А"), QStringLiteral("подвал"));
    project.SetCurrentFloor(97);
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectNoError();
    // The letter of the first ordinary floor; the rooms of floor 1 once, and its storeys.
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (нежилое здание) А.xls"))});
    EXPECT_EQ(S(6, 18, 5), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(S(6, 18, 6), QStringLiteral("27"));
    EXPECT_EQ(S(1, 4, 28), QStringLiteral("1"));
    EXPECT_EQ(S(1, 4, 31), QStringLiteral("1"));
}

TEST_F(NonResTest, TheRunEndsAtTheFirstFailure)
{
    struct Case {
        const char* name;
        int sheets;
        const char* dropped;
        const char* error;
        bool kept; // something was filled: kept as unfinished
    };
    // A missing sheet or a missing rooms dataset stops the run before anything is written, so no
    // file is stored. A missing object dataset is noticed only after the explication is in the
    // document, and that work is kept under the unfinished name.
    const Case cases[] = {
        {"a template without the explication sheet", 6, nullptr, "Ошибка поиска листа.", false},
        {"a template without the improvements sheet", 3, nullptr, "Ошибка поиска листа.", false},
        {"a floor without its rooms dataset", 7, "room_1", "Ошибка запроса данных.", false},
        {"a site plan without its objects", 7, "object_99", "Ошибка запроса данных.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportProject p;
        p.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        p.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        p.AddRoom(1, Room("А", "1", "001", "Склад", "Основная", "20"));
        if (c.dropped)
            p.DropDataset(QString::fromUtf8(c.dropped));
        p.Template = QStringLiteral("/templ/Техпаспорт (нежилое здание).fods");
        office::FakeOffice o;
        o.AddFile(QStringLiteral("t.fods"), FakeNonResTemplate(c.sheets, 4, 5, 2));
        office::TOOCalc calc(o);
        calc.Connect(true);
        calc.Open(QStringLiteral("/work/t.fods"));
        common::TMessages m;
        FillPassportNonResBuilding(p, calc, m);
        EXPECT_EQ(m[2], QString::fromUtf8(c.error));
        EXPECT_FALSE(m[3].isEmpty());
        const std::vector<office::FakeStore>& stores = o.LastDocument().Stores;
        // The count has to be checked fatally, because the next lines read the first store and
        // there is none in most of the cases.
        ASSERT_EQ(stores.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_TRUE(QUrl(stores.front().URL)
                            .toLocalFile()
                            .endsWith(QStringLiteral(
                                "/ТД/Техпаспорт (нежилое здание) А (не завершен).xls")));
        }
        // The title cells are filled after the blocks, so a run that fails in a block must not
        // have touched them, even when its document is kept.
        EXPECT_TRUE(o.Log.filter(QStringLiteral("ГОРОД")).isEmpty());
    }
}

TEST_F(NonResTest, StopEndsTheRunAndKeepsTheDocumentAsUnfinished)
{
    OpenBuilding();
    AddBuilding();
    AddSitePlan();
    // The stop comes while the first room is being handled. The open letter and premises are still
    // closed with their subtotals, which is why row 11 holds one in place of the second room.
    project.StopAtPass = 1;
    FillPassportNonResBuilding(project, *doc, messages);
    ExpectStoppedAndKept(QStringLiteral("Техпаспорт (нежилое здание) А (не завершен).xls"));
    // A stop is not a failure, so the error text stays empty although the file is marked as
    // unfinished.
    EXPECT_TRUE(messages[2].isEmpty());
    // The first room is written, its premises' subtotals too; no total, no later block.
    EXPECT_EQ(S(6, 10, 5), QStringLiteral("Склад"));
    EXPECT_EQ(S(6, 11, 5), QStringLiteral("Итого по лит.А"));
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[0-5]!"))).isEmpty());
    EXPECT_EQ(Stored(), QStringList{SessionFile(
                            QStringLiteral("Техпаспорт (нежилое здание) А (не завершен).xls"))});
}

TEST_F(NonResTest, TheFileNameKeepsInsideItsFolder)
{
    // The name is made from the template's file name without its folder and extension, the letter,
    // and ".xls". The letter is typed text, so the characters that could lead to another folder
    // become underscores one by one: the three characters of "../" give "___". An empty letter
    // leaves the space before the extension.
    project.Template = QStringLiteral("/templ/Техпаспорт (нежилое здание).fods");
    const std::pair<const char*, const char*> cases[] = {
        {"А", "Техпаспорт (нежилое здание) А.xls"},
        {"", "Техпаспорт (нежилое здание) .xls"},
        {"../А", "Техпаспорт (нежилое здание) ___А.xls"},
        {"А/Б:В", "Техпаспорт (нежилое здание) А_Б_В.xls"},
    };
    for (const auto& [letter, name] : cases)
        EXPECT_EQ(PassportFileName(project, QString::fromUtf8(letter)), QString::fromUtf8(name));
}

} // namespace
} // namespace reports::test
