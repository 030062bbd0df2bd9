// Union, group and ungroup; flip, rotate and scale; the floor turn.

#include "annotation/operation_rules.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "tests/annotation/operation_fixture.h"
#include "tests/support/labelled_object.h"
#include "project/action_names.h"

#include <cmath>

using namespace project::action_names;

namespace annotation::test {
namespace {

using ShapesTest = OperationTest;

// Two overlapping rectangles and a label go into the union, and one row comes out. The label is
// consumed with the rest but adds nothing to the shape. The new row takes its look from the first
// selected rectangle, while its type_ is not inherited.
TEST_F(ShapesTest, UnionMakesOneRegionInTheFirstStyleAndIsUndoneWhole)
{
    engine::GeoRect r1({0, 2}, {2, 0});
    r1.SetStyle(engine::Style{.Color = 0x0000FF, .FillColor = 0x00FF00});
    const qint64 a = Add("object_1", r1, {{"id_", "1111111"}, {"type_", "house"}});
    const qint64 b = Add("object_1", engine::GeoRect({1, 3}, {3, 1}));
    const qint64 label = Add("object_1", engine::GeoPoint(0.5, 0.5), {{"type_", "label"}});
    Select("object_1", {a, b, label});
    // Read after the setup rows are in, so the later comparison with steps + 1 measures the union
    // command alone.
    const int steps = History()->Count();
    Run(ACT_GEOBUILD_UNION);
    ASSERT_EQ(Count("object_1"), 1);
    engine::RecordsetPtr rs = Dataset("object_1")->Query(QString());
    ASSERT_TRUE(rs->MoveFirst());
    engine::GeometryPtr u = rs->GetGeometry();
    EXPECT_EQ(u->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(u->PartCount(), 1);
    // Each rectangle covers 4 square units and they share the square from (1, 1) to (2, 2), so the
    // union is 4 + 4 - 1 = 7. Without the merge the area would read 8, and a leftover inner border
    // would show up as a second part.
    EXPECT_NEAR(u->Area(), 7.0, 1e-9);
    // Rect lists left, top, right, bottom with y growing upwards, so the top value is the larger
    // one here and in every expected rectangle below.
    EXPECT_EQ(u->Bounds(), (engine::Rect{0, 3, 3, 0}));
    EXPECT_EQ(u->GetStyle()->FillColor, 0x00FF00u);
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("NULL"));
    EXPECT_EQ(Map().Selection().Count(), 0);
    EXPECT_EQ(editor->walls_.updates, 1);
    EXPECT_EQ(History()->Count(), steps + 1);
    ASSERT_TRUE(Map().Undo());
    // A single Undo has to bring back all three source rows, the label included, and take the
    // merged one away.
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_EQ(Field("object_1", a, "type_"), QStringLiteral("house"));
}

// Covers two kinds of refusal: a selection the command cannot work on, and no selection at all. In
// both the command reports a message instead of opening a dialog or changing rows.
TEST_F(ShapesTest, UnionAndGroupRefuseSelectionsWithNothingToBuild)
{
    const qint64 p = Add("object_1", engine::GeoPoint(1, 1));
    const qint64 label = Add("object_1", engine::GeoPoint(2, 2), {{"type_", "label"}});
    const qint64 room = Add("room_1", Square(0, 0, 3));
    struct Case {
        ActionName action;
        const char* dataset;
        std::initializer_list<qint64> ids;
        const char* refusal;
    };
    // One point gives union nothing to merge and a lone label gives group nothing to join. Ungroup
    // has a message of its own when a label is in the selection, even beside an ordinary point.
    // For the room dataset, union, flip and scale refuse even a plain square.
    const Case cases[] = {
        {ACT_GEOBUILD_UNION, "object_1", {p}, "К этим выделенным объектам функция неприменима."},
        {ACT_GEOBUILD_GROUP,
         "object_1",
         {label},
         "К этим выделенным объектам функция неприменима."},
        {ACT_GEOBUILD_UNGROUP, "object_1", {label, p}, "Функция для метки не применима."},
        {ACT_GEOBUILD_UNION, "room_1", {room}, "К этим выделенным объектам функция неприменима."},
        {ACT_GEOBUILD_FLIP, "room_1", {room}, "К этим выделенным объектам функция неприменима."},
        {ACT_GEOBUILD_SCALE, "room_1", {room}, "К этим выделенным объектам функция неприменима."},
    };
    for (const Case& c : cases) {
        // Emptied for every case, so that comparing with a one-element list proves exactly one
        // message came from this command and none was left from the case before.
        editor->refusals.clear();
        Select(c.dataset, c.ids);
        Run(c.action);
        EXPECT_EQ(editor->refusals, QStringList{Refusal(c.refusal)}) << c.action;
    }
    Map().Selection().Clear();
    // Cleared once before the loop, not inside it: the six commands pile up their messages, and
    // the list must then hold the same text six times.
    editor->refusals.clear();
    for (ActionName action : {ACT_GEOBUILD_UNION, ACT_GEOBUILD_GROUP, ACT_GEOBUILD_UNGROUP,
                               ACT_GEOBUILD_FLIP, ACT_GEOBUILD_ROTATE, ACT_GEOBUILD_SCALE})
        Run(action);
    EXPECT_EQ(editor->refusals, QStringList(6, Refusal("Нет выделения.")));
    // The point and the label are still there as two rows, so none of the refused commands added
    // or removed anything in object_1.
    EXPECT_EQ(Count("object_1"), 2);
}

// Follows one selection through group and then ungroup. The group takes id_ and obj_name from the
// wall but not its type_. Ungroup then hands obj_name on to each piece and gives every piece a
// fresh id_.
TEST_F(ShapesTest, GroupCarriesTheWallFieldsButIsNoWallAndUngroupSplitsIt)
{
    engine::GeoCompound inner;
    inner.AddGeometry(engine::GeoPoint(9, 9));
    inner.AddGeometry(engine::GeoPoint(8, 8));
    const qint64 wall = Add("object_1", engine::GeoRect({0, 1}, {4, 0}),
                            {{"type_", "wall"}, {"id_", "7000001"}, {"obj_name", "brick"}});
    const qint64 door = Add("object_1", Square(1, 0, 1), {{"type_", "door"}});
    const qint64 groupIn = Add("object_1", inner);
    Select("object_1", {wall, door, groupIn});
    Run(ACT_GEOBUILD_GROUP);
    ASSERT_EQ(Count("object_1"), 1);
    ASSERT_EQ(Map().Selection().Count(), 1);
    // The command leaves the new group as the only selected object, which is how the test learns
    // its id. The ungroup further down relies on this same selection.
    const qint64 g = Map().Selection().IDs().front();
    EXPECT_EQ(Field("object_1", g, "type_"), QStringLiteral("NULL"));
    EXPECT_EQ(Field("object_1", g, "id_"), QStringLiteral("7000001"));
    EXPECT_EQ(Field("object_1", g, "obj_name"), QStringLiteral("brick"));
    engine::GeometryPtr geometry = GeometryOf("object_1", g);
    ASSERT_EQ(geometry->GeometryType(), engine::kGeoCompound);
    const auto& group = static_cast<engine::GeoCompound&>(*geometry);
    // Wall and door give one member each and the inner compound gives its two points: 1 + 1 + 2 =
    // 4. Kept nested, the inner group would make it 3.
    ASSERT_EQ(group.PartCount(), 4);                                // the inner group is flattened
    EXPECT_EQ(group.Member(1)->GeometryType(), engine::kGeoRegion); // the rectangle as a region
    EXPECT_EQ(group.Member(1)->GetStyle()->Color, 0x123456u);       // the wall's look
    EXPECT_EQ(editor->labels_.orphanRuns, 1);

    // There is no new Select here: the command works on the group that the previous one left
    // selected.
    Run(ACT_GEOBUILD_UNGROUP);
    EXPECT_EQ(Count("object_1"), 4);
    // Field answers "<gone>" for a row that no longer exists, so this shows that the group row was
    // removed and not reused for one of the pieces.
    EXPECT_EQ(Field("object_1", g, "id_"), QStringLiteral("<gone>"));
    engine::RecordsetPtr rs = Dataset("object_1")->Query(QString());
    QStringList ids;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        // The door and the two points had no obj_name before grouping. They have "brick" now
        // because ungroup copies the group's fields, not those of the original objects.
        EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("obj_name")), QStringLiteral("brick"));
        ids << rs->GetFieldValueText(QStringLiteral("id_"));
    }
    ids.removeDuplicates();
    // Four ids remain after duplicates are dropped, so no two pieces share one. The next check
    // rules out that a piece kept the group's own id_.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(QStringLiteral("7000001")));
    // Ungroup is one step as well: undo brings the group back.
    ASSERT_TRUE(Map().Undo());
    // One row means only the ungroup was taken back: undoing the grouping as well would give three
    // rows.
    EXPECT_EQ(Count("object_1"), 1);
}

