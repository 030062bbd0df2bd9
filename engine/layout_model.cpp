/*
 * Implements the print layout as plain data: elements with frames, the 1-based list that owns
 * them, a selection of raw pointers into that list, and the page with its guide lines. Moves,
 * alignment and grouping all go through the virtual Bounds and Operation4, so a polygon or a group
 * carries its content along with its frame. Top-level elements enter through LytElements::Insert
 * and leave through Take or Clear, which keep the element's document pointer and the selection in
 * step with the list. Refused values are mostly reported through Fail and leave the old state as
 * it was.
 */
#include "engine/layout_model.h"

#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/map_layer.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Frames are never squashed below a tenth of a millimetre, so that stretching content into
// them stays invertible.
constexpr double kMinExtent = 1.0;

// Maps x from the old frame's span onto the new one's.
double Stretch(double v, double oldFrom, double oldSize, double newFrom, double newSize)
{
    // A span without size has no ratio to scale by, so the value is only shifted. This also avoids
    // a division by zero, for example for the x values of a vertical polyline.
    if (oldSize == 0.0)
        return newFrom + (v - oldFrom);
    // With an old span from 10 of size 40 and a new one from 100 of size 80, the value 30 becomes
    // 100 + 20 * 80 / 40 = 140.
    return newFrom + (v - oldFrom) * newSize / oldSize;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// LytRect

LytRect LytRect::Normalized() const
{
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
            std::max(Top, Bottom)};
}

// Expects both rectangles to be normalised. An all-zero rectangle is not treated as empty: it
// would pull the union to the page corner, so callers start from a real frame.
LytRect LytRect::United(const LytRect& o) const
{
    return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right),
            std::max(Bottom, o.Bottom)};
}

void LytRect::Offset(double dx, double dy)
{
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
}

// Edges count as inside. The rectangle must be normalised, since with Left greater than Right no x
// can pass.
bool LytRect::Contains(double x, double y) const
{
    return x >= Left && x <= Right && y >= Top && y <= Bottom;
}

LytRect LytRect::FromQRectF(const QRectF& r)
{
    // A QRectF may have a negative width or height, for instance when dragged up or left, so its
    // sides are put in order here.
    return LytRect{r.left(), r.top(), r.right(), r.bottom()}.Normalized();
}

