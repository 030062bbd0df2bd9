#pragma once

#include "engine/style.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace engine {
class Resources;
}

namespace styles {

// What a preview shows: a symbol at the centre, a line across the middle, or a filled ring
// inset by one pixel.
enum class PreviewKind { Symbol, Line, Region };

// The symbol size the symbol list previews a code at: 200 for the large symbol ranges, 120 for
// every other code.
[[nodiscard]] int SymbolPreviewSize(int code);
// The sample styles of the three style lists for a code.
[[nodiscard]] engine::Style SymbolSampleStyle(int code);
[[nodiscard]] engine::Style LineSampleStyle(int code);
[[nodiscard]] engine::Style FillSampleStyle(int code);

// The preview of a style in a picture of the given size, white behind it; a style the
// libraries cannot draw leaves the picture white. Without resources the built-in styles only.
[[nodiscard]] QImage StylePreviewImage(const engine::Style& style, PreviewKind kind, QSize size,
                                       const engine::Resources* resources);
// The same drawn into a rectangle of a painter.
void DrawStylePreview(QPainter& painter, const QRect& rect, const engine::Style& style,
                      PreviewKind kind, const engine::Resources* resources);

} // namespace styles
