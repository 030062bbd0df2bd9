/*
 * Stores the picture of a raster dataset in the datasource's SQLite database and reads it back,
 * whole, as halved overview levels or as a TIFF, BMP or PNG file. Pixels go in through a writer
 * that is constructed, fed rows from top to bottom and then committed: it cuts the rows into
 * strips, compresses them in parallel and inserts them within one write scope. A metadata row
 * holds the size and the rows per strip, and readers need it to interpret the strip table. Decoded
 * pictures are shared through a mutex-guarded map, keyed by dataset and checked against the
 * dataset's modification stamp.
 */
#include "engine/dataset_raster.h"

#include "engine/engine_error.h"
#include "engine/raster_store.h"

#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace engine {

namespace {

// Pixels are kept as RGB, 3 bytes each, in strips of whole rows, each strip one zlib stream.
// A strip holds about this many bytes before compression: small enough to compress in
// parallel and to stream, large enough that a big picture has few rows in the table.
constexpr qint64 kStripBytes = 512 * 1024;
// Level 1 is zlib's fastest setting; it gives up some size for speed when large pictures are
// written.
constexpr int kZlibLevel = 1;
// Strips compressed together before they are stored.
constexpr int kStripBatch = 32;

// The layout of a stored picture. Each strip but the last has exactly `rows` rows, and decoding
// and the TIFF export both rely on that.
struct RasterMeta {
    int width = 0;
    int height = 0;
    int rows = 0; // rows per strip
    double dpi = 0.0;

    // Rounds up, so a short last strip is counted: 1000 rows at 174 a strip give (1000 + 173) /
    // 174 = 6 strips.
    int StripCount() const { return rows > 0 ? (height + rows - 1) / rows : 0; }
    // The last strip holds what is left: with 1000 rows at 174 a strip, strip 5 has min(174, 1000
    // - 870) = 130 rows. The index must be below StripCount().
    int RowsOf(int strip) const { return std::min(rows, height - strip * rows); }
};

// Each raster has its own strip table: id 7 gives sdd.p7. SQL cannot bind a table name as a
// parameter, so it is joined into the statement text; being made from a number, it needs no
// quoting.
QByteArray StripTable(const DatasetDef& def)
{
    return "sdd.p" + QByteArray::number(def.id);
}

std::optional<RasterMeta> ReadMeta(DataSource::Impl& impl, const DatasetDef& def)
{
    // A datasource that never held pixels has no table of them: no pixels, no error.
    auto s = impl.db.Cached("SELECT width, height, rows, dpi FROM main.kvz_rasters "
                            "WHERE dataset = ?");
    if (!s)
        return std::nullopt;
    s->BindInt(1, def.id);
    if (s->Step() != SQLITE_ROW)
        return std::nullopt;
    RasterMeta m;
    m.width = static_cast<int>(s->Int(0));
    m.height = static_cast<int>(s->Int(1));
    m.rows = static_cast<int>(s->Int(2));
    m.dpi = s->Double(3);
    // StripCount and RowsOf need positive sizes, so a row without them counts as no picture.
    if (m.width <= 0 || m.height <= 0 || m.rows <= 0)
        return std::nullopt;
    return m;
}

// Commit inserts into this table without creating it; it relies on DropRasterContent having called
// this earlier in the same write.
bool EnsureMetaTable(DataSource::Impl& impl)
{
    return impl.db.Exec("CREATE TABLE IF NOT EXISTS main.kvz_rasters(dataset INTEGER PRIMARY "
                        "KEY, width INTEGER NOT NULL, height INTEGER NOT NULL, rows INTEGER NOT "
                        "NULL, dpi REAL NOT NULL DEFAULT 0)");
}

// Runs fn(0 .. n-1) on the global pool, item 0 on the calling thread.
void ForEachParallel(int n, const std::function<void(int)>& fn)
{
    if (n <= 1) {
        if (n == 1)
            fn(0);
        return;
    }
    // The tasks hold references to fn and to this semaphore, both living in the caller's frames,
    // so the function must not return before the n - 1 pool tasks have each released once.
    QSemaphore done;
    for (int i = 1; i < n; ++i)
        QThreadPool::globalInstance()->start([&fn, &done, i] {
            fn(i);
            done.release();
        });
    fn(0);
    done.acquire(n - 1);
}

// Returns an empty array on failure. That is unambiguous, because a valid zlib stream is never
// empty, and Flush tests for it.
QByteArray Compress(const uchar* data, qsizetype size)
{
    // Starts as the worst-case size, which the buffer is allocated with; compress2 then overwrites
    // it with the real length, to which the array is cut.
    uLongf bound = compressBound(static_cast<uLong>(size));
    QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, data, static_cast<uLong>(size),
                  kZlibLevel) != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(bound));
    return out;
}

