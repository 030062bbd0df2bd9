// The pictures of the commands: every name of the table resolves in the program's icon theme,
// every picture of our own draws something at 16 px, no two of our own look the same, and the
// files are the ones scripts/make_action_pictures.py draws.

#include "project/action_pictures.h"
#include "project/action_registry.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"
#include "project/action_names.h"

#include <QAction>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace project::action_names;

namespace {

using kvz::test::DrawnPixels;
using kvz::test::LabelledPicture;
using kvz::test::RenderIcon;
using project::ActionPicture;
using project::ActionPictures;

// The icon theme name belongs to the whole process, not to one test object, so it is set once
// before the suite's first test. A test that sets another name has to bring this one back itself,
// since nothing here runs again between tests.
class ActionPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { project::UseProgramIconTheme(); }
};

} // namespace

TEST_F(ActionPicturesTest, TheProgramUsesItsIconThemeAndFindsIt)
{
    EXPECT_EQ(QIcon::themeName(), QString::fromLatin1(project::kIconThemeName));
    // Also where the platform lists no icon folders of the system (offscreen).
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-save")))
        << "the icon theme is not installed (scripts/deps.sh: breeze-icon-theme)";
}

TEST_F(ActionPicturesTest, EveryEntryNamesOneCommandAndOnePicture)
{
    // Holds the names met so far. A command entered twice is reported at its second entry, and the
    // loop goes on to report the others too.
    QSet<QString> names;
    for (const ActionPicture& p : ActionPictures()) {
        const QString name = p.action.ToString();
        EXPECT_FALSE(names.contains(name)) << "twice in the table: " << p.action;
        names.insert(name);
        // Comparing the two null checks works as an exclusive or. Both pointers null gives true
        // and true, both set gives false and false, and either pair is equal and fails; one of
        // each passes.
        EXPECT_NE(p.themeName == nullptr, p.file == nullptr)
            << p.action << ": a theme name or a file of our own, exactly one";
    }
    // The loop alone would pass on an empty table, so one known entry is asked for by its literal
    // name.
    EXPECT_TRUE(names.contains(QStringLiteral("ACT_SNAPSETT")));
}

TEST_F(ActionPicturesTest, EveryThemeNameResolvesAndEveryPictureDrawsAt16Px)
{
    // Collects the picture files that some entry refers to, for the sweep over the folder at the
    // end.
    QSet<QString> used;
    for (const ActionPicture& p : ActionPictures()) {
        if (p.themeName) {
            // hasThemeIcon is exact: a name that only its shorter fallback finds fails here.
            EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(p.themeName)))
                << p.action << ": the theme has no \"" << p.themeName << "\"";
            continue;
        }
        const QString file = project::ActionPictureFile(p.file);
        // The folder is cut off so that the name has the form entryList gives below; with the full
        // path no file would ever be found in the set.
        used.insert(QDir(QStringLiteral(":/actions")).relativeFilePath(file));
        QSvgRenderer renderer(file);
        // A file that can't be read ends the whole test here, because the view box and the drawn
        // pixels of an invalid renderer would say nothing.
        ASSERT_TRUE(renderer.isValid()) << p.action << ": " << qPrintable(file);
        EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 24, 24)) << qPrintable(file);
        const QImage small =
            RenderIcon(project::ActionPictureIcon(p.action), 16);
        // An icon of 16 by 16 has 256 pixels, so 20 is a low bar: it catches a picture that
        // vanishes when scaled down, not one that is merely thin.
        EXPECT_GE(DrawnPixels(small), 20)
            << p.action << ": " << qPrintable(file) << " is (nearly) empty at 16 px";
    }
    // Every picture of the folder serves a command.
    for (const QString& file : QDir(QStringLiteral(":/actions")).entryList({"*.svg"}))
        EXPECT_TRUE(used.contains(file)) << "no command shows " << qPrintable(file);
}

