/*
 * Drives the style mapping window as a user would: it starts the form on a temporary program
 * folder, adds, edits, deletes and saves rows, and checks the row data, the mapping file and the
 * pixels painted. The StyleTool fixture points the program folder at an empty directory, which a
 * test fills before it calls Start. DialogCatcher and Boxes answer dialogs and message boxes, so
 * they must exist before the action that opens one. A row keeps its values in item data roles, and
 * most checks read them there.
 */
#include "stylesync/form_main.h"

#include "common/messages.h"
#include "common/program_paths.h"
#include "common/text_file.h"
#include "engine/library_file.h"
#include "engine/map_style_dialog.h"
#include "engine/resource_library.h"
#include "stylesync/form_symbol_pick.h"
#include "stylesync/mapinfo_dialogs.h"
#include "tests/common/scoped_env.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace stylesync;

namespace {

// Catches every dialog the window opens: records its class and hands it to act (which closes
// it), so that a modal dialog never waits for a person.
class DialogCatcher : public QObject {
public:
    using Act = std::function<void(QDialog*)>;
    // A filter on the application object sees the events of all its widgets, so the catcher needs
    // no pointer to a dialog that does not exist yet.
    explicit DialogCatcher(Act act = {}) : act_(std::move(act)) { qApp->installEventFilter(this); }
    ~DialogCatcher() override { qApp->removeEventFilter(this); }

