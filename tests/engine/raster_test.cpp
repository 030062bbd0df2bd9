// Raster datasets: stored pictures, their extent, files in and out, drawing on the map and
// rendering the map into a raster.

#include "tests/engine/map_fixture.h"

#include "engine/data_exchange.h"
#include "engine/dataset_raster.h"
#include "engine/map_raster.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <tiffio.h>

#include <vector>

namespace kvz::test {
namespace {

using engine::DatasetRaster;
using engine::Rect;

// A picture whose every pixel says where it is: red = x mod 256, green = y mod 256, blue from
// both high bytes, so that a row or column out of place shows.
QImage CodedImage(int w, int h)
{
    // Format_RGB32 keeps each pixel in one 32-bit QRgb, so a scan line can be written through a
    // QRgb pointer.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Pixel (600, 520) gets red 600 - 512 = 88, green 520 - 512 = 8 and blue 2 * 16 + 2 = 34,
        // while (88, 8) has blue 0. Up to 4096 pixels each way no two pixels share a colour.
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) * 16 + (y >> 8)) & 0xFF);
    }
    return img;
}

// A TIFF written with libtiff: LZW strips of a few rows, so the reader must take them in order.
void WriteLzwTiff(const QString& path, const QImage& img, int rowsPerStrip, float dpi)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    // A failed ASSERT returns from this helper only, and needs it to return void. The calling test
    // runs on with the failure recorded.
    ASSERT_TRUE(tif);
    // The tags must be set before the first scan line is written, because libtiff derives the row
    // size and the strip layout from them and picks the codec by them.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, img.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, img.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // RGB888 holds three bytes a pixel in red, green, blue order, which matches three contiguous
    // 8-bit samples. Padding at the end of a QImage line does no harm, since libtiff takes just
    // the bytes the tags call for.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        ASSERT_GE(TIFFWriteScanline(tif, const_cast<uchar*>(rgb.constScanLine(y)), y, 0), 0);
    // Closing flushes the last strip and writes the directory. Until then the file cannot be read
    // back.
    TIFFClose(tif);
}

// The field widths are part of the contract with libtiff. TIFFGetField writes through untyped
// variable arguments, so a width needs 32 bits, a compression 16 and a resolution a float; another
// type would be overwritten or half filled without a compiler error.
struct TiffInfo {
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t compression = 0;
    float xres = 0, yres = 0;
    uint16_t unit = 0;
    QImage pixels;
};

TiffInfo ReadTiff(const QString& path)
{
    TiffInfo info;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    // An unreadable file yields zeros and a null image, which then fail the caller's comparisons.
    if (!tif)
        return info;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &info.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &info.height);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &info.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &info.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &info.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &info.yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &info.unit);
    // The product is formed in size_t so that large dimensions do not wrap in 32 bits.
    std::vector<uint32_t> raster(static_cast<std::size_t>(info.width) * info.height);
    // The top-left orientation is asked for because libtiff's plain RGBA read starts at the bottom
    // row, which would turn the picture upside down against QImage.
    if (TIFFReadRGBAImageOriented(tif, info.width, info.height, raster.data(), ORIENTATION_TOPLEFT,
                                  0)) {
        info.pixels = QImage(static_cast<int>(info.width), static_cast<int>(info.height),
                             QImage::Format_RGB32);
        for (uint32_t y = 0; y < info.height; ++y)
            for (uint32_t x = 0; x < info.width; ++x) {
                // libtiff packs red in the low byte, unlike QRgb, so the channels are taken out
                // with its macros and packed again.
                const uint32_t p = raster[y * info.width + x];
                info.pixels.setPixel(static_cast<int>(x), static_cast<int>(y),
                                     qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
            }
    }
    TIFFClose(tif);
    return info;
}

// Both sides are brought to RGB32 first, so pictures that differ only in storage format count as
// equal. The size is compared before any conversion is done.
bool SamePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Supplies the raster tests with datasets that have no pixels yet; each test fills them through
// WriteRasterImage or a RasterWriter.
class RasterTest : public EngineTest {
protected:
    // A function that returns a value cannot use ASSERT, so a failed creation is recorded and a
    // null pointer may be returned. The WideBounds passed here do not become the picture's extent:
    // the first picture written sets that.
    engine::DatasetPtr NewRaster(engine::DataSource& d, const QString& name)
    {
        auto r = d.CreateDataset(name, engine::kDatasetRaster, 0, WideBounds());
        EXPECT_TRUE(r) << engine::EngineError().Description().toStdString();
        return r;
    }
};

