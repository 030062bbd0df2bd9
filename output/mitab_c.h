#pragma once

// A thin layer of the MapInfo TAB functions the export and import call, over GDAL/OGR's
// "MapInfo File" driver. Names and arguments follow the MITAB C interface; texts are QStrings
// (the tables are written in code page 1251), colours MapInfo's 0xRRGGBB. Parts and vertices
// count from 0, feature ids from 1. A failing call leaves its text for
// mitab_c_getlasterrormsg.

#include <QString>

namespace output {

struct MitabDataset;
struct MitabFeature;
using mitab_handle = MitabDataset*;
using mitab_feature = MitabFeature*;

// Feature classes.
enum MitabFeatureClass : int {
    TABFC_NoGeom = 0,
    TABFC_Point = 1,
    TABFC_FontPoint = 2,
    TABFC_CustomPoint = 3,
    TABFC_Text = 4,
    TABFC_Polyline = 5,
    TABFC_Arc = 6,
    TABFC_Region = 7,
    TABFC_Rectangle = 8,
    TABFC_Ellipse = 9,
    TABFC_MultiPoint = 10,
    TABFC_Collection = 11,
};

// Field types.
enum MitabFieldType : int {
    TABFT_Char = 1,
    TABFT_Integer = 2,
    TABFT_SmallInt = 3,
    TABFT_Decimal = 4,
    TABFT_Float = 5,
    TABFT_Date = 6,
    TABFT_Logical = 7,
};

// A new table ("tab", or "mif" for an interchange file) in the coordinate system of
// projection (only the non-earth metres of "Units \"m\"" are known here). Coordinates are
// stored as integers over the given bounds, so they must hold the data: the narrower they
// are, the finer the stored coordinates. Null on failure.
mitab_handle mitab_c_create(const QString& filename, const QString& mifOrTab,
                            const QString& projection, double north, double south, double east,
                            double west);
// The field's index, -1 on failure. Fields come before the first feature.
int mitab_c_add_field(mitab_handle handle, const QString& fieldName, int fieldType, int width,
                      int precision, int indexed, int unique);
// An existing table (.tab) or interchange file (.mif with its .mid); null on failure.
mitab_handle mitab_c_open(const QString& filename);
// Closes the table; a new one is complete only after this.
void mitab_c_close(mitab_handle handle);

// The feature after lastId (-1: the first); -1 after the last. Read in order.
int mitab_c_next_feature_id(mitab_handle handle, int lastId);
mitab_feature mitab_c_read_feature(mitab_handle handle, int featureId);
mitab_feature mitab_c_create_feature(mitab_handle handle, int featureType);
void mitab_c_destroy_feature(mitab_feature feature);
// The feature as the next record of the table: 1 when written, 0 on failure.
int mitab_c_write_feature(mitab_handle handle, mitab_feature feature);

void mitab_c_set_points(mitab_feature feature, int part, int vertexCount, const double* x,
                        const double* y);
void mitab_c_set_text(mitab_feature feature, const QString& text);
// Height and width are those of the text's box before rotation; the driver derives the width
// itself. Justification, spacing and line type -1 keep the table's defaults.
void mitab_c_set_text_display(mitab_feature feature, double angle, double height, double width,
                              int fgColor, int bgColor, int justification, int spacing,
                              int lineType);
// The font of a text or font symbol; for a custom symbol its picture file.
void mitab_c_set_font(mitab_feature feature, const QString& fontName);
void mitab_c_set_symbol(mitab_feature feature, int symbolNo, int symbolSize, int symbolColor);
void mitab_c_set_pen(mitab_feature feature, int width, int pattern, int color);
void mitab_c_set_brush(mitab_feature feature, int fgColor, int bgColor, int pattern,
                       int transparent);
void mitab_c_set_field(mitab_feature feature, int fieldIndex, const QString& value);

int mitab_c_get_type(mitab_feature feature);
int mitab_c_get_parts(mitab_feature feature);
int mitab_c_get_vertex_count(mitab_feature feature, int part);
double mitab_c_get_vertex_x(mitab_feature feature, int part, int vertex);
double mitab_c_get_vertex_y(mitab_feature feature, int part, int vertex);
QString mitab_c_get_text(mitab_feature feature);
double mitab_c_get_text_angle(mitab_feature feature);
double mitab_c_get_text_height(mitab_feature feature);
int mitab_c_get_text_fgcolor(mitab_feature feature);
int mitab_c_get_text_bgcolor(mitab_feature feature);
// The font of a text or font symbol, the picture file of a custom symbol; empty for other
// features.
QString mitab_c_get_font(mitab_feature feature);
int mitab_c_get_symbol_no(mitab_feature feature);
int mitab_c_get_symbol_size(mitab_feature feature);
int mitab_c_get_symbol_color(mitab_feature feature);
int mitab_c_get_pen_width(mitab_feature feature);
int mitab_c_get_pen_pattern(mitab_feature feature);
int mitab_c_get_pen_color(mitab_feature feature);
int mitab_c_get_brush_fgcolor(mitab_feature feature);
int mitab_c_get_brush_bgcolor(mitab_feature feature);
int mitab_c_get_brush_pattern(mitab_feature feature);
int mitab_c_get_brush_transparent(mitab_feature feature);
int mitab_c_get_field_count(mitab_handle handle);
QString mitab_c_get_field_as_string(mitab_feature feature, int fieldIndex);

// The last failure of any call (0 and empty when none since the last create or open).
int mitab_c_getlasterrorno();
QString mitab_c_getlasterrormsg();

} // namespace output
