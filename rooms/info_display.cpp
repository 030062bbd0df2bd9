/*
 * Translates between a stored record and the rows a panel shows for it. BuildInfoDisplay settles
 * the kind first, since the kind selects the attribute rows, the value translations and the
 * buttons; it then appends the geometry's measures and fills in an empty area or perimeter.
 * InfoValuesToSave goes the other way and turns shown texts back into stored ones. The two have to
 * stay in step: a value translated for display needs its counterpart on saving.
 */
#include "rooms/info_display.h"

#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/geometry.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "project/classifier_list.h"
#include "project/object_kind.h"
#include "rooms/object_attributes.h"
#include "rooms/room_records.h"

#include <algorithm>

namespace rooms {

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString F(const char* picture, double value)
{
    return common::FormatFloat(QString::fromLatin1(picture), value);
}

InfoRow Measure(const char* caption, const QString& value)
{
    return {QString::fromLatin1(kGeometryKey), U(caption), value};
}

// Only some room and wall fields are translated; anything else is shown as stored. A room number
// loses its leading zeros here and is padded again in InfoValuesToSave, and wall materials make
// the same round trip.
QString DisplayedValue(const QString& kindKey, const QString& key, const QString& stored,
                       const engine::Geometry& geometry, const project::ClassifierList& lists)
{
    if (kindKey == QLatin1String("room_")) {
        if (key == QLatin1String(field::RoomNumber))
            return common::StripLeadingZeros(stored);
        if (key == QLatin1String(field::RoomName))
            return project::DictValue(lists, stored, QStringLiteral("roomname"));
        if (key == QLatin1String(field::SquareType))
            return SquareTypeShown(project::DictValue(lists, stored, QStringLiteral("roomtype")));
    }
    if (kindKey == QLatin1String("wall_")) {
        if (key == QLatin1String(field::Field1))
            return WallMaterialShown(stored);
        // An empty or "0" value is replaced by the shorter side of the rectangle times 100: sides
        // 0.38 and 4 show "38". If the geometry yields no rectangle sides, the stored text stays.
        if (key == QLatin1String(field::Perimeter2) &&
            (stored.isEmpty() || stored == QLatin1String("0"))) {
            double a = 0;
            double b = 0;
            if (GetRectangleSides(geometry, a, b))
                return F("0", std::min(a, b) * 100);
        }
    }
    return stored;
}

// The measures shown for an empty area or perimeter: computed for the display only, stored by
// nothing but the user's "Сохранить".
std::optional<QString> FilledArea(const engine::Geometry& g)
{
    // A line gets its length in the area row. Types outside these three have no measure, and their
    // empty area stays empty.
    switch (g.GeometryType()) {
    case engine::kGeoRegion:
    case engine::kGeoRect:
    case engine::kGeoLine:
        return F("0.0", g.GeometryType() == engine::kGeoLine ? g.Length() : g.Area());
    default:
        return std::nullopt;
    }
}

// For these closed shapes Length() is the outline. A line is left out, as its length already goes
// to the area row.
std::optional<QString> FilledPerimeter(const engine::Geometry& g)
{
    if (g.GeometryType() == engine::kGeoRegion || g.GeometryType() == engine::kGeoRect)
        return F("0.00", g.Length());
    return std::nullopt;
}

} // namespace

