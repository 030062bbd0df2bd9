/*
 * Drives the drawing tools through the real map, with commands, mouse clicks and typed keys sent
 * as a user would give them. Each command arms a tool; clicks or the typed-input panel then supply
 * points, and the tests read the tracking layer for previews and the object_1 dataset for what was
 * stored. The tool state in State() links these steps, so a test has to arm a tool before it
 * clicks, and arming again clears the points collected so far. The history counter is compared
 * before and after a drawing to show that one object makes one undo step.
 */
#include "tests/drawing/drawing_fixture.h"

#include "engine/map_events.h"
#include "project/action_names.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

using namespace project::action_names;

using namespace kvz::test;
using engine::Point;
using engine::Points;

namespace {

constexpr double kPx = 1e-6; // a click's position survives the pixel round trip

// The count is a fatal check because the loop indexes expected by the actual count. A fatal
// failure leaves only this helper, so the calling test goes on.
void ExpectPoints(const Points& actual, const std::vector<Point>& expected, const char* what)
{
    ASSERT_EQ(actual.Count(), static_cast<int>(expected.size())) << what;
    for (int i = 1; i <= actual.Count(); ++i) {
        EXPECT_NEAR(actual.Item(i).X, expected[static_cast<std::size_t>(i - 1)].X, kPx) << what;
        EXPECT_NEAR(actual.Item(i).Y, expected[static_cast<std::size_t>(i - 1)].Y, kPx) << what;
    }
}

// The one ring or part of a line or region.
Points PartOf(const engine::Geometry& g)
{
    // Only the first part is read. The repeated closing point is removed so that tests can list
    // each corner once.
    if (const auto* multi = dynamic_cast<const engine::GeoMultiPart*>(&g)) {
        Points part = multi->GetPart(1);
        // A region's ring comes back closed.
        if (g.GeometryType() == engine::kGeoRegion && part.Count() > 1 &&
            part.Item(1) == part.Item(part.Count()))
            part.RemoveAt(part.Count());
        return part;
    }
    // A geometry without parts gives an empty list, which ExpectPoints then reports as a wrong
    // count.
    return {};
}

// A stored free object: a fresh seven-digit id_ and no kind.
void ExpectFreeObject(const engine::Recordset& rs)
{
    // The length is checked as well as the digits, because the pattern is anchored at both ends.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{7}$"))
                    .match(rs.GetFieldValueText(QStringLiteral("id_")))
                    .hasMatch())
        << rs.GetFieldValueText(QStringLiteral("id_")).toStdString();
    // An empty database field is read back as the word NULL, so an empty string here would be a
    // failure.
    EXPECT_EQ(rs.GetFieldValueText(QStringLiteral("type_")), QStringLiteral("NULL"));
    EXPECT_EQ(rs.GetFieldValueText(QStringLiteral("level_")), QStringLiteral("NULL"));
}

