// Doors, windows and openings from the user's side: a wall drawn on the real map, the door
// tool armed from its command, the preview under the cursor, the click that stores the record
// in one step, the palettes, the rebuild after the information panel changed the kind, and
// the plan as it is drawn.

#include "tests/project/tool_fixture.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"
#include "tests/walls/wall_pass.h"

#include "engine/filter.h"
#include "engine/geometry_group.h"
#include "walls/length_dialog.h"
#include "walls/opening_tools.h"
#include "walls/wall_tools.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace project::action_names;

using namespace project;
using kvz::test::ToolTest;
using walls::OpeningFamily;

namespace {

class OpeningRoadTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // The template pages the palettes go on.
        for (const char* name : {"TabSheetDoor", "TabSheetWindow", "TabSheetEmpty"}) {
            auto* page = new QWidget(&editor.window);
            page->setObjectName(QString::fromLatin1(name));
            new QVBoxLayout(page);
        }
        wallTools = std::make_unique<walls::WallTools>(editor);
        editor.services().Install(static_cast<WallServices*>(wallTools.get()));
        wallTools->CreateActions();
        wallTools->RegisterTools();
        openings = std::make_unique<walls::OpeningTools>(editor);
        openings->CreateActions();
        openings->CreatePalettes();
        openings->RegisterTools();
    }
    void TearDown() override
    {
        editor.services().Install(static_cast<WallServices*>(nullptr));
        openings.reset();
        wallTools.reset();
        ToolTest::TearDown();
    }

    void WaitForPass() { ::walls::test::WaitForWallPass(*wallTools); }
    int OfType(const char* type) const
    {
        return Count("object_1",
                     engine::FieldEquals(QStringLiteral("type_"), QString::fromLatin1(type)));
    }
    engine::RecordsetPtr Record(qint64 id) const
    {
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(engine::QmIdEquals(id));
        if (rs)
            rs->MoveFirst();
        return rs;
    }
    // A wall 20 cm thick from (2, 2) to (9, 2), its face along y = 2, the wall above it.
    void DrawWall()
    {
        wallTools->WallMaterialChosen = 2; // brick, so that the wall layer fills it
        Action(ACT_WALL_CREATE_SIMPLE)->trigger();
        Click(2, 2);
        Click(9, 2);
        ASSERT_EQ(OfType("wall"), 1);
        WaitForPass();
    }
    QString PaletteMark(OpeningFamily family, int row) const
    {
        const QTreeWidgetItem* item = openings->Palette(family)->topLevelItem(row);
        return item ? item->text(2) : QStringLiteral("?");
    }
    QRgb PixelAt(const QImage& image, double x, double y) const
    {
        const QPointF p = editor.map->MapToPixel({x, y});
        return image.pixel(qRound(p.x()), qRound(p.y()));
    }

    std::unique_ptr<walls::WallTools> wallTools;
    std::unique_ptr<walls::OpeningTools> openings;
};

} // namespace

