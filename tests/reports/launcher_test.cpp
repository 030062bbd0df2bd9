// The report commands and the launcher over the recording office, in the real wait window.

#include "reports/reports.h"
#include "tests/reports/filler_test_support.h"
#include "tests/reports/reports_editor.h"
#include "tests/support/qt_printers.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "office/open_office.h"
#include "project/action_names.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QUrl>

using namespace project::action_names;

namespace reports::test {
namespace {

// Runs the report commands from menu action or direct call to the finished file, with a fake
// office taking the place of a real one. The fixture turns the outer edges into records: message
// boxes land in boxes, result files in shown, and filler runs in fills and panelDuringFill. A
// template exists twice, as a file on disk that the launcher can find and copy, and as a fake
// document that the office returns on load. The tests compare these records with the office log
// and the document state. Settings and the message interceptor are global, so what SetUp installs
// TearDown has to take back.
class LauncherTest : public ::testing::Test {
protected:
    // The globals must point at the temporary folders before a command runs, since the launcher
    // takes the template and session paths from there. CreateActions and InstallServices then make
    // the commands reachable through the editor, which the tests calling Execute depend on.
    void SetUp() override
    {
        templates = editor.project.Dir.filePath(QStringLiteral("Templ"));
        QDir().mkpath(templates);
        common::GlobalVar().Settings.TemplatesDir = templates;
        common::GlobalVar().Settings.SessionDir = editor.project.Session;
        // Each request is stored and answered with mrNo at once, so no modal box can block the
        // run. The lambda holds this, which ties it to the life of the fixture.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            boxes.push_back(r);
            return int(common::mrNo);
        });
        reports = std::make_unique<Reports>(editor, &office);
        reports->CreateActions();
        reports->InstallServices();
        // Replaces the step that would open the report for the user. The wait window is sampled
        // inside the callback because its state at that moment is what matters; after the command
        // returns it could no longer be told.
        reports->Launcher().ShowResult = [this](const QString& file) {
            shown << file;
            waitShownWithResult = common::FormWait().isVisible();
        };
    }
    // The interceptor and both folders outlive the fixture. Left in place, the interceptor would
    // call into a destroyed object, and the next test would look for templates in a folder that is
    // gone.
    void TearDown() override
    {
        common::SetMessageInterceptor(nullptr);
        common::GlobalVar().Settings.TemplatesDir.clear();
        common::GlobalVar().Settings.SessionDir.clear();
    }
    // A template file in the templates folder, and what the office makes of it.
    QString Template(const char* name, office::FakeDocument document)
    {
        const QString path = templates + QLatin1Char('/') + QString::fromUtf8(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is a plain marker that the office never parses. It lets a test read the file
        // back and see that the template was not altered by the job.
        f.write("template");
        // Registered under the bare file name and not the full path, because the launcher loads a
        // copy from the session folder that keeps the name but not the directory.
        office.AddFile(QString::fromUtf8(name), std::move(document));
        return path;
    }
    // A filler that records its run.
    ReportFiller Recording(std::function<void(office::TOpenOffice&, common::TMessages&)> also = {})
    {
        // The lambda writes to the fixture through this and keeps its own copy of the extra step,
        // so the caller may pass a temporary. The second function of the filler returns an empty
        // string in all these tests.
        return ReportFiller{[this, also](office::TOpenOffice& d, common::TMessages& m) {
                                ++fills;
                                // Read during the fill, because the wait window text belongs to
                                // the running job and cannot be relied on afterwards.
                                panelDuringFill = common::FormWait().PanelInfo()->text();
                                // Calling an empty std::function throws std::bad_function_call,
                                // and the default argument is empty.
                                if (also)
                                    also(d, m);
                            },
                            [](office::TOpenOffice&) { return QString(); }};
    }

    // Members are destroyed in reverse order, so reports goes before the office and the editor it
    // was given by pointer and reference. Keep it declared after both.
    ReportsEditor editor;
    office::FakeOffice office;
    std::unique_ptr<Reports> reports;
    QString templates;
    std::vector<common::MessageRequest> boxes;
    QStringList shown;
    // Starts false, so a false value proves something only together with an entry in shown, which
    // tells that the callback ran.
    bool waitShownWithResult = false;
    int fills = 0;
    QString panelDuringFill;
};

TEST_F(LauncherTest, TheCommandsStandInTheReportMenu)
{
    QMenu* menu = editor.actions->Menu(QStringLiteral("MENU_REP"));
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    // The whole list is compared, so a missing, extra or reordered command fails as well as a
    // changed caption.
    EXPECT_EQ(captions,
              QStringList({"Печать экспликации к поэтажному плану", "Печать состава объекта",
                           "Подготовка технического паспорта (индивидуальный жилой дом)",
                           "Подготовка технического паспорта (квартира)",
                           "Подготовка технического паспорта (нежилое здание)",
                           "Подготовка технического паспорта (нежилое "
                           "здание+табл.стоимости)",
                           "Подготовка технического паспорта (здание)",
                           "Подготовка технического паспорта (линейный объект)",
                           "Подготовка технического паспорта (ЛЭП)",
                           "Подготовка технического паспорта (нежилое помещ.)"}));
    EXPECT_EQ(editor.actions->Action(ACT_REPORT_TEHPAS5)->statusTip(),
              QStringLiteral("Подготовка технического паспорта (ЛЭП)"));
    EXPECT_TRUE(
        editor.actions->Action(ACT_REPORT_TEHPAS6)->statusTip().isEmpty());
    // The cast moves the pointer to the ReportServices base before comparing, so the test asks
    // whether InstallServices registered this very object.
    EXPECT_EQ(&editor.services().Reports(), static_cast<project::ReportServices*>(reports.get()));
}

TEST_F(LauncherTest, AMissingTemplateIsReportedWithItsPathAndNothingStarts)
{
    // Pairs each command with the template file it must ask for. The templates folder is empty in
    // this test, so every command has to stop at the existence check and name its full path.
    const struct {
        ActionName action;
        const char* file;
    } commands[] = {{ACT_REPORT_POETAZH, "7. Экспликация.fods"},
                    {ACT_REPORT_SOSTAV, "2. Состав объекта.fodt"},
                    {ACT_REPORT_TEHPAS, "Техпаспорт (инд.жил.дом).fods"},
                    {ACT_REPORT_TEHPAS2, "Техпаспорт (кв).fods"},
                    {ACT_REPORT_TEHPAS3, "Техпаспорт (нежилое здание).fods"},
                    {ACT_REPORT_TEHPAS32, "Техпаспорт (нежилое здание+табл.стоимости).fods"},
                    {ACT_REPORT_TEHPAS33, "Техпаспорт (здание).fods"},
                    {ACT_REPORT_TEHPAS4, "Техпаспорт (линейный объект).fods"},
                    {ACT_REPORT_TEHPAS5, "Техпаспорт (лэп).fods"},
                    {ACT_REPORT_TEHPAS6, "Техпаспорт (нежилое помещение).fods"}};
    for (const auto& c : commands) {
        // Cleared for each command, so that the count of one below belongs to this command alone.
        boxes.clear();
        // Execute reports that the command was found and run, hence true even though the report
        // itself could not start.
        ASSERT_TRUE(editor.actions->Execute(c.action));
        ASSERT_EQ(boxes.size(), 1u) << c.action;
        EXPECT_EQ(boxes[0].kind, common::MessageKind::Error);
        EXPECT_TRUE(boxes[0].caption.isEmpty() || boxes[0].caption == QStringLiteral("Ошибка"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Отсутствует файл шаблона \"") + templates +
                                     QLatin1Char('/') + QString::fromUtf8(c.file) + '"');
    }
    // The check comes before the office is started: after ten failed commands no desktop has been
    // created.
    EXPECT_EQ(office.DesktopCount, 0);
}

TEST_F(LauncherTest, ACopyOfTheTemplateIsFilledAndTheStoredReportShown)
{
    const QString path = Template("7. Экспликация.fods", FakeExplicationTemplate());
    const QString stored = editor.project.Dir.filePath(QStringLiteral("out.xls"));
    // The filler stores the document itself under a path chosen here. The launcher has to learn
    // that path from the document, since nothing else passes it on to ShowResult.
    ASSERT_TRUE(reports->RunReportCommand(QStringLiteral("7. Экспликация.fods"), false,
                                          Recording([&](office::TOpenOffice& d, common::TMessages&) {
                                              d.SaveAs(stored, QString());
                                          })));
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(panelDuringFill, QStringLiteral("Запуск OO Calc..."));
    ASSERT_EQ(office.DocumentCount(), 1);
    // The office opened a copy in the working folder, gone after the job; the template is as
    // it was.
    ASSERT_TRUE(office.Log.first().startsWith(QStringLiteral("load ")));
    // The prefix "load " is five characters long, so what remains is the URL the office was asked
    // to open.
    const QString loaded = office.Log.first().mid(5);
    EXPECT_NE(QUrl(loaded).toLocalFile(), path);
    EXPECT_TRUE(QUrl(loaded).toLocalFile().startsWith(editor.project.Session));
    // The last URL segments are compared in encoded form, since the name has spaces and Cyrillic
    // letters. Only the folder may differ between the copy and the template.
    EXPECT_TRUE(loaded.endsWith(office::FileNameToURL(path).section(QLatin1Char('/'), -1)));
    EXPECT_FALSE(QFileInfo::exists(QUrl(loaded).toLocalFile()));
    QFile t(path);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("template"));
    EXPECT_EQ(office.Document(0).Title, QStringLiteral("Test title"));
    // Closed in the private office, shown to the user from its file.
    EXPECT_TRUE(office.Document(0).Closed);
    EXPECT_EQ(shown, QStringList{stored});
    // Opened after the wait window closed, so that the handler's own boxes are not hidden.
    EXPECT_FALSE(waitShownWithResult);
    // The path is cleared at the end of the job, so that a later run cannot pick up the template
    // of this one.
    EXPECT_TRUE(reports->Launcher().ReportTemplateXls.isEmpty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, WithoutAnOfficeTheErrorBoxSaysWhatIsMissing)
{
    Template("Техпаспорт (кв).fods", FakeFlatPassportTemplate());
    // The template is present, so the command passes the file check and fails at starting the
    // office. The filler must not run, and the box joins the general text, the failed class and
    // the office's own reason with carriage returns.
    office.Installed = false;
    reports->RunReportCommand(QStringLiteral("Техпаспорт (кв).fods"), false, Recording());
    EXPECT_EQ(fills, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Excel"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Microsoft Excel или OpenOffice не установлен.\rCant "
                                            "connect to TOOCalc.\rLibreOffice (soffice) is not "
                                            "installed"));

