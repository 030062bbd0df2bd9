// The wall re-combination pass of a floor with 1,000 walls of mixed kinds and materials and
// 300 openings: whole and after one edit, each up to the map image of the floor, beside the
// bare group unions and a bare GEOSUnaryUnion of the same polygons.
#include "bench/support/bench_main.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/geometry.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "project/project_datasets.h"
#include "styles/style_set.h"
#include "walls/wall_combine.h"
#include "walls/wall_records.h"
#include "walls/wall_thematic.h"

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
constexpr int kColumns = 20, kRows = 24;
constexpr double kW = 4, kH = 3, kT = 0.1;

FieldValues WallFields(std::size_t i)
{
    return {{kFieldId, QString::number(1000000 + i)},
            {kFieldType, QString::fromLatin1(kTypeWall)},
            {kFieldObjName, QString::fromUtf16(kKinds[i % 4])},
            {kFieldField1, WallMaterialText(static_cast<int>(i % 12))},
            {kFieldPerimeter2, QStringLiteral("20")}};
}

// The floor: 1,000 walls 0.2 m thick on a grid of 4 x 3 m rooms, overlapping at their joints as
// drawn walls do, with kinds and materials taken in turn (one in twelve a partition, so with its
// block pattern), and 300 doors and windows set into them; shown as the program shows a floor,
// the wall layer under the object layer, at full extent in a 1920 x 1080 view.
struct Floor {
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    engine::DatasetPtr objects;
    std::vector<GeoRegion> walls;
    std::unique_ptr<engine::MapControl> map;
    std::unique_ptr<WallCombiner> combiner;

