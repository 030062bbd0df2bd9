// The column and stairs tools and the wall palette on the real main map of a real project:
// arming from the palettes, clicks and tracked lines stored as records, one undo step each,
// joining stairs parts, the side selector key.

#include "tests/project/tool_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/picture_compare.h"
#include "tests/support/qt_printers.h"
#include "tests/support/refused_writes.h"
#include "tests/support/test_support.h"

#include "engine/geometry_group.h"
#include "engine/tracking_layer.h"
#include "project/action_names.h"
#include "project/action_pictures.h"
#include "project/ask_params_form.h"
#include "walls/column_tools.h"
#include "walls/length_dialog.h"
#include "walls/stairs_tools.h"
#include "walls/template_list.h"
#include "walls/wall_palette.h"
#include "walls/wall_records.h"
#include "walls/wall_tools.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace project::action_names;

using namespace walls;
using kvz::test::ToolTest;

namespace {

// The wall services of the window with the wall update counted.
class CountingWallTools : public WallTools {
public:
    using WallTools::WallTools;
    // Only counts. The base method is not called, so no wall layer is rebuilt in these tests
    // through this call.
    void WallUpdateMessage() override { ++updates; }
    int updates = 0;
};

class ColumnStairsTest : public ToolTest {
protected:
    void SetUp() override
    {
        // The template pages the palettes go into.
        for (const char* name : {"TabSheetWall", "TabSheetStairs"}) {
            auto* page = new QWidget;
            page->setObjectName(QString::fromLatin1(name));
            editor.infoTabs->addTab(page, QString::fromLatin1(name));
        }
        // Comes after the pages were added and before the controllers are made from the editor.
        ToolTest::SetUp();
        wallTools = std::make_unique<CountingWallTools>(editor);
        // Installed before the other controllers are built, so that they find these wall services
        // in the editor from the start.
        editor.services().Install(static_cast<project::WallServices*>(wallTools.get()));
        wallTools->CreateActions();
        wallTools->RegisterTools();
        columns = std::make_unique<ColumnTools>(editor);
        columns->RegisterTools();
        stairs = std::make_unique<StairsTools>(editor);
        stairs->CreateActions();
        stairs->RegisterTools();
        // Built last, because it is handed the wall and column tools and keeps working through
        // them.
        palette = std::make_unique<WallPalette>(editor, *wallTools, *columns);
        palette->CreateActions();
        editor.window.resize(1000, 700);
        // Lets the resize take effect before a test turns map coordinates into mouse positions.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        ToolTest::TearDown();
        // Released against the order of creation, so the palette goes before the wall and column
        // tools it was given.
        palette.reset();
        stairs.reset();
        columns.reset();
        wallTools.reset();
    }

    TemplateList& WallList() { return *palette->Palette(); }
    TemplateList& StairsList() { return *stairs->Palette(); }

    // The records of object_1 with their fields.
    struct Stored {
        QString type, field1, id;
        engine::GeometryPtr geometry;
        qint64 qmid = 0;
    };
    std::vector<Stored> Records() const
    {
        std::vector<Stored> out;
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QString());
        // The braces fill Stored by position, so their order must follow its fields. A field that
        // is not set reads as the text NULL, which the tests compare with.
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            out.push_back({rs->GetFieldValueText(QStringLiteral("type_")),
                           rs->GetFieldValueText(QStringLiteral("field1")),
                           rs->GetFieldValueText(QStringLiteral("id_")), rs->GetGeometry(),
                           rs->GetID()});
        return out;
    }
    // Goes through the shortcut as a user would, so the key handling of the window is tested along
    // with the history.
    void Undo() { Key(Qt::Key_Z, QString(), Qt::ControlModifier); }
    // A flight from (2, 2) to (5, 2) and a platform on to (6.5, 2), as the tools store them.
    std::pair<qint64, qint64> FlightAndPlatform()
    {
        // Each command arms its tool before the build, since BuildStairs takes the kind of stairs
        // from the armed state. The two lines share the point (5, 2), so the parts touch and can
        // be joined.
        stairs->ACT_CREATE_STAIRS_SIMPLEClick();
        const qint64 flight = stairs->BuildStairs(engine::GeoLine(engine::Points{{2, 2}, {5, 2}}));
        stairs->ACT_CREATE_STAIRS_PLATFORMClick();
        const qint64 platform =
            stairs->BuildStairs(engine::GeoLine(engine::Points{{5, 2}, {6.5, 2}}));
        return {flight, platform};
    }

