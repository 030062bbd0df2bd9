/*
 * Ties the rooms, info, material and structure panels to the floor datasets of the project and its
 * history. Panel signals lead to handlers that look the dataset up again by kind and floor suffix,
 * so a change of floor needs no rewiring. A new room takes its defaults from the rooms page, its
 * outline from the tracked shape, and is written with its label in one undo step before the next
 * number is offered. The structure list keeps record ids beside its lines, and a double click
 * turns such an id back into a map selection that the other panels then show.
 */
#include "rooms/room_tools.h"

#include "common/ini_file.h"
#include "common/messages.h"
#include "common/text_routines.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/recordset.h"
#include "engine/spatial_operator.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/project_datasets.h"
#include "project/undo_step.h"
#include "rooms/info_panel.h"
#include "rooms/letter_order.h"
#include "rooms/material_panel.h"
#include "rooms/room_geometry.h"
#include "rooms/room_panel.h"
#include "rooms/room_records.h"
#include "rooms/room_tools_support.h"
#include "rooms/structure_list.h"
#include "rooms/structure_panel.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

namespace rooms {

using namespace project::action_names;

using engine::GeoRegion;

namespace {

// The pictures of the room templates: living rooms, other rooms, main rooms, not counted.
QIcon TemplateIcon(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor colours[] = {QColor(90, 160, 90), QColor(120, 140, 200), QColor(210, 150, 60),
                              QColor(160, 160, 160)};
    // The image numbers 46 to 49 become the indexes 0 to 3, so 48 picks the third colour. The
    // clamp keeps any other number inside the array: a smaller one takes the first colour, a
    // larger one the last.
    const QColor c = colours[std::clamp(image - 46, 0, 3)];
    p.setPen(c.darker(150));
    p.setBrush(c);
    p.drawRect(2, 2, 11, 11);
    if (image == 49) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(4, 4, 11, 11);
    }
    return QIcon(pixmap);
}

// Puts the panel into the named side page, or keeps it as a window of its own.
template <typename Panel>
Panel* PlacePanel(project::Editor& editor, const char* page,
                  std::vector<std::unique_ptr<QWidget>>& own)
{
    QWidget* host = editor.SidePage(QString::fromLatin1(page));
    auto* panel = new Panel(host);
    // With a host page the panel is its child and Qt deletes it; without one it has no parent, so
    // the list in own has to hold it. Storing a hosted panel there as well would give it two
    // owners.
    if (host) {
        if (QLayout* layout = host->layout())
            layout->addWidget(panel);
    } else {
        own.emplace_back(panel);
    }
    return panel;
}

} // namespace

