/*
 * Puts records into datasets, shows the datasets as layers of a map control and checks the outcome
 * in layer lists, cache counters, draw reports, hit lists and the pixels of the drawn image.
 * Records go from a dataset through a layer's cache of decoded geometries into an image drawn in
 * bands; the selection is part of that image, while the tracking layer is painted over it on the
 * widget. The fixture supplies the map, its workspace and its datasource, which the tests fill in
 * themselves. After a write or a change of style a test calls Refresh and then MapImage, and reads
 * the counters and the report after that.
 */
#include "tests/engine/map_fixture.h"

#include "engine/edit_history.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/legend_control.h"
#include "engine/map_renderer.h"
#include "engine/stored_maps.h"
#include "engine/workspace_manager.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>

#include "engine/geometry_blob.h"
#include "engine/storage.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace engine;
using kvz::test::CountPixels;
using kvz::test::InkBox;
using kvz::test::Near;

namespace {

// A ColorRef holds red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// reading: 0x0000FF is red, 0xFF0000 is blue, and 0x00C000 is a green of level 192. ToQColor
// converts it before a comparison with pixels.
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kGreen = 0x00C000;
constexpr ColorRef kBlue = 0xFF0000;

// The outline colour is fixed at 0, which is black, whatever the fill. A test that looks for the
// fill colour therefore samples well inside a shape, away from its edge.
Style Solid(ColorRef fill)
{
    Style s;
    s.FillColor = fill;
    s.FillStyle = kFillSolid;
    s.Color = 0;
    return s;
}

// The four corners run round the box from (x0, y0), and the first is not repeated at the end. Map
// y grows upwards, so y1 is the upper edge on screen when it is the larger. The style is set on
// the geometry itself and so is stored with the record.
GeoRegion Box(double x0, double y0, double x1, double y1, const Style& style)
{
    GeoRegion r(Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    r.SetStyle(style);
    return r;
}

// Makes a predicate for CountPixels and InkBox. The colour and tolerance are captured by value, so
// it outlives the call. Callers narrow the tolerance to 10 where blended edge pixels must not
// count and widen it to 90 for thin letters.
auto IsColor(ColorRef c, int tolerance = 40)
{
    return [c, tolerance](QColor q) { return Near(q, ToQColor(c), tolerance); };
}

// Counts paint events of a widget and unites their rectangles.
struct PaintSpy : QObject {
    // Grows for as long as the spy is installed; the tests do not reset it between steps.
    int paints = 0;
    // Can be set back to an empty region between two steps, so that the second step shows just its
    // own repaints.
    QRegion painted;
    // Must be installed on the widget with installEventFilter. The region is taken while the event
    // is being delivered, as the event object does not outlive its delivery.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        // False lets the event go on to the widget. Returning true would swallow the paint, and
        // the widget would never be drawn while it is watched.
        return false;
    }
};

// Adds one shorthand to the shared fixture; the map, the datasource and the pixel helpers come
// from the base class.
class MapControlTest : public kvz::test::MapTest {
protected:
    // Adds the boxes in the order given and drops the ids that AddRecord returns. A test that
    // later needs the id of a record calls AddRecord itself instead.
    DatasetPtr Floor(const QString& name, std::initializer_list<GeoRegion> boxes)
    {
        auto d = MakeDataset(name);
        for (const GeoRegion& b : boxes)
            AddRecord(d, b);
        return d;
    }
};

// ---------------------------------------------------------------------------------------------
// Layers

TEST_F(MapControlTest, LayersAreNamedByDatasetAndAliasAndOrderedFromTheTop)
{
    auto room = MakeDataset(QStringLiteral("room_1"));
    auto main = MakeDataset(QStringLiteral("main_1"));
    auto grid = MakeDataset(QStringLiteral("grid_top"));
    Layers& layers = map.Layers();
    // The flag chooses the end of the list. Room goes in first, main goes above it and grid goes
    // below both, so positions 1, 2 and 3 hold main, room and grid.
    Layer* r = layers.Add(room, true);
    Layer* m = layers.Add(main, true);
    Layer* g = layers.Add(grid, false);
    ASSERT_TRUE(r && m && g);
    EXPECT_EQ(layers.Count(), 3);
    EXPECT_EQ(layers.Item(1), m) << "added on top";
    EXPECT_EQ(layers.Item(2), r);
    EXPECT_EQ(layers.Item(3), g) << "added at the bottom";
    EXPECT_EQ(layers.Item(QStringLiteral("room_1@kvz")), r);
    // Lookup by name ignores case.
    EXPECT_EQ(layers.Item(QStringLiteral("ROOM_1@KVZ")), r);
    EXPECT_EQ(r->Name(), QStringLiteral("room_1@kvz"));
    EXPECT_EQ(r->Dataset(), room);
    EXPECT_EQ(layers.Item(QStringLiteral("object_1@kvz")), nullptr);
    // Positions start at 1, so with three layers both 0 and 4 are outside the list and give null.
    EXPECT_EQ(layers.Item(0), nullptr);
    EXPECT_EQ(layers.Item(4), nullptr);
    // A dataset already shown gives its layer back, where it stands.
    EXPECT_EQ(layers.Add(room, true), r);
    EXPECT_EQ(layers.Count(), 3);
    EXPECT_EQ(layers.Item(2), r);
    // A null dataset adds no layer, and the reason is left in the engine's error description.
    EXPECT_EQ(layers.Add(nullptr, true), nullptr);
    EXPECT_FALSE(EngineError().Description().isEmpty());

    // Trace of the moves from main, room, grid: taking position 3 to the top gives grid, main,
    // room, and taking position 1 to the bottom gives main, room, grid again. Removing main by
    // name leaves room, grid, and removing position 1 then leaves grid alone.
    ASSERT_TRUE(layers.MoveToTop(3));
    EXPECT_EQ(layers.Item(1), g);
    ASSERT_TRUE(layers.MoveToBottom(1));
    EXPECT_EQ(layers.Item(3), g);
    // A position beyond the count is refused.
    EXPECT_FALSE(layers.MoveToTop(9));
    ASSERT_TRUE(layers.Remove(QStringLiteral("main_1@kvz")));
    EXPECT_EQ(layers.Count(), 2);
    EXPECT_FALSE(layers.Remove(QStringLiteral("main_1@kvz")));
    ASSERT_TRUE(layers.Remove(1));
    EXPECT_EQ(layers.Item(1), g);
}

TEST_F(MapControlTest, LayerOptionsHaveTheirDefaultsAndLimits)
{
    Layer* layer = map.Layers().Add(MakeDataset(QStringLiteral("object_1")), true);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->Visible());
    EXPECT_TRUE(layer->Option5());
    EXPECT_TRUE(layer->Option6());
    EXPECT_EQ(layer->Opacity(), 100);
    EXPECT_FALSE(layer->SymbolScalable());
    // Both options are on by default. They are switched off together, and the two queries below
    // must then both answer no.
    layer->SetOption5(false);
    layer->SetOption6(false);
    EXPECT_FALSE(layer->IsSelectable());
    EXPECT_FALSE(layer->IsSnappable());
    // Values outside 0 to 100 are pulled to the nearer limit rather than refused: 150 becomes 100
    // and -5 becomes 0.
    layer->SetOpacity(150);
    EXPECT_EQ(layer->Opacity(), 100);
    layer->SetOpacity(-5);
    EXPECT_EQ(layer->Opacity(), 0);
    // The factor is the view scale divided by the base, 0.02 / 0.01 = 2, but it applies only once
    // the layer is made scalable. Before that it stays at 1 although the base is already set.
    layer->SetSymbolScaleBase(0.01);
    EXPECT_EQ(layer->SymbolScaleAt(0.02), 1.0) << "not scalable";
    layer->SetSymbolScalable(true);
    EXPECT_EQ(layer->SymbolScaleAt(0.02), 2.0);
    // Style() gives access to the layer's own style, so a change made through it is seen when the
    // layer is looked up again.
    layer->Style().Color = kRed;
    EXPECT_EQ(map.Layers().Item(1)->Style().Color, kRed);
}

