/*
 * Drives the symbol dialog through its own widgets and checks what they show and which style comes
 * back. A test typically builds a style with FontSymbol, hands it over with SetSymbolStyle, acts
 * on the grid, boxes or buttons, and reads the outcome through GetSymbolStyle or SelectedNumber.
 * The grid expectations rest on one sum, number = 32 + row * 16 + column, so 65 sits in row 2,
 * column 1. PickerMemory and the balloon control outlive a single dialog, so the fixture clears
 * them between tests and points the program folder at a temporary directory. Drawing is judged by
 * pixels alone, with RenderCell and Uniform.
 */
#include "stylesync/form_symbol_pick.h"

#include "common/balloon.h"
#include "stylesync/mapinfo_catalogue.h"
#include "tests/common/scoped_env.h"
#include "tests/support/modal_answer.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stylesync;

namespace {

// The size is fixed at 14, which the test of a refused size relies on as the value that must
// survive. The character is narrowed to 16 bits without a range check, so numbers outside the
// grid, such as 10 or 300, reach the picker as they are.
MapInfoStyle FontSymbol(int character, const QString& font = QStringLiteral("Map Symbols"))
{
    MapInfoStyle s;
    s.SymbolKind = kFontSymbol;
    s.SymbolCharacter = static_cast<std::int16_t>(character);
    s.SymbolFont = {font, 14};
    return s;
}

// Each test starts from a fresh run of the program: symbol fonts only, no font list yet.
class SymbolPicker : public ::testing::Test {
protected:
    // The variable takes its value from dir_, so dir_ has to be declared before env_: members are
    // built in the order of their declaration, whatever the order written here.
    SymbolPicker() : env_("QUONKVZRU_PROGRAM_DIR", dir_.path().toUtf8())
    {
        PickerMemory() = SymbolPickerMemory{};
    }
    // Clearing again on the way out keeps a choice or an open balloon from reaching tests that run
    // later in the same process.
    ~SymbolPicker() override
    {
        PickerMemory() = SymbolPickerMemory{};
        common::BalloonControl().HideBalloon();
    }

    QTemporaryDir dir_;
    kvz::test::ScopedEnv env_;
};

// Paints one cell, unselected, onto a gray ground without showing the dialog. Where the picker
// draws nothing the image stays gray, which Uniform then reports as true.
QImage RenderCell(const FormSymbolPick& picker, int row, int column)
{
    QImage image(35, 55, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    picker.BoxSymbolDrawCell(p, QRect(0, 0, 35, 55), row, column, false, false);
    return image;
}

// Compares with the top left pixel and stops at the first difference. True means a single colour,
// not necessarily the gray ground: a cell filled evenly with white would pass too.
bool Uniform(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

// Out of range characters are clamped to the nearest end: 10 becomes 32 at (0, 0), and 300 becomes
// 255 at (13, 15), since 32 + 13 * 16 + 15 = 255.
TEST_F(SymbolPicker, CharactersBelow33OpenOnTheFirstCellAndAbove255OnTheLast)
{
    FormSymbolPick low;
    low.SetSymbolStyle(FontSymbol(10));
    EXPECT_EQ(low.BoxSymbol()->currentRow(), 0);
    EXPECT_EQ(low.BoxSymbol()->currentColumn(), 0);
    EXPECT_EQ(low.SelectedNumber(), 32);

    FormSymbolPick high;
    high.SetSymbolStyle(FontSymbol(300));
    EXPECT_EQ(high.BoxSymbol()->currentRow(), 13);
    EXPECT_EQ(high.BoxSymbol()->currentColumn(), 15);
    EXPECT_EQ(high.SelectedNumber(), 255);

    FormSymbolPick middle;
    middle.SetSymbolStyle(FontSymbol(65));
    EXPECT_EQ(middle.BoxSymbol()->currentRow(), 2);
    EXPECT_EQ(middle.BoxSymbol()->currentColumn(), 1);
}

// The 17 rows of 16 give 272 cells, more than the numbers 32 to 255 fill. Cell (14, 0) would be
// 256 and so has no text. Blank cells still need an item, because item() returns null for a cell
// without one and the checks read its text directly.
TEST_F(SymbolPicker, TheGridNumbersItsCellsFrom33AndLeavesTheFirstEmpty)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(40));
    QTableWidget* grid = picker.BoxSymbol();
    EXPECT_EQ(grid->rowCount(), 17);
    EXPECT_EQ(grid->columnCount(), 16);
    EXPECT_EQ(grid->item(0, 0)->text(), QString());
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("33"));
    EXPECT_EQ(grid->item(13, 15)->text(), QStringLiteral("255"));
    EXPECT_EQ(grid->item(14, 0)->text(), QString());
}

