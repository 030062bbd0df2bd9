// The map control's own edits: edit handles of the selection, vertex editing, the shapes it
// adds and DeleteSelection, each one step of the map's edit history.

#include "engine/map_interaction.h"

#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry_text.h"
#include "engine/recordset.h"
#include "engine/storage.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Records whose dragged outlines are drawn while a handle moves; beyond, the box only.
constexpr std::size_t kPreviewRecords = 2000;

// Decided by the dynamic type, so a class derived from GeoRegion counts as a ring too. The answer
// sets whether a part loses its repeated point in OpenPart, gains a closing edge in EdgeAt and
// keeps three vertices or two in DeleteCurrentVertex.
bool IsRing(const Geometry& g)
{
    return dynamic_cast<const GeoRegion*>(&g) != nullptr;
}

// A part without the repeated closing point of a ring.
std::vector<Point> OpenPart(const GeoMultiPart& g, int part)
{
    // Works on a copy, so callers may insert or erase points freely; the geometry changes only
    // when they hand the list back through SetPart. A ring stored as A B C A comes out as A B C,
    // so its corner A has the single index 1 and both stored ends follow one edit. A line whose
    // ends meet keeps both, as they are separate vertices.
    std::vector<Point> pts = g.GetPart(part).Data();
    if (IsRing(g) && pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    return pts;
}

int RoundPixel(double v)
{
    // Rounds to the nearest pixel with halves away from zero, so 10.5 gives 11 and -10.5 gives
    // -11; a plain cast would cut toward zero.
    return static_cast<int>(std::lround(v));
}

} // namespace

// An edit may only go to the datasource the history records, or it could not be undone. The
// history's datasource is tested for null first, because otherwise a dataset without a live
// datasource would match a history without one.
bool MapControl::HistoryCovers(const DatasetPtr& dataset) const
{
    return history_ && dataset && history_->DataSource() &&
           dataset->LiveDataSource() == history_->DataSource();
}

// The gate the handle code passes before it touches the selection: the selected records must
// belong to the visible, editable layer and to the history's datasource. It also brings the
// layer's cache up to date, which the callers rely on when they look records up by id right
// afterwards. Null means there is nothing to edit.
Layer* MapControl::EditLayerOfSelection()
{
    if (selection_.Count() == 0)
        return nullptr;
    Layer* layer = layers_.EditableLayer();
    if (!layer || !layer->Visible() || layer->Dataset() != selection_.Dataset() ||
        !HistoryCovers(layer->Dataset()))
        return nullptr;
    if (!layer->Cache().Update(layer->Dataset(), layer->Theme().Expression()))
        return nullptr;
    return layer;
}

// Union of the cached bounds in map units. Selected ids that the cache does not hold are skipped,
// so the result can stay empty even with a selection.
Rect MapControl::SelectionBox(Layer& layer)
{
    Rect box = Rect::Empty();
    LayerCache& cache = layer.Cache();
    const double viewScale = view_.ViewScale();
    for (qint64 id : selection_.IDs()) {
        const CachedRecord* found = cache.Find(id);
        if (!found)
            continue;
        auto& r = const_cast<CachedRecord&>(*found);
        // The extent of text in map units depends on the view scale, so bounds measured at another
        // scale are refreshed first. This changes the cached record in place, hence the cast
        // above; without it the handles would sit off the text after a zoom.
        if (r.hasText && r.boundsScale != viewScale)
            cache.UpdateTextBounds(r, viewScale);
        box.Unite(r.bounds);
    }
    return box;
}

// The one selected record whose vertices can be edited, or null. EditHandles, EdgeAt and
// DeleteCurrentVertex cast its geometry to GeoMultiPart statically and depend on the dynamic check
// made here.
const CachedRecord* MapControl::VertexTarget()
{
    if (action_ != kActionVertexEdit && action_ != kActionVertexAdd)
        return nullptr;
    if (selection_.Count() != 1)
        return nullptr;
    Layer* layer = EditLayerOfSelection();
    if (!layer)
        return nullptr;
    const CachedRecord* r = layer->Cache().Find(selection_.IDs().front());
    if (!r || !r->geometry || !dynamic_cast<const GeoMultiPart*>(r->geometry.get()))
        return nullptr;
    return r;
}