TEST_F(MapControlTest, ThemeValuesAreOneBasedCopiesAndClearStartsAgain)
{
    LayerTheme theme;
    EXPECT_EQ(theme.Count(), 0);
    // On an empty theme position 1 does not exist: reading gives a null string or no style, and
    // writing a style is refused instead of creating an entry.
    EXPECT_EQ(theme.ItemValue(1), QString());
    EXPECT_FALSE(theme.ItemStyle(1));
    EXPECT_FALSE(theme.SetItemStyle(1, Style()));
    theme.SetExpression(QStringLiteral("type_"));
    // AddValue returns the position of the new value, counted from 1. The second round proves that
    // Clear restarts the numbering: without it the first value of that round would come back as 45
    // instead of 1.
    for (int round = 0; round < 2; ++round) {
        theme.Clear();
        for (int i = 0; i < 44; ++i)
            EXPECT_EQ(theme.AddValue(QStringLiteral("wall_%1").arg(i)), i + 1);
        EXPECT_EQ(theme.Count(), 44) << "cleared first, so twice gives 44";
    }
    // The values are numbered from 0 and the positions from 1, so position 44 holds wall_43 and
    // position 3, styled below, holds wall_2.
    EXPECT_EQ(theme.ItemValue(44), QStringLiteral("wall_43"));
    Style s = Solid(kBlue);
    ASSERT_TRUE(theme.SetItemStyle(3, s));
    EXPECT_EQ(*theme.ItemStyle(3), s);
    EXPECT_EQ(theme.StyleFor(QStringLiteral("wall_2"))->FillColor, kBlue);
    EXPECT_EQ(theme.StyleFor(QStringLiteral("WALL_2")), nullptr) << "values match exactly";
    // A hidden theme keeps its values but answers with no style, even for a value it holds.
    theme.SetVisible(false);
    EXPECT_EQ(theme.StyleFor(QStringLiteral("wall_2")), nullptr);
}

TEST_F(MapControlTest, TheEditableLayerOwnsTheHistoryAndRemoveAllDropsIt)
{
    auto objects = Floor(QStringLiteral("object_1"), {Box(2, 2, 6, 6, Solid(kRed))});
    auto rooms = MakeDataset(QStringLiteral("room_1"));
    // Objects are added second and on top, so they stand at position 1 and rooms at position 2.
    map.Layers().Add(rooms, true);
    map.Layers().Add(objects, true);
    // The map has no edit history until a layer becomes editable, and Undo then reports that it
    // did nothing. A name that is not in the list does not make a layer editable.
    EXPECT_EQ(map.EditHistory(), nullptr);
    EXPECT_FALSE(map.Undo());
    EXPECT_FALSE(map.Layers().SetEditableLayer(QStringLiteral("x_1@kvz")));
    ASSERT_TRUE(map.Layers().SetEditableLayer(QStringLiteral("object_1@kvz")));
    EXPECT_EQ(map.Layers().EditableLayerName(), QStringLiteral("object_1@kvz"));
    EXPECT_TRUE(map.Layers().Item(1)->Editable());
    ASSERT_NE(map.EditHistory(), nullptr);

    // One step through the map's history, undone through the map.
    {
        // The guard opens a batch, and End closes it as one undoable step. A guard that goes out
        // of scope without End rolls its batch back, so End has to be reached after the last
        // write.
        BatchGuard step(*map.EditHistory(), kStepPlain);
        auto rs = objects->Query(QString());
        ASSERT_TRUE(rs->MoveFirst() && rs->Edit());
        // The box moves from x 2..6 to x 20..24 at the same height. The points (22, 4) and (4, 4)
        // therefore tell the new place from the old one.
        ASSERT_TRUE(rs->SetGeometry(Box(20, 2, 24, 6, Solid(kRed))));
        ASSERT_TRUE(rs->Update());
        ASSERT_TRUE(step.End());
    }
    map.Refresh();
    EXPECT_TRUE(Near(At(22, 4), ToQColor(kRed)));
    // No Refresh follows here, unlike after the edit above: Undo called on the map brings the
    // image up to date itself, while Undo called on a history object does not go through the map.
    ASSERT_TRUE(map.Undo());
    EXPECT_TRUE(Near(At(4, 4), ToQColor(kRed))) << "undo is drawn at once";
    EXPECT_TRUE(Near(At(22, 4), Qt::white));

    // Another layer of the same datasource keeps the history.
    {
        // The pointers are compared because the steps recorded so far live in that object; a new
        // history would lose them. Making room_1 editable also takes that role from object_1.
        EditHistory* before = map.EditHistory();
        ASSERT_TRUE(map.Layers().SetEditableLayer(QStringLiteral("room_1@kvz")));
        EXPECT_EQ(map.EditHistory(), before);
        EXPECT_FALSE(map.Layers().Item(QStringLiteral("object_1@kvz"))->Editable());
    }
    // The editable layer goes with the rest, and the history it brought goes with it. Pointers to
    // the history or to the layers taken before this call must not be used after it.
    map.Layers().RemoveAll();
    EXPECT_EQ(map.Layers().Count(), 0);
    EXPECT_EQ(map.EditHistory(), nullptr);
    EXPECT_EQ(map.Layers().EditableLayer(), nullptr);
}

TEST_F(MapControlTest, ResetForgetsTheEditableLayerAndReadsEveryDatasetAgain)
{
    auto objects = Floor(QStringLiteral("object_1"), {Box(2, 2, 6, 6, Solid(kRed))});
    Layer* layer = map.Layers().Add(objects, true);
    ASSERT_TRUE(map.Layers().SetEditableLayer(layer->Name()));
    // Draws once so that the cache is filled before its counter is noted; otherwise the first read
    // would be mistaken for the one caused by Reset.
    map.MapImage();
    const int reads = layer->Cache().LoadCount();
    // Reset keeps the layer in the list but drops what was decoded. The reading itself happens at
    // the next drawing, which is why the counter is checked after MapImage.
    map.Layers().Reset();
    EXPECT_EQ(map.EditHistory(), nullptr);
    EXPECT_FALSE(layer->Editable());
    EXPECT_EQ(map.Layers().Count(), 1);
    map.MapImage();
    EXPECT_EQ(layer->Cache().LoadCount(), reads + 1);
}

// ---------------------------------------------------------------------------------------------
// The cache of decoded records

TEST_F(MapControlTest, PanZoomAndOverlaysDrawFromTheCacheAndChangesAreReadOnce)
{
    auto d = Floor(QStringLiteral("room_1"), {Box(2, 2, 6, 6, Solid(kRed))});
    Layer* layer = map.Layers().Add(d, true);
    // The first drawing fills the cache and counts as one load. The steps that follow change the
    // view or the overlay, each with a drawing after it, and must leave that count at 1.
    map.MapImage();
    const int reads = layer->Cache().LoadCount();
    EXPECT_EQ(reads, 1);
    map.SetCenter({10, 10});
    map.MapImage();
    ASSERT_TRUE(map.Zoom(2));
    map.MapImage();
    map.SetRotationAngle(15);
    map.MapImage();
    map.Refresh();
    map.MapImage();
    map.TrackingLayer().Add(Box(1, 1, 2, 2, Solid(kBlue)), nullptr);
    map.TrackingLayer().Refresh();
    // The overlay is not part of MapImage, so the widget itself has to be painted to exercise it.
    map.grab();
    EXPECT_EQ(layer->Cache().LoadCount(), reads) << "no change of data, no read";
    EXPECT_EQ(map.LastReport().LayersRead, 0);

    // A write changes the dataset's stamp: the next draw reads the written record, once.
    const qint64 records = layer->Cache().RecordsRead();
    AddRecord(d, Box(10, 2, 14, 6, Solid(kGreen)));
    map.Refresh();
    map.MapImage();
    // The two counters measure different things: LoadCount counts reads of the whole dataset,
    // RecordsRead counts single records. One added record must raise the second by 1 and leave the
    // first alone, although the cache then holds two records.
    EXPECT_EQ(layer->Cache().LoadCount(), reads);
    EXPECT_EQ(layer->Cache().RecordsRead(), records + 1);
    EXPECT_EQ(map.LastReport().LayersRead, 1);
    EXPECT_EQ(layer->Cache().Records().size(), 2u);
    // With no write in between, a further Refresh draws again without reading, so the counters
    // stay and the report shows no layer read.
    map.Refresh();
    map.MapImage();
    EXPECT_EQ(layer->Cache().RecordsRead(), records + 1);
    EXPECT_EQ(map.LastReport().LayersRead, 0);
}

TEST_F(MapControlTest, AWriteToAnotherDatasetLeavesALayerUnread)
{
    auto rooms = Floor(QStringLiteral("room_1"), {Box(2, 2, 6, 6, Solid(kRed))});
    auto objects = Floor(QStringLiteral("object_1"), {Box(8, 2, 9, 3, Solid(kRed))});
    Layer* r = map.Layers().Add(rooms, true);
    Layer* o = map.Layers().Add(objects, true);
    map.MapImage();
    // Noted after the first drawing, when both layers have been loaded once. The later checks then
    // see just what the added record caused.
    const qint64 roomsRead = r->Cache().RecordsRead();
    const qint64 objectsRead = o->Cache().RecordsRead();
    AddRecord(objects, Box(10, 2, 14, 6, Solid(kGreen)));
    map.Refresh();
    map.MapImage();
    EXPECT_EQ(r->Cache().RecordsRead(), roomsRead);
    EXPECT_EQ(o->Cache().RecordsRead(), objectsRead + 1);
    // Still 1 for both layers: the untouched one was not read at all, and the written one took in
    // its new record without a second full load.
    EXPECT_EQ(r->Cache().LoadCount(), 1);
    EXPECT_EQ(o->Cache().LoadCount(), 1);
}

