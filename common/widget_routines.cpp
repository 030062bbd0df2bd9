/*
 * Filters the text of edit boxes while it changes and deletes grid rows. The text filters work on
 * plain strings and return the new text and caret; the edit versions read the widget, run a filter
 * and let Apply write the result back. A null widget is ignored.
 */
#include "common/widget_routines.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

namespace common {
namespace {

void Apply(QLineEdit* edit, const FilteredText& filtered)
{
    if (filtered.text == edit->text())
        return;
    // Called from the edit's change handler, this runs once more on the new text and then
    // finds nothing to change.
    edit->setText(filtered.text);
    // setText puts the caret at the end, so the wanted position has to be set after it.
    edit->setCursorPosition(filtered.caret);
}

} // namespace

FilteredText KeepCharsText(const QString& text, int caret, const QString& allowed)
{
    FilteredText out{QString(), caret, false};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (allowed.contains(text[i])) {
            out.text.append(text[i]);
            continue;
        }
        out.removed = true;
        // Both i and caret count in the original text: "1a2" with the caret at 2 gives "12" and
        // caret 1.
        if (i < caret)
            --out.caret;
    }
    return out;
}

FilteredText FilterNumberText(const QString& text, int caret, int maxIntDigits, int maxFracDigits)
{
    FilteredText out{QString(), caret, false};
    bool point = false;
    int intDigits = 0;
    int fracDigits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // The comma is swapped in place; the swap alone does not count as a removal and causes no
        // beep.
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        bool keep = false;
        if (c == QLatin1Char('-')) {
            keep = i == 0;
        } else if (c == QLatin1Char('.')) {
            keep = !point;
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // With limits 2 and 1, "123.45" becomes "12.4": the 3 and the 5 go over their
            // counters.
            keep = point ? ++fracDigits <= maxFracDigits : ++intDigits <= maxIntDigits;
        }
        if (keep) {
            out.text.append(c);
            continue;
        }
        out.removed = true;
        if (i < caret)
            --out.caret;
    }
    return out;
}

void KeepCharsInEdit(QLineEdit* edit, const QString& allowed)
{
    if (!edit)
        return;
    Apply(edit, KeepCharsText(edit->text(), edit->cursorPosition(), allowed));
}

void FilterNumberEdit(QLineEdit* edit, int maxIntDigits, int maxFracDigits)
{
    if (!edit)
        return;
    const FilteredText filtered =
        FilterNumberText(edit->text(), edit->cursorPosition(), maxIntDigits, maxFracDigits);
    if (filtered.removed)
        QApplication::beep();
    Apply(edit, filtered);
}

void DeleteGridRow(QTableWidget* grid, int row)
{
    if (!grid || row < 0 || row >= grid->rowCount())
        return;
    const QTableWidgetItem* first = grid->item(0, 0);
    // A cell without an item counts as empty. With one row left, the range check admits only row
    // 0, so the fixed index is that row.
    if (grid->rowCount() == 1 && (!first || first->text().isEmpty())) {
        for (int column = 0; column < grid->columnCount(); ++column)
            if (QTableWidgetItem* item = grid->item(0, column))
                item->setText(QString());
        return;
    }
    grid->removeRow(row);
}

} // namespace common
