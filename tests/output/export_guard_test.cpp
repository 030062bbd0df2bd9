// Every command that writes a file the user chose keeps clear of projects: the open one, its
// working copy, any project on disk, the cache; a MapInfo table beside an underlay is no project.
// The program's own scratch files in the working folder never take a project's name either.

#include "tests/output/output_fixture.h"
#include "tests/support/project_files_on_disk.h"

#include "engine/geometry_shapes.h"
#include "output/dxf_export.h"
#include "output/grid_frame_form.h"
#include "output/print_preview.h"
#include "output/underlay_manager.h"
#include "project/action_names.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

using namespace project::action_names;

namespace kvz::test {
namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Gives each test an open project with one square object, plus a list of files that an export must
// refuse. The state paths are set by hand, so the project and its working copy lie in the
// fixture's own folder.
class ExportGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed.MakeProject(1);
        ed.Add(QStringLiteral("object_1"), Square(0, 0, 4), QStringLiteral("column"));
        ed.Manager();
        ed.state.WorkFilePath = ed.Path(QStringLiteral("kvz.sdb"));
        ed.state.DatFilePath = ed.Path(QStringLiteral("kvz.dat"));
        ed.state.ProjectFileName = ed.Path(QStringLiteral("proj/dom.sdb"));
        // The cache folder is passed in so that the list also covers files lying there. The
        // working copy is known through the state alone, so it is appended afterwards.
        kinds = MakeProjectFiles(ed.Path(QStringLiteral("proj")), common::CacheDir());
        kinds.push_back({"the working copy", ed.state.WorkFilePath});
    }
    output::UnderlayManager& U() { return ed.Manager().Underlay(); }
    // A raster underlay, for the export of its picture.
    void OpenRasterUnderlay()
    {
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(QDir().mkpath(ed.Path(QStringLiteral("scans"))));
        ASSERT_TRUE(picture.save(ed.Path(QStringLiteral("scans/p.png"))));
        // The world file gives 0.25 map units per pixel with y running down, so the 80 by 60
        // picture covers 20 by 15 units. The last two numbers place the centre of the top left
        // pixel at (10, 20).
        WriteBytes(ed.Path(QStringLiteral("scans/p.pgw")), "0.25\n0\n0\n-0.25\n10\n20\n");
        ed.answers = {common::mrNo};
        U().CreateUnderlay(ed.Path(QStringLiteral("scans/p.pgw")));
        ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
        // Later tests compare the whole message list, so what opening the underlay said must not
        // stay in it.
        ed.messages.clear();
    }

    OutputEditor ed;
    std::vector<ProjectFileKind> kinds;
};

