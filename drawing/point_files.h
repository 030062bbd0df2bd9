#pragma once

// Point files of survey pickets: plain text lines of "X, Y" or "name, X, Y" in code page 1251,
// and the KOR layout of the build by coordinates (two header lines, then X and Y lines in
// turn). The text comes from outside: it is decoded strictly as cp1251, lines are capped, and
// every line that gives no coordinates is reported by its number.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace drawing {

// Longest line taken; longer ones are bad lines.
inline constexpr int kMaxPointLineLength = 1024;
// Largest point file read.
inline constexpr qint64 kMaxPointFileSize = 64LL * 1024 * 1024;

struct NxyPoint {
    QString name;
    double x = 0;
    double y = 0;
};

// "Ошибка открытия файла \"<path>\"."
[[nodiscard]] QString OpenFailureText(const QString& path);

// The lines of a text file in cp1251 (line ends CR LF, LF or CR); false with the message
// when the file cannot be read or is too large.
bool ReadPointFileLines(const QString& path, QStringList& lines, QString& error);

// One line of a point file in the layout of filter 1 (X, Y) or 2 (name, X, Y); nullopt for an
// empty line, a line without two numbers, a line too long and any other filter.
[[nodiscard]] std::optional<NxyPoint> ParseNxyLine(const QString& line, int filter);

// The points of the lines and the 1-based numbers of the non-empty lines that gave none.
struct NxyReadResult {
    std::vector<NxyPoint> points;
    std::vector<int> badLines;
};
[[nodiscard]] NxyReadResult ParseNxyLines(const QStringList& lines, int filter);
// "Пропущены строки без координат: 2, 5." (the first 20 numbers).
[[nodiscard]] QString BadLinesText(const std::vector<int>& badLines);

// A coordinate as the writer puts it: at least one and at most four decimals.
[[nodiscard]] QString FormatNxyCoordinate(double value);
[[nodiscard]] QString FormatNxyLine(const NxyPoint& point, int filter);
// Writes the lines joined by CR LF (each line ended) in cp1251, replacing the file only once
// it is whole; false with the message when it cannot be written.
bool WritePointFile(const QString& path, const QStringList& lines, QString& error);

// The build-by-coordinates import: the X and Y texts of each row, unchecked. Filter 1 and 2 as
// above (missing fields give empty texts), 3 KOR. Empty lines give no row.
[[nodiscard]] std::vector<std::pair<QString, QString>> CoordinateRows(const QStringList& lines,
                                                                      int filter);

} // namespace drawing
