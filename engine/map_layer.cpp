/*
 * Keeps the layers shown on a map, with their settings, unique-value themes and decoded copies of
 * their datasets' records. A cache is brought up to date by Update, which goes either to TakeIn
 * for the written records alone or to Load for the whole dataset; both pass records through
 * Decode. NoteChange collects the map areas TakeIn alters, and TakeChanges hands them over.
 * UpdateThemePositions belongs after Update, because Load forgets the theme it last matched. The
 * layer list holds the layers from top to bottom and reports changes through two callbacks.
 */
#include "engine/map_layer.h"

#include <QHashFunctions>

#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/geometry_text.h"
#include "engine/recordset.h"
#include "engine/storage.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

// ---------------------------------------------------------------------------------------------
// LayerTheme

void LayerTheme::Clear()
{
    items_.clear();
    index_.clear();
    // Positions handed out before no longer hold, and the new revision makes UpdateThemePositions
    // match the records again.
    ++revision_;
}

void LayerTheme::SetVisible(bool visible)
{
    visible_ = visible;
    // Visibility and the expression decide InEffect, and so what PositionOf returns; that is why
    // they raise the revision just as a new value does.
    ++revision_;
}

void LayerTheme::SetExpression(const QString& field)
{
    // A name made of blanks becomes empty, which puts the theme out of effect.
    expression_ = field.trimmed();
    ++revision_;
}

int LayerTheme::AddValue(const QString& value)
{
    items_.emplace_back(value, engine::Style());
    // A value added twice gets two items, but the index keeps the first: adding "a", "b", "a"
    // returns 3 while PositionOf("a") stays 0, so StyleFor uses the first item's style.
    if (!index_.contains(value))
        index_.insert(value, static_cast<int>(items_.size() - 1));
    ++revision_;
    return Count();
}

int LayerTheme::PositionOf(const QString& value) const
{
    if (!InEffect())
        return -1;
    const auto it = index_.constFind(value);
    return it == index_.constEnd() ? -1 : *it;
}

// The pointer leads into items_, so it must not be kept across AddValue or Clear.
const engine::Style* LayerTheme::StyleAt(int position) const
{
    if (position < 0 || position >= Count())
        return nullptr;
    return &items_[static_cast<std::size_t>(position)].second;
}

QString LayerTheme::ItemValue(int index) const
{
    // Item indexes count from 1, while PositionOf and StyleAt count from 0: ItemValue(1) is the
    // item at position 0.
    if (index < 1 || index > Count())
        return {};
    return items_[static_cast<std::size_t>(index - 1)].first;
}

std::optional<engine::Style> LayerTheme::ItemStyle(int index) const
{
    if (index < 1 || index > Count())
        return std::nullopt;
    return items_[static_cast<std::size_t>(index - 1)].second;
}

bool LayerTheme::SetItemStyle(int index, const engine::Style& style)
{
    if (index < 1 || index > Count())
        return false;
    // The revision stays as it is, because no record's position depends on a style.
    items_[static_cast<std::size_t>(index - 1)].second = style;
    return true;
}

const engine::Style* LayerTheme::StyleFor(const QString& value) const
{
    // A position of -1 fails the range test in StyleAt, so a value without a match comes out as
    // null.
    return StyleAt(PositionOf(value));
}

// ---------------------------------------------------------------------------------------------
// LayerCache

void LayerCache::Clear()
{
    // Areas noted so far no longer tell all that changed, so the next TakeChanges has to answer
    // false.
    changedAll_ = true;
    changed_.clear();
    records_.clear();
    byId_.clear();
    valid_ = false;
    dataset_ = nullptr;
    theme_ = nullptr;
    modification_ = 0;
    skipped_.clear();
    problem_.clear();
}

