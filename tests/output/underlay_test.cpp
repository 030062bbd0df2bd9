// The underlay on a real datasource beside its picture: created from pictures, world files,
// raster tables, drawings and tables; opened, moved, shown half see-through and closed; the
// raster table of its picture written and read back.

#include "tests/output/output_fixture.h"

#include "common/text_file.h"
#include "engine/data_exchange.h"
#include "engine/dataset_raster.h"
#include "engine/geometry_text.h"
#include "output/mitab_c.h"
#include "output/raster_tab_export.h"
#include "output/tab_export.h"
#include "output/underlay_import_dialog.h"
#include "output/underlay_manager.h"
#include "output/underlay_register_window.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <tiffio.h>

#include <cmath>

using namespace project::action_names;

namespace kvz::test {
namespace {

using namespace output;

// Runs the underlay commands from file to map on sources the tests write themselves, and checks
// the datasource, layers, tool state and messages that result. UnderlayTest makes a one-floor
// project and a folder of scans; a test puts its files there, fills ed.answers with the replies to
// the coming questions, and only then calls CreateUnderlay or OpenUnderlay. One underlay can be
// open at a time, so a test that makes several closes each before the next. The vector tests
// compare records with what GDAL's programs read from the same file, or as lines of text from
// Describe. Picture paints only the top-left quarter red, so a flipped or shifted picture shows in
// one pixel.
QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    return img;
}

// Holds the editor and the scans folder, with short ways to the underlay manager and to the
// dataset under test. Nothing is open after SetUp except the project.
class UnderlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed.MakeProject(1);
        // The name matters to the refusal test, which offers a picture and an underlay file that
        // would both lead to kvz.sdb.
        ed.state.ProjectFileName = ed.Path(QStringLiteral("kvz.sdb"));
        ed.Manager();
        folder = ed.Path(QStringLiteral("scans"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    UnderlayManager& U() { return ed.Manager().Underlay(); }
    QString In(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // The file is closed when f goes out of scope, so the bytes are on disk when a command reads
    // them. A failed open leaves only this helper, not the test.
    void WriteText(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The underlay of a drawing or table, made with "No" to the zoom question; its dataset, null
    // when none was made.
    engine::DatasetPtr CreateVectorUnderlay(const QString& file)
    {
        // Messages of an earlier underlay are dropped, so that LeftOutWarning afterwards finds
        // only what this call reported.
        ed.messages.clear();
        ed.answers = {common::mrNo};
        U().CreateUnderlay(file);
        const engine::DataSourcePtr ds = U().Underlay();
        return ds ? ds->Datasets().Item(QStringLiteral("imgfile")) : nullptr;
    }
    // The warning of what an import left out; empty when there was none.
    QString LeftOutWarning() const
    {
        // filter keeps the messages that contain the words, and value(0) gives an empty string
        // instead of failing when none is left.
        return ed.messages.filter(QString::fromUtf8("Импортировано объектов")).value(0);
    }
    // Made anew from the dataset at each call, so the bounds are the current ones after a move. An
    // underlay must be open, since its pointer is used unchecked.
    engine::DatasetRaster Raster()
    {
        return engine::DatasetRaster(U().Underlay()->Datasets().Item(QStringLiteral("imgfile")));
    }

    OutputEditor ed;
    QString folder;
};

TEST_F(UnderlayTest, PictureWithWorldFileIsPlacedAndShownBelowTheFloor)
{
    // Cell width 1, two zero turns, cell height -1, then x 100 and y 200, which place the
    // picture's top-left corner. The empty line at the end has to be tolerated.
    WriteText(In(QStringLiteral("Plan.tfw")), "1\r\n0\r\n0\r\n-1\r\n100\r\n200\r\n\r\n");
    // Qt has no TIFF writer here: the pictures are written with libtiff.
    for (const char* name : {"Plan.tif", "Plan.tiff"}) {
        // Packed to three bytes a pixel, which matches the 8 bits and 3 samples declared to
        // libtiff below.
        const QImage rgb = Picture(50, 40).convertToFormat(QImage::Format_RGB888);
        TIFF* t = TIFFOpen(QFile::encodeName(In(QString::fromLatin1(name))).constData(), "w");
        ASSERT_TRUE(t);
        // The tags are set before the first scan line, because libtiff works out the length of a
        // line from them.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 50);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 40);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        // libtiff takes a non-const buffer even for writing, hence the cast on a line that is only
        // read.
        for (int y = 0; y < 40; ++y)
            TIFFWriteScanline(t, const_cast<uchar*>(rgb.constScanLine(y)), y, 0);
        TIFFClose(t);
    }
    ed.answers = {common::mrYes}; // show the whole underlay
    // Kept before the call, because creating the underlay changes the alias in the state.
    const QString alias = ed.state.UnderlayAlias;
    // The world file is what the user picks; the command finds the picture of the same title
    // itself.
    U().CreateUnderlay(In(QStringLiteral("Plan.tfw")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ed.state.UnderlayAlias, alias + QStringLiteral("1"));
    // The datasource beside the picture, named by its lower-case title; ".tiff" wins.
    EXPECT_EQ(U().Underlay()->FilePath(), In(QStringLiteral("plan.sdb")));
    // Left, top, right, bottom: 50 cells to the right of 100 and 40 cells down from 200.
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{100, 200, 150, 160}));
    EXPECT_EQ(Raster().PixelWidth(), 50);
    // Layers are counted from 1 at the top, so the item at Count is the lowest one.
    engine::Layer* bottom = ed.map->Layers().Item(ed.map->Layers().Count());
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->Name(), QStringLiteral("imgfile@") + ed.state.UnderlayAlias);
    EXPECT_TRUE(bottom->Option5());
    EXPECT_TRUE(bottom->Option6());
    // The Yes queued above leads to exactly one request to show the whole dataset.
    EXPECT_EQ(ed.outputServices.zoomed, QStringList{QStringLiteral("imgfile")});
    EXPECT_EQ(ed.outputServices.underlayUpdates, 1);

    // The map draws it: red top-left quarter at the map's top-left corner of the picture.
    ed.map->SetViewBounds(engine::Rect{100, 200, 150, 160});
    ed.map->Refresh();
    // The point lies 5 units in from the left and the top, inside the red quarter, which covers x
    // 100 to 125 and y 180 to 200.
    const QPointF at = ed.map->MapToPixel({105, 195});
    EXPECT_EQ(ed.map->MapImage().pixelColor(at.toPoint()), QColor(Qt::red));
    // Saved for a person to look at; nothing compares it.
    ed.map->MapImage().save(outputPath(QStringLiteral("underlay_on_map.png")));

    // A second underlay is refused while this one is open.
    ed.messages.clear();
    U().CreateUnderlay(In(QStringLiteral("Plan.tfw")));
    EXPECT_EQ(ed.messages.value(0),
              QString::fromUtf8(
                  "Уже открыт слой подложки. Закройте его прежде, чем открывать новый."));
}

// The two ways to move an underlay and the tools that start them: by a line from one point to
// another, and with its top-left corner onto a point. Both change the place and leave the size
// alone.
TEST_F(UnderlayTest, MovedByTwoPointsAndToACorner)
{
    ASSERT_TRUE(Picture(40, 20).save(In(QStringLiteral("a.png"))));
    // Cells of 0.5 make the 40 by 20 picture 20 by 10 units, from (10, 20) down to (30, 10).
    WriteText(In(QStringLiteral("a.pgw")), "0.5\n0\n0\n-0.5\n10\n20\n");
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("a.pgw")));
    ASSERT_TRUE(U().Underlay());
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{10, 20, 30, 10}));
    EXPECT_TRUE(ed.outputServices.zoomed.isEmpty()); // answered No

    // Only the first two points of the tracked line count.
    U().MoveUnderlayByLine(engine::GeoLine(engine::Points{{0, 0}, {5, -2}, {100, 100}}));
    // The step from (0, 0) to (5, -2) adds 5 to both x values and takes 2 from both y values; the
    // point at (100, 100) has no effect.
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{15, 18, 35, 8}));
    // Through the services as the tool dispatch calls it: top-left corner on the point, cell
    // size kept.
    ed.services().Output().MoveUnderlayToPoint(engine::GeoPoint(-3, 4));
    // Right is -3 + 20 and bottom is 4 - 10, so the size of 20 by 10 is kept.
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{-3, 4, 17, -6}));
    // The tools arm as the tool state says, with their status text.
    ASSERT_TRUE(ed.Actions().Execute(ACT_IMAGE_MOVE_FROM_TO));
    EXPECT_EQ(ed.state.ToolMode, project::ToolCode{903});
    ASSERT_TRUE(ed.Actions().Execute(ACT_IMAGE_MOVE_TO_TOP));
    EXPECT_EQ(ed.state.ToolMode, project::ToolCode{904});
    // One arming for each of the two actions; the window's button is tried later.
    EXPECT_EQ(ed.outputServices.armed, 2);
    EXPECT_EQ(ed.StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Перемещение подложки"));

    // The adjustment window arms them with its buttons; it opens once.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDREGISTER));
    UnderlayRegisterWindow* w = U().RegisterWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(UnderlayRegisterWindow::IsOpen());
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Подстройка изображения"));
    // The button has to give the same tool code as the menu action did. The tool was last set to
    // 904, so 903 can come only from this click.
    w->ButtonMoveFromTo()->click();
    EXPECT_EQ(ed.state.ToolMode, project::ToolCode{903});
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDREGISTER));
    // The same pointer shows that the second command used the open window and made no new one.
    EXPECT_EQ(U().RegisterWindow(), w);
    // Moved before closing, so that the remembered position can be told from where the window
    // first opened.
    w->move(420, 310);
    w->close();
    // Pending events are handled before the window's state is asked for, and w is not used again
    // after the close.
    QApplication::processEvents();
    EXPECT_FALSE(UnderlayRegisterWindow::IsOpen());
    EXPECT_EQ(UnderlayRegisterWindow::RememberedPosition(), QPoint(420, 310));
}

