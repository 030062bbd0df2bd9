#pragma once

// The main window with the real project controller, in a program folder of its own; message
// boxes and file dialogs answered by the test.

#include "app/main_form.h"
#include "common/file_dialogs.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/project_controller.h"
#include "tests/common/scoped_env.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kvz::test {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(files.isValid());
        env = std::make_unique<ScopedEnv>("QUONKVZRU_PROGRAM_DIR", programDir.path().toUtf8());
        common::InitGlobalVar();
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            boxes.push_back(r);
            if (answer)
                return answer(r);
            return (r.buttons & common::mbYes) ? int(common::mrYes) : int(common::mrOk);
        });
        common::SetFileDialogInterceptor([this](const common::FileDialogRequest& r) {
            dialogs.push_back(r);
            if (fileAnswers.empty())
                return QString();
            const QString next = fileAnswers.front();
            fileAnswers.pop_front();
            return next;
        });
        form = std::make_unique<app::MainForm>();
        ASSERT_TRUE(form->FormCreate());
        pc = form->ProjectController();
        ASSERT_NE(pc, nullptr);
    }
    void TearDown() override
    {
        form.reset();
        common::SetMessageInterceptor({});
        common::SetFileDialogInterceptor({});
        env.reset();
        common::InitGlobalVar();
    }

    project::MainState& State() { return form->State(); }
    QComboBox* Combo() { return form->ComboFloor(); }
    QStringList ComboItems()
    {
        QStringList items;
        for (int i = 0; i < Combo()->count(); ++i)
            items << Combo()->itemText(i);
        return items;
    }
    QString Session() const { return common::GlobalVar().Settings.SessionDir; }
    QString File(const QString& name) const { return files.filePath(name); }
    // The texts of the boxes shown since the last call.
    QStringList TakeBoxTexts()
    {
        QStringList texts;
        for (const common::MessageRequest& r : boxes)
            texts << r.text;
        boxes.clear();
        return texts;
    }
    void SetOption(project::ActionName action, bool checked)
    {
        QAction* a = form->Actions().Action(action);
        ASSERT_NE(a, nullptr);
        a->setChecked(checked);
    }
    // A new project saved as name, its path.
    QString SavedNewProject(const QString& name)
    {
        pc->ACT_FILE_NEWExecute();
        const QString path = File(name);
        fileAnswers.push_back(path);
        pc->ACT_FILE_SAVEASExecute();
        return path;
    }

    QTemporaryDir programDir;
    QTemporaryDir files;
    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<app::MainForm> form;
    project::ProjectController* pc = nullptr;
    std::vector<common::MessageRequest> boxes;
    std::function<int(const common::MessageRequest&)> answer;
    std::deque<QString> fileAnswers;
    std::vector<common::FileDialogRequest> dialogs;
};

// A new project in the shown main window, its main map on the first 14 x 10 m of floor 1.
class MapWiringTest : public LifecycleTest {
protected:
    // activate: the window is also made the active one, as the keyboard tests need.
    explicit MapWiringTest(bool activate = true) : activate_(activate) {}

    void SetUp() override
    {
        LifecycleTest::SetUp();
        pc->ACT_FILE_NEWExecute();
        form->resize(1100, 800);
        form->show();
        if (activate_) {
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
        }
        QApplication::processEvents();
        map = form->QuonMap();
        map->SetViewBounds({0, 10, 14, 0});
        map->MapImage();
    }
    QAction* Action(project::ActionName name) const
    {
        return form->Actions().Action(name);
    }
    // A press and release of button at the map point.
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF px = map->MapToPixel({x, y});
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, px, map->mapToGlobal(px), button,
                          t == QEvent::MouseButtonPress ? button : Qt::NoButton, {});
            QApplication::sendEvent(map, &e);
        }
    }
    // The records of floor 1's objects.
    int Objects() const
    {
        return pc->Kvz()->Datasets().Item(QStringLiteral("object_1"))->RecordCount();
    }

    engine::MapControl* map = nullptr;

private:
    bool activate_;
};

} // namespace kvz::test
