/*
 * Turns survey point files into lines, lines into points or text pairs, and points back into a
 * file. ReadPointFileLines does the decoding and line splitting; its list then goes to
 * ParseNxyLines for checked numbers or to CoordinateRows for raw texts. On the way out
 * FormatNxyLine makes the lines that WritePointFile stores. The filter number selects the field
 * layout and must be the same in both directions. File failures come back as false with a message,
 * bad lines as numbers in the result.
 */
#include "drawing/point_files.h"

#include "common/number_text.h"
#include "common/text_file.h"
#include "common/text_routines.h"

#include <QFile>
#include <QSaveFile>

namespace drawing {
namespace {

// Fields count from 1: "A7, 10.5, 20" gives "A7" at 1 and "20" at 3, the blank after the comma
// trimmed.
QString Field(const QString& line, int index)
{
    return common::TokenAt(line, QStringLiteral(","), QString(), index).trimmed();
}

} // namespace

QString OpenFailureText(const QString& path)
{
    return QString::fromUtf8("Ошибка открытия файла \"") + path + QStringLiteral("\".");
}

bool ReadPointFileLines(const QString& path, QStringList& lines, QString& error)
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = OpenFailureText(path);
        return false;
    }
    // The size is tested before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxPointFileSize) {
        error = OpenFailureText(path) + QString::fromUtf8("\rФайл слишком велик для файла точек.");
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; without this test a partly read file would pass as
    // whole.
    if (file.error() != QFileDevice::NoError) {
        error = OpenFailureText(path);
        return false;
    }
    // The surveyors' lists are cp1251 whatever the locale.
    QString text = common::FromCp1251(bytes);
    // CR LF must go first. Replacing lone CRs first would turn each CR LF into two line ends and
    // shift the line numbers reported later.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    // The end of the last line is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

std::optional<NxyPoint> ParseNxyLine(const QString& line, int filter)
{
    if (line.trimmed().isEmpty() || line.size() > kMaxPointLineLength)
        return std::nullopt;
    NxyPoint p;
    QString xs;
    QString ys;
    if (filter == 1) {
        xs = Field(line, 1);
        ys = Field(line, 2);
    } else if (filter == 2) {
        p.name = Field(line, 1);
        xs = Field(line, 2);
        ys = Field(line, 3);
    } else {
        return std::nullopt;
    }
    const std::optional<double> x = common::TryStrToFloat(xs);
    const std::optional<double> y = common::TryStrToFloat(ys);
    if (!x || !y)
        return std::nullopt;
    p.x = *x;
    p.y = *y;
    return p;
}

NxyReadResult ParseNxyLines(const QStringList& lines, int filter)
{
    NxyReadResult r;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        if (const std::optional<NxyPoint> p = ParseNxyLine(lines[i], filter))
            r.points.push_back(*p);
        else
            r.badLines.push_back(i + 1);
    }
    return r;
}

QString BadLinesText(const std::vector<int>& badLines)
{
    QStringList numbers;
    // With 23 bad lines the first 20 are listed and the tail counts the other 3.
    for (std::size_t i = 0; i < badLines.size() && i < 20; ++i)
        numbers << QString::number(badLines[i]);
    QString text =
        QString::fromUtf8("Пропущены строки без координат: ") + numbers.join(QStringLiteral(", "));
    if (badLines.size() > 20)
        text += QString::fromUtf8(" и ещё ") + QString::number(badLines.size() - 20);
    return text + QLatin1Char('.');
}

QString FormatNxyCoordinate(double value)
{
    return common::FormatFloat(QStringLiteral("0.0###"), value);
}

QString FormatNxyLine(const NxyPoint& point, int filter)
{
    const QString xy =
        FormatNxyCoordinate(point.x) + QLatin1Char(',') + FormatNxyCoordinate(point.y);
    return filter == 2 ? point.name + QLatin1Char(',') + xy : xy;
}

bool WritePointFile(const QString& path, const QStringList& lines, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = OpenFailureText(path);
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += common::ToCp1251(line) + "\r\n";
    // A short write skips commit, and QSaveFile then discards its temporary file, leaving the old
    // one in place.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = OpenFailureText(path);
        return false;
    }
    return true;
}

std::vector<std::pair<QString, QString>> CoordinateRows(const QStringList& lines, int filter)
{
    std::vector<std::pair<QString, QString>> rows;
    if (filter == 3) {
        // From line 3 on, odd lines are X and the following even lines Y; empty lines count.
        for (int n = 3; n <= lines.size(); n += 2) {
            const QString x = lines[n - 1].left(kMaxPointLineLength).trimmed();
            const QString y =
                n < lines.size() ? lines[n].left(kMaxPointLineLength).trimmed() : QString();
            // A pair with one empty half is kept. Five lines ending in 100, 200, 300 give (100,
            // 200) and (300, "").
            if (x.isEmpty() && y.isEmpty())
                continue;
            rows.emplace_back(x, y);
        }
        return rows;
    }
    for (const QString& raw : lines) {
        if (raw.trimmed().isEmpty())
            continue;
        // An overlong line is cut here, where ParseNxyLine refuses it.
        const QString line = raw.left(kMaxPointLineLength);
        if (filter == 2)
            rows.emplace_back(Field(line, 2), Field(line, 3));
        else
            rows.emplace_back(Field(line, 1), Field(line, 2));
    }
    return rows;
}

} // namespace drawing