// Hiding and the half see-through mode are switches: executing the same action twice restores the
// earlier state. Closing and opening again must give the datasource a different alias while its
// place stays the same.
TEST_F(UnderlayTest, DisplayModesAndClose)
{
    ASSERT_TRUE(Picture(40, 20).save(In(QStringLiteral("b.png"))));
    WriteText(In(QStringLiteral("b.pgw")), "1\n0\n0\n-1\n0\n20\n");
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("b.pgw")));
    ASSERT_TRUE(U().Underlay());
    const QString alias = ed.state.UnderlayAlias;
    const QString layerName = QStringLiteral("imgfile@") + alias;
    for (ActionName name : {ACT_SETT_HIDE_ADDFILE, ACT_SETT_OPAQUE_ADDFILE})
        ed.Actions().Action(name)->setEnabled(true);

    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_HIDE_ADDFILE));
    // The layer stays in the map and only its visibility changes, so it can still be looked up by
    // name.
    EXPECT_FALSE(ed.map->Layers().Item(layerName)->Visible());
    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_HIDE_ADDFILE));
    EXPECT_TRUE(ed.map->Layers().Item(layerName)->Visible());

    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_OPAQUE_ADDFILE));
    engine::Layer* layer = ed.map->Layers().Item(layerName);
    // Half opacity goes together with the top place: the floor shows through. Back at full opacity
    // the picture would cover the floor, so it has to return to the bottom.
    EXPECT_EQ(layer->Opacity(), 50);
    EXPECT_EQ(ed.map->Layers().IndexOf(layer), 1); // over the floor
    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_OPAQUE_ADDFILE));
    // The pointer taken before the second switch is still used, so the same layer has to be moved
    // and not made again.
    EXPECT_EQ(layer->Opacity(), 100);
    EXPECT_EQ(ed.map->Layers().IndexOf(layer), ed.map->Layers().Count());

    // Counted while the underlay is open, so closing it has to leave one fewer.
    const int before = ed.ws.Datasources().Count();
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    EXPECT_FALSE(ed.map->Layers().Item(layerName));
    EXPECT_EQ(ed.ws.Datasources().Count(), before - 1);
    // Closing adds an x and the next opening a 1, so one alias ending in 1 goes on to 1x and then
    // 1x1 and is not used twice.
    EXPECT_EQ(ed.state.UnderlayAlias, alias + QStringLiteral("x"));
    EXPECT_FALSE(ed.state.Busy);
    ed.messages.clear();
    // With nothing to close the action still counts as executed; the user gets a message instead.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Нет открытого слоя подложки."));

    // Opened again from its file under a fresh alias, with its place kept.
    U().OpenUnderlay(In(QStringLiteral("b.sdb")));
    ASSERT_TRUE(U().Underlay());
    EXPECT_EQ(ed.state.UnderlayAlias, alias + QStringLiteral("x1"));
    // The 40 by 20 cells of size 1 below (0, 20), as the world file placed them at creation.
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{0, 20, 40, 0}));
    EXPECT_TRUE(ed.map->Layers().Item(QStringLiteral("imgfile@") + ed.state.UnderlayAlias));
}