// The casts below are unchecked and rely on GeometryType() naming the real class, so a new case
// must cast to the class that reports that type.
std::vector<InfoRow> MeasurementRows(const engine::Geometry& g)
{
    std::vector<InfoRow> rows;
    switch (g.GeometryType()) {
    case engine::kGeoText: {
        // There may be no such part; the row is then shown with an empty value.
        const auto part = static_cast<const engine::GeoText&>(g).GetPart(1);
        rows.push_back(Measure("Текст", part ? part->Text : QString()));
        break;
    }
    case engine::kGeoPoint: {
        const engine::Point p = g.InnerPoint();
        rows.push_back(Measure("Центр", F("0.00", p.X) + QLatin1Char(',') + F("0.00", p.Y)));
        break;
    }
    case engine::kGeoLine:
        rows.push_back(Measure("Длина, м", F("0.00", g.Length())));
        break;
    case engine::kGeoRegion:
        rows.push_back(Measure("Площадь, м2", F("0.0000", g.Area())));
        rows.push_back(Measure("Периметр, м", F("0.00", g.Length())));
        break;
    case engine::kGeoRect: {
        const auto& r = static_cast<const engine::GeoRect&>(g);
        rows.push_back(Measure("Сторона a, м", F("0.00", r.Width())));
        rows.push_back(Measure("Сторона b, м", F("0.00", r.Height())));
        // Computed from the two sides shown above: 3 by 4 gives "12.0000" here and "14.00" for the
        // perimeter.
        rows.push_back(Measure("Площадь, м2", F("0.0000", r.Height() * r.Width())));
        rows.push_back(
            Measure("Периметр, м", F("0.00", r.Height() + r.Width() + r.Height() + r.Width())));
        break;
    }
    case engine::kGeoCircle:
        rows.push_back(
            Measure("Радиус, м", F("0.00", static_cast<const engine::GeoCircle&>(g).Radius)));
        break;
    default:
        break;
    }
    // Reached for every type, so even a geometry without a case above yields these two rows.
    const engine::Rect b = g.Bounds();
    rows.push_back(Measure("Размеры, шир.", F("0.00", b.Width())));
    rows.push_back(Measure("Размеры, выс.", F("0.00", b.Height())));
    return rows;
}