// Succeeds only when the stream yields exactly `size` bytes. A strip that decodes to fewer or more
// is treated as damaged, so no row is left with bytes of an earlier strip.
bool Uncompress(const QByteArray& in, uchar* out, qsizetype size)
{
    uLongf len = static_cast<uLongf>(size);
    return uncompress(out, &len, reinterpret_cast<const Bytef*>(in.constData()),
                      static_cast<uLong>(in.size())) == Z_OK &&
           len == static_cast<uLongf>(size);
}

// RGB bytes of one row into an RGB32 scan line.
void RgbToRgb32(const uchar* rgb, QRgb* line, int width)
{
    for (int x = 0; x < width; ++x, rgb += 3)
        line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
}

// What an operation needs while it runs. The shared pointer keeps the datasource alive; def points
// into the dataset's own definition, so the caller must also hold the dataset for as long as it
// uses this.
struct Live {
    DataSourcePtr ds;
    const DatasetDef* def = nullptr;
};

// The datasource and definition of an open raster dataset, or nothing with an engine error.
std::optional<Live> LiveRaster(const DatasetPtr& dataset)
{
    if (!dataset)
        return Fail(QStringLiteral("No raster dataset"), std::optional<Live>{});
    DataSourcePtr ds = dataset->LiveDataSource();
    // LiveDataSource has already set the engine error.
    if (!ds)
        return std::nullopt;
    if (dataset->deleted)
        return Fail(QStringLiteral("The dataset %1 has been deleted").arg(dataset->Name()),
                    std::optional<Live>{});
    if (dataset->IsVector())
        return Fail(QStringLiteral("The dataset %1 is not a raster").arg(dataset->Name()),
                    std::optional<Live>{});
    return Live{ds, &dataset->def()};
}

// Reads every strip of a raster; empty on failure.
std::vector<QByteArray> ReadStrips(DataSource::Impl& impl, const DatasetDef& def,
                                   const RasterMeta& meta)
{
    // Slots are filled by strip number, so a missing strip shows up as an empty slot in the check
    // below. An empty result can only mean failure, since metadata accepted by ReadMeta has at
    // least one strip.
    std::vector<QByteArray> strips(static_cast<std::size_t>(meta.StripCount()));
    auto s = impl.db.Cached("SELECT strip, data FROM " + StripTable(def) + " ORDER BY strip");
    if (!s)
        return {};
    int rc;
    while ((rc = s->Step()) == SQLITE_ROW) {
        const qint64 i = s->Int(0);
        // A strip number outside the layout means that the table and the metadata row disagree.
        if (i < 0 || i >= static_cast<qint64>(strips.size()))
            return {};
        strips[static_cast<std::size_t>(i)] = s->Blob(1);
    }
    if (rc != SQLITE_DONE)
        return {};
    for (const QByteArray& b : strips)
        if (b.isEmpty())
            return {};
    return strips;
}

// The picture decoded from its strips, in parallel; null on damage.
QImage DecodeStrips(const std::vector<QByteArray>& strips, const RasterMeta& meta)
{
    QImage image(meta.width, meta.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Set from several workers, hence atomic. A failing worker stops; the others finish their
    // share and the whole picture is then discarded.
    std::atomic<bool> ok{true};
    const int n = static_cast<int>(strips.size());
    const int workers = std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, 8);
    // Worker w takes strips w, w + workers, w + 2 * workers and so on: with 10 strips and 4
    // workers, worker 1 decodes 1, 5 and 9. Strips cover separate rows, so the workers write to
    // the image without a lock. No other QImage may share its pixels meanwhile, or scanLine would
    // detach.
    ForEachParallel(std::min(n, workers), [&](int w) {
        // Sized for a full strip and reused for each strip of this worker; a short last strip
        // fills only the front of it.
        std::vector<uchar> buffer(static_cast<std::size_t>(meta.width) * 3 * meta.rows);
        for (int i = w; i < n; i += workers) {
            const int rows = meta.RowsOf(i);
            if (!Uncompress(strips[static_cast<std::size_t>(i)], buffer.data(),
                            static_cast<qsizetype>(meta.width) * 3 * rows)) {
                ok = false;
                return;
            }
            for (int r = 0; r < rows; ++r)
                RgbToRgb32(buffer.data() + static_cast<std::size_t>(r) * meta.width * 3,
                           reinterpret_cast<QRgb*>(image.scanLine(i * meta.rows + r)), meta.width);
        }
    });
    return ok ? image : QImage();
}