    std::unique_ptr<CountingWallTools> wallTools;
    std::unique_ptr<ColumnTools> columns;
    std::unique_ptr<StairsTools> stairs;
    std::unique_ptr<WallPalette> palette;
};

TEST_F(ColumnStairsTest, ColumnsFromThePaletteFollowTheCursorAndAClickStoresOne)
{
    ASSERT_EQ(WallList().RowCount(), kWallPaletteRows);
    WallList().Choose(27);
    EXPECT_EQ(State().ToolMode, kToolColumn);
    EXPECT_EQ(Map().Action(), engine::kActionTrackClicks);
    EXPECT_EQ(WallList().Value(27), QStringLiteral("*"));
    EXPECT_EQ(editor.StatusText(project::kStatusTool),
              QStringLiteral("Текущий инструмент: Создание колонны квадрат"));

    Move(5, 5);
    ASSERT_EQ(Map().TrackingLayer().Count(), 1) << "the preview at the cursor";
    // Positions that come from the mouse are compared within 0.05, as they pass through screen
    // pixels; sizes come from the settings and are held much tighter.
    EXPECT_NEAR(Map().TrackingLayer().Item(1)->Bounds().CenterPoint().X, 5, 0.05);

    Click(5, 5);
    std::vector<Stored> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, QStringLiteral("column"));
    EXPECT_EQ(stored[0].field1, QStringLiteral("NULL")) << "a column has no other field";
    EXPECT_EQ(stored[0].id.size(), 7);
    ASSERT_EQ(stored[0].geometry->GeometryType(), engine::kGeoRegion);
    const engine::Rect box = stored[0].geometry->Bounds();
    EXPECT_NEAR(box.Width(), 0.2, 1e-9);
    EXPECT_NEAR(box.Height(), 0.2, 1e-9);
    EXPECT_NEAR(box.CenterPoint().X, 5, 0.05) << "centred on the click";
    // Storing the column is one step in the history, which is what the undo at the end counts on.
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(wallTools->updates, 1) << "the wall layer is rebuilt with the columns";
    EXPECT_EQ(State().ToolMode, kToolColumn) << "the tool stays armed";
    EXPECT_TRUE(State().ToolArmed);

    // A round one of 40 × 20, then one undo takes back only that column.
    State().ColumnSize1 = 40;
    WallList().Choose(28);
    EXPECT_EQ(State().ToolMode, kToolRoundColumn);
    EXPECT_EQ(WallList().Value(27), QString()) << "the old mark is cleared";
    EXPECT_EQ(WallList().Value(28), QStringLiteral("*"));
    // The first column stays selected: its undo must not take it along.
    editor.Select(QStringLiteral("object_1"), {stored[0].qmid});
    Click(9, 5);
    stored = Records();
    ASSERT_EQ(stored.size(), 2u);
    const engine::Rect ellipse = stored[1].geometry->Bounds();
    EXPECT_NEAR(ellipse.Width(), 0.4, 1e-3);
    EXPECT_NEAR(ellipse.Height(), 0.2, 1e-3);
    // A hundred segments and the point that closes the ring.
    EXPECT_EQ(static_cast<const engine::GeoRegion&>(*stored[1].geometry).GetPart(1).Count(), 101);
    EXPECT_EQ(Steps(), 2);

    editor.window.grab().save(kvz::test::outputPath(QStringLiteral("walls_columns_placed.png")));
    Undo();
    stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    // Checks by position that the column left over is the first one, as the count alone would not
    // tell which of the two was removed.
    EXPECT_NEAR(stored[0].geometry->Bounds().CenterPoint().X, 5, 0.05);
}

