/*
 * Drives the object side panel through its tools and compares two places: the grid, read with
 * Value, and the stored record, read with Field, where an unset field reads "NULL". A test adds
 * records, selects one and has the panel filled; the rows then depend on the kind of that record.
 * Typed or chosen values stay in the grid until a save writes them, while a change of kind is
 * stored at once. The editor's labels_, walls_, messages and refusals collect what the tools did
 * besides, so the tests can also prove that nothing happened.
 */
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "rooms/info_panel.h"
#include "tests/rooms/room_tools_fixture.h"
#include "tests/support/refused_writes.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace project::action_names;

using namespace rooms;
using namespace rooms::test;
using engine::GeoRegion;
using engine::Points;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Rows are addressed by key because their number and order change with the kind of the shown
// record.
class InfoPanelTest : public RoomToolsTest {
protected:
    InfoPanel& Panel() { return tools->Info(); }

    // ShowObjectInfo gets no id and works on the selection, so selecting must come first.
    void Show(const char* dataset, qint64 id)
    {
        Select(dataset, id);
        tools->ShowObjectInfo(false, false);
    }
    QString Value(const char* key)
    {
        return Panel().Value(Panel().RowOf(QString::fromLatin1(key)));
    }
    void SetValue(const char* key, const QString& value)
    {
        const int row = Panel().RowOf(QString::fromLatin1(key));
        // A failed assertion leaves just this helper, not the calling test, so later checks of
        // that test may fail as a consequence.
        ASSERT_GE(row, 0) << key;
        Panel().SetValue(row, value);
    }
    // A click into the value cell of the row, and a choice in the drop-down it opens.
    void Choose(const char* key, const QString& item)
    {
        const int row = Panel().RowOf(QString::fromLatin1(key));
        ASSERT_GE(row, 0) << key;
        // The click handler is called directly and no real mouse event moves the current cell, so
        // the cell is made current by hand first.
        Panel().GridInfo->setCurrentCell(row, 2);
        tools->GridInfoMouseDown(row, 2, true);
        ASSERT_TRUE(Panel().ComboBoxInfoType->isVisibleTo(&Panel())) << key;
        const int index = Panel().ComboBoxInfoType->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        // Qt signals a change only when the index differs from the current one; choosing the item
        // already shown sets nothing off.
        Panel().ComboBoxInfoType->setCurrentIndex(index);
    }
    // Without a history object the count is 0, so callers can compare before and after without a
    // null check.
    int Steps() { return History() ? History()->Count() : 0; }
};

TEST_F(InfoPanelTest, NothingOrSeveralSelectedHidesTheBody)
{
    const qint64 a = AddObject("object_1", Box(0, 0, 1, 1), {});
    const qint64 b = AddObject("object_1", Box(2, 0, 3, 1), {});
    tools->ShowObjectInfo(false, false);
    EXPECT_FALSE(Panel().PanelInfoBody->isVisibleTo(&Panel()));
    EXPECT_TRUE(Panel().LabelEmpty->isVisibleTo(&Panel()));
    Select("object_1", a);
    // The panel wants exactly one record; a second one in the selection hides the body just as an
    // empty selection does.
    Map().Selection().Add(b);
    tools->ShowObjectInfo(false, false);
    EXPECT_FALSE(Panel().PanelInfoBody->isVisibleTo(&Panel()));
    Show("object_1", a);
    EXPECT_TRUE(Panel().PanelInfoBody->isVisibleTo(&Panel()));
    tools->HideObjectPanels();
    EXPECT_FALSE(Panel().PanelInfoBody->isVisibleTo(&Panel()));
    EXPECT_EQ(editor->project_.selectionActions.last(), false);
}

