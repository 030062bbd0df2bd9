/*
 * Copies the point, text, polyline and region features of a MapInfo table into a vector dataset,
 * with pens, brushes and symbols translated through the style mapping. ImportTabToDataset opens
 * the table, walks its feature ids and hands a feature to the reader for its type once its
 * coordinates pass the range check. The reader builds an engine geometry, styles it and appends it
 * through one shared recordset. The table handle and each feature read have to be released by
 * hand, and where a transaction was opened it is committed after the loop.
 */
#include "output/tab_import.h"

#include "common/global_var.h"
#include "engine/data_exchange.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometry_text.h"
#include "engine/recordset.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace output {

namespace {

// Feature ids past this one are not read.
constexpr int kLastFeatureId = 4000000;

// Keeps the low 24 bits before red and blue trade places: 0x01FF8000 goes into the swap as
// 0xFF8000.
engine::ColorRef EngineColor(int mapinfo)
{
    return static_cast<engine::ColorRef>(SwapRedBlue(mapinfo & 0xFFFFFF));
}

// The position of a point or text: the last vertex of its last part; nothing without one.
std::optional<engine::Point> Position(mitab_feature feature)
{
    // Each vertex overwrites the one before, so the value stays empty only when no part has a
    // vertex; the readers then add no record.
    std::optional<engine::Point> at;
    for (int part = 0; part < mitab_c_get_parts(feature); ++part)
        for (int v = 0; v < mitab_c_get_vertex_count(feature, part); ++v)
            at = engine::Point{mitab_c_get_vertex_x(feature, part, v),
                               mitab_c_get_vertex_y(feature, part, v)};
    return at;
}

engine::Points PartPoints(mitab_feature feature, int part)
{
    engine::Points pts;
    for (int v = 0; v < mitab_c_get_vertex_count(feature, part); ++v)
        pts.AddXY(mitab_c_get_vertex_x(feature, part, v), mitab_c_get_vertex_y(feature, part, v));
    return pts;
}

// True only when both steps succeed; when AddNew refuses the geometry, Update is not called.
bool Append(engine::Recordset& rs, const engine::Geometry& g)
{
    return rs.AddNew(g, true) && rs.Update();
}

// Every vertex a coordinate an import takes.
bool IsPlaceable(mitab_feature feature)
{
    // A feature without vertices passes, since it has no coordinate to refuse. For points and
    // texts the Position check in the reader then turns it away.
    for (int part = 0; part < mitab_c_get_parts(feature); ++part)
        for (int v = 0; v < mitab_c_get_vertex_count(feature, part); ++v)
            if (!engine::IsImportableCoordinate(mitab_c_get_vertex_x(feature, part, v),
                                                mitab_c_get_vertex_y(feature, part, v)))
                return false;
    return true;
}

} // namespace

bool ReadTabPoint(mitab_feature feature, engine::Recordset& rs, const StyleMappingList& list)
{
    // A point without a position would land at (-1, -1): it is left out.
    const std::optional<engine::Point> at = Position(feature);
    if (!at)
        return false;
    engine::GeoPoint point(at->X, at->Y);
    engine::Style& style = point.EnsureStyle();
    const QString font = mitab_c_get_font(feature);
    // Sizes below 10 count as 10 before scaling: 6 gives 100 and 12 gives 120, each plus the
    // addition for the font.
    style.SymbolSize = 10 * std::max(mitab_c_get_symbol_size(feature), 10) +
                       SymbolImportSizeAddition(font);
    // A symbol is looked up by number and font together; pens and brushes pass an empty font.
    style.SymbolCode =
        FromMapInfoStyle(list, kMapInfoSymbol, mitab_c_get_symbol_no(feature), font);
    style.Color = EngineColor(mitab_c_get_symbol_color(feature));
    return Append(rs, point);
}