    std::vector<QString> shown;

protected:
    // Notes the dialog when its Show event passes and leaves the closing to a zero timer. Show is
    // sent before exec() starts its own event loop, so a dialog closed right here would have no
    // loop to end and exec() would then wait for good. The timer fires inside that loop. Returning
    // false lets the dialog handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            // The meta object gives the class name with its namespace, such as
            // stylesync::FormSymbolPick, and the tests compare it in that form.
            shown.push_back(QString::fromLatin1(dialog->metaObject()->className()));
            // Gone with the catcher or the dialog, whichever goes first.
            QTimer::singleShot(0, this, [this, dialog = QPointer<QDialog>(dialog)] {
                // The QPointer turns null when the dialog is destroyed before the timer fires.
                if (!dialog)
                    return;
                if (act_)
                    act_(dialog);
                // Looked at again because act may have closed or destroyed the dialog. One still
                // open is rejected: that covers an empty act, and an act that returned early on a
                // failed ASSERT.
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
        }
        return false;
    }

private:
    Act act_;
};

// Answers every message box with answer and keeps the requests.
class Boxes {
public:
    explicit Boxes(int answer = common::mrOk)
    {
        // The interceptor is global and holds this, so the destructor has to take it out before
        // requests is gone. Keep one Boxes alive at a time, as a second would take the place of
        // the first.
        common::SetMessageInterceptor([this, answer](const common::MessageRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    ~Boxes() { common::SetMessageInterceptor({}); }
    std::vector<common::MessageRequest> requests;
};

// Reads one field of the MapInfo style string in the row. As the tests below use them, field 2 is
// the symbol character, 3 its font, 20 the line pattern and 24 the fill pattern.
QString MapXField(const QListWidgetItem* item, int field)
{
    return MapXStyleField(item->data(kRowMapXRole).toString(), field);
}

// Gives a test its own program folder, empty at first. CopyLibraries and WriteMapping have to run
// before Start, which reads the files once; a test that skips them runs with empty libraries or no
// rows.
class StyleTool : public ::testing::Test {
protected:
    StyleTool() : env_("QUONKVZRU_PROGRAM_DIR", dir_.path().toUtf8()) {}

    // A failed ASSERT in this helper and in WriteMapping ends the helper alone. The failure is
    // recorded, but the test goes on.
    void CopyLibraries()
    {
        for (const char* name : {"defaultsymlib.sym", "defaultlinelib.lsl", "defaultrgnlib.bru"})
            ASSERT_TRUE(QFile::copy(kvz::test::sourceDir() + "/resources/" + name,
                                    dir_.filePath(QString::fromLatin1(name))));
    }
    void WriteMapping(const QString& text)
    {
        ASSERT_TRUE(
            common::WriteTextFile(dir_.filePath(QString::fromLatin1(kStyleMapFileName)), text));
    }
    QString MappingPath() const { return dir_.filePath(QString::fromLatin1(kStyleMapFileName)); }

    // Sets the form up in the order it needs: engines with their libraries first, then the rows,
    // then the window. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<FormMain> Start()
    {
        auto form = std::make_unique<FormMain>();
        EXPECT_TRUE(form->CreateEngines());
        form->FillListsFromMapping();
        form->show();
        return form;
    }

    // A press and a double click at x on the first row of the active list.
    static void DoubleClickAt(FormMain& form, int x)
    {
        StyleListView* list = form.ActiveList();
        // Needs at least one row, since item(0) is null in an empty list. The rectangle is in
        // viewport coordinates, the same as those of the mouse events.
        const int y = list->visualItemRect(list->item(0)).center().y();
        QWidget* viewport = list->viewport();
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // Qt reports a real double click as press, release, double click, so the release comes in
        // between and names no button as still held.
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the handler has run. A modal dialog opened by it has come and
        // gone by then, which is why the catcher must already be in place.
        QApplication::sendEvent(viewport, &dbl);
    }

    QTemporaryDir dir_;
    kvz::test::ScopedEnv env_;
};

} // namespace

TEST_F(StyleTool, WithoutFilesItStartsWithThreeEmptyLists)
{
    Boxes boxes;
    auto form = Start();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Синхронизация стилей QuonMap-Mapinfo"));
    ASSERT_EQ(form->PageControl()->count(), 3);
    EXPECT_EQ(form->PageControl()->tabText(0), QString::fromUtf8("Символ"));
    EXPECT_EQ(form->PageControl()->tabText(1), QString::fromUtf8("Линия"));
    EXPECT_EQ(form->PageControl()->tabText(2), QString::fromUtf8("Заливка"));
    for (int kind = 0; kind < kStyleKindCount; ++kind)
        EXPECT_EQ(form->List(kind)->count(), 0);
    // Files that are not there count as empty, with no message to the user.
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ(form->Resources().SymbolLibrary().Count(), 0);
    auto* head = form->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->text(), QStringLiteral("           Quonmap                      Mapinfo"));
}

TEST_F(StyleTool, TheMappingFileAndTheLibrariesAreReadAtStart)
{
    CopyLibraries();
    // A point row is the engine's symbol code, the MapInfo character and its font; a line row is
    // the engine's line style and the MapInfo pen pattern.
    WriteMapping(QStringLiteral("[POINT]\r\nstyle_0=36***40***Map Symbols\r\n[LINE]\r\n"
                                "style_0=0***2\r\nstyle_1=1***6\r\n[REGION]\r\n"));
    auto form = Start();
    EXPECT_GT(form->Resources().SymbolLibrary().Count(), 0);
    EXPECT_GT(form->Resources().LineLibrary().Count(), 0);
    EXPECT_EQ(form->StyleMapLines().size(), 3);
    ASSERT_EQ(form->List(kPointKind)->count(), 1);
    const QListWidgetItem* point = form->List(kPointKind)->item(0);
    EXPECT_EQ(point->data(kRowKindRole).toString(), QStringLiteral("0"));
    // The third number is the symbol code 36 from the file; the first is the angle, 0 here as the
    // file holds none.
    EXPECT_EQ(point->data(kRowQuonRole).toString(), QStringLiteral("0,150,36,0,"));
    EXPECT_EQ(MapXField(point, 2), QStringLiteral("40"));
    // The row is painted from its data roles and carries no text of its own.
    EXPECT_EQ(point->text(), QString());
    EXPECT_EQ(form->List(kLineKind)->count(), 2);
    EXPECT_EQ(form->List(kLineKind)->item(1)->data(kRowKindRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(form->List(kRegionKind)->count(), 0);
    EXPECT_FALSE(form->RowsChanged());
}

// Installed for a user who may not write the program's folders (the program folder is not
// there at all, which nobody can write): the tool reads what ships in the share folder until
// the editor's library managers or a save made the user's own copies, and then those, as the
// editor does.
TEST_F(StyleTool, InstalledItReadsTheUsersCopiesOfTheSharedFiles)
{
    const QString share = dir_.filePath(QStringLiteral("prefix/share/quonkvzru"));
    ASSERT_TRUE(QDir().mkpath(share));
    // removed is a code that the shared library holds and that is later taken out of the user's
    // copy, so its presence tells which of the two files was read.
    const struct {
        const char* file;
        engine::LibraryKind kind;
        int removed;
    } libraries[] = {{"defaultsymlib.sym", engine::LibraryKind::Symbols, 100030},
                     {"defaultlinelib.lsl", engine::LibraryKind::Lines, 8},
                     {"defaultrgnlib.bru", engine::LibraryKind::Fills, 953022}};
    for (const auto& l : libraries)
        ASSERT_TRUE(QFile::copy(kvz::test::sourceDir() + "/resources/" + l.file,
                                QDir(share).filePath(QString::fromLatin1(l.file))));
    ASSERT_TRUE(
        common::WriteTextFile(QDir(share).filePath(QString::fromLatin1(kStyleMapFileName)),
                              QStringLiteral("[POINT]\r\nstyle_0=36***40***Map Symbols\r\n")));
    // Overrides the fixture's folder for this test. prefix/bin is not created, so nothing can be
    // written there, and the share folder is found beside it.
    const kvz::test::ScopedEnv installed("QUONKVZRU_PROGRAM_DIR",
                                         dir_.filePath(QStringLiteral("prefix/bin")).toUtf8());
    // Keeps the user's copies inside the temporary folder instead of the real settings of whoever
    // runs the test.
    const kvz::test::ScopedEnv config("XDG_CONFIG_HOME",
                                      dir_.filePath(QStringLiteral("config")).toUtf8());
    const auto holds = [](const engine::Resources& r, engine::LibraryKind kind, int code) {
        return kind == engine::LibraryKind::Symbols ? r.SymbolLibrary().Contains(code)
               : kind == engine::LibraryKind::Lines ? r.LineLibrary().Contains(code)
                                                    : r.FillLibrary().Contains(code);
    };
    {
        // The first form lives in this block alone, so the one started after the copies are made
        // reads its files afresh.
        auto form = Start();
        for (const auto& l : libraries)
            EXPECT_TRUE(holds(form->Resources(), l.kind, l.removed)) << l.file;
        EXPECT_EQ(form->List(kPointKind)->count(), 1);
    }
    // What the editor's managers do on a first change, and a mapping saved by the user.
    for (const auto& l : libraries) {
        const QString copy =
            common::ProgramFileToChange(QDir(share).filePath(QString::fromLatin1(l.file)), true);
        // Stops the test if the path is not the user's copy, as the removal below would otherwise
        // edit the shared file.
        ASSERT_TRUE(copy.startsWith(dir_.filePath(QStringLiteral("config/quonkvzru/"))));
        ASSERT_TRUE(engine::RemoveLibraryFileEntry(copy, l.kind, l.removed)) << l.file;
    }
    // An empty user mapping stands against the shared one with its single point row, so a count of
    // 0 at the end shows that the user's file wins.
    ASSERT_TRUE(WriteStyleMapFile(StyleMapFilePath(true), {}));
    auto form = Start();
    for (const auto& l : libraries) {
        // The entry is still in the shared file, so its absence proves that the copy was read.
        // Symbol 36 has to be there, or a library that failed to load would pass as well.
        EXPECT_FALSE(holds(form->Resources(), l.kind, l.removed)) << l.file;
        EXPECT_TRUE(holds(form->Resources(), engine::LibraryKind::Symbols, 36)) << l.file;
    }
    EXPECT_EQ(form->List(kPointKind)->count(), 0);
}

TEST_F(StyleTool, NewAppendsAtTheEndAndDeleteSelectsTheRowThatTakesThePlace)
{
    auto form = Start();
    form->PageControl()->setCurrentIndex(kLineKind);
    StyleListView* list = form->List(kLineKind);
    for (int i = 0; i < 3; ++i)
        form->BNewClick();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->item(2)->data(kRowQuonRole).toString(), QStringLiteral("0,1,0,"));
    EXPECT_EQ(list->item(2)->data(kRowMapXRole).toString(), DefaultMapXStyleString());
    EXPECT_EQ(list->item(2)->data(kRowKindRole).toString(), QStringLiteral("1"));
    // New appends even with a middle row selected.
    list->setCurrentRow(1);
    // Marks the first two rows with 100 and 101 so that they can be told apart once rows move.
    list->item(0)->setData(kRowQuonRole, QStringLiteral("0,1,100,"));
    list->item(1)->setData(kRowQuonRole, QStringLiteral("0,1,101,"));
    form->BNewClick();
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->item(1)->data(kRowQuonRole).toString(), QStringLiteral("0,1,101,"));
    EXPECT_TRUE(form->List(kPointKind)->count() == 0 && form->List(kRegionKind)->count() == 0);

    // Delete in the middle selects the row now at that place; on the last row, the new last.
    list->setCurrentRow(0);
    form->BDelClick();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    // Row 0, marked 100, is gone and the row marked 101 has moved up into its place.
    EXPECT_EQ(list->item(0)->data(kRowQuonRole).toString(), QStringLiteral("0,1,101,"));
    // Three rows are left, so 2 is the last. Nothing moves into its place after the delete, and
    // the selection falls back to row 1.
    list->setCurrentRow(2);
    form->BDelClick();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->item(1)->isSelected());
    form->BDelClick();
    form->BDelClick();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Delete on an empty list has to be harmless.
    form->BDelClick();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(StyleTool, ADoubleClickOpensTheEditorOfTheHalfItHits)
{
    CopyLibraries();
    Boxes boxes;
    auto form = Start();
    form->BNewClick();
    // The cases sit on both sides of the borders: 6 to 149 is the engine half and 161 to 299 the
    // MapInfo half, while 5, 150, 160 and 300 are the nearest positions that open nothing.
    struct Case {
        int x;
        const char* dialog; // "" for none
    } cases[] = {{6, "engine::StyleDialogForm"},
                 {149, "engine::StyleDialogForm"},
                 {5, ""},
                 {150, ""},
                 {155, ""},
                 {160, ""},
                 {161, "stylesync::FormSymbolPick"},
                 {299, "stylesync::FormSymbolPick"},
                 {300, ""},
                 {400, ""}};
    for (const Case& c : cases) {
        // A new catcher per case starts with an empty list. It has no act, so the dialog is
        // rejected and the row stays as it is for the next case.
        DialogCatcher catcher;
        DoubleClickAt(*form, c.x);
        if (*c.dialog) {
            ASSERT_EQ(catcher.shown.size(), 1u) << c.x;
            EXPECT_EQ(catcher.shown[0], QString::fromLatin1(c.dialog)) << c.x;
        } else {
            EXPECT_TRUE(catcher.shown.empty()) << c.x;
        }
    }
    // Lines and fills open MapInfo's line and region dialogs.
    for (int kind : {kLineKind, kRegionKind}) {
        form->PageControl()->setCurrentIndex(kind);
        form->BNewClick();
        DialogCatcher catcher;
        // 200 lies in the MapInfo half, which is at the same place for all three kinds.
        DoubleClickAt(*form, 200);
        ASSERT_EQ(catcher.shown.size(), 1u);
        EXPECT_EQ(catcher.shown[0], kind == kLineKind
                                        ? QStringLiteral("stylesync::LineStyleDialog")
                                        : QStringLiteral("stylesync::RegionStyleDialog"));
    }
    EXPECT_TRUE(boxes.requests.empty());
}

TEST_F(StyleTool, TheEngineDialogSetsOnlyTheSymbolAndAngleOfAPoint)
{
    CopyLibraries();
    auto form = Start();
    form->BNewClick();
    double sizeShown = 0;
    // Also changes the size and the colour, which must not reach the row. The ASSERT returns from
    // this lambda alone; the catcher then rejects the dialog and the row check below fails.
    DialogCatcher catcher([&](QDialog* dialog) {
        auto* code = dialog->findChild<QComboBox*>(QStringLiteral("SymbolCode"));
        auto* size = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("SymbolSize"));
        auto* angle = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("SymbolAngle"));
        auto* color = dialog->findChild<engine::ColorButton*>(QStringLiteral("Color"));
        ASSERT_TRUE(code && size && angle && color);
        sizeShown = size->value();
        // Looks the entry up by its code, as the index in the combo box is just a position in the
        // list.
        code->setCurrentIndex(code->findData(36));
        size->setValue(20.0);
        angle->setValue(4.5);
        color->SetColor(255);
        dialog->accept();
    });
    form->BStyleQuonClick();
    ASSERT_EQ(catcher.shown.size(), 1u);
    EXPECT_DOUBLE_EQ(sizeShown, 30.0);
    // The angle is stored in tenths of a degree, so 4.5 becomes 45. The size of 20 and the colour
    // 255 leave no trace: 150 and the last 0 are the values a row read from the mapping file has
    // too.
    EXPECT_EQ(form->List(kPointKind)->item(0)->data(kRowQuonRole).toString(),
              QStringLiteral("45,150,36,0,"));
}

