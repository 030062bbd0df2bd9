// The materials page of the rooms controller and the material copy between site-plan objects.

#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "project/classifier_list.h"
#include "project/object_id.h"
#include "rooms/amenity.h"
#include "rooms/info_panel.h"
#include "rooms/material_panel.h"
#include "rooms/object_attributes.h"
#include "rooms/room_tools.h"
#include "rooms/room_tools_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace rooms {

namespace {

// Looks up the amenity record whose objid equals the object's id and leaves the recordset standing
// on its first match. A missing dataset, a failed query and no match all come back as null, so
// callers test the pointer alone. If several records share the objid, the first one the query
// returns is used.
engine::RecordsetPtr AmenityOf(const engine::DatasetPtr& amenities, const QString& objectId)
{
    if (!amenities)
        return nullptr;
    engine::RecordsetPtr rs = amenities->Query(engine::FieldEquals("objid", objectId), false);
    if (!rs || rs->RecordCount() == 0 || !rs->MoveFirst())
        return nullptr;
    return rs;
}

} // namespace

// Fills the page from the selection of the current or the history map. materialObjectId_ is
// cleared up front and set again only after a record is found, so every early return leaves
// SaveMaterialInfo with nothing to write. On the current map a missing amenity record is created
// here, so merely viewing an object can write to the dataset; with the history map the amenity
// data is only read.
void RoomTools::ShowMaterialPanel(bool fromHistoryMap)
{
    MaterialPanel& m = *materialPanel_;
    m.ComboBoxMaterialType->hide();
    m.BMaterialSave->setEnabled(false);
    m.EMaterialObject->clear();
    m.EMaterialObjID->clear();
    materialObjectId_.clear();
    // GridMaterialMouseDown reads this flag later and opens no value list while history is shown.
    editor_.State().PanelsShowHistory = fromHistoryMap;

    engine::MapControl* map = Map(fromHistoryMap);
    const engine::DatasetPtr dataset = map ? map->Selection().Dataset() : nullptr;
    if (!map || map->Selection().Count() != 1 || !dataset ||
        dataset->Name() != QLatin1String(kSiteObjects)) {
        m.ShowBody(false);
        return;
    }
    m.ShowBody(true);
    Splitter1Moved();
    const engine::RecordsetPtr object = SelectedRecord(fromHistoryMap);
    const QString id = object ? Text(*object, field::Id) : QString();
    QString name = object ? Text(*object, field::ObjName).toLower() : QString();
    // The name was lowered first, so "Null" and "NULL" both end as an empty name and the page is
    // hidden below.
    if (name == QLatin1String("null"))
        name.clear();
    // Without a name or an identity there is nothing an amenity record could belong to.
    if (name.isEmpty() || id.trimmed().isEmpty()) {
        m.ShowBody(false);
        return;
    }
    m.EMaterialObject->setText(name);
    m.EMaterialObjID->setText(id);

    const engine::DataSourcePtr ds = fromHistoryMap ? History() : Project();
    const engine::DatasetPtr amenities =
        ds ? ds->Datasets().Item(QString::fromLatin1(kAmenityDataset)) : nullptr;
    // Without the dataset the body stays visible but empty, and saving stays disabled.
    if (!amenities) {
        m.Clear();
        return;
    }
    engine::RecordsetPtr record = AmenityOf(amenities, id);
    if (!record && !fromHistoryMap) {
        // The record is made on the first view, once; a refused write hides the page.
        const engine::RecordsetPtr add = amenities->Query(QStringLiteral("-1>0"));
        // The condition -1>0 holds for no row, so the recordset above starts empty and serves only
        // for appending.
        const QString newId = ds ? project::NewObjectId(*ds) : QString();
        if (newId.isEmpty()) {
            m.ShowBody(false);
            editor_.RefusalMessage(project::NoFreeObjectIdText());
            return;
        }
        // AddNew takes a geometry, but this point says nothing about where the object lies; the
        // link to it is objid alone.
        engine::GeoPoint point(-9999.0, -9999.0);
        engine::Style style;
        style.SymbolCode = 0;
        point.SetStyle(style);
        bool written = add && !newId.isEmpty() && add->AddNew(point, false);
        if (written) {
            add->SetFieldValue(QStringLiteral("id_"), newId);
            add->SetFieldValue(QStringLiteral("objid"), id);
            // The new record is complete only after Update; when that fails, the pending addition
            // is cancelled before the page is hidden.
            written = add->Update();
            if (!written)
                add->CancelUpdate();
        }
        if (!written) {
            m.ShowBody(false);
            editor_.RefusalMessage(U("Не удалось создать запись материалов объекта."));
            return;
        }
        RefreshMap();
        // Read back through the same lookup that later saves use, so the page shows what was
        // really stored.
        record = AmenityOf(amenities, id);
    }
    // The rows depend on the level chosen in the info panel. values runs parallel to rows, index
    // for index, and is filled with empty strings when there is no record.
    const std::vector<AttributeRow>& rows = AmenityRows(infoPanel_->EInfoLevel->currentText());
    std::vector<QString> values;
    for (const AttributeRow& row : rows)
        values.push_back(record ? Text(*record, row.Key.toLatin1().constData()) : QString());
    m.SetRows(rows, values);
    materialObjectId_ = record ? id : QString();
    m.BMaterialSave->setEnabled(record && !fromHistoryMap);
    if (m.RowCount() > 0)
        m.GridMaterial->setCurrentCell(0, 1);
}

