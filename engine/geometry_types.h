#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// A map point in map units (metres); y points north.
struct Point {
    double X = 0.0;
    double Y = 0.0;

    void Offset(double dx, double dy)
    {
        X += dx;
        Y += dy;
    }
    double Distance(const Point& other) const;
    bool operator==(const Point& o) const { return X == o.X && Y == o.Y; }
};

// A 1-based list of points, as the program's callers index it.
class Points {
public:
    Points() = default;
    Points(std::initializer_list<Point> pts) : pts_(pts) {}
    explicit Points(std::vector<Point> pts) : pts_(std::move(pts)) {}

    int Count() const { return static_cast<int>(pts_.size()); }
    const Point& Item(int i) const { return pts_.at(static_cast<std::size_t>(i - 1)); }
    Point& Item(int i) { return pts_.at(static_cast<std::size_t>(i - 1)); }
    void Add(const Point& p) { pts_.push_back(p); }
    void AddXY(double x, double y) { pts_.push_back(Point{x, y}); }
    // Inserts before the 1-based index (InsertAt(1, p) puts p first).
    void InsertAt(int index, const Point& p);
    // Removes count points starting at the 1-based index; out-of-range parts are ignored.
    void RemoveAt(int index, int count = 1);
    void Exchange(int i, int j);
    void Clear() { pts_.clear(); }
    bool IsEmpty() const { return pts_.empty(); }

    const std::vector<Point>& Data() const { return pts_; }
    std::vector<Point>& Data() { return pts_; }
    bool operator==(const Points& o) const { return pts_ == o.pts_; }

private:
    std::vector<Point> pts_;
};

// An axis-parallel rectangle in map units: Top is the larger y, Bottom the smaller.
struct Rect {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;

    static Rect FromPoints(const Point& a, const Point& b);
    // The rectangle that contains nothing; Unite with it gives the other rectangle.
    static Rect Empty();
    bool IsEmpty() const { return Left > Right || Bottom > Top; }

    double Width() const { return Right - Left; }
    double Height() const { return Top - Bottom; }
    Point CenterPoint() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
    Point Corner1() const { return {Left, Top}; }
    Point Corner2() const { return {Right, Bottom}; }

    void Unite(const Rect& other);
    void Unite(const Point& p);
    bool Contains(const Point& p) const;
    bool Intersects(const Rect& other) const;
    bool operator==(const Rect& o) const
    {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
};

} // namespace engine
