#include "output/print_layer_hiding.h"

#include "engine/map_control.h"
#include "engine/map_layer.h"

namespace output {

namespace {

constexpr const char* kSides[] = {"top", "bottom", "left", "right"};

} // namespace

QStringList OutputLayerHiding::RequiredLayers(const QString& floor)
{
    QStringList names;
    for (const char* side : kSides) {
        names << QStringLiteral("grid_%1@kvz").arg(QString::fromLatin1(side));
        names << QStringLiteral("dist_%1@kvz").arg(QString::fromLatin1(side));
    }
    names << QStringLiteral("x_%1@kvz").arg(floor) << QStringLiteral("room_%1@kvz").arg(floor);
    return names;
}

bool OutputLayerHiding::Hide(engine::MapControl& map, const QString& floor, bool roomPrint,
                             QString* missing)
{
    Restore();
    // Every layer is looked up before any is touched, so that a missing one changes nothing.
    const QStringList required = RequiredLayers(floor);
    for (const QString& name : required) {
        if (!map.Layers().Item(name)) {
            if (missing)
                *missing = name;
            return false;
        }
    }
    entries_.clear();
    for (int side = 0; side < 4; ++side) {
        const QString grid = required[side * 2], dist = required[side * 2 + 1];
        const bool shown = map.Layers().Item(grid)->Visible();
        entries_.push_back({grid, shown});
        entries_.push_back({dist, shown});
    }
    const QString x = required[8], room = required[9];
    entries_.push_back({x, map.Layers().Item(x)->Visible()});
    entries_.push_back({room, map.Layers().Item(room)->Visible()});
    const QString cosmetic = QStringLiteral("cosmetic_%1@kvz").arg(floor);
    engine::Layer* cosmeticLayer = map.Layers().Item(cosmetic);
    entries_.push_back({cosmetic, cosmeticLayer ? cosmeticLayer->Visible() : true});

    map_ = &map;
    for (const Entry& e : entries_) {
        if (e.name == room && roomPrint)
            continue;
        if (engine::Layer* layer = map.Layers().Item(e.name))
            layer->SetVisible(false);
    }
    return true;
}

void OutputLayerHiding::Restore()
{
    if (!map_)
        return;
    for (const Entry& e : entries_)
        if (engine::Layer* layer = map_->Layers().Item(e.name))
            layer->SetVisible(e.restore);
    map_ = nullptr;
    entries_.clear();
}

} // namespace output
