/*
 * Checks the text filters and the grid row removal against small fixed inputs. The pure functions
 * take a text and a caret and return the kept text, the new caret and whether something was
 * dropped. The same filtering then runs from textChanged of a live QLineEdit, and the last test
 * deletes rows of a QTableWidget down to an empty grid.
 */
#include "common/widget_routines.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

using namespace common;

namespace {

TEST(FilterNumberText, Cases)
{
    struct Case {
        const char* text;
        int caret;
        int maxInt;
        int maxFrac;
        const char* expected;
        int expectedCaret;
        bool removed;
    };
    // The new caret is the old one less the characters dropped in front of it: in "12a3" a caret
    // at 2 stays at 2, while 4 becomes 3. A comma turns into a point without counting as removed
    // text.
    const Case cases[] = {
        {"1,23456", 7, 12, 4, "1.2345", 6, true},
        {"12.5", 4, 12, 4, "12.5", 4, false},
        {"-12.5", 5, 12, 4, "-12.5", 5, false},
        {"1-2", 3, 12, 4, "12", 2, true},
        {"1.2.3", 5, 12, 4, "1.23", 4, true},
        {"12a3", 2, 12, 4, "123", 2, true},
        {"12a3", 4, 12, 4, "123", 3, true},
        {"123456", 6, 3, 2, "123", 3, true},
        {"12,,5", 5, 15, 5, "12.5", 4, true},
        {"--1", 3, 12, 4, "-1", 2, true},
        {"", 0, 12, 4, "", 0, false},
        {"1234.56789", 10, 15, 4, "1234.5678", 9, true},
    };
    for (const Case& c : cases) {
        const FilteredText f = FilterNumberText(c.text, c.caret, c.maxInt, c.maxFrac);
        EXPECT_EQ(f.text, c.expected) << c.text;
        EXPECT_EQ(f.caret, c.expectedCaret) << c.text;
        EXPECT_EQ(f.removed, c.removed) << c.text;
    }
}

TEST(KeepCharsText, Cases)
{
    const FilteredText f = KeepCharsText("a1b2c3", 4, "0123456789");
    EXPECT_EQ(f.text, "123");
    EXPECT_EQ(f.caret, 2);
    EXPECT_TRUE(f.removed);
    EXPECT_FALSE(KeepCharsText("123", 1, "0123456789").removed);
}

TEST(FilterNumberEdit, RewritesTheEditAsTheUserTypes)
{
    QLineEdit edit;
    // Rewriting the edit inside this slot can raise textChanged again, so the filter has to leave
    // its own result unchanged or the two would not settle.
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [&edit](const QString&) { FilterNumberEdit(&edit, 12, 4); });
    edit.setText("1,23456");
    EXPECT_EQ(edit.text(), "1.2345");
    edit.setText("-7x");
    EXPECT_EQ(edit.text(), "-7");
    EXPECT_EQ(edit.cursorPosition(), 2);

    QLineEdit digits;
    QObject::connect(&digits, &QLineEdit::textChanged,
                     [&digits](const QString&) { KeepCharsInEdit(&digits, "0123456789"); });
    digits.setText("3a6b0");
    EXPECT_EQ(digits.text(), "360");
}

TEST(DeleteGridRow, MovesRowsUpOrClearsTheLastEmptyOne)
{
    QTableWidget grid(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString("%1-%2").arg(r).arg(c)));
    DeleteGridRow(&grid, 1);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(1, 0)->text(), "2-0");
    EXPECT_EQ(grid.item(1, 1)->text(), "2-1");

    DeleteGridRow(&grid, 0);
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.item(0, 0)->text(), "2-0");
    DeleteGridRow(&grid, 0);
    EXPECT_EQ(grid.rowCount(), 0);

    // A lone row with an empty first cell is blanked instead of removed, so "leftover" goes and
    // the row count stays 1.
    QTableWidget single(1, 2);
    single.setItem(0, 0, new QTableWidgetItem(""));
    single.setItem(0, 1, new QTableWidgetItem("leftover"));
    DeleteGridRow(&single, 0);
    ASSERT_EQ(single.rowCount(), 1);
    EXPECT_EQ(single.item(0, 1)->text(), "");
    DeleteGridRow(&single, 5); // outside the grid: nothing
    EXPECT_EQ(single.rowCount(), 1);
}

} // namespace