RoomTools::RoomTools(project::Editor& editor, QObject* parent) : QObject(parent), editor_(editor)
{
    // The three panels have to exist before the wiring below, which dereferences them at once.
    roomPanel_ = PlacePanel<RoomPanel>(editor_, "TabSheetRoom", ownPanels_);
    infoPanel_ = PlacePanel<InfoPanel>(editor_, "TabSheetInfo", ownPanels_);
    materialPanel_ = PlacePanel<MaterialPanel>(editor_, "TabSheetMaterial", ownPanels_);

    RoomPanel& r = *roomPanel_;
    connect(r.ListViewRoom, &QListWidget::itemDoubleClicked, this,
            [this] { ListViewRoomDblClick(); });
    connect(r.BRoomCreateKvWithDef, &QPushButton::clicked, this,
            &RoomTools::BRoomCreateKvWithDefClick);
    connect(r.BRoomUpdateKv, &QPushButton::clicked, this, &RoomTools::BRoomUpdateKvClick);
    connect(r.BRoomAddKV, &QPushButton::clicked, this, &RoomTools::BRoomAddKVClick);
    connect(r.BRoomDelKV, &QPushButton::clicked, this, &RoomTools::BRoomDelKVClick);

    InfoPanel& i = *infoPanel_;
    // QComboBox::activated is emitted when the user picks an entry, not when code changes the
    // index, so filling the panel does not run the handler.
    connect(i.EInfoLevel, &QComboBox::activated, this, [this] { EInfoLevelChange(); });
    connect(i.BInfoSave, &QPushButton::clicked, this, &RoomTools::BInfoSaveClick);
    connect(i.BInfoLabel, &QPushButton::clicked, this, &RoomTools::BInfoLabelClick);
    connect(i.BCalcByFormula, &QPushButton::clicked, this, &RoomTools::BCalcByFormulaClick);
    connect(&i, &InfoPanel::EditorsRequested, this, &RoomTools::GridInfoMouseDown);
    connect(&i, &InfoPanel::SaveRequested, this, [this] {
        // A save request can come while the button is disabled; it then counts for nothing,
        // exactly as a click on the button would.
        if (infoPanel_->BInfoSave->isEnabled())
            BInfoSaveClick();
    });
    connect(i.ComboBoxInfoType, &QComboBox::currentTextChanged, this,
            &RoomTools::ComboBoxInfoTypeChange);
    for (QPushButton* b : i.BInfoSymb) {
        // One handler serves all symbol buttons: the caption of the clicked button is the text
        // passed on, so changing a caption changes what the handler receives.
        connect(b, &QPushButton::clicked, this, [this, b] { BInfoSymbClick(b->text()); });
    }
    connect(i.ButtonInfoCalc, &QToolButton::clicked, this, &RoomTools::ButtonInfoCalcClick);
    connect(i.ButtonInfoLabelOnMap, &QToolButton::clicked, this,
            &RoomTools::ButtonInfoLabelOnMapClick);
    connect(i.ButtonInfoNextLetter, &QToolButton::clicked, this,
            [this] { ButtonInfoNextLetterClick(); });

    MaterialPanel& m = *materialPanel_;
    connect(m.BMaterialSave, &QPushButton::clicked, this, [this] {
        // While the panels show the history, the save is skipped, so values of an old state are
        // not written into the current project.
        if (!editor_.State().PanelsShowHistory)
            SaveMaterialInfo();
    });
    connect(&m, &MaterialPanel::SaveRequested, this, [this] {
        // The request goes through the button rather than straight to SaveMaterialInfo, so the
        // history test in its handler applies here too.
        if (materialPanel_->BMaterialSave->isEnabled())
            materialPanel_->BMaterialSave->click();
    });
    connect(&m, &MaterialPanel::EditorsRequested, this, &RoomTools::GridMaterialMouseDown);
    connect(m.ComboBoxMaterialType, &QComboBox::currentTextChanged, this, [this] {
        const int row = materialPanel_->GridMaterial->currentRow();
        // currentTextChanged also fires when code fills or resets the combo. The text is therefore
        // taken over just while the combo is not hidden and a row is current; otherwise filling
        // the list would overwrite a cell.
        if (!materialPanel_->ComboBoxMaterialType->isHidden() && row >= 0)
            materialPanel_->SetValue(row, materialPanel_->ComboBoxMaterialType->currentText());
    });

    // The label menu of the label-on-map button.
    labelMenu_ = new QMenu(infoPanel_);
    labelMenu_->setObjectName(QStringLiteral("PopupMenuInfoLabelOnMap"));
    QAction* draw = labelMenu_->addAction(U("Создать автоматически"));
    draw->setObjectName(QStringLiteral("PopupInfoLabelOnMapDraw1"));
    connect(draw, &QAction::triggered, this, &RoomTools::PopupInfoLabelOnMapDraw1Click);
    // Builds one checkable entry bound to a text member of the main state: checked stores the
    // given value, unchecked stores an empty text. The lambda keeps the bare pointer in on, so
    // callers must pass text that outlives the menu, as the literals below do.
    const auto toggle = [this](const char* caption, const char* name,
                               QString project::MainState::*f, const char* on) {
        QAction* a = labelMenu_->addAction(U(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, f, on](bool checked) {
            editor_.State().*f = checked ? QString::fromLatin1(on) : QString();
        });
    };
    toggle("  +высота", "PopupInfoLabelOnMapHeight", &project::MainState::MapLabelPlusHeight, "1");
    toggle("  +направляющая", "PopupInfoLabelOnMapLeader", &project::MainState::MapLabelPlusLeader,
           "1");
    toggle("  +вытянутая", "PopupInfoLabelOnMapLayout", &project::MainState::MapLabelLayout, "2");

    nextLetterMenu_ = new QMenu(infoPanel_);
    nextLetterMenu_->setObjectName(QStringLiteral("PopupMenuInfoNextLetter"));
    // The two entries start without text. A click passes on the tooltip, read at the moment of the
    // click, so the tooltip has to be set before the menu is offered.
    for (const char* name : {"PopupInfoNextLetterLet", "PopupInfoNextLetterNum"}) {
        QAction* a = nextLetterMenu_->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, a] { PopupInfoNextLetterLetClick(a->toolTip()); });
    }
}

RoomTools::~RoomTools() = default;

// ---------------------------------------------------------------------------------------------
// Frame

engine::DataSourcePtr RoomTools::Project() const
{
    // The result is null without a workspace, so callers test it before asking for datasets.
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(QString::fromLatin1(project::kProjectAlias)) : nullptr;
}

engine::DataSourcePtr RoomTools::History() const
{
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(QString::fromLatin1(project::kHistoryAlias)) : nullptr;
}

engine::EditHistory* RoomTools::MapHistory()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return nullptr;
    // A map without an edit history is first asked for an editable layer, and the history is read
    // again afterwards. It can still be null, which callers hand on to the undo step as it is.
    if (!map->EditHistory())
        editor_.services().Project().MakeLayerEditable();
    return map->EditHistory();
}

QString RoomTools::Floor()
{
    return editor_.services().Project().FloorSuffix();
}

engine::DatasetPtr RoomTools::FloorDataset(const QString& kind)
{
    const engine::DataSourcePtr kvz = Project();
    // Dataset names are made of the kind, an underscore and the floor suffix: "room" with the
    // suffix 2 gives room_2.
    return kvz ? kvz->Datasets().Item(kind + QLatin1Char('_') + Floor()) : nullptr;
}

engine::MapControl* RoomTools::Map(bool history) const
{
    return history ? editor_.QuonMapHist() : editor_.QuonMap();
}

void RoomTools::RefreshMap()
{
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
}