std::vector<EditHandle> MapControl::EditHandles()
{
    std::vector<EditHandle> out;
    if (action_ == kActionVertexEdit || action_ == kActionVertexAdd) {
        const CachedRecord* r = VertexTarget();
        if (!r)
            return out;
        const auto& g = static_cast<const GeoMultiPart&>(*r->geometry);
        // Parts and vertices are numbered from 1 in the handles, while the point vector counts
        // from 0; every later use of an index has to subtract the one again.
        for (int part = 1; part <= g.PartCount(); ++part) {
            const std::vector<Point> pts = OpenPart(g, part);
            for (std::size_t k = 0; k < pts.size(); ++k)
                out.push_back(
                    {kHandleVertex, view_.MapToPixel(pts[k]), part, static_cast<int>(k) + 1});
        }
        return out;
    }
    if (action_ != kActionSelect && action_ != kActionProgramSelect)
        return out;
    Layer* layer = EditLayerOfSelection();
    if (!layer)
        return out;
    const Rect b = SelectionBox(*layer);
    // A selection that is a single point has no extent to resize and gets no box handles. A box
    // flat in one direction only does get them: for a horizontal line, handles 1, 4 and 6 all fall
    // on its left end.
    if (b.IsEmpty() || (b.Width() == 0.0 && b.Height() == 0.0))
        return out;
    const double mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
    // The order must match the handle numbers, since the loop below sends i + 1. For a box with
    // Left 0, Right 10, Bottom 0 and Top 20, entry 4 is (10, 10) and becomes handle 5, the middle
    // of the right side.
    const Point corners[] = {{b.Left, b.Top}, {mx, b.Top},        {b.Right, b.Top},
                             {b.Left, my},    {b.Right, my},      {b.Left, b.Bottom},
                             {mx, b.Bottom},  {b.Right, b.Bottom}};
    for (int i = 0; i < 8; ++i)
        out.push_back({i + 1, view_.MapToPixel(corners[i]), 0, 0});
    return out;
}

bool MapControl::VertexAt(QPointF pixel, int& part, int& index)
{
    // The larger of the two axis distances is compared, so the target is a square reaching 4
    // pixels to each side; the tiny addition lets a distance of exactly 4 count despite rounding.
    // A cursor 3 pixels across and 4 down hits. Of vertices equally near, the last one listed
    // wins, and part and index are left untouched when nothing is hit.
    double best = kHandlePixels + 1e-9;
    bool found = false;
    for (const EditHandle& h : EditHandles()) {
        if (h.handle != kHandleVertex)
            continue;
        const double d =
            std::max(std::abs(h.pixel.x() - pixel.x()), std::abs(h.pixel.y() - pixel.y()));
        if (d <= best) {
            best = d;
            part = h.part;
            index = h.index;
            found = true;
        }
    }
    return found;
}

