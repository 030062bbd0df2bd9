/*
 * Draws each symbol, line and fill code onto one large map, one code per cell with its number
 * beside it, then checks the picture by counting pixels. Each test lays out its cells, adds a
 * record and a label for each code to a dataset, remembers the rectangle where ink is expected,
 * and adds the dataset as a layer. Check comes last: it refreshes the map, keeps the PNG, and
 * fails on magenta or on a cell that stayed blank. The rectangles are in map metres and become
 * pixels only after that refresh.
 */
#include "tests/engine/map_fixture.h"

#include "engine/geometry_text.h"

#include <gtest/gtest.h>

using namespace engine;
using kvz::test::CountPixels;
using kvz::test::Near;

namespace {

// Sheets of every shipped symbol, line and fill code drawn through the map, kept as PNGs for a
// person to look at. A code the libraries do not hold would show in magenta.
class LibrarySheet : public kvz::test::MapTest {
protected:
    static constexpr double kCell = 7.0; // metres per cell, 10 pixels a metre

    void Label(const DatasetPtr& d, int code, double x, double y)
    {
        GeoText t;
        TextStyle ts;
        ts.FixedSize = true;
        ts.FixedFontSize = 25;
        ts.Align = 1;
        t.SetTextStyle(ts);
        t.AddPart(TextPart{QString::number(code), x, y, 0.0});
        AddRecord(d, t);
    }

    // Shows the sheet, returns the magenta pixels and the cells without ink.
    void Check(const QString& png, const std::vector<Rect>& cells)
    {
        map.Refresh();
        Keep(png);
        const QImage& image = map.MapImage();
        EXPECT_EQ(CountPixels(image, image.rect(),
                              [](QColor c) { return Near(c, QColor(255, 0, 255), 50); }),
                  0)
            << "a shipped code fell back to the magenta stand-in";
        // Blank cells are counted and reported once, so one bad code does not hide how many others
        // failed. Fewer than three dark pixels counts as blank.
        int empty = 0;
        for (const Rect& cell : cells)
            if (CountPixels(image, CellPixels(cell), [](QColor c) { return c.lightness() < 128; }) < 3)
                ++empty;
        EXPECT_EQ(empty, 0) << "cells drawn without ink";
    }

    // Pixels of a map rectangle, after the view has taken its size.
    QRect CellPixels(const Rect& r) const
    {
        return QRect(Px(r.Left, r.Top), Px(r.Right, r.Bottom)).normalized();
    }
    // Takes the lower left corner and a size. Map y grows upwards, so Top is y + h: Cell(1, 2, 5,
    // 4) gives left 1, top 6, right 6, bottom 2.
    static Rect Cell(double x, double y, double w, double h) { return {x, y + h, x + w, y}; }
};

} // namespace

TEST_F(LibrarySheet, EverySymbolCode)
{
    const SymbolLibrary& lib = ws.Resources().SymbolLibrary();
    // With no codes there would be no cells, and Check would pass on an empty picture.
    ASSERT_GT(lib.Count(), 0);
    const int columns = 24;
    // Rounds up, so a part-filled row gets its space: 25 codes give (25 + 23) / 24 = 2 rows.
    const int rows = (lib.Count() + columns - 1) / columns;
    map.resize(static_cast<int>(columns * kCell * 10), static_cast<int>(rows * kCell * 10));
    map.SetCenter({columns * kCell / 2, rows * kCell / 2});
    auto d = MakeDataset(QStringLiteral("object_1"));
    std::vector<Rect> cells;
    for (int i = 1; i <= lib.Count(); ++i) {
        const int code = lib.CodeAt(i);
        const double x = ((i - 1) % columns) * kCell;
        // Code positions count from 1 and the first row is the top one. With two rows, position 1
        // lands at y = 7 and position 25 at y = 0.
        const double y = (rows - 1 - (i - 1) / columns) * kCell;
        GeoPoint p(x + kCell / 2, y + kCell * 0.55);
        Style s;
        s.SymbolCode = code;
        s.SymbolSize = 160;
        s.Color = 0;
        p.SetStyle(s);
        AddRecord(d, p);
        Label(d, code, x + kCell / 2, y + kCell * 0.2);
        // The checked box starts above the label's anchor, at 0.3 of the cell against 0.2, so the
        // digits do not stand in for the symbol.
        cells.push_back(Cell(x + 1, y + kCell * 0.3, kCell - 2, kCell * 0.6));
    }
    map.Layers().Add(d, true);
    Check(QStringLiteral("library_sheet_symbols.png"), cells);
}

TEST_F(LibrarySheet, EveryLineAndFillCode)
{
    const LineLibrary& lines = ws.Resources().LineLibrary();
    const FillLibrary& fills = ws.Resources().FillLibrary();
    // The low codes are listed by hand because the loop adds just what the library holds.
    std::vector<int> lineCodes{0, 1, 2, 3, 4};
    for (int i = 1; i <= lines.Count(); ++i)
        lineCodes.push_back(lines.CodeAt(i));
    std::vector<int> fillCodes{0, 2, 3, 4, 5, 6, 7};
    for (int i = 1; i <= fills.Count(); ++i)
        fillCodes.push_back(fills.CodeAt(i));
    const int rows = static_cast<int>(lineCodes.size() + fillCodes.size());
    map.resize(600, static_cast<int>(rows * kCell * 10));
    map.SetCenter({30, rows * kCell / 2});
    auto d = MakeDataset(QStringLiteral("object_1"));
    std::vector<Rect> cells;
    // Both loops below share this counter, so the fills continue under the last line code and the
    // last fill ends at y = 0.
    int row = rows - 1;
    for (int code : lineCodes) {
        const double y = row-- * kCell;
        GeoLine l(Points{{10, y + kCell / 2}, {58, y + kCell / 2}});
        Style s;
        s.LineStyle = code;
        s.LineWidth = 5;
        s.Color = 0;
        l.SetStyle(s);
        AddRecord(d, l);
        Label(d, code, 5, y + kCell * 0.35);
        cells.push_back(Cell(10, y + 1, 48, kCell - 2));
    }
    for (int code : fillCodes) {
        const double y = row-- * kCell;
        GeoRegion r(Points{{10, y + 0.5}, {58, y + 0.5}, {58, y + kCell - 0.5}, {10, y + kCell - 0.5}});
        Style s;
        s.FillStyle = code;
        s.FillColor = 0;
        // White background and black foreground: only the pattern itself passes the darkness test
        // in Check.
        s.FillBackColor = 0xFFFFFF;
        s.LineStyle = kLineNone;
        r.SetStyle(s);
        AddRecord(d, r);
        Label(d, code, 5, y + kCell * 0.35);
        cells.push_back(Cell(11, y + 1, 46, kCell - 2));
    }
    map.Layers().Add(d, true);
    Check(QStringLiteral("library_sheet_lines_fills.png"), cells);
}
