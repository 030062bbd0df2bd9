/*
 * Checks what drawing or typing a wall leaves in the object layer, the edit history and the site's
 * callbacks. A test adjusts the fixture's site and tool state, calls BuildWalls or a typed
 * variant, and reads the layer back through Rows; only the end-mark shape is tested by calling
 * WallEndMarkGeometry directly. The callbacks count messages, re-arms and finished steps, so a
 * refused build shows in the counters as well as in the records. The rule behind the failure tests
 * is all or nothing: a build that can't finish leaves no record, no history step and no message.
 */
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "styles/style_set.h"
#include "tests/support/refused_writes.h"
#include "tests/walls/walls_fixture.h"
#include "walls/wall_building.h"

#include <QRegularExpression>
#include <QSet>

using namespace walls;
using engine::GeoLine;
using engine::Points;

namespace {

// One record copied out of the recordset, so that it can still be compared after an undo or a
// later build has changed the layer. A field that was not set reads as the text "NULL", not as an
// empty string.
struct Row {
    qint64 qmid = 0;
    engine::GeometryPtr geometry;
    QString id, type, objName, field1, field2, perimeter2;
};

// Reads the whole layer with an empty filter. The tests index the result by order of creation:
// after one earlier wall and one wall end, row 0 is the earlier wall, row 1 the new wall and row 2
// its mark.
std::vector<Row> Rows(engine::Dataset& dataset)
{
    std::vector<Row> rows;
    engine::RecordsetPtr rs = dataset.Query(QString());
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        Row r;
        r.qmid = rs->GetID();
        r.geometry = rs->GetGeometry();
        r.id = rs->GetFieldValueText(QStringLiteral("id_"));
        r.type = rs->GetFieldValueText(QStringLiteral("type_"));
        r.objName = rs->GetFieldValueText(QStringLiteral("obj_name"));
        r.field1 = rs->GetFieldValueText(QStringLiteral("field1"));
        r.field2 = rs->GetFieldValueText(QStringLiteral("field2"));
        r.perimeter2 = rs->GetFieldValueText(QStringLiteral("perimeter2"));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The program's undo: a step of kind 300 is one half of a pair and goes with the step before.
void UndoAction(engine::EditHistory& history)
{
    // The kind has to be read before the first Undo, because Undo moves Position to another step.
    // With steps plain, compound, compound and the position at 3, both compound steps go and the
    // plain one stays.
    int kind = 0, number = 0;
    QString text;
    history.GetStep(history.Position(), kind, number, text);
    history.Undo();
    if (kind == engine::kStepCompound)
        history.Undo();
}

class WallBuildingTest : public test::ProjectFixture {
protected:
    // The base SetUp comes first, since kvz and history are used right after it. A test starts
    // with a straight-wall tool on floor 1 and a track from (0, 0) to (4, 0).
    void SetUp() override
    {
        ProjectFixture::SetUp();
        site.Kvz = kvz;
        site.Floor = QStringLiteral("1");
        site.History = history.get();
        site.Styles = &styleSet;
        // The three callbacks only record that they were called, so a test can require exactly one
        // message for a build, or none for a refused one.
        site.WallUpdate = [this] { ++messages; };
        site.Rearm = [this] { ++rearms; };
        site.StepDone = [this](const engine::Recordset& rs) { steps.push_back(rs.IDs()); };
        state.ToolMode = kToolWall;
        state.Track.StartPoint = {0, 0};
        state.Track.CurrentPoint = {4, 0};
    }

    // Only the passed line changes from call to call. The track points in state stay as the test
    // set them, so a wall drawn at y = 2 still runs with the track of SetUp.
    WallBuildResult Draw(const Points& axis)
    {
        const GeoLine line(axis);
        return BuildWalls(site, state, &line);
    }

    // Steps are numbered from 1, so StepKind(1) is the oldest step in the history.
    int StepKind(int index) const
    {
        int kind = -1, number = 0;
        QString text;
        history->GetStep(index, kind, number, text);
        return kind;
    }

    styles::StyleSet styleSet;
    WallSite site;
    WallToolState state;
    int messages = 0;
    int rearms = 0;
    // One entry for each StepDone call, holding the ids of the recordset it was given.
    std::vector<std::vector<qint64>> steps;
};

TEST_F(WallBuildingTest, WallRecordCarriesKindMaterialThicknessAndId)
{
    // A fractional thickness separates the two uses of the value: the stored text is rounded to
    // whole centimetres, "20", while the shape keeps the full 0.204 m, which gives an area of 4 *
    // 0.204 = 0.816.
    state.Params.WallThickness = 20.4;
    state.Params.WallKindIndex = 2;
    state.Params.WallMaterialIndex = 9; // "Материал - Металл"
    const WallBuildResult result = Draw({{0, 0}, {4, 0}});
    ASSERT_EQ(result.WallIds.size(), 1u);

    const std::vector<Row> rows = Rows(*Objects());
    ASSERT_EQ(rows.size(), 1u);
    const Row& wall = rows[0];
    EXPECT_EQ(wall.qmid, result.WallIds[0]);
    EXPECT_EQ(wall.type, QStringLiteral("wall"));
    EXPECT_EQ(wall.perimeter2, QStringLiteral("20"));
    EXPECT_EQ(wall.field1, QStringLiteral("Металл"));
    EXPECT_EQ(wall.objName, QStringLiteral("Капитальная"));
    EXPECT_EQ(wall.field2, QStringLiteral("NULL")) << "only round walls set field2";
    // The id is kept as text of exactly seven digits, so any leading zeros count towards its
    // length.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{7}$")).match(wall.id).hasMatch())
        << wall.id.toStdString();
    ASSERT_TRUE(wall.geometry);
    ASSERT_EQ(wall.geometry->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(wall.geometry->PartCount(), 1);
    EXPECT_NEAR(wall.geometry->Area(), 4 * 0.204, 1e-9);
    ASSERT_TRUE(wall.geometry->GetStyle());
    EXPECT_EQ(*wall.geometry->GetStyle(), styleSet.WallStyle);

    // One plain step; undo takes the wall away and redo brings the same record back.
    EXPECT_EQ(history->Count(), 1);
    EXPECT_EQ(StepKind(1), engine::kStepPlain);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(rearms, 1);
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Objects()->RecordCount(), 0);
    ASSERT_TRUE(history->Redo());
    const std::vector<Row> again = Rows(*Objects());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].qmid, wall.qmid);
    EXPECT_EQ(again[0].id, wall.id);
    EXPECT_EQ(again[0].field1, QStringLiteral("Металл"));
}

