// The private office of the real program on a desktop (Xvfb with a window manager): a report
// run through the menu starts it; SIGTERM ends it with the program; an office that a killed run
// left is ended when the program starts again.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using kvz::test::WaitFor;

class ReportOfficeSession {
public:
    explicit ReportOfficeSession(const kvz::test::Desktop& desktop) : desktop_(desktop)
    {
        env_ = folders_.Environment(desktop.Environment());
        const QString home = Home();
        // Reports are shown through xdg-open: a stand-in records them instead of starting an
        // office of the desktop.
        QDir(home).mkpath(QStringLiteral("bin"));
        QFile open(home + QStringLiteral("/bin/xdg-open"));
        open.open(QIODevice::WriteOnly);
        open.write("#!/bin/sh\necho \"$@\" >> \"$HOME/shown.txt\"\n");
        open.close();
        open.setPermissions(open.permissions() | QFileDevice::ExeOwner);
        env_.insert(QStringLiteral("PATH"),
                    home + QStringLiteral("/bin:") + env_.value(QStringLiteral("PATH")));
        env_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        QDir(folders_.programDir.path()).mkpath(QStringLiteral("Templ"));
        QFile::copy(QDir(kvz::test::sourceDir())
                        .filePath(QStringLiteral("resources/Templ/7. Экспликация.fods")),
                    folders_.programDir.filePath(QStringLiteral("Templ/7. Экспликация.fods")));
    }
    ~ReportOfficeSession()
    {
        // Whatever the test found, no office of its profiles outlives it.
        program_.reset();
        for (const qint64 pid : Offices())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    ReportOfficeSession(const ReportOfficeSession&) = delete;
    ReportOfficeSession& operator=(const ReportOfficeSession&) = delete;

    // The offices that run on the program's own profiles (by the profile argument).
    QList<qint64> Offices() const
    {
        const QByteArray profile = "-env:UserInstallation=file://" +
                                   QDir(Home()).filePath(QStringLiteral("cache")).toUtf8();
        QList<qint64> pids;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
            if (entry.toLongLong() > 0 && cmdline.open(QIODevice::ReadOnly) &&
                cmdline.readAll().contains(profile))
                pids << entry.toLongLong();
        }
        return pids;
    }
    int ShownReports() const
    {
        QFile shown(Home() + QStringLiteral("/shown.txt"));
        return shown.open(QIODevice::ReadOnly) ? shown.readAll().count('\n') : 0;
    }

    // The program up with a new project (the start window's default button).
    bool StartWithNewProject(kvz::test::Background*& program)
    {
        program_ = std::make_unique<kvz::test::Background>(QStringLiteral(QUONKVZRU_EXE),
                                                           QStringList{}, env_);
        program = program_.get();
        if (!desktop_.WaitWindow(QStringLiteral("Запуск программы")) ||
            !desktop_.Activate(desktop_.Window(QStringLiteral("Запуск программы"))))
            return false;
        desktop_.Keys({QStringLiteral("Return")});
        return desktop_.WaitWindow(QStringLiteral("(Проект: )"));
    }
    // "Отчеты и печать" → "Печать экспликации к поэтажному плану" by keys: three menus to the
    // left of "Файл" round the end of the menu bar (past "Справка" and "Настройки"), so that a
    // menu added in the middle changes nothing; its second command, after "Печать планов". Then
    // the report is awaited.
    bool RunExplication(const QString& shot)
    {
        const int before = ShownReports();
        desktop_.MenuCommand(desktop_.Window(QStringLiteral("(Проект: )")), -3, 1,
                             QStringLiteral(" quonkvzru"));
        // The first start of an office on a new profile takes some seconds.
        const bool done = WaitFor([&] { return ShownReports() > before; }, 90000);
        desktop_.Shot(kvz::test::outputPath(shot), {});
        return done;
    }

private:
    QString Home() const { return folders_.home.path(); }

    const kvz::test::Desktop& desktop_;
    kvz::test::ProgramFolders folders_;
    QProcessEnvironment env_;
    std::unique_ptr<kvz::test::Background> program_;
};

TEST(XvfbReportOffice, TheProgramsOfficeEndsWithItAndOneLeftByAKilledRunAtTheNextStart)
{
    const kvz::test::Desktop desktop;
    if (!desktop.Missing().isEmpty())
        GTEST_SKIP() << "needed: " << desktop.Missing().toStdString() << " (scripts/deps.sh)";
    ASSERT_TRUE(desktop.Failure().isEmpty()) << desktop.Failure().toStdString();
    ReportOfficeSession session(desktop);
    kvz::test::Background* program = nullptr;

    // One report: the office runs on for the next one.
    ASSERT_TRUE(session.StartWithNewProject(program)) << "no new project";
    ASSERT_TRUE(session.RunExplication(QStringLiteral("report_office_1_report.png")))
        << "the explication was not shown";
    ASSERT_FALSE(session.Offices().isEmpty());
    // Logout ends the program by SIGTERM: its office goes with it.
    ::kill(static_cast<pid_t>(program->process.processId()), SIGTERM);
    ASSERT_TRUE(program->process.waitForFinished(15000));
    EXPECT_TRUE(WaitFor([&] { return session.Offices().isEmpty(); }, 10000))
        << "office processes left: " << session.Offices().size();

    // A run killed outright leaves its office behind …
    ASSERT_TRUE(session.StartWithNewProject(program));
    ASSERT_TRUE(session.RunExplication(QStringLiteral("report_office_2_report.png")));
    program->process.kill();
    ASSERT_TRUE(program->process.waitForFinished(15000));
    QThread::msleep(1000);
    ASSERT_FALSE(session.Offices().isEmpty());
    // … which the next start ends.
    ASSERT_TRUE(session.StartWithNewProject(program));
    EXPECT_TRUE(WaitFor([&] { return session.Offices().isEmpty(); }, 10000))
        << "office processes left: " << session.Offices().size();
    // And the office that program starts itself works.
    EXPECT_TRUE(session.RunExplication(QStringLiteral("report_office_3_report.png")));
}

} // namespace
