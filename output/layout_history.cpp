/*
 * Turns layout elements into plain records and back, and builds change detection, undo and redo
 * steps and a clipboard on those records. ReadElement fills a record, MakeElement builds a
 * detached element from one, and CreateElement appends it to the layout. LayoutHistory reads
 * through one shared cache of shape points, so CacheShapePoints has to run before any reading that
 * depends on it. Steps of all templates lie in one list with historyIndex_ as the current one; the
 * Find methods only move that index, and RestoreHistory rebuilds the elements.
 */
#include "output/layout_history.h"

#include "common/global_var.h"
#include "common/text_routines.h"
#include "styles/style_codec.h"

namespace output {

using namespace engine;

// The kind picks the codec, and StyleFromText must group the kinds in the same way, or a text
// would be parsed by a codec that did not write it. Kinds not listed, such as texts and maps, use
// the line codec.
QString StyleTextOf(int kind, const Style& style)
{
    switch (kind) {
    case kLytRectangle:
    case kLytEllipse:
    case kLytRoundRect:
    case kLytPolygon:
        return styles::RegionStyleToStr(style);
    case kLytPoint:
        return styles::PointStyleToStr(style);
    case kLytGroup:
        return QString();
    default:
        return styles::LineStyleToStr(style);
    }
}

// For a group the style passed in is left untouched.
void StyleFromText(int kind, const QString& text, Style& style)
{
    switch (kind) {
    case kLytRectangle:
    case kLytEllipse:
    case kLytRoundRect:
    case kLytPolygon:
        styles::StrToRegionStyle(text, style);
        break;
    case kLytPoint:
        styles::StrToPointStyle(text, style);
        break;
    case kLytGroup:
        break;
    default:
        styles::StrToLineStyle(text, style);
        break;
    }
}

// Copies the common fields first, then those of the one branch that fits the element's dynamic
// type. The cache may be null, in which case a shape without points stays without them.
bool ReadElementBase(const LytElement& e, myLytElementBase& rec, const ShapeCache* cache)
{
    rec = myLytElementBase();
    rec.Kind = e.ElementType();
    rec.Name = e.Name();
    rec.Option9 = e.Option9();
    const LytRect b = e.Bounds();
    rec.Left = b.Left;
    rec.Top = b.Top;
    rec.Right = b.Right;
    rec.Bottom = b.Bottom;
    rec.StyleText = StyleTextOf(rec.Kind, e.Style());

    if (const auto* poly = dynamic_cast<const LytPolyShape*>(&e)) {
        rec.Points = poly->Operation12();
        // A shape that returns no points is looked up by its frame. All four sides must be equal
        // and the first match is taken, so a shape moved or resized since CacheShapePoints finds
        // nothing under its new frame.
        if (rec.Points.IsEmpty() && cache) {
            for (int i = 0; i < cache->Count; ++i) {
                const LytRect& f = cache->Frames[static_cast<size_t>(i)];
                if (f.Left == rec.Left && f.Top == rec.Top && f.Right == rec.Right &&
                    f.Bottom == rec.Bottom) {
                    rec.Points = cache->Points[static_cast<size_t>(i)];
                    break;
                }
            }
        }
    } else if (const auto* text = dynamic_cast<const LytText*>(&e)) {
        // The layout reports a text's frame as it is shown, turned or not, so the frame is
        // kept as read and made again unchanged.
        rec.TextOption12 = text->Option12();
        rec.TextOption13 = text->Option13();
        rec.TextStyleText = styles::TextStyleToStr(text->TextStyle(), false);
        rec.Text = text->Text();
        rec.TextOption14 = text->Option14();
        rec.TextOption16 = text->Option16();
    } else if (const auto* map = dynamic_cast<const LytMap*>(&e)) {
        rec.MapScale = map->Scale();
        rec.MapOption16 = map->Option16();
        rec.MapName = map->MapName();
        const Rect v = map->ViewBounds();
        rec.ViewLeft = v.Left;
        rec.ViewTop = v.Top;
        rec.ViewRight = v.Right;
        rec.ViewBottom = v.Bottom;
    } else if (const auto* group = dynamic_cast<const LytGroup*>(&e)) {
        rec.ChildCount = group->Count();
        rec.Children.resize(static_cast<size_t>(rec.ChildCount));
        // Engine items count from 1 and records from 0, so Item(3) fills Children[2]. Nested
        // groups are read by the same recursion.
        for (int i = 1; i <= group->Count(); ++i)
            ReadElementBase(*group->Item(i), rec.Children[static_cast<size_t>(i - 1)], cache);
    } else if (const auto* dir = dynamic_cast<const LytDirection*>(&e)) {
        rec.DirOption12 = dir->Option12();
        rec.DirOption11 = dir->Option11();
    } else if (const auto* pic = dynamic_cast<const LytPicture*>(&e)) {
        rec.Type16Option11 = pic->Option11();
    }
    return true;
}

bool ReadElement(const LytElement& e, myLytElement& rec, const ShapeCache* cache)
{
    return ReadElementBase(e, rec, cache);
}

// Gives a detached element owned by the caller, or null when no element can be made for the kind.
// The default style goes in first; except for groups, the recorded style then replaces it.
LytElementPtr MakeElement(const myLytElementBase& rec, const Style& defaultStyle)
{
    LytElementPtr e = MakeLytElement(rec.Kind);
    if (!e)
        return nullptr;
    e->SetStyle(defaultStyle);
    e->SetName(rec.Name);
    e->SetOption9(rec.Option9);
    if (auto* group = dynamic_cast<LytGroup*>(e.get())) {
        // A group is its members; its style is the engine's.
        for (const myLytElementBase& child : rec.Children)
            group->Add(MakeElement(child, defaultStyle));
        // Leaves before the frame and style steps, so the bounds recorded for a group are not
        // applied; its members bring their own frames.
        return e;
    }
    const LytRect frame{rec.Left, rec.Top, rec.Right, rec.Bottom};
    e->Operation4(frame);
    Style style;
    StyleFromText(rec.Kind, rec.StyleText, style);
    e->SetStyle(style);

    if (auto* poly = dynamic_cast<LytPolyShape*>(e.get())) {
        // Without recorded points the shape stays as the frame above left it.
        if (!rec.Points.IsEmpty())
            poly->Operation13(rec.Points);
    } else if (auto* text = dynamic_cast<LytText*>(e.get())) {
        text->SetOption12(rec.TextOption12);
        text->SetOption13(rec.TextOption13);
        TextStyle ts;
        styles::StrToTextStyle(rec.TextStyleText, ts);
        text->SetTextStyle(ts);
        text->SetText(rec.Text);
        text->SetOption14(rec.TextOption14);
        text->SetOption16(rec.TextOption16);
        // With a TextOption16 of 90, for example, the frame is passed again once the option and
        // the text are set; with 0 or 270 the first call stands.
        if (rec.TextOption16 != 0 && rec.TextOption16 != 270)
            text->Operation4(frame);
    } else if (auto* map = dynamic_cast<LytMap*>(e.get())) {
        map->SetMapName(rec.MapName);
        map->SetOption16(rec.MapOption16);
        map->SetViewBounds({rec.ViewLeft, rec.ViewTop, rec.ViewRight, rec.ViewBottom});
        map->SetScale(rec.MapScale);
    } else if (auto* dir = dynamic_cast<LytDirection*>(e.get())) {
        dir->SetOption12(rec.DirOption12);
        dir->SetOption11(rec.DirOption11);
    } else if (auto* pic = dynamic_cast<LytPicture*>(e.get())) {
        pic->SetOption11(rec.Type16Option11);
    }
    return e;
}

// Count() + 1 is the place after the last item, so with four elements the new one becomes the
// fifth, and records made in sequence keep their order. The layout takes ownership; the returned
// pointer is only for reference.
LytElement* CreateElement(LayoutDocument& layout, const myLytElement& rec)
{
    LytElementPtr e = MakeElement(rec, layout.DefaultStyle());
    if (!e)
        return nullptr;
    return layout.Elements().Insert(layout.Elements().Count() + 1, std::move(e));
}

// Coordinates are compared exactly, without a tolerance, and styles by their text form.
bool SameElement(const myLytElementBase& a, const myLytElementBase& b)
{
    if (a.Kind != b.Kind || a.Name != b.Name || a.Option9 != b.Option9 || a.Left != b.Left ||
        a.Top != b.Top || a.Right != b.Right || a.Bottom != b.Bottom || a.StyleText != b.StyleText)
        return false;
    // Only the fields that ReadElementBase fills for the kind are compared; kinds without fields
    // of their own are settled by the common ones above.
    switch (a.Kind) {
    case kLytPolygon:
    case kLytPolyline:
        return a.Points == b.Points;
    case kLytText:
        return a.TextOption12 == b.TextOption12 && a.TextOption13 == b.TextOption13 &&
               a.TextStyleText == b.TextStyleText && a.Text == b.Text &&
               a.TextOption14 == b.TextOption14 && a.TextOption16 == b.TextOption16;
    case kLytMap:
        return a.MapScale == b.MapScale && a.MapOption16 == b.MapOption16 &&
               a.MapName == b.MapName && a.ViewLeft == b.ViewLeft && a.ViewTop == b.ViewTop &&
               a.ViewRight == b.ViewRight && a.ViewBottom == b.ViewBottom;
    case kLytGroup:
        // The size check keeps the index valid for both lists. Members are compared by position,
        // so a changed order inside a group counts as a difference.
        if (a.Children.size() != b.Children.size())
            return false;
        for (size_t i = 0; i < a.Children.size(); ++i)
            if (!SameElement(a.Children[i], b.Children[i]))
                return false;
        return true;
    case kLytDirection:
        return a.DirOption12 == b.DirOption12 && a.DirOption11 == b.DirOption11;
    case kLytPicture:
        return a.Type16Option11 == b.Type16Option11;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// LayoutHistory

std::vector<myLytElement> LayoutHistory::Snapshot() const
{
    std::vector<myLytElement> out(static_cast<size_t>(layout_.Elements().Count()));
    for (int i = 1; i <= layout_.Elements().Count(); ++i)
        ReadElement(*layout_.Elements().Item(i), out[static_cast<size_t>(i - 1)], &cache_);
    return out;
}

// Sets the state that LayoutChanged measures against until the next call.
void LayoutHistory::TakeBaseline()
{
    baseline_ = Snapshot();
}

// Compares by position, so swapping two different elements is a change. Count and kind are tested
// first, which avoids reading a full record where they already differ. Reading goes through the
// same cache as the baseline, so cached points appear on both sides.
bool LayoutHistory::LayoutChanged() const
{
    const LytElements& elements = layout_.Elements();
    if (elements.Count() != BaselineCount())
        return true;
    for (int i = 1; i <= elements.Count(); ++i) {
        const myLytElement& base = baseline_[static_cast<size_t>(i - 1)];
        if (elements.Item(i)->ElementType() != base.Kind)
            return true;
        myLytElement now;
        ReadElement(*elements.Item(i), now, &cache_);
        if (!SameElement(now, base))
            return true;
    }
    return false;
}

void LayoutHistory::TruncateHistory()
{
    // An index of -1 means no current step, and then nothing is cut. With index 2 and six entries,
    // entries 0 to 2 stay and the last three go, whichever template they belong to.
    if (historyIndex_ != -1 && historyIndex_ + 1 < HistoryCount())
        history_.resize(static_cast<size_t>(historyIndex_ + 1));
}

// Steps after the current one are dropped first, so the new entry is both the last and the current
// one, and no redo step remains beyond it.
void LayoutHistory::PushHistory(const QString& templatePath)
{
    TruncateHistory();
    myLytHistory entry;
    entry.TemplatePath = templatePath;
    // Only the name is composed here. Being non-empty also matters: the Find methods pass over
    // entries whose HistoryFile is empty.
    entry.HistoryFile = common::GlobalVar().Settings.SessionDir + QStringLiteral("/History/") +
                        common::RandomDigits(15) + QStringLiteral(".lyt");
    entry.Elements = Snapshot();
    entry.ElementCount = static_cast<int>(entry.Elements.size());
    history_.push_back(std::move(entry));
    historyIndex_ = HistoryCount() - 1;
}

void LayoutHistory::MoveTemplateFolder(const QString& from, const QString& to)
{
    // The slash keeps a sibling with a longer name out of the match. Moving "a/b" to "c" turns
    // "a/b/x.lyt" into "c/x.lyt" but leaves "a/bc/x.lyt" alone.
    const QString prefix = from + QLatin1Char('/');
    for (myLytHistory& entry : history_)
        if (entry.TemplatePath.startsWith(prefix))
            entry.TemplatePath = to + QLatin1Char('/') + entry.TemplatePath.mid(prefix.size());
}

// Entries are emptied rather than erased, so the positions of the others hold. With the index at
// -1 neither undo nor redo finds a step, for any template, until PushHistory sets a current one.
void LayoutHistory::InvalidateTemplateHistory(const QString& templatePath)
{
    for (myLytHistory& entry : history_) {
        if (entry.TemplatePath != templatePath)
            continue;
        entry.HistoryFile.clear();
        entry.Elements.clear();
    }
    historyIndex_ = -1;
}

// Starts below the current entry, which stands for the present state. From index 4, with entry 3
// belonging to another template and entry 2 to this one, the index becomes 2. If nothing fits, it
// does not move.
bool LayoutHistory::FindUndoStep(const QString& templatePath)
{
    for (int i = historyIndex_ - 1; i >= 0; --i) {
        const myLytHistory& entry = history_[static_cast<size_t>(i)];
        if (entry.TemplatePath == templatePath && !entry.HistoryFile.isEmpty()) {
            historyIndex_ = i;
            return true;
        }
    }
    return false;
}

bool LayoutHistory::FindRedoStep(const QString& templatePath)
{
    // Without this test an index of -1 would start the search at 0 and offer the oldest entry as a
    // redo step.
    if (historyIndex_ < 0)
        return false;
    for (int i = historyIndex_ + 1; i < HistoryCount(); ++i) {
        const myLytHistory& entry = history_[static_cast<size_t>(i)];
        if (entry.TemplatePath == templatePath && !entry.HistoryFile.isEmpty()) {
            historyIndex_ = i;
            return true;
        }
    }
    return false;
}

// Does not touch historyIndex_; an index outside the list leaves the layout as it is.
void LayoutHistory::RestoreHistory(int index)
{
    if (index < 0 || index >= HistoryCount())
        return;
    // The selection is cleared while the elements it refers to still exist.
    layout_.Selection().Clear();
    layout_.Elements().Clear();
    const myLytHistory& entry = history_[static_cast<size_t>(index)];
    // Both limits are needed: an invalidated entry keeps its ElementCount although its Elements
    // are empty, and then nothing is created.
    for (int i = 0; i < entry.ElementCount && i < static_cast<int>(entry.Elements.size()); ++i)
        CreateElement(layout_, entry.Elements[static_cast<size_t>(i)]);
}

void LayoutHistory::ClearHistory()
{
    history_.clear();
    historyIndex_ = -1;
}

// Rebuilds the cache from nothing. Points and Frames run in parallel, with Count as their common
// length, and only top-level shapes are entered, not members of groups. The points are stored as
// returned at this moment.
void LayoutHistory::CacheShapePoints()
{
    cache_ = ShapeCache();
    for (int i = 1; i <= layout_.Elements().Count(); ++i) {
        const auto* poly = dynamic_cast<const LytPolyShape*>(layout_.Elements().Item(i));
        if (!poly)
            continue;
        cache_.Points.push_back(poly->Operation12());
        cache_.Frames.push_back(poly->Bounds());
        ++cache_.Count;
    }
}

// An empty selection leaves the earlier clipboard in place. The clipboard holds records, not
// elements, so it outlives deletion of the originals.
bool LayoutHistory::CopySelection()
{
    const LytSelection& selection = layout_.Selection();
    if (selection.Count() == 0)
        return false;
    clipboard_.assign(static_cast<size_t>(selection.Count()), myLytElement());
    for (int i = 1; i <= selection.Count(); ++i)
        ReadElement(*selection.Item(i), clipboard_[static_cast<size_t>(i - 1)], &cache_);
    return true;
}

// The copies get their recorded frames and become the new selection. The clipboard is kept, so
// pasting can be repeated; a record that yields no element is skipped, and the result is still
// true.
bool LayoutHistory::PasteClipboard()
{
    if (clipboard_.empty())
        return false;
    layout_.Selection().Clear();
    for (const myLytElement& rec : clipboard_)
        if (LytElement* e = CreateElement(layout_, rec))
            layout_.Selection().Add(e);
    return true;
}

} // namespace output
