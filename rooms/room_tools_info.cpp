// The information page of the rooms controller: showing, editing and saving the selected record.

#include "common/messages.h"
#include "common/text_routines.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry_group.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/recordset.h"
#include "engine/spatial_operator.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/map_action.h"
#include "project/object_id.h"
#include "rooms/formula_editor.h"
#include "rooms/formula_upkeep.h"
#include "rooms/info_panel.h"
#include "rooms/letter_order.h"
#include "rooms/material_panel.h"
#include "rooms/object_attributes.h"
#include "rooms/room_tools.h"
#include "rooms/room_tools_support.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace rooms {

using namespace project::action_names;

using engine::GeoRegion;

// Fills the information grid from the single selected map record, lets the user edit its values
// and writes them back. ShowObjectInfo comes first: it picks the map, rebuilds the rows and sets
// infoSave_, which later decides whether a save goes the room way or the object way. Cell editors,
// symbol buttons and the two formula commands change grid text, and a save command then carries
// that text to the record. Changing the kind and following an edited map text write to records at
// once. PanelsShowHistory is the shared flag that makes the editing commands refuse while the
// history map is shown.
QString RoomTools::KindCaptionShown() const
{
    return infoPanel_->EInfoLevel->currentText();
}

// Hides the bodies of the pages and leaves the pages themselves in place. infoSave_ and infoKind_
// are not touched here; they keep their values until the next ShowObjectInfo.
void RoomTools::HideObjectPanels()
{
    editor_.services().Project().UpdateSelectionActions(false);
    infoPanel_->HideEditors();
    infoPanel_->ShowBody(false);
    materialPanel_->ShowBody(false);
    // The property page is the styles subsystem's; its body is found by name.
    if (QWidget* page = editor_.SidePage(QStringLiteral("TabSheetProp")))
        if (QWidget* body = page->findChild<QWidget*>(QStringLiteral("PanelPropBody")))
            body->hide();
}

// Rebuilds the page from the record, never from what the grid held before, so unsaved grid text is
// lost. keepKindList is for a repeat after a change of kind: the choices stay as they were and
// only the current one is set again.
void RoomTools::ShowObjectInfo(bool keepKindList, bool fromHistoryMap)
{
    InfoPanel& p = *infoPanel_;
    // Clearing and refilling the box changes its current item. Without the blocker this would look
    // like a choice by the user, and EInfoLevelChange writes such a choice to the record.
    const QSignalBlocker kindBlocker(p.EInfoLevel);
    p.HideEditors();
    p.LabelSqWarn->hide();
    p.BInfoSave->setEnabled(false);
    p.BInfoLabel->setEnabled(false);
    p.BCalcByFormula->setEnabled(false);
    // Reset before the early returns below, so that a hidden page leaves BInfoSaveClick with
    // nothing to save.
    infoSave_ = InfoSave::None;
    // Also set ahead of the early returns: the save, kind and cell editor handlers read this flag
    // to refuse work on the history map.
    editor_.State().PanelsShowHistory = fromHistoryMap;

    engine::MapControl* map = Map(fromHistoryMap);
    project::ProjectServices& projectServices = editor_.services().Project();
    const QString floor =
        fromHistoryMap ? projectServices.HistFloorSuffix() : projectServices.FloorSuffix();
    const int count = map ? map->Selection().Count() : 0;
    // A plain show needs exactly one selected object, while a repeat with keepKindList accepts one
    // or more. With two objects selected the first hides the page and the second keeps it.
    if ((!keepKindList && count != 1) || count < 1) {
        p.ShowBody(false);
        return;
    }
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    const engine::RecordsetPtr rs = SelectedRecord(fromHistoryMap);
    const engine::GeometryPtr geometry = rs ? rs->GetGeometry() : nullptr;
    if (!dataset || !geometry) {
        p.ShowBody(false);
        return;
    }
    p.ShowBody(true);
    Splitter1Moved();

    // A field the record lacks reads as the text NULL, so BuildInfoDisplay can ask for any name
    // without knowing which fields this dataset has.
    const auto read = [&rs](const QString& name) {
        return rs->GetFieldInfo(name) ? rs->GetFieldValueText(name) : QStringLiteral("NULL");
    };
    const InfoDisplay display =
        BuildInfoDisplay(dataset->Name(), floor, read, *geometry, editor_.Classifiers());
    if (!keepKindList) {
        p.EInfoLevel->clear();
        p.EInfoLevel->addItems(display.KindItems);
        p.EInfoLevel->setEnabled(display.KindEnabled);
    }
    // A label has its own list, so it replaces the items even when keepKindList asked to keep
    // them, and the kind cannot be changed.
    if (display.KindKey == QLatin1String("label")) {
        p.EInfoLevel->clear();
        p.EInfoLevel->addItems(display.KindItems);
        p.EInfoLevel->setEnabled(false);
    }
    // findText gives -1 for a caption that is not in the list, which leaves the box without a
    // current item.
    p.EInfoLevel->setCurrentIndex(
        static_cast<int>(p.EInfoLevel->findText(KindCaption(display.KindKey))));
    // The caption of a label need not match its list, so the first item is taken by position.
    if (display.KindKey == QLatin1String("label"))
        p.EInfoLevel->setCurrentIndex(0);

    p.SetRows(display.Rows);
    infoSave_ = display.Save;
    infoKind_ = display.KindKey;
    p.BInfoSave->setEnabled(display.Save != InfoSave::None);
    p.BInfoLabel->setEnabled(display.LabelEnabled);
    p.BCalcByFormula->setEnabled(display.CalcEnabled);
    if (display.Warning) {
        p.LabelSqWarn->setText(FormulaWarningText(*display.Warning));
        p.LabelSqWarn->show();
    }
    // Comes after the flags of the display were applied, because it must override them: history
    // records are shown for reading only.
    if (fromHistoryMap) {
        p.EInfoLevel->setEnabled(false);
        p.BInfoSave->setEnabled(false);
        p.BInfoLabel->setEnabled(false);
        p.BCalcByFormula->setEnabled(false);
    }
    // The current row is what the map label command works on, so it starts at the first one.
    // Column 1 is not the value column, so BInfoSymbClick adds nothing until the user picks a
    // value cell.
    if (p.RowCount() > 0)
        p.GridInfo->setCurrentCell(0, 1);
}