// The same dataset, theme field and modification count return without a read. If only the count
// differs, TakeIn is tried first. Anything else goes to Load; another theme field, for instance,
// means that every themeValue must be read anew. A failed Load leaves valid_ false, so the next
// call tries again.
bool LayerCache::Update(const DatasetPtr& dataset, const QString& themeField)
{
    if (!dataset || !dataset->IsValid()) {
        Clear();
        // Set after Clear, which empties problem_ as well.
        problem_ = dataset ? QStringLiteral("the dataset %1 is not available: its datasource is "
                                            "closed or the dataset has been deleted")
                                 .arg(dataset->Name())
                           : QStringLiteral("the layer has no dataset");
        return false;
    }
    // Taken before any reading, so that a write counted later makes the next Update look again.
    const quint64 stamp = dataset->ModificationCount();
    const bool same = valid_ && dataset_ == dataset.get() && themeField_ == themeField;
    if (same && modification_ == stamp)
        return true;
    if (same) {
        // A few records written: only those are read. Many: one pass over the dataset costs
        // less than reading them one by one.
        const std::optional<std::vector<qint64>> changed = dataset->ChangedSince(modification_);
        // With 1000 records cached, up to 266 changed ones are read singly; with 10 cached, up to
        // 18. An unknown list or a failing TakeIn falls through to Load.
        if (changed && changed->size() <= records_.size() / 4 + 16 && TakeIn(dataset, *changed)) {
            modification_ = stamp;
            return true;
        }
    }
    if (!Load(dataset, themeField)) {
        valid_ = false;
        return false;
    }
    dataset_ = dataset.get();
    modification_ = stamp;
    themeField_ = themeField;
    valid_ = true;
    return true;
}

bool LayerCache::Decode(Recordset& rs, CachedRecord& r, bool themeFieldKnown)
{
    r.id = rs.GetID();
    r.geometry = rs.GetGeometry();
    if (!r.geometry || !BuildShapes(*r.geometry, r.shapes)) {
        // Filed under the QmID, so that TakeIn can erase the entry when the record is read again.
        skipped_[r.id] =
            r.geometry ? QStringLiteral("nothing to draw") : EngineError().Description();
        return false;
    }
    if (!themeField_.isEmpty() && themeFieldKnown)
        r.themeValue = rs.GetFieldValueText(themeField_);
    for (const Shape& shape : r.shapes)
        r.hasText = r.hasText || shape.kind == Shape::Text;
    // The scale is stored beside the bounds, so a caller can compare boundsScale with its own view
    // scale before using the box of a text.
    const double scale = TextViewScale();
    r.bounds = ShapesBounds(r.shapes, scale);
    r.boundsScale = scale;
    return true;
}

void LayerCache::SummarizeProblems()
{
    problem_.clear();
    if (!skipped_.empty()) {
        // The map is sorted by QmID, so the record quoted is the one with the lowest number.
        const auto& [id, why] = *skipped_.begin();
        const QString first = QStringLiteral("QmID=%1: %2").arg(id).arg(why);
        // QString::arg fills the lowest-numbered marker left. The singular text has only %2, so
        // the one arg(first) below serves both forms.
        problem_ =
            (skipped_.size() == 1 ? QStringLiteral("1 record skipped (%2)")
                                  : QStringLiteral("%1 records skipped (%2)").arg(skipped_.size()))
                .arg(first);
    }
    if (!themeFieldKnown_) {
        if (!problem_.isEmpty())
            problem_ += QStringLiteral("; ");
        problem_ += QStringLiteral("the theme field %1 does not exist").arg(themeField_);
    }
}

// Needed whenever records_ loses an entry or gets one in the middle, since byId_ stores positions.
// Replacing in place or appending leaves the other positions right, so TakeIn calls this only
// after a merge.
void LayerCache::Reindex()
{
    byId_.clear();
    byId_.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
        byId_.emplace(records_[i].id, i);
}

bool LayerCache::Load(const DatasetPtr& dataset, const QString& themeField)
{
    // Counted before anything can fail, so rasters and failed queries count too.
    ++loads_;
    changedAll_ = true;
    changed_.clear();
    records_.clear();
    byId_.clear();
    // The new records all start at position -1; without this, UpdateThemePositions would take an
    // unchanged theme as already matched and leave them there.
    theme_ = nullptr;
    skipped_.clear();
    problem_.clear();
    // Decode reads the field's text through themeField_, so it must be set before the loop.
    themeField_ = themeField;
    themeFieldKnown_ = true;
    // A raster has no records: the renderer draws its picture.
    if (!dataset->IsVector())
        return true;
    RecordsetPtr rs = dataset->Query(QString(), true);
    if (!rs) {
        problem_ = EngineError().Description();
        return false;
    }
    // An unknown field does not stop the load: the records keep an empty themeValue, and
    // SummarizeProblems reports the field.
    themeFieldKnown_ = themeField.isEmpty() || dataset->GetFieldInfo(themeField).has_value();
    records_.reserve(static_cast<std::size_t>(rs->RecordCount()));
    for (bool more = rs->MoveFirst(); more; more = rs->MoveNext()) {
        CachedRecord r;
        // Records that Decode then skips count as read too.
        ++recordsRead_;
        if (Decode(*rs, r, themeFieldKnown_))
            records_.push_back(std::move(r));
    }
    Reindex();
    SummarizeProblems();
    return true;
}