void RoomTools::ShowEngineError(const QString& operation)
{
    common::ShowError(QString(),
                      operation + U(" с сообщением: ") + engine::EngineError().Description());
}

std::unique_ptr<engine::Recordset> RoomTools::SelectedRecord(bool history) const
{
    // Null stands for no map, an empty selection and a failed read alike. Otherwise the caller
    // owns the recordset and finds it already on its first record, so fields can be read without
    // another move.
    engine::MapControl* map = Map(history);
    if (!map || map->Selection().Count() < 1)
        return nullptr;
    engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs || rs->RecordCount() < 1 || !rs->MoveFirst())
        return nullptr;
    return rs;
}

bool RoomTools::IsSpecialFloorShown(bool history) const
{
    QComboBox* combo = history ? editor_.ComboFloorHist() : editor_.ComboFloor();
    // The floor is recognised by the text shown in the combo, and containing one of the captions
    // is enough. Without a combo the text is empty, nothing matches, and the floor counts as an
    // ordinary one with rooms.
    const QString text = combo ? combo->currentText() : QString();
    for (const char* caption : {"межевой план", "план для печати 1", "план для печати 2"})
        if (text.contains(U(caption)))
            return true;
    return false;
}

void RoomTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    actions.Add(
        {.name = ACT_ROOM_EDITABLE, .caption = U("Слой помещений редактируемый")},
        [] {});
    actions.Add({.name = ACT_ROOM_SQERR,
                 .caption = U("Расчет погрешности вычисления площади")},
                [] {});
    actions.Add({.name = ACT_ROOM_INTERNAL_WALL,
                 .caption = U("Найти общую внутреннюю площадь"),
                 .hint = U("Найти общую площадь")},
                [this] { ACT_ROOM_INTERNAL_WALLExecute(); });
    actions.Add({.name = ACT_EXPL_CREATE,
                 .caption = U("Структура объектов на слое"),
                 .icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                 .checkable = true},
                [this] { ACT_EXPL_CREATEExecute(); });
    // Checked, the label-on-map button offers its menu of label options before arming the tool.
    actions.Add({.name = ACT_LABELMENU,
                 .caption = U("Меню для создания меток"),
                 .checkable = true},
                [] {});
    actions.Add({.name = ACT_MATERIAL_COPY, .caption = U("Копировать материалы")},
                [this] { ACT_MATERIAL_COPYExecute(); });
    actions.Add({.name = ACT_MATERIAL_PASTE, .caption = U("Вставить материалы")},
                [this] { ACT_MATERIAL_PASTEExecute(); });

    for (ActionName name :
         {ACT_ROOM_EDITABLE, ACT_ROOM_INTERNAL_WALL, ACT_ROOM_SQERR, kMenuSeparator, ACT_EXPL_CREATE})
        actions.PlaceInMenu(QStringLiteral("MENU_ROOM"), name);
    actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_VIEW"), ACT_EXPL_CREATE);
    actions.PlaceInMenu(QStringLiteral("MENU_SETT"), ACT_LABELMENU);
    // The style menu of the map holds the material copy; until it exists, the rooms menu does.
    const QString menu = actions.Menu(QStringLiteral("PopupMenuStyle"))
                             ? QStringLiteral("PopupMenuStyle")
                             : QStringLiteral("MENU_ROOM");
    // In the rooms menu the material entries follow the room actions and need a separator; the
    // style menu gets them without one.
    if (menu == QLatin1String("MENU_ROOM"))
        actions.PlaceInMenu(menu, kMenuSeparator);
    actions.PlaceInMenu(menu, ACT_MATERIAL_COPY);
    actions.PlaceInMenu(menu, ACT_MATERIAL_PASTE);
}

void RoomTools::Splitter1Moved()
{
    infoPanel_->FitColumns();
    materialPanel_->FitColumns();
}

// ---------------------------------------------------------------------------------------------
// Rooms page

void RoomTools::FillRoomTemplates(const std::vector<project::RoomTemplate>& templates,
                                  const QStringList& defaultNames, const QStringList& roomTypes)
{
    RoomPanel& r = *roomPanel_;
    r.ListViewRoom->clear();
    for (const project::RoomTemplate& t : templates) {
        auto* item = new QListWidgetItem(TemplateIcon(t.ImageIndex), t.Name, r.ListViewRoom);
        // The image number is stored with the item because it cannot be read back from the icon,
        // and choosing a template later depends on it.
        item->setData(Qt::UserRole, t.ImageIndex);
    }
    // Clearing and filling the combos changes their current text several times; the blockers keep
    // those steps from reaching connected handlers and end with the function.
    const QSignalBlocker nameBlocker(r.ERoomDefaultName);
    const QSignalBlocker typeBlocker(r.ERoomDefaultType);
    r.ERoomDefaultName->clear();
    r.ERoomDefaultName->addItems(defaultNames);
    // Adding entries to an empty combo selects the first one, so the text is cleared to offer no
    // name. The type combo keeps its first entry.
    r.ERoomDefaultName->setEditText(QString());
    r.ERoomDefaultType->clear();
    r.ERoomDefaultType->addItems(roomTypes);
}