// Ungroup also works on plain geometries with several parts. Each part becomes a row of its own
// and the source row disappears, while an object with a single part is passed over and keeps its
// row.
TEST_F(ShapesTest, UngroupSplitsPartsAndRingsAndLeavesTheRest)
{
    engine::GeoRegion twoRings = Square(0, 0, 2);
    twoRings.AddPart(Pts({{5, 5}, {6, 5}})); // a ring of three stored points
    engine::GeoLine twoParts(Pts({{0, 0}, {1, 0}}));
    twoParts.AddPart(Pts({{0, 1}, {1, 1}}));
    const qint64 r = Add("object_1", twoRings, {{"id_", "1000001"}});
    const qint64 l = Add("object_1", twoParts, {{"id_", "1000002"}});
    const qint64 single = Add("object_1", Square(9, 9, 1));
    Select("object_1", {r, l, single});
    Run(ACT_GEOBUILD_UNGROUP);
    EXPECT_EQ(Field("object_1", r, "id_"), QStringLiteral("<gone>"));
    EXPECT_EQ(Field("object_1", l, "id_"), QStringLiteral("<gone>"));
    EXPECT_NE(Field("object_1", single, "id_"), QStringLiteral("<gone>"));
    // Two rows from the region, two from the line and the untouched square make 5.
    EXPECT_EQ(Count("object_1"), 5);
    int regions = 0;
    int twoPointLines = 0;
    engine::RecordsetPtr rs = Dataset("object_1")->Query(QString());
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        engine::GeometryPtr g = rs->GetGeometry();
        // The comparison yields 0 or 1, so the sum counts the regions.
        regions += g->GeometryType() == engine::kGeoRegion;
        // The type is tested first because the cast to GeoLine is valid only for a line; the &&
        // stops before the cast for regions.
        if (g->GeometryType() == engine::kGeoLine &&
            static_cast<engine::GeoLine&>(*g).GetPart(1).Count() == 2)
            ++twoPointLines;
    }
    EXPECT_EQ(regions, 2);       // one split ring and the untouched square
    EXPECT_EQ(twoPointLines, 3); // the short ring and the two line parts
    // The object that was passed over also drops out of the selection.
    EXPECT_FALSE(Map().Selection().Contains(single));
}

