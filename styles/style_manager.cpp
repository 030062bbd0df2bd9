/*
 * Joins the style commands and side panels to the objects selected on the map. A command takes the
 * selection as a recordset, finds a style to start from, lets a dialog edit a copy of it and hands
 * a change function to ChangeRecords, which writes the changed geometries as one step. Afterwards
 * the property panel is filled again, so that it shows the new look. Copy and paste share
 * styleClipboard_, which holds the last style copied. The dialogs can be replaced by runner
 * functions, which are tried before the map's own dialogs.
 */
#include "styles/style_manager.h"
#include "styles/style_manager_step.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/map_style_dialog.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "styles/abris_panel.h"
#include "styles/geometry_walk.h"
#include "styles/object_panel.h"
#include "styles/property_panel.h"
#include "styles/style_codec.h"
#include "styles/style_controls.h"
#include "styles/style_panel.h"
#include "styles/symbol_upgrade.h"
#include "project/action_names.h"

#include <QAction>
#include <QDialog>
#include <QFontDatabase>
#include <QLayout>
#include <QMenu>

#include <optional>

namespace styles {

using namespace project::action_names;

StyleManager::StyleManager(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
}

StyleManager::~StyleManager()
{
    // The menu is deleted by hand here; data() gives null if it is already gone or was never made,
    // and deleting null does nothing.
    delete popupTextParam_.data();
}

QMenu* StyleManager::PopupMenuStyleTextParam() const
{
    return popupTextParam_;
}
PropertyPanel* StyleManager::Properties() const
{
    return propertyPanel_;
}
StylePanel* StyleManager::Styles() const
{
    return stylePanel_;
}
AbrisPanel* StyleManager::Abris() const
{
    return abrisPanel_;
}
ObjectPanel* StyleManager::Objects() const
{
    return objectPanel_;
}

// ---------------------------------------------------------------------------------------------
// Frame

engine::MapControl* StyleManager::Map() const
{
    return editor_.QuonMap();
}

QString StyleManager::Floor() const
{
    return editor_.services().Project().FloorSuffix();
}

// Falls back to the standard file name while the global settings name no file.
QString StyleManager::SettingsFile() const
{
    const QString& file = common::GlobalVar().Settings.SettingsFile;
    return file.isEmpty() ? QString::fromUtf8(common::kSettingsFileName) : file;
}

// Without a map the scale is 0.01, so callers get a non-zero number in any case.
double StyleManager::ViewScale() const
{
    const engine::MapControl* map = Map();
    return map ? map->ViewScale() : 0.01;
}

// Tries up to two ways of getting an edit history and asks the map again after each. The result
// can still be null, as it is without a map, so callers have to check it.
engine::EditHistory* StyleManager::History()
{
    engine::MapControl* map = Map();
    if (!map)
        return nullptr;
    if (!map->EditHistory())
        editor_.services().Project().MakeLayerEditable();
    // A map without a history yet gets the floor's object layer as its editable layer.
    if (!map->EditHistory())
        map->Layers().SetEditableLayer(QStringLiteral("object_") + Floor() +
                                       QStringLiteral("@kvz"));
    return map->EditHistory();
}

void StyleManager::RefreshMap()
{
    if (engine::MapControl* map = Map())
        map->Refresh();
}

void StyleManager::Refuse(const char* reason)
{
    editor_.RefusalMessage(QString::fromUtf8(reason));
}

bool StyleManager::Checked(ActionName action) const
{
    return editor_.Actions().IsChecked(action);
}

void StyleManager::RunAction(ActionName action)
{
    editor_.Actions().Execute(action);
}

// A runner set here takes the place of the style dialog in RunStyleDialog; an empty function
// brings the usual dialog back.
void StyleManager::SetStyleDialogRunner(std::function<bool(engine::Style&, int)> runner)
{
    styleDialogRunner_ = std::move(runner);
}

void StyleManager::SetTextStyleDialogRunner(std::function<bool(engine::TextStyle&)> runner)
{
    textStyleDialogRunner_ = std::move(runner);
}

void StyleManager::SetDialogRunner(std::function<int(QDialog&)> runner)
{
    dialogRunner_ = std::move(runner);
}

// The dialogs edit a copy: a cancelled dialog leaves the style as it was.
bool StyleManager::RunStyleDialog(engine::Style& style, int kind)
{
    engine::Style edited = style;
    bool ok = false;
    // A runner comes first, then the map's dialog; the stand-alone form serves only when there is
    // no map to ask.
    if (styleDialogRunner_) {
        ok = styleDialogRunner_(edited, kind);
    } else if (engine::MapControl* map = Map()) {
        ok = map->StyleDialog(edited, kind);
    } else {
        engine::StyleDialogForm dialog(style, kind, editor_.Resources(), editor_.MainWindow());
        ok = dialog.exec() == QDialog::Accepted;
        // Result() is read even after a cancel, which does no harm because edited reaches the
        // caller only when ok is true.
        edited = dialog.Result();
    }
    if (ok)
        style = edited;
    return ok;
}

// Works like RunStyleDialog, with the same order of choices, but for a text style, which has no
// kind.
bool StyleManager::RunTextStyleDialog(engine::TextStyle& style)
{
    engine::TextStyle edited = style;
    bool ok = false;
    if (textStyleDialogRunner_) {
        ok = textStyleDialogRunner_(edited);
    } else if (engine::MapControl* map = Map()) {
        ok = map->TextStyleDialog(edited);
    } else {
        engine::TextStyleDialogForm dialog(style, editor_.MainWindow());
        ok = dialog.exec() == QDialog::Accepted;
        edited = dialog.Result();
    }
    if (ok)
        style = edited;
    return ok;
}

// The result is whatever the dialog ended with, so a runner has to return the same codes, such as
// mrYes, as the dialog it replaces.
int StyleManager::RunDialog(QDialog& dialog)
{
    return dialogRunner_ ? dialogRunner_(dialog) : dialog.exec();
}

// Null stands for no map, an empty selection or a failed conversion alike, so callers need a
// single check before they use the records.
std::shared_ptr<engine::Recordset> StyleManager::SelectionRecords() const
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0)
        return nullptr;
    engine::RecordsetPtr records = map->Selection().ToRecordset();
    return records ? std::shared_ptr<engine::Recordset>(std::move(records)) : nullptr;
}

