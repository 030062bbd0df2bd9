/*
 * Picks the run of nodes that an opening takes up on a curved wall and builds the plan symbols on
 * that run. EmbedInRoundWall chooses the arc or the closed-ring method by the wall's ring count;
 * both find the node nearest to the click, let SpanOf turn the width into an index range and pair
 * each node with one on the other face. The resulting RoundSpan is the input of the four builders,
 * which return null unless its lists are non-empty and equally long. Widths are measured along the
 * nodes, so an opening starts and ends at existing nodes.
 */
#include "walls/opening_round.h"

#include "common/engine_points.h"
#include "common/geometry_kernel.h"
#include "engine/geometry_group.h"

#include <cmath>
#include <vector>

namespace walls {

using engine::GeoCompound;
using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

// How far the door lines run past the wall faces.
constexpr double kReach = 0.15;
// Moves a point that returns to an earlier place in a ring, so that a line traced there and back
// has no identical points.
constexpr double kShift = 0.00001;

double Dist(const Point& a, const Point& b)
{
    return common::Distance(a.X, a.Y, b.X, b.Y);
}

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

double Round5(double v)
{
    // Keeps five decimals, so 1.234567 becomes 1.23457 and points that differ by less than the
    // rounding step can compare equal.
    return std::round(v * 100000.0) / 100000.0;
}

int Wrap(int i, int n)
{
    // The % operator keeps the sign of i, hence the second pass: Wrap(-1, 8) is (-1 + 8) % 8 = 7.
    // n must be above 0.
    return ((i % n) + n) % n;
}

// The index of the point nearest to p; the last of equals wins.
int NearestLast(const std::vector<Point>& pts, const Point& p)
{
    int best = -1;
    double d = 2147483647.0;
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
        const double di = Dist(pts[static_cast<std::size_t>(i)], p);
        if (di <= d) {
            d = di;
            best = i;
        }
    }
    return best;
}

// The index of the point nearest to p; the first of equals stays.
int NearestFirst(const std::vector<Point>& pts, const Point& p)
{
    int best = -1;
    double d = 2147483647.0;
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
        const double di = Dist(pts[static_cast<std::size_t>(i)], p);
        if (di < d) {
            d = di;
            best = i;
        }
    }
    return best;
}

// Steps taken from k in direction dir while the running sum stays below limit. A cyclic list
// is walked across its seam; an open list stops at its ends.
int Walk(const std::vector<Point>& pts, int k, int dir, double limit, bool cyclic)
{
    const int n = static_cast<int>(pts.size());
    double sum = 0.0;
    int steps = 0;
    int i = k;
    // The bound on steps ends a cyclic walk after one lap when the limit is longer than the ring.
    while (steps < n) {
        int j = i + dir;
        if (cyclic)
            j = Wrap(j, n);
        else if (j < 0 || j >= n)
            break;
        const double s = Dist(pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>(j)]);
        // Reaching the limit exactly also stops the walk. With nodes 0.25 apart and a limit of 1.0
        // the sums are 0.25, 0.5 and 0.75, so it returns 3.
        if (sum + s >= limit)
            break;
        sum += s;
        ++steps;
        i = j;
    }
    return steps;
}

// The span's first index and node count from the nearest node k, or nothing.
std::optional<std::pair<int, int>> SpanOf(const std::vector<Point>& pts, int k, double W,
                                          int position, bool cyclic)
{
    const int n = static_cast<int>(pts.size());
    int low = k, count = 0;
    switch (position) {
    case 0: {
        const int m = Walk(pts, k, -1, W, cyclic);
        // The nodes k - m + 1 to k, leaving out the last one the walk reached: k = 10 and m = 3
        // give 8, 9, 10. Position 1 mirrors this with 10, 11, 12.
        low = k - m + 1;
        count = m;
        break;
    }
    case 1: {
        const int m = Walk(pts, k, 1, W, cyclic);
        count = m;
        break;
    }
    case 2: {
        const int up = Walk(pts, k, 1, W / 2, cyclic);
        const int down = up > 0 ? Walk(pts, k, -1, W / 2, cyclic) : 0;
        if (up == 0 || down == 0)
            return std::nullopt;
        low = k - down + 1;
        // Node k belongs to both halves and is counted once: k = 10 with two steps each way gives
        // 9, 10, 11. The cap at n keeps a node from appearing twice when the halves overlap on a
        // small closed ring.
        count = std::min(n, up + down - 1);
        break;
    }
    default:
        return std::nullopt;
    }
    // One node has no width.
    if (count < 2)
        return std::nullopt;
    // The low index can be negative only on a cyclic list; on an open one Walk has already stopped
    // at node 0.
    return std::make_pair(cyclic ? Wrap(low, n) : low, count);
}

