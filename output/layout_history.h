#pragma once

// Plain copies of layout elements and the preview's own edit history of whole-layout
// snapshots. The layout control changes elements by itself (drags, resizes, drawing), so the
// preview notices such changes by comparing snapshots with a baseline, and undoes, redoes and
// pastes by making elements again from the copies. Styles are kept as StyleStrings.

#include "engine/geometry_types.h"
#include "engine/layout_model.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace output {

// The snapshot of one element. Every kind is kept whole; groups keep their members, groups
// inside groups included, so nothing is lost on undo, redo or paste.
struct myLytElementBase {
    QString Name;
    bool Option9 = false;
    QString StyleText;
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    int Kind = 0;
    double MapScale = 0.0;
    int MapOption16 = 0;
    QString MapName;
    double ViewLeft = 0.0;
    double ViewTop = 0.0;
    double ViewRight = 0.0;
    double ViewBottom = 0.0;
    engine::Points Points;
    int TextOption12 = 0;
    std::int16_t TextOption13 = 0;
    QString TextStyleText;
    QString Text;
    int TextOption14 = 0;
    double TextOption16 = 0.0;
    int DirOption12 = 0;
    int DirOption11 = 0;
    QString Type16Option11;
    // The members of a group.
    std::vector<myLytElementBase> Children;
    int ChildCount = 0;
};

// A top-level element's snapshot is the same record.
using myLytElement = myLytElementBase;

// One undo state: the whole layout and the template it belongs to. A non-empty HistoryFile
// marks the entry as valid (no file is written under that name).
struct myLytHistory {
    std::vector<myLytElement> Elements;
    int ElementCount = 0;
    QString TemplatePath;
    QString HistoryFile;
};

// The point lists of the shapes, with their frames, taken before grouping.
struct ShapeCache {
    int Count = 0;
    std::vector<engine::Points> Points;
    std::vector<engine::LytRect> Frames;
};

// The StyleString writer and reader of a kind (0, 4, 6, 7, 8, 14, 16 line styles; 1, 2, 3,
// 5 region styles; 15 point styles; none for groups).
QString StyleTextOf(int kind, const engine::Style& style);
void StyleFromText(int kind, const QString& text, engine::Style& style);

// The snapshot of an element; cache, when given, lends the points of a shape that has none.
bool ReadElementBase(const engine::LytElement& element, myLytElementBase& rec,
                     const ShapeCache* cache = nullptr);
bool ReadElement(const engine::LytElement& element, myLytElement& rec,
                 const ShapeCache* cache = nullptr);
// An element made from a snapshot, not yet in a layout; new elements start with defaultStyle.
engine::LytElementPtr MakeElement(const myLytElementBase& rec, const engine::Style& defaultStyle);
// The element made from a snapshot, added at the end of the layout; null for an unknown kind.
engine::LytElement* CreateElement(engine::LayoutDocument& layout, const myLytElement& rec);
// Snapshots compared field by field (numbers exactly, texts case-sensitively), with members.
bool SameElement(const myLytElementBase& a, const myLytElementBase& b);

// The preview's history, baseline, shape cache and element clipboard over one layout.
class LayoutHistory {
public:
    explicit LayoutHistory(engine::LayoutDocument& layout) : layout_(layout) {}

    // New baseline from the layout; LayoutChanged: the layout differs from it.
    void TakeBaseline();
    [[nodiscard]] bool LayoutChanged() const;

    // A new entry of the layout for the template (the redo tail dropped first).
    void PushHistory(const QString& templatePath);
    void TruncateHistory();
    // The entries of the templates of folder from belong to the same templates in folder to
    // (the templates went into a copy of their folder).
    void MoveTemplateFolder(const QString& from, const QString& to);
    // The entries of the template lose their content (kept in the count); no current entry.
    void InvalidateTemplateHistory(const QString& templatePath);
    // The nearest valid entry of the template below (above) the current one becomes current.
    bool FindUndoStep(const QString& templatePath);
    bool FindRedoStep(const QString& templatePath);
    // The layout made again from entry index (0-based): the selection emptied, every element
    // removed, then the entry's elements made in order.
    void RestoreHistory(int index);
    void ClearHistory();

    void CacheShapePoints();

    // The clipboard: the selected elements (false when none is selected); pasting makes them
    // again at their places and selects them (false when the clipboard is empty).
    bool CopySelection();
    bool PasteClipboard();

    [[nodiscard]] const std::vector<myLytHistory>& History() const { return history_; }
    [[nodiscard]] int HistoryCount() const { return static_cast<int>(history_.size()); }
    [[nodiscard]] int HistoryIndex() const { return historyIndex_; }
    [[nodiscard]] int BaselineCount() const { return static_cast<int>(baseline_.size()); }
    [[nodiscard]] int ClipboardCount() const { return static_cast<int>(clipboard_.size()); }
    [[nodiscard]] const ShapeCache& Cache() const { return cache_; }

private:
    std::vector<myLytElement> Snapshot() const;

    engine::LayoutDocument& layout_;
    std::vector<myLytHistory> history_;
    int historyIndex_ = -1;
    std::vector<myLytElement> baseline_;
    ShapeCache cache_;
    std::vector<myLytElement> clipboard_;
};

} // namespace output
