/*
 * Checks that geometries survive being written as GML-style XML and read back, and that malformed
 * input is refused. The usual path builds a geometry, writes it with ToXML or GeometryToXML, and
 * reads it through FromXML into an existing object or through GeometryFromXML as a new one. Both
 * sides are then mostly compared as EncodeGeometry blobs, which shows differences that a tolerance
 * would hide. Failures appear in the return value and in the EngineError text; that text is shared
 * between calls, so it is cleared before a call whose message is examined.
 */
#include "engine/engine_error.h"
#include "engine/geometry_blob.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/geometry_xml.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The double just above 0.1, about 0.10000000000000002. It takes 17 significant digits to tell it
// from 0.1, so a writer that prints 15 or 16 loses the last bit and the blob comparisons fail.
const double kOdd = std::nextafter(0.1, 1.0);

// A library object as the save command builds it: single-part lines, single-ring regions,
// points and texts, plus what a nested group and a rectangle bring.
GeoCompound LibraryObject()
{
    // The order of members matters: the round-trip test fetches the text by its position, 6, so a
    // geometry inserted ahead of it shifts that index.
    GeoCompound g;
    g.AddGeometry(GeoRegion(Points{{0, 0}, {0.6, 0}, {0.6, kOdd}, {0, kOdd}}));
    GeoRegion holed(Points{{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    holed.AddPart(Points{{1.5, 1.5}, {2, 1.5}, {2, 2}});
    g.AddGeometry(holed);
    // Neither coordinate has a short decimal form, and the first spends seven digits before the
    // point, which leaves fewer for the fraction.
    g.AddGeometry(GeoPoint(-1e6 - kOdd, 1.0 / 3));
    GeoLine twoParts(Points{{0, 0}, {1, 1}});
    twoParts.AddPart(Points{{2, 2}, {3, 2}, {3, 5}});
    g.AddGeometry(twoParts);
    g.AddGeometry(GeoLine(Points{{5, 5}, {6, 6}}));
    GeoText t;
    TextStyle s;
    s.Align = 7;
    s.FontName = QStringLiteral("GOST type A");
    s.FontHeight = 0.27;
    s.Angle = kOdd;
    s.Bold = s.Transparent = true;
    s.Color = 0xFF0000;
    // The top bit is set, so the value is above 2147483647, the largest signed 32-bit integer.
    s.BackColor = 0x80FFFFFF;
    s.Field18 = 4;
    t.SetTextStyle(s);
    // The markup characters and quotes need escaping. An XML parser turns a literal CR LF into a
    // single LF, so the CR survives only if it is written as a character reference.
    t.AddPart({QStringLiteral("Шкаф <1> & \"2\"\r\nвторая"), 0.5, kOdd, 90});
    g.AddGeometry(t);
    g.AddGeometry(GeoRect(Point{0, 2}, Point{1, 0}));
    GeoCompound inner;
    inner.AddGeometry(GeoPoint(7, 7));
    g.AddGeometry(inner);
    return g;
}

} // namespace

TEST(GeometryXml, GroupRoundTripKeepsEveryMemberExactly)
{
    const GeoCompound g = LibraryObject();
    const QString xml = g.ToXML();
    EXPECT_EQ(GeometryXmlKind(xml), QStringLiteral("multigeometry"));
    GeoCompound back;
    ASSERT_TRUE(back.FromXML(xml)) << EngineError().Description().toStdString();
    // Must stop the test on a mismatch, because the loop below indexes both groups up to the count
    // of the original.
    ASSERT_EQ(back.PartCount(), g.PartCount());
    for (int i = 1; i <= g.PartCount(); ++i) {
        EXPECT_EQ(back.Member(i)->GeometryType(), g.Member(i)->GeometryType()) << i;
        // Same kind and bit-equal data: the blobs agree (members carry no style here).
        EXPECT_EQ(EncodeGeometry(*back.Member(i)), EncodeGeometry(*g.Member(i))) << i;
    }
    // Comparing the string itself keeps this check independent of what EncodeGeometry stores.
    const auto& text = static_cast<const GeoText&>(*back.Member(6));
    EXPECT_EQ(text.GetPart(1)->Text, QStringLiteral("Шкаф <1> & \"2\"\r\nвторая"));
}

TEST(GeometryXml, OtherShapesInAGroupAreWrittenAsTheirRegionOrLine)
{
    GeoCompound g;
    g.AddGeometry(GeoCircle({0, 0}, 1));
    GeoArc arc;
    ASSERT_TRUE(arc.MakeBy3Points({1, 0}, {0, 1}, {-1, 0}));
    g.AddGeometry(arc);
    GeoParallelogram p;
    ASSERT_TRUE(p.MakeBy3Points({0, 0}, {2, 0}, {3, 1}));
    g.AddGeometry(p);
    GeoCompound back;
    ASSERT_TRUE(back.FromXML(g.ToXML()));
    ASSERT_EQ(back.PartCount(), 3);
    EXPECT_EQ(back.Member(1)->GeometryType(), kGeoRegion);
    EXPECT_EQ(back.Member(1)->PartCount(), 1);
    // The ring repeats its first point at the end, hence one point more than there are segments.
    EXPECT_EQ(static_cast<const GeoRegion&>(*back.Member(1)).GetPart(1).Count(),
              kDefaultSegments + 1);
    EXPECT_EQ(back.Member(2)->GeometryType(), kGeoLine);
    EXPECT_EQ(back.Member(3)->GeometryType(), kGeoRegion);
    // A parallelogram has straight sides, so its region form is exact and the rings can be
    // compared for equality, unlike the circle's polygon.
    EXPECT_EQ(static_cast<const GeoRegion&>(*back.Member(3)).Parts(), p.Parts());
}

TEST(GeometryXml, PlainGeometriesAndTheKindRule)
{
    struct Case {
        QString kind;
        GeometryPtr g;
    };
    // With two parts the same class yields "multilinestring", while the one-part line below yields
    // "linestring": the kind depends on the part count as well as the type.
    GeoLine multi(Points{{0, 0}, {1, 0}});
    multi.AddPart(Points{{0, 1}, {1, 1}});
    std::vector<Case> cases;
    cases.push_back({QStringLiteral("point"), std::make_unique<GeoPoint>(1, kOdd)});
    cases.push_back(
        {QStringLiteral("linestring"), std::make_unique<GeoLine>(Points{{0, 0}, {kOdd, 2}})});
    cases.push_back({QStringLiteral("multilinestring"), multi.Clone()});
    cases.push_back(
        {QStringLiteral("polygon"), std::make_unique<GeoRegion>(Points{{0, 0}, {1, 0}, {0, 1}})});
    cases.push_back({QStringLiteral("rect"), std::make_unique<GeoRect>(Rect{0, 1, 2, 0})});
    for (const Case& c : cases) {
        const QString xml = GeometryToXML(*c.g);
        EXPECT_EQ(GeometryXmlKind(xml), c.kind) << c.kind.toStdString();
        GeometryPtr back = GeometryFromXML(xml);
        ASSERT_TRUE(back) << c.kind.toStdString();
        EXPECT_EQ(EncodeGeometry(*back), EncodeGeometry(*c.g)) << c.kind.toStdString();
    }
    // Member forms of the plain kinds; the target keeps its own style.
    GeoRegion r;
    Style s;
    s.FillStyle = 1;
    r.SetStyle(s);
    ASSERT_TRUE(r.FromXML(GeoRegion(Points{{0, 0}, {4, 0}, {4, 4}}).ToXML()));
    // The three points close into a right triangle with legs of 4, so the area is 4 * 4 / 2 = 8.
    EXPECT_DOUBLE_EQ(r.Area(), 8);
    ASSERT_TRUE(r.GetStyle());
    EXPECT_EQ(r.GetStyle()->FillStyle, 1);
    GeoPoint p;
    ASSERT_TRUE(p.FromXML(GeoPoint(3, 4).ToXML()));
    EXPECT_EQ(p.AsPoint(), (Point{3, 4}));
    GeoRect rect;
    ASSERT_TRUE(rect.FromXML(GeoRect(Rect{0, 5, 2, 1}).ToXML()));
    EXPECT_EQ(rect.Bounds(), (Rect{0, 5, 2, 1}));
    GeoLine line;
    ASSERT_TRUE(line.FromXML(multi.ToXML()));
    EXPECT_EQ(line.PartCount(), 2);
    // A document of another kind is refused and leaves the target as it was.
    EngineError().Clear();
    // The line still holds the two parts read just above, so a count of 2 afterwards shows that
    // the refused point did not clear or replace them.
    EXPECT_FALSE(line.FromXML(GeoPoint(1, 1).ToXML()));
    EXPECT_FALSE(EngineError().Description().isEmpty());
    EXPECT_EQ(line.PartCount(), 2);
}

TEST(GeometryXml, ReadsWrappedAndHandWrittenDocuments)
{
    // Covers three spellings of coordinates: a comma-separated pair in coordinates, one pos per
    // vertex, and a flat posList. The outer element is skipped when the kind is determined.
    const QString wrapped = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<QuonMapGeometry><gml:MultiGeometry xmlns:gml=\"http://www.opengis.net/gml\">"
        "<gml:geometryMember><gml:Point><gml:coordinates>1,2</gml:coordinates></gml:Point>"
        "</gml:geometryMember>"
        "<gml:geometryMember><gml:LineString><gml:pos>0 0</gml:pos><gml:pos>3 4</gml:pos>"
        "</gml:LineString></gml:geometryMember>"
        "<gml:geometryMember><gml:MultiPolygon><gml:polygonMember><gml:Polygon><gml:exterior>"
        "<gml:LinearRing><gml:posList>0 0 2 0 2 2 0 0</gml:posList></gml:LinearRing>"
        "</gml:exterior></gml:Polygon></gml:polygonMember></gml:MultiPolygon>"
        "</gml:geometryMember></gml:MultiGeometry></QuonMapGeometry>");
    EXPECT_EQ(GeometryXmlKind(wrapped), QStringLiteral("multigeometry"));
    GeoCompound g;
    ASSERT_TRUE(g.FromXML(wrapped)) << EngineError().Description().toStdString();
    ASSERT_EQ(g.PartCount(), 3);
    EXPECT_EQ(static_cast<const GeoPoint&>(*g.Member(1)).AsPoint(), (Point{1, 2}));
    // The segment from (0, 0) to (3, 4) is 5 long; the triangle after it covers 2 * 2 / 2 = 2.
    EXPECT_DOUBLE_EQ(g.Member(2)->Length(), 5);
    EXPECT_DOUBLE_EQ(g.Member(3)->Area(), 2);
    // No prefix, no kind.
    EXPECT_TRUE(GeometryXmlKind(QStringLiteral("<Point/>")).isEmpty());
}

TEST(GeometryXml, BadDocumentsFailWithAnErrorAndChangeNothing)
{
    const QString head = QStringLiteral(
        "<gml:MultiGeometry xmlns:gml=\"http://www.opengis.net/gml\"><gml:geometryMember>");
    const QString tail = QStringLiteral("</gml:geometryMember></gml:MultiGeometry>");
    // Each entry breaks one rule. For example, 1e999 is beyond the largest double, about 1.8e308,
    // and the comma in "1,5 2" is refused inside pos although coordinates accepts it as a
    // separator.
    const QString bad[] = {
        QString(),
        QStringLiteral("not xml at all"),
        head, // unclosed
        head + QStringLiteral("<gml:LineString><gml:posList>0 0 1</gml:posList></gml:LineString>") +
            tail, // odd coordinate count
        head + QStringLiteral("<gml:Point><gml:pos>nan 1</gml:pos></gml:Point>") + tail,
        head + QStringLiteral("<gml:Point><gml:pos>1e999 1</gml:pos></gml:Point>") + tail,
        head + QStringLiteral("<gml:Point><gml:pos>1,5 2</gml:pos></gml:Point>") + tail,
        head + QStringLiteral("<gml:Point/>") + tail,
        head + QStringLiteral("<gml:Curve/>") + tail, // unknown element
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                       "<gml:Point xmlns:gml=\"http://www.opengis.net/gml\"><gml:pos>&e;</gml:pos>"
                       "</gml:Point>"),
        QStringLiteral("<QuonMapGeometry/>"),
    };
    GeoCompound g = LibraryObject();
    // One snapshot taken before the loop is enough: a change made by any of the refused documents
    // would still show in the comparison after it.
    const QByteArray before = EncodeGeometry(g);
    for (const QString& text : bad) {
        // Without clearing on each pass, the message left by an earlier document would satisfy the
        // check for this one.
        EngineError().Clear();
        EXPECT_FALSE(g.FromXML(text)) << text.toStdString();
        EXPECT_FALSE(EngineError().Description().isEmpty()) << text.toStdString();
        EXPECT_EQ(GeometryFromXML(text), nullptr) << text.toStdString();
    }
    EXPECT_EQ(EncodeGeometry(g), before);

    // Nesting beyond reason is refused, not followed down the stack.
    QString deep;
    // Each pass opens two elements, so the text nests 1000 elements deep.
    for (int i = 0; i < 500; ++i)
        deep += QStringLiteral("<gml:MultiGeometry xmlns:gml=\"http://www.opengis.net/gml\">"
                               "<gml:geometryMember>");
    EXPECT_EQ(GeometryFromXML(deep), nullptr);
}
