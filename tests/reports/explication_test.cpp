// The floor explication report on the recording office: rows, subtotals and their formulas,
// growth, trimming, saving, stop and errors.

#include "reports/explication.h"
#include "reports/passport_common.h"
#include "tests/reports/filler_test_support.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <optional>
#include <utility>

namespace reports::test {
namespace {

// Runs the explication filler on a fake spreadsheet and checks the cells, formulas, write log,
// questions and stored files it leaves. A test adds floors and rooms to the project, calls Fill,
// and then reads the outcome through Doc(), office.Log, Stored() and the message slots. Rooms
// start at row 8; subtotals for letter, flat and floor follow the rows they close, and an empty
// row precedes the grand total. Subtotals share their columns with the rooms, so an outer sum has
// to subtract the subtotal rows inside its range. The number, floor title and formula helpers are
// also tested directly, without a document.
const QString kTemplate = QStringLiteral("7. Экспликация.fods");

class ExplicationTest : public FillerTest {
protected:
    // Open closes the document of an earlier call and starts again from a fresh template with an
    // empty log. That is why tests with several cases can call SetUp again inside their loops, but
    // the project and the messages carry over and must be reset there.
    void SetUp() override { Open(kTemplate, FakeExplicationTemplate()); }
    void Fill() { FillExplicationReport(project, *doc, messages); }
    // Column 5 holds the room names and also the subtotal and total titles, so this one helper
    // shows which kind of row was written.
    QString E(int row) { return Doc().Shown(0, row, 5); }
    // Column 6 is F, the full area; the formulas of the other summed columns have the same shape
    // with their own letter.
    QString F(int row) { return Doc().Formula(0, row, 6); }
};

TEST_F(ExplicationTest, AProjectWithoutFloorsGetsTheTotalOnRow9)
{
    Fill();
    EXPECT_TRUE(messages[2].isEmpty()) << messages[3].toStdString();
    EXPECT_EQ(E(9), QStringLiteral("ИТОГО:"));
    EXPECT_TRUE(E(8).isEmpty());
    // With no rooms the range is the single empty row 8. It ends one row above the total, so the
    // formula doesn't include its own cell.
    EXPECT_EQ(F(9), QStringLiteral("=SUM(F8:F8)"));
    EXPECT_EQ(Doc().Formula(0, 9, 7), QStringLiteral("=SUM(G8:G8)"));
    EXPECT_EQ(Doc().Formula(0, 9, 12), QStringLiteral("=SUM(L8:L8)"));
    // K and M get no formula.
    EXPECT_TRUE(Doc().Formula(0, 9, 11).isEmpty());
    EXPECT_EQ(project.Panels.first(), QStringLiteral("Формирование отчета..."));
    EXPECT_TRUE(project.StopEnabled);
    EXPECT_FALSE(project.GaugeShown);
    // No ProjectPath: into the working folder's ТД, which is made for it.
    EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("7. Экспликация А.xls"))});
    EXPECT_EQ(Doc().Stores.front().Filter, QStringLiteral("MS Excel 97"));
    EXPECT_TRUE(QFileInfo(project.Session + QStringLiteral("/ТД")).isDir());
    EXPECT_TRUE(project.Questions.isEmpty());
    // Five rows between row 30 and "_END_" at 35: nothing to remove.
    EXPECT_FALSE(office.Log.join('\n').contains(QStringLiteral("remove")));
}

