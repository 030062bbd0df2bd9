// "Печать планов": the layers around the preview, the stored plan view, the project texts, the
// working layout between two commands, and the page as the user sees it.

#include "tests/output/print_fixture.h"

#include "common/date_routines.h"
#include "common/ini_file.h"
#include "engine/layout_control.h"
#include "engine/stored_maps.h"
#include "output/print_command.h"
#include "output/print_layer_hiding.h"
#include "output/print_preview.h"
#include "project/action_names.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QListWidget>

using namespace project::action_names;

namespace kvz::test {
namespace {

using namespace output;

// Each test gets a new editor and a new command. The command is declared after the editor it
// refers to, so it is also destroyed before it.
class PrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first: the dataset, the layers and the floor number used below do not exist until
        // the project is made.
        editor.MakeProject();
        // A red room of 4 x 3 m about (10, 20) on the plan, and the view on it at 1:100.
        engine::GeoRegion room(engine::Points{{8, 18.5}, {12, 18.5}, {12, 21.5}, {8, 21.5}});
        engine::Style red;
        red.FillStyle = 0;
        red.FillColor = 0x0000FF;
        room.SetStyle(red);
        auto rs = editor.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(room) && rs->Update());
        editor.map->resize(800, 600);
        editor.map->SetViewScale(0.01);
        // The middle of the room, from 8 to 12 across and 18.5 to 21.5 up. The same point is later
        // expected as PlanCenterX and PlanCenterY and as the centre of the map on the page.
        editor.map->SetCenter({10, 20});
        editor.map->Refresh();

        // The DATA section serves the whole project and LAYER_1 the floor with number 1. Town,
        // street and house are stored apart, and the test expects them joined into one address of
        // two lines.
        const QString dat = editor.state.DatFilePath;
        common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Gorod"),
                               QStringLiteral("г. Клин"));
        common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Ulica"),
                               QStringLiteral("Ленина"));
        common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Dom"),
                               QStringLiteral("5"));
        common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Proveril"),
                               QStringLiteral("Петров"));
        common::IniWriteString(dat, QStringLiteral("LAYER_1"), QStringLiteral("Kvartira"),
                               QStringLiteral("7"));
        // A basement instead of a numbered floor: the test expects it to be turned into the title
        // "Подвальный этаж".
        editor.comboFloor->setItemText(0, QStringLiteral("А; подвал; 7 кв"));
        // The only template in the folder, so row 0 of the preview's list is certain to be this
        // one.
        editor.CopyTemplate(QStringLiteral("План этажа А4.lyt"));
        command.CreateActions();
    }
    engine::Layer* L(const char* name) { return editor.Layer(QString::fromUtf8(name)); }

    PrintEditor editor;
    PrintCommand command{editor};
};