// Replaces, adds or drops the records with these QmIDs and notes the area of each difference. It
// relies on records_ being in ascending QmID order and keeps it that way. Only the failure of the
// read below returns false.
bool LayerCache::TakeIn(const DatasetPtr& dataset, const std::vector<qint64>& ids)
{
    if (ids.empty() || !dataset->IsVector())
        return true;
    // The ones that still exist, read in order; the others were deleted.
    const DataSourcePtr source = dataset->LiveDataSource();
    std::vector<Record> rows;
    // Nothing in the cache has been touched yet, so Update can still turn to Load.
    if (!source || !source->impl().ReadRecords(dataset->def(), ids, rows))
        return false;
    std::vector<qint64> present;
    present.reserve(rows.size());
    for (const Record& row : rows)
        present.push_back(row.id);
    // The append and merge steps below count on ascending QmIDs.
    std::sort(present.begin(), present.end());
    RecordsetPtr rs = Recordset::Make(dataset, present);
    std::vector<CachedRecord> fresh;
    fresh.reserve(present.size());
    // Old reasons go first; Decode enters a new one for each record that still draws nothing.
    for (qint64 id : ids)
        skipped_.erase(id);
    for (bool more = rs->MoveFirst(); more; more = rs->MoveNext()) {
        CachedRecord r;
        ++recordsRead_;
        if (Decode(*rs, r, themeFieldKnown_)) {
            // After a Load, theme_ is null until UpdateThemePositions runs, and the position stays
            // -1 until then.
            r.themePosition = theme_ ? theme_->PositionOf(r.themeValue) : -1;
            fresh.push_back(std::move(r));
        }
    }
    // In place where the record stays; appended after the last; otherwise merged in order.
    std::vector<bool> gone(records_.size(), false);
    // Every cached record in ids starts as gone, and a freshly decoded one takes its mark back.
    // What remains marked was deleted or now draws nothing, and both kinds leave the cache.
    for (qint64 id : ids)
        if (const auto it = byId_.find(id); it != byId_.end())
            gone[it->second] = true;
    std::vector<CachedRecord> inserted;
    for (CachedRecord& r : fresh) {
        const auto it = byId_.find(r.id);
        // Must come before the moves below, which overwrite the old record and empty the new one.
        NoteChange(it != byId_.end() ? &records_[it->second] : nullptr, &r);
        if (it != byId_.end()) {
            gone[it->second] = false;
            records_[it->second] = std::move(r);
        } else if (records_.empty() || r.id > records_.back().id) {
            byId_.emplace(r.id, records_.size());
            records_.push_back(std::move(r));
            // Keeps gone as long as records_, since the two are read by the same position.
            gone.push_back(false);
        } else {
            inserted.push_back(std::move(r));
        }
    }
    // Done before the merge, which moves the records away.
    for (std::size_t i = 0; i < gone.size(); ++i)
        if (gone[i])
            NoteChange(&records_[i], nullptr);
    if (!inserted.empty() || std::find(gone.begin(), gone.end(), true) != gone.end()) {
        std::vector<CachedRecord> merged;
        merged.reserve(records_.size() + inserted.size());
        auto in = inserted.begin();
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (gone[i])
                continue;
            // Example: with 1, 3, 5 cached, 3 deleted and 4 and 6 added, 6 was appended and 4
            // waits in inserted. The loop keeps 1, skips 3, puts 4 before 5 and ends with 1, 4, 5,
            // 6.
            for (; in != inserted.end() && in->id < records_[i].id; ++in)
                merged.push_back(std::move(*in));
            merged.push_back(std::move(records_[i]));
        }
        // Reached when the last cached records are gone: with 1 and 5 cached, 5 deleted and 4
        // added, 4 finds no later record to stand before.
        for (; in != inserted.end(); ++in)
            merged.push_back(std::move(*in));
        records_ = std::move(merged);
        Reindex();
    }
    SummarizeProblems();
    return true;
}