// A decoded picture with the ModificationCount it was decoded at. The weak owner keeps the cache
// from prolonging the dataset's life, and it exposes a stale entry when a new dataset is allocated
// at the address of a destroyed one, since the map is keyed by address.
struct PictureEntry {
    std::weak_ptr<Dataset> owner;
    quint64 stamp = 0;
    std::shared_ptr<const RasterPicture> picture;
};

// Guards gPictures. Picture releases it while decoding, so a slow decode does not hold up readers
// of other pictures.
std::mutex gPicturesMutex;
std::map<const Dataset*, PictureEntry> gPictures;

// Drops the dataset's entry and also sweeps out the entries of destroyed datasets, which would
// otherwise keep their pixels in memory. Callers that still hold the shared picture can go on
// using it.
void ForgetPicture(const Dataset* dataset)
{
    std::lock_guard lock(gPicturesMutex);
    gPictures.erase(dataset);
    for (auto it = gPictures.begin(); it != gPictures.end();)
        it = it->second.owner.expired() ? gPictures.erase(it) : std::next(it);
}

// Writes the strips in order under their stored numbers. A failed write or a progress callback
// that returns false ends in the same way: the partial file is removed and an error is set.
bool WriteTiff(const QString& fileName, const RasterMeta& meta,
               const std::vector<QByteArray>& strips, const RasterProgress& progress)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    if (!tif)
        return Fail(QStringLiteral("Cannot create the file %1").arg(fileName), false);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(meta.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(meta.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Must equal the rows per strip used when storing, because the compressed strips are copied
    // unchanged and a reader finds rows by this number.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(meta.rows));
    // The stored strips are zlib streams of the rows, which is what a Deflate strip of TIFF
    // holds: they go into the file as they are, without a second compression.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (meta.dpi > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(meta.dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(meta.dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    bool ok = true;
    const qint64 n = static_cast<qint64>(strips.size());
    for (qint64 i = 0; i < n && ok; ++i) {
        // libtiff takes a non-const pointer. Calling data() on this copy detaches it, so the
        // caller's strips stay untouched.
        QByteArray data = strips[static_cast<std::size_t>(i)];
        ok = TIFFWriteRawStrip(tif, static_cast<uint32_t>(i), data.data(), data.size()) >= 0;
        if (ok && progress && !progress(i + 1, n))
            ok = false;
    }
    if (ok)
        ok = TIFFWriteDirectory(tif) != 0;
    // The file is closed before the removal below, as some platforms refuse to delete an open
    // file.
    TIFFClose(tif);
    if (!ok) {
        QFile::remove(fileName);
        return Fail(QStringLiteral("Cannot write the file %1").arg(fileName), false);
    }
    return true;
}

} // namespace

// Removes the strip table and the metadata row; a raster without a picture passes too. It opens no
// write scope itself: RasterWriter calls it inside its own.
bool DropRasterContent(DataSource::Impl& impl, const DatasetDef& def)
{
    const QString err = QStringLiteral("Cannot delete the picture of %1").arg(def.name);
    // The metadata table is created if needed, because the DELETE below cannot be prepared against
    // a table that does not exist.
    if (!EnsureMetaTable(impl) || !impl.db.Exec("DROP TABLE IF EXISTS " + StripTable(def)))
        return Fail(impl.SqlError(err), false);
    auto s = impl.db.Cached("DELETE FROM main.kvz_rasters WHERE dataset = ?");
    if (!s)
        return Fail(impl.SqlError(err), false);
    s->BindInt(1, def.id);
    if (s->Step() != SQLITE_DONE)
        return Fail(impl.SqlError(err), false);
    return true;
}

