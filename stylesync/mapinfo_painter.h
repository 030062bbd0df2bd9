#pragma once

#include "stylesync/mapinfo_style.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;

namespace stylesync {

// Draws MapInfo styles from our catalogue with QPainter, in device pixels. A pen or brush
// number the catalogue lacks is drawn in magenta (a dashed line, a cross hatch), as the
// engine draws codes it lacks; a font that is not installed is stood in for by an installed
// one, with a small orange mark in the corner of the sample.

// A rectangle given by two corners; a line sample runs from the first to the second.
struct MapXRectangle {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;

    [[nodiscard]] QRectF rect() const
    {
        return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    }
};
[[nodiscard]] MapXRectangle NewMapXRectangle(double x1, double y1, double x2, double y2);

// 0x00BBGGRR → QColor.
[[nodiscard]] QColor MapInfoColor(std::uint32_t color);
[[nodiscard]] std::uint32_t MapInfoColorRef(const QColor& color);

// Width of a pen or border in pixels of a device of dpi dots per inch; never below one.
[[nodiscard]] double WidthPixels(int width, std::uint32_t unit, double dpi);

// The samples of a style's three parts, as the list rows and the dialogs show them.
void DrawSymbolSample(QPainter& painter, const MapXRectangle& rect, const MapInfoStyle& style);
void DrawLineSample(QPainter& painter, const MapXRectangle& rect, const MapInfoStyle& style);
void DrawRegionSample(QPainter& painter, const MapXRectangle& rect, const MapInfoStyle& style);

// Building blocks.
void DrawPenPattern(QPainter& painter, const QPolygonF& polyline, int pattern, const QColor& color,
                    double widthPixels);
void FillBrushPattern(QPainter& painter, const QPainterPath& area, int pattern, const QColor& fore,
                      const QColor& back, bool transparent);
// Vector symbol number centred at centre, side pixels high.
void DrawVectorSymbol(QPainter& painter, QPointF centre, double side, int number,
                      const QColor& color);

// Whether a font of that family is installed (our vector symbol fonts count as installed).
[[nodiscard]] bool SymbolFontAvailable(const QString& family);
// The character a symbol code stands for in a font: codes above 127 are cp1251 bytes unless
// the font is a symbol font.
[[nodiscard]] QString SymbolCharacterText(int code, const QString& family);

} // namespace stylesync
