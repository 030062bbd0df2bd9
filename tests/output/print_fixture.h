/*
 * Puts a small project on disk and runs print commands against it, with empty answers for the
 * parts of the main window that printing does not use. MakeProject comes first, because Dataset
 * and Layer look into the datasource and the map it fills; templates are copied before the preview
 * lists them. The preview is modal and blocks its caller, so WhenModal is called beforehand: its
 * timer fires inside the dialog's own event loop and passes the dialog to the test.
 * PrintMessageRecorder takes the message boxes while it lives. The global settings are changed for
 * the life of the editor and then put back.
 */
#pragma once

// A main window reduced to what printing needs: the real map over a real project datasource in
// a temporary folder (floor 1 and the grid frame), the action registry with the menus the
// commands go to, the floor chooser, the generic dialog, and a templates folder of its own.

#include "tests/support/test_support.h"

#include "common/form_dialog.h"
#include "common/form_wait.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"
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
#include "project/action_names.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvz::test {

using namespace project::action_names;

class PrintProjectServices : public project::NoProjectServices {
public:
    // Ignores the floor text, so a test may reword the chooser's item, for instance to a basement,
    // and still get suffix 1, which matches the datasets MakeProject creates.
    QString FloorSuffix(const QString&) override { return floor; }
    // Records the request and leaves the map's view as it is.
    void SetMapScale(double denominator) override { scales.push_back(denominator); }
    QString floor = QStringLiteral("1");
    std::vector<double> scales;
};

// Runs f on the next modal widget of type T once it is shown (polled, so that it also finds
// dialogs opened inside other dialogs). Fails the test when none shows within the time or
// before the test ends; the poll goes with the test.
template <typename T> void WhenModal(std::function<void(T*)> f, int timeoutMs = 5000)
{
    // Owned by the scope of the test, so a poll that found nothing is destroyed with the test and
    // reports it through the handler below.
    auto* timer = new QTimer(kvz::test::TestScope());
    // Shared, because the handlers go on using both values after this function has returned.
    auto waited = std::make_shared<int>(0);
    auto done = std::make_shared<bool>(false);
    timer->setInterval(20);
    QObject::connect(timer, &QObject::destroyed, [done] {
        if (!*done)
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className()
                          << " appeared before the test ended";
    });
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f, waited, done, timeoutMs] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *done = true;
            // The poll is stopped before f runs. f may open a further dialog with its own event
            // loop, in which a running timer would fire again and call f a second time. The timer
            // is deleted later, not here, since this code runs in its own signal.
            timer->stop();
            timer->deleteLater();
            f(w);
            return;
        }
        *waited += 20;
        // Time is counted in ticks of 20 ms, not by the clock. With the default of 5000, tick 250
        // reaches 5000 and still waits; tick 251 makes 5020 and fails. A busy event loop stretches
        // the wait.
        if (*waited > timeoutMs) {
            *done = true;
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
            // A modal widget of another type would keep the caller blocked, so it is closed to let
            // the test end with its failure instead of hanging.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start();
}

// Answers every message box with answer, and keeps their texts.
class PrintMessageRecorder {
public:
    explicit PrintMessageRecorder(int answer = common::mrOk)
    {
        // The handler holds this object's address, so the recorder has to live as long as messages
        // may come. The destructor clears the interceptor and does not bring back an earlier one,
        // so recorders should not be nested.
        common::SetMessageInterceptor([this, answer](const common::MessageRequest& r) {
            texts << r.text;
            return answer;
        });
    }
    ~PrintMessageRecorder() { common::SetMessageInterceptor(nullptr); }
    QStringList texts;
};

class PrintEditor : public project::Editor {
public:
    PrintEditor()
    {
        window.setObjectName(QStringLiteral("FormMain"));
        window.resize(900, 640);
        // The commands of the controllers the test builds, not the whole program's.
        actions = new project::ActionRegistry(&window, project::ActionSet::Partial);
        // The menus and the tool bar have to be there before a controller creates its actions, as
        // PrintCommandTest does once the editor is built.
        for (const char* name : {"MENU_LAYERS", "MENU_SETKA", "MENU_REP", "MENU_SETT"})
            actions->AddMenu(QString::fromLatin1(name),
                             window.menuBar()->addMenu(QString::fromLatin1(name)));
        actions->AddToolBar(QStringLiteral("TOOLBAR_FLOOR"),
                            window.addToolBar(QStringLiteral("TOOLBAR_FLOOR")));
        // The handler is empty because the tests need just the checked state, which decides
        // whether the rooms stay visible for printing.
        actions->Add({.name = ACT_ROOM_PRINT,
                      .caption = QStringLiteral("Выводить границы помещений на печать"),
                      .checkable = true},
                     [] {});
        // The window takes over the map as its central widget and is the parent of the chooser and
        // the dialog, so the destructor deletes none of them.
        map = new engine::MapControl;
        map->setObjectName(QStringLiteral("QuonMap"));
        window.setCentralWidget(map);
        comboFloor = new QComboBox(&window);
        comboFloor->addItem(QStringLiteral("А; 1-й этаж; 1 кв"));

        // ASSERT cannot be used in a constructor, so a failure here is recorded and the test runs
        // on.
        EXPECT_TRUE(ws.Resources().LoadDefaultLibraries(
            QDir(sourceDir()).filePath(QStringLiteral("resources"))));
        EXPECT_TRUE(map->Connect(&ws));
        services_.Install(&project);
        dialog = new common::TFormDialog(&window);

        templates = QDir(dir.path()).filePath(QStringLiteral("Templ"));
        session = QDir(dir.path()).filePath(QStringLiteral("Session"));
        QDir().mkpath(templates);
        QDir().mkpath(session);
        // The whole settings are copied before the two folders are changed; the other way round
        // the destructor would restore the temporary paths.
        saved = common::GlobalVar().Settings;
        common::GlobalVar().Settings.TemplatesDir = templates;
        common::GlobalVar().Settings.SessionDir = session;
        // Names the file without creating it; a test writes the keys it needs.
        state.DatFilePath = QDir(dir.path()).filePath(QStringLiteral("plan.dat"));
    }
    ~PrintEditor() override
    {
        services_.Install(static_cast<project::ProjectServices*>(nullptr));
        common::GlobalVar().Settings = saved;
    }

