/*
 * Checks the conversion between map metres and viewport pixels, and the operations that change it:
 * zooming, panning, turning, fitting to a rectangle and scaling for a device. Each test gets its
 * starting state from the View helper, then compares the result with hand-derived numbers or with
 * a point mapped before the change. Pixel coordinates have y pointing down and whole numbers at
 * pixel centres, while map y points up, so many expected values carry a flipped sign or a
 * half-pixel shift. The views are independent of one another, but the engine error is reached
 * through a global accessor and has to be cleared before it is examined.
 */
#include "engine/engine_error.h"
#include "engine/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

constexpr double kDpi = 96.0;
// 1:100 at 96 dpi: one metre is 37.795... pixels.
constexpr double kPxPerMetre100 = 0.01 * kDpi / 0.0254;

// viewScale is the ratio itself, so 1:100 is passed as 0.01. A refused scale is reported with
// EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in a function
// that returns one.
ViewTransform View(double w, double h, double viewScale, Point centre, double angle = 0.0)
{
    ViewTransform v;
    v.SetDpi(kDpi);
    v.SetViewport(QSizeF(w, h));
    EXPECT_TRUE(v.SetViewScale(viewScale));
    v.SetCenter(centre);
    v.SetRotationAngle(angle);
    return v;
}

TEST(ViewTransform, ScaleDrawsOneMetreAsOneNthOfAMetreOnTheScreen)
{
    const struct {
        double denominator;
        double pixelsPerMetre;
    } cases[] = {{100, kPxPerMetre100},
                 {50, 2 * kPxPerMetre100},
                 {1000, kPxPerMetre100 / 10},
                 {1, 100 * kPxPerMetre100},
                 {0.001, 100000 * kPxPerMetre100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.denominator);
        const ViewTransform v = View(800, 600, 1.0 / c.denominator, {0, 0});
        // The tolerance is relative because the expected values run from about 3.8 to 3.8 million
        // pixels per metre.
        EXPECT_NEAR(v.PixelsPerUnit(), c.pixelsPerMetre, c.pixelsPerMetre * 1e-12);
        // Subtracting two mapped points cancels the offset of the viewport's middle and leaves the
        // pure scale.
        const QPointF a = v.MapToPixel({0, 0});
        const QPointF b = v.MapToPixel({1, 0});
        EXPECT_NEAR(b.x() - a.x(), c.pixelsPerMetre, c.pixelsPerMetre * 1e-12);
    }
}

