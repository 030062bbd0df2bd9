// Duplicate removal, traversal direction, the fixing switch and the ruler.

#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/map_events.h"
#include "engine/tracking_layer.h"
#include "project/tool_table.h"
#include "tests/annotation/operation_fixture.h"
#include "tests/support/test_support.h"
#include "project/action_names.h"

#include <QImage>

using namespace project::action_names;

namespace annotation::test {
namespace {

using CleanupTest = OperationTest;

// Height 0.3 is fixed and the alignment stays at its default, so two texts built here differ just
// in the position, words or font the caller varies.
engine::GeometryPtr TextAt(double x, double y, const char* words, const char* font)
{
    auto t = std::make_unique<engine::GeoText>();
    t->AddPart({.Text = QString::fromUtf8(words), .X = x, .Y = y});
    t->GetTextStyle().FontName = QString::fromLatin1(font);
    t->GetTextStyle().FontHeight = 0.3;
    return t;
}

// Each row starts from an empty table, adds the first geometry and then the second, and runs the
// command once. The record added first is expected to survive in every row; the flag decides only
// the fate of the second.
TEST_F(CleanupTest, DuplicateRemovalOverATableOfNearDuplicates)
{
    struct Case {
        const char* what;
        // Factories rather than finished geometries, so each pair is built when its row runs and
        // the table itself holds nothing but text, callables and a flag.
        std::function<engine::GeometryPtr()> first;
        std::function<engine::GeometryPtr()> second;
        bool duplicate;
    };
    // Both lines get the same three points, so the colour is the single difference and the row
    // shows that style does not count for lines.
    const auto line = [](engine::ColorRef colour) {
        auto l = std::make_unique<engine::GeoLine>(Pts({{0, 0}, {3, 1}, {5, 0}}));
        l->SetStyle(engine::Style{.Color = colour});
        return l;
    };
    const std::vector<Case> cases = {
        {"lines of other colours", [&] { return line(0xFF); }, [&] { return line(0xFF00); }, true},
        {"line one point off", [&] { return line(0); },
         [] {
             // The middle vertex is off by 0.0000001 in y, and that is enough to keep both lines:
             // a tolerance of that size or wider would fail this row.
             return std::make_unique<engine::GeoLine>(Pts({{0, 0}, {3, 1.0000001}, {5, 0}}));
         },
         false},
        {"texts of one font", [] { return TextAt(1, 1, "Кухня", "Arial"); },
         [] { return TextAt(1, 1, "Кухня", "Arial"); }, true},
        {"texts of other fonts", [] { return TextAt(1, 1, "Кухня", "Arial"); },
         [] { return TextAt(1, 1, "Кухня", "GOST type A"); }, false},
        {"circles",
         [] {
             return std::make_unique<engine::GeoCircle>(engine::Point{4, 4}, 2);
         },
         [] {
             return std::make_unique<engine::GeoCircle>(engine::Point{4, 4}, 2);
         },
         true},
        {"regions from other vertices",
         [] { return std::make_unique<engine::GeoRegion>(Square(0, 0, 2)); },
         [] {
             // Same outline and same direction as Square(0, 0, 2), which lists (0,0), (2,0),
             // (2,2), (0,2), but starting at (2,0). The row expects both to stay, so the order of
             // vertices is part of the comparison.
             return std::make_unique<engine::GeoRegion>(Pts({{2, 0}, {2, 2}, {0, 2}, {0, 0}}));
         },
         false},
        {"equal groups",
         [] {
             // Both groups take the point first and the square second; the row says nothing about
             // equal members added in another order.
             auto g = std::make_unique<engine::GeoCompound>();
             g->AddGeometry(engine::GeoPoint(1, 2));
             g->AddGeometry(Square(0, 0, 1));
             return g;
         },
         [] {
             auto g = std::make_unique<engine::GeoCompound>();
             g->AddGeometry(engine::GeoPoint(1, 2));
             g->AddGeometry(Square(0, 0, 1));
             return g;
         },
         true},
    };
    for (const Case& c : cases) {
        // Survivors of the previous row would otherwise be compared too, and old messages would
        // shift the indexes 0 and 1 read below.
        Dataset("object_1")->DeleteAllRecords();
        messages.clear();
        const qint64 a = Add("object_1", *c.first());
        const qint64 b = Add("object_1", *c.second());
        Run(ACT_GEOBUILD_DEL_DUB);
        // Fatal on purpose: the next checks index the list. The two entries are the question,
        // answered with yes by the fixture, and the report.
        ASSERT_EQ(messages.size(), 2) << c.what;
        EXPECT_EQ(messages[0], U("Начать удаление дубликатов объектов?"));
        EXPECT_EQ(messages[1],
                  U("Найдено и удалено дубликатов: ") + QString::number(c.duplicate ? 1 : 0))
            << c.what;
        // QmID is read merely to learn whether the record still exists, since Field returns
        // "<gone>" when the query by id finds nothing.
        EXPECT_NE(Field("object_1", a, "QmID"), QStringLiteral("<gone>")) << c.what;
        EXPECT_EQ(Field("object_1", b, "QmID") == QStringLiteral("<gone>"), c.duplicate) << c.what;
    }
}

// Six records go in: wall, twin, label and three equal points. The twin and two of the points
// count as duplicates, which gives the reported 3; the label goes too but is not counted, so 6 - 3
// - 1 = 2 remain.
TEST_F(CleanupTest, DuplicatesGoInOneStepWithTheirLabelsAndTheWallLayerFollows)
{
    const qint64 keep = Add("object_1", Square(0, 0, 2), {{"type_", "wall"}, {"id_", "1000001"}});
    // The twin shares the outline but not the fields, so differing attributes do not save a record
    // from removal.
    const qint64 twin = Add("object_1", Square(0, 0, 2), {{"level_", "house"}, {"id_", "1000002"}});
    Add("object_1", engine::GeoPoint(7, 7), {{"type_", "label"}, {"field1", "1000002"}});
    for (int i = 0; i < 3; ++i)
        Add("object_1", engine::GeoPoint(5, 5));
    Map().Selection().SetDataset(Dataset("object_1"));
    // The selected wall is the record that survives, yet the selection must be empty afterwards.
    Map().Selection().Add(keep);
    // Taken after the records are added, so the difference checked below belongs to the command
    // alone.
    const int steps = History()->Count();
    Run(ACT_GEOBUILD_DEL_DUB);
    EXPECT_EQ(messages.back(), U("Найдено и удалено дубликатов: 3"));
    EXPECT_EQ(Field("object_1", twin, "id_"), QStringLiteral("<gone>"));
    EXPECT_EQ(Count("object_1"), 2); // the wall and one point; the twin's label went with it
    EXPECT_EQ(Map().Selection().Count(), 0);
    EXPECT_EQ(editor->walls_.updates, 0); // the wall itself stayed
    EXPECT_EQ(History()->Count(), steps + 1);
    // One undo has to bring back all four removed records, the label included: 2 + 4 = 6.
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(Count("object_1"), 6);

    // Cancel changes nothing; a single record is asked about and reports 0.
    answer = common::mrCancel;
    messages.clear();
    Run(ACT_GEOBUILD_DEL_DUB);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Count("object_1"), 6);
}

// Three runs on the same data: choice 1 turns the square, choice 1 again leaves it alone, and
// choice 3 only draws.
TEST_F(CleanupTest, DirectionDialogModesAndTheTrackingLayer)
{
    // Counter-clockwise square, a two-point line and a text.
    const qint64 square = Add("object_1", Square(0, 0, 4));
    const qint64 segment = Add("object_1", engine::GeoLine(Pts({{6, 0}, {8, 0}})));
    const qint64 text = Add("object_1", *TextAt(1, 5, "А", "Arial"));
    Select("object_1", {square, segment, text});
    // Reads the record anew on every call and returns the second vertex. The first would be a weak
    // probe, because a closed ring can keep its starting point when it is reversed.
    const auto ringStart = [&] {
        return static_cast<engine::GeoRegion&>(*GeometryOf("object_1", square)).GetPart(1).Item(2);
    };
    const engine::Point before = ringStart();
    // The answer is queued before Run, because the timer has to be ticking when the command opens
    // its dialog.
    WhenDialog([&](common::TFormDialog& d) { Choose(d, "B0", 1); });
    Run(ACT_GEOBUILD_DIRECTION);
    EXPECT_EQ(ops->DirectionMode(), 1);
    EXPECT_FALSE(ringStart() == before); // inverted to clockwise
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", segment)).GetPart(1).Item(1),
              (engine::Point{8, 0}));
    // The text is refused, but the square and the segment in the same selection are still
    // processed.
    EXPECT_EQ(editor->refusals,
              QStringList{Refusal("Преобразуйте объекты к виду: линия или многоугольник.")});
    // One entry each for the square and the segment; the refused text gets none.
    EXPECT_EQ(Map().TrackingLayer().Count(), 2);
    EXPECT_EQ(Map().TrackingLayer().ItemStyle(1)->Color,
              editor->State().StyleSet.DirectionStyle.Color);
    QImage image(640, 480, QImage::Format_ARGB32);
    Map().ViewEntire();
    Map().render(&image);
    EXPECT_TRUE(image.save(kvz::test::outputPath(QStringLiteral("operation_direction.png"))));

