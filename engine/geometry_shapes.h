#pragma once

#include "engine/geometry.h"

#include <cmath>

namespace engine {

// Curved and parametric shapes. Each keeps its own parameters (so it round-trips exactly and
// compares by them) and converts to a region or a line with a segment count n; outlines start
// at the shape's own start and run counter-clockwise. Coordinates are map units, angles
// degrees counter-clockwise from +X.

// Shapes with an outline: bounds, area, perimeter and both conversions come from it.
class GeoClosedShape : public Geometry {
public:
    // The closed outline ring (first point repeated at the end) with n segments.
    virtual Points Outline(int n) const = 0;

    Rect Bounds() const override;
    double Area() const override;
    double Length() const override;
    Point InnerPoint() const override;
    std::unique_ptr<GeoRegion> ConvertToRegion(int n = kDefaultSegments) const override;
    std::unique_ptr<GeoLine> ConvertToLine(int n = kDefaultSegments) const override;

protected:
    // Shapes whose form an affine map would break come back as the region they hold.
    GeometryPtr RegionTransformed(const Affine& t) const;
};

// 11: an axis-parallel rectangle given by two opposite corners as set. Corner1/Corner2 read
// back the corners as set; the stored form keeps them normalised (top-left, bottom-right).
class GeoRect : public GeoClosedShape {
public:
    GeoRect() = default;
    explicit GeoRect(const Rect& r) : p1_{r.Left, r.Top}, p2_{r.Right, r.Bottom} {}
    GeoRect(const Point& corner1, const Point& corner2) : p1_(corner1), p2_(corner2) {}

    int GeometryType() const override { return kGeoRect; }
    GeometryPtr Clone() const override { return std::make_unique<GeoRect>(*this); }

    Point Corner1() const { return p1_; }
    Point Corner2() const { return p2_; }
    void SetCorner1(const Point& p) { p1_ = p; }
    void SetCorner2(const Point& p) { p2_ = p; }
    // x and y of the top-left corner.
    double Coord26() const { return Bounds().Left; }
    double Coord27() const { return Bounds().Top; }
    double Width() const { return std::abs(p2_.X - p1_.X); }
    double Height() const { return std::abs(p2_.Y - p1_.Y); }
    // Corners set as top-left then bottom-right.
    void Normalize();

    // Ring from the lower-left corner, counter-clockwise; the count is not used.
    Points Outline(int n = 4) const override;
    Rect Bounds() const override { return Rect::FromPoints(p1_, p2_); }
    double Area() const override { return Width() * Height(); }
    double Length() const override { return 2 * (Width() + Height()); }
    Point InnerPoint() const override { return Bounds().CenterPoint(); }
    // Stays axis-parallel: a map that turns it gives the bounding box of the turned corners.
    void Transform(const Affine& t) override;
    GeometryPtr Transformed(const Affine& t) const override;

    QString ToXML() const;
    bool FromXML(const QString& xml);

private:
    Point p1_;
    Point p2_;
};

// 12: the parallelogram tool's region; handled as a region everywhere.
class GeoParallelogram : public GeoRegion {
public:
    GeoParallelogram() = default;
    int GeometryType() const override { return kGeoParallelogram; }
    GeometryPtr Clone() const override { return std::make_unique<GeoParallelogram>(*this); }
    // Corners a, b, c and a + c - b; false for collinear or coinciding points.
    bool MakeBy3Points(const Point& a, const Point& b, const Point& c);
};

// 13: a rounded rectangle: Coord30 width, Coord31 height, Coord32 and Coord33 the centre,
// Coord34 the corner radius, Coord35 the turn of the width axis.
class GeoRoundRect : public GeoClosedShape {
public:
    GeoRoundRect() = default;
    GeoRoundRect(const Rect& box, double radius);

    int GeometryType() const override { return kGeoRoundRect; }
    GeometryPtr Clone() const override { return std::make_unique<GeoRoundRect>(*this); }

    double Coord30 = 0.0; // width
    double Coord31 = 0.0; // height
    double Coord32 = 0.0; // centre x
    double Coord33 = 0.0; // centre y
    double Coord34 = 0.0; // corner radius (at most half the shorter side)
    double Coord35 = 0.0; // angle

    // Ring starting on the bottom edge at the lower-right corner; n is shared by the corners.
    Points Outline(int n) const override;
    Rect Bounds() const override;
    double Area() const override;
    double Length() const override;
    Point InnerPoint() const override { return {Coord32, Coord33}; }
    void Transform(const Affine& t) override;
    GeometryPtr Transformed(const Affine& t) const override;

private:
    double CornerRadius() const;
};

// 15: a circle.
class GeoCircle : public GeoClosedShape {
public:
    GeoCircle() = default;
    GeoCircle(const Point& centre, double radius) : Center(centre), Radius(radius) {}

