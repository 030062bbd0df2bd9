/*
 * Checks the commands that caption room sides with their lengths, number vertices and points, and
 * measure along a control line drawn across walls. Most tests draw records into the fixture's
 * floor, run a tool command and read back the text rows it left in object_1 or cosmetic_1; two
 * groups of cases call the geometry functions directly with bare coordinates. Expected captions
 * follow from the drawn coordinates, so changing a shape means recomputing its strings. Undo is
 * checked by counting history steps before and after a command, which is why the count is taken
 * just before the call.
 */
#include "annotation/dimension_rules.h"
#include "annotation/label_rules.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/selection.h"
#include "tests/annotation/annotation_fixture.h"
#include "tests/support/test_support.h"
#include "walls/opening_symbols.h"

#include <QImage>

#include <algorithm>

using namespace annotation;
using namespace annotation::label_test;

namespace {

// Holds copies of the values, so a list stays usable after the rows it came from are deleted or
// the recordset is gone.
struct Text {
    QString text;
    double x = 0;
    double y = 0;
    double angle = 0;
    int align = 0;
};

// Collects the text rows in recordset order and skips rows without geometry or with another kind
// of geometry. Just the first part of a text is taken. The walk leaves the cursor past the last
// row, so a caller that wants fields afterwards has to call MoveFirst or MoveLast.
std::vector<Text> TextsOf(const engine::RecordsetPtr& rs)
{
    std::vector<Text> texts;
    for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
        const engine::GeometryPtr g = rs->GetGeometry();
        if (!g || g->GeometryType() != engine::kGeoText)
            continue;
        const auto& t = static_cast<const engine::GeoText&>(*g);
        const engine::TextPart& p = t.Parts()[0];
        texts.push_back({p.Text, p.X, p.Y, p.Angle, t.GetTextStyle().Align});
    }
    return texts;
}

QStringList Words(const std::vector<Text>& texts)
{
    QStringList w;
    for (const Text& t : texts)
        w << t.text;
    return w;
}

// Dimensions are the object_1 rows whose type_ is "distance". Dimensions() builds its recordset
// anew at each call, and the tests count on that to see the state after a delete or an undo.
class DimensionsTest : public LabelToolsTest {
protected:
    engine::RecordsetPtr Dimensions()
    {
        return Rows("object_1", engine::FieldEquals("type_", "distance"));
    }
};

// The room is 4.2 by 3.15 with a corner at the origin, so its four sides give two captions of each
// length. All four must arrive as a single history step, and one undo must remove them together.
TEST_F(DimensionsTest, AllRoomsGetTheirSidesInOneStep)
{
    AddRoom();
    ASSERT_TRUE(History());
    const int steps = History()->Count();
    tools->ACT_DIST_CREATEExecute();
    EXPECT_EQ(History()->Count(), steps + 1);
    engine::RecordsetPtr rs = Dimensions();
    std::vector<Text> texts = TextsOf(rs);
    ASSERT_EQ(texts.size(), 4u);
    QStringList words = Words(texts);
    words.sort();
    EXPECT_EQ(words, QStringList({"3.15", "3.15", "4.20", "4.20"}));
    for (const Text& t : texts) {
        // The caption itself tells which pair of sides the text belongs to, so the checks do not
        // depend on the order of the rows.
        const bool horizontal = t.text == QLatin1String("4.20");
        if (horizontal) {
            EXPECT_NEAR(t.x, 2.1, 1e-9);
            // The text point lies on the side itself, halfway along it: x is 4.2 / 2 = 2.1 and y
            // is that of the lower or upper side.
            EXPECT_TRUE(t.y == 0 || t.y == 3.15);
            // Reduces the angle to a direction without sense, as a text may run either way along
            // its side: -90 and 90 both give 90, and 0 and 180 both give 0.
            EXPECT_NEAR(std::fmod(t.angle + 360, 180), 0, 1e-9);
        } else {
            EXPECT_NEAR(t.y, 1.575, 1e-9);
            EXPECT_NEAR(std::fmod(t.angle + 360, 180), 90, 1e-9);
        }
    }
    // TextsOf has walked to the end, so the cursor is put back before fields are read. The row
    // names its room by the room's id_ and has a seven-character id_ of its own.
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("roomid")), QStringLiteral("0123456"));
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("id_")).size(), 7);

    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Dimensions()->RecordCount(), 0);
}

