// The analysis target, conversion to line or region, join and remove against the target.

#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "tests/annotation/operation_fixture.h"
#include "project/action_names.h"

#include <cmath>

using namespace project::action_names;

namespace annotation::test {
namespace {

// Runs the analysis commands as actions and watches three things: refusals collected in
// editor->refusals, questions collected in messages, and the target id kept by ops. The answer to
// a question comes from the member answer, so a test sets it before running a command that asks.
class AnalysisTest : public OperationTest {
protected:
    // Reads the action and not ops, so the tests also prove that the buttons follow the target.
    bool Checked(ActionName name)
    {
        return editor->Actions().Action(name)->isChecked();
    }
    bool Enabled(ActionName name)
    {
        return editor->Actions().Action(name)->isEnabled();
    }
};

TEST_F(AnalysisTest, TargetRefusesWhatCannotBeChanged)
{
    const qint64 a = Add("object_1", Square(0, 0, 1));
    const qint64 b = Add("object_1", Square(5, 0, 1));
    const qint64 point = Add("object_1", engine::GeoPoint(3, 3));
    engine::GeoText text;
    text.AddPart({.Text = QStringLiteral("A"), .X = 1, .Y = 1});
    const qint64 textId = Add("object_1", text);
    // The group holds a square that would be accepted by itself; inside a compound it is refused.
    engine::GeoCompound group;
    group.AddGeometry(Square(0, 0, 1));
    const qint64 groupId = Add("object_1", group);
    // A region, so its shape is acceptable; its layer is what gets it refused.
    const qint64 room = Add("room_1", Square(0, 0, 4));

    struct Case {
        const char* dataset;
        std::initializer_list<qint64> ids;
        const char* refusal;
    };
    // Exactly one object can become the target: two selected objects are answered like no
    // selection.
    const Case cases[] = {
        {"object_1", {a, b}, "Нет выделения."},
        {"object_1", {point}, "К этим выделенным объектам функция неприменима."},
        {"object_1", {textId}, "К этим выделенным объектам функция неприменима."},
        {"object_1", {groupId}, "К этим выделенным объектам функция неприменима."},
        {"room_1", {room}, "К этим выделенным объектам функция неприменима."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison sees the message of this run alone.
        editor->refusals.clear();
        Select(c.dataset, c.ids);
        Run(ACT_ANALYSE_TARGET);
        EXPECT_EQ(editor->refusals, QStringList{Refusal(c.refusal)}) << c.refusal;
        EXPECT_EQ(ops->AnalysisTargetId(), 0);
        EXPECT_FALSE(Checked(ACT_ANALYSE_TARGET));
        EXPECT_FALSE(Enabled(ACT_ANALYSE_JOIN));
    }

    // A region is fixed; running the command again unfixes it whatever is selected.
    Select("object_1", {a});
    Run(ACT_ANALYSE_TARGET);
    EXPECT_EQ(ops->AnalysisTargetId(), a);
    EXPECT_TRUE(Checked(ACT_ANALYSE_TARGET));
    EXPECT_TRUE(Enabled(ACT_ANALYSE_JOIN));
    EXPECT_TRUE(Enabled(ACT_ANALYSE_REMOVE));
    // The same pair was refused in the table above. Here a target is already fixed, so the command
    // releases it without judging the selection.
    Select("object_1", {a, b});
    Run(ACT_ANALYSE_TARGET);
    EXPECT_EQ(ops->AnalysisTargetId(), 0);
    EXPECT_FALSE(Checked(ACT_ANALYSE_TARGET));
    EXPECT_FALSE(Enabled(ACT_ANALYSE_REMOVE));
}

TEST_F(AnalysisTest, ToLineTurnsShapesIntoPolylinesInOneStep)
{
    // Sets how finely a circle is broken into points; the resulting ring must have at least this
    // many.
    editor->State().CircleRoundPrecision = 36;
    engine::GeoCircle circle({10, 10}, 2);
    circle.SetStyle(engine::Style{.Color = 0xFF});
    const qint64 c = Add("object_1", circle, {{"type_", "wall"}});
    engine::GeoRegion holed = Square(0, 0, 4);
    // The second ring is a hole of area 1 in a square of area 16.
    holed.AddPart(Pts({{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
    const qint64 h = Add("object_1", holed);
    const qint64 p = Add("object_1", engine::GeoPoint(1, 1));
    // The point cannot become a line. It is selected to show that it is passed over without
    // stopping the others.
    Select("object_1", {c, h, p});
    const int stepsBefore = History()->Count();
    Run(ACT_ANALYSE_TOLINE);

    engine::GeometryPtr cl = GeometryOf("object_1", c);
    ASSERT_EQ(cl->GeometryType(), engine::kGeoLine);
    ASSERT_EQ(cl->PartCount(), 1);
    const engine::Points ring = static_cast<engine::GeoLine&>(*cl).GetPart(1);
    EXPECT_GE(ring.Count(), 36);
    EXPECT_EQ(ring.Item(1), ring.Item(ring.Count())); // closed
    // The diameter is 4. The tolerance is wide because the ring is made of straight segments.
    EXPECT_NEAR(cl->Bounds().Width(), 4.0, 0.05);
    EXPECT_EQ(cl->GetStyle()->Color, 0xFFu);
    EXPECT_EQ(Field("object_1", c, "type_"), QStringLiteral("wall")); // fields stay
    // Outer ring and hole each become a part of the same line.
    EXPECT_EQ(GeometryOf("object_1", h)->PartCount(), 2);
    EXPECT_EQ(GeometryOf("object_1", h)->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(GeometryOf("object_1", p)->GeometryType(), engine::kGeoPoint);
    // Walls are refreshed once for the whole command, not once per converted object.
    EXPECT_EQ(editor->walls_.updates, 1);

    // One step, undone whole.
    EXPECT_EQ(History()->Count(), stepsBefore + 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(GeometryOf("object_1", c)->GeometryType(), engine::kGeoCircle);
    EXPECT_EQ(GeometryOf("object_1", h)->GeometryType(), engine::kGeoRegion);
    // 16 - 1 = 15, so undo brings the hole back as a hole and not as a second piece.
    EXPECT_NEAR(GeometryOf("object_1", h)->Area(), 15.0, 1e-9);
}

TEST_F(AnalysisTest, ToRegionTable)
{
    // type is the engine's number for the geometry: 3 for a line, 5 for a region. A negative area
    // means the area is not compared.
    struct Case {
        const char* what;
        engine::GeometryPtr geometry;
        int type;  // after the command
        int parts; // after the command
        double area;
    };
    engine::GeoLine twoParts(Pts({{0, 0}, {4, 0}, {4, 1}}));
    twoParts.AddPart(Pts({{0, 3}, {4, 3}, {4, 4}}));
    std::vector<Case> cases;
    // Two points enclose nothing, so the segment stays a line.
    cases.push_back({"segment", std::make_unique<engine::GeoLine>(Pts({{0, 0}, {1, 1}})), 3, 1, 0});
    // Both parts run left to right and then up, so appending them as drawn would make the outline
    // cross itself.
    cases.push_back({"two parts drawn alike", twoParts.Clone(), 5, 1, -1});
    cases.push_back(
        {"closed polyline",
         std::make_unique<engine::GeoLine>(Pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})), 5, 1,
         4});
    // The rectangle is given by two opposite corners and measures 2 by 3, hence the area 6.
    cases.push_back({"rectangle",
                     std::make_unique<engine::GeoRect>(engine::Point{0, 3}, engine::Point{2, 0}), 5,
                     1, 6});
    cases.push_back({"region", std::make_unique<engine::GeoRegion>(Square(0, 0, 3)), 5, 1, 9});
    std::vector<qint64> ids;
    for (const Case& c : cases)
        ids.push_back(Add("object_1", *c.geometry));
    Map().Selection().Clear();
    Map().Selection().SetDataset(Dataset("object_1"));
    for (qint64 id : ids)
        Map().Selection().Add(id);
    Run(ACT_ANALYSE_TOREGION);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // ids was filled in the order of cases, so the index i refers to the same object in both.
        engine::GeometryPtr g = GeometryOf("object_1", ids[i]);
        ASSERT_TRUE(g) << c.what;
        EXPECT_EQ(g->GeometryType(), c.type) << c.what;
        EXPECT_EQ(g->PartCount(), c.parts) << c.what;
        if (c.area >= 0) {
            EXPECT_NEAR(g->Area(), c.area, 1e-9) << c.what;
        }
    }
    // The two parts become one ring: the second part reversed closes it.
    const engine::Points ring =
        static_cast<engine::GeoRegion&>(*GeometryOf("object_1", ids[1])).GetPart(1);
    // Traced: (0,0), (4,0), (4,1) from the first part, then (4,4), (4,3), (0,3) from the reversed
    // second one, then (0,0) again.
    EXPECT_EQ(ring.Count(), 7); // six points, stored closed
    EXPECT_EQ(ring.Item(4), (engine::Point{4, 4}));
    // The repeated closing point was dropped: four corners, stored closed.
    EXPECT_EQ(static_cast<engine::GeoRegion&>(*GeometryOf("object_1", ids[2])).GetPart(1).Count(),
              5);
    // A line made a region gets a white transparent fill.
    const engine::Style* s = GeometryOf("object_1", ids[2])->GetStyle();
    // The source line was added without a style, so what is found here was set by the command. The
    // check has to stop the test, since s is dereferenced next.
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->FillTransparent);
    EXPECT_EQ(s->FillStyle, 1);
}

TEST_F(AnalysisTest, ConversionsOfOtherLayersAreRefusedAndEmptySelectionIsSilent)
{
    const qint64 room = Add("room_1", Square(0, 0, 4));
    Map().Selection().Clear();
    Run(ACT_ANALYSE_TOLINE);
    Run(ACT_ANALYSE_TOREGION);
    // With nothing selected both conversions do nothing and give no message.
    EXPECT_TRUE(editor->refusals.isEmpty());
    Select("room_1", {room});
    Run(ACT_ANALYSE_TOLINE);
    Run(ACT_ANALYSE_TOREGION);
    // One message per command, and the room below keeps its shape.
    EXPECT_EQ(editor->refusals, QStringList({Refusal("К этим объектам операция неприменима."),
                                             Refusal("К этим объектам операция неприменима.")}));
    EXPECT_EQ(GeometryOf("room_1", room)->GeometryType(), engine::kGeoRegion);
}

TEST_F(AnalysisTest, JoinMergesLinesAtRoundedEndsAndKeepsOthersOnNo)
{
    engine::GeoLine target(Pts({{0, 0}, {1, 0}}));
    target.SetStyle(engine::Style{.Color = 0x00FF00, .LineWidth = 7});
    const qint64 t = Add("object_1", target, {{"id_", "1234567"}, {"obj_name", "fence"}});
    // Drawn the other way, its end 0.0000004 off the target's end: the ends still meet.
    const qint64 c1 = Add("object_1", engine::GeoLine(Pts({{2, 0}, {1.0000004, 0}})));
    // Meets the previous line at (2, 0) but not the target itself, so it can be attached only
    // after that line has been.
    const qint64 c2 = Add("object_1", engine::GeoLine(Pts({{3, 0}, {2, 0}})));
    // Touching nowhere at its ends: stays an extra part.
    const qint64 c3 = Add("object_1", engine::GeoLine(Pts({{0.5, -1}, {0.5, -2}})));
    Select("object_1", {t});
    Run(ACT_ANALYSE_TARGET);
    // The target is among the selected objects and the order is mixed: the join must not merge the
    // target with itself, nor depend on the order of selection.
    Select("object_1", {c2, t, c3, c1});
    answer = common::mrNo;
    const int stepsBefore = History()->Count();
    Run(ACT_ANALYSE_JOIN);
    // The question about deleting the participants is asked once, not for each object.
    EXPECT_EQ(messages, QStringList{U("Удалять объекты, участвующие в объединении?")});
    engine::GeometryPtr g = GeometryOf("object_1", t);
    ASSERT_EQ(g->GeometryType(), engine::kGeoLine);
    // Part 1 is the merged chain, part 2 the line that touches no end.
    ASSERT_EQ(g->PartCount(), 2);
    const engine::Points first = static_cast<engine::GeoLine&>(*g).GetPart(1);
    // Three lines of two points share two ends, so 6 - 2 = 4 points remain, running from (0,0) to
    // (3,0) in the target's own direction.
    ASSERT_EQ(first.Count(), 4);
    EXPECT_EQ(first.Item(1), (engine::Point{0, 0}));
    EXPECT_EQ(first.Item(4), (engine::Point{3, 0}));
    // Style and fields come from the target, not from the lines joined to it.
    EXPECT_EQ(g->GetStyle()->LineWidth, 7);
    EXPECT_EQ(Field("object_1", t, "obj_name"), QStringLiteral("fence"));
    EXPECT_EQ(Count("object_1"), 4); // No: the participants stay
    // A completed join releases the target, so the next one has to be fixed anew.
    EXPECT_EQ(ops->AnalysisTargetId(), 0);
    EXPECT_EQ(editor->walls_.updates, 1);
    // The whole join is one history step, and undoing it gives the target its two points back.
    EXPECT_EQ(History()->Count(), stepsBefore + 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(GeometryOf("object_1", t)->PartCount(), 1);
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", t)).GetPart(1).Count(), 2);
}

TEST_F(AnalysisTest, JoinRegionsWithDeletionIsOneStep)
{
    const qint64 t = Add("object_1", Square(0, 0, 2));
    const qint64 c = Add("object_1", Square(1, 0, 2));
    const qint64 far = Add("object_1", engine::GeoCircle({10, 10}, 1));
    Select("object_1", {t});
    Run(ACT_ANALYSE_TARGET);
    Select("object_1", {t, c, far});
    answer = common::mrYes;
    const int stepsBefore = History()->Count();
    Run(ACT_ANALYSE_JOIN);
    engine::GeometryPtr g = GeometryOf("object_1", t);
    EXPECT_EQ(g->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(g->PartCount(), 2); // the far circle joins as a second piece
    // The squares overlap in a strip 1 by 2, so 4 + 4 - 2 = 6, plus pi for the circle of radius 1.
    // The tolerance covers the circle being turned into straight segments.
    EXPECT_NEAR(g->Area(), 6.0 + M_PI, 0.01);
    // Field answers "<gone>" when the row no longer exists.
    EXPECT_EQ(Field("object_1", c, "id_"), QStringLiteral("<gone>"));
    EXPECT_EQ(Field("object_1", far, "id_"), QStringLiteral("<gone>"));
    // The selection is reduced to the target, so it holds no ids of deleted rows.
    EXPECT_EQ(Map().Selection().IDs(), std::vector<qint64>{t});
    // The merge and both deletions share one step, so a single undo brings back all three objects
    // and the old area.
    EXPECT_EQ(History()->Count(), stepsBefore + 1);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Count("object_1"), 3);
    EXPECT_NEAR(GeometryOf("object_1", t)->Area(), 4.0, 1e-9);
}

TEST_F(AnalysisTest, JoinAndRemoveRefusals)
{
    const qint64 line = Add("object_1", engine::GeoLine(Pts({{0, 0}, {1, 0}})));
    const qint64 region = Add("object_1", Square(5, 5, 1));
    Select("object_1", {line});
    Run(ACT_ANALYSE_TARGET);

    // Join and remove each have their own message for an empty selection, and both give it before
    // asking anything.
    Map().Selection().Clear();
    Run(ACT_ANALYSE_JOIN);
    Run(ACT_ANALYSE_REMOVE);
    // A line target with only a region: no candidate, asked first all the same.
    Select("object_1", {region});
    answer = common::mrNo;
    Run(ACT_ANALYSE_JOIN);
    // Still the first question, which confirms that the two runs with an empty selection asked
    // none.
    EXPECT_EQ(messages.size(), 1);
    // Cancel changes nothing.
    answer = common::mrCancel;
    Run(ACT_ANALYSE_JOIN);
    // Three refusals for four runs: the cancelled join adds none.
    EXPECT_EQ(editor->refusals,
              QStringList({Refusal("Выделите объект(ы), с которыми хотите объединить."),
                           Refusal("Нет выделенных объектов."),
                           Refusal("Нет подходящих для объединения объектов.")}));
    // Neither a refusal nor a cancel releases the target.
    EXPECT_EQ(ops->AnalysisTargetId(), line);

    // On another floor the number names no record of ours.
    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 3));
    ShowFloor("3");
    const qint64 other = Add("object_3", Square(0, 0, 1));
    Select("object_3", {other});
    editor->refusals.clear();
    Run(ACT_ANALYSE_JOIN);
    // The target was fixed in object_1; with floor 3 shown, the join looks for it there and does
    // not find it.
    EXPECT_EQ(editor->refusals, QStringList{Refusal("Утерян исходный объект.")});
}

TEST_F(AnalysisTest, ATargetBelongsToItsProject)
{
    // Project A: a line fixed as target, QmID 1 of object_1.
    const qint64 target = Add("object_1", engine::GeoLine(Pts({{0, 0}, {1, 0}})));
    Select("object_1", {target});
    Run(ACT_ANALYSE_TARGET);
    ASSERT_EQ(ops->AnalysisTargetId(), target);

    // Another project opens the way the program does it: the layers go, the datasource is
    // closed, the next one opens and shows its floor. Its record 1 is an unrelated line.
    const auto openAnother = [&](const char* file) {
        // Selection and layers refer to the datasets being closed, so they go before the
        // datasources do.
        Map().Selection().Clear();
        Map().Layers().RemoveAll();
        workspace.Datasources().CloseAll();
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QString::fromLatin1(file)),
                                         QStringLiteral("kvz"));
        // A failed ASSERT inside the lambda leaves the lambda, not the test.
        ASSERT_TRUE(kvz && project::CreateFloorDatasets(*kvz, 1));
        // The new record must get the very number of the old target. That makes the case a real
        // one: the id alone cannot tell the two projects apart.
        ASSERT_EQ(Add("object_1", engine::GeoLine(Pts({{5, 5}, {6, 5}}))), target);
        // Shares the end (6,5) with the line before it, so a join carried out by mistake would
        // succeed and show as length 2 instead of 1.
        Add("object_1", engine::GeoLine(Pts({{6, 5}, {7, 5}})));
    };
    openAnother("b.sdb");
    ShowFloor("1");
    // Showing the floor of the new project is what drops the old target and switches the buttons
    // off.
    EXPECT_EQ(ops->AnalysisTargetId(), 0);
    EXPECT_FALSE(Checked(ACT_ANALYSE_TARGET));
    EXPECT_FALSE(Enabled(ACT_ANALYSE_JOIN));
    EXPECT_FALSE(Enabled(ACT_ANALYSE_REMOVE));
    Select("object_1", {1, 2});
    // False means the command did not run, as its action is disabled. Further down the same
    // command returns true, because there it runs and refuses by itself.
    EXPECT_FALSE(Run(ACT_ANALYSE_JOIN));
    EXPECT_EQ(GeometryOf("object_1", target)->Length(), 1.0);
    EXPECT_EQ(Count("object_1"), 2);

    // A target that outlived its project (the map not shown again) is refused, and nothing of
    // the other project changes.
    Select("object_1", {target});
    Run(ACT_ANALYSE_TARGET);
    ASSERT_EQ(ops->AnalysisTargetId(), target);
    // No ShowFloor follows this time, so the old target id is still set when the join runs.
    openAnother("c.sdb");
    Select("object_1", {1, 2});
    editor->refusals.clear();
    // Yes is the most destructive answer: if the question were reached, the participants would be
    // deleted and the count below would drop.
    answer = common::mrYes;
    EXPECT_TRUE(Run(ACT_ANALYSE_JOIN));
    EXPECT_EQ(editor->refusals, QStringList{Refusal("Утерян исходный объект.")});
    EXPECT_EQ(GeometryOf("object_1", target)->Length(), 1.0);
    EXPECT_EQ(Count("object_1"), 2);
    EXPECT_TRUE(messages.isEmpty()) << "refused before the question";
}

TEST_F(AnalysisTest, RemoveCutsRegionsAndRefusesToLeaveNothing)
{
    const qint64 t = Add("object_1", Square(0, 0, 4), {{"type_", "wall"}});
    const qint64 cut = Add("object_1", engine::GeoLine(Pts({{2, -1}, {2, 5}})));
    // Despite its name it covers the target's corner, so it cuts a notch and adds no inner ring.
    const qint64 hole = Add("object_1", Square(0, 0, 1));
    Select("object_1", {t});
    Run(ACT_ANALYSE_TARGET);
    Select("object_1", {cut, hole});
    answer = common::mrNo;
    Run(ACT_ANALYSE_REMOVE);
    engine::GeometryPtr g = GeometryOf("object_1", t);
    ASSERT_EQ(g->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(g->PartCount(), 2); // cut in two along the line by a hairline gap
    // 16 less the corner of area 1. The tolerance leaves room for the area lost in the gap.
    EXPECT_NEAR(g->Area(), 15.0, 1e-3);
    // The gap lies inside; the outer edges of the target must not move.
    EXPECT_NEAR(g->Bounds().Width(), 4.0, 1e-9);
    EXPECT_EQ(Field("object_1", t, "type_"), QStringLiteral("wall"));
    // The answer was No, so the cutting line and square are still there.
    EXPECT_EQ(Count("object_1"), 3);

    // A remove that would leave nothing of the target is refused and the target stays fixed.
    const qint64 small = Add("object_1", Square(20, 20, 1));
    // Spans 19 to 22 both ways and so covers the small square, which ends at 21.
    const qint64 cover = Add("object_1", Square(19, 19, 3));
    Select("object_1", {small});
    // This fixes the new target because the successful remove released the first one; had it not,
    // the run would just unfix it.
    Run(ACT_ANALYSE_TARGET);
    Select("object_1", {cover});
    editor->refusals.clear();
    Run(ACT_ANALYSE_REMOVE);
    EXPECT_EQ(editor->refusals, QStringList{Refusal("Удаления частей не получилось.")});
    EXPECT_NEAR(GeometryOf("object_1", small)->Area(), 1.0, 1e-9);
    // The user can select something else and try again without fixing the target anew.
    EXPECT_EQ(ops->AnalysisTargetId(), small);
}

TEST_F(AnalysisTest, RemoveTakesTheStretchOfALineInsideARegion)
{
    const qint64 t = Add("object_1", engine::GeoLine(Pts({{0, 0}, {10, 0}})));
    // Covers x from 4 to 6, so the line keeps 0 to 4 and 6 to 10: two parts with a total length of
    // 8.
    const qint64 region = Add("object_1", Square(4, -1, 2));
    Select("object_1", {t});
    Run(ACT_ANALYSE_TARGET);
    Select("object_1", {region});
    answer = common::mrYes;
    Run(ACT_ANALYSE_REMOVE);
    engine::GeometryPtr g = GeometryOf("object_1", t);
    ASSERT_EQ(g->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(g->PartCount(), 2);
    EXPECT_NEAR(g->Length(), 8.0, 1e-9);
    // With Yes the cutting region is deleted once it has been used.
    EXPECT_EQ(Field("object_1", region, "id_"), QStringLiteral("<gone>"));
}

} // namespace
} // namespace annotation::test
