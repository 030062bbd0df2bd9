/*
 * Runs the main window and its real project controller through a project's life: created, saved,
 * reopened, refused, given floors, cached and closed. A command such as ACT_FILE_SAVEASExecute
 * runs against the fixture's temporary folders, and the effects are then read from the working
 * copy, the .dat file, the floor chooser, the window title and the recorded boxes. Answers must be
 * queued before the command that asks for them: an empty fileAnswers queue acts as a cancelled
 * file dialog. TakeBoxTexts empties the record of boxes, so a step that counts boxes depends on
 * the previous step having drained them.
 */
#include "tests/app/project_fixture_app.h"
#include "tests/project/project_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/test_support.h"

#include "common/form_dialog.h"
#include "common/program_paths.h"
#include "common/recent_files.h"
#include "common/start_window.h"
#include "common/text_file.h"
#include "engine/edit_history.h"
#include "engine/map_control.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/floor_dialogs.h"
#include "project/house_prop.h"
#include "walls/wall_combine.h"
#include "walls/wall_records.h"
#include "walls/wall_tools.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

using namespace project::action_names;

using kvz::test::DigestOf;
using kvz::test::FileBytes;
using kvz::test::LifecycleTest;

namespace {

// Cyrillic texts pass through here so that their bytes are decoded as UTF-8 before they are
// compared with window and message texts. Control characters such as the '\r' between the lines of
// a box come through unchanged.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Names in the map's own order, from the top layer down: after a floor switch the first is
// cosmetic_2@kvz and the last is dist_right@kvz, which lies under the floor. Tests on drawing
// order rely on this.
QStringList LayerNames(engine::MapControl* map)
{
    QStringList names;
    // The engine's collections count from 1, so the loop runs up to and including Count().
    for (int i = 1; i <= map->Layers().Count(); ++i)
        names << map->Layers().Item(i)->Name();
    return names;
}

// Every key of every section of an INI file, in file order.
QStringList IniContent(const QString& path)
{
    QStringList lines;
    // An unreadable file gives an empty list, the same as an empty one. Section headers are kept
    // among the lines and nothing is sorted, so comparing two results also compares the order of
    // sections and keys.
    for (const QString& line :
         common::ReadTextFile(path).value_or(QString()).split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

} // namespace

// A new project has no file of the user's yet: it exists as kvz.sdb and kvz.dat in a session
// folder under Cache, and its project file name stays empty until the first save.
TEST_F(LifecycleTest, ANewProjectIsAWorkingCopyWithFloorOneAndTheSitePlan)
{
    pc->ACT_FILE_NEWExecute();
    ASSERT_TRUE(pc->ProjectOpen());
    EXPECT_TRUE(Session().startsWith(programDir.path() + QStringLiteral("/Cache/")));
    EXPECT_EQ(State().WorkFilePath, Session() + QStringLiteral("/kvz.sdb"));
    EXPECT_TRUE(QFileInfo::exists(Session() + QStringLiteral("/kvz.sdb")));
    EXPECT_TRUE(QFileInfo::exists(Session() + QStringLiteral("/kvz.dat")));
    // The site plan stands first in the chooser although floor 1 is the one shown. It is a special
    // floor with the number 99, so it doesn't count in OrdinaryFloorCount, which stays 1.
    EXPECT_EQ(ComboItems(), QStringList({U("межевой план"), U("А; 1-й этаж; 1 кв")}));
    EXPECT_EQ(Combo()->currentText(), U("А; 1-й этаж; 1 кв"));
    EXPECT_EQ(State().CurFloorNum, 1);
    EXPECT_EQ(State().OrdinaryFloorCount, 1);
    // Without an argument the suffix is that of the shown floor; with a caption it is looked up
    // among the project's floors. The suffix is what completes dataset names such as object_1 or
    // blago_99.
    EXPECT_EQ(pc->FloorSuffix(), QStringLiteral("1"));
    EXPECT_EQ(pc->FloorSuffix(U("межевой план")), QStringLiteral("99"));
    EXPECT_EQ(form->windowTitle(), common::MainCaption() + U(" (Проект: )"));
    // Creating the datasets writes a good deal into the working copy, yet it must not count as a
    // change, or leaving an untouched new project would raise the save question.
    EXPECT_FALSE(pc->ProjectModified());
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("blago_99")));
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("dist_right")));
    // The floor's layers and the grid frame.
    const QStringList layers = LayerNames(form->QuonMap());
    for (const char* name : {"room_1@kvz", "main_1@kvz", "object_1@kvz", "x_1@kvz",
                             "cosmetic_1@kvz", "grid_top@kvz", "dist_right@kvz"})
        EXPECT_TRUE(layers.contains(QLatin1String(name))) << name;
    // The datasets of floor 99 exist, but the map holds the layers of the shown floor and the grid
    // frame, not those of the other floors.
    EXPECT_FALSE(layers.contains(QStringLiteral("room_99@kvz")));
    const engine::Layer* main = form->QuonMap()->Layers().Item(QStringLiteral("main_1@kvz"));
    EXPECT_FALSE(main->Option5());
    EXPECT_FALSE(main->Option6());
    const engine::Layer* grid = form->QuonMap()->Layers().Item(QStringLiteral("grid_left@kvz"));
    EXPECT_FALSE(grid->Option5());
    EXPECT_TRUE(grid->Option6());
    EXPECT_EQ(grid->Style().Color, 0x0000FFu);
    EXPECT_TRUE(TakeBoxTexts().isEmpty());
}

// Compares digests and .dat lines taken before the save with those of the saved file and of the
// reopened working copy. A record, dataset or key lost on either trip makes one of the comparisons
// fail.
TEST_F(LifecycleTest, SavedAndReopenedTheProjectKeepsEveryDatasetRecordAndDatKey)
{
    pc->ACT_FILE_NEWExecute();
    // The fourth and fifth arguments make the caption: floor 2 and flat 5 become "А; 2-й этаж; 5
    // кв". The sixth is the building type, stored under the key Tip.
    pc->AddFloor(U("А"), QStringLiteral("2"), QStringLiteral("1990"), QStringLiteral("2"),
                 QStringLiteral("5"), QStringLiteral("0"), U("Дом"));
    // A floor word in place of a number and no flat: the caption is then just "Б; мансарда", with
    // neither the "-й этаж" nor the "кв" part.
    pc->AddFloor(U("Б"), QStringLiteral("1"), QString(), U("мансарда"), QString(),
                 QStringLiteral("0"), QString());
    pc->AddSpecialFloor(project::kPrint2Floor);
    ASSERT_TRUE(common::LastError().isEmpty()) << common::LastError().toStdString();
    ASSERT_TRUE(kvz::test::AddRecords(*pc->Kvz(), 2, 25));
    ASSERT_TRUE(kvz::test::AddRecords(*pc->Kvz(), 99, 3));
    // Written straight into the working .dat, past the controller, so the round trip also covers a
    // key of the DATA section that none of the floor calls above sets.
    ASSERT_TRUE(common::IniWriteString(State().DatFilePath, QStringLiteral("DATA"),
                                       QStringLiteral("Ulica"), U("Советская")));
    EXPECT_TRUE(pc->ProjectModified());
    engine::Workspace* ws = form->Workspace();
    const QString before = DigestOf(*ws, *pc->Kvz());
    const QStringList datBefore = IniContent(State().DatFilePath);

    const QString target = File(QStringLiteral("house.sdb"));
    // The answer has no extension, while the project file expected below is house.sdb: the save
    // completes the name. The title and ProjectFileName must both carry the completed path.
    fileAnswers.push_back(File(QStringLiteral("house")));
    pc->ACT_FILE_SAVEExecute(); // a new project: the save dialog
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, U("Сохранить проект как"));
    EXPECT_EQ(State().ProjectFileName, target);
    EXPECT_EQ(form->windowTitle(), common::MainCaption() + U(" (Проект: ") + target + ')');
    EXPECT_FALSE(pc->ProjectModified());
    // DigestOf has two forms, one for an open datasource and one for a file path. They have to
    // agree on equal content, since the working copy and the saved file are compared through them.
    EXPECT_EQ(DigestOf(target), before);

    // Reopened from the file: another working copy, the same project.
    const QString firstSession = Session();
    State().LastProjectPath = target;
    // With false the open takes its path from State().LastProjectPath, so that must be set first.
    // No file answer is queued here; a path asked for in a dialog would come back empty.
    pc->ACT_FILE_OPENExecute(false);
    // The file is the one already open, so the command asks first. The fixture answers Yes
    // whenever a box offers it, which lets the open go on to a new session folder.
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Проект: ") + target + U(" уже открыт.") + '\r' +
                                           U("Открыть заново?")}));
    ASSERT_TRUE(pc->ProjectOpen());
    EXPECT_NE(Session(), firstSession);
    // The working copy takes the file name of the project it was made from: house.sdb here, where
    // the new project above had kvz.sdb.
    EXPECT_EQ(State().WorkFilePath, Session() + QStringLiteral("/house.sdb"));
    EXPECT_EQ(DigestOf(*ws, *pc->Kvz()), before);
    EXPECT_EQ(IniContent(State().DatFilePath), datBefore);
    // Special floors come first, 99 before 97, then the ordinary ones in the order they were
    // added. The floor shown after an open is 1, not the first entry of the list.
    EXPECT_EQ(ComboItems(),
              QStringList({U("межевой план"), U("план для печати 2"), U("А; 1-й этаж; 1 кв"),
                           U("А; 2-й этаж; 5 кв"), U("Б; мансарда")}));
    EXPECT_EQ(State().CurFloorNum, 1);
    EXPECT_FALSE(pc->ProjectModified());
    EXPECT_EQ(pc->RecentPaths().value(0), target);
    EXPECT_EQ(TakeBoxTexts(), QStringList());
}

