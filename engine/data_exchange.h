#pragma once

#include "engine/dataset_raster.h"
#include "engine/datasource.h"

#include <QString>

#include <cmath>

namespace engine {

class FillLibrary;

// Exchange formats besides the picture formats of engine/dataset_raster.h.
enum ExchangeFormatCode : int {
    kExchangeDxf = 3,
};

// The farthest an imported coordinate may lie from the origin. Survey data stays far inside it
// (zone-prefixed Gauss-Krueger and UTM eastings reach 60,500,000, northings 10,000,000, local
// systems go negative); a value beyond it comes from a damaged or misread file.
inline constexpr double kFarthestCoordinate = 1e9;

[[nodiscard]] inline bool IsImportableCoordinate(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) <= kFarthestCoordinate &&
           std::abs(y) <= kFarthestCoordinate;
}

// The bounds of a dataset that holds every coordinate an import takes.
[[nodiscard]] inline Rect ImportBounds()
{
    return Rect{-kFarthestCoordinate, kFarthestCoordinate, kFarthestCoordinate,
                -kFarthestCoordinate};
}

// The import and export object of a datasource: the program fills in the settings, then calls
// Import or Export. Both fail with an engine error and leave nothing half made.
//
// Import of a picture (Format 103 TIFF, 104 BMP, 108 PNG; JPEG is read too) makes the raster
// dataset TargetName from FileName, covering (0, 0) to (width, height) one map unit a pixel.
// MrSID (102) has no reader here and is refused. Import of a drawing (3 DXF) makes the dataset
// VectorTargetName (kind 149) holding every point, line, region and text of the file with its
// colours, line widths and text sizes, over bounds that hold them.
//
// Export of Format 3 writes the records of the vector dataset SourceName as an AutoCAD DXF
// file that looks as the map does (engine/dxf_writer.h): points, polylines, region outlines,
// fills as hatches, texts sized by their capitals; shapes and curves as polylines, groups
// member by member. Hatch spacings and fixed-size texts are taken at TextViewScale().
//
// The numbered options are carried for the callers and change nothing here.
class DataExchange {
public:
    explicit DataExchange(DataSourcePtr dataSource);

    QString SourceName;
    QString FileName;
    int Format = 0;
    bool Option3 = false;
    bool Option9 = false;
    int Option10 = 0;
    bool Option19 = false;
    QString TargetName;
    QString VectorTargetName;
    struct Params {
        QString FileName;
        bool Option4 = false;
    } ImportParams;
    // Progress of a picture import (rows read of all), polled between bands; false stops it.
    RasterProgress Progress;
    // The fill library the map draws with, for the hatches of a DXF export; without one, fill
    // codes beyond the built-in ones are written as the map draws a code it does not know.
    const FillLibrary* Fills = nullptr;

    // After a drawing import: the features read, the records made, those left out because a
    // coordinate is no number or lies beyond kFarthestCoordinate, and whether the file was read
    // to its end (false: a feature could not be read, and the ones before it were kept).
    int FeaturesRead = 0;
    int FeaturesImported = 0;
    int FeaturesSkipped = 0;
    bool ReadComplete = true;

    bool Import();
    bool Export();

private:
    bool ImportPicture();
    bool ImportDrawing();
    bool ExportDxf();

    DataSourcePtr ds_;
};

} // namespace engine