TEST_F(ExplicationTest, OneFlatOfThreeRoomsWithItsSubtotals)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Жилая комната", "Жилая", "12.5",
                            {{"height", "2.5"}, {"area_calc", "2.5*5"}}));
    project.AddRoom(1, Room("А", "1", "002", "Кухня", "Подсобная", "8.25"));
    project.AddRoom(1, Room("А", "1", "003", "Балкон", "Холодная", "2",
                            {{"selfbuilding", "2"}}));
    Fill();
    ASSERT_TRUE(messages[2].isEmpty()) << messages[3].toStdString();
    const office::FakeDocument& d = Doc();
    // The first room in the order of writing: the texts, then the height and the area as
    // numbers only (a text first would give the cells the text format), then the areas by type.
    EXPECT_EQ(office.Log.mid(0, 10),
              QStringList({"0!A8 := А", "0!B8 := 1", "0!C8 := 1", "0!D8 := 1",
                           "0!E8 := Жилая комната", "0!M8 := 2.5*5", "0!K8 <- 2.5", "0!F8 <- 12.5",
                           "0!G8 <- 12.5", "0!H8 <- 12.5"}));
    EXPECT_EQ(d.Shown(0, 8, 11), QStringLiteral("2.50"));
    EXPECT_EQ(d.Value(0, 9, 9), 8.25);  // I: auxiliary
    EXPECT_EQ(d.Value(0, 9, 7), 8.25);  // G: living + auxiliary
    EXPECT_EQ(d.Value(0, 10, 10), 2.0); // J: cold
    EXPECT_EQ(d.Value(0, 10, 12), 2.0); // L: self-built
    EXPECT_FALSE(d.Cell(0, 10, 7));     // a cold room adds nothing to G
    EXPECT_EQ(E(11), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(F(11), QStringLiteral("=SUM(F8:F10)"));
    EXPECT_EQ(E(12), QStringLiteral("Итого по пом.1"));
    // The range takes in the letter subtotal on row 11, which would count the rooms twice: 22.75
    // for the rooms plus 22.75 for F11, less F11, leaves 22.75.
    EXPECT_EQ(F(12), QStringLiteral("=SUM(F8:F11)-F11"));
    EXPECT_EQ(E(13), QStringLiteral("Итого по этажу 1"));
    // The tail gains one term for each subtotal already written. Here the range adds up to 3 *
    // 22.75 = 68.25, and taking off F11 and F12 brings it back to 22.75.
    EXPECT_EQ(F(13), QStringLiteral("=SUM(F8:F12)-F11-F12"));
    EXPECT_TRUE(E(14).isEmpty());
    EXPECT_EQ(E(15), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(F(15), QStringLiteral("=SUM(F8:F14)-F11-F12-F13"));
    EXPECT_EQ(d.Formula(0, 15, 7), QStringLiteral("=SUM(G8:G14)-G11-G12-G13"));
    EXPECT_EQ(d.Formula(0, 15, 12), QStringLiteral("=SUM(L8:L14)-L11-L12-L13"));
    // The subtotals stay live sums: each level shows the rooms once.
    EXPECT_EQ(d.Shown(0, 11, 6), QStringLiteral("22.8"));
    EXPECT_EQ(d.Shown(0, 13, 6), QStringLiteral("22.8"));
    EXPECT_EQ(d.Shown(0, 15, 6), QStringLiteral("22.8"));
    // Only the living and auxiliary areas count here: 12.5 + 8.25 = 20.75, shown as 20.8. The cold
    // balcony's 2 is in the full area of 22.75 but not in this column.
    EXPECT_EQ(d.Shown(0, 15, 7), QStringLiteral("20.8"));
    EXPECT_EQ(project.Panels.last(), QStringLiteral("Заполнение А; 1-й этаж; 1 кв ..."));
    EXPECT_EQ(project.Steps, 3);
}

TEST_F(ExplicationTest, EachChangeOfLetterClosesALetterGroup)
{
    // A letter group is a run of neighbouring rooms, not all the rooms of one letter. The order А,
    // А, Б, А therefore gives three subtotals, and "Итого по лит.А" appears twice.
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    project.AddRoom(1, Room("А", "1", "002", "Комната", "Жилая", "11"));
    project.AddRoom(1, Room("Б", "1", "003", "Комната", "Жилая", "12"));
    project.AddRoom(1, Room("А", "1", "004", "Комната", "Жилая", "13"));
    Fill();
    EXPECT_EQ(E(10), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(F(10), QStringLiteral("=SUM(F8:F9)"));
    EXPECT_EQ(Doc().Shown(0, 11, 1), QStringLiteral("Б"));
    EXPECT_EQ(E(12), QStringLiteral("Итого по лит.Б"));
    EXPECT_EQ(F(12), QStringLiteral("=SUM(F11:F11)"));
    EXPECT_EQ(E(14), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(F(14), QStringLiteral("=SUM(F13:F13)"));
    EXPECT_EQ(E(15), QStringLiteral("Итого по пом.1"));
    // The flat's tail subtracts the three letter subtotals and skips the room rows between them:
    // the range holds 2 * 46, and 21 + 12 + 13 = 46 comes off.
    EXPECT_EQ(F(15), QStringLiteral("=SUM(F8:F14)-F10-F12-F14"));
    EXPECT_EQ(Doc().Shown(0, 15, 6), QStringLiteral("46.0"));
}

TEST_F(ExplicationTest, UncountedRoomsAreLeftOutAndAnEmptyFlatAddsNothing)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    project.AddRoom(1, Room("А", "1", "002", "Тамбур", "-Не учитывается", "3"));
    // The flat's sole room is uncounted, so the flat gets no room row and no letter subtotal, just
    // its own subtotal on row 11.
    project.AddRoom(1, Room("А", "2", "003", "Тамбур", "-Не учитывается", "4"));
    Fill();
    ASSERT_TRUE(messages[2].isEmpty());
    // Flat 1: one room, its letter and flat subtotals.
    EXPECT_EQ(Doc().Shown(0, 8, 6), QStringLiteral("10.0"));
    EXPECT_EQ(E(9), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(E(10), QStringLiteral("Итого по пом.1"));
    // Flat 2 has no counted room: its subtotal holds zeros, not a sum over itself.
    EXPECT_EQ(E(11), QStringLiteral("Итого по пом.2"));
    EXPECT_TRUE(F(11).isEmpty());
    EXPECT_EQ(Doc().Value(0, 11, 6), 0.0);
    EXPECT_EQ(E(12), QStringLiteral("Итого по этажу 1"));
    // The zero subtotal of flat 2 is subtracted like the others, which changes nothing: 10 + 10 +
    // 10 + 0 - 10 - 10 - 0 = 10.
    EXPECT_EQ(F(12), QStringLiteral("=SUM(F8:F11)-F9-F10-F11"));
    // Err:522 is the spreadsheet's error for a circular reference, which a subtotal would show if
    // its range reached its own row.
    for (int row = 8; row <= 14; ++row)
        EXPECT_NE(Doc().Shown(0, row, 6), QStringLiteral("Err:522")) << row;
    EXPECT_EQ(Doc().Shown(0, 14, 6), QStringLiteral("10.0"));
}

TEST_F(ExplicationTest, AnAreaTypedWithADecimalCommaCountsAndOneThatIsNoNumberDoesNot)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    project.AddRoom(1, Room("А", "1", "002", "Комната", "Жилая", "12,5",
                            {{"height", "2,7"}, {"selfbuilding", "1,5"}}));
    project.AddRoom(1, Room("А", "1", "003", "Кухня", "Подсобная", "около 8"));
    project.AddRoom(1, Room("А", "1", "004", "Ниша", "Жилая", ",5", {{"height", "2,"}}));
    Fill();
    ExpectNoError();
    // "12,5" is a number in the cell, so the sums count it, and it has its areas by type.
    EXPECT_EQ(Doc().Value(0, 9, 6), 12.5);
    EXPECT_EQ(Doc().Value(0, 9, 7), 12.5);
    EXPECT_EQ(Doc().Value(0, 9, 8), 12.5);
    EXPECT_EQ(Doc().Value(0, 9, 11), 2.7);
    EXPECT_EQ(Doc().Value(0, 9, 12), 1.5);
    // A text that is no number stays text and counts nothing.
    EXPECT_EQ(Doc().Shown(0, 10, 6), QStringLiteral("около 8"));
    EXPECT_FALSE(Doc().Value(0, 10, 6));
    for (int col = 7; col <= 10; ++col)
        EXPECT_FALSE(Doc().Cell(0, 10, col)) << col;
    // A separator first or last is read as everywhere: the area and its living area agree.
    EXPECT_EQ(Doc().Value(0, 11, 6), 0.5);
    EXPECT_EQ(Doc().Value(0, 11, 8), 0.5);
    EXPECT_EQ(Doc().Shown(0, 11, 11), QStringLiteral("2.00"));
    EXPECT_EQ(E(12), QStringLiteral("Итого по лит.А"));
    // The text on row 10 adds nothing to the sum: 10 + 12.5 + 0.5 = 23.0. The living area below
    // reaches the same figure, because the text row has no cell there at all.
    EXPECT_EQ(Doc().Shown(0, 12, 6), QStringLiteral("23.0"));
    EXPECT_EQ(Doc().Shown(0, 12, 8), QStringLiteral("23.0"));
    EXPECT_EQ(Doc().Shown(0, 12, 12), QStringLiteral("1.5"));
}

TEST(ReportNumbers, ADecimalCommaReadsAsThePointAndASeparatorFirstOrLastIsStillANumber)
{
    // An empty optional stands for text that is no number. One separator is accepted, with digits
    // on at least one side of it; a second separator, a lone sign or a trailing unit makes the
    // whole text fail rather than yield its leading part.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5", 12.5}, {"12,5", 12.5}, {"-3,25", -3.25}, {"7", 7},      {",5", 0.5},   {"12,", 12},
        {".5", 0.5},    {"12.", 12},    {"-,5", -0.5},    {"1,2,3", {}}, {"1.2,3", {}}, {",", {}},
        {"", {}},       {"abc", {}},    {"12,5 м", {}},   {"-", {}}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ReadNumber(QString::fromUtf8(text)), value) << text;
        // NumberOrZero can't tell a real zero from unreadable text, so callers that must keep such
        // text apart need the optional from ReadNumber.
        EXPECT_DOUBLE_EQ(NumberOrZero(QString::fromUtf8(text)), value.value_or(0)) << text;
    }
}

