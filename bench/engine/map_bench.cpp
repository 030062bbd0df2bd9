// Map drawing benchmarks: a floor of 20,000 styled regions and lines in a 1920 x 1080 view.

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/map_control.h"
#include "engine/map_renderer.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"

#include "bench/support/bench_main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace engine;

namespace {

const Rect kWide{-10000000, 10000000, 10000000, -10000000};

// A floor plan of rows x cols rooms (regions) with a partition line in each: 2 * rows * cols
// records, themed on type_ with solid fills, hatches, dashed and wide lines.
struct Floor {
    QTemporaryDir dir;
    Workspace ws;
    DataSourcePtr ds;
    DatasetPtr rooms;
    std::unique_ptr<MapControl> map;

    explicit Floor(int rows, int cols)
    {
        ws.Resources().LoadDefaultLibraries(kvz::bench::ResourcesFolder());
        ds = ws.CreateDataSource(QDir(dir.path()).filePath("bench.sdb"), "kvz", 14);
        rooms = ds->CreateDataset("object_1", kDatasetMixed, 0, kWide);
        FieldInfo type;
        type.Name = "type_";
        type.FieldType = kFieldText;
        type.Size = 20;
        rooms->CreateField(type);
        static const char* kinds[] = {"wall_0_1", "wall_1_1", "wall_5_1", "wall_2", "column"};
        // One transaction for the whole floor.
        EditHistory history(ds);
        history.BeginBatch(kStepPlain);
        auto rs = rooms->Query("-1>0");
        const double w = 2.0, h = 1.125; // 200 m x 112.5 m in all
        int n = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c, ++n) {
                const double x = c * w, y = r * h;
                GeoRegion room(Points{{x + 0.05, y + 0.05},
                                      {x + w - 0.05, y + 0.05},
                                      {x + w - 0.05, y + h - 0.05},
                                      {x + 0.3, y + h - 0.05},
                                      {x + 0.05, y + h - 0.3}});
                Style own;
                own.FillColor = 0xE0E0E0;
                own.Color = 0x404040;
                room.SetStyle(own);
                rs->AddNew(room);
                rs->SetFieldValue("type_", kinds[n % 5]);
                rs->Update();
                GeoLine partition(Points{
                    {x + 0.2, y + 0.2}, {x + w * 0.6, y + h * 0.7}, {x + w - 0.2, y + h * 0.5}});
                Style line;
                line.Color = 0x0000A0;
                line.LineStyle = n % 3 == 0 ? kLineDash : kLineSolid;
                line.LineWidth = n % 4 == 0 ? 3 : 1;
                partition.SetStyle(line);
                rs->AddNew(partition);
                rs->Update();
            }
        }
        history.EndBatch();
        map = std::make_unique<MapControl>();
        map->resize(1920, 1080);
        map->Connect(&ws);
        Layer* layer = map->Layers().Add(rooms, true);
        LayerTheme& theme = layer->Theme();
        theme.SetExpression("type_");
        const struct {
            const char* value;
            ColorRef fill;
            int fillStyle;
            int width;
        } values[] = {{"wall_0_1", 0xDFDFDF, 0, 3},
                      {"wall_1_1", 0xB3C8FB, 0, 3},
                      {"wall_5_1", 0x0000FF, 953022, 3},
                      {"wall_2", 0xFFFFFF, 1, 1},
                      {"column", 0x808080, 6, 1}};
        for (const auto& v : values) {
            const int i = theme.AddValue(v.value);
            Style s;
            s.FillColor = v.fill;
            s.FillBackColor = 0xDFDFDF;
            s.FillStyle = v.fillStyle;
            s.LineWidth = v.width;
            theme.SetItemStyle(i, s);
        }
        map->show();
        map->ViewEntire();
        map->MapImage();
    }
};

Floor& TheFloor()
{
    return kvz::bench::Fixture<Floor>(100, 100);
}

