// The wall re-combination pass of a floor with 1,000 walls of mixed kinds and materials and
// 300 openings, beside a bare GEOSUnaryUnion of the same polygons.
#include "bench/support/bench_main.h"
#include "engine/dataset.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/project_datasets.h"
#include "walls/wall_combine.h"
#include "walls/wall_records.h"
#include "walls/wall_thematic.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <memory>
#include <vector>

using namespace walls;
using engine::GeoRegion;
using engine::Points;

namespace {

const char16_t* const kKinds[] = {u"", u"Капитальная", u"Перегородка", u"Неполная"};

// The floor: 1,000 walls 0.2 m thick on a grid of 4 x 3 m rooms, overlapping at their joints as
// drawn walls do, with kinds and materials taken in turn (one in twelve a partition, so with its
// block pattern), and 300 doors and windows set into them.
struct Floor {
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    std::vector<GeoRegion> walls;

    Floor()
    {
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("bench.sdb")),
                                         QStringLiteral("kvz"));
        project::CreateFloorDatasets(*kvz, 1);
        const int columns = 20, rows = 24;
        const double w = 4, h = 3, t = 0.1;
        auto add = [&](double x0, double y0, double x1, double y1) {
            if (walls.size() < 1000)
                walls.emplace_back(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        };
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c < columns; ++c)
                add(c * w - t, r * h - t, (c + 1) * w + t, r * h + t);
        for (int c = 0; c <= columns; ++c)
            for (int r = 0; r < rows; ++r)
                add(c * w - t, r * h - t, c * w + t, (r + 1) * h + t);

        engine::DatasetPtr objects = kvz->Datasets().Item(QStringLiteral("object_1"));
        engine::WriteTransaction transaction(*kvz);
        engine::RecordsetPtr rs = OpenAddRecordset(*objects);
        for (std::size_t i = 0; i < walls.size(); ++i) {
            const QString kind = QString::fromUtf16(kKinds[i % 4]);
            const QString material = WallMaterialText(static_cast<int>(i % 12));
            AddRecord(*rs, walls[i],
                      {{kFieldId, QString::number(1000000 + i)},
                       {kFieldType, QString::fromLatin1(kTypeWall)},
                       {kFieldObjName, kind},
                       {kFieldField1, material},
                       {kFieldPerimeter2, QStringLiteral("20")}});
        }
        for (int i = 0; i < 300; ++i) {
            const GeoRegion& wall = walls[static_cast<std::size_t>(i * 3)];
            const engine::Rect b = wall.Bounds();
            const double x = b.Left + 1, y = b.Bottom;
            AddRecord(*rs,
                      GeoRegion(Points{{x, y}, {x + 0.9, y}, {x + 0.9, y + 0.2}, {x, y + 0.2}}),
                      {{kFieldType, QString::fromLatin1(i % 2 ? kTypeDoor : kTypeWindow)},
                       {kFieldObjName, i % 2 ? DoorKindText(1) : WindowKindText(2)}});
        }
        transaction.Commit();
    }

    // The regions the pass unites: each outline, partitions with their cells.
    std::vector<std::unique_ptr<GeoRegion>> PassRegions() const
    {
        std::vector<std::unique_ptr<GeoRegion>> regions;
        for (std::size_t i = 0; i < walls.size(); ++i)
            regions.push_back(i % 12 == 11 ? PartitionWallPattern(walls[i])
                                           : std::make_unique<GeoRegion>(walls[i]));
        return regions;
    }
};

Floor& TheFloor()
{
    return kvz::bench::Fixture<Floor>();
}

void RunPass(benchmark::State& state, bool pump)
{
    Floor& floor = TheFloor();
    WallCombiner combiner(floor.workspace);
    combiner.CurrentFloor = [] { return QStringLiteral("1"); };
    if (!pump)
        combiner.Pump = nullptr;
    for (auto _ : state)
        combiner.UpdateWalls();
    state.counters["groups"] =
        static_cast<double>(floor.kvz->Datasets().Item(QStringLiteral("main_1"))->RecordCount());
}