// Runs all six flip modes without copying. Modes 0 to 3 mirror the whole selection over one side
// of its joint extent, so the squares also change places relative to each other. Modes 4 and 5
// turn each object over within its own bounds.
TEST_F(ShapesTest, FlipTable)
{
    struct Case {
        int mode;
        bool copy;
        engine::Rect first;  // bounds of the first object afterwards
        engine::Rect second; // of the second
    };
    // Two squares: (0,10)-(1,11) and (2,11)-(3,12); extent x 0..3, y 10..12.
    const Case cases[] = {
        {0, false, {0, 10, 1, 9}, {2, 9, 3, 8}},    {1, false, {0, 14, 1, 13}, {2, 13, 3, 12}},
        {2, false, {5, 11, 6, 10}, {3, 12, 4, 11}}, {3, false, {-1, 11, 0, 10}, {-3, 12, -2, 11}},
        {4, false, {0, 11, 1, 10}, {2, 12, 3, 11}}, {5, false, {0, 11, 1, 10}, {2, 12, 3, 11}},
    };
    for (const Case& c : cases) {
        // Each mode starts from fresh squares, since the flip before has moved the old ones.
        Dataset("object_1")->DeleteAllRecords();
        const qint64 a = Add("object_1", Square(0, 10, 1));
        const qint64 b = Add("object_1", Square(2, 11, 1));
        Select("object_1", {a, b});
        // The answer has to be registered before Run, because the command opens its dialog while
        // Run is executing.
        WhenDialog([&](common::TFormDialog& d) { Choose(d, "B0", c.mode); });
        Run(ACT_GEOBUILD_FLIP);
        EXPECT_EQ(GeometryOf("object_1", a)->Bounds(), c.first) << c.mode;
        EXPECT_EQ(GeometryOf("object_1", b)->Bounds(), c.second) << c.mode;
        EXPECT_EQ(editor->State().FlipMode, c.mode);
    }
    // Turned over in place, the counter-clockwise square now runs clockwise.
    const engine::Points ring =
        static_cast<engine::GeoRegion&>(*GeometryOf("object_1", Map().Selection().IDs()[0]))
            .GetPart(1);
    // The bounds in modes 4 and 5 are the same before and after, so they cannot show that a flip
    // took place. The direction of the ring can: a mirror reverses it. The selection still holds
    // the squares of the last case, mode 5.
    EXPECT_EQ(PartOrientation(ring), 3);
}

// With the copy option on, the originals stay put and mirrored duplicates are added. A copy needs
// a new id_, and rows of other datasets that refer to the original through objid must be
// duplicated to refer to the copy.
TEST_F(ShapesTest, FlipWithCopyAddsMirroredCopiesWithNewIdsInOneStep)
{
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
    ShowFloor("99");
    const qint64 a = Add("object_99", Square(0, 10, 1), {{"id_", "5000001"}, {"type_", "house"}});
    // The condition is false for every row, so the recordset comes back empty and serves only to
    // add a new one.
    engine::RecordsetPtr blago = Dataset("blago_99")->Query(QStringLiteral("-1>0"));
    ASSERT_TRUE(blago->AddNew(engine::GeoPoint(-9999, -9999)));
    blago->SetFieldValue(QStringLiteral("id_"), QStringLiteral("5000002"));
    // This ties the row to the house by its id_, which makes it a dependent row that the copy has
    // to bring along.
    blago->SetFieldValue(QStringLiteral("objid"), QStringLiteral("5000001"));
    ASSERT_TRUE(blago->Update());
    Select("object_99", {a});
    // The first showing: "Вертикально вправо" chosen, no copy.
    int shownMode = -1;
    // Both variables start at values the dialog should not show, so a dialog that never opened
    // would fail the checks below.
    bool shownCopy = true;
    WhenDialog([&](common::TFormDialog& d) {
        shownMode = d.GetFieldIndex(QStringLiteral("B0"));
        shownCopy = d.GetFieldChecked(QStringLiteral("B1"));
        Choose(d, "B0", 0);
        Check(d, "B1", true);
    });
    const int steps = History()->Count();
    Run(ACT_GEOBUILD_FLIP);
    EXPECT_EQ(shownMode, 2);
    EXPECT_FALSE(shownCopy);
    EXPECT_EQ(GeometryOf("object_99", a)->Bounds(), (engine::Rect{0, 11, 1, 10}));
    EXPECT_EQ(Map().Selection().Count(), 0);
    // Everything except the original, so the one record found must be the copy.
    engine::RecordsetPtr copies =
        Dataset("object_99")
            ->Query(engine::FilterAnd({QStringLiteral("QmID<>") + QString::number(a)}));
    ASSERT_EQ(copies->RecordCount(), 1);
    ASSERT_TRUE(copies->MoveFirst());
    const qint64 copy = copies->GetID();
    // Mirrored over the bottom side y = 10, the square's 10..11 becomes 9..10, right below the
    // original.
    EXPECT_EQ(GeometryOf("object_99", copy)->Bounds(), (engine::Rect{0, 10, 1, 9}));
    const QString newId = Field("object_99", copy, "id_");
    EXPECT_EQ(newId.size(), 7);
    EXPECT_NE(newId, QStringLiteral("5000001"));
    EXPECT_EQ(Field("object_99", copy, "type_"), QStringLiteral("house"));
    // The dependent row was duplicated and its objid rewritten to the copy's new id_. Left
    // unchanged, it would give the original two such rows and the copy none.
    EXPECT_EQ(Count("blago_99", engine::FieldEquals(QStringLiteral("objid"), newId)), 1);
    EXPECT_EQ(History()->Count(), steps + 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Count("object_99"), 1);
    // The duplicate in the second dataset goes with the same undo, so both datasets were changed
    // within one step.
    EXPECT_EQ(Count("blago_99"), 1);

    // The next showing keeps the last choice.
    Select("object_99", {a});
    // This handler only reads the fields and sets nothing, so it sees exactly what the dialog
    // offers by itself.
    WhenDialog(
        [&](common::TFormDialog& d) {
            shownMode = d.GetFieldIndex(QStringLiteral("B0"));
            shownCopy = d.GetFieldChecked(QStringLiteral("B1"));
        },
        false);
    Run(ACT_GEOBUILD_FLIP);
    // The undo in between took back the rows but not the remembered choice: mode 0 and the copy
    // box are still set.
    EXPECT_EQ(shownMode, 0);
    EXPECT_TRUE(shownCopy);
}

