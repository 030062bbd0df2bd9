/*
 * Writes one floor of a project to a MapInfo table through the mitab library. ExportFloorToTab
 * creates the table and its fields, reduces object geometries with TabExportShape to shapes
 * MapInfo can hold, and passes them to Writer, which chooses the function for the shape and counts
 * what was skipped. Rooms go straight to the region writer with one fixed style. A feature that
 * fails does not stop the run; the library's last error is read after the table is closed.
 * ExportCurrentFloorToTab is the user's side: it asks for the path, removes the old table,
 * supplies the callbacks and reports the outcome.
 */
#include "output/tab_export.h"

#include "common/global_var.h"
#include "common/text_routines.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/recordset.h"
#include "output/tab_text.h"
#include "project/object_kind.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace output {

namespace {

// The text "NULL" is turned into an empty string, so callers need a single isEmpty test and the
// word does not reach the table.
QString Field(engine::Recordset& rs, const char* name)
{
    const QString v = rs.GetFieldValueText(QString::fromLatin1(name));
    return v == QLatin1String("NULL") ? QString() : v;
}

int MapInfoColor(engine::ColorRef color)
{
    // The mask keeps the three colour bytes, which also keeps the number non-negative for the
    // divisions in SwapRedBlue.
    return SwapRedBlue(static_cast<int>(color & 0xFFFFFF));
}

void SetTabFeatureFields(engine::Recordset* rs, const QString& kind, mitab_feature feature)
{
    // A feature may be written without a record; it then has geometry and style but no field
    // values.
    if (!rs)
        return;
    const QStringList values = TabFieldValues(*rs, kind);
    // The position in the list is the field's index in the table, so TabFieldValues,
    // TabFeatureFields and the order of creation must agree. Empty values are left unset.
    for (int i = 0; i < values.size(); ++i)
        if (!values[i].isEmpty())
            mitab_c_set_field(feature, i, values[i]);
}

bool SetPartPoints(mitab_feature feature, int part, const engine::Points& pts)
{
    // The library takes the X and Y values as two separate arrays.
    std::vector<double> xs, ys;
    xs.reserve(static_cast<std::size_t>(pts.Count()));
    ys.reserve(static_cast<std::size_t>(pts.Count()));
    for (const engine::Point& p : pts.Data()) {
        xs.push_back(p.X);
        ys.push_back(p.Y);
    }
    mitab_c_set_points(feature, part, pts.Count(), xs.data(), ys.data());
    return true;
}

// A ring that a MapInfo region can hold: three points besides the closing one (rings are kept
// closed, so the closing point does not count).
bool IsRegionRing(const engine::Points& ring)
{
    // Items count from 1. A closed triangle has four points and counts as three, so it passes; a
    // closed ring of three points counts as two and is refused. The test for more than one point
    // keeps a single point from counting as closed upon itself.
    const bool closed = ring.Count() > 1 && ring.Item(1) == ring.Item(ring.Count());
    return ring.Count() - (closed ? 1 : 0) >= 3;
}

// Holds what stays the same for all objects of one export. The list and the bounds function are
// references, so both must outlive the writer.
struct Writer {
    mitab_handle handle;
    const StyleMappingList& list;
    double viewScale;
    int precision;
    const TextBoundsFn& bounds;
    int skipped = 0;

    void Count(TabWrite result)
    {
        // A failed write is not counted here; ExportFloorToTab learns of it from the library's
        // error number.
        if (result == TabWrite::Skipped)
            ++skipped;
    }

