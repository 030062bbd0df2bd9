/*
 * Draws a style into a small white picture through the engine's symbol, line and region drawing,
 * and builds the sample styles that stand for a bare code. The sample functions write the code
 * into a style text and let the codec parse it. DrawStylePreview paints the picture made by
 * StylePreviewImage, so both give the same look.
 */
#include "styles/style_preview.h"

#include "engine/resource_library.h"
#include "styles/style_codec.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace styles {

namespace {

bool InLargeRange(int code)
{
    // Both ends belong to a range: 60187 is large, 60188 is not.
    static constexpr int ranges[][2] = {{60169, 60187}, {60194, 60213}, {60224, 60273},
                                        {60284, 60353}, {60445, 60491}, {60501, 60522}};
    for (const auto& r : ranges) {
        if (code >= r[0] && code <= r[1])
            return true;
    }
    return false;
}

const engine::Resources& Fallback()
{
    // Created on the first preview without resources and shared by all later ones.
    static const engine::Resources builtIn;
    return builtIn;
}

} // namespace

int SymbolPreviewSize(int code)
{
    return InLargeRange(code) ? 200 : 120;
}

engine::Style SymbolSampleStyle(int code)
{
    // Code 60170 becomes the text "0,200,60170,0,".
    engine::Style s;
    StrToPointStyle(QStringLiteral("0,") + QString::number(SymbolPreviewSize(code)) +
                        QLatin1Char(',') + QString::number(code) + QStringLiteral(",0,"),
                    s);
    return s;
}

engine::Style LineSampleStyle(int code)
{
    engine::Style s;
    StrToLineStyle(QStringLiteral("0,1,") + QString::number(code) + QLatin1Char(','), s);
    return s;
}

engine::Style FillSampleStyle(int code)
{
    engine::Style s;
    StrToRegionStyle(QStringLiteral("0,1,5,16740608,16777215,") + QString::number(code) +
                         QStringLiteral(",-1,"),
                     s);
    return s;
}

QImage StylePreviewImage(const engine::Style& style, PreviewKind kind, QSize size,
                         const engine::Resources* resources)
{
    // A null image cannot be painted on, so a width or height below 1 is raised to 1.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const engine::Resources& lib = resources ? *resources : Fallback();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = image.width();
    const int h = image.height();
    switch (kind) {
    case PreviewKind::Symbol:
        lib.SymbolLibrary().DrawSymbol(p, QPointF(w / 2, h / 2), style);
        break;
    case PreviewKind::Line:
        lib.LineLibrary().DrawLine(p, QPolygonF({QPointF(1, h / 2), QPointF(w - 1, h / 2)}), style);
        break;
    case PreviewKind::Region: {
        QPainterPath ring;
        ring.addPolygon(QPolygonF(
            {QPointF(1, 1), QPointF(w - 1, 1), QPointF(w - 1, h - 1), QPointF(1, h - 1)}));
        // The polygon has four corners and three edges; closing it adds the left edge.
        ring.closeSubpath();
        lib.DrawRegion(p, ring, style);
        break;
    }
    }
    return image;
}

void DrawStylePreview(QPainter& painter, const QRect& rect, const engine::Style& style,
                      PreviewKind kind, const engine::Resources* resources)
{
    // Without this check an empty rectangle would still receive the 1 by 1 picture.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.drawImage(rect.topLeft(), StylePreviewImage(style, kind, rect.size(), resources));
}

} // namespace styles