// Each call starts a new period: the areas are handed out once. The first call on a new cache
// returns false, since changedAll_ starts out true, and out is then left untouched.
bool LayerCache::TakeChanges(std::vector<Rect>& out)
{
    const bool known = !changedAll_;
    if (known)
        out.insert(out.end(), changed_.begin(), changed_.end());
    changed_.clear();
    changedAll_ = false;
    return known;
}

namespace {

bool SameStyle(const Style* a, const Style* b)
{
    return a == b || (a && b && *a == *b);
}

size_t PartHash(const std::vector<Point>& part)
{
    // Equal hashes do not prove equal parts, so NoteChange compares the points as well.
    return qHashBits(part.data(), part.size() * sizeof(Point));
}

} // namespace

// Adds to changed_ as little as it can: nothing for a record rewritten with the same drawing, the
// boxes of differing parts for an edited area or polyline, and otherwise the old and new bounds.
// Both bounds are needed, one to wipe the former drawing and one to show the new.
void LayerCache::NoteChange(const CachedRecord* old, const CachedRecord* now)
{
    if (changedAll_)
        return;
    // A text's box follows the view's scale, which is not known here: the whole layer is drawn
    // again.
    if ((old && old->hasText) || (now && now->hasText)) {
        changedAll_ = true;
        changed_.clear();
        return;
    }
    auto whole = [&](const CachedRecord* r) {
        if (r && !r->bounds.IsEmpty())
            changed_.push_back(r->bounds);
    };
    // An added or deleted record has one null pointer and ends up false here, so past the test
    // below neither pointer is null.
    bool same = old && now && old->themeValue == now->themeValue &&
                old->themePosition == now->themePosition &&
                old->shapes.size() == now->shapes.size();
    for (std::size_t k = 0; same && k < old->shapes.size(); ++k) {
        const Shape& a = old->shapes[k];
        const Shape& b = now->shapes[k];
        // A text is measured and lettered whole.
        same = a.kind == b.kind && a.kind != Shape::Text && SameStyle(a.ownStyle, b.ownStyle) &&
               !a.curve && !b.curve &&
               (a.kind == Shape::Area || a.kind == Shape::Polyline || a.parts == b.parts);
    }
    if (!same) {
        whole(old);
        whole(now);
        return;
    }
    // The same shapes in the same styles: only the rings and parts that are not in both are
    // drawn differently, as long as those in both keep their order (outlines are drawn one
    // after another).
    std::vector<Rect> parts;
    // The boxes gather in a local list, so that falling back to whole bounds midway leaves no
    // partial result in changed_.
    for (std::size_t k = 0; k < old->shapes.size(); ++k) {
        const Shape& a = old->shapes[k];
        const Shape& b = now->shapes[k];
        if (a.parts == b.parts)
            continue;
        // Pairs equal parts wherever they stand. From P, Q, R to P, X, R the pairs are P and R,
        // and the boxes of Q and X are noted.
        std::unordered_multimap<size_t, std::size_t> inA;
        for (std::size_t i = 0; i < a.parts.size(); ++i)
            inA.emplace(PartHash(a.parts[i]), i);
        std::vector<bool> keptA(a.parts.size(), false), keptB(b.parts.size(), false);
        for (std::size_t j = 0; j < b.parts.size(); ++j) {
            const auto [from, to] = inA.equal_range(PartHash(b.parts[j]));
            // An old part is paired once: if two equal rings become one, the second stays unpaired
            // and its box is noted.
            for (auto it = from; it != to; ++it)
                if (!keptA[it->second] && a.parts[it->second] == b.parts[j]) {
                    keptA[it->second] = keptB[j] = true;
                    break;
                }
        }
        std::vector<const std::vector<Point>*> orderA, orderB;
        for (std::size_t i = 0; i < a.parts.size(); ++i)
            if (keptA[i])
                orderA.push_back(&a.parts[i]);
            else if (i < a.partBounds.size())
                parts.push_back(a.partBounds[i]);
        for (std::size_t j = 0; j < b.parts.size(); ++j)
            if (keptB[j])
                orderB.push_back(&b.parts[j]);
            else if (j < b.partBounds.size())
                parts.push_back(b.partBounds[j]);
        // Compares the paired parts in old and new order. From P, R to R, P both are paired, yet
        // the order differs, so the whole record is noted.
        bool sameOrder = orderA.size() == orderB.size();
        for (std::size_t i = 0; sameOrder && i < orderA.size(); ++i)
            sameOrder = orderA[i] == orderB[i] || *orderA[i] == *orderB[i];
        if (!sameOrder) {
            whole(old);
            whole(now);
            return;
        }
    }
    changed_.insert(changed_.end(), parts.begin(), parts.end());
}

