#pragma once

// The print layout: one page with its elements (shapes, texts, map views, groups, direction
// signs, points, pictures), the guide lines and the selection. Plain data and the operations
// on it, without widgets: the layout control (engine/layout_control.h) shows and edits it,
// engine/layout_file.h reads and writes it, engine/layout_render.h paints it.
//
// Page units are tenths of a millimetre from the page's top-left corner, y down. Collections
// are 1-based, as the program's callers index them.

#include "engine/geometry_types.h"
#include "engine/style.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace engine {

class Workspace;
class LayoutDocument;

// A rectangle of the page (Top above Bottom, so Top < Bottom).
struct LytRect {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;

    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
    double CenterX() const { return (Left + Right) / 2.0; }
    double CenterY() const { return (Top + Bottom) / 2.0; }
    LytRect Normalized() const;
    LytRect United(const LytRect& o) const;
    void Offset(double dx, double dy);
    bool Contains(double x, double y) const;
    QRectF ToQRectF() const { return QRectF(QPointF(Left, Top), QPointF(Right, Bottom)); }
    static LytRect FromQRectF(const QRectF& r);
    bool operator==(const LytRect&) const = default;
};

// Element kinds (ElementType). 0 and 4 are straight lines across their frame: 0 from the
// top-left to the bottom-right corner, 4 from the bottom-left to the top-right corner.
enum LytKind : int {
    kLytLine = 0,
    kLytRectangle = 1,
    kLytEllipse = 2,
    kLytRoundRect = 3,
    kLytLineUp = 4,
    kLytPolygon = 5,
    kLytPolyline = 6,
    kLytText = 7,
    kLytMap = 8,
    kLytGroup = 9,
    kLytDirection = 14,
    kLytPoint = 15,
    kLytPicture = 16,
};

// The kinds a layout holds; others are refused.
bool IsLytKind(int kind);

// One element of the page. Every element has a frame (Bounds), a name (on texts the
// parameter mark of the print templates), a style and Option9, a flag the layout stores and
// copies but does not interpret.
class LytElement {
public:
    virtual ~LytElement();

    int ElementType() const { return kind_; }
    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    bool Option9() const { return option9_; }
    void SetOption9(bool on) { option9_ = on; }

    // The frame on the page.
    virtual LytRect Bounds() const { return frame_; }
    // Operation4: applies a frame (normalised); shapes with points and groups stretch their
    // content into it.
    virtual void Operation4(const LytRect& frame);
    void Offset(double dx, double dy);

    engine::Style& Style() { return style_; }
    const engine::Style& Style() const { return style_; }
    void SetStyle(const engine::Style& style) { style_ = style; }

    virtual std::unique_ptr<LytElement> Clone() const = 0;

    // The layout the element belongs to (null while it belongs to none, or inside a group
    // that belongs to none).
    LayoutDocument* Document() const { return document_; }

protected:
    explicit LytElement(int kind) : kind_(kind) {}
    LytElement(const LytElement& other);
    LytElement& operator=(const LytElement&) = delete;
    virtual void SetDocument(LayoutDocument* document) { document_ = document; }

    LytRect frame_;

private:
    friend class LytElements;
    friend class LytGroup;

    int kind_;
    QString name_;
    bool option9_ = false;
    engine::Style style_;
    LayoutDocument* document_ = nullptr;
};

using LytElementPtr = std::unique_ptr<LytElement>;

// Kinds 0 to 4 and 15: drawn from the frame alone (lines, rectangle, ellipse, rounded
// rectangle, a point symbol in the middle of the frame).
class LytShape : public LytElement {
public:
    explicit LytShape(int kind) : LytElement(kind) {}
    LytElementPtr Clone() const override { return std::make_unique<LytShape>(*this); }
};

// Kinds 5 (polygon) and 6 (polyline): a list of points in page units; the frame is their
// bounds.
class LytPolyShape : public LytElement {
public:
    explicit LytPolyShape(int kind) : LytElement(kind) {}
    LytElementPtr Clone() const override { return std::make_unique<LytPolyShape>(*this); }

