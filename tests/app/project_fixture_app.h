#pragma once

// The main window with the real project controller, in a program folder of its own; message
// boxes and file dialogs answered by the test.

#include "app/main_form.h"
#include "common/file_dialogs.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/project_controller.h"
#include "tests/common/scoped_env.h"

#include <QComboBox>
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
    void SetOption(const char* action, bool checked)
    {
        QAction* a = form->Actions().Action(QLatin1String(action));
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

} // namespace kvz::test
