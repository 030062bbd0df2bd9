// The reports end to end on the real headless LibreOffice: the command in the report menu, the
// wait window, a copy of the template of resources/Templ opened in the private office, the
// filler, the stored file; the file is then read back in the same office. One office serves
// the whole program.

#include "reports/reports.h"
#include "tests/reports/filler_test_support.h"
#include "tests/reports/reports_editor.h"
#include "tests/support/project_files_on_disk.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"
#include "tests/support/url_stand_in.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "common/shell_routines.h"
#include "common/start_window.h"
#include "engine/layout_control.h"
#include "office/open_office.h"
#include "office/uno_office.h"
#include "output/print_preview.h"
#include "project/action_names.h"
#include "project/form_action_names.h"
#include "tests/common/scoped_env.h"
#include "tests/output/print_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace project::action_names;

namespace reports::test {
namespace {

// Owns the one office process object that the tests of the program share. SetUp creates it with a
// profile folder of its own, so a developer's LibreOffice profile is not involved; the fixtures
// start it.
class OfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        profiles_ = std::make_unique<QTemporaryDir>();
        office::UnoOfficeOptions options;
        options.ProfileRoot = profiles_->path();
        office_ = std::make_unique<office::UnoOffice>(options);
    }
    void TearDown() override
    {
        // The office goes first, because its profile lies in the folder that the next line
        // removes.
        office_.reset();
        profiles_.reset();
    }
    // Valid between SetUp and TearDown of the environment; outside that span the pointer is empty
    // and must not be dereferenced.
    static office::UnoOffice& Office() { return *office_; }

private:
    // Static so that fixtures can reach the office without holding the environment object, which
    // belongs to GoogleTest.
    static inline std::unique_ptr<office::UnoOffice> office_;
    std::unique_ptr<QTemporaryDir> profiles_;
};

// The registration has to happen before the tests run, so it sits in the initializer of a
// constant. GoogleTest takes ownership of the environment, hence the bare new without a delete.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment); // NOLINT

// Runs a report command against the shared office and gathers what a user would see: message boxes
// in boxes, finished files in shown. A test fills the project, refills the chooser, executes the
// action and reads the stored file back.
class ReportsOfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asked for before every test. If the office cannot start, GoogleTest skips the test body
        // but still calls TearDown, which copes with a SetUp that stopped here.
        ASSERT_TRUE(Office().Start()) << Office().LastConnectError().toStdString();
        common::GlobalVar().Settings.TemplatesDir =
            QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/Templ"));
        // Without a project file the reports are stored under the session folder, so the results
        // vanish together with the project's temporary folder.
        common::GlobalVar().Settings.SessionDir = project().Session;
        // Replaces the real message boxes, which would block a run without a user. The text is
        // kept for the test, and an unexpected question gets the answer No.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            boxes << r.text;
            return answers.isEmpty() ? int(common::mrNo) : answers.takeFirst();
        });
        reports = std::make_unique<Reports>(editor, &Office());
        reports->CreateActions();
        reports->InstallServices();
        // Takes the place of showing the finished file to the user; the path lands in shown, where
        // the tests pick it up.
        reports->Launcher().ShowResult = [this](const QString& file) { shown << file; };
        // These values come back on the title pages and signature lines. The date, for instance,
        // is expected there as "«05» марта 2010 г.".
        project().SetData(QStringLiteral("DateInv"), QStringLiteral("05.03.2010"));
        project().SetData(QStringLiteral("Gorod"), QStringLiteral("г. Тверь"));
        project().SetData(QStringLiteral("Ulica"), QStringLiteral("Лесная"));
        project().SetData(QStringLiteral("Dom"), QStringLiteral("7"));
        project().SetData(QStringLiteral("Oblast"), QStringLiteral("Тверская область"));
        project().SetData(QStringLiteral("InvNo"), QStringLiteral("28:401:002:000123450"));
        project().SetData(QStringLiteral("ProektOrgan"),
                          QStringLiteral("ГУП «Тверское областное БТИ»"));
        project().SetData(QStringLiteral("Rukovoditel"), QStringLiteral("Петров П.П."));
        project().SetData(QStringLiteral("Podgotovil"), QStringLiteral("Сидорова А.А."));
        project().SetData(QStringLiteral("Proveril"), QStringLiteral("Кузнецов В.В."));
    }
    void TearDown() override
    {
        // The interceptor captured this fixture, and GoogleTest builds a new fixture for the next
        // test, so it must not outlive this one.
        common::SetMessageInterceptor(nullptr);
        // The settings are global to the program; a folder left here would leak into the next
        // test.
        common::GlobalVar().Settings.TemplatesDir.clear();
        common::GlobalVar().Settings.SessionDir.clear();
    }
    static office::UnoOffice& Office() { return OfficeEnvironment::Office(); }
    ReportProject& project() { return editor.project; }

    // A dwelling with nine rooms on three floors and three structures on the site plan. The areas
    // add up to 51.0 on floor 1 without the veranda, 7.6 for the veranda, 16.2 in the attic and
    // 8.8 in the basement, 83.6 together. Living rooms make 18.4 + 12.1 + 16.2 = 46.7. Several
    // tests check these sums, so a changed area must be carried through to them.
    void House()
    {
        project().AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        project().AddFloor(2, QStringLiteral("А"), QStringLiteral("мансарда"));
        project().AddFloor(3, QStringLiteral("А"), QStringLiteral("подвал"));
        // Added last yet listed first in the chooser. It has to precede the AddObject and
        // AddAmenity calls below, which write to its datasets.
        project().AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project().SetCurrentFloor(1);
        const char* names[] = {"Комната", "Комната", "Кухня", "Санузел", "Коридор", "Кладовая"};
        const char* types[] = {"Жилая", "Жилая", "Подсобная", "Подсобная", "Подсобная",
                               "Подсобная"};
        const char* areas[] = {"18.4", "12.1", "9.35", "3.2", "6.05", "1.9"};
        for (int i = 0; i < 6; ++i)
            project().AddRoom(1, Room("А", "1", QStringLiteral("%1").arg(i + 1, 3, 10, QChar('0')),
                                      names[i], types[i], areas[i],
                                      {{"height", "2.6"}, {"area_calc", "4.1*4.49"}}));
        // The lower-case letter marks an annex of А, and the room is of the cold kind, so it
        // counts in the total of 83.6 but not in the living area.
        project().AddRoom(1, Room("а", "1", "007", "Веранда", "Холодная", "7.6"));
        project().AddRoom(2, Room("А", "1", "008", "Комната", "Жилая", "16.2"));
        project().AddRoom(3, Room("А", "1", "009", "Котельная", "Подсобная", "8.8"));
        project().AddObject(99, {{"id_", "1000001"}, {"level_", "house"}, {"letter", "А"},
                                 {"obj_name", "Жилой дом"}, {"field1", "1978"},
                                 {"area_user", "75.6"}, {"area_calc2", "64.3"}, {"height", "5.8"},
                                 {"volume", "373"}});
        project().AddObject(99, {{"id_", "1000002"}, {"level_", "house"}, {"letter", "Г"},
                                 {"obj_name", "Сарай"}, {"area_calc2", "12.5"}, {"height", "2.4"},
                                 {"volume", "30"}});
        project().AddObject(99, {{"id_", "1000003"}, {"level_", "house"}, {"letter", "Д"},
                                 {"obj_name", "Забор"}, {"area_calc2", "46"}});
        // The objid values tie the amenities to the first two structures; the fence has no amenity
        // row, which the reports must accept.
        project().AddAmenity({{"objid", "1000001"}, {"steny", "бревенчатые"}, {"vodopr", "75.6"},
                              {"kanal2", "75.6"}, {"otopl3", "75.6"}, {"elektr", "75.6"}});
        project().AddAmenity({{"objid", "1000002"}, {"steny", "дощатые"}, {"elektr", "12.5"}});
        editor.FillChooser();
    }

    // The stored report, opened in the office for reading.
    std::unique_ptr<office::TOOCalc> ReadBack(const QString& file)
    {
        // The caller closes the document itself with CloseDocument once it has read the cells.
        auto calc = std::make_unique<office::TOOCalc>(Office());
        calc->Connect(true);
        calc->Open(file);
        return calc;
    }

    // Declared above reports, which is built from it, so that the reports are destroyed while the
    // editor still exists.
    ReportsEditor editor;
    std::unique_ptr<Reports> reports;
    QStringList boxes;
    // The answers to the boxes in turn; "No" once they are used up.
    QList<int> answers;
    QStringList shown;
};