TEST_F(InfoPanelTest, ShowingARecordWritesNothingIntoIt)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 3, 2), {{"id_", "1234567"}});
    const qint64 house =
        AddObject("object_1", Box(0, 0, 3, 2), {{"id_", "1234568"}, {"level_", "house"}});
    // Taken after both records are added, so that only the showing itself could move the count.
    const int steps = Steps();
    ASSERT_TRUE(kvz->Operation43());
    Show("object_1", id);
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("(Не определен)"));
    EXPECT_TRUE(Panel().EInfoLevel->isEnabled());
    // The kinds have indexes 0 to 10: 0 stands for no kind, and tests below use 1 for a wall, 7
    // for a structure and 10 for land.
    EXPECT_EQ(Panel().EInfoLevel->count(), 11);
    // An object of no kind has just the four measurement rows; its area 3*2 is shown there with
    // four decimals.
    EXPECT_EQ(Panel().RowCount(), 4);
    EXPECT_EQ(Panel().Caption(0), U("Площадь, м2"));
    EXPECT_EQ(Panel().Value(0), QStringLiteral("6.0000"));
    EXPECT_FALSE(Panel().BInfoSave->isEnabled());
    EXPECT_FALSE(Panel().BInfoLabel->isEnabled());
    EXPECT_FALSE(Panel().BCalcByFormula->isEnabled());
    // The record stays as it was stored; nothing changed outside the edit history.
    EXPECT_EQ(Field("object_1", id, "area_user"), QStringLiteral("NULL"));
    EXPECT_EQ(Field("object_1", id, "perimeter"), QStringLiteral("NULL"));
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(kvz->Modified());

    // A structure without area and perimeter shows them computed, and only shows them.
    Show("object_1", house);
    // The 3 by 2 box gives 6.0 with one decimal and 2*(3+2) = 10.00 with two, filled in for
    // display because the fields are unset.
    EXPECT_EQ(Value("area_user"), QStringLiteral("6.0"));
    EXPECT_EQ(Value("perimeter"), QStringLiteral("10.00"));
    EXPECT_EQ(Field("object_1", house, "area_user"), QStringLiteral("NULL"));
    EXPECT_EQ(Field("object_1", house, "perimeter"), QStringLiteral("NULL"));
    EXPECT_FALSE(kvz->Modified());
}

TEST_F(InfoPanelTest, WallMaterialShownAndStoredUnderItsNames)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 6, 0.25),
                                {{"type_", "wall"}, {"field1", U("Бетон+кирпич")}, {"id_", "1"}});
    Show("object_1", id);
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("Стена"));
    // Stored and shown material names differ: the record holds "Бетон+кирпич" while the grid says
    // "Шлакоблок". Comparing grid text with the field directly would therefore be wrong for this
    // row.
    EXPECT_EQ(Value("field1"), U("Шлакоблок"));
    EXPECT_EQ(Value("perimeter2"), QStringLiteral("25")); // 100 × the smaller side
    EXPECT_TRUE(Panel().BInfoSave->isEnabled());
    EXPECT_FALSE(Panel().BCalcByFormula->isEnabled());

    // The material list offers the shown names; saving stores the stored ones.
    Choose("field1", U("Железобетон"));
    EXPECT_EQ(Value("field1"), U("Железобетон"));
    Choose("obj_name", U("Перегородка"));
    const int steps = Steps();
    tools->BInfoSaveClick();
    EXPECT_EQ(Field("object_1", id, "field1"), U("Бетон+металл"));
    EXPECT_EQ(Field("object_1", id, "obj_name"), U("Перегородка"));
    // The thickness was never typed; the computed 100 * 0.25 = 25 in the grid is stored along with
    // the edited rows.
    EXPECT_EQ(Field("object_1", id, "perimeter2"), QStringLiteral("25"));
    EXPECT_EQ(editor->walls_.updates, 1);
    EXPECT_EQ(editor->labels_.refreshedSelections, 1);
    EXPECT_EQ(Steps(), steps); // the save is no step of the edit history

    // "Шлакоблок" goes back to "Бетон+кирпич".
    Show("object_1", id);
    // Showing the record again refills the grid from the stored "Бетон+металл", so this choice
    // tests the way back from saved data.
    Choose("field1", U("Шлакоблок"));
    tools->BInfoSaveClick();
    EXPECT_EQ(Field("object_1", id, "field1"), U("Бетон+кирпич"));
}

