/*
 * Checks the binary form of geometries: what EncodeGeometry writes, DecodeGeometry must give back
 * bit for bit, and damaged or impossible data must yield null and an error text. Samples supplies
 * geometries of many types with awkward values, and most tests run through the whole list, with
 * and without a style. Other tests write blobs by hand with BlobWriter or change single bytes, so
 * they depend on the header layout: one version byte, four type bytes, one flags byte, then the
 * content. The last test feeds mutated and random bytes to the reader.
 */
#include "engine/engine_error.h"
#include "engine/geometry_blob.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace engine;

namespace {

const double kOdd = std::nextafter(1.0 / 3.0, 1.0); // a value no decimal text keeps
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Large, negative and fractional values are mixed so that a field stored too narrow, without its
// sign or out of order comes back different.
Style OddStyle()
{
    Style s;
    s.Color = 0x80000005; // a system colour: top bit set
    s.LineWidth = 3;
    s.LineStyle = 877215;
    s.FillColor = 0x00FFEEDD;
    s.FillBackColor = 0x00010203;
    s.FillStyle = 953022;
    s.FillTransparent = true;
    s.Field12 = -2;
    s.Field13 = 123456;
    s.Field14 = kOdd;
    s.Field15 = 7;
    s.Field16 = -8;
    s.SymbolAngle = 12.5;
    s.SymbolSize = 120;
    s.SymbolCode = 100001;
    return s;
}

// Each call of make builds a new geometry, so a test can set a style on its copy without touching
// later uses of the sample.
struct Sample {
    const char* name;
    std::function<GeometryPtr()> make;
};

// The order matters: MembersComeBackAsStored takes the text at index 3, the arc at index 12 and
// the group as the last entry. New samples belong between the arc and the group, or those indexes
// have to change.
std::vector<Sample> Samples()
{
    // Covers a tiny value, a negative zero and a large one. Negative zero equals zero in a
    // comparison, so only the comparison of bytes can show that its sign was kept.
    const Points odd{{kOdd, -1e-300}, {1e7 + kOdd, -0.0}, {-5.5, 1e15}};
    std::vector<Sample> s;
    s.push_back({"point", [] { return std::make_unique<GeoPoint>(kOdd, -1e9 - kOdd); }});
    s.push_back({"line", [odd] {
                     auto l = std::make_unique<GeoLine>(odd);
                     // A part without points and a part with a single point have to survive as
                     // parts, not be dropped.
                     l->AddPart(Points{});
                     l->AddPart(Points{{1, 2}});
                     return l;
                 }});
    s.push_back({"region", [odd] {
                     auto r = std::make_unique<GeoRegion>(odd);
                     r->AddPart(Points{{0, 0}, {1, 0}, {1, kOdd}});
                     return r;
                 }});
    s.push_back({"text", [] {
                     auto t = std::make_unique<GeoText>();
                     TextStyle ts;
                     ts.Align = 7;
                     ts.FontName = QStringLiteral("GOST type A");
                     ts.FixedFontSize = 57;
                     ts.FontWidth = kOdd;
                     ts.FontHeight = 0.27;
                     ts.Angle = -90;
                     ts.Bold = ts.Flag15 = ts.Underline = ts.Transparent = true;
                     ts.Color = 0xFF0000;
                     ts.BackColor = 0x80FFFFFF;
                     ts.Field18 = -3;
                     t->SetTextStyle(ts);
                     // Cyrillic letters, a superscript and a line break check the text encoding,
                     // and the second part checks a string without characters.
                     t->AddPart({QStringLiteral("Кухня\r\n12,5 м²"), kOdd, 2, 33.25});
                     t->AddPart({QString(), -1, -2, 0});
                     return t;
                 }});
    s.push_back({"rectangle", [] {
                     return std::make_unique<GeoRect>(Point{kOdd, 5}, Point{7, -kOdd});
                 }});
    s.push_back({"parallelogram", [] {
                     auto p = std::make_unique<GeoParallelogram>();
                     p->MakeBy3Points({0, 0}, {kOdd, 0}, {1, 1});
                     return p;
                 }});
    s.push_back({"rounded rectangle", [] {
                     auto r = std::make_unique<GeoRoundRect>(Rect{0, kOdd, 3, 0}, 0.1);
                     r->Coord35 = 15;
                     return r;
                 }});
    s.push_back({"circle", [] { return std::make_unique<GeoCircle>(Point{kOdd, 1}, kOdd); }});
    s.push_back({"ellipse", [] {
                     return std::make_unique<GeoEllipse>(Point{1, kOdd}, 2, kOdd, 10);
                 }});
    s.push_back({"sector", [] {
                     return std::make_unique<GeoSector>(Point{kOdd, 0}, 2, -30, kOdd);
                 }});
    s.push_back({"closed curve", [odd] {
                     auto c = std::make_unique<GeoClosedCurve>();
                     c->AddPointList(odd);
                     c->AddPointList(Points{{0, 0}, {1, 1}, {2, 0}, {1, -1}});
                     return c;
                 }});
    s.push_back({"parallel lines", [] {
                     auto p = std::make_unique<GeoParallelLines>();
                     p->Make(Points{{0, 0}, {kOdd, 5}}, kOdd);
                     return p;
                 }});
    s.push_back({"arc", [] {
                     auto a = std::make_unique<GeoArc>();
                     // The middle point must stay off the line through the two ends, because the
                     // reader refuses an arc whose points are collinear.
                     a->MakeBy3Points({0, 0}, {kOdd, 0.5}, {1, 0});
                     return a;
                 }});
    s.push_back({"elliptic arc", [] {
                     return std::make_unique<GeoEllipticArc>(Point{kOdd, 0}, 3, 1, 20, 10, 250);
                 }});
    s.push_back({"curve", [odd] {
                     auto c = std::make_unique<GeoCurve>();
                     c->AddPointList(odd);
                     return c;
                 }});
    s.push_back({"bezier", [odd] {
                     auto b = std::make_unique<GeoBezier>();
                     b->AddPointList(Points{{0, 0}, {0, kOdd}, {1, 1}, {1, 0}, {2, 2}});
                     b->AddPointList(odd);
                     return b;
                 }});
    s.push_back({"group", [odd] {
                     auto inner = GeoCompound();
                     inner.AddGeometry(GeoPoint(kOdd, kOdd));
                     GeoText t;
                     t.AddPart({QStringLiteral("x"), 1, 1, 0});
                     inner.AddGeometry(t);
                     // Holds a region with its own style, a nested group, a circle and an empty
                     // group, so that styles of members, nesting and a member count of zero are
                     // all exercised.
                     auto g = std::make_unique<GeoCompound>();
                     GeoRegion r(odd);
                     r.SetStyle(OddStyle());
                     g->AddGeometry(r);
                     g->AddGeometry(inner);
                     g->AddGeometry(GeoCircle({1, 1}, kOdd));
                     g->AddGeometry(GeoCompound());
                     return g;
                 }});
    return s;
}

} // namespace