TEST_F(LifecycleTest, SavingOverAProjectKeepsABackupUnlessSwitchedOff)
{
    const QString target = SavedNewProject(QStringLiteral("house.sdb"));
    // Read before the second save, because that save replaces the file. The backup has to match
    // these bytes, which shows that it holds the previous state and not the one being saved.
    const QByteArray first = FileBytes(target);
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    pc->ACT_FILE_SAVEExecute();
    // A backup is a folder inside the session folder whose name ends in " копия". The first save
    // had nothing to replace and left none, so exactly one is expected after the second.
    const QStringList backups =
        QDir(Session()).entryList({U("* копия")}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(backups.size(), 1);
    const QString backup = Session() + '/' + backups[0];
    EXPECT_EQ(FileBytes(backup + QStringLiteral("/house.sdb")), first);
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/house.sdd")));
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/house.dat")));
    EXPECT_TRUE(QFileInfo::exists(Session() + QStringLiteral("/ws")));

    // With this option on, the next save must add no folder. The count therefore stays at 1, and
    // the digests below show that the save itself was still carried out.
    SetOption(ACT_CASHE_NO_COPIES, true);
    pc->AddFloor(U("А"), QStringLiteral("3"), QString(), QStringLiteral("3"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    pc->ACT_FILE_SAVEExecute();
    EXPECT_EQ(QDir(Session()).entryList({U("* копия")}, QDir::Dirs | QDir::NoDotAndDotDot).size(),
              1);
    EXPECT_EQ(DigestOf(target), DigestOf(*form->Workspace(), *pc->Kvz()));

    // Save as elsewhere: the caption and the project file follow.
    const QString other = File(QStringLiteral("other.sdb"));
    fileAnswers.push_back(other);
    // After a save elsewhere the project belongs to the new file: later saves go there. The old
    // file keeps its content, which is why the two digests are still equal at this point.
    pc->ACT_FILE_SAVEASExecute();
    EXPECT_EQ(State().ProjectFileName, other);
    EXPECT_TRUE(form->windowTitle().endsWith(other + ')'));
    EXPECT_EQ(DigestOf(other), DigestOf(target));
    EXPECT_TRUE(TakeBoxTexts().isEmpty());
}

TEST_F(LifecycleTest, AFileWithoutMainOneIsNoProject)
{
    const QString path = File(QStringLiteral("plan.sdb"));
    {
        // The workspace lives in this block alone, so the datasource is closed before the file's
        // bytes are taken and before the controller opens it.
        engine::Workspace ws;
        auto ds = ws.CreateDataSource(path, QStringLiteral("x"), 14);
        ASSERT_TRUE(ds);
        // A real datasource with a room dataset but no main_1. The presence of main_1 is what
        // makes a file a project, so this one must be refused although it opens without trouble.
        ASSERT_TRUE(ds->CreateDataset(QStringLiteral("room_1"), 149, 0, project::CreationBounds()));
    }
    const QByteArray bytes = FileBytes(path);
    State().LastProjectPath = path;
    pc->ACT_FILE_OPENExecute(false);
    const QStringList texts = TakeBoxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], path + '\r' + U("Файл не содержит проекта."));
    // A new empty project instead.
    ASSERT_TRUE(pc->ProjectOpen());
    // A refused open doesn't leave the window without a project: a new unnamed one takes over. The
    // refused path must appear neither as the project file nor among the recent files.
    EXPECT_EQ(State().ProjectFileName, QString());
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("main_1")));
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_TRUE(pc->RecentPaths().isEmpty());
}

namespace {

// The message gives its reason in Russian and names only the user's files: with them taken out,
// no Latin letter is left (no text of the engine or of SQLite), and the program's private
// working folder is not named.
void ExpectRussianNamingOnly(const QString& text, QStringList userPaths)
{
    // Longest first, since one path may be the beginning of another. Taking "/t/house" out of
    // "/t/house.sdb" first would leave ".sdb", and its Latin letters would fail the check below.
    // The list is taken by value, so the caller's order is unaffected.
    std::sort(userPaths.begin(), userPaths.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString rest = text;
    for (const QString& p : userPaths)
        rest.remove(p);
    EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << text.toStdString();
    // Looked for in the whole text rather than in what is left of it, so a path in the working
    // folder is found even if the caller listed it among the user's paths.
    EXPECT_FALSE(text.contains(common::CacheDir())) << text.toStdString();
}

} // namespace

// Each case makes a file, damages it and opens it. The refusal names the file, says it holds no
// project and adds a second line where a reason is known. Afterwards the file must still have the
// bytes it had after the damage.
TEST_F(LifecycleTest, ADamagedProjectFileIsToldAndLeftAsItIs)
{
    const QString good = SavedNewProject(QStringLiteral("good.sdb"));
    const QString noProject = U("Файл не содержит проекта.");
    const QString damaged = U("Файл поврежден или обрезан.");
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        QString reason; // the line after "Файл не содержит проекта.", if any
    } cases[] = {
        {"garbage.sdb",
         [](const QString& p) {
             // One byte repeated has nothing of a project about it, so the reason stays empty: the
             // box ends after the line saying that there is no project. A file cut short, further
             // down, does get a reason.
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(8192, '\x5a'));
         },
         {}},
        // Any file with the name of a project, its geometry file beside it.
        {"x.sdb",
         [](const QString& p) {
             for (const QString& f : {p, project::SddPathFor(p)}) {
                 QFile file(f);
                 file.open(QIODevice::WriteOnly);
                 QByteArray bytes(3000, '\0');
                 // The content differs from run to run, and the expected text is the same for
                 // whatever comes out. Both the .sdb and its .sdd are filled this way, so a
                 // missing geometry file can't be the reason given.
                 for (char& b : bytes)
                     b = static_cast<char>(QRandomGenerator::global()->bounded(256));
                 file.write(bytes);
             }
         },
         {}},
        {"cut.sdb",
         [&](const QString& p) {
             QFile::copy(good, p);
             QFile::copy(project::SddPathFor(good), project::SddPathFor(p));
             QFile f(p);
             // The beginning of a real project is intact and its second half is gone, with the
             // geometry file complete beside it. This has to be told as damage, not merely as a
             // file without a project.
             f.resize(f.size() / 2);
         },
         damaged},
        {"stub.sdb",
         [&](const QString& p) {
             QFile::copy(good, p);
             QFile::copy(project::SddPathFor(good), project::SddPathFor(p));
             QFile f(p);
             // Sixty bytes leave little more than the start of the file. It must still be
             // recognised as a project cut short and get the same reason as the half file.
             f.resize(60);
         },
         damaged},
        {"nosdd.sdb", [&](const QString& p) { QFile::copy(good, p); },
         U("Не найден файл геометрии проекта ") + File(QStringLiteral("nosdd.sdd")) + '.'},
    };
    for (const Case& c : cases) {
        const QString path = File(QLatin1String(c.name));
        c.damage(path);
        // Taken after the damage and before the open: the comparison at the end of the round is
        // about what the open does to the file, not about the damage.
        const QByteArray bytes = FileBytes(path);
        State().LastProjectPath = path;
        pc->ACT_FILE_OPENExecute(false);
        const QStringList texts = TakeBoxTexts();
        // Exactly one box per case. The round before left a new, unchanged project open, so no
        // save question comes in between.
        ASSERT_EQ(texts.size(), 1) << c.name;
        EXPECT_EQ(texts[0], QString(path + '\r' + noProject +
                                    (c.reason.isEmpty() ? QString() : '\r' + c.reason)))
            << c.name << ": " << texts[0].toStdString();
        // Both paths are passed because the text for the missing geometry file names the .sdd and
        // the others name the .sdb. A path that isn't in the text is removed without effect.
        ExpectRussianNamingOnly(texts[0], {path, project::SddPathFor(path)});
        EXPECT_TRUE(pc->ProjectOpen());
        EXPECT_EQ(State().ProjectFileName, QString());
        EXPECT_EQ(FileBytes(path), bytes) << c.name;
    }
}