double PathLength(const std::vector<Point>& pts, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += Dist(pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>(i + 1)]);
    return sum;
}

std::vector<Point> Ring(const Points& part)
{
    return part.Data();
}

RoundEmbedding EmbedOneRing(const GeoRegion& wall, const Point& click, double W, int position)
{
    RoundEmbedding result;
    std::vector<Point> N = Ring(wall.GetPart(1));
    if (N.size() < 4)
        return result;
    // A doubled first node would add a zero-length edge, so one of the two is dropped before the
    // closing point goes.
    if (Round5(N[0].X) == Round5(N[1].X) && Round5(N[0].Y) == Round5(N[1].Y))
        N.erase(N.begin());
    // The last point is taken as the closing repeat of the first; from here on edges across the
    // seam go through Wrap.
    N.pop_back();
    const int count = static_cast<int>(N.size());
    if (count < 3)
        return result;
    if (common::PointsOrientation(Points(N)) != common::kOrientationClockwise) {
        result.Message = U("ошибка встраивания: объект не по часовой");
        return result;
    }
    const auto edge = [&](int i, int j) {
        return Dist(N[static_cast<std::size_t>(Wrap(i, count))],
                    N[static_cast<std::size_t>(Wrap(j, count))]);
    };
    // The longest edge is taken for an end of the arc.
    int e = -1;
    double L = -1.0;
    for (int i = 0; i + 1 < count; ++i) {
        if (edge(i, i + 1) > L) {
            L = edge(i, i + 1);
            e = i;
        }
    }
    // Both faces start at the same end of the arc: F1 goes forward from e + 1, F2 backward from e,
    // each until an edge of at least L / 2, taken as the other end. With 10 nodes, e = 4 and the
    // other end between 9 and 0, F1 is 5..9 and F2 is 4..0. Face edges must therefore be shorter
    // than half the longest edge.
    std::vector<Point> F1, F2;
    for (int i = e + 1, steps = 0; steps < count; ++steps, ++i) {
        F1.push_back(N[static_cast<std::size_t>(Wrap(i, count))]);
        if (edge(i, i + 1) >= L / 2)
            break;
    }
    for (int i = e, steps = 0; steps < count; ++steps, --i) {
        F2.push_back(N[static_cast<std::size_t>(Wrap(i, count))]);
        if (edge(i, i - 1) >= L / 2)
            break;
    }
    const int k = NearestLast(F1, click);
    if (k < 0 || F2.empty())
        return result;
    const int last = static_cast<int>(F1.size()) - 1;
    if (PathLength(F1, 0, last) < W)
        return result;
    // Walk simply stops at the end of an open list and would yield a shortened span, so the room
    // on the side or sides the opening needs is checked first.
    const double before = PathLength(F1, 0, k);
    const double after = PathLength(F1, k, last);
    if ((position == 0 && before < W) || (position == 1 && after < W) ||
        (position == 2 && (before < W / 2 || after < W / 2)))
        return result;
    const auto span = SpanOf(F1, k, W, position, false);
    if (!span)
        return result;
    RoundSpan out;
    for (int i = span->first; i < span->first + span->second; ++i) {
        const Point& p = F1[static_cast<std::size_t>(i)];
        out.Span.Add(p);
        out.SpanCopy.Add(p);
        // The faces of an arc may have different node counts, so partners are found by distance
        // and two span nodes can share one.
        out.Opposite.Add(F2[static_cast<std::size_t>(NearestFirst(F2, p))]);
    }
    result.Span = std::move(out);
    return result;
}

