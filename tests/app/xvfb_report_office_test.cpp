// The private office of the real program on a desktop (Xvfb with a window manager): a report
// run through the menu starts it; SIGTERM ends it with the program; an office that a killed run
// left is ended when the program starts again; a report's question stands above its wait window
// and a click answers it.

#include "tests/support/desktop_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include "app/fonts.h"
#include "common/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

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
        return kvz::test::ProcessesWith("-env:UserInstallation=file://" +
                                        QDir(Home()).filePath(QStringLiteral("cache")).toUtf8());
    }
    int ShownReports() const { return Shown().size(); }
    // The file of the report shown last (the program hands it over as a file URL); empty
    // before the first.
    QString LastShown() const
    {
        return QUrl::fromEncoded(Shown().value(Shown().size() - 1).trimmed().toUtf8())
            .toLocalFile();
    }

    // The program up with a new project (the start window's default button).
    bool StartWithNewProject()
    {
        program_ = std::make_unique<kvz::test::Background>(QStringLiteral(QUONKVZRU_EXE),
                                                           QStringList{}, env_);
        mainTitle_ = kvz::test::kNewProject;
        return desktop_.WaitWindow(kvz::test::kStartWindow) && kvz::test::StartNewProject(desktop_);
    }
    // The program the last start began.
    kvz::test::Background& Program() const { return *program_; }
    // The new project saved as target; true once the caption shows it.
    bool SaveProjectAs(const QString& target)
    {
        if (!kvz::test::SaveNewProjectAs(desktop_, desktop_.Window(mainTitle_), target))
            return false;
        mainTitle_ = QStringLiteral("(Проект: ") + target + QLatin1Char(')');
        return desktop_.WaitWindow(mainTitle_);
    }
    // The report's wait window: the program's window without a title of its own.
    QString WaitWindow() const { return desktop_.WindowTitled(QStringLiteral("quonkvzru")); }
    // "Отчеты и печать" → "Печать экспликации к поэтажному плану" by keys: three menus to the
    // left of "Файл" round the end of the menu bar (past "Справка" and "Настройки"), so that a
    // menu added in the middle changes nothing; its second command, after "Печать планов". Then
    // the report is awaited.
    bool RunExplication(const QString& shot)
    {
        const int before = ShownReports();
        StartExplication();
        // The first start of an office on a new profile takes some seconds.
        const bool done = WaitFor([&] { return ShownReports() > before; }, 90000);
        desktop_.Shot(kvz::test::outputPath(shot));
        return done;
    }

    // The command given; the wait window awaited.
    bool StartExplication()
    {
        return desktop_.MenuCommand(desktop_.Window(mainTitle_), -3, 1,
                                    QStringLiteral(" quonkvzru"));
    }