// Lists the same kinds as MakeLytElement, and a new kind has to be added to both. The numbers 10
// to 13 are not kinds and are refused.
bool IsLytKind(int kind)
{
    switch (kind) {
    case kLytLine:
    case kLytRectangle:
    case kLytEllipse:
    case kLytRoundRect:
    case kLytLineUp:
    case kLytPolygon:
    case kLytPolyline:
    case kLytText:
    case kLytMap:
    case kLytGroup:
    case kLytDirection:
    case kLytPoint:
    case kLytPicture:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Elements

LytElement::~LytElement() = default;

// document_ is left out on purpose of the copied fields: it stays null, so a clone belongs to no
// layout until it is inserted into one or added to a group.
LytElement::LytElement(const LytElement& other)
    : frame_(other.frame_), kind_(other.kind_), name_(other.name_), option9_(other.option9_),
      style_(other.style_)
{
}

void LytElement::Operation4(const LytRect& frame)
{
    frame_ = frame.Normalized();
}

// Works through the virtual Bounds and Operation4, so points and group members move too. The size
// is unchanged, which reduces the stretching to a shift.
void LytElement::Offset(double dx, double dy)
{
    LytRect r = Bounds();
    r.Offset(dx, dy);
    Operation4(r);
}

// Computed from the points on each call, so the stored frame counts only while there are no
// points. A single point gives a frame of zero size.
LytRect LytPolyShape::Bounds() const
{
    if (points_.IsEmpty())
        return frame_;
    LytRect r{points_.Item(1).X, points_.Item(1).Y, points_.Item(1).X, points_.Item(1).Y};
    for (const Point& p : points_.Data())
        r = r.United({p.X, p.Y, p.X, p.Y});
    return r;
}

void LytPolyShape::Operation4(const LytRect& frame)
{
    const LytRect to = frame.Normalized();
    // Taken before the loop, because Bounds reads the very points the loop changes.
    const LytRect from = Bounds();
    for (Point& p : points_.Data()) {
        // Each axis is stretched on its own, so proportions may change. If all points share one x,
        // they land on the new left edge and the shape stays without width.
        p.X = Stretch(p.X, from.Left, from.Width(), to.Left, to.Width());
        p.Y = Stretch(p.Y, from.Top, from.Height(), to.Top, to.Height());
    }
    frame_ = to;
}

void LytPolyShape::Operation13(const engine::Points& points)
{
    points_ = points;
    // With an empty list Bounds returns the old frame_, so a shape that loses its points keeps the
    // frame last stored.
    frame_ = Bounds();
}

LytText::LytText() : LytElement(kLytText)
{
    textStyle_.FontName = QStringLiteral("Arial");
    textStyle_.FixedSize = true;
    textStyle_.FixedFontSize = 35;
    textStyle_.Transparent = true;
}

double LytText::LineHeight() const
{
    const double h = textStyle_.FixedSize ? textStyle_.FixedFontSize : textStyle_.FontHeight;
    // The finite check also turns NaN and infinity into 0, so callers need to handle only zero as
    // the case without a height.
    return std::isfinite(h) && h > 0 ? h : 0.0;
}

LytMap::LytMap() : LytElement(kLytMap) {}

bool LytMap::SetScale(double scale)
{
    // MapUnitsPerPageUnit divides by the scale, so zero must never be stored. A refused value
    // leaves the former scale in place.
    if (!std::isfinite(scale) || scale <= 0.0)
        return Fail(QStringLiteral("The scale of a map element must be positive"), false);
    scale_ = scale;
    return true;
}

void LytMap::ZoomTo(double x, double y)
{
    if (std::isfinite(x) && std::isfinite(y))
        center_ = {x, y};
}

Rect LytMap::ViewBounds() const
{
    // At scale 0.002 a page unit covers 0.05 map units, so a frame 1000 units (100 mm) wide shows
    // 50 map units.
    const double k = MapUnitsPerPageUnit();
    const double hw = Bounds().Width() * k / 2.0, hh = Bounds().Height() * k / 2.0;
    // Map y grows upwards while page y grows downwards, hence the top is the centre plus half the
    // height.
    return {center_.X - hw, center_.Y + hh, center_.X + hw, center_.Y - hh};
}

bool LytMap::SetViewBounds(const Rect& bounds)
{
    // The sides may come in either order; they are sorted here, and bottom is the smaller y.
    const double l = std::min(bounds.Left, bounds.Right), r = std::max(bounds.Left, bounds.Right);
    const double b = std::min(bounds.Top, bounds.Bottom), t = std::max(bounds.Top, bounds.Bottom);
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(b) || !std::isfinite(t))
        return Fail(QStringLiteral("The view of a map element must be finite"), false);
    center_ = {(l + r) / 2.0, (b + t) / 2.0};
    const LytRect f = Bounds();
    // A rectangle shrunk to a point gives no extent to fit, so the view is only centred on it and
    // the scale stays.
    if (r - l <= 0.0 && t - b <= 0.0)
        return true;
    // The largest scale at which both sides fit: page units x 1e-4 metres / map extent.
    double scale = std::numeric_limits<double>::infinity();
    // For a frame of 1000 x 500 and a map area of 100 x 100 the width allows 0.001 and the height
    // 0.0005. The smaller one wins, and the view then spans 200 x 100 map units.
    if (r - l > 0.0 && f.Width() > 0.0)
        scale = std::min(scale, f.Width() * 1e-4 / (r - l));
    if (t - b > 0.0 && f.Height() > 0.0)
        scale = std::min(scale, f.Height() * 1e-4 / (t - b));
    // Scale is still infinite when no side had both a map extent and a frame extent; the old scale
    // is then kept.
    if (std::isfinite(scale) && scale > 0.0)
        scale_ = scale;
    return true;
}

// Needs an element that belongs to a layout with a connected workspace. Without either, the lookup
// is skipped and the call fails just as for an unknown map name.
bool LytMap::ViewEntire()
{
    Workspace* ws = Document() ? Document()->ConnectedWorkspace() : nullptr;
    const StoredMap* map = ws ? ws->Maps().Item(mapName_) : nullptr;
    if (!map)
        return Fail(QStringLiteral("No stored map \"%1\"").arg(mapName_), false);
    Rect all = Rect::Empty();
    for (const LayerPtr& layer : map->Layers) {
        // Hidden layers and layers without a dataset or records add nothing to the extent, so they
        // cannot enlarge the view.
        if (!layer->Visible() || !layer->Dataset() || layer->Dataset()->RecordCount() <= 0)
            continue;
        all.Unite(layer->Dataset()->Bounds());
    }
    if (all.IsEmpty())
        return Fail(QStringLiteral("The stored map \"%1\" shows nothing").arg(mapName_), false);
    return SetViewBounds(all);
}

LytGroup::LytGroup() : LytElement(kLytGroup) {}
LytGroup::~LytGroup() = default;

// The group owns its members through unique pointers, so a copy clones each of them, nested groups
// included. The clones have no document, like the copied group itself.
LytGroup::LytGroup(const LytGroup& other) : LytElement(other)
{
    for (const LytElementPtr& m : other.members_)
        members_.push_back(m->Clone());
}

LytRect LytGroup::Bounds() const
{
    // An empty group falls back on the frame last stored, for example after TakeAll.
    if (members_.empty())
        return frame_;
    LytRect r = members_.front()->Bounds();
    for (const LytElementPtr& m : members_)
        r = r.United(m->Bounds());
    return r;
}

void LytGroup::Operation4(const LytRect& frame)
{
    const LytRect to = frame.Normalized();
    // The old union is fixed before any member moves; read inside the loop it would shift with
    // each member already placed.
    const LytRect from = Bounds();
    for (const LytElementPtr& m : members_) {
        const LytRect b = m->Bounds();
        // When a group spanning 0 to 100 is stretched to 0 to 200, a member at 20 to 50 goes to 40
        // to 100. Nested groups pass the new frame on to their own members.
        LytRect n{Stretch(b.Left, from.Left, from.Width(), to.Left, to.Width()),
                  Stretch(b.Top, from.Top, from.Height(), to.Top, to.Height()),
                  Stretch(b.Right, from.Left, from.Width(), to.Left, to.Width()),
                  Stretch(b.Bottom, from.Top, from.Height(), to.Top, to.Height())};
        m->Operation4(n);
    }
    frame_ = to;
}

LytElement* LytGroup::Item(int index) const
{
    return index >= 1 && index <= Count() ? members_[static_cast<size_t>(index - 1)].get()
                                          : nullptr;
}

LytElement* LytGroup::Add(LytElementPtr element)
{
    if (!element)
        return nullptr;
    // The member takes over the group's document, which is null while the group stands outside a
    // layout. Inserting the group later sets it for the members through SetDocument.
    element->SetDocument(Document());
    members_.push_back(std::move(element));
    frame_ = Bounds();
    return members_.back().get();
}

// Ownership passes to the caller, and the elements no longer point to a document. The group itself
// remains, empty, with its stored frame.
std::vector<LytElementPtr> LytGroup::TakeAll()
{
    std::vector<LytElementPtr> out = std::move(members_);
    members_.clear();
    for (LytElementPtr& m : out)
        m->SetDocument(nullptr);
    return out;
}

// Passed down recursively, so members at any depth name the same layout as the group that holds
// them.
void LytGroup::SetDocument(LayoutDocument* document)
{
    LytElement::SetDocument(document);
    for (const LytElementPtr& m : members_)
        m->SetDocument(document);
}

LytDirection::LytDirection() : LytElement(kLytDirection) {}

LytPicture::LytPicture() : LytElement(kLytPicture) {}

void LytPicture::SetOption11(const QString& path)
{
    // Setting the same path again keeps the image already read; a different path drops it, and the
    // next call of Image reads the new file.
    if (path == file_)
        return;
    file_ = path;
    loaded_ = false;
    image_ = QImage();
}

const QImage& LytPicture::Image() const
{
    if (!loaded_) {
        // Set before reading, so a file that fails is tried once and not again at every call. The
        // null image then stands until the path changes.
        loaded_ = true;
        QImageReader reader(file_);
        // Applies the orientation stored in the file's metadata, so a photo taken sideways comes
        // out upright.
        reader.setAutoTransform(true);
        image_ = file_.isEmpty() ? QImage() : reader.read();
    }
    return image_;
}

// The element has neither a document nor the layout's default style yet; LytElements::Add supplies
// both.
LytElementPtr MakeLytElement(int kind)
{
    switch (kind) {
    case kLytLine:
    case kLytRectangle:
    case kLytEllipse:
    case kLytRoundRect:
    case kLytLineUp:
    case kLytPoint:
        return std::make_unique<LytShape>(kind);
    case kLytPolygon:
    case kLytPolyline:
        return std::make_unique<LytPolyShape>(kind);
    case kLytText:
        return std::make_unique<LytText>();
    case kLytMap:
        return std::make_unique<LytMap>();
    case kLytGroup:
        return std::make_unique<LytGroup>();
    case kLytDirection:
        return std::make_unique<LytDirection>();
    case kLytPicture:
        return std::make_unique<LytPicture>();
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// LytElements

LytElements::~LytElements() = default;

LytElement* LytElements::Item(int index) const
{
    return index >= 1 && index <= Count() ? list_[static_cast<size_t>(index - 1)].get() : nullptr;
}

// Compares addresses without following the pointer. Members of a group are not found, which is how
// the selection keeps them out.
int LytElements::IndexOf(const LytElement* element) const
{
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == element)
            return static_cast<int>(i) + 1;
    return 0;
}

LytElement* LytElements::Add(int kind)
{
    LytElementPtr e = MakeLytElement(kind);
    if (!e)
        return Fail(QStringLiteral("Unknown layout element kind %1").arg(kind), nullptr);
    e->SetStyle(document_.DefaultStyle());
    // Count() + 1 lies outside the range Insert accepts as a position, so the element goes to the
    // end.
    return Insert(Count() + 1, std::move(e));
}

LytElement* LytElements::Insert(int index, LytElementPtr element)
{
    if (!element)
        return nullptr;
    element->SetDocument(&document_);
    const size_t at =
        index >= 1 && index <= Count() ? static_cast<size_t>(index - 1) : list_.size();
    // The raw pointer is kept before ownership moves into the list; the element itself does not
    // move, so the pointer stays valid.
    LytElement* raw = element.get();
    list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
    return raw;
}

LytElementPtr LytElements::Take(const LytElement* element)
{
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->get() != element)
            continue;
        // The selection holds plain pointers, so it must forget the element before the caller, who
        // now owns it, can destroy it.
        document_.Selection().Remove(element);
        LytElementPtr out = std::move(*it);
        list_.erase(it);
        out->SetDocument(nullptr);
        return out;
    }
    return nullptr;
}