    // Writes a converted shape; a group member by member with their own styles.
    void Write(engine::Recordset* rs, const QString& kind, const engine::Geometry& shape,
               const engine::Style& style)
    {
        // The casts below rely on the geometry type naming the class, so a new case needs the
        // class that really goes with it.
        switch (shape.GeometryType()) {
        case engine::kGeoPoint:
            Count(WriteTabPoint(rs, kind, static_cast<const engine::GeoPoint&>(shape), handle,
                                style, list));
            break;
        case engine::kGeoLine:
        case engine::kGeoParallelLines:
            Count(WriteTabLine(rs, kind, static_cast<const engine::GeoMultiPart&>(shape), handle,
                               style, list));
            break;
        case engine::kGeoRegion:
        case engine::kGeoParallelogram:
            Count(WriteTabRegion(rs, kind, static_cast<const engine::GeoMultiPart&>(shape), handle,
                                 style, list));
            break;
        case engine::kGeoText:
            // Text is written without the record and the style passed in, and it does not affect
            // the skipped count.
            WriteTabText(static_cast<const engine::GeoText&>(shape), handle, viewScale, bounds);
            break;
        case engine::kGeoCompound: {
            const std::unique_ptr<engine::GeoCompound> flat =
                FlattenCompound(static_cast<const engine::GeoCompound&>(shape));
            // The members become separate features that share the record: a group of three lines
            // gives three lines with the same field values.
            for (int i = 1; i <= flat->PartCount(); ++i) {
                const engine::Geometry* member = flat->Member(i);
                // The style passed in is not used for members, so a wall theme does not reach the
                // inside of a group. A member without a style takes the defaults.
                const engine::Style memberStyle =
                    member->GetStyle() ? *member->GetStyle() : engine::Style();
                // A member may have no MapInfo shape, which gives null and is passed over.
                // Refusing a group here keeps the recursion one level deep.
                if (engine::GeometryPtr converted = TabExportShape(*member, precision);
                    converted && converted->GeometryType() != engine::kGeoCompound)
                    Write(rs, kind, *converted, memberStyle);
            }
            break;
        }
        // Other types write nothing and are not counted as skipped.
        default:
            break;
        }
    }
};

TabWrite WriteFeature(mitab_handle handle, mitab_feature feature)
{
    // The feature is destroyed whether or not the write succeeded, so callers must not touch it
    // after this call.
    const bool ok = mitab_c_write_feature(handle, feature) != 0;
    mitab_c_destroy_feature(feature);
    return ok ? TabWrite::Written : TabWrite::Failed;
}

} // namespace

const std::vector<TabField>& TabFeatureFields()
{
    // The order here fixes the field indexes that TabFieldValues fills by number, so a field
    // inserted in the middle shifts those after it.
    static const std::vector<TabField> fields = {
        {"Тип_элемента", 50}, {"Название", 200}, {"Литера", 50},  {"Номер", 50},
        {"Высота", 20},       {"Площадь", 20},   {"Формула", 200},
    };
    return fields;
}

QString TabKindText(const QString& kind)
{
    // The trailing underscore matters: "room_" and "room" are different kinds with different texts
    // and fields.
    static const std::map<QString, QString> texts = {
        {QStringLiteral("room_"), QStringLiteral("Комната")},
        {QStringLiteral("cosmetic_"), QStringLiteral("Косметика")},
        {QStringLiteral("wall_"), QStringLiteral("Стена")},
        {QStringLiteral("column_"), QStringLiteral("Колонна")},
        {QStringLiteral("door_"), QStringLiteral("Дверь")},
        {QStringLiteral("window_"), QStringLiteral("Окно")},
        {QStringLiteral("empty_"), QStringLiteral("Проем")},
        {QStringLiteral("room"), QStringLiteral("Интерьер")},
        {QStringLiteral("house"), QStringLiteral("Сооружение")},
        {QStringLiteral("land"), QStringLiteral("Угодие")},
        {QStringLiteral("line"), QStringLiteral("Линейный")},
        {QStringLiteral("line-el"), QStringLiteral("Линейный - лэп")},
    };
    const auto it = texts.find(kind);
    return it == texts.end() ? QString() : it->second;
}

