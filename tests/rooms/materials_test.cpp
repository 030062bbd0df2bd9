/*
 * Drives the material panel through the room tools on a site plan, floor 99, then reads the
 * dataset blago_99 to see what was written. Structure adds an object, and Show selects it and
 * fills the panels; for a named object of the plan the first view makes its amenity record. Two
 * ids are in play: the row id returned by Structure serves the selection, while the text in id_
 * ties the object to its record through objid. Refused actions are checked by the messages
 * collected in editor->refusals.
 */
#include "rooms/info_panel.h"
#include "rooms/material_panel.h"
#include "tests/rooms/room_tools_fixture.h"
#include "tests/support/refused_writes.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace rooms;
using namespace rooms::test;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The site plan (floor 99) shown, with its amenity dataset.
class MaterialsTest : public RoomToolsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use the project, editor and tools
        // it prepares. A failed ASSERT in SetUp keeps the test body from running.
        RoomToolsTest::SetUp();
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
        ASSERT_TRUE(Dataset("blago_99"));
        editor->project_.floor = QStringLiteral("99");
        editor->comboFloor_.setItemText(0, U("межевой план"));
        Map().Layers().Add(Dataset("object_99"), true);
    }

    MaterialPanel& Panel() { return tools->Materials(); }

    // The level decides which rows the panel gets: house gives 20, line-el gives 18.
    qint64 Structure(const char* id, const char* name = "Сарай", const char* level = "house")
    {
        return AddObject("object_99", Box(0, 0, 4, 3),
                         {{"id_", id}, {"obj_name", U(name)}, {"level_", level}});
    }
    // Goes through the object info before the material panel, the same two steps for each view.
    // The false flags stand for the current project; the history test passes true instead.
    void Show(qint64 id)
    {
        Select("object_99", id);
        tools->ShowObjectInfo(false, false);
        tools->ShowMaterialPanel(false);
    }
    engine::RecordsetPtr Amenity(const char* objectId)
    {
        return Dataset("blago_99")->Query(engine::FieldEquals("objid", objectId));
    }
    QString AmenityField(const char* objectId, const char* field)
    {
        engine::RecordsetPtr rs = Amenity(objectId);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The object id in the message tells which lookup failed.
        EXPECT_TRUE(rs && rs->MoveFirst()) << objectId;
        return rs ? rs->GetFieldValueText(QString::fromLatin1(field)) : QString();
    }
};

TEST_F(MaterialsTest, FirstViewMakesTheAmenityRecordOnce)
{
    const qint64 id = Structure("2000001");
    Show(id);
    // isVisibleTo asks about visibility relative to the panel, so the check works although the
    // panel itself is not on screen.
    EXPECT_TRUE(Panel().PanelMaterialBody->isVisibleTo(&Panel()));
    EXPECT_EQ(Panel().EMaterialObject->text(), U("сарай"));
    EXPECT_EQ(Panel().EMaterialObjID->text(), QStringLiteral("2000001"));
    EXPECT_EQ(Panel().RowCount(), 20);
    EXPECT_TRUE(Panel().BMaterialSave->isEnabled());
    engine::RecordsetPtr rs = Amenity("2000001");
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText("id_").size(), 7);
    const engine::GeometryPtr g = rs->GetGeometry();
    ASSERT_EQ(g->GeometryType(), engine::kGeoPoint);
    // The record gets a point far away from the 4 by 3 box of its object, so its geometry says
    // nothing about where the object lies.
    EXPECT_EQ(g->InnerPoint(), (engine::Point{-9999.0, -9999.0}));
    // A second view has to find the existing record; a count of 2 would mean that each view adds
    // one.
    Show(id);
    EXPECT_EQ(Dataset("blago_99")->RecordCount(), 1);

    // Saved through the grid.
    Panel().SetValue(Panel().RowOf("elektr"), QStringLiteral("45"));
    Panel().SetValue(Panel().RowOf("steny"), U("кирпич"));
    Panel().BMaterialSave->click();
    EXPECT_EQ(AmenityField("2000001", "elektr"), QStringLiteral("45"));
    EXPECT_EQ(AmenityField("2000001", "steny"), U("кирпич"));

    // The same record under the rows of a line once the kind changed.
    tools->SetInfoLevel(8); // "Линейный"
    // The kind changes the rows from 20 to 9, but the values still come from the same record, so a
    // field present in both sets keeps its text.
    EXPECT_EQ(Panel().RowCount(), 9);
    EXPECT_EQ(Panel().Value(Panel().RowOf("steny")), U("кирпич"));
    EXPECT_EQ(Dataset("blago_99")->RecordCount(), 1);
}