// Compares the stored formula with the stored area, so callers use it after a successful Update.
// The old warning is hidden first; otherwise it would stay after the two values came to agree.
void RoomTools::ShowWarningFromRecord(engine::Recordset& rs)
{
    InfoPanel& p = *infoPanel_;
    p.LabelSqWarn->hide();
    if (const std::optional<QString> w =
            FormulaWarning(Text(rs, field::AreaCalc), Text(rs, field::AreaUser))) {
        p.LabelSqWarn->setText(FormulaWarningText(*w));
        p.LabelSqWarn->show();
    }
}

// Selects a kind from code as if the user had chosen it. An index out of range is ignored, and so
// is a disabled box, which is how labels and history records are protected from a change of kind.
void RoomTools::SetInfoLevel(int itemIndex)
{
    QComboBox* box = infoPanel_->EInfoLevel;
    if (itemIndex < 0 || itemIndex >= box->count() || !box->isEnabled())
        return;
    {
        // Signals are blocked and the handler is called by hand, so it runs once even when the
        // index is already the current one and Qt would emit nothing.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(itemIndex);
    }
    EInfoLevelChange();
}

// The result of ChangeObjectKind is not needed: the page is read again from the record, so after a
// refusal the box goes back to the stored kind.
void RoomTools::EInfoLevelChange()
{
    if (editor_.State().PanelsShowHistory)
        return;
    ChangeObjectKind();
    RefreshMap();
    QApplication::processEvents();
    ShowObjectInfo(true, false);
    ShowMaterialPanel(false);
}

// Checks come before the first write: no map, no record, no geometry or a geometry type unfit for
// the kind leaves the record as it was. The new kind is taken from the caption in the box, so the
// box must be set before the call.
bool RoomTools::ChangeObjectKind()
{
    engine::MapControl* map = editor_.QuonMap();
    const engine::RecordsetPtr rs = SelectedRecord(false);
    if (!map || !rs)
        return false;
    engine::GeometryPtr geometry = rs->GetGeometry();
    if (!geometry)
        return false;
    const QString caption = KindCaptionShown();
    const KindFields kind = KindFieldsOfCaption(caption);
    if (!KindAcceptsGeometry(caption, geometry->GeometryType())) {
        editor_.RefusalMessage(U("Тип объекта не подходит."));
        return false;
    }
    // Walls and columns take the current wall style. The style is written in an edit of its own,
    // and when that fails the method stops before the level and type are touched.
    if (kind.Type == QLatin1String("wall") || kind.Type == QLatin1String("column")) {
        geometry->SetStyle(editor_.State().StyleSet.WallStyle);
        if (!rs->Edit() || !rs->SetGeometry(*geometry) || !rs->Update()) {
            rs->CancelUpdate();
            return false;
        }
    }
    if (!rs->Edit())
        return false;
    // Level and type together make up the kind, so they go into one edit and are stored or
    // cancelled together.
    rs->SetFieldValue(QString::fromLatin1(field::Level), kind.Level);
    rs->SetFieldValue(QString::fromLatin1(field::Type), kind.Type);
    if (!rs->Update()) {
        rs->CancelUpdate();
        return false;
    }
    if (kind.Level == QLatin1String("land") && Text(*rs, field::AreaCalc).isEmpty()) {
        if (rs->Edit()) {
            rs->SetFieldValue(QString::fromLatin1(field::AreaCalc), QString());
            if (!rs->Update())
                rs->CancelUpdate();
        }
    }
    return true;
}