// A picture without a world file has to be scaled by hand. The test takes the dialog's place
// through RegisterInteractively: it draws a segment of known length, gives its length in metres
// and lets the dialog work out the placing.
TEST_F(UnderlayTest, PictureWithoutGeoreferenceIsRegisteredByHand)
{
    // The capital letters check two things: the extension is recognised in any case, and the
    // datasource is named in small letters.
    ASSERT_TRUE(Picture(400, 300).save(In(QStringLiteral("SCAN.JPEG"))));
    // The view is 40 by 30, in the same proportion as the 400 by 300 picture.
    ed.map->SetViewBounds(engine::Rect{1000, 2000, 1040, 1970});
    bool asked = false;
    // Called within CreateUnderlay, so the captured locals are still alive and asked can be
    // checked right after it. The value returned tells whether to keep the underlay.
    U().RegisterInteractively = [&] {
        asked = true;
        // The picture is in place for the dialog: one unit a pixel, with the two mark layers.
        engine::DataSourcePtr ds = U().Underlay();
        EXPECT_TRUE(ds->Datasets().Item(QStringLiteral("line")));
        EXPECT_TRUE(ds->Datasets().Item(QStringLiteral("length")));
        UnderlayImportDialog dialog(ed, &ed.window);
        dialog.Prepare();
        EXPECT_TRUE(dialog.ShowImportLayers());
        // A 100-unit segment typed as "10" metres.
        auto length = ds->Datasets().Item(QStringLiteral("length"))->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(length->AddNew(engine::GeoLine(engine::Points{{0, 0}, {100, 0}})));
        EXPECT_TRUE(length->Update());
        // The selection needs its dataset before the record number is added, because the number
        // means something only within that dataset.
        dialog.QuonMapImport()->Selection().SetDataset(
            ds->Datasets().Item(QStringLiteral("length")));
        dialog.QuonMapImport()->Selection().Add(length->GetID());
        // Replaces the question to the user and has to be set before the next call, which is the
        // one that asks.
        dialog.AskLength = [] { return std::optional<QString>(QStringLiteral("10")); };
        dialog.QuonMapImportAfterGeometryAdded(length->GetID());
        EXPECT_DOUBLE_EQ(dialog.RealLength(), 10);
        EXPECT_DOUBLE_EQ(dialog.MeasuredLength(), 100);
        // The scale is the measured length over the real one, 100 / 10 = 10 units a metre, and the
        // underlay is resized by it.
        return dialog.ComputeRegistration();
    };
    U().CreateUnderlay(In(QStringLiteral("SCAN.JPEG")));
    EXPECT_TRUE(asked);
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(U().Underlay()->FilePath(), In(QStringLiteral("scan.sdb")));
    // k = 10 units a metre: 40 m wide and 30 m high from the view's top-left corner.
    const engine::Rect b = Raster().Bounds();
    // Compared with the view the map reports now, not with the rectangle set above, so the test
    // holds even if the map adjusted that rectangle.
    const engine::Rect v = ed.map->ViewBounds();
    EXPECT_NEAR(b.Left, v.Left, 1e-9);
    EXPECT_NEAR(b.Top, v.Top, 1e-9);
    // 400 units at 10 a metre are 40, and 300 are 30.
    EXPECT_NEAR(b.Width(), 40, 1e-9);
    EXPECT_NEAR(b.Height(), 30, 1e-9);
    // No zoom question for a picture placed by hand; the adjustment window opens.
    EXPECT_TRUE(ed.outputServices.zoomed.isEmpty());
    EXPECT_TRUE(U().RegisterWindow());
    EXPECT_FALSE(QFile::exists(ed.Path(QStringLiteral("tmp.bmp"))));
}

// The registration dialog and the main window are minimised together and come back
// together, whichever of them the user restores; the dialog stays open all the while.
TEST_F(UnderlayTest, RegistrationDialogGoesDownAndComesBackWithTheMainWindow)
{
    ed.window.show();
    UnderlayImportDialog dialog(ed, &ed.window);
    dialog.show();
    QApplication::processEvents();
    // The first pass restores from the dialog, the second from the main window; both begin by
    // minimising the dialog.
    for (bool restoreMain : {false, true}) {
        // Adding the flag to the present state, and removing it the same way below, keeps the
        // other state flags.
        dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
        // The windows follow each other through state-change events, so these have to be handled
        // before either state is checked.
        QApplication::processEvents();
        EXPECT_TRUE(ed.window.isMinimized()) << restoreMain;
        // Qt counts a minimised window as visible, so this fails only if the dialog was hidden or
        // closed.
        EXPECT_TRUE(dialog.isVisible());
        if (restoreMain)
            ed.window.setWindowState(ed.window.windowState() & ~Qt::WindowMinimized);
        else
            dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_FALSE(ed.window.isMinimized()) << restoreMain;
        EXPECT_FALSE(dialog.isMinimized()) << restoreMain;
        EXPECT_TRUE(dialog.isVisible());
    }
}

// A false answer from the registration has to undo what creating had already done: the datasource,
// its file and the layer all have to go.
TEST_F(UnderlayTest, CancelledRegistrationLeavesNothing)
{
    ASSERT_TRUE(Picture(40, 30).save(In(QStringLiteral("c.bmp"))));
    U().RegisterInteractively = [] { return false; };
    // Counted before the call, because the datasource already exists while the user registers the
    // picture.
    const int before = ed.ws.Datasources().Count();
    U().CreateUnderlay(In(QStringLiteral("c.bmp")));
    EXPECT_FALSE(U().Underlay());
    EXPECT_EQ(ed.ws.Datasources().Count(), before);
    EXPECT_FALSE(QFile::exists(In(QStringLiteral("c.sdb"))));
    EXPECT_FALSE(ed.map->Layers().Item(QStringLiteral("imgfile@") + ed.state.UnderlayAlias));
}

// Each refusal leaves no underlay open and shows its own message first. The second half keeps the
// project's own files from being overwritten or opened as an underlay.
TEST_F(UnderlayTest, RefusalsWithTheirMessages)
{
    struct Case {
        QString file;
        QString message;
    };
    // A few bytes are enough, as these kinds are refused by their extension.
    WriteText(In(QStringLiteral("x.gif")), "GIF89a");
    WriteText(In(QStringLiteral("y.sid")), "msid");
    // The picture named here is written next, so the refusal can concern only its type. The second
    // table names a supported type but a picture that is not there.
    WriteText(In(QStringLiteral("r.tab")), "!table\r\nDefinition Table\r\n  File \"pic.gif\"\r\n"
                                          "  Type \"RASTER\"\r\n");
    WriteText(In(QStringLiteral("pic.gif")), "GIF89a");
    WriteText(In(QStringLiteral("m.tab")), "!table\r\nDefinition Table\r\n  File \"gone.jpg\"\r\n"
                                          "  Type \"RASTER\"\r\n");
    // No picture is written beside this world file; the message has to name the .tif that was
    // looked for.
    WriteText(In(QStringLiteral("w.tfw")), "1\n0\n0\n-1\n0\n0\n");
    const Case cases[] = {
        {In(QStringLiteral("x.gif")), QString::fromUtf8("Тип файла \".gif\" не поддерживается.")},
        {In(QStringLiteral("y.sid")), QString::fromUtf8("Тип файла \".sid\" не поддерживается.")},
        {In(QStringLiteral("r.tab")),
         QString::fromUtf8("Ошибка открытия растрового TAB: тип растра \".gif\" не "
                           "поддерживается.")},
        {In(QStringLiteral("m.tab")),
         QString::fromUtf8("Ошибка открытия растрового TAB: файл изображения \"") +
             In(QStringLiteral("gone.jpg")) + QString::fromUtf8("\" не найден.")},
        {In(QStringLiteral("w.tfw")),
         QString::fromUtf8("Ошибка открытия привязанного растра: файл изображения \"") +
             In(QStringLiteral("w.tif")) + QString::fromUtf8("\" не найден.")},
    };
    const QString alias = ed.state.UnderlayAlias;
    for (const Case& c : cases) {
        ed.messages.clear();
        U().CreateUnderlay(c.file);
        EXPECT_EQ(ed.messages.value(0), c.message) << c.file.toStdString();
        EXPECT_FALSE(U().Underlay());
    }
    EXPECT_EQ(ed.state.UnderlayAlias, alias); // refused before any datasource was made

    // A picture named like the project beside it would make the project's own file.
    ASSERT_TRUE(Picture(10, 10).save(ed.Path(QStringLiteral("KVZ.png"))));
    ed.messages.clear();
    U().CreateUnderlay(ed.Path(QStringLiteral("KVZ.png")));
    EXPECT_FALSE(U().Underlay());
    ASSERT_FALSE(ed.messages.isEmpty());
    EXPECT_TRUE(ed.messages[0].contains(QString::fromUtf8("совпадает с открытым файлом")));
    // A refusal that came after the file was touched would show here: the project has to stay open
    // and its data file has to remain.
    EXPECT_TRUE(ed.kvz->IsOpen());
    EXPECT_TRUE(QFile::exists(ed.Path(QStringLiteral("kvz.sdd"))));
    // Nor can the project be opened as an underlay, and the user is told it is the project.
    ed.messages.clear();
    U().OpenUnderlay(ed.Path(QStringLiteral("kvz.sdb")));
    EXPECT_FALSE(U().Underlay());
    EXPECT_EQ(ed.messages.value(0),
              QString::fromUtf8("Файл \"") + ed.Path(QStringLiteral("kvz.sdb")) +
                  QString::fromUtf8("\" является файлом открытого проекта, а не подложки.\r"
                                    "Выберите файл подложки."));
}