TEST_F(WallBuildingTest, MaterialAndKindCodesAsStored)
{
    // The thicknesses also pin the rounding of perimeter2: 4.6 becomes "5" and 0.01 becomes "0",
    // yet a wall as thin as that is still built.
    struct Case {
        int kind, material;
        double thickness;
        const char *objName, *field1, *perimeter2;
    } cases[] = {
        {0, 0, 20, "", "", "20"},
        {1, 8, 4.6, "Перегородка", "Настраиваемый", "5"},
        {3, 7, 38, "Неполная", "Бетон+металл", "38"},
        {7, 14, 0.01, "", "", "0"}, // unknown codes store nothing; a balcony's 0.01 cm
    };
    for (const Case& c : cases) {
        state.Params.WallKindIndex = c.kind;
        state.Params.WallMaterialIndex = c.material;
        state.Params.WallThickness = c.thickness;
        ASSERT_TRUE(Draw({{0, 0}, {4, 0}}).Built());
    }
    // Each case draws one wall along the same axis, so row i belongs to case i. Walls lying
    // exactly on one another are stored as separate records.
    const std::vector<Row> rows = Rows(*Objects());
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].objName, QString::fromUtf8(cases[i].objName));
        EXPECT_EQ(rows[i].field1, QString::fromUtf8(cases[i].field1));
        EXPECT_EQ(rows[i].perimeter2, QString::fromLatin1(cases[i].perimeter2));
    }
    // The set drops repeated ids, so equal sizes mean that no two walls share one.
    QSet<QString> ids;
    for (const Row& r : rows)
        ids.insert(r.id);
    EXPECT_EQ(ids.size(), static_cast<qsizetype>(rows.size()));
}

