#pragma once

// Between the engine's geometries and styles and GDAL/OGR's, for the drawings the engine reads
// and writes through OGR (DXF) and for the MapInfo layer of the TAB export and import.

#include "engine/geometry.h"
#include "engine/geometry_text.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class OGRGeometry;
class OGRLineString;

namespace engine::ogr {

// Registers the GDAL drivers once.
void EnsureDrivers();

// GDAL's failures while it lives, taken by an error handler of its own: a driver tells its
// reason first, and GDAL's open then closes with a generic line ("... not recognized as a
// supported file format.") that would hide it. Nothing goes to the console meanwhile.
class GdalErrors {
public:
    GdalErrors();
    ~GdalErrors();
    GdalErrors(const GdalErrors&) = delete;
    GdalErrors& operator=(const GdalErrors&) = delete;

    [[nodiscard]] bool Failed() const { return !failures_.empty(); }
    // The number of the first failure; 0 when there was none.
    [[nodiscard]] int Number() const;
    // The driver's reasons, one a line ("\r"), each once; the generic line of a failed open
    // only when nothing else was said.
    [[nodiscard]] QString Reason() const;
    void Clear() { failures_.clear(); }

    void Add(int number, const char* message);

private:
    struct Failure {
        int number = 0;
        QString text;
    };
    std::vector<Failure> failures_;
};

// "#RRGGBB" (an alpha byte after it is ignored) to 0x00BBGGRR; nothing for another text.
std::optional<ColorRef> ColorFromOgr(const char* text);

// One part of a line, or one ring, as an OGR line string.
std::unique_ptr<OGRLineString> PointsToOgr(const Points& points);
// The rings of a region as polygons: rings at even nesting depth are outer rings, each ring at
// an odd depth a hole of the ring it lies in. A polygon when there is one, else a multipolygon.
std::unique_ptr<OGRGeometry> RegionToOgr(const GeoRegion& region);

// An OGR geometry as an engine geometry: points, line strings (and multi line strings) as
// lines, polygons (and multipolygons) as regions of all their rings, collections as groups.
// Null for an empty or unknown geometry.
GeometryPtr GeometryFromOgr(const OGRGeometry& geometry);

// What a feature's style string says, in the units the engine takes.
struct OgrStyle {
    std::optional<ColorRef> PenColor;
    double PenWidthMm = 0.0; // 0 when not given
    std::optional<ColorRef> BrushColor;
    std::optional<ColorRef> BrushBackColor;
    std::optional<ColorRef> SymbolColor;
    double SymbolSizePt = 0.0;
    bool HasLabel = false;
    QString LabelText;
    QString LabelFont;
    double LabelHeight = 0.0; // map units
    double LabelAngle = 0.0;
    std::optional<ColorRef> LabelColor;
    int LabelAnchor = 0; // OGR's 1..12, 0 when not given
};
OgrStyle ParseStyle(const char* styleString);

// OGR's label anchor (1 bottom-left … 9 top-right, 10..12 on the base line) as the engine's
// Align code (0 top-left … 8 bottom-right).
int AlignFromOgrAnchor(int anchor);

} // namespace engine::ogr
