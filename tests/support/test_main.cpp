#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// After each test: no modal window is left open, and the application was not told to quit
// while no event loop ran (every later dialog would then return at once without showing).
// Events the test left queued run here, still inside it.
class LeftBehindCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { kvz::test::BeginTestScope(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        kvz::test::EndTestScope();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a modal window was left open: " << modal->metaObject()->className()
                          << " \"" << modal->windowTitle().toStdString() << "\"";
            modal->hide();
        }
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
        if (probe.exec() != 0)
            ADD_FAILURE() << "the application was told to quit while no event loop ran";
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Widget tests must run without a display, also when started by hand.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kvz::test::FailOnUnknownActions();
    // Appended after the result printer, so that it runs before the result is printed.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftBehindCheck);
    return RUN_ALL_TESTS();
}