// Runs the inside and the outside command on the same room and compares the results pairwise. This
// needs both commands to produce the sides in the same order.
TEST_F(DimensionsTest, OutsideSwapsTheSideOfEveryText)
{
    const qint64 room = AddRoom();
    Select("room_1", room);
    tools->ACT_GEOBUILD_DIST_INExecute();
    const std::vector<Text> in = TextsOf(Dimensions());
    // The inside texts are removed first; otherwise the second query would return eight rows
    // instead of four.
    Dimensions()->DeleteRecords();
    Select("room_1", room);
    tools->ACT_GEOBUILD_DIST_OUTExecute();
    const std::vector<Text> out = TextsOf(Dimensions());
    ASSERT_EQ(in.size(), 4u);
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].text, out[i].text);
        // The captions stay the same and the alignment flips between 1 and 7, which puts the text
        // on the other side of its line.
        EXPECT_TRUE((in[i].align == 1 && out[i].align == 7) ||
                    (in[i].align == 7 && out[i].align == 1));
    }
    // The user's selection is back.
    EXPECT_EQ(Map().Selection().Dataset()->Name(), QStringLiteral("room_1"));
    EXPECT_EQ(Map().Selection().Count(), 1);
}

// Calls DimensionTexts directly. Sides as short as 0.12 get no caption while 0.16 does, and a
// vertex in the middle of a straight side does not split it: 1.5 + 1.5 along x = 4 gives one
// "3.00".
TEST_F(DimensionsTest, ShortSidesAndStraightVertices)
{
    struct Case {
        const char* name;
        engine::Points points;
        // A ring becomes a region, whose closing side from the last point back to the first is
        // measured too; an open line has no such side. The points are listed without repeating the
        // first one.
        bool ring;
        QStringList expected;
    } cases[] = {
        {"0.12 skipped, 0.16 kept",
         {{0, 0}, {0.12, 0}, {0.12, 0.16}, {1.12, 0.16}},
         false,
         {"0.16", "1.00"}},
        {"vertex on a side",
         {{0, 0}, {4, 0}, {4, 1.5}, {4, 3}, {0, 3}},
         true,
         {"4.00", "3.00", "4.00", "3.00"}},
        {"second vertex on a side",
         {{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}},
         true,
         {"4.00", "3.00", "4.00", "3.00"}},
        // The first vertex on a straight side: the ring stays closed and that side is measured.
        {"first vertex on a side",
         {{2, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}},
         true,
         {"3.00", "4.00", "3.00", "4.00"}},
    };
    // The order of the captions counts here. In the last case the start point (2, 0) is dropped,
    // so measuring begins at (4, 0) with "3.00" and the bottom side from (0, 0) to (4, 0) comes
    // last.
    for (const Case& c : cases) {
        const engine::TextStyle style;
        std::vector<engine::GeoText> texts;
        if (c.ring)
            texts = DimensionTexts(engine::GeoRegion(c.points), style, false);
        else
            texts = DimensionTexts(engine::GeoLine(c.points), style, false);
        QStringList words;
        for (const engine::GeoText& t : texts)
            words << t.Parts()[0].Text;
        EXPECT_EQ(words, c.expected) << c.name;
    }
    // A point has no sides, so the result is an empty list and not an error.
    EXPECT_TRUE(DimensionTexts(engine::GeoPoint(1, 1), engine::TextStyle(), false).empty());
}

// Covers a selection without rooms, clearing when there is nothing to clear, and clearing four
// dimensions as one undoable step.
TEST_F(DimensionsTest, RefusalsAndClearing)
{
    const qint64 wall = Add("object_1", Box(0, 0, 1, 0.2), {{"type_", "wall"}});
    Select("object_1", wall);
    tools->ACT_DIST_CREATE_SELECTExecute();
    EXPECT_EQ(editor->refusals, QStringList{U("Невозможно выполнить: Нет выделенных помещений.")});

    // There may be no history object at this stage, so its absence is counted as zero steps.
    // Clearing an empty floor must not add a step that undoes nothing.
    const int steps = History() ? History()->Count() : 0;
    tools->ACT_DIST_CLEARExecute();
    EXPECT_EQ(History() ? History()->Count() : 0, steps);

    AddRoom();
    tools->ACT_DIST_CREATEExecute();
    ASSERT_EQ(Dimensions()->RecordCount(), 4);
    const int before = History()->Count();
    tools->ACT_DIST_CLEARExecute();
    EXPECT_EQ(Dimensions()->RecordCount(), 0);
    EXPECT_EQ(History()->Count(), before + 1);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Dimensions()->RecordCount(), 4);
}

