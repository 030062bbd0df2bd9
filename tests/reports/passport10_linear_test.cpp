// The passports of a linear object and of a power line on the recording office over a real
// project in a temporary folder.

#include "reports/passport10_linear.h"
#include "tests/reports/filler_test_support.h"
#include "tests/support/qt_printers.h"

#include <QRegularExpression>

namespace reports::test {
namespace {

// Checks two passports, one for linear objects and one for power lines, on fake workbooks filled
// from a real temporary project. The template builders supply sheets, named cells and number
// formats, and LinearTest supplies the address data, while each test picks its own template and
// runs the filler it needs. AddSite gives both reports the same objects, so the tests show how one
// record is treated differently by each. A separate test covers the helper functions that choose
// breakdown rows and compute ages. Results are read from cells, the office log, the messages and
// the stored names.
office::FakeDocument FakeLinearTemplate(int sheets,
                                        std::initializer_list<std::pair<int, const char*>> names)
{
    office::FakeDocument d = office::FakeDocument::Spreadsheet(sheets);
    // One counter runs across all the names, so no two share a row even on different sheets, and
    // rows from 60 on stay clear of the tables.
    int row = 60;
    for (const auto& [sheet, name] : names)
        d.AddName(QString::fromUtf8(name), sheet, row++, 2);
    return d;
}

// Five sheets, with names on sheets 0, 2, 3 and 4. Sheets 1 to 3 also hold the tables, so tests
// for untouched tables have to look at rows and not at whole sheets.
office::FakeDocument LinearTemplate()
{
    office::FakeDocument d = FakeLinearTemplate(5, {{0, "ПРОЕКТН_ОРГАН"},
                                                    {0, "ПРОЕКТН_ОРГАН4"},
                                                    {0, "ОБЪЕКТ"},
                                                    {0, "ГОРОД"},
                                                    {0, "СОСТАВЛЕН"},
                                                    {0, "ИНВ_НОМЕР"},
                                                    {2, "АДРЕС1"},
                                                    {3, "ПРОЕКТН_ОРГАН5"},
                                                    {3, "АДРЕС5"},
                                                    {4, "СОСТАВЛЕН3"},
                                                    {4, "ПОДГОТОВИЛ3"}});
    // The areas, volumes, lengths, voltages and counts of the three tables.
    SetFormats(d, {{1, 12, 1}, {2, 7, 1}, {2, 8, 1}, {2, 9, 0}, {3, 14, 0}});
    // Columns 9 to 12 of sheet 3 show one decimal, which turns a length of 120 into 120.0. Texts
    // such as "6 ат" in the same columns pass unchanged.
    SetColumnFormats(d, 3, 9, 12, 1);
    return d;
}

// Seven sheets. Lengths are entered in metres but shown in kilometres with three decimals, so 1500
// must read 1.500. The row ranges matter, because column 18 mixes kilometres, pieces and square
// metres from one group to the next.
office::FakeDocument PowerLineTemplate()
{
    office::FakeDocument d = FakeLinearTemplate(7, {{0, "ОБЪЕКТ"},
                                                    {0, "РУКОВОДИТЕЛЬ"},
                                                    {5, "РУКОВОДИТЕЛЬ5"},
                                                    {5, "АДРЕС5"},
                                                    {6, "СОСТАВЛЕН3"},
                                                    {6, "РУКОВОДИТЕЛЬ3"}});
    // Kilometres, pieces and square metres of the groups; the quantities of the explication
    // and of the network table.
    SetFormats(d, {{1, 18, 3, 25, 29},
                   {1, 18, 0, 31, 36},
                   {2, 18, 3, 4, 8},
                   {2, 18, 0, 10, 20},
                   {2, 18, 3, 22, 23},
                   {2, 18, 1, 35, 38},
                   {3, 12, 3, 5, 13},
                   {3, 15, 3, 5, 13},
                   {3, 10, 1, 14, 22},
                   {3, 12, 3, 14, 22},
                   {3, 15, 0, 14, 22},
                   {4, 10, 1, 5, 13},
                   {4, 15, 3, 5, 13},
                   {4, 18, 2, 5, 13},
                   {4, 19, 3, 5, 13},
                   {4, 22, 1, 5, 13},
                   {4, 5, 0, 14, 22},
                   {4, 8, 0, 14, 22},
                   {4, 11, 0, 14, 22}});
    return d;
}

TEST(PowerLineRows, TheBreakdownRowOfAGroup)
{
    // Row 25 is the group's own row and also the answer when no breakdown fits. The laying picks
    // the pair 26 and 27 or 28 and 29, the voltage picks within the pair. A voltage of zero or
    // less, or a laying that is neither of the two, falls back to 25.
    const std::tuple<const char*, double, int> lengths[] = {
        {"воздушное", 0.4, 26}, {"воздушное", 10, 27}, {"подземное", 6, 28},  {"подземное", 35, 29},
        {"воздушное", 0, 25},   {"подземное", -1, 25}, {"по мосту", 0.4, 25},
    };
    for (const auto& [laying, voltage, row] : lengths)
        EXPECT_EQ(LengthBreakdownRow(QString::fromUtf8(laying), voltage), row) << laying;
    // The row is the group row plus one plus the position in the list: медные at position 0 gives
    // 4 + 1 + 0 = 5, and стальные at 3 gives 8. The order of the list must therefore match the
    // rows of the template.
    const QStringList kinds = {"медные", "алюминиевые", "сталеалюминиевые", "стальные"};
    EXPECT_EQ(MaterialBreakdownRow(4, QStringLiteral("медные"), kinds), 5);
    EXPECT_EQ(MaterialBreakdownRow(4, QStringLiteral("стальные"), kinds), 8);
    // The match is exact, so a capital letter is enough to miss it. An unknown or empty material
    // returns the group row itself.
    EXPECT_EQ(MaterialBreakdownRow(4, QStringLiteral("Медные"), kinds), 4);
    EXPECT_EQ(MaterialBreakdownRow(4, QString(), kinds), 4);

    // A fixed moment keeps the result independent of the day the test runs: 2024 - 1985 = 39.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    EXPECT_EQ(AgeText(QStringLiteral("1985"), now), QStringLiteral("39"));
    EXPECT_EQ(AgeText(QStringLiteral("2024"), now), QStringLiteral("0"));
    // An empty or non-numeric year gives an empty text and not 0, which would be read as new.
    EXPECT_TRUE(AgeText(QString(), now).isEmpty());
    EXPECT_TRUE(AgeText(QStringLiteral("давно"), now).isEmpty());
}

class LinearTest : public FillerTest {
protected:
    // Sets project data only. No template is opened here because the two passports need different
    // ones, so each test has to call Open before it fills.
    void SetUp() override
    {
        project.SetData(QStringLiteral("DateInv"), QStringLiteral("05.03.2010"));
        project.SetData(QStringLiteral("Oblast"), QStringLiteral("Тверская обл."));
        project.SetData(QStringLiteral("Raion"), QStringLiteral("Калининский р-н"));
        project.SetData(QStringLiteral("Gorod"), QStringLiteral("г. Тверь"));
        project.SetData(QStringLiteral("Ulica"), QStringLiteral("Лесная"));
        project.SetData(QStringLiteral("InvObjName"), QStringLiteral("Сети"));
        project.SetData(QStringLiteral("ProektOrgan"), QStringLiteral("ГУП «БТИ»"));
        project.SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Петров П.П."));
        project.SetData(QStringLiteral("Podgotovil"), QStringLiteral("Сидорова А.А."));
        project.SetData(QStringLiteral("InvNo"), QStringLiteral("77"));
    }
    // Three ordinary floors and the site plan, with four objects: a structure, one kept out, a
    // water line and a power line. Floor 3 has letter Б and no rooms; it is there to tell which
    // letter ends up in the file name.
    void AddSite()
    {
        project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        project.AddFloor(2, QStringLiteral("А"), QStringLiteral("подвал"));
        project.AddFloor(3, QStringLiteral("Б"), QStringLiteral("1"));
        project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project.AddRoom(1, Room("А", "1", "001", "Цех", "Основная", "40.5"));
        // This kind of room is left out of the area. The counted rooms give 40.5 + 9.5 = 50, and
        // with this one the sum would be 53.
        project.AddRoom(1, Room("А", "1", "002", "Тамбур", "-Не учитывается", "3"));
        project.AddRoom(2, Room("А", "1", "001", "Насосная", "Подсобная", "9.5"));
        project.AddObject(99, {{"id_", "1"},
                               {"level_", "house"},
                               {"letter", "А"},
                               {"obj_name", "Насосная станция"},
                               {"field1", "1985"},
                               {"field3", "производственное"},
                               {"area_user", "50"},
                               {"volume", "300"},
                               {"field5", "И-1"},
                               {"field6", "1000"},
                               {"field7", "900"}});
        // Marked to be kept out, and placed between the others in letter order, so that a gap in
        // numbering or rows would show.
        project.AddObject(99, {{"id_", "2"},
                               {"level_", "house"},
                               {"letter", "Г"},
                               {"obj_name", "Будка"},
                               {"noreport", "Нет"}});
        project.AddObject(99, {{"id_", "3"},
                               {"level_", "line"},
                               {"letter", "В"},
                               {"obj_name", "Водопровод"},
                               {"area_user", "120"},
                               {"land_type", "подземное"},
                               {"field1", "1990"}});
        // The level line-el makes this a power line. The power line passport needs such an object,
        // while the linear passport lists it beside the ordinary line but puts its length in
        // another column.
        project.AddObject(99, {{"id_", "4"},
                               {"level_", "line-el"},
                               {"letter", "Д"},
                               {"obj_name", "ЛЭП-0.4"},
                               {"area_user", "1500"},
                               {"land_type", "воздушное"},
                               {"field1", "1985"},
                               {"field2", "40"},
                               {"field3", "электроснабжение"},
                               {"field5", "И-4"}});
        project.AddAmenity({{"objid", "1"}, {"steny", "кирпич"}, {"fundament", "бетон"}});
        // Both ends of the line are given here, so its location can be written as a range from
        // start to end.
        project.AddAmenity({{"objid", "3"},
                            {"steny", "сталь 100"},
                            {"field2", "6 ат"},
                            {"field3", "ул. Лесная, 1"},
                            {"field4", "ул. Лесная, 9"},
                            {"field5", "колодцы"},
                            {"field6", "4"}});
        // The start is a dash with a blank and the end is absent. The linear passport takes this
        // as no location and uses the address, while the power line passport prints the dash as it
        // stands. No material is given for the 3 brackets.
        project.AddAmenity({{"objid", "4"},
                            {"steny", "алюминий"},
                            {"field2", "0.4"},
                            {"field20", "7"},
                            {"field3", "- "},
                            {"field5", "железнобетонные"},
                            {"field6", "12"},
                            {"field7", "АВВГ"},
                            {"field8", "0.7"},
                            {"field9", "250"},
                            {"field10", "алюминиевые"},
                            {"field11", "800"},
                            {"field13", "3"},
                            {"field16", "тротуары"},
                            {"field17", "30"}});
    }
};

TEST_F(LinearTest, TheLinearObjectPassport)
{
    Open(QStringLiteral("Техпаспорт (линейный объект).fods"), LinearTemplate());
    AddSite();
    FillPassportLinear(project, *doc, messages);
    ExpectNoError();

    // Sheet 1: the listed objects in both tables, numbered without the one kept out.
    EXPECT_EQ(S(1, 17, 2), QStringLiteral("А"));
    EXPECT_EQ(S(1, 17, 15), QStringLiteral("кирпич"));
    EXPECT_EQ(S(1, 18, 4), QStringLiteral("Водопровод"));
    // The length comes from the area_user field, which for a line holds metres.
    EXPECT_EQ(S(1, 18, 12), QStringLiteral("120.0"));
    EXPECT_EQ(S(1, 19, 4), QStringLiteral("ЛЭП-0.4"));
    EXPECT_TRUE(S(1, 20, 2).isEmpty());
    const std::tuple<int, int, const char*> lower[] = {
        {24, 2, "1"}, {24, 4, "А"},          {24, 16, "И-1"}, {24, 20, "1000"},
        {25, 2, "2"}, {25, 6, "Водопровод"}, {26, 2, "3"},    {26, 13, "1985"}};
    for (const auto& [row, col, text] : lower)
        EXPECT_EQ(S(1, row, col), QString::fromUtf8(text)) << row << ":" << col;

    // Sheet 2: the structure with its floors and the area of its counted rooms.
    EXPECT_TRUE(office.Log.filter(QStringLiteral("2 insert rows")).isEmpty());
    // Columns 5 and 6 count the storey and the basement of letter А; the floor of letter Б does
    // not add to them. Column 7 is the sum over the counted rooms, and column 8 shows the 50
    // stored with the object.
    const std::pair<int, const char*> house[] = {{2, "А"},
                                                 {3, "Насосная станция"},
                                                 {4, "производственное"},
                                                 {5, "1"},
                                                 {6, "1"},
                                                 {7, "50.0"},
                                                 {8, "50.0"},
                                                 {9, "300"},
                                                 {10, "кирпич"},
                                                 {11, "бетон"},
                                                 {12, "1985"},
                                                 {13, "900"},
                                                 {14, "И-1"}};
    for (const auto& [col, text] : house)
        EXPECT_EQ(S(2, 18, col), QString::fromUtf8(text)) << col;
    // Only the structure gets a row here; the two lines belong to the sheet of networks.
    EXPECT_TRUE(S(2, 19, 2).isEmpty());

    // Sheet 3: two lines, one row inserted for the second, under the first data row.
    EXPECT_EQ(office.Log.filter(QStringLiteral("3 insert rows")),
              QStringList{QStringLiteral("3 insert rows 19..19")});
    EXPECT_EQ(S(3, 18, 3), QStringLiteral("Водопровод"));
    EXPECT_EQ(S(3, 18, 5), QStringLiteral("ул. Лесная, 1 - ул. Лесная, 9"));
    EXPECT_EQ(S(3, 18, 8), QStringLiteral("сталь 100"));
    EXPECT_EQ(S(3, 18, 9), QStringLiteral("6 ат"));
    // Column 11 is for the length of a power line and column 12 for that of other lines. The one
    // that does not apply gets a dash, so the two rows mirror each other.
    EXPECT_EQ(S(3, 18, 11), QStringLiteral("-"));
    EXPECT_EQ(S(3, 18, 12), QStringLiteral("120.0"));
    EXPECT_EQ(S(3, 18, 14), QStringLiteral("4"));
    // Neither start nor end: the address without the region.
    EXPECT_EQ(S(3, 19, 5), QStringLiteral("Калининский р-н, г. Тверь, ул. Лесная"));
    EXPECT_EQ(S(3, 19, 11), QStringLiteral("1500.0"));
    EXPECT_EQ(S(3, 19, 12), QStringLiteral("-"));
    EXPECT_EQ(S(3, 19, 16), QStringLiteral("И-4"));

    EXPECT_EQ(N(QStringLiteral("ПРОЕКТН_ОРГАН4")), QStringLiteral("ГУП «БТИ»"));
    EXPECT_EQ(N(QStringLiteral("ОБЪЕКТ")), QStringLiteral("Сети"));
    // The full address begins with the region, which the table cell for a line without ends leaves
    // out.
    EXPECT_EQ(
        N(QStringLiteral("АДРЕС5")),
        QStringLiteral("Адрес объекта: Тверская обл., Калининский р-н, г. Тверь, ул. Лесная"));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН3")), QStringLiteral("05.03.2010"));
    EXPECT_EQ(N(QStringLiteral("ПОДГОТОВИЛ3")), QStringLiteral("Сидорова А.А."));
    // Each of the three passes steps once per listed object, whatever its kind.
    EXPECT_EQ(project.Steps, 9);
    // The letter of the last ordinary floor read.
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (линейный объект) Б.xls"))});
    for (const char* stage : {"Заполнение общих сведений...", "Заполнение поэтажного плана...",
                              "Заполнение инженерных сетей..."})
        EXPECT_TRUE(project.Panels.contains(QString::fromUtf8(stage))) << stage;
}

TEST_F(LinearTest, APrintPlanAddsNoStoreyAndNoRooms)
{
    Open(QStringLiteral("Техпаспорт (линейный объект).fods"), LinearTemplate());
    AddSite();
    // A print plan repeats a floor under its own id, here with the same letter, caption and room
    // as floor 1. Counted as a storey it would turn the 1 in column 5 into 2, and its room would
    // raise the area from 50 to 90.5.
    project.AddFloor(97, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(97, Room("А", "1", "001", "Цех", "Основная", "40.5"));
    FillPassportLinear(project, *doc, messages);
    ExpectNoError();
    EXPECT_EQ(S(2, 18, 5), QStringLiteral("1"));
    EXPECT_EQ(S(2, 18, 6), QStringLiteral("1"));
    EXPECT_EQ(S(2, 18, 7), QStringLiteral("50.0"));
}

TEST_F(LinearTest, WithoutASitePlanOnlyTheNamedCellsAndTheSave)
{
    Open(QStringLiteral("Техпаспорт (линейный объект).fods"), LinearTemplate());
    // An ordinary floor alone, so that the missing site plan is the only reason for the empty
    // tables.
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    FillPassportLinear(project, *doc, messages);
    ExpectNoError();
    // The table sheets get their named cells alone.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^1!"))).isEmpty());
    // The pattern takes in rows 17 to 19 of sheets 2 and 3, where the tables lie. Named cells
    // stand at row 60 or below and are written in any case, so they must not match.
    EXPECT_TRUE(
        office.Log.filter(QRegularExpression(QStringLiteral("^[23]![A-Z]+1[789] "))).isEmpty());
    EXPECT_EQ(N(QStringLiteral("ГОРОД")), QStringLiteral("г. Тверь"));
    EXPECT_EQ(N(QStringLiteral("АДРЕС1")), N(QStringLiteral("АДРЕС5")));
    // The letter is not picked up without a site plan, even though floor 1 has one. The blank that
    // would precede it stays in the name.
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (линейный объект) .xls"))});
}

TEST_F(LinearTest, ManyObjectsGrowBothGeneralTables)
{
    Open(QStringLiteral("Техпаспорт (линейный объект).fods"), LinearTemplate());
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    // Nine objects against room for seven in each general table. The letters are single digits, so
    // sorting them as text keeps the order of creation.
    for (int i = 1; i <= 9; ++i)
        project.AddObject(99, {{"level_", "line"},
                               {"letter", QString::number(i)},
                               {"obj_name", QStringLiteral("Сеть %1").arg(i)}});
    FillPassportLinear(project, *doc, messages);
    ExpectNoError();
    // The upper table fills rows 17 to 23, so objects 8 and 9 each insert a row at 24. That moves
    // the lower table from 24 to 26, and its own seven rows end at 32, hence the two inserts at
    // 33. The lower start has to be computed after the upper table has grown.
    EXPECT_EQ(office.Log.filter(QRegularExpression(QStringLiteral("^1 insert rows"))),
              QStringList({"1 insert rows 24..24", "1 insert rows 24..24", "1 insert rows 33..33",
                           "1 insert rows 33..33"}));
    EXPECT_EQ(S(1, 25, 4), QStringLiteral("Сеть 9"));
    EXPECT_EQ(S(1, 26, 2), QStringLiteral("1"));
    EXPECT_EQ(S(1, 34, 2), QStringLiteral("9"));
}

TEST_F(LinearTest, ThePowerLinePassport)
{
    Open(QStringLiteral("Техпаспорт (лэп).fods"), PowerLineTemplate());
    AddSite();
    FillPassportPowerLine(project, *doc, messages);
    ExpectNoError();
    // Slot 0 would carry the warning that no power line was found.
    EXPECT_TRUE(messages[0].isEmpty());

    // Sheet 1: the line itself, its length (aerial, 0.4 kV) and its supports.
    const std::tuple<int, int, const char*> first[] = {{17, 2, "ЛЭП-0.4, Литера Д"},
                                                       {18, 6, "электроснабжение"},
                                                       {19, 10, "1985"},
                                                       {20, 10, "И-4"},
                                                       {24, 6, "ЛЭП-0.4"},
                                                       {25, 2, "Д"},
                                                       {25, 4, "7"},
                                                       {25, 18, "1.500"},
                                                       {26, 18, "1.500"},
                                                       {31, 18, "12"},
                                                       {34, 18, "12"}};
    // The 1500 m appear as 1.500 on the group row 25 and again on row 26, which LengthBreakdownRow
    // gives for an aerial line at 0.4 kV. The 12 supports are likewise repeated on the row of
    // their material.
    for (const auto& [row, col, text] : first)
        EXPECT_EQ(S(1, row, col), QString::fromUtf8(text)) << row << ":" << col;
    // The row for the other aerial voltage stays empty, so the length is not spread over several
    // rows.
    EXPECT_TRUE(S(1, 27, 18).isEmpty());
    // Sheet 2: wires, brackets of an unknown material on their first row, cables, surface.
    const std::tuple<int, int, const char*> second[] = {
        {4, 18, "0.800"},
        {6, 18, "0.800"},
        {10, 18, "3"},
        {22, 18, "0.250"},
        {23, 18, "0.250"},
        {23, 6, "а) марки _АВВГ_ напряжением _0.4_Кв"},
        {23, 21, "Глубина заложения 0.7 м."},
        {35, 18, "30.0"},
        {38, 18, "30.0"}};
    // The wires show the material rule: group row 4 and position 1 of алюминиевые give row 4 + 1 +
    // 1 = 6. Having no material, the brackets stay on their group row 10 alone.
    for (const auto& [row, col, text] : second)
        EXPECT_EQ(S(2, row, col), QString::fromUtf8(text)) << row << ":" << col;
    EXPECT_TRUE(S(2, 14, 18).isEmpty());

    // Sheet 3: two rows per reported object (the one kept out has none).
    EXPECT_EQ(S(3, 5, 2), QStringLiteral("А"));
    // Each object fills one row in the upper table from row 5 and one in the lower from row 14, at
    // the same offset. А therefore stands on 5 and 14, and Д on 7 and 16.
    EXPECT_EQ(S(3, 14, 8), QStringLiteral("кирпич"));
    EXPECT_EQ(S(3, 6, 2), QStringLiteral("В"));
    // 120 m shown in kilometres, the same field that the linear passport prints as 120.0.
    EXPECT_EQ(S(3, 6, 12), QStringLiteral("0.120"));
    // The water line has no wire length, and its cell is left empty instead of showing 0.000.
    EXPECT_TRUE(S(3, 6, 15).isEmpty());
    EXPECT_EQ(S(3, 7, 2), QStringLiteral("Д"));
    EXPECT_EQ(S(3, 7, 4), QStringLiteral("- "));
    EXPECT_EQ(S(3, 7, 15), QStringLiteral("0.800"));
    EXPECT_EQ(S(3, 7, 18), QStringLiteral("алюминиевые"));
    EXPECT_EQ(S(3, 16, 10), QStringLiteral("0.4"));
    // Compared through AgeText because the age follows the current date, so a fixed number would
    // hold for one year only.
    EXPECT_EQ(S(3, 16, 15), AgeText(QStringLiteral("1985")));
    EXPECT_EQ(S(3, 16, 21), QStringLiteral("40"));
    EXPECT_TRUE(S(3, 8, 2).isEmpty());
    // Sheet 4: the network table.
    EXPECT_EQ(S(4, 7, 2), QStringLiteral("05.03.2010"));
    // The 250 m of cable in kilometres. This sheet uses the same pair of rows for an object as the
    // one before it, 7 and 16 for Д.
    EXPECT_EQ(S(4, 7, 19), QStringLiteral("0.250"));
    EXPECT_EQ(S(4, 7, 20), QStringLiteral("тротуары"));
    EXPECT_EQ(S(4, 16, 3), QStringLiteral("железнобетонные"));
    EXPECT_EQ(S(4, 16, 5), QStringLiteral("12"));
    EXPECT_EQ(S(4, 16, 19), QStringLiteral("40"));

    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ5")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ3")), QStringLiteral("Петров П.П."));
    // This passport puts no letter in its file name, but the blank before the extension remains.
    EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("Техпаспорт (лэп) .xls"))});
    EXPECT_TRUE(project.Panels.contains(QStringLiteral("Заполнение стоимости сети...")));
}