RoundEmbedding EmbedTwoRings(const GeoRegion& wall, const Point& click, double W, int position)
{
    RoundEmbedding result;
    std::vector<Point> R1 = Ring(wall.GetPart(1));
    std::vector<Point> R2 = Ring(wall.GetPart(2));
    // Partners are matched by index here, R1[i] with R2[i], which only works with equal counts.
    if (R1.size() != R2.size()) {
        result.Message = U("ошибка встраивания: кол-во узлов на обеих сторонах отличается");
        return result;
    }
    if (R1.empty()) {
        result.Message = U("ошибка встраивания: не найден ближайший узел");
        return result;
    }
    // The closing points repeat the first nodes; the walk goes round the ring instead.
    if (R1.size() > 1 && R1.front() == R1.back() && R2.front() == R2.back()) {
        R1.pop_back();
        R2.pop_back();
    }
    const int n = static_cast<int>(R1.size());
    if (n < 3)
        return result;
    // The click is compared with the nodes of ring 1 only; ring 2 just supplies the partners.
    const int k = NearestLast(R1, click);
    double perimeter = 0.0;
    for (int i = 0; i < n; ++i)
        perimeter +=
            Dist(R1[static_cast<std::size_t>(i)], R1[static_cast<std::size_t>((i + 1) % n)]);
    if (perimeter < W)
        return result;
    const auto span = SpanOf(R1, k, W, position, true);
    if (!span)
        return result;
    RoundSpan out;
    for (int j = 0; j < span->second; ++j) {
        // The span may cross the seam: with n = 36, k = 1 and four steps down, low is -2, wrapped
        // to 34, and the nodes are 34, 35, 0, 1.
        const auto i = static_cast<std::size_t>(Wrap(span->first + j, n));
        out.Span.Add(R1[i]);
        out.SpanCopy.Add(R1[i]);
        out.Opposite.Add(R2[i]);
    }
    result.Span = std::move(out);
    return result;
}

// Ring: A from last to first, then B from first to last.
Points SpanRing(const Points& A, const Points& B)
{
    // Reversing A makes the outline pass from A's first node to B's first node and close from B's
    // last to A's last, so it does not cross itself between the faces.
    Points ring;
    for (int i = A.Count(); i >= 1; --i)
        ring.Add(A.Item(i));
    for (int i = 1; i <= B.Count(); ++i)
        ring.Add(B.Item(i));
    return ring;
}

Point Shifted(const Point& p)
{
    return {p.X + kShift, p.Y + kShift};
}

Point AtDistance(const Point& from, const Point& toward, double d)
{
    // A d greater than the distance between the points lands past toward, which window kind 10
    // relies on.
    const double len = std::hypot(toward.X - from.X, toward.Y - from.Y);
    if (len == 0.0)
        return from;
    return {from.X + (toward.X - from.X) / len * d, from.Y + (toward.Y - from.Y) / len * d};
}

bool Usable(const RoundSpan& span)
{
    // The builders index the lists with one shared counter, so unequal lengths would read past the
    // end of the shorter one.
    return span.Opposite.Count() > 0 && span.Opposite.Count() == span.Span.Count() &&
           span.Span.Count() == span.SpanCopy.Count();
}

} // namespace

RoundEmbedding EmbedInRoundWall(const engine::Geometry& wall, const Point& click, double width,
                                int wallPosition)
{
    if (wall.GeometryType() != engine::kGeoRegion || !(width > 0.0) || !std::isfinite(width))
        return {};
    const auto& region = static_cast<const GeoRegion&>(wall);
    if (region.PartCount() == 1)
        return EmbedOneRing(region, click, width, wallPosition);
    if (region.PartCount() == 2)
        return EmbedTwoRings(region, click, width, wallPosition);
    return {};
}

std::unique_ptr<GeoRegion> RoundOpeningRegion(const RoundSpan& span)
{
    if (!Usable(span))
        return nullptr;
    Points ring = span.Opposite;
    for (int i = span.SpanCopy.Count(); i >= 1; --i)
        ring.Add(span.SpanCopy.Item(i));
    return std::make_unique<GeoRegion>(ring);
}

std::unique_ptr<engine::Geometry> RoundDoorSymbol(const RoundSpan& span, int doorKind)
{
    if (!Usable(span))
        return nullptr;
    const Points& A = span.Opposite;
    const Points& B = span.Span;
    auto region = std::make_unique<GeoRegion>(SpanRing(A, B));
    // The middle node, counted from 1: five nodes give 3, four give 3 and two give 2, so the index
    // stays inside the list.
    const int i = A.Count() / 2 + 1;
    const Point& a = A.Item(i);
    const Point& b = B.Item(i);
    Point p, q;
    common::PointAlongLine(2, p.X, p.Y, a.X, a.Y, b.X, b.Y, b.X, b.Y, kReach);
    common::PointAlongLine(1, q.X, q.Y, a.X, a.Y, b.X, b.Y, a.X, a.Y, kReach);
    if (doorKind == 1 || doorKind == 3) {
        // One flat ring that draws a line through the wall and out on both sides.
        region->AddPart(Points{p, b, Shifted(a), q});
    } else if (doorKind == 0 || doorKind == 4) {
        // Two separate stubs outside the faces, leaving the opening itself clear.
        region->AddPart(Points{b, p, Shifted(b)});
        region->AddPart(Points{a, q, Shifted(a)});
    }
    return region;
}

