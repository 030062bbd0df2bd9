/*
 * Exercises the style side panels and their dialogs against a real map, real settings files in a
 * temporary folder and the shipped symbol, line and fill libraries. Widgets are clicked, typed
 * into or called directly, and the results are checked in three places: the objects, the program
 * state in memory and the files the next start would read. Modal windows never wait for a user,
 * because a dialog runner, a style runner or a prepared answer takes their place and must be
 * installed before the action that opens them. Some tests move panel pages into temporary windows
 * or reload libraries, and these put back what they borrowed before they end.
 */
#include "tests/styles/styles_fixture.h"
#include "tests/support/modal_answer.h"

#include "common/balloon.h"
#include "common/file_dialogs.h"
#include "common/ini_file.h"
#include "engine/geometry_shapes.h"
#include "engine/resource_library.h"
#include "styles/abris_panel.h"
#include "styles/library_manager.h"
#include "styles/object_library.h"
#include "styles/object_panel.h"
#include "styles/property_panel.h"
#include "styles/style_codec.h"
#include "styles/style_controls.h"
#include "styles/style_forms.h"
#include "styles/style_panel.h"
#include "styles/style_settings.h"
#include "styles/text_size.h"
#include "project/action_names.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace project::action_names;

using namespace styles;
using namespace styles::test;

namespace {

class StylePanels : public StylesTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first because it provides the manager. The lists are then
        // filled, as the tests look entries up in the panel's combo boxes by their text.
        StylesTest::SetUp();
        manager->FillPropertyLists();
    }
    PropertyPanel& Panel() { return *manager->Properties(); }
    QString Dat() const { return QDir(dir.path()).filePath(QStringLiteral("plan.dat")); }
};

// ---------------------------------------------------------------------------------------------
// Property panel

TEST_F(StylePanels, PanelFillsFromAMixedSelection)
{
    // Each object carries values whose display form differs from the stored one. A symbol angle of
    // 450 is in tenths of a degree and is shown as 45, while a text angle of 30.7 is shown as 30,
    // so the fraction is cut off and not rounded.
    engine::GeoPoint point = MakePoint(36);
    point.GetStyle()->SymbolAngle = 450;
    point.GetStyle()->SymbolSize = 137;
    const qint64 p = Add(point);
    const qint64 l = Add(MakeLine(0x00FF00));
    engine::GeoRegion region = MakeRegion(0x0000FF, 0xFF0000);
    region.GetStyle()->LineWidth = 3;
    region.GetStyle()->FillStyle = 4;
    region.GetStyle()->FillTransparent = true;
    const qint64 r = Add(region);
    engine::GeoText text = MakeText(1, 30.7);
    // The height is computed from size 17 with the same factor the expectation relies on, so the
    // panel has to convert it back to 17. That size is missing from the list and therefore appears
    // as typed text with no current item.
    text.GetTextStyle().FontHeight = TextSizeToMapUnits(17, 0.01);
    text.GetTextStyle().Bold = true;
    const qint64 t = Add(text);
    Select({p, l, r, t});
    manager->ShowPropertyPanel(false, false);
    PropertyPanel& panel = Panel();
    EXPECT_TRUE(panel.BodyVisible());
    for (PropGroup* g : {panel.GroupBoxPropFont, panel.GroupBoxPropSymbol, panel.GroupBoxPropLine,
                         panel.GroupBoxPropBrush})
        EXPECT_TRUE(g->Expanded()) << g->objectName().toStdString();
    EXPECT_EQ(panel.PropSymbolStyle->currentText(), QStringLiteral("36"));
    EXPECT_EQ(panel.PropSymbolRotate->currentText(), QStringLiteral("45"));
    // A size the list lacks stands as typed text.
    EXPECT_EQ(panel.PropSymbolSize->currentIndex(), -1);
    EXPECT_EQ(panel.PropSymbolSize->currentText(), QStringLiteral("137"));
    // "Граница" shows the region's outline, not the line's.
    EXPECT_EQ(panel.PropLineColor->Color(), 0x0000FFu);
    EXPECT_EQ(panel.PropLineSize->currentText(), QStringLiteral("3"));
    EXPECT_EQ(panel.PropBrushStyle->currentText(), QStringLiteral("4"));
    EXPECT_TRUE(panel.PropBrushTransparent->isChecked());
    // The fill 0xFF0000 is shown as #0000FF: the stored colour has red in the lowest byte, the
    // caption has it first.
    EXPECT_EQ(panel.PropBrushColor->text(), QStringLiteral("#0000FF"));
    EXPECT_EQ(panel.PropFontSize->currentText(), QStringLiteral("17"));
    EXPECT_EQ(panel.PropFontSize->currentIndex(), -1);
    EXPECT_EQ(panel.PropFontRotate->currentText(), QStringLiteral("30"));
    EXPECT_TRUE(panel.PropFontBold->isChecked());

    // A group with a text and a point opens both groups; a text two groups deep none.
    const engine::GeoText gt = MakeText(1);
    const engine::GeoPoint gp = MakePoint(1300);
    const qint64 g = Add(Group({&gt, &gp}));
    Select({g});
    manager->ShowPropertyPanel(false, false);
    EXPECT_TRUE(panel.GroupBoxPropFont->Expanded());
    EXPECT_TRUE(panel.GroupBoxPropSymbol->Expanded());
    EXPECT_FALSE(panel.GroupBoxPropLine->Expanded());
    // The panel looks only one group level deep to decide what to open, though the property
    // commands reach two. The body is still shown, with the font group folded.
    const engine::GeoCompound inner = Group({&gt});
    const qint64 deep = Add(Group({&inner}));
    Select({deep});
    manager->ShowPropertyPanel(false, false);
    EXPECT_TRUE(panel.BodyVisible());
    EXPECT_FALSE(panel.GroupBoxPropFont->Expanded());

    // A room shows no style.
    const qint64 room = Add(MakeRegion(0, 0), {}, "room_1");
    Select({room}, "room_1");
    manager->ShowPropertyPanel(false, false);
    EXPECT_FALSE(panel.BodyVisible());
    // isVisibleTo asks whether the label would be visible if the panel were, so the check holds
    // even while the panel itself is not on screen.
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("LabelPropEmpty"))->isVisibleTo(&panel));
    Map().Selection().Clear();
    manager->ShowPropertyPanel(false, false);
    EXPECT_FALSE(panel.BodyVisible());
}

