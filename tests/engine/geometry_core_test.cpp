/*
 * Checks the basic behaviour of regions, lines and points: ring closing, holes, rotation, and the
 * way into a blob and back. Expected numbers are simple enough to work out by hand, and the blob
 * tests compare members and styles directly instead of comparing bytes.
 */
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_blob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

GeoRegion Square(double x0, double y0, double side)
{
    return GeoRegion(Points{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

} // namespace

TEST(GeometryCore, RegionRingsAreClosedAndHolesSubtract)
{
    GeoRegion r = Square(0, 0, 10);
    // Four corners were given; the fifth point is the first one repeated to close the ring.
    EXPECT_EQ(r.GetPart(1).Count(), 5);
    EXPECT_DOUBLE_EQ(r.Area(), 100.0);
    r.AddPart(Square(2, 2, 4).GetPart(1));
    // The second ring counts as a hole: 100 - 16 = 84. The length still adds both rings.
    EXPECT_DOUBLE_EQ(r.Area(), 84.0);
    EXPECT_DOUBLE_EQ(r.Length(), 40.0 + 16.0);
    // The hole spans 2 to 6 both ways and covers the centre (5, 5), so simply returning the centre
    // would fail here.
    const Point inner = r.InnerPoint();
    EXPECT_TRUE(PointInRing(inner, r.GetPart(1)));
    EXPECT_FALSE(PointInRing(inner, r.GetPart(2)));
}

TEST(GeometryCore, RotateIsCounterClockwise)
{
    GeoPoint p(1, 0);
    p.Rotate({0, 0}, 90);
    EXPECT_NEAR(p.X, 0.0, 1e-12);
    EXPECT_NEAR(p.Y, 1.0, 1e-12);
    GeoLine l(Points{{0, 0}, {2, 0}});
    l.Rotate({0, 0}, 30);
    // Angles are in degrees: turning (2, 0) by 30 gives (2 cos 30°, 2 sin 30°), and the second
    // value is 1.
    EXPECT_NEAR(l.GetPart(1).Item(2).X, 2 * std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(l.GetPart(1).Item(2).Y, 1.0, 1e-12);
}

TEST(GeometryCore, BlobRoundTripKeepsEveryBit)
{
    GeoRegion r(Points{{0.1, 0.2}, {1e7 + 0.3, -1e-9}, {std::nextafter(5.0, 6.0), 7.0 / 3.0}});
    Style s;
    s.Color = 0x80FF0000; // top bit set
    s.FillStyle = 953022;
    s.Field14 = 0.125;
    r.SetStyle(s);
    GeometryPtr back = DecodeGeometry(EncodeGeometry(r));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GeometryType(), kGeoRegion);
    EXPECT_EQ(static_cast<GeoRegion&>(*back).Parts(), r.Parts());
    ASSERT_TRUE(back->GetStyle());
    EXPECT_EQ(*back->GetStyle(), s);

    GeoPoint p(-3.5, 1.0 / 7.0);
    back = DecodeGeometry(EncodeGeometry(p));
    ASSERT_TRUE(back);
    // A geometry without a style must come back without one.
    EXPECT_EQ(back->GetStyle(), nullptr);
    EXPECT_EQ(static_cast<GeoPoint&>(*back).AsPoint(), p.AsPoint());
}

TEST(GeometryCore, DamagedBlobsFailWithAnError)
{
    const QByteArray good = EncodeGeometry(GeoLine(Points{{0, 0}, {1, 1}}));
    for (int cut = 0; cut < good.size(); ++cut) {
        EngineError().Clear();
        EXPECT_EQ(DecodeGeometry(good.left(cut)), nullptr) << "cut at " << cut;
        EXPECT_FALSE(EngineError().Description().isEmpty());
    }
    QByteArray huge = good;
    // Version, type and flags fill bytes 0 to 5, so the count of an unstyled line starts at byte
    // 6.
    huge[6] = '\xff'; // part count far beyond the data
    huge[7] = '\xff';
    EXPECT_EQ(DecodeGeometry(huge), nullptr);
    QByteArray nan = EncodeGeometry(GeoPoint(std::numeric_limits<double>::quiet_NaN(), 0));
    EXPECT_EQ(DecodeGeometry(nan), nullptr);
}