// Takes a MapInfo table, a DXF and a DWG through creation, closing and opening, and counts how
// often the workspace views are refreshed. Between the sources the underlay is closed, since a
// second one would be refused.
TEST_F(UnderlayTest, VectorSourcesBecomeVectorUnderlays)
{
    // A MapInfo table made by the TAB export of a floor.
    auto objects = ed.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(objects->AddNew(Square(0, 0, 5)) && objects->Update());
    output::TabExportContext ctx;
    ctx.Project = ed.kvz;
    ctx.FloorSuffix = QStringLiteral("1");
    ASSERT_TRUE(output::ExportFloorToTab(In(QStringLiteral("vec.tab")), ctx));
    ed.answers = {common::mrYes};
    U().CreateUnderlay(In(QStringLiteral("vec.tab")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    engine::DatasetPtr d = U().Underlay()->Datasets().Item(QStringLiteral("imgfile"));
    EXPECT_EQ(d->DatasetType(), engine::kDatasetMixed);
    // The field is looked up first, because the next check uses the result without testing it.
    ASSERT_TRUE(d->GetFieldInfo(QStringLiteral("id_")));
    EXPECT_EQ(d->GetFieldInfo(QStringLiteral("id_"))->FieldType, engine::kFieldLongText);
    EXPECT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(ed.outputServices.zoomed.size(), 1);
    // The legend and the workspace manager show the new underlay, and let it go on closing.
    EXPECT_EQ(ed.workspaceRefreshes, 1);
    // The semi-transparent mode is for pictures only.
    ed.messages.clear();
    ed.Actions().Action(ACT_SETT_OPAQUE_ADDFILE)->setEnabled(true);
    // The action runs but changes nothing except for the message.
    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_OPAQUE_ADDFILE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Неприменимо. Подложка не растровая"));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    EXPECT_EQ(ed.workspaceRefreshes, 2);
    U().OpenUnderlay(In(QStringLiteral("vec.sdb")));
    ASSERT_TRUE(U().Underlay());
    // One refresh for creating, one for closing and one for opening again.
    EXPECT_EQ(ed.workspaceRefreshes, 3);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));

    // A DXF drawing.
    engine::DataExchange dxf(ed.kvz);
    // The source is the same floor dataset that holds the square, so the drawing has at least one
    // shape.
    dxf.SourceName = QStringLiteral("object_1");
    dxf.FileName = In(QStringLiteral("cad.dxf"));
    dxf.Format = engine::kExchangeDxf;
    ASSERT_TRUE(dxf.Export());
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("cad.dxf")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(U().Underlay()->Datasets().Item(QStringLiteral("imgfile"))->RecordCount(), 1);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));

    // A DWG without the converter: nothing is converted and the user is told.
    WriteText(In(QStringLiteral("old.dwg")), "AC1015");
    ed.messages.clear();
    ed.answers = {common::mrYes};
    U().CreateUnderlay(In(QStringLiteral("old.dwg")));
    EXPECT_FALSE(U().Underlay());
    // The first message is the question whether to convert, so the failure is the second.
    EXPECT_TRUE(ed.messages.value(1).contains(QString::fromUtf8("не сконвертирован")))
        << ed.messages.join(QLatin1Char('|')).toStdString();
    // With a DXF of its name kept ("No" to replacing it), that DXF is used as it is.
    QFile::copy(In(QStringLiteral("cad.dxf")), In(QStringLiteral("old.dxf")));
    ed.messages.clear();
    // Three questions in turn: yes to converting, no to replacing the DXF, no to showing the whole
    // underlay. A different order would answer the wrong question.
    ed.answers = {common::mrYes, common::mrNo, common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("old.dwg")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    // Named after the drawing the user chose, although the shapes came from the DXF.
    EXPECT_EQ(U().Underlay()->FilePath(), In(QStringLiteral("old.sdb")));
}