// Walks through every way a value can enter the panel: a click, a colour pick, typing, choosing
// from a list and pasting. The step count after each action shows whether it reached the objects,
// and the wrong inputs must leave the count as it was.
TEST_F(StylePanels, PanelControlsApplyTheirProperty)
{
    const qint64 r = Add(MakeRegion(0, 0xFF0000));
    const qint64 t = Add(MakeText(1));
    Select({r, t});
    manager->ShowPropertyPanel(false, false);
    PropertyPanel& panel = Panel();
    panel.PropBrushTransparent->click();
    EXPECT_TRUE(StyleOf(r).FillTransparent);
    panel.PropBrushBgColor->Pick(0x00FF00);
    EXPECT_EQ(StyleOf(r).FillBackColor, 0x00FF00u);
    // Brush and font have separate background colours. Picking the brush one changes the region
    // alone, and the text stays white until its own button is used.
    EXPECT_EQ(TextStyleOf(t).BackColor, 0xFFFFFFu);
    panel.PropFontBgColor->Pick(0x123456);
    EXPECT_EQ(TextStyleOf(t).BackColor, 0x123456u);
    EXPECT_EQ(Steps(), 3);

    // Typed values: a size is applied on Enter; letters only show the balloon.
    panel.show();
    panel.PropLineSize->setFocus();
    panel.PropLineSize->setEditText(QStringLiteral("7"));
    QTest::keyClick(panel.PropLineSize, Qt::Key_Return);
    EXPECT_EQ(StyleOf(r).LineWidth, 7);
    EXPECT_EQ(Steps(), 4);
    panel.PropLineSize->setEditText(QStringLiteral("abc"));
    QTest::keyClick(panel.PropLineSize, Qt::Key_Return);
    EXPECT_EQ(Steps(), 4);
    ASSERT_NE(common::BalloonControl().Balloon(), nullptr);
    EXPECT_EQ(common::BalloonControl().Balloon()->TextLabel()->text(),
              QString::fromUtf8("Введите число"));
    // There is one balloon for the whole program. It is put away after each check so that the next
    // check can't be satisfied by the old text.
    common::BalloonControl().HideBalloon();
    // An empty font size sends nothing.
    panel.PropFontSize->setEditText(QString());
    QTest::keyClick(panel.PropFontSize, Qt::Key_Return);
    EXPECT_EQ(Steps(), 4);
    // The choice in the list is applied; arrows only move it.
    panel.PropBrushStyle->setFocus();
    // Moving through the list with the arrow keys must not restyle anything, otherwise browsing
    // down ten rows would leave ten undo steps.
    QTest::keyClick(panel.PropBrushStyle, Qt::Key_Down);
    EXPECT_EQ(Steps(), 4);
    const int six = panel.PropBrushStyle->findText(QStringLiteral("6"));
    panel.PropBrushStyle->setCurrentIndex(six);
    // Setting the index from code doesn't emit activated, which Qt sends only for a choice by the
    // user, so the test sends it itself.
    Q_EMIT panel.PropBrushStyle->activated(six);
    EXPECT_EQ(StyleOf(r).FillStyle, 6);
    // Pasting a code the list lacks changes nothing.
    QApplication::clipboard()->setText(QStringLiteral("987654"));
    QTest::keyClick(panel.PropBrushStyle, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(common::BalloonControl().Balloon()->TextLabel()->text(),
              QString::fromUtf8("Вставить нельзя. Значения нет в списке"));
    common::BalloonControl().HideBalloon();
    EXPECT_EQ(StyleOf(r).FillStyle, 6);
    QApplication::clipboard()->setText(QStringLiteral("2"));
    // Here the paste is called directly and not by Ctrl+V. The code 2 is in the list, so it is
    // selected and applied, whereas 987654 was refused with a balloon.
    panel.PasteCode(panel.PropBrushStyle);
    EXPECT_EQ(StyleOf(r).FillStyle, 2);
    // Folding a group by its caption strip.
    QTest::mouseClick(panel.GroupBoxPropBrush->Header(), Qt::LeftButton);
    EXPECT_FALSE(panel.GroupBoxPropBrush->Expanded());
}

// ---------------------------------------------------------------------------------------------
// Display modes

// The three style lists drop down five rows, whatever the platform style would show.
TEST_F(StylePanels, StyleListsDropDownFiveRows)
{
    // The panel is lent to a small window of its own so that the drop-down lists can really open
    // and be measured.
    QWidget host;
    host.resize(300, 600);
    Panel().setParent(&host);
    host.show();
    // Nothing is selected in this test, so the body and the three groups are opened by hand.
    Panel().ShowBody(true);
    for (PropGroup* g :
         {Panel().GroupBoxPropSymbol, Panel().GroupBoxPropLine, Panel().GroupBoxPropBrush})
        g->SetExpanded(true);
    QApplication::processEvents();
    for (PropComboBox* combo :
         {Panel().PropSymbolStyle, Panel().PropLineStyle, Panel().PropBrushStyle}) {
        // A list of five rows or fewer would make the height check meaningless, so longer lists
        // are a condition of the test.
        ASSERT_GT(combo->count(), 5) << combo->objectName().toStdString();
        // Starting from the middle row means the list must scroll to its current item when it
        // opens; with the first row selected, that would be true anyway.
        combo->setCurrentIndex(combo->count() / 2);
        combo->showPopup();
        QApplication::processEvents();
        QAbstractItemView* list = combo->view();
        const int row = list->sizeHintForRow(0);
        ASSERT_GT(row, 0);
        const int shown = list->viewport()->height();
        // The view has to be tall enough for five rows, less two pixels of tolerance, and too
        // short for a sixth. With rows of 20 pixels that allows 98 to 119.
        EXPECT_GE(shown, 5 * row - 2) << combo->objectName().toStdString();
        EXPECT_LT(shown, 6 * row) << combo->objectName().toStdString();
        // The chosen row is among those shown.
        const QRect current = list->visualRect(list->currentIndex());
        EXPECT_TRUE(list->viewport()->rect().intersects(current))
            << combo->objectName().toStdString();
        combo->hidePopup();
    }
    // The panel goes back to the editor's window before host is destroyed, because a Qt parent
    // deletes its children and would take the panel with it.
    Panel().setParent(&editor->window_);
}

// The action is a toggle. The first run puts fill style 1 on the wall class in the thematic, the
// second has to rebuild the thematic with some other fill. The style is fetched anew after the
// second run, as a pointer into the old thematic may no longer be valid.
TEST_F(StylePanels, DraftModeRebuildsTheWallThematic)
{
    engine::Layer* wallLayer = Map().Layers().Item(QStringLiteral("main_1@kvz"));
    ASSERT_NE(wallLayer, nullptr);
    editor->Actions().Execute(ACT_SETT_HIDE_WALL);
    const engine::Style* hidden = wallLayer->Theme().StyleFor(QStringLiteral("wall_1_1"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->FillStyle, 1);
    editor->Actions().Execute(ACT_SETT_HIDE_WALL);
    EXPECT_NE(wallLayer->Theme().StyleFor(QStringLiteral("wall_1_1"))->FillStyle, 1);
}

// The colour of one floor lives in three places that must agree: the current value in the state,
// the floor's record in the list and its section in the plan's file. Two floors with equal colours
// are prepared, so a write to the wrong section or to both would be seen.
TEST_F(StylePanels, OutOfScaleColourIsWrittenForTheCurrentFloorOnly)
{
    project::MainState& state = editor->State();
    state.DatFilePath = Dat();
    for (const char* n : {"1", "2"}) {
        project::FLOORREC f;
        f.IndexSloya = QString::fromLatin1(n);
        f.SpecColor = QStringLiteral("clBlack");
        state.FloorList.push_back(f);
        common::IniWriteString(Dat(), QStringLiteral("LAYER_") + n, QStringLiteral("SpecColor"),
                               QStringLiteral("clBlack"));
    }
    editor->Actions().Execute(ACT_FLOOR_SPECCOLOR);
    EXPECT_EQ(state.FloorSpecColor, QStringLiteral("clBlue"));
    EXPECT_EQ(common::IniReadString(Dat(), QStringLiteral("LAYER_1"), QStringLiteral("SpecColor")),
              QStringLiteral("clBlue"));
    EXPECT_EQ(common::IniReadString(Dat(), QStringLiteral("LAYER_2"), QStringLiteral("SpecColor")),
              QStringLiteral("clBlack"));
    EXPECT_EQ(state.FloorList[0].SpecColor, QStringLiteral("clBlue"));
    EXPECT_EQ(state.FloorList[1].SpecColor, QStringLiteral("clBlack"));
    // The walls are drawn blue.
    const engine::Layer* wallLayer = Map().Layers().Item(QStringLiteral("main_1@kvz"));
    // The colour name written to the file is not the value drawn: clBlue gives the walls a shade
    // of 0xFF7100, that is blue 255 with green 113.
    EXPECT_EQ(wallLayer->Theme().StyleFor(QStringLiteral("wall_1_1"))->Color, 0xFF7100u);
    // A second run switches back, so the file must hold the black name again and not keep the last
    // blue one.
    editor->Actions().Execute(ACT_FLOOR_SPECCOLOR);
    EXPECT_EQ(common::IniReadString(Dat(), QStringLiteral("LAYER_1"), QStringLiteral("SpecColor")),
              QStringLiteral("clBlack"));
}

// Locking symbols to the plan must not move what the user sees. The view starts at 1:350 and is
// still there afterwards, while the symbols take the floor's nominal 1:100 as the scale at which
// they have their true size.
TEST_F(StylePanels, ScalingSymbolsKeepsTheViewScale)
{
    engine::Layer* objects = Map().Layers().Item(QStringLiteral("object_1@kvz"));
    Map().SetViewScale(1.0 / 350);
    editor->State().FloorScaleFix = QStringLiteral("100");
    editor->Actions().Execute(ACT_SETT_LOCK_SYMBOL);
    EXPECT_NEAR(Map().ViewScale(), 1.0 / 350, 1e-12);
    EXPECT_TRUE(objects->SymbolScalable());
    EXPECT_NEAR(objects->SymbolScaleBase(), 1.0 / 100, 1e-12);
    // The same action unlocks, which also prepares the last part: the next run is again a locking
    // one, now with no usable nominal scale.
    editor->Actions().Execute(ACT_SETT_LOCK_SYMBOL);
    EXPECT_FALSE(objects->SymbolScalable());
    // No nominal scale: no zoom, the base is the scale shown.
    editor->State().FloorScaleFix = QStringLiteral("-1");
    editor->Actions().Execute(ACT_SETT_LOCK_SYMBOL);
    EXPECT_NEAR(objects->SymbolScaleBase(), 1.0 / 350, 1e-12);
}

TEST_F(StylePanels, LibraryBrowsersListEveryCode)
{
    int rows = -1;
    manager->SetDialogRunner([&](QDialog& d) {
        // The cast relies on the library command opening exactly this form. Starting rows at -1
        // makes the test fail if no dialog was shown at all.
        rows = static_cast<TFormLibraryManager&>(d).EntryCount();
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Редактор библиотеки линий"));
        return 0;
    });
    editor->Actions().Execute(ACT_LIB_LINE);
    // The table holds six rows more than the loaded line library has entries, so the count is not
    // simply that of the file.
    EXPECT_EQ(rows, 6 + workspace.Resources().LineLibrary().Count());
}

// Each library manager takes an entry out (warning first when records use it) and takes one
// over from a second file; both changes are in the file the program loaded, which the next
// start loads as they are.
TEST_F(StylePanels, LibraryManagersRemoveAnEntryAndTakeOneFromAnotherFile)
{
    // One row per library, with the number 0 for symbols, 1 for lines and 2 for fills. It gives
    // the entry to remove, the entry to take over and the wording expected for the program's own
    // use of the removed code.
    struct Case {
        int library;
        const char* file;
        int removed;
        const char* added; // the second file's entry
        int addedCode;
        const char* programUse; // the program draws with each removed code as well
    };
    const Case cases[] = {
        {0, "defaultsymlib.sym", 36, "ENTRY 90001 Новый знак\n  CIRCLE 0 0 30\nEND\n", 90001,
         "замена устаревших кодов символов"},
        {1, "defaultlinelib.lsl", 101, "ENTRY 90002 Новая линия\n  PEN 0 1 2 1\nEND\n", 90002,
         "условные и неполные стены"},
        {2, "defaultrgnlib.bru", 953022,
         "ENTRY 90003 Новая штриховка\n  TILE 2 2\n  LINE 0 0 2 0\nEND\n", 90003,
         "штриховка материалов стен"},
    };
    // The first line a library file must have, in the same order as the cases, since it is picked
    // by the library number.
    const char* headers[] = {"KVZLIB SYMBOLS 1", "KVZLIB LINES 1", "KVZLIB FILLS 1"};
    QTemporaryDir program;
    // Records that use the codes to be removed.
    Add(MakePoint(36));
    engine::GeoLine line = MakeLine(0x0000FF);
    line.GetStyle()->LineStyle = 101;
    Add(line);
    engine::GeoRegion wall = MakeRegion(0, 0x808080);
    wall.GetStyle()->FillStyle = 953022;
    Add(wall);
    Add(wall);
    const int uses[] = {1, 1, 2};

    QString chosenFile;
    // The interceptor holds chosenFile by reference, so it is installed once and answers with
    // whatever file the current round has put there.
    common::SetFileDialogInterceptor([&](const common::FileDialogRequest&) { return chosenFile; });
    for (const Case& c : cases) {
        const QString path = QDir(program.path()).filePath(QString::fromLatin1(c.file));
        // The library is copied to a temporary folder because the managers write to the file that
        // was loaded; the shipped resources must not change. QFile::copy carries the permissions
        // over too, so a read-only source needs the next line to become writable.
        ASSERT_TRUE(QFile::copy(
            QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/") + c.file), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        engine::Resources& r = workspace.Resources();
        ASSERT_TRUE(c.library == 0   ? r.SymbolLibrary().LoadFromFile(path)
                    : c.library == 1 ? r.LineLibrary().LoadFromFile(path)
                                     : r.FillLibrary().LoadFromFile(path));
        // Keeps the extension of the library being tested, so the second file for
        // defaultsymlib.sym is extra.sym.
        chosenFile =
            QDir(program.path())
                .filePath(QStringLiteral("extra") + QString::fromLatin1(c.file).mid(
                                                        QString::fromLatin1(c.file).indexOf('.')));
        QFile extra(chosenFile);
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        // The comment line sits directly above the entry. It belongs to the entry and has to
        // travel with it, which is checked further down.
        extra.write(QByteArray(headers[c.library]) + "\n\n# Из другой библиотеки\n" + c.added);
        extra.close();
        // The file's text before any change, kept to compare the number of entries afterwards.
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        std::vector<int> offered;
        // Takes the place of the list in which the user ticks entries. It reads all codes of the
        // second file, counting from 1, and returns them all; keeping them in offered lets the
        // test check that the dialog saw that file and not the program's own library.
        manager->LibraryEntryChooser = [&](const engine::Resources& from, int library) {
            EXPECT_EQ(library, c.library);
            for (int i = 1; i <= (library == 0   ? from.SymbolLibrary().Count()
                                  : library == 1 ? from.LineLibrary().Count()
                                                 : from.FillLibrary().Count());
                 ++i)
                offered.push_back(library == 0   ? from.SymbolLibrary().CodeAt(i)
                                  : library == 1 ? from.LineLibrary().CodeAt(i)
                                                 : from.FillLibrary().CodeAt(i));
            return offered;
        };
        // Both counts start at -1, so a dialog that never opened can't pass for one whose count
        // stayed equal.
        int rowsBefore = -1, rowsAfter = -1;
        messages.clear();
        manager->SetDialogRunner([&](QDialog& d) {
            auto& m = static_cast<TFormLibraryManager&>(d);
            rowsBefore = m.EntryCount();
            // Rows are found by the exact code, as a partial match on 36 could also hit longer
            // codes that contain it.
            const auto found = m.Table()->findItems(QString::number(c.removed), Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1);
            if (!found.isEmpty())
                m.Table()->setCurrentItem(found.front());
            EXPECT_TRUE(m.RemoveButton()->isEnabled());
            m.RemoveSelected();
            m.AddFromFile();
            rowsAfter = m.EntryCount();
            return 0;
        });
        editor->Actions().Execute(c.library == 0   ? ACT_LIB_SYMBOL
                                  : c.library == 1 ? ACT_LIB_LINE
                                                   : ACT_LIB_REGION);
        // Removing asks once and taking over an entry asks nothing, so exactly one message must
        // have been collected.
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_EQ(messages[0],
                  QString::fromUtf8("Код %1 используется:\r- объектами проекта: %2;\r- "
                                    "программой: %3.\rБез записи библиотеки они будут показаны "
                                    "условным знаком пурпурного цвета.\rУдалить запись?")
                      .arg(c.removed)
                      .arg(uses[c.library])
                      .arg(QString::fromUtf8(c.programUse)));
        EXPECT_EQ(offered, std::vector<int>{c.addedCode});
        // One entry left and one came, so the number of rows is the same; the checks on the file
        // below tell the two apart.
        EXPECT_EQ(rowsAfter, rowsBefore);

        // The file: the entry and its comment gone, the other entry at the end, the rest kept.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        f.close();
        // The space after the code matters: without it, looking for ENTRY 36 would also find an
        // entry such as 360.
        EXPECT_FALSE(text.contains(QStringLiteral("ENTRY %1 ").arg(c.removed)));
        EXPECT_TRUE(text.contains(QString::fromUtf8("# Из другой библиотеки\n") + c.added))
            << text.toStdString();
        // Counts entries by line start. An equal count means that nothing else was dropped or
        // doubled while the file was rewritten.
        EXPECT_EQ(text.count(QStringLiteral("\nENTRY ")),
                  QString::fromUtf8(before).count(QStringLiteral("\nENTRY ")));
        // What the next start loads.
        engine::Resources restarted;
        ASSERT_TRUE(c.library == 0   ? restarted.SymbolLibrary().LoadFromFile(path)
                    : c.library == 1 ? restarted.LineLibrary().LoadFromFile(path)
                                     : restarted.FillLibrary().LoadFromFile(path));
        const auto has = [&](int code) {
            return c.library == 0   ? restarted.SymbolLibrary().Contains(code)
                   : c.library == 1 ? restarted.LineLibrary().Contains(code)
                                    : restarted.FillLibrary().Contains(code);
        };
        EXPECT_FALSE(has(c.removed));
        EXPECT_TRUE(has(c.addedCode));

        // A read-only library file is refused before anything is asked or written.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        messages.clear();
        manager->SetDialogRunner([&](QDialog& d) {
            auto& m = static_cast<TFormLibraryManager&>(d);
            m.Table()->setCurrentCell(m.EntryCount() - 1, 0);
            m.RemoveSelected();
            return 0;
        });
        editor->Actions().Execute(c.library == 0   ? ACT_LIB_SYMBOL
                                  : c.library == 1 ? ACT_LIB_LINE
                                                   : ACT_LIB_REGION);
        EXPECT_EQ(messages, QStringList{QString::fromUtf8("Файл библиотеки \"") + path +
                                        QString::fromUtf8("\" доступен только для чтения.\r"
                                                          "Изменения не сохранены.")});
        EXPECT_TRUE(has(c.addedCode));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Both hooks refer to local variables of this test, so they have to be removed before those
    // variables go out of scope.
    common::SetFileDialogInterceptor(nullptr);
    manager->LibraryEntryChooser = nullptr;
    // The editor's own libraries as the fixture loaded them.
    workspace.Resources().LoadDefaultLibraries(
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources")));
}

// Taking an entry out warns of everything that draws with its code: the program itself, the
// default styles (as they are now and as "По умолчанию" makes them again), the abris and the
// interior-object libraries, the history's records as well as the project's. "Нет" keeps it.
TEST_F(StylePanels, RemovingACodeInUseNamesWhatDrawsWithIt)
{
    // An abris entry is stored as name, kind, style and favourite mark, separated by three
    // asterisks. Here the kind is 0, a symbol, and the code 100015 is the third number of the
    // style.
    ASSERT_TRUE(common::IniWriteString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                                       QStringLiteral("item_0"),
                                       QString::fromUtf8("Знак***0***0,100,100015,0,***")));
    manager->LoadAbrisLibrary();
    QTemporaryDir library;
    // A library object holding a single point, so its symbol code 100016 is used by nothing but
    // the interior library. The folder becomes the category in the warning, as in "Мебель/Тумба".
    engine::GeoCompound cabinet;
    cabinet.AddGeometry(MakePoint(100016));
    ASSERT_TRUE(QDir().mkpath(library.filePath(QString::fromUtf8("Мебель"))));
    ASSERT_TRUE(
        WriteLibraryObject(cabinet, library.filePath(QString::fromUtf8("Мебель/Тумба.gml"))));
    manager->LoadObjectLibrary(library.path());
    StyleSet& set = editor->State().StyleSet;
    // Once the current style has 100017, code 2360 is used only by the default that a reset would
    // bring back. Both codes must name the same style in their warnings, one for the present value
    // and one for the value after a reset.
    set.StyleDefSymbol.SymbolCode = 100017;
    set.StyleDefRegion.FillStyle = 953022;
    // The history is a data source of its own, with one floor's datasets created in it, so that
    // its objects are counted apart from the project's.
    const engine::DataSourcePtr history = workspace.CreateDataSource(
        QDir(dir.path()).filePath(QStringLiteral("history.sdb")), QStringLiteral("kvz_history"));
    ASSERT_TRUE(history && project::CreateFloorDatasets(*history, 1));
    engine::GeoLine direction = MakeLine(0);
    direction.GetStyle()->LineStyle = 10000;
    // ASSERT_TRUE needs one value, so the steps are wrapped in a lambda that is called at once.
    // The condition -1>0 is true for no record; it opens an empty recordset that serves only for
    // adding.
    ASSERT_TRUE([&] {
        const engine::RecordsetPtr rs =
            history->Datasets().Item(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
        return rs->AddNew(direction) && rs->Update();
    }());

    // The tail of each warning. A single user follows on the same line after a space, while
    // several are listed after a colon, one per line. The history count is shown separately, as
    // for code 10000.
    const struct {
        int library;
        int code;
        const char* users;
    } cases[] = {
        {1, 22, " программой: выделение объектов истории"},
        {1, 124, " программой: размерные линии проемов"},
        {1, 142, " программой: стрелки направлений, выносок и лестниц"},
        {1, 143, " программой: выносные линии"},
        {1, 10000, ":\r- объектами истории: 1;\r- программой: направления операций"},
        {0, 2360,
         ":\r- программой: точки объектов интерьера без своего стиля, замена устаревших кодов "
         "символов;\r- стилями по умолчанию: \"Стиль произвольной точки\""},
        {0, 1300,
         ":\r- программой: замена устаревших кодов символов;\r- стилями по умолчанию: \"Стиль "
         "пикетов\""},
        {0, 100001,
         ":\r- программой: опорные точки;\r- стилями по умолчанию: \"Стиль опорной точки\""},
        {0, 100005, " программой: точки построений"},
        {0, 100017, " стилями по умолчанию: \"Стиль произвольной точки\""},
        {0, 100015, " библиотекой абриса: \"Знак\""},
        {0, 100016, " библиотекой объектов интерьера: \"Мебель/Тумба\""},
        {2, 953022,
         ":\r- программой: штриховка материалов стен;\r- стилями по умолчанию: \"Стиль "
         "произвольного региона\""},
    };
    // With No as the answer, each round leaves its library unchanged, so the cases don't influence
    // one another.
    answer = common::mrNo;
    for (const auto& c : cases) {
        messages.clear();
        manager->SetDialogRunner([&](QDialog& d) {
            auto& m = static_cast<TFormLibraryManager&>(d);
            const auto found = m.Table()->findItems(QString::number(c.code), Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << c.code;
            if (!found.isEmpty())
                m.Table()->setCurrentItem(found.front());
            m.RemoveSelected();
            return 0;
        });
        editor->Actions().Execute(c.library == 0   ? ACT_LIB_SYMBOL
                                  : c.library == 1 ? ACT_LIB_LINE
                                                   : ACT_LIB_REGION);
        // Comparing the whole list also proves that one removal asks one question, however many
        // users the code has.
        EXPECT_EQ(messages,
                  QStringList{QString::fromUtf8("Код %1 используется%2.\rБез записи библиотеки они "
                                                "будут показаны условным знаком пурпурного "
                                                "цвета.\rУдалить запись?")
                                  .arg(c.code)
                                  .arg(QString::fromUtf8(c.users))});
        const engine::Resources& r = workspace.Resources();
        EXPECT_TRUE(c.library == 0   ? r.SymbolLibrary().Contains(c.code)
                    : c.library == 1 ? r.LineLibrary().Contains(c.code)
                                     : r.FillLibrary().Contains(c.code))
            << c.code;
    }
    // Closed by its alias before the test ends, as the data source was opened by the test and not
    // by the fixture.
    workspace.Datasources().Close(QStringLiteral("kvz_history"));
}

// A library change refills the property panel's lists; what they show for the selection stays
// shown, and a code taken out shows no item, as a selection shown anew would.
TEST_F(StylePanels, LibraryChangesKeepWhatThePanelShows)
{
    QTemporaryDir program;
    engine::Resources& r = workspace.Resources();
    // Writable copies again, because removing an entry rewrites the loaded file. The lists are
    // refilled after loading so that they match these copies.
    for (const char* name : {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"}) {
        const QString path = program.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(
            QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/") + name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    ASSERT_TRUE(r.SymbolLibrary().LoadFromFile(program.filePath("defaultsymlib.sym")));
    ASSERT_TRUE(r.LineLibrary().LoadFromFile(program.filePath("defaultlinelib.lsl")));
    ASSERT_TRUE(r.FillLibrary().LoadFromFile(program.filePath("defaultrgnlib.bru")));
    manager->FillPropertyLists();
    const QString extraFill = program.filePath(QStringLiteral("extra.bru"));
    {
        // The block closes the file, and so flushes it, before the library dialog reads it.
        QFile f(extraFill);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("KVZLIB FILLS 1\nENTRY 90003 Новая штриховка\n  TILE 2 2\n  LINE 0 0 2 0\nEND\n");
    }
    common::SetFileDialogInterceptor([&](const common::FileDialogRequest&) { return extraFill; });
    manager->LibraryEntryChooser = [](const engine::Resources&, int) {
        return std::vector<int>{90003};
    };

    engine::GeoRegion region = MakeRegion(0, 0x808080);
    region.GetStyle()->LineStyle = 101;
    region.GetStyle()->FillStyle = 953022;
    // The first font of the list is used instead of a fixed name, because the installed fonts
    // differ between machines.
    const QString font = Panel().PropFontName->itemText(0);
    engine::GeoText text = MakeText(1);
    text.GetTextStyle().FontName = font;
    Select({Add(MakePoint(100020)), Add(region), Add(text)});
    manager->ShowPropertyPanel(false, false);
    PropertyPanel& panel = Panel();
    // Gives what the four lists show, with a dash for a list without a current item. The dash
    // separates a list with nothing chosen from one that still displays old text.
    const auto shown = [&] {
        QStringList texts;
        for (QComboBox* c :
             {panel.PropSymbolStyle, panel.PropLineStyle, panel.PropBrushStyle, panel.PropFontName})
            texts << (c->currentIndex() >= 0 ? c->currentText() : QStringLiteral("-"));
        return texts;
    };
    const QStringList before = shown();
    ASSERT_EQ(before, (QStringList{"100020", "101", "953022", font}));

    // Another symbol and another line taken out, a fill taken over.
    const struct {
        int library;
        int removed; // 0: an entry added instead
    } changes[] = {{0, 100030}, {1, 8}, {2, 0}};
    for (const auto& c : changes) {
        const int rows = (c.library == 0   ? panel.PropSymbolStyle
                          : c.library == 1 ? panel.PropLineStyle
                                           : panel.PropBrushStyle)
                             ->count();
        manager->SetDialogRunner([&](QDialog& d) {
            auto& m = static_cast<TFormLibraryManager&>(d);
            if (c.removed == 0) {
                m.AddFromFile();
                return 0;
            }
            // If the code is not in the table, value(0) gives a null item instead of reading past
            // the end of the list.
            m.Table()->setCurrentItem(
                m.Table()->findItems(QString::number(c.removed), Qt::MatchExactly).value(0));
            m.RemoveSelected();
            return 0;
        });
        editor->Actions().Execute(c.library == 0   ? ACT_LIB_SYMBOL
                                  : c.library == 1 ? ACT_LIB_LINE
                                                   : ACT_LIB_REGION);
        EXPECT_EQ((c.library == 0   ? panel.PropSymbolStyle
                   : c.library == 1 ? panel.PropLineStyle
                                    : panel.PropBrushStyle)
                      ->count(),
                  c.removed ? rows - 1 : rows + 1)
            << c.library;
        EXPECT_EQ(shown(), before) << c.library;
    }
    // The shown symbol itself taken out.
    manager->SetDialogRunner([&](QDialog& d) {
        // Now the removed code is the one on display. Its list has to fall back to no item, and
        // not to the neighbour that moved into its row; the other three stay as they were.
        auto& m = static_cast<TFormLibraryManager&>(d);
        m.Table()->setCurrentItem(m.Table()->findItems("100020", Qt::MatchExactly).value(0));
        m.RemoveSelected();
        return 0;
    });
    editor->Actions().Execute(ACT_LIB_SYMBOL);
    EXPECT_EQ(shown(), (QStringList{"-", "101", "953022", font}));

    // The hook refers to extraFill and the loaded libraries lie in the temporary folder, so both
    // are given up here and the panel's lists are rebuilt from the shipped libraries.
    common::SetFileDialogInterceptor(nullptr);
    manager->LibraryEntryChooser = nullptr;
    r.LoadDefaultLibraries(QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources")));
    manager->FillPropertyLists();
}

// An outdated code is replaced by its successor, 5130 by 1300, while a current code such as 36 has
// to pass through unchanged.
TEST_F(StylePanels, OldSymbolCodesUpgraded)
{
    const qint64 old = Add(MakePoint(5130));
    const qint64 current = Add(MakePoint(36));
    manager->UpgradeSymbolCodes(false);
    EXPECT_EQ(StyleOf(old).SymbolCode, 1300);
    EXPECT_EQ(StyleOf(current).SymbolCode, 36);
}

// ---------------------------------------------------------------------------------------------
// Style panel and the default styles

TEST_F(StylePanels, StylePanelRowsEditSaveAndRestyle)
{
    StylePanel& panel = *manager->Styles();
    // The list has 16 rows, but some, such as row 6, are blank separators. Row numbers are
    // therefore positions in the list, separators included, and ListViewStyleDblClick takes the
    // same numbering.
    ASSERT_EQ(panel.ListViewStyle->count(), 16);
    EXPECT_EQ(panel.ListViewStyle->item(0)->text(), QString::fromUtf8("Стиль границы помещения"));
    EXPECT_TRUE(panel.ListViewStyle->item(6)->text().isEmpty());
    int dialogs = 0;
    manager->SetStyleDialogRunner([&](engine::Style& s, int) {
        ++dialogs;
        s.Color = 0x00FF00;
        return true;
    });
    // A blank row does nothing.
    manager->ListViewStyleDblClick(9);
    EXPECT_EQ(dialogs, 0);
    // Room boundaries: restyled on Yes, saved either way.
    const qint64 room = Add(MakeRegion(0, 0), {}, "room_1");
    answer = common::mrYes;
    // Accepting the dialog stores the style, and the question that follows concerns only the
    // objects already drawn. On Yes the existing room is redrawn in the new outline as well.
    manager->ListViewStyleDblClick(0);
    EXPECT_EQ(messages.value(0), QString::fromUtf8("Применить этот стиль к текущему оформлению?"));
    const engine::GeometryPtr restyled = Read(room, "room_1");
    EXPECT_EQ(restyled->GetStyle()->Color, 0x00FF00u);
    EXPECT_EQ(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                    QStringLiteral("STYLE_ROOM_BORDER_LINE")),
              RegionStyleToStr(editor->State().StyleSet.StyleRoomBorderLine));
    // Cancel to the offer still saves; the objects stay.
    answer = common::mrCancel;
    manager->SetStyleDialogRunner([](engine::Style& s, int) {
        s.Color = 0x0000FF; // red
        return true;
    });
    manager->ListViewStyleDblClick(0);
    EXPECT_EQ(Read(room, "room_1")->GetStyle()->Color, 0x00FF00u);
    // The stored text begins with the colour, so 255 at the front shows that the second style,
    // red, was saved although the offer to restyle was cancelled.
    EXPECT_TRUE(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                      QStringLiteral("STYLE_ROOM_BORDER_LINE"))
                    .startsWith(QStringLiteral("255,")));
}

// Row 12 reads the saved style before it opens the dialog. Three codes are in play: 36 in the
// file, 1300 in memory and 999 typed in the cancelled dialog. The dialog must start from 36, and
// after Cancel memory holds 36 as well, so the unsaved 1300 is gone.
TEST_F(StylePanels, CancelledFreeSymbolKeepsTheStoredStyle)
{
    StyleSet& set = editor->State().StyleSet;
    common::IniWriteString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                           QStringLiteral("STYLE_DEF_SYMBOL"), QStringLiteral("0,100,36,0,"));
    set.StyleDefSymbol.SymbolCode = 1300; // changed by another command, not saved
    manager->SetStyleDialogRunner([](engine::Style& s, int kind) {
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(s.SymbolCode, 36);
        s.SymbolCode = 999;
        return false;
    });
    manager->ListViewStyleDblClick(12);
    EXPECT_EQ(set.StyleDefSymbol.SymbolCode, 36);
}

// On a special floor the same row works on a second set of styles. The dimension text's twin takes
// the height 2.5 and is written under its own key, while the ordinary style keeps 0.27 and no key
// is written for it.
TEST_F(StylePanels, SpecialFloorsEditTheirTwins)
{
    StyleSet& set = editor->State().StyleSet;
    editor->State().IsSpecialFloor = true;
    manager->SetTextStyleDialogRunner([](engine::TextStyle& s) {
        s.FontHeight = 2.5;
        return true;
    });
    answer = common::mrCancel;
    manager->ListViewStyleDblClick(1);
    EXPECT_DOUBLE_EQ(set.StyleRoomDistanceText500.FontHeight, 2.5);
    EXPECT_DOUBLE_EQ(set.StyleRoomDistanceText.FontHeight, 0.27);
    EXPECT_FALSE(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                       QStringLiteral("STYLE_ROOM_DISTANCE_TEXT500"))
                     .isEmpty());
    EXPECT_TRUE(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                      QStringLiteral("STYLE_ROOM_DISTANCE_TEXT"))
                    .isEmpty());
}

// Boxes, colour slots and file keys don't share one numbering. Box 2 fills slot 2, but box 8 fills
// slot 9 and slot 8 remains white. The file key follows the box, so the colour of slot 9 is found
// under STYLE_WALL_MATERIAL_8.
TEST_F(StylePanels, WallColoursFormSetsTheSlotsAndTheThematic)
{
    manager->SetDialogRunner([](QDialog& d) {
        auto& form = static_cast<TFormWallMaterialEdit&>(d);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Материалы стен"));
        form.Box(2)->SetColor(0x0000FF); // "Кирпич"
        form.Box(8)->SetColor(0x00FF00); // "Железобетон", slot 9
        return int(common::mrYes);
    });
    manager->ListViewStyleDblClick(4);
    const WallColors& colors = editor->State().StyleSet.WallMaterialColors;
    EXPECT_EQ(colors[2], 0x0000FFu);
    EXPECT_EQ(colors[9], 0x00FF00u);
    EXPECT_EQ(colors[8], 0xFFFFFFu);
    EXPECT_EQ(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                    QStringLiteral("STYLE_WALL_MATERIAL_8")),
              QStringLiteral("clLime"));
    // Only that the wall layer has a thematic is checked here: accepting the form has to build it,
    // so that the new colours can be drawn.
    EXPECT_GT(Map().Layers().Item(QStringLiteral("main_1@kvz"))->Theme().Count(), 0);
}

// The button for 20 stands for a scale of 2000. The default heights grow by the same factor, from
// 0.27 to 0.27 * 20 = 5.4, and existing dimension texts follow in height only, with their angle,
// anchor and colour kept.
TEST_F(StylePanels, ScaleButtonRestylesDimensionTexts)
{
    engine::GeoText dimension = MakeText(7, 90);
    dimension.GetTextStyle().Color = 255;
    const qint64 d = Add(dimension, QStringLiteral("distance"));
    const qint64 free = Add(MakeText(1));
    QTest::mouseClick(manager->Styles()->ScaleButton(20), Qt::LeftButton);
    EXPECT_EQ(editor->project_.scales, std::vector<double>{2000});
    EXPECT_DOUBLE_EQ(editor->State().StyleSet.StyleRoomDistanceText.FontHeight, 5.4);
    EXPECT_DOUBLE_EQ(editor->State().StyleSet.StyleLabelText.FontHeight, 5.4);
    const engine::TextStyle s = TextStyleOf(d);
    EXPECT_DOUBLE_EQ(s.FontHeight, 5.4);
    EXPECT_EQ(s.Angle, 90);
    EXPECT_EQ(s.Align, 7);
    EXPECT_EQ(s.Color, 255u);
    // A text without the dimension type is the user's own, so its height must not follow the
    // scale.
    EXPECT_DOUBLE_EQ(TextStyleOf(free).FontHeight, 0.35);
    EXPECT_EQ(editor->labels_.restyles, 1);
}

TEST_F(StylePanels, ResetAskesFirst)
{
    StyleSet& set = editor->State().StyleSet;
    set.StyleDefLine.Color = 255;
    answer = common::mrCancel;
    QTest::mouseClick(manager->Styles()->BDefStyle, Qt::LeftButton);
    EXPECT_EQ(messages.value(0), QString::fromUtf8("Вернуть все стили по умолчанию?"));
    EXPECT_EQ(set.StyleDefLine.Color, 255u);
    // Cancel must come before any writing: the settings file doesn't even exist afterwards, so the
    // question is asked first and nothing is saved in advance.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("settings.dat"))));
    answer = common::mrYes;
    // The second time the reset is called directly, without the button. It restores the styles in
    // memory and also writes them out, down to the last wall material checked here.
    manager->ResetAllStyles();
    EXPECT_EQ(set.StyleDefLine.Color, 0u);
    EXPECT_EQ(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                    QStringLiteral("STYLE_DEF_LINE")),
              QStringLiteral("0,1,0,"));
    EXPECT_FALSE(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                       QStringLiteral("STYLE_WALL_MATERIAL_11"))
                     .isEmpty());
}

TEST_F(StylePanels, RulerSizeDialog)
{
    common::TFormDialog& dialog = editor->FormDialog();
    {
        // The action blocks while the modal dialog is open, so the code that answers it must be in
        // place beforehand. The block ends its life right after the action. Inside the block the
        // name also hides the fixture's answer, which other tests set for message boxes.
        const kvz::test::ModalAnswer answer([&](QWidget* w) {
            ASSERT_EQ(w, &dialog);
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Параметры линейки"));
            auto* combo = qobject_cast<QComboBox*>(dialog.FieldControl(QStringLiteral("B0")));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentText(), QString::fromUtf8("Стандартный"));
            EXPECT_EQ(combo->count(), 4);
            // The entry is found by its text, not by position, so the test doesn't depend on the
            // order of the four sizes. Save is clicked in the same callback; without that the
            // dialog would stay open and the action would not return.
            combo->setCurrentIndex(combo->findText(QString::fromUtf8("Крупный")));
            dialog.SaveButton()->click();
        });
        editor->Actions().Execute(ACT_RULER_SIZE);
    }
    EXPECT_EQ(editor->State().StyleSet.StyleRulerSize, QString::fromUtf8("Крупный"));
    EXPECT_EQ(common::IniReadString(QStringLiteral("settings.dat"), QStringLiteral("STYLE"),
                                    QStringLiteral("STYLE_RULER_SIZE")),
              QString::fromUtf8("Крупный"));
}

// ---------------------------------------------------------------------------------------------
// Abris library

TEST_F(StylePanels, AbrisEntriesAddedEditedAndRemoved)
{
    // One entry is already in the file, of kind 2, so the new one has something to be sorted
    // against.
    common::IniWriteString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                           QStringLiteral("item_0"),
                           QString::fromUtf8("Сарай***2***0,1,0,0,16777215,1,-1,***"));
    manager->LoadAbrisLibrary();
    AbrisPanel& panel = *manager->Abris();
    ASSERT_EQ(panel.ListViewAbris->count(), 1);
    manager->SetDialogRunner([](QDialog& d) {
        auto& item = static_cast<TFormLibAbrisItem&>(d);
        // The checks are made one after another while the form fills up: it is refused without a
        // kind, then without a name, and accepted once both and a style are present. Choosing kind
        // 1 enables the line button only.
        EXPECT_FALSE(item.ValidateInput()); // no kind yet
        item.EStyleType->setCurrentIndex(1);
        EXPECT_FALSE(item.ValidateInput()); // no name
        EXPECT_TRUE(item.BPickStyleLine->isEnabled());
        EXPECT_FALSE(item.BPickStyleSymbol->isEnabled());
        item.EStyleName->setText(QString::fromUtf8("Забор"));
        item.EStyleFav->setChecked(true);
        // Opens the line style dialog from within this one, so the style runner set below must be
        // installed before the New button is clicked. The order of the two runner calls doesn't
        // matter.
        item.BPickStyleLine->click();
        EXPECT_TRUE(item.ValidateInput());
        // The failed checks above may have left a balloon showing, which is put away so that it
        // doesn't outlive the form.
        common::BalloonControl().HideBalloon();
        return int(common::mrYes);
    });
    manager->SetStyleDialogRunner([](engine::Style& s, int kind) {
        EXPECT_EQ(kind, 1);
        s.LineStyle = 2;
        return true;
    });
    QTest::mouseClick(panel.BLibAbrisNew, Qt::LeftButton);
    ASSERT_EQ(manager->AbrisEntries().size(), 2u);
    // Sorted: the new name comes first, and the file is in the new order.
    EXPECT_EQ(manager->AbrisEntries()[0].Name, QString::fromUtf8("Забор"));
    // The line style 2 chosen in the dialog is the third number, and the final 1 is the favourite
    // mark. The older entry moves to item_1, as the file is rewritten in the sorted order.
    EXPECT_EQ(common::IniReadString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                                    QStringLiteral("item_0")),
              QString::fromUtf8("Забор***1***0,1,2,***1"));
    EXPECT_EQ(panel.SelectedRow(), 0);

    // Delete: Cancel keeps it, Yes removes it.
    answer = common::mrCancel;
    QTest::mouseClick(panel.BLibAbrisDel, Qt::LeftButton);
    EXPECT_EQ(manager->AbrisEntries().size(), 2u);
    answer = common::mrYes;
    // Row 1 is now the older entry. After its removal the list is one shorter, and the file may
    // not keep a leftover item_1, or the entry would return at the next start.
    panel.SelectRow(1);
    QTest::mouseClick(panel.BLibAbrisDel, Qt::LeftButton);
    ASSERT_EQ(manager->AbrisEntries().size(), 1u);
    EXPECT_TRUE(common::IniReadString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                                      QStringLiteral("item_1"))
                    .isEmpty());
}