    LytRect Bounds() const override;
    void Operation4(const LytRect& frame) override;
    // Operation12: a copy of the points. Operation13: replaces them.
    engine::Points Operation12() const { return points_; }
    const engine::Points& PointList() const { return points_; }
    void Operation13(const engine::Points& points);

private:
    engine::Points points_;
};

// Kind 7: a text in its frame, lines split at CR/LF. The text style's Align places the lines
// in the frame (0 top-left … 8 bottom-right), its height is tenths of a millimetre
// (FixedFontSize when FixedSize is set, else FontHeight) and is the height of one line.
// Option16 is the angle in degrees counter-clockwise: the text turns about the frame's centre
// and at 90 and 270 runs along the frame's height. Option12, Option13 and Option14 are stored
// and copied, not interpreted.
class LytText : public LytElement {
public:
    LytText();
    LytElementPtr Clone() const override { return std::make_unique<LytText>(*this); }

    QString Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    engine::TextStyle& TextStyle() { return textStyle_; }
    const engine::TextStyle& TextStyle() const { return textStyle_; }
    void SetTextStyle(const engine::TextStyle& style) { textStyle_ = style; }
    int Option12() const { return option12_; }
    void SetOption12(int v) { option12_ = v; }
    std::int16_t Option13() const { return option13_; }
    void SetOption13(std::int16_t v) { option13_ = v; }
    int Option14() const { return option14_; }
    void SetOption14(int v) { option14_ = v; }
    double Option16() const { return option16_; }
    void SetOption16(double degrees) { option16_ = degrees; }

    // The height of one line in tenths of a millimetre (0 when not positive).
    double LineHeight() const;

private:
    QString text_;
    engine::TextStyle textStyle_;
    int option12_ = 0;
    std::int16_t option13_ = 0;
    int option14_ = 0;
    double option16_ = 0.0;
};

// Kind 8: a view of a map stored in the workspace (MapControl::SaveMapAs) by name, drawn at
// Scale (the view scale as a fraction: 0.002 is 1:500) about a centre in map units. Option12
// switches the element into map navigation with the map tool Option13 (1 pan, 2 zoom in,
// 3 zoom out, 4 free zoom); Option16 is stored and copied, not interpreted. The frame is drawn
// with the element's line style.
class LytMap : public LytElement {
public:
    LytMap();
    LytElementPtr Clone() const override { return std::make_unique<LytMap>(*this); }

    QString MapName() const { return mapName_; }
    void SetMapName(const QString& name) { mapName_ = name; }
    double Scale() const { return scale_; }
    // Scales that are not positive and finite are refused (false).
    bool SetScale(double scale);
    Point Center() const { return center_; }
    // ZoomTo: centres the view on a map point; the scale stays.
    void ZoomTo(double x, double y);
    // The map rectangle the frame shows at the scale and centre.
    Rect ViewBounds() const;
    // Centres on the rectangle and takes the largest scale that shows all of it.
    bool SetViewBounds(const Rect& bounds);
    // Shows the whole stored map (the records of its visible layers); false when the map is
    // not stored in the connected workspace or holds nothing.
    bool ViewEntire();

    bool Option12() const { return option12_; }
    void SetOption12(bool on) { option12_ = on; }
    int Option13() const { return option13_; }
    void SetOption13(int tool) { option13_ = tool; }
    int Option16() const { return option16_; }
    void SetOption16(int v) { option16_ = v; }

    // Map units per page unit at the scale.
    double MapUnitsPerPageUnit() const { return 1e-4 / scale_; }

private:
    QString mapName_ = QStringLiteral("План");
    double scale_ = 0.01;
    Point center_;
    bool option12_ = false;
    int option13_ = 1;
    int option16_ = 0;
};

// Kind 9: a group of elements. Its frame is the union of its members' frames; a new frame
// stretches the members into it.
class LytGroup : public LytElement {
public:
    LytGroup();
    ~LytGroup() override;
    LytGroup(const LytGroup& other);
    LytElementPtr Clone() const override { return std::make_unique<LytGroup>(*this); }

    LytRect Bounds() const override;
    void Operation4(const LytRect& frame) override;

