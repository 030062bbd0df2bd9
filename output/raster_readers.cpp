/*
 * Reads picture sizes straight from header bytes and decodes JPEG and JPEG 2000 pictures into RGB
 * images. GetImageSize picks a reader by the file extension after zeroing both results, and a
 * reader writes a dimension only once it has found it, so zero is the sign of failure. A JPEG 2000
 * picture passes from GDAL into an RGB buffer, out to a PNG and back in through Qt, the decoder's
 * numeric codes becoming error texts on the way.
 */
#include "output/raster_readers.h"

#include "common/file_routines.h"
#include "common/global_var.h"
#include "common/text_routines.h"
#include "engine/ogr_bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <gdal_priv.h>
#include <tiffio.h>

#include <cstdint>
#include <functional>

namespace output {

namespace {

// Big-endian. The caller makes sure that at + 1 is inside b. The uchar casts keep bytes of 0x80
// and above from sign-extending: 0x01 0x90 gives 256 + 144 = 400.
quint32 Be16(const QByteArray& b, qsizetype at)
{
    return (static_cast<quint32>(static_cast<uchar>(b[at])) << 8) |
           static_cast<uchar>(b[at + 1]);
}

quint32 Be32(const QByteArray& b, qsizetype at)
{
    return (Be16(b, at) << 16) | Be16(b, at + 2);
}

// An unreadable file gives an empty array and a short one fewer bytes than asked for, so callers
// test the size before indexing.
QByteArray ReadHead(const QString& fileName, qint64 bytes)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(bytes);
}

// The 24 bytes are the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
// width at 16 and height at 20.
void PngSize(const QString& fileName, int& w, int& h)
{
    const QByteArray b = ReadHead(fileName, 24);
    if (b.size() < 24 || !b.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return;
    // The header's 32-bit width and height, not only their low halves.
    w = static_cast<int>(Be32(b, 16));
    h = static_cast<int>(Be32(b, 20));
}

// Walks the segments from marker to marker. On each turn c holds the byte that must be 0xFF;
// anything else ends the walk with the size unset.
void JpegSize(const QString& fileName, int& w, int& h)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray soi = f.read(2);
    if (soi.size() < 2 || static_cast<uchar>(soi[0]) != 0xFF || static_cast<uchar>(soi[1]) != 0xD8)
        return;
    char c = 0;
    if (!f.getChar(&c))
        return;
    while (static_cast<uchar>(c) == 0xFF) {
        char m = 0;
        if (!f.getChar(&m))
            return;
        const int marker = static_cast<uchar>(m);
        // Keeping 0xFF in c lets the next byte be tried as the marker, so FF FF C0 is read as
        // marker C0.
        if (marker == 0xFF) { // a fill byte
            c = m;
            continue;
        }
        // Every frame header gives the size, progressive and lossless ones too; C4, C8 and
        // CC are other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Two bytes of segment length and one of sample precision come first, which puts the
            // height at 3 and the width at 5.
            const QByteArray frame = f.read(7);
            if (frame.size() < 7)
                return;
            h = static_cast<int>(Be16(frame, 3));
            w = static_cast<int>(Be16(frame, 5));
            return;
        }
        // These markers stand alone without a length field, so the very next byte already belongs
        // to the following marker.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            if (!f.getChar(&c))
                return;
            continue;
        }
        const QByteArray len = f.read(2);
        if (len.size() < 2)
            return;
        // The stored length counts its own two bytes, which are already read: a length of 16 skips
        // 14. A length below 2 would move backwards and could loop, so it ends the walk.
        const qint64 skip = static_cast<qint64>(Be16(len, 0)) - 2;
        if (skip < 0 || !f.seek(f.pos() + skip))
            return;
        if (!f.getChar(&c))
            return;
    }
}

void TiffSize(const QString& fileName, int& w, int& h)
{
    // libtiff keeps these handlers for the whole process, so the silence outlasts this call.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    TIFF* tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tif)
        return;
    // TIFFGetField writes through untyped variadic pointers, so these must be exactly 32 bits
    // wide; the compiler cannot check it.
    uint32_t width = 0, height = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width))
        w = static_cast<int>(width);
    if (TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        h = static_cast<int>(height);
    TIFFClose(tif);
}