TEST_F(ColumnStairsTest, StairsTrackedOnTheMapAreOneRecordEach)
{
    StairsList().Choose(0);
    EXPECT_EQ(State().ToolMode, kToolStairsFlight);
    EXPECT_EQ(Map().Action(), engine::kActionTrackLine);
    EXPECT_EQ(StairsList().Value(0), QStringLiteral("*"));
    EXPECT_TRUE(Action(ACT_CREATE_STAIRS_SIMPLE1)->isChecked());
    EXPECT_TRUE(Action(ACT_WALL_POS_UP)->isEnabled()) << "the side applies to stairs";

    Click(2, 2);
    Move(3.5, 2);
    // At least one, since the preview of a tracked tool may consist of more than the stairs
    // themselves.
    EXPECT_GE(Map().TrackingLayer().Count(), 1) << "the stairs follow the cursor";
    Click(5, 2);
    std::vector<Stored> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, QStringLiteral("NULL")) << "stairs have no type_";
    EXPECT_EQ(stored[0].field1, QStringLiteral("stair_single"));
    ASSERT_EQ(stored[0].geometry->GeometryType(), engine::kGeoCompound);
    const auto& flight = static_cast<const engine::GeoCompound&>(*stored[0].geometry);
    // A 3 m flight of 40 cm steps: the outline, 7 steps, the arrow.
    EXPECT_EQ(flight.PartCount(), 9);
    EXPECT_NEAR(flight.Bounds().Height(), 1.5, 1e-6);
    // The bottom edge is the line that was clicked, so it carries the mouse tolerance, while the
    // height of 1.5 above comes from the width setting.
    EXPECT_NEAR(flight.Bounds().Bottom, 2, 0.05) << "the band left of the drawing direction";
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(wallTools->updates, 0) << "stairs are not walls";
    EXPECT_EQ(State().ToolMode, kToolStairsFlight);

    // A turned platform, the band centred by the side selector.
    StairsList().Choose(3);
    EXPECT_EQ(StairsList().Value(3), QStringLiteral("*"));
    // Twice from position 0: the first press gives 1, the side below, and the second gives 2, the
    // centre.
    Action(ACT_WALLPOS_SELECTOR)->trigger();
    Action(ACT_WALLPOS_SELECTOR)->trigger();
    EXPECT_EQ(State().WallPosition, 2);
    EXPECT_TRUE(Action(ACT_WALL_POS_CENTER)->isChecked());
    Click(2, 7);
    Click(4.1, 7);
    stored = Records();
    ASSERT_EQ(stored.size(), 2u);
    // A turned platform is stored under the same name as a plain one; the record's field does not
    // tell them apart.
    EXPECT_EQ(stored[1].field1, QStringLiteral("stair_platform"));
    // Centred on the tracked line at y = 7, which neither of the other two sides would give.
    EXPECT_NEAR(stored[1].geometry->Bounds().CenterPoint().Y, 7, 0.05);
    EXPECT_EQ(Steps(), 2);

    editor.window.grab().save(kvz::test::outputPath(QStringLiteral("walls_stairs_placed.png")));
    Undo();
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(ColumnStairsTest, TypedStairsRunFromTheFirstPointAtTheTypedAngle)
{
    stairs->ACT_CREATE_STAIRS_SIMPLE2Execute();
    EXPECT_EQ(State().StairsKindIndex, 1);
    EXPECT_EQ(StairsList().Value(1), QStringLiteral("*"));
    // Stands in for the first click, because BuildTypedStairs measures from this point.
    State().TrackStartPoint = {4, 2};
    // A length or an angle that is not a number gives 0 and stores no record.
    EXPECT_EQ(stairs->BuildTypedStairs(QStringLiteral("abc"), QStringLiteral("0")), 0);
    EXPECT_EQ(stairs->BuildTypedStairs(QStringLiteral("3"), QStringLiteral("-")), 0);
    EXPECT_TRUE(Records().empty());

    ASSERT_NE(stairs->BuildTypedStairs(QStringLiteral("3"), QStringLiteral("90")), 0);
    std::vector<Stored> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    const auto& flight = static_cast<const engine::GeoCompound&>(*stored[0].geometry);
    EXPECT_EQ(flight.PartCount(), 1 + 10 + 1) << "ten steps by count";
    // Up from (4, 2): the band lies to the left, toward smaller x.
    const engine::Rect box = flight.Bounds();
    // The band is 1.5 m wide, so it reaches from x = 4 back to 2.5, and the 3 m length takes it
    // from y = 2 up to 5.
    EXPECT_NEAR(box.Left, 2.5, 1e-6);
    EXPECT_NEAR(box.Right, 4, 1e-6);
    EXPECT_NEAR(box.Top, 5, 1e-6);
    EXPECT_DOUBLE_EQ(State().StairsTrackAngle, 90);
}

