// The start of the main program: the splash's statuses in their order, the selection's
// see-through fill, the larger rows and pixel fonts of a dense screen, and one owner for every
// command name.

#include "app/main_form.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/action_registry.h"
#include "tests/app/shell_fixture.h"
#include "project/action_names.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace project::action_names;

using kvz::test::ShellTest;

namespace {

QStringList Captured;

// What the program says on the terminal, without the toolkit's own notes about its platform
// (the display plugin and what it lacks). Qt's reports of the program's faults, such as a
// broken connection, come under other "qt." categories and are kept.
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    const bool platform =
        (context.category && QByteArray(context.category).startsWith("qt.qpa.")) ||
        text.startsWith(QLatin1String("This plugin does not support"));
    if (!platform)
        Captured << text;
}

// A main window whose selection style is the opposite of the see-through default, so that the
// start's own step shows.
class OpaqueSelectionForm : public app::MainForm {
protected:
    std::optional<QString> BindEngineControls() override
    {
        std::optional<QString> error = app::MainForm::BindEngineControls();
        if (!error) {
            engine::Style s = QuonMap()->Selection().GetStyle();
            s.FillTransparent = false;
            s.Color = 0x123456;
            s.FillStyle = 3;
            QuonMap()->Selection().SetStyle(s);
        }
        return error;
    }
};

} // namespace

TEST_F(ShellTest, TheSplashTellsTheStepsOfTheStartInTheirOrder)
{
    QStringList statuses;
    const std::unique_ptr<app::MainForm> form =
        app::CreateMainForm([&statuses](const QString& text) { statuses << text; });
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Created());
    EXPECT_EQ(statuses, (QStringList{
                            QString::fromUtf8("Загрузка программы..."),
                            QString::fromUtf8("Запуск программы... инициализация"),
                            QString::fromUtf8("Запуск программы... подключение к QuonMap"),
                            QString::fromUtf8("Запуск программы... библиотеки"),
                            QString::fromUtf8("Запуск программы... загрузка интерфейса"),
                            QString::fromUtf8("Загрузка форм..."),
                            QString::fromUtf8("Запуск программы..."),
                        }));
}

TEST_F(ShellTest, EveryCommandHasOneOwnerAndTheStartWarnsOfNothing)
{
    // A runtime folder of the user's, as a desktop session has one.
    QTemporaryDir runtime;
    kvz::test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    Captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    {
        auto form = MakeForm();
        EXPECT_TRUE(form->Created());
        ASSERT_NE(form->Actions().Action(ACT_GEO_EDITHIST), nullptr);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(Captured.isEmpty()) << Captured.join('\n').toStdString();
}

Q_LOGGING_CATEGORY(lcPlatformFonts, "qt.qpa.fonts")

// The start check above hears what Qt says of a fault of the program, and only the platform's
// notes pass unheard.
TEST(StartMessages, AFaultQtReportsIsHeardAndAPlatformNoteIsNot)
{
    Captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    QObject object;
    const bool connected =
        QObject::connect(&object, SIGNAL(noSuchSignal()), &object, SLOT(deleteLater()));
    qCWarning(lcPlatformFonts) << "a note of the platform's fonts";
    qInstallMessageHandler(previous);
    EXPECT_FALSE(connected);
    ASSERT_EQ(Captured.size(), 1) << Captured.join('\n').toStdString();
    EXPECT_TRUE(Captured.first().contains(QLatin1String("noSuchSignal")))
        << Captured.first().toStdString();
    Captured.clear();
}

TEST_F(ShellTest, TheSelectionIsSeeThroughAfterTheStartAndKeepsTheRestOfItsStyle)
{
    OpaqueSelectionForm form;
    ASSERT_TRUE(form.FormCreate());
    const engine::Style& s = form.QuonMap()->Selection().GetStyle();
    EXPECT_TRUE(s.FillTransparent);
    EXPECT_EQ(s.Color, 0x123456u);
    EXPECT_EQ(s.FillStyle, 3);
}

// The screen's resolution is given to the toolkit at its start, so the dense screen is tried
// in a run of this test program of its own.
TEST_F(ShellTest, ADenseScreenGetsTheTallerGridRowsAndThePixelFonts)
{
    const bool dense = qEnvironmentVariableIntValue("QT_FONT_DPI") == 144;
    if (!dense) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ShellTest.ADenseScreen*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    }
    auto form = MakeForm();
    const auto rowHeight = [&](const char* name) {
        auto* grid = form->findChild<QTableView*>(QLatin1String(name));
        return grid ? grid->verticalHeader()->defaultSectionSize() : -1;
    };
    const auto pixelSize = [&](const char* name) {
        auto* w = form->findChild<QWidget*>(QLatin1String(name));
        return w ? w->font().pixelSize() : -2;
    };
    for (const char* grid : {"GridInfo", "GridMaterial"}) {
        if (dense)
            EXPECT_EQ(rowHeight(grid), 22) << grid;
        else
            EXPECT_NE(rowHeight(grid), 22) << grid;
    }
    for (const char* list : {"ListViewWall", "ListViewDoor", "ListViewWindow", "ListViewEmpty",
                             "ListViewStairs", "ListViewStyle"})
        EXPECT_EQ(pixelSize(list), dense ? 14 : -1) << list;
    for (const char* name : {"GroupBoxPropFont", "GroupBoxPropSymbol", "GroupBoxPropLine",
                             "GroupBoxPropBrush", "ComboFloor", "ComboFloorHist"})
        EXPECT_EQ(pixelSize(name), dense ? 11 : -1) << name;
}