// Copies the compressed strips as they are, without decoding, and with them the rows per strip
// they were cut by. A source without a picture counts as success and leaves the target's content
// alone. The extent is not copied here.
bool CopyRasterContent(DataSource::Impl& from, const DatasetDef& source, DataSource::Impl& to,
                       const DatasetDef& target)
{
    const std::optional<RasterMeta> meta = ReadMeta(from, source);
    if (!meta)
        return true;
    const QString err = QStringLiteral("Cannot copy the picture of %1").arg(source.name);
    const std::vector<QByteArray> strips = ReadStrips(from, source, *meta);
    if (strips.empty())
        return Fail(err + QStringLiteral(": its pixels are damaged"), false);
    if (!DropRasterContent(to, target) ||
        !to.db.Exec("CREATE TABLE " + StripTable(target) +
                    "(strip INTEGER PRIMARY KEY, data BLOB NOT NULL)"))
        return Fail(to.SqlError(err), false);
    auto put = to.db.Cached("INSERT INTO " + StripTable(target) + " VALUES(?, ?)");
    if (!put)
        return Fail(to.SqlError(err), false);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        put->BindInt(1, static_cast<qint64>(i));
        put->BindBlob(2, strips[i]);
        if (put->Step() != SQLITE_DONE)
            return Fail(to.SqlError(err), false);
        // SQLite refuses new bindings on a stepped statement until it is reset.
        put->Reset();
    }
    auto m = to.db.Cached("INSERT INTO main.kvz_rasters VALUES(?, ?, ?, ?, ?)");
    if (!m)
        return Fail(to.SqlError(err), false);
    m->BindInt(1, target.id);
    m->BindInt(2, meta->width);
    m->BindInt(3, meta->height);
    m->BindInt(4, meta->rows);
    m->BindDouble(5, meta->dpi);
    if (m->Step() != SQLITE_DONE)
        return Fail(to.SqlError(err), false);
    to.DatasetChanged(target.id);
    return true;
}

// ---------------------------------------------------------------------------------------------
// RasterPicture

RasterPicture::RasterPicture(QImage image) : full_(std::move(image)) {}

// The number of halvings until one side is 64 pixels or less. For 1000 x 300 the sizes run 500 x
// 150, 250 x 75, 125 x 38, so the result is 3. A picture with a side of 64 or less has only level
// 0.
int RasterPicture::MaxLevel() const
{
    int level = 0;
    int w = full_.width(), h = full_.height();
    while (w > 64 && h > 64) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        ++level;
    }
    return level;
}