TEST_F(ExplicationTest, OnlyTheFloorsOfTheLetterAndNotThePlansForSitesOrPrinting)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddFloor(2, QStringLiteral("Б"), QStringLiteral("1"));
    project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    project.AddFloor(98, QStringLiteral("А"), QStringLiteral("план для печати 1"));
    // Floor 97 has an ordinary floor word, unlike 98 and 99, and is still left out, so the word
    // alone doesn't decide which floors are listed.
    project.AddFloor(97, QStringLiteral("А"), QStringLiteral("цоколь"));
    // The current floor has the letter А, and floor 2 with the letter Б stays out of the report.
    project.SetCurrentFloor(1);
    project.AddRoom(1, Room("А", "1", "001", "Кухня", "Подсобная", "9"));
    project.AddRoom(2, Room("Б", "1", "001", "Баня", "Подсобная", "5"));
    // These rooms would each add 1 to the total, and the one on floor 2 would add 5, so the 9.0
    // checked below shows that none of them got in.
    for (int floor : {99, 98, 97})
        project.AddRoom(floor, Room("А", "1", "001", "Комната", "Жилая", "1"));
    Fill();
    ASSERT_TRUE(messages[2].isEmpty()) << messages[3].toStdString();
    // The print plans come first in the chooser and list nothing: floor 1 alone.
    EXPECT_EQ(Doc().Shown(0, 8, 5), QStringLiteral("Кухня"));
    EXPECT_EQ(E(11), QStringLiteral("Итого по этажу 1"));
    EXPECT_EQ(E(13), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(Doc().Shown(0, 13, 6), QStringLiteral("9.0"));
}