TEST_F(DrawingTest, EachCommandArmsItsToolActionAndStatus)
{
    struct Case {
        ActionName action;
        int mode;
        int mapAction;
        int parameter; // of Action 71; -1 when not under it
        bool editable;
        const char* status;
    };
    // Rows with map action 71 collect their vertices in the drawing tools and have a mode code of
    // their own. The other rows use one of the map's own shape actions; those with a nonzero mode
    // are the shapes that the typed-size tests below complete through the panel.
    const Case cases[] = {
        {ACT_CREATE_SYMBOL, 0, 21, -1, true, "Создание точки"},
        {ACT_CREATE_PLINE, 911, 71, 24, true, "Создание линии"},
        {ACT_CREATE_ARC, 915, 71, 44, true, "Создание дуги"},
        {ACT_CREATE_LINE_ROUND, 0, 25, -1, true, "Создание кривой"},
        {ACT_CREATE_PAR, 0, 48, -1, true, "Создание параллельных линий"},
        {ACT_CREATE_RECT, 916, 26, -1, true, "Создание прямоугольника"},
        {ACT_CREATE_RECT_ROUND, 0, 27, -1, true, "Создание скругленного прямоугольника"},
        {ACT_CREATE_PARALELORGAM, 0, 28, -1, true, "Создание параллелограмма"},
        {ACT_CREATE_REGION, 912, 71, 32, true, "Создание многоугольника"},
        {ACT_CREATE_CIRCLE_CENTER, 920, 29, -1, true, "Создание круга по радиусу"},
        {ACT_CREATE_CIRCLE_SIDE, 921, 47, -1, true, "Создание круга по диагонали"},
        {ACT_CREATE_ELLIPSE, 0, 31, -1, true, "Создание овала"},
        {ACT_CREATE_TEXT, 0, 34, -1, true, "Создание текста"},
        {ACT_CREATE_ORTO, 905, 71, 28, false, "Создание орто объекта"},
        {ACT_CREATE_DIRECTION, 922, 22, -1, true, "Создание направления"},
        {ACT_CREATE_ARROW, 923, 22, -1, true, "Создание выноса"},
        {ACT_CREATE_DIST, 901, 71, 22, false, "Создание промера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Whatever the last tool left behind goes.
        Map().Layers().SetEditableLayer(QStringLiteral("room_1@kvz"));
        Tracking().Add(engine::GeoPoint(1, 1), nullptr, QStringLiteral("left"));
        // The points are given real values first, since the unset checks below would prove nothing
        // on points that were never set.
        State().PickedPoint1 = State().ShapeStartPoint = State().ShapeSecondPoint = {3, 3};
        Run(c.action);
        EXPECT_EQ(State().ToolMode, project::ToolCode{c.mode});
        EXPECT_EQ(Map().Action(), c.mapAction);
        if (c.parameter >= 0) {
            EXPECT_EQ(Map().ActionParameter(71), c.parameter);
        }
        EXPECT_EQ(Tracking().Count(), 0);
        EXPECT_TRUE(project::IsUnset(State().PickedPoint1));
        EXPECT_TRUE(project::IsUnset(State().ShapeStartPoint));
        EXPECT_TRUE(project::IsUnset(State().ShapeSecondPoint));
        EXPECT_TRUE(State().ToolArmed);
        EXPECT_TRUE(Action(c.action)->isChecked());
        EXPECT_FALSE(Action(ACT_TOOL_NULL)->isChecked());
        const engine::Layer* editable = Map().Layers().EditableLayer();
        ASSERT_TRUE(editable);
        // The comparison works both ways. The orthogonal and distance tools must not switch
        // editing to the object layer, which would show because the loop made room_1 editable
        // beforehand.
        EXPECT_EQ(editable->Name() == QLatin1String("object_1@kvz"), c.editable);
        EXPECT_EQ(editor.StatusText(project::kStatusTool),
                  Fixed("Текущий инструмент: ") + Fixed(c.status));
    }
}

TEST_F(DrawingTest, DirectionStyleLeavesTheDefaultLineStyleAlone)
{
    // This is a copy taken before any command runs, so the later comparison notices if a direction
    // or leader tool writes its own line style into the default.
    const engine::Style line = State().StyleSet.StyleDefLine;
    Run(ACT_CREATE_DIRECTION);
    EXPECT_EQ(Map().CurStyle().LineStyle, 142);
    EXPECT_EQ(Map().CurStyle().LineWidth, 1);
    EXPECT_EQ(Map().CurStyle().Color, 0u);
    Run(ACT_CREATE_ARROW);
    EXPECT_EQ(Map().CurStyle().LineStyle, 143);
    EXPECT_EQ(State().StyleSet.StyleDefLine, line);
    Run(ACT_CREATE_PLINE);
    // The polyline has to bring the default back after the leader tool put style 143 on the map.
    EXPECT_EQ(Map().CurStyle(), line);
    Run(ACT_CREATE_RECT);
    EXPECT_EQ(Map().CurStyle(), State().StyleSet.StyleDefRegion);
    Run(ACT_CREATE_SYMBOL);
    EXPECT_EQ(Map().CurStyle(), State().StyleSet.StyleDefSymbol);

    // Texts on the special floors take the larger default text style.
    State().StyleSet.StyleDefText500.FontHeight = 1.35;
    // The two text styles get different heights, otherwise the comparison below would pass
    // whichever one the tool chose.
    State().StyleSet.StyleDefText.FontHeight = 0.27;
    for (const bool special : {false, true}) {
        State().IsSpecialFloor = special;
        Run(ACT_CREATE_TEXT);
        EXPECT_EQ(Map().CurTextStyle(),
                  special ? State().StyleSet.StyleDefText500 : State().StyleSet.StyleDefText);
    }
}

TEST_F(DrawingTest, PolylineStoredByRightClickSelectedAndUndoneInOneStep)
{
    // A colour set by the test makes the later style comparison show that the current setting was
    // used.
    State().StyleSet.StyleDefLine.Color = 0x00AA00;
    Run(ACT_CREATE_PLINE);
    Click(2, 2);
    Click(6, 2);
    Click(6, 5);
    ExpectPoints(State().TrackPoints, {{2, 2}, {6, 2}, {6, 5}}, "vertices");
    // Taken after the three clicks, so the difference below measures only what the closing right
    // click adds.
    const int steps = Steps();
    const int infoBefore = panels.infoShown;
    RightClick(9, 9);

    ASSERT_EQ(ObjectCount(), 1);
    const engine::RecordsetPtr rs = LastObject();
    ASSERT_TRUE(rs);
    ExpectFreeObject(*rs);
    const engine::GeometryPtr g = rs->GetGeometry();
    ASSERT_EQ(g->GeometryType(), engine::kGeoLine);
    // The right-click position never becomes a vertex.
    ExpectPoints(PartOf(*g), {{2, 2}, {6, 2}, {6, 5}}, "stored line");
    ASSERT_TRUE(g->GetStyle());
    EXPECT_EQ(*g->GetStyle(), State().StyleSet.StyleDefLine);
    // Selected alone, the panels shown, one step.
    EXPECT_EQ(Map().Selection().Count(), 1);
    // The count alone would also accept some other selected object, so the stored record's ID is
    // checked too.
    EXPECT_TRUE(Map().Selection().Contains(rs->GetID()));
    EXPECT_GT(panels.infoShown, infoBefore);
    EXPECT_EQ(Steps(), steps + 1);
    // Armed afresh.
    EXPECT_EQ(State().ToolMode, project::ToolCode{911});
    // Storing arms the same tool again, which has to empty the vertices, the panel and the
    // previews; otherwise the next line would start from the old points.
    EXPECT_TRUE(State().TrackPoints.IsEmpty());
    EXPECT_TRUE(Panel().EditWallLen->text().isEmpty());
    EXPECT_EQ(Tracking().Count(), 0);

    Run(ACT_UNDO);
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(DrawingTest, TooFewVerticesStoreNothing)
{
    // The polygon keeps its two vertices.
    Run(ACT_CREATE_REGION);
    Click(2, 2);
    Click(6, 2);
    RightClick(9, 9);
    EXPECT_EQ(ObjectCount(), 0);
    // A refused right click leaves the polygon under way, so one more click is enough to complete
    // it.
    EXPECT_EQ(State().TrackPoints.Count(), 2);
    Click(6, 6);
    RightClick(9, 9);
    ASSERT_EQ(ObjectCount(), 1);
    const engine::GeometryPtr g = LastObject()->GetGeometry();
    EXPECT_EQ(g->GeometryType(), engine::kGeoRegion);
    // The corners (2,2), (6,2) and (6,6) form a right triangle with legs of 4, so the area is 4 *
    // 4 / 2 = 8. The absolute value makes the check independent of the ring's direction.
    EXPECT_NEAR(std::abs(g->Area()), 8.0, 1e-6);
    EXPECT_EQ(*g->GetStyle(), State().StyleSet.StyleDefRegion);

    // The orthogonal tool drops them and starts again.
    Run(ACT_CREATE_ORTO);
    Click(2, 2);
    Click(6, 2);
    RightClick(9, 9);
    // The one object is the polygon stored above; the orthogonal tool has added nothing.
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_TRUE(State().TrackPoints.IsEmpty());
    EXPECT_EQ(State().ToolMode, project::ToolCode{905});

    // A polyline of one vertex stores nothing either.
    Run(ACT_CREATE_PLINE);
    Click(2, 2);
    RightClick(9, 9);
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(DrawingTest, DeleteTakesBackTheLastVertexAndEscDropsThemAll)
{
    Run(ACT_CREATE_PLINE);
    Click(2, 2);
    Click(6, 2);
    // The cursor has to rest away from the vertices here, because the preview redrawn after Delete
    // runs to its last position.
    Move(6, 6);
    Key(Qt::Key_Delete);
    ExpectPoints(State().TrackPoints, {{2, 2}}, "after one Delete");
    // The preview is drawn again at the cursor from the remaining vertex.
    ASSERT_EQ(Tagged("pline").size(), 1u);
    ExpectPoints(PartOf(*Tagged("pline")[0]), {{2, 2}, {6, 6}}, "preview");
    Key(Qt::Key_Delete);
    EXPECT_TRUE(State().TrackPoints.IsEmpty());
    EXPECT_TRUE(Tagged("pline").empty());
    // A Delete with no vertices left must do nothing, neither fail nor reach the stored objects.
    Key(Qt::Key_Delete);
    EXPECT_TRUE(State().TrackPoints.IsEmpty());
    EXPECT_EQ(ObjectCount(), 0) << "Delete never deletes objects while drawing";

    Click(2, 2);
    Click(6, 2);
    Move(6, 6);
    Key(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(State().TrackPoints.IsEmpty());
    EXPECT_EQ(Tracking().Count(), 0);
    // Escape empties the drawing but does not leave the tool.
    EXPECT_EQ(State().ToolMode, project::ToolCode{911});
}

TEST_F(DrawingTest, OrthogonalOutlineSnapsPerpendicularAndClosesThroughTheCorner)
{
    // Stored even while another layer is the editable one.
    Map().Layers().SetEditableLayer(QStringLiteral("room_1@kvz"));
    // With this option on, the first side is snapped to an axis. The sides after it are
    // perpendicular to the one before in any case.
    SetOption(ACT_GEOBUILD_FIX_XY, true);
    Run(ACT_CREATE_ORTO);
    Click(2, 2);
    Click(12, 2.4);
    Click(14, 7);
    Click(9, 7.4);
    // Clicks are corrected one after another: (12,2.4) snaps to (12,2), (14,7) keeps only its Y
    // and becomes (12,7), and (9,7.4) keeps only its X and becomes (9,7).
    ExpectPoints(State().TrackPoints, {{2, 2}, {12, 2}, {12, 7}, {9, 7}}, "vertices");
    // The typed side along the last one adds no vertex of zero length.
    TypeSizes([](project::TFormAskParams& p) {
        // The last side runs along Y 7, and angle 0 points along the same line. Nothing of the 5
        // metres is left across it, so the new vertex would fall on (9,7) again.
        p.EditWallLen->setText(QStringLiteral("5"));
        p.EditWallAngle->setText(QStringLiteral("0"));
    });
    EXPECT_EQ(State().TrackPoints.Count(), 4);
    RightClick(1, 13);

    ASSERT_EQ(ObjectCount(), 1);
    const engine::RecordsetPtr rs = LastObject();
    ExpectFreeObject(*rs);
    const engine::GeometryPtr g = rs->GetGeometry();
    ASSERT_EQ(g->GeometryType(), engine::kGeoRegion);
    // The closing corner (2,7) comes from the level of the last vertex and the X of the first. The
    // right click at (1,13) has no influence on it.
    ExpectPoints(PartOf(*g), {{2, 2}, {12, 2}, {12, 7}, {9, 7}, {2, 7}}, "outline");
    // The outline is a rectangle of 10 by 5; (9,7) lies on its upper side and does not change the
    // area.
    EXPECT_NEAR(std::abs(g->Area()), 50.0, 1e-6);
    EXPECT_TRUE(Map().Selection().Contains(rs->GetID()));
    EXPECT_EQ(State().ToolMode, project::ToolCode{905});
    EXPECT_TRUE(State().TrackPoints.IsEmpty());
}

TEST_F(DrawingTest, TypedVerticesFollowLengthAndAngle)
{
    Run(ACT_CREATE_PLINE);
    // Before the first vertex the panel does not open.
    TypeSizes([](project::TFormAskParams&) {});
    // The counter goes up when the dialog runner is called, so zero means the key opened no panel,
    // not that the panel was closed without a result.
    EXPECT_EQ(panelsShown, 0);
    Click(2, 2);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditWallLen->setText(QStringLiteral("2"));
        p.EditWallAngle->setText(QStringLiteral("90"));
    });
    TypeSizes([](project::TFormAskParams& p) {
        p.EditWallLen->setText(QStringLiteral("-2"));
        p.EditWallAngle->setText(QStringLiteral("0"));
    });
    EXPECT_EQ(panelsShown, 2);
    // Each typed side starts at the vertex before it: 2 at 90 degrees leads from (2,2) to (2,4),
    // then -2 at 0 degrees leads left to (0,4).
    ExpectPoints(State().TrackPoints, {{2, 2}, {2, 4}, {0, 4}}, "typed vertices");

    // The orthogonal tool keeps only the part of a typed side across the last one.
    Run(ACT_CREATE_ORTO);
    Click(2, 2);
    Click(10, 2);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditWallLen->setText(QStringLiteral("5"));
        p.EditWallAngle->setText(QStringLiteral("90"));
    });
    // The last side is horizontal, so 5 metres at 90 degrees lie wholly across it and are kept in
    // full.
    ExpectPoints(State().TrackPoints, {{2, 2}, {10, 2}, {10, 7}}, "typed orthogonal side");
}

