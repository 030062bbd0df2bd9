#include "walls/wall_groups.h"

#include "engine/spatial_operator.h"
#include "walls/wall_thematic.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <map>
#include <set>
#include <thread>

namespace walls {

using engine::GeoRegion;
using engine::Point;
using engine::Points;
using engine::Rect;

namespace {

// Positive-area overlap of two boxes: boxes that only touch share nothing.
bool Overlap(const Rect& a, const Rect& b)
{
    return std::min(a.Right, b.Right) > std::max(a.Left, b.Left) &&
           std::min(a.Top, b.Top) > std::max(a.Bottom, b.Bottom);
}

bool Holds(const Rect& outer, const Rect& inner)
{
    return outer.Left <= inner.Left && outer.Right >= inner.Right && outer.Bottom <= inner.Bottom &&
           outer.Top >= inner.Top;
}

Rect RingBox(const Points& ring)
{
    Rect r = Rect::Empty();
    for (const Point& p : ring.Data())
        r.Unite(p);
    return r;
}

bool Finite(const GeoRegion& region)
{
    for (const Points& ring : region.Parts())
        for (const Point& p : ring.Data())
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                return false;
    return true;
}

// The polygons of a region in overlay form: each outer ring with the holes after it.
struct Polygon {
    Points shell;
    std::vector<Points> holes;
    Rect box;
};

std::vector<Polygon> PolygonsOf(const GeoRegion& region)
{
    std::vector<Polygon> polygons;
    for (const Points& ring : region.Parts()) {
        if (engine::SignedRingArea(ring) > 0 || polygons.empty())
            polygons.push_back({ring, {}, RingBox(ring)});
        else
            polygons.back().holes.push_back(ring);
    }
    return polygons;
}

void AddPolygon(GeoRegion& region, const Polygon& p)
{
    region.AddPart(p.shell);
    for (const Points& hole : p.holes)
        region.AddPart(hole);
}

// Members are united by squares of the plan (by the middle of their box), the squares four by
// four up to the whole floor. The squares are fixed, so that a member always lands in the same
// one, and the union of a square depends only on its members.
constexpr double kTile = 8.0;

struct NodeKey {
    int level = 0;
    qint64 x = 0, y = 0;
    auto operator<=>(const NodeKey&) const = default;
    NodeKey Parent() const { return {level + 1, x >> 1, y >> 1}; }
};

// Squares are counted from far below and left of any plan, so that halving their numbers leads
// every two of them to one union.
constexpr qint64 kTileOrigin = qint64(1) << 40;

NodeKey TileOf(const Rect& bounds)
{
    const Point c = bounds.CenterPoint();
    auto index = [](double v) {
        const double i = std::floor(v / kTile);
        return kTileOrigin + static_cast<qint64>(std::clamp(i, -1e12, 1e12));
    };
    return {0, index(c.X), index(c.Y)};
}

constexpr std::size_t kMaxThreads = 4;

// Runs job(0) … job(n - 1) on up to kMaxThreads threads (this one included).
template <class Job> void RunJobs(std::size_t n, const Job& job)
{
    if (n == 1) {
        job(0);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next++) < n;)
            job(k);
    };
    const std::size_t threads =
        std::min<std::size_t>({n, std::max(1u, std::thread::hardware_concurrency()), kMaxThreads});
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
}

} // namespace

void RunSideBySide(std::size_t n, const std::function<void(std::size_t)>& job)
{
    RunJobs(n, job);
}