private:
    QString Home() const { return folders_.home.path(); }
    QStringList Shown() const
    {
        QFile shown(Home() + QStringLiteral("/shown.txt"));
        if (!shown.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(shown.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    const kvz::test::Desktop& desktop_;
    kvz::test::ProgramFolders folders_;
    QProcessEnvironment env_;
    std::unique_ptr<kvz::test::Background> program_;
    QString mainTitle_ = QStringLiteral("(Проект: )");
};

// Where the middle of the first button ("Да") of a question box with that text stands, from
// the box's lower right corner: a twin of the box is laid out here, offscreen, with the
// program's fonts. The buttons keep to that corner whatever the text's lines measure.
QPoint FirstButtonFromCorner(const QString& text)
{
    app::InstallFontSubstitutions();
    QMessageBox twin(QMessageBox::Question, QStringLiteral("Подтверждение"), common::BoxText(text),
                     QMessageBox::NoButton);
    twin.setTextFormat(Qt::PlainText);
    QPushButton* yes = twin.addButton(QStringLiteral("&Да"), QMessageBox::AcceptRole);
    twin.addButton(QStringLiteral("&Нет"), QMessageBox::AcceptRole);
    twin.setDefaultButton(yes);
    twin.show();
    QApplication::processEvents();
    const QPoint middle = yes->mapTo(&twin, yes->rect().center());
    const QPoint fromCorner(twin.width() - middle.x(), twin.height() - middle.y());
    twin.hide();
    return fromCorner;
}

TEST(XvfbReportOffice, TheProgramsOfficeEndsWithItAndOneLeftByAKilledRunAtTheNextStart)
{
    const kvz::test::Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ReportOfficeSession session(desktop);

    // One report: the office runs on for the next one.
    ASSERT_TRUE(session.StartWithNewProject()) << "no new project";
    ASSERT_TRUE(session.RunExplication(QStringLiteral("report_office_1_report.png")))
        << "the explication was not shown";
    ASSERT_FALSE(session.Offices().isEmpty());
    // Logout ends the program by SIGTERM: its office goes with it.
    ::kill(static_cast<pid_t>(session.Program().process.processId()), SIGTERM);
    ASSERT_TRUE(session.Program().process.waitForFinished(15000));
    EXPECT_TRUE(WaitFor([&] { return session.Offices().isEmpty(); }, 10000))
        << "office processes left: " << session.Offices().size();

    // A run killed outright leaves its office behind …
    ASSERT_TRUE(session.StartWithNewProject());
    ASSERT_TRUE(session.RunExplication(QStringLiteral("report_office_2_report.png")));
    session.Program().process.kill();
    ASSERT_TRUE(session.Program().process.waitForFinished(15000));
    QThread::msleep(1000);
    ASSERT_FALSE(session.Offices().isEmpty());
    // … which the next start ends.
    ASSERT_TRUE(session.StartWithNewProject());
    EXPECT_TRUE(WaitFor([&] { return session.Offices().isEmpty(); }, 10000))
        << "office processes left: " << session.Offices().size();
    // And the office that program starts itself works.
    EXPECT_TRUE(session.RunExplication(QStringLiteral("report_office_3_report.png")));
}

TEST(XvfbReportOffice, AReportsQuestionStandsAboveItsWaitWindowAndAClickOnYesAnswersIt)
{
    const kvz::test::Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    ReportOfficeSession session(desktop);
    ASSERT_TRUE(session.StartWithNewProject()) << "no new project";
    // A saved project (its name typed by plain keys): its report asks whether it goes beside
    // the project file.
    QTemporaryDir projects;
    const QString target = projects.filePath(QStringLiteral("house.sdb"));
    ASSERT_TRUE(session.SaveProjectAs(target)) << "the project was not saved";
    const QString report = projects.filePath(QStringLiteral("ТД/7. Экспликация А.xls"));
    ASSERT_TRUE(session.StartExplication()) << "no wait window";
    // The first start of an office on a new profile takes some seconds.
    ASSERT_TRUE(desktop.WaitWindow(QStringLiteral("Подтверждение"), true, 90000))
        << "no question: " << session.Program().Output();
    const QString box = desktop.Window(QStringLiteral("Подтверждение"));
    const QString wait = session.WaitWindow();
    ASSERT_FALSE(wait.isEmpty()) << "the wait window went before the question";
    const QString boxId = QString::number(box.toULongLong(nullptr, 16), 16);
    const QString waitId = QString::number(wait.toULongLong(nullptr, 16), 16);
    const QStringList stack = desktop.Stacking();
    ASSERT_TRUE(stack.contains(boxId) && stack.contains(waitId)) << stack.join(' ').toStdString();
    EXPECT_GT(stack.indexOf(boxId), stack.indexOf(waitId));
    EXPECT_EQ(stack.last(), boxId);
    desktop.Shot(kvz::test::outputPath(QStringLiteral("report_question_above_wait_window.png")),
                 {wait, box});

    // A real click on "Да": the report goes into the project's folder and is shown.
    const QRect inside = desktop.ClientRect(box);
    const QPoint fromCorner = FirstButtonFromCorner(
        QStringLiteral("Сохранить файл в путь проекта?") + QLatin1Char('\r') + report);
    desktop.Click(QPoint(inside.x() + inside.width(), inside.y() + inside.height()) - fromCorner);
    ASSERT_TRUE(WaitFor([&] { return session.ShownReports() == 1; }, 60000))
        << "no report was shown: " << session.Program().Output();
    EXPECT_EQ(session.LastShown(), report);
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_TRUE(desktop.Window(QStringLiteral("Подтверждение")).isEmpty());
    desktop.Shot(kvz::test::outputPath(QStringLiteral("report_question_answered.png")));
}

} // namespace