TEST_F(DrawingTest, LiveLengthAndInnerAngleWhileDrawingPolylines)
{
    State().TrackingInfoShow = true;
    Run(ACT_CREATE_PLINE);
    Click(2, 2);
    Move(5, 6);
    // The legs from (2,2) to (5,6) are 3 and 4, which gives a length of 5 and an angle of 53.13
    // degrees above the X axis. The panel receives the same length as the label, so it opens with
    // the size under the cursor.
    EXPECT_EQ(TrackingTexts(), QStringList{QStringLiteral("5.00")});
    EXPECT_EQ(Panel().EditWallLen->text(), QStringLiteral("5.00"));
    EXPECT_EQ(Panel().EditWallAngle->text(), QStringLiteral("53.13"));
    ASSERT_EQ(Tagged("pline").size(), 1u);
    ExpectPoints(PartOf(*Tagged("pline")[0]), {{2, 2}, {5, 6}}, "rubber band");

    // Onto the vertex: no label.
    Move(2, 2);
    EXPECT_TRUE(TrackingTexts().isEmpty());

    SetOption(ACT_TRACKING_ANGLE_SHOW, true);
    Click(12, 2);
    ExpectPoints(State().TrackPoints, {{2, 2}, {12, 2}}, "vertices");
    Move(12, 12);
    // The inner angle is measured at the last vertex (12,2), between the way back to (2,2) and the
    // way up to the cursor.
    EXPECT_EQ(TrackingTexts(), (QStringList{QStringLiteral("10.00"), Fixed("ВнутУгол 90.00°")}));
    // Snapping hides the inner angle.
    SetOption(ACT_GEOBUILD_FIX_XY, true);
    Move(13, 12);
    // The label measures the snapped side, not the distance to the cursor. From (12,2) the cursor
    // is 1 across and 10 up, so the side is vertical and exactly 10.00 long.
    EXPECT_EQ(TrackingTexts(), QStringList{QStringLiteral("10.00")});
    ExpectPoints(PartOf(*Tagged("pline")[0]), {{2, 2}, {12, 2}, {12, 12}}, "snapped band");

    // The first click is never snapped; later ones are.
    Run(ACT_CREATE_PLINE);
    Click(3.2, 4.4);
    Click(7, 5);
    // The second click is 3.8 across and 0.6 up from the first, so it is snapped to the horizontal
    // and takes Y 4.4.
    ExpectPoints(State().TrackPoints, {{3.2, 4.4}, {7, 4.4}}, "snapped vertices");
    Run(ACT_CREATE_PLINE);
    Click(2, 2);
    Click(12, 2);

    // With the option off there are no labels.
    SetOption(ACT_GEOBUILD_FIX_XY, false);
    State().TrackingInfoShow = false;
    Move(12, 9);
    // The inner angle has an option of its own and stays visible when the length labels are
    // switched off.
    EXPECT_EQ(TrackingTexts(), QStringList{Fixed("ВнутУгол 90.00°")});
}