TEST_F(WallBuildingTest, WallEndMakesWallAndMarkUndoneTogether)
{
    // This wall takes step 1 and row 0, which makes the wall end's own steps 2 and 3 and shows
    // whether undo reaches too far back.
    ASSERT_TRUE(Draw({{0, 0}, {4, 0}}).Built()); // an unrelated earlier wall
    state.ToolMode = kToolWallEnd;
    const WallBuildResult result = Draw({{0, 2}, {5, 2}});
    ASSERT_EQ(result.WallIds.size(), 1u);
    ASSERT_NE(result.EndMarkId, 0);

    const std::vector<Row> rows = Rows(*Objects());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].type, QStringLiteral("wall"));
    const Row& mark = rows[2];
    EXPECT_EQ(mark.qmid, result.EndMarkId);
    ASSERT_TRUE(mark.geometry);
    EXPECT_EQ(mark.geometry->GeometryType(), engine::kGeoCompound);
    EXPECT_EQ(mark.id, QStringLiteral("NULL"));
    EXPECT_EQ(mark.type, QStringLiteral("NULL"));
    EXPECT_EQ(history->Count(), 3);
    EXPECT_EQ(StepKind(2), engine::kStepCompound);
    EXPECT_EQ(StepKind(3), engine::kStepCompound);
    // One message for each build, although the second build stored two records in two steps.
    EXPECT_EQ(messages, 2);

    // Both halves have to go together. A single Undo would take away the mark and leave its wall
    // standing.
    UndoAction(*history);
    const std::vector<Row> left = Rows(*Objects());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].qmid, rows[0].qmid) << "the earlier wall stays";
}

