/*
 * Plane geometry worked out directly from the coordinates passed in, with no state kept between
 * calls. Points go in by value and come out through reference parameters, so the same variables
 * may serve as input and output. The routines build on one another: AngleBetween combines two
 * DirectionAngle results and PolygonOrientation votes over the angles of a ring, while the
 * perpendicular routines turn a distance into a move by OffsetAlongNormal or PointAlongLine. The
 * degree, minute and second routines work on formatted decimal text instead, so their rounding
 * follows the digits.
 */
#include "common/geometry_kernel.h"

#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace common {
namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// The corner every "lower left" is measured from.
constexpr double kFarLowerLeft = -999999999.0;

} // namespace

void CrossProduct3(double& x, double& y, double& z, double p1, double p2, double p3, double q1,
                   double q2, double q3)
{
    x = p2 * q3 - p3 * q2;
    y = p3 * q1 - p1 * q3;
    z = p1 * q2 - p2 * q1;
}

// Wraps by one step only, so i must already lie in 0..n-1; with n = 4, index 3 is followed by 0.
int NextIndex(int i, int n)
{
    return i + 1 == n ? 0 : i + 1;
}

int PrevIndex(int i, int n)
{
    return i == 0 ? n - 1 : i - 1;
}

int NextIndex1(int i, int n)
{
    return i == n ? 1 : i + 1;
}

// The 1-based pair wraps between 1 and n, so with n = 4 the predecessor of 1 is 4.
int PrevIndex1(int i, int n)
{
    return i == 1 ? n : i - 1;
}

double Distance(double x1, double y1, double x2, double y2)
{
    if (x1 == x2 && y1 == y2)
        return 0.0;
    // Each axis is tested by itself, so points 0.000009 apart in both X and Y still count as one
    // point.
    if (std::fabs(x1 - x2) < 1e-5 && std::fabs(y1 - y2) < 1e-5)
        return 0.0;
    const double d = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    // Through the 15-decimal text and back; to_chars keeps this cheap, as callers measure a lot.
    char text[400];
    // The buffer holds the longest possible result: the largest double has 309 digits before the
    // point, plus the point and 15 decimals.
    const auto written = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed, 15);
    double rounded = d;
    // If the conversion to text fails, the unrounded length is returned.
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, rounded);
    return rounded;
}

double DirectionAngle(int kind, double x1, double y1, double x2, double y2)
{
    if (kind != 1 && kind != 2)
        return 0.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    const bool forward = kind == 1;
    // Directions along an axis are settled before the division below, which needs a dy other than
    // zero. Eastward gives 90 for kind 1 and 270 for kind 2.
    if (dy == 0.0)
        return (dx > 0) == forward ? 90.0 : 270.0;
    if (dx == 0.0)
        return (dy > 0) == forward ? 0.0 : 180.0;
    // f is the acute angle from the vertical, and the signs of dx and dy then place it in its
    // quadrant. For (0,0) to (1,-1) f is 45, so kind 1 gives 180 - 45 = 135 and kind 2 gives 360 -
    // 45 = 315.
    const double f = std::atan(std::fabs(dx) / std::fabs(dy)) * kRadToDeg;
    if (dx > 0 && dy > 0)
        return forward ? f : f + 180.0;
    if (dx > 0 && dy < 0)
        return forward ? 180.0 - f : 360.0 - f;
    if (dx < 0 && dy > 0)
        return forward ? 360.0 - f : 180.0 - f;
    return forward ? 180.0 + f : f;
}

double AngleBetween(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double g = DirectionAngle(2, cx, cy, ax, ay); // azimuth of A → C
    const double h = DirectionAngle(1, ax, ay, bx, by); // azimuth of A → B
    const double d = std::max(g, h) - std::min(g, h);
    // Azimuths grow clockwise, so the counter-clockwise sweep from B to C is h - g, plus a full
    // turn when that is negative. With B east (h = 90) and C north (g = 0) it is 90; with the two
    // swapped it is 360 - 90 = 270.
    return g > h ? 360.0 - d : d;
}