    int Count() const { return static_cast<int>(members_.size()); }
    // Null outside 1..Count.
    LytElement* Item(int index) const;
    // Takes the element in as the last member; null in, null out.
    LytElement* Add(LytElementPtr element);
    // Gives up every member, in order.
    std::vector<LytElementPtr> TakeAll();

protected:
    void SetDocument(LayoutDocument* document) override;

private:
    std::vector<LytElementPtr> members_;
};

// Kind 14: a north-south direction sign: an arrow through the frame pointing north, turned by
// Option11 degrees counter-clockwise; Option12 non-zero letters its ends "С" and "Ю".
class LytDirection : public LytElement {
public:
    LytDirection();
    LytElementPtr Clone() const override { return std::make_unique<LytDirection>(*this); }
    int Option11() const { return option11_; }
    void SetOption11(int degrees) { option11_ = degrees; }
    int Option12() const { return option12_; }
    void SetOption12(int v) { option12_ = v; }

private:
    int option11_ = 0;
    int option12_ = 1;
};

// Kind 16: a picture file stretched into the frame; Option11 is the file's path.
class LytPicture : public LytElement {
public:
    LytPicture();
    LytElementPtr Clone() const override { return std::make_unique<LytPicture>(*this); }
    QString Option11() const { return file_; }
    void SetOption11(const QString& path);
    // The picture, read once; null when the file cannot be read.
    const QImage& Image() const;

private:
    QString file_;
    mutable QImage image_;
    mutable bool loaded_ = false;
};

// A new element of a kind with the engine's settings; null for an unknown kind.
LytElementPtr MakeLytElement(int kind);

// The top-level elements of a layout, in drawing order (the first is drawn first).
class LytElements {
public:
    explicit LytElements(LayoutDocument& document) : document_(document) {}
    ~LytElements();

    int Count() const { return static_cast<int>(list_.size()); }
    // Null outside 1..Count.
    LytElement* Item(int index) const;
    // 1-based position, 0 when not a top-level element.
    int IndexOf(const LytElement* element) const;
    // A new element of the kind at the end, drawn with the layout's default style; null (and
    // an engine error) for an unknown kind.
    LytElement* Add(int kind);
    // Takes an element in at a 1-based position (the end when out of range).
    LytElement* Insert(int index, LytElementPtr element);
    // Takes an element out of the list (the selection forgets it); null when not in it.
    LytElementPtr Take(const LytElement* element);
    void Clear();

private:
    LayoutDocument& document_;
    std::vector<LytElementPtr> list_;
};

// The selected top-level elements in the order selected. The operations act on the layout.
class LytSelection {
public:
    explicit LytSelection(LayoutDocument& document) : document_(document) {}

    int Count() const { return static_cast<int>(list_.size()); }
    LytElement* Item(int index) const;
    bool Contains(const LytElement* element) const;
    // Top-level elements only; false otherwise or when already selected.
    bool Add(LytElement* element);
    bool Remove(const LytElement* element);
    void Clear() { list_.clear(); }
    void SelectAll();

    // Deletes the selected elements.
    void Delete();
    // The selected elements become one group, placed where the first of them (in layout
    // order) stood; the group is selected. Fewer than two: nothing.
    void Group();
    // Every selected group gives way to its members, which become selected.
    void Ungroup();
    // Alignment to the first selected element: its top, bottom, left or right edge.
    void AlignTop();
    void AlignBottom();
    void AlignLeft();
    void AlignRight();
    // The first selected element's width or height for all (left and top edges stay).
    void SameWidth();
    void SameHeight();
    // Vertical or horizontal centres onto those of the first selected element; a single
    // element is centred on the page.
    void CenterVertical();
    void CenterHorizontal();

private:
    LayoutDocument& document_;
    std::vector<LytElement*> list_;
};

// Windows paper codes the page knows (DMPAPER_…); 256 is a size of the user's own.
inline constexpr int kPaperLetter = 1;
inline constexpr int kPaperA3 = 8;
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperA5 = 11;
inline constexpr int kPaperA2 = 66;
inline constexpr int kPaperCustom = 256;
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