// True only when the selection lies in the object dataset of the current floor: with the suffix
// "2" the name has to be exactly "object_2". No map or no dataset gives false.
bool StyleManager::SelectionOnFloorObjects() const
{
    engine::MapControl* map = Map();
    const engine::DatasetPtr d = map ? map->Selection().Dataset() : nullptr;
    return d && d->Name() == QStringLiteral("object_") + Floor();
}

// Runs in two passes: the first calls change on each geometry and keeps those for which it returns
// true, the second writes them back inside one step. False means either that nothing changed or
// that writing failed; in the second case the error has already been shown.
bool StyleManager::ChangeRecords(
    engine::Recordset& records,
    const std::function<bool(engine::Recordset&, engine::Geometry&)>& change, bool refresh)
{
    // The new geometries first, so that nothing is written when nothing changes.
    std::vector<std::pair<int, engine::GeometryPtr>> changes;
    // Record positions count from 1. They are stored with the geometries and used again below, so
    // change must not alter which records the set holds or their order.
    for (int pos = 1; pos <= records.RecordCount(); ++pos) {
        if (!records.MoveTo(pos))
            continue;
        // A record without a geometry is passed over, so change can rely on getting one.
        engine::GeometryPtr g = records.GetGeometry();
        if (g && change(records, *g))
            changes.emplace_back(pos, std::move(g));
    }
    // Leaving before the step is opened means that a command without effect starts no step.
    if (changes.empty() || !records.Dataset())
        return false;
    Step step(*this, *records.Dataset());
    for (auto& [pos, g] : changes) {
        // The order matters: go to the record, open it for editing, set the geometry, then store
        // it. The first call that fails stops the chain. If change accepted records 2 and 5 of 6,
        // only these two pass through here.
        if (!records.MoveTo(pos) || !records.Edit() || !records.SetGeometry(*g) ||
            !records.Update()) {
            // The step is rolled back with the scope: the objects keep their old look.
            common::ShowError(QString(),
                              QString::fromUtf8("Ошибка изменения стиля с сообщением: ") +
                                  engine::EngineError().Description());
            editor_.services().Project().UpdateUndoRedoActions();
            return false;
        }
    }
    // Without this call the step would be rolled back when it goes out of scope, so it comes after
    // the last record and before the map is redrawn.
    step.End();
    if (refresh)
        RefreshMap();
    return true;
}