TEST_F(StyleTool, LinesAndFillsTakeWhatTheEngineDialogChose)
{
    CopyLibraries();
    auto form = Start();
    form->PageControl()->setCurrentIndex(kLineKind);
    form->BNewClick();
    {
        // Scoped so that its filter is gone before the next catcher is installed; two at once
        // would both act on the same dialog.
        DialogCatcher catcher([](QDialog* dialog) {
            auto* style = dialog->findChild<QComboBox*>(QStringLiteral("LineStyle"));
            ASSERT_NE(style, nullptr);
            style->setCurrentIndex(style->findData(10000));
            dialog->accept();
        });
        form->BStyleQuonClick();
    }
    // A new line row is 0,1,0, and the chosen style takes the third place.
    EXPECT_EQ(form->List(kLineKind)->item(0)->data(kRowQuonRole).toString(),
              QStringLiteral("0,1,10000,"));
    form->PageControl()->setCurrentIndex(kRegionKind);
    form->BNewClick();
    {
        DialogCatcher catcher([](QDialog* dialog) {
            auto* fill = dialog->findChild<QComboBox*>(QStringLiteral("FillStyle"));
            ASSERT_NE(fill, nullptr);
            fill->setCurrentIndex(fill->findData(6));
            dialog->accept();
        });
        form->BStyleQuonClick();
    }
    // In a region row the chosen fill is the sixth number.
    EXPECT_EQ(form->List(kRegionKind)->item(0)->data(kRowQuonRole).toString(),
              QStringLiteral("0,1,0,0,16777215,6,-1,"));
}

