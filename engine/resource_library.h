#pragma once

#include "engine/style.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QMutex>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace engine {

// The symbol, line and fill libraries: code-indexed drawing recipes for point symbols, line
// styles and fill patterns. Their file format is described in engine/LIBRARIES.md.
//
// Drawing: every Draw… takes device pixels (the painter without a scaling transform) and the
// style in its own units: LineWidth in tenths of a millimetre, SymbolSize in tenths of a
// point, SymbolAngle in tenths of a degree counter-clockwise. dpi is the device resolution; 0 takes
// the painter's device (logical DPI of a widget or image, resolution of a printer). scale
// multiplies every size (symbols that grow with the map, a zoomed layout). A code that no
// library holds is drawn in magenta: a cross for a symbol, a dashed line, a cross hatch.
//
// Drawing may run on several threads at once, each with its own painter (the map draws bands
// of its image in parallel); loading and clearing a library may not overlap drawing.

inline constexpr char kDefaultSymbolLibraryFile[] = "defaultsymlib.sym";
inline constexpr char kDefaultLineLibraryFile[] = "defaultlinelib.lsl";
inline constexpr char kDefaultFillLibraryFile[] = "defaultrgnlib.bru";

// 0x00BBGGRR → QColor; the flag byte of system colours is ignored.
QColor ToQColor(ColorRef color);

// Line styles built into the engine (not library entries).
enum BuiltinLineStyle : int {
    kLineSolid = 0,
    kLineDash = 1,
    kLineDot = 2,
    kLineDashDot = 3,
    kLineDashDotDot = 4,
    kLineNone = 5,
    kLastBuiltinLineStyle = 5,
};

// Fill styles built into the engine: 2 horizontal, 3 vertical, 4 "\\\", 5 "///", 6 cross,
// 7 diagonal cross hatches, drawn in FillColor over FillBackColor unless FillTransparent.
enum BuiltinFillStyle : int {
    kFillSolid = 0,
    kFillNone = 1,
    kFillHorizontal = 2,
    kFillVertical = 3,
    kFillForwardDiagonal = 4,
    kFillBackwardDiagonal = 5,
    kFillCross = 6,
    kFillDiagonalCross = 7,
    kLastBuiltinFillStyle = 7,
};

namespace detail {
struct SymbolDef;
struct LineDef;
struct FillDef;
} // namespace detail

// What a library file holds: entries in file order, looked up by code.
template <typename Def> class LibraryEntries {
public:
    int Count() const { return static_cast<int>(order_.size()); }
    int CodeAt(int index) const; // 1-based; 0 outside 1..Count
    bool Contains(int code) const { return byCode_.count(code) != 0; }
    const Def* Find(int code) const;
    void Clear();
    void Put(std::shared_ptr<const Def> def); // a code already present is replaced in place

private:
    std::vector<int> order_;
    std::map<int, std::shared_ptr<const Def>> byCode_;
};

class SymbolLibrary {
public:
    SymbolLibrary();
    ~SymbolLibrary();

    // Reads a symbol library file. replace: the file's entries take the place of the current
    // ones; otherwise they are added (a code already present takes the file's drawing). A
    // missing or damaged file changes nothing, returns false and says why in EngineError().
    bool LoadFromFile(const QString& fullPath, bool replace = true);
    void Clear();
    // The file the library was last loaded from whole (replace); empty before.
    QString FilePath() const { return filePath_; }
    // Changes whenever what the library draws may have.
    quint64 Generation() const { return generation_; }

    int Count() const;
    int CodeAt(int index) const; // 1-based; 0 outside 1..Count
    bool Contains(int code) const;
    QString Name(int code) const;

    // Draws style.SymbolCode centred at centre in style.Color, style.SymbolSize high, turned
    // by style.SymbolAngle.
    void DrawSymbol(QPainter& painter, QPointF centre, const Style& style, double scale = 1.0,
                    double dpi = 0.0) const;
    // Side of the square a symbol is drawn in, in pixels.
    static double SymbolSidePixels(const Style& style, double scale, double dpi);

private:
    struct BitmapKey {
        int code;
        ColorRef color;
        int side;  // eighths of a pixel
        int angle; // tenths of a degree
        bool smooth;
        bool operator==(const BitmapKey&) const = default;
    };
    friend size_t qHash(const BitmapKey& key, size_t seed) noexcept;

    LibraryEntries<detail::SymbolDef> entries_;
    QString filePath_;
    quint64 generation_ = 0;
    // Symbols drawn once for screen and image painters.
    mutable QHash<BitmapKey, QImage> bitmaps_;
    mutable QMutex bitmapsMutex_;
    // A painter path caches its rasteriser form on first use, so the symbols' paths are drawn
    // by one thread at a time.
    mutable QMutex pathsMutex_;
};

class LineLibrary {
public:
    LineLibrary();
    ~LineLibrary();

    bool LoadFromFile(const QString& fullPath, bool replace = true);
    void Clear();
    QString FilePath() const { return filePath_; }
    quint64 Generation() const { return generation_; }

    // Library entries only; the built-in styles 0..5 precede them in every list.
    int Count() const;
    int CodeAt(int index) const;
    bool Contains(int code) const;
    QString Name(int code) const;
    // Built-in or library.
    bool Knows(int code) const;