TEST_F(ExplicationTest, TheTableGrowsPast27AndFiveRowsStayAboveTheEnd)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    for (int i = 1; i <= 25; ++i)
        project.AddRoom(1, Room("А", "1", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                "Комната", "Жилая", "1"));
    Fill();
    ASSERT_TRUE(messages[2].isEmpty());
    const QStringList log = office.Log;
    // The first growth follows the advance to row 28: an empty row at 29.
    const int first = log.indexOf(QStringLiteral("0 insert rows 29..29"));
    ASSERT_GE(first, 0);
    // The entry just before the insertion is the last write of row 27, so a room's row is complete
    // before the sheet grows.
    EXPECT_EQ(log.mid(first - 1, 1).first().left(5), QStringLiteral("0!H27"));
    // Rooms in rows 8..32, letter 33, flat 34, floor 35, empty 36, total 37.
    EXPECT_EQ(E(37), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(Doc().Shown(0, 37, 6), QStringLiteral("25.0"));
    // One row is inserted at each advance past row 27. The advances to rows 28 through 37 make
    // ten.
    EXPECT_EQ(log.filter(QStringLiteral("insert rows")).size(), 37 - 27);
    // "_END_" went down with the growth, then the spare rows above it were removed.
    EXPECT_EQ(Doc().NameRow(QStringLiteral("_END_")), 37 + 1 + 5);
    // Spare rows are removed one at a time at the same position, since the rows below move up
    // after each removal. Here 45 - 38 - 5 = 2 removals are needed.
    EXPECT_EQ(log.filter(QStringLiteral("0 remove rows 38..38")).size(), (35 + 10) - 38 - 5);
}