TEST_F(LinearTest, WithoutAPowerLineNothingIsWrittenOrSaved)
{
    struct Case {
        const char* name;
        bool sitePlan;
    };
    // The fixture and its project are shared by both cases, so their order counts: the first needs
    // a project without floors, and the second then adds the site plan to it.
    for (const Case c :
         {Case{"no site plan at all", false}, Case{"a site plan without a power line", true}}) {
        SCOPED_TRACE(c.name);
        Open(QStringLiteral("Техпаспорт (лэп).fods"), PowerLineTemplate());
        // Removes the warning of the previous case, which would otherwise satisfy the check below
        // without a new run.
        messages = {};
        if (c.sitePlan && project.FloorCaptions().isEmpty()) {
            project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
            // An ordinary line is not enough; without an object of level line-el the passport has
            // no subject.
            project.AddObject(99, {{"level_", "line"}, {"letter", "Б"}});
        }
        FillPassportPowerLine(project, *doc, messages);
        EXPECT_EQ(messages[0], QStringLiteral("Нет объекта ЛЭП"));
        // The missing line is a warning in slot 0 and not an error in slot 2, so the launcher
        // would raise a warning box.
        EXPECT_TRUE(messages[2].isEmpty());
        // The search for the line precedes every write, so even the named cells stay untouched and
        // nothing is stored.
        EXPECT_TRUE(office.Log.isEmpty()) << office.Log.join('\n').toStdString();
        EXPECT_TRUE(Stored().isEmpty());
    }
}