// Twenty-four equal rooms are more than the blank form has room for, which forces the table to
// grow and push its footer down.
TEST_F(ReportsOfficeTest, TheExplicationGrowsAndKeepsItsFooter)
{
    project().AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    // The letter changes at room 21 and the flat at room 13, so flat 2 holds rooms of both
    // letters: eight of А (13 to 20) and four of Б (21 to 24).
    for (int i = 1; i <= 24; ++i)
        project().AddRoom(1, Room(i <= 20 ? "А" : "Б", i <= 12 ? "1" : "2",
                                  QStringLiteral("%1").arg(i, 3, 10, QChar('0')), "Комната",
                                  "Жилая", "10.5"));
    editor.FillChooser();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_POETAZH));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), project().Session + QStringLiteral("/ТД/7. Экспликация А.xls"));

    auto calc = ReadBack(shown.first());
    office::TOOCalcSheet& s = calc->Sheets().GetByIndex(0);
    // Flat 1: rooms 8..19, letter 20, flat 21; flat 2: rooms of А 22..29, letter 30, rooms of
    // Б 31..34, letter 35, flat 36; floor 37; empty 38; total 39.
    EXPECT_EQ(s.Cells(20, 5).GetString(), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(s.Cells(36, 5).GetString(), QStringLiteral("Итого по пом.2"));
    // The range of flat 2 also contains its two letter subtotals, which are taken out again. In
    // numbers: 84 + 84 + 42 + 42 = 252, less 84 and 42, leaves 126, the area of its twelve rooms.
    EXPECT_EQ(s.Cells(36, 6).GetFormula(), QStringLiteral("=SUM(F22:F35)-F30-F35"));
    EXPECT_EQ(s.Cells(37, 5).GetString(), QStringLiteral("Итого по этажу 1"));
    EXPECT_EQ(s.Cells(39, 5).GetString(), QStringLiteral("ИТОГО:"));
    // 24 rooms of 10.5 make 252.0. The next check expects the same sum in the living column, as
    // every room here is "Жилая".
    EXPECT_EQ(s.Cells(39, 6).GetString(), QStringLiteral("252.0"));
    EXPECT_EQ(s.Cells(39, 8).GetString(), QStringLiteral("252.0"));
    // The floor explication shows a zero sum (no cold rooms) as a number.
    EXPECT_EQ(s.Cells(39, 10).GetString(), QStringLiteral("0.0"));
    // Reads the number behind the text, so an area written as a string would not pass.
    EXPECT_EQ(s.Cells(8, 6).GetValue(), 10.5);
    // The rows the table grew into, and the footer right under the total with "_END_" five
    // rows below it.
    EXPECT_EQ(s.CellByName(QStringLiteral("_END_")).GetRangeAddress().StartRow + 1, 39 + 6);
    EXPECT_EQ(s.Cells(39 + 2, 2).GetString(), QStringLiteral("Экспликацию составил"));
    EXPECT_EQ(s.Cells(39 + 4, 2).GetString(), QStringLiteral("Проверил"));
    // The office is shared with the following tests, so a document left open would stay open for
    // them too.
    calc->CloseDocument();
}

// Follows the data of House() through the sheets of the passport, then turns the stored file into
// a PDF and, where pdftoppm exists, into pictures.
TEST_F(ReportsOfficeTest, TheHousePassportAndItsPicture)
{
    House();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    // Just the end of the path is compared, as the session folder in front of it is a temporary
    // one.
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("/ТД/Техпаспорт (инд.жил.дом) А.xls")));

    auto calc = ReadBack(shown.first());
    office::TOOCalcSheets& sheets = calc->Sheets();
    ASSERT_EQ(sheets.Count(), 9);
    office::TOOCalcSheet& title = sheets.GetByIndex(0);
    EXPECT_EQ(title.CellByName(QStringLiteral("СОСТАВЛЕН")).GetString(),
              QStringLiteral("Паспорт составлен по состоянию на «05» марта 2010 г."));
    EXPECT_EQ(title.CellByName(QStringLiteral("ИНВ_НОМЕР")).GetString(),
              QStringLiteral("28:401:002:000123450"));
    EXPECT_EQ(title.CellByName(QStringLiteral("УЛИЦА")).GetString(), QStringLiteral("Лесная"));
    office::TOOCalcSheet& summary = sheets.GetByIndex(1);
    // The year comes from field1 of the dwelling. The two areas below are the sums of House():
    // 83.6 over the nine rooms and 46.7 over the three living rooms.
    EXPECT_EQ(summary.Cells(18, 10).GetString(), QStringLiteral("1978"));
    EXPECT_EQ(summary.Cells(19, 10).GetString(), QStringLiteral("83.6"));
    EXPECT_EQ(summary.Cells(20, 10).GetString(), QStringLiteral("46.7"));
    EXPECT_EQ(summary.Cells(21, 10).GetString(), QStringLiteral("2"));
    EXPECT_EQ(summary.Cells(22, 10).GetString(), QStringLiteral("1"));
    office::TOOCalcSheet& composition = sheets.GetByIndex(2);
    EXPECT_EQ(composition.Cells(10, 3).GetString(), QStringLiteral("Жилой дом"));
    EXPECT_EQ(composition.Cells(10, 16).GetString(), QStringLiteral("бревенчатые"));
    EXPECT_EQ(composition.Cells(14, 3).GetString(), QStringLiteral("ИТОГО:"));
    // The three structures fill rows 10 to 12, row 13 stays empty and row 14 adds their
    // area_calc2: 64.3 + 12.5 + 46 = 122.8.
    EXPECT_EQ(composition.Cells(14, 30).GetString(), QStringLiteral("122.8"));
    office::TOOCalcSheet& improvements = sheets.GetByIndex(6);
    EXPECT_EQ(improvements.Cells(6, 7).GetString(), QStringLiteral("75.6"));
    // The second structure has electricity alone, so its 12.5 is looked for in the column of that
    // amenity.
    EXPECT_EQ(improvements.Cells(7, 12).GetString(), QStringLiteral("12.5"));
    office::TOOCalcSheet& explication = sheets.GetByIndex(8);
    EXPECT_EQ(explication.CellByName(QStringLiteral("ПОДГОТОВИЛ2")).GetString(),
              QStringLiteral("Сидорова А.А."));
    EXPECT_EQ(sheets.GetByIndex(4).CellByName(QStringLiteral("АДРЕС1")).GetString(),
              QStringLiteral("Адрес объекта: Тверская область, г. Тверь, ул. Лесная, Д.7"));

    // The passport as a user would print it, kept for a person to look at.
    const QString pdf = calc->ExportPDF(kvz::test::outputPath(QStringLiteral("house_passport.pdf")));
    // The PDF is complete on disk by now, so the document can go before the pictures are made.
    calc->CloseDocument();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    // A PDF file starts with these four bytes; an empty or failed export would be noticed here.
    EXPECT_EQ(pdfFile.read(4), QByteArray("%PDF"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The cell checks above have already run at this point, so a machine without the tool loses
    // nothing but the pictures.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed; the PDF stays without pictures";
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
                            kvz::test::outputPath(QStringLiteral("house_passport"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    // pdftoppm pads the page number to the width of the last one, so the first page is "-1" in a
    // short document and "-01" from ten pages on.
    EXPECT_TRUE(QFileInfo::exists(kvz::test::outputPath(QStringLiteral("house_passport-1.png"))) ||
                QFileInfo::exists(kvz::test::outputPath(QStringLiteral("house_passport-01.png"))));
}

// The same house seen as one flat: its nine rooms carry flat number 1, so the total equals that of
// the house passport.
TEST_F(ReportsOfficeTest, TheFlatPassport)
{
    House();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS2));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    auto calc = ReadBack(shown.first());
    office::TOOCalcSheets& sheets = calc->Sheets();
    EXPECT_EQ(sheets.GetByIndex(0).CellByName(QStringLiteral("ОБЪЕКТ")).GetString(),
              QStringLiteral("квартира № 1"));
    office::TOOCalcSheet& explication = sheets.GetByIndex(4);
    EXPECT_EQ(explication.Cells(10, 2).GetString(), QStringLiteral("1"));
    // The value in column 2 stands on the first row of its group and is left blank on the row
    // below rather than repeated.
    EXPECT_TRUE(explication.Cells(11, 2).GetString().isEmpty());
    EXPECT_EQ(explication.Cells(20, 5).GetString(), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(explication.Cells(20, 6).GetString(), QStringLiteral("83.6"));
    EXPECT_EQ(sheets.GetByIndex(1).Cells(17, 14).GetString(), QStringLiteral("Подвал"));
    calc->CloseDocument();
}

// The report that goes through the Writer side of the office: a text document with one table
// instead of sheets.
TEST_F(ReportsOfficeTest, TheCompositionAsAWordDocument)
{
    House();
    // House() leaves floor 1 current, while the structures of this report belong to the site plan.
    project().SetCurrentFloor(99);
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_SOSTAV));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("/ТД/2. Состав объекта.doc")));
    office::TOOWriter writer(Office());
    writer.Connect(true);
    writer.Open(shown.first());
    office::TOOTable& table = writer.Tables().GetByIndex(0);
    // Three header rows, three structures, the empty row and the total.
    EXPECT_EQ(table.Rows().Count(), 8);
    // Rows and columns of the table count from 1, so the three header rows put the first structure
    // in row 4 and the total in row 8.
    EXPECT_EQ(table.Cells(4, 2).GetString(), QStringLiteral("Жилой дом"));
    EXPECT_EQ(table.Cells(4, 5).GetString(), QStringLiteral("Общая площадь"));
    // The fence is measured by its length, unlike the dwelling two rows above, which is described
    // by an area.
    EXPECT_EQ(table.Cells(6, 5).GetString(), QStringLiteral("Протяженность"));
    EXPECT_EQ(table.Cells(8, 2).GetString(), QStringLiteral("ИТОГО:"));
    // The same 122.8 as in the house passport, since both add up area_calc2 of the three
    // structures.
    EXPECT_EQ(table.Cells(8, 8).GetString(), QStringLiteral("122.8"));
    writer.CloseDocument();
}