TEST_F(OpeningRoadTest, ADoorClickedIntoAWallIsOneStepAndShowsAsAHole)
{
    DrawWall();
    const int stepsBefore = Steps();

    ASSERT_NE(Action(ACT_CREATE_DOOR_SIMPLE), nullptr);
    Action(ACT_CREATE_DOOR_SIMPLE)->trigger();
    EXPECT_EQ(State().ToolMode, walls::kToolDoor);
    EXPECT_EQ(State().DoorKindIndex, 1);
    EXPECT_EQ(Map().Action(), engine::kActionTrackClicks);
    EXPECT_EQ(editor.StatusText(kStatusTool), QStringLiteral("Текущий инструмент: Создание двери"));
    EXPECT_TRUE(Action(ACT_CREATE_DOOR_SIMPLE)->isChecked());
    EXPECT_FALSE(Action(ACT_WALL_CREATE_SIMPLE)->isChecked());
    EXPECT_EQ(PaletteMark(OpeningFamily::Door, 0), QStringLiteral("*"));

    // The preview follows the cursor: the footprint, its four measurements and their lines.
    Move(4, 2.1);
    EXPECT_EQ(Map().TrackingLayer().Count(), 3);
    Map().grab().save(kvz::test::outputPath(QStringLiteral("openings_door_preview.png")));
    Move(4, 6);
    EXPECT_EQ(Map().TrackingLayer().Count(), 0) << "off the wall nothing is shown";
    Move(8.5, 2.1);
    EXPECT_EQ(Map().TrackingLayer().Count(), 0) << "too near the wall's end for 85 cm";

    Click(4, 2.1);
    ASSERT_EQ(OfType("door"), 1);
    EXPECT_EQ(Steps(), stepsBefore + 1);
    ASSERT_EQ(Map().Selection().Count(), 1);
    const qint64 doorId = Map().Selection().IDs().front();
    auto door = Record(doorId);
    ASSERT_TRUE(door && !door->IsEOF());
    EXPECT_EQ(door->GetFieldValueText(QStringLiteral("type_")), QStringLiteral("door"));
    EXPECT_EQ(door->GetFieldValueText(QStringLiteral("obj_name")), QStringLiteral("Распашная"));
    EXPECT_EQ(door->GetFieldValueText(QStringLiteral("id_")).size(), 7);
    EXPECT_EQ(door->GetFieldValueText(QStringLiteral("field2")), QStringLiteral("NULL"));
    const engine::GeometryPtr symbol = door->GetGeometry();
    ASSERT_EQ(symbol->GeometryType(), engine::kGeoRegion);
    const auto footprint = walls::OpeningFootprint(*symbol, QStringLiteral("door"));
    ASSERT_TRUE(footprint);
    EXPECT_NEAR(footprint->Bounds().Left, 4, 1e-9);
    EXPECT_NEAR(footprint->Bounds().Width(), 0.85, 1e-9);
    EXPECT_NEAR(footprint->Bounds().Height(), 0.2, 1e-9) << "across the whole thickness";
    EXPECT_GT(rooms.infoShown, 0) << "the information panel shows the new door";
    EXPECT_EQ(State().ToolMode, walls::kToolDoor) << "the tool waits for the next door";
    EXPECT_TRUE(State().ToolArmed);

    // A window and an empty opening through the palettes, each its own step although the
    // opening before is still selected.
    openings->PaletteRowChosen(OpeningFamily::Window, 1);
    EXPECT_EQ(State().ToolMode, walls::kToolWindow);
    EXPECT_EQ(PaletteMark(OpeningFamily::Window, 1), QStringLiteral("*"));
    EXPECT_EQ(PaletteMark(OpeningFamily::Door, 0), QString()) << "arming cleared the marks";
    Click(6, 2.05);
    openings->PaletteRowChosen(OpeningFamily::Empty, 1);
    Click(2.3, 2.15);
    EXPECT_EQ(OfType("window"), 1);
    EXPECT_EQ(OfType("empty"), 1);
    EXPECT_EQ(Steps(), stepsBefore + 3);

    // The openings do not touch the wall layer; the plan draws them over it.
    EXPECT_FALSE(wallTools->Combiner().IsArmed());
    EXPECT_EQ(Count("main_1"), 2) << "the wall and its group";
    wallTools->ApplyWallThematic(false, QStringLiteral("1"));
    Map().TrackingLayer().Clear();
    Map().Selection().Clear();
    Map().Refresh();
    const QImage plan = Map().grab().toImage();
    plan.save(kvz::test::outputPath(QStringLiteral("openings_plan.png")));
    EXPECT_EQ(qGray(PixelAt(plan, 4.2, 2.1)), 255) << "the door's hole in the wall is white";
    EXPECT_LT(qGray(PixelAt(plan, 5.2, 2.1)), 250) << "the wall beside it is filled";

    // One undo takes the last opening back, and only it.
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(OfType("empty"), 0);
    EXPECT_EQ(OfType("window"), 1);
    EXPECT_EQ(OfType("door"), 1);
    EXPECT_EQ(OfType("wall"), 1);
}