// Covers both directions between an entry and the selection: painting gives the entry's style to
// the selected objects, and taking puts a selected object's style into the entry.
TEST_F(StylePanels, AbrisEntryPaintsAndTakesTheSelection)
{
    common::IniWriteString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                           QStringLiteral("item_0"),
                           QString::fromUtf8("Граница***1***255,4,1,***"));
    manager->LoadAbrisLibrary();
    AbrisPanel& panel = *manager->Abris();
    panel.SelectRow(0);
    Map().Selection().Clear();
    QTest::mouseClick(panel.BLibAbrisPaintSel, Qt::LeftButton);
    EXPECT_EQ(editor->refusals.value(0), QString::fromUtf8("Нет выделенных объектов."));
    const qint64 a = Add(MakeLine(0));
    const qint64 b = Add(MakeRegion(0, 0xFF0000));
    Select({a, b});
    QTest::mouseClick(panel.BLibAbrisPaintSel, Qt::LeftButton);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(StyleOf(a).Color, 255u);
    // A line entry painted on a region sets its outline and leaves the fill alone, just as the
    // line editor does. Both objects change in one step, so a single undo restores them.
    EXPECT_EQ(StyleOf(b).LineWidth, 4);
    EXPECT_EQ(StyleOf(b).FillColor, 0xFF0000u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(StyleOf(a).Color, 0u);
    EXPECT_EQ(StyleOf(b).LineWidth, 1);

    // Taking a text's style keeps the entry but writes the file again.
    QFile::remove(QDir(dir.path()).filePath(QStringLiteral("libabris.dat")));
    const qint64 t = Add(MakeText(1));
    Select({t});
    manager->PBLibAbrisGetSelClick();
    EXPECT_EQ(manager->AbrisEntries()[0].Style, QStringLiteral("255,4,1,"));
    EXPECT_FALSE(common::IniReadString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                                       QStringLiteral("item_0"))
                     .isEmpty());
    // A region brings its own kind along: the entry changes from 1 to 2 and isn't limited to the
    // kind it had before.
    Select({b});
    manager->PBLibAbrisGetSelClick();
    EXPECT_EQ(manager->AbrisEntries()[0].Kind, QStringLiteral("2"));
}

