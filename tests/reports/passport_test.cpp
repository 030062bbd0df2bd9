// The passports' shared texts and the house and flat passports on the recording office.

#include "reports/passport_common.h"
#include "reports/passports.h"
#include "tests/reports/filler_test_support.h"
#include "tests/support/qt_printers.h"

#include "common/date_routines.h"

#include <QRegularExpression>

namespace reports::test {
namespace {

// The result depends on how the text parses. A real calendar date in day.month.year form is
// written out with a two-digit day, so 5.3.2010 gives «05» марта 2010 г. Other text comes back as
// it was, except that a year mark following the year is cut.
TEST(InventoryDateText, ADateInTheShortFormatIsWrittenOut)
{
    // The edges are kept apart here: blanks around a date are ignored, 31.02.2010 has the right
    // form but is no calendar day and so stays untouched, and "в четверг" ends in the letter of
    // the year mark but has no year before it, so it keeps that letter.
    const std::pair<const char*, const char*> cases[] = {
        {"05.03.2010", "«05» марта 2010 г."},
        {"5.3.2010", "«05» марта 2010 г."},
        {" 31.12.2009 ", "«31» декабря 2009 г."},
        // Not a date: only the year mark after the year goes.
        {"05.03.2010 г.", "05.03.2010"},
        {"12 августа 2010 г.", "12 августа 2010"},
        {"август 2010г", "август 2010"},
        {"в четверг", "в четверг"},
        {"31.02.2010", "31.02.2010"},
        {"", ""},
    };
    // The text is printed on failure because the loop shares one source line among the cases.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(InventoryDateText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

// One header is filled step by step, so each expectation also covers the parts set before it. The
// output order is fixed by AddressText, not by the order of assignment: the region is set late and
// still comes first.
TEST(AddressText, TheGivenPartsJoinedByCommas)
{
    PassportHeader h;
    // With no parts the label stays, its trailing space included. The flat passport, which is
    // given no address, shows exactly this text in its address cell.
    EXPECT_EQ(AddressText(h), QStringLiteral("Адрес объекта: "));
    h.Gorod = QStringLiteral("г. Тверь");
    // A street without a prefix gets "ул. " in front. The next assignment already carries "ул."
    // and must come out unchanged, without a second prefix.
    h.Ulica = QStringLiteral("Советская");
    // An empty region leaves no leading comma.
    EXPECT_EQ(AddressText(h), QStringLiteral("Адрес объекта: г. Тверь, ул. Советская"));
    h.Ulica = QStringLiteral("ул.Советская");
    // The house number gets "Д." in front, while the building part and the free-form address are
    // joined as they stand.
    h.Dom = QStringLiteral("12");
    h.Stroenie = QStringLiteral("корп. 2");
    h.InoyAdres = QStringLiteral("во дворе");
    EXPECT_EQ(AddressText(h), QStringLiteral("Адрес объекта: г. Тверь, ул.Советская, Д.12, корп. 2, "
                                             "во дворе"));
    // The region and district go before the city, and the city district goes between the city and
    // the street.
    h.Oblast = QStringLiteral("Тверская обл.");
    h.Raion = QStringLiteral("Калининский р-н");
    h.RaionGoroda = QStringLiteral("Центральный");
    EXPECT_EQ(AddressText(h),
              QStringLiteral("Адрес объекта: Тверская обл., Калининский р-н, г. Тверь, "
                             "Центральный, ул.Советская, Д.12, корп. 2, во дворе"));
}

// Today is passed in as an argument, so the expected date does not depend on the clock of the
// machine.
TEST(PassportHeader, TheKeysOfDataAndTodayForAMissingDate)
{
    ReportProject project;
    project.SetData(QStringLiteral("Oblast"), QStringLiteral("Тверская обл."));
    project.SetData(QStringLiteral("InvNo"), QStringLiteral("1234"));
    project.SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Иванов И.И."));
    const QDate today(2024, 2, 9);
    // No DateInv is set, so today fills the gap, in the same short format that InventoryDateText
    // recognises. That is why the last expectation of this test can write it out in full. The
    // second argument decides whether the inventory number is read: with false, InvNo stays empty
    // although the project holds 1234.
    PassportHeader h = ReadPassportHeader(project, false, today);
    EXPECT_EQ(h.InventoryDate, QStringLiteral("09.02.2024"));
    EXPECT_EQ(h.Oblast, QStringLiteral("Тверская обл."));
    EXPECT_EQ(h.Rukovoditel, QStringLiteral("Иванов И.И."));
    EXPECT_TRUE(h.InvNo.isEmpty());
    EXPECT_EQ(ReadPassportHeader(project, true, today).InvNo, QStringLiteral("1234"));
    EXPECT_EQ(InventoryDateText(h.InventoryDate), QStringLiteral("«09» февраля 2024 г."));
}

// The letter names the stored report, so it must come from an ordinary floor. When the current
// floor is a site plan or a print plan, its own letter is passed over and the first ordinary floor
// gives the letter instead.
TEST(PassportLetter, TheCurrentFloorsOrTheFirstOrdinaryOne)
{
    ReportProject project;
    project.AddFloor(1, QStringLiteral("Б"), QStringLiteral("1"));
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    project.AddFloor(98, QStringLiteral("А"), QStringLiteral("план для печати 1"));
    project.SetCurrentFloor(1);
    EXPECT_EQ(PassportLetter(project), QStringLiteral("Б"));
    // Floor 99 carries the letter А, so getting Б shows that the letter was not taken from the
    // current floor.
    project.SetCurrentFloor(99);
    EXPECT_EQ(PassportLetter(project), QStringLiteral("Б"));
    // The second print plan, listed before floor 1, gives no letter either.
    project.AddFloor(97, QStringLiteral("В"), QStringLiteral("план для печати 2"));
    EXPECT_EQ(PassportLetter(project), QStringLiteral("Б"));
    project.SetCurrentFloor(97);
    EXPECT_EQ(PassportLetter(project), QStringLiteral("Б"));

    // With no ordinary floor at all there is nothing to fall back on, and the letter is empty
    // rather than that of the site plan.
    ReportProject sitePlanOnly;
    sitePlanOnly.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    EXPECT_TRUE(PassportLetter(sitePlanOnly).isEmpty());
}

// Cells are addressed as sheet, row, column. Rows and columns count from 1, so column 6 is F,
// while sheets count from 0. The log uses the same sheet numbers with a letter address: S(6, 6, 7)
// reads the cell logged as 6!G6.
class HousePassportTest : public FillerTest {
protected:
    // The project data set here survives a later Open, so a test can swap the template and still
    // rely on the address, the date and the signatures.
    void SetUp() override
    {
        Open(QStringLiteral("Техпаспорт (инд.жил.дом).fods"), FakeHousePassportTemplate());
        project.SetData(QStringLiteral("DateInv"), QStringLiteral("05.03.2010"));
        project.SetData(QStringLiteral("Gorod"), QStringLiteral("г. Тверь"));
        project.SetData(QStringLiteral("Ulica"), QStringLiteral("Лесная"));
        project.SetData(QStringLiteral("Dom"), QStringLiteral("7"));
        project.SetData(QStringLiteral("InvNo"), QStringLiteral("28-001"));
        project.SetData(QStringLiteral("ProektOrgan"), QStringLiteral("ГУП «Техинвентаризация»"));
        project.SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Петров П.П."));
        project.SetData(QStringLiteral("Podgotovil"), QStringLiteral("Сидорова А.А."));
        project.SetData(QStringLiteral("Proveril"), QStringLiteral("Кузнецов В.В."));
    }
    void Fill() { FillPassportHouse(project, *doc, messages); }
    // Letter А has four floors, and the current floor selects it. Its rooms add up to 20 + 10 + 6
    // + 15 + 8 = 59, of which 20 + 15 = 35 are living area. The veranda counts although its own
    // letter is а1, because it lies on a floor of А. The 12 of letter Б must not appear in any
    // total.
    void AddHouse()
    {
        project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        project.AddFloor(2, QStringLiteral("А"), QStringLiteral("мансарда"));
        project.AddFloor(3, QStringLiteral("А"), QStringLiteral("подвал"));
        // This floor gets no rooms on purpose: it leaves no trace in the explication but is still
        // counted among the floors under ground.
        project.AddFloor(4, QStringLiteral("А"), QStringLiteral("цоколь"));
        project.AddFloor(5, QStringLiteral("Б"), QStringLiteral("1"));
        project.SetCurrentFloor(1);
        project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "20"));
        project.AddRoom(1, Room("А", "1", "002", "Кухня", "Подсобная", "10"));
        project.AddRoom(1, Room("а1", "1", "003", "Веранда", "Холодная", "6"));
        project.AddRoom(2, Room("А", "1", "001", "Комната", "Жилая", "15"));
        project.AddRoom(3, Room("А", "1", "001", "Котельная", "Подсобная", "8"));
        project.AddRoom(5, Room("Б", "1", "001", "Баня", "Подсобная", "12"));
    }
    // The four objects cover the listing rules: a building measured by area, a fence and a line
    // object measured by length, and a shed that noreport keeps out. The amenity records are tied
    // to the objects by objid, which matches id_.
    void AddSitePlan()
    {
        project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project.AddObject(99, {{"id_", "1000001"}, {"level_", "house"}, {"letter", "А"},
                               {"obj_name", "Жилой дом"}, {"field1", "1985"},
                               {"area_user", "59"}, {"area_calc2", "80.5"}, {"height", "6"},
                               {"volume", "480"}});
        project.AddObject(99, {{"id_", "1000002"}, {"level_", "house"}, {"letter", "Б"},
                               {"obj_name", "Забор"}, {"area_calc2", "25"}});
        project.AddObject(99, {{"id_", "1000003"}, {"level_", "house"}, {"letter", "В"},
                               {"obj_name", "Сарай"}, {"noreport", "Нет"},
                               {"area_calc2", "9"}});
        // The area is given as formula text, not as a number. It has to add 0 to the total instead
        // of 6 and must not break the sum.
        project.AddObject(99, {{"id_", "1000004"}, {"level_", "line"}, {"letter", "Г"},
                               {"obj_name", "Водопровод"}, {"area_calc2", "2*3"}});
        project.AddAmenity({{"objid", "1000001"}, {"steny", "кирпичные"}, {"vodopr", "59"},
                            {"otopl3", "40"}, {"otopl5", "59"}, {"elektr", "59"}});
        // A record with nothing but its objid. It must not take up a row on the improvements
        // sheet.
        project.AddAmenity({{"objid", "1000002"}});
        project.AddAmenity({{"objid", "1000004"}, {"other", "колодец"}});
    }
};

TEST_F(HousePassportTest, TheWholePassport)
{
    AddHouse();
    AddSitePlan();
    Fill();
    // messages[2] holds the error text. The test stops here on an error, since the cell checks
    // below would then only add noise.
    ASSERT_TRUE(messages[2].isEmpty()) << messages[2].toStdString() << messages[3].toStdString();
    EXPECT_TRUE(messages[0].isEmpty());

    // Sheet 8: the explication with its letter, flat and floor subtotals from row 10.
    const QStringList labels = {"Комната", "Кухня", "Итого по лит.А", "Веранда",
                                "Итого по лит.а1", "Итого по пом.1", "Итого по этажу 1",
                                "Комната", "Итого по лит.А", "Итого по пом.1",
                                "Итого по этажу Мансарда", "Котельная", "Итого по лит.А",
                                "Итого по пом.1", "Итого по этажу Подвал", "", "ИТОГО:"};
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(S(8, 10 + i, 5), labels[i]) << "row " << 10 + i;
    // Each sum starts again at row 10 and subtracts the subtotals already inside its range, so
    // nothing counts twice. Here rows 10 to 14 hold 20, 10, 30, 6 and 6, together 72; less the
    // letter subtotals 30 and 6 this leaves 36 for the flat.
    EXPECT_EQ(Doc().Formula(8, 15, 6), QStringLiteral("=SUM(F10:F14)-F12-F14"));
    EXPECT_EQ(Doc().Formula(8, 16, 6), QStringLiteral("=SUM(F10:F15)-F12-F14-F15"));
    EXPECT_EQ(Doc().Formula(8, 26, 6),
              QStringLiteral("=SUM(F10:F25)-F12-F14-F15-F16-F18-F19-F20-F22-F23-F24"));
    // The same cell as the formula above, now read as displayed: the room rows 10, 11, 13, 17 and
    // 21 give 20 + 10 + 6 + 15 + 8.
    EXPECT_EQ(S(8, 26, 6), QStringLiteral("59.0"));
    EXPECT_EQ(S(8, 26, 8), QStringLiteral("35.0"));

    // Sheet 2: the composition of the site plan, the house first.
    EXPECT_EQ(S(2, 10, 1), QStringLiteral("А"));
    EXPECT_EQ(S(2, 10, 3), QStringLiteral("Жилой дом"));
    EXPECT_EQ(S(2, 10, 12), QStringLiteral("1985"));
    // The wall material comes from the amenity record with the object's id, not from the object
    // itself. The fence's record has none, so its cell stays empty.
    EXPECT_EQ(S(2, 10, 16), QStringLiteral("кирпичные"));
    EXPECT_EQ(S(2, 10, 18), QStringLiteral("Общая площадь"));
    EXPECT_EQ(S(2, 10, 22), QStringLiteral("кв.м."));
    EXPECT_EQ(S(2, 10, 26), QStringLiteral("59.0"));
    EXPECT_EQ(S(2, 10, 30), QStringLiteral("80.5"));
    EXPECT_EQ(S(2, 10, 36), QStringLiteral("480"));
    EXPECT_EQ(S(2, 11, 3), QStringLiteral("Забор"));
    EXPECT_EQ(S(2, 11, 18), QStringLiteral("Протяженность"));
    EXPECT_EQ(S(2, 11, 22), QStringLiteral("м"));
    EXPECT_TRUE(S(2, 11, 16).isEmpty());
    // A linear object is measured by its length; the shed is not listed.
    EXPECT_EQ(S(2, 12, 3), QStringLiteral("Водопровод"));
    EXPECT_EQ(S(2, 12, 18), QStringLiteral("Протяженность"));
    EXPECT_TRUE(S(2, 13, 3).isEmpty());
    // Three listed objects fill rows 10 to 12, row 13 stays blank, and the total follows it.
    EXPECT_EQ(S(2, 14, 3), QStringLiteral("ИТОГО:"));
    // 80.5 + 25, the formula text of the line counting 0.
    EXPECT_EQ(S(2, 14, 30), QStringLiteral("105.5"));

    // Sheet 6: improvements; the heating kinds share column 7, the last one stands there.
    EXPECT_EQ(S(6, 6, 1), QStringLiteral("А"));
    EXPECT_EQ(S(6, 6, 2), QStringLiteral("59.0"));
    EXPECT_EQ(S(6, 6, 7), QStringLiteral("59.0"));
    // The cell shows only the final value, so the log is needed to see that both heating kinds
    // were written, and in which order.
    EXPECT_EQ(office.Log.filter(QStringLiteral("6!G6 <- ")),
              QStringList({"6!G6 <- 40", "6!G6 <- 59"}));
    EXPECT_EQ(S(6, 6, 12), QStringLiteral("59.0"));
    // The fence's record is empty: the line object takes the next row.
    EXPECT_EQ(S(6, 7, 1), QStringLiteral("Г"));
    EXPECT_EQ(S(6, 7, 13), QStringLiteral("колодец"));
    EXPECT_TRUE(S(6, 8, 1).isEmpty());

    // The named cells.
    EXPECT_EQ(N(QStringLiteral("ПРОЕКТН_ОРГАН")), QStringLiteral("ГУП «Техинвентаризация»"));
    EXPECT_EQ(N(QStringLiteral("ГОРОД")), QStringLiteral("г. Тверь"));
    EXPECT_EQ(N(QStringLiteral("УЛИЦА")), QStringLiteral("Лесная"));
    EXPECT_EQ(N(QStringLiteral("ДОМ")), QStringLiteral("7"));
    EXPECT_EQ(N(QStringLiteral("ИНВ_НОМЕР")), QStringLiteral("28-001"));
    // The same date appears in two forms: written out within this sentence, and in СОСТАВЛЕН2
    // exactly as the project gives it.
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН")),
              QStringLiteral("Паспорт составлен по состоянию на «05» марта 2010 г."));
    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(N(QStringLiteral("АДРЕС1")), QStringLiteral("Адрес объекта: г. Тверь, ул. Лесная, Д.7"));
    EXPECT_EQ(N(QStringLiteral("АДРЕС2")), N(QStringLiteral("АДРЕС1")));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН2")), QStringLiteral("05.03.2010"));
    EXPECT_EQ(N(QStringLiteral("ПОДГОТОВИЛ2")), QStringLiteral("Сидорова А.А."));
    EXPECT_EQ(N(QStringLiteral("ПРОВЕРИЛ2")), QStringLiteral("Кузнецов В.В."));