    // Draws the polyline (pixels) with style.LineStyle in style.Color, style.LineWidth wide.
    // A ring is drawn closed when its last point repeats the first.
    void DrawLine(QPainter& painter, const QPolygonF& polyline, const Style& style,
                  double scale = 1.0, double dpi = 0.0) const;

    // Pen width in pixels for a LineWidth; never thinner than one pixel.
    static double PenWidthPixels(int lineWidth, double scale, double dpi);

private:
    LibraryEntries<detail::LineDef> entries_;
    QString filePath_;
    quint64 generation_ = 0;
};

// A fill pattern as the map draws it, for writers that describe hatches their own way: one
// tile in millimetres (y up) with its straight strokes and its marks (dots, circles and filled
// shapes, by their centres).
struct FillPattern {
    double Width = 0.0;
    double Height = 0.0;
    std::vector<QLineF> Strokes;
    std::vector<QPointF> Marks;
    // The colour the pattern is drawn in whatever the style says (a code no library holds).
    std::optional<ColorRef> OwnColor;
};

class FillLibrary {
public:
    FillLibrary();
    ~FillLibrary();

    bool LoadFromFile(const QString& fullPath, bool replace = true);
    void Clear();
    QString FilePath() const { return filePath_; }
    quint64 Generation() const { return generation_; }

    // Library entries only; the built-in styles 0..7 precede them in every list.
    int Count() const;
    int CodeAt(int index) const;
    bool Contains(int code) const;
    QString Name(int code) const;
    bool Knows(int code) const;

    // Fills the inside of path (pixels; rings and holes by the path's fill rule) with
    // style.FillStyle in style.FillColor, over style.FillBackColor unless FillTransparent.
    // Patterns are aligned to the painter's brush origin, so a caller that keeps that origin
    // on a map point gets hatches that stay put while the view pans. The outline is not
    // drawn: that is DrawLine over each ring (Resources::DrawRegion does both).
    void DrawFill(QPainter& painter, const QPainterPath& path, const Style& style,
                  double scale = 1.0, double dpi = 0.0) const;
    // The same for one ring without holes: the rasteriser's faster polygon path.
    void DrawFill(QPainter& painter, const QPolygonF& ring, const Style& style, double scale = 1.0,
                  double dpi = 0.0) const;

    // The pattern a fill style is drawn with: a built-in hatch, a library entry, or for a code
    // no library holds the magenta cross hatch. False for solid and none.
    bool Pattern(int code, FillPattern& out) const;

private:
    struct TileKey {
        int code;
        ColorRef fore;
        ColorRef back;
        bool transparent;
        int pixelsPerMetre;
        bool operator==(const TileKey&) const = default;
    };
    friend size_t qHash(const TileKey& key, size_t seed) noexcept;
    // The brush of a fill style; false for none (style 1). Pattern brushes are kept per
    // thread, each with its own copy of the tile.
    bool brush(QBrush& out, const QPainter& painter, const Style& style, double scale,
               double dpi) const;
    QImage tile(const detail::FillDef& def, int code, const Style& style, double pxPerMm) const;

    LibraryEntries<detail::FillDef> entries_;
    QString filePath_;
    // Rendered pattern tiles; generation_ changes whenever they may have.
    mutable QHash<TileKey, QImage> tiles_;
    mutable QMutex tilesMutex_;
    std::atomic<quint64> generation_{0};
};

// The three kinds of library file.
enum class LibraryKind { Symbols, Lines, Fills };

// True when data is a whole library file of that kind the engine would load; otherwise false
// with the fault in EngineError(), the file named by label.
bool CheckLibraryText(const QByteArray& data, LibraryKind kind, const QString& label);
// A pen and a brush that draw nothing, of this thread's own. Qt's "no" pen and brush (and its
// default ones) are one object shared by every thread, whose count the bands of a map drawn side
// by side would otherwise contend for at every shape.
const QPen& ThreadNoPen();
const QBrush& ThreadNoBrush();

// The workspace's resources: one library of each kind.
class Resources {
public:
    engine::SymbolLibrary& SymbolLibrary() { return symbols_; }
    engine::LineLibrary& LineLibrary() { return lines_; }
    engine::FillLibrary& FillLibrary() { return fills_; }
    const engine::SymbolLibrary& SymbolLibrary() const { return symbols_; }
    const engine::LineLibrary& LineLibrary() const { return lines_; }
    const engine::FillLibrary& FillLibrary() const { return fills_; }

    // Loads defaultsymlib.sym, defaultlinelib.lsl and defaultrgnlib.bru from folder, each on
    // its own (a failed one leaves that library as it was); true when all three loaded.
    bool LoadDefaultLibraries(const QString& folder);

    // A region: the fill, then every ring of the path as an outline line.
    void DrawRegion(QPainter& painter, const QPainterPath& path, const Style& style,
                    double scale = 1.0, double dpi = 0.0) const;

private:
    engine::SymbolLibrary symbols_;
    engine::LineLibrary lines_;
    engine::FillLibrary fills_;
};

} // namespace engine