TEST_F(ColumnStairsTest, TypedWallsAndStairsThroughThePanel)
{
    // The key "x" opens the panel; the runner types the length and the angle and presses Enter.
    int shown = 0;
    // Takes the place of showing the dialog, so FormShow is called by hand. The typed values take
    // effect through BSaveClick, and the count proves that the key really opened the panel.
    tools.SetDialogRunner([&shown](QDialog& dialog) {
        ++shown;
        auto& panel = static_cast<project::TFormAskParams&>(dialog);
        panel.FormShow();
        panel.EditWallLen->setText(QStringLiteral("3"));
        panel.EditWallAngle->setText(QStringLiteral("90"));
        panel.BSaveClick();
        return 0;
    });
    WallList().Choose(0);
    Click(2, 2);
    Key(Qt::Key_X, QStringLiteral("x"));
    ASSERT_EQ(shown, 1);
    std::vector<Stored> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, QStringLiteral("wall"));
    const engine::Rect wall = stored[0].geometry->Bounds();
    EXPECT_NEAR(wall.Bottom, 2, 0.05);
    EXPECT_NEAR(wall.Top, 5, 0.05) << "3 m up from the first point";
    EXPECT_NEAR(wall.Width(), 0.2, 1e-6);
    // The typed wall ends the tracking, so the tool, the map action and the mark in the palette
    // must all be back for the next wall.
    EXPECT_EQ(State().ToolMode, ToolCode{11}) << "armed again";
    EXPECT_EQ(Map().Action(), engine::kActionTrackLine);
    EXPECT_EQ(WallList().Value(0), QStringLiteral("*"));

    StairsList().Choose(0);
    Click(8, 2);
    Key(Qt::Key_X, QStringLiteral("x"));
    ASSERT_EQ(shown, 2);
    stored = Records();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].field1, QStringLiteral("stair_single"));
    const engine::Rect flight = stored[1].geometry->Bounds();
    EXPECT_NEAR(flight.Top, 5, 1e-6);
    // The first point is at x = 8 and the band is 1.5 m wide, hence 6.5.
    EXPECT_NEAR(flight.Left, 6.5, 0.05) << "the band to the left of the way up";
    EXPECT_EQ(State().ToolMode, kToolStairsFlight);
    EXPECT_EQ(Steps(), 2);
}