TEST_F(InfoPanelTest, AFailedSaveSaysSoAndChangesNothing)
{
    const qint64 wall = AddObject("object_1", Box(0, 0, 6, 0.25),
                                  {{"type_", "wall"},
                                   {"obj_name", U("Перегородка")},
                                   {"field1", U("Кирпич")},
                                   {"id_", "1234569"}});
    Show("object_1", wall);
    Choose("obj_name", U("Капитальная"));
    // Only updates of this one record are refused, which makes the save fail after the grid has
    // been read.
    ASSERT_TRUE(kvz::test::RefuseWrites(*Dataset("object_1"), kvz::test::Write::Update, wall));
    messages.clear();
    tools->BInfoSaveClick();
    // Writes are allowed again before the assertions, so a failing one cannot leave the dataset
    // refusing, and the second save below can succeed.
    ASSERT_TRUE(kvz::test::AllowWrites(*Dataset("object_1")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(U("Ошибка сохранения информации об объекте")))
        << messages[0].toStdString();
    EXPECT_EQ(Field("object_1", wall, "obj_name"), U("Перегородка"));
    // The computed thickness is not stored either: a refused save leaves no part of the row values
    // behind.
    EXPECT_EQ(Field("object_1", wall, "perimeter2"), QStringLiteral("NULL"));
    // Nothing that follows a save ran: no labels, no wall layer.
    EXPECT_EQ(editor->labels_.refreshedSelections, 0);
    EXPECT_EQ(editor->walls_.updates, 0);
    EXPECT_EQ(Value("obj_name"), U("Капитальная")) << "the typed values stay for another try";

    tools->BInfoSaveClick();
    EXPECT_EQ(Field("object_1", wall, "obj_name"), U("Капитальная"));
    EXPECT_EQ(editor->labels_.refreshedSelections, 1);
}

TEST_F(InfoPanelTest, LabelsOpensTheLabelListOfOneObjectOfAKind)
{
    const qint64 house =
        AddObject("object_1", Box(0, 0, 3, 2), {{"id_", "1234570"}, {"level_", "house"}});
    const qint64 free = AddObject("object_1", Box(5, 0, 6, 1), {{"id_", "1234571"}});
    // The type_ of this cosmetic record equals the identity of the house, yet it must not be taken
    // for a labelled kind.
    const qint64 cosmetic = AddObject("cosmetic_1", Box(8, 0, 9, 1), {{"type_", "1234570"}});
    const qint64 room = AddObject("room_1", Box(0, 3, 2, 5), {{"id_", "1234572"}});

    // The list is shown with the selection as it was; afterwards the object is selected again.
    Show("object_1", house);
    EXPECT_TRUE(Panel().BInfoLabel->isEnabled());
    // Clearing the selection while the list is open imitates a list that disturbs it; the click
    // has to select the house again afterwards.
    editor->labels_.whileListShown = [this] { Map().Selection().Clear(); };
    tools->BInfoLabelClick();
    editor->labels_.whileListShown = nullptr;
    // An entry holds dataset, kind and identity. A room has the fixed kind "room_", as the next
    // entry shows.
    EXPECT_EQ(editor->labels_.labelLists, QStringList{"object_1 house 1234570"});
    EXPECT_EQ(Map().Selection().Count(), 1);
    EXPECT_EQ(Map().Selection().IDs(), std::vector<qint64>{house});
    Select("room_1", room);
    // The room was selected but not shown, so the button follows the selection and not the
    // contents of the panel.
    tools->BInfoLabelClick();
    EXPECT_EQ(editor->labels_.labelLists.last(), QStringLiteral("room_1 room_ 1234572"));
    EXPECT_TRUE(messages.isEmpty());

    // An object of no kind and a cosmetic record get the message and no list.
    for (const auto& [dataset, id] : {std::pair{"object_1", free}, {"cosmetic_1", cosmetic}}) {
        Select(dataset, id);
        tools->BInfoLabelClick();
    }
    // The list holds the same message twice, one for the object without kind and one for the
    // cosmetic record.
    EXPECT_EQ(messages, QStringList(2, U("Нельзя устанавливать метки для объектов данного типа")));
    // A selection the label tools refuse, or two records, show nothing.
    editor->labels_.canLabel = false;
    Select("object_1", house);
    // Refusal by the label tools is silent, in contrast to the message for an unsuitable kind.
    tools->BInfoLabelClick();
    editor->labels_.canLabel = true;
    Map().Selection().Add(free);
    tools->BInfoLabelClick();
    // Both counts are unchanged from before the last two clicks.
    EXPECT_EQ(editor->labels_.labelLists.size(), 2);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(InfoPanelTest, OpeningsRebuildTheirSymbolOnSave)
{
    const qint64 door = AddObject("object_1", Box(0, 0, 1, 0.2), {{"type_", "door"}});
    Show("object_1", door);
    Choose("obj_name", U("Стеклянная"));
    tools->BInfoSaveClick();
    // Saving a door passes its kind on to have the symbol drawn anew, so the symbol follows the
    // chosen name.
    EXPECT_EQ(editor->walls_.rebuilt, QStringList{"door"});
    EXPECT_EQ(Field("object_1", door, "obj_name"), U("Стеклянная"));
    // A record without identity gets one.
    EXPECT_EQ(Field("object_1", door, "id_").size(), 7);
}

TEST_F(InfoPanelTest, RoomSaveAndFormulaWarning)
{
    // The stored forms differ from the shown ones: the number is padded to nine digits, the use is
    // cut short as "Основна", and the room name is the code 26 for the kitchen.
    const qint64 id = AddObject("room_1", Box(0, 0, 4.2, 3),
                                {{"id_", "7654321"},
                                 {"room_number", "000000012"},
                                 {"square_type", U("Основна")},
                                 {"room_name", "26"},
                                 {"area_calc", "4.2*3"},
                                 {"area_user", "12.5"}});
    Show("room_1", id);
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("Комната"));
    EXPECT_FALSE(Panel().EInfoLevel->isEnabled());
    EXPECT_EQ(Value("room_number"), QStringLiteral("12"));
    EXPECT_EQ(Value("square_type"), U("Основная"));
    EXPECT_EQ(Value("room_name"), U("Кухня"));
    // The formula gives 4.2*3 = 12.6 against a stored area of 12.5, and that difference brings up
    // the warning.
    EXPECT_TRUE(Panel().LabelSqWarn->isVisibleTo(&Panel()));
    EXPECT_EQ(Panel().LabelSqWarn->text(), U("Площадь по формуле = 12.6"));

    SetValue("area_user", QStringLiteral("(12,6)"));
    SetValue("room_number", QStringLiteral("7"));
    SetValue("height", QStringLiteral("2,7"));
    Choose("kvtype", U("Торговое"));
    tools->BInfoSaveClick();
    // Decimal commas become points on saving, but the parentheses the user typed around the area
    // are kept.
    EXPECT_EQ(Field("room_1", id, "area_user"), QStringLiteral("(12.6)"));
    EXPECT_EQ(Field("room_1", id, "room_number"), QStringLiteral("000000007"));
    EXPECT_EQ(Field("room_1", id, "height"), QStringLiteral("2.7"));
    // This row was not touched, yet the save replaces the shortened stored word by the full one
    // from the grid.
    EXPECT_EQ(Field("room_1", id, "square_type"), U("Основная"));
    EXPECT_EQ(Field("room_1", id, "kvtype"), U("Торговое"));
    EXPECT_FALSE(Panel().LabelSqWarn->isVisibleTo(&Panel())); // (12.6) agrees with 4.2*3
    // The purpose chosen last is remembered in the tools, outside the record.
    EXPECT_EQ(tools->LastPurpose, U("Торговое"));
    EXPECT_EQ(editor->labels_.refreshedRecords, 1);
    EXPECT_EQ(editor->labels_.refreshedSelections, 1);

    // The room branch of "Расчет": the area of the formula, only in the grid.
    SetValue("area_calc", QStringLiteral("2,5*4"));
    tools->BCalcByFormulaClick();
    EXPECT_EQ(Value("area_user"), QStringLiteral("10.0"));
    // The calculation also writes the formula back with a point for the comma; 2.5*4 gives 10.0.
    EXPECT_EQ(Value("area_calc"), QStringLiteral("2.5*4"));
    EXPECT_EQ(Field("room_1", id, "area_user"), QStringLiteral("(12.6)"));
}

TEST_F(InfoPanelTest, KindChangesRefusedOrApplied)
{
    const qint64 point = AddObject("object_1", engine::GeoPoint(1, 1), {});
    Show("object_1", point);
    tools->SetInfoLevel(7); // "Сооружение"
    // A point cannot become a structure. The refusal comes before anything is written, so level_
    // stays unset.
    EXPECT_EQ(editor->refusals, QStringList{U("Невозможно выполнить: Тип объекта не подходит.")});
    EXPECT_EQ(Field("object_1", point, "level_"), QStringLiteral("NULL"));

    const qint64 region = AddObject("object_1", Box(0, 0, 6, 4), {{"id_", "1111111"}});
    Show("object_1", region);
    tools->SetInfoLevel(7);
    // No save is needed here. A kind lives in either level_ or type_, and setting one empties the
    // other, so that a record never carries two kinds after the change.
    EXPECT_EQ(Field("object_1", region, "level_"), QStringLiteral("house"));
    EXPECT_EQ(Field("object_1", region, "type_"), QString());
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("Сооружение"));
    // A structure has 20 rows of its own, followed by the four measurement rows of a region.
    EXPECT_EQ(Panel().RowCount(), 20 + 4);
    EXPECT_TRUE(Panel().BCalcByFormula->isEnabled());

    // A region made a wall is drawn in the wall style; back to no kind empties both fields.
    tools->SetInfoLevel(1);
    EXPECT_EQ(Field("object_1", region, "type_"), QStringLiteral("wall"));
    EXPECT_EQ(Field("object_1", region, "level_"), QString());
    // The record is queried afresh so that geometry and style come from the dataset and not from
    // an older copy.
    engine::RecordsetPtr rs = Dataset("object_1")->Query(engine::QmIdEquals(region));
    rs->MoveFirst();
    ASSERT_TRUE(rs->GetGeometry()->GetStyle());
    EXPECT_EQ(*rs->GetGeometry()->GetStyle(), editor->State().StyleSet.WallStyle);
    tools->SetInfoLevel(0);
    EXPECT_EQ(Field("object_1", region, "type_"), QString());
    EXPECT_EQ(Field("object_1", region, "level_"), QString());

    // Land without formula gets the empty one.
    tools->SetInfoLevel(10);
    // The comparison with an empty string fails for an unset field, which reads "NULL", so this
    // proves that an empty formula was really stored.
    EXPECT_EQ(Field("object_1", region, "area_calc"), QString());
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("Угодие"));
}

