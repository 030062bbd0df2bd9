/*
 * Keeps a floor consistent in four places: its datasets, named by kind and number, its section in
 * the file at DatFilePath, its record in FloorList, and its combo item, whose data holds the
 * number. Adding, deleting and editing change these together, while duplicating only rewrites the
 * records inside the target's datasets. ComboFloorChange turns the selected item into the shown
 * floor: it stores the number in the shared state, clears the map, plans the layers again and then
 * resets panels and actions. Code that changes the combo with its signals blocked has to call it
 * by hand if the map is to follow. Several failures travel through the shared LastError, so it is
 * cleared before work starts and read straight after.
 */
#include "project/project_controller.h"

#include "project/project_controller_support.h"

#include "common/file_routines.h"
#include "common/form_dialog.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/floor_dialogs.h"
#include "project/floor_layers.h"
#include "project/house_prop.h"
#include "project/map_view_controller.h"
#include "project/project_datasets.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "styles/symbol_upgrade.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>

namespace project {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Floors

QString ProjectController::FloorSuffix(const QString& caption)
{
    // An empty caption stands for the current floor. Otherwise the combo is asked first, because
    // its item data holds the number itself; a caption it lacks, or an item without data, is
    // looked up in FloorList.
    const MainState& state = editor_.State();
    if (caption.isEmpty())
        return QString::number(state.CurFloorNum);
    if (const QComboBox* combo = editor_.ComboFloor()) {
        const int i = combo->findText(caption, Qt::MatchExactly);
        if (i >= 0 && combo->itemData(i).isValid())
            return QString::number(combo->itemData(i).toInt());
    }
    return FloorNumberOfCaption(state.FloorList, caption);
}

// Turns a caption from the history floor list into a number string. An empty caption means the
// selected history item, so item data 3 gives "3"; with no combo or no selection the result is
// empty. A caption that is passed in skips the combo and is matched against FloorListHist.
QString ProjectController::HistFloorSuffix(const QString& caption)
{
    const MainState& state = editor_.State();
    QString text = caption;
    if (text.isEmpty()) {
        const QComboBox* combo = editor_.ComboFloorHist();
        if (!combo || combo->currentIndex() < 0)
            return {};
        if (combo->currentData().isValid())
            return QString::number(combo->currentData().toInt());
        text = combo->currentText();
    }
    return FloorNumberOfCaption(state.FloorListHist, text);
}

QString ProjectController::FloorLettersList()
{
    return project::FloorLettersList(editor_.State().FloorList);
}

// Runs the checks first, then creates datasets, writes the description and updates the list and
// combo, so a refused floor changes nothing. There is no return value: callers learn of a refusal
// from LastError. Without a workspace or datasource it returns with LastError empty, and the
// callers here then stay silent.
void ProjectController::AddFloor(const QString& litera, const QString& etazhei,
                                 const QString& postroen, const QString& etazh,
                                 const QString& kvartira, const QString& tip,
                                 const QString& buildName)
{
    common::LastError().clear();
    MainState& state = editor_.State();
    engine::Workspace* ws = editor_.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return;
    // A special floor has a fixed number found by its caption; an ordinary one takes the next free
    // index, and a negative index means that none is left.
    const SpecialFloorInfo* special = SpecialFloorByCaption(etazh);
    const int number = special ? special->number : NextFreeFloorIndex(state.FloorList);
    if (number < 0) {
        common::LastError() = U("Нельзя добавить этаж: заняты все номера слоев от 0 до 96.");
        return;
    }
    if (FindFloor(state.FloorList, number)) {
        common::LastError() = special ? U(special->existsText)
                                      : U("Слой с номером %1 уже есть в проекте.").arg(number);
        return;
    }
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz) {
        common::LastError() = U("Нет источника проекта!");
        return;
    }
    const FLOORREC floor =
        MakeFloorRecord(litera, etazhei, postroen, etazh, kvartira, tip, buildName, number);
    // Special floors skip this check: their number is fixed, and the test above has already ruled
    // out a second one.
    if (!special) {
        if (const QString refusal = CheckNewFloor(state.FloorList, floor); !refusal.isEmpty()) {
            common::LastError() = refusal;
            return;
        }
    }
    WaitCursor wait;
    // Datasets come before the description, so a failure here leaves the file and FloorList
    // untouched. Datasets made before the failure remain, and a later attempt with the same number
    // picks them up instead of stopping at them. LastError is already set by the callee.
    if (!CreateFloorDatasets(*kvz, number))
        return;
    if (!WriteFloorSection(state.DatFilePath, floor)) {
        common::LastError() = U("Не удалось записать описание слоя в файл ") + state.DatFilePath;
        return;
    }
    // The record joins the list only once its section is on disk, so a failed write does not leave
    // a floor that exists in memory alone.
    state.FloorList.push_back(floor);
    state.OrdinaryFloorCount = CountOrdinaryFloors(state.FloorList);
    if (QComboBox* combo = editor_.ComboFloor()) {
        // Qt selects the first item by itself when an empty combo receives one. With signals
        // blocked, neither that nor the selection below announces a change of floor.
        const QSignalBlocker block(combo);
        // A special floor goes to a place worked out from the captions already listed, an ordinary
        // one to the end. Both carry the number as item data, which FloorSuffix and
        // ComboFloorChange rely on.
        if (special) {
            QStringList captions;
            for (int i = 0; i < combo->count(); ++i)
                captions << combo->itemText(i);
            combo->insertItem(SpecialInsertPosition(captions, number), FloorCaption(floor), number);
        } else {
            combo->addItem(FloorCaption(floor), number);
        }
        if (combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    editor_.RefreshWorkspaceViews();
}

// Adds a special floor by number and does nothing for a number that is not special. AddFloor
// receives only the caption and finds the same entry again from it.
void ProjectController::AddSpecialFloor(int number)
{
    const SpecialFloorInfo* special = SpecialFloorByNumber(number);
    if (!special)
        return;
    // This compares captions, whereas AddFloor compares numbers, so a floor already carrying this
    // caption under another number is caught here.
    for (const FLOORREC& f : editor_.State().FloorList)
        if (f.Etazh == U(special->caption)) {
            ShowPlainError(U(special->existsText));
            return;
        }
    AddFloor(QString(), QString(), QString(), U(special->caption), QString(), QStringLiteral("0"),
             QString());
    // AddFloor clears LastError on entry, so text found here comes from this call and not from an
    // earlier action.
    if (!common::LastError().isEmpty())
        common::ShowError(QString(), common::LastError());
}

// Refills the combo from FloorList and selects the given number, falling back to the first item,
// or to no selection when the list is empty. With floors 1, 2 and 4, asking for 3 finds nothing
// and selects index 0. Signals are blocked, so the map does not follow unless the caller runs
// ComboFloorChange. The ordinary floor count is updated even without a combo.
void ProjectController::RebuildComboFloor(int selectNumber)
{
    MainState& state = editor_.State();
    state.OrdinaryFloorCount = CountOrdinaryFloors(state.FloorList);
    QComboBox* combo = editor_.ComboFloor();
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const FLOORREC* f : ChooserOrder(state.FloorList))
        combo->addItem(FloorCaption(*f), f->IndexSloya.toInt());
    const int at = combo->findData(selectNumber);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

// Takes the caption and the item to remove from the combo but the number from CurFloorNum. The two
// must mean the same floor, which holds once ComboFloorChange has run for the selection.
void ProjectController::DeleteCurrentFloor()
{
    MainState& state = editor_.State();
    const engine::DataSourcePtr kvz = Kvz();
    QComboBox* combo = editor_.ComboFloor();
    if (!kvz || !combo)
        return;
    const QString caption = combo->currentText();
    const int number = state.CurFloorNum;
    // Only ordinary floors are counted, so a special floor can still be deleted when a single
    // ordinary one remains.
    if (!IsSpecialCaption(caption) && state.OrdinaryFloorCount == 1) {
        ShowPlainError(U("Вы не можете удалить единственный этаж."));
        return;
    }
    if (number == 1) {
        ShowPlainError(U("Вы не можете удалить базовый слой."));
        return;
    }
    if (common::AskConfirm(U("Удалить слой \"") + caption + U("\"?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    // The map gives up its layers before the datasets behind them are deleted.
    ClearMapLayers();

    // The datasets first: a floor whose datasets survive keeps its description.
    QStringList failed;
    // The list includes material_, which CreateFloorDatasets does not make. A kind with no dataset
    // on this floor is passed over and does not count as a failure.
    for (const char* kind :
         {"x_", "object_", "room_", "main_", "cosmetic_", "material_", "blago_"}) {
        const QString name = QLatin1String(kind) + QString::number(number);
        if (kvz->Datasets().Item(name) && !kvz->DeleteDataset(name))
            failed << name + QStringLiteral(": ") + engine::EngineError().Description();
    }
    for (auto it = state.FloorList.begin(); it != state.FloorList.end(); ++it)
        if (it->IndexSloya == QString::number(number)) {
            // Erasing invalidates the iterator, so the loop has to stop here rather than advance.
            state.FloorList.erase(it);
            break;
        }
    common::IniEraseSection(state.DatFilePath, FloorSectionName(number));
    editor_.RefreshWorkspaceViews();

    // Deleting from the middle keeps the position, which selects the following floor. Deleting the
    // last of three items leaves position 2 with a count of 2, so it moves to 1. Removing the sole
    // item gives -1, no selection.
    int position = combo->currentIndex();
    {
        const QSignalBlocker block(combo);
        combo->removeItem(position);
        if (position >= combo->count())
            position = combo->count() - 1;
        combo->setCurrentIndex(position);
    }
    state.OrdinaryFloorCount = CountOrdinaryFloors(state.FloorList);
    // Called by hand because the signals were blocked above. It moves CurFloorNum from the deleted
    // floor to the selected one and fills the cleared map again.
    ComboFloorChange();
    if (!failed.isEmpty())
        common::ShowError(QString(),
                          U("Не удалось удалить наборы данных слоя:\r") + failed.join('\r'));
}

void ProjectController::ACT_FLOOR_DUBLICATEExecute()
{
    QComboBox* combo = editor_.ComboFloor();
    if (!combo || !ProjectOpen())
        return;
    if (combo->count() == 1) {
        ShowPlainError(U("У вас создан только один этаж. Добавьте еще один, куда дублировать."));
        return;
    }
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(U("Дублировать слой"));
    dialog.AddField(common::fkCombo, U("Текущий слой дублировать в"), QStringLiteral("B0"),
                    QString(), true, true, 200);
    // Runs parallel to the dialog's items, which leave out the current floor. With floors 1, 2 and
    // 3 and floor 2 current, dialog index 0 means floor 1 and index 1 means floor 3, so combo
    // indexes cannot be used for the answer.
    std::vector<int> numbers;
    for (int i = 0; i < combo->count(); ++i) {
        if (i == combo->currentIndex())
            continue;
        dialog.AddComboItem(QStringLiteral("B0"), combo->itemText(i));
        numbers.push_back(combo->itemData(i).toInt());
    }
    dialog.AddField(common::fkCaption, U("Внимание! Удалятся все данные на выбранном слое"),
                    QStringLiteral("B1"), QString(), false, true, 350);
    dialog.ArrangeFields();
    if (dialog.ShowModal() != common::mrOk)
        return;
    // The index is preferred because it leads straight to a number. If it is out of range, the
    // field's text is looked up as a caption, and an unknown caption leaves the target at -1.
    const int index = dialog.GetFieldIndex(QStringLiteral("B0"));
    int target = -1;
    if (index >= 0 && index < static_cast<int>(numbers.size())) {
        target = numbers[static_cast<std::size_t>(index)];
    } else {
        const QString number = FloorNumberOfCaption(editor_.State().FloorList,
                                                    dialog.GetFieldText(QStringLiteral("B0")));
        target = number.isEmpty() ? -1 : number.toInt();
    }
    const int source = editor_.State().CurFloorNum;
    // The current floor is not offered, but the text lookup could still return it. Refusing it
    // here keeps DuplicateFloor from emptying the floor it is meant to copy.
    if (target < 0 || target == source) {
        common::ShowError(QString(), U("Слой \"") + dialog.GetFieldText(QStringLiteral("B0")) +
                                         U("\" не найден: копирование не выполнено."));
        return;
    }
    bool ok = false;
    {
        // The inner block ends the hourglass before a message box opens.
        WaitCursor wait;
        ok = DuplicateFloor(source, target);
    }
    if (ok)
        common::ShowInfo(U("Копирование слоя завершено."));
    else
        common::ShowError(QString(), U("Копирование слоя не выполнено:\r") + common::LastError());
}

// Replaces the target floor's records with the source's for the five kinds in kFloorDatasetKinds;
// blago_, material_ and grid datasets are not copied. On failure it returns false with the reason
// in LastError.
bool ProjectController::DuplicateFloor(int source, int target)
{
    common::LastError().clear();
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz) {
        common::LastError() = U("Нет источника проекта!");
        return false;
    }
    // One step: the map's history when it edits this project, a transaction otherwise; a
    // failure leaves the target floor as it was.
    engine::MapControl* map = editor_.QuonMap();
    UndoStep step(*kvz, map ? map->EditHistory() : nullptr, engine::kStepPlain,
                  U("Дублировать этаж"));
    if (!step.Ok()) {
        common::LastError() = engine::EngineError().Description();
        return false;
    }
    for (const char* kind : kFloorDatasetKinds) {
        const engine::DatasetPtr from =
            kvz->Datasets().Item(QLatin1String(kind) + QString::number(source));
        const engine::DatasetPtr to =
            kvz->Datasets().Item(QLatin1String(kind) + QString::number(target));
        // A kind missing from the target is skipped, not created. A kind missing from the source
        // still empties the target's dataset, so the target ends up without records there, like
        // the source.
        if (!to)
            continue;
        engine::RecordsetPtr records;
        if (from) {
            // The source is read before anything of this kind is deleted, so a failed query is
            // noticed while the target's records are still in place.
            records = from->Query(QString());
            if (!records) {
                common::LastError() =
                    from->Name() + QLatin1Char('\r') + engine::EngineError().Description();
                return false;
            }
        }
        if (!to->DeleteAllRecords() || (records && !to->AppendFrom(*records, false))) {
            common::LastError() =
                to->Name() + QLatin1Char('\r') + engine::EngineError().Description();
            return false;
        }
        // The counts are compared even after a successful append: if 120 records were read and the
        // target holds 118, the whole copy is reported as failed.
        if (records && to->RecordCount() != records->RecordCount()) {
            common::LastError() = to->Name() + U(": скопированы не все записи");
            return false;
        }
    }
    if (!step.End()) {
        common::LastError() = engine::EngineError().Description();
        return false;
    }
    RefreshMap();
    return true;
}

// Makes the dialog on first use and keeps it in floorAdd_, so later calls return the same object.
// The edit dialog below is built anew each time.
TFormFloorAdd& ProjectController::FloorAddDialog()
{
    if (!floorAdd_)
        floorAdd_ = std::make_unique<TFormFloorAdd>(editor_.MainWindow());
    return *floorAdd_;
}

void ProjectController::ACT_FLOOR_ADDExecute()
{
    if (!ProjectOpen())
        return;
    TFormFloorAdd& dialog = FloorAddDialog();
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    AddFloor(dialog.ELitera()->text(), dialog.EEtazhei()->text(), dialog.EPostroen()->text(),
             dialog.Etazh(), dialog.EKvartira()->text(), QStringLiteral("0"), QString());
    if (!common::LastError().isEmpty())
        common::ShowError(QString(), common::LastError());
}

// Lets the user edit the whole floor list at once, then rewrites its sections and rebuilds the
// combo. The shown floor stays selected if its number survives; the map layers are not rebuilt
// here.
void ProjectController::ACT_FLOOR_EDITExecute()
{
    MainState& state = editor_.State();
    if (!ProjectOpen())
        return;
    TFormFloorOption dialog(editor_.MainWindow());
    dialog.LoadFloors(state.FloorList);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    const std::vector<FLOORREC> floors = RebuildFloorList(state.FloorList, dialog.Rows());
    // Sections are erased by the old list, which must happen before FloorList is replaced.
    // Otherwise a floor that was dropped or renumbered would leave its former section in the file.
    for (const FLOORREC& f : state.FloorList)
        common::IniEraseSection(state.DatFilePath, FloorSectionName(f.IndexSloya.toInt()));
    bool written = true;
    // The write stands left of && on purpose: in the other order, the first failure would
    // short-circuit and leave the remaining floors unwritten after their sections were erased.
    for (const FLOORREC& f : floors)
        written = WriteFloorSection(state.DatFilePath, f) && written;
    state.FloorList = floors;
    RebuildComboFloor(state.CurFloorNum);
    editor_.services().Rooms().LoadFloorRoomDefaults();
    if (!written)
        common::ShowError(QString(),
                          U("Не удалось записать описание слоев в файл ") + state.DatFilePath);
}

void ProjectController::ACT_HOUSEExecute()
{
    if (!ProjectOpen())
        return;
    TFormHouseProp dialog(SettingsFile(), editor_.MainWindow());
    dialog.LoadHouseProp(editor_.State().DatFilePath);
    RunDialog(dialog);
}

// ---------------------------------------------------------------------------------------------
// Floor layers

void ProjectController::SetFloorState(int floor)
{
    // Makes the floor current and caches its settings from the description file. Steps that read
    // CurFloorNum or IsSpecialFloor must run after this. The colour action is ticked for any
    // colour other than clBlack and is disabled on special floors.
    MainState& state = editor_.State();
    state.CurFloorNum = floor;
    state.IsSpecialFloor = IsSpecialFloorNumber(floor);
    state.FloorScaleFix = FloorScaleFixOf(state.DatFilePath, floor);
    state.FloorSpecColor = FloorSpecColorOf(state.DatFilePath, floor);
    SetActionChecked(ACT_FLOOR_SPECCOLOR, state.FloorSpecColor != QLatin1String("clBlack"));
    SetActionEnabled(ACT_FLOOR_SPECCOLOR, !state.IsSpecialFloor);
}

void ProjectController::ApplyPlan(const std::vector<LayerEntry>& plan)
{
    // Without a map or project source nothing is added, so callers need not test for both first.
    engine::MapControl* map = editor_.QuonMap();
    const engine::DataSourcePtr kvz = Kvz();
    if (!map || !kvz)
        return;
    const styles::StyleSet& set = editor_.State().StyleSet;
    AddPlannedLayers(*map, *kvz, plan, set.StyleRoomBorderLine, set.StyleSetkaLine);
}

// Rebuilds the map for one floor without touching the combo or the panels, unlike
// ComboFloorChange. It returns false only when there is no project source, and by then the map has
// already been cleared.
bool ProjectController::ShowFloorLayers(int floor)
{
    common::LastError().clear();
    ClearMapLayers();
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return false;
    QStringList names;
    // The dataset collection counts from 1, so the loop includes Count(). The plan gets the names
    // that really exist, since a floor may lack some kinds.
    for (int i = 1; i <= kvz->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = kvz->Datasets().Item(i))
            names << d->Name();
    ApplyPlan(FloorLayerPlan(names, floor));
    if (engine::MapControl* map = editor_.QuonMap()) {
        ApplySnapSetting(editor_, map);
        map->CurStyle().FillColor = 0xFFFFFF;
    }
    RefreshMap();
    SetFloorState(floor);
    return true;
}

// Adds the grid datasets to the map as layers. It removes nothing, so ComboFloorChange clears the
// map beforehand. A layer the map refuses is skipped and the others still go in.
void ProjectController::ShowGridLayers(bool visible)
{
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return;
    QStringList names;
    for (int i = 1; i <= kvz->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = kvz->Datasets().Item(i))
            names << d->Name();
    if (engine::MapControl* map = editor_.QuonMap()) {
        const engine::Style& setka = editor_.State().StyleSet.StyleSetkaLine;
        for (const LayerEntry& entry : GridLayerPlan(names, visible)) {
            engine::Layer* layer = map->Layers().Add(kvz->Datasets().Item(entry.dataset), false);
            if (!layer)
                continue;
            layer->SetVisible(entry.visible);
            layer->SetOption5(entry.option5);
            layer->SetOption6(entry.option6);
            ApplyGridSideStyle(layer->Style(), entry.dataset, setka);
        }
        map->Refresh();
    }
    for (ActionName a :
         {ACT_CELL_SHOW_UP, ACT_CELL_SHOW_DOWN, ACT_CELL_SHOW_LEFT, ACT_CELL_SHOW_RIGHT})
        SetActionChecked(a, true);
}

// Copies each grid layer's visibility to the tick of its action, the reverse of an action driving
// a layer. The top grid layer serves as the sign that the grid is on the map; without it the ticks
// stay as they are.
void ProjectController::SyncGridActions()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map || !map->Layers().Item(QStringLiteral("grid_top@kvz")))
        return;
    const auto sync = [&](ActionName action, const char* layer) {
        if (const engine::Layer* l = map->Layers().Item(QLatin1String(layer)))
            SetActionChecked(action, l->Visible());
    };
    sync(ACT_CELL_SHOW_UP, "grid_top@kvz");
    sync(ACT_CELL_SHOW_LEFT, "grid_left@kvz");
    sync(ACT_CELL_SHOW_DOWN, "grid_bottom@kvz");
    sync(ACT_CELL_SHOW_RIGHT, "grid_right@kvz");
}

// The project itself is one datasource, so a count of 2 or more means an underlay is open and its
// two actions make sense. Passing false keeps the user's ticks and only updates what is enabled.
void ProjectController::UpdateUnderlayActions(bool resetChecks)
{
    if (resetChecks)
        for (ActionName a : {ACT_SETT_HIDE_WALL, ACT_SETT_HIDE_ADDFILE, ACT_SETT_OPAQUE_ADDFILE})
            SetActionChecked(a, false);
    SetActionEnabled(ACT_SETT_HIDE_WALL, !editor_.State().IsSpecialFloor);
    engine::Workspace* ws = editor_.Workspace();
    const bool underlay = ws && ws->Datasources().Count() > 1;
    SetActionEnabled(ACT_SETT_HIDE_ADDFILE, underlay);
    SetActionEnabled(ACT_SETT_OPAQUE_ADDFILE, underlay);
}

// Works on the object dataset of the current floor, object_2 when CurFloorNum is 2, so
// SetFloorState must have run. The map is redrawn only if some code was changed.
void ProjectController::UpgradeShownSymbols()
{
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz)
        return;
    if (const engine::DatasetPtr d = kvz->Datasets().Item(
            FloorDatasetName(QStringLiteral("object"), editor_.State().CurFloorNum)))
        if (styles::UpgradeSymbolCodesInDataset(*d) > 0)
            RefreshMap();
}

// Switches the editor to the floor selected in the combo. An item without data names no floor, so
// it leaves the current one in place.
void ProjectController::ComboFloorChange()
{
    QComboBox* combo = editor_.ComboFloor();
    const engine::DataSourcePtr kvz = Kvz();
    if (!kvz || !combo || combo->currentIndex() < 0)
        return;
    const QVariant data = combo->currentData();
    if (!data.isValid())
        return;
    const int floor = data.toInt();
    // Comes first because later steps, among them the grid, the underlay actions and the symbol
    // upgrade, read the state set here.
    SetFloorState(floor);
    ClearMapLayers();

    QStringList names;
    for (int i = 1; i <= kvz->Datasets().Count(); ++i)
        if (const engine::DatasetPtr d = kvz->Datasets().Item(i))
            names << d->Name();
    const QAction* showPoints = editor_.Actions().Action(ACT_OPPTS_SHOW);
    // Points are shown when their action is ticked, and also when the action does not exist.
    ApplyPlan(FloorSwitchPlan(names, floor, !showPoints || showPoints->isChecked()));
    // The underlay stays under the floor.
    engine::Workspace* ws = editor_.Workspace();
    engine::MapControl* map = editor_.QuonMap();
    // An underlay is looked for only when a second datasource is open. If its source or its layer
    // cannot be obtained, the floor is shown without it.
    if (map && ws && ws->Datasources().Count() > 1)
        if (const engine::DataSourcePtr underlay =
                ws->Datasources().Item(editor_.State().UnderlayAlias))
            if (engine::Layer* layer = map->Layers().Add(
                    underlay->Datasets().Item(QStringLiteral("imgfile")), false)) {
                layer->SetOption5(true);
                layer->SetOption6(true);
            }
    ShowGridLayers(!editor_.State().IsSpecialFloor);
    RefreshMap();

    Services& services = editor_.services();
    services.Project().UpdateSelectionActions(true);
    services.Rooms().ShowObjectInfo(false, false);
    services.Rooms().ShowMaterialPanel(false);
    services.Styles().ShowPropertyPanel(false, false);
    services.Project().UpdateUndoRedoActions();
    SetActionChecked(ACT_SETT_LOCK_SYMBOL, false);
    // The layers were just built afresh, so ticks left from the previous floor would no longer
    // describe them; true clears them.
    UpdateUnderlayActions(true);
    services.Project().ZoomToFloorExtent();
    if (map) {
        ApplySnapSetting(editor_, map);
        map->CurStyle().FillColor = 0xFFFFFF;
        map->Refresh();
    }
    services.Walls().ApplyWallThematic(false, QStringLiteral("-1"));
    UpgradeShownSymbols();
    RunAction(ACT_TOOL_SELECT);
    services.Rooms().RefreshStructureList(false);
    services.Project().MakeLayerEditable();
    services.Rooms().LoadFloorRoomDefaults();
}

} // namespace project
