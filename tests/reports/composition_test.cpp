// The composition report on the recording office's text table.

#include "reports/composition_report.h"
#include "tests/reports/filler_test_support.h"
#include "tests/support/qt_printers.h"

namespace reports::test {
namespace {

// Fills the table from structures on floor 99 of a fake project and reads the result back from the
// recorded document. A test adds its objects first, then calls Fill, then looks at the cells, the
// row count, the stores and the message slots: 0 holds what the user is told, 2 and 3 the error.
// Structures start at row 4, one empty row follows the last of them, and the total comes under it.
// The template has 46 rows, so Rows() tells whether the table was trimmed, grown or left alone.
class CompositionTest : public FillerTest {
protected:
    void SetUp() override
    {
        Open(QStringLiteral("2. Состав объекта.fodt"), FakeCompositionTemplate());
        project.AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
    }
    void Fill() { FillCompositionReport(project, *doc, messages); }
    // Rows and columns count from 1, so with nine rows left the total is read from row 9. The
    // leading 0 picks the first table.
    QString T(int row, int col) { return Doc().TableText(0, row, col); }
    int Rows() { return static_cast<int>(Doc().Tables[0].Rows.size()); }
    // Extra fields go after the five basic ones, so a test can add sizes or a noreport mark. The
    // object lands on floor 99, which SetUp has to make first.
    void Structure(const char* id, const char* letter, const char* name, const char* builtUp,
                   const Fields& more = {})
    {
        Fields f = {{"id_", id},         {"level_", "house"},        {"letter", letter},
                    {"obj_name", name}, {"area_calc2", builtUp}};
        f.insert(f.end(), more.begin(), more.end());
        project.AddObject(99, f);
    }
};

TEST_F(CompositionTest, ThreeStructuresTheTotalAndNoSpareRows)
{
    Structure("1000001", "А", "Жилой дом", "12.34",
              {{"field1", "1970"}, {"area_user", "56.1"}, {"height", "3"}, {"volume", "150"}});
    Structure("1000002", "Б", "Забор", "5");
    Structure("1000003", "В", "Сарай", "x+1");
    // A noreport of "Нет" drops the bath from the table, while the garage's empty noreport below
    // keeps it listed.
    Structure("1000004", "Г1", "Баня", "7", {{"noreport", "Нет"}});
    // The id with a quote stays a value of the filter, not a part of it.
    Structure("10'0 or 1=1", "Г2", "Гараж", "", {{"noreport", ""}});
    // An amenity finds its structure through objid, and its steny text goes to column 4. The fence
    // has no amenity, so that cell of its row stays empty.
    project.AddAmenity({{"objid", "1000001"}, {"steny", "бревенчатые"}});
    project.AddAmenity({{"objid", "1000003"}, {"steny", "дощатые"}});
    Fill();
    ASSERT_TRUE(messages[2].isEmpty()) << messages[3].toStdString();
    // The sizes in their columns' formats, as the spreadsheets print them.
    const QStringList house = {"А",     "Жилой дом", "1970", "бревенчатые", "Общая площадь",
                               "кв.м.", "56.1",      "12.3", "3.00",        "150"};
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(T(4, c), house[c - 1]) << c;
    EXPECT_EQ(T(5, 5), QStringLiteral("Протяженность"));
    EXPECT_EQ(T(5, 6), QStringLiteral("м"));
    EXPECT_TRUE(T(5, 4).isEmpty());
    EXPECT_EQ(T(6, 2), QStringLiteral("Сарай"));
    EXPECT_EQ(T(6, 4), QStringLiteral("дощатые"));
    EXPECT_EQ(T(6, 5), QStringLiteral("Площадь"));
    EXPECT_EQ(T(6, 8), QStringLiteral("x+1"));
    EXPECT_EQ(T(7, 2), QStringLiteral("Гараж"));
    EXPECT_TRUE(T(7, 4).isEmpty());
    EXPECT_TRUE(T(8, 2).isEmpty());
    EXPECT_EQ(T(9, 2), QStringLiteral("ИТОГО:"));
    // 12.34 + 5, the non-numbers and the unlisted bath counting nothing.
    EXPECT_EQ(T(9, 8), QStringLiteral("17.3"));
    // Four listed structures take rows 4 to 7, row 8 stays empty and the total is on 9, so 37 of
    // the template's 46 rows are gone.
    EXPECT_EQ(Rows(), 9);
    EXPECT_EQ(Stored(), QStringList{SessionFile(QStringLiteral("2. Состав объекта.doc"))});
    EXPECT_EQ(Doc().Stores.front().Filter, QStringLiteral("MS Word 97"));
}

TEST_F(CompositionTest, TheTableGrowsPastRow45)
{
    // The temporary byte array lives until the end of the whole statement, so the pointer from
    // constData() stays valid during the call.
    for (int i = 0; i < 44; ++i)
        Structure(QByteArray::number(2000000 + i).constData(), "Г", "Сарай", "1");
    Fill();
    ASSERT_TRUE(messages[2].isEmpty()) << messages[3].toStdString();
    // Structures on rows 4..47, the empty row 48 and the total on 49.
    EXPECT_EQ(T(47, 2), QStringLiteral("Сарай"));
    EXPECT_EQ(T(49, 2), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(T(49, 8), QStringLiteral("44.0"));
    // The template's rows have indexes 0 to 45, so index 46 puts the first new row at the end.
    // Three more rows than the template's 46 give the 49 checked below.
    EXPECT_EQ(office.Log.filter(QStringLiteral("table 0 insert")).first(),
              QStringLiteral("table 0 insert 46 1"));
    EXPECT_EQ(Rows(), 49);
}

TEST_F(CompositionTest, WithoutStructuresTheTemplateStaysUnsavedAndTheUserIsTold)
{
    Fill();
    EXPECT_TRUE(messages[2].isEmpty());
    EXPECT_EQ(messages[0], QStringLiteral("На текущем этаже нет объектов для состава объекта."));
    // Open clears the log after loading, so an empty log means that the filler itself made no
    // recorded change.
    EXPECT_TRUE(office.Log.isEmpty());
    EXPECT_TRUE(Doc().Stores.empty());
    EXPECT_EQ(Rows(), 46);
}

TEST_F(CompositionTest, WithoutATableNothingHappens)
{
    office::FakeDocument empty;
    empty.Kind = QStringLiteral("writer");
    Open(QStringLiteral("2. Состав объекта.fodt"), empty);
    Structure("1000001", "А", "Жилой дом", "1");
    Fill();
    EXPECT_EQ(messages[2], QStringLiteral("Ошибка заполнения данных."));
    EXPECT_TRUE(Doc().Stores.empty());
}

TEST_F(CompositionTest, StopKeepsTheTotalAndTheRowsAndStoresTheDocumentAsUnfinished)
{
    Structure("1000001", "А", "Жилой дом", "1");
    Structure("1000002", "Б", "Жилой дом", "2");
    // The stop takes effect after the first structure: row 4 is filled, row 5 serves as the empty
    // row and the total lands on row 6. Trimming is skipped, so the 46 rows remain.
    project.StopAtPass = 1;
    Fill();
    // The warning says where what was filled went.
    EXPECT_EQ(messages[0], QStringLiteral("Прервано пользователем.\rЗаполненная часть сохранена "
                                          "в документе\r«2. Состав объекта (не завершен).doc»\rв "
                                          "папке ") +
                               project.Session + QStringLiteral("/ТД"));
    EXPECT_EQ(T(4, 1), QStringLiteral("А"));
    EXPECT_TRUE(T(5, 1).isEmpty());
    EXPECT_EQ(T(6, 2), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(Rows(), 46);
    EXPECT_EQ(Stored(),
              QStringList{SessionFile(QStringLiteral("2. Состав объекта (не завершен).doc"))});
    EXPECT_EQ(Doc().Stores.front().Filter, QStringLiteral("MS Word 97"));
}

} // namespace
} // namespace reports::test