// The blank first cell is a real choice, the character 32, unlike the blank cells after the last
// symbol. Cell (1, 2) gives 32 + 16 + 2 = 50.
TEST_F(SymbolPicker, ChoosingTheFirstCellGivesCharacter32)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(65));
    picker.BoxSymbol()->setCurrentCell(0, 0);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolCharacter, 32);
    picker.BoxSymbol()->setCurrentCell(1, 2);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolCharacter, 50);
}

// Cell (15, 3) would be 275. The picker has to move the grid's current cell back to (2, 1) as well
// as keep the style, or the highlight and the result would disagree.
TEST_F(SymbolPicker, AnEmptyCellPastTheLastSymbolIsNotChosen)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(65));
    picker.BoxSymbol()->setCurrentCell(15, 3);
    EXPECT_EQ(picker.BoxSymbol()->currentRow(), 2);
    EXPECT_EQ(picker.BoxSymbol()->currentColumn(), 1);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolCharacter, 65);
}

// The limit for vector symbols is 67, found at (2, 3) because 32 + 2 * 16 + 3 = 67.
TEST_F(SymbolPicker, VectorSymbolsAreNumberedUpToTheLimit)
{
    MapInfoStyle s = FontSymbol(34);
    s.SymbolKind = kVectorSymbol;
    FormSymbolPick picker;
    picker.SetSymbolStyle(s);
    QTableWidget* grid = picker.BoxSymbol();
    EXPECT_EQ(grid->item(2, 3)->text(), QStringLiteral("67"));
    EXPECT_EQ(grid->item(2, 4)->text(), QString());
    // Cell (5, 0) would be 112, past the limit, so the selection stays on the 34 it started with.
    grid->setCurrentCell(5, 0);
    EXPECT_EQ(picker.SelectedNumber(), 34);
    grid->setCurrentCell(2, 3);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolCharacter, 67);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolKind, kVectorSymbol);

    // A font symbol whose character is past the limit becomes the last vector symbol.
    FormSymbolPick other;
    other.SetSymbolStyle(FontSymbol(200));
    other.show();
    other.BoxType()->setCurrentRow(kVectorSymbol);
    EXPECT_EQ(other.GetSymbolStyle().SymbolKind, kVectorSymbol);
    EXPECT_EQ(other.SelectedNumber(), 67);
    EXPECT_EQ(other.GetSymbolStyle().SymbolCharacter, 67);
}

TEST_F(SymbolPicker, TheSymbolFontChoiceIsKeptForTheNextPicker)
{
    {
        FormSymbolPick picker;
        ASSERT_TRUE(picker.CheckBoxSymbolFont()->isChecked());
        // findText gives -1 when the name is absent. The test needs both fonts installed: DejaVu
        // Sans stands for an ordinary font that only the unfiltered list holds.
        EXPECT_EQ(picker.BoxFont()->findText(QStringLiteral("DejaVu Sans")), -1);
        EXPECT_GE(picker.BoxFont()->findText(QStringLiteral("Map Symbols")), 0);
        picker.CheckBoxSymbolFont()->click();
        EXPECT_GE(picker.BoxFont()->findText(QStringLiteral("DejaVu Sans")), 0);
    }
    // The first picker is already destroyed here, so the unchecked box can only come from state
    // kept outside the dialog.
    FormSymbolPick next;
    EXPECT_FALSE(next.CheckBoxSymbolFont()->isChecked());
    EXPECT_GE(next.BoxFont()->findText(QStringLiteral("DejaVu Sans")), 0);
    EXPECT_GE(next.BoxFont()->findText(QStringLiteral("Map Symbols")), 0);
    for (int i = 0; i < next.BoxFont()->count(); ++i)
        EXPECT_FALSE(next.BoxFont()->itemText(i).startsWith(QLatin1String("WST_")));
}

