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
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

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

// What the last pass of a floor found: the records it read, their groups, and what it left in
// main_<floor>. It holds for the same project, floor and datasets only.
struct WallCombiner::FloorState {
    struct Input {
        QString key;
        GeoRegion region;
        int cellsFrom = 0;
        bool operator==(const Input& o) const
        {
            return key == o.key && cellsFrom == o.cellsFrom && region.Parts() == o.region.Parts();
        }
    };
    struct Stored {
        qint64 id = 0;
        QString key;
        std::unique_ptr<GeoRegion> region; // null: not a plain region
        bool plain = true;                 // no field but type_, no style of its own
    };

    std::weak_ptr<engine::DataSource> kvz;
    QString floor;
    quint64 generation = 0;
    engine::DatasetPtr objects;
    bool objectsKnown = false;
    quint64 objectsStamp = 0;
    std::map<qint64, Input> inputs;
    WallGroups groups;
    engine::DatasetPtr main;
    bool mainKnown = false;
    quint64 mainStamp = 0;
    std::vector<Stored> stored; // by QmID
};

WallCombiner::WallCombiner(std::function<engine::DataSourcePtr()> project, QObject* parent)
    : QObject(parent), project_(std::move(project))
{
    timer_.setSingleShot(true);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &WallCombiner::TimerWallCombineTimer);
    // Pending commands run between records once every few milliseconds: often enough to keep
    // the window responsive and to let a newer edit restart the pass, without the cost of the
    // event loop at every record of a pass that has little to read.
    Pump = [clock = QElapsedTimer()]() mutable {
        constexpr qint64 kEveryMs = 4;
        if (clock.isValid() && clock.elapsed() < kEveryMs)
            return;
        QCoreApplication::processEvents();
        clock.start();
    };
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