// The service interface has no result, so the outcome is dropped here; a caller that depends on it
// uses SaveObjectInfoChecked.
void RoomTools::SaveObjectInfo()
{
    SaveObjectInfoChecked();
}

// Works in four steps: convert the grid text to stored values, make sure an identity is available,
// write, then bring map, warning and walls up to date. The history map and an empty selection give
// false without a message.
bool RoomTools::SaveObjectInfoChecked()
{
    if (editor_.State().PanelsShowHistory)
        return false;
    const engine::RecordsetPtr rs = SelectedRecord(false);
    if (!rs)
        return false;
    InfoPanel& p = *infoPanel_;
    std::vector<InfoRow> rows = p.Rows();
    const std::vector<std::pair<QString, QString>> values =
        InfoValuesToSave(rows, InfoSave::Object, KindCaptionShown());
    // The grid shows the values as they are stored.
    for (const auto& [key, value] : values) {
        if (key == QLatin1String(field::KvType))
            LastPurpose = value;
        // Field1 is written to the record like the others, but its row keeps the text the user
        // sees, so the two may differ. A value without a row in the grid is saved all the same.
        const int row = p.RowOf(key);
        if (row >= 0 && p.Value(row) != value && key != QLatin1String(field::Field1))
            p.SetValue(row, value);
    }
    // A record without an identity gets one; drawn first, so that a save that can get none
    // writes nothing.
    const QString id = rs->GetFieldValueText(QString::fromLatin1(field::Id));
    // Doubles as a flag: it stays empty when the record already has an identity, and the second
    // edit below is then skipped.
    QString fresh;
    // An empty text, the text NULL and a single space all count as having no identity.
    if (id.isEmpty() || id == QLatin1String("NULL") || id == QLatin1String(" ")) {
        const engine::DataSourcePtr kvz = Project();
        fresh = kvz ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
        if (fresh.isEmpty())
            return false;
    }
    if (!rs->Edit()) {
        ShowEngineError(U("Ошибка сохранения информации об объекте"));
        return false;
    }
    for (const auto& [key, value] : values) {
        if (rs->GetFieldInfo(key)) // a field the record lacks is not written
            rs->SetFieldValue(key, value);
    }
    if (!rs->Update()) {
        rs->CancelUpdate();
        ShowEngineError(U("Ошибка сохранения информации об объекте"));
        return false;
    }
    // The values are already stored at this point, so a failed write of the identity is cancelled
    // without turning the result into false.
    if (!fresh.isEmpty() && rs->Edit()) {
        rs->SetFieldValue(QString::fromLatin1(field::Id), fresh);
        if (!rs->Update())
            rs->CancelUpdate();
    }
    RefreshMap();
    ShowWarningFromRecord(*rs);
    // The type is read from the record after the update, not from the kind box, so the walls
    // service acts on what is really stored. Doors, windows and openings have their geometry
    // rebuilt from the saved record; for walls and columns WallUpdateMessage is called instead.
    const QString type = Text(*rs, field::Type);
    project::WallServices& walls = editor_.services().Walls();
    if (type == QLatin1String("door"))
        walls.RebuildDoorGeometry(*rs);
    else if (type == QLatin1String("window"))
        walls.RebuildWindowGeometry(*rs);
    else if (type == QLatin1String("empty"))
        walls.RebuildOpeningGeometry(*rs);
    else if (type == QLatin1String("wall") || type == QLatin1String("column"))
        walls.WallUpdateMessage();
    return true;
}

