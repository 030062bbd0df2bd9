/*
 * Turns a geometry into a compact byte string and back. Each blob starts with a version byte, a
 * type code and a flag byte, then an optional style, then data whose layout depends on the type
 * code. Encoder and decoder are paired functions that must write and read the same fields in the
 * same order and widths, since nothing in the data names a field. Groups hold complete blobs as
 * members, so both directions recurse. While decoding, a failed read or a refused value is
 * remembered in the reader, and DecodeAt decides at the end whether the result is handed out.
 */
#include "engine/geometry_blob.h"

#include "engine/blob_io.h"
#include "engine/engine_error.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"

#include <cmath>

namespace engine {

// The order and the explicit widths here are the stored format: by these types a style takes 59
// bytes. A reordered, added or resized field makes existing blobs unreadable unless the version
// changes with it.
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

// Results of the single reads are not tested; the reader keeps the failure and r.Ok() reports it
// once at the end. On false, s may be partly overwritten, so callers must not use it.
bool DecodeStyle(BlobReader& r, Style& s)
{
    std::int32_t lineWidth = 0, lineStyle = 0, fillStyle = 0, symbolSize = 0, symbolCode = 0;
    std::uint8_t transparent = 0;
    // Members passed straight to Get are read at the width of their own declared type, which must
    // therefore match the type EncodeStyle names for them. The rest go through locals that have
    // the stored width.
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

// Points are appended to whatever pts already holds, so callers pass an empty list. A NaN or
// infinite coordinate fails the whole read.
bool DecodePoints(BlobReader& r, Points& pts)
{
    std::uint32_t n = 0;
    // The count is checked against the bytes left before memory is reserved for it: a count of
    // 1,000,000 needs 16,000,000 bytes to follow. Without this, a damaged count could ask for a
    // huge allocation. Fail is called explicitly because the count itself may have been read
    // without trouble.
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

void EncodeTextStyle(BlobWriter& w, const TextStyle& s)
{
    w.Put<std::int32_t>(s.Align);
    w.PutString(s.FontName);
    w.Put<std::int32_t>(s.FixedFontSize);
    w.Put<double>(s.FontWidth);
    w.Put<double>(s.FontHeight);
    w.Put<double>(s.Angle);
    // Eight switches share one byte, one bit each: bold, underlined text of fixed size gives 1 +
    // 16 + 128 = 145. The bit values are part of the format and DecodeTextStyle tests the same
    // ones; no bit is left for a ninth switch.
    const std::uint8_t flags = (s.Bold ? 1 : 0) | (s.Italic ? 2 : 0) | (s.Flag15 ? 4 : 0) |
                               (s.Shadow ? 8 : 0) | (s.Underline ? 16 : 0) |
                               (s.Strikeout ? 32 : 0) | (s.Transparent ? 64 : 0) |
                               (s.FixedSize ? 128 : 0);
    w.Put<std::uint8_t>(flags);
    w.Put<std::uint32_t>(s.Color);
    w.Put<std::uint32_t>(s.BackColor);
    w.Put<std::int32_t>(s.Field18);
}

bool DecodeTextStyle(BlobReader& r, TextStyle& s)
{
    std::int32_t align = 0, fixedSize = 0, field18 = 0;
    std::uint8_t flags = 0;
    r.Get(align);
    r.GetString(s.FontName);
    r.Get(fixedSize);
    r.Get(s.FontWidth);
    r.Get(s.FontHeight);
    r.Get(s.Angle);
    r.Get(flags);
    r.Get(s.Color);
    r.Get(s.BackColor);
    r.Get(field18);
    // NaN or infinity in the sizes or the angle marks the reader as failed, but the remaining
    // members are still filled in; only the returned value tells the caller.
    if (!std::isfinite(s.FontWidth) || !std::isfinite(s.FontHeight) || !std::isfinite(s.Angle))
        r.Fail();
    s.Align = align;
    s.FixedFontSize = fixedSize;
    s.Field18 = field18;
    // Each mask leaves zero or the bit's own value, and non-zero counts as set: from 145, & 16
    // leaves 16 (underline on) and & 2 leaves 0 (italic off).
    s.Bold = flags & 1;
    s.Italic = flags & 2;
    s.Flag15 = flags & 4;
    s.Shadow = flags & 8;
    s.Underline = flags & 16;
    s.Strikeout = flags & 32;
    s.Transparent = flags & 64;
    s.FixedSize = flags & 128;
    return r.Ok();
}

namespace {

void PutPoint(BlobWriter& w, const Point& p)
{
    w.Put<double>(p.X);
    w.Put<double>(p.Y);
}

// Unlike EncodePoints, a single point has no count in front, just two doubles. A caller may ignore
// the result and read on, since the failure stays in the reader.
bool GetPoint(BlobReader& r, Point& p)
{
    r.Get(p.X);
    r.Get(p.Y);
    if (!std::isfinite(p.X) || !std::isfinite(p.Y))
        r.Fail();
    return r.Ok();
}

// Finite numbers; sizes (radii, semi-axes) must not be negative.
bool GetNumber(BlobReader& r, double& v, bool size = false)
{
    r.Get(v);
    // The finite test comes first because NaN < 0 is false and would pass the size test. Zero is
    // an accepted size.
    if (!std::isfinite(v) || (size && v < 0))
        r.Fail();
    return r.Ok();
}

void PutLists(BlobWriter& w, const std::vector<Points>& lists)
{
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(lists.size()));
    for (const Points& part : lists)
        EncodePoints(w, part);
}

// Each list needs at least its 4-byte count.
template <typename Add> bool GetLists(BlobReader& r, Add add)
{
    std::uint32_t n = 0;
    // Returns false without marking the reader when the count is too large for the bytes left;
    // callers therefore call r.Fail() themselves.
    if (!r.Get(n) || !r.CanHold(n, sizeof(std::uint32_t)))
        return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        // A fresh list for each turn, because DecodePoints appends.
        Points pts;
        if (!DecodePoints(r, pts))
            return false;
        // The caller supplies the storing step, since lines and regions take a list through
        // AddPart but curves through AddPointList.
        add(pts);
    }
    return true;
}

void EncodeInto(BlobWriter& w, const Geometry& g);

// The casts below trust GeometryType(): a class that returns another class's code would be read as
// the wrong type. A new type needs a case here and in DecodeData; without one, just the header is
// written and decoding refuses the type.
void EncodeData(BlobWriter& w, const Geometry& g)
{
    switch (g.GeometryType()) {
    case kGeoPoint: {
        const auto& p = static_cast<const GeoPoint&>(g);
        PutPoint(w, p.AsPoint());
        break;
    }
    // These four share the part storage of GeoMultiPart, so their data looks the same and the type
    // code alone tells them apart. The overlay-form mark of a region is not written; a decoded
    // region starts without it.
    case kGeoLine:
    case kGeoParallelLines:
    case kGeoRegion:
    case kGeoParallelogram:
        PutLists(w, static_cast<const GeoMultiPart&>(g).Parts());
        break;
    case kGeoClosedCurve:
        PutLists(w, static_cast<const GeoClosedCurve&>(g).Lists());
        break;
    case kGeoCurve:
        PutLists(w, static_cast<const GeoCurve&>(g).Lists());
        break;
    case kGeoBezier:
        PutLists(w, static_cast<const GeoBezier&>(g).Lists());
        break;
    case kGeoText: {
        const auto& t = static_cast<const GeoText&>(g);
        EncodeTextStyle(w, t.GetTextStyle());
        w.Put<std::uint32_t>(static_cast<std::uint32_t>(t.PartCount()));
        for (const TextPart& part : t.Parts()) {
            w.PutString(part.Text);
            w.Put<double>(part.X);
            w.Put<double>(part.Y);
            w.Put<double>(part.Angle);
        }
        break;
    }
    case kGeoRect: {
        // Normalised, so that a rectangle read back keeps its top-left corner as Corner1.
        const Rect b = g.Bounds();
        PutPoint(w, b.Corner1());
        PutPoint(w, b.Corner2());
        break;
    }
    case kGeoRoundRect: {
        const auto& rr = static_cast<const GeoRoundRect&>(g);
        for (double v : {rr.Coord30, rr.Coord31, rr.Coord32, rr.Coord33, rr.Coord34, rr.Coord35})
            w.Put<double>(v);
        break;
    }
    case kGeoCircle: {
        const auto& c = static_cast<const GeoCircle&>(g);
        PutPoint(w, c.Center);
        w.Put<double>(c.Radius);
        break;
    }
    case kGeoEllipse: {
        const auto& e = static_cast<const GeoEllipse&>(g);
        PutPoint(w, e.Center);
        w.Put<double>(e.SemiAxisA);
        w.Put<double>(e.SemiAxisB);
        w.Put<double>(e.Angle);
        break;
    }
    case kGeoSector: {
        const auto& s = static_cast<const GeoSector&>(g);
        PutPoint(w, s.Point28);
        w.Put<double>(s.Coord29);
        w.Put<double>(s.Coord30);
        w.Put<double>(s.Coord31);
        break;
    }
    // An arc is stored as three points on it, from which the decoder builds it again.
    case kGeoArc: {
        const auto& a = static_cast<const GeoArc&>(g);
        PutPoint(w, a.StartPoint());
        PutPoint(w, a.MiddlePoint());
        PutPoint(w, a.EndPoint());
        break;
    }
    case kGeoEllipticArc: {
        const auto& a = static_cast<const GeoEllipticArc&>(g);
        for (double v : {a.Coord29, a.Coord30, a.Coord31, a.Coord32, a.Coord33})
            w.Put<double>(v);
        PutPoint(w, a.Point34);
        PutPoint(w, a.Point35);
        break;
    }
    case kGeoCompound: {
        const auto& c = static_cast<const GeoCompound&>(g);
        w.Put<std::uint32_t>(static_cast<std::uint32_t>(c.PartCount()));
        for (int i = 1; i <= c.PartCount(); ++i) {
            // A member is encoded into its own writer first, because its size has to stand before
            // its bytes. An unstyled point takes 6 + 16 = 22 bytes, so a group holding just that
            // point takes 6 + 4 + 4 + 22 = 36.
            BlobWriter member;
            EncodeInto(member, *c.Member(i));
            w.Put<std::uint32_t>(static_cast<std::uint32_t>(member.Bytes().size()));
            w.PutBytes(member.Bytes());
        }
        break;
    }
    default:
        break;
    }
}

void EncodeInto(BlobWriter& w, const Geometry& g)
{
    w.Put<std::uint8_t>(kGeometryBlobVersion);
    w.Put<std::int32_t>(g.GeometryType());
    // A missing style is stored as missing, not as defaults, so that the layer style still applies
    // after reading.
    w.Put<std::uint8_t>(g.GetStyle() ? 1 : 0);
    if (const Style* s = g.GetStyle())
        EncodeStyle(w, *s);
    EncodeData(w, g);
}

GeometryPtr DecodeAt(const QByteArray& bytes, int depth);

// Returns null with the reader still good only for an unknown type code. After a failed read most
// cases still return a partly filled object, so a non-null result alone does not mean success.
GeometryPtr DecodeData(BlobReader& r, std::int32_t type, int depth)
{
    switch (type) {
    case kGeoPoint: {
        auto p = std::make_unique<GeoPoint>();
        Point q;
        GetPoint(r, q);
        p->X = q.X;
        p->Y = q.Y;
        return p;
    }
    case kGeoLine:
    case kGeoParallelLines:
    case kGeoRegion:
    case kGeoParallelogram: {
        std::unique_ptr<GeoMultiPart> g;
        if (type == kGeoLine)
            g = std::make_unique<GeoLine>();
        else if (type == kGeoParallelLines)
            g = std::make_unique<GeoParallelLines>();
        else if (type == kGeoRegion)
            g = std::make_unique<GeoRegion>();
        else
            g = std::make_unique<GeoParallelogram>();
        // Stored region rings are already closed, so AddPart has no closing point to add and the
        // point count survives a round trip.
        if (!GetLists(r, [&](const Points& pts) { g->AddPart(pts); }))
            r.Fail();
        return g;
    }
    case kGeoClosedCurve:
    case kGeoCurve:
    case kGeoBezier: {
        GeometryPtr g;
        // GeometryPtr offers no AddPointList, so a second, non-owning pointer is kept. It stays
        // valid after the move, which passes on ownership without moving the object.
        GeoPointLists* lists = nullptr;
        if (type == kGeoClosedCurve) {
            auto c = std::make_unique<GeoClosedCurve>();
            lists = c.get();
            g = std::move(c);
        } else if (type == kGeoCurve) {
            auto c = std::make_unique<GeoCurve>();
            lists = c.get();
            g = std::move(c);
        } else {
            auto c = std::make_unique<GeoBezier>();
            lists = c.get();
            g = std::move(c);
        }
        if (!GetLists(r, [&](const Points& pts) { lists->AddPointList(pts); }))
            r.Fail();
        return g;
    }
    case kGeoText: {
        auto t = std::make_unique<GeoText>();
        TextStyle style;
        // The result is not tested here: a failure stays in the reader, and the loop below runs
        // only while r.Ok() holds.
        DecodeTextStyle(r, style);
        t->SetTextStyle(style);
        std::uint32_t n = 0;
        // Each part holds at least a string count and three doubles.
        if (!r.Get(n) || !r.CanHold(n, sizeof(std::uint32_t) + 3 * sizeof(double))) {
            r.Fail();
            return t;
        }
        for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
            TextPart part;
            r.GetString(part.Text);
            GetNumber(r, part.X);
            GetNumber(r, part.Y);
            GetNumber(r, part.Angle);
            t->AddPart(part);
        }
        return t;
    }
    case kGeoRect: {
        Point a, b;
        GetPoint(r, a);
        GetPoint(r, b);
        return std::make_unique<GeoRect>(a, b);
    }
    case kGeoRoundRect: {
        auto rr = std::make_unique<GeoRoundRect>();
        // The flag true marks the values that must not be negative; the others may have either
        // sign. The reads follow the order of the list in EncodeData.
        GetNumber(r, rr->Coord30, true);
        GetNumber(r, rr->Coord31, true);
        GetNumber(r, rr->Coord32);
        GetNumber(r, rr->Coord33);
        GetNumber(r, rr->Coord34, true);
        GetNumber(r, rr->Coord35);
        return rr;
    }
    case kGeoCircle: {
        auto c = std::make_unique<GeoCircle>();
        GetPoint(r, c->Center);
        GetNumber(r, c->Radius, true);
        return c;
    }
    case kGeoEllipse: {
        auto e = std::make_unique<GeoEllipse>();
        GetPoint(r, e->Center);
        GetNumber(r, e->SemiAxisA, true);
        GetNumber(r, e->SemiAxisB, true);
        GetNumber(r, e->Angle);
        return e;
    }
    case kGeoSector: {
        auto s = std::make_unique<GeoSector>();
        GetPoint(r, s->Point28);
        GetNumber(r, s->Coord29, true);
        GetNumber(r, s->Coord30);
        GetNumber(r, s->Coord31);
        return s;
    }
    case kGeoArc: {
        Point a, m, b;
        GetPoint(r, a);
        GetPoint(r, m);
        GetPoint(r, b);
        auto arc = std::make_unique<GeoArc>();
        // MakeBy3Points can refuse its points, and that counts as damaged data. It is tried only
        // after good reads, so that no arc is built from values that failed.
        if (r.Ok() && !arc->MakeBy3Points(a, m, b))
            r.Fail();
        return arc;
    }
    case kGeoEllipticArc: {
        auto a = std::make_unique<GeoEllipticArc>();
        GetNumber(r, a->Coord29);
        GetNumber(r, a->Coord30);
        GetNumber(r, a->Coord31, true);
        GetNumber(r, a->Coord32, true);
        GetNumber(r, a->Coord33);
        GetPoint(r, a->Point34);
        GetPoint(r, a->Point35);
        return a;
    }
    case kGeoCompound: {
        // Limits the recursion between DecodeAt and DecodeData. The outermost blob has depth 0, so
        // with a limit of 2 groups at depths 0 and 1 are read and a group at depth 2 is refused,
        // while a plain shape at depth 2 is still accepted.
        if (depth >= kMaxGroupDepth) {
            r.Fail();
            return nullptr;
        }
        auto c = std::make_unique<GeoCompound>();
        std::uint32_t n = 0;
        // A member is at least its 4-byte size and a 6-byte header.
        if (!r.Get(n) || !r.CanHold(n, sizeof(std::uint32_t) + 6)) {
            r.Fail();
            return c;
        }
        for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
            std::uint32_t size = 0;
            QByteArray member;
            if (!r.Get(size) || !r.GetBytes(size, member))
                break;
            // The member gets a reader of its own over exactly its bytes, so it cannot read into
            // the next member, and bytes it leaves unused make it fail. Its failure is passed to
            // the outer reader by hand, since the two share no state.
            GeometryPtr g = DecodeAt(member, depth + 1);
            if (!g) {
                r.Fail();
                break;
            }
            c->AddGeometry(*g);
        }
        return c;
    }
    default:
        return nullptr;
    }
}

