// The underlay on a real datasource beside its picture: created from pictures, world files,
// raster tables, drawings and tables; opened, moved, shown half see-through and closed; the
// raster table of its picture written and read back.

#include "tests/output/output_fixture.h"

#include "engine/data_exchange.h"
#include "engine/dataset_raster.h"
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
#include <QPushButton>

#include <tiffio.h>

#include <cmath>

using namespace project::action_names;

namespace kvz::test {
namespace {

using namespace output;

QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    return img;
}

class UnderlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed.MakeProject(1);
        ed.state.ProjectFileName = ed.Path(QStringLiteral("kvz.sdb"));
        ed.Manager();
        folder = ed.Path(QStringLiteral("scans"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    UnderlayManager& U() { return ed.Manager().Underlay(); }
    QString In(const QString& name) const { return folder + QLatin1Char('/') + name; }
    void WriteText(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    engine::DatasetRaster Raster()
    {
        return engine::DatasetRaster(U().Underlay()->Datasets().Item(QStringLiteral("imgfile")));
    }

    OutputEditor ed;
    QString folder;
};

TEST_F(UnderlayTest, PictureWithWorldFileIsPlacedAndShownBelowTheFloor)
{
    WriteText(In(QStringLiteral("Plan.tfw")), "1\r\n0\r\n0\r\n-1\r\n100\r\n200\r\n\r\n");
    // Qt has no TIFF writer here: the pictures are written with libtiff.
    for (const char* name : {"Plan.tif", "Plan.tiff"}) {
        const QImage rgb = Picture(50, 40).convertToFormat(QImage::Format_RGB888);
        TIFF* t = TIFFOpen(QFile::encodeName(In(QString::fromLatin1(name))).constData(), "w");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 50);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 40);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        for (int y = 0; y < 40; ++y)
            TIFFWriteScanline(t, const_cast<uchar*>(rgb.constScanLine(y)), y, 0);
        TIFFClose(t);
    }
    ed.answers = {common::mrYes}; // show the whole underlay
    const QString alias = ed.state.UnderlayAlias;
    U().CreateUnderlay(In(QStringLiteral("Plan.tfw")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ed.state.UnderlayAlias, alias + QStringLiteral("1"));
    // The datasource beside the picture, named by its lower-case title; ".tiff" wins.
    EXPECT_EQ(U().Underlay()->FilePath(), In(QStringLiteral("plan.sdb")));
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{100, 200, 150, 160}));
    EXPECT_EQ(Raster().PixelWidth(), 50);
    engine::Layer* bottom = ed.map->Layers().Item(ed.map->Layers().Count());
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->Name(), QStringLiteral("imgfile@") + ed.state.UnderlayAlias);
    EXPECT_TRUE(bottom->Option5());
    EXPECT_TRUE(bottom->Option6());
    EXPECT_EQ(ed.outputServices.zoomed, QStringList{QStringLiteral("imgfile")});
    EXPECT_EQ(ed.outputServices.underlayUpdates, 1);

    // The map draws it: red top-left quarter at the map's top-left corner of the picture.
    ed.map->SetViewBounds(engine::Rect{100, 200, 150, 160});
    ed.map->Refresh();
    const QPointF at = ed.map->MapToPixel({105, 195});
    EXPECT_EQ(ed.map->MapImage().pixelColor(at.toPoint()), QColor(Qt::red));
    ed.map->MapImage().save(outputPath(QStringLiteral("underlay_on_map.png")));

    // A second underlay is refused while this one is open.
    ed.messages.clear();
    U().CreateUnderlay(In(QStringLiteral("Plan.tfw")));
    EXPECT_EQ(ed.messages.value(0),
              QString::fromUtf8(
                  "Уже открыт слой подложки. Закройте его прежде, чем открывать новый."));
}

