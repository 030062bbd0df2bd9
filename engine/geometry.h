#pragma once

#include "engine/geometry_types.h"
#include "engine/style.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// Geometry type codes. The shapes drawn by the engine's own tools keep their parameters
// (engine/geometry_shapes.h); every one of them converts to a region or a line.
enum GeometryTypeCode : int {
    kGeoPoint = 1,
    kGeoLine = 3,           // multi-part polyline
    kGeoRegion = 5,         // list of closed rings; nesting makes holes
    kGeoText = 7,           // text parts with one text style
    kGeoRect = 11,          // axis-parallel rectangle
    kGeoParallelogram = 12, // a region of the parallelogram tool
    kGeoRoundRect = 13,     // rounded rectangle
    kGeoCircle = 15,
    kGeoEllipse = 19,
    kGeoSector = 20,        // circular sector (pie)
    kGeoClosedCurve = 21,   // closed smooth curve through point lists
    kGeoParallelLines = 23, // a line of the parallel-lines tool
    kGeoArc = 24,           // circular arc through three points
    kGeoEllipticArc = 25,   // arc of an ellipse
    kGeoCurve = 27,         // open smooth curve through point lists
    kGeoBezier = 28,        // open cubic Bezier curve through control point lists
    kGeoCompound = 1000,    // group of independent members
};

// Segments used where a caller gives no count (the program's circle precision default).
inline constexpr int kDefaultSegments = 100;
// A count below 3 gives no polygon: such counts mean the default; very large ones are capped.
int SegmentCount(int n);

// An affine map p' = To + M (p - From), M = [[A, B], [C, D]]. Keeping the pivot explicit
// lets a rotation about a far-away centre lose no more precision than the plain formula.
struct Affine {
    double A = 1.0, B = 0.0, C = 0.0, D = 1.0;
    Point From;
    Point To;

    static Affine Translation(double dx, double dy);
    // Counter-clockwise for positive angles in degrees.
    static Affine Rotation(const Point& centre, double angleDeg);
    static Affine Scaling(const Point& origin, double fx, double fy);
    // Reflection about the straight line through a and b (a != b).
    static Affine Reflection(const Point& a, const Point& b);
    // Maps rectangle `from` onto `to` axis by axis; an axis of zero extent is centred.
    static Affine Fit(const Rect& from, const Rect& to);

    Point Apply(const Point& p) const;
    // Applies only the linear part (for directions).
    Point ApplyVector(const Point& v) const { return {A * v.X + B * v.Y, C * v.X + D * v.Y}; }
    double Determinant() const { return A * D - B * C; }
    // Axis-parallel boxes stay axis-parallel (quarter turns, scales, axis reflections).
    bool PreservesAxes() const;
    bool IsSimilarity() const;

    // Set by Fit: the far edges of the source land exactly on the far edges of the target.
    bool Snap = false;
    Rect SnapFrom;
    Rect SnapTo;
};

class GeoLine;
class GeoRegion;

// A geometry value with its own style. Values are independent: GetPart, GetStyle and group
// members hand out copies; nothing changes a stored record except SetGeometry and Update.
// Parts and points are 1-based, as the program indexes them.
class Geometry {
public:
    virtual ~Geometry() = default;

    virtual int GeometryType() const = 0;
    virtual std::unique_ptr<Geometry> Clone() const = 0;

    // Number of parts (rings, polyline parts, text parts, group members); 1 for single shapes.
    virtual int PartCount() const { return 1; }
    virtual bool IsEmpty() const { return false; }
    virtual Rect Bounds() const = 0;
    // A point inside a region (the label anchor); the midpoint of a 2-point line.
    virtual Point InnerPoint() const;
    virtual void Offset(double dx, double dy);
    // Counter-clockwise for positive angles in degrees.
    virtual void Rotate(const Point& centre, double angleDeg);
    virtual double Area() const { return 0.0; }
    // Length of a line, perimeter of a region.
    virtual double Length() const { return 0.0; }

    // Applies an affine map in place. A shape that cannot take the map exactly keeps its kind
    // and takes the nearest form (see each type); Transformed may change the kind instead.
    virtual void Transform(const Affine& t) = 0;
    // A transformed copy; shapes that would lose their form under t come back as the region
    // or ellipse that holds it exactly (a rectangle turned by 30 degrees becomes a region).
    virtual std::unique_ptr<Geometry> Transformed(const Affine& t) const;