    // The project datasource with floor 1 and the grid frame, its layers on the map.
    engine::DataSourcePtr MakeProject()
    {
        kvz =
            ws.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                QLatin1String(project::kProjectAlias), project::kProjectSourceType);
        EXPECT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        // The datasets have to exist before the loops below can look them up by name and add them
        // as layers.
        EXPECT_TRUE(project::CreateFloorDatasets(*kvz, 1));
        EXPECT_TRUE(project::CreateGridDatasets(*kvz));
        for (const char* kind : {"main", "room", "object", "x", "cosmetic"})
            map->Layers().Add(
                kvz->Datasets().Item(project::FloorDatasetName(QString::fromLatin1(kind), 1)));
        for (const char* name : project::kGridLineDatasets)
            map->Layers().Add(kvz->Datasets().Item(QString::fromLatin1(name)));
        for (const char* name : project::kGridTextDatasets)
            map->Layers().Add(kvz->Datasets().Item(QString::fromLatin1(name)));
        // Agrees with the 1 in the dataset names and with the suffix the project services return;
        // a test that changes one has to change the others.
        state.CurFloorNum = 1;
        return kvz;
    }

    // Takes the bare name, such as room_1, and needs MakeProject to have run, since kvz is null
    // until then.
    engine::DatasetPtr Dataset(const QString& name) const { return kvz->Datasets().Item(name); }
    // Takes the name with the datasource alias, such as room_1@kvz.
    engine::Layer* Layer(const QString& name) const { return map->Layers().Item(name); }

    // Copies a shipped template into the templates folder.
    void CopyTemplate(const QString& name)
    {
        // QFile::copy does not overwrite, so copying the same template twice in one test fails.
        const QString from = QDir(sourceDir()).filePath(QStringLiteral("resources/Templ/") + name);
        EXPECT_TRUE(QFile::copy(from, QDir(templates).filePath(name))) << name.toStdString();
    }

    // Editor.
    project::MainState& State() override { return state; }
    project::Services& services() override { return services_; }
    project::ActionRegistry& Actions() override { return *actions; }
    project::ClassifierList& Classifiers() override { return classifiers; }
    engine::Workspace* Workspace() override { return &ws; }
    engine::MapControl* QuonMap() override { return map; }
    // There is no history view here, and side pages and docks are null as well, so a command
    // tested with this editor has to do without them.
    engine::MapControl* QuonMapHist() override { return nullptr; }
    engine::Resources* Resources() override { return &ws.Resources(); }
    QWidget* MainWindow() override { return &window; }
    QWidget* SidePage(const QString&) override { return nullptr; }
    QDockWidget* Dock(const QString&, const QString&, Qt::DockWidgetArea) override
    {
        return nullptr;
    }
    QComboBox* ComboFloor() override { return comboFloor; }
    QComboBox* ComboFloorHist() override { return nullptr; }
    void SetStatusText(int, const QString&) override {}
    QString StatusText(int) const override { return QString(); }
    // Both kinds of refusal go to one list, in the order they came.
    void RefusalMessage(const QString& reason) override { refusals << reason; }
    void RefusalMessagePlain(const QString& text) override { refusals << text; }
    void HideRefusal() override {}
    void ShowProgress(int, const QString&) override {}
    // Never asks to stop, so a long operation runs to its end.
    bool StepProgress() override { return true; }
    void HideProgress() override {}
    common::TFormDialog& FormDialog() override { return *dialog; }
    common::TFormWait& FormWait() override { return common::FormWait(); }

    // Members are destroyed from the last to the first: the window with its map goes before the
    // datasource and the workspace, and this folder goes after them all, when its files are no
    // longer in use.
    QTemporaryDir dir;
    QString templates;
    QString session;
    engine::Workspace ws;
    engine::DataSourcePtr kvz;
    QMainWindow window;
    project::ActionRegistry* actions = nullptr;
    engine::MapControl* map = nullptr;
    QComboBox* comboFloor = nullptr;
    common::TFormDialog* dialog = nullptr;
    project::MainState state;
    project::ClassifierList classifiers;
    PrintProjectServices project;
    QStringList refusals;

private:
    project::Services services_;
    common::TSettings saved;
};

} // namespace kvz::test