TEST_F(InfoPanelTest, OlderUtilityShowsABlankKindAndFreeText)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 2, 2), {{"level_", "comm"}});
    Show("object_1", id);
    // The kind "comm" is none of the eleven in the list, so no entry is selected. It still counts
    // as a kind, which is why saving is enabled.
    EXPECT_EQ(Panel().EInfoLevel->currentIndex(), -1);
    EXPECT_EQ(Panel().EInfoLevel->currentText(), QString());
    EXPECT_TRUE(Panel().BInfoSave->isEnabled());
    const int row = Panel().RowOf(QStringLiteral("obj_name"));
    tools->GridInfoMouseDown(row, 2, true);
    EXPECT_TRUE(Panel().ComboBoxInfoType->isVisibleTo(&Panel()));
    // The editor opens with nothing to choose from, leaving the name to be typed freely.
    EXPECT_EQ(Panel().ComboBoxInfoType->count(), 0);
}

TEST_F(InfoPanelTest, CellEditorsByRow)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 6, 4), {{"level_", "house"}});
    Show("object_1", id);
    // The formula rows get "...", the letter row the label and the next-letter buttons.
    tools->GridInfoMouseDown(Panel().RowOf("area_calc"), 2, true);
    EXPECT_TRUE(Panel().ButtonInfoCalc->isVisibleTo(&Panel()));
    EXPECT_TRUE(Panel().ButtonInfoLabelOnMap->isVisibleTo(&Panel()));
    EXPECT_FALSE(Panel().ComboBoxInfoType->isVisibleTo(&Panel()));
    tools->GridInfoMouseDown(Panel().RowOf("letter"), 2, true);
    EXPECT_FALSE(Panel().ButtonInfoCalc->isVisibleTo(&Panel()));
    EXPECT_TRUE(Panel().ButtonInfoNextLetter->isVisibleTo(&Panel()));
    // Both buttons share the letter cell, and the next-letter button must sit to the left of the
    // other one.
    EXPECT_LT(Panel().ButtonInfoNextLetter->x(), Panel().ButtonInfoLabelOnMap->x());
    tools->GridInfoMouseDown(Panel().RowOf("noreport"), 2, true);
    EXPECT_EQ(Panel().ComboBoxInfoType->count(), 2);
    // The caption column and the measurement rows open nothing.
    tools->GridInfoMouseDown(Panel().RowOf("noreport"), 1, true);
    EXPECT_FALSE(Panel().ComboBoxInfoType->isVisibleTo(&Panel()));
    // The measurement rows come last, so the final row is one of them whatever the kind.
    tools->GridInfoMouseDown(Panel().RowCount() - 1, 2, true);
    EXPECT_FALSE(Panel().ComboBoxInfoType->isVisibleTo(&Panel()));
    EXPECT_FALSE(Panel().ButtonInfoCalc->isVisibleTo(&Panel()));

    // The special characters go to the current value cell.
    Panel().GridInfo->setCurrentCell(Panel().RowOf("letter"), 2);
    tools->BInfoSymbClick(QStringLiteral("I"));
    tools->BInfoSymbClick(QStringLiteral("'"));
    // The characters are added at the end of what the cell holds: "I" first, then "'" behind it.
    EXPECT_EQ(Value("letter"), QStringLiteral("I'"));
    // Column 1 holds the captions. With it current a character must go nowhere, neither into the
    // caption nor into the value beside it.
    Panel().GridInfo->setCurrentCell(Panel().RowOf("letter"), 1);
    tools->BInfoSymbClick(QStringLiteral("X"));
    EXPECT_EQ(Value("letter"), QStringLiteral("I'"));
}

