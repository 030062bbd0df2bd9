/*
 * Draws the map over a given extent into a new raster dataset, one band of rows after another, so
 * that the whole picture is never held in a single image. The request is checked first, then the
 * dataset is created and a writer takes the rows from the top down. Once the dataset exists, each
 * failure or stop goes through one cleanup that deletes it again. After the commit the dataset's
 * bounds are set to the area its cells really cover.
 */
#include "engine/map_control.h"

#include "engine/dataset_raster.h"
#include "engine/engine_error.h"
#include "engine/storage.h"
#include "engine/workspace.h"

#include <cmath>
#include <optional>

namespace engine {

namespace {

// Rows drawn at a time: a band of about this many pixels.
constexpr qint64 kBandPixels = qint64{4} << 20;

} // namespace

bool MapControl::OutputMapToDataset(const QString& alias, const QString& datasetName,
                                    double resolution, const Rect& extent,
                                    const RasterProgress& progress)
{
    if (!workspace_)
        return Fail(QStringLiteral("The map is not connected to a workspace"), false);
    const DataSourcePtr ds = workspace_->Datasources().Item(alias);
    if (!ds)
        return Fail(QStringLiteral("There is no datasource %1").arg(alias), false);
    if (!std::isfinite(resolution) || resolution <= 0)
        return Fail(QStringLiteral("The cell size must be a positive number"), false);
    if (!std::isfinite(extent.Left) || !std::isfinite(extent.Right) || !std::isfinite(extent.Top) ||
        !std::isfinite(extent.Bottom) || !(extent.Right > extent.Left) ||
        !(extent.Top > extent.Bottom))
        return Fail(QStringLiteral("The extent to draw must have a width and a height"), false);
    // A cell size that divides the extent exactly gives exactly that many pixels.
    const double cols = std::ceil(extent.Width() / resolution - 1e-9);
    const double rows = std::ceil(extent.Height() / resolution - 1e-9);
    // Tested while still doubles, because converting a value too large for int is undefined.
    if (cols * rows > static_cast<double>(kMaxOutputPixels) || cols > 1e6 || rows > 1e6)
        return Fail(QStringLiteral("A picture of %1 x %2 pixels is too large")
                        .arg(NumberText(cols), NumberText(rows)),
                    false);
    const int width = std::max(1, static_cast<int>(cols));
    const int height = std::max(1, static_cast<int>(rows));

    const DatasetPtr raster = ds->CreateDataset(datasetName, kDatasetRaster, 0, extent);
    if (!raster)
        return false;
    std::optional<RasterWriter> writer;
    // The writer's transaction ends before the dataset goes, so that the delete stays.
    const auto discard = [&] {
        // Kept aside because the cleanup calls may replace the error the caller should see.
        const QString error = EngineError().Description();
        writer.reset();
        ds->DeleteDataset(datasetName);
        EngineError().Set(error);
        return false;
    };
    const double viewScale = view_.ViewScale();
    // The dots per inch at which one cell is one dot at this scale.
    const double dpi = 0.0254 / (resolution * viewScale);
    writer.emplace(raster, width, height, dpi);
    if (!writer->Ok())
        return discard();
    // A width of 2000 gives 2097 rows a band, so a height of 5000 is drawn as 2097, 2097 and 806.
    // The height is at least 1, as the clamp needs.
    const int band = static_cast<int>(std::clamp<qint64>(kBandPixels / width, 1, height));
    const std::vector<Layer*> layers = layers_.DrawingOrder();
    const engine::Resources* resources = Resources();
    QImage image;
    for (int y = 0; y < height; y += band) {
        const int n = std::min(band, height - y);
        ViewTransform v;
        v.SetViewport(QSizeF(width, n));
        v.SetDpi(dpi);
        if (!v.SetViewScale(viewScale))
            return discard();
        // Rows run down while map y runs up. The centre uses width * resolution, not the extent's
        // width, so that the first column starts at extent.Left even when the width was rounded
        // up.
        v.SetCenter(
            {extent.Left + width * resolution / 2.0, extent.Top - (y + n / 2.0) * resolution});
        const Frame frame = PrepareFrame(layers, v);
        if (image.height() != n)
            image = QImage(width, n, QImage::Format_ARGB32_Premultiplied);
        RenderFrame(image, frame, backStyle_, resources);
        if (!writer->AddRows(image))
            return discard();
        // Also asked after the last band, so a stop there still discards the picture.
        if (progress && !progress(y + n, height)) {
            EngineError().Set(QStringLiteral("The drawing was stopped"));
            return discard();
        }
    }
    if (!writer->Commit())
        return discard();
    writer.reset();
    Rect covered;
    covered.Left = extent.Left;
    covered.Top = extent.Top;
    // An extent 10 wide with cells of 3 gives 4 columns, so the right edge lies 12 from the left.
    covered.Right = extent.Left + width * resolution;
    covered.Bottom = extent.Top - height * resolution;
    if (!DatasetRaster(raster).SetBounds(covered))
        return discard();
    return true;
}

} // namespace engine
