// Picture sizes read from file headers (fixtures made here), and the JPEG and JPEG 2000
// decoders of the underlay.

#include "output/raster_readers.h"

#include "common/global_var.h"
#include "engine/ogr_bridge.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <tiffio.h>

#include <gtest/gtest.h>

namespace kvz::test {
namespace {

// Keeps the low 16 bits, high byte first: 640 is 0x0280 and gives 02 80. A value above 65535 loses
// its upper bits, so larger sizes have to go through Be32.
QByteArray Be16(int v)
{
    QByteArray b;
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
    return b;
}
// Joins two halves, upper one first: 70000 is 0x00011170 and gives 00 01 11 70. A reader that took
// only 16 bits of it would see 4464.
QByteArray Be32(quint32 v)
{
    return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF));
}

// Every test gets a fresh temporary folder, removed with the fixture, so file names need to differ
// only within one test.
class RasterReadersTest : public ::testing::Test {
protected:
    // The file is closed when f goes out of scope, so the bytes are on disk before a reader opens
    // the returned path.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The start value -1 tells a reader that wrote zeros from one that left the arguments alone.
    // GetImageSize is expected to return true even for a file it can't read; the failure shows as
    // 0 x 0.
    std::pair<int, int> Size(const QString& path)
    {
        int w = -1, h = -1;
        EXPECT_TRUE(output::GetImageSize(path, w, h));
        return {w, h};
    }
    // A JPEG header: SOI, an APP0 segment, a restart marker, fill bytes, then a frame header.
    static QByteArray Jpeg(int frameMarker, int w, int h)
    {
        QByteArray b("\xFF\xD8", 2);
        // The segment length 16 counts its own two bytes and the 14 after them. The explicit 14 is
        // needed because the text holds zero bytes, at which a plain C string would end.
        b += QByteArray("\xFF\xE0", 2) + Be16(16) + QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
        // A restart marker carries no length, so a reader that took the next two bytes for one
        // would lose its place.
        b += QByteArray("\xFF\xD0", 2);
        b += QByteArray("\xFF\xFF\xFF", 3);
        // The height stands before the width here, so a reader that mixes them up returns 480 x
        // 640 for the first picture below. The last 0xFF written above is the prefix of this
        // marker.
        b += char(frameMarker) + Be16(17) + char(8) + Be16(h) + Be16(w) + QByteArray(12, '\0');
        return b;
    }
    QTemporaryDir dir;
};

