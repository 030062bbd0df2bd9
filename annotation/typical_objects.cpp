/*
 * Turns a line, a polygon or a text into a ready-made plan symbol. A table pairs each name with
 * the kind of source it accepts and a builder; TypicalObjectNames lists the names for one kind,
 * and BuildTypicalObject finds the entry by name and runs it. The builders check the source
 * themselves, leave it unchanged and return either a new geometry or a refusal. Those for
 * four-cornered shapes share a path: ReadQuad fetches the corners, Order renames them to turn the
 * symbol, and triangles are added to a group.
 */
#include "annotation/typical_objects.h"

#include "annotation/operation_rules.h"
#include "common/geometry_kernel.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "styles/program_codes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>

namespace annotation {
namespace {

using engine::ColorRef;
using engine::GeoCompound;
using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;
using engine::Style;

// Red sits in the lowest byte, then green, then blue, so 255 alone is pure red and 0 is black.
// Each part must be 0 to 255, or it spills into the next one.
constexpr ColorRef Rgb(int r, int g, int b)
{
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
           (static_cast<ColorRef>(b) << 16);
}

constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlue = Rgb(0, 113, 255);
constexpr ColorRef kRed = Rgb(255, 40, 40);

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The common starting style: builders take a copy and change only what differs, usually the fill
// colour.
Style PlainStyle()
{
    Style s;
    s.Color = 0;
    s.LineWidth = 1;
    s.LineStyle = 0;
    s.FillStyle = 0;
    s.FillTransparent = false;
    s.FillColor = kWhite;
    return s;
}

Point Mid(const Point& a, const Point& b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

double Dist(const Point& a, const Point& b)
{
    return common::Distance(a.X, a.Y, b.X, b.Y);
}

// The point d from p toward q; nothing when they coincide.
std::optional<Point> PointAtDistance(const Point& p, const Point& q, double d)
{
    const double len = Dist(p, q);
    // Two equal points give no direction, and the division below would be by zero.
    if (len == 0.0)
        return std::nullopt;
    // The distance may exceed the gap between the points, and the result then lies beyond q. From
    // (0,0) toward (3,4), len is 5, so d = 10 gives (6,8).
    return Point{p.X + (q.X - p.X) * d / len, p.Y + (q.Y - p.Y) * d / len};
}

// The angle is in degrees, counter-clockwise when positive.
Point Rotated(const Point& p, const Point& c, double angle)
{
    double x = p.X;
    double y = p.Y;
    common::RotatePoint(x, y, c.X, c.Y, angle, p.X, p.Y);
    return {x, y};
}

// p moved by dist along the normal of a→b: kind 1 left, kind 2 right.
Point AlongNormal(int kind, const Point& a, const Point& b, const Point& p, double dist)
{
    double x = p.X;
    double y = p.Y;
    common::OffsetAlongNormal(kind, x, y, a.X, a.Y, b.X, b.Y, p.X, p.Y, dist);
    return {x, y};
}

GeoRegion Triangle(const Point& a, const Point& b, const Point& c, const Style& style)
{
    GeoRegion r(Points({a, b, c}));
    r.SetStyle(style);
    return r;
}

// The four corners of a quadrilateral source, or the refusal.
struct Quad {
    // The region is kept beside the corners because builders also need it for the outline and for
    // the direction of the ring.
    GeoRegion region;
    std::array<Point, 4> p{};
};

std::optional<Quad> ReadQuad(const engine::Geometry& source, bool anyCorners, QString& refusal)
{
    const int type = source.GeometryType();
    if (type != engine::kGeoRegion && type != engine::kGeoRect) {
        refusal = U("Объект не является многоугольником.");
        return std::nullopt;
    }
    Quad q;
    // A rectangle becomes a region first, so the rest has to deal with one type only.
    if (type == engine::kGeoRect)
        q.region = *source.ConvertToRegion(4);
    else
        q.region = static_cast<const GeoRegion&>(source);
    // This way out skips the corner check and leaves p unfilled.
    if (anyCorners)
        return q;
    // A ring repeats its first point at the end, so four corners make five points. Only the first
    // part is examined; any other parts stay in the region and so appear in the outline.
    if (q.region.PartCount() < 1 || q.region.GetPart(1).Count() != 5) {
        refusal = U("Объект должен иметь 4 точки.");
        return std::nullopt;
    }
    const Points ring = q.region.GetPart(1);
    for (int i = 0; i < 4; ++i)
        q.p[static_cast<std::size_t>(i)] = ring.Item(i + 1);
    return q;
}

// Corners renamed by the type: order[k] is the 1-based source corner that becomes corner k.
std::array<Point, 4> Order(const std::array<Point, 4>& p, std::array<int, 4> order)
{
    std::array<Point, 4> out;
    // With order {4, 1, 2, 3}, source corner 4 becomes the first corner and source corner 1 the
    // second.
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = p[static_cast<std::size_t>(order[k] - 1)];
    return out;
}

// Each order is a cyclic shift, so neighbours stay neighbours and the ring keeps its direction;
// only the starting corner changes. In TwoColourSplit the first colour thus lies at source corner
// 1, 4, 3 or 2 for types 1 to 4. Any other number counts as type 1.
std::array<int, 4> ChimneyOrder(int typeNo)
{
    switch (typeNo) {
    case 2:
        return {4, 1, 2, 3};
    case 3:
        return {3, 4, 1, 2};
    case 4:
        return {2, 3, 4, 1};
    default:
        return {1, 2, 3, 4};
    }
}

// Works on a copy, so the region passed in keeps its own style.
GeoRegion PlainOutline(const GeoRegion& region)
{
    GeoRegion r = region;
    r.SetStyle(PlainStyle());
    return r;
}

BuildResult Refused(const QString& reason)
{
    return {nullptr, reason};
}

// Cuts the quadrilateral along the diagonal from its second to its fourth renamed corner. The half
// at the first corner gets f1 and the other gets f2. For type 2 the renamed corners are 4, 1, 2,
// 3, so the cut runs between source corners 1 and 3.
BuildResult TwoColourSplit(const engine::Geometry& source, int typeNo, bool withInset, ColorRef f1,
                           ColorRef f2)
{
    QString refusal;
    std::optional<Quad> quad = ReadQuad(source, false, refusal);
    if (!quad)
        return Refused(refusal);
    std::array<Point, 4> q = Order(quad->p, ChimneyOrder(typeNo));
    auto group = std::make_unique<GeoCompound>();
    if (withInset) {
        // The inset is 0.1 from the sides. The helper can fail without a wording, and the refusal
        // is then empty.
        std::optional<std::array<Point, 4>> inner = ConvertQuadHelper(q, 0.1, &refusal);
        if (!inner)
            return Refused(refusal);
        q = *inner;
        // The outline uses the full source, not the inset corners, and enters the group ahead of
        // the triangles because it has a white fill.
        group->AddGeometry(PlainOutline(quad->region));
    }
    Style s = PlainStyle();
    s.FillColor = f1;
    group->AddGeometry(Triangle(q[0], q[3], q[1], s));
    s.FillColor = f2;
    group->AddGeometry(Triangle(q[2], q[1], q[3], s));
    return {std::move(group), QString()};
}

// Checks the count first, so that a text with no parts gives nothing.
std::optional<engine::TextPart> FirstPart(const engine::GeoText& text)
{
    if (text.PartCount() < 1)
        return std::nullopt;
    return text.GetPart(1);
}

} // namespace

// Finds the point inside a corner at a, given b on one side and c on the other. A line from a at
// 45 degrees meets the perpendicular to a-b at b; c only decides on which side. For a = (0,0), b =
// (0.1,0) and c = (0,0.1) the result is (0.1,0.1). The angle is fixed, so the point is equally far
// from both sides only when the corner is a right one.
std::optional<Point> ConversionIntersection(const Point& a, const Point& b, const Point& c,
                                            QString* refusal)
{
    const int side = common::SideOfLine(b.X, b.Y, c.X, c.Y, a.X, a.Y);
    // All three points on one line: there is no inner side to choose.
    if (side == 0) {
        if (refusal)
            *refusal = U("Направление не определено.");
        return std::nullopt;
    }
    const Point r1 = Rotated(b, a, side == 1 ? 45.0 : 315.0);
    const Point r2 = Rotated(a, b, side == 1 ? 270.0 : 90.0);
    double x = 0;
    double y = 0;
    if (!common::IntersectLines(x, y, a.X, a.Y, r1.X, r1.Y, b.X, b.Y, r2.X, r2.Y)) {
        if (refusal)
            *refusal = U("Невозможно создать точку пересечения.");
        return std::nullopt;
    }
    return Point{x, y};
}

// Moves each corner inward by d along both of its sides. A rectangle (0,0), (0,3), (2,3), (2,0)
// with d = 0.1 becomes (0.1,0.1), (0.1,2.9), (1.9,2.9), (1.9,0.1). Returns nothing if any corner
// fails; the refusal is filled only when ConversionIntersection was the one to fail.
std::optional<std::array<Point, 4>> ConvertQuadHelper(const std::array<Point, 4>& p, double d,
                                                      QString* refusal)
{
    if (Dist(p[0], p[1]) < d || Dist(p[0], p[2]) < d)
        return std::nullopt;
    // Corner k: toward the first neighbour, toward the second.
    const int toward[4][2] = {{4, 2}, {1, 3}, {2, 4}, {1, 3}};
    std::array<Point, 4> inner;
    for (std::size_t k = 0; k < 4; ++k) {
        // Both helper points are measured from the original corners, so a corner already moved
        // does not affect the next. Which neighbour comes first does not matter for the side, as
        // ConversionIntersection works that out.
        const std::optional<Point> b =
            PointAtDistance(p[k], p[static_cast<std::size_t>(toward[k][0] - 1)], d);
        const std::optional<Point> c =
            PointAtDistance(p[k], p[static_cast<std::size_t>(toward[k][1] - 1)], d);
        if (!b || !c)
            return std::nullopt;
        const std::optional<Point> x = ConversionIntersection(p[k], *b, *c, refusal);
        if (!x)
            return std::nullopt;
        inner[k] = *x;
    }
    return inner;
}

BuildResult ConvertToGate(const engine::Geometry& source)
{
    if (source.GeometryType() != engine::kGeoLine)
        return Refused(U("Объект не является линией."));
    const Points part = static_cast<const GeoLine&>(source).GetPart(1);
    if (part.Count() != 2)
        return Refused(U("Линия должна иметь 2 точки."));
    const Point p1 = part.Item(1);
    const Point p2 = part.Item(2);
    const Point m = Mid(p1, p2);
    // The cross stroke reaches 0.5 to each side of the middle, whatever the length of the line.
    // For (0,0) to (4,0) it runs from (2,0.5) to (2,-0.5).
    const Point l = AlongNormal(1, p1, m, m, 0.5);
    const Point r = AlongNormal(2, p1, m, m, 0.5);
    auto group = std::make_unique<GeoCompound>();
    Style s = PlainStyle();
    s.LineStyle = styles::kLiftDoorLine;
    GeoLine gate(Points({p1, p2}));
    gate.SetStyle(s);
    group->AddGeometry(gate);
    // The special line style belongs to the gate line alone; the stroke goes back to the plain
    // one.
    s.LineStyle = 0;
    GeoLine stroke(Points({l, r}));
    stroke.SetStyle(s);
    group->AddGeometry(stroke);
    return {std::move(group), QString()};
}

// Puts a flat triangle on each of two opposite sides: 1-2 and 4-3 for type 1, 4-1 and 3-2 for type
// 2.
BuildResult ConvertToCanopy(const engine::Geometry& source, int typeNo, ColorRef fill)
{
    QString refusal;
    std::optional<Quad> quad = ReadQuad(source, false, refusal);
    if (!quad)
        return Refused(refusal);
    const std::array<Point, 4> c = Order(quad->p, typeNo == 2 ? std::array<int, 4>{4, 1, 2, 3}
                                                              : std::array<int, 4>{1, 2, 3, 4});
    const Point &a = c[0], &b = c[1], &cc = c[2], &d = c[3];
    // Read from the source ring; renaming the corners does not change it, since both orders are
    // cyclic.
    const int dir = PartOrientation(quad->region.GetPart(1));
    const Point m1 = Mid(a, b);
    const Point m2 = Mid(d, cc);
    auto group = std::make_unique<GeoCompound>();
    group->AddGeometry(PlainOutline(quad->region));
    Style s = PlainStyle();
    s.FillColor = fill;
    // The height of the triangles grows with the diagonal up to a limit: a 3 by 4 rectangle has a
    // diagonal of 5 and gets 0.5, and from a diagonal of 6 on it stays at 0.6.
    const double h = std::min(0.1 * Dist(a, cc), 0.6);
    // Sides a-b and d-cc run the same way on opposite edges, so their peaks need opposite normals.
    // The ring's direction decides which is which; with one fixed choice, the peaks would change
    // between inside and outside with the direction of drawing.
    const Point t1 = AlongNormal(dir == 3 ? 2 : 1, a, b, m1, h);
    group->AddGeometry(Triangle(a, b, t1, s));
    const Point t2 = AlongNormal(dir == 3 ? 1 : 2, d, cc, m2, h);
    group->AddGeometry(Triangle(d, cc, t2, s));
    return {std::move(group), QString()};
}

BuildResult ConvertToBasement(const engine::Geometry& source)
{
    const int type = source.GeometryType();
    if (type != engine::kGeoRegion && type != engine::kGeoRect)
        return Refused(U("Объект не является многоугольником."));
    // Only the style changes, so the result keeps the type and all the points of the source. That
    // is why any number of corners will do here and no group is made.
    engine::GeometryPtr g = source.Clone();
    Style s = PlainStyle();
    s.Color = kBlue;
    s.LineStyle = styles::kBasementContourLine;
    s.FillStyle = 1;
    g->SetStyle(s);
    return {std::move(g), QString()};
}

BuildResult ConvertToGazebo(const engine::Geometry& source)
{
    QString refusal;
    std::optional<Quad> quad = ReadQuad(source, false, refusal);
    if (!quad)
        return Refused(refusal);
    const auto& [a, b, c, d] = quad->p;
    // The two diagonals have separate midpoints because they coincide only in a parallelogram.
    const Point o = Mid(a, c);
    const Point o2 = Mid(b, d);
    auto group = std::make_unique<GeoCompound>();
    group->AddGeometry(PlainOutline(quad->region));
    // Taking the middle twice gives a quarter of the way to the centre: corner (0,0) and centre
    // (4,4) give (1,1).
    const auto quarter = [](const Point& corner, const Point& centre) {
        return Mid(corner, Mid(corner, centre));
    };
    for (const auto& [corner, centre] :
         {std::pair{a, o}, std::pair{c, o}, std::pair{d, o2}, std::pair{b, o2}})
        group->AddGeometry(GeoLine(Points({corner, quarter(corner, centre)})));
    return {std::move(group), QString()};
}

BuildResult ConvertToChimney(const engine::Geometry& source, int typeNo, bool withInset)
{
    return TwoColourSplit(source, typeNo, withInset, 0, kWhite);
}

BuildResult ConvertToStoveHeating(const engine::Geometry& source, int typeNo, bool withInset)
{
    return TwoColourSplit(source, typeNo, withInset, kBlue, kRed);
}

BuildResult ConvertToStove(const engine::Geometry& source, int typeNo)
{
    QString refusal;
    std::optional<Quad> quad = ReadQuad(source, false, refusal);
    if (!quad)
        return Refused(refusal);
    // Types 2 and 3 stand the other way round from ChimneyOrder, so the two orders are not
    // interchangeable.
    std::array<int, 4> order{1, 2, 3, 4};
    if (typeNo == 2)
        order = {3, 4, 1, 2};
    else if (typeNo == 3)
        order = {4, 1, 2, 3};
    else if (typeNo == 4)
        order = {2, 3, 4, 1};
    const std::array<Point, 4> q = Order(quad->p, order);
    const Point &a = q[0], &b = q[1], &c = q[2], &d = q[3];
    // Side a-d must be at least as long as a-b, since the circles are sized from a-b and would
    // cross the diagonal if a-d were much shorter. In a rectangle, types 1 and 2 need side 2-3 to
    // be the longer one, types 3 and 4 side 1-2; a square suits all four.
    if (Dist(a, d) < Dist(a, b))
        return Refused(U("Ширина объекта больше высоты."));
    auto group = std::make_unique<GeoCompound>();
    Style s = PlainStyle();
    s.FillColor = kBlue;
    group->AddGeometry(Triangle(a, d, b, s));
    s.FillColor = kRed;
    group->AddGeometry(Triangle(c, b, d, s));
    s.LineStyle = 5;
    s.FillColor = kWhite;
    s.FillStyle = 0;
    // For a-b = 1, r is 0.4: in a right-angled corner the circle's centre lies 0.4 from both sides
    // and its radius is about 0.133. In a square the centre is about 0.141 from the diagonal, so
    // the circle just fits into its triangle.
    const double r = Dist(a, b) / 2.5;
    for (const auto& [corner, side1, side2] : {std::tuple{a, b, d}, std::tuple{c, d, b}}) {
        const std::optional<Point> p1 = PointAtDistance(corner, side1, r);
        const std::optional<Point> p2 = PointAtDistance(corner, side2, r);
        if (!p1 || !p2)
            return Refused(U("Направление не определено."));
        const std::optional<Point> centre = ConversionIntersection(corner, *p1, *p2, &refusal);
        if (!centre)
            return Refused(refusal);
        std::unique_ptr<GeoRegion> circle = engine::GeoCircle(*centre, r / 3).ConvertToRegion(360);
        circle->SetStyle(s);
        group->AddGeometry(*circle);
    }
    return {std::move(group), QString()};
}

// Only the direction and the inner point of the source line matter; its length does not change the
// size. The arrow is built upright with its north tip at the first point, then turned, scaled and
// moved into place, in that order.
BuildResult ConvertToNorthArrow(const engine::Geometry& source, const BuildContext& context)
{
    if (source.GeometryType() != engine::kGeoLine)
        return Refused(U("Объект не является линией."));
    const Points part = static_cast<const GeoLine&>(source).GetPart(1);
    if (part.Count() != 2)
        return Refused(U("Линия должна иметь 2 точки."));
    const Point p1 = part.Item(1);
    const Point p2 = part.Item(2);
    // Kept from the start as the place where the finished arrow has to end up.
    const Point ip = source.InnerPoint();
    const double alpha = common::AngleBetween(p1.X, p1.Y, p1.X + 10, p1.Y, p2.X, p2.Y);

    const Point n = p1;
    // The arrow is 7.6 high, and the east and west tips lie 3.8 from its centre. The optionals
    // here are dereferenced unchecked because the points are built at fixed non-zero distances
    // from each other.
    const Point s = *PointAtDistance(n, {n.X, n.Y - 100}, 7.6);
    const Point c = Mid(n, s);
    const Point e = AlongNormal(1, n, c, c, 3.8);
    const Point w = AlongNormal(1, s, c, c, 3.8);
    // Turning a main tip by 45 degrees about the centre gives the next diagonal: north leads to
    // north-west, east to north-east. These points, 0.5 from the centre, are where neighbouring
    // rays meet.
    const auto inner = [&](const Point& x) { return *PointAtDistance(c, Rotated(x, c, 45), 0.5); };
    const Point iNW = inner(n), iNE = inner(e), iSE = inner(s), iSW = inner(w);
    const auto tip = [&](const Point& i) { return *PointAtDistance(c, i, 3.4); };
    const Point oNE = tip(iNE), oSE = tip(iSE), oSW = tip(iSW), oNW = tip(iNW);
    // The base of each diagonal ray spreads 0.3 from its inner point toward the two neighbouring
    // main tips.
    const auto near = [](const Point& from, const Point& to) {
        return *PointAtDistance(from, to, 0.3);
    };
    const Point nNE = near(iNE, n), eNE = near(iNE, e), eSE = near(iSE, e), sSE = near(iSE, s);
    const Point sSW = near(iSW, s), wSW = near(iSW, w), wNW = near(iNW, w), nNW = near(iNW, n);

    auto group = std::make_unique<GeoCompound>();
    Style st = PlainStyle();
    // Each of the eight rays is split lengthwise into two triangles. The white halves are added
    // here and the black ones after the fill colour changes, sixteen in all.
    group->AddGeometry(Triangle(n, c, iNW, st));
    group->AddGeometry(Triangle(e, c, iNE, st));
    group->AddGeometry(Triangle(s, c, iSE, st));
    group->AddGeometry(Triangle(w, c, iSW, st));
    group->AddGeometry(Triangle(oNE, iNE, nNE, st));
    group->AddGeometry(Triangle(oSE, iSE, eSE, st));
    group->AddGeometry(Triangle(oSW, iSW, sSW, st));
    group->AddGeometry(Triangle(oNW, iNW, wNW, st));
    st.FillColor = 0;
    group->AddGeometry(Triangle(n, c, iNE, st));
    group->AddGeometry(Triangle(e, c, iSE, st));
    group->AddGeometry(Triangle(s, c, iSW, st));
    group->AddGeometry(Triangle(w, c, iNW, st));
    group->AddGeometry(Triangle(oNE, iNE, eNE, st));
    group->AddGeometry(Triangle(oSE, iSE, sSE, st));
    group->AddGeometry(Triangle(oSW, iSW, wSW, st));
    group->AddGeometry(Triangle(oNW, iNW, nNW, st));
    engine::TextStyle ts;
    ts.FontName = QStringLiteral("GOST type A");
    ts.Color = 0;
    ts.FixedSize = false;
    ts.BackColor = kWhite;
    ts.FontHeight = 1.5;
    ts.FontWidth = 0;
    // The spaces in the east and west letters are part of the text and hold them off the tips.
    for (const auto& [letter, at, align] : {std::tuple{U("С"), n, 7}, std::tuple{U("Ю"), s, 1},
                                            std::tuple{U(" В"), e, 3}, std::tuple{U("З "), w, 5}}) {
        engine::GeoText text;
        ts.Align = align;
        text.SetTextStyle(ts);
        text.AddPart({.Text = letter, .X = at.X, .Y = at.Y, .Angle = 0});
        group->AddGeometry(text);
    }
    // The two turns add up to alpha + 270 degrees. For alpha = 90 that is a full circle, and the
    // arrow stands as it was built, north up.
    group->Rotate(n, alpha + 90);
    group->Rotate(group->InnerPoint(), 180);
    // On an ordinary floor the arrow shrinks to a fifth, so its 7.6 becomes 1.52.
    if (!context.specialFloor)
        group->Scale(0.2, 0.2);
    // Measured only now, because the turns and the scaling shift the inner point. The move then
    // brings it onto that of the source line.
    const Point gi = group->InnerPoint();
    group->Offset(ip.X - gi.X, ip.Y - gi.Y);
    return {std::move(group), QString()};
}

// Gives the size of the first part's text and a base point that depends on its alignment. It may
// rewrite the style of the geometry passed in, so callers should hand over a copy if the original
// must stay as it is. Returns nothing for a text without wording.
std::optional<TextBox> MeasureTextBox(engine::Geometry& geometry, double viewScale)
{
    auto& text = static_cast<engine::GeoText&>(geometry);
    engine::TextStyle& style = text.GetTextStyle();
    // A fixed-size font has no size in map units, so it is converted at the current view scale:
    // size 12 at scale 0.002 gives 12 / 20 = 0.6. The check for a positive scale prevents a
    // division by zero. The style is a reference, so the change stays in the geometry.
    if (style.FixedSize && viewScale > 0) {
        style.FixedSize = false;
        style.FontHeight = style.FixedFontSize / (10000.0 * viewScale);
        style.FontWidth = 0;
    }
    const engine::TextStyle copy = style;
    const std::optional<engine::TextPart> first = FirstPart(text);
    if (!first || first->Text.isEmpty())
        return std::nullopt;
    const int code = copy.Align;
    const double k1 = 6.89825;
    const double k2 = 3.449975;
    TextBox box;
    // Unturned text can be measured directly. The base point starts at the left bottom of the
    // bounds and is shifted by alignment: for code 4, W = 7 and H = 3 it moves about 1.01 right
    // and 1 up.
    if (first->Angle == 0) {
        const engine::Rect b = text.Bounds();
        box.W = b.Width();
        box.H = b.Height();
        const Point l{b.Left, b.Bottom};
        Point at = l;
        switch (code) {
        case 1:
        case 7:
            at = {l.X + box.W / k1, l.Y};
            break;
        case 2:
        case 8:
            at = {l.X + box.W / k2, l.Y};
            break;
        case 3:
            at = {l.X, l.Y + box.H / 3};
            break;
        case 4:
            at = {l.X + box.W / k1, l.Y + box.H / 3};
            break;
        case 5:
            at = {l.X + box.W / k2, l.Y + box.H / 3};
            break;
        default:
            break;
        }
        box.X = at.X;
        box.Y = at.Y;
        return box;
    }
    // The bounds of a turned text enclose it upright and are not its own width and height. A copy
    // at angle 0, with the style already converted, gives the true ones.
    engine::GeoText scratch;
    scratch.SetTextStyle(copy);
    engine::TextPart flat = *first;
    flat.Angle = 0;
    scratch.AddPart(flat);
    const engine::Rect b = scratch.Bounds();
    box.W = b.Width();
    box.H = b.Height();
    const Point c1 = b.Corner1();
    const double theta = first->Angle;
    const Point a{first->X, first->Y};
    // A second point 0.1 from the anchor along the text, needed only to give the direction; e is
    // that distance.
    const Point r = Rotated({a.X + 0.1, a.Y}, a, theta);
    const double e = Dist(a, r);
    // The parallel on the right-hand side of a segment.
    const auto parallel = [](const Point& p, const Point& q, double dist) {
        return std::pair{AlongNormal(2, p, q, p, dist), AlongNormal(2, p, q, q, dist)};
    };
    const auto along = [](const Point& p, const Point& q, double d) {
        return PointAtDistance(p, q, d);
    };
    std::optional<Point> at;
    // An edge of the full width with the anchor in its middle: for a width of 4 it goes 2 ahead
    // and then 4 back, from -2 to 2.
    const auto centreEdge = [&]() -> std::optional<std::pair<Point, Point>> {
        const std::optional<Point> e2 = along(a, r, box.W / 2);
        if (!e2)
            return std::nullopt;
        const std::optional<Point> e1 = along(*e2, a, box.W);
        if (!e1)
            return std::nullopt;
        return std::pair{*e1, *e2};
    };
    // An edge of the full width that ends at the anchor. It is measured back from r, so e is
    // added: for a width of 4 it goes 4.1 back from 0.1, to -4.
    const auto rightEdge = [&]() -> std::optional<std::pair<Point, Point>> {
        const std::optional<Point> e1 = along(r, a, box.W + e);
        if (!e1)
            return std::nullopt;
        return std::pair{*e1, a};
    };
    switch (code) {
    case 0: {
        const Point r0 = Rotated({c1.X + 0.1, c1.Y}, c1, theta);
        const std::optional<Point> end = along(c1, r0, box.W);
        if (end)
            at = parallel(c1, *end, box.H).first;
        break;
    }
    case 1:
    case 4:
        if (const auto edge = centreEdge()) {
            // The edge moves to the right of the text direction by the whole height for code 1 and
            // by a third of it for code 4. Codes 7 and 8 below use their edges unmoved.
            const auto [p, q] = parallel(edge->first, edge->second, code == 1 ? box.H : box.H / 3);
            at = along(p, q, box.W / k1);
        }
        break;
    case 2:
    case 5:
        if (const auto edge = rightEdge()) {
            const auto [p, q] = parallel(edge->first, edge->second, code == 2 ? box.H : box.H / 3);
            at = along(p, q, box.W / k2);
        }
        break;
    case 3:
    case 6:
        at = a;
        break;
    case 7:
        if (const auto edge = centreEdge())
            at = along(edge->first, edge->second, box.W / k1);
        break;
    case 8:
        if (const auto edge = rightEdge())
            at = along(edge->first, edge->second, box.W / k2);
        break;
    default:
        at = r;
        break;
    }
    // Empty when a direction could not be formed, for example with a width of 0.
    if (!at)
        return std::nullopt;
    box.X = at->X;
    box.Y = at->Y;
    return box;
}

BuildResult ConvertToTextOutline(const engine::Geometry& source, ColorRef pen,
                                 const BuildContext& context)
{
    if (source.GeometryType() != engine::kGeoText)
        return Refused(U("Объект не является текстом."));
    // An empty text has nothing to go round.
    const std::optional<engine::TextPart> first =
        FirstPart(static_cast<const engine::GeoText&>(source));
    // Checked before measuring so that an empty text gets its own wording; MeasureTextBox would
    // only return nothing.
    if (!first || first->Text.isEmpty())
        return Refused(U("Текст пустой."));
    // Measuring may turn a fixed font size into a map size. The clone takes that change and goes
    // into the group with it, while the source stays as it was.
    engine::GeometryPtr text = source.Clone();
    const std::optional<TextBox> box = MeasureTextBox(*text, context.viewScale);
    if (!box)
        return Refused(U("Не удалось определить размеры текста."));
    Style s = PlainStyle();
    s.Color = pen;
    s.SymbolCode = styles::kReferencePointSymbol;
    const Point centre{box->X + box->W / 2, box->Y + box->H / 2};
    // The radius is the longer side plus a tenth: a text 4 wide and 1 high gets 4.4.
    double radius = std::max(box->W, box->H);
    radius = radius / 10 + radius;
    std::unique_ptr<GeoRegion> circle =
        engine::GeoCircle(centre, radius).ConvertToRegion(context.segments);
    circle->SetStyle(s);
    auto group = std::make_unique<GeoCompound>();
    group->AddGeometry(*circle);
    group->AddGeometry(*text);
    return {std::move(group), QString()};
}

// The numbers returned here are the kind values in the TypicalObjects table, so both must change
// together. A negative result means the shape cannot be converted.
int ConvSourceKind(int type)
{
    switch (type) {
    case engine::kGeoLine:
        return 0;
    case engine::kGeoRegion:
    case engine::kGeoRect:
        return 1;
    case engine::kGeoText:
        return 2;
    default:
        return -1;
    }
}

namespace {

struct TypicalObject {
    int kind;
    // Not owned: the characters must live as long as the table, which is why they are literals or
    // come from a static list.
    const char* name;
    std::function<BuildResult(const engine::Geometry&, const BuildContext&)> build;
};

const std::vector<TypicalObject>& TypicalObjects()
{
    using G = const engine::Geometry&;
    using C = const BuildContext&;
    static const std::vector<TypicalObject> table = [] {
        std::vector<TypicalObject> t;
        t.push_back({0, "Напрямок Пн-Пд", [](G g, C c) { return ConvertToNorthArrow(g, c); }});
        t.push_back({0, "Хвіртка", [](G g, C) { return ConvertToGate(g); }});
        const ColorRef canopies[] = {Rgb(184, 235, 255), Rgb(255, 255, 189), Rgb(231, 227, 231)};
        // Static so that the c_str() pointers in the table stay valid after this lambda returns;
        // the list must not change once it is filled.
        static const std::vector<std::string> names = [] {
            std::vector<std::string> n;
            for (const char* base : {"Навіс", "Навіс2", "Навіс3"}) {
                n.emplace_back(base);
                n.emplace_back(std::string(base) + " [тип 2]");
            }
            for (const char* base :
                 {"Димовідвід", "Димовідвід2", "Пічне опалення", "Пічне опалення2", "Піч"}) {
                n.emplace_back(base);
                for (const char* suffix : {" [тип 2]", " [тип 3]", " [тип 4]"})
                    n.emplace_back(std::string(base) + suffix);
            }
            return n;
        }();
        // One counter walks through all 26 names, so the loops below must add entries in exactly
        // the order the names were made: 6, 8, 8 and 4. Index 11, for instance, is "Димовідвід2
        // [тип 2]" and meets inset false with type 2.
        std::size_t k = 0;
        for (const ColorRef fill : canopies) {
            // The loop variables are captured by value because the builders run long after the
            // loop has ended.
            t.push_back(
                {1, names[k++].c_str(), [fill](G g, C) { return ConvertToCanopy(g, 1, fill); }});
            t.push_back(
                {1, names[k++].c_str(), [fill](G g, C) { return ConvertToCanopy(g, 2, fill); }});
        }
        t.push_back({1, "Підвал", [](G g, C) { return ConvertToBasement(g); }});
        t.push_back({1, "Альтанка", [](G g, C) { return ConvertToGazebo(g); }});
        for (bool inset : {true, false})
            for (int type = 1; type <= 4; ++type)
                t.push_back({1, names[k++].c_str(),
                             [inset, type](G g, C) { return ConvertToChimney(g, type, inset); }});
        for (bool inset : {true, false})
            for (int type = 1; type <= 4; ++type)
                t.push_back({1, names[k++].c_str(), [inset, type](G g, C) {
                                 return ConvertToStoveHeating(g, type, inset);
                             }});
        for (int type = 1; type <= 4; ++type)
            t.push_back(
                {1, names[k++].c_str(), [type](G g, C) { return ConvertToStove(g, type); }});
        t.push_back(
            {2, "Контур текста черный", [](G g, C c) { return ConvertToTextOutline(g, 0, c); }});
        // The pen 255 is pure red, as red is the lowest byte of a colour.
        t.push_back(
            {2, "Контур текста красный", [](G g, C c) { return ConvertToTextOutline(g, 255, c); }});
        return t;
    }();
    return table;
}

} // namespace

// Keeps the order of the table, so an index into this list stays valid between calls.
std::vector<QString> TypicalObjectNames(int kind)
{
    std::vector<QString> out;
    for (const TypicalObject& t : TypicalObjects())
        if (t.kind == kind)
            out.push_back(QString::fromUtf8(t.name));
    return out;
}

// The name alone is the key and the kind is not checked here, so names must be unique across
// kinds; of two equal ones the first would win. An unknown name gives neither geometry nor
// refusal.
BuildResult BuildTypicalObject(const QString& name, const engine::Geometry& source,
                               const BuildContext& context)
{
    for (const TypicalObject& t : TypicalObjects())
        if (name == QString::fromUtf8(t.name))
            return t.build(source, context);
    return {};
}

} // namespace annotation