QStringList TabFieldValues(engine::Recordset& rs, const QString& kind)
{
    // The list gets its full length at once, so the assignments by index below are valid and a
    // field a kind does not use stays empty.
    QStringList v(static_cast<int>(TabFeatureFields().size()));
    const QString text = TabKindText(kind);
    // An unknown kind gets no values at all, not even its name.
    if (text.isEmpty())
        return v;
    v[0] = text;
    if (kind == QLatin1String("room_")) {
        QString letter = Field(rs, "letter");
        QString flat = Field(rs, "flat");
        v[1] = Field(rs, "room_name");
        // Missing parts are filled in so that the text is complete: an empty letter with flat 5
        // gives "А, помещ.№ 5", and both empty give "А, помещ.№ 1".
        v[2] = (letter.isEmpty() ? QStringLiteral("А") : letter) + QStringLiteral(", помещ.№ ") +
               (flat.isEmpty() ? QStringLiteral("1") : flat);
        v[3] = common::StripLeadingZeros(Field(rs, "room_number"));
        v[4] = Field(rs, "height");
        v[5] = Field(rs, "area_user");
        v[6] = Field(rs, "area_calc");
    } else if (kind == QLatin1String("wall_") || kind == QLatin1String("column_")) {
        // Trimming removes the separator when one side is empty, so a wall with just a name is not
        // left with a trailing semicolon.
        v[1] = common::TrimCharset(Field(rs, "obj_name") + QStringLiteral("; ") +
                                       Field(rs, "field1"),
                                   QStringLiteral(" ;"));
    } else if (kind == QLatin1String("door_") || kind == QLatin1String("window_") ||
               kind == QLatin1String("empty_") || kind == QLatin1String("room")) {
        v[1] = Field(rs, "obj_name");
    } else {
        // Cosmetic lines, houses, land and both linear kinds end here; unknown kinds have already
        // returned. The number field stays empty for them.
        v[1] = Field(rs, "obj_name");
        v[2] = Field(rs, "letter");
        v[4] = Field(rs, "height");
        v[5] = Field(rs, "area_user");
        v[6] = Field(rs, "area_calc");
    }
    return v;
}

QString WallExportKey(const QString& kind, const QString& material)
{
    // Zero means that no kind was given, while -1 marks a text that is not recognised and blocks
    // the keys below that need a digit.
    const auto kindDigit = [&]() -> int {
        if (kind == QStringLiteral("Перегородка"))
            return 2;
        if (kind == QStringLiteral("Капитальная"))
            return 1;
        if (kind.isEmpty() || kind == QStringLiteral("Не задан"))
            return 0;
        return -1;
    };
    // Several materials share a digit on purpose of the key: brick and both concrete mixtures give
    // 1, so they share a theme item.
    static const std::map<QString, int> materials = {
        {QStringLiteral("Бетон"), 0},        {QStringLiteral("Кирпич"), 1},
        {QStringLiteral("Камень"), 2},       {QStringLiteral("Дерево"), 3},
        {QStringLiteral("Бетон+кирпич"), 1}, {QStringLiteral("Настраиваемый"), 6},
        {QStringLiteral("Бетон+металл"), 1}, {QStringLiteral("Металл"), 8},
        {QStringLiteral("Ракушняк"), 9},
    };
    QString key = QStringLiteral("wall");
    const int k = kindDigit();
    // With no material the kind alone makes the key: "Перегородка" gives "wall_2", and an
    // unrecognised kind leaves plain "wall".
    if (material.isEmpty() || material == QStringLiteral("Не задан")) {
        if (k >= 0)
            key = QStringLiteral("wall_%1").arg(k);
    }
    // The material comes first and the kind second: "Кирпич" with "Капитальная" gives "wall_1_1".
    if (const auto m = materials.find(material); m != materials.end() && k >= 0)
        key = QStringLiteral("wall_%1_%2").arg(m->second).arg(k);
    // Cladding has one key whatever the kind, even an unrecognised one.
    if (material == QStringLiteral("Облицовка"))
        key = QStringLiteral("wall_4");
    // The kind must be recognised, but its digit does not enter the key.
    if (material == QStringLiteral("Перегородка") && k >= 0)
        key = QStringLiteral("wall_10_0");
    return key;
}

std::optional<engine::Style> WallExportStyle(const engine::LayerTheme* theme, const QString& kind,
                                             const QString& material)
{
    // No theme and no matching item give the same empty result, on which the caller keeps the
    // style of the geometry.
    if (!theme)
        return std::nullopt;
    const QString key = WallExportKey(kind, material);
    // Items count from 1 and the first equal value wins. The key must match in full: when
    // "wall_1_1" is absent, plain "wall" is not tried.
    for (int i = 1; i <= theme->Count(); ++i)
        if (theme->ItemValue(i) == key)
            return theme->ItemStyle(i);
    return std::nullopt;
}