// The entries stay in file order when loaded, so the two matching names stand in rows 0 and 2 with
// another one between them. The search ignores case: the lower-case text finds the capitalised
// names.
TEST_F(StylePanels, AbrisSearch)
{
    int n = 0;
    for (const char* name : {"Забор деревянный", "Колодец", "Забор металлический"})
        common::IniWriteString(QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
                               QStringLiteral("item_") + QString::number(n++),
                               QString::fromUtf8(name) + QStringLiteral("***1***0,1,0,***"));
    manager->LoadAbrisLibrary();
    AbrisPanel& panel = *manager->Abris();
    // Typing alone searches from the top. The button continues below the current row, so the first
    // click goes from 0 to 2 and the second finds nothing more and says so instead of starting
    // over.
    panel.ELibAbrisSearchText->setText(QString::fromUtf8("заб"));
    EXPECT_EQ(panel.SelectedRow(), 0);
    QTest::mouseClick(panel.BLibAbrisSearch, Qt::LeftButton);
    EXPECT_EQ(panel.SelectedRow(), 2);
    QTest::mouseClick(panel.BLibAbrisSearch, Qt::LeftButton);
    ASSERT_NE(common::BalloonControl().Balloon(), nullptr);
    EXPECT_EQ(common::BalloonControl().Balloon()->TextLabel()->text(),
              QString::fromUtf8("Не найдено далее \"заб\""));
    panel.ELibAbrisSearchText->setText(QString::fromUtf8("ворота"));
    // When new text matches nothing, the old choice is cleared. The message also differs from that
    // of a search which merely ran out of further matches.
    EXPECT_EQ(panel.SelectedRow(), -1);
    EXPECT_EQ(common::BalloonControl().Balloon()->TextLabel()->text(),
              QString::fromUtf8("Не найдено \"ворота\""));
    common::BalloonControl().HideBalloon();
}