    // Sheet 1: year, total and living area, floors above and under ground (the socle floor
    // without rooms counts too).
    EXPECT_EQ(S(1, 18, 10), QStringLiteral("1985"));
    EXPECT_EQ(S(1, 19, 10), QStringLiteral("59.0"));
    EXPECT_EQ(S(1, 20, 10), QStringLiteral("35.0"));
    // Floor 1 and the attic floor count as above ground, the basement and the socle floor as under
    // ground. The floor of letter Б is in neither count.
    EXPECT_EQ(S(1, 21, 10), QStringLiteral("2"));
    EXPECT_EQ(S(1, 22, 10), QStringLiteral("2"));

    EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("Техпаспорт (инд.жил.дом) А.xls"))});
    // Only the first two panels and the last are checked by position; the ones between them just
    // have to occur.
    EXPECT_EQ(project.Panels.mid(0, 2), QStringList({"Заполнение отчета...",
                                                     "Заполнение экспликации..."}));
    EXPECT_TRUE(project.Panels.contains(QStringLiteral("Заполнение состава...")));
    EXPECT_TRUE(project.Panels.contains(QStringLiteral("Заполнение благоустройства...")));
    EXPECT_EQ(project.Panels.last(), QStringLiteral("Заполнение сведений..."));
}

TEST_F(HousePassportTest, WithoutASitePlanTheSitePlanSheetsStayAsTheyWere)
{
    AddHouse();
    Fill();
    ASSERT_TRUE(messages[2].isEmpty());
    // The pattern is anchored at the start, where a log line carries its sheet number, so digits
    // later in the line cannot match.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[26]!"))).isEmpty());
    // The year of construction comes from the site plan's house object, so it stays empty here,
    // while the report is stored all the same.
    EXPECT_TRUE(S(1, 18, 10).isEmpty());
    EXPECT_EQ(Stored().size(), 1);
}

