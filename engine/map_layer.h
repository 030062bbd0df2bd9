#pragma once

#include "engine/geometry.h"
#include "engine/map_drawing.h"
#include "engine/style.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

class Dataset;
using DatasetPtr = std::shared_ptr<Dataset>;
class Recordset;

// A unique-value theme: records whose Expression field holds one of the values are drawn
// with that value's style instead of their own. Values are 1-based in the order added.
class LayerTheme {
public:
    // Forgets every value (the expression and visibility stay).
    void Clear();
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // The field whose text is classified, "type_" for the wall layer.
    QString Expression() const { return expression_; }
    void SetExpression(const QString& field);

    // Adds a value with the engine's default style; returns its index.
    int AddValue(const QString& value);
    int Count() const { return static_cast<int>(items_.size()); }
    // Empty outside 1..Count.
    QString ItemValue(int index) const;
    // A copy of the value's style; none outside 1..Count.
    std::optional<engine::Style> ItemStyle(int index) const;
    // The theme keeps a copy; false outside 1..Count.
    bool SetItemStyle(int index, const engine::Style& style);

    // The style that draws a record whose field holds value: the first value that equals it
    // exactly; null when none does or the theme is not in effect.
    const engine::Style* StyleFor(const QString& value) const;
    // In effect: visible, with an expression and at least one value.
    bool InEffect() const { return visible_ && !expression_.isEmpty() && !items_.empty(); }
    // The position StyleFor would take (0-based), -1 for none; and the style at it.
    int PositionOf(const QString& value) const;
    const engine::Style* StyleAt(int position) const;
    // Changes with every change of the values (not of their styles).
    quint64 Revision() const { return revision_; }

private:
    quint64 revision_ = 1;
    bool visible_ = true;
    QString expression_;
    std::vector<std::pair<QString, engine::Style>> items_;
    QHash<QString, int> index_; // value -> first position (0-based)
};

// One record of a layer, decoded for drawing and hit tests.
struct CachedRecord {
    qint64 id = 0;
    GeometryPtr geometry;
    std::vector<Shape> shapes;
    // Map bounds of the shapes; texts measured at boundsScale.
    Rect bounds = Rect::Empty();
    double boundsScale = 0.0;
    bool hasText = false;
    // The text of the theme's field (empty without a theme field).
    QString themeValue;
    // The theme value it matches (LayerTheme::PositionOf), for the theme revision below.
    int themePosition = -1;
};

// The decoded records of a layer's dataset, in dataset order (later ones are drawn over
// earlier ones). Nothing is read while the dataset's modification count and the theme field
// stay, so that a pan, a zoom or an overlay never touches the datasets; after a write only the
// records written are read again (by QmID), unless the dataset cannot tell which they are.
class LayerCache {
public:
    // Brings the cache up to date with the dataset. False (records dropped, Problem() set)
    // when the dataset is gone or cannot be read. Records whose geometry is missing, damaged
    // or has nothing to draw are skipped and counted.
    bool Update(const DatasetPtr& dataset, const QString& themeField);
    // The next Update reads the dataset again.
    void Invalidate() { valid_ = false; }
    void Clear();

    const std::vector<CachedRecord>& Records() const { return records_; }
    std::vector<CachedRecord>& Records() { return records_; }
    // Null when the record is not in the layer.
    const CachedRecord* Find(qint64 id) const;

    // Text bounds for fixed-size texts change with the scale.
    void UpdateTextBounds(CachedRecord& record, double viewScale) const;
    // Matches every record against the theme's values again when they changed.
    void UpdateThemePositions(const LayerTheme& theme);

    // Why the last Update failed, or what it skipped; empty when all was well.
    QString Problem() const { return problem_; }
    int SkippedCount() const { return static_cast<int>(skipped_.size()); }
    // How many times the whole dataset was read.
    int LoadCount() const { return loads_; }
    // How many records were read, one by one or with the whole dataset.
    qint64 RecordsRead() const { return recordsRead_; }

    // The map areas where the layer's drawing changed since the last call (the parts of records
    // written, added or deleted), appended to out; false when all of it may have (the layer was
    // read whole, or cleared).
    bool TakeChanges(std::vector<Rect>& out);

private:
    bool Load(const DatasetPtr& dataset, const QString& themeField);
    // Reads again the records of these QmIDs (sorted): changed, added or deleted ones.
    bool TakeIn(const DatasetPtr& dataset, const std::vector<qint64>& ids);
    // Decodes the current record; false (and the reason in skipped_) when it draws nothing.
    bool Decode(Recordset& rs, CachedRecord& r, bool themeFieldKnown);
    void Reindex();
    void SummarizeProblems();
    // Notes where a record is drawn differently now (either may be null: added, deleted).
    void NoteChange(const CachedRecord* old, const CachedRecord* now);