// A partition's cells are holes of its region. United as holes they make every overlay of the
// group far slower, so the groups unite the outlines only and cut the cells out afterwards: a
// cell that no other member of the group overlaps is simply a hole of the union (it lies at
// least 1 mm inside its own outline); where another member overlaps it, only the part of the
// cell that no member fills stays a hole. The result is the union of the regions as they are.
//
// The outlines are united square by square, then four squares at a time up to the whole floor,
// each union kept: after a change only the squares of the changed members and the unions above
// them are worked again, and a union of four takes in only the polygons and holes that another
// of the four reaches (the others are kept as they are). Since every union depends only on what
// it unites, a group comes out the same whether it was worked whole or after a change.
struct WallGroups::Impl {
    struct Member {
        GeoRegion outline;
        std::vector<GeoRegion> cells;
        Rect bounds;
        NodeKey tile;
        int group = -1; // besides "wall" (0), by WallGroupWriteOrder; -1 none
    };
    // What the cells of one member leave as holes of a group: cells that no other member
    // overlaps, and the pieces that stay of the others.
    struct HoleShare {
        std::vector<Points> free;
        std::vector<GeoRegion> joints;
    };
    struct Node {
        std::shared_ptr<const GeoRegion> united; // null: to be worked
        Rect reach = Rect::Empty();
    };
    struct Group {
        std::set<qint64> members;
        std::map<NodeKey, std::set<qint64>> tiles;
        std::map<NodeKey, Node> nodes; // every level; the last one holds the group
        std::set<NodeKey> dirtyTiles;
        std::map<qint64, HoleShare> holes; // of the members with cells
        std::vector<Rect> dirty;           // boxes around which hole shares are worked again
        std::set<qint64> come;             // members new or changed
        bool changed = false;
        bool holesChanged = true;
        std::vector<Points> holeRings; // what the shares leave as holes, as last worked
        std::unique_ptr<GeoRegion> result;
    };

    QHash<QString, int> index;
    std::map<qint64, Member> members;
    std::vector<Group> groups; // by WallGroupWriteOrder
    qint64 nextId = 1;
    int groupsWorked = 0;
    int unionsWorked = 0;
    int unionsKept = 0;

    void Leave(int g, qint64 id, const Member& old, bool keepOutline)
    {
        Group& group = groups[static_cast<std::size_t>(g)];
        if (!keepOutline) {
            auto tile = group.tiles.find(old.tile);
            if (tile != group.tiles.end()) {
                tile->second.erase(id);
                if (tile->second.empty())
                    group.tiles.erase(tile);
            }
            group.dirtyTiles.insert(old.tile);
        }
        group.dirty.push_back(old.bounds);
        group.changed = true;
    }
    void Join(int g, qint64 id, const Member& now, bool keepOutline)
    {
        Group& group = groups[static_cast<std::size_t>(g)];
        group.members.insert(id);
        if (!keepOutline) {
            group.tiles[now.tile].insert(id);
            group.dirtyTiles.insert(now.tile);
        }
        group.come.insert(id);
        group.dirty.push_back(now.bounds);
        group.changed = true;
    }

    const Member& At(qint64 id) const { return members.at(id); }
    std::unique_ptr<GeoRegion> Unite(const std::set<qint64>& ids) const;
    static std::unique_ptr<GeoRegion> Merge(const std::vector<const Node*>& children);
    HoleShare ShareOf(qint64 id, const Group& group) const;
    std::vector<Points> Holes(const Group& group) const;
};

std::unique_ptr<GeoRegion> WallGroups::Impl::Unite(const std::set<qint64>& ids) const
{
    engine::RegionUnion unite;
    std::vector<const GeoRegion*> taken;
    for (qint64 id : ids) {
        const GeoRegion& outline = At(id).outline;
        if (unite.Add(outline))
            taken.push_back(&outline);
    }
    if (taken.empty())
        return std::make_unique<GeoRegion>();
    if (std::unique_ptr<GeoRegion> united = unite.Result())
        return united;
    // One overlay at a time: a region that breaks it is only missing from the group.
    GeoRegion acc = *taken.front();
    for (std::size_t k = 1; k < taken.size(); ++k)
        acc = acc.Union(taken[k]);
    return std::make_unique<GeoRegion>(std::move(acc));
}