TEST_F(MaterialsTest, NoPanelForUnnamedObjectsOrOtherFloors)
{
    // No obj_name is set, which alone keeps the panel hidden and the dataset empty.
    const qint64 unnamed = AddObject("object_99", Box(0, 0, 1, 1), {{"id_", "2000002"}});
    Show(unnamed);
    EXPECT_FALSE(Panel().PanelMaterialBody->isVisibleTo(&Panel()));
    EXPECT_EQ(Dataset("blago_99")->RecordCount(), 0);
    // This one has a name but lies on the layer of another floor, so the name is not enough.
    const qint64 other = AddObject("object_1", Box(0, 0, 1, 1), {{"obj_name", U("Сарай")}});
    Select("object_1", other);
    tools->ShowMaterialPanel(false);
    EXPECT_FALSE(Panel().PanelMaterialBody->isVisibleTo(&Panel()));
    // With no page shown there is no object to save for, and the save reports that by returning
    // false.
    EXPECT_FALSE(tools->SaveMaterialInfo());
}

TEST_F(MaterialsTest, PowerLineRowsOfferTheirLists)
{
    const qint64 id = Structure("2000003", "ЛЭП", "line-el");
    Show(id);
    ASSERT_EQ(Panel().RowCount(), 18);
    // Rows are looked up by field name, since their positions differ from kind to kind.
    const int poles = Panel().RowOf("field5");
    tools->GridMaterialMouseDown(poles, 2, true);
    ASSERT_TRUE(Panel().ComboBoxMaterialType->isVisibleTo(&Panel()));
    EXPECT_EQ(Panel().ComboBoxMaterialType->count(), 5);
    // The handler was called directly, without a real mouse press to move the current cell, so the
    // cell is set here before a list entry is picked.
    Panel().GridMaterial->setCurrentCell(poles, 2);
    Panel().ComboBoxMaterialType->setCurrentIndex(2);
    EXPECT_EQ(Panel().Value(poles), U("железнобетонные"));
    // The cable list is empty: no drop-down.
    tools->GridMaterialMouseDown(Panel().RowOf("field7"), 2, true);
    EXPECT_FALSE(Panel().ComboBoxMaterialType->isVisibleTo(&Panel()));
}

TEST_F(MaterialsTest, SaveWritesTheRecordOfTheShownObjectOnly)
{
    const qint64 a = Structure("2000004");
    Show(a);
    // The page's object is kept, whatever the edit shows.
    Panel().EMaterialObjID->setText(QStringLiteral("' or 1=1 --"));
    Panel().SetValue(Panel().RowOf("gaz"), QStringLiteral("12"));
    ASSERT_TRUE(tools->SaveMaterialInfo());
    // The edit no longer holds an id, so the value can reach record 2000004 only if the save uses
    // the object remembered when the page was filled.
    EXPECT_EQ(AmenityField("2000004", "gaz"), QStringLiteral("12"));
    // Its record gone: refused, nothing written elsewhere.
    ASSERT_TRUE(Amenity("2000004")->DeleteRecords());
    EXPECT_FALSE(tools->SaveMaterialInfo());
    EXPECT_EQ(editor->refusals.last(),
              U("Невозможно выполнить: У выделенного объекта нет материалов."));
}