TEST_F(ColumnStairsTest, APlatformTypedWithItsWidthIsBuiltThatWide)
{
    tools.SetDialogRunner([](QDialog& dialog) {
        auto& panel = static_cast<project::TFormAskParams&>(dialog);
        panel.FormShow();
        EXPECT_TRUE(panel.Panel1->isVisibleTo(&panel)) << "the width row is offered";
        EXPECT_EQ(panel.EditWallThick->text(), QStringLiteral("150"));
        panel.EditWallThick->setText(QStringLiteral("80"));
        panel.EditWallLen->setText(QStringLiteral("3"));
        panel.EditWallAngle->setText(QStringLiteral("0"));
        panel.BSaveClick();
        return 0;
    });
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        // Set again for each row, because the 80 typed for the first platform stays in the state
        // and the runner expects the panel to open with 150.
        State().StairsWidth = 150;
        StairsList().Choose(row);
        // Row 2 starts at y = 8 and row 3 at y = 11, so the two platforms do not overlap.
        Click(2, 2 + 3 * row);
        Key(Qt::Key_X, QStringLiteral("x"));
        const std::vector<Stored> stored = Records();
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.back().field1, QStringLiteral("stair_platform"));
        // The typed 80 cm across the track and the typed 3 m along it; the box is upright because
        // the angle is 0.
        EXPECT_NEAR(stored.back().geometry->Bounds().Height(), 0.8, 1e-6);
        EXPECT_NEAR(stored.back().geometry->Bounds().Width(), 3, 1e-6);
        EXPECT_EQ(State().StairsWidth, 80) << "kept for the next platform";
        EXPECT_EQ(StairsList().Value(6), QStringLiteral("80"));
    }
}