    Floor()
    {
        workspace.Resources().LoadDefaultLibraries(kvz::bench::ResourcesFolder());
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("bench.sdb")),
                                         QStringLiteral("kvz"));
        project::CreateFloorDatasets(*kvz, 1);
        auto add = [&](double x0, double y0, double x1, double y1) {
            if (walls.size() < 1000)
                walls.emplace_back(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        };
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                add(c * kW - kT, r * kH - kT, (c + 1) * kW + kT, r * kH + kT);
        for (int c = 0; c <= kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                add(c * kW - kT, r * kH - kT, c * kW + kT, (r + 1) * kH + kT);

        objects = kvz->Datasets().Item(QStringLiteral("object_1"));
        engine::WriteTransaction transaction(*kvz);
        engine::RecordsetPtr rs = OpenAddRecordset(*objects);
        for (std::size_t i = 0; i < walls.size(); ++i)
            AddRecord(*rs, walls[i], WallFields(i));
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

        map = std::make_unique<engine::MapControl>();
        map->resize(1920, 1080);
        map->Connect(&workspace);
        engine::Layer* wallLayer =
            map->Layers().Add(kvz->Datasets().Item(QStringLiteral("main_1")), true);
        styles::StyleSet styles;
        styles::InitDefaultStyles(styles);
        FillWallTheme(wallLayer->Theme(), styles.WallThematicBaseStyle(), styles.WallMaterialColors,
                      WallThematicOptions());
        map->Layers().Add(objects, true);
        map->Layers().SetEditableLayer(QStringLiteral("object_1@kvz"));

        combiner = std::make_unique<WallCombiner>(workspace);
        combiner->CurrentFloor = [] { return QStringLiteral("1"); };
        combiner->RefreshMap = [this] { map->Refresh(); };
        combiner->UpdateWalls();
        map->ViewEntire();
        map->MapImage();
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

    // A redraw that decodes every record of the floor's layers again.
    void RedrawAll()
    {
        for (int i = 1; i <= map->Layers().Count(); ++i)
            map->Layers().Item(i)->Cache().Invalidate();
        map->Refresh();
        benchmark::DoNotOptimize(map->MapImage().constBits());
    }
};

Floor& TheFloor()
{
    return kvz::bench::Fixture<Floor>();
}

void Counters(benchmark::State& state, const WallCombiner::PassReport& pass)
{
    state.counters["records_read"] = pass.recordsRead;
    state.counters["groups"] = pass.groupsWorked;
    state.counters["unions_worked"] = pass.unionsWorked;
    state.counters["unions_kept"] = pass.unionsKept;
    state.counters["records_written"] = pass.recordsWritten;
}

// The whole pass of a floor as after opening the project or switching floors: every record
// read, 44 groups united, main_1 compared with what it holds (and here found current).
void BM_WallPass(benchmark::State& state)
{
    Floor& floor = TheFloor();
    WallCombiner& combiner = *floor.combiner;
    for (auto _ : state) {
        combiner.ProjectOrFloorChanged();
        combiner.UpdateWalls();
    }
    Counters(state, combiner.LastPass());
}
BENCHMARK(BM_WallPass)->Unit(benchmark::kMillisecond);

// The same when main_1 lost its records: every group written again.
void BM_WallPassWritingEveryGroup(benchmark::State& state)
{
    Floor& floor = TheFloor();
    WallCombiner& combiner = *floor.combiner;
    const engine::DatasetPtr main = floor.kvz->Datasets().Item(QStringLiteral("main_1"));
    for (auto _ : state) {
        state.PauseTiming();
        main->DeleteAllRecords();
        state.ResumeTiming();
        combiner.ProjectOrFloorChanged();
        combiner.UpdateWalls();
    }
    Counters(state, combiner.LastPass());
}
BENCHMARK(BM_WallPassWritingEveryGroup)->Unit(benchmark::kMillisecond);

// Only the group unions of the pass ("wall" and each group) on regions already read, united
// from nothing.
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

// What an edit cost when everything was done again: a whole pass of the floor that empties and
// refills main_1 (every group united and written), then a redraw that decodes every record.
void BM_FullPassAndRedraw(benchmark::State& state)
{
    Floor& floor = TheFloor();
    const engine::DatasetPtr main = floor.kvz->Datasets().Item(QStringLiteral("main_1"));
    for (auto _ : state) {
        state.PauseTiming();
        main->DeleteAllRecords();
        state.ResumeTiming();
        floor.combiner->ProjectOrFloorChanged();
        floor.combiner->UpdateWalls();
        floor.RedrawAll();
    }
    Counters(state, floor.combiner->LastPass());
}
BENCHMARK(BM_FullPassAndRedraw)->Unit(benchmark::kMillisecond);

// One wall drawn across a room, as the wall tool stores it (one step of the history), then the
// pass and the map until its image is ready; the 10 ms of the pass's timer are not counted.
// Kinds and materials change from one wall to the next. The wall is taken away again outside
// the measured time.
void BM_OneWallEditToScreen(benchmark::State& state)
{
    Floor& floor = TheFloor();
    WallCombiner& combiner = *floor.combiner;
    engine::MapControl& map = *floor.map;
    combiner.UpdateWalls();
    map.MapImage();
    engine::EditHistory* history = map.EditHistory();
    std::size_t n = 0;
    qint64 mapRead = 0;
    WallCombiner::PassReport pass;
    for (auto _ : state) {
        const int c = static_cast<int>(n * 7 % kColumns), r = static_cast<int>(n * 5 % kRows);
        const double x = c * kW + kW / 2;
        const GeoRegion wall(Points{
            {x - kT, r * kH}, {x + kT, r * kH}, {x + kT, (r + 1) * kH}, {x - kT, (r + 1) * kH}});
        const qint64 read = map.Layers().Item(1)->Cache().RecordsRead() +
                            map.Layers().Item(2)->Cache().RecordsRead();
        {
            engine::BatchGuard step(*history, engine::kStepPlain);
            engine::RecordsetPtr rs = OpenAddRecordset(*floor.objects);
            AddRecord(*rs, wall, WallFields(n++));
            step.End();
        }
        map.Refresh();
        combiner.UpdateWalls();
        benchmark::DoNotOptimize(map.MapImage().constBits());
        pass = combiner.LastPass();
        mapRead += map.Layers().Item(1)->Cache().RecordsRead() +
                   map.Layers().Item(2)->Cache().RecordsRead() - read;

        state.PauseTiming();
        history->Undo();
        combiner.UpdateWalls();
        map.MapImage();
        state.ResumeTiming();
    }
    state.counters["map_records_read"] =
        static_cast<double>(mapRead) / static_cast<double>(state.iterations());
    Counters(state, pass);
}
BENCHMARK(BM_OneWallEditToScreen)->Unit(benchmark::kMillisecond);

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