std::unique_ptr<GeoRegion> WallGroups::Impl::Merge(const std::vector<const Node*>& children)
{
    // What reaches no other child stays as it is: whole polygons, and holes of the others.
    struct Hole {
        Points ring;
        Rect box;
    };
    auto reachesOthers = [&](const Rect& box, std::size_t self) {
        for (std::size_t j = 0; j < children.size(); ++j)
            if (j != self && box.Intersects(children[j]->reach))
                return true;
        return false;
    };
    std::vector<Polygon> kept;
    std::vector<Hole> keptHoles;
    std::vector<GeoRegion> taking(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        for (Polygon& p : PolygonsOf(*children[i]->united)) {
            if (!reachesOthers(p.box, i)) {
                kept.push_back(std::move(p));
                continue;
            }
            Polygon taken{p.shell, {}, p.box};
            for (Points& hole : p.holes) {
                const Rect box = RingBox(hole);
                if (reachesOthers(box, i))
                    taken.holes.push_back(std::move(hole));
                else
                    keptHoles.push_back({std::move(hole), box});
            }
            AddPolygon(taking[i], taken);
        }
        taking[i].MarkOverlayForm();
    }

    auto unite = [&](const std::vector<GeoRegion>& parts) -> std::unique_ptr<GeoRegion> {
        engine::RegionUnion u;
        bool any = false;
        for (const GeoRegion& part : parts)
            if (!part.IsEmpty()) {
                u.Add(part);
                any = true;
            }
        if (!any)
            return std::make_unique<GeoRegion>();
        if (std::unique_ptr<GeoRegion> united = u.Result())
            return united;
        // One overlay at a time: a part that breaks it is only missing.
        GeoRegion acc;
        for (const GeoRegion& part : parts)
            acc = acc.IsEmpty() ? part : acc.Union(&part);
        return std::make_unique<GeoRegion>(std::move(acc));
    };
    std::unique_ptr<GeoRegion> united = unite(taking);

    // Each hole kept goes into the innermost polygon that holds it now (an island in a hole of
    // another polygon holds it too).
    std::vector<Polygon> polygons = PolygonsOf(*united);
    std::vector<double> areas;
    for (const Polygon& p : polygons)
        areas.push_back(engine::SignedRingArea(p.shell));
    for (Hole& hole : keptHoles) {
        const Point inside = GeoRegion(hole.ring).InnerPoint();
        Polygon* owner = nullptr;
        double ownerArea = 0;
        for (std::size_t k = 0; k < polygons.size(); ++k)
            if ((!owner || areas[k] < ownerArea) && Holds(polygons[k].box, hole.box) &&
                engine::PointInRing(inside, polygons[k].shell)) {
                owner = &polygons[k];
                ownerArea = areas[k];
            }
        if (!owner) {
            // Not found where it must be: the children are united as they are.
            std::vector<GeoRegion> whole;
            for (const Node* child : children)
                whole.push_back(*child->united);
            return unite(whole);
        }
        owner->holes.push_back(std::move(hole.ring));
    }
    auto result = std::make_unique<GeoRegion>();
    for (const Polygon& p : polygons)
        AddPolygon(*result, p);
    for (const Polygon& p : kept)
        AddPolygon(*result, p);
    result->MarkOverlayForm();
    return result;
}