std::unique_ptr<engine::GeoCompound> FlattenCompound(const engine::GeoCompound& group)
{
    auto flat = std::make_unique<engine::GeoCompound>();
    // The walk calls itself for nested groups, which needs a named std::function, since a lambda
    // cannot refer to itself by name.
    const std::function<void(const engine::GeoCompound&)> walk =
        [&](const engine::GeoCompound& g) {
            // Nested members are added where their group stood, so the order of the members is
            // kept.
            for (int i = 1; i <= g.PartCount(); ++i) {
                const engine::Geometry* m = g.Member(i);
                if (!m)
                    continue;
                if (m->GeometryType() == engine::kGeoCompound)
                    walk(static_cast<const engine::GeoCompound&>(*m));
                else
                    flat->AddGeometry(*m);
            }
        };
    walk(group);
    return flat;
}

engine::GeometryPtr TabExportShape(const engine::Geometry& g, int n)
{
    switch (g.GeometryType()) {
    case engine::kGeoPoint:
    case engine::kGeoLine:
    case engine::kGeoParallelLines:
    case engine::kGeoRegion:
    case engine::kGeoParallelogram:
    case engine::kGeoText:
    case engine::kGeoCompound:
        // Shapes that need no conversion are cloned, so the caller owns the result in either case
        // and the source stays untouched.
        return g.Clone();
    case engine::kGeoRect:
        return g.ConvertToRegion();
    case engine::kGeoRoundRect:
    case engine::kGeoCircle:
    case engine::kGeoEllipse:
    case engine::kGeoSector:
        // Closed outlines become regions and open curves become lines; n is handed to both
        // conversions. A rectangle has no curve to divide and goes without it.
        return g.ConvertToRegion(n);
    case engine::kGeoArc:
    case engine::kGeoEllipticArc:
    case engine::kGeoCurve:
    case engine::kGeoBezier:
        return g.ConvertToLine(n);
    default:
        // Null tells the caller that the type has no form in the table; both callers then leave
        // the geometry out.
        return nullptr;
    }
}

QStringList TabFileSet(const QString& tabFile)
{
    const QFileInfo info(tabFile);
    // The base name runs up to the last dot, so "plan.v2.tab" has its companions in "plan.v2.dat"
    // and so on.
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QStringList files{tabFile};
    // Both spellings are listed because file names may be case-sensitive. The set names
    // candidates, and some of them may not exist.
    for (const char* ext : {".dat", ".map", ".id", ".ind", ".DAT", ".MAP", ".ID", ".IND"})
        files << base + QString::fromLatin1(ext);
    return files;
}

TabWrite WriteTabPoint(engine::Recordset* rs, const QString& kind, const engine::GeoPoint& point,
                       mitab_handle handle, const engine::Style& style,
                       const StyleMappingList& list)
{
    const MapInfoSymbol symbol = SymbolToMapInfo(list, style.SymbolCode);
    // MapInfo's own shapes (the old "Map Symbols" and the vector symbols) are plain points, a
    // bitmap symbol a custom point naming its picture; every other font makes a font point.
    const bool bitmap = symbol.kind == kMapInfoBitmapSymbol && !symbol.bitmap.isEmpty();
    const bool plain = !bitmap && (symbol.kind == kMapInfoVectorSymbol ||
                                   symbol.font == QLatin1String("Map Symbols"));
    mitab_feature feature = mitab_c_create_feature(handle, bitmap  ? TABFC_CustomPoint
                                                           : plain ? TABFC_Point
                                                                   : TABFC_FontPoint);
    // Nothing has been created at this point, so there is nothing to destroy.
    if (!feature)
        return TabWrite::Failed;
    const double x = point.X, y = point.Y;
    mitab_c_set_points(feature, 0, 1, &x, &y);
    // For a custom point the font slot carries the name of the picture file.
    mitab_c_set_font(feature, bitmap ? symbol.bitmap : symbol.font);
    // The size is 12 for every point; the engine style contributes the symbol code and the colour.
    mitab_c_set_symbol(feature, symbol.number, 12, MapInfoColor(style.Color));
    SetTabFeatureFields(rs, kind, feature);
    return WriteFeature(handle, feature);
}