TEST(GeometryBlob, EveryTypeRoundTripsBitForBit)
{
    for (const Sample& sample : Samples()) {
        // Both forms are needed because the style is optional in the blob, and a missing one must
        // come back as null, not as a default style.
        for (bool styled : {false, true}) {
            GeometryPtr g = sample.make();
            if (styled)
                g->SetStyle(OddStyle());
            const QByteArray blob = EncodeGeometry(*g);
            GeometryPtr back = DecodeGeometry(blob);
            ASSERT_TRUE(back) << sample.name << ": " << EngineError().Description().toStdString();
            EXPECT_EQ(back->GeometryType(), g->GeometryType()) << sample.name;
            EXPECT_EQ(back->PartCount(), g->PartCount()) << sample.name;
            // Every double is stored as its bits: the copy encodes to the very same bytes.
            EXPECT_EQ(EncodeGeometry(*back), blob) << sample.name;
            EXPECT_EQ(back->GetStyle() != nullptr, styled) << sample.name;
            if (styled) {
                EXPECT_EQ(*back->GetStyle(), OddStyle()) << sample.name;
            }
            // Exact comparison of the measures works here because the same bits go through the
            // same calculation on both sides.
            EXPECT_EQ(back->Bounds(), g->Bounds()) << sample.name;
            EXPECT_EQ(back->Area(), g->Area()) << sample.name;
            EXPECT_EQ(back->Length(), g->Length()) << sample.name;
        }
    }
}

