/*
 * Finds the wall record under a click and works out where an opening of a given width sits across
 * a straight four-cornered wall. Placement reduces the wall to ordered corners c1..c4, brings the
 * click onto the face c1-c2, lays the width along that face and carries it across to c4-c3, which
 * gives the ring m, a, b, n. A misfit returns early with a null footprint, so callers must test it
 * before use. Measurements are taken from the four finished points before a niche cuts them to
 * half the depth.
 */
#include "walls/opening_placement.h"

#include "common/engine_points.h"
#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "engine/filter.h"
#include "engine/geometrist.h"
#include "engine/recordset.h"
#include "walls/wall_records.h"

#include <array>
#include <cmath>

namespace walls {

using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

double Dist(const Point& a, const Point& b)
{
    return common::Distance(a.X, a.Y, b.X, b.Y);
}

// d forward along from → toward, from p.
Point Along(const Point& from, const Point& toward, const Point& p, double d)
{
    Point r;
    common::PointAlongLine(2, r.X, r.Y, from.X, from.Y, toward.X, toward.Y, p.X, p.Y, d);
    return r;
}

Point Normal(int kind, const Point& from, const Point& toward, const Point& p, double d)
{
    Point r;
    common::OffsetAlongNormal(kind, r.X, r.Y, from.X, from.Y, toward.X, toward.Y, p.X, p.Y, d);
    return r;
}

Point Mid(const Point& a, const Point& b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// The wall's corners c1..c4 counter-clockwise with c1-c2 a long face; empty unless ring 1 has
// exactly four distinct corners.
std::optional<std::array<Point, 4>> WallCorners(const engine::Geometry& wall)
{
    if (wall.GeometryType() != engine::kGeoRegion || wall.PartCount() < 1)
        return std::nullopt;
    common::TDinArrayOfPoints ring;
    common::ReadGeometryPoints(static_cast<const GeoRegion&>(wall).GetPart(1), ring, true, true);
    if (ring.size() != 4)
        return std::nullopt;
    // Reads corner i1, counted from 1, round the ring in either direction. The added 8 keeps the
    // remainder non-negative down to the smallest index used below: at(-3) gives (-3 - 1 + 8) % 4
    // = 0.
    const auto at = [&ring](int i1) {
        const common::TMapPoint& p = ring[static_cast<std::size_t>((i1 - 1 + 8) % 4)];
        return Point{p.X, p.Y};
    };
    const int o = common::PolygonOrientation(ring, 4);
    int s = common::LowerLeftMostIndex(ring, 4) + 1;
    if (s < 1)
        return std::nullopt;
    std::array<Point, 4> c;
    if (o == common::kOrientationCounterClockwise) {
        // When the edge arriving at s is longer than the one leaving it, the start moves on one
        // corner, so that c1-c2 becomes the edge opposite that longer one.
        if (Dist(at(s), at(s - 1)) > Dist(at(s), at(s + 1)))
            ++s;
        c = {at(s), at(s + 1), at(s + 2), at(s + 3)};
    } else {
        // A clockwise ring is read backwards with the same test mirrored, so the result still runs
        // counter-clockwise.
        if (Dist(at(s), at(s + 1)) > Dist(at(s), at(s - 1)))
            --s;
        c = {at(s), at(s - 1), at(s - 2), at(s - 3)};
    }
    return c;
}

// The measurement from a footprint corner along its face to the wall's end, or to the nearest
// vertex of the wall layer's outline lying on the way (a joining wall).
void AddMeasure(const Point& a, Point b, int side, const engine::Geometry& outline, GeoLine& lines,
                engine::GeoText& texts)
{
    std::optional<Point> nearest;
    double best = 2000000.0;
    if (outline.GeometryType() == engine::kGeoRegion) {
        const auto& region = static_cast<const GeoRegion&>(outline);
        for (int part = 1; part <= region.PartCount(); ++part) {
            const Points ring = region.GetPart(part);
            for (const Point& v : ring.Data()) {
                if (!engine::Geometrist::Operation8(v, a, b, false))
                    continue;
                const double d = Dist(a, v);
                if (d < best) {
                    best = d;
                    nearest = v;
                }
            }
        }
    }
    if (nearest)
        b = *nearest;
    const GeoLine segment(Points{a, b});
    const Point anchor = Normal(side, a, b, segment.InnerPoint(), 0.3);
    engine::TextPart text;
    text.Text = common::FloatToStrF(segment.Length(), 10, 2);
    text.X = anchor.X;
    text.Y = anchor.Y;
    texts.AddPart(text);
    lines.AddPart(Points{a, b});
}

} // namespace

std::optional<WallUnder> FindWallUnder(engine::Dataset& objects, const Point& point)
{
    const engine::GeoPoint click(point.X, point.Y);
    const engine::RecordsetPtr rs = objects.QueryByGeometry(
        click, 5,
        engine::FieldEquals(QString::fromLatin1(kFieldType), QString::fromLatin1(kTypeWall)));
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    rs->MoveFirst();
    WallUnder wall;
    wall.Geometry = rs->GetGeometry();
    if (!wall.Geometry)
        return std::nullopt;
    wall.Round = FieldText(*rs, QString::fromLatin1(kFieldField2)) == QLatin1String(kRoundWallMark);
    return wall;
}

OpeningPlacement PlaceOpeningOnWall(const Point& click, const engine::Geometry& wall,
                                    const OpeningPlacementOptions& options)
{
    OpeningPlacement result;
    const double W = options.Width;
    // Written as a negated test so that NaN is refused too; infinity passes it and is caught by
    // isfinite.
    if (!(W > 0.0) || !std::isfinite(W))
        return result;
    const std::optional<std::array<Point, 4>> corners = WallCorners(wall);
    if (!corners)
        return result;
    const auto& [c1, c2, c3, c4] = *corners;
    const double face = Dist(c1, c2);
    if (face == 0.0)
        return result;

    // m on the face c1-c2, P inside the wall on the face's normal at m. The normal is taken
    // from the face itself, so that a click on corner c1 still has one.
    Point P = click;
    Point m;
    if (engine::Geometrist::Operation8(P, c1, c2, false)) {
        m = P;
        // m and P would coincide here, and across() needs two different points for its line. The
        // distance W / 2 only gives that line a direction.
        P = Normal(1, c1, c2, m, W / 2);
    } else {
        // The click's projection on the face, measured from c1: the dot product with c1-c2 divided
        // by the face length.
        const double along = ((P.X - c1.X) * (c2.X - c1.X) + (P.Y - c1.Y) * (c2.Y - c1.Y)) / face;
        // A foot off the face: the click is beside the wall's end.
        if (along < 0.0 || along > face)
            return result;
        m = Along(c1, c2, c1, along);
        if (Dist(P, m) == 0.0)
            return result;
    }

    Point a, b, n;
    const auto across = [&](const Point& from, const Point& through) {
        return common::IntersectLines(n.X, n.Y, from.X, from.Y, through.X, through.Y, c4.X, c4.Y,
                                      c3.X, c3.Y);
    };
    // With the foot 2.0 from c1 and W = 0.9, position 0 covers 2.0 to 2.9 of the face, position 1
    // covers 1.1 to 2.0 and position 2 covers 1.55 to 2.45. Room is checked on both faces, since
    // the far one can be shorter on a skewed wall.
    switch (options.WallPosition) {
    case 0:
        if (Dist(m, c2) < W)
            return result;
        a = Along(m, c2, m, W);
        if (!across(m, P) || Dist(n, c3) < W)
            return result;
        b = Along(n, c3, n, W);
        break;
    case 1:
        if (Dist(m, c1) < W)
            return result;
        a = Along(m, c1, m, W);
        if (!across(m, P) || Dist(n, c4) < W)
            return result;
        b = Along(n, c4, n, W);
        // The width was laid toward c1, so both pairs trade places to keep m nearer to c1 and the
        // ring order m, a, b, n.
        std::swap(m, a);
        std::swap(n, b);
        break;
    case 2:
        if (W / 2 > Dist(m, c2) || W / 2 > Dist(m, c1))
            return result;
        m = Along(m, c1, m, W / 2);
        // m has left the foot of the click, so P is rebuilt on the normal at the new m.
        P = Normal(1, c1, c2, m, W / 2);
        a = Along(m, c2, m, W);
        if (!across(m, P) || Dist(n, c3) < W)
            return result;
        b = Along(n, c3, n, W);
        break;
    default:
        return result;
    }

    if (options.Measures && options.WallLayerOutline) {
        result.MeasureLines = std::make_unique<GeoLine>();
        result.MeasureTexts = std::make_unique<engine::GeoText>();
        result.MeasureTexts->SetTextStyle(options.MeasureTextStyle);
        const engine::Geometry& outline = *options.WallLayerOutline;
        // The side argument alternates because the runs do: m to c1 and a to c2 go opposite ways
        // along one face, as do b to c3 and n to c4 along the other.
        AddMeasure(m, c1, 1, outline, *result.MeasureLines, *result.MeasureTexts);
        AddMeasure(a, c2, 2, outline, *result.MeasureLines, *result.MeasureTexts);
        AddMeasure(b, c3, 1, outline, *result.MeasureLines, *result.MeasureTexts);
        AddMeasure(n, c4, 2, outline, *result.MeasureLines, *result.MeasureTexts);
    }

    Points ring{m, a, b, n};
    if (options.Niche) {
        // Uses the original click, as P may have moved; a tie keeps the half at c1-c2. In both
        // rings the first edge is the one inside the wall, which OpeningSymbolGeometry draws as
        // the closed side for kind 3. A wall 0.3 deep gives a niche 0.15 deep.
        const double d1 = Dist(click, m);
        const double d2 = Dist(click, n);
        const Point mid1 = Mid(m, n);
        const Point mid2 = Mid(b, a);
        if (d1 > d2) {
            ring = Points{mid1, mid2, b, n};
        } else {
            // The half at the face c1-c2, its ring started across so that the first edge lies
            // inside the wall and the third on the face (the turn by 180 degrees, without
            // moving a skewed footprint).
            ring = Points{mid2, mid1, m, a};
        }
    }
    result.Footprint = std::make_unique<GeoRegion>();
    result.Footprint->AddPart(ring);
    return result;
}

} // namespace walls
