// The wait window and a question of its job on a real desktop (Xvfb with a window manager):
// the question stands above the wait window in the window manager's stacking, "Стоп" waits
// with it, and a real click on its button answers it.

#include "tests/support/desktop_session.h"
#include "tests/support/test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvz::test::Background;
using kvz::test::ToolOutput;
using kvz::test::WaitFor;

namespace {

// The client windows from the bottom of the stack to its top.
QStringList Stacking(const QProcessEnvironment& env)
{
    const QString line =
        ToolOutput(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, env);
    QStringList ids;
    for (const QString& id :
         line.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << QString::number(id.trimmed().toULongLong(nullptr, 16), 16);
    return ids;
}

TEST(XvfbWaitQuestion, TheQuestionStandsAboveTheWaitWindowAndAClickAnswersIt)
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xprop", "xdotool", "xwd", "convert"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    if (!missing.isEmpty())
        GTEST_SKIP() << "needed: " << missing.join(' ').toStdString() << " (scripts/deps.sh)";

    int number = 0;
    do {
        number = 700 + QRandomGenerator::global()->bounded(200);
    } while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
    const QString display = QStringLiteral(":%1").arg(number);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    Background server(QStringLiteral("Xvfb"),
                      {display, QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")},
                      env);
    ASSERT_TRUE(
        WaitFor([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                10000));
    Background wm(QStringLiteral("openbox"), {}, env);
    ASSERT_TRUE(WaitFor(
        [&] {
            return ToolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-m")}, env)
                .contains(QStringLiteral("Openbox"));
        },
        10000));

    Background demo(QStringLiteral(WAIT_QUESTION_DEMO), {}, env);
    QString line;
    ASSERT_TRUE(WaitFor(
        [&] {
            demo.process.waitForReadyRead(50);
            line += QString::fromUtf8(demo.process.readAll());
            return line.contains(QLatin1Char('\n'));
        },
        20000))
        << "the demo said nothing";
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
            stack = Stacking(env);
            return stack.contains(wait) && stack.contains(box);
        },
        5000))
        << stack.join(' ').toStdString() << " wait " << wait.toStdString() << " box "
        << box.toStdString();
    EXPECT_GT(stack.indexOf(box), stack.indexOf(wait));
    EXPECT_EQ(stack.last(), box);
    EXPECT_TRUE(ToolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-l")}, env)
                    .contains(QStringLiteral("Подтверждение")));
    // The screen as the user sees it: the root window, the two windows grabbed on their own
    // and laid over it in their stacking order (a grab of the root alone misses the frameless
    // wait window).
    const QString png = kvz::test::outputPath(QStringLiteral("wait_window_question_xvfb.png"));
    ToolOutput(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | convert xwd:- '%1'").arg(png)},
        env);
    for (const QString& id : {words[1], words[2]}) {
        const QString info =
            ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, env);
        auto value = [&](const char* key) {
            for (const QString& l : info.split(QLatin1Char('\n')))
                if (l.contains(QLatin1String(key)))
                    return l.section(QLatin1Char(':'), 1).trimmed();
            return QString();
        };
        ToolOutput(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("xwd -id %1 -silent | convert xwd:- '%2.part.png' && "
                            "convert '%2' '%2.part.png' -geometry +%3+%4 -composite '%2' && "
                            "rm -f '%2.part.png'")
                 .arg(id, png, value("Absolute upper-left X"), value("Absolute upper-left Y"))},
            env);
    }

    // A real click on "Да".
    ToolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), words[3], words[4], QStringLiteral("click"),
                QStringLiteral("1")},
               env);
    ASSERT_TRUE(WaitFor(
        [&] {
            demo.process.waitForReadyRead(50);
            line += QString::fromUtf8(demo.process.readAll());
            return line.contains(QStringLiteral("answer"));
        },
        10000))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("answer 6"))) << line.toStdString();
    EXPECT_TRUE(demo.process.waitForFinished(10000));
    EXPECT_EQ(demo.process.exitCode(), 0);
}

} // namespace