// The paper: Option1 the paper code, Option8 the orientation (1 portrait, 2 landscape), the
// page size and the printer's margins in tenths of a millimetre.
class LytPage {
public:
    int Option1() const { return paper_; }
    // A known paper code sets the page size for the orientation; an unknown one is kept with
    // the size as it is (refused when not positive: false).
    bool SetOption1(int paperCode);
    int Option8() const { return orientation_; }
    // Turns the page when the orientation changes; false for a value other than 1 and 2.
    bool SetOption8(int orientation);
    double PageWidth() const { return width_; }
    double PageHeight() const { return height_; }
    // A size of the user's own (paper code 256 unless it matches the code's size); sizes
    // below 10 mm are refused.
    bool SetPageSize(double width, double height);
    // Everything at once, as a file holds it; false for an orientation other than 1 and 2
    // or a side below 10 mm.
    bool Assign(int paperCode, int orientation, double width, double height);
    LytRect Margins() const { return margins_; }
    void SetMargins(const LytRect& margins) { margins_ = margins; }

    // The portrait size of a paper code; false for an unknown code.
    static bool PaperSize(int paperCode, double& width, double& height);
    // "А4" …, "Letter", "Свой размер".
    static QString PaperName(int paperCode);
    static std::vector<int> PaperCodes();

    bool operator==(const LytPage&) const = default;

private:
    int paper_ = kPaperA4;
    int orientation_ = kPortrait;
    double width_ = 2100.0;
    double height_ = 2970.0;
    LytRect margins_{50.0, 50.0, 50.0, 50.0};
};

// A guide line: orientation 1 vertical (Position is x), 2 horizontal (Position is y).
struct LytRulerLine {
    int Orientation = 1;
    double Position = 0.0;
    bool operator==(const LytRulerLine&) const = default;
};

class LytRulerLines {
public:
    int Count() const { return static_cast<int>(list_.size()); }
    // Null outside 1..Count.
    const LytRulerLine* Item(int index) const;
    // False for an orientation other than 1 and 2 or a position that is not finite.
    bool Add(int orientation, double position);
    bool Remove(int index);
    void Clear() { list_.clear(); }
    const std::vector<LytRulerLine>& List() const { return list_; }

private:
    std::vector<LytRulerLine> list_;
};

// A layout: the page, the settings, the guide lines, the elements and the selection.
class LayoutDocument {
public:
    LayoutDocument();
    ~LayoutDocument();
    LayoutDocument(const LayoutDocument&) = delete;
    LayoutDocument& operator=(const LayoutDocument&) = delete;

    LytPage& Page() { return page_; }
    const LytPage& Page() const { return page_; }
    LytElements& Elements() { return elements_; }
    const LytElements& Elements() const { return elements_; }
    LytSelection& Selection() { return selection_; }
    const LytSelection& Selection() const { return selection_; }
    LytRulerLines& RulerLines() { return rulers_; }
    const LytRulerLines& RulerLines() const { return rulers_; }

    // The grid the snapping uses, in millimetres.
    double GridSpacing() const { return gridSpacing_; }
    void SetGridSpacing(double mm);
    bool PageBreak() const { return pageBreak_; }
    void SetPageBreak(bool on) { pageBreak_ = on; }
    bool GridSnapable() const { return gridSnapable_; }
    void SetGridSnapable(bool on) { gridSnapable_ = on; }

    // The style every new element starts with.
    engine::Style& DefaultStyle() { return defaultStyle_; }
    const engine::Style& DefaultStyle() const { return defaultStyle_; }
    void SetDefaultStyle(const engine::Style& style) { defaultStyle_ = style; }

    // The workspace whose stored map views the map elements show.
    Workspace* ConnectedWorkspace() const { return workspace_; }
    void SetWorkspace(Workspace* workspace) { workspace_ = workspace; }

    // An empty page of the engine's defaults (A4 portrait, no guides, no elements); the
    // default style, the settings and the workspace stay.
    void Reset();

private:
    LytPage page_;
    LytElements elements_;
    LytSelection selection_;
    LytRulerLines rulers_;
    double gridSpacing_ = 10.0;
    bool pageBreak_ = false;
    bool gridSnapable_ = false;
    engine::Style defaultStyle_;
    Workspace* workspace_ = nullptr;
};

} // namespace engine