// infoSave_ chooses the way and None does nothing. The button state is checked again because the
// method can also be called directly. The materials page is refreshed only after an object save
// that succeeded.
void RoomTools::BInfoSaveClick()
{
    if (editor_.State().PanelsShowHistory || !infoPanel_->BInfoSave->isEnabled())
        return;
    if (infoSave_ == InfoSave::Room) {
        SaveRoomInfo();
        editor_.services().Labels().RefreshLabelsOfSelection(nullptr);
    } else if (infoSave_ == InfoSave::Object) {
        if (SaveObjectInfoChecked()) {
            editor_.services().Labels().RefreshLabelsOfSelection(nullptr);
            ShowMaterialPanel(false);
        }
    }
}

// The room counterpart of SaveObjectInfoChecked: it draws no identity and does not touch the
// walls. The outcome is not returned, so callers cannot tell a failed save from a good one except
// by the message.
void RoomTools::SaveRoomInfo()
{
    const engine::RecordsetPtr rs = SelectedRecord(false);
    if (!rs)
        return;
    InfoPanel& p = *infoPanel_;
    const std::vector<std::pair<QString, QString>> values =
        InfoValuesToSave(p.Rows(), InfoSave::Room, KindCaptionShown());
    // The number row is left as typed, while the value stored for it may be another form of the
    // same number.
    for (const auto& [key, value] : values) {
        const int row = p.RowOf(key);
        if (row >= 0 && key != QLatin1String(field::RoomNumber))
            p.SetValue(row, value);
    }
    // The selected record itself is written: an older room without id_ must not take the
    // values of another one.
    if (!rs->Edit())
        return ShowEngineError(U("Ошибка сохранения информации о комнате"));
    for (const auto& [key, value] : values) {
        if (key == QLatin1String(field::KvType))
            LastPurpose = value;
        if (rs->GetFieldInfo(key))
            rs->SetFieldValue(key, value);
    }
    if (!rs->Update()) {
        rs->CancelUpdate();
        return ShowEngineError(U("Ошибка сохранения информации о комнате"));
    }
    ShowWarningFromRecord(*rs);
    editor_.services().Labels().RefreshLabelsOfRecord(*rs);
    RefreshMap();
}

// Keeps a room's formula in step with a dimension text edited on the map. If the text changes from
// 3.5 to 3.6 in a room with the formula 3.5*4, the formula becomes 3.6*4 and the area 14.4. Texts
// of other floors, texts that are not numbers and unchanged texts are ignored.
void RoomTools::SyncRoomFormulaAfterTextEdit(const QString& datasetName,
                                             const engine::Geometry& textGeometry,
                                             const QString& oldText, const QString& newText)
{
    if (datasetName != QStringLiteral("object_") + Floor())
        return;
    if (!common::IsFloatText(oldText) || !common::IsFloatText(newText) || oldText == newText)
        return;
    const engine::DatasetPtr rooms = FloorDataset(QStringLiteral("room"));
    const engine::RecordsetPtr rs = rooms ? rooms->Query(QString()) : nullptr;
    if (!rs)
        return;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        const engine::GeometryPtr room = rs->GetGeometry();
        // The first room for which the relation holds is the one that counts. Every path below
        // this test returns, so later rooms are not looked at even when this one could not be
        // changed.
        if (!room || !engine::SpatialRelation(*room).Relation8(textGeometry))
            continue;
        const QString formula = Text(*rs, field::AreaCalc);
        const std::optional<QString> changed = ReplaceFormulaNumber(formula, oldText, newText);
        if (!changed)
            return;
        const QString area = FormulaValueText(*changed, QStringLiteral("0.0"));
        // An empty area means that the new formula has no value; nothing is written then, so the
        // old formula and area stay together.
        if (area.isEmpty() || (Text(*rs, field::AreaUser) == area && *changed == formula))
            return;
        if (!rs->Edit())
            return;
        // Area and formula share one edit, so a failed update cannot leave one new and the other
        // old.
        rs->SetFieldValue(QString::fromLatin1(field::AreaUser), area);
        rs->SetFieldValue(QString::fromLatin1(field::AreaCalc), *changed);
        if (!rs->Update()) {
            rs->CancelUpdate();
            return;
        }
        RefreshMap();
        // rs runs over all rooms of the floor, so the changed one is queried again by its ID to
        // hand the label service a set with just this record.
        const engine::RecordsetPtr one = rooms->Query(engine::QmIdEquals(rs->GetID()));
        if (one && one->MoveFirst())
            editor_.services().Labels().RefreshLabelsOfSelection(one.get());
        return;
    }
}

