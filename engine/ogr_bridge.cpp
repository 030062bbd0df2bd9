/*
 * Converts points, regions and style strings between the engine's types and OGR's, and gathers the
 * failures GDAL reports. Regions go out through RegionToOgr, which sorts rings into outer rings
 * and holes by nesting depth; geometries come in through GeometryFromOgr, which calls itself for
 * collections and linearised curves. ParseStyle folds the parts of a style string into one flat
 * struct, reading colours through ColorFromOgr. The error collectors sit on GDAL's handler stack,
 * which belongs to the thread, so they must be destroyed on the thread that made them and in
 * reverse order of creation.
 */
#include "engine/ogr_bridge.h"

#include "engine/geometry_group.h"

#include <QStringList>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_featurestyle.h>
#include <ogr_geometry.h>

#include <mutex>

namespace engine::ogr {

void EnsureDrivers()
{
    // A caller that arrives while another thread is still registering waits here until the drivers
    // are ready.
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

namespace {

void CPL_STDCALL CollectGdalError(CPLErr kind, CPLErrorNum number, const char* message)
{
    // Warnings and debug messages are dropped, so Failed() stays false for a driver that only
    // warns.
    if (kind != CE_Failure && kind != CE_Fatal)
        return;
    // The user data is the pointer pushed with the handler, so with nested collectors only the
    // innermost one receives the message.
    if (auto* errors = static_cast<GdalErrors*>(CPLGetErrorHandlerUserData()))
        errors->Add(number, message);
}

} // namespace

GdalErrors::GdalErrors()
{
    // GDAL keeps this address until the destructor runs, so the object must not be copied or
    // moved.
    CPLPushErrorHandlerEx(CollectGdalError, this);
}

GdalErrors::~GdalErrors()
{
    // Pops whichever handler is on top, which is this one only if later handlers have already been
    // popped.
    CPLPopErrorHandler();
}

void GdalErrors::Add(int number, const char* message)
{
    // A null message is kept as an empty text: it still counts for Failed() and Number(), while
    // Reason() leaves it out.
    failures_.push_back({number, QString::fromUtf8(message ? message : "").trimmed()});
}

int GdalErrors::Number() const
{
    return failures_.empty() ? 0 : failures_.front().number;
}

QString GdalErrors::Reason() const
{
    std::size_t count = failures_.size();
    // Only an open failure in the last place is left out, and only when something came before it.
    // With "bad header" followed by the generic open failure, count drops from 2 to 1 and "bad
    // header" alone is returned.
    if (count > 1 && failures_.back().number == CPLE_OpenFailed)
        --count;
    QStringList lines;
    for (std::size_t i = 0; i < count; ++i)
        if (!failures_[i].text.isEmpty() && !lines.contains(failures_[i].text))
            lines << failures_[i].text;
    return lines.join(QLatin1Char('\r'));
}

std::optional<ColorRef> ColorFromOgr(const char* text)
{
    if (!text || text[0] != '#')
        return std::nullopt;
    int r = 0, g = 0, b = 0, a = 0;
    if (!OGRStyleTool::GetRGBFromString(text, r, g, b, a))
        return std::nullopt;
    // Red goes into the lowest byte: "#FF8000" gives r = 255, g = 128, b = 0 and so 0x000080FF.
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
           (static_cast<ColorRef>(b) << 16);
}

std::unique_ptr<OGRLineString> PointsToOgr(const Points& points)
{
    auto line = std::make_unique<OGRLineString>();
    // The line is sized once, so setPoint fills existing slots. Item counts from 1 and OGR from 0,
    // hence i - 1 below.
    line->setNumPoints(points.Count());
    for (int i = 1; i <= points.Count(); ++i)
        line->setPoint(i - 1, points.Item(i).X, points.Item(i).Y);
    return line;
}

std::unique_ptr<OGRGeometry> RegionToOgr(const GeoRegion& region)
{
    // Three rings nested in one another have depths 0, 1 and 2: the first and third become
    // polygons, the second a hole of the first, and the result is a multipolygon. Outer rings are
    // handled in a pass of their own, so a hole finds its polygon even when it comes first in the
    // region.
    const std::vector<Points>& rings = region.Parts();
    const std::vector<int> depth = RingDepths(rings);
    std::vector<std::unique_ptr<OGRPolygon>> polygons;
    std::vector<int> outerOf(rings.size(), -1); // polygon index of an outer ring
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // A closed triangle already takes four points, its first being repeated. A shorter ring is
        // skipped and keeps -1 in outerOf, so it can't receive holes either.
        if (rings[i].Count() < 4 || depth[i] % 2 != 0)
            continue;
        auto polygon = std::make_unique<OGRPolygon>();
        auto ring = std::make_unique<OGRLinearRing>();
        ring->addSubLineString(PointsToOgr(rings[i]).get());
        // The polygon takes ownership, hence release(). The first ring added to an OGR polygon is
        // its exterior, so this has to come before the holes.
        polygon->addRingDirectly(ring.release());
        outerOf[i] = static_cast<int>(polygons.size());
        polygons.push_back(std::move(polygon));
    }
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (rings[i].Count() < 4 || depth[i] % 2 == 0)
            continue;
        // The hole belongs to the outer ring one level up that holds it.
        for (std::size_t j = 0; j < rings.size(); ++j) {
            // The depth test picks the direct parent: a ring at depth 3 also lies inside the one
            // at depth 0, but belongs to the one at depth 2.
            if (outerOf[j] < 0 || depth[j] != depth[i] - 1 || !RingInsideRing(rings[i], rings[j]))
                continue;
            auto ring = std::make_unique<OGRLinearRing>();
            ring->addSubLineString(PointsToOgr(rings[i]).get());
            polygons[static_cast<std::size_t>(outerOf[j])]->addRingDirectly(ring.release());
            break;
        }
    }
    if (polygons.empty())
        return nullptr;
    if (polygons.size() == 1)
        return std::move(polygons.front());
    auto multi = std::make_unique<OGRMultiPolygon>();
    for (auto& p : polygons)
        multi->addGeometryDirectly(p.release());
    return multi;
}