void RoomTools::ListViewRoomDblClick()
{
    editor_.services().Project().ResetTool();
    RoomPanel& r = *roomPanel_;
    const int index = r.ListViewRoom->currentRow();
    // The tool has been reset by now, so a double click that hits no selected template still ends
    // the tool in use.
    if (index < 0 || !r.ListViewRoom->currentItem() || !r.ListViewRoom->currentItem()->isSelected())
        return;
    const QStringList& names = editor_.Classifiers().RoomNameList;
    QString name = index < names.size() ? names.at(index) : QString();
    // The kind is settled by tests of rising priority, and a later one overrides the earlier. Row
    // 3 starts as "Жилая"; the name "Балкон" would make it "Холодная", and image 48 would finally
    // make it "Основная". The row also indexes RoomNameList, so the templates must stand in the
    // same order as those names; a row past the end of the list gets an empty name.
    QString kind = index < 9 ? U("Жилая") : U("Подсобная");
    if (index == r.ListViewRoom->count() - 1) {
        // The last template stands for areas that are not counted. Clearing the name also keeps
        // the test for cold rooms below from matching.
        name.clear();
        kind = NotCountedKind();
    }
    if (name == U("Веранда") || name == U("Терраса") || name == U("Балкон") || name == U("Лоджия"))
        kind = U("Холодная");
    if (RoomPanel::ItemImage(r.ListViewRoom, index) == 48)
        kind = U("Основная");
    r.ERoomDefaultName->setEditText(name);
    // findText gives -1 for a kind the combo does not hold, which leaves no type selected rather
    // than a wrong one.
    r.ERoomDefaultType->setCurrentIndex(r.ERoomDefaultType->findText(kind));
    r.ERoomDefaultNum->clear();
    // Areas that are not counted keep the number field empty, and no number is used up for them.
    if (kind != NotCountedKind())
        r.ERoomDefaultNum->setText(QString::number(NextRoomNumber()));
    ArmRoomTool(editor_);
}

void RoomTools::BRoomCreateKvWithDefClick()
{
    editor_.services().Project().ResetTool();
    // Unlike the double click on a template, this leaves the defaults as they stand in the fields.
    ArmRoomTool(editor_);
}

int RoomTools::NextRoomNumber()
{
    const engine::DatasetPtr rooms = FloorDataset(QStringLiteral("room"));
    if (!rooms)
        return 1;
    // An empty flat counts as "1", the value CreateRoomRecord stores for it, so the search finds
    // the rooms made with the field left empty.
    QString flat = roomPanel_->ERoomDefaultFlat->text();
    if (flat.isEmpty())
        flat = QStringLiteral("1");
    const engine::RecordsetPtr rs =
        rooms->Query(engine::FieldEquals(QString::fromLatin1(field::Flat), flat), false);
    int largest = 0;
    bool any = false;
    if (rs) {
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            // Suffixes do not count: for 000000003, 000000012-а and 000000007 the values are 3, 12
            // and 7, and the next number is 13. Gaps are not filled, and each flat has its own
            // sequence.
            const int value = RoomNumberValue(Text(*rs, field::RoomNumber));
            largest = any ? std::max(largest, value) : value;
            any = true;
        }
    }
    return any ? largest + 1 : 1;
}

void RoomTools::LoadFloorRoomDefaults()
{
    const project::MainState& state = editor_.State();
    // Each floor has its own section in the file: floor number 2 reads LAYER_2.
    const QString section = QStringLiteral("LAYER_") + QString::number(state.CurFloorNum);
    QString letter;
    QString flat;
    if (!state.DatFilePath.isEmpty()) {
        letter =
            common::IniReadString(state.DatFilePath, section, QStringLiteral("Litera"), U("А"));
        flat = common::IniReadString(state.DatFilePath, section, QStringLiteral("Kvartira"),
                                     QStringLiteral("1"));
    }
    // The default passed to the read helps when a value is missing; this test also covers a
    // project without a file and a letter stored empty.
    if (letter.isEmpty())
        letter = U("А");
    // A flat that is not a plain integer, such as 3а, is replaced by "1".
    if (!common::IsIntegerText(flat))
        flat = QStringLiteral("1");
    RoomPanel& r = *roomPanel_;
    r.ERoomDefaultLetter->setText(letter);
    r.ERoomDefaultFlat->setText(flat);
    // The flat must be in its field by now, because NextRoomNumber reads it from there; asking
    // earlier would count the rooms of the flat shown before.
    if (r.ERoomDefaultType->currentText() == NotCountedKind())
        r.ERoomDefaultNum->clear();
    else
        r.ERoomDefaultNum->setText(QString::number(NextRoomNumber()));
}

