// The one place where the main window meets the engine's map controls: the binding step of
// the start-up and the map settings the options apply.

#include "app/map_binding.h"

#include "app/main_form.h"
#include "engine/engine_error.h"
#include "engine/legend_control.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"
#include "engine/workspace_manager.h"
#include "project/map_view.h"
#include "styles/style_codec.h"

#include <QDockWidget>
#include <QVBoxLayout>

namespace app {
namespace {

// Adds the child at the end of the container's vertical layout and makes a layout without margins
// when there is none. The container must have no layout or a QVBoxLayout, since a widget takes
// only one. Adding the child also makes the container its parent and owner.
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

// The map text is the default, so a new BoundControl value without a branch here gets it too. The
// engine's error is read at this call, so call it straight after the failed Connect.
QString BindingErrorText(BoundControl control)
{
    const char* text = "Ошибка подключения карты и рабочего набора";
    if (control == BoundControl::Manager)
        text = "Ошибка подключения менеджера и рабочего набора";
    else if (control == BoundControl::Legend)
        text = "Ошибка подключения легенды и рабочего набора";
    return QString::fromUtf8(text) + QLatin1Char('\r') + engine::EngineError().Description();
}

// An empty result means success; a text means the binding stopped at that control, with the later
// ones not created. workspace_ must exist before the call, and the maps come first because the
// legend connects to the main map.
std::optional<QString> MainForm::BindEngineControls()
{
    quonMap_ = new engine::MapControl;
    quonMap_->setObjectName(QStringLiteral("QuonMap"));
    quonMap_->setMinimumSize(200, 150);
    quonMap_->setFocusPolicy(Qt::StrongFocus);
    PutInto(panelQuonMap_, quonMap_);
    quonMapHist_ = new engine::MapControl;
    quonMapHist_->setObjectName(QStringLiteral("QuonMapHist"));
    quonMapHist_->setFocusPolicy(Qt::StrongFocus);
    // Fixed-size texts are measured at the main map's scale.
    quonMapHist_->SetDrivesTextScale(false);
    PutInto(panelQuonMapHist_, quonMapHist_);
    // The history map is not connected when the main map fails, and both failures give the same
    // map text.
    if (!quonMap_->Connect(workspace_.get()) || !quonMapHist_->Connect(workspace_.get()))
        return BindingErrorText(BoundControl::Map);

    manager_ = new engine::WorkspaceManagerControl;
    manager_->setObjectName(QStringLiteral("WkspManager"));
    if (!manager_->Connect(workspace_.get()))
        return BindingErrorText(BoundControl::Manager);
    QDockWidget* managerDock =
        Dock(QStringLiteral("PanelManager"),
             QString::fromUtf8("Режим администратора: структура проекта"), Qt::RightDockWidgetArea);
    managerDock->setWidget(manager_);
    // Shown only in the administrator mode.
    managerDock->hide();

    legend_ = new engine::LegendControl;
    legend_->setObjectName(QStringLiteral("QuonLegend"));
    // The legend hangs on the main map, unlike the manager, which takes the workspace.
    if (!legend_->Connect(quonMap_))
        return BindingErrorText(BoundControl::Legend);
    Dock(QStringLiteral("PanelLegend"), QString::fromUtf8("Легенда"), Qt::RightDockWidgetArea)
        ->setWidget(legend_);
    // A change made in the legend redraws the main map only.
    connect(legend_, &engine::LegendControl::Modified, this, [this] {
        if (quonMap_)
            quonMap_->Refresh();
    });

    // Design state: the main map follows ACT_SETT_MARGIN_PAN, the history map never pans at
    // the margin.
    ApplyMarginPan(marginPan_);
    return std::nullopt;
}

// Undoes the binding in reverse order: the legend leaves the main map before that map leaves the
// workspace. The null tests let it run after a binding that stopped halfway.
void MainForm::DisconnectEngineControls()
{
    if (legend_)
        legend_->Disconnect();
    if (manager_)
        manager_->Disconnect();
    for (engine::MapControl* map : {quonMap_, quonMapHist_})
        if (map)
            map->Disconnect();
    // The stored maps go last, once no map control is connected.
    if (workspace_)
        workspace_->Maps().Clear();
}

// Covers the legend and the manager only; the maps need their own Refresh.
void MainForm::RefreshWorkspaceViews()
{
    if (legend_)
        legend_->Refresh();
    if (manager_)
        manager_->Refresh();
}

engine::MapControl* MainForm::QuonMap()
{
    return quonMap_;
}

engine::MapControl* MainForm::QuonMapHist()
{
    return quonMapHist_;
}

engine::ColorRef MainForm::MapBackColor() const
{
    return quonMap_ ? quonMap_->BackStyle().FillColor : kDefaultMapBackColor;
}

// Without a main map the colour is dropped, not kept for later, and MapBackColor goes on giving
// the default.
void MainForm::SetMapBackColor(engine::ColorRef color)
{
    if (!quonMap_)
        return;
    quonMap_->BackStyle().FillColor = color;
    quonMap_->Refresh();
}

// The wish is stored even when no map exists yet; BindEngineControls passes marginPan_ back in
// here once the maps are made.
void MainForm::ApplyMarginPan(bool enabled)
{
    marginPan_ = enabled;
    if (quonMap_)
        quonMap_->SetMarginPanEnable(enabled);
    if (quonMapHist_)
        quonMapHist_->SetMarginPanEnable(false);
}

// The state is not stored, so a call before the maps exist has no later effect.
void MainForm::ApplySnapping(bool enabled)
{
    for (engine::MapControl* map : {quonMap_, quonMapHist_})
        if (map)
            project::ApplySnapRule(map->SnapOption(), enabled);
}

// Changes just the fill transparency of the selection style and sets the snapping sizes. Without a
// main map it returns at once, and the history map is skipped too.
void MainForm::ApplySelectionStyle()
{
    if (!quonMap_)
        return;
    engine::Style style;
    // Working on a copy keeps the other style properties as they were.
    styles::CopyStyle(quonMap_->Selection().GetStyle(), style);
    style.FillTransparent = true;
    quonMap_->Selection().SetStyle(style);
    // The snap mark's half side, then the catch radius, both in pixels.
    for (engine::MapControl* map : {quonMap_, quonMapHist_})
        if (map) {
            map->SnapOption().SetSetting15(kSnapMarkPixels);
            map->SnapOption().SetSetting14(kSnapRadiusPixels);
        }
}

// A dialog that returns false leaves the history map's options untouched.
void MainForm::ACT_SNAPSETTExecute()
{
    if (!quonMap_ || !quonMap_->SnapOptionDialog())
        return;
    // The history map snaps as the main map does.
    if (quonMapHist_)
        quonMapHist_->SnapOption() = quonMap_->SnapOption();
}

} // namespace app