TEST_F(StyleTool, TheMapInfoEditorsWriteTheirChoiceIntoTheRow)
{
    auto form = Start();
    form->BNewClick();
    {
        DialogCatcher catcher([](QDialog* dialog) {
            auto* picker = qobject_cast<FormSymbolPick*>(dialog);
            ASSERT_NE(picker, nullptr);
            picker->BoxFont()->setCurrentIndex(
                picker->BoxFont()->findText(QStringLiteral("Map Symbols")));
            // The grid starts at character 32 and has 16 columns, so row 1, column 2 is 32 + 16 +
            // 2 = 50.
            picker->BoxSymbol()->setCurrentCell(1, 2);
            picker->BOk()->click();
        });
        form->BStyleMapinfoClick();
        ASSERT_EQ(catcher.shown.size(), 1u);
    }
    const QListWidgetItem* point = form->List(kPointKind)->item(0);
    EXPECT_EQ(MapXField(point, 2), QStringLiteral("50"));
    EXPECT_EQ(MapXField(point, 3), QStringLiteral("Map Symbols"));

    form->PageControl()->setCurrentIndex(kLineKind);
    form->BNewClick();
    {
        DialogCatcher catcher([](QDialog* dialog) {
            auto* lineDialog = qobject_cast<LineStyleDialog*>(dialog);
            ASSERT_NE(lineDialog, nullptr);
            QListWidget* patterns = lineDialog->Patterns();
            // Finds the pattern by the number stored with the entry, since its row in the list
            // need not match it. If 59 is not there the selection stays as it was and the check on
            // field 20 fails.
            for (int i = 0; i < patterns->count(); ++i)
                if (patterns->item(i)->data(Qt::UserRole).toInt() == 59)
                    patterns->setCurrentRow(i);
            dialog->accept();
        });
        form->BStyleMapinfoClick();
    }
    EXPECT_EQ(MapXField(form->List(kLineKind)->item(0), 20), QStringLiteral("59"));

    form->PageControl()->setCurrentIndex(kRegionKind);
    form->BNewClick();
    {
        DialogCatcher catcher([](QDialog* dialog) {
            auto* regionDialog = qobject_cast<RegionStyleDialog*>(dialog);
            ASSERT_NE(regionDialog, nullptr);
            QListWidget* patterns = regionDialog->Patterns();
            for (int i = 0; i < patterns->count(); ++i)
                if (patterns->item(i)->data(Qt::UserRole).toInt() == 49)
                    patterns->setCurrentRow(i);
            dialog->accept();
        });
        form->BStyleMapinfoClick();
    }
    EXPECT_EQ(MapXField(form->List(kRegionKind)->item(0), 24), QStringLiteral("49"));

    // Saved, the choices reach the file.
    form->BSaveClick();
    // The file holds the engine code and the few MapInfo fields that the mapping needs, and
    // numbering starts at 0 again in each section. 100001 and the 1 of the region are the engine
    // codes of new rows, which this test leaves alone.
    EXPECT_EQ(*common::ReadTextFile(MappingPath()),
              QStringLiteral("[POINT]\r\nstyle_0=100001***50***Map Symbols\r\n[LINE]\r\n"
                             "style_0=0***59\r\n[REGION]\r\nstyle_0=1***49\r\n"));
    // After a save the rows and the file agree again, so closing would not ask.
    EXPECT_FALSE(form->RowsChanged());
}