void RoomTools::CreateRoomAtPoint(const engine::Geometry& tracked)
{
    const engine::DatasetPtr main = FloorDataset(QStringLiteral("main"));
    const engine::DatasetPtr rooms = FloorDataset(QStringLiteral("room"));
    if (!main || !rooms)
        return;
    // A tracked region is taken as the outline itself. It skips the click tests and the wall
    // search below, but CreateRoomRecord still checks it against existing rooms.
    if (tracked.GeometryType() == engine::kGeoRegion) {
        CreateRoomRecord(static_cast<const GeoRegion&>(tracked));
        return;
    }
    if (tracked.GeometryType() != engine::kGeoPoint)
        return;
    // A click on a wall or inside a room made before creates nothing.
    for (const engine::DatasetPtr& ds : {main, rooms}) {
        // A query that fails is treated like a hit, so no room is made when it is unknown what
        // lies under the point.
        const engine::RecordsetPtr hit = ds->QueryByGeometry(tracked, engine::kRelationIntersects);
        if (!hit || hit->RecordCount() > 0)
            return;
    }
    const engine::RecordsetPtr rows = main->Query(QString());
    if (!rows)
        return;
    // The lists passed to RoomOutlineAt hold bare pointers, and kept owns the shapes behind them.
    // Moving an owner into kept does not move the shape, so the pointers stay valid, but kept has
    // to live until the outline is made.
    std::vector<engine::GeometryPtr> kept;
    std::vector<const GeoRegion*> wallRows;
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
        engine::GeometryPtr g = rows->GetGeometry();
        if (g && g->GeometryType() == engine::kGeoRegion) {
            wallRows.push_back(static_cast<const GeoRegion*>(g.get()));
            kept.push_back(std::move(g));
        }
    }
    // Both lists stay empty when the floor has no object dataset; the outline is then made from
    // the wall rows alone.
    std::vector<const engine::Geometry*> columns;
    std::vector<const engine::Geometry*> excluded;
    if (const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"))) {
        if (const engine::RecordsetPtr rs =
                objects->Query(engine::FieldEquals("type_", "column"))) {
            for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
                engine::GeometryPtr g = rs->GetGeometry();
                if (g && g->GeometryType() == engine::kGeoRegion) {
                    columns.push_back(g.get());
                    kept.push_back(std::move(g));
                }
            }
        }
        const QString filter = engine::FilterAnd(
            {engine::FieldEquals("level_", "room"), engine::FieldEquals("field1", "1")});
        if (const engine::RecordsetPtr rs = objects->Query(filter)) {
            for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
                engine::GeometryPtr g = rs->GetGeometry();
                if (!g)
                    continue;
                // Rectangles are turned into regions first, since the test below lets nothing but
                // regions through. The conversion may yield null, which is why the pointer is
                // tested again.
                if (g->GeometryType() == engine::kGeoRect)
                    g = g->ConvertToRegion();
                if (g && g->GeometryType() == engine::kGeoRegion) {
                    excluded.push_back(g.get());
                    kept.push_back(std::move(g));
                }
            }
        }
    }
    const engine::Point p = tracked.InnerPoint();
    std::unique_ptr<GeoRegion> outline = RoomOutlineAt(p, wallRows, columns, excluded);
    // A point for which no outline can be found creates nothing and shows no message.
    if (!outline || outline->IsEmpty())
        return;
    CreateRoomRecord(*outline);
    RefreshMap();
}

// Writes one room with its label, and returns true just when the undo step was closed as well. The
// region is taken by value, so the border style is set on a copy and the caller's shape stays as
// it was. Overlap is tested by interiors, so rooms that merely share an edge do not block each
// other, while a failed test refuses the room.
bool RoomTools::CreateRoomRecord(GeoRegion region)
{
    const engine::DataSourcePtr kvz = Project();
    const engine::DatasetPtr rooms = FloorDataset(QStringLiteral("room"));
    if (!kvz || !rooms)
        return false;
    region.SetStyle(editor_.State().StyleSet.StyleRoomBorderLine);

    // A room is never stored over another one.
    if (const engine::RecordsetPtr over =
            rooms->QueryByGeometry(region, engine::kRelationInteriorsIntersect);
        !over || over->RecordCount() > 0)
        return false;

    RoomPanel& r = *roomPanel_;
    RoomDefaults defaults;
    defaults.Letter = r.ERoomDefaultLetter->text();
    defaults.Flat = r.ERoomDefaultFlat->text();
    if (defaults.Flat.isEmpty())
        defaults.Flat = QStringLiteral("1");
    defaults.Number = r.ERoomDefaultNum->text();
    defaults.Name = r.ERoomDefaultName->currentText();
    defaults.Kind = r.ERoomDefaultType->currentText();
    defaults.Purpose = LastPurpose;

    engine::EditHistory* history = MapHistory();
    // The step is opened before anything is written and closed after the label. The early returns
    // in between skip its End, and with it the undo update and the advance of the number.
    project::UndoStep step(*kvz, history, engine::kStepRoom);
    if (!step.Ok())
        return false;
    // The condition -1>0 holds for no row, so this gives an empty recordset to add to without
    // loading the rooms of the floor.
    const engine::RecordsetPtr rs = rooms->Query(QStringLiteral("-1>0"));
    // An empty id means that no new id was given, and it is tested before AddNew so that no row is
    // added without one.
    const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
    if (!rs || id.isEmpty() || !rs->AddNew(region, false))
        return false;
    for (const auto& [name, value] : NewRoomFields(region, defaults, id))
        rs->SetFieldValue(name, value);
    if (!rs->Update())
        return false;

    // The label joins the room's step, so undo and redo take both.
    if (defaults.Kind != NotCountedKind()) {
        // The room is read back by its new id, so the label is made from the stored row; this
        // works because Update has run before.
        if (const engine::RecordsetPtr labelled = rooms->Query(engine::FieldEquals("id_", id));
            labelled && labelled->MoveFirst()) {
            editor_.services().Labels().CreateLabel(
                *labelled, rooms->Name(),
                NewRoomLabelTemplate(!r.RadioButtonRoomNoAddKv->isChecked()), U("Метка"), false,
                true, nullptr, false, false, QString());
        }
    }
    // The added row is recorded after Update, when it exists with all its fields.
    // BRoomUpdateKvClick records in the opposite order, before it edits.
    if (!step.Record(engine::kBatchAdded, *rs) || !step.End())
        return false;
    editor_.services().Project().UpdateUndoRedoActions();
    if (engine::MapControl* map = editor_.QuonMap()) {
        map->Selection().Clear();
        map->InvalidateSelection();
    }
    // The number moves on after a success alone, so a refused room keeps its number for the next
    // try. 12 becomes 13, and the empty number of an area that is not counted stays empty.
    r.ERoomDefaultNum->setText(AdvanceRoomNumber(r.ERoomDefaultNum->text()));
    return true;
}