// ---------------------------------------------------------------------------------------------
// Interior-object library

class ObjectLibraryPanel : public StylePanels {
protected:
    // Builds a small library on disk: one category with one table, made of a region 1.2 by 0.8
    // with its corner at the origin and a point in the middle. The lists of the base set-up are
    // needed too, so that runs first.
    void SetUp() override
    {
        StylePanels::SetUp();
        root = QDir(dir.path()).filePath(QStringLiteral("library"));
        engine::GeoCompound table;
        engine::GeoRegion top(engine::Points{{0, 0}, {1.2, 0}, {1.2, 0.8}, {0, 0.8}});
        engine::Style s;
        s.FillColor = 0xC0C0C0;
        s.FillStyle = 0;
        top.SetStyle(s);
        table.AddGeometry(top);
        table.AddGeometry(engine::GeoPoint(0.6, 0.4));
        QDir().mkpath(QDir(root).filePath(QString::fromUtf8("Мебель")));
        ASSERT_TRUE(
            WriteLibraryObject(table, QDir(root).filePath(QString::fromUtf8("Мебель/Стол.gml"))));
        // A folder with this name is not offered as a category. It is created so that the tests
        // can check it is left out both of the tree and of the save dialog.
        QDir().mkpath(QDir(root).filePath(QStringLiteral("objects")));
        manager->LoadObjectLibrary(root);
    }
    QString root;
};