TEST_F(StyleTool, CancelInAnyDialogLeavesTheRowAsItWas)
{
    CopyLibraries();
    auto form = Start();
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        form->PageControl()->setCurrentIndex(kind);
        form->BNewClick();
        const QListWidgetItem* item = form->List(kind)->item(0);
        // Copies of both strings are taken before the dialogs open, because the item itself is
        // what an editor would change.
        const QString quon = item->data(kRowQuonRole).toString();
        const QString mapx = item->data(kRowMapXRole).toString();
        DialogCatcher catcher([](QDialog* dialog) {
            // Changes made before Cancel do not count.
            if (auto* picker = qobject_cast<FormSymbolPick*>(dialog))
                picker->BoxSymbol()->setCurrentCell(3, 3);
            dialog->reject();
        });
        form->BStyleQuonClick();
        form->BStyleMapinfoClick();
        // Both dialogs must have opened, or an unchanged row would prove nothing.
        EXPECT_EQ(catcher.shown.size(), 2u) << kind;
        EXPECT_EQ(item->data(kRowQuonRole).toString(), quon) << kind;
        EXPECT_EQ(item->data(kRowMapXRole).toString(), mapx) << kind;
    }
}

TEST_F(StyleTool, TheStyleButtonsDoNothingWithoutASelectedRow)
{
    auto form = Start();
    form->BNewClick();
    // A row exists, but it is neither selected nor current, so the buttons have nothing to work on
    // by either measure.
    form->List(kPointKind)->clearSelection();
    form->List(kPointKind)->setCurrentRow(-1);
    DialogCatcher catcher;
    form->BStyleQuonClick();
    form->BStyleMapinfoClick();
    EXPECT_TRUE(catcher.shown.empty());
}

