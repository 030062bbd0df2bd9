#pragma once

// Library codes the program draws with by itself, not through a stored style. A library
// manager asks before such an entry is taken out: without it the program draws the fallback.

#include "engine/style.h"

#include <QStringList>

namespace styles {

// Line styles.
inline constexpr int kBasementContourLine = 8;
inline constexpr int kHistorySelectionLine = 22;
inline constexpr int kHatchedConventionalWallLine = 27;
inline constexpr int kConventionalWallLine = 101; // also the incomplete walls of the thematic
inline constexpr int kDimensionLine = 124;
inline constexpr int kArrowLine = 142;
inline constexpr int kLeaderLine = 143;
inline constexpr int kLiftDoorLine = 877215;
inline constexpr int kOperationDirectionLine = 10000;
// Fill styles.
inline constexpr int kWallMaterialHatchFill = 953022;
// Symbols: the reference point and the first, second and third point of a construction.
inline constexpr int kReferencePointSymbol = 100001;
inline constexpr int kConstructionPointSymbol1 = 100004;
inline constexpr int kConstructionPointSymbolCount = 3;
// The points of an interior object stored without their styles.
inline constexpr int kLibraryObjectSymbol = 2360;

// What the program draws with the code of a library (0 symbols, 1 lines, 2 fills), one text
// each ("размерные линии проемов" …); empty when it draws nothing with it.
[[nodiscard]] QStringList ProgramCodeUses(int library, int code);

// Whether a style of a point (kind 0), a line (1) or a region (2) draws with the code of a
// library: points with their symbol, lines and region outlines with their line style, regions
// with their fill style.
[[nodiscard]] bool StyleDrawsWith(const engine::Style& style, int kind, int library, int code);

} // namespace styles