// The steps build on each other: the kind must be known before the rows are made, and the rows
// must exist before the empty measures are filled in.
InfoDisplay BuildInfoDisplay(const QString& datasetName, const QString& floorSuffix,
                             const FieldReader& read, const engine::Geometry& geometry,
                             const project::ClassifierList& lists)
{
    InfoDisplay d;
    // Turns the reader's "NULL" into an empty text, so the isEmpty() tests below cover null and
    // empty fields alike.
    const auto text = [&](const char* name) {
        return NullAsEmpty(read(QString::fromLatin1(name)));
    };
    // The suffix is part of the comparison, so a dataset of another floor matches none of the
    // three and leaves the kind box without items.
    const bool objects = datasetName == QStringLiteral("object_") + floorSuffix;
    if (objects) {
        d.KindItems = ObjectKindCaptions();
        d.KindEnabled = true;
    } else if (datasetName == QStringLiteral("room_") + floorSuffix) {
        d.KindItems = {U("Комната")};
    } else if (datasetName == QStringLiteral("cosmetic_") + floorSuffix) {
        d.KindItems = {U("Косметика")};
    }
    // A null level_ is no kind: the box shows "(Не определен)".
    d.KindKey = project::ObjectKindOf(datasetName, text(field::Level), text(field::Type));
    // indexOf gives -1 for a caption that is not in the list, which is the same value KindIndex
    // uses for "nothing selected".
    if (!d.KindItems.isEmpty())
        d.KindIndex = static_cast<int>(d.KindItems.indexOf(KindCaption(d.KindKey)));
    // Has to follow the general kind detection, because it overrides the items, index, enabled
    // flag and key set there.
    if (objects && text(field::Type) == QLatin1String("label")) {
        d.KindItems = {U("Подпись")};
        d.KindIndex = 0;
        d.KindEnabled = false;
        d.KindKey = QStringLiteral("label");
    }

    // These kinds have no attributes. One blank row keeps Rows from being empty, and the early
    // return leaves saving, labels and calculation off and adds no measures.
    if (d.KindKey == QLatin1String("cosmetic_") || d.KindKey == QLatin1String("label")) {
        d.Rows.push_back({});
        return d;
    }

    for (const AttributeRow& row : AttributeSet(d.KindKey)) {
        d.Rows.push_back(
            {row.Key, row.Caption,
             DisplayedValue(d.KindKey, row.Key, NullAsEmpty(read(row.Key)), geometry, lists)});
    }
    static const QStringList withObjectSave = {
        QStringLiteral("house"), QStringLiteral("wall_"),   QStringLiteral("column_"),
        QStringLiteral("door_"), QStringLiteral("window_"), QStringLiteral("empty_"),
        QStringLiteral("room"),  QStringLiteral("line"),    QStringLiteral("line-el"),
        QStringLiteral("land"),  QStringLiteral("comm")};
    if (d.KindKey == QLatin1String("room_")) {
        d.Save = InfoSave::Room;
        d.LabelEnabled = d.CalcEnabled = true;
    } else if (withObjectSave.contains(d.KindKey)) {
        d.Save = InfoSave::Object;
        d.LabelEnabled = true;
        // Among the kinds saved as objects only a house can be calculated; rooms were handled
        // above.
        d.CalcEnabled = d.KindKey == QLatin1String("house");
    }
    // Compares the stored texts, before an empty area is replaced for display further down.
    if (d.KindKey == QLatin1String("room_") || d.KindKey == QLatin1String("house"))
        d.Warning = FormulaWarning(text(field::AreaCalc), text(field::AreaUser));

    std::vector<InfoRow> measures = MeasurementRows(geometry);
    // The two bounding rows come after the filled measures; they are the last two.
    d.Rows.insert(d.Rows.end(), measures.begin(), measures.end());

    // Tests the stored field, not the shown row. A kind whose attribute set lacks this row simply
    // finds nothing to fill, and measurement rows cannot match because they carry the geometry
    // key.
    if (text(field::AreaUser).isEmpty()) {
        if (const std::optional<QString> area = FilledArea(geometry)) {
            const auto it = std::find_if(d.Rows.begin(), d.Rows.end(), [](const InfoRow& r) {
                return r.Key == QLatin1String(field::AreaUser);
            });
            if (it != d.Rows.end())
                it->Value = *area;
        }
    }
    if (text(field::Perimeter).isEmpty()) {
        if (const std::optional<QString> perimeter = FilledPerimeter(geometry)) {
            for (InfoRow& r : d.Rows)
                if (r.Key == QLatin1String(field::Perimeter))
                    r.Value = *perimeter;
        }
    }
    return d;
}

// Works on the texts as they stand in the grid and keeps the row order. Blank and measurement rows
// have no field behind them and must not reach the result.
std::vector<std::pair<QString, QString>> InfoValuesToSave(const std::vector<InfoRow>& rows,
                                                          InfoSave save, const QString& kindCaption)
{
    static const QStringList decimals = {
        QStringLiteral("area_user"), QStringLiteral("area_user2"),  QStringLiteral("perimeter"),
        QStringLiteral("height"),    QStringLiteral("square_coof"), QStringLiteral("area_calc")};
    std::vector<std::pair<QString, QString>> values;
    for (const InfoRow& row : rows) {
        if (row.Key.isEmpty() || row.Key == QLatin1String(kGeometryKey))
            continue;
        // "12,5" becomes "12.5" in these fields; in other fields a comma may be ordinary text and
        // stays.
        QString value = decimals.contains(row.Key) ? CommaToPoint(row.Value) : row.Value;
        if (save == InfoSave::Room && row.Key == QLatin1String(field::RoomNumber))
            value = PadRoomNumber(value);
        // The object save covers several kinds, so the caption is what tells a wall; for another
        // kind the same field keeps its text unchanged.
        if (save == InfoSave::Object && kindCaption == U("Стена") &&
            row.Key == QLatin1String(field::Field1))
            value = WallMaterialStored(value);
        values.emplace_back(row.Key, value);
    }
    return values;
}

} // namespace rooms
