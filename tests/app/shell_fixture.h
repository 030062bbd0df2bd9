#pragma once

#include "app/main_form.h"
#include "common/global_var.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "project/null_services.h"
#include "tests/common/scoped_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kvz::test {

// Records what the shell asks of the project subsystem.
class RecordingProject : public project::NoProjectServices {
public:
    // The answer is preset through goOnAfterStart, so a test can take either branch of the caller;
    // the call is counted in both cases.
    bool TimerStartTimer() override
    {
        ++startTimer;
        return goOnAfterStart;
    }
    void OpenProjectFromShell(const QString& path, bool fallBackToNew) override
    {
        opened.push_back({path, fallBackToNew});
    }
    // Set allowClose to false before closing the window to play a project that refuses.
    bool FormCloseQuery() override
    {
        ++closeQueries;
        return allowClose;
    }
    void LoadRecentFiles() override { ++recentLoads; }
    void ShowCreationParams(int kind) override { creationKinds.push_back(kind); }

    struct Open {
        QString path;
        bool fallBackToNew;
    };
    int startTimer = 0;
    bool goOnAfterStart = true;
    std::vector<Open> opened;
    int closeQueries = 0;
    bool allowClose = true;
    int recentLoads = 0;
    std::vector<int> creationKinds;
};

class RecordingRooms : public project::NoRoomServices {
public:
    // A later call replaces the lists of the one before, so a test sees the latest fill and not a
    // history.
    void FillRoomTemplates(const std::vector<project::RoomTemplate>& t, const QStringList& names,
                           const QStringList& types) override
    {
        templates = t;
        defaultNames = names;
        roomTypes = types;
    }
    std::vector<project::RoomTemplate> templates;
    QStringList defaultNames;
    QStringList roomTypes;
};

class RecordingStyles : public project::NoStyleServices {
public:
    void LoadAbrisLibrary() override { calls << QStringLiteral("LoadAbrisLibrary"); }
    void LoadObjectLibrary(const QString& root) override
    {
        calls << QStringLiteral("LoadObjectLibrary ") + root;
    }
    void FillPropertyLists() override { calls << QStringLiteral("FillPropertyLists"); }
    // One list serves the three calls, so their relative order can be checked; a root of "/x" is
    // kept as "LoadObjectLibrary /x".
    QStringList calls;
};

class RecordingWalls : public project::NoWallServices {
public:
    void ApplyWallThematic(bool history, const QString& floor) override
    {
        thematics.push_back({history, floor});
    }
    std::vector<std::pair<bool, QString>> thematics;
};

class RecordingReports : public project::NoReportServices {
public:
    // Word leaves job 1 and fills slot 0, Excel leaves job 2 and fills slot 2, so a test can tell
    // which one ran and whether its message came back to the caller.
    void OpenWordAndRunReport(common::TMessages& m) override
    {
        jobs.push_back(1);
        m[0] = QStringLiteral("word");
    }
    void OpenExcelAndRunReport(common::TMessages& m) override
    {
        jobs.push_back(2);
        m[2] = QStringLiteral("excel");
    }
    std::vector<int> jobs;
};

// Answers every box with OK and keeps the requests.
class BoxRecorder {
public:
    BoxRecorder()
    {
        // The handler captures this, so the recorder must stay at one address while it is
        // installed.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            requests.push_back(r);
            return common::mrOk;
        });
    }
    // Installing an empty handler drops the captured pointer before the recorder is gone.
    ~BoxRecorder() { common::SetMessageInterceptor({}); }
    std::vector<common::MessageRequest> requests;
};

// A program folder of its own for every test: settings.dat lives there.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        // The variable has to be set before InitGlobalVar, so that the settings are built for the
        // temporary folder.
        env = std::make_unique<ScopedEnv>("QUONKVZRU_PROGRAM_DIR", programDir.path().toUtf8());
        common::InitGlobalVar();
    }
    void TearDown() override
    {
        // The same order in reverse: the override goes first, then the globals are rebuilt without
        // it.
        env.reset();
        common::InitGlobalVar();
    }

    QString Settings() const { return common::GlobalVar().Settings.SettingsFile; }
    QString ReadInterface(const char* key) const
    {
        // The default text tells an absent key from one stored with an empty value.
        return common::IniReadString(Settings(), QStringLiteral("INTERFACE"),
                                     QString::fromLatin1(key), QStringLiteral("<missing>"));
    }
    void WriteInterface(const char* key, const char* value) const
    {
        ASSERT_TRUE(common::IniWriteString(Settings(), QStringLiteral("INTERFACE"),
                                           QString::fromLatin1(key), QString::fromUtf8(value)));
    }

    // A main window with the recording services, created.
    std::unique_ptr<app::MainForm> MakeForm()
    {
        auto form = std::make_unique<app::MainForm>();
        // Installed before FormCreate, so that calls made during creation are recorded too.
        form->services().Install(&projectServices);
        form->services().Install(&roomServices);
        form->services().Install(&styleServices);
        form->services().Install(&wallServices);
        form->services().Install(&reportServices);
        // ASSERT_TRUE needs a function returning void, so a failed creation is reported here and
        // the form is still returned.
        EXPECT_TRUE(form->FormCreate());
        return form;
    }

    QTemporaryDir programDir;
    std::unique_ptr<ScopedEnv> env;
    RecordingProject projectServices;
    RecordingRooms roomServices;
    RecordingStyles styleServices;
    RecordingWalls wallServices;
    RecordingReports reportServices;
};

} // namespace kvz::test
