#include "walls/wall_combine.h"

#include "common/engine_points.h"
#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/geometry_shapes.h"
#include "engine/recordset.h"
#include "engine/spatial_operator.h"
#include "walls/wall_records.h"
#include "walls/wall_thematic.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace walls {

using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

constexpr double kGrow = 0.001;

QString PartitionMaterial()
{
    return QStringLiteral("Перегородка");
}

struct Corners {
    std::array<Point, 4> p; // P1..P4
};

// P1 the lower-left-most corner, then the corners in the ring's own direction when it runs
// counter-clockwise, against it otherwise, so that P1→P2 always turns left into the wall.
// shift starts one corner further along that walk.
Corners CornersOf(const common::TDinArrayOfPoints& pts, int shift = 0)
{
    const int o = common::PolygonOrientation(pts, 4);
    int s = common::LowerLeftMostIndex(pts, 4) + 1;
    auto step = [&](int i) {
        return o == common::kOrientationCounterClockwise ? common::NextIndex1(i, 4)
                                                         : common::PrevIndex1(i, 4);
    };
    for (int k = 0; k < shift; ++k)
        s = step(s);
    Corners c;
    for (int k = 0; k < 4; ++k) {
        const common::TMapPoint& q = pts[static_cast<std::size_t>(s - 1)];
        c.p[static_cast<std::size_t>(k)] = {q.X, q.Y};
        s = step(s);
    }
    return c;
}

common::TDinArrayOfPoints RingPoints(const GeoRegion& region)
{
    common::TDinArrayOfPoints pts;
    common::ReadGeometryPoints(region.GetPart(1), pts, true, true);
    return pts;
}

Point Along(const Point& from, const Point& to, const Point& p, double d)
{
    double x = p.X, y = p.Y;
    common::PointAlongLine(2, x, y, from.X, from.Y, to.X, to.Y, p.X, p.Y, d);
    return {x, y};
}

Point Beside(int kind, const Point& from, const Point& to, const Point& p, double d)
{
    double x = p.X, y = p.Y;
    common::OffsetAlongNormal(kind, x, y, from.X, from.Y, to.X, to.Y, p.X, p.Y, d);
    return {x, y};
}

} // namespace