// The dialog comes back until the angle is a number other than zero. Only the accepted answer is
// stored and applied, here with each object turning about its own centre.
TEST_F(ShapesTest, RotateAsksAgainUntilANumberAndTurnsClockwiseForPositiveAngles)
{
    const qint64 rect = Add("object_1", engine::GeoRect({0, 1}, {2, 0}));
    const qint64 square = Add("object_1", Square(10, 0, 2));
    Select("object_1", {rect, square});
    int shown = 0;
    // A std::function and not a plain auto lambda, because the body passes itself to WhenDialog
    // again. One registration answers one showing, so each rejected answer must arm the next one
    // first.
    std::function<void(common::TFormDialog&)> fill = [&](common::TFormDialog& d) {
        ++shown;
        if (shown == 1) {
            Type(d, "B0", QStringLiteral("abc"));
            WhenDialog(fill);
        } else if (shown == 2) {
            // Zero is a valid number but no turn, and it is rejected just like the text before it.
            Type(d, "B0", QStringLiteral("0"));
            WhenDialog(fill);
        } else {
            Type(d, "B0", QStringLiteral("-90"));
            Choose(d, "B1", 1);
        }
    };
    WhenDialog(fill);
    const int steps = History()->Count();
    Run(ACT_GEOBUILD_ROTATE);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(editor->State().RotationAngle, -90.0);
    EXPECT_EQ(editor->State().RotationOption, 1);
    // Each about its own centre; the rectangle is now a four-corner region.
    engine::GeometryPtr r = GeometryOf("object_1", rect);
    EXPECT_EQ(r->GeometryType(), engine::kGeoRegion);
    // The rectangle was 2 wide and 1 high about the centre (1, 0.5). A quarter turn swaps the
    // sides and leaves the centre where it was.
    EXPECT_NEAR(r->Bounds().Width(), 1.0, 1e-9);
    EXPECT_NEAR(r->Bounds().Height(), 2.0, 1e-9);
    EXPECT_NEAR(r->Bounds().CenterPoint().X, 1.0, 1e-9);
    EXPECT_NEAR(GeometryOf("object_1", square)->Bounds().Left, 10.0, 1e-9);
    // -90 typed turns counter-clockwise: the first corner (10, 0) goes to (12, 0).
    const engine::Points ring =
        static_cast<engine::GeoRegion&>(*GeometryOf("object_1", square)).GetPart(1);
    // Relative to the centre (11, 1) the corner (10, 0) lies at (-1, -1). A counter-clockwise
    // quarter turn takes that to (1, -1), which is (12, 0). The square's bounds look the same
    // either way, so only a single corner shows the direction.
    EXPECT_NEAR(ring.Item(1).X, 12.0, 1e-9);
    EXPECT_NEAR(ring.Item(1).Y, 0.0, 1e-9);
    // The two rejected answers left no entries in the history.
    EXPECT_EQ(History()->Count(), steps + 1);
}

// Scaling has one fixed point for the whole selection, the lower left corner of the joint extent,
// so the gaps between objects shrink along with the objects.
TEST_F(ShapesTest, ScaleKeepsTheLowerLeftCornerOfTheJointExtent)
{
    const qint64 a = Add("object_1", Square(10, 10, 1));
    const qint64 b = Add("object_1", Square(14, 10, 2));
    Select("object_1", {a, b});
    // The comma is accepted as the decimal separator, and the stored factor is 0.5.
    WhenDialog([&](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("0,5")); });
    Run(ACT_GEOBUILD_SCALE);
    EXPECT_EQ(editor->State().ScaleFactor, 0.5);
    EXPECT_EQ(GeometryOf("object_1", a)->Bounds(), (engine::Rect{10, 10.5, 10.5, 10}));
    // The fixed corner is (10, 10). The left side at 14 lies 4 away and lands at 10 + 2 = 12, the
    // right side at 16 lands at 13, and the top at 12 lands at 11. These halves are exact in
    // binary, so exact comparison works.
    EXPECT_EQ(GeometryOf("object_1", b)->Bounds(), (engine::Rect{12, 11, 13, 10}));
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(GeometryOf("object_1", b)->Bounds(), (engine::Rect{14, 12, 16, 10}));
}