// A drawing read only in part, or with shapes the underlay does not take, is shown with a
// warning that says how far the reading came and what was left out.
TEST_F(UnderlayTest, DrawingsReadInPartComeWithAWarning)
{
    const QString table = In(QStringLiteral("long.tab"));
    output::mitab_handle h = output::mitab_c_create(
        table, QStringLiteral("tab"), QStringLiteral("Units \"m\""), 1000, -1000, 1000, -1000);
    ASSERT_TRUE(h);
    output::mitab_c_add_field(h, QStringLiteral("a"), output::TABFT_Char, 10, 0, 0, 0);
    // Twenty rings of forty vertices each, so that a map file cut at 2600 bytes ends after some
    // features and before the last.
    for (int i = 0; i < 20; ++i) {
        std::vector<double> xs, ys;
        for (int k = 0; k < 40; ++k) {
            xs.push_back(i * 10 + 3 * std::cos(k * 0.157));
            ys.push_back(3 * std::sin(k * 0.157));
        }
        output::mitab_feature f = output::mitab_c_create_feature(h, output::TABFC_Region);
        output::mitab_c_set_points(f, 0, 40, xs.data(), ys.data());
        ASSERT_EQ(output::mitab_c_write_feature(h, f), 1);
        output::mitab_c_destroy_feature(f);
    }
    output::mitab_c_close(h);
    ASSERT_TRUE(QFile::resize(In(QStringLiteral("long.map")), 2600));
    ed.messages.clear();
    ed.answers = {common::mrNo};
    U().CreateUnderlay(table);
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    // How many features survive the cut depends on the file's layout, so the expected message is
    // built from the count of records found.
    const int read = U().Underlay()->Datasets().Item(QStringLiteral("imgfile"))->RecordCount();
    EXPECT_GT(read, 0);
    // Compares whole messages: a list contains a string only when one entry equals it.
    EXPECT_TRUE(ed.messages.contains(
        QString::fromUtf8("Данные векторного формата TAB прочитаны не полностью.\rПрочитано "
                          "объектов: %1; объект %2 не удалось прочитать.")
            .arg(read)
            .arg(read + 1)))
        << ed.messages.join(QLatin1Char('|')).toStdString();
    // Has to be closed here, or the next file would be refused because an underlay is open.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));

    // Three features: a good point, a point beyond the limits, and a line that announces 5
    // vertices but has 2. The third cannot be read, so 2 are read and 1 of those is imported.
    WriteText(In(QStringLiteral("cut.mif")),
              "Version 300\r\nCharset \"WindowsCyrillic\"\r\nDelimiter \",\"\r\nCoordSys NonEarth "
              "Units \"m\" Bounds (-1000, -1000) (1000, 1000)\r\nColumns 1\r\n  a Char(10)\r\n"
              "Data\r\n\r\nPoint 1 1\r\n    Symbol (35,0,12)\r\nPoint 1e20 5\r\n"
              "    Symbol (35,0,12)\r\nPline 5\r\n1 1\r\n2 2\r\n");
    WriteText(In(QStringLiteral("cut.mid")), "\"\"\r\n\"\"\r\n\"\"\r\n");
    ed.messages.clear();
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("cut.mif")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    // Both shortfalls stand in one message: first how far the reading came, then what was left out
    // of the part that was read.
    EXPECT_TRUE(ed.messages.contains(QString::fromUtf8(
        "Данные векторного формата MIF прочитаны не полностью.\rПрочитано объектов: 2; объект 3 "
        "не удалось прочитать.\rИмпортировано объектов: 1 из 2.\rПропущено объектов без "
        "координат или с координатами вне допустимых пределов: 1.")))
        << ed.messages.join(QLatin1Char('|')).toStdString();
}

// Runs one of GDAL's own programs (gdal-bin); its standard output.
QByteArray RunGdal(const QString& program, const QStringList& args)
{
    QProcess p;
    // The arguments go as a list and not through a shell, so paths need no quoting.
    p.start(program, args);
    // Waits up to a minute. A program that cannot be started fails here as well; the test goes on
    // with whatever output there is.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " (gdal-bin, scripts/deps.sh): "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The coordinates of every feature of a file, as ogrinfo reads them at full precision.
std::vector<std::vector<double>> OgrinfoCoordinates(const QString& file)
{
    // Seventeen significant digits are enough to bring a double back unchanged, which the
    // comparisons with zero tolerance depend on.
    const QString out = QString::fromUtf8(
        RunGdal(QStringLiteral("ogrinfo"),
                {QStringLiteral("-al"), QStringLiteral("-q"), QStringLiteral("--config"),
                 QStringLiteral("OGR_WKT_PRECISION"), QStringLiteral("17"), file}));
    // Geometry lines start with two spaces and the kind; attribute lines do not match and are
    // passed over.
    static const QRegularExpression geometry(
        QStringLiteral("^  (POINT|LINESTRING|POLYGON|MULTI[A-Z]+) (EMPTY|\\()"));
    static const QRegularExpression number(
        QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    std::vector<std::vector<double>> features;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (!geometry.match(line).hasMatch())
            continue;
        std::vector<double> xy;
        // Takes the numbers after the first bracket: "LINESTRING (0 5,10 5)" gives 0, 5, 10, 5. An
        // EMPTY geometry has no bracket, so the whole line is searched, and having no digits it
        // gives an empty list.
        for (auto it = number.globalMatch(line.mid(line.indexOf(QLatin1Char('(')) + 1));
             it.hasNext();)
            xy.push_back(it.next().captured().toDouble());
        features.push_back(xy);
    }
    return features;
}

// The vertices of every record of a dataset, x and y in turn.
std::vector<std::vector<double>> RecordCoordinates(const engine::DatasetPtr& dataset)
{
    std::vector<std::vector<double>> out;
    auto rs = dataset->Query(QString());
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        const engine::GeometryPtr g = rs->GetGeometry();
        std::vector<double> xy;
        // A point keeps its coordinates in itself while lines and regions keep them in parts.
        // Another kind would leave xy empty.
        if (g->GeometryType() == engine::kGeoPoint) {
            const auto& p = static_cast<const engine::GeoPoint&>(*g);
            xy = {p.X, p.Y};
        } else if (const auto* shape = dynamic_cast<const engine::GeoMultiPart*>(g.get())) {
            // Parts follow each other without a mark, as the numbers do in OgrinfoCoordinates, so
            // the two lists can be compared value by value.
            for (const engine::Points& part : shape->Parts())
                for (const engine::Point& p : part.Data()) {
                    xy.push_back(p.X);
                    xy.push_back(p.Y);
                }
        }
        // Added even when empty, so that an index here stays the number of the record.
        out.push_back(xy);
    }
    return out;
}

// The header up to the start of the data, for one text column. coordSys is the complete clause,
// and the caller writes the .mid with one row for each feature.
QByteArray MifHeader(const char* charset, const char* coordSys)
{
    return QByteArray("Version 300\r\nCharset \"") + charset + "\"\r\nDelimiter \",\"\r\n" +
           coordSys + "\r\nColumns 1\r\n  a Char(10)\r\nData\r\n\r\n";
}