// For changes that depend on the geometry alone: it wraps change so that the record is ignored. An
// empty selection returns false without calling it.
bool StyleManager::ChangeSelection(const std::function<bool(engine::Geometry&)>& change)
{
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records)
        return false;
    return ChangeRecords(*records,
                         [&](engine::Recordset&, engine::Geometry& g) { return change(g); });
}

// ---------------------------------------------------------------------------------------------
// Actions and panels

void StyleManager::CreateActions()
{
    CreateStyleActions();
    CreateTextActions();
    CreateDisplayActions();
}

void StyleManager::CreateStyleActions()
{
    project::ActionRegistry& a = editor_.Actions();
    // Registers one action and turns its UTF-8 caption into a QString. An action added without a
    // key gets an empty sequence, that is, no shortcut.
    const auto add = [&a](ActionName name, const char* caption, std::function<void()> run,
                          const QKeySequence& key = {}) {
        a.Add({.name = name, .caption = QString::fromUtf8(caption), .shortcut = key},
              std::move(run));
    };
    add(
        ACT_STYLE_EDIT, "Стиль выделенного объекта", [this] { ACT_STYLE_EDITExecute(); },
        QKeySequence(QStringLiteral("Alt+Return")));
    add(ACT_STYLE_EDIT_POINT, "Изменить стиль точки (выделенные)",
        [this] { EditSelectionCommand(StyleEditor::Symbol); });
    add(ACT_STYLE_EDIT_LINE, "Изменить стиль линии (выделенные)",
        [this] { EditSelectionCommand(StyleEditor::Line); });
    add(ACT_STYLE_EDIT_REGION, "Изменить стиль заливки (выделенные)",
        [this] { EditSelectionCommand(StyleEditor::Region); });
    add(ACT_STYLE_EDIT_TEXT, "Изменить стиль текста (выделенные)",
        [this] { EditSelectionCommand(StyleEditor::Text); });
    add(ACT_STYLE_SELECT, "Выделить с похожим стилем", [this] { ACT_STYLE_SELECTExecute(); });
    add(ACT_STYLE_COPY, "Копировать стиль", [this] { ACT_STYLE_COPYExecute(); });
    add(ACT_STYLE_PASTE, "Вставить стиль", [this] { ACT_STYLE_PASTEExecute(); });
    add(ACT_STYLE_RESET, "Очистить стили рисования", [this] { ACT_STYLE_RESETExecute(); });
    add(ACT_RULER_SIZE, "Стиль промеров при построениях и линейки",
        [this] { ACT_RULER_SIZEExecute(); });

    // The separator goes through the same call as the actions, so this list gives both the entries
    // and their grouping.
    for (ActionName name : {kMenuSeparator, ACT_STYLE_EDIT, ACT_STYLE_EDIT_POINT, ACT_STYLE_EDIT_LINE,
                             ACT_STYLE_EDIT_REGION, ACT_STYLE_EDIT_TEXT, kMenuSeparator,
                             ACT_STYLE_SELECT, ACT_STYLE_COPY, ACT_STYLE_PASTE})
        a.PlaceInMenu(QStringLiteral("MENU_EDIT"), name);
    for (ActionName name : {ACT_STYLE_EDIT, ACT_STYLE_COPY, ACT_STYLE_PASTE})
        a.PlaceOnToolBar(QStringLiteral("TOOLBAR_STYLE"), name);
    for (ActionName name : {ACT_RULER_SIZE, ACT_STYLE_RESET})
        a.PlaceInMenu(QStringLiteral("MENU_SETT"), name);
}