// Puts a file of garbage in place of the flat passport's template and expects one message, no
// result and no output folder.
TEST_F(ReportsOfficeTest, ADamagedTemplateOpensButIsNotFilled)
{
    QTemporaryDir templates;
    // The name must be exactly the one the flat passport asks for; otherwise the test would
    // exercise a missing template instead of a damaged one.
    QFile bad(templates.filePath(QStringLiteral("Техпаспорт (кв).fods")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    for (int i = 0; i < 400; ++i)
        bad.write("\x01\xfe damaged \x7f\x00", 14);
    // Closing flushes the bytes to disk before the office is given the file.
    bad.close();
    // Overrides the folder chosen in SetUp, so the command finds the damaged file and no other
    // template.
    common::GlobalVar().Settings.TemplatesDir = templates.path();
    House();
    // The action still counts as executed: a report that cannot be made is announced in a box, not
    // through the return value.
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS2));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral(
        "Файл имеет неправильный формат или не существует. Возможно не хватает прав на папке "
        "программы.")));
    EXPECT_TRUE(shown.isEmpty());
    // The report stopped before anything was stored, so not even the folder for the documents was
    // created.
    EXPECT_FALSE(QFileInfo::exists(project().Session + QStringLiteral("/ТД")));
}

// Copies plain files and leaves subfolders out. QFile::copy refuses to overwrite, so the target
// must not hold these names yet. A failed ASSERT returns from this helper, not from the test that
// called it.
void CopyFolderFiles(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString& name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

// The templates the print module lists, in order.
QStringList ListedTemplates(const output::TFormPrintPreview& preview)
{
    QStringList names;
    for (int i = 0; i < preview.ListBoxTempl()->count(); ++i)
        names << preview.ListBoxTempl()->item(i)->text();
    return names;
}

// The program's read-only files as they ship: the templates of the reports and of the print
// module and the manual, in the installed share folder (the program folder is not there at
// all, so nobody may write it), there with the user's own copy of the templates, or beside a
// program folder that may be written. The reports fill a copy of the template found, the print
// module lists the templates found and makes, saves, archives and deletes them in the writable
// copy, which the next start lists; the shipped files stay as they were.
TEST_F(ReportsOfficeTest, TheProgramsTemplatesAndManualAreFoundWhereverTheyShip)
{
    // The three cases differ in where the shipped files lie and in whether a user's copy exists;
    // the paths and expectations below are derived from these two flags.
    const struct {
        const char* name;
        bool beside;   // shipped beside the program, else in the share folder
        bool userCopy; // the user already has a copy of the templates
    } layouts[] = {
        {"installed", false, false},
        {"installed, with the user's copy", false, true},
        {"beside a writable program folder", true, false},
    };
    const QString resources =
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/Templ"));
    const QString title = QStringLiteral("ЭКСПЛИКАЦИЯ К ПОЭТАЖНОМУ ПЛАНУ");
    const QString ownTitle = title + QStringLiteral(" (своя)");
    const QString manualName = QStringLiteral("quonkvzru, руководство.pdf");
    // InitGlobalVar is called repeatedly below and refills the global settings, so the state left
    // by SetUp is kept here.
    const common::TSettings saved = common::GlobalVar().Settings;
    // A destructor does the restoring because a failed ASSERT leaves the test early and would skip
    // a plain assignment at the end.
    struct Restore {
        const common::TSettings& settings;
        ~Restore() { common::GlobalVar().Settings = settings; }
    } restore{saved};
    project().AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project().AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10.5"));
    editor.FillChooser();

    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each layout gets a folder of its own, so templates made, archived or deleted in one case
        // cannot show up in the next.
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("prefix/bin"));
        // Beside the program the templates and the manual lie in the program folder. In the other
        // two cases that folder is not created at all, and the files lie under share.
        const QString shippedRoot =
            layout.beside ? program : root.filePath(QStringLiteral("prefix/share/quonkvzru"));
        const QString shipped = shippedRoot + QStringLiteral("/Templ");
        const QString user = root.filePath(QStringLiteral("config/quonkvzru/Templ"));
        CopyFolderFiles(resources, shipped);
        // A stub is enough, because the test checks which path is opened and not what the manual
        // says.
        kvz::test::WriteBytes(QDir(shippedRoot).filePath(manualName), "%PDF-1.4\n");
        QStringList listed = {QStringLiteral("План этажа А4 альбомный.lyt"),
                              QStringLiteral("План этажа А4.lyt"),
                              QStringLiteral("Поэтажный план А4.lyt")};
        if (layout.userCopy) {
            // The user's copy is made recognisable in two ways: an additional layout named
            // "Свой.lyt" and a changed heading in the explication template. Both tell later which
            // folder was read.
            CopyFolderFiles(resources, user);
            QFile::copy(QDir(resources).filePath(QStringLiteral("План этажа А4.lyt")),
                        QDir(user).filePath(QStringLiteral("Свой.lyt")));
            listed << QStringLiteral("Свой.lyt");
            const QString explication = QDir(user).filePath(QStringLiteral("7. Экспликация.fods"));
            QFile f(explication);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The template is flat XML text, so the heading can be replaced in its UTF-8 bytes.
            const QByteArray own = f.readAll().replace(title.toUtf8(), ownTitle.toUtf8());
            f.close();
            kvz::test::WriteBytes(explication, own);
        }
        // A snapshot taken before the program touches anything; at the end of the loop it shows
        // whether the shipped files changed.
        const auto shippedBefore = kvz::test::FilesUnder(shipped);
        // Both variables have to be set before start() is called, as the program and settings
        // folders are worked out from them there.
        const kvz::test::ScopedEnv programEnv("QUONKVZRU_PROGRAM_DIR", program.toUtf8());
        const kvz::test::ScopedEnv config("XDG_CONFIG_HOME",
                                          root.filePath(QStringLiteral("config")).toUtf8());
        const QString session = root.filePath(QStringLiteral("session"));
        // Repeats what a program start does to the global settings. The session folder is set
        // afterwards so that the reports of this layout stay inside its own root.
        const auto start = [&] {
            common::InitGlobalVar();
            common::GlobalVar().Settings.SessionDir = session;
        };
        start();
        // What is read, what the changes go to (also what "Открыть папку с шаблонами" opens).
        const QString read = layout.userCopy ? user : shipped;
        // Traced through the cases: installed reads the share folder and changes the user's copy,
        // installed with a copy reads and changes that copy, and beside the program both are the
        // shipped folder.
        const QString changed = layout.beside ? shipped : user;
        EXPECT_EQ(common::GlobalVar().Settings.TemplatesDir, read);

        // A report in the office, from the template found.
        shown.clear();
        // Boxes and results of the previous layout would otherwise count towards this one.
        boxes.clear();
        ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_POETAZH));
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        ASSERT_EQ(shown.size(), 1);
        {
            auto calc = ReadBack(shown.first());
            office::TOOCalcSheet& sheet = calc->Sheets().GetByIndex(0);
            QString heading;
            // The position of the heading is not fixed here, so the top left corner is searched.
            // The user's heading starts with the shipped one, so the search finds either, and the
            // comparison after it tells them apart.
            for (int r = 1; r <= 6 && heading.isEmpty(); ++r)
                for (int c = 1; c <= 12 && heading.isEmpty(); ++c)
                    if (sheet.Cells(r, c).GetString().startsWith(title))
                        heading = sheet.Cells(r, c).GetString();
            EXPECT_EQ(heading, layout.userCopy ? ownTitle : title);
            calc->CloseDocument();
        }

        // The manual of the start window.
        {
            // Catches file addresses that would go to the desktop, so that no viewer is launched
            // and the address can be compared.
            const kvz::test::UrlStandIn desktop({QStringLiteral("file")});
            QStringList failures;
            // The reporter refers to a local list, so it is removed below before that list goes
            // out of scope.
            common::SetShellErrorReporter(
                [&failures](QWidget*, const QString&, const QString& text) { failures << text; });
            common::TFormProposeOpen startWindow(common::GlobalVar().Settings.SettingsFile);
            startWindow.BManualClick();
            common::SetShellErrorReporter(nullptr);
            EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
            ASSERT_EQ(desktop.opened.size(), 1);
            // The manual is taken from the shipped place even when the user has a copy of the
            // templates, because that copy holds no manual.
            EXPECT_EQ(QUrl(desktop.opened.first()).toLocalFile(),
                      QDir(shippedRoot).filePath(manualName));
        }

        // The print module: its list, then a template of each command.
        {
            // The window lives in its own block, so it is gone before the next start is simulated.
            output::TFormPrintPreview preview(&editor.window);
            QListWidget* list = preview.ListBoxTempl();
            // Selecting the row is what the commands below act on. A name not in the list yields a
            // null item instead of an access past the end.
            const auto click = [list](const char* name) {
                list->setCurrentItem(
                    list->findItems(QString::fromUtf8(name), Qt::MatchExactly).value(0));
            };
            EXPECT_EQ(ListedTemplates(preview), listed);
            // A shipped template edited with its parameters and saved, the first change; the edit
            // can still be undone.
            click("План этажа А4.lyt");
            ASSERT_TRUE(preview.Actions().Execute(ACT_TEMPL_PARAMS));
            engine::LayoutControl& page = *preview.QuonLayout1();
            const int elements = page.Elements().Count();
            // The test deletes an element next, so an empty layout would make the later undo check
            // meaningless.
            ASSERT_GT(elements, 0);
            page.Selection().Add(page.Elements().Item(1));
            ASSERT_TRUE(preview.Actions().Execute(ACT_DELETE));
            ASSERT_TRUE(preview.Actions().Execute(ACT_TEMPL_SAVE));
            // After saving there is nothing left to store, and the command has to show that by
            // being disabled.
            EXPECT_FALSE(preview.Action(ACT_TEMPL_SAVE)->isEnabled());
            // In the first layout the template was opened from the share folder, yet after the
            // save its path has to point into the user's copy.
            EXPECT_EQ(preview.TemplatePath(),
                      QDir(changed).filePath(QStringLiteral("План этажа А4.lyt")));
            // Saving must keep the undo history: the deleted element returns and the count equals
            // the one taken before.
            ASSERT_TRUE(preview.Actions().Execute(ACT_UNDO));
            EXPECT_EQ(page.Elements().Count(), elements);
            // Prepared before the command runs, because Execute does not return while its modal
            // dialog is open.
            kvz::test::WhenModal<QInputDialog>([](QInputDialog* d) {
                d->setTextValue(QStringLiteral("Мой план"));
                d->accept();
            });
            ASSERT_TRUE(preview.Actions().Execute(ACT_TEMPL_NEW));
            EXPECT_TRUE(QFileInfo::exists(QDir(changed).filePath(QStringLiteral("Мой план.lyt"))));
            click("План этажа А4 альбомный.lyt");
            // Archiving keeps the template under a changed name; it reappears in the final list
            // with "(архив)" added.
            ASSERT_TRUE(preview.Actions().Execute(ACT_TEMPL_ARC));
            click("Поэтажный план А4.lyt");
            // Deletion asks first, and without this entry the interceptor would answer No and the
            // template would stay.
            answers = {common::mrYes};
            ASSERT_TRUE(preview.Actions().Execute(ACT_TEMPL_DEL));
            // The list was emptied before the report and checked to be empty after it, so the
            // single box here is the one of the deletion.
            EXPECT_TRUE(boxes.size() == 1 && boxes.first().startsWith(QStringLiteral("Удалить")))
                << boxes.join('\n').toStdString();
        }

        // The next start reads the changed copy, with every report template in it.
        start();
        // In the first layout this folder did not exist before the first change. From now on the
        // program reads it instead of the shipped one.
        EXPECT_EQ(common::GlobalVar().Settings.TemplatesDir, changed);
        // A copy that held just the edited layout would hide the report templates from the next
        // start, so every one of the ten must be there.
        for (const char* name :
             {template_name::kExplication, template_name::kComposition,
              template_name::kHousePassport, template_name::kFlatPassport,
              template_name::kNonResBuildingPassport, template_name::kNonResBuildingCostPassport,
              template_name::kNonResPremisesPassport, template_name::kBuildingPassport,
              template_name::kLinearPassport, template_name::kPowerLinePassport})
            EXPECT_TRUE(QFileInfo::exists(Reports::TemplatesDir() + '/' + QString::fromUtf8(name)))
                << name;
        output::TFormPrintPreview preview(&editor.window);
        // Archived templates are left out of the list until this box is ticked.
        preview.CheckBoxShowArc()->setChecked(true);
        // Brings the expectation up to date with the commands above. For the first layout "Мой
        // план", "План этажа А4" and the archived template remain, in this order.
        listed.removeAll(QStringLiteral("План этажа А4 альбомный.lyt"));
        listed.removeAll(QStringLiteral("Поэтажный план А4.lyt"));
        listed << QStringLiteral("Мой план.lyt");
        // The archived name is appended after the sort because the window lists archived templates
        // behind the ordinary ones.
        listed.sort();
        listed << QStringLiteral("План этажа А4 альбомный(архив).lyt");
        EXPECT_EQ(ListedTemplates(preview), listed);
        // A program folder that may be written keeps its templates itself.
        if (layout.beside)
            EXPECT_FALSE(QFileInfo::exists(user));
        else
            EXPECT_EQ(kvz::test::FilesUnder(shipped), shippedBefore);
    }
}

