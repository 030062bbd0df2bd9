/*
 * Builds the geometry of a label's two text lines and works out where its separator and anchor go.
 * Each line becomes a compound of its own, which callers can place and then hand to the separator
 * and anchor functions; those work from bounds, so the lines must be in their final position
 * first. Layout "2" puts the lines side by side with a slanted separator, while other values stack
 * them around a horizontal one.
 */
#include "annotation/label_geometry.h"

#include "common/geometry_kernel.h"
#include "common/text_routines.h"
#include "engine/geometrist.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"

namespace annotation {

namespace {

constexpr int kAlignTopCentre = 1;
constexpr int kAlignBottomLeft = 6;
constexpr int kAlignBottomCentre = 7;
// The separator is a little shorter than the text line it runs along.
constexpr double kSeparatorShortening = 10.695652173;

// Works on a copy of the base. The flags only add: passing false keeps the base's own colour or
// italics.
engine::TextStyle LineStyle(const engine::TextStyle& base, int align, bool blue, bool italic)
{
    engine::TextStyle s = base;
    s.Align = align;
    if (blue)
        s.Color = kLabelBlue;
    if (italic)
        s.Italic = true;
    return s;
}

engine::GeoText OneText(const QString& text, const engine::TextStyle& style, double x, double y)
{
    engine::GeoText t;
    t.SetTextStyle(style);
    t.AddPart({text, x, y, 0.0});
    return t;
}

// The index factor grows with the characters before "[", which the blank has to clear.
double IndexFactor(const QString& left)
{
    double f = 1.0;
    // Lengths 0 and 2 keep the factor 1.0. Exactly two dots add another 0.5, so "1.2." gets 1.25 +
    // 0.5 = 1.75.
    switch (left.size()) {
    case 1:
        f = 0.9;
        break;
    case 3:
        f = 1.15;
        break;
    case 4:
        f = 1.25;
        break;
    default:
        if (left.size() >= 5)
            f = 1.35;
        break;
    }
    if (common::CountChar(left, QLatin1Char('.')) == 2)
        f += 0.5;
    return f;
}

struct Segment {
    engine::Point A;
    engine::Point B;
    double Length() const { return common::Distance(A.X, A.Y, B.X, B.Y); }
};

// Trims both ends by the same share, leaving about 81% of the length: 10.7 loses about 1 at each
// end. If no point can be found, the original end is kept.
Segment Shortened(engine::Point a, engine::Point b)
{
    const double cut = common::Distance(a.X, a.Y, b.X, b.Y) / kSeparatorShortening;
    const auto na = engine::Geometrist::PointAtDistance(a, b, cut);
    const auto nb = engine::Geometrist::PointAtDistance(b, a, cut);
    return {na.value_or(a), nb.value_or(b)};
}

} // namespace

// Draws text such as "A[02]b" as "A b" with a small raised "2" in the gap. Without exactly one "["
// followed by exactly one "]", the text is drawn as it stands.
engine::GeoCompound BuildLabelFirstLine(const QString& text, const engine::TextStyle& base,
                                        double x, double y, bool blue, bool italic)
{
    const engine::TextStyle style = LineStyle(base, kAlignBottomCentre, blue, italic);
    engine::GeoCompound line;
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.indexOf(QLatin1Char(']'));
    const bool plain = text.isEmpty() || common::CountChar(text, QLatin1Char('[')) != 1 ||
                       common::CountChar(text, QLatin1Char(']')) != 1 || open > close;
    if (plain) {
        line.AddGeometry(OneText(text, style, x, y));
        return line;
    }
    const QString left = text.left(open);
    // Every leading zero goes, "0" itself included: "[0]" and "[00]" show no index.
    QString inner = text.mid(open + 1, close - open - 1);
    while (inner.startsWith(QLatin1Char('0')))
        inner.remove(0, 1);
    const QString right = text.mid(close + 1);
    const engine::GeoText main = OneText(left + QLatin1Char(' ') + right, style, x, y);
    line.AddGeometry(main);

    const engine::Rect box = main.Bounds();
    const double w =
        OneText(right + QLatin1Char(' '), style, x, y).Bounds().Width() * IndexFactor(left);
    engine::TextStyle indexStyle = style;
    indexStyle.Align = kAlignBottomLeft;
    indexStyle.FontHeight = style.FontHeight / 1.5;
    // The index starts where the right part and its blank begin, measured back from the right
    // edge. Its bottom lies Height / 1.5 below the top, matching the reduced font, so its top is
    // about level with the main text.
    line.AddGeometry(
        OneText(inner, indexStyle, box.Right - w + 0.15, box.Top - box.Height() / 1.5));
    return line;
}

engine::GeoCompound BuildLabelSecondLine(const QString& text, const engine::TextStyle& base,
                                         double x, double y, bool blue, bool italic,
                                         const QString& layout)
{
    // Stacked, this line hangs below its point while the first stands above it; side by side, both
    // stand on the same base.
    const int align = layout == QLatin1String("2") ? kAlignBottomCentre : kAlignTopCentre;
    engine::GeoCompound line;
    line.AddGeometry(OneText(text, LineStyle(base, align, blue, italic), x, y));
    return line;
}

void PlaceSideBySide(const engine::GeoCompound& first, engine::GeoCompound& second)
{
    // Expects both lines centred on the same x. With widths 6 and 4 the second moves by 5, so its
    // left edge meets the first's right edge.
    second.Offset(second.Bounds().Width() / 2 + first.Bounds().Width() / 2, 0);
}

SeparatorEnds ComputeLabelSeparator(const engine::Geometry& first, const engine::Geometry& second,
                                    const QString& layout)
{
    const engine::Rect a = first.Bounds();
    const engine::Rect b = second.Bounds();
    SeparatorEnds e;
    if (layout == QLatin1String("2")) {
        const engine::Point s{a.Right, a.Bottom};
        const engine::Point end{b.Left + 0.4, b.Top};
        const double d = common::Distance(s.X, s.Y, end.X, end.Y);
        // The slanted line is cut by a fifth at the start and an eighth at the end: of 40 units,
        // 27 remain.
        const engine::Point p1 = engine::Geometrist::PointAtDistance(s, end, d / 5).value_or(s);
        const engine::Point p2 = engine::Geometrist::PointAtDistance(end, s, d / 8).value_or(end);
        return {p1.X, p2.X, p1.Y, p2.Y};
    }
    const Segment ca = Shortened({a.Left, a.Bottom}, {a.Right, a.Bottom});
    const Segment cb = Shortened({b.Left, b.Top}, {b.Right, b.Top});
    // The separator follows the wider line; on a tie it takes the second line's edge.
    const Segment& s = ca.Length() > cb.Length() ? ca : cb;
    return {s.A.X, s.B.X, s.A.Y, s.B.Y};
}

engine::Point LabelLayoutAnchor(const engine::GeoCompound& label, const QString& layout)
{
    if (layout == QLatin1String("2"))
        if (const engine::Geometry* first = label.Member(1)) {
            const engine::Rect b = first->Bounds();
            return {(b.Left + b.Right) / 2, b.Bottom};
        }
    if (!label.Member(1) || !label.Member(2))
        return label.InnerPoint();
    const SeparatorEnds e = ComputeLabelSeparator(*label.Member(1), *label.Member(2), layout);
    // Y1 is enough, since the separator is horizontal in this branch.
    return {(e.X1 + e.X2) / 2, e.Y1};
}

engine::Point PickNearerPoint(double x1, double x2, double y, double px, double py)
{
    // On a tie the first point wins.
    if (common::Distance(x1, y, px, py) <= common::Distance(x2, y, px, py))
        return {x1, y};
    return {x2, y};
}

// Searches depth first, because a line is itself a compound. The result points into the geometry
// and is valid only while that lives; null means there is no text.
const engine::TextStyle* FirstTextStyle(const engine::Geometry* member)
{
    if (!member)
        return nullptr;
    if (member->GeometryType() == engine::kGeoText)
        return &static_cast<const engine::GeoText*>(member)->GetTextStyle();
    if (member->GeometryType() == engine::kGeoCompound) {
        const auto* c = static_cast<const engine::GeoCompound*>(member);
        for (int i = 1; i <= c->PartCount(); ++i)
            if (const engine::TextStyle* s = FirstTextStyle(c->Member(i)))
                return s;
    }
    return nullptr;
}

} // namespace annotation