void WallCombiner::ProjectOrFloorChanged()
{
    ++generation_;
    // What the last pass kept belongs to the old project or floor; a running pass lets go of it
    // when it notices the change.
    if (!inPass_)
        state_.reset();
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
    const QString floor =
        floorArg.isEmpty() ? (CurrentFloor ? CurrentFloor() : QString()) : floorArg;
    const quint64 generation = generation_;
    const engine::DatasetPtr objects = kvz->Datasets().Item(QStringLiteral("object_") + floor);
    if (!objects)
        return Attempt::Ended;
    if (state_ && (state_->kvz.lock() != kvz || state_->floor != floor ||
                   state_->generation != generation || state_->objects != objects))
        state_.reset();
    if (!state_) {
        state_ = std::make_unique<FloorState>();
        state_->kvz = kvz;
        state_->floor = floor;
        state_->generation = generation;
        state_->objects = objects;
    }
    FloorState& state = *state_;
    const quint64 stamp = objects->ModificationCount();
    const engine::RecordsetPtr records =
        objects->Query(QStringLiteral("type_='wall' or type_='column'"));
    if (!records)
        return Attempt::Ended;
    // The records written since the last pass; the others are as it read them.
    std::optional<std::vector<qint64>> written;
    if (state.objectsKnown)
        written = objects->ChangedSince(state.objectsStamp);
    auto known = [&](qint64 id) {
        return written && state.inputs.count(id) &&
               !std::binary_search(written->begin(), written->end(), id);
    };

    // Commands run between records may close the project or leave the floor: what was read
    // then belongs to another state and must not be written anywhere.
    auto changed = [&] {
        return generation_ != generation || (project_ ? project_() : nullptr) != kvz ||
               !kvz->IsOpen() || (floorArg.isEmpty() && CurrentFloor && CurrentFloor() != floor);
    };

    const int n = records->RecordCount();
    const QString partition = PartitionMaterial();
    std::vector<std::pair<qint64, std::optional<FloorState::Input>>> changes;
    std::vector<qint64> seen;
    seen.reserve(static_cast<std::size_t>(std::max(n, 0)));
    int read = 0;
    struct Raw {
        qint64 id;
        engine::GeometryPtr geometry;
        QString material, type, kind;
    };
    std::vector<Raw> raws;
    const QString fieldMaterial = QString::fromLatin1(kFieldField1);
    const QString fieldType = QString::fromLatin1(kFieldType);
    const QString fieldKind = QString::fromLatin1(kFieldObjName);
    records->MoveFirst();
    // The text rounds i·100/n − 1 to a whole number: it can change only where twice that value
    // passes a whole number, so it is made again only there.
    double lastHalves = -1;
    for (int i = 1; !records->IsEOF(); ++i, records->MoveNext()) {
        const double halves = std::floor((i * 100.0 / n - 1) * 2);
        if (halves != lastHalves) {
            Progress(WallUpdateProgressText(i, n));
            lastHalves = halves;
        }
        if (Pump)
            Pump();
        if (!running_)
            return restart_ ? Attempt::Restart : Attempt::Ended;
        if (changed())
            return Attempt::Ended;

        const qint64 id = records->GetID();
        seen.push_back(id);
        if (known(id))
            continue;
        ++read;
        engine::GeometryPtr geometry = records->GetGeometry();
        if (!geometry && !objects->IsValid())
            return Attempt::Ended;
        raws.push_back({id, std::move(geometry), FieldText(*records, fieldMaterial),
                        FieldText(*records, fieldType), FieldText(*records, fieldKind)});
    }
    // The records read are turned into their outlines side by side: a record without readable
    // geometry, or of another kind, draws nothing.
    std::vector<std::optional<FloorState::Input>> inputs(raws.size());
    RunSideBySide(raws.size(), [&](std::size_t k) {
        const Raw& raw = raws[k];
        std::unique_ptr<GeoRegion> region =
            raw.geometry ? WallRecordRegion(*raw.geometry) : nullptr;
        if (!region)
            return;
        bool patterned = false;
        if (raw.material == partition)
            region = PartitionWallPattern(*region, &patterned);
        inputs[k] = FloorState::Input{WallThematicKey(raw.type, raw.kind, raw.material),
                                      std::move(*region), patterned ? 2 : 0};
    });
    for (std::size_t k = 0; k < raws.size(); ++k)
        changes.emplace_back(raws[k].id, std::move(inputs[k]));
    std::sort(seen.begin(), seen.end());
    for (const auto& [id, input] : state.inputs)
        if (!std::binary_search(seen.begin(), seen.end(), id))
            changes.emplace_back(id, std::nullopt);

    const engine::DatasetPtr main = kvz->Datasets().Item(QStringLiteral("main_") + floor);
    if (!main)
        return Attempt::Ended;
    for (auto& [id, input] : changes) {
        const auto it = state.inputs.find(id);
        if (!input) {
            if (it != state.inputs.end()) {
                state.inputs.erase(it);
                state.groups.Remove(id);
            }
        } else if (it == state.inputs.end() || !(it->second == *input)) {
            (void)state.groups.Put(id, input->region, input->key, input->cellsFrom);
            state.inputs[id] = std::move(*input);
        }
    }
    state.objectsStamp = stamp;
    state.objectsKnown = true;
    const auto results = state.groups.Results();
    report_ = PassReport();
    report_.recordsRead = read;
    report_.groupsWorked = state.groups.LastGroupsWorked();
    report_.unionsWorked = state.groups.LastUnionsWorked();
    report_.unionsKept = state.groups.LastUnionsKept();
    if (!WriteWallLayer(state, main, results))
        return Attempt::Ended;
    if (report_.recordsWritten > 0 && RefreshMap)
        RefreshMap();
    return restart_ ? Attempt::Restart : Attempt::Done;
}

