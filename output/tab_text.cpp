/*
 * Works out where a MapInfo text has to stand so that it covers the same place as an engine text,
 * and writes it. WriteTabText first turns a fixed-size text into one with a map height, then has
 * ComputeTabTextAnchor measure the box and find the corner, and finally fills one feature.
 * Measuring has to follow the conversion, because the box depends on the font height. Unturned
 * texts are placed from the measured box, turned ones mostly from their own anchor and a base line
 * built through it.
 */
#include "output/tab_text.h"

#include "common/geometry_kernel.h"
#include "engine/geometrist.h"
#include "output/style_mapping.h"

namespace output {

namespace {

// The shifts of the anchor of the centre and right columns along the base line.
constexpr double kCentreDivisor = 6.89825;
// About half of kCentreDivisor, so the right column shifts about twice as far: a width of 69 gives
// roughly 20 against 10.
constexpr double kRightDivisor = 3.449975;
// Distance in map units to a second point that shows the direction of a turned base line.
constexpr double kProbe = 0.1;

using engine::Geometrist;
using engine::Point;

// Stays at from when no point at that distance can be made, so callers get a usable point in every
// case.
Point Toward(const Point& from, const Point& toward, double d)
{
    return Geometrist::PointAtDistance(from, toward, d).value_or(from);
}

Point Turned(const Point& centre, double angle, const Point& p)
{
    double x = 0.0, y = 0.0;
    common::RotatePoint(x, y, centre.X, centre.Y, angle, p.X, p.Y);
    return {x, y};
}

// The segment s-e moved sideways by offset (negative: to the right of its direction).
bool Offset(const Point& s, const Point& e, double offset, Point& s2, Point& e2)
{
    engine::GeoLine line(engine::Points{s, e});
    const std::unique_ptr<engine::GeoLine> moved = Geometrist::ParallelLine(line, offset);
    if (!moved || moved->PartCount() < 1)
        return false;
    const engine::Points part = moved->GetPart(1);
    // A moved segment must still have exactly two ends. On false s2 and e2 keep their old values.
    if (part.Count() != 2)
        return false;
    s2 = part.Item(1);
    e2 = part.Item(2);
    return true;
}

} // namespace

bool ComputeTabTextAnchor(const engine::GeoText& text, double& x, double& y, double& height,
                          double& width, const TextBoundsFn& boundsOf)
{
    const std::optional<engine::TextPart> part = text.GetPart(1);
    if (!part || part->Text.isEmpty())
        return false;
    const TextBoundsFn measure = boundsOf ? boundsOf
                                          : [](const engine::GeoText& t) { return t.Bounds(); };
    const int align = text.GetTextStyle().Align;
    const double theta = part->Angle;
    Point anchor;
    // The measured box has its edges along the text only when the text is not turned, so its
    // corners can be used directly here.
    if (theta == 0.0) {
        const engine::Rect r = measure(text);
        const Point bl{r.Left, r.Bottom}, br{r.Right, r.Bottom}, tl{r.Left, r.Top};
        width = r.Width();
        height = r.Height();
        switch (align) {
        case 1:
        case 7:
            anchor = Toward(bl, br, width / kCentreDivisor);
            break;
        case 2:
        case 8:
            anchor = Toward(bl, br, width / kRightDivisor);
            break;
        case 3:
            anchor = Toward(bl, tl, height / 3);
            break;
        case 4:
        case 5: {
            const Point p = Toward(bl, br, width / (align == 4 ? kCentreDivisor : kRightDivisor));
            // A step of height / 3 back along the base line, turned by 270 degrees about p,
            // becomes a step square to that line.
            anchor = Turned(p, 270, Toward(p, bl, height / 3));
            break;
        }
        default: // 0, 6 and unknown codes
            anchor = bl;
            break;
        }
        x = anchor.X;
        y = anchor.Y;
        return true;
    }

    // The box of the text laid flat: the same part at angle 0 in a text of the same style.
    engine::GeoText flat;
    // The bounds of a slanted text would enclose the slant and give too large a box, so width and
    // height are taken from a copy at angle 0.
    flat.SetTextStyle(text.GetTextStyle());
    engine::TextPart flatPart = *part;
    flatPart.Angle = 0.0;
    flat.AddPart(flatPart);
    const engine::Rect r = measure(flat);
    const Point tl{r.Left, r.Top};
    width = r.Width();
    height = r.Height();
    const Point a{part->X, part->Y};
    const Point b = Turned(a, theta, {a.X + kProbe, a.Y});
    const double d = common::Distance(a.X, a.Y, b.X, b.Y);
    // Alignment codes the switch does not know keep this point.
    anchor = b;
    // A segment as long as the text with a in its middle: for width 20, e lies 10 past a and s
    // lies 20 back from e.
    const auto centreSegment = [&](Point& s, Point& e) {
        e = Toward(a, b, width / 2);
        s = Toward(e, a, width);
    };
    // A segment that ends at a. It is measured from b, which lies d beyond a, so d is added: with
    // width 20 and d 0.1, going back 20.1 puts s 20 behind a.
    const auto rightSegment = [&](Point& s, Point& e) {
        s = Toward(b, a, width + d);
        e = a;
    };
    Point s, e, s2, e2;
    switch (align) {
    case 0: {
        // Runs along the top edge from the flat box's corner, turned to the text's angle; moving
        // it by the full height brings it to the bottom edge.
        const Point b0 = Turned(tl, theta, {tl.X + kProbe, tl.Y});
        if (!Offset(tl, Toward(tl, b0, width), -height, s2, e2))
            return false;
        anchor = s2;
        break;
    }
    case 1:
    case 2:
    case 4:
    case 5: {
        const bool centre = align == 1 || align == 4;
        centre ? centreSegment(s, e) : rightSegment(s, e);
        // Codes 1 and 2 move by the full height, 4 and 5 by a third: for height 9 that is 9 or 3.
        if (!Offset(s, e, align <= 2 ? -height : -height / 3, s2, e2))
            return false;
        anchor = Toward(s2, e2, width / (centre ? kCentreDivisor : kRightDivisor));
        break;
    }
    case 3:
    case 6:
        anchor = a;
        break;
    // Codes 7 and 8 already have the anchor on the base line, so no sideways move is needed.
    case 7:
        centreSegment(s, e);
        anchor = Toward(s, e, width / kCentreDivisor);
        break;
    case 8:
        rightSegment(s, e);
        anchor = Toward(s, e, width / kRightDivisor);
        break;
    default:
        break;
    }
    x = anchor.X;
    y = anchor.Y;
    return true;
}

engine::GeoText TextForExport(const engine::GeoText& text, double viewScale)
{
    engine::GeoText copy = text;
    engine::TextStyle& ts = copy.GetTextStyle();
    if (ts.FixedSize) {
        ts.FixedSize = false;
        // A fixed size of 30 at view scale 0.01 gives 30 / 100 = 0.3 map units. The view scale
        // must not be zero.
        ts.FontHeight = ts.FixedFontSize / (10000.0 * viewScale);
        ts.FontWidth = 0;
    }
    return copy;
}

bool WriteTabText(const engine::GeoText& source, mitab_handle handle, double viewScale,
                  const TextBoundsFn& bounds)
{
    const engine::GeoText text = TextForExport(source, viewScale);
    double x = 0.0, y = 0.0, h = 0.0, w = 0.0;
    // Nothing to place is no failure, so an export can go on to its next text.
    if (!ComputeTabTextAnchor(text, x, y, h, w, bounds))
        return true;
    // The part exists, because the anchor could not have been computed without it.
    const engine::TextPart part = *text.GetPart(1);
    mitab_feature feature = mitab_c_create_feature(handle, TABFC_Text);
    if (!feature)
        return false;
    mitab_c_set_points(feature, 0, 1, &x, &y);
    QString body = part.Text;
    body.remove(QLatin1Char('\r'));
    mitab_c_set_text(feature, body);
    mitab_c_set_font(feature, text.FontName());
    const engine::TextStyle& ts = text.GetTextStyle();
    mitab_c_set_text_display(feature, part.Angle, h, w, SwapRedBlue(static_cast<int>(ts.Color & 0xFFFFFF)),
                             SwapRedBlue(static_cast<int>(ts.BackColor & 0xFFFFFF)), -1, -1, -1);
    // The result is taken first because the feature is destroyed whether or not the table accepted
    // it.
    const bool ok = mitab_c_write_feature(handle, feature) != 0;
    mitab_c_destroy_feature(feature);
    return ok;
}

} // namespace output
