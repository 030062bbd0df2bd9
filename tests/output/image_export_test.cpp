// The map view saved as a picture, and the floor as a high-resolution TIFF read back with
// libtiff; the auxiliary layers left out of both and restored.

#include "tests/output/output_fixture.h"

#include "output/image_export.h"
#include "output/print_layer_hiding.h"
#include "output/tiff_export.h"
#include "project/action_names.h"

#include <QAction>
#include <QFile>
#include <QImage>

#include <tiffio.h>

#include <vector>

using namespace project::action_names;

namespace kvz::test {
namespace {

using namespace output;

class ImageExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed.MakeProject(1);
        ed.Manager();
        // A black square on the floor and a blue room border around it.
        engine::GeoRegion wall = Square(10, 10, 10);
        engine::Style black;
        black.FillColor = 0;
        black.FillStyle = 0;
        wall.SetStyle(black);
        ed.Add(QStringLiteral("object_1"), wall, QStringLiteral("column"));
        engine::GeoRegion room = Square(30, 10, 10);
        engine::Style blue;
        blue.FillColor = 0xFF0000;
        blue.FillStyle = 0;
        room.SetStyle(blue);
        ed.Add(QStringLiteral("room_1"), room);
        ed.actions->Add({.name = ACT_ROOM_PRINT,
                         .caption = QStringLiteral("rooms"),
                         .checkable = true},
                        [] {});
        ed.map->SetViewBounds(engine::Rect{0, 40, 50, 0});
        ed.map->Refresh();
    }
    int BlueIn(const QImage& img) const
    {
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        return n;
    }

    OutputEditor ed;
};

TEST_F(ImageExportTest, PngJpegAndBmpOfTheView)
{
    const QString png = ed.Path(QStringLiteral("view.PNG"));
    ed.ChooseFile(png);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGE));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Экспорт завершен успешно."));
    ASSERT_EQ(ed.requests.size(), 1u);
    EXPECT_EQ(ed.requests[0].filterIndex, 2); // PNG offered first
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == QByteArray("\x89PNG", 4)); // the extension in capitals is PNG
    file.close();
    const QImage picture(png);
    EXPECT_EQ(picture.size(), ed.map->size());
    // Rooms are left out unless their borders are printed; the layer shows again after.
    EXPECT_EQ(BlueIn(picture), 0);
    EXPECT_TRUE(ed.map->Layers().Item(QStringLiteral("room_1@kvz"))->Visible());
    picture.save(outputPath(QStringLiteral("image_export.png")));

    ed.Actions().Action(ACT_ROOM_PRINT)->setChecked(true);
    const QString jpg = ed.Path(QStringLiteral("view.jpg"));
    ed.ChooseFile(jpg);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGE));
    const QImage jpeg(jpg, "JPEG");
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_GT(BlueIn(jpeg), 100);
    EXPECT_FALSE(QFile::exists(ed.Path(QStringLiteral("aaa.bmp"))));
    // The dialog offers the last name again, without its extension.
    EXPECT_EQ(ed.requests.back().initialPath, ed.Path(QStringLiteral("view")));

    const QString bmp = ed.Path(QStringLiteral("view.bmp"));
    ed.ChooseFile(bmp);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGE));
    EXPECT_EQ(QImage(bmp, "BMP").size(), ed.map->size());

    // Another extension is refused before the old file is touched.
    const QString gif = ed.Path(QStringLiteral("view.gif"));
    QFile old(gif);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ed.messages.clear();
    ed.ChooseFile(gif);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGE));
    EXPECT_TRUE(ed.messages.value(0).startsWith(QString::fromUtf8("Ошибка сохранения изображения")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(ImageExportTest, AuxiliaryLayersAreHiddenAndRestored)
{
    auto grid = ed.kvz->CreateDataset(QStringLiteral("grid_left"), engine::kDatasetLine, 0,
                                      WideBounds());
    auto dist = ed.kvz->CreateDataset(QStringLiteral("dist_left"), engine::kDatasetText, 0,
                                      WideBounds());
    engine::Layer* g = ed.map->Layers().Add(grid, true);
    engine::Layer* d = ed.map->Layers().Add(dist, true);
    g->SetVisible(false);
    d->SetVisible(true);
    engine::Layer* room = ed.map->Layers().Item(QStringLiteral("room_1@kvz"));
    room->SetVisible(false);
    {
        OutputLayerHiding hiding;
        hiding.HideAvailable(*ed.map, QStringLiteral("1"), false);
        EXPECT_FALSE(d->Visible());
        EXPECT_FALSE(ed.map->Layers().Item(QStringLiteral("x_1@kvz"))->Visible());
        EXPECT_FALSE(ed.map->Layers().Item(QStringLiteral("cosmetic_1@kvz"))->Visible());
    } // restored when it goes
    // The dimension texts follow their side's grid lines; the room layer keeps what it had.
    EXPECT_FALSE(g->Visible());
    EXPECT_FALSE(d->Visible());
    EXPECT_FALSE(room->Visible());
    EXPECT_TRUE(ed.map->Layers().Item(QStringLiteral("x_1@kvz"))->Visible());
    EXPECT_TRUE(ed.map->Layers().Item(QStringLiteral("cosmetic_1@kvz"))->Visible());
}

struct TiffRead {
    uint32_t width = 0, height = 0;
    float xres = 0;
    QImage pixels;
};

TiffRead ReadTiff(const QString& path)
{
    TiffRead r;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return r;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &r.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &r.height);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &r.xres);
    std::vector<uint32_t> raster(static_cast<std::size_t>(r.width) * r.height);
    if (TIFFReadRGBAImageOriented(tif, r.width, r.height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        r.pixels = QImage(int(r.width), int(r.height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < r.height; ++y)
            for (uint32_t x = 0; x < r.width; ++x) {
                const uint32_t p = raster[y * r.width + x];
                r.pixels.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
            }
    }
    TIFFClose(tif);
    return r;
}

TEST_F(ImageExportTest, HighResolutionTiffOfTheFloor)
{
    // The view is 50 m across an 800-pixel control: the TIFF is 1600 pixels wide at
    // 1/32 m a pixel, twice the screen's density.
    ASSERT_EQ(ed.map->width(), 800);
    ed.map->SetViewBounds(engine::Rect{0, 37.5, 50, 0});
    const double viewScale = ed.map->ViewScale();
    engine::Layer* objects = ed.map->Layers().Item(QStringLiteral("object_1@kvz"));
    objects->SetSymbolScaleBase(0.5);
    const QString tif = ed.Path(QStringLiteral("floor.tif"));
    ed.ChooseFile(tif);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGEHIGH));
    ASSERT_EQ(ed.messages.value(0), QString::fromUtf8("Экспорт завершен успешно."))
        << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ed.progressCaptions.value(0), QString::fromUtf8("Сохранение..."));
    EXPECT_GE(ed.steps, 10);
    EXPECT_FALSE(ed.progressShown);
    const TiffRead r = ReadTiff(tif);
    const engine::Rect view = ed.map->ViewBounds();
    EXPECT_EQ(r.width, 1600u);
    EXPECT_EQ(int(r.height), int(std::ceil(view.Height() / (view.Width() / 1600.0) - 1e-9)));
    EXPECT_NEAR(r.xres, 2 * ed.map->View().Dpi(), 0.01);
    // The column at 10..20 m is black in the picture, the room left out.
    const double cell = view.Width() / 1600.0;
    const int x = int((15 - view.Left) / cell), y = int((view.Top - 15) / cell);
    EXPECT_EQ(r.pixels.pixelColor(x, y), QColor(Qt::black));
    EXPECT_EQ(BlueIn(r.pixels), 0);
    r.pixels.scaledToWidth(800).save(outputPath(QStringLiteral("tiff_export.png")));
    // The scratch raster is gone; symbol scaling and the layers are as before.
    engine::DataSourcePtr exp = ed.ws.Datasources().Item(QStringLiteral("ExpDS"));
    ASSERT_TRUE(exp);
    EXPECT_FALSE(exp->Datasets().Item(QStringLiteral("BmpMap")));
    EXPECT_DOUBLE_EQ(objects->SymbolScaleBase(), 0.5);
    EXPECT_FALSE(objects->SymbolScalable());
    EXPECT_DOUBLE_EQ(ed.map->ViewScale(), viewScale);
    EXPECT_TRUE(ed.map->Layers().Item(QStringLiteral("room_1@kvz"))->Visible());

    // A second export reuses the scratch datasource.
    ed.messages.clear();
    ed.ChooseFile(tif);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGEHIGH));
    EXPECT_EQ(ed.messages.value(0), QString::fromUtf8("Экспорт завершен успешно."));

    // "Стоп" ends it without a file and without a message.
    ed.messages.clear();
    ed.steps = 0;
    ed.stopAfter = 3;
    ed.ChooseFile(ed.Path(QStringLiteral("stopped.tif")));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGEHIGH));
    EXPECT_TRUE(ed.messages.isEmpty()) << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(ed.Path(QStringLiteral("stopped.tif"))));
    EXPECT_FALSE(exp->Datasets().Item(QStringLiteral("BmpMap")));
}