// Crosses eight commands with each kind of project file. Each pair must end in exactly one
// refusal, with the text built below, and leave the folder byte for byte as it was. The underlay
// is opened first because exporting its picture needs one.
TEST_F(ExportGuardTest, EveryExportRefusesEveryProjectFileBeforeWritingAnything)
{
    OpenRasterUnderlay();
    output::TFormPrintPreview preview;
    preview.SetEditor(&ed);
    output::TFormSetka grid(ed);
    // Builds a runner for one action. The inner lambda copies action and filter, because they are
    // parameters of the outer one and are gone by the time the runner is called.
    const auto command = [&](ActionName action, int filter = 1) {
        return [&, action, filter](const QString& target) {
            ed.ChooseFile(target, filter);
            ASSERT_TRUE(ed.Actions().Execute(action));
        };
    };
    // The page picture and the grid file are started through their forms' own methods; the other
    // six entries go through the action list.
    const struct {
        const char* name;
        std::function<void(const QString&)> run;
    } commands[] = {
        {"TAB", command(ACT_FILE_EXPORT_TAB)},
        {"DXF", command(ACT_FILE_EXPORT_DXF)},
        {"picture of the map", command(ACT_FILE_EXPORT_IMAGE)},
        {"TIFF", command(ACT_FILE_EXPORT_IMAGEHIGH)},
        {"raster table with JPEG", command(ACT_FILE_EXPORT_RASTRE, 1)},
        {"raster table with TIFF", command(ACT_FILE_EXPORT_RASTRE, 2)},
        {"picture of the page",
         [&](const QString& target) {
             ed.ChooseFile(target);
             preview.ACT_TEMPL_EXPORTExecute();
         }},
        {"grid file",
         [&](const QString& target) {
             ed.ChooseFile(target);
             grid.BSaveClick();
         }},
    };
    // A dialog that comes up (the picture quality) means the command went on: it is closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog came up: " << w->windowTitle().toStdString();
            w->close();
        }
    });
    // A modal dialog would block c.run, but its event loop still delivers this timer, so within
    // about 50 ms the dialog is reported and closed and the loop goes on to the next pair.
    closer.start(50);

    const QString another =
        QString::fromUtf8("\rВыберите для экспорта другое имя файла или другую папку.");
    for (const auto& c : commands)
        for (const ProjectFileKind& kind : kinds) {
            // Taken anew for each pair, so damage done by one command is not blamed on the next.
            // The map holds names and contents, so a created, deleted or rewritten file makes it
            // differ.
            const std::map<QString, QByteArray> before = FilesUnder(ed.dir.path());
            ed.messages.clear();
            c.run(kind.file);
            const QString start = QString::fromUtf8("Экспорт в файл \"") + Native(kind.file) +
                                  QString::fromUtf8("\" невозможен: ");
            QString why = QString::fromUtf8("файл \"") + Native(kind.file) +
                          QString::fromUtf8("\" принадлежит проекту.") + another;
            // The cache is tested first: a file lying there gets the folder's message whatever its
            // name, and the advice then asks for another folder, not another name. Outside it,
            // floors.dat has its own wording, and the other kinds share the default above.
            if (kind.inCache)
                why = QString::fromUtf8("папка \"") + Native(common::CacheDir()) +
                      QString::fromUtf8("\" — кэш программы, в нем лежат рабочие копии "
                                        "проектов.\rВыберите для экспорта другую папку.");
            else if (kind.file.endsWith(QLatin1String("floors.dat")))
                why = QString::fromUtf8("файл \"") + Native(kind.file) +
                      QString::fromUtf8("\" не из таблицы MapInfo и может принадлежать проекту.") +
                      another;
            EXPECT_EQ(ed.messages, QStringList{start + why}) << c.name << ", " << kind.what;
            EXPECT_TRUE(FilesUnder(ed.dir.path()) == before)
                << c.name << " wrote or deleted a file over " << kind.what;
            // Drops a target that a command did not pick up, which would otherwise be left for the
            // next pair.
            ed.files.clear();
        }
}

// Opening a table as an underlay puts plan.sdb beside plan.tab, so by name alone the table looks
// like part of a project. The export must still go through.
TEST_F(ExportGuardTest, AMapInfoTableBesideAnUnderlayIsExportedOver)
{
    const QString table = ed.Path(QStringLiteral("scans/plan.tab"));
    ASSERT_TRUE(QDir().mkpath(ed.Path(QStringLiteral("scans"))));
    WriteMapInfoTable(table, 3);
    ed.answers = {common::mrNo};
    U().CreateUnderlay(table);
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    // Without this file there would be nothing to mistake for a project, and the test would pass
    // without proving anything.
    ASSERT_TRUE(QFileInfo::exists(ed.Path(QStringLiteral("scans/plan.sdb"))));

    // While the underlay is open, and after it is closed.
    for (const bool open : {true, false}) {
        // The open case has to come first, because the underlay is not opened again. The second
        // pass therefore writes over the table that the first one exported.
        if (!open) {
            ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
        }
        ed.messages.clear();
        ed.ChooseFile(table);
        ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
        EXPECT_EQ(ed.messages, QStringList{QString::fromUtf8("Экспорт завершен успешно.")})
            << (open ? "open" : "closed");
        // The reader lives for one pass, so it is destroyed before the next export writes the same
        // table.
        OgrFile out(table);
        ASSERT_EQ(out.Features().size(), 1u);
        // The single feature is the object from SetUp, added as "column" and read back here under
        // its Russian name, so the old contents of the table are gone.
        EXPECT_EQ(out.Field(out.Features()[0], 0), QString::fromUtf8("Колонна"));
    }
}

