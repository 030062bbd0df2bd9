/*
 * Draws the plan symbols of doors, windows and plain openings on a four-cornered footprint, and
 * redraws the symbol of a stored record. The builders share one corner order: P1-P2 and P3-P4 lie
 * along the faces, P1-P4 and P2-P3 are the jambs. RebuildOpeningRecord recovers the footprint from
 * the stored geometry, gives it the family's style and passes it to RebuildOpeningSymbol, which
 * builds the symbol for the record's kind name and writes it back. For that to work, a symbol must
 * keep its footprint as ring 1 of a region or of the first member of a compound.
 */
#include "walls/opening_symbols.h"

#include "engine/geometry_group.h"
#include "styles/program_codes.h"
#include "styles/style_set.h"
#include "walls/wall_records.h"

#include <cmath>

namespace walls {

using engine::GeoCompound;
using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

constexpr engine::ColorRef kWhite = 0xFFFFFF;
constexpr engine::ColorRef kBlack = 0;
constexpr engine::ColorRef kArchGrey = 0xE7E3E7; // RGB(231, 227, 231)
// Red sits in the low byte: 0xFF7100 is blue 0xFF = 255, green 0x71 = 113 and red 0.
constexpr engine::ColorRef kSpecBlue = 0xFF7100; // RGB(0, 113, 255)
constexpr int kLiftLineStyle = styles::kLiftDoorLine;
// Symbol lines reach this far outside the wall faces.
constexpr double kReach = 0.15;
// The repeat of a ring point is moved by this, so that the ring keeps its line.
constexpr double kShift = 0.00001;

double Dist(const Point& a, const Point& b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// The point d from a toward b; a itself when they coincide.
Point Toward(const Point& a, const Point& b, double d)
{
    const double len = Dist(a, b);
    if (len == 0.0)
        return a;
    // Not clamped: a d above the distance ends past b, which window kind 10 uses.
    return {a.X + (b.X - a.X) / len * d, a.Y + (b.Y - a.Y) / len * d};
}

// The point d beyond b on the line from a through b.
Point Beyond(const Point& a, const Point& b, double d)
{
    const double len = Dist(a, b);
    if (len == 0.0)
        return b;
    return {b.X + (b.X - a.X) / len * d, b.Y + (b.Y - a.Y) / len * d};
}

Point Mid(const Point& a, const Point& b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

Point ShiftXY(const Point& p)
{
    // The diagonal move gives a flat ring a tiny width whether its line runs along X or along Y.
    return {p.X + kShift, p.Y + kShift};
}

Point ShiftX(const Point& p)
{
    return {p.X + kShift, p.Y};
}

engine::Style LineStyle(int lineStyle = 0)
{
    engine::Style s;
    s.Color = kBlack;
    s.LineWidth = 1;
    s.LineStyle = lineStyle;
    return s;
}

GeoLine Segment(const Point& a, const Point& b, const engine::Style& style)
{
    GeoLine line(Points{a, b});
    line.SetStyle(style);
    return line;
}

bool Corners(const GeoRegion& footprint, Point (&p)[4])
{
    // Needs at least four corners and takes the first four; on false, p is left untouched.
    if (footprint.PartCount() < 1)
        return false;
    const Points ring = footprint.GetPart(1);
    int corners = ring.Count();
    if (corners > 1 && ring.Item(1) == ring.Item(corners))
        --corners; // the closing point
    if (corners < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        p[i] = ring.Item(i + 1);
    return true;
}

const QStringList& Names(OpeningFamily family)
{
    // Built on first use and kept, as the function returns references to them.
    static const QStringList doors = DoorKindList();
    static const QStringList windows = WindowKindList();
    static const QStringList empties = OpeningKindList();
    switch (family) {
    case OpeningFamily::Door:
        return doors;
    case OpeningFamily::Window:
        return windows;
    case OpeningFamily::Empty:
        break;
    }
    return empties;
}

} // namespace

std::unique_ptr<GeoRegion> OpeningFootprint(const engine::Geometry& geometry,
                                            const QString& objectType)
{
    const GeoRegion* region = nullptr;
    if (geometry.GeometryType() == engine::kGeoRegion) {
        region = static_cast<const GeoRegion*>(&geometry);
    } else if (geometry.GeometryType() == engine::kGeoCompound) {
        // In a compound the footprint is the first member, counted from 1; the jamb lines follow
        // it.
        const engine::Geometry* first = static_cast<const GeoCompound&>(geometry).Member(1);
        if (!first || first->GeometryType() != engine::kGeoRegion)
            return nullptr;
        region = static_cast<const GeoRegion*>(first);
    } else {
        return nullptr;
    }
    if (region->PartCount() == 0)
        return nullptr;
    // A wall keeps all its rings, since a closed round wall has two.
    if (objectType == QLatin1String(kTypeWall))
        return std::make_unique<GeoRegion>(*region);

    Points ring = region->GetPart(1);
    // The closing point; a ring stored open keeps its corners.
    if (ring.Count() >= 5)
        ring.RemoveAt(5, 1);
    if (ring.Count() < 4)
        return nullptr;
    // A second (or third) ring with real area carries the far face of a reshaped opening.
    const int parts = region->PartCount();
    // The area test tells a real ring from a symbol line: a line ring 1 long and kShift wide
    // covers at most about 0.000005.
    if (parts == 2 || parts == 3) {
        const Points other = region->GetPart(parts);
        if (other.Count() >= 4 && GeoRegion(other).Area() > kLineRingArea) {
            // Keeps P1 and P2 of the first ring and takes the other two from the last: P1 P2 P3 P4
            // with Q1 Q2 Q3 Q4 gives P1 P2 Q3 Q4.
            ring.RemoveAt(3, 2);
            ring.Add(other.Item(3));
            ring.Add(other.Item(4));
        }
    }
    auto result = std::make_unique<GeoRegion>();
    result->AddPart(ring);
    return result;
}

std::unique_ptr<engine::Geometry> DoorSymbolGeometry(const GeoRegion& footprint, int doorKind)
{
    Point p[4];
    if (!Corners(footprint, p))
        return nullptr;
    const Point &P1 = p[0], &P2 = p[1], &P3 = p[2], &P4 = p[3];

    if (doorKind == 5 || doorKind == 6) {
        // These two kinds need lines in different styles, so they become a compound. The opaque
        // white fill hides what lies below it, and the region goes in first so that
        // OpeningFootprint can find it again.
        GeoRegion region = footprint;
        engine::Style white;
        white.Color = kWhite;
        white.FillColor = kWhite;
        white.FillStyle = 0;
        white.FillTransparent = false;
        white.LineStyle = 0;
        white.LineWidth = 1;
        region.SetStyle(white);
        auto group = std::make_unique<GeoCompound>();
        group->AddGeometry(region);
        group->AddGeometry(Segment(P1, P4, LineStyle()));
        group->AddGeometry(Segment(P2, P3, LineStyle()));
        // The extra line runs parallel to a face, 0.1 outside it: kind 5 puts it beyond P4-P3,
        // kind 6 beyond P1-P2.
        if (doorKind == 5)
            group->AddGeometry(
                Segment(Beyond(P1, P4, 0.1), Beyond(P2, P3, 0.1), LineStyle(kLiftLineStyle)));
        else
            group->AddGeometry(
                Segment(Beyond(P4, P1, 0.1), Beyond(P3, P2, 0.1), LineStyle(kLiftLineStyle)));
        return group;
    }

    // The other kinds stay one region in one style: ring 1 is the footprint and each further ring
    // is a line folded back on itself.
    auto region = std::make_unique<GeoRegion>(footprint);
    const Point M1 = Mid(P1, P2);
    const Point M2 = Mid(P3, P4);
    const Point Ma = Beyond(M1, M2, kReach);
    const Point Mb = Beyond(M2, M1, kReach);
    // Kinds 1 and 3 run a line through the middle of the opening and kReach out on both sides;
    // kinds 0 and 4 below draw only the parts outside the faces.
    if (doorKind == 1 || doorKind == 3)
        region->AddPart(Points{Ma, M2, ShiftXY(M1), Mb});
    if (doorKind == 0 || doorKind == 4) {
        region->AddPart(Points{M2, Ma, ShiftXY(M2)});
        region->AddPart(Points{M1, Mb, ShiftXY(M1)});
    }
    if (doorKind == 3) {
        // Two lines across the opening at one and two thirds of its depth: with P1-P4 of 0.3, t is
        // 0.1, so G1 lies 0.1 from P1 and G2 lies 0.1 from P4.
        const double t = Dist(P1, P4) / 3;
        const Point G1 = Toward(P1, P4, t);
        const Point G3 = Toward(P2, P3, t);
        const Point G2 = Toward(P4, P1, t);
        const Point G4 = Toward(P3, P2, t);
        region->AddPart(Points{G1, G3, ShiftXY(G1)});
        region->AddPart(Points{G2, G4, ShiftXY(G2)});
    }
    if (doorKind == 4) {
        // The two diagonals of the footprint.
        region->AddPart(Points{P1, P3, ShiftXY(P1)});
        region->AddPart(Points{P4, P2, ShiftXY(P4)});
    }
    // A thin partition: the jambs are drawn kReach long so that the door still shows.
    const double d = Dist(P1, P4);
    if (d < kReach) {
        // Half of the missing length goes to each end: d = 0.09 gives e = 0.03, and 0.03 + 0.09 +
        // 0.03 = 0.15.
        const double e = (kReach - d) / 2;
        region->AddPart(Points{Beyond(P4, P1, e), P1, P4, Beyond(P1, P4, e)});
        region->AddPart(Points{Beyond(P3, P2, e), P2, P3, Beyond(P2, P3, e)});
    }
    return region;
}

std::unique_ptr<engine::Geometry> WindowSymbolGeometry(const GeoRegion& footprint, int windowKind)
{
    Point p[4];
    if (!Corners(footprint, p))
        return nullptr;
    const Point &P1 = p[0], &P2 = p[1], &P3 = p[2], &P4 = p[3];
    // Each jamb is divided by its own length, so the lines keep their proportion on a skewed
    // footprint.
    const double L1 = Dist(P1, P4);
    const double L2 = Dist(P2, P3);
    auto region = std::make_unique<GeoRegion>(footprint);
    switch (windowKind) {
    case 1: {
        const Point C1 = Toward(P1, P4, L1 / 2);
        const Point C2 = Toward(P2, P3, L2 / 2);
        // The footprint stays whole as ring 1 and the pane line is added to it, unlike the strips
        // of RoundWindowSymbol.
        region->AddPart(Points{ShiftX(C2), C1, C2});
        break;
    }
    case 2: {
        const Point T1 = Toward(P1, P4, L1 / 3);
        const Point T2 = Toward(P2, P3, L2 / 3);
        const Point U1 = Toward(P4, P1, L1 / 3);
        const Point U2 = Toward(P3, P2, L2 / 3);
        region->AddPart(Points{ShiftX(T2), T1, T2});
        region->AddPart(Points{ShiftX(U2), U1, U2});
        break;
    }
    case 10: {
        // Each end lies 0.1 outside a face, because the distance is measured from the opposite
        // corner of the same jamb.
        const Point E4 = Toward(P1, P4, L1 + 0.1);
        const Point E2 = Toward(P3, P2, L2 + 0.1);
        const Point E1 = Toward(P4, P1, L1 + 0.1);
        const Point E3 = Toward(P2, P3, L2 + 0.1);
        // Jamb, diagonal, jamb, then back beside the diagonal on points moved by kShift in X,
        // closing at E1.
        region->AddPart(Points{E1, E4, E2, E3, ShiftX(E2), ShiftX(E4), E1});
        break;
    }
    default:
        break;
    }
    return region;
}

std::unique_ptr<engine::Geometry> OpeningSymbolGeometry(const GeoRegion& footprint, int openingKind)
{
    Point p[4];
    if (!Corners(footprint, p))
        return nullptr;
    // The symbol takes its own style by kind and replaces the one on the footprint; an unknown
    // kind keeps the default colours.
    engine::Style s;
    s.LineStyle = 0;
    s.LineWidth = 1;
    switch (openingKind) {
    case 0:
    case 3:
        s.Color = kWhite;
        s.FillColor = kWhite;
        s.FillStyle = 0;
        s.FillTransparent = false;
        s.LineWidth = openingKind == 3 ? 3 : 1;
        break;
    case 1:
        s.Color = kArchGrey;
        s.FillColor = kWhite;
        s.FillStyle = 0;
        s.FillTransparent = false;
        break;
    case 2:
        s.Color = kBlack;
        s.FillColor = kBlack;
        s.FillStyle = 2;
        s.FillTransparent = false;
        break;
    default:
        break;
    }
    GeoRegion region = footprint;
    region.SetStyle(s);
    // The region comes first, as OpeningFootprint expects. The jambs are separate lines so that
    // they stay black whatever the outline colour is.
    auto group = std::make_unique<GeoCompound>();
    group->AddGeometry(region);
    group->AddGeometry(Segment(p[0], p[3], LineStyle()));
    group->AddGeometry(Segment(p[1], p[2], LineStyle()));
    // The closed side of a niche.
    if (openingKind == 3)
        group->AddGeometry(Segment(p[0], p[1], LineStyle()));
    return group;
}

QString OpeningTypeText(OpeningFamily family)
{
    switch (family) {
    case OpeningFamily::Door:
        return QString::fromLatin1(kTypeDoor);
    case OpeningFamily::Window:
        return QString::fromLatin1(kTypeWindow);
    case OpeningFamily::Empty:
        break;
    }
    return QString::fromLatin1(kTypeEmpty);
}

QString OpeningKindName(OpeningFamily family, int kind)
{
    switch (family) {
    case OpeningFamily::Door:
        return DoorKindText(kind);
    case OpeningFamily::Window:
        return WindowKindText(kind);
    case OpeningFamily::Empty:
        break;
    }
    return OpeningKindText(kind);
}

int OpeningKindOf(OpeningFamily family, const QString& name)
{
    // The list is checked first, so an unknown name gives -1 whatever the index functions below
    // return for it.
    if (!Names(family).contains(name))
        return -1;
    switch (family) {
    case OpeningFamily::Door:
        return DoorKindIndexOf(name);
    case OpeningFamily::Window:
        return WindowKindIndexOf(name);
    case OpeningFamily::Empty:
        break;
    }
    return OpeningKindIndexOf(name);
}

std::unique_ptr<engine::Geometry> OpeningSymbol(OpeningFamily family, const GeoRegion& footprint,
                                                int kind)
{
    switch (family) {
    case OpeningFamily::Door:
        return DoorSymbolGeometry(footprint, kind);
    case OpeningFamily::Window:
        return WindowSymbolGeometry(footprint, kind);
    case OpeningFamily::Empty:
        break;
    }
    return OpeningSymbolGeometry(footprint, kind);
}

engine::Style& FamilyStyle(styles::StyleSet& set, OpeningFamily family)
{
    // Returns a reference into the set, so a change made through it changes the set's own style.
    switch (family) {
    case OpeningFamily::Door:
        return set.DoorSymbolStyle();
    case OpeningFamily::Window:
        return set.WindowSymbolStyle();
    case OpeningFamily::Empty:
        break;
    }
    return set.OpeningSymbolStyle();
}

void ApplyFloorSpecColor(engine::Style& style, const QString& floorSpecColor)
{
    // Other names leave the colour as it is.
    if (floorSpecColor == QLatin1String("clBlack"))
        style.Color = kBlack;
    else if (floorSpecColor == QLatin1String("clBlue"))
        style.Color = kSpecBlue;
}

RebuildResult RebuildOpeningSymbol(engine::Recordset& rs, OpeningFamily family,
                                   const GeoRegion& footprint)
{
    // The checks run from the record's fields to the footprint, and nothing is written until a
    // symbol has been built. Round walls are turned away because their symbols need a RoundSpan
    // rather than four corners.
    const int kind = OpeningKindOf(family, FieldText(rs, QString::fromLatin1(kFieldObjName)));
    if (kind < 0)
        return RebuildResult::NotAKind;
    if (FieldText(rs, QString::fromLatin1(kFieldField2)) == QLatin1String(kRoundWallMark))
        return RebuildResult::RoundWall;
    if (footprint.PartCount() < 1)
        return RebuildResult::NoFootprint;
    // The builders add their rings to the region they are given.
    GeoRegion region;
    if (const engine::Style* style = footprint.GetStyle())
        region.SetStyle(*style);
    // Only ring 1 is carried over; the lines of an earlier symbol would otherwise pile up with
    // each rebuild.
    region.AddPart(footprint.GetPart(1));
    const std::unique_ptr<engine::Geometry> symbol = OpeningSymbol(family, region, kind);
    if (!symbol)
        return RebuildResult::Failed;
    // The calls run in this order and stop at the first failure, after which the pending edit is
    // dropped.
    if (!rs.Edit() || !rs.SetGeometry(*symbol) || !rs.Update()) {
        rs.CancelUpdate();
        return RebuildResult::Failed;
    }
    return RebuildResult::Rebuilt;
}

RebuildResult RebuildOpeningRecord(engine::Recordset& rs, OpeningFamily family,
                                   styles::StyleSet& styles, const QString& floorSpecColor)
{
    // Tested here as well as in RebuildOpeningSymbol, so that a record that will not be redrawn
    // leaves the style set untouched.
    if (OpeningKindOf(family, FieldText(rs, QString::fromLatin1(kFieldObjName))) < 0)
        return RebuildResult::NotAKind;
    if (FieldText(rs, QString::fromLatin1(kFieldField2)) == QLatin1String(kRoundWallMark))
        return RebuildResult::RoundWall;
    const engine::GeometryPtr stored = rs.GetGeometry();
    std::unique_ptr<GeoRegion> footprint =
        stored ? OpeningFootprint(*stored, OpeningTypeText(family)) : nullptr;
    if (!footprint)
        return RebuildResult::NoFootprint;
    engine::Style& style = FamilyStyle(styles, family);
    ApplyFloorSpecColor(style, floorSpecColor);
    // The style travels on the footprint, from which RebuildOpeningSymbol copies it. Door kinds 5
    // and 6 and the Empty family then set their own.
    footprint->SetStyle(style);
    return RebuildOpeningSymbol(rs, family, *footprint);
}

} // namespace walls