// A point, a line and a region of survey coordinates in every underlay that takes vector data,
// each vertex exactly as ogrinfo reads the file; coordinates no survey has are left out of an
// interchange file and counted.
TEST_F(UnderlayTest, SurveyCoordinatesComeInExactlyWhateverTheirZone)
{
    struct Content {
        const char* name;
        const char* coordSys;
        const char* tabBounds;
        QByteArray features;
    };
    // One set has x values above 12 million on an earth projection. The other is on a plain plane
    // and mixes negative values with an x of 60.5 million, so neither large nor negative numbers
    // may be lost or cut.
    const Content contents[] = {
        {"gk12",
         "CoordSys Earth Projection 8, 1001, \"m\", 69, 0, 1, 12500000, 0 Bounds (12000000, 0) "
         "(13000000, 10000000)",
         "12000000,0,13000000,10000000",
         "Point 12512345.678 6123456.789\r\n    Symbol (35,0,12)\r\n"
         "Pline 3\r\n12512000.5 6123000.25\r\n12512100.125 6123050.5\r\n12512200 6123000\r\n"
         "    Pen (1,2,0)\r\n"
         "Region 1\r\n  4\r\n12512000 6123000\r\n12512010.5 6123000\r\n12512010.5 6123010.75\r\n"
         "12512000 6123000\r\n    Pen (1,2,0)\r\n    Brush (2,255,16777215)\r\n"},
        {"local", "CoordSys NonEarth Units \"m\" Bounds (-2000000, -2000000) (61000000, 11000000)",
         "-2000000,-2000000,61000000,11000000",
         "Point 60500000 10000000\r\n    Symbol (35,0,12)\r\n"
         "Pline 2\r\n-250000.5 -1234567.25\r\n-249000.125 -1233000.5\r\n    Pen (1,2,0)\r\n"
         "Region 1\r\n  4\r\n-1000.5 -2000.25\r\n-990 -2000.25\r\n-990 -1990\r\n"
         "-1000.5 -2000.25\r\n    Pen (1,2,0)\r\n    Brush (2,255,16777215)\r\n"},
    };
    // Added at the end of the interchange file only. The file GDAL converts goes without them, so
    // the other kinds expect no warning.
    const QByteArray unplaceable =
        "Point nan inf\r\n    Symbol (35,0,12)\r\nPoint 1e20 5\r\n    Symbol (35,0,12)\r\n";
    const QString ogr2ogr = QStringLiteral("ogr2ogr");
    for (const Content& c : contents) {
        const QString name = QString::fromLatin1(c.name);
        // The other kinds are made from the interchange file by GDAL.
        const QString base = In(name + QStringLiteral("_base.mif"));
        WriteText(base, MifHeader("WindowsCyrillic", c.coordSys) + c.features);
        WriteText(In(name + QStringLiteral("_base.mid")), "\"\"\r\n\"\"\r\n\"\"\r\n");
        const QString mif = In(name + QStringLiteral("_mif.mif"));
        WriteText(mif, MifHeader("WindowsCyrillic", c.coordSys) + c.features + unplaceable);
        // Five rows for the three good features and the two that cannot be placed.
        WriteText(In(name + QStringLiteral("_mif.mid")), QByteArray("\"\"\r\n").repeated(5));
        const QString tab = In(name + QStringLiteral("_tab.tab"));
        // The bounds are given because a native table spreads its integer grid over them: they
        // have to hold every coordinate, and tighter ones make the grid finer.
        RunGdal(ogr2ogr,
                {QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-lco"),
                 QStringLiteral("BOUNDS=") + QString::fromLatin1(c.tabBounds), tab, base});
        const QString dxf = In(name + QStringLiteral("_dxf.dxf"));
        RunGdal(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("DXF"), dxf, base});
        // A shape file holds one kind of shape.
        const QString shp = In(name + QStringLiteral("_shp.shp"));
        RunGdal(ogr2ogr,
                {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-where"),
                 QStringLiteral("OGR_GEOMETRY='POLYGON'"), shp, base});
        struct Road {
            QString file;
            int imported;
            QString warning;
            // The conversion of a shape file lays its coordinates on a table's integer grid.
            double tolerance;
        };
        // For each kind the file, the records it should give, the warning and the tolerance. The
        // shape file has 1 record because only the polygon was copied into it.
        const Road roads[] = {
            {mif, 3,
             QString::fromUtf8("Импортировано объектов: 3 из 5.\rПропущено объектов без координат "
                               "или с координатами вне допустимых пределов: 2."),
             0.0},
            {tab, 3, {}, 0.0},
            {dxf, 3, {}, 0.0},
            {shp, 1, {}, 1e-6},
        };
        for (const Road& r : roads) {
            const std::string where = r.file.toStdString();
            const engine::DatasetPtr d = CreateVectorUnderlay(r.file);
            ASSERT_TRUE(d) << where << ": " << ed.messages.join(QLatin1Char('|')).toStdString();
            const auto got = RecordCoordinates(d);
            // Read from the very file that was imported, so rounding made by the conversion is on
            // both sides and a tolerance of zero remains possible.
            auto wanted = OgrinfoCoordinates(r.file);
            ASSERT_GE(wanted.size(), static_cast<std::size_t>(r.imported)) << where;
            // ogrinfo may also list the points that cannot be placed. They come last in the file,
            // so cutting the list to the imported count takes off just those.
            wanted.resize(static_cast<std::size_t>(r.imported));
            ASSERT_EQ(got.size(), wanted.size()) << where;
            for (std::size_t i = 0; i < got.size(); ++i) {
                // Checked before the values, since the loop below uses one index for both lists.
                ASSERT_EQ(got[i].size(), wanted[i].size()) << where << " feature " << i;
                for (std::size_t k = 0; k < got[i].size(); ++k)
                    EXPECT_NEAR(got[i][k], wanted[i][k], r.tolerance)
                        << where << " feature " << i << " value " << k;
            }
            // The dataset's bounds hold what it took.
            const engine::Rect bounds = d->CreationBounds();
            // Values go in pairs of x and y, so the step is 2, and k + 1 is tested to stay within
            // the list.
            for (const std::vector<double>& xy : got)
                for (std::size_t k = 0; k + 1 < xy.size(); k += 2)
                    EXPECT_TRUE(bounds.Contains({xy[k], xy[k + 1]})) << where;
            EXPECT_EQ(LeftOutWarning(), r.warning) << where;
            // Frees the place for the next file; while an underlay is open a new one is refused.
            ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
        }
    }
}

// A record as the underlay holds it: its kind, vertices and every style value it was given.
QString Describe(const engine::Geometry& g)
{
    // Ten significant digits hide the small rounding of a table's grid, so a table and an
    // interchange file give the same text.
    const auto n = [](double v) { return QString::number(v, 'g', 10); };
    // Hexadecimal without leading zeros, in the engine's byte order: red is "ff", blue "ff0000",
    // black "0".
    const auto hex = [](engine::ColorRef c) { return QString::number(c, 16); };
    if (g.GeometryType() == engine::kGeoText) {
        const auto& t = static_cast<const engine::GeoText&>(g);
        const engine::TextStyle& ts = t.GetTextStyle();
        // A text without parts is described with default values instead of failing.
        const engine::TextPart part = t.GetPart(1).value_or(engine::TextPart{});
        // All values go in through one arg call, so a percent sign with a digit inside the text is
        // not taken for a place to fill.
        return QStringLiteral("text \"%1\" at %2 %3 angle %4 height %5 color %6 font %7")
            .arg(part.Text, n(part.X), n(part.Y), n(part.Angle),
                 QString::number(ts.FontHeight, 'g', 6), hex(ts.Color), ts.FontName);
    }
    // A geometry without a style is described with the default one.
    const engine::Style s = g.GetStyle() ? *g.GetStyle() : engine::Style{};
    if (g.GeometryType() == engine::kGeoPoint) {
        const auto& p = static_cast<const engine::GeoPoint&>(g);
        return QStringLiteral("point %1 %2 symbol %3 size %4 color %5")
            .arg(n(p.X), n(p.Y))
            .arg(s.SymbolCode)
            .arg(s.SymbolSize)
            .arg(hex(s.Color));
    }
    QStringList xy;
    if (const auto* shape = dynamic_cast<const engine::GeoMultiPart*>(&g))
        for (const engine::Points& part : shape->Parts())
            for (const engine::Point& p : part.Data())
                xy << n(p.X) + QLatin1Char(' ') + n(p.Y);
    QString text = (g.GeometryType() == engine::kGeoRegion ? QStringLiteral("region ")
                                                           : QStringLiteral("line ")) +
                   xy.join(QLatin1Char(',')) +
                   QStringLiteral(" width %1 style %2 color %3")
                       .arg(s.LineWidth)
                       .arg(s.LineStyle)
                       .arg(hex(s.Color));
    if (g.GeometryType() == engine::kGeoRegion)
        text += QStringLiteral(" fill %1 on %2 back %3%4")
                    .arg(s.FillStyle)
                    .arg(hex(s.FillColor), hex(s.FillBackColor),
                         s.FillTransparent ? QStringLiteral(" transparent") : QString());
    return text;
}