TEST_F(RasterTest, PictureIsStoredExactlyAndSurvivesReopen)
{
    auto ds = Create();
    auto r = NewRaster(*ds, QStringLiteral("imgfile"));
    DatasetRaster raster(r);
    EXPECT_EQ(raster.PixelWidth(), 0); // a new raster has no pixels
    // Wide enough for several strips, and a height that does not fill the last one.
    const QImage img = CodedImage(700, 523);
    ASSERT_TRUE(engine::WriteRasterImage(r, img, 300.0))
        << engine::EngineError().Description().toStdString();
    // This handle was made before the picture was written, so it must read the dataset's present
    // state and not a size remembered from its construction.
    EXPECT_EQ(raster.PixelWidth(), 700);
    EXPECT_EQ(raster.PixelHeight(), 523);
    EXPECT_DOUBLE_EQ(raster.Dpi(), 300.0);
    // One map unit a pixel, from the origin.
    EXPECT_EQ(raster.Bounds(), (Rect{0, 523, 700, 0}));
    EXPECT_TRUE(SamePixels(raster.ToImage(), img));

    // After reopening, the dataset is looked up again by name, so the values below come from what
    // was stored and not from the earlier handles.
    ds = Reopen();
    DatasetRaster again(ds->Datasets().Item(QStringLiteral("imgfile")));
    EXPECT_TRUE(again.IsValid());
    EXPECT_EQ(again.Bounds(), (Rect{0, 523, 700, 0}));
    EXPECT_TRUE(SamePixels(again.ToImage(), img));
}

TEST_F(RasterTest, ExtentMovesWithoutTouchingThePixels)
{
    auto ds = Create();
    auto r = NewRaster(*ds, QStringLiteral("imgfile"));
    ASSERT_TRUE(engine::WriteRasterImage(r, CodedImage(50, 40)));
    DatasetRaster raster(r);
    // The extent is 50 wide and 40 high for 50 x 40 pixels, which makes both resolutions 1.
    ASSERT_TRUE(raster.SetBounds(Rect{100, 200, 150, 160}));
    EXPECT_DOUBLE_EQ(raster.ResolutionX(), 1.0);
    EXPECT_DOUBLE_EQ(raster.ResolutionY(), 1.0);
    // Move takes the top left corner and the size of a pixel. The right edge becomes 10 + 50 * 0.5
    // = 35 and the bottom 20 - 40 * 0.25 = 10.
    ASSERT_TRUE(raster.Move({10, 20}, 0.5, 0.25));
    EXPECT_EQ(raster.Bounds(), (Rect{10, 20, 35, 10}));
    const engine::RasterSheet sheet = raster.Operation16();
    EXPECT_EQ(sheet.Width, 50);
    EXPECT_EQ(sheet.Height, 40);
    EXPECT_EQ(sheet.Extent, (Rect{10, 20, 35, 10}));
    // A flat or swapped extent is refused and the old one stays.
    EXPECT_FALSE(raster.SetBounds(Rect{0, 0, 10, 0}));
    // Left 10 lies beyond Right 0. Swapped sides are refused, not put in order.
    EXPECT_FALSE(raster.SetBounds(Rect{10, 5, 0, 0}));
    EXPECT_EQ(raster.Bounds(), (Rect{10, 20, 35, 10}));
    // A new picture in a placed raster keeps its place.
    ASSERT_TRUE(engine::WriteRasterImage(r, CodedImage(20, 20)));
    // The extent wins over the new pixel count: 20 pixels now share a width of 25, so each spans
    // 1.25 units instead of 0.5.
    EXPECT_EQ(raster.Bounds(), (Rect{10, 20, 35, 10}));
    EXPECT_EQ(raster.PixelWidth(), 20);

    ds = Reopen();
    EXPECT_EQ(DatasetRaster(ds->Datasets().Item(QStringLiteral("imgfile"))).Bounds(),
              (Rect{10, 20, 35, 10}));
}