namespace {

Points FromLineString(const OGRSimpleCurve& line)
{
    // Only X and Y are taken; heights and measures are dropped.
    Points pts;
    pts.Data().reserve(static_cast<std::size_t>(line.getNumPoints()));
    for (int i = 0; i < line.getNumPoints(); ++i)
        pts.AddXY(line.getX(i), line.getY(i));
    return pts;
}

void AddPolygonRings(GeoRegion& region, const OGRPolygon& polygon)
{
    // Outer rings and holes become parts alike. Their roles aren't stored here; RegionToOgr works
    // them out again from the nesting.
    for (const OGRLinearRing* ring : polygon)
        if (ring && ring->getNumPoints() >= 3)
            region.AddPart(FromLineString(*ring));
}

} // namespace

GeometryPtr GeometryFromOgr(const OGRGeometry& geometry)
{
    if (geometry.IsEmpty())
        return nullptr;
    // Flattening strips the Z and M flags from the type, so a 3D polygon takes the same case as a
    // flat one.
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
        const auto& p = *geometry.toPoint();
        return std::make_unique<GeoPoint>(p.getX(), p.getY());
    }
    case wkbLineString:
    case wkbCircularString: {
        // getLinearGeometry returns a new object that the caller owns, for a plain line string
        // too. Arcs come back as chains of short segments.
        std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        if (!linear || wkbFlatten(linear->getGeometryType()) != wkbLineString)
            return nullptr;
        return std::make_unique<GeoLine>(FromLineString(*linear->toLineString()));
    }
    case wkbMultiLineString: {
        auto line = std::make_unique<GeoLine>();
        for (const OGRLineString* part : *geometry.toMultiLineString())
            if (part && part->getNumPoints() > 0)
                line->AddPart(FromLineString(*part));
        return line->IsEmpty() ? nullptr : std::move(line);
    }
    case wkbPolygon: {
        auto region = std::make_unique<GeoRegion>();
        AddPolygonRings(*region, *geometry.toPolygon());
        return region->IsEmpty() ? nullptr : std::move(region);
    }
    case wkbMultiPolygon: {
        auto region = std::make_unique<GeoRegion>();
        for (const OGRPolygon* polygon : *geometry.toMultiPolygon())
            if (polygon)
                AddPolygonRings(*region, *polygon);
        return region->IsEmpty() ? nullptr : std::move(region);
    }
    case wkbCurvePolygon:
    case wkbCompoundCurve:
    case wkbMultiCurve:
    case wkbMultiSurface: {
        std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        // The recursion ends after one step, because the linear form of a curve type is a line
        // string, a polygon or a multi type of these.
        return linear ? GeometryFromOgr(*linear) : nullptr;
    }
    case wkbMultiPoint:
    case wkbGeometryCollection: {
        auto group = std::make_unique<GeoCompound>();
        // A multipoint is a geometry collection in OGR's class tree, so one loop serves both.
        // Members that convert to null are left out, and a group left with none becomes null
        // itself.
        const OGRGeometryCollection& all = *geometry.toGeometryCollection();
        for (const OGRGeometry* member : all)
            if (member)
                if (GeometryPtr g = GeometryFromOgr(*member))
                    group->AddGeometry(*g);
        return group->IsEmpty() ? nullptr : std::move(group);
    }
    default:
        return nullptr;
    }
}

