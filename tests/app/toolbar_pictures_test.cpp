// Every command on every tool bar of the real program has its picture: the three rows and the
// status-bar tool bar of the main window, the print preview's bars and the underlay's
// registration window.

#include "tests/app/project_fixture_app.h"
#include "tests/support/picture_compare.h"
#include "tests/support/test_support.h"

#include "output/underlay_import_dialog.h"
#include "project/action_pictures.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRect>
#include <QSet>
#include <QToolBar>
#include <QWidgetAction>

namespace {

using kvz::test::DrawnPixels;
using kvz::test::LabelledPicture;
using kvz::test::LifecycleTest;
using kvz::test::RenderIcon;

// The commands that keep the badge of their caption's initials on a tool bar: none today.
const QStringList kBadgeCommands = {};

// One command as it stands on one bar. An action placed on two bars gives two entries. The action
// is only borrowed from its window, so an entry must not be used after the fixture is torn down.
struct Placed {
    QString window;
    QString bar;
    QAction* action;
};

class ToolBarPicturesTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the dialog is built from form, which is dereferenced
        // on the next line.
        LifecycleTest::SetUp();
        import = std::make_unique<output::UnderlayImportDialog>(*form, form.get());
    }
    // The dialog goes before the base tear-down, while the form it was built on and keeps as its
    // parent still exists.
    void TearDown() override
    {
        import.reset();
        LifecycleTest::TearDown();
    }

    // Every command on every tool bar of the program's windows.
    std::vector<Placed> Commands() const
    {
        std::vector<Placed> placed;
        // The search is recursive, so it also reaches bars inside dialogs parented to the form.
        // That is how the registration window's bar gets in, and why SetUp must build that dialog
        // first.
        for (QToolBar* bar : form->findChildren<QToolBar*>()) {
            // The nearest top-level ancestor: a bar inside a dialog is filed under that dialog,
            // not under the main form.
            const QWidget* window = bar->window();
            for (QAction* a : bar->actions()) {
                // Separators and embedded widgets such as combo boxes are not drawn from an icon,
                // so they have no picture to check.
                if (a->isSeparator() || qobject_cast<QWidgetAction*>(a))
                    continue;
                placed.push_back({window->objectName(), bar->objectName(), a});
            }
        }
        return placed;
    }

    std::unique_ptr<output::UnderlayImportDialog> import;
};

} // namespace

// Guards the tests that loop over Commands(): with an empty list their loops would pass without
// checking anything. A bar holding only separators or embedded widgets counts as absent here.
TEST_F(ToolBarPicturesTest, EveryToolBarOfTheProgramIsWalked)
{
    QSet<QString> bars;
    QSet<QString> windows;
    for (const Placed& p : Commands()) {
        bars.insert(p.bar);
        windows.insert(p.window);
    }
    for (const char* name :
         {"TOOLBAR_FILE", "TOOLBAR_EDIT", "TOOLBAR_VIEW", "TOOLBAR_FLOOR", "TOOLBAR_WALL",
          "TOOLBAR_CREATE", "TOOLBAR_GEOBUILD", "TOOLBAR_OPPT", "TOOLBAR_STYLE", "TOOLBAR_TOOL",
          "TOOLBAR_TOP", "TOOLBAR_OPERATIONS", "TOOLBAR_TEMPLATES"})
        EXPECT_TRUE(bars.contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"FormMain", "FormPrintPreview", "TFormImportImage"})
        EXPECT_TRUE(windows.contains(QString::fromLatin1(name))) << name;
}

TEST_F(ToolBarPicturesTest, EveryCommandOnAToolBarShowsItsPictureFromTheTable)
{
    for (const Placed& p : Commands()) {
        const QString name = p.action->objectName();
        const QString where = p.window + QLatin1Char('/') + p.bar + QLatin1Char('/') + name +
                              QStringLiteral(" \"") + p.action->text() + QLatin1Char('"');
        if (kBadgeCommands.contains(name))
            continue;
        const project::ActionPicture* picture = project::FindActionPicture(*p.action);
        // A fatal check, since picture is dereferenced below. It ends the whole test, so commands
        // after the first one without a picture are not reported in that run.
        ASSERT_NE(picture, nullptr) << qPrintable(where) << ": no picture in the table";
        if (picture->themeName) {
            EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(picture->themeName)))
                << qPrintable(where) << ": the theme has no \"" << picture->themeName << "\"";
        }
        const QIcon expected = project::ActionPictureIcon(*p.action);
        ASSERT_FALSE(expected.isNull()) << qPrintable(where);
        // The icons are compared as rendered images because QIcon has no equality operator.
        const QImage shown = RenderIcon(p.action->icon(), 24);
        EXPECT_EQ(shown, RenderIcon(expected, 24))
            << qPrintable(where) << " shows another picture than the table's";
        // The disabled form is the greyed one of the same picture, never an empty one.
        const QImage greyed = RenderIcon(p.action->icon(), 24, QIcon::Disabled);
        EXPECT_NE(greyed, shown) << qPrintable(where) << " looks the same when disabled";
        // Being different from the normal picture is not enough, as a blank one would be too. At
        // least half as many pixels must stay drawn: for 201 drawn pixels the integer division
        // asks for 100.
        EXPECT_GE(DrawnPixels(greyed), DrawnPixels(shown) / 2)
            << qPrintable(where) << " is (nearly) empty when disabled";
    }
}

