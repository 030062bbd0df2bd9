/*
 * Checks what the user sees while drawing a wall: the outline, the length label in its middle, and
 * the captions for segments and angles. PreviewWallShapes returns the outline and label as values,
 * while PreviewWall puts them on a tracking layer, here one that records the calls. The label
 * helpers are also called directly, to pin down their text, anchor and alignment. Lengths are in
 * metres and are shown with two decimals.
 */
#include "styles/style_set.h"
#include "tests/support/qt_printers.h"
#include "walls/wall_preview.h"

#include <gtest/gtest.h>

#include <vector>

using namespace walls;
using engine::GeoLine;
using engine::GeoText;
using engine::Point;
using engine::Points;

namespace {

// A tracking layer as the map offers it, recording what the preview puts on it.
struct RecordingTrackingLayer {
    struct Item {
        engine::GeometryPtr geometry;
        engine::Style style;
    };
    std::vector<Item> items;
    int clears = 0;
    int refreshes = 0;

    void Clear()
    {
        items.clear();
        ++clears;
    }
    void Refresh() { ++refreshes; }
    // The geometry arrives by reference and may not outlive the call, so the record keeps a clone.
    // The result is the new item's position counted from 1.
    int Add(const engine::Geometry& g, const engine::Style& s)
    {
        items.push_back({g.Clone(), s});
        return static_cast<int>(items.size());
    }
};

const engine::TextStyle& TrackText()
{
    // Static, because the function returns a reference into the set, which has to outlive the
    // call.
    static styles::StyleSet set;
    return set.TrackTextStyle();
}

WallToolState Tool(ToolCode code, Point a, Point b)
{
    WallToolState s;
    s.ToolMode = code;
    s.Track.StartPoint = a;
    s.Track.CurrentPoint = b;
    return s;
}

// The returned reference points into the text, so the caller must keep the text alive while using
// it. EXPECT stands here because gtest's ASSERT macros need a function that returns void.
const engine::TextPart& OnlyPart(const GeoText& text)
{
    EXPECT_EQ(text.PartCount(), 1);
    return text.Parts().front();
}

TEST(WallPreview, DifferentSidedWallLabelRunsThroughTheThickerEnd)
{
    WallToolState s = Tool(kToolDiffSideWall, {0, 0}, {4, 0});
    s.Params.WallThicknessStart = 20;
    s.Params.WallThicknessEnd = 40;
    WallPreviewShapes shapes = PreviewWallShapes(s, TrackText());
    ASSERT_TRUE(shapes.Outline);
    // The ends are 0.2 and 0.4 m wide. The middle of the wider one, 0.2 m off the axis, is carried
    // parallel to the axis back to the start, where the end's own middle would be at 0.1.
    auto mid = WallMidLine(*shapes.Outline);
    ASSERT_TRUE(mid);
    const Points line = mid->GetPart(1);
    EXPECT_NEAR(line.Item(1).X, 0, 1e-12);
    EXPECT_NEAR(line.Item(1).Y, 0.2, 1e-12);
    EXPECT_NEAR(line.Item(2).X, 4, 1e-12);
    EXPECT_NEAR(line.Item(2).Y, 0.2, 1e-12);
    ASSERT_TRUE(shapes.Label);
    const engine::TextPart& part = OnlyPart(*shapes.Label);
    EXPECT_EQ(part.Text, QStringLiteral("4.00"));
    EXPECT_NEAR(part.X, 2, 1e-12);
    EXPECT_NEAR(part.Y, 0.2, 1e-12);
}

TEST(WallPreview, EqualEndsTakeTheMiddleOfTheStartSide)
{
    // A 3-4-5 slope with both ends 1 m wide. The start side runs from (0, 0) to (−0.8, 0.6), so
    // its middle is (−0.4, 0.3), and the line keeps the wall's length of 5.
    const engine::GeoRegion wall(Points{{0, 0}, {3, 4}, {2.2, 4.6}, {-0.8, 0.6}});
    auto mid = WallMidLine(wall);
    ASSERT_TRUE(mid);
    const Points line = mid->GetPart(1);
    EXPECT_NEAR(line.Item(1).X, -0.4, 1e-12);
    EXPECT_NEAR(line.Item(1).Y, 0.3, 1e-12);
    EXPECT_NEAR(mid->Length(), 5, 1e-12);
}

TEST(WallPreview, PreviewOnTheTrackingLayer)
{
    styles::StyleSet set;
    RecordingTrackingLayer layer;
    WallToolState s = Tool(kToolWall, {0, 0}, {3, 0});
    s.Track.Angle = 0;
    PreviewWall(layer, s, set.TrackTextStyle(), set.TrackShapeStyle(), set.TrackLabelStyle());
    // The order matters to this test: the outline goes on first with the shape style, then the
    // label with the label style.
    ASSERT_EQ(layer.items.size(), 2u);
    EXPECT_EQ(layer.items[0].geometry->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(layer.items[0].style, set.TrackShapeStyle());
    EXPECT_EQ(layer.items[1].geometry->GeometryType(), engine::kGeoText);
    EXPECT_EQ(layer.items[1].style, set.TrackLabelStyle());
    EXPECT_EQ(layer.clears, 1);
    EXPECT_EQ(layer.refreshes, 2);

    // Live lengths off: only the outline.
    s.TrackingInfoShow = false;
    // The layer still holds the two items of the first call, so a count of one also shows that
    // PreviewWall clears before it adds.
    PreviewWall(layer, s, set.TrackTextStyle(), set.TrackShapeStyle(), set.TrackLabelStyle());
    EXPECT_EQ(layer.items.size(), 1u);

    // The four walls show their frame without a label.
    WallToolState four = Tool(kToolFourWalls, {0, 0}, {5, 4});
    PreviewWall(layer, four, set.TrackTextStyle(), set.TrackShapeStyle(), set.TrackLabelStyle());
    ASSERT_EQ(layer.items.size(), 1u);
    EXPECT_EQ(layer.items[0].geometry->PartCount(), 2);

    // A round wall's label is its radius, turned with the tracked direction.
    WallToolState round = Tool(kToolRoundWallRadius, {0, 0}, {0, 2.5});
    round.Track.Angle = 90;
    WallPreviewShapes shapes = PreviewWallShapes(round, set.TrackTextStyle());
    ASSERT_TRUE(shapes.Label);
    EXPECT_EQ(OnlyPart(*shapes.Label).Text, QStringLiteral("2.50"));
    EXPECT_NEAR(OnlyPart(*shapes.Label).Angle, 90, 1e-9);

    // Nothing to draw: the layer is left empty.
    WallToolState none = Tool(kToolWall, {1, 1}, {1, 1});
    // The frame of the four walls is still on the layer at this point, so an empty list shows that
    // the clearing does not depend on having something to draw.
    PreviewWall(layer, none, set.TrackTextStyle(), set.TrackShapeStyle(), set.TrackLabelStyle());
    EXPECT_TRUE(layer.items.empty());
}

TEST(WallPreview, WallLengthTextTurnsWithTheAxis)
{
    // A line without length still gets a label, unlike in SegmentLengthText, which returns nothing
    // for one that would read 0.00.
    const GeoLine line(Points{{0, 0}, {0, 0}});
    auto zero = WallLengthText(line, 0, TrackText());
    EXPECT_EQ(OnlyPart(*zero).Text, QStringLiteral("0.00"));
    auto slanted = WallLengthText(GeoLine(Points{{0, 0}, {3, 3}}), 45, TrackText());
    const engine::TextPart& part = OnlyPart(*slanted);
    EXPECT_EQ(part.Text, QStringLiteral("4.24"));
    EXPECT_NEAR(part.X, 1.5, 1e-12);
    EXPECT_NEAR(part.Angle, 45, 1e-9);
    // The style passes through unchanged here, whereas SegmentLengthText sets its own alignment.
    EXPECT_EQ(slanted->GetTextStyle(), TrackText());
}

TEST(WallPreview, SegmentLengthText)
{
    EXPECT_FALSE(SegmentLengthText({0, 0}, {0.004, 0}, 0, TrackText()));
    // The fourth argument is the distance from the segment: the label sits at the midpoint, moved
    // 0.5 to the left.
    auto label = SegmentLengthText({0, 0}, {3, 0}, 0.5, TrackText());
    ASSERT_TRUE(label);
    const engine::TextPart& part = OnlyPart(*label);
    EXPECT_EQ(part.Text, QStringLiteral("3.00"));
    EXPECT_NEAR(part.X, 1.5, 1e-12);
    EXPECT_NEAR(part.Y, 0.5, 1e-12);
    EXPECT_EQ(label->GetTextStyle().Align, 7);

    // The label keeps to the left of p1→p2 in every quadrant.
    struct Case {
        Point p2;
        Point anchor;
        int align;
    } cases[] = {
        {{-3, 0}, {-1.5, -0.5}, 1}, // back direction east (90)
        {{0, 3}, {-0.5, 1.5}, 7},   // back direction south (180)
        {{0, -3}, {0.5, -1.5}, 1},  // back direction north (0)
    };
    for (const Case& c : cases) {
        auto l = SegmentLengthText({0, 0}, c.p2, 0.5, TrackText());
        ASSERT_TRUE(l);
        EXPECT_NEAR(OnlyPart(*l).X, c.anchor.X, 1e-12);
        EXPECT_NEAR(OnlyPart(*l).Y, c.anchor.Y, 1e-12);
        EXPECT_EQ(l->GetTextStyle().Align, c.align);
    }
}

TEST(WallPreview, InnerAngleText)
{
    // The angle is measured at the first point, between the rays to the other two, and the text is
    // anchored at the second. Measured at (1, 0) it would be 45. In the last check both rays point
    // the same way, so there is no angle to label.
    auto label = InnerAngleText({0, 0}, {1, 0}, {0, 1}, TrackText());
    ASSERT_TRUE(label);
    const engine::TextPart& part = OnlyPart(*label);
    EXPECT_EQ(part.Text, QStringLiteral("ВнутУгол 90.00°"));
    EXPECT_EQ(part.X, 1);
    EXPECT_EQ(part.Y, 0);
    EXPECT_EQ(part.Angle, 0);
    EXPECT_EQ(label->GetTextStyle().Align, 6);
    EXPECT_FALSE(InnerAngleText({0, 0}, {1, 0}, {2, 0}, TrackText()));
}

TEST(WallPreview, SegmentCaptionText)
{
    // The caption hangs at the segment's end, (4, 0), and two spaces in front of the text keep it
    // off the point.
    auto east = SegmentCaptionText(QStringLiteral("A"), 0, 0, 4, 0, TrackText());
    ASSERT_TRUE(east);
    const engine::TextPart& part = OnlyPart(*east);
    EXPECT_EQ(part.Text, QStringLiteral("  A"));
    EXPECT_EQ(part.X, 4);
    // The right-hand normal of an eastward segment points south (180): bottom-left anchor.
    EXPECT_EQ(east->GetTextStyle().Align, 6);
    auto west = SegmentCaptionText(QStringLiteral("B"), 4, 0, 0, 0, TrackText());
    EXPECT_EQ(west->GetTextStyle().Align, 0);
}

TEST(WallPreview, SortPointsFromFirst)
{
    Points pts{{0, 0}, {5, 0}, {1, 0}, {3, 0}};
    // The first point stays and the others are ordered by their distance from it. Three points are
    // too few: the call returns false and leaves them as they were.
    ASSERT_TRUE(SortPointsFromFirst(pts));
    EXPECT_EQ(pts, (Points{{0, 0}, {1, 0}, {3, 0}, {5, 0}}));

    Points three{{0, 0}, {5, 0}, {1, 0}};
    EXPECT_FALSE(SortPointsFromFirst(three));
    EXPECT_EQ(three, (Points{{0, 0}, {5, 0}, {1, 0}}));

    // Equal distances keep their order.
    Points ties{{0, 0}, {0, 2}, {2, 0}, {1, 0}, {-2, 0}};
    ASSERT_TRUE(SortPointsFromFirst(ties));
    EXPECT_EQ(ties, (Points{{0, 0}, {1, 0}, {0, 2}, {2, 0}, {-2, 0}}));
}

} // namespace