    std::vector<CachedRecord> records_;
    std::unordered_map<qint64, std::size_t> byId_;
    bool valid_ = false;
    quint64 modification_ = 0;
    const Dataset* dataset_ = nullptr;
    QString themeField_;
    bool themeFieldKnown_ = true;
    const LayerTheme* theme_ = nullptr;
    quint64 themeRevision_ = 0;
    QString problem_;
    // The records skipped, with why (in dataset order).
    std::map<qint64, QString> skipped_;
    int loads_ = 0;
    qint64 recordsRead_ = 0;
    std::vector<Rect> changed_;
    bool changedAll_ = true;
};

// A dataset shown on a map, named "dataset@alias". Its settings are plain values; changes show
// at the next map Refresh.
class Layer {
public:
    explicit Layer(DatasetPtr dataset);
    // A copy of the settings (for stored map views); the copy reads its records afresh.
    Layer(const Layer& other);
    Layer& operator=(const Layer&) = delete;

    QString Name() const { return name_; }
    DatasetPtr Dataset() const { return dataset_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // The style of records whose geometry has none.
    engine::Style& Style() { return style_; }
    const engine::Style& Style() const { return style_; }
    void SetStyle(const engine::Style& style) { style_ = style; }
    LayerTheme& Theme() { return theme_; }
    const LayerTheme& Theme() const { return theme_; }

    // Option5: its records can be selected with the mouse. Option6: the cursor snaps to them.
    bool Option5() const { return selectable_; }
    void SetOption5(bool on) { selectable_ = on; }
    bool Option6() const { return snappable_; }
    void SetOption6(bool on) { snappable_ = on; }
    bool IsSelectable() const { return selectable_; }
    bool IsSnappable() const { return snappable_; }

    // With SymbolScalable, symbols are drawn ViewScale / SymbolScaleBase times their size,
    // so that they grow with the map from the scale at which the base was taken.
    double SymbolScaleBase() const { return symbolScaleBase_; }
    void SetSymbolScaleBase(double viewScale);
    bool SymbolScalable() const { return symbolScalable_; }
    void SetSymbolScalable(bool on) { symbolScalable_ = on; }
    double SymbolScaleAt(double viewScale) const;

    // Percent, 0 to 100.
    int Opacity() const { return opacity_; }
    void SetOpacity(int percent);

    bool Editable() const { return editable_; }

    LayerCache& Cache() { return cache_; }
    const LayerCache& Cache() const { return cache_; }

private:
    friend class Layers;

    DatasetPtr dataset_;
    QString name_;
    bool visible_ = true;
    engine::Style style_;
    LayerTheme theme_;
    bool selectable_ = true;
    bool snappable_ = true;
    double symbolScaleBase_ = 0.0;
    bool symbolScalable_ = false;
    int opacity_ = 100;
    bool editable_ = false;
    LayerCache cache_;
};

using LayerPtr = std::shared_ptr<Layer>;

// The layers of a map, 1-based from the top: Item(1) is drawn last, over all others.
class Layers {
public:
    int Count() const { return static_cast<int>(list_.size()); }
    // Null outside 1..Count.
    Layer* Item(int index) const;
    // By "dataset@alias" in any case; null when absent.
    Layer* Item(const QString& name) const;
    // 1-based position; 0 when the layer is not in the list.
    int IndexOf(const Layer* layer) const;

    // Shows a dataset on top of the others, or at the bottom. A dataset already shown gives
    // its layer back where it stands, so that layer names stay unique. Null (and an engine
    // error) for a null dataset or one whose datasource is closed.
    Layer* Add(const DatasetPtr& dataset, bool onTop = true);
    bool Remove(const QString& name);
    bool Remove(int index);
    // Removes every layer; the editable layer and the edit history go with them.
    void RemoveAll();
    // Forgets the editable layer and the edit history and drops every layer's decoded
    // records, so that the next draw reads every dataset again.
    void Reset();
    bool MoveToTop(int index);
    bool MoveToBottom(int index);

    // Makes the named layer the one the map edits; an empty name makes none editable. False
    // (and an engine error) when there is no such layer.
    bool SetEditableLayer(const QString& name);
    Layer* EditableLayer() const;
    QString EditableLayerName() const;

    // Bottom to top, for drawing.
    std::vector<Layer*> DrawingOrder() const;
    const std::vector<LayerPtr>& List() const { return list_; }

    // Set by the map: the layer list changed (added, removed, moved); the editable layer
    // changed (null: none, and the edit history is to be dropped).
    std::function<void()> OnChanged;
    std::function<void(Layer*)> OnEditableChanged;

private:
    void Changed();

    std::vector<LayerPtr> list_; // index 0 is the top
    Layer* editable_ = nullptr;
};

} // namespace engine