// Creates the four panels, puts each on its side page and connects its signals to the handlers
// here. The panels are made without a parent and get one in place().
void StyleManager::CreatePanels()
{
    QWidget* fallback = editor_.MainWindow();
    const auto place = [&](const char* page, QWidget* panel) {
        QWidget* host = editor_.SidePage(QString::fromLatin1(page));
        // A page with a layout takes the panel over. If the page or its layout is missing, the
        // panel becomes a hidden child of the main window, so that it still has an owner and can
        // still be called.
        if (host && host->layout()) {
            host->layout()->addWidget(panel);
        } else {
            panel->setParent(fallback);
            panel->hide();
        }
    };
    propertyPanel_ = new PropertyPanel;
    place("TabSheetProp", propertyPanel_);
    // Passing this as the context object ends the connection together with the manager, so the
    // lambda cannot run on a deleted one.
    connect(propertyPanel_, &PropertyPanel::PropertyChanged, this,
            [this](const QString& key, const QString& text) { ApplyStyleProperty(key, text); });

    stylePanel_ = new StylePanel;
    place("TabSheetStyle", stylePanel_);
    connect(stylePanel_, &StylePanel::RowDoubleClicked, this, &StyleManager::ListViewStyleDblClick);
    connect(stylePanel_, &StylePanel::ResetClicked, this, &StyleManager::ResetAllStyles);
    connect(stylePanel_, &StylePanel::ScaleClicked, this, &StyleManager::BScaleStyleClick);

    abrisPanel_ = new AbrisPanel;
    place("TabSheetAbris", abrisPanel_);
    connect(abrisPanel_, &AbrisPanel::UseClicked, this, &StyleManager::ListViewAbrisDblClick);
    connect(abrisPanel_, &AbrisPanel::NewClicked, this, &StyleManager::BLibAbrisNewClick);
    connect(abrisPanel_, &AbrisPanel::EditClicked, this, &StyleManager::BLibAbrisEditClick);
    connect(abrisPanel_, &AbrisPanel::DeleteClicked, this, &StyleManager::BLibAbrisDelClick);
    connect(abrisPanel_, &AbrisPanel::FavouriteClicked, this, &StyleManager::PBLibAbrisDeFavClick);
    connect(abrisPanel_, &AbrisPanel::PaintClicked, this, &StyleManager::BLibAbrisPaintSelClick);
    connect(abrisPanel_, &AbrisPanel::TakeClicked, this, &StyleManager::PBLibAbrisGetSelClick);
    connect(abrisPanel_, &AbrisPanel::SearchTextChanged, this,
            &StyleManager::ELibAbrisSearchTextChange);
    connect(abrisPanel_, &AbrisPanel::SearchNextClicked, this, &StyleManager::BLibAbrisSearchClick);

    objectPanel_ = new ObjectPanel;
    place("TabSheetObject", objectPanel_);
    connect(objectPanel_, &ObjectPanel::UseClicked, this, &StyleManager::TreeViewObjectDblClick);
    connect(objectPanel_, &ObjectPanel::NewClicked, this, &StyleManager::BLibObjNewClick);
    connect(objectPanel_, &ObjectPanel::DeleteClicked, this, &StyleManager::BLibObjDelClick);
}

// ---------------------------------------------------------------------------------------------
// Services

void StyleManager::FillPropertyLists()
{
    const engine::Resources* resources = editor_.Resources();
    if (propertyPanel_)
        propertyPanel_->FillLists(QFontDatabase::families(), resources);
    if (abrisPanel_)
        abrisPanel_->SetResources(resources);
    if (stylePanel_)
        stylePanel_->ShowSamples(editor_.State().StyleSet, editor_.State().IsSpecialFloor,
                                 resources);
}

