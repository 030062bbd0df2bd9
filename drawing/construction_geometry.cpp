/*
 * Turns picked points plus typed angles and lengths into a constructed point, or into the refusal
 * text that says why there is none. Where two base points are needed, their coinciding is refused
 * first; ConstructionSide then reduces the side point to 1 or 2, and that number mirrors the turn,
 * the offset or the choice of crossing. Rotated and Along wrap the out-parameters of the kernel
 * calls. The remaining routines split a line, measure a rotation and vote on the orientation of a
 * ring; they read their arguments and return new values, so no state is shared between calls.
 */
#include "drawing/construction_geometry.h"

#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

engine::Point Rotated(const engine::Point& centre, double angle, const engine::Point& p)
{
    // A whole turn is no turn: 360 − 0 must give the point itself, not a rounding of it.
    angle = std::fmod(angle, 360.0);
    engine::Point r;
    common::RotatePoint(r.X, r.Y, centre.X, centre.Y, angle, p.X, p.Y);
    return r;
}

// The direction comes from a → b and the start from a separate point, so a and b need not lie at
// the distance that is measured; callers pass points that only mark a direction.
engine::Point Along(const engine::Point& a, const engine::Point& b, const engine::Point& from,
                    double distance)
{
    engine::Point r;
    common::PointAlongLine(2, r.X, r.Y, a.X, a.Y, b.X, b.Y, from.X, from.Y, distance);
    return r;
}

} // namespace

QString SamePointsRefusal()
{
    return U("Опорные точки совпадают.");
}

QString CirclesMissRefusal()
{
    return U("Невозможно создать точку пересечения, окружности не пересеклись.");
}

QString CirclesSideRefusal()
{
    // The word keeps its Latin "c", as the program has always written it.
    return U("Невозможно создать точку пересечения, точки переcечения окружностей\r"
             "не совпали с заданным направлением.");
}

int ConstructionSide(const engine::Point& a, const engine::Point& b, const engine::Point& d)
{
    // Any answer other than 1 becomes 2, so a side point exactly on the base line builds to the
    // right of a → b instead of being refused.
    return common::SideOfLine(a.X, a.Y, b.X, b.Y, d.X, d.Y) == 1 ? 1 : 2;
}

ConstructedPoint PointByDistance(const engine::Point& a, const engine::Point& d, double l)
{
    // Without a second point there is no direction to go in.
    if (a == d)
        return ConstructedPoint::Refused(SamePointsRefusal());
    return ConstructedPoint::At(Along(a, d, a, l));
}

ConstructedPoint MiddlePoint(const engine::Point& a, const engine::Point& b)
{
    if (a == b)
        return ConstructedPoint::Refused(SamePointsRefusal());
    return ConstructedPoint::At({(a.X + b.X) / 2, (a.Y + b.Y) / 2});
}

ConstructedPoint PerpendicularPoint(const engine::Point& a, const engine::Point& b,
                                    const engine::Point& d, double l1, double l2)
{
    if (a == b)
        return ConstructedPoint::Refused(SamePointsRefusal());
    const int side = ConstructionSide(a, b, d);
    const engine::Point foot = Along(a, b, a, l1);
    engine::Point r;
    // With a = (0, 0), b = (10, 0), d above the line, l1 = 4 and l2 = 3, the foot is (4, 0) and
    // the result (4, 3).
    common::OffsetAlongNormal(side, r.X, r.Y, a.X, a.Y, b.X, b.Y, foot.X, foot.Y, l2);
    return ConstructedPoint::At(r);
}

engine::Point SurveyPoint(const engine::Point& a, const engine::Point& d, double angle, double l)
{
    // Only the direction of this helper point matters, since l is measured from a afterwards; any
    // positive offset would do.
    const engine::Point north{a.X, a.Y + 10};
    const int side = ConstructionSide(a, north, d);
    // Positive turns run counter-clockwise, so the right-hand side takes the complement: 30 on
    // side 2 becomes 330.
    const engine::Point r = Rotated(a, side == 1 ? angle : 360 - angle, north);
    return Along(a, r, a, l);
}

