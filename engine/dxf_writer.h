#pragma once

// The drawing of a dataset as an AutoCAD DXF file (AutoCAD 2007, UTF-8), as the map draws it:
// points; lines and region outlines as polylines; fills as hatches (solid, or the nearest
// standard pattern at the angle, spacing and colour the map draws, over a solid hatch of the
// background colour unless the fill is transparent); texts as multi-line texts sized by
// their capitals, with the background mask the map draws behind them. Rings of a region that
// run along a line (the symbol lines of openings) are written as lines and bound no hatch.
// The header's extents hold every entity, texts' boxes included.

#include "engine/geometry.h"
#include "engine/style.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace engine {

class FillLibrary;
class GeoText;

class DxfWriter {
public:
    // fills: the library hatches beyond the built-in ones come from (null: they are written
    // as the cross hatch the map draws for a code it does not know). viewScale: the view scale
    // at which hatch spacings and fixed-size texts are taken (1/N for 1:N).
    DxfWriter(const FillLibrary* fills, double viewScale);

    // A geometry with its own style, or the group's for a group member without one.
    void Add(const Geometry& geometry, const Style* inherited = nullptr);
    int EntityCount() const { return entities_; }
    Rect Extents() const { return extents_; }

    // The whole file; false with an engine error when it cannot be written.
    bool Save(const QString& path) const;

private:
    void AddRegion(const GeoRegion& region, const Style& style);
    void AddFill(const std::vector<const Points*>& rings, const Style& style);
    // A solid hatch when pattern (the codes of a pattern fill) is empty.
    void AddHatch(const std::vector<const Points*>& rings, ColorRef color, const QByteArray& name,
                  const QByteArray& pattern);
    void AddPolyline(const Points& points, const Style& style, bool closed);
    void AddText(const GeoText& text);
    void Begin(const char* type, ColorRef color, int lineWidth);
    QByteArray StyleName(const QString& fontName);
    unsigned NextHandle();
    QByteArray Document() const;

    const FillLibrary* fills_;
    double viewScale_;
    QByteArray body_;
    int entities_ = 0;
    Rect extents_ = Rect::Empty();
    unsigned nextHandle_;
    // Text styles by font name: the style's name and handle.
    std::map<QString, std::pair<QByteArray, unsigned>> styles_;
};

} // namespace engine