std::unique_ptr<GeoRegion> PartitionWallPattern(const GeoRegion& input, bool* patterned)
{
    if (patterned)
        *patterned = false;
    common::TDinArrayOfPoints pts = RingPoints(input);
    if (pts.size() != 4)
        return std::make_unique<GeoRegion>(input);
    Corners c = CornersOf(pts);

    // Turn the wall square to the axes, so that the cells can be laid by axis moves.
    const double az = common::Azimuth(c.p[0].X, c.p[0].Y, c.p[1].X, c.p[1].Y);
    const Point centre = input.InnerPoint();
    GeoRegion turned(input.GetPart(1));
    if (az != 0.0) {
        turned.Rotate(centre, az);
        pts = RingPoints(turned);
        if (pts.size() != 4)
            return std::make_unique<GeoRegion>(input);
        c = CornersOf(pts);
    }
    bool swap = false;
    if (common::Distance(c.p[0].X, c.p[0].Y, c.p[1].X, c.p[1].Y) <
        common::Distance(c.p[0].X, c.p[0].Y, c.p[3].X, c.p[3].Y)) {
        swap = true;
        c = CornersOf(pts, 1);
    }
    const Point p1 = c.p[0], p2 = c.p[1], p3 = c.p[2], p4 = c.p[3];

    // The outline grown by 1 mm, so that no cell touches it.
    if (patterned)
        *patterned = true;
    auto result = std::make_unique<GeoRegion>(turned.GetPart(1));
    engine::Rect box = result->Bounds();
    box = {box.Left - kGrow, box.Top + kGrow, box.Right + kGrow, box.Bottom - kGrow};
    result->Operation24(box);

    const double length = common::Distance(p1.X, p1.Y, p2.X, p2.Y);
    const double thickness = common::Distance(p1.X, p1.Y, p4.X, p4.Y);
    const double h = thickness / 2;
    double w = 4 * h;
    if (w > length)
        w = length;
    if (!(w > 0.0)) {
        if (az != 0.0)
            result->Rotate(centre, -az);
        return result;
    }

    auto along = [&](double dx) { return swap ? Point{0.0, dx} : Point{dx, 0.0}; };
    const Point cEnd = Along(p1, p2, p1, w);
    const Points firstCell{p1, Along(p1, p4, p1, h), Beside(1, p1, p2, cEnd, h), cEnd};
    auto cellAlongP1P2 = [&](double from, double to) {
        const Point a = Along(p1, p2, p1, from), b = Along(p1, p2, p1, to);
        return Points{a, Beside(1, p1, p2, a, h), Beside(1, p1, p2, b, h), b};
    };
    // Lays copies of cell every 2w from pos on and says where the next one would start.
    auto lay = [&](GeoRegion& cell, double pos) {
        while (pos <= length) {
            pos += 2 * w;
            if (pos + w > length)
                break;
            const Point d = along(2 * w);
            cell.Offset(d.X, d.Y);
            result->AddPart(cell.GetPart(1));
        }
        return pos;
    };

    // First row, along P1P2, starting one cell in.
    if (w != length) {
        GeoRegion cell(firstCell);
        const Point d = along(w);
        cell.Offset(d.X, d.Y);
        if (2 * w > length)
            cell = GeoRegion(cellAlongP1P2(w, length));
        result->AddPart(cell.GetPart(1));
        const double pos = lay(cell, w);
        if (pos < length)
            result->AddPart(cellAlongP1P2(pos, length));
    }

    // Second row, beside the first, starting at P1.
    {
        GeoRegion cell(firstCell);
        const Point d = swap ? Point{-h, 0.0} : Point{0.0, h};
        cell.Offset(d.X, d.Y);
        result->AddPart(cell.GetPart(1));
        const double pos = lay(cell, 0.0);
        if (pos < length) {
            const Point a = Along(p4, p3, p4, pos), b = Along(p4, p3, p4, length);
            result->AddPart(Points{Beside(2, p4, p3, a, h), a, b, Beside(2, p4, p3, b, h)});
        }
    }

    if (az != 0.0)
        result->Rotate(centre, -az);
    return result;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Positive-area overlap of two boxes: boxes that only touch share nothing.
bool Overlap(const engine::Rect& a, const engine::Rect& b)
{
    return std::min(a.Right, b.Right) > std::max(a.Left, b.Left) &&
           std::min(a.Top, b.Top) > std::max(a.Bottom, b.Bottom);
}

bool Finite(const GeoRegion& region)
{
    for (const Points& ring : region.Parts())
        for (const Point& p : ring.Data())
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                return false;
    return true;
}

} // namespace

// A partition's cells are holes of its region. United as holes they make every overlay of the
// group far slower, so the groups unite the outlines only and cut the cells out afterwards: a
// cell that no other member of the group overlaps is simply a hole of the union (it lies at
// least 1 mm inside its own outline); where another member overlaps it, only the part of the
// cell that no member fills stays a hole. The result is the union of the regions as they are.
struct WallGroups::Impl {
    struct Member {
        GeoRegion outline;
        std::vector<GeoRegion> cells;
        engine::Rect bounds;
    };
    QHash<QString, int> index;
    std::vector<std::vector<int>> groups; // member indices by WallGroupWriteOrder
    std::vector<Member> members;

    std::unique_ptr<GeoRegion> Unite(const std::vector<int>& group) const;
    std::vector<Points> Holes(const std::vector<int>& group) const;
};