TEST_F(MaterialsTest, CopyRefusals)
{
    // The refusals are met one after another: nothing selected, two objects, a wrong layer, no
    // amenity record. Each step removes the previous obstacle and meets the next.
    tools->ACT_MATERIAL_COPYExecute();
    EXPECT_EQ(editor->refusals.last(), U("Невозможно выполнить: Не выделен 1 объект."));
    const qint64 a = Structure("2000005");
    const qint64 b = Structure("2000006");
    Select("object_99", a);
    // Adds to the selection made above instead of replacing it, which gives two objects and the
    // same message as none.
    Map().Selection().Add(b);
    tools->ACT_MATERIAL_COPYExecute();
    EXPECT_EQ(editor->refusals.last(), U("Невозможно выполнить: Не выделен 1 объект."));
    const qint64 ordinary = AddObject("object_1", Box(0, 0, 1, 1), {});
    Select("object_1", ordinary);
    tools->ACT_MATERIAL_COPYExecute();
    EXPECT_EQ(editor->refusals.last(), U("Невозможно выполнить: Объект не на слое схемы участка."));
    Select("object_99", a); // never shown: no amenity record
    tools->ACT_MATERIAL_COPYExecute();
    EXPECT_EQ(editor->refusals.last(),
              U("Невозможно выполнить: У выделенного объекта нет материалов."));
    // Each copy above was refused, so there is still nothing to paste.
    tools->ACT_MATERIAL_PASTEExecute();
    EXPECT_EQ(editor->refusals.last(), U("Невозможно выполнить: Не скопированы материалы."));
}

TEST_F(MaterialsTest, PasteOntoObjectsWithRecordsAndCutToEachFieldsWidth)
{
    const qint64 source = Structure("3000001");
    Show(source);
    // The lengths are chosen around the field widths: 40 characters fit, while 250 are too many
    // for the 200 that a pasted record keeps. The carriage return in vodopr checks that a line
    // break inside a value survives.
    const QString walls(40, QLatin1Char('w'));
    const QString other(250, QLatin1Char('o'));
    Panel().SetValue(Panel().RowOf("steny"), walls);
    Panel().SetValue(Panel().RowOf("other"), other);
    Panel().SetValue(Panel().RowOf("vodopr"), U("центр.\rавто"));
    ASSERT_TRUE(tools->SaveMaterialInfo());
    Select("object_99", source);
    tools->ACT_MATERIAL_COPYExecute();
    ASSERT_EQ(tools->Clipboard().size(), 40u); // onerow is not a field of these records

    std::vector<qint64> targets;
    const char* ids[] = {"3000002", "3000003", "3000004", "3000005", "3000006"};
    for (const char* id : ids)
        targets.push_back(Structure(id));
    // Viewing is what creates the records, so 3000003 and 3000005 get one and the other three
    // targets stay without.
    Show(targets[1]);
    Show(targets[3]); // two of the five have amenity records
    // The last view left one object selected. The selection is emptied and tied to the dataset
    // again before all five targets are added.
    Map().Selection().Clear();
    Map().Selection().SetDataset(Dataset("object_99"));
    for (qint64 t : targets)
        Map().Selection().Add(t);
    tools->ACT_MATERIAL_PASTEExecute();

    EXPECT_EQ(AmenityField("3000003", "steny"), walls); // its field holds 150
    // Cut on pasting, not on saving: the source still has its 250 characters at the end of the
    // test.
    EXPECT_EQ(AmenityField("3000003", "other").size(), 200);
    EXPECT_EQ(AmenityField("3000003", "vodopr"), U("центр.\rавто"));
    EXPECT_EQ(AmenityField("3000005", "steny"), walls);
    // Pasting fills existing records and skips objects without one; it doesn't create them.
    for (const char* id : {"3000002", "3000004", "3000006"})
        EXPECT_EQ(Amenity(id)->RecordCount(), 0) << id;
    EXPECT_EQ(AmenityField("3000001", "other").size(), 250); // the source keeps what it had
}

TEST_F(MaterialsTest, ARefusedFirstRecordHidesThePageWithARefusalOnce)
{
    const qint64 id = Structure("5000001");
    const engine::DatasetPtr amenities = Dataset("blago_99");
    // Inserts alone are refused, so the failure hits the making of the record.
    ASSERT_TRUE(kvz::test::RefuseWrites(*amenities, kvz::test::Write::Insert));
    // Emptied so that the whole list can be compared below. Looking at the last entry alone would
    // not show a message reported twice.
    editor->refusals.clear();
    Show(id);
    EXPECT_FALSE(Panel().PanelMaterialBody->isVisibleTo(&Panel()));
    EXPECT_FALSE(Panel().BMaterialSave->isEnabled());
    EXPECT_EQ(
        editor->refusals,
        QStringList{U("Невозможно выполнить: Не удалось создать запись материалов объекта.")});
    EXPECT_EQ(amenities->RecordCount(), 0);
    EXPECT_FALSE(tools->SaveMaterialInfo()) << "nothing to save into";

    // Once the project takes writes again, the next view makes the record.
    ASSERT_TRUE(kvz::test::AllowWrites(*amenities));
    // The failed view leaves nothing behind that blocks a later one: the same object gets its
    // record and its page.
    Show(id);
    EXPECT_TRUE(Panel().PanelMaterialBody->isVisibleTo(&Panel()));
    EXPECT_EQ(amenities->RecordCount(), 1);
}