void RotatePoint(double& x, double& y, double cx, double cy, double angle, double px, double py)
{
    // The outputs are set first, so the early return already delivers P unchanged and free of
    // rounding from the sine and cosine.
    x = px;
    y = py;
    if ((px == cx && py == cy) || angle == 0.0)
        return;
    const double r = angle * kDegToRad;
    x = cx + std::cos(r) * (px - cx) - std::sin(r) * (py - cy);
    y = cy + std::sin(r) * (px - cx) + std::cos(r) * (py - cy);
}

void OffsetAlongNormal(int kind, double& x, double& y, double x1, double y1, double x2, double y2,
                       double px, double py, double dist)
{
    x = px;
    y = py;
    if ((x1 == x2 && y1 == y2) || dist == 0.0 || (kind != 1 && kind != 2))
        return;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // The early return above keeps this length from being zero for equal points, as it is the
    // divisor below.
    const double length = std::sqrt(dx * dx + dy * dy);
    const double sign = kind == 1 ? 1.0 : -1.0;
    // (-dy, dx) is the left normal of the direction. For the line (0,0) to (10,0), P = (3,0), kind
    // 1 and dist 2, the result is (3, 0 + 10 * 2 / 10) = (3,2). A negative dist moves to the other
    // side, which FootOfPerpendicular relies on.
    x = px - sign * dy * dist / length;
    y = py + sign * dx * dist / length;
}

void PointAlongLine(int kind, double& x, double& y, double x1, double y1, double x2, double y2,
                    double px, double py, double dist)
{
    x = px;
    y = py;
    if ((x1 == x2 && y1 == y2) || dist == 0.0 || (kind != 1 && kind != 2))
        return;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The kinds are the reverse of what the sign in OffsetAlongNormal might suggest: here kind 2
    // is the positive one.
    const double sign = kind == 2 ? 1.0 : -1.0;
    x = px + sign * dx * dist / length;
    y = py + sign * dy * dist / length;
}

bool IntersectLines(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                    double y3, double x4, double y4)
{
    const double d = (y2 - y1) * (x4 - x3) - (y4 - y3) * (x2 - x1);
    // The test is for exact zero, so lines that are nearly parallel still meet, possibly very far
    // away. A line whose two points are equal also ends here.
    if (d == 0.0)
        return false;
    // t is the position along 3-4 as a fraction of its length, and it is not limited to 0..1. For
    // (0,0)-(10,0) and (5,-5)-(5,5), d is -100 and t is -50 / -100 = 0.5, which gives (5,0).
    const double t = ((x2 - x1) * (y3 - y1) + (y2 - y1) * (x1 - x3)) / d;
    x = x3 + (x4 - x3) * t;
    y = y3 + (y4 - y3) * t;
    return true;
}

double Azimuth(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // e is measured from the vertical, in 0..90. A horizontal direction has dy = 0 and takes the
    // last return, so east and west both come out as -90.
    const double e = std::acos(std::fabs(dy) / std::sqrt(dx * dx + dy * dy)) * kRadToDeg;
    if (dy > 0)
        return dx >= 0 ? e : 180.0 - e;
    return dx >= 0 ? -e : e - 180.0;
}

double PolarAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // Unlike in Azimuth, the angle is measured from the horizontal. West has a = 0 and dy = 0, so
    // it gives 0 - 180 = -180 and not 180.
    const double a = std::asin(std::fabs(dy) / std::sqrt(dx * dx + dy * dy)) * kRadToDeg;
    if (dy > 0)
        return dx >= 0 ? a : 180.0 - a;
    return dx >= 0 ? -a : a - 180.0;
}