// The records a layer keeps after each edit equal those of a layer that reads the dataset
// afresh, and its image, drawn again only where the edit reached, is pixel for pixel the image
// a layer read afresh draws; only the records written are read again.
TEST_F(MapControlTest, ALayerTakesInOnlyTheWrittenRecordsAndEqualsAFreshRead)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    std::vector<qint64> ids;
    // Lays out 8 columns and 5 rows of boxes 4 wide at a spacing of 5. Record 13 is in column 5
    // and row 1, so it covers x 25..29 and y 5..9. Records whose number divides by 3 are doors and
    // the others are walls, which gives the theme both matching and unmatched records.
    for (int i = 0; i < 40; ++i)
        ids.push_back(AddRecord(
            d, Box(i % 8 * 5, i / 8 * 5, i % 8 * 5 + 4, i / 8 * 5 + 4, Solid(i % 2 ? kRed : kBlue)),
            i % 3 ? QStringLiteral("wall") : QStringLiteral("door")));
    // A region of many rings: a frame with rooms as holes; and a line of many parts.
    GeoRegion lattice(Points{{-5, -5}, {45, -5}, {45, 35}, {-5, 35}});
    // Twelve square rings of side 1.5 stand 3.5 apart in a row near the top of the frame: the
    // first covers x -2..-0.5 and the last x 36.5..38, all at y 29.5..31.
    for (int i = 0; i < 12; ++i)
        lattice.AddPart(Points{
            {i * 3.5 - 2, 29.5}, {i * 3.5 - 0.5, 29.5}, {i * 3.5 - 0.5, 31}, {i * 3.5 - 2, 31}});
    Style frameStyle = Solid(0xA0A0A0);
    frameStyle.FillStyle = 4; // a hatch
    lattice.SetStyle(frameStyle);
    const qint64 latticeId = AddRecord(d, lattice, QStringLiteral("frame"));
    GeoLine dashes;
    for (int i = 0; i < 10; ++i)
        dashes.AddPart(Points{{i * 4.0, -3}, {i * 4.0 + 3, -2}});
    Style dashed;
    dashed.LineStyle = kLineDash;
    dashed.LineWidth = 3;
    dashes.SetStyle(dashed);
    const qint64 dashesId = AddRecord(d, dashes, QStringLiteral("line"));
    GeoPoint symbol(30, 27);
    Style sym;
    sym.SymbolCode = 36;
    sym.SymbolSize = 120;
    symbol.SetStyle(sym);
    const qint64 symbolId = AddRecord(d, symbol, QStringLiteral("mark"));
    GeoText label;
    label.AddPart({QStringLiteral("Комната"), 10, 27, 0});
    const qint64 labelId = AddRecord(d, label, QStringLiteral("label"));
    Layer* layer = map.Layers().Add(d, true);
    LayerTheme& theme = layer->Theme();
    theme.SetExpression(QStringLiteral("type_"));
    // AddValue runs first and its returned position is the one that receives the style. Doors are
    // then drawn in green instead of their own fill, so a change of type_ from wall to door shows
    // in the image.
    theme.SetItemStyle(theme.AddValue(QStringLiteral("door")), Solid(kGreen));
    // Gives the map a complete image and a filled cache, the state from which the first case below
    // can be updated in part.
    map.MapImage();
    // A history of its own on the same datasource, since no layer is editable here. The map is not
    // told of its steps, so the loop below refreshes the map after each case.
    EditHistory history(ds);

    // Opens the one record with this id, lets the callback change the fields or the geometry and
    // then writes it. The callback must not call Update itself. A failed assertion leaves just
    // this lambda, not the test, so the case goes on and its later checks fail as well.
    auto modify = [&](qint64 id, const std::function<void(Recordset&)>& change) {
        auto rs = d->Query(QStringLiteral("QmID=%1").arg(id));
        ASSERT_TRUE(rs && rs->MoveFirst() && rs->Edit());
        change(*rs);
        ASSERT_TRUE(rs->Update()) << EngineError().Description().toStdString();
    };
    auto remove = [&](qint64 id) {
        auto rs = d->Query(QStringLiteral("QmID=%1").arg(id));
        ASSERT_TRUE(rs && rs->MoveFirst() && rs->Delete());
    };
    // Builds a callback for modify. The shifted geometry is set back on the recordset explicitly,
    // which makes it the one that Update writes.
    auto moved = [](double dx, double dy) {
        return [dx, dy](Recordset& rs) {
            GeometryPtr g = rs.GetGeometry();
            g->Offset(dx, dy);
            rs.SetGeometry(*g);
        };
    };
    // The cases form a sequence, each working on the data left by those before it. The undo needs
    // the delete just ahead of it, the redrawn record 30 must have been emptied first, and the
    // last case needs the dataset emptied. Moving, removing or inserting a case can change the
    // counts expected of the others.
    const struct {
        const char* name;
        int read;    // records read again; -1: the whole dataset
        bool partly; // only the bands the change reaches are drawn again
        std::function<void()> edit;
    } cases[] = {
        {"a record added after the last", 1, true,
         [&] { ids.push_back(AddRecord(d, Box(1, 26, 3, 28, Solid(kRed)), "wall")); }},
        {"a record moved", 1, true, [&] { modify(ids[5], moved(1.5, 0.5)); }},
        {"a theme value changed", 1, true,
         [&] { modify(ids[7], [](Recordset& rs) { rs.SetFieldValue("type_", "door"); }); }},
        {"a record in the middle deleted", 0, true,
         [&] {
             // The delete is made inside a batch so that the next case can undo it as one step.
             // Nothing needs to be read for it: the record just leaves the cache, hence the
             // expected count of 0.
             BatchGuard step(history, kStepPlain);
             remove(ids[12]);
             ASSERT_TRUE(step.End());
         }},
        {"the delete undone: the record back in its place", 1, true,
         [&] { ASSERT_TRUE(history.Undo()); }},
        {"a delete and a change in one batch", 1, true,
         [&] {
             // Of the two records touched, one is gone and one has new content, so a single record
             // is read again.
             BatchGuard step(history, kStepPlain);
             remove(ids[20]);
             modify(ids[21], [](Recordset& rs) { rs.SetGeometry(Box(0, 0, 1, 1, Solid(kRed))); });
             ASSERT_TRUE(step.End());
         }},
        {"a record made empty, so skipped", 1, true,
         [&] { modify(ids[30], [](Recordset& rs) { rs.SetGeometry(GeoRegion()); }); }},
        {"the skipped one drawn again", 1, true,
         [&] {
             // The emptied record had left the drawn records and was counted as skipped. Given a
             // geometry again it must return to its place in id order, not to the end.
             modify(ids[30], [](Recordset& rs) { rs.SetGeometry(Box(30, 0, 31, 1, Solid(kRed))); });
         }},
        {"one room of the frame moved", 1, true,
         [&] {
             // Shifts one ring by 0.7 and puts it back by removing and adding it, so the order of
             // the rings changes too. The comparison of encoded geometries below is sensitive to
             // that order.
             modify(latticeId, [](Recordset& rs) {
                 auto g = rs.GetGeometry();
                 auto& r = static_cast<GeoRegion&>(*g);
                 Points room = r.GetPart(4);
                 for (Point& p : room.Data())
                     p.X += 0.7;
                 r.RemovePart(4);
                 r.AddPart(room);
                 rs.SetGeometry(r);
             });
         }},
        {"a part of the dashed line moved", 1, true,
         [&] {
             // Here the part is replaced where it stands, so the order of the parts stays as it
             // was, in contrast to the case above.
             modify(dashesId, [](Recordset& rs) {
                 auto g = rs.GetGeometry();
                 auto& line = static_cast<GeoLine&>(*g);
                 Points part = line.GetPart(3);
                 for (Point& p : part.Data())
                     p.Y += 1.5;
                 line.SetPart(3, part);
                 rs.SetGeometry(line);
             });
         }},
        {"the symbol moved", 1, true, [&] { modify(symbolId, moved(2, 0)); }},
        {"the text moved", 1, false, [&] { modify(labelId, moved(0, -3)); }},
        {"a theme style changed", 0, false, [&] { theme.SetItemStyle(1, Solid(kBlue)); }},
        {"a batch rolled back", -1, false,
         [&] {
             // End is deliberately not called: leaving the scope rolls the delete back. The data
             // ends up as before, yet the layer reads its whole dataset again.
             BatchGuard step(history, kStepPlain);
             remove(ids[2]);
         }},
        {"all records deleted", -1, false, [&] { ASSERT_TRUE(d->DeleteAllRecords()); }},
        {"the first record of an empty dataset", 1, true,
         [&] { AddRecord(d, Box(4, 4, 8, 8, Solid(kRed)), "door"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int loads = layer->Cache().LoadCount();
        const qint64 reads = layer->Cache().RecordsRead();
        c.edit();
        map.Refresh();
        // A deep copy, because the map draws into its image again further down while this one must
        // keep the pixels of the partial update.
        const QImage kept = map.MapImage().copy();
        if (c.partly) {
            // Both bounds matter: fewer bands than all shows that the update was partial, and more
            // than none shows that the change was drawn.
            EXPECT_LT(map.LastReport().BandsDrawn, map.LastReport().Bands);
            EXPECT_GT(map.LastReport().BandsDrawn, 0);
        } else {
            EXPECT_EQ(map.LastReport().BandsDrawn, map.LastReport().Bands);
        }
        // For a full read the number of records is not checked, just that exactly one more load
        // took place.
        if (c.read >= 0) {
            EXPECT_EQ(layer->Cache().LoadCount(), loads);
            EXPECT_EQ(layer->Cache().RecordsRead(), reads + c.read);
        } else {
            EXPECT_EQ(layer->Cache().LoadCount(), loads + 1);
        }

        // The reference is a separate cache filled from nothing. Update reads the records and
        // evaluates the theme expression; UpdateThemePositions then matches those values with the
        // theme's entries. Both are needed before the theme fields can be compared.
        LayerCache fresh;
        ASSERT_TRUE(fresh.Update(d, QStringLiteral("type_")));
        fresh.UpdateThemePositions(theme);
        const auto& a = layer->Cache().Records();
        const auto& b = fresh.Records();
        // The sizes must agree before the loop indexes both lists with the same i.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].id, b[i].id) << i;
            EXPECT_EQ(a[i].themeValue, b[i].themeValue) << a[i].id;
            EXPECT_EQ(a[i].themePosition, b[i].themePosition) << a[i].id;
            ASSERT_TRUE(a[i].geometry && b[i].geometry);
            // Comparing the encoded bytes covers the whole geometry, including its style and the
            // order of its parts, without a comparison for each kind of geometry.
            EXPECT_EQ(EncodeGeometry(*a[i].geometry), EncodeGeometry(*b[i].geometry)) << a[i].id;
            // Find must lead to the very element of the list, not to an equal one. Its index has
            // to follow when records are inserted or removed in the middle, or it would point at a
            // neighbour.
            EXPECT_EQ(layer->Cache().Find(a[i].id), &a[i]);
        }
        EXPECT_EQ(layer->Cache().SkippedCount(), fresh.SkippedCount());
        EXPECT_EQ(layer->Cache().Problem(), fresh.Problem());

        // Drops the cache and has all bands drawn, which yields the reference image. It also hands
        // the next case a freshly loaded layer, which is why the counters are noted at the top of
        // each turn and not once before the loop.
        map.Layers().Reset();
        EXPECT_EQ(map.MapImage(), kept) << "a layer read afresh draws the same image";
        EXPECT_EQ(map.LastReport().BandsDrawn, map.LastReport().Bands);
    }
}

// ---------------------------------------------------------------------------------------------
// Tracking layer and selection

TEST_F(MapControlTest, TrackingLayerIsAnOverlayRepaintedWhereItChanges)
{
    auto d = Floor(QStringLiteral("room_1"), {Box(2, 2, 38, 28, Solid(kGreen))});
    map.Layers().Add(d, true);
    map.show();
    // Delivers the first paint of the shown widget before the spy is installed, so that it is not
    // counted as a repaint of the overlay.
    QCoreApplication::processEvents();
    const QImage before = map.MapImage();
    PaintSpy spy;
    map.installEventFilter(&spy);

    TrackingLayer& tracking = map.TrackingLayer();
    Style preview;
    preview.Color = kRed;
    preview.LineWidth = 3;
    GeoLine wall(Points{{10, 15}, {20, 15}});
    // Add returns the position of the new item, counted from 1. The third argument is a tag by
    // which the item can be removed later.
    EXPECT_EQ(tracking.Add(wall, preview, QStringLiteral("orto")), 1);
    GeoText label;
    TextStyle ts;
    ts.FixedSize = true;
    ts.FixedFontSize = 40;
    ts.Color = kBlue;
    ts.FontName = QStringLiteral("DejaVu Sans");
    ts.Transparent = true;
    label.SetTextStyle(ts);
    label.AddPart({QStringLiteral("3.50"), 15, 16, 0});
    EXPECT_EQ(tracking.Add(label, &preview), 2);
    // Two items were added, but painting is asked for once and takes place when events are
    // processed, so the spy must see a single paint.
    tracking.Refresh();
    QCoreApplication::processEvents();

    EXPECT_EQ(spy.paints, 1);
    const QRect dirty = spy.painted.boundingRect();
    EXPECT_LT(dirty.width() * dirty.height(), map.width() * map.height() / 4)
        << "only the preview's pixels were painted";
    // The small region could also be a wrong one; this point in the middle of the line ties it to
    // the right place.
    EXPECT_TRUE(dirty.contains(Px(15, 15)));
    EXPECT_EQ(map.MapImage(), before) << "the map image was not drawn again";
    const QImage shown = map.grab().toImage();
    shown.save(kvz::test::outputPath(QStringLiteral("map_tracking.png")));
    // Pixel y grows downwards while map y grows upwards, so the corner with the larger map y comes
    // first to give a proper rectangle. The other pixel counts build their rectangles the same
    // way.
    EXPECT_GT(CountPixels(shown, QRect(Px(11, 16), Px(19, 14)), IsColor(kRed)), 20);
    EXPECT_GT(CountPixels(shown, QRect(Px(15, 16), Px(19, 14)), IsColor(kBlue, 90)), 5)
        << "texts keep their text style";

    // Removal by tag returns how many items went. The untagged label then moves up to position 1
    // and has no tag.
    EXPECT_EQ(tracking.Remove(QStringLiteral("orto")), 1);
    EXPECT_EQ(tracking.Count(), 1);
    EXPECT_EQ(tracking.Tag(1), QString());
    tracking.Clear();
    // Emptied so that the check below sees just the repaint that follows Clear. With no items
    // left, the area to repaint can come only from where the old ones were drawn.
    spy.painted = QRegion();
    tracking.Refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.painted.boundingRect().contains(Px(15, 15))) << "the old preview is wiped";
    const QImage cleared = map.grab().toImage();
    EXPECT_EQ(CountPixels(cleared, QRect(Px(11, 16), Px(19, 14)), IsColor(kRed)), 0);
    map.removeEventFilter(&spy);
}

