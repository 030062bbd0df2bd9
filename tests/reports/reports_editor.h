/*
 * Stands in for the program's main window so that a report command can run from its action to the
 * stored file. The constructor builds the action registry, the menu and the chooser on a hidden
 * window and installs the floor services, which forward to the ReportProject. A test then adds
 * floors and rows to that project and calls FillChooser before it executes a command. Views and
 * panels that the reports do without are null or do nothing.
 */
#pragma once

// A main window for the report commands: the menu "Отчеты и печать", the floor chooser over
// a ReportProject's floors, the project's datasource and .dat, and the wait window whose jobs
// go to the installed report services.

#include "tests/reports/report_fixture.h"

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/services.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>

namespace reports::test {

class ReportsEditor : public project::Editor {
public:
    class Floors : public project::NoProjectServices {
    public:
        explicit Floors(ReportProject& p) : project(p) {}
        QString FloorSuffix(const QString& caption) override { return project.FloorSuffix(caption); }
        QString FloorLettersList() override { return project.FloorLettersList(); }
        ReportProject& project;
    };

    ReportsEditor() : floors(project)
    {
        // The commands of the controllers the test builds, not the whole program's.
        actions = new project::ActionRegistry(&window, project::ActionSet::Partial);
        actions->AddMenu(QStringLiteral("MENU_REP"), window.menuBar()->addMenu(QStringLiteral("Отчеты")));
        combo = new QComboBox(&window);
        services_.Install(&floors);
        state.DatFilePath = project.Dat;
    }
    ~ReportsEditor() override
    {
        // The casts choose the overload of Install, which a bare nullptr would leave ambiguous.
        // Both services are withdrawn before the members they may point to are destroyed.
        services_.Install(static_cast<project::ProjectServices*>(nullptr));
        services_.Install(static_cast<project::ReportServices*>(nullptr));
    }
    // The chooser lists the project's floors.
    void FillChooser()
    {
        // Clearing first lets a test refill the list after adding floors. Qt selects the first
        // item of a newly filled combo box, so with floor 99 present the chooser stands on the
        // site plan whatever SetCurrentFloor said.
        combo->clear();
        combo->addItems(project.FloorCaptions());
    }

    project::MainState& State() override { return state; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return *actions; }
    project::ClassifierList& Classifiers() override { return classifiers; }
    engine::Workspace* Workspace() override { return &project.Workspace; }
    engine::MapControl* QuonMap() override { return nullptr; }
    engine::MapControl* QuonMapHist() override { return nullptr; }
    engine::Resources* Resources() override { return nullptr; }
    QWidget* MainWindow() override { return &window; }
    QWidget* SidePage(const QString&) override { return nullptr; }
    QDockWidget* Dock(const QString&, const QString&, Qt::DockWidgetArea) override { return nullptr; }
    QComboBox* ComboFloor() override { return combo; }
    QComboBox* ComboFloorHist() override { return nullptr; }
    void SetStatusText(int, const QString&) override {}
    QString StatusText(int) const override { return {}; }
    void RefusalMessage(const QString&) override {}
    void RefusalMessagePlain(const QString&) override {}
    void HideRefusal() override {}
    void ShowProgress(int, const QString&) override {}
    bool StepProgress() override { return true; }
    void HideProgress() override {}
    common::TFormDialog& FormDialog() override { return common::FormDialog(); }
    common::TFormWait& FormWait() override
    {
        common::TFormWait& wait = common::FormWait();
        // Kind 1 runs the Word report and kind 2 the Excel one; other kinds do nothing. The
        // service is looked up when the job runs, so it may be installed after this call.
        wait.SetJobRunner([this](int kind, common::TMessages& messages) {
            if (kind == 1)
                services_.Reports().OpenWordAndRunReport(messages);
            else if (kind == 2)
                services_.Reports().OpenExcelAndRunReport(messages);
        });
        return wait;
    }

    // Must stay above floors, which keeps a reference to it, and is therefore also destroyed after
    // it. The window likewise stands above the pointers to objects created with it as parent.
    ReportProject project;
    Floors floors;
    QMainWindow window;
    project::ActionRegistry* actions = nullptr;
    QComboBox* combo = nullptr;
    project::MainState state;
    project::Services services_;
    project::ClassifierList classifiers = project::MakeClassifierList();
};

} // namespace reports::test