TabWrite WriteTabLine(engine::Recordset* rs, const QString& kind, const engine::GeoMultiPart& line,
                      mitab_handle handle, const engine::Style& style, const StyleMappingList& list)
{
    // A part of fewer than two points draws nothing; a line of nothing else is no line.
    const std::vector<engine::Points>& parts = line.Parts();
    // The test runs before the feature is created, so a skipped line leaves nothing to clean up.
    // One part of two points is enough to go on.
    if (std::none_of(parts.begin(), parts.end(),
                     [](const engine::Points& p) { return p.Count() >= 2; }))
        return TabWrite::Skipped;
    mitab_feature feature = mitab_c_create_feature(handle, TABFC_Polyline);
    if (!feature)
        return TabWrite::Failed;
    // Engine parts count from 1 and the library's from 0.
    for (int p = 1; p <= line.PartCount(); ++p)
        SetPartPoints(feature, p - 1, line.GetPart(p));
    // ToMapInfoStyle needs a string to refer to, but it writes a font just for symbols.
    QString unused;
    mitab_c_set_pen(feature, LineWidthToPenWidth(style.LineWidth),
                    ToMapInfoStyle(list, kMapInfoPen, style.LineStyle, unused),
                    MapInfoColor(style.Color));
    SetTabFeatureFields(rs, kind, feature);
    return WriteFeature(handle, feature);
}

TabWrite WriteTabRegion(engine::Recordset* rs, const QString& kind,
                        const engine::GeoMultiPart& region, mitab_handle handle,
                        const engine::Style& style, const StyleMappingList& list)
{
    const std::vector<engine::Points>& rings = region.Parts();
    // One usable ring is enough for the region to be written; without one nothing is created.
    if (std::none_of(rings.begin(), rings.end(), IsRegionRing))
        return TabWrite::Skipped;
    mitab_feature feature = mitab_c_create_feature(handle, TABFC_Region);
    if (!feature)
        return TabWrite::Failed;
    // A ring too short is left out; the others keep their position among all rings.
    for (int p = 1; p <= region.PartCount(); ++p)
        if (const engine::Points ring = region.GetPart(p); IsRegionRing(ring))
            SetPartPoints(feature, p - 1, ring);
    QString unused;
    // The fill colour is the brush foreground and the back colour its background. The pattern
    // comes from the mapping list, or from MapInfoBrushPattern when the list has no entry.
    mitab_c_set_brush(feature, MapInfoColor(style.FillColor), MapInfoColor(style.FillBackColor),
                      ToMapInfoStyle(list, kMapInfoBrush, style.FillStyle, unused),
                      style.FillTransparent ? 1 : 0);
    // The outline follows the same pen rules as a line, so borders and lines of one style look
    // alike.
    mitab_c_set_pen(feature, LineWidthToPenWidth(style.LineWidth),
                    ToMapInfoStyle(list, kMapInfoPen, style.LineStyle, unused),
                    MapInfoColor(style.Color));
    SetTabFeatureFields(rs, kind, feature);
    return WriteFeature(handle, feature);
}