engine::Rect ExtentOf(std::initializer_list<engine::GeometryPtr> geometries)
{
    // Uniting starts from the empty rectangle, which is also the result for an empty list.
    engine::Rect e = engine::Rect::Empty();
    for (const engine::GeometryPtr& g : geometries)
        e.Unite(g->Bounds());
    return e;
}

void ExpectNear(const engine::Point& p, const engine::Point& q)
{
    EXPECT_NEAR(p.X, q.X, 1e-9);
    EXPECT_NEAR(p.Y, q.Y, 1e-9);
}

// A label stores where its leader touches the object. When house and label are edited together,
// that stored end must go through the same transformation as the house. Each case supplies the
// dialog answers and, apart from the command, a formula for the expected end.
TEST_F(ShapesTest, LeadersOfSelectedLabelsFollowFlipRotationAndScale)
{
    LabelTools labels(*editor);
    using engine::Point;
    // What each edit makes of the pinned object end: the extent is the selection's, the
    // centre the house's own.
    struct Case {
        const char* name;
        ActionName action;
        std::function<void(common::TFormDialog&)> answer;
        std::function<Point(const Point& end, const engine::Rect& extent, const Point& centre)>
            moved;
    };
    const Case cases[] = {
        {"flip down", ACT_GEOBUILD_FLIP,
         [](common::TFormDialog& d) {
             Choose(d, "B0", 0);
             // The copy box is set in each flip case because the dialog otherwise starts from the
             // last choice.
             Check(d, "B1", false);
         },
         [](const Point& p, const engine::Rect& e, const Point&) {
             // Mirror over the bottom side of the joint extent: with the bottom at 0, an end at y
             // = 3 goes to -3.
             return Point{p.X, 2 * e.Bottom - p.Y};
         }},
        // Each record over its own axis: the object end goes with the house, not the label.
        {"flip each in place", ACT_GEOBUILD_FLIP,
         [](common::TFormDialog& d) {
             Choose(d, "B0", 4);
             Check(d, "B1", false);
         },
         [](const Point& p, const engine::Rect&, const Point& c) {
             return Point{2 * c.X - p.X, p.Y};
         }},
        {"rotate about the common centre", ACT_GEOBUILD_ROTATE,
         [](common::TFormDialog& d) {
             Type(d, "B0", QStringLiteral("90"));
             Choose(d, "B1", 0);
         },
         [](const Point& p, const engine::Rect& e, const Point&) {
             // The sign is reversed because a typed positive angle turns clockwise, while
             // RotatedPoint counts counter-clockwise as positive.
             return engine::RotatedPoint(p, e.CenterPoint(), -90);
         }},
        {"rotate each about its centre", ACT_GEOBUILD_ROTATE,
         [](common::TFormDialog& d) {
             Type(d, "B0", QStringLiteral("30"));
             Choose(d, "B1", 1);
         },
         [](const Point& p, const engine::Rect&, const Point& c) {
             return engine::RotatedPoint(p, c, -30);
         }},
        {"scale", ACT_GEOBUILD_SCALE,
         [](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("2")); },
         [](const Point& p, const engine::Rect& e, const Point&) {
             // Distances from the lower left corner double: an end 5 to the right of it ends up 10
             // to the right.
             return Point{e.Left + 2 * (p.X - e.Left), e.Bottom + 2 * (p.Y - e.Bottom)};
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // Houses of earlier cases stay in the dataset, so each case builds its own 30 units
        // further along and with its own id.
        const double x = 30.0 * n;
        const kvz::test::LabelledObject h =
            kvz::test::AddLabelledHouse(labels, *Dataset("object_1"), Square(x, 0, 4),
                                        QString::number(3100000 + n), {x + 7, 6});
        // The leader meets the house off its centre, so that a wrong pivot shows.
        ASSERT_NE(h.objectEnd.X, x + 2);
        Select("object_1", {h.object, h.textRow});
        // Measured before the command runs, since it moves both geometries. The extent takes in
        // the text row too, because the pivot comes from everything selected and not from the
        // house alone.
        const engine::Rect extent =
            ExtentOf({GeometryOf("object_1", h.object), GeometryOf("object_1", h.textRow)});
        // A flip in place uses the middle of the bounds, whereas a rotation about the own centre
        // uses the inner point. The other cases ignore this value.
        const Point centre = c.action == ACT_GEOBUILD_FLIP
                                 ? GeometryOf("object_1", h.object)->Bounds().CenterPoint()
                                 : GeometryOf("object_1", h.object)->InnerPoint();
        WhenDialog(c.answer);
        Run(c.action);
        // The rebuild draws the leader anew from the stored ends. Reading it afterwards therefore
        // tests the stored placement and not merely a line that was transformed along with the
        // rest.
        labels.RebuildLabel(h.labelId, false);
        const auto leader = kvz::test::LeaderOf(*Dataset("object_1"), h.labelId);
        ASSERT_TRUE(leader);
        ExpectNear(leader->second, c.moved(h.objectEnd, extent, centre));
    }

    // A label left out of the edit keeps its ends: its leader still meets the house where the
    // house was.
    const kvz::test::LabelledObject left = kvz::test::AddLabelledHouse(
        labels, *Dataset("object_1"), Square(300, 0, 4), "3199999", {307, 6});
    // Only the house is selected, so its label takes no part in the turn.
    Select("object_1", {left.object});
    WhenDialog([](common::TFormDialog& d) { Type(d, "B0", QStringLiteral("90")); });
    Run(ACT_GEOBUILD_ROTATE);
    labels.RebuildLabel(left.labelId, false);
    ExpectNear(kvz::test::LeaderOf(*Dataset("object_1"), left.labelId)->second, left.objectEnd);
}

// Copying a house with its label must produce an independent pair: the copied rows refer to the
// copied house and share a label id of their own, and the original pair stays as it was.
TEST_F(ShapesTest, MirroredCopiesOfALabelledHouseCarryALabelOfTheirOwn)
{
    LabelTools labels(*editor);
    const kvz::test::LabelledObject h = kvz::test::AddLabelledHouse(
        labels, *Dataset("object_1"), Square(0, 2, 4), "3200001", {7, 8});
    Select("object_1", {h.textRow, h.lineRow, h.object});
    WhenDialog([](common::TFormDialog& d) {
        Choose(d, "B0", 0);
        Check(d, "B1", true);
    });
    Run(ACT_GEOBUILD_FLIP);
    // House, text and leader are three rows, and each gets one copy.
    ASSERT_EQ(Count("object_1"), 6);
    engine::RecordsetPtr copy =
        Dataset("object_1")
            ->Query(engine::FilterAnd(
                {engine::FieldEquals(QStringLiteral("level_"), QStringLiteral("house")),
                 QStringLiteral("QmID<>") + QString::number(h.object)}));
    ASSERT_TRUE(copy && copy->MoveFirst());
    const QString copyId = copy->GetFieldValueText(QStringLiteral("id_"));
    // The copied rows: one label of the copy, text and leader under one new id.
    engine::RecordsetPtr rows =
        Dataset("object_1")->Query(engine::FieldEquals(QStringLiteral("field1"), copyId));
    ASSERT_EQ(rows->RecordCount(), 2);
    QStringList ids;
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
        ids << rows->GetFieldValueText(QStringLiteral("field2"));
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0], h.labelId);
    // Its leader meets the mirrored house; the original's is where it was.
    const double bottom =
        ExtentOf({GeometryOf("object_1", h.object), GeometryOf("object_1", h.textRow),
                  GeometryOf("object_1", h.lineRow)})
            .Bottom;
    labels.RebuildLabel(ids[0], false);
    labels.RebuildLabel(h.labelId, false);
    ExpectNear(kvz::test::LeaderOf(*Dataset("object_1"), ids[0])->second,
               {h.objectEnd.X, 2 * bottom - h.objectEnd.Y});
    ExpectNear(kvz::test::LeaderOf(*Dataset("object_1"), h.labelId)->second, h.objectEnd);
    // Still exactly two, so no copied row kept pointing at the original house.
    EXPECT_EQ(
        Count("object_1", engine::FieldEquals(QStringLiteral("field1"), QStringLiteral("3200001"))),
        2);
}

