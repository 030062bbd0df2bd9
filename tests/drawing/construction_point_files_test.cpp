/*
 * Checks coordinate text files from a single line up to a file on disk. The line parser and
 * formatter take the layout as a number, 1 for X,Y and 2 for name,X,Y. The list reader splits its
 * input into points and numbers of bad lines, and the disk test runs writer, reader and parser as
 * a round trip. The last test pairs up the cells of a dialog's list.
 */
#include "common/text_file.h"
#include "drawing/point_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace drawing {
namespace {

struct LineCase {
    const char* line;
    int filter;
    bool taken;
    const char* name;
    double x;
    double y;
};

TEST(PointFiles, LinesOfBothLayouts)
{
    // Values are split at commas, so a comma is never a decimal sign: 1,5,2,5 in layout 1 gives X
    // 1 and Y 5, and the rest is ignored. Layout 2 accepts an empty name; layout 3 is refused.
    const LineCase cases[] = {
        {"P17 , 1000.5 ,  2000.25", 2, true, "P17", 1000.5, 2000.25},
        {",10,20", 2, true, "", 10, 20},
        {"10,20,30", 1, true, "", 10, 20},
        {"10;20", 1, false, "", 0, 0},
        {"10 20", 2, false, "", 0, 0},
        {"1,5,2,5", 1, true, "", 1, 5},
        {"10,20", 3, false, "", 0, 0},
        {"   ", 1, false, "", 0, 0},
        {"A,1e3,x", 2, false, "", 0, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto p = ParseNxyLine(QString::fromUtf8(c.line), c.filter);
        ASSERT_EQ(p.has_value(), c.taken);
        if (!p)
            continue;
        EXPECT_EQ(p->name, QString::fromUtf8(c.name));
        EXPECT_DOUBLE_EQ(p->x, c.x);
        EXPECT_DOUBLE_EQ(p->y, c.y);
    }
    // A line far longer than any point line is refused rather than parsed.
    EXPECT_FALSE(ParseNxyLine(QStringLiteral("1,2,") + QString(5000, QLatin1Char('x')), 1));
}

TEST(PointFiles, BadLinesAreNumbered)
{
    const QStringList lines = {QStringLiteral("1,2"), QString(), QStringLiteral("x,y"),
                               QStringLiteral("3,4"), QStringLiteral("5")};
    const NxyReadResult r = ParseNxyLines(lines, 1);
    EXPECT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.badLines, (std::vector<int>{3, 5}));
    EXPECT_EQ(BadLinesText(r.badLines), QString::fromUtf8("Пропущены строки без координат: 3, 5."));
}

TEST(PointFiles, CoordinatesAreWrittenWithOneToFourDecimals)
{
    EXPECT_EQ(FormatNxyCoordinate(12), QStringLiteral("12.0"));
    EXPECT_EQ(FormatNxyCoordinate(1.23456), QStringLiteral("1.2346"));
    EXPECT_EQ(FormatNxyCoordinate(2000.25), QStringLiteral("2000.25"));
    EXPECT_EQ(FormatNxyLine({QStringLiteral("P1"), 1000, 2000.25}, 2),
              QStringLiteral("P1,1000.0,2000.25"));
    EXPECT_EQ(FormatNxyLine({QStringLiteral("P1"), 1000, 2000.25}, 1),
              QStringLiteral("1000.0,2000.25"));
}

TEST(PointFiles, FilesAreCp1251WithCrLfAndReadBack)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("points.txt"));
    const QString name = QString::fromUtf8("Пикет 1");
    QString error;
    ASSERT_TRUE(WritePointFile(
        path, {name + QStringLiteral(",1.0,2.0"), QStringLiteral("B,3.0,4.0")}, error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw bytes are compared because a round trip alone would also pass if both sides used
    // another encoding or line ending.
    EXPECT_EQ(bytes, common::ToCp1251(name) + ",1.0,2.0\r\nB,3.0,4.0\r\n");
    QStringList lines;
    ASSERT_TRUE(ReadPointFileLines(path, lines, error));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(ParseNxyLine(lines[0], 2)->name, name);

    const QString missing = QDir(dir.path()).filePath(QStringLiteral("none.txt"));
    EXPECT_FALSE(ReadPointFileLines(missing, lines, error));
    EXPECT_EQ(error, QString::fromUtf8("Ошибка открытия файла \"") + missing + "\".");
    EXPECT_FALSE(WritePointFile(QDir(dir.path()).filePath(QStringLiteral("no/such/dir.txt")),
                                {QStringLiteral("1,2")}, error));
}

TEST(PointFiles, CoordinateRowsOfTheBuildDialog)
{
    const QStringList kor = {QStringLiteral("header"), QStringLiteral("2"),  QStringLiteral("10.5"),
                             QStringLiteral("20.5"),   QStringLiteral("11"), QStringLiteral("21")};
    EXPECT_EQ(CoordinateRows(kor, 3),
              (std::vector<std::pair<QString, QString>>{{"10.5", "20.5"}, {"11", "21"}}));
    QStringList shifted = kor;
    shifted.insert(3, QString());
    // The inserted empty cell keeps its place: from the third cell on the pairs are 10.5 with
    // nothing, 20.5 with 11, and 21 with nothing.
    const auto rows = CoordinateRows(shifted, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::pair<QString, QString>{"10.5", ""}));
    EXPECT_EQ(CoordinateRows({QStringLiteral("1.5")}, 1),
              (std::vector<std::pair<QString, QString>>{{"1.5", ""}}));
    // The text is split at its commas and reading starts at the second value. A pair with nothing
    // in it gives no row, while the lone 1.5 above keeps its row.
    EXPECT_EQ(CoordinateRows({QStringLiteral("P, 1 ,2"), QString()}, 2),
              (std::vector<std::pair<QString, QString>>{{"1", "2"}}));
}

} // namespace
} // namespace drawing