// Finds the nearest edge within the handle distance, measured in a straight line on screen. On
// success, after is the 1-based vertex the edge starts from, and foot is the nearest point of the
// edge in map units.
bool MapControl::EdgeAt(QPointF pixel, int& part, int& after, Point& foot)
{
    const CachedRecord* r = VertexTarget();
    if (!r)
        return false;
    const auto& g = static_cast<const GeoMultiPart&>(*r->geometry);
    double best = kHandlePixels + 1e-9;
    bool found = false;
    for (int i = 1; i <= g.PartCount(); ++i) {
        std::vector<Point> pts = OpenPart(g, i);
        // Adds the edge from the last corner back to the first. For a ring A B C that edge gets
        // after = 3, so a vertex inserted there goes to the end of the open list. With two points
        // the edge would only repeat the first one.
        if (IsRing(g) && pts.size() > 2)
            pts.push_back(pts.front());
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const QPointF a = view_.MapToPixel(pts[k]), b = view_.MapToPixel(pts[k + 1]);
            const QPointF ab = b - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            // Two coinciding points form no edge, and the division below would be by zero.
            if (len2 == 0.0)
                continue;
            // The fraction of the edge where the perpendicular from the cursor meets it, clamped
            // so that the foot stays between the ends. With a = (0, 0), b = (10, 0) and the cursor
            // at (4, 3), t is 40 / 100 = 0.4, the foot is (4, 0) and the distance 3, which is a
            // hit.
            const double t = std::clamp(QPointF::dotProduct(pixel - a, ab) / len2, 0.0, 1.0);
            const QPointF f = a + t * ab;
            const double d = std::hypot(f.x() - pixel.x(), f.y() - pixel.y());
            if (d <= best) {
                best = d;
                part = i;
                after = static_cast<int>(k) + 1;
                const Point pa = pts[k], pb = pts[k + 1];
                // The same fraction is applied to the map coordinates themselves, so the foot does
                // not pass through pixels and back and stays on the stored edge.
                foot = {pa.X + t * (pb.X - pa.X), pa.Y + t * (pb.Y - pa.Y)};
                found = true;
            }
        }
    }
    return found;
}

// Gives the handle under the cursor, kHandleMove over a selected shape, or 0. A hit on an edge
// also returns kHandleVertex, so a caller that must tell an insertion from a vertex drag has to
// ask VertexAt and EdgeAt itself.
int MapControl::HandleAt(QPointF pixel)
{
    if (action_ == kActionVertexEdit || action_ == kActionVertexAdd) {
        int part = 0, index = 0, after = 0;
        Point foot;
        // Vertices are tried before edges, since a point near a vertex is near its edges as well
        // and would otherwise start an insertion.
        if (VertexAt(pixel, part, index))
            return kHandleVertex;
        if (action_ == kActionVertexAdd && EdgeAt(pixel, part, after, foot))
            return kHandleVertex;
        return SelectedGeometryAt(pixel) ? kHandleMove : 0;
    }
    if (action_ != kActionSelect && action_ != kActionProgramSelect)
        return 0;
    int best = 0;
    double bestDistance = kHandlePixels + 1e-9;
    for (const EditHandle& h : EditHandles()) {
        const double d =
            std::max(std::abs(h.pixel.x() - pixel.x()), std::abs(h.pixel.y() - pixel.y()));
        // Strictly nearer, so among handles at the same spot the lowest number wins; on a flat box
        // that is the top row.
        if (d < bestDistance) {
            bestDistance = d;
            best = h.handle;
        }
    }
    if (best)
        return best;
    return SelectedGeometryAt(pixel) ? kHandleMove : 0;
}