TEST_F(ColumnStairsTest, JoiningPartsReplacesThemByOneStaircaseUndoneAtOnce)
{
    const auto [flight, platform] = FlightAndPlatform();
    ASSERT_NE(flight, 0);
    ASSERT_NE(platform, 0);
    // A library object (a group of a region) must survive the join.
    engine::GeoCompound object;
    object.AddGeometry(kvz::test::Box(8, 8, 9, 9));
    const qint64 other = AddObject(object, QString(), QStringLiteral("1234567"));
    const int stepsBefore = Steps();

    // The join needs at least two parts and a selection in the objects' dataset. Both refusals
    // return 0 and leave the three records as they were.
    editor.Select(QStringLiteral("object_1"), {flight});
    EXPECT_EQ(stairs->RebuildStairs(), 0) << "one part refuses";
    editor.Select(QStringLiteral("room_1"), {});
    EXPECT_EQ(stairs->RebuildStairs(), 0);
    EXPECT_EQ(Records().size(), 3u);

    // The library object is selected along with the parts, which shows that the join picks out the
    // stairs and does not delete whatever is selected.
    editor.Select(QStringLiteral("object_1"), {flight, platform, other});
    StairsList().Choose(9);
    std::vector<Stored> stored = Records();
    // Three records, one staircase added and two parts deleted, leave two.
    ASSERT_EQ(stored.size(), 2u) << "the staircase and the library object";
    const Stored* joined = nullptr;
    for (const Stored& s : stored)
        if (s.field1 == QStringLiteral("NULL") && s.geometry->PartCount() == 3)
            joined = &s;
    ASSERT_NE(joined, nullptr);
    const auto& g = static_cast<const engine::GeoCompound&>(*joined->geometry);
    const engine::Geometry* path = g.Member(3);
    ASSERT_EQ(path->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(static_cast<const engine::GeoLine*>(path)->GetPart(1).Count(), 4);
    // One batch for both changes; as two steps, a single undo would leave the staircase next to
    // its parts or neither of them.
    EXPECT_EQ(Steps(), stepsBefore + 1) << "the add and the delete, one step";

    Undo();
    stored = Records();
    EXPECT_EQ(stored.size(), 3u) << "both parts are back, the staircase gone";
    Key(Qt::Key_Y, QString(), Qt::ControlModifier);
    EXPECT_EQ(Records().size(), 2u) << "redo joins them again";
}

TEST_F(ColumnStairsTest, AJoinWhosePartsCannotBeDeletedLeavesNothingBehind)
{
    const auto [flight, platform] = FlightAndPlatform();
    ASSERT_NE(platform, 0);
    const int stepsBefore = Steps();
    const std::vector<Stored> before = Records();

    // The platform's record cannot be deleted, after the staircase was added.
    ASSERT_TRUE(kvz::test::RefuseWrites(*editor.Dataset(QStringLiteral("object_1")),
                                        kvz::test::Write::Delete, platform));
    // Emptied so that the check below counts just the message of this join.
    editor.refusals.clear();
    editor.Select(QStringLiteral("object_1"), {flight, platform});
    EXPECT_EQ(stairs->RebuildStairs(), 0);
    // Taken back before the undo further down, because undoing the platform's creation deletes the
    // very record that the refusal protects.
    ASSERT_TRUE(kvz::test::AllowWrites(*editor.Dataset(QStringLiteral("object_1"))));
    const std::vector<Stored> after = Records();
    ASSERT_EQ(after.size(), before.size()) << "no staircase beside its parts";
    // The same identifiers and not only the same number: parts deleted and then added again as new
    // records would fail here.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].qmid, before[i].qmid);
    EXPECT_EQ(Steps(), stepsBefore) << "no step, and no half of one";
    EXPECT_EQ(editor.refusals.size(), 1);
    // A batch left open after the failure would keep the history from returning to single steps.
    EXPECT_FALSE(Map().EditHistory()->IsBatchOpen());

    // The next undo takes back the platform, and only the platform.
    Undo();
    EXPECT_EQ(Records().size(), before.size() - 1);
    // Undo moves the position back by one but keeps the step for a redo, so the count stays while
    // the position falls.
    EXPECT_EQ(Steps(), stepsBefore);
    EXPECT_EQ(Map().EditHistory()->Position(), stepsBefore - 1);
}

TEST_F(ColumnStairsTest, WallPaletteRowsSetTheNextWallsAndArmTheirTools)
{
    // The rows' texts, with the Latin C of row 38.
    EXPECT_EQ(WallList().Text(0), QStringLiteral("Стена"));
    EXPECT_EQ(WallList().Text(38), QStringLiteral("Произв.объект -> Cтена"));
    EXPECT_NE(WallList().Text(38), QStringLiteral("Произв.объект -> Стена"));
    EXPECT_EQ(WallList().Value(2), QStringLiteral("20"));
    EXPECT_EQ(WallList().Value(5), QStringLiteral("40"));

    struct RowCase {
        int row;
        int kind;     // WallKindIndex after, -1: unchanged
        int material; // WallMaterialIndex after, -1: unchanged
        int tool;     // ToolMode after, -1: unchanged
    };
    // The order matters, as the rows share one state. Row 17 sets material 2, and the tool rows
    // after it must all leave that value alone; rows 31 and 32 arm the same tool, 51.
    const RowCase cases[] = {
        {13, 2, -1, -1}, {12, 1, -1, -1}, {23, -1, 9, -1}, {25, -1, 8, -1},
        {17, -1, 2, -1}, {0, -1, 2, 11},  {1, -1, 2, 13},  {3, -1, 2, 31},
        {6, -1, 2, 21},  {7, -1, 2, 22},  {31, -1, 2, 51}, {32, -1, 2, 51},
    };
    for (const RowCase& c : cases) {
        WallList().Choose(c.row);
        if (c.kind >= 0) {
            EXPECT_EQ(State().WallKindIndex, c.kind) << c.row;
            EXPECT_EQ(WallList().Value(c.row), QStringLiteral("*")) << c.row;
        }
        if (c.material >= 0) {
            EXPECT_EQ(State().WallMaterialIndex, c.material) << c.row;
        }
        if (c.tool >= 0) {
            EXPECT_EQ(State().ToolMode, ToolCode{c.tool}) << c.row;
            // Row 32 arms its tool but is left out of the check for the mark.
            if (c.row != 32) {
                EXPECT_EQ(WallList().Value(c.row), QStringLiteral("*")) << c.row;
            }
        }
    }
    // The material chosen is remembered apart from the current one, which lets it return after a
    // conventional wall has set the current one to 0.
    EXPECT_EQ(wallTools->WallMaterialChosen, 2);

    // A conventional wall clears the material; the wall command brings the chosen one back.
    WallList().Choose(8);
    // The same tool number as row 0; the mode is what tells a conventional wall from an ordinary
    // one.
    EXPECT_EQ(State().ToolMode, ToolCode{11});
    EXPECT_EQ(wallTools->ConventionalWallMode, 1);
    EXPECT_EQ(State().WallMaterialIndex, 0);
    EXPECT_EQ(State().WallKindIndex, 0);
    Action(ACT_WALL_CREATE_END)->trigger();
    EXPECT_EQ(wallTools->ConventionalWallMode, 1) << "the wall end keeps it";
    Action(ACT_WALL_CREATE_SIMPLE)->trigger();
    EXPECT_EQ(wallTools->ConventionalWallMode, 0);
    EXPECT_EQ(State().WallMaterialIndex, 2);

    // The balcony row: four walls of 0.01 cm without kind or material.
    WallList().Choose(10);
    // The tool of row 1, with the thickness and the material set by the row itself.
    EXPECT_EQ(State().ToolMode, ToolCode{13});
    EXPECT_DOUBLE_EQ(State().WallThickness, 0.01);
    EXPECT_EQ(State().WallMaterialIndex, 0);

    // A drawn wall takes the palette's kind and material.
    WallList().Choose(13);
    WallList().Choose(23);
    WallList().Choose(0);
    Click(2, 2);
    Click(8, 2);
    const std::vector<Stored> stored = Records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].field1, QStringLiteral("Металл"));

    WallList().resize(320, 760);
    WallList().grab().save(kvz::test::outputPath(QStringLiteral("walls_palette.png")));
    StairsList().resize(320, 240);
    StairsList().grab().save(kvz::test::outputPath(QStringLiteral("walls_stairs_palette.png")));
}