void LytElements::Clear()
{
    // Must come before the list is cleared, or the selection would be left with pointers to
    // destroyed elements.
    document_.Selection().Clear();
    list_.clear();
}

// ---------------------------------------------------------------------------------------------
// LytSelection

LytElement* LytSelection::Item(int index) const
{
    return index >= 1 && index <= Count() ? list_[static_cast<size_t>(index - 1)] : nullptr;
}

bool LytSelection::Contains(const LytElement* element) const
{
    return std::find(list_.begin(), list_.end(), element) != list_.end();
}

bool LytSelection::Add(LytElement* element)
{
    if (!element || Contains(element) || document_.Elements().IndexOf(element) == 0)
        return false;
    list_.push_back(element);
    return true;
}

bool LytSelection::Remove(const LytElement* element)
{
    const auto it = std::find(list_.begin(), list_.end(), element);
    if (it == list_.end())
        return false;
    list_.erase(it);
    return true;
}

// The selection follows layout order, so the first drawn element becomes the reference for
// alignment.
void LytSelection::SelectAll()
{
    list_.clear();
    for (int i = 1; i <= document_.Elements().Count(); ++i)
        list_.push_back(document_.Elements().Item(i));
}

void LytSelection::Delete()
{
    // Take also removes from the selection, so the loop runs over a copy. The pointer Take returns
    // is dropped at once, which destroys the element.
    const std::vector<LytElement*> doomed = list_;
    list_.clear();
    for (LytElement* e : doomed)
        document_.Elements().Take(e);
}

