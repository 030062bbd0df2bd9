/*
 * Checks a gauge and the wait window that shows progress, with the window used in two ways. For a
 * job, a runner is installed, PrepareJob resets the window, and RunModal (or RunJob followed by
 * ShowJobResult) runs it; the runner writes its outcome into numbered message slots, from which
 * the window picks one text and one box. For a progress loop, the caller brackets its own work
 * with ShowProgress and HideProgress and asks StepProgress whether to go on. The message
 * interceptor and message owner outlive a single test, so whoever sets them must clear them.
 * QWidget needs a QApplication to exist first.
 */
#include "common/form_wait.h"
#include "common/messages.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using common::TCoolGauge;
using common::TFormWait;

namespace {

// Takes message requests while it lives, storing each one and answering mrOk, so that nobody has
// to click.
class BoxRecorder {
public:
    BoxRecorder()
    {
        // The lambda captures this, so the recorder has to stay at one address while it is
        // installed.
        common::SetMessageInterceptor([this](const common::MessageRequest& r) {
            requests.push_back(r);
            return common::mrOk;
        });
    }
    // An empty function removes the hook. Left in place, it would push the next request into a
    // destroyed vector.
    ~BoxRecorder() { common::SetMessageInterceptor({}); }
    std::vector<common::MessageRequest> requests;
};

} // namespace

// Each setter checks its value against the limits held at that moment, so the order of calls
// matters: 80 is taken under the maximum 100, and only then does SetMax(50) pull it down to 50.
TEST(CoolGauge, LimitsAreTakenOnlyInOrder)
{
    TCoolGauge g;
    EXPECT_EQ(g.Min(), 0);
    EXPECT_EQ(g.Max(), 100);
    EXPECT_EQ(g.Position(), 0);

    g.SetPosition(150); // outside 0..100: not taken
    EXPECT_EQ(g.Position(), 0);
    g.SetPosition(80);
    g.SetMax(50); // lowers the position to it
    EXPECT_EQ(g.Max(), 50);
    EXPECT_EQ(g.Position(), 50);
    g.SetMax(0); // not above Min
    EXPECT_EQ(g.Max(), 50);
    g.SetMin(50); // not below Max
    EXPECT_EQ(g.Min(), 0);
    g.SetPosition(10);
    g.SetMin(20); // raises the position to it
    EXPECT_EQ(g.Min(), 20);
    EXPECT_EQ(g.Position(), 20);
    // 5 was valid before the minimum rose to 20. It is now ignored, not clamped.
    g.SetPosition(5);
    EXPECT_EQ(g.Position(), 20);
}

// The two halves go opposite ways, 175.5 up to 176 and 12.5 down to 12, so neither rounding halves
// up nor truncating would satisfy both checks.
TEST(CoolGauge, PercentAndFilledWidthRoundHalvesToEven)
{
    TCoolGauge g;
    g.resize(351, 17);
    g.SetPosition(50);
    EXPECT_EQ(g.DisplayText(), QStringLiteral("50%"));
    EXPECT_EQ(g.FilledWidth(), 176); // 175.5
    g.SetMax(8);
    g.SetPosition(1);
    EXPECT_EQ(g.DisplayText(), QStringLiteral("12%")); // 12.5
    // Text is a pattern: %d takes the percentage and %% yields one percent sign.
    g.Text = QStringLiteral("готово %d%%");
    EXPECT_EQ(g.DisplayText(), QString::fromUtf8("готово 12%"));
}

// Stripe i lies i + 1 units from ForeColor1 towards ForeColor2 in each component. From white to
// blue, red and green fall together: 255 - 1 = 254 at stripe 0 and 255 - 101 = 154 at stripe 100.
TEST(CoolGauge, GradientStripesStepOneUnitEach)
{
    TCoolGauge g;
    g.ForeColor1 = Qt::white;
    g.ForeColor2 = Qt::blue;
    EXPECT_EQ(g.StripeColor(0), QColor(254, 254, 255));
    EXPECT_EQ(g.StripeColor(100), QColor(154, 154, 255));
    EXPECT_EQ(g.StripeColor(254), QColor(0, 0, 255));
    EXPECT_EQ(g.StripeColor(255), QColor(0, 0, 255));
    g.ForeColor1 = QColor(10, 200, 0);
    g.ForeColor2 = QColor(12, 190, 0);
    // A component that has reached its target stays.
    EXPECT_EQ(g.StripeColor(0), QColor(11, 199, 0));
    // Components move independently and in either direction: after six steps red has stopped at
    // 12, while green is at 200 - 6 = 194.
    EXPECT_EQ(g.StripeColor(5), QColor(12, 194, 0));
    EXPECT_EQ(g.StripeColor(200), QColor(12, 190, 0));
}