TEST_F(StyleTool, ClosingAsksOnlyWhenTheRowsWouldWriteAnotherFile)
{
    WriteMapping(QStringLiteral("[POINT]\r\n[LINE]\r\nstyle_0=3***4\r\n[REGION]\r\n"));
    // The first three blocks leave the file as it is, so each block starts from this same mapping.
    const QString before = *common::ReadTextFile(MappingPath());
    {
        Boxes boxes;
        auto form = Start();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(boxes.requests.empty());
    }
    {
        Boxes cancel(common::mrCancel);
        auto form = Start();
        form->BNewClick();
        // Cancel makes close() return false, and the window stays with its new row.
        EXPECT_FALSE(form->close());
        ASSERT_EQ(cancel.requests.size(), 1u);
        EXPECT_EQ(cancel.requests[0].text, QString::fromUtf8("Сохранить изменения?"));
        EXPECT_TRUE(form->isVisible());
    }
    {
        Boxes no(common::mrNo);
        auto form = Start();
        form->BNewClick();
        EXPECT_TRUE(form->close());
        // No closes the window and drops the row, leaving the file text as it was.
        EXPECT_EQ(*common::ReadTextFile(MappingPath()), before);
    }
    {
        Boxes yes(common::mrYes);
        auto form = Start();
        form->PageControl()->setCurrentIndex(kRegionKind);
        form->BNewClick();
        EXPECT_TRUE(form->close());
        // Yes saves first: the line row is kept and the new region row is added with its default
        // codes.
        EXPECT_EQ(
            *common::ReadTextFile(MappingPath()),
            QStringLiteral("[POINT]\r\n[LINE]\r\nstyle_0=3***4\r\n[REGION]\r\nstyle_0=1***1\r\n"));
    }
}