void RoomTools::BRoomUpdateKvClick()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map || map->Selection().Count() == 0) {
        common::ShowInfo(U("Комнаты не выделены."));
        return;
    }
    engine::Selection& selection = map->Selection();
    // The kind of the selected objects is known from the dataset name: room_2 passes, object_2
    // does not. A selection without a dataset is refused with the same message.
    if (!selection.Dataset() || !selection.Dataset()->Name().startsWith(QLatin1String("room_"))) {
        common::ShowInfo(U("Выделены не комнаты."));
        return;
    }
    const engine::DataSourcePtr kvz = Project();
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    if (!kvz || !rs)
        return;
    engine::EditHistory* history = MapHistory();
    project::UndoStep step(*kvz, history, engine::kStepPlain);
    // The rows are recorded before the first edit, while they still hold the values that undo has
    // to bring back.
    if (!step.Record(engine::kBatchModified, *rs))
        return;
    // The letter and the flat are read once and given to all selected rooms; numbers, names and
    // types stay untouched.
    const QString letter = roomPanel_->ERoomDefaultLetter->text();
    const QString flat = roomPanel_->ERoomDefaultFlat->text();
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        // Records are counted from 1. The first one that cannot be edited or saved ends the loop
        // with a message, and the step is not closed.
        if (!rs->MoveTo(i) || !rs->Edit())
            return ShowEngineError(U("Ошибка изменения комнат"));
        rs->SetFieldValue(QString::fromLatin1(field::Letter), letter);
        rs->SetFieldValue(QString::fromLatin1(field::Flat), flat);
        if (!rs->Update())
            return ShowEngineError(U("Ошибка изменения комнат"));
        // The labels are refreshed after Update, so that they can take the new letter and flat
        // from the saved record.
        editor_.services().Labels().RefreshLabelsOfRecord(*rs);
    }
    if (!step.End())
        return;
    editor_.services().Project().UpdateUndoRedoActions();
    // The edited rooms are put back into the selection, so the user can go on with them and the
    // panels below have a selection to read.
    selection.AddRecordset(*rs);
    map->Refresh();
    RefreshPanels();
}

void RoomTools::BRoomAddKVClick()
{
    editor_.services().Labels().ChangeRoomLabelTemplates(QStringLiteral("addkv"));
    RefreshPanels();
}

void RoomTools::BRoomDelKVClick()
{
    editor_.services().Labels().ChangeRoomLabelTemplates(QStringLiteral("delkv"));
    RefreshPanels();
}

void RoomTools::RefreshPanels()
{
    // A panel left showing the old values would write them back at the next "Сохранить".
    ShowObjectInfo(false, false);
    ShowMaterialPanel(false);
}