OgrStyle ParseStyle(const char* styleString)
{
    OgrStyle out;
    if (!styleString || !*styleString)
        return out;
    OGRStyleMgr mgr;
    if (!mgr.InitStyleString(styleString))
        return out;
    const int parts = mgr.GetPartCount();
    // Parts of the same kind write to the same fields, so a later one overrides what it states and
    // leaves the rest: "PEN(c:#FF0000,w:1mm);PEN(c:#0000FF)" ends as a blue pen 1 mm wide.
    for (int i = 0; i < parts; ++i) {
        // GetPart creates the tool for the caller, who has to delete it.
        std::unique_ptr<OGRStyleTool> tool(mgr.GetPart(i));
        if (!tool)
            continue;
        // Each OGR getter sets this to true when the style doesn't give the value; the default in
        // out then stands.
        GBool none = FALSE;
        switch (tool->GetType()) {
        case OGRSTCPen: {
            auto* pen = static_cast<OGRStylePen*>(tool.get());
            // The unit must be set before Width is read, since the getter converts to it.
            pen->SetUnit(OGRSTUMM);
            if (const char* c = pen->Color(none); !none)
                out.PenColor = ColorFromOgr(c);
            const double w = pen->Width(none);
            if (!none)
                out.PenWidthMm = w;
            break;
        }
        case OGRSTCBrush: {
            auto* brush = static_cast<OGRStyleBrush*>(tool.get());
            if (const char* c = brush->ForeColor(none); !none)
                out.BrushColor = ColorFromOgr(c);
            if (const char* c = brush->BackColor(none); !none)
                out.BrushBackColor = ColorFromOgr(c);
            break;
        }
        case OGRSTCSymbol: {
            auto* symbol = static_cast<OGRStyleSymbol*>(tool.get());
            symbol->SetUnit(OGRSTUPoints);
            if (const char* c = symbol->Color(none); !none)
                out.SymbolColor = ColorFromOgr(c);
            const double s = symbol->Size(none);
            if (!none)
                out.SymbolSizePt = s;
            break;
        }
        case OGRSTCLabel: {
            auto* label = static_cast<OGRStyleLabel*>(tool.get());
            // Ground units at scale 1 make the label size come out in map units.
            label->SetUnit(OGRSTUGround, 1.0);
            out.HasLabel = true;
            if (const char* t = label->TextString(none); !none && t)
                out.LabelText = QString::fromUtf8(t);
            if (const char* f = label->FontName(none); !none && f)
                out.LabelFont = QString::fromUtf8(f);
            const double s = label->Size(none);
            if (!none)
                out.LabelHeight = s;
            const double a = label->Angle(none);
            if (!none)
                out.LabelAngle = a;
            if (const char* c = label->ForeColor(none); !none)
                out.LabelColor = ColorFromOgr(c);
            const int anchor = label->Anchor(none);
            if (!none)
                out.LabelAnchor = anchor;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

int AlignFromOgrAnchor(int anchor)
{
    // OGR counts its rows from the bottom and the engine from the top. The top row 7..9 loses 7,
    // the middle row 4..6 loses 1 and the bottom row 1..3 gains 5, so 9 gives 2 and 3 gives 8.
    switch (anchor) {
    case 7:
        return 0;
    case 8:
        return 1;
    case 9:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    case 2:
    case 11:
        return 7;
    case 3:
    case 12:
        return 8;
    default:
        return 6; // 1, 10 and no anchor: bottom left
    }
}

} // namespace engine::ogr