TEST_F(StyleTool, ASaveThatFailsSaysSoAndKeepsTheRows)
{
    // Puts a folder with something in it where the mapping file belongs, so the file can neither
    // be written nor be moved into place.
    ASSERT_TRUE(QDir().mkpath(MappingPath() + QStringLiteral("/in-the-way")));
    // Yes answers the question asked on closing; for the error box the answer makes no difference
    // to the checks.
    Boxes boxes(common::mrYes);
    auto form = Start();
    form->BNewClick();
    form->BSaveClick();
    // One request in all, so reading the blocked path at start raised no message.
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].kind, common::MessageKind::Error);
    EXPECT_TRUE(boxes.requests[0].text.contains(QStringLiteral("quontomapinfostyles.dat")));
    EXPECT_EQ(form->List(kPointKind)->count(), 1);
    EXPECT_TRUE(form->RowsChanged());
    // Closing asks, the save fails again, and the window stays open with its rows.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->List(kPointKind)->count(), 1);
}

TEST_F(StyleTool, TheWindowDrawsBothSamplesOfEveryRow)
{
    CopyLibraries();
    // The rows mix ordinary codes with special ones, among them the font ROvovezovu, which is not
    // installed and is drawn with a mark.
    WriteMapping(
        QStringLiteral("[POINT]\r\nstyle_0=100015***32***Map Symbols\r\n"
                       "style_1=36***40***Map Symbols\r\nstyle_2=100001***43***ROvovezovu\r\n"
                       "style_3=60001***33***UZ10000\r\nstyle_4=100020***37***Map Symbols\r\n"
                       "[LINE]\r\nstyle_0=0***2\r\nstyle_1=1***6\r\nstyle_2=10000***59\r\n"
                       "style_3=124***32\r\n[REGION]\r\nstyle_0=0***2\r\nstyle_1=2***3\r\n"
                       "style_2=953022***49\r\nstyle_3=6***7\r\n"));
    auto form = Start();
    form->List(kPointKind)->setCurrentRow(1);
    // Lets the pending layout and paint events run before pictures are taken.
    QApplication::processEvents();
    for (int kind = 0; kind < kStyleKindCount; ++kind) {
        form->PageControl()->setCurrentIndex(kind);
        QApplication::processEvents();
        const QImage shot = form->grab().toImage();
        shot.save(kvz::test::outputPath(QStringLiteral("morvane_window_%1.png").arg(kind)));

        StyleListView* list = form->List(kind);
        // Grabs the viewport alone, so that the rectangles from visualItemRect can be used as
        // pixel positions without an offset for the frame.
        const QImage rows = list->viewport()->grab().toImage();
        const QRect first = list->visualItemRect(list->item(0));
        // Counts the dark pixels of one row between x0 and x1. A grey value below 160 leaves out
        // the white ground and pale edges. In the point list row 1 is the selected one, so its
        // highlight cannot pass for ink in row 0.
        const auto ink = [&](int x0, int x1, const QRect& row) {
            int n = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(rows.pixel(x, y)) < 160)
                        ++n;
            return n;
        };
        EXPECT_GT(ink(0, 150, first), 10) << "engine half of kind " << kind;
        EXPECT_GT(ink(152, 302, first), 10) << "MapInfo half of kind " << kind;
    }
    // The selected row: highlight right of its samples, white inside them.
    form->PageControl()->setCurrentIndex(kPointKind);
    QApplication::processEvents();
    StyleListView* list = form->List(kPointKind);
    const QImage rows = list->viewport()->grab().toImage();
    const QRect selected = list->visualItemRect(list->item(1));
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    // 320 is past the MapInfo sample, which ends near 302, so the bare row background shows there.
    EXPECT_EQ(rows.pixelColor(selected.left() + 320, selected.center().y()), highlight);
    EXPECT_EQ(rows.pixelColor(selected.left() + 2, selected.top() + 3), QColor(Qt::white));
    // 151 falls in the narrow gap between the two samples, which stays white even in the selected
    // row.
    EXPECT_EQ(rows.pixelColor(selected.left() + 151, selected.center().y()), QColor(Qt::white));
    const QRect plain = list->visualItemRect(list->item(0));
    EXPECT_NE(rows.pixelColor(plain.left() + 320, plain.center().y()), highlight);
}