// Follows temporary annotations in cosmetic_1 from creation through clearing to their transfer
// into object_1. The rectangle measures 3 by 4 and the open line has three vertices.
TEST_F(DimensionsTest, CosmeticAnnotationsAndTheirSave)
{
    const qint64 rect = Add("object_1", Box(10, 0, 13, 4), {{"id_", "0000042"}});
    const qint64 line =
        Add("object_1", engine::GeoLine(engine::Points{{0, 10}, {1, 10}, {1, 11}}), {});
    Select("object_1", rect);
    Map().Selection().Add(line);
    tools->ACT_GEOBUILD_NUMERICExecute();
    engine::RecordsetPtr cosmetic = Rows("cosmetic_1", QString());
    // Numbering starts again at 1 for the second object: four corners, then three line vertices.
    EXPECT_EQ(Words(TextsOf(cosmetic)), QStringList({"1", "2", "3", "4", "1", "2", "3"}));
    cosmetic->MoveFirst();
    // In the cosmetic layer type_ holds the id_ of the annotated object instead of an object type.
    EXPECT_EQ(cosmetic->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("0000042"));
    const auto* first = static_cast<const engine::GeoText*>(cosmetic->GetGeometry().get());
    EXPECT_TRUE(first->GetTextStyle().FixedSize);
    EXPECT_EQ(first->GetTextStyle().FixedFontSize, 56);
    EXPECT_EQ(first->GetTextStyle().Align, 2);
    // The command leaves the user's selection of two objects as it was.
    EXPECT_EQ(Map().Selection().Count(), 2);

    tools->ACT_GEOBUILD_COSMO_CLEARExecute();
    EXPECT_EQ(Rows("cosmetic_1", QString())->RecordCount(), 0);

    Select("object_1", rect);
    tools->ACT_GEOBUILD_LENExecute();
    tools->ACT_GEOBUILD_SQExecute();
    std::vector<Text> texts = TextsOf(Rows("cosmetic_1", QString()));
    // The side lengths come first and the area last, 3 x 4 = 12 with four decimals. The first text
    // stands at x = (10 + 13) / 2 = 11.5, the middle of the bottom side.
    EXPECT_EQ(Words(texts), QStringList({"3.00", "4.00", "3.00", "4.00", U("12.0000 кв.м")}));
    EXPECT_EQ(texts.back().align, 4);
    EXPECT_NEAR(texts[0].x, 11.5, 1e-9);

    // Saved as dimensions in one undoable change.
    const int steps = History()->Count();
    tools->ACT_GEOBUILD_COSMO_SAVEExecute();
    EXPECT_EQ(messages.last(), U("Сохранить всю косметику в слой промеров?"));
    EXPECT_EQ(Rows("cosmetic_1", QString())->RecordCount(), 0);
    // Four lengths and the area become dimensions. Emptying the cosmetic layer and filling
    // object_1 share one history step, so a single undo must restore the five texts and remove the
    // five dimensions.
    EXPECT_EQ(Words(TextsOf(Rows("object_1", engine::FieldEquals("type_", "distance")))).size(), 5);
    EXPECT_EQ(History()->Count(), steps + 1);
    ASSERT_TRUE(History()->Undo());
    EXPECT_EQ(Rows("cosmetic_1", QString())->RecordCount(), 5);
    EXPECT_EQ(Rows("object_1", engine::FieldEquals("type_", "distance"))->RecordCount(), 0);
}

// Across single points the counter runs on instead of restarting. A point with a topid shows that
// name but still uses up its number, so the third point is "3" and not "2".
TEST_F(DimensionsTest, PointsAreNumberedByCounterOrTheirOwnName)
{
    const qint64 a = Add("object_1", engine::GeoPoint(0, 0), {});
    const qint64 b = Add("object_1", engine::GeoPoint(1, 0), {{"topid", "T7"}});
    const qint64 c = Add("object_1", engine::GeoPoint(2, 0), {});
    Select("object_1", a);
    Map().Selection().Add(b);
    Map().Selection().Add(c);
    tools->ACT_GEOBUILD_NUMERICExecute();
    EXPECT_EQ(Words(TextsOf(Rows("cosmetic_1", QString()))), QStringList({"1", "T7", "3"}));
}