// The pages of a stored spreadsheet as pictures for a person to look at (pdftoppm from the
// PDF the office exports); false when pdftoppm is missing.
bool RenderPages(office::TOOCalc& calc, const QString& name)
{
    // The PDF is written before the tool is looked for, so it is there to look at even when no
    // pictures can be made.
    const QString pdf = calc.ExportPDF(kvz::test::outputPath(name + QStringLiteral(".pdf")));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        return false;
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf,
                            kvz::test::outputPath(name)});
    // False also covers a run of more than a minute or one that ends with an error code, so the
    // caller must not rely on pictures.
    return render.waitForFinished(60000) && render.exitCode() == 0;
}

// Adds the data of a non-residential building to the fixture; the interceptor, settings and
// signatures of ReportsOfficeTest stay in force.
class NonResOfficeTest : public ReportsOfficeTest {
protected:
    // Four rooms in two premises and three objects: a building, an overhead line and an
    // underground power line. The areas are 120.5 + 18 + 64.3 + 12 = 214.8, of which 202.8 is
    // "Основная" and 12 "Подсобная". The tests below quote these sums.
    void Building()
    {
        project().SetData(QStringLiteral("InvObjName"), QStringLiteral("Склад"));
        project().AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        project().AddFloor(2, QStringLiteral("А"), QStringLiteral("подвал"));
        project().AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project().SetCurrentFloor(1);
        // kvtype decides the pair of columns a room's area goes to, and the main or auxiliary kind
        // picks the column within the pair.
        project().AddRoom(1, Room("А", "1", "001", "Склад", "Основная", "120.5",
                                  {{"kvtype", "Складское"}, {"height", "4.2"}}));
        project().AddRoom(1, Room("А", "1", "002", "Кабинет", "Основная", "18",
                                  {{"kvtype", "Административное"}}));
        // The one room of premises 2, and the one of the trade type. Subtotals of premises 1 must
        // therefore show nothing in the trade columns.
        project().AddRoom(
            1, Room("А", "2", "003", "Торговый зал", "Основная", "64.3", {{"kvtype", "Торговое"}}));
        // The boiler room shares its number 001 with the warehouse of floor 1; the floor's dataset
        // keeps the two apart.
        project().AddRoom(
            2, Room("А", "1", "001", "Котельная", "Подсобная", "12", {{"kvtype", "Складское"}}));
        // The site plan's area of 240 differs on purpose from the 214.8 of the rooms, so a check
        // can tell from which of the two a cell was filled.
        project().AddObject(99, {{"id_", "1"},
                                 {"level_", "house"},
                                 {"letter", "А"},
                                 {"obj_name", "Склад"},
                                 {"floor", "1"},
                                 {"area_calc", "12*20"},
                                 {"area_user", "240"},
                                 {"area_calc2", "240"},
                                 {"height", "5"},
                                 {"volume", "1200"},
                                 {"field1", "1979"},
                                 {"field2", "35"},
                                 {"field3", "складское"},
                                 {"field4", "склад"}});
        project().AddObject(99, {{"id_", "2"},
                                 {"level_", "line"},
                                 {"letter", "Б"},
                                 {"obj_name", "ЛЭП"},
                                 {"area_user", "1500"},
                                 {"land_type", "воздушное"},
                                 {"field1", "1990"}});
        // The level "line-el" sets this object apart from the plain line above; the power line
        // passport is filled from it.
        project().AddObject(99, {{"id_", "3"},
                                 {"level_", "line-el"},
                                 {"letter", "В"},
                                 {"obj_name", "ЛЭП-0.4"},
                                 {"area_user", "800"},
                                 {"land_type", "подземное"},
                                 {"field1", "1995"}});
        project().AddAmenity({{"objid", "1"},
                              {"steny", "кирпич"},
                              {"vodopr", "240"},
                              {"otopl2", "240"},
                              {"elektr", "240"}});
        // Belongs to the power line with id_ 3. The same field names mean something else here than
        // in the row of a building: field2 returns as the voltage and field7 as the cable's mark.
        project().AddAmenity(
            {{"objid", "3"}, {"field2", "10"}, {"field9", "800"}, {"field7", "ААБл"}});
        editor.FillChooser();
    }
};