// A full disk and a read-only one, as a real file system gives them (root writes into any folder
// whatever its permissions say): every save says why in Russian, names the user's project, and
// leaves the project there byte for byte; the open whose working copy does not fit says so too.
TEST_F(LifecycleTest, SavesOntoAFullOrReadOnlyDiskSayWhyAndLeaveTheProjectAsItWas)
{
    struct Case {
        const char* name;
        bool full;
        QString reason;
    } cases[] = {
        {"full", true, U("на диске нет свободного места")},
        {"read-only", false, U("нет прав на запись или диск доступен только для чтения")},
    };
    for (const Case& c : cases) {
        // A disk of 4 MiB (4 << 20 bytes) for each case, gone at the end of the round. Where such
        // a disk can't be set up the test is skipped, not failed.
        kvz::test::ScratchMount disk(4 << 20);
        if (!disk.Failure().isEmpty())
            GTEST_SKIP() << "a file system of the test's own is needed: "
                         << disk.Failure().toStdString();
        pc->ACT_FILE_NEWExecute();
        const QString target = QDir(disk.Path()).filePath(QStringLiteral("house.sdb"));
        fileAnswers.push_back(target);
        pc->ACT_FILE_SAVEASExecute();
        ASSERT_EQ(State().ProjectFileName, target)
            << c.name << ": " << TakeBoxTexts().join('\n').toStdString();
        // Gives the second save something to write. The change must come after the first save,
        // which has to succeed while the disk still has room and can be written.
        pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"),
                     QStringLiteral("1"), QStringLiteral("0"), QString());
        // Filled or made read-only only now, with the project already on it. The three files of
        // the project, .sdb, .sdd and .dat, are then read as the state that a failed save must
        // leave.
        ASSERT_TRUE(c.full ? disk.Fill() : disk.MakeReadOnly()) << c.name;
        QStringList files;
        std::vector<QByteArray> before;
        for (const QString& f :
             {target, project::SddPathFor(target), project::DatPathFor(target)}) {
            files << f;
            before.push_back(FileBytes(f));
        }
        TakeBoxTexts();
        pc->ACT_FILE_SAVEExecute();
        const QStringList texts = TakeBoxTexts();
        ASSERT_EQ(texts.size(), 1) << c.name;
        EXPECT_EQ(texts[0],
                  QString(U("Ошибка сохранения с сообщением : ") +
                          U("Невозможно записать файл проекта %1: %2.").arg(target, c.reason)))
            << c.name << ": " << texts[0].toStdString();
        ExpectRussianNamingOnly(texts[0], files);
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(FileBytes(files[i]), before[static_cast<std::size_t>(i)])
                << c.name << " " << files[i].toStdString();
        // A failed save must not clear the change mark; otherwise the next close would drop the
        // added floor without asking.
        EXPECT_TRUE(pc->ProjectModified()) << c.name;
        // Closed while the disk is still there: it disappears with the variable at the end of this
        // round, and the next round begins with a new project.
        pc->CloseProject();
    }

    // An open while the disk of the program's working folders is full: the working copy does
    // not fit.
    const QString project = SavedNewProject(QStringLiteral("house.sdb"));
    // The project was saved in the ordinary temporary folder and is closed before the program
    // folder moves. The file to open is therefore readable, and the failure can come from the
    // working copy alone.
    pc->CloseProject();
    TakeBoxTexts();
    kvz::test::ScratchMount programDisk(1 << 20);
    ASSERT_TRUE(programDisk.Failure().isEmpty()) << programDisk.Failure().toStdString();
    // From here new working folders are made on the small disk. Declared after programDisk, this
    // is destroyed before it, so the variable is set back while the disk still exists.
    const kvz::test::ScopedEnv onTheFullDisk("QUONKVZRU_PROGRAM_DIR", programDisk.Path().toUtf8());
    ASSERT_TRUE(programDisk.Fill());
    const QByteArray bytes = FileBytes(project);
    State().LastProjectPath = project;
    pc->ACT_FILE_OPENExecute(false);
    const QStringList texts = TakeBoxTexts();
    // More than one box may follow, since the disk stays full after the failed open. The first is
    // the one that explains the failure, so the checks are limited to it.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].startsWith(U("Ошибка с сообщением : ")) && texts[0].contains(project) &&
                texts[0].endsWith(U(": на диске нет свободного места.")))
        << texts[0].toStdString();
    ExpectRussianNamingOnly(texts[0], {project});
    EXPECT_EQ(FileBytes(project), bytes);
}

TEST_F(LifecycleTest, AnOldProjectIsUpgradedInItsWorkingCopyOnly)
{
    // main_1 and a room dataset of an earlier version, no blago_99, no .dat.
    const QString path = File(QStringLiteral("old.sdb"));
    {
        engine::Workspace ws;
        auto ds = ws.CreateDataSource(path, QStringLiteral("x"), 14);
        ASSERT_TRUE(ds);
        ASSERT_TRUE(ds->CreateDataset(QStringLiteral("main_1"), 5, 0, project::CreationBounds()));
        auto room = ds->CreateDataset(QStringLiteral("room_1"), 149, 0, project::CreationBounds());
        engine::FieldInfo f;
        f.Name = QStringLiteral("room_number");
        f.FieldType = 10;
        f.Size = 10;
        ASSERT_TRUE(room->CreateField(f));
        // The condition is false for each record, so the query gives an empty recordset that
        // serves for adding. AddNew(nullptr) then makes a record without a geometry, and nothing
        // is stored until Update().
        auto rs = room->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(nullptr));
        rs->SetFieldValue(QStringLiteral("room_number"), QStringLiteral("7"));
        ASSERT_TRUE(rs->Update());
    }
    const QByteArray bytes = FileBytes(path);
    State().LastProjectPath = path;
    pc->ACT_FILE_OPENExecute(false);
    const QStringList texts = TakeBoxTexts();
    ASSERT_EQ(texts.size(), 1);
    // A missing .dat is told but doesn't stop the open, unlike a missing .sdd or main_1. The
    // project opens under its own path and its floor description is made anew.
    EXPECT_TRUE(texts[0].startsWith(U("Не найден файл описания слоев (.dat).")));
    ASSERT_TRUE(pc->ProjectOpen());
    EXPECT_EQ(State().ProjectFileName, path);
    const auto room = pc->Kvz()->Datasets().Item(QStringLiteral("room_1"));
    // Two fields that the old room dataset lacks are added to the working copy, and the record
    // written above keeps its room number. An upgrade that replaced the dataset instead of
    // extending it would lose the 7.
    EXPECT_TRUE(room->GetFieldInfo(QStringLiteral("kvtype")));
    EXPECT_TRUE(room->GetFieldInfo(QStringLiteral("area_calc")));
    EXPECT_EQ(room->Query(QString())->GetFieldValueText(QStringLiteral("room_number")),
              QStringLiteral("7"));
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("blago_99")));
    EXPECT_EQ(common::IniReadString(State().DatFilePath, QStringLiteral("LAYER_1"),
                                    QStringLiteral("Etazh")),
              QStringLiteral("1"));
    // One entry and no site plan: the description made for a missing .dat has floor 1 only. The
    // blago_99 dataset exists all the same, so a dataset alone doesn't put a floor in the chooser.
    EXPECT_EQ(ComboItems(), QStringList({U("А; 1-й этаж; 1 кв")}));
    // The user's file is untouched until a save; the upgrade alone is no change to ask about.
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_FALSE(QFileInfo::exists(project::DatPathFor(path)));
    EXPECT_FALSE(pc->ProjectModified());
}

TEST_F(LifecycleTest, ADatWithBadSectionsIsToldAndNothingIsLost)
{
    const QString path = SavedNewProject(QStringLiteral("house.sdb"));
    // Another project takes the place of house.sdb first. Opening a file that is still open would
    // add a question to the boxes counted below.
    pc->ACT_FILE_NEWExecute();
    // Two sections are wrong in different ways: LAYER_1 says IndexSloya=3, which contradicts its
    // own name, and LAYER_zz has no number. LAYER_99 and LAYER_4 are in order, but floor 4 has no
    // datasets in the file.
    ASSERT_TRUE(common::WriteTextFile(
        project::DatPathFor(path),
        U("[LAYER_1]\r\nLitera=А\r\nEtazh=1\r\nKvartira=1\r\nIndexSloya=3\r\n[LAYER_zz]\r\nA=1\r\n"
          "[LAYER_99]\r\nEtazh=абрис\r\nIndexSloya=99\r\n[LAYER_4]\r\nLitera=Б\r\nEtazh=4\r\n"
          "Kvartira=2\r\nIndexSloya=4\r\n")));
    State().LastProjectPath = path;
    pc->ACT_FILE_OPENExecute(false);
    const QStringList texts = TakeBoxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(U("Описание слоев в файле .dat повреждено:")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("LAYER_zz")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("LAYER_1")));
    // LAYER_1 is reported but its floor is kept, since its letter, floor and flat can be read.
    // LAYER_zz gives no floor. The chooser thus has three entries for four sections.
    EXPECT_EQ(ComboItems(),
              QStringList({U("межевой план"), U("А; 1-й этаж; 1 кв"), U("Б; 4-й этаж; 2 кв")}));
    // Floor 4 had no datasets: it got them, and can be shown.
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("object_4")));
    // Entry 2, counted from 0, is "Б; 4-й этаж; 2 кв". Selecting it runs the usual floor switch,
    // which needs the datasets that the open has just made.
    Combo()->setCurrentIndex(2);
    EXPECT_EQ(State().CurFloorNum, 4);
    EXPECT_TRUE(LayerNames(form->QuonMap()).contains(QStringLiteral("object_4@kvz")));
}