// Follows the tool through its whole course: a double click picks the object and starts the tool,
// moving the mouse draws a preview, each turn adds a quarter, and the click stores the object,
// clears the preview and returns to the selection tool.
TEST_F(ObjectLibraryPanel, PickedObjectIsPlacedAtTheClickInOneStep)
{
    ObjectPanel& panel = *manager->Objects();
    ASSERT_EQ(panel.TreeViewObject->topLevelItemCount(), 1);
    ASSERT_TRUE(panel.SelectObject(QString::fromUtf8("Мебель"), QString::fromUtf8("Стол")));
    int selects = 0;
    // Counts the return to the selection tool, which placing an object must request exactly once.
    editor->Actions().Add({.name = ACT_TOOL_SELECT}, [&] { ++selects; });
    manager->TreeViewObjectDblClick();
    EXPECT_EQ(editor->State().ToolMode, kToolLibraryObject);
    EXPECT_EQ(editor->project_.starts, 1);
    EXPECT_EQ(editor->StatusText(project::kStatusTool),
              QString::fromUtf8("Текущий инструмент: Создание элемента интерьера"));
    manager->PreviewLibraryObject(10, 20);
    EXPECT_EQ(Map().TrackingLayer().Count(), 1);
    manager->CycleLibraryObjectAngle();
    manager->CycleLibraryObjectAngle();
    // Two turns of 90 give 180. The angle is kept in the state, and so both the preview and the
    // placing can use it.
    EXPECT_EQ(editor->State().LibraryObjectAngle, 180);

    const int before = Dataset("object_1")->RecordCount();
    manager->PlaceLibraryObject(engine::GeoPoint(10, 20));
    EXPECT_EQ(Dataset("object_1")->RecordCount(), before + 1);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(Map().TrackingLayer().Count(), 0);
    ASSERT_EQ(Map().Selection().Count(), 1);
    const qint64 placed = Map().Selection().IDs().front();
    const engine::GeometryPtr g = Read(placed);
    ASSERT_EQ(g->GeometryType(), engine::kGeoCompound);
    // Turned by half a turn about the click: the table lies left of and above it.
    EXPECT_NEAR(g->Bounds().Right, 10, 1e-9);
    EXPECT_NEAR(g->Bounds().Bottom, 20, 1e-9);
    // The table is 1.2 wide, so after half a turn about x = 10 it spans from 10 - 1.2 = 8.8 to 10.
    EXPECT_NEAR(g->Bounds().Left, 8.8, 1e-9);
    EXPECT_EQ(static_cast<const engine::GeoCompound&>(*g).Member(1)->GetStyle()->FillColor,
              0xC0C0C0u);
    const engine::RecordsetPtr rs =
        Dataset("object_1")->Query(QStringLiteral("QmID=") + QString::number(placed));
    ASSERT_TRUE(rs->MoveFirst());
    // The placed object must also have received an identifier, and only its length can be checked
    // because the value is not known in advance.
    EXPECT_EQ(rs->GetFieldValueText(QStringLiteral("id_")).size(), 7);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Dataset("object_1")->RecordCount(), before);
    // Only points finish the tool.
    manager->PlaceLibraryObject(MakeLine(0));
    EXPECT_EQ(Dataset("object_1")->RecordCount(), before);
}