    int GeometryType() const override { return kGeoCircle; }
    GeometryPtr Clone() const override { return std::make_unique<GeoCircle>(*this); }

    // The circle on the diameter p1-p2; false (and an engine error) when they coincide or
    // are not finite, leaving the circle as it was.
    bool Make(const Point& p1, const Point& p2);

    // Ring starting at angle 0 (east of the centre).
    Points Outline(int n) const override;
    Rect Bounds() const override;
    double Area() const override;
    double Length() const override;
    Point InnerPoint() const override { return Center; }
    void Transform(const Affine& t) override;
    // A map that is not a similarity gives the ellipse.
    GeometryPtr Transformed(const Affine& t) const override;

    Point Center;
    double Radius = 0.0;
};

// 19: an ellipse: SemiAxisA along the x axis and SemiAxisB along y, both turned by Angle.
class GeoEllipse : public GeoClosedShape {
public:
    GeoEllipse() = default;
    GeoEllipse(const Point& centre, double a, double b, double angle = 0.0)
        : Center(centre), SemiAxisA(a), SemiAxisB(b), Angle(angle)
    {
    }

    int GeometryType() const override { return kGeoEllipse; }
    GeometryPtr Clone() const override { return std::make_unique<GeoEllipse>(*this); }

    // Ring starting at the end of semi-axis A.
    Points Outline(int n) const override;
    Rect Bounds() const override;
    double Area() const override;
    double Length() const override;
    Point InnerPoint() const override { return Center; }
    // Exact for every affine map (the image of an ellipse is an ellipse).
    void Transform(const Affine& t) override;

    Point Center;
    double SemiAxisA = 0.0;
    double SemiAxisB = 0.0;
    double Angle = 0.0;
};

// 20: a circular sector: Point28 the centre, Coord29 the radius, Coord30 and Coord31 the
// start and end angles; the arc runs counter-clockwise from start to end.
class GeoSector : public GeoClosedShape {
public:
    GeoSector() = default;
    GeoSector(const Point& centre, double radius, double startAngle, double endAngle)
        : Point28(centre), Coord29(radius), Coord30(startAngle), Coord31(endAngle)
    {
    }

    int GeometryType() const override { return kGeoSector; }
    GeometryPtr Clone() const override { return std::make_unique<GeoSector>(*this); }

    // Ring: centre, the arc from start to end, centre.
    Points Outline(int n) const override;
    Rect Bounds() const override;
    double Area() const override;
    double Length() const override;
    Point InnerPoint() const override;
    void Transform(const Affine& t) override;
    GeometryPtr Transformed(const Affine& t) const override;
    // Counter-clockwise sweep in degrees, in (0, 360].
    double Sweep() const;

    Point Point28;
    double Coord29 = 0.0;
    double Coord30 = 0.0;
    double Coord31 = 0.0;
};

// Shared storage of the shapes made of point lists (21, 27, 28).
class GeoPointLists {
public:
    int ListCount() const { return static_cast<int>(lists_.size()); }
    // A copy of list i (1-based); empty when out of range. The second value is accepted as
    // the callers pass it.
    Points GetPointList(int i, int = 1) const;
    void AddPointList(const Points& pts) { lists_.push_back(pts); }
    bool SetPointList(int i, const Points& pts);
    const std::vector<Points>& Lists() const { return lists_; }

protected:
    std::vector<Points> lists_;
};

// 21: closed smooth curves (uniform Catmull-Rom) through each point list; one ring per list.
class GeoClosedCurve : public GeoClosedShape, public GeoPointLists {
public:
    int GeometryType() const override { return kGeoClosedCurve; }
    GeometryPtr Clone() const override { return std::make_unique<GeoClosedCurve>(*this); }
    int PartCount() const override { return ListCount(); }
    bool IsEmpty() const override;