TEST_F(LinearTest, TenObjectsGrowThePowerLineTables)
{
    Open(QStringLiteral("Техпаспорт (лэп).fods"), PowerLineTemplate());
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    // Ten objects are one more than the nine rows of each table. The letter 10 also shows that
    // sorting goes by text, as it lands right after 1.
    for (int i = 1; i <= 10; ++i)
        project.AddObject(99, {{"level_", "line-el"}, {"letter", QString::number(i)}});
    FillPassportPowerLine(project, *doc, messages);
    ExpectNoError();
    // The upper table fills rows 5 to 13 and needs one insert at 14. The lower table then starts
    // at 15 instead of 14, its nine rows end at 23, and its insert falls on 24. Using the old
    // start would break into its last row.
    EXPECT_EQ(office.Log.filter(QRegularExpression(QStringLiteral("^3 insert rows"))),
              QStringList({"3 insert rows 14..14", "3 insert rows 24..24"}));
    // In letter order as text: 1, 10, 2 … 9.
    EXPECT_EQ(S(3, 5, 2), QStringLiteral("1"));
    EXPECT_EQ(S(3, 6, 2), QStringLiteral("10"));
    EXPECT_EQ(S(3, 14, 2), QStringLiteral("9"));
    EXPECT_EQ(S(3, 15, 2), QStringLiteral("1"));
    EXPECT_EQ(S(3, 24, 2), QStringLiteral("9"));
}

TEST_F(LinearTest, StopEndsThePowerLineRunAndKeepsItAsUnfinished)
{
    Open(QStringLiteral("Техпаспорт (лэп).fods"), PowerLineTemplate());
    AddSite();
    // The stop comes with the first pass, after А has been written and before В. Here each pass
    // writes its own row, so one complete row remains in the file.
    project.StopAtPass = 1;
    FillPassportPowerLine(project, *doc, messages);
    ExpectStoppedAndKept(QStringLiteral("Техпаспорт (лэп) (не завершен).xls"));
    EXPECT_EQ(S(3, 5, 2), QStringLiteral("А"));
    EXPECT_TRUE(S(3, 6, 2).isEmpty());
    // The stop also ends the stages that follow, so the network sheet is not begun.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^4!"))).isEmpty());
    // The title without a letter, then the mark.
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("Техпаспорт (лэп) (не завершен).xls"))});
}

} // namespace
} // namespace reports::test