void LytSelection::Group()
{
    if (list_.size() < 2)
        return;
    LytElements& elements = document_.Elements();
    // Members in layout order, so that the group draws them as before.
    std::vector<LytElement*> ordered = list_;
    std::sort(ordered.begin(), ordered.end(), [&](const LytElement* a, const LytElement* b) {
        return elements.IndexOf(a) < elements.IndexOf(b);
    });
    // The position of the lowest selected element; the others lie behind it, so taking them out
    // does not shift it. With A B C D and B and D selected, it is 2, and the result is A, group,
    // C.
    const int at = elements.IndexOf(ordered.front());
    auto group = std::make_unique<LytGroup>();
    group->SetStyle(document_.DefaultStyle());
    // Take shrinks list_ through the selection, but ordered is a copy and is not affected.
    for (LytElement* e : ordered)
        group->Add(elements.Take(e));
    list_.clear();
    list_.push_back(elements.Insert(at, std::move(group)));
}

// Opens one level only: a group inside a group comes out as a group. Selected elements that are
// not groups stay selected, and an empty group simply disappears.
void LytSelection::Ungroup()
{
    LytElements& elements = document_.Elements();
    std::vector<LytElement*> result;
    const std::vector<LytElement*> chosen = list_;
    list_.clear();
    for (LytElement* e : chosen) {
        auto* group = dynamic_cast<LytGroup*>(e);
        if (!group) {
            result.push_back(e);
            continue;
        }
        int at = elements.IndexOf(group);
        // The members must be out before the next step, because the result of Take is discarded
        // and the group is destroyed with whatever it still holds.
        std::vector<LytElementPtr> members = group->TakeAll();
        elements.Take(group);
        // Members fill the group's place in order. With A, group(B, D), C the position starts at
        // 2, and the layout becomes A B D C.
        for (LytElementPtr& m : members)
            result.push_back(elements.Insert(at++, std::move(m)));
    }
    list_ = result;
}