TEST_F(LifecycleTest, FloorsAreAddedRefusedAndDeleted)
{
    pc->ACT_FILE_NEWExecute();
    project::TFormFloorAdd& add = pc->FloorAddDialog();
    std::function<void()> fill;
    // Stands in for showing the dialog: it fills the fields and presses OK once. BOkClick returns
    // the text of an error, or an empty string when the input is accepted. As fill is captured by
    // reference, assigning a new one below changes what the next run enters.
    pc->SetDialogRunner([&](QDialog& d) {
        EXPECT_EQ(&d, &add);
        fill();
        return add.BOkClick().isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // A kind other than "Этаж" stores its word whatever "Этаж:" holds.
    fill = [&] {
        add.SetKind(4);
        add.EEtazh()->setText(QStringLiteral("5"));
        add.EKvartira()->setText(QStringLiteral("1-10"));
    };
    pc->ACT_FLOOR_ADDExecute();
    // The kind chosen last leaves its mark on the dialog, which is one object used again for each
    // run. The field is locked for a kind with a word of its own and must be free again once kind
    // 0 is set, as checked further down.
    EXPECT_TRUE(add.EEtazh()->isReadOnly());
    EXPECT_EQ(ComboItems().last(), U("А; мансарда; 1-10 кв"));
    EXPECT_EQ(common::IniReadString(State().DatFilePath, QStringLiteral("LAYER_2"),
                                    QStringLiteral("Etazh")),
              U("мансарда"));
    // The same floor twice is refused: it could never be told apart.
    pc->ACT_FLOOR_ADDExecute();
    // The runner entered the same values a second time. The dialog itself accepts them; the
    // refusal comes as a box from the command, and the chooser stays at three entries: site plan,
    // floor 1 and мансарда.
    QStringList texts = TakeBoxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(U("уже есть в проекте")));
    EXPECT_EQ(ComboItems().size(), 3);
    // "Этажей:" 0 keeps the dialog open.
    fill = [&] {
        add.SetKind(0);
        add.EEtazhei()->setText(QStringLiteral("0"));
    };
    // Filled and pressed directly, without the command, so that the error text itself can be
    // compared. Nothing is added by this step.
    fill();
    EXPECT_EQ(add.BOkClick(), U("Поле не может иметь нулевое значение."));
    fill = [&] {
        add.SetKind(0);
        add.EEtazhei()->setText(QStringLiteral("3"));
        add.EEtazh()->setText(QStringLiteral("3"));
        add.EKvartira()->setText(QStringLiteral("1"));
    };
    pc->ACT_FLOOR_ADDExecute();
    EXPECT_FALSE(add.EEtazh()->isReadOnly());
    EXPECT_EQ(ComboItems().last(), U("А; 3-й этаж; 1 кв"));
    EXPECT_EQ(pc->FloorSuffix(U("А; 3-й этаж; 1 кв")), QStringLiteral("3"));

    // Special floors: each once, in the order 99, 98, 97 at the top.
    pc->AddSpecialFloor(project::kPrint1Floor);
    pc->AddSpecialFloor(project::kPrint1Floor);
    // The second call for the same special floor adds nothing and says so in a box; the first was
    // silent.
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Слой печати 1 уже существует.")}));
    pc->AddSpecialFloor(project::kPrint2Floor);
    EXPECT_EQ(ComboItems().mid(0, 3),
              QStringList({U("межевой план"), U("план для печати 1"), U("план для печати 2")}));
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("object_97")));

    // Deleting: the base floor never; the shown floor after a confirmation.
    Combo()->setCurrentIndex(Combo()->findText(U("А; 1-й этаж; 1 кв")));
    pc->DeleteCurrentFloor();
    // Refused without a question. Three ordinary floors exist at this moment, so the reason is
    // that this is the base floor; at the end of the test the same floor is refused for being the
    // only one left.
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Вы не можете удалить базовый слой.")}));
    Combo()->setCurrentIndex(Combo()->findText(U("А; мансарда; 1-10 кв")));
    ASSERT_EQ(State().CurFloorNum, 2);
    answer = [](const common::MessageRequest&) { return int(common::mrCancel); };
    pc->DeleteCurrentFloor();
    EXPECT_TRUE(pc->Kvz()->Datasets().Item(QStringLiteral("main_2")));
    answer = nullptr;
    pc->DeleteCurrentFloor();
    texts = TakeBoxTexts();
    // The boxes weren't drained after the cancelled attempt, so both questions are here: the first
    // was answered with Cancel, the second with the fixture's default.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], U("Удалить слой \"А; мансарда; 1-10 кв\"?"));
    for (const char* kind : {"main_2", "room_2", "object_2", "x_2", "cosmetic_2"})
        EXPECT_FALSE(pc->Kvz()->Datasets().Item(QLatin1String(kind))) << kind;
    EXPECT_FALSE(common::IniSectionExists(State().DatFilePath, QStringLiteral("LAYER_2")));
    EXPECT_FALSE(ComboItems().contains(U("А; мансарда; 1-10 кв")));
    // Floors 1 and 3 remain, so number 2 is free and is handed out next. Section names and dataset
    // suffixes both use this number, which is why the old LAYER_2 and its datasets had to be gone
    // completely.
    EXPECT_EQ(State().OrdinaryFloorCount, 2);
    // The next floor reuses the free number.
    EXPECT_EQ(project::NextFreeFloorIndex(State().FloorList), 2);
    // A special floor can be deleted; the only ordinary floor cannot.
    Combo()->setCurrentIndex(Combo()->findText(U("план для печати 2")));
    pc->DeleteCurrentFloor();
    EXPECT_FALSE(pc->Kvz()->Datasets().Item(QStringLiteral("main_97")));
    Combo()->setCurrentIndex(Combo()->findText(U("А; 3-й этаж; 1 кв")));
    pc->DeleteCurrentFloor();
    EXPECT_EQ(State().OrdinaryFloorCount, 1);
    // Drops the confirmations of the last two deletions, leaving the final refusal as the sole
    // text to compare.
    TakeBoxTexts();
    Combo()->setCurrentIndex(Combo()->findText(U("А; 1-й этаж; 1 кв")));
    pc->DeleteCurrentFloor();
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Вы не можете удалить единственный этаж.")}));
}

TEST_F(LifecycleTest, DuplicatingAFloorIsOneStepThatUndoTakesBack)
{
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    // Twelve records in the source and three in the target. The different counts tell the outcomes
    // apart: 12 is a copy that replaced the target, 15 would be one that added to it, and 3 is the
    // state before.
    ASSERT_TRUE(kvz::test::AddRecords(*pc->Kvz(), 1, 12));
    ASSERT_TRUE(kvz::test::AddRecords(*pc->Kvz(), 2, 3));
    engine::MapControl* map = form->QuonMap();
    // An editable layer gives the map an edit history, and the copy is recorded there. The layer
    // belongs to the source floor, yet the step has to cover the changes in the target's datasets.
    ASSERT_TRUE(map->Layers().SetEditableLayer(QStringLiteral("object_1@kvz")));
    ASSERT_NE(map->EditHistory(), nullptr);
    const int steps = map->EditHistory()->Count();
    const QString target = QStringLiteral("object_2");
    const QByteArray section = FileBytes(State().DatFilePath);

    // The command with its dialog: the target chosen from the list.
    {
        // This dialog is the shared one from common::FormDialog() and is answered while it is
        // open, not through SetDialogRunner. The answer object is confined to the block, so it
        // acts on this one command.
        const kvz::test::ModalAnswer answer([](QWidget* w) {
            auto* d = qobject_cast<common::TFormDialog*>(w);
            ASSERT_EQ(d, &common::FormDialog());
            EXPECT_EQ(d->windowTitle(), U("Дублировать слой"));
            d->SetComboIndex(QStringLiteral("B0"), 1);
            d->BSaveClick();
        });
        pc->ACT_FLOOR_DUBLICATEExecute();
    }
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Копирование слоя завершено.")}));
    EXPECT_EQ(pc->Kvz()->Datasets().Item(target)->RecordCount(), 12);
    // The copy concerns drawings, not descriptions: the target keeps its own section, so the .dat
    // must be the same to the byte.
    EXPECT_EQ(FileBytes(State().DatFilePath), section);
    // Removing three records and adding twelve makes a single step. With one step per record, the
    // one Undo below couldn't bring the three old records back.
    EXPECT_EQ(map->EditHistory()->Count(), steps + 1);
    ASSERT_TRUE(map->Undo());
    EXPECT_EQ(pc->Kvz()->Datasets().Item(target)->RecordCount(), 3);

    // Without a map history the copy is all or nothing all the same.
    map->Layers().SetEditableLayer(QString());
    // Source first, then target. The undo has put the three records back, so reaching 12 again
    // shows that the copy also works with no layer editable.
    EXPECT_TRUE(pc->DuplicateFloor(1, 2));
    EXPECT_EQ(pc->Kvz()->Datasets().Item(target)->RecordCount(), 12);
}

TEST_F(LifecycleTest, ChangesToTheDatAloneAreAskedAboutAndACancelledSaveStopsTheCommand)
{
    pc->ACT_FILE_NEWExecute();
    const QString firstSession = Session();
    ASSERT_FALSE(pc->ProjectModified());
    // The object description only touches the .dat.
    pc->SetDialogRunner([](QDialog& d) {
        auto* house = dynamic_cast<project::TFormHouseProp*>(&d);
        static_cast<QLineEdit*>(house->Control("Dom"))->setText(QStringLiteral("12"));
        house->BApplyClick();
        return int(QDialog::Accepted);
    });
    pc->ACT_HOUSEExecute();
    EXPECT_TRUE(pc->ProjectModified());

    // Cancel: nothing happens.
    answer = [](const common::MessageRequest&) { return int(common::mrCancel); };
    pc->ACT_FILE_NEWExecute();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, project::SaveQuestionText());
    // A Latin C, although the rest of the text is Russian and the Cyrillic letter looks the same.
    // Code or tests that compare this text must use the same character.
    EXPECT_EQ(boxes[0].text.front(), QLatin1Char('C'));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8(common::kApplicationTitle));
    EXPECT_EQ(boxes[0].buttons, common::mbYes | common::mbNo | common::mbCancel);
    EXPECT_EQ(Session(), firstSession);
    // Yes, then the save dialog cancelled: the command stops, the working copy stays.
    boxes.clear();
    // Yes leads to a save dialog because the project has no file yet. No file answer is queued, so
    // that dialog counts as cancelled, and the command has to stop there rather than go on and
    // lose the change.
    answer = [](const common::MessageRequest&) { return int(common::mrYes); };
    pc->ACT_FILE_NEWExecute();
    EXPECT_EQ(Session(), firstSession);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    // Closing asks the same question and stops on the same cancelled dialog. False means that the
    // window must stay.
    EXPECT_FALSE(pc->FormCloseQuery());
    EXPECT_TRUE(QFileInfo::exists(firstSession + QStringLiteral("/kvz.dat")));
    // No: the new project replaces it.
    answer = [](const common::MessageRequest&) { return int(common::mrNo); };
    pc->ACT_FILE_NEWExecute();
    // No gives up the change: a new session folder takes over and its project starts without a
    // change mark.
    EXPECT_NE(Session(), firstSession);
    EXPECT_FALSE(pc->ProjectModified());
}