TEST_F(InfoPanelTest, GridKeysSaveAndMove)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 6, 4), {{"level_", "house"}});
    Show("object_1", id);
    // The panel is really shown here because keyboard focus and isVisible() depend on a visible
    // window.
    Panel().show();
    const int row = Panel().RowOf("noreport");
    // Starting one row higher lets the Down key enter the row, which must open its drop-down just
    // as a click does.
    Panel().GridInfo->setCurrentCell(row - 1, 2);
    Panel().GridInfo->setFocus();
    QTest::keyClick(Panel().GridInfo, Qt::Key_Down);
    EXPECT_EQ(Panel().GridInfo->currentRow(), row);
    EXPECT_TRUE(Panel().ComboBoxInfoType->isVisible());
    Panel().ComboBoxInfoType->setCurrentIndex(1);
    EXPECT_EQ(Value("noreport"), U("Нет"));
    Panel().GridInfo->setFocus();
    // Return in the grid saves: the field is checked right afterwards without any click on the
    // save button.
    QTest::keyClick(Panel().GridInfo, Qt::Key_Return);
    EXPECT_EQ(Field("object_1", id, "noreport"), U("Нет"));
}

TEST_F(InfoPanelTest, CalcByFormulaOfAStructure)
{
    const qint64 id =
        AddObject("object_1", Box(0, 0, 6, 4), {{"level_", "house"}, {"obj_name", U("Жилой дом")}});
    Show("object_1", id);
    SetValue("height", QStringLiteral("3"));
    SetValue("floor", QStringLiteral("2"));
    tools->BCalcByFormulaClick();
    // The shown sides give 6*4 = 24.0; height 3 makes 72.0, two floors make 48.0, and the
    // perimeter is 2*(6+4) = 20.00.
    EXPECT_EQ(Value("area_calc"), QStringLiteral("6*4"));
    EXPECT_EQ(Value("area_user"), QStringLiteral("24.0"));
    EXPECT_EQ(Value("volume"), QStringLiteral("72.0"));
    EXPECT_EQ(Value("perimeter"), QStringLiteral("20.00"));
    EXPECT_EQ(Value("area_calc2"), QStringLiteral("48.0"));
    EXPECT_EQ(Field("object_1", id, "volume"), QStringLiteral("NULL")); // saved only by the user
    tools->BInfoSaveClick();
    EXPECT_EQ(Field("object_1", id, "volume"), QStringLiteral("72.0"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(InfoPanelTest, FormulaEditorOnTheBuiltUpArea)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 6, 4),
                                {{"level_", "house"}, {"area_user", "120.5"}, {"floor", "2"}});
    Show("object_1", id);
    QString started;
    // The hook stands in for the modal dialog. It receives the starting formula, may change
    // formula and result through the references, and returns true for OK or false for cancel.
    tools->FormulaEditorHook = [&](QString& formula, QString& result) {
        started = formula;
        result = QStringLiteral("241.00");
        return true;
    };
    // The click decides which row the "..." button works on, so it has to come before
    // ButtonInfoCalcClick.
    tools->GridInfoMouseDown(Panel().RowOf("area_calc2"), 2, true);
    tools->ButtonInfoCalcClick();
    // The starting formula is built from the stored area 120.5 and the 2 floors; its result 241.00
    // goes into the grid with one decimal.
    EXPECT_EQ(started, QStringLiteral("120.5*2"));
    EXPECT_EQ(Value("area_calc2"), QStringLiteral("241.0"));
    EXPECT_EQ(Field("object_1", id, "area_calc2"),
              QStringLiteral("NULL")); // only "Сохранить" stores

    // Cancel keeps the old formula; a failing one writes only the formula.
    tools->FormulaEditorHook = [](QString&, QString&) { return false; };
    tools->GridInfoMouseDown(Panel().RowOf("area_user"), 2, true);
    tools->ButtonInfoCalcClick();
    EXPECT_EQ(Value("area_calc"), QString());
    tools->FormulaEditorHook = [](QString& formula, QString& result) {
        formula = QStringLiteral("4.2*\r\n");
        result = QString::fromUtf8("ош.");
        return true;
    };
    // The area row is still the active one from the click before the cancelled attempt, so no
    // further click is needed.
    tools->ButtonInfoCalcClick();
    // The trailing line break is dropped from the formula, and the error text never replaces the
    // area of 120.5.
    EXPECT_EQ(Value("area_calc"), QStringLiteral("4.2*"));
    EXPECT_EQ(Value("area_user"), QStringLiteral("120.5"));
}