TEST_F(ToolBarPicturesTest, NoTwoCommandsOfOneWindowLookTheSame)
{
    QHash<QString, std::vector<LabelledPicture>> byWindow;
    // Keyed by window and name, so an action on two bars of one window is not reported as its own
    // double. The same picture in two different windows is allowed.
    QSet<QString> seen;
    for (const Placed& p : Commands()) {
        const QString name = p.action->objectName();
        if (seen.contains(p.window + QLatin1Char('/') + name))
            continue;
        seen.insert(p.window + QLatin1Char('/') + name);
        byWindow[p.window].push_back({name, RenderIcon(p.action->icon(), 24)});
    }
    for (auto it = byWindow.cbegin(); it != byWindow.cend(); ++it)
        for (const auto& [a, b] : kvz::test::LookAlikes(it.value()))
            ADD_FAILURE() << qPrintable(it.key()) << ": " << qPrintable(a) << " and "
                          << qPrintable(b) << " look the same";
}

TEST_F(ToolBarPicturesTest, ZoomInAndOutAreOneMagnifierOnEveryToolBar)
{
    // Zooming in and out of the plan, of the page and of the underlay.
    const QStringList in = {"ACT_TOOL_ZOOM_IN", "ACT_ZOOMIN", "TOOL_TOOL_ZOOM_IN"};
    const QStringList out = {"ACT_TOOL_ZOOM_OUT", "ACT_ZOOMOUT", "TOOL_TOOL_ZOOM_OUT"};
    QHash<QString, QImage> shown;
    for (const Placed& p : Commands())
        if (in.contains(p.action->objectName()) || out.contains(p.action->objectName()))
            shown.insert(p.action->objectName(), RenderIcon(p.action->icon(), 24));
    // Inserting under a name already there replaces the image, so six entries mean all six names
    // were found. Without this check, missing names would give null images that compare equal
    // below.
    ASSERT_EQ(shown.size(), in.size() + out.size()) << "a zoom command is on no tool bar";
    for (const QStringList& names : {in, out})
        for (const QString& name : names)
            EXPECT_EQ(shown.value(name), shown.value(names.first()))
                << qPrintable(name) << " and " << qPrintable(names.first()) << " differ";

    // One magnifier: the two pictures differ in the upright bar of the plus alone, inside the
    // glass.
    const QImage plus = shown.value(in.first());
    const QImage minus = shown.value(out.first());
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel, so it grows
    // into the bounding box of the differences.
    QRect where;
    int different = 0;
    for (int y = 0; y < plus.height(); ++y)
        for (int x = 0; x < plus.width(); ++x)
            if (kvz::test::DifferentPixels(plus.copy(x, y, 1, 1), minus.copy(x, y, 1, 1)) > 0) {
                ++different;
                where |= QRect(x, y, 1, 1);
            }
    EXPECT_GE(different, kvz::test::kDistinctPixels) << "zoom in and out look the same";
    // The box limits where the differences lie, not how many there are: pixels at x = 10 and x =
    // 14 alone make it 5 wide and fail. Identical pictures leave it empty and pass here, so the
    // count above is needed as well.
    EXPECT_LE(where.width(), 4) << "more than the sign differs";
    EXPECT_LE(where.height(), 12) << "more than the sign differs";
}

TEST_F(ToolBarPicturesTest, TheMenusShowTheSamePictures)
{
    for (QMenu* menu : form->menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions()) {
            const QIcon expected = project::ActionPictureIcon(*a);
            // Entries without a picture in the table, separators among them, are left out.
            if (expected.isNull())
                continue;
            // With this flag off the action would still hold the right icon, but the menu would
            // not draw it, so comparing the icons alone would miss it.
            EXPECT_TRUE(a->isIconVisibleInMenu()) << qPrintable(a->objectName());
            EXPECT_EQ(RenderIcon(a->icon(), 16), RenderIcon(expected, 16))
                << qPrintable(a->objectName());
        }
}

TEST_F(ToolBarPicturesTest, TheStatusBarToolBarShowsEveryButtonAtFullSize)
{
    // A fixed size, then shown and its events processed, so that the bar has been laid out before
    // the buttons are measured.
    form->resize(1600, 900);
    form->show();
    QApplication::processEvents();
    QToolBar* bar = form->Actions().ToolBar(QStringLiteral("TOOLBAR_TOOL"));
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
        // Unlike in Commands(), embedded widgets stay in: they too must fit on the bar.
        if (a->isSeparator())
            continue;
        const QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << qPrintable(a->objectName());
        EXPECT_TRUE(button->isVisible())
            << qPrintable(a->objectName()) << " is behind the overflow arrow";
        // Room for the whole picture: a squeezed button draws it at half its size.
        EXPECT_GE(button->height(), bar->iconSize().height() + 4) << qPrintable(a->objectName());
    }
}