TEST_F(RasterReadersTest, HeadersGiveTheSize)
{
    // PNG: the 32-bit width and height of the header, also beyond 65535.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(70000) +
                           Be32(300) + QByteArray(5, '\0');
    EXPECT_EQ(Size(Put("wide.png", png)), std::pair(70000, 300));
    // The name chooses the PNG reader, but the bytes lack the PNG signature, so no size may be
    // taken from them.
    EXPECT_EQ(Size(Put("fake.png", "GIF89a and more bytes than that")), std::pair(0, 0));

    EXPECT_EQ(Size(Put("a.jpg", Jpeg(0xC0, 640, 480))), std::pair(640, 480));
    EXPECT_EQ(Size(Put("b.jpeg", Jpeg(0xC1, 12, 34))), std::pair(12, 34));
    // Progressive and other frame kinds give their size too.
    EXPECT_EQ(Size(Put("c.jpe", Jpeg(0xC2, 1000, 800))), std::pair(1000, 800));
    // The data ends before any frame header, so the search for one has to stop at the end of the
    // file.
    EXPECT_EQ(Size(Put("d.jpg", QByteArray("\xFF\xD8\xFF", 3))), std::pair(0, 0));

    // MrSID: versions 1 and 3 by their offsets, any other none.
    QByteArray sid3 = "msid" + QByteArray(1, char(3)) + QByteArray(32, '\0');
    // Two bytes replace two, so the header keeps its 37 bytes and later offsets don't shift.
    // Version 3 has the width at 28 and the height at 32; version 1 below uses 17 and 21.
    sid3.replace(28, 2, Be16(1234));
    sid3.replace(32, 2, Be16(567));
    EXPECT_EQ(Size(Put("v3.sid", sid3)), std::pair(1234, 567));
    QByteArray sid1 = "msid" + QByteArray(1, char(1)) + QByteArray(32, '\0');
    sid1.replace(17, 2, Be16(99));
    sid1.replace(21, 2, Be16(77));
    EXPECT_EQ(Size(Put("v1.sid", sid1)), std::pair(99, 77));
    QByteArray sid2 = sid1;
    // Only the version byte changes. The version 1 sizes are still in place, so the zero result
    // comes from the version alone.
    sid2[4] = 2;
    EXPECT_EQ(Size(Put("v2.sid", sid2)), std::pair(0, 0));

    // JPEG 2000: the image header box inside the header box.
    const QByteArray ihdr = Be32(22) + "ihdr" + Be32(480) + Be32(640) + Be16(3) + "\x07\x07\x00";
    // A box length includes the 8 bytes of length and type, hence the 8 added to the nested box.
    const QByteArray jp2h = Be32(8 + ihdr.size()) + "jp2h" + ihdr;
    // Two boxes of 12 and 20 bytes come first, so the reader has to step over them by their
    // lengths to reach the header box.
    const QByteArray jp2 = Be32(12) + "jP  " + QByteArray("\r\n\x87\n", 4) + Be32(20) + "ftyp" +
                           "jp2 " + Be32(0) + "jp2 " + jp2h;
    EXPECT_EQ(Size(Put("x.jp2", jp2)), std::pair(640, 480));

    // BMP and TIFF through their readers.
    QImage img(37, 21, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString bmp = QDir(dir.path()).filePath("p.bmp");
    ASSERT_TRUE(img.save(bmp));
    EXPECT_EQ(Size(bmp), std::pair(37, 21));
    const QString tif = QDir(dir.path()).filePath("p.tif");
    TIFF* t = TIFFOpen(QFile::encodeName(tif).constData(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 5);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    unsigned char row[5] = {};
    for (uint32_t y = 0; y < 3; ++y)
        TIFFWriteScanline(t, row, y, 0);
    // Closing writes the TIFF directory, which holds the width and height, so the size can be read
    // only after it.
    TIFFClose(t);
    EXPECT_EQ(Size(tif), std::pair(5, 3));

    // Unknown extensions and missing files.
    EXPECT_EQ(Size(Put("x.gif", "GIF89a")), std::pair(0, 0));
    EXPECT_EQ(Size(QDir(dir.path()).filePath("none.png")), std::pair(0, 0));
}

TEST_F(RasterReadersTest, JpegAndJpeg2000Decode)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the image is free again before
    // it is saved. Columns 0 to 31 turn blue, the rest stays white.
    QPainter(&img).fillRect(0, 0, 32, 48, QColor(0, 0, 255));
    // The capital extension checks that the decoder is chosen without regard to case.
    const QString jpg = QDir(dir.path()).filePath("scan.JPG");
    ASSERT_TRUE(img.save(jpg, "JPEG", 95));
    QString error;
    QImage decoded = output::LoadImageAsBitmap(jpg, error);
    ASSERT_FALSE(decoded.isNull()) << error.toStdString();
    EXPECT_EQ(decoded.size(), img.size());
    // JPEG is lossy, so the blue is tested within limits and not for equality.
    EXPECT_LT(decoded.pixelColor(10, 10).red(), 40);
    EXPECT_GT(decoded.pixelColor(10, 10).blue(), 200);

    // A JPEG 2000 picture made through GDAL; the temporary PNG does not stay.
    engine::ogr::EnsureDrivers();
    const QString png = QDir(dir.path()).filePath("src.png");
    ASSERT_TRUE(img.save(png));
    GDALDataset* src = static_cast<GDALDataset*>(GDALOpen(QFile::encodeName(png).constData(),
                                                          GA_ReadOnly));
    ASSERT_TRUE(src);
    GDALDriver* j2k = GetGDALDriverManager()->GetDriverByName("JP2OpenJPEG");
    ASSERT_TRUE(j2k);
    const QString jp2 = QDir(dir.path()).filePath("scan.jp2");
    // Reversible coding at full quality loses nothing, which lets the decoded colours be compared
    // exactly further down.
    char** options = CSLSetNameValue(nullptr, "REVERSIBLE", "YES");
    options = CSLSetNameValue(options, "QUALITY", "100");
    GDALDataset* out = j2k->CreateCopy(QFile::encodeName(jp2).constData(), src, FALSE, options,
                                       nullptr, nullptr);
    CSLDestroy(options);
    ASSERT_TRUE(out);
    // Closing the copy completes the file on disk; it has to happen before the size is read and
    // the picture decoded.
    GDALClose(out);
    GDALClose(src);
    int w = 0, h = 0;
    output::GetImageSize(jp2, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);

    QTemporaryDir session;
    // The decoder gets an empty session folder, so a file left behind is easy to see. The setting
    // is global and is cleared before the assertions, since a failed ASSERT leaves the test at
    // once and would pass the path on to later tests.
    common::GlobalVar().Settings.SessionDir = session.path();
    decoded = output::LoadImageAsBitmap(jp2, error);
    common::GlobalVar().Settings.SessionDir.clear();
    ASSERT_FALSE(decoded.isNull()) << error.toStdString();
    EXPECT_EQ(decoded.size(), img.size());
    EXPECT_EQ(decoded.pixelColor(10, 10), QColor(0, 0, 255));
    EXPECT_EQ(decoded.pixelColor(50, 10), QColor(Qt::white));
    EXPECT_TRUE(QDir(session.path()).entryList(QDir::Files).isEmpty());

    // Failures come back as the decoder's texts.
    const QString broken = Put("broken.jp2", "not a picture");
    EXPECT_TRUE(output::LoadImageAsBitmap(broken, error).isNull());
    EXPECT_EQ(error, QString::fromUtf8("Ошибка чтения J2000 файла: \"") + broken +
                         QStringLiteral("\"."));
    // The source is the good picture from above, so code 3 comes from the target, whose folder
    // does not exist.
    EXPECT_EQ(output::QDecodeJ2KFormat(jp2, QDir(dir.path()).filePath("no/such/folder/x.png")),
              3);
}

} // namespace
} // namespace kvz::test