WallGroups::Impl::HoleShare WallGroups::Impl::ShareOf(qint64 id, const Group& group) const
{
    HoleShare share;
    const Member& m = At(id);
    std::vector<const Member*> near;
    for (qint64 j : group.members)
        if (j != id && Overlap(At(j).bounds, m.bounds))
            near.push_back(&At(j));
    for (const GeoRegion& cell : m.cells) {
        const Rect cellBounds = cell.Bounds();
        engine::GeometryPtr left = std::make_unique<GeoRegion>(cell);
        bool touched = false;
        for (const Member* other : near) {
            if (!Overlap(other->bounds, cellBounds))
                continue;
            touched = true;
            // What stays of the cell is what the other member does not fill: outside its
            // outline, or inside one of its own cells.
            engine::GeometryPtr rest = engine::SpatialOperator(*left).Difference(other->outline);
            if (!rest)
                break;
            for (const GeoRegion& otherCell : other->cells) {
                if (!Overlap(otherCell.Bounds(), cellBounds))
                    continue;
                engine::GeometryPtr inCell = engine::SpatialOperator(*left).Intersection(otherCell);
                if (inCell && !inCell->IsEmpty())
                    if (engine::GeometryPtr joined = engine::SpatialOperator(*rest).Union(*inCell))
                        rest = std::move(joined);
            }
            left = std::move(rest);
            if (left->IsEmpty())
                break;
        }
        if (!touched)
            share.free.push_back(cell.GetPart(1));
        else if (left && !left->IsEmpty() && left->GeometryType() == engine::kGeoRegion)
            share.joints.push_back(static_cast<GeoRegion&>(*left));
    }
    return share;
}

std::vector<Points> WallGroups::Impl::Holes(const Group& group) const
{
    struct Piece {
        qint64 member;
        const GeoRegion* region;
        Rect bounds;
    };
    std::vector<Points> free;
    std::vector<Piece> joints;
    for (const auto& [id, share] : group.holes) {
        free.insert(free.end(), share.free.begin(), share.free.end());
        for (const GeoRegion& piece : share.joints)
            joints.push_back({id, &piece, piece.Bounds()});
    }
    // Pieces of different members that overlap are united first, so that no two holes overlap.
    std::vector<bool> clustered(joints.size(), false);
    for (std::size_t a = 0; a < joints.size(); ++a)
        for (std::size_t b = a + 1; b < joints.size(); ++b)
            if (joints[a].member != joints[b].member && Overlap(joints[a].bounds, joints[b].bounds))
                clustered[a] = clustered[b] = true;
    engine::RegionUnion cluster;
    for (std::size_t a = 0; a < joints.size(); ++a) {
        if (clustered[a])
            cluster.Add(*joints[a].region);
        else
            for (const Points& ring : joints[a].region->Parts())
                free.push_back(ring);
    }
    if (cluster.Count() > 0)
        if (std::unique_ptr<GeoRegion> united = cluster.Result())
            for (const Points& ring : united->Parts())
                free.push_back(ring);
    // Holes run clockwise, as those of an overlay.
    for (Points& ring : free)
        if (engine::SignedRingArea(ring) > 0)
            std::reverse(ring.Data().begin(), ring.Data().end());
    return free;
}

WallGroups::WallGroups() : impl_(std::make_unique<Impl>())
{
    const QStringList& order = WallGroupWriteOrder();
    for (int i = 0; i < order.size(); ++i)
        impl_->index.insert(order[i], i);
    Clear();
}

WallGroups::~WallGroups() = default;

void WallGroups::Clear()
{
    impl_->groups.clear();
    impl_->groups.resize(static_cast<std::size_t>(WallGroupWriteOrder().size()));
    impl_->members.clear();
    impl_->nextId = 1;
}

int WallGroups::Count() const
{
    return static_cast<int>(impl_->members.size());
}

int WallGroups::LastGroupsWorked() const
{
    return impl_->groupsWorked;
}

int WallGroups::LastUnionsWorked() const
{
    return impl_->unionsWorked;
}

int WallGroups::LastUnionsKept() const
{
    return impl_->unionsKept;
}

bool WallGroups::Add(const GeoRegion& region, const QString& key, int cellsFrom)
{
    return Put(impl_->nextId, region, key, cellsFrom);
}

