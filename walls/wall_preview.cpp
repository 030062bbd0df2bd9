/*
 * Builds the shapes shown while a wall is drawn, and the texts that label lengths, angles and
 * segments. PreviewWallShapes gets the outline first, because that step may snap the track, and
 * then measures the label from the outline or the tracked points and turns it by the track's
 * angle. Texts come back as new objects owned by the caller; SegmentLengthText and InnerAngleText
 * return null when their number reads 0.00.
 */
#include "walls/wall_preview.h"

#include "common/geometry_kernel.h"
#include "common/number_text.h"

#include <algorithm>
#include <vector>

namespace walls {

using engine::GeoLine;
using engine::GeoText;
using engine::Point;
using engine::Points;
using engine::TextPart;
using engine::TextStyle;

namespace {

constexpr QChar kDegree(0x00B0);

Point Middle(const Point& a, const Point& b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// Align is set on a copy, so the caller's style can serve for other texts.
std::unique_ptr<GeoText> NewText(const TextStyle& style, int align, const TextPart& part)
{
    auto text = std::make_unique<GeoText>();
    TextStyle own = style;
    own.Align = align;
    text->SetTextStyle(own);
    text->AddPart(part);
    return text;
}

} // namespace

QString LabelNumber(double x)
{
    return common::FloatToStrF(x, 10, 2);
}

WallPreviewShapes PreviewWallShapes(WallToolState& state, const TextStyle& trackTextStyle)
{
    WallPreviewShapes shapes;
    shapes.Outline = WallOutline(nullptr, state, &shapes.Snap);
    // The snap values stay in shapes even without an outline: a snap that brings both points
    // together sets Applied and still gives no region.
    if (!shapes.Outline || !state.TrackingInfoShow)
        return shapes;
    switch (state.ToolMode) {
    case kToolWall:
    case kToolDiffSideWall:
    case kToolWallEnd:
        if (std::unique_ptr<GeoLine> mid = WallMidLine(*shapes.Outline))
            shapes.Label = WallLengthText(*mid, state.Track.Angle, trackTextStyle);
        break;
    case kToolRoundWallRadius:
    case kToolRoundWallDiameter:
        // The radius for 21, the diameter for 22: the tracked segment either way.
        shapes.Label =
            WallLengthText(GeoLine(Points{state.Track.StartPoint, state.Track.CurrentPoint}),
                           state.Track.Angle, trackTextStyle);
        break;
    // The four-walls tool ends here, with an outline but no label.
    default:
        break;
    }
    return shapes;
}

// Starts at the middle of the wider end (corners 1-4 or 2-3, a tie takes 1-4) and drops a
// perpendicular onto the line of the other end. The line runs from start to end in both branches.
// Corners (0,0), (10,0), (10,0.2), (0,0.2) give (0,0.1)-(10,0.1), length 10. If the other end has
// no width there is no foot, and the result is null.
std::unique_ptr<GeoLine> WallMidLine(const engine::GeoRegion& wall)
{
    const Points ring = wall.GetPart(1);
    if (ring.Count() < 4)
        return nullptr;
    const Point p1 = ring.Item(1), p2 = ring.Item(2), p3 = ring.Item(3), p4 = ring.Item(4);
    const double s = p1.Distance(p4), e = p2.Distance(p3);
    if (s >= e) {
        const Point m = Middle(p1, p4);
        const std::optional<Point> f = ProjectPointOnLine(m, p2, p3);
        return f ? std::make_unique<GeoLine>(Points{m, *f}) : nullptr;
    }
    const Point m = Middle(p2, p3);
    const std::optional<Point> f = ProjectPointOnLine(m, p1, p4);
    return f ? std::make_unique<GeoLine>(Points{*f, m}) : nullptr;
}

std::unique_ptr<GeoText> WallLengthText(const GeoLine& line, double trackAngle,
                                        const TextStyle& style)
{
    const Point mid = line.InnerPoint();
    auto text = std::make_unique<GeoText>();
    text->SetTextStyle(style);
    text->AddPart({LabelNumber(line.Length()), mid.X, mid.Y, 0.0});
    text->Rotate(mid, trackAngle);
    return text;
}

std::unique_ptr<GeoText> SegmentLengthText(const Point& p1, const Point& p2, double offset,
                                           const TextStyle& style)
{
    const QString s = LabelNumber(p1.Distance(p2));
    // Tests the rounded text and not the length, so 0.004 also goes without a label.
    if (s == QLatin1String("0.00"))
        return nullptr;
    const double d = common::DirectionAngle(2, p1.X, p1.Y, p2.X, p2.Y);
    const double t = common::TextAngle(d);
    Point anchor = Middle(p1, p2);
    if (offset != 0.0) {
        // The ranges are half-open, so an exact 90 belongs to the second one alone and moves Y. An
        // angle outside them leaves the anchor in the middle.
        if (d >= 0 && d < 90)
            anchor.X += offset;
        else if (d >= 90 && d < 180)
            anchor.Y -= offset;
        else if (d >= 180 && d < 270)
            anchor.X -= offset;
        else if (d >= 270 && d < 360)
            anchor.Y += offset;
    }
    int align = 1;
    if (d >= 0 && d < 180)
        align = 1;
    else if (d >= 180 && d < 360)
        align = 7;
    return NewText(style, align, {s, anchor.X, anchor.Y, t});
}

std::unique_ptr<GeoText> InnerAngleText(const Point& a, const Point& b, const Point& c,
                                        const TextStyle& style)
{
    const QString s = LabelNumber(common::AngleBetween(a.X, a.Y, b.X, b.Y, c.X, c.Y));
    if (s == QLatin1String("0.00"))
        return nullptr;
    return NewText(style, 6, {QStringLiteral("ВнутУгол ") + s + kDegree, b.X, b.Y, 0.0});
}

std::unique_ptr<GeoText> SegmentCaptionText(const QString& text, double x1, double y1, double x2,
                                            double y2, const TextStyle& style)
{
    double nx = x2, ny = y2;
    // nx, ny become a point 0.35 off the segment's end along the normal. It is used just for its
    // direction from that end, so the caption runs across the segment and not along it.
    common::OffsetAlongNormal(1, nx, ny, x1, y1, x2, y2, x2, y2, 0.35);
    const double d = common::DirectionAngle(2, x2, y2, nx, ny);
    const double t = common::TextAngle(d);
    int align = 6;
    if (d >= 0 && d < 180)
        align = 0;
    else if (d >= 180 && d < 360)
        align = 6;
    return NewText(style, align, {QStringLiteral("  ") + text, x2, y2, t});
}

bool SortPointsFromFirst(Points& points)
{
    if (points.Count() < 4)
        return false;
    // Repeated neighbour exchanges of strictly farther points are a stable sort by distance.
    std::vector<Point>& data = points.Data();
    // The first point is the reference and keeps its place, as sorting starts behind it. (0,0)
    // followed by (5,0), (1,0), (3,0) becomes (0,0), (1,0), (3,0), (5,0).
    const Point first = data.front();
    std::stable_sort(data.begin() + 1, data.end(), [&](const Point& a, const Point& b) {
        return first.Distance(a) < first.Distance(b);
    });
    return true;
}

} // namespace walls
