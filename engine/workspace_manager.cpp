/*
 * Fills a tabbed widget from a connected workspace: a tree of datasources, their datasets and the
 * fields of vector datasets, and a list of stored map names. Connect and Disconnect only change
 * the workspace pointer and then call Refresh, which rebuilds the contents from nothing. The tab
 * switches are kept as flags and applied by UpdateTabs, so they work with or without a workspace.
 */
#include "engine/workspace_manager.h"

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/field_info.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace engine {

QString DatasetKindText(int type)
{
    switch (type) {
    case kDatasetLine:
        return QStringLiteral("линии");
    case kDatasetRegion:
        return QStringLiteral("области");
    case kDatasetText:
        return QStringLiteral("тексты");
    case kDatasetRaster:
        return QStringLiteral("растр");
    case kDatasetMixed:
        return QStringLiteral("смешанный");
    default:
        return QString::number(type);
    }
}

// The size matters only for the plain text kind, where 50 gives "текст (50)". An unknown kind is
// shown as its bare number, so the row still says something about the field.
QString FieldKindText(int type, int size)
{
    switch (type) {
    case kFieldBoolean:
        return QStringLiteral("логическое");
    case kFieldInteger:
        return QStringLiteral("целое");
    case kFieldDouble:
        return QStringLiteral("вещественное");
    case kFieldText:
        return QStringLiteral("текст (%1)").arg(size);
    case kFieldLongText:
        return QStringLiteral("длинный текст");
    default:
        return QString::number(type);
    }
}

// The tree and lists are made without a parent because addTab hands them to the tab widget, which
// then owns them. UpdateTabs comes last, as it looks the pages up by their index.
WorkspaceManagerControl::WorkspaceManagerControl(QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget(this)), data_(new QTreeWidget), maps_(new QListWidget),
      layouts_(new QListWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    data_->setColumnCount(2);
    data_->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип")});
    data_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tabs_->addTab(data_, QStringLiteral("Данные"));
    tabs_->addTab(maps_, QStringLiteral("Карты"));
    tabs_->addTab(layouts_, QStringLiteral("Макеты"));
    UpdateTabs();
}

WorkspaceManagerControl::~WorkspaceManagerControl() = default;

// A null workspace is refused before anything changes, so an earlier connection stays in place.
// The pointer is not owned: the workspace must outlive the connection, since Refresh reads through
// it.
bool WorkspaceManagerControl::Connect(Workspace* workspace)
{
    if (!workspace)
        return Fail(QStringLiteral("No workspace to connect the manager to"), false);
    workspace_ = workspace;
    Refresh();
    return true;
}

bool WorkspaceManagerControl::Disconnect()
{
    workspace_ = nullptr;
    Refresh();
    return true;
}

void WorkspaceManagerControl::SetMapTab(bool shown)
{
    mapTab_ = shown;
    UpdateTabs();
}

void WorkspaceManagerControl::SetLayoutTab(bool shown)
{
    layoutTab_ = shown;
    UpdateTabs();
}

// Hiding keeps the page and its contents in the tab widget, so indexOf still finds it when it is
// to be shown again.
void WorkspaceManagerControl::UpdateTabs()
{
    tabs_->setTabVisible(tabs_->indexOf(maps_), mapTab_);
    tabs_->setTabVisible(tabs_->indexOf(layouts_), layoutTab_);
}

// Clearing comes before the null check, which is how Disconnect empties the view. The result is a
// snapshot: later changes in the workspace appear only after another call.
void WorkspaceManagerControl::Refresh()
{
    data_->clear();
    maps_->clear();
    if (!workspace_)
        return;
    const DataSources& sources = workspace_->Datasources();
    for (int i = 1; i <= sources.Count(); ++i) {
        const DataSourcePtr ds = sources.Item(i);
        if (!ds)
            continue;
        auto* source = new QTreeWidgetItem(data_);
        source->setText(0, ds->Alias());
        source->setText(1, ds->FilePath());
        const DatasetList datasets = ds->Datasets();
        for (int d = 1; d <= datasets.Count(); ++d) {
            const DatasetPtr set = datasets.Item(d);
            if (!set)
                continue;
            auto* item = new QTreeWidgetItem(source);
            item->setText(0, set->Name());
            item->setText(1, DatasetKindText(set->DatasetType()));
            if (!set->IsVector())
                continue;
            const FieldInfos fields = set->GetFieldInfos();
            for (int f = 1; f <= fields.Count(); ++f) {
                const FieldInfo* info = fields.Item(f);
                auto* field = new QTreeWidgetItem(item);
                field->setText(0, info->Name);
                field->setText(1, FieldKindText(info->FieldType, info->Size));
            }
        }
        // Only the datasource level is opened; dataset nodes start collapsed with their fields
        // beneath.
        source->setExpanded(true);
    }
    const Maps& stored = workspace_->Maps();
    for (int i = 1; i <= stored.Count(); ++i)
        maps_->addItem(stored.Item(i)->Name);
}

} // namespace engine