TEST_F(WallBuildingTest, AWallEndWhoseMarkCannotBeStoredLeavesNothing)
{
    ASSERT_TRUE(Draw({{0, 0}, {4, 0}}).Built()); // an unrelated earlier wall
    // The mark is the only record without an id_.
    ASSERT_TRUE(kvz::test::RefuseNewRecordsWithout(*Objects(), "id_"));
    state.ToolMode = kToolWallEnd;
    // The wall has an id_ and is accepted, but its mark is refused. The build then has to take the
    // stored wall back too, and the counters below still show only the earlier wall.
    const WallBuildResult result = Draw({{0, 2}, {5, 2}});
    EXPECT_FALSE(result.Built());
    EXPECT_EQ(result.EndMarkId, 0);
    EXPECT_EQ(Objects()->RecordCount(), 1) << "the wall goes with its mark";
    EXPECT_EQ(history->Count(), 1);
    EXPECT_FALSE(history->CanRedo()) << "no half left to bring back alone";
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(WallBuildingTest, EndMarkGeometryAcrossTheWallEnd)
{
    // The wall is 0.2 thick, so its end side runs from (4, 0) to (4, 0.2) with its middle at y =
    // 0.1. The zigzag steps 0.05 to each side of that middle, which gives the 0.05 and 0.15
    // expected below.
    const engine::GeoRegion wall(Points{{0, 0}, {4, 0}, {4, 0.2}, {0, 0.2}});
    const auto mark = WallEndMarkGeometry(wall);
    ASSERT_TRUE(mark);
    ASSERT_EQ(mark->PartCount(), 3);
    // Parts are numbered from 1. Part 3 is the zigzag line, and part 1 is one of the white-filled
    // triangles.
    const auto zigzag = mark->GetGeometry(3);
    ASSERT_EQ(zigzag->GeometryType(), engine::kGeoLine);
    const Points pts = static_cast<const GeoLine&>(*zigzag).GetPart(1);
    ASSERT_EQ(pts.Count(), 6);
    // E2, F2, A, B, F3, E3 across the end side x = 4, the triangles' tips 0.1 beyond it.
    EXPECT_EQ(pts.Item(1), (engine::Point{4, 0}));
    EXPECT_NEAR(pts.Item(2).Y, 0.05, 1e-12);
    // The absolute value leaves open which side the first tip is on. The next check then puts the
    // other tip opposite, since 4.1 + 3.9 = 8.
    EXPECT_NEAR(std::abs(pts.Item(3).X - 4), 0.1, 1e-12);
    EXPECT_NEAR(pts.Item(4).X + pts.Item(3).X, 8, 1e-12);
    EXPECT_NEAR(pts.Item(5).Y, 0.15, 1e-12);
    EXPECT_EQ(pts.Item(6), (engine::Point{4, 0.2}));
    const auto triangle = mark->GetGeometry(1);
    ASSERT_TRUE(triangle->GetStyle());
    EXPECT_EQ(triangle->GetStyle()->FillColor, 0xFFFFFFu);
    EXPECT_EQ(triangle->GetStyle()->LineStyle, 5);
    EXPECT_EQ(zigzag->GetStyle()->Color, 0u);

    // A thin wall: the zigzag's steps are half its thickness.
    const engine::GeoRegion thin(Points{{0, 0}, {4, 0}, {4, 0.04}, {0, 0.04}});
    const auto small = WallEndMarkGeometry(thin);
    ASSERT_TRUE(small);
    const Points z = static_cast<const GeoLine&>(*small->GetGeometry(3)).GetPart(1);
    // The middle of this end is y = 0.02. A fixed step of 0.05 would reach y = -0.03, outside the
    // wall, so the step shrinks to 0.02 and the points land on the corners at 0 and 0.04.
    EXPECT_NEAR(z.Item(2).Y, 0.0, 1e-12);
    EXPECT_NEAR(z.Item(5).Y, 0.04, 1e-12);
}

TEST_F(WallBuildingTest, FourWallsAreFourRecordsInOneStep)
{
    state.ToolMode = kToolFourWalls;
    state.Params.WallMaterialIndex = 2;
    const engine::GeoRect rect({0, 0}, {6, 4});
    // The four-wall tool takes the rectangle itself in place of an axis line and builds one wall
    // for each side.
    const WallBuildResult result = BuildWalls(site, state, &rect);
    ASSERT_EQ(result.WallIds.size(), 4u);
    EXPECT_EQ(Objects()->RecordCount(), 4);
    EXPECT_EQ(history->Count(), 1);
    QSet<QString> ids;
    for (const Row& r : Rows(*Objects())) {
        ids.insert(r.id);
        EXPECT_EQ(r.field1, QStringLiteral("Кирпич"));
        EXPECT_EQ(r.geometry->PartCount(), 1);
    }
    EXPECT_EQ(ids.size(), 4);
    // The four records share one step, so a single Undo has to empty the layer.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(Objects()->RecordCount(), 0);
}

TEST_F(WallBuildingTest, RoundWallIsOneRecordAndAPlainStep)
{
    state.ToolMode = kToolRoundWallRadius;
    state.Track.StartPoint = {5, 5};
    state.Track.CurrentPoint = {7, 5};
    const engine::GeoCircle circle({5, 5}, 2);
    const WallBuildResult result = BuildWalls(site, state, &circle);
    ASSERT_EQ(result.WallIds.size(), 1u);
    const std::vector<Row> rows = Rows(*Objects());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].field2, QStringLiteral("round"));
    // The two parts are the outer and the inner outline of the ring, kept in one record rather
    // than as separate walls.
    EXPECT_EQ(rows[0].geometry->PartCount(), 2);
    EXPECT_EQ(StepKind(1), engine::kStepPlain);

    // A wall dialog's compound step takes a straight wall as its first half.
    state.ToolMode = kToolWall;
    // While site.Compound points at an open step, the wall is written into that step instead of a
    // plain one of its own. The pointer is cleared afterwards because site belongs to the fixture
    // and outlives this local step.
    project::UndoStep dialogStep(*kvz, history.get(), engine::kStepCompound);
    site.Compound = &dialogStep;
    ASSERT_TRUE(Draw({{0, 0}, {4, 0}}).Built());
    site.Compound = nullptr;
    ASSERT_TRUE(dialogStep.End());
    EXPECT_EQ(StepKind(2), engine::kStepCompound) << "a straight wall of a dialog";
}