namespace {

// Groups of more members are united in spatial chunks of about this size, side by side on
// several threads, and the chunks merged: far quicker than one union of the whole floor.
constexpr std::size_t kChunk = 256;
constexpr std::size_t kMaxThreads = 4;

// Runs job(0) … job(n - 1) on up to kMaxThreads threads (this one included).
template <class Job> void RunJobs(std::size_t n, const Job& job)
{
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
    impl_->groups.assign(static_cast<std::size_t>(WallGroupWriteOrder().size()), {});
    impl_->members.clear();
}

bool WallGroups::Add(const GeoRegion& region, const QString& key, int cellsFrom)
{
    if (region.IsEmpty() || !Finite(region))
        return false;
    Impl::Member member;
    const int outlineRings = cellsFrom > 1 ? cellsFrom - 1 : region.PartCount();
    for (int i = 1; i <= region.PartCount(); ++i) {
        if (i <= outlineRings)
            member.outline.AddPart(region.GetPart(i));
        else
            member.cells.emplace_back(region.GetPart(i));
    }
    member.bounds = member.outline.Bounds();
    const int index = static_cast<int>(impl_->members.size());
    impl_->members.push_back(std::move(member));
    impl_->groups.front().push_back(index);
    const auto it = impl_->index.constFind(key);
    if (it != impl_->index.constEnd() && *it != 0)
        impl_->groups[static_cast<std::size_t>(*it)].push_back(index);
    return true;
}

std::unique_ptr<GeoRegion> WallGroups::Impl::Unite(const std::vector<int>& group) const
{
    engine::RegionUnion unite;
    std::vector<const GeoRegion*> taken;
    for (int i : group) {
        const GeoRegion& outline = members[static_cast<std::size_t>(i)].outline;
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

std::vector<Points> WallGroups::Impl::Holes(const std::vector<int>& group) const
{
    struct Piece {
        int member;
        GeoRegion region;
        engine::Rect bounds;
    };
    std::vector<Points> free;
    std::vector<Piece> joints;
    for (int i : group) {
        const Member& m = members[static_cast<std::size_t>(i)];
        if (m.cells.empty())
            continue;
        std::vector<int> near;
        for (int j : group)
            if (j != i && Overlap(members[static_cast<std::size_t>(j)].bounds, m.bounds))
                near.push_back(j);
        for (const GeoRegion& cell : m.cells) {
            const engine::Rect cellBounds = cell.Bounds();
            engine::GeometryPtr left = std::make_unique<GeoRegion>(cell);
            bool touched = false;
            for (int j : near) {
                const Member& other = members[static_cast<std::size_t>(j)];
                if (!Overlap(other.bounds, cellBounds))
                    continue;
                touched = true;
                // What stays of the cell is what the other member does not fill: outside its
                // outline, or inside one of its own cells.
                engine::GeometryPtr rest = engine::SpatialOperator(*left).Difference(other.outline);
                if (!rest)
                    break;
                for (const GeoRegion& otherCell : other.cells) {
                    if (!Overlap(otherCell.Bounds(), cellBounds))
                        continue;
                    engine::GeometryPtr inCell =
                        engine::SpatialOperator(*left).Intersection(otherCell);
                    if (inCell && !inCell->IsEmpty())
                        if (engine::GeometryPtr joined =
                                engine::SpatialOperator(*rest).Union(*inCell))
                            rest = std::move(joined);
                }
                left = std::move(rest);
                if (left->IsEmpty())
                    break;
            }
            if (!touched) {
                free.push_back(cell.GetPart(1));
            } else if (left && !left->IsEmpty() && left->GeometryType() == engine::kGeoRegion) {
                auto& piece = static_cast<GeoRegion&>(*left);
                joints.push_back({i, piece, piece.Bounds()});
            }
        }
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
            cluster.Add(joints[a].region);
        else
            for (const Points& ring : joints[a].region.Parts())
                free.push_back(ring);
    }
    if (cluster.Count() > 0)
        if (std::unique_ptr<GeoRegion> united = cluster.Result())
            for (const Points& ring : united->Parts())
                free.push_back(ring);
    return free;
}

std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>> WallGroups::Results() const
{
    const Impl& impl = *impl_;
    // The chunks: the members of each group, big groups cut by the x of their middles.
    struct Chunk {
        std::size_t group;
        std::vector<int> members;
        std::unique_ptr<GeoRegion> united;
    };
    std::vector<Chunk> chunks;
    std::vector<std::vector<std::size_t>> chunksOf(impl.groups.size());
    for (std::size_t g = 0; g < impl.groups.size(); ++g) {
        std::vector<int> members = impl.groups[g];
        if (members.empty())
            continue;
        const std::size_t parts = std::min(kMaxThreads, (members.size() + kChunk - 1) / kChunk);
        if (parts > 1)
            std::sort(members.begin(), members.end(), [&](int a, int b) {
                return impl.members[static_cast<std::size_t>(a)].bounds.CenterPoint().X <
                       impl.members[static_cast<std::size_t>(b)].bounds.CenterPoint().X;
            });
        for (std::size_t p = 0; p < parts; ++p) {
            const auto from = static_cast<std::ptrdiff_t>(members.size() * p / parts);
            const auto to = static_cast<std::ptrdiff_t>(members.size() * (p + 1) / parts);
            chunksOf[g].push_back(chunks.size());
            chunks.push_back(
                {g, std::vector<int>(members.begin() + from, members.begin() + to), nullptr});
        }
    }
    std::vector<std::size_t> groups;
    for (std::size_t g = 0; g < impl.groups.size(); ++g)
        if (!chunksOf[g].empty())
            groups.push_back(g);

    // First the chunk unions and, beside them, each group's holes (they need no union); then
    // the merge of each group's chunks. Each thread has its own GEOS context; the jobs share
    // nothing but what they read.
    // The longest job first: the holes of "wall", which has every partition.
    std::vector<std::vector<Points>> holes(impl.groups.size());
    RunJobs(chunks.size() + groups.size(), [&](std::size_t k) {
        if (k == 0 || k > chunks.size()) {
            const std::size_t g = groups[k == 0 ? 0 : k - chunks.size()];
            holes[g] = impl.Holes(impl.groups[g]);
        } else {
            chunks[k - 1].united = impl.Unite(chunks[k - 1].members);
        }
    });
    std::vector<std::unique_ptr<GeoRegion>> united(impl.groups.size());
    RunJobs(groups.size(), [&](std::size_t k) {
        const std::size_t g = groups[k];
        std::unique_ptr<GeoRegion> whole = std::move(chunks[chunksOf[g].front()].united);
        if (chunksOf[g].size() > 1) {
            engine::RegionUnion merge;
            merge.Add(*whole);
            for (std::size_t c = 1; c < chunksOf[g].size(); ++c)
                merge.Add(*chunks[chunksOf[g][c]].united);
            if (std::unique_ptr<GeoRegion> merged = merge.Result()) {
                whole = std::move(merged);
            } else {
                for (std::size_t c = 1; c < chunksOf[g].size(); ++c)
                    *whole = whole->Union(chunks[chunksOf[g][c]].united.get());
            }
        }
        if (!whole->IsEmpty()) {
            for (Points& ring : holes[g]) {
                // Holes run clockwise, as those of an overlay.
                if (engine::SignedRingArea(ring) > 0)
                    std::reverse(ring.Data().begin(), ring.Data().end());
                whole->AddPart(ring);
            }
        }
        united[g] = std::move(whole);
    });

    std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>> results;
    const QStringList& order = WallGroupWriteOrder();
    for (std::size_t g : groups)
        if (!united[g]->IsEmpty())
            results.emplace_back(order[static_cast<int>(g)], std::move(united[g]));
    return results;
}

std::unique_ptr<GeoRegion> WallRecordRegion(const engine::Geometry& g)
{
    switch (g.GeometryType()) {
    case engine::kGeoRegion:
        return std::make_unique<GeoRegion>(static_cast<const GeoRegion&>(g));
    case engine::kGeoLine:
        return static_cast<const engine::GeoLine&>(g).Buffer(0.0001, 10);
    case engine::kGeoRect:
        return g.ConvertToRegion();
    default:
        return nullptr;
    }
}

QString WallUpdateProgressText(int i, int n)
{
    const double p = n > 0 ? i * 100.0 / n - 1 : 0.0;
    return QStringLiteral("Обновление стен...") + common::FormatFloat(QStringLiteral("0"), p) +
           QLatin1Char('%');
}

// ---------------------------------------------------------------------------------------------

WallCombiner::WallCombiner(engine::Workspace& workspace, QObject* parent)
    : WallCombiner([&workspace] { return workspace.Datasources().Item(QStringLiteral("kvz")); },
                   parent)
{
}

WallCombiner::WallCombiner(std::function<engine::DataSourcePtr()> project, QObject* parent)
    : QObject(parent), project_(std::move(project)), groups_(std::make_unique<WallGroups>())
{
    timer_.setSingleShot(true);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &WallCombiner::TimerWallCombineTimer);
    Pump = [] { QCoreApplication::processEvents(); };
}

WallCombiner::~WallCombiner() = default;

void WallCombiner::WallUpdate()
{
    if (inPass_) {
        restart_ = true;
        running_ = false;
        return;
    }
    timer_.start();
}

void WallCombiner::TimerWallCombineTimer()
{
    timer_.stop();
    UpdateWalls(QString());
}

void WallCombiner::UpdateWalls(const QString& floor)
{
    if (inPass_) {
        restart_ = true;
        running_ = false;
        return;
    }
    // Writes made while a command's history step is open would become part of that step.
    if (BatchOpen && BatchOpen()) {
        timer_.start();
        return;
    }
    inPass_ = true;
    attempts_ = 0;
    Attempt attempt = Attempt::Ended;
    do {
        ++attempts_;
        attempt = RunAttempt(floor);
    } while (attempt == Attempt::Restart);
    restart_ = false;
    running_ = false;
    inPass_ = false;
    groups_->Clear();
    Progress(QString());
}

WallCombiner::Attempt WallCombiner::RunAttempt(const QString& floorArg)
{
    Progress(WallUpdateProgressText(0, 0));
    restart_ = false;
    running_ = true;

    const engine::DataSourcePtr kvz = project_ ? project_() : nullptr;
    if (!kvz || !kvz->IsOpen())
        return Attempt::Ended;
    groups_->Clear();
    const QString floor =
        floorArg.isEmpty() ? (CurrentFloor ? CurrentFloor() : QString()) : floorArg;
    const quint64 generation = generation_;
    const engine::DatasetPtr objects = kvz->Datasets().Item(QStringLiteral("object_") + floor);
    if (!objects)
        return Attempt::Ended;
    const engine::RecordsetPtr records =
        objects->Query(QStringLiteral("type_='wall' or type_='column'"));
    if (!records)
        return Attempt::Ended;

    // Commands run between records may close the project or leave the floor: what was read
    // then belongs to another state and must not be written anywhere.
    auto changed = [&] {
        return generation_ != generation || (project_ ? project_() : nullptr) != kvz ||
               !kvz->IsOpen() || (floorArg.isEmpty() && CurrentFloor && CurrentFloor() != floor);
    };

    const int n = records->RecordCount();
    const QString partition = PartitionMaterial();
    records->MoveFirst();
    for (int i = 1; !records->IsEOF(); ++i, records->MoveNext()) {
        Progress(WallUpdateProgressText(i, n));
        if (Pump)
            Pump();
        if (!running_)
            return restart_ ? Attempt::Restart : Attempt::Ended;
        if (changed())
            return Attempt::Ended;

        const engine::GeometryPtr geometry = records->GetGeometry();
        if (!geometry) {
            if (!objects->IsValid())
                return Attempt::Ended;
            continue; // a record without readable geometry draws nothing
        }
        std::unique_ptr<GeoRegion> region = WallRecordRegion(*geometry);
        if (!region)
            continue;
        const QString material = FieldText(*records, QString::fromLatin1(kFieldField1));
        const QString type = FieldText(*records, QString::fromLatin1(kFieldType));
        const QString kind = FieldText(*records, QString::fromLatin1(kFieldObjName));
        bool patterned = false;
        if (material == partition)
            region = PartitionWallPattern(*region, &patterned);
        groups_->Add(*region, WallThematicKey(type, kind, material), patterned ? 2 : 0);
    }

    const engine::DatasetPtr main = kvz->Datasets().Item(QStringLiteral("main_") + floor);
    if (!main)
        return Attempt::Ended;
    const auto results = groups_->Results();
    {
        // One commit: a failure leaves the wall layer as it was, not half written.
        engine::WriteTransaction transaction(*kvz);
        if (!transaction.Ok() || !main->DeleteAllRecords())
            return Attempt::Ended;
        const engine::RecordsetPtr target = main->Query(QStringLiteral("-1>0"));
        if (!target)
            return Attempt::Ended;
        for (const auto& [key, region] : results)
            if (AddRecord(*target, *region, {{QString::fromLatin1(kFieldType), key}}) == 0)
                return Attempt::Ended;
        if (!transaction.Commit())
            return Attempt::Ended;
    }
    if (RefreshMap)
        RefreshMap();
    return restart_ ? Attempt::Restart : Attempt::Done;
}

void WallCombiner::Progress(const QString& text)
{
    if (text == lastProgress_)
        return;
    lastProgress_ = text;
    if (ShowProgress)
        ShowProgress(text);
}

} // namespace walls