    // Scales about the centre of the bounds (or the given origin).
    void Scale(double fx, double fy);
    void Scale(const Point& origin, double fx, double fy);
    // Reflects about the straight line through the first two points; false (and an engine
    // error) when there are fewer than two or they coincide.
    bool Mirror(const Points& line);
    // Fits the bounding box onto rect (independent x and y scale plus translation); false
    // for an empty geometry or an empty rectangle.
    bool Operation24(const Rect& rect);

    // Region and line forms with n segments for curved shapes; null when the type has none
    // (points, texts, groups).
    virtual std::unique_ptr<GeoRegion> ConvertToRegion(int n = kDefaultSegments) const;
    virtual std::unique_ptr<GeoLine> ConvertToLine(int n = kDefaultSegments) const;

    // The geometry's own style; null when it has none (the layer style then applies).
    const Style* GetStyle() const { return style_ ? &*style_ : nullptr; }
    Style* GetStyle() { return style_ ? &*style_ : nullptr; }
    void SetStyle(const Style& s) { style_ = s; }
    void ClearStyle() { style_.reset(); }
    // The style, created with the engine defaults when absent.
    Style& EnsureStyle();

protected:
    Geometry() = default;
    Geometry(const Geometry&) = default;
    Geometry& operator=(const Geometry&) = default;

private:
    std::optional<Style> style_;
};

using GeometryPtr = std::unique_ptr<Geometry>;

// Rotates p counter-clockwise about centre by angleDeg degrees.
Point RotatedPoint(const Point& p, const Point& centre, double angleDeg);

// Region-like types (5, 11, 12, 13, 15, 19, 20, 21) and line-like types (3, 23, 24, 25, 27, 28).
bool IsRegionLike(int type);
bool IsLineLike(int type);

class GeoPoint : public Geometry {
public:
    GeoPoint() = default;
    GeoPoint(double x, double y) : X(x), Y(y) {}
    explicit GeoPoint(const Point& p) : X(p.X), Y(p.Y) {}

    int GeometryType() const override { return kGeoPoint; }
    GeometryPtr Clone() const override { return std::make_unique<GeoPoint>(*this); }
    Rect Bounds() const override { return {X, Y, X, Y}; }
    Point InnerPoint() const override { return {X, Y}; }
    void Offset(double dx, double dy) override
    {
        X += dx;
        Y += dy;
    }
    void Rotate(const Point& centre, double angleDeg) override;
    void Transform(const Affine& t) override;
    Point AsPoint() const { return {X, Y}; }
    double Distance(const GeoPoint& other) const { return AsPoint().Distance(other.AsPoint()); }

    // GML text of the point (engine/geometry_xml.cpp); FromXML fails with an engine error.
    QString ToXML() const;
    bool FromXML(const QString& xml);

    double X = 0.0;
    double Y = 0.0;
};

// Shared part storage of multi-part point geometries (lines and regions).
class GeoMultiPart : public Geometry {
public:
    int PartCount() const override { return static_cast<int>(parts_.size()); }
    bool IsEmpty() const override;
    // A copy of part i (1-based); an empty list when i is out of range.
    Points GetPart(int i) const;
    // Replaces part i; false when out of range. Region rings are closed as by AddPart.
    bool SetPart(int i, const Points& pts);
    virtual void AddPart(const Points& pts);
    bool RemovePart(int i);
    void Empty()
    {
        parts_.clear();
        PartsChanged();
    }

    Rect Bounds() const override;
    void Offset(double dx, double dy) override;
    void Rotate(const Point& centre, double angleDeg) override;
    void Transform(const Affine& t) override;

    const std::vector<Points>& Parts() const { return parts_; }

protected:
    // The form a part is kept in (regions close their rings).
    virtual Points PreparePart(const Points& pts) const { return pts; }
    // Called after every change of the parts.
    virtual void PartsChanged() {}
    std::vector<Points> parts_;
};

class GeoLine : public GeoMultiPart {
public:
    GeoLine() = default;
    explicit GeoLine(const Points& part) { AddPart(part); }