TEST_F(ColumnStairsTest, TheCommandRowsOfTheWallPaletteLookAsTheirCommands)
{
    const std::pair<int, ActionName> rows[] = {
        {33, ACT_WALL_CONJION}, {34, ACT_WALL_BREAK},      {35, ACT_WALL_GEOM_EDIT3},
        {36, ACT_WALL_MOVE},    {37, ACT_WALL_COPY_STYLE}, {38, ACT_WALL_FROM_USEROBJ},
        {39, ACT_WALL_NOWALL},
    };
    for (const auto& [row, command] : rows) {
        const QIcon picture = project::ActionPictureIcon(command);
        // A missing picture would render as nothing, and two empty images would compare as equal,
        // so it has to be ruled out first.
        ASSERT_FALSE(picture.isNull()) << command;
        // QIcon has no comparison of its own, so both are drawn at 16 pixels and the images are
        // compared.
        EXPECT_EQ(kvz::test::RenderIcon(WallList().topLevelItem(row)->icon(0), 16),
                  kvz::test::RenderIcon(picture, 16))
            << WallList().Text(row).toStdString() << " does not look as " << command;
    }
}

TEST_F(ColumnStairsTest, SizeRowsAskAndShowTheNewValue)
{
    struct SizeCase {
        bool stairs; // the stairs palette, else the wall palette
        int row;
        const char* answer; // null: cancelled
        const char* shown;  // the row's value afterwards
    };
    // Run in order on shared settings. Row 5 is cancelled at its starting value of 40; the last
    // case cancels after row 6 was set to 120 by the case before it, so 120 must stay.
    const SizeCase cases[] = {
        {false, 29, "35", "35"}, {false, 30, "45", "45"},   {false, 2, "12.5", "12.5"},
        {false, 4, "25", "25"},  {false, 5, nullptr, "40"}, {true, 4, "30", "30"},
        {true, 5, "12", "12"},   {true, 6, "120", "120"},   {true, 6, nullptr, "120"},
    };
    for (const SizeCase& c : cases) {
        const char* answer = c.answer;
        TemplateList& list = c.stairs ? StairsList() : WallList();
        {
            // The dialog blocks inside Choose, so the answer has to be waiting before the row is
            // chosen. The inner block ends its life before the next case sets up another.
            const kvz::test::ModalAnswer ask([answer](QWidget* w) {
                auto* form = qobject_cast<AskDistForm*>(w);
                ASSERT_TRUE(form);
                if (answer) {
                    form->SetAnswerText(QString::fromLatin1(answer));
                    form->ButtonOK->click();
                } else {
                    // A value is typed before cancelling, so a dialog that stored its text in
                    // spite of the cancel would show 99 in the row.
                    form->SetAnswerText(QStringLiteral("99"));
                    form->ButtonCancel->click();
                }
            });
            list.Choose(c.row);
        }
        EXPECT_EQ(list.Value(c.row), QString::fromLatin1(c.shown)) << c.row;
    }
    // The rows show text; these lines check that the values also reached the state the tools read.
    EXPECT_DOUBLE_EQ(State().ColumnSize1, 35);
    EXPECT_DOUBLE_EQ(State().ColumnSize2, 45);
    EXPECT_DOUBLE_EQ(State().WallThickness, 12.5);
    // The thickness is held in the parameter panel as well, and both places must agree.
    EXPECT_EQ(Panel().EditWallThick->text(), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(State().WallThicknessEnd, 40);
    EXPECT_DOUBLE_EQ(State().StairsStepLength, 30);
    EXPECT_EQ(State().StairsStepCount, 12);
    EXPECT_DOUBLE_EQ(State().StairsWidth, 120);

    // The truncated-stairs switch.
    StairsList().Choose(7);
    EXPECT_TRUE(State().StairsFlag);
    EXPECT_EQ(StairsList().Value(7), QStringLiteral("*"));
    StairsList().Choose(7);
    EXPECT_FALSE(State().StairsFlag);
    EXPECT_EQ(StairsList().Value(7), QString());
}

TEST_F(ColumnStairsTest, SideSelectorStepsTheSideAndRedrawsThePreviewOfTheArmedTool)
{
    WallList().Choose(0);
    const ActionName expected[] = {ACT_WALL_POS_DOWN, ACT_WALL_POS_CENTER, ACT_WALL_POS_UP};
    for (int i = 0; i < 3; ++i) {
        Action(ACT_WALLPOS_SELECTOR)->trigger();
        // Three presses run through 1, 2 and back to 0, and the checked side command follows:
        // down, centre, up.
        EXPECT_EQ(State().WallPosition, (i + 1) % 3);
        EXPECT_TRUE(Action(expected[i])->isChecked()) << expected[i];
    }
    EXPECT_EQ(Action(ACT_WALLPOS_SELECTOR)->shortcut(), QKeySequence(Qt::Key_F3));

    WallList().Choose(27);
    Move(3, 3);
    // Clears the preview drawn by the move, so the one found next can only come from the selector.
    Map().TrackingLayer().Clear();
    Action(ACT_WALLPOS_SELECTOR)->trigger();
    ASSERT_EQ(Map().TrackingLayer().Count(), 1);
    EXPECT_NEAR(Map().TrackingLayer().Item(1)->Bounds().CenterPoint().X, 3, 0.05);
    EXPECT_EQ(State().WallPosition, 0) << "columns have no side";

    // A door tool: the side steps and the door preview is drawn again at the mouse.
    std::vector<engine::Point> previews;
    // Registered with a preview and no other handler. It records the points in a list of this
    // test, which shows where and how often the selector asked for a redraw.
    editor.Tools().Register(ToolCode{301}, {.preview = [&previews](bool, double x, double y) {
                                previews.push_back({x, y});
                            }});
    tools.ArmTool(ToolCode{301});
    // The redraw takes its place from the real pointer and not from the last move event, so the
    // pointer itself is moved. Rounding to whole pixels explains the tolerance of 0.1.
    QCursor::setPos(Map().mapToGlobal(At(6, 4).toPoint()));
    Action(ACT_WALLPOS_SELECTOR)->trigger();
    EXPECT_EQ(State().WallPosition, 1);
    // Exactly one: arming the tool draws no preview, and the selector asks for it once.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_NEAR(previews[0].X, 6, 0.1);
    EXPECT_NEAR(previews[0].Y, 4, 0.1);
}

} // namespace