// The whole pass: query, conversion, partition patterns, 44 group unions, the write of main_1,
// the event pump between records.
void BM_WallPass(benchmark::State& state)
{
    RunPass(state, true);
}
BENCHMARK(BM_WallPass)->Unit(benchmark::kMillisecond);

void BM_WallPassWithoutPump(benchmark::State& state)
{
    RunPass(state, false);
}
BENCHMARK(BM_WallPassWithoutPump)->Unit(benchmark::kMillisecond);

// Only the group unions of the pass ("wall" and each group), on regions already read.
void BM_WallGroupUnions(benchmark::State& state)
{
    const auto regions = TheFloor().PassRegions();
    std::vector<QString> keys;
    for (std::size_t i = 0; i < regions.size(); ++i)
        keys.push_back(WallThematicKey(QStringLiteral("wall"), QString::fromUtf16(kKinds[i % 4]),
                                       WallMaterialText(static_cast<int>(i % 12))));
    WallGroups groups;
    for (auto _ : state) {
        groups.Clear();
        for (std::size_t i = 0; i < regions.size(); ++i)
            groups.Add(*regions[i], keys[i], i % 12 == 11 ? 2 : 0);
        auto results = groups.Results();
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_WallGroupUnions)->Unit(benchmark::kMillisecond);

GEOSGeometry* Ring(GEOSContextHandle_t ctx, const Points& ring)
{
    const auto& pts = ring.Data();
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(
        ctx, reinterpret_cast<const double*>(pts.data()), static_cast<unsigned>(pts.size()), 0, 0);
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

// The same polygons (outlines with the partitions' cells as holes) united by GEOS alone, once
// ("wall") and once per group as the pass does.
void BareGeos(benchmark::State& state, bool perGroup)
{
    const auto regions = TheFloor().PassRegions();
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<std::vector<GEOSGeometry*>> byGroup(perGroup ? 45 : 1);
    const QStringList& order = WallGroupWriteOrder();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        auto polygon = [&] {
            std::vector<GEOSGeometry*> holes;
            for (int k = 2; k <= regions[i]->PartCount(); ++k)
                holes.push_back(Ring(ctx, regions[i]->GetPart(k)));
            return GEOSGeom_createPolygon_r(ctx, Ring(ctx, regions[i]->GetPart(1)), holes.data(),
                                            static_cast<unsigned>(holes.size()));
        };
        byGroup[0].push_back(polygon());
        if (perGroup) {
            const QString key =
                WallThematicKey(QStringLiteral("wall"), QString::fromUtf16(kKinds[i % 4]),
                                WallMaterialText(static_cast<int>(i % 12)));
            const int g = key.isEmpty() ? 44 : static_cast<int>(order.indexOf(key));
            if (g > 0)
                byGroup[static_cast<std::size_t>(g)].push_back(polygon());
        }
    }
    std::vector<GEOSGeometry*> collections;
    for (auto& group : byGroup)
        if (!group.empty())
            collections.push_back(GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, group.data(),
                                                              static_cast<unsigned>(group.size())));
    for (auto _ : state) {
        for (GEOSGeometry* all : collections) {
            GEOSGeometry* u = GEOSUnaryUnion_r(ctx, all);
            benchmark::DoNotOptimize(u);
            GEOSGeom_destroy_r(ctx, u);
        }
    }
    for (GEOSGeometry* all : collections)
        GEOSGeom_destroy_r(ctx, all);
    GEOS_finish_r(ctx);
}

void BM_BareGeosUnaryUnion(benchmark::State& state)
{
    BareGeos(state, false);
}
BENCHMARK(BM_BareGeosUnaryUnion)->Unit(benchmark::kMillisecond);

void BM_BareGeosUnaryUnionPerGroup(benchmark::State& state)
{
    BareGeos(state, true);
}
BENCHMARK(BM_BareGeosUnaryUnionPerGroup)->Unit(benchmark::kMillisecond);

} // namespace