bool MapControl::SelectedGeometryAt(QPointF pixel)
{
    Layer* layer = EditLayerOfSelection();
    if (!layer)
        return false;
    const Point p = view_.PixelToMap(pixel);
    const double m = view_.PixelsToUnits(kPickPixels);
    const double symbolScale = layer->SymbolScaleAt(view_.ViewScale());
    for (qint64 id : selection_.IDs()) {
        const CachedRecord* r = layer->Cache().Find(id);
        if (!r || r->bounds.IsEmpty())
            continue;
        // Symbols and pens reach beyond the bounds by a few pixels at most.
        const double reach = m + view_.PixelsToUnits(32.0);
        // A cheap test that spares most records the exact one in HitShapes. The margin is 3 + 32
        // pixels, so at 2 map units a pixel a record is passed over once the point lies more than
        // 70 units outside its bounds. Top is the larger Y here.
        if (p.X < r->bounds.Left - reach || p.X > r->bounds.Right + reach ||
            p.Y < r->bounds.Bottom - reach || p.Y > r->bounds.Top + reach)
            continue;
        if (HitShapes(r->shapes, layer->Theme().StyleAt(r->themePosition), layer->Style(), p,
                      kPickPixels, view_, symbolScale))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Dragging a handle

void MapControl::HandleDragStarted()
{
    Interaction& ia = *ia_;
    if (ia.handleBegun)
        return;
    // Set before the signal, so a call that comes in again from a handler does not raise it twice
    // for the same drag.
    ia.handleBegun = true;
    EditHandleEvent e;
    e.nHandle = ia.handle;
    e.x = RoundPixel(ia.pressPx.x());
    e.y = RoundPixel(ia.pressPx.y());
    const quint64 generation = ia.generation;
    Q_EMIT OnBeginEditHandle(e);
    // The handler may have dropped this interaction; its answer then belongs to a drag that is
    // over and must not cancel whatever has begun since.
    if (generation != ia_->generation)
        return;
    ia.handleCancelled = e.bCancel;
}

// Builds the edited geometry of one record on a clone; the cached one stays as it is. The shift is
// always taken from the press point to the given pixel, so repeated calls during a drag do not add
// up. Both the preview and the final write use it, and null means this record gets no edit.
GeometryPtr MapControl::HandleResult(const CachedRecord& record, QPointF pixel)
{
    const Interaction& ia = *ia_;
    if (!record.geometry)
        return nullptr;
    const Point a = view_.PixelToMap(ia.pressPx);
    const Point b = view_.PixelToMap(pixel);
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    GeometryPtr g = record.geometry->Clone();
    if (ia.handle == kHandleMove) {
        g->Offset(dx, dy);
        return g;
    }
    if (ia.handle >= 1 && ia.handle <= 8) {
        const Rect from = ia.handleBox;
        Rect to = ResizedBox(from, ia.handle, dx, dy);
        // A box of no width or height keeps it; a box dragged flat is no edit.
        if (from.Width() == 0.0) {
            to.Left = from.Left;
            to.Right = from.Right;
        }
        if (from.Height() == 0.0) {
            to.Top = from.Top;
            to.Bottom = from.Bottom;
        }
        // Dragging handle 5 of a box 10 wide left by 10 leaves no width, and fitting into it would
        // collapse the shape for good. The comparisons are negated so that a width or height that
        // is not a number is refused as well.
        if ((from.Width() > 0.0 && !(to.Width() > 0.0)) ||
            (from.Height() > 0.0 && !(to.Height() > 0.0)))
            return nullptr;
        g->Transform(Affine::Fit(from, to));
        return g;
    }
    if (ia.handle != kHandleVertex)
        return nullptr;
    auto* multi = dynamic_cast<GeoMultiPart*>(g.get());
    if (!multi || ia.vertexPart < 1 || ia.vertexPart > multi->PartCount())
        return nullptr;
    std::vector<Point> pts = OpenPart(*multi, ia.vertexPart);
    // The snapped point takes precedence over the cursor, but for vertices only; moving and
    // resizing follow the cursor alone.
    const Point target = ia.snap ? ia.snap->point : b;
    if (ia.mode == Interaction::Mode::Insert) {
        if (ia.vertexIndex < 1 || ia.vertexIndex > static_cast<int>(pts.size()))
            return nullptr;
        // A click on an edge without a drag puts the new vertex on the edge itself, so the outline
        // keeps its form. vertexIndex is the 1-based vertex before the edge, which is also the
        // 0-based place to insert: after vertex 2, the new point becomes the third.
        const Point inserted = ia.dragged ? target : ia.insertFoot;
        pts.insert(pts.begin() + ia.vertexIndex, inserted);
    } else {
        if (ia.vertexIndex < 1 || ia.vertexIndex > static_cast<int>(pts.size()))
            return nullptr;
        pts[static_cast<std::size_t>(ia.vertexIndex - 1)] = target;
    }
    multi->SetPart(ia.vertexPart, Points(pts));
    return g;
}

void MapControl::HandleDragMoved()
{
    Interaction& ia = *ia_;
    // Cleared before any of the checks, so a cancelled drag or a changed layer leaves no stale
    // outline on the map.
    ia.preview.clear();
    if (!ia.handleBegun || ia.handleCancelled)
        return;
    Layer* layer = EditLayerOfSelection();
    if (!layer || layer->Dataset() != ia.handleDataset)
        return;
    if (ia.handle >= 1 && ia.handle <= 8 && ia.handleIds.size() > kPreviewRecords) {
        // Many records: the box they are fitted into.
        const Point a = view_.PixelToMap(ia.pressPx), b = view_.PixelToMap(ia.cursorPx);
        const Rect to = ResizedBox(ia.handleBox, ia.handle, b.X - a.X, b.Y - a.Y);
        ia.preview.push_back({{to.Left, to.Top},
                              {to.Right, to.Top},
                              {to.Right, to.Bottom},
                              {to.Left, to.Bottom},
                              {to.Left, to.Top}});
        return;
    }
    const double viewScale = view_.ViewScale();
    std::size_t shown = 0;
    for (qint64 id : ia.handleIds) {
        // Only a drag of the whole geometry can reach this limit, as a resize of that many has
        // returned above with its box. The first 2000 records are drawn, yet the release still
        // moves all of them.
        if (++shown > kPreviewRecords)
            break;
        const CachedRecord* r = layer->Cache().Find(id);
        if (!r)
            continue;
        GeometryPtr g = HandleResult(*r, ia.cursorPx);
        if (!g)
            continue;
        std::vector<Shape> shapes;
        if (!BuildShapes(*g, shapes))
            continue;
        for (const Shape& s : shapes) {
            if (s.kind == Shape::Text && s.text) {
                // Text is shown as the box of each part at the present view scale, not as letters.
                for (int i = 1; i <= s.text->PartCount(); ++i)
                    ia.preview.push_back(s.text->PartBox(i, viewScale).Data());
            } else if (s.kind == Shape::Symbol) {
                // A symbol has no outline in map units, so each of its points is shown as a square
                // 8 pixels wide, closed by repeating the first corner.
                const double h = view_.PixelsToUnits(kHandlePixels);
                for (const auto& part : s.parts)
                    for (const Point& p : part)
                        ia.preview.push_back({{p.X - h, p.Y - h},
                                              {p.X + h, p.Y - h},
                                              {p.X + h, p.Y + h},
                                              {p.X - h, p.Y + h},
                                              {p.X - h, p.Y - h}});
            } else {
                for (const auto& part : s.parts)
                    ia.preview.push_back(part);
            }
        }
    }
}

// Writes the drag's result as one step. OnEndEditHandle follows only when there was something to
// write: a cancelled drag, or one whose records all gave null, ends without it, while a failed
// write still raises it.
void MapControl::HandleReleased(QPointF pixel)
{
    Interaction& ia = *ia_;
    const bool insert = ia.mode == Interaction::Mode::Insert;
    ia.preview.clear();
    if (!ia.handleBegun) {
        // No drag: a click on the selection selects as any click does.
        if (!insert)
            ClickSelect(ia.pressPx, ia.pressMods);
        return;
    }
    if (ia.handleCancelled)
        return;
    const DatasetPtr dataset = ia.handleDataset;
    Layer* layer = EditLayerOfSelection();
    if (!layer || layer->Dataset() != dataset)
        return;
    // Everything the edit needs is copied before any handler runs: a handler may change the
    // layers or the selection.
    std::vector<std::pair<qint64, GeometryPtr>> changes;
    for (qint64 id : ia.handleIds)
        if (const CachedRecord* r = layer->Cache().Find(id))
            if (GeometryPtr g = HandleResult(*r, pixel))
                changes.emplace_back(id, std::move(g));
    if (changes.empty())
        return;
    const int handle = ia.handle;
    const int part = ia.vertexPart;
    // An insertion after vertex 2 creates vertex 3, and that new vertex becomes the current one,
    // so Delete would remove it next.
    const int index = insert ? ia.vertexIndex + 1 : ia.vertexIndex;
    const quint64 generation = ia.generation;
    const bool written = ModifyRecords(dataset, changes);
    // The handlers run by ModifyRecords may have dropped the interaction; its current vertex is
    // then no longer this drag's to set.
    if (written && handle == kHandleVertex && generation == ia_->generation) {
        ia_->currentVertexId = changes.front().first;
        ia_->currentPart = part;
        ia_->currentIndex = index;
    }
    EditHandleEvent e;
    e.nHandle = handle;
    e.x = RoundPixel(pixel.x());
    e.y = RoundPixel(pixel.y());
    Q_EMIT OnEndEditHandle(e);
}

void MapControl::DeleteCurrentVertex()
{
    Interaction& ia = *ia_;
    const CachedRecord* r = VertexTarget();
    // The selection can have changed since the vertex was chosen, and the stored part and index
    // mean nothing for another record.
    if (!r || ia.currentVertexId != r->id)
        return;
    GeometryPtr g = r->geometry->Clone();
    auto* multi = static_cast<GeoMultiPart*>(g.get());
    if (ia.currentPart < 1 || ia.currentPart > multi->PartCount())
        return;
    std::vector<Point> pts = OpenPart(*multi, ia.currentPart);
    // Counted without the closing point: a ring must keep three corners and a line two. A
    // four-cornered ring can lose one, a triangle none.
    const std::size_t fewest = IsRing(*multi) ? 3 : 2;
    if (ia.currentIndex < 1 || ia.currentIndex > static_cast<int>(pts.size()) ||
        pts.size() <= fewest)
        return;
    const QPointF at = view_.MapToPixel(pts[static_cast<std::size_t>(ia.currentIndex - 1)]);
    pts.erase(pts.begin() + (ia.currentIndex - 1));
    multi->SetPart(ia.currentPart, Points(pts));
    // Copied before the signal below, because r points into the layer's cache and a handler may
    // cause that to change.
    const qint64 id = r->id;
    const DatasetPtr dataset = selection_.Dataset();
    const int remaining = static_cast<int>(pts.size());

    EditHandleEvent begin;
    begin.nHandle = kHandleVertex;
    begin.x = RoundPixel(at.x());
    begin.y = RoundPixel(at.y());
    const quint64 generation = ia.generation;
    Q_EMIT OnBeginEditHandle(begin);
    if (begin.bCancel || generation != ia_->generation)
        return;
    std::vector<std::pair<qint64, GeometryPtr>> changes;
    changes.emplace_back(id, std::move(g));
    // Keeps the index within the part. Deleting vertex 5 of 5 makes vertex 4 current; deleting
    // vertex 2 leaves index 2, now the vertex that followed it.
    if (ModifyRecords(dataset, changes) && generation == ia_->generation)
        ia_->currentIndex = std::min(ia_->currentIndex, remaining);
    EditHandleEvent end;
    end.nHandle = kHandleVertex;
    end.x = begin.x;
    end.y = begin.y;
    Q_EMIT OnEndEditHandle(end);
}

// ---------------------------------------------------------------------------------------------
// Writes

bool MapControl::ModifyRecords(const DatasetPtr& dataset,
                               std::vector<std::pair<qint64, GeometryPtr>>& changes)
{
    if (!HistoryCovers(dataset))
        return Fail(QStringLiteral("The records are not on the datasource of the map's edit "
                                   "history"),
                    false);
    std::vector<qint64> written;
    engine::EditHistory* history = history_.get();
    // Compared after the step is closed: only when the position went from, say, 4 to 5 did this
    // call add a step that may be extended. Otherwise an extension would attach the handlers'
    // writes to some earlier edit.
    const int done = history->Position();
    {
        BatchGuard guard(*history, kStepPlain);
        if (!guard.Ok())
            return false;
        for (auto& [id, geometry] : changes) {
            GeometryEvent e;
            e.nGeometryID = id;
            Q_EMIT OnBeforeGeometryModified(e);
            // A cancelled record is passed over while the others are still written; it does not
            // make the call fail.
            if (e.bCancel)
                continue;
            RecordsetPtr rs = Recordset::Make(dataset, {id});
            // A failed write rolls the whole step back (the guard aborts it).
            if (!rs->MoveFirst() || !rs->Edit() || !rs->SetGeometry(*geometry) || !rs->Update()) {
                qWarning().noquote()
                    << "Map: an edit was not stored:" << EngineError().Description();
                Refresh();
                return false;
            }
            written.push_back(id);
        }
        if (!guard.End())
            return false;
    }
    // What the handlers write in answer (labels rebuilt around the record) is undone with the
    // edit; they cannot open a step of their own meanwhile.
    const bool extended = history->Position() == done + 1 && history->ExtendLastStep();
    Refresh();
    for (qint64 id : written)
        Q_EMIT OnAfterGeometryModified(id);
    // A handler may have replaced the history or closed the batch. The pointer is compared before
    // it is used, so a history that is gone is not touched.
    if (extended && history_.get() == history && history->IsBatchOpen())
        history->EndBatch(true);
    return true;
}

qint64 MapControl::AddShape(const Geometry& geometry)
{
    Layer* layer = layers_.EditableLayer();
    const DatasetPtr dataset = layer ? layer->Dataset() : nullptr;
    if (!dataset || !HistoryCovers(dataset)) {
        Fail(QStringLiteral("The map has no editable layer to add the shape to"), false);
        qWarning().noquote() << "Map:" << EngineError().Description();
        return 0;
    }
    qint64 id = 0;
    {
        BatchGuard guard(*history_, kStepPlain);
        if (!guard.Ok())
            return 0;
        // The condition holds for no record, which gives an empty recordset of the dataset to add
        // to without loading any rows.
        RecordsetPtr rs = dataset->Query(QStringLiteral("-1>0"));
        if (!rs || !rs->AddNew(geometry))
            return 0;
        // Runs between AddNew and Update, so the values it sets are stored with the new record and
        // belong to the same step.
        if (initializer_)
            initializer_(*rs, geometry);
        if (!rs->Update())
            return 0;
        id = rs->GetID();
        history_->AddToBatch(kBatchAdded, *rs);
        if (!guard.End())
            return 0;
    }
    selection_.SetDataset(dataset);
    selection_.Clear();
    selection_.Add(id);
    Refresh();
    Q_EMIT OnAfterGeometryAdded(id);
    return id;
}

bool MapControl::DeleteSelection()
{
    if (selection_.Count() == 0)
        return true;
    const DatasetPtr dataset = selection_.Dataset();
    if (!HistoryCovers(dataset))
        return Fail(QStringLiteral("The selection is not on the datasource of the map's edit "
                                   "history"),
                    false);
    RecordsetPtr live = selection_.ToRecordset(false);
    if (!live)
        return false;
    // The ids are taken before any handler runs, so one that changes the selection does not
    // disturb the loop below.
    const std::vector<qint64> ids = live->IDs();
    std::vector<qint64> doomed;
    {
        BatchGuard guard(*history_, kStepPlain);
        if (!guard.Ok())
            return false;
        // Inside the step: what the handlers delete with a record comes back with it.
        for (qint64 id : ids) {
            GeometryEvent e;
            e.nGeometryID = id;
            Q_EMIT OnBeforeGeometryDeleted(e);
            if (!e.bCancel)
                doomed.push_back(id);
        }
        if (!doomed.empty()) {
            // A handler may have deleted some of them already.
            DataSourcePtr ds = dataset->LiveDataSource();
            // Fetched anew after the handlers, which may have closed the datasource. Returning
            // before End drops the step.
            if (!ds)
                return false;
            std::vector<qint64> existing;
            for (qint64 id : doomed)
                if (ds->impl().RecordExists(dataset->def(), id))
                    existing.push_back(id);
            RecordsetPtr rs = Recordset::Make(dataset, existing);
            // The records are handed to the history before DeleteRecords, while they still exist
            // to be kept for undo.
            history_->AddToBatch(kBatchDeleted, *rs);
            if (!existing.empty() && !rs->DeleteRecords())
                return false;
        }
        if (!guard.End())
            return false;
    }
    // Goes through doomed, not existing, so records a handler deleted itself leave the selection
    // too; those whose deletion was cancelled stay selected.
    for (qint64 id : doomed)
        selection_.Remove(id);
    Refresh();
    return true;
}

} // namespace engine