TEST_F(PrintCommandTest, LayersAroundThePreviewAndThePlanOnThePage)
{
    // The sides start out different on purpose. On the left the grid is on and the distances are
    // off, on the right the grid is off, so the checks at the end can tell which of the two layers
    // decides for its side.
    L("grid_left@kvz")->SetVisible(true);
    L("dist_left@kvz")->SetVisible(false);
    L("grid_right@kvz")->SetVisible(false);
    L("room_1@kvz")->SetVisible(false);
    L("x_1@kvz")->SetVisible(true);
    ASSERT_TRUE(editor.Actions().Action(ACT_PRINT));

    bool shown = false;
    // Has to be set up before Execute, which does not return while the preview is open. The checks
    // inside therefore run in the middle of the command, with the layers hidden.
    WhenModal<TFormPrintPreview>([&](TFormPrintPreview* preview) {
        shown = true;
        for (const char* name : {"grid_top@kvz", "dist_top@kvz", "grid_left@kvz", "x_1@kvz",
                                 "room_1@kvz", "cosmetic_1@kvz"})
            EXPECT_FALSE(L(name)->Visible()) << name;
        EXPECT_TRUE(preview->MessageHookAttached());
        ASSERT_TRUE(editor.ws.Maps().Item(QStringLiteral("План")));
        EXPECT_EQ(editor.ws.Maps().Count(), 1);

        const PrintParameters& p = preview->Parameters();
        EXPECT_EQ(p.Address, QStringLiteral("г. Клин,  \r\n ул. Ленина, Д.5"));
        EXPECT_EQ(p.FloorTitle, QStringLiteral("Подвальный этаж"));
        EXPECT_EQ(p.Kvartira, QStringLiteral("7"));
        EXPECT_EQ(p.Litera, QStringLiteral("А"));
        EXPECT_EQ(p.Proveril, QStringLiteral("Петров"));
        // No date was written to the project file, so today's is expected.
        EXPECT_EQ(p.DateInv, common::TodayText());
        EXPECT_EQ(p.PlanCenterX, 10);
        EXPECT_EQ(p.PlanCenterY, 20);

        // The user picks the template: its map shows the plan about the view's centre.
        preview->ListBoxTempl()->setCurrentRow(0);
        engine::LayoutControl& layout = *preview->QuonLayout1();
        engine::LytMap* map = nullptr;
        // Layout elements are numbered from 1, so the last index is Count itself; the loop ends at
        // the first map.
        for (int i = 1; i <= layout.Elements().Count() && !map; ++i)
            map = dynamic_cast<engine::LytMap*>(layout.Elements().Item(i));
        ASSERT_TRUE(map);
        EXPECT_EQ(map->Center(), (engine::Point{10, 20}));
        // An A4 page at 96 dpi: 210 mm / 25.4 * 96 is about 794 pixels, and 297 mm gives about
        // 1123. The layout measures in tenths of a millimetre, hence 2100 by 2970.
        QImage page(794, 1123, QImage::Format_RGB32);
        ASSERT_TRUE(layout.OutputToImage(page, {0, 0, 2100, 2970}, 1.0, false));
        page.save(outputPath(QStringLiteral("print_command_page.png")));
        // Turns tenths of a millimetre into pixels, with 254 of them to the inch: 1000 becomes
        // about 378. The map is centred on the room, so this pixel must lie inside the red fill.
        const QPointF centre(map->Bounds().CenterX() * 96 / 254,
                             map->Bounds().CenterY() * 96 / 254);
        const QColor c = page.pixelColor(centre.toPoint());
        EXPECT_TRUE(c.red() > 200 && c.green() < 60) << c.name().toStdString();
        // The marked texts show the project's values.
        bool address = false, floor = false;
        // Both flags start false, so a template without one of the named texts fails just as a
        // wrong text does.
        for (int i = 1; i <= layout.Elements().Count(); ++i) {
            auto* t = dynamic_cast<engine::LytText*>(layout.Elements().Item(i));
            if (t && t->Name() == QStringLiteral("Адрес"))
                address = t->Text() == p.Address;
            if (t && t->Name() == QStringLiteral("Этаж"))
                floor = t->Text() == QStringLiteral("Подвальный этаж");
        }
        EXPECT_TRUE(address);
        EXPECT_TRUE(floor);
        preview->grab().save(outputPath(QStringLiteral("print_preview_window.png")));
        // Ends the modal loop; without it Execute would not return.
        preview->reject();
    });
    editor.Actions().Execute(ACT_PRINT);
    ASSERT_TRUE(shown);

    // Afterwards: each side as its grid layer was, the others as they were.
    EXPECT_TRUE(L("grid_left@kvz")->Visible());
    // Was off before the command and comes back on, because grid_left was on.
    EXPECT_TRUE(L("dist_left@kvz")->Visible());
    EXPECT_FALSE(L("grid_right@kvz")->Visible());
    EXPECT_FALSE(L("dist_right@kvz")->Visible());
    EXPECT_TRUE(L("x_1@kvz")->Visible());
    EXPECT_FALSE(L("room_1@kvz")->Visible());
    EXPECT_TRUE(L("cosmetic_1@kvz")->Visible());
    EXPECT_FALSE(command.FormPrintPreview().MessageHookAttached());
    // The working file has to outlive the first preview, since the second run below starts from
    // it.
    EXPECT_TRUE(QFile::exists(QDir(editor.session).filePath(QStringLiteral("temp.lyt"))));

    // The next command reopens the layout shown last, through the working file.
    editor.map->SetCenter({30, 40});
    L("room_1@kvz")->SetVisible(true);
    editor.Actions().Action(ACT_ROOM_PRINT)->setChecked(true);
    WhenModal<TFormPrintPreview>([&](TFormPrintPreview* preview) {
        EXPECT_TRUE(L("room_1@kvz")->Visible()); // printed with the rooms
        engine::LayoutControl& layout = *preview->QuonLayout1();
        // No template row is chosen this time, so the elements can only come from the layout that
        // was reopened.
        EXPECT_GT(layout.Elements().Count(), 5);
        for (int i = 1; i <= layout.Elements().Count(); ++i) {
            if (auto* map = dynamic_cast<engine::LytMap*>(layout.Elements().Item(i))) {
                EXPECT_EQ(map->Center(), (engine::Point{30, 40}));
            }
        }
        // The working file is not a template: no history step to undo into.
        EXPECT_FALSE(preview->History().FindUndoStep(preview->TemplatePath()));
        preview->reject();
    });
    command.ACT_PRINTExecute();
    EXPECT_TRUE(L("room_1@kvz")->Visible());
}

// The layer removed is one of the last a grid side needs, yet the layers of the other sides must
// still be visible. This holds only if the command looks for all of them before it hides the
// first.
TEST_F(PrintCommandTest, AMissingLayerStopsBeforeAnythingIsHidden)
{
    ASSERT_TRUE(editor.map->Layers().Remove(QStringLiteral("dist_right@kvz")));
    // Takes the error message that would otherwise open a box and wait for a click. No preview is
    // awaited, since the command has to return before opening one.
    PrintMessageRecorder messages;
    command.ACT_PRINTExecute();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.front().contains(QStringLiteral("dist_right@kvz")));
    for (const char* name : {"grid_top@kvz", "dist_top@kvz", "x_1@kvz", "room_1@kvz"})
        EXPECT_TRUE(L(name)->Visible()) << name;
}

TEST_F(PrintCommandTest, HidingLeavesTheRoomsWhenTheyArePrinted)
{
    // Hide still succeeds without the cosmetic layer, so that one is optional, unlike the distance
    // layers.
    editor.map->Layers().Remove(QStringLiteral("cosmetic_1@kvz"));
    OutputLayerHiding hiding;
    ASSERT_TRUE(hiding.Hide(*editor.map, QStringLiteral("1"), true));
    EXPECT_TRUE(L("room_1@kvz")->Visible());
    EXPECT_FALSE(L("x_1@kvz")->Visible());
    hiding.Restore();
    EXPECT_TRUE(L("x_1@kvz")->Visible());
    {
        // Restore is not called here: leaving the block must bring the room layer back through the
        // destructor.
        OutputLayerHiding scoped;
        ASSERT_TRUE(scoped.Hide(*editor.map, QStringLiteral("1"), false));
        EXPECT_FALSE(L("room_1@kvz")->Visible());
    }
    EXPECT_TRUE(L("room_1@kvz")->Visible());
}

} // namespace
} // namespace kvz::test