TEST_F(HousePassportTest, ANameTheTemplateLacksIsSkipped)
{
    office::FakeDocument t = FakeHousePassportTemplate();
    std::erase_if(t.Names, [](const office::FakeName& n) { return n.Name == QStringLiteral("ДОМ"); });
    // Replaces the document opened in SetUp with one that lacks a single name. The remaining names
    // must still be filled and no error reported.
    Open(QStringLiteral("Техпаспорт (инд.жил.дом).fods"), t);
    AddHouse();
    Fill();
    EXPECT_TRUE(messages[2].isEmpty());
    EXPECT_EQ(N(QStringLiteral("СТРОЕНИЕ")), QString());
    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(Stored().size(), 1);
}

TEST_F(HousePassportTest, AMissingSheetEndsTheRunBeforeAnythingIsWritten)
{
    // Eight sheets are numbered 0 to 7, so sheet 8, which takes the explication, does not exist.
    // The empty log shows that the sheets are looked up before the first write.
    Open(QStringLiteral("Техпаспорт (инд.жил.дом).fods"), office::FakeDocument::Spreadsheet(8));
    AddHouse();
    Fill();
    EXPECT_EQ(messages[2], QStringLiteral("Ошибка поиска листа."));
    EXPECT_TRUE(office.Log.isEmpty());
}

