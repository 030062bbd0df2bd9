/*
 * Opens a picture file and hands out its rows as band images. Open looks at the first bytes and
 * picks one of two ways: libtiff keeps the file open and decodes each band on request, while Qt
 * decodes the whole picture at once and Next cuts bands from it. Both share one State, whose row
 * counter moves on with each band, so rows can't be read twice without a new Open.
 */
#include "engine/raster_files.h"

#include <QFile>
#include <QImageReader>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Large scans are read whole by Qt's readers (not TIFF): allow them up to this many megabytes.
constexpr int kReaderAllocationMb = 4096;

bool IsTiff(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The content decides, not the file extension: byte order II or MM, then 42 ('*') for classic
    // TIFF or 43 ('+') for BigTIFF. The explicit length 4 keeps the zero bytes in the comparison.
    const QByteArray head = f.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) ||
           head == QByteArray("II+\0", 4) || head == QByteArray("MM\0+", 4);
}

} // namespace

struct RasterFileReader::State {
    QString error;
    int width = 0;
    int height = 0;
    double dpi = 0.0;
    int next = 0;
    // TIFF through libtiff's RGBA reader, which handles every photometric and layout.
    TIFF* tif = nullptr;
    TIFFRGBAImage rgba{};
    bool rgbaStarted = false;
    std::vector<uint32_t> buffer;
    // Other formats: the whole picture.
    QImage image;

    ~State()
    {
        // The RGBA reader refers to the open file, so it has to end before TIFFClose. The flag
        // keeps it from being ended when it never began.
        if (rgbaStarted)
            TIFFRGBAImageEnd(&rgba);
        if (tif)
            TIFFClose(tif);
    }
};

RasterFileReader::RasterFileReader() : s_(std::make_unique<State>()) {}
RasterFileReader::~RasterFileReader() = default;

int RasterFileReader::Width() const
{
    return s_->width;
}
int RasterFileReader::Height() const
{
    return s_->height;
}
double RasterFileReader::Dpi() const
{
    return s_->dpi;
}
QString RasterFileReader::Error() const
{
    return s_->error;
}

bool RasterFileReader::Open(const QString& fileName)
{
    // A fresh State closes the file of an earlier Open and resets the row counter and the error.
    s_ = std::make_unique<State>();
    State& s = *s_;
    if (!QFile::exists(fileName)) {
        s.error = QStringLiteral("The file %1 does not exist").arg(fileName);
        return false;
    }
    if (IsTiff(fileName)) {
        // Failures come back in our own message; libtiff would print them too.
        TIFFSetWarningHandler(nullptr);
        // These handlers hold for the whole process, not just for this file.
        TIFFSetErrorHandler(nullptr);
        s.tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
        // Filled by the two RGBA calls only, so the reason stays empty when TIFFOpen itself fails.
        char message[1024] = {};
        if (!s.tif || !TIFFRGBAImageOK(s.tif, message) ||
            !TIFFRGBAImageBegin(&s.rgba, s.tif, 0, message)) {
            s.error = QStringLiteral("The TIFF picture %1 cannot be read: %2")
                          .arg(fileName, QString::fromLocal8Bit(message));
            return false;
        }
        s.rgbaStarted = true;
        // Must follow TIFFRGBAImageBegin, which sets its own default of bottom left; the first row
        // delivered is then the top one.
        s.rgba.req_orientation = ORIENTATION_TOPLEFT;
        s.width = static_cast<int>(s.rgba.width);
        s.height = static_cast<int>(s.rgba.height);
        float xres = 0;
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(s.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        // 118.11 dots per centimetre give 118.11 * 2.54, about 300 dpi. A file without a unit tag
        // counts as inches; one that states no unit gets 0.
        if (TIFFGetField(s.tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0)
            s.dpi = unit == RESUNIT_CENTIMETER ? xres * 2.54 : unit == RESUNIT_INCH ? xres : 0.0;
        return s.width > 0 && s.height > 0;
    }
    if (QImageReader::allocationLimit() < kReaderAllocationMb)
        QImageReader::setAllocationLimit(kReaderAllocationMb);
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    s.image = reader.read();
    if (s.image.isNull()) {
        s.error =
            QStringLiteral("The picture %1 cannot be read: %2").arg(fileName, reader.errorString());
        return false;
    }
    s.width = s.image.width();
    s.height = s.image.height();
    // Qt keeps whole dots per metre, so 300 dpi arrives as 11811, or 299.9994; rounding to two
    // decimals restores 300.
    if (s.image.dotsPerMeterX() > 0)
        s.dpi = std::round(s.image.dotsPerMeterX() * 0.0254 * 100.0) / 100.0;
    return true;
}

QImage RasterFileReader::Next(int maxRows)
{
    State& s = *s_;
    if (s.next >= s.height || maxRows <= 0)
        return {};
    // The last band may be shorter: 1000 rows at 300 a call come as 300, 300, 300 and 100.
    const int rows = std::min(maxRows, s.height - s.next);
    if (!s.tif) {
        QImage band = s.image.copy(0, s.next, s.width, rows);
        s.next += rows;
        // The band is a deep copy, so the whole picture can be freed once its last rows are out.
        if (s.next >= s.height)
            s.image = QImage();
        return band;
    }
    // Widened before multiplying so that a large band doesn't overflow int. The vector keeps its
    // capacity from one band to the next.
    s.buffer.assign(static_cast<std::size_t>(s.width) * rows, 0);
    s.rgba.row_offset = s.next;
    s.rgba.col_offset = 0;
    if (!TIFFRGBAImageGet(&s.rgba, s.buffer.data(), static_cast<uint32_t>(s.width),
                          static_cast<uint32_t>(rows))) {
        s.error = QStringLiteral("The TIFF picture cannot be read from row %1").arg(s.next);
        // Ends the reading: later calls return null instead of trying the same rows again.
        s.next = s.height;
        return {};
    }
    QImage band(s.width, rows, QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y) {
        const uint32_t* in = s.buffer.data() + static_cast<std::size_t>(y) * s.width;
        auto* out = reinterpret_cast<QRgb*>(band.scanLine(y));
        // libtiff packs red in the lowest byte and QRgb blue, so the pixels are rebuilt one by one
        // instead of copied.
        for (int x = 0; x < s.width; ++x)
            out[x] = qRgba(static_cast<int>(TIFFGetR(in[x])), static_cast<int>(TIFFGetG(in[x])),
                           static_cast<int>(TIFFGetB(in[x])), static_cast<int>(TIFFGetA(in[x])));
    }
    s.next += rows;
    return band;
}

} // namespace engine