TEST_F(MapControlTest, SelectedRecordsAreDrawnInTheSelectionStyleWithoutReadingData)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    const qint64 a = AddRecord(d, Box(4, 4, 14, 14, Solid(kGreen)));
    AddRecord(d, Box(24, 4, 34, 14, Solid(kGreen)));
    GeoPoint well(20, 24);
    Style symbol;
    symbol.SymbolCode = 36;
    symbol.SymbolSize = 200;
    symbol.Color = kGreen;
    well.SetStyle(symbol);
    const qint64 c = AddRecord(d, well);
    Layer* layer = map.Layers().Add(d, true);
    map.MapImage();
    const int reads = layer->Cache().LoadCount();

    Selection& selection = map.Selection();
    selection.SetDataset(d);
    // One box and the point symbol are selected; the second box is left out as the control that
    // must show no mark.
    ASSERT_TRUE(selection.Add(a));
    ASSERT_TRUE(selection.Add(c));
    const QImage image = map.MapImage();
    image.save(kvz::test::outputPath(QStringLiteral("map_selection.png")));
    const ColorRef mark = selection.GetStyle().Color;
    EXPECT_GT(CountPixels(image, QRect(Px(3, 15), Px(15, 3)), IsColor(mark)), 40);
    EXPECT_EQ(CountPixels(image, QRect(Px(23, 15), Px(35, 3)), IsColor(mark)), 0);
    const QRect around(Px(18, 26), Px(22, 22));
    EXPECT_GT(CountPixels(image, around, IsColor(mark)), 10) << "the symbol in the mark colour";
    // None of the symbol's own colour may be left: in the selection it is drawn in the mark colour
    // over its normal drawing.
    EXPECT_EQ(CountPixels(image, around, IsColor(kGreen)), 0);
    EXPECT_EQ(layer->Cache().LoadCount(), reads);

    // The selection look is replaceable (edit handles).
    int calls = 0;
    // The callback replaces the way the selection is drawn. It calls DrawSelection to keep the
    // usual look and then adds a black square of 5 by 5 pixels centred on the map point (9, 9).
    map.SetSelectionPainter([&](QPainter& p, const ViewTransform& view) {
        ++calls;
        map.DrawSelection(p, view);
        const QPointF c = view.MapToPixel({9, 9});
        p.fillRect(QRectF(c.x() - 2, c.y() - 2, 5, 5), Qt::black);
    });
    const QImage handles = map.MapImage();
    // Setting the painter alone makes the next MapImage draw the selection again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handles.pixelColor(Px(9, 9)), QColor(Qt::black));
    map.MapImage();
    EXPECT_EQ(calls, 1) << "drawn again only when the selection changes";
    // The map cannot tell when something that the callback reads has changed, so its owner has to
    // ask for a new drawing.
    map.InvalidateSelection();
    map.MapImage();
    EXPECT_EQ(calls, 2);
    // A null painter brings back the built-in look. It also releases the callback, which refers to
    // local variables of this test.
    map.SetSelectionPainter(nullptr);
    selection.Clear();
    EXPECT_EQ(CountPixels(map.MapImage(), QRect(Px(3, 15), Px(15, 3)), IsColor(mark)), 0);
}

