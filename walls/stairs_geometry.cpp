/*
 * Turns a tracked line and the stairs parameters into a compound drawing, and reads such compounds
 * back for measuring and joining. StairsFor picks the builder by tool; both builders lay a band
 * beside the line, then add its outline and the step lines. Member order ties the two halves
 * together: the outline region comes first and a flight's direction line last, which is how
 * StairsMeasureLine and JoinStairs find them. Nothing is remembered between calls. Input that
 * cannot be drawn gives an empty optional or, in a join, an error code.
 */
#include "walls/stairs_geometry.h"

#include "common/number_text.h"
#include "engine/geometrist.h"
#include "styles/style_codec.h"
#include "walls/wall_records.h"

#include <cmath>

namespace walls {

using engine::GeoCompound;
using engine::GeoLine;
using engine::Geometrist;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// Trunc of a quotient that should be whole: 2.8 / 0.4 is 6.999… in binary.
int WholeSteps(double length, double step)
{
    // The small addition lifts 6.999… to 7 before the floor, while a real fraction is still cut
    // off: 3 / 0.4 = 7.5 gives 7. The step must be above zero, which both callers check first.
    return static_cast<int>(std::floor(length / step + 1e-9));
}

Point Middle(const Point& a, const Point& b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

Point Toward(const Point& from, const Point& to, double d)
{
    // When no point can be found at that distance, the start corner is used, so a step end falls
    // back on its corner and the drawing goes on.
    return Geometrist::PointAtDistance(from, to, d).value_or(from);
}

GeoLine Segment(const Point& a, const Point& b, const engine::Style& style)
{
    GeoLine line(Points{a, b});
    line.SetStyle(style);
    return line;
}

engine::Style DirectionStyle(const engine::Style& memberStyle)
{
    engine::Style s = memberStyle;
    s.LineStyle = kStairsDirectionLineStyle;
    return s;
}

GeoRegion Outline(const StairsBand& band, const engine::Style& style)
{
    // The corners go round the band, so its edges do not cross. Readers rely on the positions:
    // items 2 and 3 are the end edge, items 1 and 4 the start edge.
    GeoRegion region(Points{band.A1, band.A2, band.B2, band.B1});
    region.SetStyle(style);
    return region;
}

} // namespace

bool IsStairsTool(ToolCode toolMode)
{
    return toolMode == kToolStairsFlight || toolMode == kToolStairsPlatform ||
           toolMode == kToolStairsTurned;
}

std::optional<StairsBand> StairsBandOf(const Point& start, const Point& end, double widthM,
                                       int wallPosition)
{
    const GeoLine line(Points{start, end});
    // The negated comparison refuses a NaN length as well as zero.
    if (!(line.Length() > 0.0))
        return std::nullopt;
    // Gives the line shifted sideways by d as a pair of points. A zero shift returns the given
    // points themselves and needs no parallel line.
    const auto side = [&](double d) -> std::optional<std::pair<Point, Point>> {
        if (d == 0.0)
            return std::make_pair(start, end);
        std::unique_ptr<GeoLine> p = Geometrist::ParallelLine(line, d);
        if (!p)
            return std::nullopt;
        const Points pts = p->GetPart(1);
        return std::make_pair(pts.Item(1), pts.Item(2));
    };
    // Offsets of sides A and B, with B larger than A by the width. A width of 1.5 gives 0 and 1.5,
    // or −1.5 and 0 for position 1, or −0.75 and 0.75 for position 2; other positions keep the
    // first pair. StairsMeasureLine counts on B lying at the positive offset from A.
    double a = 0.0;
    double b = widthM;
    if (wallPosition == 1) {
        a = -widthM;
        b = 0.0;
    } else if (wallPosition == 2) {
        a = -widthM / 2;
        b = widthM / 2;
    }
    const auto sideA = side(a);
    const auto sideB = side(b);
    if (!sideA || !sideB)
        return std::nullopt;
    return StairsBand{sideA->first, sideA->second, sideB->first, sideB->second};
}

engine::Style StairsMemberStyle(const engine::Style& previewStyle)
{
    engine::Style s;
    styles::CopyStyle(previewStyle, s);
    s.FillStyle = kStairsFillStyle;
    return s;
}

// Places steps at equal distances t from the start edge, then adds them whole or, for a truncated
// flight, cut by the diagonal. Width and step length come in centimetres and are scaled by 0.01 to
// the units of the coordinates.
std::optional<GeoCompound> StairsGeometry(const Point& start, const Point& end,
                                          const StairsParams& params,
                                          const engine::Style& previewStyle)
{
    const double length = start.Distance(end);
    if (!(length > 0.0))
        return std::nullopt;
    const engine::Style s = StairsMemberStyle(previewStyle);
    const std::optional<StairsBand> band =
        StairsBandOf(start, end, params.Width * 0.01, params.WallPosition);
    if (!band)
        return std::nullopt;

    int n = 0;
    double t = 0.0;
    // By count, a length of 3 with 10 steps gives t = 0.3 and puts the tenth line on the end edge.
    // A truncated flight drops that line, because its triangle has narrowed to the single point A2
    // there. A count of zero or less draws no steps.
    if (params.KindIndex == 1) {
        n = params.StepCount;
        t = n > 0 ? length / n : 0.0;
        if (params.Truncated)
            --n;
    } else {
        // By step length, the remainder is left at the end: a length of 3 with steps of 0.4 gives
        // 7 steps and 0.2 over. A flight no longer than one step gets no step lines.
        t = params.StepLength * 0.01;
        if (t > 0.0 && length > t)
            n = WholeSteps(length, t);
    }
    if (params.ToolMode == kToolStairsPlatform)
        n = 0;

    GeoCompound stairs;
    const GeoRegion outline = Outline(*band, s);
    stairs.AddGeometry(outline);
    if (params.ToolMode == kToolStairsPlatform)
        return stairs;

    std::vector<GeoLine> steps;
    // Each step runs from side A to side B. The cut further down keeps the first point, so this
    // direction matters.
    for (int k = 1; k <= n; ++k)
        steps.push_back(
            Segment(Toward(band->A1, band->A2, k * t), Toward(band->B1, band->B2, k * t), s));
    const Point ms = Middle(band->A1, band->B1);
    if (!params.Truncated) {
        for (const GeoLine& step : steps)
            stairs.AddGeometry(step);
        // Must be added after the steps, because JoinStairs takes a flight's last member as the
        // arrow and removes it.
        stairs.AddGeometry(Segment(ms, Middle(band->A2, band->B2), DirectionStyle(s)));
        return stairs;
    }

    // The truncated flight: the triangle under the diagonal A2–B1, each step cut where it
    // crosses the diagonal, the arrow ending at the band's centre.
    GeoCompound cut;
    GeoRegion triangle(Points{band->A1, band->A2, band->B1});
    triangle.SetStyle(s);
    cut.AddGeometry(triangle);
    const GeoLine diagonal(Points{band->A2, band->B1});
    // Each step is a copy whose B end moves to the diagonal. On a band 4 long and 1.5 wide, the
    // step at distance 1 ends 1.5 × 3/4 = 1.125 from side A. A step with no crossing keeps its
    // full width.
    for (GeoLine step : steps) {
        const Points crossing = diagonal.Operation35(step);
        if (crossing.Count() > 0) {
            const Point a = step.GetPart(1).Item(1);
            step.SetPart(1, Points{a, crossing.Item(1)});
        }
        cut.AddGeometry(step);
    }
    // The band's centre lies on the diagonal A2–B1, so the arrow stops at the slanted edge and
    // stays inside the triangle.
    const Point centre = Middle(Middle(band->A1, band->A2), Middle(band->B2, band->B1));
    cut.AddGeometry(Segment(ms, centre, DirectionStyle(s)));
    return cut;
}

// Draws the steps as rays from corner A1 to points spaced evenly along the path B1, B2, A2. The
// Truncated flag plays no part here.
std::optional<GeoCompound> TurnedStairsGeometry(const Point& start, const Point& end,
                                                const StairsParams& params,
                                                const engine::Style& previewStyle)
{
    if (!(start.Distance(end) > 0.0))
        return std::nullopt;
    const engine::Style s = StairsMemberStyle(previewStyle);
    const std::optional<StairsBand> band =
        StairsBandOf(start, end, params.Width * 0.01, params.WallPosition);
    if (!band)
        return std::nullopt;
    // The walk runs along side B and then across the end edge.
    const double l1 = band->B1.Distance(band->B2);
    const double l2 = band->B2.Distance(band->A2);
    const double total = l1 + l2;
    double t = params.StepLength * 0.01;
    int n = 0;
    // By count, the whole path is divided, so the last ray ends at A2. By length, sides of 3 and
    // 1.5 with steps of 0.4 give 4.5 / 0.4 = 11.25, so 11 rays.
    if (params.KindIndex == 1) {
        n = std::max(params.StepCount, 0);
        t = n > 0 ? total / n : 0.0;
    } else if (t > 0.0 && total > t) {
        n = WholeSteps(total, t);
    }

    GeoCompound stairs;
    const GeoRegion outline = Outline(*band, s);
    stairs.AddGeometry(outline);
    if (n > 0) {
        stairs.AddGeometry(outline);
        bool acrossEnd = false;
        double d = 0.0;
        for (int k = 1; k <= n; ++k) {
            d += t;
            // Past corner B2 the distance is counted from that corner: with l1 = 3 and t = 0.4 the
            // eighth step reaches 3.2 and becomes 0.2 on the end edge. The tolerance keeps a step
            // that lands on the corner from crossing over through rounding. The switch happens
            // once.
            if (!acrossEnd && d > l1 + 1e-9) {
                acrossEnd = true;
                d -= l1;
            }
            const Point p =
                acrossEnd ? Toward(band->B2, band->A2, d) : Toward(band->B1, band->B2, d);
            stairs.AddGeometry(Segment(band->A1, p, s));
        }
    }
    stairs.SetStyle(s);
    return stairs;
}

std::optional<GeoCompound> StairsFor(const Point& start, const Point& end,
                                     const StairsParams& params, const engine::Style& previewStyle)
{
    if (params.ToolMode == kToolStairsTurned)
        return TurnedStairsGeometry(start, end, params, previewStyle);
    if (params.ToolMode == kToolStairsFlight || params.ToolMode == kToolStairsPlatform)
        return StairsGeometry(start, end, params, previewStyle);
    // Any other tool mode draws nothing, so callers must handle the empty result.
    return std::nullopt;
}

std::optional<std::pair<Point, Point>> StairsLineEnds(const engine::Geometry& line)
{
    if (!engine::IsLineLike(line.GeometryType()))
        return std::nullopt;
    std::unique_ptr<GeoLine> asLine = line.ConvertToLine();
    if (!asLine)
        return std::nullopt;
    const Points pts = asLine->GetPart(1);
    if (pts.Count() < 2)
        return std::nullopt;
    // Points after the second are ignored, so a longer polyline gives a staircase along its first
    // segment.
    return std::make_pair(pts.Item(1), pts.Item(2));
}

std::optional<GeoLine> StairsMeasureLine(const GeoCompound& stairs, bool truncated)
{
    const engine::Geometry* first = stairs.Member(1);
    if (!first || first->GeometryType() != engine::kGeoRegion)
        return std::nullopt;
    const Points ring = static_cast<const GeoRegion*>(first)->GetPart(1);
    // The ring repeats its first corner, so even the triangle of a truncated flight has four items
    // and passes.
    if (ring.Count() < 4)
        return std::nullopt;
    const Point& r1 = ring.Item(1);
    const Point& r2 = ring.Item(2);
    const Point& r3 = ring.Item(3);
    const Point& r4 = ring.Item(4);
    if (!truncated)
        return GeoLine(Points{Middle(r1, r4), Middle(r2, r3)});
    // B1 is the ring's last corner before it closes: the fourth of a band, the third of the
    // triangle of a truncated flight.
    const Point& b1 = ring.Item(ring.Count() - 1);
    // Side B is rebuilt by shifting A1–A2 by the width of the start edge, since the triangle has
    // no corner B2. The positive distance matches the side StairsBandOf gives to B.
    std::unique_ptr<GeoLine> sideB =
        Geometrist::ParallelLine(GeoLine(Points{r1, r2}), r1.Distance(b1));
    if (!sideB)
        return std::nullopt;
    return *sideB;
}

double StairsLabelAngle(double stairsTrackAngle)
{
    int r = 450 - static_cast<int>(std::trunc(stairsTrackAngle));
    // The remainder keeps the sign of r, hence the correction below: an angle of 30 gives 420 and
    // then 60, while 500 gives −50 and then 310.
    r %= 360;
    if (r < 0)
        r += 360;
    return r;
}

engine::GeoText StairsLengthLabel(const GeoLine& line, double stairsTrackAngle,
                                  const engine::TextStyle& textStyle)
{
    engine::GeoText label;
    const Point at = line.InnerPoint();
    label.AddPart({common::FormatFloat(QStringLiteral("0.00"), line.Length()), at.X, at.Y,
                   StairsLabelAngle(stairsTrackAngle)});
    label.SetTextStyle(textStyle);
    return label;
}

// Walks the parts in the given order, which is also the order of the points on the direction line.
// After an error Joined may already hold earlier parts, so Error must be checked first.
StairsJoin JoinStairs(const std::vector<StairsPart>& parts, const engine::Style& previewStyle)
{
    StairsJoin join;
    join.Used.assign(parts.size(), false);
    const engine::Style s = StairsMemberStyle(previewStyle);
    // The last part that contributes closes the path with its end edge when it is a platform.
    int last = -1;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        const QString& f = parts[static_cast<std::size_t>(i)].Field1;
        if (f == QLatin1String(kStairSingle) || f == QLatin1String(kStairPlatform))
            last = i;
    }
    Points path;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        const StairsPart& part = parts[static_cast<std::size_t>(i)];
        const engine::Geometry* g = part.Geometry.get();
        const bool standard =
            g && g->GeometryType() == engine::kGeoCompound &&
            static_cast<const GeoCompound*>(g)->Member(1) &&
            static_cast<const GeoCompound*>(g)->Member(1)->GeometryType() == engine::kGeoRegion;
        // Checked before the kind is looked at, so a part of another kind with an unexpected shape
        // also refuses the whole join. One with the right shape is passed over and its Used entry
        // stays false.
        if (!standard) {
            join.Error = StairsJoinError::NotStandard;
            return join;
        }
        // A copy, so that removing the arrow leaves the caller's geometry whole.
        GeoCompound compound = *static_cast<const GeoCompound*>(g);
        if (part.Field1 == QLatin1String(kStairSingle)) {
            const engine::Geometry* arrow = compound.Member(compound.PartCount());
            if (!arrow || arrow->GeometryType() != engine::kGeoLine ||
                static_cast<const GeoLine*>(arrow)->GetPart(1).Count() < 2) {
                join.Error = StairsJoinError::NotStandard;
                return join;
            }
            // The arrow belongs to the compound, so its points are taken out before RemoveLast
            // drops it.
            const Points ends = static_cast<const GeoLine*>(arrow)->GetPart(1);
            path.Add(ends.Item(1));
            path.Add(ends.Item(2));
            compound.RemoveLast();
            join.Joined.AddGeometry(compound);
            join.Used[static_cast<std::size_t>(i)] = true;
        } else if (part.Field1 == QLatin1String(kStairPlatform)) {
            const engine::Geometry* region = compound.Member(1);
            join.Joined.AddGeometry(compound);
            path.Add(region->InnerPoint());
            const Points ring = static_cast<const GeoRegion*>(region)->GetPart(1);
            // Items 2 and 3 are A2 and B2, so the path runs on from the platform's middle to its
            // end edge. A flight in last place needs no such point, as its arrow already has an
            // end.
            if (i == last && ring.Count() >= 3)
                path.Add(Middle(ring.Item(2), ring.Item(3)));
            join.Used[static_cast<std::size_t>(i)] = true;
        }
    }
    GeoLine direction(path);
    direction.SetStyle(DirectionStyle(s));
    join.Joined.AddGeometry(direction);
    return join;
}

} // namespace walls
