#pragma once

#include "engine/geometry_types.h"
#include "engine/map_layer.h"
#include "engine/style.h"

#include <QString>

#include <vector>

namespace engine {

// A map view stored under a name (the print layout's map elements show one by name): copies
// of the layers with their settings, top first, and the view.
struct StoredMap {
    QString Name;
    std::vector<LayerPtr> Layers;
    Point Center;
    double ViewScale = 0.01;
    double RotationAngle = 0.0;
    Rect ViewBounds;
    Style BackStyle;
};

// The stored map views of a workspace, 1-based in the order stored.
class Maps {
public:
    int Count() const { return static_cast<int>(list_.size()); }
    // Null outside 1..Count.
    const StoredMap* Item(int index) const;
    // By name in any case; null when absent.
    const StoredMap* Item(const QString& name) const;
    // Stores a view; one of the same name is replaced in place.
    void Put(StoredMap map);
    bool Remove(const QString& name);
    void Clear() { list_.clear(); }

private:
    std::vector<StoredMap> list_;
};

} // namespace engine