TEST(CoolGauge, BandHas256StripesAcrossTheWidth)
{
    TCoolGauge g;
    g.ForeColor1 = Qt::white;
    g.ForeColor2 = Qt::blue;
    // 512 / 256 gives each stripe exactly two columns, 2i and 2i + 1, so no rounding blurs the
    // edges.
    g.resize(512, 10);
    const QImage& band = g.Band();
    ASSERT_EQ(band.size(), QSize(512, 10));
    for (int i : {0, 1, 100, 255}) {
        EXPECT_EQ(QColor(band.pixel(2 * i, 5)), g.StripeColor(i)) << i;
        EXPECT_EQ(QColor(band.pixel(2 * i + 1, 5)), g.StripeColor(i)) << i;
    }
}

TEST(CoolGauge, PaintFillsTheBandUpToThePosition)
{
    TCoolGauge g;
    g.resize(200, 20);
    g.BackColor = QColor(0xEE, 0xEE, 0xEE);
    g.ForeColor1 = Qt::white;
    g.ForeColor2 = Qt::blue;
    // A quarter of 200 pixels is 50, so columns 7 and 8 are filled and column 150 is not.
    g.SetPosition(25);
    // grab() renders the widget into a pixmap without the window having to be shown.
    const QImage picture = g.grab().toImage();
    picture.save(kvz::test::outputPath(QStringLiteral("cool_gauge.png")));
    // Stripe i spans i × 200 div 256 up to (i + 1) × 200 div 256: stripe 10 is pixel 7, in
    // the filled quarter; the unfilled part is background.
    EXPECT_EQ(QColor(picture.pixel(7, 3)), g.StripeColor(10));
    EXPECT_EQ(QColor(picture.pixel(8, 3)), g.StripeColor(11));
    EXPECT_EQ(QColor(picture.pixel(150, 3)), g.BackColor);
}

TEST(FormWait, PrepareJobResetsTheWindow)
{
    TFormWait w;
    // The gauge, stop flag, launcher text and panel first get values unlike the reset ones, so a
    // member that PrepareJob skipped cannot pass unnoticed.
    w.SetGauge(10, 7);
    w.StopRequested = true;
    w.LauncherText = QStringLiteral("param");
    w.PanelInfo()->setText(QStringLiteral("old"));
    w.PrepareJob(2, true, QStringLiteral("Готово"));
    EXPECT_EQ(w.JobKind(), 2);
    EXPECT_FALSE(w.StopRequested);
    EXPECT_TRUE(w.LauncherText.isEmpty());
    EXPECT_TRUE(w.PanelInfo()->text().isEmpty());
    EXPECT_FALSE(w.BCancel()->isEnabled());
    EXPECT_FALSE(w.ProgressBar1()->isHidden());
    EXPECT_FALSE(w.LabelCounter()->isHidden());
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("0 из 100"));
    EXPECT_EQ(w.InfoText(), QString::fromUtf8("Готово"));
}

TEST(FormWait, GaugeCounterShowsWhatTheGaugeHolds)
{
    TFormWait w;
    w.SetGauge(500, 0);
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("0 из 500"));
    // The position is set before the maximum: 200 is taken under 500.
    w.SetGauge(300, 200);
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("200 из 300"));
    // A maximum not above the minimum keeps the previous one.
    w.PrepareJob(1, false, {});
    // Position 5 is taken under the maximum 100 that PrepareJob restored; the maximum 0 is then
    // refused, which leaves 5 of 100.
    w.SetGauge(0, 5);
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("5 из 100"));
    // Stepping past the maximum restarts at 0.
    w.SetGauge(2, 2);
    w.StepGauge();
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("0 из 2"));
    w.StepGauge();
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("1 из 2"));
    w.ShowGauge(false);
    EXPECT_TRUE(w.ProgressBar1()->isHidden());
    EXPECT_TRUE(w.LabelCounter()->isHidden());
}