TEST_F(DrawingTest, PolygonPreviewClosesBackToTheFirstVertex)
{
    State().TrackingInfoShow = false;
    Run(ACT_CREATE_REGION);
    Click(2, 2);
    Move(6, 2);
    ASSERT_EQ(Tagged("pregion").size(), 1u);
    // One vertex and the cursor make no area yet, so the preview is a plain two-point line.
    ExpectPoints(PartOf(*Tagged("pregion")[0]), {{2, 2}, {6, 2}}, "one vertex");
    Click(6, 2);
    Move(6, 6);
    ASSERT_EQ(Tagged("pregion").size(), 1u);
    const Points ring = PartOf(*Tagged("pregion")[0]);
    // Only a minimum is required, because the preview may or may not repeat its first point at the
    // end. The third point must be the cursor in both cases.
    ASSERT_GE(ring.Count(), 3);
    EXPECT_NEAR(ring.Item(3).X, 6, kPx);
    EXPECT_NEAR(ring.Item(3).Y, 6, kPx);
}

TEST_F(DrawingTest, LiveDimensionsOfTheEngineShapesFillThePanel)
{
    State().TrackingInfoShow = true;
    Run(ACT_CREATE_RECT);
    Move(6, 6);
    EXPECT_TRUE(TrackingTexts().isEmpty()) << "nothing before the first point";
    Click(5, 5);
    Move(8, 3);
    // The width label comes before the height label. Both are absolute lengths, although the
    // cursor at (8,3) lies below the first point.
    EXPECT_EQ(TrackingTexts(), (QStringList{QStringLiteral("3.00"), QStringLiteral("2.00")}));
    EXPECT_EQ(Panel().EditRectHeight->text(), QStringLiteral("2.00"));
    EXPECT_EQ(Panel().EditRectWidth->text(), QStringLiteral("3.00"));
    // The cursor position is kept because a typed rectangle or circle later takes its direction
    // from it.
    EXPECT_NEAR(State().ShapeSecondPoint.X, 8, kPx);
    EXPECT_NEAR(State().ShapeSecondPoint.Y, 3, kPx);

    Run(ACT_CREATE_DIRECTION);
    Click(5, 5);
    Move(4, 4);
    // One metre left and one down is a distance of 1.41 in the direction of 225 degrees. The angle
    // is written without decimals when it has none, while lengths keep two.
    EXPECT_EQ(TrackingTexts(), QStringList{QStringLiteral("1.41")});
    EXPECT_EQ(Panel().EditWallAngle->text(), QStringLiteral("225"));
    EXPECT_EQ(Panel().EditWallLen->text(), QStringLiteral("1.41"));

    Run(ACT_CREATE_CIRCLE_SIDE);
    Click(5, 5);
    Move(5, 9);
    // For this tool the field holds the diameter, the whole distance from (5,5) to (5,9), and the
    // label has to say so.
    EXPECT_EQ(Panel().EditCircleHeight->text(), QStringLiteral("4.00"));
    EXPECT_EQ(Panel().Label11->text(), Fixed("Диаметр, м:"));

    // Off: no labels, the panel and the cursor point untouched.
    State().TrackingInfoShow = false;
    Run(ACT_CREATE_RECT);
    Click(5, 5);
    Move(8, 3);
    EXPECT_TRUE(TrackingTexts().isEmpty());
    // The first rectangle left 2.00 in this field, so an empty field also shows that arming a tool
    // clears the old sizes.
    EXPECT_TRUE(Panel().EditRectHeight->text().isEmpty());
    EXPECT_TRUE(project::IsUnset(State().ShapeSecondPoint));
}

