/*
 * Implements the editor interface on a real window, workspace and pair of map controls, so that
 * controllers under test run without the rest of the program. The constructor builds the widgets,
 * loads the resource libraries and connects both maps to the workspace. MakeProject must come
 * next, since ShowFloor, Dataset, Add and Select all reach the datasource it creates. ShowFloor
 * keeps the map's layers, the state and the floor suffix in step. Refusals and service calls are
 * collected in public members for tests to read.
 */
#pragma once

// A main window of the editor reduced to what the map view needs: the real map controls over a
// real project datasource in a temporary folder, the action registry with its menus and tool
// bars, the status bar, the side pages and docks, and the generic dialog.

#include "tests/support/test_support.h"

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/classifier_list.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/project_datasets.h"
#include "project/services.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace kvz::test {

// The floor the map shows, as the lifecycle would name it.
class FloorProjectServices : public project::NoProjectServices {
public:
    // The argument is ignored and the current member is returned. ShowFloor updates floor, while
    // histFloor stays "1" until a test changes it.
    QString FloorSuffix(const QString&) override { return floor; }
    QString HistFloorSuffix(const QString&) override { return histFloor; }
    void ResetTool() override { ++resets; }
    void UpdateSelectionActions(bool) override { ++selectionUpdates; }
    void QuonMapDblClick() override { ++doubleClicks; }
    QString floor = QStringLiteral("1");
    QString histFloor = QStringLiteral("1");
    int resets = 0;
    int selectionUpdates = 0;
    int doubleClicks = 0;
};

// Most members are public so that tests can reach the widgets and state directly, beside the
// overrides through which controllers see the same objects.
class ViewEditor : public project::Editor {
public:
    ViewEditor()
    {
        window.setObjectName(QStringLiteral("FormMain"));
        window.resize(900, 640);
        // The commands of the controllers the test builds, not the whole program's.
        actions = new project::ActionRegistry(&window, project::ActionSet::Partial);
        // Each name serves both as the key in the registry and as the visible title of the menu.
        for (const char* name : {"MENU_FILE", "MENU_EDIT", "MENU_VIEW", "MENU_SETT"})
            actions->AddMenu(QString::fromLatin1(name),
                             window.menuBar()->addMenu(QString::fromLatin1(name)));
        for (const char* name : {"TOOLBAR_VIEW", "TOOLBAR_TOOL"})
            actions->AddToolBar(QString::fromLatin1(name),
                                window.addToolBar(QString::fromLatin1(name)));

        // Created without a parent; setCentralWidget below hands it to the window, which then owns
        // it together with the panels and maps laid out inside.
        auto* central = new QWidget;
        auto* split = new QHBoxLayout(central);
        split->setContentsMargins(0, 0, 0, 0);
        panelMap = new QWidget;
        panelMap->setObjectName(QStringLiteral("PanelQuonMap"));
        (new QVBoxLayout(panelMap))->setContentsMargins(0, 0, 0, 0);
        map = new engine::MapControl;
        map->setObjectName(QStringLiteral("QuonMap"));
        panelMap->layout()->addWidget(map);
        panelHist = new QWidget;
        panelHist->setObjectName(QStringLiteral("PanelQuonMapHist"));
        (new QVBoxLayout(panelHist))->setContentsMargins(0, 0, 0, 0);
        hist = new engine::MapControl;
        hist->setObjectName(QStringLiteral("QuonMapHist"));
        hist->SetDrivesTextScale(false);
        panelHist->layout()->addWidget(hist);
        // The 3 to 1 stretch takes effect once the second panel is shown. While it is hidden, the
        // main map gets the whole width.
        split->addWidget(panelMap, 3);
        split->addWidget(panelHist, 1);
        panelHist->hide();
        window.setCentralWidget(central);

        for (int i = 0; i < project::kStatusPanelCount; ++i) {
            status[static_cast<std::size_t>(i)] = new QLabel;
            // Stretch 1 lets panel 4 take the spare width of the status bar; the other labels keep
            // the size of their text.
            window.statusBar()->addWidget(status[static_cast<std::size_t>(i)], i == 4 ? 1 : 0);
        }
        auto* pages = new QTabWidget;
        for (const char* name : {"TabSheetInfo", "TabSheetProp"}) {
            auto* page = new QWidget;
            // The object name is what SidePage searches for, so it must match the name a caller
            // asks for; the tab title merely reuses it.
            page->setObjectName(QString::fromLatin1(name));
            pages->addTab(page, QString::fromLatin1(name));
        }
        infoTabs = pages;
        // Dock creates the dock under this name here, so a later request for the same name returns
        // this one with its tabs.
        Dock(QStringLiteral("PanelObject"), QStringLiteral("Объект"), Qt::RightDockWidgetArea)
            ->setWidget(pages);
        Dock(QStringLiteral("PanelManager"), QStringLiteral("Manager"), Qt::RightDockWidgetArea)
            ->hide();

        // The libraries are read from the source tree, before either map connects to the
        // workspace. A failed expectation here marks the test as failed but lets construction go
        // on.
        EXPECT_TRUE(ws.Resources().LoadDefaultLibraries(
            QDir(sourceDir()).filePath(QStringLiteral("resources"))));
        EXPECT_TRUE(map->Connect(&ws));
        EXPECT_TRUE(hist->Connect(&ws));
        // Only the address is stored and the project member stays owned by this object, which is
        // why the destructor has to take it out again.
        services_.Install(&project);
        // The window is the parent and deletes the dialog, so no delete is needed here.
        dialog = new common::TFormDialog(&window);
    }
    // Runs before the members are destroyed, while both the services and the project object are
    // still alive. The cast selects the Install overload, which a bare nullptr would leave
    // ambiguous.
    ~ViewEditor() override { services_.Install(static_cast<project::ProjectServices*>(nullptr)); }