// The caption form depends on where an end lies, not on which end was drawn first: the left end
// has a trailing space and alignment 5, the right end a leading space and 3, the lower end 1 and
// the upper end 7.
TEST(ControlMeasure, LabelsByDirection)
{
    struct Case {
        engine::Point s;
        engine::Point e;
        const char* start;
        int startAlign;
        const char* end;
        int endAlign;
    } cases[] = {
        {{0, 0}, {4, 0}, "0 ", 5, " 4", 3}, // west to east
        {{4, 0}, {0, 0}, " 0", 3, "4 ", 5}, // east to west
        {{0, 0}, {0, 4}, "0", 1, "4", 7},   // south to north
        {{0, 4}, {0, 0}, "0", 7, "4", 1},   // north to south
    };
    for (const Case& c : cases) {
        // A crossing in the middle is supplied because a line without inner crossings yields no
        // measurement at all.
        const engine::Point mid{(c.s.X + c.e.X) / 2, (c.s.Y + c.e.Y) / 2};
        const ControlMeasure m = MeasureControlLine(c.s, c.e, engine::Points{mid});
        EXPECT_EQ(m.StartText, QString::fromLatin1(c.start)) << c.start;
        EXPECT_EQ(m.StartAlign, c.startAlign) << c.start;
        EXPECT_EQ(m.EndText, QString::fromLatin1(c.end)) << c.end;
        EXPECT_EQ(m.EndAlign, c.endAlign) << c.end;
    }
    // Only crossings at the ends: nothing to measure.
    EXPECT_EQ(MeasureControlLine({0, 0}, {4, 0}, engine::Points{{4, 0}}).Points.Count(), 0);
    // A piece shorter than 0.05 gets no caption but counts.
    const ControlMeasure near =
        MeasureControlLine({0, 0}, {2, 0}, engine::Points{{1, 0}, {1.03, 0}});
    // The crossings at 1 and 1.03 cut the line into 1.00, 0.03 and 0.97. The middle piece stays in
    // the list without a caption, and the end text still shows the full length 2.
    ASSERT_EQ(near.Pieces.size(), 3u);
    EXPECT_TRUE(near.Pieces[1].Caption.isEmpty());
    EXPECT_EQ(near.EndText, QStringLiteral(" 2"));
    EXPECT_EQ(ControlTextSize(U("Мелкий")), 35);
    EXPECT_EQ(ControlTextSize(U("Средний")), 46);
    EXPECT_EQ(ControlTextSize(U("Крупный")), 57);
}

// The line runs from x = 3.8 to 7.88 through a wall between 5 and 5.38, which gives pieces of
// 1.20, 0.38 and 2.50 and a total of 4.08.
TEST_F(DimensionsTest, ControlLineAcrossAWall)
{
    Add("object_1", Box(5, -1, 5.38, 5), {{"type_", "wall"}});
    tools->RegisterTools();
    tools->ControlMeasureLine(engine::GeoLine(engine::Points{{3.8, 2}, {7.88, 2}}));
    engine::RecordsetPtr rs = Rows("cosmetic_1", engine::FieldEquals("type_", "control"));
    // Five texts and the line itself. The order is relied on below: piece captions, start text,
    // end text, then the line as the last row.
    EXPECT_EQ(rs->RecordCount(), 6);
    const std::vector<Text> texts = TextsOf(rs);
    QStringList words = Words(texts);
    // The spaces that set captions off from the line are dropped for this comparison; the
    // untrimmed start and end texts are checked separately.
    for (QString& w : words)
        w = w.trimmed();
    EXPECT_EQ(words, QStringList({"1.20", "0.38", "2.50", "0", "4.08"}));
    EXPECT_EQ(texts[3].text, QStringLiteral("0 "));
    EXPECT_EQ(texts[3].align, 5);
    EXPECT_EQ(texts[4].text, QStringLiteral(" 4.08"));
    rs->MoveLast();
    const engine::GeometryPtr line = rs->GetGeometry();
    EXPECT_EQ(line->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(line->GetStyle()->Color, 255u);
    EXPECT_GE(editor->project_.starts, 1);

    // A selected measurement is let go before all of them are cleared.
    Select("cosmetic_1", rs->GetID());
    tools->ACT_ROOM_CONTROL_CLEARExecute();
    EXPECT_EQ(Map().Selection().Count(), 0);
    EXPECT_EQ(Rows("cosmetic_1", engine::FieldEquals("type_", "control"))->RecordCount(), 0);

    // Nothing crossed: nothing written, the tool armed again.
    const int starts = editor->project_.starts;
    tools->ControlMeasureLine(engine::GeoLine(engine::Points{{10, 10}, {12, 10}}));
    EXPECT_EQ(Rows("cosmetic_1", QString())->RecordCount(), 0);
    EXPECT_EQ(editor->project_.starts, starts + 1);
}

// Draws room, walls, leader label, dimensions and a control measurement together and checks that
// the exported picture loads and is not blank.
TEST_F(DimensionsTest, PictureOfALabelledDimensionedRoom)
{
    const qint64 room = AddRoom();
    Add("object_1", Box(-0.2, -0.2, 4.4, 0), {{"type_", "wall"}});
    Add("object_1", Box(-0.2, 3.15, 4.4, 3.35), {{"type_", "wall"}});
    Add("object_1", Box(-0.2, 0, 0, 3.15), {{"type_", "wall"}});
    Add("object_1", Box(4.2, 0, 4.4, 3.15), {{"type_", "wall"}});
    const engine::Point at{5.5, 4};
    tools->CreateLabel(*Record("room_1", room), QStringLiteral("room_1"), QString(), QString(),
                       true, true, &at, false, false, QString());
    tools->ACT_DIST_CREATEExecute();
    tools->ControlMeasureLine(engine::GeoLine(engine::Points{{2, -1}, {2, 1}}));
    // The selection is dropped before export so that selection marks do not add to the pixels
    // counted below.
    Map().Selection().Clear();
    ASSERT_TRUE(Map().SetViewBounds({-1, 5, 7, -1.5}));
    const QString file = kvz::test::outputPath(QStringLiteral("labelled_room.png"));
    ASSERT_TRUE(Map().OutputMapToFile(file, engine::kMapFilePng));
    QImage image(file);
    ASSERT_FALSE(image.isNull());
    // Something dark is drawn around the label's place beside the room.
    int dark = 0;
    // The whole image is scanned, so walls, dimensions and measurement count towards the limit
    // along with the label.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 100);
}

} // namespace