TEST_F(RasterTest, DeleteDropsPixelsAndCopyKeepsThem)
{
    auto ds = Create();
    auto r = NewRaster(*ds, QStringLiteral("pic"));
    const QImage img = CodedImage(300, 200);
    ASSERT_TRUE(engine::WriteRasterImage(r, img));
    auto copy = ds->CopyDataset(*r, QStringLiteral("pic2"));
    ASSERT_TRUE(copy) << engine::EngineError().Description().toStdString();
    EXPECT_TRUE(SamePixels(DatasetRaster(copy).ToImage(), img));
    ASSERT_TRUE(ds->DeleteDataset(QStringLiteral("pic")));
    // The test still holds the deleted dataset's pointer. A raster over it must report itself
    // invalid and empty instead of showing old pixels.
    EXPECT_FALSE(DatasetRaster(r).IsValid());
    EXPECT_EQ(DatasetRaster(r).PixelWidth(), 0);
    // A raster of the old name starts empty.
    auto fresh = NewRaster(*ds, QStringLiteral("pic"));
    EXPECT_EQ(DatasetRaster(fresh).PixelWidth(), 0);
    // The copy owns its pixels: neither deleting its source nor reusing the source's name may
    // reach them.
    EXPECT_TRUE(SamePixels(DatasetRaster(copy).ToImage(), img));
}

TEST_F(RasterTest, UnfinishedWriteKeepsTheOldPicture)
{
    auto ds = Create();
    auto r = NewRaster(*ds, QStringLiteral("pic"));
    const QImage img = CodedImage(64, 64);
    ASSERT_TRUE(engine::WriteRasterImage(r, img));
    {
        // The writer is told the full height up front and takes the rows in bands. Commit compares
        // the two, and with 50 of 100 rows it must refuse. The enclosing block ends the writer's
        // life before the old picture is read again.
        engine::RasterWriter w(r, 64, 100);
        ASSERT_TRUE(w.Ok());
        ASSERT_TRUE(w.AddRows(CodedImage(64, 50)));
        EXPECT_FALSE(w.Commit()); // 50 rows missing
    }
    EXPECT_TRUE(SamePixels(DatasetRaster(r).ToImage(), img));
    // Members of a vector dataset fail instead of pretending.
    auto v = ds->CreateDataset(QStringLiteral("v"), engine::kDatasetMixed, 0, WideBounds());
    // The extent itself is valid, so the refusal can come only from the kind of dataset.
    EXPECT_FALSE(DatasetRaster(v).SetBounds(Rect{0, 1, 1, 0}));
    EXPECT_FALSE(engine::WriteRasterImage(v, img));
}

TEST_F(RasterTest, TiffExportKeepsPixelsSizeAndResolution)
{
    auto ds = Create();
    auto r = NewRaster(*ds, QStringLiteral("pic"));
    // A row of 913 pixels takes 2739 bytes, which is no multiple of four, so a mistake in row
    // padding would shear the picture.
    const QImage img = CodedImage(913, 611);
    ASSERT_TRUE(engine::WriteRasterImage(r, img, 192.0));
    const QString tif = Path(QStringLiteral("out.tif"));
    qint64 lastDone = 0, total = 0;
    ASSERT_TRUE(DatasetRaster(r).ExportToFile(tif, engine::kRasterTiff, true,
                                              [&](qint64 done, qint64 all) {
                                                  lastDone = done;
                                                  total = all;
                                                  return true;
                                              }))
        << engine::EngineError().Description().toStdString();
    // More than one step must be reported, and the last report must reach the total, or a progress
    // display would stop short of its end.
    EXPECT_GT(total, 1);
    EXPECT_EQ(lastDone, total);
    const TiffInfo info = ReadTiff(tif);
    EXPECT_EQ(info.width, 913u);
    EXPECT_EQ(info.height, 611u);
    // Deflate is lossless, which is what lets the pixels be compared exactly further down.
    EXPECT_EQ(info.compression, COMPRESSION_ADOBE_DEFLATE);
    // Fewer rows a strip than the picture has means that it was written in several strips.
    EXPECT_LT(info.rowsPerStrip, 611u);
    EXPECT_FLOAT_EQ(info.xres, 192.0f);
    EXPECT_FLOAT_EQ(info.yres, 192.0f);
    EXPECT_EQ(info.unit, RESUNIT_INCH);
    EXPECT_TRUE(SamePixels(info.pixels, img));

    for (const auto& [format, name] :
         {std::pair{engine::kRasterBmp, "out.bmp"}, std::pair{engine::kRasterPng, "out.png"}}) {
        const QString file = Path(QString::fromLatin1(name));
        ASSERT_TRUE(DatasetRaster(r).ExportToFile(file, format));
        // Qt reads the file back here, so the export is checked against a reader other than the
        // engine's own.
        EXPECT_TRUE(SamePixels(QImage(file), img)) << name;
    }
    // A format number the export does not take must give false.
    EXPECT_FALSE(DatasetRaster(r).ExportToFile(Path(QStringLiteral("x.gif")), 105));
}

