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

#include <array>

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

std::unique_ptr<GeoRegion> PartitionWallPattern(const GeoRegion& input)
{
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

struct WallGroups::Impl {
    struct Group {
        engine::RegionUnion unite;
        std::vector<const GeoRegion*> members;
    };
    QHash<QString, int> index;
    std::vector<Group> groups; // by WallGroupWriteOrder
    std::vector<std::unique_ptr<GeoRegion>> regions;
};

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
    impl_->regions.clear();
}

bool WallGroups::Add(const GeoRegion& region, const QString& key)
{
    Impl::Group& wall = impl_->groups.front();
    if (!wall.unite.Add(region))
        return false;
    impl_->regions.push_back(std::make_unique<GeoRegion>(region));
    const GeoRegion* kept = impl_->regions.back().get();
    wall.members.push_back(kept);
    const auto it = impl_->index.constFind(key);
    if (it != impl_->index.constEnd() && *it != 0) {
        Impl::Group& group = impl_->groups[static_cast<std::size_t>(*it)];
        group.unite.Add(region);
        group.members.push_back(kept);
    }
    return true;
}

std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>> WallGroups::Results() const
{
    std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>> results;
    const QStringList& order = WallGroupWriteOrder();
    for (std::size_t i = 0; i < impl_->groups.size(); ++i) {
        const Impl::Group& group = impl_->groups[i];
        if (group.members.empty())
            continue;
        std::unique_ptr<GeoRegion> united = group.unite.Result();
        if (!united) {
            // One overlay at a time: a region that breaks it is only missing from the group.
            GeoRegion acc = *group.members.front();
            for (std::size_t k = 1; k < group.members.size(); ++k)
                acc = acc.Union(group.members[k]);
            united = std::make_unique<GeoRegion>(std::move(acc));
        }
        if (united->IsEmpty())
            continue;
        results.emplace_back(order[static_cast<int>(i)], std::move(united));
    }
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
    : QObject(parent), workspace_(workspace), groups_(std::make_unique<WallGroups>())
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

    const engine::DataSourcePtr kvz = workspace_.Datasources().Item(QStringLiteral("kvz"));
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
        return generation_ != generation ||
               workspace_.Datasources().Item(QStringLiteral("kvz")) != kvz || !kvz->IsOpen() ||
               (floorArg.isEmpty() && CurrentFloor && CurrentFloor() != floor);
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
        if (material == partition)
            region = PartitionWallPattern(*region);
        groups_->Add(*region, WallThematicKey(type, kind, material));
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