TEST_F(MaterialsTest, AnObjectOfTheHistoryProjectGetsNoRecordThere)
{
    OpenHistoryProject(99);
    ASSERT_TRUE(histKvz);
    // The condition is never true, so the recordset is empty and serves just for adding the
    // object.
    engine::RecordsetPtr rs = histKvz->Datasets().Item("object_99")->Query("-1>0");
    ASSERT_TRUE(rs->AddNew(Box(0, 0, 2, 2)));
    rs->SetFieldValue("id_", "6000001");
    rs->SetFieldValue("obj_name", U("Сарай"));
    rs->SetFieldValue("level_", "house");
    ASSERT_TRUE(rs->Update());
    // Comes before the view because Modified() is checked afterwards: a change left over from
    // adding the object must not be mistaken for one made by the view.
    ASSERT_TRUE(histKvz->Operation43());
    editor->project_.histFloor = QStringLiteral("99");
    // The last argument selects in the history project, where the row id belongs. The two calls
    // below pass true for the same reason.
    Select("object_99", rs->GetID(), true);
    tools->ShowObjectInfo(false, true);
    tools->ShowMaterialPanel(true);
    EXPECT_EQ(Panel().EMaterialObjID->text(), QStringLiteral("6000001"));
    EXPECT_EQ(Panel().RowCount(), 20) << "the rows are shown, empty";
    EXPECT_EQ(histKvz->Datasets().Item("blago_99")->RecordCount(), 0);
    EXPECT_FALSE(histKvz->Modified());
    // With no record behind the rows there is nothing to save into, so the button stays off
    // although the object is shown.
    EXPECT_FALSE(Panel().BMaterialSave->isEnabled());
    EXPECT_EQ(Dataset("blago_99")->RecordCount(), 0) << "nor in the project";
}

TEST_F(MaterialsTest, TheValueColumnTakesTheRestOfTheGridWhereverTheGridIsSized)
{
    // The panel on its page of the side panel, filled while another page is in front, then
    // brought to the front, then made wider and narrower.
    QTabWidget tabs;
    tabs.addTab(new QWidget, U("Инфо"));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Adding the panel to the layout makes it a child of the page, and so of the local tabs, until
    // it is taken out again at the end.
    layout->addWidget(&Panel());
    tabs.addTab(page, U("Благоус."));
    tabs.resize(360, 500);
    tabs.show();
    QApplication::processEvents();
    // The first tab is in front, so the grid is filled before its page has been laid out at its
    // final size.
    Show(Structure("4000001"));
    QApplication::processEvents();
    tabs.setCurrentIndex(1);
    QApplication::processEvents();
    QTableWidget& grid = *Panel().GridMaterial;
    ASSERT_TRUE(grid.isVisible());
    for (int width : {360, 520, 300}) {
        // The first width is the one the tabs already have, so that pass checks the columns as
        // they are after the page came to the front, without help from a resize.
        if (width != tabs.width())
            tabs.resize(width, 500);
        // Layout and resize events have to be delivered before the column widths are read.
        QApplication::processEvents();
        // The value column is what remains after column 1 and 25 pixels: a grid of 340 with a
        // column 1 of 150 would leave 165.
        EXPECT_EQ(grid.columnWidth(2), grid.width() - grid.columnWidth(1) - 25) << width;
        EXPECT_GT(grid.columnWidth(2), 80) << width;
    }
    tabs.grab().save(kvz::test::outputPath(QStringLiteral("rooms_materials_grid.png")));
    layout->removeWidget(&Panel());
    // removeWidget leaves the parent unchanged. Without this line the tabs would delete the panel
    // on leaving the test, while the tools still refer to it.
    Panel().setParent(nullptr);
}

} // namespace