TEST_F(DrawingTest, TypedShapesAreStoredFromTheFirstPointAndNothingStaysSelected)
{
    State().TrackingInfoShow = true;
    struct Case {
        ActionName action;
        Point first;
        Point cursor;
        std::function<void(project::TFormAskParams&)> values;
        std::function<void(const engine::Geometry&)> check;
    };
    // Builds a filler for a panel with a single field, chosen by a pointer to member. The lambda
    // keeps only the text pointer, so the text has to be a literal or something else that outlives
    // the case table.
    const auto set = [](QLineEdit* project::TFormAskParams::*edit, const char* text) {
        return [edit, text](project::TFormAskParams& p) {
            (p.*edit)->setText(QString::fromLatin1(text));
        };
    };
    using P = project::TFormAskParams;
    const Case cases[] = {
        {ACT_CREATE_RECT,
         {5, 5},
         {10, 10},
         [](P& p) {
             p.EditRectHeight->setText(QStringLiteral("2"));
             p.EditRectWidth->setText(QStringLiteral("3"));
         },
         [](const engine::Geometry& g) {
             ASSERT_EQ(g.GeometryType(), engine::kGeoRegion);
             // The cursor is up and to the right, so height 2 leads to Y 7 and width 3 to X 8.
             ExpectPoints(PartOf(g), {{5, 5}, {5, 7}, {8, 7}, {8, 5}}, "rectangle");
         }},
        {ACT_CREATE_RECT,
         {5, 5},
         {1, 1},
         [](P& p) {
             p.EditRectHeight->setText(QStringLiteral("-2"));
             p.EditRectWidth->setText(QStringLiteral("3"));
         },
         [](const engine::Geometry& g) {
             // The cursor is down and to the left, but the negative height reverses its axis. The
             // rectangle therefore runs up to Y 7 and left to X 2.
             ExpectPoints(PartOf(g), {{5, 5}, {5, 7}, {2, 7}, {2, 5}}, "rectangle away");
         }},
        {ACT_CREATE_CIRCLE_CENTER,
         {6, 6},
         {7, 7},
         set(&P::EditCircleHeight, "2"),
         [](const engine::Geometry& g) {
             ASSERT_EQ(g.GeometryType(), engine::kGeoCircle);
             const auto& c = static_cast<const engine::GeoCircle&>(g);
             EXPECT_NEAR(c.Center.X, 6, kPx);
             EXPECT_NEAR(c.Center.Y, 6, kPx);
             // Here the typed 2 is the radius. The circle drawn by its side reads the same field
             // as a diameter.
             EXPECT_DOUBLE_EQ(c.Radius, 2);
         }},
        {ACT_CREATE_CIRCLE_SIDE,
         {5, 5},
         {5, 9},
         set(&P::EditCircleHeight, "4"),
         [](const engine::Geometry& g) {
             ASSERT_EQ(g.GeometryType(), engine::kGeoCircle);
             const auto& c = static_cast<const engine::GeoCircle&>(g);
             EXPECT_NEAR(c.Center.X, 5, kPx);
             // The diameter of 4 runs from (5,5) towards (5,9), so the centre lies halfway at Y 7
             // and the radius is 2.
             EXPECT_NEAR(c.Center.Y, 7, kPx);
             EXPECT_DOUBLE_EQ(c.Radius, 2);
         }},
        {ACT_CREATE_DIRECTION,
         {5, 5},
         {9, 9},
         [](P& p) {
             p.EditWallLen->setText(QStringLiteral("5"));
             p.EditWallAngle->setText(QStringLiteral("90"));
         },
         [](const engine::Geometry& g) {
             ASSERT_EQ(g.GeometryType(), engine::kGeoLine);
             // Length and angle fix the end point completely, so the cursor at (9,9) has no
             // effect: 5 metres at 90 degrees end at (5,10).
             ExpectPoints(PartOf(g), {{5, 5}, {5, 10}}, "direction");
             EXPECT_EQ(g.GetStyle()->LineStyle, 142);
         }},
        {ACT_CREATE_ARROW,
         {5, 5},
         {9, 9},
         [](P& p) {
             p.EditWallLen->setText(QStringLiteral("4"));
             p.EditWallAngle->setText(QStringLiteral("0"));
         },
         [](const engine::Geometry& g) {
             ExpectPoints(PartOf(g), {{5, 5}, {9, 5}}, "leader");
             // The tool's own line style must survive being stored; it is not replaced by the
             // default line style.
             EXPECT_EQ(g.GetStyle()->LineStyle, 143);
             EXPECT_EQ(g.GetStyle()->Color, 0u);
         }},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Run(c.action);
        // Remembered so that the check at the end can show that storing the shape arms the same
        // tool again.
        const project::ToolCode mode = State().ToolMode;
        // Before the shape's first point the panel does not open.
        const int shown = panelsShown;
        // The same answers are tried once before the first click. The panel must stay closed,
        // because there is no point yet to measure from.
        TypeSizes(c.values);
        EXPECT_EQ(panelsShown, shown);
        Click(c.first.X, c.first.Y);
        // The cursor is moved after the click because the rectangle and the circle by its side
        // take their direction from where it stands.
        Move(c.cursor.X, c.cursor.Y);
        const int steps = Steps();
        TypeSizes(c.values);
        // Every case adds one object to the same dataset, so the expected count grows with the
        // loop and the last record is the one just stored.
        ASSERT_EQ(ObjectCount(), ++stored);
        const engine::RecordsetPtr rs = LastObject();
        ExpectFreeObject(*rs);
        const engine::GeometryPtr g = rs->GetGeometry();
        c.check(*g);
        if (c.action != ACT_CREATE_DIRECTION && c.action != ACT_CREATE_ARROW) {
            EXPECT_EQ(*g->GetStyle(), State().StyleSet.StyleDefRegion);
        }
        // Unlike a shape finished by a right click, a typed shape leaves nothing selected.
        EXPECT_EQ(Map().Selection().Count(), 0);
        EXPECT_EQ(Steps(), steps + 1);
        // The half-drawn engine shape is dropped; the tool starts afresh.
        EXPECT_EQ(State().ToolMode, mode);
        EXPECT_TRUE(project::IsUnset(State().ShapeStartPoint));
        // The map's own action had already taken the first click. If that point stayed, the next
        // click would finish an old shape instead of starting a new one.
        EXPECT_EQ(Map().PointsTaken(), 0);
    }
    // One undo removes one case's shape, not everything the loop has stored.
    Run(ACT_UNDO);
    EXPECT_EQ(ObjectCount(), stored - 1);
}