bool WallGroups::Put(qint64 id, const GeoRegion& region, const QString& key, int cellsFrom)
{
    Impl& impl = *impl_;
    if (region.IsEmpty() || !Finite(region)) {
        Remove(id);
        return false;
    }
    impl.nextId = std::max(impl.nextId, id + 1);
    Impl::Member member;
    const int outlineRings = cellsFrom > 1 ? cellsFrom - 1 : region.PartCount();
    for (int i = 1; i <= region.PartCount(); ++i) {
        if (i <= outlineRings)
            member.outline.AddPart(region.GetPart(i));
        else
            member.cells.emplace_back(region.GetPart(i));
    }
    member.bounds = member.outline.Bounds();
    member.tile = TileOf(member.bounds);
    const auto found = impl.index.constFind(key);
    member.group = found != impl.index.constEnd() && *found != 0 ? *found : -1;

    auto it = impl.members.find(id);
    bool sameOutline = false;
    bool sameGroup = false;
    if (it != impl.members.end()) {
        const Impl::Member& old = it->second;
        sameOutline = old.outline.Parts() == member.outline.Parts();
        sameGroup = old.group == member.group;
        auto sameCells = [&] {
            if (old.cells.size() != member.cells.size())
                return false;
            for (std::size_t k = 0; k < old.cells.size(); ++k)
                if (old.cells[k].Parts() != member.cells[k].Parts())
                    return false;
            return true;
        };
        if (sameGroup && sameOutline && sameCells())
            return true;
        impl.Leave(0, id, old, sameOutline);
        if (old.group > 0) {
            impl.Leave(old.group, id, old, sameOutline && sameGroup);
            if (!sameGroup)
                impl.groups[static_cast<std::size_t>(old.group)].members.erase(id);
        }
        it->second = std::move(member);
    } else {
        it = impl.members.emplace(id, std::move(member)).first;
    }
    const Impl::Member& now = it->second;
    impl.Join(0, id, now, sameOutline);
    if (now.group > 0)
        impl.Join(now.group, id, now, sameOutline && sameGroup);
    return true;
}

void WallGroups::Remove(qint64 id)
{
    Impl& impl = *impl_;
    const auto it = impl.members.find(id);
    if (it == impl.members.end())
        return;
    for (int g : {0, it->second.group}) {
        if (g < 0)
            continue;
        impl.Leave(g, id, it->second, false);
        impl.groups[static_cast<std::size_t>(g)].members.erase(id);
        impl.groups[static_cast<std::size_t>(g)].come.erase(id);
    }
    impl.members.erase(it);
}