TEST_F(ImageExportTest, TiffExtentTakesVisibleRastersAndNonEmptyLayers)
{
    auto far = ed.kvz->CreateDataset(QStringLiteral("far"), engine::kDatasetRaster, 0,
                                     WideBounds());
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(engine::WriteRasterImage(far, img));
    ASSERT_TRUE(engine::DatasetRaster(far).SetBounds(engine::Rect{100, 300, 200, 200}));
    engine::Layer* layer = ed.map->Layers().Add(far, false);
    auto empty = ed.kvz->CreateDataset(QStringLiteral("empty"), engine::kDatasetMixed, 0,
                                       engine::Rect{-1000, 1000, 1000, -1000});
    ed.map->Layers().Add(empty, true);
    const engine::Rect e = TiffExportExtent(*ed.map);
    EXPECT_GE(e.Right, 200);
    EXPECT_GE(e.Top, 300);
    EXPECT_GT(e.Left, -1000); // an empty layer does not widen it
    layer->SetVisible(false);
    EXPECT_LT(TiffExportExtent(*ed.map).Right, 200);
    EXPECT_DOUBLE_EQ(TiffExportResolution(engine::Rect{0, 30, 40, 0}, 800), 0.025);

    // An extent far too tall for the cell size is refused with a message, nothing written.
    layer->SetVisible(true);
    ASSERT_TRUE(engine::DatasetRaster(far).SetBounds(engine::Rect{0, 1e6, 1, 0}));
    ed.ChooseFile(ed.Path(QStringLiteral("huge.tif")));
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_IMAGEHIGH));
    EXPECT_TRUE(ed.messages.value(0).startsWith(QString::fromUtf8("Ошибка буферизации изображения")))
        << ed.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(ed.Path(QStringLiteral("huge.tif"))));
}

} // namespace
} // namespace kvz::test