// ---------------------------------------------------------------------------------------------
// Hit tests

TEST_F(MapControlTest, HitTestFindsTheTopmostRecordsUnderThePixel)
{
    auto below = Floor(QStringLiteral("room_1"), {Box(2, 2, 20, 20, Solid(kRed))});
    auto above = MakeDataset(QStringLiteral("object_1"));
    const qint64 square = AddRecord(above, Box(10, 10, 30, 28, Solid(kBlue)));
    GeoLine line(Points{{32, 2}, {38, 8}});
    const qint64 lineId = AddRecord(above, line);
    GeoPoint symbol(36, 24);
    Style s;
    s.SymbolCode = 36;
    s.SymbolSize = 200;
    symbol.SetStyle(s);
    const qint64 symbolId = AddRecord(above, symbol);
    Layer* low = map.Layers().Add(below, true);
    Layer* high = map.Layers().Add(above, true);

    // The point lies in the overlap of both boxes, x 10..20 and y 10..20. Hits come from the top
    // layer down, so the blue square is first.
    auto hits = map.HitTest(Px(15, 15));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].layer, high);
    EXPECT_EQ(hits[0].id, square);
    EXPECT_EQ(hits[1].layer, low);
    EXPECT_TRUE(map.HitTest(Px(39, 29)).empty());

    // A line is hit within the tolerance of its drawn pixels, a symbol on its box.
    const QPointF onLine = map.MapToPixel({35, 5}) + QPointF(2, -2);
    // On screen the line runs to the right and up, so the offset (2, -2) slides along it. The
    // offset (6, 6) steps off at a right angle by about 8.5 pixels, well beyond the tolerance of
    // 3.
    ASSERT_EQ(map.HitTest(onLine, 3).size(), 1u);
    EXPECT_EQ(map.HitTest(onLine, 3)[0].id, lineId);
    EXPECT_TRUE(map.HitTest(map.MapToPixel({35, 5}) + QPointF(6, 6), 3).empty());
    // Six pixels beside the centre of the symbol is more than the default tolerance of a plain
    // point would suggest; it is the drawn size that makes this a hit.
    const QPointF nearSymbol = map.MapToPixel({36, 24}) + QPointF(6, 0);
    ASSERT_FALSE(map.HitTest(nearSymbol).empty());
    EXPECT_EQ(map.HitTest(nearSymbol)[0].id, symbolId);

    // The hit test leaves the layer out by default once this option is off. Passing false as the
    // third argument finds it again, and both layers are reported.
    high->SetOption5(false);
    hits = map.HitTest(Px(15, 15));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].layer, low);
    EXPECT_EQ(map.HitTest(Px(15, 15), 3, false).size(), 2u);
    // Visibility is not lifted by that argument: a hidden layer gives no hits, and one of the two
    // remains.
    low->SetVisible(false);
    EXPECT_EQ(map.HitTest(Px(15, 15), 3, false).size(), 1u);
}

TEST_F(MapControlTest, HitTestsAgreeWithTheDrawingOnATurnedView)
{
    auto d = MakeDataset(QStringLiteral("room_1"));
    const qint64 id = AddRecord(d, Box(18, 10, 30, 14, Solid(kRed)));
    map.Layers().Add(d, true);
    // The box is 12 by 4 units. Turned by 30 degrees its bounds are 12 * 0.5 + 4 * 0.87, about 9.5
    // units, high instead of 4, so a hit test that used the bounds would also answer outside the
    // drawn shape.
    map.SetRotationAngle(30);
    const QImage image = map.MapImage();
    image.save(kvz::test::outputPath(QStringLiteral("map_rotated.png")));
    int agree = 0, drawn = 0;
    // Samples each third pixel in both directions, which keeps the number of hit tests moderate.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            // The narrow tolerance leaves out the pixels where the red blends into the outline, so
            // those counted lie inside the box and must be hit with a tolerance of 0.
            const bool red = Near(image.pixelColor(x, y), ToQColor(kRed), 10);
            if (!red)
                continue;
            ++drawn;
            const auto hits = map.HitTest(QPointF(x, y), 0);
            agree += hits.size() == 1 && hits[0].id == id;
        }
    // Without this check the next one would pass on an image that shows nothing, as 0 equals 0.
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(agree, drawn);
    // The turned box's bounds are wider than the box.
    EXPECT_GT(InkBox(image, IsColor(kRed, 10)).height(), 40 + 20);
}

TEST_F(MapControlTest, TextsAreHitInsideTheirBox)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    GeoText text;
    TextStyle ts;
    // The anchor (10, 20) is the top left corner, so the text extends right and down from it. The
    // point (11, 19) lies one unit in from the anchor both ways, and (11, 23) lies three units
    // above it.
    ts.Align = 0;
    ts.FontHeight = 2;
    text.SetTextStyle(ts);
    text.AddPart({QStringLiteral("Коридор"), 10, 20, 0});
    const qint64 id = AddRecord(d, text);
    map.Layers().Add(d, true);
    const auto hits = map.HitTest(map.MapToPixel({11, 19}), 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].id, id);
    EXPECT_TRUE(map.HitTest(map.MapToPixel({11, 23}), 0).empty()) << "above the top-left anchor";
}

// ---------------------------------------------------------------------------------------------
// View members of the control

TEST_F(MapControlTest, ViewEntireShowsEveryVisibleRecord)
{
    // Together the boxes span x 100..150 and y 200..230, so the view must centre on (125, 215).
    auto d = Floor(QStringLiteral("room_1"),
                   {Box(100, 200, 110, 205, Solid(kRed)), Box(140, 220, 150, 230, Solid(kRed))});
    map.Layers().Add(d, true);
    ASSERT_TRUE(map.ViewEntire());
    const Rect v = map.ViewBounds();
    // The bounds may be wider than the records, because the widget's proportions differ from
    // theirs, but not narrower. The small slack allows for rounding.
    EXPECT_LE(v.Left, 100 + 1e-9);
    EXPECT_GE(v.Right, 150 - 1e-9);
    EXPECT_LE(v.Bottom, 200 + 1e-9);
    EXPECT_GE(v.Top, 230 - 1e-9);
    EXPECT_NEAR(map.CenterX(), 125, 1e-9);
    EXPECT_NEAR(map.CenterY(), 215, 1e-9);
    // With its one layer hidden the map has no extent to show. The call fails and the view stays
    // where it was instead of jumping to an empty rectangle.
    map.Layers().Item(1)->SetVisible(false);
    EXPECT_FALSE(map.ViewEntire());
    EXPECT_NEAR(map.CenterX(), 125, 1e-9) << "nothing to show changes nothing";
}

TEST_F(MapControlTest, ViewMembersSignalAndRefuseBadValues)
{
    int changes = 0;
    QObject::connect(&map, &MapControl::ViewChanged, [&] { ++changes; });
    const double scale = map.ViewScale();
    // A zoom factor must be above zero. A refused one changes neither the scale nor the signal
    // count.
    EXPECT_FALSE(map.Zoom(0));
    EXPECT_FALSE(map.Zoom(-1));
    EXPECT_EQ(map.ViewScale(), scale);
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(map.Zoom(100.0 / 75));
    EXPECT_EQ(changes, 1);
    // Each setter raises the signal once: one from the zoom and one for each coordinate make
    // three.
    map.SetCenterX(7);
    map.SetCenterY(-3);
    EXPECT_EQ(map.CenterX(), 7);
    EXPECT_EQ(map.CenterY(), -3);
    EXPECT_EQ(changes, 3);
    map.SetRotationAngle(12.5);
    EXPECT_EQ(map.RotationAngle(), 12.5);
    // A round trip from map to pixel and back. On a turned view each map coordinate depends on
    // both pixel coordinates, which is why both are passed to either function.
    const QPointF p = map.MapToPixel({8, -2});
    EXPECT_NEAR(map.PixelToMapX(p.x(), p.y()), 8, 1e-9);
    EXPECT_NEAR(map.PixelToMapY(p.x(), p.y()), -2, 1e-9);
    EXPECT_FALSE(map.MarginPanEnable());
    map.SetMarginPanEnable(true);
    EXPECT_TRUE(map.MarginPanEnable());
    EXPECT_EQ(TextViewScale(), map.ViewScale()) << "fixed texts measure at the main map's scale";
}