// Calculates in the grid alone; the record changes with the next save. Kinds other than structure
// and room are left untouched.
void RoomTools::BCalcByFormulaClick()
{
    InfoPanel& p = *infoPanel_;
    const QString kind = KindCaptionShown();
    const bool structure = kind == U("Сооружение");
    if (!structure && kind != U("Комната"))
        return;
    // Decimal commas become points before the values are collected, so 3,5 enters the calculation
    // as 3.5. The grid keeps the changed text even if the calculation then yields only a message.
    for (const char* key : {"height", "area_user", "area_calc", "area_calc2"}) {
        const int row = p.RowOf(QString::fromLatin1(key));
        if (row >= 0)
            p.SetValue(row, CommaToPoint(p.Value(row)));
    }
    CalcInput input;
    // Only rows that exist are passed on, so a missing key differs from a row with empty text.
    for (const char* key : {"obj_name", "height", "area_user", "area_calc", "volume", "area_calc2",
                            "floor", "perimeter"}) {
        const int row = p.RowOf(QString::fromLatin1(key));
        if (row >= 0)
            input.Rows.insert(QString::fromLatin1(key), p.Value(row));
    }
    // The measured area is found by its caption, not by a field key. The loop does not stop at a
    // match, so the last such row wins.
    for (int r = 0; r < p.RowCount(); ++r)
        if (p.Caption(r) == U("Площадь, м2"))
            input.MeasuredArea = p.Value(r);
    CalcResult result;
    if (structure) {
        // A structure also needs its shape, which is taken from the map that the page currently
        // shows. Without a geometry the calculation still runs, on the grid values alone.
        const engine::RecordsetPtr rs = SelectedRecord(editor_.State().PanelsShowHistory);
        const engine::GeometryPtr g = rs ? rs->GetGeometry() : nullptr;
        if (g) {
            double a = 0;
            double b = 0;
            if (GetRectangleSides(*g, a, b))
                input.Sides = std::make_pair(a, b);
            double length = 0;
            if (GetLineLength(*g, length))
                input.Length = length;
            // Stays 0 for a geometry that is not compound or has no such member; otherwise it is
            // the type of member 1, which helps to classify the compound.
            int first = 0;
            if (g->GeometryType() == engine::kGeoCompound)
                if (const engine::Geometry* m =
                        static_cast<const engine::GeoCompound&>(*g).Member(1))
                    first = m->GeometryType();
            input.GeometryClass = CalcGeometryClass(g->GeometryType(), first);
        }
        result = CalcStructureByFormula(input);
    } else {
        result = CalcRoomByFormula(input);
    }
    // A message does not cancel the result: the writes below are applied as well, if there are
    // any.
    if (!result.Message.isEmpty())
        common::ShowMessage(result.Message);
    for (auto it = result.Writes.cbegin(); it != result.Writes.cend(); ++it) {
        const int row = p.RowOf(it.key());
        if (row >= 0)
            p.SetValue(row, it.value());
    }
}

// Lays an editor over the value cell of the row. A negative width covers the whole cell; otherwise
// the editor is set flush with the right edge. For a cell from x 100 to 179 and a width of 20, the
// left edge is 179 - 20 + 1 = 160.
void RoomTools::PlaceCellEditor(QWidget* gridWidget, QWidget* editor, int row, int width)
{
    auto* grid = static_cast<QTableWidget*>(gridWidget);
    const QRect cell = grid->visualItemRect(grid->item(row, 2));
    if (width < 0)
        editor->setGeometry(cell.x() + 1, cell.y() + 1, cell.width() + 1, cell.height() + 1);
    else
        editor->setGeometry(cell.right() - width + 1, cell.y(), width, cell.height() + 1);
}