TEST_F(HousePassportTest, StopDuringTheRoomsEndsTheRunAndKeepsItAsUnfinished)
{
    AddHouse();
    AddSitePlan();
    // The stop falls on the second room, so only rows 10 and 11 hold rooms. The open subtotals are
    // still closed in rows 12 to 14, which leaves the unfinished report consistent.
    project.StopAtPass = 2;
    Fill();
    ExpectStoppedAndKept(QStringLiteral("Техпаспорт (инд.жил.дом) А (не завершен).xls"));
    // A stop is not an error, so the error text stays empty.
    EXPECT_TRUE(messages[2].isEmpty());
    // Two rooms, the subtotals of the letter, the flat and the floor; nothing after them.
    EXPECT_EQ(S(8, 12, 5), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(S(8, 14, 5), QStringLiteral("Итого по этажу 1"));
    EXPECT_TRUE(S(8, 15, 5).isEmpty());
    // Sheet 8 is left out of the pattern because the explication had already been started there.
    EXPECT_TRUE(office.Log.filter(QRegularExpression(QStringLiteral("^[01267]!"))).isEmpty());
    EXPECT_EQ(Stored(), QStringList{SessionFile(
                            QStringLiteral("Техпаспорт (инд.жил.дом) А (не завершен).xls"))});
}

class FlatPassportTest : public FillerTest {
protected:
    void SetUp() override
    {
        Open(QStringLiteral("Техпаспорт (кв).fods"), FakeFlatPassportTemplate());
        // This date is not in the short format, so it takes the other path through
        // InventoryDateText, where only the year mark is dropped.
        project.SetData(QStringLiteral("DateInv"), QStringLiteral("12 августа 2010 г."));
        project.SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Петров П.П."));
    }
    void Fill() { FillPassportFlat(project, *doc, messages); }
    QString S(int sheet, int row, int col) { return Doc().Shown(sheet, row, col); }
};

// Rooms are added out of order to show the sorting: flat 1 comes before flat 2, and flat 2 runs
// from floor 1 to floor 2.
TEST_F(FlatPassportTest, FlatsByFlatWithTheirPlaceOnTheFirstRowOnly)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddFloor(2, QStringLiteral("А"), QStringLiteral("2"));
    project.AddFloor(3, QStringLiteral("А"), QStringLiteral("мансарда"));
    project.AddRoom(1, Room("А", "2", "003", "Комната", "Жилая", "18"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "16"));
    project.AddRoom(1, Room("А", "1", "002", "Кухня", "Подсобная", "8"));
    // A room of this kind gets no row, and its 2 is in no total: 16 + 8 + 18 + 14 = 56, with 48 of
    // it living area.
    project.AddRoom(1, Room("А", "2", "004", "Тамбур", "-Не учитывается", "2"));
    project.AddRoom(2, Room("А", "2", "001", "Комната", "Жилая", "14"));
    Fill();
    ASSERT_TRUE(messages[2].isEmpty()) << messages[3].toStdString();
    struct Row {
        const char* letter;
        const char* floor;
        const char* flat;
        const char* number;
    };
    // Letter, floor and flat are repeated when the flat or the floor changes, so flat 2 shows them
    // once for each of its floors. Room numbers lose their leading zeros: 003 becomes 3.
    const Row rows[] = {{"А", "1", "1", "1"}, {"", "", "", "2"}, {"А", "1", "2", "3"},
                        {"А", "2", "2", "1"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(S(4, 10 + i, 1), QString::fromUtf8(rows[i].letter)) << i;
        EXPECT_EQ(S(4, 10 + i, 2), QString::fromUtf8(rows[i].floor)) << i;
        EXPECT_EQ(S(4, 10 + i, 3), QString::fromUtf8(rows[i].flat)) << i;
        EXPECT_EQ(S(4, 10 + i, 4), QString::fromUtf8(rows[i].number)) << i;
    }
    // The other rows of a flat get the three cells written empty.
    EXPECT_TRUE(office.Log.contains(QStringLiteral("4!A11 := ")));
    EXPECT_TRUE(S(4, 14, 5).isEmpty());
    EXPECT_EQ(S(4, 15, 5), QStringLiteral("ИТОГО:"));
    // There are no subtotals in this table, so a plain sum is enough. Its range runs through the
    // blank row 14.
    EXPECT_EQ(Doc().Formula(4, 15, 6), QStringLiteral("=SUM(F10:F14)"));
    EXPECT_EQ(Doc().Formula(4, 15, 12), QStringLiteral("=SUM(L10:L14)"));
    EXPECT_EQ(S(4, 15, 6), QStringLiteral("56.0"));

    // The table holds flats 1 and 2, and the named cells carry the flat of its last row.
    EXPECT_EQ(N(QStringLiteral("ОБЪЕКТ")), QStringLiteral("квартира № 2"));
    EXPECT_EQ(N(QStringLiteral("КВАРТИРА")), QStringLiteral("2"));
    EXPECT_EQ(N(QStringLiteral("ЛИТЕРА")), QStringLiteral("А"));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН")),
              QStringLiteral("Паспорт составлен по состоянию на 12 августа 2010"));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН2")), QStringLiteral("12 августа 2010 г."));
    EXPECT_EQ(N(QStringLiteral("СОСТАВЛЕН3")), QStringLiteral("12 августа 2010"));
    EXPECT_EQ(N(QStringLiteral("РУКОВОДИТЕЛЬ3")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(N(QStringLiteral("АДРЕС4")), QStringLiteral("Адрес объекта: "));
    // The last floor of the letter the walk reached, without rooms as it is.
    EXPECT_EQ(S(1, 17, 14), QStringLiteral("Мансарда"));
    EXPECT_EQ(S(1, 20, 14), QStringLiteral("56.0"));
    EXPECT_EQ(S(1, 21, 14), QStringLiteral("48.0"));
    EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("Техпаспорт (кв) А.xls"))});
}