TEST_F(UnderlayTest, MovedByTwoPointsAndToACorner)
{
    ASSERT_TRUE(Picture(40, 20).save(In(QStringLiteral("a.png"))));
    WriteText(In(QStringLiteral("a.pgw")), "0.5\n0\n0\n-0.5\n10\n20\n");
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("a.pgw")));
    ASSERT_TRUE(U().Underlay());
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{10, 20, 30, 10}));
    EXPECT_TRUE(ed.outputServices.zoomed.isEmpty()); // answered No

    // Only the first two points of the tracked line count.
    U().MoveUnderlayByLine(engine::GeoLine(engine::Points{{0, 0}, {5, -2}, {100, 100}}));
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{15, 18, 35, 8}));
    // Through the services as the tool dispatch calls it: top-left corner on the point, cell
    // size kept.
    ed.services().Output().MoveUnderlayToPoint(engine::GeoPoint(-3, 4));
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{-3, 4, 17, -6}));
    // The tools arm as the tool state says, with their status text.
    ASSERT_TRUE(ed.Actions().Execute(ACT_IMAGE_MOVE_FROM_TO));
    EXPECT_EQ(ed.state.ToolMode, project::ToolCode{903});
    ASSERT_TRUE(ed.Actions().Execute(ACT_IMAGE_MOVE_TO_TOP));
    EXPECT_EQ(ed.state.ToolMode, project::ToolCode{904});
    EXPECT_EQ(ed.outputServices.armed, 2);
    EXPECT_EQ(ed.StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Перемещение подложки"));

    // The adjustment window arms them with its buttons; it opens once.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDREGISTER));
    UnderlayRegisterWindow* w = U().RegisterWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(UnderlayRegisterWindow::IsOpen());
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Подстройка изображения"));
    w->ButtonMoveFromTo()->click();
    EXPECT_EQ(ed.state.ToolMode, project::ToolCode{903});
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDREGISTER));
    EXPECT_EQ(U().RegisterWindow(), w);
    w->move(420, 310);
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(UnderlayRegisterWindow::IsOpen());
    EXPECT_EQ(UnderlayRegisterWindow::RememberedPosition(), QPoint(420, 310));
}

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
    EXPECT_FALSE(ed.map->Layers().Item(layerName)->Visible());
    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_HIDE_ADDFILE));
    EXPECT_TRUE(ed.map->Layers().Item(layerName)->Visible());

    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_OPAQUE_ADDFILE));
    engine::Layer* layer = ed.map->Layers().Item(layerName);
    EXPECT_EQ(layer->Opacity(), 50);
    EXPECT_EQ(ed.map->Layers().IndexOf(layer), 1); // over the floor
    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_OPAQUE_ADDFILE));
    EXPECT_EQ(layer->Opacity(), 100);
    EXPECT_EQ(ed.map->Layers().IndexOf(layer), ed.map->Layers().Count());

    const int before = ed.ws.Datasources().Count();
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    EXPECT_FALSE(ed.map->Layers().Item(layerName));
    EXPECT_EQ(ed.ws.Datasources().Count(), before - 1);
    EXPECT_EQ(ed.state.UnderlayAlias, alias + QStringLiteral("x"));
    EXPECT_FALSE(ed.state.Busy);
    ed.messages.clear();
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Нет открытого слоя подложки."));

    // Opened again from its file under a fresh alias, with its place kept.
    U().OpenUnderlay(In(QStringLiteral("b.sdb")));
    ASSERT_TRUE(U().Underlay());
    EXPECT_EQ(ed.state.UnderlayAlias, alias + QStringLiteral("x1"));
    EXPECT_EQ(Raster().Bounds(), (engine::Rect{0, 20, 40, 0}));
    EXPECT_TRUE(ed.map->Layers().Item(QStringLiteral("imgfile@") + ed.state.UnderlayAlias));
}