// Decides which editors the clicked cell gets: a list, a formula button, a map label button and a
// next letter button, each shown or hidden on its own. They share one cell, so later ones move or
// shorten earlier ones.
void RoomTools::GridInfoMouseDown(int row, int column, bool byMouse)
{
    InfoPanel& p = *infoPanel_;
    if (editor_.State().PanelsShowHistory)
        return;
    // Only the value column opens editors, and the last row never does: with five rows, rows 0 to
    // 3 are accepted and row 4 is refused.
    if (column != 2 || row < 0 || row > p.RowCount() - 2) {
        p.HideEditors();
        return;
    }
    const QString key = p.Key(row);
    const QString kind = KindCaptionShown();
    // Remembered for ComboBoxInfoTypeChange and ButtonInfoCalcClick, which must write to this row
    // even if the grid's current cell is another.
    editorRow_ = row;
    QComboBox* combo = p.ComboBoxInfoType;
    {
        // editorRow_ already points to the new row while the list may still be visible from the
        // old one. Unblocked, clearing and filling it could make ComboBoxInfoTypeChange overwrite
        // the new row's value.
        const QSignalBlocker blocker(combo);
        combo->clear();
        const QStringList* list = key.isEmpty() || key == QLatin1String(kGeometryKey)
                                      ? nullptr
                                      : InfoValueList(key, kind, editor_.Classifiers());
        if (list) {
            combo->addItems(*list);
            PlaceCellEditor(p.GridInfo, combo, row);
            // Set as text rather than as an index, so a stored value that is not in the list is
            // still shown.
            combo->setEditText(p.Value(row));
            combo->show();
            combo->raise();
            // Reached by keyboard, the focus stays in the grid so that the arrow keys go on moving
            // between rows.
            if (byMouse)
                combo->setFocus();
        } else {
            combo->hide();
        }
    }
    constexpr int kButton = 20;
    const bool formula = OffersFormulaEditor(key);
    const bool labelOnMap = OffersLabelOnMap(key, kind);
    const bool nextLetter = OffersNextLetter(key, kind);
    if (formula) {
        PlaceCellEditor(p.GridInfo, p.ButtonInfoCalc, row, kButton);
        p.ButtonInfoCalc->show();
        p.ButtonInfoCalc->raise();
    } else {
        p.ButtonInfoCalc->hide();
    }
    // The label button takes the right end of the cell. In a cell from x 100 to 179 it starts at
    // 160, the formula button moves from 160 to 140 and the list becomes 20 narrower.
    if (labelOnMap) {
        PlaceCellEditor(p.GridInfo, p.ButtonInfoLabelOnMap, row, kButton);
        p.ButtonInfoLabelOnMap->show();
        p.ButtonInfoLabelOnMap->raise();
        if (!combo->isHidden())
            combo->resize(combo->width() - kButton, combo->height());
        if (formula)
            p.ButtonInfoCalc->move(p.ButtonInfoCalc->x() - kButton, p.ButtonInfoCalc->y());
    } else {
        p.ButtonInfoLabelOnMap->hide();
    }
    if (nextLetter) {
        const int w = 32;
        PlaceCellEditor(p.GridInfo, p.ButtonInfoNextLetter, row, w);
        // With a width of 32 the button starts at 148 in the same cell, or at 128 when it must
        // make room for the label button.
        if (labelOnMap)
            p.ButtonInfoNextLetter->move(p.ButtonInfoNextLetter->x() - kButton,
                                         p.ButtonInfoNextLetter->y());
        p.ButtonInfoNextLetter->show();
        p.ButtonInfoNextLetter->raise();
    } else {
        p.ButtonInfoNextLetter->hide();
    }
}

// Copies the chosen or typed text into the grid at once. A hidden list is ignored, and the range
// is checked because editorRow_ may outlive the rows it was taken from.
void RoomTools::ComboBoxInfoTypeChange()
{
    InfoPanel& p = *infoPanel_;
    if (!p.ComboBoxInfoType->isHidden() && editorRow_ >= 0 && editorRow_ < p.RowCount())
        p.SetValue(editorRow_, p.ComboBoxInfoType->currentText());
}

// Appends the symbol to the end of the value, not at a cursor position. Rows without a field key
// and the geometry row do not stand for an editable field and are skipped.
void RoomTools::BInfoSymbClick(const QString& symbol)
{
    InfoPanel& p = *infoPanel_;
    const int row = p.GridInfo->currentRow();
    const int column = p.GridInfo->currentColumn();
    if (row < 0 || column == 0 || column == 1)
        return;
    const QString key = p.Key(row);
    if (key.isEmpty() || key == QLatin1String(kGeometryKey))
        return;
    p.SetValue(row, p.Value(row) + symbol);
}