std::unique_ptr<engine::Geometry> RoundWindowSymbol(const RoundSpan& span, int windowKind)
{
    if (!Usable(span))
        return nullptr;
    const Points& A = span.Opposite;
    const Points& B = span.Span;
    const int n = A.Count();
    auto region = std::make_unique<GeoRegion>();
    // The wall's depth at the first node pair; kinds 1 and 2 use it for the whole span.
    const double w = std::hypot(B.Item(1).X - A.Item(1).X, B.Item(1).Y - A.Item(1).Y);
    // Kinds 1 and 2 split the span into strips that together cover it; the others draw on
    // the span ring.
    if (windowKind != 1 && windowKind != 2)
        region->AddPart(SpanRing(A, B));
    switch (windowKind) {
    case 1: {
        Points M;
        for (int i = 1; i <= n; ++i)
            M.Add(AtDistance(A.Item(i), B.Item(i), w / 2));
        // M closes the first strip and opens the second, so the two share an edge without a gap.
        region->AddPart(SpanRing(A, M));
        region->AddPart(SpanRing(M, B));
        break;
    }
    case 2: {
        Points M1, M2;
        for (int i = 1; i <= n; ++i) {
            // Each line is measured from its own face: with w = 0.3, M1 lies 0.1 from A and M2
            // lies 0.1 from B.
            M1.Add(AtDistance(A.Item(i), B.Item(i), w / 3));
            M2.Add(AtDistance(B.Item(i), A.Item(i), w / 3));
        }
        region->AddPart(SpanRing(A, M1));
        region->AddPart(SpanRing(M1, M2));
        region->AddPart(SpanRing(M2, B));
        break;
    }
    case 10: {
        // As on a straight wall: both end jambs pushed 0.1 past the faces, and the diagonal.
        const Point& a1 = A.Item(1);
        const Point& b1 = B.Item(1);
        const Point& an = A.Item(n);
        const Point& bn = B.Item(n);
        // Measured from the opposite face, so w + 0.1 ends 0.1 beyond a1. The far jamb gets its
        // own depth wn, as the two ends may differ.
        const Point e1 = AtDistance(b1, a1, w + 0.1);
        const Point e4 = AtDistance(a1, b1, w + 0.1);
        const double wn = std::hypot(bn.X - an.X, bn.Y - an.Y);
        const Point e2 = AtDistance(bn, an, wn + 0.1);
        const Point e3 = AtDistance(an, bn, wn + 0.1);
        const Point e2s{e2.X + kShift, e2.Y};
        const Point e4s{e4.X + kShift, e4.Y};
        // Traces the first jamb, the diagonal and the second jamb, then goes back along the
        // diagonal on points moved by kShift.
        region->AddPart(Points{e1, e4, e2, e3, e2s, e4s, e1});
        break;
    }
    default:
        break;
    }
    return region;
}

std::unique_ptr<engine::Geometry> RoundOpeningSymbol(const RoundSpan& span, int openingKind)
{
    if (!Usable(span))
        return nullptr;
    const Points& A = span.Opposite;
    const Points& B = span.SpanCopy;
    GeoRegion region(SpanRing(A, B));
    engine::Style s;
    switch (openingKind) {
    case 0:
        s.Color = 0xFFFFFF;
        s.FillColor = 0xFFFFFF;
        s.FillStyle = 0;
        break;
    case 1:
        s.Color = 0xE7E3E7;
        s.FillColor = 0xFFFFFF;
        s.FillStyle = 0;
        break;
    case 2:
    case 3:
        s.Color = 0;
        s.FillColor = 0;
        s.FillStyle = 2;
        break;
    default:
        break;
    }
    // Set after the switch, so these hold for each kind, including those that keep the default
    // colours.
    s.FillTransparent = false;
    s.LineStyle = 0;
    s.LineWidth = 1;
    region.SetStyle(s);
    engine::Style line;
    line.Color = 0;
    line.LineWidth = 1;
    line.LineStyle = 0;
    GeoLine last(Points{A.Item(A.Count()), B.Item(B.Count())});
    last.SetStyle(line);
    GeoLine first(Points{A.Item(1), B.Item(1)});
    first.SetStyle(line);
    auto group = std::make_unique<GeoCompound>();
    // The region goes in first, the same member order that OpeningFootprint expects when it reads
    // a compound.
    group->AddGeometry(region);
    group->AddGeometry(last);
    group->AddGeometry(first);
    return group;
}

} // namespace walls