// The byte after the "msid" mark selects where the two 16-bit sizes lie. Any value but 1 and 3
// leaves the size at zero.
void MrSidSize(const QString& fileName, int& w, int& h)
{
    const QByteArray b = ReadHead(fileName, 37);
    if (b.size() < 37 || !b.startsWith("msid"))
        return;
    switch (static_cast<uchar>(b[4])) {
    case 3:
        w = static_cast<int>(Be16(b, 28));
        h = static_cast<int>(Be16(b, 32));
        break;
    case 1:
        w = static_cast<int>(Be16(b, 17));
        h = static_cast<int>(Be16(b, 21));
        break;
    default:
        break;
    }
}

void Jp2Size(const QString& fileName, int& w, int& h)
{
    // The image header box "ihdr" inside the header box "jp2h": height, then width. The
    // boxes are walked rather than read at a fixed offset, which holds only for some writers.
    const QByteArray b = ReadHead(fileName, 65536);
    if (b.size() < 12 || (b[4] != 'j' && b[5] != 'P'))
        return;
    // Looks through the boxes lying in [from, to) and returns true once the size is set. A
    // std::function is used because the lambda calls itself for the nested box.
    const std::function<bool(qsizetype, qsizetype)> walk = [&](qsizetype from, qsizetype to) {
        qsizetype at = from;
        while (at + 8 <= to) {
            quint64 length = Be32(b, at);
            const QByteArray type = b.mid(at + 4, 4);
            qsizetype header = 8;
            // A length of 1 means that the real 64-bit length follows the type, making the header
            // 16 bytes; 0 means that the box runs to the end of its range.
            if (length == 1) {
                if (at + 16 > to)
                    return false;
                length = (static_cast<quint64>(Be32(b, at + 8)) << 32) | Be32(b, at + 12);
                header = 16;
            } else if (length == 0) {
                length = static_cast<quint64>(to - at);
            }
            // A length shorter than the header would put the next box inside this one's header.
            if (length < static_cast<quint64>(header))
                return false;
            // The inner minimum cuts the length to the bytes left before it becomes signed, so a
            // huge 64-bit value cannot overflow the sum. A box cut off by the 65536-byte head thus
            // ends at the head's end.
            const qsizetype end =
                std::min<qsizetype>(to, at + static_cast<qsizetype>(std::min<quint64>(
                                                 length, static_cast<quint64>(to - at))));
            if (type == "ihdr" && at + header + 8 <= end) {
                h = static_cast<int>(Be32(b, at + header));
                w = static_cast<int>(Be32(b, at + header + 4));
                return true;
            }
            // The search ends with this box whether or not the size was found in it.
            if (type == "jp2h")
                return walk(at + header, end);
            at += static_cast<qsizetype>(length);
        }
        return false;
    };
    walk(0, b.size());
}

} // namespace

bool GetImageSize(const QString& fileName, int& width, int& height)
{
    width = 0;
    height = 0;
    const QString ext = common::FileExtLower(fileName);
    if (ext == QLatin1String(".png"))
        PngSize(fileName, width, height);
    else if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
             ext == QLatin1String(".jpe"))
        JpegSize(fileName, width, height);
    else if (ext == QLatin1String(".tif") || ext == QLatin1String(".tiff"))
        TiffSize(fileName, width, height);
    else if (ext == QLatin1String(".sid"))
        MrSidSize(fileName, width, height);
    else if (ext == QLatin1String(".bmp")) {
        // QImageReader reports an invalid size as -1 x -1, so the check keeps a failure at 0 x 0.
        const QSize size = QImageReader(fileName, "bmp").size();
        if (size.isValid()) {
            width = size.width();
            height = size.height();
        }
    } else if (ext == QLatin1String(".jp2"))
        Jp2Size(fileName, width, height);
    return true;
}

