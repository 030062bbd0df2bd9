#pragma once

#include <QString>

class QLineEdit;
class QTableWidget;

namespace common {

// The result of filtering an edit's text: the new text, the caret moved left by the characters
// removed before it, and whether anything was removed.
struct FilteredText {
    QString text;
    int caret = 0;
    bool removed = false;
};

// Keeps only the characters of allowed.
[[nodiscard]] FilteredText KeepCharsText(const QString& text, int caret, const QString& allowed);
// A decimal number as it is typed: "," becomes ".", "-" only as the first character, one "."
// only, at most maxIntDigits digits before the point and maxFracDigits after it (digits are
// counted also when removed), anything else removed.
[[nodiscard]] FilteredText FilterNumberText(const QString& text, int caret, int maxIntDigits,
                                            int maxFracDigits);

// Change filters of edit boxes: they rewrite the edit's text and keep the caret in place.
void KeepCharsInEdit(QLineEdit* edit, const QString& allowed);
// Also beeps once when something was removed.
void FilterNumberEdit(QLineEdit* edit, int maxIntDigits, int maxFracDigits);

// Removes the row; when it is the grid's only row and its first cell is empty, only clears it.
void DeleteGridRow(QTableWidget* grid, int row);

} // namespace common