TEST_F(ActionPicturesTest, NoTwoOfOurPicturesLookTheSameAt24Px)
{
    std::vector<LabelledPicture> drawn;
    QSet<QString> files;
    for (const ActionPicture& p : ActionPictures()) {
        // One file may serve one command in two forms (the print preview's own line tool).
        if (!p.file || files.contains(QString::fromLatin1(p.file)))
            continue;
        // Without this a file shared by two entries would be drawn twice and then reported as
        // looking like itself.
        files.insert(QString::fromLatin1(p.file));
        drawn.push_back(
            {QStringLiteral("%1 (%2)").arg(p.action.View(), QLatin1String(p.file)),
             RenderIcon(QIcon(project::ActionPictureFile(p.file)), 24)});
    }
    // ADD_FAILURE doesn't leave the test, so every pair is named and the sheet below is still
    // drawn, which is when it is needed most.
    for (const auto& [a, b] : kvz::test::LookAlikes(drawn))
        ADD_FAILURE() << qPrintable(a) << " and " << qPrintable(b) << " look the same at 24 px";

    // A sheet of every picture at 16, 24 and 48 px and greyed, for a person to look at.
    const int columns = 4;
    const int cellWidth = 300;
    const int cellHeight = 56;
    const auto& table = ActionPictures();
    // The row count is rounded up so that a part-filled last row has room: 9 entries in 4 columns
    // give (9 + 3) / 4 = 3 rows, 168 px high.
    QImage sheet(columns * cellWidth, int((table.size() + columns - 1) / columns) * cellHeight,
                 QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before anything is
    // painted.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (size_t i = 0; i < table.size(); ++i) {
        const QIcon icon = project::ActionPictureIcon(table[i].action);
        // Entries run left to right, then down: entry 5 is in column 1 of row 1, at x = 300, y =
        // 56.
        const int x = int(i % columns) * cellWidth;
        const int y = int(i / columns) * cellHeight;
        painter.drawImage(x + 4, y + 4, RenderIcon(icon, 16));
        painter.drawImage(x + 24, y + 4, RenderIcon(icon, 24));
        // The largest icon sets the cell's height: 4 px above it, 48 px of picture and 4 px below
        // make the 56. Across, each icon starts 4 px after the one before ends.
        painter.drawImage(x + 52, y + 4, RenderIcon(icon, 48));
        painter.drawImage(x + 104, y + 4, RenderIcon(icon, 24, QIcon::Disabled));
        painter.drawText(x + 134, y + 18, table[i].action.ToString());
        // Relies on an entry without a file having a theme name, the rule that
        // EveryEntryNamesOneCommandAndOnePicture checks.
        painter.drawText(x + 134, y + 32,
                         QString::fromLatin1(table[i].file ? table[i].file : table[i].themeName));
    }
    // The painter lets go of the image before it is written out.
    painter.end();
    sheet.save(kvz::test::outputPath(QStringLiteral("action_pictures.png")));
}

TEST(ActionPictureFiles, AreTheOnesTheScriptDraws)
{
    // A picture edited by hand, or a script change not run, would be lost at the next run.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is not installed (scripts/deps.sh)";
    QProcess check;
    check.start(python,
                {kvz::test::sourceDir() + QStringLiteral("/scripts/make_action_pictures.py"),
                 QStringLiteral("--check")});
    // False both when the process can't be started and when it runs longer than a minute.
    ASSERT_TRUE(check.waitForFinished(60000));
    // Asked apart from the exit code, which means nothing after a crash.
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

TEST_F(ActionPicturesTest, TheTablesPictureStandsBeforeTheCommandsOwnAndShowsInTheMenu)
{
    QMainWindow window;
    project::ActionRegistry registry(&window);
    // A plain red square can't be mistaken for the table's picture, so the comparison below shows
    // which of the two won.
    QPixmap own(16, 16);
    own.fill(Qt::red);
    QAction* wall = registry.Add({.name = ACT_WALL_CREATE_SIMPLE,
                                  .caption = QString::fromUtf8("Стена"),
                                  .icon = QIcon(own)},
                                 {});
    ASSERT_NE(wall, nullptr);
    // Made straight from the file, without the registry, so both sides of the comparison come by
    // different ways.
    const QImage expected = RenderIcon(QIcon(project::ActionPictureFile("wall")), 24);
    EXPECT_EQ(RenderIcon(wall->icon(), 24), expected);
    EXPECT_TRUE(wall->isIconVisibleInMenu());
}

TEST_F(ActionPicturesTest, WithoutTheThemeTheCommandsOwnPictureOrTheBadgeStands)
{
    // Has to come before the commands are added, so that the registry meets them while no theme
    // name resolves.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QMainWindow window;
    project::ActionRegistry registry(&window);
    registry.AddToolBar(QStringLiteral("TOOLBAR_EDIT"), window.addToolBar(QStringLiteral("Bar")));
    QPixmap own(16, 16);
    own.fill(Qt::red);
    QAction* undo = registry.Add({.name = ACT_UNDO,
                                  .caption = QString::fromUtf8("Вернуть"),
                                  .icon = QIcon(own)},
                                 {});
    QAction* redo = registry.Add(
        {.name = ACT_REDO, .caption = QString::fromUtf8("Повторить")}, {});
    QAction* wall = registry.Add(
        {.name = ACT_WALL_CREATE_SIMPLE, .caption = QString::fromUtf8("Стена")},
        {});
    // The badge is for tool bars, so the commands are placed on one while the theme is still
    // missing.
    for (ActionName name : {ACT_UNDO, ACT_REDO, ACT_WALL_CREATE_SIMPLE})
        registry.PlaceOnToolBar(QStringLiteral("TOOLBAR_EDIT"), name);
    // The theme returns before the checks, for the sake of later tests of the suite. The checks
    // then also show that the pictures chosen without it stay.
    project::UseProgramIconTheme();

    // The middle pixel stands for the whole picture, as it is one colour.
    EXPECT_EQ(undo->icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
    EXPECT_FALSE(redo->icon().isNull()) << "the badge of the caption";
    EXPECT_FALSE(redo->isIconVisibleInMenu());
    EXPECT_EQ(RenderIcon(wall->icon(), 24),
              RenderIcon(QIcon(project::ActionPictureFile("wall")), 24))
        << "our own pictures need no theme";
}