// From the middle of a label's second line to the middle of its first.
engine::Point FirstLineSide(const engine::Geometry& g)
{
    // A label without two members gives the zero vector. Its product with any other vector is 0,
    // which fails the "greater than 0" check in the test below instead of passing unnoticed.
    if (g.GeometryType() != engine::kGeoCompound || g.PartCount() < 2)
        return {};
    const auto& c = static_cast<const engine::GeoCompound&>(g);
    const engine::Point a = c.Member(1)->Bounds().CenterPoint();
    const engine::Point b = c.Member(2)->Bounds().CenterPoint();
    return {a.X - b.X, a.Y - b.Y};
}

// The angles at which a label's texts are drawn, each turned into -180 … 180.
std::vector<double> DrawnAngles(const engine::Geometry& g)
{
    std::vector<double> angles;
    if (g.GeometryType() == engine::kGeoText) {
        const auto& t = static_cast<const engine::GeoText&>(g);
        // A text is drawn at the sum of its part's angle and its style's angle, so a turn may be
        // held in either. The remainder folds the sum: 270 becomes -90.
        for (int i = 1; i <= t.PartCount(); ++i)
            angles.push_back(std::remainder(t.GetPart(i)->Angle + t.GetTextStyle().Angle, 360));
    } else if (g.GeometryType() == engine::kGeoCompound) {
        const auto& c = static_cast<const engine::GeoCompound&>(g);
        for (int i = 1; i <= c.PartCount(); ++i)
            for (double a : DrawnAngles(*c.Member(i)))
                angles.push_back(a);
    }
    return angles;
}