// Checks one or a few cells of each sheet that takes data from Building(), and then the sums of
// the explication.
TEST_F(NonResOfficeTest, TheCostPassportAndItsPictures)
{
    Building();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS32));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(
        QStringLiteral("/ТД/Техпаспорт (нежилое здание+табл.стоимости) А.xls")));

    auto calc = ReadBack(shown.first());
    office::TOOCalcSheets& sheets = calc->Sheets();
    ASSERT_EQ(sheets.Count(), 8);
    office::TOOCalcSheet& title = sheets.GetByIndex(0);
    // The object's name comes from InvObjName in the .dat, not from the structure on the site
    // plan, although both read "Склад".
    EXPECT_EQ(title.CellByName(QStringLiteral("ОБЪЕКТ")).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(title.CellByName(QStringLiteral("СОСТАВЛЕН")).GetString(),
              QStringLiteral("Паспорт составлен по состоянию на «05» марта 2010 г."));
    office::TOOCalcSheet& general = sheets.GetByIndex(1);
    EXPECT_EQ(general.Cells(11, 8).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(general.Cells(11, 18).GetString(), QStringLiteral("1"));
    EXPECT_EQ(general.Cells(11, 20).GetString(), QStringLiteral("1"));
    EXPECT_EQ(general.Cells(15, 4).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(general.Cells(17, 11).GetString(), QStringLiteral("Застроенная площадь:"));
    // This is area_user of the structure, shown with one decimal, and not the sum of the rooms.
    EXPECT_EQ(general.Cells(17, 18).GetString(), QStringLiteral("240.0"));
    EXPECT_EQ(sheets.GetByIndex(2).Cells(3, 7).GetString(), QStringLiteral("1979"));
    office::TOOCalcSheet& cost = sheets.GetByIndex(3);
    EXPECT_EQ(cost.Cells(5, 19).GetString(), QStringLiteral("1200"));
    EXPECT_EQ(cost.CellByName(QStringLiteral("ПОДГОТОВИЛ3")).GetString(),
              QStringLiteral("Сидорова А.А."));
    office::TOOCalcSheet& improvements = sheets.GetByIndex(4);
    EXPECT_EQ(improvements.Cells(6, 1).GetString(), QStringLiteral("А"));
    EXPECT_EQ(improvements.Cells(6, 7).GetString(), QStringLiteral("240.0"));
    EXPECT_EQ(sheets.GetByIndex(5).CellByName(QStringLiteral("АДРЕС1")).GetString(),
              QStringLiteral("Адрес объекта: Тверская область, г. Тверь, ул. Лесная, Д.7"));
    // The explication: the sums computed by the office itself.
    office::TOOCalcSheet& explication = sheets.GetByIndex(7);
    // Rows 10 and 11 hold the two rooms of premises 1 on floor 1, so the letter's subtotal falls
    // on row 12 and that of the premises on row 13.
    EXPECT_EQ(explication.Cells(10, 5).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(explication.Cells(12, 5).GetString(), QStringLiteral("Итого по лит.А"));
    EXPECT_EQ(explication.Cells(13, 5).GetString(), QStringLiteral("Итого по пом.1"));
    // The total's row depends on how many subtotals come before it, so it is searched by its
    // label. Zero means not found, and the loop ends with the first hit.
    int total = 0;
    for (int r = 10; r < 40 && !total; ++r)
        if (explication.Cells(r, 5).GetString() == QStringLiteral("ИТОГО:"))
            total = r;
    ASSERT_GT(total, 0);
    EXPECT_DOUBLE_EQ(explication.Cells(total, 6).GetString().toDouble(), 214.8);
    // The storage pair is split by kind: the warehouse, 120.5, is main area, and the boiler room
    // in the next column, 12, is auxiliary. The shop's 64.3 is the trade column's whole sum.
    EXPECT_DOUBLE_EQ(explication.Cells(total, 13).GetString().toDouble(), 120.5);
    EXPECT_DOUBLE_EQ(explication.Cells(total, 14).GetString().toDouble(), 12);
    EXPECT_DOUBLE_EQ(explication.Cells(total, 9).GetString().toDouble(), 64.3);
    if (!RenderPages(*calc, QStringLiteral("nonres_cost_passport")))
        GTEST_SKIP() << "pdftoppm is not installed; the PDF stays without pictures";
    calc->CloseDocument();
}

// A zero sum must look empty on paper and still be a live formula, so that a later correction of a
// room shows up in it.
TEST_F(NonResOfficeTest, TheBuildingPassportShowsZeroSumsAsEmptyCellsAndItsPictures)
{
    Building();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS3));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("/ТД/Техпаспорт (нежилое здание) А.xls")));
    auto calc = ReadBack(shown.first());
    office::TOOCalcSheet& explication = calc->Sheets().GetByIndex(6);
    // Rows 10 and 11: the warehouse and the office of premises 1; 12 the letter's subtotal.
    ASSERT_EQ(explication.Cells(12, 5).GetString(), QStringLiteral("Итого по лит.А"));
    // The search for the total can start at the subtotal in row 12, as the total comes below it.
    int total = 0;
    for (int r = 12; r < 40 && !total; ++r)
        if (explication.Cells(r, 5).GetString() == QStringLiteral("ИТОГО:"))
            total = r;
    ASSERT_GT(total, 0);
    // The same columns are checked on the letter's subtotal and on the grand total, because the
    // two rows are written with different formulas.
    for (int row : {12, total}) {
        SCOPED_TRACE(row);
        // Row 12 covers premises 1 on floor 1, 120.5 + 18 = 138.5; the total adds the shop's 64.3
        // and the boiler room's 12.
        EXPECT_EQ(explication.Cells(row, 6).GetString(), row == 12 ? "138.5" : "214.8");
        // The storage pair holds the warehouse, the trade pair nothing on the letter's row.
        EXPECT_EQ(explication.Cells(row, 13).GetString(), QStringLiteral("120.5"));
        // No room falls into these columns. The three checks together say that the cell has a
        // formula whose value is 0 and that its display is blank; a cell simply left unfilled
        // would fail the second one.
        for (int col : {7, 8, 10, 37, 39}) {
            EXPECT_TRUE(explication.Cells(row, col).GetString().isEmpty()) << col;
            EXPECT_FALSE(explication.Cells(row, col).GetFormula().isEmpty()) << col;
            EXPECT_EQ(explication.Cells(row, col).GetValue(), 0.0) << col;
        }
    }
    // The shop belongs to premises 2, so the trade column is blank on the subtotal of premises 1
    // and shows 64.3 on the total.
    EXPECT_EQ(explication.Cells(12, 9).GetString(), QString());
    EXPECT_EQ(explication.Cells(total, 9).GetString(), QStringLiteral("64.3"));
    if (!RenderPages(*calc, QStringLiteral("nonres_building_passport")))
        GTEST_SKIP() << "pdftoppm is not installed; the PDF stays without pictures";
    calc->CloseDocument();
}

