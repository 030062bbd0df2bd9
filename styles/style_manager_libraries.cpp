// The abris style library and the interior-object library.

#include "styles/style_manager.h"
#include "styles/style_manager_step.h"

#include "common/balloon.h"
#include "common/form_dialog.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "styles/abris_panel.h"
#include "styles/geometry_walk.h"
#include "styles/object_library.h"
#include "styles/object_panel.h"
#include "styles/style_codec.h"
#include "styles/style_forms.h"
#include "project/action_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace styles {

using namespace project::action_names;

namespace {

// The preview geometry is added to the tracking layer under this tag and removed by it, so
// redrawing or clearing the preview leaves geometries with other tags alone.
const QString kPreviewTag = QStringLiteral("LibraryObject");

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Abris library

void StyleManager::LoadAbrisLibrary()
{
    abris_ = ReadAbrisLibrary(QString::fromLatin1(kAbrisLibraryFile));
    ShowAbrisEntries(-1);
}

// Writes the whole in-memory list. A failed write is only reported: the change stays in abris_ and
// on the panel, and the next successful save stores it.
void StyleManager::SaveAbrisLibrary()
{
    if (!WriteAbrisLibrary(QString::fromLatin1(kAbrisLibraryFile), abris_))
        common::ShowError(
            QString(), QString::fromUtf8("Не удалось сохранить библиотеку стилей абриса ") +
                           Quoted(QString::fromLatin1(kAbrisLibraryFile)) + QString::fromUtf8("."));
}

// Row numbers on the panel are used as indexes into abris_, so this has to run after each change
// to the list. A select of -1 leaves no row chosen.
void StyleManager::ShowAbrisEntries(int select)
{
    if (abrisPanel_)
        abrisPanel_->ShowEntries(abris_, select);
}

// Gives -1 when there is no panel, no selection, or a row past the end of abris_. Callers index
// abris_ after testing only for a negative result, so the upper bound has to be checked here.
int StyleManager::AbrisRow() const
{
    const int row = abrisPanel_ ? abrisPanel_->SelectedRow() : -1;
    return row >= 0 && row < static_cast<int>(abris_.size()) ? row : -1;
}

// A negative row creates a new entry; otherwise the entry at that row is replaced. Nothing in
// abris_ changes unless the dialog ends with mrYes.
void StyleManager::EditAbrisEntry(int row)
{
    const StyleSet& set = editor_.State().StyleSet;
    // One working style per kind, indexed by the kind number: 0 for points, 1 for lines, 2 for
    // regions. They start from the current drawing styles, so a new entry opens with what the user
    // draws with now.
    engine::Style picked[3];
    CopyStyle(set.StyleDefSymbol, picked[0]);
    CopyStyle(set.StyleDefLine, picked[1]);
    CopyStyle(set.StyleDefRegion, picked[2]);
    int kind = -1;
    if (row >= 0) {
        const AbrisEntry& e = abris_[static_cast<std::size_t>(row)];
        bool ok = false;
        kind = e.Kind.toInt(&ok);
        // Kind is stored as text, so it may not hold a usable index. "1" gives 1, while "7" or an
        // empty string gives -1, which keeps picked[kind] below from going out of bounds.
        if (!ok || kind < 0 || kind > 2)
            kind = -1;
        // Only the slot of the entry's own kind takes the stored style. The other two keep the
        // drawing styles, ready if the user switches the type in the dialog.
        if (kind >= 0)
            picked[kind] = AbrisEntryStyle(e, picked[kind]);
    }
    // The dialog gets RunStyleDialog as a callback, so it can open the style editor for a given
    // kind without knowing the manager.
    TFormLibAbrisItem dialog(
        picked[0], picked[1], picked[2], editor_.Resources(),
        [this](engine::Style& s, int k) { return RunStyleDialog(s, k); }, editor_.MainWindow());
    if (row >= 0) {
        const AbrisEntry& e = abris_[static_cast<std::size_t>(row)];
        dialog.EStyleName->setText(e.Name);
        dialog.EStyleType->setCurrentIndex(kind);
        dialog.EStyleFav->setChecked(e.Favourite == QLatin1String("1"));
    }
    if (RunDialog(dialog) != common::mrYes)
        return;
    AbrisEntry entry;
    entry.Name = dialog.EStyleName->text();
    const int chosen = dialog.EStyleType->currentIndex();
    entry.Kind = QString::number(chosen);
    // Only the style of the chosen type is stored; edits made in the dialog to the other two are
    // dropped.
    entry.Style = chosen == 0   ? PointStyleToStr(dialog.StyleOf(0))
                  : chosen == 1 ? LineStyleToStr(dialog.StyleOf(1))
                                : RegionStyleToStr(dialog.StyleOf(2));
    entry.Favourite = dialog.EStyleFav->isChecked() ? QStringLiteral("1") : QString();
    if (row >= 0)
        abris_[static_cast<std::size_t>(row)] = entry;
    else
        abris_.push_back(entry);
    SortAbrisEntries(abris_);
    // Sorting may have moved the entry, so the old row can no longer be trusted and the entry is
    // looked up by value. With identical entries the last one ends up selected.
    int select = -1;
    for (std::size_t i = 0; i < abris_.size(); ++i) {
        if (abris_[i] == entry)
            select = static_cast<int>(i);
    }
    ShowAbrisEntries(select);
    SaveAbrisLibrary();
}

void StyleManager::BLibAbrisNewClick()
{
    EditAbrisEntry(-1);
}

void StyleManager::BLibAbrisEditClick()
{
    // The check matters beyond indexing: passing -1 on would make EditAbrisEntry create a new
    // entry instead of editing one.
    if (const int row = AbrisRow(); row >= 0)
        EditAbrisEntry(row);
}

void StyleManager::BLibAbrisDelClick()
{
    const int row = AbrisRow();
    if (row < 0)
        return;
    if (common::AskConfirm(QString::fromUtf8("Удалить выбранный стиль?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    abris_.erase(abris_.begin() + row);
    // Later entries moved up by one after the erase, so the selection is dropped rather than
    // passed on to the neighbour.
    ShowAbrisEntries(-1);
    SaveAbrisLibrary();
}

void StyleManager::PBLibAbrisDeFavClick()
{
    const int row = AbrisRow();
    if (row < 0)
        return;
    abris_[static_cast<std::size_t>(row)].Favourite = QStringLiteral("1");
    ShowAbrisEntries(row);
    SaveAbrisLibrary();
}

// Makes the entry's style the current drawing style of its kind and starts the matching tool: "0"
// symbol, "1" polyline, "2" rectangle. Another kind changes nothing.
void StyleManager::ListViewAbrisDblClick()
{
    const int row = AbrisRow();
    if (row < 0)
        return;
    const AbrisEntry& e = abris_[static_cast<std::size_t>(row)];
    // Taken by reference so that the style is written into the shared state, and this happens
    // before RunAction so the tool starts with the new style in place.
    StyleSet& set = editor_.State().StyleSet;
    // The drawing style stays for later drawing; settings.dat keeps the stored one.
    if (e.Kind == QLatin1String("0")) {
        StrToPointStyle(e.Style, set.StyleDefSymbol);
        RunAction(ACT_CREATE_SYMBOL);
    } else if (e.Kind == QLatin1String("1")) {
        StrToLineStyle(e.Style, set.StyleDefLine);
        RunAction(ACT_CREATE_PLINE);
    } else if (e.Kind == QLatin1String("2")) {
        StrToRegionStyle(e.Style, set.StyleDefRegion);
        RunAction(ACT_CREATE_RECT);
    }
}

void StyleManager::BLibAbrisPaintSelClick()
{
    const int row = AbrisRow();
    if (row < 0)
        return;
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records) {
        Refuse("Нет выделенных объектов.");
        return;
    }
    const AbrisEntry& e = abris_[static_cast<std::size_t>(row)];
    // Decoded over a default style, not over the current drawing style as in EditAbrisEntry, so
    // the result doesn't depend on what the user last drew with.
    const engine::Style style = AbrisEntryStyle(e, engine::Style());
    // The editor applies the style in one step of its own.
    if (e.Kind == QLatin1String("0"))
        EditSelectionSymbolStyle(*records, &style);
    else if (e.Kind == QLatin1String("1"))
        EditSelectionLineStyle(*records, &style);
    else if (e.Kind == QLatin1String("2"))
        EditSelectionRegionStyle(*records, &style);
    RefreshMap();
    ShowPropertyPanel(false, false);
}

// Replaces the entry's kind and style with those of the first selected object, after a
// confirmation. Name and favourite mark stay, but the kind can change: a line entry becomes a
// region entry if a region is selected.
void StyleManager::PBLibAbrisGetSelClick()
{
    const int row = AbrisRow();
    if (row < 0)
        return;
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records) {
        Refuse("Нет выделенных объектов.");
        return;
    }
    if (common::AskConfirm(
            QString::fromUtf8("Перезаписать стиль в библиотеке, взяв из выделенного объекта?"),
            common::mbYes | common::mbCancel) != common::mrYes)
        return;
    // Record positions count from 1. If there is no first record, no geometry, or no style can be
    // taken from it, the entry keeps its old values.
    if (records->MoveTo(1)) {
        if (const engine::GeometryPtr g = records->GetGeometry()) {
            if (const auto taken = AbrisStyleOfGeometry(*g)) {
                AbrisEntry& e = abris_[static_cast<std::size_t>(row)];
                e.Kind = taken->first;
                e.Style = taken->second;
            }
        }
    }
    ShowAbrisEntries(row);
    SaveAbrisLibrary();
}

// Searches from the top each time the text changes, while BLibAbrisSearchClick continues from the
// selected row.
void StyleManager::ELibAbrisSearchTextChange()
{
    if (!abrisPanel_)
        return;
    // Cleared before searching, so a miss or an empty text leaves nothing selected and the next
    // BLibAbrisSearchClick starts at row 0.
    abrisPanel_->SelectRow(-1);
    const QString needle = AbrisNeedle(abrisPanel_->ELibAbrisSearchText->text());
    if (needle.isEmpty())
        return;
    const int found = FindAbrisEntry(abris_, needle, 0);
    if (found >= 0) {
        abrisPanel_->SelectRow(found);
        return;
    }
    common::ShowBalloonHint(QString::fromUtf8("Поиск"),
                            QString::fromUtf8("Не найдено ") + Quoted(needle), 2,
                            abrisPanel_->ELibAbrisSearchText);
}

void StyleManager::BLibAbrisSearchClick()
{
    if (!abrisPanel_)
        return;
    const QString needle = AbrisNeedle(abrisPanel_->ELibAbrisSearchText->text());
    if (needle.isEmpty())
        return;
    // Starts just after the selected row: with row 4 selected the search begins at 5, and with
    // none selected -1 + 1 gives 0. On the last of 10 rows the start is 10, one past the end,
    // which FindAbrisEntry has to accept. A miss leaves the selection where it was.
    const int found = FindAbrisEntry(abris_, needle, AbrisRow() + 1);
    if (found >= 0) {
        abrisPanel_->SelectRow(found);
        return;
    }
    common::ShowBalloonHint(QString::fromUtf8("Поиск"),
                            QString::fromUtf8("Не найдено далее ") + Quoted(needle), 2,
                            abrisPanel_->ELibAbrisSearchText);
}

// ---------------------------------------------------------------------------------------------
// Interior-object library

void StyleManager::LoadObjectLibrary(const QString& rootFolder)
{
    // Stored even when there is no panel, because the loading, saving and deleting methods read
    // the root from the state.
    editor_.State().LibraryRoot = rootFolder;
    if (objectPanel_)
        objectPanel_->ShowLibrary(ListObjectLibrary(rootFolder));
}

QString StyleManager::ObjectLibraryToChange()
{
    // The program's own library becomes the user's copy on its first change; the tree shows
    // the same objects from there on.
    QString& root = editor_.State().LibraryRoot;
    root = common::ProgramFolderToChange(root, true);
    return root;
}

// Shows the load error itself and may return null, so the caller has to test the geometry but need
// not report anything.
engine::GeometryPtr StyleManager::LoadLibraryObject(const QString& fileName)
{
    LoadedLibraryObject loaded =
        LoadLibraryObjectFile(fileName, editor_.State().StyleSet.ObjectStyle);
    if (!loaded.Error.isEmpty())
        common::ShowError(QString(), loaded.Error);
    // The move is needed: a member of a local object is not moved implicitly on return.
    return std::move(loaded.Geometry);
}

// Loads the chosen object into libraryObject_ and starts the placing tool. From there
// PreviewLibraryObject draws it and PlaceLibraryObject stores it. A missing file or an empty
// object falls back to the select tool.
void StyleManager::TreeViewObjectDblClick()
{
    QString category;
    QString name;
    if (!objectPanel_ || !objectPanel_->SelectedObject(category, name))
        return;
    project::MainState& state = editor_.State();
    const QString path = LibraryObjectPath(state.LibraryRoot, category, name);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        RunAction(ACT_TOOL_SELECT);
        return;
    }
    libraryObject_ = LoadLibraryObject(path);
    if (!libraryObject_ || libraryObject_->IsEmpty()) {
        // An empty object must not stay here, since preview and placement take a non-null pointer
        // as something they can place.
        libraryObject_.reset();
        RunAction(ACT_TOOL_SELECT);
        return;
    }
    project::ProjectServices& project = editor_.services().Project();
    project.ResetTool();
    // Set after the reset and before the create tool starts, so the mode is in place when the tool
    // begins. Preview and angle changes work only in this mode.
    state.ToolMode = kToolLibraryObject;
    project.StartCreateTool();
    editor_.SetStatusText(project::kStatusTool,
                          QString::fromUtf8("Текущий инструмент: Создание элемента интерьера"));
}

void StyleManager::PreviewLibraryObject(double x, double y)
{
    engine::MapControl* map = Map();
    if (!map || !libraryObject_ || editor_.State().ToolMode != kToolLibraryObject)
        return;
    // Remembered so that CycleLibraryObjectAngle can redraw the preview without waiting for the
    // mouse to move.
    lastPreviewPoint_ = engine::Point{x, y};
    engine::TrackingLayer& tracking = map->TrackingLayer();
    // The previous preview goes first; otherwise each call would leave another copy on the layer.
    tracking.Remove(kPreviewTag);
    const engine::GeometryPtr placed =
        PlacedLibraryObject(*libraryObject_, {x, y}, editor_.State().LibraryObjectAngle);
    tracking.Add(*placed, nullptr, kPreviewTag);
    tracking.Refresh();
}

// The angle lives in the shared state and is read by both preview and placement, so the object is
// stored at the angle last shown.
void StyleManager::CycleLibraryObjectAngle()
{
    project::MainState& state = editor_.State();
    if (state.ToolMode != kToolLibraryObject)
        return;
    state.LibraryObjectAngle = NextLibraryObjectAngle(state.LibraryObjectAngle);
    if (lastPreviewPoint_)
        PreviewLibraryObject(lastPreviewPoint_->X, lastPreviewPoint_->Y);
}

void StyleManager::PlaceLibraryObject(const engine::Geometry& tracked)
{
    // The point check also guards the static_cast to GeoPoint further down.
    if (tracked.GeometryType() != engine::kGeoPoint || !libraryObject_)
        return;
    engine::MapControl* map = Map();
    engine::Workspace* workspace = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
    // Each floor has its own dataset: if Floor() returns "2", the name is "object_2". A missing
    // workspace, datasource or dataset ends as a null here and stops the placement.
    const engine::DatasetPtr dataset =
        kvz ? kvz->Datasets().Item(QStringLiteral("object_") + Floor()) : nullptr;
    if (!map || !dataset)
        return;
    const auto& click = static_cast<const engine::GeoPoint&>(tracked);
    const engine::GeometryPtr placed =
        PlacedLibraryObject(*libraryObject_, click.AsPoint(), editor_.State().LibraryObjectAngle);
    // The condition is never true, so the recordset comes back empty and serves only for adding
    // the new record.
    const engine::RecordsetPtr records = dataset->Query(QStringLiteral("-1>0"));
    if (!records)
        return;
    // Obtained before the step is opened, so a refusal leaves without having begun one.
    const QString id = project::NewObjectIdOrRefuse(editor_, *kvz);
    if (id.isEmpty())
        return;
    qint64 added = 0;
    {
        // The braces limit the step to the database write, so it is finished before the selection
        // and panels are updated. Only the success path calls End().
        Step step(*this, *dataset);
        // The calls short-circuit: the id is set only on an added record, and Update runs only
        // once the id is in place.
        if (!records->AddNew(*placed) || !records->SetFieldValue(QStringLiteral("id_"), id) ||
            !records->Update()) {
            common::ShowError(QString(),
                              QString::fromUtf8("Ошибка создания объекта из библиотеки.") +
                                  QLatin1Char('\r') + engine::EngineError().Description());
            return;
        }
        // Kept for selecting the new object after the step has closed.
        added = records->GetID();
        step.End();
    }
    map->TrackingLayer().Remove(kPreviewTag);
    map->TrackingLayer().Refresh();
    map->Selection().Clear();
    map->Selection().SetDataset(dataset);
    map->Selection().Add(added);
    project::Services& services = editor_.services();
    services.Rooms().ShowObjectInfo(false, false);
    services.Rooms().ShowMaterialPanel(false);
    ShowPropertyPanel(false, false);
    RunAction(ACT_TOOL_SELECT);
    RefreshMap();
}

// Asks for a category and a name, then writes the selected objects as one library object. The
// output arguments receive the cleaned file names, not the typed text, and may already be changed
// when the result is false.
bool StyleManager::SaveSelectionToObjectLibrary(QString& category, QString& name)
{
    const std::shared_ptr<engine::Recordset> records = SelectionRecords();
    if (!records) {
        Refuse("Нет выделенных объектов.");
        return false;
    }
    project::MainState& state = editor_.State();
    QString root = state.LibraryRoot;
    common::TFormDialog& dialog = editor_.FormDialog();
    dialog.ClearDialog();
    dialog.SetDialogCaption(QString::fromUtf8("Библиотека объектов"));
    dialog.AddField(common::fkCombo, QString::fromUtf8("Категория"), QStringLiteral("B0"),
                    state.LastLibraryCategory, false, true, 250);
    dialog.AddComboItems(QStringLiteral("B0"), LibraryCategoryNames(root));
    dialog.AddField(common::fkCombo, QString::fromUtf8("Название объекта"), QStringLiteral("B1"),
                    state.LastLibraryName, false, true, 250);
    dialog.AddComboItems(QStringLiteral("B1"), LibraryObjectNames(root));
    dialog.ArrangeFields();
    QString path;
    // Each `continue` shows the same dialog again for another try; the loop is left only by
    // cancelling or with a path that may be written.
    for (;;) {
        if (dialog.ShowModal() != common::mrOk)
            return false;
        const QString typedCategory = dialog.GetFieldText(QStringLiteral("B0"));
        const QString typedName = dialog.GetFieldText(QStringLiteral("B1"));
        if (typedCategory.trimmed().isEmpty() || typedName.trimmed().isEmpty())
            continue;
        category = LibraryFileName(typedCategory);
        name = LibraryFileName(typedName);
        // Called only once both names are filled in, so cancelling the first dialog leaves the
        // library root as it was. The path must be built from the new root.
        root = ObjectLibraryToChange();
        path = LibraryObjectPath(root, category, name);
        if (category.isEmpty() || name.isEmpty() || path.isEmpty()) {
            // "." and ".." and names of dots would lead out of the library.
            common::ShowWarning(QString::fromUtf8("Недопустимое название ") +
                                Quoted(category.isEmpty() ? typedCategory : typedName) +
                                QString::fromUtf8(". Повторите ввод."));
            continue;
        }
        const QString folder = QDir(root).filePath(category);
        // mkpath also succeeds when the folder already exists, so an existing category passes
        // here.
        if (!QDir().mkpath(folder)) {
            common::ShowWarning(QString::fromUtf8("Невозможно создать категорию ") +
                                Quoted(category) +
                                QString::fromUtf8(" (как директорию). Повторите ввод."));
            continue;
        }
        if (QFileInfo::exists(path)) {
            const int answer =
                common::AskQuestion(QString::fromUtf8("Объект ") + Quoted(name) +
                                        QString::fromUtf8(" существует. Перезаписать?"),
                                    common::mbYes | common::mbNo | common::mbCancel);
            // No returns to the dialog for another name, while Cancel gives up the whole save.
            if (answer == common::mrNo)
                continue;
            if (answer != common::mrYes)
                return false;
        }
        break;
    }
    // Remembered before the file is written, so the names are offered again next time even if the
    // write fails.
    state.LastLibraryCategory = category;
    state.LastLibraryName = name;
    std::vector<engine::GeometryPtr> geometries;
    for (int pos = 1; pos <= records->RecordCount(); ++pos) {
        if (records->MoveTo(pos))
            geometries.push_back(records->GetGeometry());
    }
    // These are borrowed pointers; `geometries` owns the objects and has to stay alive until the
    // group is built.
    std::vector<const engine::Geometry*> selected;
    for (const engine::GeometryPtr& g : geometries)
        selected.push_back(g.get());
    const engine::GeoCompound group = BuildLibraryGroup(selected, state.CircleRoundPrecision);
    if (!WriteLibraryObject(group, path)) {
        common::ShowError(QString(), QString::fromUtf8("Ошибка сохранения файла объекта."));
        return false;
    }
    return true;
}

void StyleManager::BLibObjNewClick()
{
    QString category;
    QString name;
    if (!SaveSelectionToObjectLibrary(category, name))
        return;
    // The root is read again from the state because saving may have moved it to the user's copy.
    // The reload comes before SelectObject, since the new object isn't in the old tree.
    LoadObjectLibrary(editor_.State().LibraryRoot);
    if (objectPanel_)
        objectPanel_->SelectObject(category, name);
}

void StyleManager::BLibObjDelClick()
{
    QString category;
    QString name;
    if (!objectPanel_ || !objectPanel_->SelectedObject(category, name))
        return;
    if (common::AskConfirm(QString::fromUtf8("Удалить выбранный объект?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    // The path is built after the switch to the changeable library, so the file removed is the one
    // in the user's copy.
    const QString path = LibraryObjectPath(ObjectLibraryToChange(), category, name);
    if (path.isEmpty())
        return;
    QFile::remove(path);
    // Success is judged by whether the file is gone, not by the result of remove, so a file that
    // was already missing counts as deleted.
    if (QFileInfo::exists(path)) {
        common::ShowError(QString(), QString::fromUtf8("Файл заблокирован от удаления."));
        return;
    }
    const QFileInfo info(path);
    // Removes the .dat file of the same name beside it. completeBaseName drops only the last
    // suffix, so for a file named "a.b.x" this is "a.b.dat". The result is ignored, as that file
    // may not exist.
    QFile::remove(info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat")));
    // Comes last, so the object stays in the tree when its file could not be deleted.
    objectPanel_->RemoveSelectedObject();
}

} // namespace styles
