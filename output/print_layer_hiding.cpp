/*
 * Hides the layers an output leaves out and puts them back later, through one routine that serves
 * a strict and a tolerant caller. HideLayers first restores any earlier hiding, then checks,
 * records the states in entries_ and finally switches the layers off. map_ doubles as the active
 * mark: it is set once the record is complete, and Restore clears it.
 */
#include "output/print_layer_hiding.h"

#include "engine/map_control.h"
#include "engine/map_layer.h"

namespace output {

namespace {

constexpr const char* kSides[] = {"top", "bottom", "left", "right"};

} // namespace

// HideLayers relies on this order by index: a side's grid and dist layers at 2n and 2n+1, then x_
// at 8 and room_ at 9.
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
    return HideLayers(map, floor, roomPrint, true, missing);
}

void OutputLayerHiding::HideAvailable(engine::MapControl& map, const QString& floor,
                                      bool roomPrint)
{
    HideLayers(map, floor, roomPrint, false, nullptr);
}

bool OutputLayerHiding::HideLayers(engine::MapControl& map, const QString& floor, bool roomPrint,
                                   bool strict, QString* missing)
{
    // Without this, a second Hide would record layers that are already hidden as invisible and
    // lose their real state.
    Restore();
    // Every layer is looked up before any is touched, so that a missing one changes nothing.
    const QStringList required = RequiredLayers(floor);
    if (strict) {
        for (const QString& name : required) {
            if (!map.Layers().Item(name)) {
                if (missing)
                    *missing = name;
                return false;
            }
        }
    }
    const auto shown = [&map](const QString& name) {
        const engine::Layer* layer = map.Layers().Item(name);
        return layer ? layer->Visible() : true;
    };
    entries_.clear();
    // Side 2, left, reads names 4 and 5. If its grid layer is absent, the dimension layer's own
    // state is used for both.
    for (int side = 0; side < 4; ++side) {
        const QString grid = required[side * 2], dist = required[side * 2 + 1];
        // A side's dimension texts go back as its grid lines were: the two are switched together.
        const bool gridShown = map.Layers().Item(grid) ? shown(grid) : shown(dist);
        entries_.push_back({grid, gridShown});
        entries_.push_back({dist, gridShown});
    }
    const QString x = required[8], room = required[9];
    entries_.push_back({x, shown(x)});
    entries_.push_back({room, shown(room)});
    const QString cosmetic = QStringLiteral("cosmetic_%1@kvz").arg(floor);
    entries_.push_back({cosmetic, shown(cosmetic)});

    map_ = &map;
    for (const Entry& e : entries_) {
        // The room layer is recorded even when it is left shown, so Restore sets it back to its
        // earlier state too.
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