GeometryPtr DecodeAt(const QByteArray& bytes, int depth)
{
    BlobReader r(bytes);
    std::uint8_t version = 0, flags = 0;
    std::int32_t type = 0;
    // Tested before anything else is read, because the layout of the rest is known for this
    // version only.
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
    // Bit 0 announces a style and no other bit is defined, so flag values such as 2 or 3 are
    // refused. This also catches a header or style that was cut short.
    if (!r.Ok() || (flags & ~1u) != 0)
        return Fail(QStringLiteral("Damaged geometry data"), GeometryPtr{});

    GeometryPtr g = DecodeData(r, type, depth);
    // A null result with a good reader means an unknown type code; a group nested too deeply also
    // gives null, but has failed the reader and is reported as damaged below.
    if (!g && r.Ok())
        return Fail(QStringLiteral("Unknown geometry type %1").arg(type), GeometryPtr{});
    // Data must end exactly where the type's fields end: an unstyled point with 23 bytes instead
    // of 22 is refused.
    if (!r.AtEnd() || !g)
        return Fail(QStringLiteral("Damaged geometry data"), GeometryPtr{});
    if (style)
        g->SetStyle(*style);
    return g;
}

} // namespace

QByteArray EncodeGeometry(const Geometry& g)
{
    BlobWriter w;
    EncodeInto(w, g);
    return w.Bytes();
}

// Gives null with an engine error when the bytes are refused; otherwise the caller owns the new
// geometry. Counting of group depth starts here at 0.
GeometryPtr DecodeGeometry(const QByteArray& bytes)
{
    return DecodeAt(bytes, 0);
}

} // namespace engine