// Opens the formula editor for the row whose editors are open, or for the current row when there
// is none. The accepted formula and its result go to the grid, and the record is written by a
// later save.
void RoomTools::ButtonInfoCalcClick()
{
    InfoPanel& p = *infoPanel_;
    const int current = editorRow_ >= 0 ? editorRow_ : p.GridInfo->currentRow();
    const QString key = p.Key(current);
    for (const char* k : {"square_coof", "height", "area_user", "area_calc", "area_calc2"}) {
        const int row = p.RowOf(QString::fromLatin1(k));
        if (row >= 0)
            p.SetValue(row, CommaToPoint(p.Value(row)));
    }
    FormulaEditInput input;
    QStringList present;
    for (const char* k : {"square_coof", "height", "area_user", "area_calc", "volume", "area_calc2",
                          "floor", "perimeter"}) {
        const int row = p.RowOf(QString::fromLatin1(k));
        if (row >= 0) {
            input.Rows.insert(QString::fromLatin1(k), p.Value(row));
            // The write-back below does not test for a missing row, so the keys that
            // FormulaEditResult returns have to stay within this list of rows on display.
            present << QString::fromLatin1(k);
        }
    }
    for (int r = 0; r < p.RowCount(); ++r)
        if (p.Caption(r) == U("Длина, м"))
            input.LineLength = p.Value(r);
    if (const engine::RecordsetPtr rs = SelectedRecord(false)) {
        if (const engine::GeometryPtr g = rs->GetGeometry()) {
            double a = 0;
            double b = 0;
            // The sides are tried first, and a line is reported only when they could not be found.
            if (GetRectangleSides(*g, a, b))
                input.Sides = std::make_pair(a, b);
            else if (g->GeometryType() == engine::kGeoLine)
                input.IsLine = true;
        }
    }
    QString formula = FormulaEditStart(key, input);
    QString result;
    bool accepted = false;
    // The hook replaces the dialog and changes both texts by reference. Its formula is passed
    // through CleanFormula here, while the dialog's formula is used as it comes.
    if (FormulaEditorHook) {
        accepted = FormulaEditorHook(formula, result);
        formula = CleanFormula(formula);
    } else {
        TFormFormulaEdit dialog(editor_.MainWindow());
        dialog.SetFormula(formula);
        accepted = dialog.exec() == QDialog::Accepted;
        formula = dialog.Formula();
        result = dialog.Result();
    }
    // Cancelling drops the formula, but the commas already turned into points stay so in the grid.
    if (!accepted)
        return;
    const QMap<QString, QString> writes =
        FormulaEditResult(key, formula, result, KindCaptionShown() == U("Угодие"), present);
    for (auto it = writes.cbegin(); it != writes.cend(); ++it)
        p.SetValue(p.RowOf(it.key()), it.value());
}

void RoomTools::ButtonInfoLabelOnMapClick()
{
    if (editor_.State().PanelsShowHistory)
        return;
    project::MainState& state = editor_.State();
    // Options of an earlier label must not carry over. For captions that need no menu they stay
    // empty; otherwise SetMapLabelFlags gets the letter and name to work from.
    state.MapLabelPlusHeight.clear();
    state.MapLabelPlusLeader.clear();
    state.MapLabelLayout.clear();
    InfoPanel& p = *infoPanel_;
    const QString caption = p.Caption(p.GridInfo->currentRow());
    if (!LabelWithoutMenu(caption)) {
        const int letter = p.RowOf(QString::fromLatin1(field::Letter));
        const int name = p.RowOf(QString::fromLatin1(field::ObjName));
        editor_.services().Labels().SetMapLabelFlags(letter >= 0 ? p.Value(letter) : QString(),
                                                     name >= 0 ? p.Value(name) : QString());
        const QAction* menuAction = editor_.Actions().Action(ACT_LABELMENU);
        // The menu appears only while its action is checked; otherwise the label is drawn straight
        // away with the flags just set.
        if (menuAction && menuAction->isChecked()) {
            const QList<QAction*> items = labelMenu_->actions();
            const QSignalBlocker blocker(labelMenu_);
            for (QAction* a : items) {
                // The check marks only mirror the state, so setting them must not set off the
                // items' own handlers.
                const QSignalBlocker itemBlocker(a);
                if (a->objectName() == QLatin1String("PopupInfoLabelOnMapHeight"))
                    a->setChecked(state.MapLabelPlusHeight == QLatin1String("1"));
                else if (a->objectName() == QLatin1String("PopupInfoLabelOnMapLeader"))
                    a->setChecked(state.MapLabelPlusLeader == QLatin1String("1"));
                else if (a->objectName() == QLatin1String("PopupInfoLabelOnMapLayout"))
                    a->setChecked(state.MapLabelLayout == QLatin1String("2"));
            }
            labelMenu_->popup(QCursor::pos());
            // Drawing does not start here; it waits for a choice in the menu.
            return;
        }
    }
    PopupInfoLabelOnMapDraw1Click();
}