// Saves the selection through the form dialog, whose first answer is refused, then removes the
// saved object again. The dialog is modal, so its answers are queued on the event loop before the
// button is clicked.
TEST_F(ObjectLibraryPanel, SelectionSavedAsANewObjectAndDeleted)
{
    const qint64 r = Add(MakeRegion(0x0000FF, 0x00FF00));
    const qint64 t = Add(MakeText(1));
    Select({r, t});
    common::TFormDialog& dialog = editor->FormDialog();
    int shown = 0;
    const auto fill = [&](const QString& category, const QString& name) {
        qobject_cast<QComboBox*>(dialog.FieldControl(QStringLiteral("B0")))->setEditText(category);
        qobject_cast<QComboBox*>(dialog.FieldControl(QStringLiteral("B1")))->setEditText(name);
    };
    // Held in a std::function because the callback queues itself for the second showing, which a
    // plain lambda could not do by name.
    std::function<void()> step;
    step = [&] {
        ++shown;
        if (shown == 1) {
            auto* categories = qobject_cast<QComboBox*>(dialog.FieldControl(QStringLiteral("B0")));
            EXPECT_EQ(categories->currentText(), QString::fromUtf8("Прочее"));
            EXPECT_EQ(categories->findText(QStringLiteral("objects")), -1);
            // The category ".." would lead out of the library folder and put the file beside it.
            // The name must be refused with nothing written, and the dialog shown again.
            fill(QStringLiteral(".."), QStringLiteral("escape")); // refused, asked again
            // Queued before Save is clicked, so it runs when the event loop turns again, by which
            // time the dialog has come back after the refusal.
            QTimer::singleShot(0, &dialog, step);
        } else {
            fill(QString::fromUtf8("Кухня"), QString::fromUtf8("Мой стол"));
        }
        dialog.SaveButton()->click();
    };
    QTimer::singleShot(0, &dialog, step);
    QTest::mouseClick(manager->Objects()->BLibObjNew, Qt::LeftButton);
    EXPECT_EQ(shown, 2);
    // This is where ".." would have put the file: the library folder lies directly under dir.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("escape.gml"))));
    const QString gml = QDir(root).filePath(QString::fromUtf8("Кухня/Мой стол.gml"));
    ASSERT_TRUE(QFile::exists(gml));
    EXPECT_EQ(editor->State().LastLibraryCategory, QString::fromUtf8("Кухня"));
    QString category;
    QString name;
    // After saving, the tree has to show the new object as chosen, and the delete button further
    // down depends on that.
    ASSERT_TRUE(manager->Objects()->SelectedObject(category, name));
    EXPECT_EQ(name, QString::fromUtf8("Мой стол"));
    const engine::GeometryPtr loaded = manager->LoadLibraryObject(gml);
    ASSERT_TRUE(loaded);
    // Reading the file back gives a group of two parts, the region and the text that were
    // selected.
    EXPECT_EQ(loaded->PartCount(), 2);

    answer = common::mrYes;
    QTest::mouseClick(manager->Objects()->BLibObjDel, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(gml));
    // An object may have a companion file of the same name with the extension dat; neither may
    // remain after the removal.
    EXPECT_FALSE(QFile::exists(QDir(root).filePath(QString::fromUtf8("Кухня/Мой стол.dat"))));
    EXPECT_FALSE(manager->Objects()->SelectedObject(category, name));
    Map().Selection().Clear();
    QString c2;
    QString n2;
    EXPECT_FALSE(manager->SaveSelectionToObjectLibrary(c2, n2));
    EXPECT_EQ(editor->refusals.last(), QString::fromUtf8("Нет выделенных объектов."));
}