// Shows the style of the selected objects, or hides the body of the panel when there is nothing
// suitable to show. The selection comes from the history map or the main map, depending on
// fromHistoryMap.
void StyleManager::ShowPropertyPanel(bool, bool fromHistoryMap)
{
    project::MainState& state = editor_.State();
    // Set before the first return, so the state names the right map even when there is no panel or
    // no selection.
    state.PanelsShowHistory = fromHistoryMap;
    if (!propertyPanel_)
        return;
    project::ProjectServices& project = editor_.services().Project();
    engine::MapControl* map = fromHistoryMap ? editor_.QuonMapHist() : editor_.QuonMap();
    if (!map || map->Selection().Count() == 0 || !map->Selection().Dataset()) {
        propertyPanel_->ShowBody(false);
        return;
    }
    const QString suffix = fromHistoryMap ? project.HistFloorSuffix() : project.FloorSuffix();
    const QString name = map->Selection().Dataset()->Name();
    // Only the object dataset of the floor shown and "imgfile" are accepted. With the suffix "3"
    // these are "object_3" and "imgfile"; a selection in "object_2" hides the body.
    if (name != QStringLiteral("object_") + suffix && name != QLatin1String("imgfile")) {
        propertyPanel_->ShowBody(false);
        return;
    }
    propertyPanel_->ShowBody(true);
    editor_.services().Rooms().Splitter1Moved();
    std::vector<engine::GeometryPtr> geometries;
    if (const engine::RecordsetPtr records = map->Selection().ToRecordset()) {
        for (int pos = 1; pos <= records->RecordCount(); ++pos) {
            if (records->MoveTo(pos))
                geometries.push_back(records->GetGeometry());
        }
    }
    // These pointers only borrow: geometries owns the objects and has to live until ShowGeometries
    // returns.
    std::vector<const engine::Geometry*> shown;
    for (const engine::GeometryPtr& g : geometries)
        shown.push_back(g.get());
    propertyPanel_->ShowGeometries(shown, ViewScale());
}