TEST_F(MapControlTest, BackgroundColourFillsTheMap)
{
    // Red and green are the two low bytes of a ColorRef, so 0x00FFFF is yellow, the QColor (255,
    // 255, 0) expected below.
    map.BackStyle().FillColor = 0x00FFFF;
    map.Refresh();
    EXPECT_TRUE(Near(map.MapImage().pixelColor(5, 5), QColor(255, 255, 0), 2));
}

// ---------------------------------------------------------------------------------------------
// Output and stored views

TEST_F(MapControlTest, OutputMapToFileWritesBmpAndPngOfTheView)
{
    auto d = Floor(QStringLiteral("room_1"), {Box(10, 10, 30, 20, Solid(kBlue))});
    map.Layers().Add(d, true);
    map.Selection().SetDataset(d);
    // Relies on the first record of a new dataset having the id 1, as Floor does not return ids.
    // Without a selected record the check for the mark colour would prove nothing.
    map.Selection().Add(1);
    for (const auto& [format, file] : {std::pair{kMapFileBmp, QStringLiteral("plan.bmp")},
                                       {kMapFilePng, QStringLiteral("plan.png")}}) {
        SCOPED_TRACE(file.toStdString());
        const QString path = Path(file);
        ASSERT_TRUE(map.OutputMapToFile(path, format)) << EngineError().Description().toStdString();
        // The written file is loaded again, so the check covers the file's real content and not
        // just the return value.
        QImage back;
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(back.size(), map.size());
        EXPECT_TRUE(Near(back.pixelColor(Px(20, 15)), ToQColor(kBlue), 2));
        EXPECT_EQ(CountPixels(back, back.rect(), IsColor(map.Selection().GetStyle().Color, 10)), 0)
            << "the picture shows the plan without the selection";
    }
    // 105 is not one of the two formats written above. It is refused before a file comes into
    // being. The missing folder below fails later, at the writing, and leaves an error
    // description.
    EXPECT_FALSE(map.OutputMapToFile(Path(QStringLiteral("plan.gif")), 105));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("plan.gif"))));
    EXPECT_FALSE(map.OutputMapToFile(Path(QStringLiteral("no/such/folder/plan.png")), kMapFilePng));
    EXPECT_FALSE(EngineError().Description().isEmpty());
}

