// The wait window and a question of its job on a real desktop (Xvfb with a window manager):
// the question stands above the wait window in the window manager's stacking, "Стоп" waits
// with it, and a real click on its button answers it.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::ToolOutput;
using kvz::test::WaitFor;

namespace {

TEST(XvfbWaitQuestion, TheQuestionStandsAboveTheWaitWindowAndAClickAnswersIt)
{
    const kvz::test::Desktop desktop;
    KVZ_REQUIRE_DESKTOP(desktop);
    const kvz::test::ProgramFolders folders;
    const QProcessEnvironment env = folders.Environment(desktop.Environment());

    Background demo(QStringLiteral(WAIT_QUESTION_DEMO), {}, env);
    QString line;
    // What the demo said, until it holds text.
    auto said = [&](const QString& text, int ms) {
        return WaitFor(
            [&] {
                line = QString::fromStdString(demo.Output());
                return line.contains(text);
            },
            ms);
    };
    ASSERT_TRUE(said(QStringLiteral("\n"), 20000)) << "the demo said nothing";
    const QStringList words = line.trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 6) << line.toStdString();
    ASSERT_EQ(words[0], QStringLiteral("question"));
    const QString wait = QString::number(words[1].toULongLong(nullptr, 16), 16);
    const QString box = QString::number(words[2].toULongLong(nullptr, 16), 16);
    // "Стоп" does not answer a question.
    EXPECT_EQ(words[5], QStringLiteral("0"));

    // Both windows are up, the question the later (higher) one in the stacking.
    QStringList stack;
    ASSERT_TRUE(WaitFor(
        [&] {
            stack = desktop.Stacking();
            return stack.contains(wait) && stack.contains(box);
        },
        5000))
        << stack.join(' ').toStdString() << " wait " << wait.toStdString() << " box "
        << box.toStdString();
    EXPECT_GT(stack.indexOf(box), stack.indexOf(wait));
    EXPECT_EQ(stack.last(), box);
    EXPECT_TRUE(ToolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-l")}, env)
                    .contains(QStringLiteral("Подтверждение")));
    desktop.Shot(kvz::test::outputPath(QStringLiteral("wait_window_question_xvfb.png")),
                 {words[1], words[2]});

    // A real click on "Да".
    ToolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), words[3], words[4], QStringLiteral("click"),
                QStringLiteral("1")},
               env);
    ASSERT_TRUE(said(QStringLiteral("answer"), 10000)) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("answer 6"))) << line.toStdString();
    EXPECT_TRUE(demo.process.waitForFinished(10000));
    EXPECT_EQ(demo.process.exitCode(), 0);
}

} // namespace
