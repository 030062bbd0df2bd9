/*
 * Switches off a fixed set of named map layers for the length of an output and switches them back
 * afterwards. Hide records the visibility of the layers it finds in remembered_ and sets hidden_;
 * Restore reads that record back and clears the flag, so a repeated call of either does nothing.
 * The destructor calls Restore, so the map must still exist then if layers are hidden.
 */
#include "output/output_layer_hiding.h"

#include "engine/map_control.h"

namespace output {

namespace {

constexpr const char* kSides[] = {"top", "bottom", "left", "right"};

} // namespace

OutputLayerHiding::OutputLayerHiding(engine::MapControl* map, const QString& floorSuffix,
                                     bool printRooms)
    : map_(map), suffix_(floorSuffix), printRooms_(printRooms)
{
}

OutputLayerHiding::~OutputLayerHiding()
{
    Restore();
}

void OutputLayerHiding::Hide()
{
    if (!map_ || hidden_)
        return;
    remembered_.clear();
    std::vector<QString> names;
    for (const char* side : kSides) {
        names.push_back(QStringLiteral("grid_%1@kvz").arg(QLatin1String(side)));
        names.push_back(QStringLiteral("dist_%1@kvz").arg(QLatin1String(side)));
    }
    names.push_back(QStringLiteral("x_%1@kvz").arg(suffix_));
    if (!printRooms_)
        names.push_back(QStringLiteral("room_%1@kvz").arg(suffix_));
    names.push_back(QStringLiteral("cosmetic_%1@kvz").arg(suffix_));
    // Everything is remembered before anything is hidden, so that a restore always has it.
    for (const QString& name : names)
        if (engine::Layer* layer = map_->Layers().Item(name))
            remembered_[name] = layer->Visible();
    hidden_ = true;
    for (const auto& [name, visible] : remembered_)
        if (engine::Layer* layer = map_->Layers().Item(name))
            layer->SetVisible(false);
}

void OutputLayerHiding::Restore()
{
    if (!map_ || !hidden_)
        return;
    hidden_ = false;
    for (const auto& [name, visible] : remembered_) {
        bool show = visible;
        if (name.startsWith(QLatin1String("dist_"))) {
            // "dist_top@kvz" loses its five-character prefix and becomes "grid_top@kvz", whose
            // remembered state then wins. If that grid layer was not on the map, the dimension
            // layer gets its own state back.
            const QString grid = QStringLiteral("grid_") + name.mid(5);
            const auto it = remembered_.find(grid);
            if (it != remembered_.end())
                show = it->second;
        }
        if (engine::Layer* layer = map_->Layers().Item(name))
            layer->SetVisible(show);
    }
}

} // namespace output
