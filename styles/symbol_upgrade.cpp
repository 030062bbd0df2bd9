/*
 * Replaces outdated point symbol codes by means of a fixed table. The dataset pass visits the
 * records, looks up the code of each styled point and stores only those whose code differs, so a
 * second run finds nothing left to change.
 */
#include "styles/symbol_upgrade.h"

#include "engine/dataset.h"
#include "engine/geometry.h"
#include "engine/recordset.h"

#include <algorithm>
#include <array>
#include <utility>

namespace styles {

namespace {

// Each pair is old code, then new code. Several old codes share a new one, as 2260 and 5130 both
// become 1300, so the mapping cannot be reversed.
constexpr std::array<std::pair<int, int>, 14> kOldToNew{{
    {341, 36},
    {352, 342},
    {88, 342},
    {2260, 1300},
    {5130, 1300},
    {8310, 84},
    {3170, 31},
    {5152, 2360},
    {9340, 1300},
    {9350, 1300},
    {9310, 36},
    {9370, 36},
    {9520, 84},
    {60084, 60047},
}};

} // namespace

int UpgradedSymbolCode(int code)
{
    for (const auto& [oldCode, newCode] : kOldToNew)
        if (oldCode == code)
            return newCode;
    return code;
}

bool IsUpgradedSymbolCode(int code)
{
    return std::ranges::any_of(kOldToNew, [code](const auto& pair) { return pair.second == code; });
}

} // namespace styles

namespace styles {

int UpgradeSymbolCodesInDataset(engine::Dataset& dataset)
{
    engine::RecordsetPtr rs = dataset.Query(QString());
    if (!rs)
        return -1;
    int changed = 0;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        engine::GeometryPtr g = rs->GetGeometry();
        if (!g || g->GeometryType() != engine::kGeoPoint || !g->GetStyle())
            continue;
        const int code = g->GetStyle()->SymbolCode;
        const int upgraded = UpgradedSymbolCode(code);
        if (upgraded == code)
            continue;
        g->GetStyle()->SymbolCode = upgraded;
        // A failing step ends the pass at once; records updated before it keep their new codes.
        if (!rs->Edit() || !rs->SetGeometry(*g) || !rs->Update())
            return -1;
        ++changed;
    }
    return changed;
}

} // namespace styles