TEST_F(InfoPanelTest, DimensionEditedInsideARoomChangesItsFormula)
{
    const qint64 id =
        AddObject("room_1", Box(0, 0, 3.5, 4.1), {{"area_calc", "3.5*4.1"}, {"area_user", "14.4"}});
    engine::GeoText text;
    // The text lies at 1.75, 0.2, inside the 3.5 by 4.1 room. Its position is what ties the edited
    // dimension to a room, as no id is passed.
    text.AddPart({QStringLiteral("3.55"), 1.75, 0.2, 0});
    tools->SyncRoomFormulaAfterTextEdit("object_1", text, QStringLiteral("3.5"),
                                        QStringLiteral("3.55"));
    EXPECT_EQ(Field("room_1", id, "area_calc"), QStringLiteral("3.55*4.1"));
    // The area follows the new formula: 3.55*4.1 = 14.555, rounded to 14.6.
    EXPECT_EQ(Field("room_1", id, "area_user"), QStringLiteral("14.6"));
    EXPECT_EQ(editor->labels_.refreshedSelections, 1);
    // Outside every room, another floor's text, or no number: nothing.
    engine::GeoText outside;
    outside.AddPart({QStringLiteral("4.2"), 10, 10, 0});
    tools->SyncRoomFormulaAfterTextEdit("object_1", outside, QStringLiteral("4.1"),
                                        QStringLiteral("4.2"));
    tools->SyncRoomFormulaAfterTextEdit("object_2", text, QStringLiteral("4.1"),
                                        QStringLiteral("4.2"));
    tools->SyncRoomFormulaAfterTextEdit("object_1", text, QStringLiteral("4.1"), U("4,2"));
    // The formula does contain 4.1, so each of the three calls would have changed it had its text,
    // floor or number been accepted.
    EXPECT_EQ(Field("room_1", id, "area_calc"), QStringLiteral("3.55*4.1"));
}