int QDecodeJ2KFormat(const QString& source, const QString& targetPng)
{
    engine::ogr::EnsureDrivers();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Restricting the open to this one driver means that a GDAL without it gives code 1, as an
    // unreadable file does.
    const char* drivers[] = {"JP2OpenJPEG", nullptr};
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(QFile::encodeName(source).constData(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                   drivers, nullptr, nullptr));
    CPLPopErrorHandler();
    if (!ds)
        return 1;
    const int w = ds->GetRasterXSize(), h = ds->GetRasterYSize();
    const int bands = ds->GetRasterCount();
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull() || bands < 1) {
        GDALClose(ds);
        return 2;
    }
    // Grey pictures repeat their one band; colour ones take the first three.
    const int used = bands >= 3 ? 3 : 1;
    // GDAL counts bands from 1. Three or more bands give {1, 2, 3}; one or two give {1, 1, 1}, so
    // a second band is ignored.
    int bandMap[3] = {1, used == 3 ? 2 : 1, used == 3 ? 3 : 1};
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Samples are interleaved as RGB: 3 bytes between pixels, 1 between bands. The row step must
    // come from the image, since QImage pads rows to 4 bytes: 5 pixels take 15 bytes but a row
    // takes 16.
    const CPLErr err = ds->RasterIO(GF_Read, 0, 0, w, h, image.bits(), w, h, GDT_Byte, 3, bandMap,
                                    3, image.bytesPerLine(), 1, nullptr);
    CPLPopErrorHandler();
    GDALClose(ds);
    if (err != CE_None)
        return 1;
    return image.save(targetPng, "PNG") ? 0 : 3;
}

bool TJ2KImage::LoadFromFile(const QString& fileName)
{
    // Without a temporary name the PNG goes beside the source as "x.png", replacing a file of that
    // name.
    const QString target =
        !temp_.isEmpty()
            ? temp_
            : common::ExcludeTrailingBackslashes(QFileInfo(fileName).path()) +
                  QStringLiteral("/x.png");
    const QString quoted = QStringLiteral("\"") + fileName + QStringLiteral("\".");
    switch (QDecodeJ2KFormat(fileName, target)) {
    case 1:
        error_ = QStringLiteral("Ошибка чтения J2000 файла: ") + quoted;
        return false;
    case 2:
        error_ = QStringLiteral("Ошибка инициализации PNG копии для J2000 файла: ") + quoted;
        return false;
    case 3:
        error_ = QStringLiteral("Ошибка записи PNG копии для J2000 файла: ") + quoted;
        // Only a failed save can leave a partial PNG; codes 1 and 2 are returned before anything
        // is written.
        QFile::remove(target);
        return false;
    default:
        break;
    }
    image_ = QImage(target).convertToFormat(QImage::Format_RGB888);
    QFile::remove(target);
    return true;
}

QImage LoadImageAsBitmap(const QString& fileName, QString& error)
{
    error.clear();
    const QString ext = common::FileExtLower(fileName);
    if (ext == QLatin1String(".jp2")) {
        // The random digits keep the name from meeting other files in the session folder, or in
        // the system's temporary folder when no session folder is set.
        QString folder = common::GlobalVar().Settings.SessionDir;
        if (folder.isEmpty())
            folder = QDir::tempPath();
        TJ2KImage j2k;
        j2k.SetTempFileName(folder + QLatin1Char('/') + common::RandomDigits(9) +
                            QStringLiteral(".png"));
        if (!j2k.LoadFromFile(fileName)) {
            error = j2k.Error();
            return {};
        }
        return j2k.Image();
    }
    if (ext != QLatin1String(".jpg") && ext != QLatin1String(".jpeg") &&
        ext != QLatin1String(".jpe")) {
        error = QStringLiteral("Тип файла \"") + ext + QStringLiteral("\" не поддерживается.");
        return {};
    }
    QImageReader reader(fileName, "jpeg");
    // The limit is in megabytes and shared by the whole process, so the raised value also serves
    // later readers. It must be set before read(), which refuses larger images.
    if (QImageReader::allocationLimit() < 4096)
        QImageReader::setAllocationLimit(4096);
    const QImage image = reader.read();
    if (image.isNull()) {
        error = reader.errorString();
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace output