// Writes the grid back to the record of materialObjectId_, not to that of the present selection,
// so selecting another object meanwhile can't redirect the save. True is returned only once Update
// has succeeded.
bool RoomTools::SaveMaterialInfo()
{
    if (materialObjectId_.isEmpty())
        return false;
    const engine::DataSourcePtr kvz = Project();
    const engine::DatasetPtr amenities =
        kvz ? kvz->Datasets().Item(QString::fromLatin1(kAmenityDataset)) : nullptr;
    const engine::RecordsetPtr rs = AmenityOf(amenities, materialObjectId_);
    if (!rs) {
        editor_.RefusalMessage(U("У выделенного объекта нет материалов."));
        return false;
    }
    if (!rs->Edit()) {
        ShowEngineError(U("Ошибка сохранения материалов"));
        return false;
    }
    MaterialPanel& m = *materialPanel_;
    for (int r = 0; r < m.RowCount(); ++r) {
        const QString key = m.Key(r);
        // A row whose key has no field in this record is skipped, and the other rows are still
        // saved.
        if (!key.isEmpty() && rs->GetFieldInfo(key))
            rs->SetFieldValue(key, m.Value(r));
    }
    if (!rs->Update()) {
        rs->CancelUpdate();
        ShowEngineError(U("Ошибка сохранения материалов"));
        return false;
    }
    RefreshMap();
    return true;
}

// Lays the shared combo over the clicked value cell when its attribute has a list of values, and
// hides it otherwise.
void RoomTools::GridMaterialMouseDown(int row, int column, bool byMouse)
{
    MaterialPanel& m = *materialPanel_;
    QComboBox* combo = m.ComboBoxMaterialType;
    if (editor_.State().PanelsShowHistory)
        return;
    // Refilling the combo changes its current text; with signals blocked, handlers don't take that
    // for a choice by the user.
    const QSignalBlocker blocker(combo);
    // Only column 2 of an existing row can have a list. A click in column 1, or row -1, gives null
    // and hides the combo.
    const QStringList* list =
        column == 2 && row >= 0 && row < m.RowCount()
            ? MaterialValueList(m.Key(row), infoPanel_->EInfoLevel->currentText(),
                                editor_.Classifiers())
            : nullptr;
    if (!list) {
        combo->hide();
        return;
    }
    combo->clear();
    combo->addItems(*list);
    PlaceCellEditor(m.GridMaterial, combo, row);
    // Set after addItems, because filling an empty combo selects its first item; the cell's own
    // value must replace that, even if the list lacks it.
    combo->setEditText(m.Value(row));
    combo->show();
    combo->raise();
    if (byMouse)
        combo->setFocus();
}