TEST_F(SymbolPicker, ASizeThatIsNoNumberIsRefusedWithABalloon)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(40));
    picker.show();
    picker.BoxSize()->setCurrentText(QStringLiteral("abc"));
    // Text that is no number leaves the last good size in the style, while the box goes on showing
    // what was typed.
    EXPECT_EQ(picker.GetSymbolStyle().SymbolFont.Size, 14);
    picker.BOk()->click();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_NE(picker.result(), QDialog::Accepted);
    const common::TBalloon* balloon = common::BalloonControl().Balloon();
    // Fatal on purpose: the next checks dereference the balloon.
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->TextLabel()->text(), QString::fromUtf8("Значение должно быть числом."));
    EXPECT_EQ(balloon->TitleLabel()->text(), QString::fromUtf8("Ошибка"));
    EXPECT_EQ(common::BalloonControl().Control.data(), picker.BoxSize());

    // The refused dialog stays usable: correcting the text updates the style at once, and the same
    // button now accepts.
    picker.BoxSize()->setCurrentText(QStringLiteral("24"));
    EXPECT_EQ(picker.GetSymbolStyle().SymbolFont.Size, 24);
    picker.BOk()->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

TEST_F(SymbolPicker, AFontTheListLacksMustBeChosenBeforeSaving)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(40, QStringLiteral("ROvovezovu")));
    picker.show();
    EXPECT_EQ(picker.BoxFont()->currentText(), QStringLiteral("ROvovezovu"));
    // Edits are not applied while the font is not one of the list.
    picker.CheckBold()->click();
    // The click did change the check box, but the style keeps its old value.
    EXPECT_FALSE(picker.GetSymbolStyle().SymbolFont.Bold);
    picker.BOk()->click();
    EXPECT_TRUE(picker.isVisible());
    const common::TBalloon* balloon = common::BalloonControl().Balloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->TextLabel()->text(), QString::fromUtf8("Не введено значение."));
    EXPECT_EQ(common::BalloonControl().Control.data(), picker.BoxFont());
}

// Starts from a style with the look flags off, so each click turns its flag on and the untouched
// Italic and SymbolBox prove that no neighbour is written by mistake.
TEST_F(SymbolPicker, TheControlsWriteIntoTheStyle)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(40));
    picker.show();
    picker.CheckBold()->click();
    picker.CheckShadow()->click();
    picker.CheckBkHalo()->click();
    picker.BoxSize()->setCurrentText(QStringLiteral("36"));
    MapInfoStyle s = picker.GetSymbolStyle();
    EXPECT_TRUE(s.SymbolFont.Bold);
    EXPECT_FALSE(s.SymbolFont.Italic);
    EXPECT_TRUE(s.SymbolShadow);
    EXPECT_TRUE(s.SymbolHalo);
    EXPECT_FALSE(s.SymbolBox);
    EXPECT_EQ(s.SymbolFont.Size, 36);
    // Halo and opaque background exclude each other: choosing one clears the other. The style is
    // read again because s is a copy that later clicks do not reach.
    picker.CheckBkOpaque()->click();
    s = picker.GetSymbolStyle();
    EXPECT_FALSE(s.SymbolHalo);
    EXPECT_TRUE(s.SymbolBox);
    // The large sample shows the style.
    const QImage sample = picker.ImageSample()->pixmap().toImage();
    EXPECT_FALSE(Uniform(sample));
}