// Sorts the objects of the site plan by kind: buildings go to one sheet and lines to the next. The
// test also checks the look of the rows inserted for the second object of each.
TEST_F(NonResOfficeTest, TheLinearObjectPassport)
{
    Building();
    // A second building next to the one of Building(), so that the plan sheet has to insert a row.
    project().AddObject(99, {{"id_", "4"},
                             {"level_", "house"},
                             {"letter", "Г"},
                             {"obj_name", "Административное здание"},
                             {"area_user", "96"},
                             {"volume", "420"},
                             {"field1", "1984"}});
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS4));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("/ТД/Техпаспорт (линейный объект) А.xls")));
    auto calc = ReadBack(shown.first());
    office::TOOCalcSheets& sheets = calc->Sheets();
    ASSERT_EQ(sheets.Count(), 5);
    EXPECT_EQ(sheets.GetByIndex(0).CellByName(QStringLiteral("ПРОЕКТН_ОРГАН4")).GetString(),
              QStringLiteral("ГУП «Тверское областное БТИ»"));
    office::TOOCalcSheet& general = sheets.GetByIndex(1);
    EXPECT_EQ(general.Cells(17, 4).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(general.Cells(19, 4).GetString(), QStringLiteral("ЛЭП-0.4"));
    EXPECT_EQ(general.Cells(26, 2).GetString(), QStringLiteral("3"));
    office::TOOCalcSheet& plan = sheets.GetByIndex(2);
    EXPECT_EQ(plan.Cells(18, 5).GetString(), QStringLiteral("1"));
    EXPECT_EQ(plan.Cells(18, 6).GetString(), QStringLiteral("1"));
    // The sum of the building's rooms, 214.8, and not the 240 entered on the site plan.
    EXPECT_EQ(plan.Cells(18, 7).GetString(), QStringLiteral("214.8"));
    EXPECT_EQ(plan.Cells(19, 3).GetString(), QStringLiteral("Административное здание"));
    office::TOOCalcSheet& networks = sheets.GetByIndex(3);
    EXPECT_EQ(networks.Cells(18, 3).GetString(), QStringLiteral("ЛЭП"));
    // The overhead line's length goes to column 11 and the underground one's to column 12, so the
    // value of land_type decides the column.
    EXPECT_EQ(networks.Cells(18, 11).GetString(), QStringLiteral("1500.0"));
    EXPECT_EQ(networks.Cells(19, 12).GetString(), QStringLiteral("800.0"));
    EXPECT_EQ(networks.CellByName(QStringLiteral("АДРЕС5")).GetString(),
              QStringLiteral("Адрес объекта: Тверская область, г. Тверь, ул. Лесная, Д.7"));
    // The row inserted for the second structure and the second line looks as the first data
    // row does, not as the small italic column numbers above the table.
    for (int index : {2, 3}) {
        office::TOOCalcSheet& sheet = sheets.GetByIndex(index);
        for (int col : {2, 3, 8}) {
            // Reads a property straight from the office's cell object, since fonts are not part of
            // the cell text compared elsewhere.
            auto property = [&](int row, const char* name) {
                return Office().ObjectProperty(sheet.Cells(row, col).Cell(),
                                               QString::fromLatin1(name));
            };
            SCOPED_TRACE(QStringLiteral("sheet %1 column %2").arg(index).arg(col).toStdString());
            EXPECT_EQ(property(19, "CharHeight").toDouble(), property(18, "CharHeight").toDouble());
            EXPECT_EQ(property(19, "CharPosture").toInt(), property(18, "CharPosture").toInt());
            EXPECT_EQ(property(19, "CharHeight").toDouble(), 9.0);
            EXPECT_EQ(property(19, "CharPosture").toInt(), 0); // upright
            // The numbering row must still be slanted; if it were upright too, the checks above
            // could not tell which row the format came from.
            EXPECT_NE(property(17, "CharPosture").toInt(), 0);
        }
    }
    if (!RenderPages(*calc, QStringLiteral("linear_passport")))
        GTEST_SKIP() << "pdftoppm is not installed; the PDF stays without pictures";
    calc->CloseDocument();
}

// Takes the one object of level "line-el" and leaves out the building and the plain line.
TEST_F(NonResOfficeTest, ThePowerLinePassport)
{
    Building();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS5));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    // The file name has no letter for this report; the blank before the extension remains where
    // the letter would stand.
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("/ТД/Техпаспорт (лэп) .xls")));
    auto calc = ReadBack(shown.first());
    office::TOOCalcSheets& sheets = calc->Sheets();
    ASSERT_EQ(sheets.Count(), 7);
    office::TOOCalcSheet& general = sheets.GetByIndex(1);
    // Composed of the object's name and its letter.
    EXPECT_EQ(general.Cells(17, 2).GetString(), QStringLiteral("ЛЭП-0.4, Литера В"));
    // The line's length of 800 is shown divided by 1000 and with three decimals.
    EXPECT_EQ(general.Cells(25, 18).GetString(), QStringLiteral("0.800"));
    EXPECT_EQ(general.Cells(29, 18).GetString(), QStringLiteral("0.800"));
    office::TOOCalcSheet& general2 = sheets.GetByIndex(2);
    // The cable mark and the voltage come from field7 and field2 of the amenity row and are set
    // between the underscores of the form.
    EXPECT_EQ(general2.Cells(23, 6).GetString(),
              QStringLiteral("а) марки _ААБл_ напряжением _10_Кв"));
    office::TOOCalcSheet& explication = sheets.GetByIndex(3);
    EXPECT_EQ(explication.Cells(7, 2).GetString(), QStringLiteral("В"));
    EXPECT_EQ(explication.Cells(7, 15).GetString(), QStringLiteral("0.800"));
    EXPECT_EQ(explication.Cells(16, 10).GetString(), QStringLiteral("10.0"));
    // Here the date stays as it was entered, unlike on a title page, where it is written out with
    // the month's name.
    EXPECT_EQ(sheets.GetByIndex(4).Cells(5, 2).GetString(), QStringLiteral("05.03.2010"));
    EXPECT_EQ(sheets.GetByIndex(6).CellByName(QStringLiteral("РУКОВОДИТЕЛЬ3")).GetString(),
              QStringLiteral("Петров П.П."));
    calc->CloseDocument();
}

// Runs the same passport twice into a project's folder and refuses the replacement the second
// time; the first file must survive byte for byte.
TEST_F(NonResOfficeTest, TheSecondPassportOfALetterReplacesTheFirstOnlyWhenAsked)
{
    Building();
    QTemporaryDir projectDir;
    // With a project file known, the command asks whether to store the document next to it instead
    // of in the session folder.
    editor.State().ProjectFileName = projectDir.filePath(QStringLiteral("склад.sdb"));
    const QString target = projectDir.filePath(QStringLiteral("ТД/Техпаспорт (здание) А.xls"));
    // Yes to the project's folder; the first run finds no file there.
    answers = {common::mrYes};
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS33));
    ASSERT_EQ(shown, QStringList{target});
    // The question about the folder and nothing more: with no file of that name yet there is
    // nothing to replace.
    ASSERT_EQ(boxes.size(), 1);
    QFile first(target);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray stored = first.readAll();
    first.close();
    // The bytes are compared later, and an empty file would make that comparison worthless.
    ASSERT_FALSE(stored.isEmpty());

    // The second run: Yes to the folder, No to replacing the passport there.
    project().AddRoom(1, Room("А", "1", "004", "Склад", "Основная", "30"));
    boxes.clear();
    shown.clear();
    answers = {common::mrYes, common::mrNo};
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS33));
    // The three boxes are the folder, the replacement and the notice that the new document was not
    // saved. The answers are used up by the third, which therefore gets No.
    ASSERT_EQ(boxes.size(), 3) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[1],
              QStringLiteral("Файл уже существует:\r") + target + QStringLiteral("\rЗаменить?"));
    EXPECT_TRUE(boxes[2].startsWith(QStringLiteral("Новый документ не сохранен")));
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The room added before the second run would have changed the content, so equal bytes prove
    // that the file was not written again.
    EXPECT_EQ(first.readAll(), stored);
    first.close();
    // Neither the refused document nor a working copy was left beside the first passport.
    EXPECT_EQ(QDir(projectDir.filePath(QStringLiteral("ТД"))).entryList(QDir::Files).size(), 1);
}