TEST_F(InfoPanelTest, NextLetterOnlyOnTheSitePlan)
{
    const qint64 id = AddObject("object_1", Box(0, 0, 1, 1), {{"level_", "house"}});
    Show("object_1", id);
    // On an ordinary floor the click proposes nothing and returns false, even for a structure.
    EXPECT_FALSE(tools->ButtonInfoNextLetterClick());

    ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 99));
    editor->project_.floor = QStringLiteral("99");
    editor->comboFloor_.setItemText(0, U("межевой план"));
    for (const char* letter : {"А", "Б", "№3"})
        AddObject("object_99", Box(0, 0, 1, 1), {{"level_", "house"}, {"letter", U(letter)}});
    AddObject("object_99", Box(0, 0, 1, 1),
              {{"level_", "house"}, {"letter", U("В")}, {"parent_letter", U("Б")}});
    const qint64 target = AddObject("object_99", Box(0, 0, 1, 1), {{"level_", "house"}});
    // The dataset was created during the test, so its layer is added to the map by hand before the
    // record is selected.
    Map().Layers().Add(Dataset("object_99"), true);
    Show("object_99", target);
    ASSERT_TRUE(tools->ButtonInfoNextLetterClick());
    // The letters А and Б are taken. The record with В has a parent letter and does not count, so
    // В is still free; numbers run separately, from №3 to №4.
    EXPECT_EQ(tools->NextLetterProposed, U("В"));
    EXPECT_EQ(tools->NextNumberProposed, U("№4"));
    // The proposals are just offered at first; picking one puts it into the letter row of the
    // grid.
    tools->PopupInfoNextLetterLetClick(tools->NextLetterProposed);
    EXPECT_EQ(Value("letter"), U("В"));
}

TEST_F(InfoPanelTest, LabelsAndCosmeticsShowNoRowsAndLabelOnMapArmsTheTool)
{
    engine::GeoText text;
    text.AddPart({QStringLiteral("12"), 1, 1, 0});
    const qint64 label = AddObject("object_1", text, {{"type_", "label"}});
    Show("object_1", label);
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("Подпись"));
    EXPECT_FALSE(Panel().EInfoLevel->isEnabled());
    // A text object has a single row and no editable values, hence nothing to save.
    EXPECT_EQ(Panel().RowCount(), 1);
    EXPECT_FALSE(Panel().BInfoSave->isEnabled());

    const qint64 house = AddObject("object_1", Box(0, 0, 6, 4), {{"level_", "house"}});
    Show("object_1", house);
    const int row = Panel().RowOf("height");
    // The label is made for the current row, so the height cell must be current before the button
    // is pressed.
    Panel().GridInfo->setCurrentCell(row, 2);
    SetValue("height", QStringLiteral("3,5"));
    tools->ButtonInfoLabelOnMapClick();
    EXPECT_EQ(Field("object_1", house, "height"), QStringLiteral("3.5")); // saved first
    // The state keeps the caption of the row, not its key "height".
    EXPECT_EQ(editor->State().MapLabelField, U("Высота"));
    EXPECT_EQ(editor->State().ToolMode, project::ToolCode{906});
    EXPECT_EQ(Map().Action(), engine::kActionTrackClicks);
    EXPECT_EQ(editor->StatusText(project::kStatusTool), U("Текущий инструмент: Создание метки"));
}

TEST_F(InfoPanelTest, HistoryMapRecordIsShownReadOnlyAndNeverWritten)
{
    OpenHistoryProject(1);
    ASSERT_TRUE(histKvz);
    // The condition is never true, so the query yields an empty recordset that serves merely to
    // add a new record.
    engine::RecordsetPtr rs = histKvz->Datasets().Item("object_1")->Query("-1>0");
    ASSERT_TRUE(rs->AddNew(Box(0, 0, 2, 2)));
    rs->SetFieldValue("level_", "house");
    ASSERT_TRUE(rs->Update());
    const qint64 id = rs->GetID();
    // The last argument selects the record in the history map instead of the current one.
    Select("object_1", id, true);
    tools->ShowObjectInfo(false, true);
    EXPECT_TRUE(editor->State().PanelsShowHistory);
    EXPECT_EQ(Panel().EInfoLevel->currentText(), U("Сооружение"));
    EXPECT_FALSE(Panel().EInfoLevel->isEnabled());
    EXPECT_FALSE(Panel().BInfoSave->isEnabled());
    EXPECT_EQ(Value("area_user"), QStringLiteral("4.0")); // shown, not written
    // Queried again so that the unset area is read from the stored record, not from the recordset
    // used to add it.
    rs = histKvz->Datasets().Item("object_1")->Query(engine::QmIdEquals(id));
    rs->MoveFirst();
    EXPECT_EQ(rs->GetFieldValueText("area_user"), QStringLiteral("NULL"));
    tools->GridInfoMouseDown(Panel().RowOf("obj_name"), 2, true);
    EXPECT_FALSE(Panel().ComboBoxInfoType->isVisibleTo(&Panel()));
    // The handlers are called directly, past the disabled controls, to prove that they refuse a
    // history record by themselves.
    tools->EInfoLevelChange();
    EXPECT_FALSE(tools->SaveObjectInfoChecked());
}

} // namespace

