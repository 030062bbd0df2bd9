#pragma once

#include "engine/geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// Boolean operations of a geometry with others, on GEOS. Regions are turned into polygons by
// ring nesting only inside an operation, and results come back as one region of several rings
// (each piece's outer ring, then its holes). Curved shapes take part as their region or line
// with Segments segments; texts as the boxes of their parts; groups are refused (engine error).
// Empty inputs give defined results (an empty intersection, the other operand of a union);
// invalid rings are repaired first; non-finite coordinates fail with an engine error.
class SpatialOperator {
public:
    explicit SpatialOperator(const Geometry& g) : g_(g.Clone()) {}

    // The common part, of the lower dimension of the two (region with region gives only the
    // shared area, so regions that merely touch give an empty region). "Intersects" means
    // PartCount() >= 1. Null with an engine error on failure.
    GeometryPtr Intersection(const Geometry& other) const;
    // This minus other, of this geometry's dimension (a region minus a line is the region).
    GeometryPtr Difference(const Geometry& other) const;
    // The union, of the higher dimension of the two.
    GeometryPtr Union(const Geometry& other) const;
    // Cuts region by this geometry (the cutter): part1 the pieces inside the cutter, part2 the
    // pieces outside, each one region. True only when the region was really cut (both parts
    // hold area); otherwise false, part1 and part2 null, and the engine error says why.
    bool Split(const Geometry& region, std::unique_ptr<GeoRegion>& part1,
               std::unique_ptr<GeoRegion>& part2) const;
    // The shortest distance between the two (0 when they meet); empty with an engine error
    // for empty geometries. Groups measure member by member.
    std::optional<double> Distance(const Geometry& other) const;
    // This geometry combined with a column before its sides are measured: the union, so the
    // column's notch or island does not break the room's sides.
    GeometryPtr Operation5(const Geometry& column) const;

    int Segments = kDefaultSegments;

private:
    GeometryPtr g_;
};

// Relations of a geometry to others, as the callers test them.
class SpatialRelation {
public:
    explicit SpatialRelation(const Geometry& g) : g_(g.Clone()) {}

    // This geometry lies inside other (other covers it, boundary contact allowed).
    bool Contains(const Geometry& other) const;
    // The two are the same point set (a ring against itself, in any start or direction).
    bool Relation1(const Geometry& other) const;
    // Other lies inside this geometry (this covers other: a point on the boundary counts).
    bool Relation3(const Geometry& other) const;
    // Other lies inside this geometry; a text by the anchors of all its parts.
    bool Relation8(const Geometry& other) const;

    int Segments = kDefaultSegments;

private:
    GeometryPtr g_;
};

// Spatial query relations of QueryByGeometry.
enum SpatialQueryRelation : int {
    kRelationIntersects = 5,         // any common point, boundary included
    kRelationInteriorsIntersect = 6, // shared interior (touching at the boundary is not enough)
    kRelationTouchesOrOverlaps = 9,  // touches, overlaps or holds: any common point
};

// A query geometry prepared once and tested against many candidates (the records an R*Tree
// search returns). Groups take part member by member: a group matches when a member does.
class SpatialPredicate {
public:
    SpatialPredicate(int relation, const Geometry& query, int segments = kDefaultSegments);
    ~SpatialPredicate();
    SpatialPredicate(const SpatialPredicate&) = delete;
    SpatialPredicate& operator=(const SpatialPredicate&) = delete;

    // False for an unknown relation or a query that could not be converted (engine error set).
    bool Valid() const { return valid_; }
    bool Test(const Geometry& candidate) const;
    // Bounds of the query; candidates outside them never match.
    const Rect& QueryBounds() const { return bounds_; }

private:
    struct Prepared;
    bool TestOne(const Geometry& candidate) const;

    int relation_;
    int segments_;
    bool valid_ = false;
    Rect bounds_;
    std::vector<std::unique_ptr<Prepared>> parts_;
};

// One-off form of SpatialPredicate.
bool SpatialRelationHolds(int relation, const Geometry& query, const Geometry& candidate);

// Unites many regions at once: far faster than a chain of GeoRegion::Union for hundreds of
// walls (one cascaded union instead of one overlay per region).
class RegionUnion {
public:
    explicit RegionUnion(int segments = kDefaultSegments);
    ~RegionUnion();
    RegionUnion(RegionUnion&&) noexcept;
    RegionUnion& operator=(RegionUnion&&) noexcept;

    // Takes g's area (a region-like geometry; an empty one adds nothing). False with an engine
    // error when g cannot take part (another kind, non-finite coordinates): g is left out and
    // what was added before stays.
    bool Add(const Geometry& g);
    // Number of geometries taken.
    int Count() const;
    // The union of everything taken (an empty region when nothing was); null with an engine
    // error when the union fails.
    std::unique_ptr<GeoRegion> Result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The union of the areas of many geometries at once (region-like members only; others are
// skipped), as one region. Null with an engine error when one cannot take part or the union
// fails.
std::unique_ptr<GeoRegion> UnionAll(const std::vector<const Geometry*>& geometries,
                                    int segments = kDefaultSegments);

} // namespace engine