// Returns the picture halved `level` times, building missing levels on first use, each from the
// one before. A level out of range is clamped. The reference stays valid for the life of this
// object, also after the lock is released: a level is never replaced once built, and it lives
// behind a pointer, so growing the vector does not move it.
const QImage& RasterPicture::Level(int level) const
{
    level = std::clamp(level, 0, MaxLevel());
    if (level == 0)
        return full_;
    std::lock_guard lock(mutex_);
    if (levels_.size() < static_cast<std::size_t>(level))
        levels_.resize(static_cast<std::size_t>(level));
    for (int i = 1; i <= level; ++i) {
        // Slot i - 1 holds level i, since level 0 is full_ and is not kept in the vector.
        std::unique_ptr<QImage>& slot = levels_[static_cast<std::size_t>(i - 1)];
        if (slot)
            continue;
        const QImage& prev = i == 1 ? full_ : *levels_[static_cast<std::size_t>(i - 2)];
        slot =
            std::make_unique<QImage>(prev.scaled((prev.width() + 1) / 2, (prev.height() + 1) / 2,
                                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return *levels_[static_cast<std::size_t>(level - 1)];
}

// ---------------------------------------------------------------------------------------------
// DatasetRaster

DatasetRaster::DatasetRaster(DatasetPtr dataset) : dataset_(std::move(dataset)) {}

bool DatasetRaster::IsValid() const
{
    return dataset_ && dataset_->IsValid() && !dataset_->IsVector();
}

// Answers from the definition in memory. The LiveRaster call is there for its check and its engine
// error; a dataset that is not available gives the empty rectangle.
Rect DatasetRaster::Bounds() const
{
    if (!LiveRaster(dataset_))
        return Rect::Empty();
    return dataset_->def().bounds;
}

// Writes the extent to the database first and to the definition in memory only after the commit,
// so a failed write leaves the old extent in both. The pixels are not touched.
bool DatasetRaster::SetBounds(const Rect& rect)
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return false;
    // Top must be greater than Bottom, as map Y grows upwards. The finite checks also turn away
    // infinite sides, which would pass the two comparisons.
    if (!std::isfinite(rect.Left) || !std::isfinite(rect.Right) || !std::isfinite(rect.Top) ||
        !std::isfinite(rect.Bottom) || !(rect.Right > rect.Left) || !(rect.Top > rect.Bottom))
        return Fail(QStringLiteral("The extent of a picture must have a width and a height"),
                    false);
    DataSource::Impl& impl = live->ds->impl();
    if (!impl.CheckWritable())
        return false;
    const QString err = QStringLiteral("Cannot place the picture %1").arg(dataset_->Name());
    WriteScope scope(impl);
    if (!scope.Ok())
        return false;
    auto s = impl.db.Cached(
        "UPDATE main.kvz_datasets SET xmin = ?, ymin = ?, xmax = ?, ymax = ? WHERE id = ?");
    if (!s)
        return Fail(impl.SqlError(err), false);
    s->BindDouble(1, rect.Left);
    s->BindDouble(2, rect.Bottom);
    s->BindDouble(3, rect.Right);
    s->BindDouble(4, rect.Top);
    s->BindInt(5, live->def->id);
    if (s->Step() != SQLITE_DONE)
        return Fail(impl.SqlError(err), false);
    impl.catalogueChanged = true;
    if (!scope.Commit())
        return false;
    dataset_->def().bounds = rect;
    impl.Touched();
    return true;
}

// Places the picture by its top left corner and the map units per pixel. With the corner at (100,
// 500), 200 x 100 pixels and a resolution of 0.5, Right becomes 200 and Bottom 450. A zero or
// negative resolution is refused by SetBounds.
bool DatasetRaster::Move(const Point& topLeft, double resolutionX, double resolutionY)
{
    const int w = PixelWidth(), h = PixelHeight();
    if (w <= 0 || h <= 0)
        return Fail(QStringLiteral("The raster %1 has no picture to place")
                        .arg(dataset_ ? dataset_->Name() : QString()),
                    false);
    Rect r;
    r.Left = topLeft.X;
    r.Top = topLeft.Y;
    r.Right = topLeft.X + w * resolutionX;
    r.Bottom = topLeft.Y - h * resolutionY;
    return SetBounds(r);
}

// Reads the metadata row on each call. 0 means either no picture or a dataset that is not
// available; only the latter sets an error here.
int DatasetRaster::PixelWidth() const
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return 0;
    const std::optional<RasterMeta> m = ReadMeta(live->ds->impl(), *live->def);
    return m ? m->width : 0;
}

int DatasetRaster::PixelHeight() const
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return 0;
    const std::optional<RasterMeta> m = ReadMeta(live->ds->impl(), *live->def);
    return m ? m->height : 0;
}

double DatasetRaster::Dpi() const
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return 0.0;
    const std::optional<RasterMeta> m = ReadMeta(live->ds->impl(), *live->def);
    return m ? m->dpi : 0.0;
}

// Map units per pixel: an extent 200 wide over 400 pixels gives 0.5. Without a picture it is 0,
// which avoids dividing by zero.
double DatasetRaster::ResolutionX() const
{
    const int w = PixelWidth();
    return w > 0 ? Bounds().Width() / w : 0.0;
}

double DatasetRaster::ResolutionY() const
{
    const int h = PixelHeight();
    return h > 0 ? Bounds().Height() / h : 0.0;
}

// Gathers pixel size and extent through separate calls. A raster without a picture gives 0 x 0
// pixels but still its extent.
RasterSheet DatasetRaster::Operation16() const
{
    RasterSheet sheet;
    sheet.Width = PixelWidth();
    sheet.Height = PixelHeight();
    sheet.Extent = Bounds();
    return sheet;
}

// Releases the cached decoded picture; the next Picture call decodes it again. The stored pixels
// are not affected, and the dataset need not be open.
void DatasetRaster::Operation15() const
{
    if (dataset_)
        ForgetPicture(dataset_.get());
}

// Returns the decoded picture from the cache while the dataset's stamp is unchanged, otherwise
// decodes and caches it. Two threads that miss at the same time may both decode; the later one's
// entry stays, and each gets a usable picture.
std::shared_ptr<const RasterPicture> DatasetRaster::Picture() const
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return nullptr;
    // Taken before decoding. If the dataset changes in the meantime, the entry carries the older
    // stamp and the next call decodes again instead of serving old pixels.
    const quint64 stamp = dataset_->ModificationCount();
    {
        std::lock_guard lock(gPicturesMutex);
        auto it = gPictures.find(dataset_.get());
        if (it != gPictures.end() && it->second.stamp == stamp && !it->second.owner.expired())
            return it->second.picture;
    }
    QImage image = ToImage();
    if (image.isNull())
        return nullptr;
    auto picture = std::make_shared<const RasterPicture>(std::move(image));
    std::lock_guard lock(gPicturesMutex);
    gPictures[dataset_.get()] = PictureEntry{dataset_, stamp, picture};
    return picture;
}