    boxes.clear();
    Template("2. Состав объекта.fodt", FakeCompositionTemplate());
    // The true flag selects the text document job, which changes the caption to Word and the class
    // named in the error to TOOWriter.
    reports->RunReportCommand(QStringLiteral("2. Состав объекта.fodt"), true, Recording());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Word"));
    EXPECT_TRUE(boxes[0].text.startsWith(
        QStringLiteral("Microsoft Word или OpenOffice не установлен.\rCant connect to TOOWriter.")));
}

TEST_F(LauncherTest, ADamagedTemplateIsRefusedBeforeTheFiller)
{
    office::FakeDocument damaged;
    // The office loads this file without complaint, but as a text document where the command needs
    // a spreadsheet, so the kind has to be checked after loading.
    damaged.Kind = QStringLiteral("writer");
    Template("Техпаспорт (инд.жил.дом).fods", damaged);
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_TEHPAS));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Excel"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Файл имеет неправильный формат или не существует. "
                                            "Возможно не хватает прав на папке программы.\r"
                                            "Шаблон не является электронной таблицей."));
    EXPECT_TRUE(office.LastDocument().Closed);
    // The real filler of the command is in play here, so an empty store list shows that the job
    // ended before anything was saved.
    EXPECT_TRUE(office.LastDocument().Stores.empty());

    // Too few sheets for the passport.
    boxes.clear();
    // The same file name now yields a spreadsheet of 3 sheets where this passport needs 9. The
    // kind check passes and the sheet count check refuses it, giving both numbers.
    Template("Техпаспорт (инд.жил.дом).fods", office::FakeDocument::Spreadsheet(3));
    editor.actions->Execute(ACT_REPORT_TEHPAS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("В шаблоне листов: 3, нужно: 9.")));
}