// The same MapInfo content as a table and as an interchange file gives the same records: the
// symbols and fills through the style mapping (no fill stays none, hatches stay hatches), the
// texts of a Neutral or unknown charset in code page 1251 at their box heights. An interchange file
// leaves out its arcs, rectangles and ellipses as a table does and keeps its own messages: no zoom
// question.
TEST_F(UnderlayTest, TheSameMapInfoContentReadsTheSameAsTableAndAsInterchangeFile)
{
    // This test writes its own mapping, as the fixture has none: pen pattern 5 gives line style 7
    // and brush pattern 6 gives fill 953022. Brush 5 has no entry, so its result shows what
    // happens without one.
    WriteText(ed.Path(QStringLiteral("quontomapinfostyles.dat")),
              "[LINE]\r\nstyle_0=7***5\r\n[REGION]\r\nstyle_0=953022***6\r\n");
    // A triangle with its first corner repeated to close it, which makes the 4 vertices announced.
    // x moves each one aside: 10 gives (10, 0), (15, 0), (15, 5).
    const auto ring = [](int x) -> QByteArray {
        return QByteArray("Region 1\r\n  4\r\n") + QByteArray::number(x) + " 0\r\n" +
               QByteArray::number(x + 5) + " 0\r\n" + QByteArray::number(x + 5) + " 5\r\n" +
               QByteArray::number(x) + " 0\r\n";
    };
    // Eight features: two points, a line, four regions and a text. The last region's brush names
    // no background colour, which has to come in as a transparent fill.
    const QByteArray features =
        common::ToCp1251(
            QString::fromUtf8("Point 1.5 2.5\r\n    Symbol (35,16711680,8)\r\n"
                              "Point 3 4\r\n    Symbol (40,255,12,\"ROvovezovu\",0,0)\r\n"
                              "Pline 3\r\n0 0\r\n10 0\r\n10 5\r\n    Pen (3,5,255)\r\n")) +
        ring(0) + "    Pen (1,2,0)\r\n    Brush (1,0,16777215)\r\n" + ring(10) +
        "    Pen (2,2,0)\r\n    Brush (5,65280,16777215)\r\n" + ring(20) +
        "    Pen (1,2,0)\r\n    Brush (6,255,16777215)\r\n" + ring(30) +
        "    Pen (1,2,0)\r\n    Brush (2,16711680)\r\n" +
        common::ToCp1251(QString::fromUtf8("Text\r\n    \"Кухня\"\r\n    10 20 14 21\r\n"
                                           "    Font (\"Arial\",0,0,255)\r\n    Angle 30\r\n"));
    // Three kinds the underlay does not take, added after the eight, which makes the count 11.
    const QByteArray notTaken =
        "Arc 0 0 10 10\r\n    0 90\r\n    Pen (1,2,0)\r\n"
        "Rect 0 0 5 5\r\n    Pen (1,2,0)\r\n    Brush (2,16711680,16777215)\r\n"
        "Ellipse 0 0 8 4\r\n    Pen (1,2,0)\r\n"
        "    Brush (2,16711680,16777215)\r\n";
    // Writes the interchange file with its .mid; count has to equal the number of features in
    // body, as each needs its row.
    const auto write = [&](const QString& name, const char* charset, const QByteArray& body,
                           int count) {
        const QString file = In(name + QStringLiteral(".mif"));
        WriteText(file, MifHeader(charset, "CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) "
                                           "(1000, 1000)") +
                            body);
        WriteText(In(name + QStringLiteral(".mid")), QByteArray("\"\"\r\n").repeated(count));
        return file;
    };
    const QString base = write(QStringLiteral("base"), "Neutral", features, 8);
    const QString mif = write(QStringLiteral("plan"), "Neutral", features + notTaken, 11);
    // A charset GDAL does not know leaves the bytes as they are, as Neutral does.
    const QString unknown = write(QStringLiteral("odd"), "Unknown", features + notTaken, 11);
    // GDAL copies the table's bytes as they are: Neutral, in code page 1251.
    const QString tab = In(QStringLiteral("table.tab"));
    // Made from the file of eight, so the table has nothing to leave out and no warning is
    // expected for it.
    RunGdal(QStringLiteral("ogr2ogr"),
            {QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-lco"),
             QStringLiteral("BOUNDS=-1000,-1000,1000,1000"), tab, base});

    // One line for each record in file order. Colours have changed their byte order: 16711680 is
    // 0xFF0000 in the file and ff here. Symbol 35 gives 100018, and pen widths 1, 2 and 3 give 1,
    // 5 and 10.
    const QStringList wanted = {
        QStringLiteral("point 1.5 2.5 symbol 100018 size 100 color ff"),
        QStringLiteral("point 3 4 symbol 60294 size 270 color ff0000"),
        QStringLiteral("line 0 0,10 0,10 5 width 10 style 7 color ff0000"),
        QStringLiteral("region 0 0,5 0,5 5,0 0 width 1 style 0 color 0 fill 1 on 0 back ffffff"),
        QStringLiteral(
            "region 10 0,15 0,15 5,10 0 width 5 style 0 color 0 fill 4 on ff00 back ffffff"),
        QStringLiteral(
            "region 20 0,25 0,25 5,20 0 width 1 style 0 color 0 fill 953022 on ff0000 back ffffff"),
        QStringLiteral("region 30 0,35 0,35 5,30 0 width 1 style 0 color 0 fill 0 on ff back "
                       "ffffff transparent"),
        // The point of a turned text is where the driver puts it, as ogrinfo reads it too.
        QString::fromUtf8("text \"Кухня\" at 10.5 20 angle 30 height 0.35 color ff0000 font Arial"),
    };
    const QString zoom = QString::fromUtf8(
        "Если вы не увидели объектов на карте,\rхотите выполнить операцию отображения всей "
        "подложки?");
    const QString notTakenWarning = QString::fromUtf8(
        "Импортировано объектов: 8 из 11.\rПропущено объектов, которые подложка не принимает "
        "(дуги, прямоугольники, эллипсы и другие): 3.");
    struct Road {
        QString file;
        bool asksToZoom;
        QString warning;
    };
    // All three have to give the same records and differ only in what is asked and reported: the
    // table asks about showing the whole underlay, the interchange files do not.
    const Road roads[] = {
        {tab, true, {}},
        {mif, false, notTakenWarning},
        {unknown, false, notTakenWarning},
    };
    for (const Road& r : roads) {
        const std::string where = r.file.toStdString();
        const engine::DatasetPtr d = CreateVectorUnderlay(r.file);
        ASSERT_TRUE(d) << where << ": " << ed.messages.join(QLatin1Char('|')).toStdString();
        QStringList got;
        auto rs = d->Query(QString());
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            got << Describe(*rs->GetGeometry());
        // Joined into one text, so that a difference in the number of records fails too and the
        // report shows the lines side by side.
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(),
                  wanted.join(QLatin1Char('\n')).toStdString())
            << where;
        EXPECT_EQ(ed.messages.contains(zoom), r.asksToZoom) << where;
        EXPECT_EQ(LeftOutWarning(), r.warning) << where;
        ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    }
}