TEST_F(MapControlTest, SaveMapAsStoresCopiesOfTheLayersAndTheView)
{
    auto d = Floor(QStringLiteral("room_1"), {Box(10, 10, 30, 20, Solid(kBlue))});
    Layer* layer = map.Layers().Add(d, true);
    layer->Style().Color = kRed;
    map.SetRotationAngle(5);
    // Starts from an empty list of stored maps, so that the count below comes from the two saves
    // alone.
    ws.Maps().Clear();
    ASSERT_TRUE(map.SaveMapAs(QStringLiteral("План")));
    ASSERT_TRUE(map.SaveMapAs(QStringLiteral("План")));
    ASSERT_EQ(ws.Maps().Count(), 1) << "the same name is replaced";
    const StoredMap* stored = ws.Maps().Item(QStringLiteral("План"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Layers.size(), 1u);
    EXPECT_EQ(stored->Layers[0]->Name(), QStringLiteral("room_1@kvz"));
    EXPECT_EQ(stored->Layers[0]->Style().Color, kRed);
    EXPECT_EQ(stored->RotationAngle, 5);
    EXPECT_EQ(stored->ViewScale, map.ViewScale());
    // Changes the live layer after saving; the stored one must keep red.
    layer->Style().Color = kGreen;
    EXPECT_EQ(stored->Layers[0]->Style().Color, kRed) << "an independent copy";
    EXPECT_FALSE(map.SaveMapAs(QString()));
    // Once disconnected from its workspace the control has no list of stored maps to write to, so
    // even a name that worked before is refused.
    map.Disconnect();
    EXPECT_FALSE(map.SaveMapAs(QStringLiteral("План")));
}

// ---------------------------------------------------------------------------------------------
// Drawing in bands

TEST_F(MapControlTest, BandsDrawnInParallelMatchOneDrawing)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    {
        EditHistory history(ds);
        // The inserts go in as one batch, closed by EndBatch below, instead of one step for each
        // of the thousands of records.
        ASSERT_TRUE(history.BeginBatch(kStepPlain));
        // The condition is never true, so the recordset starts empty and serves just to add
        // records.
        auto rs = d->Query(QStringLiteral("-1>0"));
        for (int i = 0; i < 2000; ++i) {
            // Fifty columns and forty rows: record 1234 is in column 34 and row 24, at x 27.2 and
            // y 18. The boxes are 0.7 by 0.65 in cells of 0.8 by 0.75, which leaves narrow gaps
            // where a misplaced pixel would show.
            const double x = (i % 50) * 0.8, y = (i / 50) * 0.75;
            Style s = Solid(0x808080);
            // The fill styles run from 2 to 7, the line styles from 0 to 4 and the widths over 1,
            // 3, 5 and 7. The cycles have different lengths, so many combinations meet the edges
            // of the bands.
            s.FillStyle = 2 + i % 6;
            s.FillColor = i % 2 ? kBlue : kRed;
            s.LineStyle = i % 5;
            s.LineWidth = 1 + i % 4 * 2;
            ASSERT_TRUE(rs->AddNew(Box(x, y, x + 0.7, y + 0.65, s)));
            ASSERT_TRUE(rs->Update());
            // Texts and symbols across the band edges are lettered on the bands' threads.
            if (i % 7 == 0) {
                GeoText text;
                TextStyle ts;
                ts.FontHeight = 0.5;
                ts.Angle = i % 90;
                ts.Transparent = i % 2;
                text.SetTextStyle(ts);
                text.AddPart({QStringLiteral("№%1").arg(i), x, y + 0.4, 0});
                ASSERT_TRUE(rs->AddNew(text) && rs->Update());
            } else if (i % 7 == 3) {
                // Symbols go on the records whose number leaves 3 when divided by 7 and texts on
                // those that leave 0, so one record never gets both.
                GeoPoint symbol(x + 0.3, y + 0.3);
                Style sym;
                sym.SymbolCode = i % 2 ? 36 : 84;
                sym.SymbolSize = 120;
                sym.SymbolAngle = i * 10;
                symbol.SetStyle(sym);
                ASSERT_TRUE(rs->AddNew(symbol) && rs->Update());
            }
        }
        ASSERT_TRUE(history.EndBatch());
    }
    map.Layers().Add(d, true);
    // The same records again, see-through, over them.
    auto over = MakeDataset(QStringLiteral("room_1"));
    for (int i = 0; i < 40; ++i)
        AddRecord(over, Box(i % 8 * 5 + 0.3, i / 8 * 6 + 0.2, i % 8 * 5 + 4.1, i / 8 * 6 + 5.3,
                            Solid(i % 2 ? kGreen : kBlue)));
    map.Layers().Add(over, true)->SetOpacity(60);
    // The size is set before the first drawing, as all the reference images below take their size
    // from the map.
    map.resize(640, 480);
    const QImage banded = map.MapImage();
    banded.save(kvz::test::outputPath(QStringLiteral("map_bands.png")));
    // The reference drawings share this frame, so they show the same layers in the same order and
    // view as the image drawn in bands.
    const Frame frame = PrepareFrame(map.Layers().DrawingOrder(), map.View());
    // Drawn by one thread, and with a painter on the whole image.
    QImage single(map.size(), QImage::Format_ARGB32_Premultiplied);
    // The last argument limits the drawing to one thread. The image is not filled first, unlike
    // those below: the call takes a background style, and the exact comparison further down
    // requires that it sets each pixel.
    RenderFrame(single, frame, Style(), map.Resources(), 1);
    // With a single drawing thread the two images would be made the same way, and comparing them
    // would say nothing about drawing in parallel.
    ASSERT_GT(MapDrawingThreads(), 1);
    // One drawing that knows nothing of which records reach which band: every layer drawn
    // whole with a painter, a see-through one on a sheet of its own laid over, clipped to one
    // band's rows at a time so that shapes are cut where the bands cut them.
    QImage whole(map.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    {
        // One sheet for each layer, under the same index. A sheet left null marks an opaque layer,
        // which is drawn directly.
        std::vector<QImage> sheets(frame.layers.size());
        for (std::size_t l = 0; l < frame.layers.size(); ++l) {
            // The layer is looked up by name in the map's own list because its opacity has to be
            // changed for a moment.
            Layer* layer = map.Layers().Item(frame.layers[l].layer->Name());
            ASSERT_NE(layer, nullptr);
            const int opacity = layer->Opacity();
            if (opacity >= 100)
                continue;
            sheets[l] = QImage(map.size(), QImage::Format_ARGB32_Premultiplied);
            sheets[l].fill(Qt::transparent);
            // The sheet is drawn at full opacity and the opacity is applied once, when the sheet
            // is laid over. Left at 60 here it would count twice: 0.6 * 0.6 gives 36 percent. The
            // old value is put back below, since the map and the frame share this layer.
            layer->SetOpacity(100);
            QPainter p(&sheets[l]);
            p.setRenderHint(QPainter::Antialiasing);
            RenderFrame(p, Frame{frame.view, {frame.layers[l]}}, map.Resources());
            layer->SetOpacity(opacity);
        }
        // Steps through the image by the height of a band. The last strip may be shorter; a clip
        // that reaches below the image does no harm.
        for (int y0 = 0; y0 < whole.height(); y0 += MapBandRows()) {
            QPainter p(&whole);
            p.setClipRect(QRect(0, y0, whole.width(), MapBandRows()));
            p.setRenderHint(QPainter::Antialiasing);
            for (std::size_t l = 0; l < frame.layers.size(); ++l) {
                if (sheets[l].isNull()) {
                    RenderFrame(p, Frame{frame.view, {frame.layers[l]}}, map.Resources());
                    continue;
                }
                p.setOpacity(frame.layers[l].layer->Opacity() / 100.0);
                p.drawImage(0, 0, sheets[l]);
                // The painter serves the next layer too, so its opacity is set back to full;
                // otherwise an opaque layer above would come out see-through.
                p.setOpacity(1);
            }
        }
    }
    QImage painted(map.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read or compared.
        QPainter p(&painted);
        p.setRenderHint(QPainter::Antialiasing);
        RenderFrame(p, frame, map.Resources());
    }
    // Counts the differing pixels and saves a picture with them in red on white, so that a failure
    // shows where the images part. A tolerance of 0 compares the raw pixel values, alpha included;
    // above 0 the colours are compared by Near. The images must have the same size, as b is read
    // at the coordinates of a.
    auto differing = [](const QImage& a, const QImage& b, const QString& name, int tolerance) {
        int differ = 0;
        // Taken from a for its size and format; each pixel is overwritten. The first write
        // detaches it from the shared data, so a stays unchanged.
        QImage diff = a;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool d = tolerance == 0
                                   ? a.pixel(x, y) != b.pixel(x, y)
                                   : !Near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance);
                differ += d;
                diff.setPixelColor(x, y, d ? Qt::red : Qt::white);
            }
        diff.save(kvz::test::outputPath(name));
        return differ;
    };
    EXPECT_EQ(differing(whole, banded, QStringLiteral("map_bands_diff.png"), 0), 0)
        << "the bands drawn side by side are pixel for pixel one drawing of the whole image";
    EXPECT_EQ(differing(single, banded, QStringLiteral("map_bands_threads_diff.png"), 0), 0)
        << "the bands come out the same on one thread and on many";
    // A shape that crosses a band's edge may round a level or two apart from one drawing of the
    // whole image; a seam or a missing piece would be far off. A see-through layer through a
    // painter is laid over record by record, so only the opaque drawing is compared with it.
    map.Layers().Item(1)->SetOpacity(100);
    map.Refresh();
    // Prepared again after the change of opacity and the Refresh, so that the frame matches the
    // state that MapImage draws below.
    const Frame opaque = PrepareFrame(map.Layers().DrawingOrder(), map.View());
    painted.fill(Qt::white);
    {
        QPainter p(&painted);
        p.setRenderHint(QPainter::Antialiasing);
        RenderFrame(p, opaque, map.Resources());
    }
    EXPECT_EQ(differing(painted, map.MapImage(), QStringLiteral("map_bands_painter_diff.png"), 6),
              0);
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST_F(MapControlTest, ALayerWhoseDatasourceClosedIsSkippedAndReported)
{
    auto rooms = Floor(QStringLiteral("room_1"), {Box(2, 2, 10, 10, Solid(kRed))});
    auto under = ws.CreateDataSource(Path(QStringLiteral("under.sdb")), QStringLiteral("under"));
    ASSERT_TRUE(under);
    auto img =
        under->CreateDataset(QStringLiteral("imgfile"), kDatasetMixed, 0, kvz::test::WideBounds());
    ASSERT_TRUE(img);
    AddRecord(img, Box(20, 2, 30, 10, Solid(kBlue)));
    map.Layers().Add(rooms, true);
    // The layer goes to the bottom; its box does not overlap the red one, so each can be checked
    // by its own pixel.
    Layer* gone = map.Layers().Add(img, false);
    ASSERT_TRUE(gone);
    // The layer has been drawn once, so its cache holds the blue box when the datasource closes.
    // The white pixel expected later shows that such leftovers are not drawn.
    EXPECT_TRUE(Near(At(25, 6), ToQColor(kBlue)));
    ASSERT_TRUE(ws.Datasources().Close(QStringLiteral("under")));
    // Lets go of the test's own pointer to the closed datasource. The dataset pointer is kept and
    // is used below for the attempt to add it again.
    under.reset();

    map.Refresh();
    const QImage image = map.MapImage();
    EXPECT_TRUE(Near(image.pixelColor(Px(6, 6)), ToQColor(kRed))) << "the others are drawn";
    EXPECT_TRUE(Near(image.pixelColor(Px(25, 6)), Qt::white));
    ASSERT_EQ(map.LastReport().Problems.size(), 1);
    EXPECT_TRUE(map.LastReport().Problems[0].contains(QStringLiteral("imgfile@under")));
    EXPECT_EQ(map.Layers().Item(QStringLiteral("imgfile@under")), gone) << "the layer stays";
    // The hit test passes over the layer as well, even when asked to include layers that are not
    // selectable.
    EXPECT_TRUE(map.HitTest(Px(25, 6), 3, false).empty());
    ASSERT_TRUE(map.ViewEntire());
    // The red box spans x 2..10, so its centre is 6. The blue box at x 20..30 would have moved the
    // centre to 16.
    EXPECT_NEAR(map.CenterX(), 6, 1e-9) << "only what can be read counts";
    EXPECT_EQ(map.Layers().Add(img, true), nullptr) << "a closed dataset cannot be added";
    LegendControl legend;
    ASSERT_TRUE(legend.Connect(&map));
    // The legend lists both layers, as the unreadable one is still in the map's list.
    EXPECT_EQ(legend.Tree()->topLevelItemCount(), 2);
}

TEST_F(MapControlTest, GeometriesWithoutPartsAreSkippedAndReported)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    // Four geometries with no parts and the two-point ring below make up the five skipped records;
    // the green box is the one that is drawn.
    AddRecord(d, GeoRegion());
    AddRecord(d, GeoLine());
    AddRecord(d, GeoText());
    AddRecord(d, GeoCompound());
    GeoRegion sliver(Points{{1, 1}, {2, 2}}); // a ring of two points has no area
    AddRecord(d, sliver);
    AddRecord(d, Box(10, 10, 20, 20, Solid(kGreen)));
    map.Layers().Add(d, true);
    const QImage image = map.MapImage();
    EXPECT_TRUE(Near(image.pixelColor(Px(15, 15)), ToQColor(kGreen)));
    EXPECT_EQ(map.LastReport().RecordsDrawn, 1);
    // The skipped records of a layer are summed up in one message, not reported one by one.
    ASSERT_EQ(map.LastReport().Problems.size(), 1);
    EXPECT_TRUE(map.LastReport().Problems[0].contains(QStringLiteral("5 records skipped")))
        << map.LastReport().Problems[0].toStdString();
    EXPECT_TRUE(map.ViewEntire());
}