TEST(GeometryBlob, MembersComeBackAsStored)
{
    const std::vector<Sample> samples = Samples();
    // Pointers are tested before the casts below, since a refused blob gives null.
    GeometryPtr text = DecodeGeometry(EncodeGeometry(*samples[3].make()));
    ASSERT_TRUE(text);
    const auto& t = static_cast<const GeoText&>(*text);
    EXPECT_EQ(t.GetPart(1)->Text, QStringLiteral("Кухня\r\n12,5 м²"));
    EXPECT_EQ(t.GetPart(1)->X, kOdd);
    EXPECT_EQ(t.GetTextStyle().FontName, QStringLiteral("GOST type A"));
    EXPECT_EQ(t.GetTextStyle(), static_cast<const GeoText&>(*samples[3].make()).GetTextStyle());

    // A rectangle drawn from its lower corner is stored top-left first.
    GeometryPtr rect = DecodeGeometry(EncodeGeometry(GeoRect(Point{5, 0}, Point{1, 4})));
    ASSERT_TRUE(rect);
    // Corners (5, 0) and (1, 4) come back as (1, 4) and (5, 0): smallest X with largest Y first.
    EXPECT_EQ(static_cast<GeoRect&>(*rect).Corner1(), (Point{1, 4}));
    EXPECT_EQ(static_cast<GeoRect&>(*rect).Corner2(), (Point{5, 0}));

    GeometryPtr group = DecodeGeometry(EncodeGeometry(*samples.back().make()));
    ASSERT_TRUE(group);
    const auto& g = static_cast<const GeoCompound&>(*group);
    ASSERT_EQ(g.PartCount(), 4);
    // Members count from 1 in the order they were added, so 2 is the nested group with its point
    // and text, and 4 is the empty group.
    EXPECT_EQ(g.Member(2)->GeometryType(), kGeoCompound);
    EXPECT_EQ(g.Member(2)->PartCount(), 2);
    ASSERT_TRUE(g.Member(1)->GetStyle());
    EXPECT_EQ(*g.Member(1)->GetStyle(), OddStyle());
    EXPECT_TRUE(g.Member(4)->IsEmpty());

    GeometryPtr arc = DecodeGeometry(EncodeGeometry(*samples[12].make()));
    ASSERT_TRUE(arc);
    // The middle point must return exactly as given, which a point recomputed from centre and
    // angles could miss by rounding.
    EXPECT_EQ(static_cast<GeoArc&>(*arc).MiddlePoint(), (Point{kOdd, 0.5}));
}

TEST(GeometryBlob, EveryCutFailsWithAnError)
{
    for (const Sample& sample : Samples()) {
        GeometryPtr g = sample.make();
        // With a style set, the cuts also fall inside the style data.
        g->SetStyle(OddStyle());
        const QByteArray blob = EncodeGeometry(*g);
        // Tries each proper prefix, beginning with the empty one. A prefix that decoded would mean
        // the reader accepts missing data.
        for (int cut = 0; cut < blob.size(); ++cut) {
            EngineError().Clear();
            EXPECT_EQ(DecodeGeometry(blob.left(cut)), nullptr) << sample.name << " cut " << cut;
            EXPECT_FALSE(EngineError().Description().isEmpty()) << sample.name;
        }
        // The reader must use up the whole blob, so a single extra byte at the end is refused too.
        EXPECT_EQ(DecodeGeometry(blob + QByteArray(1, '\0')), nullptr) << sample.name;
    }
}