    // The outline of list 1; the region and line forms hold every list.
    Points Outline(int n) const override;
    Rect Bounds() const override;
    double Area() const override;
    double Length() const override;
    Point InnerPoint() const override;
    std::unique_ptr<GeoRegion> ConvertToRegion(int n = kDefaultSegments) const override;
    std::unique_ptr<GeoLine> ConvertToLine(int n = kDefaultSegments) const override;
    void Transform(const Affine& t) override;
};

// 23: the parallel-lines tool's line (the axis and its parallel); handled as a line.
class GeoParallelLines : public GeoLine {
public:
    GeoParallelLines() = default;
    int GeometryType() const override { return kGeoParallelLines; }
    GeometryPtr Clone() const override { return std::make_unique<GeoParallelLines>(*this); }
    // Part 1 the axis, part 2 its parallel at distance d (left of the direction for d > 0).
    bool Make(const Points& axis, double d);
};

// Shapes drawn as open polylines: bounds, length and the line form come from them.
class GeoOpenCurve : public Geometry {
public:
    // One polyline per part with n segments.
    virtual std::vector<Points> Polylines(int n) const = 0;

    Rect Bounds() const override;
    double Length() const override;
    Point InnerPoint() const override;
    std::unique_ptr<GeoLine> ConvertToLine(int n = kDefaultSegments) const override;
};

// 24: a circular arc through StartPoint, MiddlePoint and EndPoint; Coord29, Coord30 the
// centre and Coord31 the radius.
class GeoArc : public GeoOpenCurve {
public:
    int GeometryType() const override { return kGeoArc; }
    GeometryPtr Clone() const override { return std::make_unique<GeoArc>(*this); }

    // False (and an engine error) for coinciding or collinear points, leaving the arc as it was.
    bool MakeBy3Points(const Point& start, const Point& middle, const Point& end);
    Point StartPoint() const { return start_; }
    Point MiddlePoint() const { return middle_; }
    Point EndPoint() const { return end_; }
    double Coord29() const { return centre_.X; }
    double Coord30() const { return centre_.Y; }
    double Coord31() const { return radius_; }
    // Signed sweep in degrees from start to end through the middle point (positive ccw).
    double Sweep() const;

    // The first and last points are the start and end points exactly.
    std::vector<Points> Polylines(int n) const override;
    Rect Bounds() const override;
    double Length() const override;
    void Transform(const Affine& t) override;
    // A map that is not a similarity gives the line form.
    GeometryPtr Transformed(const Affine& t) const override;

private:
    void Solve();
    Point start_, middle_, end_;
    Point centre_;
    double radius_ = 0.0;
    bool valid_ = false;
};

// 25: an arc of an ellipse: Coord29, Coord30 the centre, Coord31 and Coord32 the semi-axes,
// Coord33 the turn of the first axis; Point34 the start and Point35 the end point, on the
// ellipse; the arc runs counter-clockwise from start to end.
class GeoEllipticArc : public GeoOpenCurve {
public:
    GeoEllipticArc() = default;
    // Start and end given as parameter angles of the ellipse in degrees.
    GeoEllipticArc(const Point& centre, double a, double b, double angle, double startParam,
                   double endParam);

    int GeometryType() const override { return kGeoEllipticArc; }
    GeometryPtr Clone() const override { return std::make_unique<GeoEllipticArc>(*this); }

    double Coord29 = 0.0;
    double Coord30 = 0.0;
    double Coord31 = 0.0;
    double Coord32 = 0.0;
    double Coord33 = 0.0;
    Point Point34;
    Point Point35;

    std::vector<Points> Polylines(int n) const override;
    // Exact for every affine map.
    void Transform(const Affine& t) override;

private:
    double ParamOf(const Point& p) const;
};

// 27: open smooth curves (uniform Catmull-Rom) through each point list; one part per list.
class GeoCurve : public GeoOpenCurve, public GeoPointLists {
public:
    int GeometryType() const override { return kGeoCurve; }
    GeometryPtr Clone() const override { return std::make_unique<GeoCurve>(*this); }
    int PartCount() const override { return ListCount(); }
    bool IsEmpty() const override;
    std::vector<Points> Polylines(int n) const override;
    void Transform(const Affine& t) override;
};

// 28: open cubic Bezier curves; each list is start, control, control, end, control ...
// (a tail of fewer than three points is drawn straight).
class GeoBezier : public GeoOpenCurve, public GeoPointLists {
public:
    int GeometryType() const override { return kGeoBezier; }
    GeometryPtr Clone() const override { return std::make_unique<GeoBezier>(*this); }
    int PartCount() const override { return ListCount(); }
    bool IsEmpty() const override;
    std::vector<Points> Polylines(int n) const override;
    void Transform(const Affine& t) override;
};

// Points of a polyline offset by d (left of the direction for d > 0), corners mitred;
// empty when the polyline has no length.
Points OffsetPolyline(const Points& pts, double d);

} // namespace engine