TEST_F(RasterTest, PicturesImportThroughTheExchange)
{
    auto ds = Create();
    const QImage img = CodedImage(301, 257);
    const QString tif = Path(QStringLiteral("scan.tif"));
    // At 7 rows a strip, 257 rows fill 36 strips and leave 5 rows for a shorter last one.
    WriteLzwTiff(tif, img, 7, 150.0f);
    const QString png = Path(QStringLiteral("scan.png"));
    const QString bmp = Path(QStringLiteral("scan.bmp"));
    ASSERT_TRUE(img.save(png));
    ASSERT_TRUE(img.save(bmp));
    // A PNG with a see-through half comes in laid on white.
    QImage alpha(40, 20, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before half of it is painted.
    alpha.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the drawing is finished before the image
    // is saved.
    QPainter(&alpha).fillRect(0, 0, 20, 20, Qt::blue);
    const QString alphaPng = Path(QStringLiteral("alpha.png"));
    ASSERT_TRUE(alpha.save(alphaPng));

    struct Case {
        QString file;
        int format;
        QString target;
    };
    for (const Case& c : {Case{tif, engine::kRasterTiff, QStringLiteral("t")},
                          Case{png, engine::kRasterPng, QStringLiteral("p")},
                          Case{bmp, engine::kRasterBmp, QStringLiteral("b")}}) {
        // Each file gets an exchange object of its own, so no setting carries over from the case
        // before.
        engine::DataExchange ex(ds);
        ex.FileName = c.file;
        ex.Format = c.format;
        ex.Option3 = true;
        ex.TargetName = c.target;
        ex.Option19 = true;
        ASSERT_TRUE(ex.Import()) << engine::EngineError().Description().toStdString();
        DatasetRaster raster(ds->Datasets().Item(c.target));
        // A picture without a place of its own lands at the origin with one unit a pixel, whatever
        // format it came in.
        EXPECT_EQ(raster.Bounds(), (Rect{0, 257, 301, 0})) << c.target.toStdString();
        EXPECT_TRUE(SamePixels(raster.ToImage(), img)) << c.target.toStdString();
    }
    // Only the TIFF was written with a chosen resolution, so it is the one checked. The value
    // travels as a float, hence the tolerance.
    EXPECT_NEAR(DatasetRaster(ds->Datasets().Item(QStringLiteral("t"))).Dpi(), 150.0, 1e-6);

    engine::DataExchange ex(ds);
    ex.FileName = alphaPng;
    ex.Format = engine::kRasterPng;
    ex.TargetName = QStringLiteral("a");
    ASSERT_TRUE(ex.Import());
    const QImage a = DatasetRaster(ds->Datasets().Item(QStringLiteral("a"))).ToImage();
    // Column 5 lies in the opaque blue half, column 35 in the part left transparent.
    EXPECT_EQ(a.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(a.pixelColor(35, 5), QColor(Qt::white));

    // A file that is no picture, a missing file and MrSID leave no dataset behind.
    QFile junk(Path(QStringLiteral("junk.tif")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The length is given because the text contains a zero byte, at which a plain string write
    // would stop: 3 + 1 + 7 = 11 bytes. The first four are a valid TIFF signature, so the failure
    // has to come from what follows them.
    junk.write("II*\0garbage", 11);
    junk.close();
    // The casts give the three pairs one common type, which the braced list needs. The MrSID case
    // names a good PNG, so the format alone must make it fail.
    for (const auto& [file, format] :
         {std::pair{Path(QStringLiteral("junk.tif")), int(engine::kRasterTiff)},
          std::pair{Path(QStringLiteral("missing.png")), int(engine::kRasterPng)},
          std::pair{png, int(engine::kRasterMrSid)}}) {
        engine::DataExchange bad(ds);
        bad.FileName = file;
        bad.Format = format;
        bad.TargetName = QStringLiteral("bad");
        EXPECT_FALSE(bad.Import()) << file.toStdString();
        EXPECT_FALSE(engine::EngineError().Description().isEmpty());
        // A failed import must not leave a half-made dataset under the target name.
        EXPECT_FALSE(ds->Datasets().Item(QStringLiteral("bad")));
    }
}

TEST(RasterLevel, CopyNearestTheViewResolution)
{
    EXPECT_EQ(engine::RasterLevelFor(2.0, 5), 0);
    EXPECT_EQ(engine::RasterLevelFor(1.0, 5), 0);
    EXPECT_EQ(engine::RasterLevelFor(0.6, 5), 0);
    EXPECT_EQ(engine::RasterLevelFor(0.5, 5), 1);
    EXPECT_EQ(engine::RasterLevelFor(0.3, 5), 1);
    EXPECT_EQ(engine::RasterLevelFor(0.1, 5), 3);
    EXPECT_EQ(engine::RasterLevelFor(0.001, 5), 5);
}

// Gives these tests a suite name of their own on the map fixture, which supplies the workspace,
// data source and map they use.
class RasterMapTest : public MapTest {};

TEST_F(RasterMapTest, RasterLayerIsDrawnBelowTheDrawing)
{
    // A 40 x 30 picture, left half red and right half green, laid over 0..40 x 0..30.
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::green);
    QPainter(&img).fillRect(0, 0, 200, 300, Qt::red);
    auto r = ds->CreateDataset(QStringLiteral("imgfile"), engine::kDatasetRaster, 0, WideBounds());
    ASSERT_TRUE(engine::WriteRasterImage(r, img));
    // 400 x 300 pixels over 40 x 30 units makes a pixel 0.1 units wide, and puts the change from
    // red to green at x = 20.
    ASSERT_TRUE(DatasetRaster(r).SetBounds(Rect{0, 30, 40, 0}));
    auto objects = MakeDataset(QStringLiteral("object_1"));
    // The square covers 25..30 by 10..15, inside the green half, so blue at its centre proves the
    // order of drawing.
    engine::GeoRegion square = Square(25, 10, 5);
    engine::Style blue;
    blue.Color = 0xFF0000;
    blue.FillColor = 0xFF0000; // blue in 0x00BBGGRR
    blue.FillStyle = 0;
    square.SetStyle(blue);
    AddRecord(objects, square);
    map.Layers().Add(objects, true);
    // The raster is added after the objects but with false, and must still end up beneath them.
    ASSERT_TRUE(map.Layers().Add(r, false));
    map.Refresh();
    Keep(QStringLiteral("raster_layer.png"));
    EXPECT_TRUE(Near(At(5, 15), Qt::red));
    EXPECT_TRUE(Near(At(35, 25), Qt::green));
    EXPECT_TRUE(Near(At(27.5, 12.5), Qt::blue)); // the drawing lies over the picture
    EXPECT_TRUE(map.LastReport().Problems.isEmpty())
        << map.LastReport().Problems.join(QLatin1Char('\n')).toStdString();

    // Moving the picture moves it on the map.
    ASSERT_TRUE(DatasetRaster(r).Move({20, 30}, 0.1, 0.1));
    map.Refresh();
    // The picture now covers 20..60, with its red half at 20..40. The old place at x = 5 falls
    // back to the white background.
    EXPECT_TRUE(Near(At(22, 20), Qt::red));
    EXPECT_TRUE(Near(At(5, 15), Qt::white));

    // Half see-through: the white background shows through.
    map.Layers().Item(QStringLiteral("imgfile@kvz"))->SetOpacity(50);
    map.Refresh();
    const QColor half = At(22, 20);
    // Red over white at half opacity keeps red at 255 and lifts green from 0 to about 128.
    EXPECT_NEAR(half.red(), 255, 3);
    EXPECT_NEAR(half.green(), 128, 10);
    Keep(QStringLiteral("raster_layer_half.png"));

    // Zoomed far out the map draws from a smaller copy and still shows the colours.
    ASSERT_TRUE(map.SetViewScale(map.ViewScale() / 8));
    map.Refresh();
    EXPECT_TRUE(Near(At(22, 20), QColor(255, 128, 128)));
    // The whole picture counts for ViewEntire.
    map.Layers().Remove(QStringLiteral("object_1@kvz"));
    ASSERT_TRUE(map.ViewEntire());
    // With the object layer gone, the raster's 20..60 alone decides the view. The view may be
    // wider than that but not narrower.
    const Rect view = map.ViewBounds();
    EXPECT_LE(view.Left, 20.0 + 1e-9);
    EXPECT_GE(view.Right, 60.0 - 1e-9);
}

TEST_F(RasterMapTest, MapRendersIntoARasterAtTheCellSize)
{
    auto objects = MakeDataset(QStringLiteral("object_1"));
    engine::GeoRegion square = Square(10, 10, 10);
    engine::Style black;
    black.FillColor = 0;
    black.FillStyle = 0;
    square.SetStyle(black);
    AddRecord(objects, square);
    map.Layers().Add(objects, true);
    // The target is a second data source, which the render finds by its name ExpDS in the
    // workspace.
    auto exp = ws.CreateDataSource(Path(QStringLiteral("high.sdb")), QStringLiteral("ExpDS"), 0);
    ASSERT_TRUE(exp);
    // 40 x 30 units at 0.025 a pixel must give 1600 x 1200 pixels.
    const Rect extent{0, 30, 40, 0};
    int calls = 0;
    ASSERT_TRUE(map.OutputMapToDataset(QStringLiteral("ExpDS"), QStringLiteral("BmpMap"), 0.025,
                                       extent,
                                       [&](qint64, qint64) {
                                           ++calls;
                                           return true;
                                       }))
        << engine::EngineError().Description().toStdString();
    // How often progress is reported is left open; the callback just has to be called.
    EXPECT_GE(calls, 1);
    DatasetRaster raster(exp->Datasets().Item(QStringLiteral("BmpMap")));
    EXPECT_EQ(raster.PixelWidth(), 1600);
    EXPECT_EQ(raster.PixelHeight(), 1200);
    EXPECT_EQ(raster.Bounds(), extent);
    // The map's scale drawn at 0.025 m a pixel is this many dots per inch.
    EXPECT_NEAR(raster.Dpi(), 0.0254 / (0.025 * map.ViewScale()), 1e-9);
    const QImage img = raster.ToImage();
    img.save(outputPath(QStringLiteral("rendered_raster.png")));
    // The square 10..20 covers pixels 400..800 across and rows 400..800 down.
    EXPECT_EQ(img.pixelColor(600, 600), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(200, 200), QColor(Qt::white));
    // Columns 395 and 405 sit five pixels either side of the edge at 400, close enough to catch a
    // shift yet clear of any smoothing on the edge itself.
    EXPECT_EQ(img.pixelColor(395, 600), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(405, 600), QColor(Qt::black));

    // The name is taken now; a stopped render leaves nothing.
    EXPECT_FALSE(
        map.OutputMapToDataset(QStringLiteral("ExpDS"), QStringLiteral("BmpMap"), 0.025, extent));
    // A callback that returns false stops the render, which then counts as failed.
    EXPECT_FALSE(map.OutputMapToDataset(QStringLiteral("ExpDS"), QStringLiteral("Other"), 0.025,
                                        extent, [](qint64, qint64) { return false; }));
    EXPECT_FALSE(exp->Datasets().Item(QStringLiteral("Other")));
    // At 1e-6 a pixel the raster would be 40 million by 30 million pixels, which must be refused.
    EXPECT_FALSE(
        map.OutputMapToDataset(QStringLiteral("ExpDS"), QStringLiteral("Huge"), 1e-6, extent));
    // An unknown data source name is an error; none is created for it.
    EXPECT_FALSE(map.OutputMapToDataset(QStringLiteral("nope"), QStringLiteral("X"), 0.1, extent));
}

} // namespace
} // namespace kvz::test