TEST_F(DrawingTest, UndoTakesBackOnlyTheLastObjectWhateverWasSelected)
{
    Run(ACT_CREATE_REGION);
    Click(2, 2);
    Click(6, 2);
    Click(6, 6);
    RightClick(9, 9);
    // The selection has to be in place before the rectangle is stored, since storing a typed shape
    // clears it and undo must not confuse the two changes.
    ASSERT_EQ(Map().Selection().Count(), 1) << "the polygon stays selected";
    const qint64 polygon = LastObject()->GetID();
    Run(ACT_CREATE_RECT);
    Click(10, 10);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditRectHeight->setText(QStringLiteral("2"));
        p.EditRectWidth->setText(QStringLiteral("3"));
    });
    ASSERT_EQ(ObjectCount(), 2);
    Run(ACT_UNDO);
    ASSERT_EQ(ObjectCount(), 1);
    // Comparing the ID shows that the polygon itself survived; the count would look the same if
    // undo had removed the wrong object.
    EXPECT_EQ(LastObject()->GetID(), polygon);
}

TEST_F(DrawingTest, TypedRectangleWithoutLiveDimensionsRunsDownAndLeft)
{
    // With live dimensions off, the cursor is not recorded as the second point of the shape, so
    // that point stays unset.
    State().TrackingInfoShow = false;
    Run(ACT_CREATE_RECT);
    Click(10, 10);
    Move(15, 12);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditRectHeight->setText(QStringLiteral("2"));
        p.EditRectWidth->setText(QStringLiteral("3"));
    });
    ASSERT_EQ(ObjectCount(), 1);
    // The cursor at (15,12) is up and to the right, but the unset point decides the direction: 2
    // down to Y 8 and 3 left to X 7.
    ExpectPoints(PartOf(*LastObject()->GetGeometry()), {{10, 10}, {10, 8}, {7, 8}, {7, 10}},
                 "rectangle");
}

