#pragma once

// The editor a controller under test runs in: the real map controls offscreen on the test's
// workspace, the real generic dialogs, an action registry, the main state and a status bar
// held as texts. The services are the null ones until a fixture installs its stand-ins (and
// takes them out again in its own destructor, before they go).

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"

#include <QComboBox>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

namespace kvz::test {

struct StandInEditorOptions {
    QSize mapSize{800, 600};
    // A second map for the history plan; without it QuonMapHist() is null.
    bool historyMap = false;
    // A floor chooser (empty) for both plans; without it ComboFloor() is null.
    bool floorCombo = false;
    // Put before each refusal, as the main form's message reads.
    QString refusalPrefix;
};

class StandInEditor : public project::Editor {
public:
    StandInEditor(engine::Workspace& workspace, const StandInEditorOptions& options)
        : workspace_(workspace), options_(options)
    {
        if (options_.historyMap)
            mapHist_ = std::make_unique<engine::MapControl>();
        for (engine::MapControl* m : {&map_, mapHist_.get()}) {
            if (!m)
                continue;
            m->resize(options_.mapSize);
            m->Connect(&workspace_);
        }
    }

    project::MainState& State() override { return state_; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return actions_; }
    project::ClassifierList& Classifiers() override { return classifiers_; }
    engine::Workspace* Workspace() override { return &workspace_; }
    engine::MapControl* QuonMap() override { return &map_; }
    engine::MapControl* QuonMapHist() override { return mapHist_.get(); }
    engine::Resources* Resources() override { return nullptr; }
    QWidget* MainWindow() override { return &window_; }
    QWidget* SidePage(const QString&) override { return nullptr; }
    QDockWidget* Dock(const QString&, const QString&, Qt::DockWidgetArea) override
    {
        return nullptr;
    }
    QComboBox* ComboFloor() override { return options_.floorCombo ? &comboFloor_ : nullptr; }
    QComboBox* ComboFloorHist() override { return ComboFloor(); }
    void SetStatusText(int panel, const QString& text) override
    {
        status_.at(static_cast<std::size_t>(panel)) = text;
        if (panel == project::kStatusProgress)
            progress << text;
    }
    QString StatusText(int panel) const override
    {
        return status_.at(static_cast<std::size_t>(panel));
    }
    void RefusalMessage(const QString& reason) override
    {
        refusals << options_.refusalPrefix + reason;
    }
    void RefusalMessagePlain(const QString& text) override { refusals << text; }
    void HideRefusal() override {}
    void ShowProgress(int, const QString&) override { ++progressShown; }
    bool StepProgress() override { return true; }
    void HideProgress() override { ++progressHidden; }
    common::TFormDialog& FormDialog() override
    {
        if (!dialog_)
            dialog_ = std::make_unique<common::TFormDialog>(&window_);
        return *dialog_;
    }
    common::TFormWait& FormWait() override
    {
        if (!wait_)
            wait_ = std::make_unique<common::TFormWait>(&window_);
        return *wait_;
    }

    QStringList refusals;
    // Every text the progress panel of the status bar was given, in order.
    QStringList progress;
    int progressShown = 0;
    int progressHidden = 0;
    QComboBox comboFloor_;

private:
    engine::Workspace& workspace_;
    StandInEditorOptions options_;
    project::MainState state_;
    project::Services services_;
    QWidget window_;
    engine::MapControl map_;
    std::unique_ptr<engine::MapControl> mapHist_;
    // Holds the commands of the controllers the test builds, not the whole program's.
    project::ActionRegistry actions_{&window_, project::ActionSet::Partial};
    project::ClassifierList classifiers_;
    std::array<QString, project::kStatusPanelCount> status_;
    std::unique_ptr<common::TFormDialog> dialog_;
    std::unique_ptr<common::TFormWait> wait_;
};

} // namespace kvz::test