// Decodes the full picture on each call, without the cache. A raster that has no picture gives a
// null image without an error; damaged strips give a null image with one.
QImage DatasetRaster::ToImage() const
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return {};
    DataSource::Impl& impl = live->ds->impl();
    const std::optional<RasterMeta> meta = ReadMeta(impl, *live->def);
    if (!meta)
        return {};
    const std::vector<QByteArray> strips = ReadStrips(impl, *live->def, *meta);
    QImage image = strips.empty() ? QImage() : DecodeStrips(strips, *meta);
    if (image.isNull())
        return Fail(QStringLiteral("The picture of %1 is damaged").arg(dataset_->Name()), QImage());
    return image;
}

// TIFF takes the stored strips directly and reports progress for each of them; BMP and PNG need
// the whole picture decoded in memory.
bool DatasetRaster::ExportToFile(const QString& fileName, int format, bool /*option*/,
                                 const RasterProgress& progress) const
{
    const std::optional<Live> live = LiveRaster(dataset_);
    if (!live)
        return false;
    if (format != kRasterTiff && format != kRasterBmp && format != kRasterPng)
        return Fail(QStringLiteral("Pictures cannot be written in format %1").arg(format), false);
    DataSource::Impl& impl = live->ds->impl();
    const std::optional<RasterMeta> meta = ReadMeta(impl, *live->def);
    if (!meta)
        return Fail(QStringLiteral("The raster %1 has no picture").arg(dataset_->Name()), false);
    const std::vector<QByteArray> strips = ReadStrips(impl, *live->def, *meta);
    if (strips.empty())
        return Fail(QStringLiteral("The picture of %1 is damaged").arg(dataset_->Name()), false);
    if (format == kRasterTiff)
        return WriteTiff(fileName, *meta, strips, progress);
    QImage image = DecodeStrips(strips, *meta);
    if (image.isNull())
        return Fail(QStringLiteral("The picture of %1 is damaged").arg(dataset_->Name()), false);
    if (meta->dpi > 0) {
        // Dots per inch to dots per metre: 300 / 0.0254 rounds to 11811.
        const int dpm = static_cast<int>(std::lround(meta->dpi / 0.0254));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
    }
    if (!image.save(fileName, format == kRasterPng ? "PNG" : "BMP")) {
        QFile::remove(fileName);
        return Fail(QStringLiteral("Cannot write the file %1").arg(fileName), false);
    }
    // Called once, after the file is complete, so its result is ignored and cannot cancel the
    // export.
    if (progress)
        progress(1, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// RasterWriter

struct RasterWriter::State {
    DatasetPtr dataset;
    DataSourcePtr ds;
    std::unique_ptr<WriteScope> scope;
    RasterMeta meta;
    // True from a successful construction until the first failure or the call of Commit; AddRows
    // and Commit refuse to work without it.
    bool ok = false;
    int rowsIn = 0;             // rows received
    int stripsStored = 0;       // strips inserted
    std::vector<uchar> pending; // RGB rows not yet in a stored strip
    int pendingRows = 0;
    bool hadPixels = false;

    bool Flush(bool all);
};

// Compresses and inserts the pending strips. Without `all` only full strips go out and the
// remainder waits for more rows: 400 pending rows at 174 a strip store 2 strips and keep 52 rows.
// With `all` these 52 become a short strip, so it may be set only once the last row is in.
bool RasterWriter::State::Flush(bool all)
{
    DataSource::Impl& impl = ds->impl();
    const qsizetype rowBytes = static_cast<qsizetype>(meta.width) * 3;
    int stripsReady = pendingRows / meta.rows;
    if (all && pendingRows % meta.rows != 0)
        ++stripsReady;
    if (stripsReady == 0)
        return true;
    std::vector<QByteArray> packed(static_cast<std::size_t>(stripsReady));
    const int workers =
        std::clamp(std::min(stripsReady, QThreadPool::globalInstance()->maxThreadCount()), 1, 8);
    // Only the compression runs on the pool, each worker filling its own elements of packed. The
    // inserts below stay on the calling thread and in strip order.
    ForEachParallel(workers, [&](int w) {
        for (int i = w; i < stripsReady; i += workers) {
            const int rows = std::min(meta.rows, pendingRows - i * meta.rows);
            packed[static_cast<std::size_t>(i)] =
                Compress(pending.data() + static_cast<std::size_t>(i) * meta.rows * rowBytes,
                         rows * rowBytes);
        }
    });
    auto put = impl.db.Cached("INSERT INTO " + StripTable(dataset->def()) + " VALUES(?, ?)");
    if (!put)
        return Fail(impl.SqlError(QStringLiteral("Cannot store the picture")), false);
    for (const QByteArray& data : packed) {
        if (data.isEmpty())
            return Fail(QStringLiteral("Cannot compress the picture"), false);
        // Counts on across flushes, so strip numbers run from 0 without gaps, as ReadStrips
        // requires.
        put->BindInt(1, stripsStored);
        put->BindBlob(2, data);
        if (put->Step() != SQLITE_DONE)
            return Fail(impl.SqlError(QStringLiteral("Cannot store the picture")), false);
        put->Reset();
        ++stripsStored;
    }
    // With a short last strip the product exceeds what is pending: 3 * 174 = 522 against 400 rows,
    // so 400 are removed.
    const int usedRows = std::min(pendingRows, stripsReady * meta.rows);
    pending.erase(pending.begin(), pending.begin() + usedRows * rowBytes);
    pendingRows -= usedRows;
    return true;
}

// Opens the write scope, which stays open until Commit or destruction, and replaces the old
// picture with an empty strip table. On failure an object is still built; Ok() then returns false.
RasterWriter::RasterWriter(const DatasetPtr& raster, int width, int height, double dpi)
    : s_(std::make_unique<State>())
{
    const std::optional<Live> live = LiveRaster(raster);
    if (!live)
        return;
    // The product is computed in 64 bits, since two valid int sides can overflow an int.
    if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > (qint64{1} << 32)) {
        Fail(QStringLiteral("A picture of %1 x %2 pixels cannot be stored").arg(width).arg(height),
             0);
        return;
    }
    DataSource::Impl& impl = live->ds->impl();
    if (!impl.CheckWritable())
        return;
    s_->dataset = raster;
    s_->ds = live->ds;
    // Must be read before DropRasterContent deletes the metadata row; Commit uses it to decide
    // whether to set the extent.
    s_->hadPixels = ReadMeta(impl, *live->def).has_value();
    s_->meta.width = width;
    s_->meta.height = height;
    s_->meta.dpi = std::isfinite(dpi) && dpi > 0 ? dpi : 0.0;
    // As many whole rows as fit in kStripBytes: a width of 1000 gives 524288 / 3000 = 174. Very
    // wide pictures would give 0 and are raised to one row; low ones get a single strip.
    s_->meta.rows = static_cast<int>(
        std::clamp<qint64>(kStripBytes / (static_cast<qint64>(width) * 3), 1, height));
    s_->scope = std::make_unique<WriteScope>(impl);
    if (!s_->scope->Ok())
        return;
    const QString err = QStringLiteral("Cannot store the picture of %1").arg(raster->Name());
    if (!DropRasterContent(impl, *live->def) ||
        !impl.db.Exec("CREATE TABLE " + StripTable(*live->def) +
                      "(strip INTEGER PRIMARY KEY, data BLOB NOT NULL)")) {
        Fail(impl.SqlError(err), 0);
        return;
    }
    s_->ok = true;
}

// Defined here because destroying the unique_ptr needs the complete State.
RasterWriter::~RasterWriter() = default;

bool RasterWriter::Ok() const
{
    return s_->ok;
}

int RasterWriter::RowsWritten() const
{
    return s_->rowsIn;
}

// Takes the next rows from top to bottom, in bands of whatever height. A band of the wrong width,
// an empty one or one that runs past the picture's height ends the writer for good, so later calls
// fail too.
bool RasterWriter::AddRows(const QImage& rows)
{
    State& s = *s_;
    if (!s.ok)
        return false;
    if (rows.width() != s.meta.width || rows.height() <= 0 ||
        s.rowsIn + rows.height() > s.meta.height) {
        s.ok = false;
        return Fail(QStringLiteral("The rows do not fit the picture"), false);
    }
    QImage rgb;
    if (rows.hasAlphaChannel()) {
        // Transparent pixels are laid on white, as a viewer shows them on paper.
        QImage flat(rows.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, rows);
        p.end();
        rgb = std::move(flat);
    } else {
        rgb = rows.convertToFormat(QImage::Format_RGB888);
    }
    const qsizetype rowBytes = static_cast<qsizetype>(s.meta.width) * 3;
    const std::size_t at = s.pending.size();
    s.pending.resize(at + static_cast<std::size_t>(rowBytes) * rgb.height());
    // Copied row by row because QImage pads scan lines to 4 bytes while pending is packed: a row 5
    // pixels wide is 15 bytes here but 16 in the image.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(s.pending.data() + at + static_cast<std::size_t>(y) * rowBytes,
                    rgb.constScanLine(y), static_cast<std::size_t>(rowBytes));
    s.pendingRows += rgb.height();
    s.rowsIn += rgb.height();
    // Waiting for a full batch gives the workers enough strips to share and still bounds the
    // memory held. After the flush less than one strip remains pending.
    if (s.pendingRows >= s.meta.rows * kStripBatch && !s.Flush(false)) {
        s.ok = false;
        return false;
    }
    return true;
}