bool ExportFloorToTab(const QString& fileName, const TabExportContext& ctx, int* skipped)
{
    // This is a reference to the shared error text, cleared first so that a message from an
    // earlier call is not taken for this one.
    QString& lastError = common::LastError();
    lastError.clear();
    if (skipped)
        *skipped = 0;
    if (!ctx.Project) {
        lastError = QStringLiteral("Утерян источник данных \"kvz\".");
        return false;
    }
    const engine::DatasetPtr objects =
        ctx.Project->Datasets().Item(QStringLiteral("object_") + ctx.FloorSuffix);
    if (!objects || !objects->IsVector()) {
        lastError = QStringLiteral("Утерян источник данных \"object_\".");
        return false;
    }
    const engine::DatasetPtr rooms =
        ctx.Project->Datasets().Item(QStringLiteral("room_") + ctx.FloorSuffix);
    if (!rooms || !rooms->IsVector()) {
        lastError = QStringLiteral("Утерян источник данных \"room_\".");
        return false;
    }
    // Both recordsets are opened before the table is created, so a failed query leaves no new file
    // behind.
    engine::RecordsetPtr objectRs = objects->Query(QString(), true);
    engine::RecordsetPtr roomRs = rooms->Query(QString(), true);
    if (!objectRs || !roomRs) {
        lastError = engine::EngineError().Description();
        return false;
    }
    const int objectCount = objectRs->RecordCount();
    const int roomCount = roomRs->RecordCount();
    // One side may be empty; the export is refused when neither objects nor rooms have records.
    if (objectCount == 0 && roomCount == 0) {
        lastError = QStringLiteral("Карта пустая. Нет данных для экспорта.");
        return false;
    }

    // The table's integer coordinates span its bounds: bounds close around the data keep the
    // coordinates to a small fraction of a millimetre.
    engine::Rect extent = engine::Rect::Empty();
    // The bounds of a dataset without records are left out, so they cannot stretch the extent.
    if (objectCount > 0)
        extent.Unite(objects->Bounds());
    if (roomCount > 0)
        extent.Unite(rooms->Bounds());
    // The margin is at least 10, so a single point still gets bounds with an area. An extent of 30
    // by 12 gets a margin of 30 and becomes 90 by 72.
    const double margin = std::max({extent.Width(), extent.Height(), 10.0});
    // The bounds go in the order north, south, east, west.
    mitab_handle handle = mitab_c_create(fileName, QStringLiteral("tab"),
                                         QStringLiteral("Units \"m\""), extent.Top + margin,
                                         extent.Bottom - margin, extent.Right + margin,
                                         extent.Left - margin);
    if (!handle) {
        lastError = QStringLiteral("Ошибка создания или перезаписи файла \"") + fileName +
                    QStringLiteral("\".");
        return false;
    }
    // Adding the fields in list order is what makes the indexes used by SetTabFeatureFields
    // correct.
    for (const TabField& f : TabFeatureFields())
        mitab_c_add_field(handle, QString::fromUtf8(f.name), TABFT_Char, f.width, 0, 0, 0);
    // The file is read once per export and the list is shared by all lookups.
    const StyleMappingList list = LoadStyleMapping();

    // The early returns above come before the progress is shown, so the single HideProgress below
    // is enough.
    if (ctx.ShowProgress)
        ctx.ShowProgress(objectCount + roomCount, QStringLiteral("Экспорт ") +
                                                      QFileInfo(fileName).fileName() +
                                                      QStringLiteral(" ..."));
    // The scale is set before the view scale is read, because the callback changes the map from
    // which the view scale may come.
    if (ctx.SetExportScale)
        ctx.SetExportScale();
    const double viewScale = ctx.ViewScale ? ctx.ViewScale() : engine::TextViewScale();
    // The local copy lives as long as the writer, which keeps a reference to it.
    const TextBoundsFn bounds = ctx.TextBounds;
    Writer writer{handle, list, viewScale, ctx.CirclePrecision, bounds};

    const QString objectName = objects->Name();
    for (int i = 1; i <= objectCount; ++i) {
        // A record that cannot be reached or has no geometry is passed over without being counted,
        // but the progress still advances.
        if (objectRs->MoveTo(i))
            if (engine::GeometryPtr g = objectRs->GetGeometry()) {
                const QString kind = project::GetObjectKind(objectName, *objectRs);
                // The style is copied, so the theme can replace it below without changing the
                // geometry.
                engine::Style style = g->GetStyle() ? *g->GetStyle() : engine::Style();
                // Walls take the theme's style over their own. The name field serves as the wall
                // kind and field1 as its material.
                if (kind == QLatin1String("wall_"))
                    if (std::optional<engine::Style> themed =
                            WallExportStyle(ctx.WallTheme, Field(*objectRs, "obj_name"),
                                            Field(*objectRs, "field1")))
                        style = *themed;
                if (engine::GeometryPtr shape = TabExportShape(*g, ctx.CirclePrecision))
                    writer.Write(objectRs.get(), kind, *shape, style);
            }
        if (ctx.StepProgress)
            ctx.StepProgress();
    }
    // Rooms are drawn as outlines: fill style 1 is no fill, and colour 255 is red, which
    // MapInfoColor turns into 0xFF0000.
    engine::Style roomStyle;
    roomStyle.FillStyle = 1;
    roomStyle.FillTransparent = true;
    roomStyle.Color = 255;
    const QString roomName = rooms->Name();
    for (int i = 1; i <= roomCount; ++i) {
        // Rooms follow the objects in the table. Geometry other than a plain region is left out
        // and not counted.
        if (roomRs->MoveTo(i))
            if (engine::GeometryPtr g = roomRs->GetGeometry();
                g && g->GeometryType() == engine::kGeoRegion)
                writer.Count(WriteTabRegion(roomRs.get(), project::GetObjectKind(roomName, *roomRs),
                                            static_cast<const engine::GeoMultiPart&>(*g), handle,
                                            roomStyle, list));
        if (ctx.StepProgress)
            ctx.StepProgress();
    }
    // Closing comes before the error test, so a failure while the table is being finished is seen
    // too.
    mitab_c_close(handle);
    if (ctx.HideProgress)
        ctx.HideProgress();
    // The count is handed over even when the export then reports a failure.
    if (skipped)
        *skipped = writer.skipped;
    // A failure MapInfo reported while writing fails the export: the table may lack objects.
    if (mitab_c_getlasterrorno() != 0) {
        lastError = mitab_c_getlasterrormsg();
        return false;
    }
    return true;
}

} // namespace output