bool ReadTabText(mitab_feature feature, engine::Recordset& rs)
{
    const std::optional<engine::Point> at = Position(feature);
    if (!at)
        return false;
    engine::GeoText text;
    engine::TextStyle& ts = text.GetTextStyle();
    ts.Align = 1;
    ts.FontName = mitab_c_get_font(feature);
    // The height shrinks to 0.35 of the table's value, so 20 becomes 7.
    ts.FontHeight = mitab_c_get_text_height(feature) * 3.5 / 10;
    ts.Color = EngineColor(mitab_c_get_text_fgcolor(feature));
    ts.FontWidth = 0;
    engine::TextPart part;
    part.X = at->X;
    part.Y = at->Y;
    part.Text = mitab_c_get_text(feature);
    part.Angle = mitab_c_get_text_angle(feature);
    text.AddPart(part);
    return Append(rs, text);
}

bool ReadTabLine(mitab_feature feature, engine::Recordset& rs, const StyleMappingList& list)
{
    engine::GeoLine line;
    // All parts go into one geometry, so a polyline of several sections stays one record.
    for (int p = 0; p < mitab_c_get_parts(feature); ++p)
        line.AddPart(PartPoints(feature, p));
    engine::Style& style = line.EnsureStyle();
    style.LineWidth = PenWidthToLineWidth(mitab_c_get_pen_width(feature));
    style.LineStyle = FromMapInfoStyle(list, kMapInfoPen, mitab_c_get_pen_pattern(feature), {});
    style.Color = EngineColor(mitab_c_get_pen_color(feature));
    return Append(rs, line);
}

bool ReadTabRegion(mitab_feature feature, engine::Recordset& rs, const StyleMappingList& list)
{
    engine::GeoRegion region;
    for (int p = 0; p < mitab_c_get_parts(feature); ++p)
        region.AddPart(PartPoints(feature, p));
    // A region's "none" and "solid" pen patterns are the other way round from a line's.
    int pattern = mitab_c_get_pen_pattern(feature);
    // Has to come before the mapping lookup: 0 is looked up as 1, 1 as 0, and 2 stays 2.
    if (pattern == 0)
        pattern = 1;
    else if (pattern == 1)
        pattern = 0;
    engine::Style& style = region.EnsureStyle();
    style.LineWidth = PenWidthToLineWidth(mitab_c_get_pen_width(feature));
    style.LineStyle = FromMapInfoStyle(list, kMapInfoPen, pattern, {});
    style.Color = EngineColor(mitab_c_get_pen_color(feature));
    style.FillColor = EngineColor(mitab_c_get_brush_fgcolor(feature));
    style.FillBackColor = EngineColor(mitab_c_get_brush_bgcolor(feature));
    style.FillStyle =
        FromMapInfoStyle(list, kMapInfoBrush, mitab_c_get_brush_pattern(feature), {});
    style.FillTransparent = mitab_c_get_brush_transparent(feature) != 0;
    return Append(rs, region);
}