TEST_F(StyleTool, ThePickerAndTheMapInfoDialogsAsAPersonSeesThem)
{
    // Begins with the default style, so the dialogs get a complete set of values and just the
    // fields of interest are changed.
    MapInfoStyle style = StringToMapXStyle(DefaultMapXStyleString());
    style.SymbolFont.Name = QStringLiteral("Map Symbols");
    style.SymbolCharacter = 35;
    // Colours are BBGGRR, so this is a dark red of 192, 0, 0.
    style.SymbolColor = 0x0000C0;
    FormSymbolPick picker;
    picker.SetSymbolStyle(style);
    picker.show();
    QApplication::processEvents();
    picker.grab().save(kvz::test::outputPath(QStringLiteral("morvane_symbol_picker.png")));
    // Character 35 is 32 + 3, hence row 0, column 3 of the grid.
    EXPECT_EQ(picker.BoxSymbol()->currentRow(), 0);
    EXPECT_EQ(picker.BoxSymbol()->currentColumn(), 3);

    style.LinePattern = 59;
    style.FillPattern = 49;
    style.BorderPattern = 2;
    // Shown with show() and not exec(), so the call returns at once and the test needs no catcher
    // to close it.
    LineStyleDialog line(style);
    line.show();
    QApplication::processEvents();
    line.grab().save(kvz::test::outputPath(QStringLiteral("morvane_line_dialog.png")));
    // Nothing was clicked, so Result has to give back the pattern passed in; a dialog that fails
    // to select it at the start would change the style on a plain OK.
    EXPECT_EQ(line.Result().LinePattern, 59u);
    RegionStyleDialog region(style);
    region.show();
    QApplication::processEvents();
    region.grab().save(kvz::test::outputPath(QStringLiteral("morvane_region_dialog.png")));
    EXPECT_EQ(region.Result().FillPattern, 49u);
    // The region dialog carries two patterns, and the border must come back as well as the fill.
    EXPECT_EQ(region.Result().BorderPattern, 2u);
}