TEST(GeometryBlob, InvalidValuesAreRefused)
{
    struct Bad {
        const char* name;
        std::function<GeometryPtr()> make;
    };
    // Covers values that are not finite and sizes below zero. In the group only the second member
    // is bad, and the whole group has to be refused rather than returned without it.
    const Bad cases[] = {
        {"nan point", [] { return std::make_unique<GeoPoint>(kNan, 0); }},
        {"infinite ring point",
         [] {
             return std::make_unique<GeoRegion>(
                 Points{{0, 0}, {std::numeric_limits<double>::infinity(), 0}, {1, 1}});
         }},
        {"nan circle radius",
         [] {
             return std::make_unique<GeoCircle>(Point{0, 0}, kNan);
         }},
        {"negative radius",
         [] {
             return std::make_unique<GeoCircle>(Point{0, 0}, -1);
         }},
        {"negative semi-axis",
         [] {
             return std::make_unique<GeoEllipse>(Point{0, 0}, 1, -2);
         }},
        {"nan sector angle",
         [] {
             return std::make_unique<GeoSector>(Point{0, 0}, 1, 0, kNan);
         }},
        {"nan text anchor",
         [] {
             auto t = std::make_unique<GeoText>();
             t->AddPart({QStringLiteral("a"), kNan, 0, 0});
             return t;
         }},
        {"nan font height",
         [] {
             auto t = std::make_unique<GeoText>();
             TextStyle s;
             s.FontHeight = kNan;
             t->SetTextStyle(s);
             return t;
         }},
        {"nan in a group member",
         [] {
             auto g = std::make_unique<GeoCompound>();
             g->AddGeometry(GeoPoint(0, 0));
             g->AddGeometry(GeoPoint(0, kNan));
             return g;
         }},
    };
    for (const Bad& c : cases) {
        // Clearing first ties the error text to this case and not to an earlier one.
        EngineError().Clear();
        EXPECT_EQ(DecodeGeometry(EncodeGeometry(*c.make())), nullptr) << c.name;
        EXPECT_FALSE(EngineError().Description().isEmpty()) << c.name;
    }

    // An arc whose three points fall on one line is no arc.
    BlobWriter w;
    w.Put<std::uint8_t>(kGeometryBlobVersion);
    w.Put<std::int32_t>(kGeoArc);
    w.Put<std::uint8_t>(0);
    for (double v : {0.0, 0.0, 1.0, 1.0, 2.0, 2.0})
        w.Put<double>(v);
    EXPECT_EQ(DecodeGeometry(w.Bytes()), nullptr);

    // Unknown type, version and flags.
    QByteArray blob = EncodeGeometry(GeoPoint(1, 2));
    QByteArray wrongType = blob;
    // Byte 1 is the first of the four type bytes. The error has to name the unknown type, which
    // the check for 99 below confirms.
    wrongType[1] = 99;
    EXPECT_EQ(DecodeGeometry(wrongType), nullptr);
    EXPECT_TRUE(EngineError().Description().contains(QStringLiteral("99")));
    QByteArray wrongVersion = blob;
    // This holds only while kGeometryBlobVersion differs from 2; once the version reaches 2,
    // another value is needed here.
    wrongVersion[0] = 2;
    EXPECT_EQ(DecodeGeometry(wrongVersion), nullptr);
    QByteArray wrongFlags = blob;
    // Byte 5 holds the flags. A bit the reader does not know is refused, not ignored.
    wrongFlags[5] = 2;
    EXPECT_EQ(DecodeGeometry(wrongFlags), nullptr);
    EXPECT_EQ(DecodeGeometry(QByteArray()), nullptr);
}

