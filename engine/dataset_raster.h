#pragma once

#include "engine/dataset.h"

#include <QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// File formats of raster import and export.
enum RasterFormatCode : int {
    kRasterMrSid = 102,
    kRasterTiff = 103,
    kRasterBmp = 104,
    kRasterPng = 108,
};

// Progress of long raster work: units done of the total; false asks to stop.
using RasterProgress = std::function<bool(qint64 done, qint64 total)>;

// The picture of a raster dataset decoded for drawing, with smaller copies made on demand
// (each half the size of the one before), so that a zoomed-out map draws from a copy close to
// its own resolution instead of scaling the whole picture on every paint.
class RasterPicture {
public:
    explicit RasterPicture(QImage image);
    int Width() const { return full_.width(); }
    int Height() const { return full_.height(); }
    const QImage& Full() const { return full_; }
    // Level 0 is the picture itself; level n has about 1 / 2^n of its width. Safe on the
    // drawing threads.
    const QImage& Level(int level) const;
    int MaxLevel() const;

private:
    QImage full_;
    mutable std::mutex mutex_;
    mutable std::vector<std::unique_ptr<QImage>> levels_;
};

// What Operation16 gives: the picture's size in pixels and its extent.
struct RasterSheet {
    int Width = 0;
    int Height = 0;
    Rect Extent;
};

// A raster dataset (kind 81): a picture of PixelWidth x PixelHeight RGB pixels laid over the
// axis-parallel extent Bounds, stored in the datasource (engine/STORAGE.md). A new raster
// has no pixels; an imported picture first covers (0, 0) to (width, height), one map unit a
// pixel. Members of a dataset that is not a live raster fail with an engine error.
class DatasetRaster {
public:
    explicit DatasetRaster(DatasetPtr dataset);

    // The dataset is an open raster dataset.
    bool IsValid() const;
    const DatasetPtr& Dataset() const { return dataset_; }

    Rect Bounds() const;
    // The picture's new extent (Top above Bottom, Right beyond Left); the pixels stay.
    bool SetBounds(const Rect& rect);
    // Puts the top-left corner on topLeft with the given cell sizes (map units per pixel).
    bool Move(const Point& topLeft, double resolutionX, double resolutionY);
    // Map units per pixel; 0 without pixels.
    double ResolutionX() const;
    double ResolutionY() const;
    int PixelWidth() const;
    int PixelHeight() const;
    // Dots per inch the picture was made at (written into exported files); 0 when unknown.
    double Dpi() const;

    // Writes the picture as 103 TIFF, 104 BMP or 108 PNG. The flag is carried for the callers.
    bool ExportToFile(const QString& fileName, int format, bool option = true,
                      const RasterProgress& progress = {}) const;
    // Lets go of the decoded picture kept for drawing (before the dataset is deleted).
    void Operation15() const;
    RasterSheet Operation16() const;

    // The decoded picture, shared with the maps that draw it; null without pixels.
    std::shared_ptr<const RasterPicture> Picture() const;
    // The whole picture as an image (RGB32); null without pixels.
    QImage ToImage() const;

private:
    DatasetPtr dataset_;
};

// Replaces the pixels of a raster dataset with a picture given row band by row band, top to
// bottom, in one write: nothing changes unless Commit succeeds. The bounds stay; a raster
// that had none (a new one) gets (0, 0) to (width, height).
class RasterWriter {
public:
    RasterWriter(const DatasetPtr& raster, int width, int height, double dpi = 0.0);
    ~RasterWriter();
    RasterWriter(const RasterWriter&) = delete;
    RasterWriter& operator=(const RasterWriter&) = delete;

    bool Ok() const;
    // The next rows: an image as wide as the raster (any format; alpha is laid on white).
    bool AddRows(const QImage& rows);
    int RowsWritten() const;
    // All rows given: stores everything. False (and nothing stored) otherwise.
    bool Commit();

    struct State;

private:
    std::unique_ptr<State> s_;
};

// The whole picture into the raster in one write.
bool WriteRasterImage(const DatasetPtr& raster, const QImage& image, double dpi = 0.0);

} // namespace engine
