// Union of the walls of a floor: our region union against a bare GEOSUnaryUnion.
#include "engine/spatial_operator.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

using namespace engine;

namespace {

// 1,000 wall rectangles, 0.2 m thick, of a grid of 4 x 3 m rooms; each wall runs 0.1 m past
// its ends, so walls overlap at every joint as drawn walls do.
std::vector<GeoRegion> FloorWalls()
{
    std::vector<GeoRegion> walls;
    const int columns = 20, rows = 24;
    // t is half the wall thickness as well as the overrun: the first horizontal wall spans x from
    // -0.1 to 4.1 and y from -0.1 to 0.1.
    const double w = 4, h = 3, t = 0.1;
    auto add = [&](double x0, double y0, double x1, double y1) {
        // The loops offer 25 * 20 = 500 horizontal and 21 * 24 = 504 vertical walls, so this cap
        // drops the last four, those with the highest r at c = 20.
        if (walls.size() < 1000)
            walls.emplace_back(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < columns; ++c)
            add(c * w - t, r * h - t, (c + 1) * w + t, r * h + t);
    for (int c = 0; c <= columns; ++c)
        for (int r = 0; r < rows; ++r)
            add(c * w - t, r * h - t, c * w + t, (r + 1) * h + t);
    return walls;
}

void BM_UnionAllWalls(benchmark::State& state)
{
    const std::vector<GeoRegion> walls = FloorWalls();
    // These pointers borrow from walls, which must neither grow nor go away while they are in use.
    std::vector<const Geometry*> pointers;
    for (const GeoRegion& w : walls)
        pointers.push_back(&w);
    std::size_t rings = 0;
    for (auto _ : state) {
        std::unique_ptr<GeoRegion> u = UnionAll(pointers);
        // A null result counts as 0 rings; the counter shows the value of the last iteration.
        rings = u ? static_cast<std::size_t>(u->PartCount()) : 0;
        benchmark::DoNotOptimize(u);
    }
    state.counters["walls"] = static_cast<double>(walls.size());
    state.counters["rings"] = static_cast<double>(rings);
}
BENCHMARK(BM_UnionAllWalls)->Unit(benchmark::kMillisecond);

// What the wall pass needs: regions taken one by one, united once.
void BM_RegionUnionAccumulator(benchmark::State& state)
{
    const std::vector<GeoRegion> walls = FloorWalls();
    for (auto _ : state) {
        // Made afresh in each iteration, so that no run starts from the walls of the one before.
        RegionUnion u;
        for (const GeoRegion& w : walls)
            u.Add(w);
        std::unique_ptr<GeoRegion> r = u.Result();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RegionUnionAccumulator)->Unit(benchmark::kMillisecond);

// The accumulator form the program writes (region := region.Union(next wall)).
void BM_RegionUnionOneByOne(benchmark::State& state)
{
    const std::vector<GeoRegion> walls = FloorWalls();
    for (auto _ : state) {
        // Starts from a copy of the first wall, so 1,000 walls take 999 unions, each fed with the
        // result of the last.
        GeoRegion acc = walls.front();
        for (std::size_t i = 1; i < walls.size(); ++i)
            acc = acc.Union(&walls[i]);
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_RegionUnionOneByOne)->Unit(benchmark::kMillisecond);

void BM_BareGeosUnaryUnion(benchmark::State& state)
{
    // The GEOS polygons are built before the timed loop, so their conversion from GeoRegion is not
    // measured.
    const std::vector<GeoRegion> walls = FloorWalls();
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> polygons;
    for (const GeoRegion& w : walls) {
        const auto& pts = w.Parts().front().Data();
        // The points are read as a flat run of x, y doubles without Z or M, so a point must hold
        // just these two. GEOS accepts only a closed ring, and no closing point is added here.
        GEOSCoordSequence* seq =
            GEOSCoordSeq_copyFromBuffer_r(ctx, reinterpret_cast<const double*>(pts.data()),
                                          static_cast<unsigned>(pts.size()), 0, 0);
        polygons.push_back(
            GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0));
    }
    // Each GEOS constructor takes ownership of its input: sequence, ring, then polygons.
    // Destroying the collection therefore frees them all, and the vector keeps only stale
    // pointers.
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polygons.data(),
                                                    static_cast<unsigned>(polygons.size()));
    for (auto _ : state) {
        GEOSGeometry* u = GEOSUnaryUnion_r(ctx, all);
        benchmark::DoNotOptimize(u);
        // The caller owns each union; freeing it is part of the measured time.
        GEOSGeom_destroy_r(ctx, u);
    }
    // Geometries go before the context they were made with.
    GEOSGeom_destroy_r(ctx, all);
    GEOS_finish_r(ctx);
}
BENCHMARK(BM_BareGeosUnaryUnion)->Unit(benchmark::kMillisecond);

} // namespace