// The pointer leads into records_, so it must not be kept across Update or Clear.
const CachedRecord* LayerCache::Find(qint64 id) const
{
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &records_[it->second];
}

void LayerCache::UpdateThemePositions(const LayerTheme& theme)
{
    // The address alone would miss a theme edited in place, and the revision alone would miss a
    // different theme with the same number.
    if (theme_ == &theme && themeRevision_ == theme.Revision())
        return;
    for (CachedRecord& r : records_)
        r.themePosition = theme.PositionOf(r.themeValue);
    // Only the address is kept, and TakeIn uses it later, so the theme must live as long as the
    // cache refers to it.
    theme_ = &theme;
    themeRevision_ = theme.Revision();
}

void LayerCache::UpdateTextBounds(CachedRecord& record, double viewScale) const
{
    record.bounds = ShapesBounds(record.shapes, viewScale);
    record.boundsScale = viewScale;
}

// ---------------------------------------------------------------------------------------------
// Layer

Layer::Layer(DatasetPtr dataset) : dataset_(std::move(dataset))
{
    // The name is built once, here, and stays as it is if the alias changes later. A null dataset
    // leaves it empty.
    if (dataset_)
        name_ = dataset_->Name() + QLatin1Char('@') + dataset_->DataSourceAlias();
}

// The copy starts not editable and with an empty cache. A copied cache would hold the address of
// the other layer's theme.
Layer::Layer(const Layer& other)
    : dataset_(other.dataset_), name_(other.name_), visible_(other.visible_), style_(other.style_),
      theme_(other.theme_), selectable_(other.selectable_), snappable_(other.snappable_),
      symbolScaleBase_(other.symbolScaleBase_), symbolScalable_(other.symbolScalable_),
      opacity_(other.opacity_)
{
}

void Layer::SetSymbolScaleBase(double viewScale)
{
    // NaN, infinite and negative values are ignored and the former base stays. Zero is accepted
    // and makes SymbolScaleAt return 1.
    if (std::isfinite(viewScale) && viewScale >= 0)
        symbolScaleBase_ = viewScale;
}

double Layer::SymbolScaleAt(double viewScale) const
{
    // Written as !(x > 0) so that NaN is caught as well as zero and negative values. With a base
    // of 0.001, a view scale of 0.002 doubles the symbols.
    if (!symbolScalable_ || !(symbolScaleBase_ > 0) || !(viewScale > 0))
        return 1.0;
    return viewScale / symbolScaleBase_;
}

void Layer::SetOpacity(int percent)
{
    opacity_ = std::clamp(percent, 0, 100);
}

// ---------------------------------------------------------------------------------------------
// Layers

Layer* Layers::Item(int index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return list_[static_cast<std::size_t>(index - 1)].get();
}

Layer* Layers::Item(const QString& name) const
{
    for (const LayerPtr& layer : list_)
        if (layer->Name().compare(name, Qt::CaseInsensitive) == 0)
            return layer.get();
    return nullptr;
}

// Compares addresses, so a null layer gives 0; Remove by name relies on this when Item finds
// nothing.
int Layers::IndexOf(const Layer* layer) const
{
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == layer)
            return static_cast<int>(i) + 1;
    return 0;
}

