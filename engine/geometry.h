#pragma once

#include "engine/geometry_types.h"
#include "engine/style.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// Geometry type codes.
enum GeometryTypeCode : int {
    kGeoPoint = 1,
    kGeoLine = 3,
    kGeoRegion = 5,
    kGeoText = 7,
    kGeoRect = 11,
    kGeoCircle = 15,
    kGeoEllipse = 19,
    kGeoArc = 24,
    kGeoCompound = 1000,
};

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
    virtual void Offset(double dx, double dy) = 0;
    // Counter-clockwise for positive angles in degrees.
    virtual void Rotate(const Point& centre, double angleDeg) = 0;
    virtual double Area() const { return 0.0; }
    // Length of a line, perimeter of a region.
    virtual double Length() const { return 0.0; }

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
    Point AsPoint() const { return {X, Y}; }
    double Distance(const GeoPoint& other) const { return AsPoint().Distance(other.AsPoint()); }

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
    // Replaces part i; false when out of range.
    bool SetPart(int i, const Points& pts);
    virtual void AddPart(const Points& pts);
    bool RemovePart(int i);
    void Empty() { parts_.clear(); }

    Rect Bounds() const override;
    void Offset(double dx, double dy) override;
    void Rotate(const Point& centre, double angleDeg) override;

    const std::vector<Points>& Parts() const { return parts_; }

protected:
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
};

// Signed shoelace area of a ring (positive when counter-clockwise).
double SignedRingArea(const Points& ring);
// Even-odd point-in-ring test; a point on the boundary counts as inside.
bool PointInRing(const Point& p, const Points& ring);

} // namespace engine
