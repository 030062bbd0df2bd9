/*
 * Converts engine geometries between line and region form, compares two geometries, and supplies
 * small point and line helpers. ToLineGeometry and ToRegionGeometry are built on RegionOfGeometry
 * and LineOfGeometry, which first bring a shape to plain rings or line parts; a null result means
 * that the type or its points do not allow the conversion. Conversions leave their input untouched
 * and hand the caller a new object. SameShapeKey runs cheap tests before the exact
 * CompareGeometries. No state is kept between calls, and of the exported functions only
 * MergeLineParts changes its argument.
 */
#include "annotation/operation_rules.h"

#include "common/geometry_kernel.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "styles/style_codec.h"

#include <cmath>

namespace annotation {
namespace {

using engine::GeoLine;
using engine::Geometry;
using engine::GeoRegion;
using engine::Points;

// When the source has no style, the target keeps the one it already has.
void CopyStyleOf(const Geometry& from, Geometry& to)
{
    if (const engine::Style* s = from.GetStyle())
        to.SetStyle(*s);
}

// Order counts: the same ring started at another vertex, or run the other way, is not the same.
// Items are numbered from 1.
bool SamePoints(const Points& a, const Points& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int k = 1; k <= a.Count(); ++k)
        if (!(a.Item(k) == b.Item(k)))
            return false;
    return true;
}

// Precondition: both have the same number of parts, since the loop runs to the count of a and
// reads b at the same index. SameShapeKey and the compound case of CompareGeometries compare the
// counts beforehand.
bool SameParts(const engine::GeoMultiPart& a, const engine::GeoMultiPart& b)
{
    for (int i = 1; i <= a.PartCount(); ++i)
        if (!SamePoints(a.GetPart(i), b.GetPart(i)))
            return false;
    return true;
}

bool SameLists(const engine::GeoPointLists& a, const engine::GeoPointLists& b)
{
    if (a.ListCount() != b.ListCount())
        return false;
    for (int i = 1; i <= a.ListCount(); ++i)
        if (!SamePoints(a.GetPointList(i, 1), b.GetPointList(i, 1)))
            return false;
    return true;
}

} // namespace

// The parameter n is handed to the engine's conversion for the curved shapes only. Null for types
// that are not areas.
std::unique_ptr<GeoRegion> RegionOfGeometry(const Geometry& g, int n)
{
    switch (g.GeometryType()) {
    case engine::kGeoRegion:
    // A parallelogram is read through GeoRegion and comes back as a plain GeoRegion with the same
    // rings. The new object starts without the source's style, hence the explicit copy.
    case engine::kGeoParallelogram: {
        auto r = std::make_unique<GeoRegion>();
        for (const Points& ring : static_cast<const GeoRegion&>(g).Parts())
            r->AddPart(ring);
        CopyStyleOf(g, *r);
        return r;
    }
    // A rectangle is always converted with 4, whatever n the caller passes.
    case engine::kGeoRect:
        return g.ConvertToRegion(4);
    case engine::kGeoRoundRect:
    case engine::kGeoCircle:
    case engine::kGeoEllipse:
    case engine::kGeoSector:
    case engine::kGeoClosedCurve:
        return g.ConvertToRegion(n);
    default:
        return nullptr;
    }
}

// The line counterpart of RegionOfGeometry: lines and parallel lines are copied part by part, arcs
// and curves are converted with n, and the rest gives null.
std::unique_ptr<GeoLine> LineOfGeometry(const Geometry& g, int n)
{
    switch (g.GeometryType()) {
    case engine::kGeoLine:
    case engine::kGeoParallelLines: {
        auto l = std::make_unique<GeoLine>();
        for (const Points& part : static_cast<const GeoLine&>(g).Parts())
            l->AddPart(part);
        CopyStyleOf(g, *l);
        return l;
    }
    case engine::kGeoArc:
    case engine::kGeoEllipticArc:
    case engine::kGeoCurve:
    case engine::kGeoBezier:
        return g.ConvertToLine(n);
    default:
        return nullptr;
    }
}