TEST_F(WallBuildingTest, ConventionalWallIsALineInItsOwnStep)
{
    ASSERT_TRUE(Draw({{0, 0}, {4, 0}}).Built()); // an earlier wall undo must not take
    // The mode overrides the chosen kind and material: kind 2 would otherwise store "Капитальная",
    // as the first test shows, and a material would fill field1.
    state.Params.ConventionalWallMode = 1;
    state.Params.WallMaterialIndex = 2;
    state.Params.WallKindIndex = 2;
    const WallBuildResult result = Draw({{0, 1}, {3, 1}});
    ASSERT_EQ(result.WallIds.size(), 1u);
    const std::vector<Row> rows = Rows(*Objects());
    ASSERT_EQ(rows.size(), 2u);
    const Row& line = rows[1];
    ASSERT_EQ(line.geometry->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(line.type, QStringLiteral("wall"));
    EXPECT_EQ(line.objName, QStringLiteral("Условная"));
    EXPECT_EQ(line.perimeter2, QStringLiteral("1"));
    EXPECT_EQ(line.field1, QStringLiteral("NULL")) << "no material even when one was chosen";
    EXPECT_EQ(line.geometry->GetStyle()->LineStyle, 101);
    EXPECT_EQ(messages, 2);

    EXPECT_EQ(history->Count(), 2);
    // One Undo is enough, as the line is a single step, and it must not reach the earlier wall.
    ASSERT_TRUE(history->Undo());
    const std::vector<Row> left = Rows(*Objects());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].qmid, rows[0].qmid);

    // Mode 2 differs from mode 1 in the line style, 27 instead of 101.
    state.Params.ConventionalWallMode = 2;
    ASSERT_TRUE(Draw({{0, 1}, {3, 1}}).Built());
    EXPECT_EQ(Rows(*Objects()).back().geometry->GetStyle()->LineStyle, 27);
}

TEST_F(WallBuildingTest, NothingBuiltStoresSendsAndStepsNothing)
{
    EXPECT_FALSE(Draw({{2, 2}, {2, 2}}).Built()) << "a click without a drag";
    state.Params.ConventionalWallMode = 1;
    EXPECT_FALSE(Draw({{2, 2}, {2, 2}}).Built());
    state.Params.ConventionalWallMode = 0;
    // A tool code that builds no walls is refused even though the axis is a good one.
    state.ToolMode = ToolCode{905};
    EXPECT_FALSE(Draw({{0, 0}, {4, 0}}).Built());
    EXPECT_EQ(Objects()->RecordCount(), 0);
    EXPECT_EQ(history->Count(), 0);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(rearms, 0);

    state.ToolMode = kToolWall;
    site.Floor = QStringLiteral("7"); // no such floor
    EXPECT_FALSE(Draw({{0, 0}, {4, 0}}).Built());
    // The floor is put back first, so that the empty Kvz pointer is the only reason left for the
    // next refusal.
    site.Floor = QStringLiteral("1");
    site.Kvz.reset();
    EXPECT_FALSE(Draw({{0, 0}, {4, 0}}).Built());
    EXPECT_EQ(messages, 0);
}