bool WallCombiner::WriteWallLayer(
    FloorState& state, const engine::DatasetPtr& main,
    const std::vector<std::pair<QString, std::unique_ptr<GeoRegion>>>& results)
{
    using Stored = FloorState::Stored;
    const QString typeField = QString::fromLatin1(kFieldType);
    // What main_<floor> holds: as the last pass left it, unless something wrote it since.
    if (!state.mainKnown || state.main != main || main->ModificationCount() != state.mainStamp) {
        state.mainKnown = false;
        state.stored.clear();
        const quint64 stamp = main->ModificationCount();
        const engine::RecordsetPtr rs = main->Query(QString());
        if (!rs)
            return false;
        QStringList others;
        const engine::FieldInfos fields = main->GetFieldInfos();
        for (const engine::FieldInfo& f : fields.Data())
            if (!f.IsSystem && f.Name.compare(typeField, Qt::CaseInsensitive) != 0)
                others << f.Name;
        for (bool more = rs->MoveFirst(); more; more = rs->MoveNext()) {
            Stored s;
            s.id = rs->GetID();
            s.key = FieldText(*rs, typeField);
            engine::GeometryPtr g = rs->GetGeometry();
            if (g && g->GeometryType() == engine::kGeoRegion && !g->GetStyle())
                s.region.reset(static_cast<GeoRegion*>(g.release()));
            s.plain = s.region != nullptr;
            for (const QString& f : others)
                s.plain = s.plain && rs->GetFieldValueText(f) == QLatin1String("NULL");
            state.stored.push_back(std::move(s));
        }
        // Kept also when this pass writes nothing, so that the next one need not read it again.
        state.main = main;
        state.mainStamp = stamp;
        state.mainKnown = true;
    }

    // Which stored record takes which group: the plain records in their order, so that the
    // layer keeps the order of the groups; what is left over goes, what is missing is added.
    std::vector<std::size_t> usable;
    for (std::size_t k = 0; k < state.stored.size(); ++k)
        if (state.stored[k].plain)
            usable.push_back(k);
    std::vector<std::ptrdiff_t> takes(results.size(), -1); // stored index per result
    {
        // Groups that stayed, in order, keep their records (a group that went leaves a gap).
        std::size_t u = 0;
        bool subsequence = true;
        std::vector<std::ptrdiff_t> match(results.size(), -1);
        for (std::size_t r = 0; r < results.size(); ++r) {
            while (u < usable.size() && state.stored[usable[u]].key != results[r].first)
                ++u;
            if (u == usable.size()) {
                subsequence = false;
                break;
            }
            match[r] = static_cast<std::ptrdiff_t>(usable[u++]);
        }
        if (subsequence) {
            takes = match;
        } else {
            for (std::size_t r = 0; r < results.size() && r < usable.size(); ++r)
                takes[r] = static_cast<std::ptrdiff_t>(usable[r]);
        }
    }
    std::vector<bool> taken(state.stored.size(), false);
    for (std::ptrdiff_t t : takes)
        if (t >= 0)
            taken[static_cast<std::size_t>(t)] = true;

    std::vector<qint64> deletes;
    for (std::size_t k = 0; k < state.stored.size(); ++k)
        if (!taken[k])
            deletes.push_back(state.stored[k].id);
    std::vector<std::size_t> updates, adds;
    for (std::size_t r = 0; r < results.size(); ++r) {
        if (takes[r] < 0) {
            adds.push_back(r);
            continue;
        }
        const Stored& s = state.stored[static_cast<std::size_t>(takes[r])];
        if (s.key != results[r].first || s.region->Parts() != results[r].second->Parts())
            updates.push_back(r);
    }
    report_.recordsWritten = static_cast<int>(deletes.size() + updates.size() + adds.size());
    if (report_.recordsWritten == 0)
        return true;

    std::vector<Stored> now(results.size());
    {
        // One commit: a failure leaves the wall layer as it was, not half written.
        const engine::DataSourcePtr kvz = main->LiveDataSource();
        if (!kvz)
            return false;
        engine::WriteTransaction transaction(*kvz);
        const engine::RecordsetPtr rs = main->Query(QString());
        state.mainKnown = false;
        if (!transaction.Ok() || !rs)
            return false;
        for (qint64 id : deletes)
            if (!rs->SeekID(id) || !rs->Delete())
                return false;
        for (std::size_t r : updates) {
            const Stored& s = state.stored[static_cast<std::size_t>(takes[r])];
            if (!rs->SeekID(s.id) || !rs->Edit())
                return false;
            if ((s.key != results[r].first && !rs->SetFieldValue(typeField, results[r].first)) ||
                !rs->SetGeometry(*results[r].second) || !rs->Update())
                return false;
        }
        for (std::size_t r = 0; r < results.size(); ++r)
            if (takes[r] >= 0)
                now[r].id = state.stored[static_cast<std::size_t>(takes[r])].id;
        for (std::size_t r : adds) {
            now[r].id = AddRecord(*rs, *results[r].second, {{typeField, results[r].first}});
            if (now[r].id == 0)
                return false;
        }
        if (!transaction.Commit())
            return false;
    }
    for (std::size_t r = 0; r < results.size(); ++r) {
        now[r].key = results[r].first;
        now[r].region = std::make_unique<GeoRegion>(*results[r].second);
    }
    std::sort(now.begin(), now.end(), [](const Stored& a, const Stored& b) { return a.id < b.id; });
    state.stored = std::move(now);
    state.mainStamp = main->ModificationCount();
    state.mainKnown = true;
    return true;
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