    int GeometryType() const override { return kGeoLine; }
    GeometryPtr Clone() const override { return std::make_unique<GeoLine>(*this); }
    Point InnerPoint() const override;
    double Length() const override;

    // Each part of at least 3 distinct points becomes a closed ring.
    std::unique_ptr<GeoRegion> ConvertToRegion(int n = kDefaultSegments) const override;
    std::unique_ptr<GeoLine> ConvertToLine(int n = kDefaultSegments) const override;

    // The region within d of the line, rounded with n segments per quarter circle; an empty
    // region for d <= 0; null with an engine error for an empty or invalid line.
    std::unique_ptr<GeoRegion> Buffer(double d, int n) const;
    // Points where this line crosses the outline of g (ring edges of a region, the parts of a
    // line), in order along this line; empty when none.
    Points Operation34(const Geometry& g) const;
    // With a line: the crossing points, as Operation34. With a region-like g: the points of
    // this line that lie inside g (its vertices inside and the boundary crossings), in order
    // along the line, forming the stretch to remove; empty when none.
    Points Operation35(const Geometry& g) const;
    // A line holding this line's parts followed by those of other.
    GeoLine Operation36(const GeoLine& other) const;
    // The point at distance d along part 1 from its start; beyond the end (or before the
    // start for d < 0) along the last (first) segment. Empty for a line without length.
    std::optional<Point> PointAtDistance(double d) const;

    QString ToXML() const;
    bool FromXML(const QString& xml);
};

// A region of rings. Rings are kept closed: a ring added open gets its first point repeated.
// A ring inside another forms a hole; nesting is resolved only inside boolean operations.
class GeoRegion : public GeoMultiPart {
public:
    GeoRegion() = default;
    explicit GeoRegion(const Points& ring) { AddPart(ring); }

    int GeometryType() const override { return kGeoRegion; }
    GeometryPtr Clone() const override { return std::make_unique<GeoRegion>(*this); }
    void AddPart(const Points& ring) override;
    Point InnerPoint() const override;
    // Area with holes subtracted (rings nested by containment, even-odd).
    double Area() const override;
    // Sum of the ring lengths.
    double Length() const override;
    double Perimeter() const { return Length(); }

    std::unique_ptr<GeoRegion> ConvertToRegion(int n = kDefaultSegments) const override;
    // One line part per ring (closing point kept).
    std::unique_ptr<GeoLine> ConvertToLine(int n = kDefaultSegments) const override;

    // The union with other's area. A null, empty or non-areal argument, or a failed
    // operation (engine error set), gives this region unchanged, so an accumulator survives.
    GeoRegion Union(const Geometry* other) const;
    // True when p lies inside the region or on its boundary (holes excluded). The value is
    // accepted as the callers pass it; the test itself is exact.
    bool Operation17(const Point& p, double value = 1.0) const;

    QString ToXML() const;
    bool FromXML(const QString& xml);

    // True while the rings are exactly as an overlay left them (each outer ring
    // counter-clockwise, then its holes clockwise, valid); operations then skip the nesting.
    // Any change of the rings clears it.
    bool OverlayForm() const { return overlayForm_; }
    void MarkOverlayForm() { overlayForm_ = true; }

protected:
    Points PreparePart(const Points& ring) const override;
    void PartsChanged() override { overlayForm_ = false; }

private:
    bool overlayForm_ = false;
};

// Signed shoelace area of a ring (positive when counter-clockwise).
double SignedRingArea(const Points& ring);
// Even-odd point-in-ring test; a point on the boundary counts as inside.
bool PointInRing(const Point& p, const Points& ring);
// True when ring `inner` lies inside ring `outer` (every vertex inside or on it, and not the
// same ring); the nesting rule of regions.
bool RingInsideRing(const Points& inner, const Points& outer);
// Nesting depth of each ring of a region: 0 outer boundary, 1 hole, 2 island in a hole ...
std::vector<int> RingDepths(const std::vector<Points>& rings);
// A ring that runs along a polyline and back, enclosing next to no area (the symbol lines of
// openings are kept in their regions so): drawn, it is a line, and it bounds no area.
bool IsLineRing(const Points& ring);

} // namespace engine
