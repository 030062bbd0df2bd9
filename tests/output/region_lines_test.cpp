// Regions that carry lines among their rings (the symbol lines of doors and windows, on straight
// and round walls) and regions whose rings cross or overlap, exported to MapInfo TAB and to
// DXF and read back by outside readers: every region GEOS calls valid, filling what the map
// fills, and every line still drawn, as a line.

#include "tests/output/ezdxf_reader.h"
#include "tests/output/output_fixture.h"
#include "tests/support/ring_area.h"

#include "engine/geometry_group.h"
#include "project/action_names.h"
#include "walls/opening_round.h"
#include "walls/opening_symbols.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace project::action_names;

namespace kvz::test {
namespace {

// The ring covers 0.9 * depth, the figure footprintArea expects; change both together.
engine::GeoRegion Footprint(double x, double depth = 0.3)
{
    return engine::GeoRegion(engine::Points{{x, 0}, {x + 0.9, 0}, {x + 0.9, depth}, {x, depth}});
}

// A span of a round wall between radii 5 and 5.3 about a centre below x, nodes every 2.5
// degrees.
walls::RoundSpan Span(double x)
{
    walls::RoundSpan span;
    // Five nodes run from 85 to 95 degrees, evenly about the vertical. The middle ones lie at (x,
    // 0) and (x, 0.3), so the span sits where a straight footprint would, reaching about 0.46 to
    // either side of x.
    for (int i = 0; i < 5; ++i) {
        const double a = (85.0 + 2.5 * i) * M_PI / 180;
        span.Opposite.AddXY(x + 5.3 * std::cos(a), -5.0 + 5.3 * std::sin(a));
        span.Span.AddXY(x + 5.0 * std::cos(a), -5.0 + 5.0 * std::sin(a));
    }
    span.SpanCopy = span.Span;
    return span;
}

// Each case is built at its own place, added to one project and exported twice. The files read
// back are matched to the cases by position and compared with the originals kept in memory.
TEST(RegionLines, EveryRegionValidAndEveryLineKeptInTabAndDxf)
{
    OutputEditor ed;
    ed.MakeProject(1);
    ed.Manager();
    struct Case {
        const char* what;
        const char* type;
        std::function<std::unique_ptr<engine::Geometry>(double x)> make;
        int lineRings; // rings that are lines on the map
        int lineParts; // the parts of the region's lines in the table
        // The filled area expected in the table. It takes x because the area of a round span is
        // computed from its nodes.
        std::function<double(double x)> area;
    };
    // The inner function captures by value, since it outlives the call that makes it.
    const auto door = [](int kind, double depth = 0.3) {
        return [=](double x) { return walls::DoorSymbolGeometry(Footprint(x, depth), kind); };
    };
    const auto window = [](int kind) {
        return [=](double x) { return walls::WindowSymbolGeometry(Footprint(x), kind); };
    };
    const auto footprintArea = [](double depth) { return [=](double) { return 0.9 * depth; }; };
    // The outline goes back along the outer arc and forward along the inner one. Running both the
    // same way would make the ring cross itself. Item counts from 1.
    const auto spanArea = [](double x) {
        const walls::RoundSpan s = Span(x);
        engine::Points ring;
        for (int i = s.Opposite.Count(); i >= 1; --i)
            ring.Add(s.Opposite.Item(i));
        for (int i = 1; i <= s.Span.Count(); ++i)
            ring.Add(s.Span.Item(i));
        return ShoelaceArea(ring);
    };
    // The position in this list sets where a case lies on the map, three units apart, so entries
    // can be added or moved without other changes.
    const Case cases[] = {
        {"door, two leaves", "door", door(0), 2, 2, footprintArea(0.3)},
        {"door, one leaf", "door", door(1), 1, 1, footprintArea(0.3)},
        {"door with glazing", "door", door(3), 3, 3, footprintArea(0.3)},
        {"door with diagonals", "door", door(4), 4, 4, footprintArea(0.3)},
        {"door in a thin partition", "door", door(0, 0.08), 4, 4, footprintArea(0.08)},
        {"window, one pane", "window", window(1), 1, 1, footprintArea(0.3)},
        {"window, two panes", "window", window(2), 2, 2, footprintArea(0.3)},
        {"window with jambs", "window", window(10), 1, 1, footprintArea(0.3)},
        {"round door", "door", [&](double x) { return walls::RoundDoorSymbol(Span(x), 1); }, 1, 1,
         spanArea},
        // Strips that together cover the span: the region is their union, their outlines lines.
        {"round window, two strips", "window",
         [&](double x) { return walls::RoundWindowSymbol(Span(x), 1); }, 0, 2, spanArea},
        {"round window, three strips", "window",
         [&](double x) { return walls::RoundWindowSymbol(Span(x), 2); }, 0, 3, spanArea},
        {"a ring that crosses itself", "",
         [](double x) {
             // The ring is a bow tie of two triangles that meet at (x + 0.5, 0.5), 0.25 each. They
             // run in opposite directions, so a signed area of the ring would come to 0, not 0.5.
             return std::make_unique<engine::GeoRegion>(
                 engine::Points{{x, 0}, {x + 1, 1}, {x + 1, 0}, {x, 1}});
         },
         0, 1, [](double) { return 0.5; }},
        {"two rings that overlap", "",
         [](double x) {
             // The squares share a quarter, which counts as a hole: 1 + 1 - 2 * 0.25 = 1.5. A
             // plain union would give 1.75.
             auto r = std::make_unique<engine::GeoRegion>(Square(x, 0, 1));
             r->AddPart(Square(x + 0.5, 0.5, 1).GetPart(1));
             return r;
         },
         0, 2, [](double) { return 1.5; }},
    };
    const int count = static_cast<int>(std::size(cases));
    std::vector<std::unique_ptr<engine::Geometry>> made;
    for (int i = 0; i < count; ++i) {
        // With a step of 3, a feature whose left edge is between 3i - 1 and 3i + 2 belongs to case
        // i. The margin on the left is for round spans: case 8 is built at 24 and begins near
        // 23.54, and (23.54 + 1) / 3 rounds down to 8.
        std::unique_ptr<engine::Geometry> g = cases[i].make(3.0 * i);
        ASSERT_TRUE(g && g->GeometryType() == engine::kGeoRegion) << cases[i].what;
        engine::Style st;
        // The hatch counts at the end depend on each region having a fill.
        st.FillStyle = engine::kFillSolid;
        st.FillColor = 0xFFFFFF;
        g->SetStyle(st);
        ed.Add(QStringLiteral("object_1"), *g, QString::fromLatin1(cases[i].type),
               QStringLiteral("land"));
        // The original is kept for the comparisons below. It can be moved only now, after its copy
        // of the style and the call to Add have used it.
        made.push_back(std::move(g));
    }
    // The case a feature belongs to, by where it lies.
    const auto caseAt = [&](double x) { return static_cast<int>(std::floor((x + 1.0) / 3.0)); };

    const QString tab = ed.Path(QStringLiteral("openings.tab"));
    ed.ChooseFile(tab);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_TAB));
    ASSERT_EQ(ed.messages.value(0), QString::fromUtf8("Экспорт завершен успешно."));
    OgrFile out(tab);
    ASSERT_TRUE(out.ds);
    // These are plain pointers to features of the opened file, so out has to stay open while they
    // are used.
    std::vector<std::vector<OGRFeature*>> areas(count), lines(count);
    for (OGRFeature* f : out.Features()) {
        const OGRGeometry* g = f->GetGeometryRef();
        ASSERT_TRUE(g);
        OGREnvelope e;
        g->getEnvelope(&e);
        const int i = caseAt(e.MinX);
        ASSERT_TRUE(i >= 0 && i < count) << e.MinX;
        // Flattening drops the Z and M variants of a type. Whatever is not a polygon or
        // multipolygon is counted as a line, so a stray geometry makes the line count fail.
        const OGRwkbGeometryType type = wkbFlatten(g->getGeometryType());
        (type == wkbPolygon || type == wkbMultiPolygon ? areas : lines)[static_cast<std::size_t>(i)]
            .push_back(f);
    }
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto& region = static_cast<const engine::GeoRegion&>(*made[i]);
        // A region is expected as one area feature and one line feature, however many parts the
        // lines have.
        ASSERT_EQ(areas[i].size(), 1u);
        const OGRGeometry* area = areas[i][0]->GetGeometryRef();
        EXPECT_TRUE(area->IsValid());
        const double want = c.area(3.0 * i);
        // The tolerance is relative: for a footprint of 0.27 it is 0.0027.
        EXPECT_NEAR(area->toSurface()->get_Area(), want, want * 0.01);
        ASSERT_EQ(lines[i].size(), 1u);
        // Both features carry the same first field, which ties the separated lines to their
        // region.
        EXPECT_EQ(out.Field(lines[i][0], 0), out.Field(areas[i][0], 0));
        const OGRGeometry* drawn = lines[i][0]->GetGeometryRef();
        std::vector<const OGRLineString*> parts;
        // A single part is read as a plain line string, several as a collection, so both forms are
        // brought into one list.
        if (wkbFlatten(drawn->getGeometryType()) == wkbLineString)
            parts.push_back(drawn->toLineString());
        else
            for (const OGRLineString* l : *drawn->toMultiLineString())
                parts.push_back(l);
        ASSERT_EQ(static_cast<int>(parts.size()), c.lineParts);
        // The symbol lines as the map draws them: their rings point by point.
        std::size_t k = 0;
        // Only line rings take a part from the list, so the parts must come in ring order. Where a
        // case has none, as with the round windows, the lines are checked by number alone.
        for (const engine::Points& ring : region.Parts()) {
            if (!engine::IsLineRing(ring))
                continue;
            ASSERT_LT(k, parts.size());
            const OGRLineString* l = parts[k++];
            ASSERT_EQ(l->getNumPoints(), ring.Count());
            // OGR counts points from 0 and the engine from 1, hence p + 1.
            for (int p = 0; p < ring.Count(); ++p) {
                EXPECT_NEAR(l->getX(p), ring.Item(p + 1).X, 1e-6);
                EXPECT_NEAR(l->getY(p), ring.Item(p + 1).Y, 1e-6);
            }
        }
        EXPECT_EQ(static_cast<int>(k), c.lineRings);
    }

    // In the DXF the hatch is bounded by the rings that enclose an area; every ring is drawn,
    // the lines as open polylines.
    const QString dxfFile = ed.Path(QStringLiteral("openings.dxf"));
    ed.ChooseFile(dxfFile);
    ASSERT_TRUE(ed.Actions().Execute(ACT_FILE_EXPORT_DXF));
    const QJsonObject dxf = ReadDxfWithEzdxf(dxfFile);
    ASSERT_FALSE(dxf.isEmpty());
    EXPECT_EQ(dxf[QStringLiteral("audit")].toInt(), 0);
    std::vector<int> paths(count), open(count), closed(count);
    for (const QJsonValue& v : dxf[QStringLiteral("entities")].toArray()) {
        const QJsonObject e = v.toObject();
        if (e[QStringLiteral("type")] == QStringLiteral("HATCH")) {
            // The indices pick the first path, its first point and that point's X, which is enough
            // to find the case.
            const int i = caseAt(e[QStringLiteral("paths")][0][0][0].toDouble());
            // Paths are summed, so a region split over several hatches would still give the right
            // total.
            paths[static_cast<std::size_t>(i)] += e[QStringLiteral("paths")].toArray().size();
        } else if (e[QStringLiteral("type")] == QStringLiteral("LWPOLYLINE")) {
            const int i = caseAt(e[QStringLiteral("points")][0][0].toDouble());
            ++(e[QStringLiteral("closed")].toBool() ? closed : open)[static_cast<std::size_t>(i)];
        }
    }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].what);
        const int rings = made[i]->PartCount();
        // Here the rings stay as they were made, unlike in the table: the two overlapping squares
        // are expected as two hatch paths and two closed polylines, not as a reworked area.
        EXPECT_EQ(paths[i], rings - cases[i].lineRings);
        EXPECT_EQ(open[i], cases[i].lineRings);
        EXPECT_EQ(closed[i], rings - cases[i].lineRings);
    }
}

} // namespace
} // namespace kvz::test