TEST_F(NonResOfficeTest, APassportThatBrokeOffIsStoredAsFarAsItWasFilled)
{
    Building();
    // Removed after Building() has filled it, so the report starts normally and fails when it
    // comes to read the structures.
    project().DropDataset(QStringLiteral("object_99"));
    QTemporaryDir projectDir;
    editor.State().ProjectFileName = projectDir.filePath(QStringLiteral("склад.sdb"));
    const QString templ = QDir(kvz::test::sourceDir())
                              .filePath(QStringLiteral("resources/Templ/Техпаспорт (здание).fods"));
    // The report works on a copy; the time of the original is noted to prove it.
    const QDateTime templateTime = QFileInfo(templ).lastModified();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS33));
    // The single box is the error itself. No question about the folder precedes it, although a
    // project file is set.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Ошибка"))) << boxes.first().toStdString();
    const QString unfinished =
        projectDir.filePath(QStringLiteral("ТД/Техпаспорт (здание) А (не завершен).xls"));
    // What was filled is still stored and shown, but under a name that marks it as unfinished, so
    // it cannot pass for a complete passport.
    ASSERT_EQ(shown, QStringList{unfinished});
    auto calc = ReadBack(unfinished);
    // The explication was written before the failure; the template was never touched.
    EXPECT_EQ(calc->Sheets().GetByIndex(11).Cells(9, 5).GetString(), QStringLiteral("Склад"));
    calc->CloseDocument();
    EXPECT_EQ(QFileInfo(templ).lastModified(), templateTime);
}