ConstructedPoint PolarPoint(const engine::Point& a, const engine::Point& b, const engine::Point& d,
                            double angle, double l)
{
    if (a == b)
        return ConstructedPoint::Refused(SamePointsRefusal());
    const int side = ConstructionSide(a, b, d);
    const engine::Point r = Rotated(a, side == 1 ? angle : 360 - angle, b);
    return ConstructedPoint::At(Along(a, r, a, l));
}

ConstructedPoint NotchByAngle(const engine::Point& a, const engine::Point& b,
                              const engine::Point& d, double angle1, double angle2)
{
    if (a == b)
        return ConstructedPoint::Refused(SamePointsRefusal());
    const int side = ConstructionSide(a, b, d);
    const engine::Point r1 = Rotated(a, side == 1 ? angle1 : 360 - angle1, b);
    // Seen from b the base line points back to a, so the turn is the mirror of the one at a. With
    // a = (0, 0), b = (10, 0), d above and both angles 45, the rays turn by 45 and 315 and cross
    // at (5, 5).
    const engine::Point r2 = Rotated(b, side == 1 ? 360 - angle2 : angle2, a);
    engine::Point p;
    if (!common::IntersectLines(p.X, p.Y, a.X, a.Y, r1.X, r1.Y, b.X, b.Y, r2.X, r2.Y))
        return ConstructedPoint::Refused(U("Невозможно создать точку пересечения."));
    return ConstructedPoint::At(p);
}

std::vector<engine::Point> CircleIntersections(const engine::Point& c1, double r1,
                                               const engine::Point& c2, double r2)
{
    const double dx = c2.X - c1.X;
    const double dy = c2.Y - c1.Y;
    const double dist = std::hypot(dx, dy);
    // Must come before the divisions by dist below; concentric circles and radii of zero or less
    // count as having no crossing.
    if (dist == 0 || r1 <= 0 || r2 <= 0)
        return {};
    // Touching circles measured in the field rarely meet exactly; a relative tolerance keeps
    // a sum equal to the base distance a single point.
    const double tol = 1e-9 * std::max({r1, r2, dist});
    if (dist > r1 + r2 + tol || dist < std::abs(r1 - r2) - tol)
        return {};
    // Signed distance from c1 to the chord through the crossings. For radii 3 and 4 at distance 5
    // it is 18 / 10 = 1.8, and h2 is 9 − 3.24 = 5.76, so h is 2.4. It is negative when the chord
    // lies behind c1.
    const double along = (r1 * r1 - r2 * r2 + dist * dist) / (2 * dist);
    const double h2 = r1 * r1 - along * along;
    const engine::Point m{c1.X + along * dx / dist, c1.Y + along * dy / dist};
    // This also catches an h2 that the tolerance let slip below zero, which the square root could
    // not take.
    if (h2 <= tol * std::max(r1, r2) || std::abs(dist - (r1 + r2)) <= tol ||
        std::abs(dist - std::abs(r1 - r2)) <= tol)
        return {m};
    const double h = std::sqrt(h2);
    // Left of c1 → c2 first.
    return {{m.X - h * dy / dist, m.Y + h * dx / dist}, {m.X + h * dy / dist, m.Y - h * dx / dist}};
}

ConstructedPoint NotchByLine(const engine::Point& a, const engine::Point& b, const engine::Point& d,
                             double r1, double r2)
{
    if (a == b)
        return ConstructedPoint::Refused(SamePointsRefusal());
    const int side = ConstructionSide(a, b, d);
    const std::vector<engine::Point> crossings = CircleIntersections(a, r1, b, r2);
    if (crossings.empty())
        return ConstructedPoint::RefusedWhole(CirclesMissRefusal());
    // A touching point lies on the base line, give or take rounding, so a side test here would
    // wrongly turn it down for a side point on the left.
    if (crossings.size() == 1)
        return ConstructedPoint::At(crossings.front());
    for (const engine::Point& p : crossings) {
        if (ConstructionSide(a, b, p) == side)
            return ConstructedPoint::At(p);
    }
    return ConstructedPoint::RefusedWhole(CirclesSideRefusal());
}