// Looks up the object dataset of the current floor, in the history source or the main one, and has
// its symbol codes upgraded. It returns quietly when the workspace, the source or the dataset is
// not there.
void StyleManager::UpgradeSymbolCodes(bool history)
{
    engine::Workspace* workspace = editor_.Workspace();
    if (!workspace || workspace->Datasources().Count() == 0)
        return;
    const engine::DataSourcePtr source = workspace->Datasources().Item(
        history ? QStringLiteral("kvz_history") : QStringLiteral("kvz"));
    if (!source)
        return;
    project::ProjectServices& project = editor_.services().Project();
    const QString floor = history ? project.HistFloorSuffix() : project.FloorSuffix();
    const engine::DatasetPtr dataset = source->Datasets().Item(QStringLiteral("object_") + floor);
    if (!dataset)
        return;
    styles::UpgradeSymbolCodesInDataset(*dataset);
    RefreshMap();
    // The history map is redrawn in addition to the main one, and only if it exists.
    if (history && editor_.QuonMapHist())
        editor_.QuonMapHist()->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Style editors

bool StyleManager::EditSelectionStyle(StyleEditor editor, engine::Recordset& records,
                                      const engine::Style* given)
{
    if (editor == StyleEditor::Text)
        return EditSelectionTextStyle(records);
    engine::Style edited;
    if (given) {
        edited = *given;
    } else {
        // The whole selection is gathered first, because the search for a suitable object looks at
        // all the geometries and not just at the first. This moves the record position, but
        // ChangeRecords sets its own.
        std::vector<engine::GeometryPtr> geometries;
        for (int pos = 1; pos <= records.RecordCount(); ++pos) {
            if (records.MoveTo(pos))
                geometries.push_back(records.GetGeometry());
        }
        std::vector<const engine::Geometry*> search;
        for (const engine::GeometryPtr& g : geometries)
            search.push_back(g.get());
        const std::optional<engine::Style> found =
            FindStyleToEdit(search, editor, editor_.State().StyleSet.StyleDefRegion);
        if (!found) {
            // Reached when the search finds no style for this editor, for example when only texts
            // are selected and the line editor was asked for.
            Refuse("Среди выделенных нет подходящих объектов.");
            return false;
        }
        edited = *found;
        if (!RunStyleDialog(edited, StyleDialogKind(editor)))
            return false;
    }
    // ApplyEditedStyle decides for each geometry whether it changes; those for which it returns
    // false are not written.
    return ChangeRecords(records, [&](engine::Recordset&, engine::Geometry& g) {
        return ApplyEditedStyle(g, editor, edited);
    });
}

// The text counterpart of EditSelectionStyle: it takes the given style or finds one and opens the
// dialog, then applies the result to the records. Unlike the other, it fills the property panel
// again itself, unless the edit was refused or cancelled.
bool StyleManager::EditSelectionTextStyle(engine::Recordset& records,
                                          const engine::TextStyle* given)
{
    engine::TextStyle edited;
    if (given) {
        edited = *given;
    } else {
        std::vector<engine::GeometryPtr> geometries;
        for (int pos = 1; pos <= records.RecordCount(); ++pos) {
            if (records.MoveTo(pos))
                geometries.push_back(records.GetGeometry());
        }
        std::vector<const engine::Geometry*> search;
        for (const engine::GeometryPtr& g : geometries)
            search.push_back(g.get());
        const std::optional<engine::TextStyle> found = FindTextStyleToEdit(search);
        if (!found) {
            Refuse("Среди выделенных нет подходящих объектов.");
            return false;
        }
        edited = *found;
        if (!RunTextStyleDialog(edited))
            return false;
    }
    // Several records keep their own anchors; a single one takes the dialog's.
    const bool keepAlign = records.RecordCount() > 1;
    const bool changed = ChangeRecords(records, [&](engine::Recordset&, engine::Geometry& g) {
        return ApplyEditedTextStyle(g, edited, keepAlign);
    });
    ShowPropertyPanel(false, false);
    return changed;
}

// Entry point of the menu commands. An empty selection ends it without a message, and the property
// panel is filled again whatever the editor returned.
void StyleManager::EditSelectionCommand(StyleEditor editor)
{
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records)
        return;
    if (editor == StyleEditor::Text)
        EditSelectionTextStyle(*records);
    else
        EditSelectionStyle(editor, *records);
    ShowPropertyPanel(false, false);
}

// Chooses the editor by the geometry type of the first record alone. If a line comes first and two
// texts follow, the line editor opens.
void StyleManager::ACT_STYLE_EDITExecute()
{
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records || !records->MoveTo(1))
        return;
    const engine::GeometryPtr first = records->GetGeometry();
    const int type = first ? first->GeometryType() : 0;
    std::optional<StyleEditor> editor;
    if (IsPointType(type))
        editor = StyleEditor::Symbol;
    else if (IsLineType(type))
        editor = StyleEditor::Line;
    else if (IsRegionType(type))
        editor = StyleEditor::Region;
    else if (IsTextType(type))
        editor = StyleEditor::Text;
    // A type that none of the four tests accepts has no style editor here, so the geometry editing
    // action runs instead.
    if (!editor) {
        RunAction(ACT_GEO_EDIT);
        return;
    }
    EditSelectionCommand(*editor);
}

// ---------------------------------------------------------------------------------------------
// Select by style, copy and paste of styles