// The largest of the passports tested here, with thirteen sheets; one or more cells are read from
// most of them before the pages are rendered.
TEST_F(NonResOfficeTest, TheBuildingPassportAndItsPictures)
{
    Building();
    // A land plot without an id_ or a letter. Its 900 is expected on the land sheet, and it does
    // not add a row to the composition.
    project().AddObject(99, {{"level_", "land"}, {"land_type", "Участок"}, {"area_user", "900"}});
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS33));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("/ТД/Техпаспорт (здание) А.xls")));
    auto calc = ReadBack(shown.first());
    office::TOOCalcSheets& sheets = calc->Sheets();
    ASSERT_EQ(sheets.Count(), 13);
    EXPECT_EQ(sheets.GetByIndex(0).CellByName(QStringLiteral("ЛИТЕРА")).GetString(),
              QStringLiteral("А"));
    // The pair further down, "214.8 / 202.8", is the area of all rooms and that of the main ones:
    // 120.5 + 18 + 64.3 = 202.8, without the boiler room.
    office::TOOCalcSheet& info = sheets.GetByIndex(1);
    // The lower-case spelling shows that this cell is filled from field4 of the structure and not
    // from InvObjName or obj_name, which are capitalised.
    EXPECT_EQ(info.Cells(15, 21).GetString(), QStringLiteral("склад"));
    EXPECT_EQ(info.Cells(18, 21).GetString(), QStringLiteral("1 / 1"));
    // The totals read back from the office's own sums.
    EXPECT_EQ(info.Cells(21, 21).GetString(), QStringLiteral("214.8 / 202.8"));
    office::TOOCalcSheet& composition = sheets.GetByIndex(2);
    EXPECT_EQ(composition.Cells(10, 2).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(composition.Cells(10, 6).GetString(), QStringLiteral("кирпич"));
    EXPECT_EQ(composition.Cells(11, 8).GetString(), QStringLiteral("Протяженность"));
    // The building and the two lines take rows 10 to 12, row 13 is empty and the total follows in
    // row 14.
    EXPECT_EQ(composition.Cells(14, 2).GetString(), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(composition.Cells(28, 3).GetString(), QStringLiteral("240.0"));
    EXPECT_EQ(sheets.GetByIndex(5).Cells(11, 1).GetString(), QStringLiteral("900.0"));
    EXPECT_EQ(sheets.GetByIndex(6).Cells(6, 4).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(sheets.GetByIndex(9).Cells(5, 19).GetString(), QStringLiteral("1200"));
    office::TOOCalcSheet& explication = sheets.GetByIndex(11);
    EXPECT_EQ(explication.Cells(9, 5).GetString(), QStringLiteral("Склад"));
    EXPECT_EQ(sheets.GetByIndex(12).CellByName(QStringLiteral("ПРОВЕРИЛ3")).GetString(),
              QStringLiteral("Кузнецов В.В."));
    if (!RenderPages(*calc, QStringLiteral("building_passport")))
        GTEST_SKIP() << "pdftoppm is not installed; the PDF stays without pictures";
    calc->CloseDocument();
}

// The values a surveyor types into one column, and what a column of 0, 1 or 2 decimals shows of
// each.
const char* const kTyped[] = {"30", "12,5", "20.55", "3", ",5", "0"};
// The row index is the number of decimals, and the columns follow kTyped. Halves round up: 12,5
// becomes 13 without decimals, ",5" becomes 1, and 20.55 becomes 20.6 with one. Comma and point
// are both accepted as typed.
const char* const kShown[3][6] = {{"30", "13", "21", "3", "1", "0"},
                                  {"30.0", "12.5", "20.6", "3.0", "0.5", "0.0"},
                                  {"30.00", "12.50", "20.55", "3.00", "0.50", "0.00"}};

// Six rows of one column, from FirstRow on, that receive the typed values in turn. Sheet -1:
// the first table of a text document.
struct TypedColumn {
    // The sheet is an index from 0, while Column and FirstRow count from 1, as the cells do in the
    // office classes.
    int Sheet;
    int Column;
    int FirstRow;
    // Also the row of kShown with which the column is compared, so it must be 0, 1 or 2.
    int Decimals;
    // The passports' explications show a zero as an empty cell.
    bool ZeroBlank = false;
};

// What a project holds, each with the typed values in turn: six rooms on floor 1 (the area and
// the height), six structures on the site plan (their sizes and a utility), six lines (the
// length) and six power lines (voltage, depth and road surface).
enum Typed { Rooms = 1, Structures = 2, Lines = 4, PowerLines = 8 };

// One case of the parameterised test. Name becomes part of the test's name and of the kept file's
// name, so it must be unique and made of letters and digits.
struct TypedReport {
    const char* Name;
    project::ActionName Command;
    // A combination of the Typed flags; it decides what the project is filled with before the
    // command runs.
    int Parts;
    std::vector<TypedColumn> Columns;
};

// GoogleTest finds this function by its argument's namespace and prints the case by name; without
// it a failure would show the raw bytes of the structure.
void PrintTo(const TypedReport& report, std::ostream* os)
{
    *os << report.Name;
}

class TypedNumbersTest : public ReportsOfficeTest,
                         public ::testing::WithParamInterface<TypedReport> {
protected:
    // Fills the project with six records of every requested kind. Record i carries kTyped[i] in
    // each size under test, so the report is expected to show the values in the order of that
    // list.
    void Typed(int parts)
    {
        project().AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
        // Structures and lines are stored with the site plan, so floor 99 is needed as soon as
        // anything beyond rooms is asked for.
        if (parts != Rooms)
            project().AddFloor(99, QStringLiteral("А"), QStringLiteral("межевой план"));
        project().SetCurrentFloor(1);
        const char* const letters[] = {"А", "Б", "В", "Г", "Д", "Е"};
        for (int i = 0; i < 6; ++i) {
            const QString typed = QString::fromUtf8(kTyped[i]);
            const QString n = QString::number(i + 1);
            if (parts & Rooms)
                project().AddRoom(1, Room("А", "1", QStringLiteral("00") + n, "Склад", "Основная",
                                          typed, {{"height", typed}}));
            if (parts & Structures) {
                // The prefixes s, l and p keep the ids apart when a case puts several kinds on the
                // same plan, and the amenity row below repeats the id to belong to its structure.
                project().AddObject(99, {{"id_", QStringLiteral("s") + n},
                                         {"level_", "house"},
                                         {"letter", QString::fromUtf8(letters[i])},
                                         {"parent_letter", "А"},
                                         {"obj_name", "Склад"},
                                         {"area_user", typed},
                                         {"area_calc2", typed},
                                         {"height", typed},
                                         {"volume", typed}});
                project().AddAmenity(
                    {{"objid", QStringLiteral("s") + n}, {"vodopr", typed}, {"otopl3", typed}});
            }
            if (parts & Lines)
                project().AddObject(99, {{"id_", QStringLiteral("l") + n},
                                         {"level_", "line"},
                                         {"letter", QStringLiteral("Л%1").arg(i + 1)},
                                         {"obj_name", "Кабель"},
                                         {"area_user", typed},
                                         {"land_type", "воздушное"}});
            if (parts & PowerLines) {
                // The length is a plain 100 here, because the values under test are those of the
                // amenity row: field2, field8 and field17.
                project().AddObject(99, {{"id_", QStringLiteral("p") + n},
                                         {"level_", "line-el"},
                                         {"letter", QString::fromUtf8(letters[i])},
                                         {"obj_name", "ЛЭП"},
                                         {"area_user", "100"},
                                         {"land_type", "подземное"}});
                project().AddAmenity({{"objid", QStringLiteral("p") + n},
                                      {"field2", typed},
                                      {"field8", typed},
                                      {"field17", typed}});
            }
        }
        editor.FillChooser();
    }
};

// Checks three things per column: the printed text, that the cell holds a number and not text, and
// that the six cells share one number format.
TEST_P(TypedNumbersTest, EveryTypedNumberIsANumberInItsColumnsFormat)
{
    const TypedReport& report = GetParam();
    Typed(report.Parts);
    // True for the composition alone, the one case built from structures without rooms, which is
    // made for the site plan.
    if (report.Parts == Structures)
        project().SetCurrentFloor(99);
    ASSERT_TRUE(editor.actions->Execute(report.Command));
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(shown.size(), 1);
    const bool text = shown.first().endsWith(QLatin1String(".doc"));
    // The stored document kept for a person to print and look at.
    const QString kept =
        kvz::test::outputPath(QStringLiteral("typed_numbers_") + QString::fromLatin1(report.Name) +
                              (text ? QStringLiteral(".doc") : QStringLiteral(".xls")));
    // QFile::copy does not overwrite, so the file of an earlier run has to go first.
    QFile::remove(kept);
    QFile::copy(shown.first(), kept);
    std::unique_ptr<office::TOOWriter> writer;
    std::unique_ptr<office::TOOCalc> calc;
    if (text) {
        writer = std::make_unique<office::TOOWriter>(Office());
        writer->Connect(true);
        writer->Open(shown.first());
    } else {
        calc = ReadBack(shown.first());
    }
    for (const TypedColumn& c : report.Columns) {
        SCOPED_TRACE(QStringLiteral("sheet %1 column %2").arg(c.Sheet).arg(c.Column).toStdString());
        QStringList printed;
        QSet<int> formats;
        for (int i = 0; i < 6; ++i) {
            const int row = c.FirstRow + i;
            // A table in a text document has no numeric cells, so there the printed text is all
            // that can be compared.
            if (c.Sheet < 0) {
                printed << writer->Tables().GetByIndex(0).Cells(row, c.Column).GetString();
                continue;
            }
            office::TOOCalcCell& cell = calc->Sheets().GetByIndex(c.Sheet).Cells(row, c.Column);
            printed << cell.GetString();
            // 1 is the office's content type for a value; text has another. A number typed with a
            // comma and passed on as a string would print correctly and still fail here.
            EXPECT_EQ(Office().ObjectProperty(cell.Cell(), QStringLiteral("CellContentType")),
                      QVariant(1))
                << "row " << row << " holds no number";
            formats << Office().ObjectProperty(cell.Cell(), QStringLiteral("NumberFormat")).toInt();
        }
        QStringList expected;
        // The expected texts come in the order of the rows, so one comparison of the lists covers
        // all six.
        for (const char* t : kShown[c.Decimals])
            expected << QString::fromUtf8(t);
        // The last typed value is the zero, which is why clearing the last expected text is
        // enough.
        if (c.ZeroBlank)
            expected.last().clear();
        EXPECT_EQ(printed, expected);
        if (c.Sheet >= 0) {
            // One format key for six cells means that inserted rows took over the format of the
            // rows the template already had.
            EXPECT_EQ(formats.size(), 1) << "the column mixes number formats";
        }
    }
    if (writer)
        writer->CloseDocument();
    if (calc)
        calc->CloseDocument();
}

// A column reads as sheet, column, first row, decimals and zero shown blank. {8, 6, 10, 1, true}
// is column 6 of the ninth sheet in rows 10 to 15, expected as 30.0, 12.5, 20.6, 3.0, 0.5 and an
// empty cell. When a template's table moves, its first row has to be corrected here.
INSTANTIATE_TEST_SUITE_P(
    Reports, TypedNumbersTest,
    ::testing::Values(
        TypedReport{"Explication", ACT_REPORT_POETAZH, Rooms, {{0, 6, 8, 1}, {0, 11, 8, 2}}},
        TypedReport{"House",
                    ACT_REPORT_TEHPAS,
                    Rooms | Structures,
                    {{8, 6, 10, 1, true},
                     {8, 11, 10, 2},
                     {2, 26, 10, 1},
                     {2, 30, 10, 1},
                     {2, 35, 10, 2},
                     {2, 36, 10, 0},
                     {6, 2, 6, 1}}},
        TypedReport{"Flat", ACT_REPORT_TEHPAS2, Rooms, {{4, 6, 10, 1, true}, {4, 11, 10, 2}}},
        TypedReport{"NonResidentialBuilding",
                    ACT_REPORT_TEHPAS3,
                    Rooms | Structures,
                    {{6, 6, 10, 1, true},
                     {6, 38, 10, 2},
                     {2, 18, 4, 1},
                     {2, 20, 4, 2},
                     {2, 22, 4, 0},
                     {3, 2, 6, 1},
                     {3, 7, 6, 1}}},
        TypedReport{"NonResidentialBuildingWithCost",
                    ACT_REPORT_TEHPAS32,
                    Rooms | Structures,
                    {{7, 6, 10, 1, true}, {7, 38, 10, 2}, {1, 18, 15, 1}, {4, 2, 6, 1}}},
        TypedReport{"NonResidentialPremises",
                    ACT_REPORT_TEHPAS6,
                    Rooms | Structures,
                    {{4, 6, 10, 1, true}, {4, 38, 10, 2}, {2, 18, 4, 1}, {2, 22, 4, 0}}},
        TypedReport{"Building",
                    ACT_REPORT_TEHPAS33,
                    Rooms | Structures,
                    {{11, 7, 9, 1, true},
                     {11, 11, 9, 2},
                     {2, 10, 10, 1},
                     {2, 11, 10, 1},
                     {2, 13, 10, 2},
                     {2, 14, 10, 0},
                     {2, 3, 28, 1},
                     {6, 18, 6, 1}}},
        TypedReport{"LinearObject",
                    ACT_REPORT_TEHPAS4,
                    Structures | Lines,
                    {{1, 12, 17, 1}, {2, 8, 18, 1}, {2, 9, 18, 0}, {3, 10, 18, 1}}},
        TypedReport{"PowerLine",
                    ACT_REPORT_TEHPAS5,
                    PowerLines,
                    {{4, 10, 5, 1}, {4, 18, 5, 2}, {4, 22, 5, 1}, {3, 10, 14, 1}}},
        TypedReport{"Composition",
                    ACT_REPORT_SOSTAV,
                    Structures,
                    {{-1, 7, 4, 1}, {-1, 8, 4, 1}, {-1, 9, 4, 2}, {-1, 10, 4, 0}}}),
    [](const ::testing::TestParamInfo<TypedReport>& info) { return info.param.Name; });

} // namespace
} // namespace reports::test
