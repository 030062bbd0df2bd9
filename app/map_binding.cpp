// The one place where the main window meets the engine's map controls: the binding step of
// the start-up and the map settings the options apply. Until the engine's map widget exists,
// plain placeholders stand in for the map, the history map, the legend and the workspace
// manager, and the settings are kept for the map to take.

#include "app/map_binding.h"

#include "app/main_form.h"
#include "engine/engine_error.h"

#include <QDockWidget>
#include <QVBoxLayout>

namespace app {
namespace {

QColor ToColor(engine::ColorRef c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

void PutInto(QWidget* container, QWidget* child)
{
    auto* layout = qobject_cast<QVBoxLayout*>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(child);
}

} // namespace

QString BindingErrorText(BoundControl control)
{
    const char* text = "Ошибка подключения карты и рабочего набора";
    if (control == BoundControl::Manager)
        text = "Ошибка подключения менеджера и рабочего набора";
    else if (control == BoundControl::Legend)
        text = "Ошибка подключения легенды и рабочего набора";
    return QString::fromUtf8(text) + QLatin1Char('\r') + engine::EngineError().Description();
}

MapPlaceholder::MapPlaceholder(const QString& name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setMinimumSize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
    SetBackColor(kDefaultBackColor);
}

void MapPlaceholder::SetBackColor(engine::ColorRef color)
{
    backColor_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToColor(color));
    setPalette(pal);
    update();
}

std::optional<QString> MainForm::BindEngineControls()
{
    mapPlaceholder_ = new MapPlaceholder(QStringLiteral("QuonMap"));
    PutInto(panelQuonMap_, mapPlaceholder_);
    mapHistPlaceholder_ = new MapPlaceholder(QStringLiteral("QuonMapHist"));
    PutInto(panelQuonMapHist_, mapHistPlaceholder_);

    legendPlaceholder_ = new QFrame;
    legendPlaceholder_->setObjectName(QStringLiteral("QuonLegend"));
    static_cast<QFrame*>(legendPlaceholder_)->setFrameShape(QFrame::StyledPanel);
    legendPlaceholder_->setBackgroundRole(QPalette::Base);
    legendPlaceholder_->setAutoFillBackground(true);
    Dock(QStringLiteral("PanelLegend"), QString::fromUtf8("Легенда"), Qt::RightDockWidgetArea)
        ->setWidget(legendPlaceholder_);

    managerPlaceholder_ = new QFrame;
    managerPlaceholder_->setObjectName(QStringLiteral("WkspManager"));
    static_cast<QFrame*>(managerPlaceholder_)->setFrameShape(QFrame::StyledPanel);
    managerPlaceholder_->setBackgroundRole(QPalette::Base);
    managerPlaceholder_->setAutoFillBackground(true);
    QDockWidget* manager =
        Dock(QStringLiteral("PanelManager"),
             QString::fromUtf8("Режим администратора: структура проекта"), Qt::RightDockWidgetArea);
    manager->setWidget(managerPlaceholder_);
    // Shown only in the administrator mode.
    manager->hide();

    // Design state: the main map follows ACT_SETT_MARGIN_PAN, the history map never pans at
    // the margin.
    ApplyMarginPan(marginPan_);
    return std::nullopt;
}

void MainForm::DisconnectEngineControls() {}

engine::MapControl* MainForm::QuonMap()
{
    return nullptr;
}

engine::MapControl* MainForm::QuonMapHist()
{
    return nullptr;
}

engine::ColorRef MainForm::MapBackColor() const
{
    return mapPlaceholder_ ? mapPlaceholder_->BackColor() : MapPlaceholder::kDefaultBackColor;
}

void MainForm::SetMapBackColor(engine::ColorRef color)
{
    if (mapPlaceholder_)
        mapPlaceholder_->SetBackColor(color);
}

void MainForm::ApplyMarginPan(bool enabled)
{
    marginPan_ = enabled;
}

void MainForm::ApplySnapping(bool enabled)
{
    snapping_ = enabled;
}

void MainForm::ApplySelectionStyle() {}

} // namespace app