TEST_F(DrawingTest, TypedShapeRefusedByThePanelStoresNothing)
{
    Run(ACT_CREATE_CIRCLE_CENTER);
    Click(5, 5);
    // The fixture presses the panel's save button after filling it, so the zero goes through the
    // same path as a valid size.
    TypeSizes([](project::TFormAskParams& p) { p.EditCircleHeight->setText(QStringLiteral("0")); });
    Run(ACT_CREATE_RECT);
    Click(5, 5);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditRectHeight->setText(QStringLiteral("0"));
        // One zero side is enough for a refusal, even with a valid width.
        p.EditRectWidth->setText(QStringLiteral("3"));
    });
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(DrawingTest, EngineDrawnShapesGetTheirOwnIdAndOneStep)
{
    Run(ACT_CREATE_RECT);
    // Taken before the first click, so the two clicks, the stored shape and the ID written to it
    // must together make a single step.
    const int steps = Steps();
    Click(2, 2);
    Click(6, 5);
    ASSERT_EQ(ObjectCount(), 1);
    const engine::RecordsetPtr rs = LastObject();
    ExpectFreeObject(*rs);
    EXPECT_EQ(*rs->GetGeometry()->GetStyle(), State().StyleSet.StyleDefRegion);
    EXPECT_EQ(Steps(), steps + 1);
    const QString first = rs->GetFieldValueText(QStringLiteral("id_"));

    Run(ACT_CREATE_ELLIPSE);
    Click(8, 8);
    Click(12, 10);
    ASSERT_EQ(ObjectCount(), 2);
    // Shapes completed by the map need an ID each. A fixed or reused value would pass the pattern
    // check above but fail here.
    EXPECT_NE(LastObject()->GetFieldValueText(QStringLiteral("id_")), first);
    Run(ACT_UNDO);
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(DrawingTest, ArcByThreeClicksWithItsPreviews)
{
    State().TrackingInfoShow = false;
    Run(ACT_CREATE_ARC);
    Move(3, 3);
    EXPECT_EQ(Tracking().Count(), 0) << "nothing before the first click";
    Click(2, 2);
    Move(6, 2);
    // The chord's length label shows even with the option off.
    EXPECT_EQ(TrackingTexts(), QStringList{QStringLiteral("4.00")});
    EXPECT_EQ(Panel().EditWallLen->text(), QStringLiteral("4.00"));
    EXPECT_EQ(Panel().EditWallAngle->text(), QStringLiteral("0"));
    Click(6, 2);
    // Only the distance across the chord counts. The cursor is 1 above the line Y 2, so the rise
    // is 1.00 although it stands to the right of the midpoint.
    Move(5, 3);
    // The bulge phase: the arc, the rise line and its label.
    EXPECT_EQ(TrackingTexts(), QStringList{QStringLiteral("1.00")});
    EXPECT_EQ(Panel().EditWallLen->text(), QStringLiteral("1.00"));
    EXPECT_EQ(Panel().EditWallAngle->text(), QStringLiteral("0"));
    // The preview consists of several tracking objects, so it is searched by geometry type and not
    // by position.
    bool arcShown = false;
    for (int i = 1; i <= Tracking().Count(); ++i)
        arcShown = arcShown || Tracking().Item(i)->GeometryType() == engine::kGeoArc;
    EXPECT_TRUE(arcShown);

    // A third click on the chord's line is refused; the tool waits for another.
    Click(9, 2);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(editor.refusals.size(), 1);
    // Counted after the refused click, so the difference below belongs to the accepted one.
    const int steps = Steps();
    Click(3, 3);
    ASSERT_EQ(ObjectCount(), 1);
    const engine::RecordsetPtr rs = LastObject();
    ExpectFreeObject(*rs);
    const engine::GeometryPtr g = rs->GetGeometry();
    ASSERT_EQ(g->GeometryType(), engine::kGeoArc);
    const auto& arc = static_cast<const engine::GeoArc&>(*g);
    EXPECT_NEAR(arc.StartPoint().X, 2, kPx);
    EXPECT_NEAR(arc.MiddlePoint().X, 4, kPx);
    // The third click at (3,3) gives only the rise. The arc's middle lies over the chord's
    // midpoint, at (4,3).
    EXPECT_NEAR(arc.MiddlePoint().Y, 3, kPx);
    EXPECT_NEAR(arc.EndPoint().X, 6, kPx);
    // The arc is stored with the default region style, although it is an open line.
    EXPECT_EQ(*g->GetStyle(), State().StyleSet.StyleDefRegion);
    EXPECT_TRUE(Map().Selection().Contains(rs->GetID()));
    EXPECT_EQ(Steps(), steps + 1);
    // Ready for the next arc at once.
    EXPECT_EQ(State().ToolMode, project::ToolCode{915});
    EXPECT_TRUE(project::IsUnset(State().PickedPoint1));

    // A right click forgets the chord.
    Click(2, 8);
    RightClick(3, 3);
    EXPECT_TRUE(project::IsUnset(State().PickedPoint1));
    // The abandoned chord added no step of its own, so one undo reaches the stored arc.
    Run(ACT_UNDO);
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(DrawingTest, RulerLabelFollowsTheDragInRedBold)
{
    State().StyleSet.StyleRulerSize = Fixed("Крупный");
    // The ruler is armed directly by its code instead of through a menu action.
    editor.services().Project().ArmTool(project::ToolCode{909});
    Click(2, 2);
    Move(5, 6);
    ASSERT_EQ(TrackingTexts(), QStringList{QStringLiteral("5.00")});
    // Points into a label of the tracking layer, so it has to be read before the next click takes
    // that label away.
    const engine::TextStyle* style = nullptr;
    for (int i = 1; i <= Tracking().Count(); ++i)
        if (const auto* t = dynamic_cast<const engine::GeoText*>(Tracking().Item(i)))
            style = &t->GetTextStyle();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->Color, 255u);
    EXPECT_TRUE(style->Bold);
    EXPECT_TRUE(style->FixedSize);
    // 57 is the size for the setting chosen at the start of this test, not the fallback of 35.
    EXPECT_EQ(style->FixedFontSize, 57);
    EXPECT_EQ(style->BackColor, 0xFFFFFFu);
    Click(5, 6);
    EXPECT_TRUE(TrackingTexts().isEmpty()) << "the label goes with the end of the drag";
    // A drag back to its start shows no label.
    State().TrackStartPoint = {2, 2};
    // The distance is about 0.002 metres, which would read 0.00. A pixel here covers 1 / 25 = 0.04
    // metres, so mouse moves can't produce such a short drag; the points are set by hand and the
    // preview is called directly.
    State().TrackCurrentPoint = {2.001, 2.002};
    drawing.PreviewRuler();
    EXPECT_TRUE(TrackingTexts().isEmpty());
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(DrawingTest, TypedShapeWithoutTheFloorsObjectDatasetStoresNothingAndStaysArmed)
{
    Run(ACT_CREATE_RECT);
    Click(5, 5);
    Move(8, 8);
    // The floor shown has no object_ dataset of its own.
    editor.project.floor = QStringLiteral("2");
    TypeSizes([](project::TFormAskParams& p) {
        p.EditRectHeight->setText(QStringLiteral("2"));
        p.EditRectWidth->setText(QStringLiteral("3"));
    });
    // The count is taken from object_1, so it also shows that the shape was not put into another
    // floor's objects.
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(State().ToolMode, project::ToolCode{916});
    // A failed store must not clear the first point, which the user would otherwise have to set
    // again.
    EXPECT_FALSE(project::IsUnset(State().ShapeStartPoint)) << "the shape in progress stays";
}

// Stands in for the style services and keeps each requested preview position, so the test can see
// where the drawing tools asked for one.
class RecordingLibraryPreview : public project::NoStyleServices {
public:
    void PreviewLibraryObject(double x, double y) override { previews.push_back({x, y}); }
    std::vector<Point> previews;
};

TEST_F(DrawingTest, LibraryObjectPreviewFollowsTheCursorThroughTheStyles)
{
    RecordingLibraryPreview styles;
    // The services receive a pointer to a local object, so it is removed again below, before the
    // object goes out of scope. The fixture's clean-up does not take out the style services.
    editor.services().Install(&styles);
    editor.services().Project().ArmTool(project::ToolCode{910});
    Move(4, 6);
    editor.services().Install(static_cast<project::StyleServices*>(nullptr));
    // One mouse move must give exactly one request; a second one would mean the preview is drawn
    // twice.
    ASSERT_EQ(styles.previews.size(), 1u);
    EXPECT_NEAR(styles.previews[0].X, 4, kPx);
    EXPECT_NEAR(styles.previews[0].Y, 6, kPx);
}

TEST_F(DrawingTest, TraversalDirectionOfRings)
{
    // With Y pointing up, 4 stands for a counter-clockwise ring and 3 for a clockwise one. Two
    // points enclose nothing and give 0.
    EXPECT_EQ(drawing.GetTraversalDirection(Points{{0, 0}, {4, 0}, {4, 3}, {0, 3}}), 4);
    EXPECT_EQ(drawing.GetTraversalDirection(Points{{0, 0}, {0, 3}, {4, 3}, {4, 0}}), 3);
    EXPECT_EQ(drawing.GetTraversalDirection(Points{{0, 0}, {4, 0}}), 0);
    // A ring given closed reads the same.
    EXPECT_EQ(drawing.GetTraversalDirection(Points{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}), 4);
    EXPECT_EQ(drawing.GetTraversalDirection(Points{{0, 0}, {0, 3}, {4, 3}, {4, 0}, {0, 0}}), 3);
}

// A picture of the shapes each tool draws, for a person to look at.
TEST_F(DrawingTest, PictureOfDrawnShapes)
{
    // Dark colours and wide lines make the shapes count in the brightness test at the end, and
    // they keep the picture easy to read.
    State().StyleSet.StyleDefLine.Color = 0x0000C0;
    State().StyleSet.StyleDefLine.LineWidth = 5;
    State().StyleSet.StyleDefRegion.FillStyle = 1;
    State().StyleSet.StyleDefRegion.Color = 0x006000;
    State().StyleSet.StyleDefRegion.LineWidth = 5;
    Run(ACT_CREATE_PLINE);
    for (const Point& p : {Point{1, 1}, Point{4, 3}, Point{7, 1}})
        Click(p.X, p.Y);
    RightClick(1, 13);
    Run(ACT_CREATE_REGION);
    for (const Point& p : {Point{9, 1}, Point{13, 1}, Point{11, 4}})
        Click(p.X, p.Y);
    RightClick(1, 13);
    Run(ACT_CREATE_ORTO);
    // These points already meet at right angles, so none of them is moved. The right click adds
    // the closing corner (14,5).
    for (const Point& p : {Point{14, 1}, Point{19, 1}, Point{19, 3}, Point{17, 3}, Point{17, 5}})
        Click(p.X, p.Y);
    RightClick(1, 13);
    Run(ACT_CREATE_ARC);
    for (const Point& p : {Point{1, 6}, Point{7, 6}, Point{4, 9}})
        Click(p.X, p.Y);
    State().TrackingInfoShow = true;
    Run(ACT_CREATE_RECT);
    Click(9, 6);
    // With live dimensions on, this move decides the direction: the typed rectangle runs up and
    // right from (9,6) to (13,9).
    Move(12, 9);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditRectHeight->setText(QStringLiteral("3"));
        p.EditRectWidth->setText(QStringLiteral("4"));
    });
    Run(ACT_CREATE_CIRCLE_CENTER);
    Click(16, 8);
    TypeSizes([](project::TFormAskParams& p) { p.EditCircleHeight->setText(QStringLiteral("2")); });
    Run(ACT_CREATE_DIRECTION);
    Click(2, 11);
    TypeSizes([](project::TFormAskParams& p) {
        p.EditWallLen->setText(QStringLiteral("5"));
        p.EditWallAngle->setText(QStringLiteral("20"));
    });
    // A live preview on top: a polyline under way.
    Run(ACT_CREATE_PLINE);
    Click(10, 11);
    Click(14, 11);
    Move(16, 13);
    // The seven are the polyline, polygon, orthogonal outline, arc, rectangle, circle and
    // direction. The polyline under way is only a preview and is not counted.
    EXPECT_EQ(ObjectCount(), 7);

    // Clears the selection left by the finished shapes so that its marking does not cover their
    // own styles in the picture.
    Map().Selection().Clear();
    Map().Refresh();
    const QImage image = Map().grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString path = kvz::test::outputPath(QStringLiteral("drawing_shapes.png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    // Something besides the background was drawn.
    int dark = 0;
    // Checking every second pixel in both directions reads about a quarter of the image, which is
    // enough to tell drawn lines from an empty map.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 200);
}

} // namespace