// An underlay made from proj/dom.pgw would get its project file at proj/dom.sdb, which is the open
// project. For proj/other the clash is with a project that is merely on disk.
TEST_F(ExportGuardTest, AnUnderlayIsNeverMadeOverAProject)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Pictures placed by their world files, named like the open project and another one.
    for (const char* name : {"proj/dom", "proj/other"}) {
        const QString base = ed.Path(QLatin1String(name));
        ASSERT_TRUE(picture.save(base + QStringLiteral(".png")));
        WriteBytes(base + QStringLiteral(".pgw"), "0.25\n0\n0\n-0.25\n10\n20\n");
        // Taken after the picture and its world file are written, so these two do not count as
        // changes.
        const std::map<QString, QByteArray> before = FilesUnder(ed.Path(QStringLiteral("proj")));
        ed.messages.clear();
        // Yes is first in line, so a question asked before the refusal would not be what stops the
        // underlay.
        ed.answers = {common::mrYes, common::mrNo};
        U().CreateUnderlay(base + QStringLiteral(".pgw"));
        EXPECT_FALSE(U().Underlay()) << name;
        ASSERT_EQ(ed.messages.size(), 1) << name;
        // Only the start of the message is compared. It quotes the path with forward slashes, as
        // base is built, without going through Native.
        EXPECT_TRUE(ed.messages[0].startsWith(QString::fromUtf8("Файл проекта подложки \"") + base +
                                              QStringLiteral(".sdb\"")))
            << ed.messages[0].toStdString();
        EXPECT_TRUE(FilesUnder(ed.Path(QStringLiteral("proj"))) == before) << name;
        // Reached with an underlay only when the expectation above has failed; closing it lets the
        // second name start from the same state.
        if (U().Underlay()) {
            ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
        }
    }
}

// The scratch datasource of the TIFF export lies in the working folder, where the working copy
// of a project called "high" has its name.
TEST_F(ExportGuardTest, TheTiffScratchFileNeverTakesTheWorkingCopy)
{
    const QString session = common::GlobalVar().Settings.SessionDir;
    WriteProject(QDir(session).filePath(QStringLiteral("high.sdb")), QByteArray("[LAYER_1]\r\n"));
    ed.state.WorkFilePath = QDir(session).filePath(QStringLiteral("high.sdb"));
    ed.state.DatFilePath = QDir(session).filePath(QStringLiteral("high.dat"));
    std::map<QString, QByteArray> copy;
    for (const char* ext : {".sdb", ".sdd", ".dat"}) {
        const QString path = QDir(session).filePath(QStringLiteral("high") + QLatin1String(ext));
        // Indexing a path that is not there yields an empty array, so the assertion below also
        // proves that WriteProject made all three files and that the later comparison is not
        // between empty values.
        copy[path] = FilesUnder(session)[path];
        ASSERT_FALSE(copy[path].isEmpty()) << ext;
    }
    ed.ChooseFile(ed.Path(QStringLiteral("plan.tif")));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGEHIGH));
    EXPECT_EQ(ed.messages, QStringList{QString::fromUtf8("Экспорт завершен успешно.")});
    EXPECT_TRUE(QFileInfo::exists(ed.Path(QStringLiteral("plan.tif"))));
    const std::map<QString, QByteArray> after = FilesUnder(session);
    // Just the three project files are compared, since the export may leave other files in the
    // session folder.
    for (const auto& [path, bytes] : copy) {
        // Stops here when the file is gone, because at() would throw on an absent key.
        ASSERT_TRUE(after.count(path)) << path.toStdString();
        EXPECT_TRUE(after.at(path) == bytes) << path.toStdString();
    }
}

// The digits come from a callback, which makes the draw predictable: 12345 would give c12345.tab,
// but c12345.sdb is there, so the name is drawn again and 67890 is taken. The clash is on the base
// name, not on the extension.
TEST(ShapeTableName, NeverTheNameOfAProjectInTheWorkingFolder)
{
    QTemporaryDir session;
    WriteProject(session.filePath(QStringLiteral("c12345.sdb")), std::nullopt);
    QStringList drawn = {QStringLiteral("12345"), QStringLiteral("67890")};
    const auto digits = [&] { return drawn.takeFirst(); };
    EXPECT_EQ(output::ShapeTableName(session.path(), digits),
              session.filePath(QStringLiteral("c67890.tab")));
}

} // namespace
} // namespace kvz::test