TEST(ViewTransform, ZoomFactorsChangeTheDenominatorAsTheProgramAsks)
{
    // Going from denominator s to n is Zoom(s / n); a factor above 1 zooms in.
    const struct {
        double from, to;
    } cases[] = {{100, 75}, {1500, 500}, {9, 8}, {0.5, 0.25}, {1, 2}, {1499, 1599}, {100, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ViewTransform v = View(800, 600, 1.0 / c.from, {12.5, -7});
        // From 100 to 75 the factor is 1.333, which takes the scale from 0.01 to 0.01333, or 1:75.
        ASSERT_TRUE(v.Zoom(c.from / c.to));
        EXPECT_NEAR(1.0 / v.ViewScale(), c.to, c.to * 1e-12);
        EXPECT_EQ(v.Center().X, 12.5) << "zoom keeps the centre";
        EXPECT_EQ(v.Center().Y, -7);
    }
}

TEST(ViewTransform, BadZoomsAndScalesAreRefusedAndChangeNothing)
{
    // The last two factors are finite and positive but would give scales of 1e28 and 1e-32, so a
    // range limit has to refuse them.
    const double factors[] = {0.0,
                              -2.0,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              1e30,
                              1e-30};
    for (double f : factors) {
        SCOPED_TRACE(f);
        ViewTransform v = View(800, 600, 0.01, {1, 2});
        // Clearing first ensures that a description found afterwards comes from this Zoom and not
        // from an earlier failure.
        EngineError().Clear();
        EXPECT_FALSE(v.Zoom(f));
        EXPECT_FALSE(EngineError().Description().isEmpty());
        EXPECT_EQ(v.ViewScale(), 0.01);
    }
    ViewTransform v = View(800, 600, 0.01, {1, 2});
    // Forward at exactly 1:1 asks Zoom(1 / 0).
    const double denominator = 0.0;
    // IEEE division makes this positive infinity, which must be refused like the infinite factor
    // above.
    EXPECT_FALSE(v.Zoom(1.0 / denominator));
    EXPECT_FALSE(v.SetViewScale(0));
    EXPECT_EQ(v.ViewScale(), 0.01);
}

TEST(ViewTransform, PixelsAndMapPointsConvertBothWaysAtEveryTurn)
{
    // Negative angles and ones beyond a full turn are accepted as they are; 1234 is three turns
    // plus 154 degrees.
    const double angles[] = {0, 30, 90, 180, 270, -45, 359.5, 1234};
    const QPointF pixels[] = {{0, 0}, {799, 599}, {400, 300}, {-50, 1200}, {123.25, 77.5}};
    for (double a : angles) {
        SCOPED_TRACE(a);
        // Survey coordinates far from the origin lose nothing.
        const ViewTransform v = View(800, 600, 1.0 / 200, {5432100.25, 6543210.75}, a);
        for (const QPointF& p : pixels) {
            const Point m = v.PixelToMap(p);
            const QPointF back = v.MapToPixel(m);
            // Near 6.5 million a double steps by about 1e-9 metres, which is roughly 2e-8 pixels
            // at 1:200, so 1e-6 leaves room for several roundings.
            EXPECT_NEAR(back.x(), p.x(), 1e-6);
            EXPECT_NEAR(back.y(), p.y(), 1e-6);
            // Exact equality requires the single-axis calls to give the same bits as PixelToMap.
            EXPECT_EQ(v.PixelToMapX(p.x(), p.y()), m.X);
            EXPECT_EQ(v.PixelToMapY(p.x(), p.y()), m.Y);
        }
        const QPointF c = v.MapToPixel(v.Center());
        // Pixel centres run from 0 to 799, so their middle is 399.5 and not 400.
        EXPECT_NEAR(c.x(), 399.5, 1e-6) << "the centre is the middle of the viewport";
        EXPECT_NEAR(c.y(), 299.5, 1e-6);
    }
}

TEST(ViewTransform, TheMapsYAxisPointsUpAndTheTurnIsCounterClockwise)
{
    const struct {
        double angle;
        Point mapStep; // one metre from the centre
        double dx, dy; // its pixel offset in metres on the screen (y down)
    } cases[] = {
        {0, {1, 0}, 1, 0},
        {0, {0, 1}, 0, -1},
        {90, {1, 0}, 0, -1},
        {90, {0, 1}, -1, 0},
        {180, {1, 0}, -1, 0},
        {-90, {1, 0}, 0, 1},
        {45, {1, 0}, std::sqrt(0.5), -std::sqrt(0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const ViewTransform v = View(800, 600, 0.01, {10, 20}, c.angle);
        const QPointF o = v.MapToPixel({10, 20});
        const QPointF p = v.MapToPixel({10 + c.mapStep.X, 20 + c.mapStep.Y});
        EXPECT_NEAR((p.x() - o.x()) / kPxPerMetre100, c.dx, 1e-12);
        EXPECT_NEAR((p.y() - o.y()) / kPxPerMetre100, c.dy, 1e-12);
    }
}

TEST(ViewTransform, PanAndCentreTables)
{
    // The centre moves against the drag because the content follows the pointer. Dragging right by
    // one metre at angle 0 puts the centre at x = -1. At 90 degrees map y points left on the
    // screen, so the same drag raises the centre's y by 1.
    const struct {
        double angle;
        QPointF drag;    // pixels the content follows
        Point newCentre; // after the drag, from centre (0, 0) at 1:100
    } cases[] = {
        {0, {kPxPerMetre100, 0}, {-1, 0}},
        {0, {0, kPxPerMetre100}, {0, 1}},
        {90, {kPxPerMetre100, 0}, {0, 1}},
        {180, {0, 2 * kPxPerMetre100}, {0, -2}},
        {0, {-3 * kPxPerMetre100, 4 * kPxPerMetre100}, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        ViewTransform v = View(640, 480, 0.01, {0, 0}, c.angle);
        // This has to be taken before the pan, since afterwards the same pixel shows a different
        // map point.
        const Point grabbed = v.PixelToMap({100, 100});
        v.PanPixels(c.drag);
        EXPECT_NEAR(v.Center().X, c.newCentre.X, 1e-9);
        EXPECT_NEAR(v.Center().Y, c.newCentre.Y, 1e-9);
        const QPointF now = v.MapToPixel(grabbed);
        EXPECT_NEAR(now.x(), 100 + c.drag.x(), 1e-6) << "the grabbed point followed the drag";
        EXPECT_NEAR(now.y(), 100 + c.drag.y(), 1e-6);
    }
}

TEST(ViewTransform, ZoomAtKeepsThePointUnderTheCursor)
{
    const double factors[] = {100.0 / 75, 0.5, 3, 1.0 / 3};
    const double angles[] = {0, 37};
    for (double a : angles)
        for (double f : factors) {
            SCOPED_TRACE(f);
            ViewTransform v = View(800, 600, 0.01, {100, 200}, a);
            // The cursor is well away from the middle, so the centre must shift to hold the point.
            // With factor 0.5 and no turn, its 213.5 pixels right of the middle grow from 5.65 to
            // 11.30 metres, and the centre moves 5.65 metres left.
            const QPointF cursor(613, 97);
            const Point before = v.PixelToMap(cursor);
            ASSERT_TRUE(v.ZoomAt(f, cursor));
            const Point after = v.PixelToMap(cursor);
            EXPECT_NEAR(after.X, before.X, 1e-9);
            EXPECT_NEAR(after.Y, before.Y, 1e-9);
            EXPECT_NEAR(v.ViewScale(), 0.01 * f, 1e-15);
        }
}

TEST(ViewTransform, ViewBoundsGetAndSetWithAndWithoutRotation)
{
    // The larger of the two denominators wins, so that both sides fit. For the wide rectangle the
    // width needs 40000 / 211.67 = 189 and the height only 10000 / 158.75 = 63. After a quarter
    // turn the 40 metre side lies along the 600 pixels and needs 252.
    const struct {
        const char* name;
        double angle;
        Rect set;
        double denominator; // expected after the set
    } cases[] = {
        // 800 x 600 pixels at 96 dpi are 211.67 x 158.75 mm.
        {"wide rectangle fits its width", 0, {0, 10, 40, 0}, 40000.0 / 211.6666667},
        {"tall rectangle fits its height", 0, {0, 30, 10, 0}, 30000.0 / 158.75},
        {"quarter turn swaps the sides", 90, {0, 10, 40, 0}, 40000.0 / 158.75},
        // Left 0, Top 0, Right 10, Bottom 10: the sides are taken in order.
        {"the empty floor's rectangle", 0, {0, 0, 10, 10}, 10000.0 / 158.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTransform v = View(800, 600, 0.01, {0, 0}, c.angle);
        ASSERT_TRUE(v.SetViewBounds(c.set));
        // The last case has Top below Bottom, so the sides are put in order before the
        // comparisons; otherwise Top would be 0 where the view reports 10.
        const Rect set = Rect::FromPoints(c.set.Corner1(), c.set.Corner2());
        EXPECT_NEAR(1.0 / v.ViewScale(), c.denominator, c.denominator * 1e-6);
        EXPECT_NEAR(v.Center().X, set.CenterPoint().X, 1e-9);
        EXPECT_NEAR(v.Center().Y, set.CenterPoint().Y, 1e-9);
        // The view may show more than was asked for: the wide case sees 30 metres of height, from
        // -10 to 20, around the requested 0 to 10.
        const Rect got = v.ViewBounds();
        EXPECT_LE(got.Left, set.Left + 1e-9);
        EXPECT_GE(got.Right, set.Right - 1e-9);
        EXPECT_LE(got.Bottom, set.Bottom + 1e-9);
        EXPECT_GE(got.Top, set.Top - 1e-9);
        // One pair of sides touches.
        const bool touches =
            std::abs(got.Left - set.Left) < 1e-6 || std::abs(got.Top - set.Top) < 1e-6;
        // Both rectangles share a centre, so when the left or top side touches, the opposite one
        // does too. This rules out a view zoomed out further than needed.
        EXPECT_TRUE(touches);
    }
}

TEST(ViewTransform, ViewBoundsOfATurnedViewHoldTheWholeViewport)
{
    const ViewTransform v = View(800, 600, 0.01, {50, 60}, 30);
    const Rect b = v.ViewBounds();
    // These are the viewport's sides in metres at 1:100, about 21.17 by 15.88. Turned by 30
    // degrees they need an upright box 21.17 * 0.866 + 15.88 * 0.5 = 26.27 metres wide.
    const double w = 800 / kPxPerMetre100, h = 600 / kPxPerMetre100;
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    EXPECT_NEAR(b.Width(), w * c + h * s, 1e-9);
    EXPECT_NEAR(b.Height(), w * s + h * c, 1e-9);
    EXPECT_NEAR(b.CenterPoint().X, 50, 1e-9);
    EXPECT_NEAR(b.CenterPoint().Y, 60, 1e-9);
    // The viewport's outer edges lie half a pixel beyond the first and last pixel centres.
    for (const QPointF& corner : {QPointF(-0.5, -0.5), QPointF(799.5, 599.5)})
        EXPECT_TRUE(b.Contains(v.PixelToMap(corner)));
}

TEST(ViewTransform, SetViewBoundsOfAPointOnlyCentres)
{
    ViewTransform v = View(800, 600, 0.01, {0, 0});
    // A rectangle without width or height gives no scale to fit, so the call succeeds, moves the
    // centre and keeps 1:100.
    ASSERT_TRUE(v.SetViewBounds({5, 7, 5, 7}));
    EXPECT_EQ(v.ViewScale(), 0.01);
    EXPECT_EQ(v.Center().X, 5);
    EXPECT_EQ(v.Center().Y, 7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN side makes the call fail, and the centre set just before must survive.
    EXPECT_FALSE(v.SetViewBounds({nan, 1, 2, 0}));
    EXPECT_EQ(v.Center().X, 5);
}

TEST(ViewTransform, AScaledDeviceViewCoversTheSameMapArea)
{
    const ViewTransform v = View(800, 600, 1.0 / 150, {3, 4}, 20);
    const ViewTransform d = v.Scaled(2.0);
    EXPECT_EQ(d.Viewport(), QSizeF(1600, 1200));
    const Rect a = v.ViewBounds(), b = d.ViewBounds();
    EXPECT_NEAR(a.Left, b.Left, 1e-9);
    EXPECT_NEAR(a.Top, b.Top, 1e-9);
    EXPECT_NEAR(a.Right, b.Right, 1e-9);
    EXPECT_NEAR(a.Bottom, b.Bottom, 1e-9);
    const QPointF p = v.MapToPixel({10, 10}), q = d.MapToPixel({10, 10});
    // Doubling applies to distances from the viewport's edge at -0.5, not from pixel 0. The middle
    // shows it: 399.5 becomes 799.5, since 800 is twice 400.
    EXPECT_NEAR(q.x() + 0.5, 2 * (p.x() + 0.5), 1e-9);
}

} // namespace