void StyleManager::ACT_STYLE_SELECTExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() != 1) {
        Refuse("Выделите 1 объект.");
        return;
    }
    if (!SelectionOnFloorObjects()) {
        Refuse("К этим выделенным объектам функция неприменима.");
        return;
    }
    const std::shared_ptr<engine::Recordset> selected = SelectionRecords();
    if (!selected || !selected->MoveTo(1))
        return;
    const engine::GeometryPtr g = selected->GetGeometry();
    const std::optional<StyleLook> look =
        StyleLookOf(selected->GetFieldValueText(QStringLiteral("type_")),
                    selected->GetFieldValueText(QStringLiteral("obj_name")),
                    selected->GetFieldValueText(QStringLiteral("field1")), g.get());
    if (!look) {
        Refuse("Необходим простой объект.");
        return;
    }
    // Fetched before the selection is cleared, while the selection can still tell which dataset it
    // belongs to.
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    const engine::RecordsetPtr all = dataset->Query(QString());
    if (all && all->RecordCount() > 0) {
        // The old selection is dropped only once there are records to go through, so a query
        // without a result leaves it as it was.
        map->Selection().Clear();
        for (int pos = 1; pos <= all->RecordCount(); ++pos) {
            if (!all->MoveTo(pos))
                continue;
            // Geometries are read only when the look is a style.
            const engine::GeometryPtr candidate =
                look->by == StyleLook::By::Style ? all->GetGeometry() : nullptr;
            if (LooksAlike(*look, all->GetFieldValueText(QStringLiteral("type_")),
                           all->GetFieldValueText(QStringLiteral("obj_name")),
                           all->GetFieldValueText(QStringLiteral("field1")), candidate.get()))
                map->Selection().Add(all->GetID());
        }
    }
    project::Services& services = editor_.services();
    // The selection was changed in code, so the actions, the object information and the panels are
    // brought up to date from here.
    services.Project().UpdateSelectionActions(true);
    services.Rooms().ShowObjectInfo(false, false);
    services.Rooms().ShowMaterialPanel(false);
    ShowPropertyPanel(false, false);
    RefreshMap();
}

// Copies the style of exactly one object of the current floor. Each refusal leaves before
// styleClipboard_ is assigned, so the style copied earlier stays available.
void StyleManager::ACT_STYLE_COPYExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() != 1) {
        Refuse("Не выделен 1 объект.");
        return;
    }
    if (!SelectionOnFloorObjects()) {
        Refuse("С этого объекта стиль не копируется.");
        return;
    }
    const std::shared_ptr<engine::Recordset> selected = SelectionRecords();
    if (!selected || !selected->MoveTo(1))
        return;
    const QString type = selected->GetFieldValueText(QStringLiteral("type_"));
    // Tested before StyleKeptByType, so that labels get a message of their own.
    if (type == QLatin1String("label")) {
        Refuse("К меткам неприменимо.");
        return;
    }
    if (StyleKeptByType(type)) {
        Refuse("С этого объекта стиль не копируется.");
        return;
    }
    const engine::GeometryPtr g = selected->GetGeometry();
    // A missing geometry and one without a single clear style both end up as an empty optional and
    // get the same refusal.
    const std::optional<StyleClip> clip = g ? StyleClipOf(*g) : std::nullopt;
    if (!clip) {
        Refuse("Объект не имеет однозначного стиля.");
        return;
    }
    styleClipboard_ = *clip;
}

void StyleManager::ACT_STYLE_PASTEExecute()
{
    // An empty Text is the mark that nothing has been copied yet; it is tested before the
    // selection, so this message comes first.
    if (styleClipboard_.Text.isEmpty()) {
        Refuse("Не скопирован стиль.");
        return;
    }
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records) {
        Refuse("Нет выделенных объектов.");
        return;
    }
    if (!SelectionOnFloorObjects()) {
        Refuse("К этим выделенным объектам функция неприменима.");
        return;
    }
    const StyleClip clip = styleClipboard_;
    // Objects whose type keeps its own style are left out one by one without a message. With four
    // objects selected and one of them of such a type, the other three are still offered the
    // style, and those that change are written in one step.
    ChangeRecords(*records, [&](engine::Recordset& record, engine::Geometry& g) {
        if (StyleKeptByType(record.GetFieldValueText(QStringLiteral("type_"))))
            return false;
        return PasteStyleClip(g, clip);
    });
    // Runs even when no object took the style or writing failed, so the panel shows what the
    // objects hold now.
    ShowPropertyPanel(false, false);
}

} // namespace styles