namespace {

// One row holds the texts of a job and the outcome expected from them. A null caption means that
// no box is expected, and then kind and boxText are not compared.
struct ResultCase {
    const char* name;
    const char* warning;
    const char* error;
    const char* detail;
    const char* info;
    common::MessageKind kind; // the box shown
    const char* caption;
    const char* shown;
    const char* boxText;
};

} // namespace

TEST(FormWait, JobResultPrecedence)
{
    using K = common::MessageKind;
    const ResultCase cases[] = {
        {"error wins over warning and info", "предупреждение", "ошибка", "подробно", "готово",
         K::Error, "Excel", "ошибка", "ошибка\rподробно"},
        {"warning wins over info", "предупреждение", "", "", "готово", K::Warning, "Внимание",
         "предупреждение", "предупреждение"},
        {"info alone", "", "", "", "готово", K::Information, "Информация", "готово", "готово"},
        {"nothing shows nothing", "", "", "", "", K::Plain, nullptr, "", nullptr},
    };
    for (const ResultCase& c : cases) {
        // With boxes off, the chosen text must still reach ShownText; only the request to the user
        // is dropped.
        for (const bool boxes : {true, false}) {
            BoxRecorder recorder;
            TFormWait w;
            w.PrepareJob(2, boxes, QString::fromUtf8(c.info));
            w.SetJobRunner([&](int kind, common::TMessages& m) {
                EXPECT_EQ(kind, 2);
                // Slot 0 carries the warning, slot 2 the error and slot 3 its detail. The info
                // text does not come from the runner but was handed to PrepareJob.
                m[0] = QString::fromUtf8(c.warning);
                m[2] = QString::fromUtf8(c.error);
                m[3] = QString::fromUtf8(c.detail);
            });
            w.RunJob();
            EXPECT_EQ(w.ResultCaption(), QStringLiteral("Excel"));
            w.ShowJobResult();
            EXPECT_EQ(w.ShownText(), QString::fromUtf8(c.shown)) << c.name;
            if (boxes && c.caption) {
                // A wrong count ends the test here, before element 0 of an empty vector is read.
                ASSERT_EQ(recorder.requests.size(), 1u) << c.name;
                EXPECT_EQ(recorder.requests[0].kind, c.kind) << c.name;
                EXPECT_EQ(recorder.requests[0].caption, QString::fromUtf8(c.caption)) << c.name;
                EXPECT_EQ(recorder.requests[0].text, QString::fromUtf8(c.boxText)) << c.name;
            } else {
                EXPECT_TRUE(recorder.requests.empty()) << c.name << boxes;
            }
        }
    }
}

TEST(FormWait, ModalJobRunsShowsItsOutcomeAndCloses)
{
    BoxRecorder recorder;
    TFormWait w;
    QString panelDuringJob;
    bool visibleDuringJob = false;
    w.SetJobRunner([&](int kind, common::TMessages& m) {
        EXPECT_EQ(kind, 1);
        // Panel and visibility are captured inside the job, because the window is hidden again by
        // the time RunModal returns.
        panelDuringJob = w.PanelInfo()->text();
        visibleDuringJob = w.isVisible();
        EXPECT_TRUE(w.ProgressBar1()->isHidden());
        m[2] = QString::fromUtf8("Файл не найден.");
    });
    w.PrepareJob(1, true, {});
    // The runner reads widgets, which Qt allows only on the GUI thread, so this is set before
    // RunModal.
    w.RunInMainThread = true;
    // Nobody pressed a button, yet the result is mrCancel, so that value alone does not mean the
    // user cancelled.
    EXPECT_EQ(w.RunModal(), common::mrCancel);
    EXPECT_TRUE(visibleDuringJob);
    EXPECT_EQ(panelDuringJob, QStringLiteral("Запуск Word..."));
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].caption, QStringLiteral("Word"));
    // The carriage return that joins error and detail is added even when the detail slot is empty.
    EXPECT_EQ(recorder.requests[0].text, QString::fromUtf8("Файл не найден.\r"));
}