#include "common/messages.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "output/export_file_dialog.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/main_state.h"
#include "project/services.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

namespace output {

// Runs the export for the floor open in the editor. Leaving before the file dialog or cancelling
// it is silent, while later failures of the export are shown in a message.
void ExportCurrentFloorToTab(project::Editor& editor)
{
    engine::Workspace* ws = editor.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return;
    ExportFileRequest request;
    request.title = QStringLiteral("Сохранить как");
    request.filters = {QStringLiteral("Mapinfo TAB (*.tab)")};
    request.defaultSuffix = QStringLiteral("tab");
    const QString path = AskExportFile(editor.MainWindow(), request).path;
    if (path.isEmpty())
        return;
    // The guard is asked about the whole file set before anything is deleted, so a refusal leaves
    // the old table intact.
    if (!project::MayExportOver(editor, path, TabFileSet(path)))
        return;
    if (QFileInfo::exists(path)) {
        // The whole table goes, so that no part of the old one is left beside the new.
        for (const QString& f : TabFileSet(path))
            QFile::remove(f);
        // If the file is still there after the removal, the export stops before it writes
        // anything.
        if (QFileInfo::exists(path)) {
            common::ShowMessage(QStringLiteral("Невозможно перезаписать файл: ") + path);
            return;
        }
    }
    project::ProjectServices& project = editor.services().Project();
    engine::MapControl* map = editor.QuonMap();
    const QString suffix = project.FloorSuffix();
    TabExportContext ctx;
    // The data source is not tested here; ExportFloorToTab reports a missing one through its error
    // text.
    ctx.Project = ws->Datasources().Item(QStringLiteral("kvz"));
    ctx.FloorSuffix = suffix;
    // Without a map or a wall layer the theme stays unset and walls keep their own styles.
    if (map)
        if (engine::Layer* walls = map->Layers().Item(QStringLiteral("main_%1@kvz").arg(suffix)))
            ctx.WallTheme = &walls->Theme();
    ctx.CirclePrecision = editor.State().CircleRoundPrecision;
    // The callbacks capture local variables by reference, which holds because the context is used
    // and dropped within this function.
    ctx.SetExportScale = [&] {
        const QString caption = editor.ComboFloor() ? editor.ComboFloor()->currentText() : QString();
        // The boundary plan and the two print plans use scale 500, other floors 100. A missing
        // combo box gives an empty caption and so 100.
        const bool special = caption == QStringLiteral("межевой план") ||
                             caption == QStringLiteral("план для печати 1") ||
                             caption == QStringLiteral("план для печати 2");
        project.SetMapScale(special ? 500 : 100);
    };
    // The map pointer is captured by value and may be null, in which case the general text scale
    // is used.
    ctx.ViewScale = [map] { return map ? map->ViewScale() : engine::TextViewScale(); };
    ctx.ShowProgress = [&](int maximum, const QString& caption) {
        editor.ShowProgress(maximum, caption);
    };
    // The stop button does not shorten the export: a table is written whole.
    ctx.StepProgress = [&] { (void)editor.StepProgress(); };
    ctx.HideProgress = [&] { editor.HideProgress(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int skipped = 0;
    const bool ok = ExportFloorToTab(path, ctx, &skipped);
    // The cursor is restored before a message appears, so the user does not face a dialog with a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    // Skipped objects do not make the export fail; they change the closing message and add their
    // number to it.
    if (ok && skipped > 0)
        common::ShowInfo(QStringLiteral("Экспорт завершен. Пропущено объектов без геометрии: ") +
                         QString::number(skipped));
    else if (ok)
        common::ShowInfo(QStringLiteral("Экспорт завершен успешно."));
    else
        common::ShowMessage(QStringLiteral("Ошибка с сообщением : ") + common::LastError());
}

} // namespace output