// A full redraw of every layer at full extent from the decoded records (what a pan or a zoom
// costs).
void BM_MapFullRedraw(benchmark::State& state)
{
    Floor& f = TheFloor();
    // A Refresh with nothing changed draws nothing again: the view moves by a pixel and back,
    // as a pan does, so that every band is drawn.
    const Point centre = f.map->View().Center();
    const double pixel = f.map->View().PixelsToUnits(1.0);
    int n = 0;
    for (auto _ : state) {
        f.map->SetCenter({centre.X + (n++ % 2) * pixel, centre.Y});
        f.map->Refresh();
        benchmark::DoNotOptimize(f.map->MapImage().constBits());
    }
    f.map->SetCenter(centre);
    state.counters["records"] = f.map->LastReport().RecordsDrawn;
    state.counters["layers_read"] = f.map->LastReport().LayersRead;
    state.counters["bands"] = f.map->LastReport().BandsDrawn;
    state.counters["threads"] = MapDrawingThreads();
}
BENCHMARK(BM_MapFullRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The map's own drawing of the same frame on one thread: what the bands cost, and how the
// threads share them.
void BM_MapRedrawOneThread(benchmark::State& state)
{
    Floor& f = TheFloor();
    f.map->MapImage();
    const Frame frame = PrepareFrame(f.map->Layers().DrawingOrder(), f.map->View());
    QImage image(f.map->MapImage().size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RenderFrame(image, frame, Style(), f.map->Resources(), 1);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["threads"] = 1;
}
BENCHMARK(BM_MapRedrawOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same decoded polygons and lines with the same styles, drawn by this thread alone with
// plain QPainter calls into an image of the same size: what the map's drawing is weighed against.
// Pens and brushes are made once per style; the points are turned into pixels on every draw.
void BM_BareQPainterRedraw(benchmark::State& state)
{
    Floor& f = TheFloor();
    f.map->MapImage();
    Layer* layer = f.map->Layers().Item(1);
    const ViewTransform view = f.map->View();
    const double dpi = view.Dpi();
    struct Paint {
        QPen pen;
        QBrush brush;
    };
    std::map<std::pair<const Style*, const Style*>, Paint> paints;
    auto paintOf = [&](const Style& s) {
        Paint paint;
        const double width = LineLibrary::PenWidthPixels(s.LineWidth, 1.0, dpi);
        paint.pen =
            QPen(ToQColor(s.Color), width, s.LineStyle == kLineDash ? Qt::DashLine : Qt::SolidLine,
                 Qt::RoundCap, Qt::RoundJoin);
        paint.pen.setCosmetic(width <= 1.0);
        if (s.FillStyle == kFillSolid) {
            paint.brush = QBrush(ToQColor(s.FillColor));
        } else if (s.FillStyle != kFillNone) {
            // The library's pattern, drawn once as a tile.
            QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
            tile.fill(Qt::transparent);
            QPainter p(&tile);
            f.ws.Resources().FillLibrary().DrawFill(p, QPolygonF(QRectF(0, 0, 64, 64)), s, 1.0,
                                                    dpi);
            paint.brush = QBrush(tile);
        }
        return paint;
    };
    struct Item {
        const CachedRecord* record;
        const Paint* paint;
    };
    std::vector<Item> items;
    for (const CachedRecord& r : layer->Cache().Records()) {
        const Style* theme = layer->Theme().StyleAt(r.themePosition);
        const Style* own = r.shapes.front().ownStyle;
        const Style& style = theme ? *theme : own ? *own : layer->Style();
        auto [it, made] = paints.try_emplace({theme, own});
        if (made)
            it->second = paintOf(style);
        items.push_back({&r, &it->second});
    }
    QImage image(f.map->MapImage().size(), QImage::Format_ARGB32_Premultiplied);
    QPolygonF pixels;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Item& item : items) {
            for (const Shape& shape : item.record->shapes) {
                const bool area = shape.kind == Shape::Area;
                for (const auto& part : shape.parts) {
                    pixels.resize(static_cast<qsizetype>(part.size()));
                    for (std::size_t i = 0; i < part.size(); ++i)
                        pixels[static_cast<qsizetype>(i)] = view.MapToPixel(part[i]);
                    if (area && item.paint->brush.style() != Qt::NoBrush) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(item.paint->brush);
                        p.drawPolygon(pixels);
                    }
                    p.setPen(item.paint->pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawPolyline(pixels);
                }
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["records"] = static_cast<double>(items.size());
    state.counters["threads"] = 1;
}
BENCHMARK(BM_BareQPainterRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A redraw after one record was written: that record read and decoded again.
void BM_MapRedrawAfterOneRecordChange(benchmark::State& state)
{
    Floor& f = TheFloor();
    f.map->MapImage();
    auto rs = f.rooms->Query(QStringLiteral("QmID=5000"));
    rs->MoveFirst();
    const GeometryPtr original = rs->GetGeometry();
    Layer* layer = f.map->Layers().Item(1);
    const qint64 read = layer->Cache().RecordsRead();
    int n = 0;
    for (auto _ : state) {
        GeometryPtr moved = original->Clone();
        moved->Offset((n++ % 2) * 0.5, 0);
        rs->Edit();
        rs->SetGeometry(*moved);
        rs->Update();
        f.map->Refresh();
        benchmark::DoNotOptimize(f.map->MapImage().constBits());
    }
    state.counters["records_read"] = static_cast<double>(layer->Cache().RecordsRead() - read) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_MapRedrawAfterOneRecordChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A redraw after the dataset changed as a whole: all 20,000 records read and decoded again.
void BM_MapRedrawAfterDataChange(benchmark::State& state)
{
    Floor& f = TheFloor();
    for (auto _ : state) {
        state.PauseTiming();
        f.map->Layers().Item(1)->Cache().Invalidate();
        state.ResumeTiming();
        f.map->Refresh();
        benchmark::DoNotOptimize(f.map->MapImage().constBits());
    }
}
BENCHMARK(BM_MapRedrawAfterDataChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Counts the map's paint events, to show that each update paints (and how much).
struct PaintCounter : QObject {
    int paints = 0;
    QRect last;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            last = static_cast<QPaintEvent*>(e)->rect();
        }
        return false;
    }
};

// One mouse move of a preview tool: the tracking layer cleared, a wall preview added, and the
// map repainted where the old and new previews lie, over the full drawing.
void BM_TrackingLayerUpdate(benchmark::State& state)
{
    Floor& f = TheFloor();
    TrackingLayer& tracking = f.map->TrackingLayer();
    Style preview;
    preview.Color = 0xFF0000;
    preview.FillStyle = kFillNone;
    preview.LineWidth = 3;
    PaintCounter counter;
    f.map->installEventFilter(&counter);
    const int reads = f.map->Layers().Item(1)->Cache().LoadCount();
    double x = 40;
    for (auto _ : state) {
        x = x > 150 ? 40 : x + 0.37;
        tracking.Clear();
        GeoRegion wall(Points{{x, 50}, {x + 12, 50}, {x + 12, 50.4}, {x, 50.4}});
        tracking.Add(wall, preview);
        tracking.Refresh();
        QCoreApplication::processEvents();
    }
    f.map->removeEventFilter(&counter);
    state.counters["paints_per_update"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    state.counters["painted_px"] = counter.last.width() * counter.last.height();
    state.counters["dataset_reads"] = f.map->Layers().Item(1)->Cache().LoadCount() - reads;
}
BENCHMARK(BM_TrackingLayerUpdate)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