TEST_F(LauncherTest, ATemplateGoneByTheTimeTheJobRunsIsNotFound)
{
    common::TMessages messages;
    reports->Launcher().ReportTemplateXls = templates + QStringLiteral("/нет.fods");
    // Called directly, so the check made by the command is skipped and the job's own check has to
    // catch the missing file. Slot 2 of the messages takes the text for the user, slot 3 the
    // detail.
    reports->OpenExcelAndRunReport(messages);
    EXPECT_EQ(messages[2], QStringLiteral("Файл не найден."));
    EXPECT_EQ(messages[3], QStringLiteral("not FileExists(") + templates + "/нет.fods)");

    common::TMessages again;
    // The last argument makes the run quiet: the error stays readable in the wait window and no
    // box is raised.
    reports->Launcher().RunExcelReport(templates + QStringLiteral("/другой.xls"), Recording(), {},
                                       {}, true);
    EXPECT_EQ(common::FormWait().Error(), QStringLiteral("Файл не найден."));
    EXPECT_TRUE(boxes.empty()); // quiet
    EXPECT_EQ(fills, 0);
}

TEST_F(LauncherTest, AnErrorOfTheFillerIsShownAndTheDocumentClosedAllTheSame)
{
    Template("7. Экспликация.fods", FakeExplicationTemplate());
    reports->RunReportCommand(QStringLiteral("7. Экспликация.fods"), false,
                              Recording([](office::TOpenOffice&, common::TMessages& m) {
                                  // Slots 2 and 3 are joined by a carriage return into one error
                                  // box, so a filler reports failure by filling them and returning
                                  // normally.
                                  m[2] = QStringLiteral("Ошибка заполнения данных.");
                                  m[3] = QStringLiteral("detail");
                              }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Ошибка заполнения данных.\rdetail"));

    // An exception that leaves the filler ends the job with its message.
    boxes.clear();
    reports->RunReportCommand(QStringLiteral("7. Экспликация.fods"), false,
                              Recording([](office::TOpenOffice&, common::TMessages&) {
                                  // The exception must not skip the cleanup: the document is
                                  // closed, the template path cleared and nothing shown, just as
                                  // after a normal end.
                                  throw office::OfficeError(QStringLiteral("store failed"));
                              }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Excel"));
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("store failed")));
    EXPECT_TRUE(office.LastDocument().Closed);
    EXPECT_TRUE(reports->Launcher().ReportTemplateXls.isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    // A warning comes as a warning box.
    boxes.clear();
    reports->RunReportCommand(QStringLiteral("7. Экспликация.fods"), false,
                              Recording([](office::TOpenOffice&, common::TMessages& m) {
                                  // Slot 0 holds warnings, which alone turn the box from an error
                                  // into a warning.
                                  m[0] = QStringLiteral("Прервано пользователем.");
                              }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, common::MessageKind::Warning);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Прервано пользователем."));
}

TEST_F(LauncherTest, AReportThatBrokeOffIsShownAsFarAsItWasFilled)
{
    Template("7. Экспликация.fods", FakeExplicationTemplate());
    ReportProject& project = editor.project;
    project.AddFloor(1, QStringLiteral("А"), QStringLiteral("1"));
    project.AddFloor(2, QStringLiteral("А"), QStringLiteral("2"));
    project.AddRoom(1, Room("А", "1", "001", "Комната", "Жилая", "10"));
    // Floor 2 stays listed but its room table is gone, so the query fails after floor 1 has been
    // written. That leaves a report with real content to keep.
    project.DropDataset(QStringLiteral("room_2"));
    // Has to follow the floors and rooms, as the command takes its choice of floors from the
    // chooser.
    editor.FillChooser();
    ASSERT_TRUE(editor.actions->Execute(ACT_REPORT_POETAZH));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Ошибка запроса данных.")));
    // After the error box, the rows of floor 1 in a file that says it is not complete.
    EXPECT_EQ(shown, QStringList{project.Session +
                                 QStringLiteral("/ТД/7. Экспликация А (не завершен).xls")});
    EXPECT_EQ(office.LastDocument().Shown(0, 11, 5), QStringLiteral("Итого по этажу 1"));
    EXPECT_TRUE(office.LastDocument().Closed);
}

TEST_F(LauncherTest, TheWordJobOpensATextDocument)
{
    Template("2. Состав объекта.fodt", FakeCompositionTemplate());
    bool writer = false;
    reports->RunReportCommand(QStringLiteral("2. Состав объекта.fodt"), true,
                              Recording([&](office::TOpenOffice& d, common::TMessages&) {
                                  // The filler receives the base type, so the cast is what tells a
                                  // text document from a spreadsheet.
                                  writer = dynamic_cast<office::TOOWriter*>(&d) != nullptr;
                              }));
    EXPECT_TRUE(writer);
    EXPECT_EQ(panelDuringFill, QStringLiteral("Запуск OO Writer..."));
    EXPECT_TRUE(reports->Launcher().ReportTemplateDoc.isEmpty());
    EXPECT_EQ(common::FormWait().ResultCaption(), QStringLiteral("Word"));
}

} // namespace
} // namespace reports::test