TEST_F(ExplicationTest, SavedBesideTheOpenedProjectWhenTheUserAgrees)
{
    // A copy of a project: its .dat still names the original's folder, which exists.
    const QString original = project.Dir.filePath(QStringLiteral("original"));
    QDir().mkpath(original);
    // ProjectPath and ProjectFile name two different folders on purpose. Both exist, so the target
    // can tell which of them the filler follows.
    project.SetData(QStringLiteral("ProjectPath"), original);
    const QString projectDir = project.Dir.filePath(QStringLiteral("Проект №1"));
    QDir().mkpath(projectDir);
    project.ProjectFile = projectDir + QStringLiteral("/дом.sdb");
    project.Answer = common::mrYes;
    Fill();
    const QString target = projectDir + QStringLiteral("/ТД/7. Экспликация А.xls");
    EXPECT_EQ(Stored(), QStringList{target});
    ASSERT_EQ(project.Questions.size(), 1);
    // The question says where the file goes.
    EXPECT_EQ(project.Questions.first(), QStringLiteral("Сохранить файл в путь проекта?\r") + target);
    EXPECT_TRUE(QFileInfo(projectDir + QStringLiteral("/ТД")).isDir());
    // Not even an empty ТД may appear in the folder named by the project's data.
    EXPECT_FALSE(QFileInfo::exists(original + QStringLiteral("/ТД")));
}

TEST_F(ExplicationTest, SavedInTheWorkingFolderOtherwise)
{
    struct Case {
        const char* name;
        const char* projectFile; // under the test's folder; nullptr: never saved
        int answer;
        int questions;
    };
    QDir(project.Dir.path()).mkpath(QStringLiteral("p"));
    // The question is asked only if the project's file has a folder that still exists. In the
    // first two cases the answer is set to yes, so a question asked by mistake would also send the
    // file to the wrong place.
    const Case cases[] = {{"a project never saved", nullptr, common::mrYes, 0},
                          {"a project whose folder has gone", "gone/p.sdb", common::mrYes, 0},
                          {"the user says no", "p/p.sdb", common::mrNo, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document per case keeps Stored() down to the one file of that case.
        SetUp();
        project.Questions.clear();
        // The .dat's folder is not where reports go.
        project.SetData(QStringLiteral("ProjectPath"), project.Dir.filePath(QStringLiteral("p")));
        project.ProjectFile =
            c.projectFile ? project.Dir.filePath(QString::fromUtf8(c.projectFile)) : QString();
        project.Answer = c.answer;
        Fill();
        EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("7. Экспликация А.xls"))});
        EXPECT_EQ(project.Questions.size(), c.questions);
    }
    // Folder p exists and was offered in the last case, so this also shows that ТД isn't made
    // there before the user has agreed.
    EXPECT_FALSE(QFileInfo::exists(project.Dir.filePath(QStringLiteral("p/ТД"))));
}