bool ImportTabToDataset(const QString& fileName, const engine::DatasetPtr& dataset,
                        TabImportResult* result)
{
    // A reference to the shared error text, so every assignment below is visible to the caller. It
    // can be filled even when the function returns true, after a stopped read or a failed commit.
    QString& lastError = common::LastError();
    lastError.clear();
    TabImportResult local;
    TabImportResult& r = result ? *result : local;
    // Clears counts a caller's result may still hold from an earlier run; the counters below only
    // add.
    r = {};
    const StyleMappingList list = LoadStyleMapping();
    mitab_handle handle = mitab_c_open(fileName);
    if (!handle) {
        lastError =
            QStringLiteral("Ошибка открытия файла \"") + fileName + QStringLiteral("\".");
        if (!QFileInfo::exists(fileName))
            lastError += QStringLiteral("\rФайл не найден.");
        else if (!mitab_c_getlasterrormsg().isEmpty())
            lastError += QLatin1Char('\r') + mitab_c_getlasterrormsg();
        return false;
    }
    // The condition holds for no record, so the recordset starts empty and serves for appending
    // alone.
    engine::RecordsetPtr rs = dataset ? dataset->Query(QStringLiteral("-1>0"), true) : nullptr;
    // A null dataset also ends here, which is why dataset can be dereferenced further down. The
    // table is already open and must be closed on this path.
    if (!rs) {
        mitab_c_close(handle);
        lastError = engine::EngineError().Description();
        return false;
    }
    // One commit for the whole table instead of one per record.
    std::optional<engine::WriteTransaction> transaction;
    if (const engine::DataSourcePtr ds = dataset->LiveDataSource())
        transaction.emplace(*ds);
    // Passing -1 asks for the first id, and -1 coming back ends the walk. Ids come from the table
    // instead of a counter, so gaps between them do no harm.
    for (int id = mitab_c_next_feature_id(handle, -1); id != -1;
         id = mitab_c_next_feature_id(handle, id)) {
        // The limit itself is still read: 4000000 passes, 4000001 ends the walk.
        if (id > kLastFeatureId)
            break;
        mitab_feature feature = mitab_c_read_feature(handle, id);
        // Leaves the loop, not the function, so the table is still closed and the records added so
        // far are committed. Read has not been raised for this feature: a failure on the fifth one
        // reports four read.
        if (!feature) {
            r.Complete = false;
            lastError = ImportStoppedText(r.Read, id);
            break;
        }
        ++r.Read;
        const int type = mitab_c_get_type(feature);
        const bool imported = type == TABFC_Point || type == TABFC_FontPoint ||
                              type == TABFC_CustomPoint || type == TABFC_Text ||
                              type == TABFC_Polyline || type == TABFC_Region;
        bool added = false;
        if (imported && IsPlaceable(feature)) {
            switch (type) {
            case TABFC_Text:
                added = ReadTabText(feature, *rs);
                break;
            case TABFC_Polyline:
                added = ReadTabLine(feature, *rs, list);
                break;
            case TABFC_Region:
                added = ReadTabRegion(feature, *rs, list);
                break;
            default:
                added = ReadTabPoint(feature, *rs, list);
                break;
            }
        }
        // Exactly one counter goes up per feature, so the three add up to Read. Of ten features
        // with two arcs and one point without a position, 7 are Imported, 2 Skipped and 1
        // Unplaced. An imported kind whose reader returns false counts as Unplaced.
        added ? ++r.Imported : imported ? ++r.Unplaced : ++r.Skipped;
        mitab_c_destroy_feature(feature);
    }
    mitab_c_close(handle);
    // With the commit refused no record counts as imported. The return value is still true, so the
    // caller learns of it from Complete and the error text.
    if (transaction && !transaction->Commit()) {
        lastError = engine::EngineError().Description();
        r.Imported = 0;
        r.Complete = false;
    }
    return true;
}

QString ImportStoppedText(int read, int failedId)
{
    return QStringLiteral("Прочитано объектов: %1; объект %2 не удалось прочитать.")
        .arg(read)
        .arg(failedId);
}

QString TabImportSkippedText(const TabImportResult& r)
{
    // Looks at the two counters alone; a stopped read or a failed commit does not show in this
    // text.
    if (r.Skipped == 0 && r.Unplaced == 0)
        return {};
    QString text = QStringLiteral("Импортировано объектов: %1 из %2.").arg(r.Imported).arg(r.Read);
    if (r.Skipped > 0)
        text += QStringLiteral("\rПропущено объектов, которые подложка не принимает (дуги, "
                               "прямоугольники, эллипсы и другие): %1.")
                    .arg(r.Skipped);
    if (r.Unplaced > 0)
        text += QStringLiteral("\rПропущено объектов без координат или с координатами вне "
                               "допустимых пределов: %1.")
                    .arg(r.Unplaced);
    return text;
}

} // namespace output