Layer* Layers::Add(const DatasetPtr& dataset, bool onTop)
{
    if (!dataset)
        return Fail(QStringLiteral("No dataset to show as a layer"), nullptr);
    if (!dataset->IsValid())
        return Fail(QStringLiteral("The dataset %1 is not available: its datasource is closed "
                                   "or it has been deleted")
                        .arg(dataset->Name()),
                    nullptr);
    // The layer is neither moved to the requested end nor reported through OnChanged.
    for (const LayerPtr& layer : list_)
        if (layer->Dataset() == dataset)
            return layer.get();
    auto layer = std::make_shared<Layer>(dataset);
    // A different dataset can still yield a name already in use, and Item, which ignores case,
    // would then reach only the upper of the two.
    if (Item(layer->Name()))
        return Fail(QStringLiteral("A layer named %1 is already shown").arg(layer->Name()),
                    nullptr);
    // Taken before the shared pointer is moved into the list, which from then on keeps the layer
    // alive.
    Layer* raw = layer.get();
    if (onTop)
        list_.insert(list_.begin(), std::move(layer));
    else
        list_.push_back(std::move(layer));
    Changed();
    return raw;
}

bool Layers::Remove(int index)
{
    if (index < 1 || index > Count())
        return Fail(QStringLiteral("There is no layer %1").arg(index), false);
    Layer* layer = Item(index);
    // Found out before the erase, which may destroy the layer.
    const bool wasEditable = layer == editable_;
    list_.erase(list_.begin() + (index - 1));
    if (wasEditable) {
        // Cleared before the callbacks, so that they cannot reach a removed layer through
        // EditableLayer.
        editable_ = nullptr;
        if (OnEditableChanged)
            OnEditableChanged(nullptr);
    }
    Changed();
    return true;
}

bool Layers::Remove(const QString& name)
{
    const int index = IndexOf(Item(name));
    if (index == 0)
        return Fail(QStringLiteral("There is no layer %1").arg(name), false);
    return Remove(index);
}

void Layers::RemoveAll()
{
    list_.clear();
    editable_ = nullptr;
    // Called even when no layer was editable, since the listener drops the edit history on it.
    if (OnEditableChanged)
        OnEditableChanged(nullptr);
    Changed();
}

void Layers::Reset()
{
    // The layers stay in the list, so the layer's own flag has to be cleared along with the
    // pointer.
    if (editable_)
        editable_->editable_ = false;
    editable_ = nullptr;
    if (OnEditableChanged)
        OnEditableChanged(nullptr);
    for (const LayerPtr& layer : list_)
        layer->Cache().Clear();
    Changed();
}

bool Layers::MoveToTop(int index)
{
    if (index < 1 || index > Count())
        return Fail(QStringLiteral("There is no layer %1").arg(index), false);
    // Of A, B, C, D with index 3, only A, B, C are rotated, giving C, A, B, D; the other layers
    // keep their order.
    std::rotate(list_.begin(), list_.begin() + (index - 1), list_.begin() + index);
    Changed();
    return true;
}

bool Layers::MoveToBottom(int index)
{
    if (index < 1 || index > Count())
        return Fail(QStringLiteral("There is no layer %1").arg(index), false);
    // Of A, B, C, D with index 2, the range from B to the end is rotated, giving A, C, D, B.
    std::rotate(list_.begin() + (index - 1), list_.begin() + index, list_.end());
    Changed();
    return true;
}

bool Layers::SetEditableLayer(const QString& name)
{
    Layer* layer = nullptr;
    if (!name.isEmpty()) {
        layer = Item(name);
        // Fails before anything is changed, so the former editable layer stays.
        if (!layer)
            return Fail(QStringLiteral("There is no layer %1").arg(name), false);
    }
    // No callback here, so naming the current layer again does not cost the edit history.
    if (layer == editable_)
        return true;
    // The flag in the layer and the pointer in the list must agree, so the old flag is cleared
    // before the pointer moves on.
    if (editable_)
        editable_->editable_ = false;
    editable_ = layer;
    if (editable_)
        editable_->editable_ = true;
    if (OnEditableChanged)
        OnEditableChanged(editable_);
    return true;
}

Layer* Layers::EditableLayer() const
{
    return editable_;
}

QString Layers::EditableLayerName() const
{
    return editable_ ? editable_->Name() : QString();
}

std::vector<Layer*> Layers::DrawingOrder() const
{
    std::vector<Layer*> order;
    order.reserve(list_.size());
    // The list starts with the top layer, so it is walked backwards: the top layer comes last and
    // is drawn over the others.
    for (auto it = list_.rbegin(); it != list_.rend(); ++it)
        order.push_back(it->get());
    return order;
}

void Layers::Changed()
{
    // Calling an empty std::function throws, so a list without a listener has to be tested for.
    if (OnChanged)
        OnChanged();
}

} // namespace engine