TEST_F(ExplicationTest, AFileOfTheSameNameIsReplacedOnlyWhenTheUserAgrees)
{
    const QString projectDir = project.Dir.filePath(QStringLiteral("Проект"));
    QDir(projectDir).mkpath(QStringLiteral("ТД"));
    project.ProjectFile = projectDir + QStringLiteral("/дом.sdb");
    const QString target = projectDir + QStringLiteral("/ТД/7. Экспликация А.xls");
    // The refusal runs first, then the agreement, with the earlier file written anew for each.
    for (const int answer : {int(common::mrNo), int(common::mrYes)}) {
        SCOPED_TRACE(answer);
        SetUp();
        project.Questions.clear();
        // The refusal leaves its notice in messages[0]. Without this reset the second pass would
        // still find it where it expects an empty text.
        messages = {};
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the passport of yesterday");
        earlier.close();
        // The answers are taken in the order of the questions: first yes to saving in the
        // project's folder, then the answer about replacing the file there.
        project.Answers = {common::mrYes, answer};
        Fill();
        ExpectNoError();
        ASSERT_EQ(project.Questions.size(), 2);
        EXPECT_EQ(project.Questions[1], QStringLiteral("Файл уже существует:\r") + target +
                                            QStringLiteral("\rЗаменить?"));
        if (answer == common::mrYes) {
            EXPECT_EQ(Stored(), QStringList{target});
            EXPECT_TRUE(messages[0].isEmpty());
            continue;
        }
        // No: the earlier file stays, nothing is stored, and the user is told.
        EXPECT_TRUE(Stored().isEmpty());
        EXPECT_EQ(messages[0],
                  QStringLiteral("Новый документ не сохранен, прежний файл оставлен без "
                                 "изменений:\r") +
                      target);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("the passport of yesterday"));
        earlier.close();
    }
}

TEST_F(ExplicationTest, StopEndsTheFlatButTheFloorsSubtotalsAreWritten)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    for (const char* n : {"001", "002", "003"})
        project.AddRoom(1, Room("А", "1", n, "Комната", "Жилая", "10"));
    for (const char* n : {"004", "005"})
        project.AddRoom(1, Room("А", "2", n, "Комната", "Жилая", "20"));
    // The stop ends each flat after its first room, yet the run goes on to the next flat. Rows 8
    // to 10 belong to flat 1, 11 to 13 to flat 2, and the floor subtotal follows on 14.
    project.StopAtPass = 1;
    Fill();
    ExpectStoppedAndKept(QStringLiteral("7. Экспликация А (не завершен).xls"));
    EXPECT_TRUE(messages[2].isEmpty());
    EXPECT_EQ(Doc().Shown(0, 8, 4), QStringLiteral("1"));
    EXPECT_EQ(E(9), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(E(10), QStringLiteral("Итого по пом.1"));
    // The next flat still writes its first room.
    EXPECT_EQ(Doc().Shown(0, 11, 4), QStringLiteral("4"));
    EXPECT_EQ(E(12), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(E(13), QStringLiteral("Итого по пом.2"));
    EXPECT_EQ(E(14), QStringLiteral("Итого по этажу 1"));
    // No total, no trimming; the document as far as it went, named as unfinished and stored
    // without a question.
    EXPECT_TRUE(E(16).isEmpty());
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("7. Экспликация А (не завершен).xls"))});
    EXPECT_EQ(Doc().Stores.front().Filter, QStringLiteral("MS Excel 97"));
    EXPECT_TRUE(project.Questions.isEmpty());
    EXPECT_FALSE(project.GaugeShown);
}