// Takes the materials of exactly one selected object into materialClipboard_, from which
// ACT_MATERIAL_PASTEExecute reads. Most refusals leave an earlier copy in place; only a missing
// object or dataset empties it.
void RoomTools::ACT_MATERIAL_COPYExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map || map->Selection().Count() != 1) {
        editor_.RefusalMessage(U("Не выделен 1 объект."));
        return;
    }
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    if (!dataset || dataset->Name() != QLatin1String(kSiteObjects)) {
        editor_.RefusalMessage(U("Объект не на слое схемы участка."));
        return;
    }
    const engine::RecordsetPtr object = SelectedRecord(false);
    const engine::DataSourcePtr kvz = Project();
    const engine::DatasetPtr amenities =
        kvz ? kvz->Datasets().Item(QString::fromLatin1(kAmenityDataset)) : nullptr;
    if (!object || !amenities) {
        materialClipboard_.clear();
        editor_.RefusalMessage(U("Ошибка получение материалов."));
        return;
    }
    const engine::RecordsetPtr record = AmenityOf(amenities, Text(*object, field::Id));
    if (!record) {
        editor_.RefusalMessage(U("У выделенного объекта нет материалов."));
        return;
    }
    // Fields the record lacks (onerow of records made here) are simply not carried.
    materialClipboard_ = CopyMaterials([&record](const QString& name, QString& text) {
        if (!record->GetFieldInfo(name))
            return false;
        text = record->GetFieldValueText(name);
        return true;
    });
}

// Writes the copied values into the amenity record of each selected object. Objects are handled
// one by one, so a record that can't be edited or updated is passed over without a message and the
// rest still get their values. The clipboard is kept, so the same copy can be pasted again.
void RoomTools::ACT_MATERIAL_PASTEExecute()
{
    if (materialClipboard_.empty()) {
        editor_.RefusalMessage(U("Не скопированы материалы."));
        return;
    }
    engine::MapControl* map = editor_.QuonMap();
    if (!map || map->Selection().Count() == 0) {
        editor_.RefusalMessage(U("Нет выделенных объектов."));
        return;
    }
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    if (!dataset || dataset->Name() != QLatin1String(kSiteObjects)) {
        editor_.RefusalMessage(U("Объект(ы) не на слое схемы участка."));
        return;
    }
    const engine::DataSourcePtr kvz = Project();
    const engine::DatasetPtr amenities =
        kvz ? kvz->Datasets().Item(QString::fromLatin1(kAmenityDataset)) : nullptr;
    const engine::RecordsetPtr objects = map->Selection().ToRecordset(false);
    if (amenities && objects) {
        const engine::FieldInfos fields = amenities->GetFieldInfos();
        for (objects->MoveFirst(); !objects->IsEOF(); objects->MoveNext()) {
            const engine::RecordsetPtr record = AmenityOf(amenities, Text(*objects, field::Id));
            if (!record || !record->Edit())
                continue; // an object without amenity record gets none
            // Names without a field in the dataset are skipped. A text field of size 50 passes 50
            // as the width, while a field of another type passes 0.
            for (const auto& [name, value] : materialClipboard_) {
                // Each value is cut to the width of its own field, never below it.
                if (const engine::FieldInfo* f = fields.Item(name))
                    record->SetFieldValue(
                        name, PastedValue(value, f->FieldType == engine::kFieldText ? f->Size : 0));
            }
            if (!record->Update())
                record->CancelUpdate();
        }
    }
    RefreshMap();
    // With one object selected this reloads the page with the pasted values; with several it hides
    // the body.
    ShowMaterialPanel(false);
}

} // namespace rooms
