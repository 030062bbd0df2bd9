#pragma once

#include <QString>

#include <array>
#include <vector>

namespace common {

// The plane-geometry kernel: pure routines on map coordinates (metres) and angles in degrees.
// Two conventions, never mixed: an azimuth runs clockwise from north (+Y) in 0..360
// (DirectionAngle); a rotation turns counter-clockwise (RotatePoint, PolarAngle). Azimuth is
// neither: it is the turn that makes a direction vertical.

struct TMapPoint {
    double X = 0.0;
    double Y = 0.0;
    QString Tag; // a text slot for callers; no routine here reads it
};
using TMapRect = std::array<TMapPoint, 4>;
using TDinArrayOfPoints = std::vector<TMapPoint>;

// Ring orientation codes.
inline constexpr int kOrientationUnknown = 0;
inline constexpr int kOrientationClockwise = 3;
inline constexpr int kOrientationCounterClockwise = 4;

// (x, y, z) = p × q.
void CrossProduct3(double& x, double& y, double& z, double p1, double p2, double p3, double q1,
                   double q2, double q3);

// Cyclic successor and predecessor of 0-based and 1-based indices.
[[nodiscard]] int NextIndex(int i, int n);
[[nodiscard]] int PrevIndex(int i, int n);
[[nodiscard]] int NextIndex1(int i, int n);
[[nodiscard]] int PrevIndex1(int i, int n);

// 0 when both coordinate differences are below 1e-5; otherwise the length rounded to 15
// decimals, so that lengths compare equal as their texts do.
[[nodiscard]] double Distance(double x1, double y1, double x2, double y2);

// kind 1: the azimuth of point 1 → point 2; kind 2: of the reverse direction; 0 for equal
// points and other kinds.
[[nodiscard]] double DirectionAngle(int kind, double x1, double y1, double x2, double y2);

// The angle at A swept counter-clockwise from ray A→B to ray A→C, 0 <= r < 360.
[[nodiscard]] double AngleBetween(double ax, double ay, double bx, double by, double cx, double cy);

// P turned about C by angle degrees counter-clockwise; P itself when it equals C or angle is 0.
void RotatePoint(double& x, double& y, double cx, double cy, double angle, double px, double py);

// P moved by dist at right angles to the direction 1 → 2: kind 1 to the left, kind 2 to the
// right. P itself for a line without length, dist 0 or another kind.
void OffsetAlongNormal(int kind, double& x, double& y, double x1, double y1, double x2, double y2,
                       double px, double py, double dist);
// P moved by dist along the direction 1 → 2: kind 1 backwards, kind 2 forwards.
void PointAlongLine(int kind, double& x, double& y, double x1, double y1, double x2, double y2,
                    double px, double py, double dist);

// Intersection of the infinite lines 1-2 and 3-4; false, outputs untouched, when parallel.
bool IntersectLines(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                    double y3, double x4, double y4);

// The counter-clockwise turn in (−180, 180] that makes the direction 1 → 2 vertical: north 0,
// north-east 45, east −90, south-east −45, south 0, south-west −135, west −90, north-west 135.
[[nodiscard]] double Azimuth(double x1, double y1, double x2, double y2);
// The polar angle of the direction 1 → 2, counter-clockwise from +X, in [−180, 180): east 0,
// north 90, west −180, south −90; 0 for equal points.
[[nodiscard]] double PolarAngle(double x1, double y1, double x2, double y2);

// Distance of P from the line 1-2, positive on the left of 1 → 2. The line points must differ.
[[nodiscard]] double SignedDistanceToLine(double x1, double y1, double x2, double y2, double px,
                                          double py);
// 0 when the three points coincide, 1 when P lies left of 1 → 2, else 2.
[[nodiscard]] int SideOfLine(double x1, double y1, double x2, double y2, double px, double py);
bool Midpoint(double& x, double& y, double x1, double y1, double x2, double y2);
// Point 2 moved along the left normal by the signed distance of P: the foot of the
// perpendicular from point 2 on the parallel to 1-2 through P.
void FootOfPerpendicular(double& x, double& y, double x1, double y1, double x2, double y2,
                         double px, double py);
// Foot of the altitude from A on the line 1-2, measured from point 1 always towards point 2.
void HeightFoot(double& x, double& y, double x1, double y1, double x2, double y2, double ax,
                double ay);

// Index of the first of the first n points nearest to (−999999999, −999999999); −1 for none.
[[nodiscard]] int LowerLeftMostIndex(const TDinArrayOfPoints& points, int n);
// kOrientationCounterClockwise when more vertex angles are at most 180° than above it,
// kOrientationClockwise otherwise, kOrientationUnknown for fewer than 3 points or when every
// angle is 0.
[[nodiscard]] int PolygonOrientation(const TDinArrayOfPoints& points, int n);

// Degrees, minutes ("#0") and seconds ("00") of an angle; 60 seconds or minutes carry into the
// next unit. The sign stays on the degrees text.
void DegToDMS(double angle, QString& degrees, QString& minutes, QString& seconds);
[[nodiscard]] int DegreesOf(double angle);
[[nodiscard]] int MinutesOf(double angle);
[[nodiscard]] int SecondsOf(double angle);
// degrees + (minutes·60 + seconds)/3600 with the fraction rounded to 6 decimals; the sign of
// degrees applies to the whole.
[[nodiscard]] double DMSToDeg(int degrees, int minutes, int seconds);

// The rotation of a text laid along a direction (an azimuth) so that it never reads upside down.
[[nodiscard]] double TextAngle(double direction);

} // namespace common