void RoomTools::PopupInfoLabelOnMapDraw1Click()
{
    // The record is saved first, through the save of its kind (a room keeps its padded number).
    if (infoSave_ == InfoSave::Room)
        SaveRoomInfo();
    else
        SaveObjectInfoChecked();
    InfoPanel& p = *infoPanel_;
    // The label is tied to the row's caption, not to its field key.
    editor_.State().MapLabelField = p.Caption(p.GridInfo->currentRow());
    if (!editor_.services().Labels().CanLabelSelection(nullptr))
        return;
    // The previous tool is put away before the label mode is set, so that the new mode and map
    // action are what remains.
    editor_.services().Project().ResetTool();
    editor_.State().ToolMode = project::kToolLabel;
    if (engine::MapControl* map = editor_.QuonMap())
        project::SetMapAction(*map, engine::kActionTrackClicks);
    editor_.SetStatusText(project::kStatusTool, U("Текущий инструмент: Создание метки"));
}

// Opens the label list for exactly one selected object. Objects with no kind, and those of the
// kind cosmetic_, are refused with a message.
void RoomTools::BInfoLabelClick()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    project::LabelServices& labels = editor_.services().Labels();
    const engine::RecordsetPtr rs = SelectedRecord(false);
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    if (!labels.CanLabelSelection(nullptr) || !rs || !dataset || map->Selection().Count() != 1)
        return;
    const QString kind = editor_.services().Project().GetObjectKind(dataset->Name(), *rs);
    if (NullAsEmpty(kind).isEmpty() || kind == QLatin1String("cosmetic_")) {
        common::ShowMessage(U("Нельзя устанавливать метки для объектов данного типа"));
        return;
    }
    labels.ShowLabelList(*rs, dataset->Name(), kind);
    // The selection is built anew from the record, so whatever the list did to it, the map ends
    // with this object selected.
    map->Selection().Clear();
    map->Selection().AddRecordset(*rs);
    map->Refresh();
}

// Collects the letters of all houses on the floor in their proper order, derives the next letter
// and number from them and offers both in a menu. Nothing is written until an item is chosen.
bool RoomTools::ButtonInfoNextLetterClick()
{
    if (!IsSpecialFloorShown(false))
        return false;
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    std::vector<std::pair<QString, QString>> letters;
    if (objects) {
        if (const engine::RecordsetPtr rs =
                objects->Query(engine::FieldEquals("level_", "house"), false, nullptr,
                               QStringLiteral("order by classid, letter"));
            rs && rs->RecordCount() > 0) {
            TDinLetterRec order;
            int count = 0;
            // The rooms:: prefix is needed: inside the class the plain name would find the member
            // with two parameters. The result is an order of record positions, which the loop
            // follows with MoveTo.
            rooms::BuildLetterOrder(*rs, QString(), order, count);
            for (const LETTERREC& e : order) {
                // A position that cannot be reached ends the loop, and the proposal is made from
                // the letters gathered so far.
                if (!rs->MoveTo(e.Number))
                    break;
                letters.emplace_back(Text(*rs, field::Letter), Text(*rs, field::ParentLetter));
            }
        }
    }
    const NextLetterProposal proposal = ProposeNextLetter(letters);
    NextLetterProposed = proposal.Letter;
    NextNumberProposed = U("№") + QString::number(proposal.Number);
    // The items are addressed by position, so the menu must hold the letter first and the number
    // second.
    const QList<QAction*> items = nextLetterMenu_->actions();
    items[0]->setText(U("Следующая литера - ") + NextLetterProposed);
    // The tooltip holds the bare value without the leading words. For the number 5 the item text
    // ends in №5 and the tooltip is just №5.
    items[0]->setToolTip(NextLetterProposed);
    items[1]->setText(U("Следующий номер - ") + NextNumberProposed);
    items[1]->setToolTip(NextNumberProposed);
    nextLetterMenu_->popup(QCursor::pos());
    return true;
}

// Puts the given text into the letter row of the grid, if there is one; the record gets it with
// the next save.
void RoomTools::PopupInfoNextLetterLetClick(const QString& hint)
{
    if (!IsSpecialFloorShown(false))
        return;
    InfoPanel& p = *infoPanel_;
    const int row = p.RowOf(QString::fromLatin1(field::Letter), true);
    if (row >= 0)
        p.SetValue(row, hint);
}

} // namespace rooms
