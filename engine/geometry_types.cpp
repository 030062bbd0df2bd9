/*
 * Does the arithmetic of point lists and rectangles. List positions arrive 1-based and are turned
 * into vector offsets here. Rectangles grow through the two Unite overloads, for which Empty() is
 * the neutral start, and the tests count edges as inside.
 */
#include "engine/geometry_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

double Point::Distance(const Point& other) const
{
    return std::hypot(other.X - X, other.Y - Y);
}

void Points::InsertAt(int index, const Point& p)
{
    // With three points, index 4 and index 9 both append, and 0 or less puts p first.
    const int at = std::clamp(index - 1, 0, Count());
    pts_.insert(pts_.begin() + at, p);
}

void Points::RemoveAt(int index, int count)
{
    const int from = std::max(index - 1, 0);
    // The count runs from the unclamped index: RemoveAt(0, 2) covers positions 0 and 1, so one
    // point goes.
    const int to = std::min(index - 1 + count, Count());
    if (from >= to)
        return;
    pts_.erase(pts_.begin() + from, pts_.begin() + to);
}

void Points::Exchange(int i, int j)
{
    std::swap(Item(i), Item(j));
}

Rect Rect::FromPoints(const Point& a, const Point& b)
{
    return {std::min(a.X, b.X), std::max(a.Y, b.Y), std::max(a.X, b.X), std::min(a.Y, b.Y)};
}

Rect Rect::Empty()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The inverted infinities give way to the first finite point united in, whereas a zero
    // rectangle would pull in the origin.
    return {inf, -inf, -inf, inf};
}

void Rect::Unite(const Rect& other)
{
    if (other.IsEmpty())
        return;
    Left = std::min(Left, other.Left);
    Right = std::max(Right, other.Right);
    Top = std::max(Top, other.Top);
    Bottom = std::min(Bottom, other.Bottom);
}

void Rect::Unite(const Point& p)
{
    Left = std::min(Left, p.X);
    Right = std::max(Right, p.X);
    Top = std::max(Top, p.Y);
    Bottom = std::min(Bottom, p.Y);
}

bool Rect::Contains(const Point& p) const
{
    return p.X >= Left && p.X <= Right && p.Y >= Bottom && p.Y <= Top;
}

bool Rect::Intersects(const Rect& o) const
{
    return !IsEmpty() && !o.IsEmpty() && o.Left <= Right && o.Right >= Left && o.Bottom <= Top &&
           o.Top >= Bottom;
}

} // namespace engine