TEST_F(SymbolPicker, ABitmapSymbolHidesTheLookControlsAndItsCellsShowNoSamples)
{
    MapInfoStyle s = FontSymbol(40);
    s.SymbolKind = kBitmapSymbol;
    FormSymbolPick picker;
    picker.SetSymbolStyle(s);
    // isVisible() is false for children of a window that is not shown, so without show() the
    // checks for hidden controls would pass whatever the picker did.
    picker.show();
    EXPECT_FALSE(picker.BoxFont()->isVisible());
    EXPECT_FALSE(picker.BoxSize()->isVisible());
    EXPECT_FALSE(picker.BoxColor()->isVisible());
    EXPECT_FALSE(picker.GroupBoxHalo()->isVisible());
    EXPECT_FALSE(picker.CheckBold()->isVisible());
    // Cell (0, 3) is number 35, well inside the range, so it is the bitmap kind that leaves it
    // blank. The same cell is drawn for a font symbol below.
    EXPECT_TRUE(Uniform(RenderCell(picker, 0, 3)));

    FormSymbolPick font;
    font.SetSymbolStyle(FontSymbol(40));
    font.show();
    EXPECT_TRUE(font.BoxFont()->isVisible());
    EXPECT_TRUE(font.GroupBoxHalo()->isVisible());
    EXPECT_FALSE(Uniform(RenderCell(font, 0, 3)));
    // Past the last number nothing is drawn.
    EXPECT_TRUE(Uniform(RenderCell(font, 15, 0)));
}

TEST_F(SymbolPicker, TheArrowKeysWrapAtTheEndsOfARow)
{
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(32 + 16 + 15)); // row 1, last column
    picker.show();
    QTableWidget* grid = picker.BoxSymbol();
    // sendEvent delivers the key straight to the grid and returns once it is handled, so the
    // checks can follow without running the event loop.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grid, &right);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 0);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolCharacter, 64);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(grid, &left);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 15);
    EXPECT_EQ(picker.GetSymbolStyle().SymbolCharacter, 63);
    // Right on 255 has nowhere to go: the cells after it are empty.
    grid->setCurrentCell(13, 15);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grid, &again);
    // A wrap from (13, 15) would land on (14, 0), number 256, which is not a symbol.
    EXPECT_EQ(picker.SelectedNumber(), 255);
}

TEST_F(SymbolPicker, TheColourDialogKeepsItsCustomColoursInUsercolorsDat)
{
    // Custom colours belong to the whole process, not to one dialog, so they can be set before the
    // picker exists.
    QColorDialog::setCustomColor(0, QColor(1, 2, 3));
    FormSymbolPick picker;
    picker.SetSymbolStyle(FontSymbol(40));
    picker.show();
    {
        // The answer has to be in place before the double click, because the modal dialog runs
        // inside that event. A failed ASSERT in the lambda leaves only the lambda, not the test.
        const kvz::test::ModalAnswer answer([](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(QColor(0, 0, 255));
            dialog->accept();
        });
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picker.BoxColor(), &dbl);
    }
    // The style holds colours with red in the lowest byte and blue in the third, so pure blue,
    // QColor(0, 0, 255), becomes 0xFF0000.
    EXPECT_EQ(picker.GetSymbolStyle().SymbolColor, 0xFF0000u);

    QFile file(dir_.filePath(QStringLiteral("usercolors.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The hex digits follow the same blue, green, red order: red 1, green 2, blue 3 is written
    // 030201. The file is opened without text mode, so the line ends are compared as stored.
    EXPECT_TRUE(text.startsWith("ColorA=030201\r\nColorB="));
    // One line for each of the 16 custom colours of QColorDialog, the last one ended as well.
    EXPECT_EQ(text.count("\r\n"), 16);

    // The next picker loads them back.
    QColorDialog::setCustomColor(0, Qt::white);
    FormSymbolPick next;
    // Slot 0 was overwritten with white just before, so the old colour can only have come from the
    // file, read while the picker was constructed.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3));
}