TEST_F(MapControlTest, ADamagedGeometryIsSkippedAndReported)
{
    auto d = MakeDataset(QStringLiteral("object_1"));
    const qint64 bad = AddRecord(d, Box(2, 2, 8, 8, Solid(kRed)));
    AddRecord(d, Box(10, 10, 20, 20, Solid(kGreen)));
    {
        // Changes the stored bytes directly through SQLite, past the engine, whose own calls write
        // encoded geometries. The table is named after the dataset's id.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ds->GeometryFilePath().toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QStringLiteral("UPDATE g%1 SET geom = x'07ff00ff' WHERE QmID = %2")
                                   .arg(d->def().id)
                                   .arg(bad)
                                   .toUtf8();
        char* error = nullptr;
        // On success the message pointer stays null, so it is tested before being streamed;
        // sqlite3_free accepts null.
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // The layer is added after the bytes were changed, so its first load meets the damaged record.
    // The good record beside it must still be decoded and drawn.
    map.Layers().Add(d, true);
    const QImage image = map.MapImage();
    EXPECT_TRUE(Near(image.pixelColor(Px(15, 15)), ToQColor(kGreen)));
    EXPECT_TRUE(Near(image.pixelColor(Px(5, 5)), Qt::white));
    // A single message is expected, and it must name the record by its id so that it can be found.
    ASSERT_EQ(map.LastReport().Problems.size(), 1);
    EXPECT_TRUE(map.LastReport().Problems[0].contains(QStringLiteral("QmID=%1").arg(bad)))
        << map.LastReport().Problems[0].toStdString();
}

TEST_F(MapControlTest, ADamagedLibraryFileLeavesTheLibraryAndCodesItLacksAreMagenta)
{
    const QString damaged = Path(QStringLiteral("damaged.lsl"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header and the entry line look like a library, but the pen line cannot be read, so
        // loading fails part way through an entry.
        f.write("KVZLIB LINES 1\nENTRY 500 Broken\n  PEN 0 1 nonsense\nEND\n");
    }
    LineLibrary& lines = ws.Resources().LineLibrary();
    const int count = lines.Count();
    // A failed load must not leave half of the file behind: the count stays, and an entry that was
    // there before is still found.
    EXPECT_FALSE(lines.LoadFromFile(damaged, true));
    EXPECT_TRUE(EngineError().Description().contains(QStringLiteral("damaged.lsl")));
    EXPECT_EQ(lines.Count(), count) << "the library keeps what it held";
    EXPECT_TRUE(lines.Contains(101));
    EXPECT_FALSE(ws.Resources().FillLibrary().LoadFromFile(Path(QStringLiteral("none.bru"))));

    auto d = MakeDataset(QStringLiteral("object_1"));
    Style unknownLine;
    // Code 500 is the one that the damaged file tried to define. Magenta on the map therefore also
    // shows that the entry did not get into the library.
    unknownLine.LineStyle = 500;
    unknownLine.Color = 0;
    GeoLine line(Points{{2, 25}, {38, 25}});
    line.SetStyle(unknownLine);
    AddRecord(d, line);
    Style unknownFill = Solid(kGreen);
    unknownFill.FillStyle = 123456;
    // Without an outline, the magenta counted inside the box can come from the fill alone.
    unknownFill.LineStyle = kLineNone;
    AddRecord(d, Box(5, 5, 35, 20, unknownFill));
    map.Layers().Add(d, true);
    const QImage image = map.MapImage();
    image.save(kvz::test::outputPath(QStringLiteral("map_fallbacks.png")));
    // Uses wide limits for each channel instead of one exact colour, because thin lines blend with
    // the white ground.
    const auto magenta = [](QColor c) { return c.red() > 180 && c.blue() > 180 && c.green() < 90; };
    EXPECT_GT(CountPixels(image, QRect(Px(3, 26), Px(37, 24)), magenta), 100) << "dashed magenta";
    EXPECT_GT(CountPixels(image, QRect(Px(6, 19), Px(34, 6)), magenta), 500) << "cross hatch";
}

// ---------------------------------------------------------------------------------------------
// Legend and workspace manager

TEST_F(MapControlTest, LegendListsLayersAndItsChecksShowAndHideThem)
{
    auto rooms = Floor(QStringLiteral("room_1"), {Box(2, 2, 10, 10, Solid(kRed))});
    auto main = MakeDataset(QStringLiteral("main_1"));
    map.Layers().Add(rooms, true);
    // Added on top, so main_1 comes first in the legend and room_1 second. Tree items count from
    // 0, one less than the layer positions.
    Layer* walls = map.Layers().Add(main, true);
    walls->Theme().SetExpression(QStringLiteral("type_"));
    walls->Theme().SetItemStyle(walls->Theme().AddValue(QStringLiteral("wall_1")), Solid(kRed));
    Style hatch = Solid(kBlue);
    hatch.FillStyle = kFillDiagonalCross;
    // Second value of the theme, so position 2 there and child 1 in the tree.
    walls->Theme().SetItemStyle(walls->Theme().AddValue(QStringLiteral("column")), hatch);

    LegendControl legend;
    ASSERT_TRUE(legend.Connect(&map));
    QTreeWidget* tree = legend.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("main_1@kvz"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2) << "theme values under their layer";
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("column"));
    QTreeWidgetItem* roomItem = tree->topLevelItem(1);
    EXPECT_EQ(roomItem->checkState(0), Qt::Checked);
    legend.resize(240, 160);
    tree->expandAll();
    legend.grab().save(kvz::test::outputPath(QStringLiteral("legend.png")));

    int modified = 0;
    // Connected after the tree was built, so that setting up the checks does not count as a
    // change.
    QObject::connect(&legend, &LegendControl::Modified, [&] { ++modified; });
    EXPECT_TRUE(Near(At(6, 6), ToQColor(kRed)));
    // Changing the check in code goes the same way as a click: the layer is hidden, the map is
    // refreshed and Modified is raised once.
    roomItem->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(map.Layers().Item(QStringLiteral("room_1@kvz"))->Visible());
    EXPECT_TRUE(Near(At(6, 6), Qt::white)) << "the map was refreshed";

    // Programmatic changes show at Refresh, and raise nothing.
    map.Layers().Item(QStringLiteral("room_1@kvz"))->SetVisible(true);
    // Refresh sets the check from the layer, the opposite direction. It must not be taken for a
    // change by the user, or Modified would count 2.
    legend.Refresh();
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(modified, 1);
    // No call to the legend follows: removing the layers empties the tree by itself, whereas a
    // change to a layer's visibility waits for Refresh.
    map.Layers().RemoveAll();
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "follows the map's layer list";
    ASSERT_TRUE(legend.Disconnect());
    EXPECT_FALSE(legend.Connect(nullptr));
}

TEST_F(MapControlTest, WorkspaceManagerShowsDatasourcesDatasetsAndFields)
{
    auto d = MakeDataset(QStringLiteral("room_1"));
    FieldInfo flag;
    flag.Name = QStringLiteral("noreport");
    flag.FieldType = kFieldBoolean;
    ASSERT_TRUE(d->CreateField(flag));
    // Gives the map list its single entry.
    ASSERT_TRUE(map.SaveMapAs(QStringLiteral("План")));

    WorkspaceManagerControl manager;
    ASSERT_TRUE(manager.Connect(&ws));
    QTreeWidget* tree = manager.DataTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* source = tree->topLevelItem(0);
    EXPECT_EQ(source->text(0), QStringLiteral("kvz"));
    ASSERT_EQ(source->childCount(), 1);
    QTreeWidgetItem* dataset = source->child(0);
    EXPECT_EQ(dataset->text(0), QStringLiteral("room_1"));
    EXPECT_EQ(dataset->text(1), QStringLiteral("смешанный"));
    QStringList fields;
    // Joins the two columns, name and type, so that one search checks that a field is present and
    // has the right type. The other fields and their order are left open.
    for (int i = 0; i < dataset->childCount(); ++i)
        fields << dataset->child(i)->text(0) + QLatin1Char(':') + dataset->child(i)->text(1);
    EXPECT_TRUE(fields.contains(QStringLiteral("QmID:целое")));
    EXPECT_TRUE(fields.contains(QStringLiteral("type_:текст (10)")));
    EXPECT_TRUE(fields.contains(QStringLiteral("noreport:логическое")));
    manager.resize(360, 320);
    dataset->setExpanded(true);
    manager.grab().save(kvz::test::outputPath(QStringLiteral("workspace_manager.png")));
    ASSERT_EQ(manager.MapList()->count(), 1);
    EXPECT_EQ(manager.MapList()->item(0)->text(), QStringLiteral("План"));

    // The map and layout tabs are pages 1 and 2. They are hidden, not removed, so the page numbers
    // stay valid and the data page remains 0.
    manager.SetMapTab(false);
    manager.SetLayoutTab(false);
    EXPECT_FALSE(manager.MapTab());
    EXPECT_FALSE(manager.Tabs()->isTabVisible(1));
    EXPECT_FALSE(manager.Tabs()->isTabVisible(2));
    EXPECT_TRUE(manager.Tabs()->isTabVisible(0));

    ASSERT_TRUE(ws.Datasources().Close(QStringLiteral("kvz")));
    // The manager is refreshed by hand after the datasource closes, and its tree must then be
    // empty.
    manager.Refresh();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    ASSERT_TRUE(manager.Disconnect());
    EXPECT_FALSE(manager.Connect(nullptr));
}

} // namespace