namespace {

// Calls f with the first selected element's frame and a copy of each other frame, then applies the
// changed copy through Operation4. The first element is never changed; with fewer than two nothing
// happens.
template <typename F> void ForOthers(const std::vector<LytElement*>& list, F f)
{
    if (list.empty())
        return;
    const LytRect ref = list.front()->Bounds();
    for (size_t i = 1; i < list.size(); ++i) {
        LytRect r = list[i]->Bounds();
        f(ref, r);
        list[i]->Operation4(r);
    }
}

} // namespace

void LytSelection::AlignTop()
{
    ForOthers(list_, [](const LytRect& ref, LytRect& r) { r.Offset(0, ref.Top - r.Top); });
}

void LytSelection::AlignBottom()
{
    ForOthers(list_, [](const LytRect& ref, LytRect& r) { r.Offset(0, ref.Bottom - r.Bottom); });
}

void LytSelection::AlignLeft()
{
    ForOthers(list_, [](const LytRect& ref, LytRect& r) { r.Offset(ref.Left - r.Left, 0); });
}

void LytSelection::AlignRight()
{
    ForOthers(list_, [](const LytRect& ref, LytRect& r) { r.Offset(ref.Right - r.Right, 0); });
}

void LytSelection::SameWidth()
{
    ForOthers(list_, [](const LytRect& ref, LytRect& r) {
        // A reference without width, such as a vertical line, counts as one unit wide, so the
        // others are not collapsed to nothing.
        r.Right = r.Left + std::max(ref.Width(), kMinExtent);
    });
}

void LytSelection::SameHeight()
{
    ForOthers(list_, [](const LytRect& ref, LytRect& r) {
        r.Bottom = r.Top + std::max(ref.Height(), kMinExtent);
    });
}

void LytSelection::CenterVertical()
{
    if (list_.size() == 1) {
        LytRect r = list_.front()->Bounds();
        // On an A4 portrait page the middle is 1485, so an element centred at 500 moves down by
        // 985.
        r.Offset(0, document_.Page().PageHeight() / 2.0 - r.CenterY());
        list_.front()->Operation4(r);
        return;
    }
    ForOthers(list_,
              [](const LytRect& ref, LytRect& r) { r.Offset(0, ref.CenterY() - r.CenterY()); });
}

void LytSelection::CenterHorizontal()
{
    if (list_.size() == 1) {
        LytRect r = list_.front()->Bounds();
        r.Offset(document_.Page().PageWidth() / 2.0 - r.CenterX(), 0);
        list_.front()->Operation4(r);
        return;
    }
    ForOthers(list_,
              [](const LytRect& ref, LytRect& r) { r.Offset(ref.CenterX() - r.CenterX(), 0); });
}

// ---------------------------------------------------------------------------------------------
// Page, guides, document

namespace {

struct PaperEntry {
    int code;
    double width, height; // portrait, tenths of a millimetre
    const char* name;
};

// SetPageSize compares with these sizes exactly, and PaperCodes lists them in this order.
constexpr PaperEntry kPapers[] = {
    {kPaperA5, 1480, 2100, "А5"},         {kPaperA4, 2100, 2970, "А4"},
    {kPaperA3, 2970, 4200, "А3"},         {kPaperA2, 4200, 5940, "А2"},
    {kPaperLetter, 2159, 2794, "Letter"},
};

} // namespace

