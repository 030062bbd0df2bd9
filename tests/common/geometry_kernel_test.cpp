/*
 * Pins down the conventions of a set of plane-geometry functions, several of which look alike but
 * differ in zero direction, sense of rotation or range. Angles are in degrees, some running
 * clockwise from north (+y) and others counter-clockwise from +x, so results cannot be swapped
 * between functions. Functions that yield a point write it through reference arguments ahead of
 * the coordinates they work on. Degenerate input, such as a line of no length, has a defined
 * result that callers may meet. Tolerances are used where trigonometry or roots leave rounding
 * errors.
 */
#include "common/geometry_kernel.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace common;

namespace {

TEST(GeometryKernel, DistanceSnapsAndRounds)
{
    // The length here is about 0.0000127, above 0.00001, yet the result is 0: the snap looks at
    // the difference on each axis, not at the length.
    EXPECT_EQ(Distance(0, 0, 0.000009, 0.000009), 0.0);
    EXPECT_EQ(Distance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(Distance(1, 1, 1, 1), 0.0);
    // A difference of exactly 0.00001 is no longer snapped.
    EXPECT_GT(Distance(0, 0, 0.00001, 0), 0.0);
    EXPECT_EQ(Distance(0, 0, 0, 0.000011), 0.000011);
    // Lengths that differ only below the 15th decimal compare equal.
    EXPECT_EQ(Distance(0, 0, 0.1 + 0.2, 0), Distance(0, 0, 0.3, 0));
    // Confirms that the two inputs above really differ as doubles, so their equal distances come
    // from rounding.
    EXPECT_NE(0.1 + 0.2, 0.3);
}

// Kind 1 measures clockwise from north, so east is 90 and west 270. Kind 2 gives the opposite
// direction, kept below 360: south is 180 for kind 1 and 0 for kind 2. A zero vector and an
// unknown kind both give 0.
TEST(GeometryKernel, DirectionAngle)
{
    struct Case {
        int kind;
        double x2, y2;
        double expected;
    };
    const Case cases[] = {
        {1, 1, 1, 45},   {2, 1, 1, 225},  {1, 0, -1, 180}, {2, 0, -1, 0},   {1, 1, 0, 90},
        {2, 1, 0, 270},  {1, -1, 0, 270}, {2, -1, 0, 90},  {1, 0, 1, 0},    {2, 0, 1, 180},
        {1, 1, -1, 135}, {2, 1, -1, 315}, {1, -1, 1, 315}, {2, -1, 1, 135}, {1, -1, -1, 225},
        {2, -1, -1, 45}, {1, 0, 0, 0},    {3, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DirectionAngle(c.kind, 0, 0, c.x2, c.y2), c.expected, 1e-12)
            << c.kind << " " << c.x2 << " " << c.y2;
    EXPECT_NEAR(DirectionAngle(1, 0, 0, 1, std::sqrt(3.0)), 30, 1e-12);
}

TEST(GeometryKernel, AngleBetweenSweepsCounterClockwiseFromABToAC)
{
    // From north counter-clockwise to east passes west and south, hence 270 and not 90.
    EXPECT_DOUBLE_EQ(AngleBetween(0, 0, 0, 1, 1, 0), 270);
    EXPECT_DOUBLE_EQ(AngleBetween(0, 0, 1, 0, 0, 1), 90);
    EXPECT_DOUBLE_EQ(AngleBetween(0, 0, 1, 0, 1, 0), 0);
    EXPECT_DOUBLE_EQ(AngleBetween(0, 0, 1, 0, -1, 0), 180);
    EXPECT_DOUBLE_EQ(AngleBetween(5, 5, 6, 5, 5, 4), 270);
    EXPECT_DOUBLE_EQ(AngleBetween(0, 0, 0, 0, 1, 0), 270); // a ray of no length points north
}

// Arguments after the outputs are the centre, the angle and the point. Positive angles turn
// counter-clockwise: (1, 0) by 90 about the origin becomes (0, 1).
TEST(GeometryKernel, RotatePoint)
{
    double x = 0;
    double y = 0;
    RotatePoint(x, y, 0, 0, 90, 1, 0);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    RotatePoint(x, y, 1, 1, -90, 2, 1);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    // A point at the centre, and below it an angle of 0, must come back exactly, so no tolerance
    // is allowed.
    RotatePoint(x, y, 3, 3, 45, 3, 3);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    RotatePoint(x, y, 0, 0, 0, 7, 8);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(GeometryKernel, OffsetAlongNormalAndPointAlongLine)
{
    double x = -1;
    double y = -1;
    // The line only gives the direction; the offset starts from the separate point (1, 0). Kind 1
    // goes to the left of the line and kind 2 to the right, and a negative distance swaps the
    // sides.
    OffsetAlongNormal(1, x, y, 0, 0, 2, 0, 1, 0, 0.5);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 0.5); // left of an eastward line is north
    OffsetAlongNormal(2, x, y, 0, 0, 2, 0, 1, 0, 0.5);
    EXPECT_DOUBLE_EQ(y, -0.5);
    OffsetAlongNormal(1, x, y, 0, 0, 2, 0, 1, 0, -0.5);
    EXPECT_DOUBLE_EQ(y, -0.5);
    OffsetAlongNormal(1, x, y, 1, 1, 1, 1, 4, 5, 0.5); // no length: the point itself
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    // An unknown kind leaves the point where it is.
    OffsetAlongNormal(3, x, y, 0, 0, 2, 0, 6, 7, 0.5);
    EXPECT_EQ(x, 6);

    // Kind 2 moves the point (1, 1) from the line's first end towards its second, so y is 1 + 3 =
    // 4; kind 1 moves it backwards to 1 - 3 = -2.
    PointAlongLine(2, x, y, 0, 0, 0, 10, 1, 1, 3);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 4);
    PointAlongLine(1, x, y, 0, 0, 0, 10, 1, 1, 3);
    EXPECT_DOUBLE_EQ(y, -2);
    // The direction (3, 4) has length 5, so 10 units along it give (6, 8).
    PointAlongLine(2, x, y, 0, 0, 3, 4, 0, 0, 10);
    EXPECT_DOUBLE_EQ(x, 6);
    EXPECT_DOUBLE_EQ(y, 8);
    PointAlongLine(2, x, y, 0, 0, 3, 4, 9, 9, 0);
    EXPECT_EQ(x, 9);
}

TEST(GeometryKernel, IntersectLines)
{
    // Recognisable start values show that a failed call leaves both outputs untouched.
    double x = 42;
    double y = 43;
    EXPECT_FALSE(IntersectLines(x, y, 0, 0, 1, 1, 0, 1, 1, 2));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 43);
    EXPECT_FALSE(IntersectLines(x, y, 0, 0, 1, 0, 2, 0, 3, 0)); // the same line
    EXPECT_TRUE(IntersectLines(x, y, 0, 0, 2, 2, 0, 2, 2, 0));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
    // Infinite lines: the crossing lies beyond both segments.
    EXPECT_TRUE(IntersectLines(x, y, 0, 0, 1, 0, 5, 1, 5, 2));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(GeometryKernel, AzimuthIsTheTurnThatMakesADirectionVertical)
{
    // The result is a turn, not a compass bearing: (1, 1) turned by 45 points north, while (1, 0)
    // turned by -90 points south. Either vertical direction will do, so opposite directions may
    // get different angles.
    const std::pair<std::pair<double, double>, double> cases[] = {
        {{0, 1}, 0},      {{1, 1}, 45},   {{1, 0}, -90},  {{1, -1}, -45}, {{0, -1}, 0},
        {{-1, -1}, -135}, {{-1, 0}, -90}, {{-1, 1}, 135}, {{0, 0}, 0},
    };
    for (const auto& [to, expected] : cases) {
        EXPECT_NEAR(Azimuth(0, 0, to.first, to.second), expected, 1e-12)
            << to.first << " " << to.second;
        if (to.first == 0 && to.second == 0)
            continue;
        // Turning by the result makes the direction point due north or south.
        double x = 0;
        double y = 0;
        RotatePoint(x, y, 0, 0, expected, to.first, to.second);
        EXPECT_NEAR(x, 0, 1e-12) << to.first << " " << to.second;
    }
}

TEST(GeometryKernel, PolarAngleFromPlusX)
{
    // The range starts at -180 and excludes 180: due west gives -180, although (-1, 1) gives 135.
    const std::pair<std::pair<double, double>, double> cases[] = {
        {{1, 0}, 0},      {{1, 1}, 45},   {{0, 1}, 90},   {{-1, 1}, 135}, {{-1, 0}, -180},
        {{-1, -1}, -135}, {{0, -1}, -90}, {{1, -1}, -45}, {{0, 0}, 0},
    };
    for (const auto& [to, expected] : cases)
        EXPECT_NEAR(PolarAngle(0, 0, to.first, to.second), expected, 1e-12)
            << to.first << " " << to.second;
    EXPECT_NEAR(PolarAngle(1, 1, 1 + std::sqrt(3.0), 2), 30, 1e-12);
}

TEST(GeometryKernel, SignedDistanceAndSide)
{
    EXPECT_DOUBLE_EQ(SignedDistanceToLine(0, 0, 10, 0, 3, 2), 2);
    EXPECT_DOUBLE_EQ(SignedDistanceToLine(0, 0, 10, 0, 3, -2), -2);
    // The sign depends on the line's direction: east of a northward line is its right side, hence
    // negative.
    EXPECT_DOUBLE_EQ(SignedDistanceToLine(0, 0, 0, 10, 3, 5), -3);
    EXPECT_EQ(SideOfLine(0, 0, 10, 0, 3, 2), 1);
    EXPECT_EQ(SideOfLine(0, 0, 10, 0, 3, -2), 2);
    // Side 1 means strictly left; a point on the line counts as side 2. Only the degenerate case
    // below gives 0.
    EXPECT_EQ(SideOfLine(0, 0, 10, 0, 20, 0), 2); // on the line
    EXPECT_EQ(SideOfLine(1, 1, 1, 1, 1, 1), 0);
}

TEST(GeometryKernel, MidpointAndFeet)
{
    double x = 0;
    double y = 0;
    EXPECT_TRUE(Midpoint(x, y, 1, 2, 3, 6));
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 4);

    // From point 2 across to the parallel through P.
    FootOfPerpendicular(x, y, 0, 0, 4, 0, 1, 3);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 3);
    FootOfPerpendicular(x, y, 0, 0, 0, 4, 2, 1);
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 4, 1e-12);

    // Point 1 is 5 away and the height is 4, so the foot lies sqrt(25 - 16) = 3 along the line.
    HeightFoot(x, y, 0, 0, 10, 0, 3, 4);
    EXPECT_NEAR(x, 3, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // A foot behind point 1 is mirrored to the front.
    HeightFoot(x, y, 0, 0, 10, 0, -3, 4);
    EXPECT_NEAR(x, 3, 1e-9);
    // A on the line itself (Heron's product rounds to about 0).
    HeightFoot(x, y, 0, 0, 10, 0, 7, 0);
    EXPECT_NEAR(x, 7, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // With sides 10, 7 and 3 the half perimeter equals the longest side, so the product under the
    // root is 0; a rounding error below zero would turn the root into NaN.
    EXPECT_FALSE(std::isnan(x));
}

TEST(GeometryKernel, CyclicIndices)
{
    // The plain pair counts from 0 to n - 1, the pair ending in 1 counts from 1 to n; mixing them
    // shifts the wrap by one.
    EXPECT_EQ(NextIndex(3, 4), 0);
    EXPECT_EQ(NextIndex(1, 4), 2);
    EXPECT_EQ(PrevIndex(0, 4), 3);
    EXPECT_EQ(PrevIndex(2, 4), 1);
    EXPECT_EQ(NextIndex1(4, 4), 1);
    EXPECT_EQ(NextIndex1(1, 4), 2);
    EXPECT_EQ(PrevIndex1(1, 4), 4);
    EXPECT_EQ(PrevIndex1(3, 4), 2);
    double x = 0, y = 0, z = 0;
    CrossProduct3(x, y, z, 1, 0, 0, 0, 1, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
}

// Builds a point array from coordinate pairs, leaving the text field of each point empty.
TDinArrayOfPoints Points(std::initializer_list<std::pair<double, double>> xy)
{
    TDinArrayOfPoints points;
    for (const auto& [x, y] : xy)
        points.push_back({x, y, QString()});
    return points;
}

TEST(GeometryKernel, LowerLeftMostIndex)
{
    EXPECT_EQ(LowerLeftMostIndex({}, 0), -1);
    EXPECT_EQ(LowerLeftMostIndex(Points({{1, 1}, {1, 1}}), 2), 0);
    // The lowest y decides before the smallest x: (1, 0) wins over (0, 1) and (0, 9). Equal
    // points, as above, give the first index.
    EXPECT_EQ(LowerLeftMostIndex(Points({{5, 5}, {0, 9}, {1, 0}, {0, 1}}), 4), 2);
    EXPECT_EQ(LowerLeftMostIndex(Points({{5, 5}, {0, 0}}), 1), 0); // only n points count
}

TEST(GeometryKernel, PolygonOrientation)
{
    const auto square = Points({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(PolygonOrientation(square, 4), kOrientationCounterClockwise);
    const auto reversed = Points({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    EXPECT_EQ(PolygonOrientation(reversed, 4), kOrientationClockwise);
    // Points on one straight line enclose no area but still count as counter-clockwise; only fewer
    // than three points or coincident ones are unknown here.
    EXPECT_EQ(PolygonOrientation(Points({{0, 0}, {1, 0}, {2, 0}}), 3),
              kOrientationCounterClockwise);
    EXPECT_EQ(PolygonOrientation(square, 2), kOrientationUnknown);
    EXPECT_EQ(PolygonOrientation(Points({{1, 1}, {1, 1}, {1, 1}}), 3), kOrientationUnknown);
    // An L-shaped room: one reflex corner does not change the answer.
    const auto room = Points({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}});
    EXPECT_EQ(PolygonOrientation(room, 6), kOrientationCounterClockwise);
    const auto roomReversed = Points({{0, 4}, {2, 4}, {2, 2}, {4, 2}, {4, 0}, {0, 0}});
    EXPECT_EQ(PolygonOrientation(roomReversed, 6), kOrientationClockwise);
}

// Rounding happens at the seconds and carries upwards: 12.99999 is 12° 59' 59.96", which becomes
// 60 seconds, then 60 minutes, then 13 degrees. 359.99999 ends as 360 and is not wrapped to 0.
// Seconds are padded to two digits, minutes are not, and the sign stands on the degrees alone,
// even as "-0".
TEST(GeometryKernel, DegToDMSCarriesIntoTheNextUnit)
{
    struct Case {
        double angle;
        const char* degrees;
        const char* minutes;
        const char* seconds;
    };
    const Case cases[] = {
        {12.345678, "12", "20", "44"}, {12.99999, "13", "0", "00"},
        {359.99999, "360", "0", "00"}, {0.5, "0", "30", "00"},
        {10.0, "10", "0", "00"},       {45.258333, "45", "15", "30"},
        {-12.5, "-12", "30", "00"},    {-12.99999, "-13", "0", "00"},
        {-0.5, "-0", "30", "00"},      {1.0 / 60.0 - 1e-9, "0", "1", "00"},
    };
    for (const Case& c : cases) {
        QString d, m, s;
        DegToDMS(c.angle, d, m, s);
        EXPECT_EQ(d, c.degrees) << c.angle;
        EXPECT_EQ(m, c.minutes) << c.angle;
        EXPECT_EQ(s, c.seconds) << c.angle;
    }
    EXPECT_EQ(DegreesOf(12.99999), 13);
    EXPECT_EQ(MinutesOf(12.99999), 0);
    EXPECT_EQ(SecondsOf(12.345678), 44);
    // As a number the degrees of -0.5 are plain 0, so the sign survives only in the text form
    // above.
    EXPECT_EQ(DegreesOf(-0.5), 0);
    // A sweep in steps of about 49 seconds looks for angles where a 60 is left without being
    // carried.
    for (double a = 0; a < 360; a += 0.0137) {
        EXPECT_LT(MinutesOf(a), 60) << a;
        EXPECT_LT(SecondsOf(a), 60) << a;
    }
}

TEST(GeometryKernel, DMSToDeg)
{
    // The result is rounded to six decimals: 12 + 20/60 + 44/3600 = 12.34555... becomes 12.345556.
    // The 12.345678 that gave these parts earlier is not recovered, since its fraction of a second
    // was dropped.
    EXPECT_DOUBLE_EQ(DMSToDeg(12, 20, 44), 12.345556);
    EXPECT_DOUBLE_EQ(DMSToDeg(45, 15, 30), 45.258333);
    EXPECT_DOUBLE_EQ(DMSToDeg(0, 0, 1), 0.000278);
    EXPECT_DOUBLE_EQ(DMSToDeg(7, 0, 0), 7.0);
    // Minutes follow the sign of the degrees: -12 and 30 give -12.5, not -11.5.
    EXPECT_DOUBLE_EQ(DMSToDeg(-12, 30, 0), -12.5);
    EXPECT_DOUBLE_EQ(DMSToDeg(1, 59, 59), 1.999722);
}

TEST(GeometryKernel, TextAngle)
{
    // Up to half turns the result is 90 - direction, so opposite directions share one angle: 170
    // and 350 both give 100, 45 and 225 both give 405. Values are not reduced below 360; 405 is
    // the same slope as 45.
    const std::pair<double, double> cases[] = {
        {0, 90},    {90, 0},    {180, 90},  {270, 0},   {360, 90},  {45, 405},
        {170, 100}, {100, 350}, {225, 405}, {300, 330}, {350, 100},
    };
    for (const auto& [direction, expected] : cases)
        EXPECT_DOUBLE_EQ(TextAngle(direction), expected) << direction;
}

} // namespace