std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>> WallGroups::Results()
{
    Impl& impl = *impl_;
    impl.groupsWorked = impl.unionsWorked = impl.unionsKept = 0;
    const std::size_t groupCount = impl.groups.size();
    std::vector<std::size_t> changed;
    for (std::size_t g = 0; g < groupCount; ++g)
        if (impl.groups[g].changed)
            changed.push_back(g);

    // The unions of each changed group, level by level: the squares, then four at a time until
    // one holds the group. A union whose square changed, or which lies above one, is worked
    // again; the others are kept. The unions of one level are worked side by side.
    struct Job {
        Impl::Node* node;
        std::set<qint64> const* tile;            // a square's members
        std::vector<const Impl::Node*> children; // or the unions below
    };
    std::vector<std::vector<NodeKey>> levels(groupCount);
    std::vector<std::vector<Job>> jobsByLevel;
    for (std::size_t g : changed) {
        Impl::Group& group = impl.groups[g];
        std::map<NodeKey, Impl::Node> nodes;
        std::set<NodeKey> dirty = group.dirtyTiles;
        std::vector<NodeKey> level;
        for (const auto& [key, ids] : group.tiles)
            level.push_back(key);
        for (int depth = 0;; ++depth) {
            if (jobsByLevel.size() <= static_cast<std::size_t>(depth))
                jobsByLevel.resize(static_cast<std::size_t>(depth) + 1);
            std::set<NodeKey> parents, dirtyParents;
            // A union gone (its square emptied) changes the one above it too.
            for (const NodeKey& key : dirty)
                dirtyParents.insert(key.Parent());
            for (const NodeKey& key : level) {
                auto old = group.nodes.find(key);
                Impl::Node& node = nodes[key];
                if (old != group.nodes.end() && !dirty.count(key) && old->second.united)
                    node = old->second;
                parents.insert(key.Parent());
                if (!node.united)
                    dirtyParents.insert(key.Parent());
            }
            for (const NodeKey& key : level) {
                Impl::Node& node = nodes[key];
                if (node.united) {
                    ++impl.unionsKept;
                    continue;
                }
                Job job{&node, nullptr, {}};
                if (depth == 0) {
                    job.tile = &group.tiles.at(key);
                } else {
                    for (const NodeKey& child : levels[g])
                        if (child.Parent() == key)
                            job.children.push_back(&nodes.at(child));
                }
                jobsByLevel[static_cast<std::size_t>(depth)].push_back(std::move(job));
            }
            levels[g] = level;
            if (level.size() <= 1)
                break;
            level.assign(parents.begin(), parents.end());
            dirty = std::move(dirtyParents);
        }
        group.nodes = std::move(nodes);
        group.dirtyTiles.clear();
    }
    // Jobs of a level read only the unions of the level below, each writes its own node.
    for (std::vector<Job>& jobs : jobsByLevel) {
        for (const Job& job : jobs)
            ++(job.tile || job.children.size() > 1 ? impl.unionsWorked : impl.unionsKept);
        RunJobs(jobs.size(), [&](std::size_t k) {
            Job& job = jobs[k];
            if (job.tile) {
                job.node->united = impl.Unite(*job.tile);
            } else if (job.children.size() == 1) {
                job.node->united = job.children.front()->united;
            } else {
                job.node->united = Impl::Merge(job.children);
            }
            job.node->reach = job.node->united->Bounds();
        });
    }

    // The hole shares to work: every member with cells near a change.
    struct ShareJob {
        std::size_t group;
        qint64 id;
        Impl::HoleShare share;
    };
    std::vector<ShareJob> shares;
    for (std::size_t g : changed) {
        Impl::Group& group = impl.groups[g];
        for (auto it = group.holes.begin(); it != group.holes.end();) {
            if (group.members.count(it->first) && !impl.At(it->first).cells.empty()) {
                ++it;
            } else {
                it = group.holes.erase(it);
                group.holesChanged = true;
            }
        }
        for (qint64 id : group.members) {
            const Impl::Member& m = impl.At(id);
            if (m.cells.empty())
                continue;
            if (group.come.count(id) ||
                std::any_of(group.dirty.begin(), group.dirty.end(),
                            [&](const Rect& box) { return box.Intersects(m.bounds); }))
                shares.push_back({g, id, {}});
        }
    }
    RunJobs(shares.size(), [&](std::size_t k) {
        ShareJob& job = shares[k];
        job.share = impl.ShareOf(job.id, impl.groups[job.group]);
    });
    for (ShareJob& job : shares) {
        impl.groups[job.group].holes[job.id] = std::move(job.share);
        impl.groups[job.group].holesChanged = true;
    }

    RunJobs(changed.size(), [&](std::size_t k) {
        const std::size_t g = changed[k];
        Impl::Group& group = impl.groups[g];
        auto result = levels[g].empty()
                          ? std::make_unique<GeoRegion>()
                          : std::make_unique<GeoRegion>(*group.nodes.at(levels[g].front()).united);
        if (group.holesChanged) {
            group.holeRings = impl.Holes(group);
            group.holesChanged = false;
        }
        if (!result->IsEmpty())
            for (const Points& ring : group.holeRings)
                result->AddPart(ring);
        group.result = std::move(result);
        group.come.clear();
        group.dirty.clear();
        group.changed = false;
    });
    impl.groupsWorked = static_cast<int>(changed.size());

    std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>> results;
    const QStringList& order = WallGroupWriteOrder();
    for (std::size_t g = 0; g < groupCount; ++g) {
        const Impl::Group& group = impl.groups[g];
        if (group.result && !group.result->IsEmpty())
            results.emplace_back(order[static_cast<int>(g)],
                                 std::make_unique<GeoRegion>(*group.result));
    }
    return results;
}

} // namespace walls