TEST_F(ExplicationTest, AFailedQueryKeepsTheRowsWrittenBesideTheFinishedOnesAndReplacesNothing)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddFloor(2, QStringLiteral("А"), QStringLiteral("2"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    // The rooms of floor 2 can't be queried, so the error comes after floor 1 has been written in
    // full, with its subtotal on row 11.
    project.DropDataset(QStringLiteral("room_2"));
    // The project's folder already holds the finished explication and an unfinished one.
    const QString folder = project.Dir.filePath(QStringLiteral("Проект/ТД"));
    QDir().mkpath(folder);
    project.ProjectFile = project.Dir.filePath(QStringLiteral("Проект/дом.sdb"));
    // Opening for writing is enough to create the files, and each is closed when its QFile goes
    // out of scope. With both names taken, the filler has to find a third one.
    for (const char* name : {"7. Экспликация А.xls", "7. Экспликация А (не завершен).xls"}) {
        QFile file(folder + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Fill();
    EXPECT_EQ(messages[2], QStringLiteral("Ошибка запроса данных."));
    EXPECT_TRUE(messages[3].contains(QStringLiteral("room_2")));
    EXPECT_EQ(E(11), QStringLiteral("Итого по этажу 1"));
    EXPECT_TRUE(E(13).isEmpty());
    EXPECT_EQ(Stored(),
              QStringList{folder + QStringLiteral("/7. Экспликация А (не завершен) 2.xls")});
    // The project's folder exists, so a finished run would have asked about it. An unfinished
    // document goes there without a question, under a free name.
    EXPECT_TRUE(project.Questions.isEmpty());
}

TEST_F(ExplicationTest, AFailedWriteEndsTheRun)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    // The failure falls among the cells of the first room, so the row is left half written, and
    // the document is still stored as unfinished.
    office.FailAtWrite = 5;
    Fill();
    EXPECT_EQ(messages[2], QStringLiteral("Ошибка заполнения данных."));
    EXPECT_TRUE(messages[3].contains(QStringLiteral("write failed")));
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("7. Экспликация А (не завершен).xls"))});
}

TEST_F(ExplicationTest, WithoutItsSheetNothingIsWritten)
{
    // This replaces the document opened by SetUp with one that has no sheets. The room added below
    // makes sure that there would have been something to write.
    Open(kTemplate, office::FakeDocument::Spreadsheet(0));
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    Fill();
    EXPECT_EQ(messages[2], QStringLiteral("Ошибка поиска листа."));
    EXPECT_FALSE(messages[3].isEmpty());
    EXPECT_TRUE(office.Log.isEmpty());
}

TEST_F(ExplicationTest, StoredIndexesAndOldTypeNamesAreLookedUp)
{
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("подвал"));
    // Index 0 of the room names and of the room types; "Вспомогательная" is a cold room.
    project.AddRoom(1, Room("А", "1", "001", "0", "0", "10"));
    // The old type name sends the area to column 10, the cold one, and not to the auxiliary column
    // 9.
    project.AddRoom(1, Room("А", "1", "002", "Веранда", "Вспомогательная", "4"));
    Fill();
    EXPECT_EQ(Doc().Shown(0, 8, 5), QStringLiteral("Жилая комната"));
    EXPECT_EQ(Doc().Value(0, 8, 8), 10.0);
    EXPECT_EQ(Doc().Value(0, 9, 10), 4.0);
    EXPECT_EQ(Doc().Shown(0, 8, 2), QStringLiteral("Подвал"));
}

TEST(FloorTitle, KindWordsInTheirReportSpelling)
{
    // The match is exact. A capitalised word, a number or a word with a trailing space comes back
    // unchanged, so "подвал " keeps both its small letter and its space.
    const std::pair<const char*, const char*> cases[] = {
        {"подвал", "Подвал"},   {"полуподвал", "П/подвал"}, {"мансарда", "Мансарда"},
        {"мезонин", "Мезонин"}, {"цоколь", "Цок.этаж"},     {"технический", "Тех.этаж"},
        {"Подвал", "Подвал"},   {"3", "3"},                  {"подвал ", "подвал "}};
    for (const auto& [etazh, title] : cases)
        EXPECT_EQ(FloorTitle(QString::fromUtf8(etazh)), QString::fromUtf8(title)) << etazh;
}

TEST(SumFormula, EveryFOfTheTailTakesTheColumn)
{
    // The tail is written with F as its column letter, so one tail serves all the summed columns.
    // For column F itself the replacement changes nothing.
    EXPECT_EQ(SumFormula(QStringLiteral("F"), 8, 14, QStringLiteral("-F11-F12")),
              QStringLiteral("=SUM(F8:F14)-F11-F12"));
    // For another column the letter changes in the tail as well as in the range. A tail left at
    // F11 would take a full-area subtotal off a sum of column L.
    EXPECT_EQ(SumFormula(QStringLiteral("L"), 10, 12, QStringLiteral("-F11")),
              QStringLiteral("=SUM(L10:L12)-L11"));
}

} // namespace
} // namespace reports::test