double SegmentDirection(const engine::Point& a, const engine::Point& b)
{
    if (a == b)
        return 0;
    const double deg = std::atan2(b.Y - a.Y, b.X - a.X) * 180.0 / M_PI;
    // atan2 can give −180 when the y difference is a negative zero or vanishingly small below
    // zero; folding it keeps the range open at that end.
    return deg == -180.0 ? 180.0 : deg;
}

RotationAngle RotationBy3Points(const engine::Point& centre, const engine::Point& from,
                                const engine::Point& to)
{
    if (centre == from || centre == to || from == to)
        return {std::nullopt, U("Точки совпадают.")};
    const double angle = common::AngleBetween(centre.X, centre.Y, from.X, from.Y, to.X, to.Y);
    if (angle == 0)
        return {std::nullopt, U("Угол = 0.")};
    return {angle, {}};
}

LineSplit SplitLineAtVertex(const engine::GeoLine& line, const engine::Point& click)
{
    const auto key = [](const engine::Point& p) {
        return engine::Point{common::RoundHalfEven(p.X, 3), common::RoundHalfEven(p.Y, 3)};
    };
    const engine::Point target = key(click);
    LineSplit result;
    bool found = false;
    for (const engine::Points& part : line.Parts()) {
        const int n = part.Count();
        int hit = 0;
        // Once a cut is made, later parts are no longer searched and pass through whole, so one
        // call cuts at most one vertex.
        if (!found) {
            for (int i = 1; i <= n; ++i) {
                if (key(part.Item(i)) == target) {
                    hit = i;
                    break;
                }
            }
        }
        if (hit == 0) {
            result.pieces.push_back(part);
            continue;
        }
        found = true;
        // A refusal drops the pieces collected so far. A closed part clicked at its joint is
        // reported here, because the first match wins.
        if (hit == 1)
            return {{}, U("Точка раздела совпадает с первой точкой.")};
        if (hit == n)
            return {{}, U("Точка раздела совпадает с последней точкой.")};
        const std::vector<engine::Point>& pts = part.Data();
        // hit counts from 1 and the cut vertex goes into both pieces: with 5 vertices and hit = 3
        // they are 1-2-3 and 3-4-5.
        result.pieces.emplace_back(std::vector<engine::Point>(pts.begin(), pts.begin() + hit));
        result.pieces.emplace_back(std::vector<engine::Point>(pts.begin() + hit - 1, pts.end()));
    }
    if (!found)
        return {{}, U("Точка не принадлежит узлам линии.")};
    return result;
}

int TraversalDirectionOfRing(const engine::Points& ring)
{
    std::vector<engine::Point> pts = ring.Data();
    // A stored ring repeats its first point at the end; that point would count twice.
    if (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    const int n = static_cast<int>(pts.size());
    if (n < 3)
        return common::kOrientationUnknown;
    int over = 0;
    int under = 0;
    for (int j = 0; j < n; ++j) {
        const engine::Point& p = pts[static_cast<std::size_t>(j)];
        const engine::Point& next = pts[static_cast<std::size_t>((j + 1) % n)];
        const engine::Point& prev = pts[static_cast<std::size_t>((j + n - 1) % n)];
        // Angle from the next vertex round to the previous one. In a counter-clockwise square each
        // corner gives 90, so all four count as under; walked the other way each gives 270.
        const double a = common::AngleBetween(p.X, p.Y, next.X, next.Y, prev.X, prev.Y);
        if (a == 0)
            continue;
        if (a > 180)
            ++over;
        else
            ++under;
    }
    if (over + under == 0)
        return common::kOrientationUnknown;
    // The majority decides, and a tie goes to clockwise.
    return over >= under ? common::kOrientationClockwise : common::kOrientationCounterClockwise;
}

} // namespace drawing