// Not the same set as ToRegionGeometry accepts: 5 passes here but gives null there, while 21 is
// converted there but refused here. A caller using both must still check for null.
bool IsTargetEligible(int type)
{
    switch (type) {
    case 3:
    case 5:
    case 11:
    case 12:
    case 13:
    case 15:
    case 19:
    case 20:
    case 23:
    case 24:
    case 25:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}

engine::GeometryPtr ToLineGeometry(const Geometry& g, int n)
{
    const int type = g.GeometryType();
    if (engine::IsRegionLike(type) || type == engine::kGeoClosedCurve) {
        std::unique_ptr<GeoRegion> r = RegionOfGeometry(g, n);
        if (!r)
            return nullptr;
        auto line = std::make_unique<GeoLine>();
        // Each ring becomes a line part of its own, so a region with two rings gives a line with
        // two parts.
        for (int i = 1; i <= r->PartCount(); ++i)
            line->AddPart(r->GetPart(i));
        CopyStyleOf(g, *line);
        return line;
    }
    if (type == engine::kGeoArc || type == engine::kGeoEllipticArc || type == engine::kGeoCurve ||
        type == engine::kGeoBezier) {
        std::unique_ptr<GeoLine> line = LineOfGeometry(g, n);
        if (line)
            CopyStyleOf(g, *line);
        return line;
    }
    return nullptr;
}

// Line types are joined into one ring with an altered fill; area types keep their rings and their
// style.
engine::GeometryPtr ToRegionGeometry(const Geometry& g, int n)
{
    const int type = g.GeometryType();
    switch (type) {
    case 3:
    case 23:
    case 24:
    case 25:
    case 27:
    case 28: {
        std::unique_ptr<GeoLine> line = LineOfGeometry(g, n);
        if (!line)
            return nullptr;
        // The source's other style settings are kept and only the fill is replaced. A source
        // without a style starts from the default one.
        engine::Style style = g.GetStyle() ? *g.GetStyle() : engine::Style{};
        style.FillTransparent = true;
        style.FillStyle = 1;
        style.FillColor = 0xFFFFFF;
        Points ring;
        int counted = 0;
        for (const Points& part : line->Parts()) {
            // Parts this short are left out before counting, so they do not disturb the
            // alternation of directions below.
            if (part.Count() < 3)
                continue;
            ++counted;
            // Odd parts run forwards and even ones backwards, so that the ring goes out along one
            // line and returns along the next. Parts (0,0) (5,0) (10,0) and (0,2) (5,2) (10,2)
            // give 0,0 5,0 10,0 10,2 5,2 0,2; without the reversal the joining edges would cross.
            if (counted % 2 == 1)
                for (const engine::Point& p : part.Data())
                    ring.AddXY(p.X, p.Y);
            else
                for (auto it = part.Data().rbegin(); it != part.Data().rend(); ++it)
                    ring.AddXY(it->X, it->Y);
        }
        if (ring.Count() < 3)
            return nullptr;
        // The ring is passed on without a repeated closing point, so the minimum of three is
        // tested again: A B A has three points but leaves only two, and gives null.
        if (ring.Data().front() == ring.Data().back()) {
            ring.RemoveAt(ring.Count(), 1);
            if (ring.Count() < 3)
                return nullptr;
        }
        auto region = std::make_unique<GeoRegion>(ring);
        region->SetStyle(style);
        return region;
    }
    case 11:
    case 12:
    case 13:
    case 15:
    case 19:
    case 20:
    case 21: {
        std::unique_ptr<GeoRegion> r = RegionOfGeometry(g, n);
        if (r)
            CopyStyleOf(g, *r);
        return r;
    }
    default:
        return nullptr;
    }
}

// Rounds to six decimals: 0.1234564 becomes 0.123456.
double RoundMicro(double v)
{
    return std::nearbyint(v * 1e6) / 1e6; // the default rounding mode sends halves to even
}

// Compares rounded values, not a distance: 0.0000006 and 0.0000014 both round to 0.000001 and
// match, while 0.0000014 and 0.0000016 round apart and do not.
bool SameEndPoint(const engine::Point& a, const engine::Point& b)
{
    return RoundMicro(a.X) == RoundMicro(b.X) && RoundMicro(a.Y) == RoundMicro(b.Y);
}

// Grows part 1 by every part that meets one of its ends, reversing where needed. Parts that touch
// only each other stay separate. Returns whether anything was joined.
bool MergeLineParts(GeoLine& line)
{
    if (line.PartCount() < 1)
        return false;
    // A working copy: the line's own part 1 stays out of date until SetPart at the end.
    Points first = line.GetPart(1);
    bool merged = false;
    bool found = true;
    while (found && line.PartCount() >= 2 && first.Count() > 0) {
        found = false;
        for (int k = 2; k <= line.PartCount(); ++k) {
            const Points part = line.GetPart(k);
            const int m = part.Count();
            if (m == 0)
                continue;
            const engine::Point fs = first.Item(1);
            const engine::Point fe = first.Item(first.Count());
            const engine::Point ps = part.Item(1);
            const engine::Point pe = part.Item(m);
            // The shared point is skipped in all four cases so that it is not doubled. Here both
            // parts start at the same point, so the other is put in front reversed: A B with A C D
            // becomes C A B, then D C A B.
            if (SameEndPoint(fs, ps)) {
                for (int j = 2; j <= m; ++j)
                    first.InsertAt(1, part.Item(j));
            } else if (SameEndPoint(fs, pe)) {
                // Inserting at 1 turns the order round, so walking backwards keeps the part's
                // direction: A B with C D A becomes C D A B.
                for (int j = m - 1; j >= 1; --j)
                    first.InsertAt(1, part.Item(j));
            } else if (SameEndPoint(fe, ps)) {
                for (int j = 2; j <= m; ++j)
                    first.Add(part.Item(j));
            } else if (SameEndPoint(fe, pe)) {
                for (int j = m - 1; j >= 1; --j)
                    first.Add(part.Item(j));
            } else {
                continue;
            }
            // Removal shifts the later parts and the ends of first have moved, so the search
            // restarts at part 2; a part passed over earlier may fit now. Each round removes one
            // part, which ends the loop.
            line.RemovePart(k);
            merged = found = true;
            break;
        }
    }
    if (merged)
        line.SetPart(1, first);
    return merged;
}

// Null for fewer than two points or an empty buffer, so a returned cutter has at least one part.
std::unique_ptr<GeoRegion> HairlineCutter(const Points& part)
{
    // A ring of the line forwards and back, shifted by a hair, touches itself wherever the line
    // bends, so the cut is the line's buffer of the same width instead.
    if (part.Count() < 2)
        return nullptr;
    GeoLine line(part);
    std::unique_ptr<GeoRegion> cutter = line.Buffer(0.000005, 2);
    if (!cutter || cutter->PartCount() == 0)
        return nullptr;
    return cutter;
}

// The bounds are more than a shortcut: CompareGeometries looks only at the size of rectangles, so
// two of 4 by 3 at different places are told apart here.
bool SameShapeKey(const Geometry& a, const Geometry& b)
{
    if (a.GeometryType() != b.GeometryType() || a.PartCount() != b.PartCount())
        return false;
    const engine::Rect ra = a.Bounds();
    const engine::Rect rb = b.Bounds();
    if (ra.Top != rb.Top || ra.Bottom != rb.Bottom || ra.Left != rb.Left || ra.Right != rb.Right)
        return false;
    return CompareGeometries(a, b);
}

// Coordinates and sizes are compared exactly, without the rounding of SameEndPoint. Style counts
// only for texts. A type without a case is unequal even to itself.
bool CompareGeometries(const Geometry& a, const Geometry& b)
{
    if (a.GeometryType() != b.GeometryType())
        return false;
    switch (a.GeometryType()) {
    case engine::kGeoPoint: {
        const engine::Point pa = a.InnerPoint();
        const engine::Point pb = b.InnerPoint();
        return pa.X == pb.X && pa.Y == pb.Y;
    }
    case engine::kGeoLine:
    case engine::kGeoParallelLines:
    case engine::kGeoRegion:
    case engine::kGeoParallelogram:
        return SameParts(static_cast<const engine::GeoMultiPart&>(a),
                         static_cast<const engine::GeoMultiPart&>(b));
    case engine::kGeoText: {
        const auto& ta = static_cast<const engine::GeoText&>(a);
        const auto& tb = static_cast<const engine::GeoText&>(b);
        if (ta.PartCount() != tb.PartCount())
            return false;
        for (int i = 0; i < ta.PartCount(); ++i) {
            const engine::TextPart& pa = ta.Parts()[static_cast<std::size_t>(i)];
            const engine::TextPart& pb = tb.Parts()[static_cast<std::size_t>(i)];
            if (pa.Text != pb.Text || pa.Angle != pb.Angle || pa.X != pb.X || pa.Y != pb.Y)
                return false;
        }
        // Styles are compared in their coded string form, so only differences that the codec
        // writes out count.
        return styles::TextStyleToStr(ta.GetTextStyle(), false) ==
               styles::TextStyleToStr(tb.GetTextStyle(), false);
    }
    case engine::kGeoRect: {
        const auto& ra = static_cast<const engine::GeoRect&>(a);
        const auto& rb = static_cast<const engine::GeoRect&>(b);
        return ra.Width() == rb.Width() && ra.Height() == rb.Height();
    }
    case engine::kGeoRoundRect: {
        const auto& ra = static_cast<const engine::GeoRoundRect&>(a);
        const auto& rb = static_cast<const engine::GeoRoundRect&>(b);
        return ra.Coord32 == rb.Coord32 && ra.Coord33 == rb.Coord33 && ra.Coord31 == rb.Coord31 &&
               ra.Coord30 == rb.Coord30;
    }
    case engine::kGeoCircle: {
        const auto& ca = static_cast<const engine::GeoCircle&>(a);
        const auto& cb = static_cast<const engine::GeoCircle&>(b);
        return ca.Radius == cb.Radius && ca.Center == cb.Center;
    }
    case engine::kGeoEllipse: {
        const auto& ea = static_cast<const engine::GeoEllipse&>(a);
        const auto& eb = static_cast<const engine::GeoEllipse&>(b);
        return ea.SemiAxisA == eb.SemiAxisA && ea.SemiAxisB == eb.SemiAxisB &&
               ea.Center == eb.Center;
    }
    case engine::kGeoSector: {
        const auto& sa = static_cast<const engine::GeoSector&>(a);
        const auto& sb = static_cast<const engine::GeoSector&>(b);
        return sa.Coord29 == sb.Coord29 && sa.Coord30 == sb.Coord30 && sa.Coord31 == sb.Coord31 &&
               sa.Point28 == sb.Point28;
    }
    case engine::kGeoArc: {
        const auto& aa = static_cast<const engine::GeoArc&>(a);
        const auto& ab = static_cast<const engine::GeoArc&>(b);
        return aa.Coord29() == ab.Coord29() && aa.Coord30() == ab.Coord30() &&
               aa.Coord31() == ab.Coord31() && aa.MiddlePoint() == ab.MiddlePoint() &&
               aa.EndPoint() == ab.EndPoint() && aa.StartPoint() == ab.StartPoint();
    }
    case engine::kGeoEllipticArc: {
        const auto& ea = static_cast<const engine::GeoEllipticArc&>(a);
        const auto& eb = static_cast<const engine::GeoEllipticArc&>(b);
        return ea.Coord30 == eb.Coord30 && ea.Coord29 == eb.Coord29 && ea.Coord31 == eb.Coord31 &&
               ea.Coord32 == eb.Coord32 && ea.Coord33 == eb.Coord33 && ea.Point35 == eb.Point35 &&
               ea.Point34 == eb.Point34;
    }
    case engine::kGeoCurve:
        return SameLists(static_cast<const engine::GeoCurve&>(a),
                         static_cast<const engine::GeoCurve&>(b));
    case engine::kGeoBezier:
        return SameLists(static_cast<const engine::GeoBezier&>(a),
                         static_cast<const engine::GeoBezier&>(b));
    // Members are compared pairwise in order, recursively, and a missing member makes the groups
    // unequal. The number of members must already match, as it does after SameShapeKey or for a
    // nested group.
    case engine::kGeoCompound: {
        const auto& ga = static_cast<const engine::GeoCompound&>(a);
        const auto& gb = static_cast<const engine::GeoCompound&>(b);
        for (int i = 1; i <= ga.PartCount(); ++i) {
            const Geometry* ma = ga.Member(i);
            const Geometry* mb = gb.Member(i);
            if (!ma || !mb || ma->GeometryType() != mb->GeometryType() ||
                ma->PartCount() != mb->PartCount() || !CompareGeometries(*ma, *mb))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// Only X and Y are carried over; a closed ring stays closed.
Points Reversed(const Points& points)
{
    Points out;
    for (auto it = points.Data().rbegin(); it != points.Data().rend(); ++it)
        out.AddXY(it->X, it->Y);
    return out;
}

// Only 7 and 1 come out, so flipping twice need not restore the value: 2 gives 7, then 1.
int FlippedAlign(int align)
{
    return (align == 0 || align == 1 || align == 2) ? 7 : 1;
}

int PartOrientation(const Points& part)
{
    common::TDinArrayOfPoints pts;
    for (const engine::Point& p : part.Data()) {
        common::TMapPoint t;
        t.X = p.X;
        t.Y = p.Y;
        pts.push_back(t);
    }
    // The repeated closing point is dropped so that each corner counts once: a closed square of
    // five points is passed on as four. A single point is left alone.
    if (pts.size() > 1 && pts.front().X == pts.back().X && pts.front().Y == pts.back().Y)
        pts.pop_back();
    return common::PolygonOrientation(pts, static_cast<int>(pts.size()));
}

} // namespace annotation
