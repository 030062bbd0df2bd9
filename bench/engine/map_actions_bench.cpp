// Mouse benchmarks of the map control over a floor of 20,000 records (10,000 rooms and a
// partition line in each) at full extent in a 1920 x 1080 view: a click selection, and the
// snap lookup of a mouse move.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/geometry.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"

#include "bench/support/bench_main.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace engine;

namespace {

struct Plan {
    QTemporaryDir dir;
    Workspace ws;
    DataSourcePtr ds;
    DatasetPtr objects;
    std::unique_ptr<MapControl> map;
    static constexpr double kW = 2.0, kH = 1.125;

    Plan(int rows, int cols)
    {
        ds = ws.CreateDataSource(QDir(dir.path()).filePath("bench.sdb"), "kvz", 14);
        const Rect wide{-10000000, 10000000, 10000000, -10000000};
        objects = ds->CreateDataset("object_1", kDatasetMixed, 0, wide);
        EditHistory history(ds);
        history.BeginBatch(kStepPlain);
        auto rs = objects->Query("-1>0");
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const double x = c * kW, y = r * kH;
                rs->AddNew(GeoRegion(Points{{x + 0.05, y + 0.05},
                                            {x + kW - 0.05, y + 0.05},
                                            {x + kW - 0.05, y + kH - 0.05},
                                            {x + 0.3, y + kH - 0.05},
                                            {x + 0.05, y + kH - 0.3}}));
                rs->Update();
                rs->AddNew(GeoLine(Points{{x + 0.2, y + 0.2},
                                          {x + kW * 0.6, y + kH * 0.7},
                                          {x + kW - 0.2, y + kH * 0.5}}));
                rs->Update();
            }
        }
        history.EndBatch();
        map = std::make_unique<MapControl>();
        map->resize(1920, 1080);
        map->Connect(&ws);
        map->Layers().Add(objects, true);
        map->Layers().SetEditableLayer("object_1@kvz");
        map->show();
        map->ViewEntire();
        map->MapImage();
    }

    void Send(QEvent::Type type, QPointF px, Qt::MouseButtons held)
    {
        QMouseEvent e(type, px, map->mapToGlobal(px),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(map.get(), &e);
    }
    // The pixel inside room (row, col), away from its partition line.
    QPointF InRoom(int row, int col) const
    {
        return map->MapToPixel({col * kW + kW * 0.8, row * kH + 0.15});
    }
};

Plan& ThePlan()
{
    return kvz::bench::Fixture<Plan>(100, 100);
}

// A click in the selection tool: the hit test over every record, the selection, its event.
void BM_ClickSelection(benchmark::State& state)
{
    Plan& p = ThePlan();
    p.map->SetAction(kActionProgramSelect);
    int i = 0;
    for (auto _ : state) {
        const QPointF px = p.InRoom(i % 100, (i * 37) % 100);
        ++i;
        p.Send(QEvent::MouseButtonPress, px, Qt::LeftButton);
        p.Send(QEvent::MouseButtonRelease, px, Qt::NoButton);
    }
    state.counters["selected"] = p.map->Selection().Count();
}
BENCHMARK(BM_ClickSelection)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the selection drawn again over the map image (its handles included).
void BM_ClickSelectionShown(benchmark::State& state)
{
    Plan& p = ThePlan();
    p.map->SetAction(kActionProgramSelect);
    int i = 0;
    for (auto _ : state) {
        const QPointF px = p.InRoom((i * 13) % 100, (i * 7) % 100);
        ++i;
        p.Send(QEvent::MouseButtonPress, px, Qt::LeftButton);
        p.Send(QEvent::MouseButtonRelease, px, Qt::NoButton);
        benchmark::DoNotOptimize(p.map->MapImage().constBits());
    }
}
BENCHMARK(BM_ClickSelectionShown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The snap lookup for one cursor position, near vertices and edges.
void BM_SnapLookup(benchmark::State& state)
{
    Plan& p = ThePlan();
    p.map->SnapOption().EnableAll();
    p.map->SnapOption().SetOption4(false);
    p.map->SnapOption().SetOption5(false);
    int i = 0, hits = 0;
    for (auto _ : state) {
        const int row = (i * 13) % 100, col = (i * 7) % 100;
        ++i;
        const QPointF px = p.map->MapToPixel({col * Plan::kW + 0.06, row * Plan::kH + 0.5});
        hits += p.map->SnapAt(px).has_value();
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / std::max(i, 1);
}
BENCHMARK(BM_SnapLookup)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A whole mouse move of line tracking with snapping on: the snap, the tracking event and the
// rubber band repainted where it moved.
void BM_TrackingMoveWithSnap(benchmark::State& state)
{
    Plan& p = ThePlan();
    p.map->SnapOption().EnableAll();
    p.map->SetAction(kActionTrackLine);
    p.Send(QEvent::MouseButtonPress, p.InRoom(50, 50), Qt::LeftButton);
    p.Send(QEvent::MouseButtonRelease, p.InRoom(50, 50), Qt::NoButton);
    int i = 0;
    for (auto _ : state) {
        const QPointF px = p.InRoom(40 + (i % 20), 30 + (i * 3) % 40);
        ++i;
        p.Send(QEvent::MouseMove, px, Qt::NoButton);
        QApplication::processEvents();
    }
    p.map->SetAction(kActionProgramSelect);
}
BENCHMARK(BM_TrackingMoveWithSnap)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