TEST(FormWait, AnExceptionOfTheJobBecomesItsError)
{
    BoxRecorder recorder;
    TFormWait w;
    // The runner throws before filling a slot. The exception must not leave RunModal: its what()
    // text becomes the error and outranks the prepared info text.
    w.SetJobRunner(
        [](int, common::TMessages&) { throw std::runtime_error("Cant connect to TOOCalc."); });
    w.PrepareJob(2, true, QString::fromUtf8("готово"));
    w.RunModal();
    EXPECT_EQ(w.Error(), QStringLiteral("Cant connect to TOOCalc."));
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].kind, common::MessageKind::Error);
}

TEST(FormWait, ProgressLoopWithStop)
{
    QWidget mainWindow;
    mainWindow.show();
    TFormWait w;
    // ShowProgress disables the window passed to it, so a loop has to reach HideProgress on every
    // path to get that window back.
    w.ShowProgress(&mainWindow, 3, QString::fromUtf8("Пересчет"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ProgressMode());
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(w.BCancel()->isEnabled());
    EXPECT_EQ(w.PanelInfo()->text(), QString::fromUtf8("Пересчет"));
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("0 из 3"));

    EXPECT_TRUE(w.StepProgress());
    EXPECT_EQ(w.LabelCounter()->text(), QString::fromUtf8("1 из 3"));
    // The window cannot be closed by the user.
    w.close();
    EXPECT_TRUE(w.isVisible());
    // The click only records the wish to stop. The next StepProgress reports it by returning
    // false, and the caller still has to call HideProgress.
    w.BCancel()->click();
    EXPECT_FALSE(w.StepProgress());
    w.HideProgress();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());

    // Hidden: true at once, the gauge untouched.
    const QString counter = w.LabelCounter()->text();
    EXPECT_TRUE(w.StepProgress());
    EXPECT_EQ(w.LabelCounter()->text(), counter);
}

TEST(FormWait, NoJobStartsInProgressMode)
{
    QWidget mainWindow;
    TFormWait w;
    int runs = 0;
    w.SetJobRunner([&](int, common::TMessages&) { ++runs; });
    w.ShowProgress(&mainWindow, 2, QStringLiteral("x"));
    QElapsedTimer clock;
    clock.start();
    // A start put off to the event loop would show only once events are handled, so they are
    // pumped for 60 ms before the count is checked.
    while (clock.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(w.isVisible());
    w.HideProgress();
}

TEST(FormWait, ABoxOfItsJobComesAboveItWithStopDisabledUntilAnswered)
{
    QWidget mainWindow;
    mainWindow.show();
    // With the main window registered as owner, the test can tell that boxes prefer the wait
    // window while it is up.
    common::SetMessageOwner(&mainWindow);
    TFormWait w;
    // The defaults are the opposite of what is expected below, so an unfilled entry fails.
    struct Seen {
        QWidget* owner = nullptr;
        bool onTop = false;
        bool stopEnabled = true;
    };
    std::vector<Seen> seen;
    // Whatever box comes: what it stands on, then its first button pressed as a user would.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Ticks also arrive while no box is open or another modal window is active; the cast then
        // gives null and the tick is ignored.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The state is read before the click, since answering closes the box and Stop is enabled
        // again afterwards.
        seen.push_back({box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                        w.BCancel()->isEnabled()});
        box->buttons().first()->click();
    });
    // The timer must run before RunModal: an open box blocks its caller in a nested event loop,
    // where the timer still fires.
    answer.start();
    int answered = 0;
    w.SetJobRunner([&](int, common::TMessages& m) {
        // Stop is switched on by hand, so that the checks can see it go off during the box and
        // come back after it.
        w.BCancel()->setEnabled(true);
        answered = common::AskQuestion(QStringLiteral("Файл уже существует:\rЗаменить?"),
                                       common::mbYes | common::mbNo);
        EXPECT_TRUE(w.BCancel()->isEnabled());
        m[0] = QStringLiteral("Прервано пользователем.");
    });
    w.PrepareJob(2, true, {});
    w.RunInMainThread = true;
    w.RunModal();
    answer.stop();
    // The question and the outcome's warning box, both owned by the wait window.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.owner, &w);
        EXPECT_TRUE(s.onTop);
        EXPECT_FALSE(s.stopEnabled);
    }
    EXPECT_EQ(answered, common::mrYes);
    // Once the wait window is gone, the boxes belong to the main window again.
    EXPECT_EQ(common::FrontWindow(), nullptr);
    // mainWindow is a local, so its registered pointer is dropped before it is destroyed.
    common::SetMessageOwner(nullptr);
}