    // The same choice again changes the square no more; the segment turns each time.
    const engine::Point clockwise = ringStart();
    // The handler sets nothing and just checks that the dialog reopens on the previous choice;
    // pressing the button then repeats mode 1.
    WhenDialog(
        [&](common::TFormDialog& d) { EXPECT_EQ(d.GetFieldIndex(QStringLiteral("B0")), 1); });
    Run(ACT_GEOBUILD_DIRECTION);
    EXPECT_EQ(ringStart(), clockwise);
    // Two points enclose no area and so have no clockwise sense. The start goes from (6,0) to
    // (8,0) in the first run and back to (6,0) here.
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", segment)).GetPart(1).Item(1),
              (engine::Point{6, 0}));

    // Showing only: nothing changes and the outline is drawn.
    Select("object_1", {square});
    WhenDialog([&](common::TFormDialog& d) { Choose(d, "B0", 3); });
    const int steps = History()->Count();
    Run(ACT_GEOBUILD_DIRECTION);
    EXPECT_EQ(ringStart(), clockwise);
    // The two outlines of the previous run are gone, leaving the one for the square.
    EXPECT_EQ(Map().TrackingLayer().Count(), 1);
    EXPECT_EQ(History()->Count(), steps);
}

// The text needs no confirmation, while the two lines share a single question.
TEST_F(CleanupTest, TabInvertsAfterOneQuestionAndFlipsTextAnchors)
{
    const qint64 l1 = Add("object_1", engine::GeoLine(Pts({{0, 0}, {1, 0}})));
    const qint64 l2 = Add("object_1", engine::GeoLine(Pts({{0, 1}, {1, 1}})));
    engine::GeometryPtr t = TextAt(3, 3, "Т", "Arial");
    const qint64 text = Add("object_1", *t);
    // The text is selected first, so it is handled before the question comes up; the cancel case
    // below depends on this order.
    Select("object_1", {text, l1, l2});
    Run(ACT_INVERT_COMMON);
    EXPECT_EQ(messages, QStringList{U("Поменять направление обхода точек на противоположное?")});
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", l1)).GetPart(1).Item(1),
              (engine::Point{1, 0}));
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", l2)).GetPart(1).Item(1),
              (engine::Point{1, 1}));
    EXPECT_EQ(static_cast<engine::GeoText&>(*GeometryOf("object_1", text)).GetTextStyle().Align, 7);
    ASSERT_TRUE(Map().Undo());
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", l1)).GetPart(1).Item(1),
              (engine::Point{0, 0}));

    // Cancel: the text already handled keeps its change, no line turns, no step stays open.
    answer = common::mrCancel;
    Run(ACT_INVERT_COMMON);
    EXPECT_EQ(static_cast<engine::GeoLine&>(*GeometryOf("object_1", l1)).GetPart(1).Item(1),
              (engine::Point{0, 0}));
    EXPECT_EQ(static_cast<engine::GeoText&>(*GeometryOf("object_1", text)).GetTextStyle().Align, 7);
    EXPECT_FALSE(History()->IsBatchOpen());

    // Only texts: no question; 7 becomes 1.
    messages.clear();
    // The answer is still cancel here, but with no line selected it is never asked for, and the
    // flip goes through.
    Select("object_1", {text});
    Run(ACT_INVERT_COMMON);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(static_cast<engine::GeoText&>(*GeometryOf("object_1", text)).GetTextStyle().Align, 1);
}