TEST_F(UnderlayTest, PictureWithoutGeoreferenceIsRegisteredByHand)
{
    ASSERT_TRUE(Picture(400, 300).save(In(QStringLiteral("SCAN.JPEG"))));
    ed.map->SetViewBounds(engine::Rect{1000, 2000, 1040, 1970});
    bool asked = false;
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
        dialog.QuonMapImport()->Selection().SetDataset(
            ds->Datasets().Item(QStringLiteral("length")));
        dialog.QuonMapImport()->Selection().Add(length->GetID());
        dialog.AskLength = [] { return std::optional<QString>(QStringLiteral("10")); };
        dialog.QuonMapImportAfterGeometryAdded(length->GetID());
        EXPECT_DOUBLE_EQ(dialog.RealLength(), 10);
        EXPECT_DOUBLE_EQ(dialog.MeasuredLength(), 100);
        return dialog.ComputeRegistration();
    };
    U().CreateUnderlay(In(QStringLiteral("SCAN.JPEG")));
    EXPECT_TRUE(asked);
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(U().Underlay()->FilePath(), In(QStringLiteral("scan.sdb")));
    // k = 10 units a metre: 40 m wide and 30 m high from the view's top-left corner.
    const engine::Rect b = Raster().Bounds();
    const engine::Rect v = ed.map->ViewBounds();
    EXPECT_NEAR(b.Left, v.Left, 1e-9);
    EXPECT_NEAR(b.Top, v.Top, 1e-9);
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
    for (bool restoreMain : {false, true}) {
        dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_TRUE(ed.window.isMinimized()) << restoreMain;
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

TEST_F(UnderlayTest, CancelledRegistrationLeavesNothing)
{
    ASSERT_TRUE(Picture(40, 30).save(In(QStringLiteral("c.bmp"))));
    U().RegisterInteractively = [] { return false; };
    const int before = ed.ws.Datasources().Count();
    U().CreateUnderlay(In(QStringLiteral("c.bmp")));
    EXPECT_FALSE(U().Underlay());
    EXPECT_EQ(ed.ws.Datasources().Count(), before);
    EXPECT_FALSE(QFile::exists(In(QStringLiteral("c.sdb"))));
    EXPECT_FALSE(ed.map->Layers().Item(QStringLiteral("imgfile@") + ed.state.UnderlayAlias));
}

TEST_F(UnderlayTest, RefusalsWithTheirMessages)
{
    struct Case {
        QString file;
        QString message;
    };
    WriteText(In(QStringLiteral("x.gif")), "GIF89a");
    WriteText(In(QStringLiteral("y.sid")), "msid");
    WriteText(In(QStringLiteral("r.tab")), "!table\r\nDefinition Table\r\n  File \"pic.gif\"\r\n"
                                          "  Type \"RASTER\"\r\n");
    WriteText(In(QStringLiteral("pic.gif")), "GIF89a");
    WriteText(In(QStringLiteral("m.tab")), "!table\r\nDefinition Table\r\n  File \"gone.jpg\"\r\n"
                                          "  Type \"RASTER\"\r\n");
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
    ASSERT_TRUE(d->GetFieldInfo(QStringLiteral("id_")));
    EXPECT_EQ(d->GetFieldInfo(QStringLiteral("id_"))->FieldType, engine::kFieldLongText);
    EXPECT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(ed.outputServices.zoomed.size(), 1);
    // The legend and the workspace manager show the new underlay, and let it go on closing.
    EXPECT_EQ(ed.workspaceRefreshes, 1);
    // The semi-transparent mode is for pictures only.
    ed.messages.clear();
    ed.Actions().Action(ACT_SETT_OPAQUE_ADDFILE)->setEnabled(true);
    ASSERT_TRUE(ed.Actions().Execute(ACT_SETT_OPAQUE_ADDFILE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Неприменимо. Подложка не растровая"));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    EXPECT_EQ(ed.workspaceRefreshes, 2);
    U().OpenUnderlay(In(QStringLiteral("vec.sdb")));
    ASSERT_TRUE(U().Underlay());
    EXPECT_EQ(ed.workspaceRefreshes, 3);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));

    // A DXF drawing.
    engine::DataExchange dxf(ed.kvz);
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
    EXPECT_TRUE(ed.messages.value(1).contains(QString::fromUtf8("не сконвертирован")))
        << ed.messages.join(QLatin1Char('|')).toStdString();
    // With a DXF of its name kept ("No" to replacing it), that DXF is used as it is.
    QFile::copy(In(QStringLiteral("cad.dxf")), In(QStringLiteral("old.dxf")));
    ed.messages.clear();
    ed.answers = {common::mrYes, common::mrNo, common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("old.dwg")));
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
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
    const int read = U().Underlay()->Datasets().Item(QStringLiteral("imgfile"))->RecordCount();
    EXPECT_GT(read, 0);
    EXPECT_TRUE(ed.messages.contains(
        QString::fromUtf8("Данные векторного формата TAB прочитаны не полностью.\rПрочитано "
                          "объектов: %1; объект %2 не удалось прочитать.")
            .arg(read)
            .arg(read + 1)))
        << ed.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));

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
    EXPECT_TRUE(ed.messages.contains(QString::fromUtf8(
        "Данные векторного формата MIF прочитаны не полностью.\rПрочитано объектов: 2; объект 3 "
        "не удалось прочитать.\rИмпортировано объектов: 1 из 2.\rПропущено объектов без "
        "координат или с координатами вне допустимых пределов: 1.")))
        << ed.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(UnderlayTest, RasterTableOfThePictureIsWrittenAndReadBack)
{
    ASSERT_TRUE(Picture(80, 60).save(In(QStringLiteral("p.png"))));
    WriteText(In(QStringLiteral("p.pgw")), "0.25\n0\n0\n-0.25\n1000.5\n2000.25\n");
    ed.answers = {common::mrNo};
    U().CreateUnderlay(In(QStringLiteral("p.pgw")));
    ASSERT_TRUE(U().Underlay());
    const engine::Rect placed = Raster().Bounds();

    // TIFF way: the table and the picture beside it.
    const QString table = ed.Path(QString::fromUtf8("привязка.tab"));
    ed.ChooseFile(table, 2);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_EQ(ed.messages.last(), QString::fromUtf8("Экспорт завершен успешно."));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), RasterTabBytes(RasterTabLines(QString::fromUtf8("привязка.tif"),
                                                         placed, 80, 60)));
    f.close();
    EXPECT_TRUE(QFile::exists(ed.Path(QString::fromUtf8("привязка.tif"))));

    // JPEG way, keeping an existing picture ("No") writes only the table.
    const QString table2 = ed.Path(QStringLiteral("plain"));
    ed.ChooseFile(table2, 1);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_TRUE(QFile::exists(ed.Path(QStringLiteral("plain.jpg"))));
    EXPECT_TRUE(QFile::exists(table2));
    EXPECT_FALSE(QFile::exists(ed.Path(QStringLiteral("aaa.bmp"))));
    const QDateTime stamp = QFileInfo(ed.Path(QStringLiteral("plain.jpg"))).lastModified();
    ed.answers = {common::mrNo};
    ed.ChooseFile(table2, 1);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_EQ(QFileInfo(ed.Path(QStringLiteral("plain.jpg"))).lastModified(), stamp);
    EXPECT_TRUE(ed.messages.contains(QString::fromUtf8(
        "Файл изображения \"plain.jpg\" существует. Заменить его?")));

    // The table made here places the picture where it was when it becomes an underlay.
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_ADDCLOSE));
    ed.answers = {common::mrNo};
    U().CreateUnderlay(table);
    ASSERT_TRUE(U().Underlay()) << ed.messages.join(QLatin1Char('|')).toStdString();
    const engine::Rect back = Raster().Bounds();
    EXPECT_NEAR(back.Left, placed.Left, 1e-9);
    EXPECT_NEAR(back.Top, placed.Top, 1e-9);
    EXPECT_NEAR(back.Right, placed.Right, 1e-9);
    EXPECT_NEAR(back.Bottom, placed.Bottom, 1e-9);
}

TEST_F(UnderlayTest, RasterTableExportNeedsARasterUnderlay)
{
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_RASTRE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Нет открытого слоя подложки."));
    EXPECT_TRUE(ed.requests.empty());
}

} // namespace
} // namespace kvz::test