TEST_F(OpeningRoadTest, NothingIsStoredWhereNoOpeningFitsAndPreviewsFollowTheOptions)
{
    DrawWall();
    const int steps = Steps();
    Action(ACT_CREATE_WND1)->trigger();
    Click(4, 6);     // off every wall
    Click(8.8, 2.1); // too near the end for 87 cm
    State().WindowWidth = 800;
    Click(4, 2.1); // wider than the wall
    EXPECT_EQ(OfType("window"), 0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(State().ToolMode, walls::kToolWindow) << "the tool stays armed";

    // Two clicks at one place give two doors, each with its own id_.
    Action(ACT_CREATE_DOOR_SIMPLE)->trigger();
    Click(4, 2.1);
    Click(4, 2.1);
    ASSERT_EQ(OfType("door"), 2);
    auto doors = editor.Dataset(QStringLiteral("object_1"))
                     ->Query(engine::FieldEquals(QStringLiteral("type_"), QStringLiteral("door")));
    doors->MoveFirst();
    const QString firstId = doors->GetFieldValueText(QStringLiteral("id_"));
    doors->MoveNext();
    EXPECT_NE(doors->GetFieldValueText(QStringLiteral("id_")), firstId);
    Action(ACT_CREATE_WND1)->trigger();

    // Without the live measurements the preview is the footprint alone.
    State().WindowWidth = 87;
    State().TrackingInfoShow = false;
    Move(4, 2.1);
    EXPECT_EQ(Map().TrackingLayer().Count(), 1);
    State().TrackingInfoShow = true;
    Move(4, 2.1);
    EXPECT_EQ(Map().TrackingLayer().Count(), 3);

    // The niche's preview is the half of the wall nearer to the cursor.
    Action(ACT_CREATE_EMPTY3)->trigger();
    EXPECT_TRUE(Action(ACT_CREATE_EMPTY3)->isChecked());
    Move(4, 2.15);
    ASSERT_GE(Map().TrackingLayer().Count(), 1);
    const engine::Rect half = Map().TrackingLayer().Item(1)->Bounds();
    EXPECT_NEAR(half.Height(), 0.1, 0.01);
    EXPECT_NEAR(half.Top, 2.2, 0.01);
}

TEST_F(OpeningRoadTest, PalettePresetsAndTheWidthQuestion)
{
    // "Входная (85см)": a swing door of 85 cm, the width shown, the tool armed on row 0.
    State().DoorKindIndex = 4;
    State().DoorWidth = 60;
    openings->PaletteRowChosen(OpeningFamily::Door, 8);
    EXPECT_EQ(State().DoorKindIndex, 1);
    EXPECT_EQ(State().DoorWidth, 85);
    EXPECT_EQ(PaletteMark(OpeningFamily::Door, 6), QStringLiteral("85"));
    EXPECT_EQ(PaletteMark(OpeningFamily::Door, 0), QStringLiteral("*"));
    EXPECT_EQ(State().ToolMode, walls::kToolDoor);
    QTreeWidget* palette = openings->Palette(OpeningFamily::Door);
    // Three columns: the image, the row text and the value or mark.
    for (OpeningFamily family :
         {OpeningFamily::Door, OpeningFamily::Window, OpeningFamily::Empty}) {
        const QTreeWidget* list = openings->Palette(family);
        ASSERT_EQ(list->columnCount(), 3);
        EXPECT_EQ(list->columnWidth(0), 20);
        EXPECT_EQ(list->columnWidth(1), 190);
        EXPECT_EQ(list->columnWidth(2), 40);
        EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
        EXPECT_TRUE(list->topLevelItem(0)->text(0).isEmpty());
    }
    EXPECT_EQ(palette->topLevelItem(8)->text(1), QString::fromUtf8("Входная (85см)"));
    palette->parentWidget()->setGeometry(0, 0, 280, 320);
    palette->parentWidget()->show();
    palette->grab().save(kvz::test::outputPath(QStringLiteral("openings_door_palette.png")));

    // The separator does nothing.
    if (QAction* select = Action(ACT_TOOL_SELECT))
        select->trigger();
    const project::ToolCode mode = State().ToolMode;
    openings->PaletteRowChosen(OpeningFamily::Door, 7);
    EXPECT_EQ(State().ToolMode, mode);

    // "Длина, см:" asks; a cancel keeps the width and the tool, an answer shows the new width.
    QString prompt;
    const auto choose = [&](const char* text, OpeningFamily family, int row) {
        const kvz::test::ModalAnswer answer([&prompt, text](QWidget* w) {
            auto* form = qobject_cast<walls::AskDistForm*>(w);
            ASSERT_NE(form, nullptr);
            prompt = form->LabelInfo->text();
            if (text) {
                form->SetAnswerText(QString::fromLatin1(text));
                form->ButtonOK->click();
            } else {
                form->reject();
            }
        });
        openings->PaletteRowChosen(family, row);
    };
    choose(nullptr, OpeningFamily::Window, 4);
    EXPECT_EQ(prompt, QStringLiteral("Введите длину окна (см):"));
    EXPECT_EQ(State().WindowWidth, 87);
    EXPECT_EQ(State().ToolMode, mode);
    choose("150", OpeningFamily::Empty, 4);
    EXPECT_EQ(prompt, QStringLiteral("Введите длину проема (см):"));
    EXPECT_EQ(State().OpeningWidth, 150);
    EXPECT_EQ(PaletteMark(OpeningFamily::Empty, 4), QStringLiteral("150"));
    EXPECT_EQ(State().ToolMode, mode) << "the width row arms nothing";

    // The glass door: its command, its row and the stored name agree.
    Action(ACT_CREATE_DOOR_GLASS)->trigger();
    EXPECT_EQ(State().DoorKindIndex, 3);
    EXPECT_EQ(PaletteMark(OpeningFamily::Door, 1), QStringLiteral("*"));
}

TEST_F(OpeningRoadTest, RebuildAfterTheKindChangedIsOneUndoableStep)
{
    DrawWall();
    Action(ACT_CREATE_DOOR_EMPTY)->trigger();
    Click(4, 2.1);
    ASSERT_EQ(OfType("door"), 1);
    const qint64 id = Map().Selection().IDs().front();
    const int steps = Steps();

    // The information panel stored another kind; the symbol follows it.
    auto rs = Record(id);
    ASSERT_TRUE(rs->Edit());
    rs->SetFieldValue(QStringLiteral("obj_name"), QStringLiteral("Герметичная"));
    ASSERT_TRUE(rs->Update());
    State().DoorKindIndex = 1;
    wallTools->RebuildDoorGeometry(*rs);
    EXPECT_EQ(State().DoorKindIndex, 1) << "the next door's kind is untouched";
    auto sealed = Record(id)->GetGeometry();
    EXPECT_EQ(sealed->PartCount(), 5) << "footprint, two stubs, two diagonals";
    EXPECT_EQ(Steps(), steps + 1);

    // An unknown name changes nothing; a round wall's opening is refused.
    rs = Record(id);
    rs->Edit();
    rs->SetFieldValue(QStringLiteral("obj_name"), QStringLiteral("Дверь?"));
    rs->Update();
    wallTools->RebuildDoorGeometry(*rs);
    EXPECT_EQ(Record(id)->GetGeometry()->PartCount(), 5);
    rs = Record(id);
    rs->Edit();
    rs->SetFieldValue(QStringLiteral("obj_name"), QStringLiteral("Распашная"));
    rs->SetFieldValue(QStringLiteral("field2"), QStringLiteral("round"));
    rs->Update();
    wallTools->RebuildDoorGeometry(*rs);
    EXPECT_EQ(editor.refusals.value(0), QStringLiteral("Не поддерживается."));
    EXPECT_EQ(Steps(), steps + 1);

    // Undo takes the rebuilt symbol back to the empty door's stubs.
    Key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_EQ(Record(id)->GetGeometry()->PartCount(), 3);
}

TEST_F(OpeningRoadTest, ADoorInARoundWall)
{
    // A round wall of radius 2 around (10, 7).
    engine::GeoRegion ring;
    ring.AddPart(engine::GeoCircle({10, 7}, 2).Outline(100));
    ring.AddPart(engine::GeoCircle({10, 7}, 2.2).Outline(100));
    AddObject(ring, QStringLiteral("wall"), QStringLiteral("1234567"),
              {{"field2", QStringLiteral("round")}});
    wallTools->WallUpdateMessage();
    WaitForPass();

    Action(ACT_CREATE_DOOR_SIMPLE)->trigger();
    Move(10, 9.1);
    EXPECT_EQ(Map().TrackingLayer().Count(), 1) << "the span region";
    Click(10, 9.1);
    ASSERT_EQ(OfType("door"), 1);
    auto door = Record(Map().Selection().IDs().front());
    const engine::GeometryPtr symbol = door->GetGeometry();
    EXPECT_EQ(symbol->PartCount(), 2) << "the span and the line across it";
    EXPECT_GT(symbol->Bounds().Width(), 0.4);
    EXPECT_LT(symbol->Bounds().Width(), 0.85);

    Map().TrackingLayer().Clear();
    Map().Selection().Clear();
    Map().Refresh();
    Map().grab().save(kvz::test::outputPath(QStringLiteral("openings_round.png")));
}