// Stores the remaining rows, the metadata row and, for a first picture, the extent, then commits
// them together. It can be called once.
bool RasterWriter::Commit()
{
    State& s = *s_;
    if (!s.ok)
        return false;
    // Cleared before anything else, so the writer takes no more rows and no second Commit, whether
    // this one succeeds or not. Ok() is therefore false afterwards even on success.
    s.ok = false;
    if (s.rowsIn != s.meta.height)
        return Fail(
            QStringLiteral("The picture lacks %1 of its rows").arg(s.meta.height - s.rowsIn),
            false);
    if (!s.Flush(true))
        return false;
    DataSource::Impl& impl = s.ds->impl();
    const DatasetDef& def = s.dataset->def();
    const QString err = QStringLiteral("Cannot store the picture of %1").arg(def.name);
    auto m = impl.db.Cached("INSERT INTO main.kvz_rasters VALUES(?, ?, ?, ?, ?)");
    if (!m)
        return Fail(impl.SqlError(err), false);
    m->BindInt(1, def.id);
    m->BindInt(2, s.meta.width);
    m->BindInt(3, s.meta.height);
    m->BindInt(4, s.meta.rows);
    m->BindDouble(5, s.meta.dpi);
    if (m->Step() != SQLITE_DONE)
        return Fail(impl.SqlError(err), false);
    // A raster without a picture yet takes one map unit a pixel.
    const bool place = !s.hadPixels;
    Rect unitBounds{0.0, static_cast<double>(s.meta.height), static_cast<double>(s.meta.width),
                    0.0};
    // A raster that already had a picture keeps its extent, so replacing the pixels does not move
    // it on the map.
    if (place) {
        auto b = impl.db.Cached(
            "UPDATE main.kvz_datasets SET xmin = ?, ymin = ?, xmax = ?, ymax = ? WHERE id = ?");
        if (!b)
            return Fail(impl.SqlError(err), false);
        b->BindDouble(1, unitBounds.Left);
        b->BindDouble(2, unitBounds.Bottom);
        b->BindDouble(3, unitBounds.Right);
        b->BindDouble(4, unitBounds.Top);
        b->BindInt(5, def.id);
        if (b->Step() != SQLITE_DONE)
            return Fail(impl.SqlError(err), false);
        impl.catalogueChanged = true;
    }
    if (!s.scope->Commit())
        return false;
    // Only after the commit, so that the definition in memory never shows an extent that was not
    // stored.
    if (place)
        s.dataset->def().bounds = unitBounds;
    impl.Touched();
    impl.DatasetChanged(def.id);
    // Frees the decoded old picture now instead of holding it until the next Picture call.
    ForgetPicture(s.dataset.get());
    return true;
}

// Stores a whole image through RasterWriter. An early return destroys the writer without a commit.
bool WriteRasterImage(const DatasetPtr& raster, const QImage& image, double dpi)
{
    if (image.isNull())
        return Fail(QStringLiteral("No picture to store"), false);
    RasterWriter writer(raster, image.width(), image.height(), dpi);
    if (!writer.Ok())
        return false;
    // In bands, so that a large picture is converted a piece at a time.
    constexpr int kBand = 512;
    // The last band takes the remainder: 1200 rows go in as 512, 512 and 176.
    for (int y = 0; y < image.height(); y += kBand)
        if (!writer.AddRows(image.copy(0, y, image.width(), std::min(kBand, image.height() - y))))
            return false;
    return writer.Commit();
}

} // namespace engine