// A mirrored label changes place but must stay readable. The loops cover 2 layouts, 6 modes and
// both copy settings, 24 cases in all, each with its own house and label.
TEST_F(ShapesTest, FlippedLabelsReadTheRightWayRound)
{
    LabelTools labels(*editor);
    int n = 0;
    for (const char* layout : {"", "3"})
        for (int mode = 0; mode <= 5; ++mode)
            for (const bool copy : {false, true}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << (copy ? ", copied" : "")
                                                << ", layout \"" << layout << '"');
                // The counter goes up here, before the id on the next line uses it; both must
                // belong to the same case.
                const double x = 40.0 * ++n;
                const QString id = QString::number(3300000 + n);
                const kvz::test::LabelledObject h = kvz::test::AddLabelledHouse(
                    labels, *Dataset("object_1"), Square(x, 0, 4), id, {x + 7, 6});
                // Two lines, the letter over the height, in the layout of the case.
                engine::RecordsetPtr house =
                    Dataset("object_1")->Query(engine::QmIdEquals(h.object));
                ASSERT_TRUE(house && house->MoveFirst() && house->Edit());
                house->SetFieldValue(QStringLiteral("height"), QStringLiteral("3.5"));
                ASSERT_TRUE(house->Update());
                engine::RecordsetPtr text =
                    Dataset("object_1")->Query(engine::QmIdEquals(h.textRow));
                ASSERT_TRUE(text && text->MoveFirst() && text->Edit());
                // Only item 7 of the stored placement is replaced; the other items go back as they
                // were parsed.
                LabelPlacement p = LabelPlacement::Parse(text->GetFieldValueText("field9"));
                p.Items[7] = QString::fromLatin1(layout);
                text->SetFieldValue(QStringLiteral("field9"), p.ToText());
                ASSERT_TRUE(text->Update());
                // The row still shows the old drawing until this rebuild, so the angles and line
                // order must be measured after it.
                labels.RebuildLabel(h.labelId, false);
                const engine::GeometryPtr was = GeometryOf("object_1", h.textRow);
                const std::vector<double> before = DrawnAngles(*was);
                const engine::Point side = FirstLineSide(*was);
                // With no angles the comparison loop further down would have nothing to check and
                // would pass.
                ASSERT_FALSE(before.empty());

                Select("object_1", {h.object, h.textRow, h.lineRow});
                WhenDialog([&](common::TFormDialog& d) {
                    Choose(d, "B0", mode);
                    Check(d, "B1", copy);
                });
                Run(ACT_GEOBUILD_FLIP);
                // The flipped label: the row itself, or the copy's.
                QString flipped = h.labelId;
                if (copy) {
                    // Rows added by the flip have a higher QmID than the rows of this case, and
                    // those of earlier cases have lower ones. The filter thus finds only the
                    // copied text row, whose field2 gives the new label id.
                    engine::RecordsetPtr rows =
                        Dataset("object_1")
                            ->Query(engine::FilterAnd(
                                {engine::FieldEquals(QStringLiteral("type_"),
                                                     QStringLiteral("label")),
                                 engine::FieldEquals(QStringLiteral("field3"),
                                                     QStringLiteral("text")),
                                 QStringLiteral("QmID>") + QString::number(h.lineRow)}));
                    ASSERT_TRUE(rows && rows->RecordCount() == 1 && rows->MoveFirst());
                    flipped = rows->GetFieldValueText(QStringLiteral("field2"));
                }
                engine::RecordsetPtr row =
                    kvz::test::LabelRow(*Dataset("object_1"), flipped, "text");
                ASSERT_TRUE(row);
                const engine::GeometryPtr shown = row->GetGeometry();
                // Every text at its old angle, the first line still first: over the second,
                // or before it when the label is turned.
                const std::vector<double> after = DrawnAngles(*shown);
                ASSERT_EQ(after.size(), before.size());
                // The difference is folded as well, so that -180 and 180 count as the same angle.
                for (std::size_t k = 0; k < after.size(); ++k)
                    EXPECT_NEAR(std::remainder(after[k] - before[k], 360), 0, 1e-9);
                const engine::Point sideAfter = FirstLineSide(*shown);
                // The dot product is positive while the first line lies on the same side of the
                // second as before. Swapped lines would reverse the vector: (0, 1) against (0, -1)
                // gives -1.
                EXPECT_GT(side.X * sideAfter.X + side.Y * sideAfter.Y, 0);
                // It stands where its placement says: a rebuild leaves it where it is.
                const engine::Rect drawn = shown->Bounds();
                labels.RebuildLabel(flipped, false);
                const engine::Rect rebuilt =
                    kvz::test::LabelRow(*Dataset("object_1"), flipped, "text")
                        ->GetGeometry()
                        ->Bounds();
                EXPECT_NEAR(rebuilt.Left, drawn.Left, 1e-9);
                EXPECT_NEAR(rebuilt.Right, drawn.Right, 1e-9);
                EXPECT_NEAR(rebuilt.Top, drawn.Top, 1e-9);
                EXPECT_NEAR(rebuilt.Bottom, drawn.Bottom, 1e-9);
            }
}

