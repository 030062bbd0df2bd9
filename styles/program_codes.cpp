/*
 * Answers two questions about a library code: which drawings of the program itself rely on it, and
 * whether a given style uses it. The first is looked up in a fixed table of code ranges, with a
 * further test for symbols; the second compares the style field that belongs to the library. The
 * functions share no state.
 */
#include "styles/program_codes.h"

#include "styles/symbol_upgrade.h"

namespace styles {

namespace {

// Both ends belong to the range, so a single code has first equal to last; the construction points
// run from 100004 to 100004 + 3 - 1 = 100006.
struct ProgramCode {
    int library;
    int first;
    int last;
    const char* use;
};

constexpr ProgramCode kProgramCodes[] = {
    {1, kBasementContourLine, kBasementContourLine, "контур подвала"},
    {1, kHistorySelectionLine, kHistorySelectionLine, "выделение объектов истории"},
    {1, kHatchedConventionalWallLine, kHatchedConventionalWallLine, "условные стены со штриховкой"},
    {1, kConventionalWallLine, kConventionalWallLine, "условные и неполные стены"},
    {1, kDimensionLine, kDimensionLine, "размерные линии проемов"},
    {1, kArrowLine, kArrowLine, "стрелки направлений, выносок и лестниц"},
    {1, kLeaderLine, kLeaderLine, "выносные линии"},
    {1, kLiftDoorLine, kLiftDoorLine, "ворота и подъемные двери"},
    {1, kOperationDirectionLine, kOperationDirectionLine, "направления операций"},
    {2, kWallMaterialHatchFill, kWallMaterialHatchFill, "штриховка материалов стен"},
    {0, kReferencePointSymbol, kReferencePointSymbol, "опорные точки"},
    {0, kConstructionPointSymbol1, kConstructionPointSymbol1 + kConstructionPointSymbolCount - 1,
     "точки построений"},
    {0, kLibraryObjectSymbol, kLibraryObjectSymbol, "точки объектов интерьера без своего стиля"},
};

} // namespace

QStringList ProgramCodeUses(int library, int code)
{
    QStringList uses;
    for (const ProgramCode& c : kProgramCodes)
        if (c.library == library && code >= c.first && code <= c.last)
            uses << QString::fromUtf8(c.use);
    // This test stands apart from the table, so a symbol code found by both gives two texts.
    if (library == 0 && IsUpgradedSymbolCode(code))
        uses << QString::fromUtf8("замена устаревших кодов символов");
    return uses;
}

bool StyleDrawsWith(const engine::Style& style, int kind, int library, int code)
{
    switch (library) {
    case 0:
        return kind == 0 && style.SymbolCode == code;
    case 1:
        return (kind == 1 || kind == 2) && style.LineStyle == code;
    // A library number other than 0 and 1 is taken as the fills.
    default:
        return kind == 2 && style.FillStyle == code;
    }
}

} // namespace styles