namespace {

// The column fills the notch cut from the room's corner, and the sides are measured as if the
// corner were whole: 2.6 + 0.4 = 3.00 and 3.6 + 0.4 = 4.00. The notch gets no captions of its own.
TEST_F(DimensionsTest, AColumnInTheRoomCornerDoesNotBreakItsSides)
{
    Add("room_1",
        engine::GeoRegion(engine::Points{{0, 0}, {4, 0}, {4, 2.6}, {3.6, 2.6}, {3.6, 3}, {0, 3}}),
        {{"id_", "0000077"}});
    Add("object_1", Box(3.6, 2.6, 4, 3), {{"type_", "column"}});
    tools->ACT_DIST_CREATEExecute();
    QStringList words = Words(TextsOf(Dimensions()));
    words.sort();
    EXPECT_EQ(words, QStringList({"3.00", "3.00", "4.00", "4.00"}));
}

} // namespace

namespace {

// Replaces one call of the empty wall services with the real footprint function, so that openings
// can be measured without the rest of the wall code.
class FootprintWalls : public project::NoWallServices {
public:
    std::unique_ptr<engine::Geometry> OpeningFootprint(const engine::Geometry& g,
                                                       const QString& kind) override
    {
        // The walls:: qualifier is needed: without it the name would resolve to this method and
        // call itself.
        return walls::OpeningFootprint(g, kind);
    }
};

// The line from x = 4 to 7 is cut at the footprint's faces, 5 and 5.38, into 1.00, 0.38 and 1.62.
// The sash at 5.19 must not cut it, so the 0.38 piece stays whole.
TEST_F(DimensionsTest, AControlLineThroughAWindowIsCutByItsFootprint)
{
    FootprintWalls footprints;
    editor->services().Install(&footprints);
    // A window symbol: its footprint in the wall first, then the drawn sashes.
    engine::GeoCompound window;
    window.AddGeometry(Box(5, 1, 5.38, 3));
    window.AddGeometry(engine::GeoLine(engine::Points{{5.19, 1}, {5.19, 3}}));
    Add("object_1", window, {{"type_", "window"}});
    tools->ControlMeasureLine(engine::GeoLine(engine::Points{{4, 2}, {7, 2}}));
    QStringList words = Words(TextsOf(Rows("cosmetic_1", engine::FieldEquals("type_", "control"))));
    for (QString& w : words)
        w = w.trimmed();
    EXPECT_EQ(words, QStringList({"1.00", "0.38", "1.62", "0", "3"}));
    // The installed object is a local variable, so it is withdrawn before it goes out of scope.
    // The check above is an EXPECT, which does not leave the test on failure, so this line is
    // still reached.
    editor->services().Install(static_cast<project::WallServices*>(nullptr));
}

} // namespace
