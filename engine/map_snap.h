#pragma once

#include "engine/geometry_types.h"
#include "engine/view_transform.h"

#include <QPointF>

#include <optional>

namespace engine {

class Layers;
class Layer;

// Where the map's point input snaps to, on the visible layers whose Option6 is set. Off until
// enabled.
class SnapOption {
public:
    // Every kind on, or off.
    void EnableAll();
    void DisableAll();

    // Option1 vertices of lines and regions; Option2 the nearest point of their edges;
    // Option3 point objects and the anchors of texts; Option4 midpoints of edges; Option5 the
    // centres of circles, ellipses, sectors and arcs.
    bool Option1() const { return options_[0]; }
    bool Option2() const { return options_[1]; }
    bool Option3() const { return options_[2]; }
    bool Option4() const { return options_[3]; }
    bool Option5() const { return options_[4]; }
    void SetOption1(bool on) { options_[0] = on; }
    void SetOption2(bool on) { options_[1] = on; }
    void SetOption3(bool on) { options_[2] = on; }
    void SetOption4(bool on) { options_[3] = on; }
    void SetOption5(bool on) { options_[4] = on; }
    bool AnyEnabled() const;

    // Setting14: how near the cursor must come, in pixels (at least 1). Setting15: half the
    // side of the mark drawn on the point snapped to, in pixels.
    int Setting14() const { return tolerance_; }
    void SetSetting14(int pixels) { tolerance_ = pixels < 1 ? 1 : pixels; }
    int Setting15() const { return markSize_; }
    void SetSetting15(int pixels) { markSize_ = pixels < 1 ? 1 : pixels; }

private:
    bool options_[5] = {false, false, false, false, false};
    int tolerance_ = 3;
    int markSize_ = 6;
};

// What the cursor snapped to.
enum SnapKind : int {
    kSnapVertex = 1,
    kSnapEdge = 2,
    kSnapPoint = 3,
    kSnapMidpoint = 4,
    kSnapCentre = 5,
};

struct SnapHit {
    Point point;
    SnapKind kind = kSnapVertex;
    Layer* layer = nullptr;
    qint64 id = 0;
};

// A record left out of snapping (the one whose vertex is being dragged).
struct SnapExclusion {
    const Layer* layer = nullptr;
    qint64 id = 0;
};

// The point the cursor at pixel snaps to: the nearest vertex, point object, midpoint or centre
// within the tolerance on any snappable layer, else the nearest point of an edge; nothing when
// snapping is off or nothing is near. Of two equally near, the upper layer wins.
std::optional<SnapHit> FindSnap(Layers& layers, const ViewTransform& view, QPointF pixel,
                                const SnapOption& option, const SnapExclusion& exclude = {});

} // namespace engine