void RoomTools::ACT_ROOM_INTERNAL_WALLExecute()
{
    // The question comes before the transaction is opened, so cancelling leaves the dataset
    // untouched.
    if (common::AskConfirm(U("Чтобы ф-ция выполнилась правильно, стены не должны иметь стилей и "
                             "разделены в местах соединения пристроек. Продолжить?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    const engine::DataSourcePtr kvz = Project();
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    if (!kvz || !objects)
        return;
    // One commit: the old contour goes only when the new one can be written.
    engine::WriteTransaction transaction(*kvz);
    if (!transaction.Ok())
        return;
    // At most one contour is meant to remain per floor, so the rows of type "external" from
    // earlier runs are removed before the new one is computed.
    if (const engine::RecordsetPtr old = objects->Query(engine::FieldEquals("type_", "external"));
        old && old->RecordCount() > 0)
        old->DeleteRecords();
    const engine::RecordsetPtr walls = objects->Query(engine::FilterOr(
        {engine::FieldEquals("type_", "wall"), engine::FieldEquals("type_", "column")}));
    // Fewer than three walls and columns give no contour to build. The commit here makes the
    // removal of the old one final.
    if (!walls || walls->RecordCount() < 3) {
        transaction.Commit();
        RefreshMap();
        return;
    }
    const engine::DatasetPtr main = FloorDataset(QStringLiteral("main"));
    const engine::RecordsetPtr rows = main ? main->Query(QString()) : nullptr;
    if (!rows || rows->RecordCount() == 0) {
        transaction.Commit();
        RefreshMap();
        return;
    }
    // The "wall" row unites every wall; the other rows repeat its parts by kind and material,
    // and their outlines would fill the outer walls in.
    std::vector<engine::GeometryPtr> kept;
    std::vector<const GeoRegion*> all;
    std::vector<const GeoRegion*> united;
    // Both lists are filled in one pass: all takes each region row, united just those of type
    // "wall". The bare pointers are taken before the owner moves into kept, which holds the shapes
    // until the contour is done.
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
        engine::GeometryPtr g = rows->GetGeometry();
        if (!g || g->GeometryType() != engine::kGeoRegion)
            continue;
        all.push_back(static_cast<const GeoRegion*>(g.get()));
        if (Text(*rows, field::Type) == QLatin1String("wall"))
            united.push_back(all.back());
        kept.push_back(std::move(g));
    }
    std::vector<const engine::Geometry*> wallShapes;
    for (walls->MoveFirst(); !walls->IsEOF(); walls->MoveNext()) {
        if (engine::GeometryPtr g = walls->GetGeometry()) {
            wallShapes.push_back(g.get());
            kept.push_back(std::move(g));
        }
    }
    std::vector<QString> errors;
    // When no row has the type "wall", the list united is empty and all region rows are used
    // instead.
    std::unique_ptr<GeoRegion> contour =
        InternalAreaContour(united.empty() ? all : united, wallShapes, &errors);
    // Messages are shown whether or not a contour came out, so the user also learns of trouble in
    // a run that succeeded.
    for (const QString& e : errors)
        common::ShowMessage(e);
    if (contour) {
        engine::Style style;
        style.Color = 255;
        style.LineWidth = 10;
        style.FillStyle = 1;
        style.FillTransparent = true;
        contour->SetStyle(style);
        const engine::RecordsetPtr rs = objects->Query(QStringLiteral("-1>0"));
        // The old contour stays: the transaction is not committed.
        const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
        if (id.isEmpty())
            return;
        // Leaving here or after a failed Update skips the commit as well, just like the missing id
        // above.
        if (!rs || !rs->AddNew(*contour, false))
            return ShowEngineError(U("Ошибка записи внутренней площади"));
        rs->SetFieldValue(QString::fromLatin1(field::Id), id);
        rs->SetFieldValue(QString::fromLatin1(field::Type), QStringLiteral("external"));
        if (!rs->Update())
            return ShowEngineError(U("Ошибка записи внутренней площади"));
    }
    transaction.Commit();
    RefreshMap();
}

// ---------------------------------------------------------------------------------------------
// Structure panels

StructurePanel* RoomTools::Structure(bool history)
{
    // panel is a reference to the member, so the panel made below is stored there and found by
    // later calls. It is created on first use and null is returned while the map does not exist;
    // the next call then tries again.
    StructurePanel*& panel = history ? structureHist_ : structure_;
    if (!panel) {
        engine::MapControl* map = Map(history);
        if (!map)
            return nullptr;
        panel = new StructurePanel(map, history);
        // The panel of the current map belongs to a checkable action that must be unchecked with
        // it; the history panel has no such action here and is simply hidden.
        connect(panel->BCloseMapToolbar, &QToolButton::clicked, this, [this, history] {
            if (history) {
                structureHist_->hide();
            } else {
                BCloseMapToolbarClick();
            }
        });
        connect(panel->BRefreshExpl, &QPushButton::clicked, this,
                [this, history] { BRefreshExplClick(history); });
        // Capturing panel by copy stores the pointer it refers to at this moment, not the
        // reference, so the connection has to come after the panel is assigned.
        connect(panel->ListBoxExpl, &QListWidget::itemDoubleClicked, this,
                [this, history, panel](QListWidgetItem* item) {
                    ListBoxExplDblClick(history, panel->ListBoxExpl->row(item));
                });
    }
    return panel;
}

void RoomTools::ACT_EXPL_CREATEExecute()
{
    QAction* action = editor_.Actions().Action(ACT_EXPL_CREATE);
    StructurePanel* panel = Structure(false);
    if (!action || !panel)
        return;
    panel->setVisible(action->isChecked());
    // isHidden tells the state of the panel itself, whereas isVisible would also be false while a
    // parent is not shown. The list is refilled whenever the panel is shown, and not when it is
    // closed.
    if (!panel->isHidden()) {
        panel->raise();
        BRefreshExplClick(false);
    }
}

void RoomTools::BCloseMapToolbarClick()
{
    // The member is tested directly, because Structure(false) would create a panel just to hide
    // it. Unchecking the action keeps it in step with the panel.
    if (structure_)
        structure_->hide();
    if (QAction* action = editor_.Actions().Action(ACT_EXPL_CREATE))
        action->setChecked(false);
}

void RoomTools::RefreshStructureList(bool historyMap)
{
    BRefreshExplClick(historyMap);
}

void RoomTools::BRefreshExplClick(bool history)
{
    StructurePanel* panel = Structure(history);
    if (!panel)
        return;
    // The list is emptied before the dataset is looked up, so a missing project or history leaves
    // it blank instead of showing lines of an earlier floor.
    panel->ListBoxExpl->clear();
    const engine::DataSourcePtr ds = history ? History() : Project();
    if (!ds)
        return;
    project::ProjectServices& projectServices = editor_.services().Project();
    const QString floor =
        history ? projectServices.HistFloorSuffix() : projectServices.FloorSuffix();
    // Special floors list objects of the house, line and land levels, other floors list rooms. The
    // choice sets the dataset, the sorting and the form of the lines below.
    const bool special = IsSpecialFloorShown(history);
    TDinLetterRec order;
    int count = 0;
    engine::RecordsetPtr rs;
    if (!special) {
        const engine::DatasetPtr rooms = ds->Datasets().Item(QStringLiteral("room_") + floor);
        rs = rooms ? rooms->Query(QString()) : nullptr;
        // The prefix rooms:: is needed because RoomTools has a member of the same name with fewer
        // parameters, which would hide the free function. The local variable rooms does not get in
        // the way, since a name before :: is looked up among namespaces and types.
        if (rs && rs->RecordCount() > 0)
            rooms::BuildRoomOrder(*rs, order, count);
    } else {
        const engine::DatasetPtr objects = ds->Datasets().Item(QStringLiteral("object_") + floor);
        const QString filter = engine::FilterOr(
            {engine::FieldEquals("level_", "house"), engine::FieldEquals("level_", "line"),
             engine::FieldEquals("level_", "line-el"), engine::FieldEquals("level_", "land")});
        rs = objects ? objects->Query(filter, false, nullptr,
                                      QStringLiteral("order by classid, letter"))
                     : nullptr;
        if (rs && rs->RecordCount() > 0)
            rooms::BuildLetterOrder(*rs, projectServices.FloorLettersList(), order, count);
    }
    // order holds entries just when a recordset with rows was read, so rs is not touched while
    // null. Number is the place of a record in rs: the loop jumps between records in sorted order,
    // and an entry that cannot be reached is skipped.
    for (const LETTERREC& e : order) {
        if (!rs->MoveTo(e.Number))
            continue;
        const QString line =
            special ? StructureObjectLine(Text(*rs, field::Level), Text(*rs, field::Letter),
                                          Text(*rs, field::ObjName), Text(*rs, field::LandType))
                    : StructureRoomLine(Text(*rs, field::Flat), Text(*rs, field::Letter),
                                        Text(*rs, field::RoomNumber), Text(*rs, field::RoomName));
        // The line keeps the record's id rather than its position, which would mean nothing once
        // this recordset is gone.
        panel->AddLine(line, rs->GetID());
    }
}

void RoomTools::ListBoxExplDblClick(bool history, int row)
{
    StructurePanel* panel = Structure(history);
    engine::MapControl* map = Map(history);
    if (!panel || !map || row < 0 || row >= panel->ListBoxExpl->count())
        return;
    const qint64 id = panel->LineId(row);
    const engine::DataSourcePtr ds = history ? History() : Project();
    if (!ds)
        return;
    project::ProjectServices& projectServices = editor_.services().Project();
    const QString floor =
        history ? projectServices.HistFloorSuffix() : projectServices.FloorSuffix();
    // The dataset is worked out again from the floor shown now, so the ids in the list must come
    // from a refresh made for that same floor.
    const QString kind =
        IsSpecialFloorShown(history) ? QStringLiteral("object_") : QStringLiteral("room_");
    const engine::DatasetPtr dataset = ds->Datasets().Item(kind + floor);
    if (!dataset)
        return;
    // Just the current project is made editable; the history map is used for viewing.
    if (!history)
        projectServices.MakeLayerEditable(kind);
    engine::Selection& selection = map->Selection();
    // An id has a meaning within one dataset alone, so the old selection is cleared and the
    // dataset set before the id is added.
    selection.Clear();
    selection.SetDataset(dataset);
    selection.Add(id);
    map->InvalidateSelection();
    map->Refresh();
    if (!history)
        projectServices.UpdateSelectionActions(true);
    // The selection is complete before the panels are asked to show it, and the history flag sends
    // all three to the same map.
    ShowObjectInfo(false, history);
    ShowMaterialPanel(history);
    editor_.services().Styles().ShowPropertyPanel(false, history);
}

} // namespace rooms

// Gives callers of the class the sorted entries as a return value. The count is dropped, as the
// list carries its own size; the text in orderText sets the order of the letters, as
// FloorLettersList does for the structure list.
project::TDinLetterRec rooms::RoomTools::BuildLetterOrder(engine::Recordset& rs,
                                                          const QString& orderText)
{
    project::TDinLetterRec entries;
    int count = 0;
    rooms::BuildLetterOrder(rs, orderText, entries, count);
    return entries;
}

project::TDinLetterRec rooms::RoomTools::BuildRoomOrder(engine::Recordset& rs)
{
    project::TDinLetterRec entries;
    int count = 0;
    // The qualified name reaches the free function with three parameters; without rooms:: the
    // compiler would find this one-parameter member and reject the call.
    rooms::BuildRoomOrder(rs, entries, count);
    return entries;
}
