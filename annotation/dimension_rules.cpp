/*
 * Works out the texts that describe a shape on the plan: dimensions along its sides, vertex
 * numbers, side lengths, area, and the pieces of a control line. Shapes are first turned into
 * lines of 1-based points, a closed ring repeating its first point at the end, and the texts are
 * then placed by walking neighbouring pairs. DimensionTexts also merges straight sides and picks
 * the side of the line for the text, while the annotation functions take the outline as it is.
 * Nothing is stored here: callers receive values and write them to a layer themselves.
 */
#include "annotation/dimension_rules.h"

#include "common/engine_points.h"
#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/geometrist.h"
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "walls/wall_preview.h"

#include <memory>

namespace annotation {

namespace {

constexpr int kAlignTopCentre = 1;
constexpr int kAlignBottomCentre = 7;

// Regions and rectangles as their outline, lines as they are.
std::unique_ptr<engine::GeoLine> OutlineOf(const engine::Geometry& g)
{
    switch (g.GeometryType()) {
    case engine::kGeoRegion:
    case engine::kGeoRect:
        return g.ConvertToLine();
    case engine::kGeoLine:
        return std::make_unique<engine::GeoLine>(static_cast<const engine::GeoLine&>(g));
    default:
        // Null tells DimensionTexts that the shape has no sides to measure.
        return nullptr;
    }
}

// The key by which points are compared: two points are the same if both coordinates print alike,
// which absorbs differences below the printed precision.
QString PointText(const engine::Point& p)
{
    return common::FloatToStr(p.X) + QLatin1Char(';') + common::FloatToStr(p.Y);
}

void RemoveMatchingPoints(engine::Points& points, const engine::Point& p)
{
    const QString key = PointText(p);
    // Goes from the end, so a removal does not shift the points still to be checked.
    for (int i = points.Count(); i >= 1; --i)
        if (PointText(points.Item(i)) == key)
            points.RemoveAt(i);
}

} // namespace

// Removes vertices lying on a straight side, so that the side gets one dimension instead of
// several. It drops one vertex per pass and starts again, because a removal makes new neighbours.
// For (0,0) (2,0) (4,0) (4,4) (0,4) (0,0) the second point goes and five remain.
engine::Points CreateDimensionsPart(engine::Points points)
{
    for (;;) {
        const int n = points.Count();
        // A closed triangle has four points, the fewest a ring can keep.
        if (n <= 4)
            return points;
        if (engine::Geometrist::Operation8(points.Item(1), points.Item(n - 1), points.Item(2),
                                           true)) {
            // The first vertex lies on a straight side: drop it and close the ring on the new
            // first point, so the merged side keeps its dimension.
            points.RemoveAt(n);
            // The last point is removed before the first, while index n is still valid. With (2,0)
            // (4,0) (4,4) (0,4) (0,0) (2,0), both copies of (2,0) go and (4,0) is added at the
            // end.
            points.RemoveAt(1);
            points.Add(points.Item(1));
            continue;
        }
        // From the first triple on, so that a straight vertex second in the ring goes too.
        bool removed = false;
        for (int j = 1; j + 2 <= n; ++j) {
            if (engine::Geometrist::Operation8(points.Item(j), points.Item(j + 1),
                                               points.Item(j + 2), true)) {
                points.RemoveAt(j + 1);
                removed = true;
                break;
            }
        }
        if (!removed)
            return points;
    }
}

// Makes one text per side, set at its middle and turned along it. Of a compound only the first
// member is measured; an unsuitable shape gives an empty list.
std::vector<engine::GeoText> DimensionTexts(const engine::Geometry& geometry,
                                            const engine::TextStyle& style, bool outside)
{
    std::vector<engine::GeoText> texts;
    const engine::Geometry* g = &geometry;
    if (g->GeometryType() == engine::kGeoCompound) {
        g = static_cast<const engine::GeoCompound&>(geometry).Member(1);
        if (!g)
            return texts;
    }
    const std::unique_ptr<engine::GeoLine> outline = OutlineOf(*g);
    if (!outline)
        return texts;
    for (int part = 1; part <= outline->PartCount(); ++part) {
        const engine::Points pts = CreateDimensionsPart(outline->GetPart(part));
        common::TDinArrayOfPoints ring;
        common::ReadGeometryPoints(pts, ring, true, true);
        // Found per part, since it decides on which side of the line the text falls.
        const int orientation = common::PolygonOrientation(ring, static_cast<int>(ring.size()));
        for (int k = 1; k < pts.Count(); ++k) {
            const engine::Point& p1 = pts.Item(k);
            const engine::Point& p2 = pts.Item(k + 1);
            const double length = common::Distance(p1.X, p1.Y, p2.X, p2.Y);
            // Sides under the limit get no text, though they remain in the outline.
            if (length < kShortestDimensionedSide)
                continue;
            const double az = common::DirectionAngle(2, p1.X, p1.Y, p2.X, p2.Y);
            double angle = common::TextAngle(az);
            // Nearly upright text just past 90 degrees is straightened: 91.5 becomes 90, while 93
            // stays.
            if (angle > 90 && angle < 93)
                angle = 90;
            // The direction of the side gives the alignment for a counter-clockwise ring, any
            // other orientation swaps it, and outside swaps it once more. For az = 45 that is top
            // centre counter-clockwise, bottom centre clockwise, and top centre again for
            // clockwise outside.
            int align = az < 180 ? kAlignTopCentre : kAlignBottomCentre;
            if (orientation != common::kOrientationCounterClockwise)
                align = az < 180 ? kAlignBottomCentre : kAlignTopCentre;
            if (outside)
                align = align == kAlignBottomCentre ? kAlignTopCentre : kAlignBottomCentre;
            engine::GeoText t;
            engine::TextStyle s = style;
            s.Align = align;
            t.SetTextStyle(s);
            t.AddPart(
                {common::FormatFixed(length, 2), (p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, angle});
            texts.push_back(std::move(t));
        }
    }
    return texts;
}

// Gives the parts of the shape as point lists and reports through closed whether the last point
// repeats the first. Unsupported types and failed conversions give an empty list.
std::vector<engine::Points> AnnotationOutline(const engine::Geometry& geometry, bool& closed)
{
    std::vector<engine::Points> parts;
    closed = false;
    std::unique_ptr<engine::GeoLine> line;
    switch (geometry.GeometryType()) {
    case engine::kGeoRegion:
    case engine::kGeoParallelogram:
    case engine::kGeoRect:
        closed = true;
        line = geometry.ConvertToLine();
        break;
    case engine::kGeoLine:
        line = geometry.ConvertToLine();
        break;
    default:
        return parts;
    }
    for (int i = 1; line && i <= line->PartCount(); ++i)
        parts.push_back(line->GetPart(i));
    return parts;
}

std::vector<AnnotationText> VertexNumbers(const engine::Geometry& geometry)
{
    std::vector<AnnotationText> texts;
    bool closed = false;
    for (const engine::Points& pts : AnnotationOutline(geometry, closed)) {
        // The repeated closing point gets no number: a square has five points and is numbered 1 to
        // 4. Numbering starts again in each part.
        const int count = closed ? pts.Count() - 1 : pts.Count();
        for (int i = 1; i <= count; ++i)
            texts.push_back({QString::number(i), pts.Item(i)});
    }
    return texts;
}

// Unlike DimensionTexts, it neither merges straight sides nor skips short ones, so the texts match
// the stored vertices.
std::vector<AnnotationText> SideLengths(const engine::Geometry& geometry)
{
    std::vector<AnnotationText> texts;
    bool closed = false;
    for (const engine::Points& pts : AnnotationOutline(geometry, closed)) {
        for (int k = 1; k < pts.Count(); ++k) {
            const engine::Point& a = pts.Item(k);
            const engine::Point& b = pts.Item(k + 1);
            texts.push_back(
                {common::FormatFloat(QStringLiteral("0.00"), common::Distance(a.X, a.Y, b.X, b.Y)),
                 {(a.X + b.X) / 2, (a.Y + b.Y) / 2}});
        }
    }
    return texts;
}

// Gives one text at a point inside the region, or none for shapes without an area.
std::vector<AnnotationText> AreaText(const engine::Geometry& geometry)
{
    const int type = geometry.GeometryType();
    if (type != engine::kGeoRegion && type != engine::kGeoParallelogram && type != engine::kGeoRect)
        return {};
    const std::unique_ptr<engine::GeoRegion> region = geometry.ConvertToRegion();
    if (!region)
        return {};
    return {
        {common::FormatFloat(QStringLiteral("0.0000"), region->Area()) + QString::fromUtf8(" кв.м"),
         region->InnerPoint()}};
}

// Cuts the line from start to end at the crossings and measures the pieces. An empty Points in the
// result means there was nothing to cut; the caller tests for that.
ControlMeasure MeasureControlLine(const engine::Point& start, const engine::Point& end,
                                  const engine::Points& cuts)
{
    ControlMeasure m;
    engine::Points rest = cuts;
    // Crossings at the ends are dropped because both ends are added back below; keeping them would
    // give pieces of zero length.
    RemoveMatchingPoints(rest, start);
    if (rest.Count() > 0)
        RemoveMatchingPoints(rest, end);
    if (rest.Count() == 0)
        return m;
    engine::Points points;
    QStringList seen;
    for (const engine::Point& p : rest.Data()) {
        const QString key = PointText(p);
        if (seen.contains(key))
            continue;
        seen << key;
        points.Add(p);
    }
    // The start has to be first before sorting, as SortPointsFromFirst orders the points from it.
    points.InsertAt(1, start);
    points.Add(end);
    walls::SortPointsFromFirst(points);
    if (points.Count() <= 2)
        return m;
    m.Points = points;
    double total = 0.0;
    for (int k = 1; k < points.Count(); ++k) {
        const engine::Point& a = points.Item(k);
        const engine::Point& b = points.Item(k + 1);
        // Pieces are rounded before they are summed, so the total agrees with the captions: 1.234
        // and 2.344 give 1.23 + 2.34 = 3.57, not the 3.58 of the unrounded sum.
        const double d = common::RoundHalfEven(common::Distance(a.X, a.Y, b.X, b.Y), 2);
        total += d;
        // A piece under 0.05 gets an empty caption but still counts in the total.
        m.Pieces.push_back({a, b, d >= 0.05 ? common::FloatToStrF(d, 10, 2) : QString()});
    }
    // Sums of two-decimal pieces are kept at two decimals.
    total = common::RoundHalfEven(total, 2);
    const QString t = common::FloatToStr(total);
    const double a = common::DirectionAngle(2, start.X, start.Y, end.X, end.Y);
    // The quarter of the circle the line points into decides the alignment of both end labels;
    // exactly 90 belongs to the second quarter. In the second and fourth, a space in the text
    // keeps it off the line's end.
    if (a < 90) {
        m.StartText = QStringLiteral("0");
        m.StartAlign = 7;
        m.EndText = t;
        m.EndAlign = 1;
    } else if (a < 180) {
        m.StartText = QStringLiteral(" 0");
        m.StartAlign = 3;
        m.EndText = t + QLatin1Char(' ');
        m.EndAlign = 5;
    } else if (a < 270) {
        m.StartText = QStringLiteral("0");
        m.StartAlign = 1;
        m.EndText = t;
        m.EndAlign = 7;
    } else {
        m.StartText = QStringLiteral("0 ");
        m.StartAlign = 5;
        m.EndText = QLatin1Char(' ') + t;
        m.EndAlign = 3;
    }
    return m;
}

int ControlTextSize(const QString& rulerSize)
{
    if (rulerSize == QString::fromUtf8("Мелкий"))
        return 35;
    if (rulerSize == QString::fromUtf8("Стандартный") || rulerSize == QString::fromUtf8("Средний"))
        return 46;
    // Names not listed above, an empty one included, get this largest size.
    return 57;
}

} // namespace annotation
