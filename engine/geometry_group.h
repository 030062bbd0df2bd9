#pragma once

#include "engine/geometry.h"

#include <QString>

#include <vector>

namespace engine {

// 1000: a group. It holds independent copies: AddGeometry and SetGeometry copy the geometry
// with its style, GetGeometry hands out a copy, so builders may go on changing what they add.
class GeoCompound : public Geometry {
public:
    GeoCompound() = default;
    GeoCompound(const GeoCompound& other);
    GeoCompound& operator=(const GeoCompound& other);
    GeoCompound(GeoCompound&&) = default;
    GeoCompound& operator=(GeoCompound&&) = default;

    int GeometryType() const override { return kGeoCompound; }
    GeometryPtr Clone() const override { return std::make_unique<GeoCompound>(*this); }
    // Number of members.
    int PartCount() const override { return static_cast<int>(members_.size()); }
    bool IsEmpty() const override { return members_.empty(); }

    void AddGeometry(const Geometry& g) { members_.push_back(g.Clone()); }
    // A copy of member i (1-based); null when out of range.
    GeometryPtr GetGeometry(int i) const;
    // Replaces member i with a copy of g; false when out of range.
    bool SetGeometry(int i, const Geometry& g);
    bool RemoveGeometry(int i);
    // Removes the last member; false when there is none.
    bool RemoveLast();
    // Read-only view of member i without a copy (renderers, converters); null out of range.
    const Geometry* Member(int i) const;

    Rect Bounds() const override;
    // The middle of the bounds.
    Point InnerPoint() const override { return Bounds().CenterPoint(); }
    double Area() const override;
    double Length() const override;
    // Every member takes the map; members that would lose their form change kind
    // (Geometry::Transformed), so a turned group keeps its rectangles and circles exact.
    void Transform(const Affine& t) override;

    // The group as GML text (engine/geometry_xml.cpp); FromXML replaces the members, or fails
    // with an engine error and leaves the group as it was.
    QString ToXML() const;
    bool FromXML(const QString& xml);

private:
    std::vector<GeometryPtr> members_;
};

} // namespace engine