TEST_F(WallBuildingTest, AFailedWallLeavesNoPartOfTheStep)
{
    state.ToolMode = kToolFourWalls;
    int draws = 0;
    // The third id drawn is empty, so the build fails part of the way through its four walls. The
    // rectangle has to vanish as a whole, and the history batch must be closed again or later
    // steps would fall into it.
    site.NewId = [&] { return ++draws == 3 ? QString() : QStringLiteral("12345%1").arg(draws); };
    const engine::GeoRect rect({0, 0}, {6, 4});
    EXPECT_FALSE(BuildWalls(site, state, &rect).Built());
    EXPECT_EQ(Objects()->RecordCount(), 0);
    EXPECT_EQ(history->Count(), 0);
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(history->IsBatchOpen());
}

TEST_F(WallBuildingTest, WithoutHistoryTheWallIsStillStored)
{
    // Only the site loses its history. The fixture's own object lives on, so its count can show
    // that nothing was written to it.
    site.History = nullptr;
    ASSERT_TRUE(Draw({{0, 0}, {4, 0}}).Built());
    EXPECT_EQ(Objects()->RecordCount(), 1);
    EXPECT_EQ(history->Count(), 0);
}

TEST_F(WallBuildingTest, TypedWalls)
{
    state.Track.StartPoint = {1, 1};
    // A decimal comma and an empty angle are both refused, and neither attempt may leave a record,
    // as the count of one row below confirms.
    EXPECT_FALSE(BuildTypedWall(site, state, QStringLiteral("4,5"), QStringLiteral("0")).Built());
    EXPECT_FALSE(BuildTypedWall(site, state, QStringLiteral("4"), QString()).Built());

    ASSERT_TRUE(BuildTypedWall(site, state, QStringLiteral("4"), QStringLiteral("90")).Built());
    const std::vector<Row> rows = Rows(*Objects());
    ASSERT_EQ(rows.size(), 1u);
    // Length 4 at 90 degrees runs from (1, 1) to (1, 5). With the default thickness of 0.2 m the
    // wall covers x from 0.8 to 1, and the track's current point moves to the computed end.
    const engine::Rect b = rows[0].geometry->Bounds();
    // Turned to the north, the wall (position 0) lies on its left, to the west.
    EXPECT_NEAR(b.Left, 0.8, 1e-9);
    EXPECT_NEAR(b.Right, 1, 1e-9);
    EXPECT_NEAR(b.Bottom, 1, 1e-9);
    EXPECT_NEAR(b.Top, 5, 1e-9);
    EXPECT_NEAR(state.Track.CurrentPoint.Y, 5, 1e-9);

    state.ToolMode = kToolRoundWallDiameter;
    ASSERT_TRUE(BuildTypedWall(site, state, QStringLiteral("2"), QStringLiteral("0")).Built());
    // The diameter of 2 runs from the start (1, 1) to (3, 1), so the centre is at x = 2. The
    // thickness lies outside the typed circle, which makes the full width 2 + 2 * 0.2 = 2.4.
    const engine::Rect round = Rows(*Objects()).back().geometry->Bounds();
    EXPECT_NEAR(round.CenterPoint().X, 2, 1e-9);
    EXPECT_NEAR(round.Width(), 2.4, 1e-9);

    state.ToolMode = kToolFourWalls;
    EXPECT_FALSE(
        BuildTypedFourWalls(site, state, QStringLiteral("x"), QStringLiteral("2")).Built());
    ASSERT_EQ(
        BuildTypedFourWalls(site, state, QStringLiteral("3"), QStringLiteral("2")).WallIds.size(),
        4u);
    // One straight wall, one round wall and four sides make six. The refused inputs added nothing.
    EXPECT_EQ(Objects()->RecordCount(), 6);
}

} // namespace