bool LytPage::PaperSize(int paperCode, double& width, double& height)
{
    for (const PaperEntry& p : kPapers) {
        if (p.code == paperCode) {
            width = p.width;
            height = p.height;
            return true;
        }
    }
    return false;
}

QString LytPage::PaperName(int paperCode)
{
    for (const PaperEntry& p : kPapers)
        if (p.code == paperCode)
            return QString::fromUtf8(p.name);
    return QStringLiteral("Свой размер");
}

std::vector<int> LytPage::PaperCodes()
{
    std::vector<int> codes;
    for (const PaperEntry& p : kPapers)
        codes.push_back(p.code);
    codes.push_back(kPaperCustom);
    return codes;
}

bool LytPage::SetOption1(int paperCode)
{
    double w = 0, h = 0;
    if (PaperSize(paperCode, w, h)) {
        paper_ = paperCode;
        // The table holds portrait sizes, so landscape swaps them: A4 becomes 2970 x 2100.
        width_ = orientation_ == kLandscape ? h : w;
        height_ = orientation_ == kLandscape ? w : h;
        return true;
    }
    if (!(width_ > 0 && height_ > 0))
        return Fail(QStringLiteral("The page has no size"), false);
    paper_ = paperCode;
    return true;
}

bool LytPage::SetOption8(int orientation)
{
    if (orientation != kPortrait && orientation != kLandscape)
        return Fail(QStringLiteral("Unknown page orientation %1").arg(orientation), false);
    // Sides are swapped only on a real change, so setting the same orientation twice does not turn
    // the page back.
    if (orientation != orientation_) {
        std::swap(width_, height_);
        orientation_ = orientation;
    }
    return true;
}

bool LytPage::SetPageSize(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width < 100.0 || height < 100.0)
        return Fail(QStringLiteral("A page is at least 10 mm wide and high"), false);
    width_ = width;
    height_ = height;
    // The orientation follows from the sides; a square page counts as portrait.
    orientation_ = width > height ? kLandscape : kPortrait;
    double w = 0, h = 0;
    paper_ = kPaperCustom;
    for (const PaperEntry& p : kPapers) {
        w = p.width;
        h = p.height;
        // Both ways round match, so 2970 x 2100 is recognised as A4, with landscape already set
        // above. The comparison is exact: 2101 x 2970 stays a custom size.
        if ((w == width && h == height) || (h == width && w == height)) {
            paper_ = p.code;
            break;
        }
    }
    return true;
}

// The values are checked one by one but not against each other: the code is not looked up and the
// orientation is not derived from the sides. The margins are not touched.
bool LytPage::Assign(int paperCode, int orientation, double width, double height)
{
    if (orientation != kPortrait && orientation != kLandscape)
        return Fail(QStringLiteral("Unknown page orientation %1").arg(orientation), false);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 100.0 || height < 100.0)
        return Fail(QStringLiteral("A page is at least 10 mm wide and high"), false);
    paper_ = paperCode;
    orientation_ = orientation;
    width_ = width;
    height_ = height;
    return true;
}

const LytRulerLine* LytRulerLines::Item(int index) const
{
    // The pointer leads into the vector, so it holds only until the guide lines are next changed.
    return index >= 1 && index <= Count() ? &list_[static_cast<size_t>(index - 1)] : nullptr;
}

bool LytRulerLines::Add(int orientation, double position)
{
    if ((orientation != 1 && orientation != 2) || !std::isfinite(position))
        return Fail(QStringLiteral("A guide line is vertical (1) or horizontal (2)"), false);
    list_.push_back({orientation, position});
    return true;
}

bool LytRulerLines::Remove(int index)
{
    if (index < 1 || index > Count())
        return false;
    list_.erase(list_.begin() + index - 1);
    return true;
}

// Both collections keep a reference to this document, which is why it can be neither copied nor
// moved. Their constructors only store it and call nothing on it yet.
LayoutDocument::LayoutDocument() : elements_(*this), selection_(*this) {}

LayoutDocument::~LayoutDocument()
{
    selection_.Clear();
}

void LayoutDocument::SetGridSpacing(double mm)
{
    // A spacing that is zero, negative or not finite is ignored without an error, and the former
    // one stays.
    if (std::isfinite(mm) && mm > 0)
        gridSpacing_ = mm;
}

void LayoutDocument::Reset()
{
    // Clears the selection as well, so no pointer to a removed element remains.
    elements_.Clear();
    rulers_.Clear();
    // A fresh page also brings back the default margins of 5 mm.
    page_ = LytPage();
}

} // namespace engine