double SignedDistanceToLine(double x1, double y1, double x2, double y2, double px, double py)
{
    double a = 0;
    double b = 0;
    double c = 0;
    // The cross product of the two points, each extended by a 1, yields the coefficients of the
    // line a*x + b*y + c = 0. For (0,0) to (10,0) they are 0, 10, 0, so P = (3,2) gives 20 / 10 =
    // 2, positive on the left.
    CrossProduct3(a, b, c, x1, y1, 1.0, x2, y2, 1.0);
    return (a * px + b * py + c) / std::sqrt(a * a + b * b);
}

int SideOfLine(double x1, double y1, double x2, double y2, double px, double py)
{
    if (x1 == x2 && y1 == y2 && px == x1 && py == y1)
        return 0;
    // A point exactly on the line has distance 0 and is reported as 2.
    return SignedDistanceToLine(x1, y1, x2, y2, px, py) > 0 ? 1 : 2;
}

bool Midpoint(double& x, double& y, double x1, double y1, double x2, double y2)
{
    x = (x1 + x2) / 2.0;
    y = (y1 + y2) / 2.0;
    return true;
}

void FootOfPerpendicular(double& x, double& y, double x1, double y1, double x2, double y2,
                         double px, double py)
{
    // A point P on the right has a negative distance, which turns the left offset into a right
    // one. For the line (0,0) to (10,0) and P = (3,2) the result is (10,2).
    OffsetAlongNormal(1, x, y, x1, y1, x2, y2, x2, y2,
                      SignedDistanceToLine(x1, y1, x2, y2, px, py));
}

void HeightFoot(double& x, double& y, double x1, double y1, double x2, double y2, double ax,
                double ay)
{
    const double g = Distance(ax, ay, x1, y1);
    const double l = Distance(ax, ay, x2, y2);
    const double m = Distance(x1, y1, x2, y2);
    // Distance also returns 0 for points closer than its tolerance, and m is a divisor below.
    if (m == 0.0) {
        x = x1;
        y = y1;
        return;
    }
    const double s = (g + l + m) / 2.0;
    // Rounding can take Heron's product or g² − h² a hair below zero for points on the line.
    const double h = 2.0 * std::sqrt(std::max(0.0, s * (s - l) * (s - g) * (s - m))) / m;
    // Pythagoras gives the way from point 1 to the foot. With 1 = (0,0), 2 = (10,0) and A = (3,4),
    // g is 5 and h is 4, so the foot lies sqrt(25 - 16) = 3 along the line.
    PointAlongLine(2, x, y, x1, y1, x2, y2, x1, y1, std::sqrt(std::max(0.0, g * g - h * h)));
}