// The option action decides whether the label-on-map button first offers its menu; the rows
// whose labels have no options always arm the tool at once.
TEST_F(InfoPanelTest, LabelMenuOptionDecidesBetweenMenuAndTool)
{
    QAction* option = editor->Actions().Action(ACT_LABELMENU);
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->isCheckable());
    EXPECT_EQ(option->text(), U("Меню для создания меток"));

    // The menu needs both the checked option and a row that has label options: volume and area do,
    // height does not.
    const struct {
        const char* key;
        bool optionChecked;
        bool menuExpected;
    } cases[] = {{"volume", true, true},
                 {"volume", false, false},
                 {"height", true, false},
                 {"area_user", true, true}};
    const qint64 house = AddObject("object_1", Box(0, 0, 6, 4), {{"level_", "house"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.optionChecked ? " checked" : " unchecked"));
        // Reset in each round; otherwise a tool armed by the case before would still be set and
        // spoil the comparison below.
        editor->State().ToolMode = project::ToolCode{0};
        option->setChecked(c.optionChecked);
        Show("object_1", house);
        const int row = Panel().RowOf(QString::fromLatin1(c.key));
        ASSERT_GE(row, 0);
        Panel().GridInfo->setCurrentCell(row, 2);
        tools->ButtonInfoLabelOnMapClick();
        QMenu* menu = nullptr;
        // A popup menu is a top-level widget, so it is looked up by object name among the windows
        // of the application.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("PopupMenuInfoLabelOnMap"))
                menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->isVisible(), c.menuExpected);
        // Menu and tool exclude each other: while the menu waits for a choice the tool must not be
        // armed yet.
        EXPECT_EQ(editor->State().ToolMode == project::kToolLabel, !c.menuExpected);
        // A menu left open would still be visible in the next case, where none may be expected.
        menu->hide();
    }
}

// Every caption of the side panel reads whole at its usual width; the values take the rest.
TEST_F(InfoPanelTest, CaptionsReadWholeAndValuesTakeTheRest)
{
    Panel().resize(330, 640);
    Panel().show();
    // Lets pending layout events run, so the widths measured below are the final ones.
    QApplication::processEvents();
    const struct {
        const char* dataset;
        std::map<QString, QString> fields;
    } cases[] = {{"room_1", {{"room_number", "000000001"}}}, {"object_1", {{"level_", "house"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataset);
        Show(c.dataset, AddObject(c.dataset, Box(0, 0, 4, 3), c.fields));
        QTableWidget& grid = *Panel().GridInfo;
        // Guards the loop below, which would pass without checking anything on an empty grid.
        ASSERT_GT(grid.rowCount(), 5);
        const QFontMetrics metrics(grid.font());
        for (int r = 0; r < grid.rowCount(); ++r)
            EXPECT_LE(metrics.horizontalAdvance(grid.item(r, 1)->text()), grid.columnWidth(1))
                << grid.item(r, 1)->text().toStdString();
        // The two columns together leave 25 pixels of the grid width unused.
        EXPECT_EQ(grid.columnWidth(2), grid.width() - grid.columnWidth(1) - 25);
    }

    // A narrow grid keeps room for the values; short captions keep the usual width.
    const struct {
        const char* caption;
        int gridWidth;
        int expectedCaptionWidth;
    } widths[] = {{"Тип", 330, 90}, {"Очень длинное название строки параметра", 200, 110}};
    for (const auto& w : widths) {
        QTableWidget grid(1, 3);
        grid.resize(w.gridWidth, 200);
        // The table takes ownership of the item and deletes it when the local grid goes out of
        // scope.
        grid.setItem(0, 1, new QTableWidgetItem(U(w.caption)));
        FitGridColumns(grid, 90);
        EXPECT_EQ(grid.columnWidth(1), w.expectedCaptionWidth) << w.caption;
        EXPECT_EQ(grid.columnWidth(2), w.gridWidth - w.expectedCaptionWidth - 25) << w.caption;
    }
    Panel().hide();
}