// The total stands one blank row below the last room, at row 10 + rooms + 1. With no rooms that is
// row 11, and the sum covers just the blank row 10.
TEST_F(FlatPassportTest, WithoutRoomsTheTotalStandsOnRow11)
{
    Fill();
    EXPECT_TRUE(messages[2].isEmpty());
    EXPECT_EQ(S(4, 11, 5), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(Doc().Formula(4, 11, 6), QStringLiteral("=SUM(F10:F10)"));
    EXPECT_EQ(N(QStringLiteral("ОБЪЕКТ")), QStringLiteral("квартира № "));
    EXPECT_EQ(Stored().size(), 1);
}

TEST_F(FlatPassportTest, TheTableGrowsFromThe18thRoom)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    // Numbers are padded to three digits, as in the other tests: 001 to 020.
    for (int i = 1; i <= 20; ++i)
        project.AddRoom(1, Room("А", "1", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                "Комната", "Жилая", "1"));
    Fill();
    const QStringList inserts = office.Log.filter(QStringLiteral("insert rows"));
    // The 18th room is on row 27; from the advance to 28 on, every advance grows the table,
    // the empty row before the total included.
    ASSERT_EQ(inserts.size(), 31 - 27);
    EXPECT_EQ(inserts.first(), QStringLiteral("4 insert rows 29..29"));
    EXPECT_EQ(S(4, 31, 5), QStringLiteral("ИТОГО:"));
    // The named cell moves down with the inserted rows. Without them the total on row 31 would run
    // into the signature area below the table; with them the name keeps its distance of four rows.
    EXPECT_EQ(Doc().NameRow(QStringLiteral("СОСТАВЛЕН2")), 31 + 4);
}

} // namespace
} // namespace reports::test
