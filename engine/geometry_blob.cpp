#include "engine/geometry_blob.h"

#include "engine/blob_io.h"
#include "engine/engine_error.h"

#include <cmath>

namespace engine {

void EncodeStyle(BlobWriter& w, const Style& s)
{
    w.Put<std::uint32_t>(s.Color);
    w.Put<std::int32_t>(s.LineWidth);
    w.Put<std::int32_t>(s.LineStyle);
    w.Put<std::uint32_t>(s.FillColor);
    w.Put<std::uint32_t>(s.FillBackColor);
    w.Put<std::int32_t>(s.FillStyle);
    w.Put<std::uint8_t>(s.FillTransparent ? 1 : 0);
    w.Put<std::int16_t>(s.Field12);
    w.Put<std::int32_t>(s.Field13);
    w.Put<double>(s.Field14);
    w.Put<std::int16_t>(s.Field15);
    w.Put<std::int16_t>(s.Field16);
    w.Put<double>(s.SymbolAngle);
    w.Put<std::int32_t>(s.SymbolSize);
    w.Put<std::int32_t>(s.SymbolCode);
}

bool DecodeStyle(BlobReader& r, Style& s)
{
    std::int32_t lineWidth = 0, lineStyle = 0, fillStyle = 0, symbolSize = 0, symbolCode = 0;
    std::uint8_t transparent = 0;
    r.Get(s.Color);
    r.Get(lineWidth);
    r.Get(lineStyle);
    r.Get(s.FillColor);
    r.Get(s.FillBackColor);
    r.Get(fillStyle);
    r.Get(transparent);
    r.Get(s.Field12);
    r.Get(s.Field13);
    r.Get(s.Field14);
    r.Get(s.Field15);
    r.Get(s.Field16);
    r.Get(s.SymbolAngle);
    r.Get(symbolSize);
    r.Get(symbolCode);
    s.LineWidth = lineWidth;
    s.LineStyle = lineStyle;
    s.FillStyle = fillStyle;
    s.FillTransparent = transparent != 0;
    s.SymbolSize = symbolSize;
    s.SymbolCode = symbolCode;
    return r.Ok();
}

void EncodePoints(BlobWriter& w, const Points& pts)
{
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(pts.Count()));
    for (const Point& p : pts.Data()) {
        w.Put<double>(p.X);
        w.Put<double>(p.Y);
    }
}

bool DecodePoints(BlobReader& r, Points& pts)
{
    std::uint32_t n = 0;
    if (!r.Get(n) || !r.CanHold(n, 2 * sizeof(double))) {
        r.Fail();
        return false;
    }
    pts.Data().reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        Point p;
        r.Get(p.X);
        r.Get(p.Y);
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            r.Fail();
            return false;
        }
        pts.Add(p);
    }
    return r.Ok();
}

static void EncodeParts(BlobWriter& w, const GeoMultiPart& g)
{
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(g.PartCount()));
    for (const Points& part : g.Parts())
        EncodePoints(w, part);
}

static bool DecodeParts(BlobReader& r, GeoMultiPart& g)
{
    std::uint32_t n = 0;
    // Each part needs at least its 4-byte count.
    if (!r.Get(n) || !r.CanHold(n, sizeof(std::uint32_t)))
        return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        Points pts;
        if (!DecodePoints(r, pts))
            return false;
        g.AddPart(pts);
    }
    return true;
}

QByteArray EncodeGeometry(const Geometry& g)
{
    BlobWriter w;
    w.Put<std::uint8_t>(kGeometryBlobVersion);
    w.Put<std::int32_t>(g.GeometryType());
    w.Put<std::uint8_t>(g.GetStyle() ? 1 : 0);
    if (const Style* s = g.GetStyle())
        EncodeStyle(w, *s);
    switch (g.GeometryType()) {
    case kGeoPoint: {
        const auto& p = static_cast<const GeoPoint&>(g);
        w.Put<double>(p.X);
        w.Put<double>(p.Y);
        break;
    }
    case kGeoLine:
    case kGeoRegion:
        EncodeParts(w, static_cast<const GeoMultiPart&>(g));
        break;
    default:
        break;
    }
    return w.Bytes();
}

GeometryPtr DecodeGeometry(const QByteArray& bytes)
{
    BlobReader r(bytes);
    std::uint8_t version = 0, flags = 0;
    std::int32_t type = 0;
    if (!r.Get(version) || version != kGeometryBlobVersion)
        return Fail(QStringLiteral("Unknown geometry format"), GeometryPtr{});
    r.Get(type);
    r.Get(flags);
    std::optional<Style> style;
    if (flags & 1) {
        Style s;
        if (DecodeStyle(r, s))
            style = s;
    }
    if (!r.Ok())
        return Fail(QStringLiteral("Damaged geometry data"), GeometryPtr{});

    GeometryPtr g;
    switch (type) {
    case kGeoPoint: {
        auto p = std::make_unique<GeoPoint>();
        r.Get(p->X);
        r.Get(p->Y);
        if (!std::isfinite(p->X) || !std::isfinite(p->Y))
            r.Fail();
        g = std::move(p);
        break;
    }
    case kGeoLine: {
        auto l = std::make_unique<GeoLine>();
        if (!DecodeParts(r, *l))
            r.Fail();
        g = std::move(l);
        break;
    }
    case kGeoRegion: {
        auto reg = std::make_unique<GeoRegion>();
        if (!DecodeParts(r, *reg))
            r.Fail();
        g = std::move(reg);
        break;
    }
    default:
        return Fail(QStringLiteral("Unknown geometry type %1").arg(type), GeometryPtr{});
    }
    if (!r.AtEnd())
        return Fail(QStringLiteral("Damaged geometry data"), GeometryPtr{});
    if (style)
        g->SetStyle(*style);
    return g;
}

} // namespace engine