TEST_F(CleanupTest, FixingSwitchRedrawsTheWallPreviewAndTheRulerArms)
{
    QAction* fix = editor->Actions().Action(ACT_GEOBUILD_FIX_XY);
    ASSERT_NE(fix, nullptr);
    EXPECT_FALSE(fix->isChecked());
    EXPECT_EQ(fix->shortcut(), QKeySequence(Qt::Key_F8));
    Run(ACT_GEOBUILD_FIX_XY);
    EXPECT_TRUE(fix->isChecked());
    // Switching on redraws the preview once.
    EXPECT_EQ(editor->walls_.previews, 1);
    Run(ACT_GEOBUILD_FIX_XY);
    EXPECT_FALSE(fix->isChecked());

    Run(ACT_BUILD_RULER);
    // Equality with a one-element list also proves that the tool was armed exactly once.
    EXPECT_EQ(editor->project_.armed, QList<int>{909});
    EXPECT_EQ(editor->State().ToolMode, project::ToolCode{909});
    EXPECT_TRUE(editor->Actions().Action(ACT_BUILD_RULER)->isChecked());
    EXPECT_EQ(Map().Action(), engine::kActionTrackLine);
    EXPECT_EQ(editor->StatusText(project::kStatusTool), U("Текущий инструмент: Линейка"));
    EXPECT_TRUE(editor->Tools().IsRegistered(project::ToolCode{909}));
    // This test adds no records, so zero means that neither the switch nor the ruler creates an
    // undo step.
    EXPECT_EQ(History()->Count(), 0);
}

} // namespace
} // namespace annotation::test