    // The project datasource "kvz" with the datasets of floor n, shown on the main map.
    engine::DataSourcePtr MakeProject(int floor = 1)
    {
        kvz =
            ws.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("kvz.sdb")),
                                QLatin1String(project::kProjectAlias), project::kProjectSourceType);
        EXPECT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        // The datasets have to exist before ShowFloor, which looks them up by name and passes over
        // those it does not find.
        EXPECT_TRUE(project::CreateFloorDatasets(*kvz, floor))
            << engine::EngineError().Description().toStdString();
        ShowFloor(floor);
        return kvz;
    }

    // Needs kvz to be set, so MakeProject comes first. Calling it for another floor swaps the
    // layers but creates no datasets; those of that floor must already be in the datasource.
    void ShowFloor(int floor)
    {
        map->Layers().RemoveAll();
        project.floor = QString::number(floor);
        state.CurFloorNum = floor;
        // Floors 97, 98 and 99 count as special; 96 and 100 do not.
        state.IsSpecialFloor = floor >= 97 && floor <= 99;
        for (const char* kind : {"main", "room", "object", "x", "cosmetic"}) {
            const engine::DatasetPtr d =
                kvz->Datasets().Item(project::FloorDatasetName(QString::fromLatin1(kind), floor));
            // A kind without a dataset on this floor is skipped, so the map may end up with fewer
            // than five layers, or none.
            if (d)
                map->Layers().Add(d, true);
        }
    }

    engine::DatasetPtr Dataset(const QString& name) const { return kvz->Datasets().Item(name); }

    // Adds a record with its type_ (object_ datasets) and returns its QmID.
    qint64 Add(const QString& dataset, const engine::Geometry& g, const QString& type = {},
               const QString& level = {})
    {
        // No record can satisfy the condition, so the recordset starts empty and is used only to
        // add one.
        auto rs = Dataset(dataset)->Query(QStringLiteral("-1>0"));
        EXPECT_TRUE(rs && rs->AddNew(g));
        // Empty arguments leave their field untouched, which lets datasets without type_ or level_
        // be filled by this method too.
        if (!type.isEmpty())
            rs->SetFieldValue(QStringLiteral("type_"), type);
        if (!level.isEmpty())
            rs->SetFieldValue(QStringLiteral("level_"), level);
        EXPECT_TRUE(rs->Update()) << engine::EngineError().Description().toStdString();
        return rs->GetID();
    }

    // Replaces the previous selection instead of extending it: the old one is cleared before the
    // dataset is switched. An empty id list leaves nothing selected.
    void Select(const QString& dataset, std::initializer_list<qint64> ids)
    {
        map->Selection().Clear();
        map->Selection().SetDataset(Dataset(dataset));
        for (qint64 id : ids)
            EXPECT_TRUE(map->Selection().Add(id));
    }

    // Shown and active, as the wheel hook wants the window.
    void ShowActive()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        // Handles the pending show, resize and activation events now, so that the widgets have
        // their laid-out sizes before a test converts coordinates.
        QApplication::processEvents();
    }

    // Editor.
    project::MainState& State() override { return state; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return *actions; }
    project::ClassifierList& Classifiers() override { return classifiers; }
    engine::Workspace* Workspace() override { return &ws; }
    engine::MapControl* QuonMap() override { return map; }
    engine::MapControl* QuonMapHist() override { return hist; }
    engine::Resources* Resources() override { return &ws.Resources(); }
    QWidget* MainWindow() override { return &window; }
    // The search is recursive and goes by object name, so it reaches pages nested in docks and
    // tabs. An unknown name gives null.
    QWidget* SidePage(const QString& name) override { return window.findChild<QWidget*>(name); }
    // Repeated calls with one name return the same dock. Title and area count only on the first
    // call and are ignored afterwards.
    QDockWidget* Dock(const QString& name, const QString& title, Qt::DockWidgetArea area) override
    {
        if (auto* d = window.findChild<QDockWidget*>(name))
            return d;
        auto* d = new QDockWidget(title, &window);
        d->setObjectName(name);
        window.addDockWidget(area, d);
        return d;
    }
    // There are no floor boxes in this window, so code using them must cope with null.
    QComboBox* ComboFloor() override { return nullptr; }
    QComboBox* ComboFloorHist() override { return nullptr; }
    void SetStatusText(int panel, const QString& text) override
    {
        // Valid panels run from 1 to kStatusPanelCount - 1. Panel 0 has a label in the array but
        // is ignored here and reads as an empty string in StatusText, as does any index out of
        // range.
        if (panel > 0 && panel < project::kStatusPanelCount)
            status[static_cast<std::size_t>(panel)]->setText(text);
    }
    QString StatusText(int panel) const override
    {
        return panel > 0 && panel < project::kStatusPanelCount
                   ? status[static_cast<std::size_t>(panel)]->text()
                   : QString();
    }
    void RefusalMessage(const QString& reason) override { refusals << reason; }
    // Kept apart: these refusals have no prefix for the panel to add.
    void RefusalMessagePlain(const QString& text) override { plainRefusals << text; }
    void HideRefusal() override {}
    void ShowProgress(int, const QString&) override {}
    bool StepProgress() override { return true; }
    void HideProgress() override {}
    common::TFormDialog& FormDialog() override { return *dialog; }
    common::TFormWait& FormWait() override { return common::FormWait(); }

    // Declared before the workspace and the datasource, so it is destroyed after them and the
    // folder is removed only once they are gone.
    QTemporaryDir dir;
    engine::Workspace ws;
    engine::DataSourcePtr kvz;
    // Follows the workspace so that it is destroyed first: the maps are its children and are
    // deleted with it while the workspace they are connected to still exists. The raw widget
    // pointers below do not own anything.
    QMainWindow window;
    project::ActionRegistry* actions = nullptr;
    QWidget* panelMap = nullptr;
    QWidget* panelHist = nullptr;
    engine::MapControl* map = nullptr;
    engine::MapControl* hist = nullptr;
    QTabWidget* infoTabs = nullptr;
    std::array<QLabel*, project::kStatusPanelCount> status{};
    common::TFormDialog* dialog = nullptr;
    project::MainState state;
    project::ClassifierList classifiers;
    FloorProjectServices project;
    QStringList refusals;
    QStringList plainRefusals;

private:
    // Declared last and therefore destroyed first among the members. Outside code reaches it
    // through services().
    project::Services services_;
};

} // namespace kvz::test