TEST(GeometryBlob, GroupsNestOnlySoDeep)
{
    // Builds depth groups around one point. It starts with one group and wraps it depth - 1 times,
    // so nested(1) is a group holding the point and nested(3) runs the loop twice.
    auto nested = [](int depth) {
        GeoCompound g;
        g.AddGeometry(GeoPoint(1, 1));
        for (int i = 1; i < depth; ++i) {
            GeoCompound outer;
            outer.AddGeometry(g);
            g = std::move(outer);
        }
        return EncodeGeometry(g);
    };
    // The limit itself is allowed and one level more is refused, so the pair of checks pins the
    // boundary exactly.
    EXPECT_NE(DecodeGeometry(nested(kMaxGroupDepth)), nullptr);
    EngineError().Clear();
    EXPECT_EQ(DecodeGeometry(nested(kMaxGroupDepth + 1)), nullptr);
    EXPECT_FALSE(EngineError().Description().isEmpty());
    EXPECT_EQ(DecodeGeometry(nested(200)), nullptr);

    // A member count far beyond the bytes is refused before anything is allocated.
    BlobWriter w;
    w.Put<std::uint8_t>(kGeometryBlobVersion);
    w.Put<std::int32_t>(kGeoCompound);
    w.Put<std::uint8_t>(0);
    // Claims 4294967295 members while no byte follows, so the count has to be checked against the
    // data that is left.
    w.Put<std::uint32_t>(0xFFFFFFFFu);
    EXPECT_EQ(DecodeGeometry(w.Bytes()), nullptr);
}

// Random and mutated blobs: the reader either refuses with an error or gives a geometry that
// is whole (it encodes and decodes again, and its measures can be taken).
TEST(GeometryBlob, FuzzedBlobsNeverCrash)
{
    // The fixed seed repeats the same sequence on a rerun, so a failing round can be found again.
    std::mt19937 rng(20260218);
    std::vector<QByteArray> seeds;
    for (const Sample& sample : Samples()) {
        GeometryPtr g = sample.make();
        seeds.push_back(EncodeGeometry(*g));
        g->SetStyle(OddStyle());
        // The plain and the styled form of each sample both serve as seeds, so mutations also hit
        // style data.
        seeds.push_back(EncodeGeometry(*g));
    }
    int decoded = 0, refused = 0;
    // Returns nothing so that ASSERT_TRUE can be used inside; a failure there ends this probe
    // only, and the rounds go on.
    auto probe = [&](const QByteArray& bytes) {
        EngineError().Clear();
        GeometryPtr g = DecodeGeometry(bytes);
        if (!g) {
            ++refused;
            EXPECT_FALSE(EngineError().Description().isEmpty());
            return;
        }
        ++decoded;
        // The mutated input is not compared with anything. What counts is that the accepted
        // geometry encodes to bytes that decode and encode to themselves. The measures after that
        // are called only to see that they return, and their results are dropped.
        const QByteArray again = EncodeGeometry(*g);
        GeometryPtr g2 = DecodeGeometry(again);
        ASSERT_TRUE(g2);
        EXPECT_EQ(EncodeGeometry(*g2), again);
        (void)g->Bounds();
        (void)g->Area();
        (void)g->Length();
        (void)g->InnerPoint();
        (void)g->ConvertToRegion(16);
        (void)g->ConvertToLine(16);
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray b = seeds[rng() % seeds.size()];
        const int flips = 1 + static_cast<int>(rng() % 4);
        // Removals can empty the array, and the check then ends the loop before the remainder by a
        // size of zero is taken.
        for (int f = 0; f < flips && !b.isEmpty(); ++f) {
            const int at = static_cast<int>(rng() % b.size());
            switch (rng() % 3) {
            case 0:
                b[at] = static_cast<char>(rng());
                break;
            case 1:
                // The length may reach past the end, in which case QByteArray removes just what is
                // there.
                b.remove(at, 1 + static_cast<int>(rng() % 8));
                break;
            default:
                b.insert(at, QByteArray(1 + static_cast<int>(rng() % 8), static_cast<char>(rng())));
                break;
            }
        }
        probe(b);
    }
    for (int round = 0; round < 5000; ++round) {
        QByteArray b(static_cast<int>(rng() % 200), '\0');
        for (char& c : b)
            c = static_cast<char>(rng());
        // About half of the random blobs get the right version byte. Otherwise nearly all would be
        // refused at the first byte and the code behind it would hardly run.
        if (!b.isEmpty() && rng() % 2)
            b[0] = static_cast<char>(kGeometryBlobVersion);
        probe(b);
    }
    // Both outcomes occur, so the mutations reach past the header.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(refused, 100);
}