TEST_F(LifecycleTest, OpenAndCloseStopWhenTheSaveIsCancelledOrFails)
{
    const QString other = SavedNewProject(QStringLiteral("other.sdb"));
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    const QString session = Session();
    // Says Yes to the save question and OK to anything else, so other boxes don't take the answer
    // meant for the save. With no file answer queued, the save dialog that follows is cancelled.
    answer = [](const common::MessageRequest& r) {
        return r.text == project::SaveQuestionText() ? int(common::mrYes) : int(common::mrOk);
    };
    // Open with the save dialog cancelled.
    State().LastProjectPath = other;
    pc->ACT_FILE_OPENExecute(false);
    EXPECT_EQ(Session(), session);
    EXPECT_EQ(State().ProjectFileName, QString());
    // Close with the save dialog cancelled.
    EXPECT_FALSE(pc->FormCloseQuery());
    EXPECT_TRUE(pc->ProjectOpen());

    // A save that fails at close keeps the window and the working copy.
    const QString folder = File(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    fileAnswers.push_back(folder + QStringLiteral("/house.sdb"));
    pc->ACT_FILE_SAVEASExecute();
    ASSERT_EQ(State().ProjectFileName, folder + QStringLiteral("/house.sdb"));
    // A change is needed here, as an unchanged project would close without trying to save. The
    // folder is removed afterwards, which leaves the project with a file name that can no longer
    // be written.
    pc->AddFloor(U("А"), QStringLiteral("3"), QString(), QStringLiteral("3"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    TakeBoxTexts();
    // With this option off, the working folder is deleted when the program ends. That makes it the
    // harder case: after the failed save the folder holds the sole copy of the added floor and
    // must remain.
    SetOption(ACT_CASHE_NO_DELETE_ONEXIT, false);
    EXPECT_FALSE(form->FormCloseQuery());
    const QStringList texts = TakeBoxTexts();
    // The save question comes first and the error second. The close is refused after that, and the
    // project, its working file and its folder are all still there.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(U("Ошибка с сообщением : Папка для сохранения проекта")))
        << texts[1].toStdString();
    EXPECT_TRUE(pc->ProjectOpen());
    EXPECT_TRUE(QFileInfo::exists(State().WorkFilePath));
    EXPECT_TRUE(QFileInfo(session).isDir());
}

TEST_F(LifecycleTest, SavesThatCannotBeDoneAreRefusedAndLoseNothing)
{
    const QString project = SavedNewProject(QStringLiteral("house.sdb"));
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    // Two digests, because the file and the working copy differ by the added floor. A refused save
    // must move neither towards the other.
    const QString saved = DigestOf(project);
    const QString working = DigestOf(*form->Workspace(), *pc->Kvz());
    QFile file(File(QStringLiteral("file.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Targets that must be refused before anything is written. "/../elsewhere.sdb" is in the cache
    // folder itself once the path is resolved, so a plain comparison with the session folder would
    // miss it. The last name has 251 characters plus ".sdb", 255 together, and is refused as too
    // long although many file systems would take it.
    struct Case {
        QString target;
        const char* text;
    } cases[] = {
        // Onto the open working copy, and anywhere in the cache.
        {State().WorkFilePath, "Нельзя сохранить проект в папку кэша программы: "},
        {Session() + QStringLiteral("/../elsewhere.sdb"),
         "Нельзя сохранить проект в папку кэша программы: "},
        // A folder nobody can write into (it cannot exist: its parent is a file).
        {File(QStringLiteral("file.txt/house.sdb")),
         "Папка для сохранения проекта не существует: "},
        {File(QString(300, QLatin1Char('d')) + QStringLiteral("/house.sdb")),
         "Слишком длинное имя или путь файла проекта: "},
        {File(QString(251, QLatin1Char('n')) + QStringLiteral(".sdb")),
         "Слишком длинное имя или путь файла проекта: "},
    };
    // The cases share one project, so each refusal has to leave the file name, the saved file, the
    // working copy and the change mark as they were, or the next case would start from a different
    // state.
    for (const Case& c : cases) {
        fileAnswers.push_back(c.target);
        pc->ACT_FILE_SAVEASExecute();
        const QStringList texts = TakeBoxTexts();
        ASSERT_EQ(texts.size(), 1) << c.target.toStdString();
        EXPECT_TRUE(texts[0].startsWith(U("Ошибка сохранения с сообщением : ") + U(c.text)))
            << texts[0].toStdString();
        EXPECT_EQ(State().ProjectFileName, project);
        EXPECT_EQ(DigestOf(project), saved);
        EXPECT_EQ(DigestOf(*form->Workspace(), *pc->Kvz()), working);
        EXPECT_TRUE(pc->ProjectModified());
    }
}

TEST_F(LifecycleTest, TheOpenProjectAndTheHistoryFileAreNotOpenedAgainUnasked)
{
    const QString project = SavedNewProject(QStringLiteral("house.sdb"));
    const QString session = Session();
    answer = [](const common::MessageRequest&) { return int(common::mrCancel); };
    // Another spelling of the same file.
    State().LastProjectPath = File(QStringLiteral("./house.sdb"));
    pc->ACT_FILE_OPENExecute(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(U("Проект: ")));
    EXPECT_TRUE(boxes[0].text.endsWith(U(" уже открыт.\rОткрыть заново?")));
    // The path was written with "./" and still recognised as the open file. Cancel then keeps the
    // same session folder, so nothing was copied or reopened.
    EXPECT_EQ(Session(), session);

    answer = nullptr;
    const QString history = SavedNewProject(QStringLiteral("history.sdb"));
    // The history file was just saved as the current project. A new project takes its place, so
    // the refusal below can come only from its role as history.
    pc->ACT_FILE_NEWExecute();
    State().HistoryOpen = true;
    State().HistoryFileName = history;
    TakeBoxTexts();
    State().LastProjectPath = history;
    pc->ACT_FILE_OPENExecute(false);
    // A message without a choice: a file in use as history can't be opened as the project at the
    // same time. The unnamed new project stays as it was.
    EXPECT_EQ(TakeBoxTexts(),
              QStringList({U("Файл проекта:") + history + U(" уже открыт в качестве истории")}));
    EXPECT_EQ(State().ProjectFileName, QString());
    (void)project;
}

TEST_F(LifecycleTest, RecentFilesFollowOpensAndSaves)
{
    QStringList paths;
    // One more than the list holds. Each save puts its file at the top, so p21 is first and p1 has
    // dropped out after the last.
    for (int i = 1; i <= 21; ++i)
        paths << SavedNewProject(QStringLiteral("p%1.sdb").arg(i));
    QStringList expected;
    // Builds p21 down to p2; as paths counts from 0, project i is paths[i - 1]. That makes the 20
    // entries the list may have.
    for (int i = 21; i >= 2; --i)
        expected << paths[i - 1];
    EXPECT_EQ(pc->RecentPaths(), expected);
    EXPECT_EQ(common::IniReadString(common::GlobalVar().Settings.SettingsFile,
                                    QStringLiteral("LASTFILES"), QStringLiteral("LastFile1")),
              paths[20]);
    EXPECT_EQ(common::IniReadString(common::GlobalVar().Settings.SettingsFile,
                                    QStringLiteral("LASTFILES"), QStringLiteral("LastFile21"),
                                    QStringLiteral("<none>")),
              QStringLiteral("<none>"));
    // Opening one moves it to the top without a second entry.
    State().LastProjectPath = paths[4];
    pc->ACT_FILE_OPENExecute(false);
    EXPECT_EQ(pc->RecentPaths().value(0), paths[4]);
    EXPECT_EQ(pc->RecentPaths().count(paths[4]), 1);
    EXPECT_EQ(pc->RecentPaths().size(), 20);
    // The menu item of a missing file stays, marked; its click reports the file missing.
    ASSERT_TRUE(QFile::remove(paths[20]));
    pc->LoadRecentFiles();
    QMenu* menu = form->Actions().Menu(QStringLiteral("MENU_FILE_LAST"));
    // Second place: p5 has just moved to the top and pushed p21, the file now removed, down by
    // one. Its icon is the mark, and the entry above it has none.
    QAction* missing = menu->actions().value(1);
    EXPECT_EQ(missing->data().toString(), paths[20]);
    EXPECT_FALSE(missing->icon().isNull());
    EXPECT_TRUE(menu->actions().value(0)->icon().isNull());
    EXPECT_EQ(missing->text(), common::RecentFileCaption(paths[20]));
    TakeBoxTexts();
    missing->trigger();
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Файл \"") + paths[20] + U("\" не существует!")}));
    // Empty keys in between are skipped and go at the next rewrite.
    const QString settings = common::GlobalVar().Settings.SettingsFile;
    ASSERT_TRUE(common::IniWriteString(settings, QStringLiteral("LASTFILES"),
                                       QStringLiteral("LastFile2"), QString()));
    pc->LoadRecentFiles();
    // LastFile2 was p21 and is now empty, so 19 paths are left. Adding p1 makes 20 again, and as
    // the last key is then 20, the keys were renumbered without the gap.
    EXPECT_EQ(pc->RecentPaths().size(), 19);
    pc->AddRecentFile(paths[0]);
    EXPECT_EQ(common::ReadRecentFiles(settings).size(), 20u);
    EXPECT_EQ(common::ReadRecentFiles(settings).back().key, 20);
}

TEST_F(LifecycleTest, ProjectsArriveFromTheCommandLineTheMacroAndADrop)
{
    const QString project = SavedNewProject(QStringLiteral("house.sdb"));
    const QString second = SavedNewProject(QStringLiteral("second.sdb"));
    pc->ACT_FILE_NEWExecute();
    TakeBoxTexts();
    // The command line: a path that fails leaves a new empty project.
    pc->OpenProjectFromShell(File(QStringLiteral("none.sdb")), true);
    // One box for the missing file and no save question, as the new project before it had no
    // changes.
    EXPECT_EQ(TakeBoxTexts().size(), 1);
    EXPECT_TRUE(pc->ProjectOpen());
    EXPECT_EQ(State().ProjectFileName, QString());
    form->services().Project().OpenProjectFromShell(project, true);
    EXPECT_EQ(State().ProjectFileName, project);
    // The "Open:" macro, exactly so.
    form->SystemExecuteMacro({QStringLiteral("open:") + second});
    // The macro word is compared with its case: "open:" is ignored and the project stays. With
    // "Open:" the first string alone counts and the second has no effect.
    EXPECT_EQ(State().ProjectFileName, project);
    form->SystemExecuteMacro({QStringLiteral("Open:") + second, QStringLiteral("ignored")});
    EXPECT_EQ(State().ProjectFileName, second);
    // A dropped geometry file opens its project; other files do nothing.
    form->WMDropFiles({File(QStringLiteral("notes.txt"))});
    EXPECT_EQ(State().ProjectFileName, second);
    form->WMDropFiles(
        {File(QStringLiteral("notes.txt")), File(QStringLiteral("house.SDD")), second});
    // The first usable file of the drop wins: notes.txt is passed over, house.SDD leads to
    // house.sdb in spite of its capitals, and second.sdb after it is not opened.
    EXPECT_EQ(State().ProjectFileName, project);
}

TEST_F(LifecycleTest, TheStartWindowStartsANewProjectOpensOneOrEndsTheProgram)
{
    const QString project = SavedNewProject(QStringLiteral("house.sdb"));
    pc->CloseProject();
    ASSERT_FALSE(pc->ProjectOpen());
    int shown = 0;
    // A recent file opened by a double click on its row.
    pc->SetDialogRunner([&](QDialog& d) {
        ++shown;
        auto* start = dynamic_cast<common::TFormProposeOpen*>(&d);
        EXPECT_NE(start, nullptr);
        EXPECT_EQ(start->windowTitle(), U("Запуск программы"));
        EXPECT_EQ(start->ListViewFiles()->topLevelItemCount(), 1);
        // The double click both chooses the file and closes the window. The runner therefore
        // returns the dialog's own result rather than a fixed one, and the same holds for
        // BNewClick below.
        start->RowDoubleClick(start->ListViewFiles()->topLevelItem(0));
        return start->result();
    });
    EXPECT_TRUE(pc->TimerStartTimer());
    EXPECT_EQ(State().ProjectFileName, project);
    // "Начать работу": a new project.
    pc->SetDialogRunner([&](QDialog& d) {
        ++shown;
        auto* start = dynamic_cast<common::TFormProposeOpen*>(&d);
        // The spaces at the end belong to the button's text and are compared too.
        EXPECT_EQ(start->BNew()->text(), U("Начать работу     "));
        start->BNewClick();
        return start->result();
    });
    EXPECT_TRUE(pc->TimerStartTimer());
    EXPECT_TRUE(pc->ProjectOpen());
    EXPECT_EQ(State().ProjectFileName, QString());
    // Its close button: no project at all, and the program is to end.
    pc->CloseProject();
    pc->SetDialogRunner([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    // False tells the caller to end the program. The count of 3 at the end shows that each call
    // showed the start window once.
    EXPECT_FALSE(pc->TimerStartTimer());
    EXPECT_FALSE(pc->ProjectOpen());
    EXPECT_EQ(shown, 3);
}

TEST_F(LifecycleTest, TheCacheCommandsShowItsSizeAndEmptyItButForTheOpenProject)
{
    pc->ACT_FILE_NEWExecute();
    const QString cache = programDir.path() + QStringLiteral("/Cache");
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/old session/sub")));
    QFile big(cache + QStringLiteral("/old session/sub/big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Three MiB in an old session's subfolder. The caption must therefore begin with "3.", while
    // the digits after the point depend on the size of the working copy beside it.
    big.write(QByteArray(3 * 1024 * 1024, 'x'));
    big.close();
    QFile loose(cache + QStringLiteral("/loose.txt"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    // A link in the cache that leads to the open project's folder. Clearing that followed it would
    // delete the files in use, although the folder itself is spared by name.
    ASSERT_TRUE(QFile::link(Session(), cache + QStringLiteral("/link to session")));

    // The signal is raised by hand, as no menu is shown in the test. The caption with the size is
    // brought up to date at this moment.
    form->Actions().Menu(QStringLiteral("MENU_CASHE"))->aboutToShow();
    const QString caption = form->Actions().Action(ACT_CASHE_SIZE)->text();
    EXPECT_TRUE(caption.startsWith(U("Текущий размер кэша: 3.")));
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" mb")));

    answer = [](const common::MessageRequest&) { return int(common::mrCancel); };
    pc->ACT_CASHE_CLEAR_ALLExecute();
    EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/loose.txt")));
    answer = nullptr;
    TakeBoxTexts();
    pc->ACT_CASHE_CLEAR_ALLExecute();
    EXPECT_EQ(TakeBoxTexts(),
              QStringList({U("Вы точно уверены, что хотите удалить весь кэш программы?"),
                           U("Завершено успешно.")}));
    // Hidden entries are listed as well, so nothing may be left unnoticed. The old folder, the
    // loose file and the link are gone, and the session folder of the open project is the single
    // entry.
    EXPECT_EQ(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QFileInfo(Session()).fileName()}));
    // A link is removed as a link: what it pointed to stays.
    EXPECT_TRUE(QFileInfo::exists(State().WorkFilePath));

    EXPECT_EQ(project::CacheSizeCaption(0, false), U("Текущий размер кэша: 0.00 mb"));
    // 5 MiB and a half give 5.50. The flag puts "более" before the number, for a size that is a
    // lower bound, and the text then has two spaces after the colon.
    EXPECT_EQ(project::CacheSizeCaption(5 * 1024 * 1024 + 1024 * 1024 / 2, true),
              U("Текущий размер кэша:  более 5.50 mb"));

    // With the option off, the previous working folder goes when a new one is made.
    const QString first = Session();
    pc->ACT_FILE_NEWExecute();
    // The option is on by default, so the earlier folder is still there after a new project is
    // made.
    EXPECT_TRUE(QFileInfo(first).isDir());
    SetOption(ACT_CASHE_NO_DELETE_ONEXIT, false);
    // A file of the test's own in the session folder. Looking for it afterwards shows that the old
    // content is gone, whatever the new folder is called.
    const QString marker = Session() + QStringLiteral("/marker");
    QFile mark(marker);
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    pc->ACT_FILE_NEWExecute();
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(LifecycleTest, TheObjectDescriptionDialog)
{
    const QString settings = common::GlobalVar().Settings.SettingsFile;
    ASSERT_TRUE(common::IniWriteString(settings, QStringLiteral("INTERFACE"),
                                       QStringLiteral("ProektOrgan"), U("БТИ")));
    pc->ACT_FILE_NEWExecute();
    pc->SetDialogRunner([&](QDialog& d) {
        auto* house = dynamic_cast<project::TFormHouseProp*>(&d);
        const project::HouseProp v = house->Values();
        // Values offered for a project that has none yet: today's date, the first type and the
        // organisation remembered in the settings file.
        EXPECT_EQ(v.Value("DateInv"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        EXPECT_EQ(v.invType, 0);
        EXPECT_EQ(v.Value("ProektOrgan"), U("БТИ"));
        house->EInoyAdres()->setPlainText(U("за рекой\nу моста"));
        static_cast<QLineEdit*>(house->Control("ProjectPath"))
            ->setText(QStringLiteral("C:\\Work\\"));
        static_cast<QLineEdit*>(house->Control("ProektOrgan"))->setText(QString());
        house->EInvType()->setCurrentIndex(4);
        house->BApplyClick();
        return house->result();
    });
    pc->ACT_HOUSEExecute();
    const QString dat = State().DatFilePath;
    // The line break is stored as the two characters \n, since a key of an INI file has one line.
    // Reading it back has to turn them into a real break, which the second dialog below checks.
    EXPECT_EQ(common::IniReadString(dat, QStringLiteral("DATA"), QStringLiteral("InoyAdres")),
              U("за рекой\\nу моста"));
    // The backslash at the end of "C:\Work\" is dropped when the path is stored.
    EXPECT_EQ(common::IniReadString(dat, QStringLiteral("DATA"), QStringLiteral("ProjectPath")),
              QStringLiteral("C:\\Work"));
    EXPECT_EQ(common::IniReadString(dat, QStringLiteral("DATA"), QStringLiteral("InvType")),
              QStringLiteral("4"));
    // The keys in their order.
    QStringList keys;
    bool inData = false;
    // Collects key names from the DATA section alone: each header line switches the flag on or
    // off, and in between the part before '=' is taken. Keys of the LAYER sections are left out.
    for (const QString& line : IniContent(dat)) {
        if (line.startsWith('['))
            inData = line == QLatin1String("[DATA]");
        else if (inData)
            keys << line.section('=', 0, 0);
    }
    QStringList expected;
    for (const char* k : project::HouseKeys())
        expected << QLatin1String(k);
    // Each key of HouseKeys() is written in that order, including those whose fields were left
    // empty. A new key in the list therefore changes what the file contains.
    EXPECT_EQ(keys, expected);
    // A cleared organisation keeps the remembered one.
    EXPECT_EQ(
        common::IniReadString(settings, QStringLiteral("INTERFACE"), QStringLiteral("ProektOrgan")),
        U("БТИ"));

    // Read back: two lines again; a type out of range selects nothing.
    ASSERT_TRUE(common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("InvType"),
                                       QStringLiteral("7")));
    pc->SetDialogRunner([&](QDialog& d) {
        auto* house = dynamic_cast<project::TFormHouseProp*>(&d);
        EXPECT_EQ(house->EInoyAdres()->toPlainText(), U("за рекой\nу моста"));
        // The stored 7 matches no entry of the list, so nothing is selected, instead of the
        // nearest or the first type being shown as if it had been chosen.
        EXPECT_EQ(house->EInvType()->currentIndex(), -1);
        return int(QDialog::Rejected);
    });
    pc->ACT_HOUSEExecute();
}

TEST_F(LifecycleTest, TheFloorGridReordersAndKeepsWhatItDoesNotShow)
{
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("Б"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("3"), U("Сарай"));
    pc->AddSpecialFloor(project::kPrint1Floor);
    // Gives the special floor a letter both in the file and in the list in memory. The grid
    // doesn't show that floor, so the save below has to decide by itself what becomes of the
    // value.
    ASSERT_TRUE(common::IniWriteString(State().DatFilePath, QStringLiteral("LAYER_99"),
                                       QStringLiteral("Litera"), U("Х")));
    State().FloorList[1].Litera = U("Х");
    // A duplicate is refused and named.
    pc->SetDialogRunner([&](QDialog& d) {
        auto* grid = dynamic_cast<project::TFormFloorOption*>(&d);
        QTableWidget* t = grid->StringGridFloors();
        // Two rows for the two ordinary floors; special floors don't appear in the grid.
        EXPECT_EQ(t->rowCount(), 2);
        t->item(1, project::kColLitera)->setText(U("А"));
        t->item(1, project::kColEtazh)->setText(QStringLiteral("1"));
        // Row 1 now has the letter and floor of row 0, and the flat was the same already. Two such
        // floors would have one caption, by which the chooser finds them, so the save is refused
        // and nothing is written.
        EXPECT_FALSE(grid->BSaveClick());
        return int(QDialog::Rejected);
    });
    pc->ACT_FLOOR_EDITExecute();
    EXPECT_EQ(TakeBoxTexts(), QStringList({U("Информация дублирует слой № 2")}));
    // Moving the second floor up.
    pc->SetDialogRunner([&](QDialog& d) {
        auto* grid = dynamic_cast<project::TFormFloorOption*>(&d);
        grid->StringGridFloors()->setCurrentCell(1, project::kColLitera);
        grid->MoveUp();
        // The number column follows the position: the first row is 1 even though the floor with
        // letter Б moved there. The floor's own number stays 2, as its section name shows below.
        EXPECT_EQ(grid->StringGridFloors()->item(0, project::kColNumber)->text(), "1");
        EXPECT_EQ(grid->StringGridFloors()->item(0, project::kColLitera)->text(), U("Б"));
        EXPECT_TRUE(grid->BSaveClick());
        return grid->result();
    });
    pc->ACT_FLOOR_EDITExecute();
    EXPECT_EQ(ComboItems(), QStringList({U("межевой план"), U("план для печати 1"),
                                         U("Б; 2-й этаж; 1 кв"), U("А; 1-й этаж; 1 кв")}));
    QStringList sections;
    for (const QString& line : IniContent(State().DatFilePath))
        if (line.startsWith(QStringLiteral("[LAYER_")))
            sections << line;
    // The order of the sections is the order of the floors, while their names keep the floor
    // numbers. LAYER_2 before LAYER_1 is therefore right; renaming them would part the floors from
    // their datasets.
    EXPECT_EQ(sections, QStringList({"[LAYER_99]", "[LAYER_98]", "[LAYER_2]", "[LAYER_1]"}));
    // The building type is written back as it was; special floors keep only their place.
    EXPECT_EQ(common::IniReadString(State().DatFilePath, QStringLiteral("LAYER_2"),
                                    QStringLiteral("Tip")),
              QStringLiteral("3"));
    // The letter given to the special floor is cleared by the save. Its fixed values are written
    // instead: scale 500 and the word "абрис", which differs from the caption "межевой план" shown
    // in the chooser.
    EXPECT_EQ(common::IniReadString(State().DatFilePath, QStringLiteral("LAYER_99"),
                                    QStringLiteral("Litera")),
              QString());
    EXPECT_EQ(common::IniReadString(State().DatFilePath, QStringLiteral("LAYER_99"),
                                    QStringLiteral("ScaleFix")),
              QStringLiteral("500"));
    EXPECT_EQ(common::IniReadString(State().DatFilePath, QStringLiteral("LAYER_99"),
                                    QStringLiteral("Etazh")),
              U("абрис"));
    EXPECT_TRUE(pc->ProjectModified());
}

TEST_F(LifecycleTest, SwitchingFloorsShowsTheirLayersAndState)
{
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    // The out-of-scale mode is the style controller's.
    QAction* specColor = form->Actions().Action(ACT_FLOOR_SPECCOLOR);
    ASSERT_NE(specColor, nullptr);
    // The reference-point display is the construction controller's; a stand-in without it.
    QAction* points = form->Actions().Action(ACT_OPPTS_SHOW);
    if (!points) {
        points = form->Actions().Add(
            {.name = ACT_OPPTS_SHOW, .checkable = true, .checked = true}, [] {});
    }
    ASSERT_NE(points, nullptr);
    // Set in the .dat behind the program's back while floor 1 is shown. The switch to floor 2
    // reads its section anew, so both this colour and the emptied scale must take effect then.
    ASSERT_TRUE(common::IniWriteString(State().DatFilePath, QStringLiteral("LAYER_2"),
                                       QStringLiteral("SpecColor"), QStringLiteral("clBlue")));
    ASSERT_TRUE(common::IniWriteString(State().DatFilePath, QStringLiteral("LAYER_2"),
                                       QStringLiteral("ScaleFix"), QString()));
    points->setChecked(false);

    Combo()->setCurrentIndex(Combo()->findText(U("А; 2-й этаж; 1 кв")));
    EXPECT_EQ(State().CurFloorNum, 2);
    EXPECT_FALSE(State().IsSpecialFloor);
    // The scale was emptied above, so an ordinary floor falls back to 100. The special floor
    // further down has 500.
    EXPECT_EQ(State().FloorScaleFix, QStringLiteral("100"));
    EXPECT_EQ(State().FloorSpecColor, QStringLiteral("clBlue"));
    // Checked because this floor has a colour of its own, blue here. On a special floor the
    // command isn't available at all.
    EXPECT_TRUE(specColor->isChecked());
    EXPECT_TRUE(specColor->isEnabled());
    engine::MapControl* map = form->QuonMap();
    QStringList layers = LayerNames(map);
    // From top to bottom, the drawing of the new floor stands above everything else. The layers of
    // the floor shown before have been taken out, not just hidden.
    EXPECT_EQ(layers.mid(0, 5), QStringList({"cosmetic_2@kvz", "x_2@kvz", "object_2@kvz",
                                             "room_2@kvz", "main_2@kvz"}));
    EXPECT_FALSE(layers.contains(QStringLiteral("object_1@kvz")));
    // Hidden because the action for the reference points was switched off before the change of
    // floor: the x layer takes its visibility from that action.
    EXPECT_FALSE(map->Layers().Item(QStringLiteral("x_2@kvz"))->Visible());
    EXPECT_TRUE(map->Layers().Item(QStringLiteral("grid_top@kvz"))->Visible());
    // The grid frame lies under the floor.
    EXPECT_EQ(map->Layers().IndexOf(map->Layers().Item(QStringLiteral("dist_right@kvz"))),
              map->Layers().Count());

    Combo()->setCurrentIndex(Combo()->findText(U("межевой план")));
    EXPECT_EQ(State().CurFloorNum, 99);
    EXPECT_TRUE(State().IsSpecialFloor);
    EXPECT_EQ(State().FloorScaleFix, QStringLiteral("500"));
    EXPECT_FALSE(specColor->isEnabled());
    // The grid frame remains in the map on a special floor but isn't shown.
    EXPECT_FALSE(map->Layers().Item(QStringLiteral("grid_top@kvz"))->Visible());
    EXPECT_TRUE(LayerNames(map).contains(QStringLiteral("object_99@kvz")));
    EXPECT_EQ(pc->FloorSuffix(), QStringLiteral("99"));
}

// Every change of project or floor reaches the wall rebuild: a rebuild running meanwhile gives
// up and writes nothing, and the next one works the floor whole.
TEST_F(LifecycleTest, TheWallRebuildLetsGoOfAProjectOrFloorThatChanged)
{
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    ASSERT_NE(form->WallTools(), nullptr);
    walls::WallCombiner& combiner = form->WallTools()->Combiner();
    // Held by the test, so the records can still be counted while the controller switches floors.
    const engine::DataSourcePtr kvz = form->Workspace()->Datasources().Item(QStringLiteral("kvz"));
    ASSERT_TRUE(kvz);
    {
        engine::RecordsetPtr rs =
            walls::OpenAddRecordset(*kvz->Datasets().Item(QStringLiteral("object_1")));
        // Five wall pieces 4 m long and 0.2 m thick, end to end from 0 to 20 m and of one
        // material, so the rebuild has something to join.
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(walls::AddRecord(
                          *rs,
                          engine::GeoRegion(engine::Points{
                              {i * 4.0, 0}, {i * 4.0 + 4, 0}, {i * 4.0 + 4, 0.2}, {i * 4.0, 0.2}}),
                          {{"type_", "wall"}, {"field1", U("Кирпич")}}),
                      0);
    }
    const QString floor1 = Combo()->currentText();
    const QString floor2 = U("А; 2-й этаж; 1 кв");
    auto main1 = [&] { return kvz->Datasets().Item(QStringLiteral("main_1"))->RecordCount(); };

    // A floor switch while the rebuild reads the records.
    int pumps = 0;
    // The rebuild calls Pump while it works, and this is where user input could come in between.
    // Comparing with == makes the second call switch the floor, and later calls do nothing.
    combiner.Pump = [&] {
        if (++pumps == 2)
            Combo()->setCurrentIndex(Combo()->findText(floor2));
    };
    quint64 generation = combiner.Generation();
    combiner.UpdateWalls();
    // The generation number grows with each change of floor or project. A rebuild that finds
    // another number than the one it began with is out of date.
    EXPECT_GT(combiner.Generation(), generation);
    // No record at all may be in main_1: a rebuild that stopped halfway and left some would mix
    // old and new walls. The single attempt shows that it didn't start over by itself for a floor
    // no longer shown.
    EXPECT_EQ(main1(), 0) << "the rebuild of floor 1 gave up";
    EXPECT_EQ(combiner.LastPassAttempts(), 1);

    // Back on floor 1 it works the floor whole, then only what changed.
    combiner.Pump = nullptr;
    Combo()->setCurrentIndex(Combo()->findText(floor1));
    combiner.UpdateWalls();
    EXPECT_EQ(main1(), 2);
    // All five pieces are read after the return to floor 1 and give two records in main_1. The
    // next call finds nothing changed and reads none.
    EXPECT_EQ(combiner.LastPass().recordsRead, 5);
    combiner.UpdateWalls();
    EXPECT_EQ(combiner.LastPass().recordsRead, 0);

    // A floor switch and back, a floor deleted, a new and an opened project, a closed one:
    // each drops what the rebuild knew.
    QString saved;
    // The preparation is separate from the change under test because it can itself raise the
    // generation; the number is read between the two. The order of the entries matters: "switch"
    // and "delete" need floor 2, and "delete" removes it.
    const struct {
        const char* what;
        std::function<void()> before, change;
    } changes[] = {
        {"switch", [] {},
         [&] {
             Combo()->setCurrentIndex(Combo()->findText(floor2));
             Combo()->setCurrentIndex(Combo()->findText(floor1));
         }},
        {"delete", [&] { Combo()->setCurrentIndex(Combo()->findText(floor2)); },
         [&] {
             pc->DeleteCurrentFloor();
             EXPECT_EQ(Combo()->findText(floor2), -1);
         }},
        {"new", [] {}, [&] { pc->ACT_FILE_NEWExecute(); }},
        {"open", [&] { saved = SavedNewProject(QStringLiteral("walls.sdb")); },
         [&] {
             State().LastProjectPath = saved;
             pc->ACT_FILE_OPENExecute(false);
             EXPECT_EQ(State().ProjectFileName, saved);
         }},
        {"close", [] {}, [&] { pc->CloseProject(); }},
    };
    // Confirmations are given; the current project is not saved first.
    answer = [](const common::MessageRequest& r) {
        return (r.buttons & common::mbNo)    ? int(common::mrNo)
               : (r.buttons & common::mbYes) ? int(common::mrYes)
                                             : int(common::mrOk);
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.before();
        generation = combiner.Generation();
        c.change();
        // Greater, not greater by one: a change may pass through several steps that each raise the
        // number, such as the two switches of the first entry.
        EXPECT_GT(combiner.Generation(), generation);
    }
}

TEST_F(LifecycleTest, AShownFloorGetsTheCurrentSymbolCodes)
{
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    const engine::DatasetPtr objects = pc->Kvz()->Datasets().Item(QStringLiteral("object_2"));
    {
        engine::GeoPoint point(1, 2);
        // An outdated code, written into floor 2 while floor 1 is shown. Showing floor 2 must turn
        // 341 into 36 in the stored record, not just on the screen.
        point.EnsureStyle().SymbolCode = 341;
        auto rs = objects->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(point));
        ASSERT_TRUE(rs->Update());
    }
    Combo()->setCurrentIndex(Combo()->findText(U("А; 2-й этаж; 1 кв")));
    // Queried after the switch, so that the record is read as it is stored now. The count of 1
    // shows that the point was changed in place, without a second one.
    auto rs = objects->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 1);
    ASSERT_NE(rs->GetGeometry()->GetStyle(), nullptr);
    EXPECT_EQ(rs->GetGeometry()->GetStyle()->SymbolCode, 36);

    // The history floors are found by their captions as well.
    State().FloorListHist = {project::MakeFloorRecord(U("Б"), QStringLiteral("1"), QString(),
                                                      QStringLiteral("4"), QStringLiteral("2"),
                                                      QStringLiteral("0"), QString(), 6)};
    // The last argument of MakeFloorRecord, 6, is the floor's number and comes back as the suffix.
    // A caption that isn't in the history list gives an empty string.
    EXPECT_EQ(pc->HistFloorSuffix(U("Б; 4-й этаж; 2 кв")), QStringLiteral("6"));
    EXPECT_EQ(pc->HistFloorSuffix(U("Б; 5-й этаж; 2 кв")), QString());
    // Both floors have the letter А, and it is listed once.
    EXPECT_EQ(pc->FloorLettersList(), U("А"));
}

TEST_F(LifecycleTest, AnExistingWorkingDatasourceIsResetToAnEmptyProject)
{
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    ASSERT_TRUE(kvz::test::AddRecords(*pc->Kvz(), 1, 4));
    const QString work = State().WorkFilePath;
    pc->CloseProject();
    // The file from the closed project is still there with a second floor and four added records
    // on floor 1. The call must empty it rather than fail on it or keep its content.
    ASSERT_TRUE(pc->CreateOrResetWorkspaceDatasource(work));
    QStringList names;
    for (int i = 1; i <= pc->Kvz()->Datasets().Count(); ++i)
        names << pc->Kvz()->Datasets().Item(i)->Name();
    // Five datasets for floor 1, the same five for floor 99 and blago_99, in this order. Nothing
    // of floor 2 is left, and the grid frame's datasets aren't made at this stage.
    EXPECT_EQ(names, QStringList({"main_1", "room_1", "object_1", "x_1", "cosmetic_1", "main_99",
                                  "room_99", "object_99", "x_99", "cosmetic_99", "blago_99"}));
    EXPECT_EQ(pc->Kvz()->Datasets().Item(QStringLiteral("object_1"))->RecordCount(), 0);
    EXPECT_FALSE(pc->Kvz()->Modified());
    pc->CloseProject();
    // The folder doesn't exist, so nothing can be created. The failure is given by the return
    // value and LastError.
    EXPECT_FALSE(pc->CreateOrResetWorkspaceDatasource(File(QStringLiteral("no/such/kvz.sdb"))));
    EXPECT_TRUE(common::LastError().startsWith(U("Не удалось создать рабочий набор: ")));
}

TEST_F(LifecycleTest, ADescriptionThatCannotBeWrittenIsToldAndTheDialogStays)
{
    pc->ACT_FILE_NEWExecute();
    QFile file(File(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Points below a plain file, where no file can be made whatever the permissions are, so
    // writing the description has to fail.
    State().DatFilePath = File(QStringLiteral("plain/kvz.dat"));
    // Starts as true, so false at the end can come only from BApplyClick and also shows that the
    // dialog was run.
    bool applied = true;
    pc->SetDialogRunner([&](QDialog& d) {
        applied = dynamic_cast<project::TFormHouseProp*>(&d)->BApplyClick();
        return d.result();
    });
    pc->ACT_HOUSEExecute();
    EXPECT_FALSE(applied);
    EXPECT_EQ(TakeBoxTexts(),
              QStringList({U("Не удалось записать данные объекта в файл ") + State().DatFilePath}));
}

// The window as the user sees it while floors are switched with the keyboard in the chooser,
// and after the project is saved and opened again; the pictures are kept.
TEST_F(LifecycleTest, FloorsSwitchedInTheChooserShowTheirDrawing)
{
    form->setWindowState(Qt::WindowNoState);
    form->resize(1400, 850);
    form->show();
    pc->ACT_FILE_NEWExecute();
    pc->AddFloor(U("А"), QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("0"), QString());
    // Records for floor 2 while floor 1 stays empty, so the dark pixels counted later can't come
    // from the base floor.
    ASSERT_TRUE(kvz::test::AddRecords(*pc->Kvz(), 2, 6));
    QCoreApplication::processEvents();
    form->grab().save(kvz::test::outputPath(QStringLiteral("floors_1_base_floor.png")));

    // Down in the chooser: the next floor.
    Combo()->setFocus();
    // Sent straight to the chooser, so the test doesn't depend on the window being the active one.
    // The same event is used again after the project is reopened.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(Combo(), &down);
    EXPECT_EQ(Combo()->currentText(), U("А; 2-й этаж; 1 кв"));
    EXPECT_EQ(State().CurFloorNum, 2);
    engine::MapControl* map = form->QuonMap();
    // Show the floor's walls whatever the view was.
    engine::Rect walls = pc->Kvz()->Datasets().Item(QStringLiteral("object_2"))->Bounds();
    ASSERT_TRUE(map->SetViewBounds(walls));
    QCoreApplication::processEvents();
    const QImage after = form->grab().toImage();
    after.save(kvz::test::outputPath(QStringLiteral("floors_2_switched.png")));
    // A wall is drawn: dark pixels inside the map.
    const QImage mapImage = map->grab().toImage();
    int dark = 0;
    // Looks at every second pixel in both directions, a quarter of the picture, and adds 1 for
    // each with a grey value under 100. More than 20 hits is well under what a wall gives and
    // doesn't depend on exact colours.
    for (int y = 0; y < mapImage.height(); y += 2)
        for (int x = 0; x < mapImage.width(); x += 2)
            dark += qGray(mapImage.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);

    // Saved and opened again: the floors and the drawing come back.
    const QString target = File(QStringLiteral("floors.sdb"));
    fileAnswers.push_back(target);
    pc->ACT_FILE_SAVEASExecute();
    State().LastProjectPath = target;
    pc->ACT_FILE_OPENExecute(false);
    // The file just saved is opened again, with the fixture answering Yes to the question. Floor 1
    // is shown after an open, so one more Down leads to floor 2, the next entry.
    EXPECT_EQ(ComboItems(),
              QStringList({U("межевой план"), U("А; 1-й этаж; 1 кв"), U("А; 2-й этаж; 1 кв")}));
    QCoreApplication::sendEvent(Combo(), &down);
    EXPECT_EQ(State().CurFloorNum, 2);
    EXPECT_EQ(pc->Kvz()->Datasets().Item(QStringLiteral("object_2"))->RecordCount(), 6);
    ASSERT_TRUE(map->SetViewBounds(walls));
    QCoreApplication::processEvents();
    form->grab().save(kvz::test::outputPath(QStringLiteral("floors_3_reopened.png")));
    EXPECT_TRUE(form->windowTitle().endsWith(target + ')'));
}