// ---------------------------------------------------------------------------------------------
// How the panels look

TEST_F(ObjectLibraryPanel, PanelsAsTheUserSeesThem)
{
    // Replaces the little library of the set-up with the shipped one, so that the picture shows
    // the real samples.
    manager->LoadObjectLibrary(
        QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/library")));
    // One abris entry of each kind, symbol, line and region, with only the fence marked as a
    // favourite.
    for (int i = 0; i < 3; ++i)
        common::IniWriteString(
            QStringLiteral("libabris.dat"), QStringLiteral("STYLE"),
            QStringLiteral("item_") + QString::number(i),
            QString::fromUtf8(i == 0   ? "Колодец***0***0,100,36,0,***"
                              : i == 1 ? "Забор***1***255,2,2,***1"
                                       : "Сарай***2***0,1,0,16740608,16777215,4,-1,***"));
    manager->LoadAbrisLibrary();
    engine::GeoRegion region = MakeRegion(0x0000FF, 0x00C0FF);
    region.GetStyle()->FillStyle = 5;
    const engine::GeoText text = MakeText(1, 0, QString::fromUtf8("Кухня"));
    const qint64 r = Add(region);
    const qint64 t = Add(text);
    Select({r, t});
    manager->ShowPropertyPanel(false, false);

    QTabWidget tabs;
    tabs.resize(330, 560);
    // The pages belong to the editor's window. Adding them to the tab widget moves them over, so
    // they have to be handed back at the end.
    QWidget* pages[] = {editor->SidePage(QStringLiteral("TabSheetProp")),
                        editor->SidePage(QStringLiteral("TabSheetStyle")),
                        editor->SidePage(QStringLiteral("TabSheetAbris")),
                        editor->SidePage(QStringLiteral("TabSheetObject"))};
    const char* captions[] = {"Стиль объекта", "Стили", "Абрис", "Интерьер"};
    for (int i = 0; i < 4; ++i)
        tabs.addTab(pages[i], QString::fromUtf8(captions[i]));
    manager->Objects()->TreeViewObject->expandAll();
    manager->Abris()->SelectRow(1);
    tabs.show();
    // Four pages side by side, each 330 wide, make a sheet of 1320 by 560. Page i is drawn at i *
    // 330.
    QImage sheet(4 * 330, 560, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < 4; ++i) {
        tabs.setCurrentIndex(i);
        // A page has no final layout until its events are handled, so grabbing it straight after
        // the switch could give an unfinished picture.
        QApplication::processEvents();
        p.drawImage(i * 330, 0, tabs.grab().toImage());
    }
    p.end();
    const QString out = kvz::test::outputPath(QStringLiteral("styles_panels.png"));
    ASSERT_TRUE(sheet.save(out));
    // The font group's combo shows the selected text's font; the tree holds the samples.
    EXPECT_EQ(manager->Properties()->PropFontName->currentText(), QStringLiteral("Arial"));
    EXPECT_GE(manager->Objects()->TreeViewObject->topLevelItemCount(), 3);
    // Must happen while tabs is still alive. The tab widget deletes the pages it owns when it is
    // destroyed, and the editor would then be left with dangling pointers.
    for (int i = 0; i < 4; ++i)
        pages[i]->setParent(&editor->window_);
}

} // namespace

namespace {

// Places every shipped object in a row on the plan and checks from the rendered picture that each
// is visible. That covers the whole way from the file through the tool to the drawing.
TEST_F(StylePanels, ShippedSamplesPlacedOnThePlan)
{
    const QString library = QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/library"));
    manager->LoadObjectLibrary(library);
    // Placing an object asks for the selection tool, so the action must exist, but nothing needs
    // to happen here.
    editor->Actions().Add({.name = ACT_TOOL_SELECT}, [] {});
    double x = 0;
    int placed = 0;
    for (const LibraryCategory& c : ListObjectLibrary(library)) {
        for (const QString& name : c.Objects) {
            ASSERT_TRUE(manager->Objects()->SelectObject(c.Name, name));
            manager->TreeViewObjectDblClick();
            ASSERT_EQ(editor->State().ToolMode, kToolLibraryObject) << name.toStdString();
            manager->PlaceLibraryObject(engine::GeoPoint(x, 2.5));
            // The mode is cleared by hand so that the check in the next round proves that the
            // double click started the tool, and not that it was still running.
            editor->State().ToolMode = project::ToolCode{0};
            // Objects are set 2.2 apart. The fourth, for example, starts at 3 * 2.2 = 6.6, and the
            // pixel check below uses the same spacing to find it.
            x += 2.2;
            ++placed;
        }
    }
    EXPECT_EQ(Steps(), placed);
    // The object placed last is still selected, and its highlighting would count towards the dark
    // pixels, so the selection is cleared before drawing.
    Map().Selection().Clear();
    Map().resize(900, 260);
    Map().SetViewBounds(engine::Rect{-0.5, 3.5, x, -0.5});
    Map().Refresh();
    const QImage image = Map().MapImage();
    ASSERT_TRUE(image.save(kvz::test::outputPath(QStringLiteral("styles_library_samples.png"))));
    // Each object is drawn in its outlines: dark pixels within each object's column.
    for (int i = 0; i < placed; ++i) {
        const QPointF left = Map().MapToPixel({i * 2.2, 2.5});
        // A column is 2.0 wide, which leaves a gap of 0.2 before the next object and keeps a
        // neighbour's outline from being counted.
        const QPointF right = Map().MapToPixel({i * 2.2 + 2.0, 0.0});
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Limited to the picture on both sides, since a column at the edge may map to pixels
            // outside it.
            for (int px = std::max(0, int(left.x())); px < std::min(image.width(), int(right.x()));
                 ++px)
                dark += qGray(image.pixel(px, y)) < 100;
        }
        // More than 30 dark pixels are asked for, enough to tell a drawn outline from a few stray
        // ones. The column number is printed to show which sample failed.
        EXPECT_GT(dark, 30) << i;
    }
}

} // namespace