// A file the driver refuses shows the driver's own reason, not GDAL's closing line that no
// driver took the file.
TEST_F(UnderlayTest, ARefusedFileShowsTheDriversOwnReason)
{
    const QString base = In(QStringLiteral("point.mif"));
    WriteText(base, MifHeader("WindowsCyrillic",
                              "CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)") +
                        "Point 1 2\r\n    Symbol (35,0,12)\r\n");
    WriteText(In(QStringLiteral("point.mid")), "\"\"\r\n");
    // A table whose map file is cut short.
    const QString table = In(QStringLiteral("short.tab"));
    RunGdal(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("MapInfo File"),
                                        table, base});
    // A hundred bytes do not hold even the header of a map file, so the driver refuses it outright
    // instead of reading a part.
    ASSERT_TRUE(QFile::resize(In(QStringLiteral("short.map")), 100));
    // A shape file without its index.
    RunGdal(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                                        In(QStringLiteral("noindex.shp")), base});
    ASSERT_TRUE(QFile::remove(In(QStringLiteral("noindex.shx"))));
    // Announces two columns but describes one, so the header itself is wrong before any feature is
    // reached.
    WriteText(In(QStringLiteral("columns.mif")),
              QByteArray(MifHeader("WindowsCyrillic",
                                   "CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)"))
                      .replace("Columns 1", "Columns 2") +
                  "Point 1 2\r\n");
    WriteText(In(QStringLiteral("columns.mid")), "\"\"\r\n");
    // Stops after the name of a header variable and its group code, so the section has neither a
    // value nor an end.
    WriteText(In(QStringLiteral("header.dxf")), "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n");

    struct Case {
        QString file;
        QString message; // how the command's message starts
        QString reason;
    };
    // Each message opens with the text of its own way in, then gives a reason that names the real
    // trouble. The shape file fails while it is being converted to a table, so its opening speaks
    // of conversion.
    const Case cases[] = {
        {table, QString::fromUtf8("Ошибка импорта данных векторного формата TAB.\r"),
         QStringLiteral("does not appear to be a valid .MAP file")},
        {In(QStringLiteral("columns.mif")), QString::fromUtf8("Ошибка импорта данных:\r"),
         QStringLiteral("invalid number of columns")},
        {In(QStringLiteral("noindex.shp")), QString::fromUtf8("Ошибка конвертации .SHP  в  .TAB\r"),
         QStringLiteral("noindex.shx")},
        {In(QStringLiteral("header.dxf")), QString::fromUtf8("Ошибка импорта данных:\r"),
         QStringLiteral("error at line")},
    };
    for (const Case& c : cases) {
        const std::string where = c.file.toStdString();
        ed.messages.clear();
        U().CreateUnderlay(c.file);
        EXPECT_FALSE(U().Underlay()) << where;
        const QString shown = ed.messages.value(0);
        EXPECT_TRUE(shown.startsWith(c.message)) << where << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.reason)) << where << ": " << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("not recognized as a supported file format")))
            << where << ": " << shown.toStdString();
    }
}

// Exports the raster table with a TIFF and with a JPEG, keeps a picture that already exists, and
// finally makes an underlay from the table. The last step proves that the placing survives the way
// out and back.
TEST_F(UnderlayTest, RasterTableOfThePictureIsWrittenAndReadBack)
{
    ASSERT_TRUE(Picture(80, 60).save(In(QStringLiteral("p.png"))));
    // Cells of 0.25 make the 80 by 60 picture 20 by 15 units: x from 1000.5 to 1020.5, y from
    // 2000.25 down to 1985.25.
    WriteText(In(QStringLiteral("p.pgw")), "0.25\n0\n0\n-0.25\n1000.5\n2000.25\n");
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("p.pgw")));
    ASSERT_TRUE(U().Underlay());
    // Taken before the exports, as the underlay is closed before the comparison at the end.
    const engine::Rect placed = Raster().Bounds();

    // TIFF way: the table and the picture beside it.
    const QString table = ed.Path(QString::fromUtf8("привязка.tab"));
    // The reply to the file question is set before the action runs; choice 2 is the TIFF way and 1
    // the JPEG way.
    ed.ChooseFile(table, 2);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_EQ(ed.messages.last(), QString::fromUtf8("Экспорт завершен успешно."));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected bytes come from the export's own functions, so this checks the picture's name,
    // place and size. Whether the format can be read is shown by the import below.
    EXPECT_EQ(f.readAll(), RasterTabBytes(RasterTabLines(QString::fromUtf8("привязка.tif"),
                                                         placed, 80, 60)));
    f.close();
    EXPECT_TRUE(QFile::exists(ed.Path(QString::fromUtf8("привязка.tif"))));

    // JPEG way, keeping an existing picture ("No") writes only the table.
    const QString table2 = ed.Path(QStringLiteral("plain"));
    ed.ChooseFile(table2, 1);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_TRUE(QFile::exists(ed.Path(QStringLiteral("plain.jpg"))));
    // The name was given without an extension: the table is written under it as it stands, while
    // the picture gets .jpg.
    EXPECT_TRUE(QFile::exists(table2));
    EXPECT_FALSE(QFile::exists(ed.Path(QStringLiteral("aaa.bmp"))));
    // The time of the first writing; an equal time after the second export shows that the picture
    // was left alone.
    const QDateTime stamp = QFileInfo(ed.Path(QStringLiteral("plain.jpg"))).lastModified();
    ed.answers = {common::mrNo};
    ed.ChooseFile(table2, 1);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_EQ(QFileInfo(ed.Path(QStringLiteral("plain.jpg"))).lastModified(), stamp);
    EXPECT_TRUE(ed.messages.contains(QString::fromUtf8(
        "Файл изображения \"plain.jpg\" существует. Заменить его?")));

    // The table made here places the picture where it was when it becomes an underlay.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    // Answers the question about showing the whole underlay, which a picture with a known place
    // brings up.
    ed.answers = {common::mrNo};
    U().CreateUnderlay(table);
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    const engine::Rect back = Raster().Bounds();
    // All four sides are compared, so a wrong scale would show as well as a wrong corner.
    EXPECT_NEAR(back.Left, placed.Left, 1e-9);
    EXPECT_NEAR(back.Top, placed.Top, 1e-9);
    EXPECT_NEAR(back.Right, placed.Right, 1e-9);
    EXPECT_NEAR(back.Bottom, placed.Bottom, 1e-9);
}

TEST_F(UnderlayTest, RasterTableExportNeedsARasterUnderlay)
{
    // The action itself succeeds without an underlay; the refusal is in the message.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Нет открытого слоя подложки."));
    // Nothing was requested, so the refusal comes before the user is asked for a file name.
    EXPECT_TRUE(ed.requests.empty());
}

} // namespace
} // namespace kvz::test
