/*
 * Mirrors a map's layers in a tree and turns check changes back into layer visibility. Connect
 * ties the legend to one map and subscribes to its LayersChanged signal, and Refresh then rebuilds
 * the whole tree at each change. Edits travel the other way through ItemChanged, which the
 * filling_ flag silences during a rebuild.
 */
#include "engine/legend_control.h"

#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/resource_library.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace engine {

namespace {

// Holds the layer's name apart from the displayed text, for the lookup in ItemChanged.
constexpr int kLayerRole = Qt::UserRole + 1;

constexpr QSize kSampleSize(24, 14);

// A sample of a theme value's look: a filled strip with its outline.
QIcon StyleSample(const Style& style, const Resources* resources)
{
    QImage image(kSampleSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without resources the sample stays transparent but keeps its size.
    if (resources) {
        QPainter p(&image);
        QPainterPath path;
        path.addRect(QRectF(1.5, 2.5, kSampleSize.width() - 3, kSampleSize.height() - 5));
        resources->DrawRegion(p, path, style);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

LegendControl::LegendControl(QWidget* parent) : QWidget(parent), tree_(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setIconSize(kSampleSize);
    connect(tree_, &QTreeWidget::itemChanged, this, &LegendControl::ItemChanged);
}

LegendControl::~LegendControl() = default;

// A null map is refused and leaves the present connection as it was.
bool LegendControl::Connect(MapControl* map)
{
    if (!map)
        return Fail(QStringLiteral("No map to connect the legend to"), false);
    // Also needed when the same map is connected again, or each change would refresh twice.
    if (map_)
        disconnect(map_, nullptr, this, nullptr);
    map_ = map;
    connect(map_, &MapControl::LayersChanged, this, &LegendControl::Refresh);
    Refresh();
    return true;
}

bool LegendControl::Disconnect()
{
    if (map_)
        disconnect(map_, nullptr, this, nullptr);
    map_ = nullptr;
    Refresh();
    return true;
}

void LegendControl::Refresh()
{
    // Filling the items emits itemChanged too, which must not be taken for a user's click.
    filling_ = true;
    tree_->clear();
    if (map_) {
        const Resources* resources = map_->Resources();
        Layers& layers = map_->Layers();
        for (int i = 1; i <= layers.Count(); ++i) {
            const Layer* layer = layers.Item(i);
            auto* item = new QTreeWidgetItem(tree_);
            item->setText(0, layer->Name());
            item->setData(0, kLayerRole, layer->Name());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, layer->Visible() ? Qt::Checked : Qt::Unchecked);
            const LayerTheme& theme = layer->Theme();
            if (!theme.InEffect())
                continue;
            for (int v = 1; v <= theme.Count(); ++v) {
                auto* value = new QTreeWidgetItem(item);
                value->setText(0, theme.ItemValue(v));
                // Tree items are checkable by default; theme values have no visibility of their
                // own.
                value->setFlags(value->flags() & ~Qt::ItemIsUserCheckable);
                value->setIcon(0, StyleSample(*theme.ItemStyle(v), resources));
            }
        }
    }
    filling_ = false;
}

void LegendControl::ItemChanged(QTreeWidgetItem* item, int column)
{
    // Items with a parent are theme values, not layers.
    if (filling_ || column != 0 || !map_ || item->parent())
        return;
    Layer* layer = map_->Layers().Item(item->data(0, kLayerRole).toString());
    if (!layer)
        return;
    const bool visible = item->checkState(0) == Qt::Checked;
    // Changes other than to the check end here, without a repaint.
    if (layer->Visible() == visible)
        return;
    layer->SetVisible(visible);
    map_->Refresh();
    // Raised last, so receivers find the layer already switched.
    Q_EMIT Modified();
}

} // namespace engine