// A half turn of the floor goes through several datasets about one common centre. Plain text turns
// with the plan, whereas a label moves with it and keeps its reading direction.
TEST_F(ShapesTest, FloorTurnMovesEveryDatasetInOneStepAndKeepsLabelsUpright)
{
    const qint64 wall = Add("object_1", engine::GeoRect({0, 2}, {4, 0}), {{"type_", "wall"}});
    engine::GeoText text;
    text.AddPart({.Text = QStringLiteral("1"), .X = 1, .Y = 1});
    text.GetTextStyle().Align = 1;
    const qint64 t = Add("object_1", text);
    engine::GeoText labelText;
    labelText.AddPart({.Text = QStringLiteral("Метка"), .X = 3, .Y = 1});
    const qint64 label =
        Add("object_1", labelText, {{"type_", "label"}, {"field9", "1;0;3.5;1.2;1;1;0;"}});
    const qint64 room = Add("room_1", Square(0, 0, 2));
    const qint64 point = Add("x_1", engine::GeoPoint(4, 2));
    // Saved before the turn as the reference for the turned positions and for the way back.
    const engine::Point roomCentreBefore = GeometryOf("room_1", room)->Bounds().CenterPoint();
    const engine::Point labelInnerBefore = GeometryOf("object_1", label)->InnerPoint();

    WhenDialog([&](common::TFormDialog& d) { Choose(d, "B0", 0); });
    const int steps = History()->Count();
    Run(ACT_FLOOR_ROTATE180);
    EXPECT_EQ(History()->Count(), steps + 1);
    // The centre is (2, 1), the middle of object_1's extent.
    engine::GeometryPtr w = GeometryOf("object_1", wall);
    EXPECT_EQ(w->GeometryType(), engine::kGeoRegion);
    EXPECT_NEAR(w->Bounds().Left, 0.0, 1e-9);
    EXPECT_NEAR(w->Bounds().Top, 2.0, 1e-9);
    // A half turn about (2, 1) sends x to 4 - x and y to 2 - y. The room's centre goes from 1 to
    // 3, and the point (4, 2) below ends at (0, 0).
    EXPECT_NEAR(GeometryOf("room_1", room)->Bounds().CenterPoint().X, 4 - roomCentreBefore.X, 1e-9);
    EXPECT_NEAR(GeometryOf("x_1", point)->InnerPoint().X, 0.0, 1e-9);
    EXPECT_NEAR(GeometryOf("x_1", point)->InnerPoint().Y, 0.0, 1e-9);
    auto* tg = dynamic_cast<engine::GeoText*>(GeometryOf("object_1", t).get());
    ASSERT_NE(tg, nullptr);
    // The half turn carries the anchor to the opposite side, alignment 1 becoming 7, and the angle
    // goes into the style.
    EXPECT_EQ(tg->GetTextStyle().Align, 7);
    EXPECT_EQ(tg->GetTextStyle().Angle, -180.0);
    // The label moved with the plan but reads as before.
    auto* lg = dynamic_cast<engine::GeoText*>(GeometryOf("object_1", label).get());
    ASSERT_NE(lg, nullptr);
    EXPECT_NEAR(std::remainder(lg->Parts().front().Angle, 360.0), 0.0, 1e-9);
    // The label started at x = 3 and 4 - 3 = 1. The tolerance is wide because keeping the text
    // upright shifts its anchor somewhat.
    EXPECT_NEAR(lg->Parts().front().X, 1.0, 0.5);
    // Its stored ends moved as well: the object end with the plan.
    QStringList placement = Field("object_1", label, "field9").split(QLatin1Char(';'));
    // The stored text ends with a semicolon, so splitting gives seven values and one empty item,
    // eight in all.
    ASSERT_EQ(placement.size(), 8);
    // Items 4 and 5 were (1, 1) and become (4 - 1, 2 - 1) = (3, 1).
    EXPECT_NEAR(placement[4].toDouble(), 3.0, 1e-9);
    EXPECT_NEAR(placement[5].toDouble(), 1.0, 1e-9);
    EXPECT_EQ(placement[6], QStringLiteral("0"));
    EXPECT_EQ(editor->walls_.updates, 1);

    // A second half turn brings every geometry and the placement back.
    WhenDialog([&](common::TFormDialog& d) { Choose(d, "B0", 0); });
    Run(ACT_FLOOR_ROTATE180);
    placement = Field("object_1", label, "field9").split(QLatin1Char(';'));
    EXPECT_NEAR(placement[2].toDouble(), 3.5, 1e-6);
    EXPECT_NEAR(placement[3].toDouble(), 1.2, 1e-6);
    EXPECT_NEAR(GeometryOf("x_1", point)->InnerPoint().X, 4.0, 1e-9);
    EXPECT_NEAR(GeometryOf("object_1", label)->InnerPoint().X, labelInnerBefore.X, 1e-6);
    EXPECT_NEAR(GeometryOf("object_1", label)->InnerPoint().Y, labelInnerBefore.Y, 1e-6);
    // Takes back only the second half turn; the floor is now as the first one left it.
    ASSERT_TRUE(Map().Undo());

    // One undo puts the whole floor back.
    ASSERT_TRUE(Map().Undo());
    // Turning made the rectangle a region, and a second turn would not change that back. Undo
    // restores the stored geometry itself, so the type is a rectangle again.
    EXPECT_EQ(GeometryOf("object_1", wall)->GeometryType(), engine::kGeoRect);
    EXPECT_NEAR(GeometryOf("room_1", room)->Bounds().CenterPoint().X, roomCentreBefore.X, 1e-9);
    EXPECT_NEAR(GeometryOf("x_1", point)->InnerPoint().X, 4.0, 1e-9);
}

} // namespace
} // namespace annotation::test