int LowerLeftMostIndex(const TDinArrayOfPoints& points, int n)
{
    // n may exceed the size of the array; zero or a negative n skips the loop and returns -1.
    n = std::min<int>(n, static_cast<int>(points.size()));
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = Distance(kFarLowerLeft, kFarLowerLeft, points[i].X, points[i].Y);
        // The strict comparison keeps the earlier index when two distances are equal.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int PolygonOrientation(const TDinArrayOfPoints& points, int n)
{
    n = std::min<int>(n, static_cast<int>(points.size()));
    if (n < 3)
        return kOrientationUnknown;
    int inner = 0;
    int outer = 0;
    for (int i = 0; i < n; ++i) {
        const TMapPoint& a = points[i];
        const TMapPoint& b = points[NextIndex(i, n)];
        const TMapPoint& c = points[PrevIndex(i, n)];
        // Sweeping from the next vertex to the previous one gives the interior angle of a
        // counter-clockwise ring. Each corner of a square is then 90, or 270 when the square runs
        // clockwise.
        const double r = AngleBetween(a.X, a.Y, b.X, b.Y, c.X, c.Y);
        if (r == 0.0)
            continue;
        if (r > 180.0)
            ++outer;
        else
            ++inner;
    }
    if (inner == 0 && outer == 0)
        return kOrientationUnknown;
    // The corners vote, so a few reflex ones do not change the result: a counter-clockwise L shape
    // counts 5 inner and 1 outer. A tie is reported as clockwise.
    return inner > outer ? kOrientationCounterClockwise : kOrientationClockwise;
}

void DegToDMS(double angle, QString& degrees, QString& minutes, QString& seconds)
{
    const QString text = FormatFloat(QStringLiteral("##0.000000"), angle);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    degrees = text.left(point);
    // Six digits: ten-thousandths of a degree and their hundredths; totals in whole seconds,
    // halves to even, computed exactly on the digits.
    const long long sixDigits = text.mid(point + 1).toLongLong();
    // A fraction of .582500 becomes 582500 * 36 = 20970000, thus 2097 seconds or 34 minutes 57
    // seconds.
    const long long scaled = sixDigits * 36;
    long long total = scaled / 10000;
    const long long remainder = scaled % 10000;
    // An exact half goes to the even second: .001250 is 4.5 seconds and stays 4, while .003750 is
    // 13.5 and becomes 14.
    if (remainder > 5000 || (remainder == 5000 && total % 2 == 1))
        ++total;
    long long m = total / 60;
    const long long s = total - 60 * m;
    if (m == 60) {
        // A fraction that rounds up to a whole degree is the next degree.
        m = 0;
        // The sign is read from the text because the number parsed from "-0" has lost it. Adding
        // to the absolute value carries away from zero, so -5.999999 becomes -6.
        const bool negative = degrees.startsWith(QLatin1Char('-'));
        const long long whole = std::llabs(degrees.toLongLong()) + 1;
        degrees = (negative ? QStringLiteral("-") : QString()) + QString::number(whole);
    }
    minutes = QString::number(m);
    seconds = QString::number(s).rightJustified(2, QLatin1Char('0'));
}

int DegreesOf(double angle)
{
    // The three single-part functions share DegToDMS, so their results agree on the carry:
    // 5.999999 gives 6, 0 and 0.
    QString d, m, s;
    DegToDMS(angle, d, m, s);
    return TryStrToInt(d).value_or(0);
}

int MinutesOf(double angle)
{
    QString d, m, s;
    DegToDMS(angle, d, m, s);
    return TryStrToInt(m).value_or(0);
}

int SecondsOf(double angle)
{
    QString d, m, s;
    DegToDMS(angle, d, m, s);
    return TryStrToInt(s).value_or(0);
}

double DMSToDeg(int degrees, int minutes, int seconds)
{
    // q counts ten-thousandths of a degree, so 34 minutes 57 seconds give 5825. The minutes and
    // seconds together must stay below one degree, or q needs more than the four places before the
    // point.
    const double q = (minutes * 600000.0 + seconds * 10000.0) / 3600.0;
    // The leading zeros keep the digits in their decimal places: one second is 2.78 and becomes
    // "0002.78", then .000278.
    QString digits = FormatFloat(QStringLiteral("0000.00"), q);
    digits.remove(QLatin1Char('.'));
    return TryStrToFloat(QString::number(degrees) + QLatin1Char('.') + digits).value_or(0.0);
}

double TextAngle(double direction)
{
    double x = direction;
    if (x == 0.0 || x == 180.0 || x == 360.0)
        return 90.0;
    if (x == 90.0 || x == 270.0)
        return 0.0;
    // A line and its reverse carry text at the same slope, so both are reduced to one half turn.
    if (x > 180.0)
        x -= 180.0;
    // Turns the clockwise azimuth into a counter-clockwise rotation. 225 is first reduced to 45
    // and then gives 405, the same turn as 45, so results may exceed 360.
    double b = 360.0 - (x - 90.0);
    if (b == 360.0)
        b = 0.0;
    if (b > 150.0 && b < 180.0)
        return b + 180.0;
    if (b >= 180.0 && b < 314.0)
        return b - 180.0;
    return b;
}

} // namespace common
